// The breaking shot as the fourth boss's cannon fires it: the shooting
// action chooses a shot's sprites by its kind, so the shot knows its kind
// from its creation on, after what its parent's creation gives it.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

KWL_EVENT(kwl_Object_kBreakingShot_Create_0) {
    EventInherited();
    self[baseObject] = Call(object_BaseVariant);
}
