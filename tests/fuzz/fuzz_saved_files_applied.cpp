// The settings file and the save slots as the running game meets them: the
// game's package started once into the title room, headless, with the game's
// own error reporter and the real option applier. The first byte picks the
// file, the rest is its bytes:
//   even: "Settings.config", read by the settings loader as the splash screen
//         calls it (restoring the last slot); the title room then runs
//         kFrames frames.
//   odd:  every slot "Save<N>.save", the settings' last slot pointing at the
//         first, and the title room restarted, so that its creation code
//         loads that slot, writes it back and previews all twelve. Then, by
//         key presses into the input layer between frames as a person plays
//         (the prompt, Return, the menu, Return on its play row, the lift,
//         Right held into the first file card), the card is taken: it
//         resumes the slot's map, or starts a new game in its first room,
//         and that room runs kPlayFrames frames, so that the members read
//         only in play are reached.
// A runtime error report, or the game ending, is a finding, and so is a
// settings input that leaves the title room or a slot input whose title does
// not lead into the first card and on out of the title: the report and the
// console's last lines are printed and the process aborts. Hangs and huge
// allocations are libFuzzer's to catch (-timeout, -malloc_limit_mb).
//
// Each input starts from the same files, options and title: the save area
// emptied, then the settings the game writes on its first start (its last
// slot the first) loaded as the splash screen loads them whenever an input
// may have changed them. A slot input ends by the game's own room change back
// to the title room; the globals the prompt, the menu, the lift and the card
// read must be back at their first start's values there (else the process
// aborts: the next input would not start where the others did).
//
// The frame's draw is off (the game's own draw_enable_drawevent) while the
// game boots and from the menu to the card, where nothing drawn depends on
// the input; it is on while the title shows the loaded slots and while the
// slot's room plays. A slot input runs about 340 frames: the restart and the
// title's frames up to its prompt (about 85), about 190 from the prompt out
// of the title (the menu's opening, the lift, the walk and the warp), then
// kPlayFrames and the few of the room change back. A settings input runs
// kFrames.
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
#include "tests/support/ConsoleSink.h"
#include "tests/support/InProcessRunner.h"

namespace a = game::assets;

