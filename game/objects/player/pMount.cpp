// The mount parent, pMount: the five rideable mounts inherit its events. An
// instance is a mount nobody rides; a player gets on by dropping onto it
// (the instance is then destroyed and the rider carries the mount's kind),
// and getting off makes a fresh instance. An idle mount drifts on the speed
// it was handed and falls; a mount its rider lost in a hit runs on its own.
#include <initializer_list>

#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

namespace a = game::assets;
using game::assets::kRirar;
using game::assets::kRivaza;
using game::assets::kZiv;
using game::assets::pPlayer;
using game::assets::oWater;
// What stops a mount's vertical movement.
using game::assets::kVerticalStop;
// The mount that swims, and the one that flies.
using game::assets::oVorido;
using game::assets::kZader;
// The achievement of losing a mount below the room.
constexpr int32_t kLostMountAchievement = 24;
constexpr int32_t kStateInWater = 34;
constexpr double kWaterGravity = 0.03375;

// Each kind's running speed (times the running direction, or the sign of the
// current speed when the kind keeps its direction) and sprites.
struct MountKind {
    int32_t object;
    double runSpeed;
    bool keepsSign;       // runs with the sign of its speed, else in its direction d
    int32_t runTurning, runStraight;
    int32_t idleTurning, idleStraight;
    bool fliesWhenRunning;  // no gravity, vertical speed within [-2, 2]
};
const MountKind kKinds[] = {
    {oVorido, 2, false, a::kSpriteVoridoLooseTurning, a::kSpriteVoridoLoose, a::kSpriteVoridoLooseTurning,
     a::kSpriteVoridoLoose, true},
    {kZiv, 2.65, true, a::kSpriteZivLooseTurning, a::kSpriteZivLooseRunning, a::kSpriteZivLooseTurning,
     a::kSpriteZivLooseIdle, false},
    {kRirar, 2, true, a::kSpriteRirarLooseTurning, a::kSpriteRirarLooseRunning, a::kSpriteRirarLooseTurning,
     a::kSpriteRirarLooseIdle, false},
    {kRivaza, 4, true, a::kSpriteRivazaLooseTurning, a::kSpriteRivazaLooseRunning, a::kSpriteRivazaLooseTurning,
     a::kSpriteRivazaLooseTurning, false},
    {kZader, 2, false, a::kSpriteZaderLoose, a::kSpriteZaderLoose, a::kSpriteZaderLoose, a::kSpriteZaderLoose, true},
};

}  // namespace

KWL_EVENT(kwl_Object_pMount_Create_0) {
    EventInherited();
    Call(object_Variables);
    self[ignoreTriggers] = 1;
    self[actorType] = 3;
    self[mountDepth] = 15;
    self[mountMask] = self[sprite_index];
    self[state_MOUNT_ID] = self[object_index];
    self[dismounting] = 0;
    self[isRunning] = 0;
    self[falls] = 1;
    self[maxSpeed_H] = 2.9375;
    self[maxSpeed_V] = 4;
    self[isSpawned] = 1;
    self[collision_Rebounds] = 1;
    self[inherit_Speed_H] = 0;
    self[inherit_Speed_V] = 0;
    self[groundStop] = 0;
    self[image_speed] = IsTrue(global[g::pause_All]) ? 0 : 1;
    self[sX] = 0;
    self[sY] = 0;
}

namespace {

struct MountStep : kwl::Frame {
    void Run();
    bool Idle();
    void Running();
    const MountKind* Kind();

