// The stage manager's chaos-mode effects, ice floor values, water set-up, HUD
// values, GUI collectible animation, minigame life loss and deferred alarms,
// frame by frame on the stand-in package.
#include <cmath>
#include <set>

#include "runner/function/Function_Debug.h"
#include "tests/game/ScriptSwap.h"
#include "tests/game/StageFixture.h"

using gametest::ScriptSwap;

namespace {

// The chaos modifiers a test makes active, and the calls the recorders saw.
std::set<int> g_active;
std::vector<std::vector<double>> g_calls;

}  // namespace

KWL_ROUTINE_NAMED(stagehud_ModifierCheck, "stagehud_ModifierCheck", 1) {
    Return(g_active.count(ToInt(arg(0))) ? 1 : -1);
}
// Records its arguments as numbers (asset references by index, undefined as
// -12345); gives -1 (a sound that does not exist).
KWL_ROUTINE_NAMED(stagehud_Record, "stagehud_Record", 0) {
    std::vector<double> args;
    for (int i = 0; i < argc(); ++i) {
        Val v = arg(i);
        args.push_back(IsUndefined(v) ? -12345 : ToReal(v));
    }
    g_calls.push_back(args);
    Return(-1);
}

namespace {

class StageHud : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        g_active.clear();
        g_calls.clear();
    }
    // Frames up to and including the next one whose step runs the chaos
    // checks (the five-frame wave at 1).
    void NextWaveFive() {
        do Step();
        while (G(g::timer_Wave_5) != 1);
    }
    // A chaos frame: chaos mode on, the modifiers given active.
    void Chaos(std::initializer_list<int> active) {
        global[g::mode_Chaos] = 1;
        g_active = active;
    }
    // An instance of a chaos family with the variables its create event gives.
    Val Drawn(int32_t object, double atX = 0) {
        Val inst = Create(atX, 0, object);
        Of(inst)[chaos_JIGGLING_X] = 0;
        Of(inst)[chaos_JIGGLING_Y] = 0;
        Of(inst)[chaos_VISIBILITY] = 1;
        Of(inst)[backImage] = -4;
        Of(inst)[sailImage] = -4;
        Of(inst)[bgBacklight] = 1;
        return inst;
    }
};

TEST_F(StageHud, ChaosSizesAndGravityFollowTheModifiersOnSizeFrames) {
    struct Case {
        std::initializer_list<int> active;
        double gravity, world, mean, playerX, playerY;
    };
    const Case cases[] = {
        {{}, 0.27, 1, 1, 1, 1},
        {{21, 22}, 0.2025, 1, 1, 1, 1},  // 0.75 wins over 1.5
        {{22}, 0.405, 1, 1, 1, 1},
        {{82}, 0.27, 2, 2, 1, 1},
        {{83}, 0.27, 0.5, 1, 1, 1},  // the mean is raised to 1
        {{82, 83}, 0.27, 1, 1, 1, 1},
        {{84, 85}, 0.27, 1, 1, 2, 2},
    };
    ScriptSwap check(modifier_Check, stagehud_ModifierCheck);
    Manager();
    for (const Case& c : cases) {
        Chaos(c.active);
        global[g::frameCount_Room] = 0;  // the begin step starts the waves at 1
        Step();
        EXPECT_NEAR(G(g::gravity), c.gravity, 1e-9);
        EXPECT_EQ(G(g::modifier_Chaos_SIZE_X), c.world);
        EXPECT_EQ(G(g::modifier_Chaos_SIZE_Y), c.world);
        EXPECT_EQ(G(g::modifier_Chaos_SIZE), c.mean);
        EXPECT_EQ(G(g::modifier_Chaos_SIZE_PLAYER_X), c.playerX);
        EXPECT_EQ(G(g::modifier_Chaos_SIZE_PLAYER_Y), c.playerY);
    }
    // On the visibility frame the gravity is not scaled.
    Chaos({21});
    Step();
    EXPECT_NEAR(G(g::gravity), 0.27, 1e-9);
}

