// Extrusion of curve sets and faces: the shells it makes (counts, which faces carry a
// surface, caps facing outwards), curves carried to the far end, refusals that leave the
// model alone, and the partial changes of a failed cap that one undo takes back.
#include <functional>
#include <string>
#include <vector>

#include "ShellOpKit.h"

namespace {

using shellops::AlongHalfEdge;
using shellops::Bulge;
using shellops::Near;
using shellops::ShellOpTest;

using ExtrudeTest = ShellOpTest;

const std::vector<znVector> kSquare = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
const std::vector<znVector> kTriangle = {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}};

// The volume the faces enclose, positive when every loop turns counterclockwise seen
// from outside.
double Volume(const znShell* shell) {
    double volume = 0.0;
    for (const znFace* f : topo::FacesOf(shell)) {
        for (const znLoop* l : topo::LoopsOf(f)) {
            const std::vector<znHalfEdge*> hs = topo::HalfEdgesOf(l);
            const znVector p0 = hs[0]->Vertex()->Position();
            for (std::size_t k = 1; k + 1 < hs.size(); ++k) {
                volume += p0 * znVector::Cross(hs[k]->Vertex()->Position(),
                                               hs[k + 1]->Vertex()->Position());
            }
        }
    }
    return volume / 6.0;
}

int SurfacedFaces(const znShell* shell) {
    int n = 0;
    for (const znFace* f : topo::FacesOf(shell))
        n += f->Surface() != nullptr ? 1 : 0;
    return n;
}

// Three points along the edge's first half-edge.
std::vector<znVector> Samples(const znEdge* e) {
    std::vector<znVector> out;
    for (double t : {0.25, 0.5, 0.75})
        out.push_back(AlongHalfEdge(e->FirstHalfEdge(), t));
    return out;
}

// Whether the edge runs along the samples moved by the offset, in either direction.
bool RunsAlong(const znEdge* e, const std::vector<znVector>& samples, const znVector& offset) {
    const std::vector<znVector> mine = Samples(e);
    bool forward = true;
    bool backward = true;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        forward = forward && Near(mine[i], samples[i] + offset);
        backward = backward && Near(mine[mine.size() - 1 - i], samples[i] + offset);
    }
    return forward || backward;
}

bool Straight(const znEdge* e) {
    return e->Curve() != nullptr && e->Curve()->IsOwned() != 0;
}

TEST_F(ExtrudeTest, ExtrudeCsBuildsSolidsTubesAndStrips) {
    const znVector up(0, 0, 1);
    const znVector bulge(0.25, -0.25, 0);
    const std::vector<znCurve> arcs = {Bulge(kTriangle[0], kTriangle[1], bulge),
                                       Bulge(kTriangle[1], kTriangle[2], bulge),
                                       Bulge(kTriangle[2], kTriangle[0], bulge)};
    const struct Case {
        const char* label;
        std::vector<znVector> profile;
        bool closed;
        int kind;
        std::vector<znCurve> curves;
        znVector offset;
        int caps;
        const char* counts;
        int surfaced;
        bool capped;      // both cap outputs set
        double volume;    // checked when capped
        bool fillFails;   // znErrNoIntpl after the side faces
    } cases[] = {
        {"closed square up, caps", kSquare, true, 0, {}, up, 1, "8 12 6 6", 6, true, 16.0, false},
        {"closed square down, caps", kSquare, true, 0, {}, -up, 1, "8 12 6 6", 6, true, 16.0, false},
        {"closed square, no caps", kSquare, true, 0, {}, up, 0, "8 12 6 6", 4, false, 0.0, false},
        {"open polyline, caps ignored", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}}, false, 0,
         {}, up, 1, "8 10 4 4", 3, false, 0.0, false},
        // Up the extruded loop runs along its curves, down against them.
        {"closed Bezier triangle up", kTriangle, true, 1, arcs, {0, 0, 2}, 1, "6 9 5 5", 5,
         true, 0.0, false},
        {"closed Bezier triangle down", kTriangle, true, 1, arcs, {0, 0, -2}, 1, "6 9 5 5", 5,
         true, 0.0, false},
        {"skew square", {{0, 0, 0}, {4, 0, 0}, {4, 4, 1}, {0, 4, 0}}, true, 0, {}, up, 1,
         "8 12 6 6", 4, false, 0.0, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        znHalfEdge* h0 = Wire(k.kind, k.profile, k.closed, false, k.curves);
        znShell* shell = h0->Vertex()->Shell();
        std::vector<std::vector<znVector>> bottoms;
        for (const znEdge* e : topo::EdgesOf(shell))
            bottoms.push_back(Samples(e));
        const std::vector<znEdge*> bottomEdges = topo::EdgesOf(shell);

        UndoneAfter([&] {
            znSurface* farCap = reinterpret_cast<znSurface*>(1);
            znSurface* nearCap = farCap;
            znSs* ss = nullptr;
            if (k.fillFails) {
                EXPECT_THROW(S().ExtrudeCs(shell->GetCs(), k.offset, k.caps, &farCap, &nearCap),
                             znErrNoIntpl);
            } else {
                ss = S().ExtrudeCs(shell->GetCs(), k.offset, k.caps, &farCap, &nearCap);
                ASSERT_NE(ss, nullptr);
                EXPECT_EQ(ss, shell->SurfaceSet());
                EXPECT_EQ(ss->ShapeKind(), k.kind);
            }
            EXPECT_EQ(Counts(shell), k.counts);
            EXPECT_EQ(SurfacedFaces(shell), k.surfaced);
            if (!k.capped) {
                EXPECT_EQ(farCap, nullptr);
                EXPECT_EQ(nearCap, nullptr);
            } else {
                ASSERT_NE(farCap, nullptr);
                ASSERT_NE(nearCap, nullptr);
                // Both caps face outwards: the far one along the offset.
                auto* far = static_cast<znFace*>(farCap->Link());
                auto* near = static_cast<znFace*>(nearCap->Link());
                EXPECT_EQ(far->Surface(), farCap);
                EXPECT_GT(NormalOf(far) * k.offset, 0.0);
                EXPECT_LT(NormalOf(near) * k.offset, 0.0);
                if (k.volume > 0.0) {
                    EXPECT_NEAR(Volume(shell), k.volume, 1e-9);
                }
            }
            if (!k.closed) {
                // The back of the strip: one bare face around its whole border.
                for (const znFace* f : topo::FacesOf(shell)) {
                    if (f->Surface() == nullptr) {
                        EXPECT_EQ(topo::HalfEdgesOf(f->OuterLoop()).size(), 8u);
                    }
                }
            }
            // Every bottom edge has its copy at the far end; the verticals are straight.
            for (const std::vector<znVector>& b : bottoms) {
                int copies = 0;
                for (const znEdge* e : topo::EdgesOf(shell))
                    copies += RunsAlong(e, b, k.offset) ? 1 : 0;
                EXPECT_EQ(copies, 1);
            }
            for (const znEdge* e : topo::EdgesOf(shell)) {
                const znHalfEdge* h = e->FirstHalfEdge();
                const znVector d = h->Mate()->Vertex()->Position() - h->Vertex()->Position();
                const bool vertical = Near(d, k.offset) || Near(d, -k.offset);
                if (vertical) {
                    EXPECT_TRUE(Straight(e));
                }
            }
        });
        E().KillShell(shell);
    }
}

