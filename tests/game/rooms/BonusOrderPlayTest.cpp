// The bonus warps of every stage, through the game's own start-up: each
// warp's condition, once the room's first frames have run, is the one the
// bonus order table pairs with the room the warp leads into (the default
// where the table holds no such room). Then two warps jumped into by key
// presses: stage 15's first, into a room that asks for its puzzle, and stage
// 1's first, into a room that keeps the default, whose covers show the
// puzzle and the goal card; and the second of stages 3 and 1, each into a
// room that asks for its bonus coins, whose moon coin stays held back until
// the one bonus coin is taken. And stage 1's room warp jumped into, which
// takes the player into the stage's secret room; and stage 1's first warp
// again, whose bonus music starts with its intro under the cover and hands
// over to its loop in the bonus room, once its first frame is past.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/BonusWarpPlay.h"
#include "tests/game/rooms/KeyPlay.h"
#include "runner/audio/zbal/AudioMain.h"
#include "runner/object/Instance.h"
#include "runner/room/Room.h"

namespace {

// The cases read no pixels: their frames draw on Mesa's no-op driver.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

constexpr int kRight = 39;
// The countdown's outcome once the coin taken plays out the success.
constexpr double kSucceeding = 2;

class BonusOrderPlay : public gametest::BonusWarpPlay {
protected:
    // The table's condition for the room: the one its row pairs with it, or
    // the default where no row holds it.
    Val TableCondition(const Val& room) {
        Val rows = F().global[g::array_BonusID];
        for (int k = 0, n = int(ToReal(F().Call(fn::array_length, rows))); k < n; ++k) {
            Val row = rows[k];
            if (Eq(row[0], room)) return row[1];
        }
        return Obj(a::kBonusCondition_Default);
    }
    std::string Name(const Val& room) { return Value_GetText(F().Call(fn::room_get_name, room).get()); }
    // The room's bonus warps, in play or not (the stage manager takes what
    // lies out of view out of play).
    static std::vector<Val> Warps() {
        std::vector<Val> found;
        for (CInstance* list : {CurrentRoom->activeHead, CurrentRoom->deactivatedHead}) {
            for (CInstance* inst = list; inst != nullptr; inst = inst->roomNext) {
                if (inst->objectIndex == a::oBonus_Warp) found.push_back(Val(double(inst->id)));
            }
        }
        return found;
    }
    // Whether a marker of the object, in play or not, overlaps the warp.
    bool Covered(const Val& warp, int32_t object) {
        for (CInstance* list : {CurrentRoom->activeHead, CurrentRoom->deactivatedHead}) {
            for (CInstance* inst = list; inst != nullptr; inst = inst->roomNext) {
                if (inst->objectIndex != object) continue;
                const Val m(double(inst->id));
                if (V(m, bbox_left) <= V(warp, bbox_right) && V(m, bbox_right) >= V(warp, bbox_left) &&
                    V(m, bbox_top) <= V(warp, bbox_bottom) && V(m, bbox_bottom) >= V(warp, bbox_top)) {
                    return true;
                }
            }
        }
        return false;
    }
    // Into the bonus room by the stage's warp: the warp holds the room's
    // condition, the cover shows its card, and the room's countdown runs.
    void Into(int32_t stage, int32_t bonus, int32_t kind, int32_t card) {
        EnterAfreshOnFoot(stage);
        if (HasFatalFailure()) return;
        // (A warp that lies out of view is out of play until the walk
        // comes near it.)
        Val warp = Val(-4.0);
        for (const Val& w : Warps()) {
            if (Eq(F().Of(w)[target_Room], Rm(bonus))) warp = w;
        }
        ASSERT_FALSE(Eq(warp, -4)) << "no warp into room " << bonus;
        ASSERT_TRUE(Is(F().Of(warp)[condition], kind)) << "the warp did not take its room's condition";
        IntoTheRoomUnderItsCard(warp, bonus, kind, card);
        if (HasFatalFailure()) return;
    }
};

// Stage 25's warps wait above the room until the boss opens them; those
// into its first, second and fifth rooms stay plain, as no stomp or attack
// beats the enemies there.
TEST_F(BonusOrderPlay, EveryStagesBonusWarpsTakeTheirRoomsConditions) {
    const std::vector<int32_t> plain = {a::s25b1, a::s25b2, a::s25b5};
    const std::vector<int32_t> stages = {
        a::s1,  a::s2,  a::s3,  a::s4,  a::s5,  a::s6,  a::s7,  a::s9,  a::s10, a::s11, a::s12, a::s13, a::s14,
        a::s15, a::s16, a::s17, a::s19, a::s20, a::s21, a::s22, a::s23, a::s24, a::s25, a::s26, a::s27,
        a::s28, a::s29, a::s30, a::s31, a::s32, a::s33, a::s35, a::s36, a::s37, a::s38, a::s39, a::s40,
        a::s42, a::s44, a::s45, a::s46, a::s47, a::s48, a::s49, a::s50, a::s51, a::s52, a::s53, a::s54,
        a::s55, a::s56, a::s57, a::s58};
    int warps = 0, conditions = 0;
    for (int32_t stage : stages) {
        EnterAfreshOnFoot(stage);
        if (HasFatalFailure()) return;
        G().Frames(30);
        // A soul-linked stage runs no marker until its link has played over
        // the cover a map's entry brings: there the marker must still lie
        // over the warp, waiting.
        const bool waiting = IsTrue(F().global[g::isSoulLinked]) && !IsTrue(F().global[g::SoulLinkTransition]);
        const std::vector<Val> found = Warps();
        EXPECT_FALSE(found.empty()) << Name(Rm(stage)) << " has no bonus warp";
        for (const Val& warp : found) {
            const Val target = F().Of(warp)[target_Room];
            const bool keptPlain = std::find_if(plain.begin(), plain.end(), [&](int32_t r) {
                                       return Eq(target, Rm(r));
                                   }) != plain.end();
            const Val wanted = keptPlain ? Obj(a::kBonusCondition_Default) : TableCondition(target);
            ++warps;
            if (!Is(wanted, a::kBonusCondition_Default)) ++conditions;
            if (waiting && !Is(wanted, a::kBonusCondition_Default)) {
                EXPECT_TRUE(Is(F().Of(warp)[condition], a::kBonusCondition_Default));
                EXPECT_TRUE(Covered(warp, ToInt(F().Call(fn::real, wanted))))
                    << Name(Rm(stage)) << "'s warp into " << Name(target) << " lies under no marker of condition object "
                    << ToReal(wanted);
                continue;
            }
            EXPECT_TRUE(Eq(F().Of(warp)[condition], wanted))
                << Name(Rm(stage)) << "'s warp into " << Name(target) << " holds condition object "
                << ToReal(F().Of(warp)[condition]) << ", the table gives " << ToReal(wanted);
        }
    }
    // Every warp of these stages into a room the table lists with a condition
    // of its own carries it.
    EXPECT_EQ(conditions, 69) << "of " << warps << " warps";
}

// The covers of a room that asks for its puzzle and of one that keeps the
// default (its goal): the warp holds the room's condition and the
// transition's pieces show that condition's card. The puzzle room's puzzle
// is always met: its countdown marks the condition met at once.
TEST_F(BonusOrderPlay, ThePuzzleAndTheDefaultRoomsCoversShowTheirCards) {
    struct CoverCase {
        const char* name;
        int32_t stage, bonus, kind, card;
    };
    for (const CoverCase& c : {CoverCase{"the puzzle room", a::s15, a::s15b1, a::kBonusCondition_Puzzle,
                                         a::kSpriteBonusCardPuzzle},
                               CoverCase{"the default room", a::s1, a::s1b1, a::kBonusCondition_Default,
                                         a::kSpriteBonusCardGoal}}) {
        SCOPED_TRACE(c.name);
        Into(c.stage, c.bonus, c.kind, c.card);
        if (HasFatalFailure()) return;
        EXPECT_EQ(G().Room(), c.bonus);
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The coins rooms of stages 3 and 1 each hold one bonus coin and the moon
// coin beyond it: the moon coin stays held back until the walk takes the
// bonus coin, then comes out, and taken it ends the bonus with the warp back
// to the stage.
TEST_F(BonusOrderPlay, ACoinsRoomHoldsItsMoonCoinBackUntilTheCoinIsTaken) {
    struct CoinsRoom {
        int32_t stage, bonus;
    };
    for (const CoinsRoom& r : {CoinsRoom{a::s1, a::s1b2}, CoinsRoom{a::s3, a::s3b2}}) {
        SCOPED_TRACE("room " + std::to_string(r.bonus));
        Into(r.stage, r.bonus, a::kBonusCondition_Coins, a::kSpriteBonusCardCoins);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Exists(a::oMoonCoin)) << "the room holds no moon coin";
        const Val coin = First(a::oMoonCoin);
        const Val countdown = First(a::oGUI_Bonus_Countdown);
        EXPECT_EQ(ToReal(F().global[g::Bonus_Collectibles]), 1);
        G().Frames(30);
        EXPECT_FALSE(IsTrue(F().Of(coin)[bonus_ObjectiveMet])) << "the moon coin came out with the bonus coin left";
        EXPECT_FALSE(IsTrue(F().Of(countdown)[drawConditionMet]));
        Down(kRight);
        const bool taken = Until([&] { return ToReal(F().global[g::Bonus_Collectibles]) == 0; }, 600);
        if (!taken) Up(kRight);
        ASSERT_TRUE(taken) << "the walk never took the bonus coin" << Where();
        const bool out = Until([&] { return IsTrue(F().Of(coin)[bonus_ObjectiveMet]); }, 600);
        if (!out) Up(kRight);
        ASSERT_TRUE(out) << "the moon coin never came out" << Where();
        const bool ended = Until([&] { return V(countdown, bonus_Outcome) >= kSucceeding; }, 600);
        Up(kRight);
        ASSERT_TRUE(ended) << "the walk to the moon coin never took it" << Where();
        EXPECT_TRUE(IsTrue(F().Of(countdown)[drawConditionMet]));
        EXPECT_TRUE(Until([&] { return G().Room() == r.stage; }, 600)) << "the bonus never led back" << Where();
        EXPECT_EQ(G().Errors(m_errors), "");
    }
}

// Stage 1's room warp into its secret room, s1x, hovers over the floor in
// the row of the stage's warps: a walk to under it and a jump take the
// player into s1x, set down at the warp's point (25, 135) near the room's
// top left.
TEST_F(BonusOrderPlay, StageOnesRoomWarpTakesThePlayerIntoItsSecretRoom) {
    constexpr double kPointX = 25, kPointY = 135;
    EnterAfreshOnFoot(a::s1);
    if (HasFatalFailure()) return;
    const Val warp = Find(a::oRoomWarp, [&](const Val& w) { return Eq(F().Of(w)[target_Room], Rm(a::s1x)); });
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, warp))) << "stage 1 holds no warp into s1x";
    const Cover cover = IntoTheWarp(warp, a::s1x);
    ASSERT_TRUE(cover.in) << "the jumps never took the player into s1x" << Where();
    ASSERT_TRUE(Until([&] { return Exists(a::kPlayerOne) && !IsTrue(F().global[g::room_JustStarted]); }, 300))
        << Where();
    EXPECT_NEAR(Of(x), kPointX, 16) << "the player was not set down at the warp's point" << Where();
    EXPECT_LE(Of(y), kPointY + 16) << "the player was not set down at the warp's point" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 1's first warp jumped into: the bonus music's intro starts under the
