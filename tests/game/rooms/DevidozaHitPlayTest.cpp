// The octopus boss fought in a chaos game, started as a player starts one:
// the walk along the file strip into the first chaos card (a new game in
// file 6), the first boss stage entered from it, its opening walked into and
// played out, and the chaos page of the pause menu set to four modifiers
// changing at the fastest. While the modifier that makes every enemy but a
// shot immune is in, the player jumps onto the calm, floating octopus. The
// stomp lands as a hit and is refused: the octopus keeps its points, and the
// refused hit leaves it recording no one as its last attacker, so its long
// cool-down after a hit does not keep the same player off. The player, still
// on it when the stomp's hit-stop lets go, touches it again at once, and that
// touch is taken: a touch that hurts no one (the bounce has left the player
// safe for a moment) ends the cool-down there and then.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/bosses/encounters/Boss1Fight.h"

namespace {

using namespace boss1fight;

// The first chaos card's save file; the pause menu's keys and the label keys
// of its chaos row and of the rows of the chaos page.
constexpr double kChaosFile = 6;
constexpr int kPause = 27, kEnter = 13, kDown = 40;
constexpr double kChaosRow = 250, kChaosPage = 251, kCapacityRow = 253, kFrequencyRow = 254;
// Four modifiers at a time, changing at the fastest (one a second): each
// drawn modifier stays four seconds, long enough for the immunity to meet
// the calm boss between its volleys within the fight's frames.
constexpr double kCapacity = 4, kFastest = 9;
// The chaos modifier that makes every enemy that is not a shot immune.
constexpr double kEnemiesImmune = 81;
// The octopus's cool-down after any contact; a hit sets a longer one.
constexpr double kContactCoolDown = 12;
// Frames the steps may take: the chaos game's start, the opening, the
// fight until a stomp lands under the immunity, and the stomp's jump.
constexpr int kStartFrames = 600, kOpeningFrames = 3000, kFightFrames = 30000, kJumpFrames = 60;
constexpr int kMenuFrames = 60;

class DevidozaHit : public Boss1Fight {
protected:
    double Global(const kwl::GlobalAt& name) { return ToReal(F().global[name]); }
    bool Active(double modifier) {
        Val list = F().global[g::modifier_Chaos_Active];
        for (int k = 0; k < int(Global(g::option_Chaos_Capacity)); ++k) {
            if (ToReal(list[k][0]) == modifier) return true;
        }
        return false;
    }
    // The first player and the boss are in the room; and the room takes
    // input as well.
    bool Present() { return Exists(a::kPlayerOne) && Exists(a::oDevidoza); }
    bool InPlay() { return Present() && TakesInput(); }
    // Holds an arrow until the first player has reached x, as the shared
    // walk does, or until a death takes the player out of the room.
    void Walk(double to) {
        const int key = V(Player(), x) < to ? kRight : kLeft;
        IO_OnKeyDown(key, 0, false);
        Until([&] { return !Present() || (key == kRight ? V(Player(), x) >= to : V(Player(), x) <= to); }, 600);
        IO_OnKeyUp(key, 0);
        G().Frames(20);
    }
    // The first player's box meets the boss's.
    bool OnTheBoss() {
        const Val p = Player();
        return V(p, bbox_right) >= Boss(bbox_left) && V(p, bbox_left) <= Boss(bbox_right) &&
               V(p, bbox_bottom) >= Boss(bbox_top) && V(p, bbox_top) <= Boss(bbox_bottom);
    }

    // The chaos page of the pause menu, as a player sets it: the pause key,
    // the chaos row, the capacity and frequency rows moved to the values by
    // the arrows, and the menu closed. Empty, or the step that failed.
    double SelectedRow() {
        if (!Exists(a::oMenu)) return -1;
        const Val menu = First(a::oMenu);
        const Val key = F().Of(menu)[option][V(menu, selectedOption)];
        return IsNumber(key) ? ToReal(key) : -1;
    }
    bool OnRow(double row) {
        for (int n = 0; n < 12 && SelectedRow() != row; ++n) Press(kDown);
        return SelectedRow() == row;
    }
    bool RowTo(double row, double value, const kwl::GlobalAt& option) {
        if (!OnRow(row)) return false;
        for (int n = 0; n < 10 && Global(option) != value; ++n) Press(Global(option) < value ? kRight : kLeft);
        return Global(option) == value;
    }
    std::string ChaosPage() {
        for (int n = 0; n < 10 && !Exists(a::oMenu); ++n) Press(kPause);
        if (!Until([&] { return Exists(a::oMenu) && V(First(a::oMenu), menuActive) > 2; }, kMenuFrames)) {
            return "the pause key opened no menu";
        }
        if (!OnRow(kChaosRow)) return "the pause menu has no chaos row";
        Press(kEnter);
        if (!Until([&] { return SelectedRow() == kChaosPage; }, kMenuFrames)) return "the chaos row opened no page";
        if (!RowTo(kCapacityRow, kCapacity, g::option_Chaos_Capacity)) return "the capacity did not follow the arrows";
        if (!RowTo(kFrequencyRow, kFastest, g::option_Chaos_Frequency)) return "the frequency did not follow the arrows";
        for (int n = 0; n < 10 && Exists(a::oMenu); ++n) Press(kPause);
        if (!Until([&] { return !Exists(a::oMenu); }, kMenuFrames)) return "the pause key did not close the menu";
        return "";
    }

