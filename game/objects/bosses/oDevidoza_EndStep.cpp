// The octopus boss's end step: it wakes only with a player nearby, keeps its
// sounds, squash and hover, raises or lowers its two tentacles, runs its
// intro or outro stage or its fight, places and poses the tentacles beside
// it, and leaves once it has sunk out of the room.
#include "game/objects/bosses/oDevidoza.h"

namespace devidoza {

namespace {

// A player must be nearer than this, horizontally, for the boss to act.
constexpr double kWakeDistance = 320;
constexpr double kFar = 9999;
// How far below their top the tentacles sink: normally, and while the boss
// dives down.
constexpr double kTentacleDrop = 45;
constexpr double kTentacleDiveDrop = 95;
// Steps into a dive at which the boss is at the bottom.
constexpr double kDiveBottom = 60;
// The first stage of the outro, and the stage in which the boss sinks away.
constexpr double kOutro = 100;
constexpr double kSinking = 105;
// Margins below the room at which the camera lets go and the boss leaves.
constexpr double kUnlockMargin = 15;
constexpr double kLeaveMargin = 20;
// Where the tentacles stand beside the boss, and their depth around it.
constexpr double kFirstTentacleOffset = 25;
constexpr double kSecondTentacleOffset = 20;
constexpr double kTentacleDepth = 5;
// The second tentacle's animation runs a little faster so the two never
// move in step.
constexpr double kSecondTentacleSpeed = 1.05;
// Fight poses.
constexpr double kPoseHurt = 1;

const int32_t kTentacles[] = {kFirstTentacle, kSecondTentacle};

}  // namespace

void EndStep::Run() {
    if (Not(self[isSpawned])) return;
    if (!PlayerNear()) return;
    self[pause_Frames] = 0;
    if (IsTrue(global[g::pause_Enemies])) return;
    Call(emitter_Position);
    Call(squish_Return, 0, 0, 0.01);
    if (IsTrue(self[canHover])) Call(hover_Update, 0);
    TentacleLevel();
    m_factor = IsTrue(self[isAngry]) ? 2 : 1;
    MoveTentacles();
    if (Ne(self[isCutscene_Cinematic], 0)) {
        Stages();
    } else {
        Fight();
    }
    PlaceTentacles();
    TentacleSprites();
    Exit();
}

// Horizontal distance only: a player far above or below still wakes it.
bool EndStep::PlayerNear() {
    Val nearest = kFar;
    Val bossX = self[x];
    Val bossY = self[y];
    for (auto player : With(Obj(a::pPlayer))) {
        nearest = Min(nearest, Call(fn::point_distance, bossX, bossY, self[x], bossY));
    }
    return Lt(nearest, kWakeDistance);
}

// The tentacles stand up while the boss shoots, is angry once, faces a
// swimmer, or comes up from a dive; otherwise they sink, further while it
// dives down. Their direction changes only when the requested level does.
void EndStep::TentacleLevel() {
    Val remembered = self[vAlign_Tentacles];
    m_limit = kTentacleDrop;
    bool alignable = Lt(self[isCutscene_Cinematic], kOutro);
    bool diving = IsTrue(self[isDiving]);
    bool up = diving ? Ge(self[diveDistance], kDiveBottom)
                     : IsTrue(self[pSwimming]) || Eq(self[isAngry], 1) || IsTrue(self[canShoot]);
    if (alignable && up) {
        self[vAlign_Tentacles] = self[origin_Y];
    } else {
        self[vAlign_Tentacles] = self[origin_Y] + self[object_Height];
        if (diving && Lt(self[diveDistance], kDiveBottom)) m_limit = kTentacleDiveDrop;
    }
    Val direction = 0;
    if (Ne(self[vAlign_Tentacles], remembered)) {
        direction = Sign(self[vAlign_Tentacles] - (self[origin_Y] + 1));
    }
    if (Ne(direction, 0)) self[vDirection_Tentacles] = direction;
    m_direction = self[vDirection_Tentacles];
    m_distance = self[vDistance_Tentacles];
}

// Both tentacles move from the same copied distance, so the boss's distance
// changes by what one tentacle moved.
void EndStep::MoveTentacles() {
    for (int32_t tentacleId : kTentacles) {
        if (Not(Call(fn::instance_exists, Inst(tentacleId)))) continue;
        for (auto tentacle : With(Inst(tentacleId))) {
            self[isSpawned] = 1;
            self[isInView] = 1;
            self[spriteControlled] = 1;
            self[pause_Frames] = 0;
            self[dealsDamage] = 0;
            if (Gt(m_direction, 0) && Lt(m_distance, m_limit)) {
                self[y] += 1.5 * m_factor;
                other[vDistance_Tentacles] += 0.75 * m_factor;
            }
            if (Lt(m_direction, 0) && IsTrue(m_distance)) {
                self[y] -= 2;
                other[vDistance_Tentacles] -= 1;
            }
        }
    }
}

void EndStep::PlaceTentacles() {
    Val bossX = self[x];
    Val facing = self[object_Direction];
    Val bossDepth = self[depth];
    for (auto first : With(Inst(kFirstTentacle))) {
        self[x] = bossX - kFirstTentacleOffset * facing;
        self[object_Direction] = facing;
        self[depth] = bossDepth - kTentacleDepth;
    }
    for (auto second : With(Inst(kSecondTentacle))) {
        self[x] = bossX + kSecondTentacleOffset * facing;
        self[object_Direction] = facing;
        self[depth] = bossDepth + kTentacleDepth;
        self[image_speed] = Call(imageSpeed_Scale, kSecondTentacleSpeed);
    }
}

// Inside each tentacle, other is the boss.
void EndStep::TentacleSprites() {
    for (int32_t tentacleId : kTentacles) {
        for (auto tentacle : With(Inst(tentacleId))) {
            self[sprite_Loop] = 1;
            Val stage = other[isCutscene_Cinematic];
            if (Eq(stage, 0)) {
                if (Eq(other[spritePose], kPoseHurt)) {
                    self[sprite_index] = Spr(a::kSpriteTentacleHurt);
                } else if (IsTrue(other[isAngry])) {
                    self[sprite_index] = Spr(a::kSpriteTentacleAngry);
                } else {
                    self[sprite_index] = Spr(a::kSpriteTentacleRest);
                }
            } else if (Ge(stage, 10) && Le(stage, 13)) {
                self[sprite_index] = Spr(a::kSpriteTentacleHidden);
            } else if (Eq(stage, 14)) {
                if (Not(other[pause_Action]) && Not(self[poseChange])) {
                    self[sprite_index] = Spr(a::kSpriteTentacleStrikeStart);
                    self[image_index] = 0;
                    self[poseChange] = 1;
                }
            } else if (Eq(stage, 15)) {
                if (Ge(self[poseChange], 3) || Eq(self[id], kSecondTentacle)) {
                    self[sprite_index] = Spr(a::kSpriteTentacleRest);
                }
            } else {
                self[sprite_index] = Spr(a::kSpriteTentacleRest);
            }
        }
    }
}

// Once sunk below the room the camera snaps to the first player and lets
// go; a little further down the cinematic ends, the music is told, and the
// boss takes its tentacles and the hit's aftermath with it.
void EndStep::Exit() {
    if (Lt(self[isCutscene_Cinematic], kSinking)) return;
    if (Not(Gt(self[bbox_top], self[room_height] + kUnlockMargin))) return;
    for (auto player : With(Obj(a::pPlayer))) {
        if (Not(self[isPlayer])) continue;
        Val px = self[x];
        Val py = self[y];
        for (auto camera : With(Obj(a::oCamera))) {
            self[snapX] = px;
            self[snapY] = py;
        }
        break;
    }
    Call(camera_Unlock);
    if (Not(Gt(self[bbox_top], self[room_height] + kLeaveMargin))) return;
    Call(cutscene, 1, 0);
    for (auto music : With(Obj(a::oMusic))) self[alarm][0] = 1;
    if (IsTrue(Call(fn::instance_exists, Obj(a::kBossHitAftermath)))) {
        Call(fn::instance_destroy, Obj(a::kBossHitAftermath));
    }
    for (int32_t tentacleId : kTentacles) {
        if (IsTrue(Call(fn::instance_exists, Inst(tentacleId)))) Call(fn::instance_destroy, Inst(tentacleId));
    }
    Call(object_Destroy);
}

}  // namespace devidoza

KWL_EVENT_FRAME(kwl_Object_oDevidoza_Step_2, devidoza::EndStep);
