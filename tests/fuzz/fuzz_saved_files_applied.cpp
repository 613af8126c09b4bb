// The settings file and the save slots as the running game meets them: the
// game's package started once into the title room, headless, with the game's
// own error reporter and the real option applier. The first byte picks the
// file, the rest is its bytes:
//   even: "Settings.config", read by the settings loader as the splash screen
//         calls it (restoring the last slot);
//   odd:  every slot "Save<N>.save", the settings' last slot pointing at the
//         first, and the title room restarted, so that its creation code
//         loads that slot, writes it back and previews all twelve.
// The title room then runs kFrames frames. A runtime error report, or the
// game ending, is a finding: the report and the console's last lines are
// printed and the process aborts. Hangs and huge allocations are libFuzzer's
// to catch (-timeout, -malloc_limit_mb).
//
// Each input starts from the same files and options: the save area emptied,
// then the settings the game writes on its first start (its last slot the
// first) loaded as the splash screen loads them.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/base/Console.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Code_Function.h"
#include "runner/debug/Error_Report.h"
#include "runner/gfx/Graphics.h"
#include "runner/input/IO_Main.h"
#include "runner/io/SaveArea.h"
#include "runner/object/Instance.h"
#include "runner/room/Room.h"
#include "runner/run/MainLoop.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"
#include "tests/fuzz/FuzzSupport.h"

namespace a = game::assets;

namespace {

// Frames the title room runs after a file is loaded.
constexpr int kFrames = 60;
// Frames the boot logo may take to hand over to the title room.
constexpr int kBootFrames = 2000;
// The save slots the title room previews.
constexpr int kSlots = 12;
// Console text kept for a finding's report.
constexpr size_t kConsoleKept = 4000;

std::string g_console;       // the console's last kConsoleKept characters
std::string g_folder;        // the save area
std::string g_settings;      // the settings record of the first start, last slot 0
int g_reports = 0;           // reports before the current input
bool g_settingsChanged = true;  // the options may differ from g_settings'

int64_t g_now = 1000000;
int64_t Clock() { return g_now; }
void Sleep(int64_t micros) { g_now += micros; }

void KeepConsole(void*, const char* text) {
    g_console += text;
    if (g_console.size() > 2 * kConsoleKept) g_console.erase(0, g_console.size() - kConsoleKept);
}

void Focused(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Value_SetReal(result, 1); }

[[noreturn]] void Finding(const char* what) {
    fprintf(stderr, "fuzz_saved_files_applied: %s\n", what);
    fprintf(stderr, "reports: %d, the last: %s\n", Error_ReportCount() - g_reports, Error_LastText());
    const size_t from = g_console.size() > kConsoleKept ? g_console.size() - kConsoleKept : 0;
    fprintf(stderr, "console:\n%s\n", g_console.c_str() + from);
    abort();
}

// A report, or the game ending or leaving the title room, is a finding.
void Check(const char* where) {
    if (Error_ReportCount() != g_reports || Error_IsAborting()) Finding(where);
    if (!Run_IsRunning() || CurrentRoom == nullptr) Finding("the game stopped running");
    if (CurrentRoom->index != a::sTitle) Finding("the game left the title room");
}

void Step() {
    g_now += 16667;
    MainLoop_Frame();
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A game routine called as game code calls it; a script exception that
// escapes it is a finding.
template <class Routine, class... A>
void CallGame(const char* where, const Routine& routine, A&&... args) {
    kwl::Frame frame("fuzz_saved_files_applied", CurrentRoom->activeHead, CurrentRoom->activeHead);
    try {
        frame.Call(routine, static_cast<A&&>(args)...);
    } catch (ZBKWLException&) {
        Finding(where);
    }
}

// The game started as its executable starts it, run into the title room.
void Boot() {
    fuzz::Init();
    if (getenv("KW_FUZZ_VERBOSE") == nullptr) Console_SetSink(KeepConsole, nullptr);
    if (!GR_D3D_Init(nullptr, 1280, 720, 0)) {
        fprintf(stderr, "fuzz: no headless graphics device\n");
        abort();
    }
    Error_Configure(false, true, nullptr);
    Error_InstallReporter();
    MainLoop_SetClock(Clock, Sleep);
    g_MainLoopTiming = MainLoopTiming();
    g_MainLoopTiming.method = 0;
    static std::vector<uint8_t> package = game::BuildPackage();  // stays loaded for the process
    if (!Runner_LoadPackage(package.data(), package.size())) {
        fprintf(stderr, "fuzz: the game's package does not load\n");
        abort();
    }
    // The game goes before the process ends, so what it holds is not taken
    // for a leak. The graphics device stays: the driver's own allocations
    // would be reported once it is unloaded.
    atexit([] {
        Runner_Finalise();
        MainLoop_SetClock(nullptr, nullptr);
        Runner_Reset();
    });
    IO_Init(nullptr, false, false);
    CurrentRoom = nullptr;
    Room_Current = -1;
    g_reports = Error_ReportCount();
    Game_Prepare();
    Run_Start();
    if (!Run_IsRunning() || CurrentRoom == nullptr) Finding("the game did not start");
    Builtin_Rebind("window_has_focus", Focused);
    for (int n = 0; n < kBootFrames && CurrentRoom != nullptr && CurrentRoom->index != a::sTitle && Run_IsRunning();
         ++n) {
        Step();
    }
    Check("the start");
    g_folder = Save_GetPrePend();
    // The record the first start wrote, its last slot the first.
    {
        kwl::GlobalScope global;
        global[g::saveFile] = 0;
    }
    CallGame("writing the settings", settings_Save);
    g_settings = ReadFile(g_folder + "Settings.config");
    if (g_settings.empty()) Finding("the first start wrote no settings");
    Check("writing the settings");
}

// The save area emptied, holding only the first start's settings; those are
// loaded again when a settings input may have changed the options or the
// last slot since (a slot input leaves them as they were).
void Reset() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(g_folder, ignored)) {
        std::filesystem::remove_all(entry.path(), ignored);
    }
    fuzz::WriteSaveFile("Settings.config", reinterpret_cast<const uint8_t*>(g_settings.data()), g_settings.size());
    {
        kwl::GlobalScope global;
        if (ToReal(global[g::saveFile]) != 0) g_settingsChanged = true;
    }
    if (!g_settingsChanged) return;
    CallGame("loading the first start's settings", settings_Load, 1);
    Check("loading the first start's settings");
    g_settingsChanged = false;
}

}  // namespace

// The boot moves into the process's game folder; libFuzzer opens the inputs
// named on the command line after this, relative to the folder it was
// started in.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::filesystem::path started = std::filesystem::current_path();
    Boot();
    std::filesystem::current_path(started);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reset();
    const bool slot = fuzz::TakeSelector(&data, &size, 2) == 1;
    if (!slot) {
        fuzz::WriteSaveFile("Settings.config", data, size);
        g_settingsChanged = true;
        CallGame("loading the settings", settings_Load, 1);
        Check("loading the settings");
    } else {
        for (int n = 1; n <= kSlots; ++n) {
            fuzz::WriteSaveFile(("Save" + std::to_string(n) + ".save").c_str(), data, size);
        }
        CallGame("restarting the title room", fn::room_restart);
        // The restart takes effect at the end of this frame.
        Step();
        Check("loading the slot");
    }
    for (int i = 0; i < kFrames; ++i) {
        Step();
        Check("running the title room");
    }
    return 0;
}
