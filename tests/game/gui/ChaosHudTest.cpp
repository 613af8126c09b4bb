// The chaos-mode HUD on the stand-in package: its modifier clock, the row's
// height, an arrival frame by frame with the alert it starts, and the row
// drawn resting and mid-arrival, read back from a surface.
#include <memory>
#include <string>
#include <vector>

#include "tests/game/CallRecord.h"
#include "tests/game/ScriptSwap.h"
#include "tests/game/StageDraw.h"

namespace {
std::vector<std::string>* g_chaosCalls = nullptr;
void HeardChaos(const char* name, kwl::Frame& f) {
    if (g_chaosCalls != nullptr) g_chaosCalls->push_back(gametest::DescribeCall(name, f));
}
}  // namespace

KWL_ROUTINE_NAMED(chaostest_Apply, "chaostest_Apply", 2) { HeardChaos("apply", *this); }
KWL_ROUTINE_NAMED(chaostest_Sfx, "chaostest_Sfx", 6) { HeardChaos("sfx", *this); }

namespace {

class ChaosHud : public StageDraw {
protected:
    void SetUp() override {
        StageDraw::SetUp();
        if (HasFatalFailure()) return;
        g_chaosCalls = &calls;
        global[g::pause_All] = 0;
        global[g::stageType] = 4;
        global[g::option_Chaos_Capacity] = 3;
        global[g::option_Chaos_Frequency] = 3;
        global[g::option_Chaos_Icons] = 1;
        global[g::modifier_Chaos_Forced] = 0;
        global[g::cutscene_Cinematic] = 0;
        global[g::player_Warping] = 0;
        hud = Create(-9999, -9999, a::oGUI_ChaosMode);
    }
    void TearDown() override {
        g_chaosCalls = nullptr;
        StageDraw::TearDown();
    }
    void Run(int kind, int subtype, int frames = 1) {
        for (int n = 0; n < frames; ++n) {
            for (auto each : frame->With(hud)) frame->Call(fn::event_perform, kind, subtype);
        }
    }
    void EndStep(int frames = 1) { Run(3, 2, frames); }
    void Icons(std::vector<double> values) {
        for (int j = 0; j < int(values.size()); ++j) Of(hud)[modifierIcon][j] = values[j];
    }
    // Whether the drawn row covers the pixel.
    bool Covered(int32_t s, int px, int py) {
        const uint32_t p = uint32_t(ToReal(frame->Call(surface_getpixel_ext, kwl::Frame::AssetRef(REF_SURFACE, s), px, py)));
        return (p >> 24) != 0;
    }
    int32_t DrawRow() { return DrawnOn(hud, 8, 75, 320, 180, SURFACE_RGBA8UNORM, 0); }
    Val hud;
    std::vector<std::string> calls;
};

// The clock first fires in the 210th running step and then every 420th
// (capacity 3, frequency 3), with the change sound, silent while a modifier
// is forced; it stands still while paused or in a calm stage, and with
// frequency 10 it fires in every step.
TEST_F(ChaosHud, ClockAppliesAModifierAtItsIntervals) {
    gametest::ScriptSwap apply(chaosMode_ApplyModifier, chaostest_Apply);
    gametest::ScriptSwap sfx(sfx_Play, chaostest_Sfx);
    Run(3, 0, 209);
    EXPECT_TRUE(calls.empty());
    Run(3, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"apply()", "sfx(361,101,0,0.4)"}));
    calls.clear();
    global[g::pause_All] = 1;
    Run(3, 0, 500);
    global[g::pause_All] = 0;
    global[g::stageType] = 3;
    Run(3, 0, 500);
    global[g::stageType] = 4;
    EXPECT_TRUE(calls.empty());
    global[g::modifier_Chaos_Forced] = 12;
    Run(3, 0, 419);
    EXPECT_TRUE(calls.empty());
    Run(3, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"apply()", "sfx(361,101,0,0)"}));
    calls.clear();
    global[g::option_Chaos_Frequency] = 10;
    Of(hud)[refreshTimer] = 1;
    Run(3, 0, 3);
    EXPECT_EQ(calls.size(), 6u);
}

