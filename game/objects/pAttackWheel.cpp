// The attack wheels' parent, pAttackWheel, in its least form: its create
// event gives a wheel the shared object defaults and the spin, hit and frame
// state its children and the object batcher work with. The hits, the
// turning and the other wheels' bridges come with the wheel objects.
#include "game/names/Names.h"

namespace {

// Spin ticks a hit puts into a wheel, unless the child sets its own.
constexpr double kWheelDuration = 90;

}  // namespace

KWL_EVENT(kwl_Object_pAttackWheel_Create_0) {
    Call(object_Variables);
    self[wheelDuration] = kWheelDuration;
    self[isSpinning] = 0;
    self[isAttacked] = 0;
    self[collisionSuccess] = -1;
    self[collisionPause] = 0;
    self[frame] = 0;
    self[wheelSpeed] = 0;
}
