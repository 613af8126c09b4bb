// Waterfalls, fountains, spouts and the small stage effects over whole
// frames: sprites and colours by water type, the splash pair, the fountain's
// water line, the spout's size and life, the bubbles' sprites, the lava
// bulge's rise and fall and the drifting smoke.
#include <cmath>
#include <cstdlib>

#include "tests/game/StageDraw.h"

namespace {

constexpr int kOther = 7;
constexpr int kAnimationEnd = 7;

class Effects : public StageDraw {
protected:
    void SetUp() override {
        StageDraw::SetUp();
        PlainPlayerFrame();
        global[g::layer_Water] = 300;
        global[g::layer_Water_Front] = -400;
        global[g::layer_Objects] = 0;
        global[g::layer_Player] = -200;
        global[g::water_Colour_Splash] = 255;
        for (int t = 0; t < 3; ++t) global[g::frame_Waterfall][t] = t + 1;
    }
    void AnimationEnd(const Val& inst) {
        for (auto each : frame->With(inst)) frame->Call(fn::event_perform, kOther, kAnimationEnd);
    }
    double Sprite(const Val& inst) { return Real(Of(inst)[sprite_index]); }
    // A pixel's colour, 0xBBGGRR.
    uint32_t Pixel(int32_t surface, int px, int py) {
        Val v = frame->Call(surface_getpixel_ext, kwl::Frame::AssetRef(REF_SURFACE, surface), px, py);
        return uint32_t(ToReal(v)) & 0xFFFFFF;
    }
};

// ---- waterfalls ----

TEST_F(Effects, WaterfallPiecesTakeTheirSpritesByWaterTypeFourteenFramesIn) {
    struct Case {
        double type;
        int32_t fall, lip;  // -1: the object's own sprite stays
    };
    const Case cases[] = {{0, a::kSpriteWaterfallA, a::kSpriteWaterfallTopA},
                          {1, a::kSpriteWaterfallB, a::kSpriteWaterfallTopB},
                          {2, a::kSpriteWaterfallLava, a::kSpriteWaterfallTopLava},
                          {5, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Val fall = Create(100, 100, a::oWaterfall);
        Val lip = Create(100, 100, a::oWaterfallTop);
        EXPECT_EQ(V(lip, depth), -50);  // drawn in front of where it was placed
        EXPECT_EQ(V(fall, image_speed), 0);
        Of(fall)[waterType] = c.type;  // as the instance's routine sets it
        Of(lip)[waterType] = c.type;
        const double fallBefore = Sprite(fall), lipBefore = Sprite(lip);
        Step(13);
        EXPECT_EQ(Sprite(fall), fallBefore);
        Step();
        EXPECT_EQ(Sprite(fall), c.fall < 0 ? fallBefore : c.fall);
        EXPECT_EQ(Sprite(lip), c.lip < 0 ? lipBefore : c.lip);
        if (c.type < 3) EXPECT_EQ(V(lip, image_index), c.type + 1);  // the shared frame of its type
        frame->Call(fn::instance_destroy, fall);
        frame->Call(fn::instance_destroy, lip);
    }
}

// The lip shows its type's shared frame, the type taken as a whole number;
// a type outside the three keeps the lip's own frame.
TEST_F(Effects, AWaterfallLipShowsTheSharedFrameOfItsTruncatedType) {
    struct Case {
        double type, frame;
    };
    const Case cases[] = {{0, 1}, {1, 2}, {2, 3}, {1.5, 2}, {2.9, 3}, {3, 7}, {-1, 7}};
    Val lip = Create(100, 100, a::oWaterfallTop);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Of(lip)[waterType] = c.type;
        Of(lip)[image_index] = 7;
        for (auto each : frame->With(lip)) frame->Call(fn::event_perform, 3, 0);
        EXPECT_EQ(V(lip, image_index), c.frame);
    }
}

TEST_F(Effects, AnAlphaMarkerGivesTheWaterfallTheMeanOfItsScalesAndGoes) {
    Val fall = Create(100, 100, a::oWaterfall);
    Of(fall)[sprite_index] = Spr(kBox);
    Val marker = Create(104, 104, a::oMovement_Alpha);
    Of(marker)[sprite_index] = Spr(kBox);
    Of(marker)[image_xscale] = 1;
    Of(marker)[image_yscale] = 0.5;
    Step();
    EXPECT_DOUBLE_EQ(V(fall, image_alpha), 0.75);
    EXPECT_FALSE(Active(marker));
}

TEST_F(Effects, ASplashMakesOneRearCopyThatTakesItsTypeAndAloneDraws) {
    Val front = Create(100, 100, a::oWaterfall_Splash);
    Of(front)[sprite_index] = Spr(kBox);
    Of(front)[image_xscale] = 2;
    Of(front)[waterType] = 2;
    Step();
    EXPECT_EQ(Real(frame->Call(fn::instance_number, Obj(a::oWaterfall_Splash))), 2);
    Val rear = Of(front)[rearWater];
    EXPECT_EQ(V(front, depth), -400);
    EXPECT_EQ(V(rear, depth), 320);
    EXPECT_EQ(V(rear, isFront), 0);
    EXPECT_EQ(V(rear, image_xscale), 2);
    EXPECT_EQ(V(rear, y), 98);
    EXPECT_EQ(V(front, cSplash), 2055116);  // lava
    EXPECT_EQ(V(front, cFill), 1453738);
    EXPECT_EQ(V(rear, waterType), 2);
    Step();
    EXPECT_EQ(V(rear, cSplash), 2055116);  // recoloured on its own first step
    EXPECT_EQ(V(front, drawOffset_X), 95);
    EXPECT_EQ(V(front, drawSquish_X), 3);
    // A later change: the front recolours and hands the type on; the rear
    // recolours a step later.
    Of(front)[waterType] = 1;
    Step();
    EXPECT_EQ(V(front, cSplash), 9715079);
    EXPECT_EQ(V(rear, waterType), 1);
    EXPECT_EQ(V(rear, returnWaterType), 1);
    Step();
    EXPECT_EQ(V(rear, cSplash), 9715079);
    EXPECT_EQ(Real(frame->Call(fn::instance_number, Obj(a::oWaterfall_Splash))), 2);
    // Only the rear copy draws.
    const int32_t drawnFront = DrawnOn(front, 8, 0, 140, 140);
    const int32_t drawnRear = DrawnOn(rear, 8, 0, 140, 140);
    EXPECT_EQ(Pixel(drawnFront, 110, 105), 0u);
    EXPECT_NE(Pixel(drawnRear, 110, 105), 0u);
    Surface_Free(drawnFront, true);
    Surface_Free(drawnRear, true);
}

// Each water type gives the splash its two colours; another type keeps the
// ones it has. The rear copy draws the splash in the one and, over its top
// tenth, the fill strip in the other.
TEST_F(Effects, ASplashTakesItsColoursByWaterTypeAndDrawsInThem) {
    struct Case {
        double type, splash, fill;
    };
    const Case cases[] = {{1, 9715079, 7480401}, {0, 11560500, 8535825}, {2, 2055116, 1453738},
                          {5, 2055116, 1453738}, {1.5, 2055116, 1453738}};
    Val front = Create(100, 100, a::oWaterfall_Splash);
    Of(front)[sprite_index] = Spr(kBox);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Of(front)[waterType] = c.type;
        Step();
        EXPECT_EQ(V(front, cSplash), c.splash);
        EXPECT_EQ(V(front, cFill), c.fill);
    }
    // The drawn colours: the splash sprite's fill times the colour, a row in
    // the splash and the strip's first row.
    Of(front)[waterType] = 0;
    Step(2);
    Val rear = Of(front)[rearWater];
    ASSERT_EQ(V(rear, cSplash), 11560500);
    const uint32_t sprite = PlaceholderColour(a::kSpriteWaterfallSplash, 0);  // 0xRRGGBB
    auto tinted = [&](double colour) {  // 0xBBGGRR, as a pixel reads
        uint32_t out = 0;
        for (int channel = 0; channel < 3; ++channel) {
            const double s = double(sprite >> (16 - 8 * channel) & 0xFF);
            const double t = double(uint32_t(colour) >> (8 * channel) & 0xFF);
            out |= uint32_t(std::lround(s * t / 255)) << (8 * channel);
        }
        return out;
    };
    auto near = [](uint32_t a, uint32_t b) {
        for (int shift = 0; shift < 24; shift += 8) {
            if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 2) return false;
        }
        return true;
    };
    const int32_t drawn = DrawnOn(rear, 8, 0, 140, 140);
    const int top = int(V(rear, bbox_top));
    const int px = int(V(rear, drawOffset_X)) + 12;
    EXPECT_TRUE(near(Pixel(drawn, px, top + 8), tinted(11560500))) << std::hex << Pixel(drawn, px, top + 8);
    EXPECT_TRUE(near(Pixel(drawn, px, top), tinted(8535825))) << std::hex << Pixel(drawn, px, top);
    Surface_Free(drawn, true);
}

