// The script file script_menu, its page builders: each fills the menu's page
// model with one page's rows (label keys in order, each row's control kind
// and current value) and the chaos HUD's slot count. A row whose condition
// fails is left out and the rows after it close up, so a page stays packed
// from slot 0.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

using game::assets::oGUI_ChaosMode;

namespace {

// The rows of a page, written from slot 0 on.
struct Page : kwl::Frame {
    int slot = 0;

    // A plain row: a page key or an action.
    void Row(int key) {
        self[option][slot] = key;
        slot += 1;
    }
    // A row with a value in the array of its kind.
    void Row(int key, const kwl::Var& kind, const In& value) {
        self[option][slot] = key;
        self[kind][slot] = value;
        slot += 1;
    }
    bool SteamDeck() { return IsTrue(Of(Call(input_global_))[on_steam_deck_]); }
    bool Desktop() { return Eq(global[g::_platform], "PC"_s); }
};

struct Options : Page {
    void Run() {
        Call(menu_ResetOptions);
        Val solo = global[g::mode_Solo];
        Row(132);
        Row(170);
        Row(180);
        Row(190);
        // The multiplayer page outside a one-player mode: mode_Solo is -1 on
        // a new or erased file, as false as 0.
        if (!IsTrue(solo) || Eq(solo, 3)) Row(210);
        if (Le(global[g::stageType_OnEntry], 1)) Row(220, language, global[g::option_Language]);
    }
};

struct Controls : Page {
    void Run() {
        Val fontPage = arg(0, 0);
        if (IsTrue(fontPage)) {
            Call(menu_Options_Controls_Font, slot);
            slot += 1;
            Row(100);
            return;
        }
        const bool desktop = Desktop() || SteamDeck();
        if (desktop) Row(133);
        Row(134);
        if (desktop) {
            Call(menu_Options_Controls_Font, slot);
            slot += 1;
        }
        Row(140, percent, global[g::option_Controls_ControllerStickSensitivity]);
        Row(141, percent, global[g::option_Controls_ControllerRumble]);
        Row(164);
    }
};

struct ControlsFont : Page {
    void Run() {
        Val at = arg(0);
        if (Eq(global[g::targetPlatform], 0) || SteamDeck()) {
            self[option][at] = 135;
            self[controllerFont][at] = global[g::option_Controls_ControllerFont];
        }
    }
};

struct Rebind : Page {
    void Run() {
        const int always[] = {155, 156, 153, 154, 157, 158, 159, 160, 161, 162, 150, 151, 152, 148, 149, 146, 147, 142};
        for (int key : always) Row(key);
        if (IsTrue(global[g::option_Assist_Checkpoint_Create])) Row(143);
        if (IsTrue(global[g::option_Assist_Heal_Create])) Row(144);
        self[bdLength] = 999;
    }
};

struct Debug : Page {
    void Run() {
        Row(4, toggle, global[g::option_Debug_Camera]);
        Row(5, toggle, global[g::option_Debug_Collision]);
        Row(6, toggle, global[g::option_Debug_FPS]);
        Row(7, toggle, global[g::option_Debug_Hitboxes]);
        Row(9, toggle, global[g::option_Debug_NoPlayer]);
        Row(8, toggle, global[g::option_Debug_Presentation]);
    }
};

struct Video : Page {
    void Run() {
        Val fullscreen = global[g::option_Video_Fullscreen];
        if (Desktop() && !SteamDeck()) Row(171, toggle, fullscreen);
        Row(172, toggle, global[g::option_Video_VSync]);
        if (Not(fullscreen)) Row(173, screenSize, global[g::option_Video_ScreenSize]);
        Row(198, toggle, global[g::option_Gameplay_Flashes]);
        Row(195, toggle, global[g::option_Gameplay_Weather]);
        Row(196, toggle, global[g::option_Gameplay_Shaders]);
        Row(197, toggle, global[g::option_Gameplay_Particles]);
    }
};

struct Audio : Page {
    void Run() {
        Row(181, percent, global[g::option_Audio_Master]);
        Row(182, percent, global[g::option_Audio_Music]);
        Row(183, percent, global[g::option_Audio_Sound]);
    }
};

struct Gameplay : Page {
    void Run() {
        Row(191, toggle, global[g::option_Gameplay_Speedrun_Game]);
        Row(192, toggle, global[g::option_Gameplay_Speedrun_Stage]);
        Row(193, toggle, global[g::option_Gameplay_Hasty]);
        Row(194, toggle, global[g::option_Gameplay_AutoRetry]);
        Row(199, percent, global[g::option_Gameplay_Screenshake]);
        Row(230);
    }
};

struct Multiplayer : Page {
    void Run() {
        Val on = global[g::option_Controls_Multiplayer];
        Val order = global[g::option_Controls_Multiplayer_Order];
        Val target = global[g::targetPlatform];
        Val p1 = global[g::option_Controls_P1Device];
        Val p2 = global[g::option_Controls_P2Device];
        Val tagTeam = global[g::option_Controls_Multiplayer_TagTeam];
        // The switches show the sign of their settings: the multiplayer one
        // holds -2 and 2 in minigames, the tag-team one the lead player + 1.
        Row(211, toggle, Sign(on));
        if (!Eq(on, 1)) return;
        Row(212, playerOrder, order);
        const bool deck = SteamDeck();
        if (Eq(target, 0) || deck) {
            if (!deck) Row(213, device, p1);
            Row(214, device, p2);
        }
        Row(215, toggle, Sign(tagTeam));
    }
};

struct Assists : Page {
    void Run() {
        Row(231, percent, global[g::option_Assist_GameSpeed]);
        Row(232, toggle, global[g::option_Assist_Checkpoint_Create]);
        Row(233, toggle, global[g::option_Assist_Heal_Create]);
        Row(234, toggle, global[g::option_Assist_StageSkip]);
        Row(235, toggle, global[g::option_Assist_Infinite_Jump]);
        Row(236, toggle, global[g::option_Assist_Invincibility_Player]);
        Row(240, toggle, global[g::option_Assist_SoulLink]);
        Row(237, toggle, global[g::option_Assist_Checkpoint_Remove]);
        Row(238, toggle, global[g::option_Assist_Heal_Remove]);
        Row(239, toggle, global[g::option_Assist_Retry_Remove]);
        Row(241, toggle, global[g::option_Assist_Death_Collectible]);
        Row(242, toggle, global[g::option_Assist_Death_Enemy]);
    }
};

struct Chaos : Page {
    void Run() {
        Row(251, toggle, global[g::option_Chaos_Icons]);
        Row(252, toggle, global[g::option_Chaos_Alerts]);
        Row(253, number, global[g::option_Chaos_Capacity]);
        Row(254, number, global[g::option_Chaos_Frequency]);
    }
};

struct Randomizer : Page {
    void Run() {
        Val explorer = global[g::option_Randomizer_Explorer];
        Row(110, number, global[g::fileSeed]);
        Row(111, toggle, explorer);
        if (Not(explorer)) {
            Row(112, toggle, global[g::option_Randomizer_Order_Stages]);
            Row(113, toggle, global[g::option_Randomizer_Order_Bonuses]);
        }
        Row(114, toggle, global[g::option_Randomizer_Position_Enemies]);
        Row(116, toggle, global[g::option_Randomizer_Position_Collectibles]);
        Row(115, toggle, global[g::option_Randomizer_Position_Warps]);
        Row(118, toggle, global[g::option_Randomizer_Music]);
        Row(91);
    }
};

// The two-answer pages: no and yes side by side.
constexpr int kYes = 80;
constexpr int kNo = 81;

struct AreYouSure : Page {
    void Run() {
        self[menuHorizontal] = 1;
        Row(kNo);
        Row(kYes);
    }
};

struct Retry : Page {
    void Run() {
        self[menuHorizontal] = 1;
        Row(kYes);
        Row(kNo);
    }
};

}  // namespace

