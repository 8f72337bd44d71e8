#include "znWholeModelCheck.h"

#include <cstring>

#include "znCurve.h"
#include "znEdge.h"
#include "znElHash.h"
#include "znError.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znModel.h"
#include "znPoint.h"
#include "znReplayJournal.h"
#include "znShell.h"
#include "znVertex.h"

namespace {

constexpr const char* kUnit = "znWholeModelCheck";
constexpr int kLineDigest = 10;
constexpr int kLineUnchanged = 20;
constexpr int kLineLacks = 30;
constexpr int kLineShells = 40;

std::uint64_t IdOf(const znElem* e) {
    return e != nullptr ? static_cast<std::uint64_t>(e->Id()) : ~0ULL;
}

// Where the element's geometry lies: two elements that hold one data hold the same.
std::uint64_t DataOf(const znGeomElem* g) {
    return g != nullptr
               ? static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(g->GeomData()))
               : 0;
}

// One element's share of its shell's print, its fields mixed in one by one.
class Share {
  public:
    void Mix(std::uint64_t x) {
        one_ ^= x + 0x9e3779b97f4a7c15ULL + (one_ << 6) + (one_ >> 2);
        one_ *= 0xff51afd7ed558ccdULL;
    }
    void Mix(const znVector& v) {
        for (int c = 0; c < 3; ++c) {
            const double at = v[c];
            std::uint64_t bits = 0;
            std::memcpy(&bits, &at, sizeof bits);
            Mix(bits);
        }
    }
    std::uint64_t Done() const { return one_ ^ (one_ >> 29); }

  private:
    std::uint64_t one_ = 0x84222325cbf29ce4ULL;
};

// The sum of the shares of the shell's faces, loops and half-edges with their links, its
// edges with their curves, the curves' data and ends, and its vertices with their points,
// the points' data and positions: whatever order its rings hold them in, which no lack
// reads. Every walk is bounded: a damaged ring may not close.
std::uint64_t ShellPrint(const znShell& shell, int bound) {
    std::uint64_t print = 0;
    int left = bound;
    for (const znVertex* v = shell.VertexRing(); v != nullptr && --left > 0; v = v->Next()) {
        Share one;
        one.Mix(IdOf(v));
        one.Mix(IdOf(v->HalfEdge()));
        const znPoint* p = v->Point();
        one.Mix(IdOf(p));
        if (p != nullptr) {
            one.Mix(DataOf(p));
            one.Mix(p->Position());
        }
        print += one.Done();
    }
    for (const znEdge* e = shell.EdgeRing(); e != nullptr && --left > 0; e = e->Next()) {
        Share one;
        one.Mix(IdOf(e));
        one.Mix(IdOf(e->FirstHalfEdge()));
        one.Mix(IdOf(e->SecondHalfEdge()));
        one.Mix(IdOf(e->Curve()));
        // An owned curve's data is the edge's line, made when first asked for: the check's
        // own questions may make it. Another curve's data moves with its shell in place, no
        // setter told.
        if (const znCurve* curve = e->Curve(); curve != nullptr && !curve->IsOwned()) {
            one.Mix(DataOf(curve));
            if (curve->GeomData() != nullptr) {
                znVector ends[2];
                curve->StartPoint(&ends[0]);
                curve->EndPoint(&ends[1]);
                one.Mix(ends[0]);
                one.Mix(ends[1]);
            }
        }
        print += one.Done();
    }
    for (const znFace* f = shell.FaceRing(); f != nullptr && --left > 0; f = f->Next()) {
        Share face;
        face.Mix(IdOf(f));
        print += face.Done();
        for (const znLoop* l = f->LoopRing(); l != nullptr && --left > 0; l = l->Next()) {
            Share loop;
            loop.Mix(IdOf(l));
            loop.Mix(IdOf(f));
            loop.Mix(IdOf(l->FirstHalfEdge()));
            print += loop.Done();
            const znHalfEdge* first = l->FirstHalfEdge();
            for (const znHalfEdge* h = first; h != nullptr && --left > 0;) {
                Share half;
                half.Mix(IdOf(h));
                half.Mix(IdOf(l));
                half.Mix(IdOf(h->Vertex()));
                half.Mix(IdOf(h->Edge()));
                half.Mix(IdOf(h->Next()));
                print += half.Done();
                h = h->Next();
                if (h == first) break;
            }
        }
    }
    return print;
}

std::unordered_map<int, std::uint64_t> ShellPrints(const znModel& model) {
    std::unordered_map<int, std::uint64_t> prints;
    const int bound = model.ElementTable()->LiveCount() + 1;
    const znArray<znShell*> shells = model.GetShells();
    for (int i = 0; i < shells.Size(); ++i)
        prints.emplace(shells[i]->Id(), ShellPrint(*shells[i], bound));
    return prints;
}

}  // namespace

znWholeModelCheck::znWholeModelCheck(const znModel& model)
    : model_(model), print_(znElementsPrintDigest(model)), shells_(ShellPrints(model)) {}

void znWholeModelCheck::Agree(const znReplayJournal& journal, bool lacking, bool lacks) const {
    if (journal.Digest() != znElementsDigest(model_)) throw znErrInvBasic(kUnit, kLineDigest);
    if (journal.Watched() && !journal.Renamed() &&
        journal.Unchanged() != (znElementsPrintDigest(model_) == print_))
        throw znErrInvBasic(kUnit, kLineUnchanged);
    if (lacking != lacks) throw znErrInvBasic(kUnit, kLineLacks);
    // Every shell the replay changed or made is one the journal says it touched.
    std::unordered_map<int, bool> touched;
    for (const znShell* shell : journal.Shells())
        touched.emplace(shell->Id(), true);
    for (const auto& [id, print] : ShellPrints(model_)) {
        const auto before = shells_.find(id);
        if ((before == shells_.end() || before->second != print) && touched.count(id) == 0)
            throw znErrInvBasic(kUnit, kLineShells);
    }
}
