// Stage gadgets met in play by key presses alone: stage 28's second bonus
// room holds a sinking block floating on its lava over a lava bulge; a
// player who jumps onto the block sets it sinking, which pushes the bulge
// up, and once the block has sunk away the bulge sinks back to its rest;
// stage 29's falling platform, landed on, puffs the dust effect's dust;
// and the moth lamp waiting at the first moth hut strikes its music pose on
// the arcade music's first beat; stage 51's far layer sinks with its
// sunset as a player walks on; and the pause menu holds stage 41's
// tornado flower on its frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

constexpr int kLeft = 37, kRight = 39, kJump = 32, kEscape = 27;
constexpr int kMoveFrames = 90;
// A bulge in front of the objects layer rests 2 px under where it is
// placed, rises 0.25 px a frame for 32 frames when switched on, and sinks
// back at twice that speed.
constexpr double kBulgeRise = 0.25, kBulgeFrames = 32, kBulgeRest = 2;

class GadgetRows : public gametest::HopsTheGrabber<gametest::StagePlay> {
protected:
    std::string Where() { return PlayAt(m_errors); }
    bool Alive(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
    double MidX() { return (Of(bbox_left) + Of(bbox_right)) / 2; }
    static Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
};

// Stage 28's second bonus room: the sinking block floats on the lava behind
// the start, its bottom on the lava's surface, over the lava bulge. Resting,
// it has taken the bulge it touches and holds it switched off: unseen, at
// its rest. A jump from the floor lands on it and it starts to sink; from
// then on the bulge shows and rises its 8 px at 0.25 px a frame and stays
// up while the block sinks. The player jumps back to the floor; the block
// sinks ten pixels into the lava, drops away with no lava under it and is
// gone, and the bulge, switched off, sinks back at 0.5 px a frame to its
// rest, still shown.
TEST_F(GadgetRows, TheSinkingBlockOnTheLavaPushesItsBulgeUpWhileItSinksAndLetsItDownOnceGone) {
    EnterAfreshOnFoot(a::s28b2);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oSinkingBlock)) << "the room holds no sinking block";
    ASSERT_TRUE(Exists(a::oLavaDisruption)) << "the room holds no lava bulge";
    const Val block = First(a::oSinkingBlock);
    const Val bulge = First(a::oLavaDisruption);
    ASSERT_LT(V(bulge, depth), ToReal(F().global[g::layer_Objects])) << "the bulge is not in front of the objects";
    const double rest = V(bulge, startY);
    EXPECT_EQ(V(block, eDisruption), V(bulge, id)) << "the resting block did not take the bulge it touches";
    EXPECT_EQ(V(bulge, y), rest) << "the bulge is not at its rest";
    EXPECT_FALSE(IsTrue(F().Of(bulge)[isActive])) << "the bulge is on under a block nobody stands on";
    EXPECT_EQ(V(bulge, image_alpha), 0) << "the bulge shows before it was ever on";
    EXPECT_LT(V(block, bbox_right), Of(bbox_left)) << "the block is not behind the start";

    // Up to the pool's edge, then a jump left that lets go of the arrow over
    // the block, landing on it.
    Down(kLeft);
    const bool atEdge = Until([&] { return Of(bbox_left) < V(block, bbox_right) + 30; }, kMoveFrames);
    Up(kLeft);
    ASSERT_TRUE(atEdge) << Where();
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0; }, kMoveFrames)) << Where();
    Down(kJump);
    Down(kLeft);
    const double blockMid = (V(block, bbox_left) + V(block, bbox_right)) / 2;
    const bool landed = Until([&] {
        if (MidX() <= blockMid + 14) Up(kLeft);
        return IsTrue(F().Of(block)[isActive]);
    }, kMoveFrames);
    Up(kJump);
    Up(kLeft);
    ASSERT_TRUE(landed) << "the jump did not set the block sinking" << Where();
    ASSERT_TRUE(Alive(P()));

    // The bulge rises its full rise and stays up while the block sinks.
    double last = V(bulge, y);
    for (int n = 0; n < kBulgeFrames + 10; ++n) {
        G().Frames(1);
        ASSERT_TRUE(IsTrue(F().Of(block)[isActive])) << "the block stopped, frame " << n;
        EXPECT_TRUE(IsTrue(F().Of(bulge)[isActive])) << "the bulge is off under the sinking block, frame " << n;
        EXPECT_EQ(V(bulge, image_alpha), 1) << "the bulge does not show, frame " << n;
        const double step = last - V(bulge, y);
        last = V(bulge, y);
        EXPECT_NEAR(step, n < kBulgeFrames ? kBulgeRise : 0, 1e-9) << "frame " << n;
        if (n == 20) {
            // Off the block, back to the floor right of the pool.
            Down(kRight);
            Down(kJump);
        }
    }
    EXPECT_NEAR(V(bulge, y), rest - kBulgeRise * kBulgeFrames, 1e-9) << "the bulge did not rise its full rise";
    ASSERT_TRUE(Until([&] { return OnGround(); }, kMoveFrames)) << Where();
    Up(kJump);
    Up(kRight);
    ASSERT_TRUE(Alive(P()));
    ASSERT_GT(Of(bbox_left), V(First(a::oWater), bbox_right)) << "the player did not get back to the floor" << Where();

    // The block sinks away and goes; from that frame on the bulge is off and
    // sinks back to its rest, shown.
    ASSERT_TRUE(Until([&] { return !Alive(block); }, 400)) << "the block never sank away: at " << V(block, y);
    EXPECT_FALSE(IsTrue(F().Of(bulge)[isActive])) << "the block left the bulge on";
    EXPECT_EQ(V(bulge, yOffset), kBulgeFrames) << "the bulge's rise was not set back";
    last = V(bulge, y);
    int frames = 0;
    for (; V(bulge, y) < rest && frames < 60; ++frames) {
        G().Frames(1);
        EXPECT_NEAR(V(bulge, y) - last, 2 * kBulgeRise, 1e-9) << "frame " << frames;
        last = V(bulge, y);
    }
    EXPECT_EQ(V(bulge, y), rest) << "the bulge did not sink back to its rest";
    EXPECT_EQ(frames, kBulgeFrames / 2) << "the bulge did not sink at twice its rise speed";
    G().Frames(10);
    EXPECT_EQ(V(bulge, y), rest) << "the bulge did not stay at its rest";
    EXPECT_EQ(V(bulge, image_alpha), 1) << "the bulge stopped showing";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 29's falling platform ahead of the start: a jump lands on it, and
