// The game's flow routines run in the runner on the stand-in package: the
// day and night key table, screen transitions, screen shake, timers and
// bonus-room checks, debug and number utilities, chaos modifiers with their
// magnetism and player scaling, timer texts and the room start tests.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Error.h"
#include "runner/object/Event_Dispatch.h"
#include "runner/object/Instance.h"
#include "runner/room/Room.h"
#include "runner/run/MainLoop.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"
#include "tests/game/BarePlayers.h"
#include "tests/game/ScriptSwap.h"
#include "tests/run/ConsoleCapture.h"
#include "tests/support/ReportsReturn.h"
#include "tests/support/InProcessRunner.h"

using namespace game;
namespace a = game::assets;

// Declared at global scope, so the calls below write these two names without the fn:: prefix that
// the other built-ins carry.
KWL_BUILTIN(instance_number);
KWL_BUILTIN(random_set_seed);

namespace {

// What the recorders saw.
struct Seen {
    std::vector<double> warps;  // WarpTo's target rooms
    // Holds the count of the latest call, while warps collects one entry per call. A test that
    // asks for warpArguments or sixthUndefined after several warps therefore learns about the last
    // one.
    int warpArguments = 0;
    bool sixthUndefined = false;
};
// The recorder routine stands outside the fixture and reaches the running test's Seen through this
// pointer. It is valid from SetUp to TearDown, and the recorder reads it without a null check, so
// it may be swapped in only while a test runs.
Seen* g_seen = nullptr;

}  // namespace

// Notes the call and returns without changing the room. That lets a test ask for warps between
// arbitrary room numbers and look at the transition afterwards. Argument numbers start at 0, so
// arg(5) is the sixth.
KWL_ROUTINE_NAMED(flowtest_WarpTo, "flowtest_WarpTo", 6) {
    g_seen->warps.push_back(ToReal(arg(0)));
    g_seen->warpArguments = argc();
    g_seen->sixthUndefined = IsUndefined(arg(5));
}
// Stands in for the room-entry script where a test counts a transition's
// frames alone.
KWL_ROUTINE_NAMED(flowtest_NoRoomEnter, "flowtest_NoRoomEnter", 2) {}

namespace {

using Swap = gametest::ScriptSwap;

// Gives each test a freshly loaded package, a started game, an open room and a frame to call
// routines from. Calls made through frame->With(x) run with x as self, which is how the tests run
// a routine as a certain instance.
class Flow : public ::testing::Test {
protected:
    void SetUp() override {
        // gtest builds a new fixture object for each test, so a static flag is what keeps the
        // subsystem set-up to one run per process. The rest of SetUp is repeated for each test.
        static bool initialised = false;
        if (!initialised) {
            Runner_InitSubsystems();
            initialised = true;
        }
        g_seen = &seen;
        m_package = BuildPackage(gametest::BarePlayers());
        Runner_Reset();
        ASSERT_TRUE(LoadPackageReportsReturn(m_package.data(), m_package.size())) << console.text;
        // As the script files bound them, before the boot script (which the
        // boot splash runs as the game starts) gives the run's globals their
        // defaults.
        m_justStartedPublished = IsMethod(global[g::room_JustStarted]);
        // From here on room_JustStarted can hold a plain value, which the line above had to get
        // ahead of. RoomStartTests uses the saved answer, so the two lines must keep this order.
        Runner_StartGame();
        // Starting the game may leave no room open. The boot room is then opened by hand, because
        // the frame below takes its instances from CurrentRoom.
        if (CurrentRoom == nullptr) Room_Start(a::rmBoot, true);
        ASSERT_NE(CurrentRoom, nullptr);
        frame = std::make_unique<kwl::Frame>("flowtest", CurrentRoom->activeHead, CurrentRoom->activeHead);
        // A fixed seed makes the random draws repeat from run to run. The chaos tests, which count
        // how often groups come up over thousands of rolls, would otherwise give different counts
        // each time.
        frame->Call(random_set_seed, 12345);
        m_savedRoom = Room_Current;
        // The run globals these routines read, as boot leaves them.
        global[g::frameCount] = 0;
        global[g::frameCount_Room] = 0;
        global[g::option_Gameplay_Hasty] = 0;
        global[g::modifier_Chaos_Forced] = 0;
        Error_ClearLast();
        // Errors reported during loading and boot are taken as the starting count, so Errors()
        // answers with what the test itself caused. Keep this after everything in SetUp that may
        // report.
        m_errors = Error_ReportCount();
    }
    // Runs even when an ASSERT ended SetUp early, hence the check for an open room. The frame was
    // built on the room's instances, so it goes before the room is ended. Room_Current and
    // g_EventSubtype are globals that some tests overwrite, and they are put back so that the next
    // test does not inherit them.
    void TearDown() override {
        g_EventSubtype = 0;
        Room_Current = m_savedRoom;
        frame.reset();
        if (CurrentRoom != nullptr) Room_End(false);
        Runner_Reset();
        Error_ClearLast();
        g_seen = nullptr;
    }

    // A new instance of an object; its create event runs.
    Val Create(int32_t object, double x = 0, double y = 0) {
        return frame->Call(fn::instance_create_depth, x, y, 0, object);
    }
    double Real(const In& v) { return ToReal(v); }
    std::string Text(const In& v) { return Value_GetText(v.ptr()); }
    double Length(const Val& v) { return Real(frame->Call(fn::array_length, v)); }
    // Turns a script array into plain numbers so that a whole row can be compared in one
    // expectation. Each element goes through ToReal, so the kind of a value is lost here; tests
    // that care about bool or asset references look at the element itself.
    std::vector<double> Numbers(Val array) {
        std::vector<double> out;
        for (int i = 0; i < int(Length(array)); ++i) out.push_back(ToReal(array[i]));
        return out;
    }
    double Count(int32_t object) { return Real(frame->Call(instance_number, object)); }
    int Errors() const { return Error_ReportCount() - m_errors; }

