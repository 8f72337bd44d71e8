// Sample scene records and tables for the scene attribute tests.
#pragma once

#include <cstring>
#include <string>

#include "CodecScope.h"
#include "znAtScene.h"
#include "znSceneRecord.h"
#include "znStr.h"

namespace scenekit {

using ::CodecScope;
using ::Encoding;
using ::kEncodings;

// The bytes of a byte array as a string.
inline std::string Bytes(const znByteArray& a) {
    return a.Size() > 0 ? std::string(reinterpret_cast<const char*>(a.Data()), a.Size())
                        : std::string();
}

inline std::string NameOf(const znSceneRecordHead& r) {
    return r.Name() != nullptr ? r.Name() : "<null>";
}

// A table of the class holding the records, alone held by the handle.
template <class Table>
znAtDataPtr MakeTable(const char* name, const typename Table::Record* records, int n) {
    znAtDataPtr t(new Table(name));
    t->SetValues(records, n);
    return t;
}

template <class Table>
const Table& As(const znAtDataPtr& p) {
    return static_cast<const Table&>(*p);
}

// The value's record form as a string.
inline std::string Encode(const znAtData& v, int text) {
    int length = 0;
    const auto buf = v.Write(text, length);
    return std::string(buf.get(), static_cast<std::size_t>(length));
}

}  // namespace scenekit
