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

// Its faces, loops and half-edges with their links, its edges with their curves and the
// curves' data, its vertices with their points, the points' data and positions. Every walk
// is bounded: a damaged ring may not close.
std::uint64_t ShellPrint(const znShell& shell, int bound) {
    std::uint64_t print = 0;
    auto mix = [&print](std::uint64_t x) {
        print = (print ^ x) * 0x100000001b3ULL + 0x9e3779b97f4a7c15ULL;
    };
    auto mixVector = [&mix](const znVector& v) {
        for (int c = 0; c < 3; ++c) {
            const double at = v[c];
            std::uint64_t bits = 0;
            std::memcpy(&bits, &at, sizeof bits);
            mix(bits);
        }
    };
    int left = bound;
    for (const znVertex* v = shell.VertexRing(); v != nullptr && --left > 0; v = v->Next()) {
        mix(IdOf(v));
        const znPoint* p = v->Point();
        mix(IdOf(p));
        if (p == nullptr) continue;
        mix(DataOf(p));
        mixVector(p->Position());
    }
    for (const znEdge* e = shell.EdgeRing(); e != nullptr && --left > 0; e = e->Next()) {
        mix(IdOf(e));
        mix(IdOf(e->Curve()));
        // An owned curve's data is the edge's line, made when first asked for: the check's
        // own questions may make it. Another curve's data moves with its shell in place, no
        // setter told.
        if (const znCurve* curve = e->Curve(); curve != nullptr && !curve->IsOwned()) {
            mix(DataOf(curve));
            if (curve->GeomData() != nullptr) {
                znVector ends[2];
                curve->StartPoint(&ends[0]);
                curve->EndPoint(&ends[1]);
                for (const znVector& end : ends)
                    mixVector(end);
            }
        }
        mix(IdOf(e->FirstHalfEdge()));
        mix(IdOf(e->SecondHalfEdge()));
    }
    for (const znFace* f = shell.FaceRing(); f != nullptr && --left > 0; f = f->Next()) {
        mix(IdOf(f));
        for (const znLoop* l = f->LoopRing(); l != nullptr && --left > 0; l = l->Next()) {
            mix(IdOf(l));
            const znHalfEdge* first = l->FirstHalfEdge();
            for (const znHalfEdge* h = first; h != nullptr && --left > 0;) {
                mix(IdOf(h));
                mix(IdOf(h->Vertex()));
                mix(IdOf(h->Edge()));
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
