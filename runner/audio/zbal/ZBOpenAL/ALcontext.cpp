// The device context: listener, doppler settings, sources and buffers with the
// sets the mixer walks, the lock that orders the main thread against the
// mixing thread, and the pending error.
#include <math.h>

#include <atomic>

#include "runner/audio/zbal/ZBOpenAL/AL.h"
#include "runner/audio/zbal/ZBOpenAL/ALtypes.h"

namespace {

std::atomic<ALCcontext_struct*> g_current{nullptr};
// The last error stored by any device-layer operation, on either thread.
std::atomic<int32_t> g_pendingError{0};

}  // namespace

void Zbal_SetError(ALCcontext_struct* context, int32_t code) {
    if (context) context->error = code;
    g_pendingError.store(code);
}

ALsource* Zbal_FindSource(ALCcontext_struct* context, uint32_t name) {
    auto it = context->sourcesByName.find(name);
    return it == context->sourcesByName.end() ? nullptr : it->second;
}

ALbuffer* Zbal_FindBuffer(ALCcontext_struct* context, uint32_t name) {
    auto it = context->buffers.find(name);
    return it == context->buffers.end() ? nullptr : it->second;
}

void Zbal_AddPlaying(ALCcontext_struct* context, ALsource* source) {
    if (source->playingIndex >= 0) return;
    source->playingIndex = static_cast<int32_t>(context->playing.size());
    context->playing.push_back(source);
}

void Zbal_RemovePlaying(ALCcontext_struct* context, ALsource* source) {
    if (source->playingIndex < 0) return;
    ALsource* last = context->playing.back();
    context->playing[source->playingIndex] = last;
    last->playingIndex = source->playingIndex;
    context->playing.pop_back();
    source->playingIndex = -1;
}

ALCcontext_struct* zbalCreateContext(ALCdevice_struct* device) {
    ALCcontext_struct* context = Audio_New<ALCcontext_struct>();
    AudioMutex_Create(&context->lock);
    context->device = device;
    return context;
}

bool zbalMakeContextCurrent(ALCcontext_struct* context) {
    g_current.store(context);
    return true;
}

ALCcontext_struct* zbalGetCurrentContext() { return g_current.load(); }

ALCdevice_struct* zbalGetContextsDevice(ALCcontext_struct* context) { return context ? context->device : nullptr; }

void zbalSetContextsDevice(ALCcontext_struct* context, ALCdevice_struct* device) {
    if (!context) return;
    AudioMutexHold hold(&context->lock);
    context->device = device;
}

void zbalDestroyContext(ALCcontext_struct* context) {
    if (!context) return;
    if (g_current.load() == context) g_current.store(nullptr);
    for (ALsource* source : context->sources) Audio_Delete(source);
    for (ALsource* source : context->freeSources) Audio_Delete(source);
    // Buffers left behind are freed with the context, their owned data with them.
    for (auto& entry : context->buffers) {
        if (entry.second->ownsData) Audio_Free(const_cast<uint8_t*>(entry.second->data));
        Audio_Delete(entry.second);
    }
    Audio_Delete(context);
}

void zbalSetPlayListenerMask(uint32_t mask) {
    ALCcontext_struct* context = g_current.load();
    if (context) context->playListenerMask = mask;
}

void zbalListener3f(int32_t code, float x, float y, float z) {
    ALCcontext_struct* context = g_current.load();
    if (!context) return;
    AudioMutexHold hold(&context->lock);
    float* target;
    if (code == kZbalPosition) target = context->listenerPosition;
    else if (code == kZbalVelocity) target = context->listenerVelocity;
    else return Zbal_SetError(context, kZbalInvalidEnum);
    target[0] = x;
    target[1] = y;
    target[2] = z;
}

void zbalListenerf(int32_t code, float value) {
    ALCcontext_struct* context = g_current.load();
    if (!context) return;
    AudioMutexHold hold(&context->lock);
    if (code != kZbalGain) return Zbal_SetError(context, kZbalInvalidEnum);
    if (!(value >= 0.0f)) return Zbal_SetError(context, kZbalInvalidValue);
    context->listenerGain = value;
}

void zbalListenerfv(int32_t code, const float* values) {
    ALCcontext_struct* context = g_current.load();
    if (!context) return;
    AudioMutexHold hold(&context->lock);
    if (!values) return Zbal_SetError(context, kZbalInvalidValue);
    switch (code) {
        case kZbalPosition:
        case kZbalVelocity:
            return zbalListener3f(code, values[0], values[1], values[2]);
        case kZbalGain:
            return zbalListenerf(code, values[0]);
        case kZbalOrientation:
            for (int i = 0; i < 3; ++i) {
                context->listenerAt[i] = values[i];
                context->listenerUp[i] = values[3 + i];
            }
            return;
        default:
            return Zbal_SetError(context, kZbalInvalidEnum);
    }
}

int32_t zbalGetError() { return g_pendingError.exchange(0); }

const char* zbalGetErrorName(int32_t code) {
    switch (code) {
        case kZbalNoError: return "No error";
        case kZbalInvalidName: return "Invalid name";
        case kZbalInvalidEnum: return "Invalid enum";
        case kZbalInvalidValue: return "Invalid value";
        case kZbalInvalidOperation: return "Invalid operation";
        case kZbalOutOfMemory: return "Out of memory";
        default: return "Unknown error";
    }
}
