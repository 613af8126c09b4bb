// Calls a registered built-in by its name, as the registry call of game code
// does, with no self or other instance.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "runner/code/Code_Function.h"
#include "runner/code/Code_Value.h"

namespace testcall {

// Takes the arguments (freed here); the caller frees the result.
inline RValue CallValue(const char* name, std::vector<RValue> args) {
    int32_t id = -1;
    EXPECT_TRUE(Function_FindIdByName(name, &id)) << name;
    RValue result;
    Value_InitUndefined(&result);
    if (id >= 0) Builtin_Row(id)->routine(&result, nullptr, nullptr, int(args.size()), args.data());
    for (RValue& a : args) Value_Free(&a);
    return result;
}

}  // namespace testcall
