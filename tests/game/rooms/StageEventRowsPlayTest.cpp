// Stage events played further than a first meeting, through the real
// start-up and the keyboard, each room entered by the game's own room
// change: stage 22's jellibonz, whose groups swap again and again once a
// walker has touched their event, those out at a swap going away; stage
// 59's second scenery change, which turns the room's lava pool into plain
// water; the interactions room's shrink modifier; and stage 28's rising
// water, put back near the room's top for a player who comes back high in
// the room from a bonus room, and fading the sunken piece it covers as it
// rises from the default return; stage 28's magma well, rumbling its 1500
// steps by a player who waits at it and fading out; and the stop zone of
// stage 28's third bonus room, which breaks off the surface swimmer's hunts
// for a player standing in it; and stage 21's bonus, opened on the floor
// where its lowered trigger is touched, and its bonus room lost: back in the
// stage without a checkpoint, the first track's zone past the train starts
// the track afresh on its first slot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"
#include "tests/game/rooms/StageEventRowsPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

using namespace stageevents;


// Stage 22: a walk through the jellibonz event starts its swaps, one every
// 120 steps. A jellibonz that came out at one swap and finished coming out
// is out for good until the next swap, which sends it away with its
// vanishing animation.
TEST_F(StageEventRowsPlay, AJellibonzOutAtASwapVanishesAtTheNext) {
    EnterAfreshOnFoot(a::s22);
    if (HasFatalFailure()) return;
    const Val event = First(a::oEvent_s22_Jellibonz);
    ASSERT_TRUE(Exists(a::oEvent_s22_Jellibonz)) << "the stage holds no jellibonz event";
    ASSERT_TRUE(WalkUntil([&] { return V(event, isActive) == 1; })) << "the walk never met the event" << Where();
    // Until a jellibonz has come out all the way.
    Val out;
    ASSERT_TRUE(Until([&] {
        for (const Val& bonz : All(a::oJellibonz)) {
            if (V(bonz, isActive) == 1) out = bonz;
        }
        return IsTrue(F().Call(fn::instance_exists, out));
    }, 300)) << "no jellibonz came out" << Where();
    const double group = V(out, bonzCycle);
    // It stays out until the swap that brings the other group out.
    bool vanished = false;
    ASSERT_TRUE(Until([&] {
        if (V(event, bonzToggle) == group) return false;
        vanished = Eq(F().Of(out)[sprite_index], F().Of(out)[spawnOutSprite]) && V(out, isActive) == 0;
        return true;
    }, 300)) << "the next swap never came" << Where();
    EXPECT_TRUE(vanished) << "the jellibonz out at the swap did not vanish";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 59: the walk from the start meets its three scenery changes in
// turn. The second turns the room's lava pool, under the floor, into plain
// water: no lava to return to, and the colours the change sets for the
// room's water.
TEST_F(StageEventRowsPlay, StageFiftyNinesSecondSceneryChangeMakesItsPoolPlainWater) {
    const double second = 100412;
    EnterAfresh(a::s59);
    if (HasFatalFailure()) return;
    // The pool takes its kind's colours in the water's first step of the
    // room; the entry can come back while the room is still starting (its
    // transition running), before that step.
    ASSERT_TRUE(Until([&] {
        return !IsTrue(F().global[g::room_JustStarted]) && ToReal(F().global[g::frameCount_Room]) >= 2;
    }, 300)) << "the room never got going" << Where();
    ASSERT_TRUE(Exists(a::oWater)) << "the stage holds no pool";
    const Val pool = First(a::oWater);
    auto alive = [&](double id) { return IsTrue(F().Call(fn::instance_exists, Val(id))); };
    ASSERT_TRUE(alive(second)) << "the stage holds no second scenery change";
    ASSERT_EQ(V(pool, waterType), 2) << "the pool is not of the room's kind";
    ASSERT_NE(V(pool, waterFill), ToReal(F().global[g::water_Colour_Fill])) << "the pool shows plain water's fill";
    const bool met = WalkUntil([&] { return !alive(second); });
    ASSERT_TRUE(met) << "the walk never met the second change" << Where();
    EXPECT_EQ(V(pool, waterType), 0);
    EXPECT_EQ(V(pool, returnWaterType), 0) << "the pool keeps a kind to return to";
    EXPECT_EQ(V(pool, waterFill), ToReal(F().global[g::water_Colour_Fill])) << "the pool kept its fill";
    EXPECT_EQ(V(pool, rippleFill), ToReal(F().global[g::water_Colour_Splash])) << "the pool kept its ripples";
    EXPECT_EQ(V(pool, waterOutline), ToReal(F().global[g::water_Colour_Outline])) << "the pool kept its outline";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The interactions room, entered by the game's own room change: its shrink
// modifier has shrunk the hazard of normal size to 0.6 of it, and of the
// mirrored one, twice as tall, only the width, which stays mirrored.
TEST_F(StageEventRowsPlay, TheShrinkModifierShrinksOnlyTheHazardsOfNormalSize) {
    EnterAfresh(a::xTest_Interactions);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oEvent_HazardsAreShrunk)) << "the room holds no shrink modifier";
    const std::vector<Val> hazards = All(a::kHazardShrinking);
    ASSERT_EQ(hazards.size(), 2u) << "the room holds not its two shrinking hazards";
    std::vector<std::pair<double, double>> scales;
    for (const Val& h : hazards) scales.push_back({V(h, image_xscale), V(h, image_yscale)});
    std::sort(scales.begin(), scales.end());
    EXPECT_NEAR(scales[0].first, -0.6, 1e-6) << "the mirrored hazard did not shrink, or lost its mirroring";
    EXPECT_NEAR(scales[0].second, 2, 1e-6) << "the twice-tall hazard's height changed";
    EXPECT_NEAR(scales[1].first, 0.6, 1e-6) << "the hazard of normal size did not shrink";
    EXPECT_NEAR(scales[1].second, 0.6, 1e-6);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 28's third bonus room, entered afresh: a walk past the chase's
// trigger sets its surface swimmer patrolling, and stopped in the stop zone
// on the floor a little further on, the player stays unhunted: each time the
// swimmer turns far from the player to hunt, the zone under the player sends
// it back to its patrol at once, and it never lunges. Walked on out of the
// zone, the player is hunted, and the swimmer lunges at it with its call.
TEST_F(StageEventRowsPlay, TheSwimmersStopZoneBreaksOffEachHuntForThePlayerStandingInIt) {
    EnterAfreshOnFoot(a::s28b3);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::kSwimmerStopZone)) << "the bonus room holds no stop zone";
    const Val chase = First(a::oEvent_VizivoZudoziChase), zone = First(a::kSwimmerStopZone);
    ASSERT_TRUE(WalkUntil([&] { return V(chase, isActive) == 1; })) << "no walk touches the chase's trigger" << Where();
    ASSERT_TRUE(WalkUntil([&] { return Of(bbox_left) > V(zone, bbox_left) + 8; })) << "the walk never came to the zone";
    G().Frames(10);
    ASSERT_GE(Of(bbox_left), V(zone, bbox_left));
    ASSERT_LE(Of(bbox_right), V(zone, bbox_right)) << "the player does not stand in the zone" << Where();
    int hunts = 0, longest = 0, run = 0;
    bool lunged = false;
    for (int n = 0; n < 900; ++n) {
        G().Frames(1);
        lunged = lunged || V(chase, charging) == 1;
        if (V(chase, canDeactivate) == 0) {
            hunts += run == 0 ? 1 : 0;
            longest = std::max(longest, ++run);
        } else {
            run = 0;
        }
    }
    EXPECT_GE(hunts, 2) << "the swimmer never turned to hunt";
    EXPECT_EQ(longest, 1) << "a hunt went on over the stop zone";
    EXPECT_FALSE(lunged) << "the swimmer lunged at the player in the stop zone";
    ASSERT_EQ(G().Room(), a::s28b3) << "the bonus was lost in the stop zone";

    // Out of the zone, on the floor beyond it: hunted, then lunged at.
    ASSERT_TRUE(WalkUntil([&] { return Of(bbox_left) > V(zone, bbox_right) + 24; })) << Where();
    bool called = false;
    ASSERT_TRUE(Until([&] {
        called = called || gametest::Sounding(a::kSoundChaseReturn);
        return V(chase, charging) == 1;
    }, 900)) << "the swimmer never lunged at the player out of the zone" << Where();
    G().Frames(1);
    EXPECT_TRUE(called || gametest::Sounding(a::kSoundChaseReturn)) << "the lunge made no call";
    EXPECT_EQ(G().Errors(m_errors), "");
}


