// Player damage and death, healing, the checkpoint respawn and clear, the
// kill plane, doors and the cutscene skip, run in the runner on the stand-in
// package with the scripts of other areas that they call swapped for
// recorders.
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
#include "tests/game/CallRecord.h"
#include "tests/game/BootedRoom.h"
#include "tests/game/ScriptSwap.h"
#include "tests/run/ConsoleCapture.h"

using namespace game;
namespace a = game::assets;

// Makes the runner's own layer_create callable from here; SetUp uses it to make the Objects_Front
// layer.
KWL_BUILTIN(layer_create);

namespace {
// The calls a test watches, in order, each as name(arguments) with "u" for
// an undefined argument.
std::vector<std::string>* g_calls = nullptr;
// What the secret-room check answers while it is swapped.
bool g_secretRoom = false;

using gametest::DescribeCall;
}  // namespace

// A recorder standing in for script `name`: notes the call and its arguments.
#define PDMG_RECORDER(name)                                        \
    KWL_ROUTINE_NAMED(pdmgtest_##name, "pdmgtest_" #name, 0) {     \
        g_calls->push_back(DescribeCall(#name, *this));            \
    }

// The plain name, without the pdmgtest_ prefix, goes into the call text, so a test looks for
// "sound_Damage(u)". The recorders write through g_calls unchecked, so they may run only while a
// fixture's list is attached, between SetUp and TearDown.
PDMG_RECORDER(reset_PlayerState)
PDMG_RECORDER(reset_Piggyback)
PDMG_RECORDER(player_Dismount)
PDMG_RECORDER(sound_Damage)
PDMG_RECORDER(pause_Target)
PDMG_RECORDER(setSprite)
PDMG_RECORDER(gamepad_Vibrate)
PDMG_RECORDER(game_Save)
PDMG_RECORDER(player_Animation)
PDMG_RECORDER(animation_PlayerCoordinates)
PDMG_RECORDER(player_InheritStats)
PDMG_RECORDER(reset_Jump)
PDMG_RECORDER(reset_Walk)
PDMG_RECORDER(player_SpawnDirection)
PDMG_RECORDER(music_Fade)

KWL_ROUTINE_NAMED(pdmgtest_sfx_Play, "pdmgtest_sfx_Play", 9) {
    g_calls->push_back(DescribeCall("sfx_Play", *this));
    // Asking for sound -1 answers -1; any other request answers the fixed handle 77. A script that
    // keeps the answer therefore holds -1 after a stop request and something other than -1 after a
    // start.
    Return(Eq(arg(0), -1) ? -1 : 77);
}

KWL_ROUTINE_NAMED(pdmgtest_player_Damage, "pdmgtest_player_Damage", 2) {
    // Adds the caller's invincibility at the moment of the call, so a test can see whether it was
    // cleared before the damage script ran and not merely afterwards.
    g_calls->push_back(DescribeCall("player_Damage", *this) + " inv=" + std::to_string(ToInt(self[invincibility])));
}

// The answer is the negation of the flag: g_secretRoom true makes the check return false, and that
// is the case the respawn test treats as being in a secret room.
KWL_ROUTINE_NAMED(pdmgtest_check_SecretRoom, "pdmgtest_check_SecretRoom", 2) { Return(!g_secretRoom); }

KWL_ROUTINE_NAMED(pdmgtest_screenTransition, "pdmgtest_screenTransition", 16) {
    g_calls->push_back(DescribeCall("screenTransition", *this));
    // A fixed, recognisable handle. The door test expects to find 55 in the door's transition,
    // which shows that the script stored this result.
    Return(55);
}

namespace {

// Fixture for all the tests here. SetUp loads the package, swaps helper scripts for recorders and
// fills the globals; a test then builds instances with Player, Team, Stage or Make, runs a real
// script on one of them and reads back variables, instance counts and the recorded calls. The
// scripts under test stay real unless a test swaps them itself.
class PlayerDamage : public gametest::BootedRoom {
protected:
    void SetUp() override {
        // Built once, when the first test of the process runs, and reused by each later SetUp.
        static const std::vector<uint8_t> package = BuildPackage(gametest::BarePlayers());
        Load("pdmgtest", package);
        // A fatal assertion in a called function ends only that function, so SetUp has to look for
        // the failure itself before it touches a room that may not have loaded.
        if (HasFatalFailure()) return;
        // Must come before any recorder can run. GoogleTest makes a new fixture object for each
        // test, so the list starts empty.
        g_calls = &calls;
        // This flag outlives the fixture, so a test that sets it would otherwise change the
        // checkpoint tests that run after it.
        g_secretRoom = false;
        // These swaps last until TearDown or an Unswap. player_Damage, player_Heal and the
        // checkpoint, door and cutscene scripts are left out because they are what the tests
        // exercise.
        Swap(reset_PlayerState, pdmgtest_reset_PlayerState);
        Swap(reset_Piggyback, pdmgtest_reset_Piggyback);
        Swap(player_Dismount, pdmgtest_player_Dismount);
        Swap(sound_Damage, pdmgtest_sound_Damage);
        Swap(pause_Target, pdmgtest_pause_Target);
        Swap(setSprite, pdmgtest_setSprite);
        Swap(gamepad_Vibrate, pdmgtest_gamepad_Vibrate);
        Swap(game_Save, pdmgtest_game_Save);
        Swap(player_Animation, pdmgtest_player_Animation);
        Swap(animation_PlayerCoordinates, pdmgtest_animation_PlayerCoordinates);
        Swap(player_InheritStats, pdmgtest_player_InheritStats);
        Swap(reset_Jump, pdmgtest_reset_Jump);
        Swap(reset_Walk, pdmgtest_reset_Walk);
        Swap(player_SpawnDirection, pdmgtest_player_SpawnDirection);
        Swap(music_Fade, pdmgtest_music_Fade);
        Swap(sfx_Play, pdmgtest_sfx_Play);
        Swap(check_SecretRoom, pdmgtest_check_SecretRoom);
        Swap(screenTransition, pdmgtest_screenTransition);
        // The run globals these scripts read, as boot leaves them.
        for (kwl::Global* flag :
             {&g::mode_Minigame, &g::pause_All, &g::option_Gameplay_Hasty, &g::isBonus, &g::isSoulLinked,
              &g::option_Assist_SoulLink, &g::activePlayers, &g::option_Controls_Multiplayer,
              &g::option_Controls_Multiplayer_TagTeam, &g::player_MountTransformation, &g::player_DiedTogether,
              &g::player_Checkpoint, &g::timer_Reset, &g::timer_Part, &g::isBonus_Countdown, &g::roomWarp,
              &g::mode_Randomizer, &g::cutscene, &g::cutscene_Skipped, &g::frameCount_Room,
              &g::gameplay_Player_BothAlive, &g::player_Warping, &g::room_JustStarted, &g::pause_Player}) {
            global[*flag] = 0;
        }
        // What making and respawning players reads, as boot leaves it.
        global[g::option_Assist_Infinite_Jump] = 0;
        global[g::modifier_Chaos_Active][0][0] = 0;
        global[g::option_Gameplay_Particles] = 1;
        global[g::option_Debug_NoPlayer] = 0;
        global[g::ImageGameSpeedMultiplier] = 1;
        global[g::option_Controls_Multiplayer_Order] = 0;
        global[g::array_Characters][1] = "Turtle"_s;
        global[g::array_Characters][0] = "Duck"_s;
        global[g::player_Character][1] = "Turtle"_s;
        global[g::player_Character][0] = "Duck"_s;
        // Each slot holds the object of the opposite player: Player() gives object 697 slot 0 and
        // object 698 slot 1, so slot 1 names 697 and slot 0 names 698.
        global[g::player_Other][1] = frame->AssetRef(REF_OBJECT, 697);
        global[g::player_Other][0] = frame->AssetRef(REF_OBJECT, 698);
        for (int i = 3; i >= 1; --i) global[g::mothMode][i] = -1;
        global[g::mothMode][0] = 0;
        global[g::cutscene_Cinematic] = 0;
        global[g::layer_Screen] = -10000;
        global[g::gravity] = 0.27;
        global[g::gravity_Direction] = 1;
        global[g::cutscene_Animation] = 0;
        global[g::pause_Toggle] = -1;
        global[g::pause_Enemies] = 0;
        global[g::view_X] = 0;
        global[g::view_Y] = 0;
        global[g::view_X2] = 1280;
        global[g::view_Y2] = 720;
        // Entry i is i/60 as a fraction, so entry 30 is 0.5 and entry 60 is 1. The divisor has to
        // be a floating-point value: integer division would make every entry below 60 zero.
        for (int i = 60; i >= 0; --i) global[g::FPS][i] = i / 60.0;
        for (kwl::Global* weather :
             {&g::weather_BackgroundColour, &g::weather_BacklightIntensity, &g::weather_Darkness, &g::weather_Fog,
              &g::weather_Lightning, &g::weather_Rain, &g::weather_Snow, &g::weather_Spotlight, &g::weather_Wind,
              &g::dayNight_Time, &g::isPacifist, &g::isBroke, &g::waterLevel_Y}) {
            global[*weather] = 0;
        }
        global[g::option_Video_ScreenSize] = 1;
        // Unlike the settings around it, this one is a variable of the frame's self instance, not
        // an element of global.
        frame->self[g_Room_WrapH] = 0;
        frame->Call(layer_create, 0, "Objects_Front"_s);
        // Two shared points are the baseline the tests count from: the transformation test goes 2,
        // 1, 0, and both a heal and a checkpoint clear are expected to bring 0 back to 2.
        global[g::player_HP] = 2;
        // Stage 2 keeps the ordinary heal able to save. Stage 1 has its own rule, which the second
        // heal test turns on by changing this value.
        global[g::stageNumber] = 2;
        global[g::HUD_StageNumber] = 2;
        global[g::lives_Minigame] = 3;
        // Far below any height the tests place a player at, so the kill plane matters only where a
        // test lowers it to 500.
        global[g::room_KillPlane] = 9999;
        global[g::array_Events][0] = 5;
        // The door record is {door, x, y}. A first element of -1 means that no door is pending,
        // and the checkpoint respawn then looks at the checkpoint instead.
        global[g::player_Door][2] = 0;
        global[g::player_Door][1] = 0;
        global[g::player_Door][0] = -1;
        // The stage copy keeps the room in element 0, with -4 for no room, and the saved values
        // after it: 1 and 2 are the position, 10 the spotlight and 11 the wind, as the restore
        // test fills them.
        for (int i = 16; i >= 1; --i) global[g::player_Checkpoint_Stage][i] = 0;
        global[g::player_Checkpoint_Stage][0] = -4;
        for (kwl::Global* field :
             {&g::player_Checkpoint_X, &g::player_Checkpoint_Y, &g::player_Checkpoint_BackgroundColour,
              &g::player_Checkpoint_BacklightIntensity, &g::player_Checkpoint_Darkness, &g::player_Checkpoint_Fog,
              &g::player_Checkpoint_Lightning, &g::player_Checkpoint_Rain, &g::player_Checkpoint_Snow,
              &g::player_Checkpoint_Spotlight, &g::player_Checkpoint_Wind, &g::player_Checkpoint_WaterLevel_Y,
              &g::player_Checkpoint_Time, &g::player_Checkpoint_Pacifist, &g::player_Checkpoint_Broke,
              &g::player_Checkpoint_Direction}) {
            global[*field] = 0;
        }
        // Per-player arrays, indexed by the instance's `player` number: 0 for object 697 and 1 for
        // object 698.
        for (int i = 1; i >= 0; --i) {
            global[g::player_MountID][i][0] = -4;
            global[g::player_MountID][i][1] = 0;
            global[g::player_PauseFrames][i] = 0;
            global[g::player_isDead][i] = 0;
            global[g::player_LastDamaged][i] = -4;
        }
        // Runs last, so that reports raised while the room and the globals were being prepared are
        // already in the baseline count and are not blamed on the test.
        Error_ClearLast();
        m_errors = Error_ReportCount();
    }
    void TearDown() override {
        // Destroying the swaps gives the scripts their own routines back. It comes first so that
        // no recorder is still installed once g_calls is null or while the base class takes the
        // room down.
        swaps.clear();
        g_calls = nullptr;
        BootedRoom::TearDown();
    }

    // The swap lives as long as its entry in `swaps`, so a test may add more of them and needs no
    // clean-up of its own.
    void Swap(kwl::Script& script, KwlRoutine recorder) {
        swaps.push_back(std::make_unique<gametest::ScriptSwap>(script, recorder));
    }
    // The script runs its own routine again.
    void Unswap(kwl::Script& script) {
        for (auto it = swaps.begin(); it != swaps.end(); ++it) {
            // Matches by the script's address, not its name. A script that was never swapped is
            // simply not found and nothing happens.
            if (&(*it)->m_script == &script) {
                // Erasing destroys the swap, which restores the script, and invalidates the
                // iterator; the loop must therefore be left at once.
                swaps.erase(it);
                return;
            }
        }
    }
    Val Make(int object, double x, double y) {
        Val inst = frame->Call(fn::instance_create_depth, x, y, 0, frame->AssetRef(REF_OBJECT, object));
        // Every instance gets sprite 1, whatever its object would show by itself, so the tests
        // start from one known sprite.
        frame->Of(inst)[sprite_index] = frame->AssetRef(REF_SPRITE, 1);
        return inst;
    }
    // A player of object 697 (number 0, in control) or 698 (number 1), with
    // every variable these scripts read at rest.
    Val Player(int object, double x, double y) {
        Val p = Make(object, x, y);
        // Set before the two scripts below run, since they work on this instance, and again near
        // the end, so the value holds whatever they leave behind.
        Set(p, isPlayer, object == 697 ? 1 : 0);
        On(p, player_Respawn);
        On(p, collision_Lists);
        for (kwl::Var* v : {&accel_Move, &accel_Run, &accel_Attack, &accel_DropDash, &accel_Deflect,
                            &state_ATTACK_SPIN_REMAINING, &state_CALLBACK_REMAINING, &state_DROPDASH_REMAINING,
                            &substate_CANNON_GROUNDLOCK, &state_SWIM_DIVING, &onIce, &isTurning, &buffer_DropDash,
                            &drawOffset_X, &drawOffset_Y, &buffer_Rebound, &act_Attack, &act_Piggyback,
                            &act_TagTeam, &isMagnetised, &buffer_GroundPound, &substate_CANNON_POUNDLOCK,
                            &onMovingPlatform_TimeOut, &isConveyor, &wasHook, &drawSmear}) {
            // All these resets follow player_Respawn on purpose: they overwrite what it set, so
            // each test starts from the same resting state and states its own differences.
            Set(p, *v, 0);
        }
        for (kwl::Var* v : {&state_CANNON_ID, &state_SWIM_ID}) Set(p, *v, -4);
        Set(p, squish_XScale, 1);
        Set(p, squish_YScale, 1);
        Set(p, accel_Attack_Max, 1);
        Set(p, gravity_Strength, 0.2);
        Set(p, maxSpeed_H, 2);
        for (kwl::Var* v : {&checkpointLockout, &invincibility, &isDead, &isDying, &isMultiplayer_FreeRoam,
                            &isMultiplayer, &isMultiplayer_Tag, &isExposed, &hasCompanion, &isCompanion, &state,
                            &baseState, &lastState, &mountTransformation, &substate_ATTACK, &lock_Pose, &speed_V,
                            &speed_H, &fire_Distance, &fire_Direction_H, &fire_Direction_V, &isAnimating,
                            &substate_THROW_PLAYER, &substate_STICKY_FLOOR, &substate_GROUNDPOUND_LANDING,
                            &onGround, &canRandomize, &act_Up, &act_Jump, &act_Confirm_Hold, &act_Pause,
                            &act_Cancel, &isTurtle, &collisionPause, &hasControl, &timer_PLAYER}) {
            Set(p, *v, 0);
        }
        for (kwl::Var* v : {&state_MOUNT_ID, &tracker_HueTongue, &state_BUCKET_ID, &otherPlayer}) Set(p, *v, -4);
        for (kwl::Var* v : {&sfx_Action, &sfx_Action2, &sfx_Glide}) Set(p, *v, -1);
        Set(p, fire_Distance_Max, 40);
        // The grace time given after an absorbed hit; the mount tests expect to see exactly this
        // 60 in invincibility.
        Set(p, invincibility_Window, 60);
        Set(p, direction_V, 1);
        // Half of this height, 8, enters the expected start height of the hurt actor in the first
        // damage test.
        Set(p, object_Height, 16);
        Set(p, image_alpha, 1);
        // The slot number used for player_isDead, player_PauseFrames and the other per-player
        // globals.
        Set(p, player, object == 697 ? 0 : 1);
        Set(p, isPlayer, object == 697 ? 1 : 0);
        return p;
    }
    // Two partnered players: the one in control (697) and its companion.
    void Team() {
        // Links the two in both directions. Only p1 has control, and only p2 is flagged as the
        // companion; tests that need a partner without that bond clear hasCompanion afterwards.
        p1 = Player(697, 100, 200);
        p2 = Player(698, 80, 200);
        Set(p1, otherPlayer, p2);
        Set(p2, otherPlayer, p1);
        Set(p1, hasCompanion, 1);
        Set(p2, isCompanion, 1);
    }
    // The stage object, holding no death.
    Val Stage() {
        // Placed outside the view and away from the players. Tests read its kill_Target and its
        // alarm 0 to tell a death from a hit that was survived.
        Val s = Make(1123, -100, -100);
        Set(s, soulLink_Frame, 0);
        Set(s, soulLink_Frames, 40);
        // 0 stands for no death held; a death replaces it with the dead player's object.
        Set(s, kill_Target, 0);
        Set(s, guiCollectible_Animation, 0);
        Set(s, guiDirection_H, 1);
        frame->Of(s)[soulLink_Clamp][0] = 0;
        return s;
    }
    void Set(const Val& inst, kwl::Var& v, const kwl::In& value) { frame->Of(inst)[v] = value; }
    double Get(const Val& inst, kwl::Var& v) { return ToReal(frame->Of(inst)[v]); }
    double Dead(int slot) { return ToReal(global[g::player_isDead][slot]); }
    Val Obj(int index) { return frame->AssetRef(REF_OBJECT, index); }
    // Answers -4, the runner's "no instance" value, when none of the object exists. Inside the
    // loop `self` is the instance being visited, which is why its id is read from there.
    Val First(int object) {
        Val found = -4;
        for (auto inst : frame->With(Obj(object))) {
            found = frame->self[id];
            break;
        }
        return found;
    }
    int Count(int object) { return ToInt(frame->Call(fn::instance_number, Obj(object))); }
    // Looks for the exact text anywhere in the list, so order and repeats do not count. Optional
    // arguments that were left out but recorded must be spelled as "u". Older calls still match
    // until a test clears the list.
    bool Heard(const std::string& call) const {
        for (const std::string& c : calls) {
            if (c == call) return true;
        }
        return false;
    }

    std::vector<std::string> calls;
    std::vector<std::unique_ptr<gametest::ScriptSwap>> swaps;
    Val p1, p2;
};

// ---- damage ----

TEST_F(PlayerDamage, HitWithACompanionKnocksOutIntoTheHurtActor) {
    Team();
    Val stage = Stage();
    // Two active players are needed for the knock-out; the lone-player test below shows the same
    // hit as a death.
    global[g::activePlayers] = 2;
    // A non-zero speed makes the speed term visible in the actor's start height: 16 / 2 - 2 = 6
    // above y0, where a player at rest would give 8.
    Set(p1, speed_V, 2);
    double y0 = Get(p1, y);
    On(p1, player_Damage, 0);
    ASSERT_EQ(Count(693), 1);
    Val actor = First(693);
    EXPECT_TRUE(Eq(frame->Of(actor)[collisionTarget], Obj(697)));
    EXPECT_TRUE(Eq(frame->Of(actor)[otherPlayer], p2));
    EXPECT_EQ(Get(actor, startX), 100);
    // y - (partner height / 2 - speed_V) * direction_V
    EXPECT_EQ(Get(actor, startY), y0 - (8 - 2));
    // The player steps back from control; both players get the grace time.
    EXPECT_EQ(Get(p1, isPlayer), 0);
    // A knock-out leaves a grace of 1, not the 60 of invincibility_Window that an absorbed hit
    // gives.
    EXPECT_EQ(Get(p1, invincibility), 1);
    EXPECT_EQ(Get(p2, invincibility), 1);
    // With two active players the knocked-out player's own slot is down.
    EXPECT_EQ(Dead(0), 1);
    EXPECT_EQ(Dead(1), 0);
    EXPECT_EQ(ToReal(global[g::player_DiedTogether]), 93);
    EXPECT_TRUE(Eq(global[g::player_LastDamaged][0], Obj(697)));
    // SetUp left -4 here, so the 0 shows that the hit wrote both slots, not just the victim's.
    EXPECT_EQ(ToReal(global[g::player_LastDamaged][1]), 0);
    // Not a death: the stage holds none and nobody is marked dead.
    EXPECT_EQ(Get(stage, kill_Target), 0);
    EXPECT_EQ(Get(p1, isDead), 0);
    EXPECT_EQ(Get(p1, collisionPause), 0);
    EXPECT_EQ(Errors(), 0) << Error_LastText() << console.text;
}

// The same hit as above with the partner's slot already down. The hurt actor still appears, but
// now the player also dies and the stage takes the death with its alarm at 90.
TEST_F(PlayerDamage, KnockOutWhenThePartnerIsDownKills) {
    Team();
    Val stage = Stage();
    global[g::activePlayers] = 2;
    global[g::player_isDead][1] = 1;
    On(p1, player_Damage, 0);
    EXPECT_EQ(Count(693), 1);
    EXPECT_EQ(Get(p1, isDead), 1);
    EXPECT_TRUE(Eq(frame->Of(stage)[kill_Target], Obj(697)));
    EXPECT_EQ(ToReal(frame->Of(stage)[names::alarm][0]), 90);
    EXPECT_EQ(Errors(), 0) << Error_LastText() << console.text;
}

TEST_F(PlayerDamage, LonePlayerDiesAndArmsTheStageDeathAlarm) {
    Val p = Player(697, 100, 200);
    Val stage = Stage();
    Set(stage, soulLink_Frame, 20);  // mid-animation: the heart faces right
    On(p, player_Damage, 0);
    EXPECT_EQ(Get(p, isDead), 1);
    EXPECT_EQ(Get(p, object_Sprite), 20);
    EXPECT_EQ(Get(p, timer_PLAYER), 1);
    EXPECT_TRUE(Eq(frame->Of(stage)[kill_Target], Obj(697)));
    EXPECT_EQ(ToReal(frame->Of(stage)[names::alarm][0]), 90);
    EXPECT_EQ(Get(stage, soulLink_XScale), 1);
    EXPECT_EQ(ToReal(frame->Of(stage)[soulLink_Clamp][0]), -3);
    // The death leaves this flag set for the respawn, which uses it to decide whether the stage
    // records restart.
    EXPECT_TRUE(IsTrue(global[g::timer_Reset]));
    EXPECT_TRUE(Heard("sound_Damage(u)"));
    EXPECT_TRUE(Heard("pause_Target(1,0,0,10)"));
    EXPECT_TRUE(Heard("reset_PlayerState(u,u,u,u,u,u,u,0)"));
    EXPECT_TRUE(Heard("reset_Piggyback(u,0)"));
    // A dead player takes no further hits.
    calls.clear();
    On(p, player_Damage, 1);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(Errors(), 0) << Error_LastText() << console.text;
}

TEST_F(PlayerDamage, DeathDelayByKindHasteAndMinigame) {
    struct Case {
        const char* what;
        int kind, minigame, lives;
        bool hasty;
        double stageAlarm, directorAlarm;  // -1: not set; alarms keep whole frames
    };
    // The table follows one rule: 90 frames for a lethal hit, three quarters of that for a kill
    // zone (67.5), and 0.375 of either when hasty, giving 33.75 and 25.3125. The alarm keeps the
    // whole part, so 33, 67 and 25 are expected. On the last minigame life the delay of 24 goes to
    // the director's alarm 1 and the stage alarm stays unset.
    const Case cases[] = {
        {"lethal hit", 1, 0, 3, false, 90, -1},
        {"lethal hit, hasty", 1, 0, 3, true, 33, -1}  /* 33.75 */,
        {"kill zone", 2, 0, 3, false, 67, -1}  /* 67.5 */,
        {"kill zone, hasty", 2, 0, 3, true, 25, -1}  /* 25.3125 */,
        {"minigame hit", 0, 1, 3, false, 24, -1},
        {"last minigame life", 0, 3, 1, false, -1, 24},
    };
    Val p = Player(697, 100, 200);
    Val stage = Stage();
    Val director = Make(1208, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One player serves all rows, so the previous death must be undone first: a dead player
        // refuses hits and the row would test nothing.
        Set(p, isDead, 0);
        Set(stage, kill_Target, 0);
        // Both alarms go back to -1, so a row that expects -1 proves that the script left that
        // alarm alone and did not merely inherit a value.
        frame->Of(stage)[names::alarm][0] = -1;
        frame->Of(director)[names::alarm][1] = -1;
        global[g::option_Gameplay_Hasty] = c.hasty;
        global[g::mode_Minigame] = c.minigame;
        global[g::lives_Minigame] = c.lives;
        // The two minigame rows use kind 0 with the same 30 frames and still expect a death, so
        // invincibility does not help there either.
        Set(p, invincibility, 30);  // lethal kinds ignore invincibility
        On(p, player_Damage, c.kind);
        EXPECT_EQ(Get(p, isDead), 1);
        EXPECT_DOUBLE_EQ(ToReal(frame->Of(stage)[names::alarm][0]), c.stageAlarm);
        EXPECT_DOUBLE_EQ(ToReal(frame->Of(director)[names::alarm][1]), c.directorAlarm);
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText() << console.text;
}

TEST_F(PlayerDamage, RefusedHitsChangeNothing) {
    struct Case {
        const char* what;
        kwl::Global* flag;
        kwl::Var* var;
    };
    // Each row names either a global or a player variable and leaves the other null; the loop sets
    // whichever is present and clears it again, so one reason at a time is tested.
    const Case cases[] = {
        {"paused", &g::pause_All, nullptr},
        {"checkpoint lock-out", nullptr, &checkpointLockout},
        {"already dead", nullptr, &isDead},
    };
    Val p = Player(697, 100, 200);
    Val stage = Stage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.flag != nullptr) global[*c.flag] = 1;
        if (c.var != nullptr) Set(p, *c.var, 1);
        calls.clear();
        // Kind 1 with no invincibility would kill an ordinary player, so an empty call list can
        // only come from the condition under test.
        On(p, player_Damage, 1);
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(Get(stage, kill_Target), 0);
        if (c.flag != nullptr) global[*c.flag] = 0;
        if (c.var != nullptr) Set(p, *c.var, 0);
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText() << console.text;
}

TEST_F(PlayerDamage, BonusStageReportsTheHitOnly) {
    Val p = Player(697, 100, 200);
    Val stage = Stage();
    Val countdown = Make(434, 0, 0);
    Set(countdown, playerDamage, 0);
    global[g::isBonus] = 1;
    // In a bonus stage even the lethal kind only marks the countdown object, and the player lives.
    On(p, player_Damage, 1);
    EXPECT_EQ(Get(countdown, playerDamage), 1);
    EXPECT_EQ(Get(p, isDead), 0);
    // An invincible player is not reported and a lethal hit kills it.
    Set(countdown, playerDamage, 0);
    Set(p, invincibility, 30);
    On(p, player_Damage, 1);
    EXPECT_EQ(Get(countdown, playerDamage), 0);
    EXPECT_EQ(Get(p, isDead), 1);
    EXPECT_EQ(Errors(), 0) << Error_LastText() << console.text;
}

TEST_F(PlayerDamage, SharedHealthAndShieldingMountsAbsorbHits) {
    Team();
    Val stage = Stage();
    // A mount transformation loses one shared point, then its last.
    Set(p1, mountTransformation, 1);
    On(p1, player_Damage, 0);
    EXPECT_EQ(ToReal(global[g::player_HP]), 1);
    EXPECT_EQ(Get(p1, isDead), 0);
    EXPECT_EQ(Get(p1, invincibility), 60);
    EXPECT_EQ(Get(p2, invincibility), 60);
    // Removes the grace of the first hit, so the second one is decided by the health that is left.
    Set(p1, invincibility, 0);
    On(p1, player_Damage, 0);
    EXPECT_EQ(ToReal(global[g::player_HP]), 0);
    EXPECT_EQ(Get(p1, isDead), 1);
    EXPECT_EQ(Get(p1, object_Sprite), 14);
    EXPECT_EQ(Get(p1, speed_V), -2.8);
    EXPECT_FALSE(Heard("player_Dismount(1)")) << "a transformation keeps its mount";
    // A shielding mount takes the hit: the rider is knocked off, not hurt.
    Val p = Player(697, 300, 200);
    // Object 199 is the mount that shields; player_DamageToKill answers false for it as well.
    Set(p, state_MOUNT_ID, Obj(199));
    calls.clear();
    On(p, player_Damage, 0, p);
    EXPECT_TRUE(Heard("player_Dismount(1)"));
    EXPECT_EQ(Get(p, isDead), 0);
    EXPECT_EQ(Get(p, invincibility), 60);
    EXPECT_EQ(Errors(), 0) << Error_LastText() << console.text;
}

TEST_F(PlayerDamage, FreeRoamKillZoneIsAnOrdinaryHitWhileBothLive) {
    Team();
    Val stage = Stage();
    global[g::activePlayers] = 2;
    // Free roam turns the kill zone, kind 2, from a death into a knock-out as long as the partner
    // is up.
    Set(p1, isMultiplayer_FreeRoam, 1);
    On(p1, player_Damage, 2);
    EXPECT_EQ(Get(p1, isDead), 0);
    EXPECT_EQ(Count(693), 1) << "knocked out";
    EXPECT_EQ(Get(p1, invincibility), 0) << "the kill zone cancels the grace time";
    EXPECT_EQ(Get(p1, collisionPause), 0);
    // With the partner down, the same hit kills.
    Val p = Player(698, 300, 200);
    Set(p, isMultiplayer_FreeRoam, 1);
    Set(p, otherPlayer, p1);
    On(p, player_Damage, 2, p);
    EXPECT_EQ(Get(p, isDead), 1);
    EXPECT_EQ(Errors(), 0) << Error_LastText() << console.text;
}

TEST_F(PlayerDamage, InvisibleKnockOutCandidateIsSpared) {
    Team();
    Val stage = Stage();
    global[g::activePlayers] = 2;
    // Any other full-strength setup here would knock p1 out. With the alpha at 0.5 there is no
    // hurt actor, no death and not even a grace time.
    Set(p1, image_alpha, 0.5);
    On(p1, player_Damage, 0);
    EXPECT_EQ(Count(693), 0);
    EXPECT_EQ(Get(p1, isDead), 0);
    EXPECT_EQ(Get(p1, invincibility), 0);
    EXPECT_EQ(Errors(), 0) << Error_LastText() << console.text;
}

// player_DamageToKill only answers whether a hit would kill, so no stage object is needed. True
// takes all three: a soul link, no invincibility and no shielding mount. Objects 549 and 1099 are
// mounts that do not shield, 199 is one that does.
TEST_F(PlayerDamage, DamageToKillAsksSoulLinkInvincibilityAndMount) {
    struct Case {
        double inv;
        bool soulLink;
        int mount;
        bool kills;
    };
    const Case cases[] = {{0, true, -4, true},  {0, true, 549, true}, {0, true, 1099, true},
                          {0, true, 199, false}, {5, true, -4, false}, {0, false, -4, false}};
    Val p = Player(697, 100, 200);
    for (const Case& c : cases) {
        Set(p, invincibility, c.inv);
        global[g::isSoulLinked] = c.soulLink;
        // -4 means no mount and must be stored as the plain number; turned into an object
        // reference it would no longer be that value.
        if (c.mount == -4) {
            Set(p, state_MOUNT_ID, -4);
        } else {
            Set(p, state_MOUNT_ID, Obj(c.mount));
        }
        EXPECT_EQ(IsTrue(On(p, player_DamageToKill)), c.kills) << c.inv << " " << c.soulLink << " " << c.mount;
    }
}

// ---- healing ----

TEST_F(PlayerDamage, HealBringsThePartnerBackBesideTheHealer) {
    Team();
    // A player that still has its companion is not healed, as the next test shows, so the bond is
    // cut first.
    Set(p1, hasCompanion, 0);
    Set(p2, image_alpha, 0);
    Set(p2, isDead, 1);
    Set(p2, isMultiplayer, 1);
    global[g::player_isDead][1] = 1;
    global[g::player_HP] = 0;
    // Stands for the hurt actor left by an earlier knock-out; the heal has to remove it.
    Make(693, 0, 0);
    Val healer = Make(1146, 300, 150);
    Val result;
    // player_Heal runs as the healer, with the player to heal as its argument. That is why the
    // partner reappears at the healer's 300, 150 and not beside p1 at 100, 200.
    for (auto h : frame->With(healer)) result = frame->Call(player_Heal, Obj(697));
    EXPECT_EQ(ToReal(result), 1);
    EXPECT_EQ(Count(693), 0);
    EXPECT_EQ(Get(p2, x), 300);
    EXPECT_EQ(Get(p2, y), 150);
    EXPECT_EQ(Get(p2, image_alpha), 1);
    EXPECT_EQ(Get(p2, isCompanion), 1);
    EXPECT_EQ(Get(p2, isDead), 0);
    EXPECT_EQ(Get(p2, hasControl), 0);
    EXPECT_EQ(Dead(1), 0);
    EXPECT_EQ(ToReal(global[g::player_HP]), 2);
    EXPECT_EQ(Get(p1, hasControl), 1);
    EXPECT_TRUE(Heard("player_Animation(s)"));
    // The save happens because SetUp chose stage 2; the next test covers stage 1.
    EXPECT_TRUE(Heard("game_Save(u,u,1)"));
    EXPECT_TRUE(Heard("sfx_Play(183,100,0,u,-1)"));
    EXPECT_FALSE(Heard("sfx_Play(268,95,0)")) << "object 1146 heals silently";
    EXPECT_EQ(Errors(), 0) << Error_LastText() << console.text;
}

TEST_F(PlayerDamage, HealLeavesAPlayerWithItsCompanionAndNeverSavesInStageOne) {
    Team();
    Make(693, 0, 0);
    Val healer = Make(1, 300, 150);
    Val result;
    // Team() left hasCompanion at 1, so the heal answers 0 and saves nothing, yet it still clears
    // the hurt actor.
    for (auto h : frame->With(healer)) result = frame->Call(player_Heal, p1);
    EXPECT_EQ(ToReal(result), 0);
    EXPECT_EQ(Count(693), 0) << "the hurt actors go in every case";
    EXPECT_FALSE(Heard("game_Save(u,u,1)"));
    // Stage 1 before its second event: the event advances and nothing saves.
    Set(p1, hasCompanion, 0);
    global[g::stageNumber] = 1;
    global[g::array_Events][0] = 0;
    // The two extra arguments are animate, 0, and quiet, 1. The list is not cleared between the
    // heals, so the checks for absent calls below cover both of them.
    for (auto h : frame->With(healer)) result = frame->Call(player_Heal, p1, 0, 1);
    EXPECT_EQ(ToReal(result), 1);
    EXPECT_EQ(ToReal(global[g::array_Events][0]), 1);
    EXPECT_FALSE(Heard("game_Save(u,u,1)"));
    EXPECT_FALSE(Heard("player_Animation(s)")) << "animate 0";
    EXPECT_TRUE(Heard("sfx_Play(268,95,0)"));
    EXPECT_FALSE(Heard("sfx_Play(183,100,0,u,-1)")) << "quiet";
    EXPECT_EQ(Errors(), 0) << Error_LastText() << console.text;
}

// ---- animation start and sound clearing ----

TEST_F(PlayerDamage, AnimationStartShowsPlayersAndLiftsHeldActions) {
    // SetUp replaced this script with a recorder; here its real effects on the variables are
    // wanted.
    Unswap(player_Animation);
    Team();
    // p2 starts with direction 1 and invisible, so finding -1 and visible afterwards shows that
    // starting p1's animation also sets up its partner.
    Set(p1, direction_V, -1);
    Set(p2, visible, 0);
    for (kwl::Var* v : {&animation_HoldingAttack, &animation_HoldingJump, &animation_HoldingPiggyback,
                        &animation_HoldingTagTeam, &animation_TagTeam}) {
        Set(p1, *v, 0);
    }
    // Left on by purpose: starting the heal animation has to switch off one that was already
    // flagged.
    Set(p1, animation_TagTeam, 1);
    On(p1, player_Animation, "HEAL"_s);
    EXPECT_EQ(Get(p1, animation_Heal), 1);
    EXPECT_EQ(Get(p1, animation_TagTeam), 0);
    EXPECT_EQ(Get(p1, isAnimating), 1);
    EXPECT_EQ(Get(p2, visible), 1);
    EXPECT_EQ(Get(p2, direction_V), -1);
    EXPECT_EQ(Get(p1, animation_HoldingJump), 1);
    // Any other name starts no flag; active 0 stops the animation.
    On(p1, player_Animation, "NONE"_s, 0);
    EXPECT_EQ(Get(p1, animation_Heal), 0);
    EXPECT_EQ(Get(p1, isAnimating), 0);
    // Clearing sounds stops the glide sound, ended or not, and leaves -1.
    Set(p1, sfx_Glide, 12);
    calls.clear();
    On(p1, player_ClearSounds);
    EXPECT_EQ(Get(p1, sfx_Glide), -1);
    // The stop is a request for sound -1 with the old handle, 12, as its fifth argument.
    EXPECT_TRUE(Heard("sfx_Play(-1,100,0,u,12)"));
    On(p1, player_ClearSounds, 0);
    EXPECT_EQ(Get(p1, sfx_Glide), -1);
    EXPECT_EQ(Errors(), 0) << Error_LastText() << console.text;
}

// ---- checkpoints ----

TEST_F(PlayerDamage, CheckpointRespawnPlacesAndHoldsThePlayer) {
    // Object 698 uses slot 1, hence the checks on element 1 below. The checkpoint marker is tested
    // separately with object 697.
    Val p = Player(698, 10, 10);
    global[g::player_Checkpoint] = 1;
    global[g::player_Checkpoint_X] = 400;
    global[g::player_Checkpoint_Y] = 300;
    global[g::player_Checkpoint_Time] = 7;
    global[g::player_Checkpoint_Rain] = 3;
    global[g::player_Checkpoint_WaterLevel_Y] = 555;
    On(p, player_Checkpoint_Respawn);
    EXPECT_EQ(Get(p, x), 400);
    // The player is set 10 above the checkpoint: 300 - 10 = 290.
    EXPECT_EQ(Get(p, y), 290);
    EXPECT_EQ(Get(p, checkpointLockout), 1);
    EXPECT_EQ(ToReal(global[g::player_PauseFrames][1]), 45);
    EXPECT_EQ(ToReal(global[g::dayNight_Time]), 7);
    EXPECT_EQ(ToReal(global[g::weather_Rain]), 3);
    EXPECT_EQ(ToReal(global[g::waterLevel_Y]), 555);
    EXPECT_TRUE(Heard("player_SpawnDirection(0)"));
    // In randomizer mode the hold is longer.
    global[g::mode_Randomizer] = 1;
    On(p, player_Checkpoint_Respawn);
    EXPECT_EQ(ToReal(global[g::player_PauseFrames][1]), 60);
    // In a secret room the player stays and is held one frame.
    g_secretRoom = true;
    // Moves the player away from the checkpoint's 400 and drops the lock-out, so that staying at
    // 10 and being locked again can both be seen.
    Set(p, x, 10);
    Set(p, checkpointLockout, 0);
    On(p, player_Checkpoint_Respawn);
    EXPECT_EQ(Get(p, x), 10);
    EXPECT_EQ(Get(p, checkpointLockout), 1);
    EXPECT_EQ(ToReal(global[g::player_PauseFrames][1]), 1);
    EXPECT_EQ(Errors(), 0) << Error_LastText() << console.text;
}

TEST_F(PlayerDamage, CheckpointRespawnPrefersAPendingDoorAndRestoresTheStageCopy) {
    Val p = Player(698, 10, 10);
    global[g::player_Checkpoint] = 1;
    global[g::player_Checkpoint_X] = 400;
    global[g::weather_Rain] = 9;
    // A pending door {3, 75, 330} wins over the active checkpoint at 400. Its height is used as it
    // is, without the lift of 10 that a checkpoint gets.
    global[g::player_Door][0] = 3;
    global[g::player_Door][1] = 75;
    global[g::player_Door][2] = 330;
    On(p, player_Checkpoint_Respawn);
    EXPECT_EQ(Get(p, x), 75);
    EXPECT_EQ(Get(p, y), 330);
    EXPECT_EQ(ToReal(global[g::weather_Rain]), 0) << "the weather clears";
    EXPECT_EQ(ToReal(global[g::player_PauseFrames][1]), 1);
    // The saved copy of this room's checkpoint becomes active again.
    global[g::player_Door][0] = -1;
    global[g::player_Checkpoint] = 0;
    // The copy is tagged with the player's current room, which is what marks it as belonging here;
    // SetUp's -4 matches none. Its 480 becomes a y of 470 through the usual lift.
    global[g::player_Checkpoint_Stage][0] = frame->Of(p)[room];
    global[g::player_Checkpoint_Stage][1] = 640;
    global[g::player_Checkpoint_Stage][2] = 480;
    global[g::player_Checkpoint_Stage][10] = 12;  // spotlight
    global[g::player_Checkpoint_Stage][11] = 13;  // wind
    On(p, player_Checkpoint_Respawn);
    EXPECT_EQ(ToReal(global[g::player_Checkpoint]), 1);
    EXPECT_EQ(Get(p, x), 640);
    EXPECT_EQ(Get(p, y), 470);
    EXPECT_EQ(ToReal(global[g::player_Checkpoint_Spotlight]), 12);
    EXPECT_EQ(ToReal(global[g::player_Checkpoint_Wind]), 13);
    EXPECT_EQ(ToReal(global[g::weather_Spotlight]), 12);
    EXPECT_EQ(ToReal(global[g::weather_Wind]), 13);
    EXPECT_EQ(Errors(), 0) << Error_LastText() << console.text;
}

TEST_F(PlayerDamage, CheckpointRespawnRevivalAndTimerReset) {
    Val p = Player(698, 10, 10);
    // A together window open: only this player revives, the window shrinks.
    global[g::player_DiedTogether] = 40;
    global[g::player_isDead][0] = 1;
    global[g::player_isDead][1] = 1;
    On(p, player_Checkpoint_Respawn);
    EXPECT_EQ(Dead(1), 0);
    EXPECT_EQ(Dead(0), 1);
    EXPECT_EQ(ToReal(global[g::player_DiedTogether]), 2);
    // No checkpoint (0) with the timer flagged: the stage records restart.
    global[g::timer_Reset] = 1;
    global[g::timer_Part] = 5;
    global[g::isBroke] = 0;
    On(p, player_Checkpoint_Respawn);
    EXPECT_EQ(ToReal(global[g::timer_Part]), 0);
    // isBroke restarts at 2, not at the 0 it held before the call.
    EXPECT_EQ(ToReal(global[g::isBroke]), 2);
    // A cleared checkpoint (-1) leaves them.
    global[g::player_Checkpoint] = -1;
    // The flag is raised again so that the checkpoint value of -1 is the only difference that can
    // keep timer_Part at 5.
    global[g::timer_Reset] = 1;
    global[g::timer_Part] = 5;
    On(p, player_Checkpoint_Respawn);
    EXPECT_EQ(ToReal(global[g::timer_Part]), 5);
    EXPECT_EQ(Errors(), 0) << Error_LastText() << console.text;
}

TEST_F(PlayerDamage, PlayerOneRespawnMovesOrMakesTheCheckpointMarker) {
    Val p = Player(697, 10, 10);
    global[g::player_Checkpoint] = 1;
    global[g::player_Checkpoint_X] = 400;
    global[g::player_Checkpoint_Y] = 300;
    On(p, player_Checkpoint_Respawn);
    ASSERT_EQ(Count(247), 1) << "none existed: one is made";
    Val marker = First(247);
    EXPECT_EQ(Get(marker, x), 400);
    // 14 above the checkpoint's 300, which is 4 above the player, who stands at 290.
    EXPECT_EQ(Get(marker, y), 286);
    // A near marker is moved onto the player.
    Set(marker, x, 410);
    On(p, player_Checkpoint_Respawn);
    EXPECT_EQ(Count(247), 1);
    EXPECT_EQ(Get(marker, x), 400);
    EXPECT_EQ(Errors(), 0) << Error_LastText() << console.text;
}

TEST_F(PlayerDamage, CheckpointClearWipesTheStageCopyOnlyWhenAsked) {
    global[g::player_Checkpoint] = 1;
    global[g::player_HP] = 0;
    global[g::player_Checkpoint_Stage][0] = 7;
    global[g::player_Checkpoint_Stage][5] = 3;
    // Without an argument the active checkpoint is dropped and the shared health refilled, while
    // the copy kept for the stage survives; passing true wipes that as well.
    frame->Call(player_Checkpoint_Clear);
    EXPECT_EQ(ToReal(global[g::player_Checkpoint]), 0);
    EXPECT_EQ(ToReal(global[g::player_HP]), 2);
    EXPECT_EQ(ToReal(global[g::player_Checkpoint_Stage][0]), 7);
    frame->Call(player_Checkpoint_Clear, true);
    EXPECT_EQ(ToReal(global[g::player_Checkpoint_Stage][0]), -4);
    EXPECT_EQ(ToReal(global[g::player_Checkpoint_Stage][5]), 0);
}

// ---- kill plane ----

TEST_F(PlayerDamage, KillPlaneKillsBelowTheHeightOnly) {
    // With the damage recorded instead of run, the player stays alive and the same instance can be
    // tested at several heights.
    Swap(player_Damage, pdmgtest_player_Damage);
    Val p = Player(697, 100, 500);
    Set(p, y, 500);
    Set(p, invincibility, 30);
    calls.clear();
    // The comparison is strict: at 500 nothing happens, at 501 the player has fallen below. The
    // script returns the height it used, whether or not it kills.
    EXPECT_EQ(ToReal(On(p, player_KillPlane, 500)), 500);
    EXPECT_TRUE(calls.empty()) << "exactly at the height";
    Set(p, y, 501);
    EXPECT_EQ(ToReal(On(p, player_KillPlane, 500, 0)), 500);
    EXPECT_TRUE(calls.empty()) << "kill 0";
    global[g::room_KillPlane] = 500;
    // With no arguments the height comes from room_KillPlane and killing is on.
    EXPECT_EQ(ToReal(On(p, player_KillPlane)), 500);
    ASSERT_EQ(calls.size(), 1u);
    // Invincibility was 30 before the call, so inv=0 shows that the kill plane removes it before
    // it asks for damage of kind 2.
    EXPECT_EQ(calls[0], "player_Damage(2) inv=0");
    calls.clear();
    global[g::cutscene] = 1;
    // A cutscene switches the plane off: the player at 501 is well below the given 100, yet the
    // answer is 9999 and no damage is asked for.
    EXPECT_EQ(ToReal(On(p, player_KillPlane, 100)), 9999);
    EXPECT_TRUE(calls.empty());
}

TEST_F(PlayerDamage, KillPlaneDeathRunsThroughTheRealDamage) {
    Val p = Player(697, 100, 600);
    Val stage = Stage();
    Set(p, invincibility, 30);
    global[g::room_KillPlane] = 500;
    On(p, player_KillPlane);
    EXPECT_EQ(Get(p, isDead), 1);
    // 67 is the delay of a kill zone hit, not the 90 of a lethal one, so this also confirms the
    // kind that reaches player_Damage.
    EXPECT_EQ(ToReal(frame->Of(stage)[names::alarm][0]), 67);
    EXPECT_EQ(Errors(), 0) << Error_LastText() << console.text;
}

// ---- doors and interaction ----

TEST_F(PlayerDamage, DoorEntryNeedsUpReleasedOnceThenEntersEveryone) {
    Team();
    // Entering needs the player on the ground, so the flag is set for p1 here and for p2 before
    // its own attempt.
    Set(p1, onGround, 1);
    Val door = Make(1, 100, 200);
    global[g::frameCount_Room] = 3;
    // Run as the door itself and without arguments, the script prepares the door: locked against a
    // held up, with no transition. The later calls run as a player and pass the door along.
    for (auto d : frame->With(door)) frame->Call(player_Door_Enter);
    EXPECT_EQ(Get(door, holdLock), 1);
    EXPECT_EQ(Get(door, transition), -4);
    global[g::frameCount_Room] = 100;
    // Arriving with up held: nothing until up is released on the door.
    Set(p1, act_Up, 1);
    EXPECT_EQ(ToReal(On(p1, player_Door_Enter, door, 1)), 0);
    EXPECT_EQ(Get(door, holdLock), 1);
    // Paused: not even the lock changes.
    Set(p1, act_Up, 0);
    global[g::pause_All] = 1;
    On(p1, player_Door_Enter, door, 1);
    EXPECT_EQ(Get(door, holdLock), 1);
    global[g::pause_All] = 0;
    On(p1, player_Door_Enter, door, 1);
    EXPECT_EQ(Get(door, holdLock), 0);
    // The companion cannot enter.
    Set(p2, act_Up, 1);
    Set(p2, onGround, 1);
    On(p2, player_Door_Enter, door, 1);
    // The instance number of whoever enters is part of the recorded call, so the text is built
    // from p2 here and from p1 below.
    EXPECT_FALSE(Heard("screenTransition(u,u,u,2302,2302,u,u,6,6,u,u,u,u," + std::to_string(ToInt(p2)) + ",u,u)"));
    EXPECT_EQ(Get(door, isActive), 0);
    // A door without a transition only answers.
    Set(p1, act_Up, 1);
    // The last argument turns the transition off: the script answers 1 for a valid entry and
    // leaves the door inactive.
    EXPECT_EQ(ToReal(On(p1, player_Door_Enter, door, 1, 0)), 1);
    EXPECT_EQ(Get(door, isActive), 0);
    // With the transition: everyone enters, the door runs it.
    On(p1, player_Door_Enter, door, 1);
    EXPECT_EQ(Get(door, isActive), 1);
    EXPECT_EQ(Get(door, transition), 55);
    EXPECT_EQ(Get(p1, state), 25);
    // The companion could not open the door, but it is put into state 25 together with p1.
    EXPECT_EQ(Get(p2, state), 25);
    EXPECT_TRUE(Heard("screenTransition(u,u,u,2302,2302,u,u,6,6,u,u,u,u," + std::to_string(ToInt(p1)) + ",u,u)"));
    // While its transition runs the door ignores everyone.
    calls.clear();
    // State 25 would by itself stop the player from interacting; resetting it leaves the running
    // transition as the reason for the refusal.
    Set(p1, state, 0);
    On(p1, player_Door_Enter, door, 1);
    EXPECT_EQ(Get(door, isActive), 1);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(Errors(), 0) << Error_LastText() << console.text;
}

TEST_F(PlayerDamage, InteractionAndProximityFlags) {
    Team();
    EXPECT_TRUE(IsTrue(On(p1, player_CanInteract)));
    EXPECT_FALSE(IsTrue(On(p2, player_CanInteract)));
    // Each flag is raised alone and lowered again, so every one of them is shown to block by
    // itself.
    for (kwl::Var* busy : {&isDying, &isDead, &isAnimating}) {
        Set(p1, *busy, 1);
        EXPECT_FALSE(IsTrue(On(p1, player_CanInteract)));
        Set(p1, *busy, 0);
    }
    Set(p1, state, 25);
    EXPECT_FALSE(IsTrue(On(p1, player_CanInteract)));
    // p1 is still in state 25 here, so being unable to interact does not take away its proximity
    // flag.
    EXPECT_TRUE(IsTrue(On(p1, player_ProximityFlag)));
    EXPECT_FALSE(IsTrue(On(p2, player_ProximityFlag)));
    // While p1 is throwing its partner, the companion counts for proximity too.
    Set(p1, substate_THROW_PLAYER, 1);
    EXPECT_TRUE(IsTrue(On(p2, player_ProximityFlag)));
}

TEST_F(PlayerDamage, DoorCoordinatesRecordWhereThePlayersAppear) {
    Val p = Player(697, 12, 34);
    // With only the door given, the position is taken from the player running the script. The call
    // further down passes 0, 0 itself and so needs no player.
    EXPECT_EQ(ToReal(On(p, player_Door_Coordinates, 75)), 75);
    EXPECT_EQ(ToReal(global[g::player_Door][0]), 75);
    EXPECT_EQ(ToReal(global[g::player_Door][1]), Get(p, x));
    EXPECT_EQ(ToReal(global[g::player_Door][2]), Get(p, y));
    frame->Call(player_Door_Coordinates, -1, 0, 0);
    EXPECT_EQ(ToReal(global[g::player_Door][0]), -1);
}

// ---- cutscene skip ----

TEST_F(PlayerDamage, CutsceneSkipReadsBothPlayersAndStageClears) {
    Team();
    EXPECT_FALSE(IsTrue(frame->Call(cutscene_HoldToSkip)));
    // Held by the companion, not by the player in control: either of the two can skip.
    Set(p2, act_Jump, 1);
    EXPECT_TRUE(IsTrue(frame->Call(cutscene_HoldToSkip)));
    Set(p2, act_Jump, 0);
    Set(p1, act_Jump, 1);
    Set(p1, act_Pause, 1);
    // With the second argument at 1, jump and pause held together answer 2; with it at 0 the same
    // input gives just a true answer.
    EXPECT_EQ(ToReal(frame->Call(cutscene_HoldToSkip, 0, 1)), 2);
    EXPECT_TRUE(IsTrue(frame->Call(cutscene_HoldToSkip, 0, 0)));
    // Stage 3 tests element 4; once skipped it stays until a recheck.
    global[g::stageNumber] = 3;
    for (int i = 5; i >= 0; --i) global[g::array_StageClears][i] = 0;
    global[g::array_StageClears][4] = 1;
    EXPECT_TRUE(IsTrue(frame->Call(cutscene_SkipCheck)));
    global[g::array_StageClears][4] = 0;
    // The element is 0 again, but the earlier yes is remembered and returned. The call below
    // leaves the first argument undefined and passes 1 as the second, which makes the script test
    // the element anew.
    EXPECT_TRUE(IsTrue(frame->Call(cutscene_SkipCheck)));
    EXPECT_FALSE(IsTrue(frame->Call(cutscene_SkipCheck, undefined, 1)));
}

}  // namespace
