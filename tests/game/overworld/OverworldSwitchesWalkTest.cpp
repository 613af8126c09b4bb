// The switches off the first map's climb and the maps beyond them, played
// by key presses alone through the real start-up. A save of file 0 with
// every stage cleared resumes on the first map; from the sixth stage's
// marker the up arrow climbs onto the switch to w5, and from the seventh
// stage's onto the switch to w6. Each map is entered from beyond its edge,
// over the switch back without setting it off, to the stage marker the way
// in ends at; the switch back leads to the first map, where the token comes
// in from above down to the marker it left from.
#include <gtest/gtest.h>

#include <functional>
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
// The intro's stage, whose marker starts the first map's climb.
constexpr int kIntroStage = 61;

class OverworldSwitchesWalk : public gametest::OwnGamePlay {
protected:
    Val Token() { return First(a::oOverworldPlayer); }
    std::string Where() {
        std::string at = " in room " + std::to_string(G().Room());
        const Val token = Token();
        if (IsTrue(F().Call(fn::instance_exists, token))) {
            at += ", token at " + std::to_string(V(token, x)) + "," + std::to_string(V(token, y));
        }
        return at + G().Errors(m_errors);
    }
    bool On(const Val& marker) {
        return Resting() && V(Token(), x) == V(marker, x) && V(Token(), y) == V(marker, y);
    }
    Val SwitchTo(int32_t room) {
        return Find(a::oOverworldSwitch, [&](const Val& s) { return Eq(F().Of(s)[target_Room], Rm(room)); });
    }
    // The marker the token stands on at (x, y), or no instance.
    Val At(double atX, double atY) {
        return Find(a::oOverworldPath_Marker, [&](const Val& m) { return V(m, x) == atX && V(m, y) == atY; });
    }
    Val SecretEnd() {
        return Find(a::oOverworldPath_Marker, [&](const Val& m) { return V(m, stage) == kNoStage; });
    }
    // Every stage cleared, with the eighth stage's secret exit, and the sun
    // gate opened; the token on the given stage's marker of the first map.
    std::string SunGateOpenedSave(int marker) {
        std::vector<int> cleared;
        for (int stage = 1; stage <= 100; ++stage) cleared.push_back(stage);
        const std::string save = ProgressSave(cleared, "0|-1", 1, marker);
        if (save.empty()) return save;
        return WithEntries(WithEntries(save, "stage_Clears", {{ClearIndex(8) + 1, "1"}}), "game_Events", {{kSunEvent, "1"}});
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

// Along the eighth stage's secret path to its end, from there down onto
// the switch to w5, in over w5's switch back to the thirty-sixth stage's
// marker, and back by the up arrow, in from below the first map up to the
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
    const Way ways[] = {{8, true, kDown, kUp, a::w5, a::s36}, {kIntroStage, false, kDown, kRight, a::w6, a::s44}};
    for (const Way& way : ways) {
        SCOPED_TRACE("to room " + std::to_string(way.map));
        ASSERT_EQ(OnTheFirstMap(SunGateOpenedSave(way.resumeAt)), "") << Where();
        if (way.secretPath) {
            Press(kRight);
            ASSERT_TRUE(Until([&] { return On(SecretEnd()); }, kRestFrames * 2)) << "walking the secret path" << Where();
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

}  // namespace
