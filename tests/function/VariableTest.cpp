// Variable and struct access by name on structs, fake instances and the global
// object.
#include <gtest/gtest.h>
#include <string.h>

#include <map>
#include <set>
#include <string>

#include "runner/base/HashMap.h"
#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Variable.h"
#include "runner/code/Variable_BuiltIn.h"
#include "tests/code/FakeInstances.h"
#include "tests/function/MathTestSupport.h"

namespace {

using namespace corefn;
using vt::Real;

// The array index that addresses a variable as a whole and not one element, in the signed type
// SetVariable takes.
const int32_t kWhole = static_cast<int32_t>(kIndexWholeValue);

// The field behind the built-in instance variable "cf_x".
std::map<ZBObjectBase*, double> g_x;
// An instance with no entry yet reads as 0, because operator[] adds a zero for it.
bool GetX(ZBObjectBase* inst, int32_t, RValue* value) {
    Value_SetReal(value, g_x[inst]);
    return true;
}
bool SetX(ZBObjectBase* inst, int32_t, RValue* value) {
    g_x[inst] = Value_ToReal(value);
    return true;
}

// Swaps the built-in variable table for one that holds cf_x alone, so the tests can tell a
// built-in variable from a plain member without depending on the real ones.
class VariableAccess : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        // The old rows go first, and cf_x is registered before the marking pass, which takes no
        // argument and works on the rows already in the table.
        BuiltinVar_ClearTable();
        BuiltinVar_Register("cf_x", GetX, SetX);
        BuiltinVar_MarkInstanceRows();
        g_x.clear();
    }
    void TearDown() override {
        // Puts the regular table back for the tests that run after this one in the same process.
        BuiltinVar_InitTable();
        CoreFixture::TearDown();
    }
    // The fixture keeps ownership of the text: callers pass the value on and must not free it.
    RValue Name(const char* text) {
        m_texts.push_back(vt::Text(text));
        return m_texts.back();
    }
    void TearDownTexts() {
        for (RValue& t : m_texts) Value_Free(&t);
    }
    // The texts are freed here and not in TearDown, which the test framework runs earlier, so they
    // outlast the fixture's own cleanup.
    ~VariableAccess() override { TearDownTexts(); }
    double Get(RValue target, const char* name) { return CallWith("struct_get", {target, Name(name)}).real(); }
    void Set(RValue target, const char* name, double d) { CallWith("struct_set", {target, Name(name), Real(d)}); }
    bool Exists(RValue target, const char* name) {
        return CallWith("struct_exists", {target, Name(name)}).real() == 1.0;
    }
    std::vector<RValue> m_texts;
};

TEST_F(VariableAccess, StructMembersByNameAndByHash) {
    RValue s = vt::Object(NewStruct());
    EXPECT_EQ(CallWith("variable_struct_get", {s, Name("cf_missing_member")}).kind(), VALUE_UNDEFINED);
    EXPECT_FALSE(Exists(s, "cf_hp"));
    Set(s, "cf_hp", 4);
    EXPECT_EQ(Get(s, "cf_hp"), 4.0);
    CallWith("struct_set", {s, Name("cf_empty"), vt::Undefined()});
    EXPECT_TRUE(Exists(s, "cf_empty"));  // a member holding undefined exists

    // The same name has to give the same hash on each call, since scripts keep the hash and use it
    // in place of the name.
    Result hash = CallWith("variable_get_hash", {Name("cf_hp")});
    EXPECT_EQ(CallWith("variable_get_hash", {Name("cf_hp")}).real(), hash.real());
    EXPECT_EQ(CallWith("struct_get_from_hash", {s, hash.v}).real(), 4.0);
    CallWith("struct_set_from_hash", {s, hash.v, Real(6)});
    EXPECT_EQ(Get(s, "cf_hp"), 6.0);
    EXPECT_EQ(CallWith("struct_exists_from_hash", {s, hash.v}).real(), 1.0);
    // -1 is the hash that stands for no usable name, so asking for it finds nothing; the reserved
    // name below gets the same answer.
    EXPECT_EQ(CallWith("struct_exists_from_hash", {s, Real(-1)}).real(), 0.0);
    EXPECT_EQ(CallWith("variable_get_hash", {Name("@@Dispose@@")}).real(), -1.0);

    EXPECT_EQ(CallWith("struct_names_count", {s}).real(), 2.0);
    CallWith("struct_remove", {s, Name("cf_hp")});
    EXPECT_FALSE(Exists(s, "cf_hp"));
    // The temporary Result lives until the end of the whole statement, so its v is still valid
    // inside the outer call.
    CallWith("struct_remove_from_hash", {s, CallWith("variable_get_hash", {Name("cf_empty")}).v});
    EXPECT_EQ(CallWith("struct_names_count", {s}).real(), 0.0);
    CallWith("struct_remove", {s, Name("cf_never_there")});  // nothing to remove
    EXPECT_TRUE(vt::g_reports.empty());
}

