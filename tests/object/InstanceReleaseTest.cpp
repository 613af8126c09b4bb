// Instances the collector finds dead while the game runs with its thread: what
// they leave behind in the runner (the pending object and depth lists, the
// physics world, their object's instance lists) is released on the main
// thread when the collection finds them dead, before its thread deletes them
// while the main thread steps on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runner/code/Code_Call.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Kwl.h"
#include "runner/physics/Physics_Internal.h"
#include "runner/run/MainLoop.h"
#include "runner/run/RoomLife.h"
#include "runner/sequence/Sequence.h"
#include "tests/physics/PhysicsFixture.h"
#include "tests/support/InProcessRunner.h"

using namespace kwl;

KWL_VAR(depth);
KWL_BUILTIN(instance_change);

namespace {

constexpr int32_t kBox = 0;
constexpr int32_t kBall = 1;

}  // namespace

// A callback a box left behind, run after the box was destroyed and left the
// room: it moves the box to another depth and changes it into a ball, which
// makes the ball's body in the room's world.
KWL_ROUTINE(kwl_Script_release_later, 0) {
    self[depth] = 7;
    Call(instance_change, kBall, true);
}

// A live box moved to depth arg(0) and changed into object arg(1).
KWL_ROUTINE(kwl_Script_release_shift, 2) {
    self[depth] = arg(0);
    Call(instance_change, arg(1), false);
}

namespace {

class InstanceRelease : public phystest::PhysicsGame {
protected:
    void SetUp() override {
        PhysicsGame::SetUp();
        Now() = 1000000;
        MainLoop_SetClock(FakeClock, FakeSleep);
        g_MainLoopTiming = MainLoopTiming();
        g_MainLoopTiming.method = 0;
        ASSERT_TRUE(Load({phystest::BoxObject("oBox", 16, 16, 1), phystest::BoxObject("oBall", 8, 8, 1)},
                         {"kwl_Script_release_later", "kwl_Script_release_shift"}))
            << console.text;
        // The game starts as the runner starts it, entering its room in the
        // first frame.
        CurrentRoom = nullptr;
        Room_Current = -1;
        Game_Prepare();
        Run_Start();
        ASSERT_TRUE(Run_IsRunning());
        Frame();
        ASSERT_NE(CurrentRoom, nullptr);
        ASSERT_NE(CurrentRoom->physicsWorld, nullptr);
        ASSERT_TRUE(GC_ThreadInUse());
    }
    void TearDown() override {
        for (const std::string& name : m_globals) {
            RValue undefined;
            Value_InitUndefined(&undefined);
            g_GlobalObject->AddValue(name.c_str(), &undefined, kPropertyPut);
        }
        Runner_Finalise();
        MainLoop_SetClock(nullptr, nullptr);
        g_MainLoopTiming = MainLoopTiming();
        PhysicsGame::TearDown();
    }

    void Frame() {
        Now() += 16666;
        MainLoop_Frame();
    }

    // A global that holds value (the game's own code would hold it).
    void Keep(const std::string& name, RValue* value) {
        m_globals.push_back(name);
        g_GlobalObject->AddValue(name.c_str(), value, kPropertyPut);
    }
    RValue* Global(const std::string& name) { return g_GlobalObject->FindVarByName(name.c_str()); }

    static int32_t Bodies() { return CurrentRoom->physicsWorld->world.GetBodyCount(); }

    // Whether the object's instance lists name inst (compared, never read).
    static bool Lists(int32_t object, const CInstance* inst) {
        CObject* record = Object_FindByIndex(object);
        for (const SLinkedList* list : {&record->instances, &record->instancesRecursive}) {
            for (SLinkedListNode* n = list->head; n != nullptr && n->instance != nullptr; n = n->next) {
                if (n->instance == inst) return true;
            }
        }
        return false;
    }
    static bool Pending(const CInstance* inst) {
        return std::count(g_PendingObjectChanges.begin(), g_PendingObjectChanges.end(), inst) != 0 ||
               std::count(g_DepthChanges.begin(), g_DepthChanges.end(), inst) != 0;
    }

