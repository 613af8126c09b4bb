// The fifth boss's encounter, run in its room on a package written for the
// test: the director, the boss, the gate and the arena's end placed in the
// room, players made by the test, whole frames stepped in the runner's pass
// order. The sounds, the music scripts and the fade are recorded.
#include <cmath>
#include <string>
#include <vector>

#include "runner/object/Event_Dispatch.h"
#include "tests/game/CallRecord.h"
#include "tests/game/ScriptSwap.h"
#include "tests/game/StageFixture.h"
#include "tests/game/TableCopy.h"

namespace {

// Every sound, music-track and fade call heard, in order.
std::vector<std::string> g_calls;

}  // namespace

// The music controller's own sounds and fades are not the encounter's.
bool FromMusic(kwl::Frame& f) { return kwl::Eq(f.self[object_index], kwl::Frame::AssetRef(REF_OBJECT, game::assets::oMusic)); }

KWL_ROUTINE_NAMED(boss5test_sfx_Play, "boss5test_sfx_Play", 9) {
    if (FromMusic(*this)) return;
    g_calls.push_back(gametest::DescribeCall("sfx_Play", *this));
    Return(-1);
}
KWL_ROUTINE_NAMED(boss5test_music_setTrack, "boss5test_music_setTrack", 5) {
    g_calls.push_back(gametest::DescribeCall("music_setTrack", *this));
}
KWL_ROUTINE_NAMED(boss5test_music_setJukebox, "boss5test_music_setJukebox", 3) {
    g_calls.push_back(gametest::DescribeCall("music_setJukebox", *this));
}
KWL_ROUTINE_NAMED(boss5test_music_Fade, "boss5test_music_Fade", 4) {
    if (FromMusic(*this)) return;
    g_calls.push_back(gametest::DescribeCall("music_Fade", *this));
}

// The projectile's sprite choice is its own object's business: the package's
// stand-in projectile has none.
KWL_ROUTINE_NAMED(boss5test_enemy_SpriteMatrix, "boss5test_enemy_SpriteMatrix", 1) {}

