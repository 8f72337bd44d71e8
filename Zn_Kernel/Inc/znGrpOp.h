// The group-operations module: the whole-tree operations on groups, on top of the world's
// Euler module. The world holds one in its group-operations slot.
//
// An operation a module does not provide throws znErrNoModule ("znGrpOp").
#pragma once

class znGroup;
class znMatrix;
class znShell;

class znGrpOp {
  public:
    virtual ~znGrpOp() = default;

    // A new group in the current model.
    virtual znGroup* CreateGroup();
    // Unlinks the group from its parents, children and shells and kills it. With recursive
    // set, the groups below it and their shells go too, except the ones that are also
    // reached from a group outside the tree, which survive with everything below them.
    virtual void DeleteGroup(znGroup* group, int recursive);
    // A new group with the group's transformation. With recursive set, the tree below the
    // group is copied with copies of its shells, every group once, however many paths
    // lead to it. Returns the copy of the group.
    virtual znGroup* CopyGroups(znGroup* group, int recursive);
    virtual void AddGroup(znGroup* group, znGroup* child);
    virtual void ReleaseGroup(znGroup* group, znGroup* child);
    virtual void AddShell(znGroup* group, znShell* shell);
    virtual void ReleaseShell(znGroup* group, znShell* shell);
    virtual void TransformGroup(znGroup* group, const znMatrix& matrix);
};

// The level-0 module: the tree operations through the world's current Euler module.
class znGrpOp0 : public znGrpOp {
  public:
    znGroup* CreateGroup() override;
    void DeleteGroup(znGroup* group, int recursive) override;
    znGroup* CopyGroups(znGroup* group, int recursive) override;
    void AddGroup(znGroup* group, znGroup* child) override;
    void ReleaseGroup(znGroup* group, znGroup* child) override;
    void AddShell(znGroup* group, znShell* shell) override;
    void ReleaseShell(znGroup* group, znShell* shell) override;
    void TransformGroup(znGroup* group, const znMatrix& matrix) override;
};

// A level-0 module for the world's group-operations slot; null for any other level.
znGrpOp* znNewGrpOp0(int level);
