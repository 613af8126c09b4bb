// Leaves: the spawners' region, fall distances and band tables per leaf kind;
// a falling leaf's wind-driven starting speeds; the light marker's flags.
#include <cmath>

#include "tests/game/StageFixture.h"

namespace {

constexpr int kAlarm = 2;

// Sets up still air, an unflipped leaf scale and two layer depths, so each test changes only the
// globals it is about. Instances must be created after those globals are set, since the create and
// alarm events under test read them.
class Leaves : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the writes below would run on a stage that failed to start.
        if (HasFatalFailure()) return;
        global[g::weather_Wind] = 0;
        global[g::modifier_Chaos_WIND] = 0;
        global[g::leaf_xScale] = 1;
        global[g::leaf_LayerDepth] = -250;
        global[g::layer_Water] = -300;
    }
    void Perform(const Val& inst, int kind, int subtype) {
        // The event runs on the current self, so With has to enter the instance first.
        for (auto each : frame->With(inst)) frame->Call(fn::event_perform, kind, subtype);
    }
    // A spawner stretched as a room places it: its create event runs again
    // once the sprite and scale are set.
    Val Spawner(int32_t object, double top, double yscale) {
        Val inst = Create(100, top, object);
        Of(inst)[sprite_index] = Spr(kBox);
        Of(inst)[image_xscale] = 4;
        Of(inst)[image_yscale] = yscale;
        // Kind 0 is the create event. It measures the box and then swaps in the marker sprite, so
        // the sprite and both scales must be set before this call.
        Perform(inst, 0, 0);
        return inst;
    }
};

TEST_F(Leaves, SpawnersRecordTheirRegionAndFillTheirBandTables) {
    struct Case {
        int32_t spawner, leaf, firstSprite;
    };
    const Case cases[] = {
        {a::pLeaves, a::kLeafGreen, a::kSpriteLeafGreenA},
        {a::oLeaves_Green, a::kLeafGreen, a::kSpriteLeafGreenA},
        {a::oLeaves_Pink, a::kLeafPink, a::kSpriteLeafPinkA},
    };
    for (const Case& c : cases) {
        // 16 pixels high at scale 12.5: from y = 400 to y = 600.
        Val spawner = Spawner(c.spawner, 400, 12.5);
        EXPECT_TRUE(Eq(Of(spawner)[leafType], Obj(c.leaf))) << c.spawner;
        EXPECT_EQ(V(spawner, bb_Left), 100);
        EXPECT_EQ(V(spawner, bb_Right), 100 + 4 * 16);
        EXPECT_EQ(V(spawner, bb_Top), 400);
        EXPECT_EQ(V(spawner, bTop), 420);
        const double bottom = V(spawner, bb_Bottom);
        // The edge may read anywhere from 598 to 600, so the checks after it use the value read,
        // not a fixed number.
        EXPECT_NEAR(bottom, 599, 1);
        // The band limits are fractions of the room coordinate, not of the region's height: a
        // bottom of 600 gives 540 and 450.
        EXPECT_NEAR(Real(Of(spawner)[bBottom][0]), bottom * 0.9, 1e-9);
        EXPECT_NEAR(Real(Of(spawner)[bBottom][1]), bottom * 0.75, 1e-9);
        // Ten pixels per unit of vertical scale: 12.5 x 10 = 125. The far band adds 20 more.
        EXPECT_EQ(V(spawner, distance), 125);
        EXPECT_EQ(V(spawner, isSpawned), 1);
        EXPECT_EQ(V(spawner, globallyLoaded), 0);
        EXPECT_EQ(V(spawner, despawns), 1);
        EXPECT_EQ(V(spawner, frequency), 60);
        EXPECT_EQ(V(spawner, countdown), 0);
        EXPECT_EQ(V(spawner, ignoreOutView), 1);
        EXPECT_TRUE(Eq(Of(spawner)[sprite_index], Spr(a::kMarkerSprite)));
        EXPECT_TRUE(Eq(Of(spawner)[origin_Sprite], Spr(a::kMarkerSprite)));
        EXPECT_EQ(Real(Of(spawner)[names::alarm][0]), 1);

        // Alarm 0 is performed by hand, so the tables fill without stepping a frame.
        Perform(spawner, kAlarm, 0);
        EXPECT_EQ(Real(Of(spawner)[leaf_Distance][0]), 125);
        EXPECT_EQ(Real(Of(spawner)[leaf_Distance][1]), 145);
        EXPECT_EQ(Real(Of(spawner)[leaf_Layer][0]), -250);
        // Halfway between the leaf depth of -250 and the water layer at -300.
        EXPECT_EQ(Real(Of(spawner)[leaf_Layer][1]), -275);
        for (int band = 0; band < 2; ++band) {
            for (int i = 0; i < 3; ++i) {
                // Relies on consecutive sprite ids: band 0 takes the first three, band 1 the next
                // three.
                EXPECT_TRUE(Eq(Of(spawner)[leaf_Type][band][i], Spr(c.firstSprite + band * 3 + i)))
                    << c.spawner << " band " << band << " " << i;
            }
        }
    }
    // Scale 1: a fall of 10, and 30 in the far band.
    Val small = Spawner(a::oLeaves_Green, 0, 1);
    Perform(small, kAlarm, 0);
    EXPECT_EQ(Real(Of(small)[leaf_Distance][0]), 10);
    EXPECT_EQ(Real(Of(small)[leaf_Distance][1]), 30);
}

