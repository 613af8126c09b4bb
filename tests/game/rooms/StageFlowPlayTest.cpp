// The stage-flow pieces a player meets, played by key presses alone from a
// room's start: the stage entry zones of the level select, a moth hut and
// stage 3, which show their stage number and prompt and set the stage type;
// the timed spawners of stage 14, which release their movers once touched
// and, at a series' end, leave with their linked group; the
// pit indicator and the player stop of stage 3, which holds up a walker
// and holds a player who comes down onto it; the
// helper trophy of stage 37's secret exit, which lifts the players out of
// the room and leads to the first map; and the moth-room exit of the arcade
// hub, which puts the players and the camera at its spot; and stage 28's
// magma well, whose rumble a walker sets off and whose rocks fall on two
// layers of the room; stage 3's action lock past its player stop, which
// locks the actions of a player who jumps into it; stage 7's bucket mover,
// which a walker sets off; and stage 48's no-randomize zone over its start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"
#include "runner/code/Code_Variable.h"

namespace {

namespace a = game::assets;
using kwl::Val;
using namespace kwl::literals;

// The room tests read no pixels: their frames run on the no-op driver.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

// The default controls: the arrows walk and use doors (up), Space jumps.
constexpr int kUp = 38, kRight = 39, kJump = 32;
// Frames a walk, a settling, the trophy's scene and a room change may take.
constexpr int kWalkFrames = 600, kSettleFrames = 30, kSceneFrames = 400, kRoomFrames = 300;
// The state the trophy's scene puts every player in: the jump.
constexpr double kJumping = 24;
// The height of the pit indicator's strip.
constexpr double kStripHeight = 16;
// The stage type the zone on stage 3's run gives, and the stage number of
// the level select's entry point on its run.
constexpr double kZoneStageType = 8, kEntryStage = 13;
// The moth hut's prompt zone: its prompt text and position.
constexpr double kHutPrompt = 408, kHutPromptPos = 9;
// The stage 14 spawner on the run: each mover released where the spawner
// stands, at the kill plane, going left and up; a time-out of 42 frames.
constexpr double kMoverDirectionH = -1, kMoverDistanceV = 3.25;
constexpr int kSpawnTimeOut = 42;
// The arcade hub's spot of the moth-room exit: its placed instance's id.
constexpr int32_t kMothRoomSpot = 115166;

class StageFlowPlay : public gametest::StagePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    // A walk right until the test holds, the walk then let go of; whether it
    // held.
    bool WalkUntil(const std::function<bool()>& test) {
        IO_OnKeyDown(kRight, 0, false);
        const bool held = Until(test, kWalkFrames);
        IO_OnKeyUp(kRight, 0);
        return held;
    }
    double HudStage() { return ToReal(F().global[g::HUD_StageNumber]); }
    // The zone whose routine the room gave the stage number or prompt.
    Val ZoneWith(const kwl::VarAt& name, double value) {
        const Val zones = Obj(a::oStageType);
        for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, zones))); k < n; ++k) {
            const Val each = F().Call(fn::instance_find, zones, k);
            if (Eq(F().Of(each)[name], Val(value))) return each;
        }
        return Val(-4.0);
    }
};

