// Stage 15's regenerating walker, met by key presses behind the start, where
// it sounds its loop. Hops onto it from the start: a killing stomp leaves it
// where it stands at one hit point, regrowing for 180 frames, with its death
// sound and a death actor that shows nothing, and the kill is not the
// player's (the run stays a pacifist's). It regrows in front of the other objects through its three
// regrowth poses. Meanwhile it takes no contact: a player falling through it
// makes its splash over it, the fast one for a fall of 4 or more and the
// slow one for a slower fall, and it takes no more splashes for a while. A
// hit in its last 30 frames is refused; then it is back behind the other
// objects, and a hit kills it again.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/HeardSounds.h"
#include "tests/game/rooms/KeyPlay.h"

KWL_BUILTIN(audio_emitter_get_gain);

namespace {

namespace a = game::assets;
using kwl::Val;

constexpr int kLeft = 37, kRight = 39, kJump = 32, kAttack = 90;
// The frames it regrows for after a killing hit, and the last frames of
// them in which it takes contact again.
constexpr double kRegrowth = 180, kTakesContact = 30;
// The player object that the walker records as its hit's attacker.
constexpr double kPlayerObject = 697;
// The blend colour of its splash (0x3A1D1E).
constexpr double kSplashBlend = 3808542;
// From the side, the attack closes the gap the walk back leaves within
// these frames of the regrowth: it lands in the last 30.
constexpr double kAttackFrom = 40;

class Regenerator : public gametest::StagePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    double Regrowing() { return V(m_walker, regenerating); }
    bool Hurt() { return IsTrue(F().Of(P())[isDead]); }
    bool Alive() { return IsTrue(F().Call(fn::instance_exists, m_walker)); }
    double Global(const kwl::GlobalAt& name) { return ToReal(F().global[name]); }
    // Stage 15 entered afresh; its walker, by the wall behind the start,
    // dressed by the regrowth marker over it.
    void Enter() {
        EnterAfresh(a::s15);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Exists(a::kRegenerator)) << "stage 15 holds no regenerating walker" << Where();
        m_walker = First(a::kRegenerator);
        ASSERT_LT(V(m_walker, bbox_right), Of(bbox_left)) << "the walker is not behind the start";
        ASSERT_EQ(V(m_walker, regenerates), 1) << "the regrowth marker did not dress it";
        ASSERT_EQ(V(m_walker, hp), 1);
        ASSERT_EQ(Regrowing(), 0);
    }
    // Hops onto it from the start until a stomp kills it; the keys are let
    // go in the bounce off it.
    void KillByHops() {
        ASSERT_TRUE(JumpsSteeredAt(m_walker, [&] { return Hurt() || Regrowing() > 0; }, 300))
            << "the hops never killed it" << Where();
        ASSERT_FALSE(Hurt()) << "the walker hurt the player" << Where();
    }
    // Off it to the right, down on the floor clear of it; then back left to
    // stand a few pixels short of it, facing it. Each frame is watched.
    void StepAsideFacingIt(const std::function<void()>& watch) {
        Down(kRight);
        const bool clear = Until([&] {
            watch();
            return OnGround() && Of(bbox_left) > V(m_walker, bbox_right) + 6;
        }, 120);
        Up(kRight);
        ASSERT_TRUE(clear) << "the player never came down clear of it" << Where();
        Down(kLeft);
        const bool back = Until([&] {
            watch();
            return Of(bbox_left) <= V(m_walker, bbox_right) + 20;
        }, 60);
        Up(kLeft);
        ASSERT_TRUE(back) << Where();
        Until([&] {
            watch();
            return false;
        }, 10);
        ASSERT_GT(Of(bbox_left), V(m_walker, bbox_right)) << "the walk back ran into it" << Where();
    }
    size_t DeathActors() { return All(a::pEnemyDeath).size(); }
    Val m_walker = Val(-4.0);
};

}  // namespace

