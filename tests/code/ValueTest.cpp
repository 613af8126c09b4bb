/*
 * Checks the value model directly on RValue records: layout and kind numbers, packed references,
 * number setters, counted strings, and how copying or releasing affects what a value points at.
 * Most tests build a value by hand, run one or two Value_ calls on it and then look at the raw
 * fields. Copy-on-write arrays, the array owner and the collector's dropped watermark are global
 * state, so the tests that change them put them back for the rest of the program.
 */
#include <gtest/gtest.h>
#include <string.h>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "tests/code/ValueFixtures.h"

namespace {

using namespace vt;

// A small array record with its holder, as the array code makes them.
struct TestArray {
    // Declared before data, because members are initialised in declaration order and data binds to
    // the record that holder points at.
    GCArrayThing holder;
    ArrayData& data = *holder.data;
    // Starts at one count, standing for the value the test builds with ArrayOf, which takes none
    // itself.
    TestArray() { data.refCount = 1; }
};

class CopyOnWrite : public ::testing::Test {
protected:
    // Turns counting on for these tests only; ReleasingObjectsAndArraysLeavesThePayload relies on
    // it being off and expects an untouched count.
    void SetUp() override {
        g_ArrayCopyOnWrite = true;
        g_ArrayOwner = nullptr;
    }
    void TearDown() override {
        g_ArrayCopyOnWrite = false;
        g_ArrayOwner = nullptr;
    }
};

TEST(Value, LayoutAndKindNames) {
    static_assert(sizeof(RValue) == 16);
    EXPECT_EQ(offsetof(RValue, flags), 8u);
    EXPECT_EQ(offsetof(RValue, kind), 12u);

    struct Case {
        uint32_t kind;
        const char* name;
    };
    // The kinds are written as plain numbers, so renumbering a constant fails here. Both 16, the
    // first number past the named kinds, and the unset kind 0xFFFFFF read as "unknown".
    const Case cases[] = {{0, "number"}, {1, "string"}, {2, "array"}, {3, "ptr"},    {4, "vec3"},
                          {5, "undefined"}, {6, "struct"}, {7, "int32"}, {8, "vec4"}, {9, "vec44"},
                          {10, "int64"}, {11, "accessor"}, {12, "null"}, {13, "bool"}, {14, "iterator"},
                          {15, "ref"}, {16, "unknown"}, {0xFFFFFF, "unknown"}};
    for (const Case& c : cases) {
        RValue v{};
        v.kind = c.kind;
        EXPECT_STREQ(Value_KindName(&v), c.name) << c.kind;
    }
    // The value's kind is the same as for a struct; the name comes from the object's own kind, so
    // the lookup has to go through the payload.
    ZBObjectBase method(0, VALUE_UNSET);
    method.kind = OBJECT_KIND_METHOD;
    RValue m{};
    Value_InitObject(&m, &method);
    EXPECT_STREQ(Value_KindName(&m), "method");
}

TEST(Value, OwningKindTest) {
    for (uint32_t kind = 0; kind < 16; ++kind) {
        EXPECT_EQ(Value_KindOwns(kind), kind == 1 || kind == 2 || kind == 6) << kind;
    }
    EXPECT_FALSE(Value_KindOwns(VALUE_UNSET));
}

TEST(Value, RefTypes) {
    RValue v{};
    Value_InitRefTyped(&v, 0x4000001u, 5);
    EXPECT_EQ(v.kind, VALUE_REF);
    EXPECT_EQ(Value_RefType(&v), 0x4000001u);
    EXPECT_EQ(Value_RefIndex(&v), 5);

    // Packed handles: the family byte 14 is an instance, any other an asset kind.
    struct Packed {
        // The top byte is the family and the low 24 bits are the index. For example, 234996190 is
        // 14 * 16777216 + 115166, so it gives an instance reference with index 115166.
        uint32_t handle;
        uint32_t type;
        int32_t index;
    };
    const Packed packed[] = {
        {(14u << 24) | 5, 0x4000001u, 5},
        {(1u << 24) | 5, 0x1000001u, 5},
        {1184, 0x1000000u, 1184},                 // an object
        {(3u << 24) | 0xFFFFFF, 0x1000003u, 0xFFFFFF},  // a room, the largest index
        {234996190u, 0x4000001u, 115166},         // a placed instance of the game's rooms
    };
    for (const Packed& p : packed) {
        RValue r{};
        // A non-zero value set beforehand, so that the check below can tell untouched flags from
        // cleared ones.
        r.flags = 4;
        Value_InitRef(&r, p.handle);
        EXPECT_EQ(r.kind, VALUE_REF) << p.handle;
        EXPECT_EQ(Value_RefType(&r), p.type) << p.handle;
        EXPECT_EQ(Value_RefIndex(&r), p.index) << p.handle;
        EXPECT_EQ(r.flags, 4u) << "creating leaves flags alone";
    }

    // Name lookup is case-sensitive and answers -1 when nothing matches, while an unlisted type
    // number still gets a printable name.
    EXPECT_EQ(RefType_FindByName("ds_map"), 0x2000002);
    EXPECT_EQ(RefType_FindByName("DS_MAP"), -1);
    EXPECT_EQ(RefType_FindByName("tileset"), 0x100000D);
    EXPECT_STREQ(RefType_GetName(0x2000003), "unknown");
    EXPECT_STREQ(RefType_GetName(0x8000007), "flexpanel");
    EXPECT_STREQ(RefType_GetName(0x1000000), "object");
}

TEST(Value, CreatingAndSettingNumbers) {
    RValue v{};
    v.flags = 6;
    Value_InitFromInt(&v, -3);
    EXPECT_EQ(v.kind, VALUE_REAL);
    EXPECT_EQ(v.real, -3.0);
    EXPECT_EQ(v.flags, 6u);  // creating leaves flags alone
    // Init stores the number as given, so 2 stays 2; Set reduces it to 1.
    Value_InitBool(&v, 2);
    EXPECT_EQ(v.kind, VALUE_BOOL);
    EXPECT_EQ(v.real, 2.0);
    Value_SetBool(&v, 2);
    EXPECT_EQ(v.real, 1.0);
    // Bit 40 lies outside 32 bits, so a path that narrowed the payload would read 0; a double
    // still holds the number exactly.
    Value_SetInt64(&v, 1LL << 40);
    EXPECT_EQ(v.kind, VALUE_INT64);
    EXPECT_EQ(Value_ToInt64(&v), 1LL << 40);
    EXPECT_EQ(Value_AsReal(&v), static_cast<double>(1LL << 40));
    Value_InitUnset(&v);
    EXPECT_EQ(v.kind, 0xFFFFFFu);
    EXPECT_EQ(v.bits, 0u);
}

TEST(Value, StringsShareByCountAndFreeAtZero) {
    char text[] = "hello";
    RValue a{};
    Value_InitString(&a, text);
    text[0] = 'j';  // the value holds its own copy
    EXPECT_STREQ(Value_GetText(&a), "hello");
    EXPECT_EQ(a.str->length, 5u);
    EXPECT_EQ(a.str->refCount, 1);

    RValue b{};
    Value_CopyInto(&b, &a);
    EXPECT_EQ(b.str, a.str);
    EXPECT_EQ(a.str->refCount, 2);
    // Kept aside because freeing a clears its pointer. The record stays readable since b still
    // holds the second count.
    RefString* record = a.str;
    Value_Free(&a);
    EXPECT_EQ(a.str, nullptr);  // releasing a string clears the payload
    EXPECT_EQ(record->refCount, 1);
    EXPECT_STREQ(Value_GetText(&b), "hello");
    Value_Free(&b);

    RValue n{};
    Value_InitString(&n, nullptr);
    EXPECT_STREQ(Value_GetText(&n), "");
    EXPECT_EQ(n.str->length, 0u);
    Value_Free(&n);
    n.kind = VALUE_STRING;
    n.str = nullptr;
    EXPECT_STREQ(Value_GetText(&n), "");  // a null record reads as empty text
    Value_Free(&n);
}

TEST(Value, StaticStringTextIsNeverFreed) {
    static const char kConstant[] = "constant text";
    RValue v{};
    Value_InitStaticString(&v, kConstant);
    // Comparing addresses shows that the text is not copied. The length field also carries the
    // static mark, so it is 13 characters combined with that bit.
    EXPECT_EQ(v.str->text, kConstant);
    EXPECT_EQ(v.str->length, 13u | kRefStringStatic);
    // The record is freed at count 0 but the text stays: freeing it would hand a
    // non-engine block to the allocator.
    Value_Free(&v);
    EXPECT_STREQ(kConstant, "constant text");
}

TEST(Value, AssignStringFromItsOwnText) {
    RValue v{};
    Value_InitString(&v, "self");
    v.flags = 7;
    // The source text belongs to the record being replaced, so it must be copied before that
    // record is released. The flags go from 7 to 0, unlike with the Init calls.
    Value_AssignString(&v, Value_GetText(&v));
    EXPECT_STREQ(Value_GetText(&v), "self");
    EXPECT_EQ(v.flags, 0u);
    Value_Free(&v);
}

TEST(Value, AssigningToItselfChangesNothing) {
    RValue s{};
    Value_InitString(&s, "x");
    // With a single count, releasing the old value before taking the new one would free the record
    // that is being assigned.
    Value_Assign(&s, &s);
    EXPECT_EQ(s.str->refCount, 1);
    EXPECT_STREQ(Value_GetText(&s), "x");
    Value_Free(&s);
}

TEST(Value, ReleasingObjectsAndArraysLeavesThePayload) {
    ZBObjectBase object(0, VALUE_UNSET);
    RValue o{};
    Value_InitObject(&o, &object);
    Value_Free(&o);
    EXPECT_EQ(o.obj, &object);
    TestArray array;
    RValue a = ArrayOf(&array.data);
    Value_Free(&a);
    EXPECT_EQ(a.arr, &array.data);
    EXPECT_EQ(array.data.refCount, 1);  // copy-on-write off: count untouched
}

// Counts destructor runs, so a test can see exactly when the pointer is deleted.
struct Owned : CNativeObject {
    static int destroyed;
    ~Owned() override { ++destroyed; }
};
int Owned::destroyed = 0;

TEST(Value, OwnedPointerIsDeletedOnlyByFreePayload) {
    Owned::destroyed = 0;
    RValue p{};
    p.kind = VALUE_PTR;
    p.flags = kValueFlagOwnsPointer;
    p.ptr = new Owned;
    Value_Free(&p);
    EXPECT_EQ(Owned::destroyed, 0);
    Value_FreePayload(&p);
    EXPECT_EQ(Owned::destroyed, 1);
    EXPECT_EQ(p.kind, VALUE_PTR);  // kind and flags stay
    EXPECT_EQ(p.flags, kValueFlagOwnsPointer);
}

// The count goes 1, 2, 1: the copy adds one and stamps g_ArrayOwner on the record, and the release
// takes one away.
TEST_F(CopyOnWrite, CopiesRaiseAndReleasesLowerTheCountAndStampTheOwner) {
    TestArray array;
    ZBObjectBase owner(0, VALUE_UNSET);
    g_ArrayOwner = &owner;
    RValue a = ArrayOf(&array.data);
    RValue b{};
    Value_CopyInto(&b, &a);
    EXPECT_EQ(array.data.refCount, 2);
    EXPECT_EQ(array.data.owner, &owner);
    Value_Free(&b);
    EXPECT_EQ(array.data.refCount, 1);
}

TEST_F(CopyOnWrite, AssigningTheSameArrayLeavesTheCount) {
    TestArray array;
    RValue a = ArrayOf(&array.data);
    RValue variable{};
    Value_CopyInto(&variable, &a);
    ASSERT_EQ(array.data.refCount, 2);
    // The variable already holds this array, so the assignment must leave the count balanced at 2;
    // a net gain would make the array look shared by one value too many.
    Value_Assign(&variable, &a);
    EXPECT_EQ(array.data.refCount, 2);
    EXPECT_EQ(variable.arr, &array.data);
}

// Overwriting a reference with undefined records the generation of the thing dropped; -1 means
// nothing has been noted since the reset.
TEST(Value, UndefinedOverAReferenceNotesADroppedGeneration) {
    ZBObjectBase object(0, VALUE_UNSET);
    object.generation = 3;
    RValue slot{};
    RValue undefined = Undefined();
    RValue number = Real(1.0);

    GC_ResetDroppedWatermark();
    Value_InitObject(&slot, &object);
    Value_Copy(&slot, &number);
    EXPECT_EQ(GC_DroppedWatermark(), -1);  // a real over it notes nothing

    Value_InitObject(&slot, &object);
    Value_Copy(&slot, &undefined);
    EXPECT_EQ(GC_DroppedWatermark(), 3);
    EXPECT_EQ(slot.kind, VALUE_UNDEFINED);

    TestArray array;
    // An array's generation is kept on its holder, not on the record. The watermark still stands
    // at 3 from the object, so reading 4 shows that the array was noted as well.
    array.holder.generation = 4;
    slot.kind = VALUE_ARRAY;
    slot.arr = &array.data;
    Value_Copy(&slot, &undefined);
    EXPECT_EQ(GC_DroppedWatermark(), 4);
    GC_ResetDroppedWatermark();
}

}  // namespace
