// Stage events met in play, through the real start-up and the keyboard,
// each room entered by the game's own room change: the chase trigger of
// stage 28's first bonus room, whose alternating charger comes in from one
// side of the view, charges across and comes back from the other; the chase
// of its third bonus room, whose surface swimmer rides its pool under the
// floor and lunges up at the player; stage 1's secret exit, which flies its
// flyer up and away to the left, and carries a player it caught up to the
// exit's reveal; stage 20's mount, whose ride fades in and
// speeds up the ride's layers and brings the music back; and stage 14's ship
// zone, which brings the ship in over the sky; and the grabby-hand events of
// six rooms, whose hands an attack on the anemometer target linked to each
// sends out along its way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

// The default controls: the right arrow walks, Space jumps, Z attacks, X
// gets off a mount.
constexpr int kRight = 39, kAttack = 90, kJump = 32, kPiggyback = 88;
constexpr int kWalkFrames = 600, kMoveFrames = 120, kSettleFrames = 30;
// A chaser's passes: its approach, wait and charge take well under this.
constexpr int kPassFrames = 600;
// A charger this near is jumped over, the jump held this long.
constexpr double kJumpAhead = 72;
constexpr int kJumpHeld = 24;
// The jump onto a mount is held this long before the drift onto it.
constexpr int kHopHeld = 12;

class StageEventsPlay : public gametest::StagePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    static Val Inst(double id) { return Val(id); }
    // A walk right until the test holds, the walk then let go of; whether it
    // held.
    bool WalkUntil(const std::function<bool()>& test, int limit = kWalkFrames) {
        Down(kRight);
        const bool held = Until(test, limit);
        Up(kRight);
        return held;
    }
    // Stage 20's mount stands on the floor a step ahead of the start: a jump
    // from the start and a drift right get on it.
    void OntoStageTwentysMount() {
        ASSERT_TRUE(Exists(a::kRivaza)) << "the stage holds no mount to ride";
        Down(kJump);
        G().Frames(kHopHeld);
        Up(kJump);
        const bool riding = WalkUntil([&] { return Eq(F().Of(P())[state_MOUNT_ID], Obj(a::kRivaza)); }, kMoveFrames);
        ASSERT_TRUE(riding) << "no walk gets on the mount" << Where();
    }
    // Back on the first map, as after the stage, the ride ends, however the
    // case ends: the cases after it start on foot.
    struct RideEnds {
        StageEventsPlay& play;
        ~RideEnds() {
            EXPECT_TRUE(play.G().Enter(a::w1)) << play.Where();
            play.G().Frames(kSettleFrames);
        }
    };
};

