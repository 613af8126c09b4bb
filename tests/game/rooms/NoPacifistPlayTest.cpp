// The two harmless still enemies whose hits leave a pacifist run whole, met
// by key presses behind stage 60's start: walked back into, the one nearer
// the start lets the player pass into it and the one by the wall pushes the
// player back, and neither hurts; jumps beat each with its own death (the
// first one's body stays where it was beaten, the second's lingers out of
// view before it goes), the run stays a pacifist's, and the stage's goal
// records the stage cleared without hurting an enemy. And a jump onto each
// of two kinds that share a kin's rules does what it does on the kin.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

constexpr int kLeft = 37;
// The pacifist flag and a stage's pacifist entry while the run is whole;
// the entry as the game boots, before any clear.
constexpr double kIntact = 2, kNoClearYet = 1;
// The stage whose goal the run ends at.
constexpr int kStage = 60;
// Frames the second one's body lingers out of view before it goes.
constexpr int kLinger = 180;
// Where the first kind stands behind the start, and where a second one stands
// on the walled ledge over the start.
constexpr double kNearX = 56, kLedgeX = 160;

class NoPacifist : public gametest::StagePlay {
protected:
    void TearDown() override {
        for (int key : {kLeft, 39, 32}) Up(key);
        StagePlay::TearDown();
    }
    std::string Where() { return PlayAt(m_errors); }
    bool Alive(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
    bool Hurt() { return Of(invincibility) > 0 || IsTrue(F().Of(P())[isDying]) || IsTrue(F().Of(P())[isDead]); }
    double Pacifist() { return ToReal(F().global[g::isPacifist]); }
    double PacifistEntry() { return ToReal(F().global[g::array_StageClears_Pacifist][double(kStage - 1)]); }
    // The death actor an enemy of this kind left; no instance when none.
    Val DeathOf(int32_t kind) {
        for (const Val& d : All(a::pEnemyDeath)) {
            if (V(d, inheritedObject) == kind) return d;
        }
        return Val();
    }
    // Stage 60 entered from the first map as a player comes to it; its two
    // harmless enemies behind the start, the nearer one first.
    void Enter() {
        ASSERT_EQ(EnteredFromTheFirstMap(a::s60), "") << Where();
        ASSERT_TRUE(Until([&] { return TakesInput(); }, 120)) << "the stage takes no input" << Where();
        ASSERT_TRUE(Exists(a::kNoPacifistA) && Exists(a::kNoPacifistB)) << "stage 60 holds not both" << Where();
        m_near = PlacedAt(a::kNoPacifistA, kNearX);
        m_wall = First(a::kNoPacifistB);
        ASSERT_LT(V(m_near, bbox_right), Of(bbox_left)) << "the first is not behind the start";
        ASSERT_LT(V(m_wall, bbox_right), V(m_near, bbox_left)) << "the second is not behind the first";
        ASSERT_EQ(Pacifist(), kIntact) << "the run is not a pacifist's at the stage's start";
    }
    // Jumps steered at the enemy until one beats it, unhurt: its body, and
    // whether its death sound was heard meanwhile.
    void BeatenByJumps(const Val& enemy, int32_t kind, int32_t sound, bool& heard, Val& body) {
        ASSERT_TRUE(JumpsSteeredAt(enemy, [&] {
            heard = heard || gametest::Sounding(sound);
            return Alive(DeathOf(kind)) || Hurt();
        }, 600)) << "the jumps never beat it" << Where();
        ASSERT_FALSE(Hurt()) << "it hurt the player";
        body = DeathOf(kind);
    }
    Val m_near = Val(-4.0), m_wall = Val(-4.0);
};

}  // namespace

