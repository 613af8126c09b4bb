// The free mounts a player meets in the stages, ridden by key presses alone:
// stage 38's second bonus room holds a plain pool on its floor with a free
// Vorido resting on the bottom, which a swimmer dives onto, pets and leaves
// in the water; stage 11 a free Zader behind the start, which a player jumps
// onto, pets, and flies into the stage's empty statue, or flies far ahead to
// the still enemy there, which its screech turns into a pushed one, and
// which its next screech pushes back without beating it; stage 25's third
// bonus room a free Zader behind the start too, ridden into the bumper
// ahead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// No case reads pixels.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

// The default controls.
constexpr int kLeft = 37, kUp = 38, kRight = 39, kDown = 40;
constexpr int kJump = 32;       // Space
constexpr int kPiggyback = 88;  // X
constexpr int kAttack = 90;     // Z
// Frames the rider stays up high after the pushed enemy has left play.
constexpr int kAwayFrames = 60;
// The player's swimming state.
constexpr double kSwimming = 34;

class MountMeet : public gametest::StagePlay {
protected:
    void TearDown() override {
        for (int key : {kLeft, kUp, kRight, kDown, kJump, kPiggyback, kAttack}) IO_OnKeyUp(key, 0);
        StagePlay::TearDown();
    }
    std::string Where() {
        return PlayAt(m_errors) + ", state " + std::to_string(Of(state)) + ", base " + std::to_string(Of(baseState)) +
               ", pose " + std::to_string(Of(object_Sprite)) + ", at " + std::to_string(Of(x)) + "," +
               std::to_string(Of(y)) + " v " + std::to_string(Of(speed_V)) + " mount " + std::to_string(Of(state_MOUNT_ID));
    }
    void DiveOntoThePoolsVorido();
    void JumpOntoTheFreeZader(int32_t room = a::s11);
    void ScreechTheStillEnemyPushed();
    Val FreshShot(const std::vector<Val>& before);
    Val m_still, m_pushed;
    double m_homeX = 0, m_homeY = 0, m_lastX = 0, m_lastY = 0;
    double m_voridoX = 0;
    bool m_sankOnto = false;
    bool Alive(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
    bool Dead() { return IsTrue(F().Of(P())[isDead]); }
    void Tap(int key, int frames = 1) {
        Down(key);
        G().Frames(frames);
        Up(key);
        G().Frames(1);
    }
};

// s38b2 from its start, on foot: the walk wades into the pool, a stroke up
// and a drift right bring the swimmer over the free Vorido resting on the
// bottom, and the sink lands on it.
void MountMeet::DiveOntoThePoolsVorido() {
    EnterAfreshOnFoot(a::s38b2);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return TakesInput() && OnGround(); }, 120)) << Where();
    ASSERT_TRUE(Exists(a::oVorido)) << "no free Vorido in the pool";
    const Val vorido = First(a::oVorido);
    m_voridoX = V(vorido, x);
    Down(kRight);
    const bool waded = Until([&] { return Of(baseState) == kSwimming && Of(x) > m_voridoX - 60; }, 300);
    Up(kRight);
    ASSERT_TRUE(waded) << "the walk never waded into the pool" << Where();
    ASSERT_TRUE(OnGround()) << "the swimmer is not on the pool's bottom" << Where();
    Down(kJump);
    G().Frames(10);
    Up(kJump);
    Down(kRight);
    m_sankOnto = false;
    const bool riding = Until([&] {
        if (Of(x) > m_voridoX + 2) Up(kRight);
        if (Of(state_MOUNT_ID) == -4) m_sankOnto = Of(speed_V) > 0 && !OnGround();
        return Of(state_MOUNT_ID) != -4;
    }, 200);
    Up(kRight);
    ASSERT_TRUE(riding) << "the swimmer never got on the Vorido" << Where();
}