// Stage 28's first bonus room: the chase trigger on the floor ahead of the
// start drives the alternating charger. A walker's touch starts the chase;
// the charger comes in at the view's left edge, wobbles there, charges
// right, and the next pass comes in from the right edge.
TEST_F(StageEventsPlay, TheAlternatingChargerComesBackFromTheOtherSide) {
    EnterStage(a::s28b1);
    ASSERT_TRUE(Exists(a::kAlternatingCharger) && Exists(a::oEvent_VizivoZudoziChase))
        << "the room holds no alternating charger's chase";
    const Val chase = First(a::oEvent_VizivoZudoziChase);
    const Val charger = First(a::kAlternatingCharger);
    ASSERT_TRUE(Eq(F().Of(chase)[target_Object], Obj(a::kAlternatingCharger)));
    ASSERT_TRUE(WalkUntil([&] { return V(chase, isActive) == 1; })) << "no walk touches the trigger" << Where();
    // Each pass: in view at the start line of its side, waiting, then
    // charging toward the other side.
    for (double side : {1.0, -1.0}) {
        SCOPED_TRACE(side);
        ASSERT_TRUE(Until([&] { return V(chase, direction_H) == side && V(charger, isInView) == 1; }, kPassFrames))
            << "the charger never came in" << Where();
        const double startLine = side > 0 ? ToReal(F().global[g::view_X]) + 40 : ToReal(F().global[g::view_X2]) - 40;
        EXPECT_NEAR(V(charger, x), startLine, 3.01) << "it came in off its side's start line";
        EXPECT_EQ((V(charger, x) - Of(x)) * side < 0, true) << "it came in ahead of the player";
        ASSERT_TRUE(Until([&] { return V(chase, charging) == 1; }, kPassFrames)) << "it never charged" << Where();
        EXPECT_TRUE(gametest::Sounding(a::kSoundChaseReturn)) << "it charged without its sound";
        // The charge crosses the view at the player, who jumps over it.
        const double from = V(charger, x);
        int held = 0;
        ASSERT_TRUE(Until([&] {
            if (held > 0 && --held == 0) Up(kJump);
            if (held == 0 && OnGround() && std::abs(V(charger, x) - Of(x)) < kJumpAhead) {
                Down(kJump);
                held = kJumpHeld;
            }
            return (V(charger, x) - Of(x)) * side > kJumpAhead;
        }, kPassFrames)) << "the charge never crossed the player" << Where();
        Up(kJump);
        EXPECT_GT((V(charger, x) - from) * side, 2 * kJumpAhead) << "the charge does not cross the view";
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 28's third bonus room: its chase drives the surface swimmer in the
// pool under the floor. A walker's touch starts the chase; the swimmer rides
// just under the pool's surface, swims off past the view's edge, turns, and
// lunges at the player, rising out of the surface with bubbles.
TEST_F(StageEventsPlay, TheSurfaceSwimmerRidesItsPoolAndLungesAtThePlayer) {
    EnterStage(a::s28b3);
    ASSERT_TRUE(Exists(a::kBehindWaterActor) && Exists(a::oEvent_VizivoZudoziChase))
        << "the room holds no surface swimmer's chase";
    const Val chase = First(a::oEvent_VizivoZudoziChase);
    const Val swimmer = First(a::kBehindWaterActor);
    const Val pool = Inst(133965);
    ASSERT_TRUE(Eq(F().Of(chase)[target_Object], Obj(a::kBehindWaterActor)));
    ASSERT_TRUE(Eq(F().Of(chase)[target_Water], pool)) << "the chase is not linked to the pool";
    ASSERT_TRUE(WalkUntil([&] { return V(chase, isActive) == 1; })) << "no walk touches the trigger" << Where();
    G().Frames(2);
    // Its ride height changes by a pixel a frame, after the step has set it.
    EXPECT_NEAR(V(swimmer, y), V(pool, bbox_top) + 5 - V(chase, waterY_Offset), 1) << "it does not ride the surface";
    EXPECT_GT(V(swimmer, depth), V(pool, depth)) << "it is not drawn behind its pool";
    ASSERT_TRUE(Until([&] { return V(chase, charging) == 1; }, kPassFrames)) << "it never lunged" << Where();
    EXPECT_TRUE(gametest::Sounding(a::kSoundChaseReturn)) << "it lunged without its sound";
    ASSERT_TRUE(Until([&] { return V(swimmer, y) < V(pool, bbox_top) - 5; }, kMoveFrames))
        << "it never rose out of the surface" << Where();
    bool bubbles = false;
    for (int n = 0; n < 10 && !bubbles; ++n) {
        G().Frames(1);
        const int effects = int(ToReal(F().Call(fn::instance_number, Obj(a::oEffect))));
        for (int e = 0; e < effects; ++e) {
            const Val each = F().Call(fn::instance_find, Obj(a::oEffect), e);
            const Val bubble = kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteSwimmerBubble);
            bubbles = bubbles || Eq(F().Of(each)[sprite_index], bubble);
        }
    }
    EXPECT_TRUE(bubbles) << "the lunge threw up no bubbles";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 1's secret exit rises from the floor halfway along the run: a
// walker's touch takes over the flyer hanging high over it, which flies up
// and to the left, ever faster, facing left; high in the room the flight
// completes and the flyer is sent home.
TEST_F(StageEventsPlay, TheSecretExitFliesItsFlyerUpAndAway) {
    EnterStage(a::s1);
    ASSERT_TRUE(Exists(a::oEvent_s1_SecretExit));
    const Val exit = First(a::oEvent_s1_SecretExit);
    const Val flyer = Inst(100612);
    ASSERT_TRUE(WalkUntil([&] { return V(exit, isActive) == 1; }, kWalkFrames * 2)) << "no walk touches the zone"
                                                                                    << Where();
    // The flyer, out of play until the walker came near, is in play now.
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, flyer))) << "the flyer is not in play" << Where();
    const double fromX = V(flyer, xstart), fromY = V(flyer, ystart);
    ASSERT_TRUE(Until([&] { return V(flyer, y) < fromY - 40; }, kPassFrames)) << "the flyer never rose" << Where();
    EXPECT_LT(V(flyer, x), fromX - 40) << "it did not fly to the left";
    EXPECT_EQ(V(flyer, image_xscale), -1) << "it does not face left";
    ASSERT_TRUE(Until([&] { return V(exit, isActive) == 2; }, kPassFrames)) << "the flight never completed" << Where();
    G().Frames(2);
    EXPECT_EQ(V(flyer, x), fromX) << "the flyer was not sent home";
    EXPECT_EQ(V(flyer, y), fromY);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Past the secret exit's zone a climbable rises from the floor to the
