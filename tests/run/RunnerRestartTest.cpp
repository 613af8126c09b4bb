// The runner executable runs the "-exit" game in the same process once the
// first game has ended.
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
#include "tools/pack/Chunks_Sequence.h"
#include "tools/pack/Pack.h"
#include "tests/support/ChildProcess.h"

extern char** environ;

namespace {

// Runs the runner with args; gives its exit code and its output.
int RunRunner(std::vector<std::string> args, const std::string& outFile, std::string* out) {
    std::string program = KW_RUNNER_COMMAND;
    std::vector<char*> argv = {program.data()};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    const int status = testchild::Finish(pid, 60, "the runner");
    std::ifstream in(outFile);
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RunnerRestart, ExitGameRunsNextInTheSameProcess) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kw_restart_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path dir = pattern;
    const std::string first = (dir / "first.win").string();
    const std::string launcher = (dir / "launcher.win").string();
    // Both games hold a sequence: the second load must find none of the
    // first game's objects left in the tables. Only the launcher has an
    // object, so its preparation tells it apart.
    for (const std::string& file : {first, launcher}) {
        pack::Builder b;
        pack::WriteGeneral(b, pack::GeneralInfo());
        pack::SequenceInfo sequence;
        sequence.name = "seqShared";
        pack::WriteSequences(b, {sequence});
        if (file == launcher) {
            pack::ObjectInfo object;
            object.name = "oLauncher";
            pack::WriteObjects(b, {object});
        }
        std::vector<uint8_t> bytes = b.Build();
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::string out;
    const int code = RunRunner({"-headless", "-game", first, "-exit", launcher}, (dir / "out.txt").string(), &out);
    EXPECT_EQ(code, 0) << out;
    const std::string noObjects = "Preparing 0 objects:";
    const size_t firstLoad = out.find(noObjects);
    ASSERT_NE(firstLoad, std::string::npos) << out;
    const size_t launcherLoad = out.find("Preparing ", firstLoad + 1);
    ASSERT_NE(launcherLoad, std::string::npos) << out;
    EXPECT_NE(out.compare(launcherLoad, noObjects.size(), noObjects), 0) << out;
    // The launcher runs once: the exit game is not carried into its own run.
    EXPECT_EQ(out.find("Preparing ", launcherLoad + 1), std::string::npos) << out;
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

}  // namespace
