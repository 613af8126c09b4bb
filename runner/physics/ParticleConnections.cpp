// Connections inside a particle group, made once when the group is made (or
// joined) from where its particles then are:
// - spring pairs join two spring particles that were neighbours; each step
//   part of the difference from their first distance is taken back;
// - elastic triads join three elastic particles that were mutual
//   neighbours; each step every corner is drawn part of the way towards
//   where the triangle's first shape, turned and moved to fit the triangle
//   best, puts it. Triads resist shearing and bending as well as stretching.
// Both are scaled by the group's strength.
#include <math.h>

#include <algorithm>

#include "runner/physics/Physics_Internal.h"

namespace {

// Particles within this many group spacings of each other are connected:
// the nearest neighbours and the diagonals of a square grid, not beyond.
constexpr float kConnectionReach = 1.5f;
// Share of a spring's stretch taken back per step at strength 1.
constexpr float kSpringStrength = 0.25f;
// Share of the way to its triangle's shape a corner moves per step at
// strength 1.
constexpr float kElasticStrength = 0.25f;
// Triangles thinner than this share of the squared spacing are not kept:
// their best-fit turn is ill defined.
constexpr float kMinTriadArea = 0.01f;

bool Mobile(const PhysicsParticle& p) { return (p.flags & kParticleWall) == 0; }

b2Vec2 Rotate(float c, float s, b2Vec2 v) { return b2Vec2(c * v.x - s * v.y, s * v.x + c * v.y); }

}  // namespace

void ParticleConnections_Make(const std::vector<PhysicsParticle>& particles, int32_t first, int32_t end,
                              float spacing, float strength, std::vector<ParticlePair>* pairs,
                              std::vector<ParticleTriad>* triads) {
    if (end - first < 2) return;
    bool anySpring = false, anyElastic = false;
    for (int32_t i = first; i < end; ++i) {
        anySpring |= (particles[size_t(i)].flags & kParticleSpring) != 0;
        anyElastic |= (particles[size_t(i)].flags & kParticleElastic) != 0;
    }
    if (!anySpring && !anyElastic) return;
    const std::vector<PhysicsParticle> members(particles.begin() + first, particles.begin() + end);
    std::vector<ParticleContact> near;
    ParticleGrid_FindPairs(members, kConnectionReach * spacing, &near);
    std::vector<std::vector<int32_t>> neighbours(members.size());
    for (const ParticleContact& c : near) {
        const PhysicsParticle& a = members[size_t(c.a)];
        const PhysicsParticle& b = members[size_t(c.b)];
        if ((a.flags & b.flags & kParticleSpring) != 0) {
            pairs->push_back({first + c.a, first + c.b, b2Distance(a.position, b.position), strength});
        }
        if ((a.flags & b.flags & kParticleElastic) != 0) neighbours[size_t(c.a)].push_back(c.b);
    }
    if (!anyElastic) return;
    for (auto& list : neighbours) std::sort(list.begin(), list.end());
    const float minArea = kMinTriadArea * spacing * spacing;
    for (int32_t a = 0; a < int32_t(members.size()); ++a) {
        const std::vector<int32_t>& na = neighbours[size_t(a)];
        for (size_t i = 0; i < na.size(); ++i) {
            const int32_t b = na[i];
            const std::vector<int32_t>& nb = neighbours[size_t(b)];
            for (size_t j = i + 1; j < na.size(); ++j) {
                const int32_t c = na[j];
                if (!std::binary_search(nb.begin(), nb.end(), c)) continue;
                const b2Vec2 pa = members[size_t(a)].position, pb = members[size_t(b)].position,
                             pc = members[size_t(c)].position;
                if (fabsf(b2Cross(pb - pa, pc - pa)) * 0.5f < minArea) continue;
                ParticleTriad t;
                t.index[0] = first + a;
                t.index[1] = first + b;
                t.index[2] = first + c;
                const b2Vec2 centre = (1.0f / 3.0f) * (pa + pb + pc);
                t.rest[0] = pa - centre;
                t.rest[1] = pb - centre;
                t.rest[2] = pc - centre;
                t.strength = strength;
                triads->push_back(t);
            }
        }
    }
}