    kwl::GlobalScope global;
    ConsoleCapture console;
    Seen seen;
    std::vector<uint8_t> m_package;
    std::unique_ptr<kwl::Frame> frame;
    int32_t m_savedRoom = 0;
    int m_errors = 0;
    // Taken in SetUp between loading and starting the game, the one moment at which the test can
    // still see the routine under its global name.
    bool m_justStartedPublished = false;
};

// ---- day and night keys ----

TEST_F(Flow, DayNightTableRunsFromTheObjectsKeyRoundTheFixedKeysAndBack) {
    // The object's own values are all different (2 to 6), so a mixed-up column in con_sat_brt
    // would show. The day time is set to 0.5 because time 0 takes another path, which the second
    // half of the test covers.
    Val day = Create(a::oDayNight);
    for (auto d : frame->With(day)) {
        frame->self[colour_r] = 0;
        frame->self[colour_g] = 0;
        frame->self[colour_b] = 0;
        frame->self[con] = 2;
        frame->self[sat] = 3;
        frame->self[brt] = 4;
        frame->self[popS] = 5;
        frame->self[popT] = 6;
        // A table longer than a rebuild leaves.
        for (int i = 0; i < 40; ++i) frame->self[color][i][0] = 7;
        global[g::dayNight_Time] = 0.5;
        frame->Call(scr_SetDayNight);
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText();
    Val color = frame->Of(day)[names::color];
    Val shading = frame->Of(day)[con_sat_brt];
    // Row 0 is the object's key, rows 1 to 33 are the fixed keys and row 34 is the object's key
    // again, so the table closes on itself. That makes 35 rows, with number_of_key_times naming
    // the last index, 34. The 40 rows written beforehand must be gone, which shows that the
    // rebuild replaces the table.
    EXPECT_EQ(Length(color), 35);
    EXPECT_EQ(Real(frame->Of(day)[number_of_key_times]), 34);
    for (int row : {0, 34}) {
        EXPECT_EQ(Numbers(color[row]), (std::vector<double>{0, 0, 0})) << row;
        EXPECT_EQ(Numbers(shading[row]), (std::vector<double>{2, 3, 4, 5, 6})) << row;
    }
    EXPECT_EQ(Numbers(color[8]), (std::vector<double>{1, 1, 1}));  // 255 gives exactly 1
    // Colour channels are stored as fractions of 255, so 140 becomes 140 / 255, about 0.549. The
    // shading rows hold contrast values as given, in the order con, sat, brt, popS, popT.
    EXPECT_DOUBLE_EQ(Real(color[1][0]), 140.0 / 255);
    EXPECT_EQ(Numbers(shading[19]), (std::vector<double>{0.96, 1.2, -0.05, 0, 0}));
    EXPECT_EQ(Numbers(shading[33]), (std::vector<double>{1.1, 1, 0, 0.15, 0}));

    // Time 0: the object's key turns neutral, equal to the fixed row 8.
    global[g::dayNight_Time] = 0;
    for (auto d : frame->With(day)) frame->Call(scr_SetDayNight);
    color = frame->Of(day)[names::color];
    shading = frame->Of(day)[con_sat_brt];
    EXPECT_EQ(Length(color), 35);
    for (int row : {0, 8, 34}) {
        EXPECT_EQ(Numbers(color[row]), (std::vector<double>{1, 1, 1})) << row;
        EXPECT_EQ(Numbers(shading[row]), (std::vector<double>{1, 1, 0, 0, 1})) << row;
    }
}

// Overwriting the table with the number 0 makes the append index something that is not an array.
// The test pins that this is reported with its text and not quietly turned into a new array, so it
// reads Error_LastText where the other tests expect no errors.
TEST_F(Flow, AKeyAppendedToAnObjectWithoutATableIsARuntimeError) {
    Val day = Create(a::oDayNight);
    for (auto d : frame->With(day)) frame->self[color] = 0;
    for (auto d : frame->With(day)) frame->Call(scr_add_key_time, 1, 2, 3, 4, 5, 6, 7, 8);
    EXPECT_NE(std::string(Error_LastText()).find("trying to index variable that is not an array"), std::string::npos)
        << Error_LastText();
}

// ---- screen transitions ----

TEST_F(Flow, ScreenTransitionWithoutArgumentsConfiguresANewTransitionInstance) {
    Val t = frame->Call(screenTransition);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
    ASSERT_EQ(Count(a::oGUI_ScreenTransition), 1);
    EXPECT_EQ(Real(frame->Of(t)[object_index]), a::oGUI_ScreenTransition);
    EXPECT_EQ(Real(frame->Of(t)[x]), -9999);
    EXPECT_EQ(Real(frame->Of(t)[depth]), -10000 - 300);  // the "Screen" layer's depth, lowered
    EXPECT_EQ(Numbers(frame->Of(t)[transitionTime]), (std::vector<double>{28, 28}));
    EXPECT_EQ(Real(frame->Of(t)[transitionPause]), 6);
    EXPECT_EQ(Numbers(frame->Of(t)[transitionDir]), (std::vector<double>{0, 0}));
    EXPECT_EQ(Numbers(frame->Of(t)[transitionFrame]), (std::vector<double>{0, 0}));
    EXPECT_EQ(Numbers(frame->Of(t)[transitionMove]), (std::vector<double>{0, 0}));
    EXPECT_EQ(Numbers(frame->Of(t)[transitionAlphaFade]), (std::vector<double>{0, 0}));
    Val sprite = frame->Of(t)[transition][1];
    // An asset reference carries a type beside its index. Comparing the index alone would also
    // accept the plain number 2301 or an asset of another type.
    EXPECT_EQ(Value_RefType(sprite.get()), uint32_t(REF_SPRITE));
    EXPECT_EQ(Value_RefIndex(sprite.get()), 2301);
    // The covering half's value has to be the bool false and not the number 0. ToReal would give 0
    // for both, so the kind is checked separately.
    Val covering = frame->Of(t)[transitionAlpha][0];
    EXPECT_EQ(Value_Kind(covering.get()), VALUE_BOOL);
    EXPECT_FALSE(IsTrue(covering));
    EXPECT_EQ(Real(frame->Of(t)[transitionAlpha][1]), 1);
    EXPECT_EQ(Real(frame->Of(t)[fadeMusic]), -1);
    EXPECT_EQ(Real(frame->Of(t)[isActive]), 0);
    // The creation values stand where the call sets nothing.
    EXPECT_EQ(Numbers(frame->Of(t)[transitionWarpEase]), (std::vector<double>{0.145, 0.145}));
    EXPECT_EQ(Real(frame->Of(t)[warp]), -1);
    EXPECT_EQ(Real(frame->Of(t)[owMarker]), -4);
    // With no player about, the target stays a reference to the parent object pPlayer. The next
    // test creates players and sees the target change to a concrete object.
    Val target = frame->Of(t)[transitionTarget];
    EXPECT_EQ(Value_RefIndex(target.get()), a::pPlayer);  // no player instance in the room

    // A second call replaces the first.
    Val second = frame->Call(screenTransition, 10, 20, 3, undefined, undefined, 1, 2, 1, 2, 0.5, 0.25, 0.5, 1,
                             undefined, 0.75, 0.5);
    EXPECT_EQ(Count(a::oGUI_ScreenTransition), 1);
    EXPECT_FALSE(IsTrue(frame->Call(fn::instance_exists, t)));
    // The requested times lose two frames: 10 becomes 8 and 20 becomes 18. The same rule gives the
    // 0 and 8 frames of the test that prepares each kind with 2 and 10, and the halves of 8 and 4
    // in the frame-by-frame test.
    EXPECT_EQ(Numbers(frame->Of(second)[transitionTime]), (std::vector<double>{8, 18}));
    EXPECT_EQ(Numbers(frame->Of(second)[transitionFrame]), (std::vector<double>{1, 2}));
    EXPECT_EQ(Numbers(frame->Of(second)[transitionDir]), (std::vector<double>{1, 2}));
    EXPECT_EQ(Numbers(frame->Of(second)[transitionMove]), (std::vector<double>{0.5, 0.25}));
    EXPECT_EQ(Numbers(frame->Of(second)[transitionAlphaFade]), (std::vector<double>{1, 1}));
    EXPECT_EQ(Numbers(frame->Of(second)[transitionAlpha]), (std::vector<double>{1, 0.5}));
    EXPECT_EQ(Real(frame->Of(second)[isActive]), 0.5);
    EXPECT_EQ(Real(frame->Of(second)[fadeMusic]), 0.75);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// The ease depends on the kind of the covering half alone: 4 or 5 there gives 0.125 for both
// halves, while 4 on the uncovering half leaves 0.145. The hasty option switches the faster ease
// off, so 4 with hasty is back at 0.145.
TEST_F(Flow, BonusMaskKindsEaseFasterUnlessHastyAndTheTargetIsTheFirstPlayerInstance) {
    struct Case {
        double dirIn, dirOut;
        bool hasty;
        double ease;
    };
    for (Case c : {Case{4, 0, false, 0.125}, Case{5, 0, false, 0.125}, Case{4, 0, true, 0.145},
                   Case{0, 4, false, 0.145}, Case{3, 0, false, 0.145}}) {
        global[g::option_Gameplay_Hasty] = c.hasty;
        Val t = frame->Call(screenTransition, undefined, undefined, undefined, undefined, undefined, undefined,
                            undefined, c.dirIn, c.dirOut);
        EXPECT_EQ(Numbers(frame->Of(t)[transitionWarpEase]), (std::vector<double>{c.ease, c.ease})) << c.dirIn;
    }
    // Players: the first whose isPlayer is true names the target.
    Val notPlayer = Create(697);
    // This instance is created first and is not a player. If the target were picked by creation
    // order alone, 697 would come out below instead of 698.
    frame->Of(notPlayer)[isPlayer] = 0;
    frame->Of(notPlayer)[isTurtle] = 0;  // the transition picks the soul-link sprites by it
    Val player = Create(698);
    frame->Of(player)[isPlayer] = 1;
    Val t = frame->Call(screenTransition);
    EXPECT_EQ(Real(frame->Of(t)[transitionTarget]), 698);
    // A target without a player keeps the creation value.
    t = frame->Call(screenTransition, undefined, undefined, undefined, undefined, undefined, undefined, undefined,
                    undefined, undefined, undefined, undefined, undefined, undefined, a::oDayNight);
    EXPECT_EQ(Real(frame->Of(t)[transitionTarget]), a::pPlayer);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// Runs the two preparation routines directly, without steps, and compares the fields each one
// leaves. A single transition per kind goes through both halves, with the fields filled anew
// before each, so a value left by the covering half cannot pass as the work of the uncovering one.
TEST_F(Flow, EachKindPreparesItsHalves) {
    // What each half's set-up leaves: tBonusMask, tShapeMask, drawOffset,
    // scale, tDistance.
    struct Half {
        double bonusMask, shapeMask, drawOffset, scale, distance;
    };
    struct Case {
        double kind;
        Half in, out;
    };
    // Any number that no row expects would serve. Finding it afterwards proves that the routine
    // left the field alone.
    const double keep = -77;  // not written by the set-up
    // Kinds 1 and 2 travel, 340 sideways and 200 vertically. Kinds 4 and 5 put their own number
    // into the bonus mask while covering and 0 while uncovering. Kind 6 uses the shape mask in
    // both halves and scales the other way round, from 18 down to 0.5. Kind 8 leaves the preset
    // fields untouched and sets the distance to 0.
    const Case cases[] = {
        {0, {0, 0, 0, keep, 0}, {0, 0, 0, 1, 0}},
        {1, {keep, keep, 1, keep, 340}, {keep, 0, 1, 1, 340}},
        {2, {keep, keep, 1, keep, 200}, {keep, 0, 1, 1, 200}},
        {3, {keep, 0, 0, 0.8, 0}, {0, 0, keep, 18, 0}},
        {4, {4, 0, 0, 0.8, 0}, {0, 0, keep, 18, 0}},
        {5, {5, 0, 0, 0.8, 0}, {0, 0, keep, 18, 0}},
        {6, {0, 6, 0, 18, 0}, {0, 6, keep, 0.5, 0}},
        {7, {keep, 0, 0, 0.8, 0}, {0, 0, keep, 18, 0}},
        {8, {keep, keep, keep, keep, 0}, {keep, keep, keep, keep, 0}},
    };
    // Created before the loop because the transition kinds with a bonus mask write to a prompt
    // that is already there. The checks after the loop read what they left in it.
    Val prompt = Create(a::oGUI_ButtonPrompt);
    for (const Case& c : cases) {
        Val t = frame->Call(screenTransition, 2, 10, undefined, undefined, undefined, 3, 4, c.kind, c.kind, 1, 1);
        auto preset = [&] {
            for (auto s : frame->With(t)) {
                frame->self[tBonusMask] = keep;
                frame->self[tShapeMask] = keep;
                frame->self[drawOffset] = keep;
                frame->self[image_xscale] = keep;
                frame->self[image_yscale] = keep;
            }
        };
        auto check = [&](const Half& h, const char* half) {
            EXPECT_EQ(Real(frame->Of(t)[tBonusMask]), h.bonusMask) << c.kind << half;
            EXPECT_EQ(Real(frame->Of(t)[tShapeMask]), h.shapeMask) << c.kind << half;
            EXPECT_EQ(Real(frame->Of(t)[drawOffset]), h.drawOffset) << c.kind << half;
            // 0.8 has no exact binary form, so the scales are compared with single-precision
            // tolerance, unlike the whole numbers around them.
            EXPECT_FLOAT_EQ(Real(frame->Of(t)[image_xscale]), h.scale) << c.kind << half;
            EXPECT_FLOAT_EQ(Real(frame->Of(t)[image_yscale]), h.scale) << c.kind << half;
            EXPECT_EQ(Real(frame->Of(t)[tDistance]), h.distance) << c.kind << half;
        };
        preset();
        for (auto s : frame->With(t)) frame->Call(screenTransition_tInit_In);
        check(c.in, " in");
        // timeIn 2: a covering half of 0 frames, its steps divided by 1.
        EXPECT_EQ(Real(frame->Of(t)[tTimeRemaining]), 0);
        EXPECT_EQ(Real(frame->Of(t)[tAlphaPerFrame]), 1);
        EXPECT_EQ(Real(frame->Of(t)[tDistancePerFrame]), c.in.distance);
        EXPECT_EQ(Real(frame->Of(t)[drawIndex]), 3);
        EXPECT_EQ(Real(frame->Of(t)[tInit]), 1);
        // Covering starts one full distance away, at -340 across or -200 down, and moves towards
        // 0. The uncovering half below starts from 0 in both directions.
        EXPECT_EQ(Real(frame->Of(t)[progressX]), c.kind == 1 ? -340 : 0);
        EXPECT_EQ(Real(frame->Of(t)[progressY]), c.kind == 2 ? -200 : 0);
        preset();
        frame->Of(t)[isActive] = 1;
        for (auto s : frame->With(t)) frame->Call(screenTransition_tInit_Out);
        check(c.out, " out");
        // With a time of 10 the uncovering half lasts 8 frames, so the alpha step is 0.125 and the
        // distance step is 340 / 8 = 42.5 for kind 1 and 200 / 8 = 25 for kind 2.
        EXPECT_EQ(Real(frame->Of(t)[tTimeRemaining]), 8);
        EXPECT_EQ(Real(frame->Of(t)[tAlphaPerFrame]), 1.0 / 8);
        EXPECT_EQ(Real(frame->Of(t)[tDistancePerFrame]), c.out.distance / 8);
        EXPECT_EQ(Real(frame->Of(t)[drawIndex]), 4);
        EXPECT_EQ(Real(frame->Of(t)[progressX]), 0);
    }
    // The bonus-mask kinds prompted the on-screen button.
    Val sound = frame->Of(prompt)[promptType];
    EXPECT_EQ(Value_RefType(sound.get()), uint32_t(REF_SOUND));
    EXPECT_EQ(Value_RefIndex(sound.get()), 3);
    EXPECT_EQ(Real(frame->Of(prompt)[promptTimer]), 60);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Flow, TheWarpIsMadeOnceWithItsOverworldMarker) {
    Swap warpTo(WarpTo, flowtest_WarpTo);
    struct Case {
        int from, to;
        double marker;
        bool paused;
    };
    for (Case c : {Case{145, 124, 132543, true}, Case{144, 179, -4, true}, Case{163, 162, 139169, true},
                   Case{124, 5, -4, false}}) {
        // The music controller's paused flag says whether the music paused.
        if (Count(a::oMusic) == 0) Create(a::oMusic);
        Val music = frame->Call(fn::instance_find, a::oMusic, 0);
        // Cleared in each round, since one music object serves all cases. Otherwise a pause from
        // an earlier case would still be visible in the last one, which expects none.
        frame->Of(music)[music_Paused] = 0;
        // Written directly, without a room change, because the marker depends on the room the warp
        // leaves. TearDown puts the real value back.
        Room_Current = c.from;
        Val t = frame->Call(screenTransition);
        frame->Of(t)[warp] = c.to;
        frame->Of(t)[isActive] = 0.5;
        Val result;
        // The argument 1 asks for the warp alone. The routine answers 1, sets warp back to -1 as
        // done, and leaves tInit at 0, so the normal preparation of the uncovering half is still
        // to come.
        for (auto s : frame->With(t)) result = frame->Call(screenTransition_tInit_Out, 1);
        EXPECT_EQ(Real(result), 1);
        EXPECT_EQ(Real(frame->Of(t)[owMarker]), c.marker) << c.to;
        EXPECT_EQ(Real(frame->Of(music)[music_Paused]), c.paused ? 1 : 0) << c.to;
        EXPECT_EQ(Real(frame->Of(t)[warp]), -1);
        EXPECT_EQ(Real(frame->Of(t)[tInit]), 0);  // only the warp was asked for
        // The uncovering half does not warp again.
        frame->Of(t)[isActive] = 1;
        for (auto s : frame->With(t)) frame->Call(screenTransition_tInit_Out);
        EXPECT_EQ(seen.warps.back(), c.to);
    }
    // A repeated warp would record the same room again, and the check of the last entry inside the
    // loop would not notice. The total shows it: four cases must give four warps.
    EXPECT_EQ(seen.warps.size(), 4u);
    EXPECT_EQ(seen.warpArguments, 6);
    EXPECT_TRUE(seen.sixthUndefined);
    // A warp into the minigame rooms leaves the minigame first.
    global[g::mode_Minigame] = 3;
    Val t = frame->Call(screenTransition);
    frame->Of(t)[warp] = a::m0;
    for (auto s : frame->With(t)) frame->Call(screenTransition_tInit_Out, 1);
    EXPECT_EQ(Real(global[g::mode_Minigame]), 0);
    // Nothing pending: the warp-only call does nothing and answers 1.
    Val result;
    for (auto s : frame->With(t)) result = frame->Call(screenTransition_tInit_Out, 1);
    EXPECT_EQ(Real(result), 1);
    // The four cases plus the warp to m0. The warp-only call just before found warp at -1 and
    // added nothing.
    EXPECT_EQ(seen.warps.size(), 5u);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Flow, ATransitionCoversWarpsOnceAndUncoversFrameByFrame) {
    // Halves of 8 and 4 frames around a hold of 3; the level select's own
    // room entry is left out.
    Swap quiet(room_Enter, flowtest_NoRoomEnter);
    Val t = frame->Call(screenTransition, 10, 6, 3);
    // Kept as a bare number so that the instance can be looked up again each frame, including
    // after it has been destroyed.
    const int32_t id = Value_RefIndex(t.get());
    frame->Of(t)[warp] = a::sLevelSelect;
    // A warp with a return position goes straight to its room.
    frame->Of(t)[returnX] = 16;
    frame->Of(t)[returnY] = 16;
    std::vector<double> phases;
    int frames = 0;
    // An instance that has ended may still be found by its id while its flags say it is no longer
    // live, so both are checked.
    auto live = [&] {
        CInstance* inst = Instance_FindById(id);
        return inst != nullptr && (inst->instanceFlags & kInstNotLive) == 0;
    };
    // The limit of 100 frames ends the loop if the transition never finishes. The frame total at
    // the end then fails instead of the test hanging.
    while (frames < 100 && live()) {
        // Step and room change are separate calls, and one counted frame needs both. The
        // transition warps during the step.
        DoAStep();
        MainLoop_HandleRoomChange();
        ++frames;
        global[g::room_JustStarted] = 0;  // the stage manager's part after a room's first frame
        // The transition can end within the step just run. Its fields must not be read then, and
        // the frame in which it went is already counted.
        if (!live()) break;
        Val phase = frame->Of(t)[isActive];
        if (phases.empty() || phases.back() != Real(phase)) phases.push_back(Real(phase));
        if (Real(phase) == 1) EXPECT_EQ(Room_Current, a::sLevelSelect);  // warped while covered
    }
    EXPECT_EQ(Room_Current, a::sLevelSelect);
    EXPECT_EQ(phases, (std::vector<double>{0, 0.5, 1}));
    // That is 9 frames to cover, 4 to hold and 5 to uncover, 18 in all. A change to the two frames
    // taken off each time, or to the preparation frames, shows up here.
    EXPECT_EQ(frames, 1 + 8 + 1 + 3 + 1 + 4);  // each phase opens with its preparation frame
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- screen shake ----

TEST_F(Flow, ScreenShakeScalesByTheSettingPerAxis) {
    struct Case {
        double setting, amount, axis, h, v;
    };
    // The amount is scaled by the setting in tenths: 4 at setting 5 gives 2. Axis -1 writes both
    // directions, 1 the horizontal and 2 the vertical one, and other values such as 0 or 3 write
    // neither. The 9 put in beforehand makes an untouched direction visible, and setting 0 still
    // writes a 0.
    for (Case c : {Case{5, 4, -1, 2, 2}, Case{10, 3, 1, 3, 9}, Case{10, 3, 2, 9, 3}, Case{0, 8, -1, 0, 0},
                   Case{10, 5, 0, 9, 9}, Case{10, 5, 3, 9, 9}}) {
        global[g::screenShake_H] = 9;
        global[g::screenShake_V] = 9;
        global[g::option_Gameplay_Screenshake] = c.setting;
        frame->Call(screenShake, c.amount, c.axis);
        EXPECT_DOUBLE_EQ(Real(global[g::screenShake_H]), c.h) << c.axis;
        EXPECT_DOUBLE_EQ(Real(global[g::screenShake_V]), c.v) << c.axis;
    }
    Val mover = Create(a::oDayNight);
    frame->Of(mover)[speed_H] = 2;
    frame->Of(mover)[speed_V] = 6;
    // Without arguments the shake comes from the calling instance's own speed with its sign
    // turned, so 2 and 6 give -2 and -6. The call with 0, 0 below shows that given values take the
    // place of the speeds.
    for (auto s : frame->With(mover)) frame->Call(screenshake_Impact);
    EXPECT_DOUBLE_EQ(Real(global[g::screenShake_H]), -2);
    EXPECT_DOUBLE_EQ(Real(global[g::screenShake_V]), -6);
    frame->Call(screenshake_Impact, 0, 0);
    EXPECT_EQ(Real(global[g::screenShake_H]), 0);
    EXPECT_EQ(Real(global[g::screenShake_V]), 0);
}

// ---- timers and bonus rooms ----

TEST_F(Flow, TimerUtilities) {
    global[g::timer_StaggeredCreation] = 0;
    // The counter runs from 1 to 13 and then starts over at 1. A given argument takes the
    // counter's place: 20 lies beyond 13 and becomes 1, 5 stays 5, and the next plain call goes on
    // to 6.
    for (int expected : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1, 2}) {
        EXPECT_EQ(Real(frame->Call(timer_StaggerCreation)), expected);
    }
    EXPECT_EQ(Real(frame->Call(timer_StaggerCreation, 20)), 1);
    EXPECT_EQ(Real(frame->Call(timer_StaggerCreation, 5)), 5);
    EXPECT_EQ(Real(frame->Call(timer_StaggerCreation)), 6);

    struct Pad {
        double value;
        Val digits;
        const char* text;
    };
    // Two digits are the default and 3 is honoured, but 4 falls back to two, so 5 becomes 05.
    // Padding never shortens a number: 100 with two digits stays 100.
    for (const Pad& p : {Pad{7, undefined, "07"}, Pad{42, 2, "42"}, Pad{7, 3, "007"}, Pad{42, 3, "042"},
                         Pad{123, 3, "123"}, Pad{5, 4, "05"}, Pad{100, 2, "100"}}) {
        EXPECT_EQ(Text(frame->Call(get_Zeroes, p.value, p.digits)), p.text) << p.value;
    }

    // Six of these rooms clear the partial timer, and only while no checkpoint is set; room 51 is
    // the counterexample. Writing 99 before each call tells a cleared timer from one left alone.
    for (double room : {50, 79, 83, 25, 151, 173, 51}) {
        global[g::player_Checkpoint] = 0;
        global[g::timer_Part] = 99;
        frame->Call(clear_Timer, room);
        EXPECT_EQ(Real(global[g::timer_Part]), room == 51 ? 99 : 0) << room;
        global[g::player_Checkpoint] = 1;
        global[g::timer_Part] = 99;
        frame->Call(clear_Timer, room);
        EXPECT_EQ(Real(global[g::timer_Part]), 99) << room;
    }
    // The elapsed time depends on the clock, so no more than its sign can be checked.
    EXPECT_GE(Real(frame->Call(delta_Milliseconds)), 0);
}

TEST_F(Flow, BonusConditions) {
    struct Case {
        double condition, collectibles, enemies, met;
    };
    // Condition 21 is met once no collectibles are left, whatever the enemies, and 22 once no
    // enemies are left, whatever the collectibles. 23 and 24 are met with both still present, and
    // 25 is not met even with none of either.
    for (Case c : {Case{0, 3, 3, 1}, Case{21, 1, 0, 0}, Case{21, 0, 3, 1}, Case{22, 0, 1, 0}, Case{22, 3, 0, 1},
                   Case{23, 3, 3, 1}, Case{24, 3, 3, 1}, Case{25, 0, 0, 0}}) {
        // A condition is normally an object reference, so the table's number is wrapped in one.
        // The next line replaces it with a plain 0 for the case without a condition.
        global[g::Bonus_Condition] = frame->AssetRef(REF_OBJECT, int32_t(c.condition));
        if (c.condition == 0) global[g::Bonus_Condition] = 0;
        global[g::Bonus_Collectibles] = c.collectibles;
        global[g::Bonus_Enemies] = c.enemies;
        EXPECT_EQ(Real(frame->Call(bonus_ConditionMet)), c.met) << c.condition;
    }
}

// ---- debug and number utilities ----

TEST_F(Flow, DebugAndNumberUtilities) {
    Val timed = Create(a::oDayNight);
    // The routine works in pairs: the first call stores a start time in testTime, the second
    // prints the elapsed time and sets testTime to -1. Each instance has its own testTime, so both
    // calls must run on the same one.
    for (auto s : frame->With(timed)) frame->Call(speedTest);
    EXPECT_GT(Real(frame->Of(timed)[testTime]), 0);
    for (auto s : frame->With(timed)) frame->Call(speedTest);
    EXPECT_EQ(Real(frame->Of(timed)[testTime]), -1);
    EXPECT_TRUE(console.Has(":: EXECUTION TIME = ")) << console.text;
    EXPECT_TRUE(console.Has(" - oDayNight :: ")) << console.text;
    EXPECT_TRUE(console.Has("  |  ")) << console.text;
    // One text: the frame stamp, the text, then eight empty fields.
    global[g::frameCount] = 100;
    global[g::frameCount_Room] = 40;
    // The console already holds the timing output, so the comparison starts from this length and
    // covers exactly what msgbox adds.
    const size_t before = console.text.size();
    frame->Call(msgbox, "hello"_s);
    std::string line = "100 - 40  |  hello";
    for (int field = 0; field < 8; ++field) line += "  |  ";
    EXPECT_EQ(console.text.substr(before), line + "\n");
    for (auto s : frame->With(timed)) frame->Call(speedTest);
    EXPECT_GT(Real(frame->Of(timed)[testTime]), 0);
    Val reading;
    // The argument 0 makes the closing call hand back its reading as text. It needs the opening
    // call made just above.
    for (auto s : frame->With(timed)) reading = frame->Call(speedTest, 0);
    EXPECT_TRUE(IsString(reading));

    EXPECT_EQ(Real(frame->Call(objectCount, a::oGUI_ChaosMode)), 0);
    Create(a::oDayNight);
    // The argument may be an object or an instance: the object counts both oDayNight instances,
    // the instance counts as one.
    EXPECT_EQ(Real(frame->Call(objectCount, a::oDayNight)), 2);
    EXPECT_EQ(Real(frame->Call(objectCount, timed)), 1);

    struct Parity {
        double n, even;
    };
    // isOdd is the plain opposite of isEven, so 2.5, which is not even, counts as odd. The sign
    // plays no part.
    for (Parity p : {Parity{4, 1}, Parity{-4, 1}, Parity{0, 1}, Parity{3, 0}, Parity{-3, 0}, Parity{2.5, 0}}) {
        EXPECT_EQ(Real(frame->Call(isEven, p.n)), p.even) << p.n;
        EXPECT_EQ(Real(frame->Call(isOdd, p.n)), 1 - p.even) << p.n;
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- timer texts ----

TEST_F(Flow, TimerTextsPad) {
    global[g::fontParameters][1][1] = 7;
    Val hud = Create(a::oDayNight);
    global[g::timer_Full] = 0;
    global[g::timer_Part] = 3723456;
    global[g::array_SpeedrunTimes][2] = 1010;
    global[g::HUD_StageNumber] = 3;
    global[g::preload_GameTime][1] = 1000;
    frame->Of(hud)[file] = 1;
    auto texts = [&](int slot) {
        return Text(frame->Of(hud)[sHours][slot][0]) + ":" + Text(frame->Of(hud)[sMins][slot][0]) + ":" +
               Text(frame->Of(hud)[sSecs][slot][0]) + "." + Text(frame->Of(hud)[sFsecs][slot][0]);
    };
    struct Case {
        double source;
        const char* text;
        double time;
    };
    // A source replaces the 123 passed as time, and the stored milliseconds are rounded to whole
    // frames at 60 a second. 3723456 ms is 223407.36 frames, taken as 223407, which is 3723450 ms.
    // 1010 ms is 60.6 frames, taken as 61, which is 1016.67 ms and shows as .016.
    for (Case c : {Case{0, "00:00:00.000", 0}, Case{1, "01:02:03.450", 3723450},
                   Case{2, "00:00:01.000", 1000}, Case{5, "00:00:01.016", 61 / 0.06}}) {
        Val time;
        for (auto s : frame->With(hud)) time = frame->Call(timer_Format, 123, c.source, 1);
        EXPECT_DOUBLE_EQ(Real(time), c.time) << c.source;
        EXPECT_EQ(texts(1), c.text) << c.source;
        EXPECT_EQ(Real(frame->Of(hud)[sMins][1][1]), 14);
    }
    // Without a source the slot keeps adding.
    for (auto s : frame->With(hud)) frame->Call(timer_Format, 0, 0);
    for (auto s : frame->With(hud)) frame->Call(timer_Format, 3723456);
    EXPECT_EQ(texts(0), "01:02:03.456");
    for (auto s : frame->With(hud)) frame->Call(timer_Format, 360000000);
    EXPECT_EQ(texts(0), "101:02:03.456");  // hours are not wrapped
    // Hours, minutes, seconds and then the running total: 3723456 + 360000000 = 363723456.
    EXPECT_EQ(Numbers(frame->Of(hud)[timerArray][0]), (std::vector<double>{101, 2, 3, 363723456}));
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- room start tests ----

TEST_F(Flow, RoomStartTests) {
    struct Case {
        double room, run;
        Val useRun, frames, allowNegative;
        bool first, justStarted;
    };
    // The test is a strict less-than: a run count of 59 is within 60 frames and 60 is not. With
    // default arguments room frame 0 passes and 1 does not. A negative count fails unless it is
    // allowed; allowed, -1 passes a limit of 0 but not one of -1. room_JustStarted holds up to
    // frame 29 and accepts -1.
    const Case cases[] = {
        {0, 0, undefined, undefined, undefined, true, true},
        {1, 0, undefined, undefined, undefined, false, true},
        {29, 0, undefined, undefined, undefined, false, true},
        {30, 0, undefined, undefined, undefined, false, false},
        {-1, 0, undefined, undefined, undefined, false, true},
        {-1, 0, 0, 0, 1, true, true},
        {-1, 0, 0, -1, 1, false, false},
        {500, 59, 1, 60, 0, true, false},
        {0, 60, 1, 60, 0, false, false},
    };
    for (const Case& c : cases) {
        global[g::frameCount_Room] = c.room;
        global[g::frameCount] = c.run;
        Val first = frame->Call(room_FirstFrame, c.useRun, c.frames, c.allowNegative);
        EXPECT_EQ(Value_Kind(first.get()), VALUE_BOOL);
        EXPECT_EQ(IsTrue(first), c.first) << c.room << " " << c.run;
        // room_JustStarted takes no arguments, so it is compared only in the rows that use the
        // defaults. In the other rows the last column is not read.
        if (IsUndefined(c.useRun)) {
            EXPECT_EQ(IsTrue(frame->Call(room_JustStarted)), c.justStarted) << c.room;
        }
    }
    // The published global shares the routine's name.
    EXPECT_TRUE(m_justStartedPublished);
    EXPECT_TRUE(IsMethod(global[g::screenTransition]));
}

// ---- chaos modifiers ----

class Chaos : public Flow {
protected:
    // Capacity n, slots given as [id, group] pairs, one chaos HUD.
    void Slots(int capacity, const std::vector<std::pair<int, int>>& slots) {
        global[g::option_Chaos_Capacity] = capacity;
        // Replacing the whole array by a number first drops the rows of an earlier list. Without
        // this a shorter list would keep old modifiers at its end.
        global[g::modifier_Chaos_Active] = -1;
        for (size_t i = 0; i < slots.size(); ++i) {
            global[g::modifier_Chaos_Active][int(i)][0] = slots[i].first;
            global[g::modifier_Chaos_Active][int(i)][1] = slots[i].second;
        }
    }
    // A chaos HUD with room for the icons of `icons` - 2 slots.
    Val Hud(int icons = 7) {
        Val hud = Create(a::oGUI_ChaosMode);
        frame->Of(hud)[modifierIcon] = -1;
        for (int j = 0; j < icons; ++j) frame->Of(hud)[modifierIcon][j] = 0;
        frame->Of(hud)[spriteOffset] = 7;
        return hud;
    }
    // Walks the list's real length and not the capacity, so tests can also see the slots that lie
    // past the capacity.
    std::vector<double> Ids() {
        std::vector<double> ids;
        for (int i = 0; i < int(Length(global[g::modifier_Chaos_Active])); ++i) {
            ids.push_back(Real(global[g::modifier_Chaos_Active][i][0]));
        }
        return ids;
    }
};

TEST_F(Chaos, ModifierCheckAnswersOneOrMinusOne) {
    Slots(3, {{71, 30}, {12, 1}, {22, 4}, {52, 7}, {0, 0}});
    struct Case {
        double id, answer;
    };
    // Slot 3 lies past the capacity.
    const Case withHud[] = {{71, 1}, {12, 1}, {22, 1}, {52, -1}, {13, -1}, {0, -1}};
    // The slots are already filled here, yet every id answers -1: without a chaos HUD no modifier
    // counts as active.
    for (Case c : withHud) EXPECT_EQ(Real(frame->Call(modifier_Check, c.id)), -1) << "no HUD " << c.id;
    Hud();
    for (Case c : withHud) EXPECT_EQ(Real(frame->Call(modifier_Check, c.id)), c.answer) << c.id;
    // A second HUD changes nothing: its search starts where the first ended.
    Hud();
    for (Case c : withHud) EXPECT_EQ(Real(frame->Call(modifier_Check, c.id)), c.answer) << c.id;
    // An empty slot 0 hides the rest.
    global[g::modifier_Chaos_Active][0][0] = 0;
    EXPECT_EQ(Real(frame->Call(modifier_Check, 12)), -1);
    // A forced modifier (3 and 5 exist only so) counts once applied.
    global[g::modifier_Chaos_Forced] = 5;
    // Setting the forced id alone does not activate it. This call keeps the slots from rotating
    // and still writes the forced id into slot 0, where the check finds it.
    frame->Call(chaosMode_ApplyModifier, 0, 1);
    EXPECT_EQ(Real(frame->Call(modifier_Check, 5)), 1);
    EXPECT_EQ(Real(frame->Call(modifier_Check, 3)), -1);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Chaos, RotationKeepsCapacityAndGroupsApart) {
    Val hud = Hud();
    global[g::modifier_Chaos_Forced] = 0;
    for (int capacity : {1, 3, 5}) {
        global[g::option_Chaos_Capacity] = capacity;
        // Outside the menu a count clears that many slots, so each capacity starts from five empty
        // ones.
        frame->Call(chaosMode_ApplyModifier, 5);
        std::vector<double> previous = Ids();
        for (int round = 0; round < 60; ++round) {
            frame->Call(chaosMode_ApplyModifier);
            const std::vector<double> ids = Ids();
            // Must stop the test on failure, because the loops below index up to the fifth entry.
            // The list stays five long whatever the capacity.
            ASSERT_EQ(ids.size(), 5u);
            // The newest enters at the front, the rest move one back.
            for (int i = 1; i < capacity; ++i) EXPECT_EQ(ids[i], previous[i - 1]) << capacity;
            for (int i = capacity; i < 5; ++i) EXPECT_EQ(ids[i], 0) << capacity;  // past the capacity
            EXPECT_NE(ids[0], 0);
            for (int i = 0; i < capacity; ++i) {
                for (int j = i + 1; j < capacity; ++j) {
                    const double gi = Real(global[g::modifier_Chaos_Active][i][1]);
                    const double gj = Real(global[g::modifier_Chaos_Active][j][1]);
                    // The first rounds have not filled all slots yet, and several empty slots
                    // share the id 0, so empties are skipped.
                    if (ids[j] != 0) EXPECT_NE(ids[i], ids[j]);
                    // Group 30 may fill several slots at once, while any other group may hold just
                    // one. Testing gi is enough: if only the other slot is in group 30, the groups
                    // differ anyway.
                    if (gi != 30 && ids[j] != 0) EXPECT_NE(gi, gj) << ids[i] << " " << ids[j];
                }
            }
            // The HUD mirrors the slots and keeps the id that dropped off.
            const std::vector<double> icons = Numbers(frame->Of(hud)[modifierIcon]);
            for (int i = 0; i < capacity; ++i) EXPECT_EQ(icons[i], ids[i]);
            // The icon just past the capacity shows what left. At capacity 3, slots A, B, C become
            // N, A, B and the icons read N, A, B, C.
            EXPECT_EQ(icons[capacity], previous[capacity - 1]);
            EXPECT_EQ(Real(frame->Of(hud)[isActive]), 7);
            previous = ids;
        }
    }
    // keep: nothing enters, the HUD shows it is kept.
    const std::vector<double> kept = Ids();
    frame->Call(chaosMode_ApplyModifier, 0, 1);
    EXPECT_EQ(Ids(), kept);
    EXPECT_EQ(Real(frame->Of(hud)[isActive]), 2);
    // A forced modifier takes slot 0's id after every rotation, not its group.
    global[g::modifier_Chaos_Forced] = 3;
    frame->Call(chaosMode_ApplyModifier);
    EXPECT_EQ(Ids()[0], 3);
    EXPECT_NE(Real(global[g::modifier_Chaos_Active][0][1]), 0);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Chaos, EachNewModifierCarriesTheGroupOfItsIdRange) {
    // The ids each group draws from.
    const std::map<int, std::pair<int, int>> ranges = {{1, {11, 16}},  {4, {21, 22}},  {5, {31, 32}}, {6, {41, 42}},
                                                       {7, {51, 55}},  {10, {61, 63}}, {30, {71, 92}}};
    global[g::modifier_Chaos_Forced] = 0;
    // With a single slot the newest modifier is always in slot 0, so each round gives one id and
    // group to check.
    global[g::option_Chaos_Capacity] = 1;
    frame->Call(chaosMode_ApplyModifier, 5);
    // Hides the fixture's member of the same name within this test; here it counts how often each
    // group came up.
    std::map<int, int> seen;
    for (int round = 0; round < 6000; ++round) {
        frame->Call(chaosMode_ApplyModifier);
        const double id = Real(global[g::modifier_Chaos_Active][0][0]);
        const int group = int(Real(global[g::modifier_Chaos_Active][0][1]));
        auto range = ranges.find(group);
        // The next line reads through the iterator, so an unknown group has to end the test here.
        ASSERT_NE(range, ranges.end()) << "group " << group << " of " << id;
        ASSERT_TRUE(id >= range->second.first && id <= range->second.second) << "group " << group << " of " << id;
        ++seen[group];
    }
    EXPECT_EQ(seen.size(), ranges.size());
    // Rolls 1 to 3 give group 1 and 7 to 9 group 7: three times the odds of
    // the one-roll groups, less the repeats a single slot refuses.
    EXPECT_GT(seen[1], 2 * seen[4]);
    // The factor 2 leaves room below the expected three, since the draws are random and a refused
    // repeat costs the frequent groups more.
    EXPECT_GT(seen[7], 2 * seen[10]);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Chaos, TheMenuResizesTheListAndElsewhereACountClears) {
    Val hud = Hud();
    Slots(3, {{71, 30}, {12, 1}, {22, 4}, {52, 7}, {61, 10}});
    // Outside the menu's begin step: the first count slots are cleared.
    frame->Call(chaosMode_ApplyModifier, 2);
    // Clearing a count keeps the list's length and leaves the later rows where they are, even
    // those past the capacity of 3.
    EXPECT_EQ(Ids(), (std::vector<double>{0, 0, 22, 52, 61}));
    EXPECT_EQ(Real(global[g::option_Chaos_Capacity]), 3);

    Slots(3, {{71, 30}, {12, 1}, {22, 4}, {52, 7}, {61, 10}});
    Val menu = Create(a::oMenu);
    g_EventSubtype = 1;
    // The same routine resizes when it runs on the menu in its begin step, which event subtype 1
    // stands for; the argument is then the new capacity. The three slots inside the old capacity
    // are kept, while 52 and 61 beyond it are dropped and slot 3 starts empty. The icon list gets
    // two entries more than the capacity.
    for (auto m : frame->With(menu)) frame->Call(chaosMode_ApplyModifier, 4);
    EXPECT_EQ(Ids(), (std::vector<double>{71, 12, 22, 0}));
    EXPECT_EQ(Real(global[g::option_Chaos_Capacity]), 4);
    EXPECT_EQ(Numbers(frame->Of(hud)[modifierIcon]), (std::vector<double>{71, 12, 22, 0, 0, 0}));
    for (auto m : frame->With(menu)) frame->Call(chaosMode_ApplyModifier, 1);
    EXPECT_EQ(Ids(), (std::vector<double>{71}));
    EXPECT_EQ(Numbers(frame->Of(hud)[modifierIcon]), (std::vector<double>{71, 0, 0}));
    // Capacity 1: each rotation replaces the only modifier.
    g_EventSubtype = 0;
    frame->Call(chaosMode_ApplyModifier);
    EXPECT_EQ(Ids().size(), 1u);
    EXPECT_EQ(Numbers(frame->Of(hud)[modifierIcon])[1], 71);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

TEST_F(Chaos, ACapacityWithEveryCandidateTakenAddsNoneInsteadOfLoopingForever) {
    // Two icons more than the 28 slots, as in the other HUDs, so that the refresh has a place for
    // every slot.
    Val hud = Hud(30);
    // 28 slots, reachable only from an edited settings file, holding one
    // modifier of each closed group and every id of group 30: no candidate
    // can enter.
    std::vector<std::pair<int, int>> slots = {{11, 1}, {21, 4}, {31, 5}, {41, 6}, {51, 7}, {61, 10}};
    // Adds 22 ids to the six above, filling all 28 slots. A closed group is blocked by its one
    // member, but group 30 allows several, so each of its ids must be present.
    for (int id = 71; id <= 92; ++id) slots.push_back({id, 30});
    Slots(28, slots);
    const std::vector<double> before = Ids();
    for (int round = 0; round < 5; ++round) frame->Call(chaosMode_ApplyModifier);
    // The old modifiers neither move nor drop out when there is nothing to put in front.
    EXPECT_EQ(Ids(), before);
    EXPECT_TRUE(console.Has("no new modifier")) << console.text;
    // The HUD is still refreshed.
    EXPECT_EQ(Real(frame->Of(hud)[isActive]), 7);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

// ---- chaos magnetism and player scaling ----

TEST_F(Chaos, MagnetismPullsAndRepelsWithinRange) {
    struct Case {
        bool magnet, repel;
        double x1, y1, x2, y2;  // players
        double mH, mV;          // after one frame, from rest at (1000, 1000)
    };
    // A player at this position stands for one who is not there; the last magnet case uses it for
    // both and expects no pull.
    const double none = 9999;
    const Case cases[] = {
        {true, false, 1100, 1000, none, none, 0.4, 0},
        {true, false, 1320, 1000, none, none, 0, 0},      // 320 to the side: out of range
        {true, false, 1000, 1180, none, none, 0, 0},      // 180 below: out of range
        {true, false, 1000, 0, none, none, 0, -1.08},     // far above: clamped
        {true, false, 1200, 1000, 1100, 1000, 0.4, 0},    // the smaller x is the target
        {true, false, 1100, 1000, 1100, 1100, 0.4, 0.6},  // equal x: the second
        {true, false, none, none, none, none, 0, 0},      // no player
        {true, true, 1100, 1000, none, none, 0.4, 0},     // magnet wins
        {false, true, 1050, 1000, none, none, -0.3, 0},
        {false, true, 1090, 1000, none, none, 0, 0},
    };
    // A pull adds 0.4 sideways or 0.6 vertically in one frame, and a push is -0.3 away from a
    // player 50 to the right. Repelling reaches less far: at 90 it already does nothing, while the
    // magnet still pulls at 100. Vertical reach is uneven, with 180 below out of range and 1000
    // above still pulling.
    for (const Case& c : cases) {
        Val coin = Create(a::oCoin, 1000, 1000);
        frame->Of(coin)[chaos_Magnet] = c.magnet;
        frame->Of(coin)[chaos_Repel] = c.repel;
        frame->Of(coin)[mH] = 0;
        frame->Of(coin)[mV] = 0;
        for (auto s : frame->With(coin)) frame->Call(chaosMode_Magnetism, c.x1, c.y1, c.x2, c.y2);
        EXPECT_NEAR(Real(frame->Of(coin)[mH]), c.mH, 1e-9) << c.x1 << " " << c.y1;
        EXPECT_NEAR(Real(frame->Of(coin)[mV]), c.mV, 1e-9) << c.x1 << " " << c.y1;
        // The coin moves by its new speed in the same frame. The tolerance is wider than for the
        // speeds, enough for a coordinate near 1000 kept in single precision.
        EXPECT_NEAR(Real(frame->Of(coin)[x]), 1000 + c.mH, 1e-4);
        frame->Call(fn::instance_destroy, coin);
    }
    // Neither flag: the coin keeps drifting.
    Val coin = Create(a::oCoin, 1000, 1000);
    frame->Of(coin)[chaos_Magnet] = 0;
    frame->Of(coin)[chaos_Repel] = 0;
    frame->Of(coin)[mH] = 1;
    frame->Of(coin)[mV] = 0;
    // The player stands exactly on the coin, so any pull or push would have its best chance to
    // show; x still grows by just the coin's own speed of 1.
    for (auto s : frame->With(coin)) frame->Call(chaosMode_Magnetism, 1000, 1000, none, none);
    EXPECT_EQ(Real(frame->Of(coin)[x]), 1001);

    struct Scale {
        double sizeX, sizeY, playerX, playerY;
        Val horizontal;
        double scale;
    };
    // An undefined direction means horizontal and uses the player's X scale; 0 uses the Y scale.
    // When the general size on the asked axis is not 1, as with 1.5 or 0.5 here, the player scale
    // is left out and the value passed in, 1, comes back unchanged.
    for (const Scale& s : {Scale{1, 1, 2, 3, undefined, 2}, Scale{1, 1, 2, 3, 0, 3}, Scale{1.5, 1, 2, 3, 1, 1},
                           Scale{1, 0.5, 2, 3, 0, 1}}) {
        global[g::modifier_Chaos_SIZE_X] = s.sizeX;
        global[g::modifier_Chaos_SIZE_Y] = s.sizeY;
        global[g::modifier_Chaos_SIZE_PLAYER_X] = s.playerX;
        global[g::modifier_Chaos_SIZE_PLAYER_Y] = s.playerY;
        EXPECT_EQ(Real(frame->Call(chaosMode_ScalePlayer, 1, s.horizontal)), s.scale) << s.sizeX << s.sizeY;
    }
    EXPECT_EQ(Errors(), 0) << Error_LastText();
}

}  // namespace
