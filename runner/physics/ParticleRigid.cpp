// Rigid particle groups. Contacts, pressure and gravity change the members'
// velocities one by one; this stage then sums them into one motion of the
// whole group (the velocity of its centre and a turn rate about it, which
// keep the group's momentum and angular momentum) and gives every member the
// velocity of that motion at its place, plus whatever brings it back onto the
// group's shape: the best-fit turn of the members' places in the group frame
// onto where they are now. A rigid group so moves and turns as one body and
// does not slowly lose its shape. Its touches with fixtures are solved on
// that one motion, with the group's whole mass and inertia, as the kit
// solves a body's: the group lands, tips and comes to rest as a body would.
#include <math.h>

#include "runner/physics/Physics_Internal.h"

namespace {

// Passes over a group's fixture touches per step: more settle a group that
// rests on several points more evenly.
constexpr int32_t kContactIterations = 8;

b2Vec2 Rotate(float c, float s, b2Vec2 v) { return b2Vec2(c * v.x - s * v.y, s * v.x + c * v.y); }

// Stops the group's motion (velocity of its centre, turn rate) from closing
// in on the fixtures its members touch; dynamic bodies take the impulses.
void SolveContacts(const std::vector<PhysicsParticle>& particles, const PhysicsParticleGroup* g, b2Vec2 centre,
                   float mass, float inertia, const std::vector<ParticleBodyContact>& contacts,
                   const ParticleStepContext& ctx, b2Vec2* velocity, float* spin) {
    if (!(mass > 0) || !(inertia > 0)) return;
    for (int32_t pass = 0; pass < kContactIterations; ++pass) {
        for (const ParticleBodyContact& c : contacts) {
            if (c.index < g->first || c.index >= g->first + g->count) continue;
            const b2Vec2 r = particles[size_t(c.index)].position - centre;
            const b2Vec2 at = *velocity + b2Cross(*spin, r);
            const float closing = b2Dot(at - c.body->GetLinearVelocityFromWorldPoint(c.point), c.normal) +
                                  ParticleBodies_Gap(c, ctx) / ctx.dt;
            if (closing >= 0) continue;
            const float rn = b2Cross(r, c.normal);
            const float k = 1.0f / mass + rn * rn / inertia + ParticleBodies_InverseMassAt(c.body, c.point, c.normal);
            const float j = -closing / k;
            *velocity += (j / mass) * c.normal;
            *spin += j * rn / inertia;
            if (c.body->GetType() == b2_dynamicBody) c.body->ApplyLinearImpulse(-j * c.normal, c.point, true);
        }
    }
}

void SolveGroup(std::vector<PhysicsParticle>& particles, PhysicsParticleGroup* g,
                const std::vector<ParticleBodyContact>& contacts, const ParticleStepContext& ctx) {
    const float dt = ctx.dt;
    const int32_t first = g->first, end = g->first + g->count;
    const float n = float(g->count);
    if (!g->restValid) {
        // Newly rigid (or joined): its shape is the one it has now, about
        // its centre, at the angle it had.
        b2Vec2 at(0, 0);
        for (int32_t i = first; i < end; ++i) at += particles[size_t(i)].position;
        g->position = (1.0f / n) * at;
        ParticleRigid_SetRest(particles, g);
    }
    b2Vec2 centre(0, 0), restCentre(0, 0), velocity(0, 0);
    for (int32_t i = first; i < end; ++i) {
        centre += particles[size_t(i)].position;
        restCentre += particles[size_t(i)].local;
        velocity += particles[size_t(i)].velocity;
    }
    centre *= 1.0f / n;
    restCentre *= 1.0f / n;
    velocity *= 1.0f / n;

    // The turn that best lays the rest shape onto the present one.
    float dotSum = 0, crossSum = 0;
    for (int32_t i = first; i < end; ++i) {
        const b2Vec2 rest = particles[size_t(i)].local - restCentre;
        const b2Vec2 now = particles[size_t(i)].position - centre;
        dotSum += b2Dot(rest, now);
        crossSum += b2Cross(rest, now);
    }
    float angle = g->angle;
    if (dotSum * dotSum + crossSum * crossSum > b2_epsilon * b2_epsilon) angle = atan2f(crossSum, dotSum);
    const float c = cosf(angle), s = sinf(angle);

    // The turn rate that keeps the members' angular momentum about the centre.
    float moment = 0, inertia = 0;
    for (int32_t i = first; i < end; ++i) {
        const b2Vec2 r = Rotate(c, s, particles[size_t(i)].local - restCentre);
        moment += b2Cross(r, particles[size_t(i)].velocity - velocity);
        inertia += b2Dot(r, r);
    }
    float spin = inertia > 0 ? moment / inertia : 0.0f;
    SolveContacts(particles, g, centre, n * ctx.mass, ctx.mass * inertia, contacts, ctx, &velocity, &spin);

    for (int32_t i = first; i < end; ++i) {
        PhysicsParticle& p = particles[size_t(i)];
        const b2Vec2 r = Rotate(c, s, p.local - restCentre);
        const b2Vec2 target = centre + r;
        p.velocity = velocity + b2Cross(spin, r) + (1.0f / dt) * (target - p.position);
    }
    g->linearVelocity = velocity;
    g->angularVelocity = spin;
    // Where the transform will be once the members have moved.
    g->angle = angle + spin * dt;
    const b2Vec2 movedCentre = centre + dt * velocity;
    g->position = movedCentre - b2Mul(b2Rot(g->angle), restCentre);
}

}  // namespace

void ParticleRigid_SetRest(std::vector<PhysicsParticle>& particles, PhysicsParticleGroup* group) {
    const b2Transform xf(group->position, b2Rot(group->angle));
    for (int32_t i = group->first; i < group->first + group->count; ++i) {
        particles[size_t(i)].local = b2MulT(xf, particles[size_t(i)].position);
    }
    group->restValid = true;
}

bool ParticleRigid_IsMember(const PhysicsParticle& p, const std::vector<std::unique_ptr<PhysicsParticleGroup>>& groups) {
    if (p.group < 0 || p.group >= int32_t(groups.size()) || groups[size_t(p.group)] == nullptr) return false;
    return (groups[size_t(p.group)]->groupFlags & kParticleGroupRigid) != 0;
}

void ParticleRigid_Solve(std::vector<PhysicsParticle>& particles,
                         std::vector<std::unique_ptr<PhysicsParticleGroup>>& groups,
                         const std::vector<ParticleBodyContact>& bodyContacts, const ParticleStepContext& ctx) {
    for (auto& g : groups) {
        if (g == nullptr || g->count <= 0 || (g->groupFlags & kParticleGroupRigid) == 0) continue;
        SolveGroup(particles, g.get(), bodyContacts, ctx);
    }
}

void ParticleRigid_Finish(std::vector<PhysicsParticle>& particles,
                          const std::vector<std::unique_ptr<PhysicsParticleGroup>>& groups) {
    for (const auto& g : groups) {
        if (g == nullptr || g->count <= 0 || (g->groupFlags & kParticleGroupRigid) == 0) continue;
        b2Vec2 centre(0, 0);
        for (int32_t i = g->first; i < g->first + g->count; ++i) centre += particles[size_t(i)].position;
        centre *= 1.0f / float(g->count);
        for (int32_t i = g->first; i < g->first + g->count; ++i) {
            PhysicsParticle& p = particles[size_t(i)];
            p.velocity = g->linearVelocity + b2Cross(g->angularVelocity, p.position - centre);
        }
    }
}
