// Stage events run in the rooms made for them, on the stand-in package, whole
// frames at a time: stage 5's psychic timer, stage 9's camera sway, stage
// 93's background fade, the overworld depth shift, stage 46's whoosh, stage
// 41's twister, falling block and projectile, and stage 44's cloud coins.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "runner/object/Event_Dispatch.h"
#include "tests/game/CallRecord.h"
#include "tests/game/ScriptSwap.h"
#include "tests/game/StageFixture.h"

namespace {

// The sounds played, each with the id of the instance it was played from.
std::vector<std::string> g_sounds;
std::vector<double> g_soundFrom;

}  // namespace

KWL_ROUTINE_NAMED(ev4test_sfx_Play, "ev4test_sfx_Play", 9) {
    g_sounds.push_back(gametest::DescribeCall("sfx_Play", *this));
    g_soundFrom.push_back(ToReal(self[id]));
    Return(-1);
}

// The scripts whose effects lie elsewhere (squish, invincibility, shake,
// spawning), heard with the instance they ran on.
namespace {
std::vector<std::string> g_heard;
}  // namespace
#define EV4_RECORDER(name)                                                                     \
    KWL_ROUTINE_NAMED(ev4test_##name, "ev4test_" #name, 0) {                                    \
        char from[32];                                                                         \
        snprintf(from, sizeof from, "@%g", ToReal(self[id]));                                  \
        g_heard.push_back(gametest::DescribeCall(#name, *this) + from);                        \
    }
EV4_RECORDER(squish_Set)
EV4_RECORDER(set_Invincibility)
EV4_RECORDER(screenshake_Impact)
EV4_RECORDER(spawn_out)
EV4_RECORDER(spawn_in)
EV4_RECORDER(clear_Surface_Text)

// The texts queued: their text and colour.
namespace {
std::vector<std::string> g_texts;
}  // namespace
KWL_ROUTINE_NAMED(ev4test_store_Text, "ev4test_store_Text", 11) {
    char colour[32];
    snprintf(colour, sizeof colour, " %.0f", ToReal(arg(4)));
    g_texts.push_back(std::string(IsString(arg(2)) ? Value_GetText(Val(arg(2)).get()) : "?") + colour);
}

namespace {

using gametest::ScriptSwap;

Val Inst(int32_t id) { return kwl::Frame::AssetRef(REF_INSTANCE, id); }

constexpr int32_t kStormFightPlayer = 143990;
constexpr int32_t kStormFightPlayerBatcher = 143991;

class Events4 : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        if (HasFatalFailure()) return;
        g_sounds.clear();
        g_soundFrom.clear();
        m_swaps.push_back(std::make_unique<ScriptSwap>(sfx_Play, ev4test_sfx_Play));
        PlainPlayerFrame();
    }
    void TearDown() override {
        m_swaps.clear();
        Stage::TearDown();
    }
    // The rooms are started here without the game's start-up, which their
    // room routines' entry script relies on: those of s43 and s44 are left out.
    game::PackageOptions Options() override {
        game::PackageOptions options = gametest::BarePlayers();
        options.standIns["kwl_Room_s43_Create"] = "";
        options.standIns["kwl_Room_s44_Create"] = "";
        // The first player and the player batcher s43's storm fight places:
        // the tests make the players they look at.
        options.leftOutIds.insert(kStormFightPlayer);
        options.leftOutIds.insert(kStormFightPlayerBatcher);
        return options;
    }
    // The room as the package lays it out, its placed instances just created.
    void Go(int32_t room) {
        Room_End(false);
        Room_Start(room, false);
        ASSERT_NE(CurrentRoom, nullptr);
        SetView(0, 0);
        PlainPlayerFrame();
        // The return point of s44's bonus warp, which its creation code sets
        // up and which the players would touch where these tests place them.
        if (room == a::s44) frame->Call(fn::instance_destroy, Obj(a::oBonus_Warpback));
    }
    Val Find(int32_t object) { return frame->Call(fn::instance_find, Obj(object), 0); }
    bool Exists(const Val& inst) { return IsTrue(frame->Call(fn::instance_exists, inst)); }
    // Runs the instance's create event again, after a test has shaped it.
    void Recreate(const Val& inst) {
        for (auto each : frame->With(inst)) frame->Call(fn::event_perform, 0, 0);
    }

    std::vector<std::unique_ptr<ScriptSwap>> m_swaps;
};

// ---- stage 5: psychic timer ----

// Stage 5 is a full stage whose placed players read their own set-up at the
// room's start: the package keeps the players' own events.
class PsychicTimer : public Events4 {
protected:
    game::PackageOptions Options() override { return {}; }
};

TEST_F(PsychicTimer, ThePsychicTimerDarkensWithThePlatformsAndSilhouettesTheLayersOnItsSecondFrame) {
    global[g::platform_Psychic] = 0;
    Go(a::s5);
    Val holder = Inst(102817);
    Val layer = Find(a::kFogFamily);
    ASSERT_TRUE(Exists(holder));
    ASSERT_TRUE(Exists(layer));
    Of(layer)[silhouette] = 0;
    Of(layer)[bgColour] = 1575439;
    frame->Call(fn::instance_deactivate_object, layer);
    global[g::weather_Spotlight] = 0;
    Val lighting = Create(0, 0, a::oDayNight);
    Of(lighting)[enableSpotlight] = 0;
    Of(holder)[spotlight] = 0;
    Step();
    // The first end step already writes the weather; the layers wait.
    EXPECT_EQ(V(holder, darkness), 50);
    EXPECT_EQ(V(holder, spotlight), 1);
    EXPECT_EQ(V(lighting, enableSpotlight), 1);
    EXPECT_FALSE(Exists(layer));
    // The darkness follows the platforms on the very frame they switch
    // (the count of frames they stay on, which the object batcher runs down).
    global[g::platform_Psychic] = 100;
    Step();
    EXPECT_EQ(V(holder, darkness), 19);
    ASSERT_TRUE(Exists(layer));  // woken by the alarm
    EXPECT_EQ(V(layer, silhouette), 1);
    EXPECT_EQ(V(layer, bgColour), 0x150E20);
    // A layer made after the alarm keeps its own settings.
    Val later = Create(0, 0, a::kFogFamily);
    Of(later)[silhouette] = 0;
    global[g::platform_Psychic] = 0;
    Step();
    EXPECT_EQ(V(holder, darkness), 50);
    EXPECT_EQ(V(later, silhouette), 0);
}

TEST_F(PsychicTimer, WithoutItsWeatherHolderThePsychicTimerLeavesTheLightingAlone) {
    Go(a::s5);
    frame->Call(fn::instance_destroy, Inst(102817));
    Val lighting = Create(0, 0, a::oDayNight);
    Of(lighting)[enableSpotlight] = 0;
    Step(3);
    EXPECT_EQ(V(lighting, enableSpotlight), 0);
}

// ---- stage 9: camera sway ----

TEST_F(Events4, TheCameraSwaysFourPixelsWithThePauseFreeCountAndHoldsWhilePaused) {
    global[g::frameCount_WithoutPauses] = 50;
    Go(a::s9);
    EXPECT_EQ(G(g::frameCount_WithoutPauses), 0);  // restarted by the sway's creation
    Val camera = Create(0, 0, a::oCamera);
    // Each step sways by the count as it stood before the frame's end step.
    for (double count : {0.0, 79.0, 157.0, 236.0}) {
        global[g::frameCount_WithoutPauses] = count;
        Step();
        EXPECT_NEAR(V(camera, sinY), std::sin(count * 0.02) * -4, 1e-9) << count;
    }
    EXPECT_NEAR(std::sin(79 * 0.02) * -4, -4, 0.01);  // the top of the swing
    // Paused, the count stands and so does the sway.
    global[g::pause_All] = 1;
    Step();
    double count = G(g::frameCount_WithoutPauses);
    double held = V(camera, sinY);
    Step(3);
    EXPECT_EQ(G(g::frameCount_WithoutPauses), count);
    EXPECT_EQ(V(camera, sinY), held);
    EXPECT_NEAR(held, std::sin(count * 0.02) * -4, 1e-9);
}

// ---- stage 93: background fade ----

class BackgroundFade : public Events4 {
protected:
    void SetUp() override {
        Events4::SetUp();
        if (HasFatalFailure()) return;
        // Under its own minigame mode the room starts once; under another
        // its room code would start it again at the next step.
        global[g::mode_Minigame] = 3;
        Go(a::s93);
        zone = Find(a::oEvent_s93_BackgroundFade);
        background = Inst(116309);
        ASSERT_TRUE(Exists(zone));
        ASSERT_TRUE(Exists(background));
        // A zone 64 pixels tall, as a room would stretch it.
        Of(zone)[sprite_index] = Spr(kBox);
        Of(zone)[image_yscale] = 4;
        Recreate(zone);
        Of(background)[image_alpha] = 0.5;
    }
    Val zone, background;
};

TEST_F(BackgroundFade, TheBackgroundFollowsThePlayersHeightBelowTheTopEdge) {
    EXPECT_EQ(V(zone, distance), 64);
    double top = V(zone, bbox_top);
    Val p = Player(V(zone, x), top, 0);
    struct Case {
        double below;
        double alpha;
    } cases[] = {{0, 0}, {16, 0.25}, {64, 1}, {-16, 0.25}, {96, 1.5}};
    for (const Case& c : cases) {
        Of(p)[y] = top + c.below;
        // Players beyond the zone's reach are handed to the event directly.
        if (c.below >= 0 && c.below < 64) {
            Step();
        } else {
            for (auto each : frame->With(zone)) {
                ASSERT_TRUE(Event_PerformOnInstance(Instance_FindById(ToInt(zone)), Instance_FindById(ToInt(p)), 4,
                                                    a::pPlayer));
            }
        }
        EXPECT_NEAR(V(background, image_alpha), c.alpha, 1e-9) << c.below;
    }
}

TEST_F(BackgroundFade, OnlyPlayersFadeAndAMissingBackgroundOrFlatZoneIsLeftAlone) {
    Val walker = Player(V(zone, x), V(zone, bbox_top) + 16, 0);
    Of(walker)[isPlayer] = 0;
    Step();
    EXPECT_EQ(V(background, image_alpha), 0.5);
    Of(walker)[isPlayer] = 1;
    // A zone with no height has nothing to follow (and nothing to divide by).
    Of(zone)[image_yscale] = 0;
    Recreate(zone);
    Of(zone)[image_yscale] = 4;
    Step();
    EXPECT_EQ(V(background, image_alpha), 0.5);
    Recreate(zone);
    frame->Call(fn::instance_destroy, background);
    Step();
    EXPECT_FALSE(Exists(background));
}

// ---- overworld: depth shift ----

TEST_F(Events4, TheWalkersFirstTouchSendsItAndItsCompanionBehindTheFrontWater) {
    Go(a::w1);
    Val trigger = Find(a::oEvent_w1_DepthShift);
    ASSERT_TRUE(Exists(trigger));
    EXPECT_EQ(V(trigger, isActive), 0);
    EXPECT_EQ(V(trigger, aLength), 2);
    global[g::layer_Water_Front] = -300;
    // The walker's own events are not what is tested: a fresh walker on the
    // trigger, with no companion in the room at first.
    for (auto each : frame->With(Obj(a::oOverworldCompanion))) frame->Call(fn::instance_destroy);
    Val walker = Create(V(trigger, x), V(trigger, y), a::oOverworldPlayer);
    auto touch = [&] {
        ASSERT_TRUE(Event_PerformOnInstance(Instance_FindById(ToInt(trigger)), Instance_FindById(ToInt(walker)), 4,
                                            a::oOverworldPlayer));
    };
    touch();
    EXPECT_EQ(V(trigger, isActive), 1);
    EXPECT_EQ(V(walker, depth), -200);
    // Later touches and companions made after the first keep their depth.
    Val companion = Create(0, 0, a::oOverworldCompanion);
    Of(companion)[depth] = 7;
    global[g::layer_Water_Front] = 0;
    touch();
    EXPECT_EQ(V(walker, depth), -200);
    EXPECT_EQ(V(companion, depth), 7);
    // A fresh trigger moves both.
    Val again = Create(0, 0, a::oEvent_w1_DepthShift);
    ASSERT_TRUE(Event_PerformOnInstance(Instance_FindById(ToInt(again)), Instance_FindById(ToInt(walker)), 4,
                                        a::oOverworldPlayer));
    EXPECT_EQ(V(walker, depth), 100);
    EXPECT_EQ(V(companion, depth), 100);
}

// ---- stage 46: whoosh ----

class Whoosh : public Events4 {
protected:
    void SetUp() override {
        Events4::SetUp();
        if (HasFatalFailure()) return;
        Go(a::s46);
        trigger = Find(a::oEvent_s46_Whoosh);
        ASSERT_TRUE(Exists(trigger));
    }
    // Where the whooshes stand among the sounds played.
    std::vector<size_t> Whooshes() {
        std::vector<size_t> at;
        for (size_t i = 0; i < g_sounds.size(); ++i) {
            if (g_sounds[i].rfind("sfx_Play(340,", 0) == 0) at.push_back(i);
        }
        return at;
    }
    Val trigger;
};

TEST_F(Whoosh, OnlyAPlayerRunningTheWayItFacesPlaysItOnce) {
    EXPECT_EQ(V(trigger, direction_H), 1);
    Val p = Player(V(trigger, x), V(trigger, y), 0);
    // Standing, running against it, or not a player: nothing, still armed.
    for (double speed : {0.0, -3.0}) {
        Of(p)[speed_H] = speed;
        Step();
    }
    Of(p)[speed_H] = 3;
    Of(p)[isPlayer] = 0;
    Step();
    EXPECT_TRUE(Whooshes().empty());
    EXPECT_EQ(V(trigger, isActive), 0);
    Of(p)[isPlayer] = 1;
    Step();
    ASSERT_EQ(Whooshes().size(), 1u);
    EXPECT_EQ(g_sounds[Whooshes()[0]].rfind("sfx_Play(340,100,0,0.6", 0), 0u) << g_sounds[Whooshes()[0]];
    EXPECT_EQ(g_soundFrom[Whooshes()[0]], V(p, id));
    EXPECT_EQ(V(trigger, isActive), 120);
    Step(3);
    EXPECT_EQ(Whooshes().size(), 1u);
}

TEST_F(Whoosh, AMirroredTriggerPlaysForTheFirstPlayerRunningLeft) {
    Of(trigger)[image_xscale] = -1;
    Recreate(trigger);
    EXPECT_EQ(V(trigger, direction_H), -1);
    // Mirrored, the trigger reaches left of where it stands.
    Val right = Player(V(trigger, x) - 8, V(trigger, y), 0);
    Val left = Player(V(trigger, x) - 8, V(trigger, y), 1);
    Of(right)[speed_H] = 2;
    Of(left)[speed_H] = -2;
    Step();
    ASSERT_EQ(Whooshes().size(), 1u);
    EXPECT_EQ(g_soundFrom[Whooshes()[0]], V(left, id));
}

// ---- screen wrap ----

// A zone marks its axis by its shape (a square one wraps horizontally); its
// method moves an actor across the room once it comes strictly within its
// own width of the tested edge, and only then.
TEST_F(Events4, TheScreenWrapZoneMarksItsAxisAndMovesActorsNearTheTestedEdge) {
    for (int i = 0; i < 3; ++i) global[g::room_Wrap][i] = 0;
    Val zone = Create(0, 0, a::oEvent_ScreenWrap);
    EXPECT_EQ(V(zone, dir), 1);
    EXPECT_EQ(Real(global[g::room_Wrap][1]), 1);
    EXPECT_EQ(Real(global[g::room_Wrap][2]), 0);
    Of(zone)[image_xscale] = 2;
    Recreate(zone);
    EXPECT_EQ(V(zone, dir), 2);
    EXPECT_EQ(Real(global[g::room_Wrap][2]), 1);

    double roomWidth = Real(Of(zone)[room_width]);
    Val actor = Actor(100, 100, 697);
    double rightOffset = V(actor, bbox_right) - V(actor, x);
    struct Case {
        double x;
        double width;
        bool leftSide;
        double movedBy;
    } cases[] = {
        {16, 16, true, 0},                                       // the left test is strict
        {15, 16, true, roomWidth},
        {15, 16, false, 0},                                      // the right edge is tested on odd frames
        {roomWidth - 16 - rightOffset, 16, false, 0},            // right edge at room width - width
        {roomWidth - 15 - rightOffset, 16, false, -roomWidth},   // one pixel further
        {0, 0, true, 0},                                         // a zero-width actor moves once it has left
        {-1, 0, true, roomWidth},
        {roomWidth - rightOffset + 1, 0, false, -roomWidth},
    };
    for (const Case& c : cases) {
        Of(actor)[x] = c.x;
        Of(actor)[y] = 100;
        Of(actor)[object_Width] = c.width;
        for (auto each : frame->With(actor)) frame->CallMethod(Of(zone)[screenWrap], c.leftSide ? 1 : 0);
        EXPECT_EQ(V(actor, x), c.x + c.movedBy) << c.x << " " << c.width << " " << c.leftSide;
        EXPECT_EQ(V(actor, y), 100);
    }
}

// ---- stage 51: kill bar ----

// Whom the enemy-damage script was run on.
std::vector<double> g_damaged;

}  // namespace

