// Variable names, reads and writes on targets, through a fake instance
// directory: plain objects of object kind 1 stand in for instances.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Instances.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Code_Variable.h"
#include "runner/code/Kwl.h"
#include "runner/code/VM_Exec.h"
#include "runner/code/Variable_BuiltIn.h"
#include "tests/code/ValueFixtures.h"

namespace {

using namespace vt;

// ---- a fake instance layer ----

struct FakeInstance {
    ZBObjectBase* object;
    int32_t id;
    int32_t objectIndex;
    bool destroyed = false;
    bool deactivated = false;
    bool listed = true;  // in the room's list and its object's list
    double x = 0;  // the field behind the built-in row "tv_x"
    int xWrites = 0;
};

// Objects 0 (parent), 1 (child of 0), 2 (no parent, no instances), 3 (no
// instances; has pending ones in some tests). Instances in room list order.
struct FakeWorld {
    std::vector<FakeInstance> instances;
    std::map<int32_t, int32_t> parents{{0, -1}, {1, 0}, {2, -1}, {3, -1}};
    std::map<int32_t, std::string> names{{0, "oParent"}, {1, "oChild"}, {2, "oEmpty"}, {3, "oPending"}};
    std::vector<ZBObjectBase*> pendingChange;
    std::vector<ZBObjectBase*> pendingActivation;
    bool room = true;
};
FakeWorld* g_world = nullptr;

FakeInstance* Fake(ZBObjectBase* inst) {
    for (FakeInstance& f : g_world->instances) {
        if (f.object == inst) return &f;
    }
    return nullptr;
}

bool IsOrDescends(int32_t objectIndex, int32_t ancestor) {
    for (int32_t k = objectIndex; k >= 0;) {
        if (k == ancestor) return true;
        auto it = g_world->parents.find(k);
        k = it == g_world->parents.end() ? -1 : it->second;
    }
    return false;
}

ZBObjectBase* FindById(int32_t id) {
    for (FakeInstance& f : g_world->instances) {
        if (f.id == id) return f.object;
    }
    return nullptr;
}
bool IsLive(ZBObjectBase* inst) { return !Fake(inst)->destroyed && !Fake(inst)->deactivated; }
bool IsNotDestroyed(ZBObjectBase* inst) { return !Fake(inst)->destroyed; }
int32_t InstanceId(ZBObjectBase* inst) { return Fake(inst)->id; }
int32_t ObjectIndex(ZBObjectBase* inst) { return Fake(inst)->objectIndex; }
const char* ObjectName(int32_t k) {
    auto it = g_world->names.find(k);
    return it == g_world->names.end() ? nullptr : it->second.c_str();
}
bool ObjectExists(int32_t k) { return g_world->names.count(k) != 0; }
void ForEachInRoom(bool (*fn)(ZBObjectBase*, void*), void* user) {
    for (FakeInstance& f : g_world->instances) {
        if (f.listed && !fn(f.object, user)) return;
    }
}
void ForEachOfObject(int32_t k, bool (*fn)(ZBObjectBase*, void*), void* user) {
    for (FakeInstance& f : g_world->instances) {
        if (f.listed && IsOrDescends(f.objectIndex, k) && !fn(f.object, user)) return;
    }
}
void ForEachIn(const std::vector<ZBObjectBase*>& list, int32_t k, bool (*fn)(ZBObjectBase*, void*), void* user) {
    for (ZBObjectBase* inst : list) {
        if (IsOrDescends(Fake(inst)->objectIndex, k) && !fn(inst, user)) return;
    }
}
void ForEachPendingChange(int32_t k, bool (*fn)(ZBObjectBase*, void*), void* user) {
    ForEachIn(g_world->pendingChange, k, fn, user);
}
void ForEachPendingActivation(int32_t k, bool (*fn)(ZBObjectBase*, void*), void* user) {
    ForEachIn(g_world->pendingActivation, k, fn, user);
}
bool HasRoom() { return g_world->room; }

// Built-in rows of the tests: a per-instance variable with a setter, a
// read-only one, and a global one.
bool GetX(ZBObjectBase* inst, int32_t, RValue* out) {
    Value_InitReal(out, Fake(inst)->x);
    return true;
}
bool SetX(ZBObjectBase* inst, int32_t, RValue* value) {
    Fake(inst)->x = Value_AsReal(value);
    ++Fake(inst)->xWrites;
    return true;
}
bool GetFive(ZBObjectBase*, int32_t, RValue* out) {
    Value_InitReal(out, 5);
    return true;
}

// Reports captured; a fresh fake world with the test rows as the built-in
// table; the real table is built again afterwards.
class VariableFixture : public ValueFixture {
protected:
    void SetUp() override {
        ValueFixture::SetUp();
        g_world = &m_world;
        g_Instances = InstanceDirectory{FindById,       IsLive,          IsNotDestroyed, InstanceId,
                                        ObjectIndex,    ObjectName,      ObjectExists,   ForEachInRoom,
                                        ForEachOfObject, ForEachPendingChange, ForEachPendingActivation, HasRoom};
        BuiltinVar_ClearTable();
        BuiltinVar_Register("tv_x", GetX, SetX);
        BuiltinVar_Register("tv_fixed", GetFive, nullptr);
        BuiltinVar_MarkInstanceRows();
        BuiltinVar_Register("tv_global", GetFive, nullptr);
        m_value = Variable_GetMemberId(nullptr, "vt_value");
    }
    void TearDown() override {
        for (FakeInstance& f : m_world.instances) GC_FreeObject(f.object, false);
        g_Instances = InstanceDirectory{};
        g_world = nullptr;
        BuiltinVar_InitTable();
        ValueFixture::TearDown();
    }

