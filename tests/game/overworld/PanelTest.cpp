// The overworld stage panel on the stand-in package, stepped over whole
// frames: the stage's row of flags and its offers, what Draw GUI puts on the
// screen (read back from a surface), the room hooks, the moth-hut shop with a
// purchase through to the save and the transition, and the menu box.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "runner/code/Code_Value.h"
#include "tests/game/StageDraw.h"
#include "tests/io/FileStateReset.h"

namespace {

class Panel : public StageDraw {
protected:
    void SetUp() override {
        StageDraw::SetUp();
        if (HasFatalFailure()) return;
        global[g::room_JustStarted] = 0;
        global[g::cutscene_Cinematic] = 0;
        global[g::option_Debug_Presentation] = 0;
        global[g::option_Gameplay_Speedrun_Stage] = 0;
        global[g::option_Gameplay_Speedrun_Game] = 0;
        global[g::option_Language] = 0;
        global[g::mode_Randomizer] = 0;
        global[g::stageType] = 0;
        global[g::stageType_OnEntry] = 3;  // on the map
        global[g::HUD_StageNumber] = 0;
        global[g::HUD_MenuType][0] = ""_s;
        global[g::HUD_MenuType][1] = 9;
        // The one the boot made, which lives through the room changes.
        panel = frame->Call(fn::instance_find, Obj(a::oGUI_Overworld), 0);
        ASSERT_TRUE(IsTrue(frame->Call(fn::instance_exists, panel)));
    }
    // The stage's progress: cleared, cloud coin, the shards held, and its
    // moon coins (held or not).
    void Progress(int stage, bool cleared, bool cloud, int shards, std::vector<bool> moons, bool comet = false) {
        const int s = stage - 1;
        global[g::array_StageClears][2 * s] = cleared ? 2 : 0;
        global[g::array_CloudCoins][s] = cloud ? 2 : 0;
        global[g::array_CometCoins][s] = comet ? 2 : 0;
        for (int i = 0; i < 5; ++i) {
            global[g::array_CometShards][s][i] = i < shards ? 2 : 0;
            const bool has = size_t(i) < moons.size();
            global[g::array_IsMoonCoin][s][i] = has ? 0 : -1;
            global[g::array_MoonCoins][s][i] = has && moons[size_t(i)] ? 2 : 0;
        }
    }
    // The offer rows: object, number, x offset, price.
    std::vector<std::vector<double>> Rows() {
        std::vector<std::vector<double>> rows;
        Val slots = Of(panel)[mothSlot];
        if (!IsTrue(frame->Call(fn::is_array, slots))) return rows;
        for (int i = 0; i < Length(slots); ++i) {
            std::vector<double> row;
            for (int j = 0; j < 4; ++j) row.push_back(Real(slots[i][j]));
            rows.push_back(row);
        }
        return rows;
    }
    // The texts queued for Draw GUI this frame, in order.
    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        Val list = Of(panel)[list_Text][2];
        const int n = int(Real(frame->Call(fn::ds_list_size, list)));
        for (int i = 2; i < n; i += 10) {
            Val t = frame->Call(fn::ds_list_find_value, list, i);
            texts.push_back(IsString(t) ? Value_GetText(t.get()) : "(not a text)");
        }
        return texts;
    }
    void EndStep() {
        for (auto each : frame->With(panel)) frame->Call(fn::event_perform, 3, 2);
    }
    uint32_t Argb(int32_t s, double px, double py) {
        const uint32_t p = uint32_t(
            ToReal(frame->Call(surface_getpixel_ext, kwl::Frame::AssetRef(REF_SURFACE, s), int(px), int(py))));
        return (p & 0xFF000000u) | (p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF);
    }
    static uint32_t Fill(int32_t sprite) { return PlaceholderColour(sprite, 0) | 0xFF000000u; }
    void Press(kwl::Var& flag) {
        Of(player)[flag] = 1;
        Step();
        Of(player)[flag] = 0;
    }
    Val Rm(int32_t index) { return kwl::Frame::AssetRef(REF_ROOM, index); }

    Val panel, player;
};

const double kCloud = a::oCloudCoin, kComet = a::oCometCoin, kShard = a::oCometShard, kMoon = a::oMoonCoin,
             kSun = a::oSunCoin;

