// Pieces shared by the sources of the whole-shell operations of the raw topology module.
#pragma once

#include <vector>

#include "znElem.h"

class znGroup;
class znShell;

namespace znbasic0 {

inline constexpr const char* kShl = "znBasic0Shl";

// Rebuilds a ring from the members in the given order, the first becoming the head; every
// member is taken out of whatever ring it was in and gets owner as its owner.
void RelinkRing(const std::vector<znRingNode*>& order, znRingNode** head, znElem* owner);

// The group's shell set gains or loses the shell (the shell's group follows); both stamp
// the group with the active marks, without the change stamp.
void JoinGroup(znGroup* group, znShell* shell);
void LeaveGroup(znGroup* group, znShell* shell);

}  // namespace znbasic0
