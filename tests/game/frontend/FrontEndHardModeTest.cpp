// The hard-mode choice on the stand-in stage, its begin step run directly:
// opening on the first touch, the fade-in counted per living player, the
// menu directions and their sounds, and what Confirm and Cancel change.
#include <string>
#include <vector>

#include "tests/game/CallRecord.h"
#include "tests/game/ScriptSwap.h"
#include "tests/game/StageFixture.h"

namespace {

std::vector<std::string>* g_hardCalls = nullptr;

void Note(const char* label, kwl::Frame& f) {
    if (g_hardCalls != nullptr) g_hardCalls->push_back(gametest::DescribeCall(label, f));
}

}  // namespace

KWL_ROUTINE_NAMED(hardtest_Sfx, "hardtest_Sfx", 9) { Note("sfx", *this); }
KWL_ROUTINE_NAMED(hardtest_Achievement, "hardtest_Achievement", 2) { Note("achievement", *this); }
KWL_ROUTINE_NAMED(hardtest_SetCharacter, "hardtest_SetCharacter", 0) {
    if (g_hardCalls != nullptr) g_hardCalls->push_back("setCharacter " + std::to_string(int(ToReal(self[player]))));
}
KWL_ROUTINE_NAMED(hardtest_Save, "hardtest_Save", 3) { Note("save", *this); }
KWL_ROUTINE_NAMED(hardtest_Effect, "hardtest_Effect", 9) { Note("effect", *this); }

namespace {

using gametest::ScriptSwap;

class HardMode : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        if (HasFatalFailure()) return;
        g_hardCalls = &calls;
        swaps.push_back(std::make_unique<ScriptSwap>(sfx_Play, hardtest_Sfx));
        swaps.push_back(std::make_unique<ScriptSwap>(achievement_Update, hardtest_Achievement));
        swaps.push_back(std::make_unique<ScriptSwap>(player_SetCharacter, hardtest_SetCharacter));
        swaps.push_back(std::make_unique<ScriptSwap>(game_Save, hardtest_Save));
        swaps.push_back(std::make_unique<ScriptSwap>(effect, hardtest_Effect));
        global[g::array_Events][0] = 0;
        global[g::pause_All] = 0;
        global[g::mode_Solo] = 0;
        global[g::player_Character][0] = "none"_s;
        global[g::player_Character][1] = "none"_s;
        for (int i = 0; i < 2; ++i) global[g::player_isDead][i] = 0;
        one = Player(10, 10, 0);
        two = Player(30, 10, 1);
        Of(one)[otherPlayer] = two;
        Of(two)[otherPlayer] = one;
        for (const Val& p : {one, two}) Of(p)[hold_Confirm_Lock] = 0;
        choice = Create(200, 100, a::oHardMode);
    }
    void TearDown() override {
        swaps.clear();
        g_hardCalls = nullptr;
        Stage::TearDown();
    }
    void BeginStep() {
        for (auto each : frame->With(choice)) frame->Call(fn::event_perform, 3, 1);
    }
    void Touch() {
        for (auto each : frame->With(choice)) frame->Call(fn::event_perform, 4, Obj(a::pPlayer));
    }
    // Opened and faded in, the menu open: ready for a choice.
    void Open() {
        Touch();
        Of(choice)[screenFade] = 0;
        Of(choice)[menuOpen] = 1;
        calls.clear();
    }
    void Press(const Val& p, const kwl::Var& flag) { Of(p)[flag] = 1; }
    void Release(const Val& p) {
        for (kwl::Var* v : {&act_Menu_Left, &act_Menu_Right, &act_Menu_Up, &act_Menu_Down, &act_Confirm, &act_Cancel}) {
            Of(p)[*v] = 0;
        }
    }
    std::string Character(int i) { return Value_GetText(Val(global[g::player_Character][i]).get()); }

    Val one, two, choice;
    std::vector<std::string> calls;
    std::vector<std::unique_ptr<ScriptSwap>> swaps;
};

// Created waiting; the first touch reports the achievement and opens it, a
// second touch changes nothing; while waiting the begin step only keeps it
// shown.
TEST_F(HardMode, TheFirstTouchOpensIt) {
    EXPECT_EQ(V(choice, isActive), 0);
    EXPECT_EQ(V(choice, screenFade), 30);
    EXPECT_EQ(V(choice, screenFade_Max), 30);
    EXPECT_EQ(Real(Of(choice)[sprite_index]), a::kSpriteHardMode);
    Of(choice)[image_alpha] = 0.5;
    BeginStep();
    EXPECT_EQ(V(choice, image_alpha), 1);
    EXPECT_EQ(G(g::pause_All), 0);
    EXPECT_EQ(V(choice, screenFade), 30);
    Touch();
    Touch();
    EXPECT_EQ(V(choice, isActive), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"achievement(31,u)"}));
}