void ParticleConnections_Solve(std::vector<PhysicsParticle>& particles, const std::vector<ParticlePair>& pairs,
                               const std::vector<ParticleTriad>& triads, const ParticleStepContext& ctx) {
    const float perStep = 1.0f / ctx.dt;
    for (const ParticlePair& s : pairs) {
        PhysicsParticle& a = particles[size_t(s.a)];
        PhysicsParticle& b = particles[size_t(s.b)];
        const float ia = Mobile(a) ? 1.0f : 0.0f, ib = Mobile(b) ? 1.0f : 0.0f;
        if (ia + ib <= 0) continue;
        b2Vec2 d = b.position - a.position;
        const float length = d.Normalize();
        if (length < b2_epsilon) continue;
        // Positive when stretched: a moves towards b and b towards a.
        const float stretch = (length - s.restLength) * std::clamp(kSpringStrength * s.strength, 0.0f, 1.0f);
        const b2Vec2 dv = (stretch * perStep / (ia + ib)) * d;
        a.velocity += ia * dv;
        b.velocity -= ib * dv;
    }
    for (const ParticleTriad& t : triads) {
        PhysicsParticle* p[3] = {&particles[size_t(t.index[0])], &particles[size_t(t.index[1])],
                                 &particles[size_t(t.index[2])]};
        const b2Vec2 centre = (1.0f / 3.0f) * (p[0]->position + p[1]->position + p[2]->position);
        float dotSum = 0, crossSum = 0;
        for (int32_t k = 0; k < 3; ++k) {
            const b2Vec2 now = p[k]->position - centre;
            dotSum += b2Dot(t.rest[k], now);
            crossSum += b2Cross(t.rest[k], now);
        }
        const float length = sqrtf(dotSum * dotSum + crossSum * crossSum);
        if (length < b2_epsilon) continue;
        const float c = dotSum / length, s = crossSum / length;
        const float k = std::clamp(kElasticStrength * t.strength, 0.0f, 1.0f) * perStep;
        for (int32_t i = 0; i < 3; ++i) {
            if (!Mobile(*p[i])) continue;
            const b2Vec2 target = centre + Rotate(c, s, t.rest[i]);
            p[i]->velocity += k * (target - p[i]->position);
        }
    }
}

void ParticleConnections_Remap(const std::vector<int32_t>& remap, std::vector<ParticlePair>* pairs,
                               std::vector<ParticleTriad>* triads) {
    auto renamed = [&](int32_t* index) {
        *index = remap[size_t(*index)];
        return *index >= 0;
    };
    pairs->erase(std::remove_if(pairs->begin(), pairs->end(),
                                [&](ParticlePair& s) { return !(renamed(&s.a) & renamed(&s.b)); }),
                 pairs->end());
    triads->erase(std::remove_if(triads->begin(), triads->end(),
                                 [&](ParticleTriad& t) {
                                     return !(renamed(&t.index[0]) & renamed(&t.index[1]) & renamed(&t.index[2]));
                                 }),
                  triads->end());
}

void ParticleConnections_Forget(int32_t first, int32_t end, std::vector<ParticlePair>* pairs,
                                std::vector<ParticleTriad>* triads) {
    auto inside = [&](int32_t i) { return i >= first && i < end; };
    pairs->erase(std::remove_if(pairs->begin(), pairs->end(),
                                [&](const ParticlePair& s) { return inside(s.a) || inside(s.b); }),
                 pairs->end());
    triads->erase(std::remove_if(triads->begin(), triads->end(),
                                 [&](const ParticleTriad& t) {
                                     return inside(t.index[0]) || inside(t.index[1]) || inside(t.index[2]);
                                 }),
                  triads->end());
}
