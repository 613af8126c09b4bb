// The physics world of a room: what the rest of the runner calls. The world,
// its bodies, joints, contacts and particles live behind this header; the
// physics kit's own headers stay inside runner/physics.
//
// Room coordinates are pixels with y down; the kit works in metres. A world's
// pixel-to-metre scale s converts positions, offsets, lengths, radii and
// linear velocities (kit value = room value x s); a body's angle a and its
// instance's image_angle are tied by image_angle = -a x 180 / pi.
//
// Main thread only.
#pragma once

#include <stdint.h>

class CInstance;
class CRoom;
class CPhysicsWorld;

// A new world with gravity (0, 10), the given scale (metres per pixel) and
// kit steps per second of game time.
CPhysicsWorld* PhysicsWorld_Create(float scale, int32_t updateSpeed);
// An empty world with the source's update speed, iterations, scale and gravity.
CPhysicsWorld* PhysicsWorld_Clone(const CPhysicsWorld* source);
// Destroys the bodies of every instance in the world (their physics objects
// are freed and cleared), its joints and particles, then the world.
void PhysicsWorld_Delete(CPhysicsWorld* world);
// Kit gravity in metres per second squared; any non-zero gravity wakes every
// dynamic body.
void PhysicsWorld_SetGravity(CPhysicsWorld* world, float x, float y);
// The motion slot of a frame in a room with a world: paths, kit sub-steps,
// write-back of positions and angles, then the collision events of the
// contacts found. fps is the game speed in frames per second.
void PhysicsWorld_Update(CPhysicsWorld* world, int32_t fps, bool anyPath);

// The body an instance of a physics object gets in the room's world (nothing
// when the object does not use physics or the room has no world).
void Physics_CreateInstanceBody(CInstance* inst, CRoom* room);
// Drops the instance's body and makes a new one from its current object.
void Physics_RebuildInstanceBody(CInstance* inst, CRoom* room);
// Destroys the instance's body (and the joints on it) and clears its
// physics object; nothing when it has none.
void Physics_FreeInstanceBody(CInstance* inst);

// The physics_* built-ins.
void Physics_RegisterBuiltins();

// ---- the physics variables of an instance (phy_*) ----

enum PhysicsVar : int32_t {
    PHY_ROTATION, PHY_POSITION_X, PHY_POSITION_Y, PHY_ANGULAR_VELOCITY, PHY_LINEAR_VELOCITY_X,
    PHY_LINEAR_VELOCITY_Y, PHY_SPEED_X, PHY_SPEED_Y, PHY_ANGULAR_DAMPING, PHY_LINEAR_DAMPING, PHY_BULLET,
    PHY_FIXED_ROTATION, PHY_ACTIVE, PHY_MASS, PHY_INERTIA, PHY_COM_X, PHY_COM_Y, PHY_SPEED, PHY_DYNAMIC,
    PHY_KINEMATIC, PHY_SLEEPING, PHY_POSITION_XPREVIOUS, PHY_POSITION_YPREVIOUS, PHY_COLLISION_POINTS,
    PHY_COLLISION_X, PHY_COLLISION_Y, PHY_COL_NORMAL_X, PHY_COL_NORMAL_Y,
};
// The variable's value (index: the array index of the contact variables);
// false when the instance has no body or the room no world.
bool Physics_GetVariable(CInstance* inst, PhysicsVar var, int32_t index, double* out);
// Sets a writable variable; false when the instance has no body.
bool Physics_SetVariable(CInstance* inst, PhysicsVar var, double value);
// True when the current room has a physics world.
bool Physics_CurrentRoomHasWorld();
