// Gadgets, statues and heals met by two players roaming free, switched on
// from the pause menu's two-player page on a file holding both characters
// whose story has opened the heals, and played by key presses alone (the
// first player on the arrows, the second on the keyboard's second column):
// - stage 28's floor bucket boarded on the current by the first player: the
//   second, left behind at the start, is held a moment and flies to the
//   rider, coming into the bucket with it;
// - stage 35's bucket, the second thrown into it from above by the first:
//   landing, the second is handed its own control back and rides it on its
//   own keys; and while it hops out, the first landing on the floor beside
//   the ride is drawn behind the bucket until its landing stops the ride;
// - stage 20's Rivaza, the second riding along, brought to stage 16's empty
//   statue: the second is set down under its own control first, then the
//   rider gets off and the statue takes the creature in;
// - the heal in the timed bonus room of stage 17's second warp, reached by
//   the one player left once the big saw has knocked the other out: its
//   bubble shows the face of the player still in play.
#include <gtest/gtest.h>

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

// The first player's keys: the arrows, Space to jump, Z to attack or throw,
// X to pick the partner up; and the second's: A and D to walk, K to jump.
constexpr int kLeft = 37, kRight = 39, kJump = 32, kAttack = 90, kPiggyback = 88;
constexpr int kSecondLeft = 65, kSecondRight = 68, kSecondJump = 75;
// The base states: in a bucket, carrying the partner; the state of a
// partner thrown into a bucket, and of a character flying to its partner.
constexpr double kInBucket = 5, kCarrying = 26, kBucketState = 29, kWarping = 40;
// The state of a jump.
constexpr double kJumping = 24;
constexpr int kWalkFrames = 600, kMoveFrames = 90, kRestFrames = 240;

