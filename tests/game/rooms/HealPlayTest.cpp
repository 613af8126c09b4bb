// The heal assist met in play: a player whose settings file has the assist
// switched on and a key bound to heal, on a file whose story has opened the
// heals, is knocked out of a partner by the jumper on stage 23's floor ahead
// of its start, presses the heal key, and the heal made takes the partner
// back; made while the knocked-out body still hops beside the player, the
// heal draws the body into it. Two players roaming free, knocked
// out there with no pause, open the pause menu over the counting body and
// make the heal under it: the body fades into the heal with the menu open,
// and the game stays paused until the menu closes; made under the menu by a
// player who stayed back at the wall, out of the body's reach, the heal
// leaves the body sliding on. In stage 34 a body
// fading into the heal when the fourth boss's opening takes the heal away
// fades on where it sits; in stage 21 a body left out of play by the maze's
// wrap misses the heal's clearing and, back in play with both players
// alive, goes at once. The checkpoint assist, switched on and bound
// the same way, makes a checkpoint over a player on the floor and refuses
// one in the air. A player on its own riding Ziv through stage 47 takes the
// heal on its floor with the tongue, and leaves it unused where the
// settings remove the heals; on a file played in solo mode 1 or 2
// that heal is gone; its bubble shows the face of the player alone, the
// turtle's turning to face it. Both characters entering stage 9,
// which is played soul-linked, see the soul link's animation over the
// covered screen. Stage 1's story heal stands on its floor only on a file
// whose story has opened the heals.
// The settings file holds only the two members it sets: the game keeps the
// defaults of the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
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

constexpr int kLeftKey = 37, kRightKey = 39;
// The second player's keys on the keyboard: A and D to walk, U to heal.
constexpr int kSecondLeftKey = 65, kSecondRightKey = 68, kSecondHealKey = 85;
// The pause key.
constexpr int kEscapeKey = 27;
// The key the settings file binds to heal: H.
constexpr int kHealKey = 72;
// The settings a player holds once the options' assists page has the heal
// assist on and the controls page has H as the heal key.
const char* const kSettings = R"([{"assist_Heal_Create":1,"controls_Heal":"72|-1|-1|-1"}])";
// The same with U as the second player's heal key, for two players on the
// keyboard (its second keys).
const char* const kBothHealKeys = R"([{"assist_Heal_Create":1,"controls_Heal":"72|85|-1|-1"}])";

class HealPlay : public gametest::OwnGamePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
    // A file with both characters and the heals opened, played with the
    // heal assist's settings: from the first map into stage 23, both
    // characters playing; then the run right from its start until the
    // jumper on its floor has knocked a player out of its partner.
    void KnockedOutInStage23() {
        BothInStage23(kSettings);
        if (HasFatalFailure()) return;
        IO_OnKeyDown(kRightKey, 0, false);
        const bool knocked = Until([&] { return !BothAlive(); }, 900);
        IO_OnKeyUp(kRightKey, 0);
        ASSERT_TRUE(knocked) << "nothing knocked a player out" << Where();
    }
    // The same file, with both players' heal keys, from the first map into
    // stage 23, both characters playing there and two players switched on
    // from the pause menu: both roam free.
    void BothRoamInStage23() {
        BothInStage23(kBothHealKeys);
        if (HasFatalFailure()) return;
        ASSERT_EQ(TwoPlayersSwitchedOn(), "") << Where();
        G().Frames(30);
        ASSERT_TRUE(IsTrue(F().Of(First(a::kPlayerOne))[isMultiplayer_FreeRoam])) << "the players do not roam free"
                                                                                  << Where();
    }
    // The same file, played with the given settings, from the first map
    // into stage 23, both characters playing there.
    void BothInStage23(const char* settings) {
        const std::string both = ProgressSave({61}, "0|1", 1, 61);
        ASSERT_FALSE(both.empty());
        Start({{"Save1.save", WithEntries(both, "game_Events", {{0, "2"}})}, {"Settings.config", settings}});
        if (HasFatalFailure()) return;
        ASSERT_EQ(IntoTheFirstCard(), "") << Where();
        ASSERT_TRUE(InRoom(a::w1, 400)) << "file 0 did not resume on the first map" << Where();
        ASSERT_TRUE(Until([&] { return Resting(); }, 240)) << "the token never came to rest" << Where();
        EXPECT_EQ(ToReal(F().global[g::option_Assist_Heal_Create]), 1);
        EXPECT_EQ(ToReal(F().global[g::array_Events][0]), 2);
        ASSERT_TRUE(G().Enter(a::s23));
        G().Frames(60);
        ASSERT_TRUE(BothAlive()) << "both characters play";
        EXPECT_FALSE(Exists(a::oHeal));
    }
    // A player on its own, on a file with the heals opened and the given
    // settings, rides Ziv into stage 47, breaks the crate on its floor with
    // the tongue and, stopped short of the heal past it, sends the tongue
    // out at the heal for 40 frames. Whether the heal took on its used look;
    // the heal, the rider's nearest reach and the heal's left edge.
    bool TongueAtStage47sHeal(const std::string& settings, Val& heal, double& nearest, double& healLeft) {
        constexpr int kAttackKey = 90;
        const std::string alone = ProgressSave({61}, "0|-1", 1, 61);
        EXPECT_FALSE(alone.empty());
        EXPECT_EQ(OnTheFirstMap(WithEntries(alone, "game_Events", {{0, "2"}}), settings), "") << Where();
        if (!m_game || G().Room() != a::w1) return false;
        EXPECT_TRUE(G().Enter(a::s47));
        G().Frames(60);
        const Val rider = Controlled();
        if (!IsTrue(F().Call(fn::instance_exists, rider))) {
            ADD_FAILURE() << "no player under control" << Where();
            return false;
        }
        EXPECT_EQ(V(rider, state_MOUNT_ID), a::kZiv) << "the stage is not ridden on Ziv";
        if (!Exists(a::oHeal) || !Exists(a::pCrate)) {
            ADD_FAILURE() << "no crate and heal on stage 47's floor";
            return false;
        }
        heal = First(a::oHeal);
        const Val crate = First(a::pCrate);
        const auto alive = [&](const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); };
        EXPECT_EQ(IsTrue(F().Of(heal)[visible]), settings.empty()) << "the heal shows as the settings do not say";
        const auto walkTo = [&](double at) {
            IO_OnKeyDown(kRightKey, 0, false);
            const bool there = Until([&] { return V(rider, bbox_right) >= at; }, 600);
            IO_OnKeyUp(kRightKey, 0);
            return there && Until([&] { return V(rider, speed_H) == 0; }, 120);
        };
        if (!walkTo(V(crate, bbox_left) - 40)) {
            ADD_FAILURE() << "the ride never came up to the crate" << Where();
            return false;
        }
        IO_OnKeyDown(kAttackKey, 0, false);
        const bool broken = Until([&] { return !alive(crate); }, 60);
        IO_OnKeyUp(kAttackKey, 0);
        if (!broken) {
            ADD_FAILURE() << "the tongue did not break the crate" << Where();
            return false;
        }
        G().Frames(20);

        healLeft = V(heal, bbox_left);
        if (!walkTo(healLeft - 40)) {
            ADD_FAILURE() << "the ride never came up to the heal" << Where();
            return false;
        }
        EXPECT_LT(V(rider, bbox_right), healLeft) << "the walk went up to the heal";
        nearest = V(rider, bbox_right);
        IO_OnKeyDown(kAttackKey, 0, false);
        const bool used = Until([&] {
            nearest = std::max(nearest, V(rider, bbox_right));
            return Eq(F().Of(heal)[sprite_index], kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteHealUsed));
        }, 40);
        IO_OnKeyUp(kAttackKey, 0);
        return used;
    }
};