TEST_F(Panel, OnTheMapTheStageRowIsLaidOutOffScreenThenDrawn) {
    Progress(5, true, true, 3, {false, true, false});
    global[g::HUD_StageNumber] = 5;
    // Three frames laid out off-screen, the first two not shown at all.
    for (int n = 1; n <= 3; ++n) {
        Step();
        EXPECT_EQ(V(panel, preRendered), n + 1) << n;
        EXPECT_EQ(V(panel, statsY), -9999 + 8) << n;
        EXPECT_EQ(IsTrue(Of(panel)[visible]), n == 3) << n;
    }
    Step();
    EXPECT_EQ(V(panel, textY), 11);
    EXPECT_EQ(V(panel, statsY), 8);
    EXPECT_GT(V(panel, stageNameWidth), 0);
    const double x0 = V(panel, stageNameWidth) + 14;
    EXPECT_EQ(V(panel, statsX), x0);
    EXPECT_EQ(V(panel, c), 3);
    EXPECT_EQ(V(panel, aLength), 3);
    EXPECT_EQ(V(panel, fullClear), 0);  // a moon coin is missing
    EXPECT_EQ(Rows(), (std::vector<std::vector<double>>{{kCloud, 1, 15, 250},
                                                          {kShard, 1, 28.5, 100},
                                                          {kShard, 2, 37.5, 100},
                                                          {kShard, 3, 46.5, 100},
                                                          {kShard, 4, 55.5, 100},
                                                          {kShard, 5, 64.5, 100},
                                                          {kMoon, 1, 75, 150},
                                                          {kMoon, 2, 87, 150},
                                                          {kMoon, 3, 99, 150}}));

    // Each column's filled icon when its flag holds, else its empty one.
    const int32_t s = DrawnOn(panel, 8, 64, 320, 180, SURFACE_RGBA8UNORM, 0);
    struct Column {
        double dx;
        int32_t sprite;
    };
    const Column columns[] = {
        {0, a::kSpriteStatsClear},         {15, a::kSpriteStatsCloud},         {28, a::kSpriteStatsShard},
        {37, a::kSpriteStatsShard},        {46, a::kSpriteStatsShard},         {55, a::kSpriteStatsShardMissing},
        {64, a::kSpriteStatsShardMissing}, {75, a::kSpriteStatsMoonMissing},   {87, a::kSpriteStatsMoon},
        {99, a::kSpriteStatsMoonMissing},
    };
    for (const Column& column : columns) EXPECT_EQ(Argb(s, x0 + column.dx + 3, 8 + 8), Fill(column.sprite)) << column.dx;
    // Nothing past the last moon coin (no sun coin on this stage).
    EXPECT_EQ(Argb(s, x0 + 99 + 17, 8 + 8) >> 24, 0u);
    // The stage name is written left of the row.
    int written = 0;
    for (int y = 8; y < 24; ++y) {
        for (int x = 4; x < int(x0) - 10; ++x) written += (Argb(s, x, y) >> 24) != 0;
    }
    EXPECT_GT(written, 0);

    // The token leaves the marker: nothing is shown any more.
    global[g::HUD_StageNumber] = 0;
    Step();
    EXPECT_FALSE(IsTrue(Of(panel)[visible]));
    EXPECT_EQ(V(panel, preRendered), 0);
}

// While a message is shown the end step does not lay the row out again:
// the row stays where it was drawn last.
TEST_F(Panel, TheRowStaysInPlaceWhileAMessageIsShown) {
    Progress(5, true, false, 0, {});
    global[g::HUD_StageNumber] = 5;
    Step(4);
    const double x0 = V(panel, statsX);
    global[g::HUD_MenuType][0] = 400;
    Step();
    EXPECT_EQ(V(panel, draw), 2);
    for (int n = 0; n < 2; ++n) {
        const int32_t s = DrawnOn(panel, 8, 64, 320, 180, SURFACE_RGBA8UNORM, 0);
        EXPECT_EQ(Argb(s, x0 + 3, 8 + 8), Fill(a::kSpriteStatsClear)) << n;
        EXPECT_EQ(V(panel, statsX), x0) << n;
    }
}

// A panel made in the middle of a room (no room start yet) runs without
// reading anything unset.
TEST_F(Panel, APanelMadeMidRoomRuns) {
    frame->Call(fn::instance_destroy, panel);
    panel = Create(0, 0, a::oGUI_Overworld);
    Progress(5, true, false, 0, {});
    global[g::HUD_StageNumber] = 5;
    Step(4);
    EXPECT_TRUE(IsTrue(Of(panel)[visible]));
    EXPECT_EQ(V(panel, starSteal), 0);
}

