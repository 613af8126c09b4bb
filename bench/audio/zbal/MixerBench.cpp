// The software mixer on a 10 ms block (480 frames at 48000 Hz, stereo float)
// with 128 playing voices: mono 16-bit sounds at 44100 Hz (resampled), placed
// around the listener with the default distance model, looping so every voice
// plays in every block. The mixer is driven by hand, as the device thread would.
#include <benchmark/benchmark.h>

#include <vector>

#include "runner/audio/zbal/AudioFormat.h"
#include "runner/audio/zbal/AudioMixer.h"
#include "runner/audio/zbal/PlaybackEndTracker.h"
#include "runner/audio/zbal/ZBOpenAL/AL.h"
#include "runner/audio/zbal/ZBOpenAL/ALdevice.h"
#include "runner/audio/zbal/ZBOpenAL/ALmixer.h"

namespace {

constexpr uint32_t kBlockFrames = 480;

void BM_Mix128Voices(benchmark::State& state) {
    const int32_t voices = static_cast<int32_t>(state.range(0));
    const bool stereoSounds = state.range(1) != 0;
    ALCdevice_struct* device = new ALCdevice_struct();
    device->format = StereoFloat32;
    device->frequency = 48000;
    ALCdevice_SetupLayout(device);
    ALCcontext_struct* context = zbalCreateContext(device);
    zbalMakeContextCurrent(context);
    AudioMixer_Create();
    PlaybackEndTracker_Create();

    const int32_t channels = stereoSounds ? 2 : 1;
    std::vector<int16_t> samples(44100 * channels);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>((i * 7919) % 20000 - 10000);
    uint32_t buffer = 0;
    zbalGenBuffers(1, &buffer);
    zbalBufferData(buffer, stereoSounds ? Stereo16 : Mono16, samples.data(),
                   static_cast<int32_t>(samples.size() * 2), 44100);
    std::vector<uint32_t> sources(voices);
    zbalGenSources(voices, sources.data());
    for (int32_t i = 0; i < voices; ++i) {
        zbalSourcei(sources[i], kZbalBuffer, static_cast<int32_t>(buffer));
        zbalSourcei(sources[i], kZbalLooping, 1);
        zbalSource3f(sources[i], kZbalPosition, static_cast<float>(i % 16) - 8.0f, 0.0f,
                     static_cast<float>(i / 16) - 4.0f);
        zbalSourcef(sources[i], kZbalGain, 0.5f);
        zbalSourcef(sources[i], kZbalSampleOffset, static_cast<float>(i * 301));
        zbalSourcePlay(sources[i]);
    }
    std::vector<float> out(kBlockFrames * 2);
    for (auto _ : state) {
        MixSources(device, out.data(), kBlockFrames, true);
        AdvanceSources(device, kBlockFrames);
        benchmark::DoNotOptimize(out.data());
    }
    zbalMakeContextCurrent(nullptr);
    zbalDestroyContext(context);
    AudioMixer_Destroy();
    PlaybackEndTracker_Destroy();
    delete device;
}
BENCHMARK(BM_Mix128Voices)->Args({128, 0})->Args({128, 1})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
