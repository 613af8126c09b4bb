// The input library's coordinate spaces and cursors, in-process on the
// game's stand-in package: points converted between room, GUI and device
// space through views, cameras and the surface's draw rectangle; the
// window-change test; each player's cursor following the mouse, gliding,
// pulled and limited over frames; the cursor routines; the mouse readers,
// capture, buttons and wheel; the keyboard queries.
#include "tests/game/input/InputVerbsFixture.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "runner/gfx/Camera.h"
#include "runner/object/TimeSource.h"
#include "runner/run/Window.h"
#include "tests/game/ScriptSwap.h"

namespace {

using inputtest::InputVerbsFixture;

using Point = std::pair<double, double>;

// What a swapped input_xy answers, and the motion data a player reports.
kwl::Val g_aim;
kwl::Val g_motion;

class InputVerbsCursor : public InputVerbsFixture {
protected:
    void SetUp() override {
        InputVerbsFixture::SetUp();
        m_window[0] = Window_GetClientWidth();
        m_window[1] = Window_GetClientHeight();
        Window_NoteClientSize(800, 400);
        CurrentRoom->width = 1000;
        CurrentRoom->height = 500;
        g_Gui.width = 500;
        g_Gui.height = 250;
    }
    void TearDown() override {
        g_aim = kwl::Val();
        g_motion = kwl::Val();
        Window_SetFullscreen(false);
        Window_NoteClientSize(m_window[0], m_window[1]);
        g_DisplayRequest = DisplayResizeRequest();
        InputVerbsFixture::TearDown();
    }

    // The converted point; the result struct read at once.
    std::pair<double, double> Transform(double x, double y, double in, double out, const kwl::Val& camera = {}) {
        kwl::Val r = f().Call(input_transform_coordinate_, x, y, in, out, camera);
        return {Real(r[names::x]), Real(r[names::y])};
    }
    // A camera looking at a rectangle of the room.
    static int32_t Camera(float x, float y, float w, float h, float angle) {
        const int32_t id = Camera_Create();
        Camera_SetView(x, y, w, h, angle, Camera_Get(id));
        return id;
    }
    // View 0 of the room shows through the camera.
    static void View0(int32_t camera) {
        CurrentRoom->viewsEnabled = true;
        CurrentRoom->views[0]->visible = true;
        CurrentRoom->views[0]->cameraId = camera;
    }
    // Runs what reports a library error without the error unwinding it;
    // gives the error's text without the library's header ("" for none).
    template <class F>
    static std::string Quietly(F run) {
        Error_ClearLast();
        g_ErrorsThrow = false;
        run();
        g_ErrorsThrow = true;
        std::string text = Error_LastText() != nullptr ? Error_LastText() : "";
        const std::string head = "Zurer 6.2.5:\n";
        if (text.rfind(head, 0) == 0) text = text.substr(head.size());
        if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\n ") == 0) text.resize(text.size() - 2);
        return text;
    }

    kwl::Val Cursor(int player) { return Player(player)[cursor_]; }
    // The pointer as the system tick measured it, in a space.
    Point Pointer(int space = 0) {
        kwl::Val state = State();
        return {Real(state[pointer_x_][space]), Real(state[pointer_y_][space])};
    }
    static Point Clamp(Point p, double l, double t, double r, double b) {
        return {std::min(r, std::max(l, p.first)), std::min(b, std::max(t, p.second))};
    }
    std::pair<double, double> At(int player = 0) {
        kwl::Val c = Cursor(player);
        return {Real(c[x_]), Real(c[y_])};
    }
    void Place(double x, double y, int player = 0) { f().Of(Cursor(player)).Call(set_, x, y); }
    // The mouse moved to a window point, then one frame.
    void MouseTo(int32_t x, int32_t y) {
        IO_OnMouseMove(x, y);
        Step();
    }

