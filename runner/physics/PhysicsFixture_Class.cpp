// Fixture definitions and the bodies made from them: a definition holds a
// shape and its material; binding it to an instance makes (or extends) the
// instance's kit body. Instances of objects that use physics get their body
// from the object's own settings through a temporary definition.
//
// The kit stops the process on shapes it cannot handle (polygons without
// area, chains with coincident points, more than its 8 polygon vertices), so
// every shape is checked here first: degenerate shapes are refused with a
// message, larger convex polygons become a fan of kit polygons.
#include <math.h>

#include <algorithm>
#include <map>
#include <memory>

#include "runner/base/Console.h"
#include "runner/code/Code_Error.h"
#include "runner/object/Instance.h"
#include "runner/object/Object_Class.h"
#include "runner/physics/Physics_Internal.h"
#include "runner/room/Room.h"
#include "runner/sprite/Sprite.h"

namespace {

// Smallest signed area (m^2) the kit accepts for a polygon that has mass.
constexpr float kMinPolygonArea = 4.0f * b2_epsilon;
// Points closer than this (m) are one point of a polygon or chain, as the kit welds them.
constexpr float kWeldDistance = 0.5f * b2_linearSlop;
// The convexity test of a new polygon point tolerates this much (m^2).
constexpr float kConvexTolerance = -0.00001f;
// Capacity a chain's point list starts with and its growth factor.
constexpr size_t kChainStartCapacity = 32;

std::map<int32_t, std::unique_ptr<CPhysicsFixture>>& Fixtures() {
    static std::map<int32_t, std::unique_ptr<CPhysicsFixture>> fixtures;
    return fixtures;
}
int32_t g_nextFixtureId = 1;

float Cross(b2Vec2 o, b2Vec2 a, b2Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

}  // namespace

std::vector<b2Vec2> Physics_ConvexHull(std::vector<b2Vec2> pts) {
    std::sort(pts.begin(), pts.end(), [](b2Vec2 a, b2Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<b2Vec2> unique;
    for (b2Vec2 p : pts) {
        bool near = false;
        for (b2Vec2 q : unique) near = near || b2DistanceSquared(p, q) < kWeldDistance * kWeldDistance;
        if (!near) unique.push_back(p);
    }
    if (unique.size() < 3) return unique;
    std::vector<b2Vec2> hull(unique.size() * 2);
    size_t k = 0;
    for (size_t i = 0; i < unique.size(); ++i) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], unique[i]) <= 0) --k;
        hull[k++] = unique[i];
    }
    for (size_t i = unique.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && Cross(hull[k - 2], hull[k - 1], unique[i]) <= 0) --k;
        hull[k++] = unique[i];
    }
    hull.resize(k - 1);
    return hull;
}

bool Physics_InsideConvex(const std::vector<b2Vec2>& hull, b2Vec2 p) {
    if (hull.size() < 3) return false;
    for (size_t i = 0; i < hull.size(); ++i) {
        if (Cross(hull[i], hull[(i + 1) % hull.size()], p) < 0) return false;
    }
    return true;
}

