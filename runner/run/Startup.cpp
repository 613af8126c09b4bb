#include "runner/audio/AudioFrontEnd.h"
#include "runner/audio/AudioStructs.h"
#include "runner/debug/Debug_NetworkInterface.h"
#include "runner/gfx/Camera.h"
#include "runner/gfx/Texture.h"
#include "runner/room/Background.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Surface.h"
#include "runner/run/Startup.h"

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "runner/base/Base64.h"
#include "runner/base/Console.h"
#include "runner/base/JobManager.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/Thread.h"
#include "runner/base/Timing.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Kwl.h"
#include "runner/code/Code_Save.h"
#include "runner/code/Code_Script.h"
#include "runner/code/Code_Text.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/code/VM_Exec.h"
#include "runner/debug/Error_Report.h"
#include "runner/debug/Profiler.h"
#include "runner/function/DsSecure.h"
#include "runner/function/Function_Debug.h"
#include "runner/function/Gif.h"
#include "runner/font/Font.h"
#include "runner/gfx/Texture.h"
#include "runner/gfx/VertexFormat.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"
#include "runner/io/BufferAsync.h"
#include "runner/io/FileBuiltins.h"
#include "runner/gfx/Graphics.h"
#include "runner/input/IO_Main.h"
#include "runner/io/FilePath.h"
#include "runner/io/GameSave.h"
#include "runner/io/HighScore.h"
#include "runner/io/SaveArea.h"
#include "runner/object/Event_Dispatch.h"
#include "runner/object/Instance.h"
#include "runner/object/Instance_Setup.h"
#include "runner/object/MPGrid.h"
#include "runner/object/Object_Class.h"
#include "runner/object/Path.h"
#include "runner/object/Timeline.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/Skeleton.h"
#include "runner/font/UILayer.h"
#include "runner/gfx/Effects.h"
#include "runner/gfx/Shader.h"
#include "runner/room/Asset.h"
#include "runner/room/Room.h"
#include "runner/room/Room_Draw.h"
#include "runner/run/CodeLoad.h"
#include "runner/os/Dialog.h"
#include "runner/os/Window.h"
#include "runner/run/CommandLine.h"
#include "runner/run/DataPackage.h"
#include "runner/run/DebugSymbols.h"
#include "runner/run/FileChooser.h"
#include "runner/run/Dialogs.h"
#include "runner/run/Options.h"
#include "runner/run/MainLoop.h"
#include "runner/run/RoomLife.h"
#include "runner/run/SharedRunnerBlock.h"
#include "runner/run/VideoBuiltins.h"
#include "runner/run/Window.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/Sprite.h"
#include "runner/sequence/Particle.h"

