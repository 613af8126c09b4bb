// The input library's virtual buttons, in-process on the game's stand-in
// package with touches driven through the runner's input layer: the
// background button, the record, shapes and settings, touch capture and the
// per-frame tick, the verbs reported to the touch player, the state and
// touch values, the history and its measures, and the public routines.
#include "tests/game/input/InputVerbsFixture.h"

#include <cmath>
#include <map>
#include <utility>

#include "runner/run/Window.h"

namespace {

using inputtest::InputVerbsFixture;

// Runs the virtual-button routines with simulated fingers and compares what they leave behind with
// worked values. A test usually makes player 0 the touch player, creates and shapes buttons, and
// steps one frame before the first touch, because the tick is what sorts and prunes the button
// list. Touches then sets the device state and runs a frame, and results are read three ways:
// through the button's own methods, from its raw fields, and as verbs through the public input
// routines. The device bits and GUI settings live outside the fixture, so set-up and tear-down put
// them in a known state around each test.
class InputVerbsVirtual : public InputVerbsFixture {
protected:
    void SetUp() override {
        // Taken before the base set-up runs, so that TearDown hands back the settings the process
        // had before this test.
        m_gui = g_Gui;
        InputVerbsFixture::SetUp();
        g_Gui = GuiSettings{};  // GUI points are window points
    }
    void TearDown() override {
        // The device bits outlive the test object. Several tests end with a finger still down, and
        // without this the next test would start with that touch already held, so it could not
        // begin a new one.
        for (int32_t d = 1; d < 10; ++d) IO_DeviceButtonBits()[d] = 0;
        g_Gui = m_gui;
        InputVerbsFixture::TearDown();
    }

    // The live list, not a filtered one: it contains the background button, and also destroyed
    // buttons until the next tick removes them.
    kwl::Val Buttons() { return State()[virtual_array_]; }
    // Counts the background button too, so a fresh library gives 1 and the first created button
    // makes it 2.
    int Count() { return static_cast<int>(Real(f().Call(fn::array_length, Buttons()))); }
    kwl::Val Create() { return f().Call(input_virtual_create); }
    // Player 0 takes touch input (and with it the virtual buttons).
    void TouchPlayer() { f().Of(Player(0)).Call(source_add_, State()[source_touch_]); }

    // One frame with touch devices (1 to 9) down at the given GUI points.
    void Touches(std::map<int32_t, std::pair<int32_t, int32_t>> down) {
        // The map describes the whole touch state for the frame: a device missing from it is
        // lifted. A finger that should stay down must be passed again in each call, and an empty
        // map lifts them all.
        for (int32_t d = 1; d < 10; ++d) IO_DeviceButtonBits()[d] = down.count(d) ? 1 : 0;
        for (const auto& [d, p] : down) IO_SetDeviceWindowPosition(d, p.first, p.second);
        IO_Poll();
        // Written a second time so that the step sees exactly the given point, whatever the poll
        // did to the position set before it.
        for (const auto& [d, p] : down) IO_SetDeviceWindowPosition(d, p.first, p.second);
        DoAStep();
    }
    void Touch(int32_t device, int32_t x, int32_t y) { Touches({{device, {x, y}}}); }
    void Lift() { Touches({}); }

    bool Flag(const kwl::Val& button, const kwl::VarAt& method) { return IsTrue(f().Of(button).Call(method)); }
    double Num(const kwl::Val& button, const kwl::VarAt& method) { return Real(f().Of(button).Call(method)); }
    // pressed, check, released as one text, e.g. "PC-".
    std::string Press(const kwl::Val& button) {
        // The letters follow the life of a touch: "PC-" on the frame of capture, "-C-" while held,
        // "--R" on the frame it ends, and "---" at rest.
        std::string s;
        s += Flag(button, pressed) ? 'P' : '-';
        s += Flag(button, check) ? 'C' : '-';
        s += Flag(button, released) ? 'R' : '-';
        return s;
    }
    // Asks the public routine and not the button, so it is true only once the tick has passed the
    // button's verb on to the player.
    bool Verb(const char* verb) { return IsTrue(f().Call(input_check, String(verb))); }
    double Value(const char* verb) { return Real(f().Call(input_value, String(verb))); }
    // A thumbstick of radius 150 around (200, 200) with the given thresholds,
    // player 0 taking touch input, one frame stepped.
    kwl::Val TouchedThumbstick(double low, double high) {
        TouchPlayer();
        const kwl::Val b = Create();
        // The calls nest because each setter used here returns the button: the innermost runs
        // first, so the order is circle, thumbstick, threshold.
        f().Of(f().Of(f().Of(b).Call(circle, 200, 200, 150)).Call(thumbstick, "jump"_s, "left"_s, "right"_s, "up"_s,
                                                                     "down"_s))
            .Call(threshold, low, high);
        Step();
        return b;
    }

