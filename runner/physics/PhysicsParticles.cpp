// The particle system of a physics world: our own solver beside the kit,
// which has none. This file keeps the particle array and its groups and runs
// the solver's stages each kit step (ParticleSolver.h lists them): particles
// press on one another and on the kit's bodies as a liquid, and groups may be
// springy, elastic, solid or rigid. Particles of a group stay together in the
// particle array, so a group is a range of indices; indices shift down when
// particles before them go.
#include <math.h>

#include <algorithm>

#include "runner/code/Code_Error.h"
#include "runner/physics/Physics_Internal.h"

namespace {

// Particles of a group are laid on a grid of this many diameters: closer
// than touching, so a new group is a liquid at about the density it keeps.
constexpr float kParticleStride = 0.75f;
// Grid points one group may test: a shape far larger than its particles
// (or a radius near 0) would otherwise take all memory.
constexpr int32_t kMaxGroupGrid = 4 * 1024 * 1024;

// A polygon is the convex hull of its points, as the kit sets one up from a
// point list in any order. Fewer than three distinct points hold nothing:
// the kit would put a box of 1 m half extents in their place, a shape the
// game never named.
bool InsideShape(const PhysicsGroupDefinition& def, const std::vector<b2Vec2>& hull, b2Vec2 local) {
    switch (def.shape) {
    case SHAPE_CIRCLE: return b2Dot(local, local) <= def.radius * def.radius;
    case SHAPE_BOX: return fabsf(local.x) <= def.halfWidth && fabsf(local.y) <= def.halfHeight;
    case SHAPE_POLYGON: return Physics_InsideConvex(hull, local);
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

template <class Gone>
int32_t PhysicsParticleSystem::Rebuild(Gone gone) {
    std::vector<PhysicsParticle> ordered;
    ordered.reserve(particles.size());
    std::vector<int32_t> remap(particles.size(), -1);
    std::vector<bool> emitted(groups.size(), false);
    int32_t removed = 0;
    for (size_t i = 0; i < particles.size(); ++i) {
        const PhysicsParticle& p = particles[i];
        if (gone(p)) {
            ++removed;
            continue;
        }
        if (p.group < 0) {
            remap[i] = int32_t(ordered.size());
            ordered.push_back(p);
            continue;
        }
        if (emitted[size_t(p.group)]) continue;
        emitted[size_t(p.group)] = true;
        PhysicsParticleGroup* g = groups[size_t(p.group)].get();
        g->first = int32_t(ordered.size());
        for (size_t j = i; j < particles.size(); ++j) {
            const PhysicsParticle& q = particles[j];
            if (q.group != p.group || gone(q)) continue;
            remap[j] = int32_t(ordered.size());
            ordered.push_back(q);
        }
        g->count = int32_t(ordered.size()) - g->first;
    }
    for (size_t slot = 0; slot < groups.size(); ++slot) {
        if (groups[slot] != nullptr && !emitted[slot]) groups[slot]->first = groups[slot]->count = 0;
    }
    particles.swap(ordered);
    ParticleConnections_Remap(remap, &pairs, &triads);
    return removed;
}

void PhysicsParticleSystem::Destroy(int32_t index) {
    if (index < 0 || index >= int32_t(particles.size())) return;
    const PhysicsParticle* doomed = &particles[size_t(index)];
    Rebuild([doomed](const PhysicsParticle& p) { return &p == doomed; });
}

int32_t PhysicsParticleSystem::DestroyInCircle(b2Vec2 centre, float r) {
    return Rebuild([&](const PhysicsParticle& p) { return b2DistanceSquared(p.position, centre) <= r * r; });
}

int32_t PhysicsParticleSystem::DestroyInPolygon(const std::vector<b2Vec2>& points, b2Vec2 at) {
    const std::vector<b2Vec2> hull = Physics_ConvexHull(points);
    return Rebuild([&](const PhysicsParticle& p) { return Physics_InsideConvex(hull, p.position - at); });
}

int32_t PhysicsParticleSystem::CreateGroup(const PhysicsGroupDefinition& def) {
    if (def.shape == SHAPE_NONE) return -1;
    const b2Transform xf(def.position, b2Rot(def.angle));
    const float stride = Spacing();
    const b2AABB box = BoundsOf(def);
    const std::vector<b2Vec2> hull = def.shape == SHAPE_POLYGON ? Physics_ConvexHull(def.points) : std::vector<b2Vec2>();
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
    g->strength = def.strength;
    g->first = int32_t(particles.size());
    for (int32_t row = 0; row < int32_t(rows); ++row) {
        for (int32_t column = 0; column < int32_t(columns); ++column) {
            const float x = float(x0 + column * double(stride)), y = float(y0 + row * double(stride));
            if (!InsideShape(def, hull, b2Vec2(x, y))) continue;
            const b2Vec2 p = b2Mul(xf, b2Vec2(x, y));
            const b2Vec2 v = def.linearVelocity + b2Cross(def.angularVelocity, p - def.position);
            const int32_t index = Create(def.flags, p, v, def.colour, def.category);
            if (index < 0) break;
            particles[size_t(index)].group = slot;
        }
    }
    g->count = int32_t(particles.size()) - g->first;
    ParticleRigid_SetRest(particles, g.get());
    ParticleConnections_Make(particles, g->first, g->first + g->count, stride, g->strength, &pairs, &triads);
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
    Rebuild([](const PhysicsParticle&) { return false; });
    // The joined group is connected afresh across its old seam, and keeps
    // the shape it has now when it is rigid.
    PhysicsParticleGroup* g = groups[size_t(to)].get();
    ParticleConnections_Forget(g->first, g->first + g->count, &pairs, &triads);
    ParticleConnections_Make(particles, g->first, g->first + g->count, Spacing(), g->strength, &pairs, &triads);
    g->restValid = false;
}

void PhysicsParticleSystem::DestroyGroup(int32_t slot) {
    if (Group(slot) == nullptr) return;
    Rebuild([slot](const PhysicsParticle& p) { return p.group == slot; });
    groups[size_t(slot)].reset();
}

void PhysicsParticleSystem::SetGroupFlags(int32_t slot, uint32_t flags) {
    PhysicsParticleGroup* g = Group(slot);
    if (g == nullptr) return;
    // A group made rigid now keeps the shape it has now.
    if ((flags & ~g->groupFlags & kParticleGroupRigid) != 0) g->restValid = false;
    g->groupFlags = flags;
}

float PhysicsParticleSystem::Spacing() const { return kParticleStride * 2 * radius; }

float PhysicsParticleSystem::ParticleMass() const {
    const float stride = Spacing();
    return density * stride * stride;
}

void PhysicsParticleSystem::Step(b2World* world, float dt) {
    if (particles.empty() || !(dt > 0)) return;
    auto zombie = [](const PhysicsParticle& p) { return (p.flags & kParticleZombie) != 0; };
    if (std::any_of(particles.begin(), particles.end(), zombie)) Rebuild(zombie);
    if (particles.empty() || !(radius > 0)) return;
    ParticleStepContext ctx;
    ctx.dt = dt;
    ctx.diameter = 2 * radius;
    ctx.mass = ParticleMass();
    ctx.damping = damping;
    ctx.world = world;

    const b2Vec2 gravity = (dt * gravityScale) * world->GetGravity();
    for (PhysicsParticle& p : particles) {
        if ((p.flags & kParticleWall) == 0) p.velocity += gravity;
    }
    ParticleGrid_FindPairs(particles, ctx.diameter, &contacts_);
    ParticleBodies_FindContacts(particles, radius, world, &bodyContacts_);
    ParticleFluid_Weights(particles.size(), contacts_, bodyContacts_, &weights_);
    ParticleFluid_Solve(particles, contacts_, weights_, groups, ctx);
    ParticleConnections_Solve(particles, pairs, triads, ctx);
    ParticleBodies_Solve(particles, bodyContacts_, groups, ctx);
    ParticleRigid_Solve(particles, groups, bodyContacts_, ctx);
    ParticleBodies_Move(particles, ctx);
    ParticleRigid_Finish(particles, groups);
}

void PhysicsParticleSystem::Clear() {
    particles.clear();
    groups.clear();
    pairs.clear();
    triads.clear();
}
