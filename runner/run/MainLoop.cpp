#include "runner/audio/AudioFrontEnd.h"
#include "runner/run/MainLoop.h"

#include <math.h>

#include <algorithm>

#include "runner/font/Font.h"
#include "runner/base/JobManager.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/Mutex.h"
#include "runner/base/Timing.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Code_GC.h"
#include "runner/debug/DebugOverlay.h"
#include "runner/debug/Debug_NetworkInterface.h"
#include "runner/debug/Profiler.h"
#include "runner/gfx/Effects.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Texture.h"
#include "runner/input/Events_Input.h"
#include "runner/input/Gamepad.h"
#include "runner/input/IO_Main.h"
#include "runner/input/IO_VirtualKeys.h"
#include "runner/io/BufferManager.h"
#include "runner/io/GameSave.h"
#include "runner/net/AsyncEvent.h"
#include "runner/net/SocketTable.h"
#include "runner/object/Collision.h"
#include "runner/object/Event_Dispatch.h"
#include "runner/object/Instance.h"
#include "runner/object/Object_Class.h"
#include "runner/object/TimeSource.h"
#include "runner/object/Timeline.h"
#include "runner/physics/Physics.h"
#include "runner/room/Room.h"
#include "runner/room/Room_Draw.h"
#include "runner/run/Options.h"
#include "runner/run/OsPause.h"
#include "runner/run/RoomLife.h"
#include "runner/run/SharedRunnerBlock.h"
#include "runner/run/RoomLife_Internal.h"
#include "runner/run/Startup.h"
#include "runner/run/Window.h"
#include "runner/net/Wallpaper.h"
#include "runner/run/CommandLine.h"
#include "runner/sequence/Particle.h"
#include "runner/sequence/Sequence.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/VideoPlayer.h"

GameSpeed g_GameSpeed;
MainLoopTiming g_MainLoopTiming;
bool g_DrawEventsEnabled = true;
int64_t g_FramesDrawn = 0;
int64_t g_FrameTotal = 0;
int32_t g_FramesLastSecond = 0;
bool g_FrameHeld = false;
int32_t g_FrameRate = 60;

void MainLoop_PreciseSleep(int64_t micros) { Timing_Sleep(micros, true); }
MainLoopClock g_MainLoopClock = Timing_Time;
MainLoopSleep g_MainLoopSleep = MainLoop_PreciseSleep;
void MainLoop_PlainSleep(int64_t micros) { Timing_Sleep(micros, false); }
MainLoopSleep g_MainLoopPlainSleep = MainLoop_PlainSleep;

