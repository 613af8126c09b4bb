// __input_initialize: the input library's initialisation, one routine told
// in parts (the state's members, the probes, the controller files, the
// tables of keys and gamepad names, the players and sources).
#pragma once

#include "game/names/Names.h"

struct InputInitialize : kwl::Frame {
    Val state;       // the library global state
    Val i;           // loop counter
    Val slots;       // gamepad slot count
    Val players;     // the player slots being made
    Val made;        // a record just made
    Val text;        // a text being read

    void Run();
    void StartWatchdog();
    void Rearm();
    void Probes();
    void Members();
    void ControllerFiles();
    void Steam();
    void Sources();

    // The fixed tables (keyboard layout, key names, ignored keys, SDL names,
    // light patterns).
    void KeyboardLocale();
    void KeyNames();
    void IgnoredKeys();
    Val SdlNameTable();
    Val LedPatterns();
    Val LedRows(const In& rows);
};
