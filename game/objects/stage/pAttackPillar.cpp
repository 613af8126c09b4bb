// The attack pillar, pAttackPillar, and the platform at its foot,
// pPlatform_AttackPillar. The pillar makes its platform one step after its own
// creation and hands it the settings its creation code may have changed; a
// strike drives the platform up, and at the top it rings the bell drawn on the
// pillar. The platform's motion is the object batcher's. The regions' pillars
// differ only in the platform they make and, in the factory, the bell.
#include <cmath>

#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

namespace a = game::assets;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

// The pillar is drawn behind its surroundings, its platform in front of it.
constexpr int kPillarDepth = 50;
constexpr int kPlatformDepth = 40;
// The platform starts this far above the pillar's origin.
constexpr int kPlatformLift = 2;
// The rise is 10 pixels per eighth of scale past 1; the bell rings this far
// past the rise.
constexpr double kRisePerStep = 10;
constexpr double kScaleStep = 0.125;
constexpr double kRingPast = 37;
// The gear turns at this entry of the frame-rate table.
constexpr int kGearRate = 16;

}  // namespace

KWL_EVENT(kwl_Object_pAttackPillar_Create_0) {
    EventInherited();
    self[target_Object] = Obj(a::kPillarPlatformForest);
    self[startSpeed] = 2;
    self[isMoving_Set] = 54;
    self[dingTime] = 0;
    self[dingTime_Max] = 150;
    self[bellSprite] = Spr(a::kSpritePillarBell);
    self[bellY] = self[y];
    self[depth] += kPillarDepth;
    self[alarm][11] = 1;
}

// Alarm 11: the platform, with what the pillar holds now (after its creation
// code), and the bell lifted to the top of the rise.
KWL_EVENT(kwl_Object_pAttackPillar_Alarm_11) {
    self[platform] = Call(fn::instance_create_layer, self[x], self[y] - kPlatformLift, "Objects"_s, self[target_Object]);
    double rise = 0;
    for (auto made : With(self[platform])) {
        self[dingTime_Max] = other[dingTime_Max];
        self[pillar] = other[id];
        self[depth] += kPlatformDepth;
        rise = std::ceil(kRisePerStep * (ToReal(other[image_yscale]) - 1) / kScaleStep);
        self[moveDistanceThreshold] = rise + kRingPast;
        self[mSpeed_Set] = other[startSpeed];
        self[isMoving_Set] = other[isMoving_Set];
    }
    self[depth] += kPillarDepth;
    self[bellY] = self[y] - rise;
}

// Animation end: the bell's countdown, one per loop of the pillar's sprite;
// the struck look gives way to the fading one, then to rest.
KWL_EVENT(kwl_Object_pAttackPillar_Other_7) {
    self[dingTime] -= 1;
    if (Eq(self[dingTime], 1)) {
        self[image_index] = 2;
    } else if (Eq(self[dingTime], 0)) {
        self[image_index] = 0;
    }
}

KWL_EVENT(kwl_Object_pAttackPillar_Draw_0) {
    Call(fn::draw_self);
    Call(fn::draw_sprite, self[bellSprite], self[image_index], self[x], self[bellY]);
}

KWL_EVENT(kwl_Object_pPlatform_AttackPillar_Create_0) {
    EventInherited();
    Call(object_GloballyLoad, 1, undefined, undefined);
    self[isSpawned] = 1;
    self[saved_isActive] = 1;
    Call(movingPlatform_ObjectVariables, 1, undefined, 0);
    self[mSpeed] = 0;
    self[mSpeed_Target] = 0;
    self[mSpeed_Set] = 0;
    self[isMoving] = 0;
    self[isMoving_Set] = 51;
    self[moveDistance] = 0;
    self[moveDistanceThreshold] = 100;
    self[dingTime] = 0;
    self[dingTime_Max] = 150;
    self[pillar] = -1;
    self[gearSprite] = Spr(a::sAttackPillar_Gear);
    self[gearFrame] = 0;
    // Every gear has as many frames as the plain one.
    self[gearFrames] = Call(fn::sprite_get_number, Spr(a::sAttackPillar_Gear)) - 1;
    self[gearFrameRate] = global[g::FPS][kGearRate];
    self[roundedFrame] = 0;
    self[lastFrame] = 0;
    Call(emitter_Create);
}

// End step: drawn while it exists, one step ahead of its vertical motion.
KWL_EVENT(kwl_Object_pPlatform_AttackPillar_Step_2) {
    self[draw] = self[isSpawned];
    self[visible] = self[draw];
    if (IsTrue(self[draw])) {
        self[drawOffset_X] = self[x];
        self[drawOffset_Y] = self[y] + self[speed_V];
    }
}

KWL_EVENT(kwl_Object_pPlatform_AttackPillar_Draw_0) { Call(drawEvent_AttackPillar); }

KWL_EVENT(kwl_Object_oPlatform_AttackPillar_Factory_Create_0) {
    EventInherited();
    self[gearSprite] = Spr(a::kSpritePillarGearFactory);
}

KWL_EVENT(kwl_Object_oPlatform_AttackPillar_Snow_Create_0) {
    EventInherited();
    self[gearSprite] = Spr(a::kSpritePillarGearSnow);
}


// The regions' pillars: the parent's set-up, then their own platform.
KWL_EVENT(kwl_Object_oAttackPillar_Factory_Create_0) {
    EventInherited();
    self[target_Object] = Obj(a::oPlatform_AttackPillar_Factory);
    self[bellSprite] = Spr(a::kSpritePillarBellFactory);
}

KWL_EVENT(kwl_Object_oAttackPillar_Floral_Create_0) {
    EventInherited();
    self[target_Object] = Obj(a::kPillarPlatformFloral);
}

KWL_EVENT(kwl_Object_oAttackPillar_Forest_Create_0) {
    EventInherited();
    self[target_Object] = Obj(a::kPillarPlatformForest);
}

KWL_EVENT(kwl_Object_oAttackPillar_Snow_Create_0) {
    EventInherited();
    self[target_Object] = Obj(a::oPlatform_AttackPillar_Snow);
}
