// The rings of what a reader made, marked so that they iterate as the file gives them.
#include "znReadOrder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <unordered_map>
#include <utility>

#include "znBasic.h"
#include "znEdge.h"
#include "znElHash.h"
#include "znFace.h"
#include "znGroup.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znModel.h"
#include "znPoint.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace znExchange {

namespace {

znBasic& Basic() {
    return *zn_World->Basic();
}

// The members of a ring from its head, as Next walks them.
template <class T>
std::vector<T*> Members(T* head) {
    std::vector<T*> members;
    for (T* x = head; x != nullptr; x = x->Next())
        members.push_back(x);
    return members;
}

// Orders the ring read from head through mark(x, relink), the kernel's head mark: relink 0
// makes x the head (the ring turns), relink 1 makes x the head in the place of the head,
// which takes x's place (the two trade places). The ring turns once to the head from which
// most elements stand where they belong; then the head goes to its place, or, standing in
// its own, trades with the first element that does not, until every one stands in its
// own: a mark for each element out of place and one for each cycle of them.
template <class T, class Mark>
void OrderRing(T* head, const std::vector<T*>& order, Mark mark) {
    const std::vector<T*> now = Members(head);
    const std::size_t n = now.size();
    if (n < 2) return;
    std::unordered_map<const T*, std::size_t> at;
    at.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        at.emplace(now[i], i);
    // The place each element belongs in: those of order first, the others after them.
    std::vector<std::size_t> want(n, n);
    std::size_t placed = 0;
    for (T* x : order) {
        const auto found = at.find(x);
        if (found == at.end() || want[found->second] != n) continue;
        want[found->second] = placed++;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (want[i] == n) want[i] = placed++;
    }
    // The turn that leaves the most elements in place.
    std::vector<std::size_t> inPlace(n, 0);
    for (std::size_t i = 0; i < n; ++i)
        ++inPlace[(i + n - want[i]) % n];
    std::size_t turn = 0;
    for (std::size_t r = 1; r < n; ++r) {
        if (inPlace[r] > inPlace[turn]) turn = r;
    }
    if (turn != 0) mark(now[turn], 0);
    // Per place read from the head: the element there and the place it belongs in.
    std::vector<T*> element(n);
    std::vector<std::size_t> belongs(n);
    for (std::size_t k = 0; k < n; ++k) {
        element[k] = now[(turn + k) % n];
        belongs[k] = want[(turn + k) % n];
    }
    const auto trade = [&](std::size_t k) {
        mark(element[k], 1);
        std::swap(element[0], element[k]);
        std::swap(belongs[0], belongs[k]);
    };
    std::size_t scan = 1;
    for (;;) {
        if (belongs[0] != 0) {
            trade(belongs[0]);
            continue;
        }
        while (scan < n && belongs[scan] == scan)
            ++scan;
        if (scan == n) break;
        trade(scan);
    }
}

// Turns a ring read from head, through mark(x), to the member from which the elements of
// order it holds run in that order; false, the head as it was, where none does.
template <class T, class Mark>
bool TurnRing(T* head, const std::vector<T*>& order, Mark mark) {
    const std::vector<T*> now = Members(head);
    std::unordered_map<const T*, std::size_t> at;
    for (std::size_t i = 0; i < now.size(); ++i)
        at.emplace(now[i], i);
    std::vector<std::size_t> places;
    for (T* x : order) {
        const auto found = at.find(x);
        if (found != at.end()) places.push_back(found->second);
    }
    if (places.empty()) return true;
    const std::size_t n = now.size();
    const std::size_t from = places.front();
    for (std::size_t k = 1; k < places.size(); ++k) {
        if ((places[k] + n - from) % n <= (places[k - 1] + n - from) % n) return false;
    }
    if (from != 0) mark(now[from]);
    return true;
}

const znVertex* VertexOf(const znPoint* point) {
    return point != nullptr ? static_cast<const znVertex*>(point->Link()) : nullptr;
}

bool SamePosition(const znVector& a, const znVector& b) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

using Key = std::array<double, 3>;

Key KeyOf(const znVector& p) {
    return {p[0], p[1], p[2]};
}

// The half-edge of a face that leaves the vertex v for the vertex w, or null; a vertex's
// half-edges are walked round it, as many as it has.
znHalfEdge* SideBetween(const znVertex* v, const znVertex* w) {
    znHalfEdge* first = v != nullptr ? v->HalfEdge() : nullptr;
    if (first == nullptr || w == nullptr) return nullptr;
    znHalfEdge* h = first;
    do {
        if (h->Face() != nullptr && h->Next() != nullptr && h->Next()->Vertex() == w) return h;
        if (h->Mate() == nullptr) return nullptr;
        h = h->Mate()->Next();
    } while (h != nullptr && h != first);
    return nullptr;
}

// The live elements of the ids, of each shell they lie in, handed to order shell by shell
// in the order of the shells' first elements.
template <class T, class Order>
void OrderOfShells(const znElHash& table, int kind, const std::vector<int>& ids, Order order) {
    std::vector<std::pair<znShell*, std::vector<T*>>> shells;
    std::unordered_map<const znShell*, std::size_t> at;
    for (const int id : ids) {
        auto* x = static_cast<T*>(id > 0 ? table.Find(kind, id) : nullptr);
        if (x == nullptr || x->Shell() == nullptr) continue;
        const auto [entry, made] = at.try_emplace(x->Shell(), shells.size());
        if (made) shells.emplace_back(x->Shell(), std::vector<T*>());
        shells[entry->second].second.push_back(x);
    }
    for (auto& [shell, elements] : shells)
        order(*shell, elements);
}

}  // namespace

