/*
 * Turns emitter and system descriptions into two chunks of the same build: a zero word, a table of
 * slots, then one record for each slot in use. A system refers to its emitters by their position
 * in the emitter list, so an absent emitter still keeps its slot and the later numbers hold. Names
 * are the only pooled texts; the other fields are single 32-bit words in a fixed order.
 */
#include "tools/pack/Chunks_Particle.h"

namespace pack {

namespace {

// An empty name becomes a zero offset instead of a reference to an empty text.
void Name(Chunk& c, const std::string& name) {
  if (name.empty()) {
    c.Null();
  } else {
    c.Str(name);
  }
}

}  // namespace

Chunk WriteParticleEmitters(Builder& builder, const std::vector<ParticleEmitterInfo>& emitters) {
  Chunk c = builder.AddChunk("PSEM");
  c.U32(0);
  std::vector<Label> slots = c.OffsetList(uint32_t(emitters.size()), "particle emitter");
  for (size_t i = 0; i < emitters.size(); ++i) {
    const ParticleEmitterInfo& e = emitters[i];
    if (!e.present) {
      c.BindNull(slots[i]);
      continue;
    }
    c.Bind(slots[i]);
    Name(c, e.name);
    c.U32(e.enabled ? 1 : 0);
    c.I32(e.mode);
    c.F32(e.number);
    c.U32(e.relative ? 1 : 0);
    c.F32(e.delayMin);
    c.F32(e.delayMax);
    c.I32(e.delayUnit);
    c.F32(e.intervalMin);
    c.F32(e.intervalMax);
    c.I32(e.intervalUnit);
    c.I32(e.distribution);
    c.I32(e.regionShape);
    for (float v : {e.x, e.y, e.width, e.height}) c.F32(v);
    c.U32(0);
    c.I32(e.sprite);
    c.I32(e.shape);
    c.F32(e.subimage);
    c.U32(e.animate ? 1 : 0);
    c.U32(e.stretch ? 1 : 0);
    c.U32(e.randomSubimage ? 1 : 0);
    for (uint32_t colour : e.colour) c.U32(colour);
    c.U32(e.additive ? 1 : 0);
    // These 26 floats bring the record to 54 words; the flag and four integers after them make 59,
    // or 236 bytes. Swapping two names here keeps that size but misplaces both values.
    for (float v : {e.lifeMin, e.lifeMax, e.xScale, e.yScale, e.sizeXMin, e.sizeXMax, e.sizeYMin, e.sizeYMax,
                    e.sizeXIncr, e.sizeYIncr, e.sizeXWiggle, e.sizeYWiggle, e.speedMin, e.speedMax, e.speedIncr,
                    e.speedWiggle, e.gravAmount, e.gravDir, e.dirMin, e.dirMax, e.dirIncr, e.dirWiggle, e.angMin,
                    e.angMax, e.angIncr, e.angWiggle}) {
      c.F32(v);
    }
    c.U32(e.angRelative ? 1 : 0);
    for (int32_t v : {e.deathType, e.deathNumber, e.stepType, e.stepNumber}) c.I32(v);
  }
  return c;
}

Chunk WriteParticleSystems(Builder& builder, const std::vector<ParticleSystemInfo>& systems) {
  Chunk c = builder.AddChunk("PSYS");
  c.U32(0);
  std::vector<Label> slots = c.OffsetList(uint32_t(systems.size()), "particle system");
  for (size_t i = 0; i < systems.size(); ++i) {
    const ParticleSystemInfo& s = systems[i];
    if (!s.present) {
      c.BindNull(slots[i]);
      continue;
    }
    c.Bind(slots[i]);
    Name(c, s.name);
    c.I32(s.xOrigin);
    c.I32(s.yOrigin);
    c.I32(s.drawOrder);
    c.U32(s.globalSpace ? 1 : 0);
    c.I32(int32_t(s.emitters.size()));
    for (int32_t e : s.emitters) c.I32(e);
  }
  return c;
}

}  // namespace pack
