// Random histories: seeded sequences of primitives (whole cubes, laminas and faces with
// rings, and single makes, kills, marks and attribute changes anywhere on them) in steps;
// every step undoes to the model before it and redoes to the model after it, and the whole
// history undoes to the start and redoes to the end, cycle after cycle.
#include <cstdint>
#include <functional>
#include <set>

#include "ShapeKit.h"
#include "TopologyKit.h"
#include "znAtValues.h"
#include "znElHash.h"

namespace {

using namespace topo;
using topotest::PrimitiveTest;

znBasic0& B() {
    return Basic0();
}

// splitmix64: the same sequence on every platform.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int Below(int n) {
        return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<std::uint64_t>(n));
    }
    template <class T>
    T* Pick(const std::vector<T*>& v) {
        return v.empty() ? nullptr : v[static_cast<std::size_t>(Below(static_cast<int>(v.size())))];
    }

  private:
    std::uint64_t state_;
};

// Everything of the model, read fresh before each operation.
struct Parts {
    std::vector<znShell*> shells;
    std::vector<znFace*> faces;
    std::vector<znLoop*> loops;
    std::vector<znHalfEdge*> halfEdges;
    std::vector<znEdge*> edges;
    std::vector<znVertex*> vertices;

    explicit Parts(const znModel* m) {
        for (znShell* s : ShellsOf(m)) {
            shells.push_back(s);
            for (znFace* f : FacesOf(s)) {
                faces.push_back(f);
                for (znLoop* l : LoopsOf(f)) {
                    loops.push_back(l);
                    for (znHalfEdge* h : HalfEdgesOf(l))
                        halfEdges.push_back(h);
                }
            }
            for (znEdge* e : EdgesOf(s))
                edges.push_back(e);
            for (znVertex* v : VerticesOf(s))
                vertices.push_back(v);
        }
    }
};

bool SelfLoop(const znEdge* e) {
    return e->FirstHalfEdge()->Vertex() == e->SecondHalfEdge()->Vertex();
}

// Detaches and kills the shell's shape element, as the shell kills do first.
void KillShape(znShell* s) {
    znShapeElem* shape = s->Shape();
    if (shape == nullptr) return;
    if (auto* ss = dynamic_cast<znSs*>(shape)) {
        B().Dss(ss);
        B().Dtyss(ss);
        B().Mrkss(ss);
        B().Kss(ss);
    } else {
        auto* cs = static_cast<znCs*>(shape);
        B().Dcs(cs);
        B().Dtycs(cs);
        B().Mrkcs(cs);
        B().Kcs(cs);
    }
}

// One random operation; false when the one drawn finds nothing to work on.
using Op = std::function<bool(znModel*, Random&)>;