KWL_ROUTINE_NAMED(ev4test_enemy_Damage, "ev4test_enemy_Damage", 6) {
    g_damaged.push_back(ToReal(self[id]));
    Return(-4);
}

namespace {

class KillBar : public Events4 {
protected:
    void SetUp() override {
        Events4::SetUp();
        if (HasFatalFailure()) return;
        g_damaged.clear();
        m_swaps.push_back(std::make_unique<ScriptSwap>(enemy_Damage, ev4test_enemy_Damage));
        Go(a::s51);
        event = Find(a::oEvent_s51_KillBar);
        marker = Find(a::oGoal_Pole);
        for (const Val& inst : {event, marker, bar, far, near}) ASSERT_TRUE(Exists(inst));
        Of(marker)[isInView] = 0;  // what the stage manager tells the goal each frame
        global[g::timer_Wave_5] = 2;
    }
    // One frame with the view's bottom edge at viewBottom.
    void Frame(double viewBottom) {
        SetView(0, viewBottom - 180);
        Step();
    }
    void ExpectAt(double barY) {
        EXPECT_EQ(V(bar, y), barY);
        EXPECT_EQ(V(far, y), barY + 380);
        EXPECT_EQ(V(near, y), barY + 375);
    }
    Val event, marker;
    Val bar = Inst(114345), far = Inst(114003), near = Inst(114355);
};

// Under the room's opening the limit is fixed and nothing moves; then the
// bar rises with the view, 180 below its bottom edge, never sinks, and stops
// short of the limit for good.
TEST_F(KillBar, TheBarRisesWithTheViewNeverSinksAndStopsBelowTheMarker) {
    double startY = V(bar, y);
    global[g::room_JustStarted] = 1;
    Of(marker)[y] = 100;
    Frame(-1000);
    EXPECT_EQ(V(bar, goalY), 140);
    EXPECT_EQ(V(bar, y), startY);
    global[g::room_JustStarted] = 0;
    Frame(startY - 180 - 100);
    ExpectAt(startY - 100);
    Frame(startY);  // the view goes back down
    ExpectAt(startY - 100);
    Frame(-200);  // the target passes the limit: the bar keeps its last height
    ExpectAt(startY - 100);
    Frame(140 - 180);  // exactly at the limit
    ExpectAt(startY - 100);
    Frame(141 - 180);
    ExpectAt(141);
}

// Every fifth frame the marker, the bar, its followers and its solid wake
// up again; while asleep in between nothing moves. The solid keeps 10 below
// the bar.
TEST_F(KillBar, EveryFifthFrameWakesItsInstancesAndTheSolidMovesWithTheBar) {
    Val solid = Create(0, 0, a::kKillBarFollower);
    Of(bar)[hazardSolid] = solid;
    double startY = V(bar, y);
    for (const Val& inst : {marker, bar, far, near, solid}) frame->Call(fn::instance_deactivate_object, inst);
    Frame(startY - 180 - 50);
    for (const Val& inst : {marker, bar, far, near, solid}) EXPECT_FALSE(Exists(inst));
    global[g::timer_Wave_5] = 1;
    Frame(startY - 180 - 50);
    for (const Val& inst : {marker, bar, far, near, solid}) EXPECT_TRUE(Exists(inst));
    ExpectAt(startY - 50);
    EXPECT_EQ(V(solid, y), startY - 40);
    EXPECT_EQ(V(bar, goalY), V(marker, y) + 40);
    // Without its bar the event moves nothing.
    frame->Call(fn::instance_destroy, bar);
    Frame(startY - 180 - 100);
    EXPECT_EQ(V(far, y), startY - 50 + 380);
    EXPECT_EQ(V(solid, y), startY - 40);
}

TEST_F(KillBar, AnEnemyTouchingTheEventIsHitInEveryFrameOfContact) {
    Val enemy = Create(0, 0, a::kKillBarFollower);
    for (int n = 0; n < 2; ++n) {
        ASSERT_TRUE(Event_PerformOnInstance(Instance_FindById(ToInt(event)), Instance_FindById(ToInt(enemy)), 4,
                                            a::pEnemy_1_Collision));
    }
    EXPECT_EQ(g_damaged, (std::vector<double>{V(enemy, id), V(enemy, id)}));
}

// ---- stage 59: scenery changes ----

class SceneryChange : public Events4 {
protected:
    void SetUp() override {
        Events4::SetUp();
        if (HasFatalFailure()) return;
        Go(a::s59);
        for (int n = 0; n < 3; ++n) {
            Val e = frame->Call(fn::instance_find, Obj(a::oEvent_s59_DestroyBackgrounds), n);
            events[ToInt(Of(e)[isActive])] = e;
            // The room's creation code gives two of the sets the lists of
            // layers their touch removes; these tests give each event the
            // list of its create event and fill it themselves.
            Of(e)[target_Object] = frame->Call(fn::array_create, 1, -4);
        }
        for (const Val& e : events) ASSERT_TRUE(Exists(e));
        // One layer of every set, at 100, before the events' alarms.
        for (int32_t object : {a::kSceneryChangeA1, a::kSceneryChangeA2, a::kSceneryChangeB1, a::kSceneryChangeB2,
                               a::kSceneryChangeB3, a::kSceneryChangeB4, a::kRaybowFamily, a::kShipFamily}) {
            Val layer = Create(0, 100, object);
            Of(layer)[startY] = 100;
            layers.push_back(layer);
        }
    }
    void Touch(const Val& e, const Val& p) {
        ASSERT_TRUE(Event_PerformOnInstance(Instance_FindById(ToInt(e)), Instance_FindById(ToInt(p)), 4, a::pPlayer));
    }
    // The startY of every test layer.
    std::vector<double> Heights() {
        std::vector<double> at;
        for (const Val& layer : layers) at.push_back(V(layer, startY));
        return at;
    }
    Val events[3];
    std::vector<Val> layers;
};

TEST_F(SceneryChange, EachSetHidesAFrameInAndTheTouchDestroysItsListAndShowsItAgain) {
    Step();
    const double up = 100 - 9999;
    EXPECT_EQ(Heights(), (std::vector<double>{up, up, up, up, up, up, up, up}));
    EXPECT_TRUE(Eq(Of(layers[7])[sprite_index], Spr(a::kSpriteShipChanged)));
    // Set 0's list: an instance, every instance of an object, and nothing.
    Val one = Create(0, 0, a::kKillBarBody);
    Val many[] = {Create(0, 0, a::kKillBarFollower), Create(0, 0, a::kKillBarFollower)};
    Val kept = Create(0, 0, a::kKillBarBody);
    Val list = frame->Call(fn::array_create, 3, -4);
    list[0] = one;
    list[1] = Obj(a::kKillBarFollower);
    Of(events[0])[target_Object] = list;
    Val p = Player(0, 0, 0);
    Touch(events[0], p);
    EXPECT_FALSE(Exists(one));
    for (const Val& inst : many) EXPECT_FALSE(Exists(inst));
    EXPECT_TRUE(Exists(kept));
    EXPECT_FALSE(Exists(events[0]));
    EXPECT_EQ(Heights(), (std::vector<double>{100, 100, up, up, up, up, up, up}));
    // Set 1 with a plain value for a list destroys nothing; it resets the
    // room's water and hands the colours to the water bodies.
    Of(events[1])[target_Object] = kept;
    Val water = Create(0, 0, a::kWaterBodies);
    Of(water)[waterType] = 3;
    global[g::water_Colour_Fill] = 1;
    Touch(events[1], p);
    EXPECT_TRUE(Exists(kept));
    EXPECT_EQ(Heights(), (std::vector<double>{100, 100, 100, 100, 100, 100, up, up}));
    EXPECT_EQ(G(g::water_Colour_Fill), 8535825);
    EXPECT_EQ(V(water, waterType), 0);
    EXPECT_EQ(V(water, returnWaterType), 0);
    EXPECT_EQ(V(water, waterFill), 8535825);
    EXPECT_EQ(V(water, rippleFill), 11560500);
    EXPECT_EQ(V(water, waterOutline), 6500623);
}

// Set 2 brings a rainbow, shows its layers (the ship keeps its changed
// look), fades the far backgrounds, and drops the first flying player with
// its partner, the multiplayer holder and the camera.
TEST_F(SceneryChange, TheThirdSetBringsTheRainbowAndDropsTheFlyingPlayer) {
    Step();
    Val fade = Create(0, 0, a::kBonusBackgroundFar);
    Val walker = Player(0, 0, 0);  // not flying: stays
    Val partner = Player(0, 10, 1);
    Val flyer = Player(0, 20, 0);
    Val bystander = Player(0, 30, 0);
    Of(bystander)[isPlayer] = 0;
    Of(bystander)[state] = 8;
    Of(flyer)[state] = 37;
    Of(flyer)[otherPlayer] = partner;
    Val camera = Create(0, 40, a::oCamera);
    double rainbows = Real(frame->Call(fn::instance_number, Obj(a::oEvent_s14_Raybow)));
    const double eventX = V(events[2], x), eventY = V(events[2], y);
    Touch(events[2], walker);
    EXPECT_FALSE(Exists(events[2]));
    EXPECT_EQ(Real(frame->Call(fn::instance_number, Obj(a::oEvent_s14_Raybow))), rainbows + 1);
    Val rainbow = frame->Call(fn::instance_find, Obj(a::oEvent_s14_Raybow), rainbows);
    EXPECT_EQ(V(rainbow, includeRainbow), 1);
    // The rainbow comes at the event's own place.
    EXPECT_EQ(V(rainbow, x), eventX);
    EXPECT_EQ(V(rainbow, y), eventY);
    const double up = 100 - 9999;
    EXPECT_EQ(Heights(), (std::vector<double>{up, up, up, up, up, up, 100, 100}));
    EXPECT_TRUE(Eq(Of(layers[7])[sprite_index], Spr(a::kSpriteShipChanged)));
    EXPECT_NEAR(V(fade, image_alpha), 0.66, 1e-6);  // kept in single precision
    EXPECT_EQ(V(walker, y), 0);
    EXPECT_EQ(V(partner, y), 810);
    EXPECT_EQ(V(flyer, y), 820);
    EXPECT_EQ(V(bystander, y), 30);
    EXPECT_EQ(V(camera, y), 840);
}

// A set the events do not know hides nothing; its touch only clears its
// list and the event.
TEST_F(SceneryChange, AnUnknownSetOnlyDestroysItsListAndItself) {
    Of(events[0])[isActive] = 3;
    Step();
    EXPECT_EQ(V(layers[0], startY), 100);
    Val doomed = Create(0, 0, a::kKillBarBody);
    Of(events[0])[target_Object][0] = doomed;
    Touch(events[0], Player(0, 0, 0));
    EXPECT_FALSE(Exists(doomed));
    EXPECT_FALSE(Exists(events[0]));
    EXPECT_EQ(V(layers[0], startY), 100);
}

// ---- stage 44: blizzard ----

class Blizzard : public Events4 {
protected:
    void SetUp() override {
        Events4::SetUp();
        if (HasFatalFailure()) return;
        Go(a::s44);
        event = Find(a::oEvent_s44_Blizzard);
        ASSERT_TRUE(Exists(event));
        fog = Create(0, 0, a::kSceneryChangeA1);
        Of(fog)[scrollSpeedY] = 1;
        Of(fog)[image_alpha] = 1;
        still = Create(0, 0, a::kSceneryChangeA2);
        Of(still)[scrollSpeedY] = 0;
        Of(still)[image_alpha] = 1;
        global[g::weather_Wind] = 0;
        global[g::weather_Snow] = 0;
    }
    void Frame(double viewMiddle) {
        SetView(0, viewMiddle - 90);
        Step();
    }
    Val event, fog, still;
};

// Only a view higher than ever before builds the storm, from floors of 20
// snow and 30 wind; the wind's sign follows sin(height / 100); the weather's
// wind eases toward it by 0.15 every frame.
TEST_F(Blizzard, TheStormBuildsWithTheHighestViewAndTheWindEasesTowardIt) {
    global[g::room_JustStarted] = 1;
    Frame(600);
    global[g::room_JustStarted] = 0;
    global[g::pause_All] = 1;
    Frame(600);
    EXPECT_EQ(G(g::weather_Snow), 0);
    global[g::pause_All] = 0;
    struct Case {
        double middle, snow, wind, fog, weatherWind;
    } cases[] = {
        {600, 20, -30, 0.10, -0.15},  // lowest quarter: floors; sin(6) < 0
        {700, 20, -30, 0.10, -0.30},  // lower again: nothing rebuilt, the easing goes on
        {100, 68, 51, 0.51, -0.15},   // sin(1) > 0: the wind turns at once
        {0, 68, 51, 0.51, 0.0},       // above the room: ignored
    };
    for (const Case& c : cases) {
        Frame(c.middle);
        EXPECT_EQ(G(g::weather_Snow), c.snow) << c.middle;
        EXPECT_EQ(V(event, wind), c.wind) << c.middle;
        EXPECT_NEAR(V(fog, image_alpha), c.fog, 1e-6) << c.middle;
        EXPECT_NEAR(G(g::weather_Wind), c.weatherWind, 1e-9) << c.middle;
    }
    EXPECT_EQ(V(still, image_alpha), 1);
    // Never snapped: near its target the wind steps around it.
    global[g::weather_Wind] = 50.95;
    Frame(100);
    EXPECT_NEAR(G(g::weather_Wind), 51.1, 1e-9);
    Frame(100);
    EXPECT_NEAR(G(g::weather_Wind), 50.95, 1e-9);
}

// Dying down lifts thin fog and light snow to their floors, calms the wind
// by 0.01 a frame and removes the event 599 frames after it began; a
// negative value keeps the storm running.
TEST_F(Blizzard, TheStormDiesDownAndTheEventGoesAfterSixHundredCounts) {
    Of(event)[selfdestruct] = -1;
    Frame(600);
    EXPECT_EQ(G(g::weather_Snow), 20);
    Of(event)[selfdestruct] = 1;
    Of(fog)[image_alpha] = 0.05;
    global[g::weather_Snow] = 10;
    global[g::weather_Wind] = 0.005;
    Frame(600);
    EXPECT_NEAR(V(fog, image_alpha), 0.1, 1e-6);
    EXPECT_EQ(G(g::weather_Snow), 20);
    EXPECT_NEAR(G(g::weather_Wind), -0.005, 1e-9);
    EXPECT_EQ(V(still, image_alpha), 1);
    Step(597);
    EXPECT_TRUE(Exists(event));
    Step();
    EXPECT_FALSE(Exists(event));
}

// ---- stage 43: lightning ----

// The strike's calls, each with the id of its caller.
std::vector<std::string> g_strike;
std::vector<double> g_strikeFrom;

}  // namespace

