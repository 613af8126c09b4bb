// The physics built-ins: world settings, fixture definitions and binding,
// forces and fixture properties of the calling instance's body, overlap and
// ray queries, joints and the debug switches. Positions, offsets and lengths
// are room pixels, converted by the current world's scale.
#include <float.h>
#include <math.h>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/object/Instance.h"
#include "runner/object/Instance_Iterator.h"
#include "runner/object/Object_Class.h"
#include "runner/physics/Physics_Internal.h"
#include "runner/room/Room.h"
#include "runner/run/MainLoop.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/SpriteDraw.h"

namespace {

#define PHYS_BUILTIN(name) void name(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args)

constexpr char kNoWorld[] = "The current room does not have a physics world representation";
constexpr char kNoBody[] = "The instance does not have an associated physics representation";
constexpr char kNoFixture[] = "The physics fixture does not exist";
constexpr char kNoRoom[] = "No room is available to create a physics world for";
constexpr char kNoBindWorld[] = "Cannot bind a fixture if no physics world exists for the current room";
constexpr char kNoJoint[] = "A joint does not exist";
// Half the arm of the cross that marks a revolute joint in a body's debug drawing, pixels.
constexpr float kRevoluteCross = 2.0f;

float Radians(float degrees) { return degrees * b2_pi / 180.0f; }

CPhysicsWorld* NeedWorld(const char* message = kNoWorld) {
    CPhysicsWorld* w = Physics_CurrentWorld();
    if (w == nullptr) Error_ReportRuntime("%s", message);
    return w;
}

CPhysicsObject* SelfBody(ZBObjectBase* self) {
    CPhysicsObject* po = Physics_ObjectOf(Instance_From(self));
    if (po == nullptr) Error_ReportRuntime("%s", kNoBody);
    return po;
}

CPhysicsFixture* NeedFixture(const RValue* args, int i) {
    CPhysicsFixture* f = PhysicsFixture_Find(Arg_GetInt32(args, i));
    if (f == nullptr) Error_ReportRuntime("%s", kNoFixture);
    return f;
}

// A target argument as a number: references give their index, instances their id.
int32_t TargetOf(const RValue* v) {
    if (Value_Kind(v) == VALUE_REF) return Value_RefIndex(v);
    CInstance* inst = Value_Kind(v) == VALUE_OBJECT ? Instance_From(v->obj) : nullptr;
    if (inst != nullptr) return inst->id;
    return Value_AsInt32(v);
}

bool Usable(const CInstance* inst) {
    return inst != nullptr && (inst->instanceFlags & (kInstDestroyed | kInstDeactivated | kInstDestroyPending)) == 0;
}

// -1 self, -2 other, an object index its first instance, else an instance id.
// The first instance is the first the object's walk gives, as for any other
// object target, also when it was deactivated during this step or destroyed
// and not yet removed: the joints of its body go with the body.
CInstance* Physics_FindInstance(int32_t target, ZBObjectBase* self, ZBObjectBase* other) {
    if (target == -1) return Instance_From(self);
    if (target == -2) return Instance_From(other);
    if (target >= 0 && target < kFirstInstanceIdTarget) {
        InstanceIterator it(target, self, other, false);
        return Instance_From(it.Current());
    }
    return Instance_FindById(target);
}

// ---- world ----

PHYS_BUILTIN(F_PhysicsWorldCreate) {
    (void)result, (void)self, (void)other, (void)argc;
    if (CurrentRoom == nullptr) {
        Error_ReportRuntime("%s", kNoRoom);
        return;
    }
    const float scale = Arg_GetFloat(args, 0);
    const int32_t speed = int32_t(GameSpeed_GetFPS(&g_GameSpeed));
    if (CurrentRoom->physicsWorld != nullptr) {
        CurrentRoom->physicsWorld->scale = scale;
        CurrentRoom->physicsWorld->updateSpeed = speed;
        return;
    }
    CurrentRoom->physicsWorld = PhysicsWorld_Create(scale, speed);
}

// The room and world checks of the world setters.
CPhysicsWorld* WorldOfRoom() {
    if (CurrentRoom == nullptr) {
        Error_ReportRuntime("%s", kNoRoom);
        return nullptr;
    }
    return NeedWorld();
}

PHYS_BUILTIN(F_PhysicsWorldGravity) {
    (void)result, (void)self, (void)other, (void)argc;
    CPhysicsWorld* w = WorldOfRoom();
    if (w == nullptr) return;
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    // A NaN or infinite component would spread into every body's velocity
    // at the next step and the kit stops on it: such a gravity is ignored and
    // the one in force stays.
    if (b2IsValid(x) && b2IsValid(y)) w->SetGravity(x, y);
}

PHYS_BUILTIN(F_PhysicsWorldUpdateSpeed) {
    (void)result, (void)self, (void)other, (void)argc;
    if (CPhysicsWorld* w = WorldOfRoom()) w->updateSpeed = Arg_GetInt32(args, 0);
}

PHYS_BUILTIN(F_PhysicsWorldUpdateIterations) {
    (void)result, (void)self, (void)other, (void)argc;
    if (CPhysicsWorld* w = WorldOfRoom()) w->iterations = Arg_GetInt32(args, 0);
}

PHYS_BUILTIN(F_PhysicsWorldDrawDebug) {
    (void)result, (void)self, (void)other, (void)argc;
    if (CPhysicsWorld* w = NeedWorld()) w->DrawDebug(Arg_GetUInt32(args, 0));
}

PHYS_BUILTIN(F_PhysicsPauseEnable) {
    (void)result, (void)self, (void)other, (void)argc;
    CPhysicsWorld* w = Physics_CurrentWorld();
    if (w == nullptr) {
        Error_ReportRuntime("physics_pause_enable() %s", kNoWorld);
        return;
    }
    w->paused = Arg_GetBool(args, 0);
}

PHYS_BUILTIN(F_PhysicsDebug) {
    (void)result, (void)self, (void)other, (void)argc;
    g_PhysicsReportAsserts = Arg_GetBool(args, 0);
}

// ---- fixture definitions ----

PHYS_BUILTIN(F_FixtureCreate) {
    (void)self, (void)other, (void)argc, (void)args;
    Value_SetReal(result, PhysicsFixture_Create()->id);
}

// The fixture setters: find the definition, then apply.
#define FIXTURE_SETTER(name, statement)                  \
    PHYS_BUILTIN(name) {                                 \
        (void)result, (void)self, (void)other, (void)argc; \
        CPhysicsFixture* f = NeedFixture(args, 0);       \
        if (f == nullptr) return;                        \
        statement;                                       \
    }

FIXTURE_SETTER(F_FixtureSetKinematic, f->kinematic = true)
FIXTURE_SETTER(F_FixtureSetAwake, f->awake = Arg_GetBool(args, 1))
FIXTURE_SETTER(F_FixtureSetDensity, f->density = Arg_GetFloat(args, 1))
FIXTURE_SETTER(F_FixtureSetRestitution, f->restitution = Arg_GetFloat(args, 1))
FIXTURE_SETTER(F_FixtureSetFriction, f->friction = fmaxf(0.0f, Arg_GetFloat(args, 1)))
FIXTURE_SETTER(F_FixtureSetGroup, f->group = int16_t(Arg_GetInt32(args, 1)))
FIXTURE_SETTER(F_FixtureSetSensor, f->sensor = Arg_GetBool(args, 1))
FIXTURE_SETTER(F_FixtureSetLinearDamping, f->linearDamping = Arg_GetFloat(args, 1))
FIXTURE_SETTER(F_FixtureSetAngularDamping, f->angularDamping = Arg_GetFloat(args, 1))
FIXTURE_SETTER(F_FixtureSetPolygonShape, f->SetPolygonShape())
FIXTURE_SETTER(F_FixtureSetChainShape, f->SetChainShape(Arg_GetBool(args, 1)))

// The shape setters that convert pixels need a world for its scale.
#define FIXTURE_SHAPE(name, statement)                   \
    PHYS_BUILTIN(name) {                                 \
        (void)result, (void)self, (void)other, (void)argc; \
        CPhysicsFixture* f = NeedFixture(args, 0);       \
        if (f == nullptr) return;                        \
        CPhysicsWorld* w = NeedWorld();                  \
        if (w == nullptr) return;                        \
        const float s = w->scale;                        \
        statement;                                       \
    }

FIXTURE_SHAPE(F_FixtureSetCircleShape, f->SetCircleShape(Arg_GetFloat(args, 1) * s))
FIXTURE_SHAPE(F_FixtureSetBoxShape, f->SetBoxShape(Arg_GetFloat(args, 1) * s, Arg_GetFloat(args, 2) * s))
FIXTURE_SHAPE(F_FixtureSetEdgeShape, f->SetEdgeShape(Arg_GetFloat(args, 1) * s, Arg_GetFloat(args, 2) * s,
                                                     Arg_GetFloat(args, 3) * s, Arg_GetFloat(args, 4) * s))
FIXTURE_SHAPE(F_FixtureAddPoint, {
    // Every refusal gets the general message, after any AddPoint gave itself
    // (a concave polygon, no shape).
    if (!f->AddPoint(Arg_GetFloat(args, 1) * s, Arg_GetFloat(args, 2) * s)) {
        Error_ReportRuntime(
            "physics_fixture_add_point: the fixture must be a polygon shape, convex, ordered clockwise and of no "
            "more than %d points",
            kPhysicsMaxPolygonPoints);
    }
})

void Bind(RValue* result, ZBObjectBase* self, ZBObjectBase* other, RValue* args, float ox, float oy) {
    Value_SetReal(result, -1);
    CPhysicsFixture* f = NeedFixture(args, 0);
    if (f == nullptr) return;
    CPhysicsWorld* w = NeedWorld(kNoBindWorld);
    if (w == nullptr) return;
    int32_t id = -1;
    for (InstanceIterator it(TargetOf(&args[1]), self, other, false); ZBObjectBase* o = it.Current(); it.Advance()) {
        CInstance* inst = Instance_From(o);
        if (Usable(inst)) id = w->CreateBody(f, inst, ox, oy, false);
    }
    Value_SetReal(result, id);
}

PHYS_BUILTIN(F_FixtureBind) {
    (void)argc;
    Bind(result, self, other, args, 0, 0);
}

PHYS_BUILTIN(F_FixtureBindExt) {
    (void)argc;
    Bind(result, self, other, args, Arg_GetFloat(args, 2), Arg_GetFloat(args, 3));
}

PHYS_BUILTIN(F_FixtureDelete) {
    (void)result, (void)self, (void)other, (void)argc;
    if (NeedFixture(args, 0) != nullptr) PhysicsFixture_Delete(Arg_GetInt32(args, 0));
}

// ---- bodies of self ----

// Forces in kit units at a point of room pixels; the world is checked first.
#define BODY_FORCE(name, call)                                                    \
    PHYS_BUILTIN(name) {                                                          \
        (void)result, (void)other, (void)argc;                                    \
        CPhysicsWorld* w = NeedWorld();                                           \
        if (w == nullptr) return;                                                 \
        CPhysicsObject* po = SelfBody(self);                                      \
        if (po == nullptr) return;                                                \
        const b2Vec2 point(Arg_GetFloat(args, 0) * w->scale, Arg_GetFloat(args, 1) * w->scale); \
        po->call(point, b2Vec2(Arg_GetFloat(args, 2), Arg_GetFloat(args, 3)));   \
    }

BODY_FORCE(F_ApplyForce, ApplyForce)
BODY_FORCE(F_ApplyImpulse, ApplyImpulse)
BODY_FORCE(F_ApplyLocalForce, ApplyLocalForce)
BODY_FORCE(F_ApplyLocalImpulse, ApplyLocalImpulse)

PHYS_BUILTIN(F_ApplyAngularImpulse) {
    (void)result, (void)other, (void)argc;
    if (NeedWorld() == nullptr) return;
    if (CPhysicsObject* po = SelfBody(self)) po->ApplyAngularImpulse(Arg_GetFloat(args, 0));
}

PHYS_BUILTIN(F_ApplyTorque) {
    (void)result, (void)other, (void)argc;
    if (CPhysicsObject* po = SelfBody(self)) po->ApplyTorque(Arg_GetFloat(args, 0));
}

PHYS_BUILTIN(F_MassProperties) {
    (void)result, (void)other, (void)argc;
    CPhysicsWorld* w = NeedWorld();
    if (w == nullptr) return;
    CPhysicsObject* po = SelfBody(self);
    if (po == nullptr) return;
    po->SetMassProperties(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1) * w->scale, Arg_GetFloat(args, 2) * w->scale,
                          Arg_GetFloat(args, 3));
}

