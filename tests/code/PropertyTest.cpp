// The property protocol of the object layer: lookups through the hooks,
// defines under property flags, puts through accessor pairs and prototypes,
// deletes, element stores of "Array" objects and arguments objects.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "runner/code/Code_Internal.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Property.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Code_Variable.h"
#include "runner/base/MemoryManager.h"
#include "tests/code/ValueFixtures.h"

namespace {

using namespace vt;

// What the accessor routines below saw and give.
std::vector<double> g_setterValues;
ZBObjectBase* g_getterSelf = nullptr;

void GetterSeven(RValue* result, ZBObjectBase* self, ZBObjectBase*, int, RValue*) {
    g_getterSelf = self;
    Value_Free(result);
    Value_InitReal(result, 7);
}

void SetterRecord(RValue*, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    g_setterValues.push_back(argc > 0 ? Value_AsReal(&args[0]) : NAN);
}

class PropertyFixture : public ValueFixture {
protected:
    void SetUp() override {
        ValueFixture::SetUp();
        g_setterValues.clear();
        g_getterSelf = nullptr;
        // Arguments objects are made through Object_Create, which gives the
        // root prototype its "toString"; it is put back as it was afterwards
        // so other suites see the root unchanged.
        RValue* cell = Object_GetRootPrototype()->FindVarByName("toString");
        m_rootHadToString = cell != nullptr && JS_IsCallable(cell);
    }
    void TearDown() override {
        Value_Free(&m_out);
        RValue* cell = Object_GetRootPrototype()->FindVarByName("toString");
        if (!m_rootHadToString && cell != nullptr) Value_InitUnset(cell);
        ValueFixture::TearDown();
    }
    bool m_rootHadToString = false;
    ZBObjectBase* Keep(ZBObjectBase* object) {
        m_objects.push_back(object);
        return object;
    }
    // An accessor pair over native functions; either may be null.
    ZBObjectBase* NewPair(BuiltinRoutine getter, BuiltinRoutine setter) {
        ZBObjectBase* pair = Keep(ZBObjectBase_Alloc(2, VALUE_UNSET, OBJECT_KIND_PROPERTY_PAIR, true));
        BuiltinRoutine routines[2] = {getter, setter};
        for (int i = 0; i < 2; ++i) {
            pair->slots[i].flags = 0;
            if (routines[i] == nullptr) {
                Value_InitUnset(&pair->slots[i]);
                continue;
            }
            pair->slots[i].kind = VALUE_ACCESSOR;
            pair->slots[i].obj = Keep(FunctionObject_Create(routines[i], 1, false));
        }
        return pair;
    }
    // An "Array" object whose element store (dense slot 1) starts empty.
    ZBObjectBase* NewArrayObject(ZBObjectBase** store) {
        ZBObjectBase* array = NewStruct();
        array->className = "Array";
        array->slots = static_cast<RValue*>(Memory_Alloc(2 * sizeof(RValue), __FILE__, __LINE__, true));
        array->slotCapacity = array->slotCount = 2;
        Value_InitUnset(&array->slots[0]);
        *store = Keep(ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false));
        Value_InitObject(&array->slots[1], *store);
        return array;
    }
    // Defines name on object with the value and property flags.
    int32_t Define(ZBObjectBase* object, const char* name, RValue value, uint32_t flags, bool throwOnFail = false) {
        value.flags = flags;
        int32_t result = Object_DefineOwnProperty(object, name, &value, throwOnFail);
        Value_Free(&value);
        return result;
    }
    // The own member's value (borrowed), unset when there is none.
    RValue Own(ZBObjectBase* object, const char* name) {
        RValue v;
        Object_GetOwnProperty(object, &v, name);
        return v;
    }
    RValue m_out{};
};

using PropertyDefine = PropertyFixture;
using PropertyPut = PropertyFixture;
using PropertyDelete = PropertyFixture;
using PropertyElements = PropertyFixture;

// ---- lookups and defines ----

