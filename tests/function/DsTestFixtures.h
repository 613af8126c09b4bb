// What the data-structure suites share: a fixture that starts the collector
// afresh and empties every table around each test, and a call of a ds_*
// built-in by name with owned results.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/function/Ds.h"
#include "runner/function/DsContainers.h"
#include "runner/function/DsTables.h"
#include "runner/run/CodeLoad.h"
#include "tests/code/ValueFixtures.h"
#include "tests/run/ConsoleCapture.h"

namespace dst {

using namespace vt;

// A value that releases itself.
struct Owned {
    RValue v;
    Owned() {
        v.flags = 0;
        Value_InitUndefined(&v);
    }
    explicit Owned(const RValue& value) : v(value) {}
    ~Owned() { Value_Free(&v); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    Owned(Owned&& o) noexcept : v(o.v) { Value_InitUndefined(&o.v); }
    Owned& operator=(Owned&& o) noexcept {
        if (this != &o) {
            Value_Free(&v);
            v = o.v;
            Value_InitUndefined(&o.v);
        }
        return *this;
    }
    uint32_t Kind() const { return v.kind; }
    double Real() const { return v.real; }
    std::string Str() const { return Value_GetText(&v); }
};

class DsFixture : public ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        GC_StartAfresh();
        int32_t id = -1;
        if (!Function_FindIdByName("ds_list_create", &id)) Builtins_RegisterAll();
        DataStructures_FreeAll();
        ForgetTableSizes();
        DsCompareEpsilon_Set(1e-08);
        DsGrid_RebindBuiltins(true);
    }
    void TearDown() override {
        DataStructures_FreeAll();
        GC_CollectNow();
        ReportFixture::TearDown();
    }

    // A free-all keeps each table's slot count and arrays, and reports of an
    // invalid id name that count: the emptied tables are given up as well, so
    // that every test starts from tables no structure has used, as a new
    // process does.
    static void ForgetTableSizes() {
        for (int32_t kind = DS_KIND_MAP; kind <= DS_KIND_PRIORITY; ++kind) {
            DsIdTable* t = Ds_Table(kind);
            Memory_Free(t->slots);
            *t = DsIdTable{};
        }
    }

    // Calls the built-in with the given arguments (which it takes over) and
    // gives the result.
    Owned Call(const char* name, std::initializer_list<RValue> args = {}) {
        int32_t id = -1;
        EXPECT_TRUE(Function_FindIdByName(name, &id)) << name;
        std::vector<RValue> values(args);
        std::vector<RValue*> pointers;
        for (RValue& v : values) pointers.push_back(&v);
        Owned result;
        if (id >= 0) {
            Builtin_CallByIndex(nullptr, nullptr, &result.v, static_cast<int>(values.size()), id, pointers.data());
        }
        for (RValue& v : values) Value_Free(&v);
        return result;
    }
    double Num(const char* name, std::initializer_list<RValue> args = {}) { return Call(name, args).v.real; }

    bool Reported(const std::string& text) const {
        for (const std::string& r : g_reports) {
            if (r.find(text) != std::string::npos) return true;
        }
        return false;
    }
};

// The reference value a create built-in gave (no reference is owned).
inline RValue R(const Owned& ref) { return ref.v; }

}  // namespace dst
