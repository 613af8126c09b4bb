// The stand-in game started as its executable starts it: a package loaded,
// the game prepared and its first room entered through the real start-up,
// on an empty save area of its own, under a clock that moves only as frames
// run; then run into the title room. One per test program.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "runner/code/Code_Builtin.h"
#include "runner/code/Code_Function.h"
#include "runner/gfx/Graphics.h"
#include "runner/input/IO_Main.h"
#include "runner/object/Instance.h"
#include "runner/room/Room.h"
#include "runner/run/MainLoop.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"
#include "tests/game/BootedGame.h"
#include "tests/game/rooms/HeardSounds.h"
#include "tests/run/ConsoleCapture.h"
#include "tests/support/ReportsReturn.h"
#include "tests/support/InProcessRunner.h"

namespace gametest {

// Ends a game started in this process as the executable's end does: the
// input taken in, the runner, its clock and the graphics device let go.
inline void EndRun() {
    IO_Poll();
    IO_Shutdown();
    Runner_Finalise();
    MainLoop_SetClock(nullptr, nullptr);
    g_MainLoopTiming = MainLoopTiming();
    Runner_Reset();
    Error_ClearLast();
    GR_Shutdown();
}

// Whether the boot splash is still in the game: its logo flies off over the
// title room and holds the game still while it does, so the game has
// started, as a player sees it, once it is gone.
inline bool SplashShows() {
    if (CurrentRoom == nullptr) return false;
    kwl::Frame f("splashshows", CurrentRoom->activeHead, CurrentRoom->activeHead);
    return IsTrue(f.Call(fn::instance_exists, kwl::Frame::AssetRef(REF_OBJECT, game::assets::oSplashScreen)));
}

class StartedGame {
public:
    // Frames the boot logo may take to hand over to the title room.
    static constexpr int kBootFrames = 2000;

    // What a test sets up before the game starts, given the folder of its
    // data home: the save area or the error reporter the start-up would set.
    using Prelude = std::function<void(const std::string& dataRoot)>;

    // Starts the game on package and runs it into the title room, with the
    // draw events switched off (the game's own draw_enable_drawevent) while
    // it boots. dataName names the empty data home the run takes. Runtime
    // errors return from their report after the load, so that a case can
    // see what follows one; with reportsRaise they are raised from the load
    // on, as the executable raises them, so that the game's own try blocks
    // take the path a player's run takes.
    explicit StartedGame(std::vector<uint8_t> package, const Prelude& prelude = nullptr,
                         const char* dataName = "kw_started", bool reportsRaise = false)
        : m_data(dataName), m_package(std::move(package)) {
        Runner_InitSubsystems();
        if (!m_data.ok()) {
            m_why = "no save area";
            return;
        }
        if (prelude) prelude(m_data.root());
        if (!GR_D3D_Init(nullptr, 1280, 720, 0)) {
            m_why = "no graphics";
            return;
        }
        Now() = 1000000;
        MainLoop_SetClock(FakeClock, FakeSleep);
        g_MainLoopTiming = MainLoopTiming();
        g_MainLoopTiming.method = 0;
        Runner_Reset();
        if (!LoadPackageReportsReturn(m_package.data(), m_package.size())) {
            m_why = "the package did not load";
            return;
        }
        if (reportsRaise) g_ErrorsThrow = true;
        IO_Init(nullptr, false, false);
        CurrentRoom = nullptr;
        Room_Current = -1;
        Game_Prepare();
        Run_Start();
        if (!Run_IsRunning() || CurrentRoom == nullptr) {
            m_why = "the game did not start";
            return;
        }
        // Without a window the game's window counts as focused.
        Builtin_Rebind("window_has_focus", Focused);
        g_DrawEventsEnabled = false;
        for (int n = 0; n < kBootFrames && Room() != game::assets::sTitle && Run_IsRunning(); ++n) Frames(1);
        if (Room() != game::assets::sTitle) m_why = "no title room";
    }
    StartedGame(const StartedGame&) = delete;
    StartedGame& operator=(const StartedGame&) = delete;

    // Ends the run as the executable's end does, so that another game can
    // start in this process; the save area goes when this object does.
    void Stop() {
        m_frame.reset();
        EndRun();
    }

    bool ok() const { return m_why.empty(); }
    const std::string& dataRoot() const { return m_data.root(); }
    const std::string& why() const { return m_why; }
    ConsoleCapture& console() { return m_console; }

    void Frames(int n) {
        for (int i = 0; i < n && Run_IsRunning(); ++i) {
            Now() += 16667;
            MainLoop_Frame();
            NoteStartedVoices();
            m_frame.reset();
        }
    }
    // A frame of game code on the current room's first instance.
    kwl::Frame& F() {
        if (m_frame == nullptr || m_frameRoom != CurrentRoom) {
            m_frame = std::make_unique<kwl::Frame>("startedgame", CurrentRoom->activeHead, CurrentRoom->activeHead);
            m_frameRoom = CurrentRoom;
        }
        return *m_frame;
    }
    // The current room, -1 once the game has ended.
    int32_t Room() const { return Run_IsRunning() && CurrentRoom != nullptr ? CurrentRoom->index : -1; }
    // The room a test starts from, entered by the game's own room change;
    // whether it got there. A playing test chooses its rooms to start from
    // only through these two.
    bool Enter(int32_t room, int frames = 5) {
        if (Room() != room) {
            // A player leaves the title once the splash has flown off it.
            for (int n = 0; n < kBootFrames && SplashShows() && Run_IsRunning(); ++n) Frames(1);
            F().Call(fn::room_goto, kwl::Frame::AssetRef(REF_ROOM, room));
            for (int n = 0; n < frames && Room() != room; ++n) Frames(1);
        }
        return Room() == room;
    }
    // The same, started again when the game is in it already, so that what
    // an earlier test used up there is back in place.
    bool EnterAfresh(int32_t room) {
        if (Room() == room) {
            F().Call(fn::room_restart);
            Frames(1);
        }
        return Enter(room);
    }
    // The runtime error reports since `since`, with the console's end; empty
    // without one.
    std::string Errors(int since) {
        const int reports = Error_ReportCount() - since;
        if (reports == 0) return "";
        const std::string& text = m_console.text;
        return std::to_string(reports) + " runtime error reports, the last: " + Error_LastText() + "\n" +
               (text.size() > 2000 ? text.substr(text.size() - 2000) : text);
    }

private:
    static int64_t& Now() {
        static int64_t now = 0;
        return now;
    }
    static int64_t FakeClock() { return Now(); }
    static void FakeSleep(int64_t micros) { Now() += micros; }
    static void Focused(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Value_SetReal(result, 1); }

    TempDataHome m_data;
    ConsoleCapture m_console;
    std::vector<uint8_t> m_package;
    std::unique_ptr<kwl::Frame> m_frame;
    const CRoom* m_frameRoom = nullptr;
    std::string m_why;
};

}  // namespace gametest
