// Scenery a player meets in play: stage 21's train front fades while the
// player runs behind it and comes back once the player has left it; stage
// 36's cloud strip drifts with the wind and snaps back each image width;
// stage 43's cottages hold or loop their frames and its cloud platforms
// make their front clouds;
// stage 44's fog bracket sets its shader and resets it in the room's draw;
// the arcade's lamp creature flies its path point by point when a player
// sends it, and the first moth hut's lamp waits at the hut, turning to the
// player;
// the helper statues on the floor: stage 16's first Hue statue, bumped on the
// run, clears its twin, rises over two figure cycles and lets its creature
// out, spent after; stage 21's, jumped onto, hops the player up and lets its
// creature out after one cycle; stage 41's dandelions shed seeds that drift
// into the stage's wind and fade out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "runner/code/Code_Code.h"
#include "runner/gfx/Shader.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

constexpr int kRightKey = 39;
constexpr int kJumpKey = 32;

class SceneryPlay : public gametest::OneGamePlay {
protected:
    void EnterStage(int32_t room) {
        ASSERT_EQ(EnteredAfresh(room), "");
        ASSERT_EQ(G().Room(), room);
    }
    // The statue of the object nearest the start, and how many there are.
    Val NearestStatue(int32_t object, int& count) {
        const Val statues = Obj(object);
        count = int(ToReal(F().Call(fn::instance_number, statues)));
        Val nearest = First(object);
        for (int k = 0; k < count; ++k) {
            const Val each = F().Call(fn::instance_find, statues, k);
            if (V(each, x) < V(nearest, x)) nearest = each;
        }
        return nearest;
    }
    // Frames until the statue has let its creature out, at most limit: the
    // creature, or no instance. The strengths the statue went through on the
    // way and how far its figure rose.
    Val Released(const Val& statue, int limit, std::vector<double>& strengths, double& rose) {
        rose = 0;
        const bool out = Until([&] {
            const double strength = V(statue, isActive);
            if (strength != 0 && (strengths.empty() || strengths.back() != strength)) strengths.push_back(strength);
            rose = std::max(rose, V(statue, drawOffset_Y3));
            return Exists(a::kZiv);
        }, limit);
        return out ? First(a::kZiv) : Val(-4.0);
    }
    // The statue spent once its creature is out: the pedestal's spent look,
    // kept from the next frame on, and no more player contact taken.
    void ExpectSpent(const Val& statue, const Val& creature) {
        EXPECT_EQ(V(statue, collisionSuccess), 9999);
        EXPECT_EQ(V(statue, isActive), 0);
        EXPECT_EQ(V(statue, drawOffset_Y3), 0);
        EXPECT_EQ(V(creature, x), V(statue, x)) << "the creature came out beside the statue";
        EXPECT_LT(V(creature, y), V(statue, y)) << "the creature came out below the risen figure";
        EXPECT_TRUE(gametest::Sounding(a::kSoundStatueRelease)) << "the release made no sound";
        G().Frames(1);
        EXPECT_TRUE(Eq(F().Of(statue)[sprite_index], kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteStatueSpent)));
        EXPECT_EQ(V(statue, windFrame), 0) << "a holding statue's pedestal animated";
    }
    // Times the compiled routine has run in this process.
    static uint32_t Runs(const char* routine) {
        const CompiledCodeRow* row = CompiledCode_Find(routine);
        return row != nullptr && row->runs != nullptr ? *row->runs : 0;
    }
};

