// The virtual-key table, the URL opener's argument handling and crash dump
// files: no display needed.
#include <gtest/gtest.h>
#include <SDL.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "runner/os/CrashDump.h"
#include "runner/os/Keys.h"
#include "tests/support/ChildProcess.h"

TEST(Keys, SdlKeysMapToVirtualKeys) {
    struct Case {
        int keycode, scancode, vk;
    } cases[] = {
        {SDLK_a, SDL_SCANCODE_A, 'A'},
        {SDLK_z, SDL_SCANCODE_Z, 'Z'},
        {SDLK_q, SDL_SCANCODE_A, 'Q'},  // a layout that puts Q where A is: the letter counts
        {SDLK_0, SDL_SCANCODE_0, '0'},
        {SDLK_7, SDL_SCANCODE_7, '7'},
        {SDLK_AMPERSAND, SDL_SCANCODE_1, '1'},  // a layout whose number row types symbols
        {SDLK_F1, SDL_SCANCODE_F1, 0x70},
        {SDLK_F12, SDL_SCANCODE_F12, 0x7B},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, 0x0D},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0x0D},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0x1B},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, 0x25},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, 0x28},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 0xA3},
        {SDLK_LALT, SDL_SCANCODE_LALT, 0xA4},
        {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 0xA1},
        {SDLK_KP_5, SDL_SCANCODE_KP_5, 0x65},
        {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 0x6B},
        {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 0xBA},
        {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, 0xC0},
        {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(os::Keys_VirtualKey(c.keycode, c.scancode), c.vk) << SDL_GetScancodeName(SDL_Scancode(c.scancode));
}

TEST(Keys, MiddleAndRightButtonsSwapPlaces) {
    EXPECT_EQ(os::Keys_MouseButton(SDL_BUTTON_LEFT), 1);
    EXPECT_EQ(os::Keys_MouseButton(SDL_BUTTON_RIGHT), 2);
    EXPECT_EQ(os::Keys_MouseButton(SDL_BUTTON_MIDDLE), 3);
    EXPECT_EQ(os::Keys_MouseButton(SDL_BUTTON_X1), 4);
    EXPECT_EQ(os::Keys_MouseButton(SDL_BUTTON_X2), 5);
    EXPECT_EQ(os::Keys_MouseButton(9), 0);
}

namespace {

// Runs `crash` in a child whose standard output goes to a file; gives that
// output and the child's wait status.
std::string CrashInChild(const std::string& outFile, void (*crash)(const char*), const char* arg, int* status) {
    pid_t child = fork();
    if (child == 0) {
        const int fd = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        crash(arg);
        _exit(0);
    }
    *status = testchild::Finish(child, 30, "the crashing child");
    std::ifstream in(outFile);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void CrashWithFolder(const char* folder) {
    os::CrashHandler handler;
    handler.folder = folder;
    handler.exitCode = 1;
    os::CrashDump_InstallHandler(handler);
    raise(SIGSEGV);
}

}  // namespace

// The dump's progress goes to standard output: the call, the dump's UUID,
// and the file made, whose name has exactly one '/' before the UUID however
// the folder ended; a folder that cannot be made tells the system's error.
TEST(CrashDump, ProgressOnStandardOutputAndOneSeparatorBeforeTheUuid) {
    char pattern[] = "/tmp/kw_dump_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string out = std::string(pattern) + "/out.txt";
    for (const char* ending : {"", "/", "//"}) {
        SCOPED_TRACE(ending);
        const std::string folder = std::string(pattern) + "/dumps" + ending;
        int status = 0;
        const std::string text = CrashInChild(out, CrashWithFolder, folder.c_str(), &status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        const std::string called = "CreateMiniDump called...\nminidump - ";
        const size_t uuidAt = text.find(called);
        ASSERT_NE(uuidAt, std::string::npos) << text;
        const std::string uuid = text.substr(uuidAt + called.size(), 36);
        EXPECT_EQ(text.substr(uuidAt + called.size() + 36, 1), "\n") << text;
        EXPECT_NE(text.find("Minidump created.\nMinidump filepath is " + std::string(pattern) + "/dumps/" + uuid +
                            ".dmp.\n"),
                  std::string::npos)
            << text;
        EXPECT_TRUE(std::filesystem::exists(std::string(pattern) + "/dumps/" + uuid + ".dmp"));
    }
    int status = 0;
    const std::string missing = std::string(pattern) + "/no/such/folder";
    const std::string text = CrashInChild(out, CrashWithFolder, missing.c_str(), &status);
    EXPECT_NE(text.find("CreateFile " + missing + "/"), std::string::npos) << text;
    EXPECT_NE(text.find(".dmp failed. Error: " + std::to_string(ENOENT) + " \n"), std::string::npos) << text;
    std::filesystem::remove_all(pattern);
}

// A crash in a child process leaves a dump naming the signal and the stack in
// the folder, and the child still dies: of its signal, or through the handler
// that was there before (a sanitizer's, which exits instead).
TEST(CrashDump, FatalSignalWritesADumpFile) {
    char pattern[] = "/tmp/kw_dump_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = std::string(pattern) + "/dumps";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        os::CrashHandler handler;
        handler.folder = folder;
        handler.extra = [](int fd) {
            const char line[] = "script stack: kwl_Script_test\n";
            if (write(fd, line, sizeof line - 1) < 0) _exit(3);
        };
        os::CrashDump_InstallHandler(handler);
        raise(SIGSEGV);
        _exit(0);
    }
    const int status = testchild::Finish(child, 30, "the crashing child");
    ASSERT_NE(status, -1);
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV;
    const bool failed = WIFEXITED(status) && WEXITSTATUS(status) != 0;
    EXPECT_TRUE(killed || failed) << status;
    int dumps = 0;
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++dumps;
        EXPECT_EQ(entry.path().extension(), ".dmp");
        EXPECT_EQ(entry.path().stem().string().size(), 36u);
        std::ifstream in(entry.path());
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    EXPECT_EQ(dumps, 1);
    EXPECT_NE(text.find("signal 11"), std::string::npos) << text;
    EXPECT_NE(text.find("native stack:"), std::string::npos);
    EXPECT_NE(text.find("script stack: kwl_Script_test"), std::string::npos);
    std::filesystem::remove_all(pattern);
}
