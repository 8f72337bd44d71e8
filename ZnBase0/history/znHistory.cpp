// The history: construction, state and the step controls. The recorders live beside the
// records they make.
#include "znHistory.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "znModel.h"
#include "znOpAttr.h"

namespace {

constexpr const char* kUnit = "znHistory";

constexpr int kLineOpenOpened = 1415;
constexpr int kLineOpenLocked = 1417;
constexpr int kLineReopenOpened = 1446;
constexpr int kLineReopenLocked = 1448;
constexpr int kLineReopenRoot = 1454;
constexpr int kLineCloseClosed = 1471;
constexpr int kLineCloseLocked = 1473;
constexpr int kLineCancelClosed = 1503;
constexpr int kLineCancelLocked = 1505;
constexpr int kLinePruneOpened = 1530;
constexpr int kLinePruneLocked = 1532;
constexpr int kLineMergeOpened = 1589;
constexpr int kLineMergeLocked = 1591;
constexpr int kLineBackOpened = 1655;
constexpr int kLineBackLocked = 1657;
constexpr int kLineBackRoot = 1662;
constexpr int kLineForwardOpened = 1689;
constexpr int kLineForwardLocked = 1691;
constexpr int kLineForwardLeaf = 1696;
constexpr int kLineNextMarkClosed = 1723;
constexpr int kLineNextMarkLocked = 1725;
constexpr int kLineRemoveMarkClosed = 1751;
constexpr int kLineRemoveMarkLocked = 1753;
constexpr int kLineDropClosed = 1795;
constexpr int kLineDropLocked = 1797;
constexpr int kLineDropNoMark = 1800;

// The kinds that carry ids, each with its entry kind - 16 in a node's id table.
constexpr int kCountedKinds[znModel::kIdCounters] = {
    ZN_KIND_GROUP,     ZN_KIND_SHELL,  ZN_KIND_FACE,    ZN_KIND_LOOP,    ZN_KIND_EDGE,
    ZN_KIND_HALF_EDGE, ZN_KIND_VERTEX, ZN_KIND_SS,      ZN_KIND_CS,      ZN_KIND_SURFACE,
    ZN_KIND_CURVE,     ZN_KIND_POINT,  ZN_KIND_SF_DATA, ZN_KIND_CV_DATA, ZN_KIND_PT_DATA,
};

// Holds the history in a state for the life of the scope and restores the state it
// found, however the scope is left.
class StateScope {
  public:
    StateScope(znHistory& history, int state) : history_(history), entry_(history.State()) {
        history.SetState(state);
    }
    ~StateScope() { history_.SetState(entry_); }
    StateScope(const StateScope&) = delete;
    StateScope& operator=(const StateScope&) = delete;

  private:
    znHistory& history_;
    int entry_;
};

// The NOP record's value when the record is a live mark (> 0), else 0.
int LiveMark(const znOpData& record) {
    if (record.Index() != ZN_OP_NOP) return 0;
    const int value = static_cast<const znOpNop&>(record).Value();
    return value > 0 ? value : 0;
}

}  // namespace

// ---- construction -------------------------------------------------------------------------

znHistory::znHistory(int mode, znModel* model) : model_(model) {
    SetFlags(static_cast<std::uint32_t>(mode & 3) << 8);
    if (model_ != nullptr) model_->SetHistory(this);
    znHistoryNode* first = new znHistoryNode(this);
    NumberNode(first);
}

znHistory::~znHistory() {
    if (first_ != nullptr) DeleteChain(first_);
    first_ = nullptr;
    current_ = nullptr;
    if (model_ != nullptr && model_->History() == this) model_->SetHistory(nullptr);
}

znHistory* znHistory::Create(znModel* model) {
    ZN_ASSERT(model != nullptr && model->History() == nullptr, "znHistory", 60);
    auto* history = new znHistory(1, model);
    history->SetId(2);
    model->SetFlags((model->Flags() & ~0x300u) | 0x100u);
    CountersToTable(*model, history->first_->IdTable());
    return history;
}

void znHistory::Delete(znModel* model) {
    if (model == nullptr || model->History() == nullptr) return;
    delete model->History();
    model->SetFlags(model->Flags() & ~0x300u);
}

