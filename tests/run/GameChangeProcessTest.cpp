// game_change called by a running game's code, in the runner executable on
// packages written here: a new runner of this executable starts at once and
// takes the window over, and this one ends inside the call, with 0 once the
// new runner has shown its first frame or with the new runner's exit code
// when that one ends first; nothing of the game runs after the call. A
// program that cannot be started leaves the game running.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdint.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "runner/object/Object_Class.h"
#include "tests/run/BytecodeAsm.h"
#include "tests/support/ProcessTest.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Pack.h"

namespace {

using namespace bytecode;
using proctest::RunResult;

// Code entries by index.
enum Code : int32_t { kCreate, kStep, kEndStep, kGameEnd, kCleanUp };
constexpr int32_t kInstance = 100001;

// What the game's one instance does.
struct GameScript {
    std::string name;            // its lines begin with it
    int32_t changeStep = 0;      // the step that calls game_change; 0: none
    bool changeAtCreate = false;  // the create event calls it instead (a headless run has no steps)
    std::string folder;          // game_change's arguments
    std::string parameters;
    int32_t lastStep = 3;        // the step that ends the game
    int32_t createSleep = 0;     // milliseconds its create event sleeps
};

// create: steps = 0; sleep(createSleep); [the call and its lines, below]
// step:   steps += 1; show_debug_message(name + " step {0}", steps);
//         if (steps == changeStep) {
//             game_change(folder, parameters);
//             show_debug_message(name + " after the call");
//             show_debug_message(name + " handle [{0}]", environment_get_variable("KILNWORKS_RUNNER_BLOCK_HANDLE"));
//         }
//         if (steps == lastStep) game_end();
// end step, game end, clean up: a line each.
// game_change(folder, parameters); show_debug_message(name + " after the call");
// show_debug_message(name + " handle [{0}]", environment_get_variable("KILNWORKS_RUNNER_BLOCK_HANDLE"));
void EmitChange(Asm& a, const GameScript& game) {
    a.Text(game.parameters);
    a.Text(game.folder);
    a.Builtin("game_change", 2);
    a.Discard();
    Say(a, game.name + " after the call");
    a.Text("KILNWORKS_RUNNER_BLOCK_HANDLE");
    a.Builtin("environment_get_variable", 1);
    a.Text(game.name + " handle [{0}]");
    a.Builtin("show_debug_message", 2);
    a.Discard();
}

void WriteGame(pack::Builder& b, const GameScript& game) {
    pack::GeneralInfo general;
    general.formatVersion = kNewFormat;
    general.roomOrder = {0};
    general.lastObjectId = kInstance;
    pack::WriteGeneral(b, general);

    std::vector<Asm> code(5, Asm(b));
    {
        Asm& a = code[kCreate];
        a.Value(0);
        a.Pop(-1, "steps");
        if (game.createSleep > 0) {
            a.Value(game.createSleep);
            a.Builtin("sleep", 1);
            a.Discard();
        }
        if (game.changeAtCreate) EmitChange(a, game);
        a.Exit();
    }
    {
        Asm& a = code[kStep];
        CountAndSay(a, "steps", game.name + " step {0}");
        if (game.changeStep > 0) {
            const int32_t skip = UnlessEqual(a, "steps", game.changeStep);
            EmitChange(a, game);
            a.Patch(skip);
        }
        const int32_t skip = UnlessEqual(a, "steps", game.lastStep);
        a.Builtin("game_end", 0);
        a.Discard();
        a.Patch(skip);
        a.Exit();
    }
    Say(code[kEndStep], game.name + " end step");
    code[kEndStep].Exit();
    Say(code[kGameEnd], game.name + " game end event");
    code[kGameEnd].Exit();
    Say(code[kCleanUp], game.name + " clean up");
    code[kCleanUp].Exit();
    WriteProgram(b, code, {"oGame_Create", "oGame_Step", "oGame_EndStep", "oGame_GameEnd", "oGame_CleanUp"},
                 kNewFormat);

    pack::ObjectInfo object;
    object.name = "oGame";
    object.events = {{EVENT_CREATE, 0, kCreate, true},
                     {EVENT_STEP, 0, kStep, true},
                     {EVENT_STEP, 2, kEndStep, true},
                     {EVENT_OTHER, 3, kGameEnd, true},
                     {EVENT_CLEANUP, 0, kCleanUp, true}};
    pack::WriteObjects(b, {object}, kNewFormat);

    pack::RoomInfo room;
    room.name = "rmOnly";
    pack::RoomInstanceInfo placed;
    placed.object = 0;
    placed.id = kInstance;
    room.instances = {placed};
    room.creationOrder = {kInstance};
    pack::RoomLayerInfo instances;
    instances.name = "Instances";
    instances.id = 1;
    instances.instanceIds = {kInstance};
    room.layers = {instances};
    pack::WriteRooms(b, {room});
}

// The position of each line in the output, in this order; fails the test
// on the first missing or out of order.
void ExpectInOrder(const std::string& out, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const std::string& line : lines) {
        const size_t found = out.find("\n" + line + "\n", at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << out;
        at = found + 1;
    }
}

void ExpectNone(const std::string& out, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) EXPECT_EQ(out.find(line), std::string::npos) << line << "\n" << out;
}

