// The arcade hub's cabinet on the game's stand-in package: its look from the
// minigame's progress, the cartridge insertion that unlocks and saves, the
// title card from a press of up to the transition into the minigame (or back
// into the cabinet), the player's side of it; and the pepper pickup.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/game/CallRecord.h"
#include "tests/game/ScriptSwap.h"
#include "tests/game/StageFixture.h"

KWL_BUILTIN(instance_find);

namespace {
std::vector<std::string>* g_arcadeCalls = nullptr;
void Heard(const char* name, kwl::Frame& f) {
    if (g_arcadeCalls != nullptr) g_arcadeCalls->push_back(gametest::DescribeCall(name, f));
}
}  // namespace

KWL_ROUTINE_NAMED(arcadetest_SoundMenu, "arcadetest_SoundMenu", 5) { Heard("sound_Menu", *this); }
KWL_ROUTINE_NAMED(arcadetest_SfxPlay, "arcadetest_SfxPlay", 9) {
    Heard("sfx_Play", *this);
    Return(-1);
}
// The save, with the second minigame's progress at the time.
KWL_ROUTINE_NAMED(arcadetest_GameSave, "arcadetest_GameSave", 3) {
    if (g_arcadeCalls == nullptr) return;
    const double progress = ToReal(global[g::array_Minigame][1][0]);
    g_arcadeCalls->push_back(gametest::DescribeCall("game_Save", *this) + " at " + std::to_string(int(progress)));
}
KWL_ROUTINE_NAMED(arcadetest_CartridgeSfx, "arcadetest_CartridgeSfx", 1) { Heard("cartridge_SFX", *this); }
KWL_ROUTINE_NAMED(arcadetest_MusicFade, "arcadetest_MusicFade", 4) { Heard("music_Fade", *this); }

namespace {

using gametest::ScriptSwap;

class Arcade : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        if (HasFatalFailure()) return;
        g_arcadeCalls = &calls;
        swaps.push_back(std::make_unique<ScriptSwap>(sound_Menu, arcadetest_SoundMenu));
        swaps.push_back(std::make_unique<ScriptSwap>(sfx_Play, arcadetest_SfxPlay));
        swaps.push_back(std::make_unique<ScriptSwap>(game_Save, arcadetest_GameSave));
        swaps.push_back(std::make_unique<ScriptSwap>(cartridge_SFX, arcadetest_CartridgeSfx));
        swaps.push_back(std::make_unique<ScriptSwap>(music_Fade, arcadetest_MusicFade));
        PlainPlayerFrame();
        global[g::frameCount_Room] = 0;
        global[g::frameCount_WithoutPauses] = 0;
        global[g::option_Gameplay_Flashes] = 1;
        global[g::array_Events][2] = 0;
        for (int i = 0; i < 5; ++i) {
            global[g::array_Minigame][i][0] = 0;
            global[g::array_Minigame][i][1] = 0;
        }
    }
    void TearDown() override {
        g_arcadeCalls = nullptr;
        swaps.clear();
        Stage::TearDown();
    }
    // A cabinet of the minigame with that progress, made at the room's start
    // as the hub makes it.
    Val Cabinet(int minigameNumber, double progress, double x = 100, double y = 100) {
        global[g::array_Minigame][minigameNumber - 1][0] = progress;
        Val cab = Create(x, y, a::oScenery_Arcade_Cabinet);
        Of(cab)[minigame] = minigameNumber;
        return cab;
    }
    // A player standing on the ground in front of the cabinet, free to act.
    Val Standing(const Val& cab) {
        Val p = Player(V(cab, x), V(cab, y), 1);
        Of(p)[onGround] = 1;
        Of(p)[act_Up] = 0;
        Of(p)[sfx_Action] = -1;
        return p;
    }
    void Event(const Val& inst, int type, int number) {
        for (auto each : frame->With(inst)) frame->Call(fn::event_perform, type, number);
    }
    void BeginStep(const Val& inst) { Event(inst, 3, 1); }
    void EndStep(const Val& inst) { Event(inst, 3, 2); }
    void Touch(const Val& inst, const Val& player) {
        for (auto outer : frame->With(player)) {
            for (auto each : frame->With(inst)) frame->Call(fn::event_perform, 4, Obj(a::pPlayer));
        }
    }
    // A press of up: one touch without it, one with it.
    void PressUp(const Val& cab, const Val& player) {
        Of(player)[act_Up] = 0;
        Touch(cab, player);
        Of(player)[act_Up] = 1;
        Touch(cab, player);
    }
    size_t Count(const std::string& call) { return size_t(std::count(calls.begin(), calls.end(), call)); }
    bool Played(const std::string& prefix) {
        for (const auto& c : calls) {
            if (c.rfind(prefix, 0) == 0) return true;
        }
        return false;
    }
    std::vector<std::string> calls;
    std::vector<std::unique_ptr<ScriptSwap>> swaps;
};