// The run right from stage 23's start meets the jumper on its floor, whose
// touch knocks a player out of its partner. The heal key then makes a heal at the player
// left, which takes it at once: the heal shows its used look, the partner is
// back, and once its used animation has ended the heal is gone.
TEST_F(HealPlay, TheHealKeyMakesAHealThatTakesTheKnockedOutPartnerBack) {
    KnockedOutInStage23();
    if (HasFatalFailure()) return;
    // The knocked-out character's damage actor plays out; the player left
    // has control then.
    ASSERT_TRUE(Until([&] { return !Exists(a::oPlayer_Damage); }, 120)) << "the damage actor stayed" << Where();
    const Val player = Controlled();
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, player))) << "no player left under control";
    ASSERT_TRUE(Until([&] { return IsTrue(F().Of(player)[onGround]); }, 120)) << Where();

    // Drawn from here, so that the heal's draw runs while it lives.
    const gametest::Drawing drawing;
    IO_OnKeyDown(kHealKey, 0, false);
    ASSERT_TRUE(Until([&] { return Exists(a::oHeal); }, 10)) << "the heal key made no heal" << Where();
    IO_OnKeyUp(kHealKey, 0);
    const Val heal = First(a::oHeal);
    EXPECT_EQ(V(heal, save), 0) << "a made heal saves the game";
    EXPECT_NEAR(V(heal, x), V(player, x), 4);
    // Taken, it plays its used animation (one frame in the stand-in
    // package) and goes; the partner is back as the player's companion.
    const auto there = [&] { return IsTrue(F().Call(fn::instance_exists, heal)); };
    ASSERT_TRUE(Until([&] { return BothAlive(); }, 60)) << "the heal never took the partner back" << Where();
    EXPECT_TRUE(Until([&] { return !there(); }, 60)) << "the used heal stayed" << Where();
    const Val partner = F().Of(player)[otherPlayer];
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, partner)));
    EXPECT_FALSE(IsTrue(F().Of(partner)[isDead]));
    EXPECT_TRUE(IsTrue(F().Of(partner)[isCompanion]));
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The heal key pressed at once after the knock-out, while the knocked-out
// body still hops beside the player left: the body, within the heal's
// reach, flies into it instead of falling on, and fades only once it sits
// on it. The player, moved on meanwhile, walks back and takes the heal, and
// the partner with it.
TEST_F(HealPlay, AHealMadeBesideTheKnockedOutBodyDrawsTheBodyIntoIt) {
    KnockedOutInStage23();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Exists(a::oPlayer_Damage)) << "the knock-out left no body" << Where();
    const Val body = First(a::oPlayer_Damage);
    const auto there = [&](const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); };
    // The heal key is taken once the knock-out's pause lets the player act.
    IO_OnKeyDown(kHealKey, 0, false);
    ASSERT_TRUE(Until([&] { return Exists(a::oHeal); }, 30)) << "the heal key made no heal" << Where();
    IO_OnKeyUp(kHealKey, 0);
    const Val heal = First(a::oHeal);
    ASSERT_TRUE(there(body)) << "the body was gone before the heal came";
    const double reach = std::hypot(V(body, x) - V(heal, x), V(body, y) - V(heal, y));
    ASSERT_LE(reach, 150) << "the heal was made out of the body's reach";
    // The body flies on to the heal, and fades only once it sits on it, on
    // the heal's point half its own height down.
    const double healX = V(heal, x);
    double nearest = std::abs(V(body, x) - healX);
    bool closing = true;
    ASSERT_TRUE(Until([&] {
        const double off = std::abs(V(body, x) - healX);
        closing = closing && off <= nearest + 0.01;
        nearest = std::min(nearest, off);
        return V(body, image_alpha) < 1;
    }, 120)) << "the body never faded" << Where();
    EXPECT_TRUE(closing) << "the body moved away from the heal";
    EXPECT_EQ(V(body, x), healX) << "the body faded before it sat on the heal";
    EXPECT_EQ(V(body, y), V(heal, y) + V(body, sprite_height) * 0.5);
    EXPECT_TRUE(Until([&] { return V(body, image_alpha) <= 0.5; }, 10)) << "the seated body did not go on fading";
    EXPECT_EQ(V(body, x), healX) << "the fading body left the heal";
    // The player left has moved on meanwhile; a walk back to the heal
    // takes it, and the partner with it.
    const Val player = Controlled();
    const int toward = V(player, x) > healX ? kLeftKey : kRightKey;
    IO_OnKeyDown(toward, 0, false);
    const bool back = Until([&] { return BothAlive(); }, 240);
    IO_OnKeyUp(toward, 0);
    ASSERT_TRUE(back) << "the heal never took the partner back" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Two players roaming free in stage 23: the second walks up beside the
