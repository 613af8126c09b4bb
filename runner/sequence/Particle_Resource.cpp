// Particle resources of the data package: emitter resources ("PSEM"), each
// with the particle type it emits, and particle system resources ("PSYS"),
// each listing its emitters; live systems made from them, and one-shot bursts
// of a resource into a live system.
//
// The package comes from outside the program: a record, a text or an offset
// list that does not lie inside the file is left out (an empty slot) with a
// line on the debug console, never read past.
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "runner/base/Console.h"
#include "runner/base/PackageRead.h"
#include "runner/room/Room_Layers.h"
#include "runner/sequence/Particle.h"
#include "runner/sequence/Particle_Internal.h"

namespace {

// Bytes of one "PSEM" record.
constexpr uint32_t kEmitterRecordSize = 236;
// Bytes of a "PSYS" record before its emitter list.
constexpr uint32_t kSystemRecordHead = 24;

// A template that live emitters are copied from. The type it names is made when the package loads
// and belongs to no single system.
struct EmitterResource {
    ParticleEmitter emitter;   // template: neither existing nor draining, no particles
    std::string name;
    bool hasName = false;
};

// The position in each table is the resource's number, so a record that can't be read leaves a
// null slot and the later ones keep their numbers.
std::vector<std::unique_ptr<EmitterResource>> g_emitterResources;
std::vector<std::unique_ptr<ParticleSystemResource>> g_systemResources;

// Reads little-endian words of a record that lies wholly inside the file.
struct Record {
    const uint8_t* at;
    // Copies the bytes because a record may start at an address that isn't aligned for a word.
    uint32_t U32(uint32_t offset) const {
        uint32_t v;
        memcpy(&v, at + offset, 4);
        return v;
    }
    int32_t I32(uint32_t offset) const { return int32_t(U32(offset)); }
    float F32(uint32_t offset) const {
        float v;
        memcpy(&v, at + offset, 4);
        return v;
    }
    bool Bool(uint32_t offset) const { return U32(offset) != 0; }
};

// The record offsets of a "PSEM" or "PSYS" body: u32 not read, u32 count,
// then count offsets. A count running past the body is cut to what fits.
std::vector<uint32_t> RecordOffsets(const DataPackage_Chunk& chunk) {
    std::vector<uint32_t> offsets;
    if (chunk.bodySize < 8) return offsets;
    uint32_t count;
    memcpy(&count, chunk.body + 4, 4);
    // The check above keeps this subtraction from wrapping. A body of 20 bytes has room for 3
    // offsets.
    const uint32_t fits = (chunk.bodySize - 8) / 4;
    if (count > fits) {
        Console_Printf("%s: %u records listed, room for %u\n", chunk.tag, count, fits);
        count = fits;
    }
    offsets.resize(count);
    if (count > 0) memcpy(offsets.data(), chunk.body + 8, size_t(count) * 4);
    return offsets;
}

// Offsets count from the start of the file, not of the chunk's body. The sum is made in 64 bits
// because a large 32-bit offset plus a length could wrap and pass the test.
bool Inside(const DataPackage_Chunk& chunk, uint32_t offset, uint64_t length) {
    return uint64_t(offset) + length <= chunk.size;
}

void FillType(ParticleType* t, const Record& r) {
    t->sprite = r.I32(72);
    t->shape = r.I32(76);
    t->subimage = Particle_ToInt(r.F32(80));
    t->animate = r.Bool(84);
    t->stretch = r.Bool(88);
    t->randomSubimage = r.Bool(92);
    float* alphas[3] = {&t->alpha1, &t->alpha2, &t->alpha3};
    for (int i = 0; i < 3; ++i) {
        // One word carries a colour and its alpha: the top byte becomes the alpha, so 0x80 there
        // gives 128 / 255, about 0.5.
        const uint32_t word = r.U32(96 + uint32_t(i) * 4);
        t->colour[i] = int32_t(word);
        *alphas[i] = float(word >> 24) / 255.0f;
    }
    // Mode 2 blends through all three colours over the life, matching the three alphas just read.
    t->colourMode = 2;
    t->additive = r.Bool(108);
    // Lifetimes are stored as floats and cut to whole steps: 59.9 becomes 59.
    t->lifeMin = Particle_ToInt(r.F32(112));
    t->lifeMax = Particle_ToInt(r.F32(116));
    t->xScale = r.F32(120);
    t->yScale = r.F32(124);
    t->sizeXMin = r.F32(128);
    t->sizeXMax = r.F32(132);
    t->sizeYMin = r.F32(136);
    t->sizeYMax = r.F32(140);
    t->sizeXIncr = r.F32(144);
    t->sizeYIncr = r.F32(148);
    t->sizeXWiggle = r.F32(152);
    t->sizeYWiggle = r.F32(156);
    t->speedMin = r.F32(160);
    t->speedMax = r.F32(164);
    t->speedIncr = r.F32(168);
    t->speedWiggle = r.F32(172);
    t->gravAmount = r.F32(176);
    t->gravDir = r.F32(180);
    t->dirMin = r.F32(184);
    t->dirMax = r.F32(188);
    t->dirIncr = r.F32(192);
    t->dirWiggle = r.F32(196);
    t->angMin = r.F32(200);
    t->angMax = r.F32(204);
    t->angIncr = r.F32(208);
    t->angWiggle = r.F32(212);
    t->angRelative = r.Bool(216);
    t->deathType = r.I32(220);
    t->deathNumber = r.I32(224);
    t->stepType = r.I32(228);
    t->stepNumber = r.I32(232);
}

void FillEmitter(ParticleEmitter* e, const Record& r) {
    e->exists = false;
    e->draining = false;
    e->enabled = r.Bool(4);
    e->mode = r.I32(8);
    e->number = r.F32(12);
    e->relative = r.Bool(16);
    e->delayMin = r.F32(20);
    e->delayMax = r.F32(24);
    e->delayUnit = r.I32(28);
    e->intervalMin = r.F32(32);
    e->intervalMax = r.F32(36);
    e->intervalUnit = r.I32(40);
    e->distribution = r.I32(44);
    e->shape = r.I32(48);
    const float x = r.F32(52), y = r.F32(56), w = r.F32(60), h = r.F32(64);
    // The record gives the region's centre and size, the emitter keeps its edges: x = 10 with w =
    // 40 gives -10 to 30.
    e->xMin = x - w * 0.5f;
    e->xMax = x + w * 0.5f;
    e->yMin = y - h * 0.5f;
    e->yMax = y + h * 0.5f;
}

void FreeSystemResources() {
    for (auto& r : g_systemResources) {
        // The name is a strdup copy, so it is released with free before the table lets go of its
        // resource.
        if (r) free(r->name);
    }
    g_systemResources.clear();
}

// Gives null both for a number outside the table and for an empty slot, so callers need only one
// test.
const EmitterResource* EmitterResourceAt(int32_t index) {
    if (index < 0 || size_t(index) >= g_emitterResources.size()) return nullptr;
    return g_emitterResources[size_t(index)].get();
}

}  // namespace

