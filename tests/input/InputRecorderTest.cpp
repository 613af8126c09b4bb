// Input recording and playback: a recording made from real frames plays the
// same frames back, with the random generator as it was when recording began.
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

#include "runner/input/IO_Internal.h"
#include "runner/net/AsyncEvent.h"
#include "runner/run/Random.h"
#include "runner/run/Window.h"
#include "tests/input/InputTestSupport.h"
#include "tests/io/FileTestArea.h"
#include "tests/run/ConsoleCapture.h"

using inputtest::Call;


namespace {

// The save area of FileTestArea, and the input state of InputTest.
class Recorder : public FileTestArea {
protected:
    void SetUp() override {
        FileTestArea::SetUp();
        inputtest::EnsureRegistries();
        g_InputServices = InputServices{};
        inputtest::ResetInputRecorder();
        IO_Init(nullptr, false, false);
        IO_Poll();
        IO_SetKeyboardString("");
    }
    void TearDown() override {
        inputtest::ResetInputRecorder();
        IO_Shutdown();
        FileTestArea::TearDown();
    }

    // The inflated bytes of a saved recording.
    std::vector<uint8_t> Inflate(const std::string& name) {
        const std::string packed = ReadFile(save + "/" + name);
        std::vector<uint8_t> out(1 << 20);
        uLongf size = out.size();
        EXPECT_EQ(uncompress(out.data(), &size, reinterpret_cast<const Bytef*>(packed.data()), packed.size()), Z_OK);
        out.resize(size);
        return out;
    }

    static int32_t Word(const std::vector<uint8_t>& b, size_t at) {
        return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                       uint32_t(b[at + 3]) << 24);
    }

    ConsoleCapture console;
};

struct FrameSnapshot {
    std::vector<uint8_t> held, pressed, released;
    int32_t lastKey, currentKey, lastChar;
    int32_t x, y, button;
    bool left, leftPressed;
};

FrameSnapshot Snapshot() {
    const KeyboardState& f = g_IOFrame;
    return {std::vector<uint8_t>(f.keyHeld, f.keyHeld + kIOKeyCount),
            std::vector<uint8_t>(f.keyPressed, f.keyPressed + kIOKeyCount),
            std::vector<uint8_t>(f.keyReleased, f.keyReleased + kIOKeyCount),
            f.lastKey,
            f.currentKey,
            f.lastChar,
            Input_GetDeviceWindowX(0),
            Input_GetDeviceWindowY(0),
            IO_GetMouseButton(0),
            IO_MouseButtonDown(1, 0),
            IO_MouseButtonPressed(1, 0)};
}

void ExpectSame(const FrameSnapshot& a, const FrameSnapshot& b, int frame) {
    EXPECT_EQ(a.held, b.held) << frame;
    EXPECT_EQ(a.pressed, b.pressed) << frame;
    EXPECT_EQ(a.released, b.released) << frame;
    EXPECT_EQ(a.lastKey, b.lastKey) << frame;
    EXPECT_EQ(a.currentKey, b.currentKey) << frame;
    EXPECT_EQ(a.lastChar, b.lastChar) << frame;
    EXPECT_EQ(a.x, b.x) << frame;
    EXPECT_EQ(a.y, b.y) << frame;
    EXPECT_EQ(a.button, b.button) << frame;
    EXPECT_EQ(a.left, b.left) << frame;
    EXPECT_EQ(a.leftPressed, b.leftPressed) << frame;
}

// Three frames of keys, typing and the mouse, fed as window messages.
void FeedFrame(int frame) {
    switch (frame) {
    case 0:
        IO_OnKeyDown(65, 0, false);
        IO_OnChar('a');
        IO_OnChar('b');
        IO_OnChar(8);
        IO_OnMouseMove(10, 20);
        IO_OnMouseButtonDown(1, 10, 20);
        break;
    case 1:
        IO_OnKeyDown(66, 0, false);
        IO_OnKeyUp(65, 0);
        IO_OnMouseMove(15, 25);
        break;
    default:
        IO_OnKeyUp(66, 0);
        IO_OnMouseButtonUp(1, 15, 25);
        break;
    }
}

