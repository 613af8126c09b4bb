// Gesture recognition from synthetic pointer sequences: each step sets the
// pointers, polls the input and runs recognition at a chosen clock time.
#include <gtest/gtest.h>

#include <math.h>

#include <map>
#include <string>
#include <vector>

#include "runner/code/Kwl.h"
#include "runner/input/Gesture.h"
#include "runner/input/IO_Internal.h"
#include "runner/object/Event_Dispatch.h"
#include "runner/room/Room.h"
#include "runner/run/Window.h"
#include "tests/input/InputTestSupport.h"
#include "tests/object/ObjectFixture.h"

using namespace kwl;
using objtest::Ev;
using objtest::Obj;

namespace {

// These are positions in the list SetUp gives to Load: oTouch comes first, oOther second.
// Reordering that list means changing them too.
constexpr int32_t kTouch = 0;   // local and global gesture events
constexpr int32_t kOther = 1;   // global tap and local dragging only

// The event maps the gestures made, by id.
std::vector<std::map<std::string, double>>& Maps() {
    // A map's id is its index here. Nothing is erased during a test, so an id stays good until
    // SetUp clears the list and ids start at 0 again.
    static std::vector<std::map<std::string, double>> maps;
    return maps;
}

struct Seen {
    std::string what;                   // "tap", "global tap", ...
    int32_t instance;
    std::map<std::string, double> map;  // the event's data
};

std::vector<Seen>& Events() {
    static std::vector<Seen> seen;
    return seen;
}

// Set while the runner's own services make the maps: the event reads its
// positions from the map as game code does.
bool g_runnerMaps = false;

// Runs inside the gesture event, while g_GestureEventData still holds the event's map id. It goes
// back to -1 afterwards, so the data has to be copied here.
void Note(const char* what, ZBObjectBase* self) {
    Seen s{what, static_cast<CInstance*>(self)->id, {}};
    if (g_runnerMaps) {
        s.map["event_data"] = g_GestureEventData;
        for (const char* key : {"posX", "posY", "rawposX", "rawposY", "guiposX", "guiposY", "tapcount"}) {
            s.map[key] = inputtest::Call("ds_map_find_value", {double(g_GestureEventData), key}).Real();
        }
    } else if (g_GestureEventData >= 0 && size_t(g_GestureEventData) < Maps().size()) {
        // An id outside the list leaves the map empty, and a later map.at() then throws and fails
        // the test.
        s.map = Maps()[size_t(g_GestureEventData)];
    }
    Events().push_back(s);
}

// The fake clock, in microseconds. It changes only in SetUp and Run, so gesture timing does not
// depend on the machine's speed.
int64_t g_now = 0;

}  // namespace

// The function name has to match the string SetUp gives to Load. SetUp builds names for subtypes 0
// up to kGestureKindCount - 1, so a new kind needs a line below.
#define NOTE_GESTURE(fn, text) \
    KWL_EVENT(fn) { Note(text, selfObject()); }

NOTE_GESTURE(kwl_Object_oTouch_Gesture_0, "tap")
NOTE_GESTURE(kwl_Object_oTouch_Gesture_1, "double tap")
NOTE_GESTURE(kwl_Object_oTouch_Gesture_2, "drag start")
NOTE_GESTURE(kwl_Object_oTouch_Gesture_3, "dragging")
NOTE_GESTURE(kwl_Object_oTouch_Gesture_4, "drag end")
NOTE_GESTURE(kwl_Object_oTouch_Gesture_5, "flick")
NOTE_GESTURE(kwl_Object_oTouch_Gesture_6, "pinch start")
NOTE_GESTURE(kwl_Object_oTouch_Gesture_7, "pinch in")
NOTE_GESTURE(kwl_Object_oTouch_Gesture_8, "pinch out")
NOTE_GESTURE(kwl_Object_oTouch_Gesture_9, "pinch end")
NOTE_GESTURE(kwl_Object_oTouch_Gesture_10, "rotate start")
NOTE_GESTURE(kwl_Object_oTouch_Gesture_11, "rotating")
NOTE_GESTURE(kwl_Object_oTouch_Gesture_12, "rotate end")
NOTE_GESTURE(kwl_Object_oOther_Gesture_3, "other dragging")
NOTE_GESTURE(kwl_Object_oOther_Gesture_64, "global tap")

