// The mounts ridden into the water of their rooms by key presses alone: each
// mount room entered by the game's own room change, its stage's mount put
// on by the room's entry, and the rider taken into the room's water body,
// where it swims. The Vorido swims up to the surface, floats there, sinks
// back when let go, and charges and dashes along the surface with a trail
// of splashes; the Rirar walks into its pool, shoots its attack spout there
// at the water's slower speed (shot down, the spout skims along the pool's
// floor), strokes up puffed and deflates on the down button; the Rivaza
// runs into its pool by itself and swims at two thirds of its running speed.
// The Rirar's tag-team spouts leave standing spouts that grow, hold and go,
// the oldest retired by the third; and s35's torrent carries a player
// through it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The default controls.
constexpr int kUp = 38, kRight = 39, kDown = 40;
constexpr int kJump = 32;     // Space
constexpr int kAttack = 90;   // Z
constexpr int kTagTeam = 67;  // C
// The player's swimming state.
constexpr double kSwimming = 34;
// Frames a rider may take from a room's start into its water.
constexpr int kIntoTheWater = 400;

struct MountRoom {
    const char* name;
    int32_t room;
    int32_t mount;
};
const MountRoom kMountRooms[] = {
    {"s46", a::s46, a::oVorido},  {"s46b1", a::s46b1, a::oVorido}, {"s48", a::s48, a::kRivaza},
    {"s48b1", a::s48b1, a::kRivaza}, {"s49", a::s49, a::kRirar},    {"s49b1", a::s49b1, a::kRirar},
};
void PrintTo(const MountRoom& r, std::ostream* os) { *os << r.name; }

class MountWater : public gametest::OneGamePlay {
protected:
    void TearDown() override {
        for (int key : {kAttack, kTagTeam}) IO_OnKeyUp(key, 0);
        OneGamePlay::TearDown();
    }
    Val Rider() { return First(a::kPlayerOne); }
    double R(const kwl::VarAt& name) { return V(Rider(), name); }
    // The rider swims on its mount in a plain body of water: the body it
    // swims in holds it, its feet under the surface.
    bool Swimming(int32_t mount) {
        if (R(state_MOUNT_ID) != mount || R(baseState) != kSwimming) return false;
        const Val body = F().Of(Rider())[state_SWIM_ID];
        if (!IsTrue(F().Call(fn::instance_exists, body)) || V(body, object_index) != a::oWater ||
            V(body, waterType) != 0) {
            return false;
        }
        return R(x) >= V(body, bbox_left) && R(x) <= V(body, bbox_right) && R(bbox_bottom) > V(body, bbox_top) &&
               R(bbox_top) < V(body, bbox_bottom);
    }
    double WaterTop() { return V(F().Of(Rider())[state_SWIM_ID], bbox_top); }
    // Enters room afresh and lets the room's entry put the mount on.
    void EnterMounted(int32_t room, int32_t mount) {
        ASSERT_EQ(EnteredAfresh(room), "");
        ASSERT_TRUE(Until([&] { return R(state_MOUNT_ID) == mount; }, 30)) << "the room's mount was not put on" << Where();
    }
    // s49 entered afresh on its Rirar, walked right into the pool until it
    // swims there, and let come to rest on the pool's floor.
    void RirarIntoThePool() {
        EnterMounted(a::s49, a::kRirar);
        if (HasFatalFailure()) return;
        IO_OnKeyDown(kRight, 0, false);
        ASSERT_TRUE(Until([&] { return Swimming(a::kRirar); }, kIntoTheWater)) << Where();
        IO_OnKeyUp(kRight, 0);
        ASSERT_TRUE(Until([&] { return R(speed_H) == 0 && IsTrue(F().Of(Rider())[onGround]); }, 60)) << Where();
    }
    // The ids and places of the land puffs (the splashes of the mounts) in
    // the room.
    std::map<double, double> Puffs() {
        std::map<double, double> puffs;
        const int n = int(ToReal(F().Call(fn::instance_number, Obj(a::oEffect))));
        for (int k = 0; k < n; ++k) {
            const Val e = F().Call(fn::instance_find, Obj(a::oEffect), k);
            if (V(e, sprite_index) == a::kSpriteLandPuff) puffs[V(e, id)] = V(e, x);
        }
        return puffs;
    }
    std::string Where() {
        return PlayAt(m_errors) + ", base state " + std::to_string(R(baseState)) + ", pose " +
               std::to_string(R(object_Sprite));
    }
};