// ---- the cabinet's look ----

// The first end step configures the cabinet from its minigame's progress.
TEST_F(Arcade, TheFirstEndStepShowsTheCabinetLockedWaitingOrPlayable) {
    struct Case {
        double progress;
        int32_t sprite;
        double unlocked;
        bool promptKept;
        int32_t cartridgeSprite;
    };
    const Case cases[] = {
        {0, a::kSpriteCabinetLocked, 0, false, a::kSpriteCartridgeBlank},
        {1.5, a::kSpriteCabinetLocked, 0, false, a::kSpriteCartridgeBlank},
        {2, a::kSpriteCabinetWaiting, 0, true, a::kSpriteCartridge3},
        {3, a::kSpriteCabinet3, 1, true, a::kSpriteCartridgeBlank},
        {7, a::kSpriteCabinet3, 1, true, a::kSpriteCartridgeBlank},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        Val prompt = Create(100, 100, a::oButtonPrompt);
        Of(prompt)[sprite_index] = Spr(kBox);
        Of(prompt)[mask_index] = Spr(kBox);
        Val cab = Cabinet(3, c.progress);
        EndStep(cab);
        EXPECT_EQ(V(cab, sprite_index), c.sprite);
        EXPECT_EQ(V(cab, isUnlocked), c.unlocked);
        EXPECT_EQ(V(cab, isActive), 1);
        EXPECT_EQ(Active(prompt), c.promptKept);
        EXPECT_EQ(V(cab, cartridge), c.cartridgeSprite);
        if (c.unlocked > 0) {
            EXPECT_EQ(V(cab, minigameRoom), a::s93);
            EXPECT_EQ(V(cab, minigameSFX), a::kSoundPickupCartridge);
        } else {
            EXPECT_EQ(V(cab, minigameRoom), a::m0);
            EXPECT_EQ(V(cab, minigameSFX), -1);
        }
        frame->Call(fn::instance_destroy, cab);
        if (Active(prompt)) frame->Call(fn::instance_destroy, prompt);
    }
}

// Each minigame's playable cabinet has its own sprite and room.
TEST_F(Arcade, EachPlayableMinigameHasItsOwnCabinetAndRoom) {
    const int32_t sprites[] = {a::kSpriteCabinet1, a::kSpriteCabinet2, a::kSpriteCabinet3, a::kSpriteCabinet4,
                               a::kSpriteCabinet5};
    const int32_t rooms[] = {a::s91, a::s92, a::s93, a::s94, a::s95};
    for (int n = 1; n <= 5; ++n) {
        Val cab = Cabinet(n, 3, 40.0 * n);
        EndStep(cab);
        EXPECT_EQ(V(cab, sprite_index), sprites[n - 1]) << n;
        EXPECT_EQ(V(cab, minigameRoom), rooms[n - 1]) << n;
        BeginStep(cab);
        EXPECT_EQ(V(cab, minigameFrame), n - 1);
    }
}

// The arcade room starts with its five cabinets numbered 1 to 5, each shown
// by its own minigame's progress; a cabinet's create event queues its texts
// while the cabinets placed after it are not set up yet, without an error.
TEST_F(Arcade, TheArcadeRoomHasOneCabinetPerMinigame) {
    global[g::array_Minigame][3][0] = 3;
    Room_End(false);
    Room_Start(a::m0, false);
    ASSERT_NE(CurrentRoom, nullptr);
    frame = std::make_unique<kwl::Frame>("arcadetest", CurrentRoom->activeHead, CurrentRoom->activeHead);
    ASSERT_EQ(Real(frame->Call(instance_number, Obj(a::oScenery_Arcade_Cabinet))), 5);
    for (int n = 0; n < 5; ++n) {
        Val cab = frame->Call(instance_find, Obj(a::oScenery_Arcade_Cabinet), n);
        EXPECT_EQ(V(cab, minigame), n + 1);
        EndStep(cab);
        EXPECT_EQ(V(cab, isUnlocked), n == 3 ? 1 : 0) << n;
    }
}

