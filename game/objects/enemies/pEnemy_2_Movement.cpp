// The movement parent, pEnemy_2_Movement, and the ten movement-pattern
// parents below it. The movement parent decides what the end of an enemy's
// animation means; each pattern parent writes its pattern's movement settings
// at room start (the dropping, flying and swooping ones also set the flying
// depth shortly after creation).
#include <initializer_list>

#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

namespace a = game::assets;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// Frames after creation at which a flying enemy takes its drawing depth.
constexpr int kFlyingDepthDelay = 5;

bool IsAny(const Val& base, std::initializer_list<int32_t> objects) {
    for (int32_t object : objects) {
        if (Eq(base, Obj(object))) return true;
    }
    return false;
}

// Creation of the dropping, flying and swooping parents: the enemy parent's
// Create, then the flying depth five frames on.
void FlyingCreate(kwl::Frame& frame) {
    frame.EventInherited();
    frame.self[alarm][10] = kFlyingDepthDelay;
}

}  // namespace

// ---- the movement parent ----

KWL_EVENT(kwl_Object_pEnemy_2_Movement_Other_7) {
    if (IsTrue(global[g::pause_All])) {
        self[image_speed] = Call(imageSpeed_Scale, 0, undefined);
        self[image_index] = self[image_number] - 1;
        return;
    }
    Val base = self[baseObject];
    if (IsAny(base, {a::kEdgeCharger, a::kAlternatingCharger, a::kBehindWaterActor})) {
        // The attack ends with its animation.
        if (IsTrue(self[isAttacking])) self[isAttacking] = 2;
    } else if (IsAny(base, {a::kEnemyHeavy})) {
        if (Not(self[sprite_Loop])) return;
        if (IsTrue(self[isAttacking])) self[image_index] = 2;
        if (Not(self[isSleeping])) {
            if (Gt(self[pause_Action3], 10)) self[pause_Action3] = 0;
            self[pause_Action3] = self[pause_Action3] + IRandomRange(1, 3);
        }
    } else if (IsAny(base, {a::kDamagingShooterB, a::oPCorkerDown, a::oPCorkerSide, a::oPShooterDown, a::oPShooterSide})) {
        self[pause_Action3] = 0;
        Call(enemy_Sprite);
    } else if (IsAny(base, {a::kRegionEnemyA})) {
        if (IsTrue(self[regionTransition])) {
            self[regionTransition] = 0;
            self[sfx_Action] = -1;
        }
    } else if (IsAny(base, {a::kPsychic})) {
        // A one-shot animation steps the activation: 1 to 2, 3 to 0.
        if (IsTrue(self[sprite_Loop])) return;
        if (Eq(self[isActive], 1)) {
            self[isActive] = 2;
        } else if (Eq(self[isActive], 3)) {
            self[isActive] = 0;
        }
    } else if (Not(self[sprite_Loop])) {
        self[image_speed] = Call(imageSpeed_Scale, 0, undefined);
        self[image_index] = self[image_number] - 1;
    }
}

// ---- the pattern parents ----

KWL_EVENT(kwl_Object_pEnemy_3_Dropping_Create_0) { FlyingCreate(*this); }
KWL_EVENT(kwl_Object_pEnemy_3_Flying_Create_0) { FlyingCreate(*this); }
KWL_EVENT(kwl_Object_pEnemy_3_Swooping_Create_0) { FlyingCreate(*this); }

// Room Start of each pattern: its movement settings through enemy_Movement
// (custom, notLoaded, actionWindow, landingInvert, canHover, direction,
// distance, pattern, powerJump, speed, dealsDamage, waitUntilInView).
KWL_EVENT(kwl_Object_pEnemy_3_AttackJump_Other_4) {
    Call(enemy_Movement, 0, 1, 60, 1, 0, 0, 0, 0, -5.5, 2.25, self[saved_DealsDamage], undefined);
}

