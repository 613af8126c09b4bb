// Stage markers met by a player walking in: stage 15's third bonus room,
// whose alter marker on the floor ahead of the start, touched by the player,
// gives its bee speed 1 and puts it where it stood as the room began, and
// whose other alter marker lies over the bee; stage 3, whose reverse marker
// turns the recorded facing of the checkpoint under it, so that the players
// walking through it are sent back facing left; stage 29, whose spawn link
// owns the platforms it lies over.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// No case here reads a pixel: the frames draw on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

// The right arrow walks.
constexpr int kRight = 39;
constexpr int kWalkFrames = 300;

class Markers : public gametest::OneGamePlay {
protected:
    Val P() { return First(a::kPlayerOne); }
    double Of(const kwl::VarAt& name) { return V(P(), name); }
    void EnterStage(int32_t stage) {
        ASSERT_TRUE(G().EnterAfresh(stage));
        G().Frames(20);
        ASSERT_EQ(G().Room(), stage);
    }
    bool Overlap(const Val& l, const Val& r) {
        return V(l, bbox_left) <= V(r, bbox_right) && V(r, bbox_left) <= V(l, bbox_right) &&
               V(l, bbox_top) <= V(r, bbox_bottom) && V(r, bbox_top) <= V(l, bbox_bottom);
    }
    bool Alive(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
    std::string Where() {
        return " player at " + std::to_string(Of(x)) + "," + std::to_string(Of(y)) + G().Errors(m_errors);
    }
};

// The bee hovers where the room put it, still. The first alter marker names
// it: the player walking through the marker sets the bee's speed to 1 and
// its place and origin to where it stood as the room began, and the marker
// goes. The second marker lies over the bee, but neither the bee (the marker
// is not left to enemies) nor the player (it names no target) sets it off.
TEST_F(Markers, ThePlayerTouchingTheAlterMarkerSetsItsBeeAndTheMarkerGoes) {
    EnterStage(a::s15b3);
    const Val bee = First(a::oBeevy);
    ASSERT_TRUE(Exists(a::oBeevy));
    ASSERT_EQ(ToReal(F().Call(fn::instance_number, Obj(a::oAlterEnemy))), 2);
    const Val named = F().Call(fn::instance_find, Obj(a::oAlterEnemy), 0);
    const Val overBee = F().Call(fn::instance_find, Obj(a::oAlterEnemy), 1);
    ASSERT_EQ(V(named, target_Object), ToReal(bee)) << "the first marker does not name the bee";
    const double startX = V(bee, x), startY = V(bee, y);
    ASSERT_EQ(V(bee, move_Speed), 0);
    ASSERT_TRUE(Overlap(overBee, bee)) << "no marker over the bee";
    G().Frames(10);
    EXPECT_EQ(V(bee, move_Speed), 0) << "the bee was altered before anyone touched a marker";
    EXPECT_TRUE(Alive(overBee)) << "the bee set off the marker over it";

    IO_OnKeyDown(kRight, 0, false);
    ASSERT_TRUE(Until([&] { return !Alive(named); }, kWalkFrames)) << "the marker never went" << Where();
    EXPECT_EQ(V(bee, move_Speed), 1) << "the marker did not set the bee's speed";
    EXPECT_EQ(V(bee, x), startX);
    EXPECT_EQ(V(bee, origin_X), startX);
    EXPECT_EQ(V(bee, y), startY);
    EXPECT_EQ(V(bee, origin_Y), startY);
    // On to the bee and the marker over it, which stays.
    G().Frames(40);
    IO_OnKeyUp(kRight, 0);
    EXPECT_TRUE(Alive(overBee));
    EXPECT_FALSE(F().Has(bee, noSnap) && IsTrue(F().Of(bee)[noSnap])) << "the bee took the marker's noSnap";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The reverse marker lies over the checkpoint on the floor: in the room's
// first steps it turns the checkpoint's recorded facing to the left, against
// its own unflipped scale, and goes, leaving the checkpoint's picture as it
// was. The player walking through the checkpoint takes it with that facing.
TEST_F(Markers, TheReverseMarkerTurnsTheCheckpointThePlayerWalksThrough) {
    EnterStage(a::s3);
    ASSERT_TRUE(Exists(a::oCheckpoint)) << "the stage holds no checkpoint";
    const Val checkpoint = First(a::oCheckpoint);
    EXPECT_FALSE(Exists(a::oCheckpoint_Reverse)) << "the reverse marker met no checkpoint";
    EXPECT_EQ(V(checkpoint, object_Direction), -1) << "the checkpoint's facing was not reversed";
    EXPECT_EQ(V(checkpoint, image_xscale), 1) << "the marker turned the checkpoint's picture";
    EXPECT_NE(ToReal(F().global[g::player_Checkpoint]), ToReal(checkpoint));

    IO_OnKeyDown(kRight, 0, false);
    ASSERT_TRUE(Until([&] { return ToReal(F().global[g::player_Checkpoint]) == ToReal(checkpoint); }, kWalkFrames))
        << "the player never took the checkpoint" << Where();
    IO_OnKeyUp(kRight, 0);
    EXPECT_EQ(ToReal(F().global[g::player_Checkpoint_Direction]), -1) << "the checkpoint kept the unreversed facing";
    EXPECT_EQ(V(checkpoint, image_xscale), 1);
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
