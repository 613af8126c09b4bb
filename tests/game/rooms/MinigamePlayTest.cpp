// The minigame rooms played by key presses as their players play them, each
// over the piece its run meets on the way from the start: the pool a charged
// leap lands in (s91), the despawn zones two leaps touch and the bees over
// the pool, which end a life and leave a body falling, the boost and the
// sticky floor of the auto-runner (s92), the HUD's marker of its jump and
// its turn at the room's end when it never jumps,
// the salamancer that knocks the climber back, the goal at the climb's top,
// which wins the run, and its background fade (s93), the island the swimmer must not land on,
// whose dead body falls too (s94) and the life lost there past its checkpoint, which the swimmer comes
// back at; the clock of the timed minigame (s95) run down to its end; and the
// grapple flower Ziv's tongue latches onto in stage 47. Each test comes in
// from the arcade hub, as the minigames are entered (s47 from it too, which
// ends any minigame mode), and judges by what the player does: its state,
// pose, place and speeds, and what it hears. The swimmer is also pressed
// into the pool's wall from its floor, and the party's companion is
// looked at in the minigames it comes along into. Last, the mount stage 45
// entered on foot after a minigame is ridden with its mount's sprite table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"
#include "tests/game/rooms/SpawnerPlay.h"

namespace {

// No case reads pixels: the frames draw on Mesa's no-op driver. Set before
// main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using gametest::Sounding;
using kwl::Val;

// The default controls: the arrows move and climb, Space jumps, Z attacks.
constexpr int kLeft = 37, kUp = 38, kRight = 39, kAttack = 90;
// The player's states: standing, crouched for a leap, rising, falling, knocked
// back, swimming.
constexpr double kStanding = 0, kCrouching = 14, kRising = 24, kKnockedBack = 16, kSwimming = 34;
// The poses: the idle pose on land, the crouch, the fall (and idle in
// water), the fast run.
constexpr double kIdlePose = 35, kCrouchPose = 13, kFallPose = 23, kFastRunPose = 51;
// The death pose.
constexpr double kDeathPose = 20;
// The runner's speeds: walking, boosted, and boosted on a sticky floor.
constexpr double kWalk = 1.9, kBoosted = 2.575, kBoostedSticky = 2.575 * 0.75;
// Frames a move may take; frames an intro may take.
constexpr int kMoveFrames = 200, kIntroFrames = 400;

class MinigamePlay : public gametest::SpawnerPlay {
protected:
    void TearDown() override {
        IO_OnKeyUp(kAttack, 0);
        StagePlay::TearDown();
    }
    double Mode() { return ToReal(F().global[g::mode_Minigame]); }
    // From the arcade hub, which ends any minigame mode, into room, which
    // starts itself again under its own mode.
    void FromTheHub(int32_t room, double mode) {
        ASSERT_TRUE(G().Enter(a::m0)) << "the hub was not entered";
        ASSERT_TRUE(Until([&] { return Mode() == 0; }, 30)) << "the hub kept minigame mode " << Mode();
        ASSERT_TRUE(G().Enter(room));
        ASSERT_TRUE(Until([&] { return G().Room() == room && Mode() == mode; }, 30));
        G().Frames(2);
        ASSERT_EQ(G().Room(), room);
    }
    // The same, then the minigame's intro played out: the timer runs.
    void IntoTheMinigame(int32_t room, double mode) {
        FromTheHub(room, mode);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Until([&] { return !IsTrue(F().global[g::timer_Stop]); }, kIntroFrames)) << "the intro never ended";
    }
    // A dead body hops while its death pose shows the first frame, then
    // falls from the second on, to leave the view downwards.
    void ExpectTheDeadBodyToFall() {
        ASSERT_TRUE(IsTrue(F().Of(P())[isDead])) << Where();
        const double at = Of(y);
        G().Frames(12);
        ASSERT_TRUE(IsTrue(F().Of(P())[isDead])) << "the body was ended too soon" << Where();
        EXPECT_EQ(Of(object_Sprite), kDeathPose) << Where();
        EXPECT_GE(Of(image_index), 1) << "the death pose never left its first frame" << Where();
        EXPECT_GT(Of(speed_V), 0) << Where();
        EXPECT_GT(Of(y), at + 5) << "the dead body does not fall" << Where();
    }
    std::string Where() override {
        return " at " + std::to_string(Of(x)) + "," + std::to_string(Of(y)) + " in state " +
               std::to_string(Of(state)) + " pose " + std::to_string(Of(object_Sprite)) + G().Errors(m_errors);
    }
};

