// The stage events of stages 16, 21, 59 and 25's fifth bonus room, played by
// key presses alone from the room's start: stage 16's spire, whose outer wall
// fades out while a player is inside and whose spotlight follows the
// walker; stage 21's moving targets, the bonus their third one lowers into
// reach, its maze wraps, its music zones, its train's pieces fading
// together and its bump, and its comet crash, whose warp puts the players
// down at its marker; stage 59's scenery changes, which bring their
// background sets back as a walker passes each; and the fifth bonus room's
// enemy rush, which holds the enemies back and brings in the first wave,
// and the chosen jumper of its second wave, heard charging and leaping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"
#include "runner/code/Code_Variable.h"
#include "runner/object/Instance.h"
#include "runner/room/Room.h"
#include "runner/room/Room_Layers.h"

namespace {

namespace a = game::assets;
using kwl::Val;
using namespace kwl::literals;

// The cases read no pixels: their frames run on the no-op driver.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

constexpr int kLeft = 37, kRight = 39;
// Frames a walk to a piece may take, and a fade of 20 steps with room to spare.
constexpr int kWalkFrames = 900, kFadeFrames = 24;

class StageEventsWalkPlay : public gametest::StagePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    Val Id(double id) { return Val(id); }
    // The room's first instance of exactly that object, in play or not (the
    // stage manager takes what lies out of view out of play): by its id.
    static Val Placed(int32_t object) {
        for (CInstance* list : {CurrentRoom->activeHead, CurrentRoom->deactivatedHead}) {
            for (CInstance* inst = list; inst != nullptr; inst = inst->roomNext) {
                if (inst->objectIndex == object) return Val(double(inst->id));
            }
        }
        return Val(-4.0);
    }
    // Whether the placed instance is still in the room (in play or not).
    static bool Alive(double id) { return Instance_FindById(int32_t(id)) != nullptr; }
    // A walk with the key held until the test holds (checked each frame);
    // whether it held. The key stays held when `keep` is set.
    bool WalkUntil(int key, const std::function<bool()>& test, bool keep = false) {
        IO_OnKeyDown(key, 0, false);
        const bool held = Until(test, kWalkFrames);
        if (!keep) IO_OnKeyUp(key, 0);
        return held;
    }
    double CameraX() { return V(First(a::oCamera), x); }
    // The track slot the stage music plays.
    double MusicSlot() { return V(First(a::oMusic), bgm_Layer); }
};