    double gravityScale = 1;
};

const MountKind* MountStep::Kind() {
    Val object = self[object_index];
    for (const MountKind& kind : kKinds) {
        if (Eq(object, Obj(kind.object))) return &kind;
    }
    return nullptr;
}

void MountStep::Run() {
    self[g_Room_WrapH] = global[g::room_Wrap][1];
    self[g_Room_WrapV] = global[g::room_Wrap][2];
    if (IsTrue(global[g::pause_All]) || (IsTrue(self[onMovingPlatform]) && IsTrue(self[pausePlatforms]))) {
        // A mount just knocked off keeps every player safe through the pause.
        if (Eq(self[isRunning], 2)) {
            for (auto each : With(Obj(pPlayer))) {
                if (Lt(self[invincibility], self[invincibility_Window])) {
                    Call(set_Invincibility, self[invincibility_Window]);
                }
            }
        }
        return;
    }
    if (Eq(global[g::timer_Wave_2], 1)) Call(activate_ActorRegion);
    gravityScale = 1;
    if (IsTrue(self[isRunning])) {
        Running();
    } else if (!Idle()) {
        return;
    }
    self[inherit_Speed_H] *= 0.95;
    self[inherit_Speed_V] *= 0.95;
    for (kwl::Var* v : {&dismounting, &buffer_Rebound, &isTurning}) {
        self[*v] = Clamp(self[*v] - 1, 0, 9999);
    }
    Call(set_Direction, Sign(self[image_xscale]));
    Call(squish_Return);
    bool swimmer = Eq(self[object_index], Obj(oVorido));
    if (Eq(self[baseState], kStateInWater)) {
        self[gravity_Strength] = kWaterGravity;
        self[maxSpeed_V] = swimmer ? Val(global[g::gravity]) : Val(1.5);
    } else {
        self[gravity_Strength] = global[g::gravity];
        self[maxSpeed_V] = Eq(self[object_index], Obj(kZader)) ? 0.8 : 3.2;
    }
    Val limitH = self[maxSpeed_H];
    Val pushH = IsTrue(self[isRunning]) ? self[speed_H] + self[inherit_Speed_H] : Val(self[inherit_Speed_H]);
    self[speed_H] = Clamp(pushH, -limitH, limitH);
    Val limitV = self[maxSpeed_V];
    self[speed_V] = Clamp(self[speed_V] + self[inherit_Speed_V] + self[gravity_Strength] * gravityScale,
                         -limitV, limitV);
    self[mask_index] = self[mountMask];
    if (IsTrue(Call(fn::place_meeting, self[x], self[y] + self[speed_V], Obj(kVerticalStop)))) self[speed_V] = 0;
    Call(collision_Actor);
}

// A running mount keeps its kind's speed in its direction, slower while it
// turns; the swimmer runs only in water and the flyer feels no gravity.
void MountStep::Running() {
    self[isRunning] = 1;
    Val d = Sign(self[speed_H]);
    if (Eq(d, 0)) d = self[object_Direction];
    if (Le(self[isTurning], 3)) self[image_xscale] = d;
    const MountKind* kind = Kind();
    if (kind != nullptr) {
        bool turning = IsTrue(self[isTurning]);
        if (kind->object == oVorido) {
            bool inWater = IsTrue(Call(fn::place_meeting, self[x], self[y], Obj(oWater)));
            self[speed_H] = d * kind->runSpeed * (inWater ? 1 : 0);
        } else if (kind->keepsSign) {
            self[speed_H] = Sign(self[speed_H]) * kind->runSpeed;
        } else {
            self[speed_H] = d * kind->runSpeed;
        }
        self[sprite_index] = Spr(turning ? kind->runTurning : kind->runStraight);
        // The swimmer cannot rise out of the water.
        if (kind->object == oVorido && Lt(self[speed_V], 0) &&
            Not(Call(fn::place_meeting, self[x], self[y] - 10, Obj(oWater)))) {
            self[speed_V] = 0;
            self[inherit_Speed_V] = 0;
        }
        if (kind->object == 549) self[image_speed] = Call(imageSpeed_Scale, 1.5);
        if (kind->fliesWhenRunning) {
            self[speed_V] = Clamp(self[speed_V], -2, 2);
            gravityScale = 0;
        }
    }
    if (IsTrue(self[isTurning])) self[speed_H] *= 0.8;
}

// An idle mount shows its idle sprite, stops drifting once grounded for two
// steps and is lost below the kill plane. False when it was lost.
bool MountStep::Idle() {
    const MountKind* kind = Kind();
    if (kind != nullptr) self[sprite_index] = Spr(IsTrue(self[isTurning]) ? kind->idleTurning : kind->idleStraight);
    if (IsTrue(self[onGround])) {
        if (Lt(self[groundStop], 2)) {
            self[groundStop] += 1;
        } else {
            self[inherit_Speed_H] = 0;
        }
    }
    if (Not(self[onGround]) && Gt(self[y], global[g::room_KillPlane])) {
        Call(achievement_Update, kLostMountAchievement);
        Call(object_Destroy);
        return false;
    }
    Val d = Sign(self[inherit_Speed_H]);
    if (Eq(d, 0)) d = self[object_Direction];
    self[image_xscale] = d;
    return true;
}

}  // namespace

KWL_EVENT_FRAME(kwl_Object_pMount_Step_0, MountStep);

// The draw values; also while the game is paused.
KWL_EVENT(kwl_Object_pMount_Step_2) {
    self[drawAlpha] = self[image_alpha] * self[chaos_VISIBILITY];
    self[drawSquish_X] = self[squish_XScale] * self[object_Direction] * global[g::modifier_Chaos_SIZE_X];
    self[drawSquish_Y] = self[squish_YScale] * self[direction_V] * global[g::modifier_Chaos_SIZE_Y];
    Call(set_Rounding);
    self[drawOffset_X] = self[roundX] + self[chaos_JIGGLING_X];
    self[drawOffset_Y] = self[roundY] + self[chaos_JIGGLING_Y];
}

// A touching player is offered the mount, unless it has just been left.
KWL_EVENT(kwl_Object_pMount_Collision_pPlayer) {
    Val mount = self[id];
    if (Not(self[dismounting]) && Not(global[g::pause_All])) {
        for (auto rider : With(other)) Call(player_Mount, mount, Of(mount)[mountDepth]);
    }
}

KWL_EVENT(kwl_Object_pMount_Draw_0) {
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], self[drawOffset_X], self[drawOffset_Y],
         self[drawSquish_X], self[drawSquish_Y], 0, self[image_blend], self[drawAlpha]);
}
