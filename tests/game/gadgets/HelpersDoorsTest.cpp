// Helper statues, moth huts, their doors, deposited coins and moth regions,
// and hut ruins, run in the runner on the game's stand-in package: a statue
// gives its creature and takes one back, a hut takes coins one press at a
// time and opens, its door leads to the arcade hub, and a ruin launches the
// players to the overworld.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/ScriptSwap.h"
#include "tests/game/StageFixture.h"

KWL_BUILTIN(event_perform_object);
KWL_BUILTIN(layer_create);

namespace {

std::vector<double> g_heard;
int g_saved = 0;
std::vector<double> g_states;
std::vector<std::vector<double>> g_dismounts;

}  // namespace

KWL_ROUTINE_NAMED(helpertest_sfx_Play, "helpertest_sfx_Play", 9) {
    g_heard.push_back(ToReal(arg(0)));
    Return(-1);
}
KWL_ROUTINE_NAMED(helpertest_game_Save, "helpertest_game_Save", 3) { g_saved += 1; }
KWL_ROUTINE_NAMED(helpertest_set_State, "helpertest_set_State", 1) { g_states.push_back(ToReal(arg(0))); }
KWL_ROUTINE_NAMED(helpertest_player_Dismount, "helpertest_player_Dismount", 5) {
    g_dismounts.push_back({ToReal(arg(0)), ToReal(arg(4))});
}
KWL_ROUTINE_NAMED(helpertest_quiet, "helpertest_quiet", 16) {}
// What a strike and a drop do to the player, heard by name.
std::vector<std::string> g_playerCalls;
KWL_ROUTINE_NAMED(helpertest_bounce, "helpertest_bounce", 2) { g_playerCalls.push_back("bounce"); }
KWL_ROUTINE_NAMED(helpertest_impactJump, "helpertest_impactJump", 1) { g_playerCalls.push_back("impact jump"); }
KWL_ROUTINE_NAMED(helpertest_impactAttack, "helpertest_impactAttack", 2) { g_playerCalls.push_back("impact attack"); }
KWL_ROUTINE_NAMED(helpertest_attackSuccess, "helpertest_attackSuccess", 1) { g_playerCalls.push_back("attack success"); }

namespace {

using gametest::ScriptSwap;

Val Rm(int32_t index) { return kwl::Frame::AssetRef(REF_ROOM, index); }

class Helpers : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        g_heard.clear();
        g_saved = 0;
        m_swaps.push_back(std::make_unique<ScriptSwap>(sfx_Play, helpertest_sfx_Play));
        m_swaps.push_back(std::make_unique<ScriptSwap>(game_Save, helpertest_game_Save));
        m_swaps.push_back(std::make_unique<ScriptSwap>(achievement_Update, helpertest_quiet));
        m_swaps.push_back(std::make_unique<ScriptSwap>(gamepad_Vibrate, helpertest_quiet));
        Manager();
        PlainPlayerFrame();
        // The layers the statues and the huts make their instances on.
        frame->Call(layer_create, 0, "Objects"_s);
        frame->Call(layer_create, -300, "Objects_Front"_s);
        global[g::stageNumber] = 1;
        global[g::gravity] = 0;  // statues stand where they are put
        global[g::isBonus] = 0;
        global[g::option_Debug_Presentation] = 0;
        global[g::option_Randomizer_Position_Collectibles] = 0;
        global[g::mode_Randomizer] = 0;
    }
    void TearDown() override {
        m_swaps.clear();
        Stage::TearDown();
    }
    // An instance with a 16 x 16 box.
    Val Boxed(double x, double y, int32_t object) {
        Val inst = Create(x, y, object);
        Of(inst)[sprite_index] = Spr(kBox);
        Of(inst)[mask_index] = Spr(kBox);
        return inst;
    }
    // The object's collision event with `with`, run on self with other the
    // touching instance.
    void Touch(const Val& self, int32_t object, const Val& touching, int32_t with) {
        for (auto outer : frame->With(touching)) {
            for (auto each : frame->With(self)) frame->Call(event_perform_object, Obj(object), 4, Obj(with));
        }
    }
    void Event(const Val& inst, int type, int number) {
        for (auto each : frame->With(inst)) frame->Call(fn::event_perform, type, number);
    }
    void EndStep(const Val& inst) { Event(inst, 3, 2); }
    void AnimationEnd(const Val& inst) { Event(inst, 7, 7); }
    size_t Heard(double sound) { return size_t(std::count(g_heard.begin(), g_heard.end(), sound)); }
    double Count(int32_t object) { return Real(frame->Call(instance_number, Obj(object))); }
    Val First(int32_t object) { return frame->Call(fn::instance_find, Obj(object), 0); }
    std::vector<std::unique_ptr<ScriptSwap>> m_swaps;
};

// ---- helper statues ----

