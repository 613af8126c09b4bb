// The rarer stage pieces, met by key presses alone: stage 27's floor saw
// hung upside down under a ledge, which a walker passes under and a jump
// meets; the torrents of stage 46's first bonus room turned to flow down and
// left, one of them over another, ridden and dashed into on the Vorido; and
// that room's coins, laid out by its spawners as bonus-room coins, swum
// through and taken.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

constexpr int kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kJump = 32;

class StageVariants : public gametest::StagePlay {
protected:
    void TearDown() override {
        for (int key : {kLeft, kUp, kRight, kDown, kJump}) Up(key);
        StagePlay::TearDown();
    }
    double HP() { return ToReal(F().global[g::player_HP]); }
    std::string Where() {
        std::ostringstream out;
        out << " (player at " << Of(x) << ", " << Of(y) << ", speed " << Of(speed_H) << ", " << Of(speed_V) << ")"
            << PlayAt(m_errors);
        return out.str();
    }
    // Stage 46's first bonus room, the Vorido put on and the torrents set up.
    void IntoTheTorrentRoom() {
        ASSERT_EQ(EnteredAfresh(a::s46b1), "");
        ASSERT_TRUE(Until([&] { return TakesInput() && Of(state_MOUNT_ID) == a::oVorido; }, 60))
            << "the room's mount was not put on" << Where();
        ASSERT_EQ(All(a::oTorrent).size(), 4u) << "the room does not hold its four torrents";
        ASSERT_TRUE(Until([&] { return V(All(a::oTorrent).back(), isActive) == 1; }, 10));
    }
    // The torrent's flow: its axis (1 across, 2 up and down) and its sign.
    std::pair<double, double> Flow(const Val& torrent) {
        return {ToReal(F().Of(torrent)[object_Direction][0.0]), ToReal(F().Of(torrent)[object_Direction][1.0])};
    }
};

// Between stage 27's tall pillar and its rope bridge a floor saw hangs
// upside down under a ledge of ground: turned over, it sits 3 px lower than
// placed, its origin with it. A walker passes under it unhurt; a jump from
// the floor under it meets it and is turned away, the player pushed off
// from under it.
TEST_F(StageVariants, TheUpsideDownFloorSawHangsUnderItsLedgeClearOfAWalkerAndTurnsAJumpAway) {
    constexpr double kPlacedY = 568;
    EnterAfreshOnFoot(a::s27);
    if (HasFatalFailure()) return;
    const Val saw = Find(a::oLilSaw_Floor, [&](const Val& s) { return V(s, image_yscale) < 0; });
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, saw))) << "the stage holds no upside-down floor saw";
    EXPECT_EQ(V(saw, y), kPlacedY + 3) << "the turned saw was not moved down";
    EXPECT_EQ(V(saw, origin_Y), kPlacedY + 3) << "the turned saw's origin was not moved with it";
    const double hp = HP();
    // Under it and on, the walker's head below its teeth.
    Down(kRight);
    double highest = Of(bbox_top);
    const bool under = Until([&] {
        if (Of(bbox_right) >= V(saw, bbox_left) && Of(bbox_left) <= V(saw, bbox_right))
            highest = std::min(highest, Of(bbox_top));
        return Of(bbox_left) > V(saw, bbox_right) + 8;
    }, 300);
    Up(kRight);
    ASSERT_TRUE(under) << "the walk never went under the saw" << Where();
    EXPECT_GT(highest, V(saw, bbox_bottom)) << "the walker's head met the saw";
    EXPECT_EQ(HP(), hp) << "the walk under the saw cost a point" << Where();
    // Back under it, and up.
    Down(kLeft);
    const bool back = Until([&] { return Of(bbox_right) < V(saw, bbox_right) + 4; }, 120);
    Up(kLeft);
    ASSERT_TRUE(back && Until([&] { return Of(speed_H) == 0; }, 60)) << "the walk never came back under the saw" << Where();
    const double fromX = Of(x);
    Down(kJump);
    double top = Of(bbox_top);
    const bool met = Until([&] {
        top = std::min(top, Of(bbox_top));
        return V(saw, collisionPause) > 0;
    }, 30);
    ASSERT_TRUE(met) << "the jump under the saw never met it" << Where();
    EXPECT_GT(top, V(saw, bbox_top)) << "the jump went up through the saw";
    // The saw turns the jump away: the player drifts off from under it with
    // no key held but the jump.
    EXPECT_TRUE(Until([&] { return Of(x) > fromX + 8; }, 40)) << "the saw did not push the jumper away" << Where();
    Up(kJump);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 46's first bonus room: past the torrent ahead of the start, a