namespace {

// A sprite's playback speed type that counts frames per game frame (0 counts
// frames per second).
constexpr int32_t kSpriteSpeedPerGameFrame = 1;
// The rate a frame reports when the game is not running or just ended.
constexpr int32_t kIdleFrameRate = 60;
// The overlay colour of the frame's wait section.
constexpr uint32_t kTimelineTimingWait = 0xff804040;
// The longest wait of one frame.
constexpr float kMaxFrameWaitMicros = 1000000.0f;
// A refresh rate within this of a whole multiple of the frame rate lets
// present pace the frame instead of a sleep.
constexpr double kSwapIntervalTolerance = 0.1;
// Swap intervals from this multiple up are not used for pacing.
constexpr int32_t kMaxSwapInterval = 5;
MainLoopFrameCallback g_frameCallback = nullptr;

// Live wallpaper: frames counted to time the occlusion test, and its result.
int64_t g_wallpaperFrames = 0;
bool g_wallpaperOccluded = false;
// Frames between two occlusion tests, while shown and while occluded.
constexpr int64_t kOcclusionTestFrames = 60;
constexpr int64_t kOccludedTestFrames = 10;

// How often the frame holds the buffer lock (its update may run a frame of
// its own); main thread only.
int32_t g_frameLockHolds = 0;

// The frame's hold of the buffer lock, which extension threads wait for
// between frames; let go early by MainLoop_ReleaseFrameLock.
class FrameLock {
public:
    FrameLock() {
        Buffer_FrameMutex().Lock();
        ++g_frameLockHolds;
    }
    ~FrameLock() {
        if (g_frameLockHolds == 0) return;
        --g_frameLockHolds;
        Buffer_FrameMutex().Unlock();
    }
    FrameLock(const FrameLock&) = delete;
    FrameLock& operator=(const FrameLock&) = delete;
};

int64_t g_lastCall = 0;      // clock at the last MainLoop_Frame
int64_t g_frameStart = 0;    // clock when the current frame's work began
int64_t g_secondStart = 0;   // start of the one-second window
int32_t g_secondCount = 0;   // frames in that window

// ---- passes of subsystems that are not part of this runner yet ----
// Each keeps its place in the frame; the subsystem's own pass goes here.

// A frame clock other than the real one (one that moves only as frames run)
// paces the audio: a sound then lasts as many frames as it would at the frame
// rate however fast the frames go, and ends in the same frame on every run.
// On the real clock the output device paces it.
void AudioTick() {
    Audio_SetTickClock(g_MainLoopClock == Timing_Time ? nullptr : g_MainLoopClock);
    Audio_Tick();
}
void DisplayResetCountdown() { Window_UpdateDisplay(); }
// The shown virtual keys go over the finished frame, GUI included, before
// present.
void InputEndOfFrame() {
    if (GR_DeviceValid()) IO_DrawVirtualKeys();
}
void DebuggerPoll() { Debug_Tick(); }
// Sockets and servers are read and their events posted.
void NetworkingEvents() { Network_Process(); }
// The message keys that sprites' own sequences crossed this step.
void BroadcastEvents() {
    SpriteMessages_Dispatch();
    SpriteMessages_Reset();
}
void ParticlesUpdate() { Particles_UpdateAll(); }
// The video player moves its clock on by the frame and closes an ended video.
void VideoFrameWork() { VideoPlayer_Tick(TimeSource_DeltaTime()); }
// Texture pages and groups loading in the background advance by one state.
void TextureLoadWork() { TextureLoadManager::Update(); }
// The HTTP and other asynchronous results: the asynchronous event channel
// delivers its finished requests here.
void DispatchAsyncEvents() {
    Events_HttpResults();
}

// The step's check between passes: true when the step must stop.
bool StopStep() {
    MainLoop_FlushPendingLists();
    return RoomChangeCode != kRoomChangeNone;
}

void RemoveMarked() {
    if (CurrentRoom != nullptr) CurrentRoom->RemoveMarkedInstances();
}

// Speed, friction and gravity, then the move, for every active instance.
void ApplyMotion() {
    if (CurrentRoom == nullptr) return;
    CInstance* inst = CurrentRoom->activeHead;
    while (inst != nullptr) {
        CInstance* next = inst->roomNext;
        // Destroyed instances stay in the list until the removal pass: they
        // neither move nor reach the end of their path, so no end-of-path
        // event runs game code on an instance that is gone.
        if (inst->IsLive()) {
            inst->ApplyFrictionAndGravity();
            if (inst->AdvancePath() && inst->passStamp <= g_EventPassCounter) Event_PerformOnInstance(inst, inst, 7, 8);
            if (inst->hSpeed != 0 || inst->vSpeed != 0) inst->SetPosition(inst->x + inst->hSpeed, inst->y + inst->vSpeed);
        }
        inst = next;
    }
}

}  // namespace

// ---- GameSpeed ----

double GameSpeed_GetFPS(const GameSpeed* speed) {
    const double fps = speed->framesPerSecond.load();
    if (fps > 0) return fps;
    const int64_t duration = speed->lastDuration.load();
    if (duration < 1) return 30.0;
    return 1000000.0 / double(duration);
}

void GameSpeed_SetFPS(GameSpeed* speed, double fps) {
    speed->framesPerSecond.store(fps);
    speed->gameTime.store(0);
    speed->lastDuration.store(0);
    speed->paused.store(false);
    speed->lastTick.store(fps > 0 ? g_MainLoopClock() : 0);
}

int64_t GameSpeed_Tick(GameSpeed* speed) {
    const double fps = speed->framesPerSecond.load();
    const int64_t last = speed->lastTick.load();
    const int64_t now = fps > 0 ? last + int64_t(1000000.0 / fps) : g_MainLoopClock();
    const int64_t duration = now - last;
    speed->lastDuration.store(duration);
    if (!speed->paused.load()) speed->gameTime.fetch_add(duration);
    speed->lastTick.store(now);
    return now;
}


void MainLoop_ResetClock() {
    const int64_t now = g_MainLoopClock();
    g_lastCall = now;
    g_frameStart = now;
    g_secondStart = now;
    g_secondCount = 0;
    g_wallpaperFrames = 0;
    g_wallpaperOccluded = false;
}

int64_t Timing_FreeDeferredObjects(int64_t budgetMicros) {
    const int64_t start = g_MainLoopClock();
    // The collector hands dead objects to its own thread; what comes back for
    // the main thread (recycled cells, strings and arrays to release) is
    // worked off here while the frame waits anyway, as much of it as the
    // budget leaves time for.
    GC_ProcessDecrefListsWithin(g_MainLoopClock, start, budgetMicros);
    return std::max<int64_t>(0, budgetMicros - (g_MainLoopClock() - start));
}

