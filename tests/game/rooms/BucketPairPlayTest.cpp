// Stage 28's floor bucket met by the party of two, once the first stage's
// turtle has joined: the turtle's drop-dash into the bucket's side, and the
// turtle thrown along the floor at it, both bounce off its rim; the turtle
// thrown into it from above lands in it and slides onto its centre line,
// and the duck jumping in after it takes the bucket over.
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
constexpr int kJump = 32;       // Space
constexpr int kAttack = 90;     // Z
constexpr int kTagTeam = 67;    // C
constexpr int kPiggyback = 88;  // X
// The base states: in a bucket, ground-pounding, carrying the partner.
constexpr double kInBucket = 5, kPounding = 21, kCarrying = 26;
// The state of a partner thrown into a bucket.
constexpr double kBucketState = 29;
// The drop-dash's state.
constexpr double kDropDash = 17;
// Frames a walk or a move may take.
constexpr int kWalkFrames = 600, kMoveFrames = 90;

class BucketPair : public gametest::OneGamePlay {
protected:
    void SetUp() override {
        OneGamePlay::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(Party(), "");
    }
    void TearDown() override {
        for (int key : {kLeft, kRight, kDown, kJump, kAttack, kTagTeam, kPiggyback}) IO_OnKeyUp(key, 0);
        OneGamePlay::TearDown();
    }
    Val P() { return Controlled(); }
    double Of(const kwl::VarAt& name) { return V(P(), name); }
    bool OnGround() { return IsTrue(F().Of(P())[onGround]); }
    void Down(int key) { IO_OnKeyDown(key, 0, false); }
    void Up(int key) { IO_OnKeyUp(key, 0); }
    std::string Where() { return PlayAt(m_errors); }
    // Stage 28 entered afresh, as from the map, and its first second played.
    void EnterStage() {
        ASSERT_EQ(EnteredFromTheFirstMap(a::s28), "") << Where();
        G().Frames(60);
        ASSERT_EQ(G().Room(), a::s28);
    }
    // The bucket standing on the floor ahead of the start, once the one
    // dropped onto it has crashed it and taken its place; -4 when none.
    Val FloorBucket() {
        constexpr int kPlaced = 4;
        auto count = [&] { return int(ToReal(F().Call(fn::instance_number, Obj(a::oBucket)))); };
        if (!Until([&] { return count() < kPlaced; }, 120)) return Val(-4.0);
        G().Frames(10);
        Val found(-4.0);
        for (int k = 0, n = count(); k < n; ++k) {
            const Val each = F().Call(fn::instance_find, Obj(a::oBucket), k);
            if (V(each, bbox_bottom) >= 600 && V(each, x) < 500) found = each;
        }
        return found;
    }
    // The turtle in the lead, standing ready; empty, else what went wrong.
    std::string TurtleLeads() {
        if (!IsTrue(F().Of(P())[isTurtle])) {
            Down(kTagTeam);
            G().Frames(2);
            Up(kTagTeam);
        }
        if (!Until([&] { return IsTrue(F().Of(P())[isTurtle]); }, kMoveFrames)) return "the tag team did not bring the turtle in";
        const bool ready = Until([&] {
            return TakesInput() && OnGround() && Of(state) == 0 && Of(pause_Impact) == 0 &&
                   !IsTrue(F().Of(P())[isPaused]);
        }, kMoveFrames);
        return ready ? "" : "the turtle never stood ready";
    }
    // The duck in the lead, standing ready; empty, else what went wrong.
    std::string DuckLeads() {
        if (IsTrue(F().Of(P())[isTurtle])) {
            Down(kTagTeam);
            G().Frames(2);
            Up(kTagTeam);
        }
        const bool ready = Until([&] { return IsTrue(F().Of(P())[isDuck]) && TakesInput() && OnGround(); }, kMoveFrames);
        return ready ? "" : "the tag team did not bring the duck back";
    }
    // X takes the partner up on the back, and a moment later the carry is
    // settled; empty, else what went wrong.
    std::string Carry() {
        Down(kPiggyback);
        G().Frames(2);
        Up(kPiggyback);
        if (!Until([&] { return Of(baseState) == kCarrying; }, 60)) return "X did not take the partner up";
        G().Frames(30);
        return "";
    }
    // Z throws the partner carried; empty, else what went wrong.
    std::string Throw() {
        const Val mate = F().Of(P())[otherPlayer];
        Down(kAttack);
        G().Frames(2);
        Up(kAttack);
        return Until([&] { return std::abs(V(mate, speed_H)) > 1; }, 30) ? "" : "Z did not throw the partner";
    }
    // Whether the character is in a bucket's states.
    bool InABucket(const Val& who) { return V(who, baseState) == kInBucket || V(who, state) == kBucketState; }
    // The stage's chaser waits at the start line, just inside the view's
    // left edge, which stands between the bucket and a duck turned back to
    // it, and charges from there along the floor at the duck. The duck, on
    // its feet, hops the charge as it comes within 24 px, and waits until the
    // charger has left the view: then it is parked out of sight, and out of
    // the way, while its preview crosses the view before its next return.
    // Empty, else what went wrong.
    std::string HopTheCharge() {
        const Val chase = First(a::oEvent_VizivoZudoziChase), charger = First(a::kEdgeCharger);
        if (!Until([&] { return IsTrue(F().Of(chase)[charging]); }, kWalkFrames)) return "the chaser never charged";
        if (!Until([&] { return Of(bbox_left) - V(charger, bbox_right) < 24; }, kMoveFrames)) return "the charge never came";
        Down(kJump);
        G().Frames(12);
        Up(kJump);
        const bool gone = Until([&] { return IsTrue(F().Of(chase)[reappearing]) && OnGround() && TakesInput(); },
                                kWalkFrames);
        if (Of(invincibility) > 0 || Of(baseState) != kCarrying) return "the charge struck the duck";
        return gone ? "" : "the charger never left the view";
    }
    // The duck, leading, walks past the floor bucket, turns back to it with
    // the turtle on its back, hops the chaser's charge and throws the turtle
    // from the top of a jump, until the turtle is in the bucket; empty, else
    // what went wrong. The walk is let go with the duck's x 70.5 px past the
    // bucket's right side: the turtle's box, which stays round the duck's x
    // whichever way the two face, then comes down over the bucket's right
    // part and slides onto its centre line.
    std::string ThrowIntoTheBucket(const Val& bucket) {
        const std::string leads = DuckLeads();
        if (!leads.empty()) return leads;
        const Val mate = F().Of(P())[otherPlayer];
        if (!WalkTo(V(bucket, bbox_right) + 70.5)) return "the walk past the bucket never came";
        G().Frames(30);
        Down(kLeft);
        G().Frames(3);
        Up(kLeft);
        G().Frames(30);
        if (Of(object_Direction) != -1) return "the duck did not turn back to the bucket";
        const std::string carry = Carry();
        if (!carry.empty()) return carry;
        const std::string hop = HopTheCharge();
        if (!hop.empty()) return hop;
        Down(kJump);
        const bool top = Until([&] { return Of(speed_V) >= 0 && !OnGround(); }, kMoveFrames);
        Up(kJump);
        if (!top) return "the jump never topped out";
        const std::string thrown = Throw();
        if (!thrown.empty()) return thrown;
        if (!Until([&] { return InABucket(mate); }, kMoveFrames)) {
            return "the thrown turtle never came into the bucket; at " + std::to_string(V(mate, x)) + "," +
                   std::to_string(V(mate, y));
        }
        return "";
    }
    // Walks right until the leader's x is at least `at`.
    bool WalkTo(double at) {
        Down(kRight);
        const bool there = Until([&] { return Of(x) >= at; }, kWalkFrames);
        Up(kRight);
        return there;
    }
};

