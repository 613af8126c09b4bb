// The physics layer's records over the kit (Box2D 2.4): the world of a room,
// the physics object of an instance, fixture definitions, joint records, the
// contact stack and our own particle system. Included only by the files of
// runner/physics.
//
// Invariants:
// - A kit body's user data is the CInstance it belongs to; a CPhysicsObject
//   owns exactly one body and knows the world that holds it.
// - Every kit fixture's user data is a FixtureFilter (owned by the fixture's
//   physics object): the 32-bit category and mask bits the kit's 16-bit
//   filter cannot hold, tested by the world's contact filter.
// - Contact records name fixtures that still exist: removing a fixture or
//   destroying a body clears every record (and the current contact) that
//   names its fixtures first.
#pragma once

#include <box2d/box2d.h>
#include <stdint.h>

#include <map>
#include <memory>
#include <vector>

#include "runner/physics/ParticleSolver.h"
#include "runner/physics/Physics.h"

class CInstance;
class CPhysicsWorld;

// Vertices a polygon definition may hold; the kit's own limit is lower, so
// larger convex polygons become a fan of kit polygons (one fixture id).
constexpr int32_t kPhysicsMaxPolygonPoints = 32;
// The skin radius of every polygon, edge and chain shape made here, metres.
constexpr float kPhysicsPolygonRadius = 0.01f;
// Collision category slots of a world: one bit each of the 32-bit masks.
constexpr int32_t kPhysicsCategorySlots = 32;
// Manifolds one contact record keeps (one per kit sub-step report).
constexpr int32_t kPhysicsMaxManifolds = 8;

// The 32-bit filter of one kit fixture.
struct FixtureFilter {
    uint32_t category = 0;  // bit of the body's category slot; 0: none
    uint32_t mask = 0;      // categories it meets
    int16_t group = 0;      // same positive group: always meet; same negative: never
};

// ---- fixture definitions (game code builds them, binds them to instances) ----

enum PhysicsShapeKind : int32_t { SHAPE_NONE, SHAPE_CIRCLE, SHAPE_BOX, SHAPE_EDGE, SHAPE_POLYGON, SHAPE_CHAIN };

class CPhysicsFixture {
public:
    // Replace the shape (kit metres); the point list is emptied.
    void SetBoxShape(float halfWidth, float halfHeight);
    void SetCircleShape(float radius);
    void SetEdgeShape(float x1, float y1, float x2, float y2);
    void SetPolygonShape();
    void SetChainShape(bool loop);
    // Appends a point (polygon or chain); false when refused (reported).
    bool AddPoint(float x, float y);

    float linearDamping = 0;
    float angularDamping = 0;
    bool awake = true;
    bool kinematic = false;
    bool loop = false;             // a chain closes on itself
    int32_t id = 0;                // global, from 1
    PhysicsShapeKind shape = SHAPE_NONE;
    float radius = 0;              // circle radius, metres
    float halfWidth = 0, halfHeight = 0;  // box half extents, metres
    std::vector<b2Vec2> points;    // polygon, chain or the edge's two ends, metres
    float friction = 0.2f;
    float restitution = 0;
    float density = 0;
    bool sensor = false;
    int16_t group = 0;
};

CPhysicsFixture* PhysicsFixture_Create();
CPhysicsFixture* PhysicsFixture_Find(int32_t id);
bool PhysicsFixture_Delete(int32_t id);

// ---- the physics object of an instance ----

