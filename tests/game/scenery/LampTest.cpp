// The lamp creature: waiting for the moth hut's coins, the hop, the
// figure-of-eight circling; the path room's flight with acceleration,
// darkening and tiredness; watching and turning to a player; the lock it
// keeps on two kinds of object; wing flaps, bubbles and its drawing (pixels
// read back).
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/CallRecord.h"
#include "tests/game/ScriptSwap.h"
#include "tests/game/StageDraw.h"

namespace {

constexpr int kStep = 3, kCollision = 4, kDraw = 8;

// A plain 16 x 16 sprite whose fill has a middling red, so that a read-back
// pixel shows whether and how strongly it was drawn.
int32_t Tinted() {
    for (int32_t s : {a::kSpriteLeafGreenA, a::kSpriteLeafGreenB, a::kSpriteLeafGreenC, a::kSpriteLeafPinkA,
                      a::kSpriteLeafPinkB, a::kSpriteLeafPinkC, a::kSpriteLampIdle, a::kSpriteLampTurn}) {
        if (FillRed(s) > 0.3 && FillRed(s) < 0.9) return s;
    }
    return kBox;
}

std::vector<std::string>* g_lampCalls = nullptr;
double g_musicAt = 0;

void Note(const char* name, kwl::Frame& f) {
    if (g_lampCalls != nullptr) g_lampCalls->push_back(gametest::DescribeCall(name, f));
}
KWL_ROUTINE_NAMED(lamptest_sfx_Play, "lamptest_sfx_Play", 9) { Note("sfx_Play", *this); }
KWL_ROUTINE_NAMED(lamptest_music_FocusLayer, "lamptest_music_FocusLayer", 2) { Note("music_FocusLayer", *this); }
KWL_ROUTINE_NAMED(lamptest_achievement_Update, "lamptest_achievement_Update", 2) { Note("achievement_Update", *this); }
KWL_ROUTINE_NAMED(lamptest_effect_Bubble, "lamptest_effect_Bubble", 7) { Note("effect_Bubble", *this); }
KWL_ROUTINE_NAMED(lamptest_music_GetPosition, "lamptest_music_GetPosition", 0) { Return(g_musicAt); }

class Lamp : public StageDraw {
protected:
    void SetUp() override {
        StageDraw::SetUp();
        if (HasFatalFailure()) return;
        global[g::pause_All] = 0;
        global[g::mothMode][0] = 0;
        global[g::frameCount_WithoutPauses] = 0;
        global[g::layer_Objects] = 0;
        global[g::layer_Objects_Front] = -100;
        global[g::option_Gameplay_Flashes] = 1;
        global[g::gravity] = 0.27;
        g_musicAt = 0;
        g_lampCalls = &calls;
        swaps.push_back(std::make_unique<gametest::ScriptSwap>(sfx_Play, lamptest_sfx_Play));
        swaps.push_back(std::make_unique<gametest::ScriptSwap>(music_FocusLayer, lamptest_music_FocusLayer));
        swaps.push_back(std::make_unique<gametest::ScriptSwap>(achievement_Update, lamptest_achievement_Update));
        swaps.push_back(std::make_unique<gametest::ScriptSwap>(effect_Bubble, lamptest_effect_Bubble));
        swaps.push_back(std::make_unique<gametest::ScriptSwap>(music_GetPosition, lamptest_music_GetPosition));
    }
    void TearDown() override {
        g_lampCalls = nullptr;
        swaps.clear();
        StageDraw::TearDown();
    }
    void Perform(const Val& inst, int kind, int subtype) {
        for (auto each : frame->With(inst)) frame->Call(fn::event_perform, kind, subtype);
    }
    // The lamp's step, with the unpaused frame counter moving on.
    void LampStep(const Val& lamp, int steps = 1) {
        for (int i = 0; i < steps; ++i) {
            Perform(lamp, kStep, 0);
            global[g::frameCount_WithoutPauses] = G(g::frameCount_WithoutPauses) + 1;
        }
    }
    // A lamp past its start delay.
    Val Ready(double px, double py) {
        Val lamp = Create(px, py, a::oVaduv);
        Of(lamp)[flyDelay] = 0;
        return lamp;
    }
    // A moth hut with its coin count.
    Val Hut(double collected, double needed) {
        Val hut = Create(300, 100, a::kMothHut1);
        Of(hut)[coins] = collected;
        Of(hut)[threshold] = needed;
        return hut;
    }
    bool Is(const Val& inst, int32_t sprite) { return Eq(Of(inst)[sprite_index], Spr(sprite)); }
    int Count(const std::string& call) {
        int n = 0;
        for (const std::string& c : calls) n += c == call;
        return n;
    }