// Replaces the emitter table, unlike PSYS_Load, which appends. A bad record is reported and
// skipped, and loading still succeeds.
bool PSEM_Load(const DataPackage_Chunk& chunk) {
    const std::vector<uint32_t> offsets = RecordOffsets(chunk);
    g_emitterResources.clear();
    g_emitterResources.resize(offsets.size());
    for (size_t i = 0; i < offsets.size(); ++i) {
        const uint32_t at = offsets[i];
        // An offset of 0 marks an intentionally empty slot and isn't reported.
        if (at == 0) continue;
        if (!Inside(chunk, at, kEmitterRecordSize)) {
            Console_Printf("PSEM: emitter %zu lies outside the game file\n", i);
            continue;
        }
        const Record r{chunk.data + at};
        // Created only after the bounds check, so a rejected record leaves no unused type behind.
        const int32_t type = ParticleType_Create();
        auto res = std::make_unique<EmitterResource>();
        FillType(ParticleType_Get(type), r);
        FillEmitter(&res->emitter, r);
        res->emitter.type = type;
        if (const char* name = DataPackage_TextAt(chunk.data, chunk.size, r.U32(0))) {
            res->name = name;
            // Keeps a missing name apart from an empty one: without it
            // ParticleEmitterResource_Name returns null.
            res->hasName = true;
        }
        g_emitterResources[i] = std::move(res);
    }
    return true;
}