// Standing in view it sounds its loop, at the loops' level. A killing stomp
// leaves it standing, at one hit point, regrowing for 180 frames; its death
// sound plays and its death actor shows its death pose, the empty image. Its
// kills are never the players': the run stays a pacifist's.
TEST_F(Regenerator, AKillingStompLeavesItRegrowingWhereItStandsAndTheKillIsNotThePlayers) {
    Enter();
    if (HasFatalFailure()) return;
    // In view, it sounds its loop, which the sound manager keeps at the
    // loops' level: half the effects' gain while it is the only one playing.
    EXPECT_TRUE(Until([&] { return gametest::Sounding(a::kSoundRegeneratorLoop); }, 30)) << "its loop is silent";
    ASSERT_GT(Global(g::option_Audio_Music), 0.5);
    const double effects = Global(g::option_Audio_Sound) * 0.1 * Global(g::option_Audio_Master) * 0.1;
    EXPECT_NEAR(ToReal(F().Call(audio_emitter_get_gain, F().Of(m_walker)[lEmitter])), 0.5 * effects, 1e-6)
        << "the sound manager does not level its loop";
    const double pacifist = Global(g::isPacifist);
    const double x0 = V(m_walker, x);
    const size_t actors = DeathActors();
    KillByHops();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Alive()) << "the killing hit removed it";
    EXPECT_EQ(V(m_walker, hp), 1);
    EXPECT_EQ(Regrowing(), kRegrowth);
    EXPECT_EQ(V(m_walker, destroy), 0) << "it is marked for removal";
    EXPECT_EQ(V(m_walker, x), x0) << "it was thrown";
    EXPECT_EQ(V(m_walker, collisionSuccess), kPlayerObject) << "the stomp was not the player's";
    EXPECT_TRUE(gametest::Sounding(a::kSoundDeathRegenerator)) << "no death sound";
    ASSERT_EQ(DeathActors(), actors + 1) << "no death actor";
    const Val actor = All(a::pEnemyDeath).back();
    EXPECT_EQ(V(actor, sprite_index), a::kSpriteWakeFirstFrame) << "the death actor shows a body";
    EXPECT_EQ(Global(g::isPacifist), pacifist) << "the kill was credited to the player";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Regrowing, it stands in front of the other objects in its three poses:
// the first 36 frames the still pose 3, then the looping pose 1, the last 36
// frames the still pose 2. In its last 30 frames it takes contact again, and
// an attack from its side is refused: it keeps its hit point and its
// regrowth, and no death follows. Regrown, it stands behind the other
// objects again, and the same attack kills it anew.
TEST_F(Regenerator, ItRegrowsInItsPosesRefusesAHitMeanwhileAndOnceRegrownDiesAgain) {
    Enter();
    if (HasFatalFailure()) return;
    KillByHops();
    if (HasFatalFailure()) return;
    struct Band {
        double above, upTo;  // regrowth frames left
        int32_t sprite;
        double loops;
    };
    const Band bands[] = {{144, kRegrowth, a::kSpriteWakeRow3, 0},
                          {36, 144, a::kSpriteWakeRow1, 1},
                          {0, 36, a::kSpriteWakeRow2, 0}};
    // A frame's look is chosen by the count as it stood before or after
    // that frame's step of the count, by the order the frame visits them
    // in: it shows the band of one of the two.
    const auto band = [&](double left) -> const Band* {
        for (const Band& b : bands) {
            if (left > b.above && left <= b.upTo) return &b;
        }
        return nullptr;
    };
    std::set<int32_t> shown;
    double counted = Regrowing();
    const auto poses = [&] {
        const double before = counted;
        counted = Regrowing();
        if (before <= 0) return;
        const Band* b = band(before);
        const Band* after = band(counted);
        if (after != nullptr && V(m_walker, sprite_index) == after->sprite) b = after;
        ASSERT_NE(b, nullptr);
        shown.insert(b->sprite);
        EXPECT_EQ(V(m_walker, sprite_index), b->sprite) << "at " << before << " frames left";
        EXPECT_EQ(V(m_walker, sprite_Loop), b->loops) << "at " << before << " frames left";
        EXPECT_EQ(V(m_walker, depth), Global(g::layer_Objects_Front)) << "at " << before << " frames left";
    };
    // From the killing stomp on, through the walk off it and back.
    poses();
    StepAsideFacingIt(poses);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] {
        poses();
        return Regrowing() <= kAttackFrom;
    }, int(kRegrowth))) << Where();
    // The attack, held, closes on it from the side.
    const size_t actors = DeathActors();
    Down(kAttack);
    double refusedAt = -1;
    const bool met = Until([&] {
        poses();
        if (Hurt()) return true;
        if (V(m_walker, collisionSuccess) == kPlayerObject) refusedAt = Regrowing();
        return refusedAt >= 0;
    }, 60);
    ASSERT_TRUE(met && !Hurt()) << "the attack never met it, or it hurt the player" << Where();
    EXPECT_GT(refusedAt, 0) << "the attack met it only once regrown";
    EXPECT_LT(refusedAt, kTakesContact) << "it took contact while it regrew";
    EXPECT_EQ(V(m_walker, hp), 1);
    EXPECT_EQ(DeathActors(), actors) << "the refused hit made a death";
    EXPECT_FALSE(gametest::Sounding(a::kSoundDeathRegenerator)) << "the refused hit sounded a death";
    EXPECT_GT(V(m_walker, collisionPause), 0) << "the refused hit set no pause";
    // Regrown: from the frame after its count ran out it stands behind the
    // other objects again, out of its regrowth poses; the attack still held.
    ASSERT_TRUE(Until([&] {
        poses();
        return Regrowing() == 0;
    }, int(kTakesContact) + 5)) << "the regrowth kept on after the refused hit" << Where();
    G().Frames(1);
    ASSERT_EQ(Regrowing(), 0) << Where();
    EXPECT_EQ(shown.size(), 3u) << "not every regrowth pose showed";
    EXPECT_EQ(V(m_walker, depth), Global(g::layer_Enemies));
    EXPECT_EQ(shown.count(ToInt(V(m_walker, sprite_index))), 0u) << "it kept a regrowth pose";
    const bool again = Until([&] { return Hurt() || Regrowing() > 0; }, 60);
    Up(kAttack);
    ASSERT_TRUE(again && !Hurt()) << "the attack never killed it again, or it hurt the player" << Where();
    EXPECT_EQ(Regrowing(), kRegrowth);
    EXPECT_EQ(V(m_walker, hp), 1);
    EXPECT_TRUE(gametest::Sounding(a::kSoundDeathRegenerator)) << "no death sound";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// While it regrows, hops onto it fall through it: each fall makes its