TEST_F(Panel, RowsFollowTheStageKindAndPrices) {
    struct Case {
        const char* name;
        int stage;
        int shards;
        bool comet;
        std::vector<bool> moons;
        double randomizer;
        double drawShards;
        std::vector<std::vector<double>> rows;
    };
    const Case cases[] = {
        {"all shards: the comet coin", 3, 5, false, {false, false}, 0, 0,
         {{kCloud, 1, 15, 250}, {kComet, 1, 30, 50}, {kMoon, 1, 42, 150}, {kMoon, 2, 54, 150}}},
        {"boss stage: no comet column", 8, 0, false, {false}, 0, 1, {{kCloud, 1, 15, 250}, {kMoon, 1, 27, 150}}},
        {"stage 25 keeps its shards", 25, 0, false, {}, 0, 0,
         {{kCloud, 1, 15, 250},
          {kShard, 1, 28.5, 100},
          {kShard, 2, 37.5, 100},
          {kShard, 3, 46.5, 100},
          {kShard, 4, 55.5, 100},
          {kShard, 5, 64.5, 100}}},
        {"the sun stage, randomizer prices", 59, 5, true, {}, 1, 0,
         {{kCloud, 1, 15, 125}, {kComet, 1, 30, 25}, {kSun, 1, 42, 500}}},
    };
    for (const Case& c : cases) {
        Progress(c.stage, false, false, c.shards, c.moons, c.comet);
        global[g::mode_Randomizer] = c.randomizer;
        global[g::HUD_StageNumber] = c.stage;
        Step(4);
        EXPECT_EQ(Rows(), c.rows) << c.name;
        EXPECT_EQ(V(panel, drawShards), c.drawShards) << c.name;
        EXPECT_EQ(V(panel, cSun), c.stage == 59 ? 1 : 0) << c.name;
    }
    // Beyond the stats rows' stages only the name shows; the rows stay.
    global[g::HUD_StageNumber] = 61;
    Step();
    EXPECT_EQ(V(panel, drawStageStats), 0);
    EXPECT_EQ(Rows().size(), 3u);
}

TEST_F(Panel, ACompleteStageIsNamedInGoldFromTheNextFrame) {
    Progress(2, true, true, 5, {true, true}, true);
    global[g::HUD_StageNumber] = 2;
    Step(4);
    EXPECT_EQ(V(panel, fullClear), 4);
    Step();
    EXPECT_EQ(V(panel, col), 5752309);
    const std::string name = Value_GetText(Val(Of(panel)[stageName]).get());
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(name.back(), '!');
    // A boss stage counts its comet category as complete.
    Progress(8, true, true, 0, {true});
    global[g::HUD_StageNumber] = 8;
    Step();
    EXPECT_EQ(V(panel, fullClear), 4);
}

TEST_F(Panel, InsideAStageTheRowShowsWithTheTotalJustCollected) {
    Progress(5, false, false, 1, {false, true, false});
    Manager();
    Of(manager)[guiCollectible_Animation] = 1;
    Of(manager)[drawHUD] = 1;
    Of(manager)[guiIconsBlink] = 3;
    Of(manager)[guiIconsY] = 0;
    Of(manager)[total_MoonCoins] = 42;
    Of(manager)[soulLink_XOffset] = 0;
    global[g::stageNumber] = 5;
    Of(panel)[gui_Icon_Type] = Obj(a::oMoonCoin);
    Of(panel)[gui_Icon_Number] = 2;
    EndStep();
    EXPECT_EQ(V(panel, draw), 1);
    EXPECT_EQ(V(panel, gui_Icon_Frame), 3);
    EXPECT_EQ(V(panel, statsX), 14 + 199);
    EXPECT_EQ(V(panel, statsY), 8 + 164);
    EXPECT_EQ(V(panel, gui_Icon_Text), 42);
    EXPECT_TRUE(Eq(Of(panel)[gui_TextIcon_Sprite], Spr(a::kSpriteStatsMoon)));
    EXPECT_EQ(V(panel, gui_TextIcon_X), 14 + 199 + 93 - 2 + 8);
    EXPECT_EQ(V(manager, soulLink_XOffset), 2);
    // The second moon coin carries the highlight.
    const int32_t s = DrawnOn(panel, 8, 64, 320, 180, SURFACE_RGBA8UNORM, 0);
    const double x0 = 14 + 199;
    EXPECT_EQ(Argb(s, x0 + 75 + 12 + 3, 172 + 4), Fill(a::kSpriteRowHighlight));
    EXPECT_EQ(Argb(s, x0 + 75 + 3, 172 + 4), Fill(a::kSpriteStatsMoonMissing));
}

