// BV's pose table, method, animation end and draw; the Viraz and Capt. Pipt
// bosses' animation ends and gravity; the Capt. Pipt avatar's end step and
// its mice, stepped whole frames in the storm fight's room.
#include <cmath>
#include <string>
#include <vector>

#include "runner/code/Code_Code.h"
#include "tests/game/CallRecord.h"
#include "tests/game/ScriptSwap.h"
#include "tests/game/StageDraw.h"

using gametest::ScriptSwap;

KWL_BUILTIN(method_get_self);

namespace {

// The sounds played, as calls, and the voice the last one started.
std::vector<std::string> g_sounds;
double g_lastVoice = -1;
// The collision steps the boss's gravity asked for.
std::vector<std::string> g_moves;

}  // namespace

KWL_ROUTINE_NAMED(boss2test_Sfx, "boss2test_Sfx", 9) {
    g_sounds.push_back(gametest::DescribeCall("sfx_Play", *this));
    // A real voice, so that what the caller does with it works as in play.
    if (!IsTrue(Call(fn::audio_exists, arg(0)))) return;
    Val voice = Call(fn::audio_play_sound, arg(0), 0, 0);
    g_lastVoice = ToReal(voice);
    Return(voice);
}

KWL_ROUTINE_NAMED(boss2test_Collision, "boss2test_Collision", 8) {
    g_moves.push_back(gametest::DescribeCall("collision_Actor", *this));
}

KWL_ROUTINE_NAMED(boss2test_SharedStandIn, "boss2test_SharedStandIn", 0) {}

namespace {

constexpr int kCreate = 0;
constexpr int kOther = 7;
constexpr int kDraw = 8;
constexpr int kAnimationEnd = 7;
constexpr int kRoomStart = 4;

double Number(const kwl::In& v) {
    const RValue* r = v.ptr();
    if (Value_Kind(r) == VALUE_UNDEFINED) return NAN;
    if (Value_Kind(r) == VALUE_REF) return Value_RefIndex(r);
    return ToReal(v);
}

class Bosses2 : public StageDraw {
protected:
    void SetUp() override {
        StageDraw::SetUp();
        if (HasFatalFailure()) return;
        g_sounds.clear();
        g_moves.clear();
        sounds = std::make_unique<ScriptSwap>(sfx_Play, boss2test_Sfx);
    }
    void TearDown() override {
        sounds.reset();
        StageDraw::TearDown();
    }
    double N(const Val& inst, const kwl::VarAt& var) { return Number(Of(inst)[var]); }
    void Perform(const Val& inst, int kind, int subtype) {
        for (auto each : frame->With(inst)) frame->Call(fn::event_perform, kind, subtype);
    }
    void AnimationEnd(const Val& inst) { Perform(inst, kOther, kAnimationEnd); }
    // A boss as its room makes it: creation, then the room-start set-up.
    Val Boss(int32_t object) {
        Val boss = Create(100, 100, object);
        Perform(boss, kOther, kRoomStart);
        return boss;
    }
    void CallOn(const Val& inst, const kwl::VarAt& method) {
        for (auto each : frame->With(inst)) frame->CallMethod(frame->self[method]);
    }
    bool Shows(const Val& inst, int32_t sprite) { return Eq(Of(inst)[sprite_index], Spr(sprite)); }