// The magma well's rumble, the run waiting by the well and jumping each
// charge of the chaser: for 1500 steps rocks fall from above the view at the
// rumble's full gain; then the rumble fades out, a hundredth a step, the
// shake re-applied every step, until after 150 steps it is quiet for good
// and no more rocks fall.
TEST_F(Stage28Return, TheWellsRumbleFadesOutAfterItsFifteenHundredSteps) {
    constexpr double kRumbleSteps = 1500, kFullGain = 1.5, kFadeStep = 0.01;
    ToTheWell();
    if (HasFatalFailure()) return;
    const Val well = First(a::oEvent_s28_ZudozIell);
    const auto rocks = [&] {
        std::vector<double> found;
        for (const Val& e : All(a::oEffect)) {
            const double sprite = V(e, sprite_index);
            if (sprite == a::kSpriteDebrisSet4Piece0 || sprite == a::kSpriteDebrisSet4Piece1 ||
                sprite == a::kSpriteDebrisSet4Piece2) {
                found.push_back(ToReal(e));
            }
        }
        return found;
    };
    double newestRock = 0;
    const auto newRock = [&] {
        bool made = false;
        for (double id : rocks()) {
            made = made || id > newestRock;
            newestRock = std::max(newestRock, id);
        }
        return made;
    };
    int rockFrames = 0;
    bool fullGain = true;
    ASSERT_TRUE(WalkJumpingTheCharges(kStand, [&] {
        rockFrames += newRock() ? 1 : 0;
        fullGain = fullGain && (V(well, shakeTime) >= kRumbleSteps || V(well, gain) == kFullGain);
        return V(well, shakeTime) >= kRumbleSteps;
    }, int(kRumbleSteps) + 60)) << "the rumble did not run its 1500 steps" << Where();
    EXPECT_TRUE(fullGain) << "the rumble's gain changed before its end";
    EXPECT_GT(rockFrames, 60) << "few rocks fell during the rumble";
    EXPECT_EQ(Of(isDead), 0) << "the wait by the well was lost" << Where();

    // The fade: a hundredth a step from the full gain, shaking every step.
    double last = V(well, gain);
    int steps = 0;
    bool even = true, shaking = true;
    ASSERT_TRUE(WalkJumpingTheCharges(kStand, [&] {
        const double now = V(well, gain);
        if (now != last) {
            ++steps;
            even = even && std::abs(last - now - kFadeStep) < 1e-9;
            shaking = shaking && V(well, shakeWait) == 0;
        }
        last = now;
        newRock();
        return now == 0;
    }, 200)) << "the rumble never faded out" << Where();
    EXPECT_EQ(steps, 150) << "the fade did not take 150 steps";
    EXPECT_TRUE(even) << "the fade did not go a hundredth a step";
    EXPECT_TRUE(shaking) << "the fade skipped its shake";
    // Quiet from then on: no rock falls and the gain stays at 0.
    bool quiet = true;
    WalkJumpingTheCharges(kStand, [&] {
        quiet = quiet && !newRock() && V(well, gain) == 0;
        return false;
    }, 120);
    EXPECT_TRUE(quiet) << "the well rumbled on";
    EXPECT_EQ(V(well, shakeTime), kRumbleSteps);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The top return: the swimmer's bonus room lost to its lunge at a player
// waiting past its trigger. The water level event restores the room for a
// player back high in the room: the water stands near the room's top,
// still, and the top's bucket floats on it under the return point.
TEST_F(Stage28Return, AReturnHighInTheRoomPutsTheWaterNearTheTopAndHoldsIt) {
    constexpr int32_t kTopBucket = 133323, kTopReturn = 133396;
    constexpr double kTopLevel = 145;
    BackToTheTopAfterTheChase();
    if (HasFatalFailure()) return;
    const Val body = Placed(a::oWater, kWaterBody), bucket = Placed(a::oBucket, kTopBucket);
    const Val back = Placed(a::kBonusReturnPoint, kTopReturn);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, body))) << "the room's water is not in play";
    EXPECT_NEAR(Of(x), V(back, x), 1) << "the player did not come back at the top return point";
    EXPECT_NEAR(V(body, y), kTopLevel, 0.1) << "the water was not put near the top";
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, bucket))) << "the top's bucket is not in play";
    EXPECT_NEAR(V(bucket, x), V(back, x), 1) << "the top's bucket is not under the return point";
    EXPECT_EQ(V(First(a::oEvent_VizivoZudoziChase), y), V(back, y)) << "the chase trigger is not at the return's height";
    G().Frames(60);
    EXPECT_EQ(V(body, speed_V), 0) << "the water near the top moves";
    EXPECT_NEAR(V(body, y), kTopLevel, 0.1) << "the water near the top did not hold";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The default return: the lava bonus room lost in its lava, behind the