class CPhysicsObject {
public:
    // Records the kit fixtures made for one definition under the next id.
    int32_t AddFixture(std::vector<b2Fixture*> parts);
    bool RemoveFixture(int32_t id);
    bool OwnsFixture(const b2Fixture* fixture) const;
    // Fixture properties by id: 0 (and no change) for an id not in the map.
    float GetFixtureDensity(int32_t id) const;
    float GetFixtureFriction(int32_t id) const;
    float GetFixtureRestitution(int32_t id) const;
    void SetFixtureDensity(int32_t id, float density);
    void SetFixtureFriction(int32_t id, float friction);
    void SetFixtureRestitution(int32_t id, float restitution);
    void SetMassProperties(float mass, float centreX, float centreY, float inertia);
    // Forces, kit units; they act on dynamic bodies only and wake them.
    void ApplyForce(b2Vec2 point, b2Vec2 force);
    void ApplyImpulse(b2Vec2 point, b2Vec2 impulse);
    void ApplyLocalForce(b2Vec2 point, b2Vec2 force);
    void ApplyLocalImpulse(b2Vec2 point, b2Vec2 impulse);
    void ApplyAngularImpulse(float impulse);
    void ApplyTorque(float torque);
    void SetLinearVelocity(float vx, float vy);
    void SetAngularVelocity(float degrees);
    void SetPosition(float x, float y);
    void SetRotation(float degrees);
    bool TestOverlap(CPhysicsObject* other, float x, float y, float angle) const;
    // The closest hit along (x1, y1) - (x2, y2), room pixels.
    bool RayCast(float x1, float y1, float x2, float y2, float maxFraction, b2Vec2* normal, float* fraction) const;
    void DrawDebug(float pixelsPerMetre) const;
    // Destroys the joints on the body, then the body; forgets its fixtures.
    void Destroy();

    CPhysicsWorld* world = nullptr;  // the world that holds the body
    b2Body* body = nullptr;          // user data: the instance
    float offsetX = 0, offsetY = 0;  // pixels from the body origin to the instance, body frame
    float previousX = 0, previousY = 0;  // body position before the last step, metres
    int32_t categorySlot = -1;       // -1: none
    int32_t nextFixtureId = 0;
    std::map<int32_t, std::vector<b2Fixture*>> fixtures;  // id -> its kit fixtures (a fan has several)
    std::vector<std::unique_ptr<FixtureFilter>> filters;  // user data of the body's fixtures
};

// ---- joints ----

enum PhysicsJointKind : int32_t {
    JOINT_REVOLUTE = 1, JOINT_PRISMATIC = 2, JOINT_DISTANCE = 3, JOINT_PULLEY = 4, JOINT_GEAR = 6,
    JOINT_WHEEL = 7, JOINT_WELD = 8, JOINT_FRICTION = 9, JOINT_ROPE = 10,
};

struct CPhysicsJoint {
    CPhysicsWorld* world = nullptr;
    b2Joint* joint = nullptr;  // null once the kit destroyed it with a body
    int32_t id = 0;            // global, from 1
    PhysicsJointKind kind = JOINT_DISTANCE;
    float frequency = 0;       // spring frequency (Hz) and damping ratio of the
    float dampingRatio = 0;    // distance, wheel and weld joints

    float GetValue(int32_t valueId) const;
    void SetValue(int32_t valueId, float value);
    void EnableMotor(bool on);
};

CPhysicsJoint* PhysicsJoint_Find(int32_t id);
CPhysicsJoint* PhysicsJoint_FindByKitJoint(const b2Joint* joint);
// Drops the records of a world whose kit world goes with it.
void PhysicsJoint_ForgetWorld(const CPhysicsWorld* world);
// Sets a joint's spring (frequency 0: none) in the kit's terms.
void Physics_SetJointSpring(CPhysicsJoint* joint, float frequency, float dampingRatio);

// ---- contacts ----

struct PhysicsContactRecord {
    int32_t manifoldCount = 0;                  // 1 to 8
    b2Fixture* fixtureA = nullptr;              // null once forgotten
    b2Fixture* fixtureB = nullptr;
    b2Manifold manifolds[kPhysicsMaxManifolds];
    b2WorldManifold worldManifolds[kPhysicsMaxManifolds];
};

// ---- particles (our own solver, stepped with the kit world) ----

