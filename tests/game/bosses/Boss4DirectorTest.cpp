// The boss 4 director, run on the game's stand-in package: its set-up and
// methods, the frame around its scenes, and the encounter from a player's
// touch through the entrance, the fight and its bee waves, the defeat and the
// release of the camera and the music, stepped in whole frames.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/game/StageFixture.h"
#include "tests/game/TableCopy.h"
#include "tools/pack/Pack.h"

KWL_BUILTIN(path_get_number);
KWL_BUILTIN(path_get_x);
KWL_VAR(path_index);

namespace {

Val PathRef(int32_t index) { return kwl::Frame::AssetRef(REF_PATH, index); }

double Number(const kwl::In& v) {
    const RValue* r = v.ptr();
    if (Value_Kind(r) == VALUE_UNDEFINED) return NAN;
    if (Value_Kind(r) == VALUE_REF) return Value_RefIndex(r);
    return ToReal(v);
}

// What the sound recorder heard: sound, gain, spread, pitch, and the object
// of the instance that played it.
struct Heard {
    double sound, gain, spread, pitch, object;
};
std::vector<Heard> g_heard;
// The shakes asked for, the music fades, and the boss's pose updates.
std::vector<std::pair<double, double>> g_shakes;
std::vector<double> g_fades;
int g_poses = 0;
std::vector<double> g_shot;

}  // namespace

KWL_ROUTINE_NAMED(boss4test_Sfx, "boss4test_Sfx", 9) {
    g_heard.push_back({Number(arg(0)), Number(arg(3)), Number(arg(6)), Number(arg(8)), Number(self[object_index])});
    Return(-1);
}
KWL_ROUTINE_NAMED(boss4test_Shake, "boss4test_Shake", 2) { g_shakes.push_back({Number(arg(0)), Number(arg(1))}); }
// The fades the boss asks for (the stage manager keeps fading too).
KWL_ROUTINE_NAMED(boss4test_Fade, "boss4test_Fade", 4) {
    if (Number(self[object_index]) != game::assets::kBossLocked) return;
    g_fades.push_back(Number(arg(0)));
    g_fades.push_back(Number(arg(1)));
    g_fades.push_back(Number(arg(2)));
}
KWL_ROUTINE_NAMED(boss4test_Pose, "boss4test_Pose", 0) { ++g_poses; }
// The shooter's projectile, made where it is asked for; its arguments kept.
KWL_ROUTINE_NAMED(boss4test_Shoot, "boss4test_Shoot", 8) {
    for (int i = 0; i < 7; ++i) g_shot.push_back(Number(arg(i)));
    Val shot = Call(fn::instance_create_depth, arg(3), arg(4), arg(5), arg(0));
    // The shot flies as the shooting action sets it off.
    for (auto each : With(shot)) {
        self[names::isProjectile] = 1;
        self[names::shoot_Direction] = arg(1);
        self[names::shoot_Speed] = arg(2);
    }
    Return(shot);
}