// The swimmer sinking onto the Vorido rides it and swims on in the pool; the
// jump button pets it and the piggyback button gets off it there, and the
// Vorido left behind swims in the pool, out of the rider's reach for a while.
TEST_F(MountMeet, ASwimmerGetsOnTheVoridoInThePoolPetsItAndGetsOffThere) {
    DiveOntoThePoolsVorido();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(m_sankOnto) << "the swimmer did not sink onto the Vorido";
    EXPECT_EQ(Of(state_MOUNT_ID), a::oVorido) << Where();
    EXPECT_FALSE(Exists(a::oVorido)) << "the ridden Vorido was left in the pool";
    EXPECT_TRUE(gametest::Sounding(a::kSoundPartnerLand)) << "the mount sound was not heard";
    // Got on while swimming: the rider swims on, in the pool it is in.
    EXPECT_EQ(Of(state), kSwimming) << "the rider stopped swimming" << Where();
    const Val pool = F().Of(P())[state_SWIM_ID];
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, pool))) << "the rider swims in no body";
    // The pool, or the background effect laid over it (a water body too).
    EXPECT_TRUE(V(pool, object_index) == a::oWater || V(pool, object_index) == a::oWater_BackgroundEffect)
        << "the rider swims in no water body";
    EXPECT_EQ(Of(x), m_voridoX) << "the rider is not where the Vorido was";
    // The rider lets the Vorido settle, then pets it with the jump button.
    ASSERT_TRUE(Until([&] { return Of(wasGliding_Reglide) == 0 && TakesInput(); }, 120)) << Where();
    G().Frames(20);
    Down(kJump);
    G().Frames(1);
    EXPECT_EQ(Of(isPetting), 3) << "no petting" << Where();
    EXPECT_TRUE(gametest::Sounding(a::kSoundPetting)) << "the petting sound was not heard";
    EXPECT_TRUE(gametest::Sounding(a::kSoundCryVorido)) << "the Vorido did not cry";
    bool hearts = false;
    for (auto puff : F().With(Obj(a::oEffect))) {
        if (ToReal(F().self[sprite_index]) == a::kSpritePettingHearts) hearts = true;
    }
    EXPECT_TRUE(hearts) << "no hearts over the petted Vorido";
    Up(kJump);
    ASSERT_TRUE(Until([&] { return Of(isPetting) == 0; }, 400)) << "the petting never ended" << Where();
    // Off in the pool: the Vorido stands again where the rider was, the
    // rider swims on in the pool with the waterline held off.
    Tap(kPiggyback);
    EXPECT_EQ(Of(state_MOUNT_ID), -4) << "the piggyback button did not get off" << Where();
    ASSERT_TRUE(Exists(a::oVorido)) << "no Vorido was left behind";
    const Val left = First(a::oVorido);
    EXPECT_NEAR(V(left, x), Of(x), 8) << "the Vorido is not where the rider got off";
    EXPECT_GT(V(left, dismounting), 20) << "the Vorido can be got on again at once";
    EXPECT_TRUE(gametest::Sounding(a::kSoundDuckHopOff)) << "the hop-off sound was not heard";
    EXPECT_EQ(Of(state), kSwimming) << "the rider does not swim on" << Where();
    EXPECT_EQ(Of(substate_ATTACK), 0);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// s11 (or the room given) from its start, on foot: a walk back and a jump
// land on the free Zader behind the start.
void MountMeet::JumpOntoTheFreeZader(int32_t room) {
    EnterAfreshOnFoot(room);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return TakesInput() && OnGround(); }, 120)) << Where();
    ASSERT_TRUE(Exists(a::kZader)) << "no free Zader behind the start";
    ASSERT_LT(V(First(a::kZader), x), Of(x)) << "the Zader is not behind the start";
    Down(kLeft);
    const bool riding = Until([&] {
        if (Of(x) < 84 && OnGround()) {
            Down(kJump);
            Up(kLeft);
        }
        return Of(state_MOUNT_ID) != -4;
    }, 200);
    Up(kLeft);
    Up(kJump);
    ASSERT_TRUE(riding) << "the jump never landed on the Zader" << Where();
}

