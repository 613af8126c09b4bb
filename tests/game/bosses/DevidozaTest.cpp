// The octopus boss and its tentacles on the game's stand-in package, with
// the two tentacles placed in the room by the ids the boss reaches them by:
// the tentacles' own events, the boss's end step (its gate, the tentacles'
// motion, placement and looks, its exit), its intro and outro stages, its
// fight, and its alarm, bucket contact and animation end.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/game/StageFixture.h"
#include "tests/game/TableCopy.h"

namespace {

double Number(const kwl::In& v) {
    const RValue* r = v.ptr();
    if (Value_Kind(r) == VALUE_UNDEFINED) return NAN;
    if (Value_Kind(r) == VALUE_REF) return Value_RefIndex(r);
    return ToReal(v);
}

// What the sound recorder heard: the sound and its gain.
struct Heard {
    double sound, gain;
};
std::vector<Heard> g_heard;

}  // namespace

KWL_ROUTINE_NAMED(devidozatest_Sfx, "devidozatest_Sfx", 9) {
    g_heard.push_back({Number(arg(0)), Number(arg(3))});
    Return(-1);
}

namespace {

constexpr int32_t kFirst = 104046;
constexpr int32_t kSecond = 104044;
// Where the room places the two tentacles.
constexpr int32_t kTentacleY = 300;

constexpr int kAlarm = 2;
constexpr int kStep = 3;
constexpr int kCollision = 4;
constexpr int kOther = 7;
constexpr int kEndStep = 2;
constexpr int kRoomStart = 4;
constexpr int kAnimationEnd = 7;

Val Inst(int32_t id) { return kwl::Frame::AssetRef(REF_INSTANCE, id); }

class Devidoza : public Stage {
protected:
    // The game's package with the two tentacles placed in the stage room, a
    // collision box on them, and the boss's shot made an enemy.
    std::vector<uint8_t> Package() override {
        static const std::vector<uint8_t> package = [] {
            gametest::TableCopy table;
            static std::vector<game::assets::InstanceRow> instances(table.table.instances.begin(),
                                                                    table.table.instances.end());
            instances.push_back({a::s1, kFirst, a::oDevidozaTentacle, a::noCode, true, 400, kTentacleY});
            instances.push_back({a::s1, kSecond, a::oDevidozaTentacle, a::noCode, true, 440, kTentacleY});
            table.objectSprites.push_back({a::oDevidozaTentacle, kBox});
            // The boss's shot is an enemy of its own kind.
            table.Object(a::kSelfHurting).parent = a::pEnemy_1_Collision;
            table.objectSprites.push_back({a::kSelfHurting, kBox});
            table.Bind();
            table.table.instances = {instances.data(), instances.size()};
            return table.Package(gametest::BarePlayers());
        }();
        return package;
    }
    void SetUp() override {
        Stage::SetUp();
        if (HasFatalFailure()) return;
        g_heard.clear();
        sounds = std::make_unique<Swap>(sfx_Play, devidozatest_Sfx);
        global[g::pause_Enemies] = 0;
        global[g::cutscene_Cinematic] = 0;
        global[g::layer_Objects_Front] = -100;
        for (const Val& t : {first, second}) ASSERT_TRUE(Active(t));
    }
    void TearDown() override {
        sounds.reset();
        Stage::TearDown();
    }
    double V(const Val& inst, kwl::Var& var) { return Number(Of(inst)[var]); }
    void Perform(const Val& inst, int kind, int subtype) {
        for (auto each : frame->With(inst)) frame->Call(fn::event_perform, kind, subtype);
    }
    // The contact event of actor with touched (touched is other).
    void Touch(const Val& actor, const Val& touched, int32_t object) {
        for (auto t : frame->With(touched)) {
            for (auto s : frame->With(actor)) frame->Call(fn::event_perform, kCollision, object);
        }
    }
    void AnimationEnd(const Val& inst) { Perform(inst, kOther, kAnimationEnd); }
    void EndStep(int steps = 1) {
        for (int i = 0; i < steps; ++i) Perform(boss, kStep, kEndStep);
    }
    // The boss as its room makes it, spawned and holding its animation (the
    // tests end its animations themselves), with a player within reach.
    Val Boss(double x = 300, double y = 200) {
        boss = Create(x, y, a::oDevidoza);
        Perform(boss, kOther, kRoomStart);
        Of(boss)[isSpawned] = 1;
        Of(boss)[image_speed] = 0;
        Of(boss)[canHover] = 0;
        Of(boss)[origin_Y] = y;
        Of(boss)[object_Height] = 40;
        return boss;
    }
    // The boss in its fight, awake, at a spot with a calm volley ready.
    void Fighting() {
        Boss();
        Of(boss)[isCutscene_Cinematic] = 0;
        Of(boss)[isActive] = 1;
        Of(boss)[canShoot] = 1;
        Of(boss)[pause_Action] = 0;
        Of(boss)[meter_Anger] = 0;
    }
    Val APlayer(double x, double y) {
        Val p = Player(x, y, players++);
        Of(p)[baseState] = 0;
        Of(p)[state] = 0;
        return p;
    }
    int Heard(int32_t sound) {
        int n = 0;
        for (const auto& h : g_heard) n += h.sound == sound;
        return n;
    }
    double Alarm(const Val& inst, int n) { return Number(Of(inst)[names::alarm][n]); }

