// The player's rarer rows met by key presses alone. Two players roaming free
// in stage 29: the turtle's ground pound onto the trapdoor takes the partner
// standing on it down through it, and its pound right over the moving
// platform lands on it at once. Stage 20's Rivaza ridden on a file whose
// settings bind the restart: the restart key kills the rider off its mount,
// and the stage starts again with the player on foot; in the stages that
// turn the player into a mount it kills the transformed player, whose body
// falls at its capped speed. Ziv's tongue caught by
// stage 47's flower on its way out draws back at once. With the
// infinite-jump assist switched on in the pause menu, a jump pressed in the
// air out of the bounce off a beaten minchi jumps again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/KeyPlay.h"
#include "tests/game/rooms/PairWalk.h"

namespace {

// No case reads a pixel: the frames are drawn on Mesa's no-op driver. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

namespace a = game::assets;
using gametest::Sounding;
using kwl::Val;

// The default controls.
constexpr int kLeft = 37, kRight = 39, kJump = 32, kAttack = 90;
// The keyboard's second column: A left, D right, S down, K jump.
constexpr int kSecondLeft = 65, kSecondRight = 68, kSecondDown = 83, kSecondJump = 75;
constexpr int kWalkFrames = 600, kMoveFrames = 120;

class PlayerRows : public gametest::PairWalk {
protected:
    void TearDown() override {
        for (int key : {kLeft, kRight, kJump, kAttack, kRestartKey, kSecondLeft, kSecondRight, kSecondDown, kSecondJump}) IO_OnKeyUp(key, 0);
        PairWalk::TearDown();
    }
    // WalkOnTo aimed by the left edge of who's box, jumping over a grabbing
    // enemy at the floor on the way (OverFloorGrabbas): one that catches the
    // walker there lets it go too close to catch it again.
    bool WalkOnToOverGrabbas(const kwl::Val& who, int right, int jump, double to, int frames) {
        const auto over = OverFloorGrabbas(who, [jump](bool down) { down ? IO_OnKeyDown(jump, 0, false) : IO_OnKeyUp(jump, 0); });
        return WalkRightJumping(who, right, jump, [&](bool jumping) {
            over();
            if (V(who, bbox_left) >= to) IO_OnKeyUp(right, 0);
            return !jumping && V(who, bbox_left) >= to && OnGround(who);
        }, frames);
    }

    // The turtle standing on stage 29's moving platform.
    bool OnThePlatform() {
        return OnGround(m_turtle) && std::abs(V(m_turtle, bbox_bottom) - V(m_platform, bbox_top)) < 1;
    }

    // Two players roaming free in stage 29: the turtle, the second, jumps up
    // onto the moving platform as it comes in to rest at its left end, hops
    // off it and, coming back down within half its height over the platform,
    // presses the ground pound and holds it. Returns with the pound started.
    void PoundRightOverTheMovingPlatform() {
        BothRoamingIn(a::s29);
        if (HasFatalFailure()) return;
        m_turtle = Two();
        ASSERT_TRUE(IsTrue(F().Of(m_turtle)[isTurtle])) << "the second player is not the turtle";
        ASSERT_TRUE(Exists(a::oPlatform_Move)) << "the stage holds no moving platform";
        m_platform = First(a::oPlatform_Move);
        // The platform rests at its left end 40 px left of where it starts.
        const double low = V(m_platform, origin_X) - 40;
        ASSERT_TRUE(WalkOnToOverGrabbas(m_turtle, kSecondRight, kSecondJump, low - 8, 2 * kWalkFrames)) << At(m_turtle);
        ASSERT_TRUE(Until([&] { return V(m_platform, speed_H) < 0 && V(m_platform, x) <= low + 20; }, 300))
            << "the platform never came back to its left end at " << V(m_platform, x);
        IO_OnKeyDown(kSecondJump, 0, false);
        G().Frames(20);
        IO_OnKeyUp(kSecondJump, 0);
        ASSERT_TRUE(Until([&] { return OnThePlatform(); }, kMoveFrames))
            << "the jump did not land on the platform " << At(m_turtle);
        G().Frames(5);
        // A short hop: the jump let go as soon as the turtle is off the platform.
        IO_OnKeyDown(kSecondJump, 0, false);
        const bool hopped = Until([&] { return !OnGround(m_turtle); }, 5);
        IO_OnKeyUp(kSecondJump, 0);
        ASSERT_TRUE(hopped) << "the hop never left the platform " << At(m_turtle);
        const double half = V(m_turtle, object_Height) * 0.5;
        const bool near = Until([&] {
            return V(m_turtle, speed_V) > 0 && V(m_platform, bbox_top) - V(m_turtle, bbox_bottom) < half - 2;
        }, 40);
        ASSERT_TRUE(near && !OnGround(m_turtle)) << "the hop did not come back down over the platform " << At(m_turtle);
        IO_OnKeyDown(kSecondDown, 0, false);
        const bool pounded = Until([&] { return V(m_turtle, baseState) == 21; }, 2);
        ASSERT_TRUE(pounded) << "no ground pound off the hop " << At(m_turtle);
        ASSERT_LT(V(m_platform, bbox_top) - V(m_turtle, bbox_bottom), half) << "the pound started too high " << At(m_turtle);
    }

