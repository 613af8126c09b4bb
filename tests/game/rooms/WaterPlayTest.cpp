// The water of the stages met on foot, by key presses alone: the lava pool
// of stage 28's second bonus room, which bubbles while in view and kills a
// player who walks into it, the dying player sinking; the harmful pool of
// stage 40's first bonus room, which hurts a player who stays in it,
// which the stage Viraz idling over it sways into and out of and onto which
// the room's leaves come down and float; stage
// 28's water raised by its stage event for a player back from a bonus;
// stage 35's water bubble, looping from its third frame; and the torrent of
// stage 46's first bonus room, ridden on the Vorido.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using kwl::Val;

constexpr int kLeft = 37;
// The water kinds: the harmful one and lava.
constexpr double kHarmful = 1, kLava = 2;

class WaterPlay : public gametest::StagePlay {
protected:
    // The room's plain body of water of the kind, or -4.
    Val Body(double kind) {
        const int n = int(ToReal(F().Call(fn::instance_number, Obj(a::oWater))));
        for (int k = 0; k < n; ++k) {
            const Val w = F().Call(fn::instance_find, Obj(a::oWater), k);
            if (V(w, object_index) == a::oWater && V(w, waterType) == kind) return w;
        }
        return Val(-4.0);
    }
    // The placed instance of the object with the id, or -4.
    Val Placed(int32_t object, double id) {
        const int n = int(ToReal(F().Call(fn::instance_number, Obj(object))));
        for (int k = 0; k < n; ++k) {
            const Val i = F().Call(fn::instance_find, Obj(object), k);
            if (ToReal(i) == id) return i;
        }
        return Val(-4.0);
    }
    // The row the open menu has chosen.
    double Chosen() {
        const Val menu = First(a::oMenu);
        return ToReal(F().Of(menu)[option][F().Of(menu)[selectedOption]]);
    }
    // The stage restarted from the pause menu, as a player starts it afresh:
    // its stage event from an earlier play is over.
    void RestartTheStage(int32_t stage) {
        constexpr int kEscape = 27, kEnter = 13, kDown = 40, kRight = 39;
        constexpr double kRestartRow = 101, kYesRow = 80;
        Press(kEscape);
        ASSERT_TRUE(Until([&] { return Exists(a::oMenu); }, 60)) << "the pause menu did not open";
        G().Frames(10);
        for (int k = 0; k < 8 && Chosen() != kRestartRow; ++k) Press(kDown);
        ASSERT_EQ(Chosen(), kRestartRow) << "no restart row";
        Press(kEnter);
        for (int k = 0; k < 3 && Chosen() != kYesRow; ++k) Press(kRight);
        ASSERT_EQ(Chosen(), kYesRow);
        Press(kEnter);
        ASSERT_TRUE(Until([&] { return !Exists(a::oMenu) && G().Room() == stage && TakesInput() && Exists(a::kPlayerOne); },
                          600))
            << "the stage did not restart";
        G().Frames(30);
    }
    // Stage 28 entered on foot and restarted, the player on its feet at the
    // start, and the piece of moving lava that hangs over the floor behind it.
    void AtStage28sStartUnderItsHangingLava(Val& piece) {
        EnterAfreshOnFoot(a::s28);
        if (HasFatalFailure()) return;
        RestartTheStage(a::s28);
        if (HasFatalFailure()) return;
        piece = Find(a::kMovingWater, [&](const Val& w) { return V(w, bbox_top) == 528; });
        ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, piece))) << "no moving water hangs over the floor by the start";
        ASSERT_EQ(V(piece, waterType), kLava) << "the hanging moving water is not lava";
        ASSERT_TRUE(Until([&] { return TakesInput() && OnGround(); }, 120)) << Where();
    }
    bool InBody(const Val& body) {
        return Of(bbox_right) >= V(body, bbox_left) && Of(bbox_left) <= V(body, bbox_right) &&
               Of(bbox_bottom) >= V(body, bbox_top) && Of(bbox_top) <= V(body, bbox_bottom);
    }
    std::string Where() {
        return PlayAt(m_errors) + ", player at " + std::to_string(Of(x)) + ", " + std::to_string(Of(y)) +
               ", base state " + std::to_string(Of(baseState));
    }
};

