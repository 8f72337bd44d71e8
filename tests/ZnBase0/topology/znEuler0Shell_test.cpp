// Whole-shell operations, raw and validated: transforms of shells whose geometric data is
// shared, the reversal and its attributes, separation and merging, copies and their
// removal, shape kinds, kills, and undo and redo of each.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CubeFixture.h"
#include "GeomKit.h"
#include "ShapeKit.h"
#include "znAtValues.h"
#include "znCurve.h"
#include "znCvBez3.h"
#include "znEps.h"
#include "znError.h"
#include "znMatrix.h"
#include "znPoint.h"
#include "znPtData.h"
#include "znShape.h"
#include "znSurface.h"

namespace {

using shapetest::EulerTest;
using topotest::Strings;

// A cube whose vertices sit on the unit cube, with a plane on every face and a curve on
// its first edge.
struct GeoCube {
    topo::CubeParts parts;
    std::map<const znVertex*, znVector> corner;
};

GeoCube BuildGeoCube(znModel* model, const znVector& at, bool surfaces = true) {
    GeoCube c;
    c.parts = topo::BuildCube(model);
    znBasic0& b = topo::Basic0();
    const znVector square[4] = {znVector(0, 0, 0), znVector(1, 0, 0), znVector(1, 1, 0),
                                znVector(0, 1, 0)};
    const std::vector<znHalfEdge*> bottom = topo::HalfEdgesOf(c.parts.bottom->OuterLoop());
    for (std::size_t i = 0; i < bottom.size(); ++i)
        c.corner[bottom[i]->Vertex()] = square[i] + at;
    for (znEdge* e : topo::EdgesOf(c.parts.shell)) {
        const znVertex* v1 = e->FirstHalfEdge()->Vertex();
        const znVertex* v2 = e->SecondHalfEdge()->Vertex();
        for (int k = 0; k < 2; ++k) {
            if (c.corner.count(v1) != 0 && c.corner.count(v2) == 0) {
                bool v2Bottom = false;
                for (znHalfEdge* h : bottom)
                    v2Bottom = v2Bottom || h->Vertex() == v2;
                if (!v2Bottom) c.corner[v2] = c.corner[v1] + znVector(0, 0, 1);
            }
            std::swap(v1, v2);
        }
    }
    for (znVertex* v : topo::VerticesOf(c.parts.shell)) {
        auto* p = new znPoint(new znPtData(c.corner.at(v)), 1e-6);
        b.Mpt(p, model);
        b.Tpt3(v, p);
    }
    for (znFace* f : topo::FacesOf(c.parts.shell)) {
        if (!surfaces) break;
        znSurface* s = geomtest::NewSurface(true);
        b.Msf(s, model);
        b.Tsf3(f, s);
    }
    znEdge* e = c.parts.shell->EdgeRing();
    const znVector p0 = e->FirstHalfEdge()->Vertex()->Position();
    const znVector p3 = e->SecondHalfEdge()->Vertex()->Position();
    auto* cv =
        new znCurve(new znCvBez3(p0, p0 + (p3 - p0) * 0.25, p0 + (p3 - p0) * 0.75, p3), 1e-6);
    b.Mcv(cv, model);
    b.Tcv3(e, cv);
    return c;
}

// +1 when every face's outer loop turns so that its normal points away from the centre,
// -1 when every one points inwards, 0 when they disagree.
int Orientation(const znShell* shell, const znVector& centre) {
    int outward = 0, inward = 0;
    for (znFace* f : topo::FacesOf(shell)) {
        double area = 0.0;
        const znVector n = f->OuterLoop()->Normal(&area);
        const double side = n * (f->OuterLoop()->Center() - centre);
        (side > 0 ? outward : inward) += 1;
    }
    return inward == 0 ? 1 : outward == 0 ? -1 : 0;
}

std::string RecordText(const znElem& e) {
    int length = 0;
    const auto* g = static_cast<const znSurface*>(&e);
    const std::unique_ptr<char[]> buf = g->Write(1, length);
    return std::string(buf.get(), static_cast<std::size_t>(length));
}

class ShellOpTest : public EulerTest {
  protected:
    void SetUp() override {
        EulerTest::SetUp();
        StartRecording();
        cube_ = BuildGeoCube(model_, znVector(0, 0, 0), surfaces_);
        topo::CloseStep(model_);
    }
    // Runs op in a step of its own and checks that undo and redo give the dumps before and
    // after it.
    void ExpectUndoRedo(const std::function<void()>& op) {
        const std::string before = Dump();
        topo::OpenStep(model_);
        op();
        topo::CloseStep(model_);
        const std::string after = Dump();
        ASSERT_EQ(Check(), "");
        topo::UndoStep(model_);
        EXPECT_EQ(Dump(), before);
        EXPECT_EQ(Check(), "");
        topo::RedoStep(model_);
        EXPECT_EQ(Dump(), after);
    }
    // Expects op to throw E at the line, leaving the model and the open step unchanged.
    template <class E>
    void ExpectRefused(const std::function<void()>& op, int line) {
        topo::OpenStep(model_);
        const std::string before = Dump();
        const int records = RecordCount();
        try {
            op();
            ADD_FAILURE() << "no refusal";
        } catch (const E& e) {
            EXPECT_EQ(e.Line(), line);
        }
        EXPECT_EQ(Dump(), before);
        EXPECT_EQ(RecordCount(), records);
        topo::CloseStep(model_);
    }
    znShell* Shell() const { return cube_.parts.shell; }

