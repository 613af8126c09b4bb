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
// for a player standing in it.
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

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

constexpr int kRight = 39;
constexpr int kWalkFrames = 900;

class StageEventRowsPlay : public gametest::StagePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    std::vector<Val> All(int32_t object) {
        std::vector<Val> found;
        for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(object)))); k < n; ++k) {
            found.push_back(F().Call(fn::instance_find, Obj(object), k));
        }
        return found;
    }
    // The placed instance of the object with the id, or -4.
    Val Placed(int32_t object, double id) {
        for (const Val& each : All(object)) {
            if (ToReal(each) == id) return each;
        }
        return Val(-4.0);
    }
    // The row the open menu has chosen.
    double Chosen() {
        const Val menu = First(a::oMenu);
        return ToReal(F().Of(menu)[option][F().Of(menu)[selectedOption]]);
    }
    bool WalkUntil(const std::function<bool()>& test, int limit = kWalkFrames) {
        Down(kRight);
        const bool held = Until(test, limit);
        Up(kRight);
        return held;
    }
    // The stage's bonus warp to the room, or -4.
    Val WarpTo(int32_t bonusRoom) {
        for (const Val& w : All(a::oBonus_Warp)) {
            if (V(w, target_Room) == bonusRoom) return w;
        }
        return Val(-4.0);
    }
    // Under the warp (reached by walk), a jump takes the player into the
    // bonus room.
    void JumpIntoTheWarp(int32_t bonusRoom) {
        G().Frames(20);
        Down(kJumpKey);
        G().Frames(12);
        Up(kJumpKey);
        ASSERT_TRUE(Until([&] { return G().Room() == bonusRoom; }, 1500)) << "the warp took the player nowhere" << Where();
        G().Frames(30);
    }
    // The bonus lost (the lose routine plays until the retry prompt comes),
    // the retry refused, and back in the stage.
    void BackAfterTheBonusIsLost(const std::function<void()>& lose, int32_t stage) {
        lose();
        ASSERT_TRUE(Until([&] { return Exists(a::oMenu); }, 900)) << "no retry prompt after the bonus was lost" << Where();
        for (int key : {kLeftKey, kRight}) Up(key);
        G().Frames(20);
        Press(kRight);
        ASSERT_EQ(Chosen(), kNoRow) << "the prompt's no was not chosen";
        Press(kEnterKey);
        ASSERT_TRUE(Until([&] { return G().Room() == stage; }, 600)) << "the refused retry did not lead back";
        G().Frames(2);
    }
    static constexpr int kLeftKey = 37, kJumpKey = 32, kEnterKey = 13;
    static constexpr double kNoRow = 81;
};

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

// Stage 28's rising water, as a player brings it about: the stage restarted
// from the pause menu (no stage event of an earlier play holds), the run
// from the start, jumping each charge of the chaser, to the magma well,
// which starts the stage's event; back at a bonus warp a jump takes the
// player into its bonus room, where the bonus is lost and the retry
// refused, and the game brings the player back to the warp's return point.
class Stage28Return : public StageEventRowsPlay {
protected:
    static constexpr int kLeft = 37, kJump = 32, kEscape = 27, kEnter = 13, kDown = 40;
    static constexpr int kHop = 14, kStand = 0;
    static constexpr double kRestartRow = 101, kYesRow = 80;
    static constexpr int32_t kWaterBody = 133007;

    // Walks with the arrow key (none: stands) until done holds, jumping each
    // charge of the chaser as it comes near from behind (from the left).
    bool WalkJumpingTheCharges(int key, const std::function<bool()>& done, int limit) {
        if (key != kStand) Down(key);
        int held = 0;
        bool reached = false;
        for (int n = 0; n < limit && !reached && Of(isDead) == 0; ++n) {
            G().Frames(1);
            const Val chaser = First(a::kEdgeCharger);
            const double cx = Exists(a::kEdgeCharger) ? V(chaser, x) : -1, closing = cx - m_chaserWas;
            m_chaserWas = cx;
            if (held > 0) {
                if (--held == 0) Up(kJump);
            } else if (cx >= 0 && Of(x) - cx > 0 && Of(x) - cx < 70 && closing > 4 && OnGround()) {
                Down(kJump);
                held = kHop;
            }
            reached = done();
        }
        if (key != kStand) Up(key);
        Up(kJump);
        return reached;
    }
    // Stage 28 restarted and run to its magma well, which the run sets off.
    void ToTheWell() {
        EnterAfresh(a::s28);
        if (HasFatalFailure()) return;
        Press(kEscape);
        ASSERT_TRUE(Until([&] { return Exists(a::oMenu); }, 60)) << "the pause menu did not open";
        G().Frames(10);
        for (int k = 0; k < 8 && Chosen() != kRestartRow; ++k) Press(kDown);
        ASSERT_EQ(Chosen(), kRestartRow) << "no restart row";
        Press(kEnter);
        for (int k = 0; k < 3 && Chosen() != kYesRow; ++k) Press(kRight);
        ASSERT_EQ(Chosen(), kYesRow);
        Press(kEnter);
        ASSERT_TRUE(Until([&] { return !Exists(a::oMenu) && G().Room() == a::s28 && TakesInput() && Exists(a::kPlayerOne); },
                          600)) << "the stage did not restart";
        const Val well = First(a::oEvent_s28_ZudozIell);
        // The walk turns back as it touches the chase trigger, short of the
        // bonus warps hovering over the floor, and the chaser's first charge
        // is jumped on the way back, away from them: a jump over it further
        // on, carried on by the walk, may reach into a warp. The walk on to
        // the well is over before the next charge can catch it up near them.
        const Val chase = First(a::oEvent_VizivoZudoziChase);
        ASSERT_TRUE(WalkUntil([&] { return V(chase, isActive) == 1; })) << "no walk touches the chase trigger" << Where();
        ASSERT_TRUE(WalkJumpingTheCharges(kLeft, [&] {
            return Exists(a::kEdgeCharger) && V(First(a::kEdgeCharger), x) > Of(x) + 40 && OnGround();
        }, 600)) << "the chaser's first charge never passed" << Where();
        ASSERT_TRUE(WalkJumpingTheCharges(kRight, [&] { return V(well, isActive) == 1; }, 900))
            << "the run never reached the well" << Where();
    }
    // Into the bonus room after the well, by its warp.
    void IntoTheBonusRoomAfterTheWell(int32_t bonusRoom) {
        ToTheWell();
        if (HasFatalFailure()) return;
        const Val warp = WarpTo(bonusRoom);
        ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, warp))) << "no warp to the bonus room";
        const double warpMiddle = (V(warp, bbox_left) + V(warp, bbox_right)) / 2;
        ASSERT_TRUE(WalkJumpingTheCharges(kLeft, [&] { return Of(x) <= warpMiddle + 12; }, 900))
            << "the walk back never reached the warp" << Where();
        JumpIntoTheWarp(bonusRoom);
    }
    void BackAfterTheBonusIsLost(const std::function<void()>& lose) {
        StageEventRowsPlay::BackAfterTheBonusIsLost(lose, a::s28);
    }
    double m_chaserWas = -1;
};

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
    IntoTheBonusRoomAfterTheWell(a::s28b3);
    if (HasFatalFailure()) return;
    const Val swimmerChase = First(a::oEvent_VizivoZudoziChase);
    BackAfterTheBonusIsLost([&] {
        ASSERT_TRUE(WalkUntil([&] { return V(swimmerChase, isActive) == 1; }))
            << "no walk touches the swimmer's trigger" << Where();
    });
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

}  // namespace
