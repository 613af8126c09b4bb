// The script file script_inputs: the game's input layer. Each player's
// keyboard bindings and gamepad verbs become per-frame action flags; the file
// also claims and frees gamepads, keeps the key table, the default and rebound
// controls and each player's copies of them, and drives rumble.
//
// Binding arrays hold four slots: 0 and 1 keyboard keys, 2 and 3 gamepad
// inputs, -1 for an empty slot. A gamepad axis as a whole number is its
// negative side (left or up); the same code plus 0.5 is its positive side.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

using kwl::Val;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

// The player parent: a `with` over it visits every player instance.
using game::assets::pPlayer;
// The two player character objects.
using game::assets::kPlayerOne;
using game::assets::kPlayerTwo;
// Moved to a player's height when that player's control is switched on.
using game::assets::oPlayer_Multi;
// The menu object; a lost gamepad waits while it exists.
using game::assets::oMenu;
// Players standing this close to it cannot act on it with their play buttons.
using game::assets::kInteraction;
// The menu's refusal and confirmation sounds of a rebind.
using game::assets::kSoundScreechStartWater;
using game::assets::kSoundStored;
// The none value of instance links and the axis test.
constexpr int kNone = -4;

// The gamepad axis codes: left stick horizontal and vertical, right stick
// horizontal and vertical.
constexpr double kAxes[] = {32785, 32786, 32787, 32788};

bool IsAxisCode(const Val& floored) {
    for (double axis : kAxes) {
        if (kwl::Eq(floored, axis)) return true;
    }
    return false;
}

// One action flag: the library verb, whether verb and key are read as a press
// or a hold, the binding array (global and the player's copy), and whether its
// keys belong to the system group (every keyboard arrangement) or the play
// group (only the arrangement's slots).
struct FlagRow {
    const kwl::Var& flag;
    const kwl::Str& verb;
    bool pressed;
    const kwl::Global& binding;
    const kwl::Var& copy;
    bool system;
};

const FlagRow* FlagRows(size_t* count) {
    static const FlagRow rows[] = {
        {act_Reset, "restart"_s, true, g::binding_Restart, binding_Restart, true},
        {act_Checkpoint, "checkpoint"_s, true, g::binding_Checkpoint, binding_Checkpoint, true},
        {act_Heal, "heal"_s, true, g::binding_Heal, binding_Heal, true},
        {act_Pause, "pause"_s, true, g::binding_Pause, binding_Pause, true},
        {act_Menu_Left, "menuLeft"_s, false, g::binding_Menu_Left, binding_Menu_Left, true},
        {act_Menu_Right, "menuRight"_s, false, g::binding_Menu_Right, binding_Menu_Right, true},
        {act_Menu_Up, "menuUp"_s, false, g::binding_Menu_Up, binding_Menu_Up, true},
        {act_Menu_Down, "menuDown"_s, false, g::binding_Menu_Down, binding_Menu_Down, true},
        {act_Confirm, "confirm"_s, true, g::binding_Confirm, binding_Confirm, true},
        {act_Cancel, "cancel"_s, true, g::binding_Cancel, binding_Cancel, true},
        {act_Confirm_Hold, "confirm"_s, false, g::binding_Confirm, binding_Confirm, false},
        {act_ClearBinding, "clearBinding"_s, true, g::binding_ClearBinding, binding_ClearBinding, false},
        {act_Left, "left"_s, false, g::binding_Left, binding_Left, false},
        {act_Right, "right"_s, false, g::binding_Right, binding_Right, false},
        {act_Up, "up"_s, false, g::binding_Up, binding_Up, false},
        {act_Down, "down"_s, false, g::binding_Down, binding_Down, false},
        {act_GroundPound, "groundPound"_s, false, g::binding_GroundPound, binding_GroundPound, false},
        {act_Jump, "jump"_s, false, g::binding_Jump, binding_Jump, false},
        {act_Attack, "attack"_s, false, g::binding_Attack, binding_Attack, false},
        {act_Glide, "glide"_s, false, g::binding_Glide, binding_Glide, false},
        {act_TagTeam, "tagTeam"_s, false, g::binding_TagTeam, binding_TagTeam, false},
        {act_Piggyback, "piggyback"_s, false, g::binding_Piggyback, binding_Piggyback, false},
    };
    *count = sizeof(rows) / sizeof(rows[0]);
    return rows;
}

// The binding arrays, global and instance copy, in the order the players'
// copies are written.
struct ArrayRow {
    const kwl::Global& global;
    const kwl::Var& copy;
};
const ArrayRow kCopies[] = {
    {g::binding_Pause, binding_Pause},         {g::binding_Menu_Left, binding_Menu_Left},
    {g::binding_Menu_Right, binding_Menu_Right}, {g::binding_Menu_Up, binding_Menu_Up},
    {g::binding_Menu_Down, binding_Menu_Down}, {g::binding_Confirm, binding_Confirm},
    {g::binding_Cancel, binding_Cancel},       {g::binding_ClearBinding, binding_ClearBinding},
    {g::binding_Left, binding_Left},           {g::binding_Right, binding_Right},
    {g::binding_Up, binding_Up},               {g::binding_Down, binding_Down},
    {g::binding_GroundPound, binding_GroundPound}, {g::binding_Jump, binding_Jump},
    {g::binding_Attack, binding_Attack},       {g::binding_Glide, binding_Glide},
    {g::binding_TagTeam, binding_TagTeam},     {g::binding_Piggyback, binding_Piggyback},
    {g::binding_Restart, binding_Restart},     {g::binding_Checkpoint, binding_Checkpoint},
    {g::binding_Heal, binding_Heal},
};