// ---- the insertion ----

// A player holding the cartridge inserts it: the cartridge rises and falls
// for 41 end steps, then the minigame is marked playable and saved, and the
// next touch opens the title card without any input.
TEST_F(Arcade, AnInsertedCartridgeUnlocksSavesAndBootsTheCabinet) {
    Manager();
    Val cab = Cabinet(2, 2);
    EndStep(cab);
    global[g::frameCount_Room] = 20;
    Val p = Standing(cab);
    PressUp(cab, p);
    ASSERT_EQ(V(cab, isActive), 3);
    EXPECT_EQ(V(p, state), 13);
    EXPECT_TRUE(IsTrue(global[g::cutscene]));
    EXPECT_EQ(V(cab, cartridgeY), 80);
    EXPECT_EQ(Count("sfx_Play(148,80,0)"), 1u);

    int steps = 0;
    double fastest = 0;
    while (Eq(global[g::array_Minigame][1][0], 2) && steps < 100) {
        EndStep(cab);
        ++steps;
        fastest = std::max(fastest, V(cab, speed_V));
        // The cartridge lies over the cabinet while it rises, under it once it falls.
        if (steps == 20) EXPECT_EQ(V(cab, cutsceneTimer), 0);
        if (steps == 21) EXPECT_EQ(V(cab, cutsceneTimer), 1);
    }
    EXPECT_EQ(steps, 41);
    EXPECT_NEAR(fastest, 3.2, 1e-9);
    EXPECT_EQ(V(cab, bootGame), 1);
    EXPECT_EQ(V(cab, isActive), 0);
    EXPECT_FALSE(IsTrue(global[g::cutscene]));
    EXPECT_EQ(Count("game_Save() at 3"), 1u);
    EXPECT_EQ(Count("cartridge_SFX(2)"), 1u);
    EXPECT_EQ(Count("sfx_Play(147,80,0)"), 1u);
    EXPECT_NEAR(V(cab, squish_XScale2), 1.4, 1e-9);

    EndStep(cab);
    EXPECT_EQ(V(cab, isUnlocked), 1);
    EXPECT_EQ(V(cab, sprite_index), a::kSpriteCabinet2);
    EXPECT_NEAR(V(cab, squish_XScale2), 1.35, 1e-9);

    // Opened at the next touch, in the air, without up, with the lock set.
    Of(p)[onGround] = 0;
    Of(p)[act_Up] = 0;
    Touch(cab, p);
    EXPECT_EQ(V(cab, menu), 1);
    EXPECT_EQ(V(cab, bootGame), 0);
}

// The cartridge's frame wraps only once it is past the frame count.
TEST_F(Arcade, TheCartridgeFrameWrapsOnlyPastTheFrameCount) {
    Val cab = Cabinet(1, 2);
    EndStep(cab);
    Of(cab)[isActive] = 3;
    Of(cab)[speed_V] = -5.5;
    Of(cab)[cartridgeFrames] = 1;
    EndStep(cab);
    EXPECT_EQ(V(cab, cartridgeFrame), 0.5);
    EndStep(cab);
    EXPECT_EQ(V(cab, cartridgeFrame), 1);
    EndStep(cab);
    EXPECT_EQ(V(cab, cartridgeFrame), 0);
}

// A locked cabinet answers a press of up with the refusal, unless the
// player's pose forbids any answer; the press still takes the lock.
TEST_F(Arcade, ALockedCabinetRefusesOnlyAPlayerFreeToAct) {
    struct Case {
        double baseState;
        double imageIndex;
        bool refused;
    };
    const Case cases[] = {{0, 0, true}, {13, 2, true}, {13, 1, false}, {4, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baseState * 10 + c.imageIndex);
        calls.clear();
        Val cab = Cabinet(4, 0);
        EndStep(cab);
        global[g::frameCount_Room] = 20;
        Val p = Standing(cab);
        Of(p)[baseState] = c.baseState;
        Of(p)[image_index] = c.imageIndex;
        PressUp(cab, p);
        EXPECT_EQ(Played("sound_Menu(367,1,1,"), c.refused);
        EXPECT_EQ(V(cab, holdLock), 1);
        EXPECT_EQ(V(cab, isActive), 1);
        frame->Call(fn::instance_destroy, cab);
        frame->Call(fn::instance_destroy, p);
        global[g::frameCount_Room] = 0;
    }
}

