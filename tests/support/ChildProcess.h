// Work a test hands to a process of its own: the test program started again,
// from its main, as one registered entry. A forked copy of a test program
// that has started a game holds that game's threads' locks as they stood at
// the fork (the allocator's among them), and hangs on the first it takes; a
// program started again holds none.
//
//   int KilledWrite() { ...; return 0; }
//   const bool kRegistered = testchild::Register("killed-write", KilledWrite);
//   int status = testchild::Run("killed-write", {"KW_WHAT=..."});
// (Spawn starts it and leaves the waiting to the caller, for a tracer.)
//
// The entry reads what it needs from the environment it is given; its return
// value is the process's exit code. The test program's main runs the entry
// named by KW_TEST_CHILD in place of any case (tests/support/TestMain.cpp).
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace testchild {

using Entry = int (*)();

// Registers an entry under a name; gives true, for a namespace-scope constant.
bool Register(const char* name, Entry entry);
// The entry registered under name, or null.
Entry Find(const char* name);

// Starts this program again as the entry name, with the environment of this
// process and the settings given ("NAME=value"), less the settings that tell
// a test program which cases to run; gives the process id, or -1 when it
// could not be started. The caller waits for it.
inline pid_t Spawn(const char* name, const std::vector<std::string>& settings) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "KW_TEST_ORDER_OUT=", 18) == 0 || std::strncmp(*e, "KW_TEST_REVERSE_OF=", 19) == 0 ||
            std::strncmp(*e, "KW_TEST_CHILD=", 14) == 0)
            continue;
        env.push_back(*e);
    }
    env.push_back(std::string("KW_TEST_CHILD=") + name);
    env.insert(env.end(), settings.begin(), settings.end());
    std::vector<char*> envp;
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    char program[] = "/proc/self/exe";
    char* argv[] = {program, nullptr};
    pid_t child = -1;
    if (posix_spawn(&child, program, nullptr, nullptr, argv, envp.data()) != 0) return -1;
    return child;
}

// As Spawn, and waits for the process: gives its wait status, or -1 when it
// could not be started.
inline int Run(const char* name, const std::vector<std::string>& settings) {
    const pid_t child = Spawn(name, settings);
    if (child < 0) return -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return status;
}

}  // namespace testchild
