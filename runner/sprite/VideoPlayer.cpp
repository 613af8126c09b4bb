// The video player over the video source reader.
//
// Invariants:
// - At most one player exists; it is made by the first open and stays until
//   VideoPlayer_Reset. Its reader exists from a successful open until the
//   tick that closes the video (state 8 -> 9).
// - The playback clock is the time that should be on screen; a new frame is
//   read only once the clock has reached the end of the frame on screen.
// - The audio sink's ring holds 16 buffers of 4096 bytes; a buffer is written
//   only while fewer than 16 are queued, so the queue has let it go.
#include "runner/sprite/VideoPlayer.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <atomic>

#include "runner/audio/AudioFrontEnd.h"
#include "runner/audio/AudioPlayParams.h"
#include "runner/audio/AudioRuntimeSounds.h"
#include "runner/base/Console.h"
#include "runner/function/Ds.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"
#include "runner/net/AsyncEvent.h"
#include "runner/sprite/VideoReader.h"

VideoAudioSink* g_VideoAudioSink = nullptr;

namespace {

// Until the file tells its frame size.
constexpr int32_t kDefaultWidth = 1280;
constexpr int32_t kDefaultHeight = 720;
// Source characteristics: the source can seek.
constexpr uint32_t kCanSeek = 2;
// Microseconds to the player's 100-ns units.
constexpr int64_t kTicksPerMicrosecond = 10;
constexpr double kTicksPerMillisecond = 10000.0;
// Audio queue settings: signed 16-bit samples; channel layouts.
constexpr int32_t kQueueFormatS16 = 4;
constexpr int32_t kLayoutMono = 0;
constexpr int32_t kLayoutStereo = 1;
constexpr double kVideoVoicePriority = 100.0;
// The sink's byte buffers: fast buffers aligned for 16-bit samples.
constexpr int32_t kSinkBufferType = eBuffer_Fast;
constexpr int32_t kSinkBufferAlignment = 2;
// The furthest a seek may go, in milliseconds (keeps the 100-ns count in range).
constexpr double kMaxSeekMilliseconds = 1e15;

struct VideoPlayer {
    std::atomic<int32_t> state{kVideoCreated};  // VideoState
    int64_t duration = 0;             // 100 ns; 0 until known
    bool loop = false;
    double appliedVolume = -1.0;      // -1 at every open and never changed afterwards
    double volume = 1.0;
    int32_t height = kDefaultHeight;
    int32_t width = kDefaultWidth;
    uint32_t characteristics = 0;     // kCanSeek
    int32_t audioStream = -1;
    int32_t videoStream = -1;
    bool started = false;             // a sample has been read since the open
    int64_t frameEnd = 0;             // end of the frame on screen, 100 ns
    int64_t clock = 0;                // the time that should be on screen, 100 ns
    VideoReader* reader = nullptr;    // owned
    int32_t sampleRate = 0;           // the audio track as the reader delivers it
    int32_t channels = 0;
};

VideoPlayer* g_player = nullptr;

void PostEvent(const char* type) {
    AsyncEvent_Post(DsMap_CreateFromPairs(1, "type", 0.0, type), kVideoEventSubtype);
}

void LogFailure(const char* step, int32_t code) { Console_Printf("%s Error: %.2X.\n", step, uint32_t(code)); }

bool VoicePlaying(int32_t voice) {
    return voice >= 0 && Audio_Get<bool>("Audio_SoundIsPlaying", false, ZBAL_AudioIsPlaying, voice);
}

void MakeSink() {
    g_VideoAudioSink = new VideoAudioSink();
    for (int32_t& b : g_VideoAudioSink->buffers) b = Buffer_Create(kVideoAudioBufferBytes, kSinkBufferType, kSinkBufferAlignment);
}

void FreeSink() {
    if (g_VideoAudioSink == nullptr) return;
    if (VoicePlaying(g_VideoAudioSink->voice)) Audio_Forward("Audio_SoundStop", ZBAL_AudioStop, g_VideoAudioSink->voice);
    if (g_VideoAudioSink->queue >= 0) Audio_QueueFree(g_VideoAudioSink->queue);
    for (int32_t b : g_VideoAudioSink->buffers) Buffer_Delete(b);
    delete g_VideoAudioSink;
    g_VideoAudioSink = nullptr;
}

// Queues the audio block in pieces of at most one ring buffer each, while
// the ring has free slots; what does not fit is dropped. A block longer than
// one buffer is spread over as many free buffers as it needs rather than cut
// at 4096 bytes: cutting it would drop the rest of every long block and leave
// a gap in the sound each time. Starts the queue's voice when it is not
// playing.
void FeedAudio(VideoPlayer* p) {
    if (g_VideoAudioSink == nullptr) return;
    VideoAudioSink* k = g_VideoAudioSink;
    int32_t length = 0;
    const uint8_t* bytes = VideoReader_AudioBytes(p->reader, &length);
    if (k->queue >= 0) k->freeSlots = kVideoAudioBuffers - Audio_QueueGetNumBuffers(k->queue);
    if (k->queue >= 0 && k->freeSlots <= 0) return;
    if (k->queue < 0) {
        k->queue = Audio_QueueCreate(kQueueFormatS16, p->sampleRate, p->channels == 1 ? kLayoutMono : kLayoutStereo,
                                     false);
        if (k->queue < 0) return;
        k->freeSlots = kVideoAudioBuffers;
    }
    for (int32_t offset = 0; offset < length && k->freeSlots > 0;) {
        const int32_t n = std::min(kVideoAudioBufferBytes, length - offset);
        const int32_t index = k->buffers[k->ringIndex];
        IBuffer* buffer = Buffer_GetByIndex(index);
        if (buffer == nullptr || buffer->size < n) break;  // game code deleted it
        memcpy(buffer->data, bytes + offset, size_t(n));
        buffer->usedSize = n;
        Audio_QueueBuffer(k->queue, index, 0, n);
        k->ringIndex = (k->ringIndex + 1) % kVideoAudioBuffers;
        --k->freeSlots;
        offset += n;
    }
    if (!VoicePlaying(k->voice)) {
        AudioPlayParams params;
        AudioPlayParams_Init(&params);
        params.sound = k->queue;
        params.priority = kVideoVoicePriority;
        params.gain = k->gain;
        k->voice = Audio_SoundPlay(&params);
    }
}

void ApplySinkGain(double gain) {
    g_VideoAudioSink->gain = gain;
    if (VoicePlaying(g_VideoAudioSink->voice)) Audio_Forward("Audio_SoundSetGain", ZBAL_AudioSetGain, g_VideoAudioSink->voice, float(gain), 0);
}

}  // namespace