// ---- the title card ----

// Up at a playable cabinet opens the card once per press; confirm flashes
// it for 45 steps and starts the transition into the minigame's room with
// the opening player's position as the way back.
TEST_F(Arcade, UpOpensTheCardAndConfirmWarpsIntoTheMinigame) {
    Val cab = Cabinet(1, 3);
    EndStep(cab);
    global[g::frameCount_Room] = 20;
    Val p = Standing(cab);
    Of(p)[x] = 96;

    // Held from before: the lock set at the room's start must be cleared first.
    Of(p)[act_Up] = 1;
    Touch(cab, p);
    EXPECT_EQ(V(cab, menu), -1);
    Of(p)[act_Up] = 0;
    Touch(cab, p);
    EXPECT_EQ(V(cab, holdLock), 0);
    // No start while a transition runs.
    Of(cab)[transition] = 12345;
    Of(p)[act_Up] = 1;
    Touch(cab, p);
    EXPECT_EQ(V(cab, menu), -1);
    Of(cab)[transition] = -4;
    Touch(cab, p);
    ASSERT_EQ(V(cab, menu), 1);
    EXPECT_EQ(V(p, state), 25);
    EXPECT_EQ(Real(global[g::array_Events][2]), 1);
    EXPECT_EQ(V(cab, drawOffset_X), 100 - 2);
    EXPECT_EQ(V(cab, drawOffset_Y), 100 - 27);
    EXPECT_EQ(Count("cartridge_SFX(1)"), 1u);

    int opening = 0;
    while (Eq(Of(cab)[menu], 1) && opening < 50) {
        BeginStep(cab);
        ++opening;
    }
    EXPECT_EQ(opening, 13);
    EXPECT_EQ(V(cab, squish_XScale), 1.2);
    BeginStep(cab);
    EXPECT_NEAR(V(cab, squish_XScale), 1.15, 1e-9);
    EXPECT_NEAR(V(cab, playTextYOffset), 51, 1e-9);
    // The fade behind the card stops rising at 0.8.
    for (int n = 0; n < 10; ++n) BeginStep(cab);
    EXPECT_NEAR(V(cab, screenFade), 0.8, 1e-6);
    EXPECT_NEAR(V(cab, squish_XScale), 1, 1e-9);

    Of(p)[act_Confirm] = 1;
    Of(p)[act_Cancel] = 1;  // confirm wins
    Touch(cab, p);
    ASSERT_EQ(V(cab, menu), 3);
    EXPECT_EQ(V(cab, flashTime), 45);
    EXPECT_TRUE(Played("sound_Menu(366,1,1,"));

    int flashes = 0;
    int steps = 0;
    while (Eq(Of(cab)[menu], 3) && steps < 100) {
        global[g::frameCount_Room] = 100 + steps;
        BeginStep(cab);
        ++steps;
        if (Eq(Of(cab)[drawFlash], 1)) {
            ++flashes;
            EXPECT_EQ((100 + steps - 1) % 4, 0);
            EXPECT_LE(steps, 30);
        }
    }
    EXPECT_EQ(steps, 45);
    EXPECT_EQ(flashes, 8);  // frames 100, 104, ..., 128
    EXPECT_EQ(V(cab, menu), 4);
    Val started = Of(cab)[transition];
    ASSERT_TRUE(Active(started));
    EXPECT_EQ(V(started, warp), a::s91);
    EXPECT_EQ(V(started, returnX), 96);
    EXPECT_EQ(V(started, returnY), 100);
    EXPECT_EQ(Count("music_Fade(0,60,1)"), 1u);
}

// The flash stays off with the flashes option off, and without an opening
// player the way back is the cabinet's own position.
TEST_F(Arcade, WithoutAnOpeningPlayerTheWayBackIsTheCabinet) {
    global[g::option_Gameplay_Flashes] = 0;
    Val cab = Cabinet(5, 3, 140, 60);
    EndStep(cab);
    Of(cab)[menu] = 3;
    Of(cab)[flashTime] = 45;
    for (int n = 0; n < 45; ++n) {
        global[g::frameCount_Room] = 4 * n;
        BeginStep(cab);
        EXPECT_EQ(V(cab, drawFlash), 0);
    }
    Val started = Of(cab)[transition];
    ASSERT_TRUE(Active(started));
    EXPECT_EQ(V(started, warp), a::s95);
    EXPECT_EQ(V(started, returnX), 140);
    EXPECT_EQ(V(started, returnY), 60);
}

