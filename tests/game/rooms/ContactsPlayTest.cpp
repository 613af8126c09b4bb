// Contacts between a player and an enemy, played with the keyboard: stage
// 50's taptap, hopping harmless after a first jump onto it, met again by a
// player on the floor beside it (walked into or attacked), and jumped on as
// it slides back after its knock-away.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/HeardSounds.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

// The keys of the default controls.
constexpr int kLeft = 37, kRight = 39, kJump = 32, kAttack = 90;
// The knock-back speed of a player facing either way.
constexpr double kKnock = 2.35 * 1.9;

class Contacts : public gametest::StagePlay {
protected:
    // The instances of exactly this object, in creation order.
    std::vector<Val> All(int32_t object) {
        std::vector<Val> found;
        for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(object)))); k < n; ++k) {
            const Val inst = F().Call(fn::instance_find, Obj(object), k);
            if (V(inst, object_index) == object) found.push_back(inst);
        }
        return found;
    }

    // Stage 50 up to its taptap, which a jump sets hopping; the player comes
    // down behind it (back the way it came) and stands on the floor, the
    // taptap ahead, still hopping. The taptap; noone when a step failed.
    Val HoppingTaptap() {
        EnterAfresh(a::s50);
        if (HasFatalFailure()) return Val(-4);
        Down(kRight);
        const bool there = Until([&] { return Of(x) >= 780; }, 400);
        Up(kRight);
        EXPECT_TRUE(there) << "the walk never came past the start" << PlayAt(m_errors);
        const std::vector<Val> taptaps = All(a::oTaptap);
        EXPECT_EQ(taptaps.size(), 1u) << "stage 50 holds no taptap";
        if (!there || taptaps.size() != 1) return Val(-4);
        const Val taptap = taptaps[0];
        const bool near = Until([&] { return V(taptap, bbox_left) - Of(bbox_right) < 20; }, 200);
        EXPECT_TRUE(near) << "the taptap never came; it is at " << V(taptap, x) << PlayAt(m_errors);
        if (!near) return Val(-4);
        Down(kJump);
        const bool stomped = Until([&] { return V(taptap, isActive) > 0; }, 90);
        Up(kJump);
        EXPECT_TRUE(stomped) << "the jump never landed on the taptap at " << V(taptap, x) << PlayAt(m_errors);
        if (!stomped) return Val(-4);
        EXPECT_LT(V(taptap, speed_V), -2) << "the taptap did not hop";
        // Back, clear of its hop, down to the floor.
        Down(kLeft);
        const bool landed = Until([&] { return OnGround() && Of(bbox_right) < V(taptap, bbox_left) - 24; }, 120);
        Up(kLeft);
        G().Frames(2);
        EXPECT_TRUE(landed) << "the player never came down behind the taptap; it is at " << Of(x) << ", the taptap at "
                            << V(taptap, x) << PlayAt(m_errors);
        if (!landed) return Val(-4);
        EXPECT_GT(V(taptap, isActive), 30) << "the hop ran out on the way back";
        EXPECT_LT(V(taptap, isActive), 300);
        EXPECT_EQ(V(taptap, dealsDamage), 0) << "a hopping taptap deals damage";
        return taptap;
    }
};

