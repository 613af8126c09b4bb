// The script file ConsoleLanguageSwaps: the hook the table builder calls last,
// where a console would swap languages; on this platform it does nothing.
#include "game/names/Names.h"

// function ConsoleLangSwaps()
KWL_ROUTINE(kwl_Script_ConsoleLangSwaps, 0) {}

KWL_ROUTINE(kwl_GlobalScript_ConsoleLanguageSwaps, 0) {
    global[g::ConsoleLangSwaps] = Method(kwl_Script_ConsoleLangSwaps);
}
