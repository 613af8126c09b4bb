// Stage events over whole frames: the chase's surface swimmer riding its
// water through patrol, hunt and lunge; stage 40's tide; the background
// triggers of stages 34 and 41 with controlled characters and companions;
// stage 21's maze wraps, moving targets, music zones and train; stage 25's
// bonus rooms.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "tests/game/CallRecord.h"
#include "tests/game/rooms/RoomCodeLeftOut.h"
#include "tests/game/ScriptSwap.h"
#include "tests/game/StageFixture.h"

namespace {

// The sounds the events start: heard, not played.
std::vector<std::string> g_sounds;

}  // namespace

KWL_ROUTINE_NAMED(ev3test_sfx_Play, "ev3test_sfx_Play", 0) {
    g_sounds.push_back(gametest::DescribeCall("sfx_Play", *this));
    Return(-1);
}

// The ambience, music and shake scripts: heard, not run.
namespace {
std::vector<std::string> g_calls;
}  // namespace
#define EV3_RECORDER(name) \
    KWL_ROUTINE_NAMED(ev3test_##name, "ev3test_" #name, 0) { g_calls.push_back(gametest::DescribeCall(#name, *this)); }
EV3_RECORDER(sound_Ambience)
EV3_RECORDER(music_Pause)
EV3_RECORDER(music_setTrack)
EV3_RECORDER(screenShake)
EV3_RECORDER(sound_SecretFound)
EV3_RECORDER(music_Stop)
EV3_RECORDER(music_Fade)
EV3_RECORDER(music_Resume)
EV3_RECORDER(screenshake_Impact)

namespace {

class Events : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        if (HasFatalFailure()) return;
        g_sounds.clear();
        g_calls.clear();
        sound = std::make_unique<gametest::ScriptSwap>(sfx_Play, ev3test_sfx_Play);
        const std::pair<kwl::Script*, KwlRoutine> table[] = {{&sound_Ambience, ev3test_sound_Ambience},
                                                             {&music_Pause, ev3test_music_Pause},
                                                             {&music_setTrack, ev3test_music_setTrack},
                                                             {&screenShake, ev3test_screenShake}};
        for (const auto& [script, recorder] : table) swaps.push_back(std::make_unique<gametest::ScriptSwap>(*script, recorder));
        PlainPlayerFrame();
        global[g::timer_Stop] = 0;
    }
    void TearDown() override {
        sound.reset();
        swaps.clear();
        Stage::TearDown();
    }
    // A live controlled player standing on the ground.
    Val Standing(double x, double y, int number) {
        Val p = Player(x, y, number);
        Of(p)[isDead] = 0;
        Of(p)[onGround] = 1;
        Of(p)[onMovingPlatform] = -4;
        return p;
    }
    // The sounds heard of one index.
    std::vector<std::string> SoundsOf(int32_t index) {
        const std::string prefix = "sfx_Play(" + std::to_string(index) + ",";
        std::vector<std::string> found;
        for (const std::string& c : g_sounds) {
            if (c.compare(0, prefix.size(), prefix) == 0) found.push_back(c);
        }
        return found;
    }
    bool Exists(const Val& inst) { return IsTrue(frame->Call(fn::instance_exists, inst)); }
    double Count(int32_t object) { return Real(frame->Call(instance_number, Obj(object))); }

    // The recorded calls whose text starts with prefix.
    static size_t CallCount(const std::string& prefix) {
        size_t n = 0;
        for (const std::string& c : g_calls) n += c.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
        return n;
    }

    std::unique_ptr<gametest::ScriptSwap> sound;
    std::vector<std::unique_ptr<gametest::ScriptSwap>> swaps;
};

// ---- the surface swimmer ----

class Swimmer : public Events {
protected:
    void SetUp() override {
        Events::SetUp();
        if (HasFatalFailure()) return;
        SetView(0, 0);
        global[g::frameCount_Room] = 100;
        swimmer = Create(100, 150, a::kBehindWaterActor);
        Of(swimmer)[sprite_index] = Spr(kBox);
        Of(swimmer)[object_Direction] = 1;
        Of(swimmer)[isAttacking] = 0;
        water = Create(0, 160, a::oWater);
        Of(water)[sprite_index] = Spr(kBox);
        event = Create(600, 600, a::oEvent_VizivoZudoziChase);
        Of(event)[isActive] = 1;
        Of(event)[target_Water] = water;
    }
    Val swimmer, water, event;
};

TEST_F(Swimmer, RidesUnderItsWaterSurfaceOrKeepsItsHeightWithoutWater) {
    Standing(160, 100, 1);
    Of(event)[waterY_Offset] = 4;
    Step();
    // The height comes from the offset before this frame's patrol sinks it.
    EXPECT_EQ(V(swimmer, y), 160 + 5 - 4);
    EXPECT_EQ(V(event, waterY_Offset), 3);
    EXPECT_NEAR(V(swimmer, x), 100 + 0.05, 1e-4);

    Of(event)[target_Water] = -4;
    Of(swimmer)[y] = 77;
    Step();
    EXPECT_EQ(V(swimmer, y), 77);
}

TEST_F(Swimmer, ATurnNearThePlayerKeepsPatrollingAndOnlyAFarTurnStartsAHunt) {
    struct Case {
        double playerX;
        double canDeactivate;
    };
    // Past the right edge (x > 320 + 80); the player 100 or 300 px away.
    const Case cases[] = {{301, 1}, {101, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playerX);
        Val p = Standing(c.playerX, 100, 1);
        Of(swimmer)[x] = 401;
        Of(swimmer)[object_Direction] = 1;
        Of(event)[speed_H] = 2;
        Of(event)[canDeactivate] = 1;
        Step();
        EXPECT_EQ(V(event, canDeactivate), c.canDeactivate);
        EXPECT_EQ(V(swimmer, object_Direction), -1);
        EXPECT_NEAR(V(event, speed_H), -0.1, 1e-9);
        EXPECT_NEAR(V(swimmer, x), 401 - 0.1, 1e-4);
        frame->Call(fn::instance_destroy, p);
    }
    EXPECT_TRUE(g_sounds.empty());
}

TEST_F(Swimmer, HuntLungesAtAPlayerAheadThenBubblesRisesAndEndsPastTheEdge) {
    Val p = Standing(250, 100, 1);
    Of(event)[canDeactivate] = 0;
    Of(event)[waterY_Offset] = -2;
    // Hunting: the player ahead within 210 px starts the lunge, once.
    Step();
    EXPECT_EQ(V(event, charging), 1);
    EXPECT_EQ(SoundsOf(a::kSoundChaseReturn), std::vector<std::string>{"sfx_Play(215,90,0,0.9,u,u,u,1)"});
    const size_t effects = static_cast<size_t>(Count(a::oEffect));
    // Lunging: rises one pixel a frame, 17 frames from -2 to the limit 15;
    // bubbles and the splash every fifth lunge frame.
    for (int n = 1; n <= 20; ++n) {
        Step();
        EXPECT_EQ(V(event, waterY_Offset), std::min(-2.0 + n, 15.0)) << n;
        EXPECT_EQ(V(swimmer, isAttacking), 2);
    }
    const std::vector<std::string> splashes = SoundsOf(a::kSoundSwimJump);
    ASSERT_EQ(splashes.size(), 4u);
    EXPECT_EQ(splashes[0], "sfx_Play(214,80,0,0.3,u,u,u,1,1.2)");
    EXPECT_EQ(Count(a::oEffect), effects + 8);
    EXPECT_EQ(V(event, lavaWait), 0);
    // From the hunt's 0.05, 0.075 more each lunge frame.
    EXPECT_NEAR(V(event, speed_H), 0.05 + 20 * 0.075, 1e-9);
    // The bubbles of the last batch: thrown back and up, the rear one darker.
    std::vector<double> bubbles;
    for (auto b : frame->With(Obj(a::oEffect))) bubbles.push_back(Real(frame->self[id]));
    std::sort(bubbles.begin(), bubbles.end());
    Val front = bubbles[bubbles.size() - 2], back = bubbles.back();
    EXPECT_EQ(V(front, speed_H), -1);
    EXPECT_EQ(V(front, speed_V), -2.8);
    EXPECT_EQ(V(front, falls), 1);
    EXPECT_EQ(V(back, speed_H), -0.8);
    EXPECT_EQ(V(back, speed_V), -1.4);
    EXPECT_EQ(V(back, image_blend), Real(frame->Call(fn::make_colour_hsv, 0, 0, 140)));
    EXPECT_EQ(Real(Of(front)[sprite_index]), a::kSpriteSwimmerBubble);
    // Made before this frame's move: behind where it was.
    EXPECT_NEAR(V(front, x), V(swimmer, x) - V(event, speed_H) - 5, 1e-4);

    // A stop zone under the player does not break a lunge off.
    Val zone = Create(250, 100, a::kSwimmerStopZone);
    Of(zone)[sprite_index] = Spr(kBox);
    Step();
    EXPECT_EQ(V(event, charging), 1);
    EXPECT_EQ(V(event, canDeactivate), 0);

    // Past the right edge by more than the bleed: the lunge ends; the next
    // frame clears charging and turns at once.
    Of(swimmer)[x] = 401;
    Step();
    EXPECT_EQ(V(event, canDeactivate), 1);
    EXPECT_EQ(V(event, charging), 1);
    Step();
    EXPECT_EQ(V(event, charging), 0);
    EXPECT_EQ(V(swimmer, object_Direction), -1);
    Step();
    EXPECT_EQ(V(swimmer, isAttacking), 0);
    frame->Call(fn::instance_destroy, p);
}

