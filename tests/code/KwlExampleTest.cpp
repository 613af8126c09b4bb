// The game-code layer, shown on a small game: the example game in
// tests/code/example is written the way every game file writes its own (its
// names in one table, one routine per event or script, one statement of
// logic per line); the tests here run it on a stand-in instance layer and
// look at what it did.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <type_traits>
#include <vector>

#include "runner/base/Console.h"
#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Internal.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Operators.h"
#include "runner/code/Code_Script.h"
#include "runner/code/Code_Text.h"
#include "runner/code/Code_Variable.h"
#include "runner/code/Kwl.h"
#include "runner/code/Variable_BuiltIn.h"
#include "tests/code/FakeInstances.h"
#include "tests/code/ValueFixtures.h"
#include "tests/code/example/Names.h"
#include "tests/code/ScriptTable.h"
#include "tests/support/ConsoleSink.h"

// The example game's routines the tests run directly (the runner reaches them
// through the code table).
void kwl_Object_oPlayer_Step_0(ZBObjectBase* self, ZBObjectBase* other);
void kwl_Object_oPlayer_Other_10(ZBObjectBase* self, ZBObjectBase* other);
void kwl_Object_oPlayer_Other_11(ZBObjectBase* self, ZBObjectBase* other);
void kwl_Object_oPlayer_Create_0(ZBObjectBase* self, ZBObjectBase* other);
void kwl_Object_oBatcher_Step_0(ZBObjectBase* self, ZBObjectBase* other);
RValue* kwl_Script_args_Seen(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);
RValue* kwl_Script_level_Load(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);

namespace {

using vt::g_reports;

// instance_create_depth(x, y, depth, object) of the stand-in instance layer.
fakeinst::World* g_world = nullptr;
void InstanceCreateDepth(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    ZBObjectBase* inst = g_world->Create(Arg_GetInt32(args, 3));
    Value_InitRefTyped(result, REF_INSTANCE, g_world->IdOf(inst));
}

// What a built-in that keeps self on the root stack while it fails leaves.
void PushAndFail(RValue*, ZBObjectBase* self, ZBObjectBase*, int, RValue*) {
    RootStack_Push(self);
    Error_ReportRuntime("kwltest failure");
}

// What a built-in that pops an entry it did not push, and pushes another
// in its place, before it fails leaves.
void SwapAndFail(RValue*, ZBObjectBase* self, ZBObjectBase*, int, RValue*) {
    RootStack_Pop(1);
    RootStack_Push(self);
    Error_ReportRuntime("kwltest failure");
}

// The presence tests of the variable built-ins, for the members of structs
// and the globals of this stand-in runner.
void StructExistsFromHash(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    ZBObjectBase* object = Value_Kind(&args[0]) == VALUE_OBJECT ? args[0].obj : nullptr;
    Value_InitBool(result, object != nullptr && object->FindVarById(Value_ToInt32(&args[1])) != nullptr);
}
void VariableGlobalExists(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    bool found = false;
    for (int32_t slot = 0; !found && Variable_GetGlobalName(slot) != nullptr; ++slot) {
        found = strcmp(Variable_GetGlobalName(slot), Value_GetText(&args[0])) == 0;
    }
    Value_InitBool(result, found);
}

void RegisterOnce(const char* name, BuiltinRoutine routine) {
    int32_t id = -1;
    if (!Function_FindIdByName(name, &id) || id >= Builtin_Count()) Builtin_Register(name, routine, -1);
}

// The script resources of the example, as the package loader enters them, and
// the methods its constructor defines.
const char* const kScripts[] = {"player_Damage", "args_Seen", "level_Load", "level_Parse", "level_Check", "Hitbox"};

std::string g_console;
void ToConsoleText(void*, const char* text) { g_console += text; }

// Start-up as the runner does it: built-ins registered, scripts bound to
// their routines, the globals given slots of the global object, the names
// resolved, runtime errors thrown; then a room of instances.
class KwlGame : public vt::ValueFixture {
protected:
    void SetUp() override {
        ValueFixture::SetUp();
        RValue* toString = Object_GetRootPrototype()->FindVarByName("toString");
        m_rootHadToString = toString != nullptr && Value_Kind(toString) == VALUE_OBJECT;
        g_world = &world;
        BuiltinVar_InitTable();
        RegisterOnce("instance_create_depth", InstanceCreateDepth);
        RegisterOnce("kwltest_push_and_fail", PushAndFail);
        RegisterOnce("kwltest_swap_and_fail", SwapAndFail);
        RegisterOnce("debug_get_callstack", F_DebugGetCallstack);
        RegisterOnce("struct_exists_from_hash", StructExistsFromHash);
        RegisterOnce("variable_global_exists", VariableGlobalExists);
        int32_t newRow = -1;
        if (!Function_FindIdByName("@@NewKWLObject@@", &newRow)) Internal_RegisterBuiltins();  // all its rows, in order
        scripttable::Clear();
        Code_FreeTable();
        Call_ResetStatics();
        for (const char* name : kScripts) {
            std::string routine = std::string("kwl_Script_") + name;
            int32_t code = Code_AddCompiled(routine.c_str());
            ASSERT_GE(code, 0) << routine;
            // A constructor's code-index word is negative (its top bit set).
            bool constructor = strcmp(name, "Hitbox") == 0;
            scripttable::Add(name, Code_GetByIndex(code), constructor ? static_cast<int32_t>(code | 0x80000000u) : code);
        }
        MakeGlobals();
        Kwl_InitRuntime();
        ASSERT_TRUE(Kwl_ResolveNames());
        g_ErrorsThrow = true;

        world.AddObject("oPlayer");
        world.AddObject("pEnemy");
        world.AddObject("oBat", pEnemy);
        world.AddObject("oShot");
        player = world.Create(oPlayer);
        bat1 = world.Create(oBat);
        bat2 = world.Create(oBat);
        for (ZBObjectBase* inst : {player, bat1, bat2}) {
            Set(inst, hp, 3);
            Set(inst, power, 1);
            Set(inst, hits, 0);
        }
        Set(player, speed_H, 1);
        Set(player, power, 2);
        SetGlobal(g::pause_All, 0);  // what the game's boot script sets
        SetGlobal(g::kills_Total, 0);
    }
    void TearDown() override {
        g_ErrorsThrow = false;
        g_ArrayCopyOnWrite = m_savedCopyOnWrite;
        Text_SetMethodCaller(nullptr);
        Console_SetSink(nullptr, nullptr);
        if (g_GlobalObject != m_savedGlobal) GC_FreeObject(g_GlobalObject, false);
        g_GlobalObject = m_savedGlobal;
        scripttable::Clear();
        Code_FreeTable();
        Call_ResetStatics();
        g_world = nullptr;
        // `new` gives the shared root prototype its "toString"; the suites of
        // this program that print structs without one need it taken out again.
        RValue* toString = Object_GetRootPrototype()->FindVarByName("toString");
        if (!m_rootHadToString && toString != nullptr) {
            Value_Free(toString);
            Value_InitUnset(toString);
        }
        ValueFixture::TearDown();
    }