// The turtle, leading, ground-pounds just short of stage 28's floor bucket
// and drop-dashes out of the landing along the floor into the bucket's
// side: sticking out of the bucket sideways, it bounces off the rim with the
// strike's and the shell's sounds, up and on in its facing with the bounce's
// pushes, instead of boarding; it comes down into the bucket.
TEST_F(BucketPair, TheTurtlesDropDashIntoTheBucketsSideBouncesOffItsRim) {
    constexpr double kPushMove = 1.45, kPushRun = 0.9, kMoveDecay = 0.05;
    EnterStage();
    if (HasFatalFailure()) return;
    const Val bucket = FloorBucket();
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, bucket))) << "no bucket stands on the floor" << Where();
    ASSERT_EQ(TurtleLeads(), "") << Where();
    ASSERT_TRUE(WalkTo(V(bucket, x) - 48)) << Where();
    G().Frames(20);

    Down(kJump);
    const bool top = Until([&] { return Of(speed_V) >= 0 && !OnGround(); }, kMoveFrames);
    Up(kJump);
    ASSERT_TRUE(top) << "the jump never topped out" << Where();
    Down(kDown);
    const bool pound = Until([&] { return Of(baseState) == kPounding; }, 10);
    Up(kDown);
    ASSERT_TRUE(pound) << "no ground pound" << Where();
    ASSERT_TRUE(Until([&] { return OnGround(); }, kMoveFrames)) << "the pound never landed" << Where();
    ASSERT_LT(Of(bbox_right), V(bucket, bbox_left)) << "the pound landed in the bucket" << Where();
    Down(kAttack);
    const bool dash = Until([&] { return Of(state) == kDropDash; }, 4);
    Up(kAttack);
    ASSERT_TRUE(dash) << "the attack after the landing did not drop-dash" << Where();
    const double facing = Of(object_Direction);
    ASSERT_EQ(facing, 1) << "the dash does not head for the bucket";

    // Into the side: the bounce.
    const bool bounced = Until([&] { return Of(speed_V) < 0; }, 20);
    ASSERT_TRUE(bounced) << "the dash into the bucket did not bounce" << Where();
    EXPECT_LT(Of(bbox_left), V(bucket, bbox_left)) << "the bounce came without the turtle sticking out";
    EXPECT_TRUE(Sounding(a::kSoundThrowStrike)) << "the bounce is silent";
    EXPECT_TRUE(Sounding(a::kSoundShell)) << "the rim gave no shell sound";
    EXPECT_NEAR(Of(accel_Move), kPushMove * facing, kMoveDecay + 1e-9) << "the bounce gave no push on";
    EXPECT_NEAR(Of(accel_Run), kPushRun * facing, kMoveDecay + 1e-9);
    EXPECT_NE(Of(baseState), kInBucket) << "the dashing turtle boarded the bucket" << Where();
    EXPECT_EQ(Of(state_BUCKET_ID), -4) << "the bounce took a bucket";

    // Up and over, and down into the bucket.
    const double from = Of(x);
    ASSERT_TRUE(Until([&] { return Of(baseState) == kInBucket; }, kMoveFrames))
        << "the turtle never came down into the bucket" << Where();
    EXPECT_GT(Of(x), from) << "the bounce did not carry the turtle on";
    EXPECT_EQ(V(F().Of(P())[state_BUCKET_ID], id), V(bucket, id));
    EXPECT_EQ(V(P(), isDead), 0) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The duck, leading, carries the turtle up to stage 28's floor bucket and
