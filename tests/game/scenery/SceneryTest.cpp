// Scenery: dandelion stems, flowers and seeds with the object batcher's
// dandelion pass, the goal's confetti pieces, and the drawing test object
// (pixels read back).
#include <cmath>
#include <set>
#include <vector>

#include "tests/game/StageDraw.h"

namespace {

constexpr int kOther = 7, kDraw = 8, kAnimationEnd = 7;

class Scenery : public StageDraw {
protected:
    void SetUp() override {
        StageDraw::SetUp();
        if (HasFatalFailure()) return;
        global[g::room_JustStarted] = 0;
        global[g::pause_All] = 0;
        global[g::weather_Wind] = 0;
        global[g::modifier_Chaos_WIND] = 0;
        global[g::option_Gameplay_Particles] = 1;
    }
    void Perform(const Val& inst, int kind, int subtype) {
        for (auto each : frame->With(inst)) frame->Call(fn::event_perform, kind, subtype);
    }
    double Count(int32_t object) { return Real(frame->Call(instance_number, Obj(object))); }
};

TEST_F(Scenery, SeedsDriftWithTheChaosWindOrElseTheRoomsWind) {
    struct Case {
        double chaos, weather, low, high;
    };
    const Case cases[] = {
        {0, 0, -0.125, 0.125},
        {0, 40, (40 - 5) * 0.025, (40 + 5) * 0.025},
        {-20, 40, (-20 - 5) * 0.025, (-20 + 5) * 0.025},
    };
    for (const Case& c : cases) {
        global[g::modifier_Chaos_WIND] = c.chaos;
        global[g::weather_Wind] = c.weather;
        for (int i = 0; i < 20; ++i) {
            Val seed = Create(0, 0, a::oDandelion_Fluff);
            EXPECT_GE(V(seed, windDir), c.low - 1e-9) << c.chaos << " " << c.weather;
            EXPECT_LE(V(seed, windDir), c.high + 1e-9) << c.chaos << " " << c.weather;
            const double rise = V(seed, speed_V);
            EXPECT_GE(rise, -0.5 - 1e-9);
            EXPECT_LE(rise, -0.1 + 1e-9);
            EXPECT_NEAR(rise * 10, std::round(rise * 10), 1e-9);
            const double frame = V(seed, image_index);
            EXPECT_TRUE(frame >= 0 && frame <= 4 && frame == std::floor(frame)) << frame;
        }
    }
}

TEST_F(Scenery, AStemShedsSeedsThatRiseSinkAndFade) {
    Val stem = Create(40, 100, a::oDandelion_Stem);
    EXPECT_EQ(V(stem, speed_V), 0);
    ASSERT_EQ(Count(a::kFluffEmitter), 1);
    Val shedder = frame->Call(fn::instance_find, Obj(a::kFluffEmitter), 0);
    EXPECT_EQ(V(shedder, depth), V(stem, depth) - 10);
    Step();
    // The shedder sank a pixel and shed three seeds around and above it.
    EXPECT_EQ(V(shedder, y), 101);
    EXPECT_EQ(Count(a::oDandelion_Fluff), 3);
    // Each seed is blown by its wind already in the frame it is shed. An
    // instance keeps its position in single precision, so the shed point
    // comes back to within a float's rounding.
    constexpr double kFloatRounding = 1e-5;
    for (auto seed : frame->With(Obj(a::oDandelion_Fluff))) {
        const double shedAt = Real(frame->self[x]) - Real(frame->self[windDir]);
        EXPECT_GE(shedAt, 30 - kFloatRounding);
        EXPECT_LE(shedAt, 50 + kFloatRounding);
    }
    // Particles off: nothing more is shed, and the shedder still sinks.
    global[g::option_Gameplay_Particles] = 0;
    for (auto seed : frame->With(Obj(a::oDandelion_Fluff))) frame->Call(fn::instance_destroy);
    Step();
    EXPECT_EQ(V(shedder, y), 102);
    EXPECT_EQ(Count(a::oDandelion_Fluff), 0);

    // One seed starting at -0.5 with no drift: it rises for 50 frames...
    // (particles on again: with them off every seed goes at once)
    global[g::option_Gameplay_Particles] = 1;
    frame->Call(fn::instance_destroy, shedder);
    Val seed = Create(10, 200, a::oDandelion_Fluff);
    Of(seed)[speed_V] = -0.5;
    Of(seed)[windDir] = 0;
    Step(50);
    EXPECT_NEAR(V(seed, speed_V), 0, 1e-9);
    EXPECT_NEAR(V(seed, y), 200 - 12.75, 1e-6);
    // ...sinks until it falls faster than a pixel a frame, then fades and
    // shrinks with its alpha, and goes when the alpha is spent.
    Step(100);
    EXPECT_EQ(V(seed, image_alpha), 1);
    Step();
    EXPECT_NEAR(V(seed, image_alpha), 0.9, 1e-6);
    EXPECT_NEAR(V(seed, image_xscale), 1.8, 1e-6);
    Step(8);
    EXPECT_TRUE(Active(seed));
    // The frame that spends the alpha keeps the seed; the next one that
    // finds it spent removes it.
    Step();
    ASSERT_TRUE(Active(seed));
    EXPECT_NEAR(V(seed, image_alpha), 0, 1e-6);
    Step();
    EXPECT_FALSE(Active(seed));
}

TEST_F(Scenery, AFlowerGoesAtItsAnimationEnd) {
    Val flower = Create(0, 0, a::oDandelion);
    Perform(flower, kOther, kAnimationEnd);
    EXPECT_FALSE(Active(flower));
}

// ---- confetti ----

class Confetti : public Scenery {
protected:
    void SetUp() override {
        Scenery::SetUp();
        if (HasFatalFailure()) return;
        global[g::gravity] = 0.27;
        // The ground the goal measured: level with the launch height, but 10
        // pixels lower in its last column.
        goal = Create(0, 0, a::kBonusGate);
        for (int i = 0; i < 32; ++i) Of(goal)[groundMap][i] = 1;
        Of(goal)[groundMap][31] = 3;
    }
    Val Piece(double x, double y, double h, double v) {
        Val piece = Create(x, y, a::oConfetti);
        Of(piece)[tracker] = goal;
        Of(piece)[speed_H] = h;
        Of(piece)[speed_V] = v;
        Of(piece)[groundY] = 100;
        Of(piece)[rngGravity] = 0.1;
        return piece;
    }
    Val goal;
};

TEST_F(Confetti, APieceTakesAColourAFrameAndPartOfTheGravity) {
    std::set<double> wheel;
    for (int i = 0; i < 8; ++i) wheel.insert(Real(global[g::colourWheel][i]));
    for (int i = 0; i < 40; ++i) {
        Val piece = Create(0, 0, a::oConfetti);
        const double stop = V(piece, stopFrame);
        EXPECT_TRUE(stop == 4 || stop == 5 || stop == 6) << stop;
        const double pull = V(piece, rngGravity);
        EXPECT_TRUE(std::fabs(pull - 0.27 * 0.4) < 1e-9 || std::fabs(pull - 0.27 * 0.5) < 1e-9) << pull;
        const uint32_t blend = uint32_t(V(piece, image_blend));
        bool known = false;
        for (double c : wheel) {
            const uint32_t colour = uint32_t(c);
            // A tenth toward black, each byte within a step of rounding.
            bool darker = true;
            for (int shift : {0, 8, 16}) {
                darker = darker && std::fabs(double(blend >> shift & 0xFF) - (colour >> shift & 0xFF) * 0.9) <= 1;
            }
            known = known || blend == colour || darker;
        }
        EXPECT_TRUE(known) << blend;
        EXPECT_EQ(V(piece, speed_H), 0);
        EXPECT_EQ(V(piece, distanceTravelled), 0);
    }
}

TEST_F(Confetti, APieceFliesLandsAndSlidesToAStop) {
    Val still = Piece(10, 90, 0, -1.95);
    Val piece = Piece(10, 90, 0.7, -1.95);
    global[g::pause_All] = 1;  // the pieces keep flying while paused
    std::vector<double> contacts;
    for (int n = 0; n < 200 && V(piece, speed_H) != 0; ++n) {
        Step();
        if (V(piece, speed_V) == 0) contacts.push_back(V(piece, speed_H));
    }
    EXPECT_EQ(contacts.size(), 3u);
    ASSERT_GE(contacts.size(), 2u);
    EXPECT_NEAR(contacts[0], 0.35, 1e-9);
    EXPECT_NEAR(contacts[1], 0.175, 1e-9);
    EXPECT_EQ(contacts.back(), 0);
    EXPECT_EQ(V(piece, y), 100);
    EXPECT_EQ(V(piece, image_index), V(piece, stopFrame));
    EXPECT_EQ(V(piece, image_speed), 0);
    const double restX = V(piece, x);
    Step(3);
    EXPECT_EQ(V(piece, x), restX);
    // A piece launched without sideways speed never moves.
    EXPECT_EQ(V(still, x), 10);
    EXPECT_EQ(V(still, y), 90);
}

TEST_F(Confetti, FarPiecesLandOnTheLastColumn) {
    Val piece = Piece(10, 109.5, 1, 0.5);
    Of(piece)[distanceTravelled] = 200;
    Step();
    // Past 155 pixels the last column decides: 3 x 5 - 5 below the launch ground.
    EXPECT_EQ(V(piece, y), 110);
    EXPECT_EQ(V(piece, speed_H), 0.5);
    // A piece is drawn as itself.
    Of(piece)[sprite_index] = Spr(a::sGround);
    Of(piece)[image_blend] = 16777215;
    Of(piece)[x] = 4;
    Of(piece)[y] = 4;
    Of(piece)[image_index] = 0;
    const int32_t s = DrawnOn(piece, kDraw, 0, 24, 24);
    EXPECT_NEAR(Red(s, 10, 10), FillRed(a::sGround), 1.0 / 255);
}

// A moth hut's ruin draws its own sprite through the scenery parent, with the
// trophy above it once the exit flag is set.
TEST_F(Scenery, AHutRuinShowsItselfAndItsTrophyOnlyWithTheFlag) {
    for (double flag : {0.0, 1.0}) {
        SCOPED_TRACE(flag);
        global[g::array_Events][5] = flag;
        Val ruin = Create(50, 60, a::oScenery_MothHut_Destroyed);
        Of(ruin)[sprite_index] = Spr(a::sGround);
        Of(ruin)[image_index] = 0;
        const int32_t s = DrawnOn(ruin, kDraw, 0, 80, 80);
        EXPECT_NEAR(Red(s, 58, 68), FillRed(a::sGround), 1.0 / 255);
        // The trophy, 40 left of and 50 above the ruin.
        if (flag != 0) {
            EXPECT_NEAR(Red(s, 18, 18), FillRed(a::kTrophySprite), 1.0 / 255);
        } else {
            EXPECT_EQ(Red(s, 18, 18), 0);
        }
        Surface_Free(s, true);
        frame->Call(fn::instance_destroy, ruin);
    }
}

TEST_F(Scenery, TheDrawingTestObjectDrawsNothing) {
    Val probe = Create(4, 4, a::oDrawTest);
    EXPECT_EQ(V(probe, testX), 0);
    EXPECT_EQ(V(probe, testY), 0);
    Of(probe)[sprite_index] = Spr(a::sGround);
    const int32_t s = DrawnOn(probe, kDraw, 0, 24, 24);
    EXPECT_EQ(Red(s, 10, 10), 0);
}

}  // namespace
