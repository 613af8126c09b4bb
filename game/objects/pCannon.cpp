// The cannon parent, pCannon: every cannon's variables, at rest and aimed as
// its image is turned.
#include <initializer_list>

#include "game/names/Names.h"

KWL_EVENT(kwl_Object_pCannon_Create_0) {
    for (kwl::Var* v : {&fire_Auto, &fire_Lock, &fire_Countdown, &isActive, &isAutofiring, &isFiring, &reFireDelay,
                        &lock_Cannon, &directionSet, &afterFire, &angle_Alternates, &angle_Continuous, &angle_Delay,
                        &angle_ReturnPause, &angle_MoveDelay, &groundLock, &mute, &timeCollided, &removeHold,
                        &ignorePlayer, &forceDirection}) {
        self[*v] = 0;
    }
    self[fire_Countdown_Window] = 24;
    self[isFiring_Window] = 30;
    self[angle_Speed] = 1.2;
    self[fire_Distance] = 50.0 / 3;
    self[angle_Current] = Call(angle_Correction, self[image_angle]);
    self[angle_Start] = self[angle_Current];
    self[angle_Finish] = self[angle_Current];
    // A cannon's own object gives it a back image; the parent has none.
    self[backImage] = -4;
    // At rest: unsquished, aiming one way, on no track.
    self[squish_XScale] = 1;
    self[squish_YScale] = 1;
    for (kwl::Var* v : {&angle_Destination, &angle_Destination_Cooldown, &angle_Delay_Node, &angle_Delay_Amount,
                        &angle_Delay_Node_Amount, &move_WhenActive, &move_Distance_H, &move_Distance_V,
                        &move_Speed_H, &move_Speed_V, &move_Accel_H, &move_Accel_V, &isTurning_H, &isTurning_V,
                        &isTurning_H_Reset, &isTurning_V_Reset}) {
        self[*v] = 0;
    }
    self[angle_Direction] = 1;
    self[angle_MoveDelay_Speed] = 1;
    self[angle_ResetRoom_Delay] = 1;
    self[move_Speed_Multiplier] = 1;
    self[origin_X] = self[x];
    self[origin_Y] = self[y];
    self[chaos_JIGGLING_X] = 0;
    self[chaos_JIGGLING_Y] = 0;
    self[isInView] = 1;
    Call(cannon_FireDirection);
    self[alarm][10] = 3;
    self[alarm][11] = 60;
}
