// SDL audio devices on the dummy driver: the callback runs only while the
// device is not paused, and a removal event for the open output device reaches
// its lost callback; output devices that appear reach the watch; an output
// that ends is kept open for the next open of the same request.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <string>

#include "runner/os/AudioDevice.h"
#include "tests/support/ScopedEnv.h"

namespace {

struct Counter {
    std::atomic<int> calls{0};
    std::atomic<int> bytes{0};
};

void Count(void* user, uint8_t* data, int32_t length) {
    Counter* counter = static_cast<Counter*>(user);
    memset(data, 0, static_cast<size_t>(length));
    counter->calls.fetch_add(1);
    counter->bytes.store(length);
}

void Lost(void* user) { static_cast<std::atomic<int>*>(user)->fetch_add(1); }

// SDL audio devices open now, by their status (SDL numbers them 1 to 16).
int OpenDevices() {
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) return 0;
    int open = 0;
    for (SDL_AudioDeviceID id = 1; id <= 16; ++id)
        if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) ++open;
    return open;
}

bool CallsReach(const Counter& counter, int calls) {
    for (int i = 0; i < 200 && counter.calls.load() < calls; ++i) SDL_Delay(5);
    return counter.calls.load() >= calls;
}

TEST(OsAudioDevice, OutputRunsItsCallbackWhileUnpaused) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    Counter counter;
    os::AudioDeviceSpec wanted;
    wanted.frames = 512;
    os::AudioDeviceSpec obtained;
    os::AudioDevice* device = os::AudioDevice_OpenOutput(wanted, false, &obtained, Count, &counter);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(obtained.frequency, 48000);
    EXPECT_EQ(obtained.channels, 2);
    EXPECT_EQ(obtained.type, os::kAudioSampleF32);
    SDL_Delay(50);
    EXPECT_EQ(counter.calls.load(), 0);  // opened paused
    os::AudioDevice_Pause(device, false);
    EXPECT_TRUE(CallsReach(counter, 2));
    EXPECT_EQ(counter.bytes.load(), obtained.frames * 2 * 4);
    os::AudioDevice_Pause(device, true);
    int after = counter.calls.load();
    SDL_Delay(50);
    EXPECT_EQ(counter.calls.load(), after);

    std::atomic<int> lost{0};
    os::AudioDevice_SetLostCallback(device, Lost, &lost);
    // The id SDL gave the device is its own business: announce every low id gone.
    for (Uint32 id = 1; id < 16; ++id) {
        SDL_Event event{};
        event.type = SDL_AUDIODEVICEREMOVED;
        event.adevice.which = id;
        event.adevice.iscapture = 0;
        SDL_PushEvent(&event);
    }
    EXPECT_EQ(lost.load(), 1);
    os::AudioDevice_Close(device);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);  // nothing of SDL audio left behind
}

// Output devices that appear reach the watch while it runs, also with no device
// open; inputs do not, and stopping leaves nothing of SDL audio behind.
TEST(OsAudioDevice, WatchSeesOutputsThatAppear) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    std::atomic<int> added{0};
    ASSERT_TRUE(os::AudioDevice_WatchOutputsAdded(Lost, &added));
    EXPECT_EQ(added.load(), 0);
    auto appear = [](int capture) {
        SDL_Event event{};
        event.type = SDL_AUDIODEVICEADDED;
        event.adevice.which = 1;
        event.adevice.iscapture = static_cast<Uint8>(capture);
        SDL_PushEvent(&event);
    };
    appear(1);
    EXPECT_EQ(added.load(), 0);
    appear(0);
    EXPECT_EQ(added.load(), 1);
    os::AudioDevice_StopWatchingOutputs();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    appear(0);
    EXPECT_EQ(added.load(), 1);
    ScopedEnv broken("SDL_AUDIODRIVER", "no-such-driver");
    EXPECT_FALSE(os::AudioDevice_WatchOutputsAdded(Lost, &added));
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

// On the silent driver an output that ends stays open and paused; the next
// open of the same request takes it back with the same answer and the new
// callback, another request or a start on another driver closes it first, and
// on other drivers an output that ends is closed.
TEST(OsAudioDevice, TheSilentOutputIsKeptForTheSameRequest) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    Counter first;
    Counter second;
    os::AudioDeviceSpec wanted;
    wanted.frames = 512;
    os::AudioDeviceSpec obtained;
    os::AudioDevice* device = os::AudioDevice_OpenOutput(wanted, true, &obtained, Count, &first);
    ASSERT_NE(device, nullptr);
    os::AudioDevice_Pause(device, false);
    EXPECT_TRUE(CallsReach(first, 1));
    os::AudioDevice_CloseOrKeep(device);
    const int firstCalls = first.calls.load();
    EXPECT_EQ(OpenDevices(), 1);

    os::AudioDeviceSpec again;
    again.frequency = again.channels = again.frames = 0;
    os::AudioDevice* back = os::AudioDevice_OpenOutput(wanted, true, &again, Count, &second);
    EXPECT_EQ(back, device);
    EXPECT_EQ(OpenDevices(), 1);
    EXPECT_EQ(again.frequency, obtained.frequency);
    EXPECT_EQ(again.channels, obtained.channels);
    EXPECT_EQ(again.type, obtained.type);
    EXPECT_EQ(again.frames, obtained.frames);
    SDL_Delay(50);
    EXPECT_EQ(second.calls.load(), 0);  // paused until resumed, as a new open
    os::AudioDevice_Pause(back, false);
    EXPECT_TRUE(CallsReach(second, 2));
    EXPECT_EQ(first.calls.load(), firstCalls);
    os::AudioDevice_CloseOrKeep(back);

    wanted.frames = 256;
    os::AudioDevice* other = os::AudioDevice_OpenOutput(wanted, true, &obtained, Count, &second);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(obtained.frames, 256);
    EXPECT_EQ(OpenDevices(), 1);
    os::AudioDevice_CloseOrKeep(other);
    {
        ScopedEnv broken("SDL_AUDIODRIVER", "no-such-driver");
        EXPECT_EQ(os::AudioDevice_OpenOutput(wanted, true, &obtained, Count, &second), nullptr);
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    }
    ScopedEnv disk("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", "/dev/null");
    os::AudioDevice* written = os::AudioDevice_OpenOutput(wanted, true, &obtained, Count, &second);
    ASSERT_NE(written, nullptr);
    os::AudioDevice_CloseOrKeep(written);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

TEST(OsAudioDevice, CaptureNamesAndOpen) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    std::vector<std::string> names = os::AudioDevice_CaptureNames();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    ASSERT_FALSE(names.empty());
    Counter counter;
    os::AudioDeviceSpec wanted;
    wanted.frequency = 16000;
    wanted.channels = 1;
    os::AudioDevice* device = os::AudioDevice_OpenCapture(names[0].c_str(), wanted, Count, &counter);
    ASSERT_NE(device, nullptr);
    os::AudioDevice_Close(device);
    EXPECT_EQ(os::AudioDevice_OpenCapture("no such input", wanted, Count, &counter), nullptr);
}

}  // namespace
