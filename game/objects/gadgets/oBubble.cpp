// An air bubble rising in a water body. Its class, drawn at creation, picks
// its sprites, rising speed and life span; it keeps the surface line of the
// water it was made in and is removed at once when made at or above it. The
// object batcher's end step moves, ages and fades it.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

// Classes 0-5 are small, 6-7 medium, 8-19 large.
constexpr double kLastClass = 19;
constexpr double kFirstMedium = 6;
constexpr double kFirstLarge = 8;
// The surface line sits this far below a water body's top.
constexpr double kSurfaceBelowTop = 10;
// Frames of life per class step.
constexpr double kLifePerClass = 30;
constexpr double kWhite = 16777215;

int32_t FormingSprite(double cls) {
    if (cls < kFirstMedium) return a::kSpriteBubbleSmall;
    if (cls < kFirstLarge) return a::kSpriteBubbleMediumForming;
    return a::kSpriteBubbleLargeForming;
}

int32_t LoopingSprite(double cls) {
    if (cls < kFirstMedium) return a::kSpriteBubbleSmall;
    if (cls < kFirstLarge) return a::kSpriteBubbleMedium;
    return a::kSpriteBubbleLarge;
}

}  // namespace

KWL_EVENT(kwl_Object_oBubble_Create_0) {
    EventInherited();
    self[mask_index] = AssetRef(REF_SPRITE, a::kMarkerSprite);
    self[waterType] = 0;
    self[returnWaterType] = self[waterType];
    self[waterEdge] = self[y];
    Val me = self[id];
    // Water bodies of exactly the water object: its descendants (waterfalls,
    // fountains, moving water) carry no surface for bubbles.
    for (auto water : With(AssetRef(REF_OBJECT, a::oWater))) {
        if (!Eq(self[object_index], AssetRef(REF_OBJECT, a::oWater))) continue;
        if (IsTrue(Call(fn::place_meeting, self[x], self[y] + kSurfaceBelowTop, me))) {
            Of(me)[waterEdge] = self[bbox_top] + kSurfaceBelowTop;
            break;
        }
    }
    if (Le(self[y], self[waterEdge])) {
        Call(fn::instance_destroy);
        return;
    }
    self[rng] = IRandomRange(0, kLastClass);
    self[lifeSpan] = (self[rng] + 1) * kLifePerClass;
    self[isLooping] = 0;
    self[sprite_index] = AssetRef(REF_SPRITE, FormingSprite(ToReal(self[rng])));
    self[image_blend] = Call(fn::merge_color, global[g::water_Colour_Splash], kWhite, 0.2);
    self[image_alpha] = 0.6;
    self[bx] = self[x];
    self[speed_V] = -0.5 - self[rng] * 0.05;
}

KWL_EVENT(kwl_Object_oBubble_Other_7) {
    if (IsTrue(self[isLooping])) return;
    self[isLooping] = 1;
    self[sprite_index] = AssetRef(REF_SPRITE, LoopingSprite(ToReal(self[rng])));
}
