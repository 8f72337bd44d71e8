// The group-operations module: deleting and copying whole group trees through the Euler
// entries, so that every step is tested, hooked and recorded like a single entry.
//
// The tree walks mark the groups they reach with the visit mark; a group met again along
// another path is not walked again, so a tree in which groups are shared by several
// parents is handled once per group.
#include <new>
#include <vector>

#include "znAtValues.h"
#include "znBasic.h"
#include "znElHash.h"
#include "znError.h"
#include "znEuler.h"
#include "znGroup.h"
#include "znGrpHash.h"
#include "znGrpOp.h"
#include "znMatrix.h"
#include "znModel.h"
#include "znScratchMarks.h"
#include "znShell.h"
#include "znWorld.h"

namespace {

[[noreturn]] void NotProvided(int line) {
    throw znErrNoModule("znGrpOp", line);
}

znEuler& Euler() {
    znEuler* euler = zn_World != nullptr ? zn_World->Euler() : nullptr;
    if (euler == nullptr) throw znErrNoModule("znGrpOp0", 40);
    return *euler;
}

// A snapshot of an array, which the loops below outlive by changing the sets it came from.
template <class T>
std::vector<T*> Listed(const znArray<T*>& array) {
    std::vector<T*> list;
    for (int i = 0; i < array.Size(); ++i)
        list.push_back(array[i]);
    return list;
}

bool Marked(const znGroup* group) {
    return (group->Flags() & znGroup::kVisitMark) != 0;
}

// Clears the visit mark on every group of the current model, now and when the operation
// ends, however it ends.
class VisitMarks {
  public:
    VisitMarks() { ClearAll(); }
    ~VisitMarks() { ClearAll(); }
    VisitMarks(const VisitMarks&) = delete;
    VisitMarks& operator=(const VisitMarks&) = delete;

  private:
    static void ClearAll() {
        const znModel* model = zn_World != nullptr ? zn_World->CurrentModel() : nullptr;
        znGroup* head = model != nullptr ? model->FirstGroup() : nullptr;
        if (head == nullptr) return;
        znGroup* g = head;
        do {
            g->ClearFlags(znGroup::kVisitMark);
            g = g->Next();
        } while (g != nullptr && g != head);
    }
};

// Marks the group and every unmarked group below it depth first, children in set order,
// and appends each to the list when it is marked. The order is the order of first
// appearance on the paths from the group down to its leaves.
void Collect(znGroup* group, std::vector<znGroup*>& list) {
    group->OrFlags(znGroup::kVisitMark);
    list.push_back(group);
    for (znGroup* child : Listed(group->GetChildGroups())) {
        if (!Marked(child)) Collect(child, list);
    }
}

// Unmarks the group and every marked group below it.
void Uncollect(znGroup* group) {
    group->ClearFlags(znGroup::kVisitMark);
    for (znGroup* child : Listed(group->GetChildGroups())) {
        if (Marked(child)) Uncollect(child);
    }
}

// A tree operation starts from a group of the current model; the Euler entries it calls
// test everything else.
void RequireCurrent(const znGroup* group, int line) {
    znBasic* basic = zn_World != nullptr ? zn_World->Basic() : nullptr;
    if (group == nullptr || basic == nullptr || basic->InCurrentModel(group) == 0) {
        throw znErrInvEuler("znGrpOp0", line);
    }
}

znArray<znGroup*> ParentsOf(const znGroup* group) {
    return group->Parents() != nullptr ? group->Parents()->ToArray<znGroup>() : znArray<znGroup*>();
}

// The copy of a collected group, through the id its temporary value holds.
znGroup* CopyOf(const znGroup* group, const char* name) {
    const znAtDataPtr value = group->GetAttr(name);
    const int* id = value ? static_cast<const int*>(value->Data()) : nullptr;
    znModel* model = zn_World->CurrentModel();
    znElem* copy = id != nullptr ? model->ElementTable()->Find(ZN_KIND_GROUP, *id) : nullptr;
    if (copy == nullptr) throw znErrInvEuler("znGrpOp0", 120);
    return static_cast<znGroup*>(copy);
}

}  // namespace

// ---- the interface's defaults ----------------------------------------------------------------

znGroup* znGrpOp::CreateGroup() {
    NotProvided(101);
}
void znGrpOp::DeleteGroup(znGroup*, int) {
    NotProvided(102);
}
znGroup* znGrpOp::CopyGroups(znGroup*, int) {
    NotProvided(103);
}
void znGrpOp::AddGroup(znGroup*, znGroup*) {
    NotProvided(104);
}
void znGrpOp::ReleaseGroup(znGroup*, znGroup*) {
    NotProvided(105);
}
void znGrpOp::AddShell(znGroup*, znShell*) {
    NotProvided(106);
}
void znGrpOp::ReleaseShell(znGroup*, znShell*) {
    NotProvided(107);
}
void znGrpOp::TransformGroup(znGroup*, const znMatrix&) {
    NotProvided(108);
}