TEST_F(StageHud, JiggleShakesTheFamiliesAndStopsOnceWhenSwitchedOff) {
    ScriptSwap check(modifier_Check, stagehud_ModifierCheck);
    Manager();
    Val enemy = Drawn(1184);
    Val dark = Drawn(1220);
    Of(dark)[bgBacklight] = 0;
    Of(dark)[bgParallaxDepth] = 9999;  // kept out of the layer's name rules, so it stays dark
    Val cannon = Drawn(1177);
    Val back = Drawn(1182);
    Of(cannon)[backImage] = back;
    Of(enemy)[chaos_JIGGLING_X] = 9;
    Chaos({86});
    Step();  // size frame: a fresh horizontal offset from the table
    const std::set<double> table = {0, 1, 1.5, 2, -1, -1.5, -2};
    EXPECT_TRUE(table.count(V(enemy, chaos_JIGGLING_X)));
    EXPECT_EQ(V(dark, chaos_JIGGLING_X), 0);
    EXPECT_EQ(V(back, chaos_JIGGLING_X), V(cannon, chaos_JIGGLING_X));
    Val x = Of(enemy)[chaos_JIGGLING_X];
    Step();  // visibility frame: the horizontal offset is halved
    EXPECT_EQ(V(enemy, chaos_JIGGLING_X), Real(x) * 0.5);
    EXPECT_TRUE(table.count(V(enemy, chaos_JIGGLING_Y)));
    EXPECT_EQ(V(dark, chaos_JIGGLING_Y), 0);
    Chaos({});
    Step();
    EXPECT_EQ(V(enemy, chaos_JIGGLING_X), 0);
    EXPECT_EQ(V(enemy, chaos_JIGGLING_Y), 0);
    EXPECT_EQ(V(back, chaos_JIGGLING_Y), 0);
    // Later frames leave the offsets alone.
    Of(enemy)[chaos_JIGGLING_X] = 5;
    Step(2);
    EXPECT_EQ(V(enemy, chaos_JIGGLING_X), 5);
}

TEST_F(StageHud, HiddenFamiliesAndTheBucketsCompanionsFollowTheVisibilityModifiers) {
    ScriptSwap check(modifier_Check, stagehud_ModifierCheck);
    Manager();
    Val coin = Drawn(1179);
    Val enemy = Drawn(1184);
    Val bucket = Drawn(220);
    // Apart from the first, which it would crash into.
    Val lonely = Drawn(220, 400);
    Val sail = Create(0, 0, 5);
    Of(bucket)[sailImage] = sail;
    Chaos({91});
    Step(2);
    EXPECT_EQ(V(coin, chaos_VISIBILITY), 0);
    EXPECT_EQ(V(bucket, chaos_VISIBILITY), 0);
    EXPECT_EQ(V(lonely, chaos_VISIBILITY), 0);
    EXPECT_EQ(V(sail, visible), 0);
    EXPECT_EQ(V(enemy, chaos_VISIBILITY), 1);
    Chaos({90});
    Step(2);
    EXPECT_EQ(V(coin, chaos_VISIBILITY), 1);
    EXPECT_EQ(V(sail, visible), 1);
    EXPECT_EQ(V(enemy, chaos_VISIBILITY), 0);
}

TEST_F(StageHud, TheStepAppliesWorldModifiersOnChangeOnlyAndOneWeatherAtATime) {
    ScriptSwap check(modifier_Check, stagehud_ModifierCheck);
    Manager();
    PastOpening();
    Chaos({77, 61, 62});
    NextWaveFive();
    EXPECT_EQ(G(g::everythingIsIce), 1);
    EXPECT_EQ(G(g::modifier_Chaos_LIGHTNING), 1);
    EXPECT_EQ(M(last_Chaos_WEATHER_RAIN), -1);  // rain waits for the next check
    const double wind = G(g::modifier_Chaos_WIND);
    EXPECT_GE(wind, -50);
    EXPECT_LE(wind, 50);
    NextWaveFive();
    EXPECT_EQ(M(last_Chaos_WEATHER_RAIN), 1);
    // Lightning off clears rain and wind, and the rain block does not bring
    // them back while its own state stays.
    Chaos({62});
    NextWaveFive();
    EXPECT_EQ(G(g::modifier_Chaos_LIGHTNING), 0);
    EXPECT_EQ(G(g::modifier_Chaos_RAIN), 0);
    EXPECT_EQ(G(g::everythingIsIce), -1);
    NextWaveFive();
    EXPECT_EQ(G(g::modifier_Chaos_RAIN), 0);
    // A manual change between checks is not undone while the state holds.
    global[g::everythingIsIce] = 7;
    NextWaveFive();
    EXPECT_EQ(G(g::everythingIsIce), 7);
}

