// Whole-table services on an element's attributes: copying them from another element,
// clearing them by class, moving geometric values with a transform, and the state byte.
// The copies of geometric elements, the topology, the history and the file code use them.
//
// An attribute's class is the second character of its name. The selector picks classes:
// -1 every attribute, 1 only the recorded classes ('@', '$', '^'), 0 only the others.
#pragma once

#include <cstdint>

class znAtData;
class znElem;
class znMatrix;
class znReach;

// Selectors.
constexpr int ZN_ATTR_ALL = -1;
constexpr int ZN_ATTR_RECORDED = 1;
constexpr int ZN_ATTR_UNRECORDED = 0;

// Flags of znCloneAttributes.
constexpr int ZN_ATTR_INHERITED_ONLY = 1;  // only values that copies take along
// Flags of znClearAttributes.
constexpr int ZN_ATTR_TEMPORARIES_ONLY = 1;  // only '%' and '^' names
constexpr int ZN_ATTR_KEEP_HANDLERS = 2;     // keep values whose registered type is a handler

// Whether the selector takes an attribute of that name.
bool znAttrSelected(const char* name, int selector);

// Puts into to's own table an independent clone of every attribute of from's own table
// that the selector takes, each replacing a value of the same name. The values go in
// directly: nothing is recorded and no hook runs.
void znCloneAttributes(znElem& to, const znElem& from, int selector, int flags);

// Removes, through the element's RemoveAttr with flags 0 (so recorded classes pass
// through the Euler module), every attribute that the selector and the flags take.
void znClearAttributes(znElem& elem, int selector, int flags);

// Replaces every selected value that has a transformed form (geometric values) by its
// transform with the matrix. The change is direct and runs no hook.
void znTransformAttributes(znElem& elem, const znMatrix& m, int selector);
// Adds to the reach the numbers of the selected values that znTransformAttributes changes:
// points, normals and matrices.
void znAddTransformedReach(znReach& reach, const znElem& elem, int selector);
// Whether the element has any value that znTransformAttributes changes.
bool znHasTransformedValues(const znElem& elem);
// Whether znTransformAttributes changes the value (it puts a new value in its place).
bool znIsTransformedValue(const znAtData& value);

// The low byte of the flag word, which every constructor and assignment of a geometric
// element keeps.
int znStateByte(const znElem& elem);
void znSetStateByte(znElem& elem, int state);