namespace {

constexpr double kDirectorX = 400;
constexpr double kDirectorY = 100;

// The boss's sprites whose frames the director waits for (the summoning
// sprites past frame 8, the turning sprite past frame 2.5), animated here
// with frames of their own, in place of the stand-in package's rows.
constexpr int32_t kAnimated[] = {a::kSpriteBoss4SummonLast, a::kSpriteBoss4SummonFromRight,
                                 a::kSpriteBoss4SummonFromLeft, a::kSpriteBoss4Turning};
const char* const kAnimatedNames[] = {"sprite373", "sprite374", "sprite375", "sprite381"};
constexpr int32_t kAnimatedFrames = 12;

class Boss4 : public Stage {
protected:
    std::vector<uint8_t> Package() override {
        static const std::vector<uint8_t> package = [] {
            gametest::TableCopy copy;
            static std::vector<game::assets::SpriteRow> sprites;
            for (const game::assets::SpriteRow& row : copy.table.sprites) {
                if (std::find(std::begin(kAnimated), std::end(kAnimated), row.index) == std::end(kAnimated)) {
                    sprites.push_back(row);
                }
            }
            for (size_t i = 0; i < std::size(kAnimated); ++i) {
                sprites.push_back({kAnimatedNames[i], kAnimated[i], 16, 16, kAnimatedFrames});
            }
            copy.table.sprites = {sprites.data(), sprites.size()};
            pack::Builder builder;
            // The boss's own events stay out: the director is tested alone.
            game::PackageOptions options = gametest::BarePlayers();
            for (const char* routine : {"kwl_Object_oBV_Create_0", "kwl_Object_oBV_Other_4", "kwl_Object_oBV_Other_7",
                                        "kwl_Object_oBV_Draw_0"}) {
                options.standIns[routine] = "";
            }
            game::WritePackage(builder, copy.table, options);
            return builder.Build();
        }();
        return package;
    }
    void SetUp() override {
        // The package differs from the game's table in the animated sprites.
        m_check = Runner_SetPackageCheck(nullptr);
        Stage::SetUp();
        if (HasFatalFailure()) return;
        g_heard.clear();
        g_shakes.clear();
        g_fades.clear();
        g_poses = 0;
        g_shot.clear();
        shots = std::make_unique<Swap>(action_Shoot, boss4test_Shoot);
        sounds = std::make_unique<Swap>(sfx_Play, boss4test_Sfx);
        shakes = std::make_unique<Swap>(screenshake_Impact, boss4test_Shake);
        fades = std::make_unique<Swap>(music_Fade, boss4test_Fade);
        PlainPlayerFrame();
        // The sound manager keeps the emitters of looping sounds, which the
        // recorder never makes.
        for (auto each : frame->With(Obj(a::oSoundManager))) frame->Call(fn::instance_destroy);
        Create(0, 0, a::oStage);
        music = Create(0, 0, a::oMusic);
        Skip(false);
        director = Create(kDirectorX, kDirectorY, a::oCutscene_Boss4);
    }
    void TearDown() override {
        sounds.reset();
        shakes.reset();
        fades.reset();
        shots.reset();
        Stage::TearDown();
        Runner_SetPackageCheck(m_check);
    }
    // Whether the intro counts as seen, as the skip check decides it.
    void Skip(bool seen) {
        global[g::stageNumber] = 1;
        global[g::array_StageClears][0] = seen ? 1 : 0;
        global[g::cutscene_Skipped] = seen ? 1 : 0;
    }
    // The boss as the director expects it: hit points, hover and squash
    // state, and a pose method that counts its calls.
    Val Boss(double hp = 4) {
        Val b = Actor(D(bbox_midx), D(bbox_midy), a::kBossLocked);
        Of(b)[names::hp] = hp;
        Of(b)[visualHover] = 1;
        Of(b)[hover_Timer] = 0;
        Of(b)[hover_Timer_Speed] = 0;
        Of(b)[hover_Timer_Max] = 0;
        Of(b)[move_Direction] = 1;
        Of(b)[squish_XScale] = 1;
        Of(b)[squish_YScale] = 1;
        Of(b)[object_Direction] = 1;
        Of(b)[sfx_Action] = -1;
        for (auto each : frame->With(b)) frame->self[boss_Pose] = frame->Method(boss4test_Pose);
        return b;
    }
    double D(const kwl::VarAt& name) { return Number(Of(director)[name]); }
    double B(const kwl::VarAt& name) { return Number(Of(boss)[name]); }
    int Count(int32_t object) { return ToInt(frame->Call(instance_number, Obj(object))); }
    std::vector<Val> All(int32_t object) {
        std::vector<Val> found;
        for (auto each : frame->With(Obj(object))) found.push_back(Val(frame->self[id]));
        return found;
    }
    int Heard(double sound) {
        int n = 0;
        for (const auto& h : g_heard) n += h.sound == sound;
        return n;
    }
    // Frames until the director's scene becomes `scene` (at most `limit`);
    // the number of frames stepped.
    int StepToScene(double scene, int limit) {
        int n = 0;
        while (D(names::scene) != scene && n < limit) {
            Step();
            ++n;
        }
        return n;
    }
    // The director straight into the fight, with the boss at the centre.
    void IntoFight(double hp) {
        boss = Boss(hp);
        Of(director)[isActive] = 1;
        Of(director)[names::scene] = 3;
        Of(director)[scene_Time] = 0;
        Of(director)[action] = 1;
        Of(director)[isTurning] = 0;
        Of(director)[last_X] = B(x);
    }
    void ClearBees() {
        for (auto bee : frame->With(Obj(a::oBeevy))) frame->Call(fn::instance_destroy);
    }

    std::unique_ptr<Swap> sounds, shakes, fades, shots;
    Val director, boss, music;
    Runner_PackageCheck m_check = nullptr;
};

// ---- set-up and methods ----

TEST_F(Boss4, CreationParsesThePatternsAndTakesTheHomePointFromTheBox) {
    EXPECT_EQ(D(bbox_midx), D(bbox_left) + (D(bbox_right) - D(bbox_left)) * 0.5);
    EXPECT_EQ(D(bbox_midy), D(bbox_top) + 90);
    EXPECT_EQ(D(totalPatterns), 3);
    EXPECT_EQ(D(smokeFrames), -1);
    EXPECT_EQ(D(summonDirection), -1);
    EXPECT_EQ(D(reversePath), -1);
    EXPECT_EQ(D(visible), 0);
    const double rows[5][10] = {
        {111, 11, 111, 110, 101, 111, 1, 11, 111, 110}, {1, 11, 101, 110, 111, 11, 1, 110, 101, 101},
        {101, 1, 11, 1, 101, 11, 110, 11, 110, 111},    {10, 1, 100, 10, 100, 1, 100, 1, 10, 10},
        {101, 110, 11, 101, 11, 100, 1, 100, 101, 101},
    };
    ASSERT_EQ(Length(Val(Of(director)[beePattern])), 5);
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(Length(Val(Of(director)[beePattern][i])), 10) << i;
        for (int j = 0; j < 10; ++j) EXPECT_EQ(Number(Of(director)[beePattern][i][j]), rows[i][j]) << i << "," << j;
    }
    ASSERT_EQ(Length(Val(Of(director)[cutsceneActor])), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Number(Of(director)[cutsceneActor][i]), kwl::noone);
}

