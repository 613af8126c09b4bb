// The rideable bucket: a floating bucket a player character jumps into and
// rides along a water current. Its events make its back image and sail,
// decide when a character boards it or bounces off it, crash it into other
// buckets and hold it back at stop markers. The player batcher floats and
// drifts the bucket and its rider; the current marker sets the current.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

// The state of a character being carried off by a statue or a cutscene: a
// bucket leaves it alone.
constexpr double kStateUntouchable = 40;
// A character attacking from the side in this state bounces off the rim.
constexpr double kStateSideAttack = 17;
// The base state of a character left behind as a ghost in two-player play.
constexpr double kBaseStateGhost = 26;
// A character boards while its feet are in this upper part of the bucket.
constexpr double kBoardingDepth = 0.75;
// A landing at this many times the character's gravity is a hard one.
constexpr double kHardLanding = 3;
// How far a thrown partner slides towards the bucket's centre per frame, and
// within how many pixels it snaps there.
constexpr double kSlideStep = 2;
constexpr double kSnapDistance = 3;
// The ride's state once a stop marker has stopped it (or a player has left
// it: a landing outside the bucket, the start of a ground pound).
constexpr double kRideStopped = 2;
// How far beside the bucket the stop marker's wall is looked for.
constexpr double kStopProbe = 10;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

}  // namespace

KWL_EVENT(kwl_Object_oBucket_Create_0) {
    Call(object_Variables);
    Call(collision_Lists);
    Call(object_GloballyLoad, 1, undefined, 1);
    self[speed_Jump] = -0.5;
    Val inView = self[isInView];
    self[backImage] = Call(fn::instance_create_depth, self[x], self[y], global[g::layer_Objects] + 2, Obj(a::kBucketBack));
    Of(self[backImage])[isInView] = inView;
    self[sailImage] = Call(fn::instance_create_depth, self[x], self[y], global[g::layer_Objects] + 1, Obj(a::oBucket_Sail));
    Of(self[sailImage])[isInView] = inView;
    self[inFountain] = -4;
    self[collisionPause] = 0;
    self[rideStopped] = 0;
    self[buffer_LedgePush] = 0;
    self[setSpeed] = 0;
    self[waterType] = 0;
    self[returnWaterType] = self[waterType];
    self[waterLevel_Y] = -9999;
    self[move_Accel_H] = 0;
    self[startDepth] = self[depth];
    self[drawAlpha] = 0;
    self[water_Splash] = 0;
    self[destroy] = 0;
    self[waterObject] = -1;
    self[waterObject][0] = Obj(a::kWaterfall);
    self[waterObject][1] = Obj(a::kMovingWater);
    self[waterObject_ArrayLength] = 2;
}

KWL_EVENT(kwl_Object_oBucket_Destroy_0) {
    for (Val image : {Val(self[backImage]), Val(self[sailImage])}) {
        if (IsTrue(image)) {
            Call(fn::instance_activate_object, image);
            for (auto each : With(image)) Call(fn::instance_destroy);
        }
    }
    Call(object_GarbageCollect);
}

KWL_EVENT(kwl_Object_oBucket_Other_5) { Call(object_GarbageCollect); }

// The bucket, then its reflection mirrored below it and its upright copy.
KWL_EVENT(kwl_Object_oBucket_Draw_0) {
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], self[drawOffset_X], self[drawOffset_Y],
         self[drawSquish_X], self[drawSquish_Y], self[image_angle], self[image_blend], self[chaos_VISIBILITY]);
    Call(fn::draw_sprite_ext, self[drawSprite], self[drawIndex], self[drawOffset_X2], self[drawOffset_Y2],
         self[drawSquish_X2], -self[image_yscale], self[image_angle], self[drawColour], self[drawAlpha]);
    Call(fn::draw_sprite_ext, self[drawSprite], self[drawIndex], self[drawOffset_X3], self[drawOffset_Y3],
         self[drawSquish_X2], self[image_yscale], self[image_angle], self[drawColour], self[drawAlpha]);
}