namespace {

// The buffers load and save whole files through the file layer, which keeps
// every name inside the save area or the game's folder.
uint8_t* LoadFromSave(const char* name, int32_t* sizeOut) {
    uint32_t size = 0;
    uint8_t* bytes = File_LoadFromSave(name, &size);
    if (bytes != nullptr && size > uint32_t(INT32_MAX)) {
        Memory_Free(bytes);  // a buffer holds at most 2 GiB
        return nullptr;
    }
    *sizeOut = int32_t(size);
    return bytes;
}

uint8_t* LoadFromBundle(const char* name, int32_t* sizeOut) {
    uint32_t size = 0;
    uint8_t* bytes = File_LoadFromBundle(name, &size);
    if (bytes != nullptr && size > uint32_t(INT32_MAX)) {
        Memory_Free(bytes);  // a buffer holds at most 2 GiB
        return nullptr;
    }
    *sizeOut = int32_t(size);
    return bytes;
}

bool WriteToSave(const char* name, const void* bytes, int32_t length) {
    return length >= 0 && File_WriteToSave(name, bytes, size_t(length));
}

// The first frame's texture id of a sprite, so the texture loader can draw a
// chosen default sprite in place of a page that is not loaded yet: -1 when
// the sprite has no frame texture, -2 when there is no such sprite.
int SpriteFirstTexture(int sprite) {
    const CSprite* s = Sprite_Get(sprite);
    if (s == nullptr) return -2;
    if (const TexturePageEntry* entry = s->GetFrameEntry(0)) return entry->texturePage;
    if (s->textures != nullptr && s->textureCount > 0) return s->textures[0];
    return -1;
}

const BufferFileAccess kBufferFileAccess = {LoadFromSave, LoadFromBundle, WriteToSave};

// What an error report says was running: the event the event layer is in
// (a timeline moment sets the timeline's type, its time step and index), and
// the names of events, rooms and timelines. Objects are named through the
// instance directory.
void CurrentEvent(int32_t* type, int32_t* number, int32_t* object) {
    *type = g_EventType;
    *number = g_EventSubtype;
    *object = g_EventObject;
}
const char* CurrentRoomName() { return CurrentRoom != nullptr ? Room_GetName(Room_Current) : nullptr; }

const ErrorContextSource kErrorContext = {CurrentEvent, Event_GetName, CurrentRoomName, TimeLine_GetName, nullptr};

// What a shown report does around its dialog: the graphics back end's hook
// before it, the keys and buttons let go after it (their releases went to the
// dialog), and for a fatal report (or Abort) the end of the game, which the
// main loop carries out after the event that raised it.
void EndGameAfterError() { RoomChangeCode = kRoomChangeEndAfterError; }
// Before the error dialog shows, the window gets two short spells to take
// what it has pending (a resize, a focus change, the last frame's present):
// 100 ms, one pass of its messages, 100 ms, one more pass. A report that only
// prints (no window: no dialog presenter) has nothing to settle and does not
// wait, so that a run without a window that reports many errors does not
// crawl.
void BeforeErrorDialog() {
    GR_BeforeModalDialog();
    if (os::g_DialogPresenter == nullptr) return;
    for (int i = 0; i < 2; ++i) {
        Timing_Sleep(100000, false);
        (void)Win_ProcessMessages();
    }
}
const ErrorShowHooks kErrorShowHooks = {BeforeErrorDialog, IO_Clear, EndGameAfterError};

bool ReadWholeFile(const std::string& name, std::vector<uint8_t>* out) {
    FILE* f = fopen(name.c_str(), "rb");
    if (f == nullptr) return false;
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) out->insert(out->end(), buffer, buffer + n);
    bool ok = ferror(f) == 0;
    fclose(f);
    return ok;
}

// Empties the GPU state stack that an earlier game of this process left,
// keeping the states in force (popping would bring back that game's).
void EmptyGpuStateStack() {
    if (RenderStateManager::StackDepth() == 0) return;
    uint32_t render[kRenderStateCount];
    uint32_t samplers[kSamplerStages * kSamplerKinds];
    for (int i = 0; i < kRenderStateCount; ++i) render[i] = RenderStateManager::GetState(i);
    for (int j = 0; j < kSamplerStages * kSamplerKinds; ++j) {
        samplers[j] = RenderStateManager::GetSamplerState(j / kSamplerKinds, j % kSamplerKinds);
    }
    while (RenderStateManager::StackDepth() > 0) RenderStateManager::PopState(false);
    for (int i = 0; i < kRenderStateCount; ++i) RenderStateManager::SetState(i, render[i]);
    for (int j = 0; j < kSamplerStages * kSamplerKinds; ++j) {
        RenderStateManager::SetSamplerState(j / kSamplerKinds, j % kSamplerKinds, samplers[j]);
    }
}

}  // namespace

bool RunnerLoadGame(std::vector<uint8_t>* package) {
    std::string& game = g_CommandLine.gameFile;
    StartupConsole->Output("RunnerLoadGame: %s\n", game.c_str());
    // Without a game file the player picks one, unless the run is headless
    // or there is no display to ask on; a cancelled choice ends the run.
    if (game.empty() && !g_CommandLine.headless && os::Display_Available()) game = FileChooser_ChooseGameFile();
    if (game.empty()) {
        fprintf(stderr, "Unable to find game!!: no game file; give one with -game <file>\n");
        return false;
    }
    const std::string given = game;
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(game, error);
    if (!error) game = absolute.string();
    // The game's folder is the bundle folder; the first game also fixes the
    // launch folder and prints it.
    SaveArea_SetGameFile(game.c_str());
    if (!File_Exists(game.c_str())) {
        // A game kept in the save area is read from there.
        std::string saved = Path_ResolveSave(given.c_str());
        StartupConsole->Output("not in bundle\n");
        if (!saved.empty()) {
            game = saved;
            SaveArea_SetGameFile(game.c_str());
        }
    }
    StartupConsole->Output("RunnerLoadGame() - %s\n", game.c_str());
    StartupConsole->Output("ZBG Game launching. Game file: %s\n", game.c_str());
    // "options.ini" beside the game, then the runner options from it (even
    // when there is none).
    Options_LoadStartupIni(game);
    // The optional debug-symbol file beside the game, kept for the debugger link.
    DebugSymbols_Load(DebugSymbols_PathFor(game));
    StartupConsole->Output("Reading File %s\n", game.c_str());
    if (!ReadWholeFile(game, package)) {
        OutputConsole->Output("FAILED to load File %s\n", game.c_str());
        char text[1024];
        snprintf(text, sizeof text, "Unable to find game!!: %s", game.c_str());
        Win_ShowMessage(text);
        return false;
    }
    StartupConsole->Output("Loaded File %s(%zu)\n", game.c_str(), package->size());
    return true;
}