    GeoCube cube_;
    bool surfaces_ = true;
};

// Plane data keeps a frame that a transform and its inverse restore only to rounding:
// the exact undo tests leave the faces without surfaces.
class ShellMotionTest : public ShellOpTest {
  protected:
    void SetUp() override {
        surfaces_ = false;
        ShellOpTest::SetUp();
    }
};

TEST_F(ShellOpTest, SharedSurfaceDataIsGivenToTheMovedShellFirst) {
    topo::OpenStep(model_);
    GeoCube other = BuildGeoCube(model_, znVector(5, 0, 0));
    znFace* mine = cube_.parts.faces[0];
    znFace* theirs = other.parts.faces[0];
    // Their face's surface shares my face's data.
    znSurface* old = theirs->Surface();
    B().Dsf3(old);
    B().KillSurface(old);
    auto* shared = new znSurface;
    B().Msf(shared, model_);
    B().Mrksd(mine->Surface());
    B().Csf(mine->Surface(), shared, 0);
    B().Tsf3(theirs, shared);
    topo::CloseStep(model_);
    const std::string theirsBefore = RecordText(*theirs->Surface());
    const znVector theirCorner = other.parts.vertices[0]->Position();

    ExpectRefused<znErrInvBasic>([&] { B().Mvshl(Shell(), znVector(0, 0, 2)); }, 562);
    ExpectRefused<znErrInvBasic>([&] { B().Mvshl(other.parts.shell, znVector(0, 0, 2)); }, 562);

    ExpectUndoRedo([&] { E().MoveShell(Shell(), znVector(0, 0, 2)); });
    EXPECT_NE(mine->Surface()->GeomData(), theirs->Surface()->GeomData());
    EXPECT_EQ(RecordText(*theirs->Surface()), theirsBefore);
    EXPECT_EQ(other.parts.vertices[0]->Position()[2], theirCorner[2]);
    const znVector moved = cube_.corner.at(cube_.parts.vertices[0]) + znVector(0, 0, 2);
    EXPECT_EQ(cube_.parts.vertices[0]->Position()[2], moved[2]);
}

TEST_F(ShellOpTest, DataUsedTwiceInTheShellMovesOnce) {
    topo::OpenStep(model_);
    znVertex* a = cube_.parts.vertices[0];
    znVertex* b = cube_.parts.vertices[1];
    znPoint* pb = b->Point();
    B().Dpt3(pb);
    B().KillPoint(pb);
    auto* shared = new znPoint;
    B().Mpt(shared, model_);
    B().Mrkpd(a->Point());
    B().Cpt(a->Point(), shared);
    B().Tpt3(b, shared);
    topo::CloseStep(model_);
    const znVector before = a->Position();
    ExpectUndoRedo([&] { B().Mvshl(Shell(), znVector(1, 2, 3)); });
    EXPECT_EQ(a->Position()[0], before[0] + 1);
    EXPECT_EQ(b->Position()[1], before[1] + 2);
    EXPECT_EQ(a->Position()[2], before[2] + 3);
}

TEST_F(ShellOpTest, NegateTwiceRestoresLoopsFlagsAndCornerAttributes) {
    for (const char* name : {"H@RndFact", "H@TxtCrd"}) {
        const znAtDataPtr type(new znAtVector(name));
        zn_World->RegisterAttrType(type.Get());
    }
    znEdge* e = cube_.parts.edges[0];
    znHalfEdge* h1 = e->FirstHalfEdge();
    znHalfEdge* h2 = e->SecondHalfEdge();
    const znVector rnd(1, 2, 3), txt(0.25, 0.75, 0);
    znAtDataPtr r(new znAtVector("H@RndFact"));
    r->SetValues(&rnd, 1);
    h1->SetAttr(r.Get(), znElem::kAttrDirect);
    znAtDataPtr t(new znAtVector("H@TxtCrd"));
    t->SetValues(&txt, 1);
    h1->SetAttr(t.Get(), znElem::kAttrDirect);
    znHalfEdge* before = h1->Prev();
    const znVertex* corner = h1->Vertex();
    const std::string start = Dump();

    topo::OpenStep(model_);
    B().Negshl(Shell());
    const auto* moved = static_cast<const znVector*>(h2->GetAttr("H@RndFact")->Data());
    EXPECT_EQ(moved->operator[](0), -1.0);
    EXPECT_EQ(moved->operator[](1), 2.0);
    EXPECT_EQ(moved->operator[](2), -3.0);
    EXPECT_FALSE(h1->GetAttr("H@RndFact"));
    // The corner keeps its coordinates: the half-edge that now starts at it carries them.
    EXPECT_FALSE(h1->GetAttr("H@TxtCrd"));
    ASSERT_TRUE(before->GetAttr("H@TxtCrd"));
    EXPECT_EQ(before->Vertex(), corner);
    EXPECT_EQ(Check(), "");
    B().Negshl(Shell());
    topo::CloseStep(model_);
    EXPECT_EQ(Dump(), start);
    ExpectUndoRedo([&] { E().NegateShell(Shell()); });
}

TEST_F(ShellMotionTest, MirrorKeepsTheOutsideOut) {
    const znVector centre(0.5, 0.5, 0.5);
    const int outward = Orientation(Shell(), centre);
    ASSERT_NE(outward, 0);
    ExpectUndoRedo([&] { E().MirrorShell(Shell(), znVector(2, 0, 0), znVector(1, 0, 0)); });
    EXPECT_EQ(Orientation(Shell(), znVector(3.5, 0.5, 0.5)), outward);
    EXPECT_EQ(Tags(), (Strings{"MIRSHL", "NEGSHL"}));
    // The raw mirror alone turns it inside out.
    topo::OpenStep(model_);
    B().Mirshl(Shell(), znVector(2, 0, 0), znVector(1, 0, 0));
    topo::CloseStep(model_);
    EXPECT_EQ(Orientation(Shell(), centre), -outward);
}

TEST_F(ShellMotionTest, TransformsMoveEveryCornerAndUndoExactly) {
    znMatrix m;
    m.Scale(2.0);
    m.Translate(znVector(1, 0, 0));
    const struct {
        const char* name;
        std::function<void()> op;
        znVector corner;  // where the corner at (1, 1, 1) goes
    } cases[] = {
        {"move", [&] { E().MoveShell(Shell(), znVector(1, -2, 0.5)); }, znVector(2, -1, 1.5)},
        {"scale", [&] { E().ScaleShell(Shell(), znVector(1, 1, 1), 3.0); }, znVector(1, 1, 1)},
        {"transform", [&] { E().TransformShell(Shell(), m); }, znVector(3, 2, 2)},
    };
    const znVertex* top = nullptr;
    for (const auto& [v, p] : cube_.corner) {
        if (p[0] == 1 && p[1] == 1 && p[2] == 1) top = v;
    }
    ASSERT_NE(top, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = Dump();
        ExpectUndoRedo(c.op);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(top->Position()[i], c.corner[i], 1e-12);
        topo::UndoStep(model_);
        EXPECT_EQ(Dump(), before);
    }
    {
        // A quarter turn is not exact in floating point: undo and redo land within
        // rounding of where they should.
        topo::OpenStep(model_);
        E().RotateShell(Shell(), znVector(0, 0, 0), znVector(0, 0, 1), M_PI / 2);
        topo::CloseStep(model_);
        EXPECT_EQ(Tags(), (Strings{"ROTSHL"}));
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(top->Position()[i], znVector(-1, 1, 1)[i], 1e-12);
        topo::UndoStep(model_);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(top->Position()[i], 1.0, 1e-12);
        topo::RedoStep(model_);
        EXPECT_NEAR(top->Position()[0], -1.0, 1e-12);
        topo::UndoStep(model_);
    }
}

TEST_F(ShellOpTest, ValidatedEntriesRefuseBadArguments) {
    znMatrix singular;
    singular.Element(2, 2) = 1e-12;
    singular.SetFlags(0, 0);
    ExpectRefused<znErrInvEuler>(
        [&] { E().RotateShell(Shell(), znVector(), znVector(0, 0, 1 + 1e-10), 1.0); }, 776);
    ExpectRefused<znErrInvEuler>([&] { E().MirrorShell(Shell(), znVector(), znVector(0, 2, 0)); },
                                 834);
    ExpectRefused<znErrInvEuler>([&] { E().ScaleShell(Shell(), znVector(), 1e-7); }, 805);
    ExpectRefused<znErrInvEuler>([&] { E().TransformShell(Shell(), singular); }, 891);
    ExpectRefused<znErrInvEuler>([&] { E().MoveShell(nullptr, znVector()); }, 746);
    // The raw transform takes a matrix that cannot be inverted neither: its record could
    // not be undone.
    singular.Element(2, 2) = 0.0;
    ExpectRefused<znErrInvBasic>([&] { B().Trsshl(Shell(), singular); }, 623);
}

TEST_F(ShellOpTest, SeparateThenMergeRestoresRingsAndHeads) {
    // Two cubes in one shell: the second one merged into the first.
    topo::OpenStep(model_);
    GeoCube other = BuildGeoCube(model_, znVector(5, 0, 0));
    B().Mrgshl(Shell(), other.parts.shell->FaceRing());
    topo::CloseStep(model_);
    ASSERT_EQ(Check(), "");
    const std::string joined = Structure();

    ExpectRefused<znErrInvBasic>([&] { B().Sepshl(Shell()->FaceRing()->Next()); }, 634);
    topo::OpenStep(model_);
    znShell* split = B().Sepshl(Shell()->FaceRing());
    EXPECT_EQ(Check(), "");
    EXPECT_EQ(topo::FacesOf(split).size(), 6u);
    EXPECT_EQ(topo::FacesOf(Shell()).size(), 6u);
    B().Mrgshl(Shell(), split->FaceRing());
    topo::CloseStep(model_);
    EXPECT_EQ(Structure(), joined);

    // The validated separation brings the part to the front first, from any face.
    znFace* inner = topo::FacesOf(Shell())[8];
    ExpectUndoRedo([&] { EXPECT_EQ(znEuler0::SeparateShell(inner), 1); });
    EXPECT_EQ(Check(), "");
    EXPECT_EQ(topo::ShellsOf(model_).size(), 2u);
}

// A merge puts the merged shell's faces, edges and vertices in front of the target's, each
// ring in its old order, the merged ring's head leading.
TEST_F(ShellOpTest, MergePutsTheMergedRingsInFrontInOrder) {
    topo::OpenStep(model_);
    GeoCube other = BuildGeoCube(model_, znVector(5, 0, 0));
    const auto joined = [](auto front, const auto& back) {
        front.insert(front.end(), back.begin(), back.end());
        return front;
    };
    const auto faces = joined(topo::FacesOf(other.parts.shell), topo::FacesOf(Shell()));
    const auto edges = joined(topo::EdgesOf(other.parts.shell), topo::EdgesOf(Shell()));
    const auto vertices = joined(topo::VerticesOf(other.parts.shell), topo::VerticesOf(Shell()));
    B().Mrgshl(Shell(), other.parts.shell->FaceRing());
    topo::CloseStep(model_);
    EXPECT_EQ(Check(), "");
    EXPECT_EQ(topo::FacesOf(Shell()), faces);
    EXPECT_EQ(topo::EdgesOf(Shell()), edges);
    EXPECT_EQ(topo::VerticesOf(Shell()), vertices);
    for (znFace* f : faces)
        EXPECT_EQ(f->Shell(), Shell());
    for (znVertex* v : vertices)
        EXPECT_EQ(v->Shell(), Shell());
}

// The separation moves the given face's part into the new shell and leaves everything else
// in the old one, wherever that face stands in the ring.
TEST_F(ShellOpTest, SeparatedPartIsTheGivenFacesAndTheOldShellKeepsTheRest) {
    topo::OpenStep(model_);
    GeoCube other = BuildGeoCube(model_, znVector(5, 0, 0));
    const std::vector<znFace*> second = topo::FacesOf(other.parts.shell);
    B().Mrgshl(Shell(), other.parts.shell->FaceRing());
    topo::CloseStep(model_);
    const std::vector<znFace*> all = topo::FacesOf(Shell());
    ASSERT_EQ(all.size(), 12u);
    std::vector<znFace*> first;
    for (znFace* f : all) {
        if (std::find(second.begin(), second.end(), f) == second.end()) first.push_back(f);
    }
    ASSERT_EQ(first.size(), 6u);
    auto sorted = [](std::vector<znFace*> faces) {
        std::sort(faces.begin(), faces.end());
        return faces;
    };
    // A face of each part, once from the front of the ring and once from its back.
    for (znFace* given : {all.front(), all.back()}) {
        const bool ofSecond = std::find(second.begin(), second.end(), given) != second.end();
        const std::vector<znFace*>& moved = ofSecond ? second : first;
        const std::vector<znFace*>& kept = ofSecond ? first : second;
        topo::OpenStep(model_);
        ASSERT_EQ(znEuler0::SeparateShell(given), 1);
        topo::CloseStep(model_);
        EXPECT_EQ(Check(), "");
        znShell* split = given->Shell();
        ASSERT_NE(split, Shell());
        EXPECT_EQ(sorted(topo::FacesOf(split)), sorted(moved));
        EXPECT_EQ(sorted(topo::FacesOf(Shell())), sorted(kept));
        topo::UndoStep(model_);
        EXPECT_EQ(sorted(topo::FacesOf(Shell())), sorted(all));
    }
}

TEST_F(ShellOpTest, ConnectedShellIsNotSeparated) {
    ExpectRefused<znErrInvBasic>([&] { B().Sepshl(Shell()->FaceRing()); }, 729);
    topo::OpenStep(model_);
    const std::string before = Dump();
    EXPECT_EQ(znEuler0::SeparateShell(cube_.parts.faces[3]), 0);
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(RecordCount(), 0);
    topo::CloseStep(model_);
}

TEST_F(ShellOpTest, CopySharesDataAndNumbersInRingOrder) {
    const int E0 = model_->IdCounter(ZN_KIND_EDGE);
    const int V0 = model_->IdCounter(ZN_KIND_VERTEX);
    const int F0 = model_->IdCounter(ZN_KIND_FACE);
    const int L0 = model_->IdCounter(ZN_KIND_LOOP);
    const int H0 = model_->IdCounter(ZN_KIND_HALF_EDGE);
    topo::OpenStep(model_);
    znShell* copy = B().Cpyshl(Shell());
    EXPECT_EQ(Check(), "");
    const auto edges = topo::EdgesOf(copy);
    const auto srcEdges = topo::EdgesOf(Shell());
    for (std::size_t i = 0; i < edges.size(); ++i) {
        EXPECT_EQ(edges[i]->Id(), E0 + 1 + static_cast<int>(i));
        if (srcEdges[i]->Curve() != nullptr && !srcEdges[i]->Curve()->IsOwned()) {
            EXPECT_EQ(edges[i]->Curve()->GeomData(), srcEdges[i]->Curve()->GeomData());
        }
    }
    const auto vertices = topo::VerticesOf(copy);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        EXPECT_EQ(vertices[i]->Id(), V0 + 1 + static_cast<int>(i));
        EXPECT_EQ(vertices[i]->Point()->GeomData(),
                  topo::VerticesOf(Shell())[i]->Point()->GeomData());
    }
    int f = F0, l = L0, h = H0;
    const auto srcFaces = topo::FacesOf(Shell());
    const auto faces = topo::FacesOf(copy);
    for (std::size_t i = 0; i < faces.size(); ++i) {
        EXPECT_EQ(faces[i]->Id(), ++f);
        EXPECT_EQ(faces[i]->Surface()->GeomData(), srcFaces[i]->Surface()->GeomData());
        for (znLoop* loop : topo::LoopsOf(faces[i])) {
            EXPECT_EQ(loop->Id(), ++l);
            for (znHalfEdge* he : topo::HalfEdgesOf(loop))
                EXPECT_EQ(he->Id(), ++h);
        }
    }
    // The copy uses the data too, so neither shell may be moved raw.
    EXPECT_THROW(B().Mvshl(copy, znVector(1, 0, 0)), znErrInvBasic);
    B().Unishl(Shell(), copy);
    // The counters fall back to the lowest ids the copy freed.
    EXPECT_EQ(model_->IdCounter(ZN_KIND_EDGE), E0 + 1);
    EXPECT_EQ(model_->IdCounter(ZN_KIND_FACE), F0 + 1);
    EXPECT_EQ(model_->IdCounter(ZN_KIND_HALF_EDGE), H0 + 1);
    topo::CloseStep(model_);
    EXPECT_EQ(Check(), "");

