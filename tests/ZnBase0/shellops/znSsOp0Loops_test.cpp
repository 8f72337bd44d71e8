// The loop helpers of the surface-shape module on wires and laminas built through the
// Euler module: cycles told from chains (the sweeps start from the ends found here),
// single edges removed by whatever kill the situation asks for, and seams closed so
// that coincident copies of a boundary become one.
#include <functional>
#include <string>
#include <vector>

#include "ShellOpKit.h"

namespace {

using shellops::Bulge;
using shellops::PointAt;
using shellops::ShellOpTest;

const std::vector<znVector> kTriangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
const std::vector<znVector> kSquare = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};

using LoopHelpersTest = ShellOpTest;

// The loop of the shell with that many half-edges.
znLoop* LoopOfSize(const znShell* shell, std::size_t size) {
    for (const znFace* f : topo::FacesOf(shell)) {
        for (znLoop* l : topo::LoopsOf(f)) {
            if (topo::HalfEdgesOf(l).size() == size) return l;
        }
    }
    return nullptr;
}

TEST_F(LoopHelpersTest, ClassifyLoopTellsCyclesFromChains) {
    const znVector c(0, 0, 0);
    const struct Case {
        const char* label;
        std::function<znLoop*()> loop;
        int result;  // -1: znErrInvLoop
    } cases[] = {
        {"closed curve of three edges", [] { return Wire(0, kTriangle, true)->Loop(); }, 1},
        {"open polyline of three edges",
         [] { return Wire(0, {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}}, false)->Loop(); }, 0},
        {"Y-shaped wire",
         [&] {
             znHalfEdge* h0 = Wire(0, {c, {1, 0, 0}}, false);
             for (const znVector& end : {znVector(-1, 1, 0), znVector(-1, -1, 0)}) {
                 const znPoint p = PointAt(end);
                 E().Mev(h0, &p, nullptr);
             }
             return h0->Loop();
         },
         -1},
        {"figure eight through one vertex",
         [&] {
             znHalfEdge* h0 = Wire(0, {c, {1, 0, 0}, {1, 1, 0}}, true);
             const znPoint d = PointAt({-1, 0, 0});
             const znPoint e = PointAt({-1, -1, 0});
             E().Mev(h0, &d, nullptr);
             znHalfEdge* at = h0->Prev();
             E().Mev(at, &e, nullptr);
             E().Mef(at->Prev(), h0, nullptr);
             return LoopOfSize(h0->Vertex()->Shell(), 6);
         },
         -1},
        {"closed curve with a tail (one end)",
         [] {
             znHalfEdge* h0 = Wire(0, kTriangle, true);
             const znPoint tail = PointAt({-1, -1, 0});
             E().Mev(h0, &tail, nullptr);
             return h0->Loop();
         },
         -1},
        {"bare vertex",
         [] {
             znPoint p = PointAt({5, 5, 5});
             return E().MakeCs(0, &p)->Loop();
         },
         -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        znLoop* loop = k.loop();
        ASSERT_NE(loop, nullptr);
        znHalfEdge* first = loop->FirstHalfEdge();
        znHalfEdge* second = first;
        if (k.result < 0) {
            EXPECT_THROW(znSsOp0::ClassifyLoop(loop, &first, &second), znErrInvLoop);
            EXPECT_EQ(first, nullptr);
            EXPECT_EQ(second, nullptr);
            continue;
        }
        EXPECT_EQ(znSsOp0::ClassifyLoop(loop, &first, &second), k.result);
        if (k.result == 1) {
            EXPECT_EQ(first, loop->FirstHalfEdge());
            EXPECT_EQ(second, loop->FirstHalfEdge());
        } else {
            // Each end turns back at a free vertex; the walk between them covers each
            // edge once.
            ASSERT_NE(first, nullptr);
            ASSERT_NE(second, nullptr);
            EXPECT_EQ(first->Prev(), first->Mate());
            EXPECT_EQ(second->Prev(), second->Mate());
            EXPECT_EQ(first->Next()->Next()->Next(), second);
        }
    }
    EXPECT_EQ(Invariants(), "");
}

