// Droplets: an emitter laid out in a room as a scaled rectangle that drips
// water (or dirt) particles along its top edge at a randomised interval while
// it is in view and the weather and particle options are on. It borrows the
// particle system and droplet type of a particle holder and sets the type's
// life, speed, direction and colour right before each droplet, so every
// emitter gets its own droplets from the one shared type.
#include <cmath>

#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

namespace a = game::assets;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

constexpr double kWhite = 16777215;
// Dirt: brown, a little faster than water.
constexpr double kDirtTint = 4878271, kDirtStart = 0.2, kDirtEnd = 0.25;
constexpr double kWaterStart = 0.01, kWaterEnd = 0.15;
// Droplets per burst per pixel of width scale, and the band they start in.
constexpr double kPerScale = 0.06, kInset = 10;
// A droplet lives this many steps per unit of height scale, falls straight
// down and gains this much speed a step.
constexpr double kLifePerScale = 9, kDown = 270, kGain = 0.02;
// The shortest interval as a share of the longest.
constexpr double kShortest = 0.75;

}  // namespace

KWL_EVENT(kwl_Object_oDroplets_Create_0) {
    Call(object_Variables);
    self[isActive] = 0;
    self[density] = 1;
    self[frequency] = 45;
    self[countdown] = 0;
    self[type] = "WATER"_s;
    self[tint] = kWhite;
    self[sprite_index] = Spr(a::kMarkerSprite);
    self[origin_Sprite] = self[sprite_index];
    self[particleObject] = Obj(a::kParticleHolder);
    self[startSpeed] = kWaterStart;
    self[endSpeed] = kWaterEnd;
    self[repeats] = 1;
}

KWL_EVENT(kwl_Object_oDroplets_Step_0) {
    if (Not(self[isInView]) || Not(global[g::option_Gameplay_Weather]) ||
        Not(global[g::option_Gameplay_Particles]) || IsTrue(global[g::pause_All])) {
        return;
    }
    if (Eq(self[isActive], 0)) {
        self[isActive] = 1;
        self[repeats] = Call(fn::ceil, self[density] * self[image_xscale] * kPerScale);
        if (Eq(self[type], "DIRT"_s)) {
            self[startSpeed] = kDirtStart;
            self[endSpeed] = kDirtEnd;
            self[tint] = kDirtTint;
        } else if (Eq(self[type], "WATER"_s)) {
            self[tint] = global[g::water_Colour_Splash];
            self[startSpeed] = kWaterStart;
            self[endSpeed] = kWaterEnd;
        }
        return;
    }
    if (Not(self[density]) || Not(self[frequency])) return;
    self[countdown] -= 1;
    if (IsTrue(self[countdown])) return;
    const double longest = std::trunc(ToReal(self[frequency]));
    const double shortest = std::trunc(ToReal(self[frequency]) * kShortest);
    self[countdown] = Call(fn::round, IRandomRange(shortest, longest));
    const double left = ToReal(self[bbox_left]) + kInset, right = ToReal(self[bbox_right]) - kInset;
    const double top = ToReal(self[bbox_top]) + kInset;
    const double life = ToReal(self[image_yscale]) * kLifePerScale;
    const double times = std::trunc(ToReal(self[repeats]));
    Val holder = Call(fn::instance_find, self[particleObject], 0);
    for (double n = 0; n < times; ++n) {
        Val atX = IRandomRange(left, right);
        Val atY = IRandomRange(self[bbox_top], top);
        Val kind = Of(holder)[particle_Droplet];
        Call(fn::part_type_life, kind, life, life);
        Call(fn::part_type_speed, kind, self[startSpeed], self[endSpeed], kGain, 0);
        Call(fn::part_type_direction, kind, kDown, kDown, 0, 0);
        Call(fn::part_type_color1, kind, self[tint]);
        Call(fn::part_particles_create, Of(holder)[particle_System], atX, atY, kind, 1);
    }
}
