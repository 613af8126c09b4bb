// The title room's front end, object by object on the stand-in package: the
// title scene's lift, camera, file pairs, erase and prompt; the press-any-
// button screen's phases, refusals and attract videos; the file card's
// statistics and both faces; the eraser; the load-game warp.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "runner/io/SaveArea.h"
#include "runner/net/AsyncEvent.h"
#include "tests/game/CallRecord.h"
#include "tests/game/ScriptSwap.h"
#include "tests/game/StageDraw.h"
#include "tests/io/FileStateReset.h"
#include "tests/sprite/VideoFixtures.h"

KWL_BUILTIN(ds_map_create);
KWL_BUILTIN(ds_map_add);
KWL_BUILTIN(video_get_status);

namespace {

std::vector<std::string>* g_heard = nullptr;

}  // namespace

// Recorders of the scripts the front end calls: each notes its call.
#define FRONT_RECORDER(ident, label, params) \
    KWL_ROUTINE_NAMED(ident, #ident, params) { \
        if (g_heard != nullptr) g_heard->push_back(gametest::DescribeCall(label, *this)); \
    }
FRONT_RECORDER(fronttest_MenuOpen, "menu_Open", 1)
FRONT_RECORDER(fronttest_GameErase, "game_Erase", 1)
FRONT_RECORDER(fronttest_GamePreload, "game_Preload", 0)
FRONT_RECORDER(fronttest_SoundMenu, "sound_Menu", 5)
FRONT_RECORDER(fronttest_SfxPlay, "sfx_Play", 9)
FRONT_RECORDER(fronttest_GameLoad, "game_Load", 2)
FRONT_RECORDER(fronttest_WarpTo, "WarpTo", 6)
FRONT_RECORDER(fronttest_Deflected, "object_Deflected", 4)
FRONT_RECORDER(fronttest_TradeControl, "tradeControl", 3)
FRONT_RECORDER(fronttest_SetLastGroundY, "set_LastGroundY", 3)
FRONT_RECORDER(fronttest_SnapToPlayer, "camera_SnapToPlayer", 6)
FRONT_RECORDER(fronttest_SetState, "set_State", 1)

namespace {

using gametest::ScriptSwap;

constexpr int32_t kPlayerOne = 697;
constexpr int32_t kStartPoint = 100025;
// The file pairs of files 0 and 11.
constexpr int32_t kPairFirst0 = 100022, kPairSecond0 = 100052;
constexpr int32_t kPairFirst11 = 100039, kPairSecond11 = 100073;

Val Inst(int32_t id) { return kwl::Frame::AssetRef(REF_INSTANCE, id); }
// A string value made at run time.
Val Text(const std::string& text) {
    Val v;
    Value_InitString(v.get(), text.c_str());
    return v;
}

// The title room entered after the boot, with its placed players and press-
// any-button screen taken out, so that each test makes what it looks at.
class Front : public StageDraw {
protected:
    void SetUp() override {
        StageDraw::SetUp();
        if (HasFatalFailure()) return;
        g_heard = &heard;
        Room_End(false);
        Room_Start(a::sTitle, false);
        ASSERT_NE(CurrentRoom, nullptr);
        // The old frame goes first: a frame ends by restoring the one that
        // was current when it began.
        frame.reset();
        frame = std::make_unique<kwl::Frame>("fronttest", CurrentRoom->activeHead, CurrentRoom->activeHead);
        for (int32_t object : {kPlayerOne, int32_t(a::oGUI_PressAnyButton)}) {
            frame->Call(fn::instance_destroy, Obj(object));
        }
        PlainPlayerFrame();
        global[g::_platform] = "PC"_s;
        global[g::stageType] = 0;
        m_errors = Error_ReportCount();
    }
    void TearDown() override {
        swaps.clear();
        g_heard = nullptr;
        StageDraw::TearDown();
    }
    void Record(kwl::Script& script, KwlRoutine recorder) {
        swaps.push_back(std::make_unique<ScriptSwap>(script, recorder));
    }
    Val Scene() { return Create(0, 0, a::oCutscene_Title); }
    // A player as the title scene reads it: on the keyboard.
    Val TitlePlayer(double px, double py, int number) {
        Val p = Player(px, py, number);
        Of(p)[flag_GamepadInput] = 0;
        return p;
    }
    void SceneStep(const Val& scene) {
        for (auto each : frame->With(scene)) frame->Call(fn::event_perform, 3, 0);
    }
    Val Camera() { return frame->Call(fn::instance_find, Obj(a::oCamera), 0); }

