// Destroying instances (also from inside `with`), the room's removal of
// destroyed instances, room changes and the end of the game.
#include <gtest/gtest.h>

#include <string>

#include "runner/code/Code_Function.h"
#include "runner/code/Kwl.h"
#include "runner/object/Event_Dispatch.h"
#include "runner/object/Instance_Create.h"
#include "runner/object/Instance_Iterator.h"
#include "tests/object/ObjectFixture.h"
#include "tests/support/TestRooms.h"

using namespace kwl;
using objtest::Ev;
using objtest::Log;
using objtest::Obj;

KWL_BUILTIN(instance_destroy);
KWL_BUILTIN(game_end);
KWL_VAR(hp);

namespace {

constexpr int32_t kPlayer = 0;
constexpr int32_t kEnemy = 1;  // parent of kBat
constexpr int32_t kBat = 2;

std::string Who(ZBObjectBase* self) { return std::to_string(static_cast<CInstance*>(self)->id); }

}  // namespace

// Destroys every enemy, each from inside its own `with` pass, and touches
// the destroyed instance afterwards.
KWL_EVENT(kwl_Object_oPlayer_Other_10) {
    for (auto enemy : With(kEnemy)) {
        Call(instance_destroy);
        self[hp] = 0;
    }
}

KWL_EVENT(kwl_Object_oEnemy_Destroy_0) {
    Log().push_back("destroy:" + Who(selfObject()));
}

KWL_EVENT(kwl_Object_oEnemy_CleanUp_0) {
    Log().push_back("cleanup:" + Who(selfObject()));
}

// An end script that asks for the end of the game again.
KWL_ROUTINE(kwl_Script_on_game_end, 0) {
    Log().push_back("end script");
    Call(game_end, 5);
}

namespace {

class Life : public objtest::Game {
protected:
    void SetUp() override {
        Game::SetUp();
        ASSERT_TRUE(Load(
            {
                {"oPlayer", -1, {{EVENT_OTHER, 10, "kwl_Object_oPlayer_Other_10"}}},
                {"oEnemy", -1,
                 {{EVENT_DESTROY, 0, "kwl_Object_oEnemy_Destroy_0"}, {EVENT_CLEANUP, 0, "kwl_Object_oEnemy_CleanUp_0"}}},
                {"oBat", kEnemy, {}},
            },
            3, {"kwl_Script_on_game_end"}))
            << console.text;
    }

    // Instances of the room's active list.
    std::vector<CInstance*> Active() {
        std::vector<CInstance*> out;
        for (CInstance* i = CurrentRoom->activeHead; i != nullptr; i = i->roomNext) out.push_back(i);
        return out;
    }

