// The curves of half-edges: oriented along the half-edge, and how consecutive ones meet.
#include <gtest/gtest.h>

#include <vector>

#include "CrossWorld.h"
#include "GeomTestWorld.h"
#include "znCurve.h"
#include "znCvLine.h"

namespace {

enum { A, B, C, D, E, R, Z };

class HalfEdgeCurveTest : public geomtest::CrossWorld {
  protected:
    void SetUp() override {
        CrossWorld::SetUp();
        shell_ = build_->Shell();
        v_ = build_->Vertices(
            shell_,
            {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, -1, 0}, {3, -1, 0}, {5, 5, 0}});
        znVertex *a = v_[A], *b = v_[B], *c = v_[C], *d = v_[D], *e = v_[E], *r = v_[R];
        f1_ = build_->Face(shell_, {a, b, c, d});
        // Both sides of a-b-c: c to b and b to a run against their edges.
        f3_ = build_->Face(shell_, {c, b, a, e});
        // d to c runs against its edge, c to r along its own, straight on.
        f4_ = build_->Face(shell_, {d, c, r});
        build_->Loop(f1_, {v_[Z]});
        for (znFace* f : {f1_, f3_, f4_})
            LineCurves(f);
    }

    // Every edge without curve gets a registered line along its first half-edge.
    void LineCurves(znFace* face) {
        for (znLoop* loop = face->LoopRing(); loop != nullptr; loop = loop->Next()) {
            znHalfEdge* he = loop->FirstHalfEdge();
            do {
                znEdge* edge = he->Edge();
                if (edge != nullptr && edge->Curve() == nullptr) {
                    const znHalfEdge* f = edge->FirstHalfEdge();
                    TieCurve(edge,
                             new znCurve(new znCvLine(f->Vertex()->Point()->Position(),
                                                      f->Next()->Vertex()->Point()->Position()),
                                         0.0));
                }
                he = he->Next();
            } while (he != loop->FirstHalfEdge());
        }
    }

    znHalfEdge* From(znFace* face, int vertex) const {
        for (znLoop* loop = face->LoopRing(); loop != nullptr; loop = loop->Next()) {
            if (znHalfEdge* he = topo::TopologyBuilder::HalfEdgeFrom(loop, v_[vertex])) return he;
        }
        return nullptr;
    }

    znShell* shell_ = nullptr;
    std::vector<znVertex*> v_;
    znFace* f1_ = nullptr;
    znFace* f3_ = nullptr;
    znFace* f4_ = nullptr;
};

TEST_F(HalfEdgeCurveTest, TheCurveRunsAlongTheHalfEdge) {
    for (znFace* f : {f1_, f3_, f4_}) {
        for (znLoop* loop = f->LoopRing(); loop != nullptr; loop = loop->Next()) {
            const znHalfEdge* he = loop->FirstHalfEdge();
            if (he->Edge() == nullptr) continue;
            do {
                znCurve c;
                he->GetCurve(c);
                EXPECT_EQ(c.Id(), 0);
                EXPECT_EQ(c.Data(), he->Edge()->Curve()->Data());
                EXPECT_EQ(c.IsReversed(), he->Edge()->FirstHalfEdge() == he ? 0 : 1);
                znVector s, e;
                c.StartPoint(&s);
                c.EndPoint(&e);
                EXPECT_TRUE(SameBits(s, he->Vertex()->Point()->Position()));
                EXPECT_TRUE(SameBits(e, he->Next()->Vertex()->Point()->Position()));
                he = he->Next();
            } while (he != loop->FirstHalfEdge());
        }
    }
    // A vertex loop's half-edge has no curve.
    znCurve none;
    From(f1_, Z)->GetCurve(none);
    EXPECT_EQ(none.Data(), nullptr);
}

TEST_F(HalfEdgeCurveTest, ConsecutiveHalfEdgesMeet) {
    const znVector up(0, 0, 1), down(0, 0, -1);
    const struct Case {
        const char* label;
        znFace* face;
        int from, to;
        int level1, level2, junctionUp, junctionDown;
    } cases[] = {
        {"both along", f1_, A, B, 1, 2, 2, 2},
        {"both along, a corner", f1_, B, C, 0, 0, 1, 3},
        {"both against", f3_, C, B, 1, 2, 2, 2},
        {"against, then along", f4_, D, C, 1, 2, 2, 2},
        {"along, then against: a corner", f3_, E, C, 0, 0, 1, 3},
    };
    for (const Case& c : cases) {
        const znHalfEdge* h = From(c.face, c.from);
        const znHalfEdge* g = From(c.face, c.to);
        ASSERT_EQ(h->Next(), g) << c.label;
        EXPECT_EQ(h->Relate(*g, 1), c.level1) << c.label;
        EXPECT_EQ(h->Relate(*g, 2), c.level2) << c.label;
        EXPECT_EQ(h->CompareCurves(*g, up), c.junctionUp) << c.label;
        EXPECT_EQ(h->CompareCurves(*g, down), c.junctionDown) << c.label;
    }
    // Without a curve on one side there is no junction.
    const znHalfEdge* vertexLoop = From(f1_, Z);
    EXPECT_EQ(From(f1_, A)->Relate(*vertexLoop, 2), 0);
    EXPECT_EQ(vertexLoop->CompareCurves(*From(f1_, A), up), 0);
}

}  // namespace