namespace {

// The area as the kit reckons it: triangles fanned from the first vertex,
// so that far-off polygons lose no precision the kit would not.
float PolygonArea(const std::vector<b2Vec2>& p) {
    float area = 0;
    for (size_t i = 1; i + 1 < p.size(); ++i) area += 0.5f * b2Cross(p[i] - p[0], p[i + 1] - p[0]);
    return area;
}

// Kit polygons for a convex hull: one when the kit can hold it, else a fan
// around the first vertex. Empty when it has no area.
std::vector<std::unique_ptr<b2Shape>> PolygonParts(std::vector<b2Vec2> points, b2Vec2 shift) {
    std::vector<std::unique_ptr<b2Shape>> parts;
    // Moved first: far from the origin, points may fall together.
    for (b2Vec2& v : points) v += shift;
    std::vector<b2Vec2> hull = Physics_ConvexHull(points);
    if (hull.size() < 3 || !(PolygonArea(hull) > kMinPolygonArea)) return parts;
    const size_t n = hull.size();
    for (size_t i = 1; i + 1 < n;) {
        const size_t end = std::min(i + size_t(b2_maxPolygonVertices) - 2, n - 1);
        std::vector<b2Vec2> piece{hull[0]};
        piece.insert(piece.end(), hull.begin() + long(i), hull.begin() + long(end) + 1);
        if (!(PolygonArea(piece) > kMinPolygonArea)) return {};
        auto shape = std::make_unique<b2PolygonShape>();
        shape->Set(piece.data(), int32(piece.size()));
        shape->m_radius = kPhysicsPolygonRadius;
        parts.push_back(std::move(shape));
        i = end;
    }
    return parts;
}

// A chain's points without consecutive repeats the kit refuses.
std::vector<b2Vec2> ChainPoints(const std::vector<b2Vec2>& points, b2Vec2 shift) {
    std::vector<b2Vec2> out;
    for (b2Vec2 p : points) {
        p += shift;
        if (out.empty() || b2DistanceSquared(out.back(), p) > b2_linearSlop * b2_linearSlop) out.push_back(p);
    }
    return out;
}

// The kit shapes of a definition moved by shift (metres); empty with the
// message reported when the shape cannot be built.
std::vector<std::unique_ptr<b2Shape>> BuildShapes(const CPhysicsFixture* f, b2Vec2 shift, const char* objectName) {
    std::vector<std::unique_ptr<b2Shape>> parts;
    switch (f->shape) {
    case SHAPE_NONE:
        Error_ReportRuntime("No fixture shape data present for %s\n", objectName);
        break;
    case SHAPE_CIRCLE: {
        auto c = std::make_unique<b2CircleShape>();
        c->m_radius = fabsf(f->radius);
        c->m_p = shift;
        parts.push_back(std::move(c));
        break;
    }
    case SHAPE_BOX: {
        // Made as a polygon of its corners, which checks that it has area: a
        // later density would make the kit weigh it.
        const float hw = fabsf(f->halfWidth), hh = fabsf(f->halfHeight);
        parts = PolygonParts({b2Vec2(-hw, -hh), b2Vec2(hw, -hh), b2Vec2(hw, hh), b2Vec2(-hw, hh)}, shift);
        if (parts.empty()) Error_ReportRuntime("Too few vertices in polygon shape fixture for %s", objectName);
        break;
    }
    case SHAPE_EDGE: {
        auto e = std::make_unique<b2EdgeShape>();
        e->SetTwoSided(f->points[0] + shift, f->points[1] + shift);
        e->m_radius = kPhysicsPolygonRadius;
        parts.push_back(std::move(e));
        break;
    }
    case SHAPE_POLYGON:
        if (f->points.size() >= 3) parts = PolygonParts(f->points, shift);
        if (parts.empty()) Error_ReportRuntime("Too few vertices in polygon shape fixture for %s", objectName);
        break;
    case SHAPE_CHAIN: {
        std::vector<b2Vec2> pts = ChainPoints(f->points, shift);
        if (f->loop && pts.size() >= 2 && b2DistanceSquared(pts.front(), pts.back()) <= b2_linearSlop * b2_linearSlop)
            pts.pop_back();
        if (pts.size() < (f->loop ? 3u : 2u)) {
            Error_ReportRuntime("Too few vertices in chain shape fixture for %s", objectName);
            break;
        }
        // The kit's chain edges collide from one side only, the side their
        // winding leaves on the right; a chain stops bodies from both sides,
        // so the same points run backwards make a second chain for the other
        // side. An open chain's ends run on straight: a body meets its end
        // points as it meets a lone edge's.
        for (int side = 0; side < 2; ++side) {
            if (side == 1) std::reverse(pts.begin(), pts.end());
            auto c = std::make_unique<b2ChainShape>();
            if (f->loop) {
                c->CreateLoop(pts.data(), int32(pts.size()));
            } else {
                const b2Vec2 before = pts[0] + (pts[0] - pts[1]);
                const b2Vec2 after = pts.back() + (pts.back() - pts[pts.size() - 2]);
                c->CreateChain(pts.data(), int32(pts.size()), before, after);
            }
            c->m_radius = kPhysicsPolygonRadius;
            parts.push_back(std::move(c));
        }
        break;
    }
    }
    return parts;
}

b2Vec2 Rotate(b2Vec2 v, float angle) {
    if (angle == 0) return v;
    const float c = cosf(angle), s = sinf(angle);
    return b2Vec2(v.x * c - v.y * s, v.x * s + v.y * c);
}

}  // namespace

