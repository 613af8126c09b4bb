// Enemies and stage objects met by key presses where their scripts take
// ways no other walk takes: a stingray of stage 14 let out by its spawner
// through a free path marker, and stage 38's thrill-neck in a cannon aimed
// sideways; stage 14's stingrays in view, stage 22's jellibonz in turns, and
// a platform and a cannon under a marker neither takes; stage 31's damaging
// shooter firing on its twelfth frame, and the alter markers of stage 15's
// first bonus room turning its walker round and sending it on; stage 12's
// pushed enemy sounding its steps; stage 14's slower stingrays in view;
// the hop sound of stage 12's first bonus room's hoppers and the leap of its
// attack jumper off its ledge; the climbing sound of stage 24's slow dropper.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using kwl::Val;

// The keys of the default controls.
constexpr int kRight = 39;

class EnemyRows : public gametest::StagePlay {
protected:
    // Whether the game started the sound in the frame just stepped.
    static bool Started(int32_t sound) {
        const gametest::StartedVoices& s = gametest::Started();
        for (const auto& start : s.recent) {
            if (start.frame == s.frame && start.voice.assetId == uint32_t(sound)) return true;
        }
        return false;
    }
};

// Stage 14's first spawner, walked into from the start, lets out its
// stingrays one by one at its release point on the kill plane, each with
// the spawner's leap (to the left, one pixel a step, a rise of 3.25). The
// free path marker laid over that point is taken by the first of them to
// meet it: that one leaps as the marker sets it, to the right, two pixels a
// step, with a rise of 3.24, and keeps leaping; the marker is used up and
// the stingrays after it keep the spawner's leap.
TEST_F(EnemyRows, AStingrayLetOutThroughAFreePathMarkerLeapsAsTheMarkerSets) {
    EnterAfresh(a::s14);
    if (HasFatalFailure()) return;
    ASSERT_EQ(All(a::kMarkerFreePath).size(), 1u) << "the stage holds no free path marker";
    const Val marker = All(a::kMarkerFreePath)[0];
    const double pointX = V(marker, bbox_left) + 8;
    Val spawner(-4);
    for (const Val& each : All(a::oSpawnThings)) {
        if (V(each, bbox_left) <= pointX && V(each, bbox_right) >= pointX) spawner = each;
    }
    ASSERT_GE(ToReal(spawner), 0) << "no spawner releases under the marker";
    std::vector<double> before;
    for (const Val& ray : All(a::oRaybow)) before.push_back(ToReal(ray));
    auto isNew = [&](const Val& ray) { return std::find(before.begin(), before.end(), ToReal(ray)) == before.end(); };

    struct Leap {
        double directionH, distanceH, directionV, distanceV;
    };
    auto leapOf = [&](const Val& ray) {
        return Leap{V(ray, direction_H), V(ray, distance_H), V(ray, direction_V), V(ray, distance_V)};
    };
    auto is = [](const Leap& l, const Leap& want) {
        return l.directionH == want.directionH && l.distanceH == want.distanceH && l.directionV == want.directionV &&
               std::abs(l.distanceV - want.distanceV) < 1e-9;
    };
    const Leap spawners{-1, 1, -1, 3.25}, markers{1, 2, -1, 3.24};

    Val taker(-4);
    std::vector<double> released;
    Down(kRight);
    const bool took = Until([&] {
        if (Of(x) > V(spawner, bbox_right) + 40) Up(kRight);
        for (const Val& ray : All(a::oRaybow)) {
            if (!isNew(ray)) continue;
            if (std::find(released.begin(), released.end(), ToReal(ray)) == released.end()) {
                released.push_back(ToReal(ray));
            }
            if (is(leapOf(ray), markers)) taker = ray;
        }
        return ToReal(taker) >= 0;
    }, 400);
    Up(kRight);
    ASSERT_TRUE(took) << released.size() << " stingrays let out, none took the marker's leap" << PlayAt(m_errors);
    EXPECT_FALSE(IsTrue(F().Call(fn::instance_exists, marker))) << "the marker was not used up";
    // It leaps on as the marker set it: two pixels a step to the right.
    // The leap it was on goes on; from its next landing it leaps as the
    // marker set it: two pixels a step to the right, rising at 3.24.
    ASSERT_TRUE(Until([&] { return V(taker, speed_H) != -1; }, 300)) << "the stingray never landed" << PlayAt(m_errors);
    ASSERT_TRUE(Until([&] { return V(taker, speed_H) == 2; }, 30)) << "the stingray does not leap as the marker set it";
    EXPECT_NEAR(V(taker, speed_V), -3.24, 1e-9);
    EXPECT_TRUE(is(leapOf(taker), markers)) << "the stingray lost the marker's leap";
    const double fromX = V(taker, x);
    G().Frames(5);
    EXPECT_NEAR(V(taker, x) - fromX, 10, 1e-9);
    // The next stingray let out keeps the spawner's leap.
    const size_t known = released.size();
    Val next(-4);
    ASSERT_TRUE(Until([&] {
        for (const Val& ray : All(a::oRaybow)) {
            if (isNew(ray) && std::find(released.begin(), released.end(), ToReal(ray)) == released.end()) next = ray;
        }
        return ToReal(next) >= 0;
    }, 120)) << "the spawner let out no stingray after it";
    G().Frames(3);
    EXPECT_TRUE(is(leapOf(next), spawners)) << "the stingray after the marker's lost the spawner's leap";
    EXPECT_GT(released.size() + 1, known);
    EXPECT_EQ(G().Errors(m_errors), "");
}


