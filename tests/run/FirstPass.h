// The first pass over a package as the runner's load step takes it: the
// load starts new name tables, so the globals are made under them, as
// Runner_LoadCode makes them right after.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "runner/run/CodeLoad.h"

// Code_Load, then the globals made under the name tables it leaves, whether
// it went through or stopped: the runner ends a game whose load failed and
// its globals go with it, so no later load meets them. Globals kept from
// before the pass would hold members under ids the new tables give other
// names: a later case's new name took the id of one of them (the object
// container among them) and read it back.
inline bool FirstPass(uint8_t* data, size_t size) {
    const bool loaded = Code_Load(data, size);
    CodeLoad_CreateGlobals();
    return loaded;
}