// A hopping taptap is harmless and is knocked away by what meets it: walked
// into, it is knocked away from the player with 0.7 of the knock speed and
// the sound of the knock; attacked, it flies off the way the player moves at
// the full knock speed. The player is not hurt either way, and the taptap,
// once knocked away, deals damage again.
TEST_F(Contacts, AHoppingTaptapIsKnockedAwayByAWalkIntoItAndByAnAttack) {
    struct Case {
        const char* name;
        bool attack;
        double speed;
    };
    for (const Case& c : {Case{"walked into", false, kKnock * 0.7}, Case{"attacked", true, kKnock}}) {
        SCOPED_TRACE(c.name);
        const Val taptap = HoppingTaptap();
        if (HasFailure()) return;
        const double health = ToReal(F().global[g::player_HP]);
        Down(kRight);
        bool knockSound = false, attacked = false;
        const bool knocked = Until([&] {
            if (c.attack && !attacked && V(taptap, bbox_left) - Of(bbox_right) < 12) {
                Down(kAttack);
                attacked = true;
            }
            knockSound = knockSound || gametest::Sounding(a::kSoundKnocked);
            return V(taptap, isActive) == 9999;
        }, 120);
        Up(kRight);
        Up(kAttack);
        ASSERT_TRUE(knocked) << "the taptap was never knocked away; it is at " << V(taptap, x) << ", the player at "
                             << Of(x) << PlayAt(m_errors);
        EXPECT_EQ(c.attack, attacked);
        EXPECT_NEAR(V(taptap, speed_H), c.speed, 1e-9) << "not knocked ahead at its speed";
        EXPECT_EQ(V(taptap, object_Direction), 1) << "it does not face the way it flies";
        EXPECT_NEAR(V(taptap, move_Speed), c.speed, 1e-9);
        EXPECT_EQ(knockSound, !c.attack) << "the knock sound";
        EXPECT_GT(V(taptap, collisionPause), 0);
        G().Frames(2);
        EXPECT_EQ(V(taptap, dealsDamage), 1) << "the knocked taptap is harmless";
        EXPECT_EQ(ToReal(F().global[g::player_HP]), health) << "the contact hurt the player";
        const double from = V(taptap, x);
        G().Frames(10);
        EXPECT_GT(V(taptap, x), from + 20) << "the taptap does not fly off";
        EXPECT_EQ(G().Errors(m_errors), "");
    }
}

// A jump onto a taptap sliding back after its knock-away (its rebound off
// the pushed enemy beyond) does not knock it again: it turns to its last
// phase (302), keeping the way it faces, and the player bounces off it.
TEST_F(Contacts, AJumpOntoASlidingTaptapTurnsIt) {
    const Val taptap = HoppingTaptap();
    if (HasFailure()) return;
    // Walked into, it slides off ahead, and the player waits for it to come
    // back off the pushed enemy.
    Down(kRight);
    const bool knocked = Until([&] { return V(taptap, isActive) == 9999; }, 120);
    Up(kRight);
    ASSERT_TRUE(knocked) << "the taptap was never knocked away" << PlayAt(m_errors);
    const bool back = Until([&] { return V(taptap, speed_H) < 0; }, 200);
    ASSERT_TRUE(back) << "the taptap never came back; it is at " << V(taptap, x) << PlayAt(m_errors);
    // The jump goes far enough ahead of it to come down as it passes below.
    ASSERT_TRUE(Until([&] { return V(taptap, bbox_left) - Of(bbox_right) < 100; }, 120))
        << "the taptap never came back to the player" << PlayAt(m_errors);
    ASSERT_EQ(V(taptap, object_Direction), -1) << "the taptap comes back facing away from its way";
    Down(kJump);
    bool bounced = false;
    const bool turned = Until([&] {
        bounced = bounced || Of(speed_V) < -1;
        return V(taptap, isActive) < 9999;
    }, 60);
    Up(kJump);
    ASSERT_TRUE(turned) << "the jump never landed on the taptap; it is at " << V(taptap, isActive) << PlayAt(m_errors);
    // The last phase counts down from 302 from the frame it was set.
    EXPECT_GE(V(taptap, isActive), 300);
    EXPECT_LE(V(taptap, isActive), 302);
    EXPECT_EQ(V(taptap, object_Direction), -1) << "it turned round";
    EXPECT_NEAR(V(taptap, move_Speed), kKnock * 0.7, 1e-9) << "it did not keep its pace";
    EXPECT_LT(V(taptap, speed_H), 0) << "it does not move on the way it faces";
    EXPECT_TRUE(bounced) << "the player did not bounce off it";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace

