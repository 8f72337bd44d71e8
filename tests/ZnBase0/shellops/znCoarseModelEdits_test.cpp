// Edits in a model whose tolerance was raised above the default distance tolerance, as a
// single-precision exchange file or a model file with a raised tolerance leaves it. Every
// point and curve the operations make there carries the model's tolerance; the edits that
// tie them to vertices and edges must go through, undo and redo exactly, and come back
// from a save of the model with its history, while geometry coarser than the model's
// tolerance is still refused.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "ModelDump.h"
#include "RoundFixture.h"
#include "TopologyWorld.h"
#include "znCurve.h"
#include "znCvBez3.h"
#include "znEdge.h"
#include "znError.h"
#include "znEuler.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znHstOp.h"
#include "znMatrix.h"
#include "znMdlOp.h"
#include "znModel.h"
#include "znPoint.h"
#include "znPtData.h"
#include "znQEMReduce.h"
#include "znShape.h"
#include "znShell.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

using roundtest::Mesh;
using roundtest::RoundFixture;

// What a single-precision exchange file raises a model's tolerance to.
constexpr double kModelTol = 1e-3;

std::string Failure(const znError& e) {
    return std::string(typeid(e).name()) + " at " + e.File() + ":" + std::to_string(e.Line());
}

// The shells of one edit: the polygon shell built from the mesh, and its rounded copy or
// the shell itself rounded when the edit needs a Gregory shell.
struct Shells {
    znSs* polygon = nullptr;
    znSs* gregory = nullptr;
};

class CoarseModelTest : public RoundFixture {
  protected:
    void SetUp() override {
        RoundFixture::SetUp();
        path_ = "/tmp/zn_coarse_" + std::to_string(::getpid()) + ".dmd";
    }
    void TearDown() override {
        std::remove(path_.c_str());
        if (read_ != nullptr) {
            zn_World->ModelOps()->SetCurrentModel(model_);
            zn_World->ModelOps()->KillModel(read_, nullptr);
        }
        RoundFixture::TearDown();
    }

    static znEuler& E() { return *zn_World->Euler(); }
    static znHstOp& H() { return *zn_World->HistoryOps(); }
    // The model the edits run in: the fixture's, or the one read back from its file.
    znModel* Model() const { return read_ != nullptr ? read_ : model_; }
    std::string Dump() const { return topo::DumpModel(*Model()); }

    // The tolerance raised through the kernel's model operation, which gives the model's
    // points and free curves the new tolerance and starts a new history.
    void Raise() {
        E().SetTolerance(model_, kModelTol);
        ASSERT_EQ(model_->Tolerance(), kModelTol);
        ASSERT_NE(model_->History(), nullptr);
    }

    // A step of its own, cancelled on a refusal as a command cancels it.
    void Step(const std::function<void()>& work) {
        H().Open(Model(), 1);
        try {
            work();
        } catch (const znError&) {
            H().Cancel(Model());
            throw;
        }
        H().Close(Model());
    }

    // Undo of the last step gives back the model as it was before, redo as it was after.
    void ExpectUndoRedo(const std::string& before, const std::string& after) {
        topo::UndoStep(Model());
        EXPECT_EQ(Dump(), before) << "undo";
        topo::RedoStep(Model());
        EXPECT_EQ(Dump(), after) << "redo";
    }

    // Saves the model with its history in a binary file, which keeps every bit of the
    // coordinates (a text file keeps fifteen digits), and reads it back as the current
    // model.
    void SaveAndRead() {
        zn_World->ModelOps()->SaveModel(model_, path_.c_str(), 0, 1, 1);
        read_ = zn_World->ModelOps()->LoadModel(path_.c_str(), nullptr, nullptr);
        ASSERT_NE(read_, nullptr);
        zn_World->ModelOps()->SetCurrentModel(read_);
    }

    std::string path_;
    znModel* read_ = nullptr;
};

znPoint* CornerOf(const znSs* shape) {
    return shape->Shell()->VertexRing()->Next()->Next()->Point();
}
znCurve* EdgeOf(const znSs* shape) {
    return shape->Shell()->EdgeRing()->Next()->Curve();
}
// A vertex of two edges: the first corner the cube with split edges adds.
znPoint* SplitCornerOf(const znSs* shape) {
    for (znVertex* v = shape->Shell()->VertexRing(); v != nullptr; v = v->Next()) {
        const znHalfEdge* h = v->HalfEdge();
        if (h->Mate()->Next()->Mate()->Next() == h) return v->Point();
    }
    return nullptr;
}