TEST_F(StageHud, SpriteSwapGivesEveryCollectibleAnotherSpriteAndTheOffBranchRestoresAll) {
    ScriptSwap check(modifier_Check, stagehud_ModifierCheck);
    Manager();
    PastOpening();
    std::vector<Val> coins;
    for (int n = 0; n < 11; ++n) {
        Val coin = Create(0, 0, 1179);
        Of(coin)[spriteNumber] = n;
        Of(coin)[startSprite] = Of(manager)[coinArray][n];
        Of(coin)[sprite_index] = Of(coin)[startSprite];
        Of(coin)[isActive] = 1;
        coins.push_back(coin);
    }
    Val outside = Create(0, 0, 1179);
    Of(outside)[spriteNumber] = -1;
    Of(outside)[startSprite] = Spr(3);
    Of(outside)[sprite_index] = Spr(4);
    Chaos({88});
    NextWaveFive();
    std::set<double> shown;
    for (const Val& coin : coins) {
        EXPECT_NE(V(coin, sprite_index), V(coin, startSprite));
        EXPECT_EQ(V(coin, isActive), 0);
        shown.insert(V(coin, sprite_index));
    }
    EXPECT_EQ(shown.size(), 11u);  // one shift for all: still a permutation
    EXPECT_EQ(V(outside, sprite_index), 4);
    Chaos({});
    NextWaveFive();
    for (const Val& coin : coins) EXPECT_EQ(V(coin, sprite_index), V(coin, startSprite));
    EXPECT_EQ(V(outside, sprite_index), 3);
}

TEST_F(StageHud, WithoutAnIceLayerNothingIsDrawnAndTheRoomEdgeValuesFollowTheView) {
    Manager();
    global[g::option_Gameplay_Shaders] = 1;
    global[g::layer_Foreground_Ice] = -1;
    SetView(-3, 47);
    Step();
    EXPECT_EQ(M(draw), 0);
    EXPECT_EQ(M(sgX), -3);
    EXPECT_EQ(M(sgXR), 317);
    EXPECT_EQ(M(sgXW), 157);
    EXPECT_EQ(M(sgYH), 137);
    EXPECT_EQ(M(rw5), Real(Of(manager)[room_width]) + 5);
    EXPECT_EQ(M(rh5), Real(Of(manager)[room_height]) + 5);
}

TEST_F(StageHud, TheStarCoinCounterShowsAboveMinusFifty) {
    Manager();
    for (double y : {-50.0, -49.9}) {
        Of(manager)[coin_Star_Y] = y;
        Of(manager)[coin_Star_Timer] = 0;
        global[g::HUD_MenuType][0] = ""_s;
        // The step slides the counter up by one; undo that before the end step.
        Step();
        Of(manager)[coin_Star_Y] = y;
        Step();
    }
    // The last frame's step moved it to -50.9 before the end step: hidden.
    EXPECT_EQ(M(drawStarCoins), 0);
    Of(manager)[coin_Star_Y] = 20;
    Of(manager)[coin_Star_Timer] = 50;
    Step();
    EXPECT_EQ(M(drawStarCoins), 1);
    EXPECT_EQ(M(csY), M(coin_Star_Y) - 0.5);
}

TEST_F(StageHud, TheTimedMinigameTiersItsMultiplierAndKillsAtTimeOut) {
    ScriptSwap damage(player_Damage, stagehud_Record);
    Manager();
    Val p = Player(100, 100, 0);
    Of(p)[invincibility] = 0;
    PastOpening();
    global[g::mode_Minigame] = 5;
    struct Case {
        double frames;  // timer_Minigame before the frame
        double multiplier;
        double colour2;
    };
    // One frame is counted off first: 1501 frames leave exactly 25 seconds.
    const Case cases[] = {{1561, 6, 11560500}, {1501, 5, 5677637}, {301, 1, 3618745}, {302, 2, 2055116}};
    for (const Case& c : cases) {
        global[g::timer_Minigame] = c.frames;
        Step();
        EXPECT_EQ(G(g::multiplier_Minigame), c.multiplier) << c.frames;
        EXPECT_EQ(M(minigame_TimerColour2), c.colour2) << c.frames;
    }
    EXPECT_EQ(M(drawMinigame), 1);
    // Above 40 seconds: shown once, then capped.
    global[g::timer_Minigame] = 3000;
    Step();
    EXPECT_EQ(G(g::timer_Minigame), 2400);
    EXPECT_TRUE(g_calls.empty());
    global[g::timer_Minigame] = 0;
    Step(2);
    EXPECT_EQ(g_calls.size(), 2u);  // one damage per unpaused frame
}

