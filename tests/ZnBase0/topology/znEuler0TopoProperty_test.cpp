// Random sequences of validated Euler operations on cubes, laminas, faces with rings and
// models of two shells: the invariants hold after every operation, and the history takes
// the model back to its start and forward to its end exactly.
#include <cstdint>
#include <set>
#include <vector>

#include "EulerTopoKit.h"

namespace {

using eulertopo::At;
using eulertopo::EulerTopoTest;

class Random {
  public:
    explicit Random(std::uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    int Below(int n) {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 7;
        s_ ^= s_ << 17;
        return n <= 0 ? 0 : static_cast<int>(s_ % static_cast<std::uint64_t>(n));
    }
    template <class T>
    T Pick(const std::vector<T>& v) {
        return v[static_cast<std::size_t>(Below(static_cast<int>(v.size())))];
    }

  private:
    std::uint64_t s_;
};

std::vector<znHalfEdge*> AllHalfEdges(znModel* model) {
    std::vector<znHalfEdge*> out;
    for (znShell* s : topo::ShellsOf(model))
        for (znFace* f : topo::FacesOf(s))
            for (znLoop* l : topo::LoopsOf(f))
                for (znHalfEdge* h : topo::HalfEdgesOf(l))
                    out.push_back(h);
    return out;
}

std::vector<znHalfEdge*> WithEdge(znModel* model) {
    std::vector<znHalfEdge*> out;
    for (znHalfEdge* h : AllHalfEdges(model))
        if (h->Edge() != nullptr) out.push_back(h);
    return out;
}

class EulerPropertyTest : public EulerTopoTest, public ::testing::WithParamInterface<int> {
  protected:
    // The start models: two cubes apart, a lamina, a face with a ring.
    void Build(int which) {
        switch (which % 4) {
            case 0:
                Cube();
                break;
            case 1: {
                const topo::Lamina l = topo::MakeLamina(model_, 5);
                Dress(l.shell);
                break;
            }
            case 2: {
                const topo::RingFace r = topo::MakeRingFace(model_);
                Dress(r.shell);
                break;
            }
            default:
                Cube();
                Cube(3.0);
                break;
        }
    }

