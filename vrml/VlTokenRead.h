// Reading values from a token cursor, shared by the value classes and the fields.
//
// VRML97 treats commas as white space: every reader here steps over comma tokens before
// the value it reads, so "1, 2, 3" holds the same three numbers as "1 2 3".
#pragma once

#include <cstdint>

#include "VlNumbers.h"
#include "VlText.h"
#include "VlToken.h"

namespace vl_read {

inline bool IsComma(VlToken token) {
    if (token.Kind() != VlTokenKind::kWord) return false;
    const char* text = token.Text();
    return text[0] == ',' && text[1] == '\0';
}

// The first token from token on that is not a comma; no token at the end of the list.
inline VlToken SkipCommas(VlToken token) {
    while (token && IsComma(token))
        token = token.Next();
    return token;
}

// Whether at least count values (tokens other than commas) follow from token on.
inline bool HasValues(VlToken token, std::uint64_t count) {
    for (; count > 0; --count) {
        token = SkipCommas(token);
        if (!token) return false;
        token = token.Next();
    }
    return true;
}

// The next value token's float, the cursor moved past it; 0 at the end of the list.
inline float Float(VlToken& cursor) {
    cursor = SkipCommas(cursor);
    if (!cursor) return 0.0f;
    const float value = VlStrToFloat(cursor.Text());
    // Every number the library cannot hold reads as 0; a watch may want to know.
    if (value == 0.0f) VlNumberWatch::NoteZero(cursor);
    cursor = cursor.Next();
    return value;
}

// The same with VlAtoi.
inline int Int(VlToken& cursor) {
    cursor = SkipCommas(cursor);
    if (!cursor) return 0;
    const int value = VlAtoi(cursor.Text());
    // "nan" reads 0 and "1.5" 1, as VlAtoi is bound to read them; a watch may want to know.
    VlNumberWatch::NoteInteger(cursor);
    cursor = cursor.Next();
    return value;
}

}  // namespace vl_read