TEST_F(Panel, ASecondPanelGoesAndRoomChangesLeaveItIdle) {
    Create(0, 0, a::oGUI_Overworld);
    EXPECT_EQ(Real(frame->Call(instance_number, Obj(a::oGUI_Overworld))), 1);
    global[g::HUD_MenuType][0] = 400;
    global[g::HUD_MenuType][1] = 10;
    global[g::HUD_StageNumber] = 4;
    Of(panel)[mothMenu] = 1;
    Step(30);
    Of(panel)[starSteal] = 80;
    Of(panel)[starSpeed] = 8;
    for (auto each : frame->With(panel)) frame->Call(fn::event_perform, 7, 5);
    EXPECT_EQ(V(panel, offsetY), -20);
    EXPECT_EQ(G(g::HUD_StageNumber), -1);
    EXPECT_TRUE(Eq(global[g::HUD_MenuType][0], ""_s));
    EXPECT_EQ(Real(global[g::HUD_MenuType][1]), 10);
    EXPECT_EQ(V(panel, mothMenu), 0);
    EXPECT_EQ(V(panel, statsX), 9999);
    EXPECT_EQ(V(panel, starSteal), 80);  // until the room start
    for (auto each : frame->With(panel)) frame->Call(fn::event_perform, 7, 4);
    EXPECT_EQ(V(panel, starSteal), 0);
    EXPECT_EQ(V(panel, starSpeed), 50);
    EXPECT_EQ(V(panel, starPauseMax), 3);
    EXPECT_TRUE(Texts().empty());
}

// ---- the moth-hut shop ----

class Shop : public Panel {
protected:
    void SetUp() override {
        Panel::SetUp();
        if (HasFatalFailure()) return;
        global[g::mothMode][0] = 1;
        global[g::mothMode][1] = Rm(a::s5);
        // The slot the purchase is saved to.
        SaveArea_SetGameFile((m_root + "/data.win").c_str());
        iotest::SetSaveProject("PanelTest", false);
        mkdir(Save_GetPrePend().c_str(), 0777);
        global[g::saveFile] = 0;
        global[g::_platform] = "PC"_s;
        global[g::targetPlatform] = 0;
        global[g::settingsLoaded] = 1;
        global[g::isBonus] = 0;
        Progress(5, false, false, 0, {});
        player = Player(0, 300, 0);
        Of(player)[player_Character] = 0;  // the save's players text names it
        global[g::HUD_StageNumber] = 5;
        Step(4);
    }
    // The marker opens the menu; its cool-down passes.
    void Open() {
        Of(panel)[mothMenu] = 1;
        Of(panel)[menuDepth] = 0;
        Of(panel)[menuCooldown] = 5;
        Step(5);
    }
};

TEST_F(Shop, APurchaseTakesThePriceInTenStepsSavesAndWarps) {
    global[g::coins] = 1000;
    Open();
    Press(act_Menu_Right);  // the first shard
    EXPECT_EQ(V(panel, mothSlotValue), 1);
    Press(act_Confirm);
    EXPECT_EQ(V(panel, menuDepth), 1);
    Press(act_Confirm);
    EXPECT_EQ(V(panel, menuDepth), 2);
    EXPECT_EQ(Real(global[g::mothMode][2]), kShard);
    EXPECT_EQ(Real(global[g::mothMode][3]), 1);
    EXPECT_EQ(V(panel, starSteal), 100);
    EXPECT_EQ(V(panel, starSpeed), 10);
    // Input is ignored while it pays.
    Step(27);
    EXPECT_EQ(G(g::coins), 910);
    Press(act_Cancel);
    EXPECT_EQ(G(g::coins), 900);
    EXPECT_EQ(V(panel, menuDepth), 2);
    EXPECT_EQ(V(panel, starSteal), 9999);
    EXPECT_EQ(V(panel, menuCooldown), 9);  // forced to 10, counted down once
    const std::string saved = Value_GetText(frame->Call(save_ReadText, "Save1.save"_s).get());
    EXPECT_NE(saved.find("\"coins_Star\":\"900\""), std::string::npos) << saved;
    // The hand-over: the transition 54 frames after the last step, to the
    // marker's room.
    Step(53);
    EXPECT_EQ(Real(frame->Call(instance_number, Obj(a::oGUI_ScreenTransition))), 0);
    Step();
    ASSERT_EQ(Real(frame->Call(instance_number, Obj(a::oGUI_ScreenTransition))), 1);
    EXPECT_TRUE(Eq(Of(Obj(a::oGUI_ScreenTransition))[warp], Rm(a::s5)));
    EXPECT_EQ(V(panel, starPause), -9998);
    EXPECT_EQ(G(g::coins), 900);
}

