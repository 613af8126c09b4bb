// Stage 26's special collectibles met in play, through the real start-up and
// the keyboard, on files holding what a player may have gathered there. On a
// file holding the stage's five comet shards the comet coin is revealed as
// the walker comes near and a jump takes it. On a file holding everything of
// the stage (the shards, the comet coin, the sun coin and the cartridge) the
// three show taken from the start; the comet coin, revealed all the same and
// touched, only rings its ghost sound once and spins, as the taken
// cartridge does at the touch of a ridden Ziv's tongue. Stage 1's first
// bonus room shows the moon coin of a file that holds it taken. And stage
// 20's Rivaza, ridden into stage 16, is taken back by its empty statue.
// In stage 25's second bonus room, a walking taptap that comes through the
// file's shard, rung by the player's touch, only brings its alarm on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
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

constexpr int kLeft = 37, kRight = 39, kJump = 32;
constexpr int kWalkFrames = 600;
// Stage 26's entry in the file's per-stage lists; 2 is an entry saved.
constexpr int kStage26 = 25;
// A taken cartridge is drawn at half its alpha.
constexpr double kCartridgeFaded = 0.5;

class CollectibleFilePlay : public gametest::OwnGamePlay {
protected:
    Val Player() { return First(a::kPlayerOne); }
    double Of(const kwl::VarAt& name) { return V(Player(), name); }
    std::string Where() {
        return PlayAt(m_errors) + ", player at " + std::to_string(Of(x)) + "," + std::to_string(Of(y));
    }
    bool Alive(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
    bool IsSprite(const Val& inst, int32_t sprite) {
        return Eq(F().Of(inst)[sprite_index], kwl::Frame::AssetRef(REF_SPRITE, sprite));
    }
    bool Overlaps(const Val& inst) {
        return Of(bbox_right) >= V(inst, bbox_left) && Of(bbox_left) <= V(inst, bbox_right) &&
               Of(bbox_bottom) >= V(inst, bbox_top) && Of(bbox_top) <= V(inst, bbox_bottom);
    }
    // A file that has cleared the first stages, with stage 26's shards, and
    // more entries of its own, resumed on the first map; then stage 26.
    void IntoStage26(const std::string& file) {
        ASSERT_EQ(OnTheFirstMap(file), "") << Where();
        ASSERT_TRUE(G().Enter(a::s26)) << Where();
        G().Frames(60);
        ASSERT_EQ(G().Room(), a::s26);
        ASSERT_TRUE(Exists(a::oCometCoin)) << "stage 26 holds no comet coin";
    }
    std::string WithShards(const std::string& record) {
        return WithEntries(record, "coins_CometShard", {{kStage26, "2-2-2-2-2"}});
    }
    // Right along the floor until the player is near x, then jumps steered
    // at the instance until done says so; whether it did.
    bool JumpAt(const Val& item, const std::function<bool()>& done) {
        IO_OnKeyDown(kRight, 0, false);
        const double near = V(item, bbox_left) - 40;
        const bool there = Until([&] { return Of(bbox_right) >= near; }, kWalkFrames);
        IO_OnKeyUp(kRight, 0);
        if (!there) return false;
        IO_OnKeyDown(kJump, 0, false);
        const bool met = Until([&] {
            if (done()) return true;
            const bool right = Of(bbox_right) < V(item, bbox_left) + 4;
            const bool left = Of(bbox_left) > V(item, bbox_right) - 4;
            right ? IO_OnKeyDown(kRight, 0, false) : IO_OnKeyUp(kRight, 0);
            left ? IO_OnKeyDown(kLeft, 0, false) : IO_OnKeyUp(kLeft, 0);
            if (IsTrue(F().Of(Player())[onGround]) && Of(speed_V) >= 0) {
                IO_OnKeyUp(kJump, 0);
                G().Frames(1);
                IO_OnKeyDown(kJump, 0, false);
            }
            return false;
        }, kWalkFrames);
        for (int key : {kJump, kRight, kLeft}) IO_OnKeyUp(key, 0);
        return met;
    }
};

// The file's five shards of the stage: the comet coin, out of reach of the
// walk at first, is revealed once in view and touchable; a jump takes it,
// it goes, and the HUD shows it taken.
TEST_F(CollectibleFilePlay, TheFilesShardsRevealStage26sCometCoinAndAJumpTakesIt) {
    IntoStage26(WithShards(ProgressSave({61}, "0|-1", 1, 1)));
    if (HasFatalFailure()) return;
    const Val coin = First(a::oCometCoin);
    ASSERT_EQ(ToReal(F().global[g::array_CometCoins][double(V(coin, coinNumber) - 1)]), 0)
        << "the file holds the comet coin";
    EXPECT_EQ(V(coin, collected), 0);
    ASSERT_TRUE(JumpAt(coin, [&] { return !Alive(coin); })) << "the jump never took the comet coin" << Where();
    const Val stage = First(a::oStage);
    EXPECT_TRUE(IsTrue(F().Of(stage)[guiCollectible_Animation]) &&
                Eq(F().Of(stage)[guiCollectible_Type], Obj(a::oCometCoin)))
        << "the HUD does not show the comet coin taken";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Everything of the stage on the file: the comet coin, the sun coin and
// the cartridge show taken from the room's start (their taken looks, the
// cartridge faded). The comet coin, revealed by the shards, touched by a
// jump, stays, rings the ghost sound once and spins faster while touched.
TEST_F(CollectibleFilePlay, ATakenCometCoinSunCoinAndCartridgeShowTakenAndTheCometCoinOnlyRings) {
    std::string file = WithShards(ProgressSave({61}, "0|-1", 1, 1));
    file = WithEntries(file, "coins_Comet", {{kStage26, "2"}});
    file = WithEntries(file, "arcade_Minigames", {{0, "2"}});
    file = With(file, "coins_Sun", "1");
    IntoStage26(file);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oSunCoin) && Exists(a::oCartridge));
    const Val coin = First(a::oCometCoin), sun = First(a::oSunCoin), cartridge = First(a::oCartridge);
    EXPECT_EQ(V(coin, collected), 1) << "the file's comet coin does not show taken";
    EXPECT_TRUE(IsSprite(coin, a::kSpriteCometCoinCollected));
    EXPECT_EQ(V(sun, collected), 1) << "the file's sun coin does not show taken";
    EXPECT_TRUE(IsSprite(sun, a::kSpriteSunCoinCollected));
    EXPECT_EQ(V(cartridge, collected), 1) << "the file's cartridge does not show taken";
    EXPECT_EQ(V(cartridge, image_alpha), kCartridgeFaded);