// The row rises a pixel a frame to its resting height; switched off it sits
// 15 pixels low, as it does under a deeper menu page even when switched on,
// while a first menu page lets it rise even when switched off; cutscenes
// sink it to 45 pixels low.
TEST_F(ChaosHud, RowHeightFollowsWhatHidesIt) {
    struct Case {
        const char* name;
        double icons;
        double menuDepth;  // -1: no menu
        double cutscene;
        double from, to;
    };
    const Case cases[] = {
        {"shown", 1, -1, 0, 45, 44},        {"resting", 1, -1, 0, 0, 0},
        {"switched off", 0, -1, 0, 45, 15}, {"deeper menu page", 1, 1, 0, 10, 11},
        {"first menu page", 0, 0, 0, 10, 9}, {"cutscene", 1, -1, 1, 44, 45},
        {"cutscene, lowest", 1, -1, 1, 45, 45},
    };
    for (const Case& c : cases) {
        global[g::option_Chaos_Icons] = c.icons;
        global[g::cutscene_Cinematic] = c.cutscene;
        Val menu;
        if (c.menuDepth >= 0) {
            menu = Create(-9999, -9999, a::oMenu);
            Of(menu)[menuDepth] = c.menuDepth;
        }
        Of(hud)[offset_Y] = c.from;
        EndStep();
        EXPECT_EQ(Real(Of(hud)[offset_Y]), c.to) << c.name;
        if (c.menuDepth >= 0) frame->Call(fn::instance_destroy, menu);
    }
}

// A full arrival of 15 frames (16-pixel icons) keeps its geometry for 14 end
// steps; the 15th shifts the icons one place and starts the alert: half an
// interval, at least 120 frames.
TEST_F(ChaosHud, ArrivalShiftsTheIconsAndStartsTheAlert) {
    ASSERT_EQ(Real(Of(hud)[spriteOffset]), 15);
    ASSERT_EQ(Real(Of(hud)[centerDistance]), 133);
    for (double frequency : {3.0, 8.0}) {
        global[g::option_Chaos_Frequency] = frequency;
        Icons({9, 5, 6, 7, 8});
        Of(hud)[isActive] = 15;
        EndStep(14);
        EXPECT_EQ(Real(Of(hud)[isActive]), 1);
        EXPECT_EQ(Real(Of(hud)[modifierIcon][1]), 5);
        EndStep();
        EXPECT_EQ(Real(Of(hud)[isActive]), 0);
        const double shifted[] = {0, 9, 5, 6, 7};
        for (int j = 0; j < 5; ++j) EXPECT_EQ(Real(Of(hud)[modifierIcon][j]), shifted[j]) << j;
        EXPECT_EQ(Real(Of(hud)[textPrompt]), frequency == 3 ? 210 : 120);
    }
}

// Resting icons at x 145, 160 and 175 on row y 169 + offset_Y; a negative
// icon hides itself and every icon right of it; the menu's cursor marks the
// slot it describes. Mid-arrival (8 frames left)
// the incoming icon grows at x 145, 8 pixels low, and the row has slid 7
// pixels right.
TEST_F(ChaosHud, DrawsTheRowRestingAndMidArrival) {
    Of(hud)[isActive] = 0;
    Of(hud)[offset_Y] = 0;
    Icons({0, 2, 3, 4, 0});
    EndStep();
    int32_t s = DrawRow();
    for (int x : {145, 160, 175}) EXPECT_TRUE(Covered(s, x + 1, 170)) << x;
    EXPECT_FALSE(Covered(s, 192, 170));
    EXPECT_FALSE(Covered(s, 144, 170));
    EXPECT_FALSE(Covered(s, 150, 168));
    Icons({0, 2, -1, 4, 0});
    EndStep();
    s = DrawRow();
    EXPECT_TRUE(Covered(s, 146, 170));
    EXPECT_FALSE(Covered(s, 161, 170));
    EXPECT_FALSE(Covered(s, 176, 170));

    // With the menu open on the modifier row, the cursor marks resting slot
    // 1 at x 160 (where the hidden icon would be).
    Val menu = Create(-9999, -9999, a::oMenu);
    Of(menu)[menuDepth] = 0;
    Of(hud)[menuSlot] = 1;
    EndStep();
    EXPECT_TRUE(IsTrue(Of(hud)[drawMenu]));
    s = DrawRow();
    EXPECT_TRUE(Covered(s, 161, 170));
    EXPECT_FALSE(Covered(s, 176, 170));
    frame->Call(fn::instance_destroy, menu);
    EndStep();
    EXPECT_FALSE(IsTrue(Of(hud)[drawMenu]));

    Icons({5, 2, 3, 4, 0});
    Of(hud)[isActive] = 8;
    EndStep();
    s = DrawRow();
    EXPECT_FALSE(Covered(s, 146, 170));  // nothing resting at the first place
    EXPECT_TRUE(Covered(s, 153, 170));   // icon 1 slid to 152
    EXPECT_TRUE(Covered(s, 168, 170));   // icon 2 slid to 167
    EXPECT_TRUE(Covered(s, 146, 178));   // the incoming icon, at y 177, 7/15 of its size
    EXPECT_FALSE(Covered(s, 153, 186));
}

}  // namespace
