// Fields made by their VRML97 type names, for the fields a PROTO interface declares.
#pragma once

#include <memory>

#include "VlField.h"

// The 24 type names, null-terminated; a name's position selects the class made.
// "SFInt32" and "MFInt32" make the same classes as "SFInt" and "MFInt".
extern const char* const VlFieldTypeNames[];

// A new empty field of the named type (names compare exactly), or null with a report for
// a name not in the table.
std::unique_ptr<VlField> VlCreateField(const char* typeName);
