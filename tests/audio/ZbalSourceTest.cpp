// Device-layer sources, buffers, the context and its errors.
#include "tests/audio/ZbalFixture.h"

namespace {

using ZbalSource = ZbalTest;

// A fresh context hands out source name 1 first, which is why other tests here can use 99 as a
// name that belongs to no source. The settings are read straight from the records, except the link
// leader, which goes through its getter.
TEST_F(ZbalSource, NewContextAndSourceDefaults) {
    EXPECT_EQ(context->listenerAt[2], -1.0f);
    EXPECT_EQ(context->listenerUp[1], 1.0f);
    EXPECT_EQ(context->listenerGain, 1.0f);
    EXPECT_EQ(context->speedOfSound, 343.3f);
    EXPECT_EQ(context->playListenerMask, 1u);
    EXPECT_EQ(zbalGetError(), kZbalNoError);

    uint32_t source = MakeSource();
    EXPECT_EQ(source, 1u);
    ALsource* s = Source(source);
    EXPECT_EQ(s->state, kZbalInitial);
    EXPECT_EQ(s->targetGain, 1.0f);
    EXPECT_EQ(s->pitch, 1.0f);
    EXPECT_EQ(s->listenerMask, 1u);
    EXPECT_EQ(s->distanceModel, kZbalInverseDistanceClamped);
    // The largest finite float: under the default clamped model, distance has no practical upper
    // limit until a caller sets one.
    EXPECT_EQ(s->maxDistance, 3.4028235e38f);
    EXPECT_EQ(s->coneInnerAngle, 360.0f);
    EXPECT_EQ(s->coneOuterAngle, 360.0f);
    EXPECT_EQ(s->sourceType, kZbalUndetermined);
    // Set to 0 beforehand, so the -1 that stands for "not linked" must have been written by the
    // getter.
    int32_t leader = 0;
    zbalGetSourcei(source, kZbalLinkLeader, &leader);
    EXPECT_EQ(leader, -1);
}

// An error stays pending until zbalGetError hands it out, and that read clears it, so the second
// read gives no error. Each check below therefore reads the error straight after its call; one
// left unread could be taken for the result of a later step.
TEST_F(ZbalSource, ErrorsArePendingUntilRead) {
    uint32_t source = MakeSource();
    zbalSourcef(source, kZbalPitch, -1.0f);
    EXPECT_EQ(zbalGetError(), kZbalInvalidValue);
    EXPECT_EQ(zbalGetError(), kZbalNoError);

    // Looping through the float setter is refused for its code, even with 1.0 as the value, while
    // the integer setter further down knows the code and refuses only the value 2. The last row is
    // a valid call and shows that nothing lingers from the rows before it.
    struct Case {
        int32_t code;
        float value;
        int32_t error;
    } cases[] = {
        {kZbalGain, -0.5f, kZbalInvalidValue},       {kZbalGain, NAN, kZbalInvalidValue},
        {kZbalMinGain, 1.5f, kZbalInvalidValue},     {kZbalConeInnerAngle, 361.0f, kZbalInvalidValue},
        {kZbalDopplerFactor, 2.0f, kZbalInvalidValue}, {kZbalSecOffset, -1.0f, kZbalInvalidValue},
        {kZbalLooping, 1.0f, kZbalInvalidEnum},      {kZbalConeOuterGain, 0.5f, kZbalNoError},
    };
    for (const Case& c : cases) {
        zbalSourcef(source, c.code, c.value);
        EXPECT_EQ(zbalGetError(), c.error) << std::hex << c.code;
    }
    zbalSourcei(source, kZbalLooping, 2);
    EXPECT_EQ(zbalGetError(), kZbalInvalidValue);
    // The source itself exists here, so a leader that does not is reported as a bad value rather
    // than a bad name.
    zbalSourcei(source, kZbalLinkLeader, 99);
    EXPECT_EQ(zbalGetError(), kZbalInvalidValue);
    float value = 0;
    zbalGetSourcef(99, kZbalPitch, &value);
    EXPECT_EQ(zbalGetError(), kZbalInvalidName);
    zbalGetSourcef(source, kZbalPitch, nullptr);
    EXPECT_EQ(zbalGetError(), kZbalInvalidValue);
    zbalSourcef(99, kZbalPitch, -1.0f);  // a name of no source: silently nothing
    EXPECT_EQ(zbalGetError(), kZbalNoError);
    zbalSourceInvalidateBuffers(99);
    EXPECT_EQ(zbalGetError(), kZbalInvalidName);

    // A code without a name of its own still gives printable text, not a null pointer.
    EXPECT_STREQ(zbalGetErrorName(0xA006), "Unknown error");
    EXPECT_STREQ(zbalGetErrorName(kZbalInvalidEnum), "Invalid enum");
}

TEST_F(ZbalSource, BufferData) {
    uint32_t buffer = 0;
    zbalGenBuffers(1, &buffer);
    EXPECT_TRUE(zbalIsBuffer(buffer));
    EXPECT_FALSE(zbalIsBuffer(0));
    int16_t data[4] = {};
    // A 16-bit stereo frame takes 4 bytes, so 6 bytes are one and a half frames.
    zbalBufferData(buffer, Stereo16, data, 6, 48000);  // not whole frames
    EXPECT_EQ(zbalGetError(), kZbalInvalidValue);
    // 8 bytes are exactly one 16-bit frame of four channels, so the size is fine and the format
    // alone is refused.
    zbalBufferData(buffer, Quad16, data, 8, 48000);
    EXPECT_EQ(zbalGetError(), kZbalInvalidEnum);
    zbalBufferData(0, Mono16, data, 8, 48000);
    EXPECT_EQ(zbalGetError(), kZbalInvalidValue);
    zbalBufferData(buffer, Mono16, data, 8, 0);  // a zero rate would divide by zero later
    EXPECT_EQ(zbalGetError(), kZbalInvalidValue);
    zbalBufferData(buffer, Mono16, data, 8, 48000);
    EXPECT_EQ(zbalGetError(), kZbalNoError);
    ALbuffer* record = Zbal_FindBuffer(context, buffer);
    // 8 bytes of 16-bit mono are 4 frames; length and loop points count frames, and the loop end
    // starts at the length.
    EXPECT_EQ(record->length, 4u);
    EXPECT_EQ(record->loopEnd, 4u);

    // Loop points from seconds stay inside the buffer.
    record->frequency = 2;
    // 10 s at 2 Hz is frame 20, held to the last frame, 3, which leaves room for a loop end at 4.
    BufferSetLoopStart(record, 10.0f);
    EXPECT_EQ(record->loopStart, 3u);
    BufferSetLoopEnd(record, 0.5f);  // 1 frame, raised to loop start + 1
    EXPECT_EQ(record->loopEnd, 4u);
    // 0 s is frame 0, again raised to loop start + 1 = 4, so the loop keeps one frame and its
    // length cannot reach 0.
    BufferSetLoopEnd(record, 0.0f);
    EXPECT_EQ(BufferLoopLength(record), 1u);
}

TEST_F(ZbalSource, StatesAndOffsets) {
    std::vector<int16_t> samples(96000, 100);
    uint32_t buffer = MakeBuffer(Mono16, samples, 48000);
    uint32_t source = MakeSource(buffer);

    // 10 s at 48000 Hz would be frame 480000; the buffer holds 96000, two seconds.
    zbalSourcef(source, kZbalSecOffset, 10.0f);  // past the end: the length
    EXPECT_EQ(Source(source)->playPosition, 96000u);
    zbalSourcef(source, kZbalSecOffset, 0.0f);

    // Play only makes the source pending. It becomes playing when the next block is mixed, so its
    // offset still reads 0 until then.
    zbalSourcePlay(source);
    EXPECT_EQ(State(source), kZbalPending);
    float frames = -1;
    zbalGetSourcef(source, kZbalSampleOffset, &frames);
    EXPECT_EQ(frames, 0.0f);
    Block(100);
    EXPECT_EQ(State(source), kZbalPlaying);
    zbalSourcei(source, kZbalBuffer, static_cast<int32_t>(buffer));  // not while playing
    EXPECT_EQ(zbalGetError(), kZbalInvalidValue);

    zbalSourcePause(source);
    EXPECT_EQ(State(source), kZbalPaused);
    EXPECT_TRUE(context->playing.empty());
    zbalGetSourcef(source, kZbalSampleOffset, &frames);
    // Pausing keeps the position: the one block mixed so far moved it by 100 frames.
    EXPECT_EQ(frames, 100.0f);
    bool stopped = false;
    zbalSourceStop(source, &stopped);  // paused: stopped at once
    EXPECT_TRUE(stopped);
    EXPECT_EQ(State(source), kZbalStopped);
    ASSERT_EQ(context->finished.size(), 1u);

    // Stopping reads 0 seconds; a playing source whose gain is 0 stops at once.
    zbalSourcei(source, kZbalBuffer, static_cast<int32_t>(buffer));
    zbalSourcePlay(source);
    Block(100);
    // With a gain above 0 the stop is not immediate, so the call must overwrite the true left in
    // the flag by the earlier stop. The offset reads 0 all the same, although 100 frames have been
    // mixed.
    Source(source)->currentGain = 0.5f;
    zbalSourceStop(source, &stopped);
    EXPECT_FALSE(stopped);
    float seconds = -1;
    zbalGetSourcef(source, kZbalSecOffset, &seconds);
    EXPECT_EQ(seconds, 0.0f);
}

// A source played with nothing queued stays pending through mixing and starts by itself once a
// buffer arrives, with no second play call.
TEST_F(ZbalSource, PlayWithoutDataWaitsForIt) {
    std::vector<int16_t> samples(4800, 100);
    uint32_t source = MakeSource();
    zbalSourcePlay(source);
    Block(100);
    EXPECT_EQ(State(source), kZbalPending);
    uint32_t buffer = MakeBuffer(Mono16, samples, 48000);
    zbalSourceQueueBuffers(source, 1, &buffer);
    zbalSourceQueueBuffers(source, 1, &buffer);  // already queued: skipped
    int32_t queued = 0;
    zbalGetSourcei(source, kZbalBuffersQueued, &queued);
    EXPECT_EQ(queued, 1);
    Block(100);
    EXPECT_EQ(State(source), kZbalPlaying);

    // A buffer in use is not deleted from under its source.
    zbalDeleteBuffers(1, &buffer);
    EXPECT_EQ(zbalGetError(), kZbalInvalidOperation);
    EXPECT_TRUE(zbalIsBuffer(buffer));
}

// Linked sources start together once all have data; linking to itself unlinks.
TEST_F(ZbalSource, LinkedSourcesStartTogether) {
    std::vector<int16_t> samples(4800, 100);
    uint32_t buffer = MakeBuffer(Mono16, samples, 48000);
    uint32_t leader = MakeSource(buffer);
    uint32_t follower = MakeSource();
    zbalSourcei(follower, kZbalLinkLeader, static_cast<int32_t>(leader));
    int32_t value = 0;
    zbalGetSourcei(follower, kZbalLinkLeader, &value);
    EXPECT_EQ(value, static_cast<int32_t>(leader));
    zbalSourcePlay(leader);
    zbalSourcePlay(follower);
    // The leader has its data but is held back, because its follower has none yet.
    Block(100);
    EXPECT_EQ(State(leader), kZbalPending);
    EXPECT_EQ(State(follower), kZbalPending);
    uint32_t second = MakeBuffer(Mono16, samples, 48000);
    zbalSourceQueueBuffers(follower, 1, &second);
    Block(100);
    EXPECT_EQ(State(leader), kZbalPlaying);
    EXPECT_EQ(State(follower), kZbalPlaying);

    zbalSourcei(follower, kZbalLinkLeader, static_cast<int32_t>(follower));
    zbalGetSourcei(follower, kZbalLinkLeader, &value);
    EXPECT_EQ(value, -1);
    // Unlinking has to clear both sides: the follower's leader and its entry in the leader's list.
    EXPECT_TRUE(Source(leader)->linkFollowers.empty());
}

// Deleting hides the source from lookup but keeps its record for the next one made, which gets the
// same name and the old pitch of 2. Code that needs default settings on a new source must set them
// itself. With name 1 in use again, the following source gets 2.
TEST_F(ZbalSource, DeletedSourcesAreReusedWithTheirSettings) {
    uint32_t first = MakeSource();
    zbalSourcef(first, kZbalPitch, 2.0f);
    zbalDeleteSources(1, &first);
    EXPECT_EQ(Source(first), nullptr);
    uint32_t again = MakeSource();
    EXPECT_EQ(again, first);
    EXPECT_EQ(Source(again)->pitch, 2.0f);
    EXPECT_EQ(MakeSource(), 2u);
}

// Invalidating a playing stream empties its queue and rewinds it to frame 0, but the wish to play
// survives: the state goes back to pending, with playing as the pending state.
TEST_F(ZbalSource, InvalidateLeavesSourcePending) {
    std::vector<int16_t> samples(4800, 100);
    uint32_t buffer = MakeBuffer(Mono16, samples, 48000);
    uint32_t source = MakeSource();
    zbalSourcei(source, kZbalSourceType, kZbalStreaming);
    zbalSourceQueueBuffers(source, 1, &buffer);
    zbalSourcePlay(source);
    Block(100);
    zbalSourceInvalidateBuffers(source);
    EXPECT_EQ(State(source), kZbalPending);
    // Both start at values other than the expected ones, so a getter that wrote nothing would fail
    // the checks.
    int32_t pending = 0, queued = -1;
    zbalGetSourcei(source, kZbalPendingState, &pending);
    zbalGetSourcei(source, kZbalBuffersQueued, &queued);
    EXPECT_EQ(pending, kZbalPlaying);
    EXPECT_EQ(queued, 0);
    EXPECT_EQ(Source(source)->playPosition, 0u);
}

}  // namespace
