// Event dispatch on loaded packages: inherited events, event_inherited,
// creation order, the nesting limit and the pending room change rule.
#include <gtest/gtest.h>

#include <string>

#include "runner/code/Kwl.h"
#include "runner/object/Event_Dispatch.h"
#include "runner/object/Instance_Create.h"
#include "tests/object/ObjectFixture.h"

using namespace kwl;
using objtest::Ev;
using objtest::Log;
using objtest::Obj;

// The tests use the id of such a name to look straight into an instance or a struct, without going
// through the access syntax of game code.
KWL_VAR(hp);
KWL_VAR(object_index);
KWL_VAR(event_object);
KWL_VAR(greet);
KWL_BUILTIN(instance_create_depth);
KWL_BUILTIN(instance_create_layer);

namespace {

// Puts two indices side by side: after the @ the object of the instance, after eo= the object
// whose handler is running. They differ as soon as a handler is inherited. The cast requires self
// to be an instance.
std::string Name(const char* what, ZBObjectBase* self) {
    return std::string(what) + "@" + std::to_string(static_cast<CInstance*>(self)->objectIndex) + " eo=" +
           std::to_string(g_EventObject);
}

// Object indices of the dispatch package.
constexpr int32_t kGrand = 0;   // create, step, user event 0
// The indices follow the Load list in SetUp, and the parents there refer to them.
constexpr int32_t kParent = 1;  // child of kGrand: own step that calls the inherited one
constexpr int32_t kChild = 2;   // child of kParent: no events of its own
constexpr int32_t kThing = 3;   // pre-create, create (reads hp), user event 1 recursing
constexpr int32_t kTop = 4;     // step calling the inherited event of a root

// Counts entries into the recursive user event. It is a global because the handler has no access
// to the fixture, and SetUp resets it for each test.
int g_nested = 0;

}  // namespace

KWL_EVENT(kwl_Object_oGrand_Create_0) {
    Log().push_back(Name("grand.create", selfObject()));
}

KWL_EVENT(kwl_Object_oGrand_Step_0) {
    Log().push_back(Name("grand.step", selfObject()));
}

KWL_EVENT(kwl_Object_oParent_Step_0) {
    Log().push_back(Name("parent.step", selfObject()));
    // Climbs from the object of the running event and not from the object of the instance. For a
    // kChild instance this handler runs with eo=1, so the next one up is kGrand; starting again
    // from the instance's object would find this same handler once more.
    Event_CallInherited(selfObject(), otherObject());
    Log().push_back(Name("parent.step.after", selfObject()));
}

KWL_EVENT(kwl_Object_oThing_PreCreate_0) {
    // Asks whether the variable exists at all, so a struct applied too early would show as "set".
    Log().push_back(selfObject()->FindVarById(hp.id) == nullptr ? "precreate hp=unset" : "precreate hp=set");
}

KWL_EVENT(kwl_Object_oThing_Create_0) {
    // In the spawn without a struct the expected text is "hp=0", so a missing hp reads as zero
    // here.
    Val seen = self[hp];
    Log().push_back("create hp=" + std::to_string(static_cast<int>(Value_AsReal(seen.get()))));
}

// Performs its own user event again and again.
KWL_EVENT(kwl_Object_oThing_Other_11) {
    // Counted before the nested call, so the total is the number of handlers really entered and
    // leaves out the refused attempt. Nothing here ends the recursion; only the dispatcher's depth
    // limit does.
    ++g_nested;
    static_cast<CInstance*>(selfObject())->PerformEvent(static_cast<CInstance*>(otherObject()), kThing,
                                                                EVENT_OTHER, 11, false);
}

KWL_EVENT(kwl_Object_oTop_Step_0) {
    Log().push_back("top.step");
    // The object has no parent, so this call must return without running or logging anything.
    Event_CallInherited(selfObject(), otherObject());
}

KWL_ROUTINE(kwl_Script_spawn_thing, 0) {
    Val s = Struct();
    s[hp] = 7;
    // The numbers are x 1, y 2 and depth 3; the test reads x and depth back from the instance.
    Return(Call(instance_create_depth, 1, 2, 3, kThing, s));
}

