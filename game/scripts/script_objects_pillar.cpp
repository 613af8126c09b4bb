// The script file script_objects, stage half: the attack pillar's strike and
// the warp particles (none: the effect has no particles of its own).
#include "game/names/Names.h"

// function particles_Warp_Create(): nothing.
KWL_ROUTINE(kwl_Script_particles_Warp_Create, 0) {}

// function attackPillar_Activate(): a strike sets the pillar (self) moving
// toward its struck speed and restarts its ding.
KWL_ROUTINE(kwl_Script_attackPillar_Activate, 0) {
    if (Lt(self[mSpeed], 0.5)) self[mSpeed] = 0.5;
    self[mSpeed_Target] = self[mSpeed_Set];
    self[isMoving] = self[isMoving_Set];
    self[dingTime] = 0;
    Call(sfx_Play, AssetRef(REF_SOUND, 82), 80, 0);
}
