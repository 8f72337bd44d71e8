// Change stamps: while a world mark is active, each primitive ORs it into exactly the
// elements it makes and the survivors its description lists; the marks stamp nothing.
#include <functional>
#include <set>

#include "TopologyKit.h"
#include "znElHash.h"

namespace {

using namespace topo;
using topotest::PrimitiveTest;

znBasic0& B() {
    return Basic0();
}

using Names = std::set<std::string>;

std::string NameOf(const znElem* e) {
    static const std::pair<int, const char*> kinds[] = {
        {ZN_KIND_SHELL, "shell"}, {ZN_KIND_FACE, "face"},     {ZN_KIND_LOOP, "loop"},
        {ZN_KIND_EDGE, "edge"},   {ZN_KIND_VERTEX, "vertex"}, {ZN_KIND_HALF_EDGE, "he"}};
    for (const auto& [kind, name] : kinds) {
        if (e->Type() == kind) return std::string(name) + " " + std::to_string(e->Id());
    }
    return "kind " + std::to_string(e->Type());
}

class StampTest : public PrimitiveTest {
  protected:
    void SetUp() override {
        PrimitiveTest::SetUp();
        mark_ = zn_World->AllocMark(1);
        ASSERT_NE(mark_, 0u);
        bit_ = mark_ << 16;
    }
    // Clears the stamp from every element, so that what carries it afterwards was
    // stamped by the next call.
    void Clear() {
        const znElHash& t = *model_->ElementTable();
        for (int s = 1; s < t.Size(); ++s) {
            if (znElem* e = t.SlotAt(s)) e->ClearFlags(bit_);
        }
    }
    Names Stamped() const {
        Names out;
        const znElHash& t = *model_->ElementTable();
        for (int s = 1; s < t.Size(); ++s) {
            const znElem* e = t.SlotAt(s);
            if (e != nullptr && (e->Flags() & bit_) != 0) out.insert(NameOf(e));
        }
        return out;
    }

