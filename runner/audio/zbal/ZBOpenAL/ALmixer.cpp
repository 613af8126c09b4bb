// The software mixer: resampling kernels, the per-channel gain ramp, bus
// processing, the output conversion and the post-mix step.
#include "runner/audio/zbal/ZBOpenAL/ALmixer.h"

#include <math.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <atomic>

#include "runner/audio/zbal/AudioMixer.h"
#include "runner/audio/zbal/DecoderEngine.h"
#include "runner/audio/zbal/PlaybackEndTracker.h"
#include "runner/audio/zbal/ZBOpenAL/AL.h"
#include "runner/audio/zbal/ZBOpenAL/ALdevice.h"
#include "runner/audio/zbal/ZBOpenAL/ALtypes.h"

namespace {

// The time the last block was finished (0 before the first), and the time its
// frames run out. Written by the mixing thread, read and first set by the main thread.
std::atomic<int64_t> g_mixClock{0};
std::atomic<int64_t> g_dueClock{0};
double g_carry = 0.0;  // fraction of a frame left by the last FramesDueSinceMix

// The largest step: 65536 source frames per output frame. Anything faster is
// silence anyway, and the bound keeps the position arithmetic from overflowing.
constexpr float kMaxStep = 1073741824.0f;
// A gain step smaller than this is no ramp.
constexpr float kRampEpsilon = 1.1920929e-7f;
// Weight of a stereo channel on a centre or mono speaker (not 1/sqrt 2).
constexpr float kStereoCentreWeight = 0.707f;

template <int Q>
inline float ReadSample(const uint8_t* data, size_t index) {
    if constexpr (Q == 1) {
        return (static_cast<float>(data[index]) - 128.0f) * 0.0078125f;
    } else if constexpr (Q == 2) {
        int16_t value;
        memcpy(&value, data + 2 * index, 2);
        return static_cast<float>(value) * 0.000030517578f;
    } else {
        float value;
        memcpy(&value, data + 4 * index, 4);
        return value;
    }
}

// One resampling kernel per layout: linear interpolation between the frame at
// the position and its partner (the next frame, the loop start at a loop end,
// or the first frame of the next queued buffer at a buffer end). The kernel
// only reads; the post-mix step moves the source with the same arithmetic.
template <int C, int Q>
uint32_t Kernel(float* dst, uint32_t w, const ALsource* source, uint32_t step) {
    const ALbuffer* buffer = source->current;
    uint64_t position = source->playPosition;
    uint32_t fraction = source->fraction;
    while (position >= buffer->length) {
        if (!buffer->queueNext) return 0;
        position -= buffer->length;
        buffer = buffer->queueNext;
    }
    const bool looping = source->looping;
    const float scale = 1.0f / kFractionOne;
    uint32_t i = 0;
    while (i < w) {
        const bool beforeLoopEnd = looping && position < buffer->loopEnd;
        const uint64_t limit = beforeLoopEnd ? buffer->loopEnd : buffer->length;
        const uint8_t* data = buffer->data;
        if (position + 1 < limit) {
            // Both frames in this buffer: the common case, a tight run.
            do {
                const float t = static_cast<float>(fraction) * scale;
                const size_t base = static_cast<size_t>(position) * C;
                for (int ch = 0; ch < C; ++ch)
                    dst[i * C + ch] = ReadSample<Q>(data, base + ch) * (1.0f - t) +
                                      ReadSample<Q>(data, base + C + ch) * t;
                ++i;
                const uint64_t a = static_cast<uint64_t>(fraction) + step;
                position += a >> kFractionBits;
                fraction = static_cast<uint32_t>(a & kFractionMask);
            } while (i < w && position + 1 < limit);
        } else {
            const uint8_t* partnerData = data;
            uint64_t partner = position + 1;
            if (beforeLoopEnd && partner >= buffer->loopEnd) {
                partner = buffer->loopStart;
            } else if (partner >= buffer->length) {
                const ALbuffer* next = buffer->queueNext;
                if (next && next->length > 0) {
                    partnerData = next->data;
                    partner = 0;
                } else {
                    partner = position;
                }
            }
            const float t = static_cast<float>(fraction) * scale;
            for (int ch = 0; ch < C; ++ch)
                dst[i * C + ch] = ReadSample<Q>(data, static_cast<size_t>(position) * C + ch) * (1.0f - t) +
                                  ReadSample<Q>(partnerData, static_cast<size_t>(partner) * C + ch) * t;
            ++i;
            const uint64_t a = static_cast<uint64_t>(fraction) + step;
            position += a >> kFractionBits;
            fraction = static_cast<uint32_t>(a & kFractionMask);
        }
        if (position < limit) continue;
        // The step crossed the loop end from before it: wrap into the loop,
        // however long the step was.
        if (beforeLoopEnd && buffer->loopEnd > buffer->loopStart) {
            position = buffer->loopStart + (position - buffer->loopEnd) % BufferLoopLength(buffer);
            continue;
        }
        while (position >= buffer->length) {
            // The frame just written is not counted: the data ended under it.
            if (!buffer->queueNext) return i - 1;
            position -= buffer->length;
            buffer = buffer->queueNext;
        }
    }
    return w;
}

struct KernelRow {
    int32_t channels;
    int32_t bytes;
    MixKernel kernel;
};

constexpr KernelRow kKernels[] = {
    {1, 1, Kernel<1, 1>}, {1, 2, Kernel<1, 2>}, {1, 4, Kernel<1, 4>},
    {2, 1, Kernel<2, 1>}, {2, 2, Kernel<2, 2>}, {2, 4, Kernel<2, 4>},
};

bool OwnSide(int32_t j, int32_t speaker) {
    return j == 0 ? (speaker == kSpeakerFrontLeft || speaker == kSpeakerBackLeft)
                  : (speaker == kSpeakerFrontRight || speaker == kSpeakerBackRight);
}

void AddInto(float* dst, const float* src, size_t count) {
    for (size_t i = 0; i < count; ++i) dst[i] += src[i];
}

void ProcessBus(AudioBus* bus, int32_t channels, int32_t frames) {
    if (bus->bypass.load()) return;
    for (auto& slot : bus->slots)
        if (slot) slot->Process(bus->buffer.data, channels, frames);
    bus->gainStage.Process(bus->buffer.data, channels, frames);
}

void WriteDestination(void* destination, const float* block, size_t count, int32_t bytesPerSample) {
    if (bytesPerSample == 4) {
        memcpy(destination, block, count * sizeof(float));
    } else if (bytesPerSample == 2) {
        int16_t* out = static_cast<int16_t*>(destination);
        for (size_t i = 0; i < count; ++i) {
            float v = block[i] * 32768.0f;
            v = v > 32767.0f ? 32767.0f : v;
            v = v < -32768.0f ? -32768.0f : v;
            out[i] = v == v ? static_cast<int16_t>(v) : 0;
        }
    }
}

}  // namespace

