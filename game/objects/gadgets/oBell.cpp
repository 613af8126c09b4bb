// The bell: rung by a player's attack, a player projectile or a flying
// taptap. What a ring does (pay a coin, light a sequence or a timed pair,
// open the bonus nearby) is the bell_Activate script; the bell's own events
// keep the swing, the timers, the lit or unlit look and the chaos jiggle.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

// A bonus object this close to a completed bell opens.
constexpr double kBonusReach = 320;
// Frames before a projectile can ring the bell again.
constexpr double kProjectilePause = 36;
// A taptap thrown at full force carries this isActive.
constexpr double kTaptapFlying = 9999;
constexpr double kTaptapPause = 36;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

}  // namespace

KWL_EVENT(kwl_Object_oBell_Create_0) {
    Call(object_Variables);
    Call(object_GloballyLoad, 0, 0);
    Call(emitter_Create);
    self[coinCount] = 1;
    self[isActive] = 0;
    self[stayActive] = 0;
    self[isTimed] = 0;
    self[activeTimer] = 0;
    self[sequenceValue] = 0;
    self[sequenceMax] = 0;
    self[payOut] = Obj(a::oCoin);
    self[alarm][0] = 1;
    self[bellSFX] = Snd(a::kSoundBell);
}

// Each bell of a minigame room counts one coin towards the total.
KWL_EVENT(kwl_Object_oBell_Alarm_0) {
    if (Not(global[g::mode_Minigame])) return;
    self[payOut] = Obj(a::oMinigame_Collectible);
    global[g::coins_Minigame_Total] += 1;
}

KWL_EVENT(kwl_Object_oBell_Step_0) {
    if (IsTrue(global[g::pause_All])) return;
    // The runner advances the animation before the step: a resting bell is
    // held on frame 0 until a ring sets frame 1.
    if (Lt(self[image_index], 1)) self[image_index] = 0;
    if (IsTrue(self[collisionPause])) self[collisionPause] -= 1;
    if (IsTrue(self[activeTimer])) {
        self[activeTimer] -= 1;
        if (Eq(self[activeTimer], 0) && Not(self[stayActive])) self[isActive] = 0;
    }
    if (Eq(self[stayActive], 1)) {
        self[stayActive] = 2;
        Val bell = self[id];
        for (auto bonus : With(Obj(a::kBonusWarp))) {
            if (Lt(Call(fn::point_distance, self[x], self[y], Of(bell)[x], Of(bell)[y]), kBonusReach)) {
                Call(bonus_Activate);
                break;
            }
        }
    }
    self[sprite_index] = Spr(IsTrue(self[isActive]) ? a::kSpriteBellLit : a::kSpriteBellUnlit);
}

KWL_EVENT(kwl_Object_oBell_Step_2) {
    self[drawOffset_X] = self[x] + self[chaos_JIGGLING_X];
    self[drawOffset_Y] = self[y] + self[chaos_JIGGLING_Y];
}

KWL_EVENT(kwl_Object_oBell_Draw_0) {
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], self[drawOffset_X], self[drawOffset_Y],
         global[g::modifier_Chaos_SIZE_X], global[g::modifier_Chaos_SIZE_Y], self[image_angle], self[image_blend],
         self[chaos_VISIBILITY]);
}

// The swing is over.
KWL_EVENT(kwl_Object_oBell_Other_7) { self[image_index] = 0; }

KWL_EVENT(kwl_Object_oBell_Collision_pPlayer) {
    if (IsTrue(global[g::pause_Player])) return;
    if (IsTrue(Call(object_Attackable, undefined, undefined, other[id], undefined))) Call(bell_Activate);
}

// A flying taptap rings the bell whatever the bell's own pause says.
KWL_EVENT(kwl_Object_oBell_Collision_oTaptap) {
    if (!Eq(other[isActive], kTaptapFlying) || IsTrue(other[collisionPause2])) return;
    for (auto taptap : With(other)) {
        self[collisionPause2] = kTaptapPause;
        Call(effect_Impact_Attack, 0, 0, 0);
        Call(sfx_Play, Snd(a::kSoundThrowStrike), 100, 0, 0.8);
    }
    Call(bell_Activate);
}

// A projectile without damage only starts the pause.
KWL_EVENT(kwl_Object_oBell_Collision_pProjectile_Player) {
    if (IsTrue(global[g::pause_All]) || IsTrue(self[collisionPause]) || IsTrue(other[collisionPause])) return;
    self[collisionPause] = kProjectilePause;
    self[collisionSuccess] = other[id];
    if (Not(other[dealsDamage])) return;
    for (auto shot : With(other)) Call(collision_Projectile_Player);
    Call(bell_Activate);
}