// The player runs right from the start behind the train front on the floor:
// the front takes the player's id and fades out while the player is behind
// it, lets go in the first frame the player is past it and fades in again.
TEST_F(SceneryPlay, TheTrainFrontFadesWhileThePlayerRunsBehindItAndComesBackAfter) {
    EnterStage(a::s21);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::pScenery_Train_Front)) << "stage 21 holds no train front";
    // The front nearest the start (the train's pieces further on are
    // fronts too).
    const Val fronts = Obj(a::pScenery_Train_Front);
    Val front = First(a::pScenery_Train_Front);
    for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, fronts))); k < n; ++k) {
        const Val each = F().Call(fn::instance_find, fronts, k);
        if (V(each, x) < V(front, x)) front = each;
    }
    G().Frames(30);
    EXPECT_EQ(V(front, image_alpha), 1);
    EXPECT_EQ(V(front, player_ID), -4);

    IO_OnKeyDown(kRightKey, 0, false);
    const Val player = Controlled();
    ASSERT_TRUE(Until([&] { return V(front, player_ID) != -4; }, 240))
        << "the player never got behind the train front" << PlayAt(m_errors);
    EXPECT_EQ(V(front, player_ID), V(player, id));
    double lowest = 1;
    ASSERT_TRUE(Until([&] {
        lowest = std::min(lowest, V(front, image_alpha));
        return V(front, player_ID) == -4;
    }, 120)) << "the front never let the player go" << PlayAt(m_errors);
    IO_OnKeyUp(kRightKey, 0);
    EXPECT_LE(lowest, 0.5) << "the front did not fade while the player was behind it";
    EXPECT_GT(V(player, bbox_left), V(front, bbox_right)) << "let go before the player had left it";
    const double left = V(front, image_alpha);
    G().Frames(1);
    EXPECT_NEAR(V(front, image_alpha), std::min(1.0, left + 0.1), 1e-6) << "it did not fade in again";
    G().Frames(10);
    EXPECT_EQ(V(front, image_alpha), 1);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The strip stretched over eight room widths shows its front frame and
// drifts with the room's wind, a step a frame, until it has drifted its
// image's width; then it snaps back by what it has drifted.
TEST_F(SceneryPlay, TheCloudStripDriftsWithTheWindAndSnapsBackEachImageWidth) {
    EnterStage(a::s36);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::pCloud_Horizontal)) << "stage 36 holds no cloud strip";
    const Val strip = First(a::pCloud_Horizontal);
    G().Frames(2);
    const double width = ToReal(F().Call(fn::sprite_get_width, V(strip, sprite_index)));
    ASSERT_GT(width, 0) << "the strip has no image";
    EXPECT_EQ(V(strip, distanceX_Max), width);
    EXPECT_EQ(V(strip, image_xscale), std::round(V(strip, room_width) / width * 8));
    EXPECT_EQ(V(strip, image_index), 1);
    const double wind = ToReal(F().global[g::weather_Wind]) * 0.01;
    ASSERT_NE(wind, 0) << "no wind in stage 36";

    // Positions and alphas are kept in single precision.
    constexpr double kNear = 1e-3;
    double lastX = V(strip, x), drifted = 0;
    bool snapped = false;
    for (int n = 0; n < 200 && !snapped; ++n) {
        G().Frames(1);
        const double nowX = V(strip, x);
        if (V(strip, distanceX) == 0) {
            EXPECT_GE(drifted, width - kNear) << "it snapped back before it had drifted its width";
            EXPECT_NEAR(nowX, lastX - drifted * (wind > 0 ? 1 : -1), 0.01) << "it did not snap back by its drift";
            snapped = true;
        } else {
            EXPECT_NEAR(nowX - lastX, wind, kNear) << "frame " << n;
            EXPECT_EQ(V(strip, image_index), 1) << "frame " << n;
            drifted = V(strip, distanceX);
        }
        lastX = nowX;
    }
    EXPECT_TRUE(snapped) << "the strip never snapped back";
    EXPECT_NEAR(V(strip, image_alpha), ToReal(F().global[g::weather_Fog]) * 0.01 - 0.05, kNear);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 43's cottages on the floor by the start: the one its room pins
