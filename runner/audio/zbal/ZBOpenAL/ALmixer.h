// The software mixer. An output device's mixing thread asks MixSources for a
// block of n frames, then tells AdvanceSources that those frames were used.
// Inside the mixer samples are 32-bit float, interleaved, nominally -1..1 and
// unclipped until the output conversion. Positions are a frame index plus a
// 14-bit fraction (16384 per frame).
#pragma once

#include <stdint.h>

struct ALCdevice_struct;
struct ALsource;
struct ALbuffer;
struct SourceGains;

// Resamples every audible source of the current context to the device rate,
// spreads it over the output channels, adds it into its bus, runs the buses'
// effect chains, sums them and writes the device format into destination.
// Without a context or a mixer the destination is left as it was.
void MixSources(ALCdevice_struct* device, void* destination, uint32_t frames, bool pan);
// The post-mix step: positions move on by the frames each source contributed;
// loops wrap, queued buffers are passed, fades and ends stop their sources,
// and finished sources go to the playback-end tracker.
void AdvanceSources(ALCdevice_struct* device, uint32_t frames);
// Waits until at least frames are due at frequency since the due clock and
// returns how many more than frames are due (a new device's catch-up).
int64_t FramesDueSinceMix(uint32_t frames, uint32_t frequency);
void MarkMixClock(int64_t time, uint32_t frames, uint32_t frequency);
int64_t NowNanoseconds();
// The engine tick sets it to now while it is still 0.
void Mixer_StartClockIfUnset(int64_t now);
// Clears the clocks (the library's end; tests that need a fresh clock).
void Mixer_ResetClocks();

// Adds e frames of a source (a channels, interleaved in src) into dst (b
// channels), from frame d, ramping each channel's gain from last to new over r frames.
void MixChannels(const ALCdevice_struct* device, int32_t a, const float* src, int32_t b, float* dst,
                 const float* last, const float* next, int32_t r, int32_t d, int32_t e);
float ChannelMixCoefficient(const ALCdevice_struct* device, int32_t a, int32_t b, int32_t j, int32_t k);
// The fixed-point step of a source over its buffer on the device.
uint32_t SourceStep(const ALsource* source, const ALbuffer* buffer, const ALCdevice_struct* device);
// The resampling kernel of the buffer's layout: writes up to w frames into dst
// and returns how many count (fewer when the data ends). Null when the layout
// has none.
typedef uint32_t (*MixKernel)(float* dst, uint32_t w, const ALsource* source, uint32_t step);
MixKernel Mixer_FindKernel(int32_t channels, int32_t bytesPerSample);