#define EV4_RECORDER(script, parameters)                                  \
    KWL_ROUTINE_NAMED(ev4test_##script, "ev4test_" #script, parameters) { \
        g_strike.push_back(gametest::DescribeCall(#script, *this));       \
        g_strikeFrom.push_back(ToReal(self[id]));                         \
        Return(-4);                                                       \
    }
EV4_RECORDER(music_Stop, 0)
EV4_RECORDER(sound_Damage, 1)
EV4_RECORDER(pause_Target, 4)
EV4_RECORDER(gamepad_Vibrate, 4)
EV4_RECORDER(effect, 9)
EV4_RECORDER(player_ClearSounds, 2)
EV4_RECORDER(screenTransition, 16)

namespace {

class Lightning : public Events4 {
protected:
    void SetUp() override {
        Events4::SetUp();
        if (HasFatalFailure()) return;
        g_strike.clear();
        g_strikeFrom.clear();
        m_swaps.push_back(std::make_unique<ScriptSwap>(music_Stop, ev4test_music_Stop));
        m_swaps.push_back(std::make_unique<ScriptSwap>(sound_Damage, ev4test_sound_Damage));
        m_swaps.push_back(std::make_unique<ScriptSwap>(pause_Target, ev4test_pause_Target));
        m_swaps.push_back(std::make_unique<ScriptSwap>(gamepad_Vibrate, ev4test_gamepad_Vibrate));
        m_swaps.push_back(std::make_unique<ScriptSwap>(effect, ev4test_effect));
        m_swaps.push_back(std::make_unique<ScriptSwap>(player_ClearSounds, ev4test_player_ClearSounds));
        m_swaps.push_back(std::make_unique<ScriptSwap>(screenTransition, ev4test_screenTransition));
        Go(a::s43);
        // The storm fight that the room also holds has no part here: only the
        // trigger and the cloud act.
        for (int32_t actor : {a::oCutscene_Boss6, a::oPlayer_Devidoza, a::oPlayer_CaptPipt, a::oPlayer_Ruzova}) {
            frame->Call(fn::instance_destroy, Obj(actor));
        }
        g_strike.clear();
        g_strikeFrom.clear();
        trigger = Find(a::oEvent_s43_Lightning);
        cloud = Find(a::oVirazStorm);
        ASSERT_TRUE(Exists(trigger));
        ASSERT_TRUE(Exists(cloud));
        Of(cloud)[sprite_index] = Spr(kBox);
        Of(trigger)[sprite_index] = Spr(kBox);  // a 16-pixel trigger box
        Of(trigger)[image_xscale] = 1;
        Of(trigger)[image_yscale] = 1;
    }
    // The calls made, by name prefix, with their callers.
    std::vector<std::string> Calls(const std::string& prefix, std::vector<double>* from = nullptr) {
        std::vector<std::string> found;
        for (size_t i = 0; i < g_strike.size(); ++i) {
            if (g_strike[i].rfind(prefix, 0) != 0) continue;
            found.push_back(g_strike[i]);
            if (from != nullptr) from->push_back(g_strikeFrom[i]);
        }
        return found;
    }
    size_t Warnings() {
        size_t n = 0;
        for (const std::string& call : g_sounds) n += call.rfind("sfx_Play(112,100,0,1,", 0) == 0 ? 1 : 0;
        return n;
    }
    bool CloudShows(int32_t sprite) { return Eq(Of(cloud)[sprite_index], Spr(sprite)); }
    // A player whose collision box lies gap pixels left of the trigger's.
    Val PlayerAt(double gap, int number) {
        Val p = Player(0, V(trigger, y), number);
        Of(p)[x] = V(trigger, bbox_left) - gap - (V(p, bbox_right) - V(p, x)) - 1;
        return p;
    }
    // The first player character the runner visits.
    Val FirstPlayer() {
        Val first = kwl::noone;
        for (auto each : frame->With(Obj(a::pPlayer))) {
            first = frame->self[id];
            break;
        }
        return first;
    }
    void Touch(const Val& p) {
        ASSERT_TRUE(Event_PerformOnInstance(Instance_FindById(ToInt(trigger)), Instance_FindById(ToInt(p)), 4,
                                            a::pPlayer));
    }
    Val trigger, cloud;
};

// Far players leave the cloud alone; within 300 it looks alert; within 100
// it warns, with a sound only when its look changes; paused, nothing.
TEST_F(Lightning, TheCloudWatchesThePlayersApproach) {
    Val p = PlayerAt(400, 0);
    Step();
    EXPECT_TRUE(CloudShows(kBox));
    Of(p)[x] = V(p, x) + 200;
    Step();
    EXPECT_TRUE(CloudShows(a::kSpriteStormAlert));
    EXPECT_TRUE(Eq(Of(cloud)[bodySprite], Spr(a::kSpriteStormBody)));
    EXPECT_TRUE(Eq(Of(cloud)[mouthSprite], Spr(a::kSpriteStormMouth)));
    Of(p)[x] = V(p, x) + 150;
    Step(3);
    EXPECT_TRUE(CloudShows(a::kSpriteStormWarning));
    EXPECT_EQ(Warnings(), 1u);
    global[g::pause_All] = 1;
    Of(p)[x] = V(p, x) - 150;
    Step();
    EXPECT_TRUE(CloudShows(a::kSpriteStormWarning));
    EXPECT_EQ(V(trigger, isActive), 0);
}

// The first player in the scan within 100 decides; an earlier one merely
// within 300 turns the cloud back to alert first, so it warns every frame.
TEST_F(Lightning, AnEarlierPlayerInAlertRangeMakesTheWarningSoundEveryFrame) {
    Val one = PlayerAt(200, 0);
    Val two = PlayerAt(50, 1);
    bool oneFirst = Eq(FirstPlayer(), one);
    Val alert = oneFirst ? one : two;
    Val warn = oneFirst ? two : one;
    Of(alert)[x] = V(alert, x) + (oneFirst ? 0 : -150);
    Of(warn)[x] = V(warn, x) + (oneFirst ? 0 : 150);
    Step(3);
    EXPECT_EQ(Warnings(), 3u);
}

TEST_F(Lightning, ATouchStrikesEveryPlayerCharacterOnce) {
    Val lighting = Create(0, 0, a::oDayNight);
    global[g::weather_Darkness] = 7;
    Val roamer = PlayerAt(500, 1);
    Of(roamer)[isMultiplayer_FreeRoam] = 1;
    Val walker = PlayerAt(500, 0);
    Val toucher = PlayerAt(500, 0);
    Of(walker)[isPlayer] = 0;
    Touch(walker);  // not a player: nothing
    EXPECT_TRUE(g_strike.empty());
    Touch(toucher);
    EXPECT_EQ(Calls("music_Stop").size(), 1u);
    EXPECT_TRUE(CloudShows(a::kSpriteStormAlert));
    EXPECT_EQ(V(cloud, image_index), 0);
    EXPECT_NEAR(V(cloud, squish_XScale), 1.1, 1e-9);
    EXPECT_NEAR(V(cloud, squish_YScale), 1.3, 1e-9);
    EXPECT_EQ(V(lighting, weather_Darkness), 7);  // its end step ran
    EXPECT_EQ(G(g::weather_Lightning), 0);
    for (const Val& p : {roamer, walker, toucher}) {
        EXPECT_EQ(V(p, isDead), 1);
        EXPECT_EQ(V(p, isDying), 2);
    }
    EXPECT_EQ(Calls("player_ClearSounds").size(), 3u);
    EXPECT_EQ(Calls("gamepad_Vibrate(1,1,1").size(), 3u);
    std::vector<double> damaged, paused;
    EXPECT_EQ(Calls("sound_Damage", &damaged).size(), 2u);
    EXPECT_EQ(Calls("pause_Target(1,0,0,10", &paused).size(), 1u);
    EXPECT_EQ(paused, (std::vector<double>{V(toucher, id)}));
    EXPECT_EQ(Calls("effect(304,1292,").size(), 2u);
    // The thunder once, from the first character in the scan.
    size_t thunder = 0;
    for (size_t i = 0; i < g_sounds.size(); ++i) {
        if (g_sounds[i].rfind("sfx_Play(78,100,0", 0) != 0) continue;
        ++thunder;
        EXPECT_EQ(g_soundFrom[i], Real(FirstPlayer()));
    }
    EXPECT_EQ(thunder, 1u);
    EXPECT_EQ(V(trigger, isActive), 1);
    // The calls of a strike: the storm's own drifting clouds aside.
    const std::string cloud = "effect(304," + std::to_string(a::kSpriteStormCloud) + ",";
    auto strikeCalls = [&] {
        size_t n = 0;
        for (const std::string& call : g_strike) n += call.rfind(cloud, 0) != 0;
        return n;
    };
    size_t made = strikeCalls();
    Touch(toucher);
    Step();
    EXPECT_EQ(strikeCalls(), made);
}

TEST_F(Lightning, ItsAlarmStartsTheTransitionShorterWhenHasty) {
    for (double hasty : {0.0, 1.0}) {
        global[g::option_Gameplay_Hasty] = hasty;
        for (auto each : frame->With(trigger)) frame->Call(fn::event_perform, 2, 0);
    }
    EXPECT_EQ(Calls("screenTransition"),
              (std::vector<std::string>{"screenTransition(30,60,150,2220,u,u,u,6,0)",
                                        "screenTransition(24,60,150,2220,u,u,u,6,0)"}));
}

// ---- later grabby-hand events ----

// Each hand event in its room: its travel over the parent's, the coin its
// name stands for, and, a frame later, the hand it took hold of (its own
// placed hand, or the room's hands when it names none) and its destination.
TEST_F(Events4, EachLaterGrabbyHandSetsItsTravelAndTakesHoldOfItsHand) {
    struct Case {
        int32_t room, event;
        double axis, side;
        int32_t hand;  // 0: the room's hands, as the parent's default
        double speed, length, coinType, coinNumber;
    } cases[] = {
        {a::s45, a::oEvent_s45_GrabbyHand_CloudCoin_0, 1, -1, 145197, 0.09375, 80, a::oCloudCoin, -1},
        {a::s49, a::oEvent_s49_GrabbyHand_CloudCoin_0, 1, 1, 145893, 0.09375, 90, a::oCloudCoin, -1},
        {a::s49, a::oEvent_s49_GrabbyHand_Targets_1, 1, 1, 145895, 0.09375, 90, -4, -1},
        {a::s49, a::oEvent_s49_GrabbyHand_Targets_2, 1, -1, 145897, 0.09375, 90, -4, -1},
        {a::s52, a::oEvent_s52_GrabbyHand_CometShard_1, 1, 1, 147659, 0.0375, 170, a::oCometShard, 1},
        {a::s55, a::oEvent_s55_GrabbyHand_CometShard_3, 2, 1, 0, 0.05625, 50, a::oCometShard, 3},
        {a::s57, a::oEvent_s57_GrabbyHand_CloudCoin_0, 2, 1, 146483, 0.05625, 150, a::oCloudCoin, -1},
        {a::s59, a::oEvent_s59_GrabbyHand_CometShard_1, 2, -1, 148919, 0.075, 50, a::oCometShard, 1},
        {a::s59, a::oEvent_s59_GrabbyHand_Targets_1, 2, -1, 148922, 0.075, 150, -4, -1},
        {a::s59, a::oEvent_s59_GrabbyHand_Targets_2, 2, -1, 148921, 0.075, 150, -4, -1},
        {a::s6, a::oEvent_s6_GrabbyHand_CometShard_1, 2, -1, 0, 0.075, 200, a::oCometShard, 1},
        {a::s60, a::oEvent_s60_GrabbyHand_CoinCluster_1, 2, -1, 151111, 0.075, 50, -4, -1},
        {a::s60, a::oEvent_s60_GrabbyHand_Targets_1, 2, -1, 151114, 0.075, 150, -4, -1},
        {a::s60, a::oEvent_s60_GrabbyHand_Targets_2, 2, -1, 151113, 0.075, 150, -4, -1},
        {a::s7, a::oEvent_s7_GrabbyHand_CloudCoin_0, 2, 1, 0, 0.075, 80, a::oCloudCoin, -1},
    };
    for (const Case& c : cases) {
        Go(c.room);
        // Stage 7's hand holds the stage's cloud coin, which takes its number
        // from the stage's start-up, left out here: the case looks at the
        // hand only.
        if (c.room == a::s7) frame->Call(fn::instance_destroy, Obj(a::oCloudCoin));
        Val event = Find(c.event);
        ASSERT_TRUE(Exists(event)) << c.event;
        EXPECT_EQ(V(event, dirType), c.axis) << c.event;
        EXPECT_EQ(V(event, dir), c.side) << c.event;
        EXPECT_NEAR(V(event, handSpeed), c.speed, 1e-12) << c.event;
        EXPECT_EQ(V(event, distance), c.length) << c.event;
        EXPECT_EQ(V(event, coinType), c.coinType) << c.event;
        EXPECT_EQ(V(event, coinNumber), c.coinNumber) << c.event;
        Step();
        Val hand = c.hand != 0 ? Inst(c.hand) : Find(a::oGrabbyHand);
        ASSERT_TRUE(Exists(hand)) << c.event;
        EXPECT_EQ(V(hand, tracker), V(event, id)) << c.event;
        EXPECT_EQ(V(event, maxDistance), c.length) << c.event;
        double start = c.axis == 1 ? V(event, startX) : V(event, startY);
        double dest = c.axis == 1 ? V(event, destX) : V(event, destY);
        EXPECT_EQ(start, c.axis == 1 ? V(hand, x) : V(hand, y)) << c.event;
        EXPECT_EQ(dest, start + c.side * c.length) << c.event;
    }
}

// ---- stage 41: twister, falling block and projectile ----

class Stage41 : public Events4 {
protected:
    // The twister actor's own step (its wind loop and pull) stays out, and so
    // do the summoner's animation end and the fight director's own events:
    // the test drives the call's frames and reads only the director's timer.
    game::PackageOptions Options() override {
        game::PackageOptions options = gametest::BarePlayers();
        for (const char* routine :
             {"kwl_Object_oTwister_Step_0", "kwl_Object_oViraz_Other_7", "kwl_Object_oCutscene_Boss5_Create_0",
              "kwl_Object_oCutscene_Boss5_Step_0", "kwl_Object_oCutscene_Boss5_Collision_pPlayer"}) {
            options.standIns[routine] = "";
        }
        return options;
    }
    void SetUp() override {
        Events4::SetUp();
        if (HasFatalFailure()) return;
        g_heard.clear();
        const std::pair<kwl::Script*, KwlRoutine> table[] = {{&squish_Set, ev4test_squish_Set},
                                                             {&set_Invincibility, ev4test_set_Invincibility},
                                                             {&screenshake_Impact, ev4test_screenshake_Impact},
                                                             {&spawn_out, ev4test_spawn_out},
                                                             {&spawn_in, ev4test_spawn_in}};
        for (const auto& [script, recorder] : table) m_swaps.push_back(std::make_unique<ScriptSwap>(*script, recorder));
        global[g::layer_Objects_Front] = -100;
        global[g::layer_Water] = -50;
        global[g::layer_Enemies] = -20;
        Go(a::s41);
        // The view over the summoner: its middle at 960.
        SetView(800, 400);
        event = Find(a::oEvent_s41_Twister);
        summoner = Find(a::oViraz);
        // The test steps the summoner's frames itself.
        Of(summoner)[image_speed] = 0;
    }
    std::string Id(const Val& inst) {
        char text[32];
        snprintf(text, sizeof text, "@%g", V(inst, id));
        return text;
    }
    double Count(int32_t object) { return Real(frame->Call(instance_number, Obj(object))); }
    Val event, summoner;
};

TEST_F(Stage41, TheTwisterWaitsForATouchThenRisesAtTheSummonerOnItsCallsFourthFrame) {
    EXPECT_EQ(V(event, depthTarget), -100);
    Val stacked[] = {Create(0, 0, a::oLocodile), Create(0, 0, a::oLocodile)};
    Step();
    std::vector<double> heights = {V(stacked[0], y), V(stacked[1], y)};
    std::sort(heights.begin(), heights.end());
    EXPECT_EQ(heights, (std::vector<double>{710, 715}));
    // A touch sets the call going, once, paused or not.
    Val p = Player(V(event, x), V(event, y), 0);
    global[g::pause_All] = 1;
    Step();
    global[g::pause_All] = 0;
    EXPECT_EQ(V(event, isActive), 1);
    EXPECT_EQ(Real(Of(summoner)[sprite_index]), a::sSummoner_Call);
    EXPECT_EQ(g_heard, std::vector<std::string>{"squish_Set(1.1,1.3)" + Id(summoner)});
    frame->Call(fn::instance_destroy, p);
    Val director = Create(0, 0, a::oCutscene_Boss5);
    Of(director)[pause_Action] = 7;
    Of(summoner)[image_index] = 3;
    Step();
    EXPECT_EQ(V(event, isActive), 1);
    EXPECT_EQ(Count(a::oTwister), 0);
    Of(summoner)[image_index] = 4;
    p = Player(0, 0, 0);
    g_heard.clear();
    // The event's own step, with the summoner on the call's fourth frame (a
    // whole frame also runs the summoner's upkeep as an enemy, which moves its frames).
    for (auto e : frame->With(event)) frame->Call(fn::event_perform, 3, 0);
    EXPECT_EQ(V(event, isActive), 2);
    Val twister = Of(event)[names::twister];
    ASSERT_TRUE(Exists(twister));
    EXPECT_EQ(V(twister, x), V(summoner, x));
    EXPECT_EQ(V(twister, y), 730);
    EXPECT_EQ(V(twister, depth), -100);
    EXPECT_EQ(Real(Of(twister)[sprite_index]), a::kSpriteTwisterDefault);
    EXPECT_EQ(V(director, pause_Action), 0);
    EXPECT_EQ(g_heard, std::vector<std::string>{"set_Invincibility(3)" + Id(p)});
    // Full width after ten steps, then 1.45 px a step to the left; paused,
    // it holds.
    const double startX = V(twister, x);
    Step(9);
    EXPECT_NEAR(V(twister, image_xscale), 0.9, 1e-6);
    global[g::pause_All] = 1;
    Step(3);
    global[g::pause_All] = 0;
    EXPECT_NEAR(V(twister, image_xscale), 0.9, 1e-6);
    Step();
    EXPECT_EQ(V(twister, image_xscale), 1);
    EXPECT_EQ(V(twister, x), startX);
    Val raised = Create(500, 600, a::kInViewMarker);
    Step(2);
    EXPECT_NEAR(V(twister, x), startX - 2.9, 1e-3);
}

TEST_F(Stage41, TheSummonersTwisterRaisesTheSetPastTheMiddleMarksTheEdgeAndGoesPastIt) {
    Of(event)[isActive] = 2;
    Val twister = Create(965, 730, a::oTwister);
    Of(twister)[image_xscale] = 1;
    Of(twister)[dir] = 1;
    Of(twister)[isActive] = 0;
    Of(event)[names::twister] = twister;
    Of(summoner)[sprite_index] = Spr(a::sSummoner_Call);
    Val raised = Create(500, 600, a::kInViewMarker);
    frame->Call(fn::instance_deactivate_object, raised);
    struct Phase {
        double at;        // the twister's x before the step
        double phase;     // its phase after
        double raisedY;   // the set's height after
        bool passed;      // the summoner shows its passed look
    };
    // Judged after this step's move.
    const Phase phases[] = {{962, 0, 600, false},  {961, 1, 420, false},   {950, 1, 420, false},
                            {911.4, 1, 420, true}, {801.5, 1, 420, true},  {801.4, 2, 420, true}};
    for (const Phase& ph : phases) {
        SCOPED_TRACE(ph.at);
        Of(twister)[x] = ph.at;
        Step();
        EXPECT_NEAR(V(twister, x), ph.at - 1.45, 1e-3);
        EXPECT_EQ(V(twister, isActive), ph.phase);
        EXPECT_EQ(V(raised, y), ph.raisedY);
        EXPECT_EQ(Real(Of(summoner)[sprite_index]), ph.passed ? a::kSpriteSummonerPassed : a::sSummoner_Call);
    }
    // 100 px past the view's left edge it goes; the event stays done.
    Of(twister)[x] = 699;
    Step();
    EXPECT_FALSE(Exists(twister));
    EXPECT_EQ(V(event, names::twister), -4);
    EXPECT_EQ(V(event, isActive), 2);
    Step();
}

TEST_F(Stage41, ReachingTheShakingBlockMakesOneColumnOnTheWaterLayer) {
    Of(event)[isActive] = 2;
    Val block = Find(a::kShakingBlock);
    Of(block)[sprite_index] = Spr(kBox);
    Of(block)[y] = 700;
    Val twister = Create(0, 700, a::oTwister);
    Of(twister)[sprite_index] = Spr(kBox);
    Of(twister)[image_xscale] = 1;
    Of(twister)[dir] = 0;
    Of(twister)[isActive] = 2;
    Of(event)[names::twister] = twister;
    // The block's fixed place, from its anchor.
    frame->Call(fn::instance_destroy, Inst(143256));
    Of(block)[x] = 900;
    // Overlapping by 3 px: the block's left edge is within 5 px of the
    // twister's right edge.
    Of(twister)[x] = 900 - 16 + 3;
    Step();
    ASSERT_EQ(Count(a::kTwisterWaterColumn), 1);
    Val column = Find(a::kTwisterWaterColumn);
    EXPECT_EQ(V(column, x), 800 + 190);
    EXPECT_EQ(V(column, y), 730);
    EXPECT_EQ(V(column, depth), -50);
    EXPECT_EQ(V(column, image_xscale), 17);
    EXPECT_EQ(V(column, image_yscale), 74);
    Step();
    EXPECT_EQ(Count(a::kTwisterWaterColumn), 1);
}

TEST_F(Stage41, WithoutASpawnTargetTheTwisterStartsRightOfTheViewAndABossTargetEndsItOnTheRight) {
    Val made = Create(0, 0, a::oEvent_s41_Twister);
    Of(made)[spawnTarget] = Obj(a::kTwisterBossTarget);
    Of(made)[dir] = -1;
    Of(made)[ignorePlayer] = 1;
    Of(made)[isActive] = 1;
    Step();
    Val twister = Of(made)[names::twister];
    ASSERT_TRUE(Exists(twister));
    EXPECT_EQ(V(twister, x), 1120 + 70);
    EXPECT_EQ(V(twister, ignorePlayer), 1);
    EXPECT_EQ(V(twister, dir), -1);
    Step(10);
    Step();
    EXPECT_NEAR(V(twister, x), 1190 + 1.45, 1e-3);
    // Judged after this step's move, 110 px past the view's right edge.
    Of(twister)[x] = 1228;
    Step();
    EXPECT_TRUE(Exists(twister));
    Of(twister)[x] = 1229;
    Step();
    EXPECT_FALSE(Exists(twister));
    EXPECT_EQ(V(made, names::twister), -4);
}

TEST_F(Stage41, TheShakingBlockKeepsToItsAnchorUntilAPlayerSetsItFalling) {
    Val trigger = Find(a::oEvent_s41_FallingBlock);
    Val anchor = Inst(143256);
    Val blocks[] = {Find(a::kShakingBlock), Create(0, 0, a::kShakingBlock)};
    Val raised = Create(0, 0, a::kInViewMarker);
    global[g::frameCount_WithoutPauses] = 2;
    Step();
    for (const Val& b : blocks) EXPECT_NEAR(V(b, x), V(anchor, x) - 10 + std::sin(2.0) * 0.5, 1e-4);
    // A companion's touch sets nothing off; a player's, once.
    Val companion = Player(V(trigger, x), V(trigger, y), 1);
    Of(companion)[isPlayer] = 0;
    Step();
    EXPECT_EQ(V(trigger, isActive), 0);
    const double atX = V(anchor, x), atY = V(anchor, y);
    Val p = Player(V(trigger, x), V(trigger, y), 0);
    g_heard.clear();
    g_sounds.clear();
    g_soundFrom.clear();
    Step();
    EXPECT_EQ(V(trigger, isActive), 1);
    EXPECT_FALSE(Exists(raised));
    EXPECT_FALSE(Exists(anchor));
    for (const Val& b : blocks) EXPECT_FALSE(Exists(b));
    Val falling = Of(trigger)[block];
    ASSERT_TRUE(Exists(falling));
    EXPECT_EQ(V(falling, x), atX - 10);
    EXPECT_EQ(V(falling, y), atY - 10);
    EXPECT_EQ(V(falling, depth), -20);
    EXPECT_EQ(V(falling, speed_V), -2.5);
    EXPECT_EQ(V(falling, destroyOnDespawn), 1);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"screenshake_Impact(0,2)" + Id(trigger), "spawn_out(1)" + Id(falling),
                                                 "spawn_in()" + Id(falling)}));
    EXPECT_EQ(g_sounds, std::vector<std::string>{"sfx_Play(395,100,0)"});
    EXPECT_EQ(g_soundFrom, std::vector<double>{V(falling, id)});
    // Set off again with no anchor left: nothing more.
    Of(trigger)[isActive] = 0;
    g_heard.clear();
    Step();
    EXPECT_EQ(g_heard, std::vector<std::string>{"screenshake_Impact(0,2)" + Id(trigger)});
    EXPECT_EQ(V(trigger, block), V(falling, id));
}