    ZBObjectBase* AddInstance(int32_t id, int32_t objectIndex) {
        ZBObjectBase* inst = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_INSTANCE, false);
        m_world.instances.push_back(FakeInstance{inst, id, objectIndex});
        return inst;
    }
    // The instance's own variable value as a number; NaN when it has none.
    double Own(ZBObjectBase* inst, int32_t id) {
        RValue* cell = inst->FindVarById(id);
        return cell != nullptr && Value_Kind(cell) == VALUE_REAL ? cell->real : NAN;
    }
    // Hands the arrays the code under test made in value (nested ones too) to
    // the fixture, which frees them.
    void Adopt(RValue* value) {
        if (Value_Kind(value) != VALUE_ARRAY || value->arr == nullptr) return;
        m_holders.push_back(value->arr->holder);
        for (int32_t i = 0; i < value->arr->length; ++i) Adopt(&value->arr->elements[i]);
    }
    void Put(ZBObjectBase* object, int32_t id, double d) {
        RValue v = Real(d);
        object->SetVariable(id, static_cast<int32_t>(kIndexWholeValue), &v);
    }

    static constexpr int32_t kWhole = static_cast<int32_t>(kIndexWholeValue);
    FakeWorld m_world;
    int32_t m_value = -1;
};

// Reports captured; the built-in table built as at start-up.
class VariableNames : public ValueFixture {
protected:
    void SetUp() override {
        ValueFixture::SetUp();
        BuiltinVar_InitTable();
    }
};
using VariableRead = VariableFixture;
using VariableWrite = VariableFixture;
using VariableGlobal = VariableFixture;

// ---- names ----

TEST_F(VariableNames, StructMembersOfOneNameShareTheIdAndItsName) {
    ZBObjectBase* a = NewStruct();
    ZBObjectBase* b = NewStruct();
    RValue one = Real(1);
    RValue two = Real(2);
    a->AddValue("vt_shared_member", &one, kPropertyPut);
    b->AddValue("vt_shared_member", &two, kPropertyPut);

    int32_t id = Variable_FindNameId("vt_shared_member");
    ASSERT_GE(id, kFirstScriptVariableId);
    EXPECT_EQ(Variable_GetMemberId(a, "vt_shared_member"), id);
    EXPECT_EQ(a->FindVarById(id)->real, 1.0);
    EXPECT_EQ(b->FindVarById(id)->real, 2.0);
    EXPECT_STREQ(Variable_GetName(id), "vt_shared_member");
}

TEST_F(VariableNames, LookupsNeverAddAndFallBackAsEachSays) {
    int32_t member = Variable_GetMemberId(nullptr, "vt_lookup_member");
    int32_t score = Variable_FindIdByName("score");
    ASSERT_GE(score, 0);
    ASSERT_LT(score, 10000);

    EXPECT_EQ(Variable_FindNameId("vt_lookup_never"), -1);
    EXPECT_EQ(Variable_FindMemberId(nullptr, "vt_lookup_never"), -1);
    EXPECT_EQ(Variable_FindNameId("vt_lookup_never"), -1);  // still not added
    EXPECT_EQ(Variable_FindNameId("score"), -1);            // built-ins are not in the name map
    EXPECT_EQ(Variable_FindMemberId(nullptr, "score"), score);
    EXPECT_EQ(Variable_FindMemberId(nullptr, "vt_lookup_member"), member);

    EXPECT_EQ(Variable_FindIdOfKind("vt_lookup_member", 0), member);
    EXPECT_EQ(Variable_FindIdOfKind("vt_lookup_member", 3), -1);
    EXPECT_EQ(Variable_FindIdOfKind("score", 3), score);
}

