// Collectibles and their gadgets met in play by key presses alone: in
// stages 16, 50 and 11 the Hue let out of its statue and ridden on into the
// empty statue ahead, which takes it back, bursts and pays out its reward
// (a cloud coin, a comet shard, a coin cluster), taken with a jump; the
// statue's Hue petted, left on the dismount button and ridden again, and
// knocked from under its rider by stage 50's taptap, running off; a Hue
// left in the air over the pit of stage 37's secret exit, falling out of
// the room and lost; the grabby hands of stages 7 and 16, which take hold
// of the coin in their grip and carry it when their anemometer target is
// struck, until a jump takes it
// (and on a later visit the taken coin shows taken, only ringing and
// spinning); stage 7's wind vane, struck, turning back to the wind;
// stage 47's coin, taken by Ziv's tongue, and its decoy, which the tongue
// rings once and then only keeps spinning; stage 39's coin cluster, taken
// by the tongue, whose burst is paid out to the tongue; and stage 26's comet
// coin, which a jump cannot take before the stage's shards, and the cassette
// beyond it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <utility>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames draw on Mesa's no-op driver. Set before
// main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

// The default controls: the arrows walk, Space jumps, Z attacks, Enter chooses.
constexpr int kRight = 39, kLeft = 37, kJump = 32, kAttack = 90;
// Frames any one walk or move may take.
constexpr int kWalkFrames = 600, kMoveFrames = 120;

class Collectibles : public gametest::StagePlay {
protected:
    void TearDown() override {
        IO_OnKeyUp(kAttack, 0);
        StagePlay::TearDown();
    }
    std::string Where() {
        return " player at " + std::to_string(Of(x)) + "," + std::to_string(Of(y)) + " in state " +
               std::to_string(Of(state)) + ", mount " + std::to_string(Of(state_MOUNT_ID)) + G().Errors(m_errors);
    }
    bool IsSprite(const Val& inst, int32_t sprite) {
        return Eq(F().Of(inst)[sprite_index], kwl::Frame::AssetRef(REF_SPRITE, sprite));
    }
    bool Alive(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
    // The stage manager's HUD shows the collectible of object just taken.
    bool HudShows(int32_t object) {
        const Val stage = First(a::oStage);
        return IsTrue(F().Of(stage)[guiCollectible_Animation]) &&
               Eq(F().Of(stage)[guiCollectible_Type], Obj(object));
    }
    // Space held, with the arrow toward it held too while the player's box
    // is short of the instance's, until the instance has gone (taken).
    bool JumpInto(const Val& item, int limit) {
        return JumpAt(item, limit, [&] { return !Alive(item); });
    }
    // The same until done says so; whether it did.
    bool JumpAt(const Val& item, int limit, const std::function<bool()>& done) {
        return JumpSteeredAt(item, done, limit);
    }

    // Right until the player's box reaches at, then until it stands.
    bool RideRightTo(double at) {
        Down(kRight);
        const bool there = Until([&] { return Of(bbox_right) >= at; }, kWalkFrames);
        Up(kRight);
        return there && Until([&] { return Of(speed_H) == 0; }, kMoveFrames);
    }
    // Stage 47's rider up to the crate past the flowers, the tongue held on it
    // until it breaks.
    bool BreakStageFortySevensCrate(const Val& crate) {
        if (!RideRightTo(V(crate, bbox_left) - 40)) {
            ADD_FAILURE() << "the ride never came up to the crate" << Where();
            return false;
        }
        Down(kAttack);
        const bool gone = Until([&] { return !Alive(crate); }, 60);
        Up(kAttack);
        G().Frames(20);
        return gone;
    }

    // Stage 16's Hue let out of its statue and ridden on into stage 39.
    void RideStageSixteensHueIntoStageThirtyNine() {
        EnterAfreshOnFoot(a::s16);
        if (HasFatalFailure()) return;
        ASSERT_EQ(RideTheStatuesHue(), "") << Where();
        EnterAfresh(a::s39);
        if (HasFatalFailure()) return;
        ASSERT_EQ(Of(state_MOUNT_ID), a::kZiv) << "the ride did not come into stage 39" << Where();
    }

    // The player walks right up to the instance.
    bool WalkUpTo(const Val& inst) {
        Down(kRight);
        const bool at = Until([&] { return Of(bbox_right) >= V(inst, bbox_left) - 6; }, kWalkFrames);
        Up(kRight);
        return at;
    }
    // The player at the anemometer target strikes it: the trigger comes on
    // and the hand travels out to the end of its trip. Whether the item rode
    // at the hand all the way, at the offset it had (false, with a failure,
    // when the hand never set off or never arrived).
    bool StrikeAndRide(const Val& trigger, const Val& hand, const Val& item, int limit) {
        const double dx = V(item, x) - V(hand, x), dy = V(item, y) - V(hand, y);
        Down(kAttack);
        const bool sent = Until([&] { return V(trigger, isActive) == 1; }, kMoveFrames);
        Up(kAttack);
        if (!sent) {
            ADD_FAILURE() << "the strike did not send the hand" << Where();
            return false;
        }
        bool rode = true;
        const bool arrived = Until([&] {
            rode = rode && std::fabs(V(item, x) - V(hand, x) - dx) < 1e-6 && std::fabs(V(item, y) - V(hand, y) - dy) < 1e-6;
            return V(trigger, isActive) == 0;
        }, limit);
        if (!arrived) ADD_FAILURE() << "the hand never came to the end of its trip";
        return arrived && rode;
    }

    // The stage from its start: the Hue ridden out of the first statue, then
    // right until the empty statue takes the rider off. The empty statue, or
    // no instance.
    Val RideTheHueIntoTheEmptyStatue(int32_t room) {
        EnterAfresh(room);
        if (HasFatalFailure()) return Val(-4.0);
        EXPECT_TRUE(Exists(a::pHelperStatue));
        Val empty(-4.0);
        for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::pHelperStatue)))); k < n; ++k) {
            const Val each = F().Call(fn::instance_find, Obj(a::pHelperStatue), k);
            if (V(each, object_index) == a::pHelperStatue || V(each, object_index) == a::kStatues) empty = each;
        }
        if (!Alive(empty)) {
            ADD_FAILURE() << "the stage holds no empty statue";
            return empty;
        }
        EXPECT_EQ(V(empty, statue), -1);
        EXPECT_GT(V(empty, x), Of(x)) << "the empty statue is not ahead of the start";
        if (const std::string why = RideTheStatuesHue(); !why.empty()) {
            ADD_FAILURE() << why << Where();
            return Val(-4.0);
        }
        G().Frames(10);
        Down(kRight);
        const bool off = Until([&] { return Of(state_MOUNT_ID) == -4; }, kWalkFrames);
        Up(kRight);
        if (!off) {
            ADD_FAILURE() << "the ride never got off at the empty statue" << Where();
            return Val(-4.0);
        }
        return empty;
    }
};