bool Physics_MassIsSound(const b2Body* body, b2BodyType type, const b2Fixture* changed, float newDensity,
                         const std::vector<std::unique_ptr<b2Shape>>& added, float addedDensity) {
    if (type != b2_dynamicBody) return true;
    // The kit's own sums, in its order: mass, centre and inertia about the origin.
    float mass = 0, inertia = 0;
    b2Vec2 centre(0, 0);
    auto add = [&](const b2Shape* shape, float density) {
        if (density == 0) return;
        b2MassData md;
        shape->ComputeMass(&md, density);
        mass += md.mass;
        centre += md.mass * md.center;
        inertia += md.I;
    };
    if (body != nullptr) {
        for (const b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
            add(f->GetShape(), f == changed ? newDensity : f->GetDensity());
        }
    }
    for (const std::unique_ptr<b2Shape>& shape : added) add(shape.get(), addedDensity);
    if (!b2IsValid(mass) || !b2IsValid(inertia) || !centre.IsValid()) return false;
    if (mass > 0) centre *= 1.0f / mass;
    const bool fixedRotation = body != nullptr && body->IsFixedRotation();
    if (inertia > 0 && !fixedRotation) return inertia - (mass > 0 ? mass : 1.0f) * b2Dot(centre, centre) > 0;
    return true;
}

// ---- definitions ----

CPhysicsFixture* PhysicsFixture_Create() {
    auto f = std::make_unique<CPhysicsFixture>();
    f->id = g_nextFixtureId++;
    CPhysicsFixture* raw = f.get();
    Fixtures()[raw->id] = std::move(f);
    return raw;
}

CPhysicsFixture* PhysicsFixture_Find(int32_t id) {
    auto it = Fixtures().find(id);
    return it != Fixtures().end() ? it->second.get() : nullptr;
}

bool PhysicsFixture_Delete(int32_t id) { return Fixtures().erase(id) != 0; }

void CPhysicsFixture::SetBoxShape(float hw, float hh) {
    points.clear();
    shape = SHAPE_BOX;
    halfWidth = hw;
    halfHeight = hh;
}

void CPhysicsFixture::SetCircleShape(float r) {
    points.clear();
    shape = SHAPE_CIRCLE;
    radius = r;
}

void CPhysicsFixture::SetEdgeShape(float x1, float y1, float x2, float y2) {
    points.assign({b2Vec2(x1, y1), b2Vec2(x2, y2)});
    shape = SHAPE_EDGE;
}

void CPhysicsFixture::SetPolygonShape() {
    points.clear();
    points.reserve(kPhysicsMaxPolygonPoints);
    shape = SHAPE_POLYGON;
}

void CPhysicsFixture::SetChainShape(bool loop_) {
    points.clear();
    points.reserve(kChainStartCapacity);
    shape = SHAPE_CHAIN;
    loop = loop_;
}

