// The title room's file eraser met in play, through the real start-up and
// the keyboard: a walk right past the twelve cards, hopping each, to the
// eraser wheel beyond them; an attack on it, and a walk back into file 0's
// card, which erases the file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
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
constexpr int kWalkFrames = 2400;
constexpr double kLastStop = 1386;

class FileEraserPlay : public gametest::OwnGamePlay {
protected:
    Val Player() { return First(a::kPlayerOne); }
    double Of(const kwl::VarAt& name) { return V(Player(), name); }
    std::string Where() { return PlayAt(m_errors); }

    // A walk along the strip with the arrow of dir (39 right, 37 left) held,
    // hopping each card but file keep's (the arrow let go over it, to come
    // down in the gap behind it), until done holds or a card takes the
    // player; whether done held.
    bool WalkHopping(int arrow, double keep, const std::function<bool()>& done) {
        const double dir = arrow == kRight ? 1 : -1;
        const Val player = Player();
        const Val card = Obj(a::oFileSelect);
        double hopping = -1;  // the far edge of the card being hopped
        bool held = false;
        IO_OnKeyDown(arrow, 0, false);
        for (int n = 0; n < kWalkFrames && !held && Run_IsRunning(); ++n) {
            const bool grounded = IsTrue(F().Of(player)[onGround]);
            if (hopping < 0 && grounded) {
                const int cards = int(ToReal(F().Call(fn::instance_number, card)));
                for (int k = 0; k < cards; ++k) {
                    const Val each = F().Call(fn::instance_find, card, k);
                    const double gap = dir > 0 ? V(each, bbox_left) - V(player, bbox_right)
                                               : V(player, bbox_left) - V(each, bbox_right);
                    if (V(each, file) != keep && gap > 0 && gap < 24) {
                        hopping = dir > 0 ? V(each, bbox_right) : V(each, bbox_left);
                        IO_OnKeyDown(kJump, 0, false);
                    }
                }
            } else if (hopping >= 0 && (dir > 0 ? V(player, bbox_left) > hopping + 1 : V(player, bbox_right) < hopping - 1)) {
                IO_OnKeyUp(kJump, 0);
                IO_OnKeyUp(arrow, 0);
                if (grounded) {
                    hopping = -1;
                    IO_OnKeyDown(arrow, 0, false);
                }
            }
            G().Frames(1);
            if (IsTrue(F().global[g::player_Warping]) || Ne(F().global[g::saveFile], -1)) break;
            held = done();
        }
        for (int key : {arrow, kJump}) IO_OnKeyUp(key, 0);
        return held;
    }
    // Onto the strip and right past every card, up to the eraser.
    bool UpToTheEraser() {
        const Val eraser = First(a::oFileEraser);
        return WalkHopping(kRight, -1, [&] { return Of(bbox_right) >= V(eraser, bbox_left) - 4; });
    }
};

// Hopping every card, the player walks on past the last card; the camera
// moves on to its last stop and the player comes up to the eraser, no card
// taken. An attack on the eraser turns it and puts the title in erase mode,
// the attacker bounced off; walked back to file 0's card, hopping the others,
// the player is taken into the card's cannon and fired: file 0's save is
// erased, erase mode ends and the cards are free again.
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
    Press(kAttack);
    EXPECT_EQ(V(scene, erase), 1) << "the attack did not put the title in erase mode" << Where();
    EXPECT_GT(V(eraser, isSpinning), 0) << "the eraser does not turn";
    EXPECT_LT(Of(x), before) << "the attacker was not bounced off";
    EXPECT_TRUE(Until([&] { return V(eraser, toggleFrame) == 4; }, 60)) << "the overlay does not show erase mode";
    EXPECT_EQ(V(scene, visible), 1) << "the erase prompt is not shown";

    WalkHopping(kLeft, 0, [] { return false; });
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
    Press(kJump);
    const bool erased = Until([&] { return V(scene, erase) == 0; }, 240);
    ASSERT_TRUE(erased) << "the erase never came" << Where();
    EXPECT_EQ(ToReal(F().global[g::saveFile]), -1) << "the erased file is still the current one";
    EXPECT_TRUE(ReadFile(m_folder + "Save1.save").empty()) << "file 0's save is still there";
    EXPECT_EQ(V(card0, fileSelected), 0) << "the cards were not released";
    EXPECT_EQ(G().Room(), a::sTitle) << "the erase left the title";
    EXPECT_EQ(Error_ReportCount(), m_errors) << Where();
}

}  // namespace
