// The stacking jumper's four variants, as a player meets them in stage 23's
// first bonus room: each stands on the head of one of the stage's own
// stacking jumpers and rides it; as its carrier falls back from a hop it
// lets go with a jump and, for that frame, shows its own variant's jump pose
// from the fourth frame before the pose's end.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

constexpr int kRight = 39;
// The room's floor is ice: let go of the walk this far short of the first
// pair and the slide still stops short of it, with every pair in view.
constexpr double kSlide = 160;

// A variant, the jump pose it shows as it lets go of its carrier, and the
// frame the let-go was first seen in (-1 until then).
struct Rider {
    const char* name;
    int32_t kind;
    int32_t jumpPose;
    Val inst = Val(-4.0);
    int seenAt = -1;
};

class StackerPlay : public gametest::StagePlay {
protected:
    void TearDown() override {
        Up(kRight);
        StagePlay::TearDown();
    }
};

// From the start, a few steps right on the ice bring the last pair into
// view, the slide stopping short of the first; then, watching every rider over three of its
// carrier's hops: each lets go as its carrier falls, jumping off at the
// enemies' depth with its own jump pose shown from the pose's fourth frame
// from the end, and with no other variant's pose.
TEST_F(StackerPlay, EachVariantLetsGoOfItsFallingCarrierWithItsOwnJumpPose) {
    EnterAfresh(a::s23b1);
    if (HasFatalFailure()) return;
    std::vector<Rider> riders = {{"A", a::kStackerA, a::kSpriteStackerAJump},
                                 {"B", a::kStackerB, a::kSpriteStackerBJump},
                                 {"C", a::kStackerC, a::kSpriteStackerCJump},
                                 {"D", a::kStackerD, a::kSpriteStackerDJump}};
    for (Rider& r : riders) {
        ASSERT_EQ(All(r.kind).size(), 1u) << "stage 23's first bonus room holds no stacker " << r.name;
        r.inst = All(r.kind)[0];
        EXPECT_EQ(V(r.inst, baseObject), a::kStackingJumper) << r.name << " is not a stacking jumper";
    }
    const std::vector<Val> carriers = All(a::kStackingJumper);
    ASSERT_EQ(carriers.size(), 4u) << "the room holds no four carriers";
    const double enemiesDepth = ToReal(F().global[g::layer_Enemies]);
    // The carrier under each rider: the one it stands over.
    auto carrierOf = [&](const Rider& r) {
        for (const Val& c : carriers) {
            if (std::abs(V(c, x) - V(r.inst, x)) < 8) return c;
        }
        return Val(-4.0);
    };
    const double firstCarrierLeft = V(carriers[0], bbox_left);
    Down(kRight);
    std::string wrong;
    for (int n = 0; n < 400; ++n) {
        if (Of(bbox_right) > firstCarrierLeft - kSlide) Up(kRight);
        G().Frames(1);
        for (Rider& r : riders) {
            const double shown = V(r.inst, sprite_index);
            for (const Rider& other : riders) {
                if (&other != &r && shown == other.jumpPose) wrong += std::string(" ") + r.name + " showed " + other.name + "'s;";
            }
            if (shown != r.jumpPose || r.seenAt >= 0) continue;
            r.seenAt = n;
            const Val carrier = carrierOf(r);
            EXPECT_EQ(V(r.inst, image_index), V(r.inst, image_number) - 4) << r.name;
            EXPECT_EQ(V(r.inst, isJumping), 1) << r.name;
            EXPECT_EQ(V(r.inst, depth), enemiesDepth) << r.name << " kept its carrier's depth";
            EXPECT_LT(V(r.inst, speed_V), -3) << r.name << " did not jump off";
            EXPECT_GT(V(carrier, speed_V), 0) << r.name << "'s carrier was not falling";
        }
    }
    for (const Rider& r : riders) EXPECT_GE(r.seenAt, 0) << "stacker " << r.name << " never let go with its jump pose";
    EXPECT_EQ(wrong, "");
    EXPECT_GT(Of(x), 200) << "the walk never came up to the pairs";
    EXPECT_EQ(Of(isDead), 0) << "the walk ran into the first pair";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
