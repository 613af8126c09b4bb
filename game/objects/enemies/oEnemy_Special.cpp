// Enemies with a few events of their own: the salamancer and its platform,
// the gadget contacts of the staunchin, the taptap and the thrill-neck
// cannon, the locodile, the jellibonz hazards and the twister.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

namespace a = game::assets;

Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }
Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// How far an enemy must reach into an attack pillar to strike it: below its
// top edge, and inside each side edge.
constexpr double kPillarDepth = 5;
constexpr double kPillarInset = 10;
// Steps for which a struck pillar ignores further strikes.
constexpr int kPillarPause = 60;

// An enemy (other) striking an attack pillar (self) squarely sets it off.
void StrikePillar(kwl::Frame& f, int32_t ringSound) {
    if (IsTrue(f.self[collisionPause])) return;
    if (!Gt(f.other[bbox_bottom], f.self[bbox_top] + kPillarDepth)) return;
    if (!Gt(f.other[x], f.self[bbox_left] + kPillarInset)) return;
    if (!Lt(f.other[x], f.self[bbox_right] - kPillarInset)) return;
    for (auto enemy : f.With(f.other)) {
        f.Call(effect_Impact_Attack, undefined, undefined, 0);
        f.Call(sfx_Play, Snd(ringSound), 100, 0, 0.8);
    }
    f.self[collisionPause] = kPillarPause;
    f.Call(attackPillar_Activate);
}

}  // namespace

// ---- the salamancer and its platform ----

// Hits never kill it and it never counts among a bonus room's enemies.
KWL_EVENT(kwl_Object_oSalamancer_Create_0) {
    EventInherited();
    global[g::Bonus_Enemies] = global[g::Bonus_Enemies] - 1;
    self[psychicTimer] = 900;
    self[canRandomize] = 0;
}

// Only jumps and ground pounds hit it; the other contacts are deflected.
KWL_EVENT(kwl_Object_oSalamancer_Other_4) {
    EventInherited();
    Call(enemy_SpriteMatrix, undefined);
    Call(enemy_Vulnerabilities, 1, undefined);
    self[canDie] = 0;
    self[canBeAttacked_Front] = 0;
    self[canBeAttacked_Back] = 0;
    self[canBeTurtled] = 0;
    self[deflectsAttacks] = 1;
    self[deflectsIdle] = 1;
    self[deflectsTurtle] = 1;
}

KWL_EVENT(kwl_Object_oSalamancerPlatform_Create_0) {
    EventInherited();
    self[hide] = 0;
}

// The switch's one-shot animations end in their resting sprites; the mask
// always follows the sprite shown.
KWL_EVENT(kwl_Object_oSalamancerPlatform_Other_7) {
    if (Eq(self[sprite_index], Spr(a::kSpritePsychicSwitchOn)) || Eq(self[sprite_index], Spr(a::kSpritePsychicSwitchOnB))) {
        self[sprite_index] = Spr(a::kSpritePsychicRest);
        for (auto platform : With(Obj(a::oInstanceBatcher_Objects))) self[pSound] = -1;
    } else if (Eq(self[sprite_index], Spr(a::kSpritePsychicOff))) {
        self[sprite_index] = Spr(a::kSpritePsychicOffRest);
    }
    self[image_index] = 0;
    self[mask_index] = self[sprite_index];
}

// ---- gadget contacts ----

KWL_EVENT(kwl_Object_oStaunchinFollow_Collision_pPlatform_AttackPillar) {
    for (auto pillar : With(other)) StrikePillar(*this, a::kSoundPillarRingStaunchin);
}

// Only a taptap that a player's hit has set moving strikes pillars.
KWL_EVENT(kwl_Object_oTaptap_Collision_pPlatform_AttackPillar) {
    for (auto pillar : With(other)) {
        if (!Eq(other[isActive], 9999)) continue;
        StrikePillar(*this, a::kSoundPillarRingTaptap);
    }
}

// A moving taptap collects what it passes through for the player credited
// with it; a collectible already sounding only has its alarm brought on.
KWL_EVENT(kwl_Object_oTaptap_Collision_pCollectible) {
    for (auto collectible : With(other)) {
        if (IsTrue(self[soundPlayed])) {
            self[alarm][0] = 1;
        } else if (Eq(other[isActive], 9999)) {
            Call(collision_Collectible, other[baseObject], other[id]);
        }
    }
}

