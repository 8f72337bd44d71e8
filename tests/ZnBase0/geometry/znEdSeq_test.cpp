// Edge sequences over hand-built shells whose edges carry owned line curves: chain
// checks, chain sorting, reversal, boundaries and joint parameters, and that no mark
// stays on an element after a call.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "CrossWorld.h"
#include "GeomTestWorld.h"
#include "znAtData.h"
#include "znBound.h"
#include "znEdSeq.h"
#include "znError.h"

namespace {

class EdSeqTest : public geomtest::CrossWorld {
  protected:
    void SetUp() override {
        CrossWorld::SetUp();
        shell_ = build_->Shell();
    }

    std::vector<znVertex*> Points(const std::vector<znVector>& at) {
        return build_->Vertices(shell_, at);
    }

    znFace* Face(const std::vector<znVertex*>& cycle) {
        znFace* f = build_->Face(shell_, cycle);
        OwnedCurves(f);
        faces_.push_back(f);
        return f;
    }

    static znHalfEdge* From(const znFace* face, const znVertex* v) {
        return topo::TopologyBuilder::HalfEdgeFrom(face->OuterLoop(), v);
    }

    static znEdSeq Seq(const std::vector<znHalfEdge*>& entries) {
        return znEdSeq(entries.data(), static_cast<std::int32_t>(entries.size()));
    }

    static std::vector<znHalfEdge*> Entries(const znEdSeq& s) {
        return std::vector<znHalfEdge*>(s.Data(), s.Data() + s.Size());
    }

    // Whether any half-edge, edge or vertex of the faces made here carries an attribute.
    bool AnyMark() const {
        for (const znFace* f : faces_) {
            for (const znLoop* l = f->LoopRing(); l != nullptr; l = l->Next()) {
                const znHalfEdge* h = l->FirstHalfEdge();
                do {
                    if (h->GetAttrList().Size() > 0 || h->Vertex()->GetAttrList().Size() > 0)
                        return true;
                    if (h->Edge() != nullptr && h->Edge()->GetAttrList().Size() > 0) return true;
                    h = h->Next();
                } while (h != l->FirstHalfEdge());
            }
        }
        return false;
    }

    znShell* shell_ = nullptr;
    std::vector<znFace*> faces_;
};

// A tetrahedron: every edge has both half-edges, and every vertex three edges.
class TetraTest : public EdSeqTest {
  protected:
    void SetUp() override {
        EdSeqTest::SetUp();
        v_ = Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
        znVertex *a = v_[0], *b = v_[1], *c = v_[2], *d = v_[3];
        acb_ = Face({a, c, b});
        abd_ = Face({a, b, d});
        bcd_ = Face({b, c, d});
        cad_ = Face({c, a, d});
    }

    znHalfEdge* H(const znFace* f, int from) const { return From(f, v_[from]); }

