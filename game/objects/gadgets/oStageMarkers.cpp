// Stage markers: oGust turns wind on for the whole stage, oIceSettings sets
// whether all ground is ice, and the ground-level marker and the fake mount
// stand in for something at edit time and leave as soon as they exist.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

// The instance's everythingIsGust is 0 unless the room's creation code for
// the placed marker sets it.
KWL_EVENT(kwl_Object_oGust_Create_0) {
    Call(object_Variables);
    self[list_actors] = Call(fn::ds_list_create);
    self[everythingIsGust] = 0;
}

// Re-asserted every frame so the wind stays on while the marker exists; the
// marker never turns it off.
KWL_EVENT(kwl_Object_oGust_Step_2) {
    if (IsTrue(self[everythingIsGust]) && Not(global[g::everythingIsGust])) global[g::everythingIsGust] = 1;
}

KWL_EVENT(kwl_Object_oGust_Other_5) { Call(object_GarbageCollect); }

// The alarm waits one frame so the placed instance's creation code has set
// everythingIsIce before it is copied to the stage.
KWL_EVENT(kwl_Object_oIceSettings_Create_0) {
    self[everythingIsIce] = 0;
    self[sprite_index] = AssetRef(REF_SPRITE, a::kMarkerSprite);
    self[origin_Sprite] = self[sprite_index];
    self[alarm][0] = 1;
}

KWL_EVENT(kwl_Object_oIceSettings_Alarm_0) { global[g::everythingIsIce] = self[everythingIsIce]; }

KWL_EVENT(kwl_Object_oGroundLevel_Create_0) { Call(object_Destroy); }

KWL_EVENT(kwl_Object_oFakeMount_Create_0) {
    EventInherited();
    Call(object_Destroy);
}

// The fake mount is never seen.
KWL_EVENT(kwl_Object_oFakeMount_Draw_0) {}
