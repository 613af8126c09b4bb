/*
 * Checks that a read or write of a value slot goes through a getter or setter when the slot holds
 * an accessor object, and is an ordinary copy or assignment otherwise. Accessor_Create puts a
 * target and two routines into an object, Member hangs it on owner, and Accessor_GetValue or
 * Accessor_SetValue is then called on that slot. The routines are plain functions without context,
 * so they pass what they saw back through g_call and keep the property's value in g_stored; the
 * fixture resets both before each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Property.h"
#include "runner/code/Code_Value.h"
#include "tests/code/ValueFixtures.h"
#include "tests/support/ObjectRecycleLists.h"

namespace {

using namespace vt;

// What the last getter or setter call saw.
struct Call {
    int count = 0;
    ZBObjectBase* self = nullptr;
    ZBObjectBase* other = nullptr;
    int argc = 0;
    RValue value{};    // setter: the new value (as seen)
    int64_t index = 0;
};
Call g_call;
double g_stored = 0;

void Getter(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args) {
    ++g_call.count;
    g_call.self = self;
    g_call.other = other;
    g_call.argc = argc;
    g_call.index = args[0].i64;
    EXPECT_EQ(args[0].kind, VALUE_INT64);
    Value_SetReal(result, g_stored);
}

void Setter(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args) {
    ++g_call.count;
    g_call.self = self;
    g_call.other = other;
    g_call.argc = argc;
    // A raw copy that takes no reference: the test with the string "5" still finds a count of 1
    // while this copy exists. A string in it must not be used once the test has freed its own
    // value.
    g_call.value = args[0];
    g_call.index = args[1].i64;  // read past the one declared argument
    EXPECT_EQ(result->kind, VALUE_REAL);
    g_stored = Value_AsReal(&args[0]);
}

// Owns the objects a test creates. Those in made are freed one by one and owner last, so an object
// may be listed only once and must be taken out if the test frees it itself.
class AccessorFixture : public ReportFixture {
protected:
    void SetUp() override {
        g_call = Call{};
        g_stored = 0;
        ReportFixture::SetUp();
        owner = NewPlainStruct();
    }
    void TearDown() override {
        ReportFixture::TearDown();
        for (ZBObjectBase* a : made) GC_FreeObject(a, false);
        GC_FreeObject(owner, false);
    }
    // A member of owner holding a new accessor.
    RValue* Member(void* target, BuiltinRoutine getter, BuiltinRoutine setter) {
        ZBObjectBase* accessor = Accessor_Create(target, getter, setter);
        made.push_back(accessor);
        return owner->AddObject("acctest_member", accessor, 7);
    }

    ZBObjectBase* owner = nullptr;
    std::vector<ZBObjectBase*> made;
};

using AccessorObject = AccessorFixture;
using AccessorRead = AccessorFixture;
using AccessorWrite = AccessorFixture;

// The members are found by id: 0 is the target, 1 the getter and 2 the setter, each stored as a
// raw pointer value with no flags.
TEST_F(AccessorObject, CreateFillsTheThreeMembers) {
    int target = 0;
    ZBObjectBase* a = Accessor_Create(&target, Getter, Setter);
    made.push_back(a);
    EXPECT_EQ(a->kind, OBJECT_KIND_ACCESSOR);
    EXPECT_STREQ(a->className, "Property");
    EXPECT_EQ(a->prototype, nullptr);
    EXPECT_TRUE(a->IsExtensible());
    EXPECT_EQ(a->slots, nullptr);
    EXPECT_EQ(a->slotCount, 3u);
    EXPECT_GE(a->slotIndex, 0);
    EXPECT_EQ(a->getOwnProperty, &Object_GetOwnProperty);
    EXPECT_EQ(a->defineOwnProperty, &Object_DefineOwnProperty);
    EXPECT_EQ(a->deleteProperty, &Object_DeleteProperty);
    const void* expected[3] = {&target, reinterpret_cast<void*>(Getter), reinterpret_cast<void*>(Setter)};
    for (int32_t id = 0; id < 3; ++id) {
        RValue* cell = a->FindVarById(id);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->kind, VALUE_PTR);
        EXPECT_EQ(cell->flags, 0u);
        EXPECT_EQ(cell->ptr, expected[id]);
    }
    // Accessor objects are recycled by kind.
    GC_FreeObject(a, false);
    // The object was just freed by hand; leaving it listed would free it again in TearDown.
    made.clear();
    EXPECT_EQ(ObjectRecycle_Head(OBJECT_KIND_ACCESSOR), a);
    ZBObjectBase* again = Accessor_Create(nullptr, Getter, nullptr);
    made.push_back(again);
    EXPECT_EQ(again, a);
    // The recycled object held a target and a setter before, so null in both cells shows that
    // creation overwrites what the earlier use left there.
    EXPECT_EQ(again->FindVarById(0)->ptr, nullptr);
    EXPECT_EQ(again->FindVarById(2)->ptr, nullptr);
}

TEST_F(AccessorRead, GetterGetsTheIndexAsInt64) {
    g_stored = 12.5;
    ZBObjectBase* target = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    made.push_back(target);
    RValue* member = Member(target, Getter, Setter);
    struct Case {
        int64_t index;
        ZBObjectBase* self;
    };
    // The last case passes no self and still succeeds, because the accessor has its own target to
    // call the getter with.
    const Case cases[] = {{kIndexWholeValue, owner}, {3, owner}, {kIndexWholeValue, nullptr}};
    for (const Case& c : cases) {
        RValue result = Undefined();
        Accessor_GetValue(&result, member, c.self, c.index);
        EXPECT_EQ(result.kind, VALUE_REAL);
        EXPECT_EQ(result.real, 12.5);
        EXPECT_EQ(g_call.self, target);  // the target is self and other
        EXPECT_EQ(g_call.other, target);
        EXPECT_EQ(g_call.argc, 1);
        EXPECT_EQ(g_call.index, c.index);
    }
    // The last case used the whole-value index, which reaches the getter as the negative 64-bit
    // number and not as 2147483648.
    EXPECT_EQ(g_call.index, -2147483648LL);
    EXPECT_TRUE(g_reports.empty());
}

// Three ways to fail: neither target nor self, a self but no getter, and a target that is a shared
// prototype. The first two make one report each, the third is silent.
TEST_F(AccessorRead, FailuresReportAndCallNothing) {
    struct Case {
        void* target;
        BuiltinRoutine getter;
        ZBObjectBase* self;
        const char* error;
    };
    ZBObjectBase* prototype = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_PROTOTYPE, false);
    made.push_back(prototype);
    const Case cases[] = {
        {nullptr, Getter, nullptr, "Dynamically bound property called with NULL self"},
        {nullptr, nullptr, owner, "Unable to get property"},
        {prototype, Getter, owner, nullptr},  // a shared prototype has nothing to read
    };
    for (const Case& c : cases) {
        g_reports.clear();
        RValue* member = Member(c.target, c.getter, nullptr);
        RValue result = Real(99);
        Accessor_GetValue(&result, member, c.self, kIndexWholeValue);
        EXPECT_EQ(result.real, 99);  // result left unchanged
        EXPECT_EQ(g_call.count, 0);
        if (c.error == nullptr) {
            EXPECT_TRUE(g_reports.empty());
        } else {
            ASSERT_EQ(g_reports.size(), 1u);
            EXPECT_EQ(g_reports[0], c.error);
        }
    }
}

// Copying gives the string a second holder, so its count goes from 1 to 2. Copying a value onto
// itself must leave it at 2, and the two frees at the end match the two holders.
TEST_F(AccessorRead, PlainSlotsAreCopiedWithReferences) {
    RValue slot{}, result{};
    Value_InitString(&slot, "plain");
    Value_InitString(&result, "old");
    Accessor_GetValue(&result, &slot, owner, kIndexWholeValue);
    EXPECT_EQ(result.str, slot.str);
    EXPECT_EQ(slot.str->refCount, 2);
    Accessor_GetValue(&result, &result, owner, kIndexWholeValue);  // onto itself
    EXPECT_EQ(slot.str->refCount, 2);
    Value_Free(&result);
    Value_Free(&slot);
}

// With no target in the accessor, the setter receives the object passed as self. A plain
// assignment would have replaced the member by 4.25, so its unchanged kind and object show that
// the accessor survives the write.
TEST_F(AccessorWrite, SetterGetsTheValueAndIndexAndTheAccessorStays) {
    RValue* member = Member(nullptr, Getter, Setter);
    ZBObjectBase* accessor = member->obj;
    RValue source = Real(4.25);
    Accessor_SetValue(member, &source, owner, kIndexWholeValue);
    EXPECT_EQ(g_call.count, 1);
    EXPECT_EQ(g_call.self, owner);
    EXPECT_EQ(g_call.argc, 1);
    EXPECT_EQ(g_call.value.real, 4.25);
    EXPECT_EQ(g_call.index, -2147483648LL);
    EXPECT_EQ(g_stored, 4.25);
    EXPECT_EQ(member->kind, VALUE_OBJECT);
    EXPECT_EQ(member->obj, accessor);

    // The string a setter sees is borrowed: its count is unchanged after.
    RValue text = Text("5");
    Accessor_SetValue(member, &text, owner, 2);
    EXPECT_EQ(g_call.index, 2);
    EXPECT_EQ(text.str->refCount, 1);
    Value_Free(&text);
}

TEST_F(AccessorWrite, FailuresReportAndCallNothing) {
    struct Case {
        BuiltinRoutine setter;
        ZBObjectBase* self;
        const char* error;
    };
    const Case cases[] = {
        {Setter, nullptr, "Dynamically bound property called with NULL self"},
        {nullptr, owner, "Unable to set property"},
    };
    for (const Case& c : cases) {
        g_reports.clear();
        RValue* member = Member(nullptr, Getter, c.setter);
        RValue source = Real(1);
        Accessor_SetValue(member, &source, c.self, kIndexWholeValue);
        EXPECT_EQ(g_call.count, 0);
        ASSERT_EQ(g_reports.size(), 1u);
        EXPECT_EQ(g_reports[0], c.error);
    }
}

// The slot ends up sharing the source's string instead of duplicating the text, hence the count of
// 2. Assigning the slot to itself adds no reference.
TEST_F(AccessorWrite, PlainSlotsAreAssigned) {
    RValue slot{}, source{};
    Value_InitString(&slot, "old");
    Value_InitString(&source, "new");
    Accessor_SetValue(&slot, &source, owner, kIndexWholeValue);
    EXPECT_STREQ(Value_GetText(&slot), "new");
    EXPECT_EQ(source.str->refCount, 2);
    Accessor_SetValue(&slot, &slot, owner, kIndexWholeValue);
    EXPECT_EQ(source.str->refCount, 2);
    Value_Free(&slot);
    Value_Free(&source);
}

}  // namespace