#define FIXTURE_GETTER(name, method)                          \
    PHYS_BUILTIN(name) {                                      \
        (void)other, (void)argc;                              \
        CPhysicsObject* po = SelfBody(self);                  \
        Value_SetReal(result, po != nullptr ? po->method(Arg_GetInt32(args, 0)) : -1.0); \
    }

FIXTURE_GETTER(F_GetDensity, GetFixtureDensity)
FIXTURE_GETTER(F_GetFriction, GetFixtureFriction)
FIXTURE_GETTER(F_GetRestitution, GetFixtureRestitution)

#define FIXTURE_PROPERTY_SETTER(name, method)                 \
    PHYS_BUILTIN(name) {                                      \
        (void)other, (void)argc;                              \
        CPhysicsObject* po = SelfBody(self);                  \
        if (po == nullptr) return;                            \
        po->method(Arg_GetInt32(args, 0), Arg_GetFloat(args, 1)); \
        Value_SetReal(result, 0);                             \
    }

FIXTURE_PROPERTY_SETTER(F_SetDensity, SetFixtureDensity)
FIXTURE_PROPERTY_SETTER(F_SetFriction, SetFixtureFriction)
FIXTURE_PROPERTY_SETTER(F_SetRestitution, SetFixtureRestitution)

PHYS_BUILTIN(F_RemoveFixture) {
    (void)argc;
    Value_SetReal(result, -1);
    if (NeedWorld(kNoBindWorld) == nullptr) return;
    const int32_t id = Arg_GetInt32(args, 1);
    for (InstanceIterator it(TargetOf(&args[0]), self, other, false); ZBObjectBase* o = it.Current(); it.Advance()) {
        CInstance* inst = Instance_From(o);
        if (Usable(inst) && inst->physicsObject != nullptr) {
            Value_SetReal(result, inst->physicsObject->RemoveFixture(id) ? 1 : 0);
        }
    }
}

