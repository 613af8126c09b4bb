// The audio library's threads as the library tests count them, apart from
// the output that SDL's silent driver keeps open between the library's end and
// its next start (it runs a thread of SDL's). Kept out of the fixture header so
// that the programs that include it for its sound images need no SDL.
#include <SDL.h>
#include <gtest/gtest.h>
#include <string.h>

#include <chrono>
#include <thread>

#include "tests/audio/ZbalLibraryFixture.h"

int OpenSdlDevices() {
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) return 0;
    int open = 0;
    for (SDL_AudioDeviceID id = 1; id <= 16; ++id)
        if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) ++open;
    return open;
}

int LibraryThreadCount() {
    const char* driver = SDL_WasInit(SDL_INIT_AUDIO) != 0 ? SDL_GetCurrentAudioDriver() : nullptr;
    const int kept = driver != nullptr && strcmp(driver, "dummy") == 0 ? OpenSdlDevices() : 0;
    EXPECT_LE(kept, 1);
    return ThreadCount() - kept;
}

int LibraryThreadCountSettledTo(int expected) {
    int count = LibraryThreadCount();
    for (int i = 0; i < 200 && count > expected; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        count = LibraryThreadCount();
    }
    return count;
}