// s28b2's lava lies behind the start, in view: it bubbles, the bubbles of
// the front particle system rising from its surface. A player who turns
// back and walks into it is killed within a few frames of standing in it,
// and the dying player sinks into it at the sinking speed of 4.
TEST_F(WaterPlay, TheStage28BonusLavaBubblesAndKillsAPlayerWhoWalksIntoItWhoSinks) {
    EnterAfresh(a::s28b2);
    if (HasFatalFailure()) return;
    const Val lava = Body(kLava);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, lava))) << "the room holds no lava";
    EXPECT_GE(V(lava, bbox_bottom), 607) << "the lava does not reach the floor";
    EXPECT_FALSE(InBody(lava)) << "the player starts in the lava";
    EXPECT_EQ(V(lava, isInView), 1) << "the lava is out of view from the start";
    // Each bubble sets the wait for the next (45 frames less the body's
    // width in cells, less one or two for a middle or small bubble), and
    // only a bubble does.
    EXPECT_TRUE(Until([&] { return V(lava, lavaWait) > 0; }, 60)) << "the lava made no bubbles";
    EXPECT_LE(V(lava, lavaWait), 45 - 3);

    Down(kLeft);
    ASSERT_TRUE(Until([&] { return InBody(lava); }, 120)) << "the walk never reached the lava" << Where();
    Up(kLeft);
    const int dyingBy = 12;
    EXPECT_TRUE(Until([&] { return Of(isDying) == 1 || Of(isDead) == 1; }, dyingBy))
        << "the lava did not kill the player" << Where();
    bool sank = false;
    for (int n = 0; n < 20 && !sank; ++n) {
        sank = Of(isDying) == 1 && Of(speed_V) == 4 && Of(speed_H) == 0;
        G().Frames(1);
    }
    EXPECT_TRUE(sank) << "the dying player did not sink" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// s40b1's harmful water lies behind the start. A player who walks into it
// and stays is hurt once the exposure passes its limit, and not before some
// frames in it: the hit costs a point, or, while the partner is along (as it
// is after an earlier case's stage brought it back), knocks the partner out.
TEST_F(WaterPlay, TheStage40BonusHarmfulWaterHurtsAPlayerWhoStaysInIt) {
    EnterAfresh(a::s40b1);
    if (HasFatalFailure()) return;
    const Val pool = Body(kHarmful);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, pool))) << "the room holds no harmful water";
    EXPECT_FALSE(InBody(pool)) << "the player starts in the water";
    const double hp = ToReal(F().global[g::player_HP]);
    const auto knockedOut = [&] {
        return ToReal(F().global[g::player_isDead][0]) + ToReal(F().global[g::player_isDead][1]);
    };
    const double out = knockedOut();

    Down(kLeft);
    ASSERT_TRUE(Until([&] { return InBody(pool); }, 120)) << "the walk never reached the water" << Where();
    Up(kLeft);
    G().Frames(5);
    EXPECT_EQ(ToReal(F().global[g::player_HP]), hp) << "hurt at once";
    EXPECT_EQ(knockedOut(), out) << "hurt at once";
    EXPECT_GT(V(pool, inWaterDuration), 0) << "no exposure counted";
    EXPECT_TRUE(Until([&] { return ToReal(F().global[g::player_HP]) < hp || Of(isDying) == 1 || knockedOut() > out; }, 40))
        << "the water never hurt the player" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// s40b1's leaves fall over its pool from the start. A leaf of the front band
// that comes down past the water's sinking line lands on it: it takes its
// landing look and floats, counting its time on the water; a leaf of the
// band behind the water passes it and ends its fall there.
TEST_F(WaterPlay, TheStage40BonusLeavesComeDownOntoThePoolAndFloat) {
    constexpr double kFloating = 34;
    EnterAfresh(a::s40b1);
    if (HasFatalFailure()) return;
    const Val pool = Body(kHarmful);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, pool))) << "the room holds no harmful water";
    ASSERT_TRUE(Exists(a::pLeaves)) << "no leaves fall over the pool";
    const double front = ToReal(F().global[g::leaf_LayerDepth]);
    Val floating(-4.0);
    bool passed = false;
    ASSERT_TRUE(Until([&] {
        for (int k = 0, n = int(ToReal(F().Call(fn::instance_number, Obj(a::pLeaf)))); k < n; ++k) {
            const Val leaf = F().Call(fn::instance_find, Obj(a::pLeaf), k);
            const bool over = V(leaf, x) >= V(pool, bbox_left) && V(leaf, x) <= V(pool, bbox_right);
            if (!over || V(leaf, bbox_bottom) < V(pool, sinkThreshold)) continue;
            if (V(leaf, depth) <= front && V(leaf, baseState) == kFloating) floating = leaf;
            if (V(leaf, depth) > front && V(leaf, distanceTravelled) >= V(leaf, distance)) passed = true;
        }
        return IsTrue(F().Call(fn::instance_exists, floating)) && passed;
    }, 600)) << "no leaf floated on the pool (" << passed << " passed behind it)" << Where();
    const double timer = V(floating, waterTimer);
    G().Frames(1);
    EXPECT_EQ(V(floating, baseState), kFloating) << Where();
    EXPECT_GT(V(floating, waterTimer), timer) << "the floating leaf counts no time on the water";
    EXPECT_TRUE(Eq(F().Of(floating)[sprite_index], F().Of(floating)[landingSprite])) << "the leaf took no landing look";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The stage Viraz idling over s40b1's pool: it stays where it hovers, its