namespace {

// The rider's side of the collision: self is the character, bucket the
// bucket it touches.
void Boarding(kwl::Frame& f, const Val& bucket) {
    auto& self = f.self;
    auto& global = f.global;
    if (Eq(self[state], kStateSideAttack) && (Gt(self[bbox_right], f.Of(bucket)[bbox_right]) || Lt(self[bbox_left], f.Of(bucket)[bbox_left]))) {
        f.Call(sfx_Play, Snd(a::kSoundThrowStrike), 75, 0, 0.8);
        self[sfx_Action] = f.Call(sfx_Play, Snd(a::kSoundShell), 75, 0, undefined, self[sfx_Action]);
        f.Call(action_Bounce, 1);
        f.Call(effect_Impact_Jump);
        self[accel_Move] = 1.45 * self[object_Direction];
        self[accel_Run] = 0.9 * self[object_Direction];
        self[accel_Attack] = self[accel_Attack_Max] * self[object_Direction];
        return;
    }
    if (Lt(self[speed_V], 0)) {
        f.Call(clear_State_BUCKET, undefined);
        return;
    }
    Val top = f.Of(bucket)[bbox_top];
    if (Gt(self[bbox_bottom], top + kBoardingDepth * (f.Of(bucket)[bbox_bottom] - top))) return;
    // A character already in a bucket state is going on with its ride; any
    // other boarding starts a new one.
    const bool ridingOn = IsTrue(f.Call(check_State_BUCKET, undefined));
    if (!ridingOn) {
        f.Of(bucket)[speed_V] = 0.5;
        f.Of(bucket)[substate_PUSHING] = 5;
        if (Ge(self[speed_V], kHardLanding * self[gravity_Strength])) {
            f.Call(sfx_Play, Snd(a::kSoundBucketLanding), 100, 0, 0.9, undefined, undefined, undefined, 1);
        }
        Val partner = self[otherPlayer];
        if (IsTrue(f.Call(fn::instance_exists, partner))) {
            if (Not(f.Of(partner)[isPlayer]) && IsTrue(f.Call(check_State_BUCKET, partner)) && Eq(f.Of(partner)[speed_H], 0)) {
                for (auto each : f.With(partner)) {
                    f.Call(reset_Piggyback);
                    f.Call(clear_State_BUCKET, undefined);
                }
            }
        }
        f.Call(gamepad_Vibrate, 0.1, 0.1, 0.2, undefined);
        if (IsTrue(global[g::gameplay_Player_Multi]) && Not(global[g::gameplay_Player_Solo]) &&
            !Eq(self[baseState], kBaseStateGhost)) {
            Val rider = self[id];
            for (auto each : f.With(partner)) {
                if (Not(f.Call(check_State_BUCKET, undefined)) && !Eq(global[g::activeBucket], 1) &&
                    !Eq(global[g::water_Speed_H], 0)) {
                    f.Call(player_WarpToOtherPlayer, 15, undefined);
                    for (auto back : f.With(rider)) f.Call(camera_SnapToPlayer, 1, 1);
                }
            }
        }
    }
    f.Call(set_State_BUCKET, undefined, bucket);
    if (Not(global[g::activeBucket]) && !Eq(global[g::water_Speed_H], 0)) {
        f.Call(sfx_Play, Snd(a::kSoundBucketCurrent), 100, 0, 0.2);
    }
    // A stop marker ends the ride once by setting it to 2, and marks the
    // buckets. The rider's touch of its bucket comes back every frame it
    // stays in, and setting 1 then too would undo the stop within the frame
    // (or let the marker stop the ride again every frame, by the order of
    // the two collisions): a ride the marker stopped stays stopped until a
    // rider boards anew. Only the marker's stop is kept: the 2 a partner
    // leaves by landing outside the bucket or starting a ground pound is
    // undone by the touch of the rider who goes on with the ride.
    if (ridingOn && Eq(global[g::activeBucket], kRideStopped) && IsTrue(f.Of(bucket)[rideStopped])) return;
    global[g::activeBucket] = 1;
    for (auto each : f.With(Obj(a::oBucket))) self[rideStopped] = 0;
}

// A partner not under control: it stays in the bucket only while it is
// being thrown into it.
void ThrownPartner(kwl::Frame& f, const Val& bucket) {
    auto& self = f.self;
    Val thrower = self[otherPlayer];
    bool thrown = IsTrue(f.Call(fn::instance_exists, thrower)) && IsTrue(f.Of(thrower)[substate_THROW_PLAYER]);
    if (!thrown) {
        f.Call(clear_State_BUCKET, undefined);
        return;
    }
    Val quarter = 0.25 * self[object_Width];
    if ((Lt(f.Of(bucket)[bbox_right], self[bbox_left] + quarter) && Lt(self[speed_H], 0)) ||
        (Gt(f.Of(bucket)[bbox_left], self[bbox_right] - quarter) && Gt(self[speed_H], 0))) {
        self[speed_H] = -self[speed_H];
        f.Call(sfx_Play, Snd(a::kSoundShell), 100, 0, 0.9);
        return;
    }
    if (Lt(self[speed_V], 0)) return;
    if (Not(f.Call(check_State_BUCKET, undefined)) && Gt(Abs(self[speed_H]), 0.00001)) {
        f.Call(sfx_Play, Snd(a::kSoundBucketLanding), 100, 0, 0.9);
    }
    f.Call(set_State_BUCKET, undefined, bucket);
    if (Eq(f.global[g::option_Controls_Multiplayer], 1)) {
        for (auto each : f.With(thrower)) {
            f.Call(reset_Piggyback);
            f.Call(tradeControl, 1, undefined, undefined);
        }
    }
    self[speed_H] = self[speed_H] * 0.5;
    self[speed_V] = 0;
    Val target = f.Of(bucket)[y] + 0.5 * self[object_Height] - 4;
    self[x] = self[x] + (Lt(self[x], f.Of(bucket)[x]) ? kSlideStep : -kSlideStep);
    self[y] = self[y] + (Lt(self[y], target) ? kSlideStep : -kSlideStep);
    if (Lt(Abs(self[x] - f.Of(bucket)[x]), kSnapDistance)) {
        self[x] = f.Of(bucket)[x];
        self[speed_H] = 0;
    }
    if (Lt(Abs(self[y] - target), kSnapDistance)) self[y] = target;
}

}  // namespace