// The fade counts once per living player (15 frames with two); a dead
// player or a non-player instance neither counts nor moves the highlight; a
// held confirm keeps the menu closed; the menu opens in the first frame with
// neither Confirm nor Cancel, and a Confirm before that only spawns the
// effect.
TEST_F(HardMode, TheFadeAndTheOpeningFrame) {
    Touch();
    int frames = 0;
    while (IsTrue(Of(choice)[screenFade]) && frames < 40) {
        BeginStep();
        ++frames;
    }
    EXPECT_EQ(frames, 15);
    EXPECT_EQ(G(g::pause_All), 1);

    Of(choice)[screenFade] = 4;
    global[g::player_isDead][1] = 1;
    Of(one)[hold_Confirm_Lock] = 1;
    Of(choice)[menuOpen] = 1;
    BeginStep();
    EXPECT_EQ(V(choice, screenFade), 3);
    EXPECT_EQ(V(choice, menuOpen), 0);
    Of(one)[isPlayer] = 0;
    Press(one, act_Menu_Right);
    BeginStep();
    EXPECT_EQ(V(choice, screenFade), 3);
    EXPECT_EQ(V(choice, option), 0);
    Of(one)[isPlayer] = 1;
    Release(one);

    Of(choice)[screenFade] = 0;
    Press(one, act_Confirm);
    calls.clear();
    BeginStep();
    EXPECT_EQ(calls, (std::vector<std::string>{"effect(304,2081,10,10," + std::to_string(int(V(one, depth) - 10)) +
                                               ",u,u,u,0)"}));
    EXPECT_EQ(V(choice, menuOpen), 0);
    EXPECT_EQ(ToReal(global[g::array_Events][0]), 0);
    Release(one);
    BeginStep();
    EXPECT_EQ(V(choice, menuOpen), 1);
}

// The directions: two options side by side, the third below; each move
// plays its sound, each move to the third reports its achievement, and the
// handled direction's flag stays while the other three are cleared.
TEST_F(HardMode, TheDirectionsMoveTheHighlight) {
    Open();
    struct Case {
        double from;
        kwl::Var* press;
        double to;
        std::vector<std::string> heard;
    } cases[] = {
        {0, &act_Menu_Right, 1, {"sfx(356,100,0,0.8,u,u,u,u,u)"}},
        {1, &act_Menu_Right, 1, {}},
        {1, &act_Menu_Left, 0, {"sfx(191,100,0,0.8,u,u,u,u,u)"}},
        {2, &act_Menu_Left, 2, {}},
        {1, &act_Menu_Down, 2, {"sfx(151,100,0,u,u,u,u,u,u)", "achievement(34,u)"}},
        {2, &act_Menu_Down, 2, {}},
        {2, &act_Menu_Up, 0, {"sfx(191,100,0,u,u,u,u,u,u)"}},
        {0, &act_Menu_Up, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        Of(choice)[option] = c.from;
        Release(one);
        Press(one, act_Menu_Left);
        Press(one, act_Menu_Right);
        Press(one, act_Menu_Up);
        Press(one, act_Menu_Down);
        for (kwl::Var* v : {&act_Menu_Left, &act_Menu_Right, &act_Menu_Up, &act_Menu_Down}) {
            if (v != c.press) Of(one)[*v] = 0;
        }
        calls.clear();
        BeginStep();
        EXPECT_EQ(V(choice, option), c.to);
        EXPECT_EQ(calls, c.heard);
        EXPECT_EQ(V(one, *c.press), 1);
    }
    // The method left on the player clears all but the direction given as 0.
    Press(one, act_Menu_Up);
    Press(one, act_Menu_Left);
    frame->CallMethod(Of(one)[clearInputs], 0, kwl::undefined, kwl::undefined, kwl::undefined);
    EXPECT_EQ(V(one, act_Menu_Up), 1);
    EXPECT_EQ(V(one, act_Menu_Left), 0);
}

// Confirm takes the choice: solo mode, characters (Turtle for the confirmer
// with option 1, Duck otherwise), the one-off flag, unpause, save, the
// watchers gone; the next begin step removes the choice.
TEST_F(HardMode, ConfirmTakesTheChoice) {
    struct Case {
        double option;
        const char* confirmer;
        const char* partner;
    } cases[] = {{0, "Duck", "Turtle"}, {1, "Turtle", "Duck"}, {2, "Duck", "Turtle"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        if (!Active(choice)) choice = Create(200, 100, a::oHardMode);
        global[g::array_Events][0] = 1;  // 1 does not stop the choice
        Val watcher = Create(0, 0, a::kSilentHealer);
        Open();
        Of(choice)[option] = c.option;
        Release(one);
        Release(two);
        Press(two, act_Confirm);
        BeginStep();
        EXPECT_EQ(G(g::mode_Solo), c.option + 1);
        EXPECT_EQ(Character(1), c.confirmer);
        EXPECT_EQ(Character(0), c.partner);
        EXPECT_EQ(ToReal(global[g::array_Events][0]), 2);
        EXPECT_EQ(G(g::pause_All), 0);
        EXPECT_FALSE(Active(watcher));
        ASSERT_EQ(calls.size(), 4u);
        EXPECT_EQ(calls[0], "sfx(366,100,0,u,u,u,u,u,u)");
        EXPECT_EQ(calls[1], "setCharacter 1");
        EXPECT_EQ(calls[2], "save(u,u,u)");
        EXPECT_EQ(calls[3].rfind("effect(304,2081,30,10,", 0), 0u);
        EXPECT_TRUE(Active(choice));
        BeginStep();
        EXPECT_FALSE(Active(choice));
    }
}

// Cancel with the menu open closes it and unpauses; nothing is chosen.
TEST_F(HardMode, CancelClosesWithNothingChosen) {
    Open();
    BeginStep();
    EXPECT_EQ(G(g::pause_All), 1);
    Press(one, act_Cancel);
    calls.clear();
    BeginStep();
    EXPECT_FALSE(Active(choice));
    EXPECT_EQ(G(g::pause_All), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"sfx(358,100,0,u,u,u,u,u,u)"}));
    EXPECT_EQ(ToReal(global[g::array_Events][0]), 0);
    EXPECT_EQ(G(g::mode_Solo), 0);
    EXPECT_EQ(Character(0), "none");
}

}  // namespace