// The Zader jumped onto rides with its echo on, and is petted with the
// piggyback button (five cycles, its own cry); flown over the Hue statue
// and brought down onto the empty statue, the rider gets off beside it, on
// the floor, and the statue takes the Zader in.
TEST_F(MountMeet, TheFreeZaderIsPettedAndFlownIntoTheEmptyStatue) {
    JumpOntoTheFreeZader();
    if (HasFatalFailure()) return;
    EXPECT_EQ(Of(state_MOUNT_ID), a::kZader) << Where();
    EXPECT_FALSE(Exists(a::kZader)) << "the ridden Zader was left on the floor";
    EXPECT_EQ(ToReal(F().Of(P())[drawEcho][0]), 1) << "the echo is not drawn";
    EXPECT_FALSE(IsTrue(F().Of(P())[mountTransformation]));
    ASSERT_TRUE(Until([&] { return TakesInput() && OnGround(); }, 120)) << Where();
    G().Frames(10);
    Down(kPiggyback);
    G().Frames(1);
    EXPECT_EQ(Of(isPetting), 5) << "no petting" << Where();
    EXPECT_TRUE(gametest::Sounding(a::kSoundCryZader)) << "the Zader did not cry";
    Up(kPiggyback);
    ASSERT_TRUE(Until([&] { return Of(isPetting) == 0; }, 600)) << "the petting never ended" << Where();
    EXPECT_EQ(Of(state_MOUNT_ID), a::kZader) << "the piggyback button got off the Zader";
    // The flight: flaps high over the Hue statue, then the dive onto the
    // empty statue beyond it. The flaps stop by the front of the rider's box,
    // so that the momentum carries it down past the stage's bonus warp, which
    // hangs over the statue's right half: a rider coming down through the
    // warp is taken into the bonus room.
    Val empty(-4.0);
    for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::pHelperStatue)))); k < n; ++k) {
        const Val each = F().Call(fn::instance_find, Obj(a::pHelperStatue), k);
        if (V(each, object_index) == a::pHelperStatue || V(each, object_index) == a::kStatues) empty = each;
    }
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, empty))) << "no empty statue in the stage";
    const double statueX = V(empty, x);
    Down(kRight);
    int frame = 0;
    const bool over = Until([&] {
        if (++frame % 20 == 0) Down(kJump);
        if (frame % 20 == 2) Up(kJump);
        return Of(bbox_left) > statueX - 24;
    }, 600);
    Up(kRight);
    Up(kJump);
    ASSERT_TRUE(over) << "the flight never came over the empty statue" << Where();
    EXPECT_FALSE(IsTrue(F().Call(fn::instance_exists, First(a::kZiv)))) << "the flight bumped the Hue statue";
    // Down onto the floor, then steered onto the statue as the momentum
    // carries the Zader past it or short of it.
    Down(kDown);
    const bool off = Until([&] {
        if (OnGround()) {
            Up(kDown);
            const bool ahead = Of(x) > statueX + 8;
            if (ahead) Up(kRight), Down(kLeft);
            else Up(kLeft), Down(kRight);
        }
        return Of(state_MOUNT_ID) == -4;
    }, 300);
    for (int key : {kDown, kLeft, kRight}) Up(key);
    ASSERT_TRUE(off) << "the rider never got off at the empty statue" << Where();
    // The Zader's rider is let down 30 px into the floor and lifted out of
    // it in steps of 5: at most a step above it, never in it.
    const double floorBottom = V(empty, bbox_bottom);
    EXPECT_LE(Of(bbox_bottom), floorBottom + 0.5) << "the rider was left in the floor" << Where();
    EXPECT_GT(Of(bbox_bottom), floorBottom - 5) << "the rider was not set down by the floor" << Where();
    ASSERT_TRUE(Until([&] { return V(empty, spawnCounter) > 0; }, 10)) << "the statue did not take the Zader in";
    EXPECT_FALSE(Exists(a::kZader)) << "the Zader stayed";
    EXPECT_TRUE(gametest::Sounding(a::kSoundStatueTakeIn)) << "the statue took the Zader in silently";
    EXPECT_EQ(ToReal(F().Of(P())[drawEcho][0]), 0) << "the echo outlived the ride";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// s25b3 from its start, on foot, onto the free Zader behind it, and on to
// the right on the Zader into the bumper ahead of the start: the bump is
// heard with its own sound and leaves the rider on the Zader, and the
// attack's success it counts makes no strike sound, as a bump is not a hit.
TEST_F(MountMeet, TheZaderRiddenIntoTheBumperIsBumpedWithoutAStrikeSound) {
    JumpOntoTheFreeZader(a::s25b3);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Of(state_MOUNT_ID), a::kZader) << Where();
    ASSERT_TRUE(Exists(a::kBumper)) << "no bumper ahead of the start";
    const Val bumper = First(a::kBumper);
    ASSERT_TRUE(Until([&] { return TakesInput() && OnGround(); }, 120)) << Where();
    Down(kRight);
    const bool met = Until([&] { return V(bumper, collisionPause) > 0; }, 300);
    Up(kRight);
    ASSERT_TRUE(met) << "the ride never met the bumper" << Where();
    bool strike = false, bumpSound = false;
    for (int k = 0; k < 3; ++k) {
        strike = strike || gametest::Sounding(a::kSoundThrowStrike);
        bumpSound = bumpSound || gametest::Sounding(a::kSoundBumpPlayer);
        G().Frames(1);
    }
    EXPECT_EQ(Of(state_MOUNT_ID), a::kZader) << "the bump took the rider off the Zader" << Where();
    EXPECT_TRUE(bumpSound) << "the bump was not heard";
    EXPECT_FALSE(strike) << "the bump of the mounted rider made a strike sound";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 11, far ahead of the start: the Zader jumped onto flies over the