// s91: a charged leap from the start lands in the pool ahead, where the
// player sinks at a capped 1.5 px a frame (4 on land) in the falling pose,
// and stands on its bottom in that pose, where on land it stands in the
// idle pose.
TEST_F(MinigamePlay, TheChargedLeapLandsInThePoolAndSinksSlowlyToStandInItsWater) {
    IntoTheMinigame(a::s91, 1);
    ASSERT_TRUE(Exists(a::oWater)) << "the room holds no water";
    const Val pool = First(a::oWater);
    EXPECT_TRUE(OnGround()) << Where();
    EXPECT_EQ(Of(object_Sprite), kIdlePose) << Where();

    // Jump held crouches and charges; let go with right held, it leaps.
    IO_OnKeyDown(kJumpKey, 0, false);
    G().Frames(20);
    EXPECT_EQ(Of(state), kCrouching) << Where();
    EXPECT_EQ(Of(object_Sprite), kCrouchPose) << Where();
    IO_OnKeyDown(kRight, 0, false);
    IO_OnKeyUp(kJumpKey, 0);
    ASSERT_TRUE(Until([&] { return Of(state) == kRising; }, 5)) << "the charge did not leap" << Where();
    EXPECT_LT(Of(speed_V), -4) << Where();

    // The leap comes down in the pool and sinks.
    ASSERT_TRUE(Until([&] { return Of(state_SWIM_ID) == V(pool, id); }, kMoveFrames)) << "the leap missed the pool"
                                                                                      << Where();
    IO_OnKeyUp(kRight, 0);
    G().Frames(1);
    for (int n = 0; n < 6 && !OnGround(); ++n) {
        const double before = Of(y);
        G().Frames(1);
        EXPECT_EQ(Of(speed_V), 1.5) << "the fall in water is not capped at 1.5" << Where();
        EXPECT_NEAR(Of(y) - before, 1.5, 1e-4) << Where();
        EXPECT_EQ(Of(object_Sprite), kFallPose) << Where();
    }

    // On the pool's bottom it stands in the water, in the falling pose.
    ASSERT_TRUE(Until([&] { return OnGround(); }, kMoveFrames)) << "the player never reached the pool's bottom"
                                                               << Where();
    G().Frames(5);
    EXPECT_TRUE(OnGround()) << Where();
    EXPECT_EQ(Of(speed_H), 0) << Where();
    EXPECT_EQ(Of(state), kSwimming) << Where();
    EXPECT_EQ(Of(object_Sprite), kFallPose) << "the player stands in the water in its idle pose" << Where();
    EXPECT_GT(Of(bbox_left), V(pool, bbox_left)) << Where();
    EXPECT_LT(Of(bbox_right), V(pool, bbox_right)) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// s92: the runner sets off at a walk, takes the pepper on the floor ahead,
// which is heard and boosts it to a run in the fast pose with the boost's
// loop playing, crosses the sticky floor after it slowed by a quarter, still
// boosted, and walks again when the boost runs out, with its end sound.
TEST_F(MinigamePlay, TheBoostSpeedsTheRunnerWithItsLoopAndTheStickyFloorSlowsIt) {
    FromTheHub(a::s92, 2);
    ASSERT_TRUE(Exists(a::oPepper) && Exists(a::oSticky_H)) << "the run holds no boost or sticky floor";
    const Val pepper = First(a::oPepper);
    const Val sticky = First(a::oSticky_H);
    ASSERT_LT(Of(bbox_right), V(pepper, bbox_left)) << "the runner starts past the pepper" << Where();
    ASSERT_TRUE(Until([&] { return std::abs(Of(speed_H) - kWalk) < 1e-9; }, 60)) << "the runner does not walk"
                                                                                 << Where();
    EXPECT_EQ(Of(object_Sprite), kIdlePose) << Where();
    EXPECT_FALSE(Sounding(a::kSoundBoostLoop));

    ASSERT_TRUE(Until([&] { return Of(substate_CANNON_POUNDLOCK) > 0; }, kMoveFrames)) << "the runner took no boost"
                                                                                        << Where();
    EXPECT_TRUE(IsTrue(F().Of(pepper)[isActive])) << "the pepper was not used";
    EXPECT_TRUE(Until([&] { return Sounding(a::kBoostPickupSound); }, 20)) << "the pickup was not heard";
    ASSERT_TRUE(Until([&] { return std::abs(Of(speed_H) - kBoosted) < 1e-9; }, 20)) << "the boost did not speed the run"
                                                                                     << Where();
    G().Frames(2);
    EXPECT_NEAR(Of(speed_H), kBoosted, 1e-9) << Where();
    EXPECT_EQ(Of(object_Sprite), kFastRunPose) << Where();
    EXPECT_TRUE(Sounding(a::kSoundBoostLoop)) << "the boost's loop does not play";

    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(P())[substate_STICKY_FLOOR]); }, kMoveFrames))
        << "the runner never stood on the sticky floor" << Where();
    for (int n = 0; n < 8; ++n) {
        const double before = Of(x);
        G().Frames(1);
        if (!IsTrue(F().Of(P())[substate_STICKY_FLOOR])) break;
        EXPECT_NEAR(Of(speed_H), kBoostedSticky, 1e-9) << "the sticky floor did not slow the run" << Where();
        EXPECT_NEAR(Of(x) - before, kBoostedSticky, 1e-4) << Where();
        EXPECT_EQ(Of(object_Sprite), kFastRunPose) << Where();
    }
    // Past it the boosted run is back to its speed.
    ASSERT_TRUE(Until([&] { return Of(bbox_left) > V(sticky, bbox_right); }, kMoveFrames)) << Where();
    G().Frames(2);
    EXPECT_NEAR(Of(speed_H), kBoosted, 1e-9) << Where();

    // The boost runs out: the loop stops with the boost's end sound, and
    // the runner walks again.
    ASSERT_TRUE(Until([&] { return Of(substate_CANNON_POUNDLOCK) == 0; }, 300)) << "the boost never ran out";
    EXPECT_TRUE(Sounding(a::kBoostEndSound)) << "the boost ended unheard";
    EXPECT_FALSE(Sounding(a::kSoundBoostLoop)) << "the boost's loop plays on";
    G().Frames(2);
    EXPECT_NEAR(Of(speed_H), kWalk, 1e-9) << Where();
    EXPECT_EQ(Of(object_Sprite), kIdlePose) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// s92, the HUD's progress marker over the run: it shows the runner on the