TEST_F(Swimmer, AStopZoneUnderThePlayerOrTheSwimmerSendsAHuntBackToPatrol) {
    struct Case {
        double zoneX, zoneY;
    };
    // Under the player, under the swimmer.
    const Case cases[] = {{250, 100}, {100, 150}};
    for (const Case& c : cases) {
        Val p = Standing(250, 100, 1);
        Val zone = Create(c.zoneX, c.zoneY, a::kSwimmerStopZone);
        Of(zone)[sprite_index] = Spr(kBox);
        Of(swimmer)[x] = 100;
        Of(event)[canDeactivate] = 0;
        Of(event)[charging] = 0;
        Step();
        EXPECT_EQ(V(event, canDeactivate), 1);
        EXPECT_EQ(V(event, charging), 0);
        frame->Call(fn::instance_destroy, p);
        frame->Call(fn::instance_destroy, zone);
    }
    EXPECT_TRUE(g_sounds.empty());
}

// ---- stage 28's rising water ----

class RisingWater : public Events {
protected:
    // The room as the package lays it out, with the globals its restore
    // reads set before its first step.
    void Go(double stageEvent, double returnY) {
        Room_End(false);
        Room_Start(a::s28, false);
        ASSERT_NE(CurrentRoom, nullptr);
        SetView(0, 0);
        PlainPlayerFrame();
        // The forced despawn zones the room's creation code places; the
        // restore's own zone is the one these tests look for.
        frame->Call(fn::instance_destroy, Obj(a::oForcedDespawn));
        global[g::stageEvent] = stageEvent;
        global[g::player_Return_Y] = returnY;
        global[g::returnEvent] = 7;
        water = Placed(133007);
    }
    Val Placed(int32_t id) { return kwl::Frame::AssetRef(REF_INSTANCE, id); }
    Val water;
};

TEST_F(RisingWater, RestoresTheLevelForWhereThePlayerCameBack) {
    struct Case {
        const char* name;
        double stageEvent, returnY;
        double level, speed, triggerY;
        bool despawn;
    };
    // The default bucket and its marker stand on the floor at 592; the
    // middle bucket at 410 and its marker at 420; the top marker at 120.
    // Middle returns lie from 180 up to 100 above the default marker.
    const Case cases[] = {{"no event yet", 0, 300, 650, 0, 500, false},
                          {"no return", 1, 0, 582, -0.5, 592, true},
                          {"top return", 1, 150, 145, 0, 120, false},
                          {"middle return", 1, 300, 400, -0.5, 420, true},
                          {"low return", 1, 520, 582, -0.5, 592, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Go(c.stageEvent, c.returnY);
        Val trigger = frame->Call(fn::instance_find, Obj(a::kWaterChaseEvent), 0);
        Of(water)[setSpeed_V] = 0;
        Step();
        EXPECT_EQ(V(water, y), c.level);
        EXPECT_EQ(V(water, setSpeed_V), c.speed);
        EXPECT_EQ(V(trigger, y), c.triggerY);
        EXPECT_EQ(G(g::returnEvent), -4);
        EXPECT_EQ(Count(a::oForcedDespawn), c.despawn ? 1 : 0);
        if (c.stageEvent != 0) {
            EXPECT_EQ(V(Placed(133175), y), c.level);
            EXPECT_EQ(V(Placed(133110), y), c.level - 5);
        }
        if (c.despawn) {
            Val zone = frame->Call(fn::instance_find, Obj(a::oForcedDespawn), 0);
            EXPECT_TRUE(Eq(Of(zone)[target_Object], Obj(a::oStageType)));
            EXPECT_EQ(V(zone, target_Destroy), 1);
            EXPECT_EQ(V(zone, selfdestruct), 1);
            EXPECT_EQ(V(zone, visible), 0);
        }
        if (c.returnY == 150) {
            EXPECT_EQ(V(Placed(133323), x), 900);
            EXPECT_EQ(V(Placed(133323), y), 155);
        }
        // The follower keeps below the water's top edge.
        EXPECT_EQ(V(Placed(133809), y), V(water, bbox_top) + 40);
    }
}

TEST_F(RisingWater, AMovingWaterTakesTheSpeedOfTheWindowItEntersAndFadesWhatItsSurfaceTouches) {
    Go(0, 0);
    Step();
    Of(water)[sprite_index] = Spr(kBox);
    struct Case {
        double y, speedV, setSpeed;
    };
    // Windows reach 10 px below their target; none holds 2885; a still
    // water takes none.
    const Case cases[] = {{2895, -1, -0.45}, {2900, -1, -0.45}, {2885, -1, 7}, {1415, -1, -0.6},
                          {155, -1, 0},      {2895, 0, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        Of(water)[y] = c.y;
        Of(water)[speed_V] = c.speedV;
        Of(water)[setSpeed_V] = 7;
        Step();
        EXPECT_EQ(V(water, setSpeed_V), c.setSpeed);
        EXPECT_EQ(V(Placed(133809), y), V(water, bbox_top) + 40);
    }

    // Pieces touched by the moving surface fade; others and a still
    // surface leave them.
    Of(water)[y] = 400;
    Val touched = Create(64, 392, a::kMovingWater);
    Val apart = Create(64, 300, a::kMovingWater);
    for (const Val& piece : {touched, apart}) {
        Of(piece)[sprite_index] = Spr(kBox);
        Of(piece)[image_alpha] = 1;
    }
    Of(water)[speed_V] = -1;
    Step();
    EXPECT_NEAR(V(touched, image_alpha), 0.95, 1e-6);
    EXPECT_EQ(V(apart, image_alpha), 1);
    Of(water)[speed_V] = 0;
    Step();
    EXPECT_NEAR(V(touched, image_alpha), 0.95, 1e-6);
}

// ---- stage 28's magma well and bucket trigger ----

class MagmaWell : public RisingWater {
protected:
    void SetUp() override {
        RisingWater::SetUp();
        if (HasFatalFailure()) return;
        Go(0, 0);
        global[g::option_Gameplay_Particles] = 0;
        well = frame->Call(fn::instance_find, Obj(a::oEvent_s28_ZudozIell), 0);
        Of(well)[sprite_index] = Spr(kBox);
        // The well's guard is the room's sinking block, at rest (isActive
        // false) until a player stands on it; taken out of play, it lets
        // the well react.
        guard = Placed(133350);
        ASSERT_EQ(V(guard, isActive), 0);
    }
    Val well, guard;
};

TEST_F(MagmaWell, ALivingPlayerStartsTheRumbleOnceTheGuardAllowsIt) {
    Val warp = Create(0, 0, a::kBonusWarp);
    Val camera = Create(0, 0, a::oCamera);
    Of(camera)[speed_H] = 0;
    Of(camera)[cameraLock_Y] = 0;
    Val p = Standing(1100, 600, 0);
    // Held back by the guard, then by a dead player (the room's music
    // controller has started its track by then).
    Step();
    g_calls.clear();
    EXPECT_EQ(V(well, isActive), 0);
    frame->Call(fn::instance_deactivate_object, guard);
    Of(p)[isDead] = 1;
    Step();
    EXPECT_EQ(V(well, isActive), 0);
    EXPECT_EQ(Count(a::oForcedDespawn), 0);
    EXPECT_TRUE(g_calls.empty());

    Of(p)[isDead] = 0;
    Step();
    EXPECT_EQ(V(well, isActive), 1);
    EXPECT_EQ(G(g::stageEvent), 1);
    EXPECT_TRUE(Eq(Of(warp)[returnEvent], Obj(a::kBonusReturnEvent)));
    EXPECT_EQ(V(camera, cameraLock_Y), 1);
    EXPECT_EQ(V(well, music), 60);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"music_Pause()", "sound_Ambience(77,u,u,u,1.5)"}));
    EXPECT_EQ(Count(a::oForcedDespawn), 1);
    Val zone = frame->Call(fn::instance_find, Obj(a::oForcedDespawn), 0);
    EXPECT_TRUE(Eq(Of(zone)[target_Object], Obj(a::oStageType)));
    EXPECT_EQ(V(zone, x), 1100);
    // Touched again: nothing more.
    g_calls.clear();
    Step();
    EXPECT_EQ(CallCount("sound_Ambience"), 0u);
}