// first and both run right into the jumper on the floor, which knocks out
// the one ahead. Two-player play does not pause for a knock-out, so the
// pause key opens the pause menu while the body still counts; under the
// menu the other player's heal key makes a heal right beside the body. The
// body goes on counting under the menu, flies into the heal and fades away
// there. Its going ends the knock-out, but the open menu keeps the game
// paused: the heal lies unused and the partner stays out while the menu is
// open. Closed, the game runs on and the heal takes the partner back.
TEST_F(HealPlay, ABodyFadingIntoAHealUnderThePauseMenuLeavesTheGamePaused) {
    constexpr int kNearBody = 10;
    BothRoamInStage23();
    if (HasFatalFailure()) return;
    const Val one = First(a::kPlayerOne), two = First(a::kPlayerTwo);
    IO_OnKeyDown(kSecondRightKey, 0, false);
    const bool beside = Until([&] { return V(two, x) >= V(one, x) - 12; }, 200);
    IO_OnKeyUp(kSecondRightKey, 0);
    ASSERT_TRUE(beside) << "the second player never came up beside the first" << Where();
    G().Frames(30);
    IO_OnKeyDown(kRightKey, 0, false);
    IO_OnKeyDown(kSecondRightKey, 0, false);
    const bool struck = Until([&] { return Exists(a::oPlayer_Damage); }, 900);
    IO_OnKeyUp(kRightKey, 0);
    IO_OnKeyUp(kSecondRightKey, 0);
    ASSERT_TRUE(struck) << "nothing knocked a player out" << Where();
    const Val body = First(a::oPlayer_Damage);
    const auto there = [&](const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); };
    const bool firstOut = IsTrue(F().global[g::player_isDead][V(one, player)]);
    const Val left = firstOut ? two : one;
    ASSERT_NE(firstOut, IsTrue(F().global[g::player_isDead][V(two, player)])) << "not just one player was knocked out";
    EXPECT_FALSE(IsTrue(F().global[g::pause_All])) << "two-player play paused for the knock-out";

    IO_OnKeyDown(kEscapeKey, 0, false);
    G().Frames(1);
    const int healKey = firstOut ? kSecondHealKey : kHealKey;
    IO_OnKeyDown(healKey, 0, false);
    const bool made = Until([&] { return Exists(a::oHeal); }, 10);
    IO_OnKeyUp(healKey, 0);
    IO_OnKeyUp(kEscapeKey, 0);
    ASSERT_TRUE(made) << "the heal key made no heal" << Where();
    ASSERT_TRUE(Exists(a::oMenu) && IsTrue(F().global[g::pause_All])) << "the pause key opened no menu";
    ASSERT_TRUE(there(body)) << "the body was gone before the heal came";
    const Val heal = First(a::oHeal);
    ASSERT_LE(std::abs(V(body, x) - V(heal, x)), kNearBody) << "the heal was not made beside the body";

    // The body counts on under the menu, into the heal, and fades away.
    bool held = true;
    const bool gone = Until([&] {
        held = held && Exists(a::oMenu) && IsTrue(F().global[g::pause_All]);
        return !there(body);
    }, 60);
    ASSERT_TRUE(gone) << "the body never went under the menu" << Where();
    EXPECT_TRUE(held) << "the pause ended while the menu was open";
    // The menu still open, the game stays paused: the heal lies unused
    // beside the player left and the partner stays out.
    for (int n = 0; n < 20; ++n) {
        G().Frames(1);
        ASSERT_TRUE(Exists(a::oMenu)) << "the menu closed by itself";
        EXPECT_TRUE(IsTrue(F().global[g::pause_All])) << "the game ran on under the menu, " << n << " frames on";
    }
    EXPECT_TRUE(there(heal)) << "the heal was taken under the menu";
    EXPECT_FALSE(BothAlive()) << "the partner came back under the menu";
    // Closed, the game runs on, and the player left, standing on the heal,
    // takes the partner back with it.
    for (int n = 0; n < 6 && Exists(a::oMenu); ++n) Press(kEscapeKey);
    ASSERT_FALSE(Exists(a::oMenu)) << "the menu never closed" << Where();
    EXPECT_TRUE(Until([&] { return BothAlive(); }, 60)) << "the heal never took the partner back" << Where();
    EXPECT_TRUE(there(left));
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Two players roaming free in stage 23: the second walks back to the wall
// behind the start while the first runs right into the jumper on the floor,
// which knocks it out farther than the heal's reach from the second. Two-
// player play does not pause for a knock-out, so the pause key opens the
// pause menu while the body still counts, and under the menu the second
// player's heal key makes a heal at the second player, which the pause
// leaves lying unused: out of the body's reach, it does not draw the body.
// The body counts on under the menu, sliding on, opaque, away from the heal
// until its count is over; the heal still lies unused and the partner is
// still out.
TEST_F(HealPlay, AHealMadeOutOfTheBodysReachLeavesTheBodySlidingOn) {
    constexpr double kReach = 150, kCountOver = 9999;
    BothRoamInStage23();
    if (HasFatalFailure()) return;
    const Val one = First(a::kPlayerOne), two = First(a::kPlayerTwo);
    const auto there = [&](const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); };
    // The second player walks back until the wall stops it.
    IO_OnKeyDown(kSecondLeftKey, 0, false);
    G().Frames(10);
    const bool back = Until([&] { return V(two, speed_H) == 0; }, 200);
    IO_OnKeyUp(kSecondLeftKey, 0);
    ASSERT_TRUE(back) << "the second player never stopped at the wall" << Where();
    IO_OnKeyDown(kRightKey, 0, false);
    const bool struck = Until([&] { return Exists(a::oPlayer_Damage); }, 900);
    IO_OnKeyUp(kRightKey, 0);
    ASSERT_TRUE(struck) << "nothing knocked the first player out" << Where();
    ASSERT_TRUE(IsTrue(F().global[g::player_isDead][V(one, player)])) << "the first player was not knocked out";
    ASSERT_FALSE(IsTrue(F().global[g::player_isDead][V(two, player)])) << "the second player was knocked out";
    EXPECT_FALSE(IsTrue(F().global[g::pause_All])) << "two-player play paused for the knock-out";
    const Val body = First(a::oPlayer_Damage);
    G().Frames(1);
    const auto apart = [&](const Val& from) { return std::hypot(V(body, x) - V(from, x), V(body, y) - V(from, y)); };
    ASSERT_GT(apart(two), kReach) << "the first player was knocked out in the second's heal's reach" << Where();

    IO_OnKeyDown(kEscapeKey, 0, false);
    G().Frames(1);
    IO_OnKeyDown(kSecondHealKey, 0, false);
    const bool made = Until([&] { return Exists(a::oHeal); }, 10);
    IO_OnKeyUp(kSecondHealKey, 0);
    IO_OnKeyUp(kEscapeKey, 0);
    ASSERT_TRUE(made) << "the heal key made no heal" << Where();
    ASSERT_TRUE(Exists(a::oMenu) && IsTrue(F().global[g::pause_All])) << "the pause key opened no menu";
    ASSERT_TRUE(there(body)) << "the body was gone before the heal came" << Where();
    const Val heal = First(a::oHeal);
    ASSERT_GT(apart(heal), kReach) << "the heal was made in reach";
    ASSERT_LT(V(body, h), kCountOver) << "the body's count was over when the heal came" << Where();

    // Under the menu the body counts on, away from the heal and opaque.
    const double away = V(body, x) > V(heal, x) ? 1 : -1;
    const double from = V(body, x);
    double last = from;
    const bool over = Until([&] {
        if (!there(body)) return true;
        EXPECT_GE((V(body, x) - last) * away, 0) << "the body turned back toward the heal" << Where();
        EXPECT_EQ(V(body, image_alpha), 1) << "the body faded out of the heal's reach" << Where();
        last = V(body, x);
        return V(body, h) >= kCountOver || HasFailure();
    }, 120);
    ASSERT_TRUE(over && !HasFailure()) << "the body's count never ended under the menu" << Where();
    ASSERT_TRUE(there(body)) << "the body went under the menu" << Where();
    EXPECT_GT((V(body, x) - from) * away, 32) << "the body did not slide on away from the heal";
    EXPECT_GT(apart(heal), kReach) << "the body slid into the heal's reach";
    G().Frames(10);
    ASSERT_TRUE(Exists(a::oMenu)) << "the menu closed by itself";
    EXPECT_TRUE(there(body)) << "the body went under the menu";
    ASSERT_TRUE(there(heal)) << "the heal went with the body";
    EXPECT_FALSE(Eq(F().Of(heal)[sprite_index], kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteHealUsed)))
        << "the heal out of reach was used";
    EXPECT_FALSE(BothAlive()) << "the heal out of reach took the partner back";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 34, both players roaming free: the second walks into the fourth