    std::vector<znVertex*> v_;
    znFace *acb_ = nullptr, *abd_ = nullptr, *bcd_ = nullptr, *cad_ = nullptr;
};

std::vector<znVertex*> Sorted(const znArray<znVertex*>& a) {
    std::vector<znVertex*> v(a.Data(), a.Data() + a.Size());
    std::sort(v.begin(), v.end());
    return v;
}

TEST_F(TetraTest, CheckChainClassifiesTheVertices) {
    enum { A, B, C, D };
    znVertex *a = v_[A], *b = v_[B], *c = v_[C], *d = v_[D];
    const struct Case {
        const char* label;
        std::vector<znHalfEdge*> seq;
        int result;
        std::vector<znVertex*> ends, branches, inner;
    } cases[] = {
        {"a triangle's loop", {H(acb_, A), H(acb_, C), H(acb_, B)}, 0, {}, {}, {a, b, c}},
        {"two half-edges of the loop", {H(acb_, A), H(acb_, C)}, 1, {a, b}, {}, {c}},
        {"a half-edge and its mate", {H(acb_, A), H(cad_, C)}, 0, {a, c}, {}, {}},
        {"three edges at a", {H(acb_, B), H(acb_, A), H(cad_, C), H(cad_, A)}, 2, {b, c, d},
         {a}, {}},
        {"disconnected", {H(acb_, A), H(abd_, B)}, -1, {}, {}, {}},
    };
    for (const Case& k : cases) {
        znArray<znVertex*> ends, branches, inner;
        ends.Append(d);  // emptied first
        EXPECT_EQ(Seq(k.seq).CheckChain(ends, branches, inner), k.result) << k.label;
        auto sorted = [](std::vector<znVertex*> v) {
            std::sort(v.begin(), v.end());
            return v;
        };
        EXPECT_EQ(Sorted(ends), sorted(k.ends)) << k.label;
        EXPECT_EQ(Sorted(branches), sorted(k.branches)) << k.label;
        EXPECT_EQ(Sorted(inner), sorted(k.inner)) << k.label;
        EXPECT_FALSE(AnyMark()) << k.label;
    }
}

TEST_F(TetraTest, CheckChainRefusesBadEntriesBeforeMarking) {
    znLoop* vertexLoop = build_->Loop(acb_, {build_->Vertex(shell_)});
    const struct Case {
        const char* label;
        std::vector<znHalfEdge*> seq;
        int line;
    } cases[] = {
        {"a null entry", {H(acb_, 0), nullptr}, 148},
        {"a half-edge without edge", {H(acb_, 0), vertexLoop->FirstHalfEdge()}, 148},
        {"a half-edge twice", {H(acb_, 0), H(acb_, 2), H(acb_, 0)}, 151},
    };
    for (const Case& k : cases) {
        znArray<znVertex*> ends, branches, inner;
        try {
            Seq(k.seq).CheckChain(ends, branches, inner);
            ADD_FAILURE() << k.label;
        } catch (const znErrInvEdSeq& e) {
            EXPECT_EQ(e.Line(), k.line) << k.label;
        }
        EXPECT_FALSE(AnyMark()) << k.label;
    }
}

TEST_F(TetraTest, ReverseWalksThePathBackwards) {
    znHalfEdge* x = H(acb_, 0);
    znHalfEdge* y = H(acb_, 2);
    znEdSeq s = Seq({x, y});
    EXPECT_EQ(&s.Reverse(), &s);
    EXPECT_EQ(Entries(s), (std::vector<znHalfEdge*>{y->Mate(), x->Mate()}));
}

// A unit square in z = 0 with its back face.
class SquareTest : public EdSeqTest {
  protected:
    void SetUp() override {
        EdSeqTest::SetUp();
        v_ = Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
        front_ = Face({v_[0], v_[1], v_[2], v_[3]});
        back_ = Face({v_[0], v_[3], v_[2], v_[1]});
        for (int i = 0; i < 4; ++i)
            h_[i] = From(front_, v_[i]);
    }