    // Each declared global gets a slot, as the loader does for the globals of
    // the compiled code, and the global object has one slot per global.
    void MakeGlobals() {
        for (Name* n = Names().head; n != nullptr; n = n->next) {
            if (n->kind != NameKind::Global) continue;
            int32_t id = Variable_FindOrAdd(n->text);
            const char* slotName = id >= 0 && id < 100000 ? Variable_GetGlobalName(id) : nullptr;
            if (slotName == nullptr || strcmp(slotName, n->text) != 0) Variable_AddGlobal(n->text);
        }
        int32_t count = 0;
        while (Variable_GetGlobalName(count) != nullptr) ++count;
        m_savedGlobal = g_GlobalObject;
        g_GlobalObject = ZBObjectBase_Alloc(static_cast<uint32_t>(count), VALUE_UNSET, OBJECT_KIND_STRUCT, true);
        Struct_SetupPlain(g_GlobalObject);
    }

    static void Set(ZBObjectBase* object, const Var& name, double value) {
        RValue v = vt::Real(value);
        object->SetVariable(name.id, static_cast<int32_t>(kIndexWholeValue), &v);
    }
    static void SetGlobal(const Global& name, double value) {
        RValue v = vt::Real(value);
        GlobalVar_Set(name.id, static_cast<int32_t>(kIndexWholeValue), &v);
    }
    static RValue Get(ZBObjectBase* object, const Var& name) {
        RValue v = vt::Undefined();
        Variable_GetFromObject(object, name.id, static_cast<int32_t>(kIndexWholeValue), &v, false, false);
        return v;
    }
    static double Real(ZBObjectBase* object, const Var& name) { return Get(object, name).real; }
    static double GlobalReal(const Global& name) {
        RValue v = vt::Undefined();
        GlobalVar_Get(name.id, static_cast<int32_t>(kIndexWholeValue), &v, false, false);
        return Value_Kind(&v) == VALUE_UNSET ? -1 : Value_ToReal(&v);
    }
    static std::string Text(ZBObjectBase* object, const Var& name) {
        RValue v = Get(object, name);
        std::string text = Value_Kind(&v) == VALUE_STRING ? Value_GetText(&v) : "<not a string>";
        Value_Free(&v);
        return text;
    }

    // The runtime state every routine must leave as it found it.
    struct State {
        StackTraceRecord* head = g_StackTraceHead;
        ZBObjectBase* owner = g_ArrayOwner;
        RValue** arguments = g_ArgumentPointers;
        int32_t argumentCount = g_ArgumentCount;
        int32_t argumentsGiven = g_ArgumentGiven;
        int rootDepth = RootStack_Depth();
        bool operator==(const State& o) const {
            return head == o.head && owner == o.owner && arguments == o.arguments &&
                   argumentCount == o.argumentCount && argumentsGiven == o.argumentsGiven &&
                   rootDepth == o.rootDepth;
        }
    };

    fakeinst::World world;
    ZBObjectBase* player = nullptr;
    ZBObjectBase* bat1 = nullptr;
    ZBObjectBase* bat2 = nullptr;
    ZBObjectBase* m_savedGlobal = nullptr;
    bool m_savedCopyOnWrite = g_ArrayCopyOnWrite;
    bool m_rootHadToString = false;
};

using KwlExample = KwlGame;
using KwlNames = KwlGame;
using KwlAccess = KwlGame;
using KwlCalls = KwlGame;
using KwlTry = KwlGame;

// ---- the example routines ----

TEST_F(KwlExample, ThePlayersStep) {
    State before;
    kwl_Object_oPlayer_Step_0(player, player);
    EXPECT_TRUE(State() == before);
    EXPECT_EQ(Real(player, speed_H), 1.5);
    EXPECT_EQ(Real(bat1, hp), 1.0);  // hit by the player's power 2
    EXPECT_EQ(Real(bat2, hp), 1.0);
    EXPECT_EQ(GlobalReal(g::kills_Total), 0.0);  // nobody died yet
    ASSERT_EQ(world.instances.size(), 4u);
    ZBObjectBase* shot = world.instances[3].object;
    EXPECT_EQ(world.instances[3].objectIndex, oShot);
    EXPECT_EQ(Real(shot, speed_H), 3.0);
    EXPECT_EQ(Real(shot, power), 2.0);
    EXPECT_EQ(Real(player, hp), 2.0);  // player_Damage's default amount 1

    kwl_Object_oPlayer_Step_0(player, player);  // the second step kills both bats
    EXPECT_EQ(GlobalReal(g::kills_Total), 2.0);
}

TEST_F(KwlExample, APausedGameSkipsTheStep) {
    SetGlobal(g::pause_All, 1);
    kwl_Object_oPlayer_Step_0(player, player);
    EXPECT_EQ(Real(player, speed_H), 1.0);
    EXPECT_EQ(world.instances.size(), 3u);
}

TEST_F(KwlExample, WithOverEveryKindOfTarget) {
    Set(player, target_Id, world.IdOf(bat2));
    State before;
    kwl_Object_oPlayer_Other_10(player, bat1);
    EXPECT_TRUE(State() == before);
    // self once (1), other once (10), all three instances (300), noone never.
    EXPECT_EQ(Real(player, hits), 311.0);
    EXPECT_EQ(Real(bat2, hp), 0.0);
    EXPECT_EQ(Real(bat1, hp), 3.0);
}

TEST_F(KwlExample, BreakReturnAndExceptionsLeaveWithAsItWas) {
    kwl::Frame frame("kwltest", player, bat1);
    int passes = 0;
    for (auto inst : frame.With(all)) {
        EXPECT_EQ(inst.get(), frame.self.get());
        EXPECT_EQ(frame.other.get(), player);
        if (++passes == 2) break;
    }
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(frame.self.get(), player);
    EXPECT_EQ(frame.other.get(), bat1);
    bool caught = false;
    KWL_TRY {
        for (auto inst : frame.With(pEnemy)) frame.Throw(inst[hp]);
    } KWL_CATCH(e) {
        caught = true;
        EXPECT_TRUE(Eq(e, 3));
        EXPECT_EQ(frame.self.get(), player);  // put back before the catch runs
        EXPECT_EQ(frame.other.get(), bat1);
    }
    EXPECT_TRUE(caught);
}

TEST_F(KwlExample, AScriptCalledWithFewerArgumentsSeesUndefined) {
    kwl::Frame caller("kwl_Object_oPlayer_Step_0", player, player);
    EXPECT_EQ(caller.Call(args_Seen, 5).v.real, 1.0);
    EXPECT_EQ(Value_Kind(caller.Call(args_Seen, 5, 6).get()), VALUE_UNDEFINED);
    EXPECT_EQ(Value_Kind(caller.Call(args_Seen, 5, 6, 7, 8).get()), VALUE_UNDEFINED);
}

TEST_F(KwlExample, ARuntimeErrorThreeCallsDeepIsCaughtWithItsErrorStruct) {
    RValue level = vt::Text("level_1");
    player->SetVariable(level_Name.id, static_cast<int32_t>(kIndexWholeValue), &level);
    Value_Free(&level);
    State before;
    kwl_Object_oPlayer_Create_0(player, player);
    EXPECT_TRUE(State() == before);
    EXPECT_EQ(Text(player, level_Result), "argument is not a method, unable to call");
    EXPECT_EQ(Text(player, error_Where), "kwl_Script_level_Check");
    EXPECT_EQ(Real(player, error_Line), 0.0);  // the error arose in compiled code
    EXPECT_EQ(Text(player, error_Report),
              "ERROR in kwl_Script_level_Check:\nargument is not a method, unable to call\n");
    RValue stack = Get(player, error_Stack);
    ASSERT_EQ(Value_Kind(&stack), VALUE_ARRAY);
    std::vector<std::string> lines;
    for (int32_t i = 0; i < stack.arr->length; ++i) lines.push_back(Value_GetText(&stack.arr->elements[i]));
    // Each routine at the line of its C++ file where it called on or failed.
    EXPECT_EQ(lines, (std::vector<std::string>{"kwl_Script_level_Check (line 30)", "kwl_Script_level_Parse (line 25)",
                                               "kwl_Script_level_Load (line 21)",
                                               "kwl_Object_oPlayer_Create_0 (line 33)"}));
    Value_Free(&stack);
}

TEST_F(KwlExample, AConstructorSetsUpItsStaticsOnceAndItsMethodsRunOnTheirStruct) {
    State before;
    kwl_Object_oPlayer_Other_11(player, player);
    EXPECT_TRUE(State() == before);
    // 8 x 16 and, grown by 3, 13 x 5.
    EXPECT_EQ(Real(player, box_Area), 8.0 * 16.0 + 13.0 * 5.0);
    EXPECT_EQ(Real(player, boxes_Made), 2.0);  // one static shared by both boxes
    ZBObjectBase* statics = Script_GetStatics(Hitbox.id);
    ASSERT_NE(statics, nullptr);
    EXPECT_NE(statics->FindVarById(area.id), nullptr);
    EXPECT_NE(statics->FindVarById(kStaticsInitialisedId), nullptr);
    const CompiledCodeRow* row = CompiledCode_Find("kwl_Script_area@anon@1@Hitbox@Hitbox");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->style, kRoutineStyleScript);
}

