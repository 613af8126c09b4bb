// The runner executable started on packages: a headless run loads and exits 0;
// a package that does not load ends the run with exit code 1.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include <clocale>
#include <csignal>

#include "runner/base/Timing.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/gfx/Graphics.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Dialogs.h"
#include "runner/run/Startup.h"
#include "tests/sequence/SkeletonFixture.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Chunks_Sprite.h"
#include "tools/pack/Pack.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ProcessTest.h"
#include "tests/support/InProcessRunner.h"

namespace {

using proctest::RunResult;

class RunnerProcess : public proctest::ProcessTest {
protected:
    RunResult Run(std::vector<std::string> args) { return ProcessTest::Run(KW_RUNNER_COMMAND, std::move(args)); }
};

// A headless run loads and exits 0. Start-up prints the label of each step,
// in the order the steps run, and holds the timer period from before the
// load until the process ends.
TEST_F(RunnerProcess, HeadlessLoadsAndExitsPrintingItsStepsInOrder) {
    pack::Builder b;
    pack::WriteGeneral(b, pack::GeneralInfo());
    std::string game = File("data.win");
    b.WriteFile(game);
    // A debug-symbol file beside the game: its chunk lines are the loader's
    // too.
    pack::Builder symbols;
    symbols.AddChunk("DBGI").U32(0);
    symbols.WriteFile(File("data.zbdebug"));
    // The start-up's labels are the start-up console's: "-debugoutput" makes
    // them print.
    RunResult run = Run({"-headless", "-game", game, "-debugoutput", File("debug.log")});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(run.out.find("Failed to load the game"), std::string::npos) << run.out;
    const char* labels[] = {
        "Setting scheduler resolution to 1\n",
        "Create Error Form\n",
        "* Zumbel Games Runner v",
        "RunnerLoadGame: ",
        "ZBG Game launching. Game file: ",
        "Checking if INIFile exists at ",
        "Process Chunk: DBGI   4\n",
        "Reading File ",
        "Loaded File ",
        "Get Resolution\n",
        "Get Header Information\n",
        "Create Window\n",
        "Init Graphics\n",
        "Tileset_InitTextures()\n",
        "Sprite_InitTextures()\n",
        "IO Init\n",
        "Process Messages\n",
        "Splash!\n",
        "Start Frame\n",
        "Part Create Textures\n",
        "Debug Init Remote Interface\n",
        "VM Init\n",
        "Create Load Form\n",
        "Do The Work\n",
        "Process Chunk: GEN8",
        "Variable_Global_Init()\n",
        "PrepareGame()\n",
        "Audio_Init()\n",
        "Game_Prepare()\n",
        "Script_Prepare() \n",
        "TimeLine_Prepare() \n",
        "Object_Prepare() \n",
        "Room_Prepare() \n",
        "Finished PrepareGame() \n",
        "Run_Start\n",
        "Unsetting previous scheduler resolution of 1\n",
    };
    size_t at = 0;
    for (const char* label : labels) {
        const size_t found = run.out.find(label, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << label << "\n" << run.out;
        at = found + 1;
    }
    // The banner is a box: its rows of asterisks are as wide as its middle.
    const size_t banner = run.out.find("* Zumbel Games Runner v");
    const size_t end = run.out.find('\n', banner);
    const std::string middle = run.out.substr(banner, end - banner);
    EXPECT_EQ(middle.back(), '*');
    EXPECT_NE(run.out.find(std::string(middle.size(), '*') + "\n" + middle + "\n" + std::string(middle.size(), '*')),
              std::string::npos);

    // Without it they are silent; the preparation's labels are the output
    // console's and print all the same.
    run = Run({"-headless", "-game", game});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    for (const char* silent : {"Create Error Form\n", "Zumbel Games Runner", "RunnerLoadGame: ", "Create Window\n",
                               "Do The Work\n", "SavePrePend = ", "Get Header Information\n", "Fini\n",
                               "initialise everything!", "Process Chunk: "}) {
        EXPECT_EQ(run.out.find(silent), std::string::npos) << silent << "\n" << run.out;
    }
    for (const char* printed : {"PrepareGame()\n", "Finished PrepareGame() \n", "Run_Start\n", "Entering main loop.\n"}) {
        EXPECT_NE(run.out.find(printed), std::string::npos) << printed << "\n" << run.out;
    }

    // The game start's labels are the output console's too: the "-output"
    // file holds them, in the order of the steps they follow, up to the
    // start of the game's one room.
    pack::Builder withRoom;
    pack::GeneralInfo general;
    general.roomOrder = {0};
    pack::WriteGeneral(withRoom, general);
    pack::RoomInfo room;
    room.name = "rmOnly";
    pack::WriteRooms(withRoom, {room});
    const std::string roomGame = File("room.win");
    withRoom.WriteFile(roomGame);
    run = Run({"-headless", "-game", roomGame, "-output", File("output.log")});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    std::ifstream in(File("output.log"));
    const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t from = 0;
    for (const char* label : {"Run_Start\n", "Done g_EffectsManager.Init()\n", "Done RenderStateManager\n", "Done ObjectLists\n",
                              "Done Extension_Initialize\n", "About to startroom\n", "Entering main loop.\n"}) {
        const size_t found = output.find(label, from);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << label << "\n" << output;
        from = found + 1;
    }
}

TEST_F(RunnerProcess, AFailedLoadExits1) {
    pack::Builder b;
    pack::WriteGeneral(b, pack::GeneralInfo());
    b.AddChunk("ABCD").U32(0);
    std::string game = File("broken.win");
    b.WriteFile(game);
    RunResult run = Run({"-game", game, "-headless"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("unknown Chunk ABCD:1145258561\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Failed to load the game\n"), std::string::npos) << run.out;

    // A window run fails the same way.
    run = Run({"-game", game});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("Failed to load the game\n"), std::string::npos) << run.out;
}

// The crash handler is in place as soon as the command line is read: a crash
// while the game file is still being read (a FIFO that no one writes holds
// the run there) is told and ends with exit code 1, not by the signal.
TEST_F(RunnerProcess, ACrashWhileTheGameFileIsReadIsHandled) {
    const std::string fifo = File("data.win");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string out = File("out.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<std::string> args = {KW_RUNNER_COMMAND, "-headless", "-game", fifo};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    ASSERT_EQ(posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The writer's end opens once the run opens the file to read it.
    int writer = -1;
    int status = 0;
    for (int i = 0; i < 1000 && writer < 0; ++i) {
        writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer < 0) {
            ASSERT_EQ(waitpid(child, &status, WNOHANG), 0) << "the run ended before it read its game file";
            usleep(10000);
        }
    }
    ASSERT_GE(writer, 0);
    kill(child, SIGSEGV);
    status = testchild::Finish(child, 30, "the runner sent SIGSEGV");
    ASSERT_NE(status, -1);
    close(writer);
    std::ifstream in(out);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << text;
    EXPECT_NE(text.find("Exception detected during headless!\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Exception happened code=0000000b"), std::string::npos) << text;
}

// Names the package refers to that the runner does not have stop start-up.
TEST_F(RunnerProcess, UnresolvedNamesExit1) {
    struct Case {
        const char* what;
        void (*fill)(pack::Builder& b);
        const char* message;
    };
    const Case cases[] = {
        {"code", [](pack::Builder& b) { pack::WriteCode(b, {"kwl_Script_not_compiled_in"}); },
         "No compiled routine for these code entries:\n  kwl_Script_not_compiled_in\n"},
        {"function", [](pack::Builder& b) { pack::WriteFunctions(b, {{"no_such_function", 0, {}}}); },
         "Unable to find function no_such_function\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pack::Builder b;
        pack::WriteGeneral(b, pack::GeneralInfo());
        c.fill(b);
        std::string game = File("data.win");
        b.WriteFile(game);
        RunResult run = Run({"-headless", "-game", game});
        EXPECT_EQ(run.exitCode, 1) << run.out;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("Failed to load the game\n"), std::string::npos) << run.out;
    }
}

TEST_F(RunnerProcess, MissingGameExits1) {
    RunResult run = Run({"-headless", "-game", File("absent.win")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("Unable to find game!!: "), std::string::npos) << run.out;
    // It is the message box's text (which, with no window to show it over,
    // prints on standard output), not a line on standard error.
    run = ProcessTest::Run("/bin/bash", {"-c", std::string(KW_RUNNER_COMMAND) + " -headless -game '" +
                                                   File("absent.win") + "' 2>/dev/null"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("\nUnable to find game!!: " + File("absent.win") + "\n"), std::string::npos) << run.out;
    run = Run({"-headless", "-game"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("-game is missing its file"), std::string::npos) << run.out;
}

// Started by a player (not headless) on a display, a game file that is not
// there is told in a message box of its own, which stays until it is
// answered: the run is still there, showing a window with the caption, when
// the test ends it.
TEST_F(RunnerProcess, AMissingGameIsToldInABoxOnTheDisplay) {
    const std::string script = File("box.sh");
    std::ofstream(script) << R"(runner=$1 game=$2 out=$3
command -v xvfb-run >/dev/null && command -v xwininfo >/dev/null || exit 77
exec timeout 60 xvfb-run -a -s "-screen 0 640x480x24 -noreset" bash -c '
  "$0" -game "$1" >"$2" 2>&1 &
  pid=$!
  for i in $(seq 200); do
    if xwininfo -root -tree 2>/dev/null | grep -q "Made with Kilnworks"; then
      kill -KILL $pid
      echo shown
      exit 0
    fi
    kill -0 $pid 2>/dev/null || { echo ended; exit 1; }
    sleep 0.05
  done
  kill -KILL $pid
  echo not shown
  exit 1' "$runner" "$game" "$out"
)";
    const std::string out = File("runner.txt");
    RunResult run = ProcessTest::Run("/bin/bash", {script, KW_RUNNER_COMMAND, File("absent.win"), out},
                                     {"SDL_AUDIODRIVER=dummy"});
    if (run.exitCode == 77 && getenv("CI") == nullptr) GTEST_SKIP() << "no virtual X server here";
    std::ifstream in(out);
    const std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(run.exitCode, 0) << run.out << "\n" << printed;
    EXPECT_NE(run.out.find("shown"), std::string::npos) << run.out << "\n" << printed;
}

// Started by a player on a display without a game file, the runner asks for
// one in its open dialog: the path typed and confirmed is the game it runs (a
// package without rooms ends at once, with 0); Escape ends the run with 1.
TEST_F(RunnerProcess, WithoutAGameFileThePlayerPicksOne) {
    pack::Builder b;
    pack::WriteGeneral(b, pack::GeneralInfo());
    const std::string game = File("picked.win");
    b.WriteFile(game);
    const std::string script = File("pick.sh");
    std::ofstream(script) << R"(runner=$1 answer=$2 out=$3
command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || exit 77
export LIBGL_ALWAYS_SOFTWARE=1 vblank_mode=0
exec timeout 60 xvfb-run -a -s "-screen 0 640x480x24 -noreset" bash -c '
  "$0" -game >"$2" 2>&1 &
  pid=$!
  dialog=
  for i in $(seq 300); do
    dialog=$(xdotool search --onlyvisible --name "^Open\$" 2>/dev/null | head -n 1)
    [ -n "$dialog" ] && break
    kill -0 $pid 2>/dev/null || { echo "ended before its dialog showed"; exit 1; }
    sleep 0.05
  done
  if [ -z "$dialog" ]; then kill -KILL $pid; echo "no dialog"; exit 1; fi
  xdotool windowfocus --sync "$dialog" 2>/dev/null
  if [ "$1" = escape ]; then xdotool key Escape; else xdotool type --delay 2 "$1"; xdotool key Return; fi
  for i in $(seq 300); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 $pid 2>/dev/null; then kill -KILL $pid; echo "still running"; exit 1; fi
  wait $pid
  echo "exit=$?"' "$runner" "$answer" "$out"
)";
    const std::string out = File("runner.txt");
    for (const char* answer : {game.c_str(), "escape"}) {
        SCOPED_TRACE(answer);
        RunResult run = ProcessTest::Run("/bin/bash", {script, KW_RUNNER_COMMAND, answer, out},
                                         {"SDL_AUDIODRIVER=dummy"});
        if (run.exitCode == 77 && getenv("CI") == nullptr) GTEST_SKIP() << "no virtual X server or xdotool here";
        std::ifstream in(out);
        const std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const bool picked = answer == game.c_str();
        EXPECT_EQ(run.exitCode, 0) << run.out << "\n" << printed;
        EXPECT_NE(run.out.find(picked ? "exit=0" : "exit=1"), std::string::npos) << run.out << "\n" << printed;
        EXPECT_EQ(printed.find("Game ended before loading first room") != std::string::npos, picked) << printed;
    }
}

// A skeleton sprite whose data does not read is reported after the start,
// with the count and the last error, through the runtime error report.
TEST_F(RunnerProcess, SkeletonErrorsOfTheLoadAreReportedOnce) {
    pack::Builder b;
    pack::WriteGeneral(b, pack::GeneralInfo());
    skeltest::WriteBrokenSprite(b);
    std::string game = File("data.win");
    b.WriteFile(game);
    RunResult run = Run({"-headless", "-game", game});
    const std::string report = skeltest::kBrokenReport;
    const size_t at = run.out.find(report);
    EXPECT_NE(at, std::string::npos) << run.out;
    EXPECT_LT(run.out.find("Run_Start\n"), at) << run.out;
    EXPECT_EQ(run.out.find(report, at + 1), std::string::npos) << run.out;
}

// The pre-load initialisation, which every pass of the process runs, starts
// the clock again at 0 and sets the locales: times as the user has them,
// numbers in the "C" form whatever the user has; preparing a game pushes the
// base of the GPU state stack once.
TEST(Startup, InitialisationSetsTheLocalesAndPreparationTheStateBase) {
    usleep(20000);
    ASSERT_GE(Timing_Time(), 20000);
    auto set = [](const char* name, double v) {
        RValue value;
        Value_InitReal(&value, v);
        BuiltinVar_Set(nullptr, Variable_FindIdByName(name), 0, &value);
    };
    auto get = [](const char* name) {
        RValue value;
        Value_InitUndefined(&value);
        BuiltinVar_Get(nullptr, Variable_FindIdByName(name), 0, &value);
        return Value_AsReal(&value);
    };
    Runner_InitSubsystems();
    EXPECT_LT(Timing_Time(), 20000);
    setenv("LC_TIME", "C.UTF-8", 1);
    setenv("LC_NUMERIC", "C.UTF-8", 1);
    setlocale(LC_TIME, "C");
    Runner_InitSubsystems();
    EXPECT_STREQ(setlocale(LC_TIME, nullptr), "C.UTF-8");
    EXPECT_STREQ(setlocale(LC_NUMERIC, nullptr), "C");
    setlocale(LC_TIME, "C");
    unsetenv("LC_TIME");
    unsetenv("LC_NUMERIC");
    pack::Builder b;
    pack::WriteGeneral(b, pack::GeneralInfo());
    std::vector<uint8_t> package = b.Build();
    for (int load = 0; load < 2; ++load) {
        Runner_Reset();
        ASSERT_TRUE(Runner_LoadPackage(package.data(), package.size()));
        EXPECT_EQ(RenderStateManager::StackDepth(), 1);
    }
    // What the game left in the legacy values goes with the next pass's
    // initialisation.
    set("health", 5);
    set("show_score", 1);
    set("show_health", 1);
    ASSERT_EQ(get("health"), 5);
    Runner_InitSubsystems();
    EXPECT_EQ(get("health"), 100);
    EXPECT_EQ(get("show_score"), 0);
    EXPECT_EQ(get("show_health"), 0);
    Runner_Reset();
    while (RenderStateManager::StackDepth() > 0) RenderStateManager::PopState(false);
}

// The crashing run of the case below, in a process of its own (a forked copy
// of this program would hold the locks its other threads held): its standard
// output goes to KW_CRASH_OUT.
int HeadlessCrash() {
    const char* out = getenv("KW_CRASH_OUT");
    if (out == nullptr) return 2;
    const int fd = open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    g_CommandLine = CommandLineOptions();
    g_CommandLine.headless = true;
    // "-headless" alone asks for a small dump, written into "-minidumpdir".
    if (const char* dumps = getenv("KW_CRASH_DUMPS")) g_CommandLine.miniDumpDir = dumps;
    CrashDump_InstallFromCommandLine();
    StackTraceRecord outer{nullptr, "kwl_Script_outer", -1};
    StackTraceRecord inner{&outer, "kwl_Script_inner", -1};
    g_StackTraceHead = &inner;
    raise(SIGSEGV);
    return 0;
}
const bool kHeadlessCrashRegistered = testchild::Register("headless-crash", HeadlessCrash);

// A crash in a headless run: the crash and the script stack on standard
// output, the report of it, and exit code 1 in place of the signal.
TEST(CrashHandler, AHeadlessCrashPrintsTheStackAndExitsWith1) {
    char pattern[] = "/tmp/kw_crash_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string out = std::string(pattern) + "/out.txt";
    const std::string dumps = std::string(pattern) + "/dumps";
    const int status = testchild::Run("headless-crash", {"KW_CRASH_OUT=" + out, "KW_CRASH_DUMPS=" + dumps});
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream in(out);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\nException detected during headless!\nKWL stack frame is!\nkwl_Script_inner\nkwl_Script_outer\n"
                        "Failing function is\nkwl_Script_inner\n"),
              std::string::npos)
        << text;
    // The report's numbers as "%08x" and "%p" would write them.
    EXPECT_TRUE(std::regex_search(text, std::regex("ERROR!!! :: Exception happened code=0000000b address=(0x[0-9a-f]+|\\(nil\\))\n")))
        << text;
    // The dump of a headless run.
    EXPECT_NE(text.find("Minidump created.\nMinidump filepath is " + dumps + "/"), std::string::npos) << text;
    int written = 0;
    if (std::filesystem::exists(dumps)) {
        for (const auto& entry : std::filesystem::directory_iterator(dumps)) written += entry.path().extension() == ".dmp";
    }
    EXPECT_EQ(written, 1);
    std::filesystem::remove_all(pattern);
}

}  // namespace