TEST_F(Stage41, TheProjectileTriggerHoldsItsTargetUntilAPlayerReleasesIt) {
    Val trigger = Find(a::oEvent_s41_Projectile);
    // No target (the room's routine names one; here it is taken away): a
    // touch only marks the trigger.
    Of(trigger)[target_Object] = -4;
    Val p = Player(V(trigger, x), V(trigger, y), 0);
    g_sounds.clear();
    Step();
    EXPECT_EQ(V(trigger, isActive), 1);
    EXPECT_TRUE(g_sounds.empty());
    frame->Call(fn::instance_destroy, p);
    Val target = Create(100, 100, a::kMovedShard);
    Of(trigger)[isActive] = 0;
    Of(trigger)[target_Object] = target;
    Of(target)[x] = 140;
    Step();
    EXPECT_EQ(V(target, x), 100);
    p = Player(V(trigger, x), V(trigger, y), 0);
    Of(target)[x] = 140;
    g_sounds.clear();
    g_soundFrom.clear();
    Step();
    EXPECT_EQ(V(trigger, isActive), 1);
    EXPECT_EQ(V(target, x), 140);
    EXPECT_EQ(V(target, isProjectile), 1);
    EXPECT_EQ(g_sounds, std::vector<std::string>{"sfx_Play(107,100,0,1)"});
    EXPECT_EQ(g_soundFrom, std::vector<double>{V(target, id)});
}

