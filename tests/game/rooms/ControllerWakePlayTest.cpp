// Placed controllers that must step every frame wherever the view is, played
// by the keyboard with the view far right of where they stand: the second
// boss's opening, walked away from while it plays, goes on through its
// scenes to the warp into the fight room, and its second weather zone goes
// on easing the rain down to its calm meanwhile.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/bosses/encounters/Boss2Opening.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The view's left edge at the room's right end, less a little.
constexpr double kViewAtTheRightEnd = 900;

class ControllerWake : public boss2::OpeningPlay {
protected:
    double ViewX() { return ToReal(F().global[g::view_X]); }
};

// Once the opening's second weather has come (the guide's hover, frame 510
// of scene 2), the player walks on to the room's right wall and stays
// there, the view at the room's right end. The opening goes on without the
// player: the ship drops, crashes, catches its pieces and lifts off, and
// the warp takes the players into the fight room; before it, the second
// zone has eased the first zone's heavy rain down to its own, 20. A
// director or zone that the stage manager puts to sleep once the view is
// far from it holds the opening where it was and the rain as it was.
TEST_F(ControllerWake, TheSecondBossOpeningGoesOnToTheFightWithThePlayerAtTheRoomsRightEnd) {
    constexpr double kSecondWeatherAt = 510, kCalmRain = 20;
    const Val opening = IntoTheOpening();
    if (HasFatalFailure() || HasFailure()) return;
    ASSERT_TRUE(Until([&] { return V(opening, scene) == 2 && V(opening, scene_Time) > kSecondWeatherAt; }, 1200))
        << "the opening never reached its second weather" << PlayAt(m_errors);
    IO_OnKeyDown(kRightKey, 0, false);
    ASSERT_TRUE(Until([&] { return ViewX() >= kViewAtTheRightEnd; }, 600))
        << "the walk never took the view to the room's right end" << PlayAt(m_errors);
    bool farView = true;
    double rain = ToReal(F().global[g::weather_Rain]), lowest = rain;
    const bool warped = Until([&] {
        if (G().Room() != a::s18x) return true;
        farView = farView && ViewX() >= kViewAtTheRightEnd;
        lowest = std::min(lowest, ToReal(F().global[g::weather_Rain]));
        return false;
    }, 2000);
    const double stoppedIn = warped ? -1 : V(opening, scene);
    IO_OnKeyUp(kRightKey, 0);
    EXPECT_TRUE(farView) << "the view left the room's right end";
    EXPECT_LE(lowest, kCalmRain) << "the rain stayed at " << lowest;
    ASSERT_TRUE(warped) << "the opening stopped in scene " << stoppedIn << PlayAt(m_errors);
    EXPECT_TRUE(InRoom(a::s18, kRoomChangeFrames)) << "the opening's warp led elsewhere" << PlayAt(m_errors);
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