TEST_F(VariableNames, NamesOfIds) {
    EXPECT_STREQ(Variable_GetName(kFirstScriptVariableId + 9999999), "<unknown variable>");
    EXPECT_STREQ(Variable_GetName(Variable_FindIdByName("argument_count")), "argument_count");
    EXPECT_STREQ(Variable_GetName(9000), "<unknown built-in variable>");
    EXPECT_STREQ(Variable_GetName(-7), "<unknown built-in variable>");
}

// ---- reads ----

// A member read as game code makes it, through the game-code layer: an
// object value is read directly, any other value as an integer target.
RValue GameRead(const RValue& target, int32_t id, int32_t index = static_cast<int32_t>(kIndexWholeValue)) {
    kwl::Val holder;
    holder.v = target;
    kwl::Val read;
    if (index == static_cast<int32_t>(kIndexWholeValue)) {
        read = holder[kwl::VarAt(id, kwl::Where{})];
    } else {
        read = holder[kwl::VarAt(id, kwl::Where{})][kwl::Val(index)];
    }
    Value_InitUndefined(&holder.v);
    RValue out = read.v;
    Value_InitUndefined(&read.v);
    return out;
}

TEST_F(VariableRead, StructReadsItsPrototypeAndWritesOnItself) {
    ZBObjectBase* proto = NewStruct();
    ZBObjectBase* s = NewStruct();
    s->prototype = proto;
    proto->AddRealAtId(m_value, 4.0, kPropertyPut);

    RValue result = Unset();
    EXPECT_TRUE(Variable_GetFromObject(s, m_value, kWhole, &result, false, false));
    EXPECT_EQ(result.real, 4.0);
    EXPECT_EQ(s->FindVarById(m_value), nullptr);

    // Write mode makes the variable an array on the struct itself and hands
    // out the element's slot.
    EXPECT_TRUE(Variable_GetFromObject(s, m_value, 1, &result, true, true));
    ASSERT_EQ(result.kind, VALUE_PTR);
    RValue* own = s->FindVarById(m_value);
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(Value_Kind(own), VALUE_ARRAY);
    EXPECT_EQ(own->arr->length, 2);
    EXPECT_EQ(result.ptr, &own->arr->elements[1]);
    EXPECT_EQ(proto->FindVarById(m_value)->real, 4.0);
    Adopt(own);

    int32_t missing = Variable_GetMemberId(nullptr, "vt_missing");
    result = Real(9);
    EXPECT_FALSE(Variable_GetFromObject(s, missing, kWhole, &result, false, false));
    EXPECT_EQ(Value_Kind(&result), VALUE_UNSET);
}

// A variable the struct has, unset or not, is its own: the prototype's is not read.
TEST_F(VariableRead, AnOwnUnsetVariableIsReadAndHidesThePrototype) {
    ZBObjectBase* proto = NewStruct();
    ZBObjectBase* s = NewStruct();
    s->prototype = proto;
    proto->AddRealAtId(m_value, 4.0, kPropertyPut);
    RValue* own = s->GetOrCreateVarById(m_value);
    ASSERT_EQ(Value_Kind(own), VALUE_UNSET);

    RValue result = Real(9);
    EXPECT_TRUE(Variable_GetFromObject(s, m_value, kWhole, &result, false, false));
    EXPECT_EQ(Value_Kind(&result), VALUE_UNSET);
}

