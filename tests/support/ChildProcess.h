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
//
// No wait for a process is unbounded: Run waits up to a time limit of its
// own (Finish does the same for any child), and a child still running then
// fails the test with the step it was in (the last that the entry noted with
// Step) and the stacks of its threads (from gdb, where it can attach), and is
// killed with its own children, so that a stuck case costs seconds, not the
// run's whole limit.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace testchild {

using Entry = int (*)();

// Registers an entry under a name; gives true, for a namespace-scope constant.
bool Register(const char* name, Entry entry);
// The entry registered under name, or null.
Entry Find(const char* name);

// How long Run waits for an entry unless told otherwise.
constexpr int kChildSeconds = 60;

// The file each started entry notes its steps in, one a line (Step), by
// process id.
inline std::map<pid_t, std::string>& StepsFiles() {
    static std::map<pid_t, std::string> files;
    return files;
}

// Notes the step an entry is at, for the test that waits for it: a child
// that outlives its time limit is reported with the last step it noted.
inline void Step(const std::string& text) {
    const char* file = getenv("KW_TEST_CHILD_STEPS");
    if (file == nullptr) return;
    std::ofstream out(file, std::ios::app);
    out << text << "\n";
}

// Starts this program again as the entry name, with the environment of this
// process and the settings given ("NAME=value"), less the settings that tell
// a test program which cases to run; gives the process id, or -1 when it
// could not be started. The process leads a process group of its own, so
// that what it starts in turn (an X client, a window manager) ends with it.
// The caller waits for it (Finish).
inline pid_t Spawn(const char* name, const std::vector<std::string>& settings) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "KW_TEST_ORDER_OUT=", 18) == 0 || std::strncmp(*e, "KW_TEST_REVERSE_OF=", 19) == 0 ||
            std::strncmp(*e, "KW_TEST_CHILD=", 14) == 0 || std::strncmp(*e, "KW_TEST_CHILD_STEPS=", 20) == 0)
            continue;
        env.push_back(*e);
    }
    env.push_back(std::string("KW_TEST_CHILD=") + name);
    env.insert(env.end(), settings.begin(), settings.end());
    static int started = 0;
    const std::string steps = "/tmp/kw-child-steps-of-" + std::to_string(getpid()) + "-" + std::to_string(++started);
    remove(steps.c_str());
    env.push_back("KW_TEST_CHILD_STEPS=" + steps);
    std::vector<char*> envp;
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    char program[] = "/proc/self/exe";
    char* argv[] = {program, nullptr};
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t child = -1;
    const int rc = posix_spawn(&child, program, nullptr, &attributes, argv, envp.data());
    posix_spawnattr_destroy(&attributes);
    if (rc != 0) return -1;
    StepsFiles()[child] = steps;
    return child;
}

// Waits up to `seconds` for a change of the child's state, as waitpid with
// `options` does: gives the child's id with *status set, 0 when the time ran
// out first, -1 on an error.
inline pid_t WaitFor(pid_t child, int* status, double seconds, int options = 0) {
    const timespec pause = {0, 10 * 1000 * 1000};
    for (double waited = 0.0;; waited += 0.01) {
        const pid_t got = waitpid(child, status, options | WNOHANG);
        if (got != 0 && !(got < 0 && errno == EINTR)) return got;
        if (waited >= seconds) return 0;
        nanosleep(&pause, nullptr);
    }
}

// The last step the child noted, or a line that it noted none.
inline std::string LastStep(pid_t child) {
    auto it = StepsFiles().find(child);
    std::ifstream in(it != StepsFiles().end() ? it->second : std::string());
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    return last.empty() ? std::string("(it noted no step)") : last;
}

// The stacks of the child's threads, from gdb; a line saying why there are
// none when gdb is missing or cannot attach (a child under a tracer).
inline std::string Stacks(pid_t child) {
    const std::string command = "timeout -k 5 60 gdb -p " + std::to_string(child) +
                                " -batch -nx -ex 'thread apply all -ascending bt 40' 2>/dev/null | grep -E '^(Thread|#)'";
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr && text.size() < 24000) text += buffer;
        pclose(pipe);
    }
    return text.empty() ? std::string("(no stack: gdb is missing or could not attach)\n") : text;
}

// Kills the child and what it started, and reaps it.
inline void Kill(pid_t child) {
    kill(-child, SIGKILL);
    kill(child, SIGKILL);
    int status = 0;
    WaitFor(child, &status, 10.0);
}

// Forgets a child's steps file.
inline void ForgetSteps(pid_t child) {
    auto it = StepsFiles().find(child);
    if (it == StepsFiles().end()) return;
    remove(it->second.c_str());
    StepsFiles().erase(it);
}

// Waits up to `seconds` for the child to end: gives its wait status. A child
// still running then fails the test, named by `what`, with its last step and
// its stacks, is killed, and gives -1.
inline int Finish(pid_t child, double seconds, const std::string& what) {
    int status = 0;
    const pid_t got = WaitFor(child, &status, seconds);
    if (got == child) {
        ForgetSteps(child);
        return status;
    }
    if (got == 0) {
        const std::string step = LastStep(child);
        const std::string stacks = Stacks(child);
        Kill(child);
        ADD_FAILURE() << what << " (process " << child << ") had not ended after " << seconds
                      << " s and was killed; its last step: " << step << "\n" << stacks;
    }
    ForgetSteps(child);
    return -1;
}

// As Spawn, and waits for the process up to `seconds` (Finish): gives its
// wait status, or -1 when it could not be started or outlived the limit.
inline int Run(const char* name, const std::vector<std::string>& settings, double seconds = kChildSeconds) {
    const pid_t child = Spawn(name, settings);
    if (child < 0) return -1;
    return Finish(child, seconds, std::string("the child process \"") + name + "\"");
}

}  // namespace testchild
