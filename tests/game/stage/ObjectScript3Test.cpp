// The magnet, effect, psychic and conveyor scripts of script_objects run in
// the runner on the stand-in package after the boot script: the object
// magnet's pull, the camera magnet's take-over and release, bubbles and
// debris, the psychic edge particles and the conveyor set-up.
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Error.h"
#include "runner/object/Instance.h"
#include "runner/room/Room.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"
#include "tests/game/BootedRoom.h"
#include "tests/run/ConsoleCapture.h"

using namespace game;
namespace a = game::assets;

KWL_BUILTIN(layer_create);
KWL_BUILTIN(part_system_create);
KWL_BUILTIN(part_type_create);
KWL_BUILTIN(part_particles_count);
KWL_BUILTIN(instance_find);
KWL_BUILTIN(layer_has_instance);

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

constexpr int32_t kBox = 1;  // 16 x 16, full mask
constexpr int32_t kPlain = 1201;
constexpr int32_t kCamera = 227;
constexpr int32_t kCameraTarget = 697;
constexpr int32_t kBubble = 217;
constexpr int32_t kDebris = 304;
constexpr int32_t kHolder = 642;

class ObjectScripts3 : public gametest::BootedRoom {
protected:
    void SetUp() override {
        Start("objtest3", "kw_objscripts3", a::s14);
        if (HasFatalFailure()) return;
        global[g::view_X] = 0;
        global[g::view_Y] = 0;
        m_errors = Error_ReportCount();
    }

    // An instance with a 16 x 16 box.
    Val Make(double x, double y, int32_t object = kPlain) {
        Val inst = frame->Call(fn::instance_create_depth, x, y, 0, Obj(object));
        Of(inst)[sprite_index] = Spr(kBox);
        return inst;
    }
    int Count(int32_t object) { return ToInt(frame->Call(fn::instance_number, Obj(object))); }
    Val Nth(int32_t object, int n) { return frame->Call(instance_find, Obj(object), n); }
};

// ---- the object magnet ----

