// Device-layer sources and buffers: a buffer is a block of interleaved PCM
// frames with a format, a frequency and loop points; a source is a playing
// position over one buffer or a queue of buffers, with a state machine,
// spatial parameters and routing. Every operation holds the context lock.
#include <math.h>
#include <string.h>

#include <algorithm>

#include "runner/audio/zbal/AudioMain.h"
#include "runner/audio/zbal/BufferQueue.h"
#include "runner/audio/zbal/ZBOpenAL/AL.h"
#include "runner/audio/zbal/ZBOpenAL/ALtypes.h"

namespace {

// Runs body with the current context locked; nothing without a context.
template <typename Body>
void WithContext(Body body) {
    ALCcontext_struct* context = zbalGetCurrentContext();
    if (!context) return;
    // The lock has to be re-entrant: MixSources holds it while calling BufferNewData, which takes
    // it again for each chunk. A plain mutex would deadlock there.
    AudioMutexHold hold(&context->lock);
    body(context);
}

// NaN fails both comparisons, so it is refused like a value outside 0..1.
bool InUnitRange(float x) { return x >= 0.0f && x <= 1.0f; }

// The links live in the buffer itself, so callers test queued first. source->current is left
// alone; the caller points it at queueHead when it was null.
void AppendToQueue(ALsource* source, ALbuffer* buffer) {
    buffer->queueNext = nullptr;
    buffer->queuePrev = source->queueTail;
    if (source->queueTail) source->queueTail->queueNext = buffer;
    else source->queueHead = buffer;
    source->queueTail = buffer;
    buffer->queued = true;
    ++source->queued;
}

// remove shifts the remaining followers down and erase drops the tail, so their order is kept and
// an absent follower changes nothing.
void RemoveFollower(ALsource* leader, ALsource* follower) {
    auto& set = leader->linkFollowers;
    set.erase(std::remove(set.begin(), set.end(), follower), set.end());
}

// A fresh start goes through pending, because a source may have no data yet, while a paused one
// resumes at its kept playPosition. Calls on a playing or stopping source change nothing, so a
// fade that has begun cannot be cancelled by playing again.
void Play(ALCcontext_struct* context, ALsource* source) {
    switch (source->state) {
        case kZbalInitial:
        case kZbalStopped:
        case kZbalPaused:
            source->listenerMask = context->playListenerMask;
            // MixSources compares this with the end of the previous block to place the first frame
            // inside the next one, and only while playPosition is 0.
            source->startTime = Audio_GetTickTime();
            // Makes the next mixed block take the target gain at once instead of ramping from the
            // gains left by an earlier playback.
            source->firstBlock = true;
            source->startFrames = 0;
            if (source->state == kZbalPaused) {
                source->state = kZbalPlaying;
                Zbal_AddPlaying(context, source);
            } else {
                // Started by BufferNewData once there is data to play.
                source->state = kZbalPending;
                source->pendingState = kZbalPlaying;
            }
            break;
        case kZbalPending:
            // Undoes a Pause made while waiting for data: the source will start playing, not
            // paused, when BufferNewData releases it.
            source->pendingState = kZbalPlaying;
            break;
        default:
            break;
    }
}

// A playing source keeps playPosition and fraction for the resume. A pending one only changes
// where it will land, so when its data arrives it becomes paused and is not added to the playing
// list.
void Pause(ALCcontext_struct* context, ALsource* source) {
    Zbal_RemovePlaying(context, source);
    if (source->state == kZbalPlaying) source->state = kZbalPaused;
    else if (source->state == kZbalPending) source->pendingState = kZbalPaused;
}

// An audible source cannot end at once without a click, so this may only begin the stop; *stopped
// tells which happened. In the initial, stopped and stopping states *stopped is not written, so
// the caller must give it a value beforehand.
void Stop(ALCcontext_struct* context, ALsource* source, bool* stopped) {
    switch (source->state) {
        case kZbalPlaying:
            if (source->currentGain != 0.0f) {
                // Ramped to 0 by the next block, stopped by the post-mix step after it.
                source->state = kZbalStopping;
                // With a current gain of 0.8, the next block ramps from 0.8 to 0 and sets
                // currentGain to 0, which AdvanceSources takes as the sign to finish. targetGain
                // is still 0 afterwards, so a gain must be set before the source can be heard
                // again.
                source->targetGain = 0.0f;
                if (stopped) *stopped = false;
                break;
            }
            // A playing source whose current gain is already 0 has nothing to fade.
            [[fallthrough]];
        case kZbalPaused:
        case kZbalPending:
            StopSourceNow(context, source);
            if (stopped) *stopped = true;
            break;
        default:
            break;
    }
}

// Ends the source without a fade, also one whose fade is under way. Initial and stopped sources
// are left out so that their names do not enter context->finished again.
void ForceStop(ALCcontext_struct* context, ALsource* source) {
    Zbal_RemovePlaying(context, source);
    switch (source->state) {
        case kZbalPlaying:
        case kZbalPaused:
        case kZbalPending:
        case kZbalStopping:
            StopSourceNow(context, source);
            break;
        default:
            break;
    }
}

// The leader and every follower take their pending state, once all of them
// are pending with data.
void StartLinkedSources(ALCcontext_struct* context, ALsource* leader) {
    // If the leader and one of two followers have data but the other has none, nothing starts. The
    // test is repeated as BufferNewData visits the followers on later blocks, which keeps the
    // group aligned.
    if (leader->state != kZbalPending || !leader->current) return;
    for (ALsource* follower : leader->linkFollowers)
        if (follower->state != kZbalPending || !follower->current) return;
    // pendingState may be paused as well as playing; a member that lands in paused stays out of
    // the playing list until Play.
    auto start = [context](ALsource* source) {
        source->state = source->pendingState;
        source->pendingState = 0;
        if (source->state == kZbalPlaying) Zbal_AddPlaying(context, source);
    };
    start(leader);
    for (ALsource* follower : leader->linkFollowers) start(follower);
}

// Points a decoded chunk's device buffer at the chunk's memory.
void AttachDecodedData(ALCcontext_struct* context, DecodedChunk* chunk) {
    AudioMutexHold hold(&context->lock);
    ALbuffer* buffer = chunk->DeviceBuffer() > 0 ? Zbal_FindBuffer(context, chunk->DeviceBuffer()) : nullptr;
    // The size is held as int32_t further on, so a chunk above INT32_MAX bytes is refused before
    // the narrowing cast.
    if (!buffer || chunk->Filled() <= 0 || chunk->Filled() > INT32_MAX) return Zbal_SetError(context, kZbalInvalidValue);
    if (!FormatIsBufferFormat(chunk->Format())) return Zbal_SetError(context, kZbalInvalidEnum);
    // No samples are copied: the buffer reads the chunk's memory, so the chunk may be reused only
    // after UnqueueProcessedBuffers has given it back.
    int32_t error = FillBuffer(buffer, chunk->Data(), static_cast<int32_t>(chunk->Filled()), chunk->Frequency(),
                               chunk->Format());
    if (error) return Zbal_SetError(context, error);
    // Borrowed from the chunk like the samples. GetSecondsOffset uses it to turn a position in the
    // chunk into a position in the stream.
    buffer->sections = &chunk->Sections();
}

}  // namespace

