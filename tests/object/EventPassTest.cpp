// The per-frame passes: order of objects and instances, instances made
// during a pass, alarms, and the outside-room and boundary events.
#include <gtest/gtest.h>

#include <string>

#include "runner/code/Kwl.h"
#include "runner/object/Event_Dispatch.h"
#include "tests/object/ObjectFixture.h"

using namespace kwl;
using objtest::Ev;
using objtest::Log;
using objtest::Obj;

namespace {

// Object indices: C (0) is a child of A (3) and inherits its step; B (1)
// steps and makes a new B the first time; D (2) has alarms and edge events.
constexpr int32_t kC = 0;
// The child oC has index 0 and its parent oA index 3, so a pass in index order meets the child
// first. The order in the Load list has to keep it that way.
constexpr int32_t kB = 1;
constexpr int32_t kD = 2;
constexpr int32_t kA = 3;

// Instances are logged by id, since several of them share one handler. The cast requires self to
// be an instance.
std::string Who(ZBObjectBase* self) { return std::to_string(static_cast<CInstance*>(self)->id); }

// Makes the next step of a B create one more B. SetUp clears it so that no test inherits it.
bool g_spawnOnce = false;

}  // namespace

KWL_EVENT(kwl_Object_oA_Step_0) {
    Log().push_back("A:" + Who(selfObject()));
}

KWL_EVENT(kwl_Object_oB_Step_0) {
    Log().push_back("B:" + Who(selfObject()));
    if (g_spawnOnce) {
        // Cleared before the creation, so neither the second B in the same pass nor the new one
        // creates another.
        g_spawnOnce = false;
        CurrentRoom->CreateInstanceAtDepth(0, 0, 0, kB);
    }
}

KWL_EVENT(kwl_Object_oD_Alarm_0) {
    Log().push_back("alarm0");
}

KWL_EVENT(kwl_Object_oD_Alarm_1) {
    Log().push_back("alarm1");
    static_cast<CInstance*>(selfObject())->alarm[1] = 2;  // re-armed inside its own event
}

KWL_EVENT(kwl_Object_oD_Other_0) {
    Log().push_back("outside");
}

KWL_EVENT(kwl_Object_oD_Other_1) {
    Log().push_back("boundary");
}

KWL_EVENT(kwl_Object_oD_Other_62) {
    Log().push_back("http");
}

