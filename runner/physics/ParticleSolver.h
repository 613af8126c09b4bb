// The particle solver of a physics world: plain records for the particles'
// contacts and connections, and the free functions that one solver step
// runs over them. Each concern lives in its own file:
//   ParticleGrid.cpp         neighbour search on a sorted cell grid
//   ParticleFluid.cpp        pressure, damping, viscosity and the other
//                            particle-particle contact responses
//   ParticleBodies.cpp       contacts with kit fixtures, both ways, and the
//                            move that keeps particles out of fixtures
//   ParticleConnections.cpp  spring pairs and elastic triads of a group
//   ParticleRigid.cpp        rigid groups moved as one body
// PhysicsParticles.cpp keeps the particle array and runs the step.
//
// Invariants:
// - Contacts, pairs and triads name particles by index in the system's
//   particle array; whoever reorders or removes particles remaps them
//   (ParticleConnections_Remap) before the next step uses them.
// - Contacts are rebuilt at the start of every step and are never kept.
// - Velocities are changed only through the stage functions; positions only
//   by the move (ParticleBodies_Move) and by group creation.
#pragma once

#include <box2d/box2d.h>
#include <stdint.h>

#include <memory>
#include <vector>

struct PhysicsParticle;
struct PhysicsParticleGroup;
class PhysicsParticleSystem;

// ---- particle flags (the word game code passes per particle) ----

// Plain liquid: pressure and damping only.
constexpr uint32_t kParticleWater = 0;
// Removed at the start of the next step.
constexpr uint32_t kParticleZombie = 1u << 1;
// Never moves; other particles press against it as against a fixture.
constexpr uint32_t kParticleWall = 1u << 2;
// Keeps its distance to the group neighbours it was made beside.
constexpr uint32_t kParticleSpring = 1u << 3;
// Keeps the shape of each small triangle of group neighbours it was made in.
constexpr uint32_t kParticleElastic = 1u << 4;
// Shares its velocity with the particles it touches.
constexpr uint32_t kParticleViscous = 1u << 5;
// Granular: pushed apart only when packed, with no liquid cohesion.
constexpr uint32_t kParticlePowder = 1u << 6;
// Surface tension: pulled towards touching particles of its kind.
constexpr uint32_t kParticleTensile = 1u << 7;
// Blends its colour with touching particles of its kind.
constexpr uint32_t kParticleColourMixing = 1u << 8;
// Asks to hear of its destruction; kept for game code, never acted on here
// (the runner reports no particle destructions).
constexpr uint32_t kParticleDestructionListener = 1u << 9;

// ---- group flags ----

// Other particles are pushed out of the group rather than mixing with it.
constexpr uint32_t kParticleGroupSolid = 1u << 0;
// The group moves as one rigid body.
constexpr uint32_t kParticleGroupRigid = 1u << 1;

// ---- records ----

// Two particles closer than a diameter.
struct ParticleContact {
    int32_t a = 0, b = 0;     // particle indices, a < b
    float weight = 0;         // 1 - distance / diameter, in (0, 1]
    b2Vec2 normal{0, 0};      // unit, from a towards b
};

// A particle near a kit fixture: closer than its radius (touching), or
// close enough to touch within the step.
struct ParticleBodyContact {
    int32_t index = 0;        // particle index
    b2Body* body = nullptr;   // the fixture's body
    float weight = 0;         // 1 - distance / diameter, within [0, 1]
    float distance = 0;       // from the surface, metres; negative inside the fixture
    b2Vec2 normal{0, 0};      // unit, from the fixture surface towards the particle
    b2Vec2 point{0, 0};       // nearest surface point, metres
};

// A spring between two particles of one group.
struct ParticlePair {
    int32_t a = 0, b = 0;     // particle indices
    float restLength = 0;     // metres
    float strength = 1;       // the group's strength when made
};

// Three particles of one group that keep the triangle they were made in.
struct ParticleTriad {
    int32_t index[3] = {0, 0, 0};
    b2Vec2 rest[3];           // offsets from the triangle's centre when made, metres
    float strength = 1;       // the group's strength when made
};

// What a solver step needs of the system's settings, precomputed.
struct ParticleStepContext {
    float dt = 0;             // seconds
    float diameter = 0;       // metres
    float mass = 0;           // mass of one particle, kg
    float damping = 0;        // the system's damping setting
    b2World* world = nullptr;
};