PHYS_BUILTIN(F_TestOverlap) {
    (void)argc;
    Value_SetReal(result, 0);
    CInstance* me = Instance_From(self);
    CPhysicsObject* po = SelfBody(self);
    if (po == nullptr) return;
    CPhysicsWorld* w = NeedWorld();
    if (w == nullptr) return;
    int32_t target = TargetOf(&args[3]);
    if (target == -1) target = me->id;
    const float x = Arg_GetFloat(args, 0) * w->scale, y = Arg_GetFloat(args, 1) * w->scale;
    const float angle = Radians(Arg_GetFloat(args, 2));
    for (InstanceIterator it(target, self, other, false); ZBObjectBase* o = it.Current(); it.Advance()) {
        CInstance* inst = Instance_From(o);
        if (Usable(inst) && po->TestOverlap(inst->physicsObject, x, y, angle)) {
            Value_SetReal(result, 1);
            return;
        }
    }
}

PHYS_BUILTIN(F_DrawDebug) {
    (void)result, (void)other, (void)argc, (void)args;
    CPhysicsWorld* w = NeedWorld();
    if (w == nullptr) return;
    if (CPhysicsObject* po = Physics_ObjectOf(Instance_From(self))) po->DrawDebug(1.0f / w->scale);
}

// ---- ray casts ----