// The verbs of the library's "gamepad" profile and the arrays they are bound
// from, in the order they are set.
struct VerbRow {
    const kwl::Str& verb;
    const kwl::Global& binding;
};
const VerbRow* VerbRows(size_t* count) {
    static const VerbRow rows[] = {
        {"left"_s, g::binding_Left},
        {"down"_s, g::binding_Down},
        {"up"_s, g::binding_Up},
        {"right"_s, g::binding_Right},
        {"attack"_s, g::binding_Attack},
        {"glide"_s, g::binding_Glide},
        {"groundPound"_s, g::binding_GroundPound},
        {"jump"_s, g::binding_Jump},
        {"piggyback"_s, g::binding_Piggyback},
        {"tagTeam"_s, g::binding_TagTeam},
        {"menuLeft"_s, g::binding_Menu_Left},
        {"menuDown"_s, g::binding_Menu_Down},
        {"menuUp"_s, g::binding_Menu_Up},
        {"menuRight"_s, g::binding_Menu_Right},
        {"pause"_s, g::binding_Pause},
        {"confirm"_s, g::binding_Confirm},
        {"cancel"_s, g::binding_Cancel},
        {"clearBinding"_s, g::binding_ClearBinding},
        {"restart"_s, g::binding_Restart},
        {"heal"_s, g::binding_Heal},
        {"checkpoint"_s, g::binding_Checkpoint},
    };
    *count = sizeof(rows) / sizeof(rows[0]);
    return rows;
}

// The arrays the defaults reset, in the order they are reset.
const kwl::Global* const kResetOrder[] = {
    &g::binding_Pause,     &g::binding_Left,       &g::binding_Right,     &g::binding_Up,
    &g::binding_Down,      &g::binding_GroundPound, &g::binding_Jump,     &g::binding_Attack,
    &g::binding_Glide,     &g::binding_TagTeam,    &g::binding_Piggyback, &g::binding_Menu_Left,
    &g::binding_Menu_Right, &g::binding_Menu_Up,   &g::binding_Menu_Down, &g::binding_Confirm,
    &g::binding_Cancel,    &g::binding_Restart,    &g::binding_Checkpoint, &g::binding_Heal,
    &g::binding_ClearBinding,
};

// The rows a rebind may write, by the label key of the controls menu's row.
struct LabelRow {
    int label;
    const kwl::Global& binding;
};
const LabelRow kLabels[] = {
    {142, g::binding_Restart},   {143, g::binding_Checkpoint}, {144, g::binding_Heal},
    {146, g::binding_Menu_Up},   {147, g::binding_Menu_Down},  {148, g::binding_Menu_Left},
    {149, g::binding_Menu_Right}, {150, g::binding_Pause},     {151, g::binding_Confirm},
    {152, g::binding_Cancel},    {153, g::binding_Up},         {154, g::binding_Down},
    {155, g::binding_Left},      {156, g::binding_Right},      {157, g::binding_Jump},
    {158, g::binding_Attack},    {159, g::binding_TagTeam},    {160, g::binding_Piggyback},
    {161, g::binding_Glide},     {162, g::binding_GroundPound},
};

// The gamepad buttons: in the order the rebinding scan tests them, and in the
// order the any-button test does.
constexpr double kScanButtons[] = {32781, 32782, 32783, 32784, 32778, 32777, 32779, 32780,
                                   32773, 32774, 32775, 32776, 32769, 32770, 32771, 32772};
constexpr double kAnyButtons[] = {32783, 32782, 32781, 32784, 32769, 32770, 32771, 32772,
                                  32778, 32777, 32773, 32775, 32774, 32776, 32779, 32780};

}  // namespace

// ---- action flags ----

// function inputs_Player(font = option, fontAuto = option, force = 0): this
// player's action flags from its gamepad and keyboard, with the gamepad claim,
// the last device used and the automatic controller font.
struct InputsPlayer : kwl::Frame {
    Val font, force, count, who, glide;
    bool A = true, B = false, C = false, D = false;
    void Run();
    void Claim();
    void Font();
    void GamepadFlags();
    void KeyboardFlags();
    void KeyboardGroup(bool system, double slot);
};
KWL_ROUTINE_FRAME(kwl_Script_inputs_Player, InputsPlayer, 3);