    std::vector<std::string> calls;
    std::vector<std::unique_ptr<gametest::ScriptSwap>> swaps;
};

TEST_F(Lamp, ItWaitsItsDelayAndTheHutsCoinsShiftAndShakeIt) {
    Val lamp = Create(100, 100, a::oVaduv);
    EXPECT_EQ(V(lamp, location), 0);
    EXPECT_EQ(V(lamp, flyDelay), 27);
    EXPECT_EQ(V(lamp, countdown_Bubble), 1);
    EXPECT_EQ(V(lamp, isActive), 0);
    LampStep(lamp, 27);
    EXPECT_TRUE(calls.empty());  // nothing but the wait so far
    LampStep(lamp);
    EXPECT_EQ(calls, std::vector<std::string>{"music_FocusLayer(0,0)"});
    // No hut: ratio 0, no shift, no jitter, no hop.
    EXPECT_EQ(V(lamp, x), 100);
    EXPECT_EQ(V(lamp, sinX), 0);
    EXPECT_TRUE(Is(lamp, a::kSpriteLampIdle));

    Val hut = Hut(5, 10);
    for (int i = 0; i < 20; ++i) {
        LampStep(lamp);
        EXPECT_EQ(V(lamp, x), 98);  // floor(2.5)
        EXPECT_LE(std::fabs(V(lamp, sinX)), 0.25);
        EXPECT_EQ(V(lamp, drawOffset_X), V(lamp, x) + V(lamp, sinX));
    }
    EXPECT_EQ(Count("music_FocusLayer(0,0)"), 1);

    // In moth mode a new lamp does not wait.
    global[g::mothMode][0] = 1;
    EXPECT_EQ(V(Create(0, 0, a::oVaduv), flyDelay), 0);
}

TEST_F(Lamp, AFullHutMakesItHopOnceNoCoinIsLeftThenItRisesWhenTheDoorOpens) {
    Val lamp = Ready(100, 100);
    Val hut = Hut(10, 10);
    Val coin = Create(0, 0, a::oMothHut_Coin);
    LampStep(lamp);
    EXPECT_EQ(V(lamp, isActive), 0);
    frame->Call(fn::instance_destroy, coin);
    LampStep(lamp);
    EXPECT_EQ(V(lamp, isActive), 1);
    EXPECT_TRUE(Is(lamp, a::kSpriteLampHop));
    EXPECT_EQ(V(lamp, speed_V), -2.8);
    // The hop rises and lands back on the placed height.
    Of(hut)[isActive] = 0;
    double highest = 100;
    for (int i = 0; i < 40; ++i) {
        LampStep(lamp);
        highest = std::min(highest, V(lamp, y));
        EXPECT_LE(V(lamp, y), 100);
    }
    EXPECT_LT(highest, 95);
    EXPECT_EQ(V(lamp, y), 100);
    EXPECT_EQ(V(lamp, isActive), 1);
    // The hut opens: the lamp takes off for a point 15 above.
    Of(hut)[isActive] = 1;
    Of(hut)[image_index] = 1;
    Of(lamp)[isHappy] = 1;
    LampStep(lamp);
    EXPECT_EQ(V(lamp, isActive), 2);
    EXPECT_EQ(V(lamp, isHappy), 0);
    EXPECT_TRUE(Is(lamp, a::kSpriteLampFly));
    EXPECT_EQ(V(lamp, flyPointY), 85);
}

TEST_F(Lamp, DuringAMusicWindowItShowsItsPoseAndLeavesTheLocksShut) {
    Val lamp = Ready(100, 100);
    Val lockA = Create(0, 0, a::kLampLockA), lockB = Create(0, 0, a::kLampLockB);
    LampStep(lamp);
    EXPECT_EQ(V(lockA, isUnlocked), 1);
    EXPECT_EQ(V(lockB, isUnlocked), 1);
    for (double at : {3.8, 4.9, 14.0, 25.1}) {
        g_musicAt = at;
        LampStep(lamp);
        EXPECT_TRUE(Is(lamp, a::kSpriteLampMusic)) << at;
        EXPECT_EQ(V(lockA, isUnlocked), 0) << at;
    }
    g_musicAt = 5;
    LampStep(lamp);
    EXPECT_TRUE(Is(lamp, a::kSpriteLampIdle));
    EXPECT_EQ(V(lockB, isUnlocked), 1);
    // Paused: locked, frozen, its scales and draw offset kept.
    Of(lamp)[squish_XScale] = 0.5;
    global[g::pause_All] = 1;
    const double drawnAt = V(lamp, drawOffset_X);
    Of(lamp)[x] = 150;
    LampStep(lamp, 3);
    EXPECT_EQ(V(lockA, isUnlocked), 0);
    EXPECT_EQ(V(lamp, drawOffset_X), drawnAt);
    EXPECT_EQ(V(lamp, drawSquish_X), 1);
}

TEST_F(Lamp, WatchingItTurnsToAPlayerOverSixCallsFlippingOnTheThird) {
    Val lamp = Ready(100, 100);
    Val left = Player(20, 100, 0);
    LampStep(lamp);
    EXPECT_EQ(V(lamp, object_Direction), -1);
    EXPECT_EQ(V(lamp, isTurning), 6);
    EXPECT_EQ(V(lamp, image_xscale), 1);
    const double flips[] = {1, 1, -1, -1, -1, -1};
    for (int i = 0; i < 6; ++i) {
        LampStep(lamp);
        EXPECT_EQ(V(lamp, isTurning), 5 - i);
        EXPECT_EQ(V(lamp, image_xscale), flips[i]) << i;
        EXPECT_TRUE(Is(lamp, i < 5 ? a::kSpriteLampTurn : a::kSpriteLampIdle)) << i;
    }
    LampStep(lamp);
    EXPECT_EQ(V(lamp, isTurning), 0);
    // A player whose isPlayer is false is not watched.
    Of(left)[isPlayer] = 0;
    Player(200, 100, 1);
    LampStep(lamp);
    EXPECT_EQ(V(lamp, object_Direction), 1);
    EXPECT_EQ(V(lamp, isTurning), 6);
}

TEST_F(Lamp, ItCirclesItsHomePointInAFigureOfEight) {
    Val lamp = Ready(200, 100);
    Val hut = Hut(10, 10);
    Val bonus = Create(300, 60, a::kBonusWarp);
    Of(lamp)[isActive] = 2;
    Of(lamp)[flyPointX] = 200;
    Of(lamp)[flyPointY] = 100;
    Of(hut)[doorDelay] = 120;
    LampStep(lamp);
    EXPECT_EQ(V(lamp, isActive), 2);
    EXPECT_EQ(V(lamp, image_xscale), 1);
    Of(hut)[doorDelay] = 80;
    LampStep(lamp);
    EXPECT_EQ(V(lamp, isActive), 3);
    EXPECT_EQ(V(lamp, flyPointX_Start), 305);
    EXPECT_EQ(V(lamp, flyPointY_Start), 75);
    EXPECT_EQ(V(lamp, depth), -100);

    // The waypoints, in order, relative to the home point, with the depth
    // each one sets.
    struct Leg {
        double phase, dx, dy, depth;
    };
    const Leg legs[] = {{4, 45, -10, -100}, {5, -45, 10, 50}, {6, 0, 0, -100},
                        {7, 50, 10, -100},  {8, -50, -10, 50}, {3, 0, 0, -100}};
    for (int lap = 0; lap < 2; ++lap) {
        for (const Leg& leg : legs) {
            for (int i = 0; i < 200 && !Eq(Of(lamp)[isActive], leg.phase); ++i) LampStep(lamp);
            ASSERT_EQ(V(lamp, isActive), leg.phase);
            EXPECT_EQ(V(lamp, flyPointX), 305 + leg.dx) << leg.phase;
            EXPECT_EQ(V(lamp, flyPointY), 75 + leg.dy) << leg.phase;
            EXPECT_EQ(V(lamp, depth), leg.depth) << leg.phase;
            // A waypoint advances once near across, however far off vertically.
            EXPECT_LE(std::fabs(V(lamp, x) - (305 + legs[(&leg - legs + 5) % 6].dx)), 8.7);
        }
    }
    // With the depth locked the circling leaves the depth alone.
    Of(lamp)[depthLock] = 1;
    Of(lamp)[depth] = 7;
    LampStep(lamp, 120);
    EXPECT_EQ(V(lamp, depth), 7);
    EXPECT_TRUE(Active(bonus));
}

TEST_F(Lamp, OnThePathItFliesPointByPointTiresAndRecovers) {
    Room_End(false);
    Room_Start(a::m0, false);
    ASSERT_NE(CurrentRoom, nullptr);
    frame = std::make_unique<kwl::Frame>("lamptest", CurrentRoom->activeHead, CurrentRoom->activeHead);
    global[g::pause_All] = 0;
    global[g::layer_Objects] = 0;
    global[g::layer_Objects_Front] = -100;
    calls.clear();  // what the room's own start did
    Val lamp = Create(85, 175, a::oVaduv);
    EXPECT_EQ(V(lamp, location), 1);
    EXPECT_EQ(V(lamp, flyDelay), 18);
    EXPECT_EQ(V(lamp, aLength), 5);
    EXPECT_EQ(Real(Of(lamp)[flyPoints][3][0]), 475);
    Of(lamp)[flyDelay] = 0;
    LampStep(lamp);
    EXPECT_EQ(calls, std::vector<std::string>{"music_FocusLayer(1,0)"});
    EXPECT_EQ(V(lamp, image_blend), 16777215);

    // Sent to the far end: it first heads for point 1, speeding up per axis.
    Of(lamp)[isActive] = 1;
    Of(lamp)[flyPointX_Start] = 485;
    LampStep(lamp);
    EXPECT_EQ(V(lamp, flyPointX), 220);
    EXPECT_EQ(V(lamp, accel_X), 0.25);
    EXPECT_EQ(V(lamp, x), 85.25);
    EXPECT_EQ(V(lamp, depth), -150);
    double fastest = 0;
    std::vector<double> reached;
    for (int i = 0; i < 600 && IsTrue(Of(lamp)[isActive]); ++i) {
        const double before = V(lamp, x);
        LampStep(lamp);
        fastest = std::max(fastest, V(lamp, accel_X));
        EXPECT_LE(V(lamp, accel_Y), 2.175);
        if (V(lamp, x) == V(lamp, flyPointX) && V(lamp, y) == V(lamp, flyPointY) && before != V(lamp, x)) {
            reached.push_back(V(lamp, x));
        }
    }
    EXPECT_EQ(fastest, 5.8);
    EXPECT_EQ(V(lamp, isActive), 0);
    EXPECT_EQ(V(lamp, x), 485);
    EXPECT_EQ(V(lamp, y), 330);
    EXPECT_EQ(V(lamp, onFlightPath), 1);
    EXPECT_EQ(V(lamp, flyTime), 0);
    EXPECT_TRUE(Is(lamp, a::kSpriteLampIdle));
    EXPECT_EQ(reached.back(), 485);
    EXPECT_GE(reached.size(), 3u);
    EXPECT_GT(V(lamp, blendBack), 0);
    // Resting: the darkness fades by 6 a frame back to white.
    const double dark = V(lamp, blendBack);
    LampStep(lamp);
    EXPECT_EQ(V(lamp, blendBack), dark - 6);
    LampStep(lamp, int(dark / 6) + 2);
    EXPECT_LE(V(lamp, blendBack), 0);
    EXPECT_GT(V(lamp, blendBack), -6);
    EXPECT_EQ(V(lamp, image_blend), 16777215);

    // Back towards 85: from 485 the nearest point to its right is none, so
    // the first target is index 3 (475 is left of 485, 485 itself is not past).
    // A long flight tires it once it has flown 360 moving frames.
    Of(lamp)[isActive] = 1;
    Of(lamp)[flyPointX_Start] = 85;
    Of(lamp)[flyTime] = 359;
    Of(lamp)[accel_X] = 0;  // from a standstill, so that it is still on its way three frames on
    Of(lamp)[accel_Y] = 0;
    calls.clear();
    LampStep(lamp);
    EXPECT_EQ(V(lamp, flyTarget), 3);
    EXPECT_EQ(V(lamp, flyTime), 360);
    EXPECT_EQ(V(lamp, isTired), 0);
    LampStep(lamp, 2);
    EXPECT_EQ(V(lamp, flyTime), 360);
    EXPECT_EQ(V(lamp, isTired), 1);
    EXPECT_EQ(Count("achievement_Update(30)"), 2);
    // An unknown destination keeps the target it had.
    const double target = V(lamp, flyTarget);
    Of(lamp)[flyPointX_Start] = 300;
    LampStep(lamp);
    EXPECT_EQ(V(lamp, flyTarget), target);
}

TEST_F(Lamp, ItFlapsOnItsWingsDownFrameAndBubblesUnderWater) {
    Val lamp = Ready(100, 100);
    Of(lamp)[sprite_index] = Spr(a::kSpriteLampFly);
    Of(lamp)[last_Frame] = 0;
    Of(lamp)[image_index] = 1.5;
    Perform(lamp, kStep, 2);
    Perform(lamp, kStep, 2);  // the same frame again: no second flap
    Of(lamp)[isTired] = 1;
    Of(lamp)[image_index] = 0;
    Perform(lamp, kStep, 2);
    Of(lamp)[image_index] = 1;
    Perform(lamp, kStep, 2);
    Of(lamp)[state] = 34;
    Of(lamp)[isTired] = 0;
    Of(lamp)[image_index] = 0;
    Perform(lamp, kStep, 2);
    Of(lamp)[image_index] = 1;
    Perform(lamp, kStep, 2);
    // Not a flying sprite: no flap.
    Of(lamp)[sprite_index] = Spr(a::kSpriteLampIdle);
    Of(lamp)[image_index] = 0;
    Perform(lamp, kStep, 2);
    Of(lamp)[image_index] = 1;
    Perform(lamp, kStep, 2);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], "sfx_Play(301,100,0,0.7,u,u,u,1)");
    EXPECT_EQ(calls[1], "sfx_Play(301,100,0,0.5,u,u,u,1)");
    EXPECT_TRUE(calls[2] == "sfx_Play(402,100,0,0.7,u,u,u,1)" || calls[2] == "sfx_Play(403,100,0,0.7,u,u,u,1)" ||
                calls[2] == "sfx_Play(404,100,0,0.7,u,u,u,1)")
        << calls[2];

    calls.clear();
    Perform(lamp, kCollision, a::oWater);
    EXPECT_EQ(calls, std::vector<std::string>{"effect_Bubble(u,u,0,0)"});
    const double next = V(lamp, countdown_Bubble);
    EXPECT_TRUE(next >= 30 && next <= 60) << next;
}

TEST_F(Lamp, ItIsDrawnAtItsBobbingOffsetWithItsSquash) {
    Val lamp = Ready(0, 0);
    Of(lamp)[sprite_index] = Spr(Tinted());
    Of(lamp)[drawOffset_X] = 40;
    Of(lamp)[drawOffset_Y] = 10;
    Of(lamp)[drawSquish_X] = -1;
    Of(lamp)[drawSquish_Y] = 1;
    const double fill = FillRed(Tinted());
    ASSERT_GT(fill, 0.3);
    const int32_t s = DrawnOn(lamp, kDraw, 0, 64, 64);
    EXPECT_NEAR(Red(s, 30, 15), fill, 0.01);  // mirrored to the left of 40
    EXPECT_EQ(Red(s, 45, 15), 0);
    EXPECT_EQ(Red(s, 5, 5), 0);
}

}  // namespace