TEST_F(ExtrudeTest, ExtrudeCsRefusesBeforeAnyChange) {
    znHalfEdge* square = Wire(0, kSquare, true);
    znHalfEdge* composite = Wire(2, kTriangle, true);
    RefusedUnchanged<znErrInvVector>([&] {
        S().ExtrudeCs(square->Vertex()->Shell()->GetCs(), {0, 0, 1e-7}, 1, nullptr, nullptr);
    });
    RefusedUnchanged<znErrInvCsType>([&] {
        S().ExtrudeCs(composite->Vertex()->Shell()->GetCs(), {0, 0, 1}, 1, nullptr, nullptr);
    });
}

using ExtrudeFaceTest = ShellOpTest;

TEST_F(ExtrudeFaceTest, FaceMovesWithWallsAroundEachLoop) {
    for (const znVector& offset : {znVector(0, 0, 2), znVector(1, 0, 3), znVector(0, 0, 0)}) {
        SCOPED_TRACE(offset.GetX() + offset.GetZ());
        znFace* face = HoledSquare(0, true);
        znShell* shell = face->Shell();
        EXPECT_EQ(Counts(shell), "7 7 3 4");
        std::vector<znVector> corners;
        for (const znLoop* l : topo::LoopsOf(face)) {
            for (const znHalfEdge* h : topo::HalfEdgesOf(l))
                corners.push_back(h->Vertex()->Position() + offset);
        }
        UndoneAfter([&] {
            znSurface* made = S().ExtrudeFace(face->Surface(), offset);
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(made, face->Surface());
            // 4 walls along the square and 3 along the hole.
            EXPECT_EQ(Counts(shell), "14 21 10 11");
            EXPECT_EQ(SurfacedFaces(shell), 10);
            std::vector<znVector> moved;
            for (const znLoop* l : topo::LoopsOf(face)) {
                for (const znHalfEdge* h : topo::HalfEdgesOf(l))
                    moved.push_back(h->Vertex()->Position());
            }
            ASSERT_EQ(moved.size(), corners.size());
            for (const znVector& c : corners) {
                bool found = false;
                for (const znVector& m : moved)
                    found = found || Near(m, c);
                EXPECT_TRUE(found);
            }
        });
        E().KillShell(shell);
    }
}

TEST_F(ExtrudeFaceTest, RefusesFacesOfCompositeShells) {
    znFace* face = HoledSquare(2, true);
    RefusedUnchanged<znErrInvSurface>([&] { S().ExtrudeFace(face->Surface(), {0, 0, 1}); });
}

}  // namespace
