#include "znElemAttrs.h"

#include "znArray.h"
#include "znAtData.h"
#include "znAtHash.h"
#include "znElem.h"
#include "znReach.h"
#include "znWorld.h"

namespace {

char NameClass(const char* name) {
    return name != nullptr && name[0] != '\0' ? name[1] : '\0';
}

bool IsRecordedClass(char c) {
    return c == '@' || c == '$' || c == '^';
}

bool IsTemporaryClass(char c) {
    return c == '%' || c == '^';
}

// A handler attribute: its registered type carries no values of its own.
bool IsHandler(const char* name) {
    if (zn_World == nullptr) return false;
    const znAtDataPtr type = zn_World->FindAttrType(name);
    return type && type->ValueType() == -1;
}

// The values of the element's own table, listed before any is changed: removing or
// inserting while walking the slots would skip or repeat values.
znArray<znAtDataPtr> OwnValues(const znElem& elem) {
    const znAtHash* table = elem.AttrTable();
    return table != nullptr ? table->List() : znArray<znAtDataPtr>();
}

}  // namespace

bool znAttrSelected(const char* name, int selector) {
    if (selector == ZN_ATTR_ALL) return true;
    const bool recorded = IsRecordedClass(NameClass(name));
    return selector == ZN_ATTR_RECORDED ? recorded : !recorded;
}

void znCloneAttributes(znElem& to, const znElem& from, int selector, int flags) {
    // In the order that lays them out in a new table as they lie in the original: a copy
    // lists its values, and writes its records, as the original does.
    const znAtHash* table = from.AttrTable();
    const znArray<znAtDataPtr> values = table != nullptr ? table->InsertionOrder() : znArray<znAtDataPtr>();
    for (int i = 0; i < values.Size(); ++i) {
        const znAtData* value = values[i].Get();
        if (!znAttrSelected(value->Name(), selector)) continue;
        if ((flags & ZN_ATTR_INHERITED_ONLY) && value->IsInherited() == 0) continue;
        const znAtDataPtr copy = value->Clone();
        to.znElem::SetAttr(copy.Get(), znElem::kAttrDirect | znElem::kAttrNoHook);
    }
}

void znClearAttributes(znElem& elem, int selector, int flags) {
    const znAtHash* table = elem.AttrTable();
    if (table == nullptr) return;
    const bool temporariesOnly = (flags & ZN_ATTR_TEMPORARIES_ONLY) != 0;
    if (temporariesOnly && !table->HasTemporaries()) return;
    const znArray<znAtDataPtr> values = OwnValues(elem);
    for (int i = 0; i < values.Size(); ++i) {
        const char* name = values[i]->Name();
        if (!znAttrSelected(name, selector)) continue;
        if (temporariesOnly && !IsTemporaryClass(NameClass(name))) continue;
        if ((flags & ZN_ATTR_KEEP_HANDLERS) && IsHandler(name)) continue;
        elem.znElem::RemoveAttr(name, 0);
    }
}

void znTransformAttributes(znElem& elem, const znMatrix& m, int selector) {
    const znArray<znAtDataPtr> values = OwnValues(elem);
    for (int i = 0; i < values.Size(); ++i) {
        const znAtData* value = values[i].Get();
        if (!znAttrSelected(value->Name(), selector)) continue;
        const znAtDataPtr moved = value->Transform(m);
        if (!moved) continue;
        constexpr int kDirectNoHook = znElem::kAttrDirect | znElem::kAttrNoHook;
        elem.znElem::RemoveAttr(value->Name(), kDirectNoHook);
        elem.znElem::SetAttr(moved.Get(), kDirectNoHook);
    }
}

namespace {

// Whether the value's class has a transformed form: points, normals, matrices.
bool IsTransformedType(const znAtData& value) {
    constexpr int kPoints = 8;
    constexpr int kNormals = 9;
    constexpr int kMatrices = 10;
    const int type = value.ValueType();
    return type == kPoints || type == kNormals || type == kMatrices;
}

}  // namespace

void znAddTransformedReach(znReach& reach, const znElem& elem, int selector) {
    const znArray<znAtDataPtr> values = OwnValues(elem);
    for (int i = 0; i < values.Size(); ++i) {
        const znAtData* value = values[i].Get();
        if (!znAttrSelected(value->Name(), selector)) continue;
        if (IsTransformedType(*value)) reach.AddValue(*value);
    }
}

bool znIsTransformedValue(const znAtData& value) {
    return IsTransformedType(value);
}

bool znHasTransformedValues(const znElem& elem) {
    if (elem.AttrTable() == nullptr) return false;
    const znArray<znAtDataPtr> values = OwnValues(elem);
    for (int i = 0; i < values.Size(); ++i) {
        if (IsTransformedType(*values[i])) return true;
    }
    return false;
}

int znStateByte(const znElem& elem) {
    return static_cast<int>(elem.Flags() & 0xFFu);
}

void znSetStateByte(znElem& elem, int state) {
    elem.SetFlags((elem.Flags() & ~0xFFu) | (static_cast<std::uint32_t>(state) & 0xFFu));
}