TEST_F(Leaves, ALeafTakesItsSpeedsFromTheWind) {
    struct Case {
        double weather, chaos, xscale;
        double driftBase, driftStep, fallBase;
    };
    // With strength = |chaos|, or |weather| when chaos is 0, the rows fit driftBase = weather x
    // strength x 0.0005 and fallBase = 0.8 - 0.008 x strength. For weather 20 and chaos -40 that
    // is 20 x 40 x 0.0005 = 0.4 and 0.8 - 0.32 = 0.48.
    const Case cases[] = {
        {0, 0, 1, 0, 0.05, 0.8},
        {-10, 0, -1, -0.05, -0.05, 0.72},
        {0, 40, 1, 0, 0.05, 0.48},          // the chaos wind sets the strength only
        {20, -40, 1, 0.4, 0.05, 0.48},      // the drift follows the stage wind's sign
        {100, 0, 1, 5, 0.05, 0},            // no clamp on the fall
    };
    for (const Case& c : cases) {
        global[g::weather_Wind] = c.weather;
        global[g::modifier_Chaos_WIND] = c.chaos;
        global[g::leaf_xScale] = c.xscale;
        // The rolls are random, so several leaves are made and each is checked against its own
        // recorded rolls. In still air, rolls of 3 and 2 give a drift of 0.15 and a fall of 0.85.
        for (int n = 0; n < 12; ++n) {
            Val leaf = Create(0, 0, a::kLeafGreen);
            const double h = V(leaf, rng_H), v = V(leaf, rng_V);
            EXPECT_TRUE(h >= 0 && h <= 5 && h == std::floor(h)) << h;
            EXPECT_TRUE(v >= 0 && v <= 5 && v == std::floor(v)) << v;
            EXPECT_EQ(V(leaf, image_xscale), c.xscale);
            EXPECT_NEAR(V(leaf, speed_H), c.driftBase + c.driftStep * h, 1e-9) << c.weather << " " << c.chaos;
            EXPECT_NEAR(V(leaf, speed_V), c.fallBase + 0.025 * v, 1e-9) << c.weather << " " << c.chaos;
            EXPECT_EQ(V(leaf, state_MOUNT_ID), -4);
            EXPECT_EQ(V(leaf, baseState), 0);
            EXPECT_EQ(V(leaf, distanceTravelled), 0);
            EXPECT_EQ(V(leaf, speedReduced), 0);
            EXPECT_EQ(V(leaf, startAlpha), 1);
            EXPECT_TRUE(Eq(Of(leaf)[landingSprite], Of(leaf)[sprite_index]));
        }
    }
}

TEST_F(Leaves, ALightMarkerEndsHiddenAndActiveWhereverItIs) {
    for (double px : {40.0, 3000.0}) {
        // No step runs before the checks, so creation alone must leave these flags set.
        Val light = Create(px, 40, a::oLight);
        EXPECT_EQ(V(light, isActive), 1) << px;
        EXPECT_EQ(V(light, hide), 1);
        EXPECT_EQ(V(light, visible), 0);
        EXPECT_EQ(V(light, globallyLoaded), 0);
        EXPECT_EQ(V(light, despawns), 1);
    }
}

}  // namespace
