// The lamp creature played by key presses, through the real start-up. In the
// arcade hub a player walking to and fro between the regions at the two ends
// of its flight path sends it back and forth without letting it rest, until
// it tires for good; in the first moth hut's room, once the hut has opened,
// it circles the warp high over the hut; and a hint bought on the map for a
// coin in water sends it there swimming.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Error.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// No case here reads a pixel: the frames draw on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

constexpr int kLeft = 37;
constexpr int kUp = 38;
constexpr int kRight = 39;
constexpr int kWalkFrames = 600;
constexpr int kSettleFrames = 30;
constexpr int kDoorFrames = 300;
constexpr int kRestFrames = 200;
constexpr int kHintFrames = 600;
constexpr int kJump = 32;
// The lamp's swimming state and its flaps in water.
constexpr double kSwimming = 34;
const int32_t kWaterFlaps[] = {a::kSoundLampFlapWaterA, a::kSoundLampFlapWaterB, a::kSoundLampFlapWaterC};
// The two ends of the hub lamp's flight path.
constexpr double kNearEnd = 85, kFarEnd = 485;
// Moving frames of one flight after which the lamp is tired.
constexpr double kTiringFrames = 360;
// The scoreboard's mark of the achievement the tired lamp grants.
constexpr double kTiredMark = 29;
// Where the hut lamp's home point lies from the warp it circles, and how far
// its loop reaches out from that point on either side.
constexpr double kHomeFromWarpX = 5, kHomeFromWarpY = 15;
constexpr double kLoopReach = 45;

class LampPlay : public gametest::OwnGamePlay {
protected:
    Val Player() { return First(a::kPlayerOne); }
    std::string Where() { return PlayAt(m_errors); }
    // File 0 of a save that has cleared the intro and taken the first
    // stage's moon coins, the first hut holding the coins paid, resumed on
    // the first map; then the moth hut room by the game's room change.
    void IntoTheHutRoom(const std::string& paid) {
        const std::string progress = ProgressSave({61}, "0|-1", 1, 1);
        ASSERT_FALSE(progress.empty()) << "no save to start on";
        Start({{"Save1.save", WithEntries(WithEntries(progress, "coins_Moon", {{0, "2-2-2-2-2"}}), "arcade_Huts",
                                          {{0, paid}})}});
        if (HasFatalFailure()) return;
        ASSERT_EQ(IntoTheFirstCard(), "") << Where();
        ASSERT_TRUE(InRoom(a::w1, kDoorFrames)) << "file 0 did not resume on the first map" << Where();
        ASSERT_TRUE(G().Enter(a::m1)) << Where();
        G().Frames(2 * kSettleFrames);
    }
    // The numbered comet shard of the room, or no instance.
    Val Shard(double number) {
        const Val shards = Obj(a::oCometShard);
        for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, shards))); k < n; ++k) {
            const Val each = F().Call(fn::instance_find, shards, k);
            if (V(each, coinNumber) == number) return each;
        }
        return Val(-4.0);
    }
    // The lamp region of the hub whose fly point is x, or no instance.
    Val RegionAt(double flyX) {
        const Val regions = Obj(a::oMothHut_Region);
        for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, regions))); k < n; ++k) {
            const Val each = F().Call(fn::instance_find, regions, k);
            if (V(each, flyPointX) == flyX) return each;
        }
        return Val(-4.0);
    }
};