// ---- one frame ----

int32_t MainLoop_Frame() {
    try {
        // The profiler's frame takes in the wait as well: its overhead of
        // the frame before is known from here on.
        Profiler::FrameBegin();
        OsPause_Update();
        // Clocks.
        const int64_t now = g_MainLoopClock();
        const int64_t delta = now - g_lastCall;
        g_lastCall = now;
        g_frameStart = std::min(g_frameStart, now);
        TimeSource_FrameStart(delta);
        // Temporary texts and values of the last frame are given up here,
        // before this frame's game code takes new ones.
        Nursery_Reset();
        GameSpeed_Tick(&g_GameSpeed);

        // Rate.
        const bool fixedRate = g_GameSpeed.framesPerSecond.load() > 0;
        const int32_t rate = fixedRate ? int32_t(GameSpeed_GetFPS(&g_GameSpeed)) : kIdleFrameRate;
        g_FrameRate = rate;
        GC_SetGameSpeed(rate);

        // Budget: what is left of this frame's time after its work.
        // The profiler's own cost is no work of the game's.
        const int64_t elapsed = now - g_frameStart - (g_ProfilingOn ? int64_t(Profiler::LastOverhead()) : 0);
        float wait = 0;
        if (fixedRate && rate > 0) {
            wait = std::min(std::max(0.0f, 1000000.0f / float(rate) - float(elapsed)), kMaxFrameWaitMicros);
        }

        MainLoopTiming& timing = g_MainLoopTiming;
        // A parent runner that handed over its window can ask this one not
        // to pace on vertical blanks.
        if (SharedRunnerBlock_Get()->timingOverride != 0 && timing.method == 1) {
            timing.method = 0;
            timing.vsync = false;
        }
        // The display tells when its vertical-blank waits proved unusable.
        if (GR_DeviceValid()) {
            timing.vblankFailed = GR_VBlankFallback();
            timing.refreshRate = GR_GetRefreshRate();
        }
        if (timing.sleepAllowed && timing.method != 2) {
            if (timing.method == 1 && !timing.vblankFailed && fixedRate && rate > 0) {
                timing.swapInterval = timing.vsync ? 1 : 0;
                const double t = timing.refreshRate / double(rate);
                const double n = floor(t + 0.5);
                if (fabs(t - n) < kSwapIntervalTolerance && n < kMaxSwapInterval) {
                    timing.swapInterval = std::max(int32_t(n), timing.swapInterval);
                    wait = 0;
                }
            }
            // "TimingWait": main-thread jobs, then deferred deletions, then sleep.
            DebugOverlay_TimingBegin(kTimelineTimingWait, "TimingWait");
            {
                const Profiler_EndMarker section(kProfileInternal, kProfileRoomSpeedSync);
                int64_t budget = int64_t(wait);
                JobManager* jobs = Runner_Jobs();
                if (jobs != nullptr) budget = jobs->RunMainThreadJobs(budget);
                if (budget > 0) budget = Timing_FreeDeferredObjects(budget);
                if (budget > 0) g_MainLoopSleep(budget);
            }
            DebugOverlay_TimingEnd();
        }

        if (!Run_IsRunning()) {
            Profiler::FrameEnd();
            return kIdleFrameRate;
        }

        g_frameStart = g_MainLoopClock();
        if (g_frameStart / 1000000 > g_secondStart / 1000000) {
            g_FramesLastSecond = g_secondCount;
            g_secondCount = 0;
            g_secondStart = g_frameStart;
        }
        ++g_secondCount;
        ++g_FrameTotal;

        // A live wallpaper that nothing of shows only keeps its sound going
        // and waits out the frame.
        if (g_CommandLine.wallpaper) {
            ++g_wallpaperFrames;
            const int64_t every = g_wallpaperOccluded ? kOccludedTestFrames : kOcclusionTestFrames;
            if (g_wallpaperFrames % every == 0) g_wallpaperOccluded = Window_IsOccluded();
            if (g_wallpaperOccluded) {
                AudioTick();
                Profiler::FrameEnd();
                g_MainLoopPlainSleep(rate > 0 ? 1000000 / rate : 0);
                return rate;
            }
        }

        FrameLock hold;
        AudioTick();
        if (!g_FrameHeld) {
            DisplayResetCountdown();
            const bool device = GR_DeviceValid();
            if (device) {
                // Present paces the frame when the wait above left it to it.
                GR_SetTimingMethod(timing.method);
                GR_SetGameSpeed(double(rate));
                GR_SetVBlankCount(timing.swapInterval);
                GR_BeginFrame();
            }
            const bool profiled = g_ProfilingOn;
            if (profiled) Profiler::StepBegin();
            if (g_frameCallback != nullptr) {
                g_frameCallback();
            } else {
                MainLoop_UpdateAndDraw();
            }
            if (profiled) Profiler::StepEnd();
            InputEndOfFrame();
            if (device) GR_EndFrame(RoomChangeCode == kRoomChangeNone && g_DrawEventsEnabled);
            const bool ended = MainLoop_HandleRoomChange();
            Profiler::FrameEnd();
            if (ended) return kIdleFrameRate;
            Debug_OnRoomChange();
        } else {
            Profiler::FrameEnd();
        }
        DebuggerPoll();
        // The frame is held only while the game waits for its debugger.
        if (g_FrameHeld && !Debug_IsWaitingForDebugger()) {
            g_FrameHeld = false;
            Game_EnterFirstRoom();
        }
        return rate;
    } catch (ZBKWLException& e) {
        Exception_HandleUnhandled(e);
    }
}