// ---- level 0 ---------------------------------------------------------------------------------

znGroup* znGrpOp0::CreateGroup() {
    return Euler().MakeGroup();
}

void znGrpOp0::AddGroup(znGroup* group, znGroup* child) {
    Euler().AddGroup(group, child);
}

void znGrpOp0::ReleaseGroup(znGroup* group, znGroup* child) {
    Euler().ReleaseGroup(group, child);
}

void znGrpOp0::AddShell(znGroup* group, znShell* shell) {
    Euler().AddShellToGroup(group, shell);
}

void znGrpOp0::ReleaseShell(znGroup* group, znShell* shell) {
    Euler().ReleaseShellFromGroup(group, shell);
}

void znGrpOp0::TransformGroup(znGroup* group, const znMatrix& matrix) {
    Euler().TransformGroup(group, matrix);
}

void znGrpOp0::DeleteGroup(znGroup* group, int recursive) {
    znEuler& euler = Euler();
    if (!recursive) {
        for (znGroup* parent : Listed(ParentsOf(group)))
            euler.ReleaseGroup(parent, group);
        for (znGroup* child : Listed(group->GetChildGroups()))
            euler.ReleaseGroup(group, child);
        for (znShell* shell : Listed(group->GetShells()))
            euler.ReleaseShellFromGroup(group, shell);
        euler.KillGroup(group);
        return;
    }
    RequireCurrent(group, 150);
    VisitMarks marks;
    std::vector<znGroup*> list;
    Collect(group, list);
    // A group that a group outside the tree also holds stays, with everything below it.
    for (std::size_t i = 1; i < list.size(); ++i) {
        if (!Marked(list[i])) continue;
        for (znGroup* parent : Listed(ParentsOf(list[i]))) {
            if (!Marked(parent)) {
                Uncollect(list[i]);
                break;
            }
        }
    }
    std::vector<znGroup*> doomed;
    for (znGroup* g : list) {
        if (Marked(g)) doomed.push_back(g);
    }
    for (znGroup* g : doomed) {
        for (znShell* shell : Listed(g->GetShells()))
            euler.KillShell(shell);
        DeleteGroup(g, 0);
    }
}

znGroup* znGrpOp0::CopyGroups(znGroup* group, int recursive) {
    znEuler& euler = Euler();
    RequireCurrent(group, 170);
    if (!recursive) {
        znGroup* copy = euler.MakeGroup();
        if (const znMatrix* t = group->Transform()) euler.TransformGroup(copy, *t);
        return copy;
    }
    // Each original group holds the id of its copy under a scratch name until the call
    // ends, however it ends.
    znScratchMarks copies("G%");
    const char* name = copies.Name();
    VisitMarks marks;
    std::vector<znGroup*> list;
    Collect(group, list);
    for (znGroup* g : list) {
        znGroup* copy = euler.MakeGroup();
        if (const znMatrix* t = g->Transform()) euler.TransformGroup(copy, *t);
        for (znShell* shell : Listed(g->GetShells())) {
            // The copy lands in the group of its original; it moves to the group's copy.
            znShell* shellCopy = euler.CopyShell(shell);
            euler.ReleaseShellFromGroup(g, shellCopy);
            euler.AddShellToGroup(copy, shellCopy);
        }
        const int id = copy->Id();
        znAtDataPtr value(new znAtInt(name));
        value->SetValues(&id, 1);
        copies.Watch(g);
        g->SetAttr(value.Get(), 0);
    }
    for (znGroup* g : list) {
        znGroup* copy = CopyOf(g, name);
        for (znGroup* child : Listed(g->GetChildGroups())) {
            if (!Marked(child)) continue;
            znGroup* childCopy = CopyOf(child, name);
            if (!copy->TestSetB(childCopy)) euler.AddGroup(copy, childCopy);
        }
        if (g == group) continue;
        for (znGroup* parent : Listed(ParentsOf(g))) {
            if (!Marked(parent)) continue;
            znGroup* parentCopy = CopyOf(parent, name);
            if (!parentCopy->TestSetB(copy)) euler.AddGroup(parentCopy, copy);
        }
    }
    return CopyOf(group, name);
}

znGrpOp* znNewGrpOp0(int level) {
    return level == 0 ? new (std::nothrow) znGrpOp0 : nullptr;
}
