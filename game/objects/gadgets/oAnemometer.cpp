// Anemometers: the wind vane, which spins with the stage's wind and turns to
// face it, and the target, a spinner that switches on the event trigger it
// overlaps when it is hit. A counted hit by a player's attack, a player
// projectile or a flying taptap speeds the spin up and turns the gadget the
// way the hitter faces (anemometer_Activate); the object batcher's begin
// step eases the spin back, starts the vane's turn and fires the target's
// trigger.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

// Frames a projectile or taptap hit keeps the gadget from counting another.
constexpr double kHitPause = 36;
// A taptap thrown at full force carries this isActive.
constexpr double kTaptapFlying = 9999;
// The vane faces the wind on the batcher's first pass while it holds this.
constexpr double kFacingWind = 9999;
// The frame of the spin at which the turn starts and ends.
constexpr double kTurnFrame = 6;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

// A flying taptap hits the gadget (self; other the taptap): the spark and
// the strike sound on the taptap, then the pause and the spin.
void TaptapHit(kwl::Frame& f) {
    auto& self = f.self;
    auto& other = f.other;
    if (!Eq(other[isActive], kTaptapFlying) || IsTrue(self[collisionPause])) return;
    for (auto taptap : f.With(other)) {
        f.Call(effect_Impact_Attack, 0, 0, 0);
        f.Call(sfx_Play, Snd(a::kSoundThrowStrike), 100, 0, 0.8);
    }
    self[collisionPause] = kHitPause;
    f.Call(anemometer_Activate, other[id]);
}

}  // namespace

// ---- the vane ----

KWL_EVENT(kwl_Object_oAnemometer_Create_0) {
    EventInherited();
    self[alarm][11] = Call(timer_StaggerCreation);
    self[isActive] = kFacingWind;
    self[sprite_index] = Spr(a::sAnemometer);
    self[last_ImageSpeed] = self[image_speed];
    Call(emitter_Create);
}

// Neighbouring vanes start on different frames.
KWL_EVENT(kwl_Object_oAnemometer_Alarm_11) { Call(draw_StartFrame); }

KWL_EVENT(kwl_Object_oAnemometer_Collision_pPlayer) {
    if (IsTrue(global[g::pause_Player])) return;
    if (IsTrue(Call(object_Attackable, undefined, undefined, other[id], undefined))) {
        Call(anemometer_Activate, other[id]);
    }
}

// Any player projectile spins the vane; one that deals damage also has its
// own impact.
KWL_EVENT(kwl_Object_oAnemometer_Collision_pProjectile_Player) {
    if (IsTrue(global[g::pause_All]) || IsTrue(self[collisionPause])) return;
    self[collisionPause] = kHitPause;
    self[collisionSuccess] = other[id];
    Call(anemometer_Activate, other[id]);
    for (auto shot : With(other)) {
        if (IsTrue(self[dealsDamage])) Call(collision_Projectile_Player);
    }
}

KWL_EVENT(kwl_Object_oAnemometer_Collision_oTaptap) { TaptapHit(*this); }

// The turn has played: back to the spin at the frame it left it, facing the
// wind (right when there is none).
KWL_EVENT(kwl_Object_oAnemometer_Other_7) {
    if (!Eq(self[sprite_index], Spr(a::sAnemometer_Turn))) return;
    self[sprite_index] = Spr(a::sAnemometer);
    self[image_index] = kTurnFrame;
    Call(set_Direction, Sign(global[g::weather_Wind]));
    if (Eq(self[object_Direction], 0)) Call(set_Direction, 1);
}

// The pole, then the vane mirrored by the side it faces.
KWL_EVENT(kwl_Object_oAnemometer_Draw_0) {
    Call(fn::draw_sprite, Spr(a::sAnemometer_Pole), 1, self[x], self[y]);
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], self[x], self[y], self[object_Direction],
         self[image_yscale], self[image_angle], self[image_blend], self[image_alpha]);
}

// ---- the target ----

KWL_EVENT(kwl_Object_oAnemometer_Targets_Create_0) {
    EventInherited();
    self[isActive] = kFacingWind;
    self[last_ImageSpeed] = self[image_speed];
    self[target_Object] = -4;
    self[coinType] = -1;
    self[coinNumber] = -1;
    self[object_Height] = -10;
    Call(emitter_Create);
}

// The hit effect sits lower or higher with the target's vertical scale.
KWL_EVENT(kwl_Object_oAnemometer_Targets_Collision_pPlayer) {
    if (IsTrue(global[g::pause_Player])) return;
    if (IsTrue(Call(object_Attackable, 0, 5 * self[image_yscale], other[id], undefined))) {
        Call(anemometer_Activate, other[id]);
    }
}

// Unlike the vane, a target counts only projectiles that deal damage and
// are not in a pause of their own.
KWL_EVENT(kwl_Object_oAnemometer_Targets_Collision_pProjectile_Player) {
    if (IsTrue(global[g::pause_All]) || IsTrue(self[collisionPause]) || IsTrue(other[collisionPause])) return;
    if (Not(other[dealsDamage])) return;
    for (auto shot : With(other)) Call(collision_Projectile_Player);
    self[collisionPause] = kHitPause;
    self[collisionSuccess] = other[id];
    Call(anemometer_Activate, other[id]);
}

KWL_EVENT(kwl_Object_oAnemometer_Targets_Collision_oTaptap) { TaptapHit(*this); }

// The target links to the trigger it overlaps, taking its collectible; the
// screen-wrap zone and the unlinked trigger are never linked. The last
// trigger touched wins. Most triggers carry no collectible: the target then
// keeps the one it has rather than reading a variable the trigger never set.
KWL_EVENT(kwl_Object_oAnemometer_Targets_Collision_pEvent) {
    Val kind = other[object_index];
    if (Eq(kind, Obj(a::kUnlinkedTrigger)) || Eq(kind, Obj(a::oEvent_ScreenWrap))) return;
    Val trigger = other[id];
    self[target_Object] = trigger;
    if (IsTrue(Call(fn::variable_instance_exists, trigger, "coinType"_s))) self[coinType] = other[coinType];
    if (IsTrue(Call(fn::variable_instance_exists, trigger, "coinNumber"_s))) self[coinNumber] = other[coinNumber];
}

KWL_EVENT(kwl_Object_oAnemometer_Targets_Draw_0) { Call(fn::draw_self); }
