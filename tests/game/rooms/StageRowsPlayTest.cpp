// The stage manager's room set-up met as a player meets it: the colour
// background of the title and the bonus rooms, which each room's entry tints
// and whose colour the room's weather takes; the front and rear water of
// stage 35's waterfall; stage 28's lava jumper, which lives in its pool;
// stage 56 entered as the room tour enters it; in stage 12's first bonus
// room, the platform loaded for the whole room and the spawn link with its
// one enemy, each left behind by a walker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The cases read no pixels: their frames run on the no-op driver.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

// The right arrow of the default controls.
constexpr int kRight = 39;

// The tint the title and the bonus rooms give their colour background.
constexpr double kBonusTint = 3808542;  // red 30, green 29, blue 58

class StageRows : public gametest::StagePlay {
protected:
    // The blend of the room's colour background; -1 when the room has none.
    double ColourBlend() {
        const Val layer = F().Call(fn::layer_get_id, "Background_Static_4"_s);
        if (!IsTrue(F().Call(fn::layer_exists, layer))) return -1;
        const Val background = F().Call(fn::layer_background_get_id, layer);
        if (ToReal(background) < 0) return -1;
        return ToReal(F().Call(fn::layer_background_get_blend, background));
    }
};

// The title and a bonus room, entered, tint their colour background, and the
// room's background colour (which the fog and the camera take up) is that
// tint from the room's entry on.
TEST_F(StageRows, TheTitleAndTheBonusRoomsTakeTheTintOfTheirColourBackground) {
    struct Room {
        int32_t room;
        const char* name;
    };
    for (const Room& r : {Room{a::sTitle, "the title"}, Room{a::s25b1, "stage 25's first bonus room"}}) {
        SCOPED_TRACE(r.name);
        if (r.room == a::sTitle) {
            ASSERT_TRUE(G().Enter(a::sTitle));
            G().Frames(60);
        } else {
            EnterAfresh(r.room);
            if (HasFatalFailure()) return;
        }
        EXPECT_EQ(ColourBlend(), kBonusTint) << "the colour background is not tinted";
        EXPECT_EQ(ToReal(F().global[g::weather_BackgroundColour]), kBonusTint)
            << "the room's background colour is not its background's tint";
        G().Frames(120);
        EXPECT_EQ(ToReal(F().global[g::weather_BackgroundColour]), kBonusTint) << "two seconds on";
        EXPECT_EQ(ColourBlend(), kBonusTint) << "two seconds on";
        EXPECT_EQ(G().Errors(m_errors), "");
    }
}