// With particles on, as the game starts, the rumble's rocks fall in the
// room's own layers: 19 steps in a darker one on "Scenery", 18 later one on
// "Water_Front", each just above the view and lifted 90 in front of its
// layer. The stage rooms lacked "Scenery", whose error ended the game.
TEST_F(MagmaWell, WithParticlesOnItsRocksFallOnTheRoomsSceneryAndFrontWaterLayers) {
    global[g::option_Gameplay_Particles] = 1;
    frame->Call(fn::instance_deactivate_object, guard);
    Val p = Standing(1100, 600, 0);
    Step();
    ASSERT_EQ(V(well, isActive), 1);
    frame->Call(fn::instance_destroy, p);
    const auto rocks = [&] {
        std::vector<Val> found;
        const Val effect = Obj(a::oEffect);
        for (int k = 0, n = int(Real(frame->Call(fn::instance_number, effect))); k < n; ++k) {
            const Val each = frame->Call(fn::instance_find, effect, k);
            const double sprite = V(each, sprite_index);
            if (sprite >= a::kSpriteDebrisSet4Piece0 && sprite <= a::kSpriteDebrisSet4Piece2) found.push_back(each);
        }
        return found;
    };
    const auto layerDepth = [&](const Val& name) {
        return Real(frame->Call(fn::layer_get_depth, frame->Call(fn::layer_get_id, name)));
    };
    Step(18);
    EXPECT_TRUE(rocks().empty());
    Step();
    std::vector<Val> fallen = rocks();
    ASSERT_EQ(fallen.size(), 1u) << Error_LastText();
    EXPECT_EQ(V(fallen[0], depth), layerDepth("Scenery"_s) - 90);
    EXPECT_EQ(V(fallen[0], image_blend), 140 * (1 + 256 + 65536));
    EXPECT_EQ(V(fallen[0], falls), 1);
    Step(18);
    fallen = rocks();
    ASSERT_EQ(fallen.size(), 2u) << Error_LastText();
    EXPECT_EQ(V(fallen[1], depth), layerDepth("Water_Front"_s) - 90);
    EXPECT_EQ(V(fallen[1], image_blend), 0xFFFFFF);
}

TEST_F(MagmaWell, RumblesFor1500StepsThenFadesOutIn150) {
    frame->Call(fn::instance_deactivate_object, guard);
    Val p = Standing(1100, 600, 0);
    Step();
    ASSERT_EQ(V(well, isActive), 1);
    frame->Call(fn::instance_destroy, p);
    g_calls.clear();
    // A pause freezes the rumble and the music countdown.
    global[g::pause_All] = 1;
    Step(5);
    EXPECT_EQ(V(well, shakeTime), 0);
    EXPECT_EQ(V(well, music), 60);
    global[g::pause_All] = 0;

    Step(59);
    EXPECT_EQ(CallCount("music_setTrack"), 0u);
    Step();
    EXPECT_EQ(V(well, music), 0);
    // The stage's own row, track slot 1, restarted.
    EXPECT_EQ(CallCount("music_setTrack(1,1,u,1,u)"), 1u);
    Step(1440);
    EXPECT_EQ(V(well, shakeTime), 1500);
    // New amounts every ninth step, each shaking both axes.
    EXPECT_EQ(CallCount("screenShake"), 2u * (1500 / 9));
    EXPECT_EQ(V(well, gain), 1.5);
    Step();
    EXPECT_NEAR(V(well, gain), 1.49, 1e-9);
    EXPECT_EQ(g_calls[g_calls.size() - 3], "sound_Ambience(u,u,u,u,1.49)");
    EXPECT_EQ(CallCount("screenShake"), 2u * (1500 / 9) + 2);
    Step(149);
    EXPECT_NEAR(V(well, gain), 0, 1e-9);
    const size_t shakes = CallCount("screenShake"), ambience = CallCount("sound_Ambience");
    EXPECT_EQ(shakes, 2u * (1500 / 9 + 149));
    Step(5);
    EXPECT_EQ(CallCount("screenShake"), shakes);
    EXPECT_EQ(CallCount("sound_Ambience"), ambience);
}

TEST_F(MagmaWell, TheBucketTriggerKeepsOneBucketThenDrawsTheBucketsToTheMiddle) {
    Val trigger = frame->Call(fn::instance_find, Obj(a::oEvent_s28_MoveBucket), 0);
    Of(trigger)[sprite_index] = Spr(kBox);
    // Bucket 133326 stands on the floor with its middle at 408.
    constexpr double kKeptX = 408;
    Step();
    EXPECT_EQ(V(trigger, startX), kKeptX);
    EXPECT_EQ(V(trigger, startY), 592);
    // A companion's first touch keeps bucket 133326.
    Val companion = Standing(1000, 600, 1);
    Of(companion)[isPlayer] = 0;
    Step();
    EXPECT_EQ(V(trigger, isActive), 1);
    EXPECT_TRUE(Exists(Placed(133326)));
    for (int32_t gone : {133323, 133324, 133327}) EXPECT_FALSE(Exists(Placed(gone))) << gone;
    // Later a controlled player draws each bucket a pixel a step toward 320.
    Val still = Create(320, 100, a::oBucket);
    Step();
    EXPECT_EQ(V(Placed(133326), x), kKeptX);
    Of(companion)[isPlayer] = 1;
    Step(2);
    EXPECT_EQ(V(Placed(133326), x), kKeptX - 2);
    EXPECT_EQ(V(still, x), 320);

    // Without bucket 133326 the first touch brings 133323 to its place.
    Go(0, 0);
    trigger = frame->Call(fn::instance_find, Obj(a::oEvent_s28_MoveBucket), 0);
    Of(trigger)[sprite_index] = Spr(kBox);
    Step();
    frame->Call(fn::instance_destroy, Placed(133326));
    Standing(1000, 600, 0);
    Step();
    EXPECT_EQ(V(Placed(133323), x), kKeptX);
    EXPECT_EQ(V(Placed(133323), y), 592);
}

// ---- stage 40's tide ----

