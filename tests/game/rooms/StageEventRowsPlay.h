// The steps stage events' playing cases share: a walk until something
// holds, the pause menu's rows, a bonus warp's jump and the lost bonus's way
// back; and stage 28's run, the stage restarted from the pause menu and run
// to its magma well, jumping each charge of the chaser, and back into a
// bonus room by its warp.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace stageevents {

namespace a = game::assets;
using kwl::Val;

constexpr int kRight = 39;
constexpr int kWalkFrames = 900;

class StageEventRowsPlay : public gametest::StagePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    std::vector<Val> All(int32_t object) {
        std::vector<Val> found;
        for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(object)))); k < n; ++k) {
            found.push_back(F().Call(fn::instance_find, Obj(object), k));
        }
        return found;
    }
    // The placed instance of the object with the id, or -4.
    Val Placed(int32_t object, double id) {
        for (const Val& each : All(object)) {
            if (ToReal(each) == id) return each;
        }
        return Val(-4.0);
    }
    // The row the open menu has chosen.
    double Chosen() {
        const Val menu = First(a::oMenu);
        return ToReal(F().Of(menu)[option][F().Of(menu)[selectedOption]]);
    }
    bool WalkUntil(const std::function<bool()>& test, int limit = kWalkFrames) {
        Down(kRight);
        const bool held = Until(test, limit);
        Up(kRight);
        return held;
    }
    // The stage's bonus warp to the room, or -4.
    Val WarpTo(int32_t bonusRoom) {
        for (const Val& w : All(a::oBonus_Warp)) {
            if (V(w, target_Room) == bonusRoom) return w;
        }
        return Val(-4.0);
    }
    // Under the warp (reached by walk), a jump takes the player into the
    // bonus room.
    void JumpIntoTheWarp(int32_t bonusRoom) {
        G().Frames(20);
        Down(kJumpKey);
        G().Frames(12);
        Up(kJumpKey);
        ASSERT_TRUE(Until([&] { return G().Room() == bonusRoom; }, 1500)) << "the warp took the player nowhere" << Where();
        G().Frames(30);
    }
    // The bonus lost (the lose routine plays until the retry prompt comes),
    // the retry refused, and back in the stage.
    void BackAfterTheBonusIsLost(const std::function<void()>& lose, int32_t stage) {
        lose();
        ASSERT_TRUE(Until([&] { return Exists(a::oMenu); }, 900)) << "no retry prompt after the bonus was lost" << Where();
        for (int key : {kLeftKey, kRight}) Up(key);
        G().Frames(20);
        Press(kRight);
        ASSERT_EQ(Chosen(), kNoRow) << "the prompt's no was not chosen";
        Press(kEnterKey);
        ASSERT_TRUE(Until([&] { return G().Room() == stage; }, 600)) << "the refused retry did not lead back";
        G().Frames(2);
    }
    static constexpr int kLeftKey = 37, kJumpKey = 32, kEnterKey = 13;
    static constexpr double kNoRow = 81;
};

// Stage 28's rising water, as a player brings it about: the stage restarted
// from the pause menu (no stage event of an earlier play holds), the run
// from the start, jumping each charge of the chaser, to the magma well,
// which starts the stage's event; back at a bonus warp a jump takes the
// player into its bonus room, where the bonus is lost and the retry
// refused, and the game brings the player back to the warp's return point.
class Stage28Return : public StageEventRowsPlay {
protected:
    static constexpr int kLeft = 37, kJump = 32, kEscape = 27, kEnter = 13, kDown = 40;
    static constexpr int kHop = 14, kStand = 0;
    static constexpr double kRestartRow = 101, kYesRow = 80;
    static constexpr int32_t kWaterBody = 133007;

