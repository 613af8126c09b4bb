// The switches of the first, sixth, seventh and eighth maps and the comet
// and moon gates on their paths, played by key presses alone through the
// real start-up. A save of file 0 with every stage cleared, the first
// stage's secret exit and the sun gate opened resumes on the first map:
// from the secret path's end a path leads down onto the switch to w5, and
// from the intro's marker one onto the switch to w6. Each map is entered
// from beyond its edge, over the switch back without setting it off, to the
// marker the way in ends at, and the switch back leads to the marker left
// from. From w6 the way down leads to w7, where the ways from the
// forty-fifth stage's secret-exit marker lead on past the later secret
// exits' markers to the comet gate; past the gate,
// once it has opened, the way down leads to w8's moon gate. A gate whose
// count is not reached shows it, with the icon of what it counts beside
// it, refuses the confirm aloud and keeps its way on shut. On w7 the marker
// where the moth hut's ruin resumes play has its own way down to the switch
// to w3, which joins w2's way in.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Error.h"
#include "tests/game/overworld/MapWalk.h"
#include "tests/game/rooms/DrawnFrames.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

constexpr int kLeft = 37;
constexpr int kRight = 39;
constexpr int kUp = 38;
constexpr int kRoomChangeFrames = 300;
constexpr int kRestFrames = 120;
constexpr int kDown = 40;
// The height of every map.
constexpr double kMapHeight = 720;
constexpr double kNoStage = -9999;
// The sun gate's story event.
constexpr int kSunEvent = 7;
constexpr int kJump = 32;
// The comet and moon gates' story events.
constexpr int kCometEvent = 5;
constexpr int kMoonEvent = 6;
// The intro's stage, whose marker starts the first map's climb.
constexpr int kIntroStage = 61;
// The seventh map's marker where play resumes after the moth hut's ruin.
constexpr int32_t kRuinMarker = 139188;