class Tide : public Events {
protected:
    void SetUp() override {
        Events::SetUp();
        if (HasFatalFailure()) return;
        water = Create(0, 200, a::oWater);
        Of(water)[sprite_index] = Spr(kBox);
        Of(water)[image_yscale] = 20;  // 320 px deep
        event = Create(0, 0, a::oEvent_s40_WaterLevel);
        platform = Create(50, 0, a::oLocodile);
        // A body in flight that neither falls nor leaves the view: only the
        // tide changes its vertical speed.
        enemy = Create(80, 0, a::pEnemyDeath);
        Of(enemy)[isActive] = 1;
        Of(enemy)[falls] = 0;
        Of(enemy)[isInView] = 1;
        Of(enemy)[isDone] = 0;
        Of(enemy)[speed_H] = 0;
    }
    // Level for the counter the running step reads.
    double Level(double count) { return 200 + std::sin(count * 0.011) * 40; }
    // One frame with the counter at count as the event reads it.
    void StepAt(double count) {
        global[g::frameCount_WithoutPauses] = count;
        Step();
    }
    Val water, event, platform, enemy;
};

TEST_F(Tide, SetsUpOnTheFirstUnpausedStepThenCarriesItsRidersWithTheWater) {
    const double height = Real(frame->Call(fn::sprite_get_height, Spr(a::kSpriteLocodile))) * 0.5 + 3;
    EXPECT_EQ(V(event, locodileHeight), height);
    EXPECT_EQ(G(g::frameCount_WithoutPauses), 360);
    EXPECT_TRUE(Eq(global[g::keepActive], Obj(a::oLocodile)));

    // Paused: not even the set-up runs.
    global[g::pause_All] = 1;
    Step();
    EXPECT_EQ(V(event, isActive), 0);
    global[g::pause_All] = 0;
    Of(platform)[globallyLoaded] = 0;
    Of(platform)[isUnlocked] = 1;
    Step();
    EXPECT_EQ(V(event, isActive), 1);
    EXPECT_EQ(V(event, startY), 200);
    EXPECT_EQ(V(platform, globallyLoaded), 1);
    EXPECT_EQ(V(platform, isUnlocked), 0);
    EXPECT_EQ(V(water, y), 200);

    Val bucket = Create(120, 0, a::oBucket);
    Of(bucket)[speed_V] = 1;
    Val bubble = Create(4, 300, a::oBubble);
    Of(bubble)[speed_H] = 0;
    double last = 0;
    for (double count : {500.0, 520.0}) {
        SCOPED_TRACE(count);
        const double bucketY = V(bucket, y);
        Of(enemy)[state] = 34;
        StepAt(count);
        const double level = Level(count), travel = last - level;
        const double top = V(water, bbox_top);
        EXPECT_NEAR(V(water, y), level, 1e-4);
        EXPECT_NEAR(V(event, travelDistance), travel, 1e-4);
        EXPECT_NEAR(V(platform, y), top - height, 1e-4);
        EXPECT_NEAR(V(platform, speed_V), -travel, 1e-4);
        EXPECT_NEAR(V(bucket, waterLevel_Y), top, 1e-4);
        EXPECT_NEAR(V(bucket, y), bucketY - travel, 1e-4);
        EXPECT_NEAR(V(bubble, waterEdge), top + 10, 1e-4);
        EXPECT_NEAR(V(enemy, speed_V), 1.08 - travel, 1e-4);
        last = level;
    }
}

TEST_F(Tide, HeldByTheFirstPlatformRiderWhoIsAnimatingOrPausedOnAFloatingPlatform) {
    struct Case {
        const char* name;
        bool otherPlatformFirst;
        double animating, pauseFrames;
        bool held;
    };
    const Case cases[] = {{"animating on a floating platform", false, 1, 0, true},
                          {"in a hit pause on a floating platform", false, 0, 1, true},
                          {"riding at rest", false, 0, 0, false},
                          {"another platform's rider found first", true, 1, 0, false}};
    Val other = Create(300, 0, a::oBucket);
    Step();  // set-up
    StepAt(500);
    const double level = Level(500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Val first = Standing(600, 600, 0), second = Standing(600, 600, 1);
        Of(first)[onMovingPlatform] = c.otherPlatformFirst ? other : platform;
        Of(first)[isAnimating] = c.animating;
        global[g::player_PauseFrames][0] = c.pauseFrames;
        if (c.otherPlatformFirst) {
            Of(second)[onMovingPlatform] = platform;
            Of(second)[isAnimating] = 1;
        }
        Of(enemy)[state] = 34;
        StepAt(500);
        if (c.held) {
            EXPECT_EQ(G(g::frameCount_WithoutPauses), 499);
            EXPECT_EQ(V(event, travelDistance), 0);
            EXPECT_EQ(V(platform, speed_V), 0);
            EXPECT_NEAR(V(enemy, speed_V), 1.08, 1e-9);
        }
        EXPECT_NEAR(V(event, last_OffsetY), level, 1e-4);
        // Released, the tide runs on from the counter.
        Of(first)[isAnimating] = 0;
        Of(second)[isAnimating] = 0;
        global[g::player_PauseFrames][0] = 0;
        StepAt(600);
        EXPECT_NEAR(V(water, y), Level(600), 1e-4);
        StepAt(500);
        frame->Call(fn::instance_destroy, first);
        frame->Call(fn::instance_destroy, second);
    }
}

// ---- stages 22 and 24: jellibonz and skies ----

class Skies : public Events {
protected:
    Val Zone(int32_t object) {
        Val z = Create(100, 100, object);
        Of(z)[sprite_index] = Spr(kBox);
        return z;
    }
    Val Bonz(double x, double group) {
        Val b = Create(x, 60, a::kPausedSprites);
        Of(b)[sprite_index] = Spr(kBox);
        Of(b)[bonzCycle] = group;
        Of(b)[spawnInSprite] = Spr(kComingOut);
        Of(b)[spawnOutSprite] = Spr(kGoing);
        Of(b)[isActive] = 1;
        Of(b)[image_index] = 3;
        return b;
    }
    double Sprite(const Val& inst) { return Real(frame->Call(fn::real, Of(inst)[sprite_index])); }
    // Two sprites of the package other than the box.
    static constexpr int32_t kComingOut = 2;
    static constexpr int32_t kGoing = 3;
};

TEST_F(Skies, JellibonzSwapTheirGroupsEvery120StepsFromTheFirstTouch) {
    Manager();
    // Group 1: three in view; group 0: two far out of view.
    Val ones[] = {Bonz(20, 1), Bonz(40, 1), Bonz(60, 1)};
    Val zeros[] = {Bonz(2000, 0), Bonz(2100, 0)};
    Val event = Zone(a::oEvent_s22_Jellibonz);
    EXPECT_EQ(V(event, isActive), -1);
    // The first frame sets every one vanishing.
    Step();
    for (const Val& b : ones) {
        EXPECT_EQ(Sprite(b), kGoing);
        EXPECT_EQ(V(b, image_index), 0);
        EXPECT_EQ(V(b, isActive), 0);
    }
    // One has finished vanishing and shows its inactive look.
    Of(zeros[0])[sprite_index] = Spr(kBox);
    EXPECT_TRUE(g_sounds.empty());

    // A companion's touch sets it going, once; the next frame swaps: group
    // 1 comes out, group 0 (already inactive) is left as it is.
    Val companion = Standing(100, 100, 1);
    Of(companion)[isPlayer] = 0;
    Step();
    EXPECT_EQ(SoundsOf(a::kSoundJellibonzWake), std::vector<std::string>{"sfx_Play(210,80,0)"});
    Step();
    for (const Val& b : ones) EXPECT_EQ(Sprite(b), kComingOut);
    EXPECT_EQ(Sprite(zeros[0]), kBox);
    EXPECT_EQ(Sprite(zeros[1]), kGoing);
    EXPECT_EQ(SoundsOf(a::kSoundJellibonzSwap), std::vector<std::string>{"sfx_Play(211,80,0,0.75,u,u,u,1)"});
    EXPECT_EQ(V(event, bonzToggle), 1);

    // Their animation end makes two of them active; 120 steps on, group 0
    // comes out (none in view: half gain) and the active ones vanish.
    Of(ones[0])[isActive] = 1;
    Of(ones[1])[isActive] = 1;
    Step(119);
    EXPECT_EQ(SoundsOf(a::kSoundJellibonzSwap).size(), 1u);
    Step();
    EXPECT_EQ(SoundsOf(a::kSoundJellibonzSwap).back(), "sfx_Play(211,80,0,0.5,u,u,u,1)");
    EXPECT_EQ(SoundsOf(a::kSoundJellibonzWake).size(), 1u);
    EXPECT_EQ(Sprite(zeros[0]), kComingOut);
    EXPECT_EQ(Sprite(ones[0]), kGoing);
    EXPECT_EQ(Sprite(ones[2]), kComingOut);
    for (const Val& b : ones) EXPECT_EQ(V(b, isActive), 0);

    // Paused, the countdown holds.
    const double left = V(event, bonzTimer);
    global[g::pause_All] = 1;
    Step(3);
    EXPECT_EQ(V(event, bonzTimer), left);
    global[g::pause_All] = 0;
}

