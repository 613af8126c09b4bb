// The eggs placed in stages, pScenery_Egg and its four children: an egg sits
// still until a player attacks it, then hatches: it pops up, lands two pixels
// lower and lives on as a small creature that at random hops, turns and
// hops, or wobbles. An egg tied to an event flag sets it when it hatches and
// starts the room hatched once the flag is set; eggs answer attacks only once
// event flag 4 is set. The egg tied to event 10 hides the player touching it
// and sets flag 8 instead of hatching.
//
// Two effects come from outside: a selection shake that decays by itself and
// a white flash drawn as a silhouette.
#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

namespace {

namespace a = game::assets;

// The event flags the eggs read and write.
constexpr double kEggsAwake = 4;
constexpr double kHidingEgg = 10;
constexpr double kHidingFlag = 8;

// Grey of the eggs behind the player layer (value of an HSV grey).
constexpr double kBehindGrey = 175;
// Frames a creature waits between two actions, and after a wobble.
constexpr double kRestMin = 60, kRestMax = 180;
constexpr double kWobbleRestMin = 60, kWobbleRestMax = 120;
// Held until the wobble's animation ends.
constexpr double kHeld = 9999;
// The random action: a number from 1 to kActions; kTurnAndHop and kHop hop,
// the rest wobble.
constexpr double kActions = 7;
constexpr double kTurnAndHop = 4;
constexpr double kHop = 5;
constexpr double kHopSpeed = -2.8;
// The hatch pops the egg up at this speed, stored one unit in the last place
// closer to zero than -4.2, and lands it this much lower than it stood.
constexpr double kHatchSpeed = -4.199999999999999;
constexpr double kHatchDrop = 2;
// The fall: never faster than this, the fall sprite from this speed down.
constexpr double kMaxFall = 4;
constexpr double kFallSprite = 0.5;
// The shake moves this much towards rest each step.
constexpr double kShakeDecay = 0.25;

// Sounds: priority, gains and the random pitch spread. sfx_Play moves the
// pitch by a whole number of tenths up to its spread argument, truncated to
// a whole number: a spread of 1 gives the pitches 0.9, 1.0 and 1.1. (Passing
// the tenth itself, 0.1, truncates to no spread at all, and every egg sound
// played at pitch 1.)
constexpr double kPriority = 100;
constexpr double kHopGain = 0.3, kWobbleGain = 0.5, kHatchGain = 0.3, kHitGain = 0.5;
constexpr double kPitchSpread = 1;
constexpr double kHitPitchMin = 15, kHitPitchMax = 18, kHitPitchUnit = 0.1;

constexpr double kWhite = 16777215;

// What a kind of egg shows and plays.
struct Kind {
    int32_t idle, hop, fall, wobble;
    int32_t hatchSound, hopSound, wobbleSound;
};
constexpr Kind kDuck = {a::kSpriteEggDuckIdle,  a::kSpriteEggDuckHop,   a::kSpriteEggDuckFall,  a::kSpriteEggDuckWobble,
                        a::kSoundEggDuckHatch,  a::kSoundEggDuckHop,    a::kSoundEggDuckWobble};
constexpr Kind kOther = {a::kSpriteEggOtherIdle, a::kSpriteEggOtherHop,  a::kSpriteEggOtherFall, a::kSpriteEggOtherWobble,
                         a::kSoundEggOtherHatch, a::kSoundEggOtherHop,   a::kSoundEggOtherWobble};

const Kind& KindOf(kwl::Frame& f) { return IsTrue(f.self[isDuck]) ? kDuck : kOther; }

// The egg's kind by its object: duck or other, mirrored or not; null for an
// egg object of neither kind.
const Kind* Hatching(kwl::Frame& f, bool& mirrored) {
    Val object = f.self[object_index];
    mirrored = Eq(object, Obj(a::kEggDuckMirrored)) || Eq(object, Obj(a::kEggOtherMirrored));
    if (mirrored || Eq(object, Obj(a::kEggDuck)) || Eq(object, Obj(a::kEggOther))) {
        const bool duck = Eq(object, Obj(a::kEggDuck)) || Eq(object, Obj(a::kEggDuckMirrored));
        return duck ? &kDuck : &kOther;
    }
    return nullptr;
}

void Hop(kwl::Frame& f, const Kind& kind) {
    f.self[sprite_index] = Spr(kind.hop);
    f.Call(sfx_Play, Snd(kind.hopSound), kPriority, 0, kHopGain, undefined, undefined, kPitchSpread);
    f.self[image_index] = 0;
    f.self[speed_V] = kHopSpeed;
    f.self[y] += f.self[speed_V];
    f.self[collisionPause] = IRandomRange(kRestMin, kRestMax);
}

void Wobble(kwl::Frame& f, const Kind& kind) {
    f.self[sprite_index] = Spr(kind.wobble);
    f.Call(sfx_Play, Snd(kind.wobbleSound), kPriority, 0, kWobbleGain, undefined, undefined, kPitchSpread);
    f.self[collisionPause] = kHeld;
}

// The shake flips side and moves a quarter pixel towards rest.
void Decay(kwl::Frame& f, const kwl::VarAt& shake) {
    f.self[shake] = -f.self[shake];
    f.self[shake] -= Sign(f.self[shake]) * kShakeDecay;
}

}  // namespace

KWL_EVENT(kwl_Object_pScenery_Egg_Create_0) {
    EventInherited();
    Call(emitter_Create);
    self[isActive] = 0;
    self[event] = noone;
    self[isDuck] = 0;
    self[drawFlash] = 0;
    self[startY] = self[y];
    self[selectionShakeX] = 0;
    self[selectionShakeY] = 0;
    self[alarm][0] = 1;
}

// One frame after creation, once the room's creation code has set event.
KWL_EVENT(kwl_Object_pScenery_Egg_Alarm_0) {
    if (Gt(self[depth], global[g::layer_Player])) self[image_blend] = Call(fn::make_colour_hsv, 0, 0, kBehindGrey);
    if (Eq(self[event], noone) || Not(global[g::array_Events][self[event]])) return;
    self[isActive] = 1;
    bool mirrored = false;
    if (const Kind* kind = Hatching(*this, mirrored)) {
        if (mirrored) Call(set_Direction, -1, -1);
        self[sprite_index] = Spr(kind->idle);
        if (kind == &kDuck) self[isDuck] = 1;
    }
    self[groundY] = self[y];
    self[collisionPause] = IRandomRange(kRestMin, kRestMax);
}

KWL_EVENT(kwl_Object_pScenery_Egg_Step_0) {
    if (IsTrue(global[g::pause_All])) return;
    Call(squish_Return);
    Call(emitter_Position);
    self[collisionPause] = Clamp(self[collisionPause] - 1, 0, kHeld);
    if (IsTrue(self[isActive])) {
        const Kind& kind = KindOf(*this);
        if (Gt(self[y], self[groundY])) {
            self[y] = self[groundY];
            self[sprite_index] = Spr(kind.idle);
        } else if (Eq(self[y], self[groundY])) {
            if (Eq(self[collisionPause], 0)) {
                Val r = IRandomRange(1, kActions);
                if (Eq(r, kTurnAndHop)) {
                    Val turned = -self[image_xscale];
                    Call(set_Direction, turned, turned);
                    Hop(*this, kind);
                } else if (Eq(r, kHop)) {
                    Hop(*this, kind);
                } else {
                    Wobble(*this, kind);
                }
            }
        } else {
            self[y] += self[speed_V];
            self[speed_V] = Clamp(self[speed_V] + global[g::gravity], -9999, kMaxFall);
            if (Ge(self[speed_V], kFallSprite) && !Eq(self[sprite_index], Spr(kind.fall))) {
                self[sprite_index] = Spr(kind.fall);
                self[image_index] = 0;
            }
        }
    }
    self[drawOffset_X] = self[x] + self[selectionShakeX];
    self[drawOffset_Y] = self[y] + self[selectionShakeY];
    self[drawSquish_X] = self[image_xscale] * self[squish_XScale];
    self[drawSquish_Y] = self[image_yscale] * self[squish_YScale];
    Decay(*this, selectionShakeX);
    Decay(*this, selectionShakeY);
}

KWL_EVENT(kwl_Object_pScenery_Egg_Collision_pPlayer) {
    if (Eq(self[event], kHidingEgg)) {
        other[visible] = 0;
        global[g::array_Events][kHidingFlag] = 1;
        return;
    }
    if (IsTrue(global[g::pause_Player]) || IsTrue(self[isActive]) || Not(global[g::array_Events][kEggsAwake])) return;
    if (Not(Call(object_Attackable, 0, 0, other[id], 1))) return;
    self[isActive] = 1;
    bool mirrored = false;
    if (const Kind* kind = Hatching(*this, mirrored)) {
        if (mirrored) Call(set_Direction, -1, -1);
        self[sprite_index] = Spr(kind->hop);
        if (kind == &kDuck) self[isDuck] = 1;
        Call(sfx_Play, Snd(kind->hatchSound), kPriority, 0, kHatchGain, undefined, undefined, kPitchSpread);
    }
    Call(sfx_Play, Snd(a::kSoundEggHit), kPriority, 0, kHitGain, undefined, undefined, undefined, undefined,
         IRandomRange(kHitPitchMin, kHitPitchMax) * kHitPitchUnit);
    // The hatch effect shows whatever the particle option says.
    Call(effect, Obj(a::oEffect), Spr(a::kSpriteEggHatch), self[x], self[y], global[g::layer_Objects_Front], undefined,
         undefined, 0, 0);
    self[groundY] = self[y] + kHatchDrop;
    self[speed_V] = kHatchSpeed;
    self[y] += self[speed_V];
    self[collisionPause] = IRandomRange(kRestMin, kRestMax);
    if (!Eq(self[event], noone)) global[g::array_Events][self[event]] = 1;
}

// Hops and falls hold their last frame; a wobble ends in the idle pose.
KWL_EVENT(kwl_Object_pScenery_Egg_Other_7) {
    Val sprite = self[sprite_index];
    for (const Kind* kind : {&kDuck, &kOther}) {
        if (Eq(sprite, Spr(kind->hop)) || Eq(sprite, Spr(kind->fall))) {
            self[image_index] = self[image_number] - 1;
            return;
        }
        if (Eq(sprite, Spr(kind->wobble))) {
            self[sprite_index] = Spr(kind->idle);
            self[collisionPause] = IRandomRange(kWobbleRestMin, kWobbleRestMax);
            return;
        }
    }
}

KWL_EVENT(kwl_Object_pScenery_Egg_Draw_0) {
    const bool flash = IsTrue(self[drawFlash]);
    if (flash) Call(fn::gpu_set_fog, true, kWhite, 0, 0);
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], self[drawOffset_X], self[drawOffset_Y],
         self[drawSquish_X], self[drawSquish_Y], self[image_angle], self[image_blend], self[image_alpha]);
    if (flash) Call(fn::gpu_set_fog, false, kWhite, 0, 0);
}
