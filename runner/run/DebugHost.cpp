// What the debugger link and the profiler reach of the run: the window, the
// frame counters and pacing, the game restart and the debug-symbol file.
#include "runner/debug/Debug_NetworkInterface.h"
#include "runner/debug/Profiler.h"
#include "runner/input/IO_Main.h"
#include "runner/room/Room.h"
#include "runner/run/CommandLine.h"
#include "runner/run/DebugSymbols.h"
#include "runner/run/MainLoop.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Run_Variables.h"
#include "runner/run/Window.h"

namespace {

void PumpMessages() {
    if (!Win_ProcessMessages()) Run_SetRunning(false);
}
bool ProgramEnding() { return !Run_IsRunning(); }
int32_t Fps() { return g_FramesLastSecond; }
void SetFramePacing(bool on) { g_MainLoopTiming.sleepAllowed = on; }
void BringToFront() {
    if (!Window_IsFullscreen()) Window_BringToFront();
}
void RestartGame() { RoomChangeCode = kRoomChangeRestart; }
// Device 0 is the mouse; button 1 its left button.
bool Mouse(float* x, float* y, bool* leftDown) {
    *x = Input_GetDeviceRoomX(0);
    *y = Input_GetDeviceRoomY(0);
    *leftDown = IO_MouseButtonDown(1, 0);
    return true;
}

}  // namespace

void DebugHost_Start() {
    static const DebugHostHooks kHooks = {PumpMessages, ProgramEnding, RunVariables_FpsReal, Fps, SetFramePacing,
                                          BringToFront, RestartGame, DebugSymbols_File, Mouse};
    Debug_SetHostHooks(&kHooks);
    Debug_InitRemoteInterface();
}

void DebugHost_Stop() {
    Profiler::DumpAtExit();
    Profiler::Shutdown();
    Debug_StopServer();
}
