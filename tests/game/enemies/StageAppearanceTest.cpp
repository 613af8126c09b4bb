// Viraz and Ruzova met in ordinary stages, on the stand-in package: the Viraz
// that idles, splashes through water, flies off once seen and tumbles when a
// player runs into it; the Ruzova that faces the first player and runs off
// once it comes near. Their drawing is read back from the headless device;
// the scripts they hand work to are recorded.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/game/CallRecord.h"
#include "tests/game/StageDraw.h"

namespace {

std::vector<std::string> g_appearCalls;
std::map<std::string, Val> g_appearAnswers;

void Note(const char* name, kwl::Frame& f) {
    g_appearCalls.push_back(gametest::DescribeCall(name, f));
    auto answer = g_appearAnswers.find(name);
    if (answer != g_appearAnswers.end()) f.Return(answer->second);
}

}  // namespace

#define APPEAR_RECORDER(name) \
    KWL_ROUTINE_NAMED(appeartest_##name, "appeartest_" #name, 0) { Note(#name, *this); }

APPEAR_RECORDER(sfx_Play)
APPEAR_RECORDER(effect)
APPEAR_RECORDER(effect_Jump)
APPEAR_RECORDER(sound_Splash)
APPEAR_RECORDER(cutscene_SkipCheck)
APPEAR_RECORDER(object_Deflected)
APPEAR_RECORDER(squish_Set)

namespace {

constexpr int kBeginStep = 1, kStepEvent = 3, kOtherEvent = 7, kAnimationEnd = 7, kDrawEvent = 8;
constexpr double kIdle = 0, kWaiting = 1, kFlying = 2, kKnockedDown = 3;

class StageAppearance : public StageDraw {
protected:
    void SetUp() override {
        StageDraw::SetUp();
        if (HasFatalFailure()) return;
        g_appearCalls.clear();
        g_appearAnswers.clear();
        const std::pair<kwl::Script*, KwlRoutine> swapped[] = {
            {&sfx_Play, appeartest_sfx_Play},
            {&effect, appeartest_effect},
            {&effect_Jump, appeartest_effect_Jump},
            {&sound_Splash, appeartest_sound_Splash},
            {&cutscene_SkipCheck, appeartest_cutscene_SkipCheck},
            {&object_Deflected, appeartest_object_Deflected},
            {&squish_Set, appeartest_squish_Set},
        };
        for (const auto& [script, recorder] : swapped) swaps.push_back(std::make_unique<Swap>(*script, recorder));
        global[g::pause_All] = 0;
        global[g::room_JustStarted] = 0;
        global[g::gravity] = 0.27;
        global[g::layer_Objects_Front] = -50;
        global[g::waterType_Splash][0] = 255;
        global[g::waterType_Splash][1] = 65280;
    }
    void TearDown() override {
        swaps.clear();
        g_appearCalls.clear();
        g_appearAnswers.clear();
        StageDraw::TearDown();
    }
    // A stage Viraz in its flight with no speed of its own, showing a pose
    // that does not sway.
    Val Flying(double x, double y) {
        Val viraz = Create(x, y, a::oViraz_Fake);
        Of(viraz)[isActive] = kFlying;
        Of(viraz)[sprite_index] = Spr(a::kSpriteVirazFakeLand);
        return viraz;
    }
    // A player that can be thrown back, facing the given way.
    Val Runner(double x, double y, double facing) {
        Val p = Player(x, y, 0);
        Of(p)[state_DEFLECT_REMAINING] = 0;
        Of(p)[object_Direction] = facing;
        return p;
    }
    void Perform(const Val& inst, int kind, int subtype) {
        for (auto each : frame->With(inst)) frame->Call(fn::event_perform, kind, subtype);
    }
    void StepOf(const Val& viraz, int frames = 1) {
        for (int i = 0; i < frames; ++i) Perform(viraz, kStepEvent, 0);
    }
    std::string Number(double v) {
        char text[32];
        snprintf(text, sizeof text, "%g", v);
        return text;
    }
    std::string Splash(int type) {
        return Number(Real(frame->Call(fn::merge_color, global[g::waterType_Splash][type], 16777215, 0.1)));
    }
    bool Shows(const Val& inst, int32_t sprite) { return Eq(Of(inst)[sprite_index], Spr(sprite)); }
    // The instances of an object in the order the runner visits them.
    std::vector<double> VisitOrder(int32_t object) {
        std::vector<double> order;
        for (auto each : frame->With(Obj(object))) order.push_back(Real(frame->self[id]));
        return order;
    }

    std::vector<std::unique_ptr<Swap>> swaps;
};

// ---- the stage Viraz ----

TEST_F(StageAppearance, VirazIdlesInAnyRoomButTheOneWhereItWaitsToBeSeen) {
    Val idle = Create(100, 80, a::oViraz_Fake);
    EXPECT_EQ(V(idle, isActive), kIdle);
    EXPECT_EQ(V(idle, move_Direction), 1);
    EXPECT_DOUBLE_EQ(V(idle, hover_Timer_Max), 0.2);
    EXPECT_EQ(V(idle, hover_Timer_Speed), 1);
    EXPECT_EQ(V(idle, startY), 80);
    EXPECT_EQ(V(idle, state_SWIM_ID), -4);
    EXPECT_EQ(V(idle, canFly), 0);
    EXPECT_EQ(V(idle, sfx_Action), -1);

    // The room's third-boss director makes its falling stars as the room
    // starts, each with its trail of effects: the recorded effect answers
    // with one plain instance for them all, kept across the room change.
    Val trail = Create(-9999, -9999, a::oEffect);
    Of(trail)[persistent] = 1;
    g_appearAnswers["effect"] = trail;
    Room_End(false);
    Room_Start(a::s25, false);
    ASSERT_NE(CurrentRoom, nullptr);
    frame = std::make_unique<kwl::Frame>("stagetest", CurrentRoom->activeHead, CurrentRoom->activeHead);
    Val waiting = Create(100, 80, a::oViraz_Fake);
    EXPECT_EQ(V(waiting, isActive), kWaiting);
    EXPECT_TRUE(Shows(waiting, a::kSpriteVirazFakeFlight));
    EXPECT_EQ(V(waiting, image_xscale), -1);
    EXPECT_EQ(V(waiting, object_Direction), -1);
}

TEST_F(StageAppearance, VirazSwaysOnlyInItsFlyingPosesAndStandsStillWhilePaused) {
    struct Case {
        int32_t sprite;
        double canFly;
        bool sways;
    };
    const Case cases[] = {
        {a::kSpriteVirazFakeWings, 0, false}, {a::kSpriteVirazFakeWings, 1, true},
        {a::kSpriteVirazFakeFly, 0, true},    {a::kSpriteVirazFakeHover3, 0, true},
        {a::kSpriteVirazFakeTumble, 1, false}, {a::kSpriteVirazFakeIntro, 1, false},
    };
    for (const Case& c : cases) {
        Val viraz = Create(100, 80, a::oViraz_Fake);
        Of(viraz)[sprite_index] = Spr(c.sprite);
        Of(viraz)[canFly] = c.canFly;
        StepOf(viraz, 3);
        EXPECT_EQ(V(viraz, y) != 80, c.sways) << c.sprite << " " << c.canFly;
        EXPECT_EQ(V(viraz, x), 100);
        frame->Call(fn::instance_destroy, viraz);
    }
    for (kwl::Global* hold : {&g::pause_All, &g::room_JustStarted}) {
        Val viraz = Create(100, 80, a::oViraz_Fake);
        Of(viraz)[sprite_index] = Spr(a::kSpriteVirazFakeFly);
        Of(viraz)[squish_XScale] = 1.5;
        global[*hold] = 1;
        StepOf(viraz, 3);
        global[*hold] = 0;
        EXPECT_EQ(V(viraz, y), 80);
        EXPECT_EQ(V(viraz, squish_XScale), 1.5);
        frame->Call(fn::instance_destroy, viraz);
    }
}

TEST_F(StageAppearance, VirazFliesOffTheFirstStepItsOriginIsInView) {
    struct Case {
        double x;
        double cleared;
        double mode, xAfter;
    };
    const Case cases[] = {
        {400, 0, kWaiting, 400},  // outside the view
        {-5, 0, kWaiting, -5},    // its sprite reaches into the view, its origin does not
        {300, 0, kFlying, 300},
        {300, 1, kFlying, -9999},  // the stage was cleared before: out of sight
    };
    for (const Case& c : cases) {
        g_appearCalls.clear();
        g_appearAnswers["cutscene_SkipCheck"] = c.cleared;
        Val viraz = Create(c.x, 80, a::oViraz_Fake);
        Of(viraz)[isActive] = kWaiting;
        Of(viraz)[sprite_index] = Spr(a::kSpriteVirazFakeLand);
        StepOf(viraz);
        EXPECT_EQ(V(viraz, isActive), c.mode) << c.x;
        EXPECT_EQ(V(viraz, x), c.xAfter) << c.x;
        if (c.mode == kFlying) {
            EXPECT_EQ(g_appearCalls, std::vector<std::string>{"cutscene_SkipCheck(u,1)"});
            EXPECT_DOUBLE_EQ(V(viraz, speed_H), -2.175);
            EXPECT_DOUBLE_EQ(V(viraz, speed_V), 0.05);
            StepOf(viraz);
            EXPECT_NEAR(V(viraz, x), c.xAfter - 2.175, 1e-3);
            EXPECT_NEAR(V(viraz, y), 80.05, 1e-4);
        }
        frame->Call(fn::instance_destroy, viraz);
    }
}

TEST_F(StageAppearance, APlayerRunningIntoTheFlyingVirazKnocksItDownAndIsThrownBack) {
    struct Case {
        double playerX, facing;
        double side;  // the side the Viraz is pushed to
    };
    const Case cases[] = {
        {95, 1, 1},    // player on its left: pushed right
        {105, 1, -1},  // player on its right: pushed left
        {100, -1, -1}, // level: pushed the way the player faces
    };
    for (const Case& c : cases) {
        g_appearCalls.clear();
        Val viraz = Flying(100, 100);
        Val p = Runner(c.playerX, 100, c.facing);
        StepOf(viraz);
        EXPECT_EQ(V(viraz, isActive), kKnockedDown) << c.playerX;
        EXPECT_EQ(V(viraz, speed_H), 1.5 * c.side) << c.playerX;
        EXPECT_EQ(V(viraz, speed_V), -2.8);
        EXPECT_EQ(V(viraz, image_xscale), -c.side) << c.playerX;
        EXPECT_TRUE(Shows(viraz, a::kSpriteVirazFakeTumble));
        EXPECT_EQ(V(p, accel_Deflect), -2.9);
        EXPECT_EQ(g_appearCalls,
                  (std::vector<std::string>{"sfx_Play(137,100,0,0.3)", "sfx_Play(110,100,0,0.8)",
                                            "squish_Set(1.5,1.25)",
                                            "object_Deflected(" + Number(V(p, id)) + ",30," +
                                                Number(-1.5 * c.side) + ",-1.4)"}))
            << c.playerX;
        for (const Val& inst : {viraz, p}) frame->Call(fn::instance_destroy, inst);
    }
}

TEST_F(StageAppearance, OnlyPlayersThatCanBeThrownBackHitTheVirazAndEveryOneOfThemIsHit) {
    Val viraz = Flying(100, 100);
    Val deflected = Runner(95, 100, 1);
    Of(deflected)[state_DEFLECT_REMAINING] = 1;
    Val notPlayer = Runner(95, 100, 1);
    Of(notPlayer)[isPlayer] = 0;
    StepOf(viraz);
    EXPECT_EQ(V(viraz, isActive), kFlying);
    EXPECT_TRUE(g_appearCalls.empty());

    // Two players in the same step: both are thrown back, the last one visited
    // decides the push (the left one pushes right, the right one left).
    Val left = Runner(95, 100, 1);
    Val right = Runner(105, 100, 1);
    StepOf(viraz);
    EXPECT_EQ(V(left, accel_Deflect), -2.9);
    EXPECT_EQ(V(right, accel_Deflect), -2.9);
    const std::vector<double> order = VisitOrder(a::pPlayer);
    const bool leftLast = std::find(order.begin(), order.end(), V(left, id)) >
                          std::find(order.begin(), order.end(), V(right, id));
    EXPECT_EQ(V(viraz, speed_H), leftLast ? 1.5 : -1.5);
    int deflections = 0;
    for (const std::string& c : g_appearCalls) deflections += c.rfind("object_Deflected", 0) == 0 ? 1 : 0;
    EXPECT_EQ(deflections, 2);
}

TEST_F(StageAppearance, AKnockedDownVirazFallsFasterUpToFour) {
    Val viraz = Flying(100, 100);
    Of(viraz)[isActive] = kKnockedDown;
    Of(viraz)[speed_H] = 1.5;
    Of(viraz)[speed_V] = 3.6;
    StepOf(viraz);
    EXPECT_NEAR(V(viraz, x), 101.5, 1e-4);
    EXPECT_NEAR(V(viraz, y), 103.6, 1e-4);
    EXPECT_DOUBLE_EQ(V(viraz, speed_V), 3.87);
    StepOf(viraz, 2);
    EXPECT_DOUBLE_EQ(V(viraz, speed_V), 4);
}

TEST_F(StageAppearance, AnIdleVirazSplashesIntoTheFirstWaterItTouchesAndOutAgain) {
    Val pools[] = {Create(90, 100, a::oWater), Create(92, 104, a::oWater)};
    for (const Val& w : pools) Of(w)[sprite_index] = Spr(kBox);
    // Both overlap it: the one visited first is entered.
    const bool firstMadeFirst = VisitOrder(a::oWater).front() == V(pools[0], id);
    Val first = firstMadeFirst ? pools[0] : pools[1];
    Val second = firstMadeFirst ? pools[1] : pools[0];
    Of(first)[waterType] = 1;
    Of(second)[waterType] = 0;
    Val viraz = Create(100, 100, a::oViraz_Fake);
    Of(viraz)[sprite_index] = Spr(kBox);
    StepOf(viraz);
    EXPECT_EQ(V(viraz, state_SWIM_ID), V(first, id));
    EXPECT_EQ(g_appearCalls, (std::vector<std::string>{"effect(304,2087,100," + Number(V(first, bbox_top)) + ",-50," +
                                                           Splash(1) + ")",
                                                       "sound_Splash()"}));
    // Still inside: nothing more.
    g_appearCalls.clear();
    StepOf(viraz);
    EXPECT_TRUE(g_appearCalls.empty());
    // Out: the puff at the surface, the exit sound, out of the water.
    Of(viraz)[y] = 60;
    StepOf(viraz);
    EXPECT_EQ(V(viraz, state_SWIM_ID), -4);
    EXPECT_EQ(g_appearCalls, (std::vector<std::string>{
                                 "effect_Jump(-50," + Number(V(viraz, id)) + "," + Splash(1) + ",u," +
                                     Number(V(first, bbox_top) - V(viraz, bbox_bottom)) + ")",
                                 "sfx_Play(401,80,0,0.5,-1)"}));

    // The water removed while it is in it: it leaves with the puff where it is.
    Of(viraz)[y] = 100;
    StepOf(viraz);
    ASSERT_EQ(V(viraz, state_SWIM_ID), V(first, id));
    frame->Call(fn::instance_destroy, first);
    frame->Call(fn::instance_destroy, second);
    g_appearCalls.clear();
    StepOf(viraz);
    EXPECT_EQ(V(viraz, state_SWIM_ID), -4);
    ASSERT_EQ(g_appearCalls.size(), 2u);
    EXPECT_EQ(g_appearCalls[0], "effect_Jump(-50," + Number(V(viraz, id)) + "," + Splash(0) + ",u,0)");
}

TEST_F(StageAppearance, VirazPosesFollowEachOtherAtAnimationEnd) {
    struct Case {
        int32_t ended, next;
        double index;  // image_index after, from 0.5; -1: the last frame; NAN: a new sprite's
        double xscale;
    };
    const Case cases[] = {
        {a::kSpriteVirazFakeIntro, a::kSpriteVirazFakeIntro, 2, 1},
        {a::kSpriteVirazFakeLand, a::kSpriteVirazFakeFly, NAN, 1},
        {a::kSpriteVirazFakeTumble, a::kSpriteVirazFakeTumble, -1, 1},
        {a::kSpriteStormSwoop, a::kSpriteStormFloat, NAN, 1},
        {a::kSpriteStormHold, a::kSpriteStormHold, -1, 1},
        {a::kSpriteStormTurn, a::kSpriteStormFloat, 0, -1},
        {a::kSpriteVirazFakeFly, a::kSpriteVirazFakeFly, 0.5, 1},
    };
    Val viraz = Create(100, 100, a::oViraz_Fake);
    for (const Case& c : cases) {
        Of(viraz)[sprite_index] = Spr(c.ended);
        Of(viraz)[image_index] = 0.5;
        Of(viraz)[image_xscale] = 1;
        Perform(viraz, kOtherEvent, kAnimationEnd);
        EXPECT_TRUE(Shows(viraz, c.next)) << c.ended;
        if (!std::isnan(c.index)) {
            EXPECT_EQ(V(viraz, image_index), c.index < 0 ? V(viraz, image_number) - 1 : c.index) << c.ended;
        }
        EXPECT_EQ(V(viraz, image_xscale), c.xscale) << c.ended;
    }
}

TEST_F(StageAppearance, VirazIsDrawnWithItsSquashOverItsFacingAndTheSquashAloneForHeight) {
    Val viraz = Create(40, 10, a::oViraz_Fake);
    Of(viraz)[sprite_index] = Spr(kBox);
    Of(viraz)[image_index] = 0;
    Of(viraz)[image_xscale] = -1;
    Of(viraz)[image_yscale] = 3;
    Of(viraz)[squish_XScale] = 1;
    Of(viraz)[squish_YScale] = 2;
    const int32_t s = DrawnOn(viraz, kDrawEvent, 0, 64, 64);
    EXPECT_NEAR(Red(s, 30, 38), FillRed(kBox), 0.01);  // mirrored, twice as tall
    EXPECT_EQ(Red(s, 45, 15), 0);
    EXPECT_EQ(Red(s, 30, 46), 0);  // not three times as tall
    Surface_Free(s, true);
}

// ---- the stage Ruzova ----

TEST_F(StageAppearance, RuzovaFacesTheFirstPlayerAndRunsOffOnceItComesNear) {
    Val ruzova = Create(100, 100, a::oRuzova_Fake);
    EXPECT_EQ(V(ruzova, move_Direction), 0);
    EXPECT_EQ(V(ruzova, accel_Move), 0);
    EXPECT_DOUBLE_EQ(V(ruzova, hover_Timer_Max), 0.05);
    Val first = Player(160, 100, 0);  // exactly 60 away: not near enough
    Val second = Player(90, 100, 1);  // nearer, but only the first counts
    Perform(ruzova, kStepEvent, kBeginStep);
    EXPECT_EQ(V(ruzova, image_xscale), 1);
    EXPECT_EQ(V(ruzova, accel_Move), 0);
    EXPECT_EQ(V(ruzova, x), 100);
    EXPECT_EQ(V(ruzova, y), 100);  // the sway moves only its drawing offsets
    EXPECT_NE(V(ruzova, visualOffset_Y), 0);

    // Within reach it speeds up by 0.1 a step, moving in the same step, to
    // 2.35 on the 24th step; it runs toward increasing x, also toward the
    // player and while the game is paused.
    global[g::pause_All] = 1;
    Of(first)[x] = 150;
    Perform(ruzova, kStepEvent, kBeginStep);
    EXPECT_DOUBLE_EQ(V(ruzova, accel_Move), 0.1);
    EXPECT_NEAR(V(ruzova, x), 100.1, 1e-4);
    for (int i = 2; i <= 24; ++i) {
        Of(first)[x] = V(ruzova, x) + 20;
        Perform(ruzova, kStepEvent, kBeginStep);
    }
    EXPECT_DOUBLE_EQ(V(ruzova, accel_Move), 2.35);
    // Level with the player: facing 0. Far away: the speed is kept.
    Of(first)[x] = V(ruzova, x);
    Of(first)[y] = 400;
    const double before = V(ruzova, x);
    Perform(ruzova, kStepEvent, kBeginStep);
    EXPECT_EQ(V(ruzova, image_xscale), 0);
    EXPECT_NEAR(V(ruzova, x), before + 2.35, 1e-3);
    EXPECT_DOUBLE_EQ(V(ruzova, accel_Move), 2.35);
    frame->Call(fn::instance_destroy, second);
}

TEST_F(StageAppearance, RuzovaKeepsRunningWithNoPlayerInTheRoom) {
    Val ruzova = Create(100, 100, a::oRuzova_Fake);
    Of(ruzova)[accel_Move] = 1;
    Of(ruzova)[image_xscale] = -1;
    Perform(ruzova, kStepEvent, kBeginStep);
    EXPECT_EQ(V(ruzova, x), 101);
    EXPECT_EQ(V(ruzova, image_xscale), -1);
}

TEST_F(StageAppearance, RuzovaPlaysItsStepSoundAtTheEndOfEveryAnimation) {
    Val ruzova = Create(100, 100, a::oRuzova_Fake);
    for (int32_t sprite : {a::kSpriteRuzovaRest, kBox}) {
        Of(ruzova)[sprite_index] = Spr(sprite);
        Perform(ruzova, kOtherEvent, kAnimationEnd);
    }
    EXPECT_EQ(g_appearCalls, (std::vector<std::string>(2, "sfx_Play(301,100,0,0.7,u,u,u,1)")));
}

}  // namespace
