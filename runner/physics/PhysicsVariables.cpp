// The physics variables of an instance (phy_*): its body's angle, position,
// velocities, damping, flags and mass in room units, and the points and
// normals of the contact whose collision event is running.
#include <math.h>

#include "runner/object/Instance.h"
#include "runner/physics/Physics_Internal.h"
#include "runner/run/MainLoop.h"

namespace {

// Radians to degrees as the angle variable reads them.
constexpr double kDegreesPerRadian = 180.0 / 3.1415927;

// Frame rate of the game, which turns the kit's velocities per second into speeds per frame and
// back.
double FramesPerSecond() { return GameSpeed_GetFPS(&g_GameSpeed); }

}  // namespace

// Returns false and leaves *out as it was without a current world or a body, or when a contact
// index finds no point. Contacts come from the current world, the scale from the body's own.
bool Physics_GetVariable(CInstance* inst, PhysicsVar var, int32_t index, double* out) {
    CPhysicsWorld* w = Physics_CurrentWorld();
    CPhysicsObject* po = Physics_ObjectOf(inst);
    if (w == nullptr || po == nullptr) return false;
    const b2Body* b = po->body;
    // Metres per room unit, so dividing by it gives room units: at scale 0.1 a body at 5 m reads
    // 50.
    const double s = po->world->scale;
    b2Vec2 v(0, 0);
    switch (var) {
    // Keeps the kit's sign, while the image angle written by the world's Update is negated: a body
    // at +90 degrees here shows an image angle of -90.
    case PHY_ROTATION: *out = b->GetAngle() * kDegreesPerRadian; return true;
    case PHY_POSITION_X: *out = b->GetPosition().x / s; return true;
    case PHY_POSITION_Y: *out = b->GetPosition().y / s; return true;
    case PHY_ANGULAR_VELOCITY: *out = b->GetAngularVelocity() * 180.0 / b2_pi; return true;
    case PHY_LINEAR_VELOCITY_X: *out = b->GetLinearVelocity().x / s; return true;
    case PHY_LINEAR_VELOCITY_Y: *out = b->GetLinearVelocity().y / s; return true;
    // At scale 0.1 and 60 frames per second, 6 m/s is 60 units per second and reads 1.
    case PHY_SPEED_X: *out = b->GetLinearVelocity().x / s / FramesPerSecond(); return true;
    case PHY_SPEED_Y: *out = b->GetLinearVelocity().y / s / FramesPerSecond(); return true;
    case PHY_ANGULAR_DAMPING: *out = b->GetAngularDamping(); return true;
    case PHY_LINEAR_DAMPING: *out = b->GetLinearDamping(); return true;
    case PHY_BULLET: *out = b->IsBullet() ? 1 : 0; return true;
    case PHY_FIXED_ROTATION: *out = b->IsFixedRotation() ? 1 : 0; return true;
    case PHY_ACTIVE: *out = b->IsEnabled() ? 1 : 0; return true;
    case PHY_MASS: *out = b->GetMass(); return true;
    // The kit gives this about the body's origin, not its centre of mass, in kilogram metres
    // squared; it is not scaled to room units.
    case PHY_INERTIA: *out = b->GetInertia(); return true;
    case PHY_COM_X: *out = b->GetWorldCenter().x / s; return true;
    case PHY_COM_Y: *out = b->GetWorldCenter().y / s; return true;
    case PHY_SPEED: *out = b->GetLinearVelocity().Length() / s / FramesPerSecond(); return true;
    case PHY_DYNAMIC: *out = b->GetType() == b2_dynamicBody ? 1 : 0; return true;
    case PHY_KINEMATIC: *out = b->GetType() == b2_kinematicBody ? 1 : 0; return true;
    case PHY_SLEEPING: *out = b->IsAwake() ? 0 : 1; return true;
    // Stored in metres by Update before it steps, so a collision event reads where the body was
    // before this frame's steps. A paused world keeps the old value.
    case PHY_POSITION_XPREVIOUS: *out = po->previousX / s; return true;
    case PHY_POSITION_YPREVIOUS: *out = po->previousY / s; return true;
    case PHY_COLLISION_POINTS: *out = w->GetCollisionPointCount(inst); return true;
    case PHY_COLLISION_X:
    case PHY_COLLISION_Y:
        // The index runs on across the contact's manifolds: with 2 points and then 1, index 2 is
        // the second manifold's only point. The point comes back already in room units, hence no
        // division here.
        if (!w->GetCollisionPoint(inst, index, &v)) return false;
        *out = var == PHY_COLLISION_X ? v.x : v.y;
        return true;
    case PHY_COL_NORMAL_X:
    case PHY_COL_NORMAL_Y:
        // A direction of length 1, so it takes no scale. Points of one manifold share it, and its
        // sign depends on which of the two fixtures the instance owns.
        if (!w->GetCollisionNormal(inst, index, &v)) return false;
        *out = var == PHY_COL_NORMAL_X ? v.x : v.y;
        return true;
    }
    return false;
}

// False means only that the instance has no physics object; writing a variable that can't be set,
// such as the mass, changes nothing and still returns true.
bool Physics_SetVariable(CInstance* inst, PhysicsVar var, double value) {
    CPhysicsObject* po = Physics_ObjectOf(inst);
    if (po == nullptr) return false;
    b2Body* b = po->body;
    const float s = po->world->scale;
    const float f = float(value);
    // Position and velocity are set as pairs, so the axis not being written is passed back
    // unchanged, still in metres.
    const b2Vec2 p = b->GetPosition();
    const b2Vec2 v = b->GetLinearVelocity();
    const float perFrame = float(FramesPerSecond());
    switch (var) {
    case PHY_ROTATION: po->SetRotation(f); break;
    case PHY_POSITION_X: po->SetPosition(f * s, p.y); break;
    case PHY_POSITION_Y: po->SetPosition(p.x, f * s); break;
    case PHY_ANGULAR_VELOCITY: po->SetAngularVelocity(f); break;
    case PHY_LINEAR_VELOCITY_X: po->SetLinearVelocity(f * s, v.y); break;
    case PHY_LINEAR_VELOCITY_Y: po->SetLinearVelocity(v.x, f * s); break;
    case PHY_SPEED_X: po->SetLinearVelocity(f * s * perFrame, v.y); break;
    case PHY_SPEED_Y: po->SetLinearVelocity(v.x, f * s * perFrame); break;
    // The kit stops the process on negative damping.
    case PHY_ANGULAR_DAMPING: b->SetAngularDamping(b2IsValid(f) && f > 0 ? f : 0.0f); break;
    case PHY_LINEAR_DAMPING: b->SetLinearDamping(b2IsValid(f) && f > 0 ? f : 0.0f); break;
    case PHY_BULLET: b->SetBullet(value > 0.5); break;
    case PHY_FIXED_ROTATION: b->SetFixedRotation(value > 0.5); break;
    case PHY_ACTIVE: b->SetEnabled(value > 0.5); break;
    default: break;
    }
    return true;
}