void znHistory::SetState(int state) {
    SetFlags((Flags() & ~0xC00u) | (static_cast<std::uint32_t>(state & 3) << 10));
}

void znHistory::SetTemporary(bool on) {
    SetFlags(on ? (Flags() | kTemporary) : (Flags() & ~kTemporary));
}

void znHistory::SetCancellable(bool on) {
    SetFlags(on ? (Flags() | kCancellable) : (Flags() & ~kCancellable));
}

void znHistory::NumberNode(znHistoryNode* node) {
    nodeCounter_ += 1;
    node->SetId(nodeCounter_);
}

void znHistory::CountersToTable(const znModel& model, int* table) {
    for (int kind : kCountedKinds)
        table[kind - znHistoryNode::kFirstTableKind] = model.IdCounter(kind);
}

void znHistory::TableToCounters(const int* table, znModel& model) {
    for (int kind : kCountedKinds)
        model.SetIdCounter(kind, table[kind - znHistoryNode::kFirstTableKind]);
}

// ---- chain helpers ------------------------------------------------------------------------

void znHistory::DeleteChain(znHistoryNode* node) {
    if (node == nullptr) return;
    if (node->Prev() != nullptr && node->Prev()->Next() == node) node->Prev()->SetNext(nullptr);
    node->SetPrev(nullptr);
    znHistoryNode* last = node;
    while (last->Next() != nullptr)
        last = last->Next();
    // Newest first: each deletion leaves the chain before it whole.
    for (;;) {
        znHistoryNode* prev = last->Prev();
        if (last->Aside() != nullptr) DeleteChain(last->Aside());
        last->SetAside(nullptr);
        delete last;
        if (last == node) break;
        last = prev;
    }
}

void znHistory::PruneForward(int count) {
    znHistoryNode* keep = current_;
    for (int i = 0; i < count && keep != nullptr; ++i)
        keep = keep->Next();
    if (keep != nullptr) DeleteChain(keep->Next());
}

namespace {

// How many records ahead of the one replaying the replay loops fetch.
constexpr int kReplayAhead = 8;

// The seams of a node that a replay passes, and the model whose counters they set. A
// history without a model (tests of the bare chain) has no counters to set.
class SeamWalk {
  public:
    SeamWalk(const znHistoryNode& node, znModel* model) : seams_(node.Seams()), model_(model) {}

    // Going forward, the seams at index, oldest first: the last one leaves the counters
    // where the step that begins there found them.
    void Forward(int index) const {
        if (model_ == nullptr) return;
        for (const znHistoryNode::Seam& seam : seams_) {
            if (seam.at == index) znHistory::TableToCounters(seam.ids, *model_);
        }
    }
    // The nearest index past `index` (before it, going backward) that a seam lies at, or
    // past every record: the indices between have nothing to walk.
    int NextAfter(int index) const {
        int next = INT_MAX;
        for (const znHistoryNode::Seam& seam : seams_) {
            if (seam.at > index && seam.at < next) next = seam.at;
        }
        return next;
    }
    int NextBefore(int index) const {
        int next = INT_MIN;
        for (const znHistoryNode::Seam& seam : seams_) {
            if (seam.at < index && seam.at > next) next = seam.at;
        }
        return next;
    }
    // Going backward, the same seams newest first: the counters end where the step before
    // them left them.
    void Backward(int index) const {
        if (model_ == nullptr) return;
        for (auto it = seams_.rbegin(); it != seams_.rend(); ++it) {
            if (it->at == index) znHistory::TableToCounters(it->ids, *model_);
        }
    }

  private:
    const std::vector<znHistoryNode::Seam>& seams_;
    znModel* model_;
};

// The model's counters as a replay found them, put back when the replay fails: the records
// it took back have left the elements as they were, and the counters go with them.
class CountersOnFailure {
  public:
    explicit CountersOnFailure(znModel* model) : model_(model) {
        if (model_ != nullptr) znHistory::CountersToTable(*model_, saved_);
    }
    void Restore() const {
        if (model_ != nullptr) znHistory::TableToCounters(saved_, *model_);
    }

  private:
    znModel* model_;
    int saved_[znHistoryNode::kIdTableSize] = {};
};

}  // namespace