void VideoPlayer_Open(const char* path) {
    if (g_player == nullptr) {
        g_player = new VideoPlayer();
    } else if (g_player->state.load() != kVideoClosed) {
        Console_Printf("Please close video player before attempting to play a new one\n");
        return;
    }
    VideoPlayer* p = g_player;
    p->appliedVolume = -1.0;
    p->volume = 1.0;

    VideoOpenStatus status;
    VideoReader* reader = VideoReader_OpenFile(path != nullptr ? path : "", VideoReaderOptions(), &status);
    if (reader == nullptr) {
        LogFailure(status.failedStep, status.code);
        return;
    }
    if (status.audioFormatMissing) LogFailure("Failed to get audio media type", status.code);
    VideoStreamInfo info;
    VideoReader_GetInfo(reader, &info);
    p->reader = reader;
    p->width = info.width;
    p->height = info.height;
    p->sampleRate = info.sampleRate;
    p->channels = info.channels;

    p->state.exchange(kVideoOpened);
    p->duration = info.duration;
    p->characteristics = info.canSeek ? kCanSeek : 0;
    p->audioStream = info.audioStream;
    p->videoStream = info.videoStream;
    if (p->audioStream >= 0 && g_VideoAudioSink == nullptr) MakeSink();

    PostEvent("video_start");
    p->clock = 0;
    p->frameEnd = 0;
    p->started = false;
    p->state.exchange(kVideoPlaying);
}

int32_t VideoPlayer_GetFrame(uint8_t* pixels, int32_t width, int32_t height) {
    VideoPlayer* p = g_player;
    if (p == nullptr || p->reader == nullptr) return 0;
    if (p->state.load() == kVideoPaused || p->clock < p->frameEnd) return 2;
    VideoSample s;
    bool rewound = false;  // at most once a draw: a clip with no frames ends the read
    while (VideoReader_ReadSample(p->reader, &s)) {
        if (s.endOfStream) {
            if (p->loop) {
                if (rewound) break;
                rewound = true;
                // Back to the start, and reading goes on there: this draw
                // shows the first frame.
                const int32_t code = VideoReader_Seek(p->reader, 0);
                if (code != 0) LogFailure("Failed to reset source reader position.", code);
                p->frameEnd = 0;
                p->clock = 0;
                if (code == 0) continue;
            } else {
                p->state.exchange(kVideoEnding);
            }
            break;  // the end carries no sample
        }
        p->started = true;
        if (s.kind == kVideoSampleVideo) {
            p->frameEnd = s.time + s.duration;
            if (p->clock < p->frameEnd) break;
        } else if (s.kind == kVideoSampleAudio) {
            FeedAudio(p);
        }
    }
    return VideoReader_ConvertHeld(p->reader, pixels, width, height);
}

