// The replay executors as the records' Undo and Redo reach them. Private to the records'
// sources: each of them asks once per record, so the answer for the class met last is
// given without a call.
#pragma once

#include <typeinfo>

#include "znOpData.h"
#include "znOpExec.h"
#include "znWorld.h"

inline znOpExec& znOpData::Executor() {
    znBasic* basic = zn_World != nullptr ? zn_World->Basic() : nullptr;
    if (basic != nullptr && &typeid(*basic) == executorCast_.type) {
        return *reinterpret_cast<znOpExec*>(reinterpret_cast<char*>(basic) + executorCast_.offset);
    }
    return ResolveExecutor(basic);
}
