// The first overworld map of the stand-in package played by key presses
// alone, through the real start-up: the intro hatched, the map entered from
// it with the token on the intro's own marker and every path still shut;
// the intro entered again from its marker and played to its goal, which
// clears it; back on the map the path from the intro's marker to the first
// stage's is open, a press of the right arrow walks the token along it and
// stops it on that marker (and the down arrow walks it back), and a jump
// press there enters the first stage. With the stages cleared (a save of
// file 0 that holds them, which the first card resumes), every path of the
// map's climb is walked up and back. From the eighth stage's marker the open
// path climbs out of the map past two hiding zones, under which the token
// fades out, onto the switch to w8; there the token enters the world from
// beyond the room's edge by itself, over the switch back, and stops at the
// sun gate, which without the sun coin stays shut and refuses the confirm;
// the switch leads back, where the token enters the first map again. With
// the sun coin the gate opens, and its path turns each kind of bend on the
// way to the sixtieth stage's marker. The moth huts on the first map show
// their state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Error.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The default controls: the arrows move, Space jumps (and confirms on the
// map).
constexpr int kRight = 39;
constexpr int kDown = 40;
constexpr int kJump = 32;
// The map's start instance for a game with no stage cleared: the intro's
// marker.
constexpr double kFirstMapStart = 132534;
// Frames the steps of the run may take.
constexpr int kIntroFrames = 1200;
constexpr int kRoomChangeFrames = 300;
constexpr int kRestFrames = 120;
constexpr int kStageFrames = 1500;
// While walking the stage: a jump every so many frames, held this long.
constexpr int kJumpEvery = 40;
constexpr int kJumpHeld = 14;
// The intro's egg takes jump presses once its prompt shows, this many frames
// into the room.
constexpr int kPromptFrames = 130;
// The event the hatching sets.
constexpr int kHatchedEvent = 10;

constexpr int kUp = 38;
// The sun gate's story event.
constexpr int kSunEvent = 7;

// Each case starts a game of its own.
class OverworldWalk : public gametest::OwnGamePlay {
protected:
    Val Token() { return First(a::oOverworldPlayer); }
    std::string Where() {
        std::string at = " in room " + std::to_string(G().Room());
        const Val token = Token();
        if (IsTrue(F().Call(fn::instance_exists, token))) {
            at += ", token at " + std::to_string(V(token, x)) + "," + std::to_string(V(token, y)) + " path_position " +
                  std::to_string(V(token, path_position)) + " inputs " + std::to_string(V(token, inputs));
        }
        return at + G().Errors(m_errors);
    }
    // Marks with the bit the bend kinds the token stands over now (by kind:
    // upper-left, upper-right, lower-left, lower-right).
    static constexpr int32_t kBends[] = {a::kBendUpperLeft, a::kBendUpperRight, a::kBendLowerLeft, a::kBendLowerRight};
    int m_crossed[4] = {0, 0, 0, 0};
    void NoteBends(int bit) {
        const Val token = Token();
        for (size_t k = 0; k < std::size(kBends); ++k) {
            const Val bend = Find(kBends[k], [&](const Val& b) {
                return V(b, bbox_left) < V(token, bbox_right) && V(token, bbox_left) < V(b, bbox_right) &&
                       V(b, bbox_top) < V(token, bbox_bottom) && V(token, bbox_top) < V(b, bbox_bottom);
            });
            if (Ne(bend, -4)) m_crossed[k] |= bit;
        }
    }
    Val SunGate() {
        return Find(a::oOverworldPath_Marker, [&](const Val& m) { return V(m, gameEvent) == kSunEvent; });
    }
    bool On(const Val& marker) {
        return Resting() && V(Token(), x) == V(marker, x) && V(Token(), y) == V(marker, y);
    }
    // A save of file 0 with every main stage cleared and the moths of the
    // second and fourth huts brought, the token on the eighth stage's marker
    // of the first map; with the sun coin when asked.
    std::string EighthStageSave(bool sunCoin) {
        std::vector<int> cleared;
        for (int stage = 1; stage <= 100; ++stage) cleared.push_back(stage);
        std::string save = ProgressSave(cleared, "0|-1", 1, 8);
        if (save.empty()) return save;
        save = WithEntries(save, "arcade_Huts", {{1, "10"}, {3, "20"}});
        if (!sunCoin) return save;
        return With(save, "coins_Sun", "1");
    }
    // The token's transparency and depth on a frame.
    struct Sample {
        double alpha, depth;
    };
    // From the eighth stage's marker up the path out of the first map: the
    // token as it is on each frame until the room changes.
    std::vector<Sample> ClimbOutOfTheFirstMap() {
        std::vector<Sample> seen;
        IO_OnKeyDown(kUp, 0, false);
        for (int n = 0; n < kRoomChangeFrames && G().Room() == a::w1; ++n) {
            if (n == 4) IO_OnKeyUp(kUp, 0);
            G().Frames(1);
            if (G().Room() == a::w1) seen.push_back({V(Token(), image_alpha), V(Token(), depth)});
        }
        IO_OnKeyUp(kUp, 0);
        return seen;
    }
    // The room is entered with the token beyond its edge, on the marker a
    // warp from the room left leads to; it walks in by itself to the marker
    // given, where it rests.
    void EntersTheWorldTo(int32_t room, const std::function<Val()>& to) {
        ASSERT_TRUE(InRoom(room, kRoomChangeFrames)) << Where();
        ASSERT_TRUE(Until([&] { return V(Token(), x) > V(Token(), room_width) || V(Token(), y) < 0; }, kRestFrames))
            << "the token did not come in from beyond the room" << Where();
        ASSERT_TRUE(Until([&] { return NoteBends(1), On(to()); }, kRestFrames * 2)) << "the token did not walk in" << Where();
        EXPECT_EQ(V(Token(), enteringWorld), 0);
    }
};