    std::vector<znVertex*> v_;
    znFace* front_ = nullptr;
    znFace* back_ = nullptr;
    znHalfEdge* h_[4] = {};
};

TEST_F(SquareTest, SortChainsTakesTheChainInOrder) {
    znHalfEdge* cut = From(back_, v_[1]);  // b to a on the back: not reachable from a to b
    const struct Case {
        const char* label;
        std::vector<znHalfEdge*> seq;
        int start;
        std::vector<znHalfEdge*> chain, rest;
    } cases[] = {
        {"[a, c, b]", {h_[0], h_[2], h_[1]}, 0, {h_[0], h_[1], h_[2]}, {}},
        {"an unreachable entry stays", {h_[0], h_[2], h_[1], cut}, 0, {h_[0], h_[1], h_[2]}, {cut}},
        {"from the middle", {h_[0], h_[2], h_[1]}, 2, {h_[1], h_[2]}, {h_[0]}},
        {"a closed loop", {h_[3], h_[1], h_[0], h_[2]}, 1, {h_[1], h_[2], h_[3], h_[0]}, {}},
    };
    for (const Case& k : cases) {
        znEdSeq s = Seq(k.seq);
        znEdSeq out = Seq({cut});
        EXPECT_EQ(&s.SortChains(out, k.start), &out) << k.label;
        EXPECT_EQ(Entries(out), k.chain) << k.label;
        EXPECT_EQ(Entries(s), k.rest) << k.label;
        EXPECT_FALSE(AnyMark()) << k.label;
    }
}

TEST_F(SquareTest, SortChainsRefusesBadEntries) {
    znLoop* vertexLoop = build_->Loop(front_, {build_->Vertex(shell_)});
    const struct Case {
        const char* label;
        std::vector<znHalfEdge*> seq;
        int line;
    } cases[] = {
        {"a null entry", {h_[0], nullptr}, 252},
        {"a half-edge without edge", {h_[0], vertexLoop->FirstHalfEdge()}, 252},
        {"a half-edge twice", {h_[0], h_[1], h_[0]}, 255},
    };
    for (const Case& k : cases) {
        znEdSeq s = Seq(k.seq);
        znEdSeq out;
        try {
            s.SortChains(out, 0);
            ADD_FAILURE() << k.label;
        } catch (const znErrInvEdSeq& e) {
            EXPECT_EQ(e.Line(), k.line) << k.label;
        }
        EXPECT_EQ(Entries(s), k.seq) << k.label;
        // The marks set before the refusal go with it: no step could take them away.
        EXPECT_FALSE(AnyMark()) << k.label;
    }
}

TEST_F(SquareTest, ToBoundFollowsTheHalfEdges) {
    // The back face's half-edge runs against its edge's curve.
    znHalfEdge* along[] = {h_[0], From(back_, v_[2])};
    const znBound bound = Seq({along[0], along[1]}).ToBound();
    ASSERT_EQ(bound.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        znVector s, e;
        bound.Curve(i)->StartPoint(&s);
        bound.Curve(i)->EndPoint(&e);
        EXPECT_TRUE(SameBits(s, along[i]->Vertex()->Position())) << i;
        EXPECT_TRUE(SameBits(e, along[i]->Next()->Vertex()->Position())) << i;
        EXPECT_EQ(bound.PartnerCurve(i)->Data(), nullptr) << i;
    }
}

TEST_F(EdSeqTest, JointParametersKeepTheSpeedContinuous) {
    // Lines of lengths 1 and 3, then a piece of length 0 between two coincident points.
    const std::vector<znVertex*> p = Points({{0, 0, 0}, {1, 0, 0}, {4, 0, 0}, {4, 0, 0}, {0, 5, 0}});
    const znFace* f = Face({p[0], p[1], p[2], p[3], p[4]});
    Face({p[0], p[4], p[3], p[2], p[1]});  // owned curves take their ends from both sides
    znHalfEdge* h[4];
    for (int i = 0; i < 4; ++i)
        h[i] = From(f, p[i]);
    const struct Case {
        const char* label;
        std::vector<znHalfEdge*> seq;
        std::vector<double> t;
    } cases[] = {
        {"none", {}, {}},
        {"one", {h[0]}, {0, 1}},
        {"lengths 1 and 3", {h[0], h[1]}, {0, 0.25, 1}},
        {"a zero end tangent: equal shares", {h[1], h[2], h[3]}, {0, 1.0 / 3, 2.0 / 3, 1}},
    };
    for (const Case& k : cases) {
        const znArray<double> t = Seq(k.seq).JointParameters();
        ASSERT_EQ(t.Size(), static_cast<std::int32_t>(k.t.size())) << k.label;
        for (std::int32_t i = 0; i < t.Size(); ++i)
            EXPECT_NEAR(t[i], k.t[i], 1e-12) << k.label << " " << i;
        if (t.Size() > 0) {
            EXPECT_EQ(t[t.Size() - 1], 1.0) << k.label;
        }
    }
}

TEST_F(EdSeqTest, LongChainsSortWithoutDeepRecursion) {
    constexpr int kCount = 200000;
    std::vector<znVector> at;
    at.reserve(kCount);
    for (int i = 0; i < kCount; ++i)
        at.emplace_back(i, i % 2, 0);
    const std::vector<znVertex*> p = Points(at);
    znFace* f = build_->Face(shell_, p);
    std::vector<znHalfEdge*> loop;
    znHalfEdge* h = f->OuterLoop()->FirstHalfEdge();
    do {
        loop.push_back(h);
        h = h->Next();
    } while (h != f->OuterLoop()->FirstHalfEdge());
    std::vector<znHalfEdge*> reversed(loop.rbegin(), loop.rend());
    znEdSeq s = Seq(reversed);
    znEdSeq out;
    s.SortChains(out, kCount - 1);
    EXPECT_EQ(s.Size(), 0);
    EXPECT_TRUE(Entries(out) == loop);
    EXPECT_EQ(loop.front()->GetAttrList().Size(), 0);
    EXPECT_EQ(loop.back()->GetAttrList().Size(), 0);
}

}  // namespace
