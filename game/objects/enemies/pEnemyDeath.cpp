// The enemy death actor, pEnemyDeath: the body that replaces a defeated
// enemy. On its first step it is launched by the kind of the enemy that died,
// then falls under gravity (damped in water), splashes into water, freezes on
// the last frame of its death animation and removes itself once it leaves
// the view or falls well below it.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

namespace a = game::assets;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

constexpr int kStateWater = 34;
// A body falling faster than this falls at kFallFast.
constexpr double kFallLimit = 4;
constexpr double kFallFast = 5;
// How far below the view's top a body is removed.
constexpr double kBelowView = 270;
// The upward throw of a launch.
constexpr double kThrow = -3.5;
// Water type whose surface makes no splash.
constexpr int kWaterNoSplash = 2;

struct DeathStep : kwl::Frame {
    Val dir;
    void Run();
    void Fly();
    void Launch();
    void RemoveWhenDue(bool due) {
        if (!due) return;
        if (IsTrue(self[destroyDelay])) {
            self[destroyDelay] -= 1;
        } else {
            Call(object_Destroy, undefined, undefined);
        }
    }
    bool Is(const Val& kind, int32_t object) { return Eq(kind, Obj(object)); }
};

}  // namespace

KWL_EVENT(kwl_Object_pEnemyDeath_Create_0) {
    EventInherited();
    // The actor defaults the enemy defaults build on.
    Call(object_Variables);
    Call(enemy_Variables, 1);
    Call(enemy_SpriteSize);
    self[inheritedObject] = -1;
    self[target_Object] = -4;
    self[speed_H] = -1;
    self[speed_V] = -1;
    self[isActive] = -1;
    self[isSpawned] = 1;
    self[isDone] = 0;
    self[falls] = 1;
    self[destroy] = 0;
    self[destroyOnDespawn] = 0;
    self[destroyDelay] = 0;
    if (IsTrue(Call(fn::place_meeting, self[x], self[y], Obj(a::oWater)))) Call(set_State, kStateWater);
    Call(emitter_Create);
    self[effect_HitFlash] = 6;
}

KWL_EVENT_FRAME(kwl_Object_pEnemyDeath_Step_0, DeathStep);
void DeathStep::Run() {
    if (Not(global[g::pause_All])) {
        dir = Sign(self[speed_H]);
        if (IsTrue(self[isActive])) {
            Fly();
        } else {
            Launch();
        }
    }
    // A finished animation stays stopped, paused or not.
    if (IsTrue(self[isDone])) self[image_speed] = Call(imageSpeed_Scale, 0, undefined);
}

void DeathStep::Fly() {
    Val factor = 1;
    if (IsTrue(self[falls])) {
        self[speed_V] = self[speed_V] + global[g::gravity];
        if (Gt(self[speed_V], kFallLimit)) self[speed_V] = kFallFast;
        if (Eq(self[baseState], kStateWater)) {
            self[speed_V] = self[speed_V] * 0.7;
            factor = 0.5;
            if (Not(Call(fn::place_meeting, self[x], self[y], Obj(a::oWater)))) Call(set_State, 0);
        }
    }
    self[x] = self[x] + self[speed_H] * factor;
    self[y] = self[y] + self[speed_V];
    bool due = Not(self[isInView]) || Gt(self[y], global[g::view_Y] + kBelowView) ||
               (IsTrue(self[isDone]) && IsTrue(self[destroyOnDespawn]));
    RemoveWhenDue(due);
}

// The first step: a body outside the stage goes; inside it is thrown by the
// kind of the enemy that died.
void DeathStep::Launch() {
    if (Not(Call(fn::place_meeting, self[x], self[y], Obj(a::oStage)))) {
        RemoveWhenDue(true);
        return;
    }
    Val kind = self[inheritedObject];
    bool thrown = true;
    if (Is(kind, a::kRegeneratorB) || Is(kind, a::kRegenerator)) {
        if (Ne(dir, 0)) Call(set_Direction, dir, dir);
        thrown = false;
    } else if (Is(kind, a::kNoPacifistA) || Is(kind, a::kNoBonusA) || Is(kind, a::kSelfHurting)) {
        if (Is(kind, a::kNoPacifistA)) self[speed_H] = 0;
        self[falls] = 0;
        self[destroyOnDespawn] = 1;
        thrown = false;
    } else if (Is(kind, a::kLoopingWalker)) {
        Val puff = Call(effect, Obj(a::oEffect), Spr(a::kSpriteLoopingWalkerDeath), self[x] + self[object_Direction] * 5,
                        self[y] - 25, self[depth] - 10, undefined, undefined, undefined, undefined);
        for (auto each : With(puff)) Call(set_Direction, other[object_Direction], other[object_Direction]);
        thrown = false;
    } else if (Is(kind, a::oPCorkerDown) || Is(kind, a::oPCorkerSide) || Is(kind, a::oPShooterDown) ||
               Is(kind, a::oPShooterSide)) {
        self[y] = self[y] - 20;
        self[speed_H] = -dir;
        self[speed_V] = kThrow;
        thrown = false;
    } else if (Is(kind, a::kNoBonusC) && Eq(self[regionVariant], 3)) {
        // This one stays where it died.
        self[falls] = 0;
        self[speed_H] = 0;
        self[speed_V] = 0;
        thrown = false;
    }
    if (thrown) {
        self[speed_H] = dir;
        self[speed_V] = kThrow;
    }
    Call(enemy_SpriteSize);
    self[isActive] = 1;
}

// The first touch of a flying body on water other than the still kind
// splashes and puts it in the water state; one not yet launched only takes
// the state.
KWL_EVENT(kwl_Object_pEnemyDeath_Collision_oWater) {
    if (Not(self[isActive])) {
        Call(set_State, kStateWater);
        return;
    }
    Val kind = other[waterType];
    if (Eq(kind, kWaterNoSplash) || Eq(self[baseState], kStateWater) || IsTrue(self[ignoresWater])) return;
    int32_t sprite = Ne(self[speed_H], 0) ? a::kSpriteBodySplashMoving : a::kSpriteSplashSlow;
    Val splash = Call(effect, Obj(a::oEffect), Spr(sprite), self[x] + self[speed_H] * 2, self[y] - 16,
                      Call(fn::layer_get_depth, "Water_Front"_s) + 1, global[g::waterType_Splash][kind], undefined,
                      undefined, undefined);
    Val s = Sign(self[speed_H]);
    if (Eq(s, 0)) s = self[object_Direction];
    Of(splash)[image_xscale] = s;
    Call(sound_Splash, undefined);
    Call(set_State, kStateWater);
}

KWL_EVENT(kwl_Object_pEnemyDeath_Other_7) {
    self[image_speed] = Call(imageSpeed_Scale, 0, undefined);
    self[image_index] = self[image_number] - 1;
    self[isDone] = 1;
    if (IsTrue(self[destroy])) Call(object_Destroy, undefined, undefined);
}

KWL_EVENT(kwl_Object_pEnemyDeath_Other_5) { Call(emitter_Clear); }

KWL_EVENT(kwl_Object_pEnemyDeath_Destroy_0) { Call(emitter_Clear); }

KWL_EVENT(kwl_Object_pEnemyDeath_Draw_0) { Call(drawEvent_EnemyDeath, undefined, undefined); }