namespace {

class Gestures : public objtest::Game {
protected:
    void SetUp() override {
        Game::SetUp();
        inputtest::EnsureRegistries();
        g_InputServices = InputServices{};
        g_InputServices.createNumberMap = [](int32_t count, const char* const* keys, const double* values) {
            std::map<std::string, double> m;
            for (int32_t i = 0; i < count; ++i) m.emplace(keys[i], values[i]);
            Maps().push_back(m);
            return int32_t(Maps().size() - 1);
        };
        // Returns false and keeps the old value if the key is already there. The id is used
        // directly as an index, so it has to come from createNumberMap.
        g_InputServices.addNumberToMap = [](int32_t map, const char* key, double value) {
            return Maps()[size_t(map)].emplace(key, value).second;
        };
        Maps().clear();
        Events().clear();
        // The settings are global and some tests change them, such as tapCount and dragTime, so
        // the defaults are restored before each test.
        g_GestureSettings = GestureSettings();
        g_now = 0;
        g_GestureClock = [] { return g_now; };
        IO_Init(nullptr, false, false);
        std::vector<Ev> touchEvents;
        for (int32_t k = 0; k < kGestureKindCount; ++k) {
            touchEvents.push_back({EVENT_GESTURE, k, "kwl_Object_oTouch_Gesture_" + std::to_string(k)});
        }
        ASSERT_TRUE(Load({
            {"oTouch", -1, touchEvents},
            {"oOther", -1, {{EVENT_GESTURE, 3, "kwl_Object_oOther_Gesture_3"},
                            {EVENT_GESTURE, 64, "kwl_Object_oOther_Gesture_64"}}},
        }));
        IO_Poll();
        m_touch = Box(kTouch, 0, 0, 1000, 1000);
        Box(kOther, 2000, 2000, 2001, 2001);  // under no finger: global events only
    }
    void TearDown() override {
        // Back to the recorded maps; otherwise Note in the next test would look up its ids with
        // ds_map_find_value.
        g_runnerMaps = false;
        Window_NoteClientSize(0, 0);
        Gesture_Shutdown();
        IO_Shutdown();
        g_GestureClock = nullptr;
        g_InputServices = InputServices{};
        Game::TearDown();
    }

    CInstance* Box(int32_t object, float left, float top, float right, float bottom) {
        CInstance* inst = Create(object);
        inst->bboxLeft = left;
        inst->bboxTop = top;
        inst->bboxRight = right;
        inst->bboxBottom = bottom;
        return inst;
    }

    // One step at time ms: the mouse at (x, y) with the left button down or up.
    std::vector<Seen> Mouse(int64_t ms, int32_t x, int32_t y, bool down) {
        IO_OnMouseMove(x, y);
        // Button events are sent only when the held state differs from down, so calls with down =
        // true at 0 and 100 ms make one press held for 100 ms, not two presses. Button 1 is index
        // 0 of buttonHeld.
        if (down && !g_IOMessage.buttonHeld[0]) IO_OnMouseButtonDown(1, x, y);
        if (!down && g_IOMessage.buttonHeld[0]) IO_OnMouseButtonUp(1, x, y);
        return Step(ms);
    }

    // One step at time ms with touch devices down at the given points.
    std::vector<Seen> Touches(int64_t ms, std::map<int32_t, std::pair<int32_t, int32_t>> down) {
        // Starts at 1 because device 0 is the mouse. A device left out of the map gets 0, so a
        // test lifts a finger by not naming it.
        for (int32_t d = 1; d < kIODeviceCount; ++d) {
            auto it = down.find(d);
            IO_DeviceButtonBits()[d] = it != down.end() ? 1 : 0;
        }
        IO_Poll();
        // Positions are set after the poll and before recognition, so Run works with this step's
        // points. A lifted finger gets no new position.
        for (const auto& [d, p] : down) IO_SetDeviceWindowPosition(d, p.first, p.second);
        return Run(ms);
    }

