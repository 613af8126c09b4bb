// Into a stage's bonus warp by key presses: a walk to under the warp, jumps
// steered at it, and the screen's cover watched until the bonus room comes.
// Shared by the playing cases of the bonus rooms' conditions.
#pragma once

#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace gametest {

// Over a base that gives the player to steer, P(), its values, Of(), whether
// it stands, OnGround(), and the keys, Down() and Up().
template <class Base>
class BonusWarpJumps : public Base {
protected:
    using Base::Down;
    using Base::F;
    using Base::G;
    using Base::Of;
    using Base::OnGround;
    using Base::P;
    using Base::Up;
    using Base::Exists;
    using Base::Find;
    using Base::First;
    using Base::MidX;
    using Base::Obj;
    using Base::PlayAt;
    using Base::Rm;
    using Base::Until;
    using Base::V;
    using Base::m_errors;
    static constexpr int kLeftKey = 37, kRightKey = 39, kJumpKey = 32;

    void TearDown() override {
        for (int k : {kLeftKey, kRightKey, kJumpKey}) Up(k);
        Base::TearDown();
    }
    std::string Where() { return " player at " + std::to_string(Of(x)) + "," + std::to_string(Of(y)) + PlayAt(m_errors); }
    bool Is(const kwl::Val& value, int32_t object) { return Eq(value, Obj(object)); }
    // The stage's bonus warp into the room; -4 when none.
    kwl::Val WarpInto(int32_t bonus) {
        return Find(game::assets::oBonus_Warp, [&](const kwl::Val& w) { return Eq(F().Of(w)[target_Room], Rm(bonus)); });
    }
    // A walk to under the warp and jumps steered at it until the cover comes
    // up; the cover is watched from then on, with the draw events running,
    // until the room is the bonus room. The cover's card and its condition.
    struct Cover {
        bool in = false;
        kwl::Val card, bonusType;
    };
    Cover IntoTheWarp(const kwl::Val& warp, int32_t bonus) {
        Cover cover;
        const double middle = MidX(warp);
        const int key = MidX(P()) < middle ? kRightKey : kLeftKey;
        Down(key);
        const bool under = Until([&] { return key == kRightKey ? MidX(P()) >= middle : MidX(P()) <= middle; }, 900);
        Up(key);
        if (!under) return cover;
        Down(kJumpKey);
        const bool warping = Until([&] {
            if (IsTrue(F().global[g::player_Warping])) return true;
            const bool right = Of(bbox_right) < V(warp, bbox_left) + 4;
            const bool left = Of(bbox_left) > V(warp, bbox_right) - 4;
            right ? Down(kRightKey) : Up(kRightKey);
            left ? Down(kLeftKey) : Up(kLeftKey);
            if (OnGround() && Of(speed_V) >= 0) {
                Up(kJumpKey);
                G().Frames(1);
                Down(kJumpKey);
            }
            return false;
        }, 600);
        for (int k : {kJumpKey, kRightKey, kLeftKey}) Up(k);
        if (!warping) return cover;
        gametest::Drawing drawing;
        cover.in = Until([&] {
            if (Exists(game::assets::oGUI_ScreenTransition)) {
                const kwl::Val t = First(game::assets::oGUI_ScreenTransition);
                if (IsTrue(F().Call(fn::variable_instance_exists, t, "bonusType"_s)) && IsTrue(F().Of(t)[card])) {
                    cover.card = F().Of(t)[card];
                    cover.bonusType = F().Of(t)[bonusType];
                }
            }
            return G().Room() == bonus;
        }, 900);
        return cover;
    }
    // Into the bonus room by the warp, which holds the condition: the game
    // takes that condition, the cover shows it with its card, and the room's
    // countdown starts with the players taking input.
    void IntoTheRoomUnderItsCard(const kwl::Val& warp, int32_t bonus, int32_t kind, int32_t card) {
        const Cover cover = IntoTheWarp(warp, bonus);
        ASSERT_TRUE(cover.in) << "the jumps never took the player through the warp" << Where();
        EXPECT_TRUE(Is(F().global[g::Bonus_Condition], kind));
        EXPECT_TRUE(Is(cover.bonusType, kind)) << "the cover shows another condition";
        EXPECT_TRUE(Eq(cover.card, kwl::Frame::AssetRef(REF_SPRITE, card))) << "the cover shows another card";
        ASSERT_TRUE(Until([&] { return Exists(game::assets::oGUI_Bonus_Countdown) && this->TakesInput(); }, 300))
            << "the room's countdown never started" << Where();
    }
};

using BonusWarpPlay = BonusWarpJumps<StagePlay>;

}  // namespace gametest