TEST_F(Boss4, OnlyAControlledPlayerStartsTheEncounter) {
    Val stranger = Player(kDirectorX + 4, kDirectorY + 4, 0);
    Of(stranger)[isPlayer] = 0;
    Step(2);
    EXPECT_EQ(D(isActive), 0);
    Val player = Player(kDirectorX + 4, kDirectorY + 4, 1);
    Step();
    EXPECT_EQ(D(isActive), 1);
    EXPECT_EQ(D(scene_Time), 0);  // the step noticed it only in the next frame
    Step();
    EXPECT_EQ(D(isActive), 1);
    EXPECT_EQ(D(scene_Time), 1);
}

TEST_F(Boss4, EventClearRemovesTheEncounterObjectsButNeverTheDirector) {
    struct Case {
        bool full;
        int hitboxesLeft;
    };
    for (Case c : {Case{false, 0}, Case{true, 1}}) {
        Create(0, 0, a::kHitboxFamily);
        Create(0, 0, a::kInteraction);
        Create(0, 0, a::kCameraUnlock);
        Of(director)[isActive] = 1;
        global[g::cutscene_Cinematic] = 1;
        for (auto each : frame->With(director)) {
            if (c.full) {
                frame->Of(frame->self).Call(event_Clear, 1);
            } else {
                frame->Of(frame->self).Call(event_Clear);
            }
        }
        EXPECT_EQ(Count(a::kHitboxFamily), c.hitboxesLeft) << c.full;
        EXPECT_EQ(Count(a::kInteraction), 0) << c.full;
        EXPECT_EQ(Count(a::kCameraUnlock), 0) << c.full;
        EXPECT_TRUE(Active(director));
        EXPECT_EQ(D(isActive), 1);
        EXPECT_EQ(G(g::cutscene_Cinematic), 0) << c.full;
        for (auto each : frame->With(Obj(a::kHitboxFamily))) frame->Call(fn::instance_destroy);
    }
    // A waiting director counts as active after the clear.
    Of(director)[isActive] = 0;
    for (auto each : frame->With(director)) frame->Of(frame->self).Call(event_Clear);
    EXPECT_EQ(D(isActive), 1);
}

TEST_F(Boss4, PathClearDeletesTheReversedCopyOnce) {
    // Nothing to delete: the room end is harmless.
    for (auto each : frame->With(director)) frame->Call(fn::event_perform, 7, 5);
    Val copy = frame->Call(fn::path_duplicate, PathRef(a::kPathBoss4Swoop));
    Of(director)[reversePath] = copy;
    for (auto each : frame->With(director)) frame->Call(fn::event_perform, 7, 5);
    EXPECT_FALSE(IsTrue(frame->Call(fn::path_exists, copy)));
    EXPECT_EQ(D(reversePath), -1);
    // A second clear is harmless and the source path is never touched.
    for (auto each : frame->With(director)) frame->Of(frame->self).Call(path_Clear);
    EXPECT_EQ(Error_ReportCount() - m_errors, 0);
    EXPECT_TRUE(IsTrue(frame->Call(fn::path_exists, PathRef(a::kPathBoss4Swoop))));
}

// ---- the frame around the scenes ----

TEST_F(Boss4, WaitingPosePauseAndSnow) {
    boss = Boss();
    Of(boss)[x] = 10;
    Of(boss)[y] = 20;
    Of(boss)[path_speed] = 3;
    // While the room has just started the snow is not touched; a paused frame
    // holds the path speed at 0 and neither poses nor updates the boss.
    global[g::weather_Snow] = 0;
    global[g::room_JustStarted] = 1;
    global[g::pause_All] = 1;
    Step();
    EXPECT_EQ(G(g::weather_Snow), 0);
    EXPECT_EQ(B(path_speed), 0);
    EXPECT_EQ(B(x), 10);
    EXPECT_EQ(g_poses, 0);
    global[g::room_JustStarted] = 0;
    Step();
    EXPECT_EQ(G(g::weather_Snow), 20.5);
    EXPECT_EQ(g_poses, 0);
    // Unpaused: the waiting pose, centred but left at its height until the
    // intro counts as seen, then the pose update.
    global[g::pause_All] = 0;
    Create(0, 0, a::kRemovedBackground);
    Of(boss)[squish_XScale] = 1.5;
    Of(boss)[object_Direction] = -1;
    Step();
    EXPECT_EQ(B(x), D(bbox_midx));
    EXPECT_EQ(B(y), 20);
    EXPECT_EQ(B(object_Direction), 1);
    EXPECT_EQ(B(phasedOut), 1);
    EXPECT_EQ(B(sprite_index), a::kSpriteBoss4Waiting);
    EXPECT_EQ(B(depth), G(g::layer_Collision));
    EXPECT_EQ(B(drawSquish_X), 1.5);
    EXPECT_EQ(g_poses, 1);
    EXPECT_EQ(Count(a::kRemovedBackground), 1);
    Skip(true);
    Step();
    EXPECT_EQ(B(y), D(bbox_midy));
    EXPECT_EQ(Count(a::kRemovedBackground), 0);
}

