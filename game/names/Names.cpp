// The game's names, defined once; start-up resolves each of them.
#include "game/names/Names.h"

#define KWL_TABLE_DEFINE
#include "runner/code/KwlTable.h"
#include "game/names/Names.def"
#include "runner/code/KwlTableEnd.h"