MixKernel Mixer_FindKernel(int32_t channels, int32_t bytesPerSample) {
    for (const KernelRow& row : kKernels)
        if (row.channels == channels && row.bytes == bytesPerSample) return row.kernel;
    return nullptr;
}

uint32_t SourceStep(const ALsource* source, const ALbuffer* buffer, const ALCdevice_struct* device) {
    float step = source->pitchFactor * source->pitch * static_cast<float>(buffer->frequency) /
                 static_cast<float>(device->frequency) * static_cast<float>(kFractionOne);
    if (!(step > 0.0f)) return 0;
    return static_cast<uint32_t>(std::min(step, kMaxStep));
}

float ChannelMixCoefficient(const ALCdevice_struct* device, int32_t a, int32_t b, int32_t j, int32_t k) {
    if (a == 1) return 1.0f;
    if (a != 2) return 0.0f;
    int32_t speaker = device->speakerMap[k];
    switch (b) {
        case 1: return kStereoCentreWeight;
        case 2: return speaker == j ? 1.0f : 0.0f;
        case 4: return OwnSide(j, speaker) ? 1.0f : 0.0f;
        case 6:
            if (OwnSide(j, speaker)) return 1.0f;
            return speaker == kSpeakerFrontCentre ? kStereoCentreWeight : 0.0f;
        case 7:
            if (OwnSide(j, speaker)) return 1.0f;
            return speaker == kSpeakerFrontCentre || speaker == kSpeakerBackCentre ? kStereoCentreWeight : 0.0f;
        case 8:
            if (OwnSide(j, speaker)) return 1.0f;
            if (speaker == kSpeakerFrontCentre) return kStereoCentreWeight;
            if ((j == 0 && speaker == kSpeakerSideLeft) || (j == 1 && speaker == kSpeakerSideRight)) return 0.5f;
            return 0.0f;
        default: return 0.0f;
    }
}