// The stages with an empty statue ahead of a Hue statue: the reward the
// empty statue pays out, the coin number it carries and, for a special
// collectible, the sound it is taken with.
struct StatueRoom {
    const char* name;
    int32_t room, reward;
    double number;
    int32_t pickup;  // -1: a plain collectible
};
const StatueRoom kStatueRooms[] = {
    {"Stage16CloudCoin", a::s16, a::oCloudCoin, 16, a::kSoundPickupCloudCoin},
    {"Stage50CometShard", a::s50, a::oCometShard, 5, a::kSoundCoinNumberBase + 5},
    {"Stage11CoinCluster", a::s11, a::oCoin_Cluster, -1, -1},
};
void PrintTo(const StatueRoom& r, std::ostream* os) { *os << r.name; }

class EmptyStatues : public Collectibles, public ::testing::WithParamInterface<StatueRoom> {};

// The rider brought to the empty statue gets off on the floor beside it (it
// does not sink through the floor), and the statue takes the riderless Hue
// in: the creature goes, its figure shows in the statue where it stood and
// settles onto the pedestal; the statue spins up, bursts with its sound, and
// at the burst's fourth frame its reward comes out 10 px above and 2.5 px
// right of the figure, readied by its kind; when the burst has played the
// statue is gone. A jump takes the reward: a special one shows in the HUD,
// with its pickup sound.
TEST_P(EmptyStatues, AHueRiddenIntoTheEmptyStatueIsTakenBackAndPaysOutItsReward) {
    const StatueRoom& r = GetParam();
    const Val empty = RideTheHueIntoTheEmptyStatue(r.room);
    if (HasFailure()) return;
    const double floorBottom = V(empty, bbox_bottom);
    EXPECT_NEAR(Of(bbox_bottom), floorBottom, 1) << "the rider was not set down on the floor" << Where();
    EXPECT_LE(Of(bbox_right), V(empty, bbox_right) + 16) << "the rider was not set down at the statue";

    ASSERT_TRUE(Until([&] { return V(empty, spawnCounter) > 0; }, 10)) << "the statue did not take the Hue in" << Where();
    EXPECT_FALSE(Exists(a::kZiv)) << "the creature stayed";
    EXPECT_TRUE(IsSprite(empty, a::kSpriteFigureHue)) << "the statue does not show the Hue's figure";
    EXPECT_TRUE(gametest::Sounding(a::kSoundStatueTakeIn)) << "the statue took the creature in silently";
    // Settling, 30 frames at least: the figure moves a pixel a frame onto
    // its rest, 3 px to the side it faces and 25 px up, and only then spins
    // up.
    const double restX = V(empty, image_xscale) * 3, speedAtRest = V(empty, image_speed);
    ASSERT_TRUE(Until([&] { return V(empty, spawnCounter) == 31; }, 80)) << "the figure never settled";
    EXPECT_EQ(V(empty, drawOffset_X3), restX);
    EXPECT_EQ(V(empty, drawOffset_Y3), 25);
    EXPECT_EQ(V(empty, image_speed), speedAtRest) << "the figure spun up while it settled";
    ASSERT_TRUE(Until([&] { return V(empty, coinSpawned) == 1; }, 60)) << "the statue never burst";
    EXPECT_GT(V(empty, image_speed), speedAtRest + 1) << "the figure did not spin up";
    EXPECT_TRUE(IsSprite(empty, a::kSpriteFigureHue));
    EXPECT_TRUE(Eq(F().Of(empty)[baseSprite], kwl::Frame::AssetRef(REF_SPRITE, a::sHelperStatue_Burst)));
    EXPECT_TRUE(gametest::Sounding(a::kSoundStatueBurst)) << "the burst made no sound";

    const int before = int(ToReal(F().Call(fn::instance_number, Obj(r.reward))));
    ASSERT_TRUE(Until([&] { return int(ToReal(F().Call(fn::instance_number, Obj(r.reward)))) > before; }, 60))
        << "the burst paid out no reward" << Where();
    Val reward(-4.0);
    for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(r.reward)))); k < n; ++k) {
        const Val each = F().Call(fn::instance_find, Obj(r.reward), k);
        if (std::fabs(V(each, x) - V(empty, drawOffset_X2) - 2.5) < 1e-6) reward = each;
    }
    ASSERT_TRUE(Alive(reward)) << "the reward did not come out 2.5 px right of the figure";
    EXPECT_EQ(std::floor(V(empty, windFrame)), 3) << "the reward came out at another frame of the burst";
    EXPECT_NEAR(V(reward, y), V(empty, drawOffset_Y2) - 10, 1e-6);
    if (r.number >= 0) EXPECT_EQ(V(reward, coinNumber), r.number) << "the reward is not the stage's";
    if (r.pickup >= 0) EXPECT_EQ(V(reward, collected), 0);
    ASSERT_TRUE(Until([&] { return !Alive(empty); }, 60)) << "the statue stayed after its burst";
    EXPECT_EQ(int(ToReal(F().Call(fn::instance_number, Obj(r.reward)))), before + 1) << "more than one reward came out";

    ASSERT_TRUE(JumpInto(reward, 200)) << "the jump never took the reward" << Where();
    if (r.pickup >= 0) {
        EXPECT_TRUE(HudShows(r.reward)) << "the HUD does not show the reward taken";
        EXPECT_TRUE(gametest::Sounding(r.pickup)) << "the reward was taken silently";
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

INSTANTIATE_TEST_SUITE_P(Stages, EmptyStatues, ::testing::ValuesIn(kStatueRooms),
                         [](const ::testing::TestParamInfo<StatueRoom>& info) { return std::string(info.param.name); });

// The Hue let out of stage 16's statue, ridden in a stage that turns nobody
// into a creature: Down pets it (the petting sound and the Hue's cry, hearts
// 10 px above the rider, the rider squashed; a second press while the petting
// lasts starts none), and the petting runs out over its three cycles. X then
// takes the rider off with a hop: the Hue stands again where the rider was,
// not to be ridden for a while, and idles on the floor; a jump onto it once
// that while is over rides it again.
TEST_F(Collectibles, TheStatuesHueIsPettedOnDownLeftOnTheDismountButtonAndRiddenAgain) {
    constexpr int kDown = 40, kPiggyback = 88;
    EnterAfresh(a::s16);
    if (HasFatalFailure()) return;
    ASSERT_EQ(RideTheStatuesHue(), "") << Where();
    ASSERT_TRUE(Until([&] { return OnGround() && TakesInput(); }, kMoveFrames)) << Where();
    EXPECT_FALSE(IsTrue(Of(mountTransformation))) << "the stage turned the player into its creature";
    auto hearts = [&] {
        int made = 0;
        Val last(-4.0);
        for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::oEffect)))); k < n; ++k) {
            const Val e = F().Call(fn::instance_find, Obj(a::oEffect), k);
            if (IsSprite(e, a::kSpritePettingHearts)) ++made, last = e;
        }
        return std::make_pair(made, last);
    };
    ASSERT_EQ(hearts().first, 0);
    Down(kDown);
    G().Frames(1);
    EXPECT_EQ(Of(isPetting), 3) << "Down did not pet the Hue" << Where();
    EXPECT_TRUE(gametest::Sounding(a::kSoundPetting)) << "the petting made no sound";
    EXPECT_TRUE(gametest::Sounding(a::kSoundCryZiv)) << "the Hue did not cry";
    // Squashed, and a frame of its return already gone.
    EXPECT_NEAR(Of(squish_XScale), 1.4, 0.1);
    EXPECT_NEAR(Of(squish_YScale), 0.7, 0.1);
    const auto [made, heart] = hearts();
    ASSERT_EQ(made, 1) << "no hearts";
    EXPECT_EQ(V(heart, x), Of(x));
    EXPECT_NEAR(V(heart, y), Of(y) - 10, 0.5) << "the hearts were not raised";
    Up(kDown);
    ASSERT_TRUE(Until([&] { return Of(isPetting) == 2; }, 100)) << "the petting did not count down" << Where();
    Down(kDown);
    G().Frames(1);
    Up(kDown);
    EXPECT_LT(Of(isPetting), 3) << "a press while petting started the petting again";
    ASSERT_TRUE(Until([&] { return Of(isPetting) == 0; }, 200)) << "the petting never ran out" << Where();
    EXPECT_EQ(Of(state_MOUNT_ID), a::kZiv);

    const double riderX = Of(x);
    Down(kPiggyback);
    G().Frames(1);
    Up(kPiggyback);
    EXPECT_EQ(Of(state_MOUNT_ID), -4) << "X did not take the rider off" << Where();
    ASSERT_EQ(int(ToReal(F().Call(fn::instance_number, Obj(a::kZiv)))), 1) << "the Hue did not stand again";
    const Val hue = First(a::kZiv);
    EXPECT_EQ(V(hue, x), riderX) << "the Hue stands elsewhere than its rider was";
    EXPECT_GE(V(hue, dismounting), 28) << "the Hue can be ridden again at once";
    EXPECT_EQ(Of(object_Sprite), 42) << "not the hop-off pose";
    EXPECT_LT(Of(speed_V), 0) << "the rider did not hop off";
    EXPECT_TRUE(gametest::Sounding(a::kSoundDuckHopOff)) << "the hop off made no sound";
    // The hop lands the rider back on the Hue, which takes it only once its
    // while is over; meanwhile the Hue idles on the floor.
    double lockLeft = -1;
    bool idled = false;
    const bool again = Until([&] {
        if (Of(state_MOUNT_ID) == a::kZiv) return true;
        lockLeft = V(hue, dismounting);
        idled = idled || (IsTrue(F().Of(hue)[onGround]) && IsSprite(hue, a::kSpriteZivLooseIdle));
        return false;
    }, kMoveFrames);
    EXPECT_TRUE(again) << "landing on the Hue did not ride it again" << Where();
    EXPECT_EQ(lockLeft, 0) << "the Hue was ridden again while it could not be";
    EXPECT_TRUE(idled) << "the Hue did not idle on the floor";
    EXPECT_FALSE(Alive(hue));
    // Off again once the landing's pause is over, so that no later stage is
    // entered on the Hue.
    G().Frames(20);
    Down(kPiggyback);
    G().Frames(1);
    Up(kPiggyback);
    EXPECT_EQ(Of(state_MOUNT_ID), -4) << "X did not take the rider off again" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 50's Hue, ridden out of its statue over the empty statue (a jump
