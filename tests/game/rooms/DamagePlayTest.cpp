// The player hurt and its shots striking, in the mount stages, by key
// presses alone. Each stage is entered from the first map, as a player
// comes to it, by the game's own room change, which puts its mount on as a
// transformation; behind each start stands what a rider turned back meets.
// In stage 46 the Vorido's dash strikes the minchi on the water's floor face
// on and defeats it, and its burst struck into the
// minchi starts again strong, while a burst that meets the minchi at the
// rider's back is only its touch, which the Vorido takes. In stage 49 the
// Rirar's attack shot flies at the minchi walking there and defeats it, and
// pops, and past the stage's bell
// it pops on a thorn; with the minchi gone, its shots burst on the block
// behind the start, the tag-team spout leaving its standing spout there and
// cutting the rider's wait for the next one short; in its bonus room the
// shot breaks the crate behind the start where the spout only bursts; in
// stage 45 Zader's lob, lobbed from ahead, falls
// onto the minchi and bounces back, and the minchi's touch on Zader costs
// one of the shared health points (the rider, hit, stays mounted and is spared a
// while), and the touch that finds no point left kills it and starts the
// stage again with both points back; in stage 47 Ziv's rider runs into the
// big saw, with the saw's sound, and pays a point for it; struck with its
// tongue out, it loses the tongue with the hit. In stage 20,
// ridden on its Rivaza as a plain mount, the running head breaks a wall,
// and a saw throws the rider, who dies of it alone. In stage 49's bonus
// room the Rirar's shot, past the attack wheel, strikes an attack pillar's
// platform, which rises. On foot, the first stage's pit behind its start
// takes a player who walks into it below the kill plane, and stage 32's kill
// zone behind its start one who walks into it on the floor; each stage
// starts again. In stage 17 a big saw turns in the mouth of its first bonus
// warp: a player on its own who jumps into the warp dies there, and the
// warp closes the screen on the failure card, leads nowhere, and the stage
// starts again. In stage 10's first bonus room a player stopped under a
// minchi raised on a slope piece meets only the bottom strip of its box,
// and is not hurt.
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
constexpr int kLeft = 37, kRight = 39, kDown = 40;
constexpr int kAttack = 90;  // Z
constexpr int kTagTeam = 67;  // C
// Frames a walk back to what stands behind the start may take, and a death
// until the stage has started again.
constexpr int kWalkFrames = 120, kRestartFrames = 400;
// The right edge of the mount stages' left wall.
constexpr double kLeftWall = 16;
// The intro: the event its hatched egg sets, the scene step from which the
// egg's prompt shows, and the frames it may take.
constexpr int kHatchedEvent = 10;
constexpr double kEggPromptStep = 120;
constexpr int kIntroFrames = 1200;