namespace {

using gametest::ScriptSwap;

// The room's placed instances.
constexpr int32_t kDirectorId = 143250;
constexpr int32_t kBossId = 143251;
constexpr int32_t kGateId = 143256;
constexpr int32_t kArenaEndId = 143252;
// The gate is a plain object of the package.
constexpr int32_t kGateObject = 2459;
// The trigger region: 64 x 160 pixels from (200, 20).
constexpr int32_t kDirectorX = 200, kDirectorY = 20;
// The boss's home, and the arena's end: a pixel scaled 500 times from x 600.
constexpr int32_t kBossX = 300, kBossY = 100;
constexpr int32_t kArenaEndX = 600;
constexpr double kArenaEndScale = 500;
// A helper of the hitbox family that the full clear removes.
constexpr int32_t kHitboxHelper = 2458;

Val Inst(int32_t id) { return kwl::Frame::AssetRef(REF_INSTANCE, id); }

class Boss5 : public Stage {
protected:
    std::vector<uint8_t> Package() override {
        static const std::vector<uint8_t> package = [] {
            static gametest::TableCopy table;
            table.objectSprites.push_back({a::kBoss5ArenaEnd, a::sPixel});
            table.objectSprites.push_back({kGateObject, kBox});
            table.Object(a::kBoss5ClearSpared).parent = a::kHitboxFamily;
            table.objects.push_back({nullptr, kHitboxHelper, a::kHitboxFamily});
            table.Bind();
            static std::vector<game::assets::InstanceRow> instances;
            for (const auto& row : table.table.instances) {
                if (row.room != a::s41) instances.push_back(row);
            }
            instances.push_back({a::s41, kDirectorId, a::oCutscene_Boss5, a::noCode, true, kDirectorX, kDirectorY, 4, 10});
            instances.push_back({a::s41, kBossId, a::oViraz, a::noCode, true, kBossX, kBossY});
            instances.push_back({a::s41, kGateId, kGateObject, a::noCode, true, 100, 300});
            instances.push_back(
                {a::s41, kArenaEndId, a::kBoss5ArenaEnd, a::noCode, true, kArenaEndX, 400, kArenaEndScale, 1});
            table.table.instances = {instances.data(), instances.size()};
            // The boss's own animation end stays out: the director is tested alone.
            game::PackageOptions options = gametest::BarePlayers();
            options.standIns["kwl_Object_oViraz_Other_7"] = "";
            return table.Package(options);
        }();
        return package;
    }
    void SetUp() override {
        Stage::SetUp();
        if (HasFatalFailure()) return;
        g_calls.clear();
        m_swaps.push_back(std::make_unique<ScriptSwap>(sfx_Play, boss5test_sfx_Play));
        m_swaps.push_back(std::make_unique<ScriptSwap>(music_setTrack, boss5test_music_setTrack));
        m_swaps.push_back(std::make_unique<ScriptSwap>(music_setJukebox, boss5test_music_setJukebox));
        m_swaps.push_back(std::make_unique<ScriptSwap>(music_Fade, boss5test_music_Fade));
        m_swaps.push_back(std::make_unique<ScriptSwap>(enemy_SpriteMatrix, boss5test_enemy_SpriteMatrix));
        Room_End(false);
        Room_Start(a::s41, false);
        ASSERT_NE(CurrentRoom, nullptr);
        SetView(0, 0);
        PlainPlayerFrame();
        g_calls.clear();
        global[g::layer_Movements] = 50;
        global[g::layer_Objects_Front] = -100;
        // The music controller the boot made, which stays from room to room.
        music = frame->Call(fn::instance_find, Obj(a::oMusic), 0);
        ASSERT_TRUE(Active(music));
        director = Inst(kDirectorId);
        boss = Inst(kBossId);
        ASSERT_TRUE(Active(director));
        ASSERT_TRUE(Active(boss));
        // The boss's frames stand still unless a test moves them.
        Of(boss)[image_speed] = 0;
    }
    void TearDown() override {
        m_swaps.clear();
        Stage::TearDown();
    }
    // A controlled player standing still, away from the trigger unless placed
    // on it.
    Val Walker(double x, double y, int32_t number = 0) {
        Val p = Player(x, y, number);
        Of(p)[image_speed] = 0;
        return p;
    }
    // Steps until the director's scene differs from `scene`, at most `limit`
    // frames; the frames taken.
    int StepWhileScene(double scene, int limit) {
        return StepWhile([&] { return V(director, names::scene) == scene; }, limit);
    }
    // A touch by a player, then the opening up to its last frame.
    Val StartFight() {
        Val p = Walker(kDirectorX + 8, kDirectorY + 8);
        Step(1);
        Of(p)[x] = kBossX - 200;
        Step(270);
        EXPECT_EQ(V(director, names::scene), 2);
        return p;
    }
    std::string Heard(size_t from = 0) {
        std::string all;
        for (size_t i = from; i < g_calls.size(); ++i) all += g_calls[i] + ";";
        return all;
    }
    double Count(int32_t object) { return Real(frame->Call(instance_number, Obj(object))); }

