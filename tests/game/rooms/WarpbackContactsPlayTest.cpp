// The bonus warp-back met at its return spots by key presses alone: stage
// 39's second bonus left for the return spot where coins and a reverse
// checkpoint marker hover, which the warp-back marker clears away and turns
// by; and, with the party of two, stage 13's taptap walking into the turtle
// carried on the duck's back, whose touch goes to the carrier; stage 45's
// bonus left on Zader, whose rider the warp-back launches with a small hop;
// stage 2's first bonus left for the return spot inside a centring zone,
// where the camera starts the room on the zone's band; and stage 38's second
// bonus left riding its Vorido, which hops and falls in the upward zone over
// the return spot, where the camera holds a fast fall high; and in that bonus
// room, the restart (bound to R) pressed with an attack on the Vorido, which
// spends the attack's press without a lunge.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames draw on Mesa's no-op driver. Set before
// main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

constexpr int kLeft = 37, kRight = 39, kJump = 32;
constexpr int kEscape = 27, kEnter = 13, kDown = 40;
// C trades the lead (the tag team), X takes the partner up.
constexpr int kTagTeam = 67, kPiggyback = 88;
// The base state of a player carrying its partner.
constexpr double kCarrying = 26;
constexpr int kWalkFrames = 600, kMoveFrames = 90;

class WarpbackContacts : public gametest::StagePlay {
protected:
    void TearDown() override {
        for (int key : {kTagTeam, kPiggyback}) IO_OnKeyUp(key, 0);
        // A Vorido cannot walk on land, and a ride carries into the next room
        // entered: the title screen takes the rider off it for the cases after.
        const Val lead = Lead();
        if (IsTrue(F().Call(fn::instance_exists, lead)) && V(lead, state_MOUNT_ID) == a::oVorido) {
            G().Enter(a::sTitle);
            G().Frames(5);
        }
        StagePlay::TearDown();
    }
    Val Lead() { return Controlled(); }
    double Lead(const kwl::VarAt& name) { return V(Controlled(), name); }
    bool LeadOnGround() { return IsTrue(F().Of(Controlled())[onGround]); }
    // The duck in the lead, standing ready; empty, else what went wrong.
    std::string DuckLeads() {
        if (IsTrue(F().Of(Lead())[isTurtle])) {
            Down(kTagTeam);
            G().Frames(2);
            Up(kTagTeam);
        }
        const bool ready = Until([&] { return IsTrue(F().Of(Lead())[isDuck]) && TakesInput() && LeadOnGround(); }, kMoveFrames);
        return ready ? "" : "the tag team did not bring the duck in";
    }
    std::string Where() { return " player at " + std::to_string(Of(x)) + "," + std::to_string(Of(y)) + G().Errors(m_errors); }
    bool Alive(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
    // The stage's bonus warp into the room; -4 when none.
    Val WarpInto(int32_t bonus) {
        for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::oBonus_Warp)))); k < n; ++k) {
            const Val each = F().Call(fn::instance_find, Obj(a::oBonus_Warp), k);
            if (Eq(F().Of(each)[target_Room], kwl::Frame::AssetRef(REF_ROOM, bonus))) return each;
        }
        return Val(-4.0);
    }
    // A walk to under the warp and jumps steered at it, the arrow toward it
    // held while the player's box is short of the warp's, until the room is
    // the bonus room.
    bool IntoTheWarp(const Val& warp, int32_t bonus) {
        const double middle = (V(warp, bbox_left) + V(warp, bbox_right)) / 2;
        const auto centre = [&] { return (Lead(bbox_left) + Lead(bbox_right)) / 2; };
        const int key = centre() < middle ? kRight : kLeft;
        Down(key);
        const bool under = Until([&] { return key == kRight ? centre() >= middle : centre() <= middle; }, 900);
        Up(key);
        if (!under) return false;
        Down(kJump);
        const bool in = Until([&] {
            if (G().Room() == bonus) return true;
            if (!IsTrue(F().global[g::player_Warping])) {
                const bool right = Lead(bbox_right) < V(warp, bbox_left) + 4;
                const bool left = Lead(bbox_left) > V(warp, bbox_right) - 4;
                right ? Down(kRight) : Up(kRight);
                left ? Down(kLeft) : Up(kLeft);
                if (LeadOnGround() && Lead(speed_V) >= 0) {
                    Up(kJump);
                    G().Frames(1);
                    Down(kJump);
                }
            }
            return false;
        }, 600);
        for (int k : {kJump, kRight, kLeft}) Up(k);
        return in;
    }
    // In stage 38, on foot: the cannon by the start fires the player far
    // along, and a walk back with jumps brings it through the warp into the
    // second bonus room.
    void IntoStage38sSecondBonus() {
        constexpr double kInCannon = 7, kLaunched = 8;
        const Val warp = WarpInto(a::s38b2);
        ASSERT_TRUE(Alive(warp)) << "stage 38 has no warp into its second bonus";
        Down(kRight);
        const bool seated = Until([&] { return Lead(baseState) == kInCannon; }, kWalkFrames);
        Up(kRight);
        ASSERT_TRUE(seated) << "the walk never came into the cannon" << Where();
        for (int i = 0; i < kWalkFrames && Lead(baseState) == kInCannon; ++i) {
            (i % 2) ? Down(kJump) : Up(kJump);
            G().Frames(1);
        }
        Up(kJump);
        ASSERT_TRUE(Until([&] { return LeadOnGround() && Lead(baseState) != kLaunched; }, kWalkFrames)) << Where();
        // Back left past what stops a walk, jumping.
        Down(kLeft);
        for (int i = 0; i < kWalkFrames && Lead(x) > V(warp, x) + 30; ++i) {
            (i % 20 < 10) ? Down(kJump) : Up(kJump);
            G().Frames(1);
        }
        Up(kLeft);
        Up(kJump);
        ASSERT_LE(Lead(x), V(warp, x) + 30) << "the walk back never came near the warp" << Where();
        ASSERT_TRUE(IntoTheWarp(warp, a::s38b2)) << "the jumps never took the player through the warp" << Where();
    }
};

