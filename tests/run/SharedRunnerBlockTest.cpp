// The shared runner block: a runner started by another maps the block it
// inherited and drops the variable that named it; a handle that names no
// block ends the runner with exit code 1 before anything else runs. A game
// change hands the block on to the runner it starts.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "runner/run/GameChange.h"
#include "runner/run/SharedRunnerBlock.h"
#include "runner/run/Startup.h"
#include "tests/run/ConsoleCapture.h"
#include "tests/run/GameChangeChild.h"
#include "tests/run/ParentBlock.h"
#include "tests/support/ProcessTest.h"
#include "tests/support/ScopedEnv.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Pack.h"

namespace {

constexpr const char* kVariable = "KILNWORKS_RUNNER_BLOCK_HANDLE";

TEST(SharedRunnerBlock, AnInheritedBlockIsTheOneInForceAndItsVariableGoes) {
    const blocktest::ParentBlock made = blocktest::MakeParentBlock();
    SharedRunnerBlock* parent = made.view;
    ASSERT_NE(parent, nullptr);
    parent->requestedWidth = 1280;
    setenv(kVariable, made.Handle().c_str(), 1);
    SharedRunnerBlock_Open();
    EXPECT_EQ(getenv(kVariable), nullptr);
    // What the parent wrote is what this runner reads, and the other way round.
    EXPECT_EQ(SharedRunnerBlock_Get()->requestedWidth, 1280);
    SharedRunnerBlock_Get()->readyCounter = 1;
    EXPECT_EQ(parent->readyCounter, 1);
    // A later pass of the process keeps it.
    SharedRunnerBlock_Open();
    EXPECT_EQ(SharedRunnerBlock_Get()->readyCounter, 1);
    SharedRunnerBlock_Get()->readyCounter = 0;
    munmap(parent, sizeof(SharedRunnerBlock));
}

class SharedRunnerBlockProcess : public proctest::ProcessTest {};

TEST_F(SharedRunnerBlockProcess, AHandleThatNamesNoBlockExits1) {
    pack::Builder b;
    pack::WriteGeneral(b, pack::GeneralInfo());
    const std::string game = File("data.win");
    b.WriteFile(game);
    struct Case {
        const char* handle;
        const char* error;
    };
    // A descriptor the runner does not have, one that is a plain file (its
    // standard output), and a text that is no number.
    const Case cases[] = {{"7FF0", "9"}, {"1", "22"}, {"zz", "9"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handle);
        const proctest::RunResult run =
            Run(KW_RUNNER_COMMAND, {"-headless", "-game", game}, {std::string(kVariable) + "=" + c.handle});
        EXPECT_EQ(run.exitCode, 1) << run.out;
        EXPECT_NE(run.out.find(std::string("Unable to map inherited SharedRunnerBlock (error ") + c.error + ")!\n"),
                  std::string::npos)
            << run.out;
        EXPECT_EQ(run.out.find("Setting scheduler resolution"), std::string::npos) << run.out;
    }
}

// A game change made by a child process of this program, as its settings
// name it (tests/run/GameChangeChild.h).
const bool kGameChange = testchild::Register("game-change", changetest::StartFromSettings);

// A game change starts the new game's runner in a process of its own, in the
// working folder it names, with the block's handle; this runner ends with
// that runner's exit code when it ends without showing a frame (a headless
// one shows none).
TEST_F(SharedRunnerBlockProcess, AGameChangeStartsItsGameInANewRunner) {
    pack::Builder b;
    pack::WriteGeneral(b, pack::GeneralInfo());
    b.WriteFile(File("data.win"));
    struct Case {
        const char* parameters;
        int exitCode;
    };
    // The game file is found in the working folder only; one that is not
    // there fails the new runner's load.
    const Case cases[] = {{"-headless -game data.win", 0}, {"-headless -game missing.win", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameters);
        std::vector<std::string> settings =
            changetest::Settings(KW_RUNNER_COMMAND, c.parameters, File(""), File("change.txt"));
        settings.push_back("SDL_AUDIODRIVER=dummy");
        const int status = testchild::Run("game-change", settings);
        const std::string out = changetest::ReadText(File("change.txt"));
        ASSERT_TRUE(WIFEXITED(status)) << status << "\n" << out;
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << out;
        // The new runner ran the game it was given, where it was told to.
        if (c.exitCode == 0) EXPECT_NE(out.find("Run_Start\n"), std::string::npos) << out;
    }
}

// The parameters reach the new program as the command-line reader splits
// them, quoted text whole, and nothing in them runs as a shell command; a
// runner with no window hands none over (the new one opens its own), and
// the block's handle names the block that the new program reads.
TEST_F(SharedRunnerBlockProcess, AGameChangeSplitsItsParametersWithoutAShell) {
    const std::string parameters = "-game \"next game.win\" ;$(touch '" + File("ran") + "')";
    const changetest::CopierRun run = changetest::RunToCopier("game-change", 7, parameters);
    ASSERT_TRUE(WIFEXITED(run.status)) << run.status << "\n" << run.out;
    EXPECT_EQ(WEXITSTATUS(run.status), 7) << run.out;
    EXPECT_EQ(run.arguments, "-game\nnext game.win\n;$(touch\n'" + File("ran") + "')\n");
    EXPECT_FALSE(std::filesystem::exists(File("ran")));
    ASSERT_TRUE(run.copied) << run.out;
    EXPECT_EQ(run.block.ownerThreadId, 0u);
    EXPECT_EQ(run.block.readyCounter, 0);
}

// Without a shared block the program is started all the same, with no
// handle to find, and this runner ends at once with 0: nothing could tell
// it of the new runner's first frame.
TEST_F(SharedRunnerBlockProcess, AGameChangeWithoutASharedBlockStartsTheProgramAndEndsAtOnce) {
    const std::string script = File("late-runner");
    {
        std::ofstream out(script);
        out << "#!/bin/sh\necho $$ > '" << File("late.pid") << "'\n"
            << "echo \"${KILNWORKS_RUNNER_BLOCK_HANDLE-unset}\" > '" << File("late.handle") << "'\n"
            << "exec sleep 20\n";
    }
    chmod(script.c_str(), 0755);
    std::vector<std::string> settings = changetest::Settings(script, "", File(""), File("change.txt"));
    settings.push_back("KW_CHANGE_NO_BLOCK=1");
    const auto start = std::chrono::steady_clock::now();
    const int status = testchild::Run("game-change", settings);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string out = changetest::ReadText(File("change.txt"));
    ASSERT_TRUE(WIFEXITED(status)) << status << "\n" << out;
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    EXPECT_LT(seconds, 15.0) << "this runner waited for the new one";
    // The program started, with no handle in its environment.
    std::string handle;
    for (int i = 0; i < 500 && handle.empty(); ++i) {
        handle = changetest::ReadText(File("late.handle"));
        if (handle.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(handle, "unset\n");
    std::ifstream pidFile(File("late.pid"));
    pid_t late = 0;
    pidFile >> late;
    if (late > 0) kill(late, SIGKILL);
}

// A program that cannot be started: the failure is told, the variable that
// named the block to it goes again, and the caller goes on.
TEST_F(SharedRunnerBlockProcess, AGameChangeToAProgramThatCannotStartReturns) {
    unsetenv(kVariable);
    SharedRunnerBlock_Open();
    ConsoleCapture console;
    EXPECT_FALSE(GameChange_Start(File("no-such-runner").c_str(), "", ""));
    EXPECT_TRUE(console.Has("CreateProcess() failed with error code: 0x2\n")) << console.text;
    EXPECT_EQ(getenv(kVariable), nullptr);
}

// The runner executable started with a block that a game change filled shows
// its first frame in a window and says so through the block.
TEST_F(SharedRunnerBlockProcess, ARunnerThatTookAWindowOverTellsItsFirstFrame) {
    pack::Builder b;
    pack::GeneralInfo general;
    general.roomOrder = {0};
    pack::WriteGeneral(b, general);
    pack::RoomInfo room;
    room.name = "rFirst";
    pack::WriteRooms(b, {room});
    b.WriteFile(File("data.win"));
    const blocktest::ParentBlock made = blocktest::MakeParentBlock();
    SharedRunnerBlock* block = made.view;
    ASSERT_NE(block, nullptr);
    block->outerWidth = 320;
    block->outerHeight = 200;
    block->createStyle = kBlockStyleBorder;
    block->ownerThreadId = uint32_t(getpid());
    std::string program = KW_RUNNER_COMMAND;
    std::string gameOption = "-game";
    std::string game = File("data.win");
    char* argv[] = {program.data(), gameOption.data(), game.data(), nullptr};
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
    env.push_back(std::string(kVariable) + "=" + made.Handle());
    env.push_back("SDL_VIDEODRIVER=offscreen");
    env.push_back("SDL_AUDIODRIVER=dummy");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    bool told = false;
    bool ended = false;
    for (int i = 0; i < 3000 && !told && !ended; ++i) {
        told = __atomic_load_n(&block->readyCounter, __ATOMIC_SEQ_CST) == 1;
        int status = 0;
        ended = waitpid(pid, &status, WNOHANG) == pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(told);
    if (!ended) {
        kill(pid, SIGTERM);
        testchild::Finish(pid, 30, "the runner asked to end");
    }
    munmap(block, sizeof(SharedRunnerBlock));
    close(made.fd);
}

}  // namespace
