// What stands in a stage with no controller of its own: a raybow and its
// ghost on the floor, a grapple flower in the air and the helper trophy, in
// the template stage room entered through the real start-up. The object
// batcher moves the raybows and dims the flower, the parallax batcher
// animates the trophy, all from the values their parents and create events
// give them: nothing reads an unset variable. And the arcade hub as the
// package lays it out: its action figure knocked off the shelf.
#include <gtest/gtest.h>

#include <algorithm>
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

// In view, right of the players: the raybows on the floor, the flower and
// the trophy above it, out of a standing player's reach.
constexpr int32_t kRaybowX = 240, kGhostX = 300, kFloorY = 592;
constexpr int32_t kFlowerX = 360, kFlowerY = 400;
constexpr int32_t kTrophyX = 420, kTrophyY = 400;
constexpr int kFrames = 120;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

std::vector<uint8_t> Package() {
    struct Placed {
        int32_t object, x, y;
    };
    gametest::TableCopy copy;
    for (const Placed& p : {Placed{a::oRaybow, kRaybowX, kFloorY}, Placed{a::oRaybow_Dead, kGhostX, kFloorY},
                            Placed{a::oHueFlower, kFlowerX, kFlowerY},
                            Placed{a::pBackground_3_Helper, kTrophyX, kTrophyY}}) {
        copy.instances.push_back({a::pStage, 0, p.object, a::noCode, true, p.x, p.y});
    }
    copy.Bind();
    return copy.Package();
}

gametest::StartedGame& Game() {
    static auto* game = new gametest::StartedGame(Package());
    return *game;
}

TEST(StageCreatures, RaybowsLeapWithTheirPartsTheFlowerDimsAndTheTrophyTurns) {
    gametest::StartedGame& game = Game();
    ASSERT_TRUE(game.ok()) << game.why() << game.console().text;
    const int errors = Error_ReportCount();
    ASSERT_TRUE(game.Enter(a::pStage));
    kwl::Frame& f = game.F();
    // The ghost is a raybow too: the plain one is the raybow that is not it.
    const Val ghost = f.Call(fn::instance_find, Obj(a::oRaybow_Dead), 0);
    ASSERT_EQ(ToReal(f.Call(fn::instance_number, Obj(a::oRaybow))), 2);
    Val raybow = f.Call(fn::instance_find, Obj(a::oRaybow), 0);
    if (ToReal(f.Of(raybow)[id]) == ToReal(f.Of(ghost)[id])) raybow = f.Call(fn::instance_find, Obj(a::oRaybow), 1);
    const Val flower = f.Call(fn::instance_find, Obj(a::oHueFlower), 0);
    const Val trophy = f.Call(fn::instance_find, Obj(a::pBackground_3_Helper), 0);

    // The parts are made in an alarm, after the frame's moves: from the
    // frame after, every part stands each frame where its body is drawn, at
    // its x, at the height it draws at, facing its way.
    auto follows = [&](const Val& body, const char* which, int n, bool& made) {
        kwl::Frame& g = game.F();
        bool all = true;
        for (const kwl::Var* part : {&wing_back, &ear, &wing_front}) {
            const Val piece = g.Of(body)[*part];
            if (!IsTrue(g.Call(fn::instance_exists, piece))) {
                all = false;
                continue;
            }
            if (!made) continue;
            EXPECT_NEAR(ToReal(g.Of(piece)[x]), ToReal(g.Of(body)[x]), 1e-3) << which << "'s part left its x, frame " << n;
            EXPECT_NEAR(ToReal(g.Of(piece)[y]), ToReal(g.Of(body)[drawOffset_Y]), 1e-3)
                << which << "'s part left its drawn height, frame " << n;
            EXPECT_EQ(ToReal(g.Of(piece)[image_xscale]), ToReal(g.Of(body)[image_xscale]))
                << which << "'s part faces another way, frame " << n;
        }
        made = all;
    };
    bool raybowMade = false, ghostMade = false;
    double highest = kFloorY, ghostHighest = kFloorY;
    bool turned = false;
    for (int n = 0; n < kFrames; ++n) {
        game.Frames(1);
        ASSERT_EQ(game.Room(), a::pStage);
        highest = std::min(highest, ToReal(game.F().Of(raybow)[y]));
        ghostHighest = std::min(ghostHighest, ToReal(game.F().Of(ghost)[y]));
        turned = turned || ToReal(game.F().Of(trophy)[trophyFrame]) > 0;
        follows(raybow, "the raybow", n, raybowMade);
        follows(ghost, "the ghost", n, ghostMade);
    }
    kwl::Frame& g = game.F();
    EXPECT_LT(highest, kFloorY - 50) << "the raybow never leapt";
    EXPECT_LT(ghostHighest, kFloorY - 50) << "the ghost never leapt";
    // Each raybow made its three parts; the ghost's took the ghost sprites.
    for (const Val& body : {raybow, ghost}) {
        for (const kwl::Var* part : {&wing_back, &ear, &wing_front}) {
            EXPECT_TRUE(IsTrue(g.Call(fn::instance_exists, g.Of(body)[*part]))) << "a part is missing";
        }
    }
    EXPECT_EQ(ToReal(g.Of(g.Of(ghost)[ear])[sprite_index]), ToReal(Spr(a::kSpriteRaybowGhostEar)));
    EXPECT_EQ(ToReal(g.Of(g.Of(raybow)[ear])[sprite_index]), ToReal(Spr(a::kSpriteEnemyStandIn)));
    // Nobody rides the tongue mount: the flower dims from the batcher's 150
    // to its darkest, 100 / 255, at full chaos visibility.
    EXPECT_NEAR(ToReal(g.Of(flower)[image_alpha]), 100.0 / 255, 1e-6);  // kept as a float
    EXPECT_TRUE(turned) << "the trophy never turned";
    EXPECT_EQ(game.Errors(errors), "");
}

