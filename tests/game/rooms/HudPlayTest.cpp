// What a player hears and sees change in play: stage 18's music fade zone
// lowers the music as the player comes up towards its height, and the
// player's run into it stops the music and removes the zone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

KWL_BUILTIN(audio_sound_get_gain);
KWL_BUILTIN(audio_is_playing);

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

constexpr int kRightKey = 39;

class HudPlay : public gametest::StagePlay {
protected:
    // The music controller's audible track: its sound and the gain set on it.
    Val Audible() {
        const Val music = First(a::oMusic);
        return F().Of(music)[track][ToReal(F().global[g::music_Track])];
    }
    double Gain() { return ToReal(F().Call(audio_sound_get_gain, Audible())); }
    bool Playing() { return IsTrue(F().Call(audio_is_playing, Audible())); }
};

// The zone measures the player's height against its own: standing on the
// floor the music is lowered by the share of the zone's fade distance
// between them, a jump up towards its height lowers it further, and the run
// into the zone stops the music and takes the zone away.
TEST_F(HudPlay, StageEighteensFadeZoneLowersTheMusicAsThePlayerRisesAndTheRunIntoItStopsIt) {
    EnterStage(a::s18);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oMusicFader)) << "stage 18 holds no music fade zone";
    const Val zone = First(a::oMusicFader);
    ASSERT_TRUE(Playing()) << "stage 18 plays no music";
    const double full = Gain() / ToReal(F().global[g::music_Fade]);
    const double standing = (Of(y) - V(zone, y)) / V(zone, fadeDistance);
    ASSERT_GT(standing, 0.25);
    ASSERT_LT(standing, 1);
    EXPECT_NEAR(ToReal(F().global[g::music_Fade]), standing, 1e-6);
    const double heard = Gain();

    Down(kJumpKey);
    ASSERT_TRUE(Until([&] { return !OnGround(); }, 10)) << "the player did not jump" << PlayAt(m_errors);
    double lowest = heard;
    ASSERT_TRUE(Until([&] {
        lowest = std::min(lowest, Gain());
        return OnGround();
    }, 120)) << "the player never came down" << PlayAt(m_errors);
    Up(kJumpKey);
    EXPECT_LT(lowest, heard - 0.05 * full) << "the music did not fall as the player rose";
    G().Frames(2);
    EXPECT_NEAR(Gain(), heard, 1e-3) << "the music did not come back on the floor";

    Down(kRightKey);
    Until([&] { return !Exists(a::oMusicFader) || G().Room() != a::s18; }, 600);
    Up(kRightKey);
    ASSERT_EQ(G().Room(), a::s18) << "the player left the stage without meeting the zone";
    ASSERT_FALSE(Exists(a::oMusicFader)) << "the player never ran into the zone, at x " << Of(x) << PlayAt(m_errors);
    EXPECT_FALSE(Playing()) << "the touch did not stop the music";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
