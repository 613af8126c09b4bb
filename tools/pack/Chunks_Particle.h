// Writers of the particle resource chunks "PSEM" (emitters, each with the
// particle type it emits) and "PSYS" (particle systems listing emitters),
// laid out as the runner reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pack/Pack.h"

namespace pack {

// One 236-byte emitter record. Colours carry their alpha in the top byte.
struct ParticleEmitterInfo {
  bool present = true;  // false: the record's offset is 0
  std::string name;     // empty: no name
  bool enabled = true;
  int32_t mode = 0;     // 0 stream, 1 burst
  float number = 1;
  bool relative = false;
  float delayMin = 0, delayMax = 0;
  int32_t delayUnit = 1;
  float intervalMin = 0, intervalMax = 0;
  int32_t intervalUnit = 1;
  int32_t distribution = 0;
  int32_t regionShape = 0;
  float x = 0, y = 0, width = 0, height = 0;  // region centre and size
  int32_t sprite = -1;
  int32_t shape = 0;
  float subimage = 0;
  bool animate = true, stretch = false, randomSubimage = false;
  uint32_t colour[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  bool additive = false;
  float lifeMin = 100, lifeMax = 100;
  float xScale = 1, yScale = 1;
  float sizeXMin = 1, sizeXMax = 1, sizeYMin = 1, sizeYMax = 1;
  float sizeXIncr = 0, sizeYIncr = 0, sizeXWiggle = 0, sizeYWiggle = 0;
  float speedMin = 0, speedMax = 0, speedIncr = 0, speedWiggle = 0;
  float gravAmount = 0, gravDir = 270;
  float dirMin = 0, dirMax = 0, dirIncr = 0, dirWiggle = 0;
  float angMin = 0, angMax = 0, angIncr = 0, angWiggle = 0;
  bool angRelative = false;
  int32_t deathType = 0, deathNumber = 0, stepType = 0, stepNumber = 0;
};

struct ParticleSystemInfo {
  bool present = true;
  std::string name;
  int32_t xOrigin = 0, yOrigin = 0;
  int32_t drawOrder = 0;  // 0 old to new
  bool globalSpace = false;
  std::vector<int32_t> emitters;  // PSEM record numbers
};

// "PSEM" and "PSYS": u32 0, u32 count, the records' offsets, the records.
Chunk WriteParticleEmitters(Builder& builder, const std::vector<ParticleEmitterInfo>& emitters);
Chunk WriteParticleSystems(Builder& builder, const std::vector<ParticleSystemInfo>& systems);

}  // namespace pack
