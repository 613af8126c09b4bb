// The device layer: an interface in the OpenAL style that the library's upper
// layer drives with integer names (from 1) and parameter codes. Every
// operation works on the current context, holds its lock for its whole run and
// reports a failure by storing an error code that zbalGetError returns and
// clears; nothing throws.
#pragma once

#include <stdint.h>

// Declared but not defined here: callers only pass pointers to these types around and need not
// know their layout.
struct ALCcontext_struct;
struct ALCdevice_struct;
struct ALsource;
class BufferQueue;

// Error codes.
constexpr int32_t kZbalNoError = 0;
// The error codes, like most source codes below, have the values OpenAL gives them, so they must
// not be renumbered if they are to stay comparable with it.
constexpr int32_t kZbalInvalidName = 0xA001;
constexpr int32_t kZbalInvalidEnum = 0xA002;
constexpr int32_t kZbalInvalidValue = 0xA003;
constexpr int32_t kZbalInvalidOperation = 0xA004;
constexpr int32_t kZbalOutOfMemory = 0xA005;

// Source states.
constexpr int32_t kZbalInitial = 0x1011;
constexpr int32_t kZbalPlaying = 0x1012;
constexpr int32_t kZbalPaused = 0x1013;
constexpr int32_t kZbalStopped = 0x1014;
// This state and the next are additions to OpenAL's four. Code that tests only for playing or
// stopped misses a source that is waiting or still fading.
constexpr int32_t kZbalPending = 0x101A;   // waiting for data or for its link group
constexpr int32_t kZbalStopping = 0x101B;  // fading to silence

// Source types.
constexpr int32_t kZbalStatic = 0x1028;
constexpr int32_t kZbalStreaming = 0x1029;
constexpr int32_t kZbalUndetermined = 0x1030;

// Source parameters.
constexpr int32_t kZbalSourceRelative = 0x202;
constexpr int32_t kZbalConeInnerAngle = 0x1001;
constexpr int32_t kZbalConeOuterAngle = 0x1002;
constexpr int32_t kZbalPitch = 0x1003;
constexpr int32_t kZbalPosition = 0x1004;
constexpr int32_t kZbalDirection = 0x1005;
constexpr int32_t kZbalVelocity = 0x1006;
constexpr int32_t kZbalLooping = 0x1007;
constexpr int32_t kZbalBuffer = 0x1009;
constexpr int32_t kZbalGain = 0x100A;
constexpr int32_t kZbalMinGain = 0x100D;
constexpr int32_t kZbalMaxGain = 0x100E;
constexpr int32_t kZbalOrientation = 0x100F;
constexpr int32_t kZbalSourceState = 0x1010;
constexpr int32_t kZbalBuffersQueued = 0x1015;
constexpr int32_t kZbalBuffersProcessed = 0x1016;
constexpr int32_t kZbalLoopStartSeconds = 0x1018;
constexpr int32_t kZbalLoopEndSeconds = 0x1019;
constexpr int32_t kZbalPendingState = 0x101C;
constexpr int32_t kZbalReferenceDistance = 0x1020;
constexpr int32_t kZbalRolloffFactor = 0x1021;
constexpr int32_t kZbalConeOuterGain = 0x1022;
constexpr int32_t kZbalMaxDistance = 0x1023;
// SyncGroup reads its playback position through this code, as a float in seconds.
constexpr int32_t kZbalSecOffset = 0x1024;
constexpr int32_t kZbalSampleOffset = 0x1025;
constexpr int32_t kZbalByteOffset = 0x1026;
constexpr int32_t kZbalSourceType = 0x1027;
constexpr int32_t kZbalSourceBus = 0x102A;
constexpr int32_t kZbalSourceStream = 0x102B;
// The value is the name of the leading source, passed as an integer. SyncGroup sets it on each
// track's source before starting the list, and the leader names itself.
constexpr int32_t kZbalLinkLeader = 0x102C;
constexpr int32_t kZbalNotify = 0x102D;
constexpr int32_t kZbalDopplerFactor = 0xC000;
constexpr int32_t kZbalDistanceModel = 0xD000;
constexpr int32_t kZbalDirect = 0xE000;

// Distance models.
constexpr int32_t kZbalNoDistanceModel = 0;
constexpr int32_t kZbalInverseDistance = 0xD001;
constexpr int32_t kZbalInverseDistanceClamped = 0xD002;
constexpr int32_t kZbalLinearDistance = 0xD003;
constexpr int32_t kZbalLinearDistanceClamped = 0xD004;
constexpr int32_t kZbalExponentDistance = 0xD005;
constexpr int32_t kZbalExponentDistanceClamped = 0xD006;
// The two scaled models are additions to OpenAL's list of distance models.
constexpr int32_t kZbalInverseDistanceScaled = 0xD007;
constexpr int32_t kZbalExponentDistanceScaled = 0xD008;