// Id 0 is a built-in row on instances, an ordinary member on a struct.
TEST_F(VariableRead, BuiltinIdsAreRowsOnInstancesOnly) {
    ZBObjectBase* inst = AddInstance(100001, 0);
    Fake(inst)->x = 12;
    ZBObjectBase* s = NewStruct();
    Put(s, 0, 3.0);

    RValue result = Unset();
    EXPECT_TRUE(Variable_GetFromObject(inst, 0, kWhole, &result, false, false));
    EXPECT_EQ(result.real, 12.0);
    EXPECT_TRUE(Variable_GetFromObject(s, 0, kWhole, &result, false, false));
    EXPECT_EQ(result.real, 3.0);
    EXPECT_EQ(Fake(inst)->xWrites, 0);
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(VariableRead, TargetsOfEveryKind) {
    ZBObjectBase* parent = AddInstance(100001, 0);
    ZBObjectBase* child = AddInstance(100002, 1);
    Put(parent, m_value, 1);
    Put(child, m_value, 2);

    struct Case {
        const char* what;
        RValue target;
        double expected;
    } cases[] = {
        {"object value", Object(child), 2},
        {"object index", Real(0), 1},
        {"child's object index", Int32(1), 2},
        {"instance id", Real(100002), 2},
        {"instance reference", Ref(REF_INSTANCE, 100001), 1},
        {"all", Real(-3), 1},
    };
    for (Case& c : cases) {
        RValue result = GameRead(c.target, m_value);
        EXPECT_EQ(Value_Kind(&result), VALUE_REAL) << c.what;
        EXPECT_EQ(result.real, c.expected) << c.what;
    }
    EXPECT_TRUE(g_reports.empty());
}

// A target that names no live instance (a destroyed instance's id, an id
// nobody has, an object without instances, noone) gives game code's read
// nothing to read: the read is quiet and leaves its result undefined. The
// instance look-up reports the same object index.
TEST_F(VariableRead, ATargetWithNothingToReadIsQuiet) {
    ZBObjectBase* gone = AddInstance(100003, 0);
    Put(gone, m_value, 1);
    Fake(gone)->destroyed = true;

    for (int32_t target : {100003, 100777, 2, -4}) {
        g_reports.clear();
        RValue result = GameRead(Real(target), m_value);
        EXPECT_TRUE(g_reports.empty()) << target << ": " << (g_reports.empty() ? "" : g_reports[0]);
        EXPECT_EQ(Value_Kind(&result), VALUE_UNDEFINED) << target;
        Value_Free(&result);
    }

    g_reports.clear();
    EXPECT_EQ(Instance_FindForObject(2), nullptr);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], "Unable to find any instance for object index '2' name 'oEmpty'");
}

TEST_F(VariableRead, PendingInstancesAreReadWhenTheListHasNone) {
    ZBObjectBase* changing = AddInstance(100004, 3);
    ZBObjectBase* activating = AddInstance(100005, 3);
    Fake(changing)->listed = false;
    Fake(activating)->listed = false;
    m_world.pendingChange.push_back(changing);
    m_world.pendingActivation.push_back(activating);
    Put(changing, m_value, 4);
    Put(activating, m_value, 5);

    RValue result = Unset();
    EXPECT_TRUE(Variable_ReadOnObjectIndex(3, m_value, kWhole, &result, false, false));
    EXPECT_EQ(result.real, 4.0);
    m_world.pendingChange.clear();
    EXPECT_TRUE(Variable_ReadOnObjectIndex(3, m_value, kWhole, &result, false, false));
    EXPECT_EQ(result.real, 5.0);
    Fake(activating)->deactivated = true;
    EXPECT_FALSE(Variable_ReadOnObjectIndex(3, m_value, kWhole, &result, false, false));
    EXPECT_TRUE(g_InstanceNotFound);
}

TEST_F(VariableRead, FailedReadsReportWhy) {
    ZBObjectBase* inst = AddInstance(100001, 0);
    ZBObjectBase* s = NewStruct();
    ArrayData* small = NewArray({Real(1), Real(2)});
    RValue arrayValue = ArrayOf(small);
    inst->AddValueAtId(m_value, &arrayValue, kPropertyPut);
    s->AddValueAtId(m_value, &arrayValue, kPropertyPut);
    int32_t missing = Variable_GetMemberId(nullptr, "vt_nowhere");
    RValue instTarget = Real(100001);
    RValue instValue = Object(inst);
    RValue structTarget = Object(s);
    RValue all = Real(-3);

    std::string v = std::to_string(m_value);
    std::string m = std::to_string(missing);
    struct Case {
        RValue* target;
        int32_t id;
        int32_t index;
        std::string expected;  // the whole report, or its start when it ends in an address
    } cases[] = {
        {&instTarget, m_value, 5, "Variable Index [5] out of range [2] - 100001." + v + "(" + v + ",5)"},
        {&instTarget, missing, kWhole, "Variable Get 100001 (" + m + ", " + std::to_string(kWhole) + ")"},
        {&structTarget, m_value, 7, "Variable Index [7] out of range [2] - -1." + v + "(" + v + ",7)"},
        {&structTarget, missing, kWhole, "Unable to get variable vt_nowhere from object 0x"},
        {&instValue, m_value, 3, "Variable Index [3] out of range [2] - 0." + v + "(" + v + ",3)"},
        {&instValue, missing, kWhole, "Unable to get variable vt_nowhere from object 0x"},
    };
    for (Case& c : cases) {
        g_reports.clear();
        RValue result = GameRead(*c.target, c.id, c.index);
        ASSERT_FALSE(g_reports.empty());
        EXPECT_EQ(g_reports[0].substr(0, c.expected.size()), c.expected);
        Value_Free(&result);
    }

    // All instances of a room that has none: no instance was found.
    Fake(inst)->deactivated = true;
    g_reports.clear();
    RValue result = GameRead(all, m_value);
    ASSERT_FALSE(g_reports.empty());
    EXPECT_EQ(g_reports[0], "Unable to find any instance for object index '-3' name '(null)'");
}

