// Knock-outs met by key presses alone. The mounts that leave their rider
// open to harm, ridden into it with a partner to fall back on, on a file
// whose story has opened the heals, both characters playing: stage 20's
// Rivaza runs its rider into the big saw on its ride, and stage 11's free
// Zader is carried into stage 40's first bonus room and walked into the
// harmful pool behind its start; each mount opens with its own sound, and
// the rider is knocked out, its hurt actor standing where the mount held it.
// Two players roaming free walk into that pool together: the second
// knock-out, with both players down, is a death. In stage 38's second bonus
// room the second sinks onto the first riding the pool's Vorido and shares
// it; the rider's hop off leaves the mount to the partner. A Hue shared the
// same way and walked into the harmful pool takes the hit: both are off it.
// A player walked back into that pool's saw leaves a body that drifts
// through the water and hops up once its dive count has run out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using gametest::Sounding;
using kwl::Val;

// The default controls.
constexpr int kLeft = 37, kRight = 39, kDown = 40, kJump = 32;
// The keyboard's second column: A left, D right, K jump.
constexpr int kSecondLeft = 65, kSecondRight = 68, kSecondJump = 75;
constexpr int kPiggyback = 88;  // X
// The players' swimming state.
constexpr double kSwimming = 34;
// Frames the steps may take.
constexpr int kRideFrames = 900, kMoveFrames = 120;