TEST_F(KwlExample, ARoutineToldInPartsSharesItsLocals) {
    Set(bat2, hp, 2);
    State before;
    kwl_Object_oBatcher_Step_0(player, player);
    EXPECT_TRUE(State() == before);
    EXPECT_EQ(Real(player, hits), 2.0);  // two enemies counted by one part
    EXPECT_EQ(Real(bat2, hp), 1.0);      // the weakest, hurt by the other part
    EXPECT_EQ(Real(bat1, hp), 3.0);
    EXPECT_EQ(Real(player, hp), 4.0);    // their hp, 3 + 2, less the hurt
    const CompiledCodeRow* row = CompiledCode_Find("kwl_Object_oBatcher_Step_0");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->routine, reinterpret_cast<void*>(kwl_Object_oBatcher_Step_0));
}

TEST_F(KwlExample, AThrownValueIsCaughtAsItself) {
    Set(player, level_Name, 4);
    kwl_Object_oPlayer_Create_0(player, player);
    EXPECT_EQ(Text(player, level_Result), "not a level");
}

TEST_F(KwlExample, AnUncaughtErrorLeavesEveryFrameAsItWas) {
    State before;
    RValue level = vt::Text("level_1");
    RValue result = vt::Undefined();
    RValue* args[] = {&level};
    try {
        kwl_Script_level_Load(player, player, &result, 1, args);
        ADD_FAILURE() << "level_Load returned";
    } catch (ZBKWLException& e) {
        EXPECT_TRUE(Exception_IsErrorStruct(e.GetValue()));
    }
    EXPECT_TRUE(State() == before);
    EXPECT_EQ(level.str->refCount, 1);  // the argument frames released their references
    Value_Free(&level);
}

// ---- names ----

TEST_F(KwlNames, StartUpRefusesNamesThatDoNotResolve) {
    // Declared at the line of each and in this file, as a table declares them.
    const char* file = "tests/code/KwlExampleTest.cpp";
    NameList list;
    kwl::Var fine("kwltest_fine", file, 1, list);
    kwl::Builtin missing("kwltest_no_such_builtin", file, 2, list);
    kwl::Builtin again("kwltest_no_such_builtin", file, 3, list);
    kwl::Script noScript("kwltest_no_such_script", file, 4, list);
    kwl::Builtin aScript("player_Damage", file, 5, list);
    kwl::Script aBuiltin("instance_create_depth", file, 6, list);
    g_console.clear();
    Console_SetSink(ToConsoleText, nullptr);
    EXPECT_FALSE(Kwl_ResolveNameList(list));
    EXPECT_EQ(g_console,
              "Game code names that do not resolve:\n"
              "  script instance_create_depth: not a script (declared at tests/code/KwlExampleTest.cpp:6)\n"
              "  built-in player_Damage: names a script or extension function, not a built-in"
              " (declared at tests/code/KwlExampleTest.cpp:5)\n"
              "  script kwltest_no_such_script: no such script (declared at tests/code/KwlExampleTest.cpp:4)\n"
              "  built-in kwltest_no_such_builtin: not registered (declared at tests/code/KwlExampleTest.cpp:3)\n");
    EXPECT_GE(fine.id, 100000);
    EXPECT_EQ(missing.id, -1);

    // A call through the name can never reach a registry row.
    kwl::Frame frame("kwltest", player, player);
    EXPECT_THROW(frame.Call(missing, 1), ZBKWLException);
    EXPECT_EQ(g_reports.back(), "built-in kwltest_no_such_builtin was not resolved at start-up");
}

