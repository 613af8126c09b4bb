// The game's window under a window manager that never maps it: a program
// of its own, since each of its two runs waits out the window system's
// limits (the show the manager never answers, then a border change) in a
// process that holds the display meanwhile. Runs under xvfb-run.
#include <gtest/gtest.h>
#include <SDL.h>
#include <fcntl.h>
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

TEST(RunnerWindow, AWindowTheManagerNeverMapsIsReportedAndTheGameGoesOn) {
    for (const bool fullscreen : {true, false}) {
        SCOPED_TRACE(fullscreen ? "fullscreen" : "windowed");
        const std::string out =
            (std::filesystem::temp_directory_path() / ("kw-silent-" + std::to_string(getpid()))).string();
        std::vector<std::string> settings = {"KW_SILENT_OUT=" + out};
        if (fullscreen) settings.push_back("KW_SILENT_FULLSCREEN=1");
        const int status = testchild::Run("under-a-silent-manager", settings, 40);
        const std::string text = FileText(out);
        remove(out.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << status;
        ASSERT_NE(WEXITSTATUS(status), 3) << "the display could not be taken over";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "its output:\n" << text;
    }
}