TEST_F(Boss4, SmokeThickensAsTheBossWeakensAndPopsEverySecondEvent) {
    IntoFight(3);
    Of(director)[names::scene] = 6;  // no scene: only the frame runs
    Val player = Player(kDirectorX, kDirectorY - 100, 1);
    // The threshold starts false: no smoke and no accumulation; the pose
    // still updates with no scene to run.
    Step(3);
    EXPECT_EQ(Count(a::oEffect), 0);
    EXPECT_EQ(D(smokeFrame), 0);
    EXPECT_EQ(g_poses, 3);
    EXPECT_EQ(V(player, last_GroundY), D(bbox_bottom) + 6);
    Of(director)[smokeFrames] = 0.5;
    Step();
    EXPECT_EQ(D(smokeFrame), 0);
    // Just above 0.5 every frame's 1 to 3 passes it: a puff event each frame,
    // one puff at 3 hit points, two from 2 down, a pop every second event.
    Of(director)[smokeFrames] = 0.6;
    struct Case {
        double hp;
        int puffs;
    };
    int events = 0;
    for (Case c : {Case{3, 1}, Case{2, 2}, Case{1, 2}}) {
        Of(boss)[hp] = c.hp;
        int before = Count(a::oEffect);
        Step();
        ++events;
        EXPECT_EQ(Count(a::oEffect) - before, c.puffs) << c.hp;
        EXPECT_EQ(D(smokeFrame), 0) << c.hp;
        EXPECT_EQ(Heard(a::kSoundBoss4Pop), events / 2) << c.hp;
    }
    for (const Val& p : All(a::oEffect)) {
        EXPECT_EQ(V(p, sprite_index), a::kSpriteSmokePuff);
        EXPECT_GE(V(p, x), B(bbox_left));
        EXPECT_LE(V(p, x), B(bbox_right));
    }
    for (const auto& h : g_heard) {
        if (h.sound != a::kSoundBoss4Pop) continue;
        EXPECT_EQ(h.gain, 0.7);
        EXPECT_EQ(h.spread, 1);
        EXPECT_EQ(h.object, a::kBossLocked);
    }
    // Without a boss there is no ground line and no smoke, but the scenes run.
    frame->Call(fn::instance_destroy, boss);
    Of(director)[names::scene] = 5;
    Of(player)[last_GroundY] = 0;
    int before = Count(a::oEffect);
    Step();
    EXPECT_EQ(V(player, last_GroundY), 0);
    EXPECT_EQ(Count(a::oEffect), before);
    EXPECT_EQ(D(names::scene), 6);
}

// ---- the entrance ----

TEST_F(Boss4, OpeningLastsLongerWithoutTheSkipAndLowersTheBoss) {
    struct Case {
        bool seen;
        int frames;
    };
    for (Case c : {Case{false, 180}, Case{true, 61}}) {
        SCOPED_TRACE(c.seen);
        frame->Call(fn::instance_destroy, director);
        director = Create(kDirectorX, kDirectorY, a::oCutscene_Boss4);
        boss = Boss();
        Of(boss)[y] = 50;
        Val player = Player(0, 0, 1);
        Of(player)[speed_H] = 3;
        Val heal = Create(0, 0, a::oHeal);
        Skip(c.seen);
        Of(director)[isActive] = 1;
        Step(c.frames - 1);
        EXPECT_EQ(D(names::scene), 1);
        EXPECT_EQ(V(player, speed_H), 3);
        Step();
        EXPECT_EQ(D(names::scene), 2);
        EXPECT_EQ(D(scene_Time), 0);
        EXPECT_EQ(V(player, speed_H), 0);
        EXPECT_FALSE(Active(heal));
        EXPECT_EQ(B(y), c.seen ? 50 : D(bbox_bottom) + 40);
        frame->Call(fn::instance_destroy, boss);
        frame->Call(fn::instance_destroy, player);
    }
}