// sway alone dipping it into the water, which it then holds as the body it
// is in, and lifting it out again, with the exit's sound; then in again.
TEST_F(WaterPlay, TheIdleVirazOverTheStage40BonusPoolSwaysIntoTheWaterAndOut) {
    constexpr double kNone = -4;
    EnterAfresh(a::s40b1);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oViraz_Fake)) << "no Viraz idles in the room";
    const Val viraz = First(a::oViraz_Fake);
    const double startX = V(viraz, x);
    auto swimIn = [&] { return V(viraz, state_SWIM_ID); };
    auto inWater = [&] {
        const Val body = F().Of(viraz)[state_SWIM_ID];
        if (!IsTrue(F().Call(fn::instance_exists, body))) return false;
        const Val kind = F().Of(body)[object_index];
        return Eq(kind, Obj(a::oWater)) || IsTrue(F().Call(fn::object_is_ancestor, kind, Obj(a::oWater)));
    };
    ASSERT_TRUE(Until([&] { return swimIn() == kNone; }, 120)) << "it never was out of the pool" << Where();
    ASSERT_TRUE(Until(inWater, 120)) << "the sway never took it into the pool" << Where();
    const double body = swimIn();
    EXPECT_GE(V(viraz, bbox_bottom), V(body, bbox_top)) << "it holds itself in the water above it";
    ASSERT_TRUE(Until([&] { return swimIn() == kNone; }, 120)) << "it never came out of the pool" << Where();
    EXPECT_TRUE(gametest::Sounding(a::kSoundWaterExit)) << "the way out is not heard";
    EXPECT_TRUE(Until([&] { return swimIn() == body; }, 120)) << "the sway did not take it in again" << Where();
    EXPECT_EQ(V(viraz, isActive), 0) << "the idle Viraz woke";
    EXPECT_EQ(V(viraz, x), startX) << "the idle Viraz moved sideways";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 28's rising water, as a player brings it about. The run from the
// start, jumping each charge of the chaser, reaches the magma well, which
// starts the stage's event; back at a bonus warp a jump takes the player
// into its bonus room, where the bonus is lost (in the lava of the second,
// to the chaser of the first) and the retry prompt answered no. The game
// brings the player back to the warp's return point, and the water level
// event restores the room for it: the room's water body comes up to the
// level of that return, ten pixels above the bucket that gives it, and
// from there rises, its speed going a step of 0.005 a frame to half a
// pixel a frame; the player swims in it, its follower keeps forty pixels
// below the surface, the level's bucket floats on it, and the chase
// trigger waits at the return point's height.
struct BonusReturn {
    const char* name;
    int32_t bonusRoom;
    int lose;                // the arrow held in the bonus room until it is lost
    int32_t returnPoint;     // the placed return point of the warp
    int32_t levelBucket;     // the placed bucket giving the level
    double level;            // the level: that bucket's placed y, less 10
};
const BonusReturn kBonusReturns[] = {
    {"Default", a::s28b2, kLeft, 133398, 133326, 592 - 10},
    {"Middle", a::s28b1, 39, 133386, 133327, 410 - 10},
};
void PrintTo(const BonusReturn& r, std::ostream* os) { *os << r.name; }

class Stage28Return : public WaterPlay, public ::testing::WithParamInterface<BonusReturn> {};