class DamagePlay : public gametest::StagePlay {
protected:
    void TearDown() override {
        for (int key : {kAttack, kTagTeam, kLeft, kRight, int(kJumpKey)}) IO_OnKeyUp(key, 0);
        StagePlay::TearDown();
    }
    Val Rider() { return First(a::kPlayerOne); }
    double R(const kwl::VarAt& name) { return V(Rider(), name); }
    double HP() { return ToReal(F().global[g::player_HP]); }
    bool Dead() { return Exists(a::kPlayerOne) && IsTrue(F().Of(Rider())[isDead]); }
    bool Alive(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
    // Starts the stage afresh and lets its entry put the mount on.
    void EnterMounted(int32_t room, int32_t mount) {
        ASSERT_EQ(EnteredFromTheFirstMap(room), "") << Where();
        ASSERT_TRUE(Until([&] { return TakesInput() && R(state_MOUNT_ID) == mount && IsTrue(F().Of(Rider())[onGround]); },
                          120))
            << "the stage's mount was not put on" << Where();
    }
    // Holds left until the touch behind the start has cost a point or
    // killed; the health before it in `before`. Whether it came.
    bool BackIntoIt(double& before) {
        before = HP();
        IO_OnKeyDown(kLeft, 0, false);
        const bool hurt = Until([&] { return Dead() || HP() < before; }, kWalkFrames);
        IO_OnKeyUp(kLeft, 0);
        return hurt;
    }
    // After a touch at no point left: the stage starts again, the rider
    // back on its mount, alive, with both points.
    void StartsAgain(int32_t room, int32_t mount) {
        ASSERT_TRUE(Dead());
        ASSERT_TRUE(Until([&] { return G().Room() == room && Exists(a::kPlayerOne) && !Dead() &&
                                       R(state_MOUNT_ID) == mount && TakesInput(); },
                          kRestartFrames))
            << "the stage did not start again" << Where();
        EXPECT_EQ(HP(), 2) << "the stage started again without both points";
    }
    // The touch behind the start, met until it costs a point with the rider
    // left alive: a rider that came in with no point to spare dies of the
    // first and meets it again in the stage started afresh.
    void HurtOnce(int32_t room, int32_t mount, double& before) {
        ASSERT_TRUE(BackIntoIt(before)) << "nothing behind the start hurt the rider" << Where();
        if (!Dead()) return;
        EXPECT_LE(before, 1) << "a touch killed a rider with a point to spare";
        StartsAgain(room, mount);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(BackIntoIt(before)) << "nothing behind the start hurt the rider again" << Where();
        ASSERT_FALSE(Dead()) << "a touch at full health killed" << Where();
    }
    // A tap of left turns the standing rider back; whether it then faces
    // left at rest.
    bool TurnBack() {
        IO_OnKeyDown(kLeft, 0, false);
        G().Frames(2);
        IO_OnKeyUp(kLeft, 0);
        return Until([&] { return R(object_Direction) < 0 && R(speed_H) == 0; }, 20);
    }
    // The Rirar's wait after a shot is over and no spout of its own flies.
    bool ReadyToShoot() { return Until([&] { return R(wasGliding) == 0 && R(tracker_WaterSpout) == -4; }, 60); }
    std::string Where() {
        if (!Exists(a::kPlayerOne)) return PlayAt(m_errors);
        return PlayAt(m_errors) + ", state " + std::to_string(R(state)) + ", mount " +
               std::to_string(R(state_MOUNT_ID)) + ", health " + std::to_string(HP());
    }
};

// Stage 46, swum on the Vorido: turned back to the minchi walking on the
// water's floor behind the start, a full charge let go dashes into it. The
// dash strikes it face on: the minchi is defeated and gone, and the strike
// shows its impact with the rider unhurt.
TEST_F(DamagePlay, TheVoridosDashDefeatsTheMinchiBehindTheStart) {
    ASSERT_EQ(EnteredFromTheFirstMap(a::s46), "") << Where();
    ASSERT_TRUE(Until([&] { return TakesInput() && R(state_MOUNT_ID) == a::oVorido; }, 120))
        << "the stage's mount was not put on" << Where();
    ASSERT_TRUE(Exists(a::oMinchi)) << "no minchi behind the start";
    const Val minchi = First(a::oMinchi);
    ASSERT_LT(V(minchi, x), R(x));
    const double health = HP();
    IO_OnKeyDown(kLeft, 0, false);
    ASSERT_TRUE(Until([&] { return R(object_Direction) == -1; }, 20)) << "the rider did not turn back" << Where();
    IO_OnKeyUp(kLeft, 0);
    // Down to the floor the minchi walks on, held through the dash.
    IO_OnKeyDown(kDown, 0, false);
    ASSERT_TRUE(Until([&] { return R(bbox_bottom) > V(minchi, bbox_top) + 4; }, 120))
        << "the rider never sank to the minchi's height" << Where();
    IO_OnKeyDown(kTagTeam, 0, false);
    ASSERT_TRUE(Until([&] { return R(object_Sprite) == 2; }, 80)) << "the charge never got full" << Where();
    IO_OnKeyUp(kTagTeam, 0);
    ASSERT_TRUE(Until([&] { return R(substate_ATTACK) == 36; }, 4)) << "no dash" << Where();
    bool impact = false;
    const bool defeated = Until([&] {
        const int n = int(ToReal(F().Call(fn::instance_number, Obj(a::oEffect))));
        for (int k = 0; k < n; ++k) {
            impact = impact || V(F().Call(fn::instance_find, Obj(a::oEffect), k), sprite_index) == a::kSparkSprite;
        }
        return !Alive(minchi);
    }, 120);
    IO_OnKeyUp(kDown, 0);
    ASSERT_TRUE(defeated) << "the dash never defeated the minchi" << Where();
    EXPECT_TRUE(impact) << "the strike showed no impact";
    EXPECT_EQ(HP(), health) << "the strike hurt the rider";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 46, swum on the Vorido: turned back and sunk to the minchi's height,
// the rider swims up close to it and attacks. The dolphin burst strikes it,
// and a strike in the middle of the burst starts it again at its strong
// pace: the run's push grows from 2.5 to 6.5 times the attack's cap, along
// the facing.
TEST_F(DamagePlay, TheVoridosBurstIntoTheMinchiStartsItAgainStrong) {
    constexpr double kBurst = 35;
    ASSERT_EQ(EnteredFromTheFirstMap(a::s46), "") << Where();
    ASSERT_TRUE(Until([&] { return TakesInput() && R(state_MOUNT_ID) == a::oVorido; }, 120))
        << "the stage's mount was not put on" << Where();
    ASSERT_TRUE(Exists(a::oMinchi)) << "no minchi behind the start";
    const Val minchi = First(a::oMinchi);
    IO_OnKeyDown(kDown, 0, false);
    ASSERT_TRUE(Until([&] { return R(bbox_bottom) > V(minchi, bbox_top) + 4; }, 120))
        << "the rider never sank to the minchi's height" << Where();
    IO_OnKeyDown(kLeft, 0, false);
    const bool close = Until([&] { return R(bbox_left) < V(minchi, bbox_right) + 24; }, 300);
    IO_OnKeyUp(kLeft, 0);
    ASSERT_TRUE(close) << "the swim never came up to the minchi" << Where();
    ASSERT_EQ(R(object_Direction), -1) << Where();
    const double cap = R(accel_Attack_Max);
    IO_OnKeyDown(kAttack, 0, false);
    ASSERT_TRUE(Until([&] { return R(substate_ATTACK) == kBurst; }, 4)) << "no burst" << Where();
    const double burst = R(accel_Run);
    double strongest = 0;
    const bool struck = Until([&] {
        strongest = std::min(strongest, R(accel_Run));
        return !Alive(minchi) || R(substate_ATTACK) != kBurst;
    }, 60);
    IO_OnKeyUp(kAttack, 0);
    IO_OnKeyUp(kDown, 0);
    ASSERT_TRUE(struck && !Alive(minchi)) << "the burst never struck the minchi" << Where();
    EXPECT_NEAR(burst, -2.5 * cap, 0.3 * cap) << "the burst did not start at its plain pace" << Where();
    EXPECT_LT(strongest, -5.5 * cap) << "the strike did not start the burst again strong (push " << strongest
                                     << ")" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 46, swum on the Vorido: risen clear of the minchi walking on the
// water's floor behind the start, the rider swims back over it, turns to
// face away and sinks onto it, bursting as it comes down. The burst meets
// the minchi at the rider's back: an attack on the Vorido strikes only what
// lies ahead, so the minchi is not struck but touches the rider, whose
// Vorido takes the touch (the rider stays mounted, with the touch's grace),
// and the minchi lives on.
TEST_F(DamagePlay, TheVoridosBurstMeetingTheMinchiAtItsBackIsATouchNotAStrike) {
    constexpr int kUp = 38;
    constexpr double kBurst = 35, kOverTheMinchi = 8;
    ASSERT_EQ(EnteredFromTheFirstMap(a::s46), "") << Where();
    ASSERT_TRUE(Until([&] { return TakesInput() && R(state_MOUNT_ID) == a::oVorido; }, 120))
        << "the stage's mount was not put on" << Where();
    ASSERT_TRUE(Exists(a::oMinchi)) << "no minchi behind the start";
    const Val minchi = First(a::oMinchi);
    IO_OnKeyDown(kUp, 0, false);
    const bool risen = Until([&] { return R(bbox_bottom) < V(minchi, bbox_top) - 24; }, 200);
    IO_OnKeyUp(kUp, 0);
    ASSERT_TRUE(risen) << "the rider never rose clear of the minchi" << Where();
    // Back over the minchi; let go, the swim drifts on a little and stops
    // with the rider's x just right of the minchi's.
    IO_OnKeyDown(kLeft, 0, false);
    const bool over = Until([&] { return R(x) <= V(minchi, x) + 40; }, 300);
    IO_OnKeyUp(kLeft, 0);
    ASSERT_TRUE(over) << "the swim never came back over the minchi" << Where();
    ASSERT_TRUE(Until([&] { return std::abs(R(speed_H)) < 0.05; }, 120)) << Where();
    IO_OnKeyDown(kRight, 0, false);
    G().Frames(2);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(Until([&] { return R(object_Direction) == 1 && std::abs(R(speed_H)) < 0.05; }, 60))
        << "the rider did not turn away" << Where();
    ASSERT_GT(R(x), V(minchi, x)) << "the minchi is not at the rider's back" << Where();
    ASSERT_LT(R(bbox_left), V(minchi, bbox_right) - kOverTheMinchi) << "the rider is not over the minchi" << Where();
    // Down onto it, the burst started just before the two meet.
    IO_OnKeyDown(kDown, 0, false);
    const bool down = Until([&] { return R(bbox_bottom) >= V(minchi, bbox_top) - 1; }, 120);
    ASSERT_TRUE(down) << "the rider never sank to the minchi" << Where();
    IO_OnKeyDown(kAttack, 0, false);
    ASSERT_TRUE(Until([&] { return R(substate_ATTACK) == kBurst; }, 4)) << "no burst" << Where();
    const bool touched = Until([&] { return R(invincibility) > 1 || !Alive(minchi); }, 30);
    IO_OnKeyUp(kAttack, 0);
    IO_OnKeyUp(kDown, 0);
    ASSERT_TRUE(touched) << "the burst never met the minchi" << Where();
    EXPECT_TRUE(Alive(minchi)) << "the burst struck the minchi at the rider's back";
    EXPECT_EQ(R(state_MOUNT_ID), a::oVorido) << "the touch unseated the rider" << Where();
    G().Frames(20);
    EXPECT_TRUE(Alive(minchi)) << "the minchi did not live on";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 49, ridden on the Rirar: turned back to the minchi walking behind
// the start, the attack shoots the Rirar's shot at it. The shot flies into
// it: the minchi is defeated and gone, and the shot pops there, with its
// pop and its sound.
TEST_F(DamagePlay, TheRirarsShotDefeatsTheMinchiBehindTheStartAndPops) {
    EnterMounted(a::s49, a::kRirar);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oMinchi)) << "no minchi behind the start";
    const Val minchi = First(a::oMinchi);
    ASSERT_LT(V(minchi, x), R(x));
    IO_OnKeyDown(kLeft, 0, false);
    G().Frames(2);
    IO_OnKeyUp(kLeft, 0);
    ASSERT_TRUE(Until([&] { return !IsTrue(F().Of(Rider())[object_Direction]) && R(speed_H) == 0; }, 20))
        << "the rider did not turn back" << Where();
    IO_OnKeyDown(kAttack, 0, false);
    ASSERT_TRUE(Until([&] { return Exists(a::kFallingShot); }, 10)) << "the attack shot nothing" << Where();
    IO_OnKeyUp(kAttack, 0);
    const Val shot = First(a::kFallingShot);
    EXPECT_LT(V(shot, speed_H), 0) << "the shot flies away from the minchi";
    ASSERT_TRUE(Until([&] { return !Alive(minchi); }, 40)) << "the shot never defeated the minchi" << Where();
    // The hit holds the shot a frame, and it pops.
    EXPECT_TRUE(Until([&] { return !Alive(shot); }, 3)) << "the shot flew on through the minchi";
    EXPECT_TRUE(Sounding(a::kPopSound)) << "the shot popped without its sound";
    bool popped = false;
    const int n = int(ToReal(F().Call(fn::instance_number, Obj(a::oEffect))));
    for (int k = 0; k < n; ++k) {
        const Val e = F().Call(fn::instance_find, Obj(a::oEffect), k);
        popped = popped || V(e, sprite_index) == a::kPopSprite;
    }
    EXPECT_TRUE(popped) << "the shot left no pop";
    EXPECT_EQ(R(state_MOUNT_ID), a::kRirar);
    EXPECT_FALSE(Dead());
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 49 again: once the minchi behind the start is gone, the Rirar's
// shots fly on at the block it stood by. Each bursts on the block's face,
// stuck in it, instead of passing through the block and the wall: the
// attack shot pops there with its sound; the tag-team spout leaves its
// standing spout there, and its burst cuts the rider's wait for the next
// spout short, to 6 frames.
TEST_F(DamagePlay, TheRirarsShotsBurstOnTheBlockBehindTheStart) {
    EnterMounted(a::s49, a::kRirar);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oMinchi)) << "no minchi behind the start";
    const Val minchi = First(a::oMinchi);
    ASSERT_TRUE(TurnBack()) << "the rider did not turn back" << Where();
    IO_OnKeyDown(kAttack, 0, false);
    G().Frames(1);
    IO_OnKeyUp(kAttack, 0);
    ASSERT_TRUE(Until([&] { return !Alive(minchi); }, 40)) << "the shot never defeated the minchi" << Where();
    ASSERT_TRUE(Until([&] { return !Exists(a::kFallingShot); }, 5)) << Where();

    // The block the minchi stood by: behind the start, off the wall, and as
    // high as the shots fly.
    Val block = -4.0;
    for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::pCollision_Solid)))); k < n; ++k) {
        const Val solid = F().Call(fn::instance_find, Obj(a::pCollision_Solid), k);
        if (V(solid, bbox_right) > kLeftWall && V(solid, bbox_right) < R(bbox_left) &&
            V(solid, bbox_bottom) <= R(bbox_bottom) + 1) {
            block = solid;
        }
    }
    ASSERT_NE(ToReal(block), -4) << "no block behind the start";
    const double face = V(block, bbox_right);
    ASSERT_LT(V(block, bbox_top), R(bbox_top));

    // Fires with the key until the kind flies; its last place seen and the
    // frames it flew.
    auto fly = [&](int key, int32_t kind, double& last, int& frames) {
        IO_OnKeyDown(key, 0, false);
        const bool shot = Until([&] { return Exists(kind); }, 30);
        IO_OnKeyUp(key, 0);
        if (!shot) return false;
        const Val it = First(kind);
        frames = 0;
        last = V(it, x);
        return Until([&] {
            if (!Alive(it)) return true;
            last = V(it, x);
            ++frames;
            return false;
        }, 120);
    };
    double last = 0;
    int frames = 0;
    ASSERT_TRUE(ReadyToShoot()) << Where();
    ASSERT_TRUE(fly(kAttack, a::kFallingShot, last, frames)) << "no attack shot, or it never stopped" << Where();
    EXPECT_GT(last, face - 8) << "the shot flew on into the block";
    EXPECT_TRUE(Sounding(a::kPopSound)) << "the shot did not pop";

    ASSERT_TRUE(ReadyToShoot()) << Where();
    ASSERT_EQ(ToReal(F().Call(fn::instance_number, Obj(a::oWaterSpout))), 0);
    ASSERT_TRUE(fly(kTagTeam, a::kTagTeamSpout, last, frames)) << "no tag-team spout, or it never stopped" << Where();
    EXPECT_GT(last, face - 8) << "the spout flew on into the block";
    ASSERT_TRUE(Exists(a::oWaterSpout)) << "the spout left no standing spout" << Where();
    EXPECT_NEAR(V(First(a::oWaterSpout), x), last, 4);
    EXPECT_LT(frames, 30);
    EXPECT_EQ(R(wasGliding), 6) << "the burst did not cut the wait for the next spout short";
    EXPECT_FALSE(Dead());
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Behind the start of stage 49's bonus room a crate stands on the floor.
// The Rirar turned back shoots its tag-team spout at it: the spout bursts
// on the crate and leaves it whole, for a spout breaks nothing. Its attack
// shot then breaks the crate.
TEST_F(DamagePlay, TheRirarsShotBreaksTheCrateBehindTheBonusRoomsStartWhereItsSpoutBursts) {
    EnterMounted(a::s49b1, a::kRirar);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::pCrate)) << "no crate behind the start";
    const Val crate = First(a::pCrate);
    ASSERT_LT(V(crate, bbox_right), R(bbox_left));
    ASSERT_TRUE(TurnBack()) << "the rider did not turn back" << Where();

    ASSERT_TRUE(ReadyToShoot()) << Where();
    IO_OnKeyDown(kTagTeam, 0, false);
    ASSERT_TRUE(Until([&] { return Exists(a::kTagTeamSpout); }, 30)) << "no tag-team spout" << Where();
    IO_OnKeyUp(kTagTeam, 0);
    const Val spout = First(a::kTagTeamSpout);
    double left = V(spout, bbox_left);
    ASSERT_TRUE(Until([&] {
        if (!Alive(spout)) return true;
        left = V(spout, bbox_left);
        return false;
    }, 60)) << "the spout never stopped" << Where();
    EXPECT_LE(left, V(crate, bbox_right) + 4) << "the spout stopped short of the crate";
    EXPECT_GE(left, V(crate, bbox_left)) << "the spout flew on past the crate";
    G().Frames(5);
    EXPECT_TRUE(Alive(crate)) << "the spout broke the crate";

    ASSERT_TRUE(ReadyToShoot()) << Where();
    IO_OnKeyDown(kAttack, 0, false);
    ASSERT_TRUE(Until([&] { return Exists(a::kFallingShot); }, 10)) << "the attack shot nothing" << Where();
    IO_OnKeyUp(kAttack, 0);
    EXPECT_TRUE(Until([&] { return !Alive(crate); }, 40)) << "the shot did not break the crate" << Where();
    EXPECT_FALSE(Dead());
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 45, flown as Zader: the minchi behind the start touches the rider.
// With a point to spare the touch costs one: the rider stays on Zader,
// alive, and is spared further hits a while. The touch that finds no point
// left kills, and the stage starts again with both points back.
TEST_F(DamagePlay, TouchesOnZaderCostItsSharedHealthAndTheLastKills) {
    EnterMounted(a::s45, a::kZader);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oMinchi)) << "no minchi behind the start";
    double before = 0;
    HurtOnce(a::s45, a::kZader, before);
    if (HasFatalFailure()) return;
    EXPECT_EQ(HP(), before - 1) << "the touch did not cost one point";
    EXPECT_EQ(R(state_MOUNT_ID), a::kZader) << "the hit rider lost its mount";
    EXPECT_GT(R(invincibility), 0) << "the hit rider is not spared";
    EXPECT_TRUE(IsTrue(F().Of(Rider())[isPlayer]));

    // Spared, it passes the minchi without a cost; once the grace is over,
    // back into it until no point is left, the last touch kills.
    ASSERT_TRUE(Until([&] { return R(invincibility) == 0; }, 200)) << "the grace never ended" << Where();
    while (HP() > 0 && !Dead()) {
        const double had = HP();
        IO_OnKeyDown(kRight, 0, false);
        G().Frames(20);
        IO_OnKeyUp(kRight, 0);
        ASSERT_TRUE(BackIntoIt(before)) << "the minchi no longer hurts" << Where();
        if (!Dead()) {
            ASSERT_EQ(HP(), had - 1) << Where();
            ASSERT_TRUE(Until([&] { return R(invincibility) == 0; }, 200)) << Where();
        }
    }
    if (!Dead()) {
        ASSERT_TRUE(BackIntoIt(before)) << "the minchi no longer hurts" << Where();
    }
    EXPECT_EQ(HP(), 0);
    StartsAgain(a::s45, a::kZader);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 45, flown as Zader: the screech's lob rises and falls on its arc,