// The hub's lamp rests at the near end of its path. A player walking into the
// far end's region sends it off; walking back into the near end's region
// before it has arrived turns it back towards the nearest point on its left,
// and so on: it never comes to rest, so its flight time runs on past what it
// bears, and it tires for good. Left alone at last it comes to rest in its
// tired idle look, still tired.
TEST_F(LampPlay, TheHubLampSentToAndFroWithoutRestTiresForGood) {
    Start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(G().Enter(a::m0)) << Where();
    G().Frames(2 * kSettleFrames);
    ASSERT_TRUE(Exists(a::oVaduv)) << "the hub holds no lamp";
    const Val lamp = First(a::oVaduv);
    const Val nearRegion = RegionAt(kNearEnd), farRegion = RegionAt(kFarEnd);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, nearRegion)) && IsTrue(F().Call(fn::instance_exists, farRegion)))
        << "the hub holds no region at each end of the lamp's path";
    ASSERT_EQ(V(lamp, x), kNearEnd);
    ASSERT_EQ(V(lamp, isTired), 0);
    ASSERT_NE(ToReal(F().global[g::array_Scoreboard][kTiredMark]), 2) << "the lamp's achievement is in already";

    int legs = 0;
    bool turnedBack = false;
    double longest = 0;
    for (int n = 0; n < 8 && !IsTrue(F().Of(lamp)[isTired]); ++n) {
        const bool toFar = n % 2 == 0;
        const Val region = toFar ? farRegion : nearRegion;
        const double end = toFar ? kFarEnd : kNearEnd;
        IO_OnKeyDown(toFar ? kRight : kLeft, 0, false);
        const bool sent = Until([&] {
            longest = std::max(longest, V(lamp, flyTime));
            return V(lamp, flyPointX_Start) == end && V(lamp, isActive) == 1 && Overlaps(Player(), region);
        }, kWalkFrames);
        IO_OnKeyUp(toFar ? kRight : kLeft, 0);
        ASSERT_TRUE(sent) << "leg " << n << ": the walk never sent the lamp to " << end << Where();
        ++legs;
        // Sent home mid-flight, it heads for the path's point on its left.
        if (!toFar && V(lamp, x) > kNearEnd) {
            G().Frames(1);
            turnedBack = turnedBack || V(lamp, flyPointX) < V(lamp, x);
        }
    }
    EXPECT_TRUE(turnedBack) << "the lamp sent home mid-flight did not head back left";
    ASSERT_TRUE(IsTrue(F().Of(lamp)[isTired])) << "the lamp never tired in " << legs << " legs, longest flight "
                                               << longest << Where();
    EXPECT_GE(V(lamp, flyTime), kTiringFrames);
    EXPECT_EQ(ToReal(F().global[g::array_Scoreboard][kTiredMark]), 2) << "tiring the lamp granted no achievement";

    // Left alone it arrives and rests, in its tired look, and stays tired.
    ASSERT_TRUE(Until([&] { return V(lamp, isActive) == 0; }, kWalkFrames)) << "the lamp never came to rest" << Where();
    G().Frames(kSettleFrames);
    EXPECT_EQ(V(lamp, flyTime), 0);
    EXPECT_EQ(V(lamp, isTired), 1) << "rest took the tiredness away";
    EXPECT_TRUE(V(lamp, sprite_index) == a::kSpriteLampIdleTired || V(lamp, sprite_index) == a::kSpriteLampTurnTired)
        << "the resting tired lamp shows sprite " << V(lamp, sprite_index);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The first moth hut, paid full by up at its door: once it has opened and
// its door is about to, the lamp, risen over it, takes the warp high over the
// hut as the centre of its circling: its home point lies just below and right
// of the warp, and its loop carries it out to either side of that point and
// back through it, again and again.
TEST_F(LampPlay, TheOpenedHutsLampCirclesTheWarpOverTheHut) {
    IntoTheHutRoom("4");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::pScenery_MothHut) && Exists(a::oVaduv) && Exists(a::kBonusWarp))
        << "the moth hut room holds no hut, lamp or warp over the hut";
    const Val lamp = First(a::oVaduv);
    const Val warp = First(a::kBonusWarp);
    ASSERT_TRUE(WalkOnto(First(a::pScenery_MothHut_Door))) << "the door stands where no walk meets it" << Where();
    Press(kUp);
    ASSERT_EQ(V(First(a::pScenery_MothHut), coins), 5) << Where();
    const double homeX = V(warp, x) + kHomeFromWarpX, homeY = V(warp, y) + kHomeFromWarpY;
    ASSERT_TRUE(Until([&] { return V(lamp, isActive) >= 3; }, 3 * kDoorFrames))
        << "the lamp never began to circle" << Where();
    EXPECT_EQ(V(lamp, flyPointX_Start), homeX) << "the home point is not the warp's";
    EXPECT_EQ(V(lamp, flyPointY_Start), homeY);
    // Its loop: out to the right of the home point, to the left of it, and
    // back through it, twice over.
    double leftmost = V(lamp, x), rightmost = V(lamp, x);
    int throughHome = 0;
    bool wasHome = false;
    Until([&] {
        leftmost = std::min(leftmost, V(lamp, x));
        rightmost = std::max(rightmost, V(lamp, x));
        const bool home = std::abs(V(lamp, x) - homeX) < 9 && std::abs(V(lamp, y) - homeY) < 6;
        if (home && !wasHome) ++throughHome;
        wasHome = home;
        return throughHome >= 3;
    }, 3 * kDoorFrames);
    EXPECT_GE(throughHome, 3) << "the lamp did not pass through its home point again and again" << Where();
    EXPECT_GT(rightmost, homeX + kLoopReach - 12) << "its loop did not reach out to the right";
    EXPECT_LT(leftmost, homeX - kLoopReach + 12) << "its loop did not reach out to the left";
    EXPECT_EQ(V(lamp, flyPointX_Start), homeX) << "the home point moved";
    EXPECT_EQ(G().Room(), a::m1) << "the warp over the hut took the players away";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A hint bought for the second stage's first comet shard, which waits in a
