// Input recording and playback: chosen parts of the frame copy, one frame per
// poll, recorded into a byte buffer and saved zlib-compressed with the random
// generator's state; playing a recording back overwrites the frame copy each
// frame and restores the generator, so a run of the game repeats.
//
// Recorder states: idle, recording, playing. Every refusal prints its message
// on the debug console and changes nothing else.
//
// Main thread only.
#pragma once

#include <stdint.h>

// The recording format's version word.
constexpr int32_t kInputRecordingVersion = 20833;
// Flags: what a recording holds.
constexpr int32_t kRecordMouse0 = 0x1;
constexpr int32_t kRecordAllMice = 0x2;   // wins over kRecordMouse0
constexpr int32_t kRecordKeyboard = 0x4;

// The recorder: its buffers are engine buffer ids, -1 when none.
struct InputRecorderState {
    char* text = nullptr;        // header text; null when none (engine allocator)
    int32_t reserved = 0;
    int32_t recordBuffer = -1;
    int32_t playBuffer = -1;
    int32_t frameCount = 0;
    int32_t frameCountPosition = 0;
    int32_t playDataSize = 0;
    int32_t flags = 0;
    int32_t frameIndex = 0;
    int32_t stringLengthMark = 0;
    bool playing = false;
    bool recording = false;
};
extern InputRecorderState g_InputRecorder;

void InputRecorder_StartRecording(int32_t flags);
void InputRecorder_Save(const char* fileName);
void InputRecorder_Load(const char* fileName);
void InputRecorder_StartPlayback();
void InputRecorder_RecordFrame();
void InputRecorder_PlayFrame();
bool InputRecorder_IsRecording();
bool InputRecorder_IsPlaying();
void InputRecorder_RegisterBuiltins();
