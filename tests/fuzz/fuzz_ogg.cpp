// Ogg Vorbis images in memory: the header probe, the decode of the whole
// stream into one chunk, freed again, and the looping, seeking reads that a
// decoding task makes into queue-sized chunks.
#include <vector>

#include "runner/audio/zbal/AudioFormat.h"
#include "runner/audio/zbal/AudioPlatform.h"
#include "runner/audio/zbal/CompressedAudioStream.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

void ReadLikeADecodingTask(const uint8_t* data, size_t size) {
    VorbisMemoryStream stream(data, static_cast<int64_t>(size));
    stream.Open();
    if (stream.GetState() != kStreamDecoding) return;
    const double duration = stream.Info().duration;
    stream.SetLooping(true);
    stream.SetLoopStart(duration / 4);
    stream.SetLoopEnd(duration / 2);
    std::vector<uint8_t> memory(4096);
    DecodedChunk chunk(memory.data(), static_cast<int64_t>(memory.size()), -1);
    for (int pass = 0; pass < 4 && stream.IsOpen(); ++pass) {
        if (pass == 2) stream.Seek(duration * 0.75);
        chunk.Reset();
        stream.Read(&chunk);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    AudioStreamInfo info;
    ProbeMemoryStreamInfo(data, size, &info);
    if (DecodedChunk* chunk = DecodeMemoryStreamToChunk(data, size)) {
        Audio_Free(chunk->Data());
        Audio_Delete(chunk);
    }
    ReadLikeADecodingTask(data, size);
    return 0;
}
