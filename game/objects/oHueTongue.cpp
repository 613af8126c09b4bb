// Ziv's tongue: the projectile the player batcher shoots out, holds and pulls
// back. Its create event gives it, after the player projectile's own start
// values, the start of its reach: eight steps of eight pixels out, held for
// two frames, and its own id as the flower it has not yet caught.
#include "game/names/Names.h"

KWL_EVENT(kwl_Object_oHueTongue_Create_0) {
    Call(fn::event_inherited);
    self[offset_X] = 0;
    self[tongueTravel] = 8;
    self[tonguePause] = 2;
    self[tongueDirection_Max] = 8;
    self[tongueDirection] = self[tongueDirection_Max];
    self[flower] = self[id];
}