    GuiSettings m_gui;
};

TEST_F(InputVerbsVirtual, InitialisationLeavesOnlyTheBackgroundButtonAndNoTouchPlayer) {
    const kwl::Val background = State()[virtual_background_];
    ASSERT_EQ(Count(), 1);
    EXPECT_TRUE(kwl::Eq(Buttons()[0], background));
    EXPECT_TRUE(IsUndefined(State()[touch_player_]));
    EXPECT_TRUE(IsTrue(background[background_]));
    // Minus infinity puts the background behind every button with a finite priority, so it is
    // offered a touch last.
    EXPECT_TRUE(std::isinf(Real(background[priority_])) && Real(background[priority_]) < 0);
    // The larger display dimension is used for both sides, which gives a square that covers the
    // screen in either orientation.
    const double side = std::max(Real(f().Call(fn::display_get_width)), Real(f().Call(fn::display_get_height)));
    EXPECT_DOUBLE_EQ(Real(background[right_]), side);
    EXPECT_DOUBLE_EQ(Real(background[bottom_]), side);
    // Both edges count as part of a rectangle, hence the extra 1: a side of 100 would run from 0
    // to 100 and be 101 wide, with its centre at 50.
    EXPECT_DOUBLE_EQ(Real(background[width_]), side + 1);
    EXPECT_DOUBLE_EQ(Real(background[x_]), side / 2);

    // Neither reshaping, retyping nor destroy_all touches it.
    f().Of(background).Call(circle, 5, 5, 5);
    f().Of(background).Call(dpad, "a"_s);
    EXPECT_FALSE(IsTrue(background[circular_]));
    EXPECT_DOUBLE_EQ(Real(background[type_]), 0);
    f().Call(input_virtual_destroy_all);
    EXPECT_TRUE(IsTrue(f().Call(input_is_virtual, background)));
    // Destroyed buttons leave the list only on a tick, so the count proves nothing about
    // destroy_all until a frame has run.
    Step();
    EXPECT_EQ(Count(), 1);
}

TEST_F(InputVerbsVirtual, ANewButtonRegistersWithItsDefaultsAndShapesSetItsBox) {
    const kwl::Val b = Create();
    EXPECT_EQ(Count(), 2);
    EXPECT_TRUE(kwl::Eq(Buttons()[1], b));
    // Creating a button only marks the order as stale; the sort itself waits for the next tick.
    EXPECT_TRUE(IsTrue(State()[virtual_order_dirty_]));
    EXPECT_EQ(Value_Kind(kwl::Val(b[type_]).get()), VALUE_INT64);
    EXPECT_DOUBLE_EQ(Real(b[threshold_min_]), 50);
    EXPECT_DOUBLE_EQ(Real(b[threshold_max_]), 100);
    EXPECT_TRUE(IsTrue(b[active_]));
    // A button has no shape until circle or rectangle is called, so its bounds are undefined, not
    // zero.
    EXPECT_TRUE(IsUndefined(b[circular_]) && IsUndefined(b[left_]) && IsUndefined(b[start_x_]));

    struct Case {
        bool round;
        double a, b, c, d;
        double left, top, right, bottom, width, height, x, y;
    };
    // In the first row the corners come in reverse, (10, 20) then (0, 0), and are put in order:
    // left 0, right 10, width 10 - 0 + 1 = 11, centre 5. The second row is a single point, still 1
    // wide. The circle has no extra 1: 100 - 20 = 80 to 100 + 20 = 120 is 40 wide.
    const Case cases[] = {
        {false, 10, 20, 0, 0, 0, 0, 10, 20, 11, 21, 5, 10},
        {false, 3, 3, 3, 3, 3, 3, 3, 3, 1, 1, 3, 3},
        {true, 100, 50, 20, 0, 80, 30, 120, 70, 40, 40, 100, 50},
    };
    for (const Case& c : cases) {
        kwl::Val out = c.round ? f().Of(b).Call(circle, c.a, c.b, c.c) : f().Of(b).Call(rectangle, c.a, c.b, c.c, c.d);
        EXPECT_TRUE(kwl::Eq(out, b));
        const kwl::Val p = f().Of(b).Call(get_position);
        const double got[] = {Real(p[left]), Real(p[top]), Real(p[right]), Real(p[bottom]),
                              Real(p[width]), Real(p[height]), Real(p[x]), Real(p[y])};
        const double want[] = {c.left, c.top, c.right, c.bottom, c.width, c.height, c.x, c.y};
        for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(got[i], want[i]) << "field " << i << " round " << c.round;
        EXPECT_EQ(IsTrue(b[circular_]), c.round);
        EXPECT_EQ(IsUndefined(p[radius]), !c.round);
        // Shaping a button also records its centre as the starting place, which is where release
        // behaviour 2 later returns it.
        EXPECT_DOUBLE_EQ(Real(b[start_x_]), c.x);
    }
    // The position struct is one for all buttons.
    const kwl::Val other = Create();
    const kwl::Val first = f().Of(b).Call(get_position);
    const kwl::Val second = f().Of(other).Call(get_position);
    EXPECT_TRUE(kwl::Eq(first, second));
    // The second get_position call has overwritten the struct that the first one returned, and the
    // other button has no shape yet. A caller who needs two positions at once must copy the
    // numbers out between the calls.
    EXPECT_TRUE(IsUndefined(first[left]));
}

TEST_F(InputVerbsVirtual, TypeSettersAndBehaviourSettingsStoreAsTabled) {
    const kwl::Val b = Create();
    f().Of(b).Call(dpad, "c"_s, "l"_s, "r"_s, "u"_s, "d"_s);
    EXPECT_DOUBLE_EQ(Num(b, get_type), 2);
    // The trailing true selects the four-way pad, type 1; without it dpad gives the eight-way pad,
    // type 2.
    f().Of(b).Call(dpad, "c"_s, "l"_s, "r"_s, "u"_s, "d"_s, true);
    EXPECT_DOUBLE_EQ(Num(b, get_type), 1);
    f().Of(b).Call(hpad, "c"_s);
    kwl::Val verbs = f().Of(b).Call(get_verbs);
    EXPECT_EQ(Text(verbs[click]), "c");
    // Verbs left out of the call are cleared, so nothing remains of the directions that the
    // earlier dpad call set.
    EXPECT_TRUE(IsUndefined(verbs[left]) && IsUndefined(verbs[right]) && IsUndefined(verbs[up]));
    EXPECT_DOUBLE_EQ(Num(b, get_type), 3);

    // A minimum above the maximum is stored as given, neither swapped nor refused; the reversed
    // order has a meaning of its own when the output is measured.
    f().Of(b).Call(threshold, 100, 50);
    kwl::Val t = f().Of(b).Call(get_threshold);
    EXPECT_DOUBLE_EQ(Real(t[mini]), 100);
    EXPECT_DOUBLE_EQ(Real(t[maxi]), 50);

    // priority: an equal value leaves the order flag alone.
    State()[virtual_order_dirty_] = false;
    // The comparison has a tolerance: one millionth counts as equal to the priority the button
    // already has, so no sort is requested.
    f().Of(b).Call(priority, 0.000001);
    EXPECT_FALSE(IsTrue(State()[virtual_order_dirty_]));
    f().Of(b).Call(priority, 3);
    EXPECT_TRUE(IsTrue(State()[virtual_order_dirty_]));
    EXPECT_DOUBLE_EQ(Num(b, get_priority), 3);

    // active(false) on an active button applies the release behaviour.
    f().Of(b).Call(release_behavior, 1);
    // Release behaviour 1 destroys the button on release, and switching it off counts as a release
    // even though no touch was held.
    f().Of(b).Call(active, false);
    EXPECT_TRUE(IsTrue(b[destroyed_]));
    // On a destroyed button some setters still store, others do not.
    f().Of(b).Call(momentary, true);
    f().Of(b).Call(follow, true);
    EXPECT_TRUE(Flag(b, get_momentary));
    EXPECT_FALSE(Flag(b, get_follow));
    EXPECT_FALSE(IsTrue(f().Call(input_is_virtual, b)));
}

TEST_F(InputVerbsVirtual, DestroyedButtonsLeaveTheListAtTheNextTickAndTheRestSortByPriority) {
    const kwl::Val low = Create();
    const kwl::Val high = Create();
    const kwl::Val gone = Create();
    f().Of(high).Call(priority, 5);
    f().Of(gone).Call(destroy);
    f().Of(gone).Call(destroy);
    // The background and three created buttons: destroying one, even twice, only marks it, and it
    // keeps its place in the list until the tick.
    EXPECT_EQ(Count(), 4);
    Step();
    ASSERT_EQ(Count(), 3);
    // The sort is descending, so the button with priority 5 comes before the one left at its
    // default.
    EXPECT_TRUE(kwl::Eq(Buttons()[0], high));
    EXPECT_TRUE(kwl::Eq(Buttons()[1], low));
    EXPECT_TRUE(kwl::Eq(Buttons()[2], State()[virtual_background_]));
    EXPECT_FALSE(IsTrue(State()[virtual_order_dirty_]));

    f().Call(input_virtual_destroy_all);
    // The button stops being recognised at once, while the list keeps its length until the next
    // tick. Code that walks the list between ticks can therefore meet destroyed entries.
    EXPECT_FALSE(IsTrue(f().Call(input_is_virtual, low)));
    EXPECT_EQ(Count(), 3);
    Step();
    EXPECT_EQ(Count(), 1);
    for (const kwl::Val& v : {kwl::Val(3), kwl::Val("x"_s), kwl::Val()}) {
        EXPECT_FALSE(IsTrue(f().Call(input_is_virtual, v)));
    }
    EXPECT_FALSE(IsTrue(f().Call(input_is_virtual)));
}

TEST_F(InputVerbsVirtual, ATouchThatBeginsInTheShapeIsHeldUntilItEnds) {
    TouchPlayer();
    EXPECT_TRUE(kwl::Eq(State()[touch_player_], Player(0)));
    const kwl::Val b = Create();
    f().Of(f().Of(b).Call(rectangle, 100, 100, 200, 160)).Call(button, "jump"_s);
    Step();

    // A touch outside that slides on is never taken.
    Touch(1, 50, 50);
    // The finger is now inside the rectangle, but capture is decided on the frame a touch begins,
    // and this one began outside at (50, 50).
    Touch(1, 150, 130);
    EXPECT_EQ(Press(b), "---");
    Lift();
    Step();

    Touch(1, 200, 160);  // the edge counts as inside
    EXPECT_EQ(Press(b), "PC-");
    EXPECT_TRUE(Verb("jump"));
    EXPECT_DOUBLE_EQ(Num(b, get_touch_start_x), 200);
    Touch(1, 190, 150);
    EXPECT_EQ(Press(b), "-C-");
    EXPECT_DOUBLE_EQ(Num(b, get_touch_x), 190);
    // The touch went from (200, 160) to (190, 150), so both differences are -10.
    EXPECT_DOUBLE_EQ(Num(b, get_touch_dx), -10);
    EXPECT_DOUBLE_EQ(Num(b, get_touch_dy), -10);
    Lift();
    EXPECT_EQ(Press(b), "--R");
    // The release lasts one frame; the step after it forgets the device and sets the motion back
    // to 0.
    Step();
    EXPECT_EQ(Press(b), "---");
    EXPECT_TRUE(IsUndefined(b[touch_device_]));
    EXPECT_DOUBLE_EQ(Num(b, get_touch_dx), 0);

    // Without a touch player nothing is taken.
    f().Of(Player(0)).Call(sources_clear_);
    EXPECT_TRUE(IsUndefined(State()[touch_player_]));
    Touch(1, 150, 130);
    EXPECT_EQ(Press(b), "---");
}

TEST_F(InputVerbsVirtual, OverlappingButtonsGoByPriorityAndFirstTouchOnlyRefusesLaterTouches) {
    TouchPlayer();
    const kwl::Val under = Create();
    const kwl::Val over = Create();
    f().Of(under).Call(circle, 100, 100, 50);
    f().Of(over).Call(circle, 100, 100, 50);
    f().Of(over).Call(priority, 1);
    f().Of(over).Call(first_touch_only, true);
    Step();
    // Device 1 is refused by the first-touch-only button and goes on.
    Touch(1, 100, 150);  // on the rim
    EXPECT_EQ(Press(over), "---");
    EXPECT_EQ(Press(under), "PC-");
    Lift();
    Step();
    f().Of(over).Call(first_touch_only, false);
    // Two touches in one frame: the higher priority takes the lower device.
    Touches({{1, {100, 100}}, {2, {110, 100}}});
    EXPECT_DOUBLE_EQ(Real(over[touch_device_]), 1);
    EXPECT_DOUBLE_EQ(Real(under[touch_device_]), 2);
    // Held by device 2: first_touch_only releases it.
    f().Of(under).Call(first_touch_only, true);
    EXPECT_TRUE(IsUndefined(under[touch_device_]));
    EXPECT_DOUBLE_EQ(Real(over[touch_device_]), 1);
}

TEST_F(InputVerbsVirtual, AMomentaryButtonIsDownForTheFrameOfCaptureOnly) {
    TouchPlayer();
    const kwl::Val b = Create();
    f().Of(f().Of(b).Call(rectangle, 0, 0, 50, 50)).Call(momentary, true);
    Step();
    // The same finger stays down for all four frames; the button still reports its release on the
    // second and then stays up until a new touch begins.
    const char* want[] = {"PC-", "--R", "---", "---"};
    for (const char* w : want) {
        Touch(1, 10, 10);
        EXPECT_EQ(Press(b), w);
    }
}

TEST_F(InputVerbsVirtual, PadsReportTheVerbsOfTheirSectors) {
    TouchPlayer();
    const kwl::Val b = Create();
    f().Of(b).Call(circle, 300, 300, 200);
    Step();
    struct Case {
        int type;  // 1 four-way, 2 eight-way, 3 hpad, 4 vpad
        int dx, dy;
        const char* on;
    };
    // Screen y grows downwards, so a negative dy points up. The eight-way edges lie 22.5 degrees
    // either side of an axis: atan(42 / 100) is 22.8 and adds "up", while atan(40 / 100) is 21.8
    // and does not. In the last row the distance of 30 is below the default minimum threshold of
    // 50.
    const Case cases[] = {
        {1, 100, -100, "up"},       // 45 degrees
        {1, 100, -97, "right"},     // just under 45
        {2, 100, -42, "right up"},  // 22.8: past the diagonal's edge
        {2, 100, -40, "right"},     // 21.8
        {2, -80, 80, "left down"},
        {3, 0, -80, "left"},        // straight up
        {3, 0, 80, "right"},        // straight down
        {4, -80, 0, "down"},        // straight left
        {4, 80, 0, "up"},           // straight right
        {1, 30, 0, ""},             // inside the dead zone
    };
    for (const Case& c : cases) {
        // The same button is retyped for each row; a type setter leaves the circle alone, so the
        // shape is set only once.
        switch (c.type) {
            case 1: f().Of(b).Call(dpad, "jump"_s, "left"_s, "right"_s, "up"_s, "down"_s, true); break;
            case 2: f().Of(b).Call(dpad, "jump"_s, "left"_s, "right"_s, "up"_s, "down"_s); break;
            case 3: f().Of(b).Call(hpad, "jump"_s, "left"_s, "right"_s); break;
            default: f().Of(b).Call(vpad, "jump"_s, "up"_s, "down"_s); break;
        }
        Touch(1, 300 + c.dx, 300 + c.dy);
        std::string on;
        for (const char* v : {"right", "left", "up", "down"}) {
            // Names are joined in the order right, left, up, down, so a row expecting two
            // directions must list them in that order.
            if (Verb(v)) on += on.empty() ? v : std::string(" ") + v;
        }
        EXPECT_EQ(on, c.on) << "type " << c.type << " at " << c.dx << "," << c.dy;
        // The click verb depends only on the touch being held, so it is on even in the dead zone
        // where no direction is.
        EXPECT_TRUE(Verb("jump"));
        // Without the lift, the next row's touch would be a slide of the one already held and not
        // a new capture.
        Lift();
        Step();
    }
}

TEST_F(InputVerbsVirtual, AThumbstickGivesAnAxisValuePerDirectionAndFollowDragsTheShape) {
    TouchPlayer();
    const kwl::Val b = Create();
    f().Of(f().Of(b).Call(circle, 300, 300, 200)).Call(thumbstick, "jump"_s, "left"_s, "right"_s, "up"_s, "down"_s);
    Step();
    Touch(1, 380, 310);
    // Each direction verb applies the thresholds to its own axis: (80 - 50) / (100 - 50) = 0.6 to
    // the right, while the 10 downwards stays under the minimum and gives 0.
    EXPECT_NEAR(Value("right"), 0.6, 1e-9);
    EXPECT_DOUBLE_EQ(Value("down"), 0);
    EXPECT_DOUBLE_EQ(Value("left"), 0);
    const double length = std::hypot(Num(b, get_x), Num(b, get_y));
    // get_x and get_y apply the thresholds to the whole distance instead: hypot(80, 10) is about
    // 80.6, giving a length of about 0.61 that keeps the 8 to 1 direction of the touch. That is
    // why y is not zero here although the "down" verb is.
    EXPECT_NEAR(length, (std::hypot(80, 10) - 50) / 50, 1e-9);
    EXPECT_NEAR(Num(b, get_x) / Num(b, get_y), 8, 1e-9);
    Lift();
    Step();

    // Follow: a circle of radius 50 whose centre is 80 from the touch moves 30.
    const kwl::Val small = Create();
    f().Of(f().Of(f().Of(small).Call(circle, 600, 100, 50)).Call(follow, true)).Call(release_behavior, 2);
    f().Of(small).Call(priority, 2);
    Step();
    // This touch is 20 from the centre, inside the radius of 50, so the capture itself drags
    // nothing.
    Touch(1, 600, 120);
    Touch(1, 680, 100);
    // Only the excess over the radius is followed: 80 - 50 = 30, so the centre goes from 600 to
    // 630 and the left edge from 550 to 580.
    EXPECT_DOUBLE_EQ(Real(small[x_]), 630);
    EXPECT_DOUBLE_EQ(Real(small[left_]), 580);
    // Release behaviour 2 puts it back where it was placed.
    Lift();
    Step();
    EXPECT_DOUBLE_EQ(Real(small[x_]), 600);
    EXPECT_DOUBLE_EQ(Real(small[right_]), 650);
}

TEST_F(InputVerbsVirtual, ATouchpadFollowsMotionAndReferencePointsMeasureFromTheirPoints) {
    TouchPlayer();
    const kwl::Val pad = Create();
    f().Of(f().Of(pad).Call(rectangle, 0, 0, 400, 400)).Call(touchpad, "jump"_s, "left"_s, "right"_s, "up"_s, "down"_s);
    Step();
    Touch(1, 100, 100);  // no motion yet
    EXPECT_DOUBLE_EQ(Num(pad, get_x), 0);
    EXPECT_DOUBLE_EQ(Value("right"), 0);
    Touch(1, 180, 100);  // 80 to the right since the last frame
    // A touchpad measures the motion since the last frame against the thresholds, (80 - 50) / 50 =
    // 0.6. A finger that rests therefore gives 0 on the next frame, wherever it is.
    EXPECT_NEAR(Num(pad, get_x), 0.6, 1e-9);
    EXPECT_NEAR(Value("right"), 0.6, 1e-9);
    Touch(1, 180, 100);  // still again
    EXPECT_DOUBLE_EQ(Num(pad, get_x), 0);

    // A plain button measuring from where the touch began.
    f().Of(f().Of(pad).Call(button, "jump"_s)).Call(reference_point, 1);
    Touch(1, 240, 100);
    EXPECT_DOUBLE_EQ(Num(pad, get_x), 1);  // 140 from the start: past the outer threshold
    // An unknown reference point is reported when the tick measures.
    f().Of(pad).Call(reference_point, 9);
    // The setter accepts the value without complaint. Calling the tick directly lets ErrorOf catch
    // the message here and not inside a whole frame.
    EXPECT_EQ(ErrorOf([&] { f().Of(pad).Call(tick_); }), "Reference point type (9) not supported");
}

TEST_F(InputVerbsVirtual, EqualThresholdsGiveFullOutputPastTheDistanceAndNoneAtIt) {
    // With equal thresholds the usual ramp, (distance - minimum) / (maximum - minimum), would
    // divide by zero, so the output is a plain step: 0 at a distance of 60, 1 at 80.
    const kwl::Val b = TouchedThumbstick(60, 60);
    Touch(1, 260, 200);  // exactly at the threshold
    EXPECT_DOUBLE_EQ(Num(b, get_x), 0);
    EXPECT_DOUBLE_EQ(Value("right"), 0);
    Touch(1, 280, 200);
    EXPECT_DOUBLE_EQ(Num(b, get_x), 1);
    EXPECT_DOUBLE_EQ(Value("right"), 1);
}

TEST_F(InputVerbsVirtual, ReversedThresholdsGiveFullOutputNearTheCentreAndNoneFromTheMinimumOn) {
    // The ramp runs backwards, (distance - 100) / (50 - 100), held between 0 and 1: 75 gives 0.5
    // and 90 gives 0.2, while 20 would give 1.6 and becomes 1, and 130 would give -0.6 and becomes
    // 0.
    const kwl::Val b = TouchedThumbstick(100, 50);
    // Distance to the right of the centre; the whole output and the axis's.
    const struct {
        int distance;
        double output;
    } cases[] = {{20, 1}, {50, 1}, {75, 0.5}, {90, 0.2}, {100, 0}, {130, 0}};
    for (const auto& c : cases) {
        Touch(1, 200 + c.distance, 200);
        EXPECT_NEAR(Num(b, get_x), c.output, 1e-9) << c.distance;
        EXPECT_NEAR(Value("right"), c.output, 1e-9) << c.distance;
    }
}

TEST_F(InputVerbsVirtual, ChangingTheTouchPlayerReleasesEveryButton) {
    TouchPlayer();
    const kwl::Val keep = Create();
    const kwl::Val once = Create();
    f().Of(keep).Call(rectangle, 0, 0, 100, 100);
    f().Of(f().Of(once).Call(rectangle, 200, 0, 300, 100)).Call(release_behavior, 1);
    Step();
    Touches({{1, {50, 50}}, {2, {250, 50}}});
    EXPECT_EQ(Press(keep), "PC-");
    // The same player again changes nothing.
    f().Call(input_virtual_player_set_, Player(0));
    EXPECT_EQ(Press(keep), "PC-");
    f().Call(input_virtual_player_set_, Player(1));
    // The buttons are let go without a released frame: the text is "---" straight after the call,
    // not "--R".
    EXPECT_EQ(Press(keep), "---");
    EXPECT_TRUE(IsUndefined(keep[touch_device_]));
    // A change of player counts as a release for the release behaviour too, so the button set to 1
    // is destroyed.
    EXPECT_TRUE(IsTrue(once[destroyed_]));
    EXPECT_TRUE(kwl::Eq(State()[touch_player_], Player(1)));
}

TEST_F(InputVerbsVirtual, TheHistoryRecordsTouchPositionsNewestFirst) {
    TouchPlayer();
    const kwl::Val b = Create();
    f().Of(f().Of(b).Call(rectangle, 0, 0, 500, 500)).Call(record_history, true);
    // Eleven entries hold the current position and the ten frames before it, which is what a
    // measure over the full ten frames needs.
    EXPECT_DOUBLE_EQ(Real(f().Call(fn::array_length, f().Of(b).Call(get_history))), 11);
    Step();
    Touch(1, 100, 200);
    // The capture and the tick of the same frame both push.
    EXPECT_DOUBLE_EQ(Real(b[history_count_]), 2);
    // Both entries hold the same point, so the distance is 0 although the count is already 2.
    EXPECT_DOUBLE_EQ(Num(b, get_history_distance), 0);
    for (int i = 1; i <= 12; ++i) Touch(1, 100 + 3 * i, 200);
    kwl::Val h = f().Of(b).Call(get_history);
    // The twelve moves end at 100 + 36 = 136. The oldest of the eleven entries kept is ten moves
    // back, 136 - 30 = 106; earlier positions have dropped off the end.
    EXPECT_DOUBLE_EQ(Real(h[0][x]), 136);
    EXPECT_DOUBLE_EQ(Real(h[10][x]), 106);
    EXPECT_DOUBLE_EQ(Num(b, get_history_direction), 0);
    EXPECT_DOUBLE_EQ(Num(b, get_history_distance), 30);
    EXPECT_DOUBLE_EQ(Real(f().Of(b).Call(get_history_distance, 3)), 9);
    // Speed limits the frame count to the ten available, 30 / 10 = 3, where the distance measure
    // raises an error for a count that is too large.
    EXPECT_DOUBLE_EQ(Real(f().Of(b).Call(get_history_speed, 50)), 3);
    // A fractional count looks back over whole frames but divides by the number given: two frames
    // cover 6 pixels, and 6 / 2.5 = 2.4.
    EXPECT_DOUBLE_EQ(Real(f().Of(b).Call(get_history_speed, 2.5)), 6 / 2.5);
    for (int i = 1; i <= 3; ++i) Touch(1, 136, 200 - 5 * i);
    // Directions are in degrees counted anticlockwise from the right, so a falling y, which is
    // upwards on the screen, gives 90.
    EXPECT_DOUBLE_EQ(Real(f().Of(b).Call(get_history_direction, 2)), 90);

    EXPECT_EQ(ErrorOf([&] { f().Of(b).Call(get_history_direction, 0); }),
              "Number of sampling frames must be 1 or greater");
    EXPECT_EQ(ErrorOf([&] { f().Of(b).Call(get_history_distance, 11); }),
              "Number of sampling frames (11) cannot exceed INPUT_TOUCH_HISTORY_FRAMES (10)");

    // Letting go empties it but keeps the entries; off drops it.
    Lift();
    Step();
    EXPECT_DOUBLE_EQ(Real(b[history_count_]), 0);
    // The array is emptied in place, so a reference a caller took earlier stays valid but now
    // reads undefined positions.
    EXPECT_TRUE(kwl::Eq(f().Of(b).Call(get_history), h));
    EXPECT_TRUE(IsUndefined(h[0][x]));
    f().Of(b).Call(record_history, false);
    EXPECT_TRUE(IsUndefined(f().Of(b).Call(get_history)));
    // A live button without a history answers 0 for its speed; a destroyed one answers undefined.
    EXPECT_DOUBLE_EQ(Num(b, get_history_speed), 0);
}

TEST_F(InputVerbsVirtual, ADestroyedButtonAnswersItsFixedValues) {
    const kwl::Val b = Create();
    f().Of(b).Call(destroy);
    EXPECT_EQ(Press(b), "---");
    for (const kwl::VarAt& m : {kwl::VarAt(get_x), kwl::VarAt(get_touch_x), kwl::VarAt(get_touch_dy),
                                kwl::VarAt(get_touch_start_y)}) {
        EXPECT_DOUBLE_EQ(Real(f().Of(b).Call(m)), 0);
    }
    // On a destroyed button this setter returns undefined and not the button, so a further call
    // cannot be chained onto it.
    EXPECT_TRUE(IsUndefined(f().Of(b).Call(record_history, true)));
    EXPECT_TRUE(IsUndefined(f().Of(b).Call(get_history_direction)));
    EXPECT_TRUE(IsUndefined(f().Of(b).Call(get_history_speed)));
}

TEST_F(InputVerbsVirtual, DebugDrawLeavesTheAlphaAsItWas) {
    const kwl::Val b = Create();
    f().Of(b).Call(circle, 50, 50, 20);
    f().Call(fn::draw_set_alpha, 0.6);
    // Read back and not assumed to be 0.6, so the comparison does not depend on how precisely the
    // alpha is stored.
    const double before = Real(f().Call(fn::draw_get_alpha));
    f().Call(input_virtual_debug_draw);
    EXPECT_DOUBLE_EQ(Real(f().Call(fn::draw_get_alpha)), before);
    // The alpha is drawing state shared beyond this test, so it is put back to opaque for whatever
    // draws next.
    f().Call(fn::draw_set_alpha, 1);
}

}  // namespace
