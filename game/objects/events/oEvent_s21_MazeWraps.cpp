// Stage 21's maze wraps and moving targets. The maze is built from look-alike
// copies: leaving a wrap box the way its member asks moves the players, their
// partners and the camera sideways by one or two copies, so the picture stays
// the same while the players end up elsewhere. The second wrap also puts the
// second shard and its two movers back to their start. The moving targets
// slide their shards a fixed distance once a player has touched them.
#include "game/assets/Assets.h"
#include "game/objects/events/PlacedInstance.h"

namespace a = game::assets;

namespace {

using stage_events::Placed;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

// A player in this state never sets off a wrap.
constexpr double kUntouchable = 40;
// How far each wrap moves the play area: one copy, or two.
constexpr double kOneCopy = 560;
constexpr double kTwoCopies = 1120;
// The second shard, reset by the second wrap, and the movers' wait before a
// player can start them again.
constexpr int32_t kSecondShard = 131660;
constexpr double kResetCooldown = 30;
constexpr double kResetPriority = 100;
// The shards the moving targets slide, and what the third one moves.
constexpr int32_t kFirstShard = 131559;
constexpr int32_t kBonusCarrier = 131473;
constexpr int32_t kBonus = 131560;
constexpr double kMoving = 1;
constexpr double kFollow = -1;

// Whether the touching instance (other) may set off a wrap.
bool Wraps(kwl::Frame& f) {
    if (IsTrue(f.global[g::pause_All])) return false;
    return IsTrue(f.other[isPlayer]) && !Eq(f.other[state], kUntouchable);
}

// The players, the partners and the camera move together, sideways only.
void Shift(kwl::Frame& f, double offset) {
    for (auto player : f.With(Obj(a::pPlayer))) f.self[x] += offset;
    for (auto partner : f.With(Obj(a::oPlayer_Multi))) f.self[x] += offset;
    for (auto camera : f.With(Obj(a::oCamera))) f.self[x] += offset;
}

// The toucher's next x and its horizontal speed.
Val NextX(kwl::Frame& f) { return f.other[x] + f.other[speed_H]; }

}  // namespace

KWL_EVENT(kwl_Object_oEvent_s21_MazeWrap_1_Create_0) {
    EventInherited();
    self[isActive] = 0;
}

KWL_EVENT(kwl_Object_oEvent_s21_MazeWrap_2_Create_0) {
    EventInherited();
    self[isActive] = 0;
}

KWL_EVENT(kwl_Object_oEvent_s21_MazeWrap_3_Create_0) {
    EventInherited();
    self[isActive] = 0;
}

// The right exit always wraps; the left exit only once this wrap has wrapped.
KWL_EVENT(kwl_Object_oEvent_s21_MazeWrap_1_Collision_pPlayer) {
    if (!Wraps(*this)) return;
    Val next = NextX(*this);
    Val speed = other[speed_H];
    bool leftExit = IsTrue(self[isActive]) && Gt(self[bbox_left], next) && Lt(speed, 0);
    bool rightExit = Lt(self[bbox_right], next) && Gt(speed, 0);
    if (!leftExit && !rightExit) return;
    self[isActive] = 1;
    Shift(*this, kOneCopy);
}

// Any touch wraps back two copies, and the second shard's section starts over.
KWL_EVENT(kwl_Object_oEvent_s21_MazeWrap_2_Collision_pPlayer) {
    if (!Wraps(*this)) return;
    Shift(*this, -kTwoCopies);
    Call(fn::instance_activate_object, Placed(kSecondShard));
    Call(fn::instance_activate_object, Obj(a::oEvent_s21_MoveTarget_CometShard_2_2));
    Call(fn::instance_activate_object, Obj(a::oEvent_s21_MoveTarget_CometShard_2));
    for (auto shard : With(Placed(kSecondShard))) {
        self[x] = self[origin_X];
        self[y] = self[origin_Y];
    }
    for (auto mover : With(Obj(a::oEvent_s21_MoveTarget_CometShard_2_2))) {
        self[isActive] = 0;
        self[distanceH] = 0;
        self[cooldown] = kResetCooldown;
    }
    for (auto mover : With(Obj(a::oEvent_s21_MoveTarget_CometShard_2))) {
        self[isActive] = 0;
        self[distanceH] = 0;
        self[cooldown] = kResetCooldown;
    }
    for (auto manager : With(Obj(a::oStage))) Call(sfx_Play, Snd(a::kSoundMazeReset), kResetPriority, 0);
}

// Only a left exit wraps, forward two copies, and the secret is found.
KWL_EVENT(kwl_Object_oEvent_s21_MazeWrap_3_Collision_pPlayer) {
    if (!Wraps(*this)) return;
    if (!(Gt(self[bbox_left], NextX(*this)) && Lt(other[speed_H], 0))) return;
    Shift(*this, kTwoCopies);
    Call(sound_SecretFound, false);
}

// The moving targets: one step of the slide while running. The defaults the
// slide leaves out are its speeds (4.35 across, -2.8 up).
KWL_EVENT(kwl_Object_oEvent_s21_MoveTarget_CometShard_1_Step_1) {
    if (Eq(self[isActive], kMoving)) Call(target_Move, 0, Placed(kFirstShard), noone, 0, 1, 4.35, -2.8, 40, 60);
}

KWL_EVENT(kwl_Object_oEvent_s21_MoveTarget_CometShard_1_2_Step_1) {
    if (Eq(self[isActive], kMoving)) {
        Call(target_Move, 0, Placed(kFirstShard), Obj(a::kS21ShardCompanion), 1, 0, 4.35, -2.8, 65, 40);
    }
}

KWL_EVENT(kwl_Object_oEvent_s21_MoveTarget_CometShard_2_Step_1) {
    if (Eq(self[isActive], kMoving)) Call(target_Move, 0, Placed(kSecondShard), noone, -1, 0, 4.35, -2.8, 50, 40);
}

KWL_EVENT(kwl_Object_oEvent_s21_MoveTarget_CometShard_2_2_Step_1) {
    if (Eq(self[isActive], kMoving)) Call(target_Move, 0, Placed(kSecondShard), noone, 1, 0, 4.35, -2.8, 50, 40);
}

// The carrier and the bonus go down together; both slides count into the one
// distance, so each goes half the limit. The bonus trigger follows them.
KWL_EVENT(kwl_Object_oEvent_s21_MoveTarget_CometShard_3_Step_1) {
    if (!Eq(self[isActive], kMoving)) return;
    Call(target_Move, 0, Placed(kBonusCarrier), noone, 0, 1, 4.35, 4, 40, 300);
    Call(target_Move, 0, Placed(kBonus), noone, 0, 1, 4.35, 4, 40, 300);
    for (auto trigger : With(Obj(a::kS21FollowTrigger))) {
        if (Eq(self[isActive], 0)) self[isActive] = kFollow;
    }
}