class TwoPlayerGadgets : public gametest::OwnGamePlay {
protected:
    void TearDown() override {
        for (int key : {kPiggyback, kSecondLeft, kSecondRight, kSecondJump}) IO_OnKeyUp(key, 0);
        OwnGamePlay::TearDown();
    }
    std::string Where() {
        return PlayAt(m_errors) + ", first at " + std::to_string(V(First(), x)) + "," + std::to_string(V(First(), y)) +
               " state " + std::to_string(V(First(), state)) + ", second at " + std::to_string(V(Second(), x)) + "," +
               std::to_string(V(Second(), y)) + " state " + std::to_string(V(Second(), state));
    }
    Val First() { return gametest::KeyPlay::First(a::kPlayerOne); }
    Val Second() { return gametest::KeyPlay::First(a::kPlayerTwo); }
    using gametest::KeyPlay::First;
    bool Alive(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
    bool OnGround(const Val& who) { return IsTrue(F().Of(who)[onGround]); }
    bool InABucket(const Val& who) { return V(who, baseState) == kInBucket || V(who, state) == kBucketState; }
    // Both roam free in the stage (see OwnGamePlay::BothRoamIn).
    void BothRoamIn(int32_t stage, int32_t switchIn = -1) {
        ASSERT_EQ(OwnGamePlay::BothRoamIn(stage, switchIn), "") << Where();
    }
};

// Stage 28: the first player runs from the start and jumps into the bucket
// standing on the floor ahead, the second left at the start. The boarding
// starts the ride on the current, and the second, not in a bucket, is sent
// flying to the rider after a delay of 15 frames (the other warps wait 30),
// kept at its place meanwhile; it flies over and comes into the bucket with
// the rider.
TEST_F(TwoPlayerGadgets, BoardingTheBucketOnTheCurrentSendsThePartnerFlyingIntoIt) {
    constexpr double kBucketDelay = 15;
    BothRoamIn(a::s28);
    if (HasFatalFailure()) return;
    const Val one = First(), two = Second();
    ASSERT_NE(ToReal(F().global[g::water_Speed_H]), 0) << "the stage's water has no current";
    ASSERT_EQ(ToReal(F().global[g::activeBucket]), 0) << "a ride is on before the boarding";
    // Both run right, the second stopping short of the bucket, in sight of
    // the first (a partner out of sight is called over anyway).
    IO_OnKeyDown(kRight, 0, false);
    IO_OnKeyDown(kSecondRight, 0, false);
    const bool ran = Until([&] {
        if (V(two, x) >= 300) IO_OnKeyUp(kSecondRight, 0);
        return V(one, x) >= 360;
    }, kWalkFrames);
    IO_OnKeyUp(kSecondRight, 0);
    IO_OnKeyDown(kJump, 0, false);
    bool early = false;
    const bool over = ran && Until([&] {
        early = early || V(two, state) == kWarping;
        return V(one, x) >= 392;
    }, kMoveFrames);
    IO_OnKeyUp(kJump, 0);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(over) << "the run never came over the bucket" << Where();
    ASSERT_TRUE(Until([&] {
        early = early || (V(two, state) == kWarping && V(one, baseState) != kInBucket);
        return V(one, baseState) == kInBucket;
    }, kMoveFrames)) << "the jump did not drop into the bucket" << Where();
    ASSERT_FALSE(early) << "the partner was called over before the boarding" << Where();
    ASSERT_LT(V(two, x), V(one, x) - 60) << "the partner came along too close" << Where();
    const Val bucket = F().Of(one)[state_BUCKET_ID];
    EXPECT_EQ(ToReal(F().global[g::activeBucket]), 1) << "the boarding started no ride";
    EXPECT_EQ(V(two, state), kWarping) << "the partner was not sent to the rider" << Where();
    EXPECT_EQ(V(two, warpDelay), kBucketDelay) << "the partner's flight does not wait the bucket's delay";

    // Held at its place for the delay, then on its way.
    const double at = V(two, x);
    int held = 0;
    ASSERT_TRUE(Until([&] {
        if (V(two, x) == at) ++held;
        return V(two, x) != at;
    }, kMoveFrames)) << "the partner never set off" << Where();
    EXPECT_GE(held, kBucketDelay - 1) << "the partner set off before the delay was over";
    EXPECT_LE(held, kBucketDelay + 2) << "the partner set off long after the delay";
    EXPECT_GT(V(two, x), at) << "the partner did not fly towards the rider";
    ASSERT_TRUE(Until([&] { return InABucket(two); }, kWalkFrames)) << "the partner never came into the bucket"
                                                                    << Where();
    EXPECT_EQ(V(F().Of(two)[state_BUCKET_ID], id), V(bucket, id)) << "the partner is in another bucket";
    EXPECT_TRUE(InABucket(one)) << "the rider left the bucket" << Where();
    EXPECT_TRUE(IsTrue(F().Of(two)[isPlayer])) << "the partner lost its control on the way";
    EXPECT_TRUE(BothAlive()) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

class BucketThrow : public TwoPlayerGadgets {
protected:
    // Stage 35: the second walks up beside the first at the start, the
    // first takes it up on the back, carries it up to the bucket and throws
    // it from the top of a jump, until it lands in the bucket.
    void ThrowTheSecondIn() {
        BothRoamIn(a::s35);
        if (HasFatalFailure()) return;
        const Val one = First(), two = Second();
        ASSERT_TRUE(Exists(a::oBucket)) << "the stage holds no bucket";
        m_bucket = First(a::oBucket);
        const double reach = V(one, object_Width) * 0.75;
        const int toward = V(two, x) < V(one, x) ? kSecondRight : kSecondLeft;
        IO_OnKeyDown(toward, 0, false);
        const bool beside = Until([&] { return std::abs(V(two, x) - V(one, x)) < reach; }, kWalkFrames);
        IO_OnKeyUp(toward, 0);
        ASSERT_TRUE(beside) << "the second never came beside the first" << Where();
        G().Frames(20);
        Press(kPiggyback);
        ASSERT_TRUE(Until([&] {
            return V(one, baseState) == kCarrying && !IsTrue(F().Of(one)[animation_Piggyback]) &&
                   V(one, buffer_PiggybackAttack) == 0 && !IsTrue(F().Of(one)[isAnimating]);
        }, kRestFrames)) << "X did not take the second up" << Where();
        ASSERT_FALSE(IsTrue(F().Of(two)[isPlayer])) << "the carried player kept its control";
        // A throw from the top of a jump lands about 95 pixels on.
        IO_OnKeyDown(kRight, 0, false);
        const bool near = Until([&] { return V(one, x) >= V(m_bucket, x) - 90; }, kWalkFrames);
        IO_OnKeyUp(kRight, 0);
        ASSERT_TRUE(near) << "the carry never came near the bucket" << Where();
        G().Frames(30);
        IO_OnKeyDown(kJump, 0, false);
        const bool top = Until([&] { return V(one, speed_V) >= 0 && !OnGround(one); }, kMoveFrames);
        IO_OnKeyUp(kJump, 0);
        ASSERT_TRUE(top) << "the jump never topped out" << Where();
        Press(kAttack);
        ASSERT_TRUE(Until([&] { return std::abs(V(two, speed_H)) > 1; }, 30)) << "Z did not throw" << Where();
        ASSERT_TRUE(IsTrue(F().Of(one)[substate_THROW_PLAYER])) << "the throw is not under way";
        ASSERT_TRUE(Until([&] { return InABucket(two); }, kMoveFrames))
            << "the thrown second never came into the bucket" << Where();
    }
    Val m_bucket;
};

// Stage 35's still water: the first player throws the second into the
// bucket from above. Landing in it, the thrown player is handed its own
// control back by the thrower, whose throw is over: it sits in the bucket
// as its rider, the ride on, and its own D leans the bucket to the right.
TEST_F(BucketThrow, APartnerThrownIntoTheBucketIsHandedItsControlAndRidesIt) {
    ThrowTheSecondIn();
    if (HasFatalFailure()) return;
    const Val one = First(), two = Second();
    EXPECT_TRUE(IsTrue(F().Of(two)[isPlayer])) << "the thrown player has no control back" << Where();
    EXPECT_TRUE(IsTrue(F().Of(two)[hasControl])) << "the thrown player has no control back";
    EXPECT_FALSE(IsTrue(F().Of(one)[substate_THROW_PLAYER])) << "the thrower's throw went on";
    EXPECT_NE(V(one, baseState), kCarrying) << "the thrower still carries";
    EXPECT_TRUE(Sounding(a::kSoundBucketLanding)) << "the landing in the bucket is silent";
    ASSERT_TRUE(Until([&] { return V(two, baseState) == kInBucket; }, 10)) << "the second does not ride" << Where();
    EXPECT_EQ(V(F().Of(two)[state_BUCKET_ID], id), V(m_bucket, id)) << "the second rides another bucket";
    EXPECT_EQ(ToReal(F().global[g::activeBucket]), 1) << "the landing started no ride";
    G().Frames(20);
    ASSERT_EQ(V(m_bucket, image_index), 0) << "the bucket at rest leans";
    IO_OnKeyDown(kSecondRight, 0, false);
    const bool leant = Until([&] { return V(m_bucket, image_index) >= 2 - 1e-9; }, 30);
    IO_OnKeyUp(kSecondRight, 0);
    EXPECT_TRUE(leant) << "the second's own key did not lean its bucket" << Where();
    EXPECT_EQ(V(two, baseState), kInBucket) << "the push took the rider out" << Where();
    EXPECT_TRUE(BothAlive()) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// With the second riding the bucket it was thrown into, it hops out with
// its jump, and while it is up the first hops and lands on the floor beside
// the bucket. With nobody in the bucket and the ride still on, the first
// standing on the floor is drawn behind the bucket, at its starting depth
// (its partner just behind it), where in the air it was drawn in front;
// its landing then stops the ride, and it is back on the players' layer.
TEST_F(BucketThrow, APlayerLandingBesideTheRideWhileNobodyIsInTheBucketIsDrawnBehindIt) {
    ThrowTheSecondIn();
    if (HasFatalFailure()) return;
    const Val one = First(), two = Second();
    ASSERT_TRUE(Until([&] { return V(two, baseState) == kInBucket && OnGround(one); }, kMoveFrames)) << Where();
    G().Frames(20);
    const double behind = V(m_bucket, startDepth) + 20;
    IO_OnKeyDown(kSecondJump, 0, false);
    const bool out = Until([&] { return !InABucket(two) && V(two, speed_V) < 0; }, 10);
    ASSERT_TRUE(out) << "the second's jump did not take it out of the bucket" << Where();
    G().Frames(2);
    IO_OnKeyDown(kJump, 0, false);
    G().Frames(3);
    IO_OnKeyUp(kJump, 0);
    bool inFront = false, landedBehind = false;
    const bool landed = Until([&] {
        if (!OnGround(one)) {
            inFront = inFront || V(one, depth) < V(m_bucket, depth);
            return false;
        }
        landedBehind = !InABucket(two) && ToReal(F().global[g::activeBucket]) == 1 && V(one, depth) == behind;
        return true;
    }, kMoveFrames);
    IO_OnKeyUp(kSecondJump, 0);
    ASSERT_TRUE(landed) << "the first never came down" << Where();
    ASSERT_FALSE(InABucket(two)) << "the second was back in the bucket before the first landed";
    EXPECT_TRUE(inFront) << "the first falling by the bucket was not drawn in front of it";
    EXPECT_TRUE(landedBehind) << "the first landed at depth " << V(one, depth) << ", not behind the bucket at "
                              << behind << Where();
    EXPECT_EQ(V(two, depth), V(one, depth) + 1) << "the partner is not drawn just behind the first";
    ASSERT_TRUE(Until([&] { return ToReal(F().global[g::activeBucket]) == 2; }, 5))
        << "the landing on the floor did not stop the ride" << Where();
    G().Frames(1);
    EXPECT_EQ(V(one, depth), ToReal(F().global[g::layer_Player])) << "the first is not back on the players' layer";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 20's Rivaza, got on by the first player, the second flying to it
// and riding along; the ride taken into stage 16 and on to its empty
// statue. The rider brought to the statue has its partner set down first:
// the second gets its own control back and leaves the mount, facing the
// rider's way, with the jump a player handed its control makes; the rider
// gets off, and the statue takes the riderless Rivaza in. The second then
// walks on its own keys.
TEST_F(TwoPlayerGadgets, AnEmptyStatueSetsTheRidingPartnerDownUnderItsOwnControl) {
    BothRoamIn(a::s20);
    if (HasFatalFailure()) return;
    IO_OnKeyDown(kJump, 0, false);
    G().Frames(12);
    IO_OnKeyUp(kJump, 0);
    IO_OnKeyDown(kRight, 0, false);
    const bool riding = Until([&] { return V(First(), state_MOUNT_ID) == a::kRivaza; }, kRestFrames);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(riding) << "the first player never got on the Rivaza" << Where();
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(Second())[isCompanion]); }, kWalkFrames))
        << "the second never came along on the mount" << Where();
    ASSERT_TRUE(G().Enter(a::s16)) << Where();
    G().Frames(60);
    const Val one = First(), two = Second();
    ASSERT_EQ(V(one, state_MOUNT_ID), a::kRivaza) << "the ride did not come into stage 16" << Where();
    ASSERT_EQ(V(two, state_MOUNT_ID), a::kRivaza) << "the second does not ride along" << Where();
    ASSERT_FALSE(IsTrue(F().Of(two)[isPlayer])) << "the second riding along kept its control";
    ASSERT_TRUE(IsTrue(F().Of(one)[isMultiplayer_FreeRoam])) << "the players do not roam free";
    Val empty(-4.0);
    for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::pHelperStatue)))); k < n; ++k) {
        const Val each = F().Call(fn::instance_find, Obj(a::pHelperStatue), k);
        if (V(each, object_index) == a::pHelperStatue || V(each, object_index) == a::kStatues) empty = each;
    }
    ASSERT_TRUE(Alive(empty)) << "stage 16 holds no empty statue";

    IO_OnKeyDown(kRight, 0, false);
    const bool off = Until([&] { return V(one, state_MOUNT_ID) == -4; }, kWalkFrames);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(off) << "the ride never got off at the empty statue" << Where();
    EXPECT_EQ(V(two, state_MOUNT_ID), -4) << "the second stayed on the mount";
    EXPECT_TRUE(IsTrue(F().Of(two)[isPlayer])) << "the second was set down without its control";
    EXPECT_TRUE(IsTrue(F().Of(two)[hasControl]));
    EXPECT_EQ(V(two, state), kJumping) << "the second was not handed its control with a jump" << Where();
    EXPECT_EQ(V(two, object_Direction), V(one, object_Direction)) << "the second does not face the rider's way";
    ASSERT_TRUE(Until([&] { return V(empty, spawnCounter) > 0; }, 30)) << "the statue did not take the Rivaza in"
                                                                      << Where();
    EXPECT_FALSE(Exists(a::kRivaza)) << "the creature stayed";
    EXPECT_TRUE(Sounding(a::kSoundStatueTakeIn)) << "the statue took the creature in silently";
    // The second walks on its own keys.
    ASSERT_TRUE(Until([&] { return OnGround(two) && IsTrue(F().Of(two)[isPlayer]); }, kMoveFrames)) << Where();
    const double from = V(two, x), firstFrom = V(one, x);
    IO_OnKeyDown(kSecondRight, 0, false);
    G().Frames(30);
    IO_OnKeyUp(kSecondRight, 0);
    EXPECT_GT(V(two, x), from + 16) << "the second's keys do not walk it" << Where();
    EXPECT_NEAR(V(one, x), firstFrom, 2) << "the second's keys walked the first";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 17 with two players roaming free: one of them walks under the bonus