// ---- operations shared with the mixer ----

int32_t FillBuffer(ALbuffer* buffer, const void* data, int32_t size, int32_t frequency, int32_t format) {
    // Sizes must be whole frames: 16-bit stereo has 4 bytes a frame, so 4096 bytes give 1024
    // frames and 4098 are refused with the buffer unchanged.
    int32_t frameSize = FormatChannels(format) * FormatBytesPerSample(format);
    if (frameSize <= 0 || size % frameSize != 0) return kZbalInvalidValue;
    // Only the pointer is stored. The memory must outlive its use by the buffer.
    buffer->data = static_cast<const uint8_t*>(data);
    buffer->size = size;
    buffer->format = format;
    buffer->frequency = frequency;
    buffer->length = static_cast<uint32_t>(size / frameSize);
    // New data resets the loop to the whole buffer, so loop points have to be set after filling,
    // not before.
    buffer->loopEnd = buffer->length;
    buffer->loopStart = 0;
    return kZbalNoError;
}

// The start is kept at least one frame before the end, so the loop length never becomes 0 here for
// a filled buffer. With a loop end of 48000 at 48000 Hz, 2 seconds gives frame 96000 and is cut to
// 47999.
void BufferSetLoopStart(ALbuffer* buffer, float seconds) {
    uint32_t end = buffer->loopEnd ? buffer->loopEnd : buffer->length;
    uint32_t limit = end >= 2 ? end - 1 : 0;
    uint32_t frame = static_cast<uint32_t>(static_cast<float>(buffer->frequency) * seconds);
    buffer->loopStart = std::min(limit, frame);
}

