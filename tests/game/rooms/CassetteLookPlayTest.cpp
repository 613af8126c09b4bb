// Stage 26's cassette in its rare look, met in play by key presses alone.
// The cassette draws its look afresh each time the stage makes it, so a
// player who starts the stage again from the pause menu meets a new draw:
// the case plays a little differently before each restart (an attack held
// and let go, whose dash throws out particles drawn at random, then a wait
// of its own length, up to 39 frames), so that the game's generator stands
// elsewhere each time the stage comes back, until the one look in a hundred
// comes up. That cassette is then drawn in its own look,
// collides through the common look's mask, and is taken as the stage's
// record like any other. In a program of its own: the record taken stays on
// the file, and a cassette whose record is on the file shows the taken look.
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

constexpr int kRightKey = 39, kAttackKey = 90;
constexpr double kRestartStageRow = 101;
// Restarts tried before the case gives up on the rare look, one draw in a
// hundred.
constexpr int kTries = 400;
constexpr int kRestartFrames = 400;

class CassetteLook : public drawtest::DrawnFrames<gametest::StagePlay> {
protected:
    std::string Where() { return PlayAt(m_errors); }
    bool IsSprite(const Val& inst, const kwl::VarAt& name, int32_t sprite) {
        return Eq(F().Of(inst)[name], kwl::Frame::AssetRef(REF_SPRITE, sprite));
    }
    // The stage back in play with its cassette, under the player's keys.
    bool InPlay() {
        return Until([&] { return G().Room() == a::s26 && TakesInput() && Exists(a::oCassette); }, kRestartFrames);
    }
};

// The stage started again until its cassette shows sprite 502, the look of
// a draw of 100. That cassette collides through sprite 504, the mask every
// look shares; the frame drawn shows it in sprite 502's colour over its
// place, where the common look's colour does not show. A jump into it takes
// it as the stage's record: the HUD shows the cassette, and once the HUD
// lets it go the record is on the file.
TEST_F(CassetteLook, TheStageStartedAgainUntilTheRareLookComesShowsItAndTakesItAsTheRecord) {
    EnterAfreshOnFoot(a::s26);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(InPlay()) << "stage 26 holds no cassette" << Where();
    Val cassette = First(a::oCassette);
    const double record = V(cassette, coinNumber);
    ASSERT_GT(record, 0) << "the cassette took no record number";
    ASSERT_EQ(ToReal(F().global[g::array_Jukebox][int(record)]), 0) << "the file already holds the record";

    int tries = 0;
    while (!IsSprite(cassette, sprite_index, a::kSpriteCassetteF) && tries < kTries) {
        ++tries;
        Down(kAttackKey);
        G().Frames(30);
        Up(kAttackKey);
        G().Frames(tries % 40);
        ASSERT_TRUE(FromThePauseMenu(kRestartStageRow)) << "the pause menu has no restart" << Where();
        const Val before = cassette;
        ASSERT_TRUE(Until([&] { return !Exists(a::oCassette) || !Eq(First(a::oCassette), before); }, kRestartFrames))
            << "the stage did not start again" << Where();
        ASSERT_TRUE(InPlay()) << "the stage came back without its cassette" << Where();
        cassette = First(a::oCassette);
    }
    ASSERT_TRUE(IsSprite(cassette, sprite_index, a::kSpriteCassetteF))
        << "the rare look never came in " << tries << " restarts";
    EXPECT_TRUE(IsSprite(cassette, mask_index, a::kSpriteCassetteA)) << "the rare look collides through its own shape";
    EXPECT_EQ(V(cassette, collected), 0);

    // Walked up to it, the cassette in view is drawn in its own look.
    const double cassetteX = V(cassette, x);
    Down(kRightKey);
    const bool near = Until([&] { return Of(x) >= cassetteX - 96; }, 900);
    Up(kRightKey);
    ASSERT_TRUE(near) << "the walk never came near the cassette" << Where();
    const Shown shown = DrawnFrame();
    ASSERT_FALSE(shown.pixels.empty()) << "no frame was read back";
    const double left = V(cassette, bbox_left) + 2, top = V(cassette, bbox_top) + 2;
    const double right = V(cassette, bbox_right) - 2, bottom = V(cassette, bbox_bottom) - 2;
    const Val rare = kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteCassetteF);
    const Val common = kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteCassetteA);
    EXPECT_GE(shown.Count(Colour(rare, V(cassette, image_index)), left, top, right, bottom), 40)
        << "the cassette is not drawn in its rare look" << Where();
    EXPECT_EQ(shown.Count(Colour(common, 0), left, top, right, bottom), 0) << "the common look is drawn";

    // Taken by a jump, as the stage's record.
    const Val stage = First(a::oStage);
    ASSERT_TRUE(JumpSteeredAt(cassette, [&] { return !IsTrue(F().Call(fn::instance_exists, cassette)); }, 900))
        << "the jump never took the cassette" << Where();
    EXPECT_TRUE(IsTrue(F().Of(stage)[guiCollectible_Animation]) &&
                Eq(F().Of(stage)[guiCollectible_Type], Obj(a::oCassette)))
        << "the HUD does not show the cassette taken";
    EXPECT_TRUE(Until([&] { return ToReal(F().global[g::array_Jukebox][int(record)]) != 0; }, 600))
        << "the record never came onto the file" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