// warp whose mouth holds the big saw and jumps into it; the saw knocks it
// out, and in two-player play it stays out. The other walks to the second
// warp and jumps in, into the timed bonus room, whose heal stays for it (it
// has no companion along). With one player out the heal's bubble shows the
// face of the one still in play: the turtle's for the second, the duck's
// for the first.
TEST_F(TwoPlayerGadgets, WithOnePlayerOutTheHealShowsTheFaceOfTheOneInPlay) {
    const auto sprite = [&](int32_t index) { return Val(kwl::Frame::AssetRef(REF_SPRITE, index)); };
    for (const bool firstStruck : {true, false}) {
        SCOPED_TRACE(firstStruck ? "the first struck" : "the second struck");
        BothRoamIn(a::s17);
        if (HasFatalFailure()) return;
        const Val struck = firstStruck ? First() : Second(), left = firstStruck ? Second() : First();
        const int struckRight = firstStruck ? kRight : kSecondRight, struckJump = firstStruck ? kJump : kSecondJump;
        const int leftRight = firstStruck ? kSecondRight : kRight, leftLeft = firstStruck ? kSecondLeft : kLeft;
        const int leftJump = firstStruck ? kSecondJump : kJump;
        const Val saw = First(a::oHazard_BigSaw);
        Val sawWarp(-4.0), bonusWarp(-4.0);
        for (auto each : F().With(Obj(a::oBonus_Warp))) {
            (void)each;
            if (std::abs(ToReal(F().self[x]) - V(saw, x)) < 1) sawWarp = F().self[id];
            if (Eq(F().self[target_Room], Val(kwl::Frame::AssetRef(REF_ROOM, a::s17b2)))) bonusWarp = F().self[id];
        }
        ASSERT_TRUE(Alive(sawWarp) && Alive(bonusWarp)) << "stage 17 lacks one of its two warps";

        IO_OnKeyDown(struckRight, 0, false);
        const bool under = Until([&] { return V(struck, bbox_right) >= V(sawWarp, bbox_left) + 8; }, 400);
        IO_OnKeyUp(struckRight, 0);
        ASSERT_TRUE(under) << "the walk never came under the saw's warp" << Where();
        IO_OnKeyDown(struckJump, 0, false);
        const bool hit = Until([&] { return Exists(a::oPlayer_Damage); }, 30);
        IO_OnKeyUp(struckJump, 0);
        ASSERT_TRUE(hit) << "the jump into the warp met no saw" << Where();
        ASSERT_TRUE(Until([&] { return !Exists(a::oPlayer_Damage); }, kRestFrames)) << "the body never went" << Where();
        ASSERT_TRUE(IsTrue(F().global[g::player_isDead][V(struck, player)])) << "the struck player is not out";
        G().Frames(30);

        const int way = V(left, x) < V(bonusWarp, x) ? leftRight : leftLeft;
        IO_OnKeyDown(way, 0, false);
        const bool below = Until([&] {
            return V(left, bbox_right) >= V(bonusWarp, bbox_left) + 8 && V(left, bbox_left) <= V(bonusWarp, bbox_right) - 8;
        }, 400);
        IO_OnKeyUp(way, 0);
        ASSERT_TRUE(below) << "the other never came under the bonus warp" << Where();
        IO_OnKeyDown(leftJump, 0, false);
        const bool taken = Until([&] { return V(bonusWarp, collided) > 0; }, 30);
        IO_OnKeyUp(leftJump, 0);
        ASSERT_TRUE(taken) << "the jump did not reach the bonus warp" << Where();
        ASSERT_TRUE(InRoom(a::s17b2, 900)) << "the warp never led to the bonus room" << Where();
        ASSERT_TRUE(Exists(a::oGUI_Bonus_Countdown)) << "the bonus room is not timed";
        ASSERT_TRUE(Until([&] { return ToReal(F().global[g::frameCount_Room]) > 35; }, 120)) << Where();
        ASSERT_FALSE(BothAlive()) << "the struck player came back in the bonus room";
        ASSERT_TRUE(Exists(a::oHeal)) << "the heal was taken from the player in play";
        const Val heal = First(a::oHeal);
        ASSERT_TRUE(Until([&] { return IsTrue(F().Of(heal)[visible]); }, 30)) << "the heal never showed" << Where();
        const bool turtle = firstStruck;
        EXPECT_TRUE(Eq(F().Of(heal)[bubbleSprite], sprite(turtle ? a::kSpriteHealBubbleFace : a::kSpriteHealBubbleDuck)))
            << "the bubble does not show the " << (turtle ? "turtle's" : "duck's") << " face";
        EXPECT_EQ(V(heal, bubbleSpriteHeight), turtle ? 2 : 1);
        EXPECT_EQ(G().Errors(m_errors), "");
    }
}

}  // namespace
