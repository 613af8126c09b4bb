// Shared set-up of the input tests: the keyboard and mouse state started
// afresh, no window services, the built-in rows registered, and a caller for
// built-ins and built-in variables by name.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "runner/code/Code_Call.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/input/Gamepad.h"
#include "runner/input/Gesture.h"
#include "runner/input/IO_Builtins.h"
#include "runner/input/IO_Main.h"
#include "runner/input/IO_VirtualKeys.h"
#include "runner/input/InputRecorder.h"
#include "runner/run/CodeLoad.h"
#include "runner/run/Startup.h"
#include "tests/input/InputReset.h"

namespace inputtest {

// A script value that frees what it holds.
struct Val {
    RValue v{};
    Val() { Value_InitUndefined(&v); }
    Val(double d) { Value_InitReal(&v, d); }
    Val(const char* text) { Value_InitString(&v, text); }
    Val(const Val& other) { Value_CopyInto(&v, &other.v); }
    Val& operator=(const Val&) = delete;
    ~Val() { Value_Free(&v); }
    double Real() const { return Value_ToReal(&v); }
    std::string Text() const {
        return Value_Kind(&v) == VALUE_STRING && v.str != nullptr && v.str->text != nullptr ? v.str->text
                                                                                            : "<not a string>";
    }
};

// The runner's registries, made once per test program.
inline void EnsureRegistries() {
    static bool done = false;
    if (done) return;
    done = true;
    Runner_InitSubsystems();
    Builtins_RegisterAll();
    Input_RegisterBuiltinVars();
}

// Runs a built-in by name; errors it reports are kept (Error_LastText).
inline Val Call(const char* name, std::initializer_list<Val> arguments = {}) {
    int32_t id = -1;
    EXPECT_TRUE(Function_FindIdByName(name, &id)) << name;
    std::vector<RValue*> args;
    for (const Val& a : arguments) args.push_back(const_cast<RValue*>(&a.v));
    Val result;
    Builtin_CallByIndex(nullptr, nullptr, &result.v, int(args.size()), id, args.data());
    return result;
}

inline Val GetVar(const char* name) {
    Val out;
    EXPECT_TRUE(BuiltinVar_Get(nullptr, Variable_FindIdByName(name), 0, &out.v)) << name;
    return out;
}

inline void SetVar(const char* name, const Val& value) {
    Val copy(value);
    EXPECT_TRUE(BuiltinVar_Set(nullptr, Variable_FindIdByName(name), 0, &copy.v)) << name;
}

// Offers an option on the slot as a backend would, undefined until set; a
// name the slot already offers is left as it is.
inline void AddOption(GamepadSlot* slot, const char* name) {
    if (GamepadSlot_FindOption(slot, name) != nullptr) return;
    GamepadOption option;
    option.name = name;
    Value_InitUndefined(&option.value);
    slot->options.push_back(std::move(option));
    if (std::find(g_GamepadOptionSlots.begin(), g_GamepadOptionSlots.end(), slot) == g_GamepadOptionSlots.end()) {
        g_GamepadOptionSlots.push_back(slot);
    }
}

inline std::string LastError() { return Error_LastText() != nullptr ? Error_LastText() : ""; }

// The input state as at start-up, with no window services.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureRegistries();
        g_InputServices = InputServices{};
        inputtest::ResetInputRecorder();
        // No key left down by keyboard_key_press, the virtual keyboard shown.
        Keyboard_ReleaseSyntheticKeys();
        Call("keyboard_virtual_show", {0.0, 0.0, 0.0, 0.0});
        IO_Init(nullptr, false, false);
        IO_Poll();  // the first poll aligns the two copies
        Error_ClearLast();
    }
    void TearDown() override {
        g_InputServices = InputServices{};
        inputtest::ResetInputRecorder();
        IO_Shutdown();
    }
};

}  // namespace inputtest