// The level select's entry point for stage 13 stands on the floor ahead of
// the start, under the first bonus warp: a walker in it has the HUD show
// stage 13, and once past it the HUD shows no stage. The moth hut's prompt zone shows its prompt while the
// walker stands in it and takes it down when it has left, the position
// staying.
TEST_F(StageFlowPlay, AWalkerInAnEntryZoneHasTheHudShowItsStageAndPrompt) {
    EnterAfresh(a::sLevelSelect);
    const Val entry = ZoneWith(stage, kEntryStage);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, entry))) << "the level select holds no entry for stage 13";
    EXPECT_EQ(HudStage(), -1);
    ASSERT_TRUE(WalkUntil([&] { return Overlaps(entry); })) << "no walk meets the entry point" << Where() ;
    G().Frames(1);
    EXPECT_EQ(HudStage(), kEntryStage) << "the HUD does not show the zone's stage" << Where();
    // The zone reaches under the first bonus warp, which hands it its own
    // activation state in this room of a menu stage type.
    const Val warp = First(a::oBonus_Warp);
    EXPECT_TRUE(Eq(F().Of(entry)[isUnlocked], F().Of(warp)[isActive])) << "the bonus warp did not unlock the zone";
    EXPECT_TRUE(Eq(F().Of(entry)[isActive], F().Of(P())[id])) << "the zone was not taken over" << Where();
    ASSERT_TRUE(WalkUntil([&] { return Of(bbox_left) > V(entry, bbox_right) + 4; })) << Where();
    G().Frames(1);
    EXPECT_EQ(HudStage(), -1) << "the HUD still shows the stage past the zone" << Where();
    EXPECT_EQ(V(entry, isActive), 0) << Where();

    EnterAfresh(a::m1);
    const Val prompt = ZoneWith(menuType, kHutPrompt);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, prompt))) << "the moth hut holds no prompt zone";
    ASSERT_TRUE(WalkUntil([&] { return Overlaps(prompt); })) << "no walk meets the prompt zone" << Where();
    G().Frames(1);
    EXPECT_EQ(ToReal(F().global[g::HUD_MenuType][0]), kHutPrompt) << "the HUD shows no prompt" << Where();
    EXPECT_EQ(ToReal(F().global[g::HUD_MenuType][1]), kHutPromptPos) << Where();
    ASSERT_TRUE(WalkUntil([&] { return Of(bbox_left) > V(prompt, bbox_right) + 4; })) << Where();
    G().Frames(1);
    EXPECT_TRUE(Eq(F().global[g::HUD_MenuType][0], Val(""_s))) << "the prompt stays past the zone" << Where();
    EXPECT_EQ(ToReal(F().global[g::HUD_MenuType][1]), kHutPromptPos) << Where();

    // Stage 3's zone on its run gives the stage type.
    EnterAfresh(a::s3);
    const Val zone = ZoneWith(type, kZoneStageType);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, zone))) << "stage 3 holds no zone of the stage type";
    ASSERT_NE(ToReal(F().global[g::stageType]), kZoneStageType);
    ASSERT_TRUE(WalkUntil([&] { return Overlaps(zone); })) << "no walk meets the zone" << Where();
    G().Frames(1);
    EXPECT_EQ(ToReal(F().global[g::stageType]), kZoneStageType) << "the zone did not set the stage type" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 14's spawner on the floor ahead of the start: a walker's touch
