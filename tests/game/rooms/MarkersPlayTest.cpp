// Stage markers met by a player walking in: stage 15's third bonus room,
// whose alter marker on the floor ahead of the start, touched by the player,
// gives its bee speed 1 and puts it where it stood as the room began, and
// whose other alter marker lies over the bee; stage 3, whose reverse marker
// turns the recorded facing of the checkpoint under it, so that the players
// walking through it are sent back facing left; stage 29, whose spawn link
// owns the platform it lies over and takes out of play with it; stage 27,
// whose spawn link lies over a platform loaded for the whole room, and so
// gathers nothing and goes; stage 6, whose spawn link in plain view holds
// its two walkers in play far out of the spawn region.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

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
// The pause menu's rows that send the player back to the checkpoint and
// restart the stage.
constexpr double kRestartCheckpointRow = 104, kRestartStageRow = 101;
constexpr int kRestartFrames = 300;
// The game view's width.
constexpr double kViewWidth = 320;
// Where stage 27's placed snow pillar platform stands, under its spawn link.
constexpr double kLinkedPlatformX = 880;

class Markers : public gametest::HopsTheGrabber<gametest::OneGamePlay> {
protected:
    Val P() { return First(a::kPlayerOne); }
    double Of(const kwl::VarAt& name) { return V(P(), name); }
    void EnterStage(int32_t stage) {
        ASSERT_EQ(EnteredAfresh(stage), "");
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
    ASSERT_TRUE(Until([&] { return Of(x) > V(checkpoint, x) + 64; }, kWalkFrames)) << Where();
    IO_OnKeyUp(kRight, 0);
    EXPECT_EQ(ToReal(F().global[g::player_Checkpoint_Direction]), -1) << "the checkpoint kept the unreversed facing";
    EXPECT_EQ(V(checkpoint, image_xscale), 1);
    G().Frames(20);

    // Sent back to the checkpoint from the pause menu, the player comes back
    // there facing left, as the checkpoint recorded.
    ASSERT_TRUE(FromThePauseMenu(kRestartCheckpointRow));
    const double atX = ToReal(F().global[g::player_Checkpoint_X]);
    ASSERT_TRUE(Until([&] { return Exists(a::kPlayerOne) && std::abs(Of(x) - atX) < 1; }, kRestartFrames))
        << "the player was not sent back to the checkpoint" << Where();
    EXPECT_EQ(Of(object_Direction), -1) << "the player came back facing right" << Where();
    // The stage restarted from its start, as a player leaves it, leaves no
    // checkpoint for the rooms after.
    ASSERT_TRUE(FromThePauseMenu(kRestartStageRow));
    EXPECT_TRUE(Until([&] { return !IsTrue(F().global[g::player_Checkpoint]); }, kRestartFrames));
    // The restart's screen transition plays out in the stage, which is back
    // in play under the player's keys, before the case ends.
    EXPECT_TRUE(Until([&] {
        return G().Room() == a::s3 && Exists(a::kPlayerOne) && !Exists(a::oGUI_ScreenTransition) &&
               !Exists(a::oRoomWarp);
    }, kRestartFrames)) << "the restart's transition never ended" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The spawn link lies over the propeller platform: at the room's start it
// takes the platform as its own, and stays, holding it. The link comes into
// play as the player walking right nears it, the platform as it comes under
// the view's edge; once the player has walked on to the room's far end, both
// go out of play in the same frame.
TEST_F(Markers, TheSpawnLinkedPlatformGoesOutOfPlayWithItsLink) {
    EnterStage(a::s29);
    ASSERT_TRUE(Exists(a::oMovement_SpawnLink));
    const Val link = First(a::oMovement_SpawnLink);
    IO_OnKeyDown(kRight, 0, false);
    // Out of view, the platform is put away until the player nears it.
    ASSERT_TRUE(UntilPastTheGrabber([&] { return Exists(a::pPlatform_Propeller); }, kWalkFrames)) << Where();
    const Val platform = First(a::pPlatform_Propeller);
    ASSERT_TRUE(Alive(link)) << "the spawn link linked nothing and went";
    EXPECT_EQ(V(platform, isSpawnLinked), ToReal(link)) << "the link does not own the platform";
    ASSERT_TRUE(UntilPastTheGrabber([&] { return IsTrue(F().Of(platform)[isSpawned]); }, kWalkFrames)) << Where();
    EXPECT_TRUE(IsTrue(F().Of(link)[isSpawned])) << "the platform came into play before its link";
    ASSERT_TRUE(UntilPastTheGrabber([&] { return !IsTrue(F().Of(platform)[isSpawned]) || !IsTrue(F().Of(link)[isSpawned]); },
                      2 * kWalkFrames))
        << "the platform and its link stayed in play" << Where();
    IO_OnKeyUp(kRight, 0);
    EXPECT_FALSE(IsTrue(F().Of(platform)[isSpawned])) << "the link went out of play without its platform";
    EXPECT_FALSE(IsTrue(F().Of(link)[isSpawned])) << "the platform went out of play without its link";
    EXPECT_FALSE(IsTrue(F().Of(platform)[visible]));
    EXPECT_GT(Of(x), V(platform, x) + kViewWidth / 2) << "the platform went out of play in view" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 6's spawn link lies over the two harmless walkers just ahead of the
// start and takes both as its own. The player stands at the start, the link
// in plain view, while the walkers walk on to the right, out of the view and
// out of the spawn region round it: for as long as the link lies in plain
// view they stay in play, their despawn count never started, however long
// they walk out there.
TEST_F(Markers, ASpawnLinkInPlainViewHoldsItsWalkersInPlayOutOfTheRegion) {
    // Beyond this distance right of the player standing at the start the
    // walkers are past the spawn region's edge (the view's centre, 160 in,
    // and half the region's 592).
    constexpr double kOutOfRegion = 400;
    // Passes of the despawn count (every fourth frame) that take a walker
    // out of play: its limit of 300 at 5 a pass, and some to spare.
    constexpr int kHeldFrames = 4 * 75;
    EnterStage(a::s6);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oMovement_SpawnLink)) << "stage 6 holds no spawn link";
    const Val link = First(a::oMovement_SpawnLink);
    std::vector<Val> walkers;
    for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::kEnemyNoSplash)))); k < n; ++k) {
        const Val each = F().Call(fn::instance_find, Obj(a::kEnemyNoSplash), k);
        if (V(each, isSpawnLinked) == ToReal(link)) walkers.push_back(each);
    }
    ASSERT_EQ(walkers.size(), 2u) << "the link did not take the two walkers";
    EXPECT_EQ(V(link, totalEnemies), 2);
    const double start = Of(x);
    const auto out = [&] {
        for (const Val& w : walkers) {
            if (V(w, x) < start + kOutOfRegion || IsTrue(F().Of(w)[isInView])) return false;
        }
        return true;
    };
    ASSERT_TRUE(Until(out, kWalkFrames)) << "the walkers never walked out of the region" << Where();
    for (int n = 0; n < kHeldFrames; ++n) {
        G().Frames(1);
        for (const Val& w : walkers) {
            ASSERT_TRUE(IsTrue(F().Of(w)[isSpawned])) << "a walker went out of play " << n << " frames out, at " << V(w, x);
            ASSERT_EQ(V(w, despawnTimer), 0) << "a walker's despawn count ran " << n << " frames out";
        }
        ASSERT_TRUE(out()) << "a walker came back into the region" << Where();
    }
    EXPECT_EQ(Of(x), start) << "the player did not stand";
    EXPECT_TRUE(IsTrue(F().Of(link)[isSpawned])) << "the link went out of play";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 27's spawn link lies over the placed snow pillar platform, which is