    std::unique_ptr<ScriptSwap> sounds;
};

// ---- BV ----

using BV = Bosses2;

TEST_F(BV, CreationWritesThePoseTableAndFacesTheWayItIsMirrored) {
    Val boss = Create(100, 100, a::oBV);
    Of(boss)[image_xscale] = -2;  // placed mirrored and stretched
    Perform(boss, kCreate, 0);
    EXPECT_EQ(V(boss, object_Direction), -1);
    EXPECT_EQ(V(boss, image_xscale), -1);
    EXPECT_EQ(V(boss, sprite_Pose), 0);
    Val poses = Of(boss)[spriteArray];
    ASSERT_EQ(Length(poses), 13);
    EXPECT_EQ(Number(poses[0][0]), a::kSpriteBVPose0);
    EXPECT_EQ(Number(poses[0][1]), a::kSpriteBVPose0Angry);
    EXPECT_EQ(Number(poses[5][1]), a::kSpriteBVPose5Angry);
    EXPECT_EQ(Length(poses[10]), 1);  // no overlay
    EXPECT_TRUE(IsNumber(Val(poses[11][0])));  // no body: the growth's 0
    EXPECT_EQ(ToReal(poses[11][0]), 0);
    EXPECT_EQ(Number(poses[11][1]), a::kSpriteBVPlainOverlay);
    EXPECT_EQ(Number(poses[12][0]), a::kSpriteBVPose12);
}

// The pose follows the body sprite; a change restarts the animation; the
// mask is the first pose's body whatever the pose.
TEST_F(BV, ThePoseFollowsTheSpriteTheDirectorChose) {
    struct Case {
        double pose;
        int32_t sprite;
        double wantPose;
        double wantFrame;
    } cases[] = {
        {0, a::kSpriteBVPose0, 0, 3},              // unchanged: the frame stays
        {0, a::kSpriteBVPose12, 12, 0},            // a new body: its row, from frame 0
        {3, a::kSpriteBVPose2, 2, 0},              // found above the current row
        {5, a::kSpriteBVPose5Angry, 5, 0},         // an overlay is no body: the row stays, frame 0
        {4, a::kSpriteBVPlainOverlay, 4, 0},       // row 11's body is no sprite
    };
    Val boss = Boss(a::oBV);
    for (const Case& c : cases) {
        Of(boss)[sprite_Pose] = c.pose;
        Of(boss)[sprite_index] = Spr(c.sprite);
        Of(boss)[image_index] = 3;
        Of(boss)[mask_index] = Spr(kBox);
        CallOn(boss, boss_Pose);
        EXPECT_EQ(V(boss, sprite_Pose), c.wantPose) << c.sprite;
        EXPECT_EQ(V(boss, image_index), c.wantFrame) << c.sprite;
        EXPECT_EQ(N(boss, mask_index), a::kSpriteBVPose0) << c.sprite;
    }
}

TEST_F(BV, AnimationEndsLoopOrChainThePoses) {
    struct Case {
        int32_t ended;
        double pose;
        int32_t wantSprite;
        double wantPose;
        double wantFrame;
    } cases[] = {
        {a::kSpriteBVPose9, 9, a::kSpriteBVPose0, 0, 0},
        {a::kSpriteBVPose12, 12, a::kSpriteBVPose4, 4, 0},
        {a::kSpriteBVPose3, 3, a::kSpriteBVPose2, 2, 0},
        {a::kSpriteBVPose2, 2, a::kSpriteBVPose2, 2, 6},
        {a::kSpriteBVPose6, 6, a::kSpriteBVPose6, 6, 16},
        {a::kSpriteBVPose7, 7, a::kSpriteBVPose7, 7, 12},
        {a::kSpriteBVPose8, 8, a::kSpriteBVPose8, 8, 16},
        {a::kSpriteBVPose5, 5, a::kSpriteBVPose5, 5, 0},  // not listed: it loops
        {a::kSpriteBVPose1, 0, a::kSpriteBVPose1, 1, 0},  // not listed, a new sprite: its pose
    };
    Val boss = Boss(a::oBV);
    for (const Case& c : cases) {
        Of(boss)[sprite_Pose] = c.pose;
        Of(boss)[sprite_index] = Spr(c.ended);
        Of(boss)[image_index] = 0;
        AnimationEnd(boss);
        EXPECT_TRUE(Shows(boss, c.wantSprite)) << c.ended;
        EXPECT_EQ(V(boss, sprite_Pose), c.wantPose) << c.ended;
        EXPECT_EQ(V(boss, image_index), c.wantFrame) << c.ended;
    }
}

// The body is drawn, and over it the pose's overlay while the boss is
// angry; the pose without an overlay draws its body alone.
TEST_F(BV, DrawsTheAngryOverlayOverTheBody) {
    struct Case {
        double pose;
        double angry;
        int32_t seen;
    } cases[] = {
        {5, 0, a::kSpriteBVPose5},
        {5, 1, a::kSpriteBVPose5Angry},
        {10, 1, a::kSpriteBVPose10},
    };
    Val boss = Boss(a::oBV);
    Val poses = Of(boss)[spriteArray];
    for (const Case& c : cases) {
        Of(boss)[sprite_Pose] = c.pose;
        Of(boss)[sprite_index] = poses[c.pose][0];
        Of(boss)[image_index] = 0;
        Of(boss)[isAngry] = c.angry;
        Of(boss)[drawOffset_X] = 20;
        Of(boss)[drawOffset_Y] = 10;
        Of(boss)[drawSquish_X] = 1;
        Of(boss)[drawSquish_Y] = 1;
        Of(boss)[drawAlpha] = 1;
        const int32_t s = DrawnOn(boss, kDraw, 0, 48, 32);
        // Drawn round the draw's x (20): 12 to 28 across.
        EXPECT_NEAR(Red(s, 20, 18), FillRed(c.seen), 0.01) << c.pose << " angry " << c.angry;
        EXPECT_NEAR(Red(s, 10, 18), 0, 0.01);  // left of the sprite: nothing
        EXPECT_NEAR(Red(s, 30, 18), 0, 0.01);  // right of it: nothing
        Surface_Free(s, true);
    }
}

// ---- Viraz ----

using Viraz = Bosses2;

TEST_F(Viraz, TheRoarStartsOnceAndPlaysThreeTimes) {
    Val boss = Boss(a::oViraz);
    Of(boss)[sprite_index] = Spr(a::kSpriteVirazIdle);
    Of(boss)[image_index] = 4;
    AnimationEnd(boss);
    EXPECT_TRUE(Shows(boss, a::kSpriteVirazRoar));
    EXPECT_EQ(V(boss, image_index), 0);
    EXPECT_EQ(V(boss, roar), 1);
    EXPECT_EQ(g_sounds, std::vector<std::string>{"sfx_Play(112,100,0,1,u,u,u,u,0.8)"});
    AnimationEnd(boss);
    AnimationEnd(boss);
    EXPECT_EQ(V(boss, roar), 3);
    EXPECT_TRUE(Shows(boss, a::kSpriteVirazRoar));
    AnimationEnd(boss);
    EXPECT_TRUE(Shows(boss, a::kSpriteVirazIdle));
    // Idle again with the roar done: no second roar.
    AnimationEnd(boss);
    EXPECT_TRUE(Shows(boss, a::kSpriteVirazIdle));
    EXPECT_EQ(V(boss, roar), 3);
    EXPECT_EQ(g_sounds.size(), 1u);
}

TEST_F(Viraz, TheHoverLoopsFromItsThirdFrameAndTheTouchDownLands) {
    Val boss = Boss(a::oViraz);
    Of(boss)[sprite_index] = Spr(a::kSpriteVirazHover);
    Of(boss)[image_index] = 5;
    AnimationEnd(boss);
    EXPECT_EQ(V(boss, image_index), 2);
    EXPECT_TRUE(Shows(boss, a::kSpriteVirazHover));
    Of(boss)[sprite_index] = Spr(a::kSpriteVirazTouchDown);
    AnimationEnd(boss);
    EXPECT_TRUE(Shows(boss, a::kSpriteVirazLand));
}

// The laugh's end sends every director to the boss's exit.
TEST_F(Viraz, TheLaughSendsTheDirectorsToTheExit) {
    Val one = Create(0, 0, a::oCutscene_Boss5);
    Val two = Create(0, 0, a::oCutscene_Boss5);
    Of(one)[scene_Time] = 150;
    Of(two)[scene_Time] = 400;
    Val boss = Boss(a::oViraz);
    Of(boss)[sprite_index] = Spr(a::kSpriteVirazLaugh);
    AnimationEnd(boss);
    EXPECT_TRUE(Shows(boss, a::kSpriteVirazIdle));
    EXPECT_EQ(V(one, scene_Time), 9819);
    EXPECT_EQ(V(two, scene_Time), 9819);
}

// The roar's start ends the day-and-night controller's wait at once: with
// lightning about, its end step flashes in the same call.
TEST_F(Viraz, TheRoarMakesTheSkyFlashAtOnce) {
    global[g::weather_Lightning] = 1;
    global[g::option_Gameplay_Flashes] = 1;
    Val sky = Create(0, 0, a::oDayNight);
    Of(sky)[countdown] = 200;
    Of(sky)[isFlashing] = 0;
    Val boss = Boss(a::oViraz);
    Of(boss)[sprite_index] = Spr(a::kSpriteVirazIdle);
    AnimationEnd(boss);
    EXPECT_GT(V(sky, isFlashing), 0);
    EXPECT_NE(V(sky, countdown), 200);
}

// ---- Capt. Pipt ----

using CaptPipt = Bosses2;

TEST_F(CaptPipt, TheAngryTurnHoldsThenCalmsAndJumps) {
    Val boss = Boss(a::oCaptPipt);
    // The director starts the turn; a crouch ending now does not jump.
    Of(boss)[isAngry] = 5;
    Of(boss)[sprite_index] = Spr(a::kSpritePiptCrouch);
    Of(boss)[image_index] = 2;
    AnimationEnd(boss);
    EXPECT_TRUE(Shows(boss, a::kSpritePiptAngry));
    EXPECT_EQ(V(boss, image_index), 0);
    EXPECT_EQ(V(boss, pause_Action), 30);
    EXPECT_EQ(V(boss, isAngry), 6);
    EXPECT_TRUE(g_sounds.empty());
    // Not yet counted down: nothing.
    Of(boss)[pause_Action] = 1;
    AnimationEnd(boss);
    EXPECT_TRUE(Shows(boss, a::kSpritePiptAngry));
    EXPECT_EQ(V(boss, isAngry), 6);
    Of(boss)[pause_Action] = 0;
    AnimationEnd(boss);
    EXPECT_TRUE(Shows(boss, a::kSpritePiptCrouch));
    EXPECT_EQ(V(boss, pause_Action), 600);
    EXPECT_EQ(V(boss, isAngry), 0);
    EXPECT_EQ(g_sounds, std::vector<std::string>{"sfx_Play(95,90,0,u,u,u,u,u,u)"});
    // Calm: the crouch's end jumps.
    AnimationEnd(boss);
    EXPECT_TRUE(Shows(boss, a::kSpritePiptJump));
    EXPECT_DOUBLE_EQ(V(boss, speed_V), -2.8);
    EXPECT_EQ(V(boss, pause_Action), 15);
    ASSERT_EQ(g_sounds.size(), 2u);
    EXPECT_EQ(g_sounds[1], "sfx_Play(351,90,0,u,u,u,u,u,u)");
}

TEST_F(CaptPipt, TheHoverStartsWithItsLoopingSound) {
    Val boss = Boss(a::oCaptPipt);
    Of(boss)[sprite_index] = Spr(a::kSpritePiptHoverStart);
    Of(boss)[sfx_Action] = 12;
    Of(boss)[isActive] = 2;
    Of(boss)[canHover] = 0;
    AnimationEnd(boss);
    EXPECT_TRUE(Shows(boss, a::kSpritePiptHover));
    EXPECT_EQ(V(boss, canHover), 1);
    EXPECT_EQ(V(boss, saved_canHover), 1);
    EXPECT_DOUBLE_EQ(V(boss, hover_Timer_Max), 0.5);
    EXPECT_EQ(g_sounds, std::vector<std::string>{"sfx_Play(97,100,1,1,12,u,u,u,u)"});
    EXPECT_EQ(V(boss, sfx_Action), g_lastVoice);
    EXPECT_EQ(V(boss, isActive), 3);
    // Other sprites change nothing.
    Of(boss)[sprite_index] = Spr(a::kSpritePiptJump);
    AnimationEnd(boss);
    EXPECT_TRUE(Shows(boss, a::kSpritePiptJump));
    EXPECT_EQ(V(boss, isActive), 3);
}

TEST_F(CaptPipt, GravityAddsUpToTheFallingLimitThenMoves) {
    ScriptSwap moves(collision_Actor, boss2test_Collision);
    Val boss = Boss(a::oCaptPipt);
    const double cases[][2] = {{3.9, 4}, {-2.8, -2.53}, {6, 4}};
    for (const auto& c : cases) {
        Of(boss)[speed_V] = c[0];
        CallOn(boss, bossGravity);
        EXPECT_NEAR(V(boss, speed_V), c[1], 1e-12) << c[0];
    }
    ASSERT_EQ(g_moves.size(), 3u);
    EXPECT_EQ(g_moves[0], "collision_Actor(u,u,u,u,u,u,u,1)");
}

// ---- the Capt. Pipt avatar ----

// The storm fight's room with its placed avatar and floor, the view around
// them, one living player, the storm and the stage event put away.
class Avatar : public Bosses2 {
protected:
    // The first player and the player batcher the room places for the fight
    // are left out: the tests make the player they steer with.
    game::PackageOptions Options() override {
        game::PackageOptions options = gametest::BarePlayers();
        options.leftOutIds.insert(kFightPlayer);
        options.leftOutIds.insert(kFightPlayerBatcher);
        options.leftOutIds.insert(kFightRuzovaAvatar);
        return options;
    }
    void SetUp() override {
        Bosses2::SetUp();
        if (HasFatalFailure()) return;
        Room_End(false);
        Room_Start(a::s43, false);
        ASSERT_NE(CurrentRoom, nullptr);
        PlainPlayerFrame();
        for (int32_t object : {a::oVirazStorm, a::oEvent_s43_Lightning, a::oCutscene_Boss6, a::oPlayer_Devidoza,
                               a::oPlayer_Ruzova}) {
            for (auto each : frame->With(Obj(object))) frame->Call(fn::instance_destroy);
        }
        avatar = frame->Call(fn::instance_find, Obj(a::oPlayer_CaptPipt), 0);
        viewX = V(avatar, x) - kAvatarIntoView;
        floorInst = kwl::Frame::AssetRef(REF_INSTANCE, kFloor);
        ASSERT_TRUE(Active(floorInst));
        floorLine = V(floorInst, bbox_top) + 3;
        viewY = floorLine - kFloorBelowView;
        SetView(viewX, viewY);
        ASSERT_TRUE(Active(avatar));
        // Its animation end (shared with the other avatar) stays out of these
        // frames: the poses stand still.
        Of(avatar)[image_speed] = 0;
        one = Steerer(0);
        Step(40);  // fallen to the floor
        ASSERT_EQ(V(avatar, y), floorLine);
        ASSERT_TRUE(IsTrue(Of(avatar)[onGround]));
        g_sounds.clear();
    }
    // A player with its actions and locks released.
    Val Steerer(int number) {
        Val p = Player(0, 0, number);
        for (kwl::Var* v : {&act_Left, &act_Right, &act_Up, &act_Down, &act_Jump, &act_Attack,
                                    &hold_Jump_Lock, &hold_Attack_Lock}) {
            Of(p)[*v] = 0;
        }
        return p;
    }
    // Steered from now on, standing still and unhurried.
    void Steered() {
        Of(avatar)[isActive] = 1;
        Of(avatar)[mouseSpawner] = -100000;  // no mice unless a test wants them
    }
    void Hold(const Val& p, const kwl::VarAt& action, double held = 1) { Of(p)[action] = held; }
    // Standing in the air, falling from rest.
    void InTheAir(double height = 200) {
        Of(avatar)[y] = floorLine - height;
        Of(avatar)[onGround] = 0;
        Of(avatar)[speed_V] = 0;
    }
    double Mice() { return ToReal(frame->Call(instance_number, Obj(kMouse))); }