TEST_F(OverworldWalk, TheIntrosMarkerOpensTheWayToTheFirstStageOnceTheIntroIsCleared) {
    // The intro: jump presses hatch the egg, and the intro's scene carries
    // the players on to the first map.
    Start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(G().Enter(a::s61));
    G().Frames(kPromptFrames);
    for (int press = 0; press < 12 && !IsTrue(F().global[g::array_Events][kHatchedEvent]); ++press) Press(kJump);
    ASSERT_TRUE(IsTrue(F().global[g::array_Events][kHatchedEvent])) << "the egg never hatched" << Where();
    ASSERT_TRUE(InRoom(a::w1, kIntroFrames)) << "the intro never led to the map" << Where();

    // With nothing cleared the token starts on the intro's marker, and the
    // path that leaves it is shut.
    ASSERT_TRUE(Until([&] { return Resting(); }, kRestFrames)) << "the token never came to rest" << Where();
    const Val intro = MarkerTo(a::s61);
    ASSERT_TRUE(Eq(F().Of(intro)[id], kFirstMapStart)) << "the intro's marker is not the map's start";
    EXPECT_EQ(V(Token(), x), V(intro, x)) << Where();
    EXPECT_EQ(V(Token(), y), V(intro, y)) << Where();
    Press(kRight);
    G().Frames(30);
    EXPECT_TRUE(Resting()) << Where();
    EXPECT_EQ(V(Token(), x), V(intro, x)) << "the token left on a shut path" << Where();

    // A confirm on the marker enters the intro again, which this time counts
    // it as cleared; its goal sends the players back to the map.
    Press(kJump);
    ASSERT_TRUE(InRoom(a::s61, kRoomChangeFrames)) << "the marker did not enter its stage" << Where();
    G().Frames(60);
    IO_OnKeyDown(kRight, 0, false);
    for (int n = 0; n < kStageFrames && G().Room() == a::s61; ++n) {
        // Jumps while walking carry the players over the ground's step and
        // onto the goal's spring.
        if (n % kJumpEvery == 0) IO_OnKeyDown(kJump, 0, false);
        if (n % kJumpEvery == kJumpHeld) IO_OnKeyUp(kJump, 0);
        G().Frames(1);
    }
    IO_OnKeyUp(kRight, 0);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(InRoom(a::w1, kRoomChangeFrames)) << "the intro's goal never led back to the map" << Where();
    EXPECT_GE(StageClear(61), 1) << "the intro's clear was not recorded";

    // Back on its marker, the path to the first stage's marker is open: the
    // right arrow walks the token there, where it stops.
    ASSERT_TRUE(Until([&] { return Resting(); }, kRestFrames)) << Where();
    const Val back = MarkerTo(a::s61);
    EXPECT_EQ(V(Token(), x), V(back, x)) << Where();
    EXPECT_EQ(V(Token(), y), V(back, y)) << Where();
    Press(kRight);
    EXPECT_FALSE(Resting()) << "the token did not set off" << Where();
    ASSERT_TRUE(Until([&] { return Resting(); }, kRestFrames * 2)) << "the token never stopped" << Where();
    const Val first = MarkerTo(a::s1);
    EXPECT_EQ(V(Token(), x), V(first, x)) << Where();
    EXPECT_EQ(V(Token(), y), V(first, y)) << Where();
    EXPECT_EQ(ToReal(F().global[g::stageNumber]), 1);
    G().Frames(30);
    EXPECT_TRUE(Resting()) << "the token walked on past the first stage's marker" << Where();
    // The way back leaves the marker downwards, the way the path came in,
    // and ends on the intro's marker; the right arrow brings the token back.
    for (const auto& [key, to] : {std::pair<int, int32_t>{kDown, a::s61}, {kRight, a::s1}}) {
        Press(key);
        ASSERT_TRUE(Until([&] { return Resting(); }, kRestFrames * 2)) << "the token never stopped" << Where();
        const Val marker = MarkerTo(to);
        EXPECT_EQ(V(Token(), x), V(marker, x)) << "walking to room " << to << Where();
        EXPECT_EQ(V(Token(), y), V(marker, y)) << "walking to room " << to << Where();
    }

    // A confirm there enters the first stage.
    Press(kJump);
    ASSERT_TRUE(InRoom(a::s1, kRoomChangeFrames)) << "the first stage's marker did not enter it" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Every path of the climb, walked both ways with the main stages cleared:
// the right arrow leads from each marker to the next, the down arrow back,
// the panel showing each marker's stage as the token rests on it; back on
// the intro's marker a confirm enters the intro.
// The game resumes a save of file 0 that holds the clears, the token on the
// intro's marker of the first map.
TEST_F(OverworldWalk, EveryPathOfTheClimbIsWalkedBothWays) {
    constexpr int32_t kClimb[] = {a::s61, a::s1, a::s2, a::s3, a::s4, a::s5, a::s6, a::m1, a::s7, a::s8};
    constexpr int kStages = 100;
    std::vector<int> cleared;
    for (int stage = 1; stage <= kStages; ++stage) cleared.push_back(stage);
    ASSERT_EQ(OnTheFirstMap(ProgressSave(cleared, "0|-1", 1, 61)), "") << Where();
    const auto walk = [&](int key, int32_t to) {
        Press(key);
        ASSERT_TRUE(Until([&] { return Resting(); }, kRestFrames * 2)) << "walking to room " << to << Where();
        const Val marker = MarkerTo(to);
        EXPECT_EQ(V(Token(), x), V(marker, x)) << "walking to room " << to << Where();
        EXPECT_EQ(V(Token(), y), V(marker, y)) << "walking to room " << to << Where();
        // Come to rest, the token keeps the marker's stage on the panel,
        // whichever way it came in: the walk back comes in from the right.
        G().Frames(2);
        EXPECT_EQ(ToReal(F().global[g::HUD_StageNumber]), V(marker, stage)) << "walking to room " << to << Where();
    };
    const Val start = MarkerTo(a::s61);
    EXPECT_EQ(V(Token(), x), V(start, x)) << Where();
    for (size_t k = 1; k < std::size(kClimb); ++k) walk(kRight, kClimb[k]);
    for (size_t k = std::size(kClimb) - 1; k > 0; --k) walk(kDown, kClimb[k - 1]);
    // Walked back onto the intro's marker, a confirm enters the intro.
    Press(kJump);
    EXPECT_TRUE(InRoom(a::s61, kRoomChangeFrames)) << "the marker walked back to did not enter its stage" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The moth huts along the first map's top show whether their moths are
// brought. Up from the eighth stage's marker the token fades out under each
// hiding zone, drawn at the zone's depth, and back in between; the switch at
// the top leads to w8, where the token enters the world over the switch
// back without setting it off and stops at the sun gate. Without the sun
// coin the gate shows its count, refuses the confirm aloud and keeps its
// path shut; the switch leads back to the first map, where the token comes
// in again down to the eighth stage's marker.
TEST_F(OverworldWalk, SwitchesLeadBetweenMapsOverHidingZonesToAShutSunGate) {
    ASSERT_EQ(OnTheFirstMap(EighthStageSave(false)), "") << Where();
    ASSERT_TRUE(On(MarkerTo(a::s8))) << Where();

    // The five moth huts along the map's top: the second and fourth, whose
    // moths are brought, animate past their first frame; the others hold
    // it (the first hut its second half's, its stage being cleared).
    const int32_t huts[] = {a::kMothHutMarker1, a::kMothHutMarker2, a::kMothHutMarker3, a::kMothHutMarker4,
                            a::kMothHutMarker5};
    std::vector<std::vector<double>> frames(std::size(huts));
    for (int n = 0; n < 12; ++n) {
        G().Frames(1);
        for (size_t k = 0; k < std::size(huts); ++k) frames[k].push_back(std::floor(V(First(huts[k]), image_index)));
    }
    for (size_t k = 0; k < std::size(huts); ++k) {
        const auto [low, high] = std::minmax_element(frames[k].begin(), frames[k].end());
        const bool animates = k == 1 || k == 3;
        EXPECT_EQ(*low, animates ? 1 : k == 0 ? 4 : 0) << "hut " << k + 1;
        EXPECT_EQ(*high > *low, animates) << "hut " << k + 1;
    }

    // The zones' depths, the lower zone's first: the token meets it first.
    Val zones[2] = {F().Call(fn::instance_find, Obj(a::oEvent_Overworld_HidePlayer), 0),
                    F().Call(fn::instance_find, Obj(a::oEvent_Overworld_HidePlayer), 1)};
    if (V(zones[0], y) < V(zones[1], y)) std::swap(zones[0], zones[1]);
    const std::vector<double> zoneDepths = {V(zones[0], setDepth), V(zones[1], setDepth)};
    const std::vector<Sample> seen = ClimbOutOfTheFirstMap();
    ASSERT_TRUE(InRoom(a::w8, kRoomChangeFrames)) << "the switch at the top did not lead to w8" << Where();
    // Faded out twice, each time at its zone's depth, and back in between.
    std::vector<double> fadedAt;
    bool shown = true;
    for (const Sample& s : seen) {
        if (s.alpha == 0 && shown) fadedAt.push_back(s.depth);
        if (s.alpha == 0) shown = false;
        if (s.alpha == 1) shown = true;
    }
    EXPECT_EQ(fadedAt, zoneDepths);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().alpha, 1);
    EXPECT_EQ(seen.back().alpha, 1);

    // In w8 the token comes in from beyond the right side, over the switch
    // back to the first map, which stays armed, and stops at the sun gate.
    ASSERT_NO_FATAL_FAILURE(EntersTheWorldTo(a::w8, [&] { return SunGate(); }));
    const Val gate = SunGate();
    const Val back = Find(a::oOverworldSwitch, [&](const Val& s) { return Eq(F().Of(s)[target_Room], Rm(a::w1)); });
    EXPECT_EQ(V(back, isActive), 0) << "the switch fired while the token entered the world";
    G().Frames(30);
    EXPECT_EQ(V(gate, cooldown_Gate), V(gate, cooldown_GateMax)) << "the gate's count did not show";
    EXPECT_TRUE(Eq(F().Of(gate)[tGate], Val("0/1"_s))) << "the gate's label";
    EXPECT_EQ(V(gate, sprite_index), a::kSpriteGateSunShut);
    IO_OnKeyDown(kJump, 0, false);
    G().Frames(2);
    EXPECT_TRUE(gametest::Sounding(a::kSoundRefusal)) << "the gate did not refuse aloud";
    IO_OnKeyUp(kJump, 0);
    G().Frames(60);
    EXPECT_EQ(V(gate, activated_Gate), 0);
    EXPECT_EQ(V(gate, sprite_index), a::kSpriteGateSunShut);
    Press(kDown);
    G().Frames(30);
    EXPECT_TRUE(On(gate)) << "the token went through the shut gate" << Where();

    // Back the way it came, round the lower-right bend the other way, onto
    // the switch to the first map, where the token comes in from above
    // down to the eighth stage's marker.
    IO_OnKeyDown(kRight, 0, false);
    for (int n = 0; n < kRoomChangeFrames && G().Room() == a::w8; ++n) {
        if (n == 4) IO_OnKeyUp(kRight, 0);
        G().Frames(1);
        if (G().Room() == a::w8) NoteBends(2);
    }
    IO_OnKeyUp(kRight, 0);
    EXPECT_EQ(m_crossed[3], 3) << "the lower-right bend was not walked both ways";
    ASSERT_NO_FATAL_FAILURE(EntersTheWorldTo(a::w1, [&] { return MarkerTo(a::s8); }));
    EXPECT_EQ(G().Errors(m_errors), "");
}

// With the sun coin the gate opens on the confirm: its path is revealed
// and walked both ways, round an upper-right, a lower-left and an
// upper-left bend, to the sixtieth stage's marker, and the gate's event is
// recorded; the switch back leads to the first map again.
TEST_F(OverworldWalk, TheSunCoinOpensTheGateWhosePathTurnsEveryBend) {
    ASSERT_EQ(OnTheFirstMap(EighthStageSave(true)), "") << Where();
    ClimbOutOfTheFirstMap();
    ASSERT_NO_FATAL_FAILURE(EntersTheWorldTo(a::w8, [&] { return SunGate(); }));
    const Val gate = SunGate();
    Press(kJump);
    EXPECT_EQ(V(gate, activated_Gate), 1) << "the gate did not open" << Where();
    EXPECT_EQ(V(gate, sprite_index), a::kSpriteGateSunOpen);
    ASSERT_TRUE(Until([&] { return IsTrue(F().global[g::array_Events][kSunEvent]) && Resting(); }, kRestFrames * 3))
        << "the gate's path was never revealed" << Where();

    // The path turns round an upper-right, a lower-left and an upper-left
    // bend, and the token passes over each both ways (1 on the way out, 2
    // on the way back).
    for (int& each : m_crossed) each = 0;
    const Val sixtieth = MarkerTo(a::s60);
    for (const auto& [key, to] : {std::pair<int, Val>{kDown, sixtieth}, {kRight, gate}}) {
        const Val marker = to;
        IO_OnKeyDown(key, 0, false);
        bool there = false;
        for (int n = 0; n < kRestFrames * 3 && !there; ++n) {
            if (n == 4) IO_OnKeyUp(key, 0);
            G().Frames(1);
            NoteBends(key == kDown ? 1 : 2);
            there = n > 4 && On(marker);
        }
        IO_OnKeyUp(key, 0);
        EXPECT_TRUE(there) << "walking the gate's path with key " << key << Where();
    }
    EXPECT_EQ(std::vector<int>(m_crossed, m_crossed + 3), std::vector<int>(3, 3));

    // Back to the first map, down to the eighth stage's marker.
    Press(kRight);
    ASSERT_NO_FATAL_FAILURE(EntersTheWorldTo(a::w1, [&] { return MarkerTo(a::s8); }));
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
