// The event and alarm built-ins: event_inherited up a hierarchy,
// event_perform and event_user, event_perform_object, event_perform_async
// and the alarm built-ins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/code/Code_Function.h"
#include "runner/code/Kwl.h"
#include "runner/net/AsyncEvent.h"
#include "runner/object/Event_Builtins.h"
#include "runner/object/Event_Dispatch.h"
#include "tests/object/ObjectFixture.h"

using namespace kwl;
using objtest::Ev;
using objtest::Log;
using objtest::Obj;

// The handlers below call event_inherited through this name. The tests look built-ins up by string
// instead, which covers the registry as well.
KWL_BUILTIN(event_inherited);

namespace {

// The numbers are positions in the Load list of SetUp. The parent chain runs from 2 to 1 to 0, and
// 6 hangs directly under 0, so a changed order breaks both the parents and the expected "eo="
// values.
constexpr int32_t kGrand = 0;   // create (calls event_inherited at the top), user event 0
constexpr int32_t kParent = 1;  // create calling event_inherited
constexpr int32_t kChild = 2;   // create calling event_inherited
constexpr int32_t kAsync = 3;   // asynchronous dialog event
constexpr int32_t kRoot = 4;    // create calling event_inherited with a struct as self
constexpr int32_t kNegative = 5;  // step and other events of subtype -1
constexpr int32_t kDirect = 6;    // child of kGrand whose create calls the direct forms

// Adds the object whose event is running at this moment. During inheritance this is the object
// that defines the handler and not the object of the instance, so the log shows each step up the
// chain.
std::string Tag(const char* what) { return std::string(what) + " eo=" + std::to_string(g_EventObject); }

}  // namespace

KWL_EVENT(kwl_Object_oEvGrand_Create_0) {
    Log().push_back(Tag("grand.create"));
    // The object has no parent, so the climb ends here without another handler and without
    // changing the log.
    Call(event_inherited);
}
KWL_EVENT(kwl_Object_oEvGrand_Other_10) { Log().push_back(Tag("grand.user0")); }
KWL_EVENT(kwl_Object_oEvParent_Create_0) {
    Log().push_back(Tag("parent.create"));
    Call(event_inherited);
}
KWL_EVENT(kwl_Object_oEvChild_Create_0) {
    Log().push_back(Tag("child.create"));
    Call(event_inherited);
    // Logged after the inherited handlers have returned, to show that the event object is back at
    // 2 after having been 1 and 0.
    Log().push_back(Tag("child.create.after"));
}
KWL_EVENT(kwl_Object_oEvRoot_Create_0) {
    Val s = Struct();
    // Inside this loop the struct is self, so event_inherited is called from within a running
    // event but on something that is no instance.
    for (auto inst : With(s)) {
        (void)inst;
        Call(event_inherited);
    }
    // Reaching this line shows that the reported error does not end the handler, and that the
    // event object is unchanged.
    Log().push_back(Tag("root.create.after"));
}
// The form game handlers use: the entries start-up hands to the game-code
// layer, without the registry rows.
KWL_EVENT(kwl_Object_oEvDirect_Create_0) {
    Log().push_back(Tag("direct.create"));
    EventInherited();
    // The object has no user event 0 of its own, so the call finds the one inherited from its
    // parent, which logs eo=0.
    const bool performed = EventPerform(EVENT_OTHER, 10);
    Log().push_back(Tag(performed ? "direct.performed" : "direct.refused"));
}
KWL_EVENT(kwl_Object_oEvNegative_Step_M1) { Log().push_back(Tag("step -1")); }
KWL_EVENT(kwl_Object_oEvNegative_Other_M1) { Log().push_back(Tag("other -1")); }
KWL_EVENT(kwl_Object_oEvAsync_Other_63) {
    // The map id is read while the event runs, so the log proves that it was set before the
    // handler was entered.
    Log().push_back("async load=" + std::to_string(AsyncLoadMapId));
}

namespace {

RValue Num(double d) {
    RValue v;
    Value_InitReal(&v, d);
    return v;
}

// Gives each test the same seven objects and two ways to run a built-in: one that keeps the raw
// result so that its kind can be checked, and one that reduces it to a number.
class EventBuiltins : public objtest::Game {
protected:
    void SetUp() override {
        Game::SetUp();
        ASSERT_TRUE(Load({
            {"oEvGrand", -1, {{EVENT_CREATE, 0, "kwl_Object_oEvGrand_Create_0"}, {EVENT_OTHER, 10, "kwl_Object_oEvGrand_Other_10"}}},
            {"oEvParent", kGrand, {{EVENT_CREATE, 0, "kwl_Object_oEvParent_Create_0"}}},
            {"oEvChild", kParent, {{EVENT_CREATE, 0, "kwl_Object_oEvChild_Create_0"}}},
            {"oEvAsync", -1, {{EVENT_OTHER, 63, "kwl_Object_oEvAsync_Other_63"}}},
            {"oEvRoot", -1, {{EVENT_CREATE, 0, "kwl_Object_oEvRoot_Create_0"}}},
            {"oEvNegative", -1, {{EVENT_STEP, -1, "kwl_Object_oEvNegative_Step_M1"},
                                 {EVENT_OTHER, -1, "kwl_Object_oEvNegative_Other_M1"}}},
            {"oEvDirect", kGrand, {{EVENT_CREATE, 0, "kwl_Object_oEvDirect_Create_0"}}},
        })) << console.text;
    }

