// Each chaos modifier met where its effect shows, in chaos games played by
// keys alone: one modifier active at a time and a new one every two seconds,
// set on the pause menu's chaos page, and the player plays on in a stage,
// meeting each modifier of the table as the rotation brings it. The key a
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
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/game/chaos/ChaosPlay.h"

namespace {

using namespace chaostest;

// One modifier at a time, a new one every (10 - 8) x 60 frames.
constexpr double kCapacity = 1;
constexpr double kFrequency = 8;
constexpr int kInterval = 120;
// Before the play the options hold the slowest change, so that in a new room
// the first modifier waits (10 - 1) x 30 frames while the baselines are taken.
constexpr double kSlowest = 1;
// The player's states: standing, attacking, falling, gliding, the ground
// pound, carrying the partner, swimming.
constexpr double kStanding = 0, kAttacking = 1, kFalling = 18, kGliding = 20, kPounding = 21, kCarrying = 26,
                 kSwimming = 34;
// The jump key held for a full jump.
constexpr int kJumpHeld = 16;
// The yes of a question.
constexpr double kYesRow = 80;
// How long the plays may take to bring their modifiers.
constexpr int kPlayFrames = 60000;

// A meeting's outcome: empty when the effect showed, else what was seen.
using Outcome = std::string;
struct Meeting {
    double id;
    std::function<Outcome()> meet;
    // Met only once these have been.
    std::vector<double> after = {};
};

class ChaosModifiers : public ChaosPlay {
protected:
    Val P() { return First(a::kPlayerOne); }
    Val Partner() { return First(a::kPlayerTwo); }
    double PX() { return V(P(), x); }
    double PY() { return V(P(), y); }
    // Read only while the player is there: between rooms (a restart passes
    // through an empty room) it is not.
    bool Here() { return Exists(a::kPlayerOne); }
    bool Grounded() { return Here() && IsTrue(F().Of(P())[onGround]); }
    double State() { return V(P(), baseState); }
    bool Active(double id) { return Newest() == id; }
    bool Dying() { return !Here() || IsTrue(F().Of(P())[isDying]) || IsTrue(F().global[g::player_isDead][0.0]); }
    void Release() {
        for (int key : {kLeft, kUp, kRight, kDown, kJump, kAttack, kPiggyback, kTagTeam}) IO_OnKeyUp(key, 0);
    }
    void Hold(int key, int frames) {
        IO_OnKeyDown(key, 0, false);
        G().Frames(frames);
        IO_OnKeyUp(key, 0);
    }
    bool Settled(int limit = 40) {
        return Until([&] { return Grounded() && State() == kStanding; }, limit);
    }
    // The arrow that walks the player towards dx, as the modifiers turn it.
    int Towards(double dx) { return (dx > 0) != Active(76) ? kRight : kLeft; }

    // ---- getting about ----