TEST_F(Effects, AMovingBucketPushesTheSplashBehindTheWater) {
    struct Case {
        double bucketState, depth;
    };
    for (Case c : {Case{34, -400}, Case{2, 310}}) {
        Val front = Create(100, 100, a::oWaterfall_Splash);
        Of(front)[sprite_index] = Spr(kBox);
        Step();
        Val bucket = Actor(104, 104, a::oBucket);
        Of(bucket)[baseState] = c.bucketState;
        Step();
        EXPECT_EQ(V(front, depth), c.depth);
        for (auto s : frame->With(Obj(a::oWaterfall_Splash))) frame->Call(fn::instance_destroy);
        frame->Call(fn::instance_destroy, bucket);
    }
}

// ---- fountains and spouts ----

TEST_F(Effects, AFountainFindsTheSurfaceOfTheWaterItStandsIn) {
    Val pool = Create(80, 120, a::oWater);
    Of(pool)[sprite_index] = Spr(kBox);
    Of(pool)[image_xscale] = 4;
    Of(pool)[image_yscale] = 4;
    Val column = Create(100, 100, a::oWaterFountain);
    Of(column)[image_yscale] = 3;  // placed three tiles tall
    EXPECT_EQ(V(column, distance_Max), 1);  // its create event ran before the scale
    Val dry = Create(600, 100, a::oWaterFountain);
    Of(column)[waterType] = 2;
    Of(column)[sprite_index] = Spr(kBox);
    Of(dry)[sprite_index] = Spr(kBox);
    Step(10);
    EXPECT_EQ(Sprite(column), a::kSpriteFountainLava);
    EXPECT_EQ(Sprite(dry), a::kSpriteFountain);
    EXPECT_EQ(V(column, waterLine_Y1), 100);
    EXPECT_EQ(V(column, waterLine_Y2), V(pool, bbox_top) + 4);
    EXPECT_EQ(V(dry, waterLine_Y1), -9999);
    EXPECT_EQ(V(dry, waterLine_Y2), -9999);
    Step();
    EXPECT_EQ(V(column, drawAlpha), 1);  // its top is above the surface
    EXPECT_EQ(V(dry, drawAlpha), 0);
}

