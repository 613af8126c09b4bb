// __input_config_verbs: the game's verbs and their default bindings, by
// default profile. The keyboard profile holds only the placeholder verb;
// every gamepad verb starts on the touchpad button, and the game's input
// layer gives each player its real gamepad bindings as it runs.
#include "game/names/Names.h"

// function __input_config_verbs()
KWL_ROUTINE(kwl_Script___input_config_verbs, 0) {
    Val config = Struct();
    Val keyboard = Struct();
    keyboard[Member("nothing"_s)] = Call(input_binding_key, 0);
    config[Member("keyboard"_s)] = keyboard;

    Val gamepad = Struct();
    const Val verbs[] = {"up"_s,       "down"_s,     "left"_s,     "right"_s,      "attack"_s,       "glide"_s,
                         "groundPound"_s, "jump"_s,  "piggyback"_s, "tagTeam"_s,   "menuUp"_s,       "menuDown"_s,
                         "menuLeft"_s, "menuRight"_s, "confirm"_s, "cancel"_s,     "clearBinding"_s, "pause"_s,
                         "restart"_s,  "heal"_s,     "checkpoint"_s};
    for (const Val& verb : verbs) {
        gamepad[Member(verb)] = Call(fn::array_create, 1, Call(input_binding_gamepad_button, 32808));
    }
    config[Member("gamepad"_s)] = gamepad;
    Return(config);
}