// so it needs room to come down: from a short flight ahead of the start,
// turned back on the floor, the lob comes down onto the minchi standing
// behind the start and defeats it. The hit throws the lob back up the way it came, a
// third slower, with the bounce's sound, and from then on it spins faster
// in a mid grey, hitting nothing more.
TEST_F(DamagePlay, TheZadersLobFallsOntoTheMinchiBehindTheStartAndBouncesBack) {
    EnterMounted(a::s45, a::kZader);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oMinchi)) << "no minchi behind the start";
    const Val minchi = First(a::oMinchi);
    // Ahead along the floor, to a stop, then turned back to face the minchi.
    IO_OnKeyDown(kRight, 0, false);
    ASSERT_TRUE(Until([&] { return R(x) >= V(minchi, x) + 110; }, kWalkFrames)) << "no flight ahead" << Where();
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(Until([&] { return R(speed_H) == 0; }, kWalkFrames)) << "the rider never stopped" << Where();
    IO_OnKeyDown(kLeft, 0, false);
    G().Frames(2);
    IO_OnKeyUp(kLeft, 0);
    ASSERT_TRUE(Until([&] { return R(object_Direction) == -1 && R(isTurning) == 0; }, 30))
        << "the rider did not turn back" << Where();
    ASSERT_GT(R(x), V(minchi, x) + 100) << "the turn carried the rider back" << Where();
    IO_OnKeyDown(kAttack, 0, false);
    ASSERT_TRUE(Until([&] { return Exists(a::kBouncingShot); }, 30)) << "the screech threw no lob" << Where();
    IO_OnKeyUp(kAttack, 0);
    const Val lob = First(a::kBouncingShot);
    EXPECT_LT(V(lob, speed_H), 0) << "the lob flies away from the minchi";
    EXPECT_LT(V(lob, speed_V), 0) << "the lob was not thrown upward";
    double speedBefore = 0;
    double blendBefore = 0;
    double spinBefore = 0;
    const bool hit = Until([&] {
        if (!Alive(lob)) return true;
        if (V(lob, collisionPause) > 0) return true;
        speedBefore = V(lob, speed_H);
        blendBefore = V(lob, image_blend);
        spinBefore = V(lob, image_speed);
        return false;
    }, 60);
    ASSERT_TRUE(hit && Alive(lob)) << "the lob left without hitting anything" << Where();
    EXPECT_TRUE(Until([&] { return !Alive(minchi); }, 3)) << "the lob's hit spared the minchi" << Where();
    EXPECT_TRUE(Sounding(a::kSoundShotBounce)) << "the lob bounced without its sound";
    EXPECT_NEAR(V(lob, speed_H), speedBefore * -0.66, 1e-6) << "the lob did not bounce back a third slower";
    // Thrown up again at the hit, then falling by its share of gravity.
    EXPECT_LT(V(lob, speed_V), 0) << "the lob was not thrown up by the hit";
    const Val grey = F().Call(fn::make_colour_hsv, 0, 0, 125);
    G().Frames(1);
    ASSERT_TRUE(Alive(lob));
    EXPECT_EQ(V(lob, image_blend), ToReal(grey)) << "the hit lob is not greyed";
    EXPECT_NE(blendBefore, ToReal(grey));
    EXPECT_GT(V(lob, image_speed), spinBefore) << "the hit lob does not spin faster";
    EXPECT_GT(V(lob, speed_H), 0) << "the hit lob turned again";
    EXPECT_EQ(R(state_MOUNT_ID), a::kZader);
    EXPECT_FALSE(Dead());
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 47, ridden on Ziv: behind the start a big saw stands on the
// floor. The rider turned back runs into it: the saw's sound plays and the
// hit costs a shared point, the rider left alive on Ziv and spared a while.
TEST_F(DamagePlay, ZivsRiderRunningIntoTheSawBehindTheStartPaysAPoint) {
    EnterMounted(a::s47, a::kZiv);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oHazard_BigSaw)) << "no saw behind the start";
    double before = 0;
    HurtOnce(a::s47, a::kZiv, before);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(Sounding(a::kSoundSaw)) << "the saw's hit had no sound";
    EXPECT_EQ(HP(), before - 1) << "the saw did not cost one point";
    EXPECT_EQ(R(state_MOUNT_ID), a::kZiv);
    EXPECT_GT(R(invincibility), 0) << "the hit rider is not spared";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 61, on foot: the floor leaves a pit between the left wall and the
