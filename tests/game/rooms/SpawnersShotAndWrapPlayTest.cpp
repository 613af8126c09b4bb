// Stage pieces a player meets on the run from a room's start, played by key
// presses alone: the timed spawners of stage 14 and its third bonus room,
// which release stingrays from the kill plane once touched and leave at
// their series' end; stage 14's two floor spawners, whose groups end apart;
// the despawn zones ahead of stages 31 and 4's starts, each naming a whole
// kind, which send the room's bees away; stage 14's despawn zone, which has every stingray
// go at its next landing; stage 41's three projectile triggers, each
// holding its shot in the air until a walker touches it and then letting it
// fly, heard; and stage 42, whose sides wrap around, so that a walker
// leaving one side comes back at the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"
#include "tests/game/rooms/SpawnerPlay.h"

namespace {

namespace a = game::assets;
using gametest::Sounding;
using kwl::Val;

// No case reads pixels: the frames draw on Mesa's no-op driver. Set before
// main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

// The default controls: the arrows walk, Space jumps.
constexpr int kLeft = 37, kRight = 39;
// Frames a walk may take.
constexpr int kWalkFrames = 600;

class SpawnersPlay : public gametest::SpawnerPlay {
protected:
    std::string Where() override {
        return " at " + std::to_string(Of(x)) + "," + std::to_string(Of(y)) + " in room " + std::to_string(G().Room()) +
               G().Errors(m_errors);
    }
    // No checkpoint this case takes holds in the next: given up by the
    // pause menu's restart, as a player gives it up.
    void TearDown() override {
        EXPECT_EQ(StagesPlayGivenUp(), "") << Where();
        SpawnerPlay::TearDown();
    }
    // A walk with key held until the test holds, then let go; whether it held.
    bool WalkUntil(int key, const std::function<bool()>& test) {
        Down(key);
        const bool held = Until(test, kWalkFrames);
        Up(key);
        return held;
    }
};

// Stage 14's third bonus room and stage 14, walked from the start: the
// spawner on the floor ahead is touched, and the next frame a stingray
// rises from the kill plane at its release point (450 to its right, where
// it stands, 200 to its right), a time-out later the next. Stage 14's
// second floor spawner is walked to past the first, whose series is let
// run out on the way; the first one's series is played to its end, which
// takes the spawner away after its six.
TEST_F(SpawnersPlay, TheStagesSpawnersOnTheRunReleaseStingraysOnceTouched) {
    struct Case {
        int32_t room;
        size_t spawners, which;
        double spawnAhead;
        gametest::Release kind;
        bool toTheEnd;
    };
    // The bonus room first: the stages entered after it leave the game as
    // a stage leaves it, for the cases that come next.
    const Case cases[] = {{a::s14b3, 1, 0, 450, {2, 42, -1, 4}, false},
                          {a::s14, 4, 1, 200, gametest::kSlowRightward, false},
                          {a::s14, 4, 0, 0, gametest::kQuickLeftward, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("room " + std::to_string(c.room) + " spawner " + std::to_string(c.which + 1));
        EnterAfresh(c.room);
        if (HasFatalFailure()) return;
        const std::vector<Val> spawners = Spawners();
        ASSERT_EQ(spawners.size(), c.spawners);
        // The spawners short of it on the way are touched and their series
        // run out before the walk goes on, so that what is released next is
        // this one's alone.
        bool walked = true;
        for (size_t k = 0; k < c.which && walked; ++k) {
            walked = WalkUntil(kRight, [&] { return V(spawners[k], collisionPause) == 1; }) &&
                     Until([&] { return !Alive(spawners[k]); }, (gametest::kSeries + 1) * 48);
        }
        const Val spawner = spawners[c.which];
        // Each room's own: a room whose walk meets no spawner is told, and
        // the next room played.
        if (!walked || !WalkUntil(kRight, [&] { return V(spawner, collisionPause) == 1; })) {
            ADD_FAILURE() << "no walk touches the spawner" << Where();
            continue;
        }
        // The touch is seen the frame it comes; its release the next.
        const double released = Count(a::oRaybow);
        ExpectARelease(spawner, released, V(spawner, x) + c.spawnAhead, c.kind);
        if (HasFatalFailure()) return;
        G().Frames(int(c.kind.timeOut) - 2);
        EXPECT_EQ(Count(a::oRaybow), released + 1) << "the second stingray came early" << Where();
        ASSERT_TRUE(Until([&] { return Count(a::oRaybow) == released + 2; }, 3)) << "no second stingray" << Where();
        if (!c.toTheEnd) continue;
        G().Frames((gametest::kSeries - 1) * int(c.kind.timeOut) - 2);
        EXPECT_TRUE(Alive(spawner)) << "the series ended early" << Where();
        ASSERT_TRUE(Until([&] { return !Alive(spawner); }, 4)) << "the series never ended" << Where();
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stages 31 and 4 walked from the start into the despawn zone on the floor
// ahead, the one that names a whole kind as its only target: every bee of
// stage 31, for stage 4 its first flyer kind. The walker's touch sends each
// instance of the kind away at once, those in view too: each is out of
// play, hidden, back where it was placed. Stage 4 holds no flyer of that kind;
// its zone's touch leaves the room as it was. The zones stay for the next
// touch, and neither room releases a stingray.
TEST_F(SpawnersPlay, TheDespawnZonesAheadOfStages31And4SendTheKindTheyNameAway) {
    const struct {
        int32_t room, kind;
        size_t placed;
    } cases[] = {{a::s31, a::oBeevy, 6}, {a::s4, a::kFlyerA, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("room " + std::to_string(c.room));
        EnterAfresh(c.room);
        if (HasFatalFailure()) return;
        EXPECT_FALSE(Exists(a::oSpawnThings)) << "the room holds a spawner";
        const Val zone = Find(a::oForcedDespawn, [&](const Val& z) {
            Val targets = F().Of(z)[target_Object];
            return IsTrue(F().Call(fn::is_array, targets)) && Eq(targets[0], Obj(c.kind));
        });
        ASSERT_TRUE(Alive(zone)) << "no despawn zone names the kind";
        EXPECT_EQ(ToReal(F().Call(fn::array_length, F().Of(zone)[target_Object])), 1);
        EXPECT_EQ(V(zone, forcedDespawn), 1);
        EXPECT_EQ(V(zone, forcedRespawn), -1);
        const std::vector<Val> kind = All(c.kind);
        ASSERT_EQ(kind.size(), c.placed);
        // The bees in view are in play, shown.
        size_t inPlay = 0;
        for (const Val& one : kind) inPlay += V(one, isSpawned) == 1 && V(one, visible) == 1;
        if (c.placed > 0) ASSERT_GT(inPlay, 0u) << "no instance of the kind is in play";
        const auto touching = [&] {
            const Val me = First(a::kPlayerOne);
            return V(me, bbox_right) >= V(zone, bbox_left) && V(me, bbox_left) <= V(zone, bbox_right);
        };
        ASSERT_FALSE(touching()) << "the start stands in the zone";
        ASSERT_TRUE(WalkUntil(kRight, touching)) << "the walk never reached the zone" << Where();
        G().Frames(1);
        for (const Val& one : kind) {
            EXPECT_EQ(V(one, visible), 0) << "an instance of the kind stays in play" << Where();
            EXPECT_EQ(V(one, isSpawned), 0) << Where();
            EXPECT_EQ(V(one, x), V(one, origin_X)) << "an instance was not sent back to its place" << Where();
        }
        EXPECT_TRUE(Alive(zone)) << "the zone went with its touch";
        EXPECT_EQ(Count(a::oRaybow), 0) << "the walk released a stingray" << Where();
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 14 walked from the start through the two spawners on its floor, each
// of a group of its own: the first releases where it stands, the second
// 200 ahead of itself. The first one's series ends while the second's goes
// on; the second one's end takes with it the untouched spawners of its
// group, high over the run, and itself.
TEST_F(SpawnersPlay, Stage14sTwoFloorSpawnersEndTheirOwnGroupsSeriesApart) {
    EnterAfresh(a::s14);
    if (HasFatalFailure()) return;
    const std::vector<Val> spawners = Spawners();
    ASSERT_EQ(spawners.size(), 4u);
    struct Touch {
        double spawnAhead;
        gametest::Release kind;
    };
    const Touch touches[] = {{0, gametest::kQuickLeftward}, {200, gametest::kSlowRightward}};
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE("spawner " + std::to_string(k + 1));
        const double released = Count(a::oRaybow);
        ASSERT_TRUE(WalkUntil(kRight, [&] { return V(spawners[k], collisionPause) == 1; }))
            << "the walk does not touch the spawner" << Where();
        ExpectARelease(spawners[k], released, V(spawners[k], x) + touches[k].spawnAhead, touches[k].kind);
        if (HasFatalFailure()) return;
    }
    const Val first = spawners[0], second = spawners[1];
    ASSERT_TRUE(Until([&] { return !Alive(first); }, gametest::kSeries * int(gametest::kQuickLeftward.timeOut)))
        << "the first series never ended" << Where();
    EXPECT_TRUE(Alive(second)) << "the first series' end took the other group's spawner" << Where();
    for (size_t k = 2; k < spawners.size(); ++k) {
        ASSERT_EQ(V(spawners[k], spawn_LinkID), V(second, spawn_LinkID)) << "a high spawner is of another group";
        EXPECT_TRUE(Alive(spawners[k])) << "the first series' end took the other group's spawner" << Where();
    }
    ASSERT_TRUE(Until([&] { return !Alive(second); }, gametest::kSeries * int(gametest::kSlowRightward.timeOut)))
        << "the second series never ended" << Where();
    for (size_t k = 2; k < spawners.size(); ++k) {
        EXPECT_FALSE(Alive(spawners[k])) << "the group's end left one of its spawners" << Where();
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 14, walked from the start past both of its spawners: the first
// despawn zone on the floor beyond them, once touched, marks every stingray
// of the run to destroy itself and goes. Each then goes, with its parts, the
// next time it comes down to where it rose from; the ghost stingray, which
// glides rather than lands, stays.
TEST_F(SpawnersPlay, Stage14sDespawnZoneHasEveryStingrayGoAtItsNextLanding) {
    constexpr double kZone = 100331;
    EnterAfresh(a::s14);
    if (HasFatalFailure()) return;
    const Val zone(kZone);
    ASSERT_TRUE(Alive(zone)) << "stage 14 holds no despawn zone";
    ASSERT_TRUE(WalkUntil(kRight, [&] { return !Alive(zone); })) << "no walk touches the despawn zone" << Where();
    std::vector<Val> rays;
    Val ghost(-4.0);
    for (int k = 0, n = int(Count(a::oRaybow)); k < n; ++k) {
        const Val ray = F().Call(fn::instance_find, Obj(a::oRaybow), k);
        if (V(ray, object_index) == a::oRaybow_Dead) {
            ghost = ray;
            continue;
        }
        rays.push_back(ray);
        EXPECT_EQ(V(ray, selfdestruct), 1) << "a stingray was not marked" << Where();
    }
    ASSERT_GE(rays.size(), 2u) << "the spawners released no stingrays on the run" << Where();
    ASSERT_TRUE(Alive(ghost)) << "stage 14 holds no ghost stingray";
    std::vector<Val> parts;
    for (const Val& ray : rays) {
        for (const kwl::Var* part : {&ear, &wing_front, &wing_back}) {
            if (Alive(F().Of(ray)[*part])) parts.push_back(F().Of(ray)[*part]);
        }
    }
    auto allGone = [&](const std::vector<Val>& all) {
        return std::none_of(all.begin(), all.end(), [&](const Val& i) { return Alive(i); });
    };
    EXPECT_TRUE(Until([&] { return allGone(rays); }, kWalkFrames)) << "a marked stingray never went" << Where();
    EXPECT_TRUE(allGone(parts)) << "a stingray's parts outlived it";
    EXPECT_TRUE(Alive(ghost)) << "the ghost stingray went too";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 41, walked from the start: the three projectile triggers on the
// floor ahead each hold a shot of their own in the air, over a jump's reach,
// at its start while it would fly; the walker's touch of a trigger releases
// its shot (and no other) as a projectile, with its sound, and it flies left
// over the walker.
TEST_F(SpawnersPlay, EachProjectileTriggerHoldsItsShotUntilAWalkerTouchesIt) {
    constexpr double kShotSpeed = -1.16;
    EnterAfresh(a::s41);
    if (HasFatalFailure()) return;
    std::vector<Val> triggers = All(a::oEvent_s41_Projectile);
    ASSERT_EQ(triggers.size(), 3u) << "stage 41 does not place its three triggers";
    std::sort(triggers.begin(), triggers.end(), [&](const Val& l, const Val& r) { return V(l, x) < V(r, x); });
    std::vector<Val> shots;
    std::vector<double> starts;
    for (const Val& trigger : triggers) {
        const Val shot = F().Of(trigger)[target_Object];
        ASSERT_TRUE(Alive(shot)) << "a trigger has no target";
        for (const Val& other : shots) ASSERT_NE(ToReal(shot), ToReal(other)) << "two triggers hold one shot";
        shots.push_back(shot);
        starts.push_back(V(shot, x));
    }
    for (size_t k = 0; k < triggers.size(); ++k) {
        SCOPED_TRACE("trigger " + std::to_string(k));
        const Val trigger = triggers[k], shot = shots[k];
        bool held = true;
        ASSERT_TRUE(WalkUntil(kRight, [&] {
            if (V(trigger, isActive) == 1) return true;
            for (size_t j = k; j < shots.size(); ++j) held = held && V(shots[j], x) == starts[j];
            return false;
        })) << "no walk touches the trigger" << Where();
        EXPECT_TRUE(held) << "a shot moved before its trigger's touch";
        // Released in the frame of the touch, it flew on in that frame; the
        // shots of the triggers ahead are still held.
        EXPECT_NEAR(V(shot, x), starts[k] + kShotSpeed, 1e-3) << Where();
        for (size_t j = k + 1; j < shots.size(); ++j) EXPECT_EQ(V(shots[j], x), starts[j]) << "shot " << j << " flew";
        EXPECT_TRUE(IsTrue(F().Of(shot)[visible])) << "the shot is not shown near the trigger" << Where();
        EXPECT_EQ(V(shot, isProjectile), 1);
        EXPECT_TRUE(Sounding(a::kSoundProjectileRelease)) << "the release is not heard";
        const double released = V(shot, x);
        G().Frames(10);
        EXPECT_NEAR(V(shot, x), released + 10 * kShotSpeed, 1e-3) << "the released shot does not fly";
        EXPECT_LT(V(shot, bbox_bottom), Of(bbox_top)) << "the shot flies at the walker";
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 42 wraps around at its sides: a walker going left from the start
// leaves the room's left side and comes back at its right, the view with
// it, and walks on there on the floor; going right it leaves the right side
// and comes back at the left.
TEST_F(SpawnersPlay, AWalkerLeavingStage42AtOneSideComesBackAtTheOther) {
    EnterAfresh(a::s42);
    if (HasFatalFailure()) return;
    EXPECT_EQ(ToReal(F().global[g::room_Wrap][1]), 1) << "the room does not wrap";
    // The game view's width, and how far a walker's step goes at most.
    constexpr double kViewWidth = 320, kStep = 3;
    const double width = V(P(), room_width);
    struct Way {
        const char* what;
        int key;
        std::function<bool()> across;
    };
    const Way ways[] = {{"left", kLeft, [&] { return Of(bbox_left) < width - 40 && Of(bbox_left) > width / 2; }},
                        {"right", kRight, [&] { return Of(bbox_right) > 40 && Of(bbox_right) < width / 2; }}};
    for (const Way& w : ways) {
        SCOPED_TRACE(w.what);
        double jump = 0, last = Of(x);
        ASSERT_TRUE(WalkUntil(w.key, [&] {
            jump = std::max(jump, std::abs(Of(x) - last));
            last = Of(x);
            return w.across();
        })) << "the walker did not come back at the other side" << Where();
        EXPECT_NEAR(jump, width, kStep) << "the walker was not moved by the room's width" << Where();
        G().Frames(10);
        EXPECT_TRUE(OnGround()) << "the walker is off the floor" << Where();
        EXPECT_GT(Of(bbox_left), 0) << Where();
        EXPECT_LT(Of(bbox_right), width) << Where();
        const double viewX = ToReal(F().global[g::view_X]);
        EXPECT_TRUE(viewX <= Of(bbox_left) && Of(bbox_right) <= viewX + kViewWidth) << "the view did not follow"
                                                                                     << Where();
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