TEST_F(Boss4, TheBossRisesRoarsAndStartsTheFightOnceItIsReady) {
    boss = Boss();
    Of(boss)[y] = D(bbox_midy) + 2;
    Of(boss)[x] = D(bbox_midx) - 0.9;
    Of(director)[isActive] = 1;
    Of(director)[names::scene] = 2;
    Create(0, 0, a::kInteraction);
    // Off home by more than a pixel: no count, but last_X follows the boss.
    Step();
    EXPECT_EQ(D(scene_Time), 0);
    EXPECT_NEAR(B(y), D(bbox_midy) + 1.5, 1e-4);
    EXPECT_NEAR(B(x), D(bbox_midx) - 0.9, 1e-4);
    EXPECT_EQ(D(last_X), B(x));
    Step(3);  // 1.0 away: home from here on, snapped
    EXPECT_EQ(D(scene_Time), 2);
    EXPECT_EQ(B(y), D(bbox_midy));
    EXPECT_EQ(B(x), D(bbox_midx));
    Step(27);
    EXPECT_EQ(D(scene_Time), 29);
    EXPECT_TRUE(g_heard.empty());
    Step();
    EXPECT_EQ(B(sprite_index), a::kSpriteBoss4Roar);
    EXPECT_EQ(B(depth), G(g::layer_Enemies));
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(g_heard[0].sound, a::kSoundBoss4Roar);
    EXPECT_EQ(g_heard[0].gain, 1.25);
    EXPECT_EQ(g_heard[0].pitch, 0.5);
    EXPECT_EQ(g_heard[0].object, a::oStage);
    EXPECT_EQ(g_fades, (std::vector<double>{0, 500, 1}));
    EXPECT_TRUE(g_shakes.empty());
    // The screen shakes from frame 31 until the boss shows its ready sprite,
    // however long past frame 90 that takes.
    Step(70);
    EXPECT_EQ(D(scene_Time), 100);
    EXPECT_EQ(g_shakes.size(), 70u);
    for (const auto& s : g_shakes) {
        EXPECT_LE(std::fabs(s.first), 2);
        EXPECT_LE(std::fabs(s.second), 2);
    }
    Of(boss)[sprite_index] = Spr(a::kSpriteBoss4Ready);
    Step();
    EXPECT_EQ(g_shakes.size(), 70u);
    EXPECT_EQ(D(names::scene), 3);
    EXPECT_EQ(D(scene_Time), 0);
    EXPECT_EQ(D(action), 1);
    EXPECT_EQ(B(isAngry), 1);
    EXPECT_EQ(B(phasedOut), 0);
    EXPECT_EQ(Number(Of(music)[names::alarm][2]), 1);
    EXPECT_EQ(Count(a::kInteraction), 0);
    EXPECT_EQ(G(g::cutscene_Skipped), 1);
}

// ---- the fight and its bee waves ----

// Where the bees of a wave stand: column distance from the centre and row.
struct BeeAt {
    double distance, row;
};

TEST_F(Boss4, TheFirstWaveComesFromTheLeftInPatternOneReadBackwards) {
    IntoFight(4);
    Of(boss)[x] = D(bbox_midx) + 0.5;
    Step();  // at the centre at once: the next wave
    EXPECT_EQ(D(action), 2);
    EXPECT_EQ(B(sprite_index), a::kSpriteBoss4Ready);
    EXPECT_EQ(B(phasedOut), 0);
    Step();
    EXPECT_EQ(D(action), 0);
    EXPECT_EQ(D(summonCount), 1);
    EXPECT_EQ(D(summonDirection), 1);
    EXPECT_EQ(D(arrayDirection), -1);
    EXPECT_EQ(B(sprite_index), a::kSpriteBoss4SummonFromLeft);
    std::vector<Val> bees = All(a::kBoss4Bee);
    ASSERT_EQ(bees.size(), 19u);
    // Pattern 1 read from its last column: 101, 101, 110, 1, 11, 111, ...
    std::vector<BeeAt> expected;
    const double pattern[] = {1, 11, 101, 110, 111, 11, 1, 110, 101, 101};
    for (int k = 0; k < 10; ++k) {
        int v = static_cast<int>(pattern[9 - k]);
        for (int digit : {100, 10, 1}) {
            if (v >= digit) {
                expected.push_back({455.0 + 165.0 * k, digit == 100 ? -25.0 : digit == 10 ? 0.0 : 25.0});
                v -= digit;
            }
        }
    }
    int firstColumn = 0;
    for (const Val& bee : bees) {
        double distance = D(bbox_midx) - V(bee, x);
        double row = V(bee, y) - (D(bbox_bottom) - 25);
        bool found = false;
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            if (std::fabs(it->distance - distance) < 1e-9 && it->row == row) {
                expected.erase(it);
                found = true;
                break;
            }
        }
        EXPECT_TRUE(found) << distance << " " << row;
        EXPECT_EQ(V(bee, origin_Direction), 1);
        EXPECT_EQ(V(bee, move_Speed), 1.75);
        if (std::fabs(distance - 455) < 1e-9) {
            ++firstColumn;
            EXPECT_EQ(Number(Of(bee)[accessoryVariants][3]), 2);
        } else {
            EXPECT_EQ(V(bee, canBeJumped), 0);
            EXPECT_EQ(V(bee, canBeGroundPounded), 0);
            EXPECT_EQ(V(bee, canBeAttacked_Front), 0);
            EXPECT_EQ(V(bee, canBeAttacked_Back), 1);
            EXPECT_EQ(Number(Of(bee)[accessoryVariants][0]), 3);
            EXPECT_EQ(Number(Of(bee)[accessoryVariants][2]), 4);
        }
    }
    EXPECT_TRUE(expected.empty());
    EXPECT_EQ(firstColumn, 2);
    // The summoning sound comes once the animation is past frame 8; then the
    // cycle waits for every bee to go.
    Of(boss)[image_speed] = 0;
    Of(boss)[image_index] = 8;
    Step();
    EXPECT_EQ(D(action), 0);
    Of(boss)[image_index] = 8.5;
    Step();
    EXPECT_EQ(D(action), -1);
    ASSERT_EQ(Heard(a::kSoundBoss4SummonLeft), 1);
    Step(3);
    EXPECT_EQ(D(action), -1);
    ClearBees();
    Step();
    EXPECT_EQ(D(action), 3);
    EXPECT_EQ(B(isAngry), 0);
    EXPECT_EQ(B(sprite_index), a::kSpriteBoss4AfterWave);
    EXPECT_EQ(B(object_Direction), 1);
}

