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

// function player_GetBindings(player): the input bindings of the player's
// slot. Least form: the input layer's default bindings stay as they are.
KWL_ROUTINE(kwl_Script_player_GetBindings, 1) {}
