// The encounter directors of the first three bosses, run in their rooms on the
// stand-in package, whole frames at a time: the first boss's opening and
// ending, the second boss's opening and its director with the fight, and the
// third boss's director with its routines and its fight. The scripts the
// directors call into are recorders, so each test sees the calls in order;
// the bosses' falling step is a plain stand-in method.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/game/BarePlayers.h"
#include "tests/game/CallRecord.h"
#include "tests/game/ScriptSwap.h"
#include "tests/game/StageFixture.h"

namespace {

// Every recorded call, in order, as name(arguments).
std::vector<std::string> g_calls;
// What the skip check answers.
double g_skip = 0;

void Heard(const char* name, kwl::Frame& f) { g_calls.push_back(gametest::DescribeCall(name, f)); }

}  // namespace

#define B123_RECORDER(name) \
    KWL_ROUTINE_NAMED(b123_##name, "b123_" #name, 16) { Heard(#name, *this); }

B123_RECORDER(music_Stop)
B123_RECORDER(set_State)
B123_RECORDER(cutscene)
B123_RECORDER(hover_Update)
B123_RECORDER(spawn_in)
B123_RECORDER(companion_ResetOffset)
B123_RECORDER(reset_Walk)
B123_RECORDER(squish_Set)
B123_RECORDER(squish_Return)
B123_RECORDER(effect_Crate_Explode)
B123_RECORDER(effect_Boss2_SpikeRing)
B123_RECORDER(screenshake_Impact)
B123_RECORDER(sound_Damage)
B123_RECORDER(set_LastGroundY)
B123_RECORDER(weather_Activate)

KWL_ROUTINE_NAMED(b123_sfx_Play, "b123_sfx_Play", 9) {
    Heard("sfx_Play", *this);
    Return(-1);
}
KWL_ROUTINE_NAMED(b123_cutscene_SkipCheck, "b123_cutscene_SkipCheck", 2) {
    Heard("cutscene_SkipCheck", *this);
    global[g::cutscene_Skipped] = g_skip;
    Return(g_skip);
}
// The effect gives back a plain instance at the spot, as the real one gives
// the effect it made.
KWL_ROUTINE_NAMED(b123_effect, "b123_effect", 9) {
    Heard("effect", *this);
    Return(Call(fn::instance_create_depth, arg(2), arg(3), 0, AssetRef(REF_OBJECT, game::assets::kEncounterMarker)));
}
KWL_ROUTINE_NAMED(b123_imageSpeed_Scale, "b123_imageSpeed_Scale", 0) { Return(0.5); }
KWL_ROUTINE_NAMED(b123_camera_Unlock, "b123_camera_Unlock", 0) {
    Heard("camera_Unlock", *this);
    self[cameraStop] = 1;
}
// The enemy hit records the attacker and the enemy it lands on.
KWL_ROUTINE_NAMED(b123_enemy_Damage, "b123_enemy_Damage", 1) {
    Heard("enemy_Damage", *this);
    Return(0);
}
// The boss's falling step as the fights use it: gravity, its speeds, and
// the floor at its floorY.
KWL_ROUTINE_NAMED(b123_bossGravity, "b123_bossGravity", 0) {
    Heard("bossGravity", *this);
    self[speed_V] = Call(fn::clamp, self[speed_V] + 0.27, -9999, 4);
    self[x] += self[speed_H];
    self[y] += self[speed_V];
    self[onGround] = 0;
    if (Ge(self[y], self[startY])) {
        self[y] = self[startY];
        self[speed_V] = 0;
        self[onGround] = 1;
    }
}

namespace {

using gametest::ScriptSwap;

Val Inst(int32_t id) { return kwl::Frame::AssetRef(REF_INSTANCE, id); }

class Bosses : public Stage {
protected:
    // The directors are tested alone: the second boss's own animation end,
    // the twister event and actor and the octopus's tentacles are left out
    // (the tests drive the boss's states and place the props themselves).
    game::PackageOptions Options() override {
        game::PackageOptions options = gametest::BarePlayers();
        for (const char* routine :
             {"kwl_Object_oCaptPipt_Other_7", "kwl_Object_oTwister_Create_0",
              "kwl_Object_oTwister_Step_0", "kwl_Object_oTwister_Collision_pPlayer",
              "kwl_Object_oTwister_Collision_oOneWay_T_RopeBridge", "kwl_Object_oTwister_Collision_pProjectile",
              "kwl_Object_oTwister_Destroy_0", "kwl_Object_oTwister_Other_5", "kwl_Object_oEvent_s41_Twister_Create_0",
              "kwl_Object_oEvent_s41_Twister_Step_0", "kwl_Object_oEvent_s41_Twister_Collision_pPlayer",
              "kwl_Object_oDevidozaTentacle_Other_4", "kwl_Object_oDevidozaTentacle_Collision_pPlayer",
              "kwl_Object_oDevidozaTentacle_Collision_oBucket", "kwl_Object_oDevidozaTentacle_Other_7"}) {
            options.standIns[routine] = "";
        }
        // The third boss's room is started without the game's start-up,
        // which its room routine's entry script relies on.
        options.standIns["kwl_Room_s25_Create"] = "";
        // The first boss room's own octopus, tentacles and guide are left
        // out: the opening's tests place theirs.
        for (int32_t id : {104047, 104046, 104044, 104048}) options.leftOutIds.insert(id);
        return options;
    }
    void SetUp() override {
        Stage::SetUp();
        if (HasFatalFailure()) return;
        g_calls.clear();
        g_skip = 0;
        struct {
            kwl::Script& script;
            KwlRoutine recorder;
        } swaps[] = {
            {sfx_Play, b123_sfx_Play},
            {music_Stop, b123_music_Stop},
            {set_State, b123_set_State},
            {cutscene, b123_cutscene},
            {hover_Update, b123_hover_Update},
            {spawn_in, b123_spawn_in},
            {companion_ResetOffset, b123_companion_ResetOffset},
            {reset_Walk, b123_reset_Walk},
            {squish_Set, b123_squish_Set},
            {squish_Return, b123_squish_Return},
            {effect_Crate_Explode, b123_effect_Crate_Explode},
            {effect_Boss2_SpikeRing, b123_effect_Boss2_SpikeRing},
            {screenshake_Impact, b123_screenshake_Impact},
            {sound_Damage, b123_sound_Damage},
            {set_LastGroundY, b123_set_LastGroundY},
            {effect, b123_effect},
            {cutscene_SkipCheck, b123_cutscene_SkipCheck},
            {imageSpeed_Scale, b123_imageSpeed_Scale},
            {camera_Unlock, b123_camera_Unlock},
            {enemy_Damage, b123_enemy_Damage},
        };
        for (auto& s : swaps) m_swaps.push_back(std::make_unique<ScriptSwap>(s.script, s.recorder));
        PlainPlayerFrame();
    }
    void TearDown() override {
        m_swaps.clear();
        Stage::TearDown();
    }
    // The room as the package lays it out, its placed instances just created.
    void Go(int32_t room) {
        Room_End(false);
        Room_Start(room, false);
        ASSERT_NE(CurrentRoom, nullptr);
        SetView(0, 0);
        PlainPlayerFrame();
        global[g::cutscene_Skipped] = 0;
        g_calls.clear();
    }
    Val Find(int32_t object) { return frame->Call(fn::instance_find, Obj(object), 0); }
    bool Exists(const Val& inst) { return IsTrue(frame->Call(fn::instance_exists, inst)); }
    // The weather zone's activation, recorded.
    void RecordWeather(int32_t zone) {
        for (auto each : frame->With(Inst(zone))) frame->self[weather_Activate] = frame->Method(b123_weather_Activate);
    }
    // How many calls began with the text.
    int Count(const std::string& start) const {
        return static_cast<int>(std::count_if(g_calls.begin(), g_calls.end(), [&](const std::string& c) {
            return c.compare(0, start.size(), start) == 0;
        }));
    }
    bool Called(const std::string& call) const {
        return std::find(g_calls.begin(), g_calls.end(), call) != g_calls.end();
    }
    std::string Sound(int32_t sound) { return "sfx_Play(" + std::to_string(sound) + ","; }
    // Steps until the condition holds, at most limit frames; the frames taken.
    template <class F>
    int StepUntil(F done, int limit) {
        for (int n = 1; n <= limit; ++n) {
            Step();
            if (done()) return n;
        }
        ADD_FAILURE() << "not reached in " << limit << " frames";
        return limit;
    }
    // A plain instance with a collision box.
    Val Boxed(double x, double y, int32_t object) {
        Val inst = Create(x, y, object);
        Of(inst)[sprite_index] = Spr(kBox);
        return inst;
    }
    // The room's own instances of these objects go, without their destroy
    // events: the test makes its own, with the values it tests.
    void Without(std::initializer_list<int32_t> objects) {
        for (int32_t object : objects) frame->Call(fn::instance_destroy, kwl::Frame::AssetRef(REF_OBJECT, object), false);
    }

    std::vector<std::unique_ptr<ScriptSwap>> m_swaps;
};

// ---- the first boss's opening ----

class Boss1Opening : public Bosses {
protected:
    void SetUp() override {
        Bosses::SetUp();
        if (HasFatalFailure()) return;
        Go(a::s8);
        director = Find(a::oCutscene_Boss1_Start);
        ASSERT_TRUE(Exists(director));
        // Where the tests' players touch it.
        Of(director)[x] = 400;
        Of(director)[y] = 600;
        RecordWeather(104094);
        boss = Boxed(900, 500, a::oDevidoza);
        Of(boss)[isCutscene_Cinematic] = 10;
        Of(boss)[hatY] = 400;
        Of(boss)[pause_Action] = 0;
        guide = Boxed(300, 400, a::kBossCharacter);
        Of(guide)[startY] = 400;
        Of(guide)[speed_H] = 0;
        Of(guide)[speed_V] = 0;
        Of(guide)[object_Direction] = 1;
    }
    double Scene() { return V(director, scene); }
    double Time() { return V(director, scene_Time); }
    Val director, boss, guide;
};

TEST_F(Boss1Opening, OnlyAPlayersTouchStartsIt) {
    Val bystander = Actor(400, 600, 697);
    Of(bystander)[isPlayer] = 0;
    Step(3);
    EXPECT_EQ(V(director, isActive), 0);
    EXPECT_EQ(Count("cutscene_SkipCheck"), 3);  // asked on every waiting frame
    Player(400, 600, 0);
    Step();
    // The touch and the first scene frame come in the same frame.
    EXPECT_EQ(V(director, isActive), 1);
    EXPECT_EQ(Time(), 1);
}

TEST_F(Boss1Opening, ASkippedOpeningRemovesItsPropsAndTheGuideAndFinishes) {
    g_skip = 1;
    Step();
    for (int32_t prop : {104090, 104091, 104093, 104094}) EXPECT_FALSE(Exists(Inst(prop))) << prop;
    EXPECT_FALSE(Exists(guide));
    EXPECT_TRUE(Exists(Inst(104070)));
    EXPECT_EQ(V(boss, hatY), -10);
    EXPECT_EQ(V(director, isActive), -1);
    // The boss is still before its fight pose: a later touch with a player
    // near sets it, and the next frame finishes the director again.
    Val player = Player(400, 600, 0);
    Of(player)[x] = 700;
    Of(director)[x] = 700;
    Step();
    EXPECT_EQ(V(boss, isCutscene_Cinematic), 15);
    EXPECT_EQ(V(director, isActive), 0);
    Of(player)[x] = 760;  // off the trigger
    Step();
    EXPECT_EQ(V(director, isActive), -1);
}

TEST_F(Boss1Opening, TheOpeningRunsFromTheTouchThroughTheTwisterToTheWeather) {
    global[g::gravity] = 0.27;
    Val player = Player(400, 600, 0);
    Of(player)[isDuck] = 0;
    Of(player)[object_Sprite] = 0;
    Step();
    // The hat follows the boss until it is blown off.
    EXPECT_EQ(V(boss, hatY), 500);
    Step(28);
    EXPECT_EQ(Count("set_State(6)"), 0);  // the players move freely for 29 frames
    Step();
    EXPECT_EQ(Time(), 30);
    EXPECT_TRUE(Called("set_State(6)"));
    EXPECT_EQ(Count(Sound(a::kSoundPlayerGasp)), 1);
    EXPECT_EQ(V(player, object_Sprite), 4);
    // At 51 the leap and its first step of flight come together.
    Step(21);
    EXPECT_EQ(Time(), 51);
    EXPECT_EQ(Count("music_Stop"), 1);
    EXPECT_EQ(Real(Of(guide)[sprite_index]), a::kSpriteGuideLeap);
    EXPECT_DOUBLE_EQ(V(guide, speed_V), -2.8 + 0.27);
    EXPECT_NEAR(V(guide, y), 400 - 2.8 + 0.27, 1e-4);
    EXPECT_NEAR(V(guide, x), 300 + 1.16, 1e-4);
    EXPECT_EQ(V(guide, object_Direction), -1);
    StepUntil([&] { return Scene() == 1; }, 60);
    EXPECT_EQ(V(guide, y), 400);
    EXPECT_EQ(Real(Of(guide)[sprite_index]), a::kSpriteGuideLanded);
    EXPECT_EQ(Count(Sound(a::kSoundGuideLand)), 1);
    // Scene 1: it leaps out at 90 and falls below the room.
    Step(89);
    EXPECT_EQ(V(guide, y), 400);
    Step();
    EXPECT_EQ(Real(Of(guide)[sprite_index]), a::kSpriteGuideSecondLeap);
    StepUntil([&] { return Scene() == 2; }, 400);
    EXPECT_GT(V(guide, y), 720 + 20);
    EXPECT_EQ(Real(Of(guide)[sprite_index]), a::kSpriteGuideFallen);
    // Scene 2: the marker comes to the director at 30, and scene 3 counts
    // on from there.
    Step(30);
    EXPECT_EQ(Scene(), 3);
    EXPECT_EQ(Time(), 30);
    EXPECT_EQ(V(Inst(104070), x), V(director, x));
    Step(300);
    EXPECT_EQ(V(guide, x), 900 - 40);
    int rise = StepUntil([&] { return Scene() == 4; }, 200);
    EXPECT_EQ(V(guide, y), 720 - 40);
    EXPECT_GT(rise, 1);
    // Scene 4: hovering from 90, the twister event at 150.
    Step(90);
    EXPECT_EQ(Real(Of(guide)[sprite_index]), a::kSpriteGuideHover);
    EXPECT_EQ(Count("hover_Update"), 0);
    Step(60);
    Val event = Of(director)[eTwister];
    ASSERT_TRUE(Exists(event));
    EXPECT_EQ(Real(Of(event)[object_index]), a::oEvent_s41_Twister);
    EXPECT_EQ(Real(Of(event)[spawnTarget]), a::kBossCharacter);
    EXPECT_EQ(V(event, dir), 1.5);
    EXPECT_EQ(Real(Of(event)[twisterSprite]), a::kSpriteGuideTwister);
    EXPECT_EQ(V(event, isActive), 1);
    EXPECT_EQ(Count("hover_Update(0)"), 60);
    // The twister (as its event would make it) turns back past the guide
    // and the boss: the guide is caught and carried off, the hat is blown.
    Val twister_ = Boxed(1000, 680, a::kTwisterActor);
    Of(twister_)[dir] = 1.5;
    Of(event)[twister] = twister_;
    int turn = StepUntil([&] { return !Exists(guide); }, 200);
    EXPECT_EQ(turn, 134);  // (1.5 + 0.3) / 0.0135 frames
    EXPECT_EQ(Count(Sound(a::kSoundGuideCarried)), 1);
    EXPECT_EQ(Count(Sound(a::kSoundHatBlown)), 1);
    EXPECT_EQ(V(boss, isCutscene_Cinematic), 11);
    EXPECT_EQ(V(director, hatSFX), 1);
    EXPECT_NEAR(V(boss, hatY), 500 - 1.4, 1e-9);
    Step(400);
    EXPECT_EQ(V(boss, hatY), -10);
    EXPECT_EQ(Count(Sound(a::kSoundHatBlown)), 1);
    EXPECT_EQ(Scene(), 4);
    // Once the twister is gone: the weather at its spot, then the end.
    frame->Call(fn::instance_destroy, twister_);
    Step();
    EXPECT_EQ(Scene(), 5);
    Step();
    EXPECT_EQ(V(Inst(104094), x), 640);
    EXPECT_EQ(V(Inst(104094), y), 300);
    EXPECT_FALSE(Exists(Inst(104093)));
    EXPECT_TRUE(Called("weather_Activate(1)"));
    Step(88);
    EXPECT_EQ(V(director, isActive), 1);
    Step();
    EXPECT_EQ(V(director, isActive), -1);
    EXPECT_EQ(Scene(), 6);
    EXPECT_EQ(Count("music_Stop"), 2);
    EXPECT_EQ(Count("weather_Activate"), 1);
}

TEST_F(Boss1Opening, ASkipDuringTheOpeningWaitsForAPlayerNearTheBossThenCutsToTheFight) {
    Val player = Player(400, 600, 0);
    Val tentacle = Boxed(800, 500, a::kPoundAsJump2);
    Step(5);
    global[g::cutscene_Skipped] = 1;
    Of(player)[x] = 900 - 281;
    Step(10);
    // Frozen: no scene runs while no player is within 280 pixels.
    EXPECT_EQ(Time(), 5);
    EXPECT_EQ(V(boss, isCutscene_Cinematic), 10);
    Of(player)[x] = 900 - 279;
    Of(player)[y] = 0;  // only the horizontal distance counts
    Step();
    EXPECT_EQ(V(boss, isCutscene_Cinematic), 15);
    EXPECT_EQ(Real(Of(boss)[sprite_index]), a::kSpriteOctopusFightPose);
    EXPECT_EQ(V(boss, pause_Action), 1);
    EXPECT_EQ(V(boss, hatY), -10);
    EXPECT_EQ(Real(Of(tentacle)[sprite_index]), a::kSpriteTentacleRest);
    EXPECT_EQ(V(tentacle, poseChange), 0);
    EXPECT_TRUE(Called("spawn_in(0)"));
    EXPECT_EQ(Count("music_Stop"), 1);
    EXPECT_EQ(V(director, isActive), 0);
    // The waiting step's check now answers skip and finishes the director.
    g_skip = 1;
    Step();
    EXPECT_EQ(V(director, isActive), -1);
    EXPECT_FALSE(Exists(Inst(104090)));
}

// ---- the first boss's ending ----

TEST_F(Bosses, TheEndingCarriesThePlayersToTheBucketIn60FramesFacingTheBoss) {
    Go(a::s8);
    Val bucket = Inst(104034);
    double bx = V(bucket, x), by = V(bucket, y);
    Val first = Player(bx - 300, by - 120, 0);
    Val onLine = Player(bx, by - 60, 1);  // exactly on the bucket's x
    Val bystander = Actor(bx - 200, by, 697);
    Of(bystander)[isPlayer] = 0;
    Val boss = Create(bx + 200, by, a::oDevidoza);
    g_calls.clear();
    Val director = Create(0, 0, a::oCutscene_Boss1_End);
    EXPECT_TRUE(Called("cutscene(1,1)"));
    EXPECT_EQ(Count("set_State(4)"), 3);  // every player character, players or not
    EXPECT_EQ(Count("companion_ResetOffset"), 3);
    EXPECT_EQ(V(Inst(104081), y), 720);
    EXPECT_EQ(V(director, visible), 0);
    Step(60);
    EXPECT_EQ(V(director, transitionSpeed), 0);
    EXPECT_LT(std::abs(V(first, x) - bx), 10);
    EXPECT_LT(std::abs(V(first, y) - by), 10);
    EXPECT_GT(bx - V(first, x), 0);  // eased within 10 pixels, so still short
    EXPECT_EQ(V(onLine, x), bx);
    EXPECT_LT(std::abs(V(onLine, y) - by), 10);
    EXPECT_EQ(V(bystander, x), bx - 200);
    EXPECT_EQ(V(first, object_Direction), 1);
    EXPECT_EQ(Count("reset_Walk"), 120);  // the two players on each of the 60 frames
    double held = V(first, x);
    Step(5);
    EXPECT_EQ(V(first, x), held);
}

// A player character made while the players are carried shifts the visit
// order: no one is read past the steps it was given, and nothing breaks.
TEST_F(Bosses, APlayerMadeDuringTheEndingIsNotReadPastItsSteps) {
    Go(a::s8);
    Val first = Player(100, 100, 0);
    Create(0, 0, a::oCutscene_Boss1_End);
    Val late = Player(300, 300, 1);
    Step(3);
    EXPECT_EQ(V(late, x), 300);
    EXPECT_EQ(V(late, y), 300);
}

// ---- the second boss's opening ----

class Boss2Opening : public Bosses {
protected:
    void SetUp() override {
        Bosses::SetUp();
        if (HasFatalFailure()) return;
        Go(a::s18x);
        Without({a::kBossCharacter, a::kStoryShip, a::kFallingPiece});
        director = Find(a::oCutscene_Boss2_Start);
        ASSERT_TRUE(Exists(director));
        RecordWeather(152620);
        RecordWeather(152621);
        guide = Boxed(500, 400, a::kBossCharacter);
        Of(guide)[startY] = 400;
        Of(guide)[speed_H] = 0;
        Of(guide)[speed_V] = 0;
        Of(guide)[object_Direction] = 1;
        Of(guide)[canFly] = 0;
        ship = Boxed(640, 100, a::kStoryShip);
        Of(ship)[speed_H] = 0;
        Of(ship)[speed_V] = 0;
        Of(ship)[drawFlash] = 0;
        lighting = Create(0, 0, a::oDayNight);
        anchor = Create(0, 0, a::oStage);
        for (int32_t each : {152580, 152581, 152582, 152583, 152584}) Of(Inst(each))[isActive] = 0;
        global[g::gravity] = 0.27;
        global[g::layer_Water_Front] = -400;
    }
    double Scene() { return V(director, scene); }
    double Time() { return V(director, scene_Time); }
    double Sprite(const Val& inst) { return Real(Of(inst)[sprite_index]); }
    // Frames until the director's count reaches the value in the scene.
    void To(double scene_, double time) {
        StepUntil([&] { return Scene() == scene_ && Time() == time; }, 2000);
    }
    Val director, guide, ship, lighting, anchor;
};

TEST_F(Boss2Opening, TheOpeningRunsFromTheTouchThroughTheCrashToTheWarp) {
    Val bystander = Player(300, 600, 1);
    Of(bystander)[isPlayer] = 0;
    Step(2);
    EXPECT_EQ(V(director, isActive), 0);
    Val partner = Player(0, 0, 1);
    Of(partner)[isPlayer] = 0;
    Val player = Player(300, 600, 0);
    Of(player)[otherPlayer] = partner;
    Step();
    EXPECT_EQ(Time(), 1);
    // Scene 0: three poses, then the leap onto the resting height.
    To(0, 60);
    EXPECT_EQ(Sprite(guide), a::kSpriteGuidePose1);
    To(0, 120);
    EXPECT_EQ(Sprite(guide), a::kSpriteGuidePose2);
    To(0, 240);
    EXPECT_EQ(Sprite(guide), a::kSpriteGuidePose3);
    EXPECT_EQ(Count("music_Stop"), 0);
    To(0, 300);
    EXPECT_EQ(Count("music_Stop"), 1);
    EXPECT_EQ(Sprite(guide), a::kSpriteGuideLeap);
    EXPECT_EQ(V(guide, object_Direction), -1);
    StepUntil([&] { return Scene() == 1; }, 100);
    EXPECT_EQ(V(guide, y), 400);
    EXPECT_TRUE(Called("sfx_Play(109,100,0,0.3)"));
    // Scene 1: the hop at 90, scene 2 at 180.
    To(1, 90);
    EXPECT_EQ(Sprite(guide), a::kSpriteGuideHop);
    EXPECT_TRUE(Called("sfx_Play(313,100,0,0.6,u,u,u,u,1.3)"));
    To(2, 1);
    EXPECT_EQ(Sprite(guide), a::kSpriteGuideCrouch);
    EXPECT_EQ(V(guide, canFly), 1);
    EXPECT_TRUE(Called("squish_Set(1.3,0.8)"));
    // Scene 2: the first weather at 120, the forced strike at 210.
    To(2, 120);
    EXPECT_EQ(Count("weather_Activate(1)"), 1);
    EXPECT_EQ(Sprite(guide), a::kSpriteGuideSummon);
    double speed = V(guide, image_speed);
    global[g::weather_Lightning] = 1;
    To(2, 209);
    EXPECT_NEAR(V(guide, image_speed), speed + 89 * 0.02, 1e-4);
    Of(lighting)[countdown] = 500;
    Step();
    EXPECT_EQ(Sprite(guide), a::kSpriteGuideStrike);
    EXPECT_EQ(V(guide, image_speed), 0.5);
    EXPECT_EQ(G(g::weather_Lightning), 0);  // off after the strike, whatever it was
    EXPECT_NE(V(lighting, countdown), 500);  // the strike ran with its countdown at zero
    EXPECT_EQ(Count("effect_Crate_Explode(-1,1,u,s)"), 1);
    EXPECT_EQ(Count("effect_Crate_Explode(1,-1,u,s)"), 1);
    EXPECT_EQ(Count("effect_Crate_Explode(0,0,u,s)"), 1);
    To(2, 510);
    EXPECT_EQ(Count("weather_Activate(1)"), 2);
    To(3, 0);
    EXPECT_TRUE(Called("sfx_Play(106,100,0,0.7,u,u,u,u,0.5)"));
    // Scene 3: the ship drops and crashes 10 below the marker, throwing the
    // player and its partner out of the top of the room.
    double markerY = V(Inst(152612), y);
    StepUntil([&] { return Scene() == 4; }, 400);
    EXPECT_EQ(V(ship, y), markerY + 10);
    EXPECT_EQ(Sprite(ship), a::kSpriteShipLanded);
    EXPECT_TRUE(Called("screenshake_Impact(6,14)"));
    EXPECT_EQ(V(player, y), -40);
    EXPECT_EQ(V(partner, y), -40);
    EXPECT_EQ(V(bystander, y), 600);
    EXPECT_EQ(Count("sound_Damage"), 1);
    EXPECT_EQ(Sprite(guide), a::kSpriteGuideSecondLeap);
    // Scene 4: from 30 the pieces fall; the ship catches each one that
    // passes below it, and the last one ends the scene.
    double bottom = V(ship, bbox_bottom);
    Val piece = Boxed(640, bottom - 6, a::kFallingPiece);
    Val last = Boxed(640, bottom - 30, a::kFallingPiece);
    Of(last)[sprite_index] = Spr(a::kSpriteLastPiece);
    To(4, 29);
    EXPECT_EQ(V(piece, y), bottom - 6);
    StepUntil([&] { return !Exists(piece); }, 20);
    EXPECT_EQ(Count(Sound(a::kSoundPieceCatch)), 1);
    EXPECT_EQ(Count(Sound(a::kSoundPieceRattle)), 1);
    EXPECT_EQ(Scene(), 4);
    StepUntil([&] { return !Exists(last); }, 20);
    EXPECT_TRUE(Called("sfx_Play(96,100,0,0.5,u,u,1,1)"));
    EXPECT_EQ(Scene(), 5);
    // Scene 5: the switches one after another, then the lift-off.
    const int32_t switches[] = {152580, 152583, 152584, 152582, 152581};
    const double at[] = {60, 90, 150, 180, 210};
    for (int i = 0; i < 5; ++i) {
        To(5, at[i]);
        for (int j = 0; j < 5; ++j) EXPECT_EQ(V(Inst(switches[j]), isActive) == 1, i == j) << i << " " << j;
    }
    double landed = V(ship, y);
    To(6, 0);
    EXPECT_EQ(V(Inst(152581), isActive), 0);
    EXPECT_EQ(Sprite(ship), a::kSpriteShipLiftOff);
    EXPECT_EQ(V(ship, drawFlash), 5);
    EXPECT_EQ(V(ship, y), landed - 20);
    EXPECT_EQ(Count(Sound(a::kSoundShipCharge)), 1);
    // Scene 6: the ship climbs out of the top and the warp starts, once.
    StepUntil([&] { return Time() >= 9999; }, 1000);
    EXPECT_LT(V(ship, bbox_top), -50);
    Val transition_ = Find(a::oGUI_ScreenTransition);
    ASSERT_TRUE(Exists(transition_));
    EXPECT_EQ(Real(Of(transition_)[warp]), a::s18);
}

// ---- the second boss's director and fight ----

// The fight room with its director made into a 640 x 240 arena from (320,
// 300), and the boss on its floor.
class Boss2Fight : public Bosses {
protected:
    void SetUp() override {
        Bosses::SetUp();
        if (HasFatalFailure()) return;
        Go(a::s18);
        Without({a::oCaptPipt, a::kBossCarrier, a::kAuroraBackground});
        director = Find(a::oCutscene_Boss2);
        ASSERT_TRUE(Exists(director));
        Of(director)[x] = 320;
        Of(director)[y] = 300;
        Of(director)[image_xscale] = 40;
        Of(director)[image_yscale] = 15;
        for (auto each : frame->With(director)) frame->Call(fn::event_perform, 0, 0);
        boss = Boxed(400, 500, a::oCaptPipt);
        struct {
            kwl::Var& name;
            double value;
        } values[] = {{hp, 3},         {isAngry, 0},       {pause_Action, 0},  {pause_Action2, 0},
                      {isActive, 0},   {isTurning, 0},     {isTurning_Window, 20}, {isTurning_Window_Half, 10},
                      {canTurn, 1},    {accel_Move, 0},    {object_Direction, 1}, {onGround, 1},
                      {speed_H, 0},    {speed_V, 0},       {sDirection, 1},    {visualHover, 0},
                      {move_Direction, 0}, {collisionPause, 10}, {startY, 500}, {dealsDamage, 1},
                      {canBeJumped, 0}};
        for (auto& v : values) Of(boss)[v.name] = v.value;
        for (auto each : frame->With(boss)) frame->self[bossGravity] = frame->Method(b123_bossGravity);
        global[g::gravity] = 0.27;
        global[g::layer_Water_Front] = -400;
    }
    // Straight into the fight, as scene 3 leaves it.
    void Fighting() {
        Of(director)[isActive] = 2;
        Of(director)[scene] = 4;
        g_calls.clear();
    }
    double Scene() { return V(director, scene); }
    double Time() { return V(director, scene_Time); }
    double Sprite(const Val& inst) { return Real(Of(inst)[sprite_index]); }
    Val director, boss;
};

TEST_F(Boss2Fight, TheArenaLinesComeFromTheDirectorsBox) {
    double top = V(director, bbox_top), bottom = V(director, bbox_bottom);
    double left = V(director, bbox_left), right = V(director, bbox_right);
    EXPECT_EQ(V(director, hStop), top + 60);
    EXPECT_EQ(V(director, hSlow), top + 90);
    EXPECT_EQ(V(director, sStop), bottom - 5);
    EXPECT_EQ(V(director, sSlow), bottom - 20);
    EXPECT_EQ(V(director, hLeft), left + 40);
    EXPECT_EQ(V(director, hRight), right - 40);
    EXPECT_EQ(V(director, midpoint), left + (right - left) * 0.5);
    EXPECT_EQ(V(director, scene), 1);
}

TEST_F(Boss2Fight, TheSceneryShowsTheMountainOnlyAfterTheLastHitAndNothingMovesWhilePaused) {
    Val mountain = Inst(123069);
    Val aurora = Create(0, 0, a::kAuroraBackground);
    Of(aurora)[startX] = 100;
    Of(aurora)[image_alpha] = 0;
    double mountainX = V(mountain, startX);
    // The aurora creeps from the start; the mountain stays hidden while its
    // fade climbs toward the hits' target.
    Of(director)[targetAlpha_Mountain] = 0.66;
    Of(director)[travelProgress] = 2;
    Step(100);
    EXPECT_NEAR(V(aurora, startX), 100 - 0.1, 1e-6);
    EXPECT_NEAR(V(director, currentAlpha_Mountain), -0.25 + 0.1, 1e-9);
    EXPECT_EQ(V(mountain, image_alpha), 0);
    EXPECT_EQ(V(mountain, startX), mountainX);
    // At the last hit it shows at once at the level reached, and drifts.
    Of(director)[currentAlpha_Mountain] = 0.5;
    Of(director)[travelProgress] = 3;
    Of(director)[targetAlpha_Mountain] = 1;
    Step();
    EXPECT_NEAR(V(mountain, image_alpha), 0.505, 1e-6);
    EXPECT_NEAR(V(mountain, startX), mountainX - 0.01, 1e-4);
    EXPECT_EQ(V(aurora, image_alpha), 0);
    // Fully shown, it lets the aurora fade in.
    StepUntil([&] { return V(mountain, image_alpha) >= 1; }, 200);
    EXPECT_EQ(V(aurora, image_alpha), 0);
    Step(29);  // from -0.1, by 0.005 a frame
    EXPECT_NEAR(V(aurora, image_alpha), 0.05, 1e-6);
    // Paused: no fade, no drift, and a touch waits for the first unpaused
    // frame.
    global[g::pause_All] = 1;
    Val bystander = Player(330, 310, 1);
    Of(bystander)[isPlayer] = 0;
    Step();
    EXPECT_EQ(V(director, isActive), 0);
    Player(330, 310, 0);
    double creep = V(aurora, startX), faded = V(aurora, image_alpha);
    Step(5);
    EXPECT_EQ(V(aurora, startX), creep);
    EXPECT_EQ(V(aurora, image_alpha), faded);
    EXPECT_EQ(Count("music_Stop"), 0);
    EXPECT_EQ(V(director, isActive), 1);
    global[g::pause_All] = 0;
    Step();
    EXPECT_EQ(Count("music_Stop"), 1);
    EXPECT_EQ(V(director, isActive), 2);
    EXPECT_EQ(Time(), 0);
    Step();
    EXPECT_EQ(Scene(), 1);
    EXPECT_EQ(Time(), 1);
}

TEST_F(Boss2Fight, TheEncounterRunsFromTheCallThroughTheDefeatToTheRideAway) {
    Val player = Player(330, 310, 0);
    Val spawned = Create(500, 500, a::kTrackReplacement);
    Of(spawned)[isSpawned] = 1;
    Val placedEnemy = Create(600, 500, a::kTrackReplacement);
    Of(placedEnemy)[isSpawned] = 0;
    Step(2);
    Of(player)[x] = 0;  // off the trigger
    // Scene 1: the call at 60, the jumps at 150.
    StepUntil([&] { return Time() == 60; }, 100);
    EXPECT_TRUE(Called("sfx_Play(101,90,0)"));
    StepUntil([&] { return Scene() == 2; }, 100);
    EXPECT_EQ(Time(), 0);
    // Scene 2: the first jump's ten frames run to the ninth, where its
    // landing is heard once, and hold on the last, where the second jump
    // follows; the scene ends at 60.
    Step();
    EXPECT_EQ(Sprite(boss), a::kSpriteCaptJump);
    EXPECT_EQ(Count(Sound(a::kSoundCaptJump)), 1);
    int firstJump = StepUntil([&] { return Sprite(boss) == a::kSpriteCaptSecondJump; }, 20);
    EXPECT_EQ(Count(Sound(a::kSoundCaptLand)), 1);
    EXPECT_EQ(V(boss, pause_Action2), 60);
    EXPECT_EQ(V(boss, pause_Action), 12);
    EXPECT_EQ(Count(Sound(a::kSoundCaptJump)), 2);
    Step(58 - firstJump);
    EXPECT_EQ(Scene(), 2);
    Step();
    EXPECT_EQ(Scene(), 3);
    g_calls.clear();
    Step();
    EXPECT_EQ(Scene(), 4);
    EXPECT_TRUE(Called("cutscene(1,0)"));
    EXPECT_EQ(Count("reset_Walk"), 1);
    // Scene 4: the last hit leaves no hit points; the hold is cut and the
    // next frame is the defeat.
    Of(boss)[hp] = 0;
    Of(boss)[pause_Action] = 50;
    Of(boss)[x] = 400;
    Step();
    EXPECT_EQ(V(boss, isAngry), 0);
    EXPECT_EQ(V(boss, pause_Action), 0);
    g_calls.clear();
    Step();
    EXPECT_EQ(Scene(), 5);
    EXPECT_EQ(V(boss, isAngry), -9999);
    EXPECT_EQ(Sprite(boss), a::kSpriteCaptDefeated);
    EXPECT_EQ(V(boss, speed_H), 2.35);  // thrown toward the middle
    EXPECT_EQ(V(boss, object_Direction), -1);
    EXPECT_EQ(V(boss, speed_V), -2.8);
    EXPECT_EQ(V(boss, dealsDamage), 0);
    EXPECT_EQ(V(boss, canBeJumped), 1);
    for (int32_t gone : {122606, 122934, 122935}) EXPECT_FALSE(Exists(Inst(gone))) << gone;
    EXPECT_EQ(Count("enemy_Damage"), 1);  // only the spawned enemy, as its own attacker
    EXPECT_TRUE(Called("enemy_Damage(" + std::to_string(static_cast<int>(V(spawned, id))) + ")"));
    EXPECT_TRUE(Called("cutscene(1,1)"));
    EXPECT_EQ(Count("music_Stop"), 1);
    EXPECT_TRUE(Called("sfx_Play(167,90,0,0.7)"));
    char burst[96];
    snprintf(burst, sizeof burst, "effect(%d,%d,400,%g,-389,u,0.66,0,0)", a::oEffect, a::kSpriteCaptDefeatBurst,
             V(boss, bbox_bottom));
    EXPECT_TRUE(Called(burst)) << [] { std::string all; for (auto& c : g_calls) all += c + " "; return all; }();
    // Scene 5: the slide, damped in the air, stops after 76 frames.
    int slide = StepUntil([&] { return Scene() == 6; }, 200);
    EXPECT_EQ(slide, 76);
    EXPECT_EQ(V(boss, speed_H), 0);
    EXPECT_EQ(Time(), 120);
    // Scene 6: 120 frames of pause; scene 7: the carrier slides in.
    Val carrier = Boxed(V(boss, x) + 100, 500, a::kBossCarrier);
    Step(119);
    EXPECT_EQ(Scene(), 6);
    Step();
    EXPECT_EQ(Scene(), 7);
    StepUntil([&] { return Scene() == 8; }, 100);
    EXPECT_EQ(V(carrier, x), V(boss, x));
    EXPECT_EQ(V(carrier, isActive), 1);
    EXPECT_EQ(Real(Of(boss)[mask_index]), a::kSpriteCaptDown);
    EXPECT_LT(V(boss, collisionPause), 10);
    // Scene 8: the boss jumps onto the carrier, which rides off after 75.
    Step();
    EXPECT_EQ(Sprite(carrier), a::kSpriteCarrierRide);
    EXPECT_EQ(Count(Sound(a::kSoundCarrierStart)), 1);
    StepUntil([&] { return V(director, scene_Action) == 3; }, 100);
    EXPECT_EQ(V(boss, y), V(carrier, bbox_top) + 3);
    StepUntil([&] { return Time() == 75; }, 100);
    EXPECT_EQ(Sprite(carrier), a::kSpriteCarrierLeave);
    double carrierX = V(carrier, x);
    Step();
    EXPECT_NEAR(V(carrier, x), carrierX - 1.813, 1e-4);
    EXPECT_EQ(V(boss, x), V(carrier, x));
    StepUntil([&] { return Scene() == 9; }, 1000);
    EXPECT_FALSE(Exists(carrier));
    EXPECT_EQ(V(boss, x), -9999);
    // Scene 9: the camera and cinematic mode are let go.
    g_calls.clear();
    Step();
    EXPECT_EQ(Scene(), 10);
    EXPECT_TRUE(Called("camera_Unlock()"));
    EXPECT_TRUE(Called("cutscene(1,0)"));
    EXPECT_EQ(V(director, cameraStop), 1);
    Step(5);
    EXPECT_EQ(Scene(), 10);
}

TEST_F(Boss2Fight, TheWalkTurnsAtTheArenaWallFlippingHalfwayThroughTheTurn) {
    Fighting();
    Of(boss)[x] = V(director, bbox_right) - 10;  // its right edge past the wall
    Step();
    EXPECT_EQ(V(boss, isTurning), 20);
    EXPECT_EQ(V(boss, speed_H), 0);
    EXPECT_EQ(Sprite(boss), a::kSpriteCaptWalk);
    for (int frame_ = 1; frame_ <= 20; ++frame_) {
        Step();
        EXPECT_EQ(V(boss, object_Direction), frame_ < 10 ? 1 : -1) << frame_;
        EXPECT_EQ(Sprite(boss), frame_ < 20 ? a::kSpriteCaptTurn : a::kSpriteCaptWalk) << frame_;
    }
    // Walking away from the wall, speeding up to its top speed.
    Step(30);
    EXPECT_NEAR(V(boss, speed_H), -1.813, 1e-9);
    EXPECT_EQ(Count("bossGravity"), 51);
    EXPECT_EQ(Real(Of(boss)[mask_index]), a::kSpriteCaptMask);
}

TEST_F(Boss2Fight, AtTwoHitPointsTheFirstPlayerMovingUpMakesTheUnheldBossReact) {
    Fighting();
    Of(boss)[hp] = 2;
    Val player = Player(700, 500, 0);
    Of(player)[speed_V] = -1;
    Of(boss)[pause_Action] = 3;
    Step(2);
    EXPECT_EQ(V(boss, isAngry), 0);  // held: no reaction
    int gravity = Count("bossGravity");
    Step();
    EXPECT_EQ(V(boss, isAngry), 5);
    EXPECT_EQ(V(boss, pause_Action), 90);
    EXPECT_EQ(Sprite(boss), a::kSpriteCaptReact);
    EXPECT_EQ(Count(Sound(a::kSoundCaptReact)), 1);
    EXPECT_EQ(Count("bossGravity"), gravity);  // no fall on the frame of the reaction
    // A walking player does not trigger it.
    Of(boss)[isAngry] = 0;
    Of(boss)[pause_Action] = 0;
    Of(player)[speed_V] = 0;
    Step();
    EXPECT_EQ(V(boss, isAngry), 0);
    EXPECT_EQ(Sprite(boss), a::kSpriteCaptWalkHurt);
}

TEST_F(Boss2Fight, TheChargeHitsTheWallAndTheBossHopsBackToItsWalk) {
    Fighting();
    Of(boss)[hp] = 1;
    Of(boss)[isAngry] = 1;
    Of(boss)[x] = 800;
    Boxed(810, 490, a::pCollision_Solid);  // the wall ahead
    Val floor = Boxed(600, 514, a::pCollision_Solid);
    Of(floor)[image_xscale] = 20;
    Step();
    EXPECT_EQ(V(boss, isAngry), 2);
    EXPECT_EQ(V(boss, pause_Action), 90);
    EXPECT_EQ(V(boss, object_Direction), -1);
    EXPECT_TRUE(Called("screenshake_Impact(4.35,2.175)"));
    EXPECT_TRUE(Called("effect_Boss2_SpikeRing(1)"));  // at the last hit point
    EXPECT_TRUE(Called("sfx_Play(167,90,0,0.9)"));
    // The wait, then the hop away from the wall and the landing.
    Step(89);
    EXPECT_EQ(V(boss, pause_Action), 1);
    Step();
    EXPECT_EQ(V(boss, pause_Action), -1);
    EXPECT_EQ(V(boss, speed_H), -2.9);
    EXPECT_TRUE(Called("sfx_Play(351,90,0)"));
    Step();
    EXPECT_EQ(Sprite(boss), a::kSpriteCaptHopRiseLast);
    StepUntil([&] { return V(boss, isAngry) == 0; }, 100);
    EXPECT_EQ(V(boss, pause_Action), 30);
    EXPECT_EQ(Sprite(boss), a::kSpriteCaptHopFallLast);
    EXPECT_TRUE(Called("sfx_Play(94,90,0,0.7)"));
}

TEST_F(Boss2Fight, TheDebrisOfAnImpactFliesBackFromTheWallItHit) {
    Fighting();
    Of(boss)[hp] = 2;
    Of(boss)[isAngry] = 1;
    Of(boss)[x] = V(director, bbox_right) - 4;  // its right edge beyond the arena's
    Boxed(V(boss, x) + 10, 490, a::pCollision_Solid);
    Step();
    ASSERT_EQ(V(boss, isAngry), 2);
    EXPECT_EQ(Count("effect_Boss2_SpikeRing"), 0);  // only at the last hit point
    ASSERT_GE(Count("effect_Crate_Explode"), 2);
    auto it = std::find_if(g_calls.begin(), g_calls.end(),
                           [](const std::string& c) { return c.rfind("effect_Crate_Explode(", 0) == 0; });
    EXPECT_EQ((*it)[21], '-') << *it;
}

TEST_F(Boss2Fight, TheFlightRisesCruisesAndTurnsIntoASwoopWhileTheSpawnerBringsEnemies) {
    Fighting();
    Of(boss)[hp] = 1;
    Of(boss)[y] = 480;
    Player(800, 500, 0);  // right of the middle: enemies come from the left
    Step();
    EXPECT_EQ(Sprite(boss), a::kSpriteCaptTakeOff);
    EXPECT_EQ(V(boss, isActive), 1);
    EXPECT_EQ(Count(Sound(a::kSoundCaptTakeOff)), 1);
    Step(3);
    EXPECT_EQ(V(boss, isActive), 1);  // until its take-off animation ends
    Of(boss)[isActive] = 2;
    StepUntil([&] { return V(boss, isActive) == 3; }, 300);
    EXPECT_LT(V(boss, bbox_top), V(director, hStop));
    EXPECT_EQ(Count("bossGravity"), 0);
    // The first cruising frame spawns at once, 30 beyond the left side.
    Step();
    ASSERT_EQ(Real(frame->Call(fn::instance_number, Obj(a::kTrackReplacement))), 1);
    Val enemy = Find(a::kTrackReplacement);
    EXPECT_EQ(V(enemy, x), V(director, bbox_left) - 30);
    EXPECT_EQ(V(enemy, y), V(director, sStop));
    EXPECT_EQ(V(enemy, object_Direction), 1);
    EXPECT_EQ(V(enemy, isSpawned), 1);
    EXPECT_EQ(V(enemy, minigame_ChosenOne), 1);
    EXPECT_EQ(Real(Of(enemy)[accessoryVariants][0]), 1);
    EXPECT_EQ(V(enemy, destroyOnDespawn), 1);
    // With one alive the next comes 46 frames later.
    Step(45);
    EXPECT_EQ(Real(frame->Call(fn::instance_number, Obj(a::kTrackReplacement))), 1);
    Step();
    EXPECT_EQ(Real(frame->Call(fn::instance_number, Obj(a::kTrackReplacement))), 2);
    // It cruises past the right line before it turns, and every second turn
    // starts a swoop.
    StepUntil([&] { return V(boss, isActive) == 4; }, 1000);
    EXPECT_GT(V(boss, bbox_right), V(director, hRight));
    EXPECT_EQ(V(boss, object_Direction), -1);
    EXPECT_EQ(Count(Sound(a::kSoundCaptSwoop)), 0);
    StepUntil([&] { return V(boss, isActive) == 5; }, 1000);
    EXPECT_EQ(Count(Sound(a::kSoundCaptSwoop)), 1);
    EXPECT_EQ(V(boss, sDirection), 1);
    double top = V(boss, y);
    Step(20);
    EXPECT_GT(V(boss, y), top);  // swooping down
    EXPECT_LE(Real(frame->Call(fn::instance_number, Obj(a::kTrackReplacement))), 3);
}

TEST_F(Boss2Fight, ThePoseBoxFollowsTheBossStretchedToItsPose) {
    Fighting();
    Of(boss)[isAngry] = 5;  // standing still in its reaction
    struct Case {
        int32_t sprite;
        double frameAt, scaleX, scaleY;
    } cases[] = {
        // The stand-in sprites have one frame, so only the poses' first
        // frames can be shown here.
        {a::kSpriteCaptReact, 0, 1, 1},    {a::kSpriteCaptReactHold, 0, 8, 36}, {a::kSpriteCaptReactEnd, 0, 8, 36},
        {a::kSpriteCaptTakeOff, 0, 1, 1},  {a::kSpriteCaptHover, 0, 38, 16},    {a::kSpriteCaptWalk, 0, 1, 1},
    };
    Val box = Inst(122606);
    for (const Case& c : cases) {
        Of(boss)[sprite_index] = Spr(c.sprite);
        Of(boss)[image_speed] = 0;
        Of(boss)[image_index] = c.frameAt;
        Step();
        EXPECT_EQ(V(box, image_xscale), c.scaleX) << c.sprite << " " << c.frameAt;
        EXPECT_EQ(V(box, image_yscale), c.scaleY) << c.sprite << " " << c.frameAt;
        EXPECT_EQ(V(box, x), V(boss, x));
        EXPECT_EQ(V(box, y), V(boss, y));
    }
}

// ---- the third boss's director and its routines ----

// The arena with its director made into a 640 x 240 box from (320, 300),
// and the boss standing on its floor.
class Boss3 : public Bosses {
protected:
    void SetUp() override {
        Bosses::SetUp();
        if (HasFatalFailure()) return;
        global[g::stageType] = 10;
        Go(a::s25);
        // The warp backs, finishes, camera stop and zones the room's creation
        // code sets up, which the fight's players would touch (the bonus
        // warps are the director's markers and stay), and the room's own
        // boss, anchor, double and perch (which would hold a resting boss at
        // the room's floor): the tests place theirs.
        for (int32_t object : {a::oBonus_Warpback, a::oMovement_Finish, a::oStopCamera, a::oStageType, a::oRuzova,
                               a::kRuzovaAnchor, a::kRuzovaDouble}) {
            frame->Call(fn::instance_destroy, Obj(object));
        }
        frame->Call(fn::instance_destroy, Val(129105.0));
        director = Find(a::oCutscene_Boss3);
        ASSERT_TRUE(Exists(director));
        Of(director)[x] = 320;
        Of(director)[y] = 300;
        Of(director)[image_xscale] = 40;
        Of(director)[image_yscale] = 15;
        for (auto each : frame->With(director)) frame->Call(fn::event_perform, 0, 0);
        boss = Boxed(600, 520, a::oRuzova);
        for (auto each : frame->With(boss)) {
            frame->Call(fn::event_perform, 7, 4);
            frame->self[bossGravity] = frame->Method(b123_bossGravity);
        }
        Of(boss)[startY] = 520;
        Of(boss)[speed_H] = 0;
        Of(boss)[speed_V] = 0;
        Of(boss)[sfx_Action] = -1;
        Of(boss)[image_speed] = 0;
        g_calls.clear();
    }
    template <class... A>
    void Method(kwl::Var& method, A&&... args) {
        for (auto each : frame->With(director)) frame->CallMethod(frame->self[method], std::forward<A>(args)...);
    }
    double Stars() { return Real(frame->Call(fn::instance_number, Obj(a::kAlwaysActiveC))); }
    double Scene() { return V(director, scene); }
    double Time() { return V(director, scene_Time); }
    double Sprite(const Val& inst) { return Real(Of(inst)[sprite_index]); }
    Val director, boss;
};

TEST_F(Boss3, TheStarsAreFortyParkedInAlternatingPairsAndANewSetLeavesTheOld) {
    double before = Stars();
    Method(event_Stars);
    EXPECT_EQ(Stars(), before + 40);
    EXPECT_EQ(V(director, starTop), V(director, bbox_top) - 20);
    Val big0 = Of(director)[bigStar][0], small0 = Of(director)[smallStar][0];
    Val big19 = Of(director)[bigStar][19], small19 = Of(director)[smallStar][19];
    EXPECT_EQ(Sprite(big0), a::kSpriteStarA);
    EXPECT_EQ(Sprite(small0), a::kSpriteStarB);
    EXPECT_EQ(Sprite(big19), a::kSpriteStarB);
    EXPECT_EQ(Sprite(small19), a::kSpriteStarA);
    EXPECT_EQ(Real(Of(big19)[mask_index]), a::kSpriteStarB);
    EXPECT_EQ(V(big0, x), -9999);
    EXPECT_EQ(V(small19, y), -9999);
    Method(event_Stars);
    EXPECT_EQ(Stars(), before + 80);
    EXPECT_TRUE(Exists(big0));
    EXPECT_NE(V(Of(director)[bigStar][0], id), V(big0, id));
}

TEST_F(Boss3, TheClearSweepsByFamilyMarksTheDirectorStartedAndEndsTheCinematicState) {
    struct Case {
        Val light;
        double bonus;
        bool hitboxGone, interactionGone;
    } cases[] = {
        {1, 0, false, true},            // the light sweep never touches the hitboxes
        {undefined, 0, true, true},     // the full sweep
        {undefined, 1, false, false},   // nothing in a bonus room
        {0, 0, true, true},
    };
    for (const Case& c : cases) {
        global[g::isBonus] = c.bonus;
        Val hitbox = Create(0, 0, a::kHitboxFamily);
        Val interaction = Create(0, 0, a::kInteraction);
        Val unlock = Create(0, 0, a::kCameraUnlock);
        Of(director)[isActive] = 0;
        g_calls.clear();
        Method(event_Clear, c.light);
        EXPECT_EQ(!Exists(hitbox), c.hitboxGone) << ToReal(c.light) << " " << c.bonus;
        EXPECT_EQ(!Exists(interaction), c.interactionGone) << ToReal(c.light) << " " << c.bonus;
        EXPECT_EQ(!Exists(unlock), c.interactionGone);
        EXPECT_TRUE(Exists(director));
        EXPECT_EQ(V(director, isActive), 1);
        EXPECT_TRUE(Called("cutscene(1,0)"));
        for (const Val& left : {hitbox, interaction, unlock}) frame->Call(fn::instance_destroy, left);
    }
    Of(director)[isActive] = 2;
    Method(event_Clear);
    EXPECT_EQ(V(director, isActive), 2);
}

TEST_F(Boss3, TheBossDodgesTwiceThenLeavesTheNextMarkerUntilTheFifth) {
    Player(600, 520, 0);  // the spots keep away from it
    const int32_t markers[] = {129050, 129052, 129053, 129054, 129055};
    for (int marker = 0; marker < 5; ++marker) {
        for (int dodge = 0; dodge < 2; ++dodge) {
            g_calls.clear();
            Of(boss)[sprite_index] = Spr(kBox);
            Method(event_WarpBoss);
            EXPECT_EQ(Sprite(boss), a::kSpriteRuzovaSpinStart);
            double bx = V(boss, x), by = V(boss, y);
            EXPECT_GE(bx, V(director, bbox_left) + 20);
            EXPECT_LE(bx, V(director, bbox_right) - 20);
            EXPECT_GE(by, V(director, bbox_bottom) - 100);
            EXPECT_LE(by, V(director, bbox_bottom) - 40);
            EXPECT_TRUE(std::abs(bx - 600) > 40 || std::abs(by - 520) > 40);
            EXPECT_EQ(V(boss, phasedOut), 0);
            EXPECT_EQ(V(boss, collisionSuccess), 15);
            EXPECT_EQ(Count("sfx_Play(129,80,0,0.8,-1,u,1)"), 1);
            EXPECT_EQ(Count("effect(" + std::to_string(a::oEffect) + "," + std::to_string(a::kSpriteTeleportFlash)), 1);
            EXPECT_EQ(V(director, dodgeCount), dodge + 1);
        }
        Of(boss)[x] = 700;
        Of(boss)[y] = 510;
        Method(event_WarpBoss);
        Val placed = Inst(markers[marker]);
        EXPECT_EQ(V(placed, x), 700) << marker;
        EXPECT_EQ(V(placed, y), 495);
        EXPECT_EQ(V(placed, isActive), 1);
        EXPECT_EQ(Real(Of(placed)[sprite_index]), a::kBonusGateSprite);
        EXPECT_EQ(V(boss, x), 700);  // the boss stays
        EXPECT_EQ(Sprite(boss), a::kSpriteRuzovaLoop);
        EXPECT_EQ(V(director, warpCount), marker + 1);
        EXPECT_EQ(V(director, dodgeCount), 0);
    }
    // After the fifth marker dodges no longer count.
    for (int i = 0; i < 4; ++i) Method(event_WarpBoss);
    EXPECT_EQ(V(director, dodgeCount), 0);
    EXPECT_EQ(V(director, warpCount), 5);
    EXPECT_EQ(Sprite(boss), a::kSpriteRuzovaSpinStart);
}

TEST_F(Boss3, OutsideTheArenaTheDirectorOnlyHoldsTheWeatherAndAMenuRoomEndsIt) {
    Of(director)[isActive] = 2;
    Of(director)[scene] = 1;
    Go(a::s1);
    ASSERT_TRUE(Exists(director));  // it stays across rooms
    global[g::weather_Snow] = 50;
    Step(3);
    EXPECT_EQ(G(g::weather_Snow), 0);
    EXPECT_EQ(G(g::weather_Wind), -20);
    EXPECT_EQ(Time(), 0);
    // Entering a menu room (the stage type a room's own code gives; the stage
    // rooms now set theirs, so the room start is run here under a menu type).
    global[g::stageType] = 1;
    for (auto d : frame->With(director)) frame->Call(fn::event_perform, 7, 4);
    EXPECT_FALSE(Exists(director));
}

TEST_F(Boss3, TheOpeningTurnsAndBowsThenTheBossLeapsIntoTheFight) {
    Val bystander = Player(330, 310, 1);
    Of(bystander)[isPlayer] = 0;
    Step(2);
    EXPECT_EQ(V(director, isActive), 0);
    Val player = Player(330, 310, 0);
    Of(boss)[object_Direction] = 1;  // facing away from the player
    Step();
    EXPECT_EQ(V(director, isActive), 1);
    Step();
    EXPECT_EQ(V(director, isActive), 2);
    EXPECT_EQ(V(boss, isUntouchable), 1);
    Of(player)[x] = 100;  // off the trigger, still left of the boss
    StepUntil([&] { return Time() == 120; }, 200);
    EXPECT_EQ(Sprite(boss), a::kSpriteRuzovaTurnBack);
    StepUntil([&] { return Time() == 180; }, 100);
    EXPECT_EQ(Sprite(boss), a::kSpriteRuzovaBow);
    EXPECT_TRUE(Called("sfx_Play(113,80,0,0.6)"));
    g_calls.clear();
    StepUntil([&] { return Scene() == 2; }, 200);
    EXPECT_TRUE(Called("cutscene(1,0)"));
    EXPECT_EQ(Count("reset_Walk"), 2);
    Step();
    EXPECT_EQ(Scene(), 3);
    EXPECT_EQ(V(director, bossFight), 1);
    EXPECT_EQ(V(boss, dealsDamage), 1);
    EXPECT_EQ(V(boss, object_Direction), 1);  // away from the player's side
}

TEST_F(Boss3, AReturnToTheArenaGivesTheVisitsWeatherAndTheDoubleThenTheBossLeapsOut) {
    Of(director)[isActive] = 2;
    Of(director)[scene] = 3;
    Of(director)[warpCount] = 2;
    Of(director)[bossFight] = 1;
    Of(director)[scene_Time] = 180;  // as an earlier return scene left it
    Create(600, 400, a::kRuzovaAnchor);
    Val double_ = Create(0, 0, a::kRuzovaDouble);
    for (auto each : frame->With(director)) frame->Call(fn::event_perform, 7, 4);
    EXPECT_EQ(V(director, backgroundScene), 2);
    global[g::room_JustStarted] = 1;
    Step();
    EXPECT_EQ(G(g::weather_Snow), 40);
    EXPECT_EQ(G(g::weather_Wind), -14);
    global[g::room_JustStarted] = 0;
    // The boss hides at the shifted anchor; the alarm resets the count.
    EXPECT_EQ(V(boss, x), 654);
    EXPECT_EQ(V(boss, y), 371);
    EXPECT_EQ(V(boss, phasedOut), 1);
    EXPECT_EQ(V(boss, image_alpha), 0);
    StepUntil([&] { return Time() == 1; }, 10);
    EXPECT_EQ(Sprite(double_), a::kSpriteRuzovaDoubleA);
    EXPECT_EQ(V(double_, x), 654);
    EXPECT_EQ(V(boss, isUntouchable), 1);
    Step(178);
    EXPECT_EQ(V(director, backgroundScene), 2);
    Step();
    EXPECT_EQ(V(director, backgroundScene), 0);
    EXPECT_FALSE(Exists(double_));
    EXPECT_EQ(V(boss, speed_V), -2);
    EXPECT_EQ(Time(), 0);
}

TEST_F(Boss3, AfterTheLastWarpTheClosingReleasesTheBossAndTheFinalHitDefeatsIt) {
    Player(100, 520, 0);
    Of(director)[isActive] = 2;
    Of(director)[scene] = 3;
    Of(director)[warpCount] = 5;
    Of(director)[backgroundScene] = 5;
    Step(119);
    EXPECT_EQ(V(boss, x), V(director, bbox_left) + 200);
    EXPECT_TRUE(Called("cutscene(1,1)"));
    Step();
    EXPECT_EQ(Scene(), 6);
    EXPECT_EQ(Time(), 115);
    StepUntil([&] { return Scene() == 8; }, 400);
    EXPECT_EQ(V(boss, isUntouchable), 0);
    EXPECT_EQ(V(director, warpCount), 9999);
    EXPECT_TRUE(Called("camera_Unlock()"));
    // The final hit, as the enemy contact script makes it.
    g_calls.clear();
    Of(director)[cameraStop] = 1;
    Of(director)[isActive] = 2;
    Method(event_Clear);
    Of(director)[scene] = 4;
    Step();
    EXPECT_EQ(Scene(), 5);
    EXPECT_EQ(Sprite(boss), a::kSpriteRuzovaDefeated);
    EXPECT_EQ(Count("music_Stop"), 1);
    Step(3);
    EXPECT_EQ(Real(Of(boss)[mask_index]), a::kSpriteRuzovaDefeated);
    EXPECT_EQ(V(boss, dealsDamage), 0);
}

// ---- the third boss's fight ----

class Boss3Fight : public Boss3 {
protected:
    void SetUp() override {
        Boss3::SetUp();
        if (HasFatalFailure()) return;
        Of(director)[isActive] = 2;
        Of(director)[scene] = 3;
        for (kwl::Var* v : {&pause_Action, &pause_Action2, &pause_Action3, &collisionSuccess, &isFlying, &phasedOut,
                            &dodgeCount}) {
            Of(boss)[*v] = 0;
        }
        Of(boss)[object_Direction] = 1;
        Of(boss)[onGround] = 1;
        Of(boss)[canBeJumped] = 0;
    }
    Val Star(kwl::Var& row, int i) { return Of(director)[row][i]; }
};

TEST_F(Boss3Fight, TheStarShowerLaysOutTheFortyStarsInRisingRowsOnce) {
    Of(boss)[sprite_index] = Spr(a::kSpriteRuzovaStarLeap);
    Of(boss)[pause_Action2] = 30;
    // The director's own step lays the stars out; the object batcher's end
    // step then lets them fall, so they are looked at in between.
    auto directorStep = [&] {
        for (auto each : frame->With(director)) frame->Call(fn::event_perform, 3, 0);
    };
    directorStep();
    double left = V(director, bbox_left), top = V(director, starTop);
    struct Case {
        kwl::Var& row;
        int i;
        double dx, dy;
    } cases[] = {
        {bigStar, 0, 0, 0},      {smallStar, 3, 280, -200}, {bigStar, 4, 280, -250},
        {smallStar, 8, 40, -450}, {smallStar, 12, -300, -570}, {bigStar, 19, 340, -795},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(V(Star(c.row, c.i), x), left + c.dx) << c.i;
        EXPECT_EQ(V(Star(c.row, c.i), y), top + c.dy) << c.i;
        EXPECT_NEAR(V(Star(c.row, c.i), speed_V), 0.81, 1e-9);
    }
    EXPECT_GT(V(boss, pause_Action2), 30);
    // Moved elsewhere, the stars are not laid out again.
    Of(Star(bigStar, 0))[x] = 5;
    directorStep();
    EXPECT_EQ(V(Star(bigStar, 0), x), 5);
}

TEST_F(Boss3Fight, WithNoStarLeftTheShowerOpensTheLastMarkerOnce) {
    Of(director)[warpCount] = 4;
    Of(boss)[sprite_index] = Spr(a::kSpriteRuzovaStarLeap);
    Of(boss)[pause_Action2] = 40;
    Step();
    EXPECT_EQ(V(director, warpCount), 4);  // stars are left
    frame->Call(fn::instance_destroy, Obj(a::kAlwaysActiveC));
    Step();
    EXPECT_EQ(V(director, warpCount), 5);
    Val marker = Inst(129055);
    EXPECT_EQ(V(marker, x), V(director, bbox_midx));
    EXPECT_EQ(V(marker, y), V(director, bbox_midy));
    EXPECT_EQ(V(marker, isActive), 1);
    Step(3);
    EXPECT_EQ(V(director, warpCount), 5);
}

TEST_F(Boss3Fight, TheLandingWaitShortensWithEachCountedDodgeAndIsShortInTheStarStage) {
    Player(900, 520, 0);
    struct Case {
        double warps, dodges, wait;
    } cases[] = {{0, 0, 48}, {1, 1, 33}, {2, 2, 18}, {4, 2, 15}};
    for (const Case& c : cases) {
        Of(director)[warpCount] = c.warps;
        Of(director)[dodgeCount] = c.dodges;
        Of(boss)[sprite_index] = Spr(a::kSpriteRuzovaFall);
        Of(boss)[y] = 520;  // its fall reaches the floor this frame
        Of(boss)[speed_V] = 0;
        Step();
        EXPECT_EQ(Sprite(boss), a::kSpriteRuzovaRest) << c.wait;
        EXPECT_EQ(V(boss, pause_Action), c.wait - 1) << c.wait;  // the wait's first frame is this one
        EXPECT_EQ(V(boss, isFalling), 0);
    }
}

TEST_F(Boss3Fight, TheFirstStageWalksTowardThePlayerStandsThenLeaps) {
    Player(900, 520, 0);
    Of(boss)[x] = 400;
    Of(boss)[sprite_index] = Spr(a::kSpriteRuzovaRest);
    Step();
    EXPECT_EQ(Sprite(boss), a::kSpriteRuzovaWalk);
    Step(118);
    EXPECT_EQ(Sprite(boss), a::kSpriteRuzovaWalk);
    EXPECT_NEAR(V(boss, speed_H), 0.725, 0.05);
    EXPECT_GT(V(boss, x), 450);
    Step();
    EXPECT_EQ(Sprite(boss), a::kSpriteRuzovaRest);
    EXPECT_EQ(V(boss, speed_H), 0);
    Step(28);
    EXPECT_EQ(Sprite(boss), a::kSpriteRuzovaRest);
    Step();
    EXPECT_EQ(Sprite(boss), a::kSpriteRuzovaFall);
    EXPECT_NEAR(V(boss, speed_H), 0.725 * 1.5, 1e-9);
    EXPECT_EQ(V(boss, pause_Action2), 0);
}

TEST_F(Boss3Fight, TheFlightSpeedsUpToItsTopSpeedAndEndsBeforeTheArenaEdge) {
    Player(100, 400, 0);  // behind it, so only the edge ends the flight
    Of(boss)[sprite_index] = Spr(a::kSpriteRuzovaRest);
    Of(boss)[isFlying] = 1;
    Of(boss)[onGround] = 0;
    Of(boss)[speed_H] = 0;
    Of(boss)[x] = 500;
    Of(boss)[pause_Action] = 999;
    double top = 0;
    int frames = StepUntil([&] {
        top = std::max(top, V(boss, speed_H));
        return V(boss, isFlying) == 0;
    }, 500);
    EXPECT_GT(frames, 20);
    EXPECT_LE(top, 2.9 + 0.15);
    EXPECT_EQ(Sprite(boss), a::kSpriteRuzovaFall);
    EXPECT_LT(V(boss, bbox_right), V(director, bbox_right));
}

TEST_F(Boss3Fight, NearTheArenaEdgeAMovingBossBrakesThenStops) {
    Of(boss)[sprite_index] = Spr(a::kSpriteRuzovaRest);
    Of(boss)[collisionSuccess] = 1;  // no steering this frame
    double right = V(director, bbox_right);
    Of(boss)[speed_H] = 1;
    Of(boss)[x] = right - 40;  // 50 ahead it no longer meets the arena, 30 ahead it does
    Step();
    EXPECT_NEAR(V(boss, speed_H), 0.9, 1e-9);
    Of(boss)[speed_H] = 1;
    Of(boss)[x] = right - 20;  // 30 ahead it no longer meets it either
    Step();
    EXPECT_EQ(V(boss, speed_H), 0);
    Of(boss)[x] = 600;
    Of(boss)[speed_H] = 1;
    Step();
    EXPECT_EQ(V(boss, speed_H), 1);
}

}  // namespace