    int32_t m_window[2] = {0, 0};
};

TEST_F(InputVerbsCursor, PointsConvertBetweenRoomGuiAndDeviceSpace) {
    // No views: the whole room (1000 x 500); GUI 500 x 250; the surface
    // drawn over the whole 800 x 400 window.
    struct Case {
        double in, out, x, y;
        Point expected;
    };
    const Case cases[] = {
        {0, 1, 1000, 500, {500, 250}},   {0, 1, 250, 125, {125, 62.5}}, {1, 0, 125, 62.5, {250, 125}},
        {0, 2, 250, 125, {200, 100}},    {2, 1, 400, 200, {250, 125}},  {1, 2, 250, 125, {400, 200}},
        {2, 0, 400, 100, {500, 125}},    {0, 0, 3, 4, {3, 4}},          {7, 7, 3, 4, {3, 4}},
        {2, 2.000001, 3, 4, {3, 4}},
    };
    for (const Case& c : cases) EXPECT_EQ(Transform(c.x, c.y, c.in, c.out), c.expected) << c.in << " to " << c.out;

    // One struct for every call, holding the latest point.
    kwl::Val first = f().Call(input_transform_coordinate_, 1, 2, 0, 1);
    kwl::Val second = f().Call(input_transform_coordinate_, 500, 250, 1, 0);
    EXPECT_EQ(first.get()->obj, second.get()->obj);
    EXPECT_EQ(Real(first[names::x]), 1000.0);

    // View 1 showing does not count: only view 0 is looked at.
    CurrentRoom->viewsEnabled = true;
    CurrentRoom->views[1]->visible = true;
    CurrentRoom->views[1]->cameraId = Camera(0, 0, 100, 100, 0);
    EXPECT_EQ(Transform(1000, 500, 0, 1), Point(500, 250));
    // View 0's camera once it shows; a camera passed in wins over it.
    View0(Camera(100, 0, 500, 250, 0));
    EXPECT_EQ(Transform(100, 0, 0, 1), Point(0, 0));
    EXPECT_EQ(Transform(100, 0, 0, 1, Camera(0, 0, 1000, 500, 0)), Point(50, 0));

    // A view turned by 90 degrees, GUI 400 x 200: (100, 0) is the
    // normalised (0.25, 0.5), and comes back.
    g_Gui.width = 400;
    g_Gui.height = 200;
    kwl::Val turned = Camera(0, 0, 200, 100, 90);
    CurrentRoom->viewsEnabled = false;
    EXPECT_NEAR(Transform(100, 0, 0, 1, turned).first, 100, 1e-9);
    EXPECT_NEAR(Transform(100, 0, 0, 1, turned).second, 100, 1e-9);
    EXPECT_NEAR(Transform(100, 100, 1, 0, turned).first, 100, 1e-9);
    EXPECT_NEAR(Transform(100, 100, 1, 0, turned).second, 0, 1e-9);
    // Any angle: room to device and back is the same point.
    kwl::Val tilted = Camera(30, 40, 300, 200, 33);
    for (Point p : {Point(0, 0), Point(123.5, -7), Point(400, 260)}) {
        Point device = Transform(p.first, p.second, 0, 2, tilted);
        Point back = Transform(device.first, device.second, 2, 0, tilted);
        EXPECT_NEAR(back.first, p.first, 1e-9);
        EXPECT_NEAR(back.second, p.second, 1e-9);
    }
}

TEST_F(InputVerbsCursor, AnUnhandledSpaceIsReportedAndTheCallFinishes) {
    Point result;
    EXPECT_EQ(Quietly([&] { result = Transform(3, 4, 3, 1); }), "Unhandled input coordinate system (3)");
    EXPECT_EQ(result, Point(3, 4));
    EXPECT_EQ(Quietly([&] { result = Transform(125, 50, 1, 5); }), "Unhandled output coordinate system (5)");
    EXPECT_EQ(result, Point(0.25, 0.2));
}

TEST_F(InputVerbsCursor, TheDrawRectangleIsReadAgainAWhileAfterAResize) {
    EXPECT_EQ(Transform(400, 200, 2, 1), Point(250, 125));
    Window_NoteClientSize(1000, 400);
    // The resize is noticed; the old rectangle serves for 200 ms more.
    EXPECT_EQ(Transform(400, 200, 2, 1), Point(250, 125));
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(Transform(400, 200, 2, 1), Point(200, 125));
}

TEST_F(InputVerbsCursor, AWindowChangeIsReportedOnceAndNotWhileFullscreen) {
    auto changed = [&] { return IsTrue(f().Call(input_window_changed_)); };
    EXPECT_FALSE(changed());
    Window_NoteClientSize(801, 400);
    EXPECT_TRUE(changed());
    EXPECT_FALSE(changed());
    Window_SetFullscreen(true);
    Window_NoteClientSize(1920, 1080);
    EXPECT_FALSE(changed());
    Window_NoteClientSize(1900, 1000);
    EXPECT_FALSE(changed());
    // Back out with a geometry other than the fullscreen one.
    Window_SetFullscreen(false);
    Window_NoteClientSize(640, 360);
    EXPECT_TRUE(changed());
    EXPECT_FALSE(changed());
}

TEST_F(InputVerbsCursor, TheCursorFollowsThePointerAndStaysInsideItsLimit) {
    kwl::Val cursor = Cursor(0);
    EXPECT_EQ(At(), Point(0, 0));
    EXPECT_EQ(Real(cursor[speed_]), 5.0);
    EXPECT_EQ(Real(cursor[coord_space_]), 0.0);
    EXPECT_EQ(Real(cursor[elastic_strength_]), 0.0);
    EXPECT_FALSE(IsTrue(cursor[using_mouse_]));
    EXPECT_FALSE(IsTrue(cursor[translation_active_]));
    EXPECT_TRUE(IsUndefined(cursor[limit_l_]));

    // The player reads the keyboard and mouse. The system pointer (device
    // space) does not move in a headless run: the frame's movement is
    // marked by hand for the tick that sees it.
    MouseTo(120, 60);
    State()[pointer_moved_] = true;
    f().Of(cursor).Call(tick_);
    EXPECT_EQ(At(), Point(0, 0));  // not the player's device
    KeyboardPlayer();
    f().Of(cursor).Call(tick_);
    // It jumps onto the pointer in room space, then follows it every frame.
    EXPECT_EQ(At(), Pointer());
    EXPECT_NE(At(), Point(0, 0));
    EXPECT_TRUE(IsTrue(cursor[using_mouse_]));
    Step();
    EXPECT_EQ(At(), Pointer());

    // A box limit applies at once and then every frame.
    f().Call(input_cursor_limit_aabb, 0, 0, 100, 50);
    EXPECT_EQ(At(), Clamp(Pointer(), 0, 0, 100, 50));
    kwl::Val limit = f().Call(input_cursor_limit_get);
    EXPECT_EQ(Real(limit[names::left]), 0.0);
    EXPECT_EQ(Real(limit[names::right]), 100.0);
    EXPECT_EQ(Real(limit[names::bottom]), 50.0);
    EXPECT_TRUE(IsUndefined(limit[circle_radius]) && IsUndefined(limit[boundary_margin]));
    MouseTo(40, 20);
    EXPECT_EQ(At(), Clamp(Pointer(), 0, 0, 100, 50));
    MouseTo(600, 300);
    EXPECT_EQ(At(), Point(100, 50));
    // A circle replaces the box; the snapshot taken before stays.
    f().Call(input_cursor_limit_circle, 0, 0, 10);
    EXPECT_NEAR(std::hypot(At().first, At().second), 10.0, 1e-9);
    EXPECT_EQ(Real(limit[names::right]), 100.0);
    kwl::Val circle = f().Call(input_cursor_limit_get);
    EXPECT_TRUE(IsUndefined(circle[names::left]));
    EXPECT_EQ(Real(circle[circle_radius]), 10.0);
    // The boundary of the room (views off), then no limit.
    f().Call(input_cursor_limit_boundary);
    EXPECT_EQ(Real(f().Call(input_cursor_limit_get)[boundary_margin]), 0.0);
    EXPECT_TRUE(IsUndefined(f().Call(input_cursor_limit_get)[circle_x]));
    MouseTo(2000, -300);
    EXPECT_EQ(At(), Point(1000, 0));
    f().Call(input_cursor_limit_remove);
    kwl::Val none = f().Call(input_cursor_limit_get);
    EXPECT_TRUE(IsUndefined(none[boundary_margin]) && IsUndefined(none[names::top]) && IsUndefined(none[circle_x]));
    MouseTo(2000, -300);
    EXPECT_EQ(At(), Pointer());
    // -3 limits both players; a too large index nothing.
    f().Call(input_cursor_limit_circle, 5, 5, 1, -3);
    EXPECT_EQ(Real(f().Call(input_cursor_limit_get, 1)[circle_x]), 5.0);
    EXPECT_EQ(ErrorOf([&] { f().Call(input_cursor_limit_remove, 2); }),
              "Player index too large (2 must be less than 2)\nIncrease INPUT_MAX_PLAYERS to support more players");
    EXPECT_EQ(ErrorOf([&] { f().Call(input_cursor_limit_get, -3); }), "Invalid player index provided (-3)");
    // Captured, the pointer reports movement, turned upside down for an
    // inverted cursor; a free pointer's position is copied as it is.
    kwl::Val state = State();
    f().Call(input_cursor_limit_remove);
    f().Call(input_cursor_inverted_set, true);
    Place(10, 10);
    state[mouse_capture_] = true;
    state[pointer_dx_][0] = 4;
    state[pointer_dy_][0] = 3;
    f().Of(cursor).Call(tick_);
    EXPECT_EQ(At(), Point(14, 7));
    state[mouse_capture_] = false;
    f().Of(cursor).Call(tick_);
    EXPECT_EQ(At(), Pointer());
    // The mouse switched off for the player leaves the cursor.
    f().Call(input_cursor_mouse_enabled_set, false);
    const Point before = At();
    MouseTo(10, 10);
    EXPECT_EQ(At(), before);
}

TEST_F(InputVerbsCursor, LimitsHoldTheCursorInTheirShapes) {
    kwl::Val cursor = Cursor(0);
    auto limited = [&](Point from) {
        Place(from.first, from.second);
        f().Of(cursor).Call(limit_);
        return At();
    };
    auto limits = [&](std::initializer_list<kwl::Val> members) {
        const kwl::Var* names[] = {&limit_l_, &limit_t_, &limit_r_, &limit_b_, &limit_x_, &limit_y_, &limit_radius_,
                                   &limit_boundary_margin_};
        int i = 0;
        for (const kwl::Val& m : members) cursor[*names[i++]] = m;
    };
    const kwl::Val u;
    // Box (0, 0, 100, 50); crossed edges give the upper bound.
    limits({0, 0, 100, 50, u, u, u, u});
    EXPECT_EQ(limited({150, 80}), Point(100, 50));
    EXPECT_EQ(limited({-5, 20}), Point(0, 20));
    EXPECT_EQ(limited({40, 30}), Point(40, 30));
    limits({100, 0, 0, 50, u, u, u, u});
    EXPECT_EQ(limited({50, 10}).first, 0.0);
    // Circle at (0, 0); radius 0 pulls to the centre, a negative one across.
    limits({u, u, u, u, 0, 0, 10, u});
    EXPECT_EQ(limited({30, 40}), Point(6, 8));
    EXPECT_EQ(limited({3, 4}), Point(3, 4));
    EXPECT_EQ(limited({0, 0}), Point(0, 0));
    limits({u, u, u, u, 0, 0, 0, u});
    EXPECT_EQ(limited({30, 40}), Point(0, 0));
    limits({u, u, u, u, 0, 0, -10, u});
    EXPECT_EQ(limited({30, 40}), Point(-6, -8));
    // The box wins over a complete circle; a box of three edges does not.
    limits({0, 0, 100, 50, 0, 0, 10, u});
    EXPECT_EQ(limited({150, 80}), Point(100, 50));
    limits({0, 0, 100, u, 0, 0, 10, u});
    EXPECT_EQ(limited({30, 40}), Point(6, 8));
    // Boundary of the room (views off), of the GUI layer, of a camera's view
    // (which ends one unit inside), of a turned view.
    limits({u, u, u, u, u, u, u, 8});
    EXPECT_EQ(limited({-50, 900}), Point(8, 492));
    limits({u, u, u, u, u, u, u, 600});  // wider than half: right and bottom less the margin
    EXPECT_EQ(limited({0, 0}), Point(400, -100));
    g_Gui.width = 1280;
    g_Gui.height = 720;
    cursor[coord_space_] = 1;
    limits({u, u, u, u, u, u, u, 8});
    EXPECT_EQ(limited({2000, -4}), Point(1272, 8));
    cursor[coord_space_] = 0;
    View0(Camera(100, 50, 640, 360, 0));
    limits({u, u, u, u, u, u, u, 0});
    EXPECT_EQ(limited({0, 1000}), Point(100, 409));
    EXPECT_EQ(limited({2000, 0}), Point(739, 50));
    View0(Camera(0, 0, 200, 100, 90));
    for (auto [from, to] : {std::pair{Point(109.5, 49.5), Point(109.5, 49.5)},
                            std::pair{Point(179.5, 49.5), Point(149, 49.5)},
                            std::pair{Point(99.5, 160), Point(99.5, 149)}}) {
        Point got = limited(from);
        EXPECT_NEAR(got.first, to.first, 1e-9);
        EXPECT_NEAR(got.second, to.second, 1e-9);
    }
    // No kind complete: nothing moves.
    limits({u, u, u, u, u, u, u, u});
    EXPECT_EQ(limited({-1000, 1000}), Point(-1000, 1000));
}

TEST_F(InputVerbsCursor, AGlideArrivesOnItsFrameAndOverridesOtherMovement) {
    KeyboardPlayer();  // a connected player: its cursor ticks
    kwl::Val cursor = Cursor(0);
    f().Call(input_cursor_translate, 100, 50, 10);
    for (int frame = 1; frame <= 10; ++frame) {
        Step();
        EXPECT_EQ(At(), Point(10.0 * frame, 5.0 * frame)) << frame;
    }
    EXPECT_FALSE(IsTrue(cursor[translation_active_]));
    EXPECT_TRUE(IsUndefined(cursor[translation_end_x_]));
    // Duration 0 arrives on the next frame; a negative one holds the start.
    f().Call(input_cursor_translate, 0, 0, 0);
    Step();
    EXPECT_EQ(At(), Point(0, 0));
    f().Call(input_cursor_translate, 70, 70, -5);
    Step();
    Step();
    EXPECT_EQ(At(), Point(0, 0));
    EXPECT_TRUE(IsTrue(cursor[translation_active_]));
    // Relative, one axis: x is left alone, and a placing during the glide
    // is undone on the glided axis.
    f().Call(input_cursor_set, 5, 0);
    f().Call(input_cursor_translate, undefined, 30, 3, 0, true);
    Step();
    f().Call(input_cursor_set, 40, 40);
    Step();
    EXPECT_EQ(At(), Point(40, 20));
    Step();
    EXPECT_EQ(At(), Point(40, 30));
    // -3 is no player of the glide.
    EXPECT_EQ(ErrorOf([&] { f().Call(input_cursor_translate, 1, 1, 1, -3); }), "Invalid player index provided (-3)");
}

TEST_F(InputVerbsCursor, AimVerbsGyroAndElasticMoveTheCursorByTheirRules) {
    kwl::Val state = State();
    kwl::Val cursor = Cursor(0);
    kwl::Val player = Player(0);
    KeyboardPlayer();
    gametest::ScriptSwap swap(input_xy, inputtest::Answer<&g_aim>);
    g_aim = f().Struct();
    g_aim[names::x] = 1;
    g_aim[names::y] = 0;
    auto frame = [&] {
        DoAStep();
        state[cursor_verbs_valid_] = true;
    };
    state[cursor_verbs_valid_] = true;
    frame();
    EXPECT_EQ(At(), Point(5, 0));
    g_aim[names::x] = 0;
    g_aim[names::y] = 1;
    f().Call(input_cursor_inverted_set, true);
    frame();
    EXPECT_EQ(At(), Point(5, -5));
    // A rebinding player's verbs move nothing.
    player[rebind_state_] = 1;
    frame();
    EXPECT_EQ(At(), Point(5, -5));
    player[rebind_state_] = 0;

    // Elastic: the frame's movement doubled, then half the way to the anchor.
    f().Call(input_cursor_inverted_set, false);
    f().Call(input_cursor_set, 100, 100);
    f().Call(input_cursor_elastic_set, 100, 100, 0.5);
    f().Call(input_cursor_speed_set, 10);
    g_aim[names::x] = 1;
    g_aim[names::y] = 0;
    frame();
    EXPECT_EQ(At(), Point(115, 100));

    // Gyro: rate times the frame's seconds, scaled, kept to tenths.
    f().Call(input_cursor_elastic_remove);
    g_aim[names::x] = 0;
    f().Call(input_cursor_set, 0, 0);
    g_motion = f().Struct();
    g_motion[Member("angular_velocity_y"_s)] = 0.5;
    g_motion[Member("angular_velocity_x"_s)] = 0;
    player[motion_data_get_] = f().Unbound(inputtest::Answer<&g_motion>);
    f().Call(input_cursor_gyro_enabled_set, true);
    player[gyro_screen_width_] = 1920;
    // A frame of 16667 us: 0.5 * 0.016667 * 1920 * 2 is 32.00064, kept to 32.
    const int64_t lastDelta = TimeSource_DeltaTime();
    TimeSource_FrameStart(16667);
    frame();
    TimeSource_FrameStart(lastDelta);
    EXPECT_DOUBLE_EQ(At().first, 32.0);
    EXPECT_EQ(At().second, 0.0);

    // Without game input only the pull, a glide and the limit move it.
    g_aim[names::x] = 1;
    DoAStep();
    f().Call(input_cursor_set, 0, 0);
    state[game_input_allowed_] = false;
    f().Of(cursor).Call(tick_);
    EXPECT_EQ(At(), Point(0, 0));
}

TEST_F(InputVerbsCursor, CursorRoutinesReadAndPlaceEachPlayersCursor) {
    kwl::Val state = State();
    // A cursor placed is not moving until its next tick; relative keeps its
    // movement.
    f().Call(input_cursor_set, 10, 20);
    EXPECT_EQ(Real(f().Call(input_cursor_x)), 10.0);
    EXPECT_EQ(Real(f().Call(input_cursor_dx)), 0.0);
    kwl::Val cursor = Cursor(0);
    cursor[prev_x_] = 8;
    f().Call(input_cursor_set, 5, -5, 0, true);
    EXPECT_EQ(At(), Point(15, 15));
    EXPECT_EQ(Real(f().Call(input_cursor_dx)), 2.0);
    EXPECT_EQ(Real(f().Call(input_cursor_dy)), 0.0);
    EXPECT_EQ(Real(f().Call(input_cursor_y, 0, 1)), 7.5);  // GUI is half the room

    // A new space puts the cursor on the pointer there.
    state[pointer_x_][1] = 300;
    state[pointer_y_][1] = 200;
    state[pointer_dx_][1] = 4;
    state[pointer_dy_][1] = -2;
    f().Call(input_cursor_set, 1, 1, 1);
    f().Call(input_cursor_coord_space_set, 1, -3);
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(At(p), Point(300, 200));
        EXPECT_EQ(Real(Cursor(p)[prev_x_]), 296.0);
        EXPECT_EQ(Real(Cursor(p)[prev_y_]), 202.0);
        EXPECT_EQ(Real(f().Call(input_cursor_coord_space_get, p)), 1.0);
    }
    f().Call(input_cursor_set, 7, 7);
    f().Call(input_cursor_coord_space_set, 1);
    EXPECT_EQ(At(), Point(7, 7));

