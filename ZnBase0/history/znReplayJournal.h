// What the replays of a model's history touch, element by element: the read of a file
// that keeps its history checks every step the user can reach, and a check that walked the
// whole model around each step would cost the model's size as many times as the history
// has steps. While the journal lives it watches its model (znChangeWatch.h); between Begin
// and Settle it keeps, for each element a replay touches first, what the element was when
// the replay began, so that the replay is judged over the elements it touched alone:
// - whether it left every element as it found it (Unchanged): kind and id, each vertex's and
//   loop's first half-edge, each half-edge's loop, edge, vertex and next half-edge, each
//   point's position to the bit, by the ids of the elements they name; all the model's
//   next save writes of them. Where in the element table an element sits is left out: a
//   model read from a save has its own table, whose order the save does not carry;
// - the digest of the model's elements and half-edge links (znElementsDigest), kept up to
//   date;
// - the shells it touched, before or after: the only ones where a shell's lacks
//   (znShellWhole.h) can have changed, as long as no element of a shell names an element
//   of another in what the lacks read, and every point is on the ring of its data. The
//   journal tests that of the whole model once, and after each replay of the shells
//   where it changed links, ties or rings (a point data's new position, or a shell's
//   geometry moved as a whole, changes none); where it fails (ShellsSuffice false),
//   replays are judged over the whole model.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "znChangeWatch.h"

class znElHash;
class znModel;
class znShell;

// A table from 64-bit keys to values, emptied at once by starting a new generation: a
// replay that touches a handful of elements after one that touched a million must not pay
// for the million again.
template <class Value>
class znGenerationMap {
  public:
    // The value under the key, made when missing, and whether it was.
    std::pair<Value*, bool> Emplace(std::uint64_t key);
    Value* Find(std::uint64_t key);
    const Value* Find(std::uint64_t key) const;
    void Clear();

  private:
    struct Slot {
        std::uint64_t key = 0;
        std::uint32_t generation = 0;
        Value value{};
    };
    std::size_t Home(std::uint64_t key) const;
    void Grow();

    std::vector<Slot> slots_;
    std::uint32_t generation_ = 1;
    std::size_t count_ = 0;
};

// What a replay keeps under each (kind, id) key it met, forgotten at once by starting a new
// generation. Ids of each kind are handed out ascending and dense, so a row indexed by id
// answers without a probe and in the order a walk over a shell meets them; an id far past
// what the model holds (a damaged file's) is kept in a map instead, so that no row grows
// beyond the model.
class znKeyIndex {
  public:
    // The value under the key, made when missing, and whether it was. `live` is how many
    // elements the model holds.
    std::pair<std::uint32_t*, bool> Emplace(int kind, int id, int live);
    void Clear();

  private:
    static constexpr int kKinds = 64;
    struct Entry {
        std::uint32_t generation = 0;
        std::uint32_t value = 0;
    };
    std::vector<Entry> rows_[kKinds];
    znGenerationMap<std::uint32_t> rest_;
    std::uint32_t generation_ = 1;
};

class znReplayJournal final : public znChangeWatch {
  public:
    // Watches the model until the journal goes; takes its digest and tests its shells.
    explicit znReplayJournal(znModel& model);
    ~znReplayJournal() override;
    znReplayJournal(const znReplayJournal&) = delete;
    znReplayJournal& operator=(const znReplayJournal&) = delete;

    // Forgets the last replay: what the next one touches is kept from the model as it is.
    // A replay that touches a good part of the model costs less judged over the whole model
    // than kept element by element: unwatched, the journal steps aside for it.
    void Begin(bool watched);
    // Ends a replay: brings the digest up to date, finds the shells it touched and tests
    // them; after an unwatched replay, takes the digest and tests the shells afresh, every
    // shell counting as touched. The model must be at rest: no operation half done.
    void Settle();

    bool Watched() const { return watched_; }
    // Whether the watched replay left every element it touched as it found it.
    bool Unchanged() const { return unchanged_; }
    // Whether elements other than loops traded ids, which the elements that name them and
    // were not touched then name: Unchanged is false.
    bool Renamed() const { return renamed_; }
    std::uint64_t Digest() const { return digest_; }
    // The shells the model holds that the replay touched, before or after it.
    const std::vector<znShell*>& Shells() const { return shells_; }
    // False where some shell names another's elements, or a point is off its data's ring:
    // the shells a replay touches then do not tell where lacks can be, nor the elements it
    // touches every point that moved, and the replay must be judged over the whole model.
    // Tested of every shell when first asked and after an unwatched replay, and of the
    // shells where each watched replay changed links.
    bool ShellsSuffice();

    void Changing(const znElem& elem) override;
    void Moving(const znElem& shell) override;
    void Entering(const znElHash& table, const znElem& elem, int kind, int id) override;
    void Leaving(const znElHash& table, const znElem& elem) override;
    void Trading(const znElHash& table, const znElem& a, const znElem& b) override;

  private:
    // An element as a replay found it: its kind and id, its fields by the ids they name,
    // and the shells it lay in.
    struct Before {
        std::uint64_t key = 0;
        bool present = false;
        // Whether the element's links, ties or rings may have changed, not only where it
        // lies: only such a change can make a shell name another's elements.
        bool linked = false;
        std::int64_t fields[4] = {};
        int shells[3] = {};
    };
    // An element that left the table during the replay, by its place in memory (which a
    // new element may have taken since): the key it left under.
    struct Left {
        std::uint64_t key = 0;
        unsigned seq = 0;
    };
    // An element that traded ids during the replay: the id it had before.
    struct Traded {
        int id = 0;
        unsigned seq = 0;
    };

    void Note(int kind, int id, bool linked);
    // The id an element had when the replay began; -1 for none.
    std::int64_t StartId(const znElem* elem) const;
    // Whether the element may be asked: it did not leave the table, or came back.
    bool Alive(const znElem* elem) const;
    // Whether the shell's elements name only its own in what its lacks read, and its points
    // lie on their data's rings; walks the shell once.
    bool Keeps(const znShell& shell) const;

    znModel& model_;
    const znElHash& table_;
    const znChangeWatchScope scope_;
    // What the replay touched, in the order it was touched, and where each key's lies.
    std::vector<Before> notes_;
    znKeyIndex noted_;
    // By place in memory.
    znGenerationMap<Left> left_;
    znGenerationMap<Traded> traded_;
    std::vector<const znElem*> tradedElems_;
    znGenerationMap<char> shellsSeen_;
    // The shells where a replay changed links, which Keeps is to be asked of again.
    znGenerationMap<char> shellsLinked_;
    // Orders the leavings and tradings of a replay.
    unsigned seq_ = 0;
    std::vector<znShell*> shells_;
    std::uint64_t digest_ = 0;
    bool watched_ = true;
    bool unchanged_ = true;
    // Elements other than loops traded ids: elements that name them and were not touched
    // now name other ids.
    bool renamed_ = false;
    bool shellsKnown_ = false;
    bool shellsSuffice_ = true;
};

// The model's elements in the order of its element table, each by kind and id with the
// fields Unchanged compares.
std::vector<std::int64_t> znElementsPrint(const znModel& model);
// Whether two prints hold the same elements with the same fields, in whatever order.
bool znSameElements(const std::vector<std::int64_t>& a, const std::vector<std::int64_t>& b);
// The model's elements and half-edge links as one number, whatever order they lie in.
std::uint64_t znElementsDigest(const znModel& model);
// The model's elements with every field of znElementsPrint as one number, whatever order
// they lie in.
std::uint64_t znElementsPrintDigest(const znModel& model);
