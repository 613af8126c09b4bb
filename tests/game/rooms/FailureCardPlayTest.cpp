// The bonus warp's failure card of a one-character game, read back from the
// frames drawn: a file of the turtle alone, resumed on the first map and
// played in stage 17, where a big saw turns in the mouth of its first bonus
// warp. The turtle jumps into the warp and dies there, and the screen
// closes on the failure card, which shows the turtle's piece of the card
// only: the duck's piece, whose character is not in the game, is put out of
// sight.
#include <gtest/gtest.h>

#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/DrawnFrames.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using drawtest::Shown;
using kwl::Val;

constexpr int kRight = 39, kJump = 32;
constexpr int kWalkFrames = 360, kCardFrames = 60;
// The card's pieces start at the middle of the GUI, a stand-in piece being
// 16 pixels square; the box read round them.
constexpr double kPieceX = 160, kPieceY = 80, kPieceSize = 16, kAround = 4;
// The card's pieces: the duck's is frame 0, the turtle's frame 1.
constexpr double kDuckPiece = 0, kTurtlePiece = 1;

class FailureCardPlay : public drawtest::DrawnFrames<gametest::OwnGamePlay> {
protected:
    std::string Where() { return PlayAt(m_errors); }
    Val P() { return First(a::kPlayerOne); }
    double Of(const kwl::VarAt& name) { return V(P(), name); }
    // Pixels of a card frame's colour about the pieces' start.
    int AtThePieces(const Shown& shown, const Val& card, double frame) {
        return shown.Count(Colour(card, frame), shown.viewX + kPieceX - kAround, shown.viewY + kPieceY - kAround,
                           shown.viewX + kPieceX + kPieceSize + kAround, shown.viewY + kPieceY + kPieceSize + kAround);
    }
};

TEST_F(FailureCardPlay, TheTurtleAloneDyingInABonusWarpSeesOnlyItsOwnPieceOfTheFailureCard) {
    ASSERT_EQ(OnTheFirstMap(ProgressSave({61}, "1|-1", 1, 61)), "") << Where();
    ASSERT_TRUE(G().Enter(a::s17)) << Where();
    ASSERT_TRUE(Until([&] { return TakesInput() && IsTrue(F().Of(P())[onGround]); }, 240)) << Where();
    ASSERT_TRUE(IsTrue(F().Of(P())[isTurtle])) << "the file's one character is not the turtle";
    ASSERT_TRUE(Exists(a::oHazard_BigSaw)) << "no saw at the warp";
    const Val warp = SawWarp();
    ASSERT_FALSE(Eq(warp, -4)) << "the saw is not in a warp's mouth";
    // Under the warp's left edge, then up into it.
    IO_OnKeyDown(kRight, 0, false);
    const bool under = Until([&] { return Of(bbox_right) >= V(warp, bbox_left) + 8; }, kWalkFrames);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(under) << "the walk never came under the warp" << Where();
    const gametest::Drawing drawing;
    IO_OnKeyDown(kJump, 0, false);
    const bool died = Until([&] { return IsTrue(F().Of(P())[isDying]); }, 30);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(died) << "the jump into the warp met no saw" << Where();
    ASSERT_TRUE(Until([&] { return Exists(a::oGUI_ScreenTransition); }, 200)) << "the warp closed no screen" << Where();
    const Val screen = First(a::oGUI_ScreenTransition);
    ASSERT_TRUE(Until([&] { return V(screen, tBonusMask) == 5; }, 10)) << "the cover shows no failure card" << Where();
    const Val card = F().Of(screen)[names::card];
    ASSERT_TRUE(Eq(card, Val(kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteBonusCardFailure))));
    ASSERT_NE(Colour(card, kDuckPiece), Colour(card, kTurtlePiece)) << "the card's two pieces look the same";
    // While the card shows, the turtle's piece is seen about where the
    // pieces start, and the duck's nowhere near it.
    int turtleSeen = 0, duckSeen = 0;
    for (int n = 0; n < kCardFrames && V(screen, tBonusMask) == 5; ++n) {
        const Shown shown = DrawnFrame();
        if (V(screen, tBonusMask) != 5) break;
        turtleSeen += AtThePieces(shown, card, kTurtlePiece) > 0 ? 1 : 0;
        duckSeen += AtThePieces(shown, card, kDuckPiece) > 0 ? 1 : 0;
    }
    EXPECT_GT(turtleSeen, 0) << "the turtle's piece of the card was never seen";
    EXPECT_EQ(duckSeen, 0) << "the duck's piece of the card was seen in a game without the duck";
    EXPECT_GT(ToReal(F().Of(screen)[layerX][0]), 320) << "the duck's piece is not out of sight";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