// throws it along the floor at it. Coming at the bucket's side, the thrown
// turtle bounces off the rim with the shell's sound, its speed reversed, and
// slides back away from the bucket, never in it.
TEST_F(BucketPair, APartnerThrownAlongTheFloorAtTheBucketBouncesOffItsRim) {
    EnterStage();
    if (HasFatalFailure()) return;
    const Val bucket = FloorBucket();
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, bucket))) << "no bucket stands on the floor" << Where();
    ASSERT_EQ(DuckLeads(), "") << Where();
    const Val mate = F().Of(P())[otherPlayer];
    ASSERT_TRUE(WalkTo(V(bucket, x) - 120)) << Where();
    G().Frames(30);
    ASSERT_EQ(Carry(), "") << Where();
    ASSERT_EQ(Throw(), "") << Where();

    // At the rim, turned back.
    double last = 0;
    const bool back = Until([&] {
        if (V(mate, speed_H) > 0) last = V(mate, speed_H);
        return V(mate, speed_H) < 0;
    }, kMoveFrames);
    ASSERT_TRUE(back) << "the thrown turtle was not turned back; at " << V(mate, x) << Where();
    EXPECT_TRUE(Sounding(a::kSoundShell)) << "the rim gave no shell sound";
    EXPECT_LE(V(mate, bbox_right), V(bucket, bbox_left) + 0.25 * V(mate, object_Width) + last)
        << "the turtle was turned back from inside the bucket";
    EXPECT_NEAR(V(mate, speed_H), -last, 0.1) << "the rim did not reverse the throw's speed";
    G().Frames(10);
    EXPECT_LT(V(mate, bbox_right), V(bucket, bbox_left)) << "the turtle did not slide back away from the bucket";
    EXPECT_NE(V(mate, baseState), kInBucket) << "the thrown turtle came into the bucket";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The duck, leading, walks past stage 28's floor bucket, turns back to it