void znHistory::UndoRecords(znHistoryNode& node) {
    const int count = node.RecordCount();
    const SeamWalk seams(node, model_);
    const CountersOnFailure counters(model_);
    int i = count - 1;
    try {
        seams.Backward(count);
        int seamAt = seams.NextBefore(count);
        for (; i >= 0; --i) {
            const znRefPtr* records = node.Records().Data();
            // Each record is read just once, at its turn: fetch it while the ones before
            // it replay (records of different sizes live in different pools, so the
            // hardware's stride detection does not follow them).
            if (i >= kReplayAhead) __builtin_prefetch(records[i - kReplayAhead].Get());
            // The history is locked for the replay, so the node keeps every record it
            // holds: no reference of our own is needed.
            records[i]->Undo();
            if (i == seamAt) {
                seams.Backward(i);
                seamAt = seams.NextBefore(i);
            }
        }
    } catch (...) {
        // Record i changed nothing; bring the ones after it back to the node's state. A
        // record that cannot be replayed (a damaged file can give one a way back that
        // does not fit) is passed over, so that it does not keep the others from theirs.
        for (int j = i + 1; j < count; ++j) {
            seams.Forward(j);
            try {
                node.Records()[j]->Redo();
            } catch (...) {
                lastRefusalWhole_ = false;
            }
        }
        counters.Restore();
        throw;
    }
}

void znHistory::RedoRecords(znHistoryNode& node) {
    const int count = node.RecordCount();
    const SeamWalk seams(node, model_);
    const CountersOnFailure counters(model_);
    int i = 0;
    try {
        for (int seamAt = seams.NextAfter(-1); i < count; ++i) {
            if (i == seamAt) {
                seams.Forward(i);
                seamAt = seams.NextAfter(i);
            }
            const znRefPtr* records = node.Records().Data();
            if (i + kReplayAhead < count) __builtin_prefetch(records[i + kReplayAhead].Get());
            // The history is locked for the replay, so the node keeps every record it
            // holds: no reference of our own is needed.
            records[i]->Redo();
        }
        seams.Forward(count);
    } catch (...) {
        // A record that cannot be taken back is passed over: the ones before it are still
        // taken back, each checked as it goes, so that a refused read of a damaged file
        // leaves no more of itself than that record.
        for (int j = i - 1; j >= 0; --j) {
            try {
                node.Records()[j]->Undo();
            } catch (...) {
                lastRefusalWhole_ = false;
            }
            seams.Backward(j);
        }
        counters.Restore();
        throw;
    }
}

// ---- controls -----------------------------------------------------------------------------

void znHistory::CheckClosed(int lineOpened, int lineLocked) const {
    const int state = State();
    if (state == kOpen) throw znErrHstOpened(kUnit, lineOpened);
    if (state == kLocked) throw znErrHstLocked(kUnit, lineLocked);
}

void znHistory::CheckOpen(int lineClosed, int lineLocked) const {
    const int state = State();
    if (state == kClosed) throw znErrHstClosed(kUnit, lineClosed);
    if (state == kLocked) throw znErrHstLocked(kUnit, lineLocked);
}

void znHistory::Open(int keep) {
    CheckClosed(kLineOpenOpened, kLineOpenLocked);
    znHistoryNode* base = current_;
    if (keep) {
        base->SetAside(base->Next());
        base->SetNext(nullptr);
    } else {
        PruneForward(0);
    }
    try {
        NumberNode(new znHistoryNode(this));
    } catch (...) {
        if (keep) {
            base->SetNext(base->Aside());
            base->SetAside(nullptr);
        }
        throw;
    }
    SetState(kOpen);
    markCounter_ = 0;
    markDepth_ = 0;
}

void znHistory::Reopen() {
    CheckClosed(kLineReopenOpened, kLineReopenLocked);
    if (current_ == first_) throw znErrHstRootNode(kUnit, kLineReopenRoot);
    // The close recomputed the counters from the ids in use; the records added from here on
    // numbered their elements from those counters, so a replay must set them here too, as
    // at the seam of a merged step.
    znHistoryNode::Seam seam;
    seam.at = current_->RecordCount();
    std::copy(current_->IdTable(), current_->IdTable() + znHistoryNode::kIdTableSize, seam.ids);
    current_->Seams().push_back(seam);
    PruneForward(0);
    SetState(kOpen);
    markCounter_ = 0;
    markDepth_ = 0;
}