bool CPhysicsFixture::AddPoint(float x, float y) {
    switch (shape) {
    case SHAPE_NONE:
        Error_ReportRuntime("physics_fixture_add_point called without shape having been set");
        return false;
    case SHAPE_CHAIN:
        points.emplace_back(x, y);
        return true;
    case SHAPE_POLYGON: {
        if (int32_t(points.size()) >= kPhysicsMaxPolygonPoints) return false;
        points.emplace_back(x, y);
        const size_t n = points.size();
        if (n < 3) return true;
        for (size_t k = 0; k < n; ++k) {
            const b2Vec2 p = points[k];
            const b2Vec2 e = points[(k + 1) % n] - p;
            for (size_t q = 0; q < n; ++q) {
                if (q == k || q == (k + 1) % n) continue;
                if ((points[q].y - p.y) * e.x - (points[q].x - p.x) * e.y <= kConvexTolerance) {
                    Error_ReportRuntime("ERROR: The polygon shape for fixture %d is concave or ordered anti-clockwise",
                                        id);
                    return false;
                }
            }
        }
        return true;
    }
    default:
        return false;
    }
}

// ---- bodies ----

int32_t CPhysicsWorld::CreateBody(CPhysicsFixture* f, CInstance* inst, float ox, float oy, bool offsetMovesBody) {
    const char* name = Object_GetName(inst->objectIndex);
    const bool dynamic = f->density > 0;
    const b2BodyType type = dynamic ? b2_dynamicBody : f->kinematic ? b2_kinematicBody : b2_staticBody;
    const float b = -inst->imageAngle * b2_pi / 180.0f;
    CPhysicsObject* po = inst->physicsObject;
    // Where the shape sits in the body frame.
    const b2Vec2 shift = po != nullptr || !offsetMovesBody ? Rotate(b2Vec2(ox * scale, oy * scale), b) : b2Vec2(0, 0);
    std::vector<std::unique_ptr<b2Shape>> shapes = BuildShapes(f, shift, name);
    if (shapes.empty()) return -1;
    const b2Body* existing = po != nullptr ? po->body : nullptr;
    const b2BodyType finalType =
        existing != nullptr && existing->GetFixtureList() != nullptr ? existing->GetType() : type;
    if (!Physics_MassIsSound(existing, finalType, nullptr, 0, shapes, std::max(0.0f, f->density))) {
        Error_ReportRuntime("The fixture shape for %s is too large or too far from its body to be weighed", name);
        return -1;
    }
    int32_t unassigned = -1;
    const int32_t c = AssignCollisionCategory(inst->objectIndex, &unassigned);

    if (po == nullptr) {
        b2BodyDef def;
        def.type = type;
        def.angle = b;
        const b2Vec2 r = offsetMovesBody ? Rotate(b2Vec2(ox, oy), b) : b2Vec2(0, 0);
        def.position = b2Vec2((inst->x - r.x) * scale, (inst->y - r.y) * scale);
        // The kit stops the process on damping that is negative or not finite.
        def.linearDamping = b2IsValid(f->linearDamping) && f->linearDamping > 0 ? f->linearDamping : 0.0f;
        def.angularDamping = b2IsValid(f->angularDamping) && f->angularDamping > 0 ? f->angularDamping : 0.0f;
        def.allowSleep = true;
        def.awake = f->awake;
        def.userData.pointer = reinterpret_cast<uintptr_t>(inst);
        if (!def.position.IsValid() || !b2IsValid(def.angle)) {
            Error_ReportRuntime("Invalid position or angle for the physics body of %s", name);
            return -1;
        }
        po = new CPhysicsObject();
        po->world = this;
        po->body = world.CreateBody(&def);
        if (offsetMovesBody) {
            po->offsetX = ox;
            po->offsetY = oy;
        }
        po->previousX = po->body->GetPosition().x;
        po->previousY = po->body->GetPosition().y;
        po->categorySlot = c;
        inst->physicsObject = po;
    } else if (po->body->GetFixtureList() == nullptr) {
        po->body->SetType(type);
    }

    std::vector<b2Fixture*> parts;
    for (const std::unique_ptr<b2Shape>& shape : shapes) {
        auto filter = std::make_unique<FixtureFilter>();
        filter->category = c >= 0 ? slots[c].category : 0;
        filter->mask = c >= 0 ? slots[c].mask : 0;
        filter->group = f->group;
        b2FixtureDef fd;
        fd.shape = shape.get();
        fd.friction = f->friction;
        fd.restitution = f->restitution;
        fd.density = std::max(0.0f, f->density);
        fd.isSensor = f->sensor;
        fd.userData.pointer = reinterpret_cast<uintptr_t>(filter.get());
        po->filters.push_back(std::move(filter));
        parts.push_back(po->body->CreateFixture(&fd));
    }
    const int32_t id = po->AddFixture(parts);
    RefreshFilters();
    // Reported once the body stands: the report may not come back.
    if (unassigned >= 0) Physics_ReportNoCategory(unassigned);
    return id;
}