// cover and is still playing when the bonus room has come, with no loop yet.
// The frames then come at the game's own pace, as a player's do (the audio
// device plays a voice out in wall time), until the loop is heard: it comes
// in the bonus room, past its first frame, as the intro's end is seen; the
// controller marks the intro played, and the loop is the one voice of the
// bonus music, looping, with the intro's voice done.
TEST_F(BonusOrderPlay, TheBonusRoomsIntroHandsOverToItsLoopAfterTheRoomsFirstFrame) {
    // A boss stage's music rules last until an overworld map ends them, and
    // the game always passes one between a boss stage and the next stage: so
    // does the case, whatever room an earlier case left it in.
    ASSERT_TRUE(G().Enter(a::w1)) << "the first map was not entered";
    ASSERT_TRUE(Until([&] { return !IsTrue(F().global[g::isBoss]); }, 30)) << "the map kept the boss's music";
    EnterAfreshOnFoot(a::s1);
    if (HasFatalFailure()) return;
    const Val warp = WarpInto(a::s1b1);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, warp))) << "stage 1 holds no warp into s1b1";
    const Cover cover = IntoTheWarp(warp, a::s1b1);
    ASSERT_TRUE(cover.in) << "the jumps never took the player through the warp" << Where();
    ASSERT_TRUE(Exists(a::oMusic));
    const Val music = First(a::oMusic);
    EXPECT_TRUE(gametest::Sounding(a::kMusicBonusIntro)) << "the intro is not playing as the room comes";
    EXPECT_FALSE(gametest::Sounding(a::kMusicBonus)) << "the loop came under the cover";
    EXPECT_EQ(V(music, bgm_intro), 0);
    const auto playing = [](int32_t sound, bool* loops) {
        for (const AudioNoise* voice : Audio_Voices()) {
            if (voice == nullptr || int32_t(voice->assetId) != sound || voice->stopping) continue;
            if (!Audio_NoiseIsPlaying(voice)) continue;
            if (loops != nullptr) *loops = voice->loop != 0;
            return true;
        }
        return false;
    };
    int frames = 0;
    bool firstFramePast = false;
    const bool handedOver = Until([&] {
        ++frames;
        firstFramePast = firstFramePast || !IsTrue(F().global[g::room_JustStarted]);
        if (gametest::Sounding(a::kMusicBonus)) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(16667));
        return false;
    }, 1200);
    ASSERT_TRUE(handedOver) << "the loop never came, after " << frames << " frames" << Where();
    EXPECT_EQ(G().Room(), a::s1b1) << "the loop came outside the bonus room";
    EXPECT_TRUE(firstFramePast) << "the loop came on the room's first frame";
    EXPECT_GT(frames, 1) << "the loop came on the room's first frame";
    EXPECT_EQ(V(music, bgm_intro), 1) << "the controller did not mark the intro played";
    bool loops = false;
    EXPECT_TRUE(playing(a::kMusicBonus, &loops)) << "no voice plays the loop";
    EXPECT_TRUE(loops) << "the loop plays once only";
    EXPECT_FALSE(playing(a::kMusicBonusIntro, nullptr)) << "the intro still plays with the loop";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