namespace {

// A code entry's debug record in the debug-symbol file, with the bytes of the
// file from it on.
const uint8_t* DebugRecordOfCode(int32_t codeIndex, size_t* bytes) {
    const uint8_t* record = DebugSymbols_GetRecord(codeIndex);
    size_t size = 0;
    const uint8_t* file = DebugSymbols_File(&size);
    if (record == nullptr || file == nullptr) return nullptr;
    *bytes = size - static_cast<size_t>(record - file);
    return record;
}

void PauseProfiling() { Profiler::SetPaused(true); }
const CodeProfiler kCodeProfiler{&g_ProfilingOn, Profiler::Begin, Profiler::End, PauseProfiling};

// The text form of an asset reference names its asset.
const char* AssetNameForText(int32_t assetKind, int32_t index) { return Asset_GetName(index, assetKind); }

// A game end asked for by a script file's top-level code stops the rest of
// that code from running before the first room.
bool GameEndRequested() { return RoomChangeCode == kRoomChangeEndGame; }

}  // namespace

namespace {

// The precise wait's spin pumps the window's messages; a close request it
// meets stays pending for the main loop's own pump.
void PumpWindowMessages() { (void)Win_ProcessMessages(); }

}  // namespace

namespace {

// The message box the built-in variable table shows when it is full.
void ShowNotice(const char* text) { Win_ShowMessage(text); }

}  // namespace

bool Runner_InitSubsystems() {
    // A script exception raised here goes to the unhandled-exception
    // handling, which ends the process; reaching the end means it completed.
    try {
        // The runner clock starts again at 0 for every pass: a game that a game
        // change or "-exit" starts in this process reads its time from its own
        // start, as its first game did.
        Timing_Init();
        Timing_SetMessagePump(PumpWindowMessages);
        // The window state a runner that started this one handed over, or
        // a fresh block for a runner this one may start.
        SharedRunnerBlock_Open();
        // Numbers are read and written in the "C" form whatever the user's
        // settings, times in the user's own. The character classes stay the
        // process's: under a UTF-8 character locale the window system's dialogs
        // look for fonts that a display may not have (Xvfb has none) and fail to
        // show, error reports among them. The runner's UTF-8 character classes
        // come from a locale object of their own (Function_Utf8).
        setlocale(LC_NUMERIC, "C");
        setlocale(LC_TIME, "");
        Code_SetDebugRecordSource(DebugRecordOfCode);
        Text_SetAssetNameSource(AssetNameForText);
        // A Base64 text that does not fit its buffer is a runtime error.
        Base64_SetErrorReporter(Error_ReportText);
        Code_SetProfiler(&kCodeProfiler);
        Script_SetEndQuery(GameEndRequested);
        Instances_Install();
        Error_SetContextSource(&kErrorContext);
        Error_SetShowHooks(&kErrorShowHooks);
        BuiltinVar_SetNotice(ShowNotice);
        BuiltinVar_InitTable();
        Builtins_RegisterPreload();
        // Every script variable id starts as an instance variable: a loaded game
        // save marks the ids it holds as globals.
        GlobalFlags_Init();
        Highscore_Init();
        Run_InitGlobals();
        Run_InstallInputServices();
        Run_InstallHandleServices();
        Buffer_SetFileAccess(&kBufferFileAccess);
        DsSecure_InstallRunnerIo();
        TextureLoadManager::Init();
        TextureLoadManager_SetSpriteResolver(SpriteFirstTexture);
        MemoryManagerMutex_Create();
        Draw_InitCircleTables();
    } catch (ZBKWLException& e) {
        Exception_HandleUnhandled(e);
    }
    return true;
}