TEST_F(PropertyDefine, NewMemberKeepsItsFlagsAndIsFoundThroughTheChain) {
    ZBObjectBase* base = NewStruct();
    ZBObjectBase* derived = NewStruct();
    derived->prototype = base;
    EXPECT_EQ(Define(base, "shared", Real(3), kPropertyBuiltin), DEFINE_DONE);

    RValue own = Own(base, "shared");
    EXPECT_EQ(own.real, 3);
    EXPECT_EQ(own.flags, kPropertyBuiltin);
    EXPECT_EQ(Value_Kind(&(own = Own(derived, "shared"))), VALUE_UNSET);
    RValue found;
    EXPECT_EQ(Object_GetProperty(derived, &found, "shared"), VALUE_REAL);
    EXPECT_EQ(found.real, 3);
    EXPECT_NE(Object_GetProperty(derived, &found, "shared"), VALUE_UNSET);
    EXPECT_EQ(Object_GetProperty(derived, &found, "nowhere"), VALUE_UNSET);
}

TEST_F(PropertyDefine, DenseSlotsAreNotMembers) {
    ZBObjectBase* s = NewStruct();
    int32_t id = Variable_GetMemberId(s, "densely");
    uint32_t count = static_cast<uint32_t>(id) + 1;
    s->slots = static_cast<RValue*>(Memory_Alloc(sizeof(RValue) * count, __FILE__, __LINE__, true));
    s->slotCapacity = s->slotCount = count;
    RValue* dense = s->GetOrCreateVarSlot(id);
    ASSERT_EQ(dense, &s->slots[id]);
    Value_InitReal(dense, 1);
    dense->flags = kPropertyPut;
    // Reads by id see the slot; the protocol sees the member map only.
    EXPECT_EQ(s->FindVarByName("densely"), dense);
    RValue own;
    EXPECT_FALSE(Object_GetOwnProperty(s, &own, "densely"));
    EXPECT_EQ(Value_Kind(&own), VALUE_UNSET);
}

TEST_F(PropertyDefine, NotExtensibleRefusesNewMembers) {
    ZBObjectBase* s = NewStruct();
    EXPECT_EQ(Define(s, "kept", Real(1), kPropertyPut), DEFINE_DONE);
    s->flags &= ~kObjectFlagExtensible;
    EXPECT_EQ(Define(s, "fresh", Real(2), kPropertyPut), DEFINE_REJECTED);
    EXPECT_EQ(Define(s, "fresh", Real(2), kPropertyPut, true), DEFINE_REJECTED_THROW);
    RValue fresh;
    EXPECT_EQ(Object_GetProperty(s, &fresh, "fresh"), VALUE_UNSET);
    // Existing members still change.
    EXPECT_EQ(Define(s, "kept", Real(5), kPropertyPut), DEFINE_DONE);
    EXPECT_EQ(Own(s, "kept").real, 5);
}

TEST_F(PropertyDefine, LockedMembersRefuseChanges) {
    ZBObjectBase* s = NewStruct();
    // Neither configurable nor writable: only the same value with the same flags passes.
    ASSERT_EQ(Define(s, "fixed", Real(1), 0), DEFINE_DONE);
    struct Case {
        const char* what;
        RValue value;
        uint32_t flags;
        int32_t expected;
    };
    const Case cases[] = {
        {"same value, same flags", Real(1), 0, DEFINE_DONE},
        {"other value", Real(2), 0, DEFINE_REJECTED},
        {"asks to become configurable", Real(1), kPropertyConfigurable, DEFINE_REJECTED},
        {"asks to become enumerable", Real(1), kPropertyEnumerable, DEFINE_REJECTED},
        {"asks to become writable", Real(1), kPropertyWritable, DEFINE_REJECTED},
        {"string over number", Text("1"), 0, DEFINE_REJECTED},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Define(s, "fixed", c.value, c.flags), c.expected) << c.what;
        RValue own = Own(s, "fixed");
        EXPECT_EQ(Value_Kind(&own), VALUE_REAL) << c.what;
        EXPECT_EQ(own.real, 1) << c.what;
    }
    // Writable but not configurable: the value changes, the flags cannot widen.
    ASSERT_EQ(Define(s, "open", Real(1), kPropertyWritable), DEFINE_DONE);
    EXPECT_EQ(Define(s, "open", Real(9), kPropertyWritable), DEFINE_DONE);
    EXPECT_EQ(Own(s, "open").real, 9);
    EXPECT_EQ(Define(s, "open", Real(9), kPropertyPut, true), DEFINE_REJECTED_THROW);
}