// A method's code-table name is no C++ identifier.
KWL_ROUTINE_NAMED(kwltest_enemy_Think, "kwl_Script_enemy_Think@kwl_Object_pEnemy_Create_0", 0) {
    Return(self);
}

// Start-up builds every constant string of the game before any routine uses
// it; exit gives up each constant's share of its record, so a record that a
// variable still holds lives on and one that nothing holds is freed.
TEST_F(KwlNames, ConstantStringsAreBuiltAtStartUpAndReleasedAtExit) {
    const kwl::Str& unused = "a constant no routine has used yet"_s;
    EXPECT_TRUE(unused.built()) << "built by the start-up, not on its first use";
    EXPECT_NE(unused.get()->str->length & kRefStringStatic, 0u);
    EXPECT_EQ(unused.get()->str->refCount, 1);

    Val held("a constant a variable holds"_s);
    RefString* record = held.v.str;
    EXPECT_EQ(record->refCount, 2);
    kwl::Str::ReleaseAll();  // what the exit runs
    EXPECT_FALSE(unused.built());
    EXPECT_EQ(record->refCount, 1) << "the variable's share is left";
    EXPECT_STREQ(Value_GetText(held.get()), "a constant a variable holds");
    Kwl_InitRuntime();  // the next start builds them again
    EXPECT_TRUE(unused.built());
    EXPECT_NE("a constant a variable holds"_s.get()->str, record);
}

TEST_F(KwlNames, RoutinesRegisterUnderTheirCodeTableNames) {
    const CompiledCodeRow* row = CompiledCode_Find("kwl_Script_enemy_Think@kwl_Object_pEnemy_Create_0");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->routine, reinterpret_cast<void*>(kwltest_enemy_Think));
    EXPECT_EQ(row->style, kRoutineStyleScript);
    row = CompiledCode_Find("kwl_Object_oPlayer_Step_0");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->style, kRoutineStyleEvent);
}

TEST_F(KwlNames, NamesResolveToTheRuntimesIds) {
    EXPECT_EQ(hp.id, Variable_FindNameId("hp"));
    EXPECT_TRUE(g::pause_All.slot);
    EXPECT_STREQ(Variable_GetGlobalName(g::pause_All.id), "pause_All");
    int32_t id = -1;
    ASSERT_TRUE(Function_FindIdByName("instance_create_depth", &id));
    EXPECT_EQ(fn::instance_create_depth.id, id);
    EXPECT_EQ(player_Damage.id, 100000 + 0);
    EXPECT_EQ(player_Damage.routine, reinterpret_cast<KwlRoutine>(CompiledCode_Find("kwl_Script_player_Damage")->routine));
    // A name that starts with "__" has its own C++ spelling.
    EXPECT_STREQ(hidden_.text, "__hidden");
    EXPECT_EQ(argument_count.id, Variable_FindIdByName("argument_count"));
    EXPECT_LT(argument_count.id, 10000);
}

// ---- access ----

TEST_F(KwlAccess, ReadingAVariableNeverSetIsAnError) {
    kwl::Frame frame("kwl_Object_oPlayer_Step_0", player, player);
    EXPECT_THROW(Val v = frame.self[error_Where], ZBKWLException);
    EXPECT_EQ(g_reports.back(), "Variable oPlayer.error_Where(" + std::to_string(error_Where.id) +
                                    ", -2147483648) not set before reading it.");
    RValue unset = vt::Unset();
    GlobalVar_Set(g::pause_All.id, static_cast<int32_t>(kIndexWholeValue), &unset);
    EXPECT_THROW(Val v = frame.global[g::pause_All], ZBKWLException);
    EXPECT_EQ(g_reports.back(), "global variable name 'pause_All' index (" + std::to_string(g::pause_All.id) +
                                    ") not set before reading it.");
}

// A write on a target with nothing to write, an object that has no
// instance or the id of no instance, does nothing and reports nothing, as
// compiled code's write does.
TEST_F(KwlAccess, WritesOnTargetsWithNothingToWriteAreQuiet) {
    kwl::Frame frame("kwl_Object_oPlayer_Step_0", player, player);
    frame.Of(oShot)[hp] = 1;
    frame.Of(999999)[hp] = 1;
    EXPECT_TRUE(g_reports.empty()) << g_reports.back();
}

// A routine run with no self (a callback a built-in calls without one)
// that writes a variable of self, or writes through a value that holds no
// object, is told so and writes nothing, as a read there is told.
TEST_F(KwlAccess, AWriteOnAMissingObjectIsReported) {
    kwl::Frame frame("kwl_Object_oPlayer_Step_0", nullptr, nullptr);
    const std::string report = "Unable to set variable hp on a missing object";
    EXPECT_THROW(frame.self[hp] = 1, ZBKWLException);
    EXPECT_EQ(g_reports.back(), report);
    RValue none;
    Value_InitObject(&none, nullptr);
    g_reports.clear();
    EXPECT_THROW(frame.Of(&none)[hp] = 1, ZBKWLException);
    ASSERT_FALSE(g_reports.empty());
    EXPECT_EQ(g_reports.back(), report);
}

// A read on a target with nothing to read gives undefined without a report:
// noone, an object that has no instance, the id of a destroyed instance or of
// no instance at all. The global object is read by its variable's id.
TEST_F(KwlAccess, ReadsOnTargetsWithNothingToReadAreQuiet) {
    kwl::Frame frame("kwl_Object_oPlayer_Step_0", player, player);
    world.SetFlags(bat2, fakeinst::kDestroyed);
    const int32_t quiet[] = {-4, oShot, world.IdOf(bat2), 999999};
    for (int32_t target : quiet) {
        Val v = 5;
        v = frame.Of(target)[hp];
        EXPECT_EQ(Value_Kind(v.get()), VALUE_UNDEFINED) << target;
    }
    EXPECT_TRUE(g_reports.empty());
    RValue twelve = vt::Real(12);
    g_GlobalObject->SetVariable(hp.id, static_cast<int32_t>(kIndexWholeValue), &twelve);
    EXPECT_EQ(Val(frame.Of(-5)[hp]).v.real, 12.0);
    // A target that names no instance in another way still fails.
    EXPECT_THROW(Val v = frame.Of(-7)[hp], ZBKWLException);
    EXPECT_EQ(g_reports.back(), "Variable Get -7 (" + std::to_string(hp.id) + ", " +
                                    std::to_string(static_cast<int32_t>(kIndexWholeValue)) + ")");
}