// The hub's figure starts dropping on the contact under it: knocked, it
// hops off the shelf, falls past the contact's bottom edge and is gone, and
// the lamp creature turns happy in that frame.
TEST(StageCreatures, TheArcadeFigureIsKnockedOffTheShelfAndVanishes) {
    constexpr double kShelfY = 392;
    gametest::StartedGame& game = Game();
    ASSERT_TRUE(game.ok()) << game.why() << game.console().text;
    const int errors = Error_ReportCount();
    ASSERT_TRUE(game.Enter(a::m0));
    kwl::Frame& f = game.F();
    const Val figure = f.Call(fn::instance_find, Obj(a::oActionFigure), 0);
    const Val lamp = f.Call(fn::instance_find, Obj(a::oVaduv), 0);
    ASSERT_TRUE(IsTrue(f.Call(fn::instance_exists, figure)));
    bool knocked = false, happy = false;
    double highest = kShelfY;
    for (int n = 0; n < kFrames; ++n) {
        kwl::Frame& g = game.F();
        if (!IsTrue(g.Call(fn::instance_exists, figure))) {
            happy = ToReal(g.Of(lamp)[isHappy]) == 1 &&
                    ToReal(g.Of(lamp)[sprite_index]) == ToReal(Spr(a::kSpriteVaduvHappy));
            break;
        }
        knocked = knocked || ToReal(g.Of(figure)[isActive]) == 2;
        highest = std::min(highest, ToReal(g.Of(figure)[y]));
        game.Frames(1);
        ASSERT_EQ(game.Room(), a::m0);
    }
    EXPECT_TRUE(knocked) << "the figure was never knocked";
    EXPECT_LT(highest, kShelfY) << "the figure never hopped";
    EXPECT_FALSE(IsTrue(game.F().Call(fn::instance_exists, figure))) << "the figure never vanished";
    EXPECT_TRUE(happy) << "the lamp creature did not turn happy";
    EXPECT_EQ(game.Errors(errors), "");
}

}  // namespace