TEST_P(Stage28Return, TheWellAndABonusLostRaiseTheWaterFromTheReturnsLevel) {
    const BonusReturn& r = GetParam();
    constexpr int kRight = 39, kEnter = 13;
    constexpr int32_t kWaterBody = 133007, kFollower = 133809;
    EnterAfresh(a::s28);
    if (HasFatalFailure()) return;
    RestartTheStage(a::s28);
    if (HasFatalFailure()) return;
    const Val well = First(a::oEvent_s28_ZudozIell);
    // Walks with the arrow key until done holds, jumping each charge of
    // the chaser as it comes near from behind (from the left).
    double chaserWas = -1;
    auto walkJumpingTheCharges = [&](int key, const std::function<bool()>& done, int limit) {
        Down(key);
        int held = 0;
        bool reached = false;
        for (int n = 0; n < limit && !reached && Of(isDead) == 0; ++n) {
            G().Frames(1);
            const Val chaser = First(a::kEdgeCharger);
            const double cx = Exists(a::kEdgeCharger) ? V(chaser, x) : -1, closing = cx - chaserWas;
            chaserWas = cx;
            if (held > 0) {
                if (--held == 0) Up(kJumpKey);
            } else if (cx >= 0 && Of(x) - cx > 0 && Of(x) - cx < 70 && closing > 2.5 && OnGround()) {
                Down(kJumpKey);
                held = 14;
            }
            reached = done();
        }
        Up(key);
        Up(kJumpKey);
        return reached;
    };
    ASSERT_TRUE(walkJumpingTheCharges(kRight, [&] { return V(well, isActive) == 1; }, 900))
        << "the run never reached the well" << Where();
    EXPECT_EQ(ToReal(F().global[g::stageEvent]), 1) << "the well started no stage event";

    Val warp(-4.0);
    for (int k = 0; k < int(ToReal(F().Call(fn::instance_number, Obj(a::oBonus_Warp)))); ++k) {
        const Val w = F().Call(fn::instance_find, Obj(a::oBonus_Warp), k);
        if (V(w, target_Room) == r.bonusRoom) warp = w;
    }
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, warp))) << "no warp to the bonus room";
    const double warpMiddle = (V(warp, bbox_left) + V(warp, bbox_right)) / 2;
    ASSERT_TRUE(walkJumpingTheCharges(kLeft, [&] { return Of(x) <= warpMiddle + 12; }, 900))
        << "the walk back never reached the warp" << Where();
    G().Frames(20);
    Down(kJumpKey);
    G().Frames(12);
    Up(kJumpKey);
    ASSERT_TRUE(Until([&] { return G().Room() == r.bonusRoom; }, 1500)) << "the warp took the player nowhere" << Where();

    // The bonus lost, and the retry refused.
    G().Frames(30);
    Down(r.lose);
    const bool prompted = Until([&] { return Exists(a::oMenu); }, 600);
    Up(r.lose);
    ASSERT_TRUE(prompted) << "no retry prompt after the bonus was lost";
    G().Frames(20);
    const Val menu = First(a::oMenu);
    Press(kRight);
    ASSERT_EQ(ToReal(F().Of(menu)[option][F().Of(menu)[selectedOption]]), 81) << "the prompt's no was not chosen";
    Press(kEnter);
    ASSERT_TRUE(Until([&] { return G().Room() == a::s28; }, 600)) << "the refused retry did not lead back";

    // Back at the return point, the water at the return's level and rising.
    const Val body = Placed(a::oWater, kWaterBody), follower = Placed(a::kRisingWaterFollower, kFollower);
    const Val bucket = Placed(a::oBucket, r.levelBucket), back = Placed(a::kBonusReturnPoint, r.returnPoint);
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, body)) && IsTrue(F().Call(fn::instance_exists, bucket)));
    G().Frames(2);
    EXPECT_NEAR(V(body, y), r.level, 0.1) << "the water was not put at the return's level";
    EXPECT_NEAR(Of(x), V(back, x), 1) << "the player did not come back at the return point";
    EXPECT_EQ(V(First(a::oEvent_VizivoZudoziChase), y), V(back, y));
    double speed = V(body, speed_V);
    for (int n = 0; n < 20; ++n) {
        G().Frames(1);
        EXPECT_NEAR(V(body, speed_V), std::max(speed - 0.005, -0.5), 1e-9) << "frame " << n;
        speed = V(body, speed_V);
    }
    G().Frames(80);
    EXPECT_NEAR(V(body, speed_V), -0.5, 1e-9) << "the water did not take the rising speed";
    EXPECT_LT(V(body, y), r.level - 20) << "the water did not rise";
    // The follower is put by the event's step, before the water's rise of
    // the frame.
    EXPECT_NEAR(V(follower, y), V(body, bbox_top) + 40, 0.5 + 1e-6) << "the follower left the surface";
    EXPECT_LT(V(bucket, y), r.level) << "the bucket did not rise with the water";
    EXPECT_NEAR(V(bucket, waterLevel_Y), V(body, bbox_top), 1) << "the bucket does not float on the water";
    EXPECT_EQ(Of(baseState), 34) << "the player does not swim in the water" << Where();
    EXPECT_TRUE(InBody(body)) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