namespace {

// Frames the title room runs after a settings file is loaded.
constexpr int kFrames = 60;
// Frames a slot's room plays once the card has led into it.
constexpr int kPlayFrames = 60;
// Limits of the steps from the title into the card: the prompt rising, the
// menu opening and taking Return, the lift, the walk to the first card, and
// a room change.
constexpr int kPromptFrames = 400;
constexpr int kMenuFrames = 60;
constexpr int kLiftFrames = 400;
constexpr int kWalkFrames = 200;
constexpr int kRoomChangeFrames = 400;
// The default controls' keys.
constexpr int kEnter = 13;
constexpr int kRight = 39;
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
std::vector<std::string> g_titleState;  // the title's flow globals at the first start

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

// A report, or the game ending, is a finding.
void CheckRunning(const char* where) {
    if (Error_ReportCount() != g_reports || g_ErrorAborting) Finding(where);
    if (!Run_IsRunning() || CurrentRoom == nullptr) Finding("the game stopped running");
}

// The same, and the game leaving the title room.
void Check(const char* where) {
    CheckRunning(where);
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

kwl::Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// A question to the running game, asked by game code on the current room's
// first instance; a script exception is a finding.
template <class Question>
bool Ask(const Question& question) {
    kwl::Frame frame("fuzz_saved_files_applied", CurrentRoom->activeHead, CurrentRoom->activeHead);
    try {
        return question(frame);
    } catch (ZBKWLException&) {
        Finding("asking the game");
    }
}

bool Exists(kwl::Frame& f, int32_t object) { return IsTrue(f.Call(fn::instance_exists, Obj(object))); }
double Var(kwl::Frame& f, int32_t object, const kwl::VarAt& name) {
    return ToReal(f.Of(f.Call(fn::instance_find, Obj(object), 0))[name]);
}

// Frames until the test holds, at most limit; whether it held. A report or
// the game ending on the way is a finding.
template <class Test>
bool Until(const char* where, int limit, const Test& test) {
    for (int n = 0; n < limit; ++n) {
        Step();
        CheckRunning(where);
        if (Ask(test)) return true;
    }
    return false;
}

// Key presses, a frame down and a frame up, until the test holds (the game
// reads a press on the frame the key goes down), at most limit frames.
template <class Test>
bool PressUntil(const char* where, int key, int limit, const Test& test) {
    for (int n = 0; n < limit; n += 2) {
        IO_OnKeyDown(key, 0, false);
        Step();
        IO_OnKeyUp(key, 0);
        CheckRunning(where);
        if (Ask(test)) return true;
        Step();
        CheckRunning(where);
        if (Ask(test)) return true;
    }
    return false;
}

void DrawEvents(bool on) { fuzz::Call("draw_enable_drawevent", {fuzz::Real(on ? 1 : 0)}); }

// The globals the title's prompt, its menu, the lift and the file cards
// read, as texts: the first start's must come back for every input.
const kwl::Global* const kTitleGlobals[] = {
    &g::pause_All,    &g::pause_Toggle,       &g::pause_Player,        &g::pause_Enemies,
    &g::player_Warping, &g::isBonus,          &g::isBonus_Countdown,   &g::overworld_Return,
    &g::stageType,    &g::mode_Chaos,         &g::mode_Randomizer,     &g::mode_Minigame,
    &g::cutscene_Animation, &g::cutscene_Cinematic, &g::menuDelay,     &g::saveFile,
};
constexpr int32_t kTitleObjects[] = {a::oMenu, a::oCutscene_Title, a::oGUI_ScreenTransition};

std::vector<std::string> TitleState() {
    std::vector<std::string> state;
    Ask([&](kwl::Frame& f) {
        for (const kwl::Global* name : kTitleGlobals) {
            const kwl::Val text = f.Call(fn::string, f.global[*name]);
            state.push_back(std::string(name->text) + " " + Value_GetText(text.get()));
        }
        for (int32_t object : kTitleObjects) {
            state.push_back("instances of object " + std::to_string(object) + " " +
                            std::to_string(ToReal(f.Call(fn::instance_number, Obj(object)))));
        }
        return true;
    });
    return state;
}

// Frames until the room's screen transition is over: where the title is
// compared with the first start's.
void TransitionOver(const char* where) {
    if (!Until(where, kRoomChangeFrames,
               [](kwl::Frame& f) { return !Exists(f, a::oGUI_ScreenTransition); })) {
        Finding("the title's screen transition does not end");
    }
}

// The save area holding only the first start's settings.
void EmptySaveArea() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(g_folder, ignored)) {
        std::filesystem::remove_all(entry.path(), ignored);
    }
    fuzz::WriteSaveFile("Settings.config", reinterpret_cast<const uint8_t*>(g_settings.data()), g_settings.size());
}

// From the title, by the default controls: any key once the prompt has
// risen, Return on the menu's play row, the lift, and a walk right into the
// first file card (file 0); then the warp out of the title. A step that
// does not come is a finding.
void IntoTheFirstCard() {
    if (!Until("waiting for the title's prompt", kPromptFrames, [](kwl::Frame& f) {
            return Exists(f, a::oGUI_PressAnyButton) && Var(f, a::oGUI_PressAnyButton, isActive) == 60 &&
                   Var(f, a::oGUI_PressAnyButton, offset_Y) <= 20;
        })) {
        Finding("the title's prompt never came");
    }
    DrawEvents(false);
    if (!PressUntil("pressing a key at the prompt", kEnter, kMenuFrames, [](kwl::Frame& f) {
            return !Exists(f, a::oGUI_PressAnyButton) || Var(f, a::oGUI_PressAnyButton, isActive) > 60;
        })) {
        Finding("the prompt took no key");
    }
    if (!Until("opening the menu", kMenuFrames, [](kwl::Frame& f) { return Exists(f, a::oMenu); })) {
        Finding("the menu did not open");
    }
    if (!PressUntil("pressing Return on the menu", kEnter, kMenuFrames,
                    [](kwl::Frame& f) { return Exists(f, a::oCutscene_Title); })) {
        Finding("the menu's play row took no Return");
    }
    if (!Until("the lift", kLiftFrames, [](kwl::Frame& f) {
            return Exists(f, a::oCutscene_Title) && Var(f, a::oCutscene_Title, cameraLock) == 2;
        })) {
        Finding("the lift never set the player down");
    }
    IO_OnKeyDown(kRight, 0, false);
    const bool warping =
        Until("walking to the first card", kWalkFrames, [](kwl::Frame& f) { return IsTrue(f.global[g::player_Warping]); });
    IO_OnKeyUp(kRight, 0);
    if (!warping) Finding("the walk never reached the first card");
    if (!Ask([](kwl::Frame& f) { return ToReal(f.global[g::saveFile]) == 0; })) Finding("the card taken was not file 0's");
    if (!Until("warping out of the title", kRoomChangeFrames,
               [](kwl::Frame&) { return CurrentRoom->index != a::sTitle; })) {
        Finding("the first card led nowhere");
    }
    DrawEvents(true);
}