// A strike or a drop releases the creature at the first animation end, a
// bump at the second; a player standing on top never activates the statue.
// A dropping player hops off when at rest and bounces in any other state.
TEST_F(Helpers, AHoldingStatueReleasesItsCreatureAfterItsActivation) {
    ScriptSwap bounce(action_Bounce, helpertest_bounce);
    ScriptSwap impactJump(effect_Impact_Jump, helpertest_impactJump);
    ScriptSwap impactAttack(effect_Impact_Attack, helpertest_impactAttack);
    ScriptSwap attackSuccess(action_Attack_Success, helpertest_attackSuccess);
    struct Case {
        const char* name;
        double playerY, speedV, onGround, baseState;
        double strength;  // 0: not activated
        int ends;         // animation ends to the release
        double speedAfter;
        std::vector<std::string> calls;
    } cases[] = {
        {"bump", 100, 0, 1, 34, 1, 2, 0, {}},
        {"drop", 95, 2, 0, 34, 1.5, 1, -1.25, {"impact jump"}},
        {"drop while bouncing", 95, 2, 0, 5, 1.5, 1, 2, {"bounce", "impact jump"}},
        {"attack", 100, 0, 1, 1, 1.5, 1, 0, {"impact attack", "attack success"}},
        {"attack while dropping", 95, 2, 0, 1, 1.5, 1, 2, {"impact attack", "attack success"}},
        {"standing on top", 89, 0, 1, 34, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        g_heard.clear();
        g_playerCalls.clear();
        Val statue = Boxed(200, 100, a::oHelperStatue_Vorido);
        Val p = Player(200, c.playerY, 0);
        Of(p)[sprite_index] = Spr(kBox);
        Of(p)[speed_V] = c.speedV;
        Of(p)[onGround] = c.onGround;
        Of(p)[baseState] = c.baseState;
        // What the attack test reads of a player on foot.
        Of(p)[state_MOUNT_ID] = noone;
        Of(p)[isDead] = 0;
        Of(p)[challenge_Dizzy] = 0;
        EXPECT_TRUE(Eq(Of(statue)[names::statue], Obj(a::oVorido))) << c.name;
        Touch(statue, a::pHelperStatue, p, a::pPlayer);
        EXPECT_EQ(V(statue, isActive), c.strength) << c.name;
        if (c.strength == 0) {
            EXPECT_EQ(V(statue, collisionSuccess), noone) << c.name;
            EXPECT_TRUE(g_heard.empty()) << c.name;
        } else {
            EXPECT_TRUE(Eq(Of(statue)[collisionSuccess], Of(p)[id])) << c.name;
            EXPECT_EQ(Real(Of(statue)[sprite_index]), a::kSpriteFigureVorido) << c.name;
            EXPECT_EQ(Heard(a::kSoundStatueActivate), 1u) << c.name;
        }
        EXPECT_EQ(V(p, speed_V), c.speedAfter) << c.name;
        EXPECT_EQ(g_playerCalls, c.calls) << c.name;
        // The figure rises half a pixel a step while activated.
        EndStep(statue);
        EndStep(statue);
        EXPECT_EQ(V(statue, drawOffset_Y3), c.strength == 0 ? 0 : 1) << c.name;
        for (int n = 1; n <= 2; ++n) {
            AnimationEnd(statue);
            bool released = c.ends != 0 && n >= c.ends;
            EXPECT_EQ(Count(a::oVorido), released ? 1 : 0) << c.name << " end " << n;
        }
        if (c.ends != 0) {
            Val creature = First(a::oVorido);
            EXPECT_EQ(V(creature, x), 200) << c.name;
            EXPECT_EQ(V(creature, y), V(statue, drawOffset_Y2)) << c.name;
            EXPECT_EQ(V(creature, speed_V), -2.65) << c.name;
            EXPECT_EQ(V(statue, collisionSuccess), 9999) << c.name;
            EXPECT_EQ(Heard(a::kSoundStatueRelease), 1u) << c.name;
            EndStep(statue);
            EXPECT_EQ(Real(Of(statue)[sprite_index]), a::kSpriteStatueSpent) << c.name;
            // Spent, it ignores players.
            Touch(statue, a::pHelperStatue, p, a::pPlayer);
            EXPECT_EQ(V(statue, isActive), 0) << c.name;
            frame->Call(fn::instance_destroy, creature);
        }
        frame->Call(fn::instance_destroy, statue);
        frame->Call(fn::instance_destroy, p);
    }
}

// A toucher that is no player counts only while its player throws it; one
// without a player is ignored.
TEST_F(Helpers, APartnerActivatesAStatueOnlyWhileThrown) {
    Val statue = Boxed(200, 100, a::oHelperStatue_Rirar);
    Val thrower = Player(50, 50, 0);
    Of(thrower)[substate_THROW_PLAYER] = 0;
    Val partner = Player(200, 100, 1);
    Of(partner)[sprite_index] = Spr(kBox);
    Of(partner)[isPlayer] = 0;
    Of(partner)[otherPlayer] = noone;
    Touch(statue, a::pHelperStatue, partner, a::pPlayer);
    Of(partner)[otherPlayer] = Of(thrower)[id];
    Touch(statue, a::pHelperStatue, partner, a::pPlayer);
    EXPECT_EQ(V(statue, isActive), 0);
    Of(thrower)[substate_THROW_PLAYER] = 1;
    Touch(statue, a::pHelperStatue, partner, a::pPlayer);
    EXPECT_EQ(V(statue, isActive), 1);
    EXPECT_EQ(Real(Of(statue)[sprite_index]), a::kSpriteFigureRirar);
}

TEST_F(Helpers, AStatueWithDestroyAllClearsItsSiblingsAtTheFirstContact) {
    Val statue = Boxed(200, 100, a::oHelperStatue_Zader);
    Val sibling = Boxed(400, 100, a::oHelperStatue_Zader);
    Val other = Boxed(600, 100, a::oHelperStatue_Hue);
    Of(statue)[destroyAll] = 1;
    Val p = Player(200, 89, 0);  // on top: no activation, the siblings still go
    Of(p)[sprite_index] = Spr(kBox);
    Touch(statue, a::pHelperStatue, p, a::pPlayer);
    EXPECT_TRUE(Active(statue));
    EXPECT_FALSE(Active(sibling));
    EXPECT_TRUE(Active(other));
    EXPECT_EQ(V(statue, isActive), 0);
}

// An empty statue takes a creature in: the figure settles onto its rest,
// spins up, bursts, and the reward comes out once before the statue goes.
TEST_F(Helpers, AnEmptyStatueTakesACreatureBackAndPaysOutItsReward) {
    global[g::array_CloudCoins][0] = 0;
    Val statue = Boxed(200, 100, a::pHelperStatue);
    EndStep(statue);  // the draw positions
    Val creature = Boxed(205, 110, a::oVorido);
    Touch(statue, a::pHelperStatue, creature, a::pMount);
    EXPECT_FALSE(Active(creature));
    EXPECT_EQ(Real(Of(statue)[sprite_index]), a::kSpriteFigureVorido);
    EXPECT_EQ(V(statue, drawOffset_X3), -5);
    EXPECT_EQ(V(statue, drawOffset_Y3), -10);
    EXPECT_EQ(V(statue, spawnCounter), 1);
    EXPECT_EQ(Heard(a::kSoundStatueTakeIn), 1u);
    // Only one creature is taken.
    Val second = Boxed(205, 110, a::kZiv);
    Touch(statue, a::pHelperStatue, second, a::pMount);
    EXPECT_TRUE(Active(second));

    // The figure needs 35 steps to reach its rest (3, 25): the counter holds
    // at 31 until then, and the spin-up takes 30 steps more.
    int arrived = 0, burst = 0, steps = 0;
    double rewardX = 0, rewardY = 0;
    while (Active(statue) && steps < 400) {
        double before = V(statue, coinSpawned);
        rewardX = V(statue, drawOffset_X2) + 2.5;
        rewardY = V(statue, drawOffset_Y2) - 10;
        EndStep(statue);
        ++steps;
        if (!Active(statue)) break;
        if (arrived == 0 && V(statue, drawOffset_X3) == 3 && V(statue, drawOffset_Y3) == 25) arrived = steps;
        if (steps == 34) EXPECT_EQ(V(statue, spawnCounter), 31);
        if (before == 0 && V(statue, coinSpawned) == 1) burst = steps;
        if (before == 1 && V(statue, coinSpawned) == 2) {
            ASSERT_EQ(Count(a::oCloudCoin), 1);
            Val coin = First(a::oCloudCoin);
            EXPECT_EQ(V(coin, x), rewardX);
            EXPECT_EQ(V(coin, y), rewardY);
            EXPECT_EQ(V(coin, coinNumber), 1);  // its set-up ran at once
        }
    }
    EXPECT_EQ(arrived, 35);
    EXPECT_EQ(burst, 35 + 31);
    EXPECT_FALSE(Active(statue));
    EXPECT_EQ(Count(a::oCloudCoin), 1);
    EXPECT_EQ(Heard(a::kSoundStatueBurst), 1u);
}

TEST_F(Helpers, AStatueThatRedeemsOneCreatureIgnoresOthers) {
    Val statue = Boxed(200, 100, a::pHelperStatue);
    Of(statue)[redeemMount] = Obj(a::kZiv);
    Val wrong = Boxed(200, 100, a::oVorido);
    Touch(statue, a::pHelperStatue, wrong, a::pMount);
    EXPECT_TRUE(Active(wrong));
    EXPECT_EQ(V(statue, spawnCounter), 0);
    Val right = Boxed(200, 100, a::kZiv);
    Touch(statue, a::pHelperStatue, right, a::pMount);
    EXPECT_FALSE(Active(right));
    EXPECT_EQ(Real(Of(statue)[sprite_index]), a::kSpriteFigureHue);
}

// A player who enters a bonus room on a creature finds every statue but the
// further kind spent; while the room starts or the game is paused nothing
// else of the end step runs.
TEST_F(Helpers, ARiderEnteringABonusRoomLeavesTheStatuesSpent) {
    Val p = Player(50, 50, 0);
    Of(p)[state_MOUNT_ID] = Obj(a::oVorido);
    Val holding = Boxed(200, 100, a::oHelperStatue_Vorido);
    Val further = Boxed(300, 100, a::kStatues);
    EXPECT_EQ(V(further, drawAlpha), 0);
    global[g::room_JustStarted] = 1;
    global[g::isBonus] = 1;
    Of(holding)[drawOffset_X] = -1;
    EndStep(holding);
    EndStep(further);
    EXPECT_TRUE(Eq(Of(holding)[collisionSuccess], Of(p)[id]));
    EXPECT_EQ(Real(Of(holding)[sprite_index]), a::kSpriteStatueSpent);
    EXPECT_EQ(V(further, collisionSuccess), noone);
    EXPECT_EQ(V(holding, drawOffset_X), -1);  // the rest waited
    global[g::room_JustStarted] = 0;
    EndStep(further);
    EXPECT_EQ(V(further, drawAlpha), 1);  // the further kind's figure shows from now on
}

// A rider brought to an empty statue gets off, and a targeted object near
// the statue is nudged onto it, a pixel a step on each axis, seven at most.
TEST_F(Helpers, ARiderGetsOffAtAnEmptyStatue) {
    ScriptSwap dismount(player_Dismount, helpertest_player_Dismount);
    g_dismounts.clear();
    Val statue = Boxed(200, 100, a::pHelperStatue);
    Val p = Player(200, 100, 0);
    Of(p)[sprite_index] = Spr(kBox);
    Of(p)[state_MOUNT_ID] = Obj(a::oVorido);
    Val near = Boxed(220, 100, a::kTargetedObject);
    Val far = Boxed(300, 100, a::kTargetedObject);
    Touch(statue, a::pHelperStatue, p, a::pPlayer);
    // Off through the statue, moved clear of it.
    ASSERT_EQ(g_dismounts.size(), 1u);
    EXPECT_EQ(g_dismounts[0][0], -1);
    EXPECT_EQ(g_dismounts[0][1], Real(Of(statue)[id]));
    EXPECT_EQ(V(near, x), 215);  // stopped on touching the statue
    EXPECT_EQ(V(far, x), 293);
    EXPECT_EQ(V(statue, spawnCounter), 0);  // the creature itself is taken in by its own contact
}

// A statue in the air falls at most 4 pixels a step and stops on the ground.
TEST_F(Helpers, AStatueInTheAirFallsOntoTheGround) {
    global[g::gravity] = 1;
    Val ground = Create(0, 100, a::pSolid);
    Of(ground)[sprite_index] = Spr(kBox);
    Of(ground)[image_xscale] = 40;
    Val statue = Boxed(200, 20, a::oHelperStatue_Hue);
    double last = 20;
    for (int n = 0; n < 40; ++n) {
        EndStep(statue);
        EXPECT_LE(V(statue, y) - last, 4);
        last = V(statue, y);
    }
    EXPECT_NEAR(V(statue, y), 84, 0.5);  // resting on the ground's top
    EXPECT_EQ(V(statue, onGround), 1);
    EXPECT_EQ(V(statue, windFrame), 0);  // a holding statue's pedestal never animates
}

// In the randomizer with shuffled collectibles a rider keeps the creature;
// the statue starts by itself once a player is near, from stage type 4.
TEST_F(Helpers, InTheShuffledRandomizerAnEmptyStatueStartsByItself) {
    global[g::mode_Randomizer] = 1;
    global[g::option_Randomizer_Position_Collectibles] = 1;
    Val statue = Boxed(200, 100, a::pHelperStatue);
    Val p = Player(200, 100, 0);
    Of(p)[sprite_index] = Spr(kBox);
    Of(p)[state_MOUNT_ID] = Obj(a::oVorido);
    Touch(statue, a::pHelperStatue, p, a::pPlayer);
    EXPECT_TRUE(Eq(Of(p)[state_MOUNT_ID], Obj(a::oVorido)));
    global[g::stageType] = 3;
    EndStep(statue);
    EXPECT_EQ(V(statue, spawnCounter), 0);
    global[g::stageType] = 4;
    Of(p)[x] = 270;  // 54 pixels from the statue's box
    EndStep(statue);
    EXPECT_EQ(V(statue, spawnCounter), 1);
    EXPECT_EQ(Heard(a::kSoundStatueTakeIn), 1u);
}

// ---- moth huts ----

class Huts : public Helpers {
protected:
    void SetUp() override {
        Helpers::SetUp();
        for (int row = 0; row < 5; ++row) {
            global[g::array_MothHut][row][0] = 0;
            global[g::array_MothHut][row][1] = 5 + 5 * row;
        }
        global[g::array_Events][1] = 0;
        global[g::option_Randomizer_Explorer] = 0;
        global[g::option_Randomizer_Order_Stages] = 0;
        global[g::player_Door][0] = -1;
    }
    Val Hut(int32_t object, double x = 200, double y = 100) {
        Val hut = Create(x, y, object);
        Of(hut)[sprite_index] = Spr(a::sCheckpoint_Closed);
        return hut;
    }
    // A player standing at the hut, free to act.
    Val Standing(double x, double y) {
        Val p = Player(x, y, 0);
        Of(p)[sprite_index] = Spr(kBox);
        Of(p)[onGround] = 1;
        Of(p)[act_Up] = 0;
        return p;
    }
};

TEST_F(Huts, EachHutKnowsItsRowAndNeeds) {
    const int32_t huts[] = {a::kMothHut1, a::kMothHut2, a::kMothHut3, a::kMothHut4, a::kMothHut5};
    for (int n = 0; n < 5; ++n) {
        global[g::array_MothHut][n][0] = n;
        Val hut = Hut(huts[n]);
        EXPECT_EQ(V(hut, hutNumber), n + 1);
        EXPECT_EQ(V(hut, threshold), 5 + 5 * n);
        EXPECT_EQ(V(hut, coins), n);
        EXPECT_EQ(V(hut, t), n > 0 ? 1 : 0);
        EXPECT_EQ(Real(Of(hut)[mask_index]), a::kSpriteMothHutMask);
        frame->Call(fn::instance_destroy, hut);
    }
    // Hut 1 takes its other looks once stage 7 is cleared.
    global[g::array_StageClears][frame->Call(convert_ToStageClearIndex, 7)] = 1;
    Val cleared = Create(200, 100, a::kMothHut1);
    EXPECT_EQ(Real(Of(cleared)[sprite_index]), a::kSpriteMothHut1Cleared);
    EXPECT_EQ(Real(Of(cleared)[spriteArray][0]), a::kSpriteMothHut1OpenCleared);
    // The explorer randomizer shows every hut full.
    global[g::mode_Randomizer] = 1;
    global[g::option_Randomizer_Explorer] = 1;
    Val full = Hut(a::kMothHut5);
    EXPECT_EQ(V(full, coins), 25);
    // A step after its creation the hut makes the button prompts clear at once.
    Val prompt = Create(0, 0, a::oButtonPrompt);
    Of(prompt)[collisionClear_Window] = 36;
    Event(full, 2, 0);
    EXPECT_EQ(V(prompt, collisionClear_Window), 1);
    EXPECT_EQ(V(prompt, collisionClear), 1);
    // The overworld's marker of a hut shares its row.
    Val marker = Create(0, 0, a::kMothHutMarker4);
    On(marker, scenery_MothHutNumber);
    EXPECT_EQ(V(marker, hutNumber), 4);
}

// One coin a press of Up: arriving with Up held deposits nothing; holding
// it deposits once; the fill level picks the sound.
TEST_F(Huts, ADepositTakesOneCoinAPressOfUp) {
    Of(manager)[total_MoonCoins] = 30;
    Val hut = Hut(a::kMothHut1);
    Event(hut, 3, 0);  // nobody on the hut: the lock is on
    Val p = Standing(200, 100);
    Of(p)[act_Up] = 1;
    Touch(hut, a::pScenery_MothHut, p, a::pPlayer);  // came holding Up
    EXPECT_EQ(Real(global[g::array_MothHut][0][0]), 0);

    Val prompt = Create(0, 0, a::oButtonPrompt);
    std::vector<double> sounds, prompts;
    for (int press = 1; press <= 5; ++press) {
        Of(prompt)[isUnlocked] = 1;
        Of(p)[act_Up] = 0;
        Of(p)[baseState] = 0;
        Touch(hut, a::pScenery_MothHut, p, a::pPlayer);  // released: the lock clears
        Of(p)[act_Up] = 1;
        Touch(hut, a::pScenery_MothHut, p, a::pPlayer);
        Touch(hut, a::pScenery_MothHut, p, a::pPlayer);  // still held: nothing more
        EXPECT_EQ(Real(global[g::array_MothHut][0][0]), press);
        EXPECT_EQ(V(hut, coins), press);
        EXPECT_EQ(V(hut, coinIncrement), 2 * press);
        EXPECT_EQ(V(p, state), 13);
        sounds.push_back(g_heard.back());
        prompts.push_back(V(prompt, isUnlocked));
    }
    EXPECT_EQ(prompts, (std::vector<double>{1, 0, 0, 0, 0}));
    EXPECT_EQ(sounds, (std::vector<double>{a::kSoundDeposit2, a::kSoundDeposit3, a::kSoundDeposit4,
                                          a::kSoundDeposit5, a::kSoundDeposit5}));
    EXPECT_EQ(Count(a::oMothHut_Coin), 5);
    // Paused, or full, it takes nothing more.
    Of(hut)[coins] = 4;
    global[g::pause_All] = 1;
    Of(p)[act_Up] = 0;
    Touch(hut, a::pScenery_MothHut, p, a::pPlayer);
    Of(p)[act_Up] = 1;
    Touch(hut, a::pScenery_MothHut, p, a::pPlayer);
    EXPECT_EQ(Real(global[g::array_MothHut][0][0]), 5);
    global[g::pause_All] = 0;
    Of(hut)[coins] = 5;
    Of(p)[act_Up] = 0;
    Touch(hut, a::pScenery_MothHut, p, a::pPlayer);
    Of(p)[act_Up] = 1;
    Touch(hut, a::pScenery_MothHut, p, a::pPlayer);
    EXPECT_EQ(Real(global[g::array_MothHut][0][0]), 5);
}

// The coins left to spend are the game's moon coins less those in the huts,
// taken in hut order.
TEST_F(Huts, OnlyUnspentMoonCoinsCanBeDeposited) {
    struct Case {
        double collected, remaining;
    } cases[] = {{12, 0}, {16, 1}};
    for (const Case& c : cases) {
        global[g::array_MothHut][0][0] = 5;
        global[g::array_MothHut][1][0] = 10;
        global[g::array_MothHut][2][0] = 0;
        Of(manager)[total_MoonCoins] = c.collected;
        Val hut = Hut(a::kMothHut3);
        Val p = Standing(200, 100);
        Touch(hut, a::pScenery_MothHut, p, a::pPlayer);
        Of(p)[act_Up] = 1;
        Touch(hut, a::pScenery_MothHut, p, a::pPlayer);
        EXPECT_EQ(M(remaining_MoonCoins), c.remaining) << c.collected;
        EXPECT_EQ(Real(global[g::array_MothHut][2][0]), c.remaining) << c.collected;
        frame->Call(fn::instance_destroy, hut);
        frame->Call(fn::instance_destroy, p);
        for (auto coin : frame->With(Obj(a::oMothHut_Coin))) frame->Call(fn::instance_destroy);
    }
}

// The deposit that fills the hut starts the cinematic; once the last coin
// is gone the hut counts down, opens, and brings its warp object and door to
// life before the cinematic ends.
TEST_F(Huts, AFilledHutOpensOnItsCountdowns) {
    global[g::array_MothHut][1][0] = 10;
    Val hut = Hut(a::kMothHut2, 600, 100);
    Val door = Create(700, 100, a::pScenery_MothHut_Door);
    Val warp = Create(800, 100, a::oScenery_LampMechanism);
    Of(warp)[isActive] = 0;
    Val coin = Create(600, 300, a::oMothHut_Coin);
    Event(hut, 3, 0);
    EXPECT_TRUE(IsTrue(global[g::cutscene]));
    EXPECT_EQ(g_saved, 1);
    Event(hut, 3, 0);
    EXPECT_EQ(g_saved, 1);  // once
    EXPECT_EQ(V(hut, hutDelay), 90);
    frame->Call(fn::instance_destroy, coin);
    int buildUp = 0, opened = 0;
    for (int n = 1; n <= 91 && opened == 0; ++n) {
        Event(hut, 3, 0);
        if (buildUp == 0 && Heard(a::kSoundHutBuildUp) == 1) buildUp = n;
        if (V(hut, isActive) == 1) opened = n;
    }
    EXPECT_EQ(buildUp, 25);
    EXPECT_EQ(opened, 91);
    EXPECT_EQ(Heard(a::kSoundHutOpens), 1u);
    EXPECT_EQ(Real(global[g::array_Events][1]), 1);  // huts 2 to 5 count
    AnimationEnd(hut);
    EXPECT_EQ(V(hut, isActive), 2);
    EXPECT_EQ(Real(Of(hut)[sprite_index]), a::kSpriteMothHut2Open);
    int warpAt = 0, doorAt = 0;
    for (int n = 1; n <= 301; ++n) {
        Event(hut, 3, 0);
        if (warpAt == 0 && V(warp, isActive) == 1) warpAt = n;
        if (doorAt == 0 && V(door, isActive) == 1) doorAt = n;
        if (n == 300) EXPECT_TRUE(IsTrue(global[g::cutscene]));
    }
    EXPECT_EQ(warpAt, 31);
    EXPECT_EQ(doorAt, 271);
    EXPECT_FALSE(IsTrue(global[g::cutscene]));
}

// A hut whose row is full at room start shows open with its door and warp
// object active, and puts players who did not come through a door by it.
TEST_F(Huts, AHutFullAtRoomStartIsRestoredOpen) {
    struct Case {
        const char* name;
        int32_t hut;
        int row;
        bool byDoor;
        double px, py;
    } cases[] = {
        {"hut 1", a::kMothHut1, 0, false, 40, 330},
        {"hut 2", a::kMothHut2, 1, false, 25, 530},
        {"through a door", a::kMothHut1, 0, true, 500, 60},
    };
    for (const Case& c : cases) {
        global[g::array_MothHut][c.row][0] = global[g::array_MothHut][c.row][1];
        global[g::player_Door][0] = c.byDoor ? Val(Rm(a::s1)) : Val(-1);
        global[g::frameCount_Room] = 1;
        Val hut = Hut(c.hut, 600, 100);
        Val door = Create(700, 100, a::pScenery_MothHut_Door);
        Val warp = Create(800, 100, a::oScenery_LampMechanism);
        Val p = Standing(500, 60);
        Event(hut, 3, 0);
        EXPECT_EQ(V(hut, isActive), 2) << c.name;
        EXPECT_EQ(V(door, isActive), 2) << c.name;
        EXPECT_EQ(V(warp, isActive), 2) << c.name;
        EXPECT_EQ(Real(Of(warp)[sprite_index]), a::kSpriteLampMechanismDone) << c.name;
        EXPECT_EQ(V(p, x), c.px) << c.name;
        if (c.byDoor) EXPECT_EQ(V(p, y), c.py) << c.name;
        else EXPECT_NEAR(V(p, y), c.py, 8) << c.name;  // then respawned there
        EXPECT_EQ(Heard(a::kSoundHutOpens), 0u) << c.name;
        EXPECT_EQ(g_saved, 0) << c.name;
        for (const Val& inst : {hut, door, warp, p}) frame->Call(fn::instance_destroy, inst);
    }
}

// ---- moth-hut doors ----

TEST_F(Huts, AnOpenDoorLeadsThePlayersToTheArcadeHub) {
    global[g::frameCount_Room] = 1;
    Val door = Create(200, 100, a::pScenery_MothHut_Door);
    Of(door)[sprite_index] = Spr(a::sCheckpoint_Closed);
    global[g::frameCount_Room] = 30;
    Val p = Standing(200, 100);
    Of(p)[act_Up] = 1;
    // Shut or still opening, the door ignores the player whatever the input.
    for (double state : {0.0, 1.0}) {
        Of(door)[isActive] = state;
        Of(p)[act_Up] = 0;
        Touch(door, a::pScenery_MothHut_Door, p, a::pPlayer);
        Of(p)[act_Up] = 1;
        Touch(door, a::pScenery_MothHut_Door, p, a::pPlayer);
        EXPECT_EQ(V(door, isActive), state);
        EXPECT_EQ(V(door, transition), noone);
    }
    AnimationEnd(door);
    EXPECT_EQ(V(door, isActive), 2);
    EXPECT_EQ(V(door, image_index), 3);
    // Up held from the arrival does not enter; a fresh press does.
    Touch(door, a::pScenery_MothHut_Door, p, a::pPlayer);
    EXPECT_EQ(V(door, isActive), 2);
    Of(p)[act_Up] = 0;
    Touch(door, a::pScenery_MothHut_Door, p, a::pPlayer);
    Of(p)[act_Up] = 1;
    Touch(door, a::pScenery_MothHut_Door, p, a::pPlayer);
    EXPECT_EQ(V(door, isActive), 3);
    Val transition = Of(door)[names::transition];
    ASSERT_TRUE(Active(transition));
    Event(door, 3, 0);
    EXPECT_TRUE(Eq(global[g::player_Door][0], Rm(a::m0)));
    EXPECT_EQ(Real(global[g::player_Door][1]), 120);
    EXPECT_EQ(Real(global[g::player_Door][2]), 340);
    EXPECT_TRUE(Eq(Of(transition)[warp], Rm(a::m0)));
    EXPECT_EQ(Real(global[g::array_Events][1]), 1);
    // With flashes off the entered door holds its open frame.
    global[g::option_Gameplay_Flashes] = 0;
    Of(door)[image_index] = 5;
    Event(door, 3, 0);
    EXPECT_EQ(V(door, image_index), 3);
    global[g::option_Gameplay_Flashes] = 1;
    Of(door)[image_index] = 5;
    Event(door, 3, 0);
    EXPECT_EQ(V(door, image_index), 5);
    EXPECT_EQ(Real(global[g::array_Events][1]), 3);  // counted on every step of the transition
}

TEST_F(Huts, AShutDoorAnimatesItsSlot) {
    global[g::frameCount_Room] = 1;
    Val door = Create(200, 100, a::pScenery_MothHut_Door);
    EXPECT_EQ(V(door, slotFrames), 1);
    Of(door)[image_index] = 2;
    for (int n = 0; n < 7; ++n) Event(door, 3, 0);
    EXPECT_EQ(V(door, image_index), 0);
    EXPECT_NEAR(V(door, slotFrame), 7 * 8.0 / 60, 1e-9);  // wraps only past the frame count
    Event(door, 3, 0);
    EXPECT_EQ(V(door, slotFrame), 0);
}

// ---- deposited coins and moth regions ----

TEST_F(Huts, ADepositedCoinHopsFallsDarkeningAndLands) {
    Val coin = Create(200, 200, a::oMothHut_Coin);
    Of(coin)[sprite_index] = Spr(a::sCheckpoint_Closed);  // 24 frames
    Of(coin)[image_speed] = 0.5;
    Of(coin)[gravity_Strength] = 0.2;
    double lowestTint = 255, highest = 200;
    int steps = 0;
    while (!IsTrue(Of(coin)[isActive]) && steps < 300) {
        Step();
        ++steps;
        lowestTint = std::min(lowestTint, V(coin, tint));
        highest = std::min(highest, V(coin, y));
        EXPECT_LE(V(coin, y), 200);
    }
    EXPECT_TRUE(IsTrue(Of(coin)[isActive]));
    EXPECT_EQ(V(coin, y), 200);
    EXPECT_LT(highest, 180);  // it rose before falling back
    EXPECT_EQ(lowestTint, 95);
    EXPECT_EQ(V(coin, squish_XScale), 1.4);
    EXPECT_EQ(V(coin, squish_YScale), 0.8);
    // It goes at the end of its animation.
    AnimationEnd(coin);
    EXPECT_FALSE(Active(coin));
}

TEST_F(Huts, AMothRegionSendsTheCompanionWhileItsPlayerStaysInIt) {
    Val region = Boxed(200, 100, a::oMothHut_Region);
    Of(region)[image_xscale] = 4;
    Of(region)[image_yscale] = 4;
    Val inside = Boxed(220, 120, a::kFlyPointMarker);
    Val outside = Boxed(600, 600, a::kFlyPointMarker);
    global[g::room_JustStarted] = 1;
    Event(region, 3, 1);
    global[g::room_JustStarted] = 0;
    EXPECT_EQ(V(region, flyPointX), 220);
    EXPECT_EQ(V(region, flyPointY), 120);
    EXPECT_FALSE(Active(inside));
    EXPECT_TRUE(Active(outside));

    Val moth = Boxed(900, 100, a::oVaduv);
    Of(moth)[flyPointX_Start] = 0;
    Of(moth)[isTired] = 1;
    Of(moth)[isActive] = 0;
    Val p = Standing(210, 110);
    Touch(region, a::oMothHut_Region, p, a::pPlayer);
    EXPECT_TRUE(Eq(Of(region)[isActive], Of(p)[id]));
    Event(region, 3, 0);
    EXPECT_EQ(V(moth, flyPointX_Start), 220);
    EXPECT_EQ(V(moth, flyPointY_Start), 120);
    EXPECT_EQ(V(moth, isActive), 1);
    EXPECT_EQ(Real(Of(moth)[sprite_index]), a::kSpriteMothFlyTired);
    // The player leaves: the region is free again.
    Of(p)[x] = 500;
    Event(region, 3, 0);
    EXPECT_EQ(V(region, isActive), noone);

    // With two players the partner nearer the companion keeps it.
    Val near = Standing(880, 100);
    Of(p)[x] = 210;
    Of(p)[otherPlayer] = Of(near)[id];
    Touch(region, a::oMothHut_Region, p, a::pPlayer);
    EXPECT_EQ(V(region, isActive), noone);
}

// ---- hut ruins ----

TEST_F(Huts, ARuinWithTheExitFlagLaunchesThePlayersToTheOverworld) {
    ScriptSwap state(set_State, helpertest_set_State);
    ScriptSwap resets(reset_PlayerState, helpertest_quiet);
    g_states.clear();
    global[g::array_Events][5] = 0;
    Val plain = Boxed(200, 100, a::oScenery_MothHut_Destroyed);
    global[g::array_Events][5] = 1;
    Val ruin = Boxed(400, 100, a::oScenery_MothHut_Destroyed);
    global[g::array_Events][5] = 0;  // read once, at creation
    Val p = Standing(400, 100);
    Of(p)[speed_V] = -2;
    Of(p)[speed_H] = 1;
    Touch(plain, a::oScenery_MothHut_Destroyed, p, a::pPlayer);
    EXPECT_EQ(V(plain, isActive), 0);
    Of(p)[speed_V] = -1;  // not rising fast enough
    Touch(ruin, a::oScenery_MothHut_Destroyed, p, a::pPlayer);
    EXPECT_EQ(V(ruin, isActive), 0);
    Of(p)[speed_V] = -2;
    Touch(ruin, a::oScenery_MothHut_Destroyed, p, a::pPlayer);
    EXPECT_EQ(V(ruin, isActive), 1);
    EXPECT_EQ(V(p, inherit_Speed_H), 1);

    g_states.clear();
    EndStep(ruin);
    EXPECT_EQ(V(ruin, isActive), 2);
    EXPECT_EQ(g_states, std::vector<double>{24});
    EXPECT_EQ(Heard(a::kSoundRuinLaunch), 1u);
    EXPECT_EQ(Heard(a::kSoundRuinWhoosh), 1u);
    // The player is pushed up until 20 pixels above the view; from then fade
    // fills at 0.02 a step, and 5 steps after it is full the transition starts.
    int steps = 0;
    while (V(ruin, isActive) == 2 && steps < 400) {
        Of(p)[y] = V(p, y) + V(p, speed_V);
        EndStep(ruin);
        ++steps;
    }
    EXPECT_EQ(V(ruin, isActive), 3);
    EXPECT_EQ(V(p, speed_V), -5.6);
    Val transition = Of(ruin)[names::transition];
    ASSERT_TRUE(Active(transition));
    EXPECT_TRUE(Eq(Of(transition)[warp], Rm(a::w7)));
    EXPECT_EQ(V(transition, owMarker), 139188);
}

}  // namespace
