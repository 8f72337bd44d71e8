// A model: one body of work in the world. It owns its shells, groups, shape elements and
// geometry elements, hands out their ids kind by kind, finds every registered element
// again through its element table, and carries its tolerance, scale and history.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "znArray.h"
#include "znAssert.h"
#include "znElem.h"
#include "znWorld.h"

class znElHash;
class znGroup;
class znHistory;
class znShell;

class znModel : public znWorldObject {
  public:
    // Number of id counters, one per kind that is registered in a model.
    static constexpr int kIdCounters = 15;

    // Links the new model into the world's ring of models as its head, with scale 1.0 and
    // an empty element table.
    explicit znModel(znWorld* world);
    // Destroys the shape and geometry elements still registered here, deletes the element
    // table and leaves the world's ring. The model's shells and groups are deleted before,
    // by the model operations.
    ~znModel() override;

    int Type() const override { return ZN_KIND_MODEL; }
    // The list head of elem's kind: the curve, surface, curve-shape or surface-shape list,
    // or the other list for any other kind.
    znRingNode** ListHead(znElem* elem) override;
    // The same list head, typed for linking.
    znRingNode** RingHeadForKind(int kind);

    znHistory* History() const { return history_; }
    void SetHistory(znHistory* history) { history_ = history; }
    // Class bits 8 and 9: 1 when the model keeps a history.
    int HistoryMode() const { return MarkBits(3); }
    double Tolerance() const { return tolerance_; }
    void SetTolerance(double tolerance) { tolerance_ = tolerance; }
    double Scale() const { return scale_; }
    void SetScale(double scale) { scale_ = scale; }

    znShell* FirstShell() const;
    znGroup* FirstGroup() const;
    znRingNode** ShellRingAddress() { return &shells_; }
    znRingNode** GroupRingAddress() { return &groups_; }
    // The model's shells from the head of the shell ring.
    znArray<znShell*> GetShells() const;
    // The registered shell of that id, or null.
    znShell* FindShell(int id) const;
    znElHash* ElementTable() const { return table_; }
    // Deletes the element table and takes the given one, for a renumbering that enters
    // every element afresh.
    void ReplaceElementTable(znElHash* table);

    // Id counters: each holds the last id handed out for its kind. Every primitive and
    // every replayed record reads and sets them, so they are inline.
    static int CounterIndex(int kind) {  // -1 for a kind without a counter
        return kind >= 0 && kind < 64 ? kCounterOfKind[static_cast<std::size_t>(kind)] : -1;
    }
    int IdCounter(int kind) const {
        ZN_ASSERT(CounterIndex(kind) >= 0, "znModel", 150);
        return idCounters_[Slot(kind)];
    }
    void SetIdCounter(int kind, int id) {
        ZN_ASSERT(CounterIndex(kind) >= 0, "znModel", 156);
        idCounters_[Slot(kind)] = id;
    }
    // The counter of the kind plus one, which the counter keeps.
    int NextId(int kind) {
        ZN_ASSERT(CounterIndex(kind) >= 0, "znModel", 162);
        return ++idCounters_[Slot(kind)];
    }
    // Sets every counter to the highest id of its kind in the element table (0 when
    // none); with clear set, the registered elements lose their temporary attributes.
    void RecomputeIdCounters(int clear);

    // 0 when the hierarchy of the model's groups has no cycle, -1 when it has one.
    int NumberGroups();

    // Groups entered, since the model was made, by the walks that look for cycles in its
    // hierarchy (NumberGroups, and the test of a new link that the Euler module makes):
    // what such a check costs, for tests that pin it without a clock.
    std::uint64_t GroupsWalked() const { return groupsWalked_; }
    void CountGroupsWalked(std::uint64_t groups) { groupsWalked_ += groups; }

  private:
    // The counters in their fixed order: group, shell, face, loop, edge, half-edge, vertex,
    // surface-shape, curve-shape, surface, curve, point, surface data, curve data, point data.
    static constexpr int kCounterKinds[kIdCounters] = {
        ZN_KIND_GROUP,     ZN_KIND_SHELL,  ZN_KIND_FACE,    ZN_KIND_LOOP,    ZN_KIND_EDGE,
        ZN_KIND_HALF_EDGE, ZN_KIND_VERTEX, ZN_KIND_SS,      ZN_KIND_CS,      ZN_KIND_SURFACE,
        ZN_KIND_CURVE,     ZN_KIND_POINT,  ZN_KIND_SF_DATA, ZN_KIND_CV_DATA, ZN_KIND_PT_DATA,
    };
    // The counter of each kind below 64, or -1.
    static constexpr std::array<signed char, 64> kCounterOfKind = [] {
        std::array<signed char, 64> index{};
        index.fill(-1);
        for (int i = 0; i < kIdCounters; ++i)
            index[static_cast<std::size_t>(kCounterKinds[i])] = static_cast<signed char>(i);
        return index;
    }();

    // A kind without a counter (refused by the assertions in a debug build) reads and
    // writes a spare slot past the counters rather than memory outside them.
    static std::size_t Slot(int kind) {
        const int i = CounterIndex(kind);
        return i >= 0 ? static_cast<std::size_t>(i) : kIdCounters;
    }
    void DestroyOwnedElements();

    znHistory* history_ = nullptr;
    double tolerance_ = 0.0;
    double scale_ = 1.0;
    znRingNode* groups_ = nullptr;
    znRingNode* shells_ = nullptr;
    znRingNode* surfaceShapes_ = nullptr;
    znRingNode* curveShapes_ = nullptr;
    znRingNode* surfaces_ = nullptr;
    znRingNode* curves_ = nullptr;
    znRingNode* others_ = nullptr;
    int idCounters_[kIdCounters + 1] = {};
    znElHash* table_ = nullptr;
    std::uint64_t groupsWalked_ = 0;
};