// flyer's height. A walker's touch sends the flyer off empty; once it is
// home and the zone armed again, a climb to the climbable's top and a jump
// left up into the flyer gets the player caught (both in the hook's hold),
// and the flight carries the player on, faster: each frame 1.25 times the
// event's horizontal step and 3 times its vertical one. High in the room
// the flight ends with the player still held, so the revealed instance is
// put where the flyer is, and the flyer is sent home; the player, left
// hanging there, jumps free.
TEST_F(StageEventsPlay, AClimberCaughtByTheSecretExitsFlyerIsCarriedUpFasterAndRevealsTheExit) {
    // The left arrow is held through the jump off the climbable's top for
    // kTurnFrames: the turn leaves the box where it is, and the hold carries
    // it on left under the flyer.
    constexpr int kUp = 38, kLeft = 37, kHeld = 19, kClimbing = 12, kTurnFrames = 14, kCarriedFrames = 20;
    constexpr double kRevealed = 100776, kDoneHeight = 90;
    EnterStage(a::s1);
    ASSERT_TRUE(Exists(a::oEvent_s1_SecretExit) && Exists(a::kClimbableVertical)) << "no secret exit or climbable";
    const Val exit = First(a::oEvent_s1_SecretExit);
    const Val flyer = Inst(100612);
    const Val climbable = First(a::kClimbableVertical);
    const Val revealed = Inst(kRevealed);
    const double revealedX = V(revealed, x), revealedY = V(revealed, y);
    ASSERT_TRUE(WalkUntil([&] { return V(exit, isActive) == 1; }, kWalkFrames * 2)) << "no walk touches the zone"
                                                                                    << Where();
    ASSERT_TRUE(WalkUntil([&] { return Of(bbox_left) >= V(climbable, bbox_left) - 8; })) << "no walk comes to the climbable"
                                                                                << Where();
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0; }, kMoveFrames)) << Where();
    Down(kJump);
    const bool climbing = Until([&] { return Of(state) == kClimbing; }, kMoveFrames);
    Up(kJump);
    ASSERT_TRUE(climbing) << "the jump did not grab the climbable" << Where();
    // The empty flight ends, the flyer is home and in play, the zone armed.
    ASSERT_TRUE(Until([&] { return V(exit, isActive) == 0 && V(flyer, isSpawned) == 1; }, kPassFrames))
        << "the zone was never armed again" << Where();
    EXPECT_EQ(V(revealed, x), revealedX) << "an empty flight moved the revealed instance";
    EXPECT_EQ(V(revealed, y), revealedY);
    Down(kUp);
    const bool top = Until([&] { return Of(bbox_top) <= V(climbable, bbox_top) + 2; }, kPassFrames);
    G().Frames(kSettleFrames);
    Up(kUp);
    ASSERT_TRUE(top) << "the climb never reached the top" << Where();
    Down(kLeft);
    Down(kJump);
    G().Frames(kTurnFrames);
    Up(kLeft);
    const bool caught = Until([&] { return Of(baseState) == kHeld && V(flyer, baseState) == kHeld; }, kMoveFrames);
    Up(kJump);
    ASSERT_TRUE(caught) << "the jump never reached the flyer" << Where();
    ASSERT_EQ(V(exit, isActive), 1) << "the jump from the climbable did not start the flight";
    // The flyer's hover bobs it a little on top of the flight, so the steps
    // are summed: carried, the flight covers 1.25 and 3 times the event's
    // steps, far from the 1 and 1 of an empty flight.
    const double fromX = V(flyer, x), fromY = V(flyer, y);
    double stepsH = 0, stepsV = 0;
    for (int n = 0; n < kCarriedFrames; ++n) {
        G().Frames(1);
        ASSERT_EQ(V(exit, isActive), 1) << "the flight ended early" << Where();
        stepsH += V(exit, move_Accel_H);
        stepsV += V(exit, move_Accel_V);
    }
    EXPECT_NEAR(V(flyer, x) - fromX, 1.25 * stepsH, 0.05 * std::abs(stepsH)) << "not 1.25 times the steps left";
    EXPECT_NEAR(V(flyer, y) - fromY, 3 * stepsV, 0.3 * std::abs(stepsV)) << "not 3 times the steps up";
    EXPECT_NEAR(Of(x), V(flyer, x), 4) << "the player is not held at the flyer";
    double lastX = 0, lastY = 0;
    const bool ended = Until([&] {
        if (V(exit, isActive) == 1) {
            lastX = V(flyer, x);
            lastY = V(flyer, y);
            EXPECT_EQ(Of(baseState), kHeld) << "the player was let go on the way up" << Where();
            return false;
        }
        return true;
    }, kPassFrames);
    ASSERT_TRUE(ended) << "the carried flight never ended" << Where();
    EXPECT_LT(V(revealed, y), kDoneHeight) << "the revealed instance was not put high up where the flyer ended";
    EXPECT_LT(V(revealed, y), lastY) << "not put where the flyer ended";
    EXPECT_LT(V(revealed, x), lastX);
    EXPECT_GT(V(revealed, x), lastX - 5);
    EXPECT_EQ(V(flyer, x), V(flyer, xstart)) << "the flyer was not sent home";
    // Left hanging where the flyer let go, the player jumps free.
    Down(kJump);
    const bool free = Until([&] { return Of(baseState) != kHeld; }, kSettleFrames);
    Up(kJump);
    EXPECT_TRUE(free) << "a jump does not free the player the flyer let go" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 20's mount stands on the floor ahead of the start: a walker gets on