TEST_F(VariableAccess, ReadsResolveNamesWithoutAddingThem) {
    RValue s = vt::Object(NewStruct());
    // Neither a failed read nor a failed existence check may give the name an id. Otherwise each
    // misspelled or computed name a script asks for would stay in the name table; only the write
    // below adds one.
    Get(s, "cf_name_nobody_wrote");
    Exists(s, "cf_name_nobody_wrote");
    EXPECT_EQ(Variable_FindNameId("cf_name_nobody_wrote"), -1);
    Set(s, "cf_name_written", 1);
    EXPECT_GE(Variable_FindNameId("cf_name_written"), kFirstScriptVariableId);
}

TEST_F(VariableAccess, PrototypeMembersExistAndRead) {
    ZBObjectBase* statics = NewStruct();
    ZBObjectBase* made = NewStruct();
    // Links the two by hand, so a lookup that misses in made has to go on to statics.
    made->prototype = statics;
    Set(vt::Object(statics), "cf_static_speed", 3);
    EXPECT_TRUE(Exists(vt::Object(made), "cf_static_speed"));
    EXPECT_EQ(Get(vt::Object(made), "cf_static_speed"), 3.0);
    // Names list only the object's own members.
    Result names = CallWith("struct_get_names", {vt::Object(made)});
    EXPECT_EQ(names.v.arr->length, 0);
    // -1 marks a target that has no members to count, which keeps it apart from the 0 of an empty
    // struct.
    EXPECT_EQ(CallWith("struct_names_count", {Real(-4)}).real(), -1.0);
}

TEST_F(VariableAccess, SetChecksNamesYetStillWrites) {
    RValue s = vt::Object(NewStruct());
    Set(s, "@@cf_internal", 2);
    CallWith("variable_struct_set", {s, Name(""), Real(3)});
    CallWith("variable_struct_set_pre", {s, Name(""), Real(3)});
    // One report for each of the three writes, in call order. The plain setter puts its function
    // name before the text, while the pre variant gives the bare message.
    ASSERT_EQ(vt::g_reports.size(), 3u);
    EXPECT_EQ(vt::g_reports[0], "illegal to use internal names (names that start with @@)");
    EXPECT_EQ(vt::g_reports[1], "variable_struct_set: illegal to use empty names");
    EXPECT_EQ(vt::g_reports[2], "illegal to use empty names");
    // The report is only a complaint: the value 2 was stored under the reserved name all the same.
    EXPECT_EQ(Get(s, "@@cf_internal"), 2.0);
}

TEST_F(VariableAccess, SetPreAndPostGiveTheNewAndTheOldValue) {
    RValue s = vt::Object(NewStruct());
    Set(s, "cf_count", 4);
    // The post form answers with what the member held before: 4 is replaced by 5 and 4 comes back.
    // The pre form below replaces 5 by 6 and answers 6.
    Result post = CallWith("variable_struct_set_post", {s, Name("cf_count"), Real(5)});
    EXPECT_EQ(post.real(), 4.0);
    EXPECT_EQ(Get(s, "cf_count"), 5.0);
    Result pre = CallWith("variable_struct_set_pre", {s, Name("cf_count"), Real(6)});
    EXPECT_EQ(pre.real(), 6.0);
    EXPECT_EQ(Get(s, "cf_count"), 6.0);
    // A member that did not exist reads back as undefined, not unset.
    EXPECT_EQ(CallWith("variable_struct_set_post", {s, Name("cf_fresh"), Real(1)}).kind(), VALUE_UNDEFINED);
}