KWL_EVENT(kwl_Object_oBucket_Collision_pPlayer) {
    if (IsTrue(global[g::pause_Player])) return;
    if (IsTrue(global[g::player_Warping])) {
        for (auto each : With(other)) Call(clear_State_BUCKET, undefined);
        return;
    }
    Val bucket = self[id];
    for (auto each : With(other)) {
        if (Eq(self[state], kStateUntouchable)) continue;
        if (IsTrue(global[g::player_isDead][self[player]]) && Not(self[isDead])) continue;
        if (IsTrue(self[isPlayer]) || IsTrue(self[isDead])) {
            Boarding(*this, bucket);
        } else {
            ThrownPartner(*this, bucket);
        }
    }
}

// Only the bucket whose event runs first in a crash acts: it pauses every
// bucket's crash handling, and breaks unless someone rides it.
KWL_EVENT(kwl_Object_oBucket_Collision_oBucket) {
    bool crash = false;
    if (Not(self[collisionPause])) {
        for (auto each : With(Obj(a::oBucket))) self[collisionPause] = 2;
        if (IsTrue(global[g::activeBucket])) global[g::activeBucket] = -1;
        crash = true;
    }
    if (!crash) return;
    Val bucket = self[id];
    for (auto rider : With(Obj(a::pPlayer))) {
        if (Eq(self[state_BUCKET_ID], bucket)) crash = false;
    }
    if (crash) Call(object_Destroy);
}

// The marker's wall beside the bucket pushes it and every character back a
// pixel per frame.
KWL_EVENT(kwl_Object_oBucket_Collision_oStopPlayer_Bucket) {
    for (int i = -1; i <= 1; i += 2) {
        if (IsTrue(Call(fn::place_meeting, self[x] + kStopProbe * i, self[y], Obj(a::kSolidFamily)))) {
            self[x] = self[x] - i;
            for (auto each : With(Obj(a::pPlayer))) self[x] = self[x] - i;
        }
    }
}