    std::vector<Seen> Step(int64_t ms) {
        IO_Poll();
        return Run(ms);
    }

    // Gesture_Process calls the events directly, and they reach Events() through Note. The list is
    // emptied first, so the returned copy holds this step's events alone, in firing order.
    std::vector<Seen> Run(int64_t ms) {
        Events().clear();
        g_now = ms * 1000;
        Gesture_Process();
        return Events();
    }

    // The first event of that name, or null.
    static const Seen* Find(const std::vector<Seen>& seen, const std::string& what) {
        // The result points into the vector passed in, so a test has to finish with it before
        // assigning the next step to the same vector.
        for (const Seen& s : seen) {
            if (s.what == what) return &s;
        }
        return nullptr;
    }

    static std::vector<std::string> Names(const std::vector<Seen>& seen) {
        std::vector<std::string> names;
        for (const Seen& s : seen) names.push_back(s.what);
        return names;
    }

    CInstance* m_touch = nullptr;
};

using Kinds = std::vector<std::string>;

TEST_F(Gestures, QuickPressAndReleaseIsOneTap) {
    EXPECT_TRUE(Mouse(0, 50, 50, true).empty());
    const std::vector<Seen> release = Mouse(50, 50, 50, false);
    ASSERT_EQ(Names(release), (Kinds{"tap", "global tap"}));
    EXPECT_EQ(release[0].map.at("tapcount"), 1);
    EXPECT_EQ(release[0].map.at("rawposX"), 50);
    EXPECT_EQ(release[0].map.at("touch"), 0);
    EXPECT_EQ(release[0].instance, m_touch->id);
    EXPECT_TRUE(Mouse(200, 50, 50, false).empty());
    EXPECT_EQ(g_GestureEventData, -1) << "outside gesture events";
}

// With the services the runner installs, a tap's map is a data-structure
// map whose positions are in room space (the room shown at twice the
// window's size) and GUI space, and the instances under it are those whose
// collision shape holds the point: the one with a box and no sprite has none.
TEST_F(Gestures, TheRunnersServicesMapTheTapAndHitByCollisionShape) {
    // These replace the recording map functions from SetUp, so g_runnerMaps has to be switched on
    // with them for Note to find the data.
    Run_InstallInputServices();
    g_runnerMaps = true;
    ASSERT_NE(CurrentRoom, nullptr);
    // Half the room's size makes one window pixel two room units: the tap at (50, 40) should read
    // as posX 100 and posY 80.
    Window_NoteClientSize(CurrentRoom->width / 2, CurrentRoom->height / 2);
    EXPECT_TRUE(Mouse(0, 50, 40, true).empty());
    const std::vector<Seen> release = Mouse(50, 50, 40, false);
    ASSERT_EQ(Names(release), (Kinds{"global tap"}));
    const std::map<std::string, double>& map = release[0].map;
    EXPECT_GE(map.at("event_data"), 0);
    EXPECT_EQ(map.at("posX"), 100);
    EXPECT_EQ(map.at("posY"), 80);
    EXPECT_EQ(map.at("rawposX"), 50);
    EXPECT_EQ(map.at("rawposY"), 40);
    EXPECT_EQ(map.at("guiposX"), 50);
    EXPECT_EQ(map.at("guiposY"), 40);
    EXPECT_EQ(map.at("tapcount"), 1);  // added to the made map
    EXPECT_EQ(g_GestureEventData, -1);
}

// Both changes come before the first poll, so recognition never sees the button held. The step at
// 300 ms rules out a tap that is merely delayed.
TEST_F(Gestures, PressAndReleaseBetweenPollsCreatesNothing) {
    IO_OnMouseButtonDown(1, 5, 5);
    IO_OnMouseButtonUp(1, 5, 5);
    EXPECT_TRUE(Step(0).empty());
    EXPECT_TRUE(Step(300).empty());
}

// The second press is 2 pixels away and 50 ms after the first release. Its release still counts as
// a tap, with tapcount 2, and the double tap follows the local and global taps.
TEST_F(Gestures, SecondTapCloseByIsADoubleTap) {
    Mouse(0, 50, 50, true);
    Mouse(50, 50, 50, false);
    EXPECT_TRUE(Mouse(100, 52, 50, true).empty());
    const std::vector<Seen> second = Mouse(140, 52, 50, false);
    ASSERT_EQ(Names(second), (Kinds{"tap", "global tap", "double tap"}));
    EXPECT_EQ(second[0].map.at("tapcount"), 2);
}

TEST_F(Gestures, TapCountOffGivesADoubleTapWithoutASecondTap) {
    g_GestureSettings.tapCount = false;
    Mouse(0, 50, 50, true);
    EXPECT_TRUE(Mouse(50, 50, 50, false).empty()) << "the tap waits for a second press";
    EXPECT_TRUE(Mouse(100, 50, 50, true).empty());
    EXPECT_EQ(Names(Mouse(140, 50, 50, false)), (Kinds{"double tap"}));
}

// Time alone can start a drag: at 100 ms the held button gives nothing, at 200 ms a drag starts
// with rawdiffX 0. The later jump from x 100 to 150 gives a rawdiffX of 50, and the release 16 ms
// after it is fast enough for a flick.
TEST_F(Gestures, HoldingStillStartsADragAndAFastReleaseFlicks) {
    Box(kOther, 400, 400, 500, 500);  // away from the finger
    Mouse(0, 100, 100, true);
    EXPECT_TRUE(Mouse(100, 100, 100, true).empty());
    const std::vector<Seen> start = Mouse(200, 100, 100, true);
    ASSERT_EQ(Names(start), (Kinds{"drag start"}));
    EXPECT_EQ(start[0].map.at("rawdiffX"), 0);
    EXPECT_TRUE(Mouse(300, 100, 100, true).empty()) << "no dragging while still";
    const std::vector<Seen> drag = Mouse(316, 150, 100, true);
    ASSERT_EQ(Names(drag), (Kinds{"dragging"}));
    EXPECT_EQ(drag[0].map.at("rawdiffX"), 50);
    EXPECT_EQ(drag[0].map.at("rawstartposX"), 100);
    const std::vector<Seen> end = Mouse(332, 150, 100, false);
    ASSERT_EQ(Names(end), (Kinds{"drag end", "flick"}));
    EXPECT_EQ(end[0].map.at("isflick"), 1);
}

// The flick limit is exclusive: 192 pixels are 2 inches, and with one second between the last move
// and the release the speed just equals the limit, so isflick stays 0.
TEST_F(Gestures, ReleaseAtExactlyTheFlickSpeedIsNoFlick) {
    Mouse(0, 0, 100, true);
    Mouse(200, 0, 100, true);                  // drag start
    Mouse(1200, 192, 100, true);               // 192 pixels: 2 inches at 96 dpi
    const std::vector<Seen> end = Mouse(2200, 192, 100, false);  // one second later
    ASSERT_EQ(Names(end), (Kinds{"drag end"}));
    EXPECT_EQ(end[0].map.at("isflick"), 0);
}

TEST_F(Gestures, InstancesArriveUnderADragOnlyAtItsStart) {
    CInstance* other = Box(kOther, 400, 400, 500, 500);
    Mouse(0, 100, 100, true);
    Mouse(200, 100, 100, true);  // drag start: other is not under the finger
    // The box now reaches from 0 to 500 and does contain (120, 100). oOther handles dragging, so
    // "other dragging" would show up if instances were looked up again during the drag.
    other->bboxLeft = other->bboxTop = 0;
    EXPECT_EQ(Names(Mouse(216, 120, 100, true)), (Kinds{"dragging"}));
}

// Scales are ratios of finger distance. The pinch start is reported at distance 160, and the next
// step's 180 gives 180 / 160 = 1.125. Both scales agree there because the previous step is also
// the start.
TEST_F(Gestures, FingersMovingApartPinchOut) {
    Touches(0, {{1, {100, 100}}, {2, {200, 100}}});
    Touches(20, {{1, {80, 100}}, {2, {220, 100}}});  // 0.2 inch each, apart: a pinch starts
    std::vector<Seen> seen = Touches(40, {{1, {70, 100}}, {2, {230, 100}}});
    const Seen* start = Find(seen, "pinch start");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->map.at("relativescale"), 1);
    EXPECT_EQ(start->map.at("rawmidpointX"), 150);
    EXPECT_EQ(start->map.at("touch1"), 1);
    seen = Touches(60, {{1, {60, 100}}, {2, {240, 100}}});
    const Seen* out = Find(seen, "pinch out");
    ASSERT_NE(out, nullptr);
    EXPECT_NEAR(out->map.at("relativescale"), 180.0 / 160.0, 1e-5);
    EXPECT_NEAR(out->map.at("absolutescale"), 180.0 / 160.0, 1e-5);
    EXPECT_EQ(Find(seen, "pinch in"), nullptr);
    seen = Touches(80, {{1, {60, 100}}});  // one finger lifts
    const Seen* end = Find(seen, "pinch end");
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->map.at("relativescale"), 1);
    EXPECT_EQ(end->map.at("absolutescale"), 1);
    EXPECT_EQ(end->map.at("midpointX"), 150) << "the start midpoint";
}