// Each chunk's records are appended: the table is emptied before a package
// loads (Particles_PreLoad), not here.
bool PSYS_Load(const DataPackage_Chunk& chunk) {
    const std::vector<uint32_t> offsets = RecordOffsets(chunk);
    for (size_t i = 0; i < offsets.size(); ++i) {
        const uint32_t at = offsets[i];
        // The id counts across all chunks loaded so far: with 5 systems in the table, the first
        // record here gets 5, not 0.
        const int32_t slot = int32_t(g_systemResources.size());
        // The slot is added before any check, so each skipped record still takes up its number.
        g_systemResources.emplace_back();
        if (at == 0) continue;
        if (!Inside(chunk, at, kSystemRecordHead)) {
            Console_Printf("PSYS: particle system %zu lies outside the game file\n", i);
            continue;
        }
        const Record r{chunk.data + at};
        const int32_t count = r.I32(20);
        // The sign is tested first because a negative count would turn into a huge unsigned one.
        // Bounding the list by the file also limits the allocation below.
        if (count < 0 || !Inside(chunk, at + kSystemRecordHead, uint64_t(count) * 4)) {
            Console_Printf("PSYS: the emitter list of particle system %zu lies outside the game file\n", i);
            continue;
        }
        auto res = std::make_unique<ParticleSystemResource>();
        if (const char* name = DataPackage_TextAt(chunk.data, chunk.size, r.U32(0))) res->name = strdup(name);
        res->xOrigin = r.I32(4);
        res->yOrigin = r.I32(8);
        res->drawOrder = r.I32(12);
        res->globalSpace = r.Bool(16);
        res->id = slot;
        res->emitters.resize(size_t(count));
        for (int32_t k = 0; k < count; ++k) res->emitters[size_t(k)] = r.I32(kSystemRecordHead + uint32_t(k) * 4);
        g_systemResources.back() = std::move(res);
    }
    return true;
}

void ParticleResources_Free() {
    g_emitterResources.clear();
    FreeSystemResources();
}

int32_t ParticleResource_Count() { return int32_t(g_systemResources.size()); }

bool ParticleResource_Exists(int32_t resource) { return ParticleResource_Get(resource) != nullptr; }

// The table keeps ownership. Loading more systems may move the slots but not the resources they
// point to, so the pointer holds until the resources are freed.
const ParticleSystemResource* ParticleResource_Get(int32_t resource) {
    if (resource < 0 || size_t(resource) >= g_systemResources.size()) return nullptr;
    return g_systemResources[size_t(resource)].get();
}

// The pointer is into the table's own template and ends with the next PSEM_Load or
// ParticleResources_Free.
const ParticleEmitter* ParticleEmitterResource_Get(int32_t index) {
    const EmitterResource* r = EmitterResourceAt(index);
    return r != nullptr ? &r->emitter : nullptr;
}

const char* ParticleEmitterResource_Name(int32_t index) {
    const EmitterResource* r = EmitterResourceAt(index);
    return r != nullptr && r->hasName ? r->name.c_str() : nullptr;
}