// The hit point is worked out from the ray's coordinates as the game passed
// them (doubles), not from the single-precision copies the kit takes.
void AppendHit(RValue* result, double x1, double y1, double x2, double y2, b2Vec2 normal, double fraction,
               int32_t id) {
    const uint32_t p = kPropertyPut;
    ZBObjectBase* s = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Struct_SetupPlain(s);
    RootHold hold(s);
    s->AddReal("normalX", normal.x, p);
    s->AddReal("normalY", normal.y, p);
    s->AddReal("hitpointX", x1 + (x2 - x1) * fraction, p);
    s->AddReal("hitpointY", y1 + (y2 - y1) * fraction, p);
    s->AddReal("fraction", fraction, p);
    s->AddReal("instance", id, p);
    RValue v;
    Value_InitObject(&v, s);
    const int32_t index = Value_Kind(result) == VALUE_ARRAY ? Array_LengthOf(result) : 0;
    Value_SetArrayElement(result, &v, nullptr, index);
}

PHYS_BUILTIN(F_Raycast) {
    if (Physics_CurrentWorld() == nullptr) {
        Error_ReportRuntime("physics_raycast() %s", kNoWorld);
        return;
    }
    if (argc < 5) {
        Error_ReportRuntime("physics_raycast() :: must have at least 5 parameters");
        return;
    }
    const double x1 = Arg_GetReal(args, 0), y1 = Arg_GetReal(args, 1);
    const double x2 = Arg_GetReal(args, 2), y2 = Arg_GetReal(args, 3);
    const bool allHits = argc > 5 && Value_Kind(&args[5]) != VALUE_UNDEFINED && Arg_GetBool(args, 5);
    const float maxFraction = argc > 6 && Value_Kind(&args[6]) != VALUE_UNDEFINED ? Arg_GetFloat(args, 6) : 1.0f;

    std::vector<int32_t> targets;
    if (Value_Kind(&args[4]) == VALUE_ARRAY) {
        const int32_t n = Array_LengthOf(&args[4]);
        for (int32_t i = 0; i < n; ++i) {
            RValue element;
            Value_InitUndefined(&element);
            Array_GetElement(&element, &args[4], self, i, false, false);
            targets.push_back(TargetOf(&element));
            Value_Free(&element);
        }
    } else {
        targets.push_back(TargetOf(&args[4]));
    }

    double best = DBL_MAX;
    b2Vec2 bestNormal(0, 0);
    int32_t bestId = -1;
    for (int32_t target : targets) {
        for (InstanceIterator it(target, self, other, false); ZBObjectBase* o = it.Current(); it.Advance()) {
            CInstance* inst = Instance_From(o);
            if (inst == nullptr || (inst->instanceFlags & (kInstDestroyed | kInstDestroyPending)) ==
                                       (kInstDestroyed | kInstDestroyPending)) {
                break;
            }
            if (inst->physicsObject == nullptr) continue;
            b2Vec2 normal;
            float fraction = 0;
            if (!inst->physicsObject->RayCast(float(x1), float(y1), float(x2), float(y2), maxFraction, &normal,
                                              &fraction) ||
                fraction >= best) {
                continue;
            }
            if (allHits) {
                AppendHit(result, x1, y1, x2, y2, normal, fraction, inst->id);
            } else {
                best = fraction;
                bestNormal = normal;
                bestId = inst->id;
            }
        }
    }
    if (!allHits && bestId >= 0) {
        AppendHit(result, x1, y1, x2, y2, bestNormal, best, bestId);
    }
}

