// The collapse-candidate tree: its order, its pool, and the seam test.
#include <algorithm>
#include <random>

#include "QEMKit.h"
#include "znError.h"

namespace {

using qemtest::QEMTest;

znArray<std::int32_t> Ids(std::initializer_list<std::int32_t> ids) {
    znArray<std::int32_t> a;
    for (std::int32_t id : ids)
        a.Append(id);
    return a;
}

// The in-order sequence of the tree's nodes.
std::vector<const znQEMNode*> InOrder(const znQEMTree& tree) {
    std::vector<const znQEMNode*> out;
    std::vector<const znQEMNode*> stack;
    const znQEMNode* n = tree.Header()->higher;
    while (n != tree.Nil() || !stack.empty()) {
        while (n != tree.Nil()) {
            stack.push_back(n);
            n = n->lower;
        }
        n = stack.back();
        stack.pop_back();
        out.push_back(n);
        n = n->higher;
    }
    return out;
}

class QEMTreeTest : public QEMTest {
  protected:
    void SetUp() override {
        QEMTest::SetUp();
        // 3 x 3 unit quads: corners have valence 2, other border vertices 3, inner ones 4.
        shell_ = BuildShell(roundtest::Grid(3, 3));
    }
    std::int32_t Id(int a, int b) const { return Edge(a, b)->Id(); }

    znShell* shell_ = nullptr;
};

TEST_F(QEMTreeTest, EmptyTreeAnswersItsHeader) {
    znQEMTree tree(4);
    EXPECT_EQ(tree.Min(), tree.Header());
    EXPECT_EQ(tree.Min()->edgeIds.Size(), 0);
    EXPECT_EQ(tree.Capacity(), 6);
    EXPECT_EQ(tree.Used(), 2);
}

TEST_F(QEMTreeTest, OrdersByCostThenLengthThenEndsThenMiddleId) {
    // End sums of single edges: corner-border 2 x 5, border-border 2 x 6, border-inner
    // 2 x 7, inner-inner 2 x 8.
    const std::int32_t cornerEdge = Id(0, 1);
    const std::int32_t borderEdge = Id(1, 2);
    const std::int32_t otherBorder = Id(13, 14);
    const std::int32_t innerEdge = Id(5, 6);
    const std::int32_t lowBorder = std::min(borderEdge, otherBorder);
    const std::int32_t highBorder = std::max(borderEdge, otherBorder);
    struct Row {
        const char* what;
        double nodeCost;
        znArray<std::int32_t> nodeIds;
        double cost;
        znArray<std::int32_t> ids;
        int expected;  // 1: the candidate sorts before the node
    };
    const std::vector<Row> rows = {
        {"cheaper beyond the tie width", 1.0, Ids({innerEdge}), 1.0 - 2e-12, Ids({innerEdge}), 1},
        {"dearer beyond the tie width", 1.0, Ids({innerEdge}), 1.0 + 2e-12, Ids({innerEdge}), -1},
        {"within the tie width: equal", 1.0, Ids({innerEdge}), 1.0 - 5e-13, Ids({innerEdge}), -1},
        {"more edges first", 0.0, Ids({innerEdge}), 0.0, Ids({innerEdge, borderEdge}), 1},
        {"fewer edges after", 0.0, Ids({innerEdge, borderEdge}), 0.0, Ids({cornerEdge}), -1},
        {"smaller end sum first", 0.0, Ids({innerEdge}), 0.0, Ids({cornerEdge}), 1},
        {"larger end sum after", 0.0, Ids({cornerEdge}), 0.0, Ids({innerEdge}), -1},
        {"a chain's ends: first and last", 0.0, Ids({cornerEdge, innerEdge, borderEdge}), 0.0,
         Ids({borderEdge, cornerEdge, borderEdge}), -1},
        {"a chain's ends: twice the first", 0.0, Ids({cornerEdge, innerEdge, borderEdge}), 0.0,
         Ids({cornerEdge, innerEdge, cornerEdge}), 1},
        {"smaller middle id first", 0.0, Ids({highBorder}), 0.0, Ids({lowBorder}), 1},
        {"larger middle id after", 0.0, Ids({lowBorder}), 0.0, Ids({highBorder}), -1},
        {"infinite costs tie", HUGE_VAL, Ids({innerEdge}), HUGE_VAL, Ids({cornerEdge}), 1},
        {"a node whose end edge is gone waits at the back", 0.0, Ids({999999}), 0.0,
         Ids({innerEdge}), 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        znQEMTree tree(2);
        const znQEMNode* node = tree.Insert(r.nodeCost, r.nodeIds);
        EXPECT_EQ(node->Compare(r.cost, r.ids), r.expected);
        // Filing follows the same answer.
        const znQEMNode* other = tree.Insert(r.cost, r.ids);
        EXPECT_EQ(tree.Min() == other, r.expected == 1);
    }
    EXPECT_EQ(znQEMNode::EndValence(Edge(0, 1)), 5);
}

TEST_F(QEMTreeTest, RandomFilingKeepsTheSortedSequence) {
    const std::vector<znEdge*> edges = qemtest::Edges(shell_);
    struct Entry {
        double cost;
        znArray<std::int32_t> ids;
        int sum;
        std::int32_t middle;
        int order;
        const znQEMNode* node;
    };
    std::mt19937 rng(7);
    znQEMTree tree(400);
    std::vector<Entry> live;
    int order = 0;
    for (int step = 0; step < 600; ++step) {
        if (!live.empty() && rng() % 3 == 0) {
            const std::size_t k = rng() % live.size();
            tree.Remove(const_cast<znQEMNode*>(live[k].node));
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(k));
        } else if (static_cast<int>(live.size()) < 400) {
            znArray<std::int32_t> ids;
            const int n = 1 + static_cast<int>(rng() % 3);
            for (int i = 0; i < n; ++i)
                ids.Append(edges[rng() % edges.size()]->Id());
            // Whole costs: candidates either tie exactly or differ far beyond the width.
            const double cost = static_cast<double>(rng() % 4);
            const znQEMNode* node = tree.Insert(cost, ids);
            live.push_back({cost, ids, znQEMNode::EndSum(ids), ids[ids.Size() / 2], order++, node});
        }
        std::vector<Entry> sorted = live;
        std::sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) {
            if (a.cost != b.cost) return a.cost < b.cost;
            if (a.ids.Size() != b.ids.Size()) return a.ids.Size() > b.ids.Size();
            if (a.sum != b.sum) return a.sum < b.sum;
            if (a.middle != b.middle) return a.middle < b.middle;
            return a.order < b.order;
        });
        const std::vector<const znQEMNode*> seq = InOrder(tree);
        ASSERT_EQ(seq.size(), sorted.size());
        for (std::size_t i = 0; i < seq.size(); ++i)
            ASSERT_EQ(seq[i], sorted[i].node) << "step " << step << " place " << i;
        ASSERT_EQ(tree.Min(), sorted.empty() ? tree.Header() : sorted.front().node);
    }
}