// clears it) and on towards the taptap walking to meet it: the taptap's
// touch knocks the rider off. The rider, shielded by its mount, is not
// hurt; the Hue stands again where its rider was, with its hurt look and
// cry, and runs off on its own, straight on at its running speed.
TEST_F(Collectibles, ATaptapKnocksTheStatuesHueFromUnderItsRiderAndTheHueRunsOff) {
    EnterAfresh(a::s50);
    if (HasFatalFailure()) return;
    ASSERT_EQ(RideTheStatuesHue(), "") << Where();
    const Val empty = [&] {
        for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::pHelperStatue)))); k < n; ++k) {
            const Val each = F().Call(fn::instance_find, Obj(a::pHelperStatue), k);
            if (V(each, object_index) == a::pHelperStatue || V(each, object_index) == a::kStatues) return each;
        }
        return Val(-4.0);
    }();
    ASSERT_TRUE(Alive(empty)) << "stage 50 holds no empty statue";
    G().Frames(20);
    Down(kRight);
    bool jumped = false;
    const bool past = Until([&] {
        if (Of(state_MOUNT_ID) != a::kZiv) return true;
        if (!jumped && Of(bbox_right) >= V(empty, bbox_left) - 24) Down(kJump), jumped = true;
        if (jumped && Of(bbox_left) > V(empty, bbox_right)) Up(kJump);
        return Of(x) >= 780;
    }, kWalkFrames);
    Up(kRight);
    Up(kJump);
    ASSERT_TRUE(past && Of(state_MOUNT_ID) == a::kZiv) << "the ride did not get past the empty statue" << Where();
    ASSERT_TRUE(Exists(a::oTaptap)) << "stage 50 holds no taptap";
    const Val taptap = First(a::oTaptap);
    const double hp = ToReal(F().global[g::player_HP]);
    double riderX = 0;
    const bool off = Until([&] {
        riderX = Of(x);
        return Of(state_MOUNT_ID) == -4;
    }, 400);
    ASSERT_TRUE(off) << "the taptap never knocked the rider off; it is at " << V(taptap, x) << Where();
    EXPECT_EQ(ToReal(F().global[g::player_HP]), hp) << "the rider was hurt through its mount";
    EXPECT_FALSE(IsTrue(Of(isDead)));
    EXPECT_EQ(Of(object_Sprite), 14) << "not the knocked-off pose";
    ASSERT_EQ(int(ToReal(F().Call(fn::instance_number, Obj(a::kZiv)))), 1) << "the Hue did not stand again";
    const Val hue = First(a::kZiv);
    EXPECT_EQ(V(hue, x), riderX) << "the Hue stands elsewhere than its rider was";
    EXPECT_TRUE(IsSprite(hue, a::kSpriteMountHitZiv)) << "the Hue does not look hurt";
    EXPECT_TRUE(gametest::Sounding(a::kSoundMountHitZiv)) << "the Hue did not cry out";
    EXPECT_EQ(V(hue, isRunning), 2);
    // Held through the hit's pause, then off on its own, away from where
    // it stood, at its running speed with what its rider handed it.
    ASSERT_TRUE(Until([&] { return V(hue, isRunning) == 1; }, 30)) << "the Hue never ran off" << Where();
    G().Frames(5);
    ASSERT_TRUE(Alive(hue));
    EXPECT_TRUE(IsSprite(hue, a::kSpriteZivLooseRunning)) << "the Hue does not run";
    EXPECT_NEAR(V(hue, speed_H), 2.9375, 1e-9) << "not the running speed";
    EXPECT_GT(V(hue, x), riderX + 10) << "the Hue did not run on ahead";
    EXPECT_EQ(Of(state_MOUNT_ID), -4);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 37's secret exit: the Hue let out of the statue beyond the trophy,