// ---- joints ----

// Resolves the two instances and checks their bodies; null with the message reported.
bool JointBodies(const char* name, ZBObjectBase* self, ZBObjectBase* other, RValue* args, CPhysicsWorld** w,
                 b2Body** a, b2Body** b) {
    const int32_t ids[2] = {TargetOf(&args[0]), TargetOf(&args[1])};
    CInstance* insts[2];
    for (int32_t k = 0; k < 2; ++k) {
        insts[k] = Physics_FindInstance(ids[k], self, other);
        if (insts[k] == nullptr) {
            Error_ReportRuntime("Unable to find instance: %d", ids[k]);
            return false;
        }
    }
    *w = Physics_CurrentWorld();
    if (insts[0]->physicsObject == nullptr || insts[1]->physicsObject == nullptr) {
        if (*w != nullptr) {
            Error_ReportRuntime("%s: An instance does not have an associated physics representation", name);
        } else {
            Error_ReportRuntime("%s", kNoWorld);
        }
        return false;
    }
    if (*w == nullptr) {
        Error_ReportRuntime("%s", kNoWorld);
        return false;
    }
    *a = insts[0]->physicsObject->body;
    *b = insts[1]->physicsObject->body;
    // The kit stops the process on a joint of a body with itself.
    if (*a == *b) {
        Error_ReportRuntime("%s: A joint needs two different physics bodies", name);
        return false;
    }
    return true;
}

// The two instances, the world and its scale of a joint built-in; the
// result is -1 until the joint is made.
#define JOINT_BUILTIN(fn, name)                                   \
    PHYS_BUILTIN(fn) {                                            \
        (void)argc;                                               \
        Value_SetReal(result, -1);                                \
        CPhysicsWorld* w = nullptr;                               \
        b2Body* a = nullptr;                                      \
        b2Body* b = nullptr;                                      \
        if (!JointBodies(name, self, other, args, &w, &a, &b)) return; \
        const float s = w->scale;                                 \
        auto at = [&](int i) { return b2Vec2(Arg_GetFloat(args, i) * s, Arg_GetFloat(args, i + 1) * s); };

#define JOINT_END(kind)                                           \
        Value_SetReal(result, w->CreateJoint(def, kind)->id);      \
    }

JOINT_BUILTIN(F_JointDistance, "physics_joint_distance_create")
    b2DistanceJointDef def;
    def.Initialize(a, b, at(2), at(4));
    def.collideConnected = Arg_GetBool(args, 6);
JOINT_END(JOINT_DISTANCE)

JOINT_BUILTIN(F_JointRope, "physics_rope_distance_create")
    b2DistanceJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    def.localAnchorA = a->GetLocalPoint(at(2));
    def.localAnchorB = b->GetLocalPoint(at(4));
    def.maxLength = Arg_GetFloat(args, 6) * s;
    def.length = def.maxLength;
    def.minLength = 0;
    def.collideConnected = Arg_GetBool(args, 7);
JOINT_END(JOINT_ROPE)

