// A game change made by a process of its own (tests/support/ChildProcess.h):
// a successful GameChange_Start ends the process that calls it, so a test
// hands it to a child entry and judges by the child's exit code, by what it
// printed, and by what the program it started found. Programs that record
// the shared runner block they were handed stand in for a new runner.
#pragma once

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runner/run/GameChange.h"
#include "runner/run/SharedRunnerBlock.h"
#include "tests/support/ChildProcess.h"

namespace changetest {

// The exit code of a child whose GameChange_Start returned.
constexpr int kReturned = 99;

// The settings a child entry reads: the program, its parameters and its
// working folder, and the file that takes the child's output.
inline std::vector<std::string> Settings(const std::string& program, const std::string& parameters,
                                         const std::string& folder, const std::string& out) {
    return {"KW_CHANGE_PROGRAM=" + program, "KW_CHANGE_PARAMETERS=" + parameters, "KW_CHANGE_FOLDER=" + folder,
            "KW_CHANGE_OUT=" + out};
}

// In the child entry, once it has set up what the change hands over: its
// output (and what the started program prints) goes to the file, the
// process gets a shared block of its own (unless KW_CHANGE_NO_BLOCK is set:
// it then keeps the private copy a runner has when no shared memory could
// be had), and the game change the settings name is made. Gives kReturned
// when GameChange_Start returned.
inline int StartFromSettings() {
    const char* out = getenv("KW_CHANGE_OUT");
    const int fd = out != nullptr ? open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
    if (fd >= 0) {
        fflush(nullptr);
        dup2(fd, 1);
        dup2(fd, 2);
        close(fd);
    }
    unsetenv("KILNWORKS_RUNNER_BLOCK_HANDLE");
    if (getenv("KW_CHANGE_NO_BLOCK") == nullptr) SharedRunnerBlock_Open();
    const char* program = getenv("KW_CHANGE_PROGRAM");
    const char* parameters = getenv("KW_CHANGE_PARAMETERS");
    const char* folder = getenv("KW_CHANGE_FOLDER");
    GameChange_Start(program != nullptr ? program : "/bin/false", parameters != nullptr ? parameters : "",
                     folder != nullptr ? folder : "");
    fflush(nullptr);
    return kReturned;
}

// A program that writes the block it was handed (the memory behind the
// inherited handle) to `copy`, its own process id and its arguments (one a
// line) beside it (copy + ".pid", copy + ".args"), and exits with exitCode
// without showing a frame.
inline std::string WriteBlockCopier(const std::string& path, const std::string& copy, int exitCode) {
    {
        std::ofstream script(path);
        script << "#!/bin/sh\n"
               << "echo $$ > '" << copy << ".pid'\n"
               << "printf '%s\\n' \"$@\" > '" << copy << ".args'\n"
               << "cat /proc/self/fd/$((0x$KILNWORKS_RUNNER_BLOCK_HANDLE)) > '" << copy << "'\n"
               << "exit " << exitCode << "\n";
    }
    chmod(path.c_str(), 0755);
    return path;
}

// The block a copier wrote; false when there is none of the block's size.
inline bool ReadBlockCopy(const std::string& copy, SharedRunnerBlock* block) {
    std::ifstream in(copy, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() != sizeof(SharedRunnerBlock)) return false;
    memcpy(block, bytes.data(), sizeof(SharedRunnerBlock));
    return true;
}

// The text of a file (a child's output).
inline std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What a game change to a block copier left: the child's wait status and
// output, and what the copier was handed.
struct CopierRun {
    int status = -1;
    std::string out;
    bool copied = false;       // the block was there to copy
    SharedRunnerBlock block{};
    std::string arguments;     // one a line
};

// The child entry makes a game change to a copier that exits with exitCode,
// with the parameters and the further settings, in a folder of its own that
// goes afterwards.
inline CopierRun RunToCopier(const char* entry, int exitCode, const std::string& parameters = "",
                             std::vector<std::string> settings = {}) {
    CopierRun run;
    char pattern[] = "/tmp/kw-game-change-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        ADD_FAILURE() << "no folder for the copier";
        return run;
    }
    const std::string dir = pattern;
    const std::string copier = WriteBlockCopier(dir + "/copier", dir + "/block.bin", exitCode);
    for (const std::string& s : Settings(copier, parameters, dir, dir + "/out.txt")) settings.push_back(s);
    run.status = testchild::Run(entry, settings);
    run.out = ReadText(dir + "/out.txt");
    run.copied = ReadBlockCopy(dir + "/block.bin", &run.block);
    run.arguments = ReadText(dir + "/block.bin.args");
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return run;
}

}  // namespace changetest