void InputsPlayer::Run() {
    font = arg(0, global[g::option_Controls_ControllerFont]);
    force = arg(2, 0);
    if (IsTrue(global[g::room_JustStarted]) && Not(force)) return;
    count = Call(fn::gamepad_get_device_count);
    if (Gt(global[g::frameCount_Room], 31)) {
        Call(inputs_Clear);
        Call(inputs_Menu_Clear);
    }
    if (Not(Call(fn::window_has_focus))) return;
    if (!Has(self, act_Glide_Slot)) self[act_Glide_Slot] = -1;
    for (int i = 3; i >= 0; --i) self[act_Glide_Slot][i] = 0;
    glide = 0;
    if (IsTrue(self[isPlayer]) || IsTrue(self[isMultiplayer])) {
        who = self[player];
        // A gamepad lost outside cutscenes and menus pauses and frees the player.
        Val pad = global[g::controls_Gamepad][who];
        if (Ne(pad, -1) && Not(Call(input_gamepad_is_connected, pad)) && Not(global[g::cutscene]) &&
            Not(Call(fn::instance_exists, Obj(oMenu)))) {
            self[act_Pause] = 1;
            global[g::controls_Gamepad][who] = -1;
        }
        Claim();
        Font();
        GamepadFlags();
        if (Eq(global[g::_platform], "PC"_s) || IsTrue(Call(input_global_)[on_steam_deck_])) KeyboardFlags();
        self[act_Glide] = glide;
    }
    // Play buttons next to an interaction point are its own, not the player's.
    bool acting = IsTrue(self[act_Piggyback]) || IsTrue(self[act_TagTeam]) || IsTrue(self[act_Pause]) ||
                  (IsTrue(self[act_Attack]) && Eq(self[baseState], 26));
    if (acting && Le(Call(fn::distance_to_object, Obj(kInteraction)), 5)) Call(inputs_Clear);
    if (IsTrue(self[act_Jump]) && Ge(global[g::stageType_OnEntry], 4) && Not(global[g::room_JustStarted]) &&
        Not(global[g::pause_All]) && Not(global[g::cutscene])) {
        global[g::achievement_JumpFlag] = 1;
    }
}

void InputsPlayer::Claim() {
    if (IsTrue(self[isMultiplayer])) {
        Val p1 = global[g::option_Controls_P1Device];
        Val p2 = global[g::option_Controls_P2Device];
        bool first = Eq(who, 0);
        A = Eq(p1, 1) && Eq(p2, 1);
        B = Eq(p1, 0) && Eq(p2, 0);
        C = first && Eq(p1, 0);
        D = !first && Eq(p2, 0);
        bool wants = (first && B) || (first && Eq(p1, 1)) || (Eq(who, 1) && Eq(p2, 1));
        if (!wants || Ne(global[g::controls_Gamepad][who], -1)) return;
        Val partnerPad = global[g::controls_Gamepad][Of(self[otherPlayer])[player]];
        for (int i = 0; Lt(i, count); ++i) {
            Val source = Call(input_global_)[source_gamepad_][i];
            if (IsTrue(Call(input_source_detect_input, source)) && Ne(i, partnerPad)) {
                global[g::controls_Gamepad][who] = i;
                Call(input_source_set, source, who, undefined, 0);
                Call(input_profile_set, "gamepad"_s, who);
                break;
            }
        }
        return;
    }
    // One player: every free gamepad showing input is taken, the last one wins.
    for (int i = 0; Lt(i, count); ++i) {
        Val source = Call(input_global_)[source_gamepad_][i];
        if (IsTrue(Call(input_source_is_available, source)) && IsTrue(Call(input_source_detect_input, source))) {
            Call(input_source_set, source, who, undefined, 0);
            Call(input_profile_set, "gamepad"_s, who);
            global[g::controls_Gamepad][who] = i;
        }
    }
}

void InputsPlayer::Font() {
    if (Ne(self[keyboard_key], 0)) {
        global[g::controls_LastDevice] = 0;
        return;
    }
    Val type = Call(input_gamepad_get_type, global[g::controls_Gamepad][who]);
    if (Ne(font, 0) || Not(self[isPlayer])) return;
    if (!(Eq(who, 0) || (Eq(who, 1) && Not(Of(self[otherPlayer])[isPlayer])))) return;
    if (Eq(type, "ps5"_s) || Eq(type, "ps4"_s) || Eq(type, "psx"_s)) {
        global[g::option_Controls_ControllerFontAuto] = 2;
    } else if (Eq(type, "switch"_s) || Eq(type, "switch joycon left"_s) || Eq(type, "switch joycon right"_s) ||
               Eq(type, "gamecube"_s)) {
        global[g::option_Controls_ControllerFontAuto] = 3;
    } else {
        global[g::option_Controls_ControllerFontAuto] = 1;
    }
}

void InputsPlayer::GamepadFlags() {
    if (Ne(Call(input_profile_get, who), "gamepad"_s) || !Gt(global[g::controls_Gamepad][who], -1)) return;
    size_t n = 0;
    const FlagRow* rows = FlagRows(&n);
    for (size_t i = 0; i < n; ++i) {
        self[rows[i].flag] = Call(rows[i].pressed ? input_check_pressed : input_check, rows[i].verb, who);
    }
    if (Eq(glide, 0) && IsTrue(self[act_Glide]) && Eq(self[act_Glide_Slot][2], 0) && Eq(self[act_Glide_Slot][3], 0)) {
        self[act_Glide_Slot][2] = 1;
        self[act_Glide_Slot][3] = 1;
        glide = 1;
        self[act_Glide] = 0;
    }
}

