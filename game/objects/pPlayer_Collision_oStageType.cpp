// The player parent's collision with a stage entry zone: the player-
// controlled character takes the zone over, showing its stage number and
// prompt on the HUD and giving the room the zone's stage type.
#include "game/names/Names.h"

KWL_EVENT(kwl_Object_pPlayer_Collision_oStageType) {
    if (Not(self[isPlayer]) || Not(other[isUnlocked])) return;
    if (Ne(other[isActive], self[id])) {
        other[isActive] = self[id];
        if (Gt(other[type], -1)) global[g::stageType] = other[type];
        global[g::HUD_StageNumber] = other[stage];
        if (Not(global[g::option_Debug_Presentation])) {
            global[g::HUD_MenuType][0] = other[menuType];
            global[g::HUD_MenuType][1] = other[menuPos];
        }
    }
    // An override applies the zone's type once more.
    if (IsTrue(other[override])) {
        if (Gt(other[type], -1)) global[g::stageType] = other[type];
        other[override] = 0;
    }
    if (Ne(other[center], 0)) self[camera_Centering] = other[center];
}