// stays on its first frame; the other animates and, once its animation
// has ended, loops over every frame but the first. The cloud platforms
// beside them each make their front cloud at their own spot, with their own
// front sprite. All of them are drawn without a runtime error.
TEST_F(SceneryPlay, TheCottagesHoldOrLoopAndTheCloudPlatformsMakeTheirFrontClouds) {
    EnterStage(a::s43);
    if (HasFatalFailure()) return;
    const int cottages = int(ToReal(F().Call(fn::instance_number, Obj(a::oScenery_CloudCottage))));
    ASSERT_EQ(cottages, 2) << "stage 43 lacks its two cottages";
    Val pinned = F().Call(fn::instance_find, Obj(a::oScenery_CloudCottage), 0);
    Val free = F().Call(fn::instance_find, Obj(a::oScenery_CloudCottage), 1);
    if (V(pinned, startFrame) != 0) std::swap(pinned, free);
    ASSERT_EQ(V(pinned, startFrame), 0) << "no cottage is pinned";
    EXPECT_EQ(V(free, startFrame), 1);
    bool looped = false, freeMoved = false;
    // Drawn, so that a piece without an image of its own is reported.
    gametest::Drawing drawing;
    for (int n = 0; n < 40; ++n) {
        G().Frames(1);
        EXPECT_EQ(V(pinned, image_index), 0) << "the pinned cottage moved, frame " << n;
        const double frame = V(free, image_index);
        freeMoved = freeMoved || frame >= 1;
        if (looped) EXPECT_GE(frame, 1) << "the loop came back to the first frame, frame " << n;
        looped = looped || frame >= 3;
    }
    EXPECT_TRUE(freeMoved && looped) << "the free cottage never went round its frames";

    const std::pair<int32_t, int32_t> platforms[] = {{a::kCloudPlatformA, a::kSpriteCloudFrontA},
                                                     {a::kCloudPlatformB, a::kSpriteCloudFrontB},
                                                     {a::kCloudPlatformC, a::kSpriteCloudFrontC}};
    for (const auto& [object, sprite] : platforms) {
        ASSERT_TRUE(Exists(object)) << "stage 43 lacks cloud platform " << object;
        const Val platform = First(object);
        const Val front = F().Of(platform)[frontCloud];
        ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, front))) << "platform " << object << " made no front cloud";
        EXPECT_EQ(V(front, x), V(platform, x));
        EXPECT_EQ(V(front, y), V(platform, y));
        EXPECT_TRUE(Eq(F().Of(front)[sprite_index], kwl::Frame::AssetRef(REF_SPRITE, sprite)))
            << "platform " << object << "'s front cloud has another sprite";
        EXPECT_EQ(V(front, depth), V(platform, enemiesLayer));
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// In stage 44's drawn frames the fog bracket's start sets the fog shader and
// its end resets it: both draw events run, and no shader is left set once
// the frame is drawn.
TEST_F(SceneryPlay, TheFogBracketSetsItsShaderAndResetsItInTheRoomsDraw) {
    EnterStage(a::s44);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oFogShader_Start) && Exists(a::oFogShader_End)) << "stage 44 holds no fog bracket";
    const uint32_t starts = Runs("kwl_Object_oFogShader_Start_Draw_0");
    const uint32_t ends = Runs("kwl_Object_oFogShader_End_Draw_0");
    {
        gametest::Drawing drawing;
        G().Frames(2);
    }
    EXPECT_EQ(Runs("kwl_Object_oFogShader_Start_Draw_0"), starts + 2) << "the fog shader was never set";
    EXPECT_EQ(Runs("kwl_Object_oFogShader_End_Draw_0"), ends + 2) << "the fog shader was never reset";
    EXPECT_EQ(Shader_Pending(), -1) << "the frame ended with a shader still set";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The arcade's lamp rests at the near end of its path until the player walks
// into the region whose fly point is the far end: then it joins the path at
// its second point and flies on point by point, accelerating and darkening
// as it goes, and comes to rest at the far end, bright again a while later.
TEST_F(SceneryPlay, TheArcadeLampFliesItsPathPointByPointWhenAPlayerSendsIt) {
    EnterStage(a::m0);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oVaduv) && Exists(a::oMothHut_Region)) << "the arcade holds no lamp or no region";
    const Val lamp = First(a::oVaduv);
    EXPECT_EQ(V(lamp, location), 1);
    EXPECT_EQ(V(lamp, isActive), 0);
    EXPECT_EQ(V(lamp, x), 85);
    // The lights along the path that it switches on for good as it passes.
    const int32_t lights[] = {a::oScenery_Arcade_FairyLight_1, a::oScenery_Arcade_FairyLight_2,
                              a::oScenery_Arcade_Lamp_1,       a::oScenery_Arcade_Lamp_2,
                              a::oScenery_Arcade_Lamp_3,       a::oScenery_Arcade_Lamp_4};
    for (int32_t light : lights) EXPECT_EQ(V(First(light), isActive), 0) << "light " << light << " is on already";

    IO_OnKeyDown(kRightKey, 0, false);
    ASSERT_TRUE(Until([&] { return V(lamp, isActive) == 1; }, 400))
        << "the lamp was never sent" << PlayAt(m_errors);
    IO_OnKeyUp(kRightKey, 0);
    EXPECT_EQ(V(lamp, flyPointX_Start), 485);
    EXPECT_EQ(V(lamp, flyPointY_Start), 330);

    // The points it stops on, in order, and how dark it got.
    const double path[][2] = {{220, 175}, {240, 300}, {475, 325}, {485, 330}};
    size_t reached = 0;
    double darkest = 255;
    const bool arrived = Until([&] {
        if (reached < 4 && V(lamp, x) == path[reached][0] && V(lamp, y) == path[reached][1]) ++reached;
        const double blend = V(lamp, image_blend);
        darkest = std::min(darkest, double(int64_t(blend) & 0xFF));
        return V(lamp, isActive) == 0;
    }, 400);
    ASSERT_TRUE(arrived) << "the lamp never came to rest; it is at " << V(lamp, x) << "," << V(lamp, y)
                         << PlayAt(m_errors);
    EXPECT_EQ(reached, 4u) << "it did not stop on each point of its path";
    EXPECT_EQ(V(lamp, x), 485);
    EXPECT_EQ(V(lamp, y), 330);
    EXPECT_EQ(V(lamp, flyTime), 0);
    EXPECT_EQ(V(lamp, onFlightPath), 1);
    EXPECT_LT(darkest, 255) << "it did not darken in flight";
    for (int32_t light : lights) EXPECT_TRUE(IsTrue(F().Of(First(light))[isActive])) << "light " << light << " stayed off";
    EXPECT_TRUE(Until([&] { return V(lamp, image_blend) == 16777215; }, 60)) << "it did not brighten again at rest";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The first moth hut room's lamp waits at its spot while the hut's coins are