TEST_F(Skies, Stage22AuroraMovesAwayOnAnyPlayerFamilyTouchEvenPaused) {
    Val auroras[] = {Create(0, 0, a::kAuroraBackground), Create(0, 0, a::kAuroraBackground)};
    for (const Val& b : auroras) Of(b)[startY] = -15;
    Val zone = Zone(a::oEvent_s22_RemoveAurora);
    Step();
    EXPECT_EQ(V(auroras[0], startY), -15);
    Val companion = Standing(100, 100, 1);
    Of(companion)[isPlayer] = 0;
    global[g::pause_All] = 1;
    Step();
    global[g::pause_All] = 0;
    for (const Val& b : auroras) EXPECT_EQ(V(b, startY), 9999);
    EXPECT_EQ(V(zone, isActive), 1);
}

TEST_F(Skies, Stage24FadesTheSunsetOutAndTheAuroraInAfterAValidTouch) {
    Room_End(false);
    Room_Start(a::s24, false);
    ASSERT_NE(CurrentRoom, nullptr);
    SetView(0, 0);
    PlainPlayerFrame();
    Val sunset = kwl::Frame::AssetRef(REF_INSTANCE, 130016);
    Of(sunset)[image_alpha] = 1;
    // The room's own sky: its aurora, placed before its trigger, starts
    // invisible; the trigger is brought over the spot the player stands on.
    ASSERT_EQ(ToReal(frame->Call(fn::instance_number, Obj(a::kAuroraBackground))), 1);
    ASSERT_EQ(ToReal(frame->Call(fn::instance_number, Obj(a::oEvent_s24_SunsetToAurora))), 1);
    Val aurora = frame->Call(fn::instance_find, Obj(a::kAuroraBackground), 0);
    Val zone = frame->Call(fn::instance_find, Obj(a::oEvent_s24_SunsetToAurora), 0);
    Of(zone)[x] = 100;
    Of(zone)[y] = 100;
    EXPECT_EQ(V(aurora, image_alpha), 0);

    // Ignored: a touch in the room's first frame, and one by a character
    // that takes no part in collisions.
    Val p = Standing(100, 100, 0);
    global[g::frameCount_Room] = 0;
    Step();
    EXPECT_EQ(V(zone, isActive), 0);
    global[g::frameCount_Room] = 10;
    Of(p)[isPlayer] = 0;
    Of(p)[isCompanion] = 0;
    Of(p)[state_MOUNT_ID] = -4;
    Step();
    EXPECT_EQ(V(zone, isActive), 0);
    EXPECT_EQ(V(aurora, image_alpha), 0);

    Of(p)[isPlayer] = 1;
    Step();
    EXPECT_EQ(V(zone, isActive), 1);
    // Fading from the next step, paused or not: the sunset in 200 steps, the
    // aurora to its ceiling of 0.5 in 500.
    global[g::pause_All] = 1;
    Step(100);
    global[g::pause_All] = 0;
    EXPECT_NEAR(V(sunset, image_alpha), 0.5, 1e-4);
    EXPECT_NEAR(V(aurora, image_alpha), 0.1, 1e-4);
    Step(450);
    EXPECT_EQ(V(sunset, image_alpha), 0);
    EXPECT_NEAR(V(aurora, image_alpha), 0.5, 1e-6);
    // A restart inside the zone shows the aurora whole at once.
    global[g::room_JustStarted] = 1;
    Step();
    EXPECT_EQ(V(aurora, image_alpha), 1);
    EXPECT_EQ(V(sunset, image_alpha), 0);
    global[g::room_JustStarted] = 0;
}

// ---- the background triggers ----

class Backgrounds : public Events {
protected:
    Val Trigger(int32_t object) {
        Val t = Create(100, 100, object);
        Of(t)[sprite_index] = Spr(kBox);
        return t;
    }
    Val Background(int32_t object) {
        Val b = Create(0, 0, object);
        Of(b)[startY] = 0;
        return b;
    }
};

TEST_F(Backgrounds, Stage34RemovesItsBackgroundOnTheFirstControlledTouchOnly) {
    Val trigger = Trigger(a::oEvent_s34_DestroyBVBG);
    Background(a::kRemovedBackground);
    Background(a::kRemovedBackground);
    Val companion = Standing(100, 100, 2);
    Of(companion)[isPlayer] = 0;
    Step();
    EXPECT_TRUE(Exists(trigger));
    EXPECT_EQ(Count(a::kRemovedBackground), 2);
    Standing(104, 100, 1);
    Step();
    EXPECT_FALSE(Exists(trigger));
    EXPECT_EQ(Count(a::kRemovedBackground), 0);
}

TEST_F(Backgrounds, Stage41HidesBothBackgroundsUntilEveryControlledPlayerHasLeft) {
    Val trigger = Trigger(a::oEvent_s41_BackgroundSwap);
    Val first = Background(a::kHiddenBackgroundA), second = Background(a::kHiddenBackgroundB);
    EXPECT_EQ(V(trigger, isActive), 0);
    // Placed every step, inactive or not; a companion's touch changes nothing.
    Val companion = Standing(100, 100, 3);
    Of(companion)[isPlayer] = 0;
    Step();
    EXPECT_EQ(V(trigger, isActive), 0);
    EXPECT_EQ(V(first, startY), -15);
    EXPECT_EQ(V(second, startY), -15);

    Val inside = Standing(100, 100, 1);
    Val outside = Standing(300, 100, 2);
    Step(2);
    EXPECT_EQ(V(trigger, isActive), 1);
    EXPECT_EQ(V(first, startY), 9984);
    EXPECT_EQ(V(second, startY), 9984);

    // The last player out: back at the base height in that same step, the
    // companion still inside counting for nothing.
    Of(inside)[x] = 300;
    Step();
    EXPECT_EQ(V(trigger, isActive), 0);
    EXPECT_EQ(V(first, startY), -15);
    EXPECT_EQ(V(second, startY), -15);

    // And again on the next touch, placed from the step after it.
    Of(outside)[x] = 100;
    Step(2);
    EXPECT_EQ(V(trigger, isActive), 1);
    EXPECT_EQ(V(first, startY), 9984);
}

TEST_F(Backgrounds, Stage41StaysOnWithNoControlledPlayerInTheRoom) {
    Val trigger = Trigger(a::oEvent_s41_BackgroundSwap);
    Val first = Background(a::kHiddenBackgroundA);
    Of(trigger)[isActive] = 1;
    Step();
    EXPECT_EQ(V(trigger, isActive), 1);
    EXPECT_EQ(V(first, startY), 9984);
}

// ---- stage 21's maze wraps and moving targets ----