    // Movement converts as a point: the view's left edge enters it.
    View0(Camera(100, 0, 1000, 500, 0));
    cursor[prev_x_] = 0;
    cursor[x_] = 10;
    cursor[prev_y_] = 7;
    EXPECT_EQ(Real(f().Call(input_cursor_dx, 0, 0)), 120.0);
    EXPECT_EQ(Real(f().Call(input_cursor_dy, 0, 0)), 0.0);

    // Speeds as given, for both players.
    f().Call(input_cursor_speed_set, -2, -3);
    EXPECT_EQ(Real(f().Call(input_cursor_speed_get, 1)), -2.0);
    // Player index errors: nothing changes.
    EXPECT_EQ(ErrorOf([&] { f().Call(input_cursor_set, 0, 0, 2); }),
              "Player index too large (2 must be less than 2)\nIncrease INPUT_MAX_PLAYERS to support more players");
    EXPECT_EQ(ErrorOf([&] { f().Call(input_cursor_coord_space_get, -3); }), "Invalid player index provided (-3)");
    EXPECT_EQ(At(), Point(10, 7));
}

TEST_F(InputVerbsCursor, BehaviourRoutinesStoreTheirSettingsAsGiven) {
    // A new player's settings.
    kwl::Val gyro = f().Call(input_cursor_gyro_params_get);
    EXPECT_EQ(Real(gyro[axis_x]), 1.0);
    EXPECT_EQ(Real(gyro[sensitivity_y]), -2.0);
    EXPECT_TRUE(IsUndefined(gyro[names::gamepad]));
    EXPECT_FALSE(IsTrue(f().Call(input_cursor_gyro_enabled_get)));
    EXPECT_TRUE(IsTrue(f().Call(input_cursor_mouse_enabled_get)));
    // Only the given gyro settings change; the struct is shared.
    f().Call(input_cursor_gyro_params_set, undefined, undefined, undefined, 3, -3, 1);
    f().Call(input_cursor_gyro_params_set, undefined, undefined, undefined, undefined, 1, undefined);
    kwl::Val second = f().Call(input_cursor_gyro_params_get, 1);
    EXPECT_EQ(gyro.get()->obj, second.get()->obj);
    EXPECT_EQ(Real(gyro[sensitivity_y]), 3.0);
    EXPECT_EQ(Real(gyro[names::gamepad]), 1.0);
    EXPECT_EQ(Real(gyro[axis_x]), 1.0);
    // Flags stored unconverted; -3 only where the routine takes it.
    f().Call(input_cursor_inverted_set, 1, -3);
    EXPECT_EQ(Value_Kind(f().Call(input_cursor_inverted_get, 1).get()), uint32_t(VALUE_REAL));
    EXPECT_EQ(ErrorOf([&] { f().Call(input_cursor_gyro_enabled_set, true, -3); }), "Invalid player index provided (-3)");
    EXPECT_EQ(ErrorOf([&] { f().Call(input_cursor_mouse_enabled_set, true, -3); }), "Invalid player index provided (-3)");

    // Elastic anchors: relative moves the cursor with a moved anchor.
    f().Call(input_cursor_set, 10, 10);
    f().Call(input_cursor_elastic_set, 100, 50, 0.2);
    EXPECT_EQ(At(), Point(10, 10));
    kwl::Val elastic = f().Call(input_cursor_elastic_get);
    EXPECT_EQ(Real(elastic[strength]), 0.2);
    f().Call(input_cursor_elastic_set, 130, 40, 0.2);
    EXPECT_EQ(At(), Point(40, 0));
    EXPECT_EQ(Real(Cursor(0)[prev_x_]), 40.0);
    f().Call(input_cursor_elastic_set, 0, 0, 0.2, 0, false);
    EXPECT_EQ(At(), Point(40, 0));
    EXPECT_EQ(Real(elastic[names::x]), 100.0);  // a snapshot
    f().Call(input_cursor_elastic_set, 1, 2, undefined, -3);  // player 0's anchor moves by (1, 2)
    EXPECT_EQ(At(), Point(41, 2));
    EXPECT_TRUE(IsUndefined(Cursor(1)[elastic_strength_]));
    f().Call(input_cursor_elastic_remove);
    EXPECT_EQ(Real(f().Call(input_cursor_elastic_get)[strength]), 0.0);
    f().Call(input_cursor_elastic_set, 500, 500, 0.2);
    EXPECT_EQ(At(), Point(41, 2));

    // Switching the gyro on takes the size of the mouse space.
    f().Call(input_mouse_coord_space_set, 1);
    f().Call(input_cursor_gyro_enabled_set, true);
    EXPECT_EQ(Real(Player(0)[gyro_screen_width_]), 500.0);
    f().Call(input_mouse_coord_space_set, 2);
    f().Call(input_cursor_gyro_enabled_set, true);
    EXPECT_EQ(Real(Player(0)[gyro_screen_height_]), 400.0);
}