// it, and from then the ride's two layers, the room's faint snow drifts,
// fade in a ten-thousandth a step and scroll ever faster to the left, and
// the music the mount paused comes back 60 frames later.
TEST_F(StageEventsPlay, RidingStageTwentysMountSpeedsUpItsLayersAndBringsTheMusicBack) {
    EnterStage(a::s20);
    const Val ride = First(a::oEvent_s20_Mount);
    const Val near = Inst(120793), far = Inst(120794);
    const RideEnds ends{*this};
    OntoStageTwentysMount();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return V(ride, isActive) == 1; }, 2)) << "the ride did not start" << Where();
    EXPECT_GT(V(ride, music), 50) << "the mount paused no music";
    const double alpha[] = {V(near, image_alpha), V(far, image_alpha)};
    const double speed[] = {V(near, scrollSpeedX), V(far, scrollSpeedX)};
    int steps = 0;
    ASSERT_TRUE(Until([&] {
        ++steps;
        return V(ride, music) == 0;
    }, kMoveFrames)) << "the music never came back";
    EXPECT_EQ(V(First(a::oMusic), music_Restart), 1) << "the music was not restarted";
    int k = 0;
    for (const Val& layer : {near, far}) {
        // Faint, and a ten-thousandth less faint every step of the ride (but
        // the few a hit may pause), up to a tenth at most.
        EXPECT_LT(alpha[k], 0.05) << "a ride layer shows from the start";
        EXPECT_LE(V(layer, image_alpha), alpha[k] + 0.0001 * steps + 1e-9) << "a ride layer fades in too fast";
        EXPECT_GT(V(layer, image_alpha), alpha[k] + 0.0001 * (steps - 10)) << "a ride layer does not fade in";
        EXPECT_LT(V(layer, scrollSpeedX), speed[k] - 0.05) << "a ride layer does not scroll left ever faster";
        ++k;
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 20: on the mount, the ride, held right, jumps the saw on its floor
// and runs on to the room's right wall, the view at the room's right end.
// There, every step of the ride, each of its two layers is still in play,
// a little less faint (by 0.0001, towards a tenth) and scrolling a little
// faster to the left (by 0.001) than the step before. A layer that the
// stage manager puts to sleep once the view is far from it is out of play
// and never drawn; an event put to sleep leaves both as they were.
TEST_F(StageEventsPlay, StageTwentysRideGoesOnFadingInItsLayersAtTheRoomsRightEnd) {
    constexpr int kWatched = 120;
    constexpr double kFade = 0.0001, kSpeedUp = 0.001, kViewAtTheRightEnd = 900;
    EnterStage(a::s20);
    const Val ride = First(a::oEvent_s20_Mount);
    const Val layers[] = {Inst(120793), Inst(120794)};
    const RideEnds ends{*this};
    OntoStageTwentysMount();
    if (HasFatalFailure()) return;
    // The ride jumps the saw on the floor ahead and runs on to the wall.
    ASSERT_TRUE(Exists(a::oHazard_BigSaw)) << "no saw lies on the ride's floor";
    const Val saw = First(a::oHazard_BigSaw);
    int held = 0;
    ASSERT_TRUE(WalkUntil([&] {
        if (held > 0 && --held == 0) Up(kJump);
        if (held == 0 && OnGround() && Of(bbox_right) < V(saw, bbox_left) && Of(bbox_right) > V(saw, bbox_left) - 40) {
            Down(kJump);
            held = 20;
        }
        return Of(isDead) != 0 || (Of(bbox_left) > V(saw, bbox_right) && ToReal(F().global[g::view_X]) >= kViewAtTheRightEnd);
    })) << "the ride never took the view to the room's right end" << Where();
    Up(kJump);
    ASSERT_EQ(Of(isDead), 0) << "the ride died on the way" << Where();
    ASSERT_EQ(V(ride, isActive), 1) << "the ride did not start";
    const auto inPlay = [&](const Val& layer) { return IsTrue(F().Call(fn::instance_exists, layer)); };
    for (const Val& layer : layers) ASSERT_TRUE(inPlay(layer)) << "a ride layer is out of play" << Where();
    const double alpha[2] = {V(layers[0], image_alpha), V(layers[1], image_alpha)};
    const double speed[2] = {V(layers[0], scrollSpeedX), V(layers[1], scrollSpeedX)};
    int watched = 0, slept = 0;
    for (; watched < kWatched && ToReal(F().global[g::view_X]) >= kViewAtTheRightEnd && Of(isDead) == 0; ++watched) {
        G().Frames(1);
        for (const Val& layer : layers) slept += !inPlay(layer);
    }
    EXPECT_GT(watched, 60) << "the ride left the room's right end after " << watched << " frames" << Where();
    ASSERT_EQ(slept, 0) << "the ride's layers were out of play on " << slept << " of " << 2 * watched << " looks"
                        << Where();
    // The ride stands still on the few frames a hit pauses the game.
    for (int k = 0; k < 2; ++k) {
        EXPECT_GT(V(layers[k], image_alpha) - alpha[k], kFade * watched * 0.8)
            << "layer " << k << " stood at alpha " << alpha[k] << " for " << watched << " frames";
        EXPECT_LT(V(layers[k], scrollSpeedX) - speed[k], -kSpeedUp * watched * 0.8)
            << "layer " << k << " kept its speed " << speed[k];
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 14's ship zone stands on the floor past the run's first spawners:
// a walker's touch brings the ship in to its hovering height, with the sky
// family under it, and raises the raybow's offset. The story's repairer and
// medics beside the ship animate all the while, unseen: nothing in the run
// shows them, and the repairer's passes knock on nothing.
TEST_F(StageEventsPlay, TheShipZoneBringsTheShipInOverTheSky) {
    EnterStage(a::s14);
    ASSERT_TRUE(Exists(a::oEvent_s14_PipShip));
    const Val zone = First(a::oEvent_s14_PipShip);
    const Val ship = Inst(103160);
    const Val raybow = First(a::oEvent_s14_Raybow);
    const double fromY = V(ship, startY);
    ASSERT_TRUE(WalkUntil([&] { return V(zone, isActive) == 1; })) << "no walk touches the zone" << Where();
    ASSERT_TRUE(Until([&] { return V(zone, isActive) == 2; }, kPassFrames)) << "the ship never came in" << Where();
    EXPECT_NEAR(V(ship, startY), 180, 1) << "the ship does not hover at its height, from " << fromY;
    EXPECT_GT(V(raybow, isActive), 0) << "the raybow's offset did not rise";
    for (const int32_t figure : {a::oCutscene_FixPip, a::oCutscene_PipMedics}) {
        ASSERT_TRUE(Exists(figure)) << "the story's figures are not beside the ship";
        EXPECT_FALSE(IsTrue(F().Of(First(figure))[visible])) << "a story figure shows in the run";
    }
    EXPECT_FALSE(gametest::Sounding(a::kSoundSoftKnock)) << "the hidden repairer knocks";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The grabby-hand events of six rooms, each on the floor with the
// anemometer target linked to it: a walker's attack on each target, left to
// right, switches its event on, and the hand the event moves sets off along
// its axis the way the event sends it.
TEST_F(StageEventsPlay, AnAttackOnEachGrabbyHandsTargetSendsItsHandOut) {
    const struct {
        int32_t room;
        int events;
    } rooms[] = {{a::s1, 1}, {a::s11, 1}, {a::s16, 1}, {a::s31, 2}, {a::s31b2, 3}, {a::s40, 1}};
    for (const auto& room : rooms) {
        SCOPED_TRACE(room.room);
        EnterStage(room.room);
        // The targets on the floor, left to right.
        std::vector<Val> targets;
        const Val all = Obj(a::oAnemometer_Targets);
        for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, all))); k < n; ++k) {
            const Val each = F().Call(fn::instance_find, all, k);
            const Val linked = F().Of(each)[target_Object];
            if (!IsTrue(F().Call(fn::instance_exists, linked))) continue;
            const Val kind = F().Of(linked)[object_index];
            if (!IsTrue(F().Call(fn::object_is_ancestor, kind, Obj(a::pEvent_GrabbyHand)))) continue;
            targets.push_back(each);
        }
        std::sort(targets.begin(), targets.end(), [&](const Val& l, const Val& r) { return V(l, x) < V(r, x); });
        ASSERT_EQ(int(targets.size()), room.events) << "not every grabby hand has a target linked to it";
        for (const Val& target : targets) {
            const Val event = F().Of(target)[target_Object];
            // The hand: the instance the event names, or the room's grabby hand.
            Val hand = F().Of(event)[target_Object];
            if (Eq(hand, Obj(a::oGrabbyHand))) hand = First(a::oGrabbyHand);
            ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, hand))) << "the event has no hand to move";
            const bool horizontal = V(event, dirType) == 1;
            const double way = V(event, dir);
            auto along = [&] { return horizontal ? V(hand, x) : V(hand, y); };
            const double from = along();
            EXPECT_EQ(V(event, isActive), 0);
            // A jump leaves the climbable the walk may catch on (stage 1's).
            Down(kRight);
            const bool near = UntilOffClimbables([&] { return Of(bbox_right) >= V(target, bbox_left) - 6; }, kWalkFrames);
            Up(kRight);
            ASSERT_TRUE(near) << Where();
            Down(kAttack);
            const bool on = Until([&] { return V(event, isActive) == 1; }, kMoveFrames);
            Up(kAttack);
            ASSERT_TRUE(on) << "the attack did not switch the event on" << Where();
            ASSERT_TRUE(Until([&] { return (along() - from) * way > 10; }, kMoveFrames))
                << "the hand did not set off its way, from " << from << " now " << along();
        }
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace

// Stage 51's kill bar. The taptap just past the event on the floor walks
// left into it and is hit there, gone before it reaches the player waiting
// at the start. Then the stair from the floor is climbed: the view rises and
// the bar with it, kept 180 below the view's bottom edge, short of its limit
// under the goal marker, and its two followers rise with it, 5 apart; back
// down the stair to the floor, the view sinks and the bar stays where it
// rose to.
TEST_F(StageEventsPlay, TheKillBarHitsTheTaptapThatMeetsItRisesWithTheClimbAndStaysWhenTheViewSinks) {
    constexpr int kLeft = 37;
    EnterStage(a::s51);
    ASSERT_TRUE(Exists(a::oEvent_s51_KillBar) && Exists(a::oTaptap)) << "the stage holds no kill bar or taptap";
    const Val event = First(a::oEvent_s51_KillBar);
    const Val bar = Inst(114345), far = Inst(114003), near = Inst(114355);
    const Val taptap = First(a::oTaptap);
    const double startY = V(bar, y), farStartY = V(far, y);
    EXPECT_EQ(V(bar, goalY), V(First(a::oGoal_Pole), y) + 40);
    double reached = V(taptap, bbox_left);
    ASSERT_TRUE(Until([&] {
        if (!IsTrue(F().Call(fn::instance_exists, taptap))) return true;
        reached = V(taptap, bbox_left);
        return false;
    }, kMoveFrames)) << "the taptap walked on past the event" << Where();
    EXPECT_LE(reached, V(event, bbox_right) + 1) << "the taptap went before it met the event";
    EXPECT_GT(reached, Of(bbox_right) + 16) << "the taptap met the player, not the event";

    // Right along the floor, under the stage's bonus warp, and a jump each
    // time the player stands once past it: up the stair.
    Down(kRight);
    int held = 0;
    const bool up = Until([&] {
        if (held > 0 && --held == 0) Up(kJump);
        if (held == 0 && OnGround() && Of(x) > 320) {
            Down(kJump);
            held = 14;
        }
        return OnGround() && Of(y) < 200;
    }, 1200);
    Up(kRight);
    Up(kJump);
    ASSERT_TRUE(up) << "the climb never reached the stair's top" << Where();
    G().Frames(kSettleFrames);
    const double risen = V(bar, y);
    const double viewBottom = ToReal(F().global[g::view_Y2]);
    EXPECT_LT(risen, startY - 200) << "the bar did not rise with the view";
    EXPECT_NEAR(risen, viewBottom + 180, 4) << "the bar is not 180 below the view's bottom";
    EXPECT_GT(risen, V(bar, goalY)) << "the bar rose past its limit";
    // Far below the view the followers are woken one frame in five: they
    // rise with the bar in those frames.
    EXPECT_LT(V(far, y), farStartY - 200) << "the followers did not rise";
    EXPECT_GE(V(far, y), risen + 380 - 0.01);
    EXPECT_EQ(V(near, y), V(far, y) - 5);
    // Down the stair to the floor: the view sinks, and the bar and its
    // followers never go down with it.
    double barY = V(bar, y), farY = V(far, y);
    bool sank = false;
    Down(kLeft);
    EXPECT_TRUE(Until([&] {
        sank = sank || V(bar, y) > barY || V(far, y) > farY;
        barY = V(bar, y);
        farY = V(far, y);
        return OnGround() && Of(y) > 590;
    }, kWalkFrames)) << "the player never came down" << Where();
    Up(kLeft);
    G().Frames(kSettleFrames);
    EXPECT_GT(ToReal(F().global[g::view_Y2]), viewBottom + 100) << "the view did not sink" << Where();
    EXPECT_FALSE(sank || V(bar, y) > barY) << "the bar or its followers sank with the view";
    EXPECT_LT(V(bar, y), startY - 200);
    EXPECT_EQ(G().Errors(m_errors), "");
}
