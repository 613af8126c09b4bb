// Input state that the program sets up once and keeps until exit, put back
// between tests: the gamepad mapping database emptied, the input recorder
// idle without buffers.
#pragma once

#include "runner/base/MemoryManager.h"
#include "runner/input/GamepadMapping.h"
#include "runner/input/InputRecorder.h"
#include "runner/io/BufferManager.h"

namespace inputtest {

// Records a slot still uses must be detached first.
inline void FreeAllMappings() {
    while (g_GamepadMappings != nullptr) {
        GamepadMapping* next = g_GamepadMappings->next;
        g_GamepadMappings->inList = false;
        GamepadMapping_Delete(g_GamepadMappings);
        g_GamepadMappings = next;
    }
}

inline void ResetInputRecorder() {
    if (g_InputRecorder.recordBuffer >= 0) Buffer_Delete(g_InputRecorder.recordBuffer);
    if (g_InputRecorder.playBuffer >= 0) Buffer_Delete(g_InputRecorder.playBuffer);
    Memory_Free(g_InputRecorder.text);
    g_InputRecorder = InputRecorderState();
}

}  // namespace inputtest
