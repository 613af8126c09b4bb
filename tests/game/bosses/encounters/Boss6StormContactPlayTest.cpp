// The storm fight of stage 43 played by keys up to the chase, in its own
// program beside the whole encounter's, whose chase keeps the Ruzova avatar
// clear of the storm: here the avatar is steered into the storm's body.
#include "tests/game/bosses/encounters/Boss6Play.h"

namespace {

using namespace gametest::boss6;

// The Ruzova avatar's points in the chase, and the bar's frames a point.
constexpr double kAvatarHp = 7;
constexpr double kBarStep = 4;
// The frames after a hurt in which the storm does not hurt the avatar again.
constexpr int kAvatarPause = 60;

// In the chase, flown into the storm and held in it: the first contact costs
// the avatar one point, which its bar shows; held on in the storm it loses no
// more until its cool-down is over, and then the next contact costs another.
TEST_F(Boss6Encounter, EachFreshRunIntoTheStormInTheChaseCostsTheAvatarAPoint) {
    ASSERT_NO_FATAL_FAILURE(PlayToTheChase());
    EXPECT_EQ(V(Leader(), hp), kAvatarHp);
    EXPECT_EQ(Bar(kRowFrame, kAvatarBar), 0);
    // Steered at the storm's middle: across toward it, flapping while below it.
    m_drive = [this] {
        const Val lead = Leader();
        const Val storm = First(a::oVirazStorm);
        const double dx = V(storm, x) - V(lead, x);
        Hold(kRight, dx > kChaseZone);
        Hold(kLeft, dx < -kChaseZone);
        const Box st = BoxOf(storm);
        Flap(V(lead, y) > (st.top + st.bottom) / 2);
    };
    const auto points = [&] { return V(Leader(), hp); };
    ASSERT_NO_FATAL_FAILURE(Play({
        {"the avatar flies into the storm and loses a point", 600, [&] { return points() < kAvatarHp; },
         [&] {
             EXPECT_EQ(Scene(), 11);
             EXPECT_EQ(points(), kAvatarHp - 1);
             EXPECT_EQ(Bar(kRowFrame, kAvatarBar), kBarStep);
             EXPECT_EQ(V(Leader(), collisionPause), kAvatarPause);
         }},
    }));
    // Held in the storm through its cool-down, it loses nothing more.
    int touching = 0;
    for (int n = 0; n < kAvatarPause - 2; ++n) {
        m_drive();
        G().Frames(1);
        if (IsTrue(F().Call(fn::place_meeting, V(Leader(), x), V(Leader(), y), Obj(a::oVirazStorm)))) ++touching;
        ASSERT_EQ(points(), kAvatarHp - 1) << "a point lost within the cool-down, frame " << n;
    }
    EXPECT_GT(touching, 0) << "the avatar was not held in the storm";
    ASSERT_NO_FATAL_FAILURE(Play({
        {"the next contact after the cool-down costs another point", 600, [&] { return points() < kAvatarHp - 1; },
         [&] {
             EXPECT_EQ(points(), kAvatarHp - 2);
             EXPECT_EQ(Bar(kRowFrame, kAvatarBar), 2 * kBarStep);
         }},
    }));
    StopDriving();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
