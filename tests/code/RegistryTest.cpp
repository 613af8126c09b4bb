// The built-in routine registry: registration, resolution order, rebinding,
// growth.
#include <gtest/gtest.h>
#include <string.h>

#include <deque>
#include <string>
#include <vector>

#include "runner/code/Code_Function.h"
#include "runner/code/Code_Script.h"
#include "runner/code/Code_Value.h"
#include "tests/code/ScriptTable.h"

namespace {

// Routines told apart by the number they put in the result.
void ReturnsOne(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Value_InitReal(result, 1); }
void ReturnsTwo(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Value_InitReal(result, 2); }
void ReturnsThree(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Value_InitReal(result, 3); }

double CallRow(int32_t id) {
    RValue result{};
    Builtin_Row(id)->routine(&result, nullptr, nullptr, 0, nullptr);
    return result.real;
}

// Every suite of the program shares the registry, so tests register names of
// their own and read ids relative to the count before.

// A name no earlier row has, even when tests repeat in one process; the
// registry keeps the pointer, so the text lives for the run.
const char* Fresh(const char* base) {
    static std::deque<std::string> names;
    static int serial = 0;
    names.push_back(std::string(base) + "_" + std::to_string(serial++));
    return names.back().c_str();
}
int32_t RegisterNew(const char* name, BuiltinRoutine routine, int32_t argumentCount) {
    int32_t id = Builtin_Count();
    Builtin_Register(name, routine, argumentCount);
    return id;
}

TEST(RegistryRows, RegisterAppendsRowWhoseIdIsTheCountBefore) {
    const char* rowName = Fresh("registry_test_row");
    int32_t before = Builtin_Count();
    Builtin_Register(rowName, ReturnsOne, 3);
    ASSERT_EQ(Builtin_Count(), before + 1);

    const char* name = nullptr;
    BuiltinRoutine routine = nullptr;
    int32_t count = 0;
    Builtin_GetEntry(before, &name, &routine, &count);
    EXPECT_STREQ(name, rowName);
    EXPECT_EQ(routine, &ReturnsOne);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(Builtin_Row(before)->argumentCount, 3);

    int32_t id = 0;
    EXPECT_TRUE(Function_FindIdByName(rowName, &id));
    EXPECT_EQ(id, before);
}

TEST(RegistryRows, GetEntryOutsideTheTableLeavesOutputsAlone) {
    RegisterNew("registry_test_entry", ReturnsOne, 1);
    for (int32_t id : {-1, Builtin_Count(), kFunctionIdScriptBase}) {
        const char* name = "kept";
        BuiltinRoutine routine = ReturnsThree;
        int32_t count = 42;
        Builtin_GetEntry(id, &name, &routine, &count);
        EXPECT_STREQ(name, "kept") << id;
        EXPECT_EQ(routine, &ReturnsThree) << id;
        EXPECT_EQ(count, 42) << id;
    }
}

TEST(RegistryLookup, UnknownNullAndEmptyNamesAreNotFound) {
    RegisterNew("registry_test_case", ReturnsOne, 0);
    for (const char* name : {static_cast<const char*>(nullptr), "", "registry_test_missing", "Registry_Test_Case",
                             "registry_test_cas"}) {
        int32_t id = 7;
        EXPECT_FALSE(Function_FindIdByName(name, &id)) << (name ? name : "<null>");
        EXPECT_EQ(id, -1) << (name ? name : "<null>");
    }
}

TEST(RegistryLookup, LowerRowWinsForLookupAndRebind) {
    const char* twice = Fresh("registry_test_twice");
    int32_t first = RegisterNew(twice, ReturnsOne, 1);
    int32_t second = RegisterNew(twice, ReturnsTwo, 2);

    int32_t id = -1;
    ASSERT_TRUE(Function_FindIdByName(twice, &id));
    EXPECT_EQ(id, first);

    Builtin_Rebind(twice, ReturnsThree);
    EXPECT_EQ(CallRow(first), 3);
    EXPECT_EQ(CallRow(second), 2);
    EXPECT_EQ(Builtin_Row(first)->argumentCount, 1);  // id and argument count stay
    EXPECT_STREQ(Builtin_Row(first)->name, twice);
}

TEST(RegistryLookup, RebindOfAnUnknownNameChangesNothing) {
    int32_t id = RegisterNew("registry_test_keep", ReturnsOne, 0);
    int32_t count = Builtin_Count();
    Builtin_Rebind("registry_test_not_there", ReturnsTwo);
    Builtin_Rebind(nullptr, ReturnsTwo);
    EXPECT_EQ(Builtin_Count(), count);
    EXPECT_EQ(CallRow(id), 1);
}

// A compiled call site keeps the id it resolved at start-up; rebinding swaps
// what that id reaches, as release mode does for its fast routines.
TEST(RegistryLookup, RebindKeepsIdsOfCallSites) {
    const char* validating = Fresh("registry_test_validating");
    RegisterNew(validating, ReturnsOne, 2);
    int32_t site = -1;
    ASSERT_TRUE(Function_FindIdByName(validating, &site));
    Builtin_Rebind(validating, ReturnsTwo);
    EXPECT_EQ(CallRow(site), 2);
    Builtin_Rebind(validating, ReturnsOne);
    EXPECT_EQ(CallRow(site), 1);
}

const char* g_extensionName = nullptr;
const char* g_shadowedName = nullptr;
int32_t FindTestExtension(const char* name) {
    if (strcmp(name, g_extensionName) == 0) return 4;
    if (strcmp(name, g_shadowedName) == 0) return 5;
    return -1;
}

// Scripts come first, then extension functions, then built-in rows.
TEST(RegistryLookup, ScriptsThenExtensionsShadowBuiltins) {
    g_shadowedName = Fresh("registry_test_shadowed");
    g_extensionName = Fresh("registry_test_ext");
    const char* plainName = Fresh("registry_test_plain");
    RegisterNew(g_shadowedName, ReturnsOne, 0);
    RegisterNew(g_extensionName, ReturnsOne, 0);
    int32_t plain = RegisterNew(plainName, ReturnsOne, 0);
    int32_t script = scripttable::Add(g_shadowedName, nullptr, 0);
    Function_SetExtensionLookup(FindTestExtension);

    struct Case {
        const char* name;
        int32_t id;
    } cases[] = {
        {g_shadowedName, kFunctionIdScriptBase + script},
        {g_extensionName, kFunctionIdExtensionBase + 4},
        {plainName, plain},
    };
    for (const Case& c : cases) {
        int32_t id = -1;
        EXPECT_TRUE(Function_FindIdByName(c.name, &id)) << c.name;
        EXPECT_EQ(id, c.id) << c.name;
    }
    Function_SetExtensionLookup(nullptr);
}

// Growth moves the row array; ids stay valid. The registry is saved, emptied,
// refilled past one growth step and restored, so other suites keep their ids.
TEST(RegistryRows, FreeEmptiesAndGrowthKeepsIds) {
    std::vector<BuiltinEntry> saved;
    for (int32_t i = 0; i < Builtin_Count(); ++i) saved.push_back(*Builtin_Row(i));

    Builtin_FreeRegistry();
    EXPECT_EQ(Builtin_Count(), 0);
    int32_t id = 0;
    EXPECT_FALSE(Function_FindIdByName("registry_test_row", &id));

    static std::vector<std::string> names;  // the registry keeps the pointers
    if (names.empty()) {
        for (int i = 0; i < 1001; ++i) names.push_back("registry_test_grow_" + std::to_string(i));
    }
    for (int i = 0; i < 1001; ++i) Builtin_Register(names[i].c_str(), i % 2 ? ReturnsOne : ReturnsTwo, i);
    ASSERT_EQ(Builtin_Count(), 1001);
    for (int i : {0, 499, 500, 501, 999, 1000}) {
        EXPECT_TRUE(Function_FindIdByName(names[i].c_str(), &id));
        EXPECT_EQ(id, i);
        EXPECT_EQ(Builtin_Row(i)->argumentCount, i);
        EXPECT_EQ(CallRow(i), i % 2 ? 1 : 2);
    }

    Builtin_FreeRegistry();
    for (const BuiltinEntry& row : saved) Builtin_Register(row.name, row.routine, row.argumentCount);
    EXPECT_EQ(Builtin_Count(), static_cast<int32_t>(saved.size()));
}

}  // namespace
