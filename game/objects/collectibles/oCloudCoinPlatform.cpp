// The cloud-coin platforms: a stencil marks where a platform can appear; the
// stage event that spends collected cloud coins replaces it by a platform,
// which puffs into view and becomes active once its appearing animation has
// played. The platform is a cloud platform of the scenery, whose parent
// (pScenery_CloudPlatform.cpp) gives it its front cloud.
#include "game/objects/collectibles/Collectibles.h"

using game::assets::kSpriteCloudPlatformPuff;
using game::assets::kSpriteCloudPlatformSolid;
using game::assets::oCloudCoinPlatform;
using game::assets::oEffect;

KWL_EVENT(kwl_Object_oCloudCoinPlatform_Stencil_Create_0) {
    EventInherited();
    self[isActive] = 0;
}

KWL_EVENT(kwl_Object_oCloudCoinPlatform_Create_0) {
    EventInherited();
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