// body of plain water: the stage's search brings the moth, the players and
// the camera to the shard, and the moth, starting in the water, swims: its
// swimming state and sprite, its circling at half speed and a little faded,
// and its wing flaps in their water sounds.
TEST_F(LampPlay, AHintForACoinInWaterSendsTheMothThereSwimming) {
    const std::string save = ProgressSave({61, 1}, "0|-1", 1, 2);
    ASSERT_FALSE(save.empty()) << "no save to start on";
    Start({{"Save1.save", With(save, "coins_Star", "500")}});
    if (HasFatalFailure()) return;
    ASSERT_EQ(IntoTheFirstCard(), "") << Where();
    ASSERT_TRUE(InRoom(a::w1, kDoorFrames)) << "file 0 did not resume on the first map" << Where();
    // The hint shop's scene leads back to the map in moth-hut mode.
    ASSERT_EQ(FromTheHintShopToTheMap(kRestFrames), "") << Where();
    ASSERT_TRUE(OnMarkerTo(a::s2)) << "the token is not on the second stage's marker" << Where();
    // The offer: the right arrow moves from the cloud coin to the first
    // comet shard, and two confirms buy it, which leads into the stage.
    const Val panel = First(a::oGUI_Overworld);
    for (int tries = 0; tries < 5 && V(panel, mothMenu) != 1; ++tries) Press(kJump);
    ASSERT_EQ(V(panel, mothMenu), 1) << "the confirm opened no hint offer" << Where();
    Press(kRight);
    Press(kJump);
    Press(kJump);
    ASSERT_TRUE(Eq(F().global[g::mothMode][2], Obj(a::oCometShard)));
    ASSERT_EQ(ToReal(F().global[g::mothMode][3]), 1);
    ASSERT_TRUE(InRoom(a::s2, kHintFrames)) << "the hint did not lead into the stage" << Where();

    const Val shard = Shard(1);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, shard))) << "the stage holds no first shard";
    bool inWater = false;
    const Val waters = Obj(a::oWater);
    for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, waters))); k < n; ++k) {
        const Val w = F().Call(fn::instance_find, waters, k);
        inWater = inWater || (V(shard, x) >= V(w, bbox_left) && V(shard, x) <= V(w, bbox_right) &&
                              V(shard, y) >= V(w, bbox_top) && V(shard, y) <= V(w, bbox_bottom));
    }
    ASSERT_TRUE(inWater) << "the first shard waits in no water at " << V(shard, x) << "," << V(shard, y);
    ASSERT_TRUE(Until([&] { return Exists(a::oVaduv); }, kSettleFrames)) << "no moth came" << Where();
    const Val moth = First(a::oVaduv);
    EXPECT_EQ(V(moth, state), kSwimming) << "the moth starting in water does not swim";
    EXPECT_EQ(V(moth, sprite_index), a::kSpriteLampFlap) << "the swimming moth is not in its water sprite";
    EXPECT_EQ(V(moth, flyPointX_Start), V(shard, x) + kHomeFromWarpX);
    EXPECT_EQ(V(moth, flyPointY_Start), V(shard, y) + kHomeFromWarpY);
    EXPECT_NEAR(V(Player(), x), V(shard, x), 16) << Where();
    // Circling, from its first step on, it flies at half speed, a little
    // faded, and its flaps sound in water.
    G().Frames(1);
    double fastest = 0, lastX = V(moth, x);
    bool flapped = false, faded = true;
    Until([&] {
        fastest = std::max(fastest, std::abs(V(moth, x) - lastX));
        lastX = V(moth, x);
        for (int32_t flap : kWaterFlaps) flapped = flapped || gametest::Sounding(flap);
        faded = faded && std::abs(V(moth, image_alpha) - 0.85) < 1e-6 && V(moth, state) == kSwimming;
        return flapped && fastest > 0;
    }, 2 * kSettleFrames);
    EXPECT_TRUE(flapped) << "the swimming moth's flaps made no water sound" << Where();
    EXPECT_GT(fastest, 0) << "the moth did not circle" << Where();
    EXPECT_LE(fastest, 2.9 + 0.01) << "the swimming moth flies at full speed";
    EXPECT_TRUE(faded) << "the swimming moth was not faded all the while";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
