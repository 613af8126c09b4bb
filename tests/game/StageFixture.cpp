// The routines the stage fixture swaps in while the game boots.
#include "tests/game/StageFixture.h"

KWL_ROUTINE_NAMED(stagetest_InputGlobal, "stagetest_InputGlobal", 0) {
    Val state = Struct();
    state[on_steam_deck_] = false;
    Return(state);
}
KWL_ROUTINE_NAMED(stagetest_ApplySetting, "stagetest_ApplySetting", 3) {}
