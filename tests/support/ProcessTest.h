// Tests that start an executable of the build as a user would: a fresh
// temporary folder per test, and a run whose exit code and output (stdout and
// stderr together) come back.
#pragma once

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

#include "tests/support/ChildProcess.h"

extern char** environ;

namespace proctest {

// How long Run waits for a program unless told otherwise.
constexpr double kProcessSeconds = 120;

struct RunResult {
    int exitCode = -1;
    std::string out;  // stdout and stderr together
    pid_t pid = 0;    // the process started, which leads the group of what it started in turn
};

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "kw_process_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::string File(const std::string& name) const { return (dir_ / name).string(); }

    // Runs program with args and waits for it, up to `seconds` (stretched by
    // KW_WINDOW_SLOWDOWN, as the window scripts' own waits are); `environment`
    // entries NAME=VALUE replace or add to this process's environment, and
    // NAME= alone removes NAME. A program still running at the limit is
    // killed with everything it started (its process group) and fails the
    // test with the end of its output, where the scripts print each step.
    RunResult Run(const std::string& program, std::vector<std::string> args,
                  const std::vector<std::string>& environment = {}, double seconds = kProcessSeconds) {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            std::string entry = *e;
            bool replaced = false;
            for (const std::string& o : environment) {
                if (entry.compare(0, o.find('=') + 1, o, 0, o.find('=') + 1) == 0) replaced = true;
            }
            if (!replaced) env.push_back(entry);
        }
        for (const std::string& o : environment) {
            if (o.back() != '=') env.push_back(o);
        }
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);

        std::string path = program;
        std::vector<char*> argv = {path.data()};
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::string outFile = File("out.txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        RunResult result;
        pid_t pid = 0;
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        int rc = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), envp.data());
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            ADD_FAILURE() << "cannot start " << path;
            return result;
        }
        const char* slowdown = getenv("KW_WINDOW_SLOWDOWN");
        const double limit = seconds * (slowdown != nullptr && atoi(slowdown) > 1 ? atoi(slowdown) : 1);
        int status = 0;
        const pid_t got = testchild::WaitFor(pid, &status, limit);
        result.pid = pid;
        if (got == pid && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
        if (got != pid) testchild::Kill(pid);
        std::ifstream in(outFile);
        result.out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (got != pid) {
            const size_t cut = result.out.size() > 4000 ? result.out.size() - 4000 : 0;
            ADD_FAILURE() << path << " had not ended after " << limit
                          << " s and was killed with what it started; its output ends:\n"
                          << result.out.substr(cut);
        }
        return result;
    }

    std::filesystem::path dir_;
};

}  // namespace proctest