namespace {

// Gives a new system the settings and emitters of a system resource.
void FillFromResource(int32_t id, int32_t resource) {
    const ParticleSystemResource* r = ParticleResource_Get(resource);
    ParticleSystem* s = ParticleSystem_Get(id);
    // With an unknown resource the system is left just as it was created, without an error.
    if (s == nullptr || r == nullptr) return;
    s->resource = resource;
    s->oldToNew = r->drawOrder == 0;
    s->globalSpace = r->globalSpace;
    // The first-listed emitter gets the highest index: it is drawn last, on top.
    for (size_t k = r->emitters.size(); k-- > 0;) {
        const EmitterResource* er = EmitterResourceAt(r->emitters[k]);
        // A missing emitter is passed over without using up an index, so the live indexes can't be
        // worked out from the list position alone.
        if (er == nullptr) continue;
        const ParticleEmitter& src = er->emitter;
        const int32_t index = ParticleEmitter_Create(id);
        ParticleEmitter* e = ParticleEmitter_Get(id, index);
        // Borrowed, not copied: the text belongs to the emitter resource.
        e->name = er->hasName ? er->name.c_str() : nullptr;
        e->enabled = src.enabled;
        e->mode = src.mode;
        e->number = src.number;
        e->relative = src.relative;
        e->distribution = src.distribution;
        e->shape = src.shape;
        e->xMin = src.xMin;
        e->xMax = src.xMax;
        e->yMin = src.yMin;
        e->yMax = src.yMax;
        // The live emitter uses the resource's type itself, not a copy, so a change to that type
        // shows in every system made from the resource.
        e->type = src.type;
        ParticleEmitter_SetDelay(id, index, src.delayMin, src.delayMax, src.delayUnit);
        ParticleEmitter_SetInterval(id, index, src.intervalMin, src.intervalMax, src.intervalUnit);
        if (!e->enabled) continue;
        // A stream only has its type and number recorded and emits from StepEmitter. A burst
        // emitter fires now, unless a delay is pending; then StepEmitter fires it when the delay
        // ends.
        if (e->mode == 0) {
            ParticleEmitter_SetStream(id, index, e->type, e->number);
        } else if (e->delayRemaining <= 0) {
            ParticleEmitter_Burst(id, index, e->type, e->number);
        }
    }
}

}  // namespace

int32_t ParticleSystem_CreateFromResource(int32_t resource, int32_t layerId, bool persistent,
                                          CLayerElement* element) {
    // When an element is given, layerId isn't used.
    const int32_t id = element != nullptr ? ParticleSystem_CreateWithElement(-1, persistent, element)
                                          : ParticleSystem_Create(layerId, persistent);
    FillFromResource(id, resource);
    return id;
}

int32_t ParticleSystem_CreateUnplaced(int32_t resource) {
    const int32_t id = ParticleSystem_CreateWithElement(-1, true, nullptr);
    FillFromResource(id, resource);
    if (ParticleSystem* s = ParticleSystem_Get(id)) {
        // Particles_UpdateAll passes over this system from now on, so it advances only through
        // ParticleSystem_Update with its id. Bursts without a delay have already been emitted by
        // the fill above.
        s->autoUpdate = false;
        s->autoDraw = false;
        s->unplaced = true;
    }
    return id;
}

void Particles_BurstResource(int32_t system, float x, float y, int32_t resource) {
    ParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) {
        Console_Printf("part_particles_burst :: particle system does not exist!\n");
        return;
    }
    const ParticleSystemResource* r = ParticleResource_Get(resource);
    if (r == nullptr) {
        Console_Printf("part_particles_burst :: particle system asset does not exist!\n");
        return;
    }
    // Enabled emitters of the live system are reused in index order, and new ones are made only
    // for what is lacking. With 2 enabled and 3 listed, one is created.
    std::vector<int32_t> receiving;
    for (size_t i = 0; i < s->emitters.size(); ++i) {
        if (s->emitters[i]->enabled) receiving.push_back(int32_t(i));
    }
    const size_t m = r->emitters.size();
    while (receiving.size() < m) receiving.push_back(ParticleEmitter_Create(system));
    for (size_t k = 0; k < m; ++k) {
        // Walks the list backwards, as FillFromResource does, to keep the same stacking: of 3
        // listed emitters the last goes to the first receiver and the first to the third.
        const EmitterResource* er = EmitterResourceAt(r->emitters[m - 1 - k]);
        if (er == nullptr || !er->emitter.enabled) continue;
        const ParticleEmitter& src = er->emitter;
        // Emits at once, moved by x and y; the resource's delay, interval and mode play no part
        // here.
        ParticleEmitter_Emit(s, s->emitters[size_t(receiving[k])], src.xMin + x, src.yMin + y, src.xMax - src.xMin,
                             src.yMax - src.yMin, src.shape, src.distribution, src.type, src.number);
    }
}

void Particles_SetupElement(CLayerElement* element) {
    if (element == nullptr || element->kind != LAYER_ELEMENT_PARTICLE) return;
    // An element that already has a system keeps it, and one whose asset doesn't exist is left
    // without.
    if (element->particle.systemInstance != -1 || !ParticleResource_Exists(element->particle.asset)) return;
    ParticleSystem_CreateFromResource(element->particle.asset, -1, false, element);
}