TEST_F(Effects, ASpoutSizesItselfFromTheDropToTheGround) {
    struct Case {
        const char* name;
        double groundTop;  // -1: no ground
        double scaleMax;
    };
    // The spout at y 100 with a 16-pixel mask; the room is 720 tall.
    const Case cases[] = {
        {"far ground", 300, 5.05},
        {"ground at its foot", 110, 0.5},
        {"no ground above the room's bottom", -1, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Val ground = c.groundTop < 0 ? Val(-4) : Actor(100, c.groundTop, a::pCollision);
        Val spout = Create(100, 100, a::oWaterSpout);
        EXPECT_NEAR(V(spout, scaleMax), c.scaleMax, 1e-9);
        EXPECT_NEAR(V(spout, image_yscale), 0.4, 1e-6);
        EXPECT_EQ(V(spout, lifeSpan), 240);
        EXPECT_EQ(V(spout, lifeDrain), 1);
        frame->Call(fn::instance_destroy, spout);
        if (c.groundTop >= 0) frame->Call(fn::instance_destroy, ground);
    }
    // Started in water it lives twice as long.
    Val pool = Create(80, 80, a::oWater);
    Of(pool)[sprite_index] = Spr(kBox);
    Of(pool)[image_xscale] = 4;
    Of(pool)[image_yscale] = 4;
    EXPECT_EQ(V(Create(100, 100, a::oWaterSpout), lifeSpan), 480);
}

TEST_F(Effects, ASpoutSlidesOutOfAThinWallButNotAThickOne) {
    Val wall = Actor(90, 100, a::pCollision_Solid);  // 90..106: the spout at 100 overlaps it
    Val spout = Create(100, 100, a::oWaterSpout);
    EXPECT_GE(V(spout, x), 106);  // out to the right, 3 pixels a step
    EXPECT_EQ(std::fmod(V(spout, x) - 100, 3), 0);
    frame->Call(fn::instance_destroy, spout);
    Of(wall)[image_xscale] = 10;  // 90..250: it goes on 20 pixels both ways
    Val stuck = Create(150, 100, a::oWaterSpout);
    EXPECT_EQ(V(stuck, x), 150);
}

TEST_F(Effects, ASpoutGrowsHoldsCollapsesAndGoes) {
    Val spout = Create(100, 100, a::oWaterSpout);
    Of(spout)[scaleMax] = 2;
    Step();
    EXPECT_EQ(V(spout, image_yscale), 1);  // at least 1 from the first step
    // The object batcher's first step starts the spouts' animations; from
    // here on the test ends them itself.
    Of(spout)[image_speed] = 0;
    Step(8);
    EXPECT_EQ(V(spout, image_yscale), 2);  // held at its greatest height
    EXPECT_EQ(V(spout, lifeSpan), 240 - 9);
    // A drain above what is left falls back to 1.
    Of(spout)[lifeSpan] = 3;
    Of(spout)[lifeDrain] = 5;
    Step();
    EXPECT_EQ(V(spout, lifeSpan), 2);
    EXPECT_EQ(V(spout, lifeDrain), 1);
    // The phases change only at the ends of their animations.
    AnimationEnd(spout);
    EXPECT_EQ(Sprite(spout), a::kSpriteSpoutEnd);
    AnimationEnd(spout);
    EXPECT_EQ(Sprite(spout), a::kSpriteSpoutEnd);  // life is left
    Step(2);
    EXPECT_EQ(V(spout, lifeSpan), 0);
    AnimationEnd(spout);
    EXPECT_EQ(Sprite(spout), a::kSpriteSpoutCollapse);
    Of(spout)[image_alpha] = 0.3;
    Step();
    EXPECT_NEAR(V(spout, image_yscale), 2 - 1.5 / 24, 1e-9);
    EXPECT_NEAR(V(spout, image_alpha), 0.25, 1e-6);
    Step(2);
    EXPECT_EQ(Real(Of(spout)[mask_index]), a::kSpriteWakeFirstFrame);
    const double alpha = V(spout, image_alpha);
    global[g::pause_All] = 1;  // nothing moves while paused
    Step();
    EXPECT_NEAR(V(spout, image_alpha), alpha, 1e-6);
    EXPECT_TRUE(Active(spout));
    // Unpaused, the object batcher starts the spout's animation again, and
    // the collapse's end takes it away.
    global[g::pause_All] = 0;
    Step();
    EXPECT_GT(V(spout, image_speed), 0);
    // The collapse plays its frames, one a step, and its end takes the
    // spout away.
    const int frames = int(Real(frame->Call(fn::sprite_get_number, Of(spout)[sprite_index])));
    int steps = 0;
    while (Active(spout) && steps < frames + 2) {
        Step();
        ++steps;
    }
    EXPECT_FALSE(Active(spout));
    EXPECT_GE(steps, frames - 2) << "the spout went before its collapse had played";
}

TEST_F(Effects, ASpoutBulletDealsNoDamageAndLoopsFromItsFifthFrame) {
    Val bullet = Create(100, 100, a::oWaterSpout_Bullet);
    EXPECT_EQ(V(bullet, dealsDamage), 0);
    AnimationEnd(bullet);
    EXPECT_EQ(V(bullet, image_index), 4);
}

// ---- bubbles, lava bulges, smoke ----

TEST_F(Effects, ABubblesSizeRollPicksItsAppearingAndLoopingSprites) {
    struct Case {
        double roll;
        int32_t appear, loop;
    };
    const Case cases[] = {{5, a::kSpriteBubbleSmall, a::kSpriteBubbleSmall},
                          {6, a::kSpriteBubbleMiddleAppear, a::kSpriteBubbleMiddle},
                          {8, a::kSpriteBubbleLargeAppear, a::kSpriteBubbleLarge}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roll);
        Val bubble = Create(100, 100, a::oParticle_Bubble);
        EXPECT_GE(V(bubble, rng), 0);
        EXPECT_LE(V(bubble, rng), 19);
        EXPECT_EQ(V(bubble, image_blend), Real(frame->Call(fn::merge_color, 255, 16777215, 0.2)));
        Of(bubble)[rng] = c.roll;
        for (auto each : frame->With(bubble)) frame->CallMethod(Val(frame->self[setBubble]));
        EXPECT_EQ(Sprite(bubble), c.appear);
        EXPECT_NEAR(V(bubble, image_alpha), 0.6, 1e-6);
        AnimationEnd(bubble);
        EXPECT_EQ(Sprite(bubble), c.loop);
        EXPECT_EQ(V(bubble, isLooping), 1);
        // Restarted while looping: back to the appearing sprite, once.
        Of(bubble)[image_alpha] = 0.1;
        for (auto each : frame->With(bubble)) frame->CallMethod(Val(frame->self[setBubble]));
        EXPECT_EQ(Sprite(bubble), c.appear);
        EXPECT_NEAR(V(bubble, image_alpha), 0.6, 1e-6);
        AnimationEnd(bubble);
        Of(bubble)[sprite_index] = Spr(kBox);
        AnimationEnd(bubble);
        EXPECT_EQ(Sprite(bubble), kBox);
    }
}