    std::vector<std::string> m_globals;

private:
    static int64_t& Now() {
        static int64_t now = 0;
        return now;
    }
    static int64_t FakeClock() { return Now(); }
    static void FakeSleep(int64_t micros) { Now() += micros; }
};

// Rounds of boxes that are destroyed, touched afterwards through a callback
// each left (a pending depth and object change, a new body, a place in the
// ball's lists) and then dropped. Meanwhile live boxes change depth and object
// every frame. When a collection finds a dead box (its weak reference reads
// nothing from then on), it is out of every pending list and of the ball's
// lists and its body is gone from the world at once, in that frame: the
// collector's thread, which deletes it while the following frames write
// those lists, has nothing of the main thread's left to touch.
TEST_F(InstanceRelease, DeadInstancesLeaveTheRunnersListsBeforeTheThreadDeletesThem) {
    constexpr int kRounds = 8;
    constexpr int kPerRound = 24;
    constexpr int kLive = 16;
    std::vector<CInstance*> live;
    for (int i = 0; i < kLive; ++i) live.push_back(Create(kBox, 40.0f + float(i) * 20, 40));
    const int32_t liveBodies = Bodies();
    int shifts = 0;
    ASSERT_EQ(liveBodies, kLive);

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<CInstance*> dead;
        std::vector<std::string> weak;
        for (int i = 0; i < kPerRound; ++i) {
            CInstance* box = Create(kBox, 60.0f + float(i) * 20, 200);
            dead.push_back(box);
            const std::string n = std::to_string(round) + "_" + std::to_string(i);
            RValue callback;
            Value_MakeMethod(&callback, kwl_Script_release_later, box);
            Keep("release_callback_" + n, &callback);
            Value_Free(&callback);
            RValue target;
            Value_InitObject(&target, box);
            Call("weak_ref_create", {target});
            Keep("release_weak_" + n, &last);
            weak.push_back("release_weak_" + n);
            Call("instance_destroy", {}, box);
        }
        ASSERT_EQ(Bodies(), liveBodies + kPerRound);
        Frame();  // the destroyed boxes leave the room and give up their bodies
        ASSERT_EQ(Bodies(), liveBodies);
        for (int i = 0; i < kPerRound; ++i) {
            RValue* callback = Global("release_callback_" + std::to_string(round) + "_" + std::to_string(i));
            RValue result;
            Value_InitUndefined(&result);
            Method_Invoke(dead[size_t(i)], &result, callback, 0, nullptr);
            Value_Free(&result);
            RValue undefined;
            Value_InitUndefined(&undefined);
            g_GlobalObject->AddValue(("release_callback_" + std::to_string(round) + "_" + std::to_string(i)).c_str(),
                                     &undefined, kPropertyPut);
        }
        for (CInstance* box : dead) ASSERT_TRUE(Pending(box));
        ASSERT_EQ(Bodies(), liveBodies + kPerRound);  // each ball's body

        // Frames until the collector has swept every box. The live boxes
        // change depth and object between frames, while the thread deletes
        // what earlier frames swept. A box's weak reference reads nothing
        // from the start of the sweep that frees it; once that sweep is over
        // (it may take several steps), the box has been handed over.
        std::vector<bool> found(dead.size(), false);
        std::vector<bool> swept(dead.size(), false);
        for (int frame = 0; frame < 2000 && std::count(swept.begin(), swept.end(), false) != 0; ++frame) {
            for (size_t i = 0; i < live.size(); ++i) {
                RValue shift;
                Value_MakeMethod(&shift, kwl_Script_release_shift, live[i]);
                RValue args[2];
                // A new depth and the other object every time.
                Value_InitReal(&args[0], double(++shifts));
                Value_InitReal(&args[1], live[i]->objectIndex == kBox ? kBall : kBox);
                RValue result;
                Value_InitUndefined(&result);
                Method_Invoke(live[i], &result, &shift, 2, args);
                Value_Free(&result);
                Value_Free(&shift);
            }
            for (CInstance* inst : live) ASSERT_TRUE(Pending(inst)) << "a live change went missing";
            // A box that a collection promoted before it died waits for an
            // older generation's turn: the game's gc_collect asks for one.
            if (frame % 200 == 199) GC_RequestCollect();
            Frame();
            for (size_t i = 0; i < dead.size(); ++i) {
                if (static_cast<CWeakRef*>(Global(weak[i])->obj)->target == nullptr) found[i] = true;
            }
            if (GC_GetState() == kGCSweeping) continue;
            for (size_t i = 0; i < dead.size(); ++i) {
                if (!found[i] || swept[i]) continue;
                swept[i] = true;
                EXPECT_FALSE(Pending(dead[i]));
                EXPECT_FALSE(Lists(kBall, dead[i]));
                EXPECT_FALSE(Lists(kBox, dead[i]));
            }
            // Every box swept took its body along (the world's step may have
            // destroyed a destroyed box's body before): at most those of the
            // live ones and of the boxes not yet swept are left.
            ASSERT_LE(Bodies(), liveBodies + std::count(swept.begin(), swept.end(), false)) << "frame " << frame;
        }
        ASSERT_EQ(std::count(swept.begin(), swept.end(), false), 0);
        GC_WaitForThread();
    }
}

// Letting an instance go (out of the object container, as the room's end,
// the carried instances at the game's end and the extensions' call
// instances do) destroys its body there, on the main thread; also once the
// container is gone (the collector forgets it with the global roots).
TEST_F(InstanceRelease, AnInstanceLetGoGivesUpItsBodyAtOnce) {
    for (bool containerGone : {false, true}) {
        SCOPED_TRACE(containerGone ? "no container" : "container");
        CInstance* box = Create(kBox, 50, 50);
        ASSERT_NE(box->physicsObject, nullptr);
        const int32_t bodies = Bodies();
        GCObjectContainer* container = g_ObjectContainer;
        if (containerGone) g_ObjectContainer = nullptr;
        ObjectContainer_Remove(box);
        g_ObjectContainer = container;
        EXPECT_EQ(box->physicsObject, nullptr);
        EXPECT_EQ(Bodies(), bodies - 1);
        Call("instance_destroy", {}, box);
        Frame();
    }
}

// An instance that a sequence drives keeps that sequence instance alive, also
// once nothing else refers to it (its element went while the instance was
// out of the sequence's reach, say): "sequence_instance" never names a freed
// object.
TEST_F(InstanceRelease, AnInstanceKeepsItsSequenceInstanceAlive) {
    CInstance* box = Create(kBox, 50, 50);
    CSequenceInstance* running = SequenceManager::CreateInstance();
    ASSERT_NE(running, nullptr);
    box->sequenceInstance = running;  // as the sequence player sets it
    GC_WriteBarrier(box, running);
    RValue target;
    Value_InitObject(&target, running);
    Call("weak_ref_create", {target});
    Keep("release_sequence_weak", &last);
    // Out of the manager's table and of the object container.
    SequenceManager::DestroyInstance(running->id);
    GC_CollectNow();
    EXPECT_EQ(static_cast<CWeakRef*>(Global("release_sequence_weak")->obj)->target, running);
    box->sequenceInstance = nullptr;
    Call("instance_destroy", {}, box);
    Frame();
}

}  // namespace