// The end lands between loopStart + 1 and length, and a time that rounds down to frame 0 means the
// end of the data. With loopStart 12000 in a 48000-frame buffer at 48000 Hz, 0.125 seconds gives
// frame 6000, which is raised to 12001. Set the start first, since the end is fitted to it.
void BufferSetLoopEnd(ALbuffer* buffer, float seconds) {
    uint32_t frame = static_cast<uint32_t>(static_cast<float>(buffer->frequency) * seconds);
    if (frame == 0) {
        buffer->loopEnd = buffer->length;
        return;
    }
    buffer->loopEnd = std::min(buffer->length, std::max(frame, std::min(buffer->length, buffer->loopStart + 1)));
}

// The mixer divides by this when it wraps a position, and checks loopEnd > loopStart beforehand to
// keep the divisor above 0.
uint32_t BufferLoopLength(const ALbuffer* buffer) { return buffer->loopEnd - buffer->loopStart; }

float GetSecondsOffset(const ALsource* source) {
    const ALbuffer* buffer = source->current;
    if (!buffer || buffer->frequency <= 0) return 0.0f;
    // A stopping source already reads 0 although its last block may still be heard. A pending one
    // is not excluded, so an offset set before the start can be read back.
    if (source->state == kZbalInitial || source->state == kZbalStopped || source->state == kZbalStopping) return 0.0f;
    float frequency = static_cast<float>(buffer->frequency);
    // One chunk can hold pieces from different places in the stream. With sections starting at
    // chunk frames 0 and 6000, the second at stream frame 0, position 7000 is stream frame 1000,
    // about 0.021 s at 48000 Hz.
    if (source->sourceType != kZbalStatic && buffer->sections && !buffer->sections->empty()) {
        const ChunkSection* section = &buffer->sections->front();
        // The last section that starts at or before the position wins, which relies on sections
        // being in ascending chunkFrame order.
        for (const ChunkSection& s : *buffer->sections)
            if (s.chunkFrame <= static_cast<int64_t>(source->playPosition)) section = &s;
        return static_cast<float>(section->streamFrame + source->playPosition - section->chunkFrame) / frequency;
    }
    return static_cast<float>(source->playPosition) / frequency;
}

// Takes the first processed buffers off the queue head and hands their chunks back to the stream.
// Since this clears queueNext, AdvanceSources moves current on to the next buffer before it raises
// processed and calls here.
void UnqueueProcessedBuffers(ALCcontext_struct* context, ALsource* source) {
    while (source->processed > 0 && source->queueHead) {
        ALbuffer* buffer = source->queueHead;
        source->queueHead = buffer->queueNext;
        if (source->queueHead) source->queueHead->queuePrev = nullptr;
        else source->queueTail = nullptr;
        buffer->queueNext = buffer->queuePrev = nullptr;
        // Cleared before the chunk goes back to the stream: BufferNewData skips a buffer still
        // marked queued, so a refilled chunk would otherwise never be heard.
        buffer->queued = false;
        // Reached when the whole queue is drained, as on a stop or an invalidation. The next
        // buffer to be queued then becomes current.
        if (source->current == buffer) source->current = nullptr;
        --source->queued;
        --source->processed;
        if (source->stream) source->stream->ReturnByBuffer(static_cast<int32_t>(buffer->name));
        // Names are collected only for sources that asked for it through kZbalNotify.
        if (source->notify) context->processedNames[source->name].push_back(buffer->name);
    }
    // The queue may have run out before the count did; a remainder would take off buffers queued
    // later, before they were played.
    source->processed = 0;
}

// Resets the source for reuse and reports its name as finished. The caller holds the context lock
// and must not be iterating context->playing, which this edits; AdvanceSources walks
// context->sources for that reason.
void StopSourceNow(ALCcontext_struct* context, ALsource* source) {
    if (source->sourceType == kZbalStreaming) {
        // Counting the whole queue as processed makes the next call drain it. This comes before
        // the stream is released, because the chunks are returned through source->stream.
        source->processed = source->queued;
        UnqueueProcessedBuffers(context, source);
        if (source->stream) {
            source->stream->Release();
            source->stream = nullptr;
        }
    } else {
        source->current = nullptr;
    }
    source->state = kZbalStopped;
    source->pendingState = 0;
    source->playPosition = 0;
    source->fraction = 0;
    source->sourceType = kZbalUndetermined;
    // A source without a bus is put on the main bus when it is next mixed, so routing has to be
    // set again for each playback.
    source->bus = nullptr;
    source->linkLeader = nullptr;
    for (ALsource* follower : source->linkFollowers) follower->linkLeader = nullptr;
    source->linkFollowers.clear();
    Zbal_RemovePlaying(context, source);
    // AdvanceSources swaps this list out under the lock and passes the names to the playback-end
    // tracker after unlocking.
    context->finished.push_back(source->name);
}

