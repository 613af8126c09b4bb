// Records of the device layer: buffers, sources, their per-block gains and the
// device context that holds them. The mixer and the upper layer's tests read
// these directly; everything else goes through AL.h.
#pragma once

#include <stdint.h>

#include <deque>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "runner/audio/zbal/AudioFormat.h"
#include "runner/audio/zbal/AudioPlatform.h"

struct AudioBus;
class BufferQueue;
struct ALCdevice_struct;

// Most output channels a device has (7.1 plus one spare speaker id).
constexpr int32_t kMaxSpeakers = 9;
// One frame in the 14-bit fixed-point fraction of a play position.
constexpr int32_t kFractionOne = 16384;
constexpr int32_t kFractionBits = 14;
constexpr uint32_t kFractionMask = kFractionOne - 1;

struct ALbuffer {
    ALbuffer* queueNext = nullptr;  // in the queue of the source that holds it (at most one)
    ALbuffer* queuePrev = nullptr;
    const uint8_t* data = nullptr;  // interleaved frames; owned only with ownsData
    int32_t size = 0;               // bytes
    int32_t format = 0;
    int32_t frequency = 0;          // frames per second
    uint32_t loopStart = 0;         // frame indices; a new fill loops the whole buffer
    uint32_t loopEnd = 0;
    uint32_t length = 0;            // size / frame size
    bool ownsData = false;          // deleting the buffer frees data through the allocator table
    bool queued = false;            // in some source's queue
    uint32_t name = 0;              // from 1, never reused
    std::string label;              // for debug listings
    const std::vector<ChunkSection>* sections = nullptr;  // of the chunk whose memory it plays, or none
};

// Per-block output-channel gains and the doppler pitch factor of a source.
struct SourceGains {
    float gains[kMaxSpeakers] = {};
    float pitchFactor = 0.0f;
};

struct ALsource {
    ALbuffer* queueHead = nullptr;  // queued buffers in play order
    ALbuffer* queueTail = nullptr;
    BufferQueue* stream = nullptr;  // decoder-fed; the source holds one reference
    int32_t queued = 0;
    int32_t processed = 0;
    bool notify = false;            // record names of processed buffers for the upper layer
    uint32_t listenerMask = 1;      // mixed into a device only when sharing a bit with its mask
    uint32_t name = 0;
    int32_t state = 0x1011;         // initial
    int32_t pendingState = 0;       // the state to enter when pending ends
    bool firstBlock = false;        // start at the target gain without a ramp
    bool direct = false;            // not spatialised: equal gain everywhere, pitch factor 1
    SourceGains lastGains;          // applied in the previous block
    int64_t startTime = 0;          // the tick time at play, nanoseconds
    int32_t startFrames = 0;        // frames written in the block it started in, when it started inside it
    float pitch = 1.0f;
    float currentGain = 1.0f;       // reached at the end of the last mixed block
    float targetGain = 1.0f;
    float coneOuterGain = 0.0f;
    float minGain = 0.0f;
    float maxGain = 1.0f;           // kept and reported, not applied
    float coneInnerAngle = 360.0f;  // degrees
    float coneOuterAngle = 360.0f;
    float referenceDistance = 1.0f;
    float maxDistance = 3.4028235e38f;
    float rolloffFactor = 1.0f;
    float position[3] = {};
    float velocity[3] = {};
    float direction[3] = {};
    bool relative = false;          // position, velocity and direction in listener space
    bool looping = false;
    int32_t distanceModel = 0xD002; // inverse distance clamped
    uint32_t playPosition = 0;      // frame in the current buffer
    uint32_t fraction = 0;          // 14-bit fraction of a frame
    float dopplerFactor = 1.0f;
    ALbuffer* current = nullptr;    // being played
    int32_t sourceType = 0x1030;    // undetermined
    float pitchFactor = 0.0f;       // doppler factor of the last computed gains
    AudioBus* bus = nullptr;        // none: the main bus, stored here on first mix
    ALsource* linkLeader = nullptr;
    std::vector<ALsource*> linkFollowers;
    int32_t playingIndex = -1;      // position in the context's playing set, -1 when not in it
};

struct ALCcontext_struct {
    int32_t error = 0;              // the last error stored in this context
    float listenerPosition[3] = {0, 0, 0};
    float listenerVelocity[3] = {0, 0, 0};
    float listenerUp[3] = {0, 1, 0};
    float listenerAt[3] = {0, 0, -1};
    float listenerGain = 1.0f;
    float dopplerFactor = 1.0f;
    float dopplerVelocity = 1.0f;
    float speedOfSound = 343.3f;
    uint32_t playListenerMask = 1;  // copied into a source by play
    AudioMutex lock;                // re-entrant; after the mixer's lock when both are taken
    std::vector<ALsource*> sources;  // creation order
    std::unordered_map<uint32_t, ALsource*> sourcesByName;
    uint32_t nextSourceName = 1;
    std::vector<ALsource*> freeSources;  // deleted records for reuse, newest last
    std::vector<ALsource*> playing;      // exactly the playing and stopping sources
    std::vector<uint32_t> finished;      // stopped since the last post-mix step
    std::unordered_map<uint32_t, std::deque<uint32_t>> processedNames;  // source name -> buffer names
    std::map<uint32_t, ALbuffer*> buffers;  // by name, so oldest first
    uint32_t nextBufferName = 1;
    ALCdevice_struct* device = nullptr;
};

// Context operations shared with the mixer (the caller holds the context lock).
void Zbal_SetError(ALCcontext_struct* context, int32_t code);
ALsource* Zbal_FindSource(ALCcontext_struct* context, uint32_t name);
ALbuffer* Zbal_FindBuffer(ALCcontext_struct* context, uint32_t name);
void Zbal_AddPlaying(ALCcontext_struct* context, ALsource* source);
void Zbal_RemovePlaying(ALCcontext_struct* context, ALsource* source);

// Every source routed to the bus from is routed to the bus to instead (a bus
// being destroyed; takes the context lock).
void Zbal_ReplaceBus(AudioBus* from, AudioBus* to);

// Source operations used by the mixer.
void StopSourceNow(ALCcontext_struct* context, ALsource* source);
void UnqueueProcessedBuffers(ALCcontext_struct* context, ALsource* source);
void BufferNewData(ALCcontext_struct* context, ALsource* source);
int32_t FillBuffer(ALbuffer* buffer, const void* data, int32_t size, int32_t frequency, int32_t format);
void BufferSetLoopStart(ALbuffer* buffer, float seconds);
void BufferSetLoopEnd(ALbuffer* buffer, float seconds);
uint32_t BufferLoopLength(const ALbuffer* buffer);
float GetSecondsOffset(const ALsource* source);

// Spatialisation: the gains of each output channel and the doppler pitch
// factor for a source at gain g.
void CalcSourceGains(const ALsource* source, const ALCcontext_struct* context, const ALCdevice_struct* device, float g,
                     SourceGains* out, bool pan);
// The panning table row of a direction given by its forward and rightward components.
int32_t PanTableRow(float forward, float rightward);