TEST_F(PropertyDefine, SameValueComparesByKind) {
    ZBObjectBase* a = NewStruct();
    ZBObjectBase* b = NewStruct();
    RValue abc1 = Text("abc"), abc2 = Text("abc"), abd = Text("abd");
    struct Case {
        RValue x, y;
        bool same;
    };
    const Case cases[] = {
        {Real(1), Real(1), true},       {Real(NAN), Real(NAN), false}, {Real(0), Real(-0.0), true},
        {Real(1), Int32(1), false},     {abc1, abc2, true},            {abc1, abd, false},
        {Undefined(), Undefined(), true}, {KindOnly(VALUE_NULL), KindOnly(VALUE_NULL), true},
        {Object(a), Object(a), true},   {Object(a), Object(b), false}, {Bool(1), Bool(1), false},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        EXPECT_EQ(Property_SameValue(&cases[i].x, &cases[i].y), cases[i].same) << "case " << i;
    }
    Value_Free(&abc1);
    Value_Free(&abc2);
    Value_Free(&abd);
}

TEST_F(PropertyDefine, ObjectsOfTheLayerAnswerByName) {
    // A statics object answers lookups; a struct made from it inherits them.
    ZBObjectBase* statics = Keep(Statics_NewObject());
    ObjectContainer_Remove(statics);  // freed with the fixture instead
    EXPECT_EQ(statics->getOwnProperty, Object_GetOwnProperty);
    statics->AddReal("count", 4, kPropertyPut);
    ZBObjectBase* made = NewStruct();
    made->prototype = statics;
    RValue found;
    EXPECT_EQ(Object_GetProperty(made, &found, "count"), VALUE_REAL);
    EXPECT_EQ(found.real, 4);
    // Function objects keep "length" locked: not writable, not configurable.
    ZBObjectBase* function = Keep(FunctionObject_Create(GetterSeven, 2, false));
    EXPECT_EQ(function->defineOwnProperty, Object_DefineOwnProperty);
    RValue five = Real(5);
    Object_Put(function, &five, "length", false);
    EXPECT_EQ(Own(function, "length").real, 2);
    EXPECT_FALSE(Object_DeleteProperty(function, &m_out, "length", false));
}

// ---- puts ----

