// Stage object variants that differ from their parent in one value: the
// Vorido mount does not fall, and the cloud kill bar placed mirrored shows
// its second frame.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

KWL_EVENT(kwl_Object_oVorido_Create_0) {
    EventInherited();
    self[falls] = 0;
}

// Mirrored (or with x scale 0), the bar shows its other end.
KWL_EVENT(kwl_Object_oCloud_KillBar_Create_0) {
    EventInherited();
    if (Le(Sign(self[image_xscale]), 0.5)) self[image_index] = 1;
}
