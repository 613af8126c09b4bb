// The minigame coin: a collectible that counts itself into the room's coin
// total, which the results compare the collected coins against.
#include "game/names/Names.h"

namespace {

// The coin's number among the collectible kinds.
constexpr double kMinigameCoinKind = 7;

}  // namespace

KWL_EVENT(kwl_Object_oMinigame_Collectible_Create_0) {
    EventInherited();
    self[alarm][11] = Call(timer_StaggerCreation, undefined);
    global[g::coins_Minigame_Total] += 1;
    self[spriteNumber] = kMinigameCoinKind;
    self[startFrame] = 0;
}

// Collected: the HUD's pick-up animation, the sound and the removal.
KWL_EVENT(kwl_Object_oMinigame_Collectible_Alarm_0) { Call(setGUI, undefined); }

