// Pieces shared by the sources of the whole-shell operations of the raw topology module.
#pragma once

#include <vector>

#include "znElem.h"

class znGroup;
class znMatrix;
class znShell;
class znVector;

namespace znbasic0 {

inline constexpr const char* kShl = "znBasic0Shl";

// The members of a ring from its head on, read before any of them is relinked or freed.
template <class T>
std::vector<znRingNode*> RingOf(T* head) {
    std::vector<znRingNode*> out;
    for (T* e = head; e != nullptr; e = e->Next())
        out.push_back(e);
    return out;
}

// Rebuilds a ring from the members in the given order, the first becoming the head; every
// member is taken out of whatever ring it was in and gets owner as its owner.
void RelinkRing(const std::vector<znRingNode*>& order, znRingNode** head, znElem* owner);

// The group's shell set gains or loses the shell (the shell's group follows); both stamp
// the group with the active marks, without the change stamp.
void JoinGroup(znGroup* group, znShell* shell);
void LeaveGroup(znGroup* group, znShell* shell);

// Whether a motion of the shell can be carried out and undone and keeps every number it
// changes finite: the shell's geometric data and the point, normal and matrix values of
// its elements. The validating entries ask before their hooks and before they unshare the
// shell's geometry. The answer is a bound, on the safe side: the raw slots, which undo and
// redo replay, do not ask, since the way back from a finite result may lie outside it.
// Arguments that are not finite make no finite motion.
bool MoveKeepsFinite(const znShell& shell, const znVector& offset);
bool RotateKeepsFinite(const znShell& shell, const znVector& point, const znVector& axis,
                       double angle);
bool ScaleKeepsFinite(const znShell& shell, const znVector& centre, double factor);
bool MirrorKeepsFinite(const znShell& shell, const znVector& point, const znVector& normal);
bool TransformKeepsFinite(const znShell& shell, const znMatrix& matrix);
// Whether composing the matrix (with its inverse) onto the group keeps the group's
// transformation and the inverse of it finite. The raw slot refuses a composition that
// would not.
bool GroupTransformComposes(const znGroup& group, const znMatrix& matrix,
                            const znMatrix& inverse);
// The same, and besides: the composed transformation, its inverse and the inverse of the
// matrix can be inverted again (dismantling, saving, reading and undoing the group do),
// and the group's attribute values stay finite, the last by a bound on the safe side. The
// validating entry asks.
bool GroupTransformKeepsFinite(const znGroup& group, const znMatrix& matrix,
                               const znMatrix& inverse);

}  // namespace znbasic0
