// Records whose fields are all ints: element ids, kinds, flags and counts.
//
// Derived gives, besides its constructor and Undo and Redo,
//   static constexpr int kIdKinds[N]: per field the element kind of the id it holds, or 0
//   for a field that is not an id (never relocated, never checked as an id).
// It may hide WrittenFields (the values its inverse form writes) and AfterRead (a fix-up
// of legacy layouts, run before relocation).
#pragma once

#include <cstdint>
#include <memory>

#include "znOpData.h"

template <class Derived, int I, int N>
class znOpIntRecord : public znOpRecord<Derived, I> {
  public:
    static constexpr int kFieldCount = N;

    std::int32_t Field(int i) const { return f_[i]; }

    std::unique_ptr<char[]> Write(int text, int inverse, int& length) const override {
        std::int32_t out[N];
        static_cast<const Derived*>(this)->WrittenFields(inverse, out);
        return znOpData::WriteInts(text, this->Name(inverse), out, N, length);
    }
    int WriteTo(int text, int inverse, char* buf, int cap) const override {
        std::int32_t out[N];
        static_cast<const Derived*>(this)->WrittenFields(inverse, out);
        return znOpData::WriteIntsTo(text, this->Name(inverse), out, N, buf, cap);
    }

    static znRefPtr FromStream(int text, const char* buf, int length, int& consumed) {
        znRefPtr held(new Derived());
        auto* rec = static_cast<znOpIntRecord*>(static_cast<Derived*>(held.Get()));
        consumed = znOpData::ReadInts(text, buf, length, rec->f_, N);
        if (consumed <= 0) {
            consumed = 0;
            return {};
        }
        for (int i = 0; i < N; ++i) {
            if (Derived::kIdKinds[i] != 0) znOpData::CheckReadId(rec->f_[i]);
        }
        static_cast<Derived*>(held.Get())->AfterRead();
        return held;
    }

  protected:
    template <class... Values>
    explicit znOpIntRecord(Values... values) : f_{static_cast<std::int32_t>(values)...} {
        static_assert(sizeof...(Values) == N);
    }

    // Pair members and most self-inverse records write the same values both ways.
    void WrittenFields(int /*inverse*/, std::int32_t* out) const {
        for (int i = 0; i < N; ++i)
            out[i] = f_[i];
    }
    void AfterRead() {}

    void Relocate() override {
        for (int i = 0; i < N; ++i) {
            if (Derived::kIdKinds[i] != 0) znOpData::RelocateId(f_[i], Derived::kIdKinds[i]);
        }
    }

    std::int32_t f_[N];
};