TEST_F(LoopHelpersTest, MergeAtEdgeRemovesTheEdgeAsTheSituationAsks) {
    const struct Case {
        const char* label;
        // The half-edge pair of the edge to remove, in a surface shell built for it.
        std::function<znHalfEdge*()> build;
        const char* before;
        const char* after;
    } cases[] = {
        {"spike into a face",
         [] {
             znHalfEdge* h0 = Wire(0, kSquare, true, true);
             const znPoint p = PointAt({1, 1, 0});
             E().Mev(h0, &p, nullptr);
             return h0->Prev();
         },
         "5 5 2 2", "4 4 2 2"},
        {"edge between two faces",
         [] {
             znHalfEdge* h0 = Wire(0, kSquare, true, true);
             znHalfEdge* across = h0->Next()->Next();
             E().Mef(h0, across, nullptr);
             return across->Prev();
         },
         "4 5 3 3", "4 4 2 2"},
        {"bridge to an inner loop",
         [] {
             znHalfEdge* h0 = Wire(0, kSquare, true, true);
             const znPoint p = PointAt({1, 1, 0});
             const znPoint q = PointAt({2, 1, 0});
             const znPoint r = PointAt({1, 2, 0});
             E().Mev(h0, &p, nullptr);
             znHalfEdge* fromP = h0->Prev();
             E().Mev(fromP, &q, nullptr);
             znHalfEdge* fromQ = fromP->Prev();
             E().Mev(fromQ, &r, nullptr);
             E().Mef(fromQ->Prev(), fromP, nullptr);
             return fromP;
         },
         "7 8 3 3", "7 7 3 4"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        znHalfEdge* he = k.build();
        znShell* shell = he->Vertex()->Shell();
        EXPECT_EQ(Counts(shell), k.before);
        UndoneAfter([&] {
            znHalfEdge* after1 = he;
            znHalfEdge* after2 = he;
            EXPECT_EQ(znSsOp0::MergeAtEdge(he, he->Mate(), &after1, &after2), 1);
            EXPECT_EQ(Counts(shell), k.after);
            // What follows the removed edge is left in the shell.
            for (const znHalfEdge* h : {after1, after2}) {
                if (h != nullptr) {
                    EXPECT_EQ(h->Vertex()->Shell(), shell);
                }
            }
            EXPECT_TRUE(after1 != nullptr || after2 != nullptr);
        });
    }
}

TEST_F(LoopHelpersTest, MergeAtEdgeRefusals) {
    // A triangle whose two sides are rings of the two faces of a square: each of its edges
    // lies between two inner loops, which the Euler module will not join.
    znHalfEdge* square = Wire(0, kSquare, true, true);
    znHalfEdge* triangle = Wire(0, {{1, 1, 0}, {2, 1, 0}, {1, 2, 0}}, true, true);
    znLoop* other = triangle->Mate()->Loop();
    E().Kfmrh(square->Face(), triangle->Loop());
    E().Kfmrh(square->Mate()->Face(), other);
    ASSERT_EQ(Invariants(), "");
    RefusedUnchanged<znErrInvEdge>(
        [&] { znSsOp0::MergeAtEdge(triangle, triangle->Mate(), nullptr, nullptr); });
    RefusedUnchanged<znErrInvEuler>(
        [&] { znSsOp0::MergeAtEdge(square, square->Next(), nullptr, nullptr); });
}

// Two triangle laminas on the same corners, each in a shell of its own: the seam joins
// loop A of the first with the loop B of the second that turns the other way.
class ZipLoopPairTest : public ShellOpTest {
  protected:
    void Build(const std::vector<znVector>& cornersB, const std::vector<znCurve>& curvesA,
               const std::vector<znCurve>& curvesB) {
        znHalfEdge* a = Wire(0, kTriangle, true, true, curvesA);
        znHalfEdge* b = Wire(0, cornersB, true, true, curvesB);
        loopA_ = a->Loop();
        double area = 0.0;
        const znVector normal = loopA_->Normal(&area);
        loopB_ = b->Loop()->Normal(&area) * normal < 0.0 ? b->Loop() : b->Mate()->Loop();
        // The faces that stay are part of the shape.
        Tie(OtherFace(loopA_->FirstHalfEdge()));
        Tie(OtherFace(loopB_->FirstHalfEdge()));
    }
    static znFace* OtherFace(const znHalfEdge* h) { return h->Mate()->Face(); }

    znLoop* loopA_ = nullptr;
    znLoop* loopB_ = nullptr;
};

TEST_F(ZipLoopPairTest, SeamBecomesOneSetOfEdges) {
    const znVector lift(0, 0, 0.5);
    const znVector p0 = kTriangle[0], p1 = kTriangle[1], p2 = kTriangle[2];
    const std::vector<znCurve> curvedA = {Bulge(p0, p1, lift), Bulge(p1, p2, lift),
                                          Bulge(p2, p0, lift)};
    const std::vector<znCurve> curvedB = curvedA;
    const std::vector<znCurve> otherB = {Bulge(p0, p1, -lift), Bulge(p1, p2, -lift),
                                         Bulge(p2, p0, -lift)};
    // Curves without data stand for straight pieces.
    const std::vector<znCurve> oneCurved = {Bulge(p0, p1, lift), znCurve(), znCurve()};
    const struct Case {
        const char* label;
        std::vector<znVector> cornersB;
        std::vector<znCurve> curvesA, curvesB;
        int failure;  // 0 none, 1 znErrInvLoop, 2 znErrInvFace
    } cases[] = {
        {"straight edges", kTriangle, {}, {}, 0},
        {"edges along the same curves", kTriangle, curvedA, curvedB, 0},
        {"a vertex off the seam", {p0, p1, {0, 1.5, 0}}, {}, {}, 1},
        {"a curved edge on a straight one", kTriangle, {}, oneCurved, 2},
        {"edges along different curves", kTriangle, curvedA, otherB, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        Build(k.cornersB, k.curvesA, k.curvesB);
        UndoneAfter([&] {
            znShell* kept = loopA_->Face()->Shell();
            switch (k.failure) {
                case 0:
                    znSsOp0::ZipLoopPair(loopA_, loopB_);
                    EXPECT_EQ(Counts(kept), "3 3 2 2");
                    for (const znFace* f : topo::FacesOf(kept))
                        EXPECT_EQ(topo::HalfEdgesOf(f->OuterLoop()).size(), 3u);
                    EXPECT_EQ(topo::ShellsOf(model_).size(), 1u);
                    break;
                case 1:
                    EXPECT_THROW(znSsOp0::ZipLoopPair(loopA_, loopB_), znErrInvLoop);
                    break;
                default:
                    EXPECT_THROW(znSsOp0::ZipLoopPair(loopA_, loopB_), znErrInvFace);
            }
        });
        for (znShell* s : topo::ShellsOf(model_))
            E().KillShell(s);
    }
}

TEST_F(LoopHelpersTest, ZipLoopJoinsCoincidentVertices) {
    // Without coincident vertices nothing changes.
    znHalfEdge* plain = Wire(0, kSquare, true, true);
    const std::string before = Dump();
    znSsOp0::ZipLoop(plain->Loop());
    EXPECT_EQ(Dump(), before);

    // A loop that twice runs out to a vertex and back onto where it left: at each fold
    // the coincident vertices become one and the fold's two edges become one. The first
    // split leaves the second fold in the other part of the loop.
    znHalfEdge* folded = Wire(0,
                              {{10, 0, 0}, {11, 0, 0}, {10, 0, 0}, {10, 1, 0}, {10, 2, 0},
                               {10, 1, 0}, {9, 1, 0}},
                              true, true);
    znShell* shell = folded->Vertex()->Shell();
    EXPECT_EQ(Counts(shell), "7 7 2 2");
    UndoneAfter([&] {
        znSsOp0::ZipLoop(folded->Loop());
        EXPECT_EQ(Counts(shell), "5 5 2 2");
    });
}

}  // namespace