// Stage 39's second bonus warp, jumped into, and its bonus room left by the
// pause menu's exit: the players come back at the warp's return spot, where
// a coin, a coin cluster and a reverse checkpoint marker hover. The warp-back
// marker that comes up there clears both coins away (nobody takes them) and
// the reverse marker with them, and at its launch turns the players to the
// reverse marker's facing, away from the goal pole.
TEST_F(WarpbackContacts, TheWarpBackClearsTheCoinsAtItsSpotAndTakesTheReverseMarkersFacing) {
    EnterAfreshOnFoot(a::s39);
    if (HasFatalFailure()) return;
    const Val warp = WarpInto(a::s39b2);
    ASSERT_TRUE(Alive(warp)) << "stage 39 has no warp into its second bonus";
    const Val back = F().Of(warp)[target_WarpBack];
    ASSERT_TRUE(Alive(back)) << "the warp has no return spot";
    const double backX = V(back, x), backY = V(back, y);
    // What hovers at the spot, out of the walk's way.
    for (int32_t object : {a::oCoin, a::oCoin_Cluster, a::oCheckpoint_Reverse}) {
        ASSERT_TRUE(Exists(object)) << object << " is not placed at the return spot";
        const Val each = First(object);
        EXPECT_NEAR(V(each, x), backX, 24) << object;
        EXPECT_NEAR(V(each, y), backY, 24) << object;
    }
    const double coins = ToReal(F().global[g::coins]);
    ASSERT_TRUE(IntoTheWarp(warp, a::s39b2)) << "the jumps never took the player through the warp" << Where();
    ASSERT_TRUE(OutByThePauseMenu(a::s39)) << "the pause menu's exit did not lead back" << Where();

    ASSERT_TRUE(Until([&] { return Exists(a::oBonus_Warpback); }, 10)) << "no warp-back marker came up" << Where();
    const Val marker = First(a::oBonus_Warpback);
    EXPECT_NEAR(Of(x), backX, 16) << "the players did not come back at the spot";
    EXPECT_NEAR(V(marker, y), backY - 5, 1);
    G().Frames(1);
    EXPECT_FALSE(Exists(a::oCoin)) << "the coin at the spot stayed";
    EXPECT_FALSE(Exists(a::oCoin_Cluster)) << "the coin cluster at the spot stayed";
    EXPECT_FALSE(Exists(a::oCheckpoint_Reverse)) << "the reverse marker stayed";
    EXPECT_EQ(ToReal(F().global[g::coins]), coins) << "a coin at the spot was taken, not cleared";
    const Val stage = First(a::oStage);
    EXPECT_FALSE(IsTrue(F().Of(stage)[guiCollectible_Animation]) &&
                 (Eq(F().Of(stage)[guiCollectible_Type], Obj(a::oCoin)) ||
                  Eq(F().Of(stage)[guiCollectible_Type], Obj(a::oCoin_Cluster))))
        << "the HUD shows a coin taken";

    // The launch turns the player the reverse marker's way, although the
    // goal pole lies the other way.
    ASSERT_TRUE(Until([&] { return V(marker, isActive) != 0; }, 60)) << "the marker never launched" << Where();
    ASSERT_GT(V(First(a::oGoal_Pole), x), Of(x)) << "the goal pole is not right of the spot";
    EXPECT_EQ(Of(object_Direction), -1) << "the player faces the goal pole, not the reverse marker's way";
    EXPECT_LT(Of(speed_V), 0) << "the launch gave no hop";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 13's taptap sets off towards the players as the duck walks up; the
// duck turns its back to it and takes the turtle up, whose place on the back
// lies a little behind the duck, so toward the taptap. Walking in, the
// taptap touches the carried turtle first, while the duck's own box is still
// clear of it: the touch goes to the carrier, and the duck is hurt.
TEST_F(WarpbackContacts, ATaptapTouchingTheCarriedTurtleFirstHurtsItsCarrier) {
    ASSERT_EQ(Party(), "");
    EnterAfreshOnFoot(a::s13);
    if (HasFatalFailure()) return;
    ASSERT_EQ(DuckLeads(), "") << Where();
    const Val duck = Lead(), turtle = F().Of(duck)[otherPlayer];
    Val taptap(-4.0);
    for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::oTaptap)))); k < n; ++k) {
        const Val each = F().Call(fn::instance_find, Obj(a::oTaptap), k);
        if (V(each, object_index) == a::oTaptap) taptap = each;
    }
    ASSERT_TRUE(Alive(taptap)) << "stage 13 holds no taptap";
    const double taptapAt = V(taptap, x);
    Down(kRight);
    const bool setOff = Until([&] { return V(taptap, x) < taptapAt; }, kWalkFrames);
    Up(kRight);
    ASSERT_TRUE(setOff) << "the taptap never set off" << Where();
    ASSERT_LT(V(duck, bbox_right) + 64, V(taptap, bbox_left)) << "the walk came too near the taptap" << Where();
    G().Frames(20);
    Press(kLeft);
    G().Frames(20);
    ASSERT_EQ(V(duck, object_Direction), -1) << "the duck did not turn its back to the taptap" << Where();
    Press(kPiggyback);
    ASSERT_TRUE(Until([&] { return V(duck, baseState) == kCarrying; }, 60)) << "X did not take the turtle up" << Where();
    ASSERT_GT(V(turtle, bbox_right), V(duck, bbox_right)) << "the carried turtle does not sit toward the taptap";

    // The frame the taptap first meets the turtle's box, the duck's still
    // clear of it.
    const auto meets = [&](const Val& who) {
        return V(who, bbox_right) >= V(taptap, bbox_left) && V(who, bbox_left) <= V(taptap, bbox_right) &&
               V(who, bbox_bottom) >= V(taptap, bbox_top) && V(who, bbox_top) <= V(taptap, bbox_bottom);
    };
    const bool met = Until([&] { return meets(turtle); }, 600);
    ASSERT_TRUE(met) << "the taptap never came to the turtle; it is at " << V(taptap, x) << Where();
    ASSERT_FALSE(meets(duck)) << "the taptap met the duck as soon as the turtle";
    EXPECT_EQ(V(duck, invincibility), 0) << "the duck was hurt before the touch";
    G().Frames(2);
    EXPECT_GT(V(duck, invincibility), 0) << "the touch of the carried turtle did not hurt its carrier" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 45 is ridden on Zader. Its bonus warp jumped into on Zader, and the
