// Markers that configure the enemies they lie on, and the enemies built
// around them: the attribute markers (warning sign, balloons, bee
// accessories) and the balloon they hang on an enemy, the alter-enemy
// marker, the ekkobra's head and petals markers, and the grabbing enemy with
// its front hand.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

namespace a = game::assets;

Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// A balloon hangs this far behind its enemy (in the enemy's facing) and
// this far above it.
constexpr double kBalloonBehind = 4.5;
constexpr double kBalloonAbove = 20;
// A released balloon speeds up by this much each step up to this speed.
constexpr double kBalloonLift = 0.1;
constexpr double kBalloonRise = -1.5;

void BalloonMarker(kwl::Frame& f, int colour) {
    f.EventInherited();
    f.self[mask_index] = Spr(a::kSpriteBalloonMarkerMask);
    if (colour >= 0) f.self[regionVariant] = colour;
}

void BeeMarker(kwl::Frame& f) {
    f.EventInherited();
    f.self[mask_index] = Spr(a::kSpriteBeeMarkerMask);
}

// A marker's number by its own object; any other object takes the highest.
int MarkerNumber(const Val& object, const int32_t* objects, int count) {
    for (int i = 0; i < count; ++i) {
        if (Eq(object, Obj(objects[i]))) return i + 1;
    }
    return count;
}

}  // namespace

// ---- attribute markers ----

KWL_EVENT(kwl_Object_oAttribute_BalloonMouse_Beware_Create_0) { BalloonMarker(*this, -1); }
KWL_EVENT(kwl_Object_oAttribute_BalloonMouse_Blue_Create_0) { BalloonMarker(*this, 0); }
KWL_EVENT(kwl_Object_oAttribute_BalloonMouse_Green_Create_0) { BalloonMarker(*this, 1); }
KWL_EVENT(kwl_Object_oAttribute_BalloonMouse_Purple_Create_0) { BalloonMarker(*this, 2); }
KWL_EVENT(kwl_Object_oAttribute_BalloonMouse_Red_Create_0) { BalloonMarker(*this, 3); }
KWL_EVENT(kwl_Object_oAttribute_BalloonMouse_Yellow_Create_0) { BalloonMarker(*this, 4); }
KWL_EVENT(kwl_Object_oAttribute_Bee_Bucket_Create_0) { BeeMarker(*this); }
KWL_EVENT(kwl_Object_oAttribute_Bee_Flag_Create_0) { BeeMarker(*this); }
KWL_EVENT(kwl_Object_oAttribute_Bee_Helmet_Create_0) { BeeMarker(*this); }
KWL_EVENT(kwl_Object_oAttribute_Bee_Lance_Create_0) { BeeMarker(*this); }
KWL_EVENT(kwl_Object_oAttribute_Bee_Shield_Create_0) { BeeMarker(*this); }

// ---- the balloon ----

// Harmless, uncounted, and not hovering.
KWL_EVENT(kwl_Object_oBalloon_Create_0) {
    EventInherited();
    global[g::Bonus_Enemies] = global[g::Bonus_Enemies] - 1;
    Call(enemy_SpriteMatrix, undefined);
    Call(enemy_Vulnerabilities, 1, undefined);
    self[saved_DealsDamage] = 0;
    self[dealsDamage] = 0;
    self[regionVariant] = 3;
    self[trackTarget] = -4;
    self[beware] = 0;
    Call(hover_Start, undefined, -1, 1);
}

// Linked, it hangs over its enemy; released, it floats up when its enemy was
// in play and goes at once otherwise.
KWL_EVENT(kwl_Object_oBalloon_Step_0) {
    EventInherited();
    if (!Eq(self[trackTarget], -4)) {
        for (auto enemy : With(self[trackTarget])) {
            other[image_xscale] = self[image_xscale];
            other[object_Direction] = self[object_Direction];
            other[beware] = self[beware];
            other[speed_H] = 0;
            other[speed_V] = 0;
            other[origin_Direction] = self[origin_Direction];
            other[x] = self[x] - kBalloonBehind * self[object_Direction];
            other[y] = self[y] - kBalloonAbove;
            other[visualOffset_X] = self[visualOffset_X];
            other[visualOffset_Y] = self[visualOffset_Y];
            other[origin_X] = self[origin_X] - kBalloonBehind * self[object_Direction];
            other[origin_Y] = self[origin_Y] - kBalloonAbove;
            other[isSpawned] = self[isSpawned];
            other[multiplayerBuff] = self[multiplayerBuff];
            other[depth] = self[depth] - 10;
        }
        return;
    }
    if (IsTrue(self[isSpawned])) {
        if (Gt(self[speed_V], kBalloonRise)) self[speed_V] = self[speed_V] - kBalloonLift;
    } else {
        Call(object_Destroy, undefined, undefined);
    }
}

// ---- the alter-enemy marker ----

KWL_EVENT(kwl_Object_oAlterEnemy_Create_0) {
    self[dontDestroy] = 0;
    self[enemyActivated] = 0;
    self[target_Object] = -4;
    self[action] = ""_s;
    self[xx] = undefined;
    self[yy] = undefined;
    self[move_Speed] = 0;
    self[noSnap] = undefined;
}

// A player's touch alters the marker's target, while it exists.
KWL_EVENT(kwl_Object_oAlterEnemy_Collision_pPlayer) {
    if (IsTrue(self[enemyActivated])) return;
    if (Not(Call(fn::instance_exists, self[target_Object]))) return;
    for (auto target : With(self[target_Object])) Call(enemy_Alter);
}