class MountRooms : public MountWater, public ::testing::WithParamInterface<MountRoom> {};

// From each mount room's start the run key (or, for the Vorido, which
// cannot move on land, the start itself) takes the rider into the room's
// water.
TEST_P(MountRooms, TheRiderReachesTheRoomsWaterFromItsStartAndSwimsInIt) {
    const MountRoom& r = GetParam();
    EnterMounted(r.room, r.mount);
    if (HasFatalFailure()) return;
    IO_OnKeyDown(kRight, 0, false);
    EXPECT_TRUE(Until([&] { return Swimming(r.mount); }, kIntoTheWater)) << "the rider never swam" << Where();
    IO_OnKeyUp(kRight, 0);
    EXPECT_EQ(G().Room(), r.room);
    EXPECT_EQ(G().Errors(m_errors), "");
}

INSTANTIATE_TEST_SUITE_P(Rooms, MountRooms, ::testing::ValuesIn(kMountRooms),
                         [](const ::testing::TestParamInfo<MountRoom>& info) { return std::string(info.param.name); });

// s46's body fills the room: the Vorido starts in it, swims up to the
// surface and floats there, and sinks back slowly when let go. A full
// charge of the tag-team button, let go, dashes it along the surface,
// leaving a splash on its way every eighth frame.
TEST_F(MountWater, TheVoridoSwimsToTheSurfaceThenChargesAndDashesAlongItWithASplashTrail) {
    EnterMounted(a::s46, a::oVorido);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return Swimming(a::oVorido); }, 30)) << Where();

    // Up: it rises until it breaks the surface, and stops there.
    const double startY = R(y);
    IO_OnKeyDown(kUp, 0, false);
    double lastY = startY;
    const bool stopped = Until([&] {
        const double now = R(y);
        const bool still = now == lastY && now < startY;
        lastY = now;
        return still;
    }, 200);
    IO_OnKeyUp(kUp, 0);
    ASSERT_TRUE(stopped) << "the swim up never stopped" << Where();
    EXPECT_TRUE(Swimming(a::oVorido)) << Where();
    EXPECT_LT(R(bbox_top), WaterTop()) << "it stopped under the surface";
    EXPECT_LT(R(y), startY - 100);

    // Let go, it sinks, slowly.
    const double floated = R(y);
    G().Frames(30);
    EXPECT_GT(R(y), floated) << "it did not sink";
    EXPECT_LT(R(y), floated + 15) << "it sank fast";

    // Charging: the charging pose, then the full charge's once the button
    // has been held for the charge's 45 frames.
    IO_OnKeyDown(kTagTeam, 0, false);
    G().Frames(20);
    EXPECT_EQ(R(object_Sprite), 1) << "no charging pose";
    EXPECT_FALSE(Until([&] { return R(object_Sprite) == 2; }, 23)) << "the charge was full too early";
    EXPECT_TRUE(Until([&] { return R(object_Sprite) == 2; }, 5)) << "the charge never got full" << Where();
    const std::map<double, double> before = Puffs();
    const double dashFrom = R(x);
    IO_OnKeyUp(kTagTeam, 0);

    // The dash: straight on along the surface at the dash's speed (the
    // swimming part at its bound of 2 and four of the rider's attack speed
    // units), in the dash pose, with new splashes in a row along its way.
    constexpr int kDashFrames = 32;
    G().Frames(2);
    EXPECT_EQ(R(substate_ATTACK), 36) << "no dash";
    const double dashSpeed = 2 + 4 * R(accel_Attack_Max);
    EXPECT_GT(dashSpeed, 3);
    std::vector<double> trail;
    for (int n = 0; n < kDashFrames; ++n) {
        G().Frames(1);
        for (const auto& [id, px] : Puffs()) {
            if (before.count(id) == 0 && (trail.empty() || px > trail.back())) trail.push_back(px);
        }
        EXPECT_EQ(R(object_Sprite), 1) << "frame " << n;
        EXPECT_NEAR(R(speed_H), dashSpeed, 1e-9) << "frame " << n;
    }
    EXPECT_EQ(R(substate_ATTACK), 36) << "the dash ended by itself";
    EXPECT_TRUE(Swimming(a::oVorido)) << "the dash left the water" << Where();
    EXPECT_GT(R(x), dashFrom + kDashFrames * dashSpeed);
    ASSERT_GE(trail.size(), 3u) << "no splash trail";
    for (size_t k = 1; k < trail.size(); ++k) EXPECT_GT(trail[k] - trail[k - 1], 24) << "splashes bunched";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// In s49's pool the Rirar shoots its attack spout with the down button
