// The menu's action figures gallery on the booted game, driven frame by
// frame through the menu flags of the player that steers it: the grid's
// wrapping moves, buying with the coins taken a little at a time, the
// refusals, re-boxing, unboxing in three confirms, the pose bar, the
// step-through view and the zoom, and what the page lays out and draws.
#include <memory>
#include <string>
#include <vector>

#include "tests/game/CallRecord.h"
#include "tests/game/ScriptSwap.h"
#include "tests/game/StageDraw.h"

using gametest::DescribeCall;
using gametest::ScriptSwap;

namespace {
std::vector<std::string> g_galleryCalls;
}  // namespace

#define MENUGALLERYTEST_RECORDER(name)                                        \
    KWL_ROUTINE_NAMED(menugallerytest_##name, "menugallerytest_" #name, 0) {  \
        g_galleryCalls.push_back(DescribeCall(#name, *this));                 \
        Return(-1);                                                           \
    }
MENUGALLERYTEST_RECORDER(sound_Menu)
MENUGALLERYTEST_RECORDER(sound_Coin)
MENUGALLERYTEST_RECORDER(game_Save)
MENUGALLERYTEST_RECORDER(achievement_Update)
MENUGALLERYTEST_RECORDER(settings_Save)

namespace {

constexpr int kRefused = 367;
constexpr int kEnter = 366;
constexpr int kRebox = 316;
constexpr int kUnbox = 317;

enum Press { kNone = 0, kUp = 1, kDown = 2, kLeftPress = 4, kRightPress = 8, kConfirm = 16, kCancel = 32 };

class MenuGallery : public StageDraw {
protected:
    void SetUp() override {
        StageDraw::SetUp();
        if (HasFatalFailure()) return;
        g_galleryCalls.clear();
        global[g::stageType] = 2;  // the arcade hub
        global[g::mode_Chaos] = 0;
        global[g::frameCount] = 100;
        global[g::room_JustStarted] = 0;
        global[g::option_Gameplay_Flashes] = 0;
        global[g::coins] = 0;
        for (int i = 0; i < 64; ++i) global[g::array_ActionFigures][i] = 0;
        player = Player(100, 100, 0);
        Of(player)[isPlayer] = 1;
        Hold(kNone);
        swaps.emplace_back(new ScriptSwap(sound_Menu, menugallerytest_sound_Menu));
        swaps.emplace_back(new ScriptSwap(sound_Coin, menugallerytest_sound_Coin));
        swaps.emplace_back(new ScriptSwap(game_Save, menugallerytest_game_Save));
        swaps.emplace_back(new ScriptSwap(achievement_Update, menugallerytest_achievement_Update));
        swaps.emplace_back(new ScriptSwap(settings_Save, menugallerytest_settings_Save));
    }
    void TearDown() override {
        swaps.clear();
        g_galleryCalls.clear();
        StageDraw::TearDown();
    }

    void Hold(int press) {
        const struct {
            int bit;
            kwl::Var* flag;
        } flags[] = {{kUp, &act_Menu_Up},          {kDown, &act_Menu_Down},   {kLeftPress, &act_Menu_Left},
                     {kRightPress, &act_Menu_Right}, {kConfirm, &act_Confirm}, {kCancel, &act_Cancel}};
        for (const auto& f : flags) Of(player)[*f.flag] = (press & f.bit) ? 1 : 0;
        Of(player)[act_Pause] = 0;
        Of(player)[act_ClearBinding] = 0;
        Of(player)[act_Up] = heldUp;
        Of(player)[act_Down] = 0;
    }
    void Frame(int press = kNone) {
        Hold(press);
        global[g::frameCount_Room] = 100;
        Step();
    }
    void Tap(int press) {
        Frame(press);
        Frame(press & (kUp | kDown | kLeftPress | kRightPress));
        Frame();
    }
    // A gallery opened and past the frames that take no repeats.
    Val Open() {
        Val m = frame->Call(menu_Open, Obj(a::pPlayer));
        EXPECT_TRUE(Active(m));
        Of(m)[menuType] = 4;
        for (int i = 0; i < 8; ++i) Frame();
        g_galleryCalls.clear();
        return m;
    }
    // Into the shop (item 0) or the collection (item 1) from the page menu.
    void Enter(const Val& m, int item) {
        Of(m)[actionfiguresValue] = item;
        Tap(kConfirm);
        ASSERT_EQ(V(m, menuDepth), item == 0 ? 1 : 5);
    }
    double Coins() { return ToReal(global[g::coins]); }
    int Depth(const Val& m) { return int(V(m, menuDepth)); }
    int State(int figure) { return ToInt(global[g::array_ActionFigures][figure]); }
    int Sounds(int sound) {
        int n = 0;
        for (const std::string& c : g_galleryCalls) n += c.rfind("sound_Menu(" + std::to_string(sound), 0) == 0;
        return n;
    }
    int Heard(const std::string& call) {
        int n = 0;
        for (const std::string& c : g_galleryCalls) n += c == call;
        return n;
    }
    std::string Calls() {
        std::string all;
        for (const std::string& c : g_galleryCalls) all += " " + c;
        return all;
    }
    // Figure 10 shown with three poses, figure 20 locked (the bare save's
    // progress locks them all); gives 10. The table is the menu's own.
    int Figure(const Val& m, bool shown) {
        const int poses[] = {a::kSpriteFigure3Pose1, a::kSpriteFigure3Pose2, a::kSpriteFigure3Pose3};
        for (int k = 0; k < 3; ++k) Of(m)[actionfiguresInfo][kShown][3 + k] = Spr(poses[k]);
        Of(m)[actionfiguresInfo][kLocked][3] = -1;
        return shown ? kShown : kLocked;
    }
    static constexpr int kShown = 10;
    static constexpr int kLocked = 20;

    Val player;
    double heldUp = 0;
    std::vector<std::unique_ptr<ScriptSwap>> swaps;
};

TEST_F(MenuGallery, TheGridWrapsWithinItsRowsAndColumns) {
    Val m = Open();
    // The page menu toggles between its two items.
    Tap(kDown);
    EXPECT_EQ(V(m, actionfiguresValue), 1);
    Tap(kDown);
    EXPECT_EQ(V(m, actionfiguresValue), 0);
    Tap(kUp);
    EXPECT_EQ(V(m, actionfiguresValue), 1);
    Enter(m, 0);
    EXPECT_EQ(V(m, actionfiguresValue), 0);
    struct Case {
        int from, press, to;
    };
    const Case moves[] = {{7, kRightPress, 0}, {0, kLeftPress, 7}, {3, kUp, 59},      {59, kDown, 3},
                          {63, kRightPress, 56}, {56, kLeftPress, 63}, {12, kRightPress, 13}, {12, kDown, 20},
                          {12, kUp, 4},        {12, kLeftPress | kRightPress, 12}};
    for (const Case& c : moves) {
        Of(m)[actionfiguresValue] = c.from;
        Tap(c.press);
        EXPECT_EQ(V(m, actionfiguresValue), c.to) << c.from << " " << c.press;
    }
    // Cancel from the shop lands on the page menu with the shop selected;
    // from the collection with the collection selected.
    Tap(kCancel);
    EXPECT_EQ(Depth(m), 0);
    EXPECT_EQ(V(m, actionfiguresValue), 0);
    Enter(m, 1);
    Tap(kCancel);
    EXPECT_EQ(Depth(m), 0);
    EXPECT_EQ(V(m, actionfiguresValue), 1);
    EXPECT_TRUE(Active(m));
    EXPECT_EQ(Heard("game_Save(u,u,u)"), 0);
    // Cancel on the page menu closes the gallery, which saves the slot.
    Frame(kCancel);
    for (int f = 0; f < 10; ++f) Frame();
    EXPECT_FALSE(Active(m));
    EXPECT_EQ(Heard("game_Save(u,u,u)"), 1) << Calls();
}

TEST_F(MenuGallery, ABuyTakesTheCoinsInStepsThenSaves) {
    global[g::coins] = 500;
    Val m = Open();
    const int fig = Figure(m, true);
    Of(m)[actionfiguresInfo][fig][0] = 500;
    Enter(m, 0);
    Of(m)[actionfiguresValue] = fig;
    Tap(kConfirm);
    ASSERT_EQ(Depth(m), 2);
    g_galleryCalls.clear();
    Frame(kConfirm);
    EXPECT_EQ(Depth(m), 1);
    EXPECT_EQ(State(fig), 1);  // owned at once, paid over the next steps
    EXPECT_EQ(V(m, starSteal), 500);
    EXPECT_EQ(Coins(), 500);
    EXPECT_EQ(Sounds(kEnter), 1);
    // Takes of 12.5 on the first step and every third after; no input in
    // between, not even cancel, nor on the step of the last take.
    int steps = 0;
    while (V(m, starSteal) > 0 && steps < 200) {
        Frame(steps == 10 || steps == 117 ? kCancel : kNone);
        steps += 1;
        if (steps == 1 || steps == 3) {
            EXPECT_DOUBLE_EQ(Coins(), 487.5);
        }
        if (steps == 4) {
            EXPECT_DOUBLE_EQ(Coins(), 475);
        }
    }
    EXPECT_EQ(steps, 118);
    EXPECT_EQ(Coins(), 0);
    EXPECT_EQ(Depth(m), 1);
    EXPECT_TRUE(Active(m));
    EXPECT_EQ(Heard("game_Save(u,u,u)"), 1) << Calls();
    EXPECT_EQ(Heard("sound_Coin()"), 1) << Calls();
    EXPECT_EQ(Heard("achievement_Update(21,0)"), 0);
    // The purchase's confirm still hides confirm and cancel from the first
    // step that reads input.
    Frame(kCancel);
    EXPECT_EQ(Depth(m), 1);

    // Refusals: the boxed figure again, a figure dearer than the coins, a
    // locked figure; none changes the depth.
    g_galleryCalls.clear();
    Tap(kConfirm);
    EXPECT_EQ(Depth(m), 1);
    Of(m)[actionfiguresInfo][fig + 1][3] = Spr(a::kSpriteFigure0Pose1);
    Of(m)[actionfiguresValue] = fig + 1;
    Tap(kConfirm);
    EXPECT_EQ(Depth(m), 1);
    global[g::coins] = 10000;
    Of(m)[actionfiguresValue] = Figure(m, false);
    Tap(kConfirm);
    EXPECT_EQ(Depth(m), 1);
    EXPECT_EQ(Sounds(kRefused), 3);
}

TEST_F(MenuGallery, ReboxingCostsDoubleAndTheLastFigureEarnsTheAchievement) {
    global[g::coins] = 5000;
    for (int i = 0; i < 64; ++i) global[g::array_ActionFigures][i] = 1;
    Val m = Open();
    const int fig = Figure(m, true);
    global[g::array_ActionFigures][fig] = 2;
    Enter(m, 0);
    Of(m)[actionfiguresValue] = fig;
    Tap(kConfirm);
    ASSERT_EQ(Depth(m), 2);
    g_galleryCalls.clear();
    Frame(kConfirm);
    EXPECT_EQ(V(m, starSteal), 2 * ToReal(Of(m)[actionfiguresInfo][fig][0]));
    ASSERT_EQ(g_galleryCalls.size(), 2u) << Calls();
    EXPECT_EQ(g_galleryCalls[0].rfind("sound_Menu(" + std::to_string(kRebox) + ",1,1,u,0.3", 0), 0u) << Calls();
    EXPECT_EQ(g_galleryCalls[1].rfind("sound_Menu(" + std::to_string(kEnter), 0), 0u) << Calls();
    EXPECT_EQ(State(fig), 1);
    for (int i = 0; i < 300 && V(m, starSteal) > 0; ++i) Frame();
    // Every figure is owned once the coins are taken.
    EXPECT_EQ(Heard("achievement_Update(21,0)"), 1) << Calls();
}

TEST_F(MenuGallery, UnboxingTakesThreeConfirmsThenPosesPlayAndTheFigureZooms) {
    Val m = Open();
    const int fig = Figure(m, true);
    global[g::array_ActionFigures][fig] = 1;
    Enter(m, 1);
    // A figure not owned is refused.
    Of(m)[actionfiguresValue] = fig == 0 ? 1 : 0;
    global[g::array_ActionFigures][fig == 0 ? 1 : 0] = 0;
    g_galleryCalls.clear();
    Tap(kConfirm);
    EXPECT_EQ(Depth(m), 5);
    EXPECT_EQ(Sounds(kRefused), 1);
    Of(m)[actionfiguresValue] = fig;
    Tap(kConfirm);
    EXPECT_EQ(Depth(m), 6);
    Tap(kConfirm);
    EXPECT_EQ(Depth(m), 7);
    // Cancel from the confirmation steps back to the prompt.
    Tap(kCancel);
    EXPECT_EQ(Depth(m), 6);
    Tap(kConfirm);
    EXPECT_EQ(Heard("game_Save(u,u,u)"), 0);
    g_galleryCalls.clear();
    Tap(kConfirm);
    EXPECT_EQ(Depth(m), 8);
    EXPECT_EQ(State(fig), 2);
    EXPECT_EQ(Heard("game_Save(u,u,u)"), 1) << Calls();
    EXPECT_EQ(Sounds(kUnbox), 1);
    // No pose plays until an icon is confirmed; the bar starts on pose 1.
    EXPECT_EQ(V(m, actionfiguresActive), -9999);
    EXPECT_EQ(V(m, actionfiguresActionValue), 1);
    // The pose bar wraps over the step-through icon and the poses.
    const int poses = int(V(m, actionfiguresActions));
    ASSERT_GE(poses, 1);
    Tap(kRightPress);
    EXPECT_EQ(V(m, actionfiguresActionValue), poses == 1 ? 0 : 2);
    Of(m)[actionfiguresActionValue] = 0;
    Tap(kLeftPress);
    EXPECT_EQ(V(m, actionfiguresActionValue), poses);
    // Pose 1 plays.
    Of(m)[actionfiguresActionValue] = 1;
    Tap(kConfirm);
    EXPECT_EQ(V(m, actionfiguresActive), 0);
    EXPECT_EQ(Depth(m), 8);
    // The step-through icon leads to depth 9, where nothing plays.
    Of(m)[actionfiguresActionValue] = 0;
    Tap(kConfirm);
    EXPECT_EQ(Depth(m), 9);
    EXPECT_EQ(V(m, actionfiguresActive), -1);
    // Held up: the figure grows to 1.75 and stops; left and right are
    // blocked meanwhile.
    heldUp = 1;
    Of(m)[coordShift][2][4][3] = 0;
    for (int i = 0; i < 60; ++i) Frame(kUp | (i == 30 ? kRightPress : 0));
    heldUp = 0;
    Frame();
    EXPECT_DOUBLE_EQ(std::abs(V(m, actionfiguresCharacterScaleY)), 1.75);
    EXPECT_DOUBLE_EQ(std::abs(V(m, actionfiguresCharacterScaleX)), 1.75);
    EXPECT_EQ(ToReal(Of(m)[coordShift][2][4][3]), 0);
    // Stepping left from frame 0 gives the frame count, right from there 0.
    const double frames = ToReal(Of(m)[coordShift][2][4][4]);
    ASSERT_GT(frames, 0);
    Tap(kLeftPress);
    EXPECT_EQ(ToReal(Of(m)[coordShift][2][4][3]), frames);
    Tap(kRightPress);
    EXPECT_EQ(ToReal(Of(m)[coordShift][2][4][3]), 0);
    // Back to the collection grid (9 -> 8 -> 5) the zoom returns to 1 in
    // three steps.
    Frame(kCancel);
    Frame();
    Frame();
    ASSERT_EQ(Depth(m), 8);
    Frame(kCancel);
    EXPECT_EQ(Depth(m), 5);
    std::vector<double> sizes;
    for (int i = 0; i < 3; ++i) {
        Frame();
        sizes.push_back(std::abs(V(m, actionfiguresCharacterScaleY)));
    }
    EXPECT_EQ(sizes, (std::vector<double>{1.5, 1.25, 1}));
    // An unboxed figure goes straight to the pose bar.
    Tap(kConfirm);
    EXPECT_EQ(Depth(m), 8);
}

TEST_F(MenuGallery, TheShopGridTintsCellsByStateAndMarksLockedFigures) {
    Val m = Open();
    // Figures 29 and 30 (row 3, columns 5 and 6): one boxed, one to buy.
    Figure(m, true);
    for (int i : {29, 30}) Of(m)[actionfiguresInfo][i][3] = Spr(a::kSpriteFigure0Pose1);
    global[g::array_ActionFigures][29] = 1;
    Enter(m, 0);
    Of(m)[actionfiguresValue] = 63;  // the selector away from both
    // The selector shows only once the grid has slid in.
    bool hiddenWhileSliding = false;
    for (int i = 0; i < 30; ++i) {
        Frame();
        double off = V(m, actionfiguresOffsetX);
        if (off > 0 && off < 200) hiddenWhileSliding = hiddenWhileSliding || IsTrue(Of(m)[drawSelection]);
    }
    EXPECT_FALSE(hiddenWhileSliding);
    EXPECT_EQ(V(m, actionfiguresOffsetX), 0);
    EXPECT_TRUE(IsTrue(Of(m)[drawSelection]));
    Val cells = Of(m)[coordShift][1];
    EXPECT_EQ(ToInt(cells[kLocked][3]), 64);
    EXPECT_EQ(ToInt(cells[29][3]), 29);
    EXPECT_EQ(ToInt(cells[29][2]), 0x000000);
    EXPECT_EQ(ToInt(cells[30][2]), 0xFFFFFF);
    const int32_t s = DrawnOn(m, 8, 75, 320, 180, SURFACE_RGBA8UNORM, 0);
    const int x = 3 + 15 * 5 + 7;
    const int y = 46 + 15 * 3 + 7;
    EXPECT_NEAR(Red(s, x, y), 0, 0.02);  // boxed: tinted black
    EXPECT_NEAR(Red(s, x + 15, y), FillRed(a::kSpriteGalleryCell), 0.02);
    EXPECT_NE(FillRed(a::kSpriteGalleryCell), 0);
    // A boxed figure in the shop shows neither box nor figure.
    Of(m)[actionfiguresValue] = 29;
    Frame();
    EXPECT_TRUE(Eq(Of(m)[coordShift][2][4][2], Spr(a::kSpriteGalleryEmpty)));
}

TEST_F(MenuGallery, APoseWithExtraLayersPutsThemOverTheFigure) {
    Val m = Open();
    const int fig = Figure(m, true);
    Of(m)[actionfiguresInfo][fig][3] = Spr(a::kSpriteFigure25Pose1);
    global[g::array_ActionFigures][fig] = 2;
    Enter(m, 1);
    Of(m)[actionfiguresValue] = fig;
    Frame();
    ASSERT_TRUE(Eq(Of(m)[coordShift][2][4][2], Spr(a::kSpriteFigure25Pose1)));
    Val front = Of(m)[actionfiguresCharacterLayers];
    ASSERT_EQ(ToInt(frame->Call(fn::array_length, front)), 3);
    const int sprites[] = {a::kSpriteFigure25Pose1Layer1, a::kSpriteFigure25Pose1Layer2,
                           a::kSpriteFigure25Pose1Layer3};
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(Eq(front[k][2], Spr(sprites[k]))) << k;
        EXPECT_TRUE(Eq(front[k][0], Of(m)[drawOffset_X2])) << k;
        EXPECT_TRUE(Eq(front[k][1], Of(m)[drawOffset_Y2])) << k;
    }
    Val rear = Of(m)[actionfiguresCharacterRearLayers];
    EXPECT_EQ(ToInt(frame->Call(fn::array_length, rear)), 1);
    EXPECT_TRUE(Eq(rear[0][2], Spr(a::kSpriteGalleryEmpty)));
}

}  // namespace