// stage, flapping up, and comes down onto the floor short of the still enemy
// hovering there, and screeches; its shot turns the still enemy into a
// pushed one in its place.
void MountMeet::ScreechTheStillEnemyPushed() {
    JumpOntoTheFreeZader();
    if (HasFatalFailure()) return;
    // Over the stage, a flap each 40 frames, then a glide down to the floor.
    Down(kRight);
    int n = 0;
    const bool down = Until([&] {
        ++n;
        if (Of(x) < 900 && n % 40 == 1) Down(kJump);
        if (n % 40 == 11) Up(kJump);
        if (Of(x) > 990) Up(kRight);
        return Of(x) > 990 && OnGround() && Of(speed_H) == 0;
    }, 900);
    Up(kRight);
    Up(kJump);
    ASSERT_TRUE(down) << "the flight never came down far ahead" << Where();
    ASSERT_EQ(All(a::kStillEnemy).size(), 1u) << "no still enemy far ahead in stage 11" << Where();
    m_still = All(a::kStillEnemy)[0];
    const Val still = m_still;
    m_homeX = V(still, origin_X);
    m_homeY = V(still, origin_Y);
    ASSERT_TRUE(IsTrue(F().Of(still)[isSpawned])) << "the still enemy is not in play";
    ASSERT_EQ(V(still, move_Speed), 0) << "the still enemy moves";
    ASSERT_GT(V(still, x) - Of(x), 60) << "the rider came down too close to it" << Where();
    ASSERT_LT(V(still, x) - Of(x), 140) << "the rider came down out of the screech's reach" << Where();
    EXPECT_TRUE(All(a::kPushedEnemy).empty()) << "a pushed enemy is there already";

    // The screech, and its shot into the still enemy.
    const std::vector<Val> before = All(a::kBouncingShot);
    Down(kAttack);
    const bool thrown = Until([&] { return Alive(FreshShot(before)); }, 30);
    Up(kAttack);
    ASSERT_TRUE(thrown) << "the screech threw no shot" << Where();
    m_lastX = V(still, x);
    m_lastY = V(still, y);
    ASSERT_TRUE(Until([&] {
        if (!Alive(still)) return true;
        m_lastX = V(still, x);
        m_lastY = V(still, y);
        return false;
    }, 90)) << "the shot never changed the still enemy" << Where();
    ASSERT_EQ(All(a::kPushedEnemy).size(), 1u) << "the still enemy left no pushed enemy" << Where();
    m_pushed = All(a::kPushedEnemy)[0];
}

// A shot of the screech's that was not among those given, or -4.
Val MountMeet::FreshShot(const std::vector<Val>& before) {
    for (const Val& shot : All(a::kBouncingShot)) {
        bool fresh = true;
        for (const Val& old : before) fresh = fresh && ToReal(old) != ToReal(shot);
        if (fresh) return shot;
    }
    return Val(-4.0);
}