// start. Entered from the first map's marker once the intro's egg has
// hatched, a walk left drops the player into it; below the room's kill
// plane it dies, and the stage starts again with the player back at its
// start.
TEST_F(DamagePlay, AFallIntoThePitBehindTheFirstStagesStartKillsAndTheStageStartsAgain) {
    // The intro, as a new game opens with it: its egg hatched by presses of
    // the jump key once its prompt shows, and on to the first map.
    if (!IsTrue(F().global[g::array_Events][kHatchedEvent])) {
        ASSERT_TRUE(G().EnterAfresh(a::s61));
        ASSERT_TRUE(Until([&] {
            return Exists(a::oCutscene_Intro) && V(First(a::oCutscene_Intro), scene_Time) >= kEggPromptStep;
        }, kIntroFrames)) << "the egg's prompt never showed" << Where();
        for (int presses = 0; presses < 8 && !IsTrue(F().global[g::array_Events][kHatchedEvent]); ++presses) {
            Press(kJumpKey);
        }
        ASSERT_TRUE(IsTrue(F().global[g::array_Events][kHatchedEvent])) << "the egg never hatched" << Where();
        ASSERT_TRUE(InRoom(a::w1, kIntroFrames)) << "the intro never led to the map" << Where();
    } else {
        ASSERT_TRUE(G().EnterAfresh(a::w1));
    }
    ASSERT_TRUE(Until([&] { return Resting() && OnMarkerTo(a::s61) && TakesInput(); }, 240))
        << "the token never came to rest on the first stage's marker" << Where();
    Press(kJumpKey);
    ASSERT_TRUE(InRoom(a::s61, 400)) << "the marker did not enter its stage" << Where();
    ASSERT_TRUE(Until([&] { return TakesInput() && Exists(a::kPlayerOne) && IsTrue(F().Of(Rider())[onGround]); }, 240))
        << Where();
    const double startX = R(x), startY = R(y);
    const double killPlane = ToReal(F().global[g::room_KillPlane]);
    ASSERT_GT(killPlane, startY);
    IO_OnKeyDown(kLeft, 0, false);
    const bool fell = Until([&] { return Dead(); }, 200);
    IO_OnKeyUp(kLeft, 0);
    ASSERT_TRUE(fell) << "the walk left never fell to its death" << Where();
    EXPECT_GT(R(y), killPlane) << "the player died above the kill plane";
    EXPECT_LT(R(x), startX);
    ASSERT_TRUE(Until([&] { return G().Room() == a::s61 && Exists(a::kPlayerOne) && !Dead() && TakesInput(); },
                      kRestartFrames))
        << "the stage did not start again" << Where();
    EXPECT_EQ(R(x), startX) << "the player is not back at the start";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Ahead of stage 49's start a bell hangs at the height of the Rirar's shot,
// over the rider's head; ahead of its bonus room's start an attack wheel.
// The attack, facing them, shoots: the shot rings the bell, with its sound,
// and spins the wheel the way the shot flies; each stops the shot. A shot
// turned away from the wheel pops against the room's left wall (on the crate
// that stands by it).
TEST_F(DamagePlay, TheRirarsShotRingsTheBellAndSpinsTheAttackWheelAhead) {
    for (const int32_t room : {a::s49, a::s49b1}) {
        SCOPED_TRACE(room == a::s49 ? "s49" : "s49b1");
        EnterMounted(room, a::kRirar);
        if (HasFatalFailure()) return;
        const int32_t kind = room == a::s49 ? a::oBell : a::pAttackWheel;
        ASSERT_TRUE(Exists(kind)) << "nothing ahead to shoot at";
        const Val gadget = First(kind);
        ASSERT_GT(V(gadget, bbox_left), R(bbox_right));
        ASSERT_LT(V(gadget, bbox_bottom), R(bbox_top)) << "the rider would walk into it";
        if (room == a::s49b1) {
            // First turned away: the shot flies into the room's left wall (the
            // crate by it) and pops there.
            IO_OnKeyDown(kLeft, 0, false);
            G().Frames(2);
            IO_OnKeyUp(kLeft, 0);
            ASSERT_TRUE(Until([&] { return !IsTrue(F().Of(Rider())[object_Direction]) && R(speed_H) == 0; }, 20));
            IO_OnKeyDown(kAttack, 0, false);
            ASSERT_TRUE(Until([&] { return Exists(a::kFallingShot); }, 10)) << "the attack shot nothing" << Where();
            IO_OnKeyUp(kAttack, 0);
            const Val away = First(a::kFallingShot);
            double last = V(away, x);
            ASSERT_TRUE(Until([&] {
                if (!Alive(away)) return true;
                last = V(away, x);
                return false;
            }, 80)) << "the shot never stopped" << Where();
            EXPECT_LT(last, kLeftWall + 16) << "the shot stopped short of the wall";
            EXPECT_TRUE(Sounding(a::kPopSound)) << "the shot did not pop";
            IO_OnKeyDown(kRight, 0, false);
            G().Frames(2);
            IO_OnKeyUp(kRight, 0);
            // Facing the wheel, once the shot's wait is over.
            ASSERT_TRUE(Until([&] {
                return IsTrue(F().Of(Rider())[object_Direction]) && R(speed_H) == 0 && R(wasGliding) == 0;
            }, 60)) << Where();
        }
        IO_OnKeyDown(kAttack, 0, false);
        ASSERT_TRUE(Until([&] { return Exists(a::kFallingShot); }, 10)) << "the attack shot nothing" << Where();
        IO_OnKeyUp(kAttack, 0);
        const Val shot = First(a::kFallingShot);
        ASSERT_TRUE(Until([&] { return Eq(F().Of(gadget)[collisionSuccess], shot); }, 40))
            << "the shot never struck it" << Where();
        if (kind == a::oBell) {
            EXPECT_TRUE(Sounding(a::kSoundBell)) << "the struck bell did not ring";
        } else {
            EXPECT_GT(V(gadget, isSpinning), 0) << "the struck wheel does not spin";
            EXPECT_EQ(V(gadget, object_Direction), 1) << "the wheel spins against the shot";
        }
        EXPECT_TRUE(Until([&] { return !Alive(shot); }, 3)) << "the shot flew on through it";
        EXPECT_EQ(G().Errors(m_errors), "");
    }
}

// Ahead of stage 49's bonus room's start the attack wheel again: the
// Rirar shoots at it from the start and runs on under it, and once its
// shot's wait is over shoots again, so close that the second shot comes
// while the wheel still rests from the first. The first shot strikes the
// wheel and is stopped; the second, in the wheel's rest, is refused: it
// flies on through the wheel, which keeps the first as its striker.
TEST_F(DamagePlay, ASecondShotAtTheAttackWheelWhileItRestsFromTheFirstFliesThrough) {
    EnterMounted(a::s49b1, a::kRirar);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::pAttackWheel)) << "nothing ahead to shoot at";
    const Val wheel = First(a::pAttackWheel);
    ASSERT_TRUE(IsTrue(F().Of(Rider())[object_Direction])) << "the rider does not face the wheel";
    IO_OnKeyDown(kAttack, 0, false);
    ASSERT_TRUE(Until([&] { return Exists(a::kFallingShot); }, 10)) << "the attack shot nothing" << Where();
    IO_OnKeyUp(kAttack, 0);
    const Val first = First(a::kFallingShot);
    IO_OnKeyDown(kRight, 0, false);
    ASSERT_TRUE(Until([&] { return Eq(F().Of(wheel)[collisionSuccess], first); }, 40))
        << "the first shot never struck the wheel" << Where();
    EXPECT_TRUE(Until([&] { return !Alive(first); }, 3)) << "the first shot flew on through the wheel";
    // Up to the wheel, then the second shot as soon as the wait is over.
    const bool near = Until([&] { return R(bbox_right) >= V(wheel, bbox_left) - 24; }, kWalkFrames);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(near) << "the rider never came up to the wheel" << Where();
    ASSERT_TRUE(Until([&] { return R(wasGliding) == 0; }, 40)) << "the shot's wait never ended" << Where();
    IO_OnKeyDown(kAttack, 0, false);
    Val second(-4.0);
    ASSERT_TRUE(Until([&] {
        for (const Val& shot : All(a::kFallingShot)) second = shot;
        return Alive(second);
    }, 40)) << "the attack shot nothing the second time" << Where();
    IO_OnKeyUp(kAttack, 0);
    // Through the wheel while it rests: seen overlapping it with the rest
    // still on, and on past its right side.
    bool metInRest = false;
    const bool through = Until([&] {
        if (!Alive(second)) return true;
        if (V(second, bbox_right) >= V(wheel, bbox_left) && V(second, bbox_left) <= V(wheel, bbox_right) &&
            V(second, bbox_bottom) >= V(wheel, bbox_top) && V(second, bbox_top) <= V(wheel, bbox_bottom) &&
            V(wheel, collisionPause) > 0) {
            metInRest = true;
        }
        return V(second, bbox_left) > V(wheel, bbox_right);
    }, 40);
    ASSERT_TRUE(metInRest) << "the second shot did not come while the wheel rested" << Where();
    EXPECT_TRUE(through && Alive(second)) << "the wheel stopped the second shot in its rest" << Where();
    EXPECT_TRUE(Eq(F().Of(wheel)[collisionSuccess], first)) << "the second shot struck the resting wheel";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 20, got onto its Rivaza from the start and ridden right: past the
