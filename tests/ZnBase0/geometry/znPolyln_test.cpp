// Sampling nodes and their work queue, curve-interval refinement, patch-grid chains and
// the point-in-triangle test.
#include "znPolyln.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "GeomLibWorld.h"
#include "GeomTestWorld.h"
#include "znError.h"
#include "znPlnDeque.h"
#include "znPlnNode.h"
#include "znPolyline.h"

// Allocation failures of the nodes are provoked through the non-throwing operator new,
// the form the node code uses. While the budget is negative it allocates as usual.
namespace {
int g_nothrowBudget = -1;
}  // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (g_nothrowBudget == 0) return nullptr;
    if (g_nothrowBudget > 0) --g_nothrowBudget;
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

namespace {

// Lets `n` non-throwing allocations succeed and fails the ones after, until destroyed.
class NothrowBudget {
  public:
    explicit NothrowBudget(int n) { g_nothrowBudget = n; }
    NothrowBudget(const NothrowBudget&) = delete;
    NothrowBudget& operator=(const NothrowBudget&) = delete;
    ~NothrowBudget() { g_nothrowBudget = -1; }
};

using geomtest::LibWorld;
using Nodes = std::vector<znPlnNode*>;

// Nodes that the test owns outright (never linked into anything that frees them).
class NodePool {
  public:
    znPlnNode* operator[](std::size_t i) {
        while (nodes_.size() <= i) {
            nodes_.push_back(
                std::make_unique<znPlnNode>(static_cast<double>(nodes_.size()), znVector()));
        }
        return nodes_[i].get();
    }

  private:
    std::vector<std::unique_ptr<znPlnNode>> nodes_;
};

// The queued entries from front to back, popping every pair.
Nodes Drain(znPlnDeque& q) {
    Nodes out;
    while (q.Count() >= 2) {
        znPlnNode* a = nullptr;
        znPlnNode* b = nullptr;
        q.FrontPair(a, b);
        out.push_back(a);
        out.push_back(b);
        q.PopFrontPair();
    }
    return out;
}

// The nodes of a chain walked forwards, checking the backward links on the way.
Nodes Walk(znPlnNode* first) {
    Nodes out;
    znPlnNode* prev = nullptr;
    for (znPlnNode* n = first; n != nullptr; n = n->next) {
        EXPECT_EQ(n->prev, prev) << "at node " << out.size();
        out.push_back(n);
        prev = n;
    }
    return out;
}

void DeleteChain(znPlnNode* n) {
    while (n != nullptr) {
        znPlnNode* next = n->next;
        delete n;
        n = next;
    }
}

TEST(znPlnDeque, EmptyQueueAndLastPair) {
    znPlnDeque q;
    EXPECT_EQ(q.Capacity(), 100);
    NodePool n;
    znPlnNode* a = n[0];
    znPlnNode* b = n[0];
    q.FrontPair(a, b);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
    a = b = n[0];
    q.BackPair(a, b);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);

    for (int i = 1; i <= 4; ++i)
        q.PushBack(n[i]);
    q.BackPair(a, b);
    EXPECT_EQ(a, n[3]);
    EXPECT_EQ(b, n[4]);
    q.PopFrontPair();
    EXPECT_EQ(q.Head(), 2);
    q.FrontPair(a, b);
    EXPECT_EQ(a, n[3]);
    EXPECT_EQ(b, n[4]);
    q.PopFrontPair();
    EXPECT_EQ(q.Count(), 0);
    EXPECT_EQ(q.Head(), 0);
}

TEST(znPlnDeque, GrowingWhileWrappedKeepsThePairsInOrder) {
    znPlnDeque q;
    NodePool n;
    Nodes expected;
    std::size_t next = 0;
    auto push = [&](int count) {
        for (int i = 0; i < count; ++i) {
            q.PushBack(n[next]);
            expected.push_back(n[next]);
            ++next;
        }
    };
    push(60);
    for (int i = 0; i < 20; ++i)
        q.PopFrontPair();
    expected.erase(expected.begin(), expected.begin() + 40);
    ASSERT_EQ(q.Head(), 40);
    // 80 more fill the ring, 40 of them wrapped round to its start; the next entries
    // make it grow twice.
    push(80);
    ASSERT_EQ(q.Count(), q.Capacity());
    push(130);
    EXPECT_EQ(q.Capacity(), 400);
    EXPECT_EQ(q.Head(), 40);
    EXPECT_EQ(Drain(q), expected);
}