TEST_F(Recorder, PlaybackReproducesTheRecordedFramesAndRandomNumbers) {
    Random_SetSeed(1234);
    Random_Next();
    Call("debug_input_record", {double(kRecordMouse0 | kRecordKeyboard)});
    ASSERT_TRUE(InputRecorder_IsRecording());
    const uint32_t firstDraw = Random_Next();
    std::vector<FrameSnapshot> recorded;
    for (int frame = 0; frame < 3; ++frame) {
        FeedFrame(frame);
        IO_Poll();
        recorded.push_back(Snapshot());
    }
    const std::string typed = IO_GetKeyboardString();
    EXPECT_EQ(typed, "a");
    Call("debug_input_save", {inputtest::Val("take.rec")});
    EXPECT_FALSE(InputRecorder_IsRecording());

    // The header as the format fixes it.
    const std::vector<uint8_t> data = Inflate("take.rec");
    ASSERT_GT(data.size(), 92u);
    EXPECT_EQ(Word(data, 0), kInputRecordingVersion);
    EXPECT_EQ(Word(data, 4), 1234);
    EXPECT_EQ(Word(data, 80), 3) << "frame count";
    EXPECT_EQ(Word(data, 84), kRecordMouse0 | kRecordKeyboard);
    EXPECT_EQ(data[88], 0x04) << "no text";
    EXPECT_EQ(data[89], 0);
    // The first frame: device 0 (21 words), then the keyboard: last key,
    // current key, last character and n = 1 with the character 'a' (typed a,
    // b and backspace).
    const size_t keyboard = 90 + 21 * 4;
    EXPECT_EQ(Word(data, keyboard + 12), 1);
    EXPECT_EQ(Word(data, keyboard + 16), 'a');

    // Play it back with other real input arriving: the recording wins.
    Random_SetSeed(99);
    IO_SetKeyboardString("");
    IO_Poll();
    Call("debug_input_playback", {inputtest::Val("take.rec")});
    EXPECT_TRUE(console.Has("Found input playback of 3 frames \n"));
    EXPECT_EQ(Random_Next(), firstDraw);
    for (int frame = 0; frame < 3; ++frame) {
        IO_OnKeyDown(90, 0, false);
        IO_Poll();
        ExpectSame(Snapshot(), recorded[size_t(frame)], frame);
    }
    EXPECT_EQ(std::string(IO_GetKeyboardString()), "a") << "played characters show from the next poll on";

    static std::string posted;
    g_InputServices.postSystemEvent = [](const char* type) { posted = type; };
    IO_Poll();
    EXPECT_FALSE(InputRecorder_IsPlaying());
    EXPECT_EQ(posted, "ReplayPlaybackStopped");
    EXPECT_TRUE(console.Has("Ending playback as we have reached the end of the buffer"));
}

TEST_F(Recorder, AllTenDevicesWithFlagsThree) {
    Call("debug_input_record", {3.0});
    IO_DeviceButtonBits()[7] = 1;
    IO_Poll();
    Call("debug_input_save", {inputtest::Val("mice.rec")});
    const std::vector<uint8_t> data = Inflate("mice.rec");
    EXPECT_EQ(data.size(), 90u + 10 * 21 * 4);
    const size_t device7 = 90 + 7 * 21 * 4;
    EXPECT_EQ(Word(data, device7 + 16), 1) << "device 7's left button held";
    EXPECT_EQ(Word(data, device7 + 24), 1) << "and pressed";
}

TEST_F(Recorder, ClearedStringRecordsANegativeCountAndPlaysItBack) {
    IO_OnChar('x');
    IO_OnChar('y');
    IO_Poll();
    Call("debug_input_record", {double(kRecordKeyboard)});
    IO_SetKeyboardString("");
    IO_Poll();
    Call("debug_input_save", {inputtest::Val("clear.rec")});
    const std::vector<uint8_t> data = Inflate("clear.rec");
    EXPECT_EQ(Word(data, 90 + 12), -2);
    EXPECT_EQ(Word(data, 90 + 16), 0) << "no characters: the key table follows";

    IO_SetKeyboardString("xy");
    Call("debug_input_playback", {inputtest::Val("clear.rec")});
    IO_Poll();
    IO_Poll();
    EXPECT_EQ(std::string(IO_GetKeyboardString()), "");
}

TEST_F(Recorder, RefusalsPrintTheirMessageAndChangeNothing) {
    Call("debug_input_record", {1.0});
    Call("debug_input_record", {1.0});
    EXPECT_TRUE(console.Has("Input already recording, can't record\n"));
    Call("debug_input_playback", {inputtest::Val("nothing.rec")});
    EXPECT_TRUE(console.Has("Unable to load file unable to playback input nothing.rec\n"));
    EXPECT_TRUE(console.Has("Input already recording, can't playback\n"));
    Call("debug_input_save", {inputtest::Val("once.rec")});
    EXPECT_TRUE(Exists(save + "/once.rec"));
    Call("debug_input_save", {inputtest::Val("twice.rec")});
    EXPECT_TRUE(console.Has("Unable to find RecordBuffer, can't save recording\n"));
    EXPECT_FALSE(Exists(save + "/twice.rec"));

    // A missing file leaves no play buffer: every frame says so.
    console.text.clear();
    Call("debug_input_playback", {inputtest::Val("nothing.rec")});
    EXPECT_TRUE(InputRecorder_IsPlaying());
    IO_Poll();
    IO_Poll();
    size_t count = 0;
    for (size_t at = 0; (at = console.text.find("Unable to find PlayBuffer", at)) != std::string::npos; ++at) ++count;
    EXPECT_EQ(count, 2u);
}