// A read on self (-1) given as a number that fails while an interpreter
// frame runs names the frame's self by its instance id; without a frame the
// report keeps -1.
int32_t g_minusOneRead = -1;
void F_ReadOnMinusOne(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
    RValue read = GameRead(Real(-1), g_minusOneRead);
    Value_Free(&read);
    Value_InitUndefined(result);
}

TEST_F(VariableRead, AFailedReadOnSelfNamesTheInterpretedSelf) {
    ZBObjectBase* inst = AddInstance(100001, 0);
    g_minusOneRead = Variable_GetMemberId(nullptr, "vt_nowhere");
    int32_t row = -1;
    if (!Function_FindIdByName("vt_read_on_minus_one", &row)) {
        Builtin_Register("vt_read_on_minus_one", F_ReadOnMinusOne, 0);
        ASSERT_TRUE(Function_FindIdByName("vt_read_on_minus_one", &row));
    }
    const std::string tail = " (" + std::to_string(g_minusOneRead) + ", " + std::to_string(kWhole) + ")";

    g_reports.clear();
    RValue result = Undefined();
    F_ReadOnMinusOne(&result, inst, inst, 0, nullptr);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], "Variable Get -1" + tail);

    // call.i of the row, then popz.v: the read runs inside the frame.
    const uint32_t words[] = {0xD9000000u | (VM_TYPE_INT << 16), static_cast<uint32_t>(row),
                              0x9E000000u | (VM_TYPE_VARIABLE << 16)};
    CodeMode savedMode = Code_GetMode();
    Code_SetMode(CODE_MODE_BYTECODE);
    CCode* entry = Code_GetByIndex(Code_Add(Code_Count(), 1));
    ASSERT_NE(entry, nullptr);
    entry->name = "vt_minus_one";
    auto* buffer = new VMBuffer();
    buffer->size = sizeof(words);
    buffer->code = static_cast<uint8_t*>(MEM_ALLOC(sizeof(words)));
    memcpy(buffer->code, words, sizeof(words));
    buffer->ownsCode = true;
    entry->bytecode = buffer;
    g_reports.clear();
    VM_ExecCode(entry, inst, inst, &result, nullptr, 0, nullptr);
    Code_SetMode(savedMode);
    ASSERT_FALSE(g_reports.empty());
    EXPECT_EQ(g_reports[0], "Variable Get 100001" + tail);
    Value_Free(&result);
}

TEST_F(VariableRead, SelfAndOtherTargets) {
    ZBObjectBase* self = AddInstance(100001, 0);
    ZBObjectBase* other = AddInstance(100002, 1);
    ZBObjectBase* structSelf = NewStruct();
    Put(self, m_value, 1);
    Put(other, m_value, 2);
    Put(structSelf, m_value, 3);

    // Game code's Of(-1) and Of(-2) are self and other; a struct self (a
    // constructor body) is read directly.
    auto readOf = [&](ZBObjectBase* frameSelf, const RValue& target) {
        kwl::Frame frame("vt_targets", frameSelf, other);
        return kwl::ToReal(frame.Of(&target)[kwl::VarAt(m_value, kwl::Where{})]);
    };
    EXPECT_EQ(readOf(self, Real(-1)), 1.0);
    EXPECT_EQ(readOf(self, Int32(-2)), 2.0);
    EXPECT_EQ(readOf(structSelf, Real(-1)), 3.0);
    EXPECT_TRUE(g_reports.empty());
    RValue result = Unset();

    // The read core itself knows no self or noone.
    for (int32_t target : {-1, -4}) {
        EXPECT_FALSE(Variable_ReadOnTarget(target, m_value, kWhole, &result, false, false));
        EXPECT_TRUE(g_InstanceNotFound);
    }
}

TEST_F(VariableRead, ObjectNamesOfTargets) {
    AddInstance(100001, 1);
    ZBObjectBase* enemy = NewStruct();
    enemy->className = "kwl_Script_Enemy";
    ZBObjectBase* anonymous = NewStruct();
    anonymous->className = "___struct___12";
    ZBObjectBase* nameless = NewStruct();
    nameless->className = nullptr;

    struct Case {
        RValue target;
        const char* expected;
        bool notFound;
    } cases[] = {
        {Real(100001), "oChild", false}, {Real(0), "oChild", false},   {Object(enemy), "Enemy", false},
        {Object(anonymous), "struct", false}, {Object(nameless), "<unknown_object>", true},
        {Real(-4), "<unknown_object>", true}, {Real(2), "<unknown_object>", true},
    };
    for (Case& c : cases) {
        EXPECT_STREQ(Target_GetObjectName(&c.target, nullptr, nullptr), c.expected);
        EXPECT_EQ(g_InstanceNotFound, c.notFound) << c.expected;
    }
}