TEST(znPlnDeque, RemoveKeepsTheOtherEntries) {
    znPlnDeque q;
    NodePool n;
    for (int i = 0; i < 6; ++i)
        q.PushBack(n[i]);
    // A node that is not queued changes nothing.
    EXPECT_EQ(q.Remove(n[9]), 0);
    EXPECT_EQ(q.Count(), 6);
    // A middle entry goes and the ones behind close up; the last one stays queued.
    EXPECT_EQ(q.Remove(n[2]), 1);
    q.PushBack(n[7]);
    EXPECT_EQ(Drain(q), (Nodes{n[0], n[1], n[3], n[4], n[5], n[7]}));
}

TEST(znPlnNode, LinksAndSplicing) {
    // Two halves of a refined curve, both holding the middle node m.
    znPlnNode* a = znPlnNode::Create(0.0, znVector(0, 0, 0), nullptr);
    znPlnNode* m = znPlnNode::Create(0.5, znVector(1, 0, 0), a);
    znPlnNode* b = znPlnNode::Create(0.25, znVector(0.5, 0, 0), a);
    EXPECT_EQ(Walk(a), (Nodes{a, b, m}));
    znPlnNode* m2 = znPlnNode::Create(0.5, znVector(1, 0, 0), nullptr);
    znPlnNode* c = znPlnNode::Create(1.0, znVector(2, 0, 0), m2);

    EXPECT_EQ(znPlnNode::SpliceOut(a, nullptr), a);
    EXPECT_EQ(Walk(a), (Nodes{a, b, m}));
    EXPECT_EQ(znPlnNode::SpliceOut(a, m2), a);
    EXPECT_EQ(Walk(a), (Nodes{a, b, m, c}));

    b->Unlink();
    EXPECT_EQ(b->next, nullptr);
    EXPECT_EQ(b->prev, nullptr);
    EXPECT_EQ(Walk(a), (Nodes{a, m, c}));
    m->LinkAfter(b);
    EXPECT_EQ(Walk(a), (Nodes{a, m, b, c}));

    znPlnNode::Pair(a, c);
    EXPECT_EQ(a->partner, c);
    EXPECT_EQ(c->partner, a);
    DeleteChain(a);
}

TEST(znPlnNode, CreateWithoutMemoryLinksNothing) {
    znPlnNode* a = znPlnNode::Create(0.0, znVector(), nullptr);
    znPlnNode* b = znPlnNode::Create(1.0, znVector(), a);
    {
        const NothrowBudget none(0);
        EXPECT_TRUE(ThrowsAt<znErrNoMemory>([&] { znPlnNode::Create(0.5, znVector(), a); },
                                            "znPolyln", 684));
    }
    EXPECT_EQ(Walk(a), (Nodes{a, b}));
    DeleteChain(a);
}

// The chord from (0, 0, 0) to (2, 0, 0) examined against candidates at t = 0.5.
struct RefineCase {
    std::string name;
    znVector candidate;
    double tolerance;
    bool split;
};

class RefineSegmentTest : public LibWorld, public ::testing::WithParamInterface<RefineCase> {};

TEST_P(RefineSegmentTest, AcceptsOrSplitsTheFrontPair) {
    const RefineCase& c = GetParam();
    znPlnNode* a = znPlnNode::Create(0.0, znVector(0, 0, 0), nullptr);
    znPlnNode* b = znPlnNode::Create(1.0, znVector(2, 0, 0), a);
    NodePool other;
    znPlnDeque q;
    q.PushBack(a);
    q.PushBack(b);
    q.PushBack(other[0]);
    q.PushBack(other[1]);

    EXPECT_EQ(znPolyln::RefineSegment(c.candidate, 0.5, q, a, b, c.tolerance), c.split ? 1 : 0);
    if (c.split) {
        const Nodes chain = Walk(a);
        ASSERT_EQ(chain.size(), 3u);
        znPlnNode* n = chain[1];
        EXPECT_EQ(n->param, 0.5);
        EXPECT_TRUE(SameBits(n->point, c.candidate));
        EXPECT_EQ(Drain(q), (Nodes{other[0], other[1], a, n, n, b}));
    } else {
        EXPECT_EQ(Walk(a), (Nodes{a, b}));
        EXPECT_EQ(Drain(q), (Nodes{other[0], other[1]}));
    }
    DeleteChain(a);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefineSegmentTest,
    ::testing::Values(
        RefineCase{"OnTheChord", znVector(1, 0, 0), 0.1, false},
        RefineCase{"OneOff", znVector(1, 1, 0), 0.1, true},
        RefineCase{"AtTolerance", znVector(1, 0.1, 0), 0.1, false},
        RefineCase{"WithinDistanceTolerance", znVector(1, 0.1 + 0.9e-6, 0), 0.1, false},
        RefineCase{"BeyondDistanceTolerance", znVector(1, 0.1 + 1.5e-6, 0), 0.1, true},
        // Close to the chord, but the foot falls on or beyond an end: the
        // distance counts from the middle.
        RefineCase{"FootAtAnEnd", znVector(0, 0.05, 0), 0.1, true},
        RefineCase{"FootBeyondAnEnd", znVector(2.5, 0.05, 0), 0.6, true},
        // A negative tolerance is the distance tolerance.
        RefineCase{"DefaultToleranceOnChord", znVector(1.5, 0, 0), -1.0, false},
        RefineCase{"DefaultToleranceOff", znVector(1, 1e-5, 0), -1.0, true}),
    [](const ::testing::TestParamInfo<RefineCase>& info) { return info.param.name; });

