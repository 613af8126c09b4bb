// The effect instance, oEffect: a short-lived sprite effect (puffs, splashes,
// sparkles, jump effects, menu flourishes). It plays its sprite once, in a
// loop or up to its last frame; it can follow another instance, fall, fly to a
// destination, fade, freeze while paused and draw again in GUI space, and it
// removes itself when done. The cloud-coin flight sprite turns it into the
// transition that flies to a point and leaves a cloud platform there.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

namespace a = game::assets;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

constexpr double kNoInstance = -4;
// Playback modes.
constexpr double kPlayOnce = 0, kHoldAtEnd = 2, kHolding = 3;
// The cloud-coin flight: its sprite, its animation speeds while flying and on
// arrival, where the platform goes below the target, and the arrival sound.
constexpr int32_t kFlightSprite = a::kSpriteCoinSlot2;
constexpr double kFlyingSpeed = 2.5, kArrivedSpeed = 5, kPlatformDrop = 25;
constexpr double kArrivalPriority = 70, kArrivalGain = 0.4;
// The platform is made while the arrival animation is within its first frame
// and a half.
constexpr double kArrivalFrames = 1.5;
// A falling effect stops gaining speed from this fall speed on.
constexpr double kFallCap = 4;

void Finish(kwl::Frame& f) {
    f.self[visible] = 0;
    f.self[speed] = 0;
    f.Call(object_Destroy);
}

// The cloud-coin transition's step; the rest of the begin step is skipped.
void Flight(kwl::Frame& f) {
    auto& self = f.self;
    if (IsTrue(f.global[g::pause_All])) return;
    self[image_speed] = f.Call(imageSpeed_Scale, kFlyingSpeed);
    const bool targeted = Ne(self[destinationX], 0) && Ne(self[destinationY], 0);
    const bool arrived =
        Eq(self[speed_H], 0) ||
        (Lt(Abs(self[x] - self[destinationX]), Abs(self[speed_H])) &&
         Lt(Abs(self[y] - self[destinationY]), Abs(self[speed_V])));
    if (targeted && arrived) {
        self[speed_H] = 0;
        self[speed_V] = 0;
        self[image_speed] = f.Call(imageSpeed_Scale, kArrivedSpeed);
        if (Lt(self[image_index], kArrivalFrames)) {
            // One platform for every cloud-coin event of the room, on that
            // event's layer: a room without the event gets none.
            Val atX = self[destinationX], atY = self[destinationY] + kPlatformDrop;
            for (auto event : f.With(Obj(a::oEvent_s44_CloudCoinsToPlatforms))) {
                f.Call(fn::instance_create_layer, atX, atY, self[layer], Obj(a::oCloudCoinPlatform));
            }
            for (auto stage : f.With(Obj(a::oStage))) {
                f.Call(sfx_Play, Snd(a::kSoundStatueBurst), kArrivalPriority, 0, kArrivalGain);
            }
            f.Call(object_Destroy);
        }
        return;
    }
    self[x] += self[speed_H];
    self[y] += self[speed_V];
}

// Whether the effect has reached or passed its destination on an axis it
// moves along (0 on an axis: no destination there).
bool Passed(kwl::Frame& f) {
    auto& self = f.self;
    const bool passedX = Ne(self[destinationX], 0) &&
                         ((Gt(self[speed_H], 0) && Ge(self[x], self[destinationX])) ||
                          (Lt(self[speed_H], 0) && Le(self[x], self[destinationX])));
    const bool passedY = Ne(self[destinationY], 0) &&
                         ((Gt(self[speed_V], 0) && Ge(self[y], self[destinationY])) ||
                          (Lt(self[speed_V], 0) && Le(self[y], self[destinationY])));
    return passedX || passedY;
}

}  // namespace

KWL_EVENT(kwl_Object_oEffect_Create_0) {
    Call(object_Variables);
    self[tracker] = kNoInstance;
    self[sprite_Loop] = kPlayOnce;
    self[loops] = 0;
    self[isDestructible] = 1;
    self[sprite_Speed] = 1;
    self[offsetX] = 0;
    self[offsetY] = 0;
    self[pauses] = 1;
    self[falls] = 0;
    self[destinationX] = 0;
    self[destinationY] = 0;
    self[drawGUI] = 0;
    self[isStart] = 0;
    self[splash] = 0;
    self[deAlpha] = 0;
}

KWL_EVENT(kwl_Object_oEffect_Step_1) {
    if (Eq(self[sprite_index], Spr(kFlightSprite))) {
        Flight(*this);
        return;
    }
    // A removed instance has nothing more to do this step.
    if (IsTrue(self[isDestructible]) && Not(self[isInView])) {
        Call(object_Destroy);
        return;
    }
    if (IsTrue(global[g::pause_All]) && IsTrue(self[pauses])) {
        self[image_speed] = Call(imageSpeed_Scale, 0);
        return;
    }
    if (Ne(self[deAlpha], 0)) {
        self[image_alpha] = Clamp(self[image_alpha] - self[deAlpha], 0, 1);
        if (Eq(self[image_alpha], 0)) {
            Call(object_Destroy);
            return;
        }
    }
    if (Eq(self[sprite_Loop], kHolding)) {
        self[image_speed] = Call(imageSpeed_Scale, 0);
        self[image_index] = self[image_number] - 1;
    } else {
        self[image_speed] = Call(imageSpeed_Scale) * self[sprite_Speed];
    }
    if (IsTrue(self[tracker])) {
        Val followed = self[tracker];
        if (IsTrue(self[sprite_Loop]) && IsTrue(Call(fn::instance_exists, followed))) {
            self[x] = Of(followed)[x] + self[offsetX];
            self[y] = Of(followed)[y] + self[offsetY];
            self[speed_H] = Of(followed)[speed_H];
            self[speed_V] = Of(followed)[speed_V];
            return;
        }
        self[sprite_Loop] = kPlayOnce;
        self[x] += self[speed_H];
        self[y] += self[speed_V];
        return;
    }
    if (IsTrue(self[falls])) {
        if (Lt(self[speed_V], kFallCap)) self[speed_V] += global[g::gravity];
    } else if ((Ne(self[destinationX], 0) || Ne(self[destinationY], 0)) && Passed(*this)) {
        Call(object_Destroy);
        return;
    }
    self[x] += self[speed_H];
    self[y] += self[speed_V];
}

// The jump effect's alarm: players not roaming freely drop what they carry.
KWL_EVENT(kwl_Object_oEffect_Alarm_0) {
    for (auto player : With(Obj(a::pPlayer))) {
        if (Not(self[isMultiplayer_FreeRoam])) Call(reset_Piggyback);
    }
}

KWL_EVENT(kwl_Object_oEffect_Other_7) {
    if (Not(self[sprite_Loop])) {
        Finish(*this);
    } else if (Eq(self[sprite_Loop], kHoldAtEnd)) {
        self[sprite_Loop] = kHolding;
    } else {
        self[loops] += 1;
        if (Gt(self[isDestructible], 1)) {
            self[isDestructible] -= 1;
            if (Eq(self[isDestructible], 1)) Finish(*this);
        }
    }
}

KWL_EVENT(kwl_Object_oEffect_Draw_75) {
    if (IsTrue(self[drawGUI])) Call(fn::draw_self);
}