// Stage 38 from its start: the thrill-neck hung behind the start drops into
// the cannon under it, which is aimed left. It is held there aimed left, in
// its look for a sideways aim, and is fired out to the left, level, in its
// look for a sideways flight.
TEST_F(EnemyRows, AThrillNeckInACannonAimedSidewaysIsHeldAndFiredInItsSidewaysLooks) {
    constexpr double kHeldLook = 4, kSidewaysFlightLook = 5, kShotSpeed = 2.65;
    EnterAfresh(a::s38);
    if (HasFatalFailure()) return;
    Val cannon(-4), rider(-4);
    const bool in = Until([&] {
        for (auto each : F().With(Obj(a::oThrillNeckCannon))) {
            (void)each;
            const Val held = F().self[state_CANNON_ID];
            if (IsTrue(F().Call(fn::instance_exists, held)) && ToReal(F().Of(held)[fire_Direction_V]) == 0) {
                rider = F().self[id];
                cannon = held;
            }
        }
        return ToReal(rider) >= 0;
    }, 200);
    ASSERT_TRUE(in) << "no thrill-neck dropped into a cannon aimed sideways" << PlayAt(m_errors);
    ASSERT_EQ(V(cannon, fire_Direction_H), -1) << "the cannon is not aimed left";
    // Held, pulled in and still, in the look for a sideways aim.
    int held = 0;
    const bool fired = Until([&] {
        if (V(rider, pause_Action2) != 0) return true;
        if (V(rider, speed_H) == 0 && V(rider, speed_V) == 0 && V(rider, x) == V(cannon, x)) {
            ++held;
            EXPECT_EQ(V(rider, poseVariant), kHeldLook) << "held " << held << " frames";
        }
        return false;
    }, 120);
    ASSERT_TRUE(fired) << "the cannon never fired the thrill-neck" << PlayAt(m_errors);
    EXPECT_GT(held, 10) << "the thrill-neck was not held";
    EXPECT_EQ(V(rider, speed_H), -kShotSpeed) << "the thrill-neck was not shot out to the left";
    EXPECT_EQ(V(rider, speed_V), 0) << "the shot was not level";
    const double fromX = V(rider, x);
    G().Frames(2);
    EXPECT_EQ(V(rider, poseVariant), kSidewaysFlightLook) << "not the look of a sideways flight";
    EXPECT_NEAR(fromX - V(rider, x), 2 * kShotSpeed, 0.01);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 14 walked from the start to the release point of the spawner on
// the floor past the start (200 to its right): its stingrays, let out on
// the kill plane under the ground, leap at 4.25 high enough to come up into
// the bottom of the walker's view, drawn in front of the ground, and fall
// back out of it.
TEST_F(EnemyRows, Stage14sStingraysLeapUpIntoTheWalkersView) {
    EnterAfresh(a::s14);
    if (HasFatalFailure()) return;
    std::vector<double> before;
    for (const Val& ray : All(a::oRaybow)) before.push_back(ToReal(ray));
    auto isNew = [&](const Val& ray) { return std::find(before.begin(), before.end(), ToReal(ray)) == before.end(); };
    auto inView = [&](const Val& ray) {
        return V(ray, x) >= ToReal(F().global[g::view_X]) && V(ray, x) <= ToReal(F().global[g::view_X2]) &&
               V(ray, y) >= ToReal(F().global[g::view_Y]) && V(ray, y) < ToReal(F().global[g::view_Y2]);
    };
    Val seen(-4);
    Down(kRight);
    const bool rose = Until([&] {
        if (Of(x) > 600) Up(kRight);
        for (const Val& ray : All(a::oRaybow)) {
            if (isNew(ray) && V(ray, distance_V) == 4.25 && inView(ray)) seen = ray;
        }
        return ToReal(seen) >= 0;
    }, 400);
    Up(kRight);
    ASSERT_TRUE(rose) << "no stingray let out came up into the view" << PlayAt(m_errors);
    EXPECT_LT(V(seen, y), ToReal(F().global[g::room_KillPlane]) - 40) << "not above the room's bottom";
    // Drawn in front of the room's objects, so in front of the ground too.
    EXPECT_LT(V(seen, depth), ToReal(F().global[g::layer_Objects]));
    EXPECT_TRUE(Until([&] { return !IsTrue(F().Call(fn::instance_exists, seen)) || !inView(seen); }, 200))
        << "the stingray stayed in view";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 22, walked into its jellibonz event from the start: its two
// jellibonz are of the two groups (the one on the front objects layer and
// the one behind it), so the swaps bring them out in turns: at each swap
// one comes out while the other goes away.
TEST_F(EnemyRows, Stage22sTwoJellibonzComeOutInTurns) {
    EnterAfreshOnFoot(a::s22);
    if (HasFatalFailure()) return;
    const Val event = All(a::oEvent_s22_Jellibonz).at(0);
    const Val front = All(a::kJellibonzB).at(0);
    Val back(-4);
    for (const Val& each : All(a::oJellibonz)) {
        if (Eq(F().Of(each)[object_index], Obj(a::oJellibonz))) back = each;
    }
    ASSERT_GE(ToReal(back), 0) << "the stage holds no jellibonz of the first kind";
    EXPECT_TRUE(IsTrue(F().Of(front)[bonzCycle])) << "the front one is not of the front group";
    EXPECT_FALSE(IsTrue(F().Of(back)[bonzCycle])) << "the one behind is not of the group behind";
    Down(kRight);
    const bool met = Until([&] { return V(event, isActive) == 1; }, 600);
    Up(kRight);
    ASSERT_TRUE(met) << "the walk never met the event" << PlayAt(m_errors);
    // Over two swaps each comes out once, and never both at once.
    bool frontOut = false, backOut = false, both = false;
    Until([&] {
        const bool f = V(front, isActive) == 1, b = V(back, isActive) == 1;
        frontOut |= f;
        backOut |= b;
        both |= f && b;
        return frontOut && backOut;
    }, 300);
    EXPECT_TRUE(frontOut) << "the front jellibonz never came out";
    EXPECT_TRUE(backOut) << "the jellibonz behind never came out";
    EXPECT_FALSE(both) << "both were out at once";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 44's bonus room, walked from its start: past the platforms dressed
// by their markers hangs one under a pattern marker, and past the cannons
// one more cannon under another. Neither takes a pattern marker: both
// markers stay in the room, the platform keeps still where it hangs with
// none of a path's settings, and the cannon keeps the aim and reach of the
// cannon beside it that only an angle marker dressed (the defaults).
TEST_F(EnemyRows, APlatformAndACannonUnderAMarkerTheyDoNotTakeLeaveItAndKeepTheirOwnSettings) {
    EnterAfresh(a::s44b1);
    if (HasFatalFailure()) return;
    auto at = [&](int32_t object, double px) {
        for (const Val& e : All(object)) {
            if (std::abs(V(e, xstart) - px) < 1) return e;
        }
        return Val(-4);
    };
    const Val platform = at(a::oPlatform_Move, 620);
    ASSERT_GE(ToReal(platform), 0) << "no platform under the pattern marker";
    bool still = true;
    Down(kRight);
    const bool walked = Until([&] {
        still = still && V(platform, x) == 620 && V(platform, y) == 540;
        return Of(x) > 700;
    }, 600);
    Up(kRight);
    ASSERT_TRUE(walked) << "the walk never came near the cannons" << PlayAt(m_errors);
    EXPECT_EQ(All(a::kMarkerPattern).size(), 2u) << "a pattern marker was used up";
    EXPECT_TRUE(still) << "the platform moved";
    EXPECT_EQ(V(platform, saved_Direction_H), 0);
    EXPECT_EQ(V(platform, saved_Distance_H), 0);
    EXPECT_EQ(V(platform, saved_Direction_V), 0);
    EXPECT_EQ(V(platform, saved_Distance_V), 0);
    const Val cannon = at(a::pCannon, 1100), plain = at(a::pCannon, 860);
    ASSERT_GE(ToReal(cannon), 0) << "no cannon under the pattern marker";
    ASSERT_GE(ToReal(plain), 0) << "no cannon dressed by the angle marker";
    EXPECT_EQ(V(cannon, angle_Start), 360);
    EXPECT_EQ(V(cannon, angle_Direction), 1);
    EXPECT_EQ(V(cannon, fire_Distance), V(plain, fire_Distance));
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 38's first bonus room, walked from the start into the pool ahead:
// the walker swims, and at the pool's near end meets the path marker of its
// current. The swimmer is carried on to the right in the cinematic, at the
// path's full 1.45 a step: the player's reset as it takes the marker ends
// its swim before the current's halving for a swimmer is asked, so that
// halving never comes. The marker, whose room gives it a destroy delay of
// a second, is not used up at once: it waits, marked as waiting, and its
// own alarm removes it a second later, while the swimmer is still carried.
// It swims on in the current, and the finish marker at the far end lets it
// go.
TEST_F(EnemyRows, ASwimmerMeetingThePoolsCurrentIsCarriedAcrossAtThePathsSpeed) {
    EnterAfreshOnFoot(a::s38b1);
    if (HasFatalFailure()) return;
    ASSERT_EQ(All(a::kMarkerPathH).size(), 1u) << "the pool has no current";
    ASSERT_EQ(All(a::oMovement_Finish).size(), 1u) << "the current has no end";
    const Val finish = All(a::oMovement_Finish)[0];
    const double finishLeft = V(finish, bbox_left);
    bool swam = false;
    Down(kRight);
    const bool took = Until([&] {
        if (IsTrue(F().global[g::cutscene])) return true;
        swam = swam || Of(baseState) == 34;
        return false;
    }, 400);
    ASSERT_TRUE(took) << "the walk never met the current" << PlayAt(m_errors);
    EXPECT_TRUE(swam) << "the walker was not swimming when it met the current";
    ASSERT_EQ(All(a::kMarkerPathH).size(), 1u) << "the path marker went at once, not after its delay";
    const Val current = All(a::kMarkerPathH)[0];
    EXPECT_EQ(V(current, destroyDelay), 9999) << "the path marker is not waiting out its delay";
    EXPECT_EQ(Of(speed_H), 1.45);
    EXPECT_EQ(Of(accel_Run), 0);
    // Carried: still swimming, at the path's speed, until the finish. The
    // marker's alarm of 60 is set in the begin step of the frame that took
    // the swimmer and counts that frame, so it goes 59 frames later.
    double least = 1e9, most = -1e9;
    bool swimming = true;
    int frames = 0, waited = -1;
    const bool let = Until([&] {
        ++frames;
        if (waited < 0 && !IsTrue(F().Call(fn::instance_exists, current))) waited = frames;
        if (!IsTrue(F().global[g::cutscene])) return true;
        least = std::min(least, Of(speed_H));
        most = std::max(most, Of(speed_H));
        swimming = swimming && Of(baseState) == 34;
        return false;
    }, 300);
    Up(kRight);
    ASSERT_TRUE(let) << "the current never let the swimmer go" << PlayAt(m_errors);
    EXPECT_EQ(waited, 59) << "the path marker did not go when its delay ran out";
    EXPECT_LT(waited, frames) << "the path marker outlasted the carry";
    EXPECT_EQ(least, 1.45);
    EXPECT_EQ(most, 1.45);
    EXPECT_TRUE(swimming) << "the swimmer left the water in the current";
    EXPECT_FALSE(IsTrue(F().Call(fn::instance_exists, finish))) << "the finish marker was not used up";
    EXPECT_GE(Of(x), finishLeft - 32) << "let go short of the finish";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace

// Stage 31 walked from the start to the damaging shooter on its floor far
// on, facing the walker. In view, it plays its firing animation, sounding
// as the animation leaves its first, eighth and eleventh frames; its shot
// leaves on the twelfth frame, in front of it, from 18 px before its face,
// and flies on at the shooter's speed towards the walker. It fires again
// with each run of the animation.
TEST_F(EnemyRows, Stage31sDamagingShooterFiresOnItsTwelfthFrameAndSounds) {
    EnterAfresh(a::s31);
    if (HasFatalFailure()) return;
    Down(kRight);
    Val shooter(-4);
    const bool met = Until([&] {
        if (Of(x) > 700) Up(kRight);
        if (ToReal(shooter) < 0 && !All(a::kDamagingShooterB).empty()) shooter = All(a::kDamagingShooterB)[0];
        return ToReal(shooter) >= 0 && V(shooter, pause_Action3) > 0;
    }, 600);
    Up(kRight);
    ASSERT_TRUE(met) << "the walk never set the shooter firing" << PlayAt(m_errors);
    EXPECT_EQ(V(shooter, object_Direction), -1) << "the shooter does not face the walker";
    bool heard0 = false, heard7 = false, heard10 = false;
    double firedOn = -1;
    const size_t before = All(a::kNoBonusC).size();
    const bool fired = Until([&] {
        heard0 |= gametest::Sounding(a::kSoundShooterFrame0);
        heard7 |= gametest::Sounding(a::kSoundShooterFrame7);
        heard10 |= gametest::Sounding(a::kSoundShooterFrame10);
        if (All(a::kNoBonusC).size() > before) firedOn = V(shooter, image_index);
        return firedOn >= 0;
    }, 60);
    ASSERT_TRUE(fired) << "the shooter never fired" << PlayAt(m_errors);
    EXPECT_EQ(firedOn, 11) << "the shot left on another frame";
    const Val shot = All(a::kNoBonusC).back();
    EXPECT_NEAR(V(shot, x), V(shooter, x) - 18, 2) << "the shot did not leave from before the shooter's face";
    EXPECT_LT(V(shot, depth), V(shooter, depth)) << "the shot is drawn behind the shooter";
    const double from = V(shot, x);
    // The sounds run every second frame: the eleventh frame's may come with
    // the next run.
    heard10 = heard10 || Until([&] { return gametest::Sounding(a::kSoundShooterFrame10); }, 4);
    EXPECT_TRUE(heard0) << "no sound as the first frame was left";
    EXPECT_TRUE(heard7) << "no sound as the eighth frame was left";
    EXPECT_TRUE(heard10) << "no sound as the eleventh frame was left";
    G().Frames(10);
    EXPECT_LT(V(shot, x), from - 10) << "the shot does not fly towards the walker";
    EXPECT_TRUE(Until([&] { return All(a::kNoBonusC).size() > before + 1; }, 60)) << "the shooter fired once only";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 15's first bonus room, walked from its start: the harmless walker
// ahead walks towards the player. The first alter marker on the way turns
// its speed round: walking against its facing, it comes no nearer, turning
// over and over on the spot. The second marker sends it on the way it goes
// at twice its own speed, in whichever way its last turn leaves it facing.
// Each marker goes once walked through.
TEST_F(EnemyRows, TheAlterMarkersOfStage15sFirstBonusRoomTurnTheWalkerAndSendItOnAtTwiceItsSpeed) {
    EnterAfreshOnFoot(a::s15b1);
    if (HasFatalFailure()) return;
    ASSERT_EQ(All(a::kEnemyNoSplash).size(), 1u) << "the room holds no walker";
    std::vector<Val> markers = All(a::oAlterEnemy);
    ASSERT_EQ(markers.size(), 2u) << "the room holds no two alter markers";
    std::sort(markers.begin(), markers.end(), [&](const Val& l, const Val& r) { return V(l, x) < V(r, x); });
    const Val walker = All(a::kEnemyNoSplash)[0];
    const double speed = V(walker, move_Speed);
    ASSERT_GT(speed, 0);
    EXPECT_EQ(V(walker, object_Direction), -1) << "the walker does not face the player";
    const double x0 = V(walker, x);
    G().Frames(2);
    EXPECT_NEAR(V(walker, x), x0 - 2 * speed, 0.01) << "the walker does not walk towards the player";
    auto gone = [&](const Val& marker) { return !IsTrue(F().Call(fn::instance_exists, marker)); };

    Down(kRight);
    const bool first = Until([&] { return gone(markers[0]); }, 120);
    ASSERT_TRUE(first) << "the walk never took the first marker" << PlayAt(m_errors);
    EXPECT_EQ(V(walker, move_Speed), -speed) << "the first marker did not turn the walker's speed round";
    EXPECT_FALSE(gone(markers[1]));
    const double x1 = V(walker, x);
    double nearest = x1;
    const bool second = Until([&] {
        nearest = std::min(nearest, V(walker, x));
        return gone(markers[1]);
    }, 120);
    Up(kRight);
    ASSERT_TRUE(second) << "the walk never took the second marker" << PlayAt(m_errors);
    EXPECT_GE(nearest, x1 - speed) << "the turned walker still came on towards the player";
    EXPECT_EQ(V(walker, move_Speed), 2 * speed) << "the second marker did not send it on at twice its speed";
    // Once its turn is over it walks on at the new speed.
    ASSERT_TRUE(Until([&] { return V(walker, isTurning) == 0; }, 20));
    const double x2 = V(walker, x);
    G().Frames(5);
    EXPECT_NEAR(std::abs(V(walker, x) - x2), 10 * speed, 0.5) << "the walker does not walk at twice its speed";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 12, walked up to: the pushed enemy ahead, which cannot die, runs
// along the floor, its walk playing. Its step sounds start in turn, one as the walk leaves
// its first frame and the other as it leaves its fourth.
TEST_F(EnemyRows, Stage12sPushedEnemySoundsItsStepsAsItsWalkLeavesItsFirstAndFourthFrames) {
    EnterAfreshOnFoot(a::s12);
    if (HasFatalFailure()) return;
    Down(kRight);
    const bool inPlay = Until([&] { return Of(x) > 440 && !All(a::kPushedEnemy).empty(); }, 300);
    Up(kRight);
    ASSERT_TRUE(inPlay) << "the stage holds no pushed enemy in play" << PlayAt(m_errors);
    const Val pushed = All(a::kPushedEnemy)[0];
    // Placed in the stage, it has come out of its room start as one that
    // cannot die.
    EXPECT_FALSE(IsTrue(F().Of(pushed)[canDie])) << "the stage's pushed enemy can die";
    // The sounds the game started in the frame just stepped.
    auto started = [](int32_t sound) {
        const gametest::StartedVoices& s = gametest::Started();
        for (const auto& start : s.recent) {
            if (start.frame == s.frame && start.voice.assetId == uint32_t(sound)) return true;
        }
        return false;
    };
    // Which step, and the frame of the walk it was on before the frame that
    // started it: running fast, the walk can pass two frames in one step.
    std::vector<std::pair<int, int>> steps;
    for (int i = 0; i < 140; ++i) {
        const int before = int(V(pushed, last_Frame));
        G().Frames(1);
        if (started(a::kSoundPushedStepA)) steps.push_back({1, before});
        if (started(a::kSoundPushedStepB)) steps.push_back({2, before});
    }
    ASSERT_GE(steps.size(), 3u) << "the pushed enemy hardly stepped";
    int kinds[3] = {0, 0, 0};
    for (size_t k = 0; k < steps.size(); ++k) {
        // The first step comes as frame 0 is left, the second as frame 3 is.
        EXPECT_EQ(steps[k].second, steps[k].first == 1 ? 0 : 3) << "step " << k;
        ++kinds[steps[k].first];
    }
    EXPECT_GT(kinds[1], 0) << "no first step";
    EXPECT_GT(kinds[2], 0) << "no second step";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 14 walked from the start just past its first spawner: the slower
// stingrays it lets out on the kill plane, under the ground, leap at 3.25
// up into the walker's view, whole, below the ground's top, and fall back
// out of it.
TEST_F(EnemyRows, Stage14sSlowerStingraysLeapWholeIntoTheWalkersView) {
    EnterAfresh(a::s14);
    if (HasFatalFailure()) return;
    std::vector<double> before;
    for (const Val& ray : All(a::oRaybow)) before.push_back(ToReal(ray));
    auto isNew = [&](const Val& ray) { return std::find(before.begin(), before.end(), ToReal(ray)) == before.end(); };
    auto wholeInView = [&](const Val& ray) {
        return V(ray, x) >= ToReal(F().global[g::view_X]) && V(ray, x) <= ToReal(F().global[g::view_X2]) &&
               V(ray, y) >= ToReal(F().global[g::view_Y]) && V(ray, bbox_bottom) < ToReal(F().global[g::view_Y2]);
    };
    Val seen(-4);
    Down(kRight);
    const bool rose = Until([&] {
        if (Of(x) > 240) Up(kRight);
        for (const Val& ray : All(a::oRaybow)) {
            if (isNew(ray) && V(ray, distance_V) == 3.25 && wholeInView(ray)) seen = ray;
        }
        return ToReal(seen) >= 0;
    }, 400);
    Up(kRight);
    ASSERT_TRUE(rose) << "no slower stingray let out came whole into the view" << PlayAt(m_errors);
    EXPECT_GT(V(seen, y), Of(bbox_bottom)) << "the stingray leapt out of the ground";
    EXPECT_LT(V(seen, depth), ToReal(F().global[g::layer_Objects])) << "the stingray is drawn behind the ground";
    EXPECT_TRUE(Until([&] {
        return !IsTrue(F().Call(fn::instance_exists, seen)) || V(seen, y) >= ToReal(F().global[g::view_Y2]);
    }, 200)) << "the stingray stayed in view";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 12's first bonus room, walked into: its two hoppers come into play
// standing, hopping over and over in their standing pose, and each hop's
// sound starts as the hop leaves its first frame, away from the player.
TEST_F(EnemyRows, Stage12sBonusRoomHoppersSoundEachHopAsItLeavesItsFirstFrame) {
    EnterAfreshOnFoot(a::s12b1);
    if (HasFatalFailure()) return;
    Down(kRight);
    // The hoppers on the floor far on, not the one the platform before them
    // carries.
    Val hopper(-4);
    const bool inPlay = Until([&] {
        for (const Val& each : All(a::kHopper)) {
            if (V(each, x) >= 900 && V(each, sprite_index) == a::kSpriteHopperHop) hopper = each;
        }
        return ToReal(hopper) >= 0;
    }, 400);
    Up(kRight);
    ASSERT_TRUE(inPlay) << "no hopper came into play hopping" << PlayAt(m_errors);
    // Each sound is some hopper's, in its hop, leaving its first frame.
    int hops = 0;
    for (int i = 0; i < 120; ++i) {
        const std::vector<Val> hoppers = All(a::kHopper);
        std::vector<std::pair<double, int>> before;
        for (const Val& each : hoppers) before.push_back({V(each, sprite_index), int(V(each, last_Frame))});
        G().Frames(1);
        if (!Started(a::kSoundHopperHop)) continue;
        ++hops;
        bool leftFirst = false;
        for (size_t k = 0; k < hoppers.size(); ++k) {
            const bool hopping = before[k].first == a::kSpriteHopperHop && V(hoppers[k], sprite_index) == a::kSpriteHopperHop;
            leftFirst = leftFirst || (hopping && before[k].second == 0 && int(V(hoppers[k], last_Frame)) != 0);
        }
        EXPECT_TRUE(leftFirst) << "a hop sounded with no hop leaving its first frame, step " << i;
    }
    // The hop plays four frames at a quarter of a frame a step: a hop in
    // sixteen steps.
    EXPECT_GE(hops, 5) << "the hoppers hardly sounded their hops";
    EXPECT_GT(V(hopper, x), Of(x) + 160) << "the hopper was not away from the player";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 12's first bonus room: the attack jumper on the ledge past the
// hoppers comes into play as the player walks up. It hops; its take-off
// ends back on the ledge, so its hang holds there, on the ground, while its
// path takes it on along the ledge. Off the ledge's end, in the air, the
// hang runs out and it leaps, with the leap's sound, heard not before.
TEST_F(EnemyRows, Stage12sBonusRoomAttackJumperLeapsOnceItsHangRunsOutInTheAir) {
    constexpr double kLedgeRight = 1088;
    EnterAfreshOnFoot(a::s12b1);
    if (HasFatalFailure()) return;
    Down(kRight);
    Val jumper(-4);
    const bool inPlay = Until([&] {
        const std::vector<Val> found = All(a::kAttackJumper);
        if (!found.empty() && IsTrue(F().Of(found[0])[isSpawned])) jumper = found[0];
        return ToReal(jumper) >= 0;
    }, 400);
    Up(kRight);
    ASSERT_TRUE(inPlay) << "the attack jumper never came into play" << PlayAt(m_errors);
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(jumper)[isAttacking]) && IsTrue(F().Of(jumper)[onGround]); }, 200))
        << "the take-off never ended on the ledge" << PlayAt(m_errors);
    const double hang = V(jumper, pause_Action2);
    EXPECT_GT(hang, 0) << "the hang ran out with the take-off";
    bool leapt = false;
    for (int i = 0; i < 200 && !leapt; ++i) {
        const bool grounded = IsTrue(F().Of(jumper)[onGround]);
        G().Frames(1);
        const bool leapSound = gametest::Sounding(a::kSoundAttackJumpLeap);
        if (IsTrue(F().Of(jumper)[isAttacking])) {
            EXPECT_FALSE(leapSound) << "the leap's sound before the leap, step " << i;
            if (grounded) EXPECT_EQ(V(jumper, pause_Action2), hang) << "the hang ran on the ground, step " << i;
            continue;
        }
        leapt = true;
        EXPECT_FALSE(grounded) << "it leapt from the ground";
        EXPECT_GT(V(jumper, bbox_left), kLedgeRight) << "it leapt before it was off the ledge";
        EXPECT_EQ(V(jumper, pause_Action2), 0);
        // Its jump's power, less a frame's fall.
        EXPECT_NEAR(V(jumper, speed_V), V(jumper, power_Jump), 0.3) << "it did not leap at its jump's power";
        EXPECT_TRUE(leapSound) << "the leap came without its sound";
    }
    EXPECT_TRUE(leapt) << "the attack jumper never leapt; it is at " << V(jumper, x) << "," << V(jumper, y)
                       << PlayAt(m_errors);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 24's slow dropper, in view from the start, sinks on its thread and
// waits; climbing back up it plays its climb, the climbing minigame's climb,
// and the climbing sound starts as the climb leaves its second and its
// fourth frame, never while it sinks or waits. In every pose its picture
// and its box stand round its x, so none stands 8 px off another.
TEST_F(EnemyRows, Stage24sSlowDropperSoundsItsClimbOnItsSecondAndFourthFrames) {
    EnterAfresh(a::s24);
    if (HasFatalFailure()) return;
    ASSERT_FALSE(All(a::kChosenDropperA).empty()) << "stage 24 holds no slow dropper";
    const Val dropper = All(a::kChosenDropperA)[0];
    std::vector<int> left;
    double climbedFrom = -1, top = 0;
    int offCentre = 0;
    for (int i = 0; i < 600; ++i) {
        const double sprite = V(dropper, sprite_index);
        const bool climbing = sprite == a::kSpriteMinigame3DuckPose42;
        const double at = V(dropper, x);
        const double picture = at - ToReal(F().Call(fn::sprite_get_xoffset, F().Of(dropper)[sprite_index]));
        if (offCentre < 3 && (V(dropper, bbox_left) != at - 8 || V(dropper, bbox_right) != at + 8 || picture != at - 8)) {
            ++offCentre;
            ADD_FAILURE() << "step " << i << ", sprite " << sprite << ": the box spans " << V(dropper, bbox_left)
                          << " to " << V(dropper, bbox_right) << " and the picture starts at " << picture
                          << ", about x " << at;
        }
        const int before = int(V(dropper, last_Frame));
        const double y0 = V(dropper, y);
        G().Frames(1);
        if (climbing && climbedFrom < 0) climbedFrom = y0;
        if (climbing) top = V(dropper, y);
        if (!Started(a::kClimbSound)) continue;
        EXPECT_TRUE(climbing) << "the climbing sound came with the dropper not climbing, step " << i;
        left.push_back(before);
    }
    ASSERT_GE(climbedFrom, 0) << "the slow dropper never climbed" << PlayAt(m_errors);
    EXPECT_LT(top, climbedFrom - 50) << "the climb did not take it back up its thread";
    ASSERT_GE(left.size(), 4u) << "the climb hardly sounded";
    int second = 0, fourth = 0;
    for (int frame : left) {
        EXPECT_TRUE(frame == 1 || frame == 3) << "the climb sounded leaving frame " << frame;
        second += frame == 1;
        fourth += frame == 3;
    }
    EXPECT_GT(second, 0);
    EXPECT_GT(fourth, 0);
    EXPECT_EQ(G().Errors(m_errors), "");
}