TEST_F(Recorder, ASaveThatCannotBeWrittenKeepsTheRecording) {
    std::filesystem::create_directories(save + "/taken.rec");  // a folder where the file should go
    Call("debug_input_record", {double(kRecordMouse0)});
    IO_Poll();
    Call("debug_input_save", {inputtest::Val("taken.rec")});
    EXPECT_TRUE(console.Has("Unable to save input recording to taken.rec\n"));
    Call("debug_input_save", {inputtest::Val("free.rec")});
    EXPECT_FALSE(console.Has("Unable to find RecordBuffer")) << "the recording was still there";
    const std::vector<uint8_t> data = Inflate("free.rec");
    EXPECT_EQ(Word(data, 80), 1);
}

TEST_F(Recorder, OtherVersionsAreRefusedAndShortDataEndsAtOnce) {
    // A stream holding only a version word of another version.
    const uint8_t header[20] = {0x62, 0x51, 0, 0};
    std::vector<uint8_t> packed(64);
    uLongf size = packed.size();
    ASSERT_EQ(compress(packed.data(), &size, header, sizeof header), Z_OK);
    WriteFile(save + "/old.rec", std::string(reinterpret_cast<char*>(packed.data()), size));
    Random_SetSeed(5);
    const uint32_t expected = Random_Next();
    Random_SetSeed(5);
    Call("debug_input_playback", {inputtest::Val("old.rec")});
    EXPECT_TRUE(console.Has("Version mismatch in input playback 20834 to 20833 \n"));
    EXPECT_EQ(Random_Next(), expected) << "the header was not applied";
    Run_InstallInputServices();
    IO_Poll();  // 4 of 20 bytes read: fewer than 16 remain
    EXPECT_FALSE(InputRecorder_IsPlaying());
    // The end reaches game code as the system event, its map {"type": "ReplayPlaybackStopped"}.
    HTTP_REQ_CONTEXT* posted = HttpRequest_ListHead();
    while (posted != nullptr && posted->m_next != nullptr) posted = posted->m_next;
    ASSERT_NE(posted, nullptr);
    int32_t map = -1;
    EXPECT_EQ(AsyncEvent_Deliver(posted, posted->m_userData, &map), 75);
    EXPECT_EQ(Call("ds_map_find_value", {inputtest::Val(double(map)), inputtest::Val("type")}).Text(),
              "ReplayPlaybackStopped");
    AsyncEvent_FreeAll();
    g_InputServices = InputServices{};
}

TEST_F(Recorder, KeyboardFramePlaybackDoesNotOverrunTheTypedString) {
    // A damaged recording: one keyboard frame claiming 5000 new characters.
    std::vector<int32_t> words = {kInputRecordingVersion};
    for (int i = 0; i < 18; ++i) words.push_back(0);
    words.push_back(0);                // reserved
    words.push_back(1);                // frames
    words.push_back(kRecordKeyboard);  // flags
    std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(words.data()),
                               reinterpret_cast<uint8_t*>(words.data()) + words.size() * 4);
    bytes.push_back(0);
    std::vector<int32_t> frame = {0, 0, 'z', 5000};
    for (int i = 0; i < 5000; ++i) frame.push_back('z');
    bytes.insert(bytes.end(), reinterpret_cast<uint8_t*>(frame.data()),
                 reinterpret_cast<uint8_t*>(frame.data()) + frame.size() * 4);
    std::vector<uint8_t> packed(bytes.size() + 1024);
    uLongf size = packed.size();
    ASSERT_EQ(compress(packed.data(), &size, bytes.data(), bytes.size()), Z_OK);
    WriteFile(save + "/long.rec", std::string(reinterpret_cast<char*>(packed.data()), size));

    Call("debug_input_playback", {inputtest::Val("long.rec")});
    IO_Poll();
    IO_Poll();
    EXPECT_EQ(g_IOTypedLength, kIOTypedMax);
    EXPECT_EQ(std::string(IO_GetKeyboardString()), std::string(kIOTypedMax, 'z'));
}

}  // namespace