TEST_F(PropertyPut, InheritedDataMakesAnOwnMember) {
    ZBObjectBase* base = NewStruct();
    ZBObjectBase* derived = NewStruct();
    derived->prototype = base;
    Define(base, "speed", Real(1), kPropertyPut);
    RValue two = Real(2);
    Object_Put(derived, &two, "speed", true);
    RValue own = Own(derived, "speed");
    EXPECT_EQ(own.real, 2);
    EXPECT_EQ(own.flags, kPropertyPut);
    EXPECT_EQ(Own(base, "speed").real, 1);
    // An existing member keeps its flags.
    Define(derived, "quiet", Real(0), kPropertyWritable);
    Object_Put(derived, &two, "quiet", true);
    EXPECT_EQ(Own(derived, "quiet").flags, kPropertyWritable);
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(PropertyPut, InheritedAccessorRunsItsSetter) {
    ZBObjectBase* base = NewStruct();
    ZBObjectBase* derived = NewStruct();
    derived->prototype = base;
    RValue pair = Object(NewPair(GetterSeven, SetterRecord));
    Define(base, "hp", pair, kPropertyPut);

    RValue five = Real(5);
    Object_Put(derived, &five, "hp", true);
    EXPECT_EQ(g_setterValues, std::vector<double>{5});
    RValue own = Own(derived, "hp");
    EXPECT_EQ(Value_Kind(&own), VALUE_UNSET);

    EXPECT_EQ(Object_GetWithAccessor(derived, &m_out, "hp"), 0);
    EXPECT_EQ(Value_Kind(&m_out), VALUE_REAL);
    EXPECT_EQ(m_out.real, 7);
    EXPECT_EQ(g_getterSelf, derived);
}

TEST_F(PropertyPut, RefusedPutsChangeNothing) {
    ZBObjectBase* base = NewStruct();
    ZBObjectBase* derived = NewStruct();
    derived->prototype = base;
    Define(base, "constant", Real(1), kPropertyConfigurable);  // not writable
    RValue getterOnly = Object(NewPair(GetterSeven, nullptr));
    Define(derived, "readOnly", getterOnly, kPropertyPut);
    Define(base, "inheritedReadOnly", getterOnly, kPropertyPut);

    EXPECT_FALSE(Object_CanPut(derived, "constant"));
    EXPECT_FALSE(Object_CanPut(derived, "readOnly"));
    RValue two = Real(2);
    Object_Put(derived, &two, "constant", false);
    EXPECT_TRUE(g_reports.empty());
    Object_Put(derived, &two, "readOnly", true);
    EXPECT_EQ(g_reports, std::vector<std::string>{"NoMessage"});
    RValue own = Own(derived, "constant");
    EXPECT_EQ(Value_Kind(&own), VALUE_UNSET);
    EXPECT_TRUE(Property_IsPair(&(own = Own(derived, "readOnly"))));
    // An inherited pair without a setter takes the put and drops it: no own
    // member appears.
    EXPECT_TRUE(Object_CanPut(derived, "inheritedReadOnly"));
    Object_Put(derived, &two, "inheritedReadOnly", true);
    EXPECT_EQ(Value_Kind(&(own = Own(derived, "inheritedReadOnly"))), VALUE_UNSET);
    EXPECT_TRUE(g_setterValues.empty());
    EXPECT_EQ(g_reports.size(), 1u);
    // A pair without a getter reads as undefined.
    RValue setterOnly = Object(NewPair(nullptr, SetterRecord));
    Define(derived, "writeOnly", setterOnly, kPropertyPut);
    Object_GetWithAccessor(derived, &m_out, "writeOnly");
    EXPECT_EQ(Value_Kind(&m_out), VALUE_UNDEFINED);
}

// A setter call on a pair whose setter slot is unset turns the pair value
// into undefined; a slot holding undefined names no function and changes
// nothing.
TEST_F(PropertyPut, ASetterCallWithoutASetterFunction) {
    ZBObjectBase* self = NewStruct();
    ZBObjectBase* pair = NewPair(GetterSeven, nullptr);
    RValue five = Real(5);
    RValue value = Object(pair);
    EXPECT_EQ(PropertyPair_CallSetter(self, &five, &value), 0);
    EXPECT_EQ(Value_Kind(&value), VALUE_UNDEFINED);

    Value_InitUndefined(&pair->slots[1]);
    value = Object(pair);
    EXPECT_EQ(PropertyPair_CallSetter(self, &five, &value), 0);
    EXPECT_TRUE(Property_IsPair(&value));
    EXPECT_TRUE(g_setterValues.empty());
    EXPECT_TRUE(g_reports.empty());
}

// ---- deletes ----

TEST_F(PropertyDelete, OnlyConfigurableMembersGo) {
    ZBObjectBase* s = NewStruct();
    struct Case {
        const char* name;
        uint32_t flags;
        bool deleted;
    };
    const Case cases[] = {{"put", kPropertyPut, true}, {"builtin", kPropertyBuiltin, true}, {"locked", 0, false}};
    for (const Case& c : cases) {
        Define(s, c.name, Real(1), c.flags);
        EXPECT_EQ(Object_DeleteProperty(s, &m_out, c.name, false), c.deleted) << c.name;
        EXPECT_EQ(Value_Kind(&m_out), VALUE_BOOL) << c.name;
        EXPECT_EQ(m_out.real, c.deleted ? 1 : 0) << c.name;
        RValue left;
        EXPECT_EQ(Object_GetProperty(s, &left, c.name) != VALUE_UNSET, !c.deleted) << c.name;
    }
    EXPECT_TRUE(g_reports.empty());
    EXPECT_FALSE(Object_DeleteProperty(s, &m_out, "locked", true));
    EXPECT_EQ(g_reports, std::vector<std::string>{"Trying to delete a non-configurable variable in a strict mode script."});
    // A name no object has is deleted already.
    EXPECT_TRUE(Object_DeleteProperty(s, &m_out, "neverNamedAnywhere", true));
}

// ---- element stores ----

TEST_F(PropertyElements, ArrayPutFillsTheGapWithUndefined) {
    ZBObjectBase* store = nullptr;
    ZBObjectBase* array = NewArrayObject(&store);
    RValue word = Text("five");
    Object_Put(array, &word, "5", true);
    Value_Free(&word);
    ASSERT_NE(store->slots, nullptr);
    EXPECT_EQ(store->slotCount, 6u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Value_Kind(&store->slots[i]), VALUE_UNDEFINED) << i;
    EXPECT_STREQ(Value_GetText(&store->slots[5]), "five");
    EXPECT_EQ(store->slots[5].flags, kPropertyBuiltin);
    RValue own = Own(array, "5");
    EXPECT_EQ(Value_Kind(&own), VALUE_UNSET);  // an element, not a member

    // Reads by key: in range, truncated, beyond.
    RValue arrayValue = Object(array);
    RValue keys[] = {Real(5.9), Real(2), Real(6), Real(-1), Undefined()};
    uint32_t kinds[] = {VALUE_STRING, VALUE_UNDEFINED, VALUE_UNDEFINED, VALUE_UNDEFINED, VALUE_UNDEFINED};
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(Object_GetMember(&arrayValue, &keys[i], &m_out)) << i;
        EXPECT_EQ(Value_Kind(&m_out), kinds[i]) << i;
    }
    // Deleting an element leaves it undefined; beyond the length is refused.
    EXPECT_TRUE(Object_DeleteProperty(array, &m_out, "5", false));
    EXPECT_EQ(Value_Kind(&store->slots[5]), VALUE_UNDEFINED);
    EXPECT_FALSE(Object_DeleteProperty(array, &m_out, "6", false));

    // A numbered name past the 32-bit index range is a member, not an element.
    RValue one = Real(1);
    Object_Put(array, &one, "4294967296", true);
    EXPECT_EQ(store->slotCount, 6u);
    EXPECT_EQ(Own(array, "4294967296").real, 1);
}

