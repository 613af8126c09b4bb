// Motion of instances with regard to others: moving to contact or out of
// contact, bouncing, and the straight-line and potential-field planners.
//
// "Free" means, for the _solid forms (all == false), that no solid instance
// would collide (Instance_PlaceFree); for the _all forms, that no instance at
// all would (Instance_PlaceEmpty against all). Directions are degrees,
// counter-clockwise with y growing downwards.
//
// Main thread only.
#pragma once

#include <stdint.h>

class CInstance;

// Moves in direction until just before the first position that is not free,
// by at most maxDistance pixels (1000 when maxDistance <= 0).
void Motion_MoveContact(CInstance* inst, float direction, float maxDistance, bool all);
// Moves in direction until the first free position, by at most maxDistance
// pixels (1000 when maxDistance <= 0).
void Motion_MoveOutside(CInstance* inst, float direction, float maxDistance, bool all);
// Bounces off what is in the way of the next step's motion.
void Motion_MoveBounce(CInstance* inst, bool advanced, bool all);

// ---- planners ----
// Targets: -3 tests with free (checkAll picks the _all sense), any other
// target tests for meeting the target.

bool Motion_LinearStep(CInstance* inst, float xGoal, float yGoal, float stepSize, int32_t target, bool checkAll);
// Fills the path with the steps a linear walk would take; the instance ends
// where it started.
bool Motion_LinearPath(CInstance* inst, int32_t path, float xGoal, float yGoal, float stepSize, int32_t target,
                       bool checkAll);
// Each number below 1 is stored as 1.
void Motion_PotentialSettings(float maxRotation, float rotationStep, float ahead, bool onSpot);
// Turns the instance to direction and moves it one step that way, when the
// turn is within the maximum rotation and both the look-ahead point and the
// step's point are free: true when it moved.
bool Motion_TryDirection(CInstance* inst, float direction, float stepSize, int32_t target, bool checkAll);
bool Motion_PotentialStep(CInstance* inst, float xGoal, float yGoal, float stepSize, int32_t target, bool checkAll);
bool Motion_PotentialPath(CInstance* inst, int32_t path, float xGoal, float yGoal, float stepSize, float factor,
                          int32_t target, bool checkAll);

// The direction in degrees from (x1, y1) to (x2, y2): 0 for the same point.
float Motion_PointDirection(float x1, float y1, float x2, float y2);

// Registers the motion, path start and end, and planner built-ins.
void Motion_RegisterBuiltins();