    // A new chaos game from its card, the first boss stage entered in it,
    // its opening walked into and played out up to the fight.
    void IntoTheFightInAChaosGame() {
        Start();
        if (HasFatalFailure()) return;
        ASSERT_EQ(IntoTheCardOf(kChaosFile), "") << Where();
        ASSERT_TRUE(Until([&] { return Global(g::mode_Chaos) == 1 && !IsTrue(F().global[g::player_Warping]); },
                          kStartFrames))
            << "the chaos card did not start a chaos game" << Where();
        ASSERT_TRUE(G().Enter(a::s8)) << Where();
        ASSERT_TRUE(Until([&] { return Exists(a::kPlayerOne) && Exists(a::oDevidoza) && TakesInput(); }, kRestFrames))
            << Where();
        m_middle = Boss(x) - Boss(travelDistance) / 2;
        IO_OnKeyDown(kRight, 0, false);
        const bool opened = Until([&] { return Director(isActive) == 1; }, kRestFrames);
        IO_OnKeyUp(kRight, 0);
        ASSERT_TRUE(opened) << "the walk in did not start the opening" << Where();
        ASSERT_TRUE(Until([&] { return Director(isActive) == -1; }, kOpeningFrames)) << "the opening never ended"
                                                                                      << Where();
        ASSERT_TRUE(Until([&] { return Boss(isCutscene_Cinematic) == kFight && Shows(a::kSpriteDevidozaIdle); },
                          kOpeningFrames))
            << "the opening never led to the fight" << Where();
    }

    // A run and a jump onto the calm boss from the side that faces the
    // arena's middle, as the encounter's stomps are taken, while the
    // immunity is in. True when the jump's hit came on it under the
    // immunity (its cool-down after a hit began and it kept its points), the
    // frames then held at the hit.
    bool StompUnderTheImmunity() {
        const double left = Boss(bbox_left);
        const bool fromLeft = Boss(position) != 0;
        const double start = fromLeft ? left - kRunUp : left + kRunUp;
        Walk(start);
        if (!InPlay() || !ClearRunFrom(start) || !Stompable() || !Active(kEnemiesImmune)) return false;
        const int key = fromLeft ? kRight : kLeft;
        IO_OnKeyDown(key, 0, false);
        Until([&] { return !Present() || AtTakeOff(left, fromLeft); }, 120);
        const double hp0 = Boss(hp);
        IO_OnKeyDown(kJump, 0, false);
        bool hit = false;
        for (int n = 0; n < kJumpFrames && !hit && Present(); ++n) {
            if (n == kJumpHeld) IO_OnKeyUp(kJump, 0);
            G().Frames(1);
            hit = Present() && Boss(collisionPause) > kContactCoolDown;
        }
        IO_OnKeyUp(kJump, 0);
        IO_OnKeyUp(key, 0);
        return hit && Active(kEnemiesImmune) && Boss(hp) == hp0;
    }
};

TEST_F(DevidozaHit, UnderTheImmunityTheRefusedStompLeavesTheBossOpenToTheSamePlayersNextTouch) {
    IntoTheFightInAChaosGame();
    if (HasFatalFailure()) return;
    ASSERT_EQ(ChaosPage(), "") << Where();

    // The fight waited out in the middle, the shots that fly at the player
    // struck, until a stomp comes on the boss while the immunity is in.
    Walk(Middle());
    bool hit = false;
    for (int frames = 0; frames < kFightFrames && !hit;) {
        const int before = int(Global(g::frameCount_Room));
        if (!InPlay()) {
            // A death restarts the room: the fight waits for the player.
            G().Frames(1);
        } else if (Stompable() && Active(kEnemiesImmune)) {
            hit = StompUnderTheImmunity();
        } else if (ShotNear()) {
            StrikeShot();
        } else {
            if (std::abs(V(Player(), x) - Middle()) > 24) Walk(Middle());
            G().Frames(1);
        }
        frames += std::max(1, int(Global(g::frameCount_Room)) - before);
    }
    ASSERT_TRUE(hit) << "no stomp came on the boss under the immunity in " << kFightFrames << " frames" << Where();
    ASSERT_TRUE(Active(kEnemiesImmune)) << Where();

    // The hit was refused: the boss kept its points (the stomp counts only
    // such a hit) and records no one.
    const double points = Boss(hp);
    EXPECT_EQ(Boss(collisionSuccess), -1) << "the refused hit left its attacker recorded" << Where();

    // Within the hit's cool-down the same player, still on the boss, touches
    // it again, and the touch is taken: the cool-down ends at once, well
    // before its own count by fives could have run it down.
    bool taken = false;
    for (int n = 0; n < int(kContactCoolDown) && !taken; ++n) {
        G().Frames(1);
        taken = Boss(collisionPause) <= 0 && OnTheBoss();
    }
    EXPECT_TRUE(taken) << "the same player's touch in the cool-down was not taken" << Where();
    EXPECT_TRUE(Active(kEnemiesImmune)) << Where();
    EXPECT_EQ(Boss(hp), points) << "the immune boss lost a point to the touch" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
