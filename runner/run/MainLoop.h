// The main loop: the frame-rate record, one frame (pacing, then the update,
// draw, present and pending room change under "g_pBufferMutex"), the fixed
// order of the step's event passes, and the draw call.
//
// The clock and the sleep the loop paces with can be replaced (tests drive
// frames one at a time under a clock they move themselves).
//
// Main thread only, except that other threads may read the GameSpeed rate.
#pragma once

#include <stdint.h>

#include <atomic>

class CInstance;

// ---- the frame rate ----

// The main loop's frame-rate record. Fields are atomic: other threads read the rate.
struct GameSpeed {
    std::atomic<int64_t> gameTime{0};        // accumulated game time, microseconds
    std::atomic<int64_t> lastTick{0};        // runner clock at the last tick, microseconds
    std::atomic<bool> paused{false};         // while set, ticks do not accumulate
    std::atomic<double> framesPerSecond{0};  // 0: no fixed rate
    std::atomic<int64_t> lastDuration{0};    // last frame duration, microseconds
};

// The one record of the main loop.
extern GameSpeed g_GameSpeed;

// The rate when positive; else 30 when the last frame took under 1 µs; else
// 1000000 / the last frame duration.
double GameSpeed_GetFPS(const GameSpeed* speed);
// Stores the rate and restarts the record's clock (last tick = now when the
// rate is positive, else 0).
void GameSpeed_SetFPS(GameSpeed* speed, double fps);
// Once per frame: advances the tick by 1000000/rate with a fixed rate, else to
// the clock; gives the new tick time.
int64_t GameSpeed_Tick(GameSpeed* speed);

// ---- the clock the loop paces with ----

typedef int64_t (*MainLoopClock)();
typedef void (*MainLoopSleep)(int64_t micros);
// The clock the frame reads (Timing_Time), the wait that paces it
// (MainLoop_PreciseSleep, Timing_Sleep's precise form) and the wait of a frame
// a live wallpaper skips while nothing of it shows (MainLoop_PlainSleep).
void MainLoop_PreciseSleep(int64_t micros);
void MainLoop_PlainSleep(int64_t micros);
extern MainLoopClock g_MainLoopClock;
extern MainLoopSleep g_MainLoopSleep;
extern MainLoopSleep g_MainLoopPlainSleep;

// The pacing settings read by the frame (the graphics back end's timing
// settings; the display layer keeps them up to date).
struct MainLoopTiming {
    int32_t method = 1;          // 0 sleep, 1 vertical blanks, 2 no pacing here
    bool sleepAllowed = true;
    bool vsync = false;
    double refreshRate = 60.0;   // measured display refresh rate
    bool vblankFailed = false;   // the back end's vertical-blank wait failed
    int32_t swapInterval = 0;    // what present uses; written by the frame
};
extern MainLoopTiming g_MainLoopTiming;

// ---- one frame ----

// One frame; gives the target frame rate: the GameSpeed rate after a normal
// frame, 60 when the game is not running or ended in this frame.
int32_t MainLoop_Frame();
// Lets go of the buffer lock that the frames running now hold, for a process
// that ends inside a frame (a game change): the lock must not be destroyed
// with the program's statics while it is held.
void MainLoop_ReleaseFrameLock();
// The work of one frame under the lock: the step, then the draw and a
// collection step when no room change is pending.
void MainLoop_UpdateAndDraw();
// The render state reset and the glyph caches: the head of every frame's
// update, also of one that another subsystem runs in place of the main loop's.
void MainLoop_ResetFrameState();
// The head of the main loop's update: MainLoop_ResetFrameState, then a queued
// game load. A frame update of another subsystem applies no queued load.
void MainLoop_FrameStart();
// The step's event passes in their fixed order; returns after the first pass
// that leaves a room change pending.
void DoAStep();
// The draw alone.
void MainLoop_Draw();
// While set, the frame calls it instead of its own update and draw (the
// rollback frame); null restores the main loop's own frame.
typedef void (*MainLoopFrameCallback)();
void MainLoop_SetFrameCallback(MainLoopFrameCallback callback);
// Instances changing object, activation and layer, between passes.
void MainLoop_FlushPendingLists();
// Frees what the collector left for the main thread within the budget;
// gives the budget left (never below 0).
int64_t Timing_FreeDeferredObjects(int64_t budgetMicros);

// The animation advance that opens the step, per instance.
void Instance_AdvanceAnimation(CInstance* inst);

// ---- counters and switches ----

// Whether the draw events run (draw_enable_drawevent).
extern bool g_DrawEventsEnabled;
// Frames drawn since Game_Prepare.
extern int64_t g_FramesDrawn;
// Frames run in all.
extern int64_t g_FrameTotal;
// Frames counted in the last whole second.
extern int32_t g_FramesLastSecond;
// Set while the frame is held for the debugger: no update, draw or room change.
extern bool g_FrameHeld;
// The rate the last frame published.
extern int32_t g_FrameRate;
// Restarts the frame clock and the one-second counter (Run_Start).
void MainLoop_ResetClock();
// The debugger link and the profiler: started after the window exists (the
// link listens only when "-debugger <port>" asks for it), stopped at the end.
void DebugHost_Start();
void DebugHost_Stop();