TEST_F(InputVerbsCursor, MouseReadersAnswerInTheAskedSpace) {
    // Before any frame everything reads 0, in room space.
    for (const kwl::Script* reader : {&input_mouse_x, &input_mouse_y, &input_mouse_dx, &input_mouse_dy}) {
        EXPECT_EQ(Real(f().Call(*reader)), 0.0);
    }
    EXPECT_EQ(Real(f().Call(input_mouse_coord_space_get)), 0.0);
    MouseTo(200, 100);
    MouseTo(210, 100);
    kwl::Val state = State();
    EXPECT_EQ(Real(f().Call(input_mouse_x, 1)), Pointer(1).first);
    EXPECT_EQ(Real(f().Call(input_mouse_x, 1.9)), Pointer(1).first);
    EXPECT_EQ(Real(f().Call(input_mouse_dx, 1)), Real(state[pointer_dx_][1]));
    EXPECT_EQ(Point(Real(f().Call(input_mouse_x)), Real(f().Call(input_mouse_y))), Point(210, 100));
    f().Call(input_mouse_coord_space_set, 1);
    EXPECT_EQ(Real(f().Call(input_mouse_dx)), Real(state[pointer_dx_][1]));
    EXPECT_EQ(Real(f().Call(input_mouse_x, undefined)), Pointer(1).first);
    EXPECT_EQ(Real(f().Call(input_mouse_x, 0)), 210.0);
    EXPECT_EQ(Real(f().Call(input_mouse_coord_space_get)), 1.0);
    state[pointer_moved_] = true;
    EXPECT_TRUE(IsTrue(f().Call(input_mouse_moved)));
    EXPECT_FALSE(ErrorOf([&] { f().Call(input_mouse_x, 3); }).empty());
    f().Call(input_mouse_coord_space_set, "room"_s);
    EXPECT_EQ(Text(f().Call(input_mouse_coord_space_get)), "room");
    state[mouse_allowed_] = false;
    EXPECT_FALSE(IsTrue(f().Call(input_mouse_moved)));

    // In bounds: the pointer of a headless run stays on the desktop's
    // corner, the window's client corner with it: inside the window while
    // it has a size; the right and bottom edges are outside.
    EXPECT_TRUE(IsTrue(f().Call(input_mouse_in_bounds)));
    Window_NoteClientSize(1, 1);
    EXPECT_TRUE(IsTrue(f().Call(input_mouse_in_bounds)));
    Window_NoteClientSize(0, 10);
    EXPECT_FALSE(IsTrue(f().Call(input_mouse_in_bounds)));
    Window_NoteClientSize(10, 0);
    EXPECT_FALSE(IsTrue(f().Call(input_mouse_in_bounds)));
}

