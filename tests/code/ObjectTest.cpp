/*
 * Drives objects through their whole life: storing and finding members, weak references, release
 * and recycling, the object table, and marking for collection. Most tests build objects by hand,
 * act on them directly and give them back through GC_FreeObject, since later tests share the same
 * table and recycle lists. Other state is shared as well, namely the object container, the dropped
 * watermark, the running flag and the globals written by the getter and the console sink. A test
 * that depends on one of these sets it first, and those that swap the container or raise the flag
 * put it back at the end.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "runner/base/Console.h"
#include "runner/base/HashMap.h"
#include "runner/base/Thread.h"
#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Cells.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Property.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Code_Variable.h"
#include "tests/code/CellsProbe.h"
#include "tests/code/ValueFixtures.h"
#include "tests/support/ConsoleSink.h"
#include "tests/support/ObjectRecycleLists.h"

namespace {

using namespace vt;

// Error reports of the code under test, captured.
using ObjectFixture = ReportFixture;

using ObjectLookup = ObjectFixture;
using ObjectAdd = ObjectFixture;
using ObjectWeakRef = ObjectFixture;
using ObjectRelease = ObjectFixture;
using ObjectContainerMap = ObjectFixture;
using ObjectShared = ObjectFixture;

// A getter that answers its argument count and index as a number.
int64_t g_lastIndex = 0;
// The self of the latest AnswerSeven call. Tests clear it before a read, so a value left from an
// earlier call cannot pass for a new one.
ZBObjectBase* g_lastSelf = nullptr;
// Leaves what it was called with in the two globals, so a test can check how the getter was
// reached as well as what it answered. A call without arguments records index 0.
void AnswerSeven(RValue* result, ZBObjectBase* self, ZBObjectBase*, int argc, RValue* args) {
    g_lastSelf = self;
    g_lastIndex = argc >= 1 ? args[0].i64 : 0;
    Value_SetReal(result, 7.0);
}

std::string g_console;
// Appends, because one message may arrive in several pieces; a test clears g_console before it
// installs this sink.
void ConsoleToString(void*, const char* text) { g_console += text; }

TEST_F(ObjectLookup, MissingIdComesFromThePrototypeCell) {
    ZBObjectBase* proto = NewPlainStruct();
    auto* s = new ZBObjectBase(0, VALUE_UNSET);  // fresh: no map kept from a former life
    // An object made directly with new is registered here by hand; ZBObjectBase_Alloc returns
    // objects that already have a table slot.
    GC_RegisterObject(s);
    Struct_SetupPlain(s);
    s->prototype = proto;
    int32_t id = Variable_GetMemberId(nullptr, "objtest_inherited");
    RValue* protoCell = proto->AddRealAtId(id, 4.0, 0);

    EXPECT_EQ(s->varMap, nullptr);
    RValue* found = s->FindVarInChain(id);
    EXPECT_EQ(found, protoCell);  // the prototype's own cell, not a copy
    ASSERT_NE(s->varMap, nullptr);
    EXPECT_EQ(s->varMap->capacity, 8);  // first lookup made an empty 8-bucket map
    EXPECT_EQ(s->varMap->count, 0);
    Value_SetReal(found, 9.0);
    EXPECT_EQ(proto->FindVarById(id)->real, 9.0);  // writing through changes the prototype

    // No object of the chain has it: an own cell of the default kind.
    int32_t missing = Variable_GetMemberId(nullptr, "objtest_nowhere");
    // A miss is not a null result: the lookup creates the cell in s itself and leaves the
    // prototype untouched. Use FindVarById to ask whether a member exists without creating it.
    RValue* own = s->FindVarInChain(missing);
    EXPECT_EQ(own, s->FindVarById(missing));
    EXPECT_EQ(own->kind, VALUE_UNSET);
    EXPECT_EQ(proto->FindVarById(missing), nullptr);
    // Slot 2 never looks at the chain.
    RValue* direct = s->GetOrCreateOwnVar(id);
    EXPECT_NE(direct, protoCell);
    EXPECT_EQ(direct->kind, VALUE_UNSET);
    // The new own cell now hides the inherited one, even though it is still unset and the
    // prototype holds 9.0.
    EXPECT_EQ(s->FindVarInChain(id), direct);

    GC_FreeObject(s, false);
    GC_FreeObject(proto, false);
}

TEST_F(ObjectLookup, AccessorMemberReadsAsTheGetterResult) {
    ZBObjectBase* s = NewPlainStruct();
    // Has a getter but no setter and no target object.
    ZBObjectBase* accessor = Accessor_Create(nullptr, AnswerSeven, nullptr);
    RValue* member = s->AddObject("objtest_prop", accessor, 0);
    g_lastSelf = nullptr;
    RValue* read = s->FindVarInChain(Variable_FindNameId("objtest_prop"));
    // The getter's result is handed back in a cell of its own, so writing to what a read returns
    // would not change the member.
    EXPECT_NE(read, member);
    EXPECT_EQ(read->kind, VALUE_REAL);
    EXPECT_EQ(read->real, 7.0);
    EXPECT_EQ(g_lastSelf, s);  // no target: the object read is self
    // A plain read has no index, and the getter is then passed the lowest 32-bit integer in its
    // place.
    EXPECT_EQ(g_lastIndex, -2147483648LL);
    EXPECT_EQ(member->obj, accessor);  // the member still holds the accessor
    GC_FreeObject(s, false);
    GC_FreeObject(accessor, false);
}

TEST_F(ObjectLookup, ByNameAndDenseSlots) {
    // Asks for four dense slots, filled at once with the default kind. Slot number 2 and variable
    // id 2 name different cells: the first is slots[2], the second lives in the map.
    ZBObjectBase* s = ZBObjectBase_Alloc(4, VALUE_REAL, OBJECT_KIND_STRUCT, true);
    ASSERT_NE(s->slots, nullptr);
    EXPECT_EQ(s->slotCount, 4u);
    EXPECT_EQ(s->slotCapacity, 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s->slots[i].kind, VALUE_REAL);
    EXPECT_EQ(s->GetOrCreateVarSlot(2), &s->slots[2]);
    // Both states are allowed because a recycled struct may bring along an empty map from its
    // former life.
    EXPECT_TRUE(s->varMap == nullptr || s->varMap->count == 0);
    RValue* byId = s->GetOrCreateVarById(2);  // by id: always the map
    EXPECT_EQ(byId, s->FindVarById(2));
    EXPECT_NE(byId, &s->slots[2]);
    EXPECT_EQ(byId->kind, VALUE_REAL);  // a new cell takes the default kind

    // An id past the dense array goes to the map instead of past the array.
    int32_t far = Variable_GetMemberId(nullptr, "objtest_far");
    RValue* cell = s->GetOrCreateVarByName("objtest_far");
    EXPECT_EQ(cell, s->FindVarById(far));
    EXPECT_EQ(s->FindVarByName("objtest_far"), cell);
    EXPECT_EQ(s->FindVarByName("objtest_never_named"), nullptr);
    EXPECT_EQ(Variable_FindNameId("objtest_never_named"), -1);  // finding adds no name

    GC_FreeObject(s, false);
    // Reading s after the free works only because a released struct goes to the recycle list and
    // its memory stays allocated. Objects of kinds that are deleted must not be read like this.
    EXPECT_EQ(s->slots, nullptr);
    EXPECT_EQ(s->slotCapacity, 0u);
}

TEST_F(ObjectAdd, EachFormStoresItsKindPayloadAndFlags) {
    ZBObjectBase* s = NewPlainStruct();
    struct Case {
        const char* name;
        RValue* cell;
        uint32_t kind;
        double real;
    };
    // The cells are created while the table is built, in the order written, and are read only
    // afterwards, so each address must survive the adds that follow it. In the last case 0x101 is
    // stored as 1.0 and not as 257.
    const Case cases[] = {
        {"int", s->AddInt("objtest_i", -3, 7), VALUE_REAL, -3.0},
        {"real", s->AddReal("objtest_r", 2.5, 6), VALUE_REAL, 2.5},
        {"bool true", s->AddBool("objtest_bt", 1, 0), VALUE_BOOL, 1.0},
        {"bool false", s->AddBool("objtest_bf", 0, 0), VALUE_BOOL, 0.0},
        {"bool low byte", s->AddBoolAtId(Variable_GetMemberId(nullptr, "objtest_bl"), 0x101, 0), VALUE_BOOL, 1.0},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.cell, nullptr) << c.name;
        EXPECT_EQ(c.cell->kind, c.kind) << c.name;
        EXPECT_EQ(c.cell->real, c.real) << c.name;
    }
    EXPECT_EQ(s->FindVarByName("objtest_i")->flags, 7u);
    EXPECT_EQ(s->FindVarByName("objtest_r")->flags, 6u);

    RValue* str = s->AddString("objtest_s", "text", 7);
    EXPECT_EQ(str->kind, VALUE_STRING);
    EXPECT_STREQ(Value_GetText(str), "text");
    s->AddString("objtest_s", Value_GetText(str), 7);  // its own text: copied before the old goes
    EXPECT_STREQ(Value_GetText(str), "text");

    // A reference packs its type into the upper 32 bits and its index into the lower 32, here
    // index 3.
    RValue* ref = s->AddRef("objtest_ref", (int64_t(REF_DS_MAP) << 32) | 3, 0);
    EXPECT_EQ(ref->kind, VALUE_REF);
    EXPECT_EQ(Value_RefType(ref), uint32_t(REF_DS_MAP));
    EXPECT_EQ(Value_RefIndex(ref), 3);
    EXPECT_EQ(s->AddInt64("objtest_i64", 1LL << 40, 0)->i64, 1LL << 40);
    ZBObjectBase* other = NewPlainStruct();
    RValue* obj = s->AddObject("objtest_o", other, 7);
    EXPECT_EQ(obj->kind, VALUE_OBJECT);
    EXPECT_EQ(obj->obj, other);

    // AddValue takes references; undefined over an object notes its generation.
    RValue* copy = s->AddValue("objtest_copy", str, 7);
    // Both members point at one string record, which raises its count from 1 to 2.
    EXPECT_EQ(copy->str, str->str);
    EXPECT_EQ(str->str->refCount, 2);
    RValue* self = s->AddValueAtId(Variable_FindNameId("objtest_copy"), copy, 7);  // onto itself
    // Storing a value over itself must neither drop nor add a reference, so the count stays at 2.
    EXPECT_EQ(self->str->refCount, 2);
    GC_ResetDroppedWatermark();
    // The generation is set by hand to make the drop visible: overwriting an object of generation
    // 3 lifts the watermark to 3.
    other->generation = 3;
    RValue undef = Undefined();
    s->AddValue("objtest_o", &undef, 0);
    EXPECT_EQ(GC_DroppedWatermark(), 3);
    GC_ResetDroppedWatermark();
    other->generation = 0;

    GC_FreeObject(other, false);
    GC_FreeObject(s, false);
}

TEST_F(ObjectAdd, NonExtensibleObjectsRefuseEveryForm) {
    ZBObjectBase* s = NewPlainStruct();
    s->AddReal("objtest_fixed", 1.0, 0);
    // Cleared only after the member is stored, so the adds below meet an existing name. They show
    // that overwriting is refused too, not just adding new members.
    s->flags &= ~kObjectFlagExtensible;
    EXPECT_FALSE(s->IsExtensible());
    RValue v = Real(5.0);
    EXPECT_EQ(s->AddValue("objtest_fixed", &v, 7), nullptr);
    EXPECT_EQ(s->AddReal("objtest_fixed", 5.0, 7), nullptr);
    EXPECT_EQ(s->AddString("objtest_fixed", "x", 7), nullptr);
    EXPECT_EQ(s->AddBool("objtest_fixed", 1, 7), nullptr);
    EXPECT_EQ(s->AddObject("objtest_fixed", s, 7), nullptr);
    EXPECT_EQ(s->AddIntAtId(Variable_FindNameId("objtest_fixed"), 5, 7), nullptr);
    EXPECT_EQ(s->AddRef("objtest_fixed", 1, 7), nullptr);
    EXPECT_EQ(s->AddInt64("objtest_fixed", 1, 7), nullptr);
    // The refused calls offered 5.0 and flags 7; the cell must still hold the 1.0 and flags 0 from
    // before.
    RValue* cell = s->FindVarByName("objtest_fixed");
    EXPECT_EQ(cell->real, 1.0);  // nothing changed
    EXPECT_EQ(cell->flags, 0u);
    EXPECT_EQ(s->FindVarByName("objtest_unnamed_before"), nullptr);
    GC_FreeObject(s, false);
}

TEST_F(ObjectWeakRef, ClearsWhenItsTargetIsFreed) {
    ZBObjectBase* target = NewPlainStruct();
    auto* weak = new CWeakRef();
    EXPECT_EQ(weak->kind, OBJECT_KIND_WEAK_REF);
    EXPECT_STREQ(weak->className, "WeakRef");
    EXPECT_EQ(weak->prototype, Object_GetRootPrototype());
    EXPECT_GE(weak->slotIndex, 0);
    // The link has two halves and needs both calls. SetTarget lets the weak reference find its
    // target, and AddWeakRef enters it in the target's list, through which the target clears it
    // when it is freed.
    weak->SetTarget(target);
    target->AddWeakRef(weak);
    EXPECT_EQ(target->weakRefCount, 1u);

    RValue* ref = weak->FindVarInChain(Variable_FindNameId("ref"));
    EXPECT_EQ(ref->kind, VALUE_OBJECT);
    EXPECT_EQ(ref->obj, target);

    GC_FreeObject(target, false);  // slot 8 clears the weak reference
    EXPECT_EQ(weak->target, nullptr);
    // Read again because "ref" is an accessor: the earlier result shows the target as it was at
    // that time.
    ref = weak->FindVarInChain(Variable_FindNameId("ref"));
    EXPECT_EQ(ref->kind, VALUE_UNDEFINED);

    // Indexing "ref" is refused.
    RValue out = Real(0);
    // FindVarById returns the raw cell holding the accessor without running it, which is what
    // Accessor_GetValue works on; FindVarInChain would already have given the getter's result.
    Accessor_GetValue(&out, weak->FindVarById(Variable_FindNameId("ref")), weak, 2);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], "trying to index a property which is not an array");
    GC_FreeObject(weak, false);
}

TEST_F(ObjectWeakRef, RetargetingAndDeletingLeaveTheOldTargetsList) {
    ZBObjectBase* a = NewPlainStruct();
    ZBObjectBase* b = NewPlainStruct();
    auto* w1 = new CWeakRef();
    auto* w2 = new CWeakRef();
    w1->SetTarget(a);
    a->AddWeakRef(w1);
    w2->SetTarget(a);
    a->AddWeakRef(w2);
    // Retargeting takes w1 out of a's list by itself, but entering it in b's list is still up to
    // the caller.
    w1->SetTarget(b);
    b->AddWeakRef(w1);
    ASSERT_EQ(a->weakRefCount, 1u);
    // Removal does not keep the order: w1 stood at index 0, and w2 moves from index 1 into the
    // gap.
    EXPECT_EQ(a->weakRefs[0], w2);  // the last entry took the place
    EXPECT_EQ(b->weakRefCount, 1u);

    delete w2;  // a weak reference deleted outright leaves its target's list too
    EXPECT_EQ(a->weakRefCount, 0u);
    // A target deleted outright leaves no weak reference pointing at it.
    delete b;
    EXPECT_EQ(w1->target, nullptr);
    // w1 has outlived its target and is in no list any more, so it can be freed on its own.
    GC_FreeObject(w1, false);
    GC_FreeObject(a, false);
}

TEST_F(ObjectRelease, FreedStructIsRecycledWithANewTableSlot) {
    ZBObjectBase* s = NewPlainStruct();
    s->AddString("objtest_member", "kept?", 7);
    // Counted while s is alive, so exactly one less is expected after the free.
    int32_t live = GC_LiveObjectCount();
    int32_t slot = s->slotIndex;
    ASSERT_EQ(GC_ObjectAt(slot), s);

    GC_FreeObject(s, false);
    // The freed struct becomes the head of its kind's list, and therefore the next one handed out.
    // That is also why its fields can still be checked below.
    EXPECT_EQ(ObjectRecycle_Head(OBJECT_KIND_STRUCT), s);
    EXPECT_EQ(GC_ObjectAt(slot), nullptr);
    EXPECT_EQ(GC_LiveObjectCount(), live - 1);
    EXPECT_EQ(s->slotIndex, -1);
    EXPECT_EQ(s->prototype, nullptr);
    EXPECT_EQ(s->className, nullptr);
    EXPECT_EQ(s->varMap, nullptr);

    // Same address, new life: the object gets a table slot again, and its prototype, flags and
    // members must show nothing of the previous use.
    ZBObjectBase* again = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    EXPECT_EQ(again, s);
    EXPECT_NE(ObjectRecycle_Head(OBJECT_KIND_STRUCT), s);
    EXPECT_GE(again->slotIndex, 0);
    EXPECT_EQ(GC_ObjectAt(again->slotIndex), again);
    EXPECT_EQ(again->prototype, nullptr);
    EXPECT_EQ(again->nextFree, nullptr);
    EXPECT_EQ(again->flags, kObjectFlagExtensible);
    EXPECT_EQ(again->FindVarByName("objtest_member"), nullptr);
    GC_FreeObject(again, false);
}

TEST_F(ObjectRelease, KeepFlagKeepsOnlySmallMaps) {
    ZBObjectBase* small = NewPlainStruct();
    small->AddReal("objtest_k1", 1, 0);
    small->AddString("objtest_k2", "s", 0);
    ASSERT_EQ(small->varMap->capacity, 8);
    VarHashMap* map = small->varMap;
    // Even when the map is kept, its entries and the object's prototype are let go.
    small->ReleaseVars(true, nullptr);
    EXPECT_EQ(small->varMap, map);  // kept, empty, for the next life
    EXPECT_EQ(map->count, 0);
    for (int32_t i = 0; i < map->capacity; ++i) EXPECT_FALSE(map->IsUsed(i));
    EXPECT_EQ(small->prototype, nullptr);

    ZBObjectBase* big = NewPlainStruct();
    // Six members push the map from 8 buckets to 16, which is too large to be kept despite the
    // flag.
    for (int i = 0; i < 6; ++i) big->AddReal(("objtest_b" + std::to_string(i)).c_str(), i, 0);
    ASSERT_EQ(big->varMap->capacity, 16);
    big->ReleaseVars(true, nullptr);
    EXPECT_EQ(big->varMap, nullptr);

    // Fills the kept map again, so that the release without the flag has something to drop.
    small->AddReal("objtest_k1", 2, 0);
    small->ReleaseVars(false, nullptr);  // without the flag every map goes
    EXPECT_EQ(small->varMap, nullptr);
    GC_FreeObject(small, true);
    GC_FreeObject(big, true);
}

TEST_F(ObjectRelease, DeferredFreeHandsStringsToTheListAndRecyclesAfterSplice) {
    ZBObjectBase* s = NewPlainStruct();
    s->AddString("objtest_d1", "deferred", 0);
    s->AddReal("objtest_d2", 3, 0);
    RefString* record = s->FindVarByName("objtest_d1")->str;
    // The count is now 2, one for the member and one for the test. Without the second one, the
    // record could be gone before its count is checked.
    record->refCount++;  // watch the record outlive the release
    GC_FreeObjectSlot(s->slotIndex);  // the sweep empties the slot first
    s->slotIndex = -1;

    DecrefList list;
    // Releases the object into the list instead of finishing everything at once. Whatever touches
    // a string's count is put off until DecrefList_Process.
    GC_FreeObjectDeferred(s, false, &list);
    EXPECT_EQ(list.pendingCount, 1);  // the string waits for the main thread
    EXPECT_EQ(list.pendingRecycle[0], 1);
    EXPECT_EQ(list.cellCount, 1);     // the number's cell was recycled into the list
    EXPECT_EQ(record->refCount, 2);
    // A deferred struct must not be handed out again yet, so it stays off the recycle list until
    // ObjectRecycle_SplicePending.
    EXPECT_NE(ObjectRecycle_Head(OBJECT_KIND_STRUCT), s);  // pending until spliced

    // Taken before the list is processed. The growth by 2 is the string's cell and the number's
    // cell, both of which go back to the main thread.
    int64_t mainFree = MainThreadFreeCells();
    DecrefList_Process(&list);
    EXPECT_EQ(record->refCount, 1);
    EXPECT_EQ(MainThreadFreeCells(), mainFree + 2);
    ObjectRecycle_SplicePending();
    EXPECT_EQ(ObjectRecycle_Head(OBJECT_KIND_STRUCT), s);
    DecrefList_Destroy(&list);
    // Gives back the test's own reference through a value built by hand around the record. It is
    // the last one, so the record goes with it.
    RValue v{};
    v.kind = VALUE_STRING;
    v.str = record;
    Value_Free(&v);
}

TEST_F(ObjectRelease, PlainObjectsOfOtherKindsAreDeleted) {
    // Under the sanitizer build a leak here fails the run.
    ZBObjectBase* proto = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_PROTOTYPE, false);
    proto->AddString("objtest_p", "gone", 0);
    GC_FreeObject(proto, false);
    // An empty list shows that the prototype was not kept for reuse; unlike a freed struct, it
    // must not be read any more.
    EXPECT_EQ(ObjectRecycle_Head(OBJECT_KIND_PROTOTYPE), nullptr);

    // The same deletion again, this time by the deferred path.
    ZBObjectBase* later = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_PROTOTYPE, false);
    DecrefList list;
    GC_FreeObjectSlot(later->slotIndex);
    later->slotIndex = -1;
    GC_FreeObjectDeferred(later, false, &list);
    DecrefList_Process(&list);
    DecrefList_Destroy(&list);

    auto* method = new CScriptRef();
    EXPECT_EQ(method->kind, OBJECT_KIND_METHOD);
    Value_InitString(&method->first, "held");
    // Noted first, because the method no longer exists when the table is checked.
    int32_t slot = method->slotIndex;
    GC_FreeObject(method, false);
    EXPECT_EQ(GC_ObjectAt(slot), nullptr);
}

TEST_F(ObjectContainerMap, ShrinksFrom128To64At31Entries) {
    GCObjectContainer* saved = g_ObjectContainer;
    // A fresh container holds nothing but this test's objects, which makes the exact counts and
    // capacities below possible.
    g_ObjectContainer = new GCObjectContainer();
    ZBObjectBase* objects[40];
    for (auto& o : objects) {
        o = new ZBObjectBase(0, VALUE_UNSET);
        ObjectContainer_Add(o);
    }
    PtrHashMap* map = g_ObjectContainer->map;
    ASSERT_EQ(map->capacity, 128);
    // 40 less 8 leaves 32. The map shrinks only once four times its count is below its capacity:
    // 31 * 4 is 124, which is below 128.
    for (int i = 0; i < 8; ++i) ObjectContainer_Remove(objects[i]);
    EXPECT_EQ(map->count, 32);
    EXPECT_EQ(map->capacity, 128);  // 32 * 4 is not below 128
    ObjectContainer_Remove(objects[8]);
    EXPECT_EQ(map->count, 31);
    EXPECT_EQ(map->capacity, 64);
    // Shrinking places the entries anew, so each of the 31 left must still be found.
    for (int i = 9; i < 40; ++i) EXPECT_NE(map->Find(objects[i]), nullptr);
    ObjectContainer_Remove(objects[0]);  // not in it: nothing happens
    EXPECT_EQ(map->count, 31);
    for (auto* o : objects) delete o;
    // Deleting the container also sets the global to null, so the saved pointer can be put back
    // only after this.
    delete g_ObjectContainer;
    EXPECT_EQ(g_ObjectContainer, nullptr);
    g_ObjectContainer = saved;
}

TEST_F(ObjectShared, StaticsAndAccessorPrototypes) {
    GCObjectContainer* saved = g_ObjectContainer;
    g_ObjectContainer = new GCObjectContainer();
    ZBObjectBase* statics = Statics_NewObject();
    EXPECT_STREQ(statics->className, "[[Method]]");
    EXPECT_TRUE(statics->IsExtensible());
    ZBObjectBase* root = Object_GetRootPrototype();
    EXPECT_EQ(statics->prototype, root);
    EXPECT_EQ(statics->getOwnProperty, &Object_GetOwnProperty);
    EXPECT_EQ(statics->defineOwnProperty, &Object_DefineOwnProperty);
    EXPECT_EQ(statics->deleteProperty, &Object_DeleteProperty);
    EXPECT_EQ(root->kind, OBJECT_KIND_PROTOTYPE);
    EXPECT_STREQ(root->className, "Object");
    EXPECT_NE(g_ObjectContainer->map->Find(statics), nullptr);

    static const ZBObjectBase::AccessorRow rows[] = {{"objtest_speed", AnswerSeven, nullptr}};
    // Starts null, which tells the first SetupAccessorPrototype call to build the prototype. The
    // second call finds it set and only links b to it.
    ZBObjectBase* shared = nullptr;
    ZBObjectBase* a = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    ZBObjectBase* b = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    a->SetupAccessorPrototype(&shared, "Track", "TrackPrototype", rows, 1);
    ASSERT_NE(shared, nullptr);
    ZBObjectBase* first = shared;
    b->SetupAccessorPrototype(&shared, "Track", "TrackPrototype", rows, 1);
    EXPECT_EQ(shared, first);  // built once
    EXPECT_EQ(a->prototype, shared);
    EXPECT_EQ(b->prototype, shared);
    EXPECT_STREQ(a->className, "Track");
    EXPECT_STREQ(shared->className, "TrackPrototype");
    EXPECT_EQ(shared->kind, OBJECT_KIND_PROTOTYPE);
    EXPECT_EQ(shared->prototype, root);
    EXPECT_NE(g_ObjectContainer->map->Find(shared), nullptr);
    // A lookup by name on the owner gives the raw cell, so the accessor object itself can be seen
    // here.
    RValue* member = shared->FindVarByName("objtest_speed");
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->obj->kind, OBJECT_KIND_ACCESSOR);
    EXPECT_EQ(member->flags, 0u);

    g_lastSelf = nullptr;
    RValue* read = b->FindVarInChain(Variable_FindNameId("objtest_speed"));
    EXPECT_EQ(read->real, 7.0);
    // The accessor is stored in the shared prototype, yet its getter gets b as self. Without this,
    // objects sharing a prototype could not answer for themselves.
    EXPECT_EQ(g_lastSelf, b);  // the accessor runs on the object read

    // Fetched before the loop, because the cell that leads to it belongs to shared, which is freed
    // first.
    ZBObjectBase* accessor = member->obj;
    for (ZBObjectBase* o : {a, b, statics, shared, accessor}) {
        // Leaves the container before being freed, so that no pointer to a freed object stays in
        // it. For an object that was never entered this does nothing. The root is left out, as
        // other tests use it.
        ObjectContainer_Remove(o);
        GC_FreeObject(o, false);
    }
    delete g_ObjectContainer;
    g_ObjectContainer = saved;
}

TEST_F(ObjectShared, MethodText) {
    auto* named = new CScriptRef();
    named->name = "foo";
    auto* anonymous = new CScriptRef();
    EXPECT_EQ(anonymous->boundSelf.kind, VALUE_UNSET);
    // Starts as a number and is then written twice, so the second text replaces the first; a
    // single free at the end is enough.
    RValue text = Real(0);
    Method_ToStringText(&text, named);
    EXPECT_STREQ(Value_GetText(&text), "function foo");
    Method_ToStringText(&text, anonymous);
    EXPECT_STREQ(Value_GetText(&text), "function");
    Value_Free(&text);
    GC_FreeObject(named, false);
    GC_FreeObject(anonymous, false);
}

TEST_F(ObjectShared, DisposeMethodOnlyWhileTheGameRuns) {
    ZBObjectBase* s = NewPlainStruct();
    auto* method = new CScriptRef();
    s->AddObject("@@Dispose@@", method, 0);
    EXPECT_EQ(s->GetDisposeMethod(), nullptr);
    // The member is the same before and after; only this flag decides whether GetDisposeMethod
    // returns it.
    g_GameRunning = true;
    EXPECT_EQ(s->GetDisposeMethod(), method);
    // Something other than a method under that name gives null even while the game runs. It also
    // takes the method out of s, which is freed separately below.
    s->AddReal("@@Dispose@@", 1, 0);
    EXPECT_EQ(s->GetDisposeMethod(), nullptr);
    g_GameRunning = false;
    GC_FreeObject(method, false);
    GC_FreeObject(s, false);
}

// String records are released under "MemoryManagerMutex", a named lock and so
// re-entrant: a thread that holds it may release a string, which takes the
// lock once more.
TEST(MemoryManagerMutex, ItsHolderMayReleaseAString) {
    RValue text;
    Value_InitString(&text, "released by the lock's holder");
    // Atomic because one thread sets it while the other polls it.
    std::atomic<bool> released{false};
    std::thread holder([&] {
        MemoryManagerMutex_Enter();
        Value_Free(&text);
        released = true;
        MemoryManagerMutex_Leave();
    });
    // Waits at most 500 times 10 milliseconds, about five seconds, so a lock that blocks its own
    // holder fails the test instead of hanging it.
    for (int i = 0; i < 500 && !released; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Noted before the lock is given up below. After that the blocked thread would finish and set
    // released, and the failure would no longer show.
    const bool inTime = released;
    // A lock that is not re-entrant holds the thread for good: left here, it
    // finishes, and the program goes on.
    if (!inTime) MemoryManagerMutex_Leave();
    holder.join();
    EXPECT_TRUE(inTime);
}

TEST(ObjectTable, GrowsReusesSlotsAndForgetsDeletedObjects) {
    int32_t live = GC_LiveObjectCount();
    std::vector<ZBObjectBase*> made;
    // Of the prototype kind, because freed structs are recycled: each call here makes a new
    // object, and a delete really ends it.
    for (int i = 0; i < 200; ++i) made.push_back(ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_PROTOTYPE, false));
    EXPECT_EQ(GC_LiveObjectCount(), live + 200);
    EXPECT_GE(GC_ObjectTableCapacity(), live + 200);
    for (ZBObjectBase* o : made) EXPECT_EQ(GC_ObjectAt(o->slotIndex), o);

    // Read before the delete, after which the object's own slotIndex is out of reach.
    int32_t freed = made[50]->slotIndex;
    delete made[50];  // deleted while registered: leaves the table
    EXPECT_EQ(GC_ObjectAt(freed), nullptr);
    made[50] = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_PROTOTYPE, false);
    EXPECT_EQ(made[50]->slotIndex, freed);  // the freed slot is the next one taken
    // The range of slots noted for generation 0 has to enclose its objects, including the one that
    // went into the reused slot.
    int32_t lo = GC_Generation(0)->lowestSlot, hi = GC_Generation(0)->highestSlot;
    EXPECT_LE(lo, freed);
    EXPECT_GE(hi, made[199]->slotIndex);
    for (ZBObjectBase* o : made) GC_FreeObject(o, false);
    EXPECT_EQ(GC_LiveObjectCount(), live);
}

TEST(ObjectTable, OffTheMainThreadRegistrationWarnsAndCarriesOn) {
    // Makes the test's own thread the main one, so that the worker is certain to count as another
    // thread.
    Thread_MarkMainThread();
    g_console.clear();
    Console_SetSink(ConsoleToString, nullptr);
    ZBObjectBase* made = nullptr;
    std::thread worker([&] { made = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_PROTOTYPE, false); });
    // Joined before made and g_console are read, since the worker writes both without a lock.
    worker.join();
    Console_SetSink(nullptr, nullptr);
    EXPECT_EQ(g_console,
              "THREAD SAFETY ERROR, this code can only be executed on the main thread:\n"
              "You are allocating a struct/array on a thread - this can also be caused by putting an object/array into "
              "a data structure (i.e. a ds_map) on a thread\n");
    ASSERT_NE(made, nullptr);
    // The warning does not stop the allocation: the object is in the table like any other and has
    // to be freed.
    EXPECT_EQ(GC_ObjectAt(made->slotIndex), made);
    GC_FreeObject(made, false);
}

TEST(ObjectValue, ReplaceCopyRefsAndRetain) {
    RValue a{}, b{};
    Value_InitString(&a, "shared");
    Value_InitReal(&b, 1);
    // b now shares a's string record instead of copying the text, so the count goes from 1 to 2.
    Value_Replace(&b, &a);
    EXPECT_EQ(b.str, a.str);
    EXPECT_EQ(a.str->refCount, 2);
    Value_Replace(&b, &b);  // onto itself: nothing changes
    EXPECT_EQ(a.str->refCount, 2);

    // The assignment copies the pointer without counting it. Value_CopyRefs makes up for that,
    // from 2 to 3; without it, freeing held would take away a reference that belongs to a or b.
    RValue held = a;  // a payload copied by hand takes its references after
    Value_CopyRefs(&held, &a);
    EXPECT_EQ(a.str->refCount, 3);
    Value_Free(&held);

    // Lives on the stack, so it is never passed to GC_FreeObject. Its generation of 2 is what the
    // watermark must show once o lets go of it.
    ZBObjectBase object(0, VALUE_UNSET);
    object.generation = 2;
    RValue o = Object(&object);
    RValue undef = Undefined();
    GC_ResetDroppedWatermark();
    Value_Replace(&o, &undef);
    EXPECT_EQ(o.kind, VALUE_UNDEFINED);
    EXPECT_EQ(GC_DroppedWatermark(), 2);
    GC_ResetDroppedWatermark();
    // a and b hold one reference each, so both have to be freed before the record can go.
    Value_Free(&a);
    Value_Free(&b);
}

TEST(ObjectMark, StampsAndQueuesChildren) {
    ZBObjectBase* proto = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_PROTOTYPE, false);
    ZBObjectBase* child = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_PROTOTYPE, false);
    ZBObjectBase* s = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_PROTOTYPE, false);
    s->prototype = proto;
    s->AddObject("objtest_child", child, 0);
    // Set beforehand so the test can see that marking clears it.
    s->flags |= kObjectFlagDisposed;
    EXPECT_TRUE(s->Mark());
    EXPECT_EQ(s->markStamp, GC_GetStamp());
    EXPECT_EQ(s->flags & kObjectFlagDisposed, 0);
    // The prototype and the member's object get the queued flag from the same call, so Mark
    // reaches both kinds of link.
    EXPECT_NE(proto->flags & kObjectFlagQueued, 0);
    EXPECT_NE(child->flags & kObjectFlagQueued, 0);
    // The false result is what ends the walk when objects refer to each other in a circle.
    EXPECT_FALSE(s->Mark());  // already marked with this stamp
    for (ZBObjectBase* o : {proto, child, s}) GC_FreeObject(o, false);
}

}  // namespace
