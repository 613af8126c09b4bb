// Spatialisation: distance models, cones, doppler, panning, and the speaker
// layouts and panning tables of the devices.
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "runner/audio/zbal/AudioListener.h"
#include "tests/audio/ZbalFixture.h"

namespace {

using ZbalSpatial = ZbalTest;

// The gain of a direct source (all channels alike) placed at a distance ahead.
float GainAt(ALCcontext_struct* context, ALCdevice_struct* device, ALsource source, float distance) {
    source.direct = true;
    source.relative = true;
    source.position[0] = source.position[1] = 0.0f;
    source.position[2] = -distance;
    SourceGains gains;
    CalcSourceGains(&source, context, device, 1.0f, &gains, true);
    EXPECT_EQ(gains.pitchFactor, 1.0f);
    EXPECT_EQ(gains.gains[0], gains.gains[1]);
    return gains.gains[0];
}

TEST_F(ZbalSpatial, DistanceModels) {
    struct Case {
        int32_t model;
        float ref, max, roll, distance, gain;
    } cases[] = {
        {kZbalInverseDistanceClamped, 1, 3.4e38f, 1, 2, 0.5f},
        {kZbalInverseDistanceClamped, 1, 3.4e38f, 1, 0.5f, 1.0f},  // clamped to the reference
        {kZbalInverseDistance, 1, 10, 1, 20, 1.0f / 20.0f},
        {kZbalLinearDistanceClamped, 1, 11, 1, 6, 0.5f},
        {kZbalLinearDistanceClamped, 1, 11, 1, 20, 0.0f},
        {kZbalLinearDistance, 1, 11, 1, 6, 0.5f},
        {kZbalExponentDistance, 1, 3.4e38f, 0.5f, 4, 0.5f},
        {kZbalExponentDistanceClamped, 2, 8, 1, 16, 0.25f},
        {kZbalInverseDistanceScaled, 1, 10, 1, 10, 0.0f},  // reaches 0 at the maximum distance
        {kZbalExponentDistanceScaled, 1, 10, 1, 10, 0.0f},
        {kZbalInverseDistanceScaled, 1, 10, 1, 1, 1.0f},
        // A reference beyond the maximum: the clamped and scaled models give 1.
        {kZbalInverseDistanceClamped, 5, 2, 1, 50, 1.0f},
        {kZbalLinearDistanceClamped, 5, 2, 1, 50, 1.0f},
        {kZbalExponentDistanceClamped, 5, 2, 1, 50, 1.0f},
        {kZbalInverseDistanceScaled, 5, 2, 1, 50, 1.0f},
        {kZbalExponentDistanceScaled, 5, 2, 1, 50, 1.0f},
        {kZbalNoDistanceModel, 1, 10, 1, 50, 1.0f},
        {0x1234, 1, 10, 1, 50, 1.0f},
    };
    for (const Case& c : cases) {
        ALsource source;
        source.distanceModel = c.model;
        source.referenceDistance = c.ref;
        source.maxDistance = c.max;
        source.rolloffFactor = c.roll;
        EXPECT_NEAR(GainAt(context, device, source, c.distance), c.gain, 1e-6f)
            << std::hex << c.model << std::dec << " at " << c.distance;
    }
}

// Inner 90, outer 180, outer gain 0: straight ahead 1, 135 degrees 0.5, behind 0.
TEST_F(ZbalSpatial, ConeGains) {
    struct Case {
        float degrees, gain;
    } cases[] = {{0, 1.0f}, {45, 1.0f}, {135, 0.5f}, {180, 0.0f}};
    for (const Case& c : cases) {
        ALsource source;
        source.direct = true;
        source.relative = true;
        source.distanceModel = kZbalNoDistanceModel;
        source.coneInnerAngle = 90;
        source.coneOuterAngle = 180;
        source.coneOuterGain = 0;
        source.position[2] = -1.0f;  // the listener lies along +z from the source
        const float radians = c.degrees * 3.14159265f / 180.0f;
        source.direction[0] = sinf(radians);
        source.direction[2] = cosf(radians);
        SourceGains gains;
        CalcSourceGains(&source, context, device, 1.0f, &gains, true);
        EXPECT_NEAR(gains.gains[0], c.gain, 1e-5f) << c.degrees;
    }
    // Equal inner and outer angles leave no band: the edge is inside.
    ALsource edge;
    edge.direct = true;
    edge.relative = true;
    edge.coneInnerAngle = edge.coneOuterAngle = 90;
    edge.position[2] = -1.0f;
    SourceGains gains;
    CalcSourceGains(&edge, context, device, 1.0f, &gains, true);
    EXPECT_EQ(gains.gains[0], 1.0f);  // no direction: 90 degrees
}

TEST_F(ZbalSpatial, StereoPanning) {
    ALsource source;
    source.relative = true;
    SourceGains gains;
    source.position[0] = 5.0f;  // to the right
    CalcSourceGains(&source, context, device, 1.0f, &gains, true);
    EXPECT_EQ(PanTableRow(-0.0f, 1.0f), 128);
    EXPECT_NEAR(gains.gains[0], 0.0f, 1e-7f);
    EXPECT_NEAR(gains.gains[1], 0.2f, 1e-7f);

    source.distanceModel = kZbalNoDistanceModel;
    source.position[0] = 0.0f;
    source.position[2] = -5.0f;  // straight ahead
    CalcSourceGains(&source, context, device, 1.0f, &gains, true);
    EXPECT_NEAR(gains.gains[0], 0.7071f, 1e-4f);
    EXPECT_NEAR(gains.gains[1], 0.7071f, 1e-4f);

    source.position[2] = -0.5f;  // inside the reference distance: h = 0.5
    CalcSourceGains(&source, context, device, 1.0f, &gains, true);
    EXPECT_NEAR(gains.gains[0], 0.5f * 0.70710677f + 0.5f / sqrtf(2.0f), 1e-6f);

    CalcSourceGains(&source, context, device, 1.0f, &gains, false);  // pan off: the gain everywhere
    EXPECT_EQ(gains.gains[0], 1.0f);
    EXPECT_EQ(gains.gains[1], 1.0f);
    EXPECT_EQ(gains.pitchFactor, 1.0f);  // nothing moves
}

TEST_F(ZbalSpatial, DopplerAndListenerGain) {
    ALsource source;
    source.relative = true;
    source.distanceModel = kZbalNoDistanceModel;
    source.position[2] = -10.0f;
    source.velocity[2] = 34.33f;  // towards the listener at a tenth of the speed of sound
    SourceGains gains;
    CalcSourceGains(&source, context, device, 1.0f, &gains, true);
    EXPECT_NEAR(gains.pitchFactor, 343.3f / (343.3f - 34.33f), 1e-5f);
    source.dopplerFactor = 0.0f;
    CalcSourceGains(&source, context, device, 1.0f, &gains, true);
    EXPECT_EQ(gains.pitchFactor, 1.0f);

    zbalListenerf(kZbalGain, -1.0f);
    EXPECT_EQ(zbalGetError(), kZbalInvalidValue);
    EXPECT_EQ(context->listenerGain, 1.0f);
    zbalListenerf(kZbalGain, 0.5f);
    source.direct = true;
    source.minGain = 0.1f;
    CalcSourceGains(&source, context, device, 0.0f, &gains, true);
    EXPECT_FLOAT_EQ(gains.gains[0], 0.05f);  // the minimum gain, then the listener's
}

TEST_F(ZbalSpatial, ListenerSpaceFollowsOrientation) {
    // Facing +x with up +y: a source at +z is to the listener's right.
    const float orientation[6] = {1, 0, 0, 0, 1, 0};
    zbalListenerfv(kZbalOrientation, orientation);
    ALsource source;
    source.position[2] = 5.0f;
    SourceGains gains;
    CalcSourceGains(&source, context, device, 1.0f, &gains, true);
    EXPECT_NEAR(gains.gains[0], 0.0f, 1e-6f);
    EXPECT_GT(gains.gains[1], 0.19f);
}

// The listener object stores; its update pushes into the context each tick,
// and a negative gain is refused with the error logged.
// The text after `label` in a device-error report, up to the end of its line.
std::string Field(const std::string& report, const char* label) {
    const size_t at = report.find(label);
    if (at == std::string::npos) return "";
    const size_t start = at + strlen(label);
    return report.substr(start, report.find('\n', start) - start);
}

// Line n of a source file as a report names it: from the checkout's top (the
// build maps the source folder away), or absolute.
std::string SourceLine(const std::string& file, int n) {
    std::ifstream in(std::filesystem::path(KW_SOURCE_DIR) / file);
    std::string text;
    for (int i = 0; i < n && std::getline(in, text); ++i) {
    }
    return text;
}

TEST_F(ZbalSpatial, ListenerObjectPushesIntoTheContext) {
    AudioListener listener;
    AudioListener_Init(&listener);
    AudioListener_SetPosition(&listener, 1, 2, 3);
    AudioListener_SetOrientation(&listener, 0, 0, 1, 0, 1, 0);
    EXPECT_EQ(context->listenerPosition[0], 0.0f);
    AudioListener_Update(&listener);
    EXPECT_EQ(context->listenerPosition[2], 3.0f);
    EXPECT_EQ(context->listenerAt[2], 1.0f);
    EXPECT_EQ(context->listenerUp[1], 1.0f);

    LogCapture log;
    AudioListener_SetGain(&listener, -1.0f);
    EXPECT_EQ(AudioListener_GetGain(&listener), -1.0f);
    EXPECT_EQ(context->listenerGain, 1.0f);
    EXPECT_TRUE(log.Contains("OpenAL Error: 40963 (Invalid value)\n    After: Setting listener gain\n"));
    // The report names the source file, the function and the line of the call.
    ASSERT_FALSE(log.Lines().empty());
    const std::string& report = log.Lines().back();
    const std::string file = Field(report, "In file: ");
    EXPECT_NE(file.find("AudioListener.cpp"), std::string::npos) << report;
    EXPECT_EQ(Field(report, "In function: "), "SetGain");
    const std::string line = SourceLine(file, atoi(Field(report, "On line: ").c_str()));
    EXPECT_NE(line.find("Setting listener gain"), std::string::npos) << report << "line: " << line;
    AudioListener_SetGain(&listener, 0.25f);
    EXPECT_EQ(context->listenerGain, 0.25f);

    zbalMakeContextCurrent(nullptr);
    AudioListener_SetPosition(&listener, 9, 9, 9);
    AudioListener_Update(&listener);  // no context: nothing
    EXPECT_EQ(context->listenerPosition[0], 1.0f);
    zbalMakeContextCurrent(context);
}

TEST_F(ZbalSpatial, SpeakerLayouts) {
    SetDeviceFormat(StereoFloat32, 48000);
    EXPECT_NEAR(device->panning[0][kSpeakerFrontLeft], 0.7071f, 1e-4f);
    EXPECT_NEAR(device->panning[0][kSpeakerFrontRight], 0.7071f, 1e-4f);
    EXPECT_NEAR(device->panning[128][kSpeakerFrontRight], 1.0f, 1e-6f);
    EXPECT_NEAR(device->panning[128][kSpeakerFrontLeft], 0.0f, 1e-6f);

    SetDeviceFormat(Surround51_16, 48000);
    EXPECT_EQ(device->channelCount, 6);
    const int32_t order51[] = {0, 1, 2, 3, 4, 5};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(device->speakerMap[i], order51[i]);
    for (int row = 0; row < kPanTableRows; ++row) ASSERT_EQ(device->panning[row][kSpeakerLowFrequency], 0.0f);

    // 6.1 pans between side right and back centre, and from back centre
    // through the back to side left.
    SetDeviceFormat(Surround61_32, 48000);
    EXPECT_EQ(device->channelCount, 7);
    EXPECT_NEAR(device->panning[192][kSpeakerSideRight], 0.7071f, 1e-4f);
    EXPECT_NEAR(device->panning[192][kSpeakerBackCentre], 0.7071f, 1e-4f);
    EXPECT_NEAR(device->panning[320][kSpeakerBackCentre], 0.7071f, 1e-4f);
    EXPECT_NEAR(device->panning[320][kSpeakerSideLeft], 0.7071f, 1e-4f);

    SetDeviceFormat(Quad16, 48000);
    const int32_t quad[] = {0, 1, 4, 5};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(device->speakerMap[i], quad[i]);

    SetDeviceFormat(MonoFloat32, 48000);
    EXPECT_EQ(device->channelCount, 1);
    for (int row = 0; row < kPanTableRows; ++row) ASSERT_EQ(device->panning[row][kSpeakerFrontCentre], 1.0f);
}

TEST(ZbalDeviceFormat, FromPlatformMixFormat) {
    struct Case {
        int32_t channels;
        bool isFloat;
        int32_t bits;
        int32_t format;
    } cases[] = {
        {2, true, 32, StereoFloat32}, {2, false, 16, Stereo16},    {2, false, 8, Stereo8},
        {6, false, 16, Surround51_16}, {8, true, 32, Surround71_32}, {7, false, 8, Surround61_8},
        {3, true, 32, MonoFloat32},   {5, false, 16, Mono16},      {2, false, 24, StereoFloat32},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeviceFormatFor(c.channels, c.isFloat, c.bits), c.format) << c.channels << " " << c.bits;
}

}  // namespace
