// The in-stage HUD on the stand-in package: its end step's timers, slides
// and bars, and what its two GUI draw events draw (assist icons, cinematic
// bars), read back from a surface.
#include <string>
#include <vector>

#include "tests/game/StageDraw.h"

KWL_BUILTIN(instance_find);

namespace {

class Hud : public StageDraw {
protected:
    void SetUp() override {
        StageDraw::SetUp();
        if (HasFatalFailure()) return;
        hud = frame->Call(instance_find, Obj(a::oGUI_BehindTransition), 0);
        if (!IsTrue(frame->Call(fn::instance_exists, hud))) hud = Create(0, 0, a::oGUI_BehindTransition);
        global[g::room_JustStarted] = 0;
        global[g::frameCount_Room] = 100;
        global[g::option_Debug_Presentation] = 0;
        global[g::stageType] = 4;
        global[g::timer_Stop] = 0;
        global[g::timer_Full] = 0;
        global[g::timer_Part] = 0;
        global[g::cutscene_Cinematic] = 0;
        global[g::option_Gameplay_Speedrun_Game] = 0;
        global[g::option_Gameplay_Speedrun_Stage] = 0;
        global[g::option_Assist_GameSpeed] = 5;
        for (kwl::Global* o : kOptions) global[*o] = 0;
    }
    void RunEndStep() {
        for (auto each : frame->With(hud)) frame->Call(fn::event_perform, 3, 2);
    }
    uint32_t Argb(int32_t s, int px, int py) {
        const uint32_t p = uint32_t(ToReal(frame->Call(surface_getpixel_ext, kwl::Frame::AssetRef(REF_SURFACE, s), px, py)));
        return (p & 0xFF000000u) | (p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF);
    }
    static constexpr kwl::Global* kOptions[] = {
        &g::option_Assist_Checkpoint_Create, &g::option_Assist_Heal_Create,      &g::option_Assist_StageSkip,
        &g::option_Assist_Infinite_Jump,     &g::option_Assist_Invincibility_Player, &g::option_Assist_SoulLink,
        &g::option_Assist_Checkpoint_Remove, &g::option_Assist_Heal_Remove,      &g::option_Assist_Retry_Remove,
        &g::option_Assist_Death_Collectible, &g::option_Assist_Death_Enemy};
    Val hud;
};

TEST_F(Hud, TimersRunStopAndHoldByStopFlagAndTheRoomsFirstFrames) {
    struct Case {
        const char* name;
        double stop, frameCount, justStarted;
        double full, part;  // after one end step, from 1000 / 1000
    };
    const double tick = 1000.0 / 60;
    const Case cases[] = {
        {"running", 0, 100, 0, 1000 + tick, 1000 + tick},
        {"stage stopped", 1, 100, 0, 1000 + tick, 1000},
        {"both stopped", 2, 100, 0, 1000, 1000},
        {"opening frames", 0, 20, 0, 1000, 1000},
        {"first frame", 0, 0, 1, 1000, 1000},
    };
    for (const Case& c : cases) {
        global[g::timer_Stop] = c.stop;
        global[g::frameCount_Room] = c.frameCount;
        global[g::room_JustStarted] = c.justStarted;
        global[g::timer_Full] = 1000;
        global[g::timer_Part] = 1000;
        for (auto each : frame->With(hud)) {
            frame->Call(timer_Format, 1000, 0, 0);
            frame->Call(timer_Format, 1000, 1, 1);
        }
        RunEndStep();
        EXPECT_NEAR(Real(global[g::timer_Full]), c.full, 1e-6) << c.name;
        EXPECT_NEAR(Real(global[g::timer_Part]), c.part, 1e-6) << c.name;
    }
}

TEST_F(Hud, BarsAndSlidesStayInRangeWhateverWasWritten) {
    Of(hud)[cinematicShift] = 9999;
    Of(hud)[drawOffset_Y3] = 30;
    Of(hud)[drawOffset_X3] = 0;
    RunEndStep();
    EXPECT_EQ(Real(Of(hud)[cinematicShift]), 0);
    EXPECT_EQ(Real(Of(hud)[drawOffset_Y]), 180);
    global[g::cutscene_Cinematic] = 1;
    RunEndStep();
    EXPECT_EQ(Real(Of(hud)[cinematicShift]), 0);
    global[g::cutscene_Cinematic] = 0;
    for (int n = 0; n < 40; ++n) RunEndStep();
    EXPECT_EQ(Real(Of(hud)[cinematicShift]), -19);
    // Stage type 3 brings the icons in from the 31st shown frame on.
    global[g::stageType] = 3;
    Of(hud)[drawOffset_X3] = 0;
    Of(hud)[drawOffset_Y3] = 30;
    for (int n = 0; n < 31; ++n) RunEndStep();
    EXPECT_EQ(Real(Of(hud)[drawOffset_Y3]), 29);
    // Presentation mode shows nothing and stops the count.
    global[g::option_Debug_Presentation] = 1;
    RunEndStep();
    EXPECT_FALSE(IsTrue(Of(hud)[drawTimers]));
    EXPECT_EQ(Real(Of(hud)[drawOffset_X3]), 31);
}

TEST_F(Hud, AssistIconsFillRowsOfSixFromTheRight) {
    RunEndStep();
    Of(hud)[drawOffset_Y3] = 0;
    const double half = Real(Of(hud)[spriteHalf]);
    const double step = Real(Of(hud)[spriteOffset]);
    const int right = int(320 - half - 1);
    const int bottom = int(175 - half + 4);
    const uint32_t icon = PlaceholderColour(a::kSpriteAssistIcons, 0) | 0xFF000000u;
    auto drawn = [&] { return DrawnOn(hud, 8, 75, 320, 180, SURFACE_RGBA8UNORM, 0); };
    // Nothing on: no icon.
    int32_t s = drawn();
    EXPECT_EQ(Argb(s, right + 2, bottom + 2) >> 24, 0u);
    // All twelve on: two full rows, the second one offset higher.
    global[g::option_Assist_GameSpeed] = 7;
    for (kwl::Global* o : kOptions) global[*o] = 1;
    s = drawn();
    for (int column = 0; column < 6; ++column) {
        EXPECT_EQ(Argb(s, int(right - column * step) + 2, bottom + 2), icon) << column;
        EXPECT_EQ(Argb(s, int(right - column * step) + 2, int(bottom - step) + 2), icon) << column;
    }
    EXPECT_EQ(Argb(s, int(right - 6 * step) + 2, bottom + 2) >> 24, 0u);
    // At a slide of exactly 20 no icon is drawn.
    Of(hud)[drawOffset_Y3] = 20;
    s = drawn();
    EXPECT_EQ(Argb(s, right + 2, bottom + 22) >> 24, 0u);
}

TEST_F(Hud, CinematicBarsDrawUnlessFullyHidden) {
    Of(hud)[cinematicShift] = -5;
    Of(hud)[drawOffset_X] = 150;
    Of(hud)[drawOffset_Y] = 175;
    Of(hud)[drawHardMode] = 0;
    int32_t s = DrawnOn(hud, 8, 64, 320, 180, SURFACE_RGBA8UNORM, 0);
    EXPECT_EQ(Argb(s, 160, 2) >> 24, 0xFFu);    // upper bar from y -5
    EXPECT_EQ(Argb(s, 160, 178) >> 24, 0xFFu);  // lower bar from y 175
    EXPECT_EQ(Argb(s, 160, 90) >> 24, 0u);      // nothing between
    Of(hud)[cinematicShift] = -19;
    s = DrawnOn(hud, 8, 64, 320, 180, SURFACE_RGBA8UNORM, 0);
    EXPECT_EQ(Argb(s, 160, 2) >> 24, 0u);
    EXPECT_EQ(Argb(s, 160, 178) >> 24, 0u);
}


// A black layer of the alpha drawn over a transparent target: the target's
// alpha blends as the colours do.
double Over(double below, double alpha) { return alpha * alpha + below * (1 - alpha); }

// The tag pause dims the whole screen, stepping its fade up by 0.2 (once past
// 0.7, then back to it) and down by 0.15; an invincible damage instance
// neither fades nor draws; two instances in a tag pause each lay their own
// dimming.
TEST_F(Hud, TagPauseDimsTheScreen) {
    Of(hud)[cinematicShift] = -100;
    Of(hud)[drawHardMode] = 0;
    auto alpha = [&] { return Argb(DrawnOn(hud, 8, 64, 320, 180, SURFACE_RGBA8UNORM, 0), 160, 90) >> 24; };
    Val d1 = Create(0, 0, a::oPlayer_Damage);
    Of(d1)[invincibility] = 1;
    Of(d1)[tagPause] = 1;
    Of(d1)[screenFade] = 0;
    Of(d1)[otherPlayer] = -4;
    EXPECT_EQ(alpha(), 0u);
    EXPECT_EQ(Real(Of(d1)[screenFade]), 0);
    Of(d1)[invincibility] = 0;
    const double fades[] = {0.2, 0.4, 0.6, 0.8, 0.7, 0.7};
    for (double f : fades) {
        const uint32_t a = alpha();
        EXPECT_NEAR(Real(Of(d1)[screenFade]), f, 1e-9);
        EXPECT_NEAR(a, Over(0, f) * 255, 2) << f;
    }
    Of(d1)[tagPause] = 0;
    alpha();
    EXPECT_NEAR(Real(Of(d1)[screenFade]), 0.55, 1e-9);
    Of(d1)[tagPause] = 1;
    Of(d1)[screenFade] = 0.3;
    Val d2 = Create(0, 0, a::oPlayer_Damage);
    Of(d2)[invincibility] = 0;
    Of(d2)[tagPause] = 1;
    Of(d2)[screenFade] = 0.3;
    Of(d2)[otherPlayer] = -4;
    EXPECT_NEAR(alpha(), Over(Over(0, 0.5), 0.5) * 255, 2);
}

// An open hard-mode sign dims the screen by how far its fade has come and
// moves its arrows' alphas toward the chosen side; a closed one draws
// nothing and its alphas stay.
TEST_F(Hud, HardModePanelShowsOnlyForAnOpenSign) {
    Of(hud)[cinematicShift] = -100;
    Val sign = Create(-100, -100, a::oHardMode);
    Of(hud)[drawHardMode] = 1;
    Of(sign)[screenFade] = 0;
    Of(sign)[option] = 1;
    Of(sign)[dAlpha] = 1;
    Of(sign)[tAlpha] = 0.5;
    auto corner = [&] { return Argb(DrawnOn(hud, 8, 64, 320, 180, SURFACE_RGBA8UNORM, 0), 2, 2) >> 24; };
    EXPECT_EQ(corner(), 0u);
    EXPECT_EQ(Real(Of(sign)[dAlpha]), 1);
    EXPECT_EQ(Real(Of(sign)[tAlpha]), 0.5);
    Of(sign)[isActive] = 1;
    EXPECT_NEAR(corner(), Over(0, 0.85) * 255, 2);
    EXPECT_NEAR(Real(Of(sign)[dAlpha]), 0.9, 1e-9);
    EXPECT_NEAR(Real(Of(sign)[tAlpha]), 0.6, 1e-9);
    Of(sign)[screenFade] = Of(sign)[screenFade_Max];
    EXPECT_EQ(corner(), 0u);
}
}  // namespace