// held: the spout sinks as it flies, comes down onto the pool's floor and
// skims along it, stepped back out of the floor each time it sinks in,
// instead of bursting there.
TEST_F(MountWater, TheRirarsSpoutShotDownInThePoolSkimsAlongItsFloor) {
    RirarIntoThePool();
    if (HasFatalFailure()) return;
    const double floorTop = R(bbox_bottom);

    IO_OnKeyDown(kDown, 0, false);
    IO_OnKeyDown(kAttack, 0, false);
    ASSERT_TRUE(Until([&] { return Exists(a::kFallingShot); }, 5)) << "no spout" << Where();
    IO_OnKeyUp(kAttack, 0);
    IO_OnKeyUp(kDown, 0);
    const Val shot = First(a::kFallingShot);
    auto alive = [&] { return IsTrue(F().Call(fn::instance_exists, shot)); };
    ASSERT_LT(V(shot, bbox_bottom), floorTop - 4) << "the spout starts on the floor";
    ASSERT_TRUE(Until([&] { return !alive() || V(shot, bbox_bottom) >= floorTop - 1; }, 60))
        << "the spout did not sink to the floor" << Where();
    ASSERT_TRUE(alive()) << "the spout burst on the floor" << Where();
    // Along the floor: on it, never sunk in past a step, and moving on.
    const double from = V(shot, x);
    for (int n = 0; n < 30; ++n) {
        G().Frames(1);
        ASSERT_TRUE(alive()) << "the spout burst on the floor, frame " << n << Where();
        EXPECT_LE(V(shot, bbox_bottom), floorTop + 2) << "frame " << n;
        EXPECT_GE(V(shot, bbox_bottom), floorTop - 2) << "frame " << n;
    }
    EXPECT_GT(V(shot, x), from + 30) << "the spout stopped on the floor";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// s49's Rirar walks from the start into its pool. The attack spout it
// shoots there flies at the water's speed (1.875 forward, where on land it
// is 3.2); a stroke of the jump button puffs it up and lifts it, and the
// down button deflates it step by step; it lands unpuffed.
TEST_F(MountWater, TheRirarShootsTheWatersSpoutStrokesUpPuffedAndDeflatesOnTheDownButton) {
    RirarIntoThePool();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Swimming(a::kRirar)) << "it walked out of the pool" << Where();

    IO_OnKeyDown(kAttack, 0, false);
    ASSERT_TRUE(Until([&] { return Exists(a::kFallingShot); }, 5)) << "no spout" << Where();
    IO_OnKeyUp(kAttack, 0);
    EXPECT_NEAR(V(First(a::kFallingShot), speed_H), 1.875 * R(object_Direction), 1e-9);

    // The stroke: puffed, rising, in the puffed rising pose.
    const double floorY = R(y);
    bool puffedRising = false;
    IO_OnKeyDown(kJump, 0, false);
    for (int n = 0; n < 4; ++n) {
        G().Frames(1);
        puffedRising = puffedRising || (R(flag_Style) == 8 && R(speed_V) < 0 && R(object_Sprite) == 47);
    }
    IO_OnKeyUp(kJump, 0);
    G().Frames(6);
    EXPECT_TRUE(puffedRising) << Where();
    EXPECT_EQ(R(flag_Style), 8) << "not puffed";
    EXPECT_LT(R(y), floorY - 10) << "the stroke did not lift it";
    ASSERT_TRUE(Swimming(a::kRirar)) << "the stroke left the water" << Where();

    // Down deflates it, a step a frame, to the deflated 2; its pose is then
    // the plain one.
    std::vector<double> steps;
    IO_OnKeyDown(kDown, 0, false);
    for (int n = 0; n < 8; ++n) {
        G().Frames(1);
        if (steps.empty() || steps.back() != R(flag_Style)) steps.push_back(R(flag_Style));
    }
    IO_OnKeyUp(kDown, 0);
    EXPECT_EQ(steps, (std::vector<double>{7, 6, 5, 4, 3, 2}));
    EXPECT_TRUE(R(object_Sprite) == 23 || R(object_Sprite) == 42) << "a puffed pose after the deflate" << Where();

    // It sinks back and lands, the puff state back to normal.
    EXPECT_TRUE(Until([&] { return IsTrue(F().Of(Rider())[onGround]) && R(flag_Style) == 0; }, 200)) << Where();
    EXPECT_TRUE(Swimming(a::kRirar)) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// s48's Rivaza runs from the start by itself, with no key held, at its
// free-running speed of 3.29 on land; in its pool it swims on at two thirds
// of that.
TEST_F(MountWater, TheRivazaRunsIntoItsPoolByItselfAndSwimsAtTwoThirdsOfItsRunningSpeed) {
    EnterMounted(a::s48, a::kRivaza);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return R(speed_H) >= 3.29 - 1e-9; }, 120)) << "it never ran" << Where();
    EXPECT_NEAR(R(speed_H), 3.29, 1e-9);
    EXPECT_NE(R(baseState), kSwimming);
    ASSERT_TRUE(Until([&] { return Swimming(a::kRivaza); }, kIntoTheWater)) << "it never swam" << Where();
    const double entered = R(x);
    G().Frames(30);
    EXPECT_TRUE(Swimming(a::kRivaza)) << Where();
    EXPECT_NEAR(R(speed_H), 3.29 * 0.67, 1e-9);
    EXPECT_NEAR(R(x), entered + 30 * 3.29 * 0.67, 3.29) << "it did not swim on";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// s35's torrent reaches down to the floor ahead of the run and flows right.
