// The shared runner block that a parent runner hands over: its bytes mapped
// as this runner's block, and the window hand-over and first-present notice
// read from them.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include "runner/run/ProgramEntry.h"
#include "runner/run/SharedRunnerBlock.h"
#include "runner/run/Window.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    uint8_t bytes[sizeof(SharedRunnerBlock)] = {};
    memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
    const int fd = memfd_create("SharedRunnerBlock", 0);
    if (fd < 0) return 0;
    if (ftruncate(fd, sizeof bytes) != 0 || pwrite(fd, bytes, sizeof bytes, 0) != ssize_t(sizeof bytes)) {
        close(fd);
        return 0;
    }
    char handle[32];
    snprintf(handle, sizeof handle, "%X", unsigned(fd));
    setenv("KILNWORKS_RUNNER_BLOCK_HANDLE", handle, 1);
    // The block now belongs to the runner, which closes it when the next
    // input's block replaces it.
    SharedRunnerBlock_Open();
    int width = 0;
    int height = 0;
    Program_WindowSize(&width, &height);
    SharedRunnerBlock_NoteFirstPresent();
    Window_SetHandOver(WindowHandOver());
    return 0;
}