// Stage 16's spire stands on the floor ahead of the start. Its zone has taken
// the spire's two tile layers out of the room's drawing; a walker entering
// it has the outer wall (the front set) fade out and the inner wall fade in
// over 20 steps, and the spotlight on while inside; once out past it the
// fade runs back and the spotlight goes off.
TEST_F(StageEventsWalkPlay, AWalkerIntoTheSpireFadesItsOuterWallOutAndBackOnceOut) {
    EnterAfresh(a::s16);
    const Val zone = Placed(a::oEvent_s16_InTheSpire);
    // Whether the room draws its layer of that name.
    const auto layerShown = [&](const char* name) {
        const CLayer* layer = CurrentRoom->FindLayerByName(name);
        return layer == nullptr || layer->visible != 0;
    };
    // The spire's two tile layers and the zone's own layer between them.
    EXPECT_EQ(V(zone, aLength), 3) << "the zone took no spire layers";
    EXPECT_FALSE(layerShown("Spire_Front")) << "the room still draws the outer wall";
    EXPECT_FALSE(layerShown("Spire_Back")) << "the room still draws the inner wall";
    EXPECT_TRUE(IsTrue(F().Of(zone)[visible]));
    EXPECT_NEAR(V(zone, inAlpha), 1, 1e-6);
    EXPECT_NEAR(V(zone, outAlpha), 0, 1e-6);
    EXPECT_FALSE(IsTrue(Of(drawSpotlight))) << "the spotlight is on outside the spire";

    ASSERT_TRUE(WalkUntil(kRight, [&] { return V(zone, isActive) == 2; })) << "no walk enters the spire" << Where();
    EXPECT_TRUE(IsTrue(F().Call(fn::surface_exists, F().Of(zone)[surface_IN])));
    EXPECT_TRUE(IsTrue(F().Call(fn::surface_exists, F().Of(zone)[surface_OUT])));
    G().Frames(kFadeFrames);
    EXPECT_NEAR(V(zone, inAlpha), 0, 1e-6) << "the outer wall did not fade out" << Where();
    EXPECT_NEAR(V(zone, outAlpha), 1, 1e-6) << Where();
    EXPECT_TRUE(IsTrue(Of(drawSpotlight))) << "the spotlight is off inside the spire" << Where();

    // Walked on out of it: the visit ends once no player (a partner
    // following behind neither) is inside.
    ASSERT_TRUE(WalkUntil(kRight, [&] { return V(zone, isActive) == 0; })) << "leaving did not end the visit" << Where();
    EXPECT_GT(Of(bbox_left), V(zone, bbox_right)) << "the visit ended with the walker inside";
    G().Frames(kFadeFrames);
    EXPECT_NEAR(V(zone, inAlpha), 1, 1e-6) << "the outer wall did not fade back" << Where();
    EXPECT_NEAR(V(zone, outAlpha), 0, 1e-6);
    EXPECT_FALSE(IsTrue(Of(drawSpotlight))) << "the spotlight stayed on past the spire";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 21 walked from its start: the five moving targets on the floor each
// slide their shard; the third lowers the bonus's carrier into reach with
// its trigger, which a walker then touches, opening the bonus. Walked back
// left, the third maze wrap throws the walker and the view two copies on.
TEST_F(StageEventsWalkPlay, Stage21sTargetsSlideTheShardsAndLowerTheBonusIntoAWalkersReach) {
    constexpr double kUp = 61.6, kAcross = 65.25, kShift = 52.2, kLowered = 152, kWrap = 1120;
    constexpr double kBonusSprite = 365;
    EnterAfresh(a::s21);
    const Val first = Id(131559), second = Id(131660), carrier = Id(131473), gate = Id(131560);
    const Val trigger = Placed(a::kS21FollowTrigger);
    const double firstX = V(first, x), firstY = V(first, y), secondX = V(second, x), carrierY = V(carrier, y);
    const Val third = Placed(a::oEvent_s21_MoveTarget_CometShard_3);
    EXPECT_GT(Of(bbox_top), V(trigger, bbox_bottom)) << "the bonus trigger is in a walker's reach before it is lowered";
    double leftmost = secondX;
    ASSERT_TRUE(WalkUntil(kRight, [&] {
        leftmost = std::min(leftmost, V(second, x));
        return V(third, isActive) != 0;
    })) << "no walk touches the third target" << Where();
    ASSERT_TRUE(WalkUntil(kRight, [&] {
        leftmost = std::min(leftmost, V(second, x));
        return V(trigger, isActive) == 1;
    })) << "no walk touches the lowered bonus trigger" << Where();
    for (const int32_t member : {a::oEvent_s21_MoveTarget_CometShard_1, a::oEvent_s21_MoveTarget_CometShard_1_2,
                                 a::oEvent_s21_MoveTarget_CometShard_2, a::oEvent_s21_MoveTarget_CometShard_2_2}) {
        EXPECT_EQ(V(Placed(member), isActive), 2) << "a target's run did not finish";
    }
    EXPECT_NEAR(V(first, y), firstY - kUp, 1e-3) << "the first shard did not rise";
    EXPECT_NEAR(V(first, x), firstX + kAcross, 1e-3) << "the first shard did not slide right";
    EXPECT_NEAR(leftmost, secondX - kShift, 1e-3) << "the second shard did not slide left";
    EXPECT_NEAR(V(second, x), secondX, 1e-3) << "the second shard did not slide back";
    EXPECT_EQ(V(gate, isActive), 1) << "the bonus was not opened" << Where();
    EXPECT_EQ(ToReal(F().Of(gate)[sprite_index]), kBonusSprite);
    EXPECT_FALSE(Alive(131473)) << "the carrier stayed";
    EXPECT_NEAR(V(trigger, y), carrierY + kLowered + 20, 1e-3) << "the trigger did not follow the carrier down";

    // Back left: out of the third wrap's box to the left.
    const Val wrap = Placed(a::oEvent_s21_MazeWrap_3);
    double beforeX = 0, beforeCamera = 0;
    ASSERT_TRUE(WalkUntil(kLeft, [&] {
        if (Of(x) > V(wrap, bbox_right) + 200) return true;
        beforeX = Of(x);
        beforeCamera = CameraX();
        return false;
    })) << "no walk left leaves the third wrap" << Where();
    EXPECT_NEAR(Of(x) - beforeX, kWrap, 8) << "the walker was not moved two copies on";
    EXPECT_NEAR(CameraX() - beforeCamera, kWrap, 8) << "the view did not move with the walker";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 21's train section walked: the second track's zone switches the
// music to its second slot and goes; at the train's first car the ambience's
// zone pauses the music under the train's ambience; the pieces fade
// together while the walker is behind the first; the bump jolts the view
// with its clunk; past the train the first track's zone leaves a walker
// from the start as it is. A jump into the second wrap over the floor takes
// the player two copies back, where the second shard's targets start again:
// once their cool-down is over, a walk into them slides the shard anew.
TEST_F(StageEventsWalkPlay, Stage21sTrainSectionPlaysItsMusicFadesItsPiecesAndBumps) {
    constexpr double kWrap = -1120, kCooldown = 30, kShift = 52.2;
    EnterAfresh(a::s21);
    constexpr double kToSecond = 100446, kAmbience = 100447, kToFirst = 100445;
    ASSERT_TRUE(Alive(kToSecond) && Alive(kAmbience) && Alive(kToFirst));
    ASSERT_EQ(MusicSlot(), 0);
    ASSERT_TRUE(WalkUntil(kRight, [&] { return !Alive(kToSecond); }, true)) << "no walk meets the second track's zone"
                                                                            << Where();
    EXPECT_EQ(MusicSlot(), 1) << "the music is not on its second slot";
    ASSERT_TRUE(WalkUntil(kRight, [&] { return !Alive(kAmbience); }, true)) << "no walk meets the ambience's zone"
                                                                           << Where();
    EXPECT_TRUE(gametest::Sounding(a::kSoundTrainAmbience)) << "the train's ambience is not heard";
    EXPECT_TRUE(IsTrue(F().Of(First(a::oMusic))[music_Paused])) << "the music was not paused";

    const Val front = Id(131407), far = Id(131410), above = Id(131409);
    ASSERT_TRUE(WalkUntil(kRight, [&] { return Overlaps(front) && V(front, image_alpha) < 0.6; }, true))
        << "the first car did not fade behind the walker" << Where();
    EXPECT_EQ(V(far, image_alpha), V(front, image_alpha)) << "the far car did not take the first car's fade";
    EXPECT_EQ(V(above, image_alpha), V(front, image_alpha));

    const Val bump = Placed(a::oEvent_s21_TrainBump);
    ASSERT_TRUE(WalkUntil(kRight, [&] { return V(bump, isActive) == 1; }, true)) << "no walk meets the bump"
                                                                                << Where();
    // The first track's zone past the train acts only for players come
    // back to the stage (from its checkpoint or a bonus room), whose music
    // the room starts on the second slot: a walker from the start leaves it
    // and the music as they are.
    // The first bump comes a random while after the touch, so the view and
    // the clunk are watched from the touch on: the bump can come while the
    // walk to the zone still goes on.
    const Val toFirst = Id(kToFirst);
    bool shaken = false, clunk = false;
    const auto watch = [&] {
        shaken = shaken || ToReal(F().global[g::screenShake_V]) != 0;
        clunk = clunk || gametest::Sounding(a::kSoundTrainBump);
    };
    ASSERT_TRUE(WalkUntil(kRight, [&] {
        watch();
        return Overlaps(toFirst);
    })) << "no walk meets the first track's zone" << Where();
    ASSERT_TRUE(Until([&] {
        watch();
        return V(bump, bumpCount) == 1;
    }, 60)) << "the train never bumped" << Where();
    EXPECT_TRUE(shaken || ToReal(F().global[g::screenShake_V]) != 0) << "the bump did not jolt the view";
    EXPECT_TRUE(clunk || gametest::Sounding(a::kSoundTrainBump)) << "the bump's clunk is not heard";
    EXPECT_TRUE(Alive(kToFirst)) << "the first track's zone acted for a walker from the start";

    // The second wrap hovers over the floor just ahead: a walker passes
    // under it, a jump into it takes the player back.
    const Val wrap = Placed(a::oEvent_s21_MazeWrap_2), second = Id(131660);
    const Val targets[] = {Placed(a::oEvent_s21_MoveTarget_CometShard_2), Placed(a::oEvent_s21_MoveTarget_CometShard_2_2)};
    const double origin = V(second, origin_X);
    const double under = (V(wrap, bbox_left) + V(wrap, bbox_right)) / 2;
    ASSERT_TRUE(WalkUntil(kRight, [&] { return Of(x) >= under - 12; })) << Where();
    G().Frames(20);
    EXPECT_FALSE(Overlaps(wrap)) << "a walker touches the second wrap" << Where();
    double beforeX = Of(x);
    IO_OnKeyDown(kJumpKey, 0, false);
    const bool wrapped = Until([&] {
        if (std::abs(Of(x) - beforeX) > 100) return true;
        beforeX = Of(x);
        return false;
    }, 120);
    IO_OnKeyUp(kJumpKey, 0);
    ASSERT_TRUE(wrapped) << "the jump did not meet the second wrap" << Where();
    EXPECT_NEAR(Of(x) - beforeX, kWrap, 8) << "the jumper was not taken two copies back";
    EXPECT_NEAR(V(second, x), origin, 1e-3) << "the second shard is not back at its start";
    for (const Val& t : targets) {
        EXPECT_EQ(V(t, isActive), 0) << "the shard's target did not start again";
        EXPECT_GE(V(t, cooldown), kCooldown - 1);
    }
    EXPECT_TRUE(gametest::Sounding(a::kSoundMazeReset));
    G().Frames(int(kCooldown));
    ASSERT_TRUE(WalkUntil(kLeft, [&] { return V(targets[0], isActive) != 0; })) << "no walk meets the target again"
                                                                               << Where();
    // The walker back there may stand at both of the shard's targets, which
    // slide it one way and the other: the run of the one met goes its whole
    // length again.
    EXPECT_TRUE(Until([&] { return V(targets[0], distanceH) >= kShift - 1e-3; }, 20)) << "the shard did not slide anew";
    EXPECT_TRUE(Until([&] { return V(targets[0], isActive) == 2; }, 4));
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 21's first maze wrap on the floor takes a walker leaving it to the
// right one copy on; the comet crash's trigger on the floor there starts its
// scene, whose flash rises and under which the warp puts the players and the
// view down at the crash's marker; the flash then fades and the scene ends.
TEST_F(StageEventsWalkPlay, Stage21sFirstWrapAndCometCrashMoveThePlayersOn) {
    constexpr double kWrap = 560;
    constexpr int kWarpFrame = 135, kSceneEnd = 195;
    EnterAfresh(a::s21);
    const Val wrap = Placed(a::oEvent_s21_MazeWrap_1);
    double beforeX = 0, beforeCamera = 0;
    ASSERT_TRUE(WalkUntil(kRight, [&] {
        if (Of(x) > V(wrap, bbox_right) + 200) return true;
        beforeX = Of(x);
        beforeCamera = CameraX();
        return false;
    }, true)) << "no walk leaves the first wrap" << Where();
    EXPECT_NEAR(Of(x) - beforeX, kWrap, 8) << "the walker was not moved one copy on";
    EXPECT_NEAR(CameraX() - beforeCamera, kWrap, 8) << "the view did not move with the walker";

    const Val crash = Placed(a::oEvent_s21_CometCrash);
    ASSERT_TRUE(WalkUntil(kRight, [&] { return V(crash, isActive) == 1; })) << "no walk meets the comet's trigger"
                                                                           << Where();
    const Val marker = Id(132003);
    const double markerX = V(marker, x);
    ASSERT_NE(Of(x), markerX);
    ASSERT_TRUE(Until([&] { return V(crash, scene_Time) >= kWarpFrame - 1; }, kWarpFrame)) << Where();
    EXPECT_GT(V(crash, drawAlpha), 0) << "no flash covers the warp";
    {
        // The frame of the warp drawn, the flash over the screen.
        gametest::Drawing drawn;
        G().Frames(1);
    }
    EXPECT_EQ(Of(x), markerX) << "the warp did not put the player at the marker" << Where();
    EXPECT_NEAR(CameraX(), markerX, 16) << "the view did not go with the player";
    EXPECT_EQ(V(crash, cComet), 3);
    ASSERT_TRUE(Until([&] { return V(crash, isActive) == 2; }, kSceneEnd - kWarpFrame)) << Where();
    EXPECT_LT(V(crash, drawAlpha), 1) << "the flash did not fade";
    EXPECT_TRUE(IsTrue(Of(onGround))) << "the player was not put down on the floor" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 21's first maze wrap, once it has wrapped a walker leaving it to the
// right, wraps on its left exit too: walked back left into it and out of it
// to the left, the walker and the view are moved one copy on again.
TEST_F(StageEventsWalkPlay, Stage21sFirstWrapOnceUsedWrapsAWalkerLeavingItToTheLeft) {
    constexpr double kWrap = 560;
    EnterAfresh(a::s21);
    const Val wrap = Placed(a::oEvent_s21_MazeWrap_1);
    ASSERT_EQ(V(wrap, isActive), 0);
    double lastX = Of(x);
    ASSERT_TRUE(WalkUntil(kRight, [&] {
        const bool jumped = Of(x) - lastX > kWrap / 2;
        lastX = Of(x);
        return jumped;
    })) << "no walk leaves the first wrap to the right" << Where();
    ASSERT_EQ(V(wrap, isActive), 1) << "the right exit did not arm the left one";
    ASSERT_GT(Of(bbox_left), V(wrap, bbox_right)) << "the walker is not past the wrap";

    // Back left through the box: the jump comes as the walker leaves it. The
    // stand-in walker's box ends at its origin on the side it faces, so the
    // left exit is met only in the frame whose step takes that edge past the
    // box's edge while it still overlaps the box: a walk whose steps miss
    // that frame goes on past the box, and the walker tries again from the
    // right, started a step further on.
    double beforeX = 0, beforeCamera = 0, leftEdge = 0;
    bool wrapped = false;
    for (int attempt = 0; attempt < 6 && !wrapped; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        ASSERT_TRUE(WalkUntil(kRight, [&] { return Of(bbox_left) > V(wrap, bbox_right) + 24; })) << Where();
        ASSERT_TRUE(Until([&] { return Of(speed_H) == 0; }, 120)) << "the walker did not stop" << Where();
        if (attempt > 0) {
            Down(kLeft);
            G().Frames(attempt);
            Up(kLeft);
            ASSERT_TRUE(Until([&] { return Of(speed_H) == 0; }, 120)) << "the walker did not stop" << Where();
        }
        beforeX = Of(x);
        ASSERT_TRUE(WalkUntil(kLeft, [&] {
            if (Of(x) - beforeX > kWrap / 2) return wrapped = true;
            beforeX = Of(x);
            beforeCamera = CameraX();
            leftEdge = Of(bbox_left);
            return Of(bbox_right) < V(wrap, bbox_left) - 24;
        })) << Where();
    }
    ASSERT_TRUE(wrapped) << "no walk left out of the first wrap moved the walker" << Where();
    EXPECT_NEAR(Of(x) - beforeX, kWrap, 8) << "the walker was not moved one copy on";
    EXPECT_NEAR(CameraX() - beforeCamera, kWrap, 8) << "the view did not move with the walker";
    EXPECT_LE(leftEdge, V(wrap, bbox_left)) << "the walker was moved before it left the box";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The fifth bonus room of stage 25, entered by the game's room change: its
// enemies are held out of play and drawn dark, the moon coin held back;
// the first wave brings in its enemy kind, with its sound and spawn effect,
// the others still held back.
TEST_F(StageEventsWalkPlay, TheEnemyRushHoldsItsEnemiesBackAndBringsInTheFirstWave) {
    constexpr double kHeld = 9999;
    // The wave's enemy comes in once the stage manager has counted its spawn
    // effect down, in the manager's pass over the enemies every eighth step.
    constexpr int kFirstWave = 151, kSpawnSteps = 14 * 8;
    EnterAfresh(a::s25b5);
    const Val rush = Placed(a::oEvent_s25b5);
    const Val enemies = Obj(a::pEnemy_1_Collision);
    const int count = int(ToReal(F().Call(fn::instance_number, enemies)));
    ASSERT_EQ(count, 7) << "the rush has not its seven kinds";
    EXPECT_TRUE(IsTrue(F().global[g::enemy_ShadowTeam]));
    for (int k = 0; k < count; ++k) {
        const Val e = F().Call(fn::instance_find, enemies, k);
        EXPECT_GT(V(e, spawningEffect), kHeld - 100) << "an enemy is not held back";
        EXPECT_FALSE(IsTrue(F().Of(e)[isSpawned])) << "an enemy is in play before its wave";
    }
    EXPECT_EQ(V(rush, isActive), 1) << "the coin was given out with the enemies there";
    const Val first = Placed(a::kIceWalkerB);
    ASSERT_TRUE(Until([&] { return V(rush, spawnCounter) == 1; }, kFirstWave)) << "no wave came" << Where();
    EXPECT_TRUE(gametest::Sounding(a::kSoundWaveSpawn)) << "the wave is not heard";
    bool effect = false;
    const Val effects = Obj(a::oEffect);
    for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, effects))); k < n; ++k) {
        const Val each = F().Call(fn::instance_find, effects, k);
        effect = effect || ToReal(F().Of(each)[sprite_index]) == a::kSpriteWaveSpawn;
    }
    EXPECT_TRUE(effect) << "the wave made no spawn effect";
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(first)[isSpawned]); }, kSpawnSteps)) << "the wave's enemy never came in"
                                                                                     << Where();
    EXPECT_TRUE(IsTrue(F().Of(first)[visible]));
    for (int k = 0; k < count; ++k) {
        const Val e = F().Call(fn::instance_find, enemies, k);
        if (!Eq(e, first)) EXPECT_FALSE(IsTrue(F().Of(e)[isSpawned])) << "an enemy came in before its wave";
    }
    EXPECT_EQ(V(rush, isActive), 1);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The second wave's chosen jumper, brought in by the rush, jumps with the
