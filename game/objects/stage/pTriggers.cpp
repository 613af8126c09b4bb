// Zones and objects that react to a player's touch: objects that play their
// animation once per touch, the parents of scripted stage events and of
// events that move other instances, zones that lock or unlock the player's
// actions, and the zones that move or stop the rideable bucket.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

// A player in this state starts no move-target zone.
constexpr int kStateUntouchable = 40;
// Stage types above this one, entered in moth mode, take the stage events
// out of reach.
constexpr int kLastStageTypeWithEvents = 3;
// Where an event zone goes to be out of reach.
constexpr int kOutOfReach = 9999;
// The bucket rides: none, one stopped by a stop zone.
constexpr int kBucketStopped = 2;
// The water current a moved bucket is left in.
constexpr double kMovedBucketCurrent = 0.01;
// A stopped bucket's rider keeps these accelerations in its facing.
constexpr double kStoppedMove = 1.45;
constexpr double kStoppedRun = 0.9;

}  // namespace

// Globally loaded; switches itself off when its animation ends.
KWL_EVENT(kwl_Object_pActivateOnCollide_Create_0) {
    EventInherited();
    Call(object_GloballyLoad, true);
    self[deactivateOnAnimationEnd] = 1;
}

KWL_EVENT(kwl_Object_pActivateOnCollide_Step_0) {
    if (IsTrue(self[deactivateOnAnimationEnd]) && Not(self[isActive])) self[image_index] = 0;
}

// A touch while it plays does not restart it.
KWL_EVENT(kwl_Object_pActivateOnCollide_Collision_pPlayer) {
    if (Not(self[isActive])) self[isActive] = 1;
}

KWL_EVENT(kwl_Object_pActivateOnCollide_Other_7) {
    if (IsTrue(self[deactivateOnAnimationEnd])) self[isActive] = 0;
}

// The event's look; its collision shape stays the size it was placed with.
KWL_EVENT(kwl_Object_pEvent_Create_0) {
    Call(object_Variables);
    self[sprite_index] = AssetRef(REF_SPRITE, a::kSpriteWakeFirstFrame);
    self[origin_Sprite] = self[sprite_index];
    self[mask_index] = self[origin_Mask];
    self[alarm][11] = 2;
}

// Stage events have no place in the later moth-mode stage types.
KWL_EVENT(kwl_Object_pEvent_Alarm_11) {
    if (IsTrue(global[g::mothMode][0]) && Gt(global[g::stageType_OnEntry], kLastStageTypeWithEvents)) {
        self[x] = -kOutOfReach;
        self[y] = self[room_height] + kOutOfReach;
    }
}

// Waiting, with nothing moved yet and no cool-down.
KWL_EVENT(kwl_Object_pEvent_MoveTarget_Create_0) {
    EventInherited();
    Call(target_Move, true);
    self[cooldown] = 0;
}

KWL_EVENT(kwl_Object_pEvent_MoveTarget_Step_0) {
    self[cooldown] = Clamp(self[cooldown] - 1, 0, 9999);
}

// Only a waiting zone past its cool-down starts, and only for a player.
KWL_EVENT(kwl_Object_pEvent_MoveTarget_Collision_pPlayer) {
    if (IsTrue(other[isPlayer]) && !Eq(other[state], kStateUntouchable) && Eq(self[isActive], 0) &&
        Eq(self[cooldown], 0)) {
        self[isActive] = 1;
    }
}

KWL_EVENT(kwl_Object_oLockActions_Create_0) { self[lock] = 1; }

// An unlocking zone is used once.
KWL_EVENT(kwl_Object_oLockActions_Collision_pPlayer) {
    Val zone = self[id];
    bool locks = IsTrue(self[lock]);
    for (auto player : With(other)) {
        if (locks) {
            Call(lock_Actions);
        } else {
            Call(unlock_Actions);
        }
    }
    if (!locks) Call(fn::instance_destroy, zone);
}

KWL_EVENT(kwl_Object_oMoveActiveBucket_Create_0) {
    self[moveTo_X] = 0;
    self[moveTo_Y] = 0;
}

// Puts the bucket in use (or a new one) at the zone's spot, empties it and
// stops it, and removes the zone.
KWL_EVENT(kwl_Object_oMoveActiveBucket_Collision_pPlayer) {
    if (IsTrue(global[g::activeBucket])) {
        Val bucket = other[state_BUCKET_ID];
        if (IsTrue(Call(fn::instance_exists, bucket))) {
            Of(bucket)[x] = self[moveTo_X];
            Of(bucket)[y] = self[moveTo_Y];
        }
    } else {
        Call(fn::instance_create_depth, self[moveTo_X], self[moveTo_Y], global[g::layer_Objects_Front],
             AssetRef(REF_OBJECT, a::oBucket));
    }
    global[g::water_Speed_H] = kMovedBucketCurrent;
    for (auto player : With(AssetRef(REF_OBJECT, a::pPlayer))) self[state_BUCKET_ID] = -4;
    for (auto bucket : With(AssetRef(REF_OBJECT, a::oBucket))) {
        self[speed_H] = 0;
        self[speed_V] = 0;
    }
    global[g::activeBucket] = 0;
    Call(object_Destroy);
}

// Stops the ride once: the rider coasts on in its facing. The buckets are
// marked as stopped here, so that a rider's touch of its bucket keeps this
// stop (and only this one) until a new boarding.
KWL_EVENT(kwl_Object_oStopActiveBucket_Collision_pPlayer) {
    for (auto player : With(other)) {
        if (Not(Call(player_CanInteract))) continue;
        Val bucket = global[g::activeBucket];
        if (Not(bucket) || Eq(bucket, kBucketStopped)) continue;
        global[g::activeBucket] = kBucketStopped;
        for (auto each : With(AssetRef(REF_OBJECT, a::oBucket))) self[rideStopped] = 1;
        self[accel_Move] = kStoppedMove * self[object_Direction];
        self[accel_Run] = kStoppedRun * self[object_Direction];
        self[accel_Attack] = self[accel_Attack_Max] * self[object_Direction];
    }
}
