// The script file script_inputs: the game's input layer. Here so far: the
// default controls the boot script sets, in their least form.
#include "game/names/Names.h"

// function defineDefaultControls(): the controller options' defaults and the
// keyboard as the last device used.
KWL_ROUTINE(kwl_Script_defineDefaultControls, 0) {
    global[g::controls_LastDevice] = 0;
    global[g::option_Controls_ControllerStickSensitivity] = 5;
    global[g::option_Controls_ControllerRumble] = 5;
}

// function gamepad_Vibrate(left, right, seconds, player = player): a player's
// pad rumbles for the given time, scaled by the rumble option.
KWL_ROUTINE(kwl_Script_gamepad_Vibrate, 4) {
    Val left = arg(0);
    Val right = arg(1);
    Val seconds = arg(2);
    if (Eq(global[g::controls_LastDevice], 0) || Not(self[isPlayer])) return;
    Val who = arg(3, self[player]);
    Val scale = global[g::option_Controls_ControllerRumble] * 0.1;
    Val pad = global[g::controls_Gamepad][who];
    Call(fn::gamepad_set_vibration, pad, left * scale, right * scale);
    global[g::controls_Gamepad_Rumble][who] = seconds * 60;
}

// function player_GetBindings(player): the input bindings of the player's
// slot. Least form: the input layer's default bindings stay as they are.
KWL_ROUTINE(kwl_Script_player_GetBindings, 1) {}

// function inputs_Player(first, second, force = false): this frame's action
// flags of the calling player, from its input device. Least form: the flags
// keep what they hold; reading the devices comes with the game input layer.
KWL_ROUTINE(kwl_Script_inputs_Player, 3) {}