    // Walks with the arrow key (none: stands) until done holds, jumping each
    // charge of the chaser as it comes near from behind (from the left).
    bool WalkJumpingTheCharges(int key, const std::function<bool()>& done, int limit) {
        if (key != kStand) Down(key);
        int held = 0;
        bool reached = false;
        for (int n = 0; n < limit && !reached && Of(isDead) == 0; ++n) {
            G().Frames(1);
            const Val chaser = First(a::kEdgeCharger);
            const double cx = Exists(a::kEdgeCharger) ? V(chaser, x) : -1, closing = cx - m_chaserWas;
            m_chaserWas = cx;
            if (held > 0) {
                if (--held == 0) Up(kJump);
            } else if (cx >= 0 && Of(x) - cx > 0 && Of(x) - cx < 70 && closing > 4 && OnGround()) {
                Down(kJump);
                held = kHop;
            }
            reached = done();
        }
        if (key != kStand) Up(key);
        Up(kJump);
        return reached;
    }
    // Stage 28 restarted and run to its magma well, which the run sets off.
    void ToTheWell() {
        EnterAfresh(a::s28);
        if (HasFatalFailure()) return;
        Press(kEscape);
        ASSERT_TRUE(Until([&] { return Exists(a::oMenu); }, 60)) << "the pause menu did not open";
        G().Frames(10);
        for (int k = 0; k < 8 && Chosen() != kRestartRow; ++k) Press(kDown);
        ASSERT_EQ(Chosen(), kRestartRow) << "no restart row";
        Press(kEnter);
        for (int k = 0; k < 3 && Chosen() != kYesRow; ++k) Press(kRight);
        ASSERT_EQ(Chosen(), kYesRow);
        Press(kEnter);
        ASSERT_TRUE(Until([&] { return !Exists(a::oMenu) && G().Room() == a::s28 && TakesInput() && Exists(a::kPlayerOne); },
                          600)) << "the stage did not restart";
        const Val well = First(a::oEvent_s28_ZudozIell);
        // The walk turns back as it touches the chase trigger, short of the
        // bonus warps hovering over the floor, and the chaser's first charge
        // is jumped on the way back, away from them: a jump over it further
        // on, carried on by the walk, may reach into a warp. The walk on to
        // the well is over before the next charge can catch it up near them.
        const Val chase = First(a::oEvent_VizivoZudoziChase);
        ASSERT_TRUE(WalkUntil([&] { return V(chase, isActive) == 1; })) << "no walk touches the chase trigger" << Where();
        ASSERT_TRUE(WalkJumpingTheCharges(kLeft, [&] {
            return Exists(a::kEdgeCharger) && V(First(a::kEdgeCharger), x) > Of(x) + 40 && OnGround();
        }, 600)) << "the chaser's first charge never passed" << Where();
        ASSERT_TRUE(WalkJumpingTheCharges(kRight, [&] { return V(well, isActive) == 1; }, 900))
            << "the run never reached the well" << Where();
    }
    // Into the bonus room after the well, by its warp.
    void IntoTheBonusRoomAfterTheWell(int32_t bonusRoom) {
        ToTheWell();
        if (HasFatalFailure()) return;
        const Val warp = WarpTo(bonusRoom);
        ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, warp))) << "no warp to the bonus room";
        const double warpMiddle = (V(warp, bbox_left) + V(warp, bbox_right)) / 2;
        ASSERT_TRUE(WalkJumpingTheCharges(kLeft, [&] { return Of(x) <= warpMiddle + 12; }, 900))
            << "the walk back never reached the warp" << Where();
        JumpIntoTheWarp(bonusRoom);
    }
    void BackAfterTheBonusIsLost(const std::function<void()>& lose) {
        StageEventRowsPlay::BackAfterTheBonusIsLost(lose, a::s28);
    }
    // Into the chase's bonus room after the well, and back to the stage's
    // top return once a walk has set the swimmer's chase off and the bonus
    // is lost.
    void BackToTheTopAfterTheChase() {
        IntoTheBonusRoomAfterTheWell(a::s28b3);
        if (HasFatalFailure()) return;
        const Val swimmerChase = First(a::oEvent_VizivoZudoziChase);
        BackAfterTheBonusIsLost([&] {
            ASSERT_TRUE(WalkUntil([&] { return V(swimmerChase, isActive) == 1; }))
                << "no walk touches the swimmer's trigger" << Where();
        });
    }
    double m_chaserWas = -1;
};

}  // namespace stageevents