void InputsPlayer::KeyboardGroup(bool system, double slot) {
    size_t n = 0;
    const FlagRow* rows = FlagRows(&n);
    for (size_t i = 0; i < n; ++i) {
        if (rows[i].system != system) continue;
        Val key = self[rows[i].copy][slot];
        bool down = IsTrue(Call(rows[i].pressed ? fn::keyboard_check_pressed : fn::keyboard_check, key));
        self[rows[i].flag] = IsTrue(self[rows[i].flag]) || down;
    }
}

void InputsPlayer::KeyboardFlags() {
    if (!(A || B || C || D)) return;
    KeyboardGroup(true, 0);
    KeyboardGroup(true, 1);
    if (A) {
        if (Eq(who, 0)) {
            KeyboardGroup(false, 0);
            KeyboardGroup(false, 1);
        }
    } else if (B) {
        KeyboardGroup(false, ToReal(who));
    } else {
        KeyboardGroup(false, 0);
        KeyboardGroup(false, 1);
    }
    if (Eq(glide, 0) && IsTrue(self[act_Glide]) && Eq(self[act_Glide_Slot][0], 0) && Eq(self[act_Glide_Slot][1], 0)) {
        self[act_Glide_Slot][0] = 1;
        self[act_Glide_Slot][1] = 1;
        glide = 1;
        self[act_Glide] = 0;
    }
}

// ---- gamepads ----

// function gamepad_InputDetected(device, code, pressedOnly = 0, minDeadzone = 0):
// whether one button or one side of a stick is active past the dead zone.
KWL_ROUTINE(kwl_Script_gamepad_InputDetected, 4) {
    Val device = arg(0);
    Val code = arg(1);
    Val pressedOnly = arg(2, 0);
    Val minimum = arg(3, 0);
    Val deadzone = global[g::option_Controls_ControllerStickSensitivity] * 0.1;
    if (Lt(deadzone, minimum)) deadzone = minimum;
    if (Le(deadzone, 0)) deadzone = 0.05;
    if (Ge(deadzone, 1)) deadzone = 0.95;
    Val floored = Call(fn::floor, code);
    bool active = false;
    if (IsAxisCode(floored)) {
        Val value = Call(fn::gamepad_axis_value, device, floored);
        if (IsTrue(Call(isFrac, Call(fn::frac, code)))) {
            active = Gt(value, deadzone);
        } else {
            active = Lt(value, -deadzone);
        }
    } else if (IsTrue(pressedOnly)) {
        active = IsTrue(Call(fn::gamepad_button_check_pressed, device, code));
    } else {
        active = IsTrue(Call(fn::gamepad_button_check, device, code));
    }
    if (active) global[g::controls_LastDevice] = 1;
    Return(active);
}

// function isFrac(n): whether n is not zero.
KWL_ROUTINE(kwl_Script_isFrac, 1) { Return(Ne(arg(0), 0)); }

// function check_GamePadInputs(): the first gamepad input pressed on any
// connected gamepad, an axis's positive side as its code plus 0.5, else 0.
KWL_ROUTINE(kwl_Script_check_GamePadInputs, 0) {
    Val count = Call(fn::gamepad_get_device_count);
    Val deadzone = global[g::option_Controls_ControllerStickSensitivity] * 0.1;
    Return(0);
    for (auto each : With(Obj(pPlayer))) {
        if (Not(self[isPlayer])) continue;
        for (int i = 0; Lt(i, count); ++i) {
            if (Not(Call(fn::gamepad_is_connected, i))) continue;
            for (double button : kScanButtons) {
                if (IsTrue(Call(input_gamepad_check_pressed, i, button))) {
                    Return(button);
                    return;
                }
            }
            for (double axis : kAxes) {
                Val value = Call(input_gamepad_value, i, axis);
                if (Lt(value, -deadzone)) {
                    Return(axis);
                    return;
                }
                if (Gt(value, deadzone)) {
                    Return(axis + 0.5);
                    return;
                }
            }
        }
    }
}

// function player_Controls(active, player, keepGamepads = 0): switches one
// player index's control on or off when two-player mode is toggled.
KWL_ROUTINE(kwl_Script_player_Controls, 3) {
    Val active = arg(0);
    Val who = arg(1);
    if (Not(arg(2, 0))) Call(player_Controllers, undefined);
    global[g::controls_Active][who] = active;
    global[g::player_Active][who] = active;
    if (IsTrue(active)) {
        for (auto each : With(Obj(pPlayer))) {
            Call(set_LastGroundY);
            Call(reset_PlayerState);
            if (IsTrue(self[isPlayer])) {
                Val height = self[y];
                for (auto multi : With(Obj(oPlayer_Multi))) {
                    self[y] = height;
                    self[lastY] = height;
                }
            }
        }
        return;
    }
    // Player index 0's character stays in: when only it was out, the two swap.
    if (IsTrue(global[g::player_isDead][0]) && Not(global[g::player_isDead][1])) {
        Val first = global[g::player_Character][0];
        global[g::player_Character][0] = global[g::player_Character][1];
        global[g::player_Character][1] = first;
        global[g::player_isDead][0] = 0;
        global[g::player_isDead][1] = 1;
    }
    for (auto one : With(Obj(kPlayerOne))) {
        if (IsTrue(self[hasControl])) return;
    }
    for (auto two : With(Obj(kPlayerTwo))) {
        if (Not(self[hasControl])) continue;
        Call(tradeControl, 1);
        self[isCompanion] = 1;
        self[isPlayer] = 0;
        for (auto partner : With(self[otherPlayer])) {
            Call(tradeControl, 0);
            self[isCompanion] = 0;
            self[isPlayer] = 1;
        }
    }
}