// ---- stage 44: cloud coins to platforms ----

class CloudCoins : public Events4 {
protected:
    void SetUp() override {
        Events4::SetUp();
        if (HasFatalFailure()) return;
        g_texts.clear();
        m_swaps.push_back(std::make_unique<ScriptSwap>(store_Text, ev4test_store_Text));
        global[g::collected_CloudCoins] = 0;
        global[g::mode_Randomizer] = 0;
        global[g::option_Randomizer_Explorer] = 0;
        global[g::option_Randomizer_Order_Stages] = 0;
        global[g::layer_Objects] = 0;
        Go(a::s44);
        event = Find(a::oEvent_s44_CloudCoinsToPlatforms);
    }
    double Count(int32_t object) { return Real(frame->Call(instance_number, Obj(object))); }
    // The flying clouds made (the platforms make puffs of their own).
    std::vector<Val> Clouds() {
        std::vector<Val> found;
        for (auto e : frame->With(Obj(a::oEffect))) {
            if (Real(frame->self[sprite_index]) == a::kSpriteFlyingCloud) found.push_back(frame->self[id]);
        }
        return found;
    }
    // Only the markers a test makes.
    void ClearMarkers() {
        for (auto m : frame->With(Obj(a::oCloudCoinPlatform_Stencil))) frame->Call(fn::instance_destroy);
    }
    Val event;
};