// Walked back into, the first one lets the player walk on into it (its bump
// pushes no one) and takes the player as its bump's toucher; the second,
// by the wall, pushes the walk back. Neither hurts.
TEST_F(NoPacifist, WalkedIntoTheFirstLetsThePlayerPassAndTheSecondPushesBackUnhurt) {
    Enter();
    if (HasFatalFailure()) return;
    EXPECT_EQ(V(m_near, dealsDamage), 0);
    EXPECT_EQ(V(m_wall, dealsDamage), 0);
    Down(kLeft);
    // Into the first: the walk goes on while the player's box overlaps it.
    double last = Of(x);
    bool pushedByNear = false;
    const bool inside = Until([&] {
        if (Overlaps(m_near) && Of(x) > last) pushedByNear = true;
        last = Of(x);
        return Of(bbox_left) < V(m_near, bbox_left) + 2;
    }, 120);
    ASSERT_TRUE(inside) << "the walk never went into the first; the player is at " << Of(x) << Where();
    EXPECT_FALSE(pushedByNear) << "the first pushed the player back";
    EXPECT_EQ(V(m_near, collisionSuccess), a::kPlayerOne) << "the first took no bump";
    // On into the second, which pushes the walk back.
    bool pushed = false;
    Until([&] {
        pushed = Of(x) > last && Of(bbox_right) >= V(m_wall, bbox_left);
        last = Of(x);
        return pushed;
    }, 120);
    Up(kLeft);
    EXPECT_TRUE(pushed) << "the second never pushed the walk back; the player is at " << Of(x) << Where();
    G().Frames(30);
    EXPECT_FALSE(Hurt()) << "a harmless enemy hurt the player";
    EXPECT_TRUE(Alive(m_near) && Alive(m_wall));
    EXPECT_EQ(Pacifist(), kIntact);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Jumps beat the first, with its own death sound, its body staying where it
// was beaten, and then the second, with its leaving sound, its body going
// only a while after it has left the view. The run stays a pacifist's
// through both, and the walk on to the goal clears the stage as one.
TEST_F(NoPacifist, JumpsBeatBothWithTheirOwnDeathsAndTheGoalRecordsAPacifistClear) {
    Enter();
    if (HasFatalFailure()) return;
    ASSERT_EQ(PacifistEntry(), kNoClearYet) << "the stage was cleared before";
    bool heard = false;
    Val body;
    BeatenByJumps(m_near, a::kNoPacifistA, a::kSoundDeathNoPacifistA, heard, body);
    if (HasFatalFailure()) return;
    const double bodyX = V(body, x), bodyY = V(body, y);
    // It stays until its death pose has played, then goes.
    int stayed = 0;
    for (G().Frames(1); Alive(body) && stayed < 60; G().Frames(1), ++stayed) {
        heard = heard || gametest::Sounding(a::kSoundDeathNoPacifistA);
        EXPECT_EQ(V(body, x), bodyX) << "the first's body moved sideways, frame " << stayed;
        EXPECT_EQ(V(body, y), bodyY) << "the first's body fell, frame " << stayed;
    }
    EXPECT_GT(stayed, 0) << "the first's body went at once";
    EXPECT_LT(stayed, 60) << "the first's body stayed on";
    EXPECT_TRUE(heard) << "the first's death sound was not heard";
    EXPECT_EQ(Pacifist(), kIntact) << "the hit on the first broke the pacifist run";

    heard = false;
    Val left;
    BeatenByJumps(m_wall, a::kNoPacifistB, a::kSoundLeave, heard, left);
    if (HasFatalFailure()) return;
    for (int f = 0; f < 3; ++f) G().Frames(1), heard = heard || gametest::Sounding(a::kSoundLeave);
    EXPECT_TRUE(heard) << "the second's leaving sound was not heard";
    EXPECT_EQ(Pacifist(), kIntact) << "the hit on the second broke the pacifist run";
    // Thrown out of the view, its body stays on for its linger.
    ASSERT_TRUE(Until([&] { return !Alive(left) || !IsTrue(F().Of(left)[isInView]); }, 300))
        << "the second's body never left the view";
    int lingered = 0;
    while (Alive(left) && lingered < kLinger + 60) G().Frames(1), ++lingered;
    EXPECT_GE(lingered, kLinger - 10) << "the second's body went without its linger";
    EXPECT_LE(lingered, kLinger + 30) << "the second's body never went";

    // On to the goal: the stage is recorded cleared by a pacifist run.
    ASSERT_TRUE(Exists(a::oGoal_Spring)) << "the stage has no goal";
    ASSERT_TRUE(RunAndJumpOnto(First(a::oGoal_Spring))) << "the jump did not come down onto the goal" << Where();
    EXPECT_EQ(PacifistEntry(), kIntact) << "the goal did not record a pacifist clear";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// On the walled ledge over the start, a looping walker walks back and forth
// across a second one of the first kind. The walker hurts the other enemies
// it meets, but this kind is never affected by another enemy's touch: it
// stays whole, takes no cool-down and does not die, however often the walker
// passes it. Standing at the start, the player is not hurt either.
TEST_F(NoPacifist, ALoopingWalkerWalkingAcrossTheFirstLeavesItWhole) {
    Enter();
    if (HasFatalFailure()) return;
    const Val ledge = PlacedAt(a::kNoPacifistA, kLedgeX);
    const std::vector<Val> walkers = All(a::kLoopingWalker);
    ASSERT_EQ(walkers.size(), 1u) << "the ledge holds no looping walker" << Where();
    const Val walker = walkers[0];
    ASSERT_TRUE(Alive(ledge)) << (Alive(DeathOf(a::kNoPacifistA)) ? "the walker's touch beat it before the stage took input"
                                                                  : "the ledge holds no harmless enemy")
                              << Where();
    const double hp0 = V(ledge, hp);
    // Meetings: the frames on which the walker's box comes to overlap its.
    int meetings = 0, cooled = 0;
    bool touching = false;
    for (int f = 0; f < 600 && Alive(ledge) && Alive(walker) && meetings < 3; ++f) {
        G().Frames(1);
        if (!Alive(ledge) || !Alive(walker)) break;
        const bool now = gametest::KeyPlay::Overlaps(ledge, walker);
        meetings += now && !touching ? 1 : 0;
        touching = now;
        cooled += V(ledge, collisionPause2) > 0 ? 1 : 0;
    }
    ASSERT_TRUE(Alive(ledge)) << "the walker's touch beat it, after " << meetings << " meetings" << Where();
    EXPECT_GE(meetings, 3) << "the walker did not walk across it and back" << Where();
    EXPECT_TRUE(Alive(walker)) << "the walker went";
    EXPECT_EQ(V(ledge, hp), hp0) << "the walker's touch hurt it";
    EXPECT_EQ(cooled, 0) << "the walker's touch gave it a cool-down";
    EXPECT_FALSE(Hurt()) << "the player at the start was hurt";
    EXPECT_EQ(Pacifist(), kIntact);
    EXPECT_EQ(G().Errors(m_errors), "");
}

namespace {

// A kind that shares a kin's rules, in the room where a player meets it, and
// its kin, in the kin's room.
struct Kin {
    const char* name;
    int32_t room, kind;
    int32_t kinRoom, kin;
};

class KinJumps : public NoPacifist, public ::testing::WithParamInterface<Kin> {
protected:
    // Which of the players' contacts hurt the enemy, and whether it can die.
    std::vector<double> Vulnerabilities(const Val& e) {
        return {V(e, canBeJumped),  V(e, canBeGroundPounded), V(e, canBeAttacked_Front),
                V(e, canBeAttacked_Back), V(e, canBeTurtled),    V(e, canDie)};
    }
    void EnterRoom(int32_t room) {
        ASSERT_EQ(EnteredFromTheFirstMap(room), "") << Where();
        ASSERT_TRUE(Until([&] { return TakesInput(); }, 120)) << "the room takes no input" << Where();
    }
};

}  // namespace

// The kin as its own room holds it: what hurts it. Then, from the kind's
// room's start, jumps steered at the kind until one comes down onto it: the
// kind has its kin's vulnerabilities, and the landing beats it where its kin
// can be jumped on, and hurts the player where it cannot.
TEST_P(KinJumps, ALandingOnItDoesWhatALandingOnItsKinDoes) {
    const Kin& k = GetParam();
    EnterRoom(k.kinRoom);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(k.kin)) << "the kin's room holds no kin of the " << k.name << Where();
    const std::vector<double> kin = Vulnerabilities(First(k.kin));
    const bool jumpable = kin[0] > 0.5;
    EnterRoom(k.room);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(k.kind)) << "the room holds no " << k.name << Where();
    const Val enemy = First(k.kind);
    EXPECT_EQ(Vulnerabilities(enemy), kin) << "the " << k.name << " has not its kin's vulnerabilities";
    // The frame before the contact: the player's feet and fall, the enemy's top.
    double feet = 0, fall = 0, top = 0;
    const bool met = JumpsSteeredAt(enemy, [&] {
        if (Hurt() || Alive(DeathOf(k.kind)) || V(enemy, regenerating) > 0) return true;
        feet = Of(bbox_bottom), fall = Of(speed_V), top = V(enemy, bbox_top);
        return false;
    }, 900);
    ASSERT_TRUE(met) << "the jumps never met the " << k.name << Where();
    EXPECT_GT(fall, 0) << "the player met it rising, feet at " << feet << ", its top at " << top;
    EXPECT_LE(feet, top + 8) << "the player met it from the side or below, feet at " << feet << ", its top at " << top;
    EXPECT_EQ(!Hurt(), jumpable) << "the landing on the " << k.name << (Hurt() ? " hurt the player" : " beat it")
                                 << ", where its kin " << (jumpable ? "is" : "is not") << " beaten by one";
    EXPECT_EQ(G().Errors(m_errors), "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, KinJumps,
                         ::testing::Values(Kin{"ChosenDropperB", a::s36b1, a::kChosenDropperB, a::s24, a::kChosenDropperA},
                                           Kin{"RegeneratorB", a::s56b1, a::kRegeneratorB, a::s15, a::kRegenerator}),
                         [](const ::testing::TestParamInfo<Kin>& info) { return std::string(info.param.name); });