// starts its series; the next frame a mover comes up from the kill plane
// where the spawner stands, with the spawner's movement, and the next one
// a time-out later. The spawner further on, of the other linked group,
// once touched releases its whole series, and its end removes it with the
// group's other spawners in the same frame.
TEST_F(StageFlowPlay, ATouchedSpawnerReleasesAMoverAndAnotherATimeOutLater) {
    EnterAfresh(a::s14);
    const Val movers = Obj(a::oRaybow);
    auto count = [&] { return ToReal(F().Call(fn::instance_number, movers)); };
    // The spawner on the run nearest the start, and the one further on.
    Val spawner(-4.0), further(-4.0);
    const Val spawners = Obj(a::oSpawnThings);
    for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, spawners))); k < n; ++k) {
        const Val each = F().Call(fn::instance_find, spawners, k);
        if (V(each, x) >= 640) continue;
        if (!IsTrue(F().Call(fn::instance_exists, spawner)) || V(each, x) < V(spawner, x)) {
            further = spawner;
            spawner = each;
        } else {
            further = each;
        }
    }
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, spawner))) << "stage 14 holds no spawner on its run";
    ASSERT_EQ(V(spawner, collisionPause), 0);
    const double before = count();
    ASSERT_TRUE(WalkUntil([&] { return V(spawner, collisionPause) == 1; })) << "no walk touches the spawner" << Where();
    ASSERT_TRUE(Until([&] { return count() > before; }, 2)) << "the touch released no mover" << Where();
    const Val mover = F().Call(fn::instance_find, movers, count() - 1);
    EXPECT_EQ(V(mover, x), V(spawner, x)) << Where();
    EXPECT_EQ(V(mover, y), ToReal(F().global[g::room_KillPlane])) << Where();
    EXPECT_EQ(V(mover, direction_H), kMoverDirectionH);
    EXPECT_EQ(V(mover, distance_V), kMoverDistanceV);
    EXPECT_EQ(V(mover, pause_Action), 1);
    G().Frames(kSpawnTimeOut - 2);
    EXPECT_EQ(count(), before + 1) << "the second mover came early" << Where();
    G().Frames(2);
    EXPECT_EQ(count(), before + 2) << "no second mover a time-out later" << Where();

    // The spawner further on is of the other group, whose two other
    // spawners stand out of the run's way: touched, it releases its series
    // and at its end removes itself and the rest of its group together.
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, further))) << "stage 14 holds no second spawner on its run";
    const double group = V(further, spawn_LinkID);
    ASSERT_NE(group, V(spawner, spawn_LinkID));
    std::vector<Val> partners;
    for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, spawners))); k < n; ++k) {
        const Val each = F().Call(fn::instance_find, spawners, k);
        if (!Eq(each, further) && V(each, spawn_LinkID) == group) partners.push_back(each);
    }
    ASSERT_FALSE(partners.empty()) << "the second spawner has no group";
    ASSERT_TRUE(WalkUntil([&] { return V(further, collisionPause) == 1; })) << "no walk touches the second spawner"
                                                                             << Where();
    // The movers that go the way the second spawner sends them.
    const double secondDirection = V(further, spawnDirection_H);
    auto goingAsSecond = [&] {
        int n = 0;
        for (int k = 0, all = int(count()); k < all; ++k) {
            const Val each = F().Call(fn::instance_find, movers, k);
            n += F().Has(each, direction_H) && V(each, direction_H) == secondDirection;
        }
        return n;
    };
    const int atTouchSecond = goingAsSecond();
    const int series = int(V(further, spawn_Count));
    const int timeOut = int(V(further, spawn_TimeOut));
    auto alive = [&](const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); };
    G().Frames(series * timeOut - 1);
    EXPECT_TRUE(alive(further)) << "the series ended early" << Where();
    for (const Val& p : partners) EXPECT_TRUE(alive(p)) << "a partner went before the series ended";
    ASSERT_TRUE(Until([&] { return !alive(further); }, 4)) << "the series never ended" << Where();
    for (const Val& p : partners) EXPECT_FALSE(alive(p)) << "the series' end left a spawner of its group";
    EXPECT_EQ(goingAsSecond(), atTouchSecond + series) << "the series did not release its movers" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 3 walked from its start: its pit indicator lies along the room's
