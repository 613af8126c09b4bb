// The settings, saves and platform services the input layer calls, in their
// least form.
#include "game/names/Names.h"

// function getPSButtonAsia(): whether the platform swaps the confirm and
// cancel face buttons; no platform of this build does.
KWL_ROUTINE(kwl_Script_getPSButtonAsia, 0) { Return(false); }

// function settings_Save(): writes the settings file. Least form: the
// settings file comes with the settings and saves; nothing is written yet.
KWL_ROUTINE(kwl_Script_settings_Save, 0) {}

// function settings_Load(restoreSlot): reads the settings file. Least form:
// marks the settings loaded, which the boot splash waits on; the file itself
// comes with the settings and saves.
KWL_ROUTINE(kwl_Script_settings_Load, 1) {
    global[g::settingsLoaded] = 1;
}

// function portLoad(): starts the console save blob's load. Least form: no
// console kind is built here, so nothing is loaded.
KWL_ROUTINE(kwl_Script_portLoad, 0) {}