// MixSources calls this at the start of a block for sources that are neither initial nor stopped.
// It moves the decoded chunks that are ready into the queue, then releases a pending source that
// now has data, so the source can be heard in that same block.
void BufferNewData(ALCcontext_struct* context, ALsource* source) {
    while (source->stream) {
        DecodedChunk* chunk = source->stream->TakeFilled();
        if (!chunk) break;
        AttachDecodedData(context, chunk);
        Audio_CheckDeviceError("Buffering data", "ZBOpenAL/ALsource", "BufferNewData", 1);
        {
            AudioMutexHold hold(&context->lock);
            ALbuffer* buffer = chunk->DeviceBuffer() > 0 ? Zbal_FindBuffer(context, chunk->DeviceBuffer()) : nullptr;
            if (buffer && !buffer->queued) AppendToQueue(source, buffer);
            // Sets only a missing current, so chunks arriving during playback line up behind the
            // one being played.
            if (!source->current) source->current = source->queueHead;
        }
        Audio_CheckDeviceError("Queueing buffer", "ZBOpenAL/ALsource", "BufferNewData", 2);
    }
    // An unlinked source starts by itself. In a linked group only a follower triggers the start,
    // so a leader that gets its data after its followers were visited waits for the next block.
    if (!source->linkLeader && source->linkFollowers.empty()) {
        if (source->state == kZbalPending && source->current) {
            source->state = source->pendingState;
            source->pendingState = 0;
            if (source->state == kZbalPlaying) Zbal_AddPlaying(context, source);
        }
    } else if (source->state == kZbalPending && source->current && source->linkLeader) {
        StartLinkedSources(context, source->linkLeader);
    }
}

void Zbal_ReplaceBus(AudioBus* from, AudioBus* to) {
    WithContext([&](ALCcontext_struct* context) {
        for (ALsource* source : context->sources)
            if (source->bus == from) source->bus = to;
        // Parked records keep their settings, the bus pointer included, and would bring the old
        // bus back when reused.
        for (ALsource* source : context->freeSources)
            if (source->bus == from) source->bus = to;
    });
}

// ---- sources ----

void zbalGenSources(int32_t n, uint32_t* names) {
    WithContext([&](ALCcontext_struct* context) {
        for (int32_t i = 0; i < n; ++i) {
            ALsource* source;
            if (!context->freeSources.empty()) {
                // A parked record keeps its name and every setting.
                source = context->freeSources.back();
                context->freeSources.pop_back();
            } else {
                source = Audio_New<ALsource>();
                source->name = context->nextSourceName++;
            }
            context->sources.push_back(source);
            context->sourcesByName[source->name] = source;
            if (names) names[i] = source->name;
        }
    });
}

// Records are parked rather than freed, and the last one parked is the first handed out. Deleting
// source 7 and then generating one source yields 7 again, so a caller must drop a name once it has
// deleted it.
void zbalDeleteSources(int32_t n, const uint32_t* names) {
    WithContext([&](ALCcontext_struct* context) {
        for (int32_t i = 0; i < n; ++i) {
            ALsource* source = Zbal_FindSource(context, names[i]);
            if (!source) continue;
            context->sourcesByName.erase(source->name);
            context->sources.erase(std::find(context->sources.begin(), context->sources.end(), source));
            context->freeSources.push_back(source);
        }
    });
}