// ridden back left to the pit between the wall and the start, and left in
// the air over it on the dismount button: the rider hops off and, steered
// back, lands on the floor again, while the Hue stands again where its
// rider was, idle, and falls down the pit; below the room's kill plane it
// is lost (the lost mount's achievement is recorded), and the rider lives.
TEST_F(Collectibles, AHueLeftOverTheSecretExitsPitFallsOutOfTheRoomAndIsLost) {
    constexpr int kPiggyback = 88;
    EnterAfresh(a::s37x);
    if (HasFatalFailure()) return;
    ASSERT_EQ(RideTheStatuesHue(), "") << Where();
    ASSERT_TRUE(Until([&] { return OnGround() && TakesInput(); }, kMoveFrames)) << Where();
    // Back left to the floor's edge, a jump out over the pit, and off as
    // soon as the rider is above it: the Hue left drifts on to the left as it
    // falls, and must pass the ledge by the left wall before it is down there.
    constexpr double kPitRight = 112;
    Down(kLeft);
    const bool atEdge = Until([&] { return Of(x) < kPitRight + 24; }, kWalkFrames);
    ASSERT_TRUE(atEdge && Of(state_MOUNT_ID) == a::kZiv) << "the ride never came back to the pit" << Where();
    Down(kJump);
    const bool over = Until([&] { return !OnGround() && Of(x) < kPitRight - 8; }, 60);
    Up(kLeft);
    Up(kJump);
    ASSERT_TRUE(over) << "the jump never took the rider over the pit" << Where();
    Down(kPiggyback);
    G().Frames(1);
    Up(kPiggyback);
    ASSERT_EQ(Of(state_MOUNT_ID), -4) << "X did not take the rider off" << Where();
    ASSERT_EQ(int(ToReal(F().Call(fn::instance_number, Obj(a::kZiv)))), 1) << "the Hue did not stand again";
    const Val hue = First(a::kZiv);
    // The rider steers back onto the floor; the Hue, idle, falls.
    Down(kRight);
    G().Frames(1);
    EXPECT_EQ(V(hue, isRunning), 0) << "the Hue left does not idle";
    EXPECT_FALSE(IsTrue(F().Of(hue)[onGround])) << "the Hue stands on something";
    EXPECT_LT(V(hue, bbox_right), kPitRight) << "the Hue stands over the floor";
    const double killPlane = ToReal(F().global[g::room_KillPlane]);
    double lowest = 0;
    bool idle = true;
    const bool lost = Until([&] {
        if (!Alive(hue)) return true;
        lowest = V(hue, y);
        idle = idle && V(hue, isRunning) == 0;
        return false;
    }, 400);
    Up(kRight);
    ASSERT_TRUE(lost) << "the Hue was never lost; it is at " << V(hue, x) << "," << V(hue, y) << Where();
    EXPECT_TRUE(idle) << "the Hue ran";
    EXPECT_GT(lowest, killPlane - 4) << "the Hue went before it fell below the kill plane";
    EXPECT_EQ(ToReal(F().global[g::array_Scoreboard][23.0]), 2) << "the lost mount's achievement was not recorded";
    EXPECT_TRUE(Until([&] { return OnGround(); }, kMoveFrames)) << "the rider never landed" << Where();
    EXPECT_FALSE(IsTrue(Of(isDead))) << "the rider fell too";
    EXPECT_GE(Of(bbox_right), kPitRight) << Where();
    EXPECT_EQ(G().Room(), a::s37x);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The Hue let out of stage 16's statue, ridden on into stage 39 and
// through its second bonus warp: a player who comes into a bonus room on a
// creature finds its Hue statue spent at once (its spent look, its mask back
// to its own), and it lets no creature out however long the rider stays.
// The bonus is then left as a player leaves it.
TEST_F(Collectibles, ARiderComingIntoABonusRoomFindsItsHueStatueSpent) {
    RideStageSixteensHueIntoStageThirtyNine();
    if (HasFatalFailure()) return;
    Val warp(-4.0);
    for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::oBonus_Warp)))); k < n; ++k) {
        const Val each = F().Call(fn::instance_find, Obj(a::oBonus_Warp), k);
        if (Eq(F().Of(each)[target_Room], kwl::Frame::AssetRef(REF_ROOM, a::s39b2))) warp = each;
    }
    ASSERT_TRUE(Alive(warp)) << "stage 39 has no warp into its second bonus";
    // Right along the floor to short of the warp, then jumps steered at it.
    Down(kRight);
    const bool near = Until([&] { return Of(bbox_right) >= V(warp, bbox_left) - 48; }, kWalkFrames);
    Up(kRight);
    ASSERT_TRUE(near) << "the ride never came near the warp" << Where();
    const bool in = JumpInto(warp, 400) && G().Room() == a::s39b2;
    ASSERT_TRUE(in) << "the jump never took the rider through the warp" << Where();
    ASSERT_TRUE(Until([&] { return !IsTrue(F().global[g::room_JustStarted]); }, 200));
    ASSERT_EQ(Of(state_MOUNT_ID), a::kZiv) << "the ride did not come into the bonus room" << Where();
    ASSERT_TRUE(IsTrue(F().global[g::isBonus]));
    ASSERT_TRUE(Exists(a::oHelperStatue_Hue));
    const Val statue = First(a::oHelperStatue_Hue);
    EXPECT_EQ(V(statue, collisionSuccess), V(Controlled(), id)) << "the statue was not spent by the rider";
    EXPECT_TRUE(IsSprite(statue, a::kSpriteStatueSpent)) << "the statue does not look spent";
    EXPECT_EQ(V(statue, mask_index), V(statue, startMask));
    const auto hues = [&] { return int(ToReal(F().Call(fn::instance_number, Obj(a::kZiv)))); };
    const int before = hues();
    G().Frames(120);
    EXPECT_EQ(hues(), before) << "the spent statue let a creature out";
    EXPECT_TRUE(IsSprite(statue, a::kSpriteStatueSpent));
    EXPECT_EQ(G().Errors(m_errors), "");
    // Out of the bonus room as a player leaves it, by the pause menu's exit
    // row (the room left by the level select would stay counted a bonus in
    // the cases after this one), then back on foot.
    constexpr int kEscape = 27, kEnter = 13, kDown = 40, kExitBonusRow = 260, kYesRow = 80, kMenuFrames = 60;
    const auto menuTakesInput = [&] {
        return Exists(a::oMenu) && V(First(a::oMenu), menuActive) > 2 && V(First(a::oMenu), menuInputLockout) == 0;
    };
    Press(kEscape);
    ASSERT_TRUE(Until(menuTakesInput, kMenuFrames)) << "the pause menu did not open" << Where();
    for (int n = 0; n < 12 && SelectedRow() != kExitBonusRow; ++n) {
        Press(kDown);
        Until(menuTakesInput, kMenuFrames);
    }
    ASSERT_EQ(SelectedRow(), kExitBonusRow) << "the pause menu has no exit row" << Where();
    // The exit asks first: right onto its yes, and confirmed.
    Press(kEnter);
    ASSERT_TRUE(Until(menuTakesInput, kMenuFrames)) << Where();
    Press(kRight);
    ASSERT_EQ(SelectedRow(), kYesRow) << "the exit asked no question" << Where();
    Press(kEnter);
    ASSERT_TRUE(Until([&] { return G().Room() == a::s39 && !IsTrue(F().global[g::isBonus]); }, 400))
        << "the exit row did not lead back to stage 39: room " << G().Room() << " bonus "
        << ToReal(F().global[g::isBonus]) << Where();
    EnterAfreshOnFoot(a::s16);
}