// Stage 35's waterfall has its water behind the front water: a body in its
// column and a pool at its foot. As the stage starts, its manager sorts the
// water bodies into front and rear ones: the rear waterfall body stays, not
// front and without a background band, and the rear pool is cleared, so a
// player coming to the foot finds no water there. The fountain beside it,
// on the front water layer, is front.
TEST_F(StageRows, TheStageKeepsTheRearWaterfallAndClearsTheRearPool) {
    EnterAfresh(a::s35);
    if (HasFatalFailure()) return;
    const double rear = ToReal(F().Call(fn::layer_get_depth, "Water"_s));
    std::vector<Val> rearFalls;
    for (const Val& fall : All(a::kWaterfall)) {
        if (V(fall, depth) == rear) rearFalls.push_back(fall);
    }
    ASSERT_EQ(rearFalls.size(), 1u) << "the rear waterfall body is not in play";
    EXPECT_FALSE(IsTrue(F().Of(rearFalls[0])[isFront])) << "the rear waterfall body counts as front";
    EXPECT_FALSE(IsTrue(F().Of(rearFalls[0])[backgroundEffect])) << "the rear waterfall body has a background band";
    for (const Val& body : All(a::oWater)) {
        if (ToInt(F().Of(body)[object_index]) != a::oWater) continue;
        const bool atTheFoot = V(body, bbox_left) < 552 && V(body, bbox_right) > 504 && V(body, bbox_top) < 608 &&
                               V(body, bbox_bottom) > 592;
        EXPECT_FALSE(atTheFoot) << "the rear pool at the waterfall's foot is still in play";
    }
    ASSERT_FALSE(All(a::oWaterFountain).empty()) << "the stage holds no fountain";
    for (const Val& fountain : All(a::oWaterFountain)) {
        EXPECT_TRUE(IsTrue(F().Of(fountain)[isFront])) << "a fountain on the front water layer is not front";
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 38's first bonus room: a water-settings marker lies in the near
// corner of the pool ahead of the start. As the room starts, the pool takes
// the marker's water type, the plain one, keeps it as the type it returns
// to and counts as set by a marker; the marker is gone once it has given it.
TEST_F(StageRows, TheWaterSettingsMarkerGivesThePoolItLiesInItsWaterType) {
    EnterAfresh(a::s38b1);
    if (HasFatalFailure()) return;
    Val pool(-4);
    for (const Val& body : All(a::oWater)) {
        if (ToInt(F().Of(body)[object_index]) == a::oWater && V(body, x) == 224 && V(body, y) == 512) pool = body;
    }
    ASSERT_GE(ToReal(pool), 0) << "the room holds no pool ahead of the start";
    EXPECT_EQ(V(pool, customSettings), 1) << "the pool did not take the marker's settings";
    EXPECT_EQ(V(pool, waterType), 0) << "the pool did not take the marker's water type";
    EXPECT_EQ(V(pool, returnWaterType), 0);
    EXPECT_TRUE(All(a::oWaterSettings).empty()) << "the marker is still in the room";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 28's second bonus room holds the lava's own jumper on the floor of
// its pool, in view from the start. Standing in the lava it is never
// stranded: it winds up, leaps out of the lava with its jump sound, falls
// back into the pool and stands on its floor again, unhurt by the lava that
// takes every other enemy.
TEST_F(StageRows, TheLavaJumperLeapsOutOfItsPoolAndFallsBackUnhurt) {
    EnterAfresh(a::s28b2);
    if (HasFatalFailure()) return;
    ASSERT_EQ(All(a::kChosenJumperA).size(), 1u) << "the room holds no lava jumper";
    const Val jumper = All(a::kChosenJumperA)[0];
    const Val pool = First(a::oWater);
    ASSERT_EQ(V(pool, waterType), 2) << "the pool is not lava";
    const double health = V(jumper, hp), atX = V(jumper, x);
    auto alive = [&] { return IsTrue(F().Call(fn::instance_exists, jumper)); };
    auto standing = [&] { return alive() && IsTrue(F().Of(jumper)[onGround]); };
    auto inThePool = [&] {
        return V(jumper, bbox_left) >= V(pool, bbox_left) && V(jumper, bbox_right) <= V(pool, bbox_right) &&
               V(jumper, bbox_bottom) > V(pool, bbox_top);
    };
    ASSERT_TRUE(Until(standing, 200)) << "the jumper never stands" << PlayAt(m_errors);
    EXPECT_TRUE(inThePool()) << "the jumper does not stand in the lava";
    bool heard = false;
    ASSERT_TRUE(Until([&] {
        heard = heard || gametest::Sounding(a::kSoundSwimJump);
        return !alive() || V(jumper, speed_V) < -2;
    }, 200)) << "the jumper never leaps" << PlayAt(m_errors);
    ASSERT_TRUE(alive()) << "the jumper was lost on its pool's floor" << PlayAt(m_errors);
    double top = V(jumper, bbox_bottom);
    ASSERT_TRUE(Until([&] {
        heard = heard || gametest::Sounding(a::kSoundSwimJump);
        if (!alive()) return true;
        top = std::min(top, V(jumper, bbox_bottom));
        return standing();
    }, 200)) << "the jumper never came down" << PlayAt(m_errors);
    ASSERT_TRUE(alive()) << "the jumper was lost in its leap" << PlayAt(m_errors);
    EXPECT_TRUE(heard) << "the leap was not heard";
    EXPECT_LT(top, V(pool, bbox_top)) << "the jumper did not leap out of the lava";
    EXPECT_TRUE(inThePool()) << "the jumper came down outside its pool";
    EXPECT_EQ(V(jumper, x), atX) << "the jumper leapt off its spot";
    EXPECT_EQ(V(jumper, hp), health) << "the lava hurt its jumper";
    EXPECT_EQ(G().Room(), a::s28b2);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 56 entered straight from stage 27's second bonus room, as the room
// tour enters it, once the room before has landed its transitions: the
// stage is not held, and the player walks right as the right arrow is held.
TEST_F(StageRows, StageFiftySixEnteredFromTheBonusRoomBeforeItIsPlayed) {
    ASSERT_TRUE(G().Enter(a::s27b2));
    G().Frames(120);
    ASSERT_TRUE(Until([&] { return All(a::oGUI_ScreenTransition).empty(); }, 300)) << "a transition never landed";
    ASSERT_TRUE(G().Enter(a::s56));
    G().Frames(60);
    EXPECT_FALSE(IsTrue(F().global[g::pause_All])) << "the stage is held";
    const double from = Of(x);
    Down(kRight);
    G().Frames(60);
    Up(kRight);
    EXPECT_GT(Of(x), from + 60) << "the player does not walk" << PlayAt(m_errors);
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace

// Stage 12's first bonus room: the falling platform before the shooters'
// ledges carries a hopper from the start, and so is loaded for the whole
// room. A walker walking on leaves it outside the region the manager keeps
// active, with its start out of view: on every frame from then on it is put
// back at its start and left in play, not taken out of play as a platform
// that despawns is, and its rider, kept active with the ground round it,
// keeps it there for the walker coming back.
TEST_F(StageRows, AWholeRoomPlatformLeftBehindIsPutBackAtItsStartStillInPlay) {
    EnterAfreshOnFoot(a::s12b1);
    if (HasFatalFailure()) return;
    ASSERT_EQ(All(a::oPlatform_Fall).size(), 1u) << "the room holds no falling platform";
    const Val platform = All(a::oPlatform_Fall)[0];
    const double startX = V(platform, x), startY = V(platform, y);
    ASSERT_TRUE(IsTrue(F().Of(platform)[globallyLoaded])) << "the platform carrying the hopper is not loaded for the room";
    Val rider(-4);
    for (const Val& each : All(a::kHopper)) {
        if (std::abs(V(each, x) - startX) < 1) rider = each;
    }
    ASSERT_GE(ToReal(rider), 0) << "no hopper stands on the platform";
    // The region kept active reaches 320 px left of the view.
    auto behind = [&] { return ToReal(F().global[g::view_X]) - 320 > V(platform, bbox_right); };
    Down(kRight);
    const bool left = Until([&] { return behind(); }, 400);
    ASSERT_TRUE(left) << "the walker never left the platform behind" << PlayAt(m_errors);
    int frames = 0;
    bool inPlay = true, atStart = true;
    Until([&] {
        if (!behind()) return false;
        ++frames;
        inPlay = inPlay && IsTrue(F().Call(fn::instance_exists, platform)) && IsTrue(F().Of(platform)[isSpawned]);
        atStart = atStart && V(platform, x) == startX && V(platform, y) == startY;
        return frames >= 60;
    }, 300);
    Up(kRight);
    EXPECT_EQ(frames, 60) << "the walker came back too soon" << PlayAt(m_errors);
    EXPECT_TRUE(inPlay) << "the platform left behind was taken out of play";
    EXPECT_TRUE(atStart) << "the platform left behind is not at its start";
    EXPECT_TRUE(IsTrue(F().Of(platform)[globallyLoaded]));
    EXPECT_NEAR(V(rider, x), startX, 1) << "the hopper left the platform";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 12's first bonus room: the spawn link over the cawbie holds it as
// its one enemy, kept from despawning. Both come into play as a walker nears
// them; once the walker has walked on so far that the link has left the
// region round the view, the link lets its enemy go and goes itself: the
// cawbie stays, on its own.
TEST_F(StageRows, ASpawnLinkLeftBehindLetsItsOneEnemyGoAndGoes) {
    EnterAfreshOnFoot(a::s12b1);
    if (HasFatalFailure()) return;
    ASSERT_EQ(All(a::oMovement_SpawnLink).size(), 1u) << "the room holds no spawn link";
    const Val link = All(a::oMovement_SpawnLink)[0];
    EXPECT_EQ(V(link, totalEnemies), 1);
    EXPECT_TRUE(IsTrue(F().Of(link)[noEnemyDespawn]));
    Down(kRight);
    Val cawbie(-4);
    const bool cameIn = Until([&] {
        const std::vector<Val> cawbies = All(a::oCawbie);
        if (!cawbies.empty()) cawbie = cawbies[0];
        return ToReal(cawbie) >= 0 && IsTrue(F().Of(cawbie)[isSpawned]);
    }, 400);
    ASSERT_TRUE(cameIn) << "the cawbie never came into play" << PlayAt(m_errors);
    EXPECT_TRUE(IsTrue(F().Of(link)[isSpawned])) << "the cawbie came into play without its link";
    EXPECT_EQ(V(cawbie, isSpawnLinked), ToReal(link)) << "the link does not hold the cawbie";
    const bool gone = Until([&] { return !IsTrue(F().Call(fn::instance_exists, link)) || !Exists(a::oMovement_SpawnLink); }, 500);
    Up(kRight);
    ASSERT_TRUE(gone) << "the link stayed" << PlayAt(m_errors);
    EXPECT_FALSE(Exists(a::oMovement_SpawnLink)) << "the link is only put away";
    // The link's region is the manager's spawn region, 592 px wide round
    // the view's centre: the walker is that far on.
    EXPECT_GT(Of(x) - V(cawbie, x), 250) << "the link went with the walker near";
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, cawbie))) << "the cawbie went with its link";
    EXPECT_EQ(V(cawbie, isSpawnLinked), -4) << "the cawbie is still held";
    EXPECT_EQ(G().Errors(m_errors), "");
}
