// The rings of what a reader made, marked so that they iterate as the file gives them.
#include "znReadOrder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <unordered_map>
#include <span>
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
void OrderRing(T* head, std::span<T* const> order, Mark mark) {
    // Most rings of a read are small and in order already, or a turn from it (a face and
    // the opening made after it): they cost a walk and no room of their own. The room of
    // the others is kept from ring to ring.
    {
        std::size_t i = 0;
        T* x = head;
        for (; x != nullptr && i < order.size() && x == order[i]; x = x->Next())
            ++i;
        if (i == order.size()) return;
        // A turn of the ring: from the first of order, the others follow it round.
        T* from = head;
        while (from != nullptr && from != order.front())
            from = from->Next();
        if (from != nullptr && from != head) {
            std::size_t k = 0;
            T* y = from;
            do {
                if (k < order.size() && y != order[k]) break;
                ++k;
                y = y->Next() != nullptr ? y->Next() : head;
            } while (y != from);
            if (y == from && k >= order.size()) {
                mark(from, 0);
                return;
            }
        }
    }
    thread_local std::vector<const void*> now;
    thread_local std::vector<std::size_t> want, inPlace, belongs;
    now.clear();
    for (T* x = head; x != nullptr; x = x->Next())
        now.push_back(x);
    const std::size_t n = now.size();
    if (n < 2) return;
    // The place each element belongs in: those of order first, the others after them.
    want.assign(n, n);
    std::size_t placed = 0;
    const auto placeOf = [&](const T* x) -> std::size_t {
        return static_cast<std::size_t>(std::find(now.begin(), now.end(), x) - now.begin());
    };
    if (n <= 16) {
        for (T* x : order) {
            const std::size_t at = placeOf(x);
            if (at == n || want[at] != n) continue;
            want[at] = placed++;
        }
    } else {
        std::unordered_map<const void*, std::size_t> at;
        at.reserve(n);
        for (std::size_t i = 0; i < n; ++i)
            at.emplace(now[i], i);
        for (T* x : order) {
            const auto found = at.find(x);
            if (found == at.end() || want[found->second] != n) continue;
            want[found->second] = placed++;
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (want[i] == n) want[i] = placed++;
    }
    // The turn that leaves the most elements in place.
    inPlace.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i)
        ++inPlace[(i + n - want[i]) % n];
    std::size_t turn = 0;
    for (std::size_t r = 1; r < n; ++r) {
        if (inPlace[r] > inPlace[turn]) turn = r;
    }
    const auto element = [&](std::size_t k) { return static_cast<T*>(const_cast<void*>(now[k])); };
    if (turn != 0) mark(element(turn), 0);
    // Per place read from the head: the element there and the place it belongs in.
    std::rotate(now.begin(), now.begin() + static_cast<std::ptrdiff_t>(turn), now.end());
    belongs.resize(n);
    for (std::size_t k = 0; k < n; ++k)
        belongs[k] = want[(turn + k) % n];
    const auto trade = [&](std::size_t k) {
        mark(element(k), 1);
        std::swap(now[0], now[k]);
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
        // The face last: it is a step further from the half-edge than its neighbour.
        if (h->Next() != nullptr && h->Next()->Vertex() == w && h->Face() != nullptr) return h;
        if (h->Mate() == nullptr) return nullptr;
        h = h->Mate()->Next();
    } while (h != nullptr && h != first);
    return nullptr;
}

// The elements with the shells they lie in, handed to order shell by shell in the order of
// the shells' first elements, each shell's in the order given: gathered in one list, not a
// list for each shell, as a read of a million shells of a face each would make.
template <class T, class Order>
void ByShell(const std::vector<T*>& elements, Order order) {
    std::unordered_map<const znShell*, std::size_t> at;
    std::vector<std::size_t> shellOf(elements.size());
    std::vector<znShell*> shells;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const auto [entry, made] = at.try_emplace(elements[i]->Shell(), shells.size());
        if (made) shells.push_back(elements[i]->Shell());
        shellOf[i] = entry->second;
    }
    std::vector<std::size_t> start(shells.size() + 1, 0);
    for (const std::size_t s : shellOf)
        ++start[s + 1];
    for (std::size_t s = 0; s < shells.size(); ++s)
        start[s + 1] += start[s];
    std::vector<T*> grouped(elements.size());
    std::vector<std::size_t> fill(start.begin(), start.end() - 1);
    for (std::size_t i = 0; i < elements.size(); ++i)
        grouped[fill[shellOf[i]]++] = elements[i];
    for (std::size_t s = 0; s < shells.size(); ++s)
        order(*shells[s], std::span<T* const>(grouped.data() + start[s], start[s + 1] - start[s]));
}

// The live elements of the ids, of each shell they lie in, handed to order shell by shell
// in the order of the shells' first elements.
template <class T, class Order>
void OrderOfShells(const znElHash& table, int kind, const std::vector<int>& ids, Order order) {
    std::vector<T*> elements;
    elements.reserve(ids.size());
    for (const int id : ids) {
        auto* x = static_cast<T*>(id > 0 ? table.Find(kind, id) : nullptr);
        if (x != nullptr && x->Shell() != nullptr) elements.push_back(x);
    }
    ByShell(elements, order);
}

}  // namespace

void OrderFaces(znShell& shell, std::span<znFace* const> order) {
    OrderRing(shell.FaceRing(), order, [](znFace* f, int relink) { Basic().Mrkfc(f, relink); });
}

void OrderEdges(znShell& shell, std::span<znEdge* const> order) {
    OrderRing(shell.EdgeRing(), order, [](znEdge* e, int relink) { Basic().Mrked(e, relink); });
}

void OrderVertices(znShell& shell, std::span<znVertex* const> order) {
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

namespace {

// Turns the ring read from head to its first made member, where the members run from it in
// the order they were made, as the rings of a read do: a walk or two, where sorting the
// members of a read of a million shells would take many.
template <class T, class Mark>
bool TurnToOldest(T* head, Mark mark) {
    if (head == nullptr) return true;
    T* oldest = head;
    for (T* x = head->Next(); x != nullptr; x = x->Next()) {
        if (x->Id() < oldest->Id()) oldest = x;
    }
    T* x = oldest;
    do {
        T* next = x->Next() != nullptr ? x->Next() : head;
        if (next != oldest && !(x->Id() < next->Id())) return false;
        x = next;
    } while (x != oldest);
    if (oldest != head) mark(oldest);
    return true;
}

}  // namespace

ShellHead NoteShellHead(const znModel& model) {
    const znShell* head = model.FirstShell();
    return {head != nullptr ? head->Id() : 0, model.IdCounter(ZN_KIND_SHELL)};
}

void HeadOnLastMade(znModel& model, const ShellHead& before) {
    znShell* head = model.FirstShell();
    // In a model that had none, the ring holds the part's own shells alone.
    if (head == nullptr || before.head <= 0) return;
    auto* from = static_cast<znShell*>(model.ElementTable()->Find(ZN_KIND_SHELL, before.head));
    // Taken away since: nothing tells where the shells made since begin.
    if (from == nullptr) return;
    const auto next = [head](znShell* x) { return x->Next() != nullptr ? x->Next() : head; };
    znShell* last = from;
    for (znShell* x = next(from); x != from && x->Id() > before.counter; x = next(x))
        last = x;
    if (last != head) Basic().Mrkshl(last);
}

void TurnToFirstMade(znModel& model) {
    if (!TurnToOldest(model.FirstShell(), [](znShell* s) { Basic().Mrkshl(s); }))
        TurnShells(model, ByAge(model.FirstShell()));
    if (!TurnToOldest(model.FirstGroup(), [](znGroup* g) { Basic().Mrkgrp(g); }))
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

namespace {

// The points a read keeps: all but those of removed.
std::vector<char> KeptPoints(const znArray<znPoint*>& points, const std::vector<int>& removed) {
    std::vector<char> keeps(static_cast<std::size_t>(points.Size()), 1);
    for (const int index : removed) {
        if (index >= 0 && index < points.Size()) keeps[static_cast<std::size_t>(index)] = 0;
    }
    return keeps;
}

// Where the loop of the run from begin passes from the start's first position to its
// second more than once, the positions after them up to the first that the other passes
// do not share, appended to tails and named in the start; a loop that passes there but
// once (almost every loop) takes none. The kept corners are gathered in corners, whose
// room is kept from run to run.
void TailOfRun(const znArray<int>& runs, int begin, const znArray<znPoint*>& points,
               const std::vector<char>& keeps, std::vector<znVector>& corners, LoopStart& start,
               std::vector<znVector>& tails) {
    if (start.face == 0) return;
    corners.clear();
    for (int i = begin; i < runs.Size() && runs[i] >= 0; ++i) {
        const int index = runs[i];
        if (index >= points.Size() || keeps[static_cast<std::size_t>(index)] == 0 ||
            points[index] == nullptr)
            continue;
        corners.push_back(points[index]->Position());
    }
    const std::size_t n = corners.size();
    if (n < 3 || !SamePosition(corners[0], start.first) || !SamePosition(corners[1], start.second))
        return;
    thread_local std::vector<std::size_t> others;
    others.clear();
    for (std::size_t r = 1; r < n; ++r) {
        if (SamePosition(corners[r], corners[0]) && SamePosition(corners[(r + 1) % n], corners[1]))
            others.push_back(r);
    }
    if (others.empty()) return;
    const std::size_t from = tails.size();
    std::size_t length = 2;
    for (; length < n && !others.empty(); ++length) {
        tails.push_back(corners[length]);
        std::erase_if(others, [&](std::size_t r) {
            return !SamePosition(corners[(r + length) % n], corners[length]);
        });
    }
    // A loop that runs round the same positions over and over: no corner tells its passes
    // apart, and any of them starts it alike.
    if (!others.empty()) {
        tails.resize(from);
        return;
    }
    start.tail = static_cast<int>(from);
    start.tailSize = static_cast<int>(tails.size() - from);
}

ShellOrder StartsOfRuns(const znArray<int>& runs, const znArray<znPoint*>& points,
                        const std::vector<char>& keeps) {
    ShellOrder order;
    std::size_t loops = 0;
    for (int i = 0; i < runs.Size(); ++i)
        loops += runs[i] >= 0 && (i == 0 || runs[i - 1] < 0) ? 1 : 0;
    order.starts.reserve(loops);
    std::vector<znVector> corners;
    for (int i = 0; i < runs.Size(); ++i) {
        if (runs[i] >= 0 && (i == 0 || runs[i - 1] < 0)) {
            order.starts.push_back(StartOfRun(runs, i, points, &keeps));
            TailOfRun(runs, i, points, keeps, corners, order.starts.back(), order.tails);
        }
    }
    return order;
}

}  // namespace

ShellOrder OrderOfRuns(const znArray<int>& runs, const znArray<znPoint*>& points,
                       const std::vector<int>& removed) {
    const std::vector<char> keeps = KeptPoints(points, removed);
    ShellOrder order = StartsOfRuns(runs, points, keeps);
    for (int i = 0; i < points.Size(); ++i) {
        if (keeps[static_cast<std::size_t>(i)] == 0) continue;
        if (const znVertex* v = VertexOf(points[i])) order.vertices.push_back(v->Id());
    }
    return order;
}

ShellOrder FaceOrderOfRuns(const znArray<int>& runs, const znArray<znPoint*>& points,
                           const std::vector<int>& removed) {
    return StartsOfRuns(runs, points, KeptPoints(points, removed));
}

namespace {

// The face the runs begin with where their faces are the faces of one shell in the order
// of its ring, from that face round, each of one loop starting at its run's first corner:
// as the builder of polygon sets makes them where the runs make one shell (the openings it
// makes after them stand before them in the ring). Null where they are not. A look along
// the ring, with none round each corner.
znFace* BuiltInOrderFrom(const znArray<int>& runs, const znArray<znPoint*>& points) {
    const auto pointAt = [&](int i) {
        const int index = runs[i];
        return index >= 0 && index < points.Size() ? points[index] : nullptr;
    };
    // Whether the face is of one loop that starts with the side from the corner at i.
    const auto opens = [&](const znFace* face, int i) {
        if (face->LoopRing() == nullptr || face->LoopRing()->Next() != nullptr) return false;
        const znHalfEdge* h = face->LoopRing()->FirstHalfEdge();
        return h != nullptr && h->Next() != nullptr && h->Vertex()->Point() == pointAt(i) &&
               h->Next()->Vertex()->Point() == pointAt(i + 1);
    };
    if (runs.Size() < 2 || runs[0] < 0 || runs[1] < 0) return nullptr;
    const znVertex* corner = VertexOf(pointAt(0));
    znFace* head = corner != nullptr && corner->Shell() != nullptr ? corner->Shell()->FaceRing() : nullptr;
    znFace* from = head;
    while (from != nullptr && !opens(from, 0))
        from = from->Next();
    if (from == nullptr) return nullptr;
    const znFace* face = from;
    for (int i = 0; i < runs.Size(); ++i) {
        if (runs[i] < 0 || (i > 0 && runs[i - 1] >= 0)) continue;
        if (face == nullptr) face = head;
        if ((face == from && i > 0) || i + 1 == runs.Size() || runs[i + 1] < 0 || !opens(face, i))
            return nullptr;
        face = face->Next();
    }
    return from;
}

}  // namespace

void MarkRunsAsBuilt(const znArray<int>& runs, const znArray<znPoint*>& points) {
    if (znFace* from = BuiltInOrderFrom(runs, points)) {
        // The ring turns to the first: the mark OrderFaces makes of a turn of the order.
        if (from != from->Shell()->FaceRing()) Basic().Mrkfc(from, 0);
        return;
    }
    const auto vertexAt = [&](int i) {
        const int index = runs[i];
        return index >= 0 && index < points.Size() ? VertexOf(points[index]) : nullptr;
    };
    std::vector<znFace*> faces;
    for (int i = 0; i + 1 < runs.Size(); ++i) {
        if (runs[i] < 0 || (i > 0 && runs[i - 1] >= 0) || runs[i + 1] < 0) continue;
        znHalfEdge* h = SideBetween(vertexAt(i), vertexAt(i + 1));
        if (h == nullptr) continue;
        if (h->Loop()->FirstHalfEdge() != h) Basic().Mrkhflp(h);
        if (h->Face()->Shell() != nullptr) faces.push_back(h->Face());
    }
    ByShell(faces, [](znShell& shell, std::span<znFace* const> f) { OrderFaces(shell, f); });
}

namespace {

// Marks each loop of the face to start where one of wanted (the starts of the face, in
// their order) says; the loops found for them go to loops. Each loop is walked once, its
// corners looked up by position where there are several starts: a face of many holes is
// not walked once for every hole.
void StartLoops(znFace& face, const LoopStart* const* wanted, std::size_t count,
                const std::vector<znVector>& tails, std::vector<znLoop*>& loops) {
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
            // The corners after the second, where the loop passes from the first to the
            // second more than once.
            const auto tailFits = [&](const LoopStart& start) {
                const znHalfEdge* at = h->Next();
                for (int t = 0; t < start.tailSize; ++t) {
                    at = at->Next();
                    if (at == nullptr ||
                        !SamePosition(at->Vertex()->Position(), tails[static_cast<std::size_t>(start.tail + t)]))
                        return false;
                }
                return true;
            };
            const auto take = [&](std::size_t k) {
                if (loops[k] != nullptr || !SamePosition(h->Next()->Vertex()->Position(), wanted[k]->second) ||
                    !tailFits(*wanted[k]))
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
    std::vector<znFace*> faces;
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
            StartLoops(*face, wanted.data(), wanted.size(), tails, loops);
            if (loops.size() > 1) TurnLoops(*face, loops);
            if (face->Shell() != nullptr) faces.push_back(face);
        }
        i = end;
    }
    ByShell(faces, [](znShell& shell, std::span<znFace* const> f) { OrderFaces(shell, f); });
    // The vertices and edges, shell by shell.
    OrderOfShells<znVertex>(table, ZN_KIND_VERTEX, vertices,
                            [](znShell& shell, std::span<znVertex* const> v) { OrderVertices(shell, v); });
    OrderOfShells<znEdge>(table, ZN_KIND_EDGE, edges,
                          [](znShell& shell, std::span<znEdge* const> e) { OrderEdges(shell, e); });
}

}  // namespace znExchange