// on its first falling step it puffs dust upside down over itself, tinted,
// in front of it. The puff is the dust effect's own dust (sprite 2079, among
// the landing puff and the splash), not the broken debris piece 1567.
TEST_F(GadgetRows, TheFallingPlatformLandedOnPuffsTheDustEffectsDust) {
    constexpr int32_t kDustSprite = 2079, kDebrisPiece = 1567;
    constexpr double kFirstPuff = 12295806;
    EnterAfreshOnFoot(a::s29);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oPlatform_Fall)) << "the stage holds no falling platform";
    const Val pad = First(a::oPlatform_Fall);
    Down(kRight);
    const bool near = UntilPastTheGrabber([&] { return Of(x) >= V(pad, x) - 70; }, 400);
    if (!near) Up(kRight);
    ASSERT_TRUE(near) << Where();
    Down(kJump);
    const bool landed = Until([&] {
        if (Of(x) >= V(pad, x) - 25) Up(kRight);
        return V(pad, isActive) != 0;
    }, kMoveFrames);
    Up(kRight);
    Up(kJump);
    ASSERT_TRUE(landed) << "the jump never landed on the platform" << Where();
    Val puff(-4.0);
    ASSERT_TRUE(Until([&] {
        for (const Val& fx : All(a::oEffect)) {
            if (V(fx, image_blend) == kFirstPuff && std::abs(V(fx, x) - V(pad, x)) < 1) puff = fx;
        }
        return Alive(puff) || V(pad, fallDuration) > 3;
    }, kMoveFrames)) << Where();
    ASSERT_TRUE(Alive(puff)) << "no dust as the platform began to fall" << Where();
    EXPECT_EQ(V(puff, sprite_index), ToReal(Spr(kDustSprite))) << "the puff is not the dust effect's dust";
    EXPECT_NE(V(puff, sprite_index), ToReal(Spr(kDebrisPiece))) << "the puff is a piece of debris";
    EXPECT_EQ(V(puff, image_yscale), -1) << "the puff is not upside down";
    EXPECT_LT(V(puff, depth), V(pad, depth)) << "the puff is behind the platform";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The first moth hut's room: its lamp waits at the hut, no coin paid in,