TEST_F(VariableAccess, InstanceTargetsAndBuiltinVariables) {
    fakeinst::World world;
    int32_t parent = world.AddObject("oParent");
    int32_t child = world.AddObject("oChild", parent);
    // The order of creation matters: a comes first, so the parent's index resolves to a for get
    // and set, while cf_hp is given only to b.
    ZBObjectBase* a = world.Create(child);
    ZBObjectBase* b = world.Create(child);
    RValue idB = Real(world.IdOf(b));
    Set(idB, "cf_hp", 9);
    EXPECT_EQ(Get(vt::Object(b), "cf_hp"), 9.0);
    // An object index stands for its first instance for get and set...
    EXPECT_EQ(CallWith("variable_instance_get", {Real(parent), Name("cf_hp")}).kind(), VALUE_UNDEFINED);
    // ...but exists asks every live instance of it.
    EXPECT_TRUE(CallWith("variable_instance_exists", {Real(parent), Name("cf_hp")}).real() == 1.0);
    // With b deactivated only a is left to ask, and a has no cf_hp, so the answer turns to false.
    world.SetFlags(b, fakeinst::kDeactivated);
    EXPECT_FALSE(CallWith("variable_instance_exists", {Real(parent), Name("cf_hp")}).real() == 1.0);

    // Built-in instance variables go through their getter and setter.
    Set(vt::Object(a), "cf_x", 12);
    EXPECT_EQ(g_x[a], 12.0);
    EXPECT_EQ(Get(vt::Object(a), "cf_x"), 12.0);
    EXPECT_TRUE(Exists(vt::Object(a), "cf_x"));
    // The value must live only behind the setter. A copy in the member map would go stale as soon
    // as the variable changed by another way.
    EXPECT_EQ(a->varMap == nullptr ? 0 : a->varMap->count, 0);

    // -1 and -2 are self and other.
    CallWith("struct_set", {Real(-1), Name("cf_hp"), Real(1)}, a, b);
    // Self and other are swapped between the two calls: the write goes to a as self, and the read
    // reaches the same a as other.
    EXPECT_EQ(CallWith("struct_get", {Real(-2), Name("cf_hp")}, b, a).real(), 1.0);
    // A missing instance reads undefined and writes nothing.
    Set(Real(999999), "cf_hp", 1);
    EXPECT_EQ(CallWith("struct_get", {Real(999999), Name("cf_hp")}).kind(), VALUE_UNDEFINED);
    EXPECT_TRUE(vt::g_reports.empty());
}

// A built-in variable's name that has also become a member name (a runtime
// struct key spelled the same) still reaches the built-in variable by name.
TEST_F(VariableAccess, BuiltinNamesWinOverTheirMemberIds) {
    // Asking for the hash gives cf_x an id in the script range, besides the id of its built-in
    // row. From here on one name has two ids, and the checks below settle which one a lookup by
    // name uses.
    Result hash = CallWith("variable_get_hash", {Name("cf_x")});
    ASSERT_GE(hash.real(), kFirstScriptVariableId);
    fakeinst::World world;
    ZBObjectBase* a = world.Create(world.AddObject("oHasX"));
    RValue inst = vt::Object(a);
    Set(inst, "cf_x", 5);
    EXPECT_EQ(g_x[a], 5.0);
    EXPECT_EQ(a->varMap == nullptr ? 0 : a->varMap->count, 0);
    // Changes the value behind the runtime's back, so the next read passes only if it goes through
    // the getter.
    g_x[a] = 6;
    EXPECT_EQ(Get(inst, "cf_x"), 6.0);
    EXPECT_EQ(CallWith("variable_struct_set_post", {inst, Name("cf_x"), Real(7)}).real(), 6.0);
    EXPECT_EQ(g_x[a], 7.0);
    EXPECT_TRUE(Exists(inst, "cf_x"));

    // On a struct holding both, the name means the built-in id's member; the
    // member id's entry is removed only when the first one is missing.
    RValue s = vt::Object(NewStruct());
    // A struct has no getter to go through, so this lands in its member map under the built-in id.
    // The write by hash adds a second entry under the script id, which makes two members spelled
    // the same.
    Set(s, "cf_x", 1);
    CallWith("struct_set_from_hash", {s, hash.v, Real(2)});
    EXPECT_EQ(Get(s, "cf_x"), 1.0);
    // Takes the built-in id's entry and leaves the other, so the count drops from 2 to 1 and the
    // hash still reads 2. The second removal by name then finds nothing under the built-in id and
    // takes the remaining entry.
    CallWith("struct_remove", {s, Name("cf_x")});
    EXPECT_EQ(CallWith("struct_names_count", {s}).real(), 1.0);
    EXPECT_EQ(CallWith("struct_get_from_hash", {s, hash.v}).real(), 2.0);
    CallWith("struct_remove", {s, Name("cf_x")});
    EXPECT_EQ(CallWith("struct_names_count", {s}).real(), 0.0);

    // A struct filled by name (as the runtime fills its info structs) holds
    // the member under the member id alone: the name reaches it there.
    RValue filled = vt::Object(NewStruct());
    filled.obj->AddReal("cf_x", 3, 0);
    EXPECT_EQ(Get(filled, "cf_x"), 3.0);
    EXPECT_TRUE(Exists(filled, "cf_x"));
    Set(filled, "cf_x", 4);
    // The write updated the entry that was there. Had it gone to the built-in id, the struct would
    // hold two entries and the read by hash would still give 3.
    EXPECT_EQ(CallWith("struct_names_count", {filled}).real(), 1.0);
    EXPECT_EQ(CallWith("struct_get_from_hash", {filled, hash.v}).real(), 4.0);
    EXPECT_TRUE(vt::g_reports.empty());
}