    Val m_turtle;
    Val m_platform;
};

}  // namespace

// Two players roaming free in stage 29, each on a column of the keyboard:
// the first walks up to the trapdoor hanging over the floor and jumps onto
// its right half; the turtle, the second, jumps up beside it over the left
// half and ground-pounds. The trapdoor swings open with its sound, and the
// partner standing on it is taken down with the pound at its speed: both
// fall through it to the floor under it.
TEST_F(PlayerRows, TheTurtlesPoundOntoTheTrapdoorInFreeRoamTakesThePartnerOnItThrough) {
    BothRoamingIn(a::s29);
    if (HasFatalFailure()) return;
    const Val walker = One(), turtle = Two();
    ASSERT_TRUE(IsTrue(F().Of(turtle)[isTurtle])) << "the second player is not the turtle";
    ASSERT_TRUE(IsTrue(F().Of(turtle)[isMultiplayer_FreeRoam])) << "the players do not roam free" << Where();
    ASSERT_TRUE(Exists(a::oTrapdoor)) << "the stage holds no trapdoor";
    const Val door = First(a::oTrapdoor);
    const double doorLeft = V(door, bbox_left), doorRight = V(door, bbox_right), doorTop = V(door, bbox_top);

    ASSERT_TRUE(WalkOnTo(walker, kRight, kJump, doorLeft - 40, 2 * kWalkFrames)) << "the first never came near" << At(walker);
    ASSERT_TRUE(Until([&] { return V(walker, speed_H) == 0; }, kMoveFrames)) << At(walker);
    // A jump steered onto the trapdoor's right half.
    const double target = doorRight - 14;
    IO_OnKeyDown(kJump, 0, false);
    int frame = 0;
    const bool landed = Until([&] {
        if (++frame == 14) IO_OnKeyUp(kJump, 0);
        if (frame > 4 && OnGround(walker)) return true;
        const double left = V(walker, bbox_left);
        if (left < target - 1) IO_OnKeyDown(kRight, 0, false); else IO_OnKeyUp(kRight, 0);
        if (left > target + 1) IO_OnKeyDown(kLeft, 0, false); else IO_OnKeyUp(kLeft, 0);
        return false;
    }, kMoveFrames);
    for (int key : {kJump, kLeft, kRight}) IO_OnKeyUp(key, 0);
    ASSERT_TRUE(landed) << At(walker);
    G().Frames(20);
    ASSERT_NEAR(V(walker, bbox_bottom), doorTop, 1) << "the first does not stand on the trapdoor " << At(walker);

    ASSERT_TRUE(WalkOnTo(turtle, kSecondRight, kSecondJump, doorLeft - 48, 2 * kWalkFrames)) << "the turtle never came near" << At(turtle);
    ASSERT_TRUE(Until([&] { return V(turtle, speed_H) == 0; }, kMoveFrames)) << At(turtle);
    // A jump up over the trapdoor's left half, and the pound from there.
    IO_OnKeyDown(kSecondRight, 0, false);
    IO_OnKeyDown(kSecondJump, 0, false);
    const bool over = Until([&] {
        if (V(turtle, bbox_left) >= doorLeft - 6) IO_OnKeyUp(kSecondRight, 0);
        return V(turtle, bbox_left) >= doorLeft - 4 && V(turtle, bbox_bottom) < doorTop - 4 && V(turtle, speed_V) > -1;
    }, kMoveFrames);
    IO_OnKeyUp(kSecondRight, 0);
    IO_OnKeyUp(kSecondJump, 0);
    ASSERT_TRUE(over) << "the turtle's jump never got above the trapdoor " << At(turtle);
    ASSERT_LT(V(turtle, bbox_right), V(walker, bbox_left)) << "the turtle is over the first " << At(turtle);
    IO_OnKeyDown(kSecondDown, 0, false);
    ASSERT_TRUE(Until([&] { return V(turtle, baseState) == 21; }, 10)) << "no ground pound " << At(turtle);
    const bool opened = Until([&] { return V(door, sprite_index) == a::kSpriteTrapdoorOpen; }, kMoveFrames);
    IO_OnKeyUp(kSecondDown, 0);
    ASSERT_TRUE(opened) << "the pound did not swing the trapdoor open " << At(turtle);
    EXPECT_TRUE(Sounding(a::kSoundTrapdoorOpen)) << "the trapdoor opened without its sound";
    EXPECT_GT(V(walker, speed_V), 1) << "the partner on the trapdoor was not taken down with the pound";
    EXPECT_EQ(V(walker, speed_V), V(turtle, speed_V)) << "the partner does not fall at the pound's speed";
    ASSERT_TRUE(Until([&] { return OnGround(walker) && OnGround(turtle); }, kMoveFrames))
        << At(walker) << " / " << At(turtle);
    for (const Val& who : {walker, turtle}) {
        EXPECT_GT(V(who, bbox_top), doorTop) << "stopped on the trapdoor " << At(who);
        EXPECT_NEAR(V(who, bbox_bottom), 608, 1) << "not on the floor under it " << At(who);
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Two players roaming free in stage 29: the turtle, the second, jumps up
// onto the moving platform as it comes in to rest at its left end, hops off
// it and ground-pounds coming back down, within half its height over the
// platform. The pound does not hold its freeze at the top: it
// lands on the platform there and then, and the turtle stands on it again.
TEST_F(PlayerRows, TheTurtlesPoundRightOverTheMovingPlatformLandsOnItAtOnce) {
    PoundRightOverTheMovingPlatform();
    if (HasFatalFailure()) return;
    // A pound's freeze holds 20 frames; over the platform it is let go at
    // once into the landing.
    const bool landed = Until([&] { return V(m_turtle, baseState) != 21; }, 2);
    IO_OnKeyUp(kSecondDown, 0);
    ASSERT_TRUE(landed) << "the pound held its freeze over the platform " << At(m_turtle);
    EXPECT_EQ(V(m_turtle, substate_GROUNDPOUND_LANDING), 5) << "the pound did not land " << At(m_turtle);
    EXPECT_EQ(V(m_turtle, wasGroundPounding), 10) << At(m_turtle);
    EXPECT_TRUE(Until([&] { return OnThePlatform(); }, 10)) << "the turtle is not back on the platform " << At(m_turtle);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The same pound right over stage 29's moving platform with the key held on
// after it: the landing at once is the only pound of the press, as on the
// ground. The turtle stands on the platform again while the key stays held,
// not hanging just over it, pounding anew every other frame.
TEST_F(PlayerRows, TheTurtlesPoundOverTheMovingPlatformWithTheKeyHeldOnLandsOnceAndStandsOnIt) {
    PoundRightOverTheMovingPlatform();
    if (HasFatalFailure()) return;
    int pounds = 0;
    bool was = true;
    bool standing = false;
    for (int f = 0; f < 40; ++f) {
        G().Frames(1);
        const bool pounding = V(m_turtle, baseState) == 21;
        if (pounding && !was) ++pounds;
        was = pounding;
        standing = OnThePlatform();
    }
    IO_OnKeyUp(kSecondDown, 0);
    EXPECT_EQ(pounds, 0) << "the held key pounded again over the platform " << At(m_turtle);
    EXPECT_TRUE(standing) << "the turtle hangs over the platform with the key held " << At(m_turtle);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 20 played alone on a file whose settings bind the restart to R: the
// player jumps and walks onto the Rivaza from the start and rides it on.
// The restart key kills the rider where it stands, off the mount; the stage
// starts again with the player on foot at its start and the Rivaza back in
// its place.
TEST_F(PlayerRows, TheRestartKeyPressedWhileRidingStartsTheStageAgainOnFoot) {
    AloneOnTheFirstMapWithTheRestartKey();
    if (HasFatalFailure()) return;
    ASSERT_EQ(ToReal(F().global[g::binding_Restart][0.0]), kRestartKey) << "the settings bound no restart key";
    ASSERT_TRUE(G().Enter(a::s20));
    const auto player = [&] { return One(); };
    const auto dead = [&] { return Exists(a::kPlayerOne) && IsTrue(F().Of(player())[isDead]); };
    ASSERT_TRUE(Until([&] { return TakesInput() && OnGround(player()); }, kMoveFrames)) << Where();
    const double startX = V(player(), x);
    ASSERT_TRUE(Exists(a::kRivaza)) << "no Rivaza by the start";
    const double rivazaX = V(First(a::kRivaza), x);
    IO_OnKeyDown(kJump, 0, false);
    G().Frames(12);
    IO_OnKeyUp(kJump, 0);
    IO_OnKeyDown(kRight, 0, false);
    const bool riding = Until([&] { return V(player(), state_MOUNT_ID) == a::kRivaza; }, kMoveFrames);
    ASSERT_TRUE(riding) << "no walk gets on the mount" << Where();
    G().Frames(20);
    IO_OnKeyUp(kRight, 0);
    ASSERT_EQ(V(player(), state_MOUNT_ID), a::kRivaza) << Where();
    const double rodeTo = V(player(), x);

    IO_OnKeyDown(kRestartKey, 0, false);
    const bool died = Until([&] { return dead(); }, 10);
    IO_OnKeyUp(kRestartKey, 0);
    ASSERT_TRUE(died) << "the restart key did not kill the rider" << Where();
    EXPECT_EQ(V(player(), state_MOUNT_ID), -4) << "the rider died on the mount" << Where();
    EXPECT_EQ(ToReal(F().global[g::player_MountID][0.0][0.0]), -4) << "the slot still holds the Rivaza";
    EXPECT_NEAR(V(player(), x), rodeTo, 60) << "the rider did not die where it rode";
    ASSERT_TRUE(Until([&] { return G().Room() != a::s20; }, kWalkFrames)) << "the death never led out" << Where();
    ASSERT_TRUE(Until([&] { return G().Room() == a::s20 && Exists(a::kPlayerOne) && !dead() && TakesInput(); },
                      kWalkFrames)) << "the stage did not start again" << Where();
    EXPECT_EQ(V(player(), x), startX) << "the player is not back at the start";
    EXPECT_EQ(V(player(), state_MOUNT_ID), -4) << "the player came back riding" << Where();
    ASSERT_TRUE(Exists(a::kRivaza)) << "the Rivaza is not back";
    EXPECT_EQ(V(First(a::kRivaza), x), rivazaX) << "the Rivaza is not back in its place";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Played alone with the infinite-jump assist switched on in the pause
// menu's assists page: the jump onto stage 40's second bonus room's minchi
// beats it and bounces the player up, and jump pressed afresh in the air
// out of the bounce jumps again from there.
TEST_F(PlayerRows, WithTheInfiniteJumpAssistOnAJumpOutOfABounceJumpsAgainInTheAir) {
    constexpr int kGameplayPage = 190, kAssistsPage = 230, kInfiniteJumpRow = 235;
    // The bounce off a beaten enemy, and the jump.
    constexpr double kBounced = 4, kJumping = 24;
    AloneOnTheFirstMapWithTheRestartKey();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(G().Enter(a::s40b2));
    const auto player = [&] { return One(); };
    ASSERT_TRUE(Until([&] { return TakesInput() && OnGround(player()); }, kMoveFrames)) << Where();
    ASSERT_EQ(OptionChosenByKeys({kGameplayPage, kAssistsPage}, kInfiniteJumpRow), "") << Where();
    ASSERT_EQ(ToReal(F().global[g::option_Assist_Infinite_Jump]), 1) << "the row did not switch the assist on";
    ASSERT_TRUE(Exists(a::oMinchi)) << "the room holds no minchi";
    const Val minchi = First(a::oMinchi);
    // Hops up to the minchi, steered right while short of it, until a
    // landing on it bounces the player.
    const bool bounced = Until([&] {
        if (V(player(), state) == kBounced) return true;
        if (!IsTrue(F().Call(fn::instance_exists, minchi))) return false;
        V(player(), bbox_right) < V(minchi, bbox_left) + 4 ? IO_OnKeyDown(kRight, 0, false) : IO_OnKeyUp(kRight, 0);
        if (OnGround(player())) {
            IO_OnKeyUp(kJump, 0);
            G().Frames(1);
            IO_OnKeyDown(kJump, 0, false);
        }
        return false;
    }, kWalkFrames);
    IO_OnKeyUp(kRight, 0);
    IO_OnKeyUp(kJump, 0);
    ASSERT_TRUE(bounced) << "no landing on the minchi bounced the player" << Where();
    G().Frames(2);
    ASSERT_EQ(V(player(), state), kBounced) << Where();
    ASSERT_FALSE(OnGround(player()));
    const double before = V(player(), y);
    IO_OnKeyDown(kJump, 0, false);
    const bool again = Until([&] { return V(player(), state) == kJumping; }, 3);
    EXPECT_TRUE(again) << "jump in the air out of the bounce did not jump again" << Where();
    EXPECT_FALSE(OnGround(player()));
    EXPECT_LT(V(player(), speed_V), 0) << "the jump in the air did not lift the player";
    G().Frames(10);
    IO_OnKeyUp(kJump, 0);
    EXPECT_LT(V(player(), y), before) << "the jump in the air did not rise from where it was pressed";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The stages that turn the player into a mount, played alone on a file whose
// settings bind the restart to R: the restart key kills the transformed
// player where it stands. The body keeps its mount's shape and falls
// straight through whatever is under it, at a speed held to 4, and to 1 in
// the water of stage 46's Vorido.
TEST_F(PlayerRows, TheRestartKeyKillsATransformedPlayerWhoseBodyFallsAtItsCap) {
    AloneOnTheFirstMapWithTheRestartKey();
    if (HasFatalFailure()) return;
    const struct {
        int32_t stage, mount;
        double cap;
    } cases[] = {{a::s45, a::kZader, 4}, {a::s46, a::oVorido, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE("stage " + std::to_string(c.stage));
        ASSERT_TRUE(G().Enter(c.stage)) << Where();
        const auto player = [&] { return One(); };
        ASSERT_TRUE(Until([&] {
            return Exists(a::kPlayerOne) && V(player(), state_MOUNT_ID) == c.mount && TakesInput();
        }, 2 * kMoveFrames)) << "the player was not turned into the mount" << Where();
        G().Frames(30);
        const Val body = player();
        ASSERT_TRUE(IsTrue(F().Of(body)[mountTransformation])) << "the stage's mount is no transformation";
        const bool inWater = V(body, baseState) == 34;
        ASSERT_EQ(inWater, c.cap == 1) << "the mount is not where the case expects it" << Where();
        IO_OnKeyDown(kRestartKey, 0, false);
        const bool died = Until([&] { return IsTrue(F().Of(body)[isDead]); }, 10);
        IO_OnKeyUp(kRestartKey, 0);
        ASSERT_TRUE(died) << "the restart key did not kill the transformed player" << Where();
        // The body followed while it falls, until it has gone out of the room.
        double fastest = 0;
        int falling = 0;
        for (int n = 0; n < 400 && Exists(a::kPlayerOne) && IsTrue(F().Of(body)[isDead]); ++n) {
            const double before = V(body, y);
            G().Frames(1);
            if (!IsTrue(F().Call(fn::instance_exists, body)) || !IsTrue(F().Of(body)[isDead])) break;
            if (V(body, y) <= before) continue;
            ++falling;
            fastest = std::max(fastest, V(body, speed_V));
            EXPECT_EQ(V(body, object_Sprite), 14) << "the falling body lost its mount's pose" << Where();
        }
        ASSERT_GT(falling, 30) << "the body did not fall long enough to reach its cap" << Where();
        EXPECT_EQ(fastest, c.cap) << "the body's fall is not held at its cap" << Where();
        ASSERT_TRUE(Until([&] { return Exists(a::kPlayerOne) && !IsTrue(F().Of(player())[isDead]) && TakesInput(); },
                          kWalkFrames)) << "the player never came back" << Where();
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 47, ridden on Ziv from the arcade hub: the tongue shot from the start
// catches the flower ahead while it still goes out. From the frame of the
// catch it draws back, never out again, and reels the rider in: the rider
// is never pushed back from where it stood, and the tongue is gone within
// the eight steps of its length at the latch's pace.
TEST_F(PlayerRows, ZivsTongueCaughtByAFlowerOnItsWayOutDrawsBackAtOnce) {
    Start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(G().Enter(a::m0)) << Where();
    ASSERT_TRUE(Until([&] { return ToReal(F().global[g::mode_Minigame]) == 0; }, 30)) << Where();
    ASSERT_TRUE(G().Enter(a::s47)) << Where();
    ASSERT_TRUE(Until([&] { return G().Room() == a::s47 && Exists(a::kPlayerOne); }, 30)) << Where();
    G().Frames(60);
    const Val rider = One();
    ASSERT_EQ(V(rider, state_MOUNT_ID), a::kZiv) << "the stage is not ridden on Ziv";
    ASSERT_TRUE(Exists(a::kGrappleFlower)) << "the stage holds no grapple flower";
    const double startX = V(rider, x);
    IO_OnKeyDown(kAttack, 0, false);
    G().Frames(2);
    IO_OnKeyUp(kAttack, 0);
    ASSERT_TRUE(Exists(a::oHueTongue)) << "no tongue";
    const Val tongue = First(a::oHueTongue);
    double before = 0;
    const bool caught = Until([&] {
        if (IsTrue(F().Of(rider)[substate_ATTACK])) return true;
        before = V(tongue, tongueDirection);
        return false;
    }, 30);
    ASSERT_TRUE(caught) << "the tongue latched onto nothing" << Where();
    ASSERT_GT(before, 0) << "the tongue was not on its way out";
    // Turned back from where it touched (its step may have run first).
    EXPECT_LT(V(tongue, tongueDirection), 0) << "the catch did not turn the tongue back";
    EXPECT_GE(V(tongue, tongueDirection), -before) << "the tongue was turned back from farther out";
    double least = V(rider, x), last = V(tongue, tongueDirection);
    bool outAgain = false;
    int frames = 0;
    while (Exists(a::oHueTongue) && frames < 60) {
        G().Frames(1);
        ++frames;
        if (!Exists(a::oHueTongue)) break;
        outAgain = outAgain || V(tongue, tongueDirection) > last;
        last = V(tongue, tongueDirection);
        least = std::min(least, V(rider, x));
    }
    EXPECT_FALSE(Exists(a::oHueTongue)) << "the tongue never came back";
    EXPECT_FALSE(outAgain) << "the caught tongue went out again";
    EXPECT_GE(least, startX) << "the catch pushed the rider back";
    EXPECT_GT(V(rider, x), startX + 30) << "the tongue did not reel the rider in";
    EXPECT_EQ(G().Errors(m_errors), "");
}