void zbalSourcef(uint32_t name, int32_t code, float value) {
    WithContext([&](ALCcontext_struct* context) {
        ALsource* source = Zbal_FindSource(context, name);
        if (!source) return;
        // The range tests are written so that NaN fails them; a refused value leaves the field as
        // it was.
        auto set = [&](float* field, bool ok) {
            if (!ok) return Zbal_SetError(context, kZbalInvalidValue);
            *field = value;
        };
        switch (code) {
            case kZbalConeInnerAngle: return set(&source->coneInnerAngle, value >= 0.0f && value <= 360.0f);
            case kZbalConeOuterAngle: return set(&source->coneOuterAngle, value >= 0.0f && value <= 360.0f);
            case kZbalPitch: return set(&source->pitch, value >= 0.0f);
            case kZbalGain:
                if (!(value >= 0.0f)) return Zbal_SetError(context, kZbalInvalidValue);
                // Sets the target only; the next block ramps to it. During a stop it is ignored,
                // because AdvanceSources waits for a current gain of exactly 0 and a new target
                // would keep the source alive.
                if (source->state != kZbalStopping) source->targetGain = value;
                return;
            case kZbalMinGain: return set(&source->minGain, InUnitRange(value));
            case kZbalMaxGain: return set(&source->maxGain, InUnitRange(value));
            case kZbalReferenceDistance: return set(&source->referenceDistance, value >= 0.0f);
            case kZbalRolloffFactor: return set(&source->rolloffFactor, value >= 0.0f);
            case kZbalConeOuterGain: return set(&source->coneOuterGain, InUnitRange(value));
            case kZbalMaxDistance: return set(&source->maxDistance, value >= 0.0f);
            case kZbalDopplerFactor: return set(&source->dopplerFactor, InUnitRange(value));
            case kZbalSecOffset:
            case kZbalSampleOffset:
            case kZbalByteOffset: {
                if (!(value >= 0.0f)) return Zbal_SetError(context, kZbalInvalidValue);
                ALbuffer* buffer = source->current;
                // An offset needs a buffer to be measured against, so attach one first. A byte
                // offset is accepted but has no effect.
                if (!buffer || code == kZbalByteOffset) return;
                // At 48000 Hz, 1.5 seconds is frame 72000. In a 48000-frame buffer that becomes
                // 48000, the end, and a playing static source is stopped by the next post-mix
                // step.
                float frames = code == kZbalSecOffset ? static_cast<float>(buffer->frequency) * value : value;
                // Compared before converting, so a huge offset cannot overflow.
                source->playPosition = frames >= static_cast<float>(buffer->length)
                                           ? buffer->length
                                           : static_cast<uint32_t>(frames);
                return;
            }
            default:
                return Zbal_SetError(context, kZbalInvalidEnum);
        }
    });
}

void zbalSourcei(uint32_t name, int32_t code, int32_t value) {
    WithContext([&](ALCcontext_struct* context) {
        ALsource* source = Zbal_FindSource(context, name);
        if (!source) return;
        // Flags accept exactly 0 or 1, unlike kZbalDirect, where a nonzero value counts as true.
        auto setFlag = [&](bool* field) {
            if (value != 0 && value != 1) return Zbal_SetError(context, kZbalInvalidValue);
            *field = value == 1;
        };
        switch (code) {
            case kZbalSourceRelative: return setFlag(&source->relative);
            case kZbalLooping: return setFlag(&source->looping);
            case kZbalNotify: return setFlag(&source->notify);
            case kZbalDirect: source->direct = value != 0; return;
            case kZbalDistanceModel: source->distanceModel = value; return;
            case kZbalSourceType:
                if (value != kZbalStatic && value != kZbalStreaming && value != kZbalUndetermined)
                    return Zbal_SetError(context, kZbalInvalidValue);
                source->sourceType = value;
                return;
            case kZbalBuffer: {
                // Swapping the buffer under a source in use would leave its position and queue
                // describing other data, so it must be stopped first.
                if (source->state != kZbalInitial && source->state != kZbalStopped)
                    return Zbal_SetError(context, kZbalInvalidValue);
                source->playPosition = 0;
                if (value == 0) {
                    source->current = nullptr;
                    source->processed = 0;
                    return;
                }
                source->current = Zbal_FindBuffer(context, static_cast<uint32_t>(value));
                if (!source->current) source->processed = 0;
                return;
            }
            case kZbalLinkLeader: {
                ALsource* leader = Zbal_FindSource(context, static_cast<uint32_t>(value));
                if (!leader) return Zbal_SetError(context, kZbalInvalidValue);
                // Leaving the old leader first keeps the source in one follower list, and linking
                // twice to the same leader adds no duplicate.
                if (source->linkLeader) RemoveFollower(source->linkLeader, source);
                // Naming the source itself as its leader is the way to unlink it.
                if (leader == source) {
                    source->linkLeader = nullptr;
                } else {
                    source->linkLeader = leader;
                    leader->linkFollowers.push_back(source);
                }
                return;
            }
            default:
                return Zbal_SetError(context, kZbalInvalidEnum);
        }
    });
}