TEST_F(VariableAccess, GlobalsByNameLeaveBuiltinsAlone) {
    Variable_AddGlobal("cf_fixed_global");
    // Counts the named globals up to the first null name. The count has to follow
    // Variable_AddGlobal, so that the new global is included and owns the last slot, slots - 1.
    int32_t slots = 0;
    while (Variable_GetGlobalName(slots) != nullptr) ++slots;
    // The slots start out unset, which is why the first existence check answers 0 although the
    // name already has a slot.
    ZBObjectBase* global = ZBObjectBase_Alloc(static_cast<uint32_t>(slots), VALUE_UNSET, OBJECT_KIND_STRUCT, true);
    Struct_SetupPlain(global);
    m_objects.push_back(global);
    // The checks up to the restore at the end are all EXPECT and none is ASSERT, because a failed
    // ASSERT would return early and leave this object installed as the global one.
    ZBObjectBase* saved = g_GlobalObject;
    g_GlobalObject = global;

    EXPECT_EQ(CallWith("variable_global_exists", {Name("cf_fixed_global")}).real(), 0.0);
    CallWith("variable_global_set", {Name("cf_fixed_global"), Real(8)});
    EXPECT_EQ(global->slots[slots - 1].real, 8.0);  // the compiled global's own slot
    EXPECT_EQ(CallWith("variable_global_get", {Name("cf_fixed_global")}).real(), 8.0);
    EXPECT_EQ(CallWith("variable_global_exists", {Name("cf_fixed_global")}).real(), 1.0);
    // As a target, -5 stands for the global object, so the struct functions reach the same slot.
    EXPECT_EQ(Get(Real(-5), "cf_fixed_global"), 8.0);

    // A name without a compiled slot can still be set at run time and read back.
    CallWith("variable_global_set", {Name("cf_runtime_global"), Real(2)});
    EXPECT_EQ(CallWith("variable_global_get", {Name("cf_runtime_global")}).real(), 2.0);
    EXPECT_EQ(CallWith("variable_global_get", {Name("cf_no_such_global")}).kind(), VALUE_UNDEFINED);

    // A built-in instance variable's name changes nothing on the global object.
    std::vector<double> before;
    // A stray write could land in a slot or in the member map, so both are recorded before the
    // call and compared after it.
    for (int32_t i = 0; i < slots; ++i) before.push_back(global->slots[i].real);
    int32_t mapCount = global->varMap != nullptr ? global->varMap->count : 0;
    CallWith("variable_global_set", {Name("cf_x"), Real(77)});
    for (int32_t i = 0; i < slots; ++i) EXPECT_EQ(global->slots[i].real, before[i]);
    EXPECT_EQ(global->varMap != nullptr ? global->varMap->count : 0, mapCount);
    EXPECT_EQ(CallWith("variable_global_get", {Name("cf_x")}).kind(), VALUE_UNDEFINED);
    g_GlobalObject = saved;
}