TEST_F(Boss4, TheLastPhaseSendsTwoWavesFromOppositeSides) {
    IntoFight(1);
    Of(director)[action] = 2;
    Of(director)[summonCount] = 9998;
    Step();
    EXPECT_EQ(D(summonCount), 9999);  // held at its ceiling
    EXPECT_EQ(D(summonDirection), -1);
    EXPECT_EQ(B(sprite_index), a::kSpriteBoss4SummonLast);
    int left = 0, right = 0;
    for (const Val& bee : All(a::kBoss4Bee)) {
        double side = V(bee, x) - D(bbox_midx);
        (side < 0 ? left : right) += 1;
        EXPECT_EQ(V(bee, move_Speed), 2.5 * V(bee, origin_Direction));
        EXPECT_EQ(V(bee, origin_Direction), side < 0 ? 1 : -1);
    }
    EXPECT_EQ(left, 10);   // pattern 3 from the left
    EXPECT_EQ(right, 17);  // pattern 4 from the right
    EXPECT_EQ(B(path_speed), 2);
}

struct PathCase {
    double hp;
    double summonDirection;  // before the flight
    int32_t path;
    bool reversed;
};

TEST_F(Boss4, EachPhaseFliesItsPathForwardOrOnAReversedCopy) {
    const PathCase cases[] = {
        {4, 1, a::kPathBoss4Swoop, false},
        {3, -1, a::kPathBoss4Swoop, true},
        {2, 1, a::kPathBoss4Wave, false},
        {1, 1, a::kPathBoss4Bumps, true},  // the last phase turns the direction first
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.hp);
        IntoFight(c.hp);
        Of(director)[action] = 3;
        Of(director)[summonDirection] = c.summonDirection;
        Step();
        EXPECT_EQ(D(action), 3);  // waits for the flying sprite
        Of(boss)[sprite_index] = Spr(a::kSpriteBoss4Flying);
        Step();
        EXPECT_EQ(D(action), 4);
        EXPECT_EQ(Number(Of(boss)[path_index]), c.reversed ? D(reversePath) : c.path);
        EXPECT_EQ(B(object_Direction), c.reversed ? -1 : 1);
        if (c.reversed) {
            double points = Number(frame->Call(path_get_number, Val(Of(director)[reversePath])));
            EXPECT_EQ(Number(frame->Call(path_get_x, Val(Of(director)[reversePath]), 0)),
                      Number(frame->Call(path_get_x, PathRef(c.path), 1)));
            EXPECT_GT(points, 1);
        }
        // The path runs to its end; then the boss comes back and turns.
        Of(boss)[path_position] = 1;
        Step();
        EXPECT_EQ(D(action), 5);
        EXPECT_EQ(D(cannonFlag), 0);
        frame->Call(fn::path_end);
        for (auto each : frame->With(boss)) frame->Call(fn::path_end);
        frame->Call(fn::instance_destroy, boss);
        for (auto each : frame->With(director)) frame->Of(frame->self).Call(path_Clear);
    }
}

TEST_F(Boss4, TheComeBackEndsAtTheCentreOnceTheTurnIsFarEnough) {
    IntoFight(3);
    Of(director)[action] = 5;
    Of(boss)[x] = D(bbox_midx) + 5;
    Of(boss)[image_speed] = 0;
    Of(boss)[image_index] = 0;
    Step();
    EXPECT_EQ(B(x), D(bbox_midx) + 3);  // 2 a step at hp 3
    EXPECT_EQ(B(sprite_index), a::kSpriteBoss4Turning);
    Step(2);
    EXPECT_EQ(B(x), D(bbox_midx) + 1);  // within the phase speed: stays
    EXPECT_EQ(D(action), 5);
    Of(boss)[image_index] = 3;
    Step();
    EXPECT_EQ(D(action), 2);
    EXPECT_EQ(B(isAngry), 2);
    EXPECT_EQ(B(sprite_index), a::kSpriteBoss4Ready);
}

