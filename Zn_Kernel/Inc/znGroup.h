// A group gathers shells and other groups into a hierarchy. Each group may carry a
// transformation; a shell's placement is the product of the transformations of the
// groups above it.
#pragma once

#include <cstdint>

#include "znArray.h"
#include "znElem.h"

class znGrpHash;
class znMatrix;
class znModel;
class znShell;

class znGroup : public znRingNode {
  public:
    // Flag bit 20: the visit mark of the group-tree operations.
    static constexpr std::uint32_t kVisitMark = 0x100000;

    // Links the new group into the model's group ring as its head. The group carries the
    // world's active marks but no change stamp.
    explicit znGroup(znModel* model);
    // Leaves the model's group ring and frees any set or matrix still held.
    ~znGroup() override;

    int Type() const override { return ZN_KIND_GROUP; }

    znModel* Model() const;
    // The next group of the model's ring; null when that is the ring's head.
    znGroup* Next() const;

    // The sets of parent groups, child groups and member shells; null when empty. The
    // group owns its sets; setting a set frees the one it replaces.
    znGrpHash* Parents() const { return parents_; }
    znGrpHash* Children() const { return children_; }
    znGrpHash* Shells() const { return shells_; }
    void SetParents(znGrpHash* set);
    void SetChildren(znGrpHash* set);
    void SetShells(znGrpHash* set);

    // The transformation and its inverse, present or absent together; null means the
    // identity.
    const znMatrix* Transform() const { return transform_; }
    const znMatrix* Inverse() const { return inverse_; }
    void SetTransform(const znMatrix& transform, const znMatrix& inverse);
    void ClearTransform();

    // Membership tests on the parent (A), child (B) and shell (C) sets: 0 without the
    // set; with an element, 1 when the set holds a member of its id; with null, 1.
    int TestSetA(const znElem* elem) const;
    int TestSetB(const znElem* elem) const;
    int TestSetC(const znElem* elem) const;

    // The child groups and the member shells in set order; empty without the set.
    znArray<znGroup*> GetChildGroups() const;
    znArray<znShell*> GetShells() const;

    // The chain of first parents (direction 0) or first children (any other direction)
    // from group, with the product of their transformations in M and of their inverses
    // in Minv (both optional). Upward the groups run from the root down to group and M
    // maps group's coordinates to the root's; downward they run from group to a leaf. A
    // null group gives no groups and identities.
    static void GetChain(const znGroup* group, znArray<znGroup*>& groups, znMatrix* M,
                         znMatrix* Minv, int direction);
    // The path after `path` (given before by GetChain or by this operation) in the
    // enumeration of all paths from group up to a root (when path ends at group) or down
    // to a leaf (when it starts there), with its products; no groups when there is none.
    static void GetPathChain(const znGroup* group, znArray<znGroup*>& groups,
                             const znArray<znGroup*>& path, znMatrix* M, znMatrix* Minv);

  private:
    znGrpHash* parents_ = nullptr;
    znGrpHash* children_ = nullptr;
    znGrpHash* shells_ = nullptr;
    znMatrix* transform_ = nullptr;
    znMatrix* inverse_ = nullptr;
};