TEST_F(VariableAccess, NamesSkipUnknownIdsAndForeachVisitsEachMember) {
    RValue s = vt::Object(NewStruct());
    Set(s, "cf_a", 1);
    Set(s, "cf_b", 2);
    Set(s, "cf_c", 3);
    RValue stray = Real(0);
    s.obj->SetVariable(kFirstScriptVariableId + 9999999, kWhole, &stray);  // an id no name has
    Result names = CallWith("struct_get_names", {s});
    ASSERT_EQ(names.kind(), VALUE_ARRAY);
    // A set, because the order in which the names are listed is not part of what is tested.
    std::set<std::string> seen;
    for (int32_t i = 0; i < names.v.arr->length; ++i) seen.insert(Value_GetText(&names.v.arr->elements[i]));
    EXPECT_EQ(seen, (std::set<std::string>{"cf_a", "cf_b", "cf_c"}));
    EXPECT_EQ(CallWith("struct_names_count", {s}).real(), 4.0);  // the count includes it

    // struct_foreach calls the function with (name, value) for every member;
    // a callback that removes members does not upset the walk.
    static std::map<std::string, double> visited;
    // Static because the probe below has to be a lambda without captures to convert to a plain
    // function pointer; this is how it reaches the struct.
    static RValue* target;
    // Statics outlive the test body, so a repeated run would otherwise begin with old entries.
    visited.clear();
    target = &s;
    Builtin_Register("cf_foreach_probe", [](RValue*, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
        visited[Value_GetText(&args[0])] = Value_Kind(&args[1]) == VALUE_REAL ? args[1].real : -1;
        RValue name = vt::Text("cf_c");
        // Runs on each visit; the first call that gets here removes cf_c and the later ones find
        // nothing to remove.
        CallWith("struct_remove", {*target, name});
        Value_Free(&name);
    }, 2);
    Result probe = CallWith("method", {vt::Undefined(), Real(RowOf("cf_foreach_probe"))});
    CallWith("struct_foreach", {s, probe.v});
    // Both members that stay must be visited, whatever the order of the walk.
    EXPECT_EQ(visited.count("cf_a") + visited.count("cf_b"), 2u);
    // An upper bound only: cf_c may be reached before it is removed, and the entry whose id has no
    // name may add a key of its own, which gives 4 at most.
    EXPECT_LE(visited.size(), 4u);
    EXPECT_FALSE(Exists(s, "cf_c"));

    // Each of these calls has one bad argument, and each must end in a single report.
    CallWith("struct_foreach", {Real(3), probe.v});
    CallWith("struct_foreach", {s, Name("x")});
    ASSERT_EQ(vt::g_reports.size(), 2u);
    EXPECT_EQ(vt::g_reports[0], "struct_foreach :: argument 0 should be of type struct");
    EXPECT_EQ(vt::g_reports[1], "struct_foreach :: argument 1 is neither a method or a function");
}

TEST_F(VariableAccess, StaticsGetAndSetWithLoopCheck) {
    ZBObjectBase* a = NewStruct();
    ZBObjectBase* b = NewStruct();
    // Kept to show that the refused call further down leaves the link as it was.
    ZBObjectBase* bPrototype = b->prototype;
    EXPECT_EQ(CallWith("static_get", {vt::Object(a)}).v.obj, a->prototype);
    CallWith("static_set", {vt::Object(a), vt::Object(b)});
    EXPECT_EQ(a->prototype, b);
    // a already has b as its prototype, so this would close the ring a, b, a, and a member lookup
    // that misses would go round it without end.
    CallWith("static_set", {vt::Object(b), vt::Object(a)});
    ASSERT_EQ(vt::g_reports.size(), 1u);
    EXPECT_EQ(vt::g_reports[0], "static_set :: infinite loop detected, unable to set");
    EXPECT_EQ(b->prototype, bPrototype);
    // A refused argument changes nothing.
    CallWith("static_set", {vt::Object(a), Real(1)});
    EXPECT_EQ(vt::g_reports.size(), 2u);
    EXPECT_EQ(a->prototype, b);
    EXPECT_EQ(CallWith("static_get", {Real(-1)}).kind(), VALUE_UNDEFINED);
}

}  // namespace