void MainLoop_SetFrameCallback(MainLoopFrameCallback callback) { g_frameCallback = callback; }

void MainLoop_ResetFrameState() {
    RenderStateManager::ForceApplyAll();
    Font_UpdateCaches();
}

void MainLoop_ReleaseFrameLock() {
    for (; g_frameLockHolds > 0; --g_frameLockHolds) Buffer_FrameMutex().Unlock();
}

void MainLoop_FrameStart() {
    MainLoop_ResetFrameState();
    // A loaded game starts with no key held, no typed text and no button
    // down from the one it replaces.
    if (GameSave_LoadPending()) {
        IO_Clear();
        GameSave_ApplyQueued();
    }
}

void MainLoop_UpdateAndDraw() {
    // The phases are the debug overlay's timeline sections.
    DebugOverlay_TimingBegin(kTimelineGC, "Garbage Collector");
    DebugOverlay_TimingEnd();
    MainLoop_FrameStart();
    DebugOverlay_TimingBegin(kTimelineIO, "IO&Zumbel");
    IO_Poll();
    DebugOverlay_TimingEnd();
    // A game that freezes while another window is active neither steps nor
    // draws then (a run without a window has no other window to yield to).
    if ((g_GameOptions.OptionFlags & kOptionFreezeUnfocused) != 0 && Window_Get() != nullptr && !Window_HasFocus()) {
        return;
    }
    DebugOverlay_TimingBegin(kTimelineUpdate, "Update");
    DoAStep();
    DebugOverlay_TimingEnd();
    if (RoomChangeCode != kRoomChangeNone) return;
    DebugOverlay_TimingBegin(kTimelineDraw, "Draw");
    MainLoop_Draw();
    DebugOverlay_TimingEnd();
    ++g_FramesDrawn;
    DebugOverlay_TimingBegin(kTimelineGC, "Garbage Collector");
    if (RoomChangeCode == kRoomChangeNone) GC_CollectStep(-1);
    DebugOverlay_TimingEnd();
}

void MainLoop_FlushPendingLists() {
    const Profiler_EndMarker section(kProfileInternal, kProfileUpdateActiveLists);
    if (CurrentRoom != nullptr && !g_PendingActivations.empty()) CurrentRoom->SyncLists();
    g_PendingActivations.clear();
    Instance_ProcessPendingObjectChanges();
    std::vector<CInstance*> depthChanges;
    depthChanges.swap(g_DepthChanges);
    for (CInstance* inst : depthChanges) RoomModel_UpdateInstanceDepth(CurrentRoom, inst);
    Particles_ApplyPendingDepths();
    // The audio engine's deferred work, after every flush: between the
    // step's passes, at room start and around the draw.
    Audio_SubTick();
}