namespace {

// Gives each test the same four objects, whose handlers only log, apart from the spawning B and
// the alarm that sets itself again.
class Passes : public objtest::Game {
protected:
    void SetUp() override {
        Game::SetUp();
        g_spawnOnce = false;
        // An empty handler name registers an event without code. Alarm 2 and step 1 of oD use this
        // to show that the two types are treated differently in the object lists.
        ASSERT_TRUE(Load({
            {"oC", kA, {}},
            {"oB", -1, {{EVENT_STEP, 0, "kwl_Object_oB_Step_0"}}},
            {"oD", -1, {{EVENT_ALARM, 0, "kwl_Object_oD_Alarm_0"},
                        {EVENT_ALARM, 1, "kwl_Object_oD_Alarm_1"},
                        {EVENT_ALARM, 2, ""},
                        {EVENT_STEP, 1, ""},
                        {EVENT_OTHER, 0, "kwl_Object_oD_Other_0"},
                        {EVENT_OTHER, 1, "kwl_Object_oD_Other_1"},
                        {EVENT_OTHER, 62, "kwl_Object_oD_Other_62"}}},
            {"oA", -1, {{EVENT_STEP, 0, "kwl_Object_oA_Step_0"}}},
        })) << console.text;
    }
};

TEST_F(Passes, StepVisitsObjectsByIndexThenInstancesByCreationAndSkipsNewOnes) {
    CInstance* a = Create(kA);
    CInstance* b1 = Create(kB);
    CInstance* c = Create(kC);
    CInstance* b2 = Create(kB);
    g_spawnOnce = true;
    Events_Step(kStepNormal);
    // Ids are handed out in sequence, so the instance made during the pass has the one after b2,
    // the last instance created before it.
    const std::string made = std::to_string(b2->id + 1);
    // The instance of oC comes first though it was created third, because its object has the
    // lowest index. It logs "A:" as it runs the inherited step.
    EXPECT_EQ(Log(), (std::vector<std::string>{"A:" + Who(c), "B:" + Who(b1), "B:" + Who(b2), "A:" + Who(a)}));
    // The instance made during the pass steps in the next one.
    Log().clear();
    Events_Step(kStepNormal);
    EXPECT_EQ(Log(), (std::vector<std::string>{"A:" + Who(c), "B:" + Who(b1), "B:" + Who(b2), "B:" + made,
                                               "A:" + Who(a)}));
}

TEST_F(Passes, DestroyedAndDeactivatedInstancesAreNotVisited) {
    CInstance* b1 = Create(kB);
    CInstance* b2 = Create(kB);
    CInstance* b3 = Create(kB);
    // The flags are set directly, so both instances stay in the room's lists and the pass itself
    // has to skip them.
    b1->instanceFlags |= kInstDestroyed;
    b2->instanceFlags |= kInstDeactivated;
    Events_Step(kStepNormal);
    EXPECT_EQ(Log(), std::vector<std::string>{"B:" + Who(b3)});
}

TEST_F(Passes, ObjectListsHoldAlarmsWithoutCodeButNotOtherEventsWithoutCode) {
    int32_t n = 0;
    const int32_t* list = ObjectLists_Get(EVENT_ALARM, 2, &n);
    // Alarm 2 has no code but is listed all the same, as otherwise it would never count down.
    ASSERT_EQ(n, 1);
    EXPECT_EQ(list[0], kD);
    ObjectLists_Get(EVENT_STEP, kStepBegin, &n);
    EXPECT_EQ(n, 0);
    list = ObjectLists_Get(EVENT_STEP, kStepNormal, &n);
    // The list is in index order and names the inheriting child in its own right, so a pass needs
    // no search through the parents.
    ASSERT_EQ(n, 3);  // C lists A's inherited step
    EXPECT_EQ(list[0], kC);
    EXPECT_EQ(list[1], kB);
    EXPECT_EQ(list[2], kA);
}

TEST_F(Passes, AlarmsCountDownAndFireAtZero) {
    CInstance* d = Create(kD);
    // Three passes take this alarm from 3 to 0, and it fires in the last one. Alarm 1 fires in the
    // first pass, is set to 2 by its own handler, reaches 1 in the second and fires again in the
    // third.
    d->alarm[0] = 3;
    d->alarm[1] = 1;
    d->alarm[2] = 1;  // no code: counts down all the same
    CInstance* zero = Create(kD);
    zero->alarm[0] = 0;  // at 0 when the pass starts: never fires
    std::vector<std::vector<std::string>> passes;
    for (int i = 0; i < 3; ++i) {
        Log().clear();
        Events_Alarms();
        passes.push_back(Log());
    }
    EXPECT_EQ(passes[0], std::vector<std::string>{"alarm1"});
    EXPECT_EQ(passes[1], std::vector<std::string>{});
    // Both alarms end in the same pass and fire in the order of their numbers.
    EXPECT_EQ(passes[2], (std::vector<std::string>{"alarm0", "alarm1"}));
    // An alarm that has run out rests at -1, not at 0, whether or not it had code to run.
    EXPECT_EQ(d->alarm[2], -1);
    EXPECT_EQ(zero->alarm[0], -1);
}

TEST_F(Passes, OutsideRoomFiresOncePerLeavingAndBoundaryEveryStep) {
    CurrentRoom->width = 100;
    CurrentRoom->height = 50;
    // The room is 100 wide, so x = 100 is the last position that counts as inside, and neither
    // event may fire.
    CInstance* d = Create(kD, 100, 10);  // exactly on the edge: inside
    Events_OutsideAndBoundary();
    EXPECT_TRUE(Log().empty());
    struct Step {
        float x;
        std::vector<std::string> events;
    };
    // The steps build on each other. At 100.5 the instance leaves and both events fire; at 120 it
    // is still out, so only boundary fires; 50 brings it back in and arms the outside event again;
    // at -1 both fire once more.
    const Step steps[] = {
        {100.5f, {"outside", "boundary"}},
        {120.0f, {"boundary"}},
        {50.0f, {}},
        {-1.0f, {"outside", "boundary"}},
    };
    for (const Step& s : steps) {
        Log().clear();
        d->x = s.x;
        Events_OutsideAndBoundary();
        EXPECT_EQ(Log(), s.events) << "x = " << s.x;
    }
}

TEST_F(Passes, PerformAllRunsOnLiveInstancesInRoomOrderUnlessARoomChangeIsPending) {
    CInstance* a = Create(kA);
    CInstance* b = Create(kB);
    CInstance* c = Create(kC);
    b->instanceFlags |= kInstDestroyed;
    Event_PerformAll(EVENT_STEP, kStepNormal);
    // Here the order is that of creation, so A comes before C, while the step pass goes by object
    // index and puts C first. The destroyed B is left out.
    EXPECT_EQ(Log(), (std::vector<std::string>{"A:" + Who(a), "A:" + Who(c)}));
    Log().clear();
    RoomChangeCode = 0;
    Event_PerformAll(EVENT_STEP, kStepNormal);
    // Put back before the check, as the code is shared by the whole process.
    RoomChangeCode = kRoomChangeNone;
    EXPECT_TRUE(Log().empty());
}

TEST_F(Passes, OtherForAllTakesOnlyTheAsynchronousSubtypes) {
    Create(kD);
    Events_OtherForAll(65);
    Events_OtherForAll(77);
    EXPECT_TRUE(Log().empty());
    // The object has code for subtype 62, so this call shows that an accepted subtype reaches the
    // instance.
    Events_OtherForAll(62);
    EXPECT_EQ(Log(), std::vector<std::string>{"http"});
}

}  // namespace
