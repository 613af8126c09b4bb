// What the core built-in suites share: the registry rows registered once, calls
// by name through the registry (so reports name the running built-in), and
// results that free themselves.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "runner/code/Code_Call.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Value.h"
#include "runner/function/Function_Math.h"
#include "runner/function/Function_Misc.h"
#include "runner/function/Function_Variable.h"
#include "runner/run/CodeLoad.h"
#include "tests/code/ValueFixtures.h"

namespace corefn {

// A value freed when it leaves scope.
struct Result {
    RValue v;
    Result() {
        Value_InitUndefined(&v);
        v.flags = 0;
    }
    Result(Result&& o) noexcept : v(o.v) { Value_InitUndefined(&o.v); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    ~Result() { Value_Free(&v); }
    uint32_t kind() const { return Value_Kind(&v); }
    double real() const { return v.real; }
    std::string text() const { return Value_GetText(&v) ? Value_GetText(&v) : ""; }
};

// Every built-in, once per process: the suites of one program share the
// registry, so none registers a group of its own that a later one would add
// again.
inline void RegisterOnce() { Builtins_RegisterAll(); }

inline int32_t RowOf(const char* name) {
    int32_t id = -1;
    EXPECT_TRUE(Function_FindIdByName(name, &id)) << name;
    return id;
}

// Calls the built-in `name` on the arguments (not freed: the caller owns them).
inline Result CallWith(const char* name, std::vector<RValue> args, ZBObjectBase* self = nullptr,
                       ZBObjectBase* other = nullptr) {
    Result r;
    std::vector<RValue*> pointers;
    for (RValue& a : args) pointers.push_back(&a);
    Builtin_CallByIndex(self, other, &r.v, static_cast<int>(args.size()), RowOf(name), pointers.data());
    return r;
}

// Calls with numbers only.
inline Result CallReals(const char* name, std::initializer_list<double> numbers) {
    std::vector<RValue> args;
    for (double d : numbers) args.push_back(vt::Real(d));
    return CallWith(name, args);
}

// Reports captured; rows registered.
class CoreFixture : public vt::ValueFixture {
protected:
    void SetUp() override {
        vt::ValueFixture::SetUp();
        RegisterOnce();
    }
};

}  // namespace corefn