// torrent flowing right runs into one turned to flow straight down. The
// Vorido steered right and up is carried into their overlap, where both
// push it in the same step: the downward flow holds its sinking to the
// flow's speed, one and a half, or one while it is steered up against it.
// Further on a torrent turned round to flow left holds the mount back:
// steered right, it gets no further than a few pixels in.
TEST_F(StageVariants, TheBonusTorrentsTurnedDownAndLeftPushTheVoridoTheirWay) {
    constexpr double kBoth = 19998, kAcross = 9999;
    IntoTheTorrentRoom();
    if (HasFatalFailure()) return;
    const std::vector<Val> torrents = All(a::oTorrent);
    const Val down = torrents[2], left = torrents[3];
    EXPECT_EQ(Flow(torrents[1]), std::make_pair(1.0, 1.0));
    EXPECT_EQ(Flow(down), std::make_pair(2.0, 1.0)) << "the turned torrent does not flow down";
    EXPECT_EQ(Flow(left), std::make_pair(1.0, -1.0)) << "the torrent turned round does not flow left";
    for (int i = 0; i < int(V(down, aLength)); ++i)
        EXPECT_EQ(V(F().Of(down)[bubbles][double(i)], speed_V), 1.5) << "bubble " << i << " does not sink";
    for (int i = 0; i < int(V(left, aLength)); ++i)
        EXPECT_EQ(V(F().Of(left)[bubbles][double(i)], speed_H), -1.5) << "bubble " << i << " does not drift left";

    // Up off the floor and on through the first torrent into the overlap.
    Down(kRight);
    Down(kUp);
    G().Frames(60);
    Up(kUp);
    ASSERT_TRUE(Until([&] { return Of(isConveyor) == kBoth; }, 300)) << "the swim never came into the overlap" << Where();
    ASSERT_TRUE(Until([&] { return Of(speed_V) == 1.5; }, 10)) << "the downward flow did not take the mount" << Where();
    // Held there frame after frame, sinking.
    for (int k = 0; k < 4; ++k) {
        const double from = Of(y);
        G().Frames(1);
        EXPECT_EQ(Of(speed_V), 1.5) << "frame " << k << Where();
        EXPECT_GT(Of(y), from) << "the mount did not sink, frame " << k;
        EXPECT_EQ(Of(isConveyor), kBoth);
    }
    Down(kUp);
    EXPECT_TRUE(Until([&] { return Of(speed_V) == 1; }, 4)) << "steered up, the mount was not held to one" << Where();
    for (int k = 0; k < 3; ++k) {
        const double from = Of(y);
        G().Frames(1);
        EXPECT_EQ(Of(speed_V), 1) << "frame " << k << Where();
        EXPECT_GT(Of(y), from) << "steered up against the flow, the mount did not go on sinking, frame " << k;
    }
    Up(kUp);

    // On into the leftward torrent, still steered right.
    bool in = false, pushed = false;
    double furthest = 0;
    const bool held = !Until([&] {
        if (Of(isConveyor) == kAcross && Of(bbox_right) > V(left, bbox_left)) in = true;
        if (in && Of(accel_Move) < 0) pushed = true;
        furthest = std::max(furthest, Of(bbox_right));
        return Of(bbox_left) > V(left, bbox_left) + 16;
    }, 240);
    Up(kRight);
    EXPECT_TRUE(in) << "the swim never came into the leftward torrent" << Where();
    EXPECT_TRUE(pushed) << "the leftward torrent did not push the mount back" << Where();
    EXPECT_TRUE(held) << "the mount swam on through the leftward torrent" << Where();
    EXPECT_LT(furthest, V(left, bbox_left) + 16);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The mount's dash let go in that overlap, charged while the rightward
// torrent carries it in: the rightward flow gives it its full speed
// downstream, and the downward one holds it to the pace of a dash against a
// flow, two pixels a frame, less its damping across the flow.
TEST_F(StageVariants, ADashInTheOverlappingTorrentsIsHeldToTheDownwardFlowsPace) {
    constexpr double kBoth = 19998, kMountDash = 36;
    constexpr int kTagTeam = 67;
    IntoTheTorrentRoom();
    if (HasFatalFailure()) return;
    const Val into = All(a::oTorrent)[1];
    Down(kRight);
    Down(kUp);
    G().Frames(60);
    Up(kUp);
    ASSERT_TRUE(Until([&] { return Of(isConveyor) == 9999 && Of(bbox_left) > V(into, bbox_left); }, 300))
        << "the swim never came into the rightward torrent" << Where();
    // Let go in it, carried on, and the dash charged.
    Up(kRight);
    Down(kTagTeam);
    const bool charged = Until([&] { return Of(object_Sprite) == 2; }, 60);
    const bool both = charged && Until([&] { return Of(isConveyor) == kBoth; }, 60);
    Up(kTagTeam);
    ASSERT_TRUE(charged) << "the charge never got full" << Where();
    ASSERT_TRUE(both) << "the charged mount was not carried into the overlap" << Where();
    ASSERT_TRUE(Until([&] { return Of(substate_ATTACK) == kMountDash; }, 5)) << "no dash" << Where();
    G().Frames(1);
    ASSERT_EQ(Of(isConveyor), kBoth) << "the dash left the overlap" << Where();
    EXPECT_EQ(Of(object_Direction), 1);
    EXPECT_NEAR(Of(accel_Move), 2 * 0.925, 1e-9) << "the dash was not held to the downward flow's pace" << Where();
    EXPECT_EQ(Of(accel_Run), 0);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Behind stage 46's first bonus room's start the room's spawners lay out
// their coins as the room's fifteenth step comes: a plain spawner three
// columns wide gives two coins 20 px apart on the layer behind the placed
// instances, where it stands, and a quarter circle four more on the
// objects' layer, all of them the bonus room's own coins, counted into its
// tally. The Vorido steered through them takes each, and the tally comes
// down to none.
TEST_F(StageVariants, TheBonusRoomsSpawnedCoinsAreItsOwnAndTheVoridoTakesThemAll) {
    IntoTheTorrentRoom();
    if (HasFatalFailure()) return;
    ASSERT_FALSE(Exists(a::oCoinSpawner) || Exists(a::oCoinSpawner_QuarterCircle)) << "the spawners stayed";
    EXPECT_TRUE(All(a::oCoin).empty()) << "a spawner in the bonus room gave plain coins";
    std::vector<Val> coins = All(a::oBonus_Collectible);
    ASSERT_EQ(coins.size(), 6u);
    EXPECT_EQ(ToReal(F().global[g::Bonus_Collectibles]), 6);
    auto layerOf = [&](const Val& c) { return std::string(Value_GetText(F().Call(fn::layer_get_name, F().Of(c)[layer]).get())); };
    std::vector<std::pair<double, double>> grid;
    int scenery = 0;
    for (const Val& c : coins) {
        if (layerOf(c) == "Scenery") {
            ++scenery;
            grid.push_back({V(c, x), V(c, y)});
        } else {
            EXPECT_EQ(layerOf(c), "Objects");
        }
    }
    EXPECT_EQ(scenery, 2) << "the deep spawner's coins are not behind the placed instances";
    ASSERT_EQ(grid.size(), 2u);
    EXPECT_EQ(grid[1].first - grid[0].first, 20) << "the odd columns are not 20 px apart";
    EXPECT_EQ(grid[1].second, grid[0].second);

    // Steered at each coin in turn, as a player swims to it.
    for (const Val& c : coins) {
        const bool taken = Until([&] {
            if (!IsTrue(F().Call(fn::instance_exists, c))) return true;
            const double cx = V(c, x), cy = V(c, y), px = (Of(bbox_left) + Of(bbox_right)) / 2,
                         py = (Of(bbox_top) + Of(bbox_bottom)) / 2;
            px < cx - 2 ? Down(kRight) : Up(kRight);
            px > cx + 2 ? Down(kLeft) : Up(kLeft);
            py > cy + 2 ? Down(kUp) : Up(kUp);
            py < cy - 2 ? Down(kDown) : Up(kDown);
            return false;
        }, 300);
        ASSERT_TRUE(taken) << "the swim never took the coin at " << V(c, x) << ", " << V(c, y) << Where();
    }
    for (int key : {kLeft, kUp, kRight, kDown}) Up(key);
    EXPECT_TRUE(Until([&] { return ToReal(F().global[g::Bonus_Collectibles]) == 0; }, 120))
        << "the tally did not come down to none: " << ToReal(F().global[g::Bonus_Collectibles]);
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