TEST_F(QEMTreeTest, FreedNodesAreReusedFirstAndAFullPoolRefuses) {
    znQEMTree tree(3);
    tree.Insert(1.0, Ids({Id(5, 6)}));
    znQEMNode* b = tree.Insert(2.0, Ids({Id(5, 6)}));
    tree.Insert(3.0, Ids({Id(5, 6)}));
    EXPECT_EQ(tree.Used(), 5);
    const int handle = tree.Index(b);
    tree.Remove(b);
    EXPECT_EQ(tree.Node(handle), nullptr);
    EXPECT_EQ(tree.Insert(0.5, Ids({Id(5, 6)})), b);
    EXPECT_EQ(tree.Used(), 5);
    EXPECT_EQ(tree.Node(handle), b);
    EXPECT_THROW(tree.Insert(4.0, Ids({Id(5, 6)})), znErrNoMemory);
}

TEST_F(QEMTreeTest, SeamsLieBetweenRealFacesThatDiffer) {
    // Corners 5-6 run between the quads of rows 0 and 1 in column 1; 13-14 lies on the
    // opening beside the quad of row 2.
    znEdge* inner = Edge(5, 6);
    znEdge* border = Edge(13, 14);
    const auto faceAcross = [](znEdge* e, int side) {
        return (side == 0 ? e->FirstHalfEdge() : e->SecondHalfEdge())->Face();
    };
    struct Row {
        const char* what;
        const char* name;
        int a;
        int b;
        int inner;
    };
    const std::vector<Row> rows = {
        {"same material", "_@MtlIdx", 1, 1, 0},
        {"another material", "_@MtlIdx", 1, 2, 1},
        {"another texture", "F@TxtIdx", 1, 2, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        InStep([&] {
            SetInt(faceAcross(inner, 0), r.name, r.a);
            SetInt(faceAcross(inner, 1), r.name, r.b);
            znFace* real = qemtest::Faces(shell_)[0];
            for (znFace* f : {faceAcross(border, 0), faceAcross(border, 1)})
                if (f->Surface() != nullptr) real = f;
            SetInt(real, r.name, r.b + 7);
        });
        EXPECT_EQ(znIsSeamEdge(inner), r.inner);
        EXPECT_EQ(znIsSeamEdge(border), 0);
        topo::UndoStep(model_);
    }
}

}  // namespace
