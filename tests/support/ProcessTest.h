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

extern char** environ;

namespace proctest {

struct RunResult {
    int exitCode = -1;
    std::string out;  // stdout and stderr together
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

    // Runs program with args and waits for it; `environment` entries
    // NAME=VALUE replace or add to this process's environment, and NAME=
    // alone removes NAME.
    RunResult Run(const std::string& program, std::vector<std::string> args,
                  const std::vector<std::string>& environment = {}) {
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
        int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            ADD_FAILURE() << "cannot start " << path;
            return result;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
        std::ifstream in(outFile);
        result.out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return result;
    }

    std::filesystem::path dir_;
};

}  // namespace proctest