void znHistory::Close() {
    CheckOpen(kLineCloseClosed, kLineCloseLocked);
    markCounter_ = 0;
    markDepth_ = 0;
    SetState(kClosed);
    // The step grows no more until it is reopened.
    current_->Records().ShrinkToFit();
    // A committed step is always the last one: a redo chain set aside by Open with keep
    // is deleted now.
    znHistoryNode* prev = current_->Prev();
    if (prev != nullptr && prev->Aside() != nullptr) {
        znHistoryNode* aside = prev->Aside();
        prev->SetAside(nullptr);
        DeleteChain(aside);
    }
}

void znHistory::Cancel() {
    CheckOpen(kLineCancelClosed, kLineCancelLocked);
    const int markCounter = markCounter_;
    const int markDepth = markDepth_;
    markCounter_ = 0;
    markDepth_ = 0;
    SetState(kClosed);
    try {
        Back();
    } catch (...) {
        // The step stays open with all its records, as it was.
        SetState(kOpen);
        markCounter_ = markCounter;
        markDepth_ = markDepth;
        throw;
    }
    PruneForward(0);
    current_->SetNext(current_->Aside());
    current_->SetAside(nullptr);
}

void znHistory::Prune(int direction, int count) {
    CheckClosed(kLinePruneOpened, kLinePruneLocked);
    if (count < 0) return;
    if (direction == 0) {
        PruneForward(count);
        return;
    }
    znHistoryNode* node = current_;
    for (int i = 0; i < count && node != nullptr; ++i)
        node = node->Prev();
    if (node == nullptr || node == first_) return;
    znHistoryNode* older = node->Prev();
    older->SetNext(nullptr);
    node->SetPrev(nullptr);
    // The older nodes, newest first.
    while (older != nullptr) {
        znHistoryNode* prev = older->Prev();
        if (older->Aside() != nullptr) DeleteChain(older->Aside());
        older->SetAside(nullptr);
        delete older;
        older = prev;
    }
    first_ = node;
    // The first node is never undone: it keeps its number and id table, not its records.
    node->Records().Release();
    node->Seams().clear();
}

void znHistory::Merge(int count) {
    CheckClosed(kLineMergeOpened, kLineMergeLocked);
    if (count < 1 || current_ == first_ || current_->Prev() == first_) return;
    znHistoryNode* target = current_;
    for (int i = 0; i < count && target->Prev() != first_; ++i)
        target = target->Prev();
    Join(target, current_);
}

void znHistory::Join(znHistoryNode* from, znHistoryNode* to) {
    // The seams and the room for the joined records are had before any record moves, so
    // that running out of memory here leaves the chain as it was. The records then change
    // hands without their counts being touched: an Insert's step holds millions.
    std::int64_t total = 0;
    std::vector<znHistoryNode::Seam> seams;
    for (znHistoryNode* n = from; n != nullptr; n = n->Next()) {
        const int at = static_cast<int>(total);
        if (n != from) {
            znHistoryNode::Seam seam;
            seam.at = at;
            std::copy(n->Prev()->IdTable(), n->Prev()->IdTable() + znHistoryNode::kIdTableSize,
                      seam.ids);
            seams.push_back(seam);
        }
        for (znHistoryNode::Seam seam : n->Seams()) {
            seam.at += at;
            seams.push_back(seam);
        }
        total += n->RecordCount();
        // What the list itself throws for more records than it counts.
        if (total > INT32_MAX) throw znErrNoMemory("znRecordList", 74);
        if (n == to) break;
    }
    // The oldest step's storage is grown rather than a new one filled: it is usually the
    // large one (a read before its pairing).
    znRecordList joined;
    joined.Swap(from->Records());
    try {
        joined.ReserveExactly(static_cast<std::int32_t>(total));
    } catch (...) {
        joined.Swap(from->Records());
        throw;
    }
    for (znHistoryNode* n = from != to ? from->Next() : nullptr; n != nullptr; n = n->Next()) {
        joined.TakeAll(n->Records());
        if (n == to) break;
    }

    znHistoryNode* before = from->Prev();
    znHistoryNode* n = from;
    while (n != to) {
        znHistoryNode* next = n->Next();
        n->SetPrev(nullptr);
        n->SetNext(nullptr);
        delete n;
        n = next;
    }
    if (before != nullptr) before->SetNext(to);
    to->SetPrev(before);
    to->Records().Swap(joined);
    to->Records().ShrinkToFit();
    to->Seams() = std::move(seams);
}