// floor, rising and falling through a jump, and its progress along the bar
// follows the runner going right.
TEST_F(MinigamePlay, TheHudsProgressMarkerShowsTheRunnersJumpAndFollowsTheRun) {
    FromTheHub(a::s92, 2);
    const Val manager = First(a::oStage);
    const auto frame = [&] { return V(manager, markerFrame); };
    ASSERT_TRUE(Until([&] { return std::abs(Of(speed_H) - kWalk) < 1e-9; }, 60)) << "the runner does not walk"
                                                                                 << Where();
    ASSERT_TRUE(Until([&] { return OnGround(); }, 60)) << Where();
    G().Frames(1);
    EXPECT_EQ(frame(), 0) << Where();
    EXPECT_EQ(V(manager, markerDir), 1);
    const double start = V(manager, minigame_Progress);
    IO_OnKeyDown(kJumpKey, 0, false);
    ASSERT_TRUE(Until([&] { return !OnGround() && Of(speed_V) < 0 && !IsTrue(F().Of(P())[substate_COYOTETIME]); }, 20))
        << "the runner did not jump" << Where();
    G().Frames(1);
    EXPECT_EQ(frame(), 2) << "the marker does not show the rise" << Where();
    IO_OnKeyUp(kJumpKey, 0);
    ASSERT_TRUE(Until([&] { return Of(speed_V) > 0.5; }, 60)) << Where();
    G().Frames(1);
    EXPECT_EQ(frame(), OnGround() ? 0 : 3) << "the marker does not show the fall" << Where();
    ASSERT_TRUE(Until([&] { return OnGround(); }, 120)) << Where();
    G().Frames(1);
    EXPECT_EQ(frame(), 0);
    EXPECT_GT(V(manager, minigame_Progress), start) << "the marker's progress did not follow the run";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// s92 run to its end without a jump: the runner passes under the goal,
// meets the room's right wall, and turns round with a short stop (the turn
// plays out standing), then walks back the other way.
TEST_F(MinigamePlay, TheRunnerThatNeverJumpsTurnsRoundAtTheRoomsEnd) {
    FromTheHub(a::s92, 2);
    ASSERT_TRUE(Until([&] { return std::abs(Of(speed_H) - kWalk) < 1e-9; }, 60)) << "the runner does not walk"
                                                                                 << Where();
    ASSERT_EQ(Of(object_Direction), 1) << Where();
    ASSERT_TRUE(Until([&] { return Of(isTurning) > 0 || G().Room() != a::s92; }, 3000))
        << "the runner never turned" << Where();
    ASSERT_EQ(G().Room(), a::s92) << Where();
    // The wall sent it back against its facing: that starts the turn, and
    // it stands while the turn plays out.
    EXPECT_LT(Of(speed_H), 0) << Where();
    EXPECT_EQ(Of(object_Direction), 1) << Where();
    G().Frames(1);
    EXPECT_EQ(Of(speed_H), 0) << "the runner turns on the move" << Where();
    ASSERT_TRUE(Until([&] { return Of(isTurning) == 0; }, 30)) << "the turn never played out" << Where();
    ASSERT_TRUE(Until([&] { return Of(speed_H) < 0; }, 10)) << Where();
    EXPECT_EQ(Of(object_Direction), -1) << "the runner walks back facing the other way" << Where();
    EXPECT_NEAR(Of(speed_H), -kWalk, 1e-9) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// s92 past its second coin: a jump under the thorn hanging over the run
// meets it, and a hurt is the end of a life in a minigame. The dead runner
// hops, then its body falls.
TEST_F(MinigamePlay, AJumpIntoTheThornOverTheAutoRunnerKillsItAndItsBodyFalls) {
    FromTheHub(a::s92, 2);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::kPoppingHazardA)) << "no thorn over the run";
    const Val thorn = First(a::kPoppingHazardA);
    ASSERT_TRUE(UpToAJumpShortOfTheThorn(P(), thorn)) << "the run never came to the thorn" << Where();
    IO_OnKeyDown(kJumpKey, 0, false);
    const bool died = Until([&] { return IsTrue(F().Of(P())[isDead]); }, 60);
    IO_OnKeyUp(kJumpKey, 0);
    ASSERT_TRUE(died) << "the jump never met the thorn" << Where();
    ExpectTheDeadBodyToFall();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The leaping minigame (s91): a charged leap from the start lands in the
// pool, which its first despawn zone fills; a leap out of the pool comes
// down on the second, on the floor past it. Each names a whole kind as its
// one target, the shooters' shot and the second ice walker, which the room
// holds none of: the touches send nothing away, release nothing, and leave
// the zones standing, and the run goes on.
TEST_F(MinigamePlay, TheLeapsOfTheHoppingMinigameTouchItsTwoDespawnZones) {
    IntoTheMinigame(a::s91, 1);
    if (HasFatalFailure()) return;
    EXPECT_FALSE(Exists(a::oSpawnThings)) << "the run holds a spawner";
    std::vector<Val> zones = All(a::oForcedDespawn);
    ASSERT_EQ(zones.size(), 2u);
    std::sort(zones.begin(), zones.end(), [&](const Val& l, const Val& r) { return V(l, x) < V(r, x); });
    const int32_t kinds[] = {a::kNoBonusC, a::kIceWalkerB};
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE("leap " + std::to_string(k + 1));
        const Val zone = zones[k];
        Val targets = F().Of(zone)[target_Object];
        ASSERT_TRUE(IsTrue(F().Call(fn::is_array, targets)));
        EXPECT_EQ(ToReal(F().Call(fn::array_length, targets)), 1);
        EXPECT_TRUE(Eq(targets[0], Obj(kinds[k]))) << "the zone names another target";
        EXPECT_FALSE(Exists(kinds[k]));
        const auto touching = [&] {
            return Of(bbox_right) >= V(zone, bbox_left) && Of(bbox_left) <= V(zone, bbox_right) &&
                   Of(bbox_bottom) >= V(zone, bbox_top) && Of(bbox_top) <= V(zone, bbox_bottom);
        };
        // Jump held crouches and charges; let go with right held, it leaps.
        LeapRight(20);
        ASSERT_TRUE(Until(touching, kMoveFrames)) << "the leap missed the zone" << Where();
        G().Frames(1);
        EXPECT_TRUE(Alive(zone)) << "the zone went with its touch";
        EXPECT_FALSE(Exists(kinds[k])) << Where();
        EXPECT_FALSE(Exists(a::oRaybow)) << "the touch released a stingray" << Where();
        ASSERT_TRUE(Until([&] { return OnGround() && Of(speed_H) == 0; }, kMoveFrames)) << Where();
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// s91: a charged leap from the start lands in the pool; a longer charge
// from its bottom leaps out high into the bees hovering over the water, and
// a bee met is the end of a life. The dead body falls back down.
TEST_F(MinigamePlay, ALeapOutOfThePoolIntoTheBeesKillsTheLeaperAndItsBodyFalls) {
    IntoTheMinigame(a::s91, 1);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oBeevy)) << "the room holds no bees";
    for (int charge : {20, 24}) {
        SCOPED_TRACE("the leap charged " + std::to_string(charge) + " frames");
        LeapRight(charge);
        ASSERT_TRUE(Until([&] { return IsTrue(F().Of(P())[isDead]) || (OnGround() && Of(speed_H) == 0); }, kMoveFrames))
            << Where();
    }
    ASSERT_TRUE(IsTrue(F().Of(P())[isDead])) << "the leap out of the pool met no bee" << Where();
    ExpectTheDeadBodyToFall();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// s93: the background fade spans the climb from the floor up. While the
// climber is inside it, the faded background's opacity follows the
// climber's height below the zone's top, over the zone's height: nearly
// full at the start on the floor, less with each step of the climb.
TEST_F(MinigamePlay, TheClimbsBackgroundFadesWithTheClimbersHeight) {
    IntoTheMinigame(a::s93, 3);
    ASSERT_TRUE(Exists(a::oEvent_s93_BackgroundFade)) << "the climb holds no background fade";
    const Val zone = First(a::oEvent_s93_BackgroundFade), faded(116309.0);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, faded))) << "the climb holds no faded background";
    const double top = V(zone, bbox_top), height = V(zone, distance);
    ASSERT_GT(height, 0);
    ASSERT_TRUE(Of(x) >= V(zone, bbox_left) && Of(x) <= V(zone, bbox_right)) << "the start is not in the zone" << Where();
    const auto expected = [&] { return std::abs(top - Of(y)) / height; };
    G().Frames(1);
    const double atStart = V(faded, image_alpha);
    EXPECT_NEAR(atStart, expected(), 0.02) << Where();
    EXPECT_GT(atStart, 0.9);
    IO_OnKeyDown(kUp, 0, false);
    const bool thinned = Until([&] { return V(faded, image_alpha) < atStart - 0.05; }, 60);
    IO_OnKeyUp(kUp, 0);
    ASSERT_TRUE(thinned) << "the background did not fade with the climb" << Where();
    G().Frames(1);
    EXPECT_LT(Of(y), V(zone, bbox_bottom) - 20) << "up did not climb" << Where();
    EXPECT_NEAR(V(faded, image_alpha), expected(), 0.02) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// s93: up climbs from the start into the salamancer leaning over the climb;