    ExpectUndoRedo([&] { EXPECT_NE(E().CopyShell(Shell()), nullptr); });
}

TEST_F(ShellOpTest, DestroyingAShellNeverLowersACounterBelowAnIdInUse) {
    topo::OpenStep(model_);
    znShell* copy = B().Cpyshl(Shell());
    // A later edge of the source holds a higher id than every one of the copy.
    B().Mev(Shell()->FaceRing()->OuterLoop()->FirstHalfEdge());
    const int newest = model_->IdCounter(ZN_KIND_EDGE);
    B().Mrkshl(copy);
    B().Unishl(Shell(), copy);
    EXPECT_EQ(model_->IdCounter(ZN_KIND_EDGE), newest);
    topo::CloseStep(model_);
    EXPECT_EQ(Check(), "");
}

TEST_F(ShellOpTest, ShapeKindRefusalsAndChanges) {
    topo::OpenStep(model_);
    znSs* ss = B().Mss(model_);
    B().Tss(Shell(), ss);
    topo::CloseStep(model_);
    const struct {
        int ssKind;  // the shell's kind before
        int a, b;
        int line;
    } refusals[] = {
        {0, 0, 0, 947}, {0, -1, -1, 956}, {0, 1, -1, 977}, {1, 0, -1, 982}, {2, 0, -1, 988},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.line);
        topo::OpenStep(model_);
        B().Dtyss(ss);
        B().Ttyss(ss, r.ssKind);
        topo::CloseStep(model_);
        ExpectRefused<znErrInvEuler>([&] { E().SetShellShape(Shell(), r.a, r.b); }, r.line);
    }
    // Kind 3 and every other kind outside the three provided ones; -1 asks for no kind.
    const struct {
        int a, b;
    } notProvided[] = {{3, -1}, {-1, 3}, {4, -1}, {-1, 7}, {-1, 8}, {99, -1}, {-2, -1}, {-1, -7}};
    for (const auto& k : notProvided) {
        SCOPED_TRACE(std::to_string(k.a) + " " + std::to_string(k.b));
        ExpectRefused<znErrNoModule>([&] { E().SetShellShape(Shell(), k.a, k.b); }, 952);
    }

    // Gregory to polygon: the independent edge curve gives way to an empty one.
    topo::OpenStep(model_);
    B().Dtyss(ss);
    B().Ttyss(ss, 1);
    topo::CloseStep(model_);
    ExpectUndoRedo([&] { E().SetShellShape(Shell(), -1, 0); });
    EXPECT_EQ(ss->ShapeKind(), 0);
    for (znEdge* e : topo::EdgesOf(Shell()))
        EXPECT_TRUE(e->Curve() == nullptr || e->Curve()->IsOwned());
    ExpectUndoRedo([&] { E().SetShellShape(Shell(), -1, 1); });
    EXPECT_EQ(Shell()->SurfaceSet()->ShapeKind(), 1);
}

TEST_F(ShellOpTest, KillShellLeavesNothingBehind) {
    const std::string before = Dump();
    topo::OpenStep(model_);
    E().KillShell(Shell());
    topo::CloseStep(model_);
    EXPECT_EQ(Check(), "");
    EXPECT_TRUE(topo::ShellsOf(model_).empty());
    EXPECT_EQ(model_->FirstShell(), nullptr);
    topo::UndoStep(model_);
    EXPECT_EQ(Dump(), before);
}

}  // namespace
