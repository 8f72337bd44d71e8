#include "znReplayJournal.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "znCurve.h"
#include "znEdge.h"
#include "znElHash.h"
#include "znFace.h"
#include "znGeomData.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znModel.h"
#include "znPoint.h"
#include "znShape.h"
#include "znShell.h"
#include "znSurface.h"
#include "znVertex.h"

namespace {

std::uint64_t KeyOf(int kind, int id) {
    return static_cast<std::uint64_t>(kind) << 32 | static_cast<std::uint32_t>(id);
}

int KindOf(std::uint64_t key) {
    return static_cast<int>(key >> 32);
}

int IdOf(std::uint64_t key) {
    return static_cast<int>(static_cast<std::uint32_t>(key));
}

std::int64_t NowId(const znElem* e) {
    return e != nullptr ? e->Id() : -1;
}

// The fields of an element of the kind that Unchanged compares, by the ids idOf gives the
// elements they name; returns how many.
template <class IdOfElem>
int FieldsOf(const znElem& e, int kind, IdOfElem idOf, std::int64_t* out) {
    switch (kind) {
        case ZN_KIND_VERTEX:
            out[0] = idOf(static_cast<const znVertex&>(e).HalfEdge());
            return 1;
        case ZN_KIND_LOOP:
            out[0] = idOf(static_cast<const znLoop&>(e).FirstHalfEdge());
            return 1;
        case ZN_KIND_POINT: {
            const znVector& at = static_cast<const znPoint&>(e).Position();
            for (int i = 0; i < 3; ++i) {
                const double c = at[i];
                std::memcpy(&out[i], &c, sizeof c);
            }
            return 3;
        }
        case ZN_KIND_HALF_EDGE: {
            const auto& h = static_cast<const znHalfEdge&>(e);
            out[0] = idOf(h.Loop());
            out[1] = idOf(h.Edge());
            out[2] = idOf(h.Vertex());
            out[3] = idOf(h.Next());
            return 4;
        }
        default:
            return 0;
    }
}

std::uint64_t Mix(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    return x ^ (x >> 33);
}

// One element's share of the digest: its kind and id, and a half-edge's links.
std::uint64_t Share(std::uint64_t key, const std::int64_t* fields) {
    std::uint64_t one = Mix(key);
    if (KindOf(key) != ZN_KIND_HALF_EDGE) return one;
    for (int j = 0; j < 4; ++j) {
        const std::uint64_t id =
            fields[j] < 0 ? 0xffffffffULL : static_cast<std::uint32_t>(fields[j]);
        one = Mix(one ^ id);
    }
    return one;
}

// The shells an element of the model at rest lies in: up to three (a half-edge's vertex,
// loop and edge may lie in different shells of a damaged model), 0 for none.
void ShellsNow(const znElem& e, int* out) {
    out[0] = out[1] = out[2] = 0;
    auto shellId = [](const znElem* shell) { return shell != nullptr ? shell->Id() : 0; };
    switch (e.Type()) {
        case ZN_KIND_VERTEX:
        case ZN_KIND_EDGE:
        case ZN_KIND_FACE:
            out[0] = shellId(static_cast<const znRingNode&>(e).Parent());
            return;
        case ZN_KIND_LOOP:
            if (const znFace* f = static_cast<const znLoop&>(e).Face()) out[0] = shellId(f->Shell());
            return;
        case ZN_KIND_SHELL:
            out[0] = e.Id();
            return;
        case ZN_KIND_SS:
        case ZN_KIND_CS:
            out[0] = shellId(static_cast<const znShapeElem&>(e).Shell());
            return;
        case ZN_KIND_POINT:
        case ZN_KIND_CURVE:
        case ZN_KIND_SURFACE: {
            const znElem* link = static_cast<const znGeomElem&>(e).Link();
            if (link != nullptr && (link->Type() == ZN_KIND_VERTEX || link->Type() == ZN_KIND_EDGE ||
                                    link->Type() == ZN_KIND_FACE))
                out[0] = shellId(static_cast<const znRingNode*>(link)->Parent());
            return;
        }
        case ZN_KIND_HALF_EDGE: {
            const auto& h = static_cast<const znHalfEdge&>(e);
            if (h.Vertex() != nullptr) out[0] = shellId(h.Vertex()->Shell());
            if (h.Loop() != nullptr && h.Loop()->Face() != nullptr)
                out[1] = shellId(h.Loop()->Face()->Shell());
            if (h.Edge() != nullptr) out[2] = shellId(h.Edge()->Shell());
            return;
        }
        default:
            return;
    }
}

const znShell* ShellOfHalfEdge(const znHalfEdge* h) {
    const znLoop* l = h->Loop();
    const znFace* f = l != nullptr ? l->Face() : nullptr;
    return f != nullptr ? f->Shell() : nullptr;
}

std::uint64_t AddressKey(const znElem* elem) {
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(elem));
}

}  // namespace