// Stage 11, far ahead of the start: the screech turns the still enemy into a
// pushed one in its place, which keeps its start and leaves play for good on
// its next despawn; flapped up high out of its reach until it has left play,
// and brought back down, the rider finds a still enemy hovering at the start
// again, and no pushed one.
TEST_F(MountMeet, TheScreechTurnsTheStillEnemyPushedAndItsDespawnLeavesAStillOneAgain) {
    ScreechTheStillEnemyPushed();
    if (HasFatalFailure()) return;
    const Val still = m_still, pushed = m_pushed;
    const double homeX = m_homeX, homeY = m_homeY;
    EXPECT_TRUE(All(a::kStillEnemy).empty());
    EXPECT_NEAR(V(pushed, x), m_lastX, 3) << "the pushed enemy is not where the still one was";
    EXPECT_NEAR(V(pushed, y), m_lastY, 6);
    EXPECT_EQ(V(pushed, origin_X), homeX) << "the pushed enemy took no start of the still one";
    EXPECT_EQ(V(pushed, origin_Y), homeY);
    EXPECT_EQ(V(pushed, destroyOnDespawn), 1) << "the pushed enemy does not leave on its despawn";
    EXPECT_TRUE(IsTrue(F().Of(pushed)[isSpawned]));
    EXPECT_FALSE(Dead()) << Where();

    // Up out of its reach, flapping, until it has left play (it is out of
    // the active region, asleep or gone); a while longer there, then back
    // down onto the floor.
    int n = 0;
    bool away = false;
    int awayFor = 0;
    const bool gone = Until([&] {
        ++n;
        if (n % 40 == 1) Down(kJump);
        if (n % 40 == 11) Up(kJump);
        away = away || !Alive(pushed);
        return away && ++awayFor > kAwayFrames;
    }, 1200);
    Up(kJump);
    ASSERT_TRUE(gone) << "the pushed enemy never left play" << Where();
    ASSERT_TRUE(Until([&] { return OnGround(); }, 900)) << "the rider never came back down" << Where();
    Val back(-4.0);
    ASSERT_TRUE(Until([&] {
        const std::vector<Val> stills = All(a::kStillEnemy);
        if (stills.size() != 1 || !IsTrue(F().Of(stills[0])[isSpawned])) return false;
        back = stills[0];
        return true;
    }, 120)) << "no still enemy came back into play" << Where();
    EXPECT_NE(ToReal(back), ToReal(still)) << "the still enemy shot was never removed";
    EXPECT_TRUE(All(a::kPushedEnemy).empty()) << "the pushed enemy came back";
    EXPECT_NEAR(V(back, x), homeX, 3) << "the still enemy is not back at its start";
    EXPECT_NEAR(V(back, y), homeY, 3);
    EXPECT_EQ(V(back, move_Speed), 0);
    EXPECT_FALSE(Dead()) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The pushed enemy cannot die: the rider's next screech, as the pushed enemy
// the first one made comes on toward it, pushes it the shot's way (away from
// the rider), at once at 0.8 of its chasing speed, and its chase then only
// slowly turns it back. It stays in play the while the rider flaps up out of
// its reach, with no death actor and no death sound.
TEST_F(MountMeet, TheNextScreechPushesThePushedEnemyTheShotsWayAndItStaysInPlay) {
    // Its chasing speed, and the share of it a hit pushes it by.
    constexpr double kChase = 2, kPushShare = 0.8;
    constexpr int kStaysFor = 90;
    ScreechTheStillEnemyPushed();
    if (HasFatalFailure()) return;
    const Val pushed = m_pushed;
    ASSERT_EQ(V(pushed, saved_move_Speed), kChase) << "the pushed enemy does not chase at its speed";
    // The rider screeches again as soon as it can, the attack button pressed
    // afresh each half second until a fresh shot is thrown, while the pushed enemy is still ahead of
    // it, coming on; its speed is read on each frame until the shot meets it.
    const std::vector<Val> old = All(a::kBouncingShot);
    Val shot(-4.0);
    double before = V(pushed, speed_H), now = before;
    int n = 0;
    const bool met = Until([&] {
        if (!Alive(pushed)) return true;
        before = now;
        now = V(pushed, speed_H);
        if (!Alive(shot)) {
            shot = FreshShot(old);
            if (++n % 30 == 1) Down(kAttack);
            if (n % 30 == 0) Up(kAttack);
        }
        return Alive(shot) && V(shot, collisionPause) > 0;
    }, 150);
    Up(kAttack);
    ASSERT_TRUE(met) << "the rider's next shot never met the pushed enemy" << Where();
    ASSERT_TRUE(Alive(pushed)) << "the shot beat the pushed enemy";
    EXPECT_LT(before, 0) << "the pushed enemy was not coming on toward the rider";
    EXPECT_GT(V(shot, x), Of(x)) << "the shot did not meet it ahead of the rider";
    // Pushed the shot's way at 0.8 of its chasing speed; the chase may have
    // taken one step off since.
    EXPECT_NEAR(V(pushed, speed_H), kChase * kPushShare, 0.1) << "the shot did not push the pushed enemy its way";
    // The push carries it on the shot's way for a while, once the turn it
    // starts has stood it still for a few frames.
    const double pushedAt = V(pushed, x);
    G().Frames(20);
    EXPECT_GT(V(pushed, x), pushedAt + 10) << "the push did not carry the pushed enemy the shot's way";
    // Up out of its reach; it stays in play, and nothing dies.
    n = 0;
    bool beaten = false, deathSound = false;
    for (; n < kStaysFor && Alive(pushed); ++n) {
        if (n % 40 == 0) Down(kJump);
        if (n % 40 == 10) Up(kJump);
        G().Frames(1);
        deathSound = deathSound || gametest::Sounding(a::kSoundDeathStillEnemy);
        for (const Val& d : All(a::pEnemyDeath)) beaten = beaten || V(d, inheritedObject) == a::kPushedEnemy;
    }
    Up(kJump);
    EXPECT_EQ(n, kStaysFor) << "the pushed enemy left after " << n << " frames" << Where();
    EXPECT_TRUE(Alive(pushed) && IsTrue(F().Of(pushed)[isSpawned])) << "the pushed enemy left play";
    EXPECT_FALSE(beaten) << "the pushed enemy left a death actor";
    EXPECT_FALSE(deathSound) << "the pushed enemy made its death sound";
    EXPECT_FALSE(Dead()) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
