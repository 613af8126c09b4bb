// Enemies dressed by the markers laid over them, met in the bonus rooms a
// player comes to, by key presses: stage 12's second bonus room's ekkobra,
// with its head colour and petals; stage 27's second bonus room's bees, each
// with an accessory, and its balloon mice with their balloon colours, a
// stomp turned away by the helmet and an attack turned away by the lance;
// and stage 15's second bonus room's walkers, one sent on at twice its speed
// by the alter marker it walks into, one turned about by the marker that
// turns its speed round.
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

// Stage 27's second bonus room: the balloon mice ahead of the start hang
// under balloons of their markers' colours (blue 0, purple 2, yellow 4), as
// a player walking on under them sees; the bees beyond, low over the floor,
// come into play as the player comes on, each wearing the accessory of the
// marker over it in its own slot (the lance 4 in slot 2, the helmet 3 in
// slot 0, the flag 2 in slot 3, the bucket 1 in slot 4). No marker is left.
TEST_F(MarkedEnemies, TheMiceHangUnderTheirBalloonColoursAndTheBeesWearTheirAccessories) {
    EnterAfreshOnFoot(a::s27b2);
    if (HasFatalFailure()) return;
    Down(kRight);
    const bool came = Until([&] { return Of(x) >= kUnderTheMice; }, 300);
    Up(kRight);
    ASSERT_TRUE(came) << "the walk never came under the mice" << PlayAt(m_errors);
    const double colours[] = {0, 2, 4};
    const double places[] = {400, 480, 560};
    ASSERT_EQ(All(a::kRegionEnemyB).size(), 3u) << "the room holds no three balloon mice";
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE("the mouse at " + std::to_string(int(places[k])));
        const Val mouse = NearestTo(a::kRegionEnemyB, places[k]);
        const Val balloon = F().Of(mouse)[trackTarget];
        ASSERT_TRUE(Alive(balloon)) << "the mouse carries no balloon";
        EXPECT_EQ(V(balloon, object_index), a::oBalloon);
        EXPECT_EQ(V(balloon, regionVariant), colours[k]);
        EXPECT_NEAR(V(balloon, y), V(mouse, y) - 20, 0.01) << "the balloon does not hang over its mouse";
    }
    for (int32_t marker : {a::oAttribute_BalloonMouse_Blue, a::oAttribute_BalloonMouse_Purple,
                           a::oAttribute_BalloonMouse_Yellow}) {
        EXPECT_FALSE(Exists(marker)) << "balloon marker " << marker << " was not taken up";
    }
    struct Bee {
        double at;
        int slot;
        double value;
    };
    const Bee bees[] = {{kLanced, 2, 4}, {kHelmeted, 0, 3}, {1020, 3, 2}, {1120, 4, 1}};
    ASSERT_TRUE(Until([&] { return All(a::oBeevy).size() == 4; }, 60)) << "the four bees never came into play";
    for (const Bee& b : bees) {
        SCOPED_TRACE("the bee at " + std::to_string(int(b.at)));
        const Val bee = NearestTo(a::oBeevy, b.at);
        for (int slot = 0; slot < 6; ++slot) EXPECT_EQ(Slot(bee, slot), slot == b.slot ? b.value : 0) << "slot " << slot;
    }
    for (int32_t marker : {a::oAttribute_Bee_Bucket, a::oAttribute_Bee_Flag, a::oAttribute_Bee_Helmet,
                           a::oAttribute_Bee_Lance}) {
        EXPECT_FALSE(Exists(marker)) << "bee marker " << marker << " was not taken up";
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The first bee, under the lance, cannot be attacked from the front: a
// player's attack into it as it faces the player hurts the player and leaves
// the bee. It can still be jumped on: a stomp beats it. The second, under
// the helmet, cannot be jumped on: a player's stomp on it does not beat it
// but hurts the player.
TEST_F(MarkedEnemies, TheLanceTurnsAnAttackFromTheFrontAwayAndTheHelmetAStomp) {
    // The lance, attacked.
    EnterAfreshOnFoot(a::s27b2);
    if (HasFatalFailure()) return;
    Down(kRight);
    const bool came = Until([&] { return Of(x) >= kUnderTheMice && All(a::oBeevy).size() == 4; }, 300);
    ASSERT_TRUE(came) << "the walk never brought the bees into play" << PlayAt(m_errors);
    const Val lanced = NearestTo(a::oBeevy, kLanced);
    ASSERT_EQ(Slot(lanced, 2), 4) << "the first bee carries no lance";
    const bool near = Until([&] { return Of(bbox_right) >= V(lanced, bbox_left) - 30; }, 300);
    ASSERT_TRUE(near) << "the walk never came up to the lanced bee" << PlayAt(m_errors);
    ASSERT_EQ(V(lanced, object_Direction), -1) << "the lanced bee does not face the player";
    ASSERT_FALSE(Hurt()) << "the player was hurt on the way";
    Down(kAttack);
    const bool met = Until([&] { return Hurt() || !Alive(lanced); }, 120);
    for (int key : {kAttack, kRight}) Up(key);
    ASSERT_TRUE(met) << "the attack never met the lanced bee" << PlayAt(m_errors);
    EXPECT_TRUE(Alive(lanced)) << "the attack from the front beat the lanced bee";
    EXPECT_TRUE(Hurt()) << "the lance did not hurt the player";

    // The lance stomped, then the helmet.
    EnterAfreshOnFoot(a::s27b2);
    if (HasFatalFailure()) return;
    Down(kRight);
    ASSERT_TRUE(Until([&] { return Of(x) >= kUnderTheMice && All(a::oBeevy).size() == 4; }, 300)) << PlayAt(m_errors);
    Up(kRight);
    const Val first = NearestTo(a::oBeevy, kLanced), helmeted = NearestTo(a::oBeevy, kHelmeted);
    ASSERT_EQ(Slot(helmeted, 0), 3) << "the second bee wears no helmet";
    std::string how;
    ASSERT_TRUE(StompOn(first, how)) << how << PlayAt(m_errors);
    ASSERT_TRUE(Until([&] { return OnGround(); }, 120)) << "the bounce never came down" << PlayAt(m_errors);
    EXPECT_FALSE(Alive(first)) << "the stomp did not beat the lanced bee";
    EXPECT_FALSE(Hurt()) << "the stomp on the lanced bee hurt the player";
    ASSERT_TRUE(StompOn(helmeted, how)) << how << PlayAt(m_errors);
    EXPECT_TRUE(Alive(helmeted)) << "the stomp beat the helmeted bee";
    EXPECT_TRUE(Hurt()) << "the helmet did not hurt the player";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 15's second bonus room: the walker ahead of the start walks towards
// the players into the alter marker on the floor between, which enemies set
// off: it walks on at the marker's speed, twice its own, and the marker is
// gone. The player stands at the start.
TEST_F(MarkedEnemies, TheWalkerComingIntoTheEnemyAlterMarkerWalksOnAtItsSpeed) {
    EnterAfreshOnFoot(a::s15b2);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oAlterEnemy)) << "the room holds no alter marker";
    ASSERT_TRUE(Exists(a::kEnemyNoSplash)) << "the room holds no walker";
    const Val marker = NearestTo(a::oAlterEnemy, 320), walker = NearestTo(a::kEnemyNoSplash, 480);
    const double speed = V(walker, move_Speed);
    ASSERT_GT(speed, 0) << "the walker does not walk";
    ASSERT_EQ(V(walker, object_Direction), -1) << "the walker does not face the players";
    double x0 = V(walker, x);
    G().Frames(4);
    EXPECT_NEAR(V(walker, x), x0 - 4 * speed, 0.01) << "the walker does not walk towards the players";
    const double markerRight = V(marker, bbox_right);
    const bool gone = Until([&] { return !Alive(marker); }, 400);
    ASSERT_TRUE(gone) << "the walker never set the marker off; it is at " << V(walker, x) << PlayAt(m_errors);
    EXPECT_LE(V(walker, bbox_left), markerRight + 1) << "the marker went with the walker away from it";
    EXPECT_EQ(V(walker, move_Speed), 2 * speed) << "the marker did not set the walker's speed";
    G().Frames(1);
    x0 = V(walker, x);
    G().Frames(4);
    EXPECT_NEAR(V(walker, x), x0 - 8 * speed, 0.01) << "the walker does not walk on at twice its speed";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Just past the first walker, a second one comes towards the players into a
// marker that turns its speed round, with no marker after it, in the room's
// first frames. It turns about there, once, and walks back the way it came
// at its own speed, facing the way it walks. The player stands at the start.
TEST_F(MarkedEnemies, TheWalkerWhoseSpeedTheMarkerTurnsRoundTurnsAboutAndWalksBack) {
    EnterAfreshOnFoot(a::s15b2);
    if (HasFatalFailure()) return;
    // In the room's first second the walker has come into the marker.
    for (const Val& each : All(a::oAlterEnemy)) {
        ASSERT_NE(V(each, xstart), 488) << "the walker never set off the marker that turns its speed round";
    }
    const Val walker = NearestTo(a::kEnemyNoSplash, 528);
    ASSERT_EQ(V(walker, xstart), 528) << "the room holds no second walker";
    const double speed = std::abs(V(walker, move_Speed));
    ASSERT_GT(speed, 0) << "the walker does not walk";
    const double turnedAt = V(walker, x);
    // Past its turn, it walks right every frame and starts no other turn.
    G().Frames(20);
    const double x0 = V(walker, x);
    int turns = 0;
    double was = V(walker, isTurning);
    bool steady = true;
    for (int n = 0; n < 40; ++n) {
        const double before = V(walker, x);
        G().Frames(1);
        if (V(walker, isTurning) > was) ++turns;
        was = V(walker, isTurning);
        steady = steady && V(walker, x) > before;
    }
    EXPECT_EQ(turns, 0) << "the walker started another turn";
    EXPECT_TRUE(steady) << "the walker does not walk on; it is at " << V(walker, x) << " turning "
                        << V(walker, isTurning);
    EXPECT_NEAR(V(walker, x) - x0, 40 * speed, 0.5) << "the walker does not walk back at its speed";
    EXPECT_GT(V(walker, x), turnedAt + 20 * speed) << "the walker did not walk back from the marker";
    EXPECT_EQ(V(walker, object_Direction), 1) << "the walker does not face the way it walks";
    EXPECT_EQ(G().Errors(m_errors), "");
}