struct PhysicsParticle {
    uint32_t flags = 0;     // kParticle* bits (ParticleSolver.h)
    b2Vec2 position{0, 0};  // metres
    b2Vec2 velocity{0, 0};  // metres per second
    uint8_t colour[4] = {0, 0, 0, 0};  // r, g, b, a
    int64_t category = 0;   // user value
    int32_t group = -1;     // slot of its group, -1: none
    b2Vec2 local{0, 0};     // place in its group's frame, metres (rigid groups)
};

struct PhysicsParticleGroup {
    uint32_t groupFlags = 0;  // kParticleGroup* bits
    int32_t first = 0;      // index of its first particle
    int32_t count = 0;      // its particles are [first, first + count)
    b2Vec2 position{0, 0};  // its transform, metres: as made, then moved while rigid
    float angle = 0;
    float strength = 1;     // scales the stiffness of its springs and triangles
    bool restValid = false; // its particles' local places match the transform
    b2Vec2 linearVelocity{0, 0};  // rigid groups: motion of the centre in the last step
    float angularVelocity = 0;    // rigid groups: turn rate in the last step, radians per second
};

struct PhysicsGroupDefinition {
    uint32_t flags = 0;
    uint32_t groupFlags = 0;
    b2Vec2 position{0, 0};
    float angle = 0;
    b2Vec2 linearVelocity{0, 0};
    float angularVelocity = 0;
    uint8_t colour[4] = {0, 0, 0, 0};
    float strength = 1;
    PhysicsShapeKind shape = SHAPE_NONE;
    float radius = 0;
    float halfWidth = 0, halfHeight = 0;
    std::vector<b2Vec2> points;
    int64_t category = 0;
};

class PhysicsParticleSystem {
public:
    int32_t Create(uint32_t flags, b2Vec2 position, b2Vec2 velocity, const uint8_t* colour, int64_t category);
    void Destroy(int32_t index);
    // Removes every particle inside the shape (a circle, or a convex
    // polygon of the points); the number removed.
    int32_t DestroyInCircle(b2Vec2 centre, float radius);
    int32_t DestroyInPolygon(const std::vector<b2Vec2>& points, b2Vec2 at);
    // Fills the definition's shape; the slot, or -1 with no shape.
    int32_t CreateGroup(const PhysicsGroupDefinition& def);
    void JoinGroups(int32_t to, int32_t from);
    void DestroyGroup(int32_t slot);
    void SetGroupFlags(int32_t slot, uint32_t flags);
    PhysicsParticleGroup* Group(int32_t slot);
    float ParticleMass() const;
    // Distance between neighbouring particles of a new group, metres.
    float Spacing() const;
    void Step(b2World* world, float dt);
    void Clear();

    std::vector<PhysicsParticle> particles;  // group members stay together, in group order
    std::vector<std::unique_ptr<PhysicsParticleGroup>> groups;  // slot table; null: free
    std::vector<ParticlePair> pairs;         // springs between group members
    std::vector<ParticleTriad> triads;       // elastic triangles of group members
    int32_t maxCount = 0;        // 0: no limit
    float radius = 1.0f;         // metres
    float density = 1.0f;
    float damping = 1.0f;
    float gravityScale = 1.0f;

private:
    // Drops the particles the predicate names, puts every group's particles
    // together again, renews first and count and renames the connections.
    template <class Gone>
    int32_t Rebuild(Gone gone);

    std::vector<ParticleContact> contacts_;          // scratch of one step
    std::vector<ParticleBodyContact> bodyContacts_;  // scratch of one step
    std::vector<float> weights_;                     // scratch of one step
};

// ---- the world of a room ----

class CPhysicsWorld : public b2ContactListener, public b2ContactFilter, public b2Draw {
public:
    CPhysicsWorld(float scale, int32_t updateSpeed);
    ~CPhysicsWorld() override;