    // Made as instance_create_depth makes them: their clean-up may run.
    CInstance* Make(int32_t object) { return Instance_CreateDepth(object, 0, 0, 0, nullptr, nullptr); }
};

TEST_F(Life, InstanceDestroyInsideWithIsSafeAndRunsEachEventOnce) {
    CInstance* player = Make(kPlayer);
    CInstance* enemy = Make(kEnemy);
    CInstance* bat = Make(kBat);
    const int32_t batId = bat->id;
    player->PerformEvent(player, kPlayer, EVENT_OTHER, 10, false);
    // `with` runs in reverse of its gathering order.
    EXPECT_EQ(Log(), (std::vector<std::string>{"destroy:" + Who(bat), "cleanup:" + Who(bat),
                                               "destroy:" + Who(enemy), "cleanup:" + Who(enemy)}));
    EXPECT_NE(bat->instanceFlags & kInstDestroyed, 0u);
    // Destroyed instances stay until the room removes them after the step.
    EXPECT_EQ(CurrentRoom->activeCount, 3);
    Log().clear();
    Instance_Destroy(player, player, kEnemy, true, false);  // already destroyed: nothing again
    EXPECT_TRUE(Log().empty());
    CurrentRoom->RemoveMarkedInstances();
    EXPECT_EQ(Active(), std::vector<CInstance*>{player});
    EXPECT_EQ(Instance_FindById(batId), nullptr);
    EXPECT_EQ(Object_FindByIndex(kEnemy)->instancesRecursive.count, 0);
}

TEST_F(Life, DestroyWithoutTheEventRunsOnlyTheCleanUp) {
    CInstance* enemy = Make(kEnemy);
    Instance_Destroy(nullptr, nullptr, enemy->id, false, false);
    EXPECT_EQ(Log(), std::vector<std::string>{"cleanup:" + Who(enemy)});
    EXPECT_NE(enemy->instanceFlags & kInstDestroyed, 0u);
    // A struct as self is no instance to destroy.
    ZBObjectBase* plain = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Instance_Destroy(plain, nullptr, kTargetSelf, true, false);
    EXPECT_STREQ(Error_LastText(), "not an instance");
}

TEST_F(Life, IteratorTargets) {
    CInstance* player = Make(kPlayer);
    CInstance* enemy = Make(kEnemy);
    CInstance* bat = Make(kBat);
    auto walk = [&](int32_t target, bool deactivated) {
        std::vector<ZBObjectBase*> out;
        for (InstanceIterator it(target, player, enemy, deactivated); it.Current() != nullptr; it.Advance()) {
            out.push_back(it.Current());
        }
        return out;
    };
    using V = std::vector<ZBObjectBase*>;
    EXPECT_EQ(walk(kTargetSelf, false), V{player});
    EXPECT_EQ(walk(kTargetOther, false), V{enemy});
    EXPECT_EQ(walk(kTargetAll, false), (V{player, enemy, bat}));
    EXPECT_EQ(walk(kTargetNoone, false), V{});
    EXPECT_EQ(walk(kEnemy, false), (V{enemy, bat}));
    EXPECT_EQ(walk(bat->id, false), V{bat});
    EXPECT_EQ(walk(99, false), V{});
    // A deactivated instance leaves its object's lists once the room moves it,
    // and comes last, only when asked for.
    enemy->Deactivate();
    CurrentRoom->SyncLists();
    EXPECT_EQ(walk(kEnemy, false), V{bat});
    EXPECT_EQ(walk(kEnemy, true), (V{bat, enemy}));
    // Activated during this step: found by its object before the room moves it back.
    enemy->Activate();
    EXPECT_EQ(walk(kEnemy, false), (V{bat, enemy}));
    CurrentRoom->SyncLists();
    EXPECT_EQ(walk(kEnemy, false), (V{bat, enemy}));
    CurrentRoom = nullptr;
    EXPECT_EQ(walk(kTargetAll, false), V{});
    testrooms::SetCurrent(0);
}

// The room moves instances whose activation changed in the order of its
// lists, whatever the order of the changes: the activated ones of the
// deactivated list first, to the active list's end, then the deactivated
// ones of the active list. The changes the activation built-ins make and
// those made behind the pending list (the layer built-ins) end alike.
TEST_F(Life, ActivationMovesFollowTheListsOrderNotTheChanges) {
    for (bool behindThePendingList : {false, true}) {
        SCOPED_TRACE(behindThePendingList ? "flags set directly" : "activate and deactivate");
        std::vector<CInstance*> made;
        for (int i = 0; i < 6; ++i) made.push_back(Make(i % 2 == 0 ? kEnemy : kBat));
        auto set = [&](int i, bool deactivated) {
            CInstance* inst = made[size_t(i)];
            if (behindThePendingList) {
                inst->SetDeactivatedFlag(deactivated);
            } else if (deactivated) {
                inst->Deactivate();
            } else {
                inst->Activate();
            }
        };
        auto deactivatedList = [&] {
            std::vector<CInstance*> out;
            for (CInstance* i = CurrentRoom->deactivatedHead; i != nullptr; i = i->roomNext) out.push_back(i);
            return out;
        };
        using V = std::vector<CInstance*>;
        for (int i : {4, 1, 5, 2}) set(i, true);
        set(5, false);  // changed back within the step: it stays
        set(5, true);
        CurrentRoom->SyncLists();
        EXPECT_EQ(Active(), (V{made[0], made[3]}));
        EXPECT_EQ(deactivatedList(), (V{made[1], made[2], made[4], made[5]}));
        for (int i : {5, 1}) set(i, false);
        set(3, true);
        set(4, false);
        set(4, true);
        CurrentRoom->SyncLists();
        EXPECT_EQ(Active(), (V{made[0], made[1], made[5]}));
        EXPECT_EQ(deactivatedList(), (V{made[2], made[4], made[3]}));
        EXPECT_EQ(CurrentRoom->activeCount, 3);
        EXPECT_EQ(CurrentRoom->deactivatedCount, 3);
        // The activated ones are back in their objects' lists.
        EXPECT_EQ(Object_FindByIndex(kBat)->instancesRecursive.count, 2);
        CurrentRoom->ClearInstances();
    }
}

TEST_F(Life, InstanceChangeRunsTheOldEndAndTheNewStartAndMovesListsLater) {
    CInstance* bat = Make(kBat);
    Instance_ChangeObject(bat, kBat, true);  // its own object: nothing
    Instance_ChangeObject(bat, 42, true);
    EXPECT_STREQ(Error_LastText(), "Asking to change into non-existing object: 42");
    EXPECT_TRUE(Log().empty());
    Instance_ChangeObject(bat, kPlayer, true);
    EXPECT_EQ(Log(), (std::vector<std::string>{"destroy:" + Who(bat), "cleanup:" + Who(bat)}));
    EXPECT_EQ(bat->objectIndex, kPlayer);
    auto objectsOf = [&](int32_t target) {
        std::vector<ZBObjectBase*> out;
        for (InstanceIterator it(target, nullptr, nullptr, false); it.Current() != nullptr; it.Advance()) {
            out.push_back(it.Current());
        }
        return out;
    };
    // Until the pending change is worked off it is still listed with its old
    // object, and found for its new one through the pending list.
    EXPECT_EQ(objectsOf(kEnemy), std::vector<ZBObjectBase*>{bat});
    EXPECT_EQ(objectsOf(kPlayer), std::vector<ZBObjectBase*>{bat});
    Instance_ProcessPendingObjectChanges();
    EXPECT_EQ(objectsOf(kEnemy), std::vector<ZBObjectBase*>{});
    EXPECT_EQ(objectsOf(kPlayer), std::vector<ZBObjectBase*>{bat});
    EXPECT_EQ(bat->instanceFlags & kInstPendingChange, 0u);
    Log().clear();
    Instance_ChangeObject(bat, kEnemy, false);  // without events
    EXPECT_TRUE(Log().empty());
}

// ---- rooms and the end of the game ----

int32_t BuiltinId(const char* name) {
    int32_t id = -1;
    EXPECT_TRUE(Function_FindIdByName(name, &id)) << name;
    return id;
}

void CallBuiltin(const char* name, std::vector<RValue> args, RValue* result) {
    const char* rowName;
    BuiltinRoutine routine;
    int32_t count;
    Builtin_GetEntry(BuiltinId(name), &rowName, &routine, &count);
    routine(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
}

RValue RoomRef(int32_t room) {
    RValue v;
    Value_InitRefTyped(&v, REF_ROOM, room);
    return v;
}

RValue Number(double d) {
    RValue v;
    Value_InitReal(&v, d);
    return v;
}

TEST_F(Life, RoomGotoAndItsNeighboursSetTheRoomChangeCode) {
    TempValue r;
    CallBuiltin("room_goto", {RoomRef(2)}, &r.v);
    EXPECT_EQ(RoomChangeCode, 2);
    CallBuiltin("room_goto_next", {}, &r.v);
    EXPECT_EQ(RoomChangeCode, 1);
    CallBuiltin("room_restart", {}, &r.v);
    EXPECT_EQ(RoomChangeCode, 0);
    CallBuiltin("room_goto_previous", {}, &r.v);  // in the first room
    EXPECT_EQ(RoomChangeCode, kRoomChangeEndAfterError);
    EXPECT_STREQ(Error_LastText(), "Moving to previous room before the first room.");
    // The game is ending: no room request replaces that.
    CallBuiltin("room_goto", {RoomRef(1)}, &r.v);
    EXPECT_EQ(RoomChangeCode, kRoomChangeEndAfterError);
    EXPECT_TRUE(console.Has("Unable to change room when exiting the game\n"));
    RoomChangeCode = kRoomChangeNone;
    testrooms::SetCurrent(2);
    CallBuiltin("room_goto_next", {}, &r.v);
    EXPECT_EQ(RoomChangeCode, kRoomChangeEndAfterError);
    EXPECT_STREQ(Error_LastText(), "Moving to next room after the last room.");
}

TEST_F(Life, AMissingRoomEndsTheGameEvenWhenTheReportThrows) {
    g_ErrorsThrow = true;
    TempValue r;
    EXPECT_THROW(Room_Goto(7), ZBKWLException);
    EXPECT_EQ(RoomChangeCode, kRoomChangeEndAfterError);
    RoomChangeCode = kRoomChangeNone;
    testrooms::SetCurrent(2);
    EXPECT_THROW(CallBuiltin("room_goto_next", {}, &r.v), ZBKWLException);
    EXPECT_EQ(RoomChangeCode, kRoomChangeEndAfterError);
}

TEST_F(Life, RoomNextAndPreviousFollowTheRoomOrder) {
    struct Case {
        const char* builtin;
        int32_t room;
        int32_t expected;
    };
    const Case cases[] = {
        {"room_next", 0, 1}, {"room_next", 2, -1}, {"room_previous", 2, 1}, {"room_previous", 0, -1},
    };
    for (const Case& c : cases) {
        TempValue r;
        CallBuiltin(c.builtin, {RoomRef(c.room)}, &r.v);
        EXPECT_EQ(Value_Kind(&r.v), VALUE_REF);
        EXPECT_EQ(Value_RefType(&r.v), REF_ROOM);
        EXPECT_EQ(Value_RefIndex(&r.v), c.expected) << c.builtin << " " << c.room;
    }
}

TEST_F(Life, GameEndAndRestartSetTheirCodes) {
    OutputConsoleCapture output;
    TempValue r;
    CallBuiltin("game_restart", {}, &r.v);
    EXPECT_EQ(RoomChangeCode, kRoomChangeRestart);
    CallBuiltin("game_end", {Number(3)}, &r.v);
    EXPECT_EQ(RoomChangeCode, kRoomChangeEndGame);
    EXPECT_EQ(g_GameExitCode, 3);
    // On the game's output console, not among the runner's log lines.
    EXPECT_TRUE(output.Has("###game_end###3\n")) << output.text;
    EXPECT_FALSE(console.Has("###game_end###"));
}

TEST_F(Life, EndScriptsRunOnceAndGameEndInsideThemDoesNothingMore) {
    OutputConsoleCapture output;
    const int32_t endScript = 0;  // the first code entry
    Game_SetEndScripts(&endScript, 1);
    TempValue r;
    CallBuiltin("game_end", {}, &r.v);
    EXPECT_EQ(Log(), std::vector<std::string>{"end script"});
    EXPECT_EQ(RoomChangeCode, kRoomChangeEndGame);
    EXPECT_EQ(g_GameExitCode, 5);  // the inner call's exit code stays
    CallBuiltin("game_end", {}, &r.v);
    EXPECT_EQ(Log().size(), 1u);
    EXPECT_TRUE(output.Has("###game_end###5\n"));
}

TEST_F(Life, InstanceCreateDepthBuiltinGivesTheInstanceReference) {
    TempValue r;
    CallBuiltin("instance_create_depth", {Number(4), Number(5), Number(-10), Number(kBat)}, &r.v);
    ASSERT_EQ(CurrentRoom->activeCount, 1);
    EXPECT_EQ(Value_RefType(&r.v), REF_INSTANCE);
    EXPECT_EQ(Value_RefIndex(&r.v), CurrentRoom->activeHead->id);
    TempValue missing;
    CallBuiltin("instance_create_depth", {Number(4), Number(5), Number(0), Number(77)}, &missing.v);
    EXPECT_EQ(Value_RefType(&missing.v), REF_INSTANCE);
    EXPECT_EQ(Value_RefIndex(&missing.v), -1);
}

}  // namespace