class OverworldSwitchesWalk : public drawtest::DrawnFrames<gametest::MapWalk> {
protected:
    // The marker the token stands on at (x, y), or no instance.
    Val At(double atX, double atY) {
        return Find(a::oOverworldPath_Marker, [&](const Val& m) { return V(m, x) == atX && V(m, y) == atY; });
    }
    static Val Sprite(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
    Val Gate(int event) {
        return Find(a::oOverworldPath_Marker, [&](const Val& m) { return V(m, gameEvent) == event; });
    }
    // The token walks by the key to the marker given and rests there.
    void WalksTo(int key, const std::function<Val()>& to) {
        Press(key);
        ASSERT_TRUE(Until([&] { return On(to()); }, kRestFrames * 2)) << "walking with key " << key << Where();
    }
    // On w7, from the forty-fifth stage's secret-exit marker the rooms of
    // the later secret exits lead on, one marker after another, to the comet
    // gate; and the same way back.
    void WalksOnToTheCometGate() {
        struct Step {
            int key;
            int32_t room;
        };
        for (const Step& step : {Step{kDown, a::s46x}, {kDown, a::s47x}, {kDown, a::s48x}, {kRight, a::s49x}}) {
            ASSERT_NO_FATAL_FAILURE(WalksTo(step.key, [&] { return MarkerTo(step.room); }));
        }
        ASSERT_NO_FATAL_FAILURE(WalksTo(kRight, [&] { return Gate(kCometEvent); }));
    }
    void WalksBackFromTheCometGate() {
        struct Step {
            int key;
            int32_t room;
        };
        for (const Step& step : {Step{kLeft, a::s49x}, {kLeft, a::s48x}, {kUp, a::s47x}, {kRight, a::s46x},
                                 {kRight, a::s45x}}) {
            ASSERT_NO_FATAL_FAILURE(WalksTo(step.key, [&] { return MarkerTo(step.room); }));
        }
    }
    // Resting on a shut gate, the token sees its count, and a confirm is
    // refused aloud and leaves the gate shut; the way on stays shut too.
    // While the count is still held back, the frames drawn show no icon
    // where it goes; once it shows, the icon of what the gate counts shows
    // there in its stand-in colour, over the day-night's graded picture:
    // left of the label by half the label's width and 8 pixels more.
    void TheGateRefuses(const Val& gate, const Val& label, int32_t shut, int32_t icon) {
        // The map's entry took the picture's scale from a surface that was
        // drawn: the day-night's graded picture fills the GUI, as in play.
        ASSERT_GT(ToReal(F().global[g::scale_Application]), 0) << "the graded picture is not laid over the GUI";
        const auto iconShown = [&](const drawtest::Shown& shown) {
            // The icon's place is given in the GUI, which spans the view.
            const double ix = V(gate, drawOffset_X2) + shown.viewX, iy = V(gate, drawOffset_Y2) + shown.viewY;
            return shown.Count(Colour(Sprite(icon), ToReal(F().global[g::frame_Coin])), ix - 16, iy - 16, ix + 16, iy + 16);
        };
        ASSERT_LT(V(gate, cooldown_Gate), V(gate, cooldown_GateMax) - 2) << "the token came to the gate late";
        {
            const drawtest::Shown early = DrawnFrame();
            ASSERT_FALSE(early.pixels.empty()) << "no frame was read back";
            ASSERT_LT(V(gate, cooldown_Gate), V(gate, cooldown_GateMax));
            EXPECT_EQ(iconShown(early), 0) << "the gate's icon shows before its count";
        }
        G().Frames(30);
        EXPECT_EQ(V(gate, cooldown_Gate), V(gate, cooldown_GateMax)) << "the gate's count did not show";
        EXPECT_TRUE(Eq(F().Of(gate)[tIcon], Sprite(icon))) << "the gate's icon";
        const drawtest::Shown shown = DrawnFrame();
        ASSERT_FALSE(shown.pixels.empty()) << "no frame was read back";
        EXPECT_GT(iconShown(shown), 0) << "the gate's icon does not show beside its count";
        EXPECT_LT(V(gate, drawOffset_X2), V(gate, drawOffset_X) - 8) << "the icon is not left of the count";
        EXPECT_EQ(V(gate, drawOffset_Y2), V(gate, drawOffset_Y) - 2.5);
        EXPECT_TRUE(Eq(F().Of(gate)[tGate], label)) << "the gate's label";
        EXPECT_EQ(V(gate, sprite_index), shut);
        IO_OnKeyDown(kJump, 0, false);
        G().Frames(2);
        EXPECT_TRUE(gametest::Sounding(a::kSoundRefusal)) << "the gate did not refuse aloud";
        IO_OnKeyUp(kJump, 0);
        G().Frames(60);
        EXPECT_EQ(V(gate, activated_Gate), 0);
        EXPECT_EQ(V(gate, sprite_index), shut);
    }
    // The first map resumed, with a frame drawn there as every frame of play
    // is: the application surface exists when the next map is entered,
    // whose stage manager takes the graded picture's scale from it.
    std::string OnTheFirstMapDrawn(const std::string& save) {
        const std::string resumed = OnTheFirstMap(save);
        if (resumed.empty() && DrawnFrame().pixels.empty()) return "no frame was read back";
        return resumed;
    }
    Val SecretEnd() {
        return Find(a::oOverworldPath_Marker, [&](const Val& m) { return V(m, stage) == kNoStage; });
    }
    // Every stage cleared, with the first stage's secret exit, and the sun
    // gate opened; the token on the given stage's marker of the first map.
    std::string SunGateOpenedSave(int marker, bool cometGateOpened = false) {
        std::vector<int> cleared;
        for (int stage = 1; stage <= 100; ++stage) cleared.push_back(stage);
        const std::string save = ProgressSave(cleared, "0|-1", 1, marker);
        if (save.empty()) return save;
        std::map<int, std::string> events = {{kSunEvent, "1"}};
        if (cometGateOpened) events[kCometEvent] = "1";
        return WithEntries(WithEntries(save, "stage_Clears", {{ClearIndex(1) + 1, "1"}}), "game_Events", events);
    }
    // The room is entered with the token beyond its edge; it walks in by
    // itself to the marker given, where it rests, the switch back still
    // armed.
    void EntersTheWorldTo(int32_t room, const std::function<Val()>& to, int32_t back) {
        ASSERT_TRUE(InRoom(room, kRoomChangeFrames)) << Where();
        ASSERT_TRUE(Until([&] { return V(Token(), x) > V(Token(), room_width) || V(Token(), y) < 0 || V(Token(), y) > kMapHeight; },
                          kRestFrames))
            << "the token did not come in from beyond the room" << Where();
        ASSERT_TRUE(Until([&] { return On(to()); }, kRestFrames * 2)) << "the token did not walk in" << Where();
        EXPECT_EQ(V(Token(), enteringWorld), 0);
        EXPECT_EQ(V(SwitchTo(back), isActive), 0) << "the switch back fired in room " << room << Where();
    }
};

// Along the first stage's secret path to its end, from there down onto
// the switch to w5, in over w5's switch back to the thirty-sixth stage's
// marker, and back by the down arrow, in from below the first map up to the
// secret path's end. From the intro's marker down onto the switch to w6, in
// over its switch back to the forty-fourth stage's marker, and back by the
// right arrow, in from below the first map up to the intro's marker.
TEST_F(OverworldSwitchesWalk, TheFirstMapsSwitchesLeadToTheFifthAndSixthMapsAndBack) {
    struct Way {
        int resumeAt;
        bool secretPath;
        int out, back;
        int32_t map, marker;
    };
    const Way ways[] = {{1, true, kDown, kDown, a::w5, a::s36}, {kIntroStage, false, kDown, kRight, a::w6, a::s44}};
    for (const Way& way : ways) {
        SCOPED_TRACE("to room " + std::to_string(way.map));
        ASSERT_EQ(OnTheFirstMap(SunGateOpenedSave(way.resumeAt)), "") << Where();
        if (way.secretPath) {
            Press(kUp);
            ASSERT_TRUE(Until([&] { return On(SecretEnd()); }, kRestFrames * 5)) << "walking the secret path" << Where();
        }
        const Val from = First(a::oOverworldPlayer);
        const double fromX = V(from, x), fromY = V(from, y);
        Press(way.out);
        ASSERT_NO_FATAL_FAILURE(EntersTheWorldTo(way.map, [&] { return MarkerTo(way.marker); }, a::w1));
        Press(way.back);
        ASSERT_NO_FATAL_FAILURE(EntersTheWorldTo(a::w1, [&] { return At(fromX, fromY); }, way.map));
        EXPECT_EQ(G().Errors(m_errors), "");
    }
}

// From the intro's marker on to w6 and from its marker down onto the
// switch to w7, where the token comes in over the switch back to the
// forty-fifth stage's secret-exit marker. The ways on from there lead past
// the later secret exits' markers to the comet gate, which with no comet
// coin shows 0 of 40, refuses the confirm and keeps its way on shut; back
// the same way, the switch back leads to w6,
// where the token comes in from below to its marker.
TEST_F(OverworldSwitchesWalk, TheSixthMapLeadsToTheSeventhWhoseCometGateStaysShutWithoutItsCoins) {
    ASSERT_EQ(OnTheFirstMapDrawn(SunGateOpenedSave(kIntroStage)), "") << Where();
    Press(kDown);
    ASSERT_NO_FATAL_FAILURE(EntersTheWorldTo(a::w6, [&] { return MarkerTo(a::s44); }, a::w1));
    Press(kDown);
    ASSERT_NO_FATAL_FAILURE(EntersTheWorldTo(a::w7, [&] { return MarkerTo(a::s45x); }, a::w6));
    ASSERT_NO_FATAL_FAILURE(WalksOnToTheCometGate());
    const Val gate = Gate(kCometEvent);
    ASSERT_NO_FATAL_FAILURE(TheGateRefuses(gate, "0/40"_s, a::kSpriteGateCometsShut, a::kSpriteGateIconComets));
    Press(kDown);
    G().Frames(30);
    EXPECT_TRUE(On(gate)) << "the token went through the shut gate" << Where();
    EXPECT_EQ(V(SwitchTo(a::w8), isActive), 0);
    ASSERT_NO_FATAL_FAILURE(WalksBackFromTheCometGate());
    Press(kRight);
    ASSERT_NO_FATAL_FAILURE(EntersTheWorldTo(a::w6, [&] { return MarkerTo(a::s44); }, a::w7));
    EXPECT_EQ(G().Errors(m_errors), "");
}

// With the comet gate opened before, its way on is open from the start: it
// leads down past the switch to w8, where the token comes in from below
// over the switch back to the moon gate, which with no moon coin shows 0 of
// 99 and refuses the confirm; the switch back leads to w7, where the token
// comes in from below to the comet gate.
TEST_F(OverworldSwitchesWalk, PastTheOpenedCometGateTheEighthMapsMoonGateStaysShutWithoutItsCoins) {
    ASSERT_EQ(OnTheFirstMapDrawn(SunGateOpenedSave(kIntroStage, true)), "") << Where();
    Press(kDown);
    ASSERT_NO_FATAL_FAILURE(EntersTheWorldTo(a::w6, [&] { return MarkerTo(a::s44); }, a::w1));
    Press(kDown);
    ASSERT_NO_FATAL_FAILURE(EntersTheWorldTo(a::w7, [&] { return MarkerTo(a::s45x); }, a::w6));
    ASSERT_NO_FATAL_FAILURE(WalksOnToTheCometGate());
    EXPECT_EQ(V(Gate(kCometEvent), sprite_index), a::kSpriteGateCometsOpen);
    Press(kDown);
    ASSERT_NO_FATAL_FAILURE(EntersTheWorldTo(a::w8, [&] { return Gate(kMoonEvent); }, a::w7));
    ASSERT_NO_FATAL_FAILURE(TheGateRefuses(Gate(kMoonEvent), "0/99"_s, a::kSpriteGateMoonsShut, a::kSpriteGateIconMoons));
    Press(kDown);
    ASSERT_NO_FATAL_FAILURE(EntersTheWorldTo(a::w7, [&] { return Gate(kCometEvent); }, a::w8));
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The moth hut's ruin in stage 3, walked up to and jumped into, resumes
// play on the seventh map at the ruin's marker, where the token rests. The
// way down from it leads over the switch to w3: the token comes in from
// beyond w3's right side, over the switch back to w2 without setting it
// off, to the twenty-first stage's marker, from which w3's ways lead on: the
// right arrow takes it to w2.
TEST_F(OverworldSwitchesWalk, TheWayDownFromTheRuinsMarkerOnTheSeventhMapLeadsToTheThirdMap) {
    // The story event that opens the ruin's exit is the comet gate's.
    ASSERT_EQ(OnTheFirstMap(SunGateOpenedSave(kIntroStage, true)), "") << Where();
    ASSERT_TRUE(G().Enter(a::s3)) << Where();
    G().Frames(30);
    ASSERT_TRUE(Exists(a::oScenery_MothHut_Destroyed)) << "stage 3 holds no ruin";
    const Val ruin = First(a::oScenery_MothHut_Destroyed);
    const Val player = First(a::kPlayerOne);
    IO_OnKeyDown(kRight, 0, false);
    const bool at = Until([&] { return V(player, bbox_right) >= V(ruin, bbox_left) + 4; }, kRoomChangeFrames * 2);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(at) << "the walk never reached the ruin" << Where();
    IO_OnKeyDown(kJump, 0, false);
    const bool launched = Until([&] { return V(ruin, isActive) != 0; }, kRestFrames);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(launched) << "the jump into the ruin did not launch the player" << Where();
    ASSERT_TRUE(InRoom(a::w7, kRoomChangeFrames * 3)) << Where();
    const Val resume = Val(double(kRuinMarker));
    ASSERT_TRUE(Until([&] { return IsTrue(F().Call(fn::instance_exists, resume)) && On(resume); }, kRestFrames * 2))
        << "the token does not rest on the ruin's marker" << Where();
    G().Frames(kRestFrames);
    EXPECT_TRUE(On(resume)) << "the token walked off the ruin's marker" << Where();
    Press(kDown);
    ASSERT_NO_FATAL_FAILURE(EntersTheWorldTo(a::w3, [&] { return MarkerTo(a::s21); }, a::w2));
    Press(kRight);
    ASSERT_NO_FATAL_FAILURE(EntersTheWorldTo(a::w2, [&] { return MarkerTo(a::s11); }, a::w3));
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A file resumed on the stage marker of a map beyond the first, where two
// ways meet, keeps the token at rest there: no piece of either way touches
// a token on the marker, so none walks it off to the next map.
TEST_F(OverworldSwitchesWalk, AFileResumedOnAMapsStageMarkerKeepsTheTokenThere) {
    std::vector<int> cleared;
    for (int stage = 1; stage <= 100; ++stage) cleared.push_back(stage);
    struct Resume {
        int map, stage;
        int32_t room, marker;
    };
    const Resume resumes[] = {{2, 11, a::w2, a::s11}, {3, 21, a::w3, a::s21}, {4, 27, a::w4, a::s27},
                              {5, 36, a::w5, a::s36}, {6, 44, a::w6, a::s44}, {7, 45, a::w7, a::s45x}};
    for (const Resume& r : resumes) {
        SCOPED_TRACE("map " + std::to_string(r.map));
        Start({{"Save1.save", ProgressSave(cleared, "0|-1", r.map, r.stage)}});
        ASSERT_TRUE(m_game && G().ok());
        ASSERT_EQ(IntoTheFirstCard(), "");
        ASSERT_TRUE(InRoom(r.room, kRoomChangeFrames)) << Where();
        ASSERT_TRUE(Until([&] { return On(MarkerTo(r.marker)); }, kRestFrames * 2)) << Where();
        G().Frames(kRestFrames);
        EXPECT_EQ(G().Room(), r.room);
        EXPECT_TRUE(On(MarkerTo(r.marker))) << "the token walked off" << Where();
        EXPECT_EQ(G().Errors(m_errors), "");
    }
}

}  // namespace