bool Runner_LoadCode(uint8_t* data, size_t size) {
    // While a game file loads, runtime errors are shown and loading goes on
    // (a next game of the same process loads as the first did); no error of
    // an earlier game stands as this one's last error.
    g_ErrorsThrow = false;
    Error_ClearLast();
    // First pass: header, built-ins, strings and variable fix-ups.
    if (!Code_Load(data, size)) {
        Console_Printf("Failed to load the game\n");
        return false;
    }
    CodeLoad_CreateGlobals();
    // The collector's thread starts once the global object and the object
    // container exist; a later pass of the process finds it running.
    GC_ThreadStart();
    // The cameras of an earlier package go; the default camera is made first,
    // so the rooms' view cameras take the slots after it.
    g_CameraManager.DestroyAll();
    Camera_CreateDefault();
    // The GUI size, offsets and scale start from their defaults for each game.
    Gui_Reset();
    return true;
}

bool Runner_LoadGameData(uint8_t* data, size_t size) {
    Console_Printf("LoadGameData()\n");
    // Everything the load makes lives as long as the game: oldest generation.
    GCLoadGeneration loading;
    Skeleton_ResetLoadErrors();
    Audio_SetNoAudio(g_CommandLine.noAudio);
    VM_SetTrace(g_CommandLine.trace);
    // "-vmtrace", "-oldexec" and "-headless" reach the interpreter's trace, the
    // code executor and the collector before any code of the package runs.
    Debug_VMTrace = g_CommandLine.vmTrace;
    g_CodeExecEnabled = g_CommandLine.codeExecutorEnabled;
    GC_SetHeadless(g_CommandLine.headless);
    if (!DataPackage_ProcessChunks(data, size)) {
        Console_Printf("Failed to load the game\n");
        return false;
    }
    // Every name the compiled game code uses must resolve before any of it
    // runs, scripts to the routines their code entries are bound to.
    Script_Bind();
    Kwl_InitRuntime();
    if (!Kwl_ResolveNames()) {
        Console_Printf("Failed to load the game\n");
        return false;
    }
    Instance_LastId = static_cast<int32_t>(g_GameHeader.lastObjectId);
    std::vector<int32_t> order(g_GameHeader.roomOrder.begin(), g_GameHeader.roomOrder.end());
    Room_SetOrder(order.data(), static_cast<int32_t>(order.size()));
    // The temporary folder is named after the game, which the header has
    // only now given.
    File_InitSubsystems();
    // The game is loaded and its variable names are known: from here on every
    // runtime error is raised as a script exception carrying the error
    // struct, which the game's try blocks and its unhandled-exception handler
    // see.
    g_ErrorsThrow = true;
    return true;
}

namespace {
// Set before main by the game's code, when it has a check.
Runner_PackageCheck g_packageCheck = nullptr;
}  // namespace

Runner_PackageCheck Runner_SetPackageCheck(Runner_PackageCheck check) {
    const Runner_PackageCheck previous = g_packageCheck;
    g_packageCheck = check;
    return previous;
}