struct EditCase {
    const char* name;
    Mesh mesh;
    // How the shells are prepared before the tolerance is raised: the polygon shell alone,
    // rounded in place, or beside a rounded copy of it.
    enum { kPolygon, kRounded, kCopied } shells;
    std::function<void(Shells&)> edit;
};

// Every edit here ties a point or a curve made at the model's tolerance, and each was
// refused in such a model before any change. The shells are built and rounded while the
// model still has its default tolerance; the raise then carries them over, as reading a
// model file of a raised tolerance does.
TEST_F(CoarseModelTest, EditsThatTieNewGeometryGoThroughAndReplayExactly) {
    znSsOp0& ops = Ops();
    const std::vector<EditCase> cases = {
        {"move a polygon vertex", roundtest::Cube(), EditCase::kPolygon,
         [&](Shells& s) { ops.MoveVertex(CornerOf(s.polygon), znVector(0.25, 0, 0), 0); }},
        {"rotate a polygon vertex", roundtest::Cube(), EditCase::kPolygon,
         [&](Shells& s) {
             ops.RotateVertex(CornerOf(s.polygon), znVector(0, 0, 0), znVector(0, 0, 1), 0.25, 0);
         }},
        {"scale a polygon vertex", roundtest::Cube(), EditCase::kPolygon,
         [&](Shells& s) { ops.ScaleVertex(CornerOf(s.polygon), znVector(0, 0, 0), 1.5, 0); }},
        {"transform a polygon vertex", roundtest::Cube(), EditCase::kPolygon,
         [&](Shells& s) {
             znMatrix m;
             m.Element(3, 0) = 0.5;
             m.SetFlags(0, 0);
             ops.TransformVertex(CornerOf(s.polygon), m, 0);
         }},
        {"round a shell", roundtest::Cube(), EditCase::kPolygon,
         [&](Shells& s) { ops.RoundShell(s.polygon); }},
        {"move a Gregory vertex keeping its curves", roundtest::Cube(), EditCase::kRounded,
         [&](Shells& s) { ops.MoveVertex(CornerOf(s.gregory), znVector(0.25, 0, 0), 1); }},
        {"move a Gregory vertex straightening its edges", roundtest::Cube(), EditCase::kRounded,
         [&](Shells& s) { ops.MoveVertex(CornerOf(s.gregory), znVector(0, 0.25, 0), 0); }},
        // Linked for the length of the command, as the links are not kept in files.
        {"re-round a linked pair", roundtest::Cube(), EditCase::kCopied,
         [&](Shells& s) {
             ops.LinkRoundShell(s.polygon, s.gregory);
             ops.MoveVertex(CornerOf(s.polygon), znVector(0.25, 0, 0), 0);
             ops.ReRoundShell(s.polygon);
             ops.UnlinkRoundShell(s.polygon);
         }},
        {"divide a Gregory edge", roundtest::Cube(), EditCase::kRounded,
         [&](Shells& s) {
             znCurve* c = EdgeOf(s.gregory);
             znVector mid;
             c->Evaluate(0.5, &mid, nullptr, nullptr);
             znPoint at;
             at.SetPosition(mid, 0.0);
             ops.SplitEdge(c, &at, 1);
         }},
        {"remove a Gregory vertex joining its curves", roundtest::CubeWithSplitEdge(1),
         EditCase::kRounded,
         [&](Shells& s) {
             znPoint removed;
             ops.RemoveVertex(SplitCornerOf(s.gregory), &removed, 1);
         }},
        {"turn a Gregory shell back into its control mesh", roundtest::Cube(), EditCase::kRounded,
         [&](Shells& s) { ops.UpdateRoundShell(s.gregory); }},
        {"reduce a polygon grid", roundtest::Grid(6, 6), EditCase::kPolygon,
         [&](Shells& s) {
             znQEMReduce reducer(s.polygon->Shell(), nullptr);
             reducer.Run(0.0, M_PI);
         }},
    };

    std::vector<Shells> shells(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const EditCase& c = cases[i];
        Shells& s = shells[i];
        InStep([&] {
            s.polygon =
                Build(roundtest::Moved(c.mesh, znVector(4.0 * static_cast<double>(i), 0, 0)));
            if (c.shells == EditCase::kRounded) {
                s.gregory = s.polygon;
                ops.RoundShell(s.gregory);
            } else if (c.shells == EditCase::kCopied) {
                s.gregory = ops.CopyShell(s.polygon);
                ops.RoundShell(s.gregory);
            }
        });
    }
    Raise();

    // The model after each step, the raise first.
    std::vector<std::string> states = {Dump()};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        try {
            Step([&] { cases[i].edit(shells[i]); });
        } catch (const znError& e) {
            ADD_FAILURE() << "refused: " << Failure(e);
            continue;
        }
        states.push_back(Dump());
        EXPECT_EQ(topo::CheckStructure(*model_), "");
        ExpectUndoRedo(states[states.size() - 2], states.back());
    }
    ASSERT_EQ(states.size(), cases.size() + 1);

    // The model file holds the raised tolerance and the steps: read back, the model passes
    // through the same states step by step.
    SaveAndRead();
    ASSERT_EQ(read_->Tolerance(), kModelTol);
    EXPECT_EQ(Dump(), states.back()) << "read back";
    for (std::size_t i = states.size() - 1; i > 0; --i) {
        topo::UndoStep(read_);
        EXPECT_EQ(Dump(), states[i - 1]) << "undo of step " << i;
    }
    for (std::size_t i = 1; i < states.size(); ++i) {
        topo::RedoStep(read_);
        EXPECT_EQ(Dump(), states[i]) << "redo of step " << i;
    }

    // The model read back stays editable: a vertex of it moves, and the move undoes.
    const std::string before = Dump();
    znShell* shell = read_->FirstShell();
    ASSERT_NE(shell, nullptr);
    try {
        Step([&] { ops.MoveVertex(shell->VertexRing()->Point(), znVector(0, 0, 0.5), 0); });
    } catch (const znError& e) {
        FAIL() << "refused in the model read back: " << Failure(e);
    }
    const std::string moved = Dump();
    EXPECT_NE(moved, before);
    ExpectUndoRedo(before, moved);
}