    std::vector<std::string> heard;
    std::vector<std::unique_ptr<ScriptSwap>> swaps;
};

// ---- the title scene ----

// Create: the menu is told to go in the next step, the file pairs are the
// placed instances by id, and the phase is the opening.
TEST_F(Front, TheSceneTakesOverFromTheMenu) {
    Val menu = Create(-9999, -9999, a::oMenu);
    Val scene = Scene();
    EXPECT_EQ(V(scene, cameraLock), 0);
    EXPECT_EQ(V(scene, runTime), 45);
    EXPECT_EQ(V(scene, aLength), 12);
    EXPECT_EQ(ToReal(Of(menu)[names::alarm][1]), 1);
    EXPECT_EQ(ToReal(Of(scene)[names::alarm][1]), 1);
    EXPECT_EQ(V(Of(scene)[targets][0][0], id), kPairFirst0);
    EXPECT_EQ(V(Of(scene)[targets][1][11], id), kPairSecond11);
    EXPECT_EQ(G(g::music_Track), 1);
}

// The opening lifts the first player a twentieth of the way to the scene's
// height each step; at y 20 or less it is put at the start point, the file
// select begins and the partner comes along.
TEST_F(Front, TheLiftHandsThePlayerOverAtTheStartPoint) {
    Record(tradeControl, fronttest_TradeControl);
    Record(set_LastGroundY, fronttest_SetLastGroundY);
    Record(camera_SnapToPlayer, fronttest_SnapToPlayer);
    Record(set_State, fronttest_SetState);
    Val player = TitlePlayer(300, 100, 0);
    Val partner = TitlePlayer(10, 10, 1);
    Of(partner)[isPlayer] = 0;
    Of(player)[otherPlayer] = partner;
    heard.clear();
    Val scene = Scene();
    SceneStep(scene);
    EXPECT_NEAR(V(player, y), 95, 1e-9);
    EXPECT_EQ(V(partner, y), V(player, y));
    EXPECT_EQ(V(scene, cameraLock), 0);
    ASSERT_GE(heard.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(heard.end() - 4, heard.end()),
              (std::vector<std::string>{"tradeControl(0,u,u)", "set_LastGroundY(u,u,u)",
                                        "camera_SnapToPlayer(1,1,u,u,u,1)", "set_State(9)"}));
    int steps = 1;
    while (V(scene, cameraLock) == 0 && steps < 100) {
        SceneStep(scene);
        ++steps;
    }
    // 100 * 0.95^n <= 20 first at n = 32.
    EXPECT_EQ(steps, 32);
    EXPECT_EQ(V(scene, cameraLock), 2);
    EXPECT_EQ(V(player, x), V(Inst(kStartPoint), x));
    EXPECT_EQ(V(player, y), V(Inst(kStartPoint), y));
    EXPECT_EQ(V(partner, x), V(player, x));
    EXPECT_EQ(G(g::stageType), 1);
    // The hand-over frame gives control back instead of the title state.
    EXPECT_EQ(heard.back(), "tradeControl(0,u,u)");
}

// The camera zones: a player walking right counts down inside a zone and
// moves the stop when the count is out; walking left moves it back at once.
TEST_F(Front, CameraZonesByDirectionAndPlace) {
    struct Case {
        double speed, x, runTime, cX;
        double runTimeAfter, cXAfter;
    } cases[] = {
        {0, 400, 45, 0, 45, 0},         // standing: nothing
        {1, 426, 10, 0, 9, 0},          // inside the first zone: counts down
        {1, 426.5, 10, 0, 45, 0},       // in the gap: reloads
        {1, 400, 0, 0, 0, 426},         // count out: the zone's stop
        {1, 1200, 10, 746, 600, 746},   // the gap before the last zone
        {1, 1300, 0, 1066, 0, 1386},    // the last zone
        {-1, 325, 10, 426, 45, 0},      // left at the home edge
        {-1, 400, 10, 426, 45, 426},    // left between the zones: reload only
        {-1, 1280, 3, 1386, 45, 1066},  // left inside the last zone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.speed) + " at " + std::to_string(c.x));
        Val player = TitlePlayer(c.x, 100, 0);
        Of(player)[speed_H] = c.speed;
        Val scene = Scene();
        Of(scene)[cameraLock] = 2;
        Of(scene)[runTime] = c.runTime;
        Of(scene)[cX] = c.cX;
        SceneStep(scene);
        EXPECT_EQ(V(scene, runTime), c.runTimeAfter);
        EXPECT_EQ(V(scene, cX), c.cXAfter);
        frame->Call(fn::instance_destroy, scene);
        frame->Call(fn::instance_destroy, player);
    }
}

// The camera eases a thirtieth of the way, at least a pixel a step, at half
// that towards 0, and snaps within a pixel; it is held at the top.
TEST_F(Front, TheCameraEasesBetweenStops) {
    Val camera = Camera();
    if (!Active(camera)) camera = Create(0, 0, a::oCamera);
    ASSERT_TRUE(Active(camera));
    Val scene = Scene();
    Of(scene)[cameraLock] = 2;
    struct Case {
        double cX, from, to;
    } cases[] = {{426, 0, 14.2}, {426, 420, 421}, {426, 425.5, 426}, {0, 10, 9.5}, {0, 300, 295}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        Of(scene)[cX] = c.cX;
        Of(camera)[x] = c.from;
        Of(camera)[y] = 50;
        SceneStep(scene);
        EXPECT_NEAR(V(camera, x), c.to, 1e-4);  // positions are kept in single precision
        EXPECT_EQ(V(camera, y), 0);
        EXPECT_EQ(V(camera, isMagnetised), 1);
    }
}

// Each file's pair: the second shown and the first hidden, swapped in erase
// mode, and a card that can only be erased keeps the erase arrangement.
TEST_F(Front, FilePairsFollowEraseModeAndTheCard) {
    Val scene = Scene();
    Of(scene)[cameraLock] = 2;
    SceneStep(scene);
    EXPECT_EQ(V(Inst(kPairFirst0), y), 210);
    EXPECT_EQ(V(Inst(kPairSecond0), y), 80);
    Of(scene)[erase] = 1;
    SceneStep(scene);
    EXPECT_EQ(V(Inst(kPairFirst11), y), 80);
    EXPECT_EQ(V(Inst(kPairSecond11), y), 210);
    Of(scene)[erase] = 0;
    for (auto card : frame->With(Obj(a::oFileSelect))) {
        if (ToReal(frame->self[file]) == 11) frame->self[hardMode] = 6;
    }
    // The card's own step would reset the state of an empty slot: only the
    // scene steps here.
    SceneStep(scene);
    EXPECT_EQ(V(Inst(kPairFirst0), y), 210);
    EXPECT_EQ(V(Inst(kPairFirst11), y), 80);
    EXPECT_EQ(V(Inst(kPairSecond11), y), 210);
}

// Alarm 0 finishes an erase only in erase mode; the end step shows the
// erase prompt while erase mode is on and nothing pauses the game.
TEST_F(Front, EraseFinishAndPrompt) {
    Record(game_Erase, fronttest_GameErase);
    Record(game_Preload, fronttest_GamePreload);
    Val scene = Scene();
    for (auto card : frame->With(Obj(a::oFileSelect))) frame->self[fileSelected] = 1;
    for (auto each : frame->With(scene)) frame->Call(fn::event_perform, 2, 0);
    EXPECT_TRUE(heard.empty());
    Of(scene)[erase] = 1;
    for (auto each : frame->With(scene)) frame->Call(fn::event_perform, 2, 0);
    EXPECT_EQ(heard, (std::vector<std::string>{"game_Erase()", "game_Preload()"}));
    EXPECT_EQ(V(scene, erase), 0);
    for (auto card : frame->With(Obj(a::oFileSelect))) EXPECT_EQ(ToReal(frame->self[fileSelected]), 0);

    struct Case {
        double erase, paused, shown;
    } cases[] = {{0, 0, 0}, {1, 0, 1}, {1, 1, 0}};
    for (const Case& c : cases) {
        Of(scene)[erase] = c.erase;
        global[g::pause_All] = c.paused;
        for (auto each : frame->With(scene)) frame->Call(fn::event_perform, 3, 2);
        EXPECT_EQ(V(scene, visible), c.shown);
        EXPECT_EQ(V(scene, shadowY), 165);
    }
    global[g::pause_All] = 0;
}

// ---- the press-any-button screen ----

class Press : public Front {
protected:
    void SetUp() override {
        Front::SetUp();
        if (HasFatalFailure()) return;
        Record(menu_Open, fronttest_MenuOpen);
        Record(sound_Menu, fronttest_SoundMenu);
        player = TitlePlayer(100, 100, 0);
        Of(player)[keyboard_key] = 0;
        global[g::isBonus_Countdown] = 0;
        screen = Create(0, 0, a::oGUI_PressAnyButton);
    }
    double S(const kwl::VarAt& name) { return V(screen, name); }
    void EndStep() {
        for (auto each : frame->With(screen)) frame->Call(fn::event_perform, 3, 2);
    }
    void BeginStep() {
        for (auto each : frame->With(screen)) frame->Call(fn::event_perform, 3, 1);
    }
    Val player, screen;
};

// The intro keeps the players paused for 60 steps; a key held all along
// counts first in the 22nd waiting step; the menu opens 23 steps after the
// press, and the screen goes.
TEST_F(Press, PhasesFromIntroToTheMenu) {
    Of(player)[keyboard_key] = 13;
    for (int n = 1; n <= 60; ++n) {
        EndStep();
        EXPECT_EQ(G(g::pause_Player), 1);
    }
    EXPECT_EQ(S(isActive), 60);
    int waiting = 0;
    while (S(isActive) == 60 && waiting < 100) {
        EndStep();
        ++waiting;
    }
    EXPECT_EQ(waiting, 22);
    EXPECT_EQ(heard, (std::vector<std::string>{"sound_Menu(366,u,u,1123,u)"}));
    for (int n = 0; n < 22; ++n) EndStep();
    EXPECT_EQ(S(isActive), 83);
    EXPECT_TRUE(Active(screen));
    EndStep();
    EXPECT_FALSE(Active(screen));
    EXPECT_EQ(heard.back(), "menu_Open(1224)");
    EXPECT_EQ(G(g::pause_All), 1);
    EXPECT_EQ(G(g::fileSeed), 10000);
    global[g::pause_All] = 0;
}

// Keys are refused while a menu or a title scene exists, during a bonus
// countdown and without a player; a gamepad-less player's keyboard counts.
TEST_F(Press, PressesRefusedWhileSomethingElseHoldsTheScreen) {
    Of(screen)[isActive] = 60;
    Of(screen)[offset_Y] = 0;
    Of(player)[keyboard_key] = 32;
    global[g::controls_Gamepad][0] = -1;
    struct Case {
        const char* name;
        int32_t object;  // made for the step, or -1
        double bonus;
    } cases[] = {{"menu", a::oMenu, 0}, {"title scene", a::oCutscene_Title, 0}, {"bonus countdown", -1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Val made = c.object >= 0 ? Create(0, 0, c.object) : Val(-4);
        global[g::isBonus_Countdown] = c.bonus;
        EndStep();
        EXPECT_EQ(S(isActive), 60);
        if (c.object >= 0) frame->Call(fn::instance_destroy, Obj(c.object));
        global[g::isBonus_Countdown] = 0;
    }
    EndStep();
    EXPECT_EQ(S(isActive), 61);
}

// The attract cycle on the desktop: 900 counted steps, the cover over 25
// steps, then the first video opens; without the file nothing more follows.
// A video in the game's folder plays, and its end closes it and brings the
// cover back, which lifts over 20 steps.
TEST_F(Press, AttractVideosPlayWhenPresentAndAreSkippedWhenNot) {
    char pattern[] = "/tmp/kw_attract_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    SaveArea_SetGameFile((folder + "/data.win").c_str());
    Of(screen)[isActive] = 60;
    Of(player)[keyboard_key] = 0;
    for (int n = 0; n < 899; ++n) BeginStep();
    EXPECT_EQ(S(attractTimer), 899);
    EXPECT_EQ(S(blackAlpha), 0);
    // The 900th counted step starts the cover; its 25th step opens the video.
    for (int n = 0; n < 24; ++n) BeginStep();
    EXPECT_EQ(S(clear), 0);
    BeginStep();
    EXPECT_EQ(S(clear), 1);
    EXPECT_EQ(S(nowPlaying), 1);
    EXPECT_EQ(S(attractTimer), 0);
    EXPECT_EQ(ToReal(frame->Call(video_get_status)), 0);  // nothing to play
    // No file: no notice, the cover lifts and no further video counts.
    for (int n = 0; n < 1000; ++n) BeginStep();
    EXPECT_EQ(S(blackAlpha), 0);
    EXPECT_EQ(S(clear), 1);
    EXPECT_EQ(S(attractTimer), 0);

    // With the second video in the folder: its notices drive the screen.
    videotest::ClipSpec spec;
    ASSERT_TRUE(videotest::WriteClip(folder + "/Attract2.mp4", spec));
    Of(screen)[clear] = 0;
    Of(screen)[attractTimer] = 900;
    Of(screen)[blackAlpha] = 1.2;
    BeginStep();
    EXPECT_EQ(S(clear), 1);
    EXPECT_EQ(S(nowPlaying), 2);
    auto notice = [&](const char* type) {
        Val map = frame->Call(ds_map_create);
        frame->Call(ds_map_add, map, "type"_s, Text(type));
        AsyncLoadMapId = int32_t(ToReal(map));
        for (auto each : frame->With(screen)) frame->Call(fn::event_perform, 7, 70);
        AsyncLoadMapId = -1;
    };
    notice("video_start");
    EXPECT_EQ(S(video), 1);
    notice("video_end");
    EXPECT_EQ(S(video), 0);
    EXPECT_EQ(S(clear), 0);
    EXPECT_EQ(S(blackAlpha), 1);
    for (int n = 0; n < 20; ++n) BeginStep();
    EXPECT_NEAR(S(blackAlpha), 0, 1e-9);
    iotest::ClearSaveArea();
    std::filesystem::remove_all(folder);
}

// ---- the file card ----

// The slot's preload as the card reads it: each list as its entries, the
// flag lists as counts of set flags in lists of the given length.
struct Preload {
    double state = 1;
    double time = 12345;
    std::vector<std::string> players = {"-1", "1"};
    double hardMode = 0;
    double sunCoin = 0;
    std::vector<std::string> clears = {"2", "0", "0", "3", "1", "1"};
    int cloud = 3, cloudLength = 10;
    int comet = 2, cometLength = 10;
    std::vector<std::string> moon = {"1-0-1-0-0", "1-1-1-1-1"};
    std::string figure = "1", record = "0", score = "0", game = "0";
    int figureLowered = 1;  // figures at "-1" before the others
};

// A slot with everything, exactly.
Preload Everything() {
    Preload p;
    p.clears.assign(120, "2");
    p.cloud = p.cloudLength = 60;
    p.comet = p.cometLength = 55;
    p.moon.assign(20, "1-1-1-1-1");
    p.sunCoin = 1;
    p.figureLowered = 0;
    p.record = "1";
    p.score = "2";
    p.game = "5";
    return p;
}

class Card : public Front {
protected:
    void SetUp() override {
        Front::SetUp();
        if (HasFatalFailure()) return;
        for (int slot = 0; slot < 12; ++slot) global[g::preload_SaveFile][slot] = 0;
    }
    // Fills slot `slot` of every preload array the card reads.
    void Fill(int slot, const Preload& p) {
        global[g::preload_SaveFile][slot] = p.state;
        global[g::preload_GameTime][slot] = p.time;
        global[g::preload_HardMode][slot] = p.hardMode;
        global[g::preload_SunCoin][slot] = p.sunCoin;
        auto list = [&](const kwl::GlobalAt& name, const std::vector<std::string>& entries) {
            Val l = frame->Call(fn::array_create, int(entries.size()), ""_s);
            for (size_t i = 0; i < entries.size(); ++i) l[int(i)] = Text(entries[i]);
            global[name][slot] = l;
        };
        auto flags = [&](int set, int length, const std::string& on, const std::string& off) {
            std::vector<std::string> out(size_t(length), off);
            for (int i = 0; i < set && i < length; ++i) out[size_t(i)] = on;
            return out;
        };
        list(g::preload_Players, p.players);
        list(g::preload_StageClears, p.clears);
        list(g::preload_MoonCoins, p.moon);
        list(g::preload_CloudCoins, flags(p.cloud, p.cloudLength, "1", "0"));
        list(g::preload_CometCoins, flags(p.comet, p.cometLength, "1", "0"));
        std::vector<std::string> figures(64, p.figure);
        for (int i = 0; i < p.figureLowered; ++i) figures[size_t(i)] = "-1";
        list(g::preload_ActionFigures, figures);
        list(g::preload_Records, std::vector<std::string>(40, p.record));
        list(g::preload_Scoreboard, std::vector<std::string>(30, p.score));
        list(g::preload_Minigames, std::vector<std::string>(5, p.game));
    }
    Val CardOf(int slot) {
        Val found = -4;
        for (auto card : frame->With(Obj(a::oFileSelect))) {
            if (ToReal(frame->self[file]) == slot && IsTrue(frame->self[isFront])) found = frame->self[id];
        }
        return found;
    }
    int Cards() { return int(ToReal(frame->Call(fn::instance_number, Obj(a::oFileSelect)))); }
    void CardStep(const Val& card) {
        for (auto each : frame->With(card)) frame->Call(fn::event_perform, 3, 0);
    }
};

// A readable slot: the play time stored back in whole frames, the first
// player taken from the second when missing, the stages, coins and moon
// coins counted, the back made once with the card's characters.
TEST_F(Card, ReadableSlotStatisticsAndItsBack) {
    Fill(0, Preload{});
    Val card = CardOf(0);
    ASSERT_TRUE(Active(card));
    const int before = Cards();
    CardStep(card);
    EXPECT_EQ(V(card, timeFormat), 1);
    EXPECT_NEAR(ToReal(global[g::preload_GameTime][0]), 12350, 1e-6);
    EXPECT_EQ(V(card, p1), 1);
    EXPECT_EQ(V(card, p2), 1);
    EXPECT_EQ(V(card, clears_Wheel), 2);
    EXPECT_EQ(V(card, coins_Cloud), 3);
    EXPECT_EQ(V(card, coins_Comet), 2);
    EXPECT_EQ(V(card, coins_Moon), 7);
    EXPECT_FALSE(IsTrue(Of(card)[fullClearFlag]));
    ASSERT_EQ(Cards(), before + 1);
    Val back = Of(card)[hasBack];
    EXPECT_EQ(V(back, isFront), 0);
    EXPECT_EQ(V(back, file), 0);
    EXPECT_EQ(V(back, p1), 1);
    // Computed once per preload: a later step makes no second back.
    CardStep(card);
    EXPECT_EQ(Cards(), before + 1);
    EXPECT_EQ(V(card, timeFormat), 1);
}

// The hard-mode value read from the slot and the variant and first player
// it gives; an empty slot forces the variant to 0 on the card and its back.
TEST_F(Card, HardModeVariantsAndTheEmptySlot) {
    struct Case {
        double preloaded, variant, p1;
    } cases[] = {{0, 0, 1}, {1, 2, 0}, {2, 2, 1}, {3, 4, 1}, {4, 6, 1}, {5, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preloaded);
        Preload p;
        p.hardMode = c.preloaded;
        Fill(1, p);
        Val card = CardOf(1);
        Of(card)[timeFormat] = -1;
        CardStep(card);
        EXPECT_EQ(V(card, hardMode), c.variant);
        EXPECT_EQ(V(card, p1), c.p1);
    }
    Val card = CardOf(1);
    Val back = Of(card)[hasBack];
    global[g::preload_SaveFile][1] = 0;
    CardStep(card);
    EXPECT_EQ(V(card, hardMode), 0);
    EXPECT_EQ(V(back, hardMode), 0);
}

// Everything exactly makes the full-clear flag; one figure short does not.
TEST_F(Card, FullClearNeedsEveryCountExactly) {
    for (int lowered : {0, 1}) {
        SCOPED_TRACE(lowered);
        Preload p = Everything();
        p.figureLowered = lowered;
        Fill(2, p);
        Val card = CardOf(2);
        Of(card)[timeFormat] = -1;
        CardStep(card);
        EXPECT_EQ(IsTrue(Of(card)[fullClearFlag]), lowered == 0);
    }
}

// The faces: nothing before the layout; the card's two layers and, for a
// readable slot, its icons; a back's lone portrait in the middle.
TEST_F(Card, FrontAndBackFaces) {
    Val card = CardOf(4);
    auto drawn = [&](const Val& inst) { return DrawnOn(inst, 8, 0, 64, 64); };
    Of(card)[coordShift] = -1;
    EXPECT_NEAR(Red(drawn(card), 20, 20), 0, 0.01);
    // Row 0 the card at (20, 20), rows 1 to 4 the icons, rows 5 to 9 the
    // trophies (not shown).
    Val rows = frame->Call(fn::array_create, 10, 0);
    const double places[5][2] = {{20, 20}, {40, 4}, {4, 40}, {40, 40}, {4, 4}};
    for (int r = 0; r < 10; ++r) {
        Val row = frame->Call(fn::array_create, 4, 0);
        row[0] = r < 5 ? places[r][0] : 0;
        row[1] = r < 5 ? places[r][1] : 0;
        rows[r] = row;
    }
    Of(card)[coordShift] = rows;
    Of(card)[drawTrophies] = 0;
    Of(card)[fileFormat] = 0;
    Of(card)[iF] = 0;
    Of(card)[g_SaveFileOK] = 0;
    int32_t s = drawn(card);
    EXPECT_NEAR(Red(s, 24, 24), FillRed(a::kSpriteCardFront), 0.01);
    EXPECT_NEAR(Red(s, 44, 8), 0, 0.01);
    Of(card)[g_SaveFileOK] = 1;
    s = drawn(card);
    EXPECT_NEAR(Red(s, 44, 8), FillRed(a::kSpriteCardClears), 0.01);
    EXPECT_NEAR(Red(s, 8, 44), FillRed(a::kSpriteCardCloudCoins), 0.01);

    Val back = Create(0, 0, a::oFileSelect);
    Of(back)[isFront] = 0;
    Of(back)[drawBack] = 1;
    Of(back)[p1] = 0;
    Of(back)[p2] = -1;
    Of(back)[pp1] = 0;
    Of(back)[portraitX1] = 0;
    Of(back)[portraitX2] = 24;
    Of(back)[portraitX3] = 48;
    Of(back)[portraitY1] = 24;
    Of(back)[teamSquish_XScale1] = 1;
    s = drawn(back);
    EXPECT_NEAR(Red(s, 28, 28), FillRed(a::kSpriteCardPortraits), 0.01);
    EXPECT_NEAR(Red(s, 4, 28), 0, 0.01);
}

// A card as the object batcher lays it out: its own row holds only its
// place, and the draw shows the card there without reading past it.
TEST_F(Front, ACardLaidOutByTheBatcherDraws) {
    global[g::timer_Wave_5] = 1;
    for (int i = 0; i < 12; ++i) global[g::preload_SaveFile][i] = 0;
    Val batcher = frame->Call(fn::instance_find, Obj(a::oInstanceBatcher_Objects), 0);
    ASSERT_TRUE(Active(batcher));
    Of(batcher)[names::g_RoomJustStarted] = 0;
    for (auto each : frame->With(batcher)) frame->Call(fn::event_perform, 3, 2);
    Val card = frame->Call(fn::instance_nearest, 96, 80, Obj(a::oFileSelect));
    ASSERT_TRUE(Active(card));
    ASSERT_EQ(ToReal(Of(card)[coordShift][0][0]), V(card, x));
    Of(card)[coordShift][0][0] = 20;
    Of(card)[coordShift][0][1] = 20;
    const int32_t s = DrawnOn(card, 8, 0, 64, 64);
    EXPECT_NEAR(Red(s, 24, 24), FillRed(a::kSpriteCardFront), 0.01);
}

// ---- the eraser ----

// Every hit flips erase mode once; only a player's attack bounces the
// attacker. A hit during a pause waits while the spin runs down by 2.
TEST_F(Front, EraserHitsFlipEraseMode) {
    Record(object_Deflected, fronttest_Deflected);
    Record(sfx_Play, fronttest_SfxPlay);
    Val scene = Scene();
    Val eraser = frame->Call(fn::instance_find, Obj(a::oFileEraser), 0);
    ASSERT_TRUE(Active(eraser));
    Val attacker = TitlePlayer(200, 100, 0);
    auto step = [&] { for (auto each : frame->With(eraser)) frame->Call(fn::event_perform, 3, 0); };
    for (double hit : {1.0, 2.0, 3.0}) {
        SCOPED_TRACE(hit);
        const double before = V(scene, erase);
        heard.clear();
        Of(eraser)[isAttacked] = hit;
        Of(eraser)[collisionSuccess] = attacker;
        step();
        EXPECT_EQ(V(scene, erase), before == 0 ? 1 : 0);
        EXPECT_EQ(V(eraser, isAttacked), 0);
        EXPECT_EQ(V(eraser, collisionSuccess), -1);
        const bool bounced = !heard.empty() && heard[0].rfind("object_Deflected(", 0) == 0;
        EXPECT_EQ(bounced, hit == 1.0);
        EXPECT_EQ(heard.back(), "sfx_Play(335,100,0)");
    }
    global[g::pause_All] = 1;
    Of(eraser)[isAttacked] = 2;
    Of(eraser)[isSpinning] = 10;
    const double mode = V(scene, erase);
    step();
    EXPECT_EQ(V(scene, erase), mode);
    EXPECT_EQ(V(eraser, isSpinning), 8);
    global[g::pause_All] = 0;
    step();
    EXPECT_NE(V(scene, erase), mode);
}

// The end step: the overlay offset by half the wheel's frames while erase
// mode is on, read again after each change of the shown frame; the fast
// sprites only at top speed; a tick on even frames, the rest sound on
// frame 0 once the spin is used up.
TEST_F(Front, EraserEndStepSpritesOffsetAndSounds) {
    Record(sfx_Play, fronttest_SfxPlay);
    Val scene = Scene();
    Of(scene)[erase] = 1;
    Val eraser = frame->Call(fn::instance_find, Obj(a::oFileEraser), 0);
    auto endStep = [&] { for (auto each : frame->With(eraser)) frame->Call(fn::event_perform, 3, 2); };
    const double half = ToReal(frame->Call(fn::sprite_get_number, Of(eraser)[sprite_index])) * 0.5;
    struct Case {
        double frame, spinning, speed;
        const char* sound;  // the turning sound played, or none
        int32_t overlay;
    } cases[] = {
        {0, 0, 0, nullptr, a::kSpriteEraserOverlay},  // first end step: frame 0 was last
        {1.5, 10, 3, nullptr, a::kSpriteEraserOverlayFast},
        {2.2, 10, 2, "sfx_Play(140,90,0,0.35,-1)", a::kSpriteEraserOverlay},
        {0.3, 10, 1, "sfx_Play(140,90,0,0.35,-1)", a::kSpriteEraserOverlay},  // to 0 while spinning
        {1, 0, 0, nullptr, a::kSpriteEraserOverlay},
        {0, 0, 0, "sfx_Play(139,90,0,0.7,-1)", a::kSpriteEraserOverlay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        heard.clear();
        Of(eraser)[names::frame] = c.frame;
        Of(eraser)[isSpinning] = c.spinning;
        Of(eraser)[wheelSpeed] = c.speed;
        Of(eraser)[sfx_Action] = -1;
        endStep();
        EXPECT_EQ(V(eraser, roundedFrame), std::floor(c.frame));
        EXPECT_EQ(V(eraser, toggleFrame), half);
        EXPECT_EQ(V(eraser, roundedToggle), std::floor(c.frame) + half);
        EXPECT_EQ(ToReal(frame->Call(fn::real, Of(eraser)[eraseSprite])), c.overlay);
        EXPECT_EQ(heard, c.sound == nullptr ? std::vector<std::string>{} : std::vector<std::string>{c.sound});
    }
}

// ---- the load-game warp ----

// It waits for the second player's character, then in the next frame loads
// the current slot fully and warps into the same room.
TEST_F(Front, LoadGameWaitsForThePlayersThenLoadsAndWarps) {
    Record(game_Load, fronttest_GameLoad);
    Record(WarpTo, fronttest_WarpTo);
    global[g::saveFile] = 4;
    Val loader = Create(0, 0, a::oGUI_LoadGame);
    auto step = [&] { for (auto each : frame->With(loader)) frame->Call(fn::event_perform, 3, 0); };
    step();
    EXPECT_EQ(ToReal(Of(loader)[names::alarm][0]), -1);
    Val second = Create(0, 0, a::kPlayerTwo);
    step();
    EXPECT_EQ(ToReal(Of(loader)[names::alarm][0]), 1);
    // The armed alarm fires whatever becomes of the character.
    frame->Call(fn::instance_destroy, second);
    for (auto each : frame->With(loader)) frame->Call(fn::event_perform, 2, 0);
    const std::string warp = "WarpTo(" + std::to_string(a::sTitle) + ",0,0,0,u,u)";
    EXPECT_EQ(heard, (std::vector<std::string>{"game_Load(4,0)", warp}));
}

}  // namespace