template <class Value>
std::size_t znGenerationMap<Value>::Home(std::uint64_t key) const {
    return static_cast<std::size_t>(Mix(key)) & (slots_.size() - 1);
}

template <class Value>
void znGenerationMap<Value>::Grow() {
    std::vector<Slot> old(slots_.empty() ? 64 : slots_.size() * 2);
    old.swap(slots_);
    const std::uint32_t generation = generation_;
    for (Slot& slot : old) {
        if (slot.generation != generation) continue;
        std::size_t i = Home(slot.key);
        while (slots_[i].generation == generation)
            i = (i + 1) & (slots_.size() - 1);
        slots_[i] = std::move(slot);
    }
}

template <class Value>
std::pair<Value*, bool> znGenerationMap<Value>::Emplace(std::uint64_t key) {
    if (2 * (count_ + 1) > slots_.size()) Grow();
    std::size_t i = Home(key);
    while (slots_[i].generation == generation_) {
        if (slots_[i].key == key) return {&slots_[i].value, false};
        i = (i + 1) & (slots_.size() - 1);
    }
    slots_[i].key = key;
    slots_[i].generation = generation_;
    slots_[i].value = Value{};
    ++count_;
    return {&slots_[i].value, true};
}

template <class Value>
Value* znGenerationMap<Value>::Find(std::uint64_t key) {
    return const_cast<Value*>(static_cast<const znGenerationMap&>(*this).Find(key));
}

template <class Value>
const Value* znGenerationMap<Value>::Find(std::uint64_t key) const {
    if (count_ == 0) return nullptr;
    std::size_t i = Home(key);
    while (slots_[i].generation == generation_) {
        if (slots_[i].key == key) return &slots_[i].value;
        i = (i + 1) & (slots_.size() - 1);
    }
    return nullptr;
}

template <class Value>
void znGenerationMap<Value>::Clear() {
    count_ = 0;
    if (++generation_ != 0) return;
    // Once in four billion clears the generations start over.
    for (Slot& slot : slots_)
        slot.generation = 0;
    generation_ = 1;
}

std::pair<std::uint32_t*, bool> znKeyIndex::Emplace(int kind, int id, int live) {
    if (kind >= 0 && kind < kKinds && id >= 0) {
        std::vector<Entry>& row = rows_[kind];
        const auto at = static_cast<std::size_t>(id);
        // A row at most four times the model (and a page) long.
        const std::size_t bound = 4 * static_cast<std::size_t>(std::max(live, 0)) + 4096;
        if (at >= row.size() && at < bound) row.resize(std::min(bound, std::max(at + 1, 2 * row.size())));
        if (at < row.size()) {
            Entry& entry = row[at];
            if (entry.generation == generation_) return {&entry.value, false};
            entry = Entry{generation_, 0};
            return {&entry.value, true};
        }
    }
    return rest_.Emplace(KeyOf(kind, id));
}

void znKeyIndex::Clear() {
    rest_.Clear();
    if (++generation_ != 0) return;
    // Once in four billion clears the generations start over.
    for (std::vector<Entry>& row : rows_) {
        for (Entry& entry : row)
            entry.generation = 0;
    }
    generation_ = 1;
}

znReplayJournal::znReplayJournal(znModel& model)
    : model_(model), table_(*model.ElementTable()), scope_(this) {
    digest_ = znElementsDigest(model);
}

bool znReplayJournal::ShellsSuffice() {
    if (shellsKnown_) return shellsSuffice_;
    shellsKnown_ = true;
    shellsSuffice_ = true;
    const znArray<znShell*> shells = model_.GetShells();
    for (int i = 0; i < shells.Size() && shellsSuffice_; ++i)
        shellsSuffice_ = Keeps(*shells[i]);
    return shellsSuffice_;
}