TEST_F(Boss4, MovingAgainstItsFacingTurnsTheBossOverSixSteps) {
    IntoFight(4);
    Of(director)[action] = 99;  // no action: only the upkeep runs
    Of(director)[last_X] = B(x);
    Step();
    EXPECT_EQ(D(isTurning), 0);  // standing still never turns
    Of(boss)[x] = B(x) - 4;       // moving left while facing right
    Step();
    EXPECT_EQ(D(isTurning), 6);
    EXPECT_EQ(B(sprite_index), a::kSpriteBoss4Turning);
    Step(2);
    EXPECT_EQ(B(object_Direction), 1);
    Step();
    EXPECT_EQ(D(isTurning), 3);
    EXPECT_EQ(B(object_Direction), -1);
    Step(3);
    EXPECT_EQ(D(isTurning), 0);
    EXPECT_EQ(B(sprite_index), a::kSpriteBoss4Flying);
    // A hurt boss never starts a turn.
    Of(boss)[sprite_index] = Spr(a::kSpriteLockedAngry);
    Of(boss)[x] = B(x) + 4;
    Step();
    EXPECT_EQ(D(isTurning), 0);
}

TEST_F(Boss4, TheCannonFiresOnEachRiseAndRearmsOnEachFall) {
    IntoFight(1);
    Of(director)[action] = 4;
    Of(director)[last_Y] = B(y);
    Of(boss)[path_position] = 0.5;
    const double moves[] = {-1, -1, 2, 0.5, -1};
    const double shots[] = {1, 1, 1, 1, 2};
    const double flags[] = {1, 1, 0, 0, 1};
    for (int i = 0; i < 5; ++i) {
        Of(boss)[y] = B(y) + moves[i];
        Step();
        EXPECT_EQ(Count(a::kBreakingShot), shots[i]) << i;
        EXPECT_EQ(D(cannonFlag), flags[i]) << i;
        EXPECT_EQ(D(last_Y), B(y)) << i;
    }
    EXPECT_EQ(Heard(a::kSoundBreakingShot), 2);
    // Object 233 towards direction 2 at 2.65, 5 above the boss, 10 behind it.
    ASSERT_GE(g_shot.size(), 7u);
    const double shot[] = {a::kBreakingShot, 2, 2.65, B(x), 0, B(depth) + 10, 1};
    for (int i = 0; i < 7; ++i) {
        if (i != 4) EXPECT_NEAR(g_shot[i], shot[i], 1e-4) << i;
    }
    for (const auto& h : g_heard) {
        if (h.sound == a::kSoundBreakingShot) EXPECT_EQ(h.object, a::kBreakingShot);
    }
}

// ---- the defeat and the release ----

TEST_F(Boss4, TheDefeatBurstsTheBossAndSendsTheBeesOff) {
    IntoFight(0);
    Val player = Player(0, 0, 1);
    Of(boss)[image_speed] = 1;
    Step();  // at the centre with no hit points: the defeat
    EXPECT_EQ(D(names::scene), 4);
    EXPECT_EQ(G(g::cutscene_Cinematic), 1);
    Of(player)[speed_H] = 2;
    Step();
    EXPECT_EQ(V(player, speed_H), 0);
    EXPECT_NEAR(B(image_speed), 1.025, 1e-6);
    EXPECT_EQ(Heard(a::kSoundBoss4Defeat), 1);
    Step(118);
    EXPECT_TRUE(g_shakes.empty());
    Step();  // 120: the burst
    EXPECT_FALSE(Active(boss));
    EXPECT_EQ(Heard(a::kSoundBoss4Blast), 1);
    EXPECT_EQ(Heard(a::kSoundBoss4Burst), 1);
    int pieces = 0;
    for (const Val& e : All(a::oEffect)) {
        if (V(e, sprite_index) != a::kSpriteBoss4Piece) continue;
        int i = ToInt(Of(e)[image_index]);
        double side = i % 2 == 0 ? 1 : -1;
        EXPECT_GE(V(e, speed_H) * side, 1) << i;
        double rise = -V(e, speed_V) - (i <= 4 ? 2 : 0);
        EXPECT_TRUE(rise == 1 || rise == 2) << i;
        ++pieces;
    }
    EXPECT_EQ(pieces, 9);
    Val lead = Val(Of(director)[cutsceneActor][0]);
    ASSERT_TRUE(Active(lead));
    EXPECT_EQ(V(lead, x), D(bbox_midx));
    EXPECT_EQ(V(lead, object_Direction), -1);
    Step(60);  // 180: the last shake
    EXPECT_EQ(g_shakes.size(), 61u);
    Step();
    EXPECT_EQ(g_shakes.size(), 61u);
    const std::pair<int, double> looks[] = {{209, -1}, {210, 1}, {224, 1}, {225, -1}, {239, -1}, {240, 1}};
    for (auto [time, facing] : looks) {
        Step(time - static_cast<int>(D(scene_Time)));
        EXPECT_EQ(V(lead, object_Direction), facing) << time;
    }
    Step(269 - static_cast<int>(D(scene_Time)));
    EXPECT_EQ(V(lead, x), D(bbox_midx));
    Step();  // 270: the escort, and the flight starts at once
    double leadX = D(bbox_midx) - 2.35;
    EXPECT_NEAR(V(lead, x), leadX, 1e-4);
    const double offsets[][2] = {{240, 0}, {280, -15}, {320, 15}};
    for (int i = 1; i <= 3; ++i) {
        Val bee = Val(Of(director)[cutsceneActor][i]);
        ASSERT_TRUE(Active(bee)) << i;
        EXPECT_NEAR(V(bee, x), D(bbox_midx) + offsets[i - 1][0] - 2.35 * 1.25, 1e-4) << i;
        EXPECT_EQ(V(bee, y), D(bbox_midy) + offsets[i - 1][1]) << i;
        EXPECT_EQ(V(bee, canBeAttacked_Back), 1) << i;
    }
    // A bee that is gone is skipped; the scene ends in the step in which no
    // bee is left, without the boss pose of that frame.
    frame->Call(fn::instance_destroy, Val(Of(director)[cutsceneActor][2]));
    Step();
    EXPECT_NEAR(V(lead, x), leadX - 2.35, 1e-4);
    ClearBees();
    boss = Boss();
    int poses = g_poses;
    Step();
    EXPECT_EQ(D(names::scene), 5);
    EXPECT_EQ(g_poses, poses);
    // With no bee left before frame 270, the escort made in that frame still
    // counts: the scene goes on.
    Of(director)[names::scene] = 4;
    Of(director)[scene_Time] = 269;
    Step();
    EXPECT_EQ(D(names::scene), 4);
    EXPECT_EQ(Count(a::kBoss4Bee), 3);
}