// boss's arena, which starts the boss's opening, and on to the floor short
// of the heal standing there; the first, waiting short of the thorn that
// hangs over the floor ahead of the arena, jumps into it a set time into the
// opening and is knocked out facing the arena. Its body slides on into the
// heal's reach, flies into it and fades there, and the opening's end takes
// the heal away while the body is only partly faded. With no heal left in
// reach, the body fades on where it sits, a quarter of its opacity a frame,
// and is gone.
TEST_F(HealPlay, ABodyFadingIntoTheHealTheFourthBossTakesAwayFadesOnWhereItSits) {
    constexpr int kSecondJumpKey = 75, kJumpKey = 32;
    // The opening's frame on which the first player jumps: the body then
    // sits on the heal from four frames before the opening ends (measured;
    // a jump 3 frames earlier or later still leaves it partly faded then).
    constexpr double kJumpAt = 19;
    // The second player stops this far in, short of the heal's floor.
    constexpr double kSecondStopsAt = 530;
    ASSERT_EQ(BothRoamIn(a::s34), "") << Where();
    ASSERT_TRUE(Exists(a::oHeal) && Exists(a::kPoppingHazardA)) << "no heal and thorn in stage 34" << Where();
    const Val one = First(a::kPlayerOne), two = First(a::kPlayerTwo);
    const Val director = First(a::oCutscene_Boss4), heal = First(a::oHeal), thorn = First(a::kPoppingHazardA);
    const auto there = [&](const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); };
    // The first player walks up to the thorn and stops short of it.
    IO_OnKeyDown(kRightKey, 0, false);
    const bool up = Until([&] { return V(one, bbox_right) >= V(thorn, bbox_left) - 22; }, 300);
    IO_OnKeyUp(kRightKey, 0);
    ASSERT_TRUE(up && Until([&] { return V(one, speed_H) == 0; }, 60)) << "the walk to the thorn stopped" << Where();
    ASSERT_LT(V(one, bbox_right), V(thorn, bbox_left)) << "the walk ran into the thorn";

    // The first player's jump right into the thorn, kJumpAt frames into the
    // opening, run on every frame from here on.
    int frame = 0, jumpedAt = -1;
    const auto firstPlayer = [&] {
        ++frame;
        if (jumpedAt < 0 && V(director, isActive) == 1 && V(director, scene_Time) >= kJumpAt) {
            IO_OnKeyDown(kRightKey, 0, false);
            IO_OnKeyDown(kJumpKey, 0, false);
            jumpedAt = frame;
        }
        if (jumpedAt >= 0 && frame == jumpedAt + 12) IO_OnKeyUp(kRightKey, 0);
        if (jumpedAt >= 0 && frame == jumpedAt + 20) IO_OnKeyUp(kJumpKey, 0);
    };
    const bool in = WalkRightJumping(two, kSecondRightKey, kSecondJumpKey, [&](bool) {
        firstPlayer();
        return V(two, x) >= kSecondStopsAt;
    }, 900);
    ASSERT_TRUE(in) << "the second player never walked into the arena" << Where();
    ASSERT_EQ(V(director, scene), 1) << "the opening was over before the second player stopped" << Where();
    ASSERT_LT(V(two, bbox_right), V(heal, bbox_left)) << "the second player walked up to the heal";

    // The body flies into the heal and fades on it while the heal stands.
    Val body = -4;
    double seated = -1;
    const bool taken = Until([&] {
        firstPlayer();
        if (!there(heal)) return true;
        if (!there(body) && Exists(a::oPlayer_Damage)) body = First(a::oPlayer_Damage);
        if (there(body) && V(body, x) == V(heal, x) && V(body, image_alpha) < 1) seated = V(body, image_alpha);
        return false;
    }, 400);
    ASSERT_TRUE(taken) << "the opening never took the heal" << Where();
    ASSERT_TRUE(IsTrue(F().global[g::player_isDead][V(one, player)])) << "the thorn knocked nobody out" << Where();
    EXPECT_FALSE(IsTrue(F().global[g::player_isDead][V(two, player)])) << "the second player was knocked out";
    ASSERT_GT(seated, 0) << "the body did not sit fading on the heal before the heal went" << Where();
    ASSERT_TRUE(there(body)) << "the body was gone with the heal" << Where();

    // No heal in reach: the body fades on in place, a quarter a frame.
    const double bodyX = V(body, x), bodyY = V(body, y);
    double alpha = seated;
    int fading = 0;
    while (there(body) && fading < 8 && !HasFailure()) {
        EXPECT_NEAR(V(body, image_alpha), alpha - 0.25, 1e-6) << "the body did not fade on, frame " << fading << Where();
        EXPECT_EQ(V(body, x), bodyX) << "the fading body moved";
        EXPECT_EQ(V(body, y), bodyY) << "the fading body moved";
        alpha = V(body, image_alpha);
        ++fading;
        G().Frames(1);
    }
    EXPECT_FALSE(there(body)) << "the faded body stayed" << Where();
    EXPECT_LE(fading, 4) << "the body took longer than its fade";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 21, both players roaming free with their heal keys: the first,