// leap's sound. Its first interval, from its spawn, starts under the mark
// that arms the wind-up, so that jump comes straight; each later one comes
// after a wind-up, whose charge sound is heard twelve frames before the
// jump. No charge sound comes before the first wind-up.
TEST_F(StageEventsWalkPlay, TheRushsChosenJumperChargesAndLeapsWithItsSounds) {
    // The second wave is brought in 120 + 240 steps after the 31 holding
    // ones, its enemy in play once the stage manager has counted its spawn
    // effect down (with a second to spare).
    constexpr int kSecondWave = 31 + 120 + 240 + 14 * 8 + 60;
    // The wind-up frame left at which the charge sound comes.
    constexpr double kChargeAt = 12;
    EnterAfresh(a::s25b5);
    const Val jumper = Placed(a::kChosenJumperB);
    ASSERT_GE(ToReal(jumper), 0) << "the rush holds no chosen jumper";
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(jumper)[isSpawned]); }, kSecondWave))
        << "the second wave never brought the jumper in" << Where();
    int charges = 0, leaps = 0;
    bool wasGrounded = IsTrue(F().Of(jumper)[onGround]);
    double windUp = V(jumper, pause_Action3);
    for (int n = 0; n < 400 && leaps < 3; ++n) {
        G().Frames(1);
        const bool charging = gametest::Sounding(a::kSoundChargeMinigame), leaping = gametest::Sounding(a::kLeapSound);
        const double now = V(jumper, pause_Action3);
        if (now == kChargeAt && windUp != kChargeAt) {
            EXPECT_TRUE(charging) << "no charge sound as the wind-up reached " << kChargeAt << ", frame " << n;
            ++charges;
        } else if (charges == 0) {
            EXPECT_FALSE(charging) << "a charge sound before the wind-up, frame " << n;
        }
        const bool jumped = wasGrounded && V(jumper, speed_V) < 0;
        if (jumped) {
            EXPECT_TRUE(leaping) << "the jump came without the leap's sound, frame " << n;
            EXPECT_EQ(charges, leaps) << "jump " << leaps << " came after " << charges << " wind-ups";
            ++leaps;
        } else if (leaps == 0) {
            EXPECT_FALSE(leaping) << "a leap's sound before any jump, frame " << n;
        }
        wasGrounded = IsTrue(F().Of(jumper)[onGround]);
        windUp = now;
    }
    EXPECT_EQ(leaps, 3) << "the jumper did not jump three times" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 59's three scenery changes stand as zones on the floor ahead of the
