// Shared pieces of the geometry tests: a fixture with its own world (tolerance object
// and codec) and exact comparisons of vectors.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "znStr.h"
#include "znVector.h"
#include "znWorld.h"

class GeomTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(znWorld::Open(nullptr), 0); }
    void TearDown() override { znWorld::Release(); }
};

template <class P>
class GeomTestP : public ::testing::TestWithParam<P> {
  protected:
    void SetUp() override { ASSERT_EQ(znWorld::Open(nullptr), 0); }
    void TearDown() override { znWorld::Release(); }
};

// The three record encodings: text, and binary in either byte order.
struct RecordMode {
    const char* name;
    int text;
    int swap;
};

inline const RecordMode kRecordModes[] = {{"text", 1, 1}, {"binaryLE", 0, 1}, {"binaryBE", 0, 0}};

// A world whose codec writes the parameter's encoding for the whole test.
class RecordModeTest : public GeomTestP<RecordMode> {
  protected:
    void SetUp() override {
        GeomTestP<RecordMode>::SetUp();
        swap_ = std::make_unique<znStr::SwapScope>(*zn_Str, GetParam().swap);
    }
    void TearDown() override {
        swap_.reset();
        GeomTestP<RecordMode>::TearDown();
    }
    int Text() const { return GetParam().text; }
    // In text mode a separator follows a record in its file: a number ends only at white
    // space.
    std::string Framed(const std::unique_ptr<char[]>& buf, int len) const {
        std::string s(buf.get(), static_cast<std::size_t>(len));
        if (Text()) s += '\n';
        return s;
    }

  private:
    std::unique_ptr<znStr::SwapScope> swap_;
};

inline bool SameBits(const znVector& a, const znVector& b) {
    return std::memcmp(&a, &b, sizeof(znVector)) == 0;
}

inline ::testing::AssertionResult Near(const znVector& a, const znVector& b, double tol = 1e-12) {
    if ((a - b).Length() <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.GetX() << ", " << a.GetY() << ", " << a.GetZ() << ") vs (" << b.GetX()
           << ", " << b.GetY() << ", " << b.GetZ() << ")";
}

// Runs f, which must throw E with that unit and line.
template <class E, class F>
::testing::AssertionResult ThrowsAt(F&& f, const char* file, int line) {
    try {
        f();
    } catch (const E& e) {
        if (std::strcmp(e.File(), file) == 0 && e.Line() == line) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "thrown at " << e.File() << ":" << e.Line();
    } catch (...) {
        return ::testing::AssertionFailure() << "another exception";
    }
    return ::testing::AssertionFailure() << "nothing thrown";
}