TEST_F(CloudCoins, OnFrameFourteenTheMarkersAtOrBelowThePlayersTurnAsFarAsTheCoinsGo) {
    struct Case {
        const char* name;
        double collected;
        bool randomizer, explorer, player;
        double platforms, total;
    };
    // Two markers lie below the player (y 560), on the floor line, two above;
    // the room ends at 720.
    const Case cases[] = {{"no coins", 0, false, false, true, 0, 0},
                          {"one coin", 1, false, false, true, 1, 1},
                          {"more coins than markers below", 5, false, false, true, 2, 2},
                          {"no player: only the room's bottom", 5, false, false, false, 0, 0},
                          {"randomizer explorer", 0, true, true, true, 4, -9995}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Go(a::s44);
        event = Find(a::oEvent_s44_CloudCoinsToPlatforms);
        global[g::collected_CloudCoins] = c.collected;
        global[g::mode_Randomizer] = c.randomizer ? 1 : 0;
        global[g::option_Randomizer_Explorer] = c.explorer ? 1 : 0;
        Val p;
        if (c.player) p = Player(100, 560, 0);
        frame->Call(fn::instance_deactivate_object, Obj(a::oCloudCoinPlatform_Stencil));
        global[g::room_JustStarted] = 1;
        global[g::frameCount_Room] = 13;
        Step();
        EXPECT_EQ(Count(a::oCloudCoinPlatform), 0);
        global[g::frameCount_Room] = 14;
        Step();
        EXPECT_EQ(Count(a::oCloudCoinPlatform), c.platforms);
        EXPECT_EQ(V(event, total_CloudCoins), c.total);
        global[g::room_JustStarted] = 0;
        global[g::mode_Randomizer] = 0;
        global[g::option_Randomizer_Explorer] = 0;
        if (c.player) frame->Call(fn::instance_destroy, p);
    }
}

