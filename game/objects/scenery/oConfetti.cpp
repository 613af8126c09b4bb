// One confetti piece of the goal's celebration: a random colour of the colour
// wheel (half of them a tenth darker), a flight under part of the stage's
// gravity, a landing on the ground the goal measured, a slide that halves its
// speed at every touch of the ground, and a fixed frame once down. Pieces stay
// until the room ends.
#include "game/names/Names.h"

namespace {

// The colour wheel's distinct colours (its last entries repeat the first).
constexpr double kWheelColours = 8;
// How much darker the darker half is.
constexpr double kDarker = 0.1;
// The fall speed up to which gravity still pulls.
constexpr double kFallCap = 1;
// A slide slower than this stops.
constexpr double kRestSpeed = 0.1;

}  // namespace

KWL_EVENT(kwl_Object_oConfetti_Create_0) {
    self[stopFrame] = IRandomRange(4, 6);
    Val colour = global[g::colourWheel][IRandomRange(0, kWheelColours - 1)];
    self[image_blend] = Call(fn::merge_colour, colour, 0, IRandomRange(0, 1) * kDarker);
    self[speed_H] = 0;
    self[speed_V] = 0;
    self[groundY] = 0;
    self[distanceTravelled] = 0;
    self[rngGravity] = global[g::gravity] * IRandomRange(4, 5) * 0.1;
}

// Flight and landing, while the piece still moves sideways; not paused.
KWL_EVENT(kwl_Object_oConfetti_Step_0) {
    if (Eq(self[speed_H], 0)) return;
    if (Lt(self[speed_V], kFallCap)) self[speed_V] += self[rngGravity];
    self[x] += self[speed_H];
    self[y] += self[speed_V];
    self[distanceTravelled] += self[speed_H];
    if (Le(self[speed_V], 0)) return;
    Val ground = self[groundY] + Call(goal_GroundMap, 1);
    if (Lt(self[y], ground)) return;
    self[y] = ground;
    self[image_speed] = Call(imageSpeed_Scale, 0);
    self[image_index] = self[stopFrame];
    self[speed_H] *= 0.5;
    self[speed_V] = 0;
    if (Le(Abs(self[speed_H]), kRestSpeed)) self[speed_H] = 0;
}

KWL_EVENT(kwl_Object_oConfetti_Draw_0) { Call(fn::draw_self); }
