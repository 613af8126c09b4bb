// The rideable bucket's sail, which unfurls once and then loops its set
// animation, and the current marker, which owns the water current's speed:
// the current speeds up while a bucket is active and slows to a floor when
// none is.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

// How much the current changes per frame while it speeds up or slows down.
constexpr double kCurrentStep = 0.025;
// The current's speed before any bucket was active: below the floor, so it
// stays there until a bucket is boarded.
constexpr double kCurrentStill = 0.01;

}  // namespace

KWL_EVENT(kwl_Object_oBucket_Sail_Other_7) {
    if (Eq(self[sprite_index], AssetRef(REF_SPRITE, a::kSpriteSailFurled))) {
        self[sprite_index] = AssetRef(REF_SPRITE, a::kSpriteSailSet);
        self[image_index] = 0;
    }
}

KWL_EVENT(kwl_Object_oBucketSpeed_Create_0) {
    global[g::water_Speed_H] = kCurrentStill;
    self[speed_MIN] = 1.9575;
    self[speed_MAX] = 2.25;
    self[dir] = 1;
    self[sprite_index] = AssetRef(REF_SPRITE, a::kMarkerSprite);
}

// Only a bucket that was boarded (activeBucket 1) drives the current; a
// crashed one (-1) lets it slow down.
KWL_EVENT(kwl_Object_oBucketSpeed_Step_0) {
    if (IsTrue(global[g::pause_All])) return;
    bool active = Eq(global[g::activeBucket], 1);
    Val speed = global[g::water_Speed_H];
    Val size = Abs(speed);
    if (active) {
        if (Lt(size, self[speed_MAX])) speed = speed + kCurrentStep * self[dir];
    } else {
        if (Gt(size, self[speed_MIN])) speed = speed - kCurrentStep * self[dir];
    }
    global[g::water_Speed_H] = speed;
}