// A read through a reference to an instance or an object, as compiled code
// makes it, reads the instance or the object's first live instance and
// reports a target with nothing to read: an object without instances, a
// destroyed instance, noone, or an instance that lacks the variable. The
// same targets as numbers stay quiet (above).
TEST_F(KwlAccess, ReadsThroughReferencesReportWhatTheyCannotRead) {
    kwl::Frame frame("kwl_Object_oPlayer_Step_0", player, player);
    world.SetFlags(bat2, fakeinst::kDestroyed);
    const std::string whole = std::to_string(static_cast<int32_t>(kIndexWholeValue));
    const std::string bat2Id = std::to_string(world.IdOf(bat2));
    const RValue bats = vt::Ref(REF_OBJECT, oBat);
    const RValue firstBat = vt::Ref(REF_INSTANCE, world.IdOf(bat1));
    EXPECT_EQ(Val(frame.Of(&bats)[hp]).v.real, 3.0);
    EXPECT_EQ(Val(frame.Of(&firstBat)[power]).v.real, 1.0);
    EXPECT_TRUE(g_reports.empty());
    const struct {
        RValue target;
        const Var* name;
        std::string report;
    } cases[] = {
        {vt::Ref(REF_OBJECT, oShot), &hp, "Unable to find any instance for object index '" + std::to_string(oShot) + "' name 'oShot'"},
        {vt::Ref(REF_INSTANCE, world.IdOf(bat2)), &hp, "Unable to find any instance for object index '" + bat2Id + "' name '(null)'"},
        {vt::Ref(REF_INSTANCE, -4), &hp, "Unable to find any instance for object index '-4' name '(null)'"},
        {vt::Ref(REF_INSTANCE, world.IdOf(bat1)), &error_Where,
         "Variable Get " + std::to_string(world.IdOf(bat1)) + " (" + std::to_string(error_Where.id) + ", " + whole + ")"},
    };
    for (const auto& c : cases) {
        g_reports.clear();
        Val held(&c.target);
        EXPECT_THROW(Val v = frame.Of(held)[*c.name], ZBKWLException) << c.report;
        ASSERT_FALSE(g_reports.empty()) << c.report;
        EXPECT_EQ(g_reports.back(), c.report);
        g_reports.clear();
        EXPECT_THROW(Val v = held[*c.name], ZBKWLException) << c.report;  // a value's [v] reads the same way
        ASSERT_FALSE(g_reports.empty()) << c.report;
        EXPECT_EQ(g_reports.back(), c.report);
    }
}

TEST_F(KwlAccess, TargetsOfOf) {
    kwl::Frame frame("kwltest", player, bat1);
    EXPECT_EQ(Val(frame.Of(-2)[power]).v.real, 1.0);   // other
    EXPECT_EQ(Val(frame.Of(-1)[power]).v.real, 2.0);   // self
    frame.Of(world.IdOf(bat2))[power] = 5;             // an instance id
    EXPECT_EQ(Real(bat2, power), 5.0);
    frame.Of(pEnemy)[power] = 7;                       // an object index: every instance, children included
    EXPECT_EQ(Real(bat1, power), 7.0);
    EXPECT_EQ(Real(bat2, power), 7.0);
    frame.Of(all)[hits] = 4;
    EXPECT_EQ(Real(player, hits), 4.0);
    Val s = frame.Struct();
    s[hp] = 9;                                         // a struct held in a value
    EXPECT_EQ(Val(frame.Of(s)[hp]).v.real, 9.0);
    EXPECT_EQ(Val(s[hp]).v.real, 9.0);
    m_objects.push_back(s.v.obj);
}

// A setter on the prototype of a struct, as built-in variables and
// properties have: writes through the proxies run it.
double g_setterValue = 0;
void RecordSetter(RValue*, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    g_setterValue = argc > 0 ? Value_ToReal(&args[argc - 1]) : -1;
}

TEST_F(KwlAccess, WritesRunTheRuntimesSetters) {
    ZBObjectBase* proto = NewStruct();
    RValue accessor = vt::Object(Accessor_Create(nullptr, nullptr, RecordSetter));
    proto->AddValueAtId(hits.id, &accessor, 0);
    ZBObjectBase* s = NewStruct();
    s->prototype = proto;
    kwl::Frame frame("kwltest", s, s);
    frame.self[hits] = 12;
    EXPECT_EQ(g_setterValue, 12.0);
    EXPECT_EQ(s->FindVarById(hits.id), nullptr);  // written through the setter, not into s
    m_objects.push_back(accessor.obj);
}

// A variable read through a value that holds a struct, as Of(s)[v] and a
// value's [v] read it, reports a variable the struct lacks as the runtime's
// read by id does; self's own variable never set keeps its own report.
TEST_F(KwlAccess, AReadThroughAValueReportsAVariableItsObjectLacks) {
    ZBObjectBase* s = NewStruct();
    kwl::Frame frame("kwl_Object_oPlayer_Step_0", player, player);
    Val held = s;
    const std::string lacking = "Unable to get variable hp from object 0x";
    g_reports.clear();
    EXPECT_THROW(Val v = frame.Of(held)[hp], ZBKWLException);
    ASSERT_FALSE(g_reports.empty());
    EXPECT_EQ(g_reports.back().substr(0, lacking.size()), lacking);
    g_reports.clear();
    EXPECT_THROW(Val v = held[hp], ZBKWLException);
    ASSERT_FALSE(g_reports.empty());
    EXPECT_EQ(g_reports.back().substr(0, lacking.size()), lacking);
    EXPECT_EQ(s->FindVarById(hp.id), nullptr);  // the failed read made no cell
}

// -- is the runtime's decrement: an integer stays an integer (-= 1 takes a
// real 1 and makes it a real), a bool becomes a real, and a value that is no
// number is reported under "--".
TEST_F(KwlAccess, DecrementKeepsAnIntegerAnInteger) {
    ZBObjectBase* s = NewStruct();
    kwl::Frame frame("kwltest", s, s);
    const struct {
        RValue start;
        uint32_t kind;
        double after;
    } cases[] = {
        {vt::Int32(7), VALUE_INT32, 6},
        {vt::Int64(7), VALUE_INT64, 6},
        {vt::Bool(true), VALUE_REAL, 0},
        {vt::Real(2.5), VALUE_REAL, 1.5},
    };
    for (const auto& c : cases) {
        s->AddValueAtId(hp.id, &c.start, kPropertyPut);
        --frame.self[hp];
        const RValue* cell = s->FindVarById(hp.id);
        EXPECT_EQ(Value_Kind(cell), c.kind) << c.kind;
        EXPECT_EQ(Value_AsReal(cell), c.after);
    }
    RValue undefined = vt::Undefined();
    s->AddValueAtId(hp.id, &undefined, kPropertyPut);
    g_reports.clear();
    EXPECT_THROW(--frame.self[hp], ZBKWLException);
    ASSERT_FALSE(g_reports.empty());
    EXPECT_EQ(g_reports.back(), "invalid type for -- lhs=undefined (type=5), rhs=undefined (type=5)");
}