// its touch knocks the climber back to the left, sliding on a push that
// decays each frame, with the climb held off, onto the line of the climb's
// pieces; then the climb goes on up through the coins into the goal at the
// top, short of the ceiling over it. A climber cannot attack, and the touch
// alone wins the run: the game pauses with the clock stopped, and the
// results follow over the climb's own background, which scrolls up half a
// pixel a step.
TEST_F(MinigamePlay, TheSalamancerKnocksTheClimberOntoThePiecesAndTheClimbWinsAtTheGoal) {
    IntoTheMinigame(a::s93, 3);
    ASSERT_TRUE(Exists(a::oSalamancer)) << "the climb holds no salamancer";
    ASSERT_TRUE(Exists(a::oMinigame_Goal_VOZUDI_MY_BELOVED)) << "the climb holds no goal a touch reaches";
    const Val goal = First(a::oMinigame_Goal_VOZUDI_MY_BELOVED);
    // The underside of the ceiling over the climb's top.
    const double ceiling = 144;
    const double startX = Of(x), startY = Of(y);

    IO_OnKeyDown(kUp, 0, false);
    G().Frames(10);
    EXPECT_EQ(Of(state), kRising) << Where();
    EXPECT_LT(Of(y), startY - 4) << "up did not climb" << Where();
    EXPECT_EQ(Of(x), startX) << Where();
    ASSERT_TRUE(Until([&] { return Of(state) == kKnockedBack; }, kMoveFrames))
        << "the climber was never knocked back" << Where();
    ASSERT_LT(Of(accel_Deflect), -1) << "the knock-back pushes the climber no way" << Where();
    for (int n = 0; n < 10; ++n) {
        const double push = Of(accel_Deflect), before = Of(x), height = Of(y);
        G().Frames(1);
        ASSERT_EQ(Of(state), kKnockedBack) << Where();
        EXPECT_NEAR(Of(x) - before, push, 1e-4) << "the climber does not slide on the push" << Where();
        EXPECT_NEAR(Of(accel_Deflect), push * 0.962, 1e-9) << "the push does not decay" << Where();
        EXPECT_EQ(Of(y), height) << "the knocked-back climber went on climbing" << Where();
    }
    ASSERT_TRUE(Until([&] { return Of(state) != kKnockedBack; }, 30)) << Where();
    const double landedX = Of(x);
    EXPECT_LT(landedX, startX - 30) << "the knock-back did not carry the climber aside" << Where();
    EXPECT_GT(Of(bbox_right), V(goal, bbox_left) + 8) << "the climber was not set down under the goal" << Where();
    EXPECT_LT(Of(bbox_left), V(goal, bbox_right) - 8) << "the climber was not set down under the goal" << Where();

    // The climb resumes, through the coins, up into the goal, which it
    // reaches below the ceiling: the run is won and the game pauses.
    const int coins = int(ToReal(F().Call(fn::instance_number, Obj(a::oMinigame_Collectible))));
    ASSERT_EQ(V(goal, isActive), 0) << "the run ended before the climb reached its goal" << Where();
    const bool reached = Until([&] { return V(goal, isActive) != 0; }, 1000);
    ASSERT_TRUE(reached) << "the climb never reached its goal" << Where();
    EXPECT_EQ(V(goal, isActive), 1) << "the run was lost on the way" << Where();
    EXPECT_TRUE(IsTrue(F().global[g::timer_Stop])) << "the clock runs on after the win";
    EXPECT_TRUE(IsTrue(F().global[g::pause_All])) << "the win did not pause the game";
    EXPECT_EQ(Of(x), landedX) << Where();
    EXPECT_GE(Of(bbox_top), ceiling) << "the climb went through the ceiling" << Where();
    EXPECT_LE(Of(bbox_top), V(goal, bbox_bottom)) << Where();
    const double top = Of(bbox_top);
    G().Frames(5);
    EXPECT_EQ(Of(bbox_top), top) << "the climber climbs on in the paused game" << Where();
    IO_OnKeyUp(kUp, 0);
    EXPECT_EQ(coins, 2) << "the climb's line holds other than its two coins";
    EXPECT_EQ(ToReal(F().Call(fn::instance_number, Obj(a::oMinigame_Collectible))), 0)
        << "the climb passed the coins by";

    // A win fades to black in 20 steps, then the results of the climb.
    ASSERT_TRUE(Until([&] { return V(goal, isActive) == 2; }, 25)) << "the fade did not end in the results";
    EXPECT_EQ(V(goal, minigame), 3);
    EXPECT_EQ(V(goal, win), 1);
    G().Frames(2);
    EXPECT_TRUE(Eq(F().Of(goal)[drawSprite], kwl::Frame::AssetRef(REF_SPRITE, a::sMinigame_Background3)))
        << "the results do not show the climb's background";
    const double scroll = V(goal, drawOffset_Y), still = V(goal, drawOffset_X);
    G().Frames(1);
    EXPECT_EQ(V(goal, drawOffset_Y), scroll - 0.5) << "the background does not scroll up";
    EXPECT_EQ(V(goal, drawOffset_X), still);
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(goal)[drawScore]); }, 200)) << "the results show no rows";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// s94: the swimmer swims right and, a short way before the island ahead,
// taps jump: it leaps out of the water and comes down on the island's dry
// top, where the landing hurts it, and in a minigame a hurt is the end of a
// life: it dies there, and its body falls. With no checkpoint taken yet, the
// life lost starts the minigame again from its start, which gives it its
// lives again.
TEST_F(MinigamePlay, LandingOnTheIslandOutOfTheWaterHurtsTheSwimmer) {
    IntoTheMinigame(a::s94, 4);
    EXPECT_EQ(Of(state), kSwimming) << Where();
    const double startX = Of(x), lives = ToReal(F().global[g::lives_Minigame]);
    const Val island = F().Call(fn::instance_nearest, 568, 432, Obj(a::pSolid));
    ASSERT_LT(V(island, bbox_top), V(First(a::oWater), bbox_top)) << "no island stands out of the water";
    IO_OnKeyDown(kRight, 0, false);
    ASSERT_TRUE(Until([&] { return Of(bbox_right) >= V(island, bbox_left) - 40; }, kMoveFrames)) << Where();
    Press(kJumpKey);
    ASSERT_TRUE(Until([&] { return Of(state_SWIM_ID) == -4; }, 30)) << "the swimmer did not leap out" << Where();
    ASSERT_TRUE(Until([&] { return OnGround() || Of(state_SWIM_ID) != -4; }, kMoveFrames)) << Where();
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(OnGround()) << "the leap came down in the water" << Where();
    EXPECT_NEAR(Of(bbox_bottom), V(island, bbox_top), 1) << "the swimmer did not land on the island" << Where();
    EXPECT_GT(Of(bbox_right), V(island, bbox_left)) << Where();
    EXPECT_LT(Of(bbox_left), V(island, bbox_right)) << Where();
    EXPECT_FALSE(IsTrue(F().Of(P())[isDead])) << Where();
    G().Frames(1);
    EXPECT_TRUE(IsTrue(F().Of(P())[isDead])) << "the dry landing did not hurt the swimmer" << Where();
    ExpectTheDeadBodyToFall();
    if (HasFatalFailure()) return;

    const Val manager = First(a::oStage);
    ASSERT_FALSE(IsTrue(F().Call(fn::instance_exists, V(manager, minigame_Checkpoint))))
        << "a checkpoint was taken on the way";
    // The room starts again: a new stage manager, the swimmer alive at the
    // start, the lives given again.
    ASSERT_TRUE(Until([&] {
        return !IsTrue(F().Call(fn::instance_exists, manager)) && G().Room() == a::s94 && Exists(a::kPlayerOne) &&
               !IsTrue(F().Of(P())[isDead]) && std::abs(Of(x) - startX) < 1;
    }, kIntroFrames)) << "the minigame did not start again from its start" << Where();
    EXPECT_EQ(ToReal(F().global[g::lives_Minigame]), lives);
    EXPECT_EQ(Mode(), 4);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// s94 past its island: a leap held from close before the island clears it
// and comes down in the water beyond, where the swimmer takes the
// checkpoint. Back at the island, a leap onto its dry top ends a life: while
// the swimmer dies the HUD's progress marker shows it dying, then the
// screen closes, one of the four lives is gone from the HUD and the swimmer
// is back in the water at the checkpoint, alive, facing the run; the bee
// high over the water far ahead, brought into play by the swim, is sent out
// of play, being more than 320 px from the swimmer.
TEST_F(MinigamePlay, ALifeLostPastTheCheckpointRespawnsTheSwimmerThereWithOneLifeLess) {
    IntoTheMinigame(a::s94, 4);
    const Val checkpoint = First(a::oMinigame_Checkpoint);
    const Val manager = First(a::oStage);
    ASSERT_EQ(ToReal(F().global[g::lives_Minigame]), 4);
    const double island = 616;  // the island's right edge
    IO_OnKeyDown(kRight, 0, false);
    ASSERT_TRUE(Until([&] { return Of(bbox_right) >= 470; }, kMoveFrames)) << Where();
    IO_OnKeyDown(kJumpKey, 0, false);
    const bool past = Until([&] { return IsTrue(F().Of(P())[isDead]) || Of(bbox_left) > V(checkpoint, bbox_right); },
                            kMoveFrames);
    IO_OnKeyUp(kJumpKey, 0);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(past) << Where();
    ASSERT_FALSE(IsTrue(F().Of(P())[isDead])) << "the held leap did not clear the island" << Where();
    EXPECT_EQ(V(checkpoint, isActive), 1) << "the swimmer passed the checkpoint without taking it";
    EXPECT_EQ(V(manager, minigame_Checkpoint), V(checkpoint, id));
    ASSERT_TRUE(Until([&] { return Of(state) == kSwimming; }, kMoveFrames)) << Where();

    // On to x 800, then back left at the swimmer's pace, and a held leap
    // onto the island's top.
    IO_OnKeyDown(kRight, 0, false);
    ASSERT_TRUE(Until([&] { return Of(x) >= 800; }, kMoveFrames)) << Where();
    IO_OnKeyUp(kRight, 0);
    // The bee high over the water far ahead has come into play.
    ASSERT_TRUE(Exists(a::oBeevy)) << "the swim holds no bee in play ahead";
    const Val bee = First(a::oBeevy);
    EXPECT_TRUE(IsTrue(F().Of(bee)[isSpawned]));
    IO_OnKeyDown(kLeft, 0, false);
    ASSERT_TRUE(Until([&] { return Of(bbox_left) <= island + 70; }, kMoveFrames)) << Where();
    IO_OnKeyDown(kJumpKey, 0, false);
    const bool died = Until([&] { return IsTrue(F().Of(P())[isDead]); }, kMoveFrames);
    IO_OnKeyUp(kJumpKey, 0);
    IO_OnKeyUp(kLeft, 0);
    ASSERT_TRUE(died) << "the leap back did not end on the island" << Where();
    G().Frames(1);
    EXPECT_EQ(V(manager, markerFrame), 3) << "the HUD's marker does not show the dying swimmer";
    EXPECT_EQ(ToReal(F().global[g::lives_Minigame]), 4) << "the life went before the screen closed";

    ASSERT_TRUE(Until([&] { return ToReal(F().global[g::lives_Minigame]) == 3; }, 120)) << "no life was lost"
                                                                                         << Where();
    EXPECT_EQ(G().Room(), a::s94) << "the game left the minigame with lives left";
    EXPECT_FALSE(IsTrue(F().Of(P())[isDead])) << Where();
    EXPECT_FALSE(IsTrue(F().Of(P())[isDying])) << Where();
    EXPECT_EQ(Of(x), V(checkpoint, x)) << "the swimmer did not come back at the checkpoint";
    EXPECT_EQ(Of(y), V(checkpoint, bbox_bottom) - 15) << Where();
    EXPECT_EQ(Of(object_Direction), 1);
    EXPECT_EQ(V(manager, kill_Target), -4);
    // The bee, more than 320 px from the swimmer back at the checkpoint and
    // from where its body lay, is sent out of play to its start.
    EXPECT_FALSE(IsTrue(F().Of(bee)[isSpawned])) << "the far bee stayed in play";
    EXPECT_EQ(V(bee, x), V(bee, origin_X));
    ASSERT_TRUE(Until([&] { return Of(state) == kSwimming; }, 60)) << "the swimmer is not back in the water" << Where();
    // The marker no longer shows the dying swimmer. The respawn reads the
    // ground where the body lay, before the move to the checkpoint, so the
    // first frame of the swim may start from rest and show the rise.
    EXPECT_NE(V(manager, markerFrame), 3);
    EXPECT_TRUE(Until([&] { return V(manager, markerFrame) == 0; }, 2)) << V(manager, markerFrame);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// s95, the timed minigame, left to its clock: the player stands at the
// start while the time runs down from 25 seconds. The HUD's multiplier falls
// a tier each five seconds, its fill blending to the tier's colour; in the
// last five seconds the bar's back flashes with the timer's frames; at 0 the
// time is out, the player dies and the run is lost to its results.
TEST_F(MinigamePlay, TheTimedMinigamesClockRunsDownThroughItsTiersAndItsEndEndsTheRun) {
    IntoTheMinigame(a::s95, 5);
    const Val manager = First(a::oStage);
    const auto timer = [&] { return V(manager, minigame_Timer); };
    const auto multiplier = [&] { return ToReal(F().global[g::multiplier_Minigame]); };
    ASSERT_EQ(ToReal(F().global[g::lives_Minigame]), 1);
    ASSERT_LE(timer(), 25);
    ASSERT_GT(timer(), 20);
    EXPECT_EQ(multiplier(), 5);
    EXPECT_EQ(V(manager, minigame_TimerHighlightColour), 6352574);
    // Each tier from 20 seconds down, with its colours.
    const struct {
        double above, multiplier, fill, highlight;
    } tiers[] = {{15, 4, 8052214, 8840701}, {10, 3, 3975152, 8052214}, {5, 2, 2055116, 3975152}, {0, 1, 3618745, 7763681}};
    for (const auto& tier : tiers) {
        ASSERT_TRUE(Until([&] { return timer() <= tier.above + 5 && timer() > tier.above; }, 1600)) << Where();
        G().Frames(12);
        EXPECT_EQ(multiplier(), tier.multiplier) << "at " << timer() << " s";
        EXPECT_EQ(V(manager, minigame_TimerColour2), tier.fill) << "at " << timer() << " s";
        EXPECT_EQ(V(manager, minigame_TimerColour), tier.fill) << "the fill did not blend to the tier's colour";
        EXPECT_EQ(V(manager, minigame_TimerHighlightColour), tier.highlight);
        // The bar's back: still, or in the last tier on the timer's frame.
        const double frame = V(manager, minigame_TimerFrame);
        G().Frames(1);
        EXPECT_EQ(V(manager, minigame_TimerBarFrame), tier.multiplier == 1 ? frame : 0);
    }
    EXPECT_FALSE(IsTrue(F().Of(P())[isDead]));
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(P())[isDead]); }, 400)) << "the time ran out on a living player"
                                                                         << Where();
    EXPECT_EQ(timer(), 0);
    EXPECT_EQ(ToReal(F().global[g::timer_Minigame]), 0);
    // The loss: the goal fades the run out and opens its results.
    const Val goal = First(a::oMinigame_Goal_CHIME_RUNNERS);
    EXPECT_EQ(V(goal, isActive), -1) << "the time-out did not lose the run";
    EXPECT_TRUE(Until([&] { return V(goal, isActive) == 2; }, 200)) << "the lost run shows no results" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 47, riding Ziv: the tongue shot from the start latches onto the