// ---- the physics object ----

int32_t CPhysicsObject::AddFixture(std::vector<b2Fixture*> parts) {
    const int32_t id = nextFixtureId++;
    if (!parts.empty()) fixtures[id] = std::move(parts);
    return id;
}

bool CPhysicsObject::RemoveFixture(int32_t id) {
    auto it = fixtures.find(id);
    if (it == fixtures.end()) return false;
    for (b2Fixture* f : it->second) {
        world->ForgetFixture(f);
        body->DestroyFixture(f);
    }
    fixtures.erase(it);
    return true;
}

bool CPhysicsObject::OwnsFixture(const b2Fixture* fixture) const {
    return fixture != nullptr && fixture->GetBody() == body;
}

namespace {

const b2Fixture* FirstPart(const CPhysicsObject* po, int32_t id) {
    auto it = po->fixtures.find(id);
    return it != po->fixtures.end() && !it->second.empty() ? it->second.front() : nullptr;
}

}  // namespace

float CPhysicsObject::GetFixtureDensity(int32_t id) const {
    const b2Fixture* f = FirstPart(this, id);
    return f != nullptr ? f->GetDensity() : 0.0f;
}

float CPhysicsObject::GetFixtureFriction(int32_t id) const {
    const b2Fixture* f = FirstPart(this, id);
    return f != nullptr ? f->GetFriction() : 0.0f;
}

float CPhysicsObject::GetFixtureRestitution(int32_t id) const {
    const b2Fixture* f = FirstPart(this, id);
    return f != nullptr ? f->GetRestitution() : 0.0f;
}

void CPhysicsObject::SetFixtureDensity(int32_t id, float density) {
    auto it = fixtures.find(id);
    if (it == fixtures.end()) return;
    // The kit refuses negative densities, and bodies it cannot weigh, by
    // stopping the process: such a density is not taken.
    const float d = b2IsValid(density) ? std::max(0.0f, density) : 0.0f;
    for (b2Fixture* f : it->second) {
        if (Physics_MassIsSound(body, body->GetType(), f, d, {}, 0)) f->SetDensity(d);
    }
    body->ResetMassData();
}

void CPhysicsObject::SetFixtureFriction(int32_t id, float friction) {
    auto it = fixtures.find(id);
    if (it == fixtures.end()) return;
    for (b2Fixture* f : it->second) f->SetFriction(std::max(0.0f, friction));
}

void CPhysicsObject::SetFixtureRestitution(int32_t id, float restitution) {
    auto it = fixtures.find(id);
    if (it == fixtures.end()) return;
    for (b2Fixture* f : it->second) f->SetRestitution(restitution);
}

void CPhysicsObject::SetMassProperties(float mass, float cx, float cy, float inertia) {
    b2MassData data;
    data.mass = mass;
    data.center = b2Vec2(cx, cy);
    // The kit needs the inertia about the centre to stay positive; one that
    // is not is taken as none (the body then does not turn from contacts).
    const float kitMass = mass > 0 ? mass : 1.0f;  // the kit takes a mass of 1 for none
    data.I = inertia - kitMass * b2Dot(data.center, data.center) > 0 ? inertia : 0.0f;
    if (!b2IsValid(mass) || !data.center.IsValid()) return;
    body->SetMassData(&data);
}