// Cancel sends the card back into the cabinet: 13 steps from full size, then
// every player is free again.
TEST_F(Arcade, CancelClosesTheCardAndFreesThePlayers) {
    Val cab = Cabinet(1, 3);
    EndStep(cab);
    global[g::frameCount_Room] = 20;
    global[g::view_X] = 30;
    Val p = Standing(cab);
    Of(p)[state] = 25;
    Of(cab)[menu] = 2;
    Of(cab)[squish_XScale] = 1;
    Of(cab)[squish_YScale] = 1;
    Of(cab)[drawOffset_X] = 160;
    Of(cab)[drawOffset_Y] = 90;
    Of(p)[onGround] = 0;  // any touching player may answer, also one in the air
    Of(p)[act_Cancel] = 1;
    Touch(cab, p);
    ASSERT_EQ(V(cab, menu), 5);
    EXPECT_EQ(V(cab, destX), 100 - 2 - 30);
    EXPECT_EQ(V(cab, destY), 100);
    EXPECT_TRUE(Played("sound_Menu(358,1,1,"));
    int closing = 0;
    while (Eq(Of(cab)[menu], 5) && closing < 50) {
        BeginStep(cab);
        ++closing;
        if (Eq(Of(cab)[menu], 5)) EXPECT_EQ(V(cab, drawFlash), 1);
    }
    EXPECT_EQ(closing, 13);
    EXPECT_EQ(V(cab, menu), -1);
    EXPECT_EQ(V(p, state), 0);
    // The card's place moves 3 across and 2 down per step, snapping near its goal.
    EXPECT_EQ(V(cab, drawOffset_X), 160 - 3 * 13);
    EXPECT_EQ(V(cab, drawOffset_Y), 90 + 2 * 5);
    const double placedX = V(cab, drawOffset_X2);
    // Closed: the fade decays, the drawn place stays.
    const double fade = V(cab, screenFade);
    BeginStep(cab);
    EXPECT_NEAR(V(cab, screenFade), fade - 0.1, 1e-9);
    EXPECT_EQ(V(cab, drawOffset_X2), placedX);
}

// ---- the player's touch ----

// The bump, the pause and the unconfigured cabinet.
TEST_F(Arcade, ATouchAcrossTheUpperHalfBumpsTheCabinet) {
    struct Case {
        double feet;  // the player's bbox_bottom, relative to bbox_mid
        double speedH, speedV;
        bool paused;
        bool bumps;
    };
    const Case cases[] = {
        {-1, 1, 0, false, true},  {-1, 0, -0.6, false, true}, {-1, 0, 0.5, false, false},
        {-1, 0, 0, false, false}, {1, 2, 0, false, false},    {-1, 1, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feet * 1000 + c.speedH * 10 + c.speedV + (c.paused ? 5000 : 0));
        Val cab = Cabinet(1, 3);
        EndStep(cab);
        Of(cab)[isActive] = 3;
        Of(cab)[image_index] = 2;
        global[g::frameCount_Room] = 20;
        Val p = Standing(cab);
        Of(p)[sprite_index] = Spr(kBox);
        Of(p)[y] = V(cab, bbox_mid) + c.feet - 16;
        ASSERT_NEAR(V(p, bbox_bottom), V(cab, bbox_mid) + c.feet, 1.01);
        Of(p)[speed_H] = c.speedH;
        Of(p)[speed_V] = c.speedV;
        global[g::pause_All] = c.paused ? 1 : 0;
        Touch(cab, p);
        EXPECT_EQ(V(cab, isActive), c.bumps ? 2 : 3);
        EXPECT_EQ(V(cab, image_index), c.bumps ? 0 : 2);
        global[g::pause_All] = 0;
        frame->Call(fn::instance_destroy, cab);
        frame->Call(fn::instance_destroy, p);
        global[g::frameCount_Room] = 0;
    }
}