// as the arcade music plays. It keeps its idle look until the music's
// position comes to its first beat, 3.8 s in; it holds its music pose
// while the position is within the beat (up to 4.9 s) and takes its idle
// look again once the beat has passed. The position is the music's, played
// by the mixer in its own time: the case reads it after each frame, while
// the lamp read it at its step, so a reading may be a little later.
TEST_F(GadgetRows, TheHutLampWaitingStrikesItsMusicPoseOnTheMusicsFirstBeat) {
    constexpr double kBeatFrom = 3.8, kBeatTo = 4.9, kLater = 0.1;
    // Frames enough for the mixer to play six seconds on a loaded machine.
    constexpr int kMusicFrames = 60000;
    EnterAfreshOnFoot(a::m1);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oVaduv) && Exists(a::pScenery_MothHut)) << "the room holds no lamp at a hut";
    const Val lamp = First(a::oVaduv);
    ASSERT_EQ(V(lamp, location), 0) << "the lamp is not the hut's";
    ASSERT_EQ(V(lamp, isActive), 0) << "the lamp is not waiting";
    ASSERT_LT(V(First(a::pScenery_MothHut), coins), V(First(a::pScenery_MothHut), threshold));
    auto music = [&] { return ToReal(F().Call(music_GetPosition)); };
    auto posing = [&] { return V(lamp, sprite_index) == ToReal(Spr(a::kSpriteLampMusic)); };
    double at = music();
    bool early = false;
    const bool posed = Until([&] {
        at = music();
        if (posing() && at < kBeatFrom - kLater) early = true;
        return posing() && !early;
    }, kMusicFrames);
    ASSERT_FALSE(early) << "the lamp posed off the beat, at " << at << " s";
    ASSERT_TRUE(posed) << "the lamp never posed: the music at " << at << " s" << Where();
    EXPECT_GE(at, kBeatFrom) << "the lamp posed before the beat";
    EXPECT_LE(at, kBeatTo + kLater) << "the lamp posed after the beat";
    EXPECT_EQ(V(lamp, isActive), 0) << "the lamp stopped waiting";
    const bool idle = Until([&] {
        at = music();
        return V(lamp, sprite_index) == ToReal(Spr(a::kSpriteLampIdle));
    }, kMusicFrames);
    ASSERT_TRUE(idle) << "the lamp held its pose: the music at " << at << " s" << Where();
    EXPECT_TRUE(at > kBeatTo || at < kBeatFrom) << "the lamp left its pose within the beat, at " << at << " s";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 51's sky: the sunset sinks as the view moves on right past its
// first 160 px, never rising again, and the far layer that sinks with it is
// drawn three quarters as far down, frame by frame.
TEST_F(GadgetRows, TheLayerSinkingWithStage51sSunsetSinksThreeQuartersAsFar) {
    EnterAfreshOnFoot(a::s51);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oBackground_6_Sunset)) << "the stage has no sunset";
    ASSERT_TRUE(Exists(a::kSinkingBackground)) << "the stage has no layer sinking with the sunset";
    const Val sunset = First(a::oBackground_6_Sunset);
    const Val layer = First(a::kSinkingBackground);
    double sunk = V(sunset, drawOffset_Y2);
    // On right along the floor, until the sunset has sunk 5 px, short of
    // the walker ahead.
    Down(kRight);
    for (int n = 0; n < kMoveFrames && sunk < 5; ++n) {
        G().Frames(1);
        EXPECT_GE(V(sunset, drawOffset_Y2), sunk) << "the sunset rose, frame " << n;
        sunk = V(sunset, drawOffset_Y2);
        EXPECT_NEAR(V(layer, drawOffset_Y), V(layer, y) + sunk * 0.75, 1e-9) << "frame " << n;
    }
    Up(kRight);
    EXPECT_GE(sunk, 5) << "the sunset did not sink as the view moved on" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 41's tornado wind plays the flower; the pause menu, opened by