znReplayJournal::~znReplayJournal() = default;

void znReplayJournal::Begin(bool watched) {
    watched_ = watched;
    zn_ChangeWatch = watched ? this : nullptr;
    notes_.clear();
    noted_.Clear();
    left_.Clear();
    traded_.Clear();
    tradedElems_.clear();
    shells_.clear();
    unchanged_ = true;
    renamed_ = false;
}

std::int64_t znReplayJournal::StartId(const znElem* elem) const {
    if (elem == nullptr) return -1;
    // An element that left the table may be freed already, and one that traded its id has
    // another now: each told its id when it did. Where one place in memory did both, the
    // element the replay found there did the first.
    const Left* left = left_.Find(AddressKey(elem));
    const Traded* traded = traded_.Find(AddressKey(elem));
    if (left != nullptr && (traded == nullptr || left->seq < traded->seq)) return IdOf(left->key);
    if (traded != nullptr) return traded->id;
    return elem->Id();
}

bool znReplayJournal::Alive(const znElem* elem) const {
    if (elem == nullptr) return false;
    // One that left may be freed already; it is asked only where it came back under the
    // kind and id it left under, which the table answers without asking it.
    const Left* left = left_.Find(AddressKey(elem));
    return left == nullptr || table_.Find(KindOf(left->key), IdOf(left->key)) == elem;
}

void znReplayJournal::Note(int kind, int id, bool linked) {
    const auto [at, fresh] = noted_.Emplace(kind, id, table_.LiveCount());
    if (!fresh) {
        if (linked) notes_[*at].linked = true;
        return;
    }
    *at = static_cast<std::uint32_t>(notes_.size());
    const std::uint64_t key = KeyOf(kind, id);
    Before& b = notes_.emplace_back();
    b.key = key;
    b.linked = linked;
    const znElem* e = table_.Find(kind, id);
    if (e == nullptr) return;
    b.present = true;
    FieldsOf(*e, kind, [this](const znElem* x) { return StartId(x); }, b.fields);
    // The elements it lies in through may be freed already: only those alive are asked, and
    // a shell's id is had as StartId has it.
    auto alive = [this](const znElem* x) { return Alive(x); };
    auto shellId = [this](const znElem* x) { return static_cast<int>(std::max<std::int64_t>(StartId(x), 0)); };
    switch (kind) {
        case ZN_KIND_VERTEX:
        case ZN_KIND_EDGE:
        case ZN_KIND_FACE:
            b.shells[0] = shellId(static_cast<const znRingNode*>(e)->Parent());
            break;
        case ZN_KIND_LOOP:
            if (const znFace* f = static_cast<const znLoop*>(e)->Face(); alive(f))
                b.shells[0] = shellId(f->Shell());
            break;
        case ZN_KIND_SHELL:
            b.shells[0] = id;
            break;
        case ZN_KIND_SS:
        case ZN_KIND_CS:
            b.shells[0] = shellId(static_cast<const znShapeElem*>(e)->Shell());
            break;
        case ZN_KIND_POINT:
        case ZN_KIND_CURVE:
        case ZN_KIND_SURFACE:
            if (const znElem* link = static_cast<const znGeomElem*>(e)->Link(); alive(link)) {
                const int k = link->Type();
                if (k == ZN_KIND_VERTEX || k == ZN_KIND_EDGE || k == ZN_KIND_FACE)
                    b.shells[0] = shellId(static_cast<const znRingNode*>(link)->Parent());
            }
            break;
        case ZN_KIND_HALF_EDGE: {
            const auto* h = static_cast<const znHalfEdge*>(e);
            if (alive(h->Vertex())) b.shells[0] = shellId(h->Vertex()->Shell());
            if (alive(h->Loop()) && alive(h->Loop()->Face()))
                b.shells[1] = shellId(h->Loop()->Face()->Shell());
            if (alive(h->Edge())) b.shells[2] = shellId(h->Edge()->Shell());
            break;
        }
        default:
            break;
    }
}