void VideoPlayer_Tick(int64_t elapsedMicros) {
    VideoPlayer* p = g_player;
    if (p == nullptr) return;
    if (p->volume != p->appliedVolume && g_VideoAudioSink != nullptr) ApplySinkGain(p->volume);
    if (p->state.load() == kVideoPlaying && p->started) p->clock += elapsedMicros * kTicksPerMicrosecond;
    if (p->state.load() == kVideoEnding) {
        p->state.exchange(kVideoClosed);
        FreeSink();
        VideoReader_Close(p->reader);
        p->reader = nullptr;
        PostEvent("video_end");
    }
}

void VideoPlayer_SeekTo(double milliseconds) {
    VideoPlayer* p = g_player;
    if (p == nullptr) return;
    if ((p->characteristics & kCanSeek) == 0 || p->reader == nullptr) {
        Console_Printf("Error seeking video (No capability)\n");
        return;
    }
    // A position before the start (or not a number) is the start.
    const double ms = std::min(milliseconds > 0 ? milliseconds : 0.0, kMaxSeekMilliseconds);
    const int64_t position = int64_t(uint64_t(ms * kTicksPerMillisecond));
    const int32_t code = VideoReader_Seek(p->reader, position);
    if (code != 0) {
        LogFailure("Error seeking video", code);
        return;
    }
    p->frameEnd = position;
    p->clock = position;
}

void VideoPlayer_SetVolume(double volume) {
    VideoPlayer* p = g_player;
    if (p == nullptr || volume == p->appliedVolume) return;
    p->volume = volume;
    if (g_VideoAudioSink != nullptr) ApplySinkGain(volume);
}

void VideoPlayer_SetLoop(double flag) {
    if (g_player != nullptr) g_player->loop = flag > 0.5;
}

double VideoPlayer_IsLooping() { return g_player != nullptr && g_player->loop ? 1.0 : 0.0; }
double VideoPlayer_GetDuration() { return g_player != nullptr ? double(g_player->duration) / 10000.0 : 0.0; }
double VideoPlayer_GetPosition() { return g_player != nullptr ? double(g_player->frameEnd) / 10000.0 : 0.0; }

double VideoPlayer_GetStatus() {
    if (g_player == nullptr) return 0.0;
    switch (g_player->state.load()) {
        case kVideoOpened: return 1.0;
        case kVideoPlaying: return 2.0;
        case kVideoPaused: return 3.0;
        default: return 0.0;
    }
}

double VideoPlayer_GetVolume() {
    if (g_player == nullptr || g_VideoAudioSink == nullptr) return 1.0;
    return VoicePlaying(g_VideoAudioSink->voice) ? g_VideoAudioSink->gain : 0.0;
}

int32_t VideoPlayer_GetWidth() { return g_player != nullptr ? g_player->width : 0; }
int32_t VideoPlayer_GetHeight() { return g_player != nullptr ? g_player->height : 0; }
int32_t VideoPlayer_IsClosed() { return g_player == nullptr || g_player->state.load() == kVideoClosed ? -1 : 0; }
double VideoPlayer_GetFormat() { return 0.0; }

void VideoPlayer_Close() {
    if (g_player != nullptr) g_player->state.exchange(kVideoEnding);
}

void VideoPlayer_Pause() {
    if (g_player == nullptr) return;
    int32_t playing = kVideoPlaying;
    g_player->state.compare_exchange_strong(playing, kVideoPaused);
}

void VideoPlayer_Resume() {
    if (g_player == nullptr) return;
    int32_t paused = kVideoPaused;
    g_player->state.compare_exchange_strong(paused, kVideoPlaying);
}

bool VideoPlayer_IsPaused() { return g_player != nullptr && g_player->state.load() == kVideoPaused; }


void VideoPlayer_Reset() {
    FreeSink();
    if (g_player != nullptr) {
        VideoReader_Close(g_player->reader);
        delete g_player;
        g_player = nullptr;
    }
}