    const double plain = V(coin, image_speed);
    bool rang = false;
    ASSERT_TRUE(JumpAt(coin, [&] {
        rang = rang || gametest::Sounding(a::kSoundCoinNumberBase);
        return V(coin, soundPlayed) == 1;
    })) << "the jump never touched the comet coin" << Where();
    EXPECT_TRUE(Alive(coin)) << "the taken comet coin was taken again";
    G().Frames(2);
    rang = rang || gametest::Sounding(a::kSoundCoinNumberBase);
    EXPECT_TRUE(rang) << "the touch rang no ghost sound";
    EXPECT_TRUE(Alive(coin));
    EXPECT_NE(V(coin, image_speed), plain) << "the touched coin did not spin up" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 1's first bonus room, on a file holding its moon coin: jumped into
// from the stage's bonus warp, the room shows the coin taken from its start,
// in its taken look and touchable.
TEST_F(CollectibleFilePlay, AMoonCoinTheFileHoldsShowsTakenInItsBonusRoom) {
    const std::string file = WithEntries(ProgressSave({61}, "0|-1", 1, 1), "coins_Moon", {{0, "2-0-0-0-0"}});
    ASSERT_EQ(OnTheFirstMap(file), "") << Where();
    ASSERT_TRUE(G().Enter(a::s1)) << Where();
    G().Frames(60);
    ASSERT_TRUE(Exists(a::oBonus_Warp)) << "stage 1 holds no bonus warp";
    const Val warp = First(a::oBonus_Warp);
    const double middle = (V(warp, bbox_left) + V(warp, bbox_right)) / 2;
    IO_OnKeyDown(kRight, 0, false);
    const bool under = Until([&] { return Of(x) + 8 >= middle; }, kWalkFrames);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(under) << "the walk never came under the warp" << Where();
    // A full jump: the key held.
    IO_OnKeyDown(kJump, 0, false);
    G().Frames(14);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(Until([&] { return G().Room() != a::s1 && IsTrue(F().global[g::isBonus]); }, 900))
        << "the jump did not take the player into the bonus room" << Where();
    ASSERT_TRUE(Until([&] { return Exists(a::oMoonCoin) && !IsTrue(F().global[g::room_JustStarted]); }, 240))
        << "the bonus room holds no moon coin" << Where();
    const Val coin = First(a::oMoonCoin);
    EXPECT_EQ(V(coin, collected), 1) << "the file's moon coin does not show taken";
    EXPECT_TRUE(IsSprite(coin, a::kSpriteMoonCoinCollected));
    EXPECT_EQ(V(coin, intangible), 0);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Ziv, let out of stage 16's statue and ridden, carried into stage 26 on a file holding the
// stage's cartridge: the cartridge shows taken, and the tongue shot at it
// from out of the rider's reach takes it no more: it only rings once and
// spins up at the tongue's touch.
TEST_F(CollectibleFilePlay, ZivsTongueOnlySpinsUpACartridgeTheFileHolds) {
    constexpr int kAttack = 90;
    ASSERT_EQ(OnTheFirstMap(WithEntries(ProgressSave({61}, "0|-1", 1, 1), "arcade_Minigames", {{0, "2"}})), "")
        << Where();
    // Stage 16's statue bumped on the walk lets its Ziv out; a jump rides it.
    ASSERT_TRUE(G().Enter(a::s16)) << Where();
    G().Frames(60);
    IO_OnKeyDown(kRight, 0, false);
    const bool bumped = Until([&] {
        return Exists(a::oHelperStatue_Hue) && V(First(a::oHelperStatue_Hue), collisionSuccess) != -4;
    }, kWalkFrames);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(bumped) << "the walk never bumped stage 16's statue" << Where();
    ASSERT_TRUE(Until([&] { return Exists(a::kZiv) && IsTrue(F().Of(First(a::kZiv))[onGround]); }, 400))
        << "the statue let no Ziv out" << Where();
    IO_OnKeyDown(kJump, 0, false);
    const bool riding = Until([&] { return Of(state_MOUNT_ID) == a::kZiv; }, 120);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(riding) << "the jump never landed on Ziv" << Where();
    ASSERT_TRUE(G().Enter(a::s26)) << Where();
    G().Frames(60);
    ASSERT_EQ(Of(state_MOUNT_ID), a::kZiv) << "the ride did not come into stage 26" << Where();
    ASSERT_TRUE(Exists(a::oCartridge));
    const Val cartridge = First(a::oCartridge);
    ASSERT_EQ(V(cartridge, collected), 1) << "the file's cartridge does not show taken";
    const double plain = V(cartridge, image_speed);

    IO_OnKeyDown(kRight, 0, false);
    const bool near = Until([&] { return Of(bbox_right) >= V(cartridge, bbox_left) - 110; }, kWalkFrames);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(near) << "the ride never came near the cartridge" << Where();
    ASSERT_TRUE(Until([&] { return Of(speed_H) == 0; }, 120)) << Where();
    ASSERT_LT(Of(bbox_right), V(cartridge, bbox_left)) << "the ride went up to the cartridge";
    IO_OnKeyDown(kAttack, 0, false);
    bool spun = false;
    const bool rang = Until([&] {
        spun = spun || V(cartridge, image_speed) > plain;
        return V(cartridge, soundPlayed) == 1 && spun;
    }, 40);
    IO_OnKeyUp(kAttack, 0);
    ASSERT_TRUE(rang) << "the tongue's touch did not ring the cartridge and spin it up (" << spun << ")" << Where();
    EXPECT_TRUE(Alive(cartridge)) << "the tongue took the file's cartridge again";
    EXPECT_LT(Of(bbox_right), V(cartridge, bbox_left)) << "the rider reached the cartridge itself";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 20's Rivaza, got on at its start and ridden into stage 16: the ride
// bumps the Hue statue on the way, which lets its Ziv out, and comes on to
// the empty statue ahead, which takes the rider off and the riderless
// Rivaza in: the creature goes, and the statue shows its figure.
TEST_F(CollectibleFilePlay, ARivazaRiddenInFromStage20IsTakenBackByStage16sEmptyStatue) {
    ASSERT_EQ(OnTheFirstMap(ProgressSave({61}, "0|-1", 1, 1)), "") << Where();
    ASSERT_TRUE(G().Enter(a::s20)) << Where();
    G().Frames(60);
    IO_OnKeyDown(kJump, 0, false);
    G().Frames(12);
    IO_OnKeyUp(kJump, 0);
    IO_OnKeyDown(kRight, 0, false);
    const bool riding = Until([&] { return Of(state_MOUNT_ID) == a::kRivaza; }, 120);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(riding) << "no walk gets on stage 20's Rivaza" << Where();
    ASSERT_TRUE(G().Enter(a::s16)) << Where();
    G().Frames(60);
    ASSERT_EQ(Of(state_MOUNT_ID), a::kRivaza) << "the ride did not come into stage 16" << Where();
    Val empty(-4.0);
    for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::pHelperStatue)))); k < n; ++k) {
        const Val each = F().Call(fn::instance_find, Obj(a::pHelperStatue), k);
        if (V(each, object_index) == a::pHelperStatue || V(each, object_index) == a::kStatues) empty = each;
    }
    ASSERT_TRUE(Alive(empty)) << "stage 16 holds no empty statue";
    IO_OnKeyDown(kRight, 0, false);
    const bool off = Until([&] { return Of(state_MOUNT_ID) == -4; }, kWalkFrames);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(off) << "the ride never got off at the empty statue" << Where();
    EXPECT_NE(V(First(a::oHelperStatue_Hue), collisionSuccess), -4) << "the ride did not bump the Hue statue";
    ASSERT_TRUE(Until([&] { return V(empty, spawnCounter) > 0; }, 30)) << "the statue did not take the Rivaza in"
                                                                      << Where();
    EXPECT_FALSE(Exists(a::kRivaza)) << "the creature stayed";
    EXPECT_TRUE(IsSprite(empty, a::kSpriteFigureNugget)) << "the statue does not show the Rivaza's figure";
    EXPECT_TRUE(gametest::Sounding(a::kSoundStatueTakeIn)) << "the statue took the creature in silently";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 25's second bonus room, on a file holding its comet shard: the