void znReplayJournal::Changing(const znElem& elem) {
    const int kind = elem.Type();
    const int id = elem.Id();
    if (id <= 0 || table_.Find(kind, id) != &elem) return;
    // A point data is told of only when its position changes.
    const bool moved = kind == ZN_KIND_PT_DATA;
    Note(kind, id, !moved);
    if (!moved) return;
    // The points on the data move with it.
    const znRingNode* first = static_cast<const znGeomData&>(elem).Ring();
    const znGeomElem* p = static_cast<const znGeomElem*>(first);
    for (int left = table_.LiveCount(); p != nullptr && left > 0; --left) {
        if (p->Id() > 0 && table_.Find(p->Type(), p->Id()) == p) Note(p->Type(), p->Id(), false);
        p = p->DataNext();
        if (p == first) break;
    }
}

void znReplayJournal::Moving(const znElem& shell) {
    const int id = shell.Id();
    if (id <= 0 || table_.Find(ZN_KIND_SHELL, id) != &shell) return;
    Note(ZN_KIND_SHELL, id, false);
}

void znReplayJournal::Entering(const znElHash& table, const znElem&, int kind, int id) {
    if (&table != &table_) return;
    Note(kind, id, true);
}

void znReplayJournal::Leaving(const znElHash& table, const znElem& elem) {
    if (&table != &table_) return;
    const int kind = elem.Type();
    const int id = elem.Id();
    if (table_.Find(kind, id) != &elem) return;
    Note(kind, id, true);
    const auto [left, fresh] = left_.Emplace(AddressKey(&elem));
    if (fresh) *left = Left{KeyOf(kind, id), ++seq_};
}

void znReplayJournal::Trading(const znElHash& table, const znElem& a, const znElem& b) {
    if (&table != &table_) return;
    Changing(a);
    Changing(b);
    for (const znElem* e : {&a, &b}) {
        const auto [traded, fresh] = traded_.Emplace(AddressKey(e));
        if (!fresh) continue;
        *traded = Traded{e->Id(), ++seq_};
        tradedElems_.push_back(e);
    }
    // The half-edges of two loops keep naming the loop objects, which trade ids; in the
    // middle of an operation their rings may be half made, so they are noted at Settle.
    if (a.Type() != ZN_KIND_LOOP) renamed_ = true;
}

void znReplayJournal::Settle() {
    shells_.clear();
    zn_ChangeWatch = this;
    if (!watched_) {
        digest_ = znElementsDigest(model_);
        const znArray<znShell*> shells = model_.GetShells();
        for (int i = 0; i < shells.Size(); ++i)
            shells_.push_back(shells[i]);
        std::sort(shells_.begin(), shells_.end(),
                  [](const znShell* a, const znShell* b) { return a->Id() < b->Id(); });
        // Tested again when a watched replay needs it.
        shellsKnown_ = false;
        return;
    }
    // The half-edges of loops that traded ids, which name them still: untouched, they are
    // as the replay found them but for the id of their loop, which StartId knows.
    for (const znElem* elem : tradedElems_) {
        if (!Alive(elem) || elem->Type() != ZN_KIND_LOOP ||
            table_.Find(ZN_KIND_LOOP, elem->Id()) != elem)
            continue;
        const znHalfEdge* first = static_cast<const znLoop*>(elem)->FirstHalfEdge();
        const znHalfEdge* h = first;
        for (int left = table_.LiveCount(); h != nullptr && left > 0; --left) {
            if (h->Id() > 0 && table_.Find(ZN_KIND_HALF_EDGE, h->Id()) == h)
                Note(ZN_KIND_HALF_EDGE, h->Id(), true);
            h = h->Next();
            if (h == first) break;
        }
    }
    shellsSeen_.Clear();
    shellsLinked_.Clear();
    // Nearly every element a replay touches lies in the shell the one before it lies in.
    int lastSeen = 0;
    int lastLinked = 0;
    auto addShell = [&](int id, bool linked) {
        if (id <= 0) return;
        if (linked && id != lastLinked) {
            lastLinked = id;
            shellsLinked_.Emplace(static_cast<std::uint64_t>(id));
        }
        if (id == lastSeen) return;
        lastSeen = id;
        if (!shellsSeen_.Emplace(static_cast<std::uint64_t>(id)).second) return;
        if (znElem* s = table_.Find(ZN_KIND_SHELL, id)) shells_.push_back(static_cast<znShell*>(s));
    };
    for (const Before& b : notes_) {
        const std::uint64_t key = b.key;
        const znElem* e = table_.Find(KindOf(key), IdOf(key));
        std::int64_t now[4] = {};
        int count = 0;
        if (e != nullptr) count = FieldsOf(*e, KindOf(key), NowId, now);
        if (b.present != (e != nullptr) ||
            (e != nullptr && !std::equal(now, now + count, b.fields)))
            unchanged_ = false;
        if (b.present) digest_ -= Share(key, b.fields);
        if (e != nullptr) digest_ += Share(key, now);
        for (const int id : b.shells)
            addShell(id, b.linked);
        if (e != nullptr) {
            int shells[3];
            ShellsNow(*e, shells);
            for (const int id : shells)
                addShell(id, b.linked);
        }
    }
    if (renamed_) {
        unchanged_ = false;
        digest_ = znElementsDigest(model_);
    }
    // In the order of their ids, so that the first lack found does not hang on the order
    // the replay touched them in.
    std::sort(shells_.begin(), shells_.end(),
              [](const znShell* a, const znShell* b) { return a->Id() < b->Id(); });
    if (!shellsKnown_) return;
    // Where the replay only moved what the shells hold, their elements name what they named.
    for (std::size_t i = 0; i < shells_.size() && shellsSuffice_; ++i) {
        if (shellsLinked_.Find(static_cast<std::uint64_t>(shells_[i]->Id())) != nullptr)
            shellsSuffice_ = Keeps(*shells_[i]);
    }
}

bool znReplayJournal::Keeps(const znShell& shell) const {
    // Every walk is bounded: a damaged ring may not close.
    const int bound = table_.LiveCount() + 1;
    const znShell* s = &shell;
    std::unordered_map<const znGeomData*, std::unordered_set<const znGeomElem*>> rings;
    auto pointKept = [&](const znVertex& v) {
        const znPoint* p = v.Point();
        if (p == nullptr) return true;
        if (p->Link() != &v) return false;
        const znGeomData* d = p->GeomData();
        if (d == nullptr) return true;
        // A point alone on its data, as nearly all are.
        if (p->DataNext() == p && p->DataPrev() == p && d->Ring() == p) return true;
        auto [it, fresh] = rings.try_emplace(d);
        if (fresh) {
            const auto* first = static_cast<const znGeomElem*>(d->Ring());
            const znGeomElem* q = first;
            for (int left = bound; q != nullptr && left > 0; --left) {
                it->second.insert(q);
                q = q->DataNext();
                if (q == first) break;
            }
        }
        return it->second.count(p) != 0;
    };
    auto inShell = [s](const znElem* e, const znShell* of) { return e == nullptr || of == s; };
    int left = bound;
    for (const znVertex* v = shell.VertexRing(); v != nullptr; v = v->Next()) {
        if (--left < 0 || v->Shell() != s) return false;
        const znHalfEdge* h = v->HalfEdge();
        if (h != nullptr && ShellOfHalfEdge(h) != s) return false;
        if (!pointKept(*v)) return false;
    }
    for (const znEdge* e = shell.EdgeRing(); e != nullptr; e = e->Next()) {
        if (--left < 0 || e->Shell() != s) return false;
        for (const znHalfEdge* h : {e->FirstHalfEdge(), e->SecondHalfEdge()}) {
            if (h == nullptr) continue;
            if (ShellOfHalfEdge(h) != s) return false;
            if (!inShell(h->Vertex(), h->Vertex() != nullptr ? h->Vertex()->Shell() : nullptr))
                return false;
        }
        if (e->Curve() != nullptr && e->Curve()->Link() != e) return false;
    }
    for (const znFace* f = shell.FaceRing(); f != nullptr; f = f->Next()) {
        if (--left < 0 || f->Shell() != s) return false;
        for (const znLoop* l = f->LoopRing(); l != nullptr; l = l->Next()) {
            if (--left < 0 || l->Face() != f) return false;
            const znHalfEdge* first = l->FirstHalfEdge();
            for (const znHalfEdge* h = first; h != nullptr;) {
                if (--left < 0 || h->Loop() != l) return false;
                if (!inShell(h->Vertex(), h->Vertex() != nullptr ? h->Vertex()->Shell() : nullptr))
                    return false;
                if (!inShell(h->Edge(), h->Edge() != nullptr ? h->Edge()->Shell() : nullptr))
                    return false;
                h = h->Next();
                if (h == first) break;
            }
        }
    }
    return true;
}