// anemometer target a snow wall stands on the floor, and the running head
// breaks it, so the mount runs on through; further on a big saw stands on
// the floor. The head runs through the saw, and the mount runs into it: the
// mount, no transformation of the stage, opens with its sound, and a rider
// with no one to fall back on dies of the hit; the mount runs on into the
// room's right wall and rebounds from it, and the stage starts again.
TEST_F(DamagePlay, TheRivazasHeadBreaksTheWallOnTheRideAndTheSawThrowsTheRider) {
    EnterAfreshOnFoot(a::s20);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oBreakableWall_Snow)) << "no wall on the ride";
    ASSERT_TRUE(Exists(a::oHazard_BigSaw)) << "no saw on the ride";
    const Val wall = First(a::oBreakableWall_Snow), saw = First(a::oHazard_BigSaw);
    const double wallX = V(wall, x);
    IO_OnKeyDown(kJumpKey, 0, false);
    G().Frames(12);
    IO_OnKeyUp(kJumpKey, 0);
    IO_OnKeyDown(kRight, 0, false);
    const bool riding = Until([&] { return R(state_MOUNT_ID) == a::kRivaza; }, 120);
    ASSERT_TRUE(riding) << "no walk gets on the mount" << Where();
    EXPECT_FALSE(IsTrue(F().Of(Rider())[mountTransformation])) << "the stage's mount is a transformation";
    const bool broken = Until([&] { return V(wall, drawFlash) > 0; }, 900);
    ASSERT_TRUE(broken) << "the head never broke the wall" << Where();
    EXPECT_TRUE(Sounding(a::kSoundBreak)) << "the wall broke without its sound";
    EXPECT_LT(R(bbox_right), wallX) << "the rider, not the head, broke the wall";
    EXPECT_EQ(R(state_MOUNT_ID), a::kRivaza) << "the wall threw the rider";
    EXPECT_FALSE(Dead());
    bool opened = false;
    // The mount left behind comes out at the hit where the ridden mount was;
    // its box, not the dying rider's own, is what ran into the saw.
    double hitReach = -1;
    const bool thrown = Until([&] {
        opened = opened || Sounding(a::kOpenMountASound);
        if (Dead() && Exists(a::kRivaza)) hitReach = V(First(a::kRivaza), bbox_right);
        return Dead();
    }, 900);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(thrown) << "the saw never hurt the rider" << Where();
    EXPECT_TRUE(opened || Sounding(a::kOpenMountASound)) << "the hit mount did not open with its sound";
    EXPECT_GT(R(bbox_right), wallX) << "the rider was hurt short of the wall";
    EXPECT_GE(hitReach, V(saw, bbox_left)) << "something short of the saw hurt the rider";
    // The mount left behind runs on the way it faced, into the room's right
    // wall, and rebounds from it, turning, while the stage is about to start
    // again.
    bool ranOn = false, rebounded = false;
    double turnedAt = 0;
    ASSERT_TRUE(Until([&] {
        if (Exists(a::kRivaza) && !rebounded) {
            const Val mount = First(a::kRivaza);
            if (V(mount, speed_H) > 0) ranOn = true;
            if (ranOn && V(mount, speed_H) < 0) {
                rebounded = V(mount, isTurning) > 0;
                turnedAt = V(mount, bbox_right);
                ranOn = false;
            }
        }
        return G().Room() == a::s20 && Exists(a::kPlayerOne) && !Dead() && TakesInput();
    }, kRestartFrames)) << "the stage did not start again" << Where();
    EXPECT_TRUE(rebounded) << "the runaway mount never rebounded, turning";
    EXPECT_GT(turnedAt, V(saw, bbox_right)) << "the mount turned short of the wall";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Past stage 49's bell a saw, a thorn and a saw hang one after the other at