TEST_F(InputVerbsCursor, MouseCaptureKeepsItsStateAndBlocksNothingOnOneScreen) {
    kwl::Val state = State();
    auto capture = [&] { return f().Call(input_mouse_capture_get); };
    kwl::Val start = capture();
    EXPECT_FALSE(IsTrue(start[names::capture]));
    EXPECT_EQ(Real(start[sensitivity]), 1.0);
    EXPECT_FALSE(IsTrue(start[blocked]));
    Step();
    f().Call(input_mouse_capture_set, true);
    EXPECT_TRUE(Eq(state[mouse_capture_frame_], state[frame_]));
    EXPECT_TRUE(IsTrue(capture()[names::capture]));
    EXPECT_FALSE(IsTrue(capture()[blocked]));  // no monitor straddled
    Step();
    f().Call(input_mouse_capture_set, false, 3);
    EXPECT_FALSE(Eq(state[mouse_capture_frame_], state[frame_]));
    EXPECT_EQ(Real(capture()[sensitivity]), 3.0);
    EXPECT_FALSE(IsTrue(start[names::capture]));  // a snapshot
    f().Call(input_mouse_capture_set);
    EXPECT_TRUE(IsUndefined(capture()[names::capture]));
    EXPECT_EQ(Real(capture()[sensitivity]), 1.0);
    // Off the desktop nothing changes.
    state[on_desktop_] = false;
    f().Call(input_mouse_capture_set, true, 2);
    EXPECT_EQ(Real(capture()[sensitivity]), 1.0);
}