INSTANTIATE_TEST_SUITE_P(Returns, Stage28Return, ::testing::ValuesIn(kBonusReturns),
                         [](const ::testing::TestParamInfo<BonusReturn>& info) { return std::string(info.param.name); });

// Stage 35's water bubble floats above the floor past the torrents. From
// the room's start it plays its four frames through once, and from then on
// keeps to the loop of its last two: once it has shown its last frame it
// shows no frame before the third, however long it is watched.
TEST_F(WaterPlay, TheStage35WaterBubbleLoopsFromItsThirdFrameAfterItsFirstPass) {
    ASSERT_EQ(EnteredAfresh(a::s35), "");
    ASSERT_TRUE(Exists(a::oWaterBubble)) << "the room holds no water bubble";
    const Val bubble = First(a::oWaterBubble);
    ASSERT_EQ(ToReal(F().Call(fn::sprite_get_number, F().Of(bubble)[sprite_index])), 4) << "the bubble has not its four frames";
    std::vector<double> frames;
    for (int k = 0; k < 40; ++k) {
        frames.push_back(std::floor(V(bubble, image_index)));
        G().Frames(1);
    }
    const auto last = std::find(frames.begin(), frames.end(), 3.0);
    ASSERT_NE(last, frames.end()) << "the bubble never came to its last frame";
    EXPECT_LT(frames.front(), 3) << "the first pass was over before the room showed";
    bool third = false;
    for (auto f = last; f != frames.end(); ++f) {
        EXPECT_GE(*f, 2) << "the bubble went back to an early frame, on frame " << (f - frames.begin());
        third = third || *f == 2;
    }
    EXPECT_TRUE(third) << "the bubble did not loop back to its third frame";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// s46b1's torrent flows right through the Vorido's water ahead of the
// start. Ridden into, it holds the mount to the flow's pace: two pixels a
// frame steered with it, one and a half let go, and one steered against
// it, when it still carries the mount on downstream; a dash against it,
// charged on the tag-team button, is held to two pixels a frame upstream.
TEST_F(WaterPlay, TheStage46BonusTorrentHoldsTheVoridoToItsFlowAsItSteers) {
    constexpr int kRight = 39, kTagTeam = 67;
    ASSERT_EQ(EnteredAfresh(a::s46b1), "");
    ASSERT_TRUE(Until([&] { return Of(state_MOUNT_ID) == a::oVorido; }, 30)) << "the room's mount was not put on";
    ASSERT_TRUE(Exists(a::oTorrent)) << "the room holds no torrent";
    const Val torrent = First(a::oTorrent);
    ASSERT_TRUE(Until([&] { return V(torrent, isActive) == 1; }, 10));
    Down(kRight);
    const bool in = Until([&] { return Of(bbox_left) > V(torrent, bbox_left) + 8; }, 200);
    ASSERT_TRUE(in) << "the swim never reached the torrent" << Where();
    ASSERT_LT(Of(bbox_bottom), V(torrent, bbox_bottom) + 1) << Where();
    // Its pace, steered each way, over a few frames; the mount always goes
    // downstream.
    struct Steer {
        int key;
        double pace;
    };
    for (const Steer& s : {Steer{kRight, 2}, Steer{0, 1.5}, Steer{kLeft, 1}}) {
        Up(kRight);
        Up(kLeft);
        if (s.key != 0) Down(s.key);
        G().Frames(6);
        const double from = Of(x);
        G().Frames(4);
        EXPECT_NEAR(Of(accel_Move), s.pace, 1e-9) << "steering " << s.key;
        EXPECT_NEAR(Of(x) - from, 4 * s.pace, 0.5) << "steering " << s.key;
        EXPECT_EQ(Of(isConveyor), 9999);
    }
    // Still facing upstream: the dash's full charge, let go.
    Down(kTagTeam);
    const bool charged = Until([&] { return Of(object_Sprite) == 2; }, 60);
    Up(kTagTeam);
    ASSERT_TRUE(charged) << "the charge never got full" << Where();
    ASSERT_TRUE(Until([&] { return Of(substate_ATTACK) == 36; }, 5)) << "no dash" << Where();
    G().Frames(1);
    EXPECT_EQ(Of(object_Direction), -1);
    EXPECT_NEAR(Of(accel_Move), -2, 1e-9) << "the dash upstream was not held" << Where();
    EXPECT_LT(Of(bbox_right), V(torrent, bbox_right)) << "the mount left the torrent" << Where();
    Up(kLeft);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 28's hanging piece of moving water, made lava by the water-settings
// marker laid over its end in the left wall, a jump up over the floor behind
// the start. A player who jumps up into it is not taken in to
// swim: moving lava is walked and jumped through. Each frame in it adds 3
// to its exposure and then drains 6, never below 0, so the exposure stays 0
// however long the player is in it, and the player comes out unhurt, where
// plain lava kills within seven frames.
TEST_F(WaterPlay, AJumpUpIntoStage28sHangingMovingLavaLeavesItsExposureAt0AndThePlayerUnhurt) {
    constexpr int kJump = 32;
    Val piece;
    AtStage28sStartUnderItsHangingLava(piece);
    if (HasFatalFailure()) return;
    ASSERT_GT(Of(bbox_left), V(piece, bbox_right)) << "the player starts under the piece";
    // A short walk back: the player comes to rest under the piece's right
    // part, short of the pool behind the start.
    Down(kLeft);
    const bool under = Until([&] { return Of(bbox_left) <= V(piece, bbox_right) - 16; }, 200);
    Up(kLeft);
    ASSERT_TRUE(under) << "the walk back never came under the piece" << Where();
    ASSERT_TRUE(Until([&] { return OnGround() && std::abs(Of(speed_H)) < 0.01; }, 60)) << Where();
    ASSERT_EQ(Of(state_SWIM_ID), -4) << "the walk back went on into the pool" << Where();
    ASSERT_FALSE(InBody(piece)) << "a walker's head reaches the piece";
    int framesIn = 0;
    double most = 0;
    Down(kJump);
    const bool landed = Until([&] {
        if (InBody(piece)) {
            ++framesIn;
            most = std::max(most, V(piece, inWaterDuration));
            EXPECT_EQ(Of(state_SWIM_ID), -4) << "the player swims in the moving lava";
        }
        return framesIn > 0 && OnGround();
    }, 120);
    Up(kJump);
    ASSERT_TRUE(landed) << "the jump never went up into the piece and back down" << Where();
    EXPECT_GE(framesIn, 7) << "too few frames in the piece for its exposure to pass the limit";
    EXPECT_EQ(most, 0) << "the moving lava's exposure rose";
    EXPECT_EQ(Of(isDying), 0) << "the moving lava killed the player" << Where();
    EXPECT_EQ(Of(isDead), 0) << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A running jump back from the start up onto the ledge in the wall inside
// the hanging moving lava: standing on the ground piece the ground check
// probes, in moving lava, the player is caught at once: the lava's exposure
// is set to 24, past the limit, and the player dies, sinking.
TEST_F(WaterPlay, ALedgeOfProbedGroundInStage28sHangingMovingLavaKillsThePlayerWhoLandsOnIt) {
    constexpr int kJump = 32;
    Val piece;
    AtStage28sStartUnderItsHangingLava(piece);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::kGroundProbe)) << "no probed ground in the stage";
    const Val ledge = First(a::kGroundProbe);
    ASSERT_EQ(Of(isDying), 0);
    Down(kLeft);
    const bool under = Until([&] { return Of(bbox_left) <= V(piece, bbox_right) - 18; }, 200);
    ASSERT_TRUE(under) << "the walk back never came under the piece" << Where();
    Down(kJump);
    bool stood = false;
    double most = 0;
    const bool died = Until([&] {
        most = std::max(most, V(piece, inWaterDuration));
        if (!IsTrue(Of(isDying))) return false;
        // Caught on the frame it lands: its feet on the ledge's top.
        stood = InBody(piece) && std::abs(Of(bbox_bottom) - V(ledge, bbox_top)) < 1.5 &&
                Of(bbox_left) < V(ledge, bbox_right);
        return true;
    }, 90);
    Up(kJump);
    Up(kLeft);
    EXPECT_TRUE(died) << "the player stood on the probed ground in the moving lava unhurt" << Where();
    EXPECT_TRUE(stood) << "the player was not caught on the ledge inside the lava" << Where();
    EXPECT_EQ(most, 24) << "the lava's exposure was not set to 24";
    EXPECT_EQ(Of(state_SWIM_ID), -4) << "the player swims in the moving lava";
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
