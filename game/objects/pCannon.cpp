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
    Call(cannon_FireDirection);
    self[alarm][10] = 3;
    self[alarm][11] = 60;
}
