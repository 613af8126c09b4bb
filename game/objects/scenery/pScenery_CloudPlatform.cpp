// The cloud platforms' parent, pScenery_CloudPlatform: a platform drawn in two
// pieces, itself and a front cloud it creates at its own position a few
// frames after its creation. It works out two depths for the front cloud,
// just behind the enemies layer and just in front of the objects layer; the
// object batcher moves the front cloud between them by where the players'
// feet are against the platform's top.
#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

namespace {

namespace a = game::assets;

// How far the front cloud's depths sit from the two layers.
constexpr double kLayerMargin = 50;

// Each platform's front-cloud sprite; other platforms keep the front-cloud
// object's own.
struct FrontSprite {
    int32_t platform, sprite;
};
constexpr FrontSprite kFrontSprites[] = {
    {a::kCloudPlatformA, a::kSpriteCloudFrontA},
    {a::kCloudPlatformB, a::kSpriteCloudFrontB},
    {a::kCloudPlatformC, a::kSpriteCloudFrontC},
    {a::oCloudCoinPlatform, a::kSpriteCloudPlatformFront},
};

}  // namespace

KWL_EVENT(kwl_Object_pScenery_CloudPlatform_Create_0) {
    EventInherited();
    self[hide] = 0;
    self[frontCloud] = noone;
    self[objectsLayer] = self[depth];
    self[enemiesLayer] = self[depth];
    self[alarm][0] = Call(timer_StaggerCreation);
}

KWL_EVENT(kwl_Object_pScenery_CloudPlatform_Alarm_0) {
    self[objectsLayer] = global[g::layer_Objects] - kLayerMargin;
    self[enemiesLayer] = global[g::layer_Enemies] + kLayerMargin;
    self[frontCloud] = Call(fn::instance_create_depth, self[x], self[y], self[enemiesLayer], Obj(a::kObjectFamily));
    for (const FrontSprite& f : kFrontSprites) {
        if (Eq(self[object_index], Obj(f.platform))) Of(self[frontCloud])[sprite_index] = Spr(f.sprite);
    }
    // The front cloud lives beside its platform until the room ends, with
    // the load flags its own create gives it.
}