    static constexpr int32_t kFloor = 143907;
    static constexpr int32_t kFightPlayer = 143990;
    static constexpr int32_t kFightPlayerBatcher = 143991;
    static constexpr int32_t kFightRuzovaAvatar = 143992;
    // How far into the view the avatar stands.
    static constexpr double kAvatarIntoView = 120;
    // How far the floor line lies below the view's top.
    static constexpr double kFloorBelowView = 191;
    // The view's left and top edges.
    double viewX = 0, viewY = 0;
    static constexpr int32_t kMouse = a::kTrackReplacement;
    Val avatar, floorInst, one;
    double floorLine = 0;
};

TEST_F(Avatar, TheRoomPlacesItInactiveWithItsOwnValues) {
    EXPECT_EQ(V(avatar, hp), 4);
    EXPECT_EQ(V(avatar, mouseSpawner), -90);
    EXPECT_EQ(V(avatar, isActive), 0);
    EXPECT_EQ(V(avatar, pause_Action), 0);
    EXPECT_EQ(V(avatar, speed_Jump_Add), 0);
    EXPECT_EQ(V(avatar, object_Direction), 1);
    // Inactive: it came down and stands, and releases no mice.
    EXPECT_TRUE(Shows(avatar, a::kSpritePiptAvatarStand));
    EXPECT_EQ(Mice(), 0);
    EXPECT_EQ(V(avatar, drawOffset_Y), floorLine);
}

// The contact methods are bound to the avatar under the names the game gives
// them (a stand-in where the game has none yet).
TEST_F(Avatar, BindsTheSharedContactMethods) {
    for (const char* name : {"kwl_Script_attackOutcome@kwl_Object_oPlayer_CaptPipt_Create_0",
                             "kwl_Script_vibrateController@kwl_Object_oPlayer_CaptPipt_Create_0"}) {
        if (CompiledCode_Find(name) == nullptr) {
            CompiledCode_Register(name, reinterpret_cast<void*>(&boss2test_SharedStandIn), kRoutineStyleScript);
        }
    }
    Val fresh = Create(300, 600, a::oPlayer_CaptPipt);
    for (kwl::Var* method : {&attackOutcome, &vibrateController}) {
        Val bound = Of(fresh)[*method];
        ASSERT_TRUE(IsTrue(frame->Call(fn::is_method, bound)));
        EXPECT_EQ(ToReal(frame->Call(method_get_self, bound)), V(fresh, id));
    }
}

// With the menu open nothing happens; paused, only a steered avatar's
// hit-stop counts down.
TEST_F(Avatar, TheMenuAndThePauseHoldIt) {
    struct Case {
        bool menu;
        double active;
        double wantImpact;
    } cases[] = {{true, 1, 5}, {false, 0, 5}, {false, 1, 4}};
    for (const Case& c : cases) {
        Val menu = c.menu ? Create(0, 0, a::oMenu) : Val(kwl::noone);
        global[g::pause_All] = c.menu ? 0 : 1;
        Of(avatar)[isActive] = c.active;
        Of(avatar)[pause_Impact] = 5;
        InTheAir();
        Of(avatar)[drawFlashes] = 3;
        Of(avatar)[drawOffset_Y] = -1;
        Hold(one, act_Right);
        for (auto each : frame->With(avatar)) frame->Call(fn::event_perform, 3, 2);
        EXPECT_EQ(V(avatar, pause_Impact), c.wantImpact) << c.menu << c.active;
        EXPECT_EQ(V(avatar, y), floorLine - 200);
        EXPECT_EQ(V(avatar, drawFlashes), 3);
        EXPECT_EQ(V(avatar, drawOffset_Y), -1);
        EXPECT_EQ(V(avatar, speed_H), 0);
        if (c.menu) frame->Call(fn::instance_destroy, menu);
        global[g::pause_All] = 0;
    }
}

// Standing takes the gravity and lands again without a squash; a fast
// landing squashes; the white flash counts down.
TEST_F(Avatar, ItLandsOnTheFloorLine) {
    Of(avatar)[drawFlashes] = 2;
    Of(avatar)[squish_XScale] = 1;  // the set-up's landing has eased off
    Of(avatar)[squish_YScale] = 1;
    Step();
    EXPECT_EQ(V(avatar, y), floorLine);
    EXPECT_EQ(V(avatar, speed_V), 0);
    EXPECT_EQ(V(avatar, drawSquish_Y), 1);
    EXPECT_EQ(V(avatar, drawFlashes), 1);
    Of(avatar)[y] = floorLine - 2;
    Of(avatar)[speed_V] = 3;
    Of(avatar)[onGround] = 0;
    Step();
    EXPECT_EQ(V(avatar, y), floorLine);
    EXPECT_EQ(V(avatar, speed_V), 0);
    EXPECT_DOUBLE_EQ(V(avatar, drawSquish_Y), 0.8);
    EXPECT_FLOAT_EQ(V(avatar, drawSquish_X), 1.2);  // through image_xscale, a float
    EXPECT_EQ(V(avatar, drawFlashes), 0);
}

// From rest it speeds up by 0.2, then 0.1 a frame to 2.175; let go, it
// brakes by 0.1 a frame and stops below 0.2.
TEST_F(Avatar, ItRunsUpToItsTopSpeedAndBrakes) {
    Steered();
    Hold(one, act_Right);
    std::vector<double> seen;
    for (int i = 0; i < 22; ++i) {
        Step();
        seen.push_back(V(avatar, speed_H));
    }
    EXPECT_NEAR(seen[0], 0.2, 1e-9);
    EXPECT_NEAR(seen[1], 0.3, 1e-9);
    EXPECT_NEAR(seen[19], 2.1, 1e-9);
    EXPECT_DOUBLE_EQ(seen[20], 2.175);
    EXPECT_DOUBLE_EQ(seen[21], 2.175);
    EXPECT_TRUE(Shows(avatar, a::kSpritePiptAvatarRun));
    Hold(one, act_Right, 0);
    seen.clear();
    for (int i = 0; i < 22; ++i) {
        Step();
        seen.push_back(V(avatar, speed_H));
    }
    EXPECT_NEAR(seen[0], 2.075, 1e-9);
    EXPECT_NEAR(seen[19], 0.175, 1e-9);
    EXPECT_EQ(seen[20], 0);
    EXPECT_TRUE(Shows(avatar, a::kSpritePiptAvatarStand));
}

// A jump needs a fresh press on the ground; held, it boosts for 15 frames;
// let go, the boost is over for good; held through the landing, no new jump.
TEST_F(Avatar, AHeldJumpBoostsAndANewJumpNeedsAFreshPress) {
    Steered();
    Hold(one, act_Jump);
    Step();
    EXPECT_NEAR(V(avatar, speed_V), -4.2 + 0.27, 1e-9);
    EXPECT_EQ(V(avatar, speed_Jump_Add), 15);
    EXPECT_EQ(g_sounds, std::vector<std::string>{"sfx_Play(184,100,0,0.6,u,u,u,u,u)"});
    EXPECT_TRUE(Shows(avatar, a::kSpritePiptAvatarRise));
    Step();
    EXPECT_NEAR(V(avatar, speed_V), -4.2 + 0.27 - 0.15 + 0.27, 1e-9);
    EXPECT_EQ(V(avatar, speed_Jump_Add), 14);
    Hold(one, act_Jump, 0);
    Step();
    EXPECT_EQ(V(avatar, speed_Jump_Add), 0);
    double before = V(avatar, speed_V);
    Hold(one, act_Jump);  // pressed again in the air
    Step();
    EXPECT_NEAR(V(avatar, speed_V), before + 0.27, 1e-9);
    EXPECT_EQ(V(avatar, speed_Jump_Add), 0);
    for (int i = 0; i < 80 && !IsTrue(Of(avatar)[onGround]); ++i) Step();
    ASSERT_TRUE(IsTrue(Of(avatar)[onGround]));
    Step(3);  // still held
    EXPECT_EQ(V(avatar, y), floorLine);
    EXPECT_EQ(g_sounds.size(), 1u);
    Hold(one, act_Jump, 0);
    Step();
    Hold(one, act_Jump);
    Step();
    EXPECT_LT(V(avatar, y), floorLine);
    EXPECT_EQ(g_sounds.size(), 2u);
}

// The strike pose by the vertical input, on the ground and in the air; it
// takes its own mask and plays from 0.12 s into the strike sound.
TEST_F(Avatar, TheStrikePoseFollowsTheVerticalInput) {
    struct Case {
        bool ground;
        double up, down;
        int32_t want;
    } cases[] = {
        {true, 1, 0, a::kSpritePiptAvatarStrikeUp},     {true, 0, 0, a::kSpritePiptAvatarStrike},
        {true, 0, 1, a::kSpritePiptAvatarStrike},       {false, 1, 0, a::kSpritePiptAvatarStrikeUpAir},
        {false, 0, 0, a::kSpritePiptAvatarStrikeAir},   {false, 0, 1, a::kSpritePiptAvatarStrikeDown},
    };
    Steered();
    for (const Case& c : cases) {
        Of(avatar)[pause_Action] = 0;
        Of(avatar)[collisionPause] = 20;
        Of(one)[hold_Attack_Lock] = 0;
        if (c.ground) {
            Of(avatar)[y] = floorLine;
            Of(avatar)[onGround] = 1;
            Of(avatar)[speed_V] = 0;
        } else {
            InTheAir();
        }
        Hold(one, act_Up, c.up);
        Hold(one, act_Down, c.down);
        Hold(one, act_Attack);
        g_sounds.clear();
        for (auto each : frame->With(avatar)) frame->Call(fn::event_perform, 3, 2);
        EXPECT_TRUE(Shows(avatar, c.want)) << c.ground << c.up << c.down;
        EXPECT_EQ(N(avatar, mask_index), c.want);
        EXPECT_EQ(V(avatar, collisionPause), 0);
        EXPECT_EQ(V(one, hold_Attack_Lock), 1);
        EXPECT_EQ(g_sounds, std::vector<std::string>{"sfx_Play(333,100,0,u,u,u,u,1,1.25)"});
    }
    // Held on, the strike pose stays and no second strike comes.
    g_sounds.clear();
    for (auto each : frame->With(avatar)) frame->Call(fn::event_perform, 3, 2);
    EXPECT_TRUE(g_sounds.empty());
    EXPECT_EQ(N(avatar, mask_index), a::kSpritePiptAvatarStand);
}

// A downward strike falling fast within 20 pixels of the floor line
// bounces before it touches the floor.
TEST_F(Avatar, ADownwardStrikeBouncesOffTheFloor) {
    Steered();
    InTheAir(21);
    Of(avatar)[speed_V] = 2;  // 2.27 after the gravity: 18.73 above the line
    Of(avatar)[sprite_index] = Spr(a::kSpritePiptAvatarStrikeDown);
    Of(avatar)[pause_Action] = 5;  // the strike pose stays
    Step();
    EXPECT_EQ(V(avatar, speed_V), -4.199999999999999);
    EXPECT_EQ(V(avatar, speed_Jump_Add), 5);
    EXPECT_LT(V(avatar, y), floorLine);
}

// A strike against the facing turns the avatar at once; a plain input
// against it turns it over six frames, flipping in the third.
TEST_F(Avatar, ItTurnsOverSixFramesOrAtOnceWithAStrike) {
    Steered();
    Hold(one, act_Left);
    Step();
    EXPECT_EQ(V(avatar, isTurning), 6);
    std::vector<double> facing;
    std::vector<bool> turningPose;
    for (int i = 0; i < 6; ++i) {
        Step();
        facing.push_back(V(avatar, object_Direction));
        turningPose.push_back(Shows(avatar, a::kSpritePiptAvatarTurn));
    }
    EXPECT_EQ(facing, (std::vector<double>{1, 1, -1, -1, -1, -1}));
    EXPECT_EQ(turningPose, (std::vector<bool>{true, true, true, true, true, false}));
    EXPECT_TRUE(Shows(avatar, a::kSpritePiptAvatarRun));
    EXPECT_EQ(V(avatar, drawSquish_X), -1);

    Hold(one, act_Left, 0);
    Hold(one, act_Right);
    Hold(one, act_Attack);
    Step();
    EXPECT_EQ(V(avatar, object_Direction), 1);
    EXPECT_EQ(V(avatar, isTurning), 0);
    EXPECT_TRUE(Shows(avatar, a::kSpritePiptAvatarStrike));
}

// After a strike's end (pause_Action 9) the pose holds for that frame and
// the 7 after it; in the ninth the steering's pose is back.
TEST_F(Avatar, TheStrikeCoolDownHoldsThePose) {
    Steered();
    Of(avatar)[sprite_index] = Spr(a::kSpritePiptAvatarStrike);
    Of(avatar)[pause_Action] = 9;
    Hold(one, act_Right);
    for (int i = 1; i <= 8; ++i) {
        Step();
        EXPECT_TRUE(Shows(avatar, a::kSpritePiptAvatarStrike)) << i;
    }
    EXPECT_GT(V(avatar, speed_H), 0);  // running works all the same
    Step();
    EXPECT_TRUE(Shows(avatar, a::kSpritePiptAvatarRun));
}

// On each axis the first living player visited decides; a dead player's
// input is ignored; the view's band holds the avatar.
TEST_F(Avatar, TheFirstLivingPlayerSteersWithinTheView) {
    Val two = Steerer(1);
    Steered();
    Val first = kwl::noone;
    for (auto each : frame->With(Obj(a::pPlayer))) {
        first = frame->self[id];
        break;
    }
    Val second = Eq(first, one) ? two : one;
    Hold(first, act_Left);
    Hold(second, act_Right);
    Step();
    EXPECT_LT(V(avatar, speed_H), 0);
    global[g::player_isDead][V(first, player)] = 1;
    Of(avatar)[speed_H] = 0;
    Step(30);
    EXPECT_GT(V(avatar, speed_H), 0);
    Step(200);
    EXPECT_EQ(V(avatar, x), viewX + 320 - 10);
    // Nor higher than 40 pixels above the view.
    Of(avatar)[y] = viewY - 38;
    Of(avatar)[speed_V] = -5;
    Of(avatar)[onGround] = 0;
    Step();
    EXPECT_EQ(V(avatar, y), viewY - 40);
}

// Defeated, active or not: the hop back against the facing, then the slide
// to a stop on the floor.
TEST_F(Avatar, DefeatedItHopsBackAndSlidesToAStop) {
    for (double active : {1.0, 0.0}) {
        Of(avatar)[isActive] = active;
        Of(avatar)[hp] = 0;
        Of(avatar)[sprite_index] = Spr(a::kSpritePiptAvatarStand);
        Of(avatar)[y] = floorLine;
        Of(avatar)[x] = viewX + 100;
        Step();
        EXPECT_TRUE(Shows(avatar, a::kSpritePiptAvatarDefeat)) << active;
        EXPECT_EQ(V(avatar, image_index), 0);
        EXPECT_EQ(V(avatar, speed_H), -1);
        EXPECT_NEAR(V(avatar, speed_V), -2.8 + 0.27, 1e-12);
        EXPECT_EQ(V(avatar, x), viewX + 100);
        for (int i = 0; i < 60 && !IsTrue(Of(avatar)[onGround]); ++i) Step();
        ASSERT_TRUE(IsTrue(Of(avatar)[onGround]));
        double before = V(avatar, speed_H);
        Step();
        EXPECT_NEAR(V(avatar, speed_H), before * 0.95, 1e-12);
        EXPECT_LT(V(avatar, x), viewX + 100);
    }
}

// Once the storm is down to its last phase the players lose the avatar: it
// slides to a stop while the mice still come.
TEST_F(Avatar, WithoutControlItSlidesAndTheMiceStillCome) {
    Val storm = Create(400, 100, a::oVirazStorm);
    Of(storm)[hp] = 8;
    Steered();
    Of(avatar)[speed_H] = 2;
    Of(avatar)[mouseSpawner] = 0;
    Hold(one, act_Left);
    Hold(one, act_Jump);
    Step();
    EXPECT_DOUBLE_EQ(V(avatar, speed_H), 1.9);
    EXPECT_EQ(V(avatar, y), floorLine);
    EXPECT_EQ(V(one, hold_Jump_Lock), 0);  // no input was read
    EXPECT_EQ(Mice(), 1);
}

// ---- the avatar's mice ----

// The first mouse comes in the 91st steered frame, beyond a side of the
// floor, facing the arena, spawned to be destroyed on despawn.
TEST_F(Avatar, TheFirstMouseComesAfterNinetyFrames) {
    Of(avatar)[isActive] = 1;
    Step(90);
    EXPECT_EQ(Mice(), 0);
    EXPECT_EQ(V(avatar, mouseSpawner), 0);
    Step();
    ASSERT_EQ(Mice(), 1);
    EXPECT_EQ(V(avatar, mouseSpawner), 0);
    Val mouse = frame->Call(fn::instance_find, Obj(kMouse), 0);
    bool right = V(mouse, x) > V(floorInst, x);
    EXPECT_EQ(V(mouse, x), right ? V(floorInst, bbox_right) + 20 : V(floorInst, bbox_left) - 20);
    EXPECT_EQ(V(mouse, y), V(floorInst, bbox_bottom) + 20);
    EXPECT_EQ(V(mouse, object_Direction), right ? -1 : 1);
    EXPECT_EQ(V(mouse, image_xscale), right ? -1 : 1);
    EXPECT_EQ(V(mouse, isSpawned), 1);
    EXPECT_EQ(V(mouse, minigame_ChosenOne), 1);
    EXPECT_EQ(ToReal(Of(mouse)[accessoryVariants][0]), 1);
    EXPECT_EQ(V(mouse, destroyOnDespawn), 1);
}

// The counter a release needs grows by 45 a mouse alive; three alive stop
// the counting, which resumes where it stood when one is gone.
TEST_F(Avatar, MoreMiceAliveMeanLongerWaits) {
    Steered();
    Create(0, 0, kMouse);
    Val second = Create(0, 0, kMouse);
    Of(avatar)[mouseSpawner] = 89;
    Step();
    EXPECT_EQ(Mice(), 2);
    EXPECT_EQ(V(avatar, mouseSpawner), 90);
    Step();
    EXPECT_EQ(Mice(), 3);
    EXPECT_EQ(V(avatar, mouseSpawner), 0);
    Of(avatar)[mouseSpawner] = 50;
    Step(5);
    EXPECT_EQ(V(avatar, mouseSpawner), 50);
    frame->Call(fn::instance_destroy, second);
    Step();  // two alive: 50 is short of 90
    EXPECT_EQ(V(avatar, mouseSpawner), 51);
    frame->Call(fn::instance_destroy, frame->Call(fn::instance_find, Obj(kMouse), 0));
    Step();  // one alive: 51 is past 45, a mouse at once
    EXPECT_EQ(Mice(), 2);
    EXPECT_EQ(V(avatar, mouseSpawner), 0);
}

// Inactive, defeated, paused or under the menu: no counting, no mice.
TEST_F(Avatar, NoMiceWhileItIsNotPlayed) {
    struct Case {
        double active, hp, paused;
        bool menu;
    } cases[] = {{0, 4, 0, false}, {1, 0, 0, false}, {1, 4, 1, false}, {1, 4, 0, true}};
    for (const Case& c : cases) {
        Of(avatar)[isActive] = c.active;
        Of(avatar)[hp] = c.hp;
        Of(avatar)[mouseSpawner] = 10;
        global[g::pause_All] = c.paused;
        Val menu = c.menu ? Create(0, 0, a::oMenu) : Val(kwl::noone);
        for (auto each : frame->With(avatar)) frame->Call(fn::event_perform, 3, 2);
        EXPECT_EQ(V(avatar, mouseSpawner), 10) << c.active << c.hp << c.paused << c.menu;
        EXPECT_EQ(Mice(), 0);
        if (c.menu) frame->Call(fn::instance_destroy, menu);
        global[g::pause_All] = 0;
    }
}

// Without the floor the mouse comes at x 1 or -1 on the room's bottom edge,
// facing right, and the avatar falls past where the floor was.
TEST_F(Avatar, WithoutTheFloorMiceComeAtTheRoomsCorner) {
    frame->Call(fn::instance_destroy, floorInst);
    Steered();
    Of(avatar)[mouseSpawner] = 0;
    Step();
    ASSERT_EQ(Mice(), 1);
    Val mouse = frame->Call(fn::instance_find, Obj(kMouse), 0);
    EXPECT_EQ(std::fabs(V(mouse, x)), 1);
    EXPECT_EQ(V(mouse, y), 720);
    EXPECT_EQ(V(mouse, object_Direction), 1);
    Step(10);
    EXPECT_GT(V(avatar, y), floorLine);
}

}  // namespace