void znHistory::Back() {
    CheckClosed(kLineBackOpened, kLineBackLocked);
    if (current_ == first_) throw znErrHstRootNode(kUnit, kLineBackRoot);
    znHistoryNode* node = current_;
    lastRefusalWhole_ = true;
    {
        const StateScope lock(*this, kLocked);
        UndoRecords(*node);
    }
    current_ = node->Prev();
}

void znHistory::BackPassingOver() {
    CheckClosed(kLineBackOpened, kLineBackLocked);
    if (current_ == first_) throw znErrHstRootNode(kUnit, kLineBackRoot);
    znHistoryNode* node = current_;
    {
        const StateScope lock(*this, kLocked);
        const SeamWalk seams(*node, model_);
        const int count = node->RecordCount();
        seams.Backward(count);
        for (int i = count - 1; i >= 0; --i) {
            try {
                node->Records()[i]->Undo();
            } catch (...) {
            }
            seams.Backward(i);
        }
    }
    current_ = node->Prev();
}

void znHistory::Forward() {
    CheckClosed(kLineForwardOpened, kLineForwardLocked);
    znHistoryNode* node = current_->Next();
    if (node == nullptr) throw znErrHstLeafNode(kUnit, kLineForwardLeaf);
    lastRefusalWhole_ = true;
    {
        const StateScope lock(*this, kLocked);
        RedoRecords(*node);
    }
    current_ = node;
}

int znHistory::NextMark() {
    CheckOpen(kLineNextMarkClosed, kLineNextMarkLocked);
    const int mark = markCounter_ >= INT_MAX ? 1 : markCounter_ + 1;
    // The mark is this history's own, whichever model is current.
    AddNop(mark);
    markCounter_ = mark;
    markDepth_ += 1;
    return mark;
}

void znHistory::RemoveMark(int mark) {
    CheckOpen(kLineRemoveMarkClosed, kLineRemoveMarkLocked);
    const StateScope lock(*this, kLocked);
    znRecordList& records = current_->Records();
    for (int i = records.Size() - 1; i >= 0; --i) {
        if (records[i]->Code(0) != 0) continue;
        const int value = records[i]->Undo();
        if (value > 0 && value == mark) {
            records[i] = znRefPtr(new znOpNop(-1));
            markDepth_ -= 1;
            break;
        }
    }
}

void znHistory::DropToMark(int mark) {
    CheckOpen(kLineDropClosed, kLineDropLocked);
    znRecordList& records = current_->Records();
    const int count = records.Size();
    int at = count - 1;
    while (at >= 0 && LiveMark(*records[at]) != mark)
        --at;
    // Without the mark the drop would undo the whole step.
    if (at < 0 || mark <= 0) throw znErrInvNumber(kUnit, kLineDropNoMark);

    const StateScope lock(*this, kLocked);
    const int depth = markDepth_;
    int i = count - 1;
    try {
        for (; i >= at; --i) {
            const znRefPtr record = records[i];
            // Only a NOP record of a live mark returns a value above 0: nested marks
            // dropped on the way are counted off.
            if (record->Undo() > 0) markDepth_ -= 1;
        }
        records.SetSize(at);
        // Seams of a reopened merged node past the records that remain mark nothing now.
        std::vector<znHistoryNode::Seam>& seams = current_->Seams();
        while (!seams.empty() && seams.back().at > at)
            seams.pop_back();
    } catch (...) {
        // Record i changed nothing (or all were undone and only the array could not be
        // shortened): redo the undone ones, oldest first.
        markDepth_ = depth;
        for (int j = i + 1; j < count; ++j) {
            try {
                records[j]->Redo();
            } catch (...) {
                break;
            }
        }
        throw;
    }
}
