// The particle system of a physics world: our own small layer beside the
// kit, which has none. Particles are points that fall with the world's
// gravity (times the gravity scale) and stop against the kit's fixtures;
// groups fill a shape with particles on a grid. Particles of a group stay
// together in the particle array, so a group is a range of indices; indices
// shift down when particles before them go.
//
// Particles do not act on one another or on bodies: there is no pressure,
// viscosity or rigid group motion. Flag bit 2 (wall) keeps a particle in
// place; flag bit 1 (zombie) removes it at the next step.
#include <math.h>

#include <algorithm>

#include "runner/code/Code_Error.h"
#include "runner/physics/Physics_Internal.h"

namespace {

// Particles of a group are laid on a grid of this many diameters.
constexpr float kParticleStride = 0.75f;
constexpr uint32_t kZombieParticle = 1u << 1;
constexpr uint32_t kWallParticle = 1u << 2;
// How far from a fixture surface a stopped particle stays, metres.
constexpr float kSurfaceGap = 0.001f;
// Grid points one group may test: a shape far larger than its particles
// (or a radius near 0) would otherwise take all memory.
constexpr int32_t kMaxGroupGrid = 4 * 1024 * 1024;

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

// Crossing-number test; polygons of fewer than 3 points hold nothing.
bool InsidePolygon(const std::vector<b2Vec2>& poly, b2Vec2 p) {
    if (poly.size() < 3) return false;
    bool inside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const b2Vec2 a = poly[i], b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

bool InsideShape(const PhysicsGroupDefinition& def, b2Vec2 local) {
    switch (def.shape) {
    case SHAPE_CIRCLE: return b2Dot(local, local) <= def.radius * def.radius;
    case SHAPE_BOX: return fabsf(local.x) <= def.halfWidth && fabsf(local.y) <= def.halfHeight;
    case SHAPE_POLYGON: return InsidePolygon(def.points, local);
    default: return false;
    }
}

b2AABB BoundsOf(const PhysicsGroupDefinition& def) {
    b2AABB box;
    box.lowerBound = b2Vec2(0, 0);
    box.upperBound = b2Vec2(0, 0);
    if (def.shape == SHAPE_CIRCLE) {
        box.lowerBound = b2Vec2(-def.radius, -def.radius);
        box.upperBound = b2Vec2(def.radius, def.radius);
    } else if (def.shape == SHAPE_BOX) {
        box.lowerBound = b2Vec2(-def.halfWidth, -def.halfHeight);
        box.upperBound = b2Vec2(def.halfWidth, def.halfHeight);
    } else if (!def.points.empty()) {
        box.lowerBound = box.upperBound = def.points[0];
        for (b2Vec2 p : def.points) {
            box.lowerBound = b2Min(box.lowerBound, p);
            box.upperBound = b2Max(box.upperBound, p);
        }
    }
    return box;
}

}  // namespace

int32_t PhysicsParticleSystem::Create(uint32_t flags, b2Vec2 position, b2Vec2 velocity, const uint8_t* colour,
                                      int64_t category) {
    if (maxCount > 0 && int32_t(particles.size()) >= maxCount) return -1;
    if (!position.IsValid() || !velocity.IsValid()) return -1;
    PhysicsParticle p;
    p.flags = flags;
    p.position = position;
    p.velocity = velocity;
    std::copy(colour, colour + 4, p.colour);
    p.category = category;
    particles.push_back(p);
    return int32_t(particles.size()) - 1;
}

void PhysicsParticleSystem::Regroup() {
    std::vector<PhysicsParticle> ordered;
    ordered.reserve(particles.size());
    std::vector<bool> emitted(groups.size(), false);
    for (const PhysicsParticle& p : particles) {
        if (p.group < 0) {
            ordered.push_back(p);
            continue;
        }
        if (emitted[size_t(p.group)]) continue;
        emitted[size_t(p.group)] = true;
        PhysicsParticleGroup* g = groups[size_t(p.group)].get();
        g->first = int32_t(ordered.size());
        for (const PhysicsParticle& q : particles) {
            if (q.group == p.group) ordered.push_back(q);
        }
        g->count = int32_t(ordered.size()) - g->first;
    }
    for (size_t slot = 0; slot < groups.size(); ++slot) {
        if (groups[slot] != nullptr && !emitted[slot]) groups[slot]->first = groups[slot]->count = 0;
    }
    particles.swap(ordered);
}

void PhysicsParticleSystem::Destroy(int32_t index) {
    if (index < 0 || index >= int32_t(particles.size())) return;
    particles.erase(particles.begin() + index);
    Regroup();
}

int32_t PhysicsParticleSystem::DestroyInCircle(b2Vec2 centre, float r) {
    const size_t before = particles.size();
    particles.erase(std::remove_if(particles.begin(), particles.end(),
                                   [&](const PhysicsParticle& p) {
                                       return b2DistanceSquared(p.position, centre) <= r * r;
                                   }),
                    particles.end());
    Regroup();
    return int32_t(before - particles.size());
}

int32_t PhysicsParticleSystem::DestroyInPolygon(const std::vector<b2Vec2>& points, b2Vec2 at) {
    const size_t before = particles.size();
    particles.erase(std::remove_if(particles.begin(), particles.end(),
                                   [&](const PhysicsParticle& p) { return InsidePolygon(points, p.position - at); }),
                    particles.end());
    Regroup();
    return int32_t(before - particles.size());
}

int32_t PhysicsParticleSystem::CreateGroup(const PhysicsGroupDefinition& def) {
    if (def.shape == SHAPE_NONE) return -1;
    const b2Transform xf(def.position, b2Rot(def.angle));
    const float stride = kParticleStride * 2 * radius;
    const b2AABB box = BoundsOf(def);
    const double x0 = floor(double(box.lowerBound.x) / stride) * stride;
    const double y0 = floor(double(box.lowerBound.y) / stride) * stride;
    const double columns = floor((double(box.upperBound.x) - x0) / stride) + 1;
    const double rows = floor((double(box.upperBound.y) - y0) / stride) + 1;
    if (!(stride > 0) || !(columns * rows <= kMaxGroupGrid)) {
        Error_ReportRuntime("physics_particle_group_end: the shape holds more than %d particles", kMaxGroupGrid);
        return -1;
    }
    int32_t slot = -1;
    for (size_t i = 0; i < groups.size() && slot < 0; ++i) {
        if (groups[i] == nullptr) slot = int32_t(i);
    }
    if (slot < 0) {
        slot = int32_t(groups.size());
        groups.resize((3 * groups.size() + 3) / 2);
    }
    auto g = std::make_unique<PhysicsParticleGroup>();
    g->groupFlags = def.groupFlags;
    g->position = def.position;
    g->angle = def.angle;
    g->first = int32_t(particles.size());
    for (int32_t row = 0; row < int32_t(rows); ++row) {
        for (int32_t column = 0; column < int32_t(columns); ++column) {
            const float x = float(x0 + column * double(stride)), y = float(y0 + row * double(stride));
            if (!InsideShape(def, b2Vec2(x, y))) continue;
            const b2Vec2 p = b2Mul(xf, b2Vec2(x, y));
            const b2Vec2 v = def.linearVelocity + b2Cross(def.angularVelocity, p - def.position);
            const int32_t index = Create(def.flags, p, v, def.colour, def.category);
            if (index < 0) break;
            particles[size_t(index)].group = slot;
        }
    }
    g->count = int32_t(particles.size()) - g->first;
    groups[size_t(slot)] = std::move(g);
    return slot;
}

PhysicsParticleGroup* PhysicsParticleSystem::Group(int32_t slot) {
    return slot >= 0 && slot < int32_t(groups.size()) ? groups[size_t(slot)].get() : nullptr;
}

void PhysicsParticleSystem::JoinGroups(int32_t to, int32_t from) {
    if (to == from || Group(to) == nullptr || Group(from) == nullptr) return;
    for (PhysicsParticle& p : particles) {
        if (p.group == from) p.group = to;
    }
    groups[size_t(from)].reset();
    Regroup();
}

void PhysicsParticleSystem::DestroyGroup(int32_t slot) {
    if (Group(slot) == nullptr) return;
    particles.erase(std::remove_if(particles.begin(), particles.end(),
                                   [slot](const PhysicsParticle& p) { return p.group == slot; }),
                    particles.end());
    groups[size_t(slot)].reset();
    Regroup();
}

float PhysicsParticleSystem::ParticleMass() const {
    const float stride = kParticleStride * 2 * radius;
    return density * stride * stride;
}

void PhysicsParticleSystem::Step(b2World* world, float dt) {
    if (particles.empty() || dt <= 0) return;
    const size_t before = particles.size();
    particles.erase(std::remove_if(particles.begin(), particles.end(),
                                   [](const PhysicsParticle& p) { return (p.flags & kZombieParticle) != 0; }),
                    particles.end());
    if (particles.size() != before) Regroup();
    const b2Vec2 gravity = gravityScale * world->GetGravity();
    for (PhysicsParticle& p : particles) {
        if ((p.flags & kWallParticle) != 0) {
            p.velocity.SetZero();
            continue;
        }
        p.velocity += dt * gravity;
        const b2Vec2 target = p.position + dt * p.velocity;
        // The kit's ray cast stops the process on a ray of no length or of NaNs.
        if (!target.IsValid()) {
            p.velocity.SetZero();
            continue;
        }
        if (!(b2DistanceSquared(target, p.position) > b2_epsilon)) continue;
        NearestHit hit;
        world->RayCast(&hit, p.position, target);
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

void PhysicsParticleSystem::Clear() {
    particles.clear();
    groups.clear();
}
