// The bonus retry prompt on the stand-in package: retrying taken away (by the
// assist option, the chaos modifier, a boss fight), the automatic retry, the
// room-preset flow that dismounts the players, and the menu's flow with its
// five-frame wait before the warp back.
#include <memory>
#include <string>
#include <vector>

#include "tests/game/CallRecord.h"
#include "tests/game/ScriptSwap.h"
#include "tests/game/StageFixture.h"

namespace {
std::vector<std::string>* g_retryCalls = nullptr;
void Heard(const char* name, kwl::Frame& f) {
    if (g_retryCalls != nullptr) g_retryCalls->push_back(gametest::DescribeCall(name, f));
}
}  // namespace

KWL_ROUTINE_NAMED(retrytest_MusicFade, "retrytest_MusicFade", 4) { Heard("music_Fade", *this); }
KWL_ROUTINE_NAMED(retrytest_FocusLayer, "retrytest_FocusLayer", 2) { Heard("music_FocusLayer", *this); }
KWL_ROUTINE_NAMED(retrytest_SetMount, "retrytest_SetMount", 3) { Heard("set_Mount", *this); }
KWL_ROUTINE_NAMED(retrytest_WarpBack, "retrytest_WarpBack", 1) { Heard("WarpBack", *this); }
// Opens the menu object; its own events are not under test and do not run.
KWL_ROUTINE_NAMED(retrytest_MenuOpen, "retrytest_MenuOpen", 1) {
    Heard("menu_Open", *this);
    Return(Call(fn::instance_create_depth, 0, 0, 0, kwl::Frame::AssetRef(REF_OBJECT, game::assets::oMenu)));
}

namespace {

class Retry : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        if (HasFatalFailure()) return;
        g_retryCalls = &calls;
        swaps.push_back(std::make_unique<gametest::ScriptSwap>(music_Fade, retrytest_MusicFade));
        swaps.push_back(std::make_unique<gametest::ScriptSwap>(music_FocusLayer, retrytest_FocusLayer));
        swaps.push_back(std::make_unique<gametest::ScriptSwap>(set_Mount, retrytest_SetMount));
        swaps.push_back(std::make_unique<gametest::ScriptSwap>(WarpBack, retrytest_WarpBack));
        global[g::isBonus_TryAgain] = 1;
        global[g::option_Assist_Retry_Remove] = 0;
        global[g::option_Gameplay_AutoRetry] = 0;
        global[g::isBoss] = 0;
        global[g::modifier_Chaos_Active][0][0] = 0;
    }
    void TearDown() override {
        g_retryCalls = nullptr;
        swaps.clear();
        Stage::TearDown();
    }
    void BeginStep(const Val& prompt) {
        for (auto each : frame->With(prompt)) frame->Call(fn::event_perform, 3, 1);
    }
    bool MenuExists() { return IsTrue(frame->Call(fn::instance_exists, Obj(a::oMenu))); }
    std::vector<std::string> calls;
    std::vector<std::unique_ptr<gametest::ScriptSwap>> swaps;
};

// Where retrying is not allowed the prompt warps back at once and goes; in a
// boss fight it first brings the music back to full gain.
TEST_F(Retry, WithoutRetriesWarpsBackAtOnceAndGoes) {
    struct Case {
        const char* name;
        bool assistRemoved, modifier, boss;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"assist option", true, false, false, {"music_Fade(0,0,u,u)", "WarpBack(0)"}},
        {"chaos modifier", false, true, false, {"music_Fade(0,0,u,u)", "WarpBack(0)"}},
        {"boss fight",
         false,
         false,
         true,
         {"music_Fade(0,0,u,u)", "music_FocusLayer(0,0)", "music_Fade(1,0,u,u)", "WarpBack(0)"}},
    };
    for (const Case& c : cases) {
        calls.clear();
        global[g::option_Assist_Retry_Remove] = c.assistRemoved;
        global[g::isBoss] = c.boss;
        Val hud;
        if (c.modifier) {
            global[g::option_Chaos_Capacity] = 3;
            global[g::modifier_Chaos_Active][0][0] = 73;
            hud = Create(0, 0, a::oGUI_ChaosMode);
        }
        Val prompt = Create(0, 0, a::oGUI_Bonus_TryAgain);
        BeginStep(prompt);
        EXPECT_EQ(calls, c.heard) << c.name;
        EXPECT_FALSE(Active(prompt)) << c.name;
        EXPECT_FALSE(MenuExists()) << c.name;
        if (c.modifier) {
            frame->Call(fn::instance_destroy, hud);
            global[g::modifier_Chaos_Active][0][0] = 0;
        }
    }
}

// The automatic retry restarts the room from the first begin step and asks
// nothing; with the flow cleared elsewhere the prompt only keeps the music
// silent.
TEST_F(Retry, AutomaticRetryAndClearedFlow) {
    global[g::option_Gameplay_AutoRetry] = 1;
    Val prompt = Create(0, 0, a::oGUI_Bonus_TryAgain);
    BeginStep(prompt);
    EXPECT_EQ(calls, (std::vector<std::string>{"music_Fade(0,0,u,u)", "WarpBack(1)"}));
    EXPECT_FALSE(MenuExists());

    calls.clear();
    global[g::isBonus_TryAgain] = 0;
    BeginStep(prompt);
    BeginStep(prompt);
    EXPECT_EQ(calls, (std::vector<std::string>{"music_Fade(0,0,u,u)", "music_Fade(0,0,u,u)"}));
    EXPECT_TRUE(Active(prompt));
}

// A room-preset flow dismounts every player and becomes an ordinary one in
// the same frame; the menu opens on its retry page; nothing happens while it
// is open, and the fifth begin step after it has gone warps back.
TEST_F(Retry, AsksThroughTheMenuAndLeavesFiveFramesAfterItCloses) {
    Swap open(menu_Open, retrytest_MenuOpen);
    Player(50, 50, 0);
    Player(80, 50, 1);
    global[g::isBonus_TryAgain] = 2;
    Val prompt = Create(0, 0, a::oGUI_Bonus_TryAgain);
    BeginStep(prompt);
    EXPECT_EQ(Real(global[g::isBonus_TryAgain]), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"music_Fade(0,0,u,u)", "set_Mount(-4,u,1)", "set_Mount(-4,u,1)",
                                               "menu_Open(1224)"}));
    Val menu = Of(prompt)[names::menu];
    EXPECT_EQ(Real(Of(menu)[names::menu]), 73);
    EXPECT_EQ(Real(Of(menu)[menuType]), 1);
    EXPECT_EQ(Real(Of(menu)[currentSelection]), 73);
    EXPECT_EQ(Real(Of(prompt)[activeMenu]), 5);

    calls.clear();
    for (int n = 0; n < 3; ++n) BeginStep(prompt);
    EXPECT_EQ(Real(Of(prompt)[activeMenu]), 5);
    frame->Call(fn::instance_destroy, menu);
    for (int n = 0; n < 4; ++n) BeginStep(prompt);
    EXPECT_EQ(Real(Of(prompt)[activeMenu]), 1);
    for (const std::string& call : calls) EXPECT_EQ(call.rfind("WarpBack", 0), std::string::npos) << call;
    BeginStep(prompt);
    EXPECT_EQ(calls.back(), "WarpBack(u)");
    EXPECT_EQ(Real(Of(prompt)[activeMenu]), 0);
}

}  // namespace