TEST(znPolyln, SplitWithoutMemoryChangesNothing) {
    znPlnNode* a = znPlnNode::Create(0.0, znVector(0, 0, 0), nullptr);
    znPlnNode* b = znPlnNode::Create(1.0, znVector(2, 0, 0), a);
    znPlnDeque q;
    q.PushBack(a);
    q.PushBack(b);
    {
        const NothrowBudget none(0);
        EXPECT_TRUE(ThrowsAt<znErrNoMemory>(
            [&] { znPolyln::SplitSegment(znVector(1, 1, 0), 0.5, q, a, b); }, "znPolyln", 650));
    }
    EXPECT_EQ(Walk(a), (Nodes{a, b}));
    EXPECT_EQ(Drain(q), (Nodes{a, b}));
    DeleteChain(a);
}

TEST(znPolyln, SplittingAFullQueue) {
    // The queue must take two more entries than it had; it grows and keeps the order.
    znPlnNode* a = znPlnNode::Create(0.0, znVector(0, 0, 0), nullptr);
    znPlnNode* b = znPlnNode::Create(1.0, znVector(2, 0, 0), a);
    NodePool other;
    znPlnDeque q;
    q.PushBack(a);
    q.PushBack(b);
    Nodes rest;
    for (std::size_t i = 0; i < 98; ++i) {
        q.PushBack(other[i]);
        rest.push_back(other[i]);
    }
    znPlnNode* n = znPolyln::SplitSegment(znVector(1, 1, 0), 0.5, q, a, b);
    EXPECT_EQ(q.Capacity(), 200);
    rest.insert(rest.end(), {a, n, n, b});
    EXPECT_EQ(Drain(q), rest);
    DeleteChain(a);
}

// A 2 x 2 patch grid: rows (chains of u at fixed v) x-z at v = 0 and w-w2 at v = 1;
// columns (chains of v at fixed u) x'-y' at u = 0 and z'-y2' at u = 1. Every grid point
// has a node in its row and one in its column, paired.
struct Grid {
    znPlnNode* x;
    znPlnNode* z;
    znPlnNode* w;
    znPlnNode* w2;
    znPlnNode* xc;
    znPlnNode* yc;
    znPlnNode* zc;
    znPlnNode* y2c;

    static znVector At(double u, double v) { return znVector(u, v, u * v); }

    Grid() {
        x = znPlnNode::Create(0.0, At(0, 0), nullptr);
        z = znPlnNode::Create(1.0, At(1, 0), x);
        w = znPlnNode::Create(0.0, At(0, 1), nullptr);
        w2 = znPlnNode::Create(1.0, At(1, 1), w);
        xc = znPlnNode::Create(0.0, At(0, 0), nullptr);
        yc = znPlnNode::Create(1.0, At(0, 1), xc);
        zc = znPlnNode::Create(0.0, At(1, 0), nullptr);
        y2c = znPlnNode::Create(1.0, At(1, 1), zc);
        znPlnNode::Pair(x, xc);
        znPlnNode::Pair(w, yc);
        znPlnNode::Pair(z, zc);
        znPlnNode::Pair(w2, y2c);
    }
};