// splash over it (at its x, 15 px over its y, on the objects' layer, in its
// blend colour), the fast one for a fall of 4 or more (the jump let go at
// the top) and the slow one for a slower fall (the jump held), and sets its
// pause to twice its window, within which it makes no other. The player is
// never hurt.
TEST_F(Regenerator, APlayerFallingThroughItWhileItRegrowsMakesTheSplashOfItsFall) {
    Enter();
    if (HasFatalFailure()) return;
    KillByHops();
    if (HasFatalFailure()) return;
    std::set<double> seen;
    for (const Val& e : All(a::oEffect)) seen.insert(ToReal(e));
    int fast = 0, slow = 0, hops = 0;
    bool aloft = false;
    double lastSplash = -1000;
    int frame = 0;
    const double window = V(m_walker, collisionPause_Window);
    ASSERT_GT(window, 0);
    const auto watch = [&] {
        ++frame;
        if (Hurt()) return true;
        // Every second hop lets go of the jump at its top, for the faster
        // fall.
        if (!OnGround() && !aloft) ++hops;
        aloft = !OnGround();
        if (hops % 2 == 0 && Of(speed_V) > 0) Up(kJump);
        for (const Val& e : All(a::oEffect)) {
            if (!seen.insert(ToReal(e)).second) continue;
            const double sprite = V(e, sprite_index);
            if (sprite != a::kSpriteSplashFast && sprite != a::kSpriteSplashSlow) continue;
            const double fall = Of(speed_V);
            EXPECT_EQ(sprite, fall >= 4 ? a::kSpriteSplashFast : a::kSpriteSplashSlow) << "a fall of " << fall;
            (sprite == a::kSpriteSplashFast ? fast : slow) += 1;
            EXPECT_EQ(V(e, x), V(m_walker, x));
            // The walker's hover moves it by a fraction of a pixel.
            EXPECT_NEAR(V(e, y), V(m_walker, y) - 15, 0.5);
            EXPECT_EQ(V(e, depth), Global(g::layer_Objects));
            EXPECT_EQ(V(e, image_blend), kSplashBlend);
            EXPECT_EQ(V(m_walker, collisionPause), window * 2);
            EXPECT_GT(frame - lastSplash, window * 2) << "two splashes within one pause";
            lastSplash = frame;
        }
        return Regrowing() < kTakesContact + 40;
    };
    ASSERT_TRUE(JumpsSteeredAt(m_walker, watch, int(kRegrowth)) && !Hurt()) << Where();
    EXPECT_GE(fast, 1) << "no fast splash";
    EXPECT_GE(slow, 1) << "no slow splash";
    EXPECT_EQ(V(m_walker, hp), 1);
    // Off it before it takes contact again.
    Down(kRight);
    EXPECT_TRUE(Until([&] { return OnGround() && Of(bbox_left) > V(m_walker, bbox_right) + 6; }, 120)) << Where();
    Up(kRight);
    EXPECT_FALSE(Hurt());
    EXPECT_EQ(G().Errors(m_errors), "");
}
