// The settings, saves and platform services the input layer calls, in their
// least form.
#include "game/names/Names.h"

// function getPSButtonAsia(): whether the platform swaps the confirm and
// cancel face buttons; no platform of this build does.
KWL_ROUTINE(kwl_Script_getPSButtonAsia, 0) { Return(false); }

// function settings_Save(): writes the settings file. Least form: the
// settings file comes with the settings and saves; nothing is written yet.
KWL_ROUTINE(kwl_Script_settings_Save, 0) {}