void DoAStep() {
    if (CurrentRoom == nullptr) return;
    bool anyTimeline = false;
    bool anyPath = false;
    for (CInstance* inst = CurrentRoom->activeHead; inst != nullptr; inst = inst->roomNext) {
        inst->xPrevious = inst->x;
        inst->yPrevious = inst->y;
        if (inst->pathState != nullptr) inst->pathState->pathPositionPrevious = inst->pathState->pathPosition;
        if (inst->pathState != nullptr && inst->pathState->pathIndex >= 0) anyPath = true;
        if ((inst->instanceFlags & kInstTimelineRunning) != 0) anyTimeline = true;
        Instance_AdvanceAnimation(inst);
    }

    // The layers scroll and their backgrounds, sprites and tilemaps animate.
    CurrentRoom->UpdateLayers();
    SequenceManager::DispatchRoomEvents(CurrentRoom, kSequenceEventStep, 1);
    Events_Step(kStepBegin);
    if (StopStep()) return;
    NetworkingEvents();
    if (StopStep()) return;
    if (anyTimeline) Events_Timelines();
    if (StopStep()) return;
    Events_TimeSources();
    if (StopStep()) return;
    Events_Alarms();
    if (StopStep()) return;
    Events_Keyboard();
    if (StopStep()) return;
    Joystick_EventPass();
    if (StopStep()) return;
    Events_Mouse();
    if (StopStep()) return;
    // The layer effects step with the step pass, after the input passes.
    EffectsManager::Step(CurrentRoom);
    // The room's sequences advance and deliver the messages and moments
    // their heads crossed, before the step pass; the messages of sprites'
    // own sequences follow the step pass.
    SequenceRoom_Update(CurrentRoom);
    SequenceManager::DispatchRoomEvents(CurrentRoom, kSequenceEventStep, 0);
    Events_Step(kStepNormal);
    if (StopStep()) return;
    BroadcastEvents();
    // A room with a physics world moves its instances by the world's step,
    // which also delivers the collisions it found. Either way the motion is
    // the profiler's instance-movement section.
    {
        const Profiler_EndMarker section(kProfileInternal, kProfileHandleInstanceMovement);
        CPhysicsWorld* physics = CurrentRoom != nullptr ? CurrentRoom->physicsWorld : nullptr;
        if (physics != nullptr) {
            PhysicsWorld_Update(physics, int32_t(GameSpeed_GetFPS(&g_GameSpeed)), anyPath);
        } else {
            ApplyMotion();
        }
    }
    if (StopStep()) return;
    Events_OutsideAndBoundary();
    if (StopStep()) return;
    DispatchAsyncEvents();
    if (StopStep()) return;
    if (CurrentRoom == nullptr || CurrentRoom->physicsWorld == nullptr) Events_Collisions();
    if (StopStep()) return;
    SequenceManager::DispatchRoomEvents(CurrentRoom, kSequenceEventStep, 2);
    Events_Step(kStepEnd);
    if (StopStep()) return;
    ParticlesUpdate();
    if (g_CommandLine.wallpaper && g_NetworkManager != nullptr) g_NetworkManager->Process();
}

void MainLoop_Draw() {
    TextureLoadWork();
    RemoveMarked();
    if (g_DrawEventsEnabled) {
        Draw_Room();
        MainLoop_FlushPendingLists();
    }
    VideoFrameWork();
    MainLoop_FlushPendingLists();
}

void Instance_AdvanceAnimation(CInstance* inst) {
    // A sprite with its own sequence is animated by it.
    if (Sequence_AdvanceInstanceAnimation(inst, GameSpeed_GetFPS(&g_GameSpeed))) return;
    // The image index moves by the image speed scaled by the sprite's own
    // playback speed (per game frame, or frames per second over the game's
    // rate), and wraps at the sprite's frame count, with the animation-end
    // event. Without a sprite it moves by the image speed alone.
    const CSprite* sprite = Sprite_Get(inst->spriteIndex);
    if (sprite == nullptr) {
        inst->imageIndex += inst->imageSpeed;
    } else if (sprite->playbackSpeedType == kSpriteSpeedPerGameFrame) {
        inst->imageIndex += inst->imageSpeed * sprite->playbackSpeed;
    } else {
        const double fps = GameSpeed_GetFPS(&g_GameSpeed);
        if (fps != 0) inst->imageIndex += float(sprite->playbackSpeed / fps * inst->imageSpeed);
    }
    // Wrapping at the frame count. An instance with no frames (no sprite)
    // has nothing to wrap around and raises no animation end: taken
    // literally, the wrap test would hold at every step and run the event
    // every frame, which the game's objects without a sprite do not expect
    // (their handlers play their sounds again and read state that their
    // create event has not set yet).
    const int32_t n = inst->GetImageNumber();
    if (n <= 0) return;
    if (inst->imageIndex >= float(n)) {
        inst->framesWrapped += float(n);
        inst->imageIndex -= float(n);
    } else if (inst->imageIndex < 0) {
        inst->framesWrapped -= float(n);
        inst->imageIndex += float(n);
    } else {
        return;
    }
    Event_PerformOnInstance(inst, inst, EVENT_OTHER, 7);
}
