// The player's rides and extras run in the runner on the stand-in package:
// the mount link, mounting, dismounting, the stage mount transformation, the
// bucket ride, the ground-pound landing, the jump buffer, the tongue grapple,
// petting, button prompts and the room lock-out.
#include <gtest/gtest.h>

#include <stdio.h>

#include <memory>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Main.h"
#include "runner/object/Instance.h"
#include "runner/room/Room.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"
#include "tests/game/BarePlayers.h"
#include "tests/game/BootedRoom.h"
#include "tests/game/ScriptSwap.h"
#include "tests/run/ConsoleCapture.h"

using namespace game;
namespace a = game::assets;

namespace {

// The calls a test watches, in order, each as name(arguments) with "u" for
// an undefined argument; sounds are noted as sfx(sound).
std::vector<std::string>* g_mountCalls = nullptr;

// Builds the text the tests compare against, printing numbers with %g so that 2.3 gives "2.3" and
// 1 gives "1" without trailing zeros. With count 0 it gives "action_Jump()". An argument passed as
// undefined still takes a place, so "tradeControl(0,u,1)" and "tradeControl(0)" stay different
// calls.
std::string Describe(const char* name, kwl::Frame& f, int count) {
    std::string call = std::string(name) + "(";
    for (int i = 0; i < count; ++i) {
        if (i > 0) call += ",";
        Val a = f.arg(i);
        if (IsUndefined(a)) {
            call += "u";
        } else {
            char text[32];
            snprintf(text, sizeof text, "%g", ToReal(a));
            call += text;
        }
    }
    return call + ")";
}

}  // namespace

// Takes the place of sfx_Play while a test runs. A sound may arrive as an asset reference rather
// than a number, so it goes through the runner's real() first and is logged by plain index either
// way. The return value imitates a played sound: -1 for sound -1, otherwise the fixed handle 77.
KWL_ROUTINE_NAMED(mounttest_SfxPlay, "mounttest_SfxPlay", 9) {
    Val sound = arg(0);
    char text[32];
    snprintf(text, sizeof text, "sfx(%g)", IsNumber(sound) ? ToReal(sound) : ToReal(Call(fn::real, sound)));
    g_mountCalls->push_back(text);
    Return(Eq(sound, -1) ? Val(-1) : Val(77));
}

