// The video player: one video at a time (attract videos), decoded by the
// video source reader, converted to RGBA pixels when the game asks for a new
// frame, with its audio track fed into a play queue of the audio front end.
// It posts "video_start" and "video_end" as asynchronous events (other event
// 70, key "type"), and logs to the debug console.
//
// The player itself is made by the first open and kept afterwards; its state
// changes by atomic exchange. Main thread only.
#pragma once

#include <stdint.h>

// Player states.
enum VideoState : int32_t {
    kVideoCreated = 0,  // no playback (also after an open that failed)
    kVideoOpened = 1,
    kVideoPlaying = 2,
    kVideoPaused = 5,
    kVideoEnding = 8,   // end reached or close asked; the next tick closes
    kVideoClosed = 9,
};

// The asynchronous event subtype of the video events.
constexpr int32_t kVideoEventSubtype = 70;

// UTF-8 path or URL.
void VideoPlayer_Open(const char* path);
// Writes the current frame as width x height RGBA words (rows top first)
// when a new one is due: 1 written, 0 failed, 2 no new frame.
int32_t VideoPlayer_GetFrame(uint8_t* pixels, int32_t width, int32_t height);
// Once per frame after the draw, with the frame's elapsed time.
void VideoPlayer_Tick(int64_t elapsedMicros);
void VideoPlayer_SeekTo(double milliseconds);
void VideoPlayer_SetVolume(double volume);
void VideoPlayer_SetLoop(double flag);
double VideoPlayer_IsLooping();
double VideoPlayer_GetDuration();
double VideoPlayer_GetPosition();
// 1 opened, 2 playing, 3 paused, 0 otherwise.
double VideoPlayer_GetStatus();
double VideoPlayer_GetVolume();
int32_t VideoPlayer_GetWidth();
int32_t VideoPlayer_GetHeight();
// -1 without a player or when it is closed, else 0.
int32_t VideoPlayer_IsClosed();
double VideoPlayer_GetFormat();
// video_close, video_pause, video_resume.
void VideoPlayer_Close();
void VideoPlayer_Pause();
void VideoPlayer_Resume();
bool VideoPlayer_IsPaused();

// The audio sink: a ring of byte buffers the decoded sound goes through to
// an audio play queue. Made with the first open that has sound, freed with
// the player; the tests read its ring.
constexpr int32_t kVideoAudioBuffers = 16;
constexpr int32_t kVideoAudioBufferBytes = 4096;
struct VideoAudioSink {
    int32_t queue = -1;                    // play queue; -1 until the first audio block
    int32_t voice = -1;                    // the queue's voice; -1 when none
    double gain = 1.0;
    int32_t buffers[kVideoAudioBuffers];   // buffer table indices, one per ring slot
    int32_t ringIndex = 0;                 // the next slot to write
    int32_t freeSlots = kVideoAudioBuffers;
};
// Null while there is none.
extern VideoAudioSink* g_VideoAudioSink;

// Frees the player, its reader and its sink without posting anything (game
// end, restart, tests).
void VideoPlayer_Reset();