// ---- writes ----

TEST_F(VariableWrite, ObjectIndexReachesChildObjectsAndPendingChanges) {
    ZBObjectBase* parent = AddInstance(100001, 0);
    ZBObjectBase* child = AddInstance(100002, 1);
    ZBObjectBase* asleep = AddInstance(100003, 1);
    ZBObjectBase* other = AddInstance(100004, 2);
    ZBObjectBase* activating = AddInstance(100005, 3);
    ZBObjectBase* changing = AddInstance(100006, 3);
    Fake(asleep)->deactivated = true;
    Fake(activating)->listed = false;
    Fake(changing)->listed = false;
    m_world.pendingActivation.push_back(activating);
    m_world.pendingChange.push_back(changing);
    m_world.parents[3] = 0;  // object 3 becomes a child of 0 for this test

    RValue value = Real(7);
    EXPECT_TRUE(Variable_SetOnIndex(0, m_value, kWhole, &value));
    EXPECT_EQ(Own(parent, m_value), 7.0);
    EXPECT_EQ(Own(child, m_value), 7.0);
    EXPECT_EQ(Own(changing, m_value), 7.0);
    EXPECT_TRUE(isnan(Own(asleep, m_value)));
    EXPECT_TRUE(isnan(Own(other, m_value)));
    // The activation list is left to the reporting write.
    EXPECT_TRUE(isnan(Own(activating, m_value)));
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(VariableWrite, InstanceIdAllAndNegativeTargets) {
    ZBObjectBase* a = AddInstance(100001, 0);
    ZBObjectBase* b = AddInstance(100002, 2);
    ZBObjectBase* gone = AddInstance(100003, 2);
    Fake(gone)->destroyed = true;
    RValue value = Real(3);

    EXPECT_TRUE(Variable_SetOnIndex(100002, m_value, kWhole, &value));
    EXPECT_TRUE(isnan(Own(a, m_value)));
    EXPECT_EQ(Own(b, m_value), 3.0);
    EXPECT_TRUE(Variable_SetOnIndex(100003, m_value, kWhole, &value));
    EXPECT_TRUE(isnan(Own(gone, m_value)));

    value = Real(4);
    EXPECT_TRUE(Variable_SetOnIndex(-3, m_value, kWhole, &value));
    EXPECT_EQ(Own(a, m_value), 4.0);
    EXPECT_EQ(Own(b, m_value), 4.0);
    EXPECT_TRUE(isnan(Own(gone, m_value)));

    EXPECT_FALSE(Variable_SetOnIndex(-1, m_value, kWhole, &value));
    EXPECT_FALSE(Variable_SetOnIndex(-5, m_value, kWhole, &value));

    // An element write makes the variable an array.
    value = Real(9);
    EXPECT_TRUE(Variable_SetOnIndex(100001, m_value, 1, &value));
    RValue* cell = a->FindVarById(m_value);
    ASSERT_EQ(Value_Kind(cell), VALUE_ARRAY);
    Adopt(cell);
    EXPECT_EQ(cell->arr->length, 2);
    EXPECT_EQ(cell->arr->elements[1].real, 9.0);
    EXPECT_TRUE(g_reports.empty());
}

// A built-in variable lives in the instance's fields: writing it on other
// instances must run its setter, or the write lands where no read looks.
TEST_F(VariableWrite, BuiltinVariablesOfOtherInstancesGoThroughTheirSetter) {
    ZBObjectBase* parent = AddInstance(100001, 0);
    ZBObjectBase* child = AddInstance(100002, 1);
    RValue value = Real(64);

    EXPECT_TRUE(Variable_SetOnIndex(0, 0, kWhole, &value));
    EXPECT_EQ(Fake(parent)->x, 64.0);
    EXPECT_EQ(Fake(child)->x, 64.0);
    EXPECT_EQ(parent->FindVarById(0), nullptr);

    value = Real(65);
    EXPECT_TRUE(Variable_SetOnIndex(-3, 0, kWhole, &value));
    EXPECT_TRUE(Variable_SetOnIndex(100002, 0, kWhole, &value));
    EXPECT_EQ(Fake(parent)->x, 65.0);
    EXPECT_EQ(Fake(child)->x, 65.0);
    EXPECT_EQ(Fake(child)->xWrites, 3);

    RValue result = Unset();
    EXPECT_TRUE(Variable_ReadOnTarget(1, 0, kWhole, &result, false, false));
    EXPECT_EQ(result.real, 65.0);
}

TEST_F(VariableWrite, SetVariableOnBuiltinsAccessorsAndSlots) {
    ZBObjectBase* inst = AddInstance(100001, 0);
    RValue value = Real(1);

    EXPECT_TRUE(inst->SetVariable(0, kWhole, &value));
    EXPECT_EQ(Fake(inst)->x, 1.0);

    EXPECT_FALSE(inst->SetVariable(1, kWhole, &value));
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], "unable to set built in variable tv_fixed\n");
    EXPECT_EQ(inst->FindVarById(1), nullptr);

    // Rows from the per-instance mark on are global: on an instance their id
    // is an ordinary slot.
    EXPECT_TRUE(inst->SetVariable(2, kWhole, &value));
    EXPECT_EQ(Own(inst, 2), 1.0);

    // On a struct, id 1 is an ordinary member.
    ZBObjectBase* s = NewStruct();
    EXPECT_TRUE(s->SetVariable(1, kWhole, &value));
    EXPECT_EQ(Own(s, 1), 1.0);
    EXPECT_EQ(RootStack_Depth(), 0);
}