    // Walks until the player stands within reach of the place goal() gives
    // (it may move meanwhile), braking against the run as it nears: the
    // opposite arrow while the run would carry it past, which on ice takes
    // long. At most limit frames; whether it stands within reach.
    bool Near(const std::function<double()>& goal, double reach, int limit = 150) {
        bool done = false;
        for (int n = 0; n < limit && !done && Run_IsRunning(); ++n) {
            const double dx = goal() - PX();
            const double v = V(P(), speed_H);
            const double braking = IsTrue(F().Of(P())[onIce]) ? 0.03 : 0.15;
            const bool overshoots = v * dx > 0 && v * v / (2 * braking) + 1 >= std::abs(dx) - reach * 0.5;
            IO_OnKeyUp(kLeft, 0);
            IO_OnKeyUp(kRight, 0);
            if (std::abs(dx) < reach && std::abs(v) < 0.3) {
                done = true;
            } else if (overshoots) {
                IO_OnKeyDown(Towards(-dx), 0, false);
            } else if (std::abs(dx) >= reach * 0.5) {
                IO_OnKeyDown(Towards(dx), 0, false);
            }
            G().Frames(1);
        }
        IO_OnKeyUp(kLeft, 0);
        IO_OnKeyUp(kRight, 0);
        return done;
    }
    bool WalkTo(double to, int limit = 150) { return Near([to] { return to; }, 12, limit); }
    // Out from under every warp of the room before a jump: a step to the side
    // away from any within a jump's reach above the player.
    void ClearOfWarps() {
        for (int32_t object : {int32_t(a::kBonusWarp), int32_t(a::oRoomWarp)}) {
            const int n = int(ToReal(F().Call(fn::instance_number, Obj(object))));
            for (int k = 0; k < n; ++k) {
                const Val warp = F().Call(fn::instance_find, Obj(object), k);
                const double dx = V(warp, x) - PX();
                if (std::abs(dx) < 48) WalkTo(PX() + (dx > 0 ? dx - 64 : dx + 64), 60);
            }
        }
    }
    // A full jump from the ground: how high the player rose.
    double JumpRise() {
        ClearOfWarps();
        Settled();
        const double ground = PY();
        double top = ground;
        IO_OnKeyDown(kJump, 0, false);
        for (int n = 0; n < 70; ++n) {
            if (n == kJumpHeld) IO_OnKeyUp(kJump, 0);
            G().Frames(1);
            top = std::min(top, PY());
            if (n > kJumpHeld && Grounded()) break;
        }
        IO_OnKeyUp(kJump, 0);
        return ground - top;
    }
    // A short run towards the middle of the room, let go: how far the player
    // still slides between a third and a half of a second after (on ground
    // that holds, not at all).
    double Slide() {
        const int key = PX() < V(P(), room_width) / 2 ? kRight : kLeft;
        Hold(key, 12);
        G().Frames(20);
        const double from = PX();
        G().Frames(15);
        return std::abs(PX() - from);
    }
    // The character under control is the turtle: tag team swaps the two
    // characters between the player's instances.
    bool Turtle() { return IsTrue(F().Of(P())[isTurtle]); }
    bool Become(bool turtle) {
        for (int tries = 0; tries < 2 && Turtle() != turtle; ++tries) {
            Settled();
            Press(kTagTeam);
            Until([&] { return Turtle() == turtle && Grounded() && !IsTrue(F().Of(P())[isAnimating]); }, 60);
        }
        return Turtle() == turtle && Settled();
    }
    // The partner stands beside the player, free to be carried.
    bool PartnerBeside() {
        return Until([&] {
            return std::abs(V(Partner(), x) - PX()) < 24 && ToReal(F().Of(Partner())[baseState]) == kStanding;
        }, 90);
    }
    // The instance of the object nearest the player, or no instance.
    Val Nearest(int32_t object) {
        Val best(-4.0);
        double gap = 1e9;
        const int n = int(ToReal(F().Call(fn::instance_number, Obj(object))));
        for (int k = 0; k < n; ++k) {
            const Val each = F().Call(fn::instance_find, Obj(object), k);
            if (std::abs(V(each, x) - PX()) < gap) {
                gap = std::abs(V(each, x) - PX());
                best = each;
            }
        }
        return best;
    }
    bool Present(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
    // Frames until the HUD brings the next modifier.
    double HudTimer() { return Exists(a::oGUI_ChaosMode) ? V(First(a::oGUI_ChaosMode), refreshTimer) : 0; }

    // ---- the play ----

    // From the title by the chaos card (resuming file 6 when the save area
    // holds it), the first map, the chaos page set to one modifier and the
    // slowest change, and the room to play in, started in; ready when the
    // player stands there with no modifier active yet.
    void IntoTheRoom(int32_t room, const Files& files = {}) {
        Start(files);
        if (HasFatalFailure()) return;
        ASSERT_EQ(IntoTheChaosCard(), "") << Where();
        ASSERT_TRUE(InRoom(a::w1, kRoomChangeFrames)) << "the chaos card did not lead to the first map" << Where();
        ASSERT_TRUE(Until([&] { return Resting() && TakesInput(); }, kRestFrames)) << Where();
        ASSERT_EQ(ChaosOptions(kCapacity, kSlowest), "") << Where();
        ASSERT_TRUE(G().Enter(room, 30));
        ASSERT_TRUE(Until([&] { return TakesInput() && Grounded(); }, kRestFrames)) << Where();
        ASSERT_TRUE(Exists(a::oGUI_ChaosMode)) << "the stage has no chaos HUD";
        ASSERT_EQ(Newest(), 0) << "a modifier was active as the stage began";
    }
    // The chaos page set to a change every two seconds: a modifier enters
    // at once, and the play goes on until every meeting's modifier has come
    // and been met, at most limit frames. Each meeting runs as its modifier
    // enters (when it is one of them, not yet met, and most of its two
    // seconds are left); between them, idle keeps the player at home. Every
    // outcome is checked; the ids that never came are returned.
    std::set<double> MeetAll(const std::vector<Meeting>& meetings, const std::function<void()>& idle,
                             int limit = kPlayFrames) {
        EXPECT_EQ(ChaosOptions(kCapacity, kFrequency), "") << Where();
        std::set<double> waiting;
        for (const Meeting& m : meetings) waiting.insert(m.id);
        const int32_t room = G().Room();
        const double start = Global(g::frameCount);
        double last = Newest();
        while (!waiting.empty() && Global(g::frameCount) - start < limit && G().Room() == room && !HasFatalFailure()) {
            idle();
            Release();
            // A death and the room's restart take a few seconds.
            if (Newest() == last && UntilNewModifier(kInterval * 4) < 0) {
                ADD_FAILURE() << "no modifier entered for eight seconds" << Where();
                break;
            }
            last = Newest();
            if (waiting.count(last) == 0 || HudTimer() < kInterval - 30) continue;
            const auto m = std::find_if(meetings.begin(), meetings.end(), [&](const Meeting& each) { return each.id == last; });
            if (std::any_of(m->after.begin(), m->after.end(), [&](double id) { return waiting.count(id) > 0; })) continue;
            const Outcome seen = m->meet();
            Release();
            EXPECT_EQ(seen, "") << "modifier " << last << Where();
            EXPECT_EQ(Newest(), last) << "modifier " << last << " went before its meeting ended";
            waiting.erase(last);
        }
        Release();
        EXPECT_EQ(G().Room(), room) << "the play left the room";
        return waiting;
    }
    static std::string Ids(const std::set<double>& ids) {
        std::string text;
        for (double id : ids) text += " " + std::to_string(int(id));
        return text;
    }
    // Idles at home: back there (facing the way given) when it has left.
    // While a modifier runs the player about by itself (attacks, jumps or
    // runs), the arrows keep it within a band from home away from what lies
    // ahead (the side away gives) until the modifier goes.
    std::function<void()> Home(double home, bool faceRight, int away) {
        return [this, home, faceRight, away] {
            if (Dying()) return;
            if (Active(51) || Active(52) || Active(55)) {
                // Kept within a band from home away from what lies ahead.
                const double id = Newest();
                int key = Towards(away);
                for (int n = 0; n < kInterval + 10 && Newest() == id && Here(); ++n) {
                    if (Active(52)) ClearOfWarps();
                    const double out = (PX() - home) * away;
                    if (out < -4) key = Towards(away);
                    if (out > 40) key = Towards(-away);
                    IO_OnKeyUp(key == kLeft ? kRight : kLeft, 0);
                    IO_OnKeyDown(key, 0, false);
                    G().Frames(1);
                }
                IO_OnKeyUp(kLeft, 0);
                IO_OnKeyUp(kRight, 0);
                return;
            }
            const bool facing = (V(P(), object_Direction) > 0) == faceRight;
            if (std::abs(PX() - home) > 24 || !facing) {
                WalkTo(home + (faceRight ? -12 : 12));
                if ((V(P(), object_Direction) > 0) != faceRight) Hold(Towards(faceRight ? 1 : -1), 2);
                Settled();
            }
        };
    }
};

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

// A stage with a baddie ahead on the floor, both characters in the party:
// the duck carries the turtle and throws it at the baddie, which the throw
// defeats, or walks into it, which knocks a character out. The modifier
// that knocks the player out for a defeat comes last.
TEST_F(ChaosModifiers, AmongBaddiesTheTouchAndTheThrowFollowEachModifier) {
    const std::string save = ProgressSave({61}, "0|1", 1, 61);
    ASSERT_FALSE(save.empty()) << "no save to start on";
    IntoTheRoom(a::s36, {{kChaosSave, save}});
    if (HasFatalFailure()) return;
    // Home is a throw's length before the baddie, facing it (out of view
    // the baddie takes no part in play, and is not found).
    const auto baddie = [&] { return First(a::oMinchi_Lava); };
    constexpr double home = 930;
    const auto knockedOut = [&] {
        return Dying() || IsTrue(F().global[g::player_isDead][0.0]) || IsTrue(F().global[g::player_isDead][1.0]);
    };
    const auto touching = [&](const Val& who) {
        return V(who, bbox_right) >= V(baddie(), bbox_left) && V(who, bbox_left) <= V(baddie(), bbox_right);
    };
    // The partner carried and thrown at the baddie: whether it reached it.
    const auto throwPartner = [&]() -> bool {
        if (!PartnerBeside()) return false;
        Press(kPiggyback);
        if (!Until([&] { return State() == kCarrying; }, 20)) return false;
        // The partner climbs on before it can be thrown.
        G().Frames(16);
        Press(kAttack);
        return Until([&] { return !Present(baddie()) || touching(Partner()); }, 40);
    };
    const std::function<void()> toHome = Home(home, true, -1);
    const auto idle = [&] {
        ASSERT_FALSE(knockedOut()) << "a character was knocked out" << Where();
        toHome();
    };
    ASSERT_TRUE(WalkTo(home, 600)) << Where();
    ASSERT_TRUE(Present(baddie())) << Where();
    EXPECT_EQ(V(baddie(), chaos_VISIBILITY), 1);

    const std::vector<Meeting> meetings = {
        {72, [&]() -> Outcome {  // INVINCIBLE PLAYER: walking into the baddie does no harm
             // Into it and straight back, before the partner behind comes up
             // to it (the modifier guards the player alone).
             bool met = false;
             IO_OnKeyDown(kRight, 0, false);
             for (int n = 0; n < 50 && !met; ++n) {
                 G().Frames(1);
                 met = touching(P());
             }
             IO_OnKeyUp(kRight, 0);
             G().Frames(4);
             const bool hurt = knockedOut();
             Hold(kLeft, 30);
             if (!met) return "the walk never reached the baddie";
             return hurt ? "the baddie's touch knocked the player out" : "";
         }},
        {75, [&]() -> Outcome {  // DAMAGING BADDIES WILL KO YOU: defeating it knocks the player out
             if (!throwPartner()) return "the thrown partner never reached the baddie";
             if (!Until([&] { return !Present(baddie()); }, 20)) return "the throw did not defeat the baddie";
             return Until(knockedOut, 30) ? "" : "the player stood on after defeating the baddie";
         }, {72, 81, 90}},
        {81, [&]() -> Outcome {  // INVINCIBLE BADDIES: the throw leaves the baddie unharmed
             if (!throwPartner()) return "the thrown partner never reached the baddie";
             G().Frames(10);
             return Present(baddie()) && V(baddie(), hp) == 1 ? "" : "the throw harmed the baddie";
         }},
        {90, [&]() -> Outcome {  // INVISIBLE BADDIES
             return Until([&] { return V(baddie(), chaos_VISIBILITY) == 0; }, 10) ? "" : "the baddie was still drawn";
         }},
    };
    EXPECT_EQ(Ids(MeetAll(meetings, idle)), "") << "modifiers the play never brought";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A stage whose floor ahead holds coins, the bonus warp hovering behind the
// player, the duck alone (a new chaos game): the coins and the warp follow
// the magnets (and the coins are let go once the magnet has gone), the coins
// change their looks or vanish, and a coin taken hurts or knocks the player
// out (and the stage starts again).
TEST_F(ChaosModifiers, AmongCoinsTheCoinsAndTheBonusWarpFollowEachModifier) {
    IntoTheRoom(a::s26);
    if (HasFatalFailure()) return;
    // Home is left of the coins, the bonus warp further behind, out of view.
    constexpr double kHome = 460;
    const auto coin = [&] { return Nearest(a::oCoin); };
    const auto warp = [&] { return First(a::kBonusWarp); };
    // A walk into the nearest coin: whether the player was hurt, the coin
    // left where it was.
    const auto intoACoin = [&]() -> Outcome {
        const Val c = coin();
        if (!Present(c)) return "no coin left";
        IO_OnKeyDown(Towards(V(c, x) - PX()), 0, false);
        const bool hurt = Until([&] { return Dying(); }, 60);
        Release();
        if (!hurt) return "the coin did not hurt";
        return Present(c) ? "" : "the coin was taken";
    };
    const std::vector<Meeting> meetings = {
        {31, [&]() -> Outcome {  // COIN MAGNET: the coins come towards the player
             const Val c = coin();
             const double from = std::abs(V(c, x) - PX());
             G().Frames(40);
             const double to = Present(c) ? std::abs(V(c, x) - PX()) : 0;
             return to < from - 3 ? "" : "the coin stayed " + std::to_string(to) + " away";
         }},
        {32, [&]() -> Outcome {  // REPEL COINS: the coins move away from the player
             // The push grows with the distance, up to the reach of 90.
             const Val near = coin();
             if (!Near([&] { return V(near, x) - 75; }, 10)) return "the walk to the coins did not end";
             const Val c = coin();
             const double from = std::abs(V(c, x) - PX());
             G().Frames(30);
             const double to = std::abs(V(c, x) - PX());
             return to > from + 3 ? "" : "the coin stayed " + std::to_string(to) + " away";
         }},
        {41, [&]() -> Outcome {  // BONUS MAGNET: the bonus warp comes towards the player
             // What the view does not show takes no part in play: near enough
             // to be seen, the warp starts towards the player.
             if (!Near([&] { return V(warp(), x); }, 110)) return "the walk to the warp did not end";
             const double from = std::abs(V(warp(), x) - PX());
             G().Frames(40);
             const double to = std::abs(V(warp(), x) - PX());
             return to < from - 3 ? "" : "the warp stayed " + std::to_string(to) + " away";
         }},
        {42, [&]() -> Outcome {  // REPEL BONUSES: the bonus warp moves away from the player
             if (!Near([&] { return V(warp(), x) + 75; }, 10)) return "the walk to the warp did not end";
             const double from = std::abs(V(warp(), x) - PX());
             G().Frames(30);
             const double to = std::abs(V(warp(), x) - PX());
             return to > from + 3 ? "" : "the warp stayed " + std::to_string(to) + " away";
         }},
        {74, intoACoin},  // COLLECTING COINS WILL KO YOU
        {80, intoACoin},  // COINS DAMAGE YOU
        {88, [&]() -> Outcome {  // COIN SWAP: the coins show another collectible's sprite
             return Until([&] { return !Eq(F().Of(coin())[sprite_index], F().Of(coin())[startSprite]); }, 10)
                        ? ""
                        : "the coins kept their sprite";
         }},
        {91, [&]() -> Outcome {  // INVISIBLE OBJECTS: the coins are not drawn
             return Until([&] { return V(coin(), chaos_VISIBILITY) == 0; }, 10) ? "" : "the coins were still drawn";
         }},
    };
    const std::function<void()> toHome = Home(kHome, true, 1);
    // Once the coin magnet has gone and no other magnet came, the coins it
    // pulled are let go: no longer pulled and still.
    double previous = 0;
    bool letGo = false;
    const auto idle = [&] {
        const double now = Newest();
        if (previous == 31 && now != 31 && now != 32 && now != 41 && now != 42 && !letGo) {
            G().Frames(6);  // the magnets' block runs on one step in five
            const int n = int(ToReal(F().Call(fn::instance_number, Obj(a::oCoin))));
            for (int k = 0; k < n; ++k) {
                const Val c = F().Call(fn::instance_find, Obj(a::oCoin), k);
                EXPECT_EQ(V(c, chaos_Magnet), 0) << "a coin still pulled at " << V(c, x);
                EXPECT_EQ(V(c, mH), 0) << "a coin still moving at " << V(c, x);
                EXPECT_EQ(V(c, mV), 0) << "a coin still moving at " << V(c, x);
            }
            letGo = true;
        }
        previous = now;
        // A coin that hurt ended the run: the stage starts again.
        if (Dying()) Until([&] { return !Dying() && TakesInput() && Grounded(); }, 600);
        toHome();
    };
    EXPECT_EQ(Ids(MeetAll(meetings, idle)), "") << "modifiers the play never brought";
    EXPECT_TRUE(letGo) << "the play never brought another modifier after the coin magnet";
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