// function menu_Options(): the options page.
KWL_ROUTINE_FRAME(kwl_Script_menu_Options, Options, 0);
// function menu_Options_Controls(fontPage = 0): the controls page, or the
// controller-font page.
KWL_ROUTINE_FRAME(kwl_Script_menu_Options_Controls, Controls, 1);
// function menu_Options_Controls_Font(slot): the button-style row at slot,
// where the platform offers it.
KWL_ROUTINE_FRAME(kwl_Script_menu_Options_Controls_Font, ControlsFont, 1);

// function menu_Options_Controls_Keyboard(): the keyboard bindings page.
KWL_ROUTINE(kwl_Script_menu_Options_Controls_Keyboard, 0) {
    self[rebind] = 0;
    Call(menu_Options_Controls_Rebind);
}

// function menu_Options_Controls_Controller(): the gamepad bindings page.
KWL_ROUTINE(kwl_Script_menu_Options_Controls_Controller, 0) {
    self[rebind] = 1;
    Call(menu_Options_Controls_Rebind);
}

// function menu_Options_Controls_Rebind(): the rows of the bindings pages.
KWL_ROUTINE_FRAME(kwl_Script_menu_Options_Controls_Rebind, Rebind, 0);
// function menu_Options_Debug(): the debug page.
KWL_ROUTINE_FRAME(kwl_Script_menu_Options_Debug, Debug, 0);
// function menu_Options_Video(): the video page.
KWL_ROUTINE_FRAME(kwl_Script_menu_Options_Video, Video, 0);
// function menu_Options_Audio(): the audio page.
KWL_ROUTINE_FRAME(kwl_Script_menu_Options_Audio, Audio, 0);
// function menu_Options_Gameplay(): the gameplay page.
KWL_ROUTINE_FRAME(kwl_Script_menu_Options_Gameplay, Gameplay, 0);
// function menu_Options_Multiplayer(): the multiplayer page.
KWL_ROUTINE_FRAME(kwl_Script_menu_Options_Multiplayer, Multiplayer, 0);
// function menu_Options_Assists(): the assists and modifiers page.
KWL_ROUTINE_FRAME(kwl_Script_menu_Options_Assists, Assists, 0);
// function menu_Options_Chaos(): the chaos-mode options page.
KWL_ROUTINE_FRAME(kwl_Script_menu_Options_Chaos, Chaos, 0);
// function menu_Options_Randomizer(): the randomizer set-up.
KWL_ROUTINE_FRAME(kwl_Script_menu_Options_Randomizer, Randomizer, 0);
// function menu_AreYouSure(): a confirmation question.
KWL_ROUTINE_FRAME(kwl_Script_menu_AreYouSure, AreYouSure, 0);
// function menu_Retry(): the try-again question.
KWL_ROUTINE_FRAME(kwl_Script_menu_Retry, Retry, 0);

// function menu_ChaosChecksum(): the chaos HUD's occupied modifier slots,
// counted from slot 1 to the capacity.
KWL_ROUTINE(kwl_Script_menu_ChaosChecksum, 0) {
    Val capacity = global[g::option_Chaos_Capacity];
    int count = 0;
    for (auto hud : With(AssetRef(REF_OBJECT, oGUI_ChaosMode))) {
        for (int i = 1; Le(i, capacity); ++i) {
            if (Gt(self[modifierIcon][i], 0)) count += 1;
        }
    }
    Return(count);
}
