// What the particle files share among themselves and show no other area.
#pragma once

#include <stdint.h>

struct ParticleType;
struct ParticleSystem;
struct ParticleEmitter;
struct Particle;
int32_t ParticleType_TableSize();
struct CLayer;
struct RValue;

// The tables' slots (null: free), ParticleType_TableSize and
// ParticleSystem_TableSize long.
ParticleType* const* ParticleType_Table();
ParticleSystem* const* ParticleSystem_Table();
// The emitter when it exists (not only drains); null otherwise.
ParticleEmitter* ParticleEmitter_GetExisting(int32_t system, int32_t index);

// A particle's type when it still exists, read straight from the type table
// (the passes over every particle look it up once each).
struct TypeLookup {
    ParticleType* const* types = ParticleType_Table();
    int32_t count = ParticleType_TableSize();
    const ParticleType* Of(int32_t type) const { return type >= 0 && type < count ? types[type] : nullptr; }
};

// The integer part of v, saturated to the int32 range (NaN gives 0): values
// from the package and from game code may lie outside it.
inline int32_t Particle_ToInt(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return int32_t(v);
}

// The triangle wave in [-1, 1] of period `period` steps, phased by the seed.
inline float Particle_Wiggle(int32_t age, int32_t seed, int32_t k, int32_t period) {
    float w = float((age + k * seed) % period) * 4.0f / float(period);
    if (w > 2) w = 4 - w;
    return w - 1;
}

// Sets the particle's colour from its mode and parameters: at birth (age 0)
// the start colour, drawing for the range and mix modes; later the colour at
// its age.
void Particle_ComputeColour(Particle* p);

// The layer argument i names in the room layer built-ins act on: a name, or
// a layer id or reference; a missing layer is reported and gives null.
CLayer* Particle_LayerArg(const RValue* args, int i);
// Zero-fills a type and gives it the defaults of a new type.
void ParticleType_Defaults(ParticleType* t);
// The effect built-ins.
void ParticleEffects_RegisterBuiltins();
// The name of emitter resource index; null when none.
const char* ParticleEmitterResource_Name(int32_t index);
// The emitter and system resources of the package go.
void ParticleResources_Free();
// The built-in textures go (game end).
void ParticleShapes_FreeTextures();
// The embedded images that replaced shapes are forgotten (a new package).
void ParticleShapes_Forget();
// The effects' types went with every other type: they are made again.
void ParticleEffects_TypesGone();
// Type id was destroyed: an effect that used it makes its type again.
void ParticleEffects_TypeDestroyed(int32_t id);
// The effects forget their systems and types.
void ParticleEffects_Reset();