class MountHarm : public gametest::OwnGamePlay {
protected:
    void TearDown() override {
        for (int key : {kLeft, kRight, kDown, kJump, kSecondLeft, kSecondRight, kSecondJump, kPiggyback}) IO_OnKeyUp(key, 0);
        OwnGamePlay::TearDown();
    }
    Val P() { return First(a::kPlayerOne); }
    double Of(const kwl::VarAt& name) { return V(P(), name); }
    bool OnGround() { return IsTrue(F().Of(P())[onGround]); }
    std::string Where() {
        if (!Exists(a::kPlayerOne)) return PlayAt(m_errors);
        return PlayAt(m_errors) + ", first at " + std::to_string(Of(x)) + "," + std::to_string(Of(y)) + " state " +
               std::to_string(Of(state)) + " mount " + std::to_string(Of(state_MOUNT_ID));
    }
    // In stage 11, a jump from the walk left onto the free Zader behind the
    // start; the rider carried into stage 40's first bonus room, settled on
    // its floor.
    void OnTheZaderIntoTheHarmfulPoolsRoom(int32_t room = a::s40b1) {
        ASSERT_TRUE(Exists(a::kZader)) << "no free Zader behind the start";
        IO_OnKeyDown(kLeft, 0, false);
        const bool riding = Until([&] {
            if (Of(x) < 84 && OnGround()) {
                IO_OnKeyDown(kJump, 0, false);
                IO_OnKeyUp(kLeft, 0);
            }
            return Of(state_MOUNT_ID) != -4;
        }, 300);
        IO_OnKeyUp(kLeft, 0);
        IO_OnKeyUp(kJump, 0);
        ASSERT_TRUE(riding) << "the jump never landed on the Zader" << Where();
        ASSERT_EQ(Of(state_MOUNT_ID), a::kZader) << Where();
        ASSERT_TRUE(G().Enter(room)) << Where();
        ASSERT_TRUE(Until([&] { return TakesInput() && OnGround(); }, kMoveFrames)) << Where();
        G().Frames(30);
    }
    // The first stage with the turtle, two players switched on from the
    // pause menu, each on a column of the keyboard, roaming free; then the
    // room by the game's room change, both settled there.
    void BothFreeIn(int32_t room) {
        IntoStageOneWithTheTurtle();
        if (HasFatalFailure()) return;
        ASSERT_EQ(TwoPlayersSwitchedOn(), "") << Where();
        ASSERT_TRUE(Settled()) << Where();
        ASSERT_TRUE(G().Enter(room)) << Where();
        G().Frames(60);
        ASSERT_TRUE(Settled()) << Where();
    }
    // A file with both characters ("0|1") or the first alone ("0|-1"),
    // from the first map into the room.
    void Into(int32_t room, const char* characters) {
        const std::string save = ProgressSave({61}, characters, 1, 61);
        ASSERT_FALSE(save.empty());
        ASSERT_EQ(OnTheFirstMap(WithEntries(save, "game_Events", {{0, "2"}})), "") << Where();
        ASSERT_TRUE(G().Enter(room));
        G().Frames(60);
        ASSERT_TRUE(Until([&] { return TakesInput() && OnGround(); }, kMoveFrames)) << Where();
    }
    void BothInto(int32_t room) {
        Into(room, "0|1");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(BothAlive()) << "both characters play";
    }
    // Holds the direction until a hurt actor stands in for the rider; the
    // rider's height and fall speed on the frame before in y and speedV,
    // and whether the mount's sound was heard on the way.
    bool IntoHarm(int key, int32_t sound, double& y0, double& speedV, bool& heard) {
        IO_OnKeyDown(key, 0, false);
        heard = false;
        const bool struck = Until([&] {
            heard = heard || Sounding(sound);
            if (Exists(a::oPlayer_Damage)) return true;
            y0 = Of(y);
            speedV = Of(speed_V);
            return false;
        }, kRideFrames);
        IO_OnKeyUp(key, 0);
        return struck;
    }
    // The knock-out played out: in one-player play the partner's slot goes
    // down and the partner takes over the struck character; the hurt actor
    // is set up where the rider was struck, and the game plays on with no
    // death and no restart of the stage.
    void ShareThePoolsVorido();
    // In stage 38's second bonus room: into the pool ahead of the start, a
    // stroke up and a drift onto the free Vorido on its bottom. Whether the
    // player got on it.
    bool OntoThePoolsVorido(const Val& who) {
        const double voridoX = V(First(a::oVorido), x);
        IO_OnKeyDown(kRight, 0, false);
        const bool waded =
            Until([&] { return V(who, baseState) == kSwimming && V(who, x) > voridoX - 60; }, 300);
        IO_OnKeyUp(kRight, 0);
        if (!waded) return false;
        IO_OnKeyDown(kJump, 0, false);
        G().Frames(10);
        IO_OnKeyUp(kJump, 0);
        IO_OnKeyDown(kRight, 0, false);
        const bool riding = Until([&] {
            if (V(who, x) > voridoX + 2) IO_OnKeyUp(kRight, 0);
            return V(who, state_MOUNT_ID) == a::oVorido;
        }, 200);
        IO_OnKeyUp(kRight, 0);
        return riding;
    }
    void KnockedOutNotKilled(const Val& body) {
        const int32_t room = G().Room();
        const Val partner = F().Of(P())[otherPlayer];
        EXPECT_TRUE(IsTrue(F().global[g::player_isDead][V(partner, player)])) << "no slot went down";
        ASSERT_TRUE(Until([&] { return V(body, init) == 1; }, 3)) << "the hurt actor was never set up" << Where();
        EXPECT_EQ(V(body, x), V(body, startX)) << "the hurt actor is not where the rider was struck";
        bool died = false;
        G().Frames(1);
        for (int n = 0; n < 120; ++n) {
            G().Frames(1);
            died = died || IsTrue(F().Of(P())[isDead]) || G().Room() != room;
        }
        EXPECT_FALSE(died) << "the knock-out turned into a death" << Where();
    }
};

}  // namespace

// Stage 20, got onto its Rivaza from the start and ridden right on, into the
// big saw on the floor of its ride, the partner following. The mount opens
// with its sound and the hit lands: the rider, with a partner to fall back
// on, is knocked out, not killed. Its hurt actor starts over the rider's
// height less half the partner's, 8 px higher for the Rivaza; the partner
// takes the lead.
TEST_F(MountHarm, TheRivazaRunIntoTheSawKnocksItsRiderOutOntoThePartner) {
    BothInto(a::s20);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oHazard_BigSaw)) << "no saw on the ride";
    IO_OnKeyDown(kJump, 0, false);
    G().Frames(12);
    IO_OnKeyUp(kJump, 0);
    IO_OnKeyDown(kRight, 0, false);
    const bool riding = Until([&] { return Of(state_MOUNT_ID) == a::kRivaza; }, kMoveFrames);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(riding) << "no walk gets on the mount" << Where();
    ASSERT_FALSE(IsTrue(F().Of(P())[mountTransformation])) << "the stage's mount is a transformation";
    const Val partner = F().Of(P())[otherPlayer];
    const double partnerHeight = V(partner, object_Height);
    double y0 = 0, speedV = 0;
    bool heard = false;
    ASSERT_TRUE(IntoHarm(kRight, a::kOpenMountASound, y0, speedV, heard)) << "the saw knocked no one out" << Where();
    EXPECT_TRUE(heard || Sounding(a::kOpenMountASound)) << "the Rivaza did not open with its sound";
    const Val body = First(a::oPlayer_Damage);
    EXPECT_NEAR(V(body, startY), y0 - (partnerHeight * 0.5 - speedV) - 8, 4)
        << "the hurt actor does not start 8 px over the rider" << Where();
    KnockedOutNotKilled(body);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 11's free Zader behind the start, jumped onto with the partner