TEST_F(ObjectScripts3, TheObjectMagnetStepsOrEasesEachAxis) {
    Val inst = Make(100, 100);
    const double h = V(inst, bbox_bottom) - V(inst, bbox_top);
    struct Case {
        double startX, targetX, step;
        bool warping;
        double endX;
    };
    const Case cases[] = {
        {130, 100, 0, false, 129},        // a thirtieth of 30
        {100.9, 100, 0, true, 100},       // the snap while warping
        {100.9, 100, 0, false, 100.87},   // no snap otherwise
        {102, 100, 3, false, 99},         // a fixed step overshoots
        {99, 100, 3, false, 102},         // and comes back whole
        {100, 100, 3, false, 100},        // no step at the target
    };
    for (const Case& c : cases) {
        global[g::player_Warping] = c.warping ? 1 : 0;
        Of(inst)[x] = c.startX;
        On(inst, object_Magnet, inst, c.targetX, undefined, c.step);
        EXPECT_NEAR(V(inst, x), c.endX, 1e-4) << c.startX << " step " << c.step;
        EXPECT_DOUBLE_EQ(V(inst, y), 100);
    }
    // Vertically the instance settles one box height below the target y.
    global[g::player_Warping] = 0;
    Of(inst)[y] = 100 + h + 30;
    On(inst, object_Magnet, inst, undefined, 100, undefined);
    EXPECT_NEAR(V(inst, y), 100 + h + 29, 1e-9);
    global[g::player_Warping] = 1;
    Of(inst)[y] = 100 + h + 0.5;
    On(inst, object_Magnet, inst, undefined, 100);
    EXPECT_DOUBLE_EQ(V(inst, y), 100 + h);
    // A step of 0.3 is a step horizontally but not vertically (not true).
    global[g::player_Warping] = 0;
    Of(inst)[x] = 0;
    Of(inst)[y] = 100 + h + 30;
    On(inst, object_Magnet, inst, 50, 100, 0.3);
    EXPECT_NEAR(V(inst, x), 0.3, 1e-6);
    EXPECT_NEAR(V(inst, y), 100 + h + 29, 1e-9);
    // Both targets undefined: nothing moves.
    On(inst, object_Magnet, inst);
    EXPECT_NEAR(V(inst, x), 0.3, 1e-6);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- the camera magnet ----

struct CameraMagnet : ObjectScripts3 {
    Val camera, target, magnet;
    void Place(double magnetX, double magnetY, double targetX, double targetY, double cameraX, double cameraY) {
        for (const Val* old : {&camera, &target, &magnet}) {
            if (!IsUndefined(*old)) frame->Call(fn::instance_destroy, *old);
        }
        camera = Make(cameraX, cameraY, kCamera);
        Of(camera)[cX_Lock] = 0;
        Of(camera)[cW_Half] = 160;
        Of(camera)[cH_Half] = 90;
        Of(camera)[cW_Position] = 160;
        Of(camera)[cH_Position] = 90;
        Of(camera)[isMagnetised] = 0;
        target = Make(targetX, targetY, kCameraTarget);
        Of(target)[x] = targetX;
        Of(target)[y] = targetY;
        magnet = Make(magnetX, magnetY);
        Of(magnet)[fieldActivated] = -1;
        Of(magnet)[ignoreX] = 0;
        Of(magnet)[ignoreY] = 0;
        Of(magnet)[magnetLock_X] = 0;
        Of(magnet)[magnetLock_Y] = 0;
        global[g::pause_Player] = 0;
        global[g::mothMode] = 0;
        global[g::mothMode][0] = 0;
    }
    // The view centred on (cx, cy).
    void ViewCentre(double cx, double cy) {
        global[g::view_X] = cx - 160;
        global[g::view_Y] = cy - 90;
    }
};

TEST_F(CameraMagnet, ThePullAimsByZoneAndTheNudgeCapsAtOnePixel) {
    struct Case {
        double targetX;
        double aimX, divisor;
    };
    // Magnet at x 1000; the camera 80 left of it; the view centred 40 right
    // of the magnet (nudge -1, the cap); the target level with the magnet.
    const Case cases[] = {
        {1100, 1000, 40},         // inner zone: aim at the magnet
        {1150, 1075, 25},         // middle: the midpoint
        {1250, 1250 + 7, 15},     // outer: the target plus cX_Lock
    };
    for (const Case& c : cases) {
        Place(1000, 500, c.targetX, 500, 920, 500);
        Of(camera)[cX_Lock] = 7;
        ViewCentre(1040, 500);
        On(magnet, camera_Magnet);
        EXPECT_NEAR(V(camera, x), 920 + (c.aimX - 920) / c.divisor - 1, 1e-4) << c.targetX;
        EXPECT_DOUBLE_EQ(V(camera, isMagnetised), 1);
        EXPECT_DOUBLE_EQ(V(magnet, magnetLock_X), 0);
        // Vertically the view sits on the magnet: locked at once, no move.
        EXPECT_DOUBLE_EQ(V(camera, y), 500);
        EXPECT_DOUBLE_EQ(V(magnet, magnetLock_Y), 1);
    }
    // 10 pixels off: a nudge of 0.5; 0.8 off: the lock without a nudge.
    Place(1000, 500, 1000, 500, 1000, 500);
    ViewCentre(990, 500.8);
    On(magnet, camera_Magnet);
    EXPECT_NEAR(V(camera, x), 1000.5, 1e-4);
    EXPECT_DOUBLE_EQ(V(camera, y), 500);
    EXPECT_DOUBLE_EQ(V(magnet, magnetLock_Y), 1);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(CameraMagnet, TheVerticalZonesAndTheFramingRecentre) {
    // dy 126 is the middle zone (midpoint aim), 125.9 the inner one.
    Place(1000, 500, 1000, 626, 1000, 600);
    Of(magnet)[ignoreX] = 1;
    ViewCentre(1000, 500);
    Of(camera)[cW_Position] = 159.7;
    Of(camera)[cH_Position] = 87;
    On(magnet, camera_Magnet);
    EXPECT_NEAR(V(camera, y), 600 + (563 - 600) / 40.0, 1e-4);
    EXPECT_DOUBLE_EQ(V(camera, x), 1000);  // ignoreX: no move
    EXPECT_DOUBLE_EQ(V(magnet, magnetLock_X), 0);  // and no lock
    EXPECT_DOUBLE_EQ(V(camera, cW_Position), 159.7);  // nor recentre
    EXPECT_DOUBLE_EQ(V(camera, cH_Position), 87.5);
    Place(1000, 500, 1000, 625.9, 1000, 600);
    Of(camera)[cW_Position] = 159.7;
    ViewCentre(1000, 500);
    On(magnet, camera_Magnet);
    EXPECT_NEAR(V(camera, y), 600 + (500 - 600) / 40.0, 1e-4);
    EXPECT_DOUBLE_EQ(V(camera, cW_Position), 160);  // 0.3 off snaps
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(CameraMagnet, ALeavingTargetOrTheFieldReleasesTheCameraOnce) {
    // 300 away: released (60 frames) and the locks cleared.
    Place(1000, 500, 1300, 500, 1000, 500);
    Of(camera)[isMagnetised] = 1;
    Of(magnet)[magnetLock_X] = 1;
    On(magnet, camera_Magnet);
    EXPECT_DOUBLE_EQ(V(camera, isMagnetised), 0);
    EXPECT_DOUBLE_EQ(V(camera, wasMagnetised), 60);
    EXPECT_DOUBLE_EQ(V(magnet, magnetLock_X), 0);
    EXPECT_DOUBLE_EQ(V(camera, x), 1000);
    // 400 away: a magnetised camera is left alone.
    Of(camera)[isMagnetised] = 1;
    Of(camera)[wasMagnetised] = 0;
    Of(target)[x] = 1400;
    On(magnet, camera_Magnet);
    EXPECT_DOUBLE_EQ(V(camera, isMagnetised), 1);
    // The field flag set with the target on the magnet: no pull, released.
    Of(target)[x] = 1000;
    Of(target)[y] = 500;
    Of(camera)[x] = 900;
    Of(magnet)[fieldActivated] = 1;
    On(magnet, camera_Magnet);
    EXPECT_DOUBLE_EQ(V(camera, isMagnetised), 0);
    EXPECT_DOUBLE_EQ(V(camera, x), 900);
    // 0 counts as false: the magnet takes over again.
    Of(magnet)[fieldActivated] = 0;
    On(magnet, camera_Magnet);
    EXPECT_DOUBLE_EQ(V(camera, isMagnetised), 1);
    // While the player is paused nothing happens, the locks kept.
    Of(magnet)[magnetLock_X] = 1;
    Of(target)[x] = 1300;
    global[g::pause_Player] = 1;
    On(magnet, camera_Magnet);
    EXPECT_DOUBLE_EQ(V(camera, isMagnetised), 1);
    EXPECT_DOUBLE_EQ(V(magnet, magnetLock_X), 1);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- effects ----

TEST_F(ObjectScripts3, BubblesFollowTheWaterTheOptionAndTheCap) {
    frame->Call(layer_create, 0, "Objects_Front"_s);
    // The water the bubbles rise in: a bubble finds its surface at creation.
    Val water = Make(0, 100, game::assets::oWater);
    Of(water)[mask_index] = Spr(kBox);
    Of(water)[image_xscale] = 40;
    Of(water)[image_yscale] = 40;
    Val diver = Make(200, 200);
    const double top = V(diver, bbox_top);
    global[g::option_Gameplay_Particles] = 1;
    global[g::water_Alpha] = 1;
    On(diver, effect_Bubble);
    EXPECT_EQ(Count(kBubble), 0);
    global[g::water_Alpha] = 0.5;
    On(diver, effect_Bubble);
    ASSERT_EQ(Count(kBubble), 1);
    Val bubble = Nth(kBubble, 0);
    EXPECT_LE(std::abs(V(bubble, x) - 200), 5);
    EXPECT_LE(std::abs(V(bubble, y) - top), 2.5);
    frame->Call(fn::instance_destroy, bubble);
    // Offsets 0 and 0: exactly at (x, bbox_top); speed and sprite given.
    On(diver, effect_Bubble, undefined, undefined, 0, 0, undefined, 1.5, Spr(5));
    bubble = Nth(kBubble, 0);
    EXPECT_DOUBLE_EQ(V(bubble, x), 200);
    EXPECT_DOUBLE_EQ(V(bubble, y), top);
    EXPECT_DOUBLE_EQ(V(bubble, speed_H), 1.5);
    EXPECT_TRUE(Eq(Of(bubble)[sprite_index], Spr(5)));
    // Enabled passed as true overrides the water and the option.
    global[g::water_Alpha] = 1;
    global[g::option_Gameplay_Particles] = 0;
    On(diver, effect_Bubble, undefined, undefined, undefined, undefined, true);
    EXPECT_EQ(Count(kBubble), 2);
    // 35 alive: none more.
    while (Count(kBubble) < 35) On(diver, effect_Bubble, undefined, undefined, 0, 0, true);
    On(diver, effect_Bubble, undefined, undefined, 0, 0, true);
    EXPECT_EQ(Count(kBubble), 35);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(ObjectScripts3, ACrateThrowsAlternatingDebris) {
    frame->Call(layer_create, 0, "Objects"_s);
    frame->Call(layer_create, 0, "Water_Front"_s);
    Val crate = Make(300, 300);
    int objectsLayer = 0, total = 0;
    for (int round = 0; round < 30; ++round) {
        On(crate, effect_Crate_Explode, undefined, undefined, 2);
        const int n = Count(kDebris);
        ASSERT_TRUE(n == 4 || n == 5) << n;
        for (int i = 0; i < n; ++i) {
            Val piece = Nth(kDebris, i);
            const double side = (i % 2 == 0) ? 1 : -1;
            EXPECT_DOUBLE_EQ(V(piece, image_xscale), side);
            EXPECT_GE(V(piece, speed_H) * side, 0.6 - 1e-9);
            EXPECT_LE(V(piece, speed_H) * side, 1.0 + 1e-9);
            EXPECT_GE(V(piece, speed_V), -4.8 - 1e-9);
            EXPECT_LE(V(piece, speed_V), -3.9 + 1e-9);
            EXPECT_DOUBLE_EQ(V(piece, falls), 1);
            if (i == 0) EXPECT_TRUE(Eq(Of(piece)[sprite_index], Spr(1561)));
            if (IsTrue(frame->Call(layer_has_instance, "Objects"_s, piece))) ++objectsLayer;
            ++total;
        }
        for (int i = n - 1; i >= 0; --i) frame->Call(fn::instance_destroy, Nth(kDebris, i));
    }
    // About one piece in three on "Objects".
    EXPECT_GT(objectsLayer, total / 6);
    EXPECT_LT(objectsLayer, total / 2);
    // Factors set the direction by their sign and scale the speed.
    On(crate, effect_Crate_Explode, 2, -1, undefined, "Water_Front"_s);
    for (int i = 0; i < Count(kDebris); ++i) {
        Val piece = Nth(kDebris, i);
        EXPECT_GE(V(piece, speed_H), 1.2 - 1e-9);
        EXPECT_LE(V(piece, speed_H), 2.0 + 1e-9);
        EXPECT_LE(V(piece, speed_V), -3.9 + 1e-9);
        EXPECT_GE(V(piece, speed_V), -4.8 - 1e-9);
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(ObjectScripts3, AMissingLayerSkipsThePieceAndTheSpikeFliesItsWay) {
    Val crate = Make(300, 300);
    On(crate, effect_Crate_Explode, undefined, undefined, 0, "Nowhere"_s);
    EXPECT_EQ(Count(kDebris), 0);
    EXPECT_GT(Errors(), 0);
    frame->Call(layer_create, 0, "Water_Front"_s);
    On(crate, effect_Boss2_SpikeRing, -1);
    ASSERT_EQ(Count(kDebris), 1);
    Val spike = Nth(kDebris, 0);
    EXPECT_LE(V(spike, speed_H), -1.1 + 1e-9);
    EXPECT_GE(V(spike, speed_H), -1.5 - 1e-9);
    EXPECT_LE(V(spike, speed_V), -6.7 + 1e-9);
    EXPECT_GE(V(spike, speed_V), -7.6 - 1e-9);
    EXPECT_TRUE(Eq(Of(spike)[sprite_index], Spr(1552)));
}

TEST_F(ObjectScripts3, AnEffectIsAVisualOnlyActor) {
    Val fx = Make(10, 10);
    On(fx, effect_Variables);
    EXPECT_DOUBLE_EQ(V(fx, actorType), 0);
    EXPECT_DOUBLE_EQ(V(fx, isInView), 1);
    EXPECT_DOUBLE_EQ(V(fx, ignoreTriggers), 0);
    EXPECT_DOUBLE_EQ(V(fx, despawnTimer_Max), 300);  // the common set
}

// ---- psychic objects ----

struct Psychic : ObjectScripts3 {
    Val holder, system, platform;
    void SetUp() override {
        ObjectScripts3::SetUp();
        holder = Make(0, 0, kHolder);
        system = frame->Call(part_system_create);
        Of(holder)[particle_System] = system;
        Of(holder)[particle_PsychicHighlight] = frame->Call(part_type_create);
        Of(holder)[particle_PsychicFloor] = frame->Call(part_type_create);
        global[g::pause_All] = 0;
        global[g::option_Gameplay_Particles] = 1;
        global[g::water_Colour_Fill] = 255;
        global[g::water_Colour_Splash] = 65280;
        platform = Make(100, 100);
        Of(platform)[image_xscale] = 4;  // a 64-pixel edge
    }
    int Particles() { return ToInt(frame->Call(part_particles_count, system)); }
};

TEST_F(Psychic, TheTimeOutHidesAndTheBlinkFollowsTheLastSeconds) {
    for (double time : {0.0, 0.5, -3.0}) {
        Of(platform)[image_alpha] = 1;
        Of(platform)[fadeIn] = 10;
        On(platform, psychic, time);
        EXPECT_DOUBLE_EQ(V(platform, image_alpha), 0) << time;
        EXPECT_DOUBLE_EQ(V(platform, fadeIn), 0) << time;
    }
    global[g::option_Gameplay_Particles] = 0;
    struct Case {
        double time, alpha;
    };
    const Case cases[] = {{200, 1}, {170, 0.5}, {100, 0.5}, {45, 0.5}, {130, 1}, {75, 1},  {20, 1},
                          {30, 0.5}, {60, 0.5}, {90, 0.5}, {120, 0.5}, {150, 0.5}, {180, 0.5}};
    for (const Case& c : cases) {
        On(platform, psychic, c.time);
        EXPECT_DOUBLE_EQ(V(platform, image_alpha), c.alpha) << c.time;
    }
    EXPECT_DOUBLE_EQ(V(platform, fadeIn), 0);  // unchanged with particles off
    EXPECT_EQ(Particles(), 0);
    // The global is the default time.
    global[g::platform_Psychic] = 170;
    On(platform, psychic);
    EXPECT_DOUBLE_EQ(V(platform, image_alpha), 0.5);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Psychic, TheEdgeFillsInFromBothEnds) {
    const double half = (V(platform, bbox_right) - V(platform, bbox_left)) * 0.5;
    // Paused: hidden, nothing made, fadeIn kept.
    global[g::pause_All] = 1;
    On(platform, psychic, 400);
    EXPECT_FALSE(IsTrue(frame->Call(fn::variable_instance_exists, platform, "fadeIn"_s)));
    EXPECT_EQ(Particles(), 0);
    global[g::pause_All] = 0;
    // First met while running: the full edge at once; scale 4 gives 2
    // highlight passes and 1 sparkle pass, six particles.
    On(platform, psychic, 400);
    EXPECT_DOUBLE_EQ(V(platform, fadeIn), half);
    EXPECT_EQ(Particles(), 6);
    EXPECT_DOUBLE_EQ(V(platform, image_alpha), 0);
    // After a time out it grows by 2 a call.
    On(platform, psychic, 0);
    int calls = 0;
    while (V(platform, fadeIn) < half && calls < 100) {
        On(platform, psychic, 400);
        ++calls;
    }
    EXPECT_EQ(calls, static_cast<int>(half / 2));  // 32 pixels: the 16th call
    // A mirrored instance makes none.
    Val mirrored = Make(300, 100);
    Of(mirrored)[image_xscale] = -2;
    const int before = Particles();
    On(mirrored, psychic, 400);
    EXPECT_EQ(Particles(), before);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Psychic, AZeroWidthBoxCountsAsFullyShown) {
    // A zero scale leaves a box of no width: the share of the edge would
    // divide by zero; it counts as fully shown instead, so the count comes
    // from the scale alone (here 0: no particles).
    Of(platform)[image_xscale] = 0;
    ASSERT_DOUBLE_EQ(V(platform, bbox_right) - V(platform, bbox_left), 0);
    On(platform, psychic, 400);
    On(platform, psychic, 400);
    EXPECT_DOUBLE_EQ(V(platform, fadeIn), 0);
    EXPECT_DOUBLE_EQ(V(platform, image_alpha), 0);
    EXPECT_EQ(Particles(), 0);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- conveyors ----

TEST_F(ObjectScripts3, AConveyorCarriesTheWayItsScalePoints) {
    Val belt = Make(10, 10);
    for (double scale : {2.0, -1.0, 0.0}) {
        Of(belt)[image_xscale] = scale;
        Of(belt)[speed_H] = 5;
        Of(belt)[speed_V] = 3;
        On(belt, conveyor_Variables);
        EXPECT_DOUBLE_EQ(V(belt, move_Direction_H), scale > 0 ? 1 : (scale < 0 ? -1 : 0)) << scale;
        EXPECT_DOUBLE_EQ(V(belt, speed_H), 1);
        EXPECT_DOUBLE_EQ(V(belt, speed_V), 0);
    }
}

}  // namespace

namespace {

// ---- deflection ----

struct Deflection : ObjectScripts3 {
    Val Actor(double x, double y, int32_t object = kPlain) {
        Val inst = Make(x, y, object);
        On(inst, object_Variables);
        return inst;
    }
};

TEST_F(Deflection, ActorsArePushedAwayFromThePusher) {
    Val pusher = Actor(100, 100);
    Of(pusher)[baseObject] = Obj(524);
    Of(pusher)[object_Direction] = 1;
    Of(pusher)[image_index] = 0;
    Val left = Actor(80, 100);
    Val level = Actor(100, 100);
    Of(left)[speed_H] = 9;
    On(pusher, object_Deflected, left, 48, 2, -3);
    EXPECT_DOUBLE_EQ(V(left, accel_Deflect), -2);
    EXPECT_DOUBLE_EQ(V(left, speed_H), -2);
    EXPECT_DOUBLE_EQ(V(left, speed_V), -1.5);
    EXPECT_DOUBLE_EQ(V(left, state), 16);
    EXPECT_DOUBLE_EQ(V(pusher, pause_Frames), 48);  // the impact pause
    // Level with the pusher: pushed the way the pusher faces.
    On(pusher, object_Deflected, level, 0, 2, 0);
    EXPECT_DOUBLE_EQ(V(level, accel_Deflect), 2);
    // Push 0 leaves an enemy still.
    On(pusher, object_Deflected, left, 0, 0, 0);
    EXPECT_DOUBLE_EQ(V(left, speed_H), 0);
    // A one-way pusher (403) pushes against its push's sign wherever.
    Of(pusher)[baseObject] = Obj(403);
    Of(pusher)[pause_Frames] = 0;
    On(pusher, object_Deflected, level, 48, 2, 0);
    EXPECT_DOUBLE_EQ(V(level, accel_Deflect), -2);
    EXPECT_DOUBLE_EQ(V(pusher, pause_Frames), 0);
    // Pushing itself: against its own facing, no pause consulted.
    Of(pusher)[baseObject] = Obj(524);
    Of(pusher)[object_Direction] = -1;
    On(pusher, object_Deflected, pusher, 48, 2, -3);
    EXPECT_DOUBLE_EQ(V(pusher, accel_Deflect), 2);
    EXPECT_DOUBLE_EQ(V(pusher, pause_Frames), 0);
    // A target that names nothing changes nothing.
    On(pusher, object_Deflected, -4, 48, 2, -3);
    EXPECT_DOUBLE_EQ(V(pusher, pause_Frames), 0);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Deflection, APushedPlayerFacesAgainstThePushAndLocksItsActions) {
    Val pusher = Actor(100, 100);
    Of(pusher)[baseObject] = Obj(524);
    Of(pusher)[object_Direction] = 1;
    Val player = Actor(130, 100, 697);
    Of(player)[isPlayer] = 1;
    struct Case {
        double minigame, facing;
    };
    // The push goes right: the player faces left, unless a minigame turns it.
    for (const Case& c : {Case{0, -1}, Case{1, 1}, Case{3, 1}}) {
        global[g::mode_Minigame] = c.minigame;
        Of(player)[hold_Jump_Lock] = 0;
        On(pusher, object_Deflected, player, 48, 2, -3);
        EXPECT_DOUBLE_EQ(V(player, accel_Deflect), 2);
        EXPECT_DOUBLE_EQ(V(player, object_Direction), c.facing) << c.minigame;
        EXPECT_DOUBLE_EQ(V(player, hold_Jump_Lock), 1);
        EXPECT_DOUBLE_EQ(V(player, state), 16);
    }
    global[g::mode_Minigame] = 0;
    // A launched player uses up its launch and cancels the pause.
    Of(player)[state] = 9;
    Of(player)[fire_Distance] = 0;
    Of(player)[fire_Distance_Max] = 90;
    On(pusher, object_Deflected, player, 48, 2, -3);
    EXPECT_DOUBLE_EQ(V(player, fire_Distance), 90);
    EXPECT_DOUBLE_EQ(V(pusher, pause_Frames), 0);
    // No push at all: four pixels the way the player's scale points.
    Of(player)[x] = 100;
    Of(pusher)[object_Direction] = 0;
    Of(player)[image_xscale] = -1;
    On(pusher, object_Deflected, player, 0, 2, 0);
    EXPECT_DOUBLE_EQ(V(player, accel_Deflect), -4);
    EXPECT_DOUBLE_EQ(V(player, speed_H), -4);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

}  // namespace