TEST_F(StageHud, TheFifthShardsAssemblyEndsWhenItsSoundCannotPlay) {
    // The comet sound stands for one that cannot play: sfx_Play gives no
    // sound, so the played share stays 0 and the sound never "ends".
    ScriptSwap sound(sfx_Play, stagehud_Record);
    Manager();
    PastOpening();
    Of(manager)[guiCollectible_Type] = Obj(266);
    Of(manager)[guiCollectible_Animation] = 3;
    Of(manager)[guiCollectible_Timer] = 9;
    Of(manager)[guiComet_Sum] = 5;
    Of(manager)[guiCollectible_FPS] = 60;
    Of(manager)[guiCollectible_Frames] = 1000;
    Of(manager)[guiCollectible_X] = 100;
    int frames = 0;
    while (M(guiCollectible_Timer) < 120 && frames < 600) {
        Step();
        ++frames;
    }
    EXPECT_LT(frames, 60);
    EXPECT_EQ(M(guiCollectible_Sprite), 2208);
    ASSERT_GE(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0][0], 159);
    EXPECT_EQ(g_calls.back()[0], 158);
    // The whole comet's animation wraps into the hold state.
    Of(manager)[guiCollectible_Frames] = 10;
    Step(5);
    EXPECT_EQ(M(guiCollectible_Animation), 4);
}

TEST_F(StageHud, ACollectibleFliesToItsSlotLandsFlashesAndLeaves) {
    Manager();
    PastOpening();
    Of(manager)[guiCollectible_Type] = Obj(260);
    Of(manager)[guiCollectible_Sprite] = Spr(640);
    Of(manager)[guiCollectible_Animation] = 1;
    Of(manager)[guiCollectible_Timer] = 0;
    Of(manager)[guiCollectible_FPS] = 60;
    Of(manager)[guiCollectible_Frames] = 4;
    Of(manager)[guiCollectible_Height] = 16;
    Of(manager)[guiCollectible_X] = 40;
    Of(manager)[guiCollectible_Y] = 150;
    Of(manager)[lastCollectible_Type] = -4;
    std::vector<double> seen;
    for (int n = 0; n < 600 && M(guiCollectible_Animation) != 0; ++n) {
        if (seen.empty() || seen.back() != M(guiCollectible_Animation)) seen.push_back(M(guiCollectible_Animation));
        Step();
    }
    EXPECT_EQ(seen, (std::vector<double>{1, 2, 3, 4, 5}));
    EXPECT_EQ(M(guiCollectible_X), 160);
    EXPECT_EQ(M(guiIconsY), 50);
    EXPECT_EQ(M(guiCollectible_FPS), 55);  // 60 down to 15, then up by 5 while below 55
}