TEST_F(InputVerbsCursor, MouseButtonsAndWheelAnswerThroughTheGates) {
    kwl::Val state = State();
    IO_OnMouseButtonDown(2, 10, 10);
    IO_OnWheelUp();
    Step();
    auto check = [&](const kwl::Script& query, const kwl::Val& button) { return f().Call(query, button); };
    // Open gates: the runner's answers; -1 and 0 as bools.
    EXPECT_EQ(Real(check(input_mouse_check, 2)), 1.0);
    EXPECT_EQ(Real(check(input_mouse_check_pressed, 2)), 1.0);
    EXPECT_EQ(Real(check(input_mouse_check, 1)), 0.0);
    EXPECT_EQ(Real(check(input_mouse_check, 6)), 0.0);
    EXPECT_EQ(Value_Kind(check(input_mouse_check, -1).get()), uint32_t(VALUE_BOOL));
    EXPECT_TRUE(IsTrue(check(input_mouse_check, -1)));
    EXPECT_FALSE(IsTrue(check(input_mouse_check, 0)));
    EXPECT_TRUE(IsTrue(f().Call(input_mouse_wheel_up)));
    EXPECT_FALSE(IsTrue(f().Call(input_mouse_wheel_down)));
    EXPECT_FALSE(ErrorOf([&] { f().Call(input_mouse_check); }).empty());

    // A tap counts as the left button, never as the others. A code within
    // the runtime's tolerance of 1 is the left button too (the runner's own
    // query would answer 0 for it: the left button is up).
    state[tap_click_] = true;
    EXPECT_TRUE(IsTrue(check(input_mouse_check, 1)));
    EXPECT_TRUE(IsTrue(check(input_mouse_check, 1.000005)));
    EXPECT_TRUE(IsTrue(check(input_mouse_check_released, 1)));
    EXPECT_FALSE(IsTrue(check(input_mouse_check, 0)));
    EXPECT_EQ(Real(check(input_mouse_check, 3)), 0.0);
    state[tap_click_] = false;

    // The clear-all frame blocks what is momentary.
    state[cleared_] = true;
    EXPECT_EQ(Real(check(input_mouse_check, 2)), 1.0);
    EXPECT_FALSE(IsTrue(check(input_mouse_check_pressed, 2)));
    EXPECT_TRUE(IsTrue(check(input_mouse_check_pressed, 0)));
    EXPECT_FALSE(IsTrue(f().Call(input_mouse_wheel_up)));
    state[cleared_] = false;
    // A focus click blocks the buttons, not the wheel.
    state[window_focus_block_mouse_] = true;
    EXPECT_FALSE(IsTrue(check(input_mouse_check, 2)));
    EXPECT_TRUE(IsTrue(check(input_mouse_check, 0)));
    EXPECT_TRUE(IsTrue(f().Call(input_mouse_wheel_up)));
    // Without game input: true for no button only; no error for a missing code.
    state[game_input_allowed_] = false;
    EXPECT_TRUE(IsTrue(check(input_mouse_check_pressed, 0)));
    EXPECT_FALSE(IsTrue(check(input_mouse_check, -1)));
    EXPECT_FALSE(IsTrue(f().Call(input_mouse_check)));
    EXPECT_FALSE(IsTrue(f().Call(input_mouse_wheel_up)));
    IO_OnMouseButtonUp(2, 10, 10);
}