TEST(znPolyln, InsertChainWriteOutAndFree) {
    Grid g;
    NodePool other;
    znPlnDeque q;
    q.PushBack(g.x);
    q.PushBack(g.z);
    q.PushBack(other[0]);
    q.PushBack(other[1]);

    const znVector mid[2] = {Grid::At(0.5, 0), Grid::At(0.5, 1)};
    znPlnNode* r = znPolyln::InsertChain(znArray<znVector>(mid, 2), 0.5, &q, g.x, g.z);

    // The new column, with its partners in both rows.
    const Nodes column = Walk(r);
    ASSERT_EQ(column.size(), 2u);
    const Nodes row0 = Walk(g.x);
    const Nodes row1 = Walk(g.w);
    ASSERT_EQ(row0.size(), 3u);
    ASSERT_EQ(row1.size(), 3u);
    EXPECT_EQ(row0[2], g.z);
    EXPECT_EQ(row1[2], g.w2);
    for (int k = 0; k < 2; ++k) {
        znPlnNode* s = k == 0 ? row0[1] : row1[1];
        EXPECT_EQ(column[k]->param, k);
        EXPECT_EQ(s->param, 0.5);
        EXPECT_TRUE(SameBits(column[k]->point, mid[k]));
        EXPECT_TRUE(SameBits(s->point, mid[k]));
        EXPECT_EQ(column[k]->partner, s);
        EXPECT_EQ(s->partner, column[k]);
    }
    EXPECT_EQ(Drain(q), (Nodes{other[0], other[1], g.x, row0[1], row0[1], g.z}));

    // Written out column by column along the first row.
    std::int32_t np = 0;
    std::int32_t nq = 0;
    znArray<znVector> params;
    znArray<znVector> points;
    znArray<znVector> partners;
    znPolyln::ChainToArrays(g.xc, g.x, &np, &nq, &params, &points, &partners);
    EXPECT_EQ(np, 2);
    EXPECT_EQ(nq, 3);
    ASSERT_EQ(params.Size(), 6);
    ASSERT_EQ(points.Size(), 6);
    ASSERT_EQ(partners.Size(), 6);
    const double u[3] = {0, 0.5, 1};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 2; ++j) {
            const int k = 2 * i + j;
            EXPECT_TRUE(SameBits(params[k], znVector(j, u[i], 0))) << k;
            EXPECT_TRUE(SameBits(points[k], Grid::At(u[i], j))) << k;
            EXPECT_TRUE(SameBits(partners[k], Grid::At(u[i], j))) << k;
        }
    }
    znPolyln::ChainToArrays(g.xc, g.x, nullptr, nullptr, nullptr, &points, nullptr);
    EXPECT_EQ(points.Size(), 6);

    // Everything goes but the first column, whose partner links are cleared.
    znPolyln::FreeChains(g.xc, g.x);
    EXPECT_EQ(Walk(g.xc), (Nodes{g.xc, g.yc}));
    EXPECT_EQ(g.xc->partner, nullptr);
    EXPECT_EQ(g.yc->partner, nullptr);
    DeleteChain(g.xc);
}

TEST(znPolyln, ChainToArraysOfARaggedGrid) {
    // p and q count 2 x 2 grid points, but q's first node has no crossing chain and its
    // second one leads to a chain of `length` nodes, only the first of them paired.
    for (int length : {1, 5}) {
        SCOPED_TRACE(length);
        NodePool fixed;
        znPlnNode* p = fixed[0];
        p->next = fixed[1];
        fixed[1]->prev = p;
        znPlnNode* q0 = znPlnNode::Create(0.0, znVector(), nullptr);
        znPlnNode* q1 = znPlnNode::Create(1.0, znVector(1, 1, 1), q0);
        znPlnNode* column = nullptr;
        for (int k = 0; k < length; ++k) {
            column = znPlnNode::Create(10.0 + k, znVector(k, 0, 0), column);
        }
        while (column->prev != nullptr)
            column = column->prev;
        znPlnNode::Pair(q1, column);

        const znVector stale[4] = {znVector(9, 9, 9), znVector(9, 9, 9), znVector(9, 9, 9),
                                   znVector(9, 9, 9)};
        znArray<znVector> params(stale, 4);
        znArray<znVector> points(stale, 4);
        znArray<znVector> partners(stale, 4);
        znPolyln::ChainToArrays(p, q0, nullptr, nullptr, &params, &points, &partners);
        ASSERT_EQ(params.Size(), 4);
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            const bool written = k < length;
            EXPECT_TRUE(
                SameBits(params[k], written ? znVector(10.0 + k, k == 0 ? 1 : 0, 0) : znVector()));
            EXPECT_TRUE(SameBits(points[k], written ? znVector(k, 0, 0) : znVector()));
            EXPECT_TRUE(SameBits(partners[k], k == 0 ? znVector(1, 1, 1) : znVector()));
        }
        DeleteChain(column);
        DeleteChain(q0);
    }
}