void zbalSource3f(uint32_t name, int32_t code, float x, float y, float z) {
    WithContext([&](ALCcontext_struct* context) {
        ALsource* source = Zbal_FindSource(context, name);
        if (!source) return;
        float* field;
        // The code is resolved to a field before anything is written, so an unknown one changes no
        // vector.
        if (code == kZbalPosition) field = source->position;
        else if (code == kZbalDirection) field = source->direction;
        else if (code == kZbalVelocity) field = source->velocity;
        else return Zbal_SetError(context, kZbalInvalidEnum);
        field[0] = x;
        field[1] = y;
        field[2] = z;
    });
}

namespace {

// The parameters both gets answer; false when the code is not one of them.
bool GetFloatParameter(const ALsource* source, int32_t code, float* out) {
    switch (code) {
        case kZbalConeInnerAngle: *out = source->coneInnerAngle; return true;
        case kZbalConeOuterAngle: *out = source->coneOuterAngle; return true;
        case kZbalReferenceDistance: *out = source->referenceDistance; return true;
        case kZbalRolloffFactor: *out = source->rolloffFactor; return true;
        case kZbalMaxDistance: *out = source->maxDistance; return true;
        case kZbalDopplerFactor: *out = source->dopplerFactor; return true;
        case kZbalSecOffset: *out = GetSecondsOffset(source); return true;
        // A frame within the current buffer, not within the stream: for a queued source it drops
        // back when the next buffer begins, while kZbalSecOffset follows the stream through the
        // sections.
        case kZbalSampleOffset:
            *out = source->state == kZbalPlaying || source->state == kZbalPaused
                       ? static_cast<float>(source->playPosition)
                       : 0.0f;
            return true;
        case kZbalByteOffset: *out = 0.0f; return true;
        default: return false;
    }
}

}  // namespace

void zbalGetSourcef(uint32_t name, int32_t code, float* out) {
    WithContext([&](ALCcontext_struct* context) {
        if (!out) return Zbal_SetError(context, kZbalInvalidValue);
        ALsource* source = Zbal_FindSource(context, name);
        if (!source) return Zbal_SetError(context, kZbalInvalidName);
        if (GetFloatParameter(source, code, out)) return;
        switch (code) {
            case kZbalPitch: *out = source->pitch; return;
            // The gain reached by the last mixed block. Read straight after zbalSourcef, it still
            // gives the old value.
            case kZbalGain: *out = source->currentGain; return;
            case kZbalMinGain: *out = source->minGain; return;
            case kZbalMaxGain: *out = source->maxGain; return;
            case kZbalConeOuterGain: *out = source->coneOuterGain; return;
            default: return Zbal_SetError(context, kZbalInvalidEnum);
        }
    });
}

void zbalGetSourcei(uint32_t name, int32_t code, int32_t* out) {
    WithContext([&](ALCcontext_struct* context) {
        if (!out) return Zbal_SetError(context, kZbalInvalidValue);
        ALsource* source = Zbal_FindSource(context, name);
        if (!source) return Zbal_SetError(context, kZbalInvalidName);
        float value;
        // The fraction is dropped, so an offset of 1.9 seconds reads as 1.
        if (GetFloatParameter(source, code, &value)) {
            *out = static_cast<int32_t>(value >= 2147483647.0f ? 2147483647.0f : value);
            return;
        }
        switch (code) {
            case kZbalSourceRelative: *out = source->relative; return;
            case kZbalLooping: *out = source->looping; return;
            // Tells only whether a buffer is attached, not its name.
            case kZbalBuffer: *out = source->current ? 1 : 0; return;
            case kZbalSourceState: *out = source->state; return;
            case kZbalBuffersQueued: *out = source->queued; return;
            case kZbalBuffersProcessed: *out = source->processed; return;
            case kZbalPendingState: *out = source->pendingState; return;
            case kZbalSourceType: *out = source->sourceType; return;
            // -1 stands for no leader.
            case kZbalLinkLeader: *out = source->linkLeader ? static_cast<int32_t>(source->linkLeader->name) : -1; return;
            case kZbalNotify: *out = source->notify; return;
            case kZbalDistanceModel: *out = source->distanceModel; return;
            default: return Zbal_SetError(context, kZbalInvalidEnum);
        }
    });
}

void zbalSourcePlay(uint32_t name) { zbalSourcePlayv(1, &name); }