int g_accessorWrites = 0;
double g_accessorLast = 0;
void CountingSetter(RValue*, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    ++g_accessorWrites;
    if (argc >= 1) g_accessorLast = args[0].real;
}

TEST_F(VariableWrite, AccessorOfThePrototypeTakesTheWrite) {
    ZBObjectBase* proto = NewStruct();
    ZBObjectBase* s = NewStruct();
    s->prototype = proto;
    ZBObjectBase* accessor = Accessor_Create(nullptr, nullptr, CountingSetter);
    m_objects.push_back(accessor);
    RValue accessorValue = Object(accessor);
    proto->AddValueAtId(m_value, &accessorValue, kPropertyBuiltin);
    g_accessorWrites = 0;

    RValue value = Real(6);
    EXPECT_TRUE(s->SetVariable(m_value, kWhole, &value));
    EXPECT_EQ(g_accessorWrites, 1);
    EXPECT_EQ(g_accessorLast, 6.0);
    EXPECT_EQ(s->FindVarById(m_value), nullptr);

    // A plain prototype member is shadowed instead.
    int32_t plain = Variable_GetMemberId(nullptr, "vt_plain");
    proto->AddRealAtId(plain, 1.0, kPropertyPut);
    EXPECT_TRUE(s->SetVariable(plain, kWhole, &value));
    EXPECT_EQ(Own(s, plain), 6.0);
    EXPECT_EQ(Own(proto, plain), 1.0);
}

// Game code's writes on a target: every live instance the target names gets
// the value; a target with no instance, or another negative one, writes
// nothing and reports nothing.
TEST_F(VariableWrite, TargetWritesWithNothingToWriteAreQuiet) {
    ZBObjectBase* inst = AddInstance(100001, 0);
    ZBObjectBase* pendingOnly = AddInstance(100002, 3);
    Fake(pendingOnly)->deactivated = true;
    Fake(pendingOnly)->listed = false;
    m_world.pendingActivation.push_back(pendingOnly);

    struct Case {
        RValue target;
        double written;  // inst's value after the write; NaN: not written
    } cases[] = {
        {Real(0), 1},
        {Real(2), NAN},       // an object without instances
        {Real(7), NAN},       // no such object
        {Real(3), NAN},       // only pending activation: not written
        {Real(100001), 5},
        {Real(100099), NAN},  // no such instance
        {Real(-3), 7},
        {Real(-2), NAN},
    };
    double value = 0;
    for (Case& c : cases) {
        g_reports.clear();
        RValue v = Real(++value);
        const double before = Own(inst, m_value);
        Variable_SetOnTarget(&c.target, m_value, kWhole, &v);
        EXPECT_TRUE(g_reports.empty()) << c.target.real << ": " << (g_reports.empty() ? "" : g_reports[0]);
        if (isnan(c.written)) {
            EXPECT_TRUE(isnan(before) ? isnan(Own(inst, m_value)) : Own(inst, m_value) == before) << c.target.real;
        } else {
            EXPECT_EQ(Own(inst, m_value), c.written) << c.target.real;
        }
    }
    EXPECT_TRUE(isnan(Own(pendingOnly, m_value)));
}

