// The storm boss: its fight state at creation, the two anchors that its body
// and mouth layers trail behind, its damage method and the roar that opens
// the fight. The sixth boss director moves it, picks its attacks and owns the
// health bar that a hit updates.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

namespace a = game::assets;

Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }
Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// Hit points at full health, and the two phase thresholds the director reads.
constexpr double kFullHealth = 28;
constexpr double kPhase1Health = 22;
constexpr double kPhase2Health = 8;
// Base attack interval in steps; the first attack comes after half of it.
constexpr double kAttackFrequency = 150;
// Steps from creation to the opening roar.
constexpr double kRoarDelay = 15;

}  // namespace

KWL_ROUTINE_NAMED(storm_Damage, "kwl_Script_viraz_Damage@kwl_Object_oVirazStorm_Create_0", 0) {
    self[sprite_index] = Spr(a::kSpriteStormHurt);
    self[drawFlashes] = 2 * global[g::option_Gameplay_Flashes];
    Call(squish_Set, 1.05, 1.25);
    Call(sfx_Play, Snd(a::kSoundBossHit), 100, 0, undefined, undefined, undefined, undefined, undefined, undefined);
    Call(screenshake_Impact, 3, -2);
    self[hp] = Clamp(self[hp] - 1, 0, kFullHealth);
    // The boss's bar on the director shows the points lost.
    for (auto director : With(Obj(a::oCutscene_Boss6))) {
        self[healthBar][1][1] = kFullHealth - other[hp];
    }
}

KWL_EVENT(kwl_Object_oVirazStorm_Create_0) {
    Call(object_Variables);
    Call(hover_Start, 0.5, 0.4, 1);
    Call(emitter_Create);
    Call(enemy_Variables, undefined);
    self[canHover] = 1;
    self[dealsDamage] = 1;
    self[saved_DealsDamage] = 1;
    self[damageLoops] = 0;
    self[hp] = kFullHealth;
    self[hp1] = kPhase1Health;
    self[hp2] = kPhase2Health;
    self[direction_H] = 1;
    self[direction_V] = 1;
    self[directionSpeed] = 0;
    self[directionSpeed_Max] = 1.16;
    self[isSlowing] = 0;
    self[bodyX] = self[x];
    self[mouthX] = self[x];
    self[bodyY] = self[y];
    self[mouthY] = self[y];
    self[bodySprite] = Spr(a::kSpriteStormBody);
    self[mouthSprite] = Spr(a::kSpriteStormMouth);
    self[attackFrequency] = kAttackFrequency;
    self[pause_Action] = self[attackFrequency] * 0.5;
    self[total_Actions] = 0;
    self[dynamicDepth] = 1;
    self[particles] = 1;
    self[particles_countdown] = 1;
    self[last_PosX] = self[x];
    self[last_PosY] = self[y];
    Call(fn::instance_create_depth, self[x], self[y], self[depth], Obj(a::kStormBodyAnchor));
    Call(fn::instance_create_depth, self[x], self[y], self[depth], Obj(a::kStormMouthAnchor));
    self[alarm][0] = kRoarDelay;
    self[viraz_Damage] = Method(storm_Damage);
}

// The opening roar; the animation end counts its loops from 1.
KWL_EVENT(kwl_Object_oVirazStorm_Alarm_0) {
    Call(sfx_Play, Snd(a::kSoundStormRoar), 100, 0, 1, undefined, undefined, undefined, 1, 0.9);
    self[sprite_index] = Spr(a::kSpriteStormRoar);
    self[image_index] = 0;
    self[damageLoops] = 1;
}
