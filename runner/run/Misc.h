// State behind the misc built-ins that other parts of the runner read.
#pragma once

#include <stdint.h>

// Virtual keys: on-screen rectangles that act as a key while touched. The
// input module processes the records every frame; a handle is index + 1.
constexpr int kVirtualKeyCount = 128;
constexpr uint16_t kVirtualKeyInUse = 0x1;
constexpr uint16_t kVirtualKeyShown = 0x2;

struct VirtualKeyRecord {
    uint16_t flags = 0;  // kVirtualKey* bits; 0 free
    int32_t index = 0;
    int32_t x = 0, y = 0, right = 0, bottom = 0, width = 0, height = 0;
    int32_t state = 0;
    int32_t key = 0;     // virtual-key code
};
extern VirtualKeyRecord g_VirtualKeys[kVirtualKeyCount];

// The input recorder of the input module, which installs these; a null entry
// makes its built-in do nothing.
struct InputRecorderHooks {
    void (*startRecording)(int32_t value);
    void (*save)(const char* fileName);
    bool (*load)(const char* fileName);
    void (*startPlayback)();
};
extern InputRecorderHooks g_InputRecorder;

// Release mode: the unchecked variants of the grid and vertex built-ins.
extern bool g_ReleaseMode;
