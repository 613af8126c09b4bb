// The stage entry zone, oStageType: while a player-controlled character
// stands in it, the player's collision with the zone shows the zone's stage
// number and prompt on the HUD and may set the stage type. The zone's own
// events give the defaults, clear the HUD when its occupant has left, and
// follow the unlock state of a bonus warp over it.
#include "game/names/Names.h"

KWL_EVENT(kwl_Object_oStageType_Create_0) {
    self[type] = -1;
    self[stage] = -1;
    self[menuType] = ""_s;
    self[menuPos] = 9;
    self[isActive] = 1;
    self[override] = -1;
    self[isUnlocked] = 1;
    self[center] = 0;
    self[arcadeCheck] = 0;
    self[climbDuration] = 0;
}

KWL_EVENT(kwl_Object_oStageType_Step_0) {
    if (Not(self[isActive])) return;
    if (IsTrue(Call(fn::place_meeting, self[x], self[y], self[isActive]))) return;
    global[g::HUD_StageNumber] = -1;
    global[g::HUD_MenuType][0] = ""_s;
    self[isActive] = 0;
    self[arcadeCheck] = 0;
}

KWL_EVENT(kwl_Object_oStageType_Collision_oBonus_Warp) {
    if (Le(global[g::stageType], 3)) self[isUnlocked] = other[isActive];
}