// short of its threshold: idle, still, and turning to face the player wherever
// the player stands.
TEST_F(SceneryPlay, TheMothHutLampWaitsAtItsSpotAndTurnsToThePlayer) {
    EnterStage(a::m1);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oVaduv) && Exists(a::pScenery_MothHut)) << "the moth hut room holds no lamp at a hut";
    const Val lamp = First(a::oVaduv);
    const Val hut = First(a::pScenery_MothHut);
    EXPECT_EQ(V(lamp, location), 0);
    ASSERT_LT(V(hut, coins), V(hut, threshold));
    const Val player = Controlled();
    ASSERT_LT(V(player, x), V(lamp, x));
    // The player stands to its left: once its wait is over it turns left.
    EXPECT_TRUE(Until([&] { return V(lamp, image_xscale) == -1; }, 120)) << "it never turned to the player";
    EXPECT_TRUE(Until([&] { return V(lamp, sprite_index) == a::kSpriteLampIdle; }, 60));
    EXPECT_EQ(V(lamp, x), V(lamp, origin_X));
    EXPECT_EQ(V(lamp, y), V(lamp, origin_Y));
    EXPECT_EQ(V(lamp, isActive), 0);
    EXPECT_EQ(V(lamp, sinX), 0) << "it shakes with no coin paid in";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 16's two Hue statues stand on the floor ahead of the start, each
// clearing the other once used. The player running right bumps the first:
// its twin is gone at once, the statue takes the player, plays its sound
// and, at a bump's strength, goes round two figure cycles (strength 1, then
// 1.5) while the figure rises; then it lets the Hue creature out where the
// figure stood and turns spent.
TEST_F(SceneryPlay, AStatueBumpedOnTheRunClearsItsTwinAndLetsItsCreatureOutAfterTwoCycles) {
    EnterStage(a::s16);
    if (HasFatalFailure()) return;
    int count = 0;
    const Val statue = NearestStatue(a::oHelperStatue_Hue, count);
    ASSERT_EQ(count, 2) << "stage 16 lacks its two Hue statues";
    const Val twin = F().Call(fn::instance_find, Obj(a::oHelperStatue_Hue), V(First(a::oHelperStatue_Hue), id) == V(statue, id) ? 1 : 0);
    G().Frames(30);
    const Val player = Controlled();
    ASSERT_LT(V(player, x), V(statue, x));
    EXPECT_EQ(V(statue, collisionSuccess), -4);
    EXPECT_EQ(V(statue, isActive), 0);
    EXPECT_FALSE(Exists(a::kZiv));

    IO_OnKeyDown(kRightKey, 0, false);
    ASSERT_TRUE(Until([&] { return V(statue, collisionSuccess) != -4; }, 240))
        << "the player never bumped the statue" << PlayAt(m_errors);
    IO_OnKeyUp(kRightKey, 0);
    EXPECT_EQ(V(statue, collisionSuccess), V(player, id));
    EXPECT_FALSE(IsTrue(F().Call(fn::instance_exists, twin))) << "the twin statue stayed";
    EXPECT_TRUE(gametest::Sounding(a::kSoundStatueActivate)) << "the activation made no sound";
    EXPECT_TRUE(Eq(F().Of(statue)[sprite_index], kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteFigureHue)));

    std::vector<double> strengths{V(statue, isActive)};
    double rose = 0;
    const Val creature = Released(statue, 600, strengths, rose);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, creature))) << "no creature came out" << PlayAt(m_errors);
    EXPECT_EQ(strengths, (std::vector<double>{1, 1.5})) << "a bump did not take two cycles";
    EXPECT_GT(rose, 0) << "the figure did not rise";
    ExpectSpent(statue, creature);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 21's Hue statue stands on the floor past the train front. The