// The names are handled under one hold of the context lock, which MixSources also holds for its
// pass over the sources. No block can therefore see half of the group started.
void zbalSourcePlayv(int32_t n, const uint32_t* names) {
    WithContext([&](ALCcontext_struct* context) {
        for (int32_t i = 0; i < n; ++i)
            if (ALsource* source = Zbal_FindSource(context, names[i])) Play(context, source);
    });
}

void zbalSourcePause(uint32_t name) { zbalSourcePausev(1, &name); }

void zbalSourcePausev(int32_t n, const uint32_t* names) {
    WithContext([&](ALCcontext_struct* context) {
        for (int32_t i = 0; i < n; ++i)
            if (ALsource* source = Zbal_FindSource(context, names[i])) Pause(context, source);
    });
}

void zbalSourceStop(uint32_t name, bool* stopped) { zbalSourceStopv(1, &name, stopped); }

// stopped, when given, runs parallel to names and needs n entries. Stop may leave an entry
// unwritten, as does an unknown name.
void zbalSourceStopv(int32_t n, const uint32_t* names, bool* stopped) {
    WithContext([&](ALCcontext_struct* context) {
        for (int32_t i = 0; i < n; ++i)
            if (ALsource* source = Zbal_FindSource(context, names[i]))
                Stop(context, source, stopped ? &stopped[i] : nullptr);
    });
}

void zbalSourceForceStop(uint32_t name) { zbalSourceForceStopv(1, &name); }

void zbalSourceForceStopv(int32_t n, const uint32_t* names) {
    WithContext([&](ALCcontext_struct* context) {
        for (int32_t i = 0; i < n; ++i)
            if (ALsource* source = Zbal_FindSource(context, names[i])) ForceStop(context, source);
    });
}

// Throws away what was decoded but not yet played, so playback goes on with whatever the stream
// delivers next. Filled chunks are recycled first, otherwise BufferNewData would queue the stale
// ones again.
void zbalSourceInvalidateBuffers(uint32_t name) {
    WithContext([&](ALCcontext_struct* context) {
        ALsource* source = Zbal_FindSource(context, name);
        if (!source) return Zbal_SetError(context, kZbalInvalidName);
        if (source->stream) source->stream->RecycleFilled();
        source->processed = source->queued;
        UnqueueProcessedBuffers(context, source);
        source->playPosition = 0;
        source->fraction = 0;
        // A playing source waits as pending and plays again once fresh data arrives. One that is
        // already pending keeps its pendingState, since overwriting it would lose whether it was
        // to play or pause.
        if (source->state != kZbalPending) {
            Zbal_RemovePlaying(context, source);
            source->pendingState = source->state;
            source->state = kZbalPending;
        }
    });
}

void zbalSourcePointer(uint32_t name, int32_t code, void* pointer) {
    WithContext([&](ALCcontext_struct* context) {
        ALsource* source = Zbal_FindSource(context, name);
        if (!source) return Zbal_SetError(context, kZbalInvalidName);
        if (code == kZbalSourceBus) {
            // The bus is borrowed without a reference. Before it goes away, Zbal_ReplaceBus has to
            // move its sources elsewhere.
            source->bus = static_cast<AudioBus*>(pointer);
        } else if (code == kZbalSourceStream) {
            // A source holds one stream at a time; StopSourceNow lets go of it.
            if (!pointer || source->stream) return Zbal_SetError(context, kZbalInvalidValue);
            source->stream = static_cast<BufferQueue*>(pointer);
            // This reference is given back by StopSourceNow.
            source->stream->AddRef();
        } else {
            Zbal_SetError(context, kZbalInvalidEnum);
        }
    });
}

// Play overwrites the mask when it starts or resumes a source, so a mask of its own must be set
// after the play call.
void zbalSourceListenerMask(uint32_t name, uint32_t mask) {
    WithContext([&](ALCcontext_struct* context) {
        if (ALsource* source = Zbal_FindSource(context, name)) source->listenerMask = mask;
    });
}

// Loop points belong to the buffer, so sources sharing it share the loop. Without a current buffer
// nothing is set.
void zbalSourceLoopPoint(uint32_t name, int32_t code, float seconds) {
    WithContext([&](ALCcontext_struct* context) {
        if (code != kZbalLoopStartSeconds && code != kZbalLoopEndSeconds)
            return Zbal_SetError(context, kZbalInvalidEnum);
        ALsource* source = Zbal_FindSource(context, name);
        if (!source || !source->current) return;
        if (code == kZbalLoopStartSeconds) BufferSetLoopStart(source->current, seconds);
        else BufferSetLoopEnd(source->current, seconds);
    });
}

