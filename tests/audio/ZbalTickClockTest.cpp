// Mixing paced by a tick clock: while a clock is set, a sound lasts as long
// as the clock moves, not as long as real time passes, so a program whose
// frames run faster or slower than real time sees every sound end in the
// same frame on every run; without one the device paces the mixing again.
#include "runner/audio/zbal/AudioNoise.h"
#include "tests/audio/ZbalLibraryFixture.h"

namespace {

constexpr int32_t kRate = 22050;
// A tenth of a second of tone.
constexpr int32_t kToneFrames = kRate / 10;
constexpr int64_t kFrameMicros = 16667;

int64_t& ClockNow() {
    static int64_t now = 0;
    return now;
}
int64_t TickClock() { return ClockNow(); }

class ZbalTickClock : public ZbalLibrary {
protected:
    void SetUp() override {
        ZbalLibrary::SetUp();
        tone = AddAsset("snd_tone", 101, WavImage(1, kRate, kToneFrames), 0.1f);
        ZBAL_Init();
        ClockNow() = 1000000;
        ZBAL_SetTickClock(TickClock);
        ZBAL_Tick();
    }
    void TearDown() override {
        ZBAL_SetTickClock(nullptr);
        ZbalLibrary::TearDown();
    }
    // One frame of the clock, then the tick that follows it.
    static void Frame() {
        ClockNow() += kFrameMicros;
        ZBAL_Tick();
    }

    int32_t tone = -1;
};

// A tone of 0.1 s plays through five frames of the clock (83 ms) however long
// they take in real time, and has ended by the seventh (117 ms), however
// quickly that comes; the same plays the same frames on every run.
TEST_F(ZbalTickClock, ASoundEndsWhenTheClockHasMovedItsLengthNotWhenRealTimeHas) {
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const int32_t voice = Play(tone);
        ASSERT_GE(voice, 400000);
        EXPECT_TRUE(IsPlaying(voice)) << "a sound just started plays";
        for (int frame = 1; frame <= 5; ++frame) {
            // Three times the tone's length in real time each frame: the
            // device's own pacing would have ended it by now.
            if (frame == 1) AudioThread_Sleep(300);
            Frame();
            EXPECT_TRUE(IsPlaying(voice)) << "frame " << frame;
        }
        Frame();
        Frame();
        EXPECT_FALSE(IsPlaying(voice)) << "after seven frames";
        EXPECT_FALSE(Audio_FindNoise(voice) && Audio_FindNoise(voice)->active) << "its voice is free again";
    }
}

// A looping sound goes on over any clock time; stopped, it ends with the next
// mixed frame.
TEST_F(ZbalTickClock, ALoopPlaysOnUntilStopped) {
    const int32_t voice = Play(tone, 0.0, true);
    for (int frame = 0; frame < 30; ++frame) Frame();
    EXPECT_TRUE(IsPlaying(voice));
    ZBAL_AudioStop(voice);
    Frame();
    Frame();
    EXPECT_FALSE(IsPlaying(voice));
}

// Without a clock the device paces the mixing again: the tone ends in real
// time with the clock standing still.
TEST_F(ZbalTickClock, WithoutAClockTheDevicePacesTheMixing) {
    ZBAL_SetTickClock(nullptr);
    const int32_t voice = Play(tone);
    EXPECT_TRUE(TickUntil([&] { return !IsPlaying(voice); }));
}

}  // namespace