void CPhysicsObject::ApplyForce(b2Vec2 point, b2Vec2 force) {
    if (body->GetType() == b2_dynamicBody) body->ApplyForce(force, point, true);
}

void CPhysicsObject::ApplyImpulse(b2Vec2 point, b2Vec2 impulse) {
    if (body->GetType() == b2_dynamicBody) body->ApplyLinearImpulse(impulse, point, true);
}

void CPhysicsObject::ApplyLocalForce(b2Vec2 point, b2Vec2 force) {
    ApplyForce(body->GetWorldPoint(point), body->GetWorldVector(force));
}

void CPhysicsObject::ApplyLocalImpulse(b2Vec2 point, b2Vec2 impulse) {
    ApplyImpulse(body->GetWorldPoint(point), body->GetWorldVector(impulse));
}

void CPhysicsObject::ApplyAngularImpulse(float impulse) {
    if (body->GetType() == b2_dynamicBody) body->ApplyAngularImpulse(impulse, true);
}

void CPhysicsObject::ApplyTorque(float torque) {
    if (body->GetType() == b2_dynamicBody) body->ApplyTorque(torque, true);
}

void CPhysicsObject::SetLinearVelocity(float vx, float vy) {
    const bool moving = vx != 0 || vy != 0;
    if (moving && body->GetType() == b2_staticBody) body->SetType(b2_kinematicBody);
    if (body->GetType() != b2_staticBody) body->SetLinearVelocity(b2Vec2(vx, vy));
    body->SetAwake(true);
}

void CPhysicsObject::SetAngularVelocity(float degrees) {
    if (body->GetType() != b2_staticBody) body->SetAngularVelocity(degrees * b2_pi / 180.0f);
    body->SetAwake(true);
}

void CPhysicsObject::SetPosition(float x, float y) {
    if (!b2IsValid(x) || !b2IsValid(y)) return;
    body->SetTransform(b2Vec2(x, y), body->GetAngle());
    body->SetAwake(true);
}

void CPhysicsObject::SetRotation(float degrees) {
    const float a = degrees * b2_pi / 180.0f;
    if (!b2IsValid(a)) return;
    body->SetTransform(body->GetPosition(), a);
    body->SetAwake(true);
}

bool CPhysicsObject::TestOverlap(CPhysicsObject* other, float x, float y, float angle) const {
    if (other == nullptr || !b2IsValid(x) || !b2IsValid(y) || !b2IsValid(angle)) return false;
    const b2Transform at(b2Vec2(x, y), b2Rot(angle));
    for (const b2Fixture* a = body->GetFixtureList(); a != nullptr; a = a->GetNext()) {
        for (const b2Fixture* o = other->body->GetFixtureList(); o != nullptr; o = o->GetNext()) {
            if (b2TestOverlap(a->GetShape(), 0, o->GetShape(), 0, at, other->body->GetTransform())) return true;
        }
    }
    return false;
}

bool CPhysicsObject::RayCast(float x1, float y1, float x2, float y2, float maxFraction, b2Vec2* normal,
                             float* fraction) const {
    const float s = world->scale;
    b2RayCastInput in;
    in.p1 = b2Vec2(x1 * s, y1 * s);
    in.p2 = b2Vec2(x2 * s, y2 * s);
    in.maxFraction = maxFraction;
    // The kit's shape ray casts stop the process on NaNs or a negative reach.
    if (!in.p1.IsValid() || !in.p2.IsValid() || !(maxFraction >= 0) || !b2IsValid(maxFraction)) return false;
    bool hit = false;
    for (const b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
        for (int32 child = 0; child < f->GetShape()->GetChildCount(); ++child) {
            b2RayCastOutput out;
            if (!f->GetShape()->RayCast(&out, in, body->GetTransform(), child)) continue;
            if (!hit || out.fraction < *fraction) {
                *fraction = out.fraction;
                *normal = out.normal;
                hit = true;
            }
        }
    }
    return hit;
}

