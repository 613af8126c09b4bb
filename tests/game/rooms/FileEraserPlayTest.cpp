// The title room's file strip met in play, through the real start-up and the
// keyboard: a walk right past the twelve cards, hopping each, reaches the
// last camera stop and the eraser wheel standing beyond the cards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

constexpr int kRight = 39, kJump = 32;
constexpr int kWalkFrames = 2400;
constexpr double kLastStop = 1386;

class FileEraserPlay : public gametest::OwnGamePlay {
protected:
    Val Player() { return First(a::kPlayerOne); }
    double Of(const kwl::VarAt& name) { return V(Player(), name); }
    std::string Where() { return PlayAt(m_errors); }
};

// Hopping every card (the arrow let go over it, to come down in the gap
// behind it), the player walks on past the last card; the camera moves on
// to its last stop and the player comes up to the eraser, no card taken.
TEST_F(FileEraserPlay, AWalkPastTheCardsReachesTheLastCameraStopAndTheEraser) {
    Start();
    ASSERT_EQ(OntoTheFileStrip(), "") << Where();
    const Val player = Player();
    const Val card = Obj(a::oFileSelect);
    const Val eraser = First(a::oFileEraser);
    double hopping = -1;
    bool reached = false;
    IO_OnKeyDown(kRight, 0, false);
    for (int n = 0; n < kWalkFrames && !reached && Run_IsRunning(); ++n) {
        const bool grounded = IsTrue(F().Of(player)[onGround]);
        if (hopping < 0 && grounded) {
            const int cards = int(ToReal(F().Call(fn::instance_number, card)));
            for (int k = 0; k < cards; ++k) {
                const Val each = F().Call(fn::instance_find, card, k);
                const double gap = V(each, bbox_left) - V(player, bbox_right);
                if (gap > 0 && gap < 24) {
                    hopping = V(each, bbox_right);
                    IO_OnKeyDown(kJump, 0, false);
                }
            }
        } else if (hopping >= 0 && V(player, bbox_left) > hopping + 1) {
            IO_OnKeyUp(kJump, 0);
            IO_OnKeyUp(kRight, 0);
            if (grounded) {
                hopping = -1;
                IO_OnKeyDown(kRight, 0, false);
            }
        }
        G().Frames(1);
        ASSERT_FALSE(IsTrue(F().global[g::player_Warping])) << "a card took the player" << Where();
        reached = Of(bbox_right) >= V(eraser, bbox_left) - 24;
    }
    for (int key : {kRight, kJump}) IO_OnKeyUp(key, 0);
    ASSERT_TRUE(reached) << "the walk never came up to the eraser" << Where();
    EXPECT_EQ(V(First(a::oCutscene_Title), cX), kLastStop) << "the camera did not move on to its last stop";
    EXPECT_EQ(ToReal(F().global[g::saveFile]), -1) << "a card was taken on the way";
}

}  // namespace
