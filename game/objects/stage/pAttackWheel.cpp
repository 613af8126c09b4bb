// The attack wheel parent, pAttackWheel: a wheel that spins when struck, in
// the direction its striker faces, for a number of steps; the object batcher
// turns its frame while the spin lasts and lets it roll on to rest through
// frameReset.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

namespace a = game::assets;

Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

// Steps a struck wheel ignores further strikes of projectiles and enemies.
constexpr int kStrikePause = 36;
// An enemy's strike spins the wheel this long, whatever its own duration.
constexpr int kEnemySpin = 90;
// The enemy that strikes is active with this value.
constexpr int kTaptapStriking = 9999;
// Kinds of the last strike.
constexpr int kStruckByPlayer = 1;
constexpr int kStruckByProjectile = 2;
constexpr int kStruckByEnemy = 3;

// An enemy's strike, run with the wheel as self and the enemy as other: the
// enemy's impact and sound, then the spin in its direction.
void EnemyStrike(kwl::Frame& f, int32_t sound) {
    for (auto enemy : f.With(f.other)) {
        f.Call(effect_Impact_Attack, undefined, undefined, 0, undefined);
        f.Call(sfx_Play, Snd(sound), 100, 0, 0.8);
    }
    f.self[collisionPause] = kStrikePause;
    f.self[isSpinning] = kEnemySpin;
    f.Call(set_Direction, f.other[object_Direction]);
    f.self[isAttacked] = kStruckByEnemy;
}

}  // namespace

// frameReset(): a wheel off its rest frame rolls on a quarter frame a step in
// its direction; below frame 0 it stops at 0.
KWL_ROUTINE_NAMED(attackWheel_frameReset, "kwl_Script_frameReset@kwl_Object_pAttackWheel_Create_0", 0) {
    if (Ne(self[frame], 0)) self[frame] += self[object_Direction] * 0.25;
    if (Lt(self[frame], 0)) self[frame] = 0;
}

KWL_EVENT(kwl_Object_pAttackWheel_Create_0) {
    EventInherited();
    // The spin turns the frame in the wheel's facing.
    self[object_Direction] = Sign(self[image_xscale]);
    self[baseObject] = Call(object_BaseVariant);
    self[isActive] = 0;
    self[isSpinning] = 0;
    self[frame] = 0;
    self[wheelSpeed] = 0;
    self[wheelDuration] = 90;
    self[bridge_Self] = 0;
    self[bridge_Length] = 1;
    self[bridge_OffsetY] = -5;
    self[bridge_Direction] = self[image_xscale];
    self[isAttacked] = 0;
    self[collisionPause] = 0;
    self[collisionSuccess] = -1;
    self[roundedFrame] = -1;
    self[lastFrame] = 0;
    self[toggleFrame] = 0;
    self[toggleUpdate] = 1;
    self[bSpeed] = 5;
    Call(emitter_Create);
    self[frameReset] = Method(attackWheel_frameReset);
    // No click playing yet: the first one has nothing to stop.
    self[sfx_Action] = -1;
}

// A player's attack, when the wheel may be attacked by it.
KWL_EVENT(kwl_Object_pAttackWheel_Collision_pPlayer) {
    if (IsTrue(global[g::pause_Player])) return;
    if (!IsTrue(Call(object_Attackable, undefined, undefined, other[id], undefined))) return;
    self[isSpinning] = self[wheelDuration];
    Call(set_Direction, other[object_Direction]);
    self[isAttacked] = kStruckByPlayer;
}

// A player projectile pauses the wheel's strikes; one that deals damage spins
// it, and then reacts to the hit itself.
KWL_EVENT(kwl_Object_pAttackWheel_Collision_pProjectile_Player) {
    if (IsTrue(global[g::pause_All]) || Ne(self[collisionPause], 0)) return;
    self[collisionPause] = kStrikePause;
    for (auto projectile : With(other)) {
        if (IsTrue(self[dealsDamage])) {
            for (auto wheel : With(other)) {
                self[collisionSuccess] = other[id];
                self[isSpinning] = self[wheelDuration];
                Call(set_Direction, other[object_Direction]);
                self[isAttacked] = kStruckByProjectile;
            }
            Call(collision_Projectile_Player);
        }
    }
}

KWL_EVENT(kwl_Object_pAttackWheel_Collision_oTaptap) {
    if (!Eq(other[isActive], kTaptapStriking) || Ne(self[collisionPause], 0)) return;
    EnemyStrike(*this, a::kSoundPillarRingTaptap);
}

KWL_EVENT(kwl_Object_pAttackWheel_Collision_oStaunchinFollow) {
    if (Ne(self[collisionPause], 0)) return;
    EnemyStrike(*this, a::kSoundPillarRingStaunchin);
}
