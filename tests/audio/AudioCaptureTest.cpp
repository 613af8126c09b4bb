// Audio input through a recorded source: SDL's disk driver plays the part of
// the platform, its capture device reading a raw file this test writes, so
// the recorder built-ins, the library's input entry points and the per-frame
// tick deliver known samples to game code as recording events.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runner/audio/AudioFrontEnd.h"
#include "runner/audio/zbal/AudioMain.h"
#include "runner/audio/zbal/AudioPlatform.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Kwl.h"
#include "runner/function/Ds.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"
#include "runner/io/SaveArea.h"
#include "runner/net/AsyncEvent.h"
#include "tests/io/BufferAsyncTestGame.h"
#include "tests/io/FileStateReset.h"
#include "tests/object/ObjectFixture.h"

namespace {

constexpr uint32_t kOtherEvent = 7;
constexpr int32_t kRecordingEvent = 73;
// The recording repeats every kPeriod samples, each value once per period,
// none of them silence, so any stretch of it names where it lies.
constexpr int32_t kPeriod = 1000;
constexpr int32_t kRecordedSamples = 4 * 16000;

float Recorded(int32_t i) { return float(i % kPeriod + 1) / 2048.0f; }
// The 16-bit sample the capture device makes of a recorded one.
int16_t Captured(int32_t i) { return int16_t(Recorded(i) * 32767.0f); }

// What the recording events brought, in order.
struct Delivery {
    double bufferId = -1;
    double channel = -1;
    double dataLength = -1;
    std::vector<int16_t> samples;
};
std::vector<Delivery> g_deliveries;

double MapReal(const char* key) {
    const std::string text = asynctest::MapText(AsyncLoadMapId, key);
    return text.empty() || text == "-" ? -1 : atof(text.c_str());
}

}  // namespace

KWL_EVENT(kwl_Object_oRecorder_Other_73) {
    Delivery d;
    d.bufferId = MapReal("buffer_id");
    d.channel = MapReal("channel_index");
    d.dataLength = MapReal("data_len");
    if (IBuffer* buffer = Buffer_GetByIndex(int32_t(d.bufferId))) {
        d.samples.resize(size_t(buffer->usedSize / 2));
        memcpy(d.samples.data(), buffer->data, d.samples.size() * 2);
    }
    g_deliveries.push_back(std::move(d));
}