// Back to the title room by the game's own room change, on the emptied save
// area (the title's creation then has no slot to load), its transition over
// and its flow globals at the first start's; the options and the last slot
// are compared with the first start's record, which Reset loads again where
// they differ. The stage type a map or stage left to return to is cleared
// first, as the game's own quit to the title clears it: the title's room
// entry would take it up.
void BackToTitle() {
    EmptySaveArea();
    {
        kwl::GlobalScope global;
        global[g::player_Return_StageType] = 0;
    }
    CallGame("leaving for the title", roomSwitch, kwl::Frame::AssetRef(REF_ROOM, a::sTitle));
    if (!Until("going back to the title", kRoomChangeFrames,
               [](kwl::Frame&) { return CurrentRoom->index == a::sTitle; })) {
        Finding("the game did not come back to the title room");
    }
    TransitionOver("the title's transition");
    const std::vector<std::string> state = TitleState();
    for (size_t i = 0; i < state.size(); ++i) {
        if (state[i] != g_titleState[i]) {
            fprintf(stderr, "the first start's %s, now %s\n", g_titleState[i].c_str(), state[i].c_str());
            Finding("the title came back in another state than the first start's");
        }
    }
    CallGame("writing the settings", settings_Save);
    if (ReadFile(g_folder + "Settings.config") != g_settings) g_settingsChanged = true;
}

// The game started as its executable starts it, run into the title room,
// its draw off until the title is entered.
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
    DrawEvents(false);
    for (int n = 0; n < kBootFrames && CurrentRoom != nullptr && CurrentRoom->index != a::sTitle && Run_IsRunning();
         ++n) {
        Step();
    }
    Check("the start");
    DrawEvents(true);
    TransitionOver("the start");
    Check("the start");
    // The boot logo flies off over the title, holding the game paused, before
    // the title is the title's own: its state is taken once the logo is gone.
    if (!Until("the logo's fly-off", kRoomChangeFrames,
               [](kwl::Frame& f) { return ToReal(f.Call(fn::instance_number, Obj(a::oSplashScreen))) == 0; })) {
        Finding("the boot logo never left the title");
    }
    Check("the start");
    g_folder = Save_GetPrePend();
    // The record the first start wrote, its last slot the first.
    {
        kwl::GlobalScope global;
        global[g::saveFile] = 0;
    }
    g_titleState = TitleState();
    CallGame("writing the settings", settings_Save);
    g_settings = ReadFile(g_folder + "Settings.config");
    if (g_settings.empty()) Finding("the first start wrote no settings");
    Check("writing the settings");
}

// The save area emptied, holding only the first start's settings; those are
// loaded again when a settings input may have changed the options or the
// last slot since (a slot input leaves them as they were).
void Reset() {
    EmptySaveArea();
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

// Nothing here reads a pixel back: the frames run their whole draw on Mesa's
// no-op driver, which takes every call of the graphics device and
// rasterises nothing (on the software rasteriser a fifth of the target's
// time goes to drawing nobody looks at). Set before the device opens; a
// value given from outside stays (GALLIUM_NOOP=0 rasterises).
//
// The no-op driver leaves the records and the storage of its resources
// allocated when the process ends, which the leak check at the end would
// report: allocations made inside the driver are not this code's leaks.
extern "C" const char* __lsan_default_suppressions() { return "leak:swrast_dri.so\nleak:libgallium\n"; }

// The boot moves into the process's game folder; libFuzzer opens the inputs
// named on the command line after this, relative to the folder it was
// started in.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("GALLIUM_NOOP", "1", 0);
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
        for (int i = 0; i < kFrames; ++i) {
            Step();
            Check("running the title room");
        }
        return 0;
    }
    for (int n = 1; n <= kSlots; ++n) {
        fuzz::WriteSaveFile(("Save" + std::to_string(n) + ".save").c_str(), data, size);
    }
    CallGame("restarting the title room", fn::room_restart);
    // The restart takes effect at the end of this frame.
    Step();
    Check("loading the slot");
    IntoTheFirstCard();
    for (int i = 0; i < kPlayFrames; ++i) {
        Step();
        CheckRunning("playing the slot's room");
    }
    BackToTitle();
    return 0;
}
