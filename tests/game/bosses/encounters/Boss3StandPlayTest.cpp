// The third boss's first attack played by key presses alone through the real
// start-up: a player who walks into the arena and then keeps away from the
// boss sees its whole first attack, a walk toward the player, then a stand,
// then a leap.
#include <gtest/gtest.h>

#include <algorithm>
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
constexpr int kLeft = 37;
// The director's opening and fight scenes.
constexpr double kFight = 3;
// Where the walk into the arena stops; how far from the boss the player
// keeps.
constexpr double kStopAt = 600;
constexpr double kKeepOff = 160;
constexpr int kOpeningFrames = 420;
// The walk, the stand and a margin.
constexpr int kAttackFrames = 120 + 30 + 60;

class Boss3Stand : public gametest::OneGamePlay {
protected:
    void TearDown() override {
        Hold(0);
        OneGamePlay::TearDown();
    }
    Val Director() { return First(a::oCutscene_Boss3); }
    Val Boss() { return First(a::oRuzova); }
    Val Player() { return First(a::kPlayerOne); }
    void Hold(int key) {
        if (m_held == key) return;
        if (m_held != 0) IO_OnKeyUp(m_held, 0);
        if (key != 0) IO_OnKeyDown(key, 0, false);
        m_held = key;
    }
    std::string Where() {
        return " in room " + std::to_string(G().Room()) + ", player at " + std::to_string(V(Player(), x)) + ", boss at " +
               std::to_string(V(Boss(), x)) + " pose " + std::to_string(V(Boss(), sprite_index)) + G().Errors(m_errors);
    }
    int m_held = 0;
};

// Into the arena and through the opening, then away from the boss: in the
// fight's first stage it walks, stands and leaps, in that order, with no
// warp opened.
TEST_F(Boss3Stand, KeptAwayFromTheThirdBossItsWalkEndsInAStandAndALeap) {
    ASSERT_TRUE(G().Enter(a::s25, 30)) << Where();
    ASSERT_TRUE(Until([&] {
        Hold(V(Player(), x) < kStopAt ? kRight : 0);
        return V(Director(), scene) == kFight;
    }, kOpeningFrames + 600)) << "the fight never began" << Where();
    std::vector<double> poses;
    for (int n = 0; n < kAttackFrames * 2; ++n) {
        const double dx = V(Boss(), x) - V(Player(), x);
        Hold(std::abs(dx) < kKeepOff ? (dx > 0 ? kLeft : kRight) : 0);
        G().Frames(1);
        const double pose = V(Boss(), sprite_index);
        if (IsTrue(F().Of(Boss())[onGround]) || pose == a::kSpriteRuzovaFall) {
            if (poses.empty() || poses.back() != pose) poses.push_back(pose);
        }
    }
    Hold(0);
    const std::vector<double> attack = {a::kSpriteRuzovaWalk, a::kSpriteRuzovaRest, a::kSpriteRuzovaFall};
    auto at = std::search(poses.begin(), poses.end(), attack.begin(), attack.end());
    EXPECT_NE(at, poses.end()) << "the walk did not end in a stand and a leap" << Where();
    EXPECT_EQ(V(Director(), warpCount), 0);
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