// start. As the room starts each hides its background set 9999 px up; a
// walker passing each zone brings its set back down and the zone is gone:
// the first with nothing else; the second removes the aurora and its other
// listed object and resets the water to the default colours; the third
// removes the second's set and its own listed object, makes the rainbow
// event with its rainbow, and fades the far bonus backgrounds.
TEST_F(StageEventsWalkPlay, Stage59sSceneryChangesBringTheirSetsBackAsAWalkerPassesEach) {
    constexpr double kLift = 9999, kFaded = 0.66, kDefaultFill = 8535825;
    const std::vector<int32_t> sets[] = {{a::kSceneryChangeA1, a::kSceneryChangeA2},
                                         {a::kSceneryChangeB1, a::kSceneryChangeB2, a::kSceneryChangeB3,
                                          a::kSceneryChangeB4},
                                         {a::kRaybowFamily, a::kShipFamily}};
    const double zones[] = {100411, 100412, 100413};
    EnterAfresh(a::s59);
    // Each set's layers, hidden: their anchor lifted from where they stand.
    std::vector<std::vector<Val>> layers(3);
    for (int set = 0; set < 3; ++set) {
        for (int32_t object : sets[set]) {
            const Val layer = Placed(object);
            ASSERT_TRUE(Alive(ToReal(layer))) << "no layer of set " << set;
            EXPECT_EQ(V(layer, startY), V(layer, ystart) - kLift) << "set " << set << " is not hidden";
            layers[set].push_back(layer);
        }
    }
    const double aurora = ToReal(Placed(a::kAuroraBackground)), second = ToReal(Placed(a::kListedObjectD)),
                 third = ToReal(Placed(a::kListedObjectE));
    for (int set = 0; set < 3; ++set) {
        SCOPED_TRACE("change " + std::to_string(set));
        ASSERT_TRUE(Alive(zones[set])) << "the change is gone before its touch";
        ASSERT_TRUE(WalkUntil(kRight, [&] { return !Alive(zones[set]); }, true)) << "the walk never met it" << Where();
        for (const Val& layer : layers[set]) {
            if (set < 2 || Alive(ToReal(layer))) EXPECT_EQ(V(layer, startY), V(layer, ystart)) << "the set stays hidden";
        }
        if (set == 1) {
            EXPECT_FALSE(Alive(aurora)) << "the aurora stays";
            EXPECT_FALSE(Alive(second));
            EXPECT_EQ(ToReal(F().global[g::water_Colour_Fill]), kDefaultFill) << "the water kept its colours";
        }
        if (set == 2) {
            for (const Val& layer : layers[1]) EXPECT_FALSE(Alive(ToReal(layer))) << "the second set stays";
            EXPECT_FALSE(Alive(third));
            ASSERT_TRUE(Exists(a::oEvent_s14_Raybow)) << "no rainbow event";
            EXPECT_EQ(V(First(a::oEvent_s14_Raybow), includeRainbow), 1);
            for (int32_t far : {a::kBonusBackgroundSemiFar, a::kBonusBackgroundFar, a::kBonusBackgroundStatic}) {
                EXPECT_NEAR(V(Placed(far), image_alpha), kFaded, 1e-6) << "a far background is not faded";
            }
        }
    }
    Up(kRight);
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
