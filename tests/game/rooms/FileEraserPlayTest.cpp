// The title room's file eraser met in play, through the real start-up and
// the keyboard: a walk right past the twelve cards, hopping each, to the
// eraser wheel beyond them; an attack on it, and a walk back into file 0's
// card, which erases the file; the title then starts a new game on it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

constexpr int kRight = 39, kLeft = 37, kJump = 32, kAttack = 90;
constexpr double kLastStop = 1386;

class FileEraserPlay : public gametest::OwnGamePlay {
protected:
    Val Player() { return First(a::kPlayerOne); }
    double Of(const kwl::VarAt& name) { return V(Player(), name); }
    std::string Where() { return PlayAt(m_errors); }

    // Onto the strip and right past every card, up to the eraser.
    bool UpToTheEraser() {
        const Val eraser = First(a::oFileEraser);
        return WalkTheStrip(kRight, -1, [&] { return Of(bbox_right) >= V(eraser, bbox_left) - 4; });
    }
};

// Hopping every card, the player walks on past the last card; the camera
// moves on to its last stop and the player comes up to the eraser, no card
// taken. An attack on the eraser turns it and puts the title in erase mode,
// the attacker bounced off; walked back to file 0's card, hopping the others,
// the player is taken into the card's cannon and fired: file 0's save is
// erased, erase mode ends and the cards are free again; the card's warp,
// coming back up under the player, chooses file 0 again and starts a new game
// on the erased file. The erase prompt is drawn while erase mode lasts.
TEST_F(FileEraserPlay, PastTheCardsAnAttackedEraserLetsFile0sCardEraseItsSave) {
    const std::string record = NewGameRecord();
    ASSERT_FALSE(record.empty()) << "no save to start on";
    Start({{"Save1.save", record}});
    ASSERT_EQ(OntoTheFileStrip(), "") << Where();
    ASSERT_FALSE(ReadFile(m_folder + "Save1.save").empty());
    ASSERT_TRUE(UpToTheEraser()) << "the walk never came up to the eraser" << Where();
    EXPECT_EQ(V(First(a::oCutscene_Title), cX), kLastStop) << "the camera did not move on to its last stop";
    EXPECT_EQ(ToReal(F().global[g::saveFile]), -1) << "a card was taken on the way";
    const Val scene = First(a::oCutscene_Title);
    const Val eraser = First(a::oFileEraser);
    G().Frames(10);
    ASSERT_EQ(V(scene, erase), 0);
    const double before = Of(x);
    // The erase prompt is drawn while erase mode lasts.
    std::optional<gametest::Drawing> drawing;
    drawing.emplace();
    Press(kAttack);
    EXPECT_EQ(V(scene, erase), 1) << "the attack did not put the title in erase mode" << Where();
    EXPECT_GT(V(eraser, isSpinning), 0) << "the eraser does not turn";
    EXPECT_LT(Of(x), before) << "the attacker was not bounced off";
    EXPECT_TRUE(Until([&] { return V(eraser, toggleFrame) == 4; }, 60)) << "the overlay does not show erase mode";
    EXPECT_EQ(V(scene, visible), 1) << "the erase prompt is not shown";

    WalkTheStrip(kLeft, 0, [] { return false; });
    ASSERT_EQ(ToReal(F().global[g::saveFile]), 0) << "file 0's card did not take the player" << Where();
    Val card0(-4.0);
    for (int k = 0; k < int(ToReal(F().Call(fn::instance_number, Obj(a::oFileSelect)))); ++k) {
        const Val each = F().Call(fn::instance_find, Obj(a::oFileSelect), k);
        if (V(each, file) == 0) card0 = each;
    }
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, card0))) << "no card of file 0";
    EXPECT_EQ(V(card0, fileSelected), 1) << "file 0's card was not taken";
    EXPECT_EQ(Of(baseState), 7) << "the player is not in file 0's cannon";
    G().Frames(20);
    // The erase is read in the frame it comes: file 0's warp comes back up
    // at once where the cannon held the player.
    IO_OnKeyDown(kJump, 0, false);
    const bool erased = Until([&] { return V(scene, erase) == 0; }, 240);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(erased) << "the erase never came" << Where();
    drawing.reset();
    EXPECT_EQ(ToReal(F().global[g::saveFile]), -1) << "the erased file is still the current one";
    EXPECT_TRUE(ReadFile(m_folder + "Save1.save").empty()) << "file 0's save is still there";
    EXPECT_EQ(V(card0, fileSelected), 0) << "the cards were not released";
    EXPECT_EQ(G().Room(), a::sTitle) << "the erase left the title";

    // Erase mode over, file 0's warp comes back up where its cannon held
    // the player and takes it; its pull holds the player's box over file 0's
    // pad, and a pad a warping player meets is chosen, so file 0 is chosen
    // again and the warp starts a new game on the erased file.
    ASSERT_TRUE(InRoom(a::s61, 600)) << "the warp did not start a new game on the erased file" << Where();
    EXPECT_EQ(ToReal(F().global[g::saveFile]), 0);
    EXPECT_EQ(Error_ReportCount(), m_errors) << Where();
}

}  // namespace

