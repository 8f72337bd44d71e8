// Rounding whole polygon shells: the cube against the values its symmetry fixes, the
// straight-edge rule, what the operation keeps and leaves behind, undo, refusals, and the
// rounded shells' display meshes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "ModelDump.h"
#include "RoundFixture.h"
#include "TopologyWorld.h"
#include "znBasic.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znError.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znHistory.h"
#include "znLoop.h"
#include "znModel.h"
#include "znPolygon.h"
#include "znShape.h"
#include "znShell.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

using roundtest::Mesh;
using roundtest::RoundFixture;

constexpr double kT = znSsOp0::kRoundK1 * znSsOp0::kRoundK2;

bool Close(const znVector& a, const znVector& b, double tol = 1e-12) {
    return (a - b).Length() <= tol;
}

::testing::AssertionResult Near(const znVector& a, const znVector& b, double tol = 1e-12) {
    if (Close(a, b, tol)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.GetX() << ", " << a.GetY() << ", " << a.GetZ() << ") vs (" << b.GetX()
           << ", " << b.GetY() << ", " << b.GetZ() << ")";
}

// The cube with one corner pulled out: nothing about it is symmetric.
Mesh PulledCube() {
    Mesh m = roundtest::Cube();
    m.points[6] = znVector(1.3, 1.2, 1.4);
    return m;
}

bool HasBezier(const znEdge* e) {
    const znCurve* c = e->Curve();
    return c != nullptr && !c->IsOwned() && c->GeomData() != nullptr && c->DataClass() == 2;
}

// The edge's control points from its first half-edge's vertex; the two end points for a
// straight edge.
std::vector<znVector> ControlPoints(const znEdge* e) {
    if (!HasBezier(e)) {
        return {e->FirstHalfEdge()->Vertex()->Position(), e->SecondHalfEdge()->Vertex()->Position()};
    }
    const znArray<znVector> cps = e->Curve()->ControlPoints();
    std::vector<znVector> out(cps.Data(), cps.Data() + cps.Size());
    if (e->Curve()->IsReversed()) std::reverse(out.begin(), out.end());
    return out;
}

class RoundShellTest : public RoundFixture {
  protected:
    static std::vector<znEdge*> Edges(const znShell* s) {
        std::vector<znEdge*> out;
        for (znEdge* e = s->EdgeRing(); e != nullptr; e = e->Next())
            out.push_back(e);
        return out;
    }
    static std::vector<znFace*> Faces(const znShell* s) {
        std::vector<znFace*> out;
        for (znFace* f = s->FaceRing(); f != nullptr; f = f->Next())
            out.push_back(f);
        return out;
    }
    // The control points of the edge from corner a, in order from a.
    std::vector<znVector> CurveFrom(int a, int b) const {
        const znEdge* e = Edge(a, b);
        std::vector<znVector> cps = ControlPoints(e);
        if (e->FirstHalfEdge()->Vertex() != Vertex(a)) std::reverse(cps.begin(), cps.end());
        return cps;
    }
};

TEST_F(RoundShellTest, CubeRoundsToItsDerivedCornersAndCurves) {
    znSs* ss = Build(roundtest::Cube());
    const Mesh cube = roundtest::Cube();
    Round(ss);
    const double c = 1.0 - 2.0 * kT / 3.0;
    EXPECT_NEAR(c, 0.5265986323710905, 1e-16);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(Near(Vertex(i)->Position(), c * cube.points[static_cast<std::size_t>(i)])) << i;
    const std::vector<znVector> cps = CurveFrom(6, 7);
    ASSERT_EQ(cps.size(), 4u);
    EXPECT_TRUE(Near(cps[1], znVector(c - 4 * kT / 9, c + 2 * kT / 9, c + 2 * kT / 9)));
    EXPECT_TRUE(Near(cps[2], znVector(-c + 4 * kT / 9, c + 2 * kT / 9, c + 2 * kT / 9)));
}

TEST_F(RoundShellTest, EverySymmetryOfTheCubeMapsTheRoundedCubeOntoItself) {
    znSs* ss = Build(roundtest::Cube());
    Round(ss);
    std::vector<znVector> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back(Vertex(i)->Position());
    std::vector<std::vector<znVector>> curves;
    for (const znEdge* e : Edges(ss->Shell())) {
        ASSERT_TRUE(HasBezier(e));
        curves.push_back(ControlPoints(e));
    }
    ASSERT_EQ(curves.size(), 12u);
    std::array<int, 3> axes = {0, 1, 2};
    int symmetries = 0;
    do {
        for (int signs = 0; signs < 8; ++signs) {
            const auto map = [&](const znVector& p) {
                znVector q;
                for (int a = 0; a < 3; ++a)
                    q[a] = ((signs >> a) & 1 ? -1.0 : 1.0) * p[axes[static_cast<std::size_t>(a)]];
                return q;
            };
            ++symmetries;
            for (const znVector& p : corners) {
                EXPECT_TRUE(std::any_of(corners.begin(), corners.end(),
                                        [&](const znVector& q) { return Close(map(p), q); }));
            }
            for (const std::vector<znVector>& cv : curves) {
                const bool found = std::any_of(curves.begin(), curves.end(), [&](const auto& other) {
                    bool forward = true, backward = true;
                    for (std::size_t k = 0; k < 4; ++k) {
                        forward = forward && Close(map(cv[k]), other[k]);
                        backward = backward && Close(map(cv[k]), other[3 - k]);
                    }
                    return forward || backward;
                });
                EXPECT_TRUE(found) << "symmetry " << symmetries;
            }
        }
    } while (std::next_permutation(axes.begin(), axes.end()));
    EXPECT_EQ(symmetries, 48);
}

// A cube whose vertices are all sharp keeps them, and its tangents are the chords: no
// edge gets a curve. A single quad's edges are all border edges, sharp at both ends, yet
// its corners are cut and its edges bend.
TEST_F(RoundShellTest, StraightRuleLeavesChordEdgesWithoutCurves) {
    znSs* cube = Build(roundtest::Cube());
    const std::vector<znVertex*> cubeCorners = vertices_;
    InStep([&] {
        for (znVertex* v : cubeCorners)
            SetReal(v, "V@RndFact", {0.0});
    });
    Round(cube);
    const Mesh m = roundtest::Cube();
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_TRUE(Near(cubeCorners[i]->Position(), m.points[i], 0.0)) << i;
    for (const znEdge* e : Edges(cube->Shell()))
        EXPECT_FALSE(HasBezier(e));

    znSs* quad = Build(roundtest::Grid(1, 1));
    Round(quad);
    const Mesh q = roundtest::Grid(1, 1);
    for (int i = 0; i < 4; ++i) {
        const znVector moved = Vertex(i)->Position() - q.points[static_cast<std::size_t>(i)];
        EXPECT_GT(moved.Length(), 0.1) << i;
        // Cut along the diagonal, towards the quad's centre.
        EXPECT_GT(moved * (znVector(0.5, 0.5, 0) - q.points[static_cast<std::size_t>(i)]), 0.0);
    }
    for (const znEdge* e : Edges(quad->Shell()))
        EXPECT_TRUE(HasBezier(e));
}

TEST_F(RoundShellTest, TranslatingTheInputTranslatesTheOutput) {
    const znVector offset(0.3, -1.7, 2.5);
    znSs* a = Build(PulledCube());
    const std::vector<znVertex*> va = vertices_;
    znSs* b = Build(roundtest::Moved(PulledCube(), offset));
    const std::vector<znVertex*> vb = vertices_;
    Round(a);
    Round(b);
    for (std::size_t i = 0; i < va.size(); ++i)
        EXPECT_TRUE(Near(vb[i]->Position(), va[i]->Position() + offset)) << i;
    const std::vector<znEdge*> ea = Edges(a->Shell());
    const std::vector<znEdge*> eb = Edges(b->Shell());
    ASSERT_EQ(ea.size(), eb.size());
    for (std::size_t i = 0; i < ea.size(); ++i) {
        const std::vector<znVector> ca = ControlPoints(ea[i]);
        const std::vector<znVector> cb = ControlPoints(eb[i]);
        ASSERT_EQ(ca.size(), cb.size());
        for (std::size_t k = 0; k < ca.size(); ++k)
            EXPECT_TRUE(Near(cb[k], ca[k] + offset)) << i << " " << k;
    }
}

TEST_F(RoundShellTest, TheSameShellRoundsToTheSameDumpInAnotherModel) {
    Round(Build(PulledCube()));
    const std::string first = topo::DumpModel(*model_);
    znModel* const home = model_;
    model_ = new znModel(zn_World);
    zn_World->SetCurrentModel(model_);
    znHistory::Create(model_);
    Round(Build(PulledCube()));
    const std::string second = topo::DumpModel(*model_);
    zn_World->Basic()->DeleteModel(model_);
    model_ = home;
    zn_World->SetCurrentModel(model_);
    EXPECT_EQ(second, first);
}

// Everything that makes the shell what it is stays: ids, rings, recorded attributes and
// factors; the kind turns Gregory; no rounding temporary is left; one undo gives the
// polygon shell back.
TEST_F(RoundShellTest, KeepsIdsAndFactorsLeavesNoTemporariesAndUndoesInOneStep) {
    znSs* ss = Build(PulledCube());
    znShell* shell = ss->Shell();
    InStep([&] {
        SetReal(Edge(0, 1), "E@RndFact", {0.5});
        SetReal(Vertex(3), "V@RndFact", {0.7});
        SetReal(shell, "S@RndFact", {0.2, 0.0});
        SetVector(HalfEdge(4, 5), "H@RndFact", znVector(0.1, 0.9, 0.0));
    });
    const auto ids = [&] {
        std::vector<int> out;
        for (const znFace* f : Faces(shell))
            out.push_back(f->Id());
        for (const znEdge* e : Edges(shell))
            out.push_back(e->Id());
        for (const znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next())
            out.push_back(v->Id());
        return out;
    };
    const std::vector<int> idsBefore = ids();
    const std::string before = topo::DumpModel(*model_);
    const std::string structure = topo::CheckStructure(*model_);
    EXPECT_EQ(structure, "");

    Round(ss);
    EXPECT_EQ(shell->SurfaceSet(), ss);
    EXPECT_EQ(ss->ShapeKind(), 1);
    EXPECT_EQ(ids(), idsBefore);
    EXPECT_EQ(topo::CheckStructure(*model_), "");
    EXPECT_DOUBLE_EQ(znSsOp0::EdgeRoundFactor(Edge(0, 1), nullptr), 0.5);
    EXPECT_DOUBLE_EQ(znSsOp0::VertexRoundFactor(Vertex(3), nullptr), 0.7);
    int single = -1;
    EXPECT_DOUBLE_EQ(znSsOp0::ShellRoundFactor(shell, nullptr, &single), 0.2);
    EXPECT_EQ(single, 0);
    EXPECT_TRUE(Near(znSsOp0::HalfEdgeRoundFactor(HalfEdge(4, 5), nullptr), znVector(0.1, 0.9, 0)));
    for (const znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next())
        EXPECT_FALSE(v->GetAttr("V%RndPos"));
    for (const znFace* f : Faces(shell)) {
        const znLoop* l = f->LoopRing();
        EXPECT_FALSE(l->GetAttr("L%RndCen"));
        const znHalfEdge* h = l->FirstHalfEdge();
        do {
            EXPECT_FALSE(h->GetAttr("H%RndVec"));
            h = h->Next();
        } while (h != l->FirstHalfEdge());
    }

    topo::UndoStep(model_);
    EXPECT_EQ(topo::DumpModel(*model_), before);
}

// The rounding command rounds a copy and keeps the polygon shell as its control mesh.
TEST_F(RoundShellTest, RoundingACopyLeavesItsSourceUntouched) {
    znSs* source = Build(PulledCube());
    znSs* copy = nullptr;
    InStep([&] { copy = Ops().CopyShell(source); });
    ASSERT_NE(copy, nullptr);
    // Positions and edge shapes; the copy starts out sharing the point data, so the
    // sharing rings are no part of what must stay.
    const auto picture = [](const znShell* s) {
        std::vector<double> out;
        for (const znVertex* v = s->VertexRing(); v != nullptr; v = v->Next())
            out.insert(out.end(), {v->Position().GetX(), v->Position().GetY(), v->Position().GetZ()});
        for (const znEdge* e : Edges(s)) {
            out.push_back(HasBezier(e) ? 1.0 : 0.0);
            for (const znVector& p : ControlPoints(e))
                out.insert(out.end(), {p.GetX(), p.GetY(), p.GetZ()});
        }
        return out;
    };
    const std::vector<double> before = picture(source->Shell());
    Round(copy);
    EXPECT_EQ(copy->ShapeKind(), 1);
    EXPECT_EQ(source->ShapeKind(), 0);
    EXPECT_EQ(picture(source->Shell()), before);
    EXPECT_NE(picture(copy->Shell()), picture(source->Shell()));
}

TEST_F(RoundShellTest, RefusesShellsThatAreNotPolygonShellsBeforeAnyChange) {
    znSs* gregory = Build(roundtest::Cube());
    Round(gregory);
    znSs* composite = Build(roundtest::Cube());
    InStep([&] { zn_World->Euler()->SetShellShape(composite->Shell(), -1, 2); });
    for (znSs* ss : {gregory, composite}) {
        const std::string before = topo::DumpModel(*model_);
        InStep([&] { EXPECT_THROW(Ops().RoundShell(ss), znErrInvSsType); });
        EXPECT_EQ(topo::DumpModel(*model_), before);
    }
    InStep([&] { EXPECT_THROW(Ops().RoundShell(nullptr), znErrTempElem); });
}

// ---- display meshes of rounded shells ----

struct MeshCase {
    const char* name;
    Mesh (*mesh)();
    // Where the outside is: away from this point, or along +z when it is null.
    bool closed;
};

Mesh Grid6() {
    return roundtest::Grid(6, 6);
}

class RoundShellMeshes : public RoundShellTest, public ::testing::WithParamInterface<MeshCase> {};

// The mesh points of a face that lie on the curve of one of its half-edges.
std::vector<znVector> PointsOnEdge(const znPolygon& mesh, const znHalfEdge* h) {
    znCurve c;
    h->GetCurve(c);
    std::vector<znVector> out;
    for (int i = 0; i < mesh.Points().Size(); ++i) {
        znVector foot;
        double t = 0, d = 1.0;
        if (c.ProjectPoint(mesh.Points()[i], &foot, &t, &d, 1, 0.0, 0, 0) == 1 && d <= 1e-9)
            out.push_back(mesh.Points()[i]);
    }
    return out;
}

TEST_P(RoundShellMeshes, MeshWatertightAlongEveryEdgeWithOutwardNormals) {
    const MeshCase& mc = GetParam();
    znSs* ss = Build(mc.mesh());
    Round(ss);
    std::vector<znFace*> faces;
    std::vector<znPolygon> meshes;
    for (znFace* f : Faces(ss->Shell())) {
        if (f->Surface() == nullptr) continue;
        faces.push_back(f);
        meshes.emplace_back();
        f->Surface()->FaceMesh(meshes.back(), 1, 1, 1, 4, 0, 0.0);
        ASSERT_GT(meshes.back().Points().Size(), 0);
    }
    ASSERT_FALSE(faces.empty());
    const auto meshOf = [&](const znFace* f) -> const znPolygon* {
        const auto at = std::find(faces.begin(), faces.end(), f);
        return at == faces.end() ? nullptr : &meshes[static_cast<std::size_t>(at - faces.begin())];
    };
    for (std::size_t k = 0; k < faces.size(); ++k) {
        SCOPED_TRACE(k);
        const znLoop* l = faces[k]->OuterLoop();
        const znHalfEdge* h = l->FirstHalfEdge();
        do {
            const std::vector<znVector> mine = PointsOnEdge(meshes[k], h);
            EXPECT_GE(mine.size(), 2u);
            if (const znPolygon* other = meshOf(h->Mate()->Face())) {
                const std::vector<znVector> theirs = PointsOnEdge(*other, h->Mate());
                for (const znVector& p : mine) {
                    EXPECT_TRUE(std::any_of(theirs.begin(), theirs.end(),
                                            [&](const znVector& q) { return Close(p, q, 1e-9); }));
                }
            }
            h = h->Next();
        } while (h != l->FirstHalfEdge());
        const znPolygon& m = meshes[k];
        ASSERT_EQ(m.Normals().Size(), m.Points().Size());
        for (int i = 0; i < m.Points().Size(); ++i) {
            const znVector& n = m.Normals()[i];
            const znVector out = mc.closed ? m.Points()[i] : znVector(0, 0, 1);
            EXPECT_GT(n * out, 0.0) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RoundShellMeshes,
                         ::testing::Values(MeshCase{"Cube", roundtest::Cube, true},
                                           MeshCase{"GridWithBareBorder", Grid6, false}),
                         [](const ::testing::TestParamInfo<MeshCase>& i) {
                             return std::string(i.param.name);
                         });

}  // namespace
