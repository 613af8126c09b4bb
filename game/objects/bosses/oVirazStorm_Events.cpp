// The storm boss's contacts (ink bubbles hurt it and may call the twister,
// players are hurt by it, the Capt. Pipt avatar's strikes hurt it, it hurts
// the Ruzova avatar late in the fight, scenery may raise it in front,
// enemies hurt it late in the fight), its animation chain with the loop
// count of its roar and hurt, and its drawing as three layers flashed white
// after a hit.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

namespace a = game::assets;

Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }
Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// Steps an ink bubble waits after it hits the storm, and the storm after an enemy hits it.
constexpr double kBubblePause = 36;
constexpr double kEnemyPause = 60;
// What each bubble hit takes off the attack interval and adds to the countdown.
constexpr double kBubbleHurry = 6;
// The countdown once a twister is called.
constexpr double kTwisterWait = 120;
// The director's scene from which enemies can hurt the storm.
constexpr double kLateScene = 11;
// Loops of the roar or hurt before the storm rests.
constexpr double kDamageLoops = 3;
constexpr double kWhite = 16777215;
// The Ruzova avatar's cool-down after the storm hurts it, and its bar: empty
// at 28, 4 for each point of its 7.
constexpr double kAvatarPause = 60;
constexpr double kAvatarBarEmpty = 28;
constexpr double kRuzovaBarStep = 4;

bool Showing(kwl::Frame& f, int32_t sprite) { return kwl::Eq(f.self[sprite_index], Spr(sprite)); }

// The director's scene number; 0 without a director.
Val DirectorScene(kwl::Frame& f) {
    Val scene = 0;
    for (auto director : f.With(Obj(a::oCutscene_Boss6))) scene = f.self[names::scene];
    return scene;
}

}  // namespace

KWL_EVENT(kwl_Object_oVirazStorm_Collision_oInkBubble) {
    for (auto bubble : With(other)) {
        if (IsTrue(self[collisionPause])) return;
        Call(enemy_Damage, undefined, 0, 0, undefined, undefined, undefined);
        self[collisionPause] = kBubblePause;
    }
    CallMethod(self[viraz_Damage]);
    self[attackFrequency] -= kBubbleHurry;
    self[pause_Action] += kBubbleHurry;
    for (auto caller : With(Obj(a::kStormTwisterCaller))) {
        if (Le(self[hp], 1) || Le(other[hp], other[hp1])) {
            self[twister] = 1;
            other[pause_Action] = kTwisterWait;
        }
    }
}

KWL_EVENT(kwl_Object_oVirazStorm_Collision_pPlayer) {
    for (auto touched : With(other)) {
        if (IsTrue(self[isPlayer])) Call(player_Damage, Call(player_DamageToKill), undefined);
    }
}

// Raised in front of scenery it would be hidden behind.
KWL_EVENT(kwl_Object_oVirazStorm_Collision_pScenery) {
    if (!Eq(self[dynamicDepth], 1) || !Gt(self[depth], other[depth])) return;
    self[depth] = global[g::layer_Objects_Front] - 10;
    self[dynamicDepth] = 2;
}

KWL_EVENT(kwl_Object_oVirazStorm_Collision_pEnemy_1_Collision) {
    if (Lt(DirectorScene(*this), kLateScene)) return;
    for (auto enemy : With(other)) {
        if (Eq(self[baseObject], Obj(a::kNoBonusC)) || Not(self[dealsDamage])) return;
        Call(enemy_Damage, undefined, 0, 0, undefined, undefined, undefined);
    }
    if (IsTrue(self[collisionPause])) return;
    self[collisionPause] = kEnemyPause;
    CallMethod(self[viraz_Damage]);
}