// loaded for the whole room and so joins no link: the link gathers no actor
// and goes within the room's first second, and the platform stays in play
// with no link.
TEST_F(Markers, ASpawnLinkOverOnlyARoomLoadedPlatformGathersNothingAndGoes) {
    EnterStage(a::s27);
    EXPECT_TRUE(Until([&] { return !Exists(a::oMovement_SpawnLink); }, 40)) << "the link that gathered nothing stayed";
    Val placed = kwl::Val();
    bool found = false;
    const int n = int(ToReal(F().Call(fn::instance_number, Obj(a::oPlatform_AttackPillar_Snow))));
    for (int k = 0; k < n && !found; ++k) {
        const Val each = F().Call(fn::instance_find, Obj(a::oPlatform_AttackPillar_Snow), k);
        if (V(each, x) == kLinkedPlatformX) {
            placed = each;
            found = true;
        }
    }
    ASSERT_TRUE(found) << "the stage holds no placed platform under the link";
    EXPECT_EQ(V(placed, isSpawnLinked), -4) << "a link took the room's platform";
    EXPECT_TRUE(IsTrue(F().Of(placed)[globallyLoaded]));
    EXPECT_TRUE(IsTrue(F().Of(placed)[isSpawned])) << "the platform went out of play with the link";
    G().Frames(60);
    EXPECT_TRUE(Alive(placed));
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