// Reads as compiled code makes them: a variable the struct lacks comes from
// its prototype, an accessor member reads as its getter's result, and one
// that no object of the chain has leaves an unset cell of the struct's own
// behind the report. A nested write makes the struct's own variable and
// leaves the prototype's alone.
void EightGetter(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Value_InitReal(result, 8); }

TEST_F(KwlAccess, ReadsFollowThePrototypeChainAndNestedWritesStayOwn) {
    ZBObjectBase* proto = NewStruct();
    RValue three = vt::Real(3);
    proto->AddValueAtId(hp.id, &three, kPropertyPut);
    RValue accessor = vt::Object(Accessor_Create(nullptr, EightGetter, nullptr));
    proto->AddValueAtId(power.id, &accessor, 0);
    ZBObjectBase* s = NewStruct();
    s->prototype = proto;
    kwl::Frame frame("kwltest", s, s);
    EXPECT_EQ(Val(frame.self[hp]).v.real, 3.0);
    EXPECT_EQ(Val(frame.self[power]).v.real, 8.0);
    EXPECT_EQ(s->FindVarById(hp.id), nullptr);
    EXPECT_THROW(Val v = frame.self[error_Where], ZBKWLException);
    RValue* made = s->FindVarById(error_Where.id);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Value_Kind(made), VALUE_UNSET);

    frame.self[hp][Val(0)][Val(1)] = 5;
    EXPECT_EQ(Value_Kind(proto->FindVarById(hp.id)), VALUE_REAL);
    ASSERT_NE(s->FindVarById(hp.id), nullptr);
    EXPECT_EQ(Val(frame.self[hp][Val(0)][Val(1)]).v.real, 5.0);
    m_objects.push_back(accessor.obj);
}

TEST_F(KwlAccess, ArrayElementsAtAnyDepthAndCopyOnWrite) {
    g_ArrayCopyOnWrite = true;
    {
        kwl::Frame batStep("kwltest", bat1, bat1);  // arrays made here belong to the bat
        batStep.self[error_Stack][2] = 5;            // a variable's element: the array is made
        batStep.self[error_Stack][1][3] = 6;         // an element's element
        batStep.global[g::kills_Total][0] = 1;          // a global's element
    }
    kwl::Frame frame("kwltest", player, player);
    EXPECT_EQ(Val(frame.Of(bat1)[error_Stack][2]).v.real, 5.0);
    EXPECT_EQ(Val(frame.Of(bat1)[error_Stack][1][3]).v.real, 6.0);
    EXPECT_EQ(Val(frame.global[g::kills_Total][0]).v.real, 1.0);

    Val copy = frame.Of(bat1)[error_Stack];  // shares the bat's array
    copy[2] = 50;                            // another owner writes: copied first
    EXPECT_EQ(Val(frame.Of(bat1)[error_Stack][2]).v.real, 5.0);
    EXPECT_EQ(Val(copy[2]).v.real, 50.0);
    Val grid;
    grid[1][2] = 7;                          // a local made into a grid
    EXPECT_EQ(Val(grid[1][2]).v.real, 7.0);
    EXPECT_EQ(grid.v.arr->length, 2);

    EXPECT_THROW(Val v = frame.Of(bat1)[error_Stack][10], ZBKWLException);
    EXPECT_EQ(g_reports.back(), "Variable Index [10] out of range [3] - 2." + std::to_string(error_Stack.id) + "(" +
                                    std::to_string(error_Stack.id) + ",10)");
}

// += with an int literal keeps an int32 or int64 an integer (value + 1 does
// too); a double literal, or any value on the right, follows the operators'
// kind rules.
TEST_F(KwlAccess, PlusEqualsAnIntLiteralKeepsAnIntegerAnInteger) {
    kwl::Frame frame("kwltest", player, player);
    RValue five = vt::Int32(5);
    player->SetVariable(hits.id, static_cast<int32_t>(kIndexWholeValue), &five);
    frame.self[hits] += 1;
    RValue hit = Get(player, hits);
    EXPECT_EQ(Value_Kind(&hit), VALUE_INT32);
    EXPECT_EQ(hit.i32, 6);
    frame.self[hits] += 0.5;
    hit = Get(player, hits);
    EXPECT_EQ(Value_Kind(&hit), VALUE_REAL);
    EXPECT_EQ(hit.real, 6.5);

    RValue wide = vt::Int64(INT64_MAX - 1);
    Val counter(&wide);
    counter += 1;
    EXPECT_EQ(Value_Kind(counter.get()), VALUE_INT64);
    EXPECT_EQ(counter.v.i64, INT64_MAX);
    counter += 1;  // integer arithmetic wraps
    EXPECT_EQ(counter.v.i64, INT64_MIN);
    Val text("ab"_s);
    EXPECT_THROW(text += 1, ZBKWLException);
    EXPECT_EQ(g_reports.back(), "unable to add a number to string");
}

// a[i][j] = v: an outer array that only one value holds is written in place
// even under another routine's array owner; one that is shared is copied.
TEST_F(KwlAccess, NestedWritesCopyAnOuterArrayOnlyWhenShared) {
    g_ArrayCopyOnWrite = true;
    {
        kwl::Frame batCreate("kwltest", bat1, bat1);
        batCreate.self[error_Stack][1][0] = 1;  // made under the bat's owner
        batCreate.global[g::kills_Total][1][0] = 1;
    }
    const RValue* cell = bat1->GetOrCreateVarSlot(error_Stack.id);  // read in place: no share taken
    ArrayData* outer = cell->arr;
    ArrayData* inner = outer->elements[1].arr;
    ASSERT_EQ(outer->refCount, 1);
    ASSERT_EQ(inner->refCount, 1);
    kwl::Frame playerStep("kwltest", player, player);  // another owner
    {
        kwl::Frame batStep("kwltest", bat1, player);
        g_ArrayOwner = player;  // an owner that differs from the arrays' own
        batStep.self[error_Stack][1][2] = 7;
        batStep.global[g::kills_Total][1][2] = 8;
    }
    EXPECT_EQ(cell->arr, outer) << "an unshared outer array is not copied";
    EXPECT_EQ(cell->arr->elements[1].arr, inner) << "nor is an unshared inner one";
    EXPECT_EQ(inner->elements[2].real, 7.0);
    EXPECT_EQ(Val(playerStep.global[g::kills_Total][1][2]).v.real, 8.0);

    Val shared = playerStep.Of(bat1)[error_Stack];  // a second holder of the outer array
    {
        kwl::Frame batStep("kwltest", bat1, player);
        g_ArrayOwner = player;
        batStep.self[error_Stack][1][0] = 9;
    }
    EXPECT_NE(cell->arr, outer) << "a shared outer array is copied first";
    EXPECT_EQ(Val(shared[1][0]).v.real, 1.0);
    EXPECT_EQ(cell->arr->elements[1].arr->elements[0].real, 9.0);
}

