// The menu object steered from the keyboard through the game's whole input
// layer: keys held on the runner's input layer become the player's menu
// flags, which the menu reads, repeats and consumes frame by frame.
#include "tests/game/input/InputVerbsFixture.h"

#include "runner/code/Code_Builtin.h"
#include "tests/game/ScriptSwap.h"

namespace {

using inputtest::InputVerbsFixture;
using kwl::Val;

constexpr int kDownArrow = 40;
constexpr int kUpArrow = 38;
constexpr int kEnter = 13;

// The tests run without a window: the game window counts as focused.
void Focused(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Value_SetReal(result, 1); }

class MenuKeyboard : public InputVerbsFixture {
protected:
    void SetUp() override {
        InputVerbsFixture::SetUp();
        if (HasFatalFailure()) return;
        Builtin_GetEntry(fn::window_has_focus.id, nullptr, &m_focus, nullptr);
        Builtin_Rebind("window_has_focus", Focused);
        auto& global = f().global;
        global[g::room_JustStarted] = 0;
        global[g::frameCount_Room] = 40;
        global[g::cutscene] = 0;
        global[g::pause_All] = 0;
        global[g::stageType_OnEntry] = 0;
        global[g::stageType] = 0;  // the title screen's options menu
        global[g::_platform] = "PC"_s;
        global[g::option_Controls_ControllerFont] = 0;
        global[g::option_Controls_P1Device] = 0;
        global[g::option_Controls_P2Device] = 0;
        global[g::controls_Gamepad] = -1;
        global[g::controls_Gamepad][1] = -1;
        global[g::controls_Gamepad][0] = -1;
        global[g::controls_Gamepad_Rumble] = -1;
        global[g::controls_Gamepad_Rumble][1] = -1;
        global[g::controls_Gamepad_Rumble][0] = -1;
        global[g::targetPlatform] = 0;
        f().Call(defineDefaultControls);
        hero = f().Call(fn::instance_create_depth, 0, 0, 0, f().AssetRef(REF_OBJECT, game::assets::kPlayerOne));
        f().Of(hero)[player] = 0;
        f().Of(hero)[isPlayer] = 1;
        f().Of(hero)[isMultiplayer] = 0;
        f().Of(hero)[baseState] = 0;
        f().Of(hero)[otherPlayer] = -4;
        f().Of(hero)[onMovingPlatform] = -4;  // the object batcher's pause check reads it
        for (auto each : f().With(hero)) {
            f().Call(inputs_Clear);
            f().Call(inputs_Menu_Clear);
            f().Call(player_GetBindings, hero);
        }
    }
    void TearDown() override {
        for (int key : m_keys) IO_OnKeyUp(key, 0);
        IO_Poll();
        Builtin_Rebind("window_has_focus", m_focus);
        InputVerbsFixture::TearDown();
    }
    // One frame: the keys polled, the player's flags read from them (the
    // input object's work), then the frame.
    void Frame() {
        IO_Poll();
        for (auto each : f().With(hero)) f().Call(inputs_Player);
        DoAStep();
    }
    void Down(int key) {
        IO_OnKeyDown(key, 0, false);
        m_keys.push_back(key);
    }
    void Up(int key) { IO_OnKeyUp(key, 0); }
    int Selected(const Val& m) { return int(Real(f().Of(m)[selectedOption])); }

    Val hero;
    std::vector<int> m_keys;
    BuiltinRoutine m_focus = nullptr;
};

TEST_F(MenuKeyboard, HeldArrowKeysStepAndRepeatAndEnterOpensAPage) {
    Val m = f().Call(menu_Open, f().AssetRef(REF_OBJECT, game::assets::pPlayer));
    for (int i = 0; i < 4; ++i) Frame();
    ASSERT_EQ(Selected(m), 0);
    // Held down: a step on the frame after the press, the next 24 frames
    // later; the rows wrap after the last (four rows on the title screen).
    Down(kDownArrow);
    std::vector<int> seen;
    for (int i = 0; i < 32; ++i) {
        Frame();
        seen.push_back(Selected(m));
    }
    Up(kDownArrow);
    EXPECT_EQ(seen[0], 0);
    EXPECT_EQ(seen[1], 1);
    EXPECT_EQ(seen[24], 1);
    EXPECT_EQ(seen[25], 2);
    EXPECT_EQ(seen[31], 3);
    Frame();
    Down(kUpArrow);
    Frame();
    Frame();
    Up(kUpArrow);
    Frame();
    EXPECT_EQ(Selected(m), 2);
    Down(kUpArrow);
    Frame();
    Frame();
    Up(kUpArrow);
    Frame();
    ASSERT_EQ(Real(f().Of(m)[option][Selected(m)]), 131);
    // Enter confirms: the options page opens.
    Down(kEnter);
    Frame();
    Up(kEnter);
    Frame();
    EXPECT_EQ(Real(f().Of(m)[menuDepth]), 1);
    EXPECT_EQ(Real(f().Of(m)[currentSelection]), 131);
}

}  // namespace
