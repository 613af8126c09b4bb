// Enemies dressed by the markers laid over them, met in the bonus rooms a
// player comes to, by key presses: stage 12's second bonus room's ekkobra,
// with its head colour and petals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

// The keys of the default controls.
constexpr int kLeft = 37, kRight = 39, kJump = 32, kAttack = 90;
// Stage 27's second bonus room: past its balloon mice, and its first two bees.
constexpr double kUnderTheMice = 600, kLanced = 760, kHelmeted = 900;

class MarkedEnemies : public gametest::StagePlay {
protected:
    void TearDown() override {
        for (int key : {kLeft, kRight, kJump, kAttack}) Up(key);
        StagePlay::TearDown();
    }
    bool Alive(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
    // The instance of the object standing nearest the given x; -4 for none.
    Val NearestTo(int32_t object, double at) {
        Val found(-4.0);
        double best = 1e9;
        for (const Val& each : All(object)) {
            const double off = std::abs(V(each, x) - at);
            if (off < best) best = off, found = each;
        }
        return found;
    }
    double Slot(const Val& bee, int slot) { return ToReal(F().Of(bee)[accessoryVariants][double(slot)]); }
    // A hit spares the player for a while; the impact of a stomp for a
    // frame or two only.
    bool Hurt() { return Of(invincibility) > 5 || IsTrue(F().Of(P())[isDead]); }
    // Jumps at the bee until it is beaten or the player is hurt; whether
    // either came of a fall onto it from above, else in how what did not.
    bool StompOn(const Val& bee, std::string& how) {
        bool above = false;
        const bool met = JumpAt(bee, [&] {
            above = above || Of(bbox_bottom) < V(bee, bbox_top);
            return Hurt() || !Alive(bee);
        }, 300);
        if (!met) how = "the jumps never came down on the bee";
        else if (!above) how = "the player did not come down from above the bee";
        return met && above;
    }
};

}  // namespace

// Stage 12's second bonus room: the ekkobra on the floor ahead of the start
// took the markers laid over it at its room start, the third head colour
// and four petals, and the markers are gone. A player walking up to it sees
// it drawn with them: the colour variant 2 and the petals' frame 3.
TEST_F(MarkedEnemies, TheEkkobraWearsTheHeadColourAndPetalsOfItsMarkers) {
    EnterAfreshOnFoot(a::s12b2);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oEkkobra)) << "the room holds no ekkobra";
    const Val ekkobra = First(a::oEkkobra);
    EXPECT_FALSE(Exists(a::oEkkobra_Head)) << "the head marker was not taken up";
    EXPECT_FALSE(Exists(a::oEkkobra_Petals)) << "the petals marker was not taken up";
    ASSERT_TRUE(WalkUpTo(ekkobra, 300)) << "the walk never came to the ekkobra" << PlayAt(m_errors);
    EXPECT_EQ(V(ekkobra, petals), 4);
    EXPECT_EQ(V(ekkobra, regionVariant), 2);
    EXPECT_EQ(V(ekkobra, subSprite1), 3) << "the petals are not drawn";
    EXPECT_EQ(G().Errors(m_errors), "");
}

