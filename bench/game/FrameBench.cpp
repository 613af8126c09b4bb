// The game's whole frame (input, step, draw and present) on the headless
// device in a 1280 x 720 window, as the executable runs it: the stand-in
// package started from its first room with the game's own start-up and run
// into the title room; then the first stage room, entered through the game's
// own room change from the title. Each frame's cost is the main thread's CPU
// time, the software rasteriser's and the pixels shaded (bench/FrameCost.h).
// bench/demo/DemoFrameBench.cpp measures the demo's first room the same way,
// the yardstick; bench/frame_bench.sh runs both in one go:
//   bench/frame_bench.sh [build folder]
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/FrameCost.h"
#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Builtin.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/debug/Error_Report.h"
#include "runner/gfx/Graphics.h"
#include "runner/input/IO_Main.h"
#include "runner/object/Instance.h"
#include "runner/room/Room.h"
#include "runner/run/MainLoop.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"
#include "tests/support/InProcessRunner.h"

namespace a = game::assets;

namespace {

// The main loop's pacing method that leaves frames unpaced.
constexpr int32_t kTimingNone = 2;
// Frames the boot logo may take to hand over to the title room.
constexpr int kBootFrames = 2000;
// Frames a room runs before it is measured: its entry and first waves.
constexpr int kSettleFrames = 120;

// Without a window the game's window counts as focused.
void Focused(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Value_SetReal(result, 1); }

// The game, started once for the whole program on a save area of its own.
class Game {
public:
    static Game& Get() {
        static Game* game = new Game();
        return *game;
    }
    const std::string& why() const { return m_why; }
    void Frame() { MainLoop_Frame(); }
    bool In(int32_t room) const { return Run_IsRunning() && CurrentRoom != nullptr && CurrentRoom->index == room; }
    // Runs frames until the room is the current one, at most `limit`.
    bool RunInto(int32_t room, int limit) {
        for (int n = 0; n < limit && Run_IsRunning() && !In(room); ++n) Frame();
        return In(room);
    }
    // The room change a warp of the game makes, from the current room.
    void GoTo(int32_t room) {
        kwl::Frame frame("framebench", CurrentRoom->activeHead, CurrentRoom->activeHead);
        frame.Call(fn::room_goto, kwl::Frame::AssetRef(REF_ROOM, room));
    }
    int errors() const { return Error_ReportCount(); }

private:
    Game() {
        Runner_InitSubsystems();
        char pattern[] = "/tmp/kw_framebench_XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            m_why = "no temporary folder";
            return;
        }
        m_saves = pattern;
        setenv("XDG_DATA_HOME", pattern, 1);
        if (!GR_D3D_Init(nullptr, 1280, 720, 0)) {
            m_why = "no graphics device";
            return;
        }
        Error_Configure(false, true, nullptr);
        Error_InstallReporter();
        g_MainLoopTiming = MainLoopTiming();
        g_MainLoopTiming.method = kTimingNone;
        m_package = game::BuildPackage();
        Runner_Reset();
        if (!Runner_LoadPackage(m_package.data(), m_package.size())) {
            m_why = "the package did not load";
            return;
        }
        IO_Init(nullptr, false, false);
        CurrentRoom = nullptr;
        Room_Current = -1;
        Game_Prepare();
        Run_Start();
        if (!Run_IsRunning() || CurrentRoom == nullptr) {
            m_why = "the game did not start";
            return;
        }
        Builtin_Rebind("window_has_focus", Focused);
        if (!RunInto(a::sTitle, kBootFrames)) m_why = "the boot logo did not hand over to the title room";
    }

    std::vector<uint8_t> m_package;
    std::string m_saves;
    std::string m_why;
};

// Frames of the room the game is in, after it settled.
void MeasureRoom(benchmark::State& state, int32_t room) {
    Game& game = Game::Get();
    if (!game.why().empty()) {
        state.SkipWithError(game.why().c_str());
        return;
    }
    if (!game.In(room)) {
        game.GoTo(room);
        if (!game.RunInto(room, kSettleFrames)) {
            state.SkipWithError("the room did not start");
            return;
        }
    }
    for (int n = 0; n < kSettleFrames; ++n) game.Frame();
    const int errors = game.errors();
    FrameCost cost;
    for (auto _ : state) FrameCost_Measure(&cost, [&] { game.Frame(); });
    FrameCost_Report(state, cost);
    if (game.errors() != errors) state.SkipWithError("the game reported a runtime error");
}

void BM_TitleRoomFrame(benchmark::State& state) { MeasureRoom(state, a::sTitle); }
void BM_StageRoomFrame(benchmark::State& state) { MeasureRoom(state, a::s5); }

}  // namespace

BENCHMARK(BM_TitleRoomFrame)->Unit(benchmark::kMillisecond)->Iterations(120);
BENCHMARK(BM_StageRoomFrame)->Unit(benchmark::kMillisecond)->Iterations(120);

BENCHMARK_MAIN();