TEST_F(KwlAccess, TruthAndComparisonFollowTheRuntime) {
    Val third = Val(0.1) + 0.2;
    EXPECT_TRUE(Eq(third, 0.3));  // equal within the runtime epsilon
    EXPECT_FALSE(Ne(third, 0.3));
    EXPECT_FALSE(Lt(third, 0.3));
    EXPECT_TRUE(Le(0.3, third));
    EXPECT_TRUE(Gt(1, third));
    EXPECT_TRUE(Ge(third, 0.3));
    EXPECT_FALSE(IsTrue(0.5));
    EXPECT_TRUE(IsTrue(0.51));
    EXPECT_TRUE(Not(Val()));
    Val counter = 1;
    counter += 2;
    EXPECT_EQ(ToReal(counter * 2 - 1), 5.0);
    EXPECT_EQ(ToInt(Val(7) % 4), 3);
    EXPECT_EQ(ToReal(-counter), -3.0);
    EXPECT_EQ(ToReal(Val(7) / 2), 3.5);
}

TEST_F(KwlAccess, MembersByRuntimeTextAndPresenceTests) {
    kwl::Frame frame("kwltest", player, player);
    Val s = frame.Struct();
    m_objects.push_back(s.v.obj);
    Val key = "width"_s;
    s[Member(key)] = 4;                          // the member named by a runtime string
    EXPECT_EQ(Val(s[width]).v.real, 4.0);
    EXPECT_TRUE(frame.Has(s, width));
    EXPECT_FALSE(frame.Has(s, height));
    EXPECT_TRUE(frame.Has(frame.self, hp));      // an instance variable
    EXPECT_FALSE(frame.Has(frame.self, box_Area));
    EXPECT_TRUE(frame.Has(g::pause_All));
    EXPECT_THROW(s[Member(3)] = 1, ZBKWLException);
    EXPECT_EQ(g_reports.back(), "member name is not a string (number)");
}

// Has(g::name) hands variable_global_exists the name's own text every time,
// also once another text has taken the place an earlier name's text had.
TEST_F(KwlAccess, AGlobalsPresenceTestAsksForTheNamesOwnText) {
    kwl::Frame frame("kwltest", player, player);
    char text[] = "pause_All";
    NameList list;
    kwl::Global name(text, __FILE__, __LINE__, list);
    EXPECT_TRUE(frame.Has(name));
    memcpy(text, "pause_Non", sizeof text);
    EXPECT_FALSE(frame.Has(name));
    memcpy(text, "pause_All", sizeof text);
    EXPECT_TRUE(frame.Has(name));
}

// Kept proxies and C++ text are refused when the game is compiled.
static_assert(!std::is_constructible_v<kwl::Val, const kwl::Ref&>, "a kept proxy is no value");
static_assert(!std::is_constructible_v<kwl::In, const kwl::Ref&>, "a kept proxy is no argument");
static_assert(!std::is_constructible_v<kwl::Val, const char*>, "C++ text is no script string");
static_assert(!std::is_constructible_v<kwl::Str, const char*>, "constant strings are literals only");
static_assert(!std::is_copy_constructible_v<kwl::Target>, "a target lives for its statement");

TEST_F(KwlAccess, ErrorsNameTheGameFileAndLine) {
    kwl::Frame frame("kwltest", player, player);
    int line = __LINE__ + 1;
    EXPECT_THROW(Val v = frame.Of(-7)[hp], ZBKWLException);
    EXPECT_EQ(g_StackTraceHead->line, line);
    EXPECT_STREQ(SourcePath_Display(g_StackTraceHead->file), "tests/code/KwlExampleTest.cpp");
    line = __LINE__ + 1;
    frame.self[hits] = 5;
    EXPECT_EQ(g_StackTraceHead->line, line);
    // An element of a local value has no position of its own.
    Val local;
    local[0] = 1;
    EXPECT_EQ(g_StackTraceHead->line, line);
    EXPECT_STREQ(SourcePath_Display(g_StackTraceHead->file), "tests/code/KwlExampleTest.cpp");
}

// The call stack names each routine with the C++ line that runs in it.
TEST_F(KwlAccess, TheCallStackNamesTheLineThatRuns) {
    kwl::Frame frame("kwl_Object_oPlayer_Step_0", player, player);
    int line = __LINE__ + 1;
    Val stack = frame.Call(fn::debug_get_callstack);
    ASSERT_EQ(Value_Kind(stack.get()), VALUE_ARRAY);
    ASSERT_EQ(stack.v.arr->length, 2);
    const RValue* top = &stack.v.arr->elements[0];
    ASSERT_EQ(Value_Kind(top), VALUE_STRING);
    EXPECT_EQ(std::string(Value_GetText(top)), "kwl_Object_oPlayer_Step_0:" + std::to_string(line));
}

// ---- creation routines ----

// Creation routines as the rooms write theirs, laid out line for line as
// their source: the inner one fills a list under a constant array owner.
KWL_ROOM_CC_AT(kwltest_RoomCC_List_Create, 2) {
    SetArrayOwner(0xfffa);
    self[error_Stack][0] = 1;
}

KWL_ROOM(kwltest_Room_Lines_Create) {
    kwltest_RoomCC_List_Create(self.get(), other.get());
    Call(args_Seen, 5);

    Val missing = Of(-7)[hp];
}

// A creation routine's record counts the routine's own lines and names no
// C++ file; routines it runs, of either kind, leave its counting and its
// array owner as they were. A list made under the constant owner is copied
// before the instance's own events write it while it is shared.
TEST_F(KwlAccess, CreationRoutinesCountTheirOwnLinesAndListsTakeTheirOwner) {
    g_ArrayCopyOnWrite = true;
    State before;
    std::vector<std::string> lines;
    try {
        kwltest_Room_Lines_Create(player, player);
        ADD_FAILURE() << "the read of nothing did not fail";
    } catch (ZBKWLException& e) {
        RValue* stack = e.GetValue()->obj->FindVarByName("stacktrace");
        ASSERT_NE(stack, nullptr);
        for (int32_t i = 0; i < stack->arr->length; ++i) lines.push_back(Value_GetText(&stack->arr->elements[i]));
    }
    EXPECT_TRUE(State() == before);
    EXPECT_EQ(lines, (std::vector<std::string>{"kwltest_Room_Lines_Create (line 4)"}));

    RValue list = Get(player, error_Stack);
    ASSERT_EQ(Value_Kind(&list), VALUE_ARRAY);
    EXPECT_EQ(list.arr->owner, reinterpret_cast<ZBObjectBase*>(uintptr_t(0xfffa)));
    Value_Free(&list);
    kwl::Frame step("kwltest", player, player);
    Val shared = step.self[error_Stack];
    step.self[error_Stack][0] = 2;
    EXPECT_EQ(Val(shared[0]).v.real, 1.0);
    EXPECT_EQ(Val(step.self[error_Stack][0]).v.real, 2.0);
}

