// Falling leaves. A spawner (pLeaves, and its green and pink children) is
// stretched over the area where leaves appear: it records its region, fall
// distance and rate at creation and fills its two bands' tables of leaf
// depth, fall distance and sprites in its first alarm. A leaf (pLeaf) draws
// its variation, faces the stage wind and takes its starting speeds from the
// wind. Neither has a step: the object batcher spawns, moves, fades and
// destroys the leaves, and the water floats them.
//
// The light marker oLight sits here too: a placed object that only sets its
// flags when it is created.
#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

namespace {

namespace a = game::assets;

// Frames between two spawn waves.
constexpr double kFrequency = 60;
// Height of the normal spawn band below the region's top.
constexpr double kSpawnBand = 20;
// The pre-fill waves' lowest spawn y per band, as factors of the region's
// bottom y in room coordinates.
constexpr double kPrefillBottom0 = 0.9;
constexpr double kPrefillBottom1 = 0.75;
// Fall distance per unit of the spawner's vertical scale; band 1 falls this
// much further.
constexpr double kDistancePerScale = 10;
constexpr double kBand1Extra = 20;
// Band 1's leaves lie this far behind the water layer.
constexpr double kBand1BehindWater = 25;

// The sprites of each band, per leaf kind; element 0 is the landing sprite.
struct LeafSprites {
    int32_t leaf;
    int32_t band[2][3];
};
constexpr LeafSprites kLeafSprites[] = {
    {a::kLeafGreen,
     {{a::kSpriteLeafGreenA, a::kSpriteLeafGreenB, a::kSpriteLeafGreenC},
      {a::kSpriteLeafGreenFarA, a::kSpriteLeafGreenFarB, a::kSpriteLeafGreenFarC}}},
    {a::kLeafPink,
     {{a::kSpriteLeafPinkA, a::kSpriteLeafPinkB, a::kSpriteLeafPinkC},
      {a::kSpriteLeafPinkFarA, a::kSpriteLeafPinkFarB, a::kSpriteLeafPinkFarC}}},
};

// Leaf speeds: the stage wind's share of the drift, the per-step variation,
// the calm fall speed and how the wind slows it.
constexpr double kWindDrift = 0.02;
constexpr double kWindDriftScale = 0.025;
constexpr double kDriftStep = 0.05;
constexpr double kCalmWind = 100;
constexpr double kFallPerCalm = 0.008;
constexpr double kFallStep = 0.025;
constexpr double kMaxVariation = 5;

}  // namespace

KWL_EVENT(kwl_Object_pLeaves_Create_0) {
    EventInherited();
    Call(object_GloballyLoad, 0, 0);
    self[leafType] = Obj(a::kLeafGreen);
    self[isSpawned] = 1;
    self[frequency] = kFrequency;
    self[countdown] = 0;
    // The region comes from the placed sprite and scale, before the
    // spawner's own sprite replaces them.
    self[bb_Left] = self[bbox_left];
    self[bb_Right] = self[bbox_right];
    self[bb_Top] = self[bbox_top];
    self[bTop] = self[bb_Top] + kSpawnBand;
    self[bb_Bottom] = self[bbox_bottom];
    self[bBottom][1] = self[bb_Bottom] * kPrefillBottom1;
    self[bBottom][0] = self[bb_Bottom] * kPrefillBottom0;
    self[distance] = self[image_yscale] * kDistancePerScale;
    self[spawningEffect] = 0;
    self[ignoreOutView] = 1;
    self[ignoreTriggers] = 1;
    self[sprite_index] = Spr(a::kMarkerSprite);
    self[origin_Sprite] = self[sprite_index];
    self[alarm][0] = 1;
}

KWL_EVENT(kwl_Object_oLeaves_Green_Create_0) {
    EventInherited();
    self[leafType] = Obj(a::kLeafGreen);
}

KWL_EVENT(kwl_Object_oLeaves_Pink_Create_0) {
    EventInherited();
    self[leafType] = Obj(a::kLeafPink);
}

// The band tables. A leaf type without sprites gets none: the spawner's
// leaves then keep the sprite their object gives them.
KWL_EVENT(kwl_Object_pLeaves_Alarm_0) {
    self[leaf_Distance][1] = self[distance] + kBand1Extra;
    self[leaf_Distance][0] = self[distance];
    self[leaf_Layer][1] = global[g::layer_Water] + kBand1BehindWater;
    self[leaf_Layer][0] = global[g::leaf_LayerDepth];
    for (const LeafSprites& kind : kLeafSprites) {
        if (!Eq(self[leafType], Obj(kind.leaf))) continue;
        for (int band = 0; band < 2; ++band) {
            for (int i = 0; i < 3; ++i) self[leaf_Type][band][i] = Spr(kind.band[band][i]);
        }
    }
}

KWL_EVENT(kwl_Object_pLeaf_Create_0) {
    self[rng_H] = IRandomRange(0, kMaxVariation);
    self[rng_V] = IRandomRange(0, kMaxVariation);
    self[state_MOUNT_ID] = noone;
    self[baseState] = 0;
    self[lastState] = 0;
    Call(set_State, 0);
    self[distance] = 0;
    self[waterTimer] = 0;
    self[distanceTravelled] = 0;
    self[landingSprite] = self[sprite_index];
    self[image_xscale] = global[g::leaf_xScale];
    // The chaos wind, when blowing, sets how strong the wind is; the drift's
    // direction stays the stage wind's.
    Val wind = Eq(global[g::modifier_Chaos_WIND], 0) ? Val(global[g::weather_Wind]) : Val(global[g::modifier_Chaos_WIND]);
    Val strength = Abs(wind);
    self[speed_H] = global[g::weather_Wind] * ((kWindDrift * strength) * kWindDriftScale);
    self[speed_H] += (global[g::leaf_xScale] * kDriftStep) * self[rng_H];
    self[speed_V] = (kCalmWind - strength) * kFallPerCalm + kFallStep * self[rng_V];
    self[speedReduced] = 0;
    self[startAlpha] = self[image_alpha];
}

KWL_EVENT(kwl_Object_oLight_Create_0) {
    EventInherited();
    Call(object_GloballyLoad, 0);
    self[isActive] = 1;
    self[hide] = 1;
    self[visible] = 0;
}