    Val first = Inst(kFirst);
    Val second = Inst(kSecond);
    Val boss;
    int players = 0;
    std::unique_ptr<Swap> sounds;
    gametest::PackageCheckOff m_noCheck;
};

// ---- the tentacles ----

TEST_F(Devidoza, APlacedTentacleIsAHarmlessDeflectingHoverer) {
    for (const Val& t : {first, second}) {
        for (kwl::Var* v : {&deflectsAttacks, &deflectsIdle, &deflectsJumps, &deflectsTurtle, &saved_canHover}) {
            EXPECT_EQ(V(t, *v), 1);
        }
        for (kwl::Var* v : {&saved_DealsDamage, &poseChange, &canRandomize, &canBeJumped, &canBeGroundPounded,
                            &canBeAttacked_Front, &canDie}) {
            EXPECT_EQ(V(t, *v), 0);
        }
        EXPECT_EQ(V(t, hover_Timer_Max), 0.3);
    }
}

TEST_F(Devidoza, EveryStepOfContactWithATentacleAngersTheBossByOne) {
    Boss();
    Val player = APlayer(400, kTentacleY);
    for (int i = 0; i < 10; ++i) Touch(first, player, a::pPlayer);
    EXPECT_EQ(V(boss, meter_Anger), 10);
    // With no boss left the contact does nothing.
    global[g::boss_ID] = -4;
    Touch(first, player, a::pPlayer);
    EXPECT_EQ(V(boss, meter_Anger), 10);
}

// A bucket is pushed the way the toucher faces unless it is in the bucket
// state; the boss also leaves every bucket alone while any player rides one.
TEST_F(Devidoza, ABucketIsPushedOnlyWhenFree) {
    Boss();
    Val rider = APlayer(600, 100);
    Val bucket = Create(200, 200, a::oBucket);
    struct Case {
        double baseState, state;
        bool pushed;
    };
    for (const Case& c : {Case{0, 0, true}, Case{5, 0, false}, Case{0, 29, false}}) {
        Of(bucket)[x] = 200;
        Of(bucket)[baseState] = c.baseState;
        Of(bucket)[state] = c.state;
        Of(first)[image_xscale] = -1;
        Touch(first, bucket, a::oBucket);
        Touch(first, bucket, a::oBucket);
        EXPECT_EQ(V(bucket, x), c.pushed ? 198 : 200) << c.baseState << " " << c.state;
    }
    Of(bucket)[x] = 200;
    Of(boss)[image_xscale] = 1;
    Touch(boss, bucket, a::oBucket);
    EXPECT_EQ(V(bucket, x), 201);
    Of(rider)[state] = 29;
    Touch(boss, bucket, a::oBucket);
    EXPECT_EQ(V(bucket, x), 201);
}

TEST_F(Devidoza, TheStrikePlaysInTwoPartsOnTheFirstTentacleAndSkipsTheSecondPartOnTheOther) {
    for (const Val& t : {first, second}) {
        Of(t)[sprite_index] = Spr(a::kSpriteTentacleStrikeStart);
        Of(t)[poseChange] = 1;
        AnimationEnd(t);
    }
    EXPECT_EQ(V(first, sprite_index), a::kSpriteTentacleStrike);
    EXPECT_EQ(V(first, poseChange), 2);
    EXPECT_EQ(V(second, sprite_index), a::kSpriteTentacleRest);
    EXPECT_EQ(V(second, poseChange), 1);
    ASSERT_EQ(g_heard.size(), 2u);
    EXPECT_EQ(g_heard[1].sound, a::kSoundTentacleStrike);
    EXPECT_EQ(g_heard[1].gain, 0.25);
    for (const Val& t : {first, second}) {
        Of(t)[sprite_index] = Spr(a::kSpriteTentacleStrike);
        Of(t)[poseChange] = 2;
        AnimationEnd(t);
        EXPECT_EQ(V(t, sprite_index), a::kSpriteTentacleRest);
        EXPECT_EQ(V(t, poseChange), 3);
    }
    // Any other sprite's end changes nothing.
    AnimationEnd(first);
    EXPECT_EQ(V(first, sprite_index), a::kSpriteTentacleRest);
    EXPECT_EQ(V(first, poseChange), 3);
}

// ---- the end step ----

TEST_F(Devidoza, TheBossWakesOnlyForAPlayerNearerThan320PixelsAcross) {
    Boss(300, 200);
    Val player = APlayer(620, 200);
    Of(boss)[pause_Frames] = 5;
    EndStep();
    EXPECT_EQ(V(boss, pause_Frames), 5);
    EXPECT_EQ(V(boss, pause_Action), 60);
    Of(player)[x] = 619;
    Of(player)[y] = -500;
    EndStep();
    EXPECT_EQ(V(boss, pause_Frames), 0);
    EXPECT_EQ(V(boss, pause_Action), 59);
    // Paused enemies: the pause frames are cleared, nothing else moves.
    global[g::pause_Enemies] = 1;
    Of(boss)[pause_Frames] = 5;
    EndStep();
    EXPECT_EQ(V(boss, pause_Frames), 0);
    EXPECT_EQ(V(boss, pause_Action), 59);
}

TEST_F(Devidoza, TheTentaclesSinkToTheirLimitAndRiseUntilTheirDistanceIsSpent) {
    for (double angry : {0.0, 2.0}) {
        Fighting();
        APlayer(300, 100);
        Of(boss)[isAngry] = angry;
        Of(boss)[canShoot] = 0;
        Of(boss)[pause_Action] = 100;
        Of(boss)[vDistance_Tentacles] = 44;
        Of(first)[y] = kTentacleY;
        EndStep();
        double step = angry > 0 ? 3 : 1.5;
        EXPECT_EQ(V(boss, vDirection_Tentacles), 1);
        EXPECT_EQ(V(boss, vDistance_Tentacles), 44 + step);
        EXPECT_EQ(V(first, y), kTentacleY + step);
        EndStep();
        EXPECT_EQ(V(boss, vDistance_Tentacles), 44 + step);
        frame->Call(fn::instance_destroy, boss);
    }
    // Up from 45: 23 steps while the distance is above 0.5, ending at -1.
    Fighting();
    Of(boss)[vDistance_Tentacles] = 45;
    Of(boss)[vAlign_Tentacles] = 0;
    Of(boss)[pause_Action] = 1000;
    Of(first)[y] = kTentacleY;
    EndStep(30);
    EXPECT_EQ(V(boss, vDirection_Tentacles), -1);
    EXPECT_EQ(V(boss, vDistance_Tentacles), -1);
    EXPECT_EQ(V(first, y), kTentacleY - 46);
}

TEST_F(Devidoza, TheTentaclesStandBesideTheBossInFrontAndBehind) {
    Fighting();
    APlayer(300, 100);
    Of(boss)[depth] = 10;
    Of(boss)[position] = 0;  // faces right
    EndStep();
    EXPECT_EQ(V(first, x), 300 - 25);
    EXPECT_EQ(V(second, x), 300 + 20);
    EXPECT_EQ(V(first, depth), 5);
    EXPECT_EQ(V(second, depth), 15);
    EXPECT_EQ(V(second, object_Direction), 1);
    EXPECT_NEAR(V(second, image_speed), 1.05 * Number(global[g::ImageGameSpeedMultiplier]), 1e-6);
    for (const Val& t : {first, second}) {
        EXPECT_EQ(V(t, spriteControlled), 1);
        EXPECT_EQ(V(t, dealsDamage), 0);
        EXPECT_EQ(V(t, sprite_Loop), 1);
    }
}

TEST_F(Devidoza, TheTentaclesTakeTheirLookFromTheBossStageOrPose) {
    Boss();
    APlayer(300, 100);
    struct Case {
        double stage, pause, spritePose, isAngry, poseChange;
        int32_t firstSprite, secondSprite;
    };
    const int32_t unchanged = -1;
    const Case cases[] = {
        {12, 120, 0, 0, 0, a::kSpriteTentacleHidden, a::kSpriteTentacleHidden},
        {14, 0, 0, 0, 0, a::kSpriteTentacleStrikeStart, a::kSpriteTentacleStrikeStart},
        {14, 0, 0, 0, 2, unchanged, unchanged},
        {15, 1, 0, 0, 2, unchanged, a::kSpriteTentacleRest},
        {15, 1, 0, 0, 3, a::kSpriteTentacleRest, a::kSpriteTentacleRest},
        {16, 0, 0, 0, 0, a::kSpriteTentacleRest, a::kSpriteTentacleRest},
    };
    for (const Case& c : cases) {
        Of(boss)[isCutscene_Cinematic] = c.stage;
        for (const Val& t : {first, second}) {
            Of(t)[sprite_index] = Spr(kBox);
            Of(t)[poseChange] = c.poseChange;
        }
        // The stage's own rule may count its pause down first.
        Of(boss)[pause_Action] = c.pause;
        EndStep();
        EXPECT_EQ(V(first, sprite_index), c.firstSprite == unchanged ? kBox : c.firstSprite) << c.stage;
        EXPECT_EQ(V(second, sprite_index), c.secondSprite == unchanged ? kBox : c.secondSprite) << c.stage;
    }
    EXPECT_EQ(V(first, image_index), 0);
    // In the fight: hurt, angry, calm.
    Fighting();
    APlayer(300, 100);
    Of(boss)[pause_Action] = 100;
    Of(boss)[last_hp] = 2;
    EndStep();
    EXPECT_EQ(V(first, sprite_index), a::kSpriteTentacleHurt);
    Of(boss)[spritePose] = 0;
    Of(boss)[isAngry] = 2;
    EndStep();
    EXPECT_EQ(V(second, sprite_index), a::kSpriteTentacleAngry);
    Of(boss)[isAngry] = 0;
    EndStep();
    EXPECT_EQ(V(second, sprite_index), a::kSpriteTentacleRest);
}

TEST_F(Devidoza, SunkBelowTheRoomTheBossLetsTheCameraGoThenLeavesWithItsTentacles) {
    Boss();
    Val player = APlayer(300, 100);
    Val camera = Create(0, 0, a::oCamera);
    Val music = Create(0, 0, a::oMusic);
    Val aftermath = Create(0, 0, a::kBossHitAftermath);
    Of(boss)[isCutscene_Cinematic] = 105;
    Of(camera)[snapX] = -1;
    double roomHeight = Number(Of(boss)[room_height]);
    double top = Number(Of(boss)[bbox_top]) - Number(Of(boss)[y]);
    // The boss's top this far below the room (it sinks half a pixel more
    // in the step).
    auto sunk = [&](double margin) {
        Of(boss)[y] = roomHeight + margin - top;
        EndStep();
    };
    sunk(13);
    EXPECT_EQ(V(camera, snapX), -1);
    sunk(17);
    ASSERT_TRUE(Active(boss));
    EXPECT_EQ(V(camera, snapX), 300);
    EXPECT_EQ(V(camera, snapY), 100);
    EXPECT_NE(Alarm(music, 0), 1);
    sunk(22);
    EXPECT_FALSE(Active(boss));
    EXPECT_FALSE(Active(first));
    EXPECT_FALSE(Active(second));
    EXPECT_FALSE(Active(aftermath));
    EXPECT_EQ(Alarm(music, 0), 1);
    EXPECT_TRUE(Active(player));
}

// ---- the intro and outro ----

TEST_F(Devidoza, TheIntroRunsFromTheLostHatToTheFight) {
    Boss();
    APlayer(300, 100);
    Val music = Create(0, 0, a::oMusic);
    Of(boss)[isCutscene_Cinematic] = 12;
    EndStep(200);
    EXPECT_EQ(V(boss, pause_Action), 120);
    EXPECT_EQ(V(boss, sprite_index), a::kSpriteDevidozaHatLost);
    AnimationEnd(boss);
    EXPECT_EQ(V(boss, isCutscene_Cinematic), 13);
    EXPECT_EQ(V(boss, sprite_index), a::kSpriteDevidozaIdle);
    EndStep(119);
    EXPECT_EQ(V(boss, isCutscene_Cinematic), 13);
    EndStep();
    EXPECT_EQ(V(boss, isCutscene_Cinematic), 14);
    // The show-off: once from its start, then three more plays.
    EndStep();
    EXPECT_EQ(V(boss, sprite_index), a::kSpriteDevidozaShowOffStart);
    for (int play = 1; play <= 4; ++play) {
        AnimationEnd(boss);
        EXPECT_EQ(V(boss, sprite_index), a::kSpriteDevidozaShowOff);
        EndStep();
        EXPECT_EQ(V(boss, isCutscene_Cinematic), play < 4 ? 14 : 15) << play;
    }
    EXPECT_EQ(V(boss, pause_Action), 0);
    g_heard.clear();
    EndStep();
    EXPECT_EQ(V(boss, sprite_index), a::kSpriteDevidozaPoseA);
    EXPECT_EQ(Heard(a::kSoundDevidozaPoseStart), 1);
    AnimationEnd(boss);
    EXPECT_EQ(V(boss, sprite_index), a::kSpriteDevidozaPoseB);
    EXPECT_EQ(Heard(a::kSoundDevidozaPose), 1);
    AnimationEnd(boss);
    EXPECT_EQ(V(boss, sprite_index), a::kSpriteDevidozaPoseC);
    EXPECT_EQ(V(boss, isCutscene_Cinematic), 15);
    AnimationEnd(boss);
    EXPECT_EQ(V(boss, isCutscene_Cinematic), 16);
    EndStep();
    EXPECT_EQ(V(boss, isCutscene_Cinematic), 17);
    EXPECT_EQ(Alarm(music, 2), 1);
    global[g::cutscene_Cinematic] = 1;
    EndStep(14);
    EXPECT_EQ(V(boss, isCutscene_Cinematic), 17);
    EndStep();
    EXPECT_EQ(V(boss, isCutscene_Cinematic), 0);
    EXPECT_EQ(Number(global[g::cutscene_Skipped]), 1);
    EXPECT_EQ(Number(global[g::cutscene_Cinematic]), 0);
}

TEST_F(Devidoza, TheHatFliesOffUntilItHasLeftTheRoom) {
    Boss(300, 20);
    APlayer(300, 100);
    Of(boss)[isCutscene_Cinematic] = 11;
    Of(boss)[hatY] = 0;
    EndStep(6);
    EXPECT_EQ(V(boss, isCutscene_Cinematic), 11);
    EXPECT_NEAR(V(boss, hatY), -9.6, 1e-9);
    EndStep();
    EXPECT_EQ(V(boss, isCutscene_Cinematic), 12);
    EXPECT_EQ(Heard(a::kSoundDevidozaHatGone), 1);
}

// In whole frames: the end step counts stage 13 down, and the end of the
// reaction's animation moves stage 12 on.
TEST_F(Devidoza, TheStagesRunInTheRunnersFrames) {
    Boss();
    APlayer(300, 100);
    Of(boss)[isCutscene_Cinematic] = 13;
    Of(boss)[pause_Action] = 3;
    Step(3);
    EXPECT_EQ(V(boss, isCutscene_Cinematic), 14);
    Of(boss)[isCutscene_Cinematic] = 12;
    Of(boss)[image_speed] = 1;
    for (int i = 0; i < 5 && V(boss, isCutscene_Cinematic) == 12; ++i) Step();
    EXPECT_EQ(V(boss, isCutscene_Cinematic), 13);
    // The animation ends before the end step, which counts the first step.
    EXPECT_EQ(V(boss, pause_Action), 119);
    EXPECT_EQ(V(first, poseChange), 0);
}

// Entered by the skip, stage 15 already holds its pause: no pose sound.
TEST_F(Devidoza, TheSkippedIntroStartsItsPoseWithoutTheSound) {
    Boss();
    APlayer(300, 100);
    Of(boss)[isCutscene_Cinematic] = 15;
    Of(boss)[pause_Action] = 1;
    Of(boss)[sprite_index] = Spr(a::kSpriteDevidozaPoseA);
    EndStep(5);
    EXPECT_EQ(Heard(a::kSoundDevidozaPoseStart), 0);
    EXPECT_EQ(V(boss, sprite_index), a::kSpriteDevidozaPoseA);
}

TEST_F(Devidoza, TheOutroDropsTheHatBackThenTheBossReactsAndSinks) {
    Boss(300, 40);
    APlayer(200, 100);
    Of(boss)[isCutscene_Cinematic] = 100;
    Of(boss)[pause_Action] = 0;
    EndStep(3);
    EXPECT_EQ(Heard(a::kSoundDevidozaPose), 1);
    EXPECT_EQ(V(boss, hatY), -20);
    EXPECT_EQ(V(boss, sprite_index), a::kSpriteDevidozaPoseB);
    AnimationEnd(boss);
    EXPECT_EQ(V(boss, isCutscene_Cinematic), 101);
    // The hat falls 2 a step to the boss's height (40): 30 steps.
    EndStep(29);
    EXPECT_EQ(V(boss, isCutscene_Cinematic), 101);
    EXPECT_EQ(V(boss, hatY), 38);
    EndStep();
    EXPECT_EQ(V(boss, isCutscene_Cinematic), 102);
    EXPECT_EQ(V(boss, hatY), 40);
    EXPECT_EQ(V(boss, pause_Action), 15);
    EXPECT_EQ(Heard(a::kSoundDevidozaHatLanded), 1);
    EndStep(15);
    EXPECT_EQ(V(boss, isCutscene_Cinematic), 103);
    Of(boss)[pause_Action] = 4;
    EndStep();
    EXPECT_EQ(V(boss, isCutscene_Cinematic), 104);
    EndStep(60);
    EXPECT_EQ(V(boss, isCutscene_Cinematic), 104);
    EXPECT_EQ(Heard(a::kSoundDevidozaReaction), 1);
    EXPECT_EQ(V(boss, sprite_index), a::kSpriteDevidozaHatBack);
    EndStep();
    EXPECT_EQ(V(boss, isCutscene_Cinematic), 105);
    double bossY = V(boss, y);
    double tentacleY = V(first, y);
    EndStep(4);
    EXPECT_EQ(V(boss, y), bossY + 2);
    EXPECT_EQ(V(first, y), tentacleY + 2);
    EXPECT_EQ(V(boss, canHover), 0);
}

// Stopped on the way down of a dive, the boss rises 2 x its speed a step
// until the dive is undone; stopped on the way up, it stays.
TEST_F(Devidoza, ADefeatDuringADiveUndoesOnlyTheWayDown) {
    Boss(300, 200);
    APlayer(300, 100);
    Of(boss)[move_Speed] = 1;
    Of(boss)[isCutscene_Cinematic] = 103;
    Of(boss)[pause_Action] = 1;
    Of(boss)[diveDistance] = 30;
    EndStep(40);
    EXPECT_EQ(V(boss, y), 200 - 60);
    EXPECT_EQ(V(boss, diveDistance), 0);
    Of(boss)[diveDistance] = 90;
    EndStep(5);
    EXPECT_EQ(V(boss, y), 140);
    EXPECT_EQ(V(boss, diveDistance), 90);
}

// ---- the fight ----

TEST_F(Devidoza, TheFightWakesOnceTheCinematicIsOver) {
    Boss();
    APlayer(300, 100);
    Of(boss)[isCutscene_Cinematic] = 0;
    global[g::cutscene_Cinematic] = 1;
    EndStep();
    EXPECT_EQ(V(boss, isActive), 0);
    global[g::cutscene_Cinematic] = 0;
    EndStep();
    EXPECT_EQ(V(boss, isActive), 1);
    EXPECT_EQ(V(boss, pause_Action), 89);
}

// Fires a whole volley, each shot as soon as the pose is half played.
struct VolleyCase {
    double hp, isAngry;
    int shots;
    double pauseAfterShot, pauseAfterVolley, speedFactor;
    std::vector<int> waving;
    double waveSpeed;
};

TEST_F(Devidoza, EachVolleyTakesItsSizePausesSpeedAndWavingShotsFromHitPointsAndAnger) {
    const VolleyCase cases[] = {
        {3, 0, 3, 90, 270, 2.0, {}, 0},
        {2, 0, 4, 80, 255, 2.1, {1, 3}, 0.8},
        {2, 1, 3, 65, 60, 2.35, {}, 0},
        {2, 2, 2, 65, 60, 2.6, {}, 0},
        {1, 0, 5, 70, 240, 2.2, {2, 4}, 0.5},
        {1, 1, 4, 40, 60, 2.45, {1, 3}, 0.8},
        {1, 2, 3, 40, 60, 2.7, {1, 3}, 0.8},
    };
    APlayer(300, 100);
    for (const VolleyCase& c : cases) {
        Fighting();
        Of(boss)[hp] = c.hp;
        Of(boss)[last_hp] = c.hp;
        Of(boss)[isAngry] = c.isAngry;
        Of(boss)[move_Speed] = 1;
        double facing = V(boss, position) == 0 ? 1 : -1;
        for (int shot = 1; shot <= c.shots; ++shot) {
            // The pose starts first; the shot comes once it is half played.
            Of(boss)[pause_Action] = 0;
            Of(boss)[spritePose] = 0;
            EndStep();
            ASSERT_EQ(V(boss, spritePose), 2);
            ASSERT_EQ(V(boss, shootCount), shot - 1);
            Of(boss)[image_index] = 99;
            EndStep();
            ASSERT_EQ(V(boss, shootCount), shot) << c.hp << " " << c.isAngry;
            bool last = shot == c.shots;
            EXPECT_EQ(V(boss, pause_Action), last ? c.pauseAfterVolley : c.pauseAfterShot) << c.hp << " " << c.isAngry;
            EXPECT_EQ(Alarm(boss, 3), last ? 1 : -1) << shot;
            ASSERT_EQ(Number(frame->Call(instance_number, Obj(a::kSelfHurting))), 1);
            Val made = frame->Call(fn::instance_find, Obj(a::kSelfHurting), 0);
            EXPECT_NEAR(V(made, shoot_Speed), c.speedFactor * facing, 1e-9) << c.hp << " " << c.isAngry;
            EXPECT_EQ(V(made, lifeSpan), 120);
            bool waves = std::find(c.waving.begin(), c.waving.end(), shot) != c.waving.end();
            EXPECT_NEAR(V(made, hover_Timer_Speed), waves ? c.waveSpeed * facing : 0, 1e-9)
                << c.hp << " " << c.isAngry << " shot " << shot;
            EXPECT_EQ(Alarm(made, 0), waves ? 12 : -1);
            frame->Call(fn::instance_destroy, Obj(a::kSelfHurting));
        }
        // The volley is full: no more shots until alarm 3 ends it.
        Of(boss)[pause_Action] = 0;
        Of(boss)[image_index] = 99;
        EndStep();
        EXPECT_EQ(V(boss, shootCount), c.shots);
        Perform(boss, kAlarm, 3);
        EXPECT_EQ(V(boss, canShoot), 0);
        EXPECT_EQ(V(boss, shootCount), 0);
        frame->Call(fn::instance_destroy, boss);
    }
}

TEST_F(Devidoza, AHurtStepFlinchesInsteadOfShootingOrDiving) {
    Fighting();
    APlayer(300, 100);
    for (double canShootNow : {1.0, 0.0}) {
        Of(boss)[canShoot] = canShootNow;
        Of(boss)[pause_Action] = 0;
        Of(boss)[spritePose] = 0;
        Of(boss)[hp] = 2;
        Of(boss)[last_hp] = 3;
        g_heard.clear();
        EndStep();
        EXPECT_EQ(V(boss, last_hp), 2);
        EXPECT_EQ(V(boss, spritePose), 1);
        EXPECT_EQ(V(boss, pause_Action), 15);
        EXPECT_EQ(V(boss, isDiving), 0);
        EXPECT_EQ(Alarm(boss, 3), 1);
        EXPECT_EQ(V(boss, sprite_index), a::kSpriteDevidozaHurt);
        ASSERT_EQ(g_heard.size(), 1u);
        EXPECT_EQ(g_heard[0].sound, a::kSoundDevidozaHurt);
    }
    // The end of the hurt pose makes the boss angry, again if it already is.
    Of(boss)[isAngry] = 1;
    AnimationEnd(boss);
    EXPECT_EQ(V(boss, isAngry), 2);
    Of(boss)[spritePose] = 2;
    AnimationEnd(boss);
    EXPECT_EQ(V(boss, spritePose), 0);
}

TEST_F(Devidoza, AngerEndsTheVolleyOnlyPastItsLimit) {
    Fighting();
    APlayer(300, 100);
    Of(boss)[pause_Action] = 50;
    for (double angry : {0.0, 1.0}) {
        double limit = 3 + 6 * angry;
        Of(boss)[isAngry] = angry;
        Of(boss)[canShoot] = 1;
        Of(boss)[meter_Anger] = limit;
        EndStep();
        EXPECT_EQ(V(boss, canShoot), 1);
        Of(boss)[meter_Anger] = limit + 1;
        EndStep();
        EXPECT_EQ(V(boss, canShoot), 0);
        EXPECT_EQ(V(boss, meter_Anger), 0);
    }
}

// A calm boss ends its volley when the first player gets behind it: left of
// it at the left spot, right of it at the right spot.
TEST_F(Devidoza, ACalmBossEndsItsVolleyWhenThePlayerGetsBehindIt) {
    struct Case {
        double position, playerOffset, isAngry;
        bool ends;
    };
    const Case cases[] = {
        {0, -60, 0, true}, {0, 60, 0, false}, {2, 60, 0, true}, {2, -60, 0, false}, {2, 60, 1, false},
    };
    for (const Case& c : cases) {
        Fighting();
        Val player = APlayer(300 + c.playerOffset, 100);
        Of(boss)[position] = c.position;
        Of(boss)[isAngry] = c.isAngry;
        Of(boss)[pause_Action] = 30;
        EndStep();
        EXPECT_EQ(V(boss, object_Direction), c.position == 0 ? 1 : -1);
        EXPECT_EQ(Alarm(boss, 3), c.ends ? 1 : -1) << c.position << " " << c.playerOffset;
        frame->Call(fn::instance_destroy, boss);
        frame->Call(fn::instance_destroy, player);
    }
}

// Down 60 steps, over to the spot away from the players, up 60 steps.
TEST_F(Devidoza, ADiveTakesTheBossToTheOtherSpotAndBackToItsHeight) {
    Fighting();
    Of(boss)[canShoot] = 0;
    Of(boss)[move_Speed] = 1;
    Of(boss)[travelDistance] = 200;
    APlayer(380, 100);  // nearer the right spot than the left one, not near it
    EndStep();
    EXPECT_EQ(Heard(a::kSoundDevidozaDive), 1);
    EXPECT_EQ(V(boss, isDiving), 1);
    EndStep(59);
    EXPECT_EQ(V(boss, y), 200 + 59 * 2.5);
    EndStep();
    EXPECT_EQ(V(boss, position), 0);
    EXPECT_EQ(V(boss, x), 100);
    EXPECT_EQ(V(boss, diveDirection), -1);
    EndStep(60);
    EXPECT_EQ(V(boss, y), 200);
    EXPECT_EQ(V(boss, isDiving), 0);
    EXPECT_EQ(V(boss, canShoot), 1);
    EXPECT_EQ(V(boss, pause_Action), 45);
    EXPECT_EQ(Heard(a::kSoundDevidozaSurface), 1);
}

// With a player at each spot the boss switches spots at the bottom every
// step and stays under; an angry boss calms by one on each ascent.
TEST_F(Devidoza, TheBossWaitsUnderWhileBothSpotsAreGuarded) {
    Fighting();
    Of(boss)[canShoot] = 0;
    Of(boss)[move_Speed] = 1;
    Of(boss)[travelDistance] = 200;
    Of(boss)[isAngry] = 2;
    Of(boss)[isDiving] = 1;
    Of(boss)[diveDirection] = 1;
    Of(boss)[diveDistance] = 59;
    Val left = APlayer(110, 100);
    Val right = APlayer(290, 100);
    double lastX = V(boss, x);
    for (int i = 0; i < 4; ++i) {
        EndStep();
        EXPECT_NE(V(boss, x), lastX);
        lastX = V(boss, x);
        EXPECT_EQ(V(boss, diveDistance), 59);
        EXPECT_EQ(V(boss, diveDirection), 1);
    }
    // Both players 100 pixels from either spot: the boss comes up.
    Of(left)[x] = 200;
    Of(right)[x] = 200;
    EndStep();
    EXPECT_EQ(V(boss, diveDirection), -1);
    EXPECT_EQ(V(boss, isAngry), 1);
    EXPECT_EQ(V(boss, canBeJumped), 0);
}

// Without a bucket in the room there is no surface to test against: only a
// swimming player counts as in the water, and nothing fails.
TEST_F(Devidoza, WithoutABucketOnlyASwimmingPlayerIsInTheWater) {
    Fighting();
    Of(boss)[pause_Action] = 50;
    Val player = APlayer(300, 400);
    Of(boss)[pause_SwimCheck] = 0;
    EndStep();
    EXPECT_EQ(V(boss, pSwimming), 0);
    Of(player)[baseState] = 16;
    EndStep();
    EXPECT_EQ(V(boss, pSwimming), 1);
}

// Only the first counting player decides whether a player swims.
TEST_F(Devidoza, TheSwimCheckListensToTheFirstCountingPlayerOnly) {
    Fighting();
    Of(boss)[pause_Action] = 50;
    Create(0, 150, a::oBucket);  // its height marks the surface
    Val rider = APlayer(280, 100);
    APlayer(320, 200);  // in the water, but second
    Of(rider)[state] = 29;
    Of(boss)[pSwimming] = 1;
    Of(boss)[pause_SwimCheck] = 30;
    EndStep();
    EXPECT_EQ(V(boss, pSwimming), 0);
    // Once the check's pause is over any player counts: the first is the rider.
    Of(rider)[state] = 0;
    Of(rider)[y] = 200;
    Of(boss)[pause_SwimCheck] = 0;
    EndStep();
    EXPECT_EQ(V(boss, pSwimming), 1);
    EXPECT_EQ(V(boss, pause_SwimCheck), 60);
}

}  // namespace