TEST_F(CloudCoins, DuringPlayTheNearestMarkerInReachIsReachedByACloudEverySixteenFrames) {
    ClearMarkers();
    global[g::collected_CloudCoins] = 3;
    Val p = Player(100, 100, 0);
    // Out of reach, nearest in view, and out of view: measured from 50 px
    // above, so 140 px below the player counts as 90.
    Val far = Create(100 + 131, 100, a::oCloudCoinPlatform_Stencil);
    Val near = Create(160, 100, a::oCloudCoinPlatform_Stencil);
    Val below = Create(100, 240, a::oCloudCoinPlatform_Stencil);
    g_sounds.clear();
    Step();
    EXPECT_FALSE(Exists(near));
    EXPECT_EQ(V(event, total_CloudCoins), 1);
    EXPECT_EQ(V(event, coin_Cooldown), 15);
    EXPECT_EQ(V(event, squish_YScale), 1.2);
    ASSERT_EQ(Clouds().size(), 1u);
    Val cloud = Clouds()[0];
    EXPECT_EQ(V(cloud, x), 100);
    EXPECT_EQ(V(cloud, y), 100);
    EXPECT_EQ(V(cloud, depth), -50);
    EXPECT_EQ(V(cloud, speed_H), 1.5);
    EXPECT_EQ(V(cloud, speed_V), -0.625);
    EXPECT_EQ(V(cloud, destinationX), 160);
    EXPECT_EQ(V(cloud, destinationY), 75);
    EXPECT_EQ(V(cloud, sprite_Loop), 1);
    EXPECT_EQ(g_sounds, std::vector<std::string>{"sfx_Play(304,70,0,0.4)"});
    // Paused, the wait holds; then 15 frames of waiting and the next turn.
    global[g::pause_All] = 1;
    Step(5);
    global[g::pause_All] = 0;
    EXPECT_EQ(V(event, coin_Cooldown), 15);
    Step(15);
    EXPECT_TRUE(Exists(below));
    EXPECT_EQ(V(event, coin_Cooldown), 0);
    Step();
    EXPECT_FALSE(Exists(below));
    EXPECT_TRUE(Exists(far));
    EXPECT_EQ(V(event, total_CloudCoins), 2);
    // With the coins spent, a marker in reach stays and the wait stops
    // where it was; a coin collected later lets it run on.
    Of(far)[x] = 150;
    global[g::collected_CloudCoins] = 2;
    Step(20);
    EXPECT_TRUE(Exists(far));
    EXPECT_EQ(V(event, coin_Cooldown), 15);
    global[g::collected_CloudCoins] = 3;
    Step(16);
    EXPECT_FALSE(Exists(far));
}