// flower ahead and reels the rider in; on the frames of the pull the flower
// is right ahead of the rider, the jump's latches are cleared, where farther
// off the let-go jump stays spent.
TEST_F(MinigamePlay, ZivsTongueLatchesOntoTheFlowerAheadAndThePullClearsTheJumpAtIt) {
    FromTheHub(a::s47, 0);
    G().Frames(60);
    ASSERT_EQ(ToReal(F().Of(P())[state_MOUNT_ID]), a::kZiv) << "the stage is not ridden on Ziv";
    ASSERT_TRUE(Exists(a::kGrappleFlower)) << "the stage holds no grapple flower";
    const Val flower = F().Call(fn::instance_nearest, Of(x), Of(y), Obj(a::kGrappleFlower));
    const double startX = Of(x);
    IO_OnKeyDown(kAttack, 0, false);
    G().Frames(2);
    IO_OnKeyUp(kAttack, 0);
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(P())[substate_ATTACK]); }, 30)) << "the tongue latched onto nothing"
                                                                                 << Where();
    EXPECT_TRUE(IsTrue(F().Of(flower)[isActive])) << "the flower did not catch the tongue";
    bool spentFarOff = false, clearedAtIt = false;
    for (int n = 0; n < kMoveFrames && IsTrue(F().Of(P())[substate_ATTACK]); ++n) {
        G().Frames(1);
        if (!IsTrue(F().Of(P())[substate_ATTACK])) break;
        const bool ahead = Of(bbox_right) + 15 * Of(object_Direction) >= V(flower, bbox_left);
        if (ahead && Of(hold_Jump) == 0) clearedAtIt = true;
        if (!ahead && Of(hold_Jump) == Of(hold_Jump_Window)) spentFarOff = true;
    }
    EXPECT_GT(Of(x), startX + 30) << "the tongue did not reel the rider in" << Where();
    EXPECT_TRUE(spentFarOff) << "the jump was cleared far from the flower too";
    EXPECT_TRUE(clearedAtIt) << "the jump's latches were not cleared at the flower";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A case that leaves minigame 1's room for the title, then enters the mount