// Queueing does not change sourceType. It has to be kZbalStreaming for AdvanceSources to move on
// to the next buffer; otherwise the source stops at the end of the first.
void zbalSourceQueueBuffers(uint32_t name, int32_t n, const uint32_t* buffers) {
    WithContext([&](ALCcontext_struct* context) {
        ALsource* source = Zbal_FindSource(context, name);
        if (!source) return;
        for (int32_t i = 0; i < n; ++i) {
            ALbuffer* buffer = buffers[i] ? Zbal_FindBuffer(context, buffers[i]) : nullptr;
            // A buffer stands in one queue at a time: queueing it twice would
            // tie its links into a loop.
            if (!buffer || buffer->queued) continue;
            AppendToQueue(source, buffer);
        }
        if (!source->current) source->current = source->queueHead;
    });
}

// ---- buffers ----

void zbalGenBuffers(int32_t n, uint32_t* names) {
    WithContext([&](ALCcontext_struct* context) {
        for (int32_t i = 0; i < n; ++i) {
            ALbuffer* buffer = Audio_New<ALbuffer>();
            // Unlike source names, buffer names come from the counter alone, so deleting a buffer
            // does not make its name available again here.
            buffer->name = context->nextBufferName++;
            context->buffers[buffer->name] = buffer;
            if (names) names[i] = buffer->name;
        }
    });
}

void zbalDeleteBuffers(int32_t n, const uint32_t* names) {
    WithContext([&](ALCcontext_struct* context) {
        for (int32_t i = 0; i < n; ++i) {
            ALbuffer* buffer = Zbal_FindBuffer(context, names[i]);
            if (!buffer) continue;
            // A buffer still playing or queued would leave a dangling pointer in
            // its source: it is refused instead.
            bool inUse = buffer->queued;
            // The queued flag does not cover a static source, which holds its buffer only through
            // current. Parked records are checked too, as they can keep that pointer.
            for (ALsource* source : context->sources) inUse = inUse || source->current == buffer;
            for (ALsource* source : context->freeSources) inUse = inUse || source->current == buffer;
            if (inUse) {
                Zbal_SetError(context, kZbalInvalidOperation);
                // A refused buffer does not hold up the rest of the list.
                continue;
            }
            context->buffers.erase(buffer->name);
            // Audio_Free must match the allocator the samples came from. Without ownsData the
            // memory stays with the caller.
            if (buffer->ownsData) Audio_Free(const_cast<uint8_t*>(buffer->data));
            Audio_Delete(buffer);
        }
    });
}

bool zbalIsBuffer(uint32_t name) {
    bool found = false;
    // Name 0 is ruled out before the lookup, and without a context the answer stays false.
    WithContext([&](ALCcontext_struct* context) { found = name != 0 && Zbal_FindBuffer(context, name); });
    return found;
}

// The samples are not copied, so data must stay valid while the buffer can be played, unless
// zbalBufferOwnData hands it over. Loop points set earlier are lost.
void zbalBufferData(uint32_t name, int32_t format, const void* data, int32_t size, int32_t frequency) {
    WithContext([&](ALCcontext_struct* context) {
        ALbuffer* buffer = name ? Zbal_FindBuffer(context, name) : nullptr;
        if (!buffer || size <= 0 || frequency <= 0) return Zbal_SetError(context, kZbalInvalidValue);
        if (!FormatIsBufferFormat(format)) return Zbal_SetError(context, kZbalInvalidEnum);
        int32_t error = FillBuffer(buffer, data, size, frequency, format);
        if (error) Zbal_SetError(context, error);
    });
}

// From here on zbalDeleteBuffers frees the samples, so call it only for memory that nobody else
// will free.
void zbalBufferOwnData(uint32_t name) {
    WithContext([&](ALCcontext_struct* context) {
        if (ALbuffer* buffer = Zbal_FindBuffer(context, name)) buffer->ownsData = true;
    });
}

void zbalBufferName(uint32_t name, const char* text) {
    WithContext([&](ALCcontext_struct* context) {
        // A null text clears the label.
        if (ALbuffer* buffer = Zbal_FindBuffer(context, name)) buffer->label = text ? text : "";
    });
}
