// The second boss's two opening jumps, played by key presses through the
// real start-up on a new game, the first player alone: a walk right into
// the fight room's arena starts the encounter, and on into its first half,
// where the waiting boss comes into play, while the boss calls; then the
// player stands. The boss jumps on its long jump animation, and once that is
// well under way (its ninth frame) while it is not falling fast it is heard
// landing, once; at the animation's end it makes its second, smaller jump,
// and the fight begins.
#include <gtest/gtest.h>

#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

constexpr int kRight = 39;
constexpr int kRestFrames = 240;
constexpr int kRoomFrames = 600;
// The director's scenes: the call, the jumps, and the fight.
constexpr double kCallScene = 1;
constexpr double kJumpsScene = 2;
constexpr double kFightScene = 4;
// The frames the call lasts, and the jumps at most.
constexpr int kCallFrames = 160;
constexpr int kJumpsFrames = 200;
// The frame of the jump animation from which the landing is heard.
constexpr double kLandFrame = 8;
// Where the player waits, in the arena's first half.
constexpr double kWaitAt = 480;

class Boss2Jumps : public gametest::OwnGamePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    Val Boss() { return First(a::oCaptPipt); }
    Val Director() { return First(a::oCutscene_Boss2); }
    Val P() { return First(a::kPlayerOne); }
    bool Showing(int32_t sprite) { return V(Boss(), sprite_index) == sprite; }
};

TEST_F(Boss2Jumps, TheFirstJumpIsHeardLandingOnceOnItsLaterFramesBeforeTheSecondJump) {
    Start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(G().Enter(a::s18, 60)) << Where();
    ASSERT_TRUE(Until([&] { return TakesInput(); }, kRestFrames)) << Where();
    const Val director = Director();
    IO_OnKeyDown(kRight, 0, false);
    const bool entered = Until([&] { return V(director, isActive) >= 1; }, kRoomFrames);
    ASSERT_TRUE(entered) << "the walk never reached the arena" << Where();
    // On into the arena while the boss calls, until it is near enough to be
    // in play; then the player waits.
    const bool near = Until([&] { return V(P(), x) >= kWaitAt; }, kCallFrames);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(near) << "the walk on into the arena stopped" << Where();
    ASSERT_TRUE(Until([&] { return V(Boss(), isSpawned) == 1 && V(Boss(), visible) == 1; }, kCallFrames))
        << "the boss never came into play" << Where();
    ASSERT_TRUE(Until([&] { return V(director, scene) == kJumpsScene; }, kCallFrames + 10))
        << "the boss never jumped" << Where();
    EXPECT_EQ(V(director, scene) - 1, kCallScene);

    // Each frame of the jumps: when the landing is heard, and on which
    // sprite and frame the boss is then.
    int landings = 0;
    double landedOn = -1, landedAt = -1;
    bool secondJump = false, landedBeforeSecond = false;
    for (int n = 0; n < kJumpsFrames && V(director, scene) == kJumpsScene; ++n) {
        G().Frames(1);
        if (gametest::Sounding(a::kSoundCaptLand) && landings == 0) {
            ++landings;
            landedOn = V(Boss(), sprite_index);
            landedAt = V(Boss(), image_index);
            landedBeforeSecond = !secondJump;
        }
        if (Showing(a::kSpriteCaptSecondJump)) secondJump = true;
    }
    ASSERT_EQ(landings, 1) << "the first jump was never heard landing" << Where();
    EXPECT_TRUE(landedBeforeSecond) << "the landing came after the second jump";
    EXPECT_EQ(landedOn, a::kSpriteCaptJump);
    EXPECT_GE(landedAt, kLandFrame);
    EXPECT_TRUE(secondJump) << "the boss never made its second jump" << Where();
    ASSERT_TRUE(Until([&] { return V(director, scene) == kFightScene; }, 10)) << "the fight never began" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
