// The attack wheel parent, pAttackWheel: a wheel at rest, and the method that
// lets its frame drift back to rest.
#include "game/names/Names.h"

// frameReset(): a wheel off its rest frame drifts a quarter frame a frame in
// its direction; below frame 0 it stops at 0.
KWL_ROUTINE_NAMED(attackWheel_frameReset, "kwl_Script_frameReset@kwl_Object_pAttackWheel_Create_0", 0) {
    if (Ne(self[frame], 0)) self[frame] += self[object_Direction] * 0.25;
    if (Lt(self[frame], 0)) self[frame] = 0;
}

KWL_EVENT(kwl_Object_pAttackWheel_Create_0) {
    self[object_Direction] = Call(fn::sign, self[image_xscale]);
    self[isActive] = 0;
    self[isSpinning] = 0;
    self[frame] = 0;
    self[wheelSpeed] = 0;
    self[wheelDuration] = 90;
    self[isAttacked] = 0;
    self[collisionPause] = 0;
    self[collisionSuccess] = -1;
    self[frameReset] = Method(attackWheel_frameReset);
    // What a bridge wheel builds unless its creation code says otherwise:
    // one piece on the side the wheel faces, at speed 5.
    self[roundedFrame] = -1;
    self[lastFrame] = 0;
    self[bridge_Length] = 1;
    self[bridge_Direction] = self[image_xscale];
    self[bridge_OffsetY] = -5;
    self[bridge_Self] = 0;
    self[bSpeed] = 5;
    // No click playing yet: the first one has nothing to stop.
    self[sfx_Action] = -1;
}