void MixChannels(const ALCdevice_struct* device, int32_t a, const float* src, int32_t b, float* dst,
                 const float* last, const float* next, int32_t r, int32_t d, int32_t e) {
    const float inverse = r >= 1 ? 1.0f / static_cast<float>(r) : 0.0f;
    const int32_t ramped = std::min(r, e);
    for (int32_t j = 0; j < a; ++j) {
        for (int32_t k = 0; k < b; ++k) {
            const float co = ChannelMixCoefficient(device, a, b, j, k);
            const float g = co * last[k];
            const float step = (co * next[k] - g) * inverse;
            float* out = dst + static_cast<size_t>(d) * b + k;
            const float* in = src + j;
            int32_t i = 0;
            float held = g;
            if (fabsf(step) > kRampEpsilon) {
                for (; i < ramped; ++i) out[static_cast<size_t>(i) * b] += (g + static_cast<float>(i) * step) * in[static_cast<size_t>(i) * a];
                held = g + static_cast<float>(ramped) * step;
            }
            if (held == 0.0f) continue;
            for (; i < e; ++i) out[static_cast<size_t>(i) * b] += held * in[static_cast<size_t>(i) * a];
        }
    }
}

int64_t NowNanoseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void Mixer_StartClockIfUnset(int64_t now) {
    int64_t unset = 0;
    g_mixClock.compare_exchange_strong(unset, now);
}

void Mixer_ResetClocks() {
    g_mixClock.store(0);
    g_dueClock.store(0);
    g_carry = 0.0;
}

void MarkMixClock(int64_t time, uint32_t frames, uint32_t frequency) {
    g_mixClock.store(time);
    g_dueClock.store(time + (frequency ? static_cast<int64_t>(frames) * 1000000000 / frequency : 0));
}

int64_t FramesDueSinceMix(uint32_t frames, uint32_t frequency) {
    // No block was ever mixed: nothing to catch up on.
    if (g_dueClock.load() == 0) return 0;
    for (;;) {
        double due = static_cast<double>(NowNanoseconds() - g_dueClock.load()) / 1e9 * frequency + g_carry;
        int64_t whole = static_cast<int64_t>(due);
        if (whole < static_cast<int64_t>(frames)) {
            AudioThread_Sleep(1);
            continue;
        }
        g_carry = due - static_cast<double>(whole);
        return whole - frames;
    }
}