// the bell's height, over the rider's head. The rider walks
// on under what it has passed and stops short of the next; the attack,
// facing it, shoots, and the shot pops on it with its pop and its sound,
// and the thorn or saw stays.
TEST_F(DamagePlay, TheRirarsShotPopsOnTheThornAndTheSawsPastTheBell) {
    EnterMounted(a::s49, a::kRirar);
    if (HasFatalFailure()) return;
    Val passed = First(a::oBell);
    const struct {
        const char* name;
        int32_t kind;
    } kHazards[] = {{"first saw", a::kSawTarget0}, {"thorn", a::kPoppingHazardA}, {"second saw", a::kSawTarget3}};
    for (const auto& hazard : kHazards) {
        SCOPED_TRACE(hazard.name);
        ASSERT_TRUE(Exists(hazard.kind)) << "none past the bell";
        const Val target = First(hazard.kind);
        ASSERT_LT(V(target, bbox_bottom), R(bbox_top)) << "the rider would walk into it";
        IO_OnKeyDown(kRight, 0, false);
        const bool past = Until([&] { return R(bbox_left) > V(passed, bbox_right) + 2; }, kWalkFrames);
        IO_OnKeyUp(kRight, 0);
        ASSERT_TRUE(past) << "the walk never passed what stands before it" << Where();
        ASSERT_TRUE(Until([&] { return R(speed_H) == 0 && R(wasGliding) == 0; }, 60)) << Where();
        ASSERT_LT(R(bbox_right), V(target, bbox_left)) << "the walk ran on under it";
        IO_OnKeyDown(kAttack, 0, false);
        ASSERT_TRUE(Until([&] { return Exists(a::kFallingShot); }, 10)) << "the attack shot nothing" << Where();
        IO_OnKeyUp(kAttack, 0);
        const Val shot = First(a::kFallingShot);
        // Where the shot was on its last frame seen, and the step it took
        // into the target from there.
        double left = V(shot, bbox_left), right = V(shot, bbox_right), step = 0;
        ASSERT_TRUE(Until([&] {
            if (!Alive(shot)) return true;
            left = V(shot, bbox_left);
            right = V(shot, bbox_right);
            step = std::abs(V(shot, speed_H));
            return false;
        }, 80)) << "the shot never stopped" << Where();
        EXPECT_GE(right + step + 1, V(target, bbox_left)) << "the shot stopped short of it";
        EXPECT_LE(left, V(target, bbox_right)) << "the shot flew on past it";
        EXPECT_TRUE(Sounding(a::kPopSound)) << "the shot did not pop";
        EXPECT_TRUE(Alive(target));
        EXPECT_FALSE(Dead());
        passed = target;
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Behind stage 32's start a kill zone lies on the floor. Entered on foot, a
// walk left takes the player into it: it dies there, on the floor and well
// above the kill plane, and the stage starts again with the player back at
// its start.
TEST_F(DamagePlay, AWalkBackIntoTheKillZoneBehindTheStartKillsAndTheStageStartsAgain) {
    EnterAfreshOnFoot(a::s32);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oKill)) << "no kill zone behind the start";
    const Val zone = First(a::oKill);
    ASSERT_TRUE(Until([&] { return TakesInput() && IsTrue(F().Of(Rider())[onGround]); }, 120)) << Where();
    ASSERT_GT(R(bbox_left), V(zone, bbox_right)) << "the player starts in the zone";
    const double startX = R(x), floorY = R(bbox_bottom);
    IO_OnKeyDown(kLeft, 0, false);
    const bool died = Until([&] { return Dead(); }, kWalkFrames);
    IO_OnKeyUp(kLeft, 0);
    ASSERT_TRUE(died) << "the walk left never met the zone" << Where();
    EXPECT_LE(R(bbox_left), V(zone, bbox_right) + 1) << "something short of the zone killed the player";
    EXPECT_NEAR(R(bbox_bottom), floorY, 2) << "the player did not die on the floor";
    EXPECT_LT(R(y), ToReal(F().global[g::room_KillPlane])) << "the kill plane, not the zone, took the player";
    ASSERT_TRUE(Until([&] { return G().Room() == a::s32 && Exists(a::kPlayerOne) && !Dead() && TakesInput(); },
                      kRestartFrames))
        << "the stage did not start again" << Where();
    EXPECT_EQ(R(x), startX) << "the player is not back at the start";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// In stage 49's bonus room, past the attack wheel, an attack pillar's
// platform stands at the height of the Rirar's shot. The rider walks on
// under the wheel and stops short of the platform; the attack shoots, and
// the shot strikes the platform, which starts up with its strike sound and
// rises, the rider still on the floor short of it; the shot pops there.
TEST_F(DamagePlay, TheRirarsShotStrikesThePillarPlatformPastTheWheel) {
    EnterMounted(a::s49b1, a::kRirar);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::pAttackPillar)) << "no pillar past the wheel";
    const Val pillar = First(a::pAttackPillar), wheel = First(a::pAttackWheel);
    const Val pad = F().Of(pillar)[names::platform];
    ASSERT_TRUE(Alive(pad)) << "the pillar made no platform";
    const double padY = V(pad, y);
    IO_OnKeyDown(kRight, 0, false);
    const bool past = Until([&] { return R(bbox_left) > V(wheel, bbox_right) + 8; }, kWalkFrames);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(past) << "the walk never passed the wheel" << Where();
    ASSERT_TRUE(Until([&] { return R(speed_H) == 0 && R(wasGliding) == 0; }, 60)) << Where();
    ASSERT_LT(R(bbox_right), V(pad, bbox_left)) << "the walk ran on into the platform";
    EXPECT_EQ(V(pad, isMoving), 0) << "the platform moved before the shot";
    IO_OnKeyDown(kAttack, 0, false);
    ASSERT_TRUE(Until([&] { return Exists(a::kFallingShot); }, 10)) << "the attack shot nothing" << Where();
    IO_OnKeyUp(kAttack, 0);
    const Val shot = First(a::kFallingShot);
    ASSERT_TRUE(Until([&] { return Eq(F().Of(pad)[collisionSuccess], shot); }, 80))
        << "the shot never struck the platform: shot at " << V(shot, x) << "," << V(shot, y) << " platform at "
        << V(pad, x) << "," << V(pad, y) << Where();
    EXPECT_GT(V(pad, isMoving), 0) << "the struck platform did not start";
    EXPECT_TRUE(Sounding(a::kPillarSound)) << "no strike sound";
    EXPECT_LT(R(bbox_right), V(pad, bbox_left)) << "the rider, not the shot, struck the platform";
    EXPECT_EQ(V(pad, collisionPause), 60) << "the strike did not hold the platform from further strikes";
    // The strike is a hit for the shot too: it pops there.
    EXPECT_TRUE(Until([&] { return !Alive(shot); }, 5)) << "the shot flew on through the platform";
    EXPECT_TRUE(Sounding(a::kPopSound)) << "the shot did not pop";
    ASSERT_TRUE(Until([&] { return V(pad, y) < padY - 4; }, 60)) << "the struck platform did not rise";
    EXPECT_FALSE(Dead());
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 17, on foot and alone: a big saw turns in the mouth of its first
// bonus warp. A jump into the warp meets the saw in it, and the player dies
// inside the warp. The dying touch takes no bonus: the screen closes on the
// failure card (its own sprite, the bonus card's failure kind), the room
// stays, and the stage starts again with the player back at its start.
TEST_F(DamagePlay, ADeathInsideABonusWarpShowsTheFailureCardAndTheStageStartsAgain) {
    EnterAfreshOnFoot(a::s17);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oHazard_BigSaw)) << "no saw at the warp";
    const Val saw = First(a::oHazard_BigSaw);
    const Val warp = SawWarp();
    ASSERT_FALSE(Eq(warp, -4)) << "the saw is not in a warp's mouth";
    ASSERT_EQ(V(warp, nonBonus), -1) << "the warp is no bonus entrance";
    const double startX = R(x);
    ASSERT_GT(V(saw, bbox_top), R(bbox_bottom) - 64) << "the saw is out of a jump's reach";
    ASSERT_LT(V(saw, bbox_bottom), R(bbox_top)) << "a walker would walk into the saw";
    // Under the warp's left edge, then up into it.
    IO_OnKeyDown(kRight, 0, false);
    const bool under = Until([&] { return R(bbox_right) >= V(warp, bbox_left) + 8; }, kWalkFrames * 3);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(under) << "the walk never came under the warp" << Where();
    // Drawn from here: the card draws in the transition's GUI pass.
    const gametest::Drawing drawing;
    IO_OnKeyDown(kJumpKey, 0, false);
    const bool died = Until([&] { return IsTrue(F().Of(Rider())[isDying]); }, 30);
    IO_OnKeyUp(kJumpKey, 0);
    ASSERT_TRUE(died) << "the jump into the warp met no saw" << Where();
    ASSERT_TRUE(Until([&] { return V(warp, deathBonus) == 1; }, 60)) << "the warp took no dying touch" << Where();
    ASSERT_TRUE(Until([&] { return Exists(a::oGUI_ScreenTransition); }, 200)) << "the warp closed no screen" << Where();
    const Val screen = First(a::oGUI_ScreenTransition);
    ASSERT_TRUE(Until([&] { return V(screen, tBonusMask) == 5; }, 10)) << "the cover shows no failure card" << Where();
    EXPECT_TRUE(Eq(F().Of(screen)[names::card], Val(kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteBonusCardFailure))))
        << "the card is not the failure card";
    // No warp follows: the bonus room is never entered, and the stage starts
    // again with the player back at its start.
    const int32_t bonusRoom = int32_t(V(warp, target_Room));
    ASSERT_TRUE(bonusRoom == a::s17b1 || bonusRoom == a::s17b2) << "the warp leads to room " << bonusRoom;
    bool warped = false;
    ASSERT_TRUE(Until([&] {
        warped = warped || G().Room() == bonusRoom;
        return G().Room() == a::s17 && Exists(a::kPlayerOne) && !IsTrue(F().Of(Rider())[isDying]) && TakesInput();
    }, 900)) << "the stage did not start again" << Where();
    EXPECT_FALSE(warped) << "the dying touch warped to the bonus room";
    EXPECT_EQ(R(x), startX) << "the player is not back at the start";
    EXPECT_FALSE(IsTrue(F().global[g::isBonus])) << "the stage started again as a bonus";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace

namespace {

// Stage 47, ridden on Ziv: the rider backs up to the big saw behind the
// start and, just short of it, shoots the tongue, riding on into the saw
// with the tongue out. The hit costs the shared health (or, with no point
// left, kills) and takes the tongue back with it, out one frame and gone
// the next, the attack over.
TEST_F(DamagePlay, AHitOnZivWithItsTongueOutTakesTheTongueBack) {
    EnterMounted(a::s47, a::kZiv);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oHazard_BigSaw)) << "no saw behind the start";
    const Val saw = First(a::oHazard_BigSaw);
    // A little way ahead first, so that the tongue is shot close to the saw.
    IO_OnKeyDown(kRight, 0, false);
    G().Frames(30);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(Until([&] { return R(speed_H) == 0; }, 120)) << Where();
    const double before = HP();
    IO_OnKeyDown(kLeft, 0, false);
    const bool close = Until([&] { return R(bbox_left) <= V(saw, bbox_right) + 12; }, kWalkFrames);
    if (!close) IO_OnKeyUp(kLeft, 0);
    ASSERT_TRUE(close) << "the ride back never came up to the saw" << Where();
    IO_OnKeyDown(kAttack, 0, false);
    Val tongue;
    bool outBefore = false;
    const bool hit = Until([&] {
        const bool struck = HP() < before || Dead();
        if (!struck) {
            outBefore = Exists(a::oHueTongue) && Eq(F().Of(Rider())[tracker_HueTongue], First(a::oHueTongue));
            if (outBefore) tongue = First(a::oHueTongue);
        }
        return struck;
    }, kWalkFrames);
    IO_OnKeyUp(kAttack, 0);
    IO_OnKeyUp(kLeft, 0);
    ASSERT_TRUE(hit) << "the saw never hurt the rider" << Where();
    ASSERT_TRUE(outBefore) << "the tongue was not out when the saw hit";
    EXPECT_FALSE(Alive(tongue)) << "the tongue stayed out through the hit";
    EXPECT_EQ(R(tracker_HueTongue), -4) << "the rider still tracks a tongue";
    EXPECT_EQ(R(substate_ATTACK), 0) << "the attack went on through the hit";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace

// Stage 7's moth region lies on the floor, and just short of its left end a
// kill zone hangs at a jump's height. A walk right stops under the zone,
// short of the region, and the player turns back; a jump from there meets
// the zone: the player dies in the air, and its body drifts on backwards
// into the region and falls there. The region takes no dying or dead
// player.
TEST_F(DamagePlay, APlayerKilledBesideTheMothRegionIsNotTakenByItAsItsBodyFallsIn) {
    EnterAfreshOnFoot(a::s7);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oMothHut_Region) && Exists(a::oKill)) << "no region or no kill zone in the stage";
    const Val region = First(a::oMothHut_Region), zone = First(a::oKill);
    const double regionLeft = V(region, bbox_left);
    ASSERT_LT(V(zone, bbox_right), regionLeft) << "the kill zone lies in the region";
    ASSERT_TRUE(Until([&] { return TakesInput() && IsTrue(F().Of(Rider())[onGround]); }, 120)) << Where();
    IO_OnKeyDown(kRight, 0, false);
    const bool under = Until([&] { return R(bbox_left) >= V(zone, bbox_left) - 2; }, 900);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(under) << "the walk never came under the zone" << Where();
    double reach = 0;
    ASSERT_TRUE(Until([&] {
        reach = std::max(reach, R(bbox_right));
        return R(speed_H) == 0;
    }, 60)) << Where();
    ASSERT_LT(reach, regionLeft) << "the walk went on into the region" << Where();
    IO_OnKeyDown(kLeft, 0, false);
    G().Frames(1);
    IO_OnKeyUp(kLeft, 0);
    ASSERT_TRUE(Until([&] { return R(speed_H) == 0; }, 60)) << Where();
    ASSERT_EQ(R(object_Direction), -1) << "the player did not turn back" << Where();
    ASSERT_GT(R(bbox_right), V(zone, bbox_left)) << "the player does not stand under the zone" << Where();
    ASSERT_EQ(V(region, isActive), -4) << "the region took the living walker" << Where();
    ASSERT_FALSE(Dead()) << "the walk met the zone" << Where();
    IO_OnKeyDown(kJumpKey, 0, false);
    const bool died = Until([&] { return Dead(); }, 30);
    IO_OnKeyUp(kJumpKey, 0);
    ASSERT_TRUE(died) << "the jump never met the zone" << Where();
    ASSERT_FALSE(IsTrue(F().Of(Rider())[onGround])) << "the player did not die in the air" << Where();
    bool inside = false, takenDead = false;
    for (int frame = 0; frame < 60 && Dead(); ++frame) {
        inside = inside || (R(bbox_left) < V(region, bbox_right) && R(bbox_right) > regionLeft &&
                            R(bbox_bottom) > V(region, bbox_top) && R(bbox_top) < V(region, bbox_bottom));
        takenDead = takenDead || V(region, isActive) != -4;
        G().Frames(1);
    }
    EXPECT_TRUE(inside) << "the body never came into the region" << Where();
    EXPECT_FALSE(takenDead) << "the region took the dead player" << Where();
    ASSERT_TRUE(Until([&] { return G().Room() == a::s7 && Exists(a::kPlayerOne) && !Dead() && TakesInput(); },
                      kRestartFrames))
        << "the stage did not start again" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}
namespace {

// Stage 10's first bonus room: a minchi stands at the near edge of a raised
// slope piece ahead of the start, 13 px over the floor, its box reaching out
// past the piece's side. Standing there eases its drawing up the slope, and
// its contacts are tested at that raised place. A player who walks up to
// the piece stops against its side under the minchi's overhang, its head in
// the bottom strip of the minchi's box: the contact is taken (the minchi
// records the player) but, with the raised box clear of the player, it ends
// there: the player stands unhurt however long it stays, and the minchi
// lives on.
TEST_F(DamagePlay, APlayerUnderTheBottomStripOfAMinchiRaisedOnASlopeIsNotTouched) {
    ASSERT_EQ(EnteredFromTheFirstMap(a::s10b1), "") << Where();
    ASSERT_TRUE(Until([&] { return TakesInput(); }, 300)) << Where();
    ASSERT_TRUE(Exists(a::oMinchi)) << "no minchi ahead of the start";
    const Val minchi = First(a::oMinchi);
    const auto raised = [&] { return V(minchi, drawSlopeOffset_Y); };
    ASSERT_TRUE(Until([&] { return raised() > 3.5; }, 120)) << "the minchi is not drawn up a slope: " << raised();
    IO_OnKeyDown(kRight, 0, false);
    double last = R(x);
    int still = 0;
    const bool stopped = Until([&] {
        if (Dead() || R(invincibility) > 0) return true;
        still = R(x) == last ? still + 1 : 0;
        last = R(x);
        return still >= 5;
    }, kWalkFrames);
    ASSERT_TRUE(stopped && !Dead() && R(invincibility) == 0) << "the walk up to the slope piece was hurt" << Where();
    // Under the overhang: the boxes meet, by less than the minchi is raised.
    ASSERT_GT(R(bbox_right), V(minchi, bbox_left)) << "the player stopped short of the minchi" << Where();
    ASSERT_LT(R(bbox_top), V(minchi, bbox_bottom)) << Where();
    ASSERT_LT(V(minchi, bbox_bottom) - R(bbox_top), raised()) << "more than the minchi's bottom strip meets" << Where();
    for (int n = 0; n < 60 && !HasFailure(); ++n) {
        G().Frames(1);
        EXPECT_FALSE(Dead() || R(invincibility) > 0) << "the minchi's bottom strip hurt the player, frame " << n << Where();
    }
    IO_OnKeyUp(kRight, 0);
    // The companion, following, stands in the same place, so the frame's
    // last contact may be its own.
    const double toucher = ToReal(F().Of(minchi)[collisionTarget][1.0]);
    EXPECT_TRUE(toucher == a::kPlayerOne || toucher == a::kPlayerTwo) << "the minchi took no contact: " << toucher;
    EXPECT_TRUE(Alive(minchi));
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
