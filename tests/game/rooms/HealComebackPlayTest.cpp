// The heal that comes back after use, met by key presses alone: stage 17's
// second bonus room, entered by two players roaming free on one keyboard,
// on a file whose story has opened the heals. The heal on its floor lies
// between a big saw behind the start and another a short walk past it.
// Used while a player is out, it brings the partner back and then waits
// hidden while both are in play; once a player is struck again it is there
// again, and a second use brings the partner back once more.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

constexpr int kRightKey = 39;
// The second player's key on the keyboard to walk left: A.
constexpr int kSecondLeftKey = 65;
constexpr int kWalkFrames = 400;

class HealComeback : public gametest::OwnGamePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    bool There(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
    bool Used(const Val& heal) {
        return Eq(F().Of(heal)[sprite_index], kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteHealUsed));
    }
    // The key held until done says so; whether it did. The key is let go.
    bool HoldUntil(int key, const std::function<bool()>& done, int limit = kWalkFrames) {
        IO_OnKeyDown(key, 0, false);
        const bool met = Until(done, limit);
        IO_OnKeyUp(key, 0);
        return met;
    }
    // Two players roaming free, in stage 17's second bonus room, its heal
    // settled on the floor ahead of them.
    Val BothInTheBonusRoom() {
        EXPECT_EQ(BothRoamIn(a::s17b2, a::s17), "") << Where();
        if (!m_game || G().Room() != a::s17b2) return Val(-4.0);
        EXPECT_TRUE(Until([&] { return ToReal(F().global[g::frameCount_Room]) > 35; }, 120)) << Where();
        if (!Exists(a::oHeal)) {
            ADD_FAILURE() << "the bonus room kept no heal for two players" << Where();
            return Val(-4.0);
        }
        const Val heal = First(a::oHeal);
        EXPECT_TRUE(IsTrue(F().Of(heal)[visible])) << "the heal does not show" << Where();
        return heal;
    }
};

// The second player turns back into the saw behind the start and is out;
// the first walks up to the heal, which takes the partner back. Its used
// look played, the heal stays, hidden, for both are in play, and stays so;
// the first walks on into the saw past it, is knocked out of its partner
// and thrown back onto the heal, which is there again at once and, taken
// again, takes the partner back a second time, then waits hidden again.
TEST_F(HealComeback, AHealUsedWhileAPlayerIsOutWaitsHiddenUntilAPlayerIsOutAgain) {
    const Val heal = BothInTheBonusRoom();
    if (HasFailure()) return;
    ASSERT_TRUE(HoldUntil(kSecondLeftKey, [&] { return !BothAlive(); })) << "the saw struck no one" << Where();
    ASSERT_TRUE(HoldUntil(kRightKey, [&] { return Used(heal) || BothAlive(); })) << "the walk never took the heal"
                                                                                 << Where();
    ASSERT_TRUE(Until([&] { return BothAlive(); }, 120)) << "the heal never took the partner back" << Where();
    ASSERT_TRUE(Until([&] { return !There(heal) || !Used(heal); }, 120)) << "the used look never ended" << Where();
    ASSERT_TRUE(There(heal)) << "the heal used while a player was out went" << Where();
    EXPECT_EQ(V(heal, regenerating), 1);
    EXPECT_EQ(V(heal, isActive), 0);
    for (int n = 0; n < 60; ++n) {
        G().Frames(1);
        ASSERT_EQ(V(heal, image_alpha), 0) << "the heal showed with both in play, frame " << n << Where();
    }

    ASSERT_TRUE(HoldUntil(kRightKey, [&] { return !BothAlive(); })) << "the saw past the heal struck no one"
                                                                    << Where();
    ASSERT_TRUE(Until([&] { return V(heal, image_alpha) == 1; }, 5)) << "the heal did not come back" << Where();
    // The knock-out throws the player back onto the heal, which, there
    // again, is taken at once and takes the partner back a second time.
    ASSERT_TRUE(Until([&] { return Used(heal); }, 60)) << "the heal was not taken again" << Where();
    ASSERT_TRUE(Until([&] { return BothAlive(); }, 120)) << "the second use took no partner back" << Where();
    ASSERT_TRUE(Until([&] { return !There(heal) || !Used(heal); }, 120)) << "the used look never ended" << Where();
    EXPECT_TRUE(There(heal)) << "the heal went after its second use";
    EXPECT_EQ(V(heal, regenerating), 1);
    G().Frames(2);
    EXPECT_EQ(V(heal, image_alpha), 0) << "the heal showed with both in play again";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