// ---- calls ----

RValue* RecordingDamage(ZBObjectBase* self, ZBObjectBase*, RValue* result, int argc, RValue**) {
    Value_InitReal(result, 100 + argc);
    return result;
}
const CompiledCodeRegistrar kRecordingDamageRow("kwltest_RecordingDamage", RecordingDamage);

TEST_F(KwlCalls, ScriptCallsGoThroughTheCodeTable) {
    // A test swaps the script's code entry for a recorder.
    int32_t code = Code_AddCompiled("kwltest_RecordingDamage");
    Script_Get(player_Damage.id - 100000)->code = Code_GetByIndex(code);
    ASSERT_TRUE(Kwl_ResolveNames());  // names resolve to the routines bound now
    kwl::Frame frame("kwltest", player, player);
    EXPECT_EQ(frame.Call(player_Damage, frame.self, 3).v.real, 102.0);
    EXPECT_EQ(Real(player, hp), 3.0);  // the real script did not run
}

// function arg_Writer(): writes over its first argument.
RValue* ArgWriter(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv) {
    kwl::Frame frame;
    frame.EnterScript("kwltest_ArgWriter", self, other, result, argc, argv, 0);
    frame.arg(0) = 99;
    return result;
}

TEST_F(KwlCalls, ACalleeWritingItsArgumentsLeavesTheCallersValues) {
    Val mine = 1;
    RValue* args[] = {mine.get(), const_cast<RValue*>("not a level"_s.get())};
    RValue result;
    ArgWriter(player, player, &result, 2, args);
    EXPECT_EQ(mine.v.real, 1.0);
    EXPECT_STREQ(Value_GetText("not a level"_s.get()), "not a level");
}

// An asset reference is the typed reference the runtime makes; an extension
// function no loaded extension provides is not called and gives undefined.
TEST_F(KwlCalls, AssetReferencesAndAbsentExtensionFunctions) {
    kwl::Frame frame("kwltest", player, player);
    Val room = kwl::Frame::AssetRef(REF_ROOM, 3);
    EXPECT_EQ(Value_Kind(room.get()), VALUE_REF);
    EXPECT_EQ(Value_RefType(room.get()), uint32_t(REF_ROOM));
    EXPECT_EQ(Value_RefIndex(room.get()), 3);
    struct Case {
        uint32_t type;
        int32_t index;
    };
    const Case cases[] = {{REF_INSTANCE, 104974}, {REF_OBJECT, 0}, {REF_SHADER, 12}, {REF_TILESET, 0xFFFFFF},
                          {REF_INSTANCE, 0x1000000}, {REF_DS_MAP, 2}, {REF_SPRITE, -1}};
    for (const Case& c : cases) {
        Val ref = kwl::Frame::AssetRef(c.type, c.index);
        EXPECT_EQ(Value_RefType(ref.get()), c.type) << c.type << " " << c.index;
        EXPECT_EQ(Value_RefIndex(ref.get()), c.index) << c.type << " " << c.index;
    }
    EXPECT_EQ(Value_Kind(frame.CallExtension("no_such_extension_function", 1, "two"_s).get()), VALUE_UNDEFINED);
    EXPECT_EQ(Value_Kind(frame.CallExtension("abs", -1).get()), VALUE_UNDEFINED);  // a built-in is no extension
}

TEST_F(KwlCalls, UndefinedFillsASkippedArgument) {
    kwl::Frame caller("kwltest", player, player);
    EXPECT_EQ(caller.Call(args_Seen, 5, undefined, undefined).v.real, 3.0);
    EXPECT_EQ(Value_Kind(caller.Call(args_Seen, 5, undefined, 7).get()), VALUE_UNDEFINED);
}

TEST_F(KwlCalls, AMethodValueRunsBoundToSelf) {
    kwl::Frame frame("kwltest", player, bat1);
    Val method = frame.Method(kwl_Script_args_Seen);
    EXPECT_EQ(frame.CallMethod(method, 1).v.real, 1.0);
    m_objects.push_back(method.v.obj);
}

TEST_F(KwlCalls, NewRunsAConstructorOnANewStruct) {
    kwl::Frame frame("kwltest", player, player);
    Val box = frame.New(Hitbox, 8);
    ASSERT_EQ(Value_Kind(box.get()), VALUE_OBJECT);
    EXPECT_EQ(Val(box[width]).v.real, 8.0);
    EXPECT_EQ(Val(box[height]).v.real, 16.0);  // the constructor's default
    EXPECT_EQ(box.v.obj->prototype, Script_GetStatics(Hitbox.id));
    EXPECT_TRUE(g_reports.empty());
    m_objects.push_back(box.v.obj);

    // Called without new, the constructor reports it.
    EXPECT_THROW(frame.Call(Hitbox, 1), ZBKWLException);
    EXPECT_EQ(g_reports.back(), "calling a constructor directly - constructors should only be called using new\n");
}

TEST_F(KwlTry, ACatchPutsTheRootStackBack) {
    kwl::Frame frame("kwltest", player, player);
    int depth = RootStack_Depth();
    bool caught = false;
    KWL_TRY {
        frame.Call(fn::kwltest_push_and_fail);
    } KWL_CATCH(e) {
        caught = true;
        EXPECT_EQ(RootStack_Depth(), depth);
        EXPECT_TRUE(Exception_IsErrorStruct(e.get()));
    }
    EXPECT_TRUE(caught);
    // The entries come back as well as the depth.
    RootStack_Push(bat1);
    caught = false;
    KWL_TRY {
        frame.Call(fn::kwltest_swap_and_fail);
    } KWL_CATCH(e) {
        caught = true;
    }
    EXPECT_TRUE(caught);
    EXPECT_EQ(RootStack_Depth(), depth + 1);
    EXPECT_EQ(RootStack_Top(), bat1);
    RootStack_Pop(1);
    KWL_TRY {
        frame.self[hits] = 1;
    } KWL_CATCH(e) {
        ADD_FAILURE() << "nothing was thrown";
    }
}

}  // namespace