// following, carried into stage 40's first bonus room and walked back into
// the harmful pool behind its start. The Zader opens with its sound and the
// hit lands: the rider is knocked out, not killed, and its hurt actor starts
// 30 px under where a rider on foot would leave it.
TEST_F(MountHarm, TheZaderWalkedIntoTheHarmfulPoolKnocksItsRiderOutOntoThePartner) {
    BothInto(a::s11);
    if (HasFatalFailure()) return;
    OnTheZaderIntoTheHarmfulPoolsRoom();
    if (HasFatalFailure()) return;
    ASSERT_EQ(Of(state_MOUNT_ID), a::kZader) << "the Zader did not come along" << Where();
    const Val partner = F().Of(P())[otherPlayer];
    const double partnerHeight = V(partner, object_Height);
    double y0 = 0, speedV = 0;
    bool heard = false;
    ASSERT_TRUE(IntoHarm(kLeft, a::kOpenMountBSound, y0, speedV, heard)) << "the pool knocked no one out" << Where();
    EXPECT_TRUE(heard || Sounding(a::kOpenMountBSound)) << "the Zader did not open with its sound";
    const Val body = First(a::oPlayer_Damage);
    EXPECT_NEAR(V(body, startY), y0 - (partnerHeight * 0.5 - speedV) + 30, 4)
        << "the hurt actor does not start 30 px under the rider" << Where();
    KnockedOutNotKilled(body);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The same ride alone: with no partner to fall back on, the hit kills the
// rider, and the death puts the Zader off: loose again, it runs on by
// itself, two pixels a frame the way it goes, flying with no gravity.
TEST_F(MountHarm, TheZaderWhoseLoneRiderDiesInTheHarmfulPoolRunsOnLoose) {
    Into(a::s11, "0|-1");
    if (HasFatalFailure()) return;
    OnTheZaderIntoTheHarmfulPoolsRoom();
    if (HasFatalFailure()) return;
    IO_OnKeyDown(kLeft, 0, false);
    const bool died = Until([&] { return IsTrue(F().Of(P())[isDead]); }, kRideFrames);
    IO_OnKeyUp(kLeft, 0);
    ASSERT_TRUE(died) << "the pool never killed the lone rider" << Where();
    ASSERT_TRUE(Until([&] { return Exists(a::kZader); }, 3)) << "the death left no loose Zader" << Where();
    const Val zader = First(a::kZader);
    // Out of the death's pause, past any turn at the room's edge and once
    // its speed is under its cap: the speed is its run plus what the
    // knock-off gave it, dying away.
    // (A turn's count is taken down after the run's step: the frame after
    // its last is the first run straight.)
    bool straight = false;
    ASSERT_TRUE(Until([&] {
        const bool was = straight;
        straight = V(zader, isTurning) == 0;
        return was && straight && !IsTrue(F().global[g::pause_All]) && V(zader, speed_H) != 0 &&
               std::abs(V(zader, speed_H)) < V(zader, maxSpeed_H);
    }, 240)) << "the loose Zader never ran straight under its cap" << Where();
    EXPECT_GT(V(zader, isRunning), 0) << "the loose Zader does not run";
    const double d = V(zader, speed_H) > 0 ? 1 : -1;
    EXPECT_NEAR(V(zader, speed_H) - V(zader, inherit_Speed_H), 2 * d, 1e-9)
        << "the loose Zader does not run at two pixels a frame";
    EXPECT_GE(V(zader, speed_V), -2);
    EXPECT_LE(V(zader, speed_V), 2);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 11's Zader carried into stage 38's second bonus room, whose pool lies
// ahead of the start: flapped up high over the floor, the screech's lob
// thrown ahead arcs down into the pool, falling faster than its swimming
// cap when it comes in. In the water it falls at that cap, two pixels a
// frame, and no faster; out of the pool's far side it speeds up again.
TEST_F(MountHarm, TheZadersLobFallsIntoThePoolSlowedToItsSwimmingCap) {
    constexpr int kAttack = 90;                 // Z
    constexpr double kHigh = 470, kWaterCap = 2;
    Into(a::s11, "0|-1");
    if (HasFatalFailure()) return;
    OnTheZaderIntoTheHarmfulPoolsRoom(a::s38b2);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Of(state_MOUNT_ID), a::kZader) << "the Zader did not come along" << Where();
    int frame = 0;
    const bool high = Until([&] {
        ++frame;
        if (frame % 12 == 1) IO_OnKeyDown(kJump, 0, false);
        if (frame % 12 == 6) IO_OnKeyUp(kJump, 0);
        return Of(y) < kHigh;
    }, kRideFrames);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(high) << "the flaps never took the Zader up high" << Where();
    IO_OnKeyDown(kAttack, 0, false);
    ASSERT_TRUE(Until([&] { return Exists(a::kBouncingShot); }, 30)) << "the screech threw no lob" << Where();
    IO_OnKeyUp(kAttack, 0);
    const Val lob = First(a::kBouncingShot);
    double entering = 0, fastestIn = 0;
    int inWater = 0;
    const bool out = Until([&] {
        if (!IsTrue(F().Call(fn::instance_exists, lob))) return true;
        if (V(lob, baseState) == kSwimming) {
            ++inWater;
            fastestIn = std::max(fastestIn, V(lob, speed_V));
        } else if (inWater == 0) {
            entering = V(lob, speed_V);
        } else {
            return true;
        }
        return false;
    }, kRideFrames);
    ASSERT_TRUE(out) << "the lob never came out of the pool" << Where();
    ASSERT_GT(inWater, 3) << "the lob never fell through the pool";
    EXPECT_GT(entering, kWaterCap) << "the lob came into the water slower than its cap";
    EXPECT_EQ(fastestIn, kWaterCap) << "the lob in the water does not fall at its cap";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 38's second bonus room alone: into the pool, onto the free Vorido
// on its bottom, and swum straight up, up held, into the thorn hanging just
// over the surface. The Vorido takes the hit and throws its rider, handing
// the loose Vorido the rider's rise; but with its back above the water it
// does not rise out of the pool: the rise is cut, and it stays at the
// surface.
TEST_F(MountHarm, TheVoridoKnockedOffRisingAtTheSurfaceStopsRising) {
    constexpr int kUp = 38;
    constexpr double kSurface = 512;
    Into(a::s38b2, "0|-1");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oVorido)) << "no free Vorido in the pool";
    ASSERT_TRUE(Exists(a::kPoppingHazardA)) << "no thorn over the pool";
    ASSERT_TRUE(OntoThePoolsVorido(P())) << "the player never got on the Vorido" << Where();
    G().Frames(30);
    // Straight up into the thorn.
    double rise = 0;
    IO_OnKeyDown(kUp, 0, false);
    const bool thrown = Until([&] {
        if (Exists(a::oVorido)) return true;
        rise = Of(speed_V);
        return false;
    }, kRideFrames);
    IO_OnKeyUp(kUp, 0);
    ASSERT_TRUE(thrown) << "the swim up never met the thorn" << Where();
    EXPECT_LT(rise, 0) << "the rider was not rising when thrown";
    const Val vorido = First(a::oVorido);
    EXPECT_LT(V(vorido, inherit_Speed_V), -1) << "the loose Vorido was not handed the rider's rise";
    EXPECT_GT(V(vorido, isRunning), 0) << "the loose Vorido does not swim off";
    const double thrownAt = V(vorido, y);
    ASSERT_TRUE(Until([&] { return V(vorido, inherit_Speed_V) == 0 && V(vorido, speed_V) == 0; }, 60))
        << "the loose Vorido's rise was never cut" << Where();
    G().Frames(30);
    EXPECT_GT(V(vorido, y), thrownAt - 4) << "the loose Vorido rose on";
    EXPECT_GT(V(vorido, bbox_bottom), kSurface) << "the loose Vorido rose out of the pool";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Two players roaming free, each on a column of the keyboard (the arrows and
// the letters), walk together from the start of stage 40's first bonus room
// into the harmful pool behind it. The one that reaches it first is knocked
// out and both get a single frame of grace, neither being near an enemy; the
// other, still with a partner to fall back on, is knocked out on the next
// touch: with both players down the knock-out turns into a death, and the
// room starts again with both back. The walk is tried with the second
// player's start a frame or two apart from the first's until the two touches
// come on consecutive frames.

// Stage 38's second bonus room, both characters playing: the first swims
// right through the pool with strokes of jump, over the big saw on its
// bottom at the right end, lands on the floor beyond and walks back left
// into the saw at the pool's edge. Knocked out facing left, its body
// drifts left through the water; once its dive count has run out with
// nothing struck, it hops up in the water, and counts again.
TEST_F(MountHarm, ABodyKnockedOutInThePoolHopsUpOnceItsDiveCountRunsOut) {
    BothInto(a::s38b2);
    if (HasFatalFailure()) return;
    IO_OnKeyDown(kRight, 0, false);
    bool swam = false;
    const bool over = Until([&] {
        const int n = int(ToReal(F().global[g::frameCount_Room]));
        swam = swam || Of(baseState) == kSwimming;
        if (Of(baseState) == kSwimming && n % 12 == 0) IO_OnKeyDown(kJump, 0, false);
        if (n % 12 == 4) IO_OnKeyUp(kJump, 0);
        return Exists(a::oPlayer_Damage) || (Of(x) > 440 && OnGround());
    }, kRideFrames);
    IO_OnKeyUp(kRight, 0);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(over && swam && !Exists(a::oPlayer_Damage)) << "the swim never came over the saw" << Where();
    G().Frames(30);
    IO_OnKeyDown(kLeft, 0, false);
    const bool struck = Until([&] { return Exists(a::oPlayer_Damage); }, kMoveFrames);
    IO_OnKeyUp(kLeft, 0);
    ASSERT_TRUE(struck) << "the walk back never met the saw" << Where();
    const Val body = First(a::oPlayer_Damage);
    const auto there = [&] { return IsTrue(F().Call(fn::instance_exists, body)); };
    // The body's fall: in the water, drifting left; the count starts at
    // 36 and runs down a frame at a time.
    int drifted = 0;
    double hop = 0;
    const bool hopped = Until([&] {
        if (!there()) return true;
        if (V(body, baseState) != kSwimming || V(body, speed_H) >= 0) return false;
        ++drifted;
        if (V(body, state_SWIM_DIVING) == 0 && drifted > 30) {
            hop = V(body, speed_V);
            return true;
        }
        return false;
    }, 240);
    ASSERT_TRUE(hopped && there()) << "the body never drifted out its count in the water" << Where();
    EXPECT_GE(drifted, 36) << "the count ran out early";
    // The hop's -0.7, with this frame's pull of the water on it.
    EXPECT_NEAR(hop, -0.7 + 0.03375, 0.01) << "the body did not hop up";
    EXPECT_EQ(G().Errors(m_errors), "");
}

TEST_F(MountHarm, BothPlayersKnockedOutTogetherEndInADeath) {
    IntoStageOneWithTheTurtle();
    if (HasFatalFailure()) return;
    ASSERT_EQ(TwoPlayersSwitchedOn(), "") << Where();
    ASSERT_TRUE(Settled()) << Where();
    const auto down = [&](int slot) { return IsTrue(F().global[g::player_isDead][slot]); };
    bool together = false, diedOfIt = false, body = false;
    for (int delay : {0, 1, -2, 2, -1, 3}) {
        ASSERT_TRUE(G().Enter(a::s40b1)) << Where();
        ASSERT_TRUE(Until([&] { return TakesInput(); }, kMoveFrames)) << Where();
        ASSERT_TRUE(Settled()) << Where();
        const Val first = First(a::kPlayerOne), second = First(a::kPlayerTwo);
        ASSERT_TRUE(IsTrue(F().Of(first)[isMultiplayer_FreeRoam])) << "the players do not roam free" << Where();
        bool oneDown = false;
        for (int frame = 0; frame < 200 && !oneDown; ++frame) {
            if (frame == std::max(0, -delay)) IO_OnKeyDown(kLeft, 0, false);
            if (frame == std::max(0, delay)) IO_OnKeyDown(kSecondLeft, 0, false);
            G().Frames(1);
            oneDown = down(0) || down(1);
        }
        ASSERT_TRUE(oneDown) << "the pool knocked no one out" << Where();
        G().Frames(1);
        IO_OnKeyUp(kLeft, 0);
        IO_OnKeyUp(kSecondLeft, 0);
        together = down(0) && down(1);
        if (!together) {
            // One knock-out and a death: the room starts again with both back.
            ASSERT_TRUE(Until([&] { return TakesInput() && !down(0) && !down(1); }, kRideFrames))
                << "the players never came back" << Where();
            continue;
        }
        diedOfIt = IsTrue(F().Of(first)[isDead]) || IsTrue(F().Of(second)[isDead]);
        body = Exists(a::oPlayer_Damage);
        break;
    }
    ASSERT_TRUE(together) << "no walk brought both players down on consecutive frames" << Where();
    EXPECT_TRUE(body) << "the first knock-out left no hurt actor";
    EXPECT_TRUE(diedOfIt) << "both players down, yet no one died" << Where();
    ASSERT_TRUE(Until([&] { return G().Room() != a::s40b1; }, kRideFrames)) << "the death never led out" << Where();
    ASSERT_TRUE(Until([&] { return G().Room() == a::s40b1 && TakesInput() && !down(0) && !down(1); }, kRideFrames))
        << "the room did not start again with both players back" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Two players roaming free in stage 38's second bonus room, each on a column
// of the keyboard: the first wades into the pool and sinks onto the free
// Vorido resting on its bottom; the second swims after it and sinks onto
// the rider, sharing the mount, hidden on it as the rider's companion.
void MountHarm::ShareThePoolsVorido() {
    IntoStageOneWithTheTurtle();
    if (HasFatalFailure()) return;
    ASSERT_EQ(TwoPlayersSwitchedOn(), "") << Where();
    ASSERT_TRUE(Settled()) << Where();
    ASSERT_TRUE(G().Enter(a::s38b2)) << Where();
    ASSERT_TRUE(Until([&] { return TakesInput(); }, kMoveFrames)) << Where();
    ASSERT_TRUE(Settled()) << Where();
    const Val first = First(a::kPlayerOne), second = First(a::kPlayerTwo);
    ASSERT_TRUE(IsTrue(F().Of(first)[isMultiplayer_FreeRoam])) << "the players do not roam free" << Where();
    ASSERT_TRUE(Exists(a::oVorido)) << "no free Vorido in the pool";
    // The first: into the pool and onto the Vorido.
    ASSERT_TRUE(OntoThePoolsVorido(first)) << "the first never got on the Vorido" << Where();
    G().Frames(30);
    // The second: after it, a stroke up short of it, a drift over it, and
    // the sink onto the rider.
    IO_OnKeyDown(kSecondRight, 0, false);
    const bool behind = Until([&] { return V(second, x) > V(first, x) - 30; }, 400);
    IO_OnKeyUp(kSecondRight, 0);
    ASSERT_TRUE(behind) << "the second never swam up to the rider" << Where();
    IO_OnKeyDown(kSecondJump, 0, false);
    G().Frames(10);
    IO_OnKeyUp(kSecondJump, 0);
    const bool shared = Until([&] {
        if (V(second, x) < V(first, x) - 2) IO_OnKeyDown(kSecondRight, 0, false);
        else IO_OnKeyUp(kSecondRight, 0);
        return V(second, state_MOUNT_ID) == a::oVorido;
    }, 200);
    IO_OnKeyUp(kSecondRight, 0);
    ASSERT_TRUE(shared) << "the second never came onto the shared mount" << Where();
    ASSERT_TRUE(IsTrue(F().Of(second)[isCompanion])) << "the second is no companion on the mount";
    ASSERT_FALSE(IsTrue(F().Of(second)[isPlayer]));
    ASSERT_TRUE(Until([&] { return !IsTrue(F().Of(second)[visible]) && TakesInput(); }, 30))
        << "the partner on the mount is not hidden" << Where();
    G().Frames(10);
}

// The Vorido of stage 38's second bonus room shared by two players. The
// rider hops off with the piggyback button: the hidden partner takes the
// Vorido over and the lead back, shown again, and no free Vorido is left in
// the pool.
TEST_F(MountHarm, TheRiderHoppingOffASharedVoridoLeavesItToThePartner) {
    ShareThePoolsVorido();
    if (HasFatalFailure()) return;
    const Val first = First(a::kPlayerOne), second = First(a::kPlayerTwo);
    // Off with the piggyback button.
    IO_OnKeyDown(kPiggyback, 0, false);
    G().Frames(1);
    IO_OnKeyUp(kPiggyback, 0);
    EXPECT_EQ(V(first, state_MOUNT_ID), -4) << "the piggyback button did not get the rider off" << Where();
    EXPECT_EQ(V(second, state_MOUNT_ID), a::oVorido) << "the partner did not take the Vorido over";
    EXPECT_TRUE(IsTrue(F().Of(second)[isPlayer])) << "the partner did not take the lead back";
    EXPECT_FALSE(Exists(a::oVorido)) << "a free Vorido was left in the pool";
    G().Frames(2);
    EXPECT_FALSE(IsTrue(F().Of(second)[isCompanion])) << "the partner stays a companion";
    EXPECT_TRUE(IsTrue(F().Of(second)[visible])) << "the partner on the Vorido stays hidden";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Two players roaming free, each on a column of the keyboard: in stage 16
// the first rides the Hue its statue lets out, and the second jumps and is
// steered down onto the rider, sharing the mount, hidden on it as the
// rider's companion. Both are carried into stage 40's first bonus room and
// walked back into the harmful pool behind its start. The Hue takes the hit
// and runs off: the rider is knocked off it, and the hidden partner, on foot
// as well, takes the lead back and shows again.
TEST_F(MountHarm, AHitOnASharedHueGivesTheHiddenPartnerTheLeadBackOnFoot) {
    BothFreeIn(a::s16);
    if (HasFatalFailure()) return;
    ASSERT_EQ(RideTheStatuesHue(), "") << Where();
    {
        const Val first = First(a::kPlayerOne), second = First(a::kPlayerTwo);
        ASSERT_TRUE(Until([&] { return TakesInput() && IsTrue(F().Of(first)[onGround]); }, kMoveFrames)) << Where();
        IO_OnKeyDown(kSecondRight, 0, false);
        const bool behind = Until([&] { return V(second, x) > V(first, x) - 30; }, 600);
        IO_OnKeyUp(kSecondRight, 0);
        ASSERT_TRUE(behind) << "the second never walked up to the rider" << Where();
        ASSERT_TRUE(Until([&] { return V(second, speed_H) == 0; }, kMoveFrames)) << Where();
        // A jump, steered box over box onto the rider.
        IO_OnKeyDown(kSecondJump, 0, false);
        int frame = 0;
        const bool shared = Until([&] {
            if (++frame == 14) IO_OnKeyUp(kSecondJump, 0);
            const double gap = (V(second, bbox_left) + V(second, bbox_right)) / 2 -
                               (V(first, bbox_left) + V(first, bbox_right)) / 2;
            if (gap < -2) IO_OnKeyDown(kSecondRight, 0, false); else IO_OnKeyUp(kSecondRight, 0);
            if (gap > 2) IO_OnKeyDown(kSecondLeft, 0, false); else IO_OnKeyUp(kSecondLeft, 0);
            return V(second, state_MOUNT_ID) == a::kZiv;
        }, kMoveFrames);
        for (int key : {kSecondJump, kSecondLeft, kSecondRight}) IO_OnKeyUp(key, 0);
        ASSERT_TRUE(shared) << "the second never came down onto the shared mount" << Where();
        ASSERT_TRUE(IsTrue(F().Of(second)[isCompanion])) << "the second is no companion on the mount";
    }
    ASSERT_TRUE(G().Enter(a::s40b1)) << Where();
    ASSERT_TRUE(Until([&] { return TakesInput(); }, kMoveFrames)) << Where();
    G().Frames(30);
    const Val first = First(a::kPlayerOne), second = First(a::kPlayerTwo);
    ASSERT_EQ(V(first, state_MOUNT_ID), a::kZiv) << "the Hue did not come along" << Where();
    ASSERT_EQ(V(second, state_MOUNT_ID), a::kZiv) << "the partner did not come along on the Hue" << Where();
    ASSERT_FALSE(IsTrue(F().Of(second)[visible])) << "the partner on the Hue is not hidden";
    IO_OnKeyDown(kLeft, 0, false);
    const bool off = Until([&] { return V(first, state_MOUNT_ID) == -4; }, 400);
    IO_OnKeyUp(kLeft, 0);
    ASSERT_TRUE(off) << "the pool never knocked the rider off" << Where();
    EXPECT_EQ(V(second, state_MOUNT_ID), -4) << "the partner kept the Hue";
    EXPECT_TRUE(IsTrue(F().Of(second)[isPlayer])) << "the partner did not take the lead back";
    ASSERT_TRUE(Exists(a::kZiv)) << "no Hue was left behind";
    EXPECT_EQ(V(First(a::kZiv), isRunning), 2) << "the Hue does not run off";
    EXPECT_FALSE(IsTrue(F().Of(first)[isDead])) << "the hit reached the rider";
    // Once the hit's pause is over the partner plays on its own.
    EXPECT_TRUE(Until([&] { return !IsTrue(F().Of(second)[isCompanion]) && !IsTrue(F().global[g::pause_All]); },
                      kMoveFrames)) << "the partner stays a companion" << Where();
    // Shown again, blinking through its grace.
    EXPECT_TRUE(Until([&] { return IsTrue(F().Of(second)[visible]); }, 4)) << "the partner stays hidden";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Two players roaming free, each on a column of the keyboard: in stage 11
// the first jumps onto the free Zader behind the start; both are carried
// into stage 40's first bonus room and the rider is walked back into the
// harmful pool. The Zader opens with its sound and the rider, with its
// partner playing, is knocked out, not killed; roaming free, it loses the
// Zader on the hit, so it comes back on foot.
TEST_F(MountHarm, TheZaderRiddenIntoThePoolInFreeRoamIsLostToItsKnockedOutRider) {
    BothFreeIn(a::s11);
    if (HasFatalFailure()) return;
    OnTheZaderIntoTheHarmfulPoolsRoom();
    if (HasFatalFailure()) return;
    const Val first = P();
    ASSERT_TRUE(IsTrue(F().Of(first)[isMultiplayer_FreeRoam])) << "the players do not roam free" << Where();
    ASSERT_EQ(Of(state_MOUNT_ID), a::kZader) << "the Zader did not come along" << Where();
    const int slot = static_cast<int>(Of(player));
    double y0 = 0, speedV = 0;
    bool heard = false;
    ASSERT_TRUE(IntoHarm(kLeft, a::kOpenMountBSound, y0, speedV, heard)) << "the pool knocked no one out" << Where();
    EXPECT_TRUE(heard || Sounding(a::kOpenMountBSound)) << "the Zader did not open with its sound";
    EXPECT_TRUE(IsTrue(F().global[g::player_isDead][slot])) << "the rider's slot did not go down";
    EXPECT_EQ(V(first, state_MOUNT_ID), -4) << "the knocked-out rider kept the Zader" << Where();
    EXPECT_EQ(ToReal(F().global[g::player_MountID][slot][0]), -4) << "the slot still holds the Zader";
    const Val body = First(a::oPlayer_Damage);
    ASSERT_TRUE(Until([&] { return V(body, init) == 1; }, 3)) << "the hurt actor was never set up" << Where();
    bool died = false;
    for (int n = 0; n < 120; ++n) {
        G().Frames(1);
        died = died || IsTrue(F().Of(first)[isDead]) || G().Room() != a::s40b1;
    }
    EXPECT_FALSE(died) << "the knock-out turned into a death" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}