// bottom edge, drawn as a faint strip inside the room; the player stop on
// the floor holds the walker up, and a jump clears it.
TEST_F(StageFlowPlay, Stage3sPitIndicatorLiesAlongItsBottomAndItsPlayerStopHoldsAWalkerUp) {
    EnterAfresh(a::s3);
    const Val pit = First(a::oPitIndicator);
    EXPECT_EQ(V(pit, x), -16);
    EXPECT_EQ(V(pit, y), 720);
    EXPECT_EQ(V(pit, image_xscale), 1280.0 / 16 + 2);
    EXPECT_EQ(V(pit, bbox_right) - V(pit, bbox_left), 1280 + 32) << "the strip does not span the room";
    EXPECT_EQ(V(pit, image_alpha), 0.25);
    EXPECT_TRUE(IsTrue(F().Of(pit)[visible]));
    // The strip stands on the bottom edge inside the room, where a view
    // lowered to the room's bottom (as over a player dropping into a pit)
    // shows it: the view never goes below the room.
    EXPECT_EQ(V(pit, bbox_bottom), 720) << "the strip does not stand on the room's bottom edge";
    EXPECT_EQ(V(pit, bbox_top), 720 - kStripHeight) << "the strip lies outside the room";

    // The stop holds the walker up short of it.
    const Val stop = First(a::oStopPlayer);
    IO_OnKeyDown(kRight, 0, false);
    EXPECT_TRUE(Until([&] { return Of(bbox_right) >= V(stop, bbox_left) - 1; }, kWalkFrames)) << Where();
    G().Frames(kSettleFrames);
    const double heldX = Of(x);
    G().Frames(kSettleFrames);
    EXPECT_EQ(Of(x), heldX) << "the stop did not hold the walker up" << Where();
    EXPECT_LT(Of(bbox_left), V(stop, bbox_left)) << "the walk went through the stop" << Where();
    // A jump clears it.
    IO_OnKeyDown(kJumpKey, 0, false);
    const bool cleared = Until([&] { return Of(bbox_left) > V(stop, bbox_right); }, kSettleFrames * 3);
    IO_OnKeyUp(kJumpKey, 0);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(cleared) << "the jump did not clear the stop" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 3's player stop met from above: a player who jumps up beside it and
// steers over its top comes down onto it and is held there, its fall taken
// back each frame, never sinking into the stop or down to the floor under
// it; walking on off its far side the player drops to the floor.
TEST_F(StageFlowPlay, APlayerComingDownOntoStage3sPlayerStopIsHeldOnItsTop) {
    EnterAfresh(a::s3);
    const Val stop = First(a::oStopPlayer);
    const double top = V(stop, bbox_top), middle = (V(stop, bbox_left) + V(stop, bbox_right)) / 2;
    IO_OnKeyDown(kRight, 0, false);
    ASSERT_TRUE(Until([&] { return Of(bbox_right) >= V(stop, bbox_left) - 1; }, kWalkFrames)) << Where();
    IO_OnKeyUp(kRight, 0);
    G().Frames(kSettleFrames);
    const double floorBottom = Of(bbox_bottom);
    ASSERT_GT(floorBottom, top) << "the stop does not stand above the floor" << Where();
    // Straight up, then over the stop's top, and let go over its middle.
    IO_OnKeyDown(kJumpKey, 0, false);
    ASSERT_TRUE(Until([&] { return Of(bbox_bottom) < top - 4; }, kSettleFrames)) << Where();
    IO_OnKeyDown(kRight, 0, false);
    const bool over = Until([&] { return (Of(bbox_left) + Of(bbox_right)) / 2 >= middle - 2; }, kSettleFrames);
    IO_OnKeyUp(kRight, 0);
    IO_OnKeyUp(kJumpKey, 0);
    ASSERT_TRUE(over) << "the jump did not carry the player over the stop" << Where();
    // Down onto the stop: held on its top while over it.
    double lowest = 0;
    int held = 0;
    for (int n = 0; n < kSettleFrames * 2; ++n) {
        G().Frames(1);
        if (Of(bbox_right) < V(stop, bbox_left) || Of(bbox_left) > V(stop, bbox_right)) break;
        lowest = std::max(lowest, Of(bbox_bottom));
        if (Of(bbox_bottom) >= top - 1) ++held;
    }
    EXPECT_GT(held, 5) << "the player never came down onto the stop" << Where();
    EXPECT_LE(lowest, top + 1) << "the player sank into the stop" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The secret exit of stage 37: the helper trophy on its floor ahead of the
// start does nothing to a walker, but a jump into it starts its scene,
// which lifts the players out of the top of the room, whitens the screen
// and leads to the first map.
TEST_F(StageFlowPlay, AJumpIntoTheTrophyLiftsThePlayersOutAndLeadsToTheMap) {
    EnterAfresh(a::s37x);
    // A walker under the trophy starts nothing; a jump there starts the scene.
    const Val trophy = First(a::pBackground_3_Helper);
    const double middle = (V(trophy, bbox_left) + V(trophy, bbox_right)) / 2;
    ASSERT_TRUE(WalkUntil([&] { return (Of(bbox_left) + Of(bbox_right)) / 2 >= middle - 2; })) << Where();
    G().Frames(kSettleFrames);
    ASSERT_TRUE(Overlaps(trophy)) << Where();
    EXPECT_EQ(V(trophy, isActive), 0) << "a walker started the scene" << Where();
    IO_OnKeyDown(kJumpKey, 0, false);
    const bool started = Until([&] { return V(trophy, isActive) != 0; }, kSettleFrames);
    IO_OnKeyUp(kJumpKey, 0);
    ASSERT_TRUE(started) << "the jump did not start the trophy's scene" << Where();
    EXPECT_EQ(V(trophy, isActive), 2) << Where();
    EXPECT_EQ(Of(state), kJumping) << Where();
    EXPECT_TRUE(IsTrue(F().global[g::cutscene])) << Where();
    // The players rise out of the top of the room, the screen whitens. A
    // player is held at most 90 px above the view: with the view's top lower
    // than 70 px into the room (the stage type an earlier room left frames
    // the floor high in the view), out of sight there is as far as it goes.
    const double startY = Of(y);
    const auto out = [&] { return Of(y) <= std::max(-20.0, ToReal(F().global[g::view_Y]) - 90); };
    ASSERT_TRUE(Until(out, kSceneFrames)) << "the player did not rise out" << Where();
    EXPECT_LT(Of(y), startY);
    ASSERT_TRUE(Until([&] { return V(trophy, fade) >= 1; }, kSceneFrames)) << "the screen did not whiten" << Where();
    EXPECT_EQ(G().Room(), a::s37x);
    ASSERT_TRUE(InRoom(a::w1, kRoomFrames)) << "the scene did not lead to the first map" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The hint shop turns moth-hut mode on on the way to the map; back in the
// hub, the moth-room exit ends the mode, faces the players left and puts
// them and the camera at its spot.
TEST_F(StageFlowPlay, TheMothRoomExitPutsThePlayersAndTheCameraAtItsSpot) {
    ASSERT_TRUE(G().Enter(a::w1)) << Where();
    G().Frames(kSettleFrames);
    EnterAfresh(a::m0);
    const Val shop = First(a::oEvent_Arcade_HintShop);
    ASSERT_TRUE(WalkUntil([&] { return Overlaps(shop); })) << "no walk meets the hint shop" << Where();
    G().Frames(kSettleFrames);
    Press(kUp);
    ASSERT_TRUE(InRoom(a::w1, kSceneFrames)) << "the shop did not lead to the map" << Where();
    ASSERT_TRUE(Until([&] { return IsTrue(F().global[g::mothMode][0]); }, kSceneFrames)) << Where();

    ASSERT_TRUE(G().Enter(a::m0)) << Where();
    const Val spot = F().Call(fn::instance_find, Obj(a::kBonusReturnPoint), 0);
    ASSERT_TRUE(Until([&] { return Not(F().global[g::mothMode][0]); }, kSettleFrames))
        << "the hub did not end moth-hut mode" << Where();
    EXPECT_TRUE(Eq(F().Of(spot)[id], Val(double(kMothRoomSpot))));
    EXPECT_EQ(Of(x), V(spot, x)) << "the players were not put at the spot" << Where();
    EXPECT_NEAR(Of(y), V(spot, y) - 5, 1) << Where();
    EXPECT_EQ(Of(object_Direction), -1) << Where();
    const Val camera = First(a::oCamera);
    EXPECT_NEAR(V(camera, x), V(spot, x), 1) << "the camera was not put at the spot" << Where();
    EXPECT_NEAR(V(camera, y), V(spot, y) - 5, 8) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 28's magma well, touched by a walker with the game's own options
// (particles on): the rumble starts with its ambience and shakes the view,
// and the rocks it drops fall from above the view, the first on the room's
// "Scenery" layer, darker, and the next on "Water_Front"; the game plays on
// past them with no runtime error.
TEST_F(StageFlowPlay, TheMagmaWellsRumbleShakesTheViewAndDropsRocksOnTwoLayers) {
    constexpr double kJumpReach = 40, kRockDepth = 90, kBackRockGrey = 140 * (1 + 256 + 65536);
    // The rocks fall 19 and 37 steps into the rumble, the next 56 steps in.
    constexpr int kPastTheRocks = 45;
    // A rumble an earlier play set off holds the stage's event, which the
    // room, entered again with it, takes for a return from a bonus room
    // during the rumble: it starts the event's rising water and keeps the
    // sinking block that holds the well back out of play. The entry gives
    // such a play up first, by the pause menu's restart, as a player who
    // plays the stage again does.
    EnterAfresh(a::s28);
    ASSERT_TRUE(Until([&] { return TakesInput(); }, kSettleFrames * 2)) << Where();
    const Val well = First(a::oEvent_s28_ZudozIell);
    // An edge charger runs after the walker on the floor before the well:
    // the walker jumps it as its box comes near the walker's from behind
    // (the two boxes' left edges within the jump's reach) at the walker's
    // height, the jump key held for 15 frames; one running on higher, as it
    // does when the walker's box meets the chase ahead of the partner's,
    // passes over the walker. On the way the walker crosses the sinking
    // block that holds the well back until a player has stood on it.
    int held = 0;
    const auto chargerNear = [&] {
        const Val charger = Obj(a::kEdgeCharger);
        for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, charger))); k < n; ++k) {
            const Val each = F().Call(fn::instance_find, charger, k);
            const double behind = Of(bbox_left) - V(each, bbox_left);
            if (behind > 0 && behind < kJumpReach && V(each, bbox_bottom) > Of(bbox_top)) return true;
        }
        return false;
    };
    const bool touched = WalkUntil([&] {
        if (held > 0 && --held == 0) IO_OnKeyUp(kJump, 0);
        if (held == 0 && IsTrue(Of(onGround)) && chargerNear()) {
            IO_OnKeyDown(kJump, 0, false);
            held = 15;
        }
        return !Exists(a::kPlayerOne) || IsTrue(Of(isDead)) || IsTrue(F().Of(well)[isActive]);
    });
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(touched && IsTrue(F().Of(well)[isActive])) << "no walk set the well off" << Where();
    EXPECT_TRUE(gametest::Sounding(a::kSoundRumble)) << "no rumble is heard" << Where();
    // Each rock the frames show, by its id: its depth and blend when first seen.
    std::map<double, std::pair<double, double>> rocks;
    bool shaken = false, aboveTheView = true;
    for (int n = 0; n < kPastTheRocks && Run_IsRunning(); ++n) {
        G().Frames(1);
        shaken = shaken || ToReal(F().global[g::screenShake_H]) != 0 || ToReal(F().global[g::screenShake_V]) != 0;
        const Val effect = Obj(a::oEffect);
        for (int k = 0, count = int(ToReal(F().Call(fn::instance_number, effect))); k < count; ++k) {
            const Val each = F().Call(fn::instance_find, effect, k);
            const double sprite = ToReal(F().Of(each)[sprite_index]);
            if (sprite < a::kSpriteDebrisSet4Piece0 || sprite > a::kSpriteDebrisSet4Piece2) continue;
            if (rocks.emplace(V(each, id), std::make_pair(V(each, depth), V(each, image_blend))).second) {
                aboveTheView = aboveTheView && V(each, y) < ToReal(F().global[g::view_Y]);
            }
        }
    }
    ASSERT_TRUE(Run_IsRunning()) << "the game ended" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
    EXPECT_TRUE(shaken) << "the view never shook";
    const auto layerDepth = [&](const Val& name) {
        return ToReal(F().Call(fn::layer_get_depth, F().Call(fn::layer_get_id, name)));
    };
    const std::vector<std::pair<double, double>> want = {{layerDepth("Scenery"_s) - kRockDepth, kBackRockGrey},
                                                         {layerDepth("Water_Front"_s) - kRockDepth, 0xFFFFFF}};
    std::vector<std::pair<double, double>> seen;
    for (const auto& [rock, look] : rocks) seen.push_back(look);
    EXPECT_EQ(seen, want) << Where();
    EXPECT_TRUE(aboveTheView);
}