// stopped short of the thorn past the maze's third wrap, jumps into it and is
// knocked out; while its body still counts, the second turns back through
// the wrap, which moves the players and the view two maze copies on and
// leaves the body far behind, out of play. There the second player's heal
// key makes a heal and the second player takes it: the partner is back, but
// the heal's clearing of the knocked-out bodies misses the one out of play.
// Walked back, the view takes the body into play again, and with both
// players alive it removes itself at once, where it was left.
TEST_F(HealPlay, ABodyLeftOutOfPlayByTheMazeWrapGoesOnceBackWithBothPlayersAlive) {
    constexpr int kJumpKey = 32;
    constexpr double kCountOver = 9999, kWarping = 40;
    ASSERT_EQ(BothRoamIn(a::s21, -1, kBothHealKeys), "") << Where();
    ASSERT_TRUE(Exists(a::kPoppingHazardA) && Exists(a::oEvent_s21_MazeWrap_3)) << "no thorn and wrap" << Where();
    const Val one = First(a::kPlayerOne), two = First(a::kPlayerTwo);
    const Val thorn = First(a::kPoppingHazardA), wrap = First(a::oEvent_s21_MazeWrap_3);
    const auto there = [&](const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); };
    // The first player walks up to the thorn; the second, roaming free,
    // warps after it, past the wrap, and stands.
    IO_OnKeyDown(kRightKey, 0, false);
    const bool up = Until([&] { return V(one, bbox_right) >= V(thorn, bbox_left) - 22; }, 600);
    IO_OnKeyUp(kRightKey, 0);
    ASSERT_TRUE(up) << "the walk to the thorn stopped" << Where();
    ASSERT_TRUE(Until([&] {
        return V(one, speed_H) == 0 && V(two, state) != kWarping && IsTrue(F().Of(two)[onGround]) &&
               V(two, bbox_left) > V(wrap, bbox_right);
    }, 120)) << "the second player did not come up past the wrap" << Where();
    ASSERT_LT(V(one, bbox_right), V(thorn, bbox_left)) << "the walk ran into the thorn";
    IO_OnKeyDown(kRightKey, 0, false);
    IO_OnKeyDown(kJumpKey, 0, false);
    const bool struck = Until([&] { return Exists(a::oPlayer_Damage); }, 60);
    IO_OnKeyUp(kRightKey, 0);
    IO_OnKeyUp(kJumpKey, 0);
    ASSERT_TRUE(struck) << "the jump never met the thorn" << Where();
    const Val body = First(a::oPlayer_Damage);

    // Back through the wrap while the body counts: the body is left behind,
    // out of play, but not gone (its values still read).
    const double wrapRight = V(wrap, bbox_right);
    double count = 0;
    IO_OnKeyDown(kSecondLeftKey, 0, false);
    const bool wrapped = Until([&] {
        if (there(body)) count = V(body, h);
        return V(two, x) > wrapRight + 500;
    }, 90);
    IO_OnKeyUp(kSecondLeftKey, 0);
    ASSERT_TRUE(wrapped) << "the wrap did not move the players on" << Where();
    EXPECT_LT(count, kCountOver) << "the body's count was over before the wrap";
    G().Frames(2);
    ASSERT_FALSE(there(body)) << "the body left behind is still in play" << Where();
    const double leftX = V(body, x), leftY = V(body, y);
    ASSERT_EQ(G().Errors(m_errors), "") << "the body left behind was gone";

    // The second player's heal, made and taken there, brings the first back.
    IO_OnKeyDown(kSecondHealKey, 0, false);
    const bool made = Until([&] { return Exists(a::oHeal); }, 10);
    IO_OnKeyUp(kSecondHealKey, 0);
    ASSERT_TRUE(made) << "the heal key made no heal" << Where();
    IO_OnKeyDown(kSecondRightKey, 0, false);
    const bool healed = Until([&] { return BothAlive(); }, 60);
    IO_OnKeyUp(kSecondRightKey, 0);
    ASSERT_TRUE(healed) << "the heal never took the partner back" << Where();
    EXPECT_EQ(V(body, x), leftX) << "the body out of play moved";
    ASSERT_EQ(G().Errors(m_errors), "") << "the heal removed the body out of play";

    // Walked back until the view takes the body into play again: with both
    // players alive it is gone at once, where it was left.
    int seen = 0;
    bool moved = false;
    IO_OnKeyDown(kSecondLeftKey, 0, false);
    const bool back = Until([&] {
        if (there(body)) {
            ++seen;
            moved = moved || V(body, x) != leftX || V(body, y) != leftY;
        }
        return V(two, x) < leftX + 200;
    }, 900);
    IO_OnKeyUp(kSecondLeftKey, 0);
    ASSERT_TRUE(back) << "the walk back never came to the body's spot" << Where();
    EXPECT_GT(seen, 0) << "the body never came back into play";
    EXPECT_LE(seen, 1) << "the body stayed in play with both players alive";
    EXPECT_FALSE(moved) << "the body moved on with both players alive";
    EXPECT_FALSE(there(body));
    EXPECT_TRUE(BothAlive());
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 47 is ridden on Ziv. Past its crate and its coin a heal lies on the
// floor. A player on its own, on a file whose story has opened the heals,
// breaks the crate with the tongue, walks on up to within the tongue's
// reach of the heal and shoots it: the tongue takes the heal, which shows
// its used look and, its animation over, goes, though the rider never
// touched it.
TEST_F(HealPlay, ZivsTongueTakesAHealOutOfTheRidersReach) {
    Val heal;
    double nearest = 0, healLeft = 0;
    const bool used = TongueAtStage47sHeal("", heal, nearest, healLeft);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(used) << "the tongue did not take the heal" << Where();
    EXPECT_LT(nearest, healLeft) << "the rider reached the heal itself";
    EXPECT_TRUE(Until([&] { return !IsTrue(F().Call(fn::instance_exists, heal)); }, 120)) << "the used heal stayed"
                                                                                          << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The same ride on a file whose settings have the heals' removal assist
// on: stage 47's heal is hidden, and the tongue's touch leaves it unused
// where it lies, for the stage is not soul-linked.
TEST_F(HealPlay, WithTheHealsRemovedTheTonguesTouchLeavesTheHiddenHealUnused) {
    Val heal;
    double nearest = 0, healLeft = 0;
    const bool used = TongueAtStage47sHeal(R"([{"assist_Heal_Remove":1}])", heal, nearest, healLeft);
    if (HasFatalFailure()) return;
    EXPECT_EQ(ToReal(F().global[g::option_Assist_Heal_Remove]), 1) << "the settings did not remove the heals";
    EXPECT_EQ(ToReal(F().global[g::isSoulLinked]), 0);
    EXPECT_FALSE(used) << "the removed heal was used" << Where();
    EXPECT_FALSE(IsTrue(F().Of(heal)[visible])) << "the removed heal shows";
    EXPECT_EQ(V(heal, isActive), 0);
    G().Frames(60);
    EXPECT_TRUE(IsTrue(F().Call(fn::instance_exists, heal))) << "the unused heal went" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 47's heal on a file played in the solo modes 1 and 2, which have no
// heals: the file, resumed on the first map and ridden into stage 47 on Ziv
// by a player on its own, shows no heal past the crate: the heal is gone
// from the stage once it has settled. The same file out of the solo modes,
// or in solo mode 3, keeps it.
TEST_F(HealPlay, TheSoloModesWithoutHealsTakeStage47sHealAway) {
    const std::string alone = ProgressSave({61}, "0|-1", 1, 61);
    ASSERT_FALSE(alone.empty());
    std::string mode;
    ASSERT_TRUE(Member(alone, "game_HardMode", mode)) << "the record keeps no solo mode";
    EXPECT_EQ(mode, "-1") << "a new game is played in a solo mode";
    for (const char* solo : {"-1", "1", "2", "3"}) {
        const bool keeps = std::string(solo) == "-1" || std::string(solo) == "3";
        SCOPED_TRACE(std::string("solo mode ") + solo);
        ASSERT_EQ(OnTheFirstMap(With(WithEntries(alone, "game_Events", {{0, "2"}}), "game_HardMode", solo)), "")
            << Where();
        EXPECT_EQ(ToReal(F().global[g::mode_Solo]), std::stod(solo)) << "the file did not resume in its solo mode";
        ASSERT_TRUE(G().Enter(a::s47));
        ASSERT_TRUE(Until([&] { return Exists(a::oHeal); }, 5)) << "stage 47 places no heal" << Where();
        G().Frames(90);
        EXPECT_EQ(Exists(a::oHeal), keeps) << (keeps ? "the heal went" : "the solo mode kept the heal") << Where();
        EXPECT_EQ(G().Errors(m_errors), "");
    }
}

// Stage 47's heal, its bubble drawn, shows the face of the character that
// plays alone, and only the turtle's face turns towards the player: with the
// turtle on Ziv at the start, left of the heal, the bubble shows the turtle's
// face, then its turn, flipping half way to face the player, and the face
// again; with the duck it shows the duck's face and stays as it was placed.
TEST_F(HealPlay, Stage47sHealShowsTheFaceOfThePlayerAloneAndTheTurtlesTurnsToIt) {
    const auto sprite = [&](int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); };
    for (const bool turtle : {true, false}) {
        SCOPED_TRACE(turtle ? "the turtle alone" : "the duck alone");
        const std::string alone = ProgressSave({61}, turtle ? "1|-1" : "0|-1", 1, 61);
        ASSERT_FALSE(alone.empty());
        ASSERT_EQ(OnTheFirstMap(WithEntries(alone, "game_Events", {{0, "2"}})), "") << Where();
        ASSERT_TRUE(G().Enter(a::s47));
        const gametest::Drawing drawing;
        ASSERT_TRUE(Until([&] { return Exists(a::oHeal) && IsTrue(F().Of(First(a::oHeal))[visible]); }, 60))
            << "stage 47 shows no heal" << Where();
        const Val heal = First(a::oHeal), player = Controlled();
        ASSERT_EQ(IsTrue(F().Of(player)[isTurtle]), turtle) << "the wrong character plays";
        ASSERT_LT(V(player, x), V(heal, x));
        const double placed = V(heal, object_Direction);
        ASSERT_EQ(placed, 1) << "the heal was placed facing the player";
        if (!turtle) {
            G().Frames(20);
            EXPECT_TRUE(Eq(F().Of(heal)[bubbleSprite], sprite(a::kSpriteHealBubbleDuck))) << "no duck's face";
            EXPECT_EQ(V(heal, isTurning), 0) << "the duck's face turned";
            EXPECT_EQ(V(heal, object_Direction), placed);
            EXPECT_EQ(G().Errors(m_errors), "");
            continue;
        }
        // The turn: eight steps in the turn's sprite, a step a frame, the
        // facing flipped after four.
        ASSERT_TRUE(Until([&] { return V(heal, isTurning) > 0; }, 10)) << "the turtle's face never turned" << Where();
        double last = V(heal, isTurning);
        EXPECT_GE(last, 7) << "the turn was not seen from its start";
        ASSERT_TRUE(Until([&] {
            EXPECT_EQ(V(heal, isTurning), last - 1) << "the turn does not count down a step a frame";
            last = V(heal, isTurning);
            if (last == 0) return true;
            EXPECT_TRUE(Eq(F().Of(heal)[bubbleSprite], sprite(a::kSpriteHealBubbleTurn))) << "the turn shows no turn";
            EXPECT_EQ(V(heal, object_Direction), V(heal, isTurning) > 4 ? 1 : -1) << "the facing flipped off half way";
            return false;
        }, 20)) << "the turn never ended" << Where();
        G().Frames(1);
        EXPECT_TRUE(Eq(F().Of(heal)[bubbleSprite], sprite(a::kSpriteHealBubbleFace))) << "no turtle's face after the turn";
        EXPECT_EQ(V(heal, object_Direction), -1) << "the heal does not face the player";
        G().Frames(20);
        EXPECT_EQ(V(heal, isTurning), 0) << "the heal facing the player turned again";
        EXPECT_EQ(G().Errors(m_errors), "");
    }
}

// Stage 9 is played soul-linked. Entered by both characters, the screen
// that covers the entry holds while the soul link's animation plays over
// it: the two characters come together, burst into a heart with its
// particles, and the heart flies to its place on the HUD at the bottom
// right. The room's clock waits meanwhile; then the pause counts down and
// the screen opens on the stage.
TEST_F(HealPlay, ASoulLinkedStageEnteredByBothCharactersPlaysTheSoulLinkOverTheCoveredScreen) {
    const std::string both = ProgressSave({61}, "0|1", 1, 61);
    ASSERT_FALSE(both.empty());
    ASSERT_EQ(OnTheFirstMap(WithEntries(both, "game_Events", {{0, "2"}})), "") << Where();
    // Drawn from here, so that the animation's draw runs.
    const gametest::Drawing drawing;
    ASSERT_TRUE(G().Enter(a::s9, 1));
    ASSERT_TRUE(Until([&] { return G().Room() == a::s9 && Exists(a::oGUI_ScreenTransition); }, 10)) << Where();
    EXPECT_EQ(ToReal(F().global[g::isSoulLinked]), 1) << "stage 9 is not played soul-linked";
    ASSERT_TRUE(BothAlive());
    const Val screen = First(a::oGUI_ScreenTransition);
    const auto there = [&] { return IsTrue(F().Call(fn::instance_exists, screen)); };
    const auto stage = [&] { return V(screen, animation_SoulLink); };
    ASSERT_TRUE(Until([&] { return stage() >= 1; }, 10)) << "the soul link never started" << Where();
    // Its stages in their order, the screen covered and the clock held.
    std::vector<double> seen;
    ASSERT_TRUE(Until([&] {
        if (seen.empty() || seen.back() != stage()) seen.push_back(stage());
        EXPECT_EQ(V(screen, isActive), 0.5) << "the screen opened under the soul link";
        EXPECT_LE(ToReal(F().global[g::frameCount_Room]), 1) << "the room's clock ran under the soul link";
        return stage() == 9999;
    }, 400)) << "the soul link never ended" << Where();
    const std::vector<double> order = {1, 2, 3, 4, 5, 6, 9999};
    EXPECT_EQ(seen, order);
    EXPECT_EQ(ToReal(F().Of(screen)[animation_SoulLinkX][0.0]), 309) << "the heart did not reach its place";
    EXPECT_EQ(ToReal(F().Of(screen)[animation_SoulLinkY][0.0]), 172);
    EXPECT_EQ(ToReal(F().global[g::SoulLinkTransition]), 1);
    ASSERT_TRUE(Until([&] { return !there() || V(screen, isActive) == 1; }, 120)) << "the pause never ended";
    EXPECT_TRUE(Until([&] { return !there(); }, 120)) << "the screen never opened" << Where();
    EXPECT_GT(ToReal(F().global[g::frameCount_Room]), 1);
    EXPECT_TRUE(BothAlive());
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Stage 1 holds the heal the story places. On a file whose story has opened
// the heals it stands on the floor ahead of the start and shows; on one
// whose story has not, it is put above the room once the stage has settled,
// and shows nowhere.
TEST_F(HealPlay, Stage1sStoryHealStandsOnTheFloorOnlyOnceTheStoryHasOpenedTheHeals) {
    const Val heal(100628.0);
    for (const bool opened : {true, false}) {
        SCOPED_TRACE(opened ? "the heals opened" : "the heals not opened");
        const std::string both = ProgressSave({61}, "0|1", 1, 61);
        ASSERT_FALSE(both.empty());
        ASSERT_EQ(OnTheFirstMap(WithEntries(both, "game_Events", {{0, opened ? "2" : "0"}})), "") << Where();
        ASSERT_EQ(ToReal(F().global[g::array_Events][0]), opened ? 2 : 0);
        ASSERT_TRUE(G().Enter(a::s1));
        ASSERT_TRUE(Until([&] { return G().Room() == a::s1 && ToReal(F().global[g::frameCount_Room]) > 31; }, 120))
            << Where();
        ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, heal))) << "stage 1 holds no story heal" << Where();
        EXPECT_TRUE(Eq(F().Of(heal)[object_index], Obj(a::oHeal)));
        EXPECT_EQ(V(heal, y), opened ? V(heal, startY) : -50) << "the story heal is not where the story puts it";
        EXPECT_GT(V(heal, startY), 0) << "the story heal was not placed in the room";
        EXPECT_EQ(IsTrue(F().Of(heal)[visible]), opened);
        EXPECT_EQ(G().Errors(m_errors), "");
    }
}

