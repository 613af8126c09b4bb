// The camera: its create event, follow and framing, vertical framing, view
// output and publication, the hand-over to the parallax layers, its step's
// requests to the stage manager, and the markers that steer it (position
// triggers, centring zones, magnets and magnetic fields). Whole frames run on
// the stand-in package with bare player characters.
#include "tests/game/StageFixture.h"

KWL_BUILTIN(camera_create);
KWL_BUILTIN(view_set_camera);

namespace {

class Camera : public Stage {
protected:
    // Bare players, and the camera with its own events.
    game::PackageOptions Options() override {
        game::PackageOptions options = gametest::BarePlayers();
        for (const char* routine : {"kwl_Object_oCamera_Create_0", "kwl_Object_oCamera_Step_0",
                                    "kwl_Object_oCamera_Step_2", "kwl_Object_oCamera_Draw_73"}) {
            options.standIns.erase(routine);
        }
        return options;
    }
    void SetUp() override {
        Stage::SetUp();
        PlainPlayerFrame();
        // Past the room's opening: the wide band lets the focus travel.
        global[g::frameCount_Room] = 100;
        // A minigame mode in which the camera's step leaves the bare players'
        // depths and tints alone.
        global[g::mode_Minigame] = 3;
        global[g::gameplay_Player_Solo] = 1;
        for (kwl::Global* zero : {&g::option_Debug_Collision, &g::option_Debug_Camera, &g::stageType,
                                  &g::water_Speed_V, &g::screenShake_H, &g::screenShake_V,
                                  &g::frameCount_WithoutPauses, &g::frameCount_ColourWheel,
                                  &g::option_Controls_Multiplayer, &g::weather_Darkness, &g::timer_Wave_3}) {
            global[*zero] = 0;
        }
        global[g::weather_BacklightIntensity] = 1;
        // The game view and the debug view have cameras, as in the game's rooms.
        game = frame->Call(camera_create);
        debug = frame->Call(camera_create);
        frame->Call(view_set_camera, 0, game);
        frame->Call(view_set_camera, 7, debug);
    }

    // The first player's character with what the camera reads of it.
    Val Hero(double x, double y) {
        Val p = Player(x, y, 0);
        Of(p)[camera_Centering] = 0;
        Of(p)[object_Direction] = 1;
        Of(p)[direction_V] = 0;
        Of(p)[onGround] = 1;
        Of(p)[last_GroundY] = y;
        Of(p)[maxSpeed_Fall] = 5;
        Of(p)[distance_FromGround] = 0;
        Of(p)[isGusting] = 0;
        Of(p)[onMovingPlatform] = -4;
        Of(p)[cannon_IntendedPath_V] = 0;
        Of(p)[state_BUCKET_ID] = -4;
        Of(p)[state_MOUNT_ID] = -4;
        Of(p)[state_GRABBED_ID] = -4;
        Of(p)[object_Height] = 16;
        // The second player's character, a companion the camera does not follow.
        Val partner = Actor(x, y, 698);
        Of(partner)[player] = 1;
        Of(partner)[isPlayer] = 0;
        Of(partner)[hasControl] = 0;
        Of(partner)[baseState] = 0;
        Of(partner)[state_MOUNT_ID] = -4;
        return p;
    }
    // The camera, made as the stage parameters make it.
    Val MakeCamera() {
        cam = Create(0, 0, a::oCamera);
        return cam;
    }
    // A first frame of the room, then plain frames.
    void Opening() {
        global[g::room_JustStarted] = 1;
        Step();
        global[g::room_JustStarted] = 0;
    }
    double C(const kwl::VarAt& name) { return V(cam, name); }
    double ViewX() { return Real(frame->Call(fn::camera_get_view_x, game)); }
    double ViewY() { return Real(frame->Call(fn::camera_get_view_y, game)); }