void OrderFaces(znShell& shell, const std::vector<znFace*>& order) {
    OrderRing(shell.FaceRing(), order, [](znFace* f, int relink) { Basic().Mrkfc(f, relink); });
}

void OrderEdges(znShell& shell, const std::vector<znEdge*>& order) {
    OrderRing(shell.EdgeRing(), order, [](znEdge* e, int relink) { Basic().Mrked(e, relink); });
}

void OrderVertices(znShell& shell, const std::vector<znVertex*>& order) {
    OrderRing(shell.VertexRing(), order,
              [](znVertex* v, int relink) { Basic().Mrkvx(v, relink); });
}

bool TurnShells(znModel& model, const std::vector<znShell*>& order) {
    return TurnRing(model.FirstShell(), order, [](znShell* s) { Basic().Mrkshl(s); });
}

bool TurnGroups(znModel& model, const std::vector<znGroup*>& order) {
    return TurnRing(model.FirstGroup(), order, [](znGroup* g) { Basic().Mrkgrp(g); });
}

bool TurnLoops(znFace& face, const std::vector<znLoop*>& order) {
    return TurnRing(face.LoopRing(), order, [](znLoop* l) { Basic().Mrklp(l); });
}

namespace {

// The members of the ring from head in the order they were made.
template <class T>
std::vector<T*> ByAge(T* head) {
    std::vector<T*> members = Members(head);
    std::sort(members.begin(), members.end(), [](const T* a, const T* b) { return a->Id() < b->Id(); });
    return members;
}

}  // namespace

void TurnToFirstMade(znModel& model) {
    TurnShells(model, ByAge(model.FirstShell()));
    TurnGroups(model, ByAge(model.FirstGroup()));
}

LoopStart StartOfRun(const znArray<int>& runs, int position, const znArray<znPoint*>& points,
                     const std::vector<char>* kept) {
    LoopStart start;
    const auto pointAt = [&](int i) -> const znPoint* {
        const int index = runs[i];
        return index >= 0 && index < points.Size() ? points[index] : nullptr;
    };
    const auto keeps = [&](int i) {
        const int index = runs[i];
        return kept == nullptr || (index >= 0 && static_cast<std::size_t>(index) < kept->size() &&
                                   (*kept)[static_cast<std::size_t>(index)] != 0);
    };
    if (position < 0 || position >= runs.Size() || runs[position] < 0) return start;
    int end = position;
    while (end < runs.Size() && runs[end] >= 0)
        ++end;
    int begin = position;
    while (begin > 0 && runs[begin - 1] >= 0)
        --begin;
    if (end - begin < 2) return start;
    const auto after = [&](int i) { return i + 1 < end ? i + 1 : begin; };
    const znHalfEdge* h = SideBetween(VertexOf(pointAt(position)), VertexOf(pointAt(after(position))));
    if (h == nullptr) return start;
    // From the first corner kept: a writer that split the loop's first side may have
    // started it at the vertex it made.
    int first = position;
    while (!keeps(first)) {
        first = after(first);
        if (first == position) return start;
    }
    int second = after(first);
    while (second != first && !keeps(second))
        second = after(second);
    if (second == first || pointAt(first) == nullptr || pointAt(second) == nullptr) return start;
    start.face = h->Face()->Id();
    start.first = pointAt(first)->Position();
    start.second = pointAt(second)->Position();
    return start;
}