// bonus room left by the pause menu's exit: back at the return spot on
// Zader, the warp-back's launch gives the rider only Zader's small hop, a
// quarter of a jump, and leaves it in its state rather than putting it in
// the air state a rider on foot gets.
TEST_F(WarpbackContacts, TheWarpBackLaunchesAZaderRiderWithASmallHop) {
    constexpr double kAirState = 4;
    EnterAfresh(a::s45);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return TakesInput() && Lead(state_MOUNT_ID) == a::kZader && LeadOnGround(); }, 120))
        << "the stage did not put the player on Zader" << Where();
    const Val warp = WarpInto(a::s45b1);
    ASSERT_TRUE(Alive(warp)) << "stage 45 has no bonus warp";
    ASSERT_TRUE(IntoTheWarp(warp, a::s45b1)) << "the jumps never took the rider through the warp" << Where();
    ASSERT_TRUE(OutByThePauseMenu(a::s45)) << "the pause menu's exit did not lead back" << Where();
    ASSERT_TRUE(Until([&] { return Exists(a::oBonus_Warpback); }, 10)) << "no warp-back marker came up" << Where();
    const Val marker = First(a::oBonus_Warpback);
    ASSERT_TRUE(Until([&] { return V(marker, isActive) != 0; }, 60)) << "the marker never launched" << Where();
    EXPECT_EQ(Lead(state_MOUNT_ID), a::kZader) << "the rider came back off Zader" << Where();
    EXPECT_LT(Lead(speed_V), 0) << "the launch gave no hop";
    EXPECT_GT(Lead(speed_V), -1) << "the launch gave Zader's rider more than its small hop";
    EXPECT_NE(Lead(state), kAirState) << "the launch put Zader's rider in the air state";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace

// Stage 2's first bonus left by the pause menu's exit: the players come back
// at the warp's return spot, inside the centring zone over it. While the room
// has just started, the camera takes its screen column at once from the
// player in the zone: its narrow centred band, the column at the band's left
// edge for a player facing right, where a walk in would bring it half a
// pixel a frame. The floor below lies outside the zone.
TEST_F(WarpbackContacts, BackAtAReturnSpotInACentringZoneTheRoomStartsOnItsBand) {
    constexpr double kBandLeft = 150, kBandRight = 170;
    EnterAfreshOnFoot(a::s2);
    if (HasFatalFailure()) return;
    const Val warp = WarpInto(a::s2b1);
    ASSERT_TRUE(Alive(warp)) << "stage 2 has no warp into its first bonus";
    const Val back = F().Of(warp)[target_WarpBack];
    ASSERT_TRUE(Alive(back)) << "the warp has no return spot";
    ASSERT_TRUE(IntoTheWarp(warp, a::s2b1)) << "the jumps never took the player through the warp" << Where();
    ASSERT_TRUE(OutByThePauseMenu(a::s2)) << "the pause menu's exit did not lead back" << Where();
    ASSERT_TRUE(Until([&] { return Lead(x) == V(back, x); }, 10)) << "the players were not set down at the spot" << Where();
    const Val cam = First(a::oCamera);
    int started = 0;
    while (IsTrue(F().global[g::room_JustStarted]) && started < 60) {
        SCOPED_TRACE("room-start frame " + std::to_string(started));
        ASSERT_TRUE(IsTrue(F().Of(Lead())[camera_Centering])) << "the player at the spot is in no centring zone" << Where();
        ASSERT_EQ(Lead(object_Direction), 1) << Where();
        EXPECT_EQ(V(cam, cW_Position), kBandLeft) << "the column was not taken from the band" << Where();
        EXPECT_EQ(V(cam, transition_LeftBound), kBandLeft);
        EXPECT_EQ(V(cam, transition_RightBound), kBandRight);
        G().Frames(1);
        ++started;
    }
    EXPECT_GT(started, 0) << "the room had started before the players were back";
    ASSERT_TRUE(Until([&] { return LeadOnGround(); }, kMoveFrames)) << Where();
    EXPECT_EQ(Lead(camera_Centering), 0) << "the floor is inside the zone" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 38 on foot: the cannon by the start fires the player far along, and
// a walk back with jumps brings it to the warp into the second bonus, where
// it rides the pool's Vorido. Left by the pause menu's exit, the rider comes
// back at the warp's return spot, in the upward zone over it, and hops and
// falls there. While the Vorido falls at 2.65 or faster the camera holds it
// in the view's top third and its rate climbs by 0.005 a frame towards 0.4;
// slower, it keeps the upward stage's own row.
TEST_F(WarpbackContacts, AVoridoFallingInAnUpwardZoneIsHeldHighInTheView) {
    constexpr double kUpward = 7, kFastFall = 2.65, kRate = 0.4;
    EnterAfreshOnFoot(a::s38);
    if (HasFatalFailure()) return;
    IntoStage38sSecondBonus();
    if (HasFatalFailure()) return;
    RideTheVoridoInThePool();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(OutByThePauseMenu(a::s38)) << "the pause menu's exit did not lead back" << Where();
    ASSERT_EQ(Lead(state_MOUNT_ID), a::oVorido) << "the Vorido did not come along" << Where();
    ASSERT_TRUE(Until([&] { return !IsTrue(F().global[g::room_JustStarted]); }, 60)) << Where();
    const Val cam = First(a::oCamera);
    int fast = 0, slow = 0;
    double rate = V(cam, scrollSpeed), height = Lead(y);
    for (int f = 0; f < 40; ++f) {
        G().Frames(1);
        const double before = rate, from = height;
        rate = V(cam, scrollSpeed);
        height = Lead(y);
        if (ToReal(F().global[g::stageType]) != kUpward || LeadOnGround()) continue;
        // Only the frames whose drop is the speed read back: against the
        // floor the speed read back is the rebound, set after the camera's
        // pass.
        if (std::abs(height - from - Lead(speed_V)) > 1e-3) continue;
        SCOPED_TRACE("falling at " + std::to_string(Lead(speed_V)) + Where());
        if (Lead(speed_V) >= kFastFall) {
            ++fast;
            EXPECT_EQ(V(cam, cY_Lock), 1) << "the fast fall is not held high";
            EXPECT_TRUE(rate == kRate || std::abs(rate - before - 0.005) < 1e-9)
                << "rate " << before << " -> " << rate;
        } else {
            ++slow;
            EXPECT_NE(V(cam, cY_Lock), 1) << "a slow fall is held high";
        }
    }
    EXPECT_GT(fast, 0) << "the Vorido never fell fast in the upward zone";
    EXPECT_GT(slow, 0) << "the Vorido never rose or fell slowly in the upward zone";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 38's second bonus room, entered by its warp, ridden on the pool's
// Vorido, with the restart bound to R on the keyboard page (it has no key of
// its own): an attack there lunges. R pressed in the same frame as a fresh
// attack takes the attack away for that frame (the bonus room takes the
// restart as a hit: the run is lost and the rider lives on), so the press is
// spent without a lunge, and the attack held on brings none after.
TEST_F(WarpbackContacts, TheRestartPressedWithAnAttackOnTheVoridoSpendsThePressWithoutALunge) {
    constexpr double kOptionsRow = 131, kControlsRow = 132, kKeyboardRow = 133, kRestartRow = 142;
    constexpr double kLunge = 35;
    constexpr int kR = 82, kAttack = 90, kHeldFrames = 20, kMenuFrames = 150;
    EnterAfreshOnFoot(a::s38);
    if (HasFatalFailure()) return;
    IntoStage38sSecondBonus();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return !IsTrue(F().global[g::room_JustStarted]) && TakesInput(); }, 300)) << Where();
    ASSERT_TRUE(IsTrue(F().global[g::isBonus])) << Where();
    // The restart given R: the pause menu's options, the controls' keyboard
    // page, its restart row confirmed and R pressed while it listens.
    if (ToReal(F().global[g::binding_Restart][0]) != kR) {
        const auto listening = [&] { return Exists(a::oMenu) && V(First(a::oMenu), drawInput) != 0; };
        Press(kEscape);
        ASSERT_TRUE(Until([&] { return MenuTakesInput(); }, kMenuFrames)) << "escape did not pause" << Where();
        for (double row : {kOptionsRow, kControlsRow, kKeyboardRow}) ASSERT_TRUE(ChooseByKeys(int(row))) << row;
        for (int n = 0; n < 24 && SelectedRow() != kRestartRow; ++n) {
            Press(kDown);
            Until([&] { return MenuTakesInput(); }, kMenuFrames);
        }
        ASSERT_EQ(SelectedRow(), kRestartRow) << "the keyboard page shows no restart row";
        Press(kEnter);
        ASSERT_TRUE(Until(listening, kMenuFrames)) << "the restart row did not listen";
        Press(kR);
        ASSERT_TRUE(Until([&] { return !listening(); }, kMenuFrames)) << "the capture never ended";
        for (int n = 0; n < 6 && Exists(a::oMenu); ++n) {
            Press(kEscape);
            Until([&] { return !Exists(a::oMenu) || MenuTakesInput(); }, kMenuFrames);
        }
        ASSERT_TRUE(Until([&] { return !Exists(a::oMenu) && TakesInput(); }, kMenuFrames)) << "the menu stayed open";
        ASSERT_EQ(ToReal(F().global[g::binding_Restart][0]), kR) << "the restart did not take R";
    }
    RideTheVoridoInThePool();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oGUI_Bonus_Countdown)) << "the bonus room keeps no countdown";
    const Val countdown = First(a::oGUI_Bonus_Countdown);
    // Turned back left, away from the saw at the pool's end.
    Down(kLeft);
    G().Frames(20);
    Up(kLeft);
    G().Frames(20);
    // A plain press lunges.
    Down(kAttack);
    const bool lunged = Until([&] { return Lead(substate_ATTACK) == kLunge; }, 3);
    Up(kAttack);
    ASSERT_TRUE(lunged) << "an attack on the Vorido did not lunge" << Where();
    ASSERT_TRUE(Until([&] { return Lead(substate_ATTACK) != kLunge && Lead(wasAttacking) == 0; }, kWalkFrames))
        << "the lunge never ended" << Where();
    G().Frames(10);
    ASSERT_EQ(Lead(state_MOUNT_ID), a::oVorido) << Where();
    ASSERT_EQ(V(countdown, playerDamage), 0) << Where();
    // R and a fresh attack in one frame, the attack held on.
    Down(kR);
    Down(kAttack);
    G().Frames(1);
    Up(kR);
    EXPECT_TRUE(IsTrue(F().Of(countdown)[playerDamage])) << "the restart was not taken" << Where();
    bool lungedAgain = Lead(substate_ATTACK) == kLunge;
    for (int n = 0; n < kHeldFrames && !lungedAgain && Alive(Lead()); ++n) {
        G().Frames(1);
        lungedAgain = Lead(substate_ATTACK) == kLunge;
    }
    Up(kAttack);
    EXPECT_FALSE(lungedAgain) << "the attack pressed with the restart lunged" << Where();
    EXPECT_FALSE(IsTrue(F().Of(Lead())[isDying])) << "the restart killed the rider in the bonus room" << Where();
    // The run lost, "no" to the retry leads back to the stage.
    ASSERT_TRUE(Until([&] { return Exists(a::oGUI_Bonus_TryAgain); }, 400)) << "no retry prompt" << Where();
    G().Frames(30);
    Press(kRight);
    Press(kEnter);
    EXPECT_TRUE(Until([&] { return G().Room() == a::s38 && !IsTrue(F().global[g::isBonus]); }, 600))
        << "the bonus room was never left" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}
