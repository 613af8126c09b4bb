// The hard shells that stage 16's third bonus room holds, as a player meets
// them with the keyboard: ahead of the start each of the three patrols the
// short path laid over it facing one way for good, with its own set-up's
// hover and a turning window it never uses; the two saw shells fly behind
// the players, raise dust as they move, make the stage's saw sound loud as
// a player nears them, hurt a player jumping into them with their own hurt
// sound and turn a thrown turtle aside with the shell's sound; the third's
// face turns an attack aside with that sound, and a jump onto it beats it.
// On a ledge over the start a walker walking into a saw shell is hurt by it.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

KWL_BUILTIN(audio_emitter_get_gain);

namespace {

namespace a = game::assets;
using kwl::Val;

constexpr int kLeft = 37, kRight = 39, kJump = 32, kAttack = 90, kPiggyback = 88;
// A walker stopped this far short of a shell (from its x to the shell's)
// stands within the saw sound's nearest band of it, clear of its patrol.
constexpr double kStandOff = 64;
// Thrown this many frames into a jump from there, the turtle flies at a saw
// shell's height into it (from 2 to 10 frames it does; thrown from the
// floor it slides under it).
constexpr int kThrowAfter = 6;

// A hard shell kind of the room, and what its set-up and path make of it.
struct Shell {
    const char* name;
    int32_t kind;
    // Where it is placed.
    double placedX;
    // Its hover as its set-up leaves it.
    double visualHover;
    // The way it faces, which its path's heading gives it.
    double facing;
    // Whether the stage's saw sound follows its nearness, and it raises dust
    // as it moves.
    bool saw;
};

// A failing case names its kind.
void PrintTo(const Shell& s, std::ostream* os) { *os << s.name; }

const std::vector<Shell>& Shells() {
    static const std::vector<Shell> shells = {
        {"HardShellB", a::kHardShellB, 400, -1, 1, true},
        {"HardShellC", a::kHardShellC, 560, -1, 1, true},
        {"HardShellD", a::kHardShellD, 760, 1, -1, false},
    };
    return shells;
}

std::vector<Shell> Saws() {
    std::vector<Shell> saws;
    for (const Shell& s : Shells()) {
        if (s.saw) saws.push_back(s);
    }
    return saws;
}

class HardShells : public gametest::StagePlay, public ::testing::WithParamInterface<Shell> {
protected:
    void TearDown() override {
        for (int key : {kLeft, kRight, kJump, kAttack, kPiggyback}) Up(key);
        StagePlay::TearDown();
    }
    bool Alive(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
    double Health() { return ToReal(F().global[g::player_HP]); }
    bool Hurt(double health) { return Health() < health || IsTrue(F().Of(P())[isDead]); }
    // Stage 16's third bonus room entered afresh and walked up to kStandOff
    // short of the shell; the shell, or noone when a step failed.
    Val WalkUpTo(const Shell& k) {
        EnterAfresh(a::s16b3);
        if (HasFatalFailure()) return Val(-4);
        Down(kRight);
        const bool near = Until([&] { return Of(x) >= k.placedX - kStandOff; }, 600);
        Up(kRight);
        EXPECT_TRUE(near) << "the walk never came near the " << k.name << "; it is at " << Of(x) << PlayAt(m_errors);
        // Out of the stage manager's region it sleeps, and no instance of it
        // is found.
        const Val shell = PlacedAt(k.kind, k.placedX);
        EXPECT_TRUE(Alive(shell)) << "the bonus room holds no " << k.name << " in play at " << k.placedX;
        return near && Alive(shell) ? shell : Val(-4);
    }
};

class HardShellSaws : public HardShells {};
// The cases that throw the turtle: the party's turtle comes first.
class HardShellThrows : public HardShells {
protected:
    void SetUp() override {
        HardShells::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(Party(), "");
    }
};
class HardShellFace : public HardShells {};
class HardShellLedge : public HardShells {};

}  // namespace

// The player stops short of the shell and watches it: it patrols back and
// forth round its place along x, facing the way its path heads for good and
// never starting a turn, with its set-up's hover and looping sound; the
// saw shells fly 50 behind the players, raise dust as they move, and their
// nearness makes the stage's saw sound loud; the third flies at a flyer's
// depth.
TEST_P(HardShells, PatrolsItsPathFacingOneWayForGood) {
    const Shell& k = GetParam();
    const Val shell = WalkUpTo(k);
    if (HasFailure()) return;
    const double health = Health();
    EXPECT_EQ(V(shell, move_Direction), 1) << "it does not move along x";
    EXPECT_EQ(V(shell, visualHover), k.visualHover);
    EXPECT_EQ(V(shell, facesPlayer), 0) << "a shell on a path faces the player";
    EXPECT_EQ(V(shell, soundLoops), 1);
    EXPECT_EQ(V(shell, isTurning_Window), 8);
    double lo = 1e9, hi = -1e9, last = V(shell, x), loudest = 0;
    int forth = 0, back = 0, turning = 0, facedOtherWay = 0, dusted = 0, playerLoopSilenced = 0;
    for (int f = 0; f < 200; ++f) {
        G().Frames(1);
        const double now = V(shell, x);
        lo = std::min(lo, now), hi = std::max(hi, now);
        forth += now > last ? 1 : 0, back += now < last ? 1 : 0;
        last = now;
        turning += V(shell, isTurning) > 0 ? 1 : 0;
        facedOtherWay += V(shell, object_Direction) != k.facing || V(shell, image_xscale) * k.facing < 0 ? 1 : 0;
        loudest = std::max(loudest, V(First(a::oStage), sawGain));
        // The saw loop is the stage manager's: the player's loop emitter,
        // on which the player's own loops play, keeps its gain.
        playerLoopSilenced += ToReal(F().Call(audio_emitter_get_gain, F().Of(P())[lEmitter])) == 0 ? 1 : 0;
        // The dust pass sets the countdown back to 12 as it raises a puff.
        if (k.saw) dusted += V(shell, timer_Particle) == 12 ? 1 : 0;
    }
    EXPECT_GT(hi - lo, 10) << "the " << k.name << " did not patrol";
    EXPECT_NEAR((hi + lo) / 2, k.placedX, 8) << "the patrol is not round its place";
    EXPECT_GT(std::min(forth, back), 20) << "it did not come back along its path";
    EXPECT_EQ(turning, 0) << "the " << k.name << " started a turn";
    EXPECT_EQ(facedOtherWay, 0) << "the " << k.name << " turned round";
    if (k.saw) {
        EXPECT_GT(loudest, 0.15) << "the saw sound did not follow the " << k.name << "'s nearness";
        EXPECT_EQ(playerLoopSilenced, 0) << "the saw loop silenced the player's loop emitter";
        EXPECT_GT(dusted, 0) << "the " << k.name << " raised no dust as it moved";
        EXPECT_EQ(V(shell, depth), ToReal(F().global[g::layer_Player]) + 50) << "it is not drawn behind the players";
    } else {
        EXPECT_LE(V(shell, depth), ToReal(F().global[g::layer_Objects_Front]) + 10) << "it is drawn far back";
    }
    EXPECT_FALSE(Hurt(health)) << "the shell hurt the player standing off it";
    EXPECT_TRUE(Alive(shell));
    EXPECT_EQ(G().Errors(m_errors), "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, HardShells, ::testing::ValuesIn(Shells()),
                         [](const ::testing::TestParamInfo<Shell>& info) { return std::string(info.param.name); });

// A jump steered into a saw shell hurts the player with the saw shells' own
// hurt sound; nothing of the saw is hurt.
TEST_P(HardShellSaws, AJumpIntoItHurtsThePlayerWithItsHurtSound) {
    const Shell& k = GetParam();
    const Val saw = WalkUpTo(k);
    if (HasFailure()) return;
    const double health = Health(), hp0 = V(saw, hp);
    bool heard = false;
    const bool hurt = JumpSteeredAt(saw, [&] {
        heard = heard || gametest::Sounding(a::kSoundHurtA);
        return Hurt(health);
    }, 300);
    ASSERT_TRUE(hurt) << "the jump never met the " << k.name << PlayAt(m_errors);
    for (int f = 0; f < 3; ++f) G().Frames(1), heard = heard || gametest::Sounding(a::kSoundHurtA);
    EXPECT_TRUE(heard) << "the " << k.name << "'s hurt sound was not heard";
    EXPECT_TRUE(Alive(saw)) << "the " << k.name << " went";
    EXPECT_EQ(V(saw, hp), hp0) << "the " << k.name << " was hurt";
    EXPECT_EQ(G().Errors(m_errors), "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, HardShellSaws, ::testing::ValuesIn(Saws()),
                         [](const ::testing::TestParamInfo<Shell>& info) { return std::string(info.param.name); });

// The turtle, taken up and thrown at a saw shell early in a jump below it,
// glances off it with the shell's sound and is sent back; the saw is
// unharmed and nobody is hurt.
TEST_P(HardShellThrows, AThrownTurtleGlancesOffItWithTheShellsSound) {
    constexpr double kCarrying = 26;
    const Shell& k = GetParam();
    const Val saw = WalkUpTo(k);
    if (HasFailure()) return;
    const double health = Health(), hp0 = V(saw, hp);
    G().Frames(30);
    Down(kPiggyback);
    const bool carrying = Until([&] { return Of(baseState) == kCarrying; }, 120);
    G().Frames(30);
    Up(kPiggyback);
    ASSERT_TRUE(carrying) << "the player never took the turtle up" << PlayAt(m_errors);
    const Val turtle = F().Of(P())[otherPlayer];
    bool heard = false, thrown = false;
    double backward = 0;
    Down(kJump);
    G().Frames(kThrowAfter);
    Down(kAttack);
    const bool met = Until([&] {
        thrown = thrown || IsTrue(F().Of(P())[substate_THROW_PLAYER]);
        heard = heard || gametest::Sounding(a::kSoundShell);
        backward = std::min(backward, V(turtle, speed_H));
        return heard || Hurt(health);
    }, 120);
    Up(kAttack);
    Up(kJump);
    ASSERT_TRUE(thrown) << "the turtle was never thrown" << PlayAt(m_errors);
    EXPECT_TRUE(met) << "the shell's sound was not heard; the turtle is at " << V(turtle, x) << "," << V(turtle, y)
                     << PlayAt(m_errors);
    for (int f = 0; f < 10; ++f) G().Frames(1), backward = std::min(backward, V(turtle, speed_H));
    EXPECT_LT(backward, 0) << "the turtle was not sent back";
    EXPECT_FALSE(Hurt(health)) << "the throw hurt a player";
    EXPECT_TRUE(Alive(saw));
    EXPECT_EQ(V(saw, hp), hp0) << "the " << k.name << " was hurt";
    EXPECT_EQ(G().Errors(m_errors), "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, HardShellThrows, ::testing::ValuesIn(Saws()),
                         [](const ::testing::TestParamInfo<Shell>& info) { return std::string(info.param.name); });

// The third shell faces the player walking up to it: an attack on its face
// glances off with the shell's sound, hurting neither; a jump onto it then
// beats it.
TEST_F(HardShellFace, AnAttackOnItsFaceGlancesOffAndAJumpOntoItBeatsIt) {
    const Shell& k = Shells()[2];
    const Val shell = WalkUpTo(k);
    if (HasFailure()) return;
    const double health = Health();
    bool heard = false, attacked = false;
    Down(kRight);
    const bool met = Until([&] {
        if (!attacked && V(shell, bbox_left) - Of(bbox_right) < 12) {
            Down(kAttack);
            attacked = true;
        }
        heard = heard || gametest::Sounding(a::kSoundShell);
        return V(shell, collisionSuccess) == a::kPlayerOne || Hurt(health);
    }, 200);
    Up(kRight);
    Up(kAttack);
    ASSERT_TRUE(met) << "the attack never met the shell; it is at " << V(shell, x) << ", the player at " << Of(x)
                     << PlayAt(m_errors);
    for (int f = 0; f < 3; ++f) G().Frames(1), heard = heard || gametest::Sounding(a::kSoundShell);
    EXPECT_TRUE(attacked);
    EXPECT_TRUE(heard) << "the shell's sound was not heard";
    EXPECT_FALSE(Hurt(health)) << "the attack on the shell's face hurt the player";
    EXPECT_TRUE(Alive(shell)) << "the attack on its face beat the shell";
    EXPECT_EQ(V(shell, object_Direction), -1) << "the shell turned";
    // Back off and stand still some 40 px short of it, so that a jump from
    // there clears its face on the way up and, steered, comes down onto it.
    Down(kLeft);
    const bool backed = Until([&] { return V(shell, bbox_left) - Of(bbox_right) > 24; }, 120);
    Up(kLeft);
    ASSERT_TRUE(backed) << "the player never backed off the shell" << PlayAt(m_errors);
    ASSERT_TRUE(Until([&] { return OnGround() && Of(speed_H) == 0; }, 120)) << "the player never stood still";
    const bool close = Until([&] {
        const bool far = V(shell, bbox_left) - Of(bbox_right) > 44;
        far ? Down(kRight) : Up(kRight);
        return !far && Of(speed_H) == 0;
    }, 200);
    Up(kRight);
    ASSERT_TRUE(close) << "the player never stood near the shell" << PlayAt(m_errors);
    // Beaten, it is the room's last enemy: the bonus is won and the room
    // left, so its death is read as it comes.
    int deaths = 0;
    const bool beaten = JumpSteeredAt(shell, [&] {
        deaths = 0;
        for (const Val& d : All(a::pEnemyDeath)) deaths += V(d, inheritedObject) == k.kind ? 1 : 0;
        return deaths > 0 || Hurt(health);
    }, 300);
    ASSERT_TRUE(beaten) << "the hop never came down on the shell" << PlayAt(m_errors);
    EXPECT_FALSE(Hurt(health)) << "the landing hurt the player";
    EXPECT_EQ(deaths, 1) << "the shell left no death actor";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// On the ledge over the start, in view from it, the looping walker walking
// along it into the saw shell at its end is hurt by it and dies there; the
// saw, which a looping walker's meeting hurts in any other enemy, is not
// hurt and takes no cool-down from it.
TEST_F(HardShellLedge, AWalkerThatWalksIntoASawShellIsHurtAndTheSawIsNot) {
    constexpr double kLedgeSawX = 40;
    EnterAfresh(a::s16b3);
    if (HasFatalFailure()) return;
    const Val saw = PlacedAt(a::kHardShellB, kLedgeSawX);
    ASSERT_TRUE(Alive(saw)) << "the ledge holds no saw shell";
    const std::vector<Val> walkers = All(a::kLoopingWalker);
    ASSERT_EQ(walkers.size(), 1u) << "the ledge holds no looping walker";
    const Val walker = walkers[0];
    const double health = Health(), sawHp = V(saw, hp);
    double closest = 1e9;
    const bool died = Until([&] {
        if (Alive(walker)) closest = std::min(closest, V(walker, bbox_left) - V(saw, bbox_right));
        for (const Val& d : All(a::pEnemyDeath)) {
            if (V(d, inheritedObject) == a::kLoopingWalker) return true;
        }
        return false;
    }, 600);
    ASSERT_TRUE(died) << "the looping walker never died; it came within " << closest << " px of the saw" << PlayAt(m_errors);
    EXPECT_LT(closest, 1) << "the looping walker died short of the saw";
    EXPECT_TRUE(Alive(saw)) << "the saw went";
    EXPECT_EQ(V(saw, hp), sawHp) << "the saw was hurt";
    EXPECT_EQ(V(saw, collisionPause2), 0) << "the meeting gave the saw a cool-down";
    EXPECT_FALSE(Hurt(health)) << "the player at the start was hurt";
    EXPECT_EQ(G().Errors(m_errors), "");
}