// player runs at it and jumps onto it: falling into it hops the player up
// and activates it at full strength, so the creature comes out after one
// figure cycle.
TEST_F(SceneryPlay, AStatueJumpedOntoHopsThePlayerUpAndLetsItsCreatureOutAfterOneCycle) {
    EnterStage(a::s21);
    if (HasFatalFailure()) return;
    int count = 0;
    const Val statue = NearestStatue(a::oHelperStatue_Hue, count);
    ASSERT_EQ(count, 1) << "stage 21 lacks its Hue statue";
    G().Frames(30);
    const Val player = Controlled();
    ASSERT_LT(V(player, x), V(statue, x));

    IO_OnKeyDown(kRightKey, 0, false);
    ASSERT_TRUE(Until([&] { return V(statue, bbox_left) - V(player, bbox_right) < 40; }, 400))
        << "the player never came near the statue" << PlayAt(m_errors);
    // Up, and the arrow let go over the statue, to come down on it.
    IO_OnKeyDown(kJumpKey, 0, false);
    double fall = 0;
    ASSERT_TRUE(Until([&] {
        if (V(statue, collisionSuccess) != -4) return true;
        if (V(player, bbox_left) >= V(statue, bbox_left) - 12) IO_OnKeyUp(kRightKey, 0);
        fall = V(player, speed_V);
        return false;
    }, 120)) << "the jump never came down on the statue" << PlayAt(m_errors);
    IO_OnKeyUp(kJumpKey, 0);
    IO_OnKeyUp(kRightKey, 0);
    EXPECT_GT(fall, 0) << "the player was not falling onto the statue";
    EXPECT_LT(V(player, speed_V), 0) << "the player was not hopped up";
    std::vector<double> strengths{V(statue, isActive)};
    double rose = 0;
    const Val creature = Released(statue, 400, strengths, rose);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, creature))) << "no creature came out" << PlayAt(m_errors);
    EXPECT_EQ(strengths, (std::vector<double>{1.5})) << "a drop took more than one cycle";
    ExpectSpent(statue, creature);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 41's dandelions stand on the floor on the run from the start. The