// with the turtle on its back and throws the turtle from the top of a jump.
// Falling into the bucket from above, the turtle lands in it with the
// landing's sound and, while the throw lasts, slides onto the bucket's centre
// line two pixels a frame, besides what is left of the throw's own speed,
// which halves each frame; within three pixels of the line it snaps onto it
// and stops, sitting at the bucket's middle height.
TEST_F(BucketPair, APartnerThrownIntoTheBucketFromAboveSlidesOntoItsCentreLine) {
    constexpr double kSlide = 2;
    EnterStage();
    if (HasFatalFailure()) return;
    const Val bucket = FloorBucket();
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, bucket))) << "no bucket stands on the floor" << Where();
    const Val mate = F().Of(P())[otherPlayer];
    ASSERT_EQ(ThrowIntoTheBucket(bucket), "") << Where();
    EXPECT_TRUE(Sounding(a::kSoundBucketLanding)) << "the landing in the bucket is silent";
    EXPECT_EQ(V(mate, state_BUCKET_ID), V(bucket, id)) << "the turtle is in another bucket";
    EXPECT_EQ(V(mate, speed_V), 0) << "the landing kept the fall";
    // The bucket bobs on the floor by a fraction of a pixel.
    auto middle = [&] { return V(bucket, y) + 0.5 * V(mate, object_Height) - 4; };

    // The slide onto the centre line: two pixels a frame on top of the
    // throw's own move (the turtle lands within the bucket's half width of
    // the line, its speed still on).
    double was = V(mate, x);
    int slides = 0;
    bool even = true;
    const bool centred = Until([&] {
        const double now = V(mate, x);
        if (now != V(bucket, x)) {
            even = even && std::abs(std::abs(now - was - V(mate, speed_H)) - kSlide) < 1e-3;
            ++slides;
        }
        was = now;
        return now == V(bucket, x);
    }, kMoveFrames);
    ASSERT_TRUE(centred) << "the turtle never came onto the centre line; at " << V(mate, x) << Where();
    EXPECT_GT(slides, 0) << "the turtle came onto the centre line with no slide";
    EXPECT_TRUE(even) << "the slide does not go two pixels a frame";
    EXPECT_EQ(V(mate, speed_H), 0) << "the snap left the turtle moving";
    EXPECT_TRUE(Until([&] { return std::abs(V(mate, y) - middle()) < 0.5; }, kMoveFrames))
        << "the turtle does not sit at the bucket's middle; at " << V(mate, y) << " for " << middle();
    G().Frames(10);
    EXPECT_EQ(V(mate, x), V(bucket, x)) << "the turtle slid off the centre line";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// With the turtle thrown into stage 28's floor bucket and sitting still
// there, the duck jumps into the same bucket from beside it: boarding, the
// duck takes the bucket over and starts the ride. The boarding lets go of a
// partner sitting in the bucket, but the duck still counts as throwing the
// turtle (the throw's count stays at 1 until the turtle is caught or hurt),
// and a partner its thrower still throws is seated again wherever it meets
// the bucket; the turtle sits on the bucket's x, so its box meets the bucket
// and it stays in the bucket's states, no longer carried.
TEST_F(BucketPair, TheLeaderBoardingTheBucketItsPartnerSitsInTakesItOver) {
    EnterStage();
    if (HasFatalFailure()) return;
    const Val bucket = FloorBucket();
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, bucket))) << "no bucket stands on the floor" << Where();
    const Val mate = F().Of(P())[otherPlayer];
    ASSERT_EQ(ThrowIntoTheBucket(bucket), "") << Where();
    ASSERT_TRUE(Until([&] { return V(mate, x) == V(bucket, x) && V(mate, speed_H) == 0; }, kMoveFrames))
        << "the turtle never sat still in the bucket" << Where();
    ASSERT_TRUE(Until([&] { return OnGround() && TakesInput(); }, kMoveFrames)) << Where();
    ASSERT_TRUE(InABucket(mate)) << "the turtle left the bucket by itself" << Where();

    // The duck's jump in, from the right of the bucket.
    Down(kLeft);
    const bool near = Until([&] { return Of(bbox_left) <= V(bucket, bbox_left) + 40; }, kWalkFrames);
    Down(kJump);
    const bool over = near && Until([&] { return Of(bbox_left) <= V(bucket, bbox_left) + 8; }, kMoveFrames);
    Up(kJump);
    Up(kLeft);
    ASSERT_TRUE(over) << "the jump did not come over the bucket" << Where();
    ASSERT_TRUE(Until([&] { return Of(baseState) == kInBucket; }, kMoveFrames))
        << "the duck did not drop into the bucket" << Where();
    EXPECT_EQ(V(F().Of(P())[state_BUCKET_ID], id), V(bucket, id)) << "the duck is in another bucket";
    EXPECT_EQ(ToReal(F().global[g::activeBucket]), 1) << "the boarding started no ride";
    EXPECT_EQ(Of(substate_THROW_PLAYER), 1) << "the duck no longer counts as throwing the turtle" << Where();
    EXPECT_TRUE(InABucket(mate)) << "the turtle the duck still throws was not seated in the bucket again" << Where();
    EXPECT_NE(V(mate, baseState), kCarrying) << "the turtle is still carried";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
