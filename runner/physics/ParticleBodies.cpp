// Particles against the kit's fixtures, both ways: a particle within its
// radius of a fixture surface loses the speed at which it closes in on the
// surface (an inelastic touch, shared with a dynamic body by their masses);
// the body takes the opposite impulse. The liquid's pressure so reaches the
// bodies through the particles it drives against them: liquid pushes
// bodies, holds up floating ones and is pushed aside by them. The move then carries
// each particle along its velocity and stops it at the first surface, so a
// fast particle cannot pass through a thin fixture.
#include <math.h>

#include <algorithm>

#include <box2d/b2_distance.h>

#include "runner/physics/Physics_Internal.h"

namespace {

// How far from a fixture surface a stopped particle stays, metres.
constexpr float kSurfaceGap = 0.001f;
// Share of its depth that a particle found inside a fixture (a body moved
// onto it) is carried back out per step.
constexpr float kBodyEjection = 0.5f;
// Moves shorter than this (metres) skip the surface test: the kit's ray
// cast cannot take a ray of no length, and such a move cannot cross the gap
// a stopped particle keeps.
constexpr float kMinCastLength = 1.0e-6f;
// The fastest a particle may move, in diameters per step: faster particles
// would skip past the neighbours that should stop them.
constexpr float kMaxDiametersPerStep = 0.75f;
// Fixtures are looked for this far beyond a particle's radius (the most it
// moves in a step), so a particle coming in is slowed to arrive exactly at
// a radius from the surface rather than found a step late inside it.
constexpr float kSpeculativeReach = 2 * kMaxDiametersPerStep;  // in radii

// The nearest fixture hit along a particle's move (sensors pass).
class NearestHit : public b2RayCastCallback {
public:
    float ReportFixture(b2Fixture* fixture, const b2Vec2& p, const b2Vec2& n, float fraction) override {
        if (fixture->IsSensor()) return -1;
        hit = true;
        point = p;
        normal = n;
        return fraction;
    }
    bool hit = false;
    b2Vec2 point{0, 0};
    b2Vec2 normal{0, 0};
};

// Distance and outward normal from one child of a fixture to a point;
// negative inside the shape.
bool SurfaceDistance(const b2Fixture* fixture, int32_t child, b2Vec2 p, b2Vec2 velocity, float* distance,
                     b2Vec2* normal) {
    const b2Shape* shape = fixture->GetShape();
    const b2Transform& xf = fixture->GetBody()->GetTransform();
    if (shape->GetType() == b2Shape::e_circle) {
        const auto* circle = static_cast<const b2CircleShape*>(shape);
        const b2Vec2 d = p - b2Mul(xf, circle->m_p);
        const float length = d.Length();
        *normal = length > b2_epsilon ? (1.0f / length) * d : b2Vec2(0, -1);
        *distance = length - circle->m_radius;
        return true;
    }
    b2CircleShape point;
    point.m_radius = 0;
    b2DistanceInput input;
    input.proxyA.Set(shape, child);
    input.proxyB.Set(&point, 0);
    input.transformA = xf;
    input.transformB = b2Transform(p, b2Rot(0));
    input.useRadii = false;
    b2SimplexCache cache;
    cache.count = 0;
    b2DistanceOutput out;
    b2Distance(&out, &cache, &input);
    if (out.distance > b2_epsilon) {
        *distance = out.distance;
        *normal = (1.0f / out.distance) * (out.pointB - out.pointA);
        return true;
    }
    if (shape->GetType() == b2Shape::e_polygon) {
        // Inside: out through the face it is least deep behind.
        const auto* poly = static_cast<const b2PolygonShape*>(shape);
        const b2Vec2 local = b2MulT(xf, p);
        float best = -b2_maxFloat;
        b2Vec2 bestNormal(0, -1);
        for (int32_t i = 0; i < poly->m_count; ++i) {
            const float s = b2Dot(poly->m_normals[i], local - poly->m_vertices[i]);
            if (s > best) {
                best = s;
                bestNormal = poly->m_normals[i];
            }
        }
        *distance = best;
        *normal = b2Mul(xf.q, bestNormal);
        return true;
    }
    // On an edge: the side it came from.
    b2EdgeShape edge;
    if (shape->GetType() == b2Shape::e_edge) {
        edge = *static_cast<const b2EdgeShape*>(shape);
    } else if (shape->GetType() == b2Shape::e_chain) {
        static_cast<const b2ChainShape*>(shape)->GetChildEdge(&edge, child);
    } else {
        return false;
    }
    const b2Vec2 along = b2Mul(xf.q, edge.m_vertex2 - edge.m_vertex1);
    b2Vec2 n(along.y, -along.x);
    if (n.Normalize() < b2_epsilon) return false;
    if (b2Dot(n, velocity) > 0) n = -n;
    *distance = 0;
    *normal = n;
    return true;
}

class NearbyFixtures : public b2QueryCallback {
public:
    bool ReportFixture(b2Fixture* fixture) override {
        if (!fixture->IsSensor()) found.push_back(fixture);
        return true;
    }
    std::vector<b2Fixture*> found;
};

}  // namespace

