// The cannon parent, pCannon: every cannon's settings, its aim taken from
// its placed angle, the back image it makes beside itself, and its drawing.
// Loading and launching players, turning and moving the cannon are done on
// these variables by the player's contact and the object batcher.
#include <initializer_list>

#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

namespace a = game::assets;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// The back image is drawn behind the cannon by an instance of its own.
constexpr int32_t kBackImage = a::kSquishedProp;
// Steps until the back image is made, and until the rotation waits apply.
constexpr int kBackImageDelay = 3;
constexpr int kRoomSettleSteps = 60;
// The cannon is drawn just behind the objects around it.
constexpr int kDepthBehind = 20;

}  // namespace

KWL_EVENT(kwl_Object_pCannon_Create_0) {
    EventInherited();
    for (kwl::Var* v : {&fire_Auto, &fire_Lock, &fire_Countdown, &angle_Alternates, &angle_Continuous,
                        &angle_Destination_Cooldown, &angle_Delay, &angle_ResetRoom_Delay, &angle_Delay_Node,
                        &angle_ReturnPause, &angle_MoveDelay, &reFireDelay, &isActive, &isAutofiring, &isFiring,
                        &directionSet, &afterFire, &lock_Cannon}) {
        self[*v] = 0;
    }
    self[fire_Countdown_Window] = 24;
    self[angle_Destination] = 1;
    self[angle_Delay_Amount] = 1;
    self[angle_Delay_Node_Amount] = 10;
    self[angle_Speed] = 1.2;
    self[angle_MoveDelay_Speed] = 2;
    self[actorType] = 1;
    self[isFiring_Window] = 30;
    self[fire_Distance] = 50.0 / 3;
    self[angle_Current] = Call(angle_Correction, self[image_angle]);
    self[angle_Finish] = self[angle_Current];
    self[angle_Start] = self[angle_Current];
    self[backImage] = -4;
    // The sweep turns the aim one step per move in this direction.
    self[angle_Direction] = 1;
    // Drawing state at rest, until the batcher's first pass: unsquished and
    // shown where it stands.
    self[squish_XScale] = 1;
    self[squish_YScale] = 1;
    self[drawSquish_X] = 1;
    self[drawSquish_Y] = 1;
    self[drawOffset_X] = self[x];
    self[drawOffset_Y] = self[y];
    self[chaos_JIGGLING_X] = 0;
    self[chaos_JIGGLING_Y] = 0;
    self[chaos_VISIBILITY] = 1;
    self[isInView] = 1;
    Call(cannon_FireDirection);
    self[alarm][1] = 1;
    self[image_angle] = 0;
    self[image_speed] = Call(imageSpeed_Scale, 0);
    self[move_WhenActive] = 0;
    self[origin_X] = self[x];
    self[origin_Y] = self[y];
    for (kwl::Var* v : {&move_Direction_H, &move_Distance_H, &move_Speed_H, &move_Accel_H, &isTurning_H,
                        &isTurning_H_Reset, &move_Direction_V, &move_Distance_V, &move_Speed_V, &move_Accel_V,
                        &isTurning_V, &isTurning_V_Reset}) {
        self[*v] = 0;
    }
    self[move_Speed_Multiplier] = 1;
    for (kwl::Var* v : {&groundLock, &mute, &timeCollided, &removeHold, &sX, &sY, &ignorePlayer, &forceDirection}) {
        self[*v] = 0;
    }
    self[depth] += kDepthBehind;
    self[alarm][10] = kBackImageDelay;
    self[alarm][11] = kRoomSettleSteps;
}

// Alarm 1: the aim goes back to where the cannon rests.
KWL_EVENT(kwl_Object_pCannon_Alarm_1) { self[angle_Current] = self[angle_Start]; }

// Alarm 10: the back image, made once.
KWL_EVENT(kwl_Object_pCannon_Alarm_10) {
    if (Eq(self[backImage], -4)) {
        self[backImage] = Call(fn::instance_create_layer, self[x], self[y], "Objects"_s, Obj(kBackImage));
    }
}

// Alarm 11: past the room's opening, the rotation waits count.
KWL_EVENT(kwl_Object_pCannon_Alarm_11) { self[angle_ResetRoom_Delay] = 1; }

KWL_EVENT(kwl_Object_pCannon_Draw_0) {
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], self[drawOffset_X], self[drawOffset_Y],
         self[drawSquish_X], self[drawSquish_Y], self[image_angle], self[image_blend], self[chaos_VISIBILITY]);
}