bool Runner_PrepareGame(bool gamePrepare) {
    // The global variables' table is made with the globals (Runner_LoadCode).
    OutputConsole->Output("Variable_Global_Init()\n");
    OutputConsole->Output("PrepareGame()\n");
    OutputConsole->Output("Audio_Init()\n");
    Audio_Init();
    if (gamePrepare) {
        OutputConsole->Output("Game_Prepare()\n");
        Game_Prepare();
    }
    OutputConsole->Output("Script_Prepare() \n");
    // A debugger asked for at start-up sets its breakpoints before any of the
    // game's code runs.
    Debug_WaitForDebuggerAtStart();
    // A step that fails shows its message and the game does not start.
    auto failed = [](const char* text) {
        OutputConsole->Output("%s\n", text);
        Win_ShowMessage(text);
        return false;
    };
    // The script files' top-level code runs here: what it throws and does not
    // catch ends the game as an uncaught exception of a frame does.
    bool prepared = false;
    try {
        prepared = Script_Prepare();
    } catch (ZBKWLException& e) {
        Exception_HandleUnhandled(e);
    }
    if (!prepared) return failed("Failed to compile the scripts.");
    OutputConsole->Output("TimeLine_Prepare() \n");
    if (!TimeLine_Prepare()) return failed("Failed to compile the actions in the time lines.");
    OutputConsole->Output("Object_Prepare() \n");
    if (!Object_Prepare()) return failed("Failed to compile the actions in the objects.");
    OutputConsole->Output("Room_Prepare() \n");
    if (!Sequence_BindEventMethods()) return failed("Failed to prepare Sequences");
    // The base of the GPU state stack, which a game start restores: the
    // states in force, pushed once on an empty stack.
    EmptyGpuStateStack();
    RenderStateManager::PushState();
    OutputConsole->Output("Finished PrepareGame() \n");
    if (g_packageCheck != nullptr && !g_packageCheck()) {
        Console_Printf("Failed to load the game\n");
        return false;
    }
    return true;
}

void Runner_ReportLoadErrors() {
    const int32_t errors = Skeleton_LoadErrorCount();
    if (errors == 0) return;
    // A report about loading, made outside any frame: shown, never thrown.
    char text[1024];
    snprintf(text, sizeof text,
             "Spine Errors Detected: %d errors found - last error:\n%s\n see console output for further errors", errors,
             Skeleton_LastError());
    Error_Raise(text, false, true);
}

// ---- the timer period ----

namespace {

// The finest and coarsest periods the timer takes, in milliseconds. Sleeps
// wait on clock_nanosleep, far finer than a millisecond, so the frame pacing
// can ask for 1 ms.
constexpr int kTimerPeriodMinMs = 1;
constexpr int kTimerPeriodMaxMs = 1000000;

int g_timerPeriod = 0;              // the period in force, 0 when none
bool g_timerPeriodByGame = false;   // the game set it, not the start-up
int32_t g_sleepMarginBeforePeriod;  // the sleep margin to restore with it

}  // namespace

void Timer_SetSchedulerResolution(int period, bool byGame) {
    Timer_RestoreSchedulerResolution();
    if (period <= 0) return;
    period = period < kTimerPeriodMinMs ? kTimerPeriodMinMs : (period > kTimerPeriodMaxMs ? kTimerPeriodMaxMs : period);
    g_timerPeriod = period;
    g_timerPeriodByGame = byGame;
    Console_Printf("Setting scheduler resolution to %d\n", period);
    g_sleepMarginBeforePeriod = Timing_GetSleepMargin();
    if (period < g_sleepMarginBeforePeriod) Timing_SetSleepMargin(period);
}

void Timer_RestoreSchedulerResolution() {
    if (g_timerPeriod == 0) return;
    Console_Printf("Unsetting previous scheduler resolution of %d\n", g_timerPeriod);
    g_timerPeriod = 0;
    g_timerPeriodByGame = false;
    Timing_SetSleepMargin(g_sleepMarginBeforePeriod);
}

int Timer_GetSchedulerResolution() { return g_timerPeriod > 0 && g_timerPeriodByGame ? g_timerPeriod : -1; }

int Timer_MinimumPeriod() { return kTimerPeriodMinMs; }

namespace {

// The job manager's token faults are runtime errors. A worker thread that
// releases a token cannot raise a script error (the game's code runs on the
// main thread alone), so its reports go to the console instead.
void ReportJobError(const char* text) {
    if (Thread_IsMainThread()) {
        Error_ReportText(text);
    } else {
        Console_Printf("%s", text);
    }
}

JobManager* g_jobs = nullptr;

}  // namespace

JobManager* Runner_Jobs() {
    if (g_jobs == nullptr) {
        JobManager_SetErrorReporter(ReportJobError);
        g_jobs = new JobManager();
        g_jobs->Start();
    }
    return g_jobs;
}

void Runner_StopJobs() {
    JobManager* jobs = g_jobs;
    if (jobs == nullptr) return;
    // The destructor joins every worker thread; a job that still runs may ask
    // for the manager meanwhile, so it is forgotten only afterwards.
    delete jobs;
    g_jobs = nullptr;
}