// ---- stages ----

// Every pair of particles closer than reach (metres), a < b, in no fixed
// order; a sorted cell grid keeps this near linear in the particle count.
void ParticleGrid_FindPairs(const std::vector<PhysicsParticle>& particles, float reach,
                            std::vector<ParticleContact>* out);

// How crowded each particle is: the sum of its contact weights, with
// fixtures counted like particles.
void ParticleFluid_Weights(size_t count, const std::vector<ParticleContact>& contacts,
                           const std::vector<ParticleBodyContact>& bodyContacts, std::vector<float>* weights);
// Pressure, damping and the flag-specific particle-particle responses.
void ParticleFluid_Solve(std::vector<PhysicsParticle>& particles, const std::vector<ParticleContact>& contacts,
                         const std::vector<float>& weights,
                         const std::vector<std::unique_ptr<PhysicsParticleGroup>>& groups,
                         const ParticleStepContext& ctx);

// Fixtures each particle touches or may touch within the step (sensors are
// skipped).
void ParticleBodies_FindContacts(const std::vector<PhysicsParticle>& particles, float radius, b2World* world,
                                 std::vector<ParticleBodyContact>* out);
// Stops particles from moving into fixtures and gives the bodies the
// matching impulses; particles of rigid groups are left to their group.
void ParticleBodies_Solve(std::vector<PhysicsParticle>& particles, const std::vector<ParticleBodyContact>& contacts,
                          const std::vector<std::unique_ptr<PhysicsParticleGroup>>& groups,
                          const ParticleStepContext& ctx);
// How far a particle may still close in on a fixture before touching it
// (its centre a radius from the surface), metres.
float ParticleBodies_Gap(const ParticleBodyContact& c, const ParticleStepContext& ctx);
// A body's resistance to an impulse along the normal at the point (the
// inverse of its effective mass there); 0 for a body that does not move.
float ParticleBodies_InverseMassAt(const b2Body* body, b2Vec2 point, b2Vec2 normal);
// Moves every particle by its velocity (limited to what the solver can
// keep stable), stopping at fixture surfaces.
void ParticleBodies_Move(std::vector<PhysicsParticle>& particles, const ParticleStepContext& ctx);

// Makes the spring pairs and elastic triads of a group's particles
// [first, end) from where they are now.
void ParticleConnections_Make(const std::vector<PhysicsParticle>& particles, int32_t first, int32_t end,
                              float spacing, float strength, std::vector<ParticlePair>* pairs,
                              std::vector<ParticleTriad>* triads);
void ParticleConnections_Solve(std::vector<PhysicsParticle>& particles, const std::vector<ParticlePair>& pairs,
                               const std::vector<ParticleTriad>& triads, const ParticleStepContext& ctx);
// Renames particle indices after a reorder (remap[old] = new, or -1 when
// gone); connections that lose a particle go.
void ParticleConnections_Remap(const std::vector<int32_t>& remap, std::vector<ParticlePair>* pairs,
                               std::vector<ParticleTriad>* triads);
// Drops every connection that touches a particle of the group range.
void ParticleConnections_Forget(int32_t first, int32_t end, std::vector<ParticlePair>* pairs,
                                std::vector<ParticleTriad>* triads);

// Whether the particle belongs to a rigid group.
bool ParticleRigid_IsMember(const PhysicsParticle& p, const std::vector<std::unique_ptr<PhysicsParticleGroup>>& groups);
// Gives each rigid group's particles the velocities of one rigid motion that
// carries them back to their shape, stopped by the fixtures its particles
// touch as one body is; updates the group's transform.
void ParticleRigid_Solve(std::vector<PhysicsParticle>& particles,
                         std::vector<std::unique_ptr<PhysicsParticleGroup>>& groups,
                         const std::vector<ParticleBodyContact>& bodyContacts, const ParticleStepContext& ctx);
// After the move: each rigid group's members keep only the velocity of the
// group's motion, not the share that brought them back onto its shape (which
// would otherwise feed the next step's motion and set the group rocking).
void ParticleRigid_Finish(std::vector<PhysicsParticle>& particles,
                          const std::vector<std::unique_ptr<PhysicsParticleGroup>>& groups);
// Records each particle's place in the group's own frame (the group's
// position and angle), so the group can keep its shape.
void ParticleRigid_SetRest(std::vector<PhysicsParticle>& particles, PhysicsParticleGroup* group);