TEST(znPolyln, InsertChainWithoutMemoryChangesNothing) {
    // Each budget fails at another of the four new nodes.
    for (int budget : {0, 1, 2, 3}) {
        SCOPED_TRACE(budget);
        Grid g;
        znPlnDeque q;
        q.PushBack(g.x);
        q.PushBack(g.z);
        const znVector mid[2] = {Grid::At(0.5, 0), Grid::At(0.5, 1)};
        const znArray<znVector> points(mid, 2);
        {
            const NothrowBudget limit(budget);
            EXPECT_TRUE(ThrowsAt<znErrNoMemory>(
                [&] { znPolyln::InsertChain(points, 0.5, &q, g.x, g.z); }, "znPolyln", 684));
        }
        EXPECT_EQ(Walk(g.x), (Nodes{g.x, g.z}));
        EXPECT_EQ(Walk(g.w), (Nodes{g.w, g.w2}));
        EXPECT_EQ(g.xc->partner, g.x);
        EXPECT_EQ(g.yc->partner, g.w);
        EXPECT_EQ(Drain(q), (Nodes{g.x, g.z}));
        znPolyln::FreeChains(g.xc, g.x);
        DeleteChain(g.xc);
    }
}

struct TriangleCase {
    std::string name;
    znVector x;
    bool inside;
};

class IsInTriangleTest : public GeomTestP<TriangleCase> {};

TEST_P(IsInTriangleTest, CountsOnlyInteriorPoints) {
    const znVector a(0, 0, 0);
    const znVector b(1, 0, 0);
    const znVector c(0, 1, 0);
    const znVector n(0, 0, 1);
    const TriangleCase& tc = GetParam();
    EXPECT_EQ(znPolyln::IsInTriangle(tc.x, a, b, c, n), tc.inside);
    // Seen from the other side the triangle runs clockwise and holds no point.
    EXPECT_FALSE(znPolyln::IsInTriangle(tc.x, a, b, c, -n));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IsInTriangleTest,
    ::testing::Values(TriangleCase{"Centroid", znVector(1.0 / 3, 1.0 / 3, 0), true},
                      TriangleCase{"AboveTheInside", znVector(0.25, 0.25, 5), true},
                      TriangleCase{"CornerA", znVector(0, 0, 0), false},
                      TriangleCase{"CornerB", znVector(1, 0, 0), false},
                      TriangleCase{"CornerC", znVector(0, 1, 0), false},
                      TriangleCase{"EdgeAB", znVector(0.5, 0, 0), false},
                      TriangleCase{"EdgeBC", znVector(0.5, 0.5, 0), false},
                      TriangleCase{"EdgeCA", znVector(0, 0.5, 0), false},
                      TriangleCase{"Outside", znVector(1, 1, 0), false}),
    [](const ::testing::TestParamInfo<TriangleCase>& info) { return info.param.name; });

TEST(znPolyline, CompactIntoItself) {
    const znVector p[3] = {znVector(0, 0, 0), znVector(1, 0, 0), znVector(2, 0, 0)};
    const std::int32_t runs[3] = {2, 0, -1};
    znPolyline pl;
    pl.Points() = znArray<znVector>(p, 3);
    pl.Runs() = znArray<std::int32_t>(runs, 3);
    const znArray<znVector> oldPoints = pl.Points();
    pl.Compact(pl);
    ASSERT_EQ(pl.Points().Size(), 2);
    EXPECT_TRUE(SameBits(pl.Points()[0], p[2]));
    EXPECT_TRUE(SameBits(pl.Points()[1], p[0]));
    ASSERT_EQ(pl.Runs().Size(), 3);
    EXPECT_EQ(pl.Runs()[0], 0);
    EXPECT_EQ(pl.Runs()[1], 1);
    EXPECT_EQ(pl.Runs()[2], -1);
    // The old points are not disturbed by the compacted copy.
    EXPECT_TRUE(SameBits(oldPoints[0], p[0]));
    EXPECT_TRUE(SameBits(oldPoints[2], p[2]));
}

}  // namespace
