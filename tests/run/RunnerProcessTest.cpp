// The runner executable started on packages: a headless run loads and exits 0;
// a package that does not load ends the run with exit code 1.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/pack/Chunks.h"
#include "tools/pack/Pack.h"
#include "tests/support/ProcessTest.h"

namespace {

using proctest::RunResult;

class RunnerProcess : public proctest::ProcessTest {
protected:
    RunResult Run(std::vector<std::string> args) { return ProcessTest::Run(KW_RUNNER_COMMAND, std::move(args)); }
};

TEST_F(RunnerProcess, HeadlessLoadsAndExits) {
    pack::Builder b;
    pack::WriteGeneral(b, pack::GeneralInfo());
    std::string game = File("data.win");
    b.WriteFile(game);
    RunResult run = Run({"-headless", "-game", game});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("Process Chunk: GEN8"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Failed to load the game"), std::string::npos) << run.out;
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

    // A window run fails the same way, before any window opens.
    run = Run({"-game", game});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("Failed to load the game\n"), std::string::npos) << run.out;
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
    run = Run({"-headless", "-game"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("-game is missing its file"), std::string::npos) << run.out;
}

}  // namespace