// Stage 47 is ridden on Ziv. Its tongue breaks the crate on the floor past
// the grapple flowers; beyond it lies a coin. The rider walks up to within
// the tongue's reach and shoots it: the tongue takes the coin, which goes,
// though the rider never touched it.
TEST_F(Collectibles, ZivsTongueTakesACoinOutOfTheRidersReach) {
    EnterAfresh(a::s47);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Of(state_MOUNT_ID), a::kZiv) << "the stage is not ridden on Ziv";
    const Val crate = First(a::pCrate);
    const Val coin = First(a::oCoin);
    ASSERT_TRUE(Alive(crate) && Alive(coin)) << "no crate and coin on stage 47's floor";
    ASSERT_GT(V(coin, x), V(crate, x)) << "the coin does not lie past the crate";
    ASSERT_TRUE(BreakStageFortySevensCrate(crate)) << "the tongue did not break the crate" << Where();

    const double coinLeft = V(coin, bbox_left);
    ASSERT_TRUE(RideRightTo(coinLeft - 40)) << "the ride never came up to the coin" << Where();
    ASSERT_TRUE(Alive(coin)) << "the walk took the coin";
    ASSERT_LT(Of(bbox_right), coinLeft) << "the walk went up to the coin";
    double nearest = Of(bbox_right);
    Down(kAttack);
    ASSERT_TRUE(Until([&] { return Exists(a::oHueTongue); }, 10)) << "no tongue" << Where();
    const bool taken = Until([&] {
        nearest = std::max(nearest, Of(bbox_right));
        return !Alive(coin);
    }, 40);
    Up(kAttack);
    ASSERT_TRUE(taken) << "the tongue did not take the coin" << Where();
    EXPECT_LT(nearest, coinLeft) << "the rider reached the coin itself";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 47's decoy cloud coin lies on the floor past the heal. The rider
