// The interactions test room played with the mouse: the room turns the
// collision view on, and in that view the held mouse buttons pull the
// players about. A program of its own, as what the room leaves behind (the
// view stays on; its enemy hurts a player the pull has left over it) would
// carry into the cases of another program's game.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "runner/input/IO_Main.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The default controls of the menus.
constexpr int kLeft = 37, kRight = 39, kDown = 40, kEnter = 13, kEscape = 27;
constexpr int kMoveFrames = 90;

class CollisionView : public gametest::StagePlay {
protected:
    // The window given a size as a player gives it one, on the video page
    // of the pause menu (a game started with no settings has none), so that
    // its points map onto the room's view; whether it has one.
    bool WindowSized() {
        Press(kEscape);
        if (!Until([&] { return Exists(a::oMenu) && V(First(a::oMenu), menuActive) > 2; }, 60)) return false;
        for (int row : {131, 170, 173}) {
            for (int n = 0; n < 12 && SelectedRow() != row; ++n) MenuTap(kDown);
            if (SelectedRow() != row) return false;
            if (row != 173) MenuTap(kEnter);
        }
        MenuTap(kRight);
        if (ToReal(F().Call(fn::window_get_width)) == 0) MenuTap(kLeft);
        while (Exists(a::oMenu)) MenuTap(kEscape);
        return Until([&] { return TakesInput(); }, 120) && ToReal(F().Call(fn::window_get_width)) > 0;
    }
    bool Grounded() { return OnGround(); }
    std::string Where() {
        return " at " + std::to_string(Of(x)) + "," + std::to_string(Of(y)) + " in state " +
               std::to_string(Of(state)) + G().Errors(m_errors);
    }
};

// The interactions test room opens with the collision view on. There the
// left mouse button held pulls the player toward the mouse, hovering it
// there unhurt; the middle and the right buttons held with it each pull
// faster. Let go of, the player falls again.
TEST_F(CollisionView, InTheCollisionViewTheHeldMouseButtonPullsThePlayerToTheMouse) {
    EnterAfresh(a::xTest_Interactions);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return TakesInput() && Grounded(); }, 120)) << Where();
    ASSERT_TRUE(IsTrue(F().global[g::option_Debug_Collision])) << "the room did not turn the collision view on";
    ASSERT_TRUE(WindowSized()) << "the window got no size" << Where();
    const int width = int(ToReal(F().Call(fn::window_get_width)));
    const int height = int(ToReal(F().Call(fn::window_get_height)));
    float ox = 0, oy = 0, ux = 0, uy = 0;
    Input_WindowToRoom(0, 0, &ox, &oy);
    Input_WindowToRoom(float(width) / 2, float(height) / 2, &ux, &uy);
    ASSERT_GT(ux, ox);
    ASSERT_GT(uy, oy);
    // The window point of a room point.
    const auto wx = [&](double rx) { return int32_t(std::lround((rx - ox) * (width / 2.0) / (ux - ox))); };
    const auto wy = [&](double ry) { return int32_t(std::lround((ry - oy) * (height / 2.0) / (uy - oy))); };

    // Held straight above the player, far enough that no step reaches it:
    // the left button alone, then the middle one held too, then the right
    // one as well (by the runner's numbers: 2 the right button, 3 the
    // middle one). How far the player came up in two frames of each.
    ASSERT_TRUE(Until([&] { return Grounded() && Of(state) == 0; }, kMoveFrames)) << Where();
    const double fromX = Of(x), fromY = Of(y);
    const int32_t mx = wx(fromX), my = wy(fromY - 150);
    IO_OnMouseMove(mx, my);
    G().Frames(1);
    double steps[3] = {0, 0, 0};
    const int buttons[3] = {1, 3, 2};
    for (int k = 0; k < 3; ++k) {
        IO_OnMouseButtonDown(buttons[k], mx, my);
        G().Frames(1);
        const double before = Of(y);
        G().Frames(2);
        steps[k] = before - Of(y);
        EXPECT_EQ(Of(state), 4) << "the pulled player is not held in the air" << Where();
        EXPECT_EQ(Of(speed_H), 0) << Where();
        EXPECT_EQ(Of(speed_V), 0) << Where();
        EXPECT_GT(Of(invincibility), 0) << "the pulled player can be hurt" << Where();
        EXPECT_NEAR(Of(x), fromX, 2) << "the pull went sideways" << Where();
    }
    EXPECT_GT(steps[0], 0) << "the left button did not pull the player up";
    EXPECT_GT(steps[1], steps[0]) << "the middle button did not pull faster";
    EXPECT_GT(steps[2], steps[1]) << "the right button did not pull faster still";
    for (int button : buttons) IO_OnMouseButtonUp(button, mx, my);
    const double heldY = Of(y);
    EXPECT_TRUE(Until([&] { return Of(y) > heldY + 4; }, 30)) << "the player let go of did not fall" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