TEST_F(Shop, TheMenuRefusesWrapsRepeatsAndCloses) {
    global[g::coins] = 50;
    Val token = Create(500, 500, a::oOverworldPlayer);
    Open();
    // Not enough coins for the cloud coin: nothing changes.
    Press(act_Confirm);
    EXPECT_EQ(V(panel, menuDepth), 0);
    EXPECT_EQ(G(g::coins), 50);
    // Left from the first offer wraps to the last.
    Press(act_Menu_Left);
    EXPECT_EQ(V(panel, mothSlotValue), 5);
    // A held direction moves at once, after 30 frames, then every 6.
    Of(player)[act_Menu_Right] = 1;
    std::vector<int> moved;
    double last = V(panel, mothSlotValue);
    for (int n = 1; n <= 40; ++n) {
        Step();
        if (V(panel, mothSlotValue) != last) moved.push_back(n);
        last = V(panel, mothSlotValue);
    }
    Of(player)[act_Menu_Right] = 0;
    EXPECT_EQ(moved, (std::vector<int>{1, 31, 37}));
    // Cancel from the confirmation goes back to choosing; again closes.
    global[g::coins] = 1000;
    Press(act_Confirm);
    EXPECT_EQ(V(panel, menuDepth), 1);
    Press(act_Cancel);
    EXPECT_EQ(V(panel, menuDepth), 0);
    Of(token)[isActive] = 2;
    Press(act_Pause);
    EXPECT_EQ(V(panel, mothMenu), 0);
    EXPECT_EQ(V(panel, mothSlotValue), 0);
    EXPECT_EQ(V(panel, menuCooldown), 5);
    EXPECT_EQ(V(token, isActive), 0);
    EXPECT_EQ(G(g::coins), 1000);
}

TEST_F(Shop, TheCoinCounterShowsAtLeastFiveDigitsOfTheFloor) {
    const struct {
        double coins;
        const char* shown;
    } cases[] = {{0, "00000"}, {7.5, "00007"}, {1234, "01234"}, {123456, "123456"}};
    for (const auto& c : cases) {
        global[g::coins] = c.coins;
        Step();
        const std::vector<std::string> texts = Texts();
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back(), c.shown);
    }
}

// ---- the menu box ----

TEST_F(Panel, TheMenuBoxSlidesInItsTextAndOutForAChangedRequest) {
    global[g::HUD_MenuType][0] = 400;
    global[g::HUD_MenuType][1] = 10;
    Step();
    EXPECT_EQ(V(panel, draw), 2);
    EXPECT_EQ(V(panel, offsetY), -17);
    EXPECT_EQ(V(panel, textY), 215 + 17);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"FIGURE SHOP", "BUY ACTION FIGURES WITH YOUR COINS"}));
    Step(30);
    EXPECT_EQ(V(panel, offsetY), 50);
    EXPECT_EQ(V(panel, textY), 165);
    // A new request first retracts the old text, 4 px a frame.
    global[g::HUD_MenuType][0] = 407;
    Step();
    EXPECT_EQ(V(panel, menuReset), 1);
    int frames = 1;
    while (Real(Of(panel)[offsetY]) > -20 && frames < 40) {
        Step();
        ++frames;
    }
    EXPECT_EQ(frames, 19);
    EXPECT_EQ(Texts()[0], "FIGURE SHOP");
    Step();
    EXPECT_EQ(Texts()[0], "JUKEBOX");
    // With a speedrun timer shown, the box goes to the top.
    global[g::option_Gameplay_Speedrun_Game] = 1;
    Step();
    EXPECT_EQ(V(panel, textY), V(panel, offsetY) - 37);
}