// function player_Controllers(target = every player): takes every gamepad
// away from the target's players.
KWL_ROUTINE(kwl_Script_player_Controllers, 1) {
    Val target = arg(0, Obj(pPlayer));
    for (auto each : With(target)) {
        global[g::controls_Gamepad][self[player]] = -1;
        Call(input_source_clear, self[player]);
        Call(input_profile_set, "gamepad"_s, self[player]);
    }
}

// ---- flag clearing and binding checks ----

// function inputs_Check(): how many movement and action flags are set.
KWL_ROUTINE(kwl_Script_inputs_Check, 0) {
    Return(self[act_Jump] + self[act_TagTeam] + self[act_Piggyback] + self[act_Attack] + self[act_Glide] +
           self[act_GroundPound] + self[act_Left] + self[act_Right] + self[act_Up] + self[act_Down]);
}

// function inputs_Clear(): the system and play flags at 0 and a fresh glide
// slot array.
KWL_ROUTINE(kwl_Script_inputs_Clear, 0) {
    self[act_Reset] = 0;
    self[act_Checkpoint] = 0;
    self[act_Heal] = 0;
    self[act_Pause] = 0;
    self[act_Left] = 0;
    self[act_Right] = 0;
    self[act_Up] = 0;
    self[act_Down] = 0;
    self[act_GroundPound] = 0;
    self[act_Jump] = 0;
    self[act_Attack] = 0;
    self[act_Glide] = 0;
    self[act_TagTeam] = 0;
    self[act_Piggyback] = 0;
    self[act_Glide_Slot] = -1;
    for (int i = 3; i >= 0; --i) self[act_Glide_Slot][i] = 0;
}

// function inputs_Menu_Clear(): the menu flags at 0.
KWL_ROUTINE(kwl_Script_inputs_Menu_Clear, 0) {
    self[act_Menu_Left] = 0;
    self[act_Menu_Right] = 0;
    self[act_Menu_Up] = 0;
    self[act_Menu_Down] = 0;
    self[act_Confirm] = 0;
    self[act_Cancel] = 0;
    self[act_Confirm_Hold] = 0;
    self[act_ClearBinding] = 0;
}

// function inputs_ValidBinding(code): 1 when the key table holds the floored
// code, else 0.
KWL_ROUTINE(kwl_Script_inputs_ValidBinding, 1) {
    Val code = Call(fn::floor, arg(0));
    for (int i = 0; Lt(i, global[g::input_ArrayLength]); ++i) {
        if (Eq(global[g::input][i], code)) {
            Return(1);
            return;
        }
    }
    Return(0);
}

// function inputs_GetDescription(code): the display value of the code, "" when
// the key table does not hold it.
KWL_ROUTINE(kwl_Script_inputs_GetDescription, 1) {
    Val code = arg(0);
    for (int i = 0; Lt(i, global[g::input_ArrayLength]); ++i) {
        if (Eq(global[g::input][i], code)) {
            Return(global[g::input_description][i]);
            return;
        }
    }
    Return(""_s);
}

// ---- key names ----

// function defineKeys(): the key table, gamepad codes at the top, then the
// keyboard's named keys, then the printable characters down to index 0.
KWL_ROUTINE(kwl_Script_defineKeys, 0) {
    int index = 128;
    auto row = [&](double code, const Val& description) {
        global[g::input][index] = code;
        global[g::input_description][index] = description;
        --index;
    };
    const double pads[] = {32769, 32770, 32771, 32772, 32773, 32775, 32774, 32776, 32777, 32778,
                           32779, 32780, 32781, 32782, 32783, 32784, 32785, 32786, 32787, 32788};
    for (double pad : pads) row(pad, ""_s);
    row(20, "CAPS"_s);
    row(144, "NUM"_s);
    row(145, "SCROLL"_s);
    row(186, ";"_s);
    row(187, "+"_s);
    row(188, ","_s);
    row(189, "-"_s);
    row(190, "."_s);
    row(191, "/"_s);
    row(192, "`"_s);
    row(219, "["_s);
    row(220, "\\"_s);
    row(221, "]"_s);
    row(222, "'"_s);
    row(36, "HOME"_s);
    row(35, "END"_s);
    row(46, "DEL"_s);
    row(45, "INS"_s);
    row(33, "PGUP"_s);
    row(34, "PGDN"_s);
    row(19, "PAUSE"_s);
    for (int f = 1; f <= 12; ++f) row(111 + f, Call(fn::string, "F{0}"_s, f));
    row(106, "[*]"_s);
    row(111, "[/]"_s);
    row(107, "[+]"_s);
    row(109, "[-]"_s);
    row(110, "[.]"_s);
    row(13, "ENTER"_s);
    row(27, "ESC"_s);
    row(32, "SPACE"_s);
    row(8, "BKSP"_s);
    row(9, "TAB"_s);
    row(16, "SHIFT"_s);
    row(160, "L-SHIFT"_s);
    row(162, "L-CTRL"_s);
    row(164, "L-ALT"_s);
    row(161, "R-SHIFT"_s);
    row(163, "R-CTRL"_s);
    row(165, "R-ALT"_s);
    for (int n = 0; n <= 9; ++n) row(96 + n, Call(fn::string, "NUM {0}"_s, n));
    // The arrow keys show arrow symbols: their descriptions are symbol frames.
    row(37, 0);
    row(39, 6);
    row(38, 4);
    row(40, 2);
    const char* characters = ";=,-.\\/[]0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (const char* c = characters; *c != '\0'; ++c) {
        index -= int(ToReal(Call(defineKeyOrds, Call(fn::chr, int(*c)), index)));
    }
    Val table = global[g::input];
    global[g::input_ArrayLength] = IsTrue(Call(fn::is_array, table)) ? Call(fn::array_length, table) : Val(0);
}