namespace {

double Call(const char* name, std::initializer_list<double> arguments = {}, int32_t* mapOut = nullptr) {
    int32_t id = -1;
    EXPECT_TRUE(Function_FindIdByName(name, &id)) << name;
    BuiltinRoutine routine = nullptr;
    Builtin_GetEntry(id, nullptr, &routine, nullptr);
    std::vector<RValue> args;
    for (double a : arguments) {
        RValue v{};
        Value_InitReal(&v, a);
        args.push_back(v);
    }
    TempValue result;
    routine(&result.v, nullptr, nullptr, int(args.size()), args.data());
    if (mapOut != nullptr) *mapOut = Value_RefIndex(&result.v);
    return Value_Kind(&result.v) == VALUE_REAL || Value_Kind(&result.v) == VALUE_INT32 ? Value_ToReal(&result.v) : -1;
}

// Keeps an environment variable for the test and puts it back afterwards.
class EnvSetting {
public:
    EnvSetting(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = getenv(name)) {
            m_had = true;
            m_old = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~EnvSetting() {
        if (m_had) {
            setenv(m_name, m_old.c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }
    EnvSetting(const EnvSetting&) = delete;
    EnvSetting& operator=(const EnvSetting&) = delete;

private:
    const char* m_name;
    bool m_had = false;
    std::string m_old;
};

class Recording : public objtest::Game {
protected:
    void SetUp() override {
        objtest::Game::SetUp();
        char pattern[] = "/tmp/kw_capture_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        SaveArea_SetGameFile((m_folder + "/data.win").c_str());
        // The disk driver records from this file: 32-bit float mono at 16000 Hz,
        // the layout the capture device asks for.
        std::vector<float> recording(kRecordedSamples);
        for (int32_t i = 0; i < kRecordedSamples; ++i) recording[size_t(i)] = Recorded(i);
        std::ofstream out(m_folder + "/recorded.raw", std::ios::binary);
        out.write(reinterpret_cast<const char*>(recording.data()), std::streamsize(recording.size() * 4));
        out.close();
        m_env.emplace_back(new EnvSetting("SDL_AUDIODRIVER", "disk"));
        m_env.emplace_back(new EnvSetting("SDL_DISKAUDIOFILEIN", m_folder + "/recorded.raw"));
        m_env.emplace_back(new EnvSetting("SDL_DISKAUDIOFILE", "/dev/null"));
        g_deliveries.clear();
        ASSERT_TRUE(Load({{"oRecorder", -1, {{kOtherEvent, kRecordingEvent, "kwl_Object_oRecorder_Other_73"}}}}));
        Create(0);
        ASSERT_EQ(Audio_GetState(), kAudioRunning);
    }
    void TearDown() override {
        AsyncEvent_FreeAll();
        objtest::Game::TearDown();
        m_env.clear();
        iotest::ClearSaveArea();
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }

    // Ticks the front end and delivers the events until the condition holds.
    static bool TickUntil(const std::function<bool()>& condition, int32_t milliseconds = 5000) {
        for (int32_t waited = 0; waited < milliseconds; waited += 5) {
            Audio_Tick();
            Events_HttpResults();
            if (condition()) return true;
            AudioThread_Sleep(5);
        }
        return false;
    }

    // Every sample delivered so far, in order.
    static std::vector<int16_t> AllSamples() {
        std::vector<int16_t> all;
        for (const Delivery& d : g_deliveries) all.insert(all.end(), d.samples.begin(), d.samples.end());
        return all;
    }
    static size_t Heard() {
        size_t n = 0;
        for (int16_t s : AllSamples()) n += s != 0;
        return n;
    }

    std::string m_folder;
    std::vector<std::unique_ptr<EnvSetting>> m_env;
};

TEST_F(Recording, TheRecordedSourceReachesGameCodeAsBuffersOfSamples) {
    EXPECT_EQ(Call("audio_get_recorder_count"), 1);
    int32_t info = -1;
    Call("audio_get_recorder_info", {0}, &info);
    EXPECT_EQ(asynctest::MapText(info, "sample_rate"), "16000");
    EXPECT_EQ(asynctest::MapText(info, "channels"), "0");
    EXPECT_EQ(asynctest::MapText(info, "index"), "0");
    EXPECT_FALSE(asynctest::MapText(info, "name").empty());
    DsMap_DestroyById(info);

    const double handle = Call("audio_start_recording", {0});
    ASSERT_EQ(handle, 0);
    ASSERT_TRUE(TickUntil([] { return Heard() >= 3000; })) << Heard();

    for (const Delivery& d : g_deliveries) {
        EXPECT_EQ(d.channel, handle);
        EXPECT_EQ(d.dataLength, double(d.samples.size() * 2));  // bytes: two per sample
        EXPECT_FALSE(d.samples.empty());
    }
    // Capture may begin a packet into the recording: the samples before it
    // are silence, and from its first sound on the recording follows unbroken.
    const std::vector<int16_t> all = AllSamples();
    size_t first = 0;
    while (first < all.size() && all[first] == 0) ++first;
    ASSERT_LT(first, all.size());
    int32_t at = -1;
    for (int32_t i = 0; i < kPeriod; ++i) {
        if (Captured(i) == all[first]) at = i;
    }
    ASSERT_GE(at, 0);
    size_t matching = 0;
    while (first + matching < all.size() && all[first + matching] == Captured(at + int32_t(matching))) ++matching;
    EXPECT_EQ(first + matching, all.size());
    EXPECT_GE(matching, 3000u);

    // Once stopped nothing more arrives, and the handle is given out again.
    EXPECT_EQ(Call("audio_stop_recording", {handle}), 0);
    const size_t delivered = g_deliveries.size();
    TickUntil([] { return false; }, 200);
    EXPECT_EQ(g_deliveries.size(), delivered);
    EXPECT_EQ(Call("audio_start_recording", {0}), handle);
    EXPECT_EQ(Call("audio_stop_recording", {handle}), 0);
}

TEST_F(Recording, InputEntryPointsGuardTheirHandlesAndSizes) {
    uint32_t handle = 99;
    ASSERT_EQ(ZBAL_InputStart(0, &handle), kZBALOk);
    EXPECT_EQ(handle, 0u);
    // The same device again: refused, and the first handle stays good.
    uint32_t again = 99;
    EXPECT_EQ(ZBAL_InputStart(0, &again), kZBALNotAllowed);
    EXPECT_STREQ(ZBAL_GetLastErrorText(), "Audio input device is already active\n");
    EXPECT_EQ(again, 99u);
    int32_t active = 0;
    EXPECT_EQ(ZBAL_InputGetNumActive(&active), kZBALOk);
    EXPECT_EQ(active, 1);

    // Available is in bytes, and a read of that many takes every sample.
    int32_t available = 0;
    for (int32_t waited = 0; available < 200 && waited < 5000; waited += 5) {
        AudioThread_Sleep(5);
        ASSERT_EQ(ZBAL_InputGetAvailable(int32_t(handle), &available), kZBALOk);
    }
    ASSERT_GE(available, 200);
    EXPECT_EQ(available % 2, 0);
    std::vector<uint8_t> bytes(size_t(available) + 2, 0xee);
    EXPECT_EQ(ZBAL_InputRead(int32_t(handle), bytes.data(), available), kZBALOk);
    EXPECT_EQ(bytes[size_t(available)], 0xee);  // nothing past the count

    struct Case {
        int32_t handle;
        int32_t count;
        ZBALStatus status;
    } cases[] = {
        {int32_t(handle), 0, kZBALOk},     // reads nothing
        {int32_t(handle), 3, kZBALOutOfRange},
        {int32_t(handle), -2, kZBALOutOfRange},
        {7, 2, kZBALNoSuchIndex},          // no such input
    };
    for (const Case& c : cases) EXPECT_EQ(ZBAL_InputRead(c.handle, bytes.data(), c.count), c.status) << c.count;
    EXPECT_EQ(ZBAL_InputRead(int32_t(handle), nullptr, 2), kZBALNullParameter);

    EXPECT_EQ(ZBAL_InputStop(int32_t(handle)), kZBALOk);
    EXPECT_EQ(ZBAL_InputStop(int32_t(handle)), kZBALNoSuchIndex);
    EXPECT_EQ(ZBAL_InputGetAvailable(int32_t(handle), &available), kZBALNoSuchIndex);
    EXPECT_EQ(ZBAL_InputGetNumActive(&active), kZBALOk);
    EXPECT_EQ(active, 0);
}

}  // namespace
