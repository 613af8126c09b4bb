// Registration of the resource area's built-ins, family by family in their
// fixed order.
#include "runner/gfx/Texture.h"
#include "runner/object/Path.h"
#include "runner/object/Timeline.h"
#include "runner/room/Asset.h"
#include "runner/room/Resource_Internal.h"
#include "runner/room/Room.h"

void Resource_RegisterBuiltins() {
    ResourceSprite_RegisterBuiltins();
    Texture_RegisterBuiltins();
    ResourceFont_RegisterBuiltins();
    ResourceScript_RegisterBuiltins();
    Path_RegisterBuiltins();
    Timeline_RegisterBuiltins();
    ResourceObject_RegisterBuiltins();
    Room_RegisterBuiltins();
    ResourceAsset_RegisterBuiltins();
    ResourceSequence_RegisterBuiltins();
    // This call has to stay after ResourceSequence_RegisterBuiltins, because the effect rows are
    // meant to follow the sequence and curve rows. A new family needs its own call in this list,
    // or this routine will not register it.
    LayerFx_RegisterBuiltins();
    Tags_RegisterBuiltins();
}