TEST_F(CloudCoins, TheCounterSlidesInAndShowsTheCoinsLeftOverForty) {
    ClearMarkers();
    struct Case {
        double collected, total;
        const char* text;
    };
    const Case cases[] = {{0, 0, "00/40 7763681"}, {7, 0, "07/40 7763681"}, {40, 0, "40/40 15921579"},
                          {52, 40, "12/40 15921579"}, {3, 9, "00/40 7763681"}};
    for (const Case& c : cases) {
        global[g::collected_CloudCoins] = c.collected;
        Of(event)[total_CloudCoins] = c.total;
        Of(event)[coin_Cooldown] = 99;  // no conversion meanwhile
        g_texts.clear();
        Step();
        EXPECT_EQ(g_texts, std::vector<std::string>{c.text});
    }
    // Three pixels a frame, paused too; the icon sits left of the text.
    EXPECT_EQ(V(event, coin_Cloud_OffsetX), 120 - 5 * 3);
    global[g::pause_All] = 1;
    Step();
    global[g::pause_All] = 0;
    EXPECT_EQ(V(event, coin_Cloud_OffsetX), 120 - 6 * 3);
    Val font = frame->Call(font_Set, 1);
    const double glyph = Real(global[g::fontParameters][font][1]);
    EXPECT_NEAR(V(event, coin_Cloud_IconX), 318 + 102 - 5 * glyph - V(event, coin_Cloud_IconWidth), 1e-9);
    EXPECT_EQ(V(event, coin_Cloud_IconY), 6.5);
    // Hidden in randomizer and moth mode.
    for (kwl::Global* mode : {&g::mode_Randomizer, &g::mothMode}) {
        g_texts.clear();
        if (mode == &g::mothMode) {
            global[g::mothMode][0] = 1;
        } else {
            global[*mode] = 1;
        }
        Step();
        EXPECT_TRUE(g_texts.empty());
        EXPECT_EQ(V(event, coin_Cloud_Y), -100);
        EXPECT_EQ(V(event, coin_Cloud_IconY), -100);
        global[g::mode_Randomizer] = 0;
        global[g::mothMode][0] = 0;
    }
}

TEST_F(CloudCoins, LeavingTheRoomFreesTheCountersTextSurfaces) {
    m_swaps.push_back(std::make_unique<ScriptSwap>(clear_Surface_Text, ev4test_clear_Surface_Text));
    g_heard.clear();
    const std::string from = "@" + std::to_string(static_cast<int>(V(event, id)));
    Go(a::s1);
    // Other instances free theirs too.
    EXPECT_EQ(std::count(g_heard.begin(), g_heard.end(), "clear_Surface_Text()" + from), 1);
}

TEST_F(CloudCoins, InRandomizerModeAMarkerInReachTurnsWithoutLimit) {
    ClearMarkers();
    global[g::mode_Randomizer] = 1;
    Player(100, 100, 0);
    Val markers[] = {Create(150, 100, a::oCloudCoinPlatform_Stencil), Create(160, 100, a::oCloudCoinPlatform_Stencil)};
    Step(17);
    for (const Val& m : markers) EXPECT_FALSE(Exists(m));
    EXPECT_EQ(V(event, total_CloudCoins), 2);
    EXPECT_TRUE(g_texts.empty());
    global[g::mode_Randomizer] = 0;
}

}  // namespace
