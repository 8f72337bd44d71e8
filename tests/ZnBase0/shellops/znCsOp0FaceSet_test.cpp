// The boundary wires of a surface shell's surfaced faces: one closed wire per border
// loop, starting where the loop starts, running its way, with its vertices on the
// border's and its curves copied along it; bare faces lie outside the set.
#include <functional>
#include <string>
#include <vector>

#include "ShellOpKit.h"
#include "znEdSeq.h"
#include "znFcSet.h"

namespace {

using shellops::AlongHalfEdge;
using shellops::Bulge;
using shellops::Near;
using shellops::ShellOpTest;

const std::vector<znVector> kSquare = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};

// The border loops of the shell's surfaced faces, as the face set gives them.
znArray<znEdSeq> Borders(const znShell* shell) {
    znFcSet faces;
    for (znFace* f : topo::FacesOf(shell)) {
        if (f->Surface() != nullptr) faces.Append(f);
    }
    znArray<znEdSeq> borders;
    faces.BoundaryLoops(borders, 0);
    return borders;
}

bool IsStraight(const znHalfEdge* h) {
    znCurve c;
    h->GetCurve(c);
    return c.DataClass() == 1;
}

// Whether the walk from w along its loop follows the border: one wire half-edge per
// border half-edge, from the same point, straight where the border is, along the same
// curve where it is curved.
bool Follows(const znHalfEdge* w, const znEdSeq& border) {
    for (std::int32_t k = 0; k < border.Size(); ++k, w = w->Next()) {
        const znHalfEdge* b = border[k];
        if (IsStraight(w) != IsStraight(b)) return false;
        for (double t : {0.0, 0.25, 0.5, 0.75}) {
            if (!Near(AlongHalfEdge(w, t), AlongHalfEdge(b, t))) return false;
        }
    }
    return true;
}

// How many half-edges of the wire leave its first vertex and walk along the border. The
// first vertex made keeps the lowest id; the closing edge's removal must keep it.
int WalksAlong(const znShell* wire, const znEdSeq& border) {
    const znVertex* first = nullptr;
    for (const znVertex* v : topo::VerticesOf(wire)) {
        if (first == nullptr || v->Id() < first->Id()) first = v;
    }
    int n = 0;
    for (const znFace* f : topo::FacesOf(wire)) {
        for (const znLoop* l : topo::LoopsOf(f)) {
            for (const znHalfEdge* h : topo::HalfEdgesOf(l)) {
                if (h->Vertex() == first && Follows(h, border)) ++n;
            }
        }
    }
    return n;
}

class FaceSetToCsTest : public ShellOpTest {
  protected:
    // A square lamina of the kind, its first side along curves[0] when given; the faces
    // beside that side's first half-edge (sides 1), its second (2) or both (3) are surfaced.
    static znShell* Quad(int kind, const std::vector<znCurve>& curves, int sides) {
        znHalfEdge* h0 = Wire(kind, kSquare, true, true, curves);
        const znEdge* first = nullptr;
        for (const znEdge* e : topo::EdgesOf(h0->Vertex()->Shell())) {
            const znVector a = e->FirstHalfEdge()->Vertex()->Position();
            const znVector b = e->SecondHalfEdge()->Vertex()->Position();
            if ((Near(a, kSquare[0]) && Near(b, kSquare[1])) ||
                (Near(a, kSquare[1]) && Near(b, kSquare[0])))
                first = e;
        }
        if ((sides & 1) != 0) Tie(first->FirstHalfEdge()->Face());
        if ((sides & 2) != 0) Tie(first->SecondHalfEdge()->Face());
        return h0->Vertex()->Shell();
    }
};

TEST_F(FaceSetToCsTest, OneWirePerBorderLoop) {
    const znVector bulge(0.5, 0.5, 0);
    const std::vector<znCurve> oneArc = {Bulge(kSquare[0], kSquare[1], bulge), znCurve(),
                                         znCurve(), znCurve()};
    const struct Case {
        const char* label;
        // The surface shell, its faces surfaced as the case needs.
        std::function<znShell*()> build;
        int wires;
        int csKind;
    } cases[] = {
        {"lamina surfaced on both sides (closed)", [] { return Quad(0, {}, 3); }, 0, 0},
        {"one quad beside a bare face", [] { return Quad(0, {}, 1); }, 1, 0},
        {"annulus", [] { return HoledSquare(0, false)->Shell(); }, 2, 0},
        {"Gregory quad with a curved edge along its first half-edge",
         [&] { return Quad(1, oneArc, 1); }, 1, 1},
        {"Gregory quad with a curved edge along its second half-edge",
         [&] { return Quad(1, oneArc, 2); }, 1, 1},
        {"composite quad", [] { return Quad(2, {}, 2); }, 1, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        znShell* shell = k.build();
        const znArray<znEdSeq> borders = Borders(shell);
        ASSERT_EQ(borders.Size(), k.wires);
        if (k.wires == 0) {
            // Nothing to make: nothing changes.
            const std::string before = Dump();
            EXPECT_EQ(C().FaceSetToCs(shell->SurfaceSet()).Size(), 0);
            EXPECT_EQ(Dump(), before);
        }
        UndoneAfter([&] {
            const znArray<znCs*> wires = C().FaceSetToCs(shell->SurfaceSet());
            ASSERT_EQ(wires.Size(), k.wires);
            for (std::int32_t i = 0; i < wires.Size(); ++i) {
                const znShell* wire = wires[i]->Shell();
                const std::string n = std::to_string(borders[i].Size());
                EXPECT_EQ(Counts(wire), n + " " + n + " 2 2");
                EXPECT_EQ(wires[i]->ShapeKind(), k.csKind);
                // The wire starts at its border's first half-edge and runs its way.
                EXPECT_EQ(WalksAlong(wire, borders[i]), 1);
            }
        });
        for (znShell* s : topo::ShellsOf(model_))
            E().KillShell(s);
    }
}

}  // namespace
