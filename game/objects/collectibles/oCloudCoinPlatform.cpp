// The cloud-coin platforms: a stencil marks where a platform can appear; the
// stage event that spends collected cloud coins replaces it by a platform,
// which puffs into view and becomes active once its appearing animation has
// played. The platform is a cloud platform of the scenery, whose parent
// gives it its front cloud.
#include "game/objects/collectibles/Collectibles.h"

using game::assets::kObjectFamily;
using game::assets::kSpriteCloudPlatformFront;
using game::assets::kSpriteCloudPlatformPuff;
using game::assets::kSpriteCloudPlatformSolid;
using game::assets::oCloudCoinPlatform;
using game::assets::oEffect;

// The cloud-platform scenery parent, pScenery_CloudPlatform, in its least
// form: the variables its children read and the front cloud it makes over
// the cloud-coin platform; the other clouds' front sprites come with the
// scenery.
KWL_EVENT(kwl_Object_pScenery_CloudPlatform_Create_0) {
    Call(fn::event_inherited);
    self[hide] = 0;
    self[frontCloud] = noone;
    self[objectsLayer] = self[depth];
    self[enemiesLayer] = self[depth];
    self[alarm][0] = Call(timer_StaggerCreation);
}

KWL_EVENT(kwl_Object_pScenery_CloudPlatform_Alarm_0) {
    self[objectsLayer] = global[g::layer_Objects] - 50;
    self[enemiesLayer] = global[g::layer_Enemies] + 50;
    self[frontCloud] = Call(fn::instance_create_depth, self[x], self[y], self[enemiesLayer], Obj(kObjectFamily));
    if (Eq(self[object_index], Obj(oCloudCoinPlatform))) Of(self[frontCloud])[sprite_index] = Spr(kSpriteCloudPlatformFront);
    // The front cloud is a stage object the stage manager sleeps and wakes
    // with the view like any other: it carries the load flags of one that is
    // not loaded for the whole room, not spawned and not spawned out.
    for (auto front : With(self[frontCloud])) Call(object_GloballyLoad, 0, 0);
}

KWL_EVENT(kwl_Object_oCloudCoinPlatform_Stencil_Create_0) {
    Call(fn::event_inherited);
    self[isActive] = 0;
}

KWL_EVENT(kwl_Object_oCloudCoinPlatform_Create_0) {
    Call(fn::event_inherited);
    self[isActive] = 0;
    // The puff shows even with cosmetic particles off.
    Call(effect, Obj(oEffect), Spr(kSpriteCloudPlatformPuff), self[x], self[y] - 24, global[g::layer_Objects_Front] + 1,
         undefined, undefined, undefined, 0);
}

// The appearing animation has played: the platform takes its final look.
KWL_EVENT(kwl_Object_oCloudCoinPlatform_Other_7) {
    if (IsTrue(self[isActive])) return;
    self[sprite_index] = Spr(kSpriteCloudPlatformSolid);
    self[isActive] = 1;
}