// The joints and the body go from the body's own world, whichever room is
// current: a body left behind because the current room has no world (or one
// destroyed in another room's world) would keep a freed instance as its user
// data in a world that may step again, a persistent room's.
void CPhysicsObject::Destroy() {
    for (b2JointEdge* edge = body->GetJointList(); edge != nullptr;) {
        b2JointEdge* next = edge->next;
        if (CPhysicsJoint* record = PhysicsJoint_FindByKitJoint(edge->joint)) world->DeleteJoint(record->id);
        edge = next;
    }
    for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) world->ForgetFixture(f);
    world->world.DestroyBody(body);
    body = nullptr;
    fixtures.clear();
}

CPhysicsObject* Physics_ObjectOf(CInstance* inst) { return inst != nullptr ? inst->physicsObject : nullptr; }

// ---- instances ----

void Physics_FreeInstanceBody(CInstance* inst) {
    CPhysicsObject* po = inst != nullptr ? inst->physicsObject : nullptr;
    if (po == nullptr) return;
    po->Destroy();
    delete po;
    inst->physicsObject = nullptr;
}

void Physics_CreateInstanceBody(CInstance* inst, CRoom* room) {
    CObject* o = inst->objectRecord;
    CPhysicsWorld* w = room != nullptr ? room->physicsWorld : nullptr;
    if (o == nullptr || !o->usesPhysics || !Sprite_Exists(inst->spriteIndex) || w == nullptr) return;
    const float s = w->scale;
    const std::vector<float>& v = o->physicsVertices;
    const int32_t n = int32_t(v.size() / 2);
    if (n < 1) {
        Console_Printf("Physics data with no vertices found, ignoring\n");
        return;
    }
    // The definition is a fixture of the table for the body's making: it takes
    // the next fixture id, as every definition does, and goes once the body
    // holds the kit's copy.
    CPhysicsFixture& def = *PhysicsFixture_Create();
    const struct DropDefinition {
        int32_t id;
        ~DropDefinition() { PhysicsFixture_Delete(id); }
    } drop{def.id};
    float ox = 0, oy = 0;
    if (o->physicsShape == 0) {
        if (n < 2) {
            Error_ReportRuntime("Corrupt shape data for %s\n", Object_GetName(o->index));
            return;
        }
        if (fabsf(inst->imageXScale - inst->imageYScale) >= 0.0001f) {
            Error_ReportRuntime("Image scale for physics object using circle collision should not vary across axes: %s\n",
                                Object_GetName(o->index));
            return;
        }
        def.SetCircleShape(s * v[2] * inst->imageXScale);
        ox = -v[0] * inst->imageXScale;
        oy = -v[1] * inst->imageXScale;
    } else if (o->physicsShape == 1 || o->physicsShape == 2) {
        def.SetPolygonShape();
        const bool mirrored = inst->imageXScale * inst->imageYScale < 0;
        for (int32_t k = 0; k < n; ++k) {
            const int32_t i = mirrored ? n - 1 - k : k;
            def.points.emplace_back(s * v[size_t(i) * 2] * inst->imageXScale, s * v[size_t(i) * 2 + 1] * inst->imageYScale);
        }
    }
    def.linearDamping = o->physicsLinearDamping;
    def.angularDamping = o->physicsAngularDamping;
    def.awake = o->physicsAwake;
    if (o->physicsKinematic) def.kinematic = true;
    def.sensor = o->physicsSensor;
    def.group = int16_t(o->physicsGroup);
    def.density = o->physicsDensity;
    def.restitution = o->physicsRestitution;
    def.friction = o->physicsFriction;
    w->CreateBody(&def, inst, ox, oy, true);
}

void Physics_RebuildInstanceBody(CInstance* inst, CRoom* room) {
    Physics_FreeInstanceBody(inst);
    if (inst->objectRecord != nullptr && inst->objectRecord->usesPhysics) Physics_CreateInstanceBody(inst, room);
}