// Five frames in it has filled itself with its stream of bubbles, which
// drift along it at its 1.5 pixels a frame. A player who walks into it and
// lets go of the keys is carried on through it at a steady pace, where on
// plain floor the walk would die away in a few pixels, and comes to rest
// only past its far side.
TEST_F(MountWater, TheStage35TorrentCarriesAPlayerThroughItAlongsideItsDriftingBubbles) {
    ASSERT_EQ(EnteredAfresh(a::s35), "");
    ASSERT_TRUE(Exists(a::oTorrent));
    const Val torrent = First(a::oTorrent);
    ASSERT_TRUE(Until([&] { return V(torrent, isActive) == 1; }, 10)) << "the torrent never set itself up";
    const double left = V(torrent, bbox_left), right = V(torrent, bbox_right);
    EXPECT_GE(right - left, 60) << "the torrent has no area";
    EXPECT_EQ(V(torrent, aLength), 6);
    // Its bubbles and the upward torrent's further on are all there.
    const Val upward = F().Call(fn::instance_find, Obj(a::oTorrent), 1);
    EXPECT_EQ(ToReal(F().Call(fn::instance_number, Obj(a::oParticle_Bubble))), 6 + V(upward, aLength));

    IO_OnKeyDown(kRight, 0, false);
    const bool inside = Until([&] { return R(bbox_right) >= left + 8; }, 400);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(inside) << "the walk never reached the torrent" << Where();
    ASSERT_LT(R(bbox_left), left) << "the walk went past the torrent's near side";

    // Carried: every frame inside it the player moves on right by the same
    // steady pace, held at full strength by the current.
    std::vector<double> paces;
    double last = R(x);
    const bool through = Until([&] {
        paces.push_back(R(x) - last);
        last = R(x);
        return R(x) > right;
    }, 40);
    ASSERT_TRUE(through) << "the torrent did not carry the player through it" << Where();
    ASSERT_GE(paces.size(), 10u);
    for (size_t k = 3; k + 1 < paces.size(); ++k) EXPECT_NEAR(paces[k], paces[2], 1e-9) << "frame " << k;
    EXPECT_GT(paces[2], 2);

    // The bubbles drift right along the flow a step of 1.5 a frame (one may
    // be starting again at the torrent's near side).
    std::vector<double> before;
    for (int i = 0; i < 6; ++i) before.push_back(V(F().Of(torrent)[bubbles][double(i)], x));
    G().Frames(1);
    int drifted = 0;
    for (int i = 0; i < 6; ++i) drifted += V(F().Of(torrent)[bubbles][double(i)], x) - before[size_t(i)] == 1.5;
    EXPECT_GE(drifted, 5);

    // Out of the current the player comes to rest.
    EXPECT_TRUE(Until([&] { return R(speed_H) == 0; }, 60)) << Where();
    EXPECT_GT(R(x), right);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// s35's waterfall stands ahead of the run under a transparency marker
// scaled to half size both ways: the waterfall shows at half opacity, its
// own sprite set, and the marker is gone.
TEST_F(MountWater, TheStage35WaterfallShowsAtItsMarkersOpacity) {
    ASSERT_EQ(EnteredAfresh(a::s35), "");
    ASSERT_TRUE(Exists(a::oWaterfall));
    const Val waterfall = First(a::oWaterfall);
    ASSERT_TRUE(Until([&] { return V(waterfall, sprite_index) == a::kSpriteWaterfallA; }, 30))
        << "the waterfall never took its sprite";
    EXPECT_TRUE(Until([&] { return !Exists(a::oMovement_Alpha); }, 5)) << "the marker stayed";
    EXPECT_EQ(V(waterfall, image_alpha), 0.5) << "the waterfall did not take the marker's opacity";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Past s35's twister a torrent turned to flow straight up stands on the
// floor. Its bubbles rise along the flow. A walker going into it is lifted
// off the floor: the current pushes it up every frame, but never faster than
// 2 px a frame; out of it the walker falls back to the floor, and walks on
// over the whirlpool, which fades under it.
TEST_F(MountWater, TheStage35UpwardTorrentLiftsAWalkerAtItsLimit) {
    ASSERT_EQ(EnteredAfresh(a::s35), "");
    ASSERT_EQ(ToReal(F().Call(fn::instance_number, Obj(a::oTorrent))), 2);
    const Val torrent = F().Call(fn::instance_find, Obj(a::oTorrent), 1);
    ASSERT_TRUE(Until([&] { return V(torrent, isActive) == 1; }, 10)) << "the torrent never set itself up";
    EXPECT_EQ(ToReal(F().Of(torrent)[object_Direction][0.0]), 2) << "the torrent does not flow vertically";
    EXPECT_EQ(ToReal(F().Of(torrent)[object_Direction][1.0]), -1) << "the torrent does not flow up";
    ASSERT_GT(V(torrent, bbox_bottom) - V(torrent, bbox_top), V(torrent, bbox_right) - V(torrent, bbox_left))
        << "the torrent was not turned upright";
    const int count = int(V(torrent, aLength));
    ASSERT_GT(count, 0) << "the torrent has no bubbles";
    for (int i = 0; i < count; ++i) EXPECT_EQ(V(F().Of(torrent)[bubbles][double(i)], speed_V), -1.5) << "bubble " << i;

    IO_OnKeyDown(kRight, 0, false);
    const bool inside = Until([&] { return R(isConveyor) == -9999; }, 700);
    ASSERT_TRUE(inside) << "the walk never came into the torrent" << Where();
    const double floorY = R(y);
    double fastest = 0, highest = floorY;
    const bool through = Until([&] {
        fastest = std::min(fastest, R(speed_V));
        highest = std::min(highest, R(y));
        return R(bbox_left) > V(torrent, bbox_right);
    }, 120);
    ASSERT_TRUE(through) << "the walker did not come out of the torrent" << Where();
    EXPECT_NEAR(fastest, -2, 1e-9) << "the lift is not held at its limit";
    EXPECT_LT(highest, floorY - 30) << "the torrent did not lift the walker";
    const bool landed = Until([&] { return IsTrue(F().Of(Rider())[onGround]) && R(y) >= floorY - 1; }, 120);
    EXPECT_TRUE(landed) << "the walker did not fall back to the floor" << Where();

    // On over the whirlpool beyond: it fades while the walker is over it,
    // never below a fifth, and comes back once the walker has gone by.
    ASSERT_TRUE(Exists(a::oWhirlpool));
    const Val pool = First(a::oWhirlpool);
    double faintest = V(pool, drawAlpha);
    const bool past = Until([&] {
        faintest = std::min(faintest, V(pool, drawAlpha));
        return R(bbox_left) > V(pool, bbox_right) + 8;
    }, 120);
    IO_OnKeyUp(kRight, 0);
    ASSERT_TRUE(past) << "the walk never went past the whirlpool" << Where();
    EXPECT_LT(faintest, 0.9) << "the whirlpool did not fade under the walker";
    EXPECT_GE(faintest, 0.2 - 1e-9);
    EXPECT_TRUE(Until([&] { return V(pool, drawAlpha) >= 1; }, 40)) << "the whirlpool did not come back";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The Rirar's tag-team spout, shot upward and popped by a second press,
// leaves a standing spout where it burst: it grows to its height over a few
// frames and holds it while its life runs down a frame at a time. The rider
// keeps two of them: the third shot retires the oldest, which then runs out
// at twice the pace from 59 frames, ends, collapses fading and shrinking,
// and goes, while the second stands on.
TEST_F(MountWater, TheRirarsStandingSpoutsGrowHoldAndTheOldestIsRetiredByTheThird) {
    EnterMounted(a::s49, a::kRirar);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(Rider())[onGround]); }, 60)) << Where();
    // The tag-team button, held until the rider's spout flies.
    auto shoot = [&] {
        IO_OnKeyDown(kTagTeam, 0, false);
        const bool flying = Until([&] { return Exists(a::kTagTeamSpout); }, 30);
        IO_OnKeyUp(kTagTeam, 0);
        return flying;
    };
    auto spouts = [&] { return int(ToReal(F().Call(fn::instance_number, Obj(a::oWaterSpout)))); };
    // Shot upward, popped once it has risen 32 pixels: the standing spout it
    // left.
    auto shootAndPop = [&]() -> Val {
        EXPECT_TRUE(Until([&] { return R(wasGliding) == 0 && R(tracker_WaterSpout) == -4; }, 60)) << Where();
        const int had = spouts();
        IO_OnKeyDown(kUp, 0, false);
        EXPECT_TRUE(shoot()) << "no tag-team spout" << Where();
        EXPECT_TRUE(Until([&] { return V(First(a::kTagTeamSpout), y) < R(y) - 32; }, 40)) << "it did not rise";
        IO_OnKeyDown(kTagTeam, 0, false);
        const bool left = Until([&] { return spouts() > had; }, 3);
        IO_OnKeyUp(kTagTeam, 0);
        IO_OnKeyUp(kUp, 0);
        if (!left) return Val(-4.0);
        double newest = -4;
        for (int k = 0; k < spouts(); ++k) {
            newest = std::max(newest, V(F().Call(fn::instance_find, Obj(a::oWaterSpout), k), id));
        }
        return Val(newest);
    };

    const Val first = shootAndPop();
    ASSERT_NE(ToReal(first), -4) << "the popped spout left no standing spout" << Where();
    EXPECT_EQ(V(first, sprite_index), a::kSpriteSpoutRise);
    const double height = V(first, scaleMax);
    ASSERT_GT(height, 1.1) << "a spout with no room to grow";
    // From its first 0.4 it stands 1 high the next frame, grows by 0.125 a
    // frame to its height and holds it (a scale is kept to a float's
    // precision); its life runs down from 240, a frame at a time.
    std::vector<double> scales{V(first, image_yscale)};
    double life = V(first, lifeSpan);
    EXPECT_GT(life, 230);
    for (int n = 0; n < 8; ++n) {
        G().Frames(1);
        scales.push_back(V(first, image_yscale));
        EXPECT_EQ(V(first, lifeSpan), life - 1) << "frame " << n;
        life = V(first, lifeSpan);
    }
    ASSERT_EQ(scales.size(), 9u);
    EXPECT_NEAR(scales[0], 0.4, 1e-6) << "not the spout's first scale";
    EXPECT_NEAR(scales[1], 1, 1e-6);
    for (size_t k = 2; k < scales.size(); ++k) {
        EXPECT_NEAR(scales[k], std::min(scales[k - 1] + 0.125, height), 1e-6) << "frame " << k;
    }
    EXPECT_NEAR(scales.back(), height, 1e-6) << "it did not reach its height";
    EXPECT_EQ(V(first, sprite_index), a::kSpriteSpoutRise);
    EXPECT_EQ(V(first, image_alpha), 1);

    const Val second = shootAndPop();
    ASSERT_NE(ToReal(second), -4) << Where();
    ASSERT_NE(ToReal(second), ToReal(first));
    EXPECT_EQ(V(first, lifeDrain), 1) << "the first was retired by the second";
    EXPECT_EQ(spouts(), 2);

    // The third shot retires the first: 59 frames left, drained two a frame.
    ASSERT_TRUE(Until([&] { return R(wasGliding) == 0 && R(tracker_WaterSpout) == -4; }, 60)) << Where();
    ASSERT_GT(V(first, lifeSpan), 100);
    IO_OnKeyDown(kUp, 0, false);
    EXPECT_TRUE(shoot()) << "no third tag-team spout" << Where();
    IO_OnKeyUp(kUp, 0);
    EXPECT_EQ(V(first, lifeDrain), 2) << "the oldest spout was not retired";
    EXPECT_LE(V(first, lifeSpan), 59);
    EXPECT_GE(V(first, lifeSpan), 59 - 2 * 2);
    EXPECT_EQ(V(second, lifeDrain), 1) << "the second was retired";

    // Its end, its collapse (fading and shrinking) and its going, in turn.
    ASSERT_TRUE(Until([&] { return V(first, sprite_index) == a::kSpriteSpoutEnd; }, 5)) << "no end phase";
    ASSERT_TRUE(Until([&] { return V(first, sprite_index) == a::kSpriteSpoutCollapse; }, 35)) << "no collapse";
    EXPECT_EQ(V(first, lifeSpan), 0);
    EXPECT_LT(V(first, image_alpha), 1);
    EXPECT_LT(V(first, image_yscale), height);
    EXPECT_TRUE(Until([&] { return !IsTrue(F().Call(fn::instance_exists, first)); }, 30)) << "the spout never went";
    EXPECT_TRUE(IsTrue(F().Call(fn::instance_exists, second))) << "the second spout went with it";
    EXPECT_EQ(V(second, sprite_index), a::kSpriteSpoutRise);
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