    Val game, debug, cam;
};

TEST_F(Camera, ANewCameraFramesTheFirstPlayerAndSizesBothViews) {
    SetView(37, 12);
    Hero(500, 400);
    MakeCamera();
    EXPECT_EQ(ViewX(), 500 - 160);
    EXPECT_EQ(ViewY(), 400 - 126);
    EXPECT_EQ(Real(frame->Call(fn::camera_get_view_width, debug)), 1280);
    EXPECT_EQ(Real(frame->Call(fn::camera_get_view_height, debug)), 720);
    EXPECT_EQ(Real(frame->Call(fn::camera_get_view_width, game)), 320);
    EXPECT_EQ(C(cW_LeftHalf), 150);
    EXPECT_EQ(C(cW_RightHalf), 170);
    // The previous room's published view, until the first end step.
    EXPECT_EQ(C(last_VX), 37);
    EXPECT_EQ(C(last_VY), 12);
    Opening();
    EXPECT_EQ(C(last_VX), 340);
    EXPECT_EQ(G(g::view_X), 340);
}

// The game never makes a camera without the first player's character; one
// made so keeps its own position instead of failing the read.
TEST_F(Camera, ACameraMadeWithoutAFirstPlayerStaysWhereItWasMade) {
    Val c = Create(50, 60, a::oCamera);
    EXPECT_EQ(V(c, x), 50);
    EXPECT_EQ(V(c, y), 60);
    EXPECT_EQ(ViewX(), 50 - 160);
}

// A room without players (no two-player object, no character to fall back
// on): the camera holds where it is, frame after frame, and publishes that
// view without reading the missing target.
TEST_F(Camera, WithNoOneToFollowTheCameraHoldsStill) {
    for (double solo : {1, 0}) {
        SCOPED_TRACE(solo);
        global[g::gameplay_Player_Solo] = solo;
        global[g::player_PauseFrames][0] = 0;
        global[g::player_PauseFrames][1] = 0;
        MakeCamera();
        Of(cam)[x] = 400;
        Of(cam)[y] = 300;
        Opening();
        Step(5);
        EXPECT_EQ(C(x), 400);
        EXPECT_EQ(C(y), 300);
        EXPECT_EQ(C(speed_H), 0);
        EXPECT_EQ(G(g::view_X), 400 - 160);
        frame->Call(fn::instance_destroy, cam);
    }
}

// A player running right at 3 pixels a frame: the focus takes over its travel
// once it is more than 15 pixels ahead, the column settles on the wide band's
// left edge, and the published view stays on the room and on whole pixels.
TEST_F(Camera, TheViewFollowsARunningPlayerAtTheBandEdge) {
    Val p = Hero(300, 600);
    MakeCamera();
    Opening();
    EXPECT_EQ(C(cW_Position), 160);
    Of(p)[camera_TravelDistance] = 3;
    for (int n = 0; n < 150; ++n) {
        Of(p)[x] = V(p, x) + 3;
        Step();
        EXPECT_EQ(G(g::view_X1), G(g::view_X) + 160);
        EXPECT_EQ(G(g::view_X2), G(g::view_X) + 320);
        EXPECT_EQ(G(g::view_Y2), G(g::view_Y) + 180);
        EXPECT_EQ(G(g::view_XR), std::nearbyint(G(g::view_X)));
        EXPECT_GE(G(g::view_X), 0);
        EXPECT_LE(G(g::view_X), 1280 - 320);
        EXPECT_LE(G(g::view_Y), 720 - 180);
    }
    // The focus trails the player by more than the follow gap and moves with it.
    double before = C(x);
    Of(p)[x] = V(p, x) + 3;
    Step();
    EXPECT_EQ(C(x) - before, 3);
    EXPECT_EQ(C(cW_Position), 106);
    EXPECT_EQ(C(cW_Position_Final), 106);
    // The player is shown at the band's left column.
    EXPECT_NEAR(V(p, x) - G(g::view_X), 106 + (V(p, x) - C(x)), 1e-9);
    // A still player: the view comes to rest on whole pixels.
    Of(p)[camera_TravelDistance] = 0;
    Step(10);
    EXPECT_EQ(G(g::view_X), std::round(G(g::view_X)));
    EXPECT_EQ(ViewX(), G(g::view_X));
}

TEST_F(Camera, TheViewIsClampedToTheRoom) {
    struct Case {
        double px, py, vx, vy;
    } cases[] = {{20, 30, 0, 0}, {1270, 710, 960, 540}};
    for (const Case& c : cases) {
        Val p = Hero(c.px, c.py);
        MakeCamera();
        Opening();
        Step();
        EXPECT_EQ(G(g::view_X), c.vx) << c.px;
        EXPECT_EQ(G(g::view_Y), c.vy) << c.px;
        EXPECT_EQ(ViewX(), c.vx);
        frame->Call(fn::instance_destroy, cam);
        frame->Call(fn::instance_destroy, p);
    }
}

// Collected travel above 10 is paid out at 10 a frame; a remainder of 10 or
// less is dropped.
TEST_F(Camera, TravelIsPaidOutAtTenAFrame) {
    Val p = Hero(600, 400);
    MakeCamera();
    Opening();
    Of(p)[camera_TravelDistance] = 25;
    Step();
    EXPECT_EQ(C(speed_H), 10);
    Of(p)[camera_TravelDistance] = 0;
    Step();
    EXPECT_EQ(C(speed_H), 10);
    EXPECT_EQ(C(camera_TravelDistance), 5);
    Step();
    EXPECT_EQ(C(speed_H), 0);
    EXPECT_EQ(C(camera_TravelDistance), 0);
}

TEST_F(Camera, TheHoldBandFollowsTheFirstPlayersCentring) {
    struct Case {
        double centering, direction;
        double left, right;
    } cases[] = {{0, 1, 106, 211}, {1, 1, 150, 170}, {2, 1, 130, 130}, {2, 0, 145, 145}};
    for (const Case& c : cases) {
        Val p = Hero(600, 400);
        Of(p)[camera_Centering] = c.centering;
        Of(p)[object_Direction] = c.direction;
        MakeCamera();
        Opening();
        // The edges ease half a pixel a frame onto the band.
        Step(200);
        EXPECT_EQ(C(transition_LeftBound), c.left) << c.centering << " " << c.direction;
        EXPECT_EQ(C(transition_RightBound), c.right) << c.centering << " " << c.direction;
        frame->Call(fn::instance_destroy, cam);
        frame->Call(fn::instance_destroy, p);
    }
}

TEST_F(Camera, EarlyFramesKeepTheFocusStillInTheWideBand) {
    Val p = Hero(600, 400);
    MakeCamera();
    Opening();
    global[g::frameCount_Room] = 30;
    Of(p)[camera_TravelDistance] = 4;
    Of(p)[x] = 640;
    Step();
    EXPECT_EQ(C(speed_H), 0);
    EXPECT_EQ(C(x), 600);
}

TEST_F(Camera, ASnapMovesByTheSnapSpeedAndLands) {
    Val p = Hero(600, 400);
    MakeCamera();
    Opening();
    Of(cam)[snapX] = 612;
    Step();
    EXPECT_EQ(C(x), 601);
    EXPECT_EQ(C(snapX), 612);
    Step(9);
    EXPECT_EQ(C(x), 610);
    Step();  // within 1.5 of the snap: lands on it
    EXPECT_EQ(C(x), 612);
    EXPECT_EQ(C(snapX), 612);
    Step();  // reached: the snap ends without moving
    EXPECT_EQ(C(x), 612);
    EXPECT_EQ(C(snapX), 0);
}

TEST_F(Camera, VerticalFramingEasesTowardTheGroundLine) {
    Val p = Hero(600, 400);
    MakeCamera();
    Opening();
    EXPECT_EQ(C(y), 400);
    EXPECT_EQ(C(cH_Position_Final), 126);
    // Standing on ground 50 pixels lower: the rate eases up from 0 to 0.04,
    // then the focus closes 4% of the distance a frame.
    Of(p)[y] = 450;
    Of(p)[last_GroundY] = 450;
    // The opening frame already eased it once.
    Step();
    EXPECT_NEAR(C(scrollSpeed), 0.01, 1e-12);
    for (int n = 0; n < 5; ++n) Step();
    EXPECT_NEAR(C(scrollSpeed), 0.04, 1e-12);
    double before = C(y);
    Step();
    EXPECT_NEAR(C(y), before + (450 - before) * 0.04, 1e-4);  // positions are stored as floats
    // A jump: the goal stays on the ground line, so the focus holds.
    Of(p)[onGround] = 0;
    Of(p)[y] = 380;
    before = C(y);
    Step();
    EXPECT_GE(C(y), before);
    // Far below its ground line: row 54 and the target's own height.
    Of(p)[y] = 500;
    Of(p)[last_GroundY] = 450;
    Of(p)[distance_FromGround] = 50;
    Step();
    EXPECT_EQ(C(cY_Lock), 1);
}

TEST_F(Camera, AVerticalStepTooLargeIsDropped) {
    Val p = Hero(600, 300);
    MakeCamera();
    Opening();
    Of(cam)[scrollSpeed] = 0.1;
    Of(p)[onGround] = 0;
    Of(p)[baseState] = 34;  // rate 0.1, goal the target's y
    Of(p)[y] = 550;
    Step();
    EXPECT_EQ(C(y), 300);
}

TEST_F(Camera, TheScreenShakeFlipsAndShrinksOutsideThePublishedView) {
    Hero(600, 400);
    MakeCamera();
    Opening();
    Step(10);
    double rest = G(g::view_X);
    global[g::screenShake_H] = 4;
    std::vector<double> seen;
    for (int n = 0; n < 8; ++n) {
        Step();
        seen.push_back(ViewX() - rest);
        EXPECT_EQ(G(g::view_X), rest);
    }
    EXPECT_EQ(seen, (std::vector<double>{4, -3.5, 3, -2.5, 2, -1.5, 1, 0}));
    // Paused: the shake stays and is not shown.
    global[g::screenShake_H] = 4;
    global[g::pause_All] = 1;
    Step();
    EXPECT_EQ(G(g::screenShake_H), 4);
    EXPECT_EQ(ViewX(), rest);
}

TEST_F(Camera, TheDebugSettingShowsViewSevenAroundTheGameView) {
    Hero(600, 400);
    MakeCamera();
    Opening();
    global[g::option_Debug_Camera] = 1;
    Step();
    EXPECT_TRUE(IsTrue(frame->Call(fn::view_get_visible, 7)));
    EXPECT_EQ(Real(frame->Call(fn::camera_get_view_x, debug)), ViewX() - 480);
    EXPECT_EQ(Real(frame->Call(fn::camera_get_view_y, debug)), ViewY() - 270);
    global[g::option_Debug_Camera] = 0;
    Step();
    EXPECT_FALSE(IsTrue(frame->Call(fn::view_get_visible, 7)));
}

// A view resting at a fraction of a pixel snaps onto whole pixels after five
// frames; the view is held by a lock so only the rounding moves it.
TEST_F(Camera, ARestingViewSnapsToWholePixels) {
    Hero(600, 400);
    MakeCamera();
    Opening();
    Of(cam)[cameraLock_X] = 1;
    Of(cam)[last_PositionX] = 100;
    Of(cam)[last_PositionXTimer] = 0;
    Of(cam)[last_VX] = 90;  // the sub-pixel bookkeeping stays out of the way
    frame->Call(fn::camera_set_view_pos, game, 100.3, ViewY());
    std::vector<double> xs;
    for (int n = 0; n < 6; ++n) {
        Step();
        xs.push_back(ViewX());
        frame->Call(fn::camera_set_view_pos, game, 100.3, ViewY());
        Of(cam)[last_VX] = 90;
    }
    EXPECT_EQ(C(last_PositionXTimer), 6);
    EXPECT_NEAR(xs[3], 100.3, 1e-4);
    EXPECT_EQ(xs[4], 100);
    EXPECT_EQ(xs[5], 100);
}

TEST_F(Camera, ASubPixelMoveIsPutBackOnWholePixels) {
    Hero(600, 400);
    MakeCamera();
    Opening();
    Step(3);
    double vx = G(g::view_X);
    // The final column steps 1 toward the wanted one while the focus moves
    // 0.8: the view moves 0.2, and the whole-pixel hold is kept out.
    Of(cam)[cW_Position] = 170;
    Of(cam)[cW_Position_Final] = 160;
    Of(cam)[x] = C(x) + 0.8;
    Of(cam)[last_PositionX] = -100;
    Of(cam)[last_PositionXTimer] = 0;
    Step();
    EXPECT_EQ(G(g::view_X), vx);
    EXPECT_EQ(C(last_VX), vx);
    EXPECT_EQ(C(cW_Position_Final), 170);
}

TEST_F(Camera, TheHardLeftBoundHoldsTheView) {
    Val p = Hero(600, 400);
    MakeCamera();
    Opening();
    Of(cam)[hardLockX] = 500;
    Step();
    EXPECT_EQ(G(g::view_X), 500);
    EXPECT_EQ(C(x), 600 - 15);
}

// Layers of distance class 6 and 0 with start 0 and a scroll of 1000.
TEST_F(Camera, LayersMoveByTheirDistanceClass) {
    Hero(600, 400);
    MakeCamera();
    Opening();
    auto layer = [&](double cls) {
        Val l = Create(0, 0, a::pParallax);
        Of(l)[bgParallaxDepth] = cls;
        Of(l)[bgBacklight] = 1;  // preset, so the layer's own set-up keeps the class
        Of(l)[startX] = 0;
        Of(l)[startY] = 0;
        Of(l)[scrollX] = 0;
        Of(l)[scrollY] = 0;
        Of(l)[chaos_JIGGLING_X] = 0;
        Of(l)[chaos_JIGGLING_Y] = 0;
        Of(l)[bgUpdate] = 0;
        return l;
    };
    Val far = layer(6);
    Val near = layer(0);
    Of(cam)[forceParallax] = 3;
    Of(cam)[cameraLock_X] = 1;
    Of(cam)[cameraLock_Y] = 1;
    Step();
    // A still view: only forced refreshes place the layers.
    Of(far)[x] = -1;
    Step();
    EXPECT_NE(V(far, x), -1);
    EXPECT_EQ(C(forceParallax), 1);
    Step();
    EXPECT_EQ(C(forceParallax), 0);
    Of(far)[x] = -1;
    Step();
    EXPECT_EQ(V(far, x), -1);
    // The view moves to 900: every layer is placed by its class.
    frame->Call(fn::camera_set_view_pos, game, 900, ViewY());
    Of(far)[scrollX] = 7;
    Step();
    EXPECT_EQ(C(last_VX), 900);
    EXPECT_NEAR(V(far, x), 810, 1e-9);
    EXPECT_NEAR(V(near, x), -135, 1e-9);
    EXPECT_NEAR(V(far, drawOffset_X), 817, 1e-9);
    EXPECT_NEAR(V(far, lastX), -1, 1e-9);  // where the layer stood before
    // A stage event forces a refresh of a still view.
    Of(far)[x] = -1;
    Of(cam)[last_PositionX] = -1;
    Step();
    EXPECT_NEAR(V(far, x), 810, 1e-9);
}

// The step's activation-wave and in-view requests for a view moving 3 pixels
// a frame: waves every 14 frames (42 > 40), rebuilds every 7 (21 > 20).
TEST_F(Camera, TheStepRequestsWavesAndRebuildsAsTheViewTravels) {
    Hero(600, 400);
    MakeCamera();
    Of(cam)[cameraLock_X] = 1;
    Of(cam)[cameraLock_Y] = 1;
    frame->Call(fn::camera_set_view_pos, game, 0, 0);
    Opening();
    Of(cam)[deactivateX] = 0;
    Of(cam)[deactivateY] = 0;
    Of(cam)[inViewX] = 0;
    Of(cam)[inViewY] = 0;
    Of(cam)[timer_DEACTIVATE] = 1000;
    // The step reads the view the previous frame's end step published.
    std::vector<int> waves, rebuilds;
    double vx = 0;
    for (int n = 1; n <= 29; ++n) {
        vx += 3;
        frame->Call(fn::camera_set_view_pos, game, vx, 0);
        global[g::timer_DeactivationWave] = 0;
        double before = V(cam, inViewX);
        Step();
        if (Real(global[g::timer_DeactivationWave]) == 1) waves.push_back(n);
        if (V(cam, inViewX) != before) rebuilds.push_back(n);
    }
    EXPECT_EQ(waves, (std::vector<int>{15, 29}));
    EXPECT_EQ(rebuilds, (std::vector<int>{8, 15, 22, 29}));
}

// Every fifth step the camera sets the characters' depths and tints. In
// normal play the first matching case places the player (dying, dropped
// behind the collision layer or in front of the water, the ground pound of
// the mount, or plain on the player layer with still water) and its partner
// just behind it or the thrower; a companion is tinted grey unless its
// partner leads, throws or dances, and a plain player with its drop dash
// keeps its tint. In a minigame the depth is the player layer (the screen
// layer when dying) and the tint white; minigame 3 and flowing water in a
// minigame change nothing.
TEST_F(Camera, TheStepPlacesAndTintsTheCharactersByWhatTheyAreDoing) {
    Val p = Hero(600, 400);
    MakeCamera();
    Val q = frame->Call(fn::instance_find, Obj(698), 0);
    Of(p)[otherPlayer] = q;
    Of(q)[otherPlayer] = p;
    Of(q)[isCompanion] = 1;
    Of(p)[hasCompanion] = 1;
    // What the bare characters lack of the player's own set-up.
    for (const Val& each : {p, q}) {
        Of(each)[animation_Dance] = 0;
        Of(each)[flag_DropDash] = 0;
        Of(each)[substate_THROW_PLAYER] = 0;
    }
    global[g::player_Character][0] = "Kiwi"_s;
    global[g::player_Character][1] = "Turtle"_s;
    global[g::layer_Objects_Front] = 100;
    global[g::layer_Collision] = 200;
    global[g::layer_Player] = 300;
    global[g::layer_Water_Front] = 400;
    global[g::layer_Objects] = 500;
    global[g::layer_Screen] = 600;
    const double kUntouched = 7;
    const double kWhite = 0xFFFFFF, kGrey175 = 175 * 0x010101, kGrey200 = 200 * 0x010101, kOwnTint = 123;
    struct Case {
        const char* name;
        double mode, water, dying, dropDepth, throwing, mount, pound, baseState, dropDash;
        double depthP, depthQ, blendP;
    };
    const double z = a::kZiv;
    const Case cases[] = {
        {"plain", 0, 0, 0, 0, 0, -4, 0, 0, 0, 300, 301, kWhite},
        {"dying", 0, 0, 1, 1, 0, -4, 0, 0, 0, 150, kUntouched, kWhite},
        {"dropped behind", 0, 0, 0, 1, 0, -4, 0, 0, 0, 200, 201, kWhite},
        {"dropped behind, throwing", 0, 0, 0, 1, 1, -4, 0, 0, 0, 200, 301, kWhite},
        {"dropped in front", 0, 0, 0, -1, 0, -4, 0, 0, 0, 500, 501, kWhite},
        {"dropped in front, throwing", 0, 0, 0, -1, 1, -4, 0, 0, 0, 500, 301, kWhite},
        {"pound on the mount", 0, 0, 0, 0, 0, z, 1, 0, 0, 525, kUntouched, kGrey200},
        {"pound on the mount, locked", 0, 0, 0, 0, 0, z, 1, 34, 0, kUntouched, kUntouched, kGrey200},
        {"flowing water", 5, 1, 0, 0, 0, -4, 0, 0, 0, kUntouched, kUntouched, kWhite},
        {"drop dash keeps the tint", 0, 0, 0, 0, 0, -4, 0, 0, 1, 300, 301, kOwnTint},
        {"minigame", 2, 0, 0, 1, 0, -4, 0, 0, 0, 300, 300, kWhite},
        {"minigame, dying", 2, 0, 1, 0, 0, -4, 0, 0, 0, 650, 300, kWhite},
        {"minigame 3", 3, 0, 0, 0, 0, -4, 0, 0, 0, kUntouched, kUntouched, kOwnTint},
        {"minigame, flowing water", 2, 1, 0, 0, 0, -4, 0, 0, 0, kUntouched, kUntouched, kOwnTint},
    };
    for (const Case& c : cases) {
        global[g::mode_Minigame] = c.mode;
        global[g::water_Speed_H] = c.water;
        Of(p)[isDying] = c.dying;
        Of(p)[isDropDepth] = c.dropDepth;
        Of(p)[substate_THROW_PLAYER] = c.throwing;
        Of(p)[state_MOUNT_ID] = c.mount;
        Of(p)[substate_GROUNDPOUND_LANDING] = c.pound;
        Of(p)[baseState] = c.baseState;
        Of(p)[flag_DropDash] = c.dropDash;
        Of(q)[isDying] = 0;
        for (const Val& each : {p, q}) {
            Of(each)[depth] = kUntouched;
            Of(each)[image_blend] = kOwnTint;
        }
        Of(cam)[timer_PLAYER] = 1;
        for (auto each : frame->With(cam)) frame->Call(fn::event_perform, 3, 0);
        EXPECT_EQ(V(p, depth), c.depthP) << c.name;
        EXPECT_EQ(V(q, depth), c.depthQ) << c.name;
        EXPECT_EQ(V(p, image_blend), c.blendP) << c.name;
    }
    // The companion's tint in normal play: grey, unless its partner leads
    // (base state 26), throws or dances.
    global[g::mode_Minigame] = 0;
    global[g::water_Speed_H] = 0;
    Of(p)[isDying] = 0;
    Of(p)[isDropDepth] = 0;
    Of(p)[state_MOUNT_ID] = -4;
    Of(q)[flag_DropDash] = 0;
    struct Tint {
        double leads, throwing, dancing, blend;
    };
    const Tint tints[] = {{0, 0, 0, kGrey175}, {1, 0, 0, kWhite}, {0, 1, 0, kWhite}, {0, 0, 1, kWhite}};
    for (const Tint& t : tints) {
        Of(p)[baseState] = t.leads ? 26 : 0;
        Of(p)[substate_THROW_PLAYER] = t.throwing;
        Of(p)[animation_Dance] = t.dancing;
        Of(cam)[timer_PLAYER] = 1;
        for (auto each : frame->With(cam)) frame->Call(fn::event_perform, 3, 0);
        EXPECT_EQ(V(q, image_blend), t.blend) << t.leads << t.throwing << t.dancing;
    }
    EXPECT_EQ(V(q, isTurtle), 1);
}

// ---- position triggers, zones, magnets and fields ----

TEST_F(Camera, APositionTriggerSetsTheColumnAndTurnsThePlayers) {
    struct Case {
        double position, column, facing;
    } cases[] = {{80, 80, 1}, {40, 40, 1}, {106, 106, 1}, {213, 211, -1}, {240, 240, -1},
                 {280, 280, -1}, {160, 160, 1}, {500, 160, 1}, {211, 160, 1}};
    Val p = Hero(600, 400);
    MakeCamera();
    Opening();
    for (const Case& c : cases) {
        global[g::frameCount_Room] = 30;
        Of(p)[object_Direction] = -c.facing;
        Of(p)[image_xscale] = 1;
        Val trigger = Create(600, 400, a::oCameraPosition);
        EXPECT_EQ(V(trigger, position), 80);
        Of(trigger)[position] = c.position;
        Step();
        EXPECT_EQ(C(cW_Position), c.column) << c.position;
        EXPECT_EQ(C(cW_Position_Final), c.column) << c.position;
        EXPECT_EQ(V(p, object_Direction), c.facing) << c.position;
        EXPECT_EQ(V(p, image_xscale), c.facing) << c.position;
        EXPECT_FALSE(Active(trigger)) << c.position;
    }
}

TEST_F(Camera, APositionTriggerWaitsForAPlayerAndItsTime) {
    Val p = Hero(600, 400);
    MakeCamera();
    Opening();
    // Touched only by a companion: nothing, and gone at count 32.
    Val partner = Obj(698);
    Of(partner)[x] = 100;
    Of(partner)[y] = 100;
    Val trigger = Create(100, 100, a::oCameraPosition);
    Of(trigger)[position] = 240;
    global[g::frameCount_Room] = 30;
    Step();
    EXPECT_TRUE(Active(trigger));
    EXPECT_EQ(C(cW_Position), 160);
    global[g::frameCount_Room] = 32;
    Step();
    EXPECT_FALSE(Active(trigger));
    // Kept past count 32, it acts on the first touch, at count 200.
    Val kept = Create(300, 300, a::oCameraPosition);
    Of(kept)[dontDestroy] = 1;
    Of(kept)[position] = 240;
    global[g::frameCount_Room] = 20;
    Step();
    global[g::frameCount_Room] = 200;
    Step();
    EXPECT_TRUE(Active(kept));
    Of(kept)[x] = 600;
    Of(kept)[y] = 400;
    Step();
    EXPECT_FALSE(Active(kept));
    EXPECT_EQ(C(cW_Position), 240);
    EXPECT_EQ(V(p, object_Direction), -1);
}

TEST_F(Camera, CentringZonesAreStageTypeMarkersWithTheirLevel) {
    Val zone = Create(0, 0, a::oCamera_Center);
    Val lock = Create(0, 0, a::oCamera_CenterLock);
    EXPECT_EQ(V(zone, center), 1);
    EXPECT_EQ(V(lock, center), 2);
    EXPECT_EQ(V(lock, menuPos), 9);
    EXPECT_EQ(V(lock, type), -1);
}

TEST_F(Camera, ASelfDestructingMagnetReleasesTheCameraAndGoes) {
    Val p = Hero(600, 400);
    MakeCamera();
    Opening();
    Val magnet = Create(600, 400, a::oCameraMagnet);
    Of(magnet)[selfdestruct] = 90;
    // The players are paused: the magnet neither holds nor releases, and the
    // camera stays where it is.
    global[g::pause_Player] = 1;
    Of(cam)[x] = 500;
    Of(cam)[isMagnetised] = 1;
    Step(89);
    EXPECT_TRUE(Active(magnet));
    EXPECT_EQ(C(isMagnetised), 1);
    Step();
    EXPECT_FALSE(Active(magnet));
    EXPECT_EQ(C(isMagnetised), 0);
    EXPECT_EQ(C(wasMagnetised), 60);
    (void)p;
}

TEST_F(Camera, AFieldBindsTheFirstMagnetItOverlapsAndSwitchesIt) {
    Val p = Hero(1000, 600);
    MakeCamera();
    Opening();
    Val field = Create(300, 300, a::oCamera_MagneticField);
    EXPECT_EQ(V(field, magnetID), -4);
    Val first = Create(302, 302, a::oCameraMagnet);
    Val second = Create(304, 304, a::oCameraMagnet);
    global[g::room_JustStarted] = 1;
    Step();
    global[g::room_JustStarted] = 0;
    // The first overlapping magnet in instance order is bound; the other
    // stays unbound and always on.
    Val bound = -4;
    for (auto magnet : frame->With(Obj(a::oCameraMagnet))) {
        bound = frame->self[id];
        break;
    }
    Val unbound = Real(bound) == Real(Of(first)[id]) ? second : first;
    EXPECT_EQ(Real(Of(field)[magnetID]), Real(bound));
    EXPECT_EQ(V(bound, fieldActivated), 0);
    EXPECT_EQ(V(unbound, fieldActivated), -1);
    struct Case {
        double px, py, switched;
    } cases[] = {{200, 600, 1}, {300, 300, 0}, {550, 300, 0}, {539, 600, 1}, {560, 600, 1}};
    // 240 or more across: the switch keeps its state.
    for (const Case& c : cases) {
        Of(p)[x] = c.px;
        Of(p)[y] = c.py;
        Step();
        EXPECT_EQ(V(bound, fieldActivated), c.switched) << c.px << " " << c.py;
    }
}

}  // namespace