// stem has made its shedder ten depth units in front of itself; the shedder
// sinks a pixel a frame and sheds three seeds a frame. Each seed drifts by a
// wind share of the stage's wind at its making, starts rising, sinks ever
// faster and, once falling faster than a pixel a frame, shrinks and fades
// to nothing and goes. The flower goes at the end of its animation; the
// stem stays.
TEST_F(SceneryPlay, TheDandelionsShedSeedsThatDriftIntoTheStagesWindAndFadeOut) {
    EnterStage(a::s41);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oDandelion_Stem)) << "stage 41 holds no dandelion stem";
    ASSERT_TRUE(Exists(a::oDandelion)) << "stage 41 holds no dandelion flower";
    ASSERT_TRUE(Exists(a::kFluffEmitter)) << "the stem made no shedder";
    const Val stem = First(a::oDandelion_Stem), flower = First(a::oDandelion), shedder = First(a::kFluffEmitter);
    EXPECT_EQ(V(shedder, x), V(stem, x));
    EXPECT_EQ(V(shedder, depth), V(stem, depth) - 10);
    ASSERT_EQ(ToReal(F().global[g::modifier_Chaos_WIND]), 0) << "a chaos wind in a plain game";
    const double flowerX = V(flower, x);
    const double flowerFrames = ToReal(F().Call(fn::sprite_get_number, F().Of(flower)[sprite_index]));
    ASSERT_GT(flowerFrames, 1) << "the flower has no animation";
    // The shedder starts once the room's first frames are over; the flower
    // may play out in them.
    double flowerLast = 0;
    bool flowerGone = false;
    auto watchFlower = [&] {
        if (flowerGone) return;
        if (!IsTrue(F().Call(fn::instance_exists, flower))) flowerGone = true;
        else flowerLast = V(flower, image_index);
    };
    ASSERT_TRUE(Until([&] {
        watchFlower();
        return !IsTrue(F().global[g::room_JustStarted]);
    }, 60));

    // Positions and speeds are kept in single precision.
    constexpr double kNear = 1e-3;
    struct Seed {
        double x, y, speed, windDir;
    };
    std::map<double, Seed> seeds;
    int made = 0, faded = 0, earlyGone = 0;
    double strongestWind = 0, lastShedderY = V(shedder, y);
    IO_OnKeyDown(kRightKey, 0, false);
    bool running = true;
    for (int n = 0; n < 480 && (faded < 20 || running); ++n) {
        G().Frames(1);
        if (running && V(Controlled(), bbox_left) > flowerX + 48) {
            IO_OnKeyUp(kRightKey, 0);
            running = false;
        }
        watchFlower();
        EXPECT_EQ(V(shedder, y), lastShedderY + 1) << "the shedder did not sink a pixel, frame " << n;
        lastShedderY = V(shedder, y);
        const double wind = ToReal(F().global[g::weather_Wind]);
        std::map<double, Seed> now;
        for (const Val& seed : All(a::oDandelion_Fluff)) {
            const double key = V(seed, id);
            const Seed at{V(seed, x), V(seed, y), V(seed, speed_V), V(seed, windDir)};
            const auto was = seeds.find(key);
            if (was == seeds.end()) {
                ++made;
                strongestWind = std::max(strongestWind, std::abs(wind));
                EXPECT_GE(at.windDir, (wind - 5) * 0.025 - kNear) << "wind " << wind << ", frame " << n;
                EXPECT_LE(at.windDir, (wind + 5) * 0.025 + kNear) << "wind " << wind << ", frame " << n;
                EXPECT_LT(at.speed, 0) << "a seed did not start rising, frame " << n;
                EXPECT_GE(at.speed, -0.5 - kNear);
            } else {
                const Seed& before = was->second;
                EXPECT_NEAR(at.windDir, before.windDir, kNear);
                EXPECT_NEAR(at.x - before.x, before.windDir, kNear) << "frame " << n;
                EXPECT_NEAR(at.y - before.y, before.speed, kNear) << "frame " << n;
                EXPECT_NEAR(at.speed, before.speed + 0.01, kNear) << "frame " << n;
                const double alpha = V(seed, image_alpha);
                if (at.speed > 1 + kNear) {
                    EXPECT_LT(alpha, 1) << "a seed falling fast did not fade, frame " << n;
                    EXPECT_NEAR(V(seed, image_xscale), alpha * 2, kNear);
                    EXPECT_NEAR(V(seed, image_yscale), alpha * 2, kNear);
                } else if (at.speed < 1 - kNear) {
                    EXPECT_EQ(alpha, 1) << "a seed faded before it fell fast, frame " << n;
                }
            }
            now[key] = at;
        }
        // A seed gone since the last frame had faded out after it fell fast.
        for (const auto& [key, before] : seeds) {
            if (now.count(key) != 0) continue;
            if (before.speed > 1) ++faded;
            else ++earlyGone;
        }
        seeds = std::move(now);
    }
    IO_OnKeyUp(kRightKey, 0);
    EXPECT_FALSE(running) << "the player never ran past the dandelions" << PlayAt(m_errors);
    EXPECT_GE(made, 3 * 100) << "the shedder shed too few seeds";
    EXPECT_GE(faded, 20) << "too few seeds faded out";
    EXPECT_EQ(earlyGone, 0) << "seeds went before they had faded";
    EXPECT_GT(strongestWind, 5) << "no wind to drift the seeds into";
    EXPECT_TRUE(flowerGone) << "the flower never went";
    EXPECT_GE(flowerLast, flowerFrames - 1) << "the flower went before its last frame";
    EXPECT_TRUE(IsTrue(F().Call(fn::instance_exists, stem))) << "the stem went";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