// stage 45 on foot, takes the way a player takes out of a minigame, through
// the hub, which ends the minigame's mode: the stage's transformation has
// the players ride Zader with its sprite table, which the ride's drawing
// reads, and the stage plays with no runtime error.
TEST_F(MinigamePlay, TheMountStageEnteredOnFootAfterAMinigameIsRiddenWithNoRuntimeError) {
    FromTheHub(a::s91, 1);
    if (HasFatalFailure()) return;
    EnterAfreshOnFoot(a::s45);
    if (HasFatalFailure()) return;
    G().Frames(30);
    EXPECT_EQ(Mode(), 0);
    ASSERT_EQ(ToReal(F().Of(P())[state_MOUNT_ID]), a::kZader) << "the stage is not ridden on Zader" << Where();
    EXPECT_TRUE(IsTrue(F().Call(fn::is_array, F().Of(P())[posOffsetArray]))) << "the ride's table holds no offsets";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// s91: left on the ground only turns the player; a charged leap with left
// held flies back from the start, away from the run, into the wall behind
// it. The leaping player rebounds off a wall: in mid-air its speed is turned
// about against its facing, and the player turns round in the air to face
// its flight, which carries it back the way it came.
TEST_F(MinigamePlay, ALeapIntoTheWallBehindTheStartReboundsAndTurnsThePlayerInTheAir) {
    IntoTheMinigame(a::s91, 1);
    if (HasFatalFailure()) return;
    const double startX = Of(x);
    IO_OnKeyDown(kLeft, 0, false);
    ASSERT_TRUE(Until([&] { return Of(object_Direction) == -1; }, 30)) << "left did not turn the player" << Where();
    EXPECT_EQ(Of(x), startX) << "left walked the player" << Where();
    IO_OnKeyDown(kJumpKey, 0, false);
    G().Frames(20);
    IO_OnKeyUp(kJumpKey, 0);
    ASSERT_TRUE(Until([&] { return Of(state) == kRising; }, 5)) << "the charge did not leap" << Where();
    IO_OnKeyUp(kLeft, 0);
    EXPECT_LT(Of(speed_H), 0) << "the leap does not fly left" << Where();

    ASSERT_TRUE(Until([&] { return Of(speed_H) > 0 || OnGround(); }, kMoveFrames)) << Where();
    ASSERT_FALSE(OnGround()) << "the leap came down without rebounding" << Where();
    const double wallX = Of(x);
    EXPECT_EQ(Of(object_Direction), -1) << "the rebound itself turned the player" << Where();
    // The turn starts in the air and plays out before the landing.
    ASSERT_TRUE(Until([&] { return Of(object_Direction) == 1 || OnGround(); }, 30)) << Where();
    EXPECT_FALSE(OnGround()) << "the player did not turn in the air" << Where();
    EXPECT_GT(Of(speed_H), 0) << Where();
    ASSERT_TRUE(Until([&] { return OnGround(); }, kMoveFrames)) << "the leap never came down" << Where();
    EXPECT_GT(Of(x), wallX + 10) << "the rebound did not carry the player away from the wall" << Where();
    EXPECT_EQ(Of(object_Direction), 1) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// s94: the swimmer left to sink comes to rest on the pool's floor; the left
// arrow held there swims it along the floor into the pool's wall. Pressing
// into the wall it pushes: its walk gains nothing and it stays against the
// wall while the arrow is held.
TEST_F(MinigamePlay, TheSwimmerOnThePoolsFloorPushingIntoTheWallGainsNoWalk) {
    IntoTheMinigame(a::s94, 4);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return OnGround(); }, 1200)) << "the swimmer never sank to the floor" << Where();
    ASSERT_EQ(Of(state), kSwimming) << Where();
    IO_OnKeyDown(kLeft, 0, false);
    const bool pushing = Until([&] { return Of(substate_PUSHING) != 0; }, 1200);
    ASSERT_TRUE(pushing) << "the swim along the floor never pressed into the wall" << Where();
    const double at = Of(x);
    bool gained = false;
    for (int n = 0; n < 20; ++n) {
        G().Frames(1);
        gained = gained || Of(accel_Move) != 0 || Of(accel_Run) != 0;
    }
    IO_OnKeyUp(kLeft, 0);
    EXPECT_FALSE(gained) << "pressing into the wall still built up a walk" << Where();
    EXPECT_NE(Of(substate_PUSHING), 0) << "the push ended with the arrow held" << Where();
    EXPECT_NEAR(Of(x), at, 0.5) << "the swimmer went on into the wall" << Where();
    EXPECT_EQ(Of(state), kSwimming) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The turtle brought into the party on the first stage comes along into the
// minigames as the companion, no player's to steer. In the leaping (s91) and
// climbing (s93) minigames it is only shown in the idle sprite; in the swim
// (s94) it is left as it is.
TEST_F(MinigamePlay, TheCompanionInAMinigameOnlyShowsTheIdleSprite) {
    // The hub first ends any minigame mode an earlier case left.
    ASSERT_TRUE(G().Enter(a::m0)) << "the hub was not entered";
    ASSERT_TRUE(Until([&] { return Mode() == 0; }, 30)) << "the hub kept minigame mode " << Mode();
    ASSERT_EQ(Party(), "");
    for (const auto& [room, mode] : {std::pair<int32_t, double>{a::s91, 1}, {a::s93, 3}}) {
        IntoTheMinigame(room, mode);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Exists(a::kPlayerTwo)) << "the companion did not come into room " << room;
        const Val two = First(a::kPlayerTwo);
        ASSERT_FALSE(IsTrue(F().Of(two)[isPlayer])) << "the companion is steered" << Where();
        G().Frames(5);
        EXPECT_EQ(V(two, sprite_index), a::kIdleSprite) << "in room " << room;
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
