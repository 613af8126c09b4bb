// A stage at work on what its room holds: the template stage room as the
// package lays it out (its players, batchers and ground), with a walker on
// the floor, a horizontal path marker over a moving platform and a finish
// marker where the first player stands, entered through the real start-up.
// The walker walks, the platform takes its saved distance from the marker and
// the finish marker acts on the player, with no controller made by the test.
#include <gtest/gtest.h>

#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Error.h"
#include "tests/game/TableCopy.h"
#include "tests/game/rooms/StartedGame.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// Where the extra instances stand: the walker on the floor right of the
// players, in view (an enemy spawns in view), the platform in the air with the marker over it, four cells
// wide, and the finish marker over the first player's start point.
constexpr int32_t kWalkerX = 260, kWalkerY = 592;
constexpr int32_t kPlatformX = 320, kPlatformY = 400;
constexpr double kPathCells = 4;
constexpr int32_t kFinishX = 96, kFinishY = 592;
constexpr int kFrames = 90;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

std::vector<uint8_t> Package() {
    static std::vector<a::InstanceRow> rows;
    rows.assign(a::Game().instances.begin(), a::Game().instances.end());
    rows.push_back({a::pStage, 0, a::kIceWalkerB, a::noCode, true, kWalkerX, kWalkerY});
    rows.push_back({a::pStage, 0, a::oPlatform_Move, a::noCode, true, kPlatformX, kPlatformY});
    rows.push_back({a::pStage, 0, a::kMarkerPathH, a::noCode, true, kPlatformX, kPlatformY, kPathCells, 1});
    rows.push_back({a::pStage, 0, a::oMovement_Finish, a::noCode, true, kFinishX, kFinishY});
    gametest::TableCopy copy;
    copy.table.instances = {rows.data(), rows.size()};
    return copy.Package();
}

gametest::StartedGame& Game() {
    static auto* game = new gametest::StartedGame(Package());
    return *game;
}

TEST(StageAtWork, TheWalkerWalksThePathMarkerSetsThePlatformAndTheFinishActsOnThePlayer) {
    gametest::StartedGame& game = Game();
    ASSERT_TRUE(game.ok()) << game.why() << game.console().text;
    const int errors = Error_ReportCount();
    ASSERT_TRUE(game.Enter(a::pStage));
    kwl::Frame& f = game.F();
    // The room's own batchers and manager, one each.
    for (int32_t object : {a::oInstanceBatcher_Enemies, a::oInstanceBatcher_Player, a::oInstanceBatcher_Objects,
                           a::oStage, a::kPlayerOne}) {
        EXPECT_EQ(ToReal(f.Call(fn::instance_number, Obj(object))), 1) << object;
    }
    const Val walker = f.Call(fn::instance_find, Obj(a::kIceWalkerB), 0);
    const Val platform = f.Call(fn::instance_find, Obj(a::oPlatform_Move), 0);
    const Val finish = f.Call(fn::instance_find, Obj(a::oMovement_Finish), 0);
    const double walkerX = ToReal(f.Of(walker)[x]);

    game.Frames(kFrames);
    ASSERT_EQ(game.Room(), a::pStage);
    kwl::Frame& g = game.F();
    EXPECT_TRUE(IsTrue(g.Call(fn::instance_exists, walker)));
    EXPECT_NE(ToReal(g.Of(walker)[x]), walkerX) << "the walker did not walk";
    ASSERT_TRUE(g.Has(platform, saved_Distance_H)) << "no marker reached the platform";
    EXPECT_EQ(ToReal(g.Of(platform)[saved_Distance_H]), kPathCells * 10);
    EXPECT_EQ(ToReal(g.Of(platform)[saved_Direction_H]), -1);
    // Applied to the player, the finish marker is used up.
    EXPECT_FALSE(IsTrue(g.Call(fn::instance_exists, finish))) << "the finish marker never acted";
    EXPECT_EQ(game.Errors(errors), "");
}

}  // namespace