// A placement that is neither top nor bottom leaves the box where the texts
// were last placed: off-screen before anything placed them.
TEST_F(Panel, ABoxWithAnotherPlacementStaysWhereTheTextsWere) {
    global[g::HUD_MenuType][0] = 420;
    global[g::HUD_MenuType][1] = 3;
    Step(2);
    EXPECT_EQ(V(panel, draw), 2);
    EXPECT_EQ(V(panel, textY), 9999);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"JUMP", "PRESS JUMP TO LEAP - HOLD IT TO GO HIGHER"}));
}

TEST_F(Panel, HutRoomsShowTheMoonCoinsStillOwed) {
    Room_End(false);
    Room_Start(a::m2, false);  // hut 1
    ASSERT_NE(CurrentRoom, nullptr);
    global[g::room_JustStarted] = 0;
    Manager();
    Of(manager)[remaining_MoonCoins] = 7;
    global[g::HUD_MenuType][0] = 406;
    global[g::HUD_MenuType][1] = 9;
    struct Case {
        const char* name;
        double paid, cost, language;
        std::vector<std::string> texts;
        bool icon;
    };
    const Case cases[] = {
        {"paid up", 10, 10, 0, {"SECRET SEEKER"}, false},
        {"one coin", 9, 10, 0, {"SECRET SEEKER", "PAY TO REVEAL THE HIDDEN ITEMS OF EVERY STAGE", "1 ", "COIN", "7"}, true},
        {"coins", 4, 10, 0, {"SECRET SEEKER", "PAY TO REVEAL THE HIDDEN ITEMS OF EVERY STAGE", "6 ", "COINS", "7"}, true},
    };
    for (const Case& c : cases) {
        global[g::array_MothHut][1][0] = c.paid;
        global[g::array_MothHut][1][1] = c.cost;
        global[g::option_Language] = c.language;
        for (auto each : frame->With(panel)) frame->Call(text_Variables, 9999);
        EndStep();
        EXPECT_EQ(Texts(), c.texts) << c.name;
        EXPECT_EQ(V(panel, drawMoonIcon), c.icon ? 1 : 0) << c.name;
        EXPECT_EQ(V(panel, coinRemaining), 7) << c.name;
    }
    // The icon sits left of the spendable count; language 10 puts it 4 px
    // further right and the number first.
    const double w = Real(global[g::fontParameters][frame->Call(font_Set, 2)][1]) - 1;
    EXPECT_EQ(V(panel, mx), 312 - w - w);
    global[g::option_Language] = 10;
    for (auto each : frame->With(panel)) frame->Call(text_Variables, 9999);
    EndStep();
    const double w10 = Real(global[g::fontParameters][frame->Call(font_Set, 2)][1]) - 1;
    EXPECT_EQ(V(panel, mx), 316 - w10 - w10);
    const std::vector<std::string> texts = Texts();
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[1], "6 ");
}

TEST_F(Panel, ArcadeCabinetsFillInTheBestScore) {
    // Outside any minigame the room's code starts it once. The room's own
    // panel zones, which set the panel themselves, its leaves, which want
    // the stage's leaf layer, and its jukebox, whose notes want the game's
    // particle holder, are left out: the test sets the panel.
    global[g::mode_Minigame] = 0;
    Room_End(false);
    Room_Start(a::m0, false);
    ASSERT_NE(CurrentRoom, nullptr);
    for (int32_t object : {a::oStageType, a::oLeaves_Green, a::oScenery_Arcade_Jukebox}) {
        for (auto each : frame->With(Obj(object))) frame->Call(fn::instance_destroy);
    }
    global[g::room_JustStarted] = 0;
    global[g::array_Minigame][0][0] = 5;
    global[g::array_Minigame][0][1] = 120;
    global[g::HUD_MenuType][0] = 343;
    EndStep();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"BUBBLE POP!", "HIGH SCORE - 120"}));
    // An entry that is no (grade, score) record shows a score of 0. (The
    // room's cabinets, which read the records themselves, go first.)
    for (auto cabinet : frame->With(Obj(a::oScenery_Arcade_Cabinet))) frame->Call(fn::instance_destroy);
    global[g::array_Minigame][1] = 3;
    global[g::HUD_MenuType][0] = 344;
    Step(40);  // the old text retracts, the new one comes in
    EXPECT_EQ(Texts(), (std::vector<std::string>{"MOLE BONK", "HIGH SCORE - 0"}));
}

}  // namespace