// Stage 3's action lock, past the player stop, hovers over the floor: a
// walker under it is not touched; a jump into it locks the jumper's
// actions (a jump held no longer counts, nor a held attack or ground
// pound). A locking zone is not used up.
TEST_F(StageFlowPlay, AJumpIntoStage3sActionLockLocksTheJumpersActions) {
    EnterAfresh(a::s3);
    const Val lock = First(a::oLockActions);
    ASSERT_TRUE(Exists(a::oLockActions)) << "stage 3 holds no action lock";
    const Val stop = First(a::oStopPlayer);
    // Over the stop, as its own case clears it.
    IO_OnKeyDown(kRight, 0, false);
    ASSERT_TRUE(Until([&] { return Of(bbox_right) >= V(stop, bbox_left) - 1; }, kWalkFrames)) << Where();
    IO_OnKeyDown(kJumpKey, 0, false);
    const bool cleared = Until([&] { return Of(bbox_left) > V(stop, bbox_right) && OnGround(); }, kSettleFrames * 4);
    IO_OnKeyUp(kJumpKey, 0);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(cleared) << "the jump did not clear the stop" << Where();
    const double middle = (V(lock, bbox_left) + V(lock, bbox_right)) / 2;
    ASSERT_TRUE(WalkUntil([&] { return (Of(bbox_left) + Of(bbox_right)) / 2 >= middle - 2; })) << Where();
    G().Frames(kSettleFrames);
    ASSERT_FALSE(Overlaps(lock)) << "the lock is in a walker's reach" << Where();
    EXPECT_EQ(Of(hold_Jump_Lock), 0) << "the walker's actions were locked" << Where();

    IO_OnKeyDown(kJump, 0, false);
    const bool touched = Until([&] { return Overlaps(lock); }, kSettleFrames);
    ASSERT_TRUE(touched) << "the jump did not reach the lock" << Where();
    G().Frames(1);
    EXPECT_EQ(Of(hold_Jump_Lock), 1) << "the touch did not lock the jump" << Where();
    EXPECT_EQ(Of(hold_Jump), Of(buffer_Jump_Window)) << "the held jump still counts";
    EXPECT_EQ(Of(hold_GroundPound_Lock), 1) << "the touch did not lock the ground pound";
    EXPECT_EQ(Of(hold_Attack_Lock), 1) << "the touch did not lock the attack";
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(Until([&] { return OnGround(); }, kSettleFrames * 3)) << Where();
    EXPECT_TRUE(IsTrue(F().Call(fn::instance_exists, lock))) << "the locking zone was used up";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 7's bucket mover on the floor ahead of the start, touched by a walker
// with no bucket in use: a new bucket comes at the first return point, at
// rest, the water current is set to its slow drift, nobody is in a bucket and
// no bucket ride is on; the zone is used up.
TEST_F(StageFlowPlay, AWalkerIntoStage7sBucketMoverBringsABucketToTheReturnPoint) {
    constexpr double kDestination = 103358, kSlowDrift = 0.01;
    EnterAfresh(a::s7);
    ASSERT_TRUE(Exists(a::oMoveActiveBucket)) << "stage 7 holds no bucket mover";
    const Val zone = First(a::oMoveActiveBucket);
    const Val destination(kDestination);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, destination))) << "stage 7 has no return point for the bucket";
    // The stage's own bucket stands far along the run, past the mover.
    const std::vector<Val> before = All(a::oBucket);
    ASSERT_EQ(ToReal(F().global[g::activeBucket]), 0);
    ASSERT_TRUE(WalkUntil([&] { return !IsTrue(F().Call(fn::instance_exists, zone)); }))
        << "no walk set the bucket mover off" << Where();
    const std::vector<Val> after = All(a::oBucket);
    ASSERT_EQ(after.size(), before.size() + 1) << "no bucket came";
    Val bucket = after.back();
    for (const Val& each : after) {
        bool old = false;
        for (const Val& had : before) old = old || V(each, id) == V(had, id);
        if (!old) bucket = each;
    }
    EXPECT_EQ(V(bucket, x), V(destination, x)) << "the bucket did not come at the return point";
    EXPECT_NEAR(V(bucket, y), V(destination, y), 1);
    EXPECT_EQ(V(bucket, speed_H), 0);
    EXPECT_EQ(V(bucket, depth), ToReal(F().global[g::layer_Objects_Front]));
    EXPECT_EQ(ToReal(F().global[g::water_Speed_H]), kSlowDrift);
    EXPECT_EQ(ToReal(F().global[g::activeBucket]), 0);
    EXPECT_EQ(Of(state_BUCKET_ID), -4);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 48's no-randomize zone spans its start and first exits: the players,