// The Capt. Pipt avatar decides the contact: a strike that lands hurts the
// storm; a strike or a hurt shakes the pads.
KWL_EVENT(kwl_Object_oVirazStorm_Collision_oPlayer_CaptPipt) {
    for (auto avatar : With(other)) {
        Val outcome = CallMethod(self[attackOutcome]);
        if (Eq(outcome, 0)) return;
        if (Gt(outcome, 0)) {
            for (auto storm : With(other)) CallMethod(self[viraz_Damage]);
        }
        CallMethod(self[vibrateController]);
    }
}

// Late in the fight, outside cutscenes, every fresh contact costs the Ruzova
// avatar a point.
KWL_EVENT(kwl_Object_oVirazStorm_Collision_oPlayer_Ruzova) {
    Val scene = DirectorScene(*this);
    if (IsTrue(global[g::cutscene]) || Lt(scene, kLateScene)) return;
    for (auto avatar : With(other)) {
        if (IsTrue(self[collisionPause])) return;
        self[collisionPause] = kAvatarPause;
        self[hp] -= 1;
        for (auto director : With(Obj(a::oCutscene_Boss6))) {
            self[healthBar][1][0] = kAvatarBarEmpty - other[hp] * kRuzovaBarStep;
        }
        self[drawFlashes] = 2 * global[g::option_Gameplay_Flashes];
        Call(screenshake_Impact, -4 * self[object_Direction], -4 * Sign(self[speed_V]));
        Call(sfx_Play, Snd(a::kSoundBossHit), 100, 0, undefined, undefined, undefined, undefined, undefined, 1.1);
        CallMethod(self[vibrateController]);
        Call(pause_Target, 1, 0, 0, 10);
    }
}

KWL_EVENT(kwl_Object_oVirazStorm_Other_7) {
    if (Showing(*this, a::kSpriteStormTurn)) {
        Val d = Sign(-self[image_xscale]);
        Call(set_Direction, d, d);
        self[sprite_index] = Spr(a::kSpriteStormFloat);
        self[image_index] = 0;
    } else if (Showing(*this, a::kSpriteStormEnter)) {
        Call(set_Direction, -1, -1);
        self[sprite_index] = Spr(a::kSpriteStormSwoop);
        self[image_index] = 0;
    } else if (Showing(*this, a::kSpriteStormHold)) {
        self[image_index] = self[image_number] - 1;
    } else if (Showing(*this, a::kSpriteStormSwoop) || Showing(*this, a::kSpriteStormSwoopEnd)) {
        self[sprite_index] = Spr(a::kSpriteStormFloat);
        self[image_index] = 0;
    } else if (Showing(*this, a::kSpriteStormRoar) || Showing(*this, a::kSpriteStormHurt)) {
        self[image_index] = 0;
        self[damageLoops] += 1;
        if (Gt(self[damageLoops], kDamageLoops)) self[sprite_index] = Spr(a::kSpriteStormRest);
    } else {
        self[damageLoops] = 0;
    }
}

// Body, mouth and the storm's own sprite; a second pass in white while it flashes.
KWL_EVENT(kwl_Object_oVirazStorm_Draw_0) {
    Val passes = Call(fn::floor, Sign(self[drawFlashes]) + 1);
    for (Val i = 0; Lt(i, passes); i += 1) {
        bool white = Eq(i, 1);
        if (white) Call(fn::gpu_set_fog, true, kWhite, 0, 1);
        Call(fn::draw_sprite_ext, self[bodySprite], self[image_index], self[bodyX], self[bodyY], self[drawSquish_X],
             self[drawSquish_Y], self[image_angle], self[image_blend], 1);
        Call(fn::draw_sprite_ext, self[mouthSprite], self[image_index], self[mouthX], self[mouthY], self[drawSquish_X],
             self[drawSquish_Y], self[image_angle], self[image_blend], 1);
        Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], self[drawOffset_X], self[drawOffset_Y],
             self[drawSquish_X], self[drawSquish_Y], self[image_angle], self[image_blend], 1);
        if (white) Call(fn::gpu_set_fog, false, kWhite, 0, 0);
    }
}