// A thrill-neck cannon enemy ready for a cannon climbs into the one it
// touches and waits there for a cannon's fire count and a half.
KWL_EVENT(kwl_Object_oThrillNeckCannon_Collision_pCannon) {
    if (!Eq(self[pause_Action2], 9999) || !Eq(self[state_CANNON_ID], -4)) return;
    self[state_CANNON_ID] = other[id];
    self[pause_Action] = other[fire_Countdown_Window] * 1.5;
    self[pause_Action2] = 0;
    Call(sfx_Play, Snd(a::kSoundCannonEnter), 90, 0, 0.7);
    for (auto cannon : With(other)) Call(squish_Set, 1.25, 1.25);
}

// ---- the locodile ----

// Its floating constants follow its jump speed: out of water it sinks, in
// water it rises.
KWL_EVENT(kwl_Object_oLocodile_Create_0) {
    EventInherited();
    self[collisionTarget] = -1;
    self[blinkTimer] = IRandomRange(300, 480);
    self[soundFlag] = 0;
    self[isUnlocked] = 1;
    self[vSpeed_Min] = self[speed_Jump] * 0.25;
    self[vSpeed_Max] = -self[speed_Jump] * 2;
    self[gravityStrength_Normal] = -self[speed_Jump] * 0.025;
    self[gravityStrength_Swim] = self[speed_Jump] * 0.035;
}

// A player (or a thrown partner) landing on it at speed pushes it down.
KWL_EVENT(kwl_Object_oLocodile_Collision_pPlayer) {
    double bounce = 0;
    for (auto landing : With(other)) {
        bool thrown = IsTrue(self[isTurtle]) && IsTrue(Of(self[otherPlayer])[substate_THROW_PLAYER]);
        if (!IsTrue(self[isPlayer]) && !thrown) continue;
        if (!Ge(self[speed_V], 2)) continue;
        bounce = Eq(self[baseState], 21) ? 0.2 * 1.5 : 0.2;
    }
    if (bounce <= 0) return;
    if (Gt(self[speed_V], bounce)) {
        self[speed_V] = self[speed_V] + bounce;
    } else {
        self[speed_V] = bounce;
    }
    self[collisionPause] = self[collisionPause_Window];
}

KWL_EVENT(kwl_Object_oLocodile_Other_7) {
    if (Not(self[isActive])) self[sprite_index] = Spr(a::kSpriteLocodile);
}

// ---- the jellibonz ----

namespace {

// Each look's four sprites, consecutive: spawn-in, spawn-out, inactive,
// active.
struct BonzLook {
    int32_t object, firstSprite;
};
const BonzLook kBonzLooks[] = {
    {a::oJellibonz, a::kSpriteJellibonzA}, {a::kJellibonzB, a::kSpriteJellibonzB}, {a::kJellibonzC, a::kSpriteJellibonzC},
    {a::kJellibonzD, a::kSpriteJellibonzD}, {a::kJellibonzE, a::kSpriteJellibonzE},
};

}  // namespace

// The instances at or in front of the front objects' layer form one group of
// the cycle, those behind it the other.
KWL_EVENT(kwl_Object_oJellibonz_Create_0) {
    EventInherited();
    Call(object_Variables);
    self[hide] = 0;
    self[bonzCycle] = Val(Le(self[depth], global[g::layer_Objects_Front]));
    self[isBonz] = 1;
    self[hazardSFX] = Snd(a::kSoundJellibonz);
    self[canRandomize] = 1;
    for (const BonzLook& look : kBonzLooks) {
        if (!Eq(self[object_index], Obj(look.object))) continue;
        self[activeSprite] = Spr(look.firstSprite + 3);
        self[inactiveSprite] = Spr(look.firstSprite + 2);
        self[spawnInSprite] = Spr(look.firstSprite);
        self[spawnOutSprite] = Spr(look.firstSprite + 1);
    }
}

KWL_EVENT(kwl_Object_oJellibonz_Other_7) {
    if (Eq(self[sprite_index], self[spawnInSprite])) {
        self[sprite_index] = self[activeSprite];
        Call(effect_Bubble, self[x], self[y], -5, 5, undefined, IRandomRange(-1, 1), Spr(a::kSpriteBubble));
        self[isActive] = 1;
    } else if (Eq(self[sprite_index], self[spawnOutSprite])) {
        self[sprite_index] = self[inactiveSprite];
        Call(effect_Bubble, self[x], self[y], -5, 5, undefined, undefined, Spr(a::kSpriteBubble));
    }
}

// ---- the twister ----