const std::pair<const char*, Op> kOps[] = {
    {"lamina",
     [](znModel* m, Random& r) { return MakeLamina(m, 2 + r.Below(4)).shell != nullptr; }},
    {"cube", [](znModel* m, Random&) { return MakeCube(m).shell != nullptr; }},
    {"ring face", [](znModel* m, Random&) { return MakeRingFace(m).face != nullptr; }},
    {"extrude",
     [](znModel* m, Random& r) {
         znFace* f = r.Pick(Parts(m).faces);
         if (f == nullptr || f->OuterLoop()->FirstHalfEdge()->Edge() == nullptr) return false;
         Extrude(f);
         return true;
     }},
    {"MEV",
     [](znModel* m, Random& r) {
         znHalfEdge* he = r.Pick(Parts(m).halfEdges);
         if (he == nullptr) return false;
         MakeEdgeVertex(he);
         return true;
     }},
    {"MVE",
     [](znModel* m, Random& r) {
         znEdge* e = r.Pick(Parts(m).edges);
         if (e == nullptr) return false;
         SplitEdge(e);
         return true;
     }},
    {"SVME",
     [](znModel* m, Random& r) {
         std::vector<znVertex*> candidates;
         for (znVertex* v : Parts(m).vertices) {
             if (v->HalfEdge()->Edge() != nullptr) candidates.push_back(v);
         }
         znVertex* v = r.Pick(candidates);
         if (v == nullptr) return false;
         const std::vector<znHalfEdge*> fan = Fan(v);
         SplitVertex(r.Pick(fan), r.Pick(fan));
         return true;
     }},
    {"MEF",
     [](znModel* m, Random& r) {
         znLoop* l = r.Pick(Parts(m).loops);
         if (l == nullptr) return false;
         const std::vector<znHalfEdge*> hes = HalfEdgesOf(l);
         MakeEdgeFace(r.Pick(hes), r.Pick(hes));
         return true;
     }},
    {"KEMR",
     [](znModel* m, Random& r) {
         std::vector<znEdge*> candidates;
         for (znEdge* e : Parts(m).edges) {
             if (e->FirstHalfEdge()->Loop() == e->SecondHalfEdge()->Loop()) candidates.push_back(e);
         }
         znEdge* e = r.Pick(candidates);
         if (e == nullptr) return false;
         KillEdgeMakeRing(e);
         return true;
     }},
    {"MEKR",
     [](znModel* m, Random& r) {
         std::vector<znLoop*> rings;
         for (znLoop* l : Parts(m).loops) {
             if (l->Face()->OuterLoop() != l) rings.push_back(l);
         }
         znLoop* ring = r.Pick(rings);
         if (ring == nullptr) return false;
         std::vector<znLoop*> others;
         for (znLoop* l : LoopsOf(ring->Face())) {
             if (l != ring) others.push_back(l);
         }
         MakeEdgeKillRing(r.Pick(HalfEdgesOf(r.Pick(others))), r.Pick(HalfEdgesOf(ring)));
         return true;
     }},
    {"MFKRH",
     [](znModel* m, Random& r) {
         std::vector<znLoop*> rings;
         for (znLoop* l : Parts(m).loops) {
             if (l->Face()->OuterLoop() != l) rings.push_back(l);
         }
         znLoop* ring = r.Pick(rings);
         if (ring == nullptr) return false;
         MakeFaceKillRing(ring);
         return true;
     }},
    {"KFMRH",
     [](znModel* m, Random& r) {
         std::vector<znFace*> single;
         for (znFace* f : Parts(m).faces) {
             if (LoopsOf(f).size() == 1 && FacesOf(f->Shell()).size() > 1) single.push_back(f);
         }
         znFace* killed = r.Pick(single);
         if (killed == nullptr) return false;
         std::vector<znFace*> others = FacesOf(killed->Shell());
         std::erase(others, killed);
         KillFaceMakeRing(r.Pick(others), killed->OuterLoop());
         return true;
     }},
    {"RINGMV",
     [](znModel* m, Random& r) {
         std::vector<znLoop*> rings;
         for (znLoop* l : Parts(m).loops) {
             if (l->Face()->OuterLoop() != l) rings.push_back(l);
         }
         znLoop* ring = r.Pick(rings);
         if (ring == nullptr) return false;
         MoveRing(ring, r.Pick(FacesOf(ring->Face()->Shell())));
         return true;
     }},
    {"XCHGHF",
     [](znModel* m, Random& r) {
         znEdge* e = r.Pick(Parts(m).edges);
         if (e == nullptr) return false;
         FlipEdge(e);
         return true;
     }},
    {"KEV",
     [](znModel* m, Random& r) {
         std::vector<znHalfEdge*> tips;  // each leaves the end of a strut
         for (znVertex* v : Parts(m).vertices) {
             const std::vector<znHalfEdge*> fan = Fan(v);
             if (fan.size() == 1 && fan[0]->Edge() != nullptr) tips.push_back(fan[0]);
         }
         znHalfEdge* he = r.Pick(tips);
         if (he == nullptr) return false;
         KillEdgeVertex(he);
         return true;
     }},
    {"KVE",
     [](znModel* m, Random& r) {
         std::vector<znHalfEdge*> middles;  // each leaves a vertex of two edges
         for (znVertex* v : Parts(m).vertices) {
             const std::vector<znHalfEdge*> fan = Fan(v);
             if (fan.size() != 2 || fan[0]->Edge() == nullptr) continue;
             if (fan[0]->Edge() == fan[1]->Edge() || SelfLoop(fan[0]->Edge()) ||
                 SelfLoop(fan[1]->Edge()))
                 continue;
             middles.push_back(fan[r.Below(2)]);
         }
         znHalfEdge* he = r.Pick(middles);
         if (he == nullptr) return false;
         KillVertexEdge(he);
         return true;
     }},
    {"JVKE",
     [](znModel* m, Random& r) {
         std::vector<znHalfEdge*> sides;
         for (znEdge* e : Parts(m).edges) {
             if (SelfLoop(e)) continue;
             for (znHalfEdge* he : {e->FirstHalfEdge(), e->SecondHalfEdge()}) {
                 if (he->Next() != he->Mate()) sides.push_back(he);
             }
         }
         znHalfEdge* he = r.Pick(sides);
         return he != nullptr && JoinVertices(he);
     }},
    {"KEF",
     [](znModel* m, Random& r) {
         std::vector<znHalfEdge*> sides;  // each lies on the face to kill
         for (znEdge* e : Parts(m).edges) {
             for (znHalfEdge* q : {e->FirstHalfEdge(), e->SecondHalfEdge()}) {
                 znHalfEdge* p = q->Mate();
                 if (p->Face() == q->Face() || LoopsOf(q->Face()).size() != 1) continue;
                 if (p->Next() == p && q->Next() != q) continue;
                 sides.push_back(q);
             }
         }
         znHalfEdge* q = r.Pick(sides);
         if (q == nullptr) return false;
         KillEdgeFace(q);
         return true;
     }},
    {"KVFS",
     [](znModel* m, Random& r) {
         std::vector<znShell*> points;
         for (znShell* s : Parts(m).shells) {
             if (s->EdgeRing() == nullptr && VerticesOf(s).size() == 1 && FacesOf(s).size() == 1)
                 points.push_back(s);
         }
         znShell* s = r.Pick(points);
         if (s == nullptr) return false;
         KillShape(s);
         KillShell(s);
         return true;
     }},
    {"MVFS", [](znModel* m, Random&) { return MakeShell(m) != nullptr; }},
    {"marks",
     [](znModel* m, Random& r) {
         const Parts p(m);
         znShell* s = r.Pick(p.shells);
         if (s == nullptr) return false;
         B().Mrkshl(s);
         B().Mrkfc(r.Pick(FacesOf(s)), r.Below(2));
         if (znEdge* e = r.Pick(EdgesOf(s))) B().Mrked(e, r.Below(2));
         B().Mrkvx(r.Pick(VerticesOf(s)), r.Below(2));
         znLoop* l = r.Pick(p.loops);
         B().Mrklp(l);
         B().Mrkhflp(r.Pick(HalfEdgesOf(l)));
         B().Mrkhfvx(r.Pick(p.halfEdges));
         return true;
     }},
    {"attributes",
     [](znModel* m, Random& r) {
         const Parts p(m);
         znElem* targets[] = {r.Pick(p.vertices), r.Pick(p.faces), r.Pick(p.edges), m};
         znElem* e = targets[r.Below(4)];
         if (e == nullptr) return false;
         const znAtDataPtr v(new znAtInt("_$Tag"));
         const int values[3] = {r.Below(100), r.Below(100), r.Below(100)};
         if (!e->GetAttr("_$Tag")) {
             v->SetValues(values, 3);
             B().Setat(e, v.Get());
         } else if (r.Below(2) == 0) {
             v->SetValues(values, 1 + r.Below(2));
             B().Chgat(e, v.Get(), r.Below(2), 0);
         } else {
             B().Delat(e, "_$Tag");
         }
         return true;
     }},
    {"shape elements",
     [](znModel* m, Random& r) {
         std::vector<znShell*> bare;
         std::vector<znShell*> shaped;
         for (znShell* s : Parts(m).shells)
             (s->Shape() == nullptr ? bare : shaped).push_back(s);
         const int what = r.Below(3);
         if (what == 0 && !bare.empty()) {
             znShell* s = r.Pick(bare);
             if (r.Below(2) == 0) {
                 znSs* ss = B().Mss(m);
                 B().Ttyss(ss, r.Below(4));
                 B().Tss(s, ss);
             } else {
                 znCs* cs = B().Mcs(m);
                 B().Ttycs(cs, r.Below(4));
                 B().Tcs(s, cs);
             }
             return true;
         }
         znShell* s = r.Pick(shaped);
         if (s == nullptr) return false;
         if (what == 1) {
             KillShape(s);
         } else if (auto* ss = dynamic_cast<znSs*>(s->Shape())) {
             B().Dtyss(ss);
             B().Ttyss(ss, 1 + r.Below(2));
         } else {
             auto* cs = static_cast<znCs*>(s->Shape());
             B().Dtycs(cs);
             B().Ttycs(cs, 1 + r.Below(2));
         }
         return true;
     }},
};