TEST_F(Effects, ALavaBulgeRisesWhileOnAndSinksBackWhileOff) {
    Val bulge = frame->Call(fn::instance_create_depth, 100, 200, -10, Obj(a::oLavaDisruption));
    EXPECT_EQ(V(bulge, image_alpha), 0);
    EXPECT_EQ(V(bulge, startY), 202);
    Step(6);
    EXPECT_EQ(V(bulge, y), 202);  // off: it settles at its rest, unseen
    EXPECT_EQ(V(bulge, image_alpha), 0);
    Of(bulge)[isActive] = 1;
    Step(10);
    EXPECT_EQ(V(bulge, image_alpha), 1);
    EXPECT_NEAR(V(bulge, y), 202 - 2.5, 1e-9);
    Of(bulge)[isActive] = 0;  // switched off mid-rise, as the sinking block does
    Of(bulge)[yOffset] = V(bulge, startYOffset);
    Step(10);
    EXPECT_NEAR(V(bulge, y), 202, 1e-9);  // back down at twice the speed
    EXPECT_EQ(V(bulge, image_alpha), 1);
    Of(bulge)[isActive] = 1;
    Step(40);
    EXPECT_NEAR(V(bulge, y), 202 - 8, 1e-9);  // the full 32 frames of rise
    // Behind the objects layer: on from the start, 10 pixels at once.
    Val back = frame->Call(fn::instance_create_depth, 100, 200, 10, Obj(a::oLavaDisruption));
    EXPECT_EQ(V(back, isActive), 1);
    Step(20);
    EXPECT_NEAR(V(back, y), 190, 1e-9);
}