JOINT_BUILTIN(F_JointRevolute, "physics_joint_revolute_create")
    b2RevoluteJointDef def;
    def.Initialize(a, b, at(2));
    def.lowerAngle = Radians(Arg_GetFloat(args, 4));
    def.upperAngle = Radians(Arg_GetFloat(args, 5));
    // The kit stops the process on crossed limits: they meet at the lower one.
    Physics_OrderLimits(&def.lowerAngle, &def.upperAngle);
    def.enableLimit = Arg_GetBool(args, 6);
    def.maxMotorTorque = Arg_GetFloat(args, 7);
    def.motorSpeed = Arg_GetFloat(args, 8);
    def.enableMotor = Arg_GetBool(args, 9);
    def.collideConnected = Arg_GetBool(args, 10);
JOINT_END(JOINT_REVOLUTE)

JOINT_BUILTIN(F_JointPrismatic, "physics_joint_prismatic_create")
    b2PrismaticJointDef def;
    b2Vec2 axis(Arg_GetFloat(args, 4), Arg_GetFloat(args, 5));
    def.Initialize(a, b, at(2), axis);
    def.lowerTranslation = Arg_GetFloat(args, 6) * s;
    def.upperTranslation = Arg_GetFloat(args, 7) * s;
    Physics_OrderLimits(&def.lowerTranslation, &def.upperTranslation);
    def.enableLimit = Arg_GetBool(args, 8);
    def.maxMotorForce = Arg_GetFloat(args, 9);
    def.motorSpeed = Arg_GetFloat(args, 10);
    def.enableMotor = Arg_GetBool(args, 11);
    def.collideConnected = Arg_GetBool(args, 12);
JOINT_END(JOINT_PRISMATIC)

JOINT_BUILTIN(F_JointPulley, "physics_joint_pulley_create")
    b2PulleyJointDef def;
    const b2Vec2 localA(Arg_GetFloat(args, 6), Arg_GetFloat(args, 7));
    const b2Vec2 localB(Arg_GetFloat(args, 8), Arg_GetFloat(args, 9));
    const float ratio = Arg_GetFloat(args, 10);
    // The kit stops the process on a ratio that is not positive.
    if (!(ratio > b2_epsilon)) {
        Error_ReportRuntime("physics_joint_pulley_create: the ratio must be greater than 0");
        return;
    }
    def.Initialize(a, b, at(2), at(4), a->GetWorldPoint(localA), b->GetWorldPoint(localB), ratio);
    def.collideConnected = Arg_GetBool(args, 11);
JOINT_END(JOINT_PULLEY)

JOINT_BUILTIN(F_JointWheel, "physics_joint_wheel_create")
    b2WheelJointDef def;
    def.Initialize(a, b, at(2), b2Vec2(Arg_GetFloat(args, 4), Arg_GetFloat(args, 5)));
    def.enableMotor = Arg_GetBool(args, 6);
    def.maxMotorTorque = Arg_GetFloat(args, 7);
    def.motorSpeed = Arg_GetFloat(args, 8);
    def.collideConnected = Arg_GetBool(args, 11);
    CPhysicsJoint* joint = w->CreateJoint(def, JOINT_WHEEL);
    Physics_SetJointSpring(joint, Arg_GetFloat(args, 9), Arg_GetFloat(args, 10));
    Value_SetReal(result, joint->id);
}

JOINT_BUILTIN(F_JointWeld, "physics_joint_weld_create")
    b2WeldJointDef def;
    def.Initialize(a, b, at(2));
    def.referenceAngle = -Radians(Arg_GetFloat(args, 4));
    def.collideConnected = Arg_GetBool(args, 7);
    CPhysicsJoint* joint = w->CreateJoint(def, JOINT_WELD);
    Physics_SetJointSpring(joint, Arg_GetFloat(args, 5), Arg_GetFloat(args, 6));
    Value_SetReal(result, joint->id);
}

JOINT_BUILTIN(F_JointFriction, "physics_joint_friction_create")
    b2FrictionJointDef def;
    def.Initialize(a, b, at(2));
    // The limits go to the kit as given, except those below zero or not a
    // number, which become 0: the kit clamps the joint's impulse between
    // minus and plus the limit, so a negative limit pushes (a resting body
    // starts turning, a moving one speeds up) and a NaN one leaves the body
    // at a position that is not a number.
    def.maxForce = fmaxf(0.0f, Arg_GetFloat(args, 4));
    def.maxTorque = fmaxf(0.0f, Arg_GetFloat(args, 5));
    def.collideConnected = Arg_GetBool(args, 6);
JOINT_END(JOINT_FRICTION)