// breaks the crate on the way with the tongue, then stops short of the
// decoy and shoots the tongue at it: the first touch rings it once and
// turns it to its touched look; while the tongue still lies on it, each
// touch only hurries its pick-up along, so it goes on spinning fast under
// the tongue without ringing again, and it stays.
TEST_F(Collectibles, ZivsTongueOnADecoyAlreadyRungOnlyKeepsItSpinning) {
    EnterAfresh(a::s47);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Of(state_MOUNT_ID), a::kZiv) << "the stage is not ridden on Ziv";
    ASSERT_TRUE(Exists(a::oCloudCoin_Fake)) << "no decoy on stage 47's floor";
    const Val decoy = First(a::oCloudCoin_Fake);
    const double decoyLeft = V(decoy, bbox_left);
    ASSERT_TRUE(BreakStageFortySevensCrate(First(a::pCrate))) << "the tongue did not break the crate" << Where();
    ASSERT_TRUE(RideRightTo(decoyLeft - 40)) << "the ride never came up to the decoy" << Where();
    ASSERT_EQ(V(decoy, soundPlayed), 0) << "the walk touched the decoy";
    const double base = ToReal(F().global[g::ImageGameSpeedMultiplier]);

    Down(kAttack);
    const bool rung = Until([&] { return V(decoy, soundPlayed) == 1; }, 30);
    ASSERT_TRUE(rung) << "the tongue never touched the decoy" << Where();
    EXPECT_TRUE(gametest::Sounding(a::kSoundPickupCloudCoin)) << "the decoy did not ring";
    EXPECT_NEAR(V(decoy, image_alpha), 0.3, 1e-6);
    // The tongue lies on the rung decoy: it is hurried along (its alarm set
    // to the next frame) and spins fast, and it is not collected again.
    int hurried = 0, fast = 0;
    for (int n = 0; n < 30 && Exists(a::oHueTongue); ++n) {
        G().Frames(1);
        if (ToReal(F().Of(decoy)[names::alarm][0]) == 1) ++hurried;
        if (V(decoy, image_speed) > 2 * base) ++fast;
    }
    Up(kAttack);
    EXPECT_GT(hurried, 1) << "the tongue on the rung decoy did not hurry it along";
    EXPECT_GT(fast, 1) << "the tongue on the rung decoy did not keep it spinning";
    EXPECT_LT(Of(bbox_right), decoyLeft) << "the rider reached the decoy itself";
    EXPECT_TRUE(Alive(decoy)) << "the decoy was taken";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 7's hand holds the stage's cloud coin above a jump's reach. A strike
// on its target sends the hand down its 80 px, the coin riding at the hand
// as it goes; at the bottom a jump from the floor takes the coin.
TEST_F(Collectibles, TheStruckTargetsHandBringsItsCloudCoinDownWithinAJumpsReach) {
    EnterAfresh(a::s7);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oGrabbyHand) && Exists(a::oCloudCoin) && Exists(a::oAnemometer_Targets));
    const Val hand = First(a::oGrabbyHand), coin = First(a::oCloudCoin), target = First(a::oAnemometer_Targets);
    const Val trigger = First(a::oEvent_s7_GrabbyHand_CloudCoin_0);
    EXPECT_EQ(V(hand, contents), 1) << "the hand did not take hold of the coin in its grip";
    EXPECT_EQ(V(hand, target_Object), V(coin, id));
    const double handFrom = V(hand, y);

    ASSERT_TRUE(WalkUpTo(target)) << Where();
    // Out of reach at rest: a jump from under it falls short.
    double highest = Of(bbox_top);
    Down(kJump);
    Until([&] {
        highest = std::min(highest, Of(bbox_top));
        return false;
    }, 50);
    Up(kJump);
    ASSERT_TRUE(Until([&] { return OnGround(); }, kMoveFrames));
    EXPECT_GT(highest, V(coin, bbox_bottom)) << "the coin is in reach before the hand comes down";
    EXPECT_TRUE(Alive(coin));

    EXPECT_TRUE(StrikeAndRide(trigger, hand, coin, kMoveFrames)) << "the coin did not ride with the hand";
    if (HasFailure()) return;
    EXPECT_NEAR(V(hand, y), handFrom + 80, 1e-6);

    // Under the coin first: the player's box, stopped short of the target,
    // may still lie beside the coin's, and the jump is taken from the floor.
    const auto underThe = [&](const Val& item) {
        Down(kLeft);
        const bool under = Until([&] { return Of(bbox_left) < V(item, bbox_right) - 4; }, kMoveFrames);
        Up(kLeft);
        return under;
    };
    ASSERT_TRUE(underThe(coin)) << "the walk never came under the coin" << Where();
    ASSERT_TRUE(JumpInto(coin, 120)) << "the jump never took the brought-down coin" << Where();
    EXPECT_TRUE(HudShows(a::oCloudCoin));
    // The record takes it once the HUD has shown it.
    ASSERT_TRUE(Until([&] { return !IsTrue(F().Of(First(a::oStage))[guiCollectible_Animation]); }, 600));
    EXPECT_EQ(ToReal(F().global[g::array_CloudCoins][6]), 2) << "the record did not keep the coin";

    // On a later visit the coin in the hand shows taken. Brought down and
    // jumped into again it stays: it rings once and spins while the player
    // moves through it.
    EnterAfresh(a::s7);
    if (HasFatalFailure()) return;
    const Val again = First(a::oCloudCoin), handAgain = First(a::oGrabbyHand);
    const Val targetAgain = First(a::oAnemometer_Targets), triggerAgain = First(a::oEvent_s7_GrabbyHand_CloudCoin_0);
    EXPECT_TRUE(IsSprite(again, a::kSpriteCloudCoinCollected)) << "the coin taken before does not show taken";
    EXPECT_EQ(V(again, collected), 1);
    ASSERT_TRUE(WalkUpTo(targetAgain)) << Where();
    EXPECT_TRUE(StrikeAndRide(triggerAgain, handAgain, again, kMoveFrames));
    if (HasFailure()) return;
    EXPECT_NEAR(V(handAgain, y), handFrom + 80, 1e-6);
    double spin = 0;
    ASSERT_TRUE(underThe(again)) << "the walk never came under the taken coin" << Where();
    Down(kJump);
    ASSERT_TRUE(Until([&] {
        spin = std::max(spin, V(again, image_speed));
        if (OnGround() && Of(speed_V) >= 0) {
            Up(kJump);
            G().Frames(1);
            Down(kJump);
        }
        return V(again, soundPlayed) == 1;
    }, kMoveFrames)) << "the jump never met the taken coin" << Where();
    EXPECT_TRUE(gametest::Sounding(a::kSoundPickupCloudCoin)) << "the taken coin did not ring";
    for (int n = 0; n < 10; ++n) {
        G().Frames(1);
        spin = std::max(spin, V(again, image_speed));
    }
    Up(kJump);
    EXPECT_TRUE(Alive(again)) << "a coin taken before was taken again";
    EXPECT_GT(spin, 2 * ToReal(F().global[g::ImageGameSpeedMultiplier])) << "the taken coin did not spin";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 16's hand holds the stage's fourth comet shard over its target. A
