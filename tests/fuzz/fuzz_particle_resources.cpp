// Particle resources: the "PSEM" and "PSYS" chunks of a package handed to
// their readers, then a system made from every resource (stepped twice) and
// every resource's info struct, then everything freed again. The input is a
// package file; its chunks are walked as the dispatcher walks them.
#include <math.h>
#include <string.h>

#include "runner/run/DataPackage.h"
#include "runner/sequence/Particle.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

void ReadChunk(const char* tag, uint32_t, const uint8_t*, uint32_t bodySize, uint32_t bodyOffset, void* user) {
    auto* file = static_cast<std::vector<uint8_t>*>(user);
    DataPackage_Chunk chunk{file->data(), file->size(), file->data() + bodyOffset, bodyOffset, bodySize, {}};
    memcpy(chunk.tag, tag, 5);
    if (memcmp(tag, "PSEM", 4) == 0) PSEM_Load(chunk);
    if (memcmp(tag, "PSYS", 4) == 0) PSYS_Load(chunk);
}

// Emission that would ask for more particles than a test machine holds is
// the designed resource's own business, not a fault of the readers: such
// systems are not made here.
bool Moderate(const ParticleSystemResource& r) {
    for (int32_t index : r.emitters) {
        const ParticleEmitter* e = ParticleEmitterResource_Get(index);
        if (e == nullptr) continue;
        double n = fabs(double(e->number));
        if (e->relative) n *= fabs(double(e->xMax - e->xMin) * double(e->yMax - e->yMin)) * 3e-5;
        if (!(n <= 1000)) return false;
        const ParticleType* t = ParticleType_Get(e->type);
        // A type that spawns at death or every step can grow without end
        // (a short-lived type dying into itself): its game asked for that.
        if (t != nullptr && (t->stepNumber != 0 || t->deathNumber != 0)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    std::vector<uint8_t> file(data, data + size);
    DataPackage_WalkChunks(file.data(), file.size(), ReadChunk, &file);
    const int32_t count = ParticleResource_Count();
    for (int32_t r = -1; r <= count; ++r) {
        const ParticleSystemResource* res = ParticleResource_Get(r);
        fuzz::Call("particle_get_info", {fuzz::Real(r)});
        if (res == nullptr || !Moderate(*res)) continue;
        const int32_t system = ParticleSystem_CreateFromResource(r, -1, true, nullptr);
        ParticleSystem_Update(system);
        ParticleSystem_Update(system);
    }
    Particles_PreLoad();
    fuzz::FreeRunState();
    return 0;
}