// In enemy mode, the enemy touching it is altered.
KWL_EVENT(kwl_Object_oAlterEnemy_Collision_pEnemy_1_Collision) {
    if (Not(self[enemyActivated])) return;
    for (auto enemy : With(other)) Call(enemy_Alter);
}

// ---- the ekkobra ----

KWL_EVENT(kwl_Object_oEkkobra_Head_Create_0) {
    const int32_t heads[] = {a::kEkkobraHead1, a::kEkkobraHead2, a::kEkkobraHead3};
    self[col] = MarkerNumber(self[object_index], heads, 3);
}

KWL_EVENT(kwl_Object_oEkkobra_Petals_Create_0) {
    const int32_t petals_[] = {a::kEkkobraPetals1, a::kEkkobraPetals2, a::kEkkobraPetals3, a::kEkkobraPetals4,
                               a::kEkkobraPetals5};
    self[col] = MarkerNumber(self[object_index], petals_, 5);
}

KWL_EVENT(kwl_Object_oEkkobra_Step_0) { EventInherited(); }

// Its petals and colour come from the markers over it, which go once read.
KWL_EVENT(kwl_Object_oEkkobra_Other_4) {
    EventInherited();
    Call(enemy_SpriteMatrix, undefined);
    Call(enemy_Vulnerabilities, 1, undefined);
    self[canBeAttacked_Front] = 0;
    self[deflectsTurtle] = 1;
    Val enemy = self[id];
    self[petals] = 0;
    if (IsTrue(Call(fn::instance_exists, Obj(a::oEkkobra_Petals)))) {
        for (auto marker : With(Obj(a::oEkkobra_Petals))) {
            if (Not(Call(fn::place_meeting, self[x], self[y], enemy))) continue;
            Of(enemy)[petals] = self[col];
            Call(fn::instance_destroy);
        }
    }
    if (IsTrue(Call(fn::instance_exists, Obj(a::oEkkobra_Head)))) {
        for (auto marker : With(Obj(a::oEkkobra_Head))) {
            if (Not(Call(fn::place_meeting, self[x], self[y], enemy))) continue;
            Of(enemy)[regionVariant] = self[col] - 1;
            Call(fn::instance_destroy);
        }
    }
}

// ---- the grabbing enemy and its front hand ----

// It never dies and never counts among a bonus room's enemies. Its hover
// strength is there before the enemy parent's creation, which runs the Room
// Start (reading it) for a grabbing enemy made during play.
KWL_EVENT(kwl_Object_oGrabba_Create_0) {
    self[hoverStrength] = 0.1;
    EventInherited();
    global[g::Bonus_Enemies] = global[g::Bonus_Enemies] - 1;
    self[noSnap] = 0;
    self[ceilingGrab] = 0;
    self[isDrop] = 0;
    self[isDrop_Timer] = 0;
    self[dropTimer] = 36;
    self[isFall] = 0;
    self[isThrow] = 0;
    self[isThrow_Timer] = 0;
    self[isThrowing] = 0;
    self[isTurning] = 0;
    self[hoverStrength] = 0.1;
    self[last_Y] = self[y];
    self[canDie] = 0;
    self[soundLoops] = 1;
    self[frontHand] = -1;
}

KWL_EVENT(kwl_Object_oGrabba_Other_4) {
    self[saved_canHover] = 1;
    self[saved_DealsDamage] = 0;
    EventInherited();
    Call(hover_Start, self[hoverStrength], undefined, undefined);
    Call(enemy_SpriteMatrix, undefined);
    self[frontHand] = Call(fn::instance_create_depth, self[x], self[y], global[g::layer_Objects_Front] + 50,
                           Obj(a::oGrabba_FrontHand));
    Val enemy = self[id];
    for (auto hand : With(self[frontHand])) self[parent] = enemy;
}

// The hand shows only while its enemy is in play and holding (state 19).
KWL_EVENT(kwl_Object_oGrabba_Step_2) {
    if (IsTrue(self[frontHand])) {
        Val shown = Val(IsTrue(self[isSpawned]) && Eq(self[baseState], 19));
        Of(self[frontHand])[visible] = shown;
    }
    self[last_Y] = self[y];
}

KWL_EVENT(kwl_Object_oGrabba_Collision_pPlayer) {
    if (IsTrue(global[g::mothMode][0])) return;
    if (IsTrue(global[g::pause_Player])) return;
    if (IsTrue(self[isSpawned]) && !Eq(other[baseState], 40) && Not(global[g::player_Warping])) {
        Call(collision_Hook);
    } else {
        Call(set_State, 0);
    }
}

KWL_EVENT(kwl_Object_oGrabba_Other_7) {
    if (IsTrue(self[isThrowing])) self[isThrowing] = 0;
}

KWL_EVENT(kwl_Object_oGrabba_Draw_0) { Call(fn::draw_self); }

KWL_EVENT(kwl_Object_oGrabba_FrontHand_Create_0) { self[parent] = -1; }

KWL_EVENT(kwl_Object_oGrabba_FrontHand_Step_2) {
    if (Eq(self[parent], -1) || Not(Call(fn::instance_exists, self[parent]))) return;
    self[x] = Of(self[parent])[x];
    self[y] = Of(self[parent])[y];
    self[image_index] = Of(self[parent])[image_index];
    self[image_xscale] = Of(self[parent])[image_xscale];
    self[image_yscale] = Of(self[parent])[image_yscale];
}

KWL_EVENT(kwl_Object_oGrabba_FrontHand_Draw_0) { Call(fn::draw_self); }
