// A storm over the shape operations: random calls on a few small shells, with lists that
// repeat elements, empty lists, and vectors and numbers that are not finite or whose
// squares overflow among the arguments. After every call the model must be sound; the
// cancel of a refused call's step, which is how a command ends it, must give back the
// model as it was, scratch marks and all (some operations refuse deep in a change and
// leave what they did for that cancel); a call that goes through must be undone by one
// undo. The tables of the list and reach refusals check that those come before any
// change.
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Invariants.h"
#include "LocalEditKit.h"
#include "RefusalKit.h"
#include "znMatrix.h"
#include "znShape.h"

namespace {

using localedit::Box;
using localedit::LocalEditTest;
using localedit::Mesh;
using localedit::Moved;
using refusal::SameDump;

using refusal::kInf;
using refusal::kNaN;

class Rng {
  public:
    explicit Rng(std::uint64_t seed) : g_(seed) {}
    int Below(int n) { return n <= 0 ? 0 : static_cast<int>(g_() % static_cast<std::uint64_t>(n)); }
    bool Chance(int percent) { return Below(100) < percent; }
    template <class T>
    T Pick(const std::vector<T>& v) {
        return v.empty() ? T() : v[static_cast<std::size_t>(Below(static_cast<int>(v.size())))];
    }

  private:
    std::mt19937_64 g_;
};

// What the storm hands the operations, ordinary values most of the time.
const std::vector<znVector> kVectors = {
    {0.25, 0, 0}, {0, 0.5, 0.25}, {0, 0, 1}, {1, 1, 0}, {0, 0, 0},
    {kNaN, 0, 0}, {0, kInf, 0},   {1e308, 1, 0},        {1e200, 0, 0},
};
const std::vector<const char*> kCalls = {"MergeFaces", "SeparateFaces", "MakeFaceHoles", "StripFaces", "CoverBareFaces", "PairAndSew", "MergeShells", "FaceVector", "EdgeVector", "VertexVector", "Collect", "DivideFace", "BridgeFaces", "MoveVertex", "RotateVertex", "ScaleVertex", "TransformVertex", "SetHalfEdgeRoundFactor", "SetEdgeRoundFactor", "RoundShell", "ExtrudeFace", "RevolveFace", "MoveShell", "RotateShell", "ScaleShell", "MirrorShell", "SplitFaceHoles", "SimplifySs", "UpdateRoundShell", "MakeZentracMesh"};
const std::vector<double> kNumbers = {0.5, 2.0, 0.0, -1.0, 1.25, kNaN, kInf, 1e308};

class StormTest : public LocalEditTest {
  protected:
    // The elements of the model as they are now; an undo or a cancel brings elements
    // back as new objects, so they are gathered again before every call.
    struct Elements {
        std::vector<znShell*> shells;
        std::vector<znSurface*> faces;
        std::vector<znCurve*> edges;
        std::vector<znPoint*> vertices;
        std::vector<znHalfEdge*> freeSides;  // bare face on this side, surfaced on the other
    };
    Elements Gather() const {
        Elements out;
        for (znShell* s : topo::ShellsOf(model_)) {
            if (s->Shape() == nullptr || s->Shape()->Type() != ZN_KIND_SS) continue;
            out.shells.push_back(s);
            for (znFace* f : topo::FacesOf(s))
                if (f->Surface() != nullptr) out.faces.push_back(f->Surface());
            for (znEdge* e : topo::EdgesOf(s)) {
                if (e->Curve() != nullptr) out.edges.push_back(e->Curve());
                for (znHalfEdge* h : {e->FirstHalfEdge(), e->SecondHalfEdge()}) {
                    if (h->Face()->Surface() == nullptr && h->Mate()->Face()->Surface() != nullptr)
                        out.freeSides.push_back(h);
                }
            }
            for (znVertex* v : topo::VerticesOf(s))
                if (v->Point() != nullptr) out.vertices.push_back(v->Point());
        }
        return out;
    }

    // Up to four entries, repeats likely: the pool is small and picks are put back.
    template <class T>
    znArray<T*> Some(const std::vector<T*>& pool) {
        znArray<T*> out;
        const int n = r_.Below(5);
        for (int i = 0; i < n && !pool.empty(); ++i)
            out.Append(r_.Pick(pool));
        return out;
    }
    znVector Vec() { return r_.Chance(70) ? r_.Pick(kVectors) : znVector(r_.Below(3), 1, 0.5); }
    double Num() { return r_.Pick(kNumbers); }
    znSs* Shape(const Elements& e) {
        znShell* s = r_.Pick(e.shells);
        return s != nullptr ? static_cast<znSs*>(s->Shape()) : nullptr;
    }
    znMatrix Matrix() {
        znMatrix m;
        m.Element(3, r_.Below(3)) = Num();
        m.Element(r_.Below(3), r_.Below(3)) = Num();
        return m;
    }