ShellOrder OrderOfRuns(const znArray<int>& runs, const znArray<znPoint*>& points,
                       const std::vector<int>& removed) {
    std::vector<char> keeps(static_cast<std::size_t>(points.Size()), 1);
    for (const int index : removed) {
        if (index >= 0 && index < points.Size()) keeps[static_cast<std::size_t>(index)] = 0;
    }
    ShellOrder order;
    std::size_t loops = 0;
    for (int i = 0; i < runs.Size(); ++i)
        loops += runs[i] >= 0 && (i == 0 || runs[i - 1] < 0) ? 1 : 0;
    order.starts.reserve(loops);
    for (int i = 0; i < runs.Size(); ++i) {
        if (runs[i] >= 0 && (i == 0 || runs[i - 1] < 0))
            order.starts.push_back(StartOfRun(runs, i, points, &keeps));
    }
    for (int i = 0; i < points.Size(); ++i) {
        if (keeps[static_cast<std::size_t>(i)] == 0) continue;
        if (const znVertex* v = VertexOf(points[i])) order.vertices.push_back(v->Id());
    }
    return order;
}

namespace {

// Marks each loop of the face to start where one of wanted (the starts of the face, in
// their order) says; the loops found for them go to loops. Each loop is walked once, its
// corners looked up by position where there are several starts: a face of many holes is
// not walked once for every hole.
void StartLoops(znFace& face, const LoopStart* const* wanted, std::size_t count,
                std::vector<znLoop*>& loops) {
    loops.assign(count, nullptr);
    std::multimap<Key, std::size_t> byFirst;
    if (count > 1) {
        for (std::size_t k = 0; k < count; ++k)
            byFirst.emplace(KeyOf(wanted[k]->first), k);
    }
    for (znLoop* loop = face.LoopRing(); loop != nullptr; loop = loop->Next()) {
        znHalfEdge* first = loop->FirstHalfEdge();
        znHalfEdge* h = first;
        bool started = false;
        do {
            if (h == nullptr || h->Next() == nullptr) break;
            const znVector& p = h->Vertex()->Position();
            const auto take = [&](std::size_t k) {
                if (loops[k] != nullptr || !SamePosition(h->Next()->Vertex()->Position(), wanted[k]->second))
                    return;
                loops[k] = loop;
                started = true;
                if (first != h) Basic().Mrkhflp(h);
            };
            if (count == 1) {
                if (SamePosition(p, wanted[0]->first)) take(0);
            } else {
                const auto [from, to] = byFirst.equal_range(KeyOf(p));
                for (auto it = from; it != to && !started; ++it)
                    take(it->second);
            }
            h = h->Next();
        } while (h != first && !started);
        if (count == 1 && started) return;
    }
}

}  // namespace

void ShellOrder::Mark(znModel& model) const {
    const znElHash& table = *model.ElementTable();
    const auto find = [&](int kind, int id) { return id > 0 ? table.Find(kind, id) : nullptr; };
    // The starts of one face come one after another (an outer loop and its holes); the
    // faces in the order of their first starts, the shells in the order of their first faces.
    std::vector<std::pair<znShell*, std::vector<znFace*>>> shells;
    std::unordered_map<const znShell*, std::size_t> shellAt;
    std::size_t lastShell = 0;
    std::vector<const LoopStart*> wanted;
    std::vector<znLoop*> loops;
    for (std::size_t i = 0; i < starts.size();) {
        auto* face = static_cast<znFace*>(find(ZN_KIND_FACE, starts[i].face));
        std::size_t end = i + 1;
        while (end < starts.size() && starts[end].face == starts[i].face)
            ++end;
        if (face != nullptr) {
            wanted.clear();
            for (std::size_t k = i; k < end; ++k)
                wanted.push_back(&starts[k]);
            StartLoops(*face, wanted.data(), wanted.size(), loops);
            if (loops.size() > 1) TurnLoops(*face, loops);
            znShell* shell = face->Shell();
            if (shells.empty() || shells[lastShell].first != shell) {
                const auto [at, made] = shellAt.try_emplace(shell, shells.size());
                if (made) shells.emplace_back(shell, std::vector<znFace*>());
                lastShell = at->second;
            }
            shells[lastShell].second.push_back(face);
        }
        i = end;
    }
    for (auto& [shell, ordered] : shells)
        OrderFaces(*shell, ordered);
    // The vertices and edges, shell by shell.
    OrderOfShells<znVertex>(table, ZN_KIND_VERTEX, vertices,
                            [](znShell& shell, const std::vector<znVertex*>& v) { OrderVertices(shell, v); });
    OrderOfShells<znEdge>(table, ZN_KIND_EDGE, edges,
                          [](znShell& shell, const std::vector<znEdge*>& e) { OrderEdges(shell, e); });
}

}  // namespace znExchange