// shard on the floor behind the start shows taken. The walker steps back
// onto it, which rings its ghost sound, and jumps on over the taptap walking
// up to the start. The taptap, walking on, not knocked, comes through the
// rung shard: each frame of the touch only brings the shard's alarm on, and
// the shard stays, taken, silent.
TEST_F(CollectibleFilePlay, ATaptapWalkingThroughARungShardOnlyBringsItsAlarmOn) {
    constexpr int kStage25 = 24;
    const std::string file = WithEntries(ProgressSave({61}, "0|-1", 1, 1), "coins_CometShard", {{kStage25, "0-2-0-0-0"}});
    ASSERT_EQ(OnTheFirstMap(file), "") << Where();
    ASSERT_TRUE(G().Enter(a::s25b2)) << Where();
    G().Frames(30);
    ASSERT_TRUE(Exists(a::oCometShard) && Exists(a::oTaptap)) << "the room holds no shard or no taptap";
    const Val shard = First(a::oCometShard), taptap = First(a::oTaptap);
    ASSERT_EQ(V(shard, collected), 1) << "the file's shard does not show taken";
    ASSERT_LT(V(shard, bbox_right), Of(bbox_left)) << "the shard is not behind the start";
    // Back onto the shard: it rings.
    IO_OnKeyDown(kLeft, 0, false);
    const bool rung = Until([&] { return V(shard, soundPlayed) == 1; }, kWalkFrames);
    IO_OnKeyUp(kLeft, 0);
    ASSERT_TRUE(rung) << "the walk back never touched the shard" << Where();
    // On over the taptap as it comes up.
    ASSERT_TRUE(Until([&] { return V(taptap, bbox_left) - Of(bbox_right) < 40; }, kWalkFrames))
        << "the taptap never came; it is at " << V(taptap, x) << Where();
    IO_OnKeyDown(kRight, 0, false);
    IO_OnKeyDown(kJump, 0, false);
    const bool over = Until([&] { return Of(bbox_left) > V(taptap, bbox_right) + 8 && IsTrue(F().Of(Player())[onGround]); }, 120);
    IO_OnKeyUp(kJump, 0);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(over) << "the jump never cleared the taptap" << Where();
    ASSERT_EQ(V(taptap, isActive), 0) << "the jump set the taptap going";
    // The taptap walks on through the shard.
    // Boxes a pixel or more into each other (a sliver less is not a meeting
    // of the masks).
    auto meets = [&](const Val& one, const Val& two) {
        return V(one, bbox_right) > V(two, bbox_left) + 1 && V(one, bbox_left) < V(two, bbox_right) - 1 &&
               V(one, bbox_bottom) > V(two, bbox_top) + 1 && V(one, bbox_top) < V(two, bbox_bottom) - 1;
    };
    int touches = 0, brought = 0;
    bool rang = false;
    for (int k = 0; k < kWalkFrames && (touches == 0 || meets(taptap, shard)); ++k) {
        G().Frames(1);
        ASSERT_TRUE(Alive(shard)) << "the taptap took the shard" << Where();
        ASSERT_FALSE(meets(Player(), shard)) << "the player came back to the shard" << Where();
        rang = rang || gametest::Sounding(a::kSoundCoinNumberBase + 2);
        if (!meets(taptap, shard)) continue;
        ++touches;
        if (ToReal(F().Of(shard)[names::alarm][0]) == 1) ++brought;
    }
    ASSERT_GT(touches, 0) << "the taptap never came to the shard; it is at " << V(taptap, x) << Where();
    EXPECT_EQ(brought, touches) << "the taptap's touch did not bring the shard's alarm on";
    EXPECT_EQ(V(taptap, isActive), 0) << "the taptap was set going";
    EXPECT_EQ(V(shard, collected), 1);
    EXPECT_FALSE(rang) << "the rung shard rang again";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