namespace {

// The caught player's band just above the room's bottom edge: its lowest
// position is this far above the edge, its highest this far above that.
constexpr double kTwisterBandBottom = 55;
constexpr double kTwisterBandHeight = 20;
// How close an instance must be for the twister to draw it in, and how far
// it moves each step.
constexpr double kTwisterPullRange = 10;
constexpr double kTwisterPullStep = 0.5;

}  // namespace

// The wind loop plays from creation for the twister's whole life.
KWL_EVENT(kwl_Object_oTwister_Create_0) {
    Call(object_Variables);
    Call(emitter_Create);
    self[gain1] = 0.9;
    self[sfx_Action] = Call(sfx_Play, Snd(a::kSoundTwisterWind), 100, 1, self[gain1], undefined, undefined, undefined,
                            undefined, 0.6);
    self[isActive] = 0;
    self[ignorePlayer] = 0;
    self[rHB] = self[room_height] - kTwisterBandBottom;
    self[rHT] = self[rHB] - kTwisterBandHeight;
    self[push_H] = -2.9;
}

// The loop is heard only while the twister shows; nearby drawn-in instances
// drift to its centre unless everything is paused.
KWL_EVENT(kwl_Object_oTwister_Step_0) {
    Call(emitter_Position);
    Val shown = Gt(self[image_alpha], 0) ? 1 : 0;
    // When the wind loop could not be started (the sound play gives -1) there
    // is no voice to set, and setting one would be reported as a runtime
    // error every frame: only a live voice is set.
    if (IsTrue(Call(fn::audio_exists, self[sfx_Action]))) {
        Call(fn::audio_sound_gain, self[sfx_Action], self[gain1] * Call(sfxMasterVolume) * shown, 0);
    }
    if (IsTrue(global[g::pause_All])) return;
    for (auto drawn : With(Obj(a::kTwisterDrawnIn))) {
        if (!Lt(Call(fn::distance_to_object, other[id]), kTwisterPullRange)) continue;
        self[x] = self[x] + Sign(other[x] - self[x]) * kTwisterPullStep;
    }
}

// A caught player is blown along and held in the band; a partner only while
// its player throws it, without the sound or a change of state.
KWL_EVENT(kwl_Object_oTwister_Collision_pPlayer) {
    if (IsTrue(self[ignorePlayer])) return;
    for (auto caught : With(other)) {
        bool thrown = IsTrue(self[isCompanion]) && IsTrue(Of(self[otherPlayer])[substate_THROW_PLAYER]);
        if (!IsTrue(self[isPlayer]) && !thrown) continue;
        if (IsTrue(self[isPlayer]) && Eq(self[collisionPause2], 0)) {
            Call(sfx_Play, Snd(a::kSoundTwisterCatch), 90, 0, 1);
            Call(sound_Damage, 0);
            self[collisionPause2] = 9999;
        }
        if (IsTrue(self[isCompanion])) {
            self[speed_H] = other[push_H];
        } else {
            Call(reset_Walk);
            self[accel_Deflect] = other[push_H];
            Call(set_State, 16);
        }
        if (Lt(self[y], other[rHT])) self[y] = other[rHT];
        if (Gt(self[y], other[rHB])) self[y] = other[rHB];
        self[speed_V] = -1;
    }
}

// A rope bridge it touches bursts: its planks go, it rises and breaks apart.
KWL_EVENT(kwl_Object_oTwister_Collision_oOneWay_T_RopeBridge) {
    for (auto bridge : With(other)) {
        Val planks = self[child];
        for (auto plank : With(planks)) Call(fn::instance_destroy);
        self[y] = self[y] - 10;
        Call(effect_Crate_Explode);
        Call(fn::instance_destroy);
    }
    for (auto stage : With(Obj(a::oStage))) {
        Call(sfx_Play, Snd(a::kSoundTwisterBridge), 90, 0, 0.2, undefined, undefined, undefined, 1);
    }
    Call(screenshake_Impact, 1.45, IRandomRange(-2, 2));
}

// An enemy shot flying into it takes a hit from itself, which a pacifist run
// does not count.
KWL_EVENT(kwl_Object_oTwister_Collision_pProjectile) {
    for (auto shot : With(other)) Call(enemy_Damage, self[id], 0);
}

KWL_EVENT(kwl_Object_oTwister_Destroy_0) { Call(sfxAction_Stop); }
KWL_EVENT(kwl_Object_oTwister_Other_5) { Call(sfxAction_Stop); }