TEST_F(Gestures, TurningFingersStartARotateThatCrossesZeroSmoothly) {
    // The pair turns one degree per 20 ms about (300, 300), from 10 degrees
    // on one side of straight down to 12 on the other.
    auto at = [](int deg) {
        const double a = deg * M_PI / 180.0;
        // At 0 degrees the fingers are at (300, 200) and (300, 400). Rounding to whole pixels
        // makes the real angle uneven: 10 degrees gives dx 17 and dy 98.
        const int32_t dx = int32_t(lround(100 * sin(a))), dy = int32_t(lround(100 * cos(a)));
        return std::map<int32_t, std::pair<int32_t, int32_t>>{{1, {300 - dx, 300 - dy}}, {2, {300 + dx, 300 + dy}}};
    };
    std::vector<std::string> all;
    double lastAbsolute = 0;
    for (int i = 0; i <= 22; ++i) {
        for (const Seen& s : Touches(i * 20, at(10 - i))) {
            if (s.what.rfind("rotat", 0) != 0) continue;
            all.push_back(s.what);
            if (s.what == "rotating") {
                // Steps are about one degree, so 3 leaves room for pixel rounding, while a wrap at
                // zero would show as a jump of nearly 360.
                EXPECT_LT(fabs(s.map.at("absoluteangle") - lastAbsolute), 3.0) << "step " << i;
                lastAbsolute = s.map.at("absoluteangle");
            }
        }
    }
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front(), "rotate start");
    // The pair turns 22 degrees in total, so the last absolute angle has to be clearly negative
    // even if the rotation is recognised some steps late.
    EXPECT_LT(lastAbsolute, -3.0);
}

TEST_F(Gestures, SettingsBuiltinsAndNoGestureObjects) {
    // The built-in takes seconds and the setting holds microseconds: 0.25 becomes 250000 and reads
    // back as 0.25.
    inputtest::Call("gesture_drag_time", {0.25});
    EXPECT_EQ(g_GestureSettings.dragTime, 250000);
    EXPECT_EQ(inputtest::Call("gesture_get_drag_time").Real(), 0.25);
    inputtest::Call("gesture_flick_speed", {3.5});
    EXPECT_EQ(inputtest::Call("gesture_get_flick_speed").Real(), 3.5);
    inputtest::Call("gesture_tap_count", {0.0});
    EXPECT_EQ(inputtest::Call("gesture_get_tap_count").Real(), 0);
    inputtest::Call("gesture_rotate_angle", {inputtest::Val("x")});
    EXPECT_NE(inputtest::LastError().find("(ZBGF)"), std::string::npos);
}

}  // namespace