// function undefineKeys(): discards the key table.
KWL_ROUTINE(kwl_Script_undefineKeys, 0) {
    global[g::input] = -1;
    global[g::input_ArrayLength] = 0;
    global[g::input_description] = -1;
}

// function defineKeyOrds(character, index): one character row; returns 1.
KWL_ROUTINE(kwl_Script_defineKeyOrds, 2) {
    Val character = arg(0);
    int index = int(ToReal(arg(1)));
    global[g::input][index] = Call(fn::ord, character);
    global[g::input_description][index] = character;
    Return(1);
}

// ---- binding queries ----

// function isAxis(value, buttons = 0): the axis code of an axis binding (or,
// with buttons true, the floored value of any other binding); -4 otherwise.
KWL_ROUTINE(kwl_Script_isAxis, 2) {
    Val value = Call(fn::floor, arg(0, 0));
    bool buttons = IsTrue(arg(1, 0));
    if (IsAxisCode(value)) {
        Return(buttons ? Val(kNone) : value);
    } else {
        Return(buttons ? value : Val(kNone));
    }
}

// function getBinding(key): the key table's code for a code or a character,
// 0 when the table does not hold it.
KWL_ROUTINE(kwl_Script_getBinding, 1) {
    Val key = arg(0);
    if (Not(Call(fn::is_numeric, key))) key = Call(fn::ord, key);
    for (int i = 0; Lt(i, global[g::input_ArrayLength]); ++i) {
        Val code = global[g::input][i];
        if (Eq(code, key)) {
            Return(code);
            return;
        }
        if (Eq(code, 0)) break;
    }
    Return(0);
}

// ---- default controls ----

// function defineDefaultControls(keepFont = 0, bindingsOnly = 0): the default
// keyboard keys and gamepad inputs of every action, the controller options'
// defaults and the device that counts as last used.
KWL_ROUTINE(kwl_Script_defineDefaultControls, 2) {
    Val keepFont = arg(0, 0);
    Val bindingsOnly = arg(1, 0);
    if (Not(bindingsOnly)) {
        if (Eq(global[g::targetPlatform], 0) || IsTrue(Call(input_global_)[on_steam_deck_])) {
            global[g::controls_LastDevice] = 0;
            if (Not(keepFont)) global[g::option_Controls_ControllerFont] = 0;
        } else {
            global[g::controls_LastDevice] = 1;
        }
    }
    global[g::option_Controls_ControllerStickSensitivity] = 5;
    global[g::option_Controls_ControllerRumble] = 5;
    for (int slot = 3; slot >= 0; --slot) {
        for (const kwl::Global* binding : kResetOrder) global[*binding][slot] = -1;
    }
    Call(undefineKeys);
    Call(defineKeys);
    auto set = [&](const kwl::Global& binding, int slot, const Val& key) {
        global[binding][slot] = Call(getBinding, key);
    };
    // An axis's positive side: the axis code plus 0.5.
    auto setPositive = [&](const kwl::Global& binding, int slot, const Val& axis) {
        global[binding][slot] = Call(getBinding, axis) + 0.5;
    };
    // Keyboard, first keys.
    set(g::binding_Left, 0, 37);
    set(g::binding_Right, 0, 39);
    set(g::binding_Up, 0, 38);
    set(g::binding_Down, 0, 40);
    set(g::binding_GroundPound, 0, 40);
    set(g::binding_Jump, 0, 32);
    set(g::binding_Attack, 0, "Z"_s);
    set(g::binding_Glide, 0, "Z"_s);
    set(g::binding_TagTeam, 0, "C"_s);
    set(g::binding_Piggyback, 0, "X"_s);
    set(g::binding_Pause, 0, 27);
    set(g::binding_Menu_Left, 0, 37);
    set(g::binding_Menu_Right, 0, 39);
    set(g::binding_Menu_Up, 0, 38);
    set(g::binding_Menu_Down, 0, 40);
    set(g::binding_Confirm, 0, 13);
    set(g::binding_Cancel, 0, 8);
    set(g::binding_ClearBinding, 0, 8);
    // Keyboard, second keys.
    set(g::binding_Left, 1, "A"_s);
    set(g::binding_Right, 1, "D"_s);
    set(g::binding_Up, 1, "W"_s);
    set(g::binding_Down, 1, "S"_s);
    set(g::binding_GroundPound, 1, "S"_s);
    set(g::binding_Jump, 1, "K"_s);
    set(g::binding_Attack, 1, "J"_s);
    set(g::binding_Glide, 1, "J"_s);
    set(g::binding_TagTeam, 1, "L"_s);
    set(g::binding_Piggyback, 1, "I"_s);
    set(g::binding_Menu_Left, 1, "A"_s);
    set(g::binding_Menu_Right, 1, "D"_s);
    set(g::binding_Menu_Up, 1, "W"_s);
    set(g::binding_Menu_Down, 1, "S"_s);
    set(g::binding_Confirm, 1, 32);
    // Gamepad.
    set(g::binding_Left, 2, 32783);
    set(g::binding_Left, 3, 32785);
    set(g::binding_Right, 2, 32784);
    setPositive(g::binding_Right, 3, 32785);
    set(g::binding_Up, 2, 32781);
    set(g::binding_Up, 3, 32786);
    set(g::binding_Down, 2, 32782);
    setPositive(g::binding_Down, 3, 32786);
    set(g::binding_GroundPound, 2, 32775);
    set(g::binding_Jump, 2, 32769);
    set(g::binding_Attack, 2, 32771);
    set(g::binding_Glide, 2, 32771);
    set(g::binding_TagTeam, 2, 32770);
    set(g::binding_Piggyback, 2, 32772);
    set(g::binding_Piggyback, 3, 32776);
    set(g::binding_Pause, 2, 32778);
    set(g::binding_Pause, 3, 32777);
    set(g::binding_Menu_Left, 2, 32783);
    set(g::binding_Menu_Left, 3, 32785);
    set(g::binding_Menu_Right, 2, 32784);
    setPositive(g::binding_Menu_Right, 3, 32785);
    set(g::binding_Menu_Up, 2, 32781);
    set(g::binding_Menu_Up, 3, 32786);
    set(g::binding_Menu_Down, 2, 32782);
    setPositive(g::binding_Menu_Down, 3, 32786);
    bool swapped = IsTrue(Call(getPSButtonAsia));
    set(g::binding_Confirm, 2, swapped ? 32770 : 32769);
    set(g::binding_Cancel, 2, swapped ? 32769 : 32770);
    set(g::binding_ClearBinding, 2, 32772);
    for (int font = 3; font >= 0; --font) Call(menu_ControllerFontLabels, font);
    Call(player_GetBindings, undefined);
}

