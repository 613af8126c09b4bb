// Particle-particle contact responses. Every response is a pair of equal and
// opposite velocity changes along or across the contact, shared by the two
// particles' inverse masses (a wall particle has none and does not move), so
// the pair's momentum is kept.
//
// Pressure: a particle's weight is the sum of its contact weights; where
// particles crowd (weight above kMinPressureWeight) they push apart with a
// strength that grows with the crowding of both. A liquid at rest under
// gravity therefore packs tighter at the bottom than at the top. Damping
// takes part of the speed at which two particles close in or part, so the
// liquid comes to rest instead of ringing; a short-range repulsion keeps
// any two particles from passing through each other where there is too
// little crowding for pressure.
#include <math.h>

#include <algorithm>

#include "runner/physics/Physics_Internal.h"

namespace {

// Pressure per unit of weight, as a fraction of the speed that crosses a
// diameter in one step: larger is stiffer (less compressible) but needs
// smaller steps to stay calm.
constexpr float kPressureStrength = 0.05f;
// Below this weight a particle feels no pressure: lone drops and a thin
// film do not spray apart, and the liquid's surface stays calm.
constexpr float kMinPressureWeight = 1.0f;
// Any two particles closer than a radius (contact weight above this) are
// pushed apart whatever the pressure, so particles never pass through one
// another ...
constexpr float kRepulsionMinWeight = 0.5f;
// ... with this fraction of the diameter-per-step speed per unit of weight
// beyond it.
constexpr float kRepulsionStrength = 0.1f;
// Pressure weights above this count as this: a particle squeezed into a
// crowd (by a fast body) is pushed out firmly, not explosively.
constexpr float kMaxPressureWeight = 5.0f;
// Share of the relative velocity that viscous particles trade per step at
// full overlap.
constexpr float kViscousStrength = 0.25f;
// Granular particles feel no pressure but repel from this contact weight
// (closer than 3/4 of a diameter), so a pile keeps its grains apart ...
constexpr float kPowderMinWeight = 0.25f;
// ... with this fraction of the diameter-per-step speed per unit of weight.
constexpr float kPowderStrength = 0.1f;
// Pull between tensile particles (fraction of the diameter-per-step speed);
// strongest at half overlap, none when touching at a point or fully sunk.
constexpr float kSurfaceTensionStrength = 0.02f;
// Push of particles out of a solid group they are not part of.
constexpr float kEjectionStrength = 0.2f;
// Share of the colour difference two mixing particles trade per step at full
// overlap.
constexpr float kColourMixingStrength = 0.5f;

float InverseMass(const PhysicsParticle& p) { return (p.flags & kParticleWall) != 0 ? 0.0f : 1.0f; }

// Applies a velocity change dv along the normal: b gains it, a loses it,
// each in proportion to its inverse mass (equal masses: half each).
void Push(PhysicsParticle& a, PhysicsParticle& b, b2Vec2 dv) {
    const float ia = InverseMass(a), ib = InverseMass(b);
    const float sum = ia + ib;
    if (sum <= 0) return;
    a.velocity -= (ia / sum) * dv;
    b.velocity += (ib / sum) * dv;
}

bool InSolidGroup(const PhysicsParticle& p, const std::vector<std::unique_ptr<PhysicsParticleGroup>>& groups) {
    if (p.group < 0 || p.group >= int32_t(groups.size()) || groups[size_t(p.group)] == nullptr) return false;
    return (groups[size_t(p.group)]->groupFlags & kParticleGroupSolid) != 0;
}

void MixColours(PhysicsParticle& a, PhysicsParticle& b, float weight) {
    const float k = 0.5f * kColourMixingStrength * std::min(1.0f, weight);
    for (int32_t c = 0; c < 4; ++c) {
        const float d = k * (float(b.colour[c]) - float(a.colour[c]));
        a.colour[c] = uint8_t(std::clamp(lroundf(float(a.colour[c]) + d), 0L, 255L));
        b.colour[c] = uint8_t(std::clamp(lroundf(float(b.colour[c]) - d), 0L, 255L));
    }
}

// The velocity change one unit of weight gives under pressure, metres per
// second: a share of the speed that crosses a diameter in a step.
float PressureSpeed(const ParticleStepContext& ctx) { return kPressureStrength * ctx.diameter / ctx.dt; }

}  // namespace

void ParticleFluid_Weights(size_t count, const std::vector<ParticleContact>& contacts,
                           const std::vector<ParticleBodyContact>& bodyContacts, std::vector<float>* weights) {
    weights->assign(count, 0.0f);
    for (const ParticleContact& c : contacts) {
        (*weights)[size_t(c.a)] += c.weight;
        (*weights)[size_t(c.b)] += c.weight;
    }
    for (const ParticleBodyContact& c : bodyContacts) (*weights)[size_t(c.index)] += c.weight;
    for (float& w : *weights) w = std::min(w, kMaxPressureWeight);
}

void ParticleFluid_Solve(std::vector<PhysicsParticle>& particles, const std::vector<ParticleContact>& contacts,
                         const std::vector<float>& weights,
                         const std::vector<std::unique_ptr<PhysicsParticleGroup>>& groups,
                         const ParticleStepContext& ctx) {
    const float crossSpeed = ctx.diameter / ctx.dt;  // a diameter per step
    const float pressureSpeed = PressureSpeed(ctx);
    const float damping = std::max(0.0f, ctx.damping);
    for (const ParticleContact& c : contacts) {
        PhysicsParticle& a = particles[size_t(c.a)];
        PhysicsParticle& b = particles[size_t(c.b)];
        const float w = c.weight;
        const b2Vec2 n = c.normal;
        const uint32_t both = a.flags & b.flags, either = a.flags | b.flags;

        // Damping: part of the speed at which the pair closes in or parts
        // goes, so the pair settles rather than ringing.
        const float closing = b2Dot(b.velocity - a.velocity, n);
        Push(a, b, (-std::min(1.0f, damping * w) * closing) * n);

        // Pressure: apart along the normal.
        const float pa = std::max(0.0f, weights[size_t(c.a)] - kMinPressureWeight);
        const float pb = std::max(0.0f, weights[size_t(c.b)] - kMinPressureWeight);
        if ((either & kParticlePowder) == 0) Push(a, b, (pressureSpeed * (pa + pb) * w) * n);

        if (w > kRepulsionMinWeight) Push(a, b, (kRepulsionStrength * crossSpeed * (w - kRepulsionMinWeight)) * n);
        if ((either & kParticleViscous) != 0) Push(a, b, (-kViscousStrength * w) * (b.velocity - a.velocity));
        if ((either & kParticlePowder) != 0 && w > kPowderMinWeight) {
            Push(a, b, (kPowderStrength * crossSpeed * (w - kPowderMinWeight)) * n);
        }
        if ((both & kParticleTensile) != 0) Push(a, b, (-kSurfaceTensionStrength * crossSpeed * w * (1 - w)) * n);
        if (a.group != b.group && (InSolidGroup(a, groups) || InSolidGroup(b, groups))) {
            Push(a, b, (kEjectionStrength * crossSpeed * w) * n);
        }
        if ((both & kParticleColourMixing) != 0) MixColours(a, b, w);
    }
}