    // One random operation whose preconditions hold; its name, or null when none was found.
    const char* RandomOperation(Random& r) {
        const std::vector<znHalfEdge*> all = AllHalfEdges(model_);
        const std::vector<znHalfEdge*> edged = WithEdge(model_);
        const znPoint p = At(r.Below(100) * 0.01, r.Below(100) * 0.01, r.Below(100) * 0.01);
        const bool big = model_->ElementTable()->LiveCount() > 300;
        const int k = big ? 3 + r.Below(11) : r.Below(14);
        switch (k) {
            case 0:
                E().Mev(r.Pick(all), &p, nullptr);
                return "Mev";
            case 1:
                if (edged.empty()) return nullptr;
                E().Mve(r.Pick(edged), &p);
                return "Mve";
            case 2: {
                const znHalfEdge* h = r.Pick(all);
                std::vector<znHalfEdge*> loop = topo::HalfEdgesOf(h->Loop());
                znHalfEdge* a = r.Pick(loop);
                znHalfEdge* b = r.Pick(loop);
                // a = b closes a loop of one edge at a's vertex.
                if (a == b && r.Below(4) != 0) return nullptr;
                E().Mef(a, b, nullptr);
                return "Mef";
            }
            case 3:
                for (znHalfEdge* h : edged)
                    if (h->Prev() == h->Mate() && r.Below(2) == 0) {
                        E().Kev(h, nullptr, nullptr);
                        return "Kev";
                    }
                return nullptr;
            case 4:
                for (znHalfEdge* h : edged) {
                    znHalfEdge* n = h->Mate()->Next();
                    if (n != h && h->Prev() == n->Mate() && n->Edge() != h->Edge() &&
                        h->Mate()->Vertex() != h->Vertex() && n->Mate()->Vertex() != h->Vertex() &&
                        r.Below(2) == 0) {
                        E().Kve(h, nullptr);
                        return "Kve";
                    }
                }
                return nullptr;
            case 5:
                for (znHalfEdge* h : edged) {
                    znHalfEdge* o = h->Mate();
                    if (h->Loop() != o->Loop() && h->Face() != o->Face() &&
                        (h->Loop() == h->Face()->OuterLoop() ||
                         o->Loop() == o->Face()->OuterLoop()) &&
                        r.Below(3) == 0) {
                        E().Kef(h, o, nullptr);
                        return "Kef";
                    }
                }
                return nullptr;
            case 6:
                for (znHalfEdge* h : edged)
                    if (h->Loop() == h->Mate()->Loop() && r.Below(2) == 0) {
                        E().Kemr(h, h->Mate(), nullptr);
                        return "Kemr";
                    }
                return nullptr;
            case 7:
                for (znShell* s : topo::ShellsOf(model_))
                    for (znFace* f : topo::FacesOf(s)) {
                        const std::vector<znLoop*> loops = topo::LoopsOf(f);
                        if (loops.size() < 2) continue;
                        znLoop* l1 = r.Pick(loops);
                        znLoop* l2 = r.Pick(loops);
                        if (l1 == l2) continue;
                        E().Mekr(r.Pick(topo::HalfEdgesOf(l1)), r.Pick(topo::HalfEdgesOf(l2)),
                                 nullptr);
                        return "Mekr";
                    }
                return nullptr;
            case 8: {
                znHalfEdge* a = r.Pick(edged.empty() ? all : edged);
                if (a->Edge() == nullptr) return nullptr;
                const std::vector<znHalfEdge*> fan = topo::Fan(a->Vertex());
                znHalfEdge* b = r.Pick(fan);
                if (a == b) return nullptr;
                E().Svme(a, b);
                return "Svme";
            }
            case 9:
                for (znHalfEdge* h : edged) {
                    znHalfEdge* o = h->Mate();
                    const znPoint* ph = h->Vertex()->Point();
                    const znPoint* po = o->Vertex()->Point();
                    if (h->Vertex() != o->Vertex() && h->Next() != o && o->Next() != h &&
                        ph->Coincides(*po, nullptr) == 1) {
                        E().Jvke(h, o);
                        return "Jvke";
                    }
                }
                return nullptr;
            case 10:
                for (znShell* s : topo::ShellsOf(model_))
                    for (znFace* f : topo::FacesOf(s)) {
                        const std::vector<znLoop*> loops = topo::LoopsOf(f);
                        if (loops.size() < 2 || r.Below(2) == 0) continue;
                        znLoop* l = loops[1] != f->OuterLoop() ? loops[1] : loops[0];
                        E().Ringmv(f->OuterLoop(), l);
                        return "Ringmv";
                    }
                return nullptr;
            case 11:
                if (edged.empty()) return nullptr;
                E().Xchghf(r.Pick(edged)->Edge());
                return "Xchghf";
            case 12: {
                // A face of one loop becomes a ring of another face, of its own shell or
                // of the other one, whose shells then merge.
                std::vector<znFace*> faces, single;
                for (znShell* s : topo::ShellsOf(model_))
                    for (znFace* f : topo::FacesOf(s)) {
                        faces.push_back(f);
                        if (topo::LoopsOf(f).size() == 1) single.push_back(f);
                    }
                if (single.empty()) return nullptr;
                znFace* f = r.Pick(faces);
                znFace* fl = r.Pick(single);
                if (f == fl) return nullptr;
                E().Kfmrh(f, fl->LoopRing());
                return "Kfmrh";
            }
            default:
                for (znShell* s : topo::ShellsOf(model_))
                    for (znFace* f : topo::FacesOf(s)) {
                        const std::vector<znLoop*> loops = topo::LoopsOf(f);
                        if (loops.size() < 2 || r.Below(2) == 0) continue;
                        znLoop* l = r.Pick(loops);
                        if (l == f->OuterLoop()) continue;
                        E().Mfkrh(l);
                        return "Mfkrh";
                    }
                return nullptr;
        }
    }
};

TEST_P(EulerPropertyTest, RandomOperationsKeepTheInvariantsAndUndoRedoExactly) {
    const int seed = GetParam();
    znHistory::Create(model_);
    topo::OpenStep(model_);
    Build(seed);
    topo::CloseStep(model_);
    ASSERT_EQ(Invariants(), "");
    const std::string start = Dump();
    Random r(static_cast<std::uint64_t>(seed));
    std::string log;
    std::set<std::string> ran;
    int steps = 0;
    for (int i = 0; i < 80; ++i) {
        topo::OpenStep(model_);
        const char* name = nullptr;
        try {
            name = RandomOperation(r);
        } catch (const znError& e) {
            FAIL() << "refused at " << e.File() << ":" << e.Line() << " after " << log;
        }
        topo::CloseStep(model_);
        if (name == nullptr) {
            topo::UndoStep(model_);
            continue;
        }
        ++steps;
        log += std::string(name) + " ";
        ran.insert(name);
        ASSERT_EQ(Invariants(), "") << "after " << log;
    }
    const std::string end = Dump();
    for (int i = 0; i < steps; ++i)
        ASSERT_NO_THROW(topo::UndoStep(model_)) << log;
    EXPECT_EQ(Dump(), start) << log;
    for (int i = 0; i < steps; ++i)
        ASSERT_NO_THROW(topo::RedoStep(model_)) << log;
    EXPECT_EQ(Dump(), end) << log;
    EXPECT_EQ(Invariants(), "") << log;
    // A sequence long enough to mix the operators.
    EXPECT_GE(ran.size(), 5u) << log;
}

INSTANTIATE_TEST_SUITE_P(Seeds, EulerPropertyTest, ::testing::Range(1, 25));

}  // namespace