// ---- rebinding ----

// function inputs_Rebind(code, slot, label): run with the menu as self and
// the input controller as other. Waits while nothing is pressed (0), clears
// the slot for -1, else stores the code unless the key table lacks it or it
// clashes with another menu command or menu direction. 0 while waiting, 1
// once the rebind is over.
KWL_ROUTINE(kwl_Script_inputs_Rebind, 3) {
    Val code = arg(0);
    Val slot = arg(1);
    Val label = arg(2);
    if (Not(code) && Ne(code, -1)) {
        if (Not(self[drawInput])) {
            self[drawInput] = 15;
            self[drawInput_Selection] = label;
            self[drawInput_Timeout] = 0;
        }
        other[rebind_Timeout] += 1;
        Return(0);
        return;
    }
    int conflict = 0;
    if (Ne(code, -1)) {
        bool command = Eq(label, 150) || Eq(label, 151) || Eq(label, 152);
        bool direction = Eq(label, 146) || Eq(label, 147) || Eq(label, 148) || Eq(label, 149);
        Val k = Call(fn::floor, code);
        for (int i = 3; i >= 0; --i) {
            bool commandHit = Eq(k, global[g::binding_Confirm][i]) || Eq(k, global[g::binding_Cancel][i]) ||
                              Eq(k, global[g::binding_Pause][i]);
            bool directionHit = Eq(k, global[g::binding_Menu_Left][i]) || Eq(k, global[g::binding_Menu_Down][i]) ||
                                Eq(k, global[g::binding_Menu_Up][i]) || Eq(k, global[g::binding_Menu_Right][i]);
            if (command && commandHit) conflict = 1;
            if (direction && directionHit) conflict = 1;
        }
        if (Not(Call(inputs_ValidBinding, code))) conflict = 2;
    }
    if (conflict != 0) {
        Call(sound_Menu, Snd(kSoundScreechStartWater));
        Return(1);
        return;
    }
    for (const LabelRow& row : kLabels) {
        if (Eq(label, row.label)) {
            global[row.binding][slot] = code;
            break;
        }
    }
    Call(sound_Menu, Snd(kSoundStored));
    Call(player_GetBindings);
    Call(settings_Save);
    Return(1);
}

// ---- any button ----

// function gamepad_AnyButton(slot): whether any usual button is held or a
// stick pushed past half its travel on the slot; -1 (no gamepad) comes back
// as it is.
KWL_ROUTINE(kwl_Script_gamepad_AnyButton, 1) {
    Val pad = arg(0);
    if (Eq(pad, -1)) {
        Return(pad);
        return;
    }
    for (double button : kAnyButtons) {
        if (IsTrue(Call(fn::gamepad_button_check, pad, button))) {
            Return(true);
            return;
        }
    }
    // Outside a stage only the left stick counts.
    int axes = Gt(global[g::stageType], 0) ? 4 : 2;
    for (int i = 0; i < axes; ++i) {
        if (Ne(Call(fn::round, Abs(Call(fn::gamepad_axis_value, pad, kAxes[i]))), 0)) {
            Return(true);
            return;
        }
    }
    Return(false);
}

