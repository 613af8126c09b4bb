// Ogg Vorbis images in memory: the header probe and the decode of the whole
// stream into one chunk, freed again.
#include "runner/audio/zbal/AudioFormat.h"
#include "runner/audio/zbal/AudioPlatform.h"
#include "runner/audio/zbal/CompressedAudioStream.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    AudioStreamInfo info;
    ProbeMemoryStreamInfo(data, size, &info);
    if (DecodedChunk* chunk = DecodeMemoryStreamToChunk(data, size)) {
        Audio_Free(chunk->Data());
        Audio_Delete(chunk);
    }
    return 0;
}
