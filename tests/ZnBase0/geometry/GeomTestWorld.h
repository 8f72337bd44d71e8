// Shared pieces of the geometry tests: a fixture with its own world (tolerance object
// and codec) and exact comparisons of vectors.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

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