TEST_F(StageHud, AlarmFourTunesTheBellsByHeightAndSplitsTheWater) {
    Manager();
    Val high = Create(0, 100, 194);
    Val low = Create(0, 200, 194);
    Val middle = Create(0, 150, 194);
    global[g::layer_Water_Front] = 100;
    global[g::layer_Water] = 200;
    auto Water = [&](int32_t object, double layerDepth, double effect) {
        Val body = Create(0, 0, object);
        Of(body)[depth] = layerDepth;
        Of(body)[backgroundEffect] = effect;
        Of(body)[customSettings] = 0;
        Of(body)[offset_Y] = 0;
        for (auto var : {&speed_H, &surfaceWidth, &surfaceHeight, &surfaceStrength}) Of(body)[*var] = 3;
        Of(body)[waterType] = 1;  // the water batchers read the type's colours
        return body;
    };
    Val front = Water(1156, 100, -1);
    Val rear = Water(1156, 150, -1);
    Val kept = Water(1159, 150, -1);
    global[g::player_Checkpoint] = -2;
    // The alarm's psychic switch lasts until the object batcher's next begin
    // step counts it down: seen at the end of the alarm's frame.
    bool psychicSet = false;
    for (int n = 0; n < 6; ++n) {
        Step();
        psychicSet = psychicSet || G(g::platform_Psychic) == 1;
    }
    EXPECT_EQ(G(g::player_Checkpoint), 2);
    EXPECT_EQ(V(high, bellSFX), 91);
    EXPECT_EQ(V(low, bellSFX), 84);
    EXPECT_EQ(V(middle, bellSFX), 88);
    EXPECT_EQ(V(front, isFront), 1);
    EXPECT_EQ(V(front, offset_Y), 1);
    Val effect = Of(front)[backgroundEffect];
    ASSERT_TRUE(Active(effect));
    EXPECT_EQ(V(effect, tracker), V(front, id));
    EXPECT_EQ(V(effect, returnWaterType), V(front, waterType));  // the body's type as it was split
    EXPECT_EQ(V(effect, transparencyBufferHeight), 10);
    EXPECT_FALSE(Active(rear));
    EXPECT_TRUE(Active(kept));
    EXPECT_TRUE(psychicSet);
}

TEST_F(StageHud, AMinigameDeathTakesALifeAndRespawnsAtTheCheckpointOrLeaves) {
    ScriptSwap warp(WarpBack, stagehud_Record);
    Manager();
    Val p = Player(500, 40, 0);
    Of(p)[sprite_index] = Spr(kBox);
    Val checkpoint = Create(64, 64, 5);
    Of(checkpoint)[sprite_index] = Spr(kBox);
    global[g::mode_Minigame] = 1;
    global[g::lives_Minigame] = 2;
    Of(manager)[minigame_Checkpoint] = checkpoint;
    Of(manager)[kill_Target] = p;
    Of(manager)[names::alarm][3] = 1;
    Step();
    EXPECT_EQ(G(g::lives_Minigame), 1);
    EXPECT_EQ(V(p, x), 64);
    EXPECT_EQ(V(p, y), V(checkpoint, bbox_bottom));
    EXPECT_EQ(M(kill_Target), -4);
    EXPECT_TRUE(g_calls.empty());
    // No checkpoint left: the life is taken and the minigame is left.
    frame->Call(fn::instance_destroy, checkpoint);
    global[g::lives_Minigame] = 3;
    Of(manager)[kill_Target] = p;
    Of(manager)[names::alarm][3] = 1;
    Step();
    EXPECT_EQ(G(g::lives_Minigame), 2);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0][0], 1);
}

TEST_F(StageHud, DeferredAlarmsPlayTheChosenSounds) {
    ScriptSwap sound(sfx_Play, stagehud_Record);
    Manager();
    PastOpening();
    global[g::ImageGameSpeedMultiplier] = 1.5;
    frame->Call(cartridge_SFX, 2);
    EXPECT_EQ(Real(Of(manager)[names::alarm][10]), 18);
    global[g::ImageGameSpeedMultiplier] = 0.3;
    frame->Call(cartridge_SFX, 6);  // keeps the sound, arms the alarm again
    EXPECT_EQ(Real(Of(manager)[names::alarm][10]), 4);
    Step(4);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0][0], 254);
    EXPECT_EQ(g_calls[0][3], 0.7);
    // Transformation sounds by mount; none for no mount or in a bonus room.
    g_calls.clear();
    for (double mount : {476.0, -4.0}) {
        Of(manager)[mountTransformationObject] = mount;
        Of(manager)[names::alarm][9] = 1;
        Step();
    }
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0][0], 280);
    global[g::isBonus] = 1;
    Of(manager)[mountTransformationObject] = 476;
    Of(manager)[names::alarm][9] = 1;
    Step();
    EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(StageHud, TheProgressMarkerFollowsThePlayersPoseAndPlace) {
    Manager();
    Val p = Player(0, 100, 0);
    Of(p)[object_Direction] = -1;
    Of(p)[onGround] = 0;
    Of(p)[speed_V] = 1;
    PastOpening();
    global[g::mode_Minigame] = 1;
    Of(p)[x] = Real(Of(manager)[room_width]) * 0.25;
    Step();
    const double w = M(minigame_Progress_H_Width);
    EXPECT_EQ(M(mpX), std::floor(160 - w + 0.25 * w * 2 + 2));
    EXPECT_EQ(M(markerFrame), 2);
    EXPECT_EQ(M(markerDir), -1);
    Of(p)[isDying] = 1;
    Step();
    EXPECT_EQ(M(markerFrame), 3);
    // Minigame 3 with a horizontal bar updates no marker but still draws.
    global[g::mode_Minigame] = 3;
    Of(manager)[minigame_Progress_Direction] = 1;
    Of(manager)[markerFrame] = 7;
    Of(p)[isDying] = 0;
    Step();
    EXPECT_EQ(M(minigame_Progress_Direction), 2);  // the begin step's own direction for 3
    Of(p)[state] = 18;
    Step();
    EXPECT_EQ(M(markerFrame), 1);
    EXPECT_EQ(M(drawMinigame), 1);
}