PHYS_BUILTIN(F_JointGear) {
    (void)argc;
    Value_SetReal(result, -1);
    CPhysicsWorld* w = nullptr;
    b2Body* a = nullptr;
    b2Body* b = nullptr;
    if (!JointBodies("physics_joint_gear_create", self, other, args, &w, &a, &b)) return;
    CPhysicsJoint* j1 = PhysicsJoint_Find(Arg_GetInt32(args, 2));
    CPhysicsJoint* j2 = PhysicsJoint_Find(Arg_GetInt32(args, 3));
    if (j1 == nullptr || j2 == nullptr || j1->joint == nullptr || j2->joint == nullptr) {
        Error_ReportRuntime("%s", kNoJoint);
        return;
    }
    auto coupling = [](const CPhysicsJoint* j) { return j->kind == JOINT_REVOLUTE || j->kind == JOINT_PRISMATIC; };
    // The kit can couple only revolute and prismatic joints and stops the
    // program on any other kind: the gear is not made and the result stays -1.
    if (!coupling(j1) || !coupling(j2)) return;
    b2GearJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    def.joint1 = j1->joint;
    def.joint2 = j2->joint;
    def.ratio = Arg_GetFloat(args, 4);
    def.collideConnected = false;
    Value_SetReal(result, w->CreateJoint(def, JOINT_GEAR)->id);
}

CPhysicsJoint* NeedJoint(const RValue* args) {
    CPhysicsJoint* j = PhysicsJoint_Find(Arg_GetInt32(args, 0));
    if (j == nullptr) Error_ReportRuntime("%s", kNoJoint);
    return j;
}

PHYS_BUILTIN(F_JointEnableMotor) {
    (void)result, (void)self, (void)other, (void)argc;
    if (CPhysicsJoint* j = NeedJoint(args)) j->EnableMotor(Arg_GetBool(args, 1));
}

PHYS_BUILTIN(F_JointGetValue) {
    (void)self, (void)other, (void)argc;
    if (CPhysicsJoint* j = NeedJoint(args)) Value_SetReal(result, j->GetValue(Arg_GetInt32(args, 1)));
}

PHYS_BUILTIN(F_JointSetValue) {
    (void)result, (void)self, (void)other, (void)argc;
    if (CPhysicsJoint* j = PhysicsJoint_Find(Arg_GetInt32(args, 0))) {
        j->SetValue(Arg_GetInt32(args, 1), Arg_GetFloat(args, 2));
    }
}

PHYS_BUILTIN(F_JointDelete) {
    (void)result, (void)self, (void)other, (void)argc;
    if (CPhysicsWorld* w = NeedWorld()) w->DeleteJoint(Arg_GetInt32(args, 0));
}

}  // namespace

// ---- one body's debug drawing ----

void CPhysicsObject::DrawDebug(float k) const {
    const b2Transform& xf = body->GetTransform();
    for (const b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
        if (f->GetType() == b2Shape::e_circle) {
            const auto* c = static_cast<const b2CircleShape*>(f->GetShape());
            const b2Vec2 centre = b2Mul(xf, c->m_p);
            const float r = c->m_radius;
            Draw_Ellipse((centre.x - r) * k, (centre.y - r) * k, (centre.x + r) * k, (centre.y + r) * k, true);
        } else if (f->GetType() == b2Shape::e_polygon) {
            const auto* p = static_cast<const b2PolygonShape*>(f->GetShape());
            for (int32 i = 0; i < p->m_count; ++i) {
                Physics_DrawKitLine(b2Mul(xf, p->m_vertices[i]), b2Mul(xf, p->m_vertices[(i + 1) % p->m_count]), k);
            }
        }
    }
    for (const b2JointEdge* e = body->GetJointList(); e != nullptr; e = e->next) {
        b2Joint* j = e->joint;
        switch (j->GetType()) {
        case e_revoluteJoint: {
            const b2Vec2 a = k * j->GetAnchorA();
            Draw_Line(a.x - kRevoluteCross, a.y - kRevoluteCross, a.x + kRevoluteCross, a.y + kRevoluteCross);
            Draw_Line(a.x - kRevoluteCross, a.y + kRevoluteCross, a.x + kRevoluteCross, a.y - kRevoluteCross);
            break;
        }
        case e_prismaticJoint: Physics_DrawKitLine(j->GetAnchorA(), body->GetPosition(), k); break;
        case e_distanceJoint: Physics_DrawKitLine(j->GetAnchorA(), j->GetAnchorB(), k); break;
        case e_pulleyJoint: {
            const auto* pj = static_cast<const b2PulleyJoint*>(j);
            const bool first = j->GetBodyA() == body;
            Physics_DrawKitLine(first ? j->GetAnchorA() : j->GetAnchorB(),
                                first ? pj->GetGroundAnchorA() : pj->GetGroundAnchorB(), k);
            Physics_DrawKitLine(pj->GetGroundAnchorA(), pj->GetGroundAnchorB(), k);
            break;
        }
        default: break;
        }
    }
}