    void SetGravity(float x, float y);
    void Update(int32_t fps, bool anyPath);
    // The category slot of the object's instances, or -1: with no collision
    // partner, or (unassigned set to the object that wanted one) when all
    // 32 slots are taken.
    int32_t AssignCollisionCategory(int32_t objectIndex, int32_t* unassigned);
    // Gives every body's fixtures their slot's current bits.
    void RefreshFilters();
    // The fixture id made on the instance's body, or -1 (reported).
    int32_t CreateBody(CPhysicsFixture* def, CInstance* inst, float offsetX, float offsetY, bool offsetMovesBody);
    CPhysicsJoint* CreateJoint(const b2JointDef& def, PhysicsJointKind kind);
    bool DeleteJoint(int32_t id);
    void DrawDebug(uint32_t flags);

    // Contacts (the kit calls these inside its step).
    void RecordContact(b2Contact* contact);
    void ForgetFixture(const b2Fixture* fixture);
    int32_t GetCollisionPointCount(CInstance* inst) const;
    bool GetCollisionNormal(CInstance* inst, int32_t index, b2Vec2* out) const;
    bool GetCollisionPoint(CInstance* inst, int32_t index, b2Vec2* out) const;

    // b2ContactListener, b2ContactFilter, b2Draw
    void BeginContact(b2Contact* contact) override;
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
    void DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
    void DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
    void DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour) override;
    void DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2& axis, const b2Color& colour) override;
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour) override;
    void DrawTransform(const b2Transform& xf) override;
    void DrawPoint(const b2Vec2& p, float size, const b2Color& colour) override;

    struct CategorySlot {
        int32_t object = -1;  // -1: free
        uint32_t category = 0;
        uint32_t mask = 0;
    };

    b2World world;
    std::vector<PhysicsContactRecord> contacts;  // pushed during a step, popped by delivery
    bool hasCurrentContact = false;
    PhysicsContactRecord currentContact;         // the record whose events are running
    int32_t updateSpeed;                         // kit steps per second of game time
    int32_t iterations = 10;                     // velocity and position iterations
    float scale;                                 // metres per pixel
    bool paused = false;
    CategorySlot slots[kPhysicsCategorySlots];
    PhysicsGroupDefinition groupDef;             // the particle group being built
    PhysicsParticleSystem particles;
};

// Puts a pair of joint limits in the order the kit insists on (a NaN
// becomes 0, an upper below the lower meets it).
void Physics_OrderLimits(float* lower, float* upper);
// Whether the kit can weigh the body once its fixtures' densities are as
// given (changed: a fixture taking newDensity; added: new shapes of
// addedDensity): the kit stops the process on a rotational inertia about
// the centre of mass that is not positive.
bool Physics_MassIsSound(const b2Body* body, b2BodyType type, const b2Fixture* changed, float newDensity,
                         const std::vector<std::unique_ptr<b2Shape>>& added, float addedDensity);
// Reports that an object found no free collision category.
void Physics_ReportNoCategory(int32_t objectIndex);
// The convex hull of the points, counter-clockwise in kit axes, as the kit
// sets a polygon up from a point list in any order; points closer than the
// kit's weld distance count once.
std::vector<b2Vec2> Physics_ConvexHull(std::vector<b2Vec2> points);
// Whether p lies in the counter-clockwise convex hull (edges included); a
// hull of fewer than 3 points holds nothing.
bool Physics_InsideConvex(const std::vector<b2Vec2>& hull, b2Vec2 p);
// The current room's world, or null.
CPhysicsWorld* Physics_CurrentWorld();
CPhysicsObject* Physics_ObjectOf(CInstance* inst);
// Radians of a kit body angle as the instance's image_angle, and back.
float Physics_AngleToImage(float radians);
// Kit colour (floats 0 to 1) as a colour word red | green << 8 | blue << 16.
uint32_t Physics_ColourWord(const b2Color& colour);
// Draws a line between kit points in room pixels.
void Physics_DrawKitLine(b2Vec2 a, b2Vec2 b, float pixelsPerMetre);
// Whether physics_debug asked for the kit's assertion reports.
extern bool g_PhysicsReportAsserts;

// Built-in registration of the particle built-ins (PhysicsParticle_Builtins.cpp).
void PhysicsParticle_RegisterBuiltins();