class Stage21 : public Events {
protected:
    void SetUp() override {
        Events::SetUp();
        if (HasFatalFailure()) return;
        Room_End(false);
        Room_Start(a::s21, false);
        ASSERT_NE(CurrentRoom, nullptr);
        // Without their creation code, the room code's instances stay out.
        gametest::LeaveOutRoomCodeInstances(*frame);
        SetView(0, 0);
        PlainPlayerFrame();
        global[g::frameCount_Room] = 100;
        // No stage manager unless a test needs its sounds: its activation
        // pass would put the room's far corners to sleep.
        camera = Create(0, 0, a::oCamera);
        const std::pair<kwl::Script*, KwlRoutine> table[] = {{&sound_SecretFound, ev3test_sound_SecretFound},
                                                             {&music_Stop, ev3test_music_Stop},
                                                             {&music_Fade, ev3test_music_Fade},
                                                             {&music_Resume, ev3test_music_Resume},
                                                             {&screenshake_Impact, ev3test_screenshake_Impact}};
        for (const auto& [script, recorder] : table) swaps.push_back(std::make_unique<gametest::ScriptSwap>(*script, recorder));
    }
    Val Find(int32_t object) { return frame->Call(fn::instance_find, Obj(object), 0); }
    Val Placed(int32_t id) { return kwl::Frame::AssetRef(REF_INSTANCE, id); }
    // The placed event of an object, moved to a clear spot of the room.
    Val Moved(int32_t object, double atX, double atY) {
        Val e = Find(object);
        Of(e)[x] = atX;
        Of(e)[y] = atY;
        return e;
    }
    Val camera;
};

