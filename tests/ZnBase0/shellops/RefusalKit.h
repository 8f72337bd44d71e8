// Refusals of the shape operations in tests: lists built from element vectors, the leaf
// class of what a call throws, a comparison of model dumps that names the first lines
// that differ instead of printing both dumps whole, and steps that a refusal is cancelled
// in, as the commands cancel them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "QueryKit.h"
#include "znArray.h"
#include "znError.h"
#include "znHstOp.h"
#include "znModel.h"
#include "znWorld.h"

namespace refusal {

// Numbers no operation can work with.
inline const double kNaN = std::numeric_limits<double>::quiet_NaN();
inline const double kInf = std::numeric_limits<double>::infinity();

template <class T>
znArray<T*> List(const std::vector<T*>& items) {
    znArray<T*> out;
    for (T* item : items)
        out.Append(item);
    return out;
}

// The leaf class name of the znError the call throws; "" when it returns.
using querykit::ErrorOf;

// One call of a table of refusals: what it does, the leaf class it must throw ("" when it
// must return), and the call.
struct Case {
    const char* label;
    const char* error;
    std::function<void()> call;
};

// Equal dumps, or the first lines where they part (a few of each side).
inline ::testing::AssertionResult SameDump(const std::string& before, const std::string& after) {
    if (before == after) return ::testing::AssertionSuccess();
    std::istringstream a(before), b(after);
    std::string la, lb;
    int line = 0;
    while (true) {
        const bool moreA = static_cast<bool>(std::getline(a, la));
        const bool moreB = static_cast<bool>(std::getline(b, lb));
        ++line;
        if (!moreA && !moreB) break;
        if (moreA && moreB && la == lb) continue;
        ::testing::AssertionResult failure = ::testing::AssertionFailure();
        failure << "the dumps part at line " << line << ":";
        for (int k = 0; k < 4; ++k) {
            failure << "\n  before: " << (moreA ? la : std::string("(end)"))
                    << "\n  after:  " << (moreB ? lb : std::string("(end)"));
            if (!std::getline(a, la)) la = "(end)";
            if (!std::getline(b, lb)) lb = "(end)";
        }
        return failure;
    }
    return ::testing::AssertionSuccess();
}

// A step that can be cancelled, and its cancel: what a command does when a call refuses.
inline void OpenCancellableStep(znModel* model) {
    zn_World->HistoryOps()->Open(model, 1);
}
inline void CancelStep(znModel* model) {
    zn_World->HistoryOps()->Cancel(model);
}

}  // namespace refusal