// Device queries.
constexpr int32_t kZbalcCaptureDeviceList = 0x310;
constexpr int32_t kZbalcCaptureSamples = 0x312;
// Has the same value as kZbalDirection. They don't clash because one is passed to device queries
// and the other to source calls, but the two sets of codes must not be mixed.
constexpr int32_t kZbalcDeviceName = 0x1005;

// ---- context, listener and errors ----
ALCcontext_struct* zbalCreateContext(ALCdevice_struct* device);
bool zbalMakeContextCurrent(ALCcontext_struct* context);
ALCcontext_struct* zbalGetCurrentContext();
ALCdevice_struct* zbalGetContextsDevice(ALCcontext_struct* context);
void zbalSetContextsDevice(ALCcontext_struct* context, ALCdevice_struct* device);
void zbalDestroyContext(ALCcontext_struct* context);
void zbalSetPlayListenerMask(uint32_t mask);
void zbalListener3f(int32_t code, float x, float y, float z);
void zbalListenerf(int32_t code, float value);
void zbalListenerfv(int32_t code, const float* values);
// Reading clears the code, so a failure can be seen only once: a second call straight after the
// first returns kZbalNoError unless something failed in between. Check after the call in question,
// or the error will be blamed on a later one.
int32_t zbalGetError();
const char* zbalGetErrorName(int32_t code);

// ---- sources ----
void zbalGenSources(int32_t n, uint32_t* names);
void zbalDeleteSources(int32_t n, const uint32_t* names);
void zbalSourcef(uint32_t name, int32_t code, float value);
void zbalSourcei(uint32_t name, int32_t code, int32_t value);
void zbalSource3f(uint32_t name, int32_t code, float x, float y, float z);
void zbalGetSourcef(uint32_t name, int32_t code, float* out);
void zbalGetSourcei(uint32_t name, int32_t code, int32_t* out);
void zbalSourcePlay(uint32_t name);
// The whole list is handled under one hold of the context lock, so no other operation can slip in
// between two of its sources, as it could with a loop of single calls. It also resumes paused
// sources; SyncGroup uses it for both.
void zbalSourcePlayv(int32_t n, const uint32_t* names);
void zbalSourcePause(uint32_t name);
void zbalSourcePausev(int32_t n, const uint32_t* names);
// stopped: true when the source stopped at once, false when it began to fade;
// untouched for sources in other states.
void zbalSourceStop(uint32_t name, bool* stopped);
// stopped must have room for n results, in the order of names. Clear it beforehand, since entries
// of sources in other states are not written; SyncGroup::Stop passes a zeroed array for this
// reason.
void zbalSourceStopv(int32_t n, const uint32_t* names, bool* stopped);
void zbalSourceForceStop(uint32_t name);
// Gives no results back, unlike zbalSourceStopv. SyncGroup releases its voices right after this
// call without waiting for a fade.
void zbalSourceForceStopv(int32_t n, const uint32_t* names);
void zbalSourceInvalidateBuffers(uint32_t name);
// The compiler can't check what a void pointer leads to, so the caller must match its real type to
// the code.
void zbalSourcePointer(uint32_t name, int32_t code, void* pointer);
void zbalSourceListenerMask(uint32_t name, uint32_t mask);
// Sets one point per call, chosen by code, so changing both start and end takes two calls.
void zbalSourceLoopPoint(uint32_t name, int32_t code, float seconds);
void zbalSourceQueueBuffers(uint32_t name, int32_t n, const uint32_t* buffers);

// ---- buffers ----
void zbalGenBuffers(int32_t n, uint32_t* names);
void zbalDeleteBuffers(int32_t n, const uint32_t* names);
bool zbalIsBuffer(uint32_t name);
// The data stays the caller's unless zbalBufferOwnData is called.
void zbalBufferData(uint32_t name, int32_t format, const void* data, int32_t size, int32_t frequency);
// Until this is called the caller must keep the sample memory alive for as long as the buffer uses
// it; afterwards the caller must no longer free it.
void zbalBufferOwnData(uint32_t name);
void zbalBufferName(uint32_t name, const char* text);

// ---- devices ----
ALCdevice_struct* zbalcOpenDevice(const char* name);
void zbalcCloseDevice(ALCdevice_struct* device);
ALCdevice_struct* zbalcCaptureOpenDevice(const char* name, uint32_t frequency, int32_t format, int32_t bufferSamples);
void zbalcCaptureCloseDevice(ALCdevice_struct* device);
void zbalcCaptureStart(ALCdevice_struct* device);
void zbalcCaptureStop(ALCdevice_struct* device);
// The count is in samples, not bytes: 100 samples of a 16-bit mono format need 200 bytes at
// destination.
void zbalcCaptureSamples(ALCdevice_struct* device, void* destination, int32_t samples);
void zbalcGetIntegerv(ALCdevice_struct* device, int32_t parameter, int32_t size, int32_t* out);
const char* zbalcGetString(ALCdevice_struct* device, int32_t parameter);
