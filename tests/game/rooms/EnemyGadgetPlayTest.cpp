// Enemies met in play: stage 38's thrill-neck cannon enemy drops into the
// cannon under it, is held there and fired out along the cannon's aim;
// stage 36's harmless walker walks into the player and the two bounce apart.
#include <gtest/gtest.h>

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
using kwl::Val;

class EnemyGadgets : public gametest::OneGamePlay {
protected:
    void EnterStage(int32_t room) {
        ASSERT_TRUE(G().EnterAfresh(room));
        ASSERT_EQ(G().Room(), room);
    }
    Val Only(int32_t object) {
        const int n = int(ToReal(F().Call(fn::instance_number, Obj(object))));
        for (int k = 0; k < n; ++k) {
            const Val inst = F().Call(fn::instance_find, Obj(object), k);
            if (V(inst, object_index) == object) return inst;
        }
        return Val(-4.0);
    }
    bool Alive(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
};

// Stage 38's thrill-neck cannon enemy hangs over the cannon by the start,
// which aims straight up. It drops into the cannon (the cannon squishes and
// the entry sounds), is pulled to just under its mouth and held there for a
// fire count and a half, then is fired out upward with the smoke, the squish
// and the shot's sound, flies the cannon's range in a straight line and falls
// back under gravity.
TEST_F(EnemyGadgets, TheThrillNeckDropsIntoTheCannonIsHeldAndFiredOutAlongItsAim) {
    EnterStage(a::s38);
    if (HasFatalFailure()) return;
    const Val rider = Only(a::oThrillNeckCannon);
    const Val cannon = Only(a::pCannon);
    ASSERT_TRUE(Alive(rider) && Alive(cannon)) << "stage 38 holds no thrill-neck cannon enemy over a cannon";
    const double cx = V(cannon, x), cy = V(cannon, y);
    ASSERT_EQ(V(cannon, fire_Direction_V), -1) << "the cannon does not aim up";
    ASSERT_EQ(V(cannon, fire_Direction_H), 0);
    const double startY = V(rider, y);

    // It drops onto the cannon and climbs in.
    ASSERT_TRUE(Until([&] { return V(rider, state_CANNON_ID) == V(cannon, id); }, 90))
        << "the thrill-neck never entered the cannon; it is at " << V(rider, x) << "," << V(rider, y) << G().Errors(m_errors);
    EXPECT_GT(V(rider, y), startY) << "it did not drop";
    EXPECT_EQ(V(rider, pause_Action2), 0);
    EXPECT_GT(V(cannon, squish_XScale), 1.2) << "the cannon did not squish on the entry";
    EXPECT_TRUE(gametest::Sounding(a::kSoundCannonEnter)) << "no entry sound";

    // Held: pulled to just under the cannon's mouth and kept there, still,
    // until the shot, a fire count and a half after the entry.
    const double hold = V(cannon, fire_Countdown_Window) * 1.5;
    int held = 0;
    while (V(rider, pause_Action2) == 0 && held < 120) {
        G().Frames(1);
        ++held;
        if (V(rider, pause_Action2) != 0) break;
        EXPECT_EQ(V(rider, speed_V), 0);
        EXPECT_EQ(V(rider, x), cx);
    }
    EXPECT_NEAR(held, hold, 1) << "held for " << held << " frames";

    // The shot, upward along the cannon's aim, with the cannon's range.
    EXPECT_EQ(V(rider, pause_Action2), 1);
    EXPECT_EQ(V(rider, state_CANNON_ID), -4);
    EXPECT_EQ(V(rider, speed_V), -4);
    EXPECT_EQ(V(rider, speed_H), 0);
    EXPECT_EQ(V(rider, fire_Distance_Max), V(cannon, fire_Distance));
    EXPECT_LE(V(rider, y), cy + 5) << "it was not fired from under the cannon's mouth";
    EXPECT_GT(V(cannon, squish_XScale), 1.1) << "the cannon did not squish on the shot";
    EXPECT_TRUE(gametest::Sounding(a::kSoundShot)) << "no shot sound";
    int smoke = 0;
    for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::oEffect)))); k < n; ++k) {
        const Val e = F().Call(fn::instance_find, Obj(a::oEffect), k);
        const double sprite = V(e, sprite_index);
        if ((sprite == a::kSpriteCannonSmokeFront || sprite == a::kSpriteCannonSmokeBack) && V(e, x) == cx) ++smoke;
    }
    EXPECT_EQ(smoke, 2) << "no smoke at the cannon's mouth";

    // Straight up four pixels a frame, until it has flown the range; then
    // gravity takes it back.
    double last = V(rider, y);
    while (V(rider, pause_Action2) == 1) {
        G().Frames(1);
        EXPECT_NEAR(V(rider, y), last - 4, 1e-9);
        EXPECT_EQ(V(rider, x), cx);
        last = V(rider, y);
        if (V(rider, y) < cy - 60) break;
    }
    EXPECT_EQ(V(rider, pause_Action2), 9999) << "it never finished its flight";
    EXPECT_GE(V(rider, fire_Distance), V(rider, fire_Distance_Max));
    const double top = V(rider, y);
    EXPECT_TRUE(Until([&] { return V(rider, y) > top; }, 30)) << "it never fell back";
    EXPECT_GT(V(rider, speed_V), -4) << "gravity did not take it";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 36's harmless walker starts behind the players and walks along the
// floor into the one standing at the start: the two bounce apart, the player
// pushed on ahead without being hurt, and the walker turns and walks back.
TEST_F(EnemyGadgets, TheHarmlessWalkerBumpsThePlayerAwayAndTurnsBack) {
    EnterStage(a::s36);
    if (HasFatalFailure()) return;
    const Val walker = Only(a::kEnemyNoSplash);
    ASSERT_TRUE(Alive(walker)) << "stage 36 holds no harmless walker";
    const Val player = Controlled();
    const double startX = V(player, x);
    const double health = ToReal(F().global[g::player_HP]);
    ASSERT_LT(V(walker, x), startX) << "the walker does not start behind the player";

    ASSERT_TRUE(Until([&] { return V(walker, speed_H) > 0; }, 60)) << "the walker does not walk" << G().Errors(m_errors);
    EXPECT_EQ(V(walker, dealsDamage), 0) << "the harmless walker deals damage";
    EXPECT_EQ(V(walker, move_Speed), 1.5);
    ASSERT_TRUE(Until([&] { return V(walker, speed_H) < 0; }, 120)) << "the walker never turned back at "
                                                                    << V(walker, x) << G().Errors(m_errors);
    const double turnedAt = V(walker, x);
    EXPECT_GT(V(walker, bbox_right), V(player, bbox_left) - 8) << "the walker turned short of the player";
    G().Frames(20);
    EXPECT_GT(V(player, x), startX + 10) << "the player was not pushed on";
    EXPECT_EQ(ToReal(F().global[g::player_HP]), health) << "the bump hurt the player";
    EXPECT_EQ(V(player, invincibility), 0) << "the bump hurt the player";
    EXPECT_TRUE(Until([&] { return V(walker, x) < turnedAt - 20; }, 60)) << "the walker did not walk back";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