std::vector<std::int64_t> znElementsPrint(const znModel& model) {
    const znElHash& table = *model.ElementTable();
    std::vector<std::int64_t> print;
    print.reserve(static_cast<std::size_t>(table.LiveCount()) * 2);
    for (int slot = 1; slot < table.Size(); ++slot) {
        const znElem* e = table.SlotAt(slot);
        if (e == nullptr) continue;
        const int kind = e->Type();
        std::int64_t fields[4];
        const int n = FieldsOf(*e, kind, NowId, fields);
        print.push_back(static_cast<std::int64_t>(KeyOf(kind, e->Id())));
        print.insert(print.end(), fields, fields + n);
    }
    return print;
}

namespace {

// How many fields follow an element's key in a print.
int FieldCount(std::int64_t key) {
    switch (KindOf(static_cast<std::uint64_t>(key))) {
        case ZN_KIND_VERTEX:
        case ZN_KIND_LOOP:
            return 1;
        case ZN_KIND_POINT:
            return 3;
        case ZN_KIND_HALF_EDGE:
            return 4;
        default:
            return 0;
    }
}

// The print's rows, where each begins, in the order of their keys.
std::vector<std::size_t> RowsByKey(const std::vector<std::int64_t>& print) {
    std::vector<std::size_t> rows;
    for (std::size_t k = 0; k < print.size(); k += 1 + static_cast<std::size_t>(FieldCount(print[k])))
        rows.push_back(k);
    std::sort(rows.begin(), rows.end(), [&](std::size_t a, std::size_t b) {
        return static_cast<std::uint64_t>(print[a]) < static_cast<std::uint64_t>(print[b]);
    });
    return rows;
}

}  // namespace

bool znSameElements(const std::vector<std::int64_t>& a, const std::vector<std::int64_t>& b) {
    if (a == b) return true;
    // The table may hold the same elements in other slots.
    if (a.size() != b.size()) return false;
    const std::vector<std::size_t> ra = RowsByKey(a);
    const std::vector<std::size_t> rb = RowsByKey(b);
    if (ra.size() != rb.size()) return false;
    for (std::size_t i = 0; i < ra.size(); ++i) {
        const auto na = static_cast<std::ptrdiff_t>(1 + FieldCount(a[ra[i]]));
        const auto nb = static_cast<std::ptrdiff_t>(1 + FieldCount(b[rb[i]]));
        const auto ia = a.begin() + static_cast<std::ptrdiff_t>(ra[i]);
        const auto ib = b.begin() + static_cast<std::ptrdiff_t>(rb[i]);
        if (!std::equal(ia, ia + na, ib, ib + nb)) return false;
    }
    return true;
}

namespace {

// The sum over the model's elements of one number each, which share makes of an element's
// key and of the fields FieldsOf gives where fielded asks for them: whatever order the table
// holds the elements in.
template <class Fielded, class ShareOf>
std::uint64_t SumOverElements(const znModel& model, Fielded fielded, ShareOf share) {
    std::uint64_t sum = 0;
    const znElHash& table = *model.ElementTable();
    for (int slot = 1; slot < table.Size(); ++slot) {
        const znElem* e = table.SlotAt(slot);
        if (e == nullptr) continue;
        const int kind = e->Type();
        std::int64_t fields[4] = {};
        const int n = fielded(kind) ? FieldsOf(*e, kind, NowId, fields) : 0;
        sum += share(KeyOf(kind, e->Id()), fields, n);
    }
    return sum;
}

}  // namespace

std::uint64_t znElementsDigest(const znModel& model) {
    return SumOverElements(
        model, [](int kind) { return kind == ZN_KIND_HALF_EDGE; },
        [](std::uint64_t key, const std::int64_t* fields, int) { return Share(key, fields); });
}

std::uint64_t znElementsPrintDigest(const znModel& model) {
    return SumOverElements(
        model, [](int) { return true; },
        [](std::uint64_t key, const std::int64_t* fields, int n) {
            std::uint64_t one = Mix(key);
            for (int j = 0; j < n; ++j)
                one = Mix(one ^ static_cast<std::uint64_t>(fields[j]));
            return one;
        });
}