// Creates a thing with a struct by depth, on layer "Walls" by name and on
// layer 7 by id, and in a missing layer; logs what each gave.
KWL_ROUTINE(kwl_Script_spawn_all, 0) {
    Val s = Struct();
    s[hp] = 9;
    Val byDepth = Call(instance_create_depth, 0, 0, 0, kThing, s);
    // The layer is called "Walls", so this also checks that the name is matched without regard to
    // case.
    Val byName = Call(instance_create_layer, 0, 0, "WALLS"_s, kThing, s);
    Val byId = Call(instance_create_layer, 0, 0, 7, kThing);
    // There is no layer 999. The call gives a value whose reference index is -4 instead of an
    // instance, and an error text is left behind.
    Val missing = Call(instance_create_layer, 0, 0, 999, kThing);
    // The references are logged only after all four calls, so they follow the event lines in the
    // log instead of mixing with them.
    for (const Val* v : {&byDepth, &byName, &byId, &missing}) {
        Log().push_back("ref " + std::to_string(Value_RefIndex(v->get())));
    }
}

namespace {

// Gives each test a three-level family, a thing that records its creation steps and a root object,
// together with the two scripts that create things from game code.
class Dispatch : public objtest::Game {
protected:
    void SetUp() override {
        Game::SetUp();
        g_nested = 0;
        // The list order sets the object indices. oChild has an empty event list on purpose:
        // whatever runs on it must be inherited.
        ASSERT_TRUE(Load({
            {"oGrand", -1, {{EVENT_CREATE, 0, "kwl_Object_oGrand_Create_0"}, {EVENT_STEP, 0, "kwl_Object_oGrand_Step_0"}}},
            {"oParent", kGrand, {{EVENT_STEP, 0, "kwl_Object_oParent_Step_0"}}},
            {"oChild", kParent, {}},
            {"oThing", -1, {{EVENT_PRECREATE, 0, "kwl_Object_oThing_PreCreate_0"},
                            {EVENT_CREATE, 0, "kwl_Object_oThing_Create_0"},
                            {EVENT_OTHER, 11, "kwl_Object_oThing_Other_11"}}},
            {"oTop", -1, {{EVENT_STEP, 0, "kwl_Object_oTop_Step_0"}}},
        }, 1, {"kwl_Script_spawn_thing", "kwl_Script_spawn_all"})) << console.text;
    }
};

TEST_F(Dispatch, ChildInheritsEventsAndEventInheritedRunsTheAncestorsHandler) {
    CInstance* child = Create(kChild);
    // The child has no create: the grandparent's runs, with event_object the grandparent.
    child->PerformEvent(child, kChild, EVENT_CREATE, 0, false);
    // The child's step is the parent's, whose event_inherited runs the grandparent's.
    child->PerformEvent(child, kChild, EVENT_STEP, 0, false);
    // The number after the @ stays 2 throughout, as self is the same child instance, while eo
    // moves to the object that defines each handler and returns to 1 after the inherited step.
    EXPECT_EQ(Log(), (std::vector<std::string>{"grand.create@2 eo=0", "parent.step@2 eo=1", "grand.step@2 eo=0",
                                               "parent.step.after@2 eo=1"}));
    EXPECT_EQ(g_EventObject, -1);
    // The nesting count is back at 0, so a finished event leaves nothing that would bring a later
    // one closer to the limit.
    EXPECT_EQ(g_EventDepth, 0);
}

TEST_F(Dispatch, EventInheritedOfARootObjectRunsNothing) {
    CInstance* top = Create(kTop);
    // The result is true because the step itself ran; the empty climb inside it is no failure.
    EXPECT_TRUE(top->PerformEvent(top, kTop, EVENT_STEP, 0, false));
    EXPECT_EQ(Log(), std::vector<std::string>{"top.step"});
}

TEST_F(Dispatch, CreateDepthRunsPreCreateThenTheStructThenCreate) {
    RunScript("kwl_Script_spawn_thing");
    // The struct's values arrive between the two events: pre-create must not see hp, and create
    // must already find 7.
    EXPECT_EQ(Log(), (std::vector<std::string>{"precreate hp=unset", "create hp=7"}));
    ASSERT_EQ(CurrentRoom->activeCount, 1);
    CInstance* made = CurrentRoom->activeHead;
    EXPECT_EQ(made->objectIndex, kThing);
    EXPECT_EQ(made->x, 1.0f);
    EXPECT_EQ(made->depth, 3.0f);
    // Clean-up events are refused without this flag, so an instance that was created in full has
    // to carry it.
    EXPECT_NE(made->instanceFlags & kInstCleanupAllowed, 0u);
    EXPECT_EQ(Instance_FindById(made->id), made);
}

TEST_F(Dispatch, CreateLayerPutsTheInstanceOnTheLayerFoundByNameOrId) {
    CurrentRoom->AddLayer(7, 100, "Walls");
    // A second layer with another depth makes sure that the lookup picks the right one and not
    // just the first or last.
    CurrentRoom->AddLayer(3, -5, "Front");
    RunScript("kwl_Script_spawn_all");
    // Four calls but three instances: the missing layer must leave nothing in the room.
    ASSERT_EQ(CurrentRoom->activeCount, 3);
    // The active list is in creation order, so the second entry is the instance made by layer
    // name.
    CInstance* onName = CurrentRoom->activeHead->roomNext;
    EXPECT_EQ(onName->layerId, 7);
    // The depth comes from the layer, as the call itself passes none.
    EXPECT_EQ(onName->depth, 100.0f);
    EXPECT_NE(onName->instanceFlags & kInstOnLayer, 0u);
    const std::string first = std::to_string(CurrentRoom->activeHead->id);
    // Each creation logs a pair of lines, and the third pair shows hp=0 because no struct was
    // given. The references follow. The instance made by layer id has the next id after the one
    // made by name, and the failed call gives -4.
    EXPECT_EQ(Log(), (std::vector<std::string>{"precreate hp=unset", "create hp=9", "precreate hp=unset",
                                               "create hp=9", "precreate hp=unset", "create hp=0",
                                               "ref " + first, "ref " + std::to_string(onName->id),
                                               "ref " + std::to_string(onName->id + 1), "ref -4"}));
    EXPECT_STREQ(Error_LastText(), "instance_create_layer :: specified layer (999) does not exist");
}

TEST_F(Dispatch, WhileARoomChangeIsPendingOnlyTheDepthFormAppliesTheStruct) {
    CLayer* walls = CurrentRoom->AddLayer(7, 0, "Walls");
    // Any value other than kRoomChangeNone counts as a pending change, so 0 is a request here and
    // not the idle state.
    RoomChangeCode = 0;
    ZBObjectBase* s = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Struct_SetupPlain(s);
    // The struct is built directly and not by a script, so that both creation functions can be
    // called from C++ with the very same struct.
    s->AddRealAtId(hp.id, 4, kPropertyPut);
    CInstance* byDepth = Instance_CreateDepth(kThing, 0, 0, 0, nullptr, s);
    CInstance* onLayer = Instance_CreateLayer(kThing, 0, 0, walls->id, nullptr, s);
    // The code is a global, so it is put back before the checks.
    RoomChangeCode = kRoomChangeNone;
    EXPECT_TRUE(Log().empty());  // no pre-create, no create
    // With a change pending, the depth form still copies the struct and allows clean-up, while the
    // layer form does neither. Code that relies on these values during a room change depends on
    // which form made the instance.
    EXPECT_NE(byDepth->FindVarById(hp.id), nullptr);
    EXPECT_EQ(onLayer->FindVarById(hp.id), nullptr);
    EXPECT_NE(byDepth->instanceFlags & kInstCleanupAllowed, 0u);
    EXPECT_EQ(onLayer->instanceFlags & kInstCleanupAllowed, 0u);
}

TEST_F(Dispatch, MethodsBoundToTheStructAreReboundToTheInstance) {
    ZBObjectBase* s = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Struct_SetupPlain(s);
    auto* method = new CScriptRef();
    method->name = "greet";
    // The method starts out bound to the struct. This binding is what the creation looks for when
    // it takes over the struct's values.
    Value_InitObject(&method->boundSelf, s);
    RValue value;
    Value_InitObject(&value, method);
    s->AddValueAtId(greet.id, &value, kPropertyPut);
    CInstance* thing = Instance_CreateDepth(kThing, 0, 0, 0, nullptr, s);
    ASSERT_NE(thing, nullptr);
    // Looked up on the instance, so this is the value that arrived there and not the one in the
    // struct.
    RValue* cell = thing->FindVarById(greet.id);
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(Value_Kind(cell), VALUE_OBJECT);
    auto* copy = static_cast<CScriptRef*>(cell->obj);
    // The instance gets a method object of its own, with the same name, and does not share the
    // struct's.
    EXPECT_NE(copy, method);
    EXPECT_STREQ(copy->name, "greet");
    EXPECT_EQ(copy->boundSelf.obj, thing);
    // The method left in the struct is rebound too, so after the creation it no longer acts on the
    // struct.
    EXPECT_EQ(method->boundSelf.obj, thing);
}

TEST_F(Dispatch, CreatingAMissingObjectReportsAndGivesNothing) {
    // The object is checked before anything is made: the caller gets null, and the room's count
    // stays at 0.
    EXPECT_EQ(Instance_CreateDepth(99, 0, 0, 0, nullptr, nullptr), nullptr);
    EXPECT_STREQ(Error_LastText(), "Creating instance for non-existing object: 99");
    EXPECT_EQ(CurrentRoom->activeCount, 0);
}

TEST_F(Dispatch, The33rdNestedEventIsRefusedWithItsMessage) {
    CInstance* thing = Create(kThing);
    // Turns a reported error into a C++ exception. It leaves through all the nested handlers at
    // once, which is the way out whose tidying up is checked below.
    g_ErrorsThrow = true;
    std::string message;
    try {
        thing->PerformEvent(thing, kThing, EVENT_OTHER, 11, false);
    } catch (ZBKWLException& e) {
        // The exception carries an object with a "message" variable. If that is absent the text
        // stays empty and the comparison fails, instead of a null being read.
        message = e.GetValue()->obj->FindVarByName("message") != nullptr
                      ? Value_GetText(e.GetValue()->obj->FindVarByName("message"))
                      : "";
    }
    // Exactly as many handlers were entered as the limit allows; the next attempt was refused
    // before its handler began.
    EXPECT_EQ(g_nested, kEventMaxDepth);
    EXPECT_EQ(message,
              "PerformEvent recursion depth failure - check for infinite loops, check objects for parenting");
    // The failed events put the depth and the context back on the way out.
    EXPECT_EQ(g_EventDepth, 0);
    EXPECT_EQ(g_EventObject, -1);
    // The event type is 0 when no event is running, so it has been restored along with the object.
    EXPECT_EQ(g_EventType, 0);
}

TEST_F(Dispatch, PendingRoomChangeAllowsOnlyPersistentCreateDestroyAlarmOtherPreCreate) {
    CInstance* grand = Create(kGrand);
    RoomChangeCode = 0;
    // Even an event of an allowed type is refused while neither the instance nor the room is
    // persistent.
    EXPECT_FALSE(grand->PerformEvent(grand, kGrand, EVENT_CREATE, 0, false));
    grand->instanceFlags |= kInstPersistent;
    // Being persistent is not enough for a step: the type must be allowed as well.
    EXPECT_FALSE(grand->PerformEvent(grand, kGrand, EVENT_STEP, 0, false));
    EXPECT_TRUE(grand->PerformEvent(grand, kGrand, EVENT_CREATE, 0, false));
    grand->instanceFlags &= ~kInstPersistent;
    // A persistent room serves as well as a persistent instance, whose flag was just removed.
    CurrentRoom->persistent = true;
    EXPECT_TRUE(grand->PerformEvent(grand, kGrand, EVENT_CREATE, 0, false));
    EXPECT_TRUE(grand->PerformEvent(grand, kGrand, EVENT_STEP, 0, true));  // forced
    // The three entries are the two accepted creates and the forced step. The refused calls must
    // have left no trace.
    EXPECT_EQ(Log().size(), 3u);
    RoomChangeCode = kRoomChangeNone;
}

TEST_F(Dispatch, CleanUpRunsOnlyWhenAllowedEvenWhenForced) {
    CInstance* grand = Create(kGrand);
    // Forcing gets an event past a pending room change, as the test above shows, but not past the
    // missing clean-up flag.
    EXPECT_FALSE(grand->PerformEvent(grand, kGrand, EVENT_CLEANUP, 0, true));
    grand->instanceFlags |= kInstCleanupAllowed;
    // The object has no clean-up handler, so true means that the event was let through and not
    // that code ran.
    EXPECT_TRUE(grand->PerformEvent(grand, kGrand, EVENT_CLEANUP, 0, true));
}

TEST_F(Dispatch, NullAndNonInstanceTargetsAreRefused) {
    // A null target gives a plain false.
    EXPECT_FALSE(Event_PerformOnInstance(nullptr, nullptr, EVENT_STEP, 0));
    ZBObjectBase* plain = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    // The object index is valid here, so the refusal comes only from the target being a struct,
    // and it is reported.
    EXPECT_FALSE(Event_PerformForObject(plain, plain, kGrand, EVENT_STEP, 0));
    EXPECT_STREQ(Error_LastText(), "Attempt to dispatch event on non-instance object");
    EXPECT_TRUE(Log().empty());
}

}  // namespace