KWL_EVENT(kwl_Object_pEnemy_3_Dropping_Other_4) {
    self[petals] = -1;
    Call(enemy_Movement, 0, 1, 30, 0, self[saved_canHover], ""_s, 120, 3, 0.75, 0, self[saved_DealsDamage], undefined);
}

KWL_EVENT(kwl_Object_pEnemy_3_Flying_Other_4) {
    Call(enemy_Movement, 0, 1, 0, 0, self[saved_canHover], ""_s, 0, 0, 0, 0, self[saved_DealsDamage], undefined);
}

KWL_EVENT(kwl_Object_pEnemy_3_Mimic_Other_4) {
    Call(enemy_Movement, 0, 1, 0, 0, 0, 0, 0, 4, -4.7, 0, self[saved_DealsDamage], undefined);
}

KWL_EVENT(kwl_Object_pEnemy_3_Shooting_Other_4) {
    Call(enemy_Movement, 0, 1, 90, 1, 0, 1, 0, 0, 0, 1, self[saved_DealsDamage], undefined);
}

KWL_EVENT(kwl_Object_pEnemy_3_Stalking_Other_4) {
    Call(enemy_Movement, 0, 1, 0, 0, 0, 0, 0, 5, 0, 2, self[saved_DealsDamage], undefined);
}

KWL_EVENT(kwl_Object_pEnemy_3_Static_Other_4) {
    Call(enemy_Movement, 0, 1, 0, 0, self[saved_canHover], ""_s, 0, -1, 0, 0, self[saved_DealsDamage], undefined);
}

KWL_EVENT(kwl_Object_pEnemy_3_Swooping_Other_4) {
    Call(enemy_Movement, 0, 1, 0, 0, 0, 0, 70, -1, 0, 3, self[saved_DealsDamage], undefined);
}

// The jumpers by base object; one not listed keeps what its creation gave.
KWL_EVENT(kwl_Object_pEnemy_3_Jumping_Other_4) {
    Val base = self[baseObject];
    if (IsAny(base, {a::kStillSpriteEnemy})) {
        Call(enemy_Movement, 0, 1, 30, 0, 0, 0, 0, 0, 0, 0, self[saved_DealsDamage], undefined);
    } else if (IsAny(base, {a::kChosenJumperA, a::kChosenJumperB})) {
        Call(enemy_Movement, 0, 1, 30, 0, 0, 0, 0, 0, -6.5, 0, self[saved_DealsDamage], undefined);
    } else if (IsAny(base, {a::kStackingJumper})) {
        Call(enemy_Movement, 0, 1, 90, 0, 0, 0, 0, 0, -4.5, 0, self[saved_DealsDamage], undefined);
    }
}

// The walkers by the base of their own object; most check for ledges and
// every one but the harmless kind deals damage.
KWL_EVENT(kwl_Object_pEnemy_3_Walking_Other_4) {
    Val base = Call(object_BaseVariant);
    if (IsAny(base, {a::kIceWalkerA, a::kIceWalkerB})) {
        self[ledgeChecks] = 1;
        Call(enemy_Movement, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, undefined);
    } else if (IsAny(base, {a::kDoubleClang})) {
        self[ledgeChecks] = 1;
        Call(enemy_Movement, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0.75, 1, undefined);
    } else if (IsAny(base, {a::kLoopingWalker})) {
        self[ledgeChecks] = 1;
        Call(enemy_Movement, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1.5, 1, undefined);
    } else if (IsAny(base, {a::kTrackReplacement, a::kAccessoryJumperA, a::kAccessoryJumperB})) {
        Call(enemy_Movement, 0, 1, 9, 0, 0, 0, 0, 0, 0, 1.5, 1, undefined);
    } else if (IsAny(base, {a::kEnemyNoSplash})) {
        self[saved_DealsDamage] = 0;
        Call(enemy_Movement, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1.5, self[saved_DealsDamage], undefined);
    } else if (IsAny(base, {a::kKnockable})) {
        self[ledgeChecks] = 1;
        Call(enemy_Movement, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0.75, 1, undefined);
    }
}