// The ties take the default distance tolerance and the model's own; a point or a curve of
// any other tolerance, coarser than the model's above all, is refused before any change.
TEST_F(CoarseModelTest, TiesRefuseGeometryOfAnotherToleranceThanTheModels) {
    Shells s;
    InStep([&] {
        s.polygon = Build(roundtest::Cube());
        s.gregory = s.polygon;
        Ops().RoundShell(s.gregory);
    });
    Raise();

    znVertex* v = static_cast<znVertex*>(CornerOf(s.gregory)->Link());
    znEdge* e = static_cast<znEdge*>(EdgeOf(s.gregory)->Link());
    const znVector at = v->Position() + znVector(0.125, 0, 0);
    // A point (curve) whose own tolerance is set to the given one.
    const auto point = [&](double tol) {
        znPoint p(new znPtData(at), 0.0);
        p.SetOwnTolerance(tol);
        return p;
    };
    const auto curve = [&](double tol) {
        const znArray<znVector> cps = e->Curve()->ControlPoints();
        znCurve c(new znCvBez3(cps[0], cps[1] + znVector(0, 0, 0.125), cps[2], cps[3]), 0.0);
        if (e->Curve()->IsReversed() != 0) c = c.ReversedCopy();
        c.SetOwnTolerance(tol);
        return c;
    };
    struct Case {
        const char* name;
        double tol;
        bool taken;
    };
    const Case cases[] = {
        {"the model's tolerance", kModelTol, true},
        {"the default distance tolerance", 1e-6, true},
        {"coarser than the model's", 2 * kModelTol, false},
        {"far coarser than the model's", 0.05, false},
        {"between the default and the model's", 1e-4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool onPoint : {true, false}) {
            SCOPED_TRACE(onPoint ? "point" : "curve");
            znPoint p = point(c.tol);
            znCurve k = curve(c.tol);
            ASSERT_EQ(onPoint ? p.Tolerance() : k.Tolerance(), c.tol);
            const std::string before = Dump();
            try {
                Step([&] {
                    if (onPoint)
                        E().TiePoint(v, &p);
                    else
                        E().TieCurve(e, &k);
                });
                EXPECT_TRUE(c.taken) << "taken";
                topo::UndoStep(model_);
            } catch (const znErrInvEuler& err) {
                EXPECT_FALSE(c.taken) << "refused";
                EXPECT_STREQ(err.File(), "znEuler0Geom");
                EXPECT_EQ(err.Line(), onPoint ? 617 : 541);
            }
            EXPECT_EQ(Dump(), before);
        }
    }
}

}  // namespace