// strike sends the hand 60 px to the right, the shard riding with it; a jump
// takes the shard there, with its number's sound.
TEST_F(Collectibles, TheStruckTargetsHandCarriesItsCometShardAlongUntilAJumpTakesIt) {
    EnterAfresh(a::s16);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oGrabbyHand) && Exists(a::oAnemometer_Targets));
    const Val hand = First(a::oGrabbyHand), target = First(a::oAnemometer_Targets);
    const Val trigger = First(a::oEvent_s16_GrabbyHand_CometShard_4);
    Val shard(-4.0);
    for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::oCometShard)))); k < n; ++k) {
        const Val each = F().Call(fn::instance_find, Obj(a::oCometShard), k);
        if (V(each, coinNumber) == 4) shard = each;
    }
    ASSERT_TRUE(Alive(shard)) << "stage 16 holds no fourth shard";
    EXPECT_EQ(V(hand, target_Object), V(shard, id)) << "the hand did not take hold of the shard in its grip";
    const double handFrom = V(hand, x);

    ASSERT_TRUE(WalkUpTo(target)) << Where();
    EXPECT_TRUE(Alive(shard)) << "the walk took the shard from the hand";
    // The hand eases out slowly: most of three seconds for its 60 px.
    EXPECT_TRUE(StrikeAndRide(trigger, hand, shard, 300)) << "the shard did not ride with the hand";
    if (HasFailure()) return;
    EXPECT_NEAR(V(hand, x), handFrom + 60, 1e-6);

    ASSERT_TRUE(JumpInto(shard, 200)) << "the jump never took the shard" << Where();
    EXPECT_TRUE(HudShows(a::oCometShard));
    EXPECT_TRUE(gametest::Sounding(a::kSoundCoinNumberBase + 4)) << "the shard was taken without its number's sound";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 7's wind vane stands on the floor on the way. It faces the wind
// from its first frame; the player walks past it, turns back and strikes it:
// it spins faster and faces the striker; then, once its spin comes round to
// the vane's side-on frame, it plays its turn and faces the wind again,
// back on its spin at that frame.
TEST_F(Collectibles, AStruckWindVaneSpinsUpFacesTheStrikerAndTurnsBackToTheWind) {
    EnterAfresh(a::s7);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oAnemometer)) << "stage 7 holds no wind vane";
    const Val vane = First(a::oAnemometer);
    const double wind = ToReal(F().global[g::weather_Wind]);
    const double facing = wind < 0 ? -1 : 1;
    EXPECT_EQ(V(vane, object_Direction), facing) << "the vane does not face the wind";
    EXPECT_TRUE(IsSprite(vane, a::sAnemometer));

    // Past it on the side the wind blows to, then back at it.
    const int away = facing > 0 ? kRight : kLeft, back = facing > 0 ? kLeft : kRight;
    Down(away);
    ASSERT_TRUE(Until([&] {
        return facing > 0 ? Of(bbox_left) > V(vane, bbox_right) + 4 : Of(bbox_right) < V(vane, bbox_left) - 4;
    }, kWalkFrames)) << "the walk never passed the vane" << Where();
    Up(away);
    Press(back);
    ASSERT_EQ(Of(object_Direction), -facing) << "the player did not turn back";
    const double before = V(vane, image_speed);
    Down(kAttack);
    ASSERT_TRUE(Until([&] { return V(vane, object_Direction) == -facing; }, kMoveFrames))
        << "the strike did not turn the vane to the striker" << Where();
    Up(kAttack);
    EXPECT_GT(V(vane, image_speed), before) << "the strike did not spin the vane up";
    ASSERT_TRUE(Until([&] { return IsSprite(vane, a::sAnemometer_Turn); }, 240)) << "the vane never began its turn";
    ASSERT_TRUE(Until([&] { return IsSprite(vane, a::sAnemometer); }, 240)) << "the vane's turn never ended";
    EXPECT_EQ(V(vane, object_Direction), facing) << "the turn did not face the wind";
    EXPECT_EQ(std::floor(V(vane, image_index)), 6) << "the spin did not resume at the side-on frame";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 26's comet coin hangs over the floor, out of reach until the