TEST_F(VariableWrite, FindForObjectPrefersPendingInstances) {
    ZBObjectBase* first = AddInstance(100001, 0);
    ZBObjectBase* changing = AddInstance(100002, 1);
    ZBObjectBase* activating = AddInstance(100003, 1);
    Fake(changing)->listed = false;
    Fake(activating)->listed = false;

    EXPECT_EQ(Instance_FindForObject(0), first);
    m_world.pendingChange.push_back(changing);
    EXPECT_EQ(Instance_FindForObject(0), changing);
    m_world.pendingActivation.push_back(activating);
    EXPECT_EQ(Instance_FindForObject(0), activating);
    EXPECT_EQ(Instance_FindForObject(100001), first);
    Fake(first)->destroyed = true;
    EXPECT_EQ(Instance_FindForObject(100001), first);  // the id map answers without a liveness test
    EXPECT_TRUE(g_reports.empty());

    EXPECT_EQ(Instance_FindForObject(-1), nullptr);
    EXPECT_EQ(Instance_FindForObject(int64_t{1} << 40), nullptr);
    EXPECT_EQ(g_reports.size(), 2u);
}

// ---- globals ----

void GlobalsTestBuiltin(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Value_SetReal(result, 11); }

TEST_F(VariableGlobal, SlotsKeepTheirFlagsAndBuiltinNamesReadAsMethods) {
    ZBObjectBase* global = ZBObjectBase_Alloc(4, VALUE_UNSET, OBJECT_KIND_STRUCT, true);
    m_objects.push_back(global);
    ZBObjectBase* saved = g_GlobalObject;
    g_GlobalObject = global;
    Builtin_Register("vt_global_routine", GlobalsTestBuiltin, 0);
    Variable_AddGlobal("vt_global_routine");  // its slot: the global's position
    int32_t slot = 0;
    while (Variable_GetGlobalName(slot) != nullptr && strcmp(Variable_GetGlobalName(slot), "vt_global_routine") != 0) {
        ++slot;
    }
    ASSERT_LT(slot, 4);
    int32_t plainSlot = slot == 0 ? 1 : 0;

    RValue value = Real(3);
    GlobalVar_Set(plainSlot, kWhole, &value);
    EXPECT_EQ(global->slots[plainSlot].flags, 7u);
    global->slots[plainSlot].flags = 1;
    GlobalVar_Set(plainSlot, kWhole, &value);
    EXPECT_EQ(global->slots[plainSlot].flags, 1u);

    RValue result = Unset();
    EXPECT_TRUE(GlobalVar_Get(plainSlot, kWhole, &result, false, false));
    EXPECT_EQ(result.real, 3.0);
    EXPECT_FALSE(GlobalVar_Get(99, kWhole, &result, false, false));

    EXPECT_TRUE(GlobalVar_Get(slot, kWhole, &result, false, false));
    ASSERT_EQ(result.kind, VALUE_OBJECT);
    auto* method = dynamic_cast<CScriptRef*>(result.obj);
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(method->nativeRoutine, GlobalsTestBuiltin);
    GC_FreeObject(method, false);
    EXPECT_EQ(RootStack_Depth(), 0);
    g_GlobalObject = saved;
}

// ---- loading (starts the name tables anew: keep it last in this file) ----

TEST_F(VariableNames, LoaderNumbersNamesAndGrowsPastItsCounts) {
    Variable_InitTables(1, 1);
    // The shared function prototype keeps its members under ids of the names
    // just emptied: it is made afresh on next use, as after a game change.
    FunctionPrototype_Forget();
    int32_t first = Variable_AddGlobal("vt_load_global");
    EXPECT_EQ(first, kFirstScriptVariableId);
    EXPECT_EQ(Variable_FindOrAdd("vt_load_global"), 0);  // its global slot
    EXPECT_EQ(Variable_FindOrAdd("score"), Variable_FindIdByName("score"));

    // More names than the counts declared: the table grows.
    std::vector<int32_t> ids;
    for (int i = 0; i < 40; ++i) ids.push_back(Variable_FindOrAdd(("vt_load_" + std::to_string(i)).c_str()));
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(ids[i], kFirstScriptVariableId + 1 + i);
        EXPECT_EQ(Variable_GetName(ids[i]), "vt_load_" + std::to_string(i));
        EXPECT_EQ(Variable_FindOrAdd(("vt_load_" + std::to_string(i)).c_str()), ids[i]);
    }

    // The older numbering.
    EXPECT_STREQ(Variable_GetName(kFirstScriptVariableId + 500), "<unknown variable>");
    int32_t legacy = Variable_FindOrAddLegacy("vt_legacy");
    EXPECT_EQ(legacy, kFirstScriptVariableId + 41);
    Variable_SetCodeFormat(14);
    EXPECT_STREQ(Variable_GetName(legacy), "vt_legacy");
    // Both numberings share one table of names: the older format reads the
    // names added the newer way too.
    EXPECT_STREQ(Variable_GetName(kFirstScriptVariableId), "vt_load_global");
    Variable_SetCodeFormat(15);
}

}  // namespace