    std::uint32_t mark_ = 0;
    std::uint32_t bit_ = 0;
};

Names Of(std::initializer_list<const znElem*> elems) {
    Names out;
    for (const znElem* e : elems)
        out.insert(NameOf(e));
    return out;
}

struct Expect {
    const char* op;
    // Builds the scene; returns the call and fills the expected names, which may name
    // elements the call makes: those are found after it through the function returned.
    std::function<std::function<Names()>(znModel*)> run;
};

std::vector<znHalfEdge*> Top(znModel* m) {
    return HalfEdgesOf(MakeCube(m).top->OuterLoop());
}
znShell* ShellOf(const znHalfEdge* he) {
    return he->Vertex()->Shell();
}

const Expect kExpects[] = {
    {"MVFS",
     [](znModel* m) {
         return std::function<Names()>([m] {
             znHalfEdge* he = B().Mvfs(m);
             return Of({ShellOf(he), he->Face(), he->Vertex()});
         });
     }},
    {"KVFS",
     [](znModel* m) {
         znHalfEdge* he = B().Mvfs(m);
         return std::function<Names()>([he] {
             B().Kvfs(he);
             return Names{};
         });
     }},
    {"MEV",
     [](znModel* m) {
         znHalfEdge* he = Top(m)[0];
         B().Mrkhflp(he);
         B().Mrkhfvx(he);
         return std::function<Names()>([he] {
             B().Mev(he);
             znShell* s = ShellOf(he);
             return Of({s->EdgeRing(), s->VertexRing(), he->Vertex(), he->Face(), s});
         });
     }},
    {"KEV",
     [](znModel* m) {
         const EdgeMade strut = MakeEdgeVertex(Top(m)[0]);
         return std::function<Names()>([strut] {
             znVertex* vs = strut.first->Vertex();
             znFace* f = strut.first->Face();
             B().Kev(strut.second);
             return Of({vs, f, vs->Shell()});
         });
     }},
    {"MVE",
     [](znModel* m) {
         znEdge* e = Top(m)[1]->Edge();
         znHalfEdge* he = e->FirstHalfEdge();
         B().Mrkhfvx(he);
         return std::function<Names()>([e, he] {
             znVertex* v = he->Vertex();
             B().Mve(he);
             znShell* s = e->Shell();
             return Of({s->EdgeRing(), s->VertexRing(), v, e, he->Face(),
                        e->SecondHalfEdge()->Face(), s});
         });
     }},
    {"KVE",
     [](znModel* m) {
         const EdgeMade split = SplitEdge(Top(m)[1]->Edge());
         return std::function<Names()>([split] {
             znHalfEdge* he = split.second;
             znVertex* w = split.first->Vertex();
             znHalfEdge* p = split.first->Next();  // the old edge's half-edge that stays
             znFace* predFace = he->Prev()->Face();
             znShell* s = w->Shell();
             B().Kve(he);
             return Of({w, p->Edge(), p->Face(), predFace, s});
         });
     }},
    {"SVME",
     [](znModel* m) {
         const std::vector<znHalfEdge*> fan = Fan(Top(m)[0]->Vertex());
         B().Mrkhfvx(fan[0]);
         return std::function<Names()>([fan] {
             znVertex* v = fan[0]->Vertex();
             B().Svme(fan[0], fan[1]);
             znShell* s = v->Shell();
             return Of({s->EdgeRing(), s->VertexRing(), v, fan[0]->Face(), fan[1]->Face(), s});
         });
     }},
    {"JVKE",
     [](znModel* m) {
         const std::vector<znHalfEdge*> fan = Fan(Top(m)[0]->Vertex());
         const EdgeMade made = SplitVertex(fan[0], fan[1]);
         return std::function<Names()>([made, fan] {
             znVertex* w = made.first->Vertex();
             B().Jvke(made.second, made.first);
             return Of({w, fan[0]->Face(), fan[1]->Face(), w->Shell()});
         });
     }},
    {"MEF",
     [](znModel* m) {
         const std::vector<znHalfEdge*> top = Top(m);
         B().Mrkhflp(top[0]);
         B().Mrkhfvx(top[0]);
         B().Mrkhfvx(top[2]);
         return std::function<Names()>([top] {
             znFace* f = top[0]->Face();
             B().Mef(top[0], top[2]);
             znShell* s = f->Shell();
             return Of({s->EdgeRing(), s->FaceRing(), top[0]->Vertex(), top[2]->Vertex(), f, s});
         });
     }},
    {"KEF",
     [](znModel* m) {
         const std::vector<znHalfEdge*> top = Top(m);
         const FaceMade made = MakeEdgeFace(top[0], top[2]);
         return std::function<Names()>([made] {
             znVertex* vp = made.first->Vertex();
             znVertex* vq = made.second->Vertex();
             znFace* f = made.first->Face();
             B().Kef(made.first, made.second);
             return Of({vp, vq, f, f->Shell()});
         });
     }},
    {"KEMR",
     [](znModel* m) {
         const EdgeMade strut = MakeEdgeVertex(Top(m)[0]);
         znHalfEdge* p = strut.first;
         znHalfEdge* q = strut.second;
         B().Mrkhflp(p);
         B().Mrkhfvx(p);
         return std::function<Names()>([p, q] {
             znVertex* vp = p->Vertex();
             znVertex* vq = q->Vertex();
             znFace* f = p->Face();
             B().Kemr(p, q);
             return Of({vp, vq, f, f->Shell()});
         });
     }},
    {"MEKR",
     [](znModel* m) {
         const RingFace r = MakeRingFace(m);
         znHalfEdge* p = r.face->OuterLoop()->FirstHalfEdge();
         znHalfEdge* q = r.ring->FirstHalfEdge();
         B().Mrkhfvx(p);
         B().Mrkhfvx(q);
         return std::function<Names()>([p, q, r] {
             B().Mekr(p, q);
             return Of({r.shell->EdgeRing(), p->Vertex(), q->Vertex(), r.face, r.shell});
         });
     }},
    {"KFMRH",
     [](znModel* m) {
         const RingFace r = MakeRingFace(m);
         B().Mrkfc(r.inner, 0);
         return std::function<Names()>([r] {
             B().Kfmrh(r.face, r.inner->OuterLoop());
             return Of({r.face, r.shell});
         });
     }},
    {"MFKRH",
     [](znModel* m) {
         const RingFace r = MakeRingFace(m);
         return std::function<Names()>([r] {
             B().Mfkrh(r.ring);
             return Of({r.shell->FaceRing(), r.face, r.shell});
         });
     }},
    {"RINGMV",
     [](znModel* m) {
         const RingFace r = MakeRingFace(m);
         return std::function<Names()>([r] {
             B().Ringmv(r.ring, r.inner, nullptr);
             return Of({r.face, r.inner, r.shell});
         });
     }},
    {"XCHGHF",
     [](znModel* m) {
         znEdge* e = Top(m)[1]->Edge();
         return std::function<Names()>([e] {
             B().Xchghf(e);
             return Of({e});
         });
     }},
    {"marks",
     [](znModel* m) {
         const RingFace r = MakeRingFace(m);
         return std::function<Names()>([r] {
             B().Mrkfc(r.inner, 1);
             B().Mrked(r.shell->LastEdge(), 1);
             B().Mrkvx(r.shell->LastVertex(), 0);
             B().Mrklp(r.face->OuterLoop());
             B().Mrkhflp(r.ring->FirstHalfEdge()->Next());
             B().Mrkhfvx(Fan(r.ring->FirstHalfEdge()->Vertex())[1]);
             return Names{};
         });
     }},
};

TEST_F(StampTest, ExactlyTheListedElementsCarryTheStamp) {
    for (const Expect& x : kExpects) {
        SCOPED_TRACE(x.op);
        const std::function<Names()> call = x.run(model_);
        Clear();
        const Names expected = call();
        EXPECT_EQ(Stamped(), expected);
        EXPECT_EQ(Check(), "");
        DeleteShells(model_);
    }
}

TEST_F(PrimitiveTest, WithoutAnActiveMarkNoElementCarriesStampBits) {
    MakeRingFace(model_);
    const znElHash& t = *model_->ElementTable();
    for (int s = 1; s < t.Size(); ++s) {
        if (const znElem* e = t.SlotAt(s)) {
            EXPECT_EQ(e->Flags() & 0xFFFF0000u, 0u) << NameOf(e);
        }
    }
}

}  // namespace