    std::vector<std::unique_ptr<ScriptSwap>> m_swaps;
    Val director, boss, music;
    // The package differs from the game's table in the parents above.
    gametest::PackageCheckOff m_noCheck;
};

// ---- set-up, activation and the clear ----

TEST_F(Boss5, TheDirectorWaitsUnseenUntilAControlledPlayerTouchesIt) {
    EXPECT_EQ(V(director, isActive), 0);
    EXPECT_EQ(V(director, visible), 0);
    EXPECT_EQ(V(director, names::scene), 1);
    EXPECT_EQ(V(director, scene_Time), 0);
    EXPECT_EQ(V(director, cameraStop), 0);
    EXPECT_EQ(V(director, pause_Action), 0);
    // A player-side instance that is no controlled player changes nothing,
    // but the boss hovers all along.
    Val partner = Walker(kDirectorX + 8, kDirectorY + 8);
    Of(partner)[isPlayer] = 0;
    double hover = V(boss, hover_Timer);
    Step(3);
    EXPECT_EQ(V(director, isActive), 0);
    EXPECT_EQ(V(director, scene_Time), 0);
    EXPECT_GT(V(boss, hover_Timer), hover);
    // The touch is seen by the next frame's step; later touches change
    // nothing.
    Of(partner)[isPlayer] = 1;
    Step();
    EXPECT_EQ(V(director, isActive), 1);
    EXPECT_EQ(V(director, scene_Time), 0);
    Step(5);
    EXPECT_EQ(V(director, isActive), 1);
    EXPECT_EQ(V(director, scene_Time), 5);
}

TEST_F(Boss5, TheClearRemovesTheHelpersByItsMode) {
    struct Case {
        double mode;  // NAN: no argument
        bool familyGone;
    };
    const Case cases[] = {{NAN, true}, {0, true}, {0.5, true}, {0.6, false}, {1, false}};
    for (const Case& c : cases) {
        Val helper = Create(10, 10, kHitboxHelper);
        Val spared = Create(10, 10, a::kBoss5ClearSpared);
        Val interaction = Create(10, 10, a::kInteraction);
        Val marker = Create(10, 10, a::kCameraUnlock);
        Of(director)[isActive] = 0;
        frame->Call(cutscene, 1, 1);
        for (auto d : frame->With(director)) {
            if (std::isnan(c.mode)) {
                frame->CallMethod(frame->self[event_Clear]);
            } else {
                frame->CallMethod(frame->self[event_Clear], c.mode);
            }
        }
        EXPECT_EQ(Active(helper), !c.familyGone) << c.mode;
        EXPECT_TRUE(Active(spared)) << c.mode;
        EXPECT_TRUE(Active(director)) << c.mode;
        EXPECT_FALSE(Active(interaction)) << c.mode;
        EXPECT_FALSE(Active(marker)) << c.mode;
        EXPECT_EQ(V(director, isActive), 1) << c.mode;
        EXPECT_EQ(G(g::cutscene_Cinematic), 0) << c.mode;
        EXPECT_EQ(G(g::cutscene), 0) << c.mode;
        frame->Call(fn::instance_destroy, spared);
        frame->Call(fn::instance_destroy, helper);
    }
    // On an active director the clear still leaves the cinematic state.
    frame->Call(cutscene, 1, 1);
    for (auto d : frame->With(director)) frame->CallMethod(frame->self[event_Clear], 1);
    EXPECT_EQ(V(director, isActive), 1);
    EXPECT_EQ(G(g::cutscene), 0);
}

// ---- the frame: pause, upkeep and dispatch ----

TEST_F(Boss5, APausedFrameFreezesTheBossAndTheScene) {
    Val p = Walker(kDirectorX + 8, kDirectorY + 8);
    Step();
    global[g::pause_All] = 1;
    double hover = V(boss, hover_Timer);
    Step(10);
    EXPECT_EQ(V(boss, hover_Timer), hover);
    EXPECT_EQ(V(director, scene_Time), 0);
    global[g::pause_All] = 0;
    Step();
    EXPECT_GT(V(boss, hover_Timer), hover);
    EXPECT_EQ(V(director, scene_Time), 1);
}

TEST_F(Boss5, DuringTheDepartureTheDisplayHoldsTheBossThenLetsItRise) {
    struct Case {
        int32_t sprite;
        double frame, y;
        bool hovers;
        double newY, facing;
    };
    const double roomHeight = 720;
    const Case cases[] = {
        {a::kSpriteBoss5Rest, 0, 100, false, 100, -1},
        {a::kSpriteBoss5Display, 5.9, 100, false, 100, -1},
        {a::kSpriteBoss5Display, 6, 100, true, 100, -1},
        {a::kSpriteBoss5Display, 7, 100, true, 99, 1},
        {a::kSpriteBoss5Display, 7, 80.5, true, 80, 1},
        {a::kSpriteBoss5Display, 7, 900, true, roomHeight, 1},
        {a::kSpriteBoss5Flee, 0, 100, true, 100, -1},
    };
    // Scene 4 with no cutscene state on: only the upkeep acts.
    Of(director)[names::scene] = 4;
    global[g::cutscene] = 0;
    for (const Case& c : cases) {
        // The display has the frames to hold the boss and then let it rise;
        // the frame is held where the case puts it.
        Of(boss)[sprite_index] = Spr(c.sprite);
        Of(boss)[image_index] = c.frame;
        Of(boss)[image_speed] = 0;
        Of(boss)[y] = c.y;
        for (auto b : frame->With(boss)) frame->Call(set_Direction, -1, -1);
        Of(boss)[squish_XScale] = 1.3;
        double hover = V(boss, hover_Timer);
        Step();
        EXPECT_EQ(V(boss, hover_Timer) > hover, c.hovers) << c.sprite << " " << c.frame;
        EXPECT_NEAR(V(boss, squish_XScale), c.hovers ? 1.25 : 1.3, 1e-9) << c.sprite << " " << c.frame;
        EXPECT_EQ(V(boss, y), c.newY) << c.sprite << " " << c.frame << " " << c.y;
        EXPECT_EQ(V(boss, image_xscale), c.facing) << c.sprite << " " << c.frame;
    }
    // A scene the table does not hold runs none, the upkeep still runs.
    Of(director)[names::scene] = 7;
    Of(director)[isActive] = 1;
    Of(director)[scene_Time] = 3;
    double hover = V(boss, hover_Timer);
    Step();
    EXPECT_GT(V(boss, hover_Timer), hover);
    EXPECT_EQ(V(director, scene_Time), 3);
    EXPECT_EQ(V(director, names::scene), 7);
}

// ---- scene 2: the barrage ----

TEST_F(Boss5, TheBossWindsUpItsShotAndSkipsItWhileSummoning) {
    Val p = StartFight();
    // At 120 a summoning boss skips the shot and the count starts again.
    Of(director)[pause_Action] = 120;
    Of(boss)[sprite_index] = Spr(a::kSpriteFigure54Pose3);
    Step();
    EXPECT_EQ(V(director, pause_Action), 0);
    EXPECT_EQ(Real(Of(boss)[sprite_index]), a::kSpriteFigure54Pose3);
    Step();
    EXPECT_EQ(V(director, pause_Action), 1);
    // A count set back from outside (the twister's release) runs on from 0.
    Step(10);
    Of(director)[pause_Action] = 0;
    Step();
    EXPECT_EQ(V(director, pause_Action), 1);
    // Any other pose starts the shooting pose; the shot waits for its frame.
    Of(director)[pause_Action] = 120;
    Of(boss)[sprite_index] = Spr(a::kSpriteBoss5Ready);
    Of(boss)[image_index] = 5;
    Step();
    EXPECT_EQ(Real(Of(boss)[sprite_index]), a::kSpriteFigure54Pose2);
    EXPECT_EQ(V(boss, image_index), 0);
    // The pose has frames past its firing frame; the frame is held where the
    // test puts it.
    Of(boss)[image_speed] = 0;
    Of(boss)[image_index] = 3.4;
    Step();
    EXPECT_EQ(Count(a::kNoBonusC), 0);
    EXPECT_EQ(V(director, pause_Action), 120);
    Of(boss)[image_index] = 3.5;
    double bossX = V(boss, x), bossY = V(boss, y);
    Step();
    ASSERT_EQ(Count(a::kNoBonusC), 1);
    Val shot = frame->Call(fn::instance_find, Obj(a::kNoBonusC), 0);
    EXPECT_EQ(V(shot, x), bossX - 5);
    EXPECT_EQ(V(shot, y), bossY - 5);
    EXPECT_EQ(V(shot, depth), -90);
    // It flies with direction 1 at a negative speed, facing left.
    EXPECT_EQ(V(shot, shoot_Direction), 1);
    EXPECT_NEAR(V(shot, shoot_Speed), -1.45, 1e-9);
    EXPECT_EQ(V(shot, image_xscale), -1);
    EXPECT_EQ(V(shot, dealsDamage), 2);
    EXPECT_EQ(V(shot, saved_DealsDamage), 2);
    EXPECT_EQ(V(shot, canBeJumped), 0);
    EXPECT_EQ(V(shot, canBeGroundPounded), 0);
    EXPECT_EQ(V(shot, soundLoops), 1);
    EXPECT_EQ(V(director, pause_Action), 0);
}

TEST_F(Boss5, OnlyAControlledPlayerWithin90PixelsAcrossSendsTheBossOff) {
    Val p = StartFight();
    frame->Call(fn::instance_destroy, Inst(kGateId));
    struct Case {
        double dx, dy;
        bool controlled, flees;
    };
    const Case cases[] = {
        {-90, 0, true, false}, {90, 0, true, false}, {0, 300, false, false}, {-89.5, 500, true, true}, {60, -90, true, true},
    };
    for (const Case& c : cases) {
        Of(director)[names::scene] = 2;
        Of(director)[pause_Action] = 0;
        Of(boss)[sprite_index] = Spr(a::kSpriteBoss5Ready);
        Of(p)[x] = V(boss, x) + c.dx;
        Of(p)[y] = V(boss, y) + c.dy;
        Of(p)[isPlayer] = c.controlled;
        Step();
        EXPECT_EQ(V(director, names::scene), c.flees ? 3 : 2) << c.dx << " " << c.dy;
        EXPECT_EQ(Real(Of(boss)[sprite_index]) == a::kSpriteBoss5Flee, c.flees) << c.dx << " " << c.dy;
    }
}

// ---- scene 3: the retreat ----

class Boss5Retreat : public Boss5 {
protected:
    // The director in scene 3, phase 0, the gate gone, the boss at the
    // view's right edge.
    void Retreat() {
        frame->Call(fn::instance_destroy, Inst(kGateId));
        Of(director)[isActive] = 1;
        Of(director)[names::scene] = 3;
        Of(director)[scene_Time] = 0;
        Of(boss)[x] = 340;
    }
};

TEST_F(Boss5Retreat, OnlyTheFirstControlledPlayerCrossesTheFinishLine) {
    Val one = Walker(100, 600, 0);
    Val two = Walker(120, 600, 1);
    Retreat();
    Step();
    ASSERT_EQ(V(director, scene_Time), 1);
    double finish = V(Inst(kArenaEndId), bbox_right);
    Val first;
    for (auto each : frame->With(Obj(a::pPlayer))) {
        first = frame->self[id];
        break;
    }
    Val second = Real(first) == V(one, id) ? two : one;
    Of(second)[x] = finish + 50;
    Step(3);
    EXPECT_EQ(V(director, names::scene), 3);
    EXPECT_EQ(Heard(), "");
    Of(first)[x] = finish + 1;
    Step();
    EXPECT_EQ(V(director, names::scene), 4);
    EXPECT_EQ(Heard(), "music_Fade(0,300);");
}

TEST_F(Boss5Retreat, WithoutAnArenaEndTheBossWaitsBeyondTheDirector) {
    Val p = Walker(100, 600);
    frame->Call(fn::instance_destroy, Inst(kArenaEndId));
    Retreat();
    Step();
    ASSERT_EQ(V(director, scene_Time), 1);
    EXPECT_EQ(V(boss, x), V(director, bbox_right) + 80 + 30);
    // Nothing marks the end of the arena: the scene cannot end.
    Of(p)[x] = 1270;
    Step(5);
    EXPECT_EQ(V(director, names::scene), 3);
}

TEST_F(Boss5Retreat, WithNoLivingPlayerAtTheTurnTheHandBackReleasesTheCamera) {
    Val p = Walker(100, 600);
    Of(p)[isDead] = 1;
    Retreat();
    Step();
    ASSERT_EQ(V(director, scene_Time), 1);
    EXPECT_EQ(V(director, cameraStop), 0);
    EXPECT_EQ(Count(a::kCameraUnlock), 1);  // the column only
    Of(p)[isDead] = 0;
    Of(director)[names::scene] = 5;
    Step();
    EXPECT_EQ(V(director, names::scene), 6);
    EXPECT_EQ(V(director, cameraStop), 1);
    EXPECT_EQ(Count(a::kCameraUnlock), 2);
}

// ---- scene 4: the departure count ----

TEST_F(Boss5, TheDepartureCountIsHeldAtItsTopAndShowsTheDisplayOnce) {
    Of(director)[isActive] = 1;
    Of(director)[names::scene] = 4;
    frame->Call(cutscene, 0, 1);
    // A count moved past 150 from outside does not show the display.
    Of(director)[scene_Time] = 149.5;
    Of(boss)[sprite_index] = Spr(a::kSpriteBoss5Rest);
    Step();
    EXPECT_EQ(V(director, scene_Time), 150.5);
    EXPECT_EQ(Real(Of(boss)[sprite_index]), a::kSpriteBoss5Rest);
    EXPECT_EQ(Heard(), "");
    // A count written above the top is brought back and flies the boss.
    Of(director)[scene_Time] = 12000;
    double bossX = V(boss, x);
    Step();
    EXPECT_EQ(V(director, scene_Time), 9999);
    EXPECT_NEAR(V(boss, x), bossX + 4.35, 1e-3);
    EXPECT_EQ(V(director, names::scene), 4);
}

// ---- the whole encounter ----

TEST_F(Boss5, TheEncounterRunsFromTheTouchToTheHandBack) {
    Val heal = Create(50, 50, a::oHeal);
    Val helper = Create(10, 10, kHitboxHelper);
    Val p = Walker(kDirectorX + 8, kDirectorY + 8);
    Of(p)[speed_H] = 3;
    Step();  // the touch
    ASSERT_EQ(V(director, isActive), 1);
    Of(p)[x] = kBossX - 200;

    // Scene 1: two jolts, the ready pose, then the hand-over.
    Step(119);
    EXPECT_EQ(Heard(), "");
    Step();
    EXPECT_EQ(Real(Of(boss)[sprite_index]), a::kSpriteBoss5Jolt);
    EXPECT_EQ(V(boss, x), kBossX + 2);
    EXPECT_EQ(V(boss, squish_XScale), 1.3);
    EXPECT_EQ(V(boss, squish_YScale), 0.8);
    EXPECT_EQ(Heard(), "sfx_Play(111,100,0,u,u,u,u,u,0.7);");
    Step(60);
    EXPECT_EQ(Real(Of(boss)[sprite_index]), a::kSpriteBoss5Pose);
    EXPECT_EQ(V(boss, x), kBossX);
    EXPECT_EQ(V(boss, squish_XScale), 0.9);
    Step(60);
    EXPECT_EQ(Real(Of(boss)[sprite_index]), a::kSpriteBoss5Ready);
    frame->Call(cutscene, 1, 1);
    Step(29);
    EXPECT_EQ(V(director, names::scene), 1);
    Step();
    EXPECT_EQ(V(director, names::scene), 2);
    EXPECT_EQ(V(director, scene_Time), 0);
    EXPECT_EQ(V(director, pause_Action), 60);
    EXPECT_FALSE(Active(heal));
    EXPECT_TRUE(Active(helper));  // the opening's clear spares the hitbox family
    EXPECT_EQ(V(p, speed_H), 0);
    EXPECT_EQ(G(g::cutscene), 0);
    EXPECT_EQ(Real(Of(music)[names::alarm][2]), 1);
    size_t mark = g_calls.size();
    Step();  // the music controller's alarm runs: the boss track
    EXPECT_EQ(Heard(mark), "music_setTrack(1,0,u,1);music_setJukebox(u,1);");
    EXPECT_EQ(V(music, music_Boss), 1);

    // Scene 2: the first shot comes 60 frames after the opening, once the
    // shooting pose reaches its firing frame.
    Step(59);
    EXPECT_EQ(V(director, pause_Action), 120);
    EXPECT_EQ(Count(a::kNoBonusC), 0);
    Step();
    EXPECT_EQ(Real(Of(boss)[sprite_index]), a::kSpriteFigure54Pose2);
    EXPECT_EQ(V(boss, image_index), 0);
    Of(boss)[image_index] = 3.5;
    mark = g_calls.size();
    Step();
    ASSERT_EQ(Count(a::kNoBonusC), 1);
    EXPECT_EQ(V(director, pause_Action), 0);
    EXPECT_EQ(Heard(mark), "sfx_Play(107,100,0,1,u,u,u,1);");
    // The gate holds the boss however close the player comes.
    Of(p)[x] = V(boss, x) - 10;
    Step(5);
    EXPECT_EQ(V(director, names::scene), 2);
    frame->Call(fn::instance_destroy, Inst(kGateId));
    mark = g_calls.size();
    Step();
    EXPECT_EQ(V(director, names::scene), 3);
    EXPECT_EQ(V(director, scene_Time), 0);
    EXPECT_EQ(Real(Of(boss)[sprite_index]), a::kSpriteBoss5Flee);
    EXPECT_EQ(Heard(mark), "sfx_Play(111,100,0,0.7);");

    // Scene 3: the boss flies right until it is 20 pixels past the view,
    // then waits beyond the arena's old end.
    double arenaRight = V(Inst(kArenaEndId), bbox_right);
    double startX = V(boss, x);
    Step();
    EXPECT_NEAR(V(boss, x), startX + 2.175, 1e-3);
    EXPECT_EQ(V(boss, image_xscale), 1);
    int frames = 1;
    while (V(director, scene_Time) == 0 && frames < 200) {
        Step();
        ++frames;
    }
    EXPECT_EQ(frames, int(std::floor((340 - startX) / 2.175)) + 1);
    EXPECT_EQ(V(boss, x), arenaRight + 30);
    EXPECT_EQ(V(boss, image_xscale), -1);
    EXPECT_EQ(Real(Of(boss)[sprite_index]), a::kSpriteBoss5Rest);
    EXPECT_EQ(V(boss, y), V(boss, origin_Y) + 11);
    EXPECT_EQ(V(Inst(kArenaEndId), image_xscale), kArenaEndScale - 41);
    EXPECT_FALSE(Active(helper));
    EXPECT_EQ(V(director, cameraStop), 1);
    // The camera marker at the player and the two columns.
    Val stop = frame->Call(fn::instance_find, Obj(a::kMarkerStop), 0);
    ASSERT_TRUE(Active(stop));
    EXPECT_EQ(V(stop, x), arenaRight - 100);
    EXPECT_EQ(V(stop, y), 730);
    EXPECT_EQ(V(stop, image_yscale), 74);
    EXPECT_EQ(V(stop, depth), 50);
    ASSERT_EQ(Count(a::kCameraUnlock), 2);
    bool sawColumn = false, sawMarker = false;
    for (auto each : frame->With(Obj(a::kCameraUnlock))) {
        if (ToReal(frame->self[x]) == arenaRight - 90) {
            sawColumn = ToReal(frame->self[image_yscale]) == 74 && ToReal(frame->self[y]) == 730;
        } else {
            sawMarker = ToReal(frame->self[x]) == V(p, x) - 20 && Not(frame->self[visible]);
        }
    }
    EXPECT_TRUE(sawColumn);
    EXPECT_TRUE(sawMarker);
    // The finish line is the arena's shortened end.
    double finish = V(Inst(kArenaEndId), bbox_right);
    Of(p)[x] = finish;
    Step(3);
    EXPECT_EQ(V(director, names::scene), 3);
    Of(p)[x] = finish + 1;
    mark = g_calls.size();
    Step();
    EXPECT_EQ(V(director, names::scene), 4);
    EXPECT_EQ(V(director, scene_Time), 0);
    EXPECT_EQ(Heard(mark), "music_Fade(0,300);");

    // Scene 4: the count runs while a cutscene state is on; the boss's
    // display at 150, its end moving the count to 9819, the flight at 9999.
    Step(10);
    EXPECT_EQ(V(director, scene_Time), 0);
    frame->Call(cutscene, 0, 1);
    Step(149);
    mark = g_calls.size();
    Step();
    EXPECT_EQ(Real(Of(boss)[sprite_index]), a::kSpriteBoss5Display);
    EXPECT_EQ(Heard(mark), "sfx_Play(108,100,0,0.8);");
    Of(boss)[sprite_index] = Spr(a::kSpriteFigure55Pose1);
    Of(director)[scene_Time] = 9819;
    Step(179);
    double restX = V(boss, x);
    EXPECT_EQ(restX, arenaRight + 30);
    Step();
    EXPECT_NEAR(V(boss, x), restX + 4.35, 1e-3);
    EXPECT_EQ(V(boss, image_xscale), -1);
    frames = StepWhileScene(4, 400);
    EXPECT_GE(V(boss, x), 1280 + 100);
    EXPECT_LT(V(boss, x) - 4.35, 1280 + 100);
    EXPECT_EQ(V(director, names::scene), 5);

    // Scene 5: the hand-back in one frame; the camera was released already.
    frame->Call(cutscene, 1, 1);
    Step();
    EXPECT_EQ(V(director, names::scene), 6);
    EXPECT_EQ(Count(a::kCameraUnlock), 2);
    EXPECT_EQ(Real(Of(music)[names::alarm][0]), 1);
    EXPECT_EQ(G(g::cutscene_Cinematic), 0);
    mark = g_calls.size();
    Step();  // the room's own track
    EXPECT_EQ(Heard(mark).rfind("music_setTrack(1,0,u,", 0), 0u) << Heard(mark);
    // Scene 6 runs nothing more; the boss still hovers.
    double hover = V(boss, hover_Timer);
    double bossX = V(boss, x);
    Step(3);
    EXPECT_EQ(V(director, names::scene), 6);
    EXPECT_EQ(V(boss, x), bossX);
    EXPECT_GT(V(boss, hover_Timer), hover);
}

}  // namespace