// who start in it, are all kept out of the randomizer's moves, and so is the
// bonus warp it reaches; the comet shards, outside it, are not.
TEST_F(StageFlowPlay, Stage48sNoRandomizeZoneKeepsThePlayersAndTheWarpInIt) {
    EnterAfresh(a::s48);
    ASSERT_TRUE(Exists(a::oCannotRandomize)) << "stage 48 holds no no-randomize zone";
    const Val zone = First(a::oCannotRandomize);
    ASSERT_TRUE(Overlaps(zone)) << "the player does not start in the zone" << Where();
    for (int32_t object : {a::kPlayerOne, a::kPlayerTwo}) {
        if (!Exists(object)) continue;
        EXPECT_EQ(V(First(object), canRandomize), 0) << "a player may still be moved" << Where();
    }
    const Val warp = First(a::oBonus_Warp);
    ASSERT_TRUE(Exists(a::oBonus_Warp));
    ASSERT_LE(V(warp, bbox_right), V(zone, bbox_right)) << "the zone does not reach the warp";
    EXPECT_EQ(V(warp, canRandomize), 0) << "the warp in the zone may still be moved";
    ASSERT_TRUE(Exists(a::oCometShard));
    const Val shard = First(a::oCometShard);
    EXPECT_EQ(V(shard, canRandomize), 1) << "a shard outside the zone may not be moved";
    // The coin and the warp-back point in the zone keep their places; the
    // crate in it stays outside a randomizer game.
    for (int32_t object : {a::oCoin, a::oWarpBack, a::pCrate}) {
        SCOPED_TRACE(object);
        ASSERT_TRUE(Exists(object)) << Where();
        const Val each = First(object);
        EXPECT_TRUE(V(each, bbox_left) >= V(zone, bbox_left) && V(each, bbox_right) <= V(zone, bbox_right))
            << "not in the zone";
        if (object != a::pCrate) EXPECT_EQ(V(each, canRandomize), 0) << "it may still be moved";
    }
    EXPECT_GT(Of(bbox_top), V(First(a::oCoin), bbox_bottom)) << "the coin is in a walker's way" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