TEST_F(Stage21, EachMazeWrapMovesThePlayersAndCameraOnlyOnTheExitItWants) {
    struct Case {
        const char* name;
        int32_t wrap;
        double speed;
        bool untouchable;
        double shift;
    };
    // The box spans 16 px; the player stands in its middle, so a speed of 20
    // puts its next x past the edge.
    const Case cases[] = {{"first, left before any wrap", a::oEvent_s21_MazeWrap_1, -20, false, 0},
                          {"first, standing", a::oEvent_s21_MazeWrap_1, 0, false, 0},
                          {"first, right", a::oEvent_s21_MazeWrap_1, 20, false, 560},
                          {"first, left once armed", a::oEvent_s21_MazeWrap_1, -20, false, 560},
                          {"first, untouchable", a::oEvent_s21_MazeWrap_1, 20, true, 0},
                          {"third, right", a::oEvent_s21_MazeWrap_3, 20, false, 0},
                          {"third, standing", a::oEvent_s21_MazeWrap_3, 0, false, 0},
                          {"third, left", a::oEvent_s21_MazeWrap_3, -20, false, 1120},
                          {"second, untouchable", a::oEvent_s21_MazeWrap_2, 0, true, 0},
                          {"second, standing", a::oEvent_s21_MazeWrap_2, 0, false, -1120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Val wrap = Moved(c.wrap, 2000, 100);
        double middle = (V(wrap, bbox_left) + V(wrap, bbox_right)) / 2;
        Val p = Standing(middle, V(wrap, bbox_top) + 8, 1);
        Of(p)[speed_H] = c.speed;
        Of(p)[state] = c.untouchable ? 40 : 0;
        Of(camera)[x] = 500;
        g_calls.clear();
        Step();
        EXPECT_NEAR(V(p, x), middle + c.shift, 1e-9);
        EXPECT_NEAR(V(camera, x), 500 + c.shift, 1e-9);
        EXPECT_EQ(V(p, y), V(wrap, bbox_top) + 8);
        EXPECT_EQ(CallCount("sound_SecretFound(0)"), c.wrap == a::oEvent_s21_MazeWrap_3 && c.shift != 0 ? 1u : 0u);
        frame->Call(fn::instance_destroy, p);
        Of(wrap)[x] = -1000;
    }
    EXPECT_EQ(V(Find(a::oEvent_s21_MazeWrap_1), isActive), 1);
}

TEST_F(Stage21, TheSecondWrapPutsTheSecondShardAndItsMoversBackToTheStart) {
    Val shard = Placed(131660);
    const double startX = V(shard, x), startY = V(shard, y);
    Of(shard)[x] = startX - 52.2;
    Of(shard)[y] = startY + 3;
    Val left = Find(a::oEvent_s21_MoveTarget_CometShard_2), right = Find(a::oEvent_s21_MoveTarget_CometShard_2_2);
    for (const Val& mover : {left, right}) {
        Of(mover)[isActive] = 2;
        Of(mover)[distanceH] = 52.2;
        Of(mover)[distanceV] = 7;
    }
    frame->Call(fn::instance_deactivate_object, Obj(a::oEvent_s21_MoveTarget_CometShard_2));
    // The manager plays the reset sound; the view keeps the shard's section
    // awake.
    SetView(0, 300);
    Manager();
    Val wrap = Moved(a::oEvent_s21_MazeWrap_2, 200, 300);
    Standing(V(wrap, x) + 8, V(wrap, y) + 8, 1);
    Step();
    EXPECT_EQ(V(shard, x), startX);
    EXPECT_EQ(V(shard, y), startY);
    for (const Val& mover : {left, right}) {
        EXPECT_TRUE(Active(mover));
        EXPECT_EQ(V(mover, isActive), 0);
        EXPECT_EQ(V(mover, distanceH), 0);
        EXPECT_EQ(V(mover, distanceV), 7);  // not reset
        EXPECT_EQ(V(mover, cooldown), 30);
    }
    EXPECT_EQ(SoundsOf(a::kSoundMazeReset), std::vector<std::string>{"sfx_Play(405,100,0)"});
}

TEST_F(Stage21, AMovingTargetSlidesItsShardUntilPastItsLimitThenStaysDone) {
    Val shard = Placed(131559), companion = Find(a::kS21ShardCompanion);
    Val mover = Moved(a::oEvent_s21_MoveTarget_CometShard_1, 2000, 100);
    const double startY = V(shard, y), companionY = V(companion, y);
    Val p = Standing(V(mover, x) + 8, V(mover, y) + 8, 1);
    // A touch starts the run; the slide begins in the next frame's begin step.
    // (Positions are single precision.)
    Step();
    EXPECT_EQ(V(mover, isActive), 1);
    EXPECT_EQ(V(shard, y), startY);
    Step(22);
    EXPECT_NEAR(V(shard, y), startY - 61.6, 1e-3);
    EXPECT_EQ(V(mover, isActive), 1);
    Step();
    EXPECT_EQ(V(mover, isActive), 2);
    EXPECT_NEAR(V(shard, y), startY - 61.6, 1e-3);
    // Touched again when done: nothing more.
    Step(5);
    EXPECT_EQ(V(mover, isActive), 2);
    EXPECT_NEAR(V(shard, y), startY - 61.6, 1e-3);
    EXPECT_EQ(V(companion, y), companionY);

    // The second member takes the companion along, 15 steps to the right.
    frame->Call(fn::instance_destroy, p);
    Val across = Moved(a::oEvent_s21_MoveTarget_CometShard_1_2, 2100, 100);
    const double shardX = V(shard, x), companionX = V(companion, x);
    Val untouchable = Standing(V(across, x) + 8, V(across, y) + 8, 1);
    Of(untouchable)[state] = 40;
    Step();
    EXPECT_EQ(V(across, isActive), 0);
    Of(untouchable)[state] = 0;
    Step(17);
    EXPECT_EQ(V(across, isActive), 2);
    EXPECT_NEAR(V(shard, x), shardX + 15 * 4.35, 1e-3);
    EXPECT_NEAR(V(companion, x), companionX + 15 * 4.35, 1e-3);
}

TEST_F(Stage21, TheThirdTargetSharesOneDistanceSoEachInstanceGoesHalfTheLimit) {
    Val follower = Create(3000, 100, a::kS21FollowTrigger);
    Val done = Create(3000, 100, a::kS21FollowTrigger);
    Of(done)[isActive] = 1;
    Val mover = Moved(a::oEvent_s21_MoveTarget_CometShard_3, 2000, 100);
    Val carrier = Placed(131473), bonus = Placed(131560);
    const double carrierY = V(carrier, y), bonusY = V(bonus, y);
    Of(mover)[isActive] = 1;
    Step();
    EXPECT_EQ(V(follower, isActive), -1);
    EXPECT_EQ(V(done, isActive), 1);
    Step(40);
    EXPECT_EQ(V(mover, isActive), 2);
    EXPECT_EQ(V(mover, distanceV), 304);
    EXPECT_EQ(V(carrier, y), carrierY + 152);
    EXPECT_EQ(V(bonus, y), bonusY + 152);
}

// ---- stage 21's music zones and train ----

class Stage21Train : public Stage21 {
protected:
    void SetUp() override {
        Stage21::SetUp();
        if (HasFatalFailure()) return;
        music = frame->Call(fn::instance_find, Obj(a::oMusic), 0);
        if (!Exists(music)) music = Create(0, 0, a::oMusic);
        Of(music)[jukeboxMode] = frame->Call(fn::array_create, 2, 0);
        global[g::player_Checkpoint] = 0;
    }
    // A music zone with its action, away from the room's own.
    Val Zone(double action) {
        Val zone = Create(2000, 100, a::oEvent_s21_SetMusic);
        Of(zone)[scene] = action;
        return zone;
    }
    // The calls heard, but for the controller's own fades (two or three
    // arguments; the zones give four).
    std::string Calls() {
        std::string all;
        for (const std::string& c : g_calls) {
            if (c.rfind("music_Fade(", 0) == 0 && std::count(c.begin(), c.end(), ',') < 3) continue;
            all += c + " ";
        }
        return all;
    }
    Val music;
};

TEST_F(Stage21Train, TheRoomsMusicZonesCarryTheirActions) {
    std::vector<double> scenes;
    for (auto zone : frame->With(Obj(a::oEvent_s21_SetMusic))) scenes.push_back(Real(frame->self[scene]));
    std::sort(scenes.begin(), scenes.end());
    EXPECT_EQ(scenes, (std::vector<double>{1, 2, 3}));
}

TEST_F(Stage21Train, AMusicZoneActsOnceByItsActionCheckpointAndSlot) {
    struct Case {
        const char* name;
        double scene, checkpoint, slot;
        const char* calls;
        bool stays;
    };
    const Case cases[] = {
        {"first slot", 1, 0, 1, "sound_Ambience(80,u,u,u,0.9,u) music_Stop() music_setTrack(1,0,u,u,u) ", false},
        {"first slot already playing", 1, 0, 0, "", true},
        {"first slot after a checkpoint", 1, 1, 1, "", false},
        {"second slot", 2, 0, 0, "music_Stop() music_setTrack(1,0,u,1,u) ", false},
        {"second slot after a checkpoint", 2, 1, 0, "music_Fade(1,0,1,0) music_Resume() ", false},
        {"second slot already playing after a checkpoint", 2, 1, 1, "", true},
        {"train ambience", 3, 0, 1, "sound_Ambience(80,u,u,u,0.9,u) music_Fade(0,0,1,0) music_Pause() ", false},
        {"no action", 0, 0, 1, "", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        global[g::player_Checkpoint] = c.checkpoint;
        Of(music)[jukeboxMode][0] = 5;
        Of(music)[jukeboxMode][1] = c.slot;
        Of(music)[bgm_intro] = 1;
        Val zone = Zone(c.scene);
        Val p = Standing(2008, 108, 1);
        g_calls.clear();
        Step();
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_EQ(Exists(zone), c.stays);
        // Only a restarted track starts its intro anew.
        const bool restarted = std::string(c.calls).find("music_setTrack") != std::string::npos;
        EXPECT_EQ(Real(Of(music)[jukeboxMode][0]), restarted ? -1 : 5);
        EXPECT_EQ(V(music, bgm_intro), restarted ? 0 : 1);
        if (restarted) {
            EXPECT_EQ(V(music, bgm_hasIntro), 1);
            EXPECT_EQ(V(music, bgm_introTrack), 0);
        }
        frame->Call(fn::instance_destroy, p);
        if (Exists(zone)) frame->Call(fn::instance_destroy, zone);
    }
}

TEST_F(Stage21Train, AMusicZoneIgnoresPausesCompanionsAndUntouchablePlayers) {
    Val zone = Zone(3);
    Val p = Standing(2008, 108, 1);
    global[g::pause_All] = 1;
    Step();
    global[g::pause_All] = 0;
    Of(p)[state] = 40;
    Step();
    Of(p)[state] = 0;
    Of(p)[isPlayer] = 0;
    Step();
    EXPECT_TRUE(Exists(zone));
    EXPECT_EQ(CallCount("sound_Ambience"), 0u);
    EXPECT_EQ(CallCount("music_Pause"), 0u);
}

TEST_F(Stage21Train, TheFirstPlayersPieceSetsTheTrainsTransparency) {
    Step();
    // One step after the room starts, two instances get their flag.
    EXPECT_EQ(V(Placed(131660), skipAlpha), 1);
    EXPECT_EQ(V(Placed(131473), skipAlpha), 1);
    const int32_t ids[] = {131407, 131408, 131409, 131410};
    // Boxes of the box sprite's size, their own fading (they are train
    // fronts) held off: only the train's event moves their alphas here.
    for (int32_t id : ids) {
        Of(Placed(id))[sprite_index] = Spr(kBox);
        Of(Placed(id))[image_xscale] = 1;
        Of(Placed(id))[image_yscale] = 1;
        Of(Placed(id))[ignorePlayer] = 1;
    }
    auto alphas = [&](std::vector<double> to) {
        for (size_t i = 0; i < 4; ++i) Of(Placed(ids[i]))[image_alpha] = to[i];
    };
    auto seen = [&]() {
        std::vector<double> out;
        for (int32_t id : ids) out.push_back(V(Placed(id), image_alpha));
        return out;
    };
    // The first player found overlaps the first two pieces: the first wins
    // and reaches all three others. A player found after it in front of the
    // fourth piece counts for nothing, nor does a companion found before it
    // (the runner visits the newest instance first).
    Of(Placed(131407))[x] = V(Placed(131408), x) - 12;
    Of(Placed(131407))[y] = V(Placed(131408), y);
    Standing(V(Placed(131410), x) + 4, V(Placed(131410), y) + 4, 2);
    Val first = Standing(V(Placed(131408), x) - 4, V(Placed(131408), y) + 4, 1);
    Val companion = Standing(V(Placed(131410), x) + 4, V(Placed(131410), y) + 4, 2);
    Of(companion)[isPlayer] = 0;
    alphas({0.25, 0.5, 0.75, 1});
    Step();
    EXPECT_EQ(seen(), (std::vector<double>{0.25, 0.25, 0.25, 0.25}));
    // In front of the second piece: the third piece is not a receiver.
    Of(first)[x] = V(Placed(131408), x) + 8;
    alphas({0.25, 0.5, 0.75, 1});
    Step();
    EXPECT_EQ(seen(), (std::vector<double>{0.5, 0.5, 0.75, 0.5}));
    // In front of the fourth; then in front of none.
    Of(first)[x] = V(Placed(131410), x) + 4;
    alphas({0.25, 0.5, 0.75, 1});
    Step();
    EXPECT_EQ(seen(), (std::vector<double>{1, 1, 0.75, 1}));
    Of(first)[x] = 0;
    alphas({0.25, 0.5, 0.75, 1});
    Step();
    EXPECT_EQ(seen(), (std::vector<double>{0.25, 0.5, 0.75, 1}));
}

TEST_F(Stage21Train, TheBumpJoltsInPairsOnceAPlayerHasTouchedIt) {
    SetView(1000, 400);
    Manager();
    Val bump = Find(a::oEvent_s21_TrainBump);
    const double first = V(bump, scene);
    EXPECT_GE(first, 30);
    EXPECT_LE(first, 60);
    Val p = Standing(V(bump, x) + 8, V(bump, y) + 8, 1);
    Of(p)[isPlayer] = 0;
    Step();
    EXPECT_EQ(V(bump, isActive), 0);
    Of(p)[isPlayer] = 1;
    Step();
    EXPECT_EQ(V(bump, isActive), 1);
    frame->Call(fn::instance_destroy, p);
    // Paused, the count holds.
    global[g::pause_All] = 1;
    Step(100);
    global[g::pause_All] = 0;
    EXPECT_EQ(V(bump, scene_Time), 0);
    // The first bump after the drawn wait, then 30 and 90 steps apart.
    struct Bump {
        int wait;
        const char* shake;
    };
    const Bump bumps[] = {{static_cast<int>(first), "screenshake_Impact(u,3)"},
                          {30, "screenshake_Impact(u,4)"},
                          {90, "screenshake_Impact(u,3)"},
                          {30, "screenshake_Impact(u,4)"}};
    for (const Bump& b : bumps) {
        g_calls.clear();
        g_sounds.clear();
        Step(b.wait - 1);
        EXPECT_EQ(Calls(), "");
        Step();
        EXPECT_EQ(Calls(), std::string(b.shake) + " ");
        EXPECT_EQ(SoundsOf(a::kSoundTrainBump), std::vector<std::string>{"sfx_Play(336,100,0,0.3,u,u,u,1,0.8)"});
    }
}

// ---- stage 25's bonus rooms ----

class BonusRooms : public Events {
protected:
    void Go(int32_t room) {
        Room_End(false);
        Room_Start(room, false);
        ASSERT_NE(CurrentRoom, nullptr);
        SetView(0, 0);
        PlainPlayerFrame();
        global[g::enemy_ShadowTeam] = 0;
        // The room's own coin makes way for the one the test places.
        frame->Call(fn::instance_destroy, Obj(a::oMoonCoin));
        coin = Create(100, 100, a::oMoonCoin);
        // What the room's creation code gives a placed coin, which waits
        // asleep until it is given out.
        Of(coin)[stageNumber] = 25;
        Of(coin)[coinNumber] = 0;
        frame->Call(fn::instance_deactivate_object, coin);
    }
    Val Find(int32_t object) { return frame->Call(fn::instance_find, Obj(object), 0); }
    // The waves' spawn effects (the coin makes effects of its own).
    std::vector<Val> SpawnEffects() {
        std::vector<Val> found;
        for (auto e : frame->With(Obj(a::oEffect))) {
            if (Real(frame->self[sprite_index]) == a::kSpriteWaveSpawn) found.push_back(frame->self[id]);
        }
        return found;
    }
    Val coin;
};

TEST_F(BonusRooms, TheFirstTwoRoomsGiveOutTheCoinOnceTheirWatchedEnemiesAreGone) {
    struct Case {
        int32_t room, event, watched, ignored;
    };
    // The first room watches every enemy; the second one kind only.
    const Case cases[] = {{a::s25b1, a::oEvent_s25b1, a::pEnemy_1_Collision, -1},
                          {a::s25b2, a::oEvent_s25b2, a::kIceWalkerA, a::pEnemy_1_Collision}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        Go(c.room);
        Val event = Find(c.event);
        // The room's own enemy taken out: the case brings in its own.
        frame->Call(fn::instance_activate_object, Obj(a::pEnemy_1_Collision));
        frame->Call(fn::instance_destroy, Obj(a::pEnemy_1_Collision));
        Val enemy = Create(300, 300, c.watched);
        if (c.ignored >= 0) Create(300, 300, c.ignored);
        Step();
        EXPECT_EQ(V(event, isActive), 1);
        EXPECT_EQ(V(coin, x), 100);
        frame->Call(fn::instance_destroy, enemy);
        global[g::pause_All] = 1;
        Step();
        global[g::pause_All] = 0;
        EXPECT_EQ(V(event, isActive), 1);
        Step();
        EXPECT_EQ(V(event, isActive), 0);
        EXPECT_EQ(V(coin, x), V(event, x));
        EXPECT_EQ(V(coin, y), V(event, y));
        // Given out once: a coin moved later stays.
        Of(coin)[x] = 5;
        Step();
        EXPECT_EQ(V(coin, x), 5);
    }
}

TEST_F(BonusRooms, TheRushHoldsItsEnemiesThenBringsThemInWaveByWave) {
    Go(a::s25b5);
    Val event = Find(a::oEvent_s25b5);
    // The room's own enemies taken out: the case brings in its own.
    frame->Call(fn::instance_activate_object, Obj(a::pEnemy_1_Collision));
    frame->Call(fn::instance_destroy, Obj(a::pEnemy_1_Collision));
    Val held = Create(300, 300, a::pEnemy_1_Collision);
    Val first = Create(200, 150, a::kIceWalkerB);
    Val hoppers[] = {Create(220, 150, a::kHopper), Create(240, 150, a::kHopper)};
    for (const Val& e : {first, hoppers[0], hoppers[1]}) {
        Of(e)[object_Height] = 20;
        Of(e)[spawningEffect] = 0;
    }
    Of(first)[depth] = 5;
    // Holding, over the room's first 32 steps.
    global[g::frameCount_Room] = 31;
    Step();
    EXPECT_EQ(G(g::enemy_ShadowTeam), 1);
    EXPECT_EQ(V(held, spawningEffect), 9999);
    EXPECT_EQ(V(held, ignoreOutView), 1);
    EXPECT_EQ(V(event, despawnTimer), 120);
    // Paused: the shadow look only.
    global[g::frameCount_Room] = 32;
    global[g::enemy_ShadowTeam] = 0;
    global[g::pause_All] = 1;
    Step();
    global[g::pause_All] = 0;
    EXPECT_EQ(G(g::enemy_ShadowTeam), 1);
    EXPECT_EQ(V(event, despawnTimer), 120);
    // The first wave after 120 counted steps.
    Step(119);
    EXPECT_TRUE(SoundsOf(a::kSoundWaveSpawn).empty());
    Step();
    EXPECT_EQ(V(event, spawnCounter), 1);
    EXPECT_EQ(V(event, despawnTimer), 240);
    EXPECT_EQ(SoundsOf(a::kSoundWaveSpawn), std::vector<std::string>{"sfx_Play(122,100,0,0.5)"});
    EXPECT_EQ(V(first, spawningEffect), 13.5);
    ASSERT_EQ(SpawnEffects().size(), 1u);
    Val effect = SpawnEffects()[0];
    EXPECT_EQ(Real(Of(effect)[sprite_index]), a::kSpriteWaveSpawn);
    EXPECT_EQ(V(effect, x), 200);
    EXPECT_EQ(V(effect, y), 140);
    EXPECT_EQ(V(effect, depth), -5);
    // The fourth wave, quieter, one sound and effect for each instance.
    g_sounds.clear();
    Of(event)[spawnCounter] = 3;
    Of(event)[despawnTimer] = 1;
    Step();
    EXPECT_EQ(SoundsOf(a::kSoundWaveSpawn), (std::vector<std::string>{"sfx_Play(122,100,0,0.25)", "sfx_Play(122,100,0,0.25)"}));
    EXPECT_EQ(SpawnEffects().size(), 3u);
    for (const Val& h : hoppers) EXPECT_EQ(V(h, spawningEffect), 13.5);
    // No wave after the seventh.
    g_sounds.clear();
    Of(event)[spawnCounter] = 7;
    Of(event)[despawnTimer] = 1;
    Step();
    EXPECT_EQ(V(event, spawnCounter), 8);
    EXPECT_TRUE(SoundsOf(a::kSoundWaveSpawn).empty());
    // The method on its own plays at full gain.
    for (auto each : frame->With(event)) frame->CallMethod(Val(Of(event)[spawnIn]), Obj(a::kIceWalkerB));
    EXPECT_EQ(SoundsOf(a::kSoundWaveSpawn), std::vector<std::string>{"sfx_Play(122,100,0,1)"});
    // The coin only once the last enemy is gone: the wave enemies are
    // enemies too, so the coin waits while any of them lives.
    EXPECT_EQ(V(coin, x), 100);
    frame->Call(fn::instance_destroy, held);
    Step();
    EXPECT_EQ(V(event, isActive), 1);
    EXPECT_EQ(V(coin, x), 100);
    for (const Val& e : {first, hoppers[0], hoppers[1]}) frame->Call(fn::instance_destroy, e);
    Step();
    EXPECT_EQ(V(event, isActive), 0);
    EXPECT_EQ(V(coin, x), V(event, x));
}

}  // namespace