TEST_F(StageHud, TheVersionTextNeedsTheMenuAndTheModifierPromptCountsDown) {
    // The frame-rate text opens the runner's debug overlay, which outlives
    // the run (an open overlay holds the input library's pointer still):
    // the overlay is left as it was found, however the case ends.
    struct OverlayKept {
        uint32_t open = DebugOverlay_OpenWindows;
        uint32_t collapsed = DebugOverlay_CollapsedWindows;
        ~OverlayKept() {
            DebugOverlay_OpenWindows = open;
            DebugOverlay_CollapsedWindows = collapsed;
        }
    } overlay;
    Manager();
    PastOpening();
    auto Texts = [&] {
        std::vector<std::string> out;
        Val list = Of(manager)[list_Text][2];
        const double n = Real(frame->Call(fn::ds_list_size, list));
        // Ten values a text, its text third.
        for (int i = 2; i < n; i += 10) out.push_back(Value_GetText(frame->Call(fn::ds_list_find_value, list, i).get()));
        return out;
    };
    auto Has = [&](const char* text) {
        for (const std::string& t : Texts()) {
            if (t == text) return true;
        }
        return false;
    };
    global[g::stageType] = 0;
    Step();
    EXPECT_FALSE(Has("1.0.8"));
    Val menu = Create(0, 0, 511);
    Step();
    EXPECT_TRUE(Has("1.0.8"));
    frame->Call(fn::instance_destroy, menu);
    Val hud = Create(0, 0, 437);
    Of(hud)[textPrompt] = 2;
    // No modifier arriving: the HUD's own step leaves the prompt alone.
    Of(hud)[isActive] = 0;
    Of(hud)[modifierIcon][1] = 0;
    Of(hud)[offset_Y] = 0;
    global[g::option_Chaos_Alerts] = 1;
    Step();
    EXPECT_EQ(V(hud, textPrompt), 1);
    // An empty modifier still queues its prompt, and nothing else is queued.
    EXPECT_EQ(Texts(), std::vector<std::string>{""});
    global[g::option_Chaos_Alerts] = 0;
    Step();
    EXPECT_EQ(V(hud, textPrompt), 1);
    // The alert's last frame still shows it; once the prompt has run out
    // the name is no longer queued.
    global[g::option_Chaos_Alerts] = 1;
    Step();
    EXPECT_EQ(V(hud, textPrompt), 0);
    EXPECT_EQ(Texts(), std::vector<std::string>{""});
    Step();
    EXPECT_EQ(V(hud, textPrompt), 0);
    EXPECT_TRUE(Texts().empty());
    global[g::option_Chaos_Alerts] = 0;
    // The frame-rate debug text joins the GUI queue.
    global[g::option_Debug_FPS] = 1;
    Step();
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_NE(Texts()[0].find(" / "), std::string::npos);
    global[g::option_Debug_FPS] = 0;
}

TEST_F(StageHud, AlarmTwoWaitsForAnOpenMenuToCloseThenOpensOne) {
    ScriptSwap open(menu_Open, stagehud_Record);
    Manager();
    Val menu = Create(0, 0, 511);
    Of(manager)[names::alarm][2] = 1;
    Step(3);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(Real(Of(manager)[names::alarm][2]), 1);  // armed again for the next frame
    frame->Call(fn::instance_destroy, menu);
    Step(3);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0][0], 1224);
}

}  // namespace