    // One random call; name receives its name before it runs.
    void Call(const Elements& e, std::string& name) {
        znSsOp0& s = S();
        const int k = r_.Below(static_cast<int>(kCalls.size()));
        name = kCalls[static_cast<std::size_t>(k)];
        switch (k) {
            case 0: s.MergeFaces(Some(e.faces)); return;
            case 1: s.SeparateFaces(Some(e.faces), r_.Below(2)); return;
            case 2: s.MakeFaceHoles(r_.Pick(e.faces), Some(e.faces)); return;
            case 3: s.StripFaces(Some(e.faces)); return;
            case 4: s.CoverBareFaces(Some(e.edges)); return;
            case 5: {
                const int n = r_.Below(3);
                znArray<znHalfEdge*> a, b;
                for (int i = 0; i < n; ++i) {
                    a.Append(r_.Pick(e.freeSides));
                    b.Append(r_.Pick(e.freeSides));
                }
                s.PairAndSew(a, b);
                return;
            }
            case 6: {
                znArray<znSs*> shapes;
                for (int i = r_.Below(4); i > 0; --i)
                    shapes.Append(Shape(e));
                s.MergeShells(shapes, Num(), r_.Below(2));
                return;
            }
            case 7: {
                znArray<znSurface*> faces = Some(e.faces);
                znMatrix frame;
                s.FaceVector(faces, r_.Chance(50) ? &frame : nullptr);
                return;
            }
            case 8: {
                znArray<znCurve*> edges = Some(e.edges);
                znMatrix frame;
                s.EdgeVector(edges, r_.Chance(50) ? &frame : nullptr);
                return;
            }
            case 9: {
                znMatrix frame;
                s.VertexVector(r_.Pick(e.vertices), &frame);
                return;
            }
            case 10:
                s.CollectFacesOfVertices(Some(e.vertices));
                s.CollectEdgesOfFaces(Some(e.faces));
                s.CollectVerticesOfEdges(Some(e.edges));
                return;
            case 11: s.DivideFace(r_.Pick(e.faces)); return;
            case 12: s.BridgeFaces(r_.Pick(e.faces), r_.Pick(e.faces), nullptr, nullptr); return;
            case 13: s.MoveVertex(r_.Pick(e.vertices), Vec(), r_.Below(2)); return;
            case 14:
                s.RotateVertex(r_.Pick(e.vertices), Vec(), Vec(), Num(), r_.Below(2));
                return;
            case 15: s.ScaleVertex(r_.Pick(e.vertices), Vec(), Num(), r_.Below(2)); return;
            case 16: s.TransformVertex(r_.Pick(e.vertices), Matrix(), r_.Below(2)); return;
            case 17:
                s.SetHalfEdgeRoundFactor(r_.Pick(e.edges), r_.Below(2), Vec());
                return;
            case 18: s.SetEdgeRoundFactor(r_.Pick(e.edges), Num()); return;
            case 19: s.RoundShell(Shape(e)); return;
            case 20: s.ExtrudeFace(r_.Pick(e.faces), Vec()); return;
            case 21:
                s.RevolveFace(r_.Pick(e.faces), Vec(), r_.Chance(50) ? znVector(0, 0, 1) : Vec(),
                              Num(), 1 + r_.Below(3), r_.Below(2));
                return;
            case 22: s.MoveShell(Shape(e), Vec()); return;
            case 23: s.RotateShell(Shape(e), Vec(), Vec(), Num()); return;
            case 24: s.ScaleShell(Shape(e), Vec(), Num()); return;
            case 25: s.MirrorShell(Shape(e), Vec(), Vec()); return;
            case 26: s.SplitFaceHoles(r_.Pick(e.faces)); return;
            case 27: s.SimplifySs(Shape(e), r_.Below(2), Num()); return;
            case 28: s.UpdateRoundShell(Shape(e)); return;
            default: {
                znArray<znSs*> shapes;
                for (int i = r_.Below(3); i > 0; --i)
                    shapes.Append(Shape(e));
                // In place: the links of linked copies are caches no undo brings back.
                s.MakeZentracMesh(shapes, 2 * r_.Below(8), Num(), Num());
                return;
            }
        }
    }

    Rng r_{0};
};

TEST_F(StormTest, RandomCallsKeepTheModelSoundAndRefusalsChangeNothing) {
    Build(Box(), 0);
    Build(Moved(Box(), {2, 0, 0}), 0);
    Build(Moved(localedit::Grid(2, 1), {0, 3, 0}), 0);
    Build(Mesh{{{0, 0, 3}, {1, 0, 3}, {1, 1, 3}, {0, 1, 3}}, {{0, 1, 2, 3}}}, 0);
    znShell* rounded = Build(Moved(Box(), {0, 0, 5}), 0);
    Begin();
    Round(rounded);
    topo::CloseStep(model_);

    r_ = Rng(20240517);
    int refused = 0;
    int done = 0;
    for (int i = 0; i < 250; ++i) {
        const Elements e = Gather();
        if (e.faces.empty() || e.shells.empty()) break;
        const std::string before = Dump();
        refusal::OpenCancellableStep(model_);
        std::string name = "?";
        bool failed = false;
        try {
            Call(e, name);
        } catch (const znError& error) {
            failed = true;
            name += std::string(" refused: ") + (error.Name() != nullptr ? error.Name() : "");
        }
        SCOPED_TRACE("call " + std::to_string(i) + ": " + name);
        ASSERT_EQ(topo::CheckInvariants(*model_), "");
        if (failed) {
            ++refused;
            refusal::CancelStep(model_);
            ASSERT_TRUE(SameDump(before, Dump()));
            continue;
        }
        ++done;
        topo::CloseStep(model_);
        // Undo now and then, and always once the model has grown: the storm stays small.
        if (r_.Chance(30) || Gather().faces.size() > 80) {
            topo::UndoStep(model_);
            // A whole-shell motion is undone by its inverse, which floating point gets back
            // only to the last bit or so on the storm's curves.
            const bool motion = name.find("Shell") != std::string::npos && name != "RoundShell";
            if (!motion) {
                ASSERT_TRUE(SameDump(before, Dump())) << "the undo did not give the model back";
            }
            ASSERT_EQ(topo::CheckInvariants(*model_), "");
        }
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(done, 0);
}

}  // namespace