    // Calls built-in `name` on self; the result stays in `out`.
    void Call(TempValue* out, const char* name, ZBObjectBase* self, std::vector<RValue> args) {
        int32_t id = -1;
        // The result goes through a parameter and the function returns void, which allows a fatal
        // assertion: an unknown name stops before the routine is fetched.
        ASSERT_TRUE(Function_FindIdByName(name, &id)) << name;
        BuiltinRoutine routine = nullptr;
        Builtin_GetEntry(id, nullptr, &routine, nullptr);
        // Self is passed as other too, so these tests do not tell the two apart.
        routine(&out->v, self, self, static_cast<int>(args.size()), args.data());
        for (RValue& v : args) Value_Free(&v);
    }
    // For results that are compared as numbers only. A boolean and a real of equal value look the
    // same here, so tests that care about the kind use the other form.
    double Real(const char* name, ZBObjectBase* self, std::vector<RValue> args) {
        TempValue r;
        Call(&r, name, self, std::move(args));
        return Value_AsReal(&r.v);
    }
};

TEST_F(EventBuiltins, EventInheritedClimbsOneDefiningObjectAtATime) {
    CInstance* child = Create(kChild);
    // Creating the instance has not run its create event, or the log below would hold the chain
    // twice. The event is started by hand.
    child->PerformEvent(child, kChild, EVENT_CREATE, 0, false);
    EXPECT_EQ(Log(), (std::vector<std::string>{"child.create eo=2", "parent.create eo=1", "grand.create eo=0",
                                               "child.create.after eo=2"}));
    // Outside any event the event object is -1.
    EXPECT_EQ(g_EventObject, -1);
}

TEST_F(EventBuiltins, HandlersReachInheritedAndPerformDirectly) {
    CInstance* inst = Create(kDirect);
    inst->PerformEvent(inst, kDirect, EVENT_CREATE, 0, false);
    // The create of the parent runs first through EventInherited, then its user event through
    // EventPerform. The last entry carries eo=6 because both calls put the event object back.
    EXPECT_EQ(Log(), (std::vector<std::string>{"direct.create eo=6", "grand.create eo=0", "grand.user0 eo=0",
                                               "direct.performed eo=6"}));
}

TEST_F(EventBuiltins, EventInheritedOutsideAnyEventReports) {
    CInstance* child = Create(kChild);
    TempValue r;
    // The instance itself is valid, but no event is running from which to climb. The message is
    // the same one a self that is no instance gives.
    Call(&r, "event_inherited", child, {});
    EXPECT_STREQ(Error_LastText(), "Attempt to dispatch event on non-instance object");
    EXPECT_TRUE(Log().empty());
}

// A root object has no parent event, but the dispatch still refuses a self
// that is no instance.
TEST_F(EventBuiltins, EventInheritedOfARootObjectStillRefusesANonInstanceSelf) {
    CInstance* root = Create(kRoot);
    // Clears any older text, so the message checked next must come from this event.
    Error_ClearLast();
    root->PerformEvent(root, kRoot, EVENT_CREATE, 0, false);
    EXPECT_STREQ(Error_LastText(), "Attempt to dispatch event on non-instance object");
    EXPECT_EQ(Log(), std::vector<std::string>{"root.create.after eo=4"});
}

TEST_F(EventBuiltins, PerformAndUserEventRunTheOwnObjectsHandler) {
    CInstance* child = Create(kChild);
    TempValue performed, missing, user;
    // The handler is defined two levels up, on kGrand, and is found from the child's own object,
    // hence eo=0 in the log.
    Call(&performed, "event_perform", child, {Num(EVENT_OTHER), Num(10)});
    Call(&user, "event_user", child, {Num(0)});
    // No object in the chain has user event 1, yet the result is still true. The return value says
    // that the event was accepted, not that a handler ran; the log shows the difference.
    Call(&missing, "event_perform", child, {Num(EVENT_OTHER), Num(11)});
    EXPECT_EQ(Log(), (std::vector<std::string>{"grand.user0 eo=0", "grand.user0 eo=0"}));
    EXPECT_EQ(Value_Kind(&performed.v), VALUE_BOOL);
    EXPECT_TRUE(Value_AsBool(&performed.v));
    EXPECT_TRUE(Value_AsBool(&missing.v));
    // Unlike event_perform, event_user returns nothing that game code could test.
    EXPECT_EQ(Value_Kind(&user.v), VALUE_UNDEFINED);
    // The C++ entry point finds the same handler, which adds the third log line.
    EXPECT_TRUE(Event_Perform(child, child, EVENT_OTHER, 10));
    EXPECT_EQ(Log().size(), 3u);
}

// An event's key keeps its type whatever its subtype: the same negative
// subtype under two types names two events.
TEST_F(EventBuiltins, ANegativeSubtypeStaysWithItsType) {
    CInstance* inst = Create(kNegative);
    TempValue step, other;
    // The two calls come in the opposite order to the registration, so each log line must follow
    // from the requested type and not from the position in the list.
    Call(&other, "event_perform", inst, {Num(EVENT_OTHER), Num(-1)});
    Call(&step, "event_perform", inst, {Num(EVENT_STEP), Num(-1)});
    EXPECT_EQ(Log(), (std::vector<std::string>{"other -1 eo=5", "step -1 eo=5"}));
    EXPECT_TRUE(Object_FindByIndex(kNegative)->HasEvent(EVENT_STEP, -1));
    // Were type and subtype merged so that -1 spilled over into the type, this lookup could match
    // one of the two registered events.
    EXPECT_FALSE(Object_FindByIndex(kNegative)->HasEvent(EVENT_COLLISION, -1));
}

TEST_F(EventBuiltins, PerformObjectRunsAnotherObjectsEventOnSelf) {
    CInstance* async = Create(kAsync);
    TempValue ran, none;
    // The async object is no descendant of kGrand, so the handler is reached by the object index
    // in the first argument while self stays the async instance.
    Call(&ran, "event_perform_object", async, {Num(kGrand), Num(EVENT_OTHER), Num(10)});
    // Object 99 does not exist. Nothing runs, but the result is true here as well.
    Call(&none, "event_perform_object", async, {Num(99), Num(EVENT_OTHER), Num(10)});
    EXPECT_EQ(Log(), std::vector<std::string>{"grand.user0 eo=0"});
    EXPECT_TRUE(Value_AsBool(&ran.v));
    EXPECT_TRUE(Value_AsBool(&none.v));
}

TEST_F(EventBuiltins, AlarmsOfSelf) {
    CInstance* inst = Create(kAsync);
    TempValue r;
    // The fraction is cut off and not rounded: 2.9 is stored as 2.
    Call(&r, "alarm_set", inst, {Num(0), Num(2.9)});
    // Index 12 is out of range and the write is dropped. The loop at the end confirms that no
    // other alarm took the value 5.
    Call(&r, "alarm_set", inst, {Num(12), Num(5)});
    EXPECT_EQ(inst->alarm[0], 2);
    EXPECT_EQ(Real("alarm_get", inst, {Num(0)}), 2);
    // Reading out of range gives -1, which is also what an unused alarm holds.
    for (double bad : {12.0, -1.0}) EXPECT_EQ(Real("alarm_get", inst, {Num(bad)}), -1) << bad;
    for (int i = 1; i < kInstanceAlarmCount; ++i) EXPECT_EQ(inst->alarm[i], -1) << i;
}

TEST_F(EventBuiltins, PerformAsyncDeliversTheMapAndThenDestroysIt) {
    Create(kAsync);
    // Only 63 has a handler on this object. The other two subtypes show that the map is destroyed
    // even when no handler receives it.
    for (int32_t subtype : {63, 10, 65}) {
        Log().clear();
        const double map = Real("ds_map_create", nullptr, {});
        TempValue r;
        Call(&r, "event_perform_async", nullptr, {Num(subtype), Num(map)});
        // The call only queues the event. Nothing runs until the results are handed out by the
        // next call.
        EXPECT_TRUE(Log().empty());
        Events_HttpResults();
        if (subtype == 63) {
            // The id is cut to an integer because std::to_string would print a double with
            // decimals and never match the handler's text.
            EXPECT_EQ(Log(), std::vector<std::string>{"async load=" + std::to_string(static_cast<int>(map))});
        } else {
            EXPECT_TRUE(Log().empty()) << subtype;
        }
        // Ownership of the map passes to the event: once the event has been handed out, the map is
        // gone and the caller must not use or destroy it.
        EXPECT_EQ(Real("ds_exists", nullptr, {Num(map), Num(1)}), 0) << subtype;
    }
}

}  // namespace