TEST_F(PropertyElements, StoreGrowsByHalf) {
    ZBObjectBase* store = Keep(ZBObjectBase_Alloc(4, VALUE_UNSET, OBJECT_KIND_STRUCT, true));
    store->slotCount = 0;
    for (uint32_t i = 0; i < 4; ++i) Value_InitUnset(&store->slots[i]);
    RValue one = Real(1);
    EXPECT_TRUE(ArrayObject_SetElement(store, 0, &one));
    EXPECT_EQ(store->slotCapacity, 4u);
    EXPECT_TRUE(ArrayObject_SetElement(store, 4, &one));
    EXPECT_EQ(store->slotCapacity, 6u);
    EXPECT_EQ(store->slotCount, 5u);
    EXPECT_EQ(Value_Kind(&store->slots[5]), VALUE_UNSET);
    EXPECT_FALSE(ArrayObject_SetElement(store, -1, &one));
    // An element set from another element of the same store survives the move.
    RValue text = Text("moved");
    ArrayObject_SetElement(store, 1, &text);
    Value_Free(&text);
    EXPECT_TRUE(ArrayObject_SetElement(store, 40, &store->slots[1]));
    EXPECT_STREQ(Value_GetText(&store->slots[40]), "moved");
    EXPECT_STREQ(Value_GetText(&store->slots[1]), "moved");
}

}  // namespace