class PropertyTest : public PrimitiveTest {
  protected:
    void TearDown() override {
        shapetest::DropShapes(model_);
        PrimitiveTest::TearDown();
    }

    void SetUp() override {
        PrimitiveTest::SetUp();
        const znAtDataPtr type(new znAtInt("_$Tag"));
        zn_World->RegisterAttrType(type.Get());
        znHistory::Create(model_);
    }
    // Runs one step of random operations; the names of those done go to log.
    void RandomStep(Random& r, std::string& log) {
        OpenStep(model_);
        const int ops = 1 + r.Below(5);
        for (int i = 0; i < ops; ++i) {
            // Builders are drawn less often as the model grows, so kills catch up.
            const bool big = model_->ElementTable()->LiveCount() > 400;
            int k = r.Below(static_cast<int>(std::size(kOps)));
            if (big && k < 4) k = 14 + r.Below(5);
            const auto& [name, op] = kOps[k];
            if (op(model_, r)) {
                log += std::string(name) + " ";
                ran_.insert(name);
            }
            const std::string faults = Check();
            ASSERT_EQ(faults, "") << "after " << name << " in " << log;
        }
        CloseStep(model_);
    }

    std::set<std::string> ran_;
};

TEST_F(PropertyTest, RandomStepsUndoAndRedoExactly) {
    for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        Random r(seed);
        std::vector<std::string> dumps = {Dump()};
        std::string log;
        for (int cycle = 0; cycle < 3; ++cycle) {
            const std::size_t first = dumps.size() - 1;
            for (int step = 0; step < 8; ++step) {
                RandomStep(r, log);
                if (HasFatalFailure()) return;
                dumps.push_back(Dump());
            }
            // This cycle's steps back one by one, then forward again.
            for (std::size_t i = dumps.size() - 1; i > first; --i) {
                std::string tags;
                for (const std::string& t : Tags())
                    tags += t + " ";
                SCOPED_TRACE("undoing step " + std::to_string(i) + ": " + tags);
                ASSERT_NO_THROW(UndoStep(model_)) << log;
                ASSERT_EQ(Dump(), dumps[i - 1]) << log;
            }
            for (std::size_t i = first + 1; i < dumps.size(); ++i) {
                ASSERT_NO_THROW(RedoStep(model_)) << log;
                ASSERT_EQ(Dump(), dumps[i]) << log;
            }
        }
        // The whole history back to the start and forward to the end.
        for (std::size_t i = 1; i < dumps.size(); ++i)
            ASSERT_NO_THROW(UndoStep(model_)) << log;
        EXPECT_EQ(Dump(), dumps.front());
        for (std::size_t i = 1; i < dumps.size(); ++i)
            ASSERT_NO_THROW(RedoStep(model_)) << log;
        EXPECT_EQ(Dump(), dumps.back());
        EXPECT_EQ(Check(), "");
        shapetest::DropShapes(model_);
        DeleteShells(model_);
        for (int kind : {ZN_KIND_SS, ZN_KIND_CS, ZN_KIND_SHELL, ZN_KIND_FACE, ZN_KIND_LOOP,
                         ZN_KIND_EDGE, ZN_KIND_HALF_EDGE, ZN_KIND_VERTEX})
            model_->SetIdCounter(kind, 0);
        model_->RemoveAttr("_$Tag", znElem::kAttrDirect);
        znHistory::Create(model_);
    }
    // The seeds reach every kind of operation.
    EXPECT_EQ(ran_.size(), std::size(kOps));
}

}  // namespace