TEST_F(Effects, SmokeCoversTheRoomsDriftsAndWrapsWithTheFogsAlpha) {
    Val smoke = frame->Call(fn::instance_create_depth, 10.4, 20.6, -300, Obj(a::oSmoke_Upward));
    // The sprite is 64 x 64 and the room 1280 x 720: eight rooms each way,
    // two room widths behind its drift and lowered by half its height.
    EXPECT_EQ(V(smoke, image_xscale), 160);
    EXPECT_EQ(V(smoke, image_yscale), 90);
    EXPECT_EQ(V(smoke, x), 10 - 2560);
    EXPECT_EQ(V(smoke, y), 21 + 64 * 90 * 0.5);
    EXPECT_EQ(V(smoke, distanceX_Max), 64);
    EXPECT_EQ(V(smoke, distanceY_Max), 4);
    const double startX = V(smoke, x), startY = V(smoke, y);
    global[g::weather_Fog] = 30;
    global[g::pause_All] = 1;
    Step();
    EXPECT_EQ(V(smoke, image_index), 1);  // frame 0 is skipped even while paused
    EXPECT_EQ(V(smoke, x), startX);
    EXPECT_EQ(V(smoke, image_alpha), 1);
    global[g::pause_All] = 0;
    Step(5);
    EXPECT_NEAR(V(smoke, image_alpha), 0.3, 1e-6);
    EXPECT_NEAR(V(smoke, x), startX + 5 * 0.319, 1e-3);  // positions are single precision
    EXPECT_NEAR(V(smoke, y), startY - 5 * 0.616, 1e-3);
    Of(smoke)[distanceX] = 63.9;
    Step();
    EXPECT_EQ(V(smoke, x), startX);  // a sprite's width drifted: back at its start
    Step();
    EXPECT_EQ(V(smoke, y), startY);  // 7 * 0.616 passes the 4-pixel wrap
    // Behind the player's layer: fainter and faster upwards.
    Of(smoke)[depth] = -100;
    Step();
    EXPECT_NEAR(V(smoke, image_alpha), 0.25, 1e-6);
    EXPECT_NEAR(V(smoke, y), startY - 0.616 * 1.05, 1e-3);
    // No fog, no smoke.
    global[g::weather_Fog] = 0;
    Of(smoke)[depth] = -300;
    Step();
    EXPECT_EQ(V(smoke, image_alpha), 0);
}

TEST_F(Effects, AnEffectIsAnActorOfKindZero) {
    Val effect = Create(0, 0, a::pEffect);
    EXPECT_EQ(V(effect, actorType), 0);
    EXPECT_EQ(V(effect, isInView), 1);
    EXPECT_EQ(V(effect, ignoreTriggers), 0);
}

}  // namespace