TEST_F(Boss4, TheReleaseUnlocksTheCameraOnceAndHandsTheMusicBack) {
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked);
        frame->Call(fn::instance_destroy, director);
        director = Create(kDirectorX, kDirectorY, a::oCutscene_Boss4);
        Val player = Player(0, 0, 1);
        Of(director)[isActive] = 1;
        Of(director)[names::scene] = 5;
        Of(director)[cameraStop] = locked ? 1 : 0;
        global[g::cutscene_Cinematic] = 1;
        Step();
        EXPECT_EQ(D(names::scene), 6);
        EXPECT_EQ(D(cameraStop), 1);
        EXPECT_EQ(Count(a::kCameraUnlock), locked ? 0 : 1);
        EXPECT_EQ(Number(Of(music)[names::alarm][0]), 1);
        EXPECT_EQ(G(g::cutscene_Cinematic), 0);
        Step();
        EXPECT_EQ(D(names::scene), 6);
        frame->Call(fn::instance_destroy, player);
        for (auto each : frame->With(Obj(a::kCameraUnlock))) frame->Call(fn::instance_destroy);
    }
}

// ---- the whole encounter ----

TEST_F(Boss4, TheEncounterRunsFromTheTouchToTheHandBack) {
    boss = Boss();
    Val player = Player(kDirectorX + 4, kDirectorY + 4, 1);
    Step();
    EXPECT_EQ(D(isActive), 1);
    // Scene 1: the opening pause.
    EXPECT_EQ(StepToScene(2, 400), 180);
    // Scene 2: the rise from below the box, the roar; the boss readies itself.
    int rise = StepToScene(3, 200);
    EXPECT_EQ(D(names::scene), 2);
    EXPECT_EQ(B(sprite_index), a::kSpriteBoss4Roar);
    Of(boss)[sprite_index] = Spr(a::kSpriteBoss4Ready);
    EXPECT_GT(StepToScene(3, 10), 0);
    EXPECT_GT(rise, 100);
    // Scene 3: each hit sends the boss back to the centre; four waves, each
    // cleared, each answered by a hit; the fourth hit ends the fight.
    for (double hp = 4; hp >= 1; --hp) {
        SCOPED_TRACE(hp);
        while (Ne(Of(director)[action], 0)) Step();
        EXPECT_GT(Count(a::kBoss4Bee), 0);
        Of(boss)[image_index] = 9;
        Step();
        EXPECT_EQ(D(action), -1);
        ClearBees();
        Step();
        EXPECT_EQ(D(action), 3);
        Of(boss)[sprite_index] = Spr(a::kSpriteBoss4Flying);
        Step(3);
        EXPECT_EQ(D(action), 4);
        // The player's hit, as the enemy-collision handling makes it.
        for (auto each : frame->With(boss)) frame->Call(fn::path_end);
        Of(boss)[names::hp] = hp - 1;
        Of(boss)[sprite_index] = Spr(a::kSpriteLockedAngry);
        Of(director)[action] = 1;
        Of(director)[isTurning] = 0;
        if (hp == 1) {
            for (auto each : frame->With(director)) frame->Of(frame->self).Call(event_Clear);
        }
    }
    StepToScene(4, 400);
    EXPECT_EQ(D(names::scene), 4);
    // Scene 4: the defeat; the bees fly off and leave.
    Step(300);
    EXPECT_FALSE(Active(boss));
    EXPECT_EQ(D(names::scene), 4);
    ClearBees();
    Step();
    EXPECT_EQ(D(names::scene), 5);
    // Scene 5: the hand-back.
    Step();
    EXPECT_EQ(D(names::scene), 6);
    EXPECT_EQ(D(cameraStop), 1);
    EXPECT_EQ(G(g::cutscene_Cinematic), 0);
    EXPECT_EQ(Number(Of(music)[names::alarm][0]), 1);
    EXPECT_EQ(D(summonCount), 5);  // three ordinary waves and the last phase's two
}

}  // namespace