void MixSources(ALCdevice_struct* device, void* destination, uint32_t n, bool pan) {
    ALCcontext_struct* context = zbalGetCurrentContext();
    AudioMixer* mixer = AudioMixer_Get();
    if (!context || !mixer || !mixer->mainBus || n == 0) return;
    AudioMutexHold mixerHold(&mixer->lock);
    const int32_t c = FormatChannels(device->format);
    const int32_t s = FormatBytesPerSample(device->format);
    {
        AudioMutexHold contextHold(&context->lock);
        for (ALsource* source : context->sources)
            if (source->state != kZbalInitial && source->state != kZbalStopped) BufferNewData(context, source);

        int32_t m = 0;
        for (ALsource* source : context->playing)
            if ((source->listenerMask & device->listenerMask) && source->current)
                m = std::max(m, FormatChannels(source->current->format));
        AudioMixer_Prepare(m, c, static_cast<int32_t>(n));

        const int64_t clock = g_mixClock.load();
        for (ALsource* source : context->playing) {
            if (!(source->listenerMask & device->listenerMask)) {
                // Not heard here, but the block passes for it as well: it
                // reaches its target gain, so a fade-out asked of it ends
                // with this block instead of leaving it stopping for good.
                source->currentGain = source->targetGain;
                continue;
            }
            if (!source->bus) source->bus = mixer->mainBus;
            float* dst = source->bus->buffer.data;
            const ALbuffer* buffer = source->current;
            if (!buffer) continue;
            const int32_t a = FormatChannels(buffer->format);
            const int32_t q = FormatBytesPerSample(buffer->format);

            // A sound asked for during the last frame starts at the offset it
            // was asked for, measured from the end of the previous block
            // (mixed at the caller's pace, a sound starts with the block).
            uint32_t w = n;
            source->startFrames = 0;
            if (source->playPosition == 0 && clock > 0 && !Zbal_CallerPacedMixing()) {
                const int64_t k = static_cast<int64_t>(static_cast<double>(source->startTime - clock) / 1e9 *
                                                       buffer->frequency);
                if (k > 0 && k < static_cast<int64_t>(n)) {
                    dst += k * c;
                    w = n - static_cast<uint32_t>(k);
                    source->startFrames = static_cast<int32_t>(w);
                }
            }

            const bool first = source->firstBlock;
            if (first) {
                source->currentGain = source->targetGain;
                CalcSourceGains(source, context, device, source->targetGain, &source->lastGains, pan);
                source->firstBlock = false;
            }
            SourceGains gains;
            CalcSourceGains(source, context, device, source->targetGain, &gains, pan);
            // Set before the kernel test, so a source without a kernel still
            // advances (silently) and finishes.
            source->pitchFactor = gains.pitchFactor;
            const MixKernel kernel = Mixer_FindKernel(a, q);
            if (!kernel) {
                Audio_Log(kAudioLogError, "no mixing function for %d source channels %d source bytes\n", a, q);
                source->currentGain = source->targetGain;  // silent, but a fade-out still ends
                continue;
            }
            const uint32_t produced = kernel(mixer->scratch.data, w, source, SourceStep(source, buffer, device));
            MixChannels(device, a, mixer->scratch.data, c, dst, pan ? source->lastGains.gains : gains.gains,
                        gains.gains, first ? 0 : static_cast<int32_t>(w), 0,
                        static_cast<int32_t>(std::min(w, produced)));
            source->lastGains = gains;
            source->currentGain = source->targetGain;
        }
    }

    // The scratch buffer becomes the output block.
    AudioBuffer& out = mixer->scratch;
    out.Resize(c, static_cast<int32_t>(n));
    const size_t count = static_cast<size_t>(c) * n;
    AudioBus* main = mixer->mainBus;
    for (AudioBus* bus : mixer->buses) {
        if (!bus->emitters.empty()) ProcessBus(bus, c, static_cast<int32_t>(n));
        AddInto(main->buffer.data, bus->buffer.data, count);
    }
    ProcessBus(main, c, static_cast<int32_t>(n));
    AddInto(out.data, main->buffer.data, count);

    if (DecoderEngine_IsDebugMode()) DecoderEngine_CaptureDebugSignal(out.data, c, static_cast<int32_t>(n));
    WriteDestination(destination, out.data, count, s);
    MarkMixClock(NowNanoseconds(), n, device->frequency);
}

void AdvanceSources(ALCdevice_struct* device, uint32_t n) {
    ALCcontext_struct* context = zbalGetCurrentContext();
    if (!context) return;
    std::vector<uint32_t> finished;
    {
        AudioMutexHold hold(&context->lock);
        for (ALsource* source : context->sources) {
            if (source->state == kZbalStopping) {
                // Its fade block has been mixed.
                if (source->currentGain == 0.0f) StopSourceNow(context, source);
                continue;
            }
            if (source->state != kZbalPlaying || !source->current) continue;
            const uint32_t frames = source->startFrames > 0 ? static_cast<uint32_t>(source->startFrames) : n;
            const uint64_t a = static_cast<uint64_t>(frames) * SourceStep(source, source->current, device) +
                               source->fraction;
            const uint64_t advance = a >> kFractionBits;
            source->fraction = static_cast<uint32_t>(a & kFractionMask);
            uint64_t position = source->playPosition + advance;
            bool stopped = false;
            for (;;) {
                const ALbuffer* buffer = source->current;
                if (source->looping && buffer->loopEnd > buffer->loopStart && position >= buffer->loopEnd &&
                    position - advance < buffer->loopEnd) {
                    position = (position - buffer->loopEnd) % BufferLoopLength(buffer) + buffer->loopStart;
                    continue;
                }
                if (position < buffer->length) break;
                if (source->sourceType == kZbalStreaming) {
                    position -= buffer->length;
                    source->current = buffer->queueNext;
                    if (!source->current) {
                        StopSourceNow(context, source);
                        stopped = true;
                        break;
                    }
                    ++source->processed;
                    UnqueueProcessedBuffers(context, source);
                    continue;
                }
                StopSourceNow(context, source);
                stopped = true;
                break;
            }
            if (!stopped) source->playPosition = static_cast<uint32_t>(position);
        }
        finished.swap(context->finished);
    }
    // Handed over outside the context lock: the tracker's lock is never taken
    // while another is held.
    if (!finished.empty()) PlaybackEndTracker_AddFinished(&finished);
}