// stage's shards are all taken: the walker jumps through it and it stays,
// untaken and still not to be touched. The cassette on the floor beyond
// stands for the stage's record, not yet on the file: a jump into it takes
// it, and the HUD shows it taken.
TEST_F(Collectibles, Stage26sCometCoinStaysThroughAJumpAndTheCassetteBeyondIsTaken) {
    EnterAfreshOnFoot(a::s26);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oCometCoin) && Exists(a::oCassette));
    const Val coin = First(a::oCometCoin), cassette = First(a::oCassette);
    ASSERT_EQ(V(coin, coin_CriteriaMet), 0);
    ASSERT_EQ(V(coin, collected), 0) << "the file already holds the stage's comet coin";
    const double record = V(cassette, coinNumber);
    ASSERT_GT(record, 0) << "the cassette took no record number";
    ASSERT_EQ(ToReal(F().global[g::array_Jukebox][int(record)]), 0) << "the file already holds the record";

    // Out of view the stage puts its items to sleep: the walk goes by their
    // places until they are near.
    const double coinX = V(coin, x);
    Down(kRight);
    const bool near = Until([&] { return Of(x) >= coinX - 48; }, kWalkFrames);
    Up(kRight);
    ASSERT_TRUE(near && Alive(coin)) << "the walk never came near the comet coin" << Where();
    const bool met = JumpAt(coin, kWalkFrames, [&] { return Overlaps(coin); });
    ASSERT_TRUE(met) << "the jump never reached the comet coin" << Where();
    G().Frames(20);
    EXPECT_TRUE(Alive(coin)) << "the comet coin was taken before its shards";
    EXPECT_EQ(V(coin, intangible), 1);
    EXPECT_FALSE(HudShows(a::oCometCoin));

    ASSERT_TRUE(JumpInto(cassette, kWalkFrames)) << "the walk never took the cassette" << Where();
    EXPECT_TRUE(HudShows(a::oCassette)) << "the HUD does not show the cassette taken";
    EXPECT_FALSE(Alive(cassette)) << "the taken cassette stayed";
    EXPECT_EQ(G().Errors(m_errors), "");
}


// Stage 16's Hue ridden on into stage 39, up to short of the coin cluster
// hovering at the second bonus warp's return spot, too high for the tongue
// shot from the floor: the rider jumps and shoots it on the way up. The
// tongue takes the coin beside the cluster and the cluster, whose burst the
// stage controller pays out to the tongue that took it, not to its rider:
// the burst coins come out at the tongue and it takes them as it goes. Once
// the tongue is back, the burst goes on to the rider. All its five coins are
// counted, and the rider never touched the cluster.
TEST_F(Collectibles, ZivsTongueTakesACoinClusterAndItsBurstGoesToTheTongue) {
    RideStageSixteensHueIntoStageThirtyNine();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oCoin_Cluster) && Exists(a::oCoin)) << "no coin and cluster at stage 39's return spot";
    const Val cluster = First(a::oCoin_Cluster), coin = First(a::oCoin);
    const double clusterLeft = V(cluster, bbox_left);
    ASSERT_TRUE(RideRightTo(clusterLeft - 60)) << "the ride never came up to the cluster" << Where();
    ASSERT_LT(V(cluster, bbox_bottom), Of(y) - 6) << "the cluster hovers in the reach of a tongue shot from the floor";
    const Val stage = First(a::oStage);
    const Val rider = Controlled();
    const double coins = ToReal(F().global[g::coins]);

    // Up to the cluster's height, and the tongue shot at it.
    Down(kJump);
    const bool up = Until([&] { return Of(y) <= V(cluster, bbox_bottom) + 4; }, 40);
    ASSERT_TRUE(up) << "the jump never rose to the cluster" << Where();
    Down(kAttack);
    ASSERT_TRUE(Until([&] { return Exists(a::oHueTongue); }, 10)) << "no tongue" << Where();
    const Val tongue = First(a::oHueTongue);
    double nearest = Of(bbox_right);
    int paidToTongue = 0;
    const bool taken = Until([&] {
        nearest = std::max(nearest, Of(bbox_right));
        return !Alive(cluster);
    }, 20);
    ASSERT_TRUE(taken) << "the tongue did not take the cluster" << Where();
    EXPECT_FALSE(Alive(coin)) << "the tongue passed the coin beside the cluster by";
    EXPECT_EQ(V(stage, coinPlayer), V(tongue, id)) << "the burst is not paid out to the tongue";
    EXPECT_EQ(V(stage, coinSpawn), 5);
    // The burst while the tongue is out: paid to it, the coins taken at once.
    while (Alive(tongue) && V(stage, coinSpawn) > 0) {
        nearest = std::max(nearest, Of(bbox_right));
        const double before = V(stage, coinSpawn);
        G().Frames(1);
        if (V(stage, coinSpawn) < before && Alive(tongue)) {
            ++paidToTongue;
            EXPECT_EQ(V(stage, coinPlayer), V(tongue, id)) << "a burst coin went to another than the tongue";
        }
    }
    Up(kAttack);
    Up(kJump);
    EXPECT_GE(paidToTongue, 2) << "the tongue went back before the burst paid it out";
    // The rest of the burst goes to the rider once the tongue is gone.
    ASSERT_TRUE(Until([&] { return V(stage, coinSpawn) == 0; }, 60)) << "the burst never ended" << Where();
    if (!Alive(tongue)) EXPECT_TRUE(Eq(F().Of(stage)[coinPlayer], Obj(a::kPlayerOne)) || V(stage, coinPlayer) == V(rider, id));
    EXPECT_TRUE(Until([&] { return ToReal(F().global[g::coins]) == coins + 6; }, 60))
        << "not the coin and the burst's five counted: " << ToReal(F().global[g::coins]) - coins << Where();
    EXPECT_LT(nearest, clusterLeft) << "the rider reached the cluster itself";
    EXPECT_EQ(G().Errors(m_errors), "");
    // Set down by the title, so that no later case starts on the Hue.
    EnterAfreshOnFoot(a::s39);
}

}  // namespace