float ParticleBodies_Gap(const ParticleBodyContact& c, const ParticleStepContext& ctx) {
    return std::max(0.0f, c.distance - 0.5f * ctx.diameter);
}

float ParticleBodies_InverseMassAt(const b2Body* body, b2Vec2 point, b2Vec2 normal) {
    if (body->GetType() != b2_dynamicBody || !(body->GetMass() > 0)) return 0;
    const float rn = b2Cross(point - body->GetWorldCenter(), normal);
    // The kit gives the inertia about the body origin; the turn is about the centre.
    const float inertia = body->GetInertia() - body->GetMass() * body->GetLocalCenter().LengthSquared();
    return 1.0f / body->GetMass() + (inertia > 0 ? rn * rn / inertia : 0.0f);
}

void ParticleBodies_FindContacts(const std::vector<PhysicsParticle>& particles, float radius, b2World* world,
                                 std::vector<ParticleBodyContact>* out) {
    out->clear();
    if (world->GetBodyCount() == 0 || !(radius > 0)) return;
    NearbyFixtures query;
    const float reach = radius * (1 + kSpeculativeReach);
    for (int32_t i = 0; i < int32_t(particles.size()); ++i) {
        const PhysicsParticle& p = particles[size_t(i)];
        if ((p.flags & kParticleWall) != 0) continue;
        b2AABB box;
        box.lowerBound = p.position - b2Vec2(reach, reach);
        box.upperBound = p.position + b2Vec2(reach, reach);
        if (!box.IsValid()) continue;
        query.found.clear();
        world->QueryAABB(&query, box);
        for (b2Fixture* fixture : query.found) {
            for (int32_t child = 0; child < fixture->GetShape()->GetChildCount(); ++child) {
                float distance = 0;
                b2Vec2 normal(0, 0);
                if (!SurfaceDistance(fixture, child, p.position, p.velocity, &distance, &normal)) continue;
                if (!(distance < reach)) continue;
                ParticleBodyContact c;
                c.index = i;
                c.body = fixture->GetBody();
                c.distance = distance;
                // A surface stands for a layer of particles the particle
                // lacks on that side: it weighs as one a diameter across.
                c.weight = std::clamp(1.0f - distance / (2 * radius), 0.0f, 1.0f);
                c.normal = normal;
                c.point = p.position - distance * normal;
                out->push_back(c);
            }
        }
    }
}

void ParticleBodies_Solve(std::vector<PhysicsParticle>& particles, const std::vector<ParticleBodyContact>& contacts,
                          const std::vector<std::unique_ptr<PhysicsParticleGroup>>& groups,
                          const ParticleStepContext& ctx) {
    const float inverseParticleMass = ctx.mass > 0 ? 1.0f / ctx.mass : 0.0f;
    for (const ParticleBodyContact& c : contacts) {
        PhysicsParticle& p = particles[size_t(c.index)];
        if (ParticleRigid_IsMember(p, groups)) continue;
        b2Body* body = c.body;
        const bool dynamic = body->GetType() == b2_dynamicBody;
        const float inverseBodyMass = ParticleBodies_InverseMassAt(body, c.point, c.normal);
        const float share = inverseBodyMass > 0 && inverseParticleMass > 0
                                ? inverseParticleMass / (inverseParticleMass + inverseBodyMass)
                                : 1.0f;
        // Velocity change of the particle along the normal.
        float dv = 0;
        const b2Vec2 bodyVelocity = body->GetLinearVelocityFromWorldPoint(c.point);
        const float closing = b2Dot(p.velocity - bodyVelocity, c.normal) + ParticleBodies_Gap(c, ctx) / ctx.dt;
        if (closing < 0) dv -= share * closing;
        if (c.distance < 0) dv += kBodyEjection * -c.distance / ctx.dt;
        p.velocity += dv * c.normal;
        if (dynamic && inverseParticleMass > 0) {
            body->ApplyLinearImpulse((-dv / inverseParticleMass) * c.normal, c.point, true);
        }
    }
}

void ParticleBodies_Move(std::vector<PhysicsParticle>& particles, const ParticleStepContext& ctx) {
    const float maxSpeed = kMaxDiametersPerStep * ctx.diameter / ctx.dt;
    for (PhysicsParticle& p : particles) {
        if ((p.flags & kParticleWall) != 0) {
            p.velocity.SetZero();
            continue;
        }
        const float speed = p.velocity.Length();
        if (speed > maxSpeed) p.velocity *= maxSpeed / speed;
        const b2Vec2 target = p.position + ctx.dt * p.velocity;
        // The kit's ray cast stops the process on a ray of no length or of NaNs.
        if (!target.IsValid()) {
            p.velocity.SetZero();
            continue;
        }
        if (!(b2DistanceSquared(target, p.position) > kMinCastLength * kMinCastLength)) {
            p.position = target;
            continue;
        }
        NearestHit hit;
        ctx.world->RayCast(&hit, p.position, target);
        if (!hit.hit) {
            p.position = target;
            continue;
        }
        // Stops at the surface and keeps only the velocity along it.
        p.position = hit.point + kSurfaceGap * hit.normal;
        const float into = b2Dot(p.velocity, hit.normal);
        if (into < 0) p.velocity -= into * hit.normal;
    }
}