// ---- vibration ----

// function gamepad_Vibrate(left, right, seconds, player = player): a player's
// pad rumbles for the given time, scaled by the rumble option. A rumble
// shorter than a frame runs for one frame, so the per-frame stop still ends it.
KWL_ROUTINE(kwl_Script_gamepad_Vibrate, 4) {
    Val left = arg(0);
    Val right = arg(1);
    if (Eq(global[g::controls_LastDevice], 0)) return;
    Val frames = arg(2) * 60;
    if (Not(self[isPlayer])) return;
    Val who = arg(3, self[player]);
    Val pad = global[g::controls_Gamepad][who];
    Val scale = global[g::option_Controls_ControllerRumble] * 0.1;
    if (!Gt(pad, -1)) return;
    Call(fn::gamepad_set_vibration, pad, left * scale, right * scale);
    if (Not(frames)) frames = 1;
    global[g::controls_Gamepad_Rumble][who] = frames;
}

// function gamepad_Vibrate_Stop(force = 0): counts this player's rumble down
// by a frame, or ends it when forced, and silences the pad when it runs out.
KWL_ROUTINE(kwl_Script_gamepad_Vibrate_Stop, 1) {
    Val force = arg(0, 0);
    Val who = self[player];
    if (Not(global[g::controls_Gamepad_Rumble][who])) return;
    if (IsTrue(force)) {
        global[g::controls_Gamepad_Rumble][who] = 0;
    } else {
        global[g::controls_Gamepad_Rumble][who] -= 1;
    }
    if (Not(global[g::controls_Gamepad_Rumble][who])) {
        Val pad = global[g::controls_Gamepad][who];
        if (Gt(pad, -1)) Call(fn::gamepad_set_vibration, pad, 0, 0);
    }
}

// ---- player binding refresh ----

// function player_GetBindings(target = every player): each target's copies of
// the binding arrays, and its player's gamepad bindings in the library: the
// gamepad slots 2 and 3 as button alternates 0 and 1 and as axis alternates 2
// and 3, each slot reaching the library through one of the two at most.
KWL_ROUTINE(kwl_Script_player_GetBindings, 1) {
    Val target = arg(0, Obj(pPlayer));
    size_t n = 0;
    const VerbRow* verbs = VerbRows(&n);
    for (auto each : With(target)) {
        for (const ArrayRow& row : kCopies) self[row.copy] = global[row.global];
        Val who = self[player];
        for (int slot = 2; slot <= 3; ++slot) {
            for (size_t i = 0; i < n; ++i) {
                Val v = global[verbs[i].binding][slot];
                Val binding = Call(input_binding_gamepad_button, Call(isAxis, v, true));
                Call(input_binding_set, verbs[i].verb, binding, who, slot - 2, "gamepad"_s);
            }
        }
        for (int slot = 2; slot <= 3; ++slot) {
            for (size_t i = 0; i < n; ++i) {
                Val v = global[verbs[i].binding][slot];
                bool negative = Not(Call(isFrac, Call(fn::frac, v)));
                Val binding = Call(input_binding_gamepad_axis, Call(isAxis, v, false), negative);
                Call(input_binding_set, verbs[i].verb, binding, who, slot, "gamepad"_s);
            }
        }
    }
}

// ---- the file's routines as globals ----

namespace {

struct Published {
    const kwl::Global& name;
    KwlRoutine routine;
};
const Published kPublished[] = {
    {g::inputs_Player, kwl_Script_inputs_Player},
    {g::gamepad_InputDetected, kwl_Script_gamepad_InputDetected},
    {g::isFrac, kwl_Script_isFrac},
    {g::check_GamePadInputs, kwl_Script_check_GamePadInputs},
    {g::player_Controls, kwl_Script_player_Controls},
    {g::player_Controllers, kwl_Script_player_Controllers},
    {g::inputs_Check, kwl_Script_inputs_Check},
    {g::inputs_Clear, kwl_Script_inputs_Clear},
    {g::inputs_Menu_Clear, kwl_Script_inputs_Menu_Clear},
    {g::inputs_ValidBinding, kwl_Script_inputs_ValidBinding},
    {g::inputs_GetDescription, kwl_Script_inputs_GetDescription},
    {g::defineKeys, kwl_Script_defineKeys},
    {g::undefineKeys, kwl_Script_undefineKeys},
    {g::defineKeyOrds, kwl_Script_defineKeyOrds},
    {g::isAxis, kwl_Script_isAxis},
    {g::defineDefaultControls, kwl_Script_defineDefaultControls},
    {g::getBinding, kwl_Script_getBinding},
    {g::inputs_Rebind, kwl_Script_inputs_Rebind},
    {g::gamepad_AnyButton, kwl_Script_gamepad_AnyButton},
    {g::gamepad_Vibrate, kwl_Script_gamepad_Vibrate},
    {g::gamepad_Vibrate_Stop, kwl_Script_gamepad_Vibrate_Stop},
    {g::player_GetBindings, kwl_Script_player_GetBindings},
};

}  // namespace

KWL_ROUTINE(kwl_GlobalScript_script_inputs, 0) {
    for (const Published& p : kPublished) global[p.name] = Method(p.routine);
}

