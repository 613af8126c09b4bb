// A game change whose new runner is stuck in its start-up: this runner waits
// for it only so long. The wait is the runner's own limit, half a minute, so
// this case makes a program of its own: ctest runs it beside the others, and
// a program of one case runs once (tests/support/run_test_program.sh).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>

#include "tests/run/GameChangeChild.h"
#include "tests/support/ProcessTest.h"

namespace {

class SharedRunnerBlockProcess : public proctest::ProcessTest {};

// A game change made by a child process of this program, as its settings
// name it (tests/run/GameChangeChild.h).
const bool kGameChange = testchild::Register("game-change", changetest::StartFromSettings);

// A new runner that neither shows a frame nor ends (stuck in its start-up)
// is waited for only so long: this runner ends, says why, and leaves it.
TEST_F(SharedRunnerBlockProcess, AGameChangeWaitsForAStuckRunnerOnlySoLong) {
    const std::string script = File("stuck-runner");
    {
        std::ofstream out(script);
        out << "#!/bin/sh\necho $$ > '" << File("stuck.pid") << "'\nexec sleep 120\n";
    }
    chmod(script.c_str(), 0755);
    const auto start = std::chrono::steady_clock::now();
    const int status = testchild::Run("game-change", changetest::Settings(script, "", File(""), File("change.txt")));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string out = changetest::ReadText(File("change.txt"));
    ASSERT_TRUE(WIFEXITED(status)) << status << "\n" << out;
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    EXPECT_GE(seconds, 29.0);
    EXPECT_LT(seconds, 45.0);
    EXPECT_NE(out.find("The new game's runner has shown no frame within 30 seconds: this runner ends without it\n"),
              std::string::npos)
        << out;
    std::ifstream pidFile(File("stuck.pid"));
    pid_t stuck = 0;
    pidFile >> stuck;
    ASSERT_GT(stuck, 0);
    EXPECT_EQ(kill(stuck, 0), 0) << "the new runner is left running";
    kill(stuck, SIGKILL);
    int reaped = 0;
    testchild::WaitFor(stuck, &reaped, 10);
}

}  // namespace