TEST_F(InputVerbsCursor, KeyboardQueriesAnswerThroughTheirGates) {
    kwl::Val state = State();
    EXPECT_TRUE(IsTrue(f().Call(input_keyboard_check, 0)));
    IO_OnKeyDown(65, 0, false);
    Step();
    struct Case {
        kwl::Val key;
        bool held;
    };
    for (const Case& c : {Case{65.9, true}, Case{String("65"), true}, Case{66, false}, Case{1, true}, Case{0, false},
                          Case{256, false}, Case{-1, false}}) {
        EXPECT_EQ(IsTrue(f().Call(input_keyboard_check, c.key)), c.held) << Real(f().Call(fn::real, c.key));
    }
    EXPECT_EQ(Real(f().Call(input_keyboard_check_pressed, 65)), 1.0);
    state[cleared_] = true;
    EXPECT_TRUE(IsTrue(f().Call(input_keyboard_check, 65)));
    EXPECT_FALSE(IsTrue(f().Call(input_keyboard_check_pressed, 65)));
    EXPECT_FALSE(IsTrue(f().Call(input_keyboard_check_released, 0)));
    state[cleared_] = false;
    state[keyboard_allowed_] = false;
    EXPECT_FALSE(IsTrue(f().Call(input_keyboard_check, 65)));
    EXPECT_FALSE(IsTrue(f().Call(input_keyboard_check, 0)));
    EXPECT_FALSE(IsTrue(f().Call(input_keyboard_check_pressed, 65)));
    IO_OnKeyUp(65, 0);
    Step();

    // The on-screen keyboard: shown only after a hide.
    EXPECT_TRUE(IsTrue(f().Call(fn::keyboard_virtual_status)));
    EXPECT_TRUE(IsUndefined(f().Call(input_keyboard_virtual_show)));
    EXPECT_TRUE(IsUndefined(f().Call(input_keyboard_virtual_hide)));
    EXPECT_FALSE(IsTrue(f().Call(fn::keyboard_virtual_status)));
    f().Call(input_keyboard_virtual_show, 1);
    EXPECT_TRUE(IsTrue(f().Call(fn::keyboard_virtual_status)));
}

// Each keyboard routine's script file publishes it under its global name: the
// global is a method that answers as the routine does.
TEST_F(InputVerbsCursor, TheKeyboardRoutinesAreGlobalMethods) {
    const kwl::Val globals[] = {f().global[g::input_keyboard_check], f().global[g::input_keyboard_check_pressed],
                                f().global[g::input_keyboard_check_released],
                                f().global[g::input_keyboard_virtual_show],
                                f().global[g::input_keyboard_virtual_hide]};
    for (const kwl::Val& v : globals) EXPECT_TRUE(IsMethod(v));
    IO_OnKeyDown(65, 0, false);
    Step();
    EXPECT_TRUE(IsTrue(f().CallMethod(globals[0], 65)));
    EXPECT_TRUE(IsTrue(f().CallMethod(globals[1], 65)));
    EXPECT_FALSE(IsTrue(f().CallMethod(globals[2], 65)));
    IO_OnKeyUp(65, 0);
    Step();
}

}  // namespace