TEST_F(Arcade, AnUnconfiguredCabinetIgnoresPlayersAndTheBumpEndsAtItsAnimationEnd) {
    Val cab = Cabinet(1, 3);
    global[g::frameCount_Room] = 20;
    Val p = Standing(cab);
    PressUp(cab, p);
    EXPECT_EQ(V(cab, menu), -1);
    EXPECT_EQ(V(cab, holdLock), 1);  // left as the room's start set it

    for (double state : {0.0, 1.0, 2.0, 3.0}) {
        Of(cab)[isActive] = state;
        Event(cab, 7, 7);
        EXPECT_EQ(V(cab, isActive), state == 2.0 ? 1.0 : state);
    }
}

// A start counts in the events array only up to 3.
TEST_F(Arcade, StartsCountUpToThree) {
    Val cab = Cabinet(1, 3);
    EndStep(cab);
    global[g::frameCount_Room] = 20;
    Val p = Standing(cab);
    for (int n = 0; n < 5; ++n) {
        Of(cab)[menu] = -1;
        Of(p)[state] = 0;
        PressUp(cab, p);
        ASSERT_EQ(V(cab, menu), 1);
    }
    EXPECT_EQ(Real(global[g::array_Events][2]), 3);
}

// ---- the pepper ----

class Pepper : public Arcade {};

TEST_F(Pepper, TheFirstTouchInAMinigameScoresAndEveryTouchJoltsThePlayer) {
    Manager();
    global[g::mode_Minigame] = 1;
    Of(manager)[minigame_Score] = 0;
    Of(manager)[minigame_Multiplier] = 16;
    Val pepper = Create(50, 50, a::oPepper);
    Val p = Player(50, 50, 1);
    Of(p)[sfx_Action2] = 77;
    Of(p)[substate_CANNON_POUNDLOCK] = 0;
    Touch(pepper, p);
    EXPECT_EQ(M(minigame_Score), 10);
    EXPECT_EQ(V(pepper, pointsAwarded), 1);
    EXPECT_EQ(V(pepper, isActive), 180);
    EXPECT_EQ(V(pepper, sprite_index), a::kSpritePepperUsed);
    EXPECT_EQ(V(p, substate_CANNON_POUNDLOCK), 270);
    EXPECT_EQ(V(p, sfx_Action2), -9999);
    EXPECT_TRUE(Played("sfx_Play(-1,100,0,u,77"));

    // A second player in the same step finds the pepper recovering.
    Val q = Player(50, 50, 2);
    Of(q)[substate_CANNON_POUNDLOCK] = 0;
    Touch(pepper, q);
    EXPECT_EQ(V(q, substate_CANNON_POUNDLOCK), 0);

    // Paused steps do not count down.
    global[g::pause_All] = 1;
    EndStep(pepper);
    EXPECT_EQ(V(pepper, isActive), 180);
    global[g::pause_All] = 0;

    for (int n = 1; n <= 180; ++n) {
        EndStep(pepper);
        if (n < 180) ASSERT_EQ(V(pepper, sprite_index), a::kSpritePepperUsed) << n;
    }
    EXPECT_EQ(V(pepper, sprite_index), a::kSpritePepperReady);

    Of(p)[substate_CANNON_POUNDLOCK] = 0;
    Touch(pepper, p);
    EXPECT_EQ(V(p, substate_CANNON_POUNDLOCK), 270);
    EXPECT_EQ(M(minigame_Score), 10);
}

TEST_F(Pepper, OutsideAMinigameATouchGivesNoPointsAndANonPlayerDoesNothing) {
    Manager();
    global[g::mode_Minigame] = 0;
    Of(manager)[minigame_Score] = 0;
    Val pepper = Create(50, 50, a::oPepper);
    Val p = Player(50, 50, 1);
    Of(p)[isPlayer] = 0;
    Touch(pepper, p);
    EXPECT_EQ(V(pepper, isActive), 0);
    EXPECT_EQ(V(pepper, sprite_index), a::kSpritePepperReady);

    Of(p)[isPlayer] = 1;
    Touch(pepper, p);
    EXPECT_EQ(V(pepper, isActive), 180);
    EXPECT_EQ(V(pepper, pointsAwarded), 0);
    EXPECT_EQ(M(minigame_Score), 0);
    EXPECT_EQ(V(p, substate_CANNON_POUNDLOCK), 270);
}

}  // namespace
