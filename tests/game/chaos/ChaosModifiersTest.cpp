// Each chaos modifier met where its effect shows, in chaos games played by
// keys alone: one modifier active at a time, set on the pause menu's chaos
// page (whose change of frequency brings the next one at once), and the
// player plays on in a stage, meeting each modifier of the table as the
// rotation brings it. The key a
// modifier takes away does nothing and the one it presses goes by itself;
// the jump's height follows the gravity; the player slides, swims, or is
// drawn stretched, unseen or as the other character; the world is drawn
// bigger, smaller or jiggling, without its goal, in a storm, rain or snow;
// the coins and the bonus warp move towards the player or away, change
// their looks or vanish, and coins hurt; baddies go unseen, neither hurt
// nor can be hurt, or hurting one knocks the player out; a failed bonus
// room offers no retry. The rotation's draws follow the runner's fixed seed
// from the room's start, so a play brings the same modifiers in the same
// order each time.
#include "tests/game/chaos/ChaosModifiers.h"

namespace {

// A plain stage with both characters in the party (a save of file 6 the
// chaos card resumes): the modifiers of the player's moves, of the gravity,
// of how things are drawn, of the weather and of the goal.
TEST_F(ChaosModifiers, InAStageTheMovesTheDrawingTheWeatherAndTheGoalFollowEachModifier) {
    const std::string save = ProgressSave({61}, "0|1", 1, 61);
    ASSERT_FALSE(save.empty()) << "no save to start on";
    IntoTheRoom(a::s5, {{kChaosSave, save}});
    if (HasFatalFailure()) return;
    // At home the duck faces the wall behind it, a baddie further ahead.
    constexpr double kHome = 120;
    ASSERT_TRUE(Exists(a::oSalamancer));
    const auto baddie = [&] { return First(a::oSalamancer); };

    // With no modifier: a full jump's height, no slide after a run, the
    // goal's spring drawn, the duck drawn as itself.
    const double rise = JumpRise();
    ASSERT_GT(rise, 30) << Where();
    EXPECT_LT(Slide(), 1) << "the player slid on ordinary ground";
    EXPECT_EQ(V(First(a::oGoal_Spring), draw), 1);
    EXPECT_EQ(V(P(), drawCharacter), 0);
    EXPECT_FALSE(Turtle());
    ASSERT_EQ(Newest(), 0) << "a modifier entered before the baselines were taken";

    const std::vector<Meeting> meetings = {
        {11, [&]() -> Outcome {  // ATTACK DISABLED: the attack key does nothing
             Settled();
             IO_OnKeyDown(kAttack, 0, false);
             return Until([&] { return State() == kAttacking; }, 20) ? "the attack key attacked" : "";
         }},
        {12, [&]() -> Outcome {  // JUMP DISABLED: the jump key does nothing
             const double up = JumpRise();
             return up > 2 ? "the jump key jumped " + std::to_string(up) : "";
         }},
        {13, [&]() -> Outcome {  // GLIDE DISABLED: in the air the glide key does nothing
             if (!Become(false)) return "the duck could not be tagged back in";
             Hold(kJump, kJumpHeld);
             IO_OnKeyDown(kAttack, 0, false);
             return Until([&] { return State() == kGliding; }, 40) ? "the duck glided" : "";
         }},
        {14, [&]() -> Outcome {  // GROUNDPOUND DISABLED: the turtle's dive key does nothing
             if (!Become(true)) return "the turtle could not be tagged in";
             Hold(kJump, 10);
             IO_OnKeyDown(kDown, 0, false);
             return Until([&] { return State() == kPounding; }, 30) ? "the turtle ground-pounded" : "";
         }},
        {15, [&]() -> Outcome {  // PIGGYBACK DISABLED: the partner is not picked up
             if (!PartnerBeside()) return "the partner never came beside the player";
             Press(kPiggyback);
             return Until([&] { return State() == kCarrying; }, 30) ? "the partner was picked up" : "";
         }},
        {16, [&]() -> Outcome {  // TAGTEAM DISABLED: the characters do not swap
             const bool was = Turtle();
             Settled();
             Press(kTagTeam);
             G().Frames(40);
             return Turtle() != was ? "the characters swapped" : "";
         }},
        {21, [&]() -> Outcome {  // REDUCED GRAVITY: the jump goes higher
             const double up = JumpRise();
             return up > rise * 1.15 ? "" : "a jump of " + std::to_string(up);
         }},
        {22, [&]() -> Outcome {  // INCREASED GRAVITY: the jump stays lower
             const double up = JumpRise();
             return up < rise * 0.85 ? "" : "a jump of " + std::to_string(up);
         }},
        {51, [&]() -> Outcome {  // NONSTOP ATTACK: the player attacks by itself
             return Until([&] { return State() == kAttacking; }, 30) ? "" : "no attack came";
         }},
        {52, [&]() -> Outcome {  // NONSTOP JUMP: the player jumps by itself
             const double ground = PY();
             return Until([&] { return PY() < ground - 10; }, 40) ? "" : "no jump came";
         }},
        {53, [&]() -> Outcome {  // NONSTOP GLIDE: the duck glides without its key
             if (!Become(false)) return "the duck could not be tagged back in";
             Hold(kJump, kJumpHeld);
             return Until([&] { return State() == kGliding; }, 40) ? "" : "no glide came";
         }},
        {54, [&]() -> Outcome {  // NONSTOP GROUNDPOUND: the turtle dives without its key
             if (!Become(true)) return "the turtle could not be tagged in";
             Hold(kJump, 10);
             return Until([&] { return State() == kPounding; }, 40) ? "" : "no ground pound came";
         }},
        {55, [&]() -> Outcome {  // NONSTOP MOVEMENT: the player runs without a key
             const double from = PX();
             G().Frames(30);
             return std::abs(PX() - from) > 20 ? "" : "the player stood";
         }},
        {61, [&]() -> Outcome {  // THUNDERSTORM: lightning, rain and wind
             G().Frames(10);
             return Global(g::modifier_Chaos_LIGHTNING) == 1 && Global(g::modifier_Chaos_RAIN) >= 2 ? ""
                                                                                                   : "no storm came";
         }},
        {62, [&]() -> Outcome {  // RAIN
             G().Frames(10);
             return Global(g::modifier_Chaos_RAIN) >= 2 && Global(g::modifier_Chaos_LIGHTNING) == 0 ? ""
                                                                                                   : "no rain came";
         }},
        {63, [&]() -> Outcome {  // SNOW
             G().Frames(10);
             return Global(g::modifier_Chaos_SNOW) >= 2 ? "" : "no snow came";
         }},
        {71, [&]() -> Outcome {  // INFINITE JUMP: a jump in the air rises again
             ClearOfWarps();
             Settled();
             Hold(kJump, kJumpHeld);
             if (!Until([&] { return State() == kFalling; }, 30)) return "the jump never fell";
             const double low = PY();
             Hold(kJump, 8);
             return PY() < low - 8 ? "" : "the jump in the air did not rise";
         }},
        {76, [&]() -> Outcome {  // INVERT MOVEMENT: the right arrow walks left
             Settled();
             const double from = PX();
             Hold(kRight, 30);
             return PX() < from - 10 ? "" : "the right arrow walked " + std::to_string(PX() - from);
         }},
        {77, [&]() -> Outcome {  // ICY FLOOR: a run let go slides on
             Settled();
             const double slide = Slide();
             return slide > 3 ? "" : "a slide of " + std::to_string(slide);
         }},
        {78, [&]() -> Outcome {  // SWIM IN THE AIR: the player swims out of water
             return Until([&] { return State() == kSwimming; }, 20) ? "" : "the player did not swim";
         }},
        {79, [&]() -> Outcome {  // UPDRAFT: the lighter air lifts the jump
             const double up = JumpRise();
             return up > rise * 1.05 ? "" : "a jump of " + std::to_string(up);
         }},
        {82, [&]() -> Outcome {  // EVERYTHING LOOKS BIG: the baddie drawn at twice its size
             G().Frames(4);
             const double scale = std::abs(V(baddie(), drawSquish_X) / V(baddie(), squish_XScale));
             return scale == 2 ? "" : "the baddie drawn at " + std::to_string(scale);
         }},
        {83, [&]() -> Outcome {  // EVERYTHING LOOKS SMALL: the baddie drawn at half its size
             G().Frames(4);
             const double scale = std::abs(V(baddie(), drawSquish_X) / V(baddie(), squish_XScale));
             return scale == 0.5 ? "" : "the baddie drawn at " + std::to_string(scale);
         }},
        {84, [&]() -> Outcome {  // PLAYER LOOKS TALL: the player drawn four times as tall
             G().Frames(4);
             const double w = std::abs(V(P(), drawSquish_X) / V(P(), squish_XScale));
             const double h = std::abs(V(P(), drawSquish_Y) / V(P(), squish_YScale));
             return w == 1 && h == 4 ? "" : "the player drawn at " + std::to_string(w) + " x " + std::to_string(h);
         }},
        {85, [&]() -> Outcome {  // PLAYER LOOKS WIDE: the player drawn four times as wide
             G().Frames(4);
             const double w = std::abs(V(P(), drawSquish_X) / V(P(), squish_XScale));
             const double h = std::abs(V(P(), drawSquish_Y) / V(P(), squish_YScale));
             return w == 4 && h == 1 ? "" : "the player drawn at " + std::to_string(w) + " x " + std::to_string(h);
         }},
        {86, [&]() -> Outcome {  // EVERYTHING JIGGLES: the player and the baddie drawn off their places
             return Until([&] { return V(P(), chaos_JIGGLING_X) != 0 && V(baddie(), chaos_JIGGLING_X) != 0; }, 20)
                        ? ""
                        : "nothing jiggled";
         }},
        {87, [&]() -> Outcome {  // BODY SWAP: the duck drawn as the turtle
             if (!Become(false)) return "the duck could not be tagged back in";
             return Until([&] { return V(P(), drawCharacter) == 1; }, 10) ? "" : "the duck was drawn as itself";
         }},
        {89, [&]() -> Outcome {  // INVISIBLE PLAYER
             return Until([&] { return V(P(), chaos_VISIBILITY) == 0 && V(P(), drawAlpha) == 0; }, 10)
                        ? ""
                        : "the player was still drawn";
         }},
        {92, [&]() -> Outcome {  // INVISIBLE STAGE GOAL: the goal's spring and pole are not drawn
             return Until([&] { return V(First(a::oGoal_Spring), draw) == 0 && V(First(a::oGoal_Pole), draw) == 0; }, 10)
                        ? ""
                        : "the goal was still drawn";
         }},
    };
    EXPECT_EQ(Ids(MeetAll(meetings, Home(kHome, false, -1))), "") << "modifiers the play never brought";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A bonus room of the first stage, entered by its warp: the duck keeps away
// from its moon coin until the time runs out. A failed bonus room offers
// the retry question; under "BONUS RETRIES DISABLED" it leads straight back
// to the stage. To hold that modifier until the time runs out, the chaos page
// is set, as it enters, to five active modifiers changing at the slowest.
TEST_F(ChaosModifiers, AFailedBonusRoomAsksForARetryUnlessRetriesAreDisabled) {
    constexpr double kNoRetries = 73;
    constexpr double kFar = 400;  // out of a coin magnet's reach of the moon coin
    Start();
    if (HasFatalFailure()) return;
    ASSERT_EQ(IntoTheChaosCard(), "") << Where();
    ASSERT_TRUE(InRoom(a::w1, kRoomChangeFrames)) << Where();
    ASSERT_TRUE(Until([&] { return Resting() && TakesInput(); }, kRestFrames)) << Where();
    ASSERT_EQ(ChaosOptions(kCapacity, kSlowest), "") << Where();
    ASSERT_TRUE(OnMarkerTo(a::s1));
    // The closed menu holds the token's keys for a moment.
    G().Frames(30);
    Press(kEnter);
    ASSERT_TRUE(InRoom(a::s1, kRoomChangeFrames)) << "the marker did not enter its stage" << Where();
    ASSERT_TRUE(Until([&] { return TakesInput() && Grounded(); }, kRestFrames)) << Where();

    // Under the nearest bonus warp, and a jump into it.
    const Val warp = Nearest(a::kBonusWarp);
    const double middle = (V(warp, bbox_left) + V(warp, bbox_right)) / 2;
    ASSERT_TRUE(Near([&] { return middle - 4; }, 3, 300)) << Where();
    Settled();
    Hold(kJump, kJumpHeld);
    ASSERT_TRUE(Until([&] { return G().Room() != a::s1 && Exists(a::oGUI_Bonus_Countdown) && TakesInput(); },
                      kRoomChangeFrames))
        << "the jump did not take the player into a bonus room" << Where();
    const int32_t bonus = G().Room();
    const auto runOut = [&]() -> int32_t {
        // Away from the moon coin, then standing until the time runs out: the
        // room the game goes to, or -1 while the retry question shows.
        WalkTo(kFar, 240);
        for (int n = 0; n < 3600 && G().Room() == bonus; ++n) {
            G().Frames(1);
            if (Exists(a::oMenu) && Exists(a::oGUI_Bonus_TryAgain)) return -1;
        }
        return G().Room();
    };

    // Yes to the retry question starts the bonus room again.
    const auto retry = [&] {
        ASSERT_TRUE(Until([&] { return V(First(a::oMenu), menuActive) > 2; }, kMenuFrames));
        for (int sides = 0; sides < 2 && SelectedRow() != kYesRow; ++sides) Press(kRight);
        ASSERT_EQ(SelectedRow(), kYesRow) << "the retry question has no yes";
        Press(kEnter);
        ASSERT_TRUE(Until([&] { return G().Room() == bonus && Exists(a::oGUI_Bonus_Countdown) && !Exists(a::oMenu) &&
                                       TakesInput() && Grounded(); },
                          kRoomChangeFrames))
            << "the retry did not start the bonus room again" << Where();
    };

    // The time runs out with another modifier active: the retry question.
    ASSERT_EQ(runOut(), -1) << "no retry was offered" << Where();
    EXPECT_NE(Newest(), kNoRetries);
    retry();
    if (HasFatalFailure()) return;

    // Tried again, the modifiers changing every second until retries are
    // disabled, once the time left is short enough for five of them at the
    // slowest to hold it until the time runs out. A try that the rotation
    // does not bring it in is tried again, the change of options a little
    // later (the rotation's draws follow the room's start).
    bool disabled = false;
    for (int tries = 0; tries < 4 && !disabled; ++tries) {
        G().Frames(300 + 97 * tries);
        ASSERT_EQ(ChaosOptions(kCapacity, 9), "") << Where();
        // The player hops about while it waits.
        int hop = 0;
        disabled = Until([&] {
            if (++hop % 40 == 0) IO_OnKeyDown(kJump, 0, false);
            if (hop % 40 == 12) IO_OnKeyUp(kJump, 0);
            return Newest() == kNoRetries || Exists(a::oMenu);
        }, 2400) && !Exists(a::oMenu);
        IO_OnKeyUp(kJump, 0);
        if (disabled) break;
        ASSERT_TRUE(Until([&] { return Exists(a::oGUI_Bonus_TryAgain) && Exists(a::oMenu); }, 600)) << Where();
        retry();
        if (HasFatalFailure()) return;
    }
    ASSERT_TRUE(disabled) << "the rotation never disabled the retries" << Where();
    ASSERT_EQ(ChaosOptions(5, kSlowest), "") << Where();
    EXPECT_EQ(Slots()[1], kNoRetries) << "the list was not kept through the change of its length";
    EXPECT_EQ(runOut(), a::s1) << "the failed bonus room did not lead straight back to the stage" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