class GameChangeProcess : public proctest::ProcessTest {
protected:
    void SetUp() override {
        ProcessTest::SetUp();
        std::filesystem::create_directories(File("tmp"));
    }

    // The runner executable on the game, in a window of the offscreen video
    // driver (a new runner that takes it over shows its frames there too),
    // with a save area and a temporary folder of the test's own.
    // Headless: the runner makes no window (and runs no frame).
    RunResult RunGame(const GameScript& game, bool headless = false) {
        pack::Builder b;
        WriteGame(b, game);
        const std::string file = File(game.name + ".win");
        b.WriteFile(file);
        std::vector<std::string> arguments = {"-game", file};
        if (headless) arguments.push_back("-headless");
        return Run(KW_RUNNER_COMMAND, arguments,
                   {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                    "XDG_DATA_HOME=" + File("data"), "TMPDIR=" + File("tmp")});
    }

    // What the temporary folder holds: each runner deletes its own as its
    // game ends, and a runner that handed over to another leaves its own to
    // the new game.
    std::vector<std::string> TempContents() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(File("tmp"))) names.push_back(entry.path().string());
        return names;
    }
};

// A runner that started another and ended before it leaves it to the
// nearest process that reaps orphans: this one, while it is such a process,
// so that the test can wait for the new runner's end (bounded) and learn
// its exit code.
class AdoptedRunner {
public:
    AdoptedRunner() { prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~AdoptedRunner() { prctl(PR_SET_CHILD_SUBREAPER, 0); }
    AdoptedRunner(const AdoptedRunner&) = delete;
    AdoptedRunner& operator=(const AdoptedRunner&) = delete;

    // The wait status of the runner left behind, once it ended; -1 when
    // there is none (the first runner waited for its end) or it outlived
    // the limit (it is then killed with its process group).
    int Wait(pid_t group, double seconds) {
        int status = 0;
        const timespec pause = {0, 10 * 1000 * 1000};
        for (double waited = 0.0; waited < seconds; waited += 0.01) {
            const pid_t got = waitpid(-1, &status, WNOHANG);
            if (got > 0) return status;
            if (got < 0 && errno == ECHILD) return -1;
            nanosleep(&pause, nullptr);
        }
        ADD_FAILURE() << "the new runner had not ended after " << seconds << " s and was killed";
        kill(-group, SIGKILL);
        while (testchild::WaitFor(-1, &status, 10) > 0) {
        }
        return -1;
    }
};

// The new game loads: this runner ends inside the call once the new one has
// shown its first frame (which its create event holds back for a second),
// with 0, having run nothing after the call: no statement after it, no end
// step of the frame, no game-end or clean-up event. The new runner runs its
// game on, and ends it itself. The first runner's temporary folder stays
// for the new game; the new runner deletes its own. Also when the first
// runner has no window to hand over (a headless one, calling from its
// create event): the new one still tells it of its first frame.
TEST_F(GameChangeProcess, ANewGameThatLoadsTakesOverAndThisRunnerEndsInsideTheCall) {
    for (const bool headless : {false, true}) {
        SCOPED_TRACE(headless ? "from a runner without a window" : "from a runner with a window");
        std::filesystem::remove_all(File("tmp"));
        std::filesystem::create_directories(File("tmp"));
        GameScript second;
        second.name = "second";
        second.lastStep = 30;
        second.createSleep = 1000;
        pack::Builder b;
        WriteGame(b, second);
        b.WriteFile(File("second.win"));

        GameScript first;
        first.name = "first";
        first.changeStep = headless ? 0 : 1;
        first.changeAtCreate = headless;
        first.parameters = "-game \"" + File("second.win") + "\"";
        AdoptedRunner adopted;
        const auto started = std::chrono::steady_clock::now();
        const RunResult run = RunGame(first, headless);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const int status = adopted.Wait(run.pid, 60);
        EXPECT_EQ(run.exitCode, 0) << run.out;
        // The first runner ended before the new one did: on its frame.
        ASSERT_NE(status, -1) << "the first runner waited for the new one's end\n" << run.out;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_GE(seconds, 1.0) << "the first runner did not wait for the new one's first frame";

        std::string out;
        {
            std::ifstream in(File("out.txt"));
            out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        if (!headless) ExpectInOrder(out, {"first step 1"});
        ExpectInOrder(out, {"second step 1", "second step 30", "second game end event"});
        ExpectNone(out, {"first after the call", "first handle", "first end step", "first game end event",
                         "first clean up", "first step 2", "CreateProcess() failed", "has shown no frame within"});
        EXPECT_EQ(TempContents().size(), 1u);
    }
}

// The new game does not load: its runner ends before showing a frame, and
// this one ends with that runner's exit code, still running nothing after
// the call.
TEST_F(GameChangeProcess, ANewGameThatDoesNotLoadEndsThisRunnerWithItsCode) {
    GameScript first;
    first.name = "first";
    first.changeStep = 1;
    first.parameters = "-game \"" + File("missing.win") + "\"";
    const RunResult run = RunGame(first);
    EXPECT_EQ(run.exitCode, 1) << run.out;
    ExpectInOrder(run.out, {"first step 1"});
    ExpectNone(run.out, {"first after the call", "first end step", "first game end event", "first clean up",
                         "CreateProcess() failed"});
    EXPECT_EQ(TempContents().size(), 1u);
}

// A program that cannot be started (here its working folder does not
// exist): the failure is told, the block's handle leaves the environment
// again, and the game goes on from the statement after the call through
// the frames that follow, until it ends itself.
TEST_F(GameChangeProcess, AProgramThatCannotStartLeavesTheGameRunning) {
    GameScript first;
    first.name = "first";
    first.changeStep = 1;
    first.folder = "/no-such-folder";
    first.parameters = "-game \"" + File("first.win") + "\"";
    const std::string cwd = std::filesystem::current_path().string();
    ASSERT_FALSE(std::filesystem::exists(cwd + first.folder));
    const RunResult run = RunGame(first);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    ExpectInOrder(run.out, {"Setting workingdir to " + cwd + "/no-such-folder",
                            "CreateProcess() failed with error code: 0x2", "first after the call", "first handle []",
                            "first end step", "first step 2", "first step 3", "first game end event"});
    // One game, one run: no second start of it in this process.
    EXPECT_EQ(run.out.find("Run_Start\n"), run.out.rfind("Run_Start\n")) << run.out;
    EXPECT_TRUE(TempContents().empty());
}

}  // namespace