// Defines a routine that only logs its call under the bare script name and returns nothing, so the
// real script's effects stay out of the test. It logs argc() arguments, the ones really passed. It
// writes through g_mountCalls without a null check, so it may only run while that pointer is set.
#define MOUNT_RECORDER(name)                                                 \
    KWL_ROUTINE_NAMED(mounttest_##name, "mounttest_" #name, 0) {             \
        g_mountCalls->push_back(Describe(#name, *this, argc()));             \
    }

MOUNT_RECORDER(achievement_Update)
MOUNT_RECORDER(action_Jump)
MOUNT_RECORDER(tradeControl)
MOUNT_RECORDER(collision_Projectile_Player)
MOUNT_RECORDER(gamepad_Vibrate)

namespace {

KWL_BUILTIN(layer_create);

// Fixture for the player scripts, run in a booted room with two players at most times: object 697
// in control and object 698 as its companion. SetUp swaps the outward-facing scripts for recorders
// and puts the globals at rest; tests then call one script, and read back instance variables,
// globals and the recorded calls. Tests end by expecting Errors() to be 0, so a script that
// reports an error fails even when its results look right.
class PlayerMount : public gametest::BootedRoom {
protected:
    void SetUp() override {
        // The package is built on first use and kept for the rest of the process, so later tests,
        // including those of the derived fixtures, load the same bytes without building them
        // again.
        static const std::vector<uint8_t> package = BuildPackage(gametest::BarePlayers());
        Load("mounttest", package);
        // A fatal assertion inside Load only leaves Load itself, so SetUp has to check for it and
        // stop before it touches a room that did not boot.
        if (HasFatalFailure()) return;
        // Set before the first swap is installed, because a recorder writes through this pointer
        // as soon as its script is called.
        g_mountCalls = &calls;
        swaps.push_back(std::make_unique<gametest::ScriptSwap>(sfx_Play, mounttest_SfxPlay));
        swaps.push_back(std::make_unique<gametest::ScriptSwap>(achievement_Update, mounttest_achievement_Update));
        swaps.push_back(std::make_unique<gametest::ScriptSwap>(action_Jump, mounttest_action_Jump));
        swaps.push_back(std::make_unique<gametest::ScriptSwap>(tradeControl, mounttest_tradeControl));
        swaps.push_back(
            std::make_unique<gametest::ScriptSwap>(collision_Projectile_Player, mounttest_collision_Projectile_Player));
        swaps.push_back(std::make_unique<gametest::ScriptSwap>(gamepad_Vibrate, mounttest_gamepad_Vibrate));
        // The run globals these scripts read, as boot leaves them.
        global[g::mode_Minigame] = 0;
        global[g::modifier_Chaos_Active][0][0] = 0;
        global[g::option_Gameplay_Particles] = 1;
        global[g::water_Alpha] = 1;  // no water in view: no bubbles to make
        global[g::option_Debug_NoPlayer] = 0;
        global[g::ImageGameSpeedMultiplier] = 1;
        global[g::option_Gameplay_Hasty] = 0;
        global[g::option_Controls_Multiplayer] = 0;
        global[g::option_Controls_Multiplayer_TagTeam] = 0;
        global[g::player_MountTransformation] = 0;
        global[g::player_Checkpoint] = 0;
        for (int i = 1; i >= 0; --i) {
            // Each record is a pair: the mount's object, with -4 for none, and a flag that
            // set_Mount raises when it gives a mount. Respawning restores the mount from this
            // record, so a test that makes several players in turn has to reset it between them.
            global[g::player_MountID][i][0] = -4;
            global[g::player_MountID][i][1] = 0;
            global[g::player_PauseFrames][i] = 0;
            global[g::player_isDead][i] = 0;
        }
        global[g::player_Character][1] = "Turtle"_s;
        global[g::player_Character][0] = "Duck"_s;
        // The two entries are crossed: slot 0 belongs to object 697 and names 698 as its partner,
        // slot 1 the reverse.
        global[g::player_Other][1] = frame->AssetRef(REF_OBJECT, 697);
        global[g::player_Other][0] = frame->AssetRef(REF_OBJECT, 698);
        for (int i = 3; i >= 1; --i) global[g::mothMode][i] = -1;
        global[g::mothMode][0] = 0;
        global[g::layer_Screen] = -10000;
        global[g::layer_Objects] = 0;
        global[g::gravity] = 0.27;
        global[g::gravity_Direction] = 1;
        global[g::cutscene_Animation] = 0;
        global[g::pause_Toggle] = -1;
        global[g::pause_All] = 0;
        global[g::pause_Player] = 0;
        global[g::pause_Enemies] = 0;
        global[g::frameCount_Room] = 0;
        global[g::isBonus] = 0;
        global[g::option_Assist_Infinite_Jump] = 0;
        global[g::activePlayers] = 0;
        global[g::option_Controls_Multiplayer_Order] = 0;
        global[g::player_Checkpoint_X] = 0;
        global[g::player_Checkpoint_Y] = 0;
        // What the checkpoint respawn reads, as boot leaves it: no door
        // pending, no saved stage checkpoint.
        global[g::isBonus_Countdown] = 0;
        global[g::roomWarp] = 0;
        global[g::timer_Reset] = 0;
        global[g::player_Door][2] = 0;
        global[g::player_Door][1] = 0;
        global[g::player_Door][0] = -1;
        global[g::player_Checkpoint_Stage][0] = -4;
        global[g::player_Checkpoint_WaterLevel_Y] = -1;
        for (int i = 1; i >= 0; --i) global[g::player_LastDamaged][i] = 5;
        global[g::array_Characters][1] = "Turtle"_s;
        global[g::array_Characters][0] = "Duck"_s;
        global[g::gameplay_Player_BothAlive] = 1;
        global[g::player_Warping] = 0;
        global[g::player_DiedTogether] = 3;
        global[g::player_HP] = 1;
        global[g::cutscene] = 0;
        global[g::cutscene_Cinematic] = 0;
        global[g::room_JustStarted] = 0;
        global[g::view_X] = 0;
        global[g::view_Y] = 0;
        global[g::view_X2] = 1280;
        global[g::view_Y2] = 720;
        frame->self[g_Room_WrapH] = 0;
        global[g::isSoulLinked] = 0;
        global[g::option_Assist_SoulLink] = 0;
        global[g::FPS] = 60;
        global[g::option_Gameplay_Screenshake] = 0;
        // Re-created mounts and puffs go on these layers.
        frame->Call(layer_create, 0, "Player"_s);
        // Reports raised while booting and setting up are left out: the last text is cleared and
        // the present count becomes the base. This has to stay the last step, or a report from the
        // set-up above would count against the test.
        Error_ClearLast();
        m_errors = Error_ReportCount();
    }
    // The order mirrors SetUp. The swaps go first, so no recorder is still installed when the
    // pointer becomes null, and the room is torn down last.
    void TearDown() override {
        swaps.clear();
        g_mountCalls = nullptr;
        BootedRoom::TearDown();
    }

    // An instance of `object` at (x, y) with a 16 x 16 mask.
    Val Make(int object, double x, double y) {
        Val inst = frame->Call(fn::instance_create_depth, x, y, 0, frame->AssetRef(REF_OBJECT, object));
        // The sprite is assigned after creation so that instances made here share one mask
        // whatever their object brings along. The bounding-box sums in the tests rely on that: two
        // instances at the same y have equal tops and bottoms.
        frame->Of(inst)[sprite_index] = frame->AssetRef(REF_SPRITE, 1);
        return inst;
    }
    // A respawned player of object 697 (in control) or 698 (the companion),
    // standing, with every variable these scripts read at rest.
    Val Player(int object, double x, double y) {
        Val p = Make(object, x, y);
        // Respawning comes first because it writes many of the variables set below; run later, it
        // would undo the resting values. It also takes up the mount recorded in player_MountID, so
        // the record has to be right before this function is called.
        On(p, player_Respawn);
        On(p, collision_Lists);
        for (kwl::Var* v : {&accel_Move, &accel_Run, &speed_H, &speed_V, &isTurning, &isMultiplayer_FreeRoam,
                            &act_Left, &act_Right, &act_Jump, &act_Attack, &substate_ATTACK, &isCompanion, &isDying,
                            &isDead, &isAnimating, &isPetting, &mountTransformation, &isPaused, &buffer_Jump,
                            &hold_Jump, &substate_CANNON_GROUNDLOCK, &buffer_DropDash, &drawSmear, &lock_Pose,
                            &move_Direction_H, &isHasty, &substate_THROW_PLAYER, &effect_Cooldown}) {
            Set(p, *v, 0);
        }
        // -4 is the runner's "no instance", which these links need in place of 0, since 0 would be
        // a valid index.
        for (kwl::Var* v : {&state_SWIM_ID, &state_BUCKET_ID, &tracker_NuggetHead, &tracker_HueTongue}) Set(p, *v, -4);
        // The numbers from here on are the ones the tests calculate with: a fall must beat 0.2 to
        // count, the quarter-height offset is 16 / 4 = 4, and the jump windows are 15 and 30
        // frames.
        Set(p, gravity_Strength, 0.2);
        Set(p, maxSpeed_H, 2);
        Set(p, object_Height, 16);
        Set(p, object_Width, 16);
        Set(p, buffer_Jump_Window, 15);
        Set(p, hold_Jump_Window, 30);
        Set(p, isPlayer, object == 697 ? 1 : 0);
        // Depends on the object alone: anything other than 697 becomes a companion that is not in
        // control. The moth test uses this to make moths with the same resting variables.
        Set(p, isCompanion, object == 697 ? 0 : 1);
        Set(p, onGround, 1);
        Set(p, object_Direction, 1);
        return p;
    }
    // The mount's collision with the player: inside, self is the player and
    // other the mount.
    void RideOn(const Val& p, const Val& mount, bool force) {
        for (auto m : frame->With(mount)) {
            for (auto self : frame->With(p)) frame->Call(player_Mount, mount, 15, force ? 1 : 0);
        }
    }
    void Set(const Val& inst, kwl::Var& v, const kwl::In& value) { frame->Of(inst)[v] = value; }
    double Get(const Val& inst, kwl::Var& v) { return ToReal(frame->Of(inst)[v]); }
    // Writes the three state variables directly instead of calling a state script, so no
    // transition runs. lastState gets the same value as state, so the player does not look as if
    // it had just changed state.
    void SetState(const Val& inst, double s, double base) {
        Set(inst, state, s);
        Set(inst, baseState, base);
        Set(inst, lastState, s);
    }
    Val Obj(int index) { return frame->AssetRef(REF_OBJECT, index); }
    bool IsObject(const kwl::In& v, int index) { return Eq(v, frame->AssetRef(REF_OBJECT, index)); }
    double Count(int object) { return ToReal(frame->Call(fn::instance_number, Obj(object))); }
    bool Exists(const Val& inst) { return IsTrue(frame->Call(fn::instance_exists, inst)); }
    // Compares the whole text, arguments included, and ignores order and repeats. Tests that care
    // about order, or about nothing else having been called, compare the calls vector itself.
    bool Heard(const std::string& call) {
        for (const std::string& c : calls)
            if (c == call) return true;
        return false;
    }

    std::vector<std::string> calls;
    std::vector<std::unique_ptr<gametest::ScriptSwap>> swaps;
};

// ---- the mount link ----

TEST_F(PlayerMount, SetMountKeepsTheRecordAndSharesWithTheCompanion) {
    Val p = Player(697, 100, 100);
    Val c = Player(698, 140, 100);
    // One person plays: the companion takes the same mount.
    On(p, set_Mount, Obj(476));
    EXPECT_TRUE(IsObject(frame->Of(p)[state_MOUNT_ID], 476));
    EXPECT_TRUE(IsObject(frame->Of(c)[state_MOUNT_ID], 476));
    EXPECT_TRUE(IsObject(global[g::player_MountID][0][0], 476));
    EXPECT_TRUE(IsTrue(global[g::player_MountID][0][1]));
    // keepState: only the record changes.
    On(p, set_Mount, -4, undefined, 1);
    EXPECT_TRUE(IsObject(frame->Of(p)[state_MOUNT_ID], 476));
    EXPECT_EQ(ToReal(global[g::player_MountID][0][0]), -4);
    // A player being thrown does not hand its mount on.
    Set(p, substate_THROW_PLAYER, 1);
    // Without an argument set_Mount takes the mount off: the player's link becomes -4 and the flag
    // in the record goes down. The companion keeps 476 because the throw is still under way.
    On(p, set_Mount);
    EXPECT_EQ(Get(p, state_MOUNT_ID), -4);
    EXPECT_TRUE(IsObject(frame->Of(c)[state_MOUNT_ID], 476));
    EXPECT_FALSE(IsTrue(global[g::player_MountID][0][1]));
    // Two people, no tag team: the partner is never touched.
    Set(p, substate_THROW_PLAYER, 0);
    global[g::option_Controls_Multiplayer] = 1;
    On(p, set_Mount, Obj(199));
    EXPECT_TRUE(IsObject(frame->Of(c)[state_MOUNT_ID], 476));
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- mounting ----

TEST_F(PlayerMount, MountingNeedsALandingFromAbove) {
    // One row per condition. base is written to both state and baseState, so 21 stands for a
    // player in the middle of a ground pound. alreadyMounted puts the player on mount 199
    // beforehand, which a forced mounting replaces with 476.
    struct Case {
        const char* what;
        double speedV, base;
        bool onGround, alreadyMounted, force;
        double bottomBelowTop;  // player's bbox_bottom less the mount's bbox_top
        bool mounts;
    };
    const Case cases[] = {
        {"falling onto it", 1, 0, false, false, false, 0, true},
        {"exactly at the landing depth", 1, 0, false, false, false, 15, true},
        {"one pixel too deep", 1, 0, false, false, false, 16, false},
        {"moving up", -1, 0, false, false, false, 0, false},
        {"falling no faster than gravity", 0.2, 0, false, false, false, 0, false},
        {"slow but ground-pounding", 0, 21, false, false, false, 0, true},
        {"on the ground", 1, 0, true, false, false, 0, false},
        {"already riding", 1, 0, false, true, false, 0, false},
        {"forced from the ground", -1, 0, true, true, true, 40, true},
    };
    // Each case makes its own player and mount and destroys what is left of them at the end. A
    // leftover player would otherwise be picked up by scripts that address the player by object.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        global[g::player_MountID][0][0] = -4;  // what respawn restores
        Val p = Player(697, 100, 100);
        Val mount = Make(476, 300, 200);
        // The mount carries the object the rider is to receive in its own state_MOUNT_ID. Its
        // facing is the opposite of the player's, so the check on object_Direction shows that the
        // facing was copied.
        Set(mount, state_MOUNT_ID, Obj(476));
        Set(mount, object_Direction, -1);
        Set(mount, dismounting, 0);
        // Place the player's mask bottom relative to the mount's mask top.
        Set(p, y, 0);
        // With y at 0, bbox_bottom is the distance b from the origin to the mask's bottom. The
        // next line then gives y = top + depth - b, which puts the bottom at top + depth whatever
        // the mask's origin: for a top of 200 and a depth of 15 it lands on 215, just accepted,
        // and for 16 on 216, refused.
        double below = Get(p, bbox_bottom);
        Set(p, y, Get(mount, bbox_top) + c.bottomBelowTop - below);
        Set(p, speed_V, c.speedV);
        SetState(p, c.base, c.base);
        Set(p, onGround, c.onGround ? 1 : 0);
        if (c.alreadyMounted) On(p, set_Mount, Obj(199));
        // Cleared after the optional set_Mount and just before the ride, so a refused mounting can
        // be required to leave the list empty.
        calls.clear();
        RideOn(p, mount, c.force);
        if (c.mounts) {
            EXPECT_TRUE(IsObject(frame->Of(p)[state_MOUNT_ID], 476));
            EXPECT_EQ(Get(p, x), 300);
            EXPECT_EQ(Get(p, y), 200);
            EXPECT_EQ(Get(p, object_Direction), -1);
            // This matters most in the ground-pound row, where the player starts in state 21:
            // mounting has to end the pound as well as seat the player.
            EXPECT_EQ(Get(p, state), 0);
            EXPECT_FALSE(Exists(mount));
            EXPECT_TRUE(Heard("sfx(285)"));
        } else {
            EXPECT_TRUE(Exists(mount));
            EXPECT_EQ(Get(p, x), 100);
            EXPECT_TRUE(calls.empty());
        }
        frame->Call(fn::instance_destroy, p);
        // Only a refused mounting leaves the mount behind; an accepted one has already destroyed
        // it.
        if (Exists(mount)) frame->Call(fn::instance_destroy, mount);
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(PlayerMount, MountingHidesTheCompanionAndNeedsInteraction) {
    Val p = Player(697, 100, 100);
    Val c = Player(698, 140, 100);
    // The mount is 10 pixels below the player and both share a 16-pixel mask, so the player's
    // bottom is about 5 pixels past the mount's top. That is inside the limit of 15, and with
    // speed_V at 2 and no ground contact the unforced attempt meets the landing conditions.
    Val mount = Make(549, 100, 110);
    Set(mount, state_MOUNT_ID, Obj(549));
    Set(mount, object_Direction, 1);
    Set(p, onGround, 0);
    Set(p, speed_V, 2);
    // Not in control: even force does not mount.
    Set(p, isPlayer, 0);
    RideOn(p, mount, true);
    EXPECT_TRUE(Exists(mount));
    // The same fall is repeated with control given back and without force, so isPlayer is what
    // made the first attempt fail.
    Set(p, isPlayer, 1);
    RideOn(p, mount, false);
    EXPECT_FALSE(Exists(mount));
    EXPECT_TRUE(IsObject(frame->Of(p)[state_MOUNT_ID], 549));
    EXPECT_TRUE(IsObject(frame->Of(c)[state_MOUNT_ID], 549));
    EXPECT_FALSE(IsTrue(frame->Of(c)[visible]));
    EXPECT_EQ(Get(p, object_Sprite), 35);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- dismounting ----

TEST_F(PlayerMount, JumpOffRecreatesTheMountTurnedToTheMotion) {
    Val p = Player(697, 200, 100);
    Val c = Player(698, 240, 100);
    On(p, set_Mount, Obj(476));
    // Hidden by hand, as the companion is during a ride. The check for visible afterwards
    // therefore shows that dismounting brings it back.
    Set(c, visible, 0);
    Set(p, onGround, 0);
    // The rider moves left while facing right. The re-created mount has to follow the motion, not
    // the facing, so it ends up with direction -1 and a turn in progress.
    Set(p, speed_H, -2);
    Set(p, object_Direction, 1);
    calls.clear();
    On(p, player_Dismount);
    EXPECT_EQ(Get(p, state_MOUNT_ID), -4);
    EXPECT_EQ(Get(c, state_MOUNT_ID), -4);
    EXPECT_TRUE(IsTrue(frame->Of(c)[visible]));
    EXPECT_EQ(Get(p, object_Sprite), 42);
    EXPECT_EQ(Get(p, hold_Piggyback_Lock), 1);
    EXPECT_TRUE(Heard("sfx(187)"));
    // In the air without water the jump keeps its full factor.
    EXPECT_TRUE(Heard("action_Jump(2.3,1)"));
    // set_Mount only stores the object and creates no instance, so a count of 1 means exactly the
    // one that dismounting made. The assertion is fatal because the lines below read that
    // instance.
    ASSERT_EQ(Count(476), 1);
    Val made = frame->Call(fn::instance_find, Obj(476), 0);
    EXPECT_EQ(Get(made, dismounting), 30);
    EXPECT_EQ(Get(made, object_Direction), -1);
    EXPECT_EQ(Get(made, isTurning), 6);
    EXPECT_EQ(Get(made, inherit_Speed_H), -3);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// The first argument of player_Dismount selects the cause: 0 for jumping off, 1 for a hit and -1
// for a statue. The cancelled attempt comes first and leaves the player mounted, so the hit can
// use the same ride.
TEST_F(PlayerMount, DismountCauses) {
    // A cancelled dismount changes nothing.
    Val p = Player(697, 200, 100);
    Val c = Player(698, 240, 100);
    On(p, set_Mount, Obj(547));
    calls.clear();
    // The fourth argument cancels the dismount. The two before it are passed as undefined only to
    // reach it, leaving them at their defaults.
    On(p, player_Dismount, 0, undefined, undefined, 1);
    EXPECT_TRUE(IsObject(frame->Of(p)[state_MOUNT_ID], 547));
    EXPECT_EQ(Count(547), 0);
    EXPECT_TRUE(calls.empty());

    // A hit: the mount runs off with its hurt sprite, never turned, pushed
    // the rider's way when the rider stood still.
    Set(p, speed_H, 0);
    // Standing still, the rider gives no speed to pass on, so the push comes from its facing: -1
    // gives the mount a horizontal speed of -2.
    Set(p, object_Direction, -1);
    On(p, player_Dismount, 1);
    EXPECT_EQ(Get(p, state_MOUNT_ID), -4);
    EXPECT_EQ(Get(p, object_Sprite), 14);
    EXPECT_TRUE(Heard("sfx(287)"));
    EXPECT_FALSE(Heard("sfx(187)"));
    ASSERT_EQ(Count(547), 1);
    Val made = frame->Call(fn::instance_find, Obj(547), 0);
    EXPECT_EQ(Get(made, isRunning), 2);
    EXPECT_EQ(Get(made, inherit_Speed_H), -2);
    EXPECT_EQ(Get(made, inherit_Speed_V), 0);
    EXPECT_EQ(Get(made, object_Direction), -1);  // never turned
    EXPECT_EQ(ToReal(frame->Of(made)[sprite_index]), 673);
    frame->Call(fn::instance_destroy, made);

    // A statue: the mount stands again, no pose, no jump; the companion
    // loses its mount.
    On(p, set_Mount, Obj(199));
    EXPECT_TRUE(IsObject(frame->Of(c)[state_MOUNT_ID], 199));
    calls.clear();
    // The hit before left pose 14 behind. Resetting it lets the two checks for an unwanted pose
    // speak about this dismount alone.
    Set(p, object_Sprite, 0);
    On(p, player_Dismount, -1);
    EXPECT_EQ(Count(199), 1);
    EXPECT_EQ(Get(c, state_MOUNT_ID), -4);
    EXPECT_NE(Get(p, object_Sprite), 42);
    EXPECT_NE(Get(p, object_Sprite), 14);
    // Looks for the name anywhere in the text, so a jump with whatever arguments is caught; Heard
    // would only find one exact argument list.
    for (const std::string& call : calls) EXPECT_EQ(call.find("action_Jump"), std::string::npos) << call;
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// The first argument recorded for action_Jump is the jump's strength. The rows expect 1.8 from the
// ground and 2.3 in the air, the latter for both mounts tried there.
TEST_F(PlayerMount, JumpOffFactorByGroundAndMount) {
    struct Case {
        const char* what;
        int mount;
        bool onGround;
        const char* jump;
    };
    const Case cases[] = {
        {"snake, dry", 199, false, "action_Jump(2.3,1)"},
        {"other kind on the ground", 549, true, "action_Jump(1.8,1)"},
        {"other kind in the air", 547, false, "action_Jump(2.3,1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        global[g::player_MountID][0][0] = -4;
        Val p = Player(697, 200, 100);
        On(p, set_Mount, Obj(c.mount));
        Set(p, onGround, c.onGround ? 1 : 0);
        calls.clear();
        On(p, player_Dismount);
        EXPECT_TRUE(Heard(c.jump));
        frame->Call(fn::instance_destroy, p);
        // Passing the object rather than an instance destroys whichever mount the dismount has
        // just re-created, so the next case starts without one.
        frame->Call(fn::instance_destroy, Obj(c.mount));
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- petting ----

TEST_F(PlayerMount, PettingOnceAtATime) {
    Val p = Player(697, 100, 100);
    On(p, set_Mount, Obj(547));
    // Counted before petting because the room may already hold effects of object 304; the checks
    // below look only at the difference.
    double effects = Count(304);
    On(p, player_Petting);
    EXPECT_EQ(Get(p, isPetting), 3);
    // The list is compared without clearing it first, so it also shows that making the player and
    // giving it a mount record no call.
    EXPECT_EQ(calls, (std::vector<std::string>{"achievement_Update(18,u)", "sfx(283)", "sfx(281)"}));
    EXPECT_EQ(Count(304), effects + 1);
    EXPECT_DOUBLE_EQ(Get(p, squish_YScale), 0.7);
    // A second press while petting, or during a transformation, does nothing.
    calls.clear();
    On(p, player_Petting);
    // The petting flag is cleared so that only mountTransformation can stop the last attempt. Left
    // at 3, it would have blocked that attempt by itself and hidden the second condition.
    Set(p, isPetting, 0);
    Set(p, mountTransformation, 1);
    On(p, player_Petting);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(Count(304), effects + 1);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- the mount transformation ----

TEST_F(PlayerMount, TransformationArmsTheStageThenMountsThePlayers) {
    Val p = Player(697, 100, 100);
    Val c = Player(698, 140, 100);
    Val stage = Make(1123, 0, 0);
    m_errors = Error_ReportCount();  // the stage object's own set-up is not under test
    // Both alarms are stopped with -1 after the stage is created, so a value found in them later
    // can only come from the script under test.
    frame->Of(stage)[names::alarm][9] = -1;
    frame->Of(stage)[names::alarm][11] = -1;
    // Moth-hunt mode: nothing at all.
    global[g::mothMode][0] = 1;
    frame->Call(set_MountTransformation, 1, Obj(199));
    EXPECT_EQ(ToReal(global[g::player_MountTransformation]), 0);
    EXPECT_EQ(ToReal(frame->Of(stage)[names::alarm][11]), -1);
    global[g::mothMode][0] = 0;

    // The room's first frame: flags and alarms only.
    Set(p, act_Jump, 1);
    // The room's frame count is still 0 here, which selects the arming path. The pressed jump is
    // cleared, the stage remembers the mount, and alarm 11 is set to 5, the frame at which the
    // call is repeated below; the player itself is not mounted yet.
    frame->Call(set_MountTransformation, 1, Obj(199));
    EXPECT_EQ(ToReal(global[g::player_MountTransformation]), 1);
    EXPECT_EQ(Get(p, mountTransformation), 1);
    EXPECT_EQ(Get(p, act_Jump), 0);
    EXPECT_EQ(Get(p, state_MOUNT_ID), -4);
    EXPECT_TRUE(IsObject(frame->Of(stage)[mountTransformationObject], 199));
    EXPECT_EQ(ToReal(frame->Of(stage)[names::alarm][11]), 5);
    EXPECT_EQ(ToReal(frame->Of(stage)[names::alarm][9]), 30);
    EXPECT_TRUE(calls.empty());

    // Five frames on, the stage repeats it: the players mount, nothing is armed.
    global[g::frameCount_Room] = 5;
    // Stopped again so that arming it a second time would show. It has to be still -1 after the
    // call, or the stage would go on repeating the transformation.
    frame->Of(stage)[names::alarm][11] = -1;
    frame->Call(set_MountTransformation, 1, Obj(199));
    EXPECT_TRUE(IsObject(frame->Of(p)[state_MOUNT_ID], 199));
    EXPECT_TRUE(IsObject(frame->Of(c)[state_MOUNT_ID], 199));
    // One entry for two mounted players: control is traded once per transformation, not once per
    // player.
    EXPECT_EQ(calls, (std::vector<std::string>{"tradeControl(0)"}));
    EXPECT_EQ(ToReal(frame->Of(stage)[names::alarm][11]), -1);

    // The next room's entry turns it off: every player gets off.
    calls.clear();
    frame->Call(set_MountTransformation, 0, -4);
    EXPECT_EQ(Get(p, state_MOUNT_ID), -4);
    EXPECT_EQ(Get(c, state_MOUNT_ID), -4);
    EXPECT_EQ(Get(p, mountTransformation), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"tradeControl(0)"}));
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- the bucket link and ride ----

class BucketRide : public PlayerMount {
protected:
    void SetUp() override {
        PlayerMount::SetUp();
        rider = Player(697, 200, 90);
        bucket = Make(220, 200, 100);
        On(bucket, collision_Lists);
        Set(bucket, state_MOUNT_ID, -4);
        Set(bucket, substate_PUSHING, 0);
        Set(bucket, speed_H, 0);
        Set(bucket, move_Accel_H, 0);
        // set_State_BUCKET works on self, so it is called inside With for the rider. It stores the
        // link and puts the rider in state 5.
        for (auto self : frame->With(rider)) frame->Call(set_State_BUCKET, undefined, bucket);
    }
    Val rider, bucket;
};

TEST_F(BucketRide, LinkEntersTestsAndLeaves) {
    EXPECT_EQ(Get(rider, state), 5);
    EXPECT_TRUE(Eq(frame->Of(rider)[state_BUCKET_ID], bucket));
    Val c = Player(698, 300, 90);
    // The companion is put into state 29 by hand, without a bucket link. The check still returns
    // 2, so it goes by state: 5 and 29 both count as riding. Clearing then returns the companion
    // to its own base state, 26, not to 0.
    SetState(c, 29, 26);
    EXPECT_EQ(ToReal(frame->Call(check_State_BUCKET, Obj(1224))), 2);
    On(c, clear_State_BUCKET);
    EXPECT_EQ(Get(c, state), 26);
    On(rider, clear_State_BUCKET);
    EXPECT_EQ(Get(rider, state), 0);
    EXPECT_TRUE(Eq(frame->Of(rider)[state_BUCKET_ID], bucket));  // the link stays
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// The seat is 10 pixels above the bucket's y of 100. From 88 a rider moving up stays at 88, while
// one moving down is set on 90, stopped and marked as grounded.
TEST_F(BucketRide, SeatsAFallingRiderOnly) {
    Set(rider, y, 88);
    Set(rider, speed_V, -1);
    On(rider, player_Bucket);
    EXPECT_EQ(Get(rider, y), 88);
    Set(rider, speed_V, 1);
    Set(rider, onGround, 0);
    On(rider, player_Bucket);
    EXPECT_EQ(Get(rider, y), 90);
    EXPECT_EQ(Get(rider, speed_V), 0);
    EXPECT_EQ(Get(rider, onGround), 1);
    // Without a link only the drop-dash reset runs.
    Set(rider, state_BUCKET_ID, -4);
    Set(rider, y, 88);
    On(rider, player_Bucket);
    EXPECT_EQ(Get(rider, y), 88);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(BucketRide, BouncesOffAWallAndPushesClearAfterALanding) {
    // A wall just past the bucket's right side (its mask spans 200 to 215).
    Make(1132, 217, 100);
    // The bucket's right side is at 215, so a step of 3 would reach 218 and enter the wall at 217.
    // Speeds and accelerations of both are turned round and doubled: 3 becomes -6, 0.5 becomes -1
    // and 1 becomes -2.
    Set(rider, speed_H, 3);
    Set(rider, accel_Move, 0.5);
    Set(bucket, speed_H, 3);
    Set(bucket, move_Accel_H, 1);
    On(rider, player_Bucket);
    EXPECT_EQ(Get(rider, speed_H), -6);
    EXPECT_EQ(Get(rider, accel_Move), -1);
    EXPECT_EQ(Get(bucket, speed_H), -6);
    EXPECT_EQ(Get(bucket, move_Accel_H), -2);
    EXPECT_TRUE(IsTrue(frame->Of(bucket)[substate_PUSHING]));
    EXPECT_TRUE(Heard("sfx(175)"));

    // A landing countdown beside the same wall: pushed left while in reach.
    Set(rider, speed_H, 0);
    Set(bucket, x, 200);
    Set(rider, x, 200);
    // A value of 5 here is a countdown. On the first call the right side, 215, is within 5 pixels
    // of the wall at 217, so the bucket moves to 195; its side is then at 210, and 210 + 5 = 215
    // no longer reaches the wall. The sixth call shows that the countdown stays at 0 once it has
    // run out.
    Set(bucket, substate_PUSHING, 5);
    std::vector<double> xs;
    for (int i = 0; i < 6; ++i) {
        On(rider, player_Bucket);
        xs.push_back(Get(bucket, x));
    }
    // 5-pixel steps while the wall is within 5 pixels, then nothing.
    EXPECT_EQ(xs, (std::vector<double>{195, 195, 195, 195, 195, 195}));
    EXPECT_EQ(Get(rider, x), 195);
    EXPECT_EQ(Get(bucket, substate_PUSHING), 0);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// Each call closes the gap from both ends: the bucket moves 2 pixels towards the rider, 210 to
// 208, and the rider half a pixel towards the bucket, 200 to 200.5. From 202 the remaining 1.5 is
// less than one step, so the bucket lands exactly on 200.5 instead of passing it.
TEST_F(BucketRide, BucketFollowsTheRider) {
    Set(bucket, x, 210);
    On(rider, player_Bucket);
    EXPECT_EQ(Get(bucket, x), 208);
    EXPECT_EQ(Get(rider, x), 200.5);
    Set(bucket, x, 202);
    On(rider, player_Bucket);
    EXPECT_EQ(Get(bucket, x), 200.5);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(BucketRide, TwoRidersSteerTogether) {
    Val mate = Player(698, 200, 90);
    // Player() makes object 698 a companion without control. Two people steering one bucket need
    // both instances to be in control and linked to it.
    Set(mate, isPlayer, 1);
    for (auto self : frame->With(mate)) frame->Call(set_State_BUCKET, undefined, bucket);
    // Opposite directions stop every player's acceleration.
    Set(rider, act_Left, 1);
    Set(mate, act_Right, 1);
    // One player gets only accel_Move and the other only accel_Run, so the two checks cover both
    // variables and both players.
    Set(rider, accel_Move, 1);
    Set(mate, accel_Run, 1);
    On(rider, player_Bucket);
    EXPECT_EQ(Get(rider, accel_Move), 0);
    EXPECT_EQ(Get(mate, accel_Run), 0);
    // One steering alone hands its drive and facing to the idle partner.
    Set(mate, act_Right, 0);
    Set(rider, accel_Move, 0.75);
    Set(rider, move_Direction_H, -1);
    Set(rider, object_Direction, -1);
    On(rider, player_Bucket);
    EXPECT_EQ(Get(mate, accel_Move), 0.75);
    EXPECT_EQ(Get(mate, move_Direction_H), -1);
    EXPECT_EQ(Get(mate, object_Direction), -1);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- the ground-pound landing ----

TEST_F(PlayerMount, GroundPoundLandingEndsThePound) {
    Val p = Player(697, 100, 100);
    SetState(p, 21, 21);
    global[g::player_PauseFrames][0] = 1;
    // The count and the player's height are both read before the landing, since the puff is
    // measured from where the player stood and other effects may already exist.
    double effects = Count(304);
    double feet = Get(p, y);
    On(p, player_GroundPoundLanding);
    EXPECT_EQ(Get(p, state), 0);
    EXPECT_EQ(Get(p, wasGroundPounding), 10);
    EXPECT_EQ(Get(p, substate_GROUNDPOUND_LANDING), 5);
    EXPECT_DOUBLE_EQ(Get(p, squish_XScale), 1.4);
    EXPECT_DOUBLE_EQ(Get(p, squish_YScale), 0.5);
    EXPECT_EQ(ToReal(global[g::player_PauseFrames][0]), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"sfx(348)", "gamepad_Vibrate(1,1,0.2)"}));
    ASSERT_EQ(Count(304), effects + 1);
    std::vector<double> puffs;  // heights of the landing puffs
    // With changes frame->self to each effect in turn. Filtering by sprite 2087 leaves only the
    // landing puffs, so unrelated effects do not disturb the comparison.
    for (auto e : frame->With(Obj(304))) {
        if (Eq(frame->self[sprite_index], frame->AssetRef(REF_SPRITE, 2087))) puffs.push_back(ToReal(frame->self[y]));
    }
    EXPECT_EQ(puffs, std::vector<double>{feet - 2});  // two pixels above the player's origin
    // Whatever the state, everything but the state change still happens.
    SetState(p, 24, 24);
    On(p, player_GroundPoundLanding);
    EXPECT_EQ(Get(p, state), 24);
    EXPECT_EQ(Count(304), effects + 2);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- the jump buffer ----

TEST_F(PlayerMount, JumpBufferCountsAHeldPress) {
    Val p = Player(697, 100, 100);
    std::vector<bool> buffered;
    // Each call adds one to the counter, up to the window of 15. Index 13 is the 14th call, and 14
    // < 15 keeps the press alive; index 14 brings the counter to 15 and ends it. The 16th call
    // shows that the counter stops there.
    for (int i = 0; i < 16; ++i) {
        On(p, player_Buffer_Jump);
        buffered.push_back(IsTrue(frame->Of(p)[hold_Jump_Buffer]));
    }
    EXPECT_TRUE(buffered[0]);
    EXPECT_EQ(Get(p, hold_Jump), 30);  // not rising: no boost left
    EXPECT_TRUE(buffered[13]);
    EXPECT_FALSE(buffered[14]);  // 15 frames held: the press is spent
    EXPECT_EQ(Get(p, buffer_Jump), 15);

    // Paused: the counter holds, the flag is recomputed.
    Set(p, buffer_Jump, 3);
    // The flag was false after the loop, so finding it true shows that it is worked out again from
    // 3 < 15 even though the counter does not move.
    Set(p, isPaused, 1);
    On(p, player_Buffer_Jump);
    EXPECT_EQ(Get(p, buffer_Jump), 3);
    EXPECT_TRUE(IsTrue(frame->Of(p)[hold_Jump_Buffer]));
    Set(p, isPaused, 0);

    // Gliding with a spent press: the window widens and the counter jumps to it.
    Set(p, buffer_Jump, 15);
    Set(p, hold_Jump_Buffer, 0);
    SetState(p, 20, 20);
    On(p, player_Buffer_Jump);
    EXPECT_EQ(Get(p, buffer_Jump), 27);
    EXPECT_FALSE(IsTrue(frame->Of(p)[hold_Jump_Buffer]));

    // Rising fast with a spent press: pinned at the window, boost kept.
    SetState(p, 24, 24);
    Set(p, speed_V, -3);
    Set(p, hold_Jump, 4);
    // The counter starts past the window to show that it is pulled back to 15. The flag set
    // beforehand stays true although 15 is not below 15, so this path leaves the flag alone rather
    // than working it out from the counter.
    Set(p, buffer_Jump, 20);
    Set(p, hold_Jump_Buffer, 1);
    On(p, player_Buffer_Jump);
    EXPECT_EQ(Get(p, buffer_Jump), 15);
    EXPECT_EQ(Get(p, hold_Jump), 4);
    EXPECT_TRUE(IsTrue(frame->Of(p)[hold_Jump_Buffer]));
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- the grapple ----

class Grapple : public PlayerMount {
protected:
    void SetUp() override {
        PlayerMount::SetUp();
        shooter = Player(697, 60, 100);
        point = Make(336, 100, 100);
        tongue = Make(565, 80, 97);
        Set(point, isActive, 0);
        Set(tongue, tracker, shooter);
        Set(tongue, tongueDirection, 1);
        Set(tongue, flower, -4);
        for (kwl::Var* v : {&object_Width, &object_Height, &speed_H, &speed_V}) Set(tongue, *v, 0);
        Set(tongue, direction_V, 1);
        Set(tongue, object_Direction, 1);
        Set(shooter, isHasty, 0);
    }
    // The tongue touches the point; a negative flowerTarget passes none.
    void Touch(double flowerTarget = -1) {
        for (auto t : frame->With(tongue)) {
            for (auto s : frame->With(point)) {
                if (flowerTarget < 0) frame->Call(player_Hue_Grapple);
                else frame->Call(player_Hue_Grapple, flowerTarget);
            }
        }
    }
    Val shooter, point, tongue;
};

// The conditions are added one at a time. A refused touch leaves the point at 0, so the next
// attempt starts from the same place and only the newly met condition can explain the catch.
TEST_F(Grapple, OnlyTheTongueMountsControlledRiderCatches) {
    Touch();
    EXPECT_EQ(Get(point, isActive), 0);  // on foot
    On(shooter, set_Mount, Obj(476));
    Set(shooter, isPlayer, 0);
    Touch();
    EXPECT_EQ(Get(point, isActive), 0);  // the companion's tongue
    Set(shooter, isPlayer, 1);
    Touch();
    EXPECT_EQ(Get(point, isActive), 1);
    EXPECT_EQ(Get(shooter, substate_ATTACK), 1);
    EXPECT_TRUE(Eq(frame->Of(tongue)[flower], point));
    EXPECT_EQ(Get(tongue, tongueDirection), -1);
    EXPECT_EQ(calls, (std::vector<std::string>{"collision_Projectile_Player(1.25,1,0,u)"}));
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Grapple, PullsThenHoldsBelowTheFlower) {
    // Set by hand to skip the catch and its conditions; the shooter needs no mount for the pull
    // itself.
    Set(point, isActive, 1);
    // 20 pixels off in x, 3 in y: only x is pulled, 5 pixels a frame.
    Touch();
    EXPECT_EQ(Get(tongue, x), 85);
    EXPECT_EQ(Get(tongue, y), 97);
    // The shooter is carried by the same 5 pixels as the tongue, from 60 to 65, so the distance
    // between them stays 20.
    EXPECT_EQ(Get(shooter, x), 65);
    EXPECT_EQ(Get(point, isActive), 1);
    // +7 and -7 cancel: arrived, snapped and held.
    Set(tongue, x, 93);
    Set(tongue, y, 107);
    Touch();
    EXPECT_EQ(Get(point, isActive), 3);
    // The hold places the tongue one pixel left of the point and one below it: (100, 100) gives
    // (99, 101).
    EXPECT_EQ(Get(tongue, x), 99);
    EXPECT_EQ(Get(tongue, y), 101);
    EXPECT_EQ(Get(shooter, y), 107);
    EXPECT_EQ(ToReal(frame->Of(point)[sprite_index]), 582);
    // Without a flower target only x is snapped.
    Set(point, sprite_index, frame->AssetRef(REF_SPRITE, 1));
    Set(tongue, y, 140);
    Touch(0);
    EXPECT_EQ(Get(tongue, y), 140);
    EXPECT_EQ(ToReal(frame->Of(point)[sprite_index]), 1);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- prompts and the lock-out ----

TEST_F(PlayerMount, ButtonPromptQueuesTheBindingAboveTheCaller) {
    // The script does not draw; it leaves its request in the queue owned by this object, so the
    // queue has to exist before the first prompt.
    Val prompts = Make(436, 0, 0);
    Set(prompts, queue_ButtonPrompts, frame->Call(fn::ds_queue_create));
    global[g::controls_LastDevice] = 1;
    global[g::binding_Confirm][2] = 11;
    global[g::binding_Jump][2] = 22;
    global[g::binding_Jump][0] = 33;
    // The fractional position shows the rounding: x is queued as 100. The third argument is an
    // offset in y, so -40 gives 50.5 - 40 = 10.5, queued as 10; without it the prompt is queued at
    // 20.
    Val caller = Make(304, 100.7, 50.5);
    for (auto self : frame->With(caller)) {
        frame->Call(player_ButtonPrompt);
        frame->Call(player_ButtonPrompt, 157, 0, -40);
    }
    global[g::controls_LastDevice] = 0;
    for (auto self : frame->With(caller)) frame->Call(player_ButtonPrompt, 157);
    // Each prompt takes three entries, binding, x and y, in that order, so the nine values are
    // three prompts. Argument 157 selects the jump binding, and the default is confirm. Device 1
    // reads slot 2 of the binding and device 0 reads slot 0, hence 22 and then 33 for the same
    // button.
    std::vector<double> queued;
    Val q = frame->Of(prompts)[queue_ButtonPrompts];
    while (ToReal(frame->Call(fn::ds_queue_size, q)) > 0) queued.push_back(ToReal(frame->Call(fn::ds_queue_dequeue, q)));
    EXPECT_EQ(queued, (std::vector<double>{11, 100, 20, 22, 100, 10, 33, 100, 20}));
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(PlayerMount, LockOutHoldsTheFirst32Frames) {
    // Frames count from 0, so 31 is the 32nd and last locked frame and 32 the first free one.
    global[g::frameCount_Room] = 31;
    EXPECT_TRUE(IsTrue(frame->Call(player_LockOut)));
    global[g::frameCount_Room] = 32;
    EXPECT_FALSE(IsTrue(frame->Call(player_LockOut)));
}

}  // namespace

namespace {

// ---- the shell jump and the deflate ----

TEST_F(PlayerMount, ShellJumpBouncesOffThePartnerAndHandsTheMountOver) {
    // The duck starts exactly one mask height, 16 pixels, above its partner, and falls at 2, so it
    // comes down on the partner from above.
    Val duck = Player(697, 100, 84);
    Val partner = Player(698, 100, 100);
    // The list holds copies of the values, but they refer to the same instances, so setting
    // variables through them changes the real players.
    for (const Val& p : {duck, partner}) {
        Set(p, wasWarping, 0);
        Set(p, isDuck, 0);
        Set(p, act_Jump, 0);
    }
    Set(duck, isDuck, 1);
    Set(duck, substate_THROW_PLAYER, 1);
    Set(duck, onGround, 0);
    Set(duck, speed_V, 2);
    Set(partner, onGround, 0);
    // Written straight to the variable, so only the duck rides beforehand and the partner's mount
    // can only come from the shell jump.
    Set(duck, state_MOUNT_ID, Obj(199));  // the duck rides, the partner not
    Set(partner, visible, 1);
    calls.clear();
    On(duck, player_ShellJump);
    EXPECT_TRUE(Heard("action_Jump(1.45)"));
    EXPECT_TRUE(Heard("achievement_Update(4)"));
    EXPECT_TRUE(Heard("sfx(189)"));
    EXPECT_TRUE(Heard("tradeControl(0,u,1)"));
    EXPECT_EQ(Get(duck, substate_THROW_PLAYER), 0);
    EXPECT_TRUE(IsObject(frame->Of(partner)[state_MOUNT_ID], 199));
    EXPECT_FALSE(IsTrue(frame->Of(partner)[visible]));
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// The argument 1 selects a strike from the side. The duck faces left and the partner right, so the
// partner's facing shows whether the strike reached it, both in the air and on the ground.
TEST_F(PlayerMount, ShellJumpSideStrikeMakesThePartnerJump) {
    Val duck = Player(697, 100, 100);
    Val partner = Player(698, 110, 100);
    for (const Val& p : {duck, partner}) {
        Set(p, wasWarping, 0);
        Set(p, isDuck, 0);
    }
    Set(duck, isDuck, 1);
    Set(duck, substate_THROW_PLAYER, 1);
    Set(duck, object_Direction, -1);
    // In the air: only the partner's facing changes.
    Set(duck, onGround, 0);
    calls.clear();
    On(duck, player_ShellJump, 1);
    EXPECT_EQ(Get(partner, object_Direction), -1);
    EXPECT_FALSE(Heard("action_Jump()"));
    // On the ground: the partner is reset and jumps.
    Set(duck, onGround, 1);
    On(duck, player_ShellJump, 1);
    EXPECT_TRUE(Heard("action_Jump()"));
    EXPECT_EQ(Get(partner, state), 0);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// Both conditions are needed: flag_Style must be set and check_LANDING must be 8. The first calls
// have only the second condition, the last call only the first, since 7 is one short.
TEST_F(PlayerMount, DeflatePlaysOnlyWhenDeflating) {
    Val p = Player(697, 100, 100);
    Set(p, flag_Style, 0);
    Set(p, check_LANDING, 8);
    On(p, player_Rirar_Deflate);
    On(p, player_Rirar_Deflate, 0, 1);
    EXPECT_TRUE(calls.empty());
    Set(p, flag_Style, 1);
    On(p, player_Rirar_Deflate);
    EXPECT_EQ(calls, std::vector<std::string>{"sfx(212)"});
    Set(p, check_LANDING, 7);
    On(p, player_Rirar_Deflate);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- movement effects ----

TEST_F(PlayerMount, PuffsAreThrottledByTheCooldown) {
    Val p = Player(697, 100, 100);
    Set(p, effect_Cooldown, 0);
    double before = Count(304);
    // The first call finds the cooldown at 0, makes a puff and sets 8; the second finds 8 and
    // makes none.
    On(p, effect_DirectionChange, "Player"_s, 0);
    On(p, effect_DirectionChange, "Player"_s, 0);
    EXPECT_EQ(Count(304), before + 1);
    EXPECT_EQ(Get(p, effect_Cooldown), 8);
    // A negative force counts as unforced and lengthens the cooldown.
    Set(p, effect_Cooldown, 0);
    // The size of a negative force is added to the usual cooldown: 8 + 8 = 16. A positive force,
    // as in the last call, makes its puff even though the cooldown is still running.
    On(p, effect_Dropdash, "Player"_s, -8);
    EXPECT_EQ(Get(p, effect_Cooldown), 16);
    On(p, effect_Dropdash, "Player"_s, -8);
    EXPECT_EQ(Count(304), before + 2);
    On(p, effect_Dropdash, "Player"_s, 1);
    EXPECT_EQ(Count(304), before + 3);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(PlayerMount, JumpPuffBySpeedAndTarget) {
    Val p = Player(697, 100, 100);
    Val partner = Player(698, 300, 200);
    Set(p, substate_STICKY_FLOOR, 0);
    // The newest puff: the highest instance id.
    auto lastPuff = [&] {
        Val found = -1;
        for (auto e : frame->With(Obj(304))) {
            if (Gt(frame->self[id], found)) found = frame->self[id];
        }
        return found;
    };
    struct Case {
        double speed;
        int sprite;
    };
    // The sprite depends on the speed's size, not its sign: 1.45 is just fast enough for 2084,
    // 1.44 is not and gives 2086, and -2 counts as 2.
    for (const Case& c : {Case{1.45, 2084}, Case{1.44, 2086}, Case{-2, 2084}}) {
        Set(p, speed_H, c.speed);
        On(p, effect_Jump, "Player"_s, p);
        Val puff = lastPuff();
        EXPECT_EQ(ToReal(frame->Of(puff)[sprite_index]), c.sprite) << c.speed;
        EXPECT_EQ(Get(puff, y), Get(p, y) - 2);
    }
    // At the partner: ten pixels above it, with its first alarm at 2.
    On(p, effect_Jump, "Player"_s, Obj(698));
    Val puff = lastPuff();
    EXPECT_EQ(Get(puff, x), 300);
    EXPECT_EQ(Get(puff, y), Get(partner, y) - 10);
    EXPECT_EQ(ToReal(frame->Of(puff)[names::alarm][0]), 2);
    // No target, or a sticky floor: no puff.
    double before = Count(304);
    On(p, effect_Jump, "Player"_s, -4);
    Set(p, substate_STICKY_FLOOR, 1);
    On(p, effect_Jump, "Player"_s, p);
    EXPECT_EQ(Count(304), before);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(PlayerMount, AttackImpactAndSmearPhases) {
    Val p = Player(697, 100, 100);
    Set(p, direction_V, 1);
    On(p, effect_Impact_Attack, 3, 0, 0);
    Val impact;
    for (auto e : frame->With(Obj(304))) impact = frame->self[id];
    EXPECT_EQ(Get(impact, x), 103);  // standing: at its own x plus the offset
    EXPECT_EQ(Get(impact, y), Get(p, y) + 4);  // a quarter of its height below
    std::vector<double> phases;
    Set(p, isSmearing, 0);
    // The phase goes round 1, 2 and back to 0, one step a call. From -1 a step also ends at 0, and
    // the argument 1 below clears both the phase and drawSmear at once, whatever the phase was.
    for (int i = 0; i < 3; ++i) {
        On(p, player_AddSmear);
        phases.push_back(Get(p, isSmearing));
    }
    EXPECT_EQ(phases, (std::vector<double>{1, 2, 0}));
    Set(p, isSmearing, -1);
    On(p, player_AddSmear);
    EXPECT_EQ(Get(p, isSmearing), 0);
    Set(p, isSmearing, 1);
    Set(p, drawSmear, 1);
    On(p, player_AddSmear, 1);
    EXPECT_EQ(Get(p, isSmearing), 0);
    EXPECT_EQ(Get(p, drawSmear), 0);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

}  // namespace

namespace {

// ---- minigame sprites and the push pose ----

TEST_F(PlayerMount, MinigameTurnShowsTheTurnPoseAndFlipsAtThree) {
    Val p = Player(697, 100, 100);
    Set(p, object_Sprite, 1);
    Set(p, isTurning, 5);
    Set(p, object_Direction, 1);
    // The first index of the table is the kind of ride: 0 on foot and 3 for mount 476. The last is
    // the pose, so this is the on-foot sprite for pose 36, read beforehand for comparison.
    Val turnSprite = frame->Of(p)[spriteArray][0][0][36];
    std::vector<double> facing;
    // The turn starts at 5 and drops by one a call. The first call leaves 4 and the old facing;
    // the second reaches 3 and flips it. Later calls must not flip it back, and the turn pose is
    // shown throughout.
    for (int i = 0; i < 5; ++i) {
        On(p, player_Minigame_SetSprite);
        facing.push_back(Get(p, object_Direction));
        EXPECT_EQ(Get(p, object_Sprite), 36);
        EXPECT_TRUE(Eq(frame->Of(p)[sprite_index], turnSprite));
    }
    EXPECT_EQ(facing, (std::vector<double>{1, -1, -1, -1, -1}));
    // Riding: the mounted row of the table.
    On(p, set_Mount, Obj(476));
    Set(p, object_Sprite, 35);
    On(p, player_Minigame_SetSprite);
    EXPECT_TRUE(Eq(frame->Of(p)[sprite_index], frame->Of(p)[spriteArray][3][0][35]));
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(PlayerMount, PushPoseFindsTheWallAheadByItsType) {
    Val p = Player(697, 100, 100);
    Set(p, substate_PUSHING, 0);
    // One pixel past the player's right side, so the two masks do not overlap and the wall is
    // found only by looking ahead in the given direction.
    Val wall = Make(1181, Get(p, bbox_right) + 1, Get(p, y));
    m_errors = Error_ReportCount();  // the collision parent's own set-up is not under test
    // The script returns 0 when it finds a wall to push and 1 when it does not. The pushing value
    // tells the kinds apart: type 0 gives 1 and type 2 gives 2.
    struct Case {
        double type, direction, speed;
        double pushing, result;
    };
    const Case cases[] = {
        {0, 1, 0, 1, 0},   // a hard wall ahead
        {2, 1, 0, 2, 0},   // a soft one
        {5, 1, 0, 0, 1},   // not a wall
        {0, -1, 0, 0, 1},  // facing away: keeps what it had (0)
        {0, 1, 1, 0, 1},   // moving: keeps what it had (0)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Reset for each case because a refused push may keep the earlier value; without this the
        // 2 from the soft wall would carry over.
        Set(p, substate_PUSHING, 0);
        Set(wall, collisionType, c.type);
        // -100 is neither an object index nor the -4 of a player without a mount, so it cannot
        // match the player's state_MOUNT_ID.
        Set(wall, ignoreMount, -100);
        Set(p, speed_H, c.speed);
        Val result = On(p, player_PushPose, c.direction);
        EXPECT_EQ(Get(p, substate_PUSHING), c.pushing);
        EXPECT_EQ(ToReal(result), c.result);
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

}  // namespace

namespace {

TEST_F(PlayerMount, MothPositionGathersEveryoneAndCreatesNoSecondMoth) {
    Val p = Player(697, 10, 10);
    // Two moths at different x positions, both with their masks over the water at 300. Both are
    // expected to get the same starting point, so it has to come from the arguments: 300 + 5 = 305
    // and 200 + 15 = 215.
    Val moths[2] = {Player(495, 300, 200), Player(495, 304, 200)};  // over the water
    Val water = Make(1156, 300, 200);
    Set(water, waterType, 0);
    m_errors = Error_ReportCount();
    Val result = frame->Call(moth_Position, 300, 200);
    EXPECT_EQ(ToReal(result), 1);
    EXPECT_EQ(Get(p, x), 300);
    EXPECT_EQ(Get(p, y), 200);
    EXPECT_EQ(Count(495), 2);
    for (const Val& moth : moths) {
        EXPECT_EQ(Get(moth, flyPointX_Start), 305);
        EXPECT_EQ(Get(moth, flyPointY_Start), 215);
        EXPECT_EQ(Get(moth, isActive), 3);
        EXPECT_EQ(Get(moth, state), 34);  // it starts in plain water
        EXPECT_EQ(ToReal(frame->Of(moth)[sprite_index]), 1328);
    }
    // Water of type 2 leaves the moth flying.
    Set(water, waterType, 2);
    frame->Call(moth_Position, 300, 200);
    EXPECT_EQ(Get(moths[0], state), 0);
    EXPECT_EQ(ToReal(frame->Of(moths[0])[sprite_index]), 1325);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

}  // namespace