void Physics_RegisterBuiltins() {
    static const BuiltinRowSpec kBuiltins[] = {
        {"physics_world_create", F_PhysicsWorldCreate, 1},
        {"physics_world_gravity", F_PhysicsWorldGravity, 2},
        {"physics_world_update_speed", F_PhysicsWorldUpdateSpeed, 1},
        {"physics_world_update_iterations", F_PhysicsWorldUpdateIterations, 1},
        {"physics_world_draw_debug", F_PhysicsWorldDrawDebug, 1},
        {"physics_pause_enable", F_PhysicsPauseEnable, 1},
        {"physics_debug", F_PhysicsDebug, 1},
        {"physics_fixture_create", F_FixtureCreate, 0},
        {"physics_fixture_set_kinematic", F_FixtureSetKinematic, 1},
        {"physics_fixture_set_awake", F_FixtureSetAwake, 2},
        {"physics_fixture_set_density", F_FixtureSetDensity, 2},
        {"physics_fixture_set_restitution", F_FixtureSetRestitution, 2},
        {"physics_fixture_set_friction", F_FixtureSetFriction, 2},
        {"physics_fixture_set_collision_group", F_FixtureSetGroup, 2},
        {"physics_fixture_set_sensor", F_FixtureSetSensor, 2},
        {"physics_fixture_set_linear_damping", F_FixtureSetLinearDamping, 2},
        {"physics_fixture_set_angular_damping", F_FixtureSetAngularDamping, 2},
        {"physics_fixture_set_circle_shape", F_FixtureSetCircleShape, 2},
        {"physics_fixture_set_box_shape", F_FixtureSetBoxShape, 3},
        {"physics_fixture_set_edge_shape", F_FixtureSetEdgeShape, 5},
        {"physics_fixture_set_polygon_shape", F_FixtureSetPolygonShape, 1},
        {"physics_fixture_set_chain_shape", F_FixtureSetChainShape, 2},
        {"physics_fixture_add_point", F_FixtureAddPoint, 3},
        {"physics_fixture_bind", F_FixtureBind, 2},
        {"physics_fixture_bind_ext", F_FixtureBindExt, 4},
        {"physics_fixture_delete", F_FixtureDelete, 1},
        {"physics_apply_force", F_ApplyForce, 4},
        {"physics_apply_impulse", F_ApplyImpulse, 4},
        {"physics_apply_local_force", F_ApplyLocalForce, 4},
        {"physics_apply_local_impulse", F_ApplyLocalImpulse, 4},
        {"physics_apply_angular_impulse", F_ApplyAngularImpulse, 1},
        {"physics_apply_torque", F_ApplyTorque, 1},
        {"physics_mass_properties", F_MassProperties, 4},
        {"physics_get_density", F_GetDensity, 1},
        {"physics_get_friction", F_GetFriction, 1},
        {"physics_get_restitution", F_GetRestitution, 1},
        {"physics_set_density", F_SetDensity, 2},
        {"physics_set_friction", F_SetFriction, 2},
        {"physics_set_restitution", F_SetRestitution, 2},
        {"physics_remove_fixture", F_RemoveFixture, 2},
        {"physics_test_overlap", F_TestOverlap, 4},
        {"physics_draw_debug", F_DrawDebug, 0},
        {"physics_raycast", F_Raycast, 5},
        {"physics_joint_distance_create", F_JointDistance, 7},
        {"physics_joint_rope_create", F_JointRope, 8},
        {"physics_joint_revolute_create", F_JointRevolute, 11},
        {"physics_joint_prismatic_create", F_JointPrismatic, 13},
        {"physics_joint_pulley_create", F_JointPulley, 12},
        {"physics_joint_wheel_create", F_JointWheel, 12},
        {"physics_joint_gear_create", F_JointGear, 5},
        {"physics_joint_weld_create", F_JointWeld, 8},
        {"physics_joint_friction_create", F_JointFriction, 7},
        {"physics_joint_enable_motor", F_JointEnableMotor, 2},
        {"physics_joint_get_value", F_JointGetValue, 2},
        {"physics_joint_set_value", F_JointSetValue, 3},
        {"physics_joint_delete", F_JointDelete, 1},
    };
    Builtin_RegisterRows(kBuiltins);
    PhysicsParticle_RegisterBuiltins();
}