// start. The water rises from the return's level, and the sunken piece of
// moving water the rising surface covers fades out, a twentieth a frame.
TEST_F(Stage28Return, TheRisingWaterFadesTheSunkenPieceItCovers) {
    IntoTheBonusRoomAfterTheWell(a::s28b2);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oWater));
    BackAfterTheBonusIsLost([&] { Down(kLeft); });
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::kMovingWater)) << "the stage holds no piece of moving water";
    const Val piece = First(a::kMovingWater);
    const Val body = Placed(a::oWater, kWaterBody);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, body))) << "the room's water is not in play";
    ASSERT_TRUE(Until([&] { return V(body, speed_V) != 0; }, 60)) << "the water never moved";
    const double alpha = V(piece, image_alpha);
    G().Frames(1);
    EXPECT_NEAR(V(piece, image_alpha), alpha - 0.05, 1e-6) << "the covered piece does not fade";
    ASSERT_TRUE(Until([&] { return V(piece, image_alpha) <= 1e-6; }, 60)) << "the piece never faded out";
    G().Frames(10);
    EXPECT_NEAR(V(piece, image_alpha), 0, 1e-6) << "the faded piece came back";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 21 from its start: the walk lowers the bonus onto the floor and
// touches its trigger, which opens the bonus warp there; a jump into it
// takes the player into the bonus room, where the walk on into its enemies
// loses the bonus. The retry refused, the player is back in the stage at
// the bonus's return point, with no checkpoint, and the room has started
// its track on the second slot. The walk on past the train meets the first
// track's zone, which puts the train's ambience on, starts the track afresh
// on its first slot with its intro, and goes.
TEST_F(StageEventRowsPlay, BackFromStage21sBonusTheFirstTracksZoneStartsTheTrackAfresh) {
    constexpr double kBonus = 131560, kReturnPoint = 131561, kToFirst = 100445;
    EnterAfresh(a::s21);
    if (HasFatalFailure()) return;
    const Val trigger = First(a::kS21FollowTrigger), bonus(kBonus);
    ASSERT_EQ(V(bonus, isActive), 0) << "the bonus is open before its trigger is touched";
    ASSERT_TRUE(WalkUntil([&] { return V(trigger, isActive) == 1; })) << "no walk touches the bonus's trigger" << Where();
    ASSERT_EQ(V(bonus, target_Room), a::s21b1);
    ASSERT_TRUE(Until([&] { return V(bonus, isActive) == 2; }, 10)) << "the bonus warp did not open" << Where();
    EXPECT_TRUE(Overlaps(bonus) || std::abs(Of(x) - V(bonus, x)) < 24) << "the open warp is not where the walk stopped";
    JumpIntoTheWarp(a::s21b1);
    if (HasFatalFailure()) return;
    BackAfterTheBonusIsLost([&] { Down(kRight); }, a::s21);
    if (HasFatalFailure()) return;
    Up(kRight);
    ASSERT_TRUE(Until([&] { return TakesInput(); }, 300)) << Where();
    EXPECT_NEAR(Of(x), V(Val(kReturnPoint), x), 1) << "the player did not come back at the bonus's return point";
    EXPECT_FALSE(IsTrue(F().global[g::player_Checkpoint])) << "the player holds a checkpoint";
    const Val music = First(a::oMusic);
    ASSERT_EQ(ToReal(F().Of(music)[jukeboxMode][1]), 1) << "the room did not start the track on its second slot";
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, Val(kToFirst))));
    ASSERT_TRUE(WalkUntil([&] { return !IsTrue(F().Call(fn::instance_exists, Val(kToFirst))); }, 1500))
        << "the first track's zone never acted" << Where();
    EXPECT_TRUE(gametest::Sounding(a::kSoundTrainAmbience)) << "the train's ambience is not on";
    EXPECT_EQ(ToReal(F().Of(music)[bgm_Layer]), 0) << "the track is not on its first slot";
    EXPECT_EQ(ToReal(F().Of(music)[jukeboxMode][0]), -1);
    EXPECT_EQ(ToReal(F().Of(music)[bgm_hasIntro]), 1) << "the track does not start with its intro";
    EXPECT_EQ(ToReal(F().Of(music)[bgm_introTrack]), 0);
    EXPECT_FALSE(IsTrue(F().Of(music)[music_Paused])) << "the track stays paused";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