// Escape, stills it where it is. The pause takes hold in the stage
// manager's begin step, before the object batcher's step, so on a frame
// where the wind's turn comes round the batcher sees the pause and the
// wind's turn at once, and the wind must not run then. Were it run, a
// flower played past its cap would be sent back to its first frame during
// the pause. Each try opens the menu so that the
// first paused frame is a wind frame, checks that the flower keeps the
// frame it had reached, unmoved, all through the pause, and closes the
// menu.
TEST_F(GadgetRows, ThePauseMenuHoldsTheTornadoFlowerOnItsFrameWhenTheWindsTurnComes) {
    EnterAfreshOnFoot(a::s41);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oBackground_5_Tornado_1)) << "the stage has no tornado";
    ASSERT_TRUE(Exists(a::oScenery_FlowerL01)) << "the stage holds no flower";
    const Val flower = First(a::oScenery_FlowerL01);
    const double cap = V(flower, frameCap), frames = V(flower, image_number);
    const double windSpeed = 2.5 * ToReal(F().global[g::ImageGameSpeedMultiplier]);
    auto wave = [&] { return ToReal(F().global[g::timer_Wave_5]); };
    auto paused = [&] { return IsTrue(F().global[g::pause_All]); };
    // Two tries: the first pauses the flower past its cap, where a wind
    // pass would send it back, the second short of it, where one would
    // only set its speed.
    for (bool past : {true, false}) {
        SCOPED_TRACE(past ? "past the cap" : "short of the cap");
        // A press of Escape pauses two frames on; the second is then the
        // frame after the wave counter's last step, the wind's turn. By then
        // the flower has played on two more frames.
        const bool ready = Until([&] {
            const double ahead = std::fmod(V(flower, image_index) + 2 * windSpeed, frames);
            return wave() == 4 && V(flower, image_speed) == windSpeed && (ahead > cap) == past;
        }, 400);
        ASSERT_TRUE(ready) << "the wind never brought the flower there; at " << V(flower, image_index) << Where();
        IO_OnKeyDown(kEscape, 0, false);
        G().Frames(1);
        ASSERT_FALSE(paused()) << "the menu opened a frame early" << Where();
        ASSERT_EQ(wave(), 5);
        // The frame it plays on to on the first paused frame, wrapped.
        const double reached = std::fmod(V(flower, image_index) + windSpeed, frames);
        ASSERT_EQ(reached > cap, past);
        G().Frames(1);
        IO_OnKeyUp(kEscape, 0);
        ASSERT_TRUE(paused()) << "Escape did not pause the game" << Where();
        ASSERT_TRUE(Exists(a::oMenu)) << "no pause menu" << Where();
        for (int n = 0; n < 30; ++n) {
            EXPECT_EQ(V(flower, image_index), reached) << "the paused flower's frame moved, paused frame " << n;
            EXPECT_EQ(V(flower, image_speed), 0) << "the paused flower plays, paused frame " << n;
            G().Frames(1);
        }
        Press(kEscape);
        ASSERT_TRUE(Until([&] { return !paused(); }, 60)) << "Escape did not close the menu" << Where();
        ASSERT_TRUE(Until([&] { return V(flower, image_speed) == windSpeed; }, 30))
            << "the wind did not take the flower up again";
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 48's left wall: a crate placed above the block of ground that a
// crate rests deeper on drops onto it once the room is in view, and comes
// to rest 7 px below the block's top (a crate on any other ground rests 5
// px below it), held there, while the stage's run carries the player on
// right, away from it.
TEST_F(GadgetRows, Stage48sCrateDroppedOntoTheDeepRestBlockRestsSevenPixelsIntoIt) {
    EnterAfreshOnFoot(a::s48);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::kDeepCrateRest)) << "the stage holds no deeper crate rest";
    const Val block = First(a::kDeepCrateRest);
    Val crate;
    for (const Val& each : All(a::pCrate)) {
        if (V(each, bbox_left) == V(block, bbox_left)) crate = each;
    }
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, crate))) << "no crate above the block";
    ASSERT_LT(V(crate, ystart) + 16, V(block, bbox_top)) << "the crate was not placed above the block";
    ASSERT_TRUE(Until([&] { return V(crate, speed_V) == 0 && V(crate, y) > V(crate, ystart); }, kMoveFrames))
        << "the crate never dropped onto the block; at " << V(crate, y);
    EXPECT_EQ(V(crate, y), V(block, bbox_top) + 7) << "the crate does not rest at the deeper rest";
    G().Frames(60);
    EXPECT_EQ(V(crate, y), V(block, bbox_top) + 7) << "the crate did not stay at rest";
    EXPECT_EQ(V(crate, speed_V), 0);
    EXPECT_TRUE(Alive(block));
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 7's bucket ride: a bucket stands on the floor far along the run,
// past the bucket mover. A walker jumps over the mover, on to the bucket and
// into it, and rides it back left through the mover: the mover puts the
// ridden bucket at the first return point, at rest, with no second bucket
// made; nobody is in a bucket any more, no ride is on, the water current is
// set to its slow drift, and the mover is used up.
TEST_F(GadgetRows, Stage7sBucketRiddenThroughTheMoverIsPutAtTheReturnPoint) {
    constexpr double kDestination = 103358, kSlowDrift = 0.01, kInBucket = 5;
    EnterAfreshOnFoot(a::s7);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oMoveActiveBucket)) << "stage 7 holds no bucket mover";
    ASSERT_EQ(All(a::oBucket).size(), 1u) << "stage 7 holds no bucket of its own";
    const Val zone = First(a::oMoveActiveBucket), bucket = First(a::oBucket), destination(kDestination);
    ASSERT_GT(V(bucket, bbox_left), V(zone, bbox_right)) << "the bucket is not past the mover";
    // Up to the mover and over it in a jump.
    Down(kRight);
    bool reached = Until([&] { return Of(bbox_right) >= V(zone, bbox_left) - 40; }, kMoveFrames * 4);
    Down(kJump);
    const bool over = reached && Until([&] { return Of(bbox_left) > V(zone, bbox_right) + 4; }, kMoveFrames);
    Up(kJump);
    ASSERT_TRUE(over) << "the jump did not carry the walker over the mover" << Where();
    ASSERT_TRUE(Alive(zone)) << "the walker touched the mover" << Where();
    // On to the bucket and into it.
    reached = Until([&] { return Of(x) >= V(bucket, x) - 40; }, kMoveFrames * 6);
    Down(kJump);
    const bool above = reached && Until([&] { return Of(x) >= V(bucket, x) - 8; }, kMoveFrames);
    Up(kJump);
    Up(kRight);
    ASSERT_TRUE(above && Until([&] { return Of(baseState) == kInBucket; }, kMoveFrames))
        << "the jump did not drop into the bucket" << Where();
    ASSERT_TRUE(Alive(zone));
    ASSERT_EQ(Of(state_BUCKET_ID), V(bucket, id));
    // Back left through the mover.
    Down(kLeft);
    const bool moved = Until([&] { return !Alive(zone); }, kMoveFrames * 10);
    Up(kLeft);
    ASSERT_TRUE(moved) << "the ride never reached the mover; bucket at " << V(bucket, x) << Where();
    EXPECT_EQ(All(a::oBucket).size(), 1u) << "the mover made a bucket of its own";
    EXPECT_EQ(V(bucket, x), V(destination, x)) << "the ridden bucket was not put at the return point";
    EXPECT_EQ(V(bucket, y), V(destination, y));
    EXPECT_EQ(V(bucket, speed_H), 0);
    EXPECT_EQ(V(bucket, speed_V), 0);
    EXPECT_EQ(Of(state_BUCKET_ID), -4) << "the rider is still in the bucket";
    EXPECT_EQ(ToReal(F().global[g::activeBucket]), 0) << "the ride is still on";
    EXPECT_EQ(ToReal(F().global[g::water_Speed_H]), kSlowDrift);
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace

