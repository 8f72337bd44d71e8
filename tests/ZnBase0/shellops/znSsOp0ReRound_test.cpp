// Linked round pairs: linking and unlinking, marking, and re-rounding the marked
// neighbourhood, checked against rounding a fresh copy of the edited polygon shell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ModelDump.h"
#include "RoundFixture.h"
#include "TopologyWorld.h"
#include "znAtData.h"
#include "znBasic.h"
#include "znCurve.h"
#include "znElHash.h"
#include "znEdge.h"
#include "znError.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znMatrix.h"
#include "znModel.h"
#include "znPoint.h"
#include "znPolygon.h"
#include "znPolyline.h"
#include "znShape.h"
#include "znShell.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

using roundtest::Mesh;
using roundtest::RoundFixture;

// The triangular prism: six corners of valence 3, nine edges.
Mesh Prism() {
    return {{{0, 0, 0}, {2, 0, 0}, {1, 1.5, 0}, {0, 0, 2}, {2, 0, 2}, {1, 1.5, 2}},
            {{0, 2, 1}, {3, 4, 5}, {0, 1, 4, 3}, {1, 2, 5, 4}, {2, 0, 3, 5}}};
}

// The cube with one corner pulled out, so that no symmetry hides a wrong pairing.
Mesh PulledCube() {
    Mesh m = roundtest::Cube();
    m.points[6] = znVector(1.3, 1.2, 1.4);
    return m;
}

// A shell's ring from its head, in ring order.
template <class T>
std::vector<T*> Ring(T* head) {
    std::vector<T*> out;
    for (T* x = head; x != nullptr; x = x->Next())
        out.push_back(x);
    return out;
}
std::vector<znVertex*> Vertices(const znShell* s) { return Ring(s->VertexRing()); }
std::vector<znEdge*> Edges(const znShell* s) { return Ring(s->EdgeRing()); }
std::vector<znFace*> Faces(const znShell* s) { return Ring(s->FaceRing()); }

// The edge as a cubic from its first half-edge's vertex; a straight edge as the cubic
// with evenly spaced control points, so that both forms of a straight edge compare equal.
std::vector<znVector> Cubic(const znEdge* e) {
    const znVector a = e->FirstHalfEdge()->Vertex()->Position();
    const znVector b = e->SecondHalfEdge()->Vertex()->Position();
    const znCurve* c = e->Curve();
    if (c == nullptr || c->IsOwned() || c->GeomData() == nullptr || c->DataClass() != 2)
        return {a, (2.0 * a + b) / 3.0, (a + 2.0 * b) / 3.0, b};
    const znArray<znVector> cps = c->ControlPoints();
    std::vector<znVector> out(cps.Data(), cps.Data() + cps.Size());
    if (c->IsReversed()) std::reverse(out.begin(), out.end());
    return out;
}

// The geometry of a shell in ring order: vertex positions, then edge control points.
std::vector<znVector> Geometry(const znShell* s) {
    std::vector<znVector> out;
    for (const znVertex* v : Vertices(s))
        out.push_back(v->Position());
    for (const znEdge* e : Edges(s)) {
        const std::vector<znVector> c = Cubic(e);
        out.insert(out.end(), c.begin(), c.end());
    }
    return out;
}

::testing::AssertionResult SameGeometry(const znShell* a, const znShell* b, double tol) {
    const std::vector<znVector> ga = Geometry(a);
    const std::vector<znVector> gb = Geometry(b);
    if (ga.size() != gb.size()) return ::testing::AssertionFailure() << "sizes differ";
    for (std::size_t i = 0; i < ga.size(); ++i) {
        if ((ga[i] - gb[i]).Length() > tol) {
            return ::testing::AssertionFailure()
                   << "entry " << i << ": (" << ga[i].GetX() << ", " << ga[i].GetY() << ", "
                   << ga[i].GetZ() << ") vs (" << gb[i].GetX() << ", " << gb[i].GetY() << ", "
                   << gb[i].GetZ() << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// The two ints of a link attribute; empty when the element has none.
std::vector<int> LinkOf(const znElem* e, const char* name) {
    const znAtDataPtr value = e->GetAttr(name);
    if (!value) return {};
    const auto* v = static_cast<const std::int32_t*>(value->Data());
    return std::vector<int>(v, v + value->Count());
}

// The ids on the shell's marked list, head first.
std::vector<int> MarkedIds(const znShell* s) {
    std::vector<int> ids;
    const std::vector<int> head = LinkOf(s, "S!RndLst");
    if (head.size() != 2) return ids;
    int id = head[1];
    while (id != -1 && id != 0 && ids.size() < 1000) {
        ids.push_back(id);
        const znElem* v = s->Model()->ElementTable()->Find(ZN_KIND_VERTEX, id);
        if (v == nullptr) break;
        id = LinkOf(v, "V!RndLst")[1];
    }
    return ids;
}

// Names of the attributes of an element whose class is one of the characters.
std::vector<std::string> AttrsOfClass(const znElem* e, const std::string& classes) {
    std::vector<std::string> out;
    const znArray<znAtDataPtr> list = e->GetAttrList();
    for (int i = 0; i < list.Size(); ++i) {
        const char* name = list[i]->Name();
        if (name[0] != '\0' && classes.find(name[1]) != std::string::npos) out.emplace_back(name);
    }
    return out;
}

// Every attribute of those classes on the shell and its vertices, half-edges and loops.
std::vector<std::string> ShellAttrsOfClass(const znShell* s, const std::string& classes) {
    std::vector<std::string> out = AttrsOfClass(s, classes);
    for (const znVertex* v : Vertices(s)) {
        for (const std::string& n : AttrsOfClass(v, classes))
            out.push_back(n);
    }
    for (const znFace* f : Faces(s)) {
        for (const std::string& n : AttrsOfClass(f, classes))
            out.push_back(n);
        for (znLoop* l = f->LoopRing(); l != nullptr; l = l->Next()) {
            for (const std::string& n : AttrsOfClass(l, classes))
                out.push_back(n);
            znHalfEdge* h = l->FirstHalfEdge();
            do {
                for (const std::string& n : AttrsOfClass(h, classes))
                    out.push_back(n);
                h = h->Next();
            } while (h != l->FirstHalfEdge());
        }
    }
    return out;
}

class ReRoundTest : public RoundFixture {
  protected:
    // A polygon shell of the mesh and its rounded copy, linked in one step.
    struct Pair {
        znSs* polygon = nullptr;
        znSs* gregory = nullptr;
        std::vector<znVertex*> corners;  // the polygon's vertex of each corner
    };

    Pair MakePair(const Mesh& m, bool link = true,
                  const std::function<void()>& factors = nullptr) {
        Pair p;
        p.polygon = Build(m);
        p.corners = vertices_;
        if (factors) InStep(factors);
        InStep([&] {
            p.gregory = Ops().CopyShell(p.polygon);
            Ops().RoundShell(p.gregory);
            if (link) Ops().LinkRoundShell(p.polygon, p.gregory);
        });
        return p;
    }

    // Moves a polygon vertex and marks it, as a vertex transform of a linked shell does.
    static void MoveMarked(znVertex* v, const znVector& to) {
        znPoint point;
        point.SetPosition(to, 0.0);
        zn_World->Euler()->TiePoint(v, &point);
        znSsOp0::UpdateRndLists(v);
    }

    // The polygon shell rounded from scratch: a fresh copy, rounded, in a step of its own.
    znShell* FreshRound(znSs* polygon) {
        znSs* fresh = nullptr;
        InStep([&] {
            fresh = Ops().CopyShell(polygon);
            Ops().RoundShell(fresh);
        });
        return fresh->Shell();
    }

    std::string Dump() const { return topo::DumpModel(*model_); }
};

// ---- re-rounding against rounding afresh -----------------------------------------------

struct EditCase {
    const char* name;
    Mesh (*mesh)();
};

class ReRoundEqualsFreshRound : public ReRoundTest,
                                public ::testing::WithParamInterface<EditCase> {};

// Rounds of random edits through the vertex transforms and the factor setters and
// resetters, each followed by a re-round; after every round the linked partner must equal
// a fresh rounding of the edited polygon shell. Factors are set to non-default values,
// to zero (sharp) and reset, so that creases and corners come and go.
TEST_P(ReRoundEqualsFreshRound, AfterRandomEdits) {
    Pair p = MakePair(GetParam().mesh());
    const std::vector<znVertex*> vs = Vertices(p.polygon->Shell());
    const std::vector<znEdge*> es = Edges(p.polygon->Shell());
    std::mt19937 rng(20261212);
    std::uniform_int_distribution<std::size_t> pickV(0, vs.size() - 1);
    std::uniform_int_distribution<std::size_t> pickE(0, es.size() - 1);
    std::uniform_int_distribution<int> pickKind(0, 9);
    std::uniform_real_distribution<double> offset(-0.3, 0.3);
    std::uniform_real_distribution<double> factor(0.0, 2.0);
    const auto orSharp = [&](double f) { return rng() % 3 == 0 ? 0.0 : f; };
    const auto small = [&] { return znVector(offset(rng), offset(rng), offset(rng)); };
    znSsOp0& ops = Ops();
    for (int round = 0; round < 12; ++round) {
        InStep([&] {
            for (int edit = 0; edit < 3; ++edit) {
                znPoint* v = vs[pickV(rng)]->Point();
                znCurve* e = es[pickE(rng)]->Curve();
                switch (pickKind(rng)) {
                    case 0:
                        ops.MoveVertex(v, small(), 1);
                        break;
                    case 1:
                        ops.RotateVertex(v, v->Position() + small() + znVector(0.5, 0, 0),
                                         znVector(0.3, -1, 0.6), offset(rng), 1);
                        break;
                    case 2:
                        ops.ScaleVertex(v, v->Position() + small(), 1.0 + offset(rng), 0);
                        break;
                    case 3: {
                        znMatrix m;
                        m.Element(0, 0) = 1.02;
                        m.Element(1, 0) = 0.03;
                        m.Element(3, 0) = offset(rng);
                        m.Element(3, 2) = offset(rng);
                        m.SetFlags(0, 0);
                        ops.TransformVertex(v, m, 1);
                        break;
                    }
                    case 4:
                        ops.SetVertexRoundFactor(v, orSharp(factor(rng)));
                        break;
                    case 5:
                        ops.SetEdgeRoundFactor(e, orSharp(factor(rng)));
                        break;
                    case 6:
                        ops.SetHalfEdgeRoundFactor(e, 1 + static_cast<int>(rng() % 2),
                                                   znVector(0, 1, 0) + small());
                        break;
                    case 7:
                        ops.ResetVertexRoundFactor(v, nullptr);
                        break;
                    case 8:
                        ops.ResetEdgeRoundFactor(e, nullptr);
                        break;
                    default:
                        ops.ResetHalfEdgeRoundFactor(e, 1 + static_cast<int>(rng() % 2), nullptr);
                        break;
                }
            }
            ops.ReRoundShell(p.polygon);
        });
        EXPECT_TRUE(MarkedIds(p.polygon->Shell()).empty());
        EXPECT_TRUE(MarkedIds(p.gregory->Shell()).empty());
        znShell* fresh = FreshRound(p.polygon);
        ASSERT_TRUE(SameGeometry(p.gregory->Shell(), fresh, 1e-9)) << "round " << round;
        InStep([&] { ops.KillShell(fresh->SurfaceSet()); });
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, ReRoundEqualsFreshRound,
                         ::testing::Values(EditCase{"Grid6", [] { return roundtest::Grid(6, 6); }},
                                           EditCase{"Cube", roundtest::Cube},
                                           EditCase{"PulledCube", PulledCube},
                                           EditCase{"Prism", Prism},
                                           EditCase{"Chain",
                                                    [] { return roundtest::CubeWithSplitEdge(2); }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Along a straight crease of a grid whose crease vertices cut their edges at half, the
// crease edges round straight. Moving a crease vertex moves its crease neighbour's rounded
// position; the edge from that neighbour on to the next crease vertex, which is not
// marked, keeps the tangent it had there: the old chord, not the chord to the neighbour's
// new position.
TEST_F(ReRoundTest, UnmarkedEndOfAStraightEdgeKeepsItsOldChord) {
    const auto at = [](int i, int j) { return j * 7 + i; };
    Pair p = MakePair(roundtest::Grid(6, 6), true, [&] {
        for (int i = 0; i < 6; ++i) {
            SetReal(Edge(at(i, 3), at(i + 1, 3)), "E@RndFact", {0.0});
            if (i > 0) SetReal(Vertex(at(i, 3)), "V@RndFact", {0.5 / znSsOp0::kRoundK1});
        }
    });
    const std::vector<znVertex*> pv = Vertices(p.polygon->Shell());
    const std::vector<znVertex*> gv = Vertices(p.gregory->Shell());
    const auto partner = [&](int corner) {
        const auto it = std::find(pv.begin(), pv.end(), p.corners[static_cast<std::size_t>(corner)]);
        return gv[static_cast<std::size_t>(it - pv.begin())];
    };
    const auto edgeBetween = [](const znVertex* a, const znVertex* b) -> const znEdge* {
        znHalfEdge* h = a->HalfEdge();
        while (h->Next()->Vertex() != b) h = h->Mate()->Next();
        return h->Edge();
    };
    const znEdge* kept = edgeBetween(partner(at(3, 3)), partner(at(2, 3)));
    const znCurve* c = kept->Curve();
    ASSERT_TRUE(c == nullptr || c->IsOwned() || c->GeomData() == nullptr) << "not straight";
    const znVector before = partner(at(3, 3))->Position();
    InStep([&] {
        MoveMarked(p.corners[static_cast<std::size_t>(at(4, 3))], znVector(4.3, 3, 0));
        Ops().ReRoundShell(p.polygon);
    });
    ASSERT_GT((partner(at(3, 3))->Position() - before).Length(), 1e-3);
    EXPECT_TRUE(SameGeometry(p.gregory->Shell(), FreshRound(p.polygon), 1e-9));
}

// ---- the marked neighbourhood ----------------------------------------------------------

TEST_F(ReRoundTest, MovingOneInteriorGridVertexRebuildsItsNeighbourhood) {
    Pair p = MakePair(roundtest::Grid(6, 6));
    znShell* const g = p.gregory->Shell();
    const std::vector<znVertex*> gv = Vertices(g);
    std::vector<znVector> positionsBefore;
    for (const znVertex* v : gv)
        positionsBefore.push_back(v->Position());
    std::vector<std::vector<znVector>> curvesBefore;
    for (const znEdge* e : Edges(g))
        curvesBefore.push_back(Cubic(e));

    znArray<znSurface*> surfaces;
    InStep([&] {
        Ops().MoveVertex(p.corners[3 * 7 + 3]->Point(), znVector(0.1, 0.2, 0.5), 0);
        surfaces = Ops().ReRoundShell(p.polygon);
    });

    // The vertices of the four faces around the moved one: the 3 x 3 block around it.
    std::set<int> moved;
    for (std::size_t i = 0; i < gv.size(); ++i) {
        if (!(gv[i]->Position() - positionsBefore[i]).IsZero(1e-12))
            moved.insert(static_cast<int>(i));
    }
    std::set<int> block;
    const std::vector<znVertex*> pv = Vertices(p.polygon->Shell());
    for (int j = 2; j <= 4; ++j)
        for (int i = 2; i <= 4; ++i) {
            const auto at = std::find(pv.begin(), pv.end(), p.corners[j * 7 + i]);
            block.insert(static_cast<int>(at - pv.begin()));
        }
    EXPECT_EQ(moved, block);

    // The edges at those nine vertices: twelve inside the block, twelve leaving it.
    int rebuilt = 0;
    const std::vector<znEdge*> ge = Edges(g);
    for (std::size_t i = 0; i < ge.size(); ++i) {
        const std::vector<znVector> now = Cubic(ge[i]);
        for (std::size_t k = 0; k < 4; ++k) {
            if (!(now[k] - curvesBefore[i][k]).IsZero(1e-12)) {
                ++rebuilt;
                break;
            }
        }
    }
    EXPECT_EQ(rebuilt, 24);

    // The sixteen Gregory faces around the nine vertices, each once.
    ASSERT_EQ(surfaces.Size(), 16);
    std::set<const znFace*> faces;
    for (int i = 0; i < surfaces.Size(); ++i) {
        const auto* f = static_cast<const znFace*>(surfaces[i]->Link());
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->Shell(), g);
        faces.insert(f);
    }
    EXPECT_EQ(faces.size(), 16u);
    std::set<const znFace*> around;
    for (int i : block) {
        znHalfEdge* const start = gv[static_cast<std::size_t>(i)]->HalfEdge();
        znHalfEdge* h = start;
        do {
            around.insert(h->Face());
            h = h->Mate()->Next();
        } while (h != start);
    }
    EXPECT_EQ(faces, around);
}

TEST_F(ReRoundTest, WithoutMarksReRoundingChangesNothing) {
    Pair p = MakePair(PulledCube());
    const std::string before = Dump();
    znArray<znSurface*> surfaces;
    InStep([&] { surfaces = Ops().ReRoundShell(p.polygon); });
    EXPECT_EQ(surfaces.Size(), 0);
    topo::UndoStep(model_);
    EXPECT_EQ(Dump(), before);
}

TEST_F(ReRoundTest, MarkingPushesEachVertexOncePartnerBesidePartner) {
    Pair p = MakePair(roundtest::Cube());
    znShell* const ps = p.polygon->Shell();
    znShell* const gs = p.gregory->Shell();
    znVertex* const a = p.corners[2];
    znVertex* const b = p.corners[5];
    znSsOp0::UpdateRndLists(a);
    znSsOp0::UpdateRndLists(b);
    znSsOp0::UpdateRndLists(a);
    EXPECT_EQ(MarkedIds(ps), (std::vector<int>{b->Id(), a->Id()}));
    const std::vector<int> partners = MarkedIds(gs);
    ASSERT_EQ(partners.size(), 2u);
    EXPECT_EQ(partners[0], LinkOf(b, "V!RndLst")[0]);
    EXPECT_EQ(partners[1], LinkOf(a, "V!RndLst")[0]);
    // The list ends at the first vertex marked; the others carry no list link.
    EXPECT_EQ(LinkOf(a, "V!RndLst")[1], -1);
    EXPECT_EQ(LinkOf(b, "V!RndLst")[1], a->Id());
    EXPECT_EQ(LinkOf(p.corners[0], "V!RndLst")[1], 0);
}

TEST_F(ReRoundTest, MarkingOutsideALinkedPolygonShellDoesNothing) {
    Pair linked = MakePair(roundtest::Cube());
    Pair unlinked = MakePair(roundtest::Moved(roundtest::Cube(), znVector(5, 0, 0)), false);
    znPolyline wire;
    for (int i = 0; i < 3; ++i) {
        wire.Points().Append(znVector(i, 9, 0));
        wire.Runs().Append(i);
    }
    znArray<znPoint*> wirePoints;
    const znArray<znCs*> cs =
        zn_World->Basic()->BuildFromPolylineSet(wire, 0, &wirePoints, model_);
    ASSERT_EQ(cs.Size(), 1);
    const std::string before = Dump();
    znSsOp0::UpdateRndLists(Vertices(linked.gregory->Shell())[0]);
    znSsOp0::UpdateRndLists(unlinked.corners[0]);
    znSsOp0::UpdateRndLists(Vertices(unlinked.gregory->Shell())[0]);
    znSsOp0::UpdateRndLists(static_cast<znVertex*>(wirePoints[1]->Link()));
    znSsOp0::UpdateRndLists(nullptr);
    EXPECT_EQ(Dump(), before);
}

// ---- links -----------------------------------------------------------------------------

TEST_F(ReRoundTest, LinkingPairsVerticesAndClearsRoundingTemporaries) {
    Pair p = MakePair(PulledCube(), false);
    // Leftovers of an interrupted rounding on both shells.
    for (znShell* s : {p.polygon->Shell(), p.gregory->Shell()}) {
        for (znVertex* v : Vertices(s)) {
            SetVector(v, "V%RndPos", znVector(1, 2, 3));
            SetVector(v->HalfEdge(), "H%RndVec", znVector(1, 0, 0));
            SetVector(v->HalfEdge()->Loop(), "L%RndCen", znVector(0, 1, 0));
        }
    }
    InStep([&] { Ops().LinkRoundShell(p.polygon, p.gregory); });
    EXPECT_TRUE(ShellAttrsOfClass(p.polygon->Shell(), "%").empty());
    EXPECT_TRUE(ShellAttrsOfClass(p.gregory->Shell(), "%").empty());

    EXPECT_EQ(Ops().GetRoundLinkShell(p.polygon), p.gregory);
    EXPECT_EQ(Ops().GetRoundLinkShell(p.gregory), p.polygon);
    const std::vector<znVertex*> pv = Vertices(p.polygon->Shell());
    const std::vector<znVertex*> gv = Vertices(p.gregory->Shell());
    for (std::size_t i = 0; i < pv.size(); ++i) {
        EXPECT_EQ(Ops().GetRoundLinkVertex(pv[i]->Point()), gv[i]->Point()) << i;
        EXPECT_EQ(Ops().GetRoundLinkVertex(gv[i]->Point()), pv[i]->Point()) << i;
    }
    EXPECT_TRUE(MarkedIds(p.polygon->Shell()).empty());

    InStep([&] { Ops().UnlinkRoundShell(p.polygon); });
    EXPECT_EQ(Ops().GetRoundLinkShell(p.polygon), nullptr);
    EXPECT_EQ(Ops().GetRoundLinkShell(p.gregory), nullptr);
    EXPECT_EQ(Ops().GetRoundLinkVertex(pv[0]->Point()), nullptr);
    EXPECT_TRUE(ShellAttrsOfClass(p.polygon->Shell(), "!").empty());
    EXPECT_TRUE(ShellAttrsOfClass(p.gregory->Shell(), "!").empty());
}

// Links are not recorded: undo takes back the re-rounded geometry and leaves the pair
// linked; undoing an unlink does not link again.
TEST_F(ReRoundTest, UndoRestoresGeometryAndLeavesLinksAlone) {
    Pair p = MakePair(roundtest::Grid(3, 3));
    const std::string linked = Dump();
    InStep([&] {
        MoveMarked(p.corners[5], znVector(1.2, 1.3, 0.6));
        Ops().ReRoundShell(p.polygon);
    });
    const std::string edited = Dump();
    topo::UndoStep(model_);
    EXPECT_EQ(Dump(), linked);
    EXPECT_EQ(Ops().GetRoundLinkShell(p.polygon), p.gregory);
    topo::RedoStep(model_);
    EXPECT_EQ(Dump(), edited);
    EXPECT_EQ(Ops().GetRoundLinkShell(p.polygon), p.gregory);

    InStep([&] { Ops().UnlinkRoundShell(p.polygon); });
    topo::UndoStep(model_);
    EXPECT_EQ(Ops().GetRoundLinkShell(p.polygon), nullptr);
    EXPECT_EQ(Ops().GetRoundLinkShell(p.gregory), nullptr);
}

// ---- refusals --------------------------------------------------------------------------

TEST_F(ReRoundTest, RefusalsComeBeforeAnyChange) {
    Pair linked = MakePair(roundtest::Cube());
    Pair unlinked = MakePair(roundtest::Moved(roundtest::Cube(), znVector(5, 0, 0)), false);
    Pair grid = MakePair(roundtest::Grid(2, 1), false);
    Pair prism = MakePair(Prism(), false);
    Pair small = MakePair(roundtest::Grid(1, 1), false);
    znArray<znPoint*> points;
    const znArray<znSs*> compo = zn_World->Basic()->BuildFromPolygonSet(
        [] {
            znPolygon set;
            for (const znVector& q : {znVector(0, 0, 9), znVector(1, 0, 9), znVector(0, 1, 9)})
                set.Points().Append(q);
            for (int i : {0, 1, 2, -1})
                set.PointRuns().Append(i);
            return set;
        }(),
        2, &points, model_);
    ASSERT_EQ(compo.Size(), 1);
    znPolyline wire;
    for (int i = 0; i < 2; ++i) {
        wire.Points().Append(znVector(i, 9, 0));
        wire.Runs().Append(i);
    }
    znArray<znPoint*> wirePoints;
    ASSERT_EQ(zn_World->Basic()->BuildFromPolylineSet(wire, 0, &wirePoints, model_).Size(), 1);

    struct Refusal {
        const char* what;
        std::function<void()> call;
        bool (*expected)(const znError&);
    };
    const auto ssType = [](const znError& e) { return dynamic_cast<const znErrInvSsType*>(&e) != nullptr; };
    const auto sfSet = [](const znError& e) { return dynamic_cast<const znErrInvSfSet*>(&e) != nullptr; };
    const auto sfType = [](const znError& e) { return dynamic_cast<const znErrInvSfType*>(&e) != nullptr; };
    const auto point = [](const znError& e) { return dynamic_cast<const znErrInvPoint*>(&e) != nullptr; };
    const std::vector<Refusal> refusals = {
        {"link two polygon shells", [&] { Ops().LinkRoundShell(unlinked.polygon, grid.polygon); }, ssType},
        {"link Gregory first", [&] { Ops().LinkRoundShell(unlinked.gregory, unlinked.polygon); }, ssType},
        {"link two Gregory shells", [&] { Ops().LinkRoundShell(unlinked.gregory, prism.gregory); }, ssType},
        {"link a composite", [&] { Ops().LinkRoundShell(unlinked.polygon, compo[0]); }, ssType},
        {"link fewer vertices", [&] { Ops().LinkRoundShell(unlinked.polygon, prism.gregory); }, sfSet},
        {"link more vertices", [&] { Ops().LinkRoundShell(small.polygon, prism.gregory); }, sfSet},
        {"link other valences", [&] { Ops().LinkRoundShell(grid.polygon, prism.gregory); }, sfSet},
        {"unlink without partner", [&] { Ops().UnlinkRoundShell(unlinked.polygon); }, sfSet},
        {"unlink the Gregory side", [&] { Ops().UnlinkRoundShell(linked.gregory); }, ssType},
        {"re-round without partner", [&] { Ops().ReRoundShell(unlinked.polygon); }, sfSet},
        {"re-round the Gregory side", [&] { Ops().ReRoundShell(linked.gregory); }, ssType},
        {"link shell of a composite", [&] { Ops().GetRoundLinkShell(compo[0]); }, sfType},
        {"link vertex of a curve set", [&] { Ops().GetRoundLinkVertex(wirePoints[0]); }, point},
        {"link vertex of a composite", [&] { Ops().GetRoundLinkVertex(points[0]); }, point},
    };
    znSsOp0::UpdateRndLists(linked.corners[1]);
    const std::string before = Dump();
    for (const Refusal& r : refusals) {
        topo::OpenStep(model_);
        try {
            r.call();
            ADD_FAILURE() << r.what << ": no error";
        } catch (const znError& e) {
            EXPECT_TRUE(r.expected(e)) << r.what << ": " << typeid(e).name();
        }
        topo::CloseStep(model_);
        EXPECT_EQ(Dump(), before) << r.what;
    }
    EXPECT_EQ(Ops().GetRoundLinkVertex(unlinked.corners[0]->Point()), nullptr);
}

}  // namespace