// The checkpoint assist, met the same way: its settings switch it on and
// bind V to it. Standing on stage 23's floor, the key makes a checkpoint
// over the player; pressed again in the air, it makes none and the refusal's
// screech sounds instead.
TEST_F(HealPlay, TheCheckpointKeyMakesACheckpointOverAPlayerOnTheFloorAndNoneInTheAir) {
    constexpr int kCheckpointKey = 86;  // V
    constexpr int kJumpKey = 32;        // Space
    const std::string both = ProgressSave({61}, "0|1", 1, 61);
    ASSERT_FALSE(both.empty());
    Start({{"Save1.save", WithEntries(both, "game_Events", {{0, "2"}})},
           {"Settings.config", R"([{"assist_Checkpoint_Create":1,"controls_Checkpoint":"86|-1|-1|-1"}])"}});
    if (HasFatalFailure()) return;
    ASSERT_EQ(IntoTheFirstCard(), "") << Where();
    ASSERT_TRUE(InRoom(a::w1, 400)) << "file 0 did not resume on the first map" << Where();
    ASSERT_TRUE(Until([&] { return Resting(); }, 240)) << "the token never came to rest" << Where();
    EXPECT_EQ(ToReal(F().global[g::option_Assist_Checkpoint_Create]), 1);
    ASSERT_TRUE(G().Enter(a::s23));
    G().Frames(60);
    const Val player = Controlled();
    ASSERT_TRUE(Until([&] { return TakesInput() && IsTrue(F().Of(player)[onGround]); }, 120)) << Where();
    const auto count = [&] { return int(ToReal(F().Call(fn::instance_number, Obj(a::oCheckpoint)))); };
    const int before = count();

    Press(kCheckpointKey);
    ASSERT_EQ(count(), before + 1) << "the key on the floor made no checkpoint" << Where();
    const Val made = F().Call(fn::instance_find, Obj(a::oCheckpoint), before);
    EXPECT_NEAR(V(made, x), V(player, x), 2) << "the checkpoint is not over the player";
    EXPECT_LT(V(made, y), V(player, y)) << "the checkpoint is not over the player";

    IO_OnKeyDown(kJumpKey, 0, false);
    ASSERT_TRUE(Until([&] { return !IsTrue(F().Of(player)[onGround]) && V(player, speed_V) < 0; }, 20)) << Where();
    IO_OnKeyDown(kCheckpointKey, 0, false);
    G().Frames(3);
    IO_OnKeyUp(kCheckpointKey, 0);
    IO_OnKeyUp(kJumpKey, 0);
    EXPECT_TRUE(gametest::Sounding(a::kSoundScreechStartWater)) << "the refusal in the air made no screech";
    EXPECT_EQ(count(), before + 1) << "the key in the air made a checkpoint";
    EXPECT_EQ(G().Errors(m_errors), "");
}


}  // namespace
