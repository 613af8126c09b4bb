// The game's window under a window manager that never maps it: a program
// of its own, since each of its two runs waits out the window system's
// limits (the show the manager never answers, then a border change) in a
// process that holds a display meanwhile. Runs under xvfb-run, and starts
// a second virtual X server for one of the runs.
#include <gtest/gtest.h>
#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runner/os/Window.h"
#include "runner/os/Window_Internal.h"
#include "runner/run/DataPackage.h"
#include "runner/run/Window.h"
#include "tests/os/SilentManager.h"
#include "tests/support/ChildProcess.h"

namespace {

// The standard output of this process, kept in a file while it lives.
class StdoutToFile {
 public:
    explicit StdoutToFile(const std::string& path) {
        fflush(stdout);
        kept_ = dup(1);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            close(fd);
        }
    }
    ~StdoutToFile() {
        fflush(stdout);
        if (kept_ >= 0) {
            dup2(kept_, 1);
            close(kept_);
        }
    }

 private:
    int kept_ = -1;
};

std::string FileText(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

// The game's window under a manager that never maps it: the creation gives
// up waiting after a few seconds and says so in one line, leaving fullscreen
// ends too, and the window is shown as soon as a manager answers again (the
// first frame shows it). Exit codes: 0 as it should be, 3 no display to take
// over, 4 no window, 5 the creation or the change waited too long, 6 no
// line, 7 never shown afterwards.
int UnderASilentManager() {
    const std::string out = std::string(getenv("KW_SILENT_OUT"));
    testchild::Step("taking the display over with a manager that answers nothing");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 || !SilentManager_Start()) return 3;
    const bool fullscreen = getenv("KW_SILENT_FULLSCREEN") != nullptr;
    g_GameHeader.optionFlags = fullscreen ? kGameHeaderFullScreen : 0;
    testchild::Step("making the game's window");
    bool made = false;
    const auto start = std::chrono::steady_clock::now();
    {
        StdoutToFile capture(out);
        made = Window_Create(320, 240);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!made) return 4;
    int result = 0;
    if (seconds > 9.0) result = 5;
    if (result == 0 &&
        FileText(out).find("The window system did not show the window within 5 seconds: going on without it\n") ==
            std::string::npos)
        result = 6;
    // A border change: SDL waits for a window it takes for shown to be
    // viewable after it, which this one never is while the manager holds the
    // display; the change still ends. Leaving fullscreen gives the window its
    // border back too.
    testchild::Step(fullscreen ? "leaving fullscreen under the same manager" : "taking the border away under the same manager");
    const auto changed = std::chrono::steady_clock::now();
    if (fullscreen) {
        Window_SetFullscreen(false);
    } else {
        Window_SetShowBorder(false);
    }
    if (result == 0 && std::chrono::duration<double>(std::chrono::steady_clock::now() - changed).count() > 9.0)
        result = 5;
    testchild::Step("the manager leaves; showing the window as the first frame does");
    SilentManager_Stop();
    bool viewable = false;
    for (int i = 0; i < 300 && !viewable && result == 0; ++i) {
        os::Window_Show(Window_Get());
        Win_ProcessMessages();
        viewable = os::Window_IsViewable(os::Window_Native(Window_Get()));
        if (!viewable) SDL_Delay(10);
    }
    if (result == 0 && !viewable) result = 7;
    Window_Destroy();
    g_GameHeader = GameHeader();
    return result;
}
const bool kUnderASilentManager = testchild::Register("under-a-silent-manager", UnderASilentManager);

// A virtual X server of the case's own, beside the one the program runs
// under: each run takes a display over with its silent manager and holds it
// while it waits out the window system's limits, so the two runs wait side
// by side, each on a display of its own. Gives the server's process and its
// display (":<n>"), or -1 when none could be started (Xvfb writes its
// display's number once it takes connections: up to 20 s).
pid_t StartXServer(std::string* display) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const std::string fd = std::to_string(fds[1]);
    const char* args[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                          "-noreset", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t server = -1;
    const int rc = posix_spawnp(&server, "Xvfb", &actions, nullptr, const_cast<char**>(args), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string number;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (rc == 0 && number.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd readable = {fds[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&readable, 1, int(left.count())) <= 0) break;
        char text[16];
        const ssize_t got = read(fds[0], text, sizeof text);
        if (got <= 0) break;
        number.append(text, size_t(got));
    }
    close(fds[0]);
    if (rc != 0) return -1;
    if (number.find('\n') == std::string::npos) {
        kill(server, SIGKILL);
        int status = 0;
        testchild::WaitFor(server, &status, 10);
        return -1;
    }
    *display = ":" + number.substr(0, number.find('\n'));
    return server;
}

TEST(RunnerWindow, AWindowTheManagerNeverMapsIsReportedAndTheGameGoesOn) {
    struct Case {
        bool fullscreen;
        std::string out;
        pid_t child = -1;
        int status = -1;
    } cases[] = {{true, {}}, {false, {}}};
    // The fullscreen run on a server of its own, both at once; where no
    // second server can be started, one after the other on the program's.
    std::string display;
    const pid_t server = StartXServer(&display);
    const char* given = getenv("DISPLAY");
    const std::string programDisplay = given != nullptr ? given : "";
    const std::string what = "the child process \"under-a-silent-manager\"";
    for (Case& w : cases) {
        w.out = (std::filesystem::temp_directory_path() /
                 ("kw-silent-" + std::to_string(getpid()) + (w.fullscreen ? "-fullscreen" : "-windowed")))
                    .string();
        std::vector<std::string> settings = {"KW_SILENT_OUT=" + w.out};
        if (w.fullscreen) settings.push_back("KW_SILENT_FULLSCREEN=1");
        // The child takes this process's environment, its display with it.
        if (server > 0 && w.fullscreen) setenv("DISPLAY", display.c_str(), 1);
        w.child = testchild::Spawn("under-a-silent-manager", settings);
        if (given != nullptr) {
            setenv("DISPLAY", programDisplay.c_str(), 1);
        } else {
            unsetenv("DISPLAY");
        }
        if (server <= 0 && w.child > 0) w.status = testchild::Finish(w.child, 40, what);
    }
    for (Case& w : cases) {
        if (server > 0 && w.child > 0) w.status = testchild::Finish(w.child, 40, what);
    }
    if (server > 0) {
        kill(server, SIGTERM);
        int status = 0;
        if (testchild::WaitFor(server, &status, 10) == 0) testchild::Kill(server);
    }
    for (const Case& w : cases) {
        SCOPED_TRACE(w.fullscreen ? "fullscreen" : "windowed");
        const std::string text = FileText(w.out);
        remove(w.out.c_str());
        EXPECT_GT(w.child, 0) << "the child could not be started";
        ASSERT_TRUE(WIFEXITED(w.status)) << w.status;
        ASSERT_NE(WEXITSTATUS(w.status), 3) << "the display could not be taken over";
        EXPECT_EQ(WEXITSTATUS(w.status), 0) << "its output:\n" << text;
    }
}
