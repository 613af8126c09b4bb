// The object batcher's anemometer passes of its begin step, which run only
// while the game is not paused. The wind gives a side and a spin speed;
// vanes face the wind on their first pass, ease their spin towards the
// wind's speed and, facing against it, start their turn at the frame where
// the vane points sideways (their animation-end event finishes it).
// Targets ease back to the base animation speed and, in the first begin
// step after a counted hit, switch their linked trigger on.
#include "game/objects/stage/oInstanceBatcher_Objects.h"

#include "game/assets/Assets.h"

namespace a = game::assets;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

// How much an animation speed moves towards its goal per frame.
constexpr double kEase = 0.05;
// A vane that has not faced the wind yet.
constexpr double kFacingWind = 9999;
// The frame of the spin at which a vane starts its turn.
constexpr double kTurnFrame = 6;
// A target's hit pause as its collision events leave it.
constexpr double kFreshHit = 36;

// A speed that another event dropped to the base speed or below comes back
// when the last frame's was clearly higher.
void RestoreSpeed(kwl::Frame& f, const Val& scale) {
    auto& self = f.self;
    if (Le(self[image_speed], scale) && Gt(self[last_ImageSpeed], f.Call(imageSpeed_Scale, 1.25))) {
        self[image_speed] = self[last_ImageSpeed];
    }
}

}  // namespace

// Half a tenth of the wind's strength in whole steps of two, on top of half
// the base speed.
void ObjectBatcherBeginStep::Weather() {
    windDirection = Sign(wind);
    if (Eq(windDirection, 0)) windDirection = 1;
    windSpeed = Call(fn::floor, Abs(wind) * 0.5) * 0.1 + 0.5 * speedScale;
}

void ObjectBatcherBeginStep::Anemometers() {
    for (auto vane : With(Obj(a::oAnemometer))) {
        RestoreSpeed(*this, speedScale);
        self[collisionPause] = Clamp(self[collisionPause] - 1, 0, 9999);
        if (Eq(self[isActive], kFacingWind)) {
            Call(set_Direction, windDirection);
            self[isActive] = 0;
            continue;
        }
        if (!Eq(self[isActive], 0) || Eq(self[sprite_index], Spr(a::sAnemometer_Turn))) continue;
        // A vane at rest stays at rest: only a positive spin speeds up.
        if (Gt(self[image_speed], 0) && Lt(self[image_speed], windSpeed)) {
            self[image_speed] += kEase;
        } else if (Gt(self[image_speed], windSpeed)) {
            self[image_speed] -= kEase;
        }
        if (Ne(self[object_Direction], windDirection) && Eq(Call(fn::floor, self[image_index]), kTurnFrame)) {
            self[sprite_index] = Spr(a::sAnemometer_Turn);
            self[image_index] = 0;
            self[image_speed] = speedScale;
        }
        self[last_ImageSpeed] = self[image_speed];
    }
}

void ObjectBatcherBeginStep::AnemometerTargets() {
    for (auto target : With(Obj(a::oAnemometer_Targets))) {
        if (Eq(self[collisionPause], kFreshHit)) {
            for (auto trigger : With(self[target_Object])) {
                if (IsTrue(self[isActive])) continue;
                Call(sfx_Play, Snd(a::kSoundTargetSwitch), 100, false);
                self[isActive] = 1;
            }
        }
        RestoreSpeed(*this, speedScale);
        self[collisionPause] = Clamp(self[collisionPause] - 1, 0, 9999);
        if (Gt(self[image_speed], 0) && Lt(self[image_speed], speedScale)) {
            self[image_speed] += kEase;
        } else if (Gt(self[image_speed], speedScale)) {
            self[image_speed] -= kEase;
        }
        if (Lt(Abs(self[image_speed] - speedScale), kEase)) self[image_speed] = speedScale;
        // A spinner back at the base speed settles on its first frame.
        if (Eq(self[image_speed], speedScale) && Eq(Call(fn::floor, self[image_index]), 0)) self[image_index] = 0;
        self[last_ImageSpeed] = self[image_speed];
    }
}
