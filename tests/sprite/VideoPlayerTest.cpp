// The video player in a running game: clips made by FFmpeg's encoders play
// into the video surface frame by frame as the game's clock moves, with
// "video_start" and "video_end" reaching the game; audio goes to a play queue
// in blocks of one ring buffer; missing and broken files are reported and
// play nothing; loop, pause, seek and the one-video-at-a-time rule.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "runner/code/Code_Value.h"
#include "runner/code/Kwl.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"
#include "runner/io/SaveArea.h"
#include "runner/net/AsyncEvent.h"
#include "runner/sprite/Surface.h"
#include "runner/sprite/VideoPlayer.h"
#include "tests/gfx/GfxFixture.h"
#include "tests/io/BufferAsyncTestGame.h"
#include "tests/io/BufferTestUtil.h"
#include "tests/io/FileStateReset.h"
#include "tests/object/RunningGameFixture.h"
#include "tests/sprite/VideoFixtures.h"

using objtest::Log;

KWL_EVENT(kwl_Object_oScreen_Other_70) { Log().push_back(asynctest::MapText(AsyncLoadMapId, "type")); }

namespace {

constexpr uint32_t kOtherEvent = 7;
// One frame of a 10-frames-per-second clip, in microseconds.
constexpr int64_t kClipFrame = 100000;

// A server on the loopback host that answers every connection with the same
// bytes, then waits for the peer to finish, and counts the connections.
class LoopbackServer {
public:
    explicit LoopbackServer(std::string response) : m_response(std::move(response)) {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_fd, 4) != 0 || getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "no loopback server";
            return;
        }
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~LoopbackServer() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_fd >= 0) close(m_fd);
    }
    int Port() const { return m_port; }
    int Connections() const { return m_connections.load(); }

private:
    // Whether fd became readable within the poll step; false once stopped.
    bool Wait(int fd) {
        pollfd p{fd, POLLIN, 0};
        while (!m_stop) {
            if (poll(&p, 1, 20) > 0) return true;
        }
        return false;
    }
    void Serve() {
        while (Wait(m_fd)) {
            const int peer = accept(m_fd, nullptr, nullptr);
            if (peer < 0) continue;
            ++m_connections;
            size_t sent = 0;
            while (sent < m_response.size()) {
                const ssize_t n = send(peer, m_response.data() + sent, m_response.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += size_t(n);
            }
            shutdown(peer, SHUT_WR);
            char sink[512];
            while (Wait(peer) && recv(peer, sink, sizeof sink, 0) > 0) {
            }
            close(peer);
        }
    }

    std::string m_response;
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::thread m_thread;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What video_draw answered.
struct Drawn {
    double status;
    int32_t surface;  // -1: no surface
};

class VideoPlayerTest : public objtest::RunningGame {
protected:
    void SetUp() override {
        RunningGame::SetUp();
        char pattern[] = "/tmp/kw_video_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        SaveArea_SetGameFile((m_folder + "/data.win").c_str());
        StartDevice();
        ASSERT_TRUE(Load({{"oScreen", -1, {{kOtherEvent, 70, "kwl_Object_oScreen_Other_70"}}}}));
        StartGame();
        Create(0);
    }
    void TearDown() override {
        RunningGame::TearDown();
        iotest::ClearSaveArea();
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }

    std::string Clip(const char* name, const videotest::ClipSpec& spec) {
        const std::string path = m_folder + "/" + name;
        EXPECT_TRUE(videotest::WriteClip(path, spec));
        return path;
    }

    static double Call(const char* name, std::vector<RValue> args = {}) {
        RValue r = iot::Call(name, std::move(args));
        const double d = Value_Kind(&r) == VALUE_REAL ? r.real : -999;
        Value_Free(&r);
        return d;
    }
    static RValue Text(const std::string& text) {
        RValue v{};
        Value_InitString(&v, text.c_str());
        return v;
    }
    static RValue Real(double d) {
        RValue v{};
        Value_InitReal(&v, d);
        return v;
    }

    static Drawn Draw() {
        RValue r = iot::Call("video_draw", {});
        Drawn d{-999, -999};
        // [status, frame surface, surface -1]
        if (Value_Kind(&r) == VALUE_ARRAY && r.arr != nullptr && r.arr->length == 3) {
            d.status = Value_ToReal(&r.arr->elements[0]);
            const RValue* s = &r.arr->elements[1];
            EXPECT_EQ(Value_RefType(s), uint32_t(REF_SURFACE));
            d.surface = Value_RefIndex(s);
            EXPECT_EQ(Value_RefType(&r.arr->elements[2]), uint32_t(REF_SURFACE));
            EXPECT_EQ(Value_RefIndex(&r.arr->elements[2]), -1);
        }
        gfxtest::FreeResult(&r);
        return d;
    }

    // The first pixel of the surface that differs from frame i of the clip,
    // as "x,y"; empty when every pixel matches.
    static std::string Mismatch(int32_t surface, int frame, const videotest::ClipSpec& spec) {
        for (int y = 0; y < spec.height; ++y) {
            for (int x = 0; x < spec.width; ++x) {
                RValue px = iot::Call("surface_getpixel_ext", {[&] {
                                                                   RValue v{};
                                                                   Value_InitRefTyped(&v, REF_SURFACE, surface);
                                                                   return v;
                                                               }(),
                                                               Real(x), Real(y)});
                const uint32_t got = uint32_t(Value_ToReal(&px));
                Value_Free(&px);
                if (got != videotest::ClipColour(frame, x, y)) {
                    return std::to_string(x) + "," + std::to_string(y);
                }
            }
        }
        return "";
    }

    // Draws and checks that the surface shows frame i.
    void ExpectFrame(int frame, const videotest::ClipSpec& spec) {
        const Drawn d = Draw();
        ASSERT_EQ(d.status, 0) << "frame " << frame;
        ASSERT_GE(d.surface, 0);
        EXPECT_FALSE(Surface_HasDepth(d.surface)) << "the frame surface is made without depth";
        EXPECT_TRUE(Surface_GetDepthBuffers()) << "and the setting is back";
        EXPECT_EQ(Surface_GetWidth(d.surface), spec.width);
        EXPECT_EQ(Surface_GetHeight(d.surface), spec.height);
        EXPECT_EQ(Mismatch(d.surface, frame, spec), "") << "frame " << frame;
    }

    std::string m_folder;
};

TEST_F(VideoPlayerTest, AClipPlaysIntoTheSurfaceFrameByFrameWithItsEvents) {
    videotest::ClipSpec spec;
    spec.audioRate = 48000;  // 1500 stereo sample frames: 6000-byte audio blocks
    Clip("clip.mkv", spec);

    // A name in the game's folder is found there.
    Call("video_open", {Text("clip.mkv")});
    EXPECT_EQ(Call("video_get_status"), 2);
    EXPECT_NEAR(Call("video_get_duration"), 400, 40);
    Frame();
    EXPECT_EQ(Log(), (std::vector<std::string>{"video_start"}));

    ExpectFrame(0, spec);
    // Until the clock passes the frame on screen the surface keeps it.
    ExpectFrame(0, spec);
    EXPECT_EQ(Call("video_get_position"), 100);


    Frame(kClipFrame);
    ExpectFrame(1, spec);
    // Every 6000-byte audio block took two ring buffers: 4096 bytes, then the rest.
    ASSERT_NE(g_VideoAudioSink, nullptr);
    const VideoAudioSink& sink = *g_VideoAudioSink;
    EXPECT_GE(sink.queue, 0);
    // The decoder may be part-way through a block when this looks, and the
    // audio device plays buffers off the queue on its own clock, so the ring
    // may have come round with a part dropped where one slot was left: it is
    // read as a whole. Some slot holding a block's first part is followed by
    // one holding its rest, and every filled buffer holds one part or the
    // other.
    bool wholeBlock = false;
    for (int32_t b = 0; b < kVideoAudioBuffers; ++b) {
        const int32_t used = Buffer_GetByIndex(sink.buffers[b])->usedSize;
        const int32_t next = Buffer_GetByIndex(sink.buffers[(b + 1) % kVideoAudioBuffers])->usedSize;
        wholeBlock = wholeBlock || (used == 4096 && next == 6000 - 4096);
        EXPECT_TRUE(used == 0 || used == 4096 || used == 6000 - 4096) << "buffer " << b << " holds " << used;
    }
    EXPECT_TRUE(wholeBlock);
    Frame(kClipFrame / 2);
    ExpectFrame(1, spec);
    Frame(kClipFrame / 2);
    ExpectFrame(2, spec);
    Frame(kClipFrame);
    ExpectFrame(3, spec);
    EXPECT_EQ(Call("video_get_position"), 400);

    // The end is read: the status drops to 0 and "video_end" follows a frame later.
    Frame(kClipFrame);
    EXPECT_EQ(Draw().status, 0);
    EXPECT_EQ(Call("video_get_status"), 0);
    Frame();
    EXPECT_EQ(Log(), (std::vector<std::string>{"video_start"}));
    Frame();
    EXPECT_EQ(Log(), (std::vector<std::string>{"video_start", "video_end"}));
    EXPECT_EQ(g_VideoAudioSink, nullptr);
    const Drawn closed = Draw();
    EXPECT_EQ(closed.status, -1);
    EXPECT_EQ(closed.surface, -1);
}

TEST_F(VideoPlayerTest, MissingAndBrokenFilesAreReportedAndPlayNothing) {
    videotest::ClipSpec spec;
    const std::string good = Clip("good.mkv", spec);
    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    videotest::ClipSpec soundOnly;
    soundOnly.withVideo = false;
    soundOnly.audioRate = 22050;
    Clip("sound.mkv", soundOnly);
    struct Case {
        const char* name;
        std::string contents;  // empty: no file, or one written above
        const char* report;    // how the console line starts
    };
    const char* kNoSource = "Failed to create media file source. Error: ";
    const Case cases[] = {
        {"missing.mkv", "", "Failed to create media file source. Error: FFFFFFFE.\n"},
        {"text.mkv", "this is not a video, only a few words of text\n", kNoSource},
        {"cut.mkv", bytes.substr(0, 48), kNoSource},
        {"zeros.mkv", std::string(4096, '\0'), kNoSource},
        {"sound.mkv", "", "Error retrieving current media type from first video stream. Error: "},
        // Names are files or web addresses: no other scheme reads anything.
        {"concat:", "", kNoSource},
        {"pipe:", "", kNoSource},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.contents.empty()) std::ofstream(m_folder + "/" + c.name, std::ios::binary) << c.contents;
        const bool scheme = c.name[strlen(c.name) - 1] == ':';
        const std::string name = scheme ? std::string(c.name) + (c.name[0] == 'c' ? good + "|" + good : "0")
                                        : m_folder + "/" + c.name;
        Log().clear();
        {
            ConsoleCapture console;
            Call("video_open", {Text(name)});
            EXPECT_EQ(console.text.rfind(c.report, 0), 0u) << console.text;
        }
        Frame();
        EXPECT_TRUE(Log().empty());
        EXPECT_EQ(Call("video_get_status"), 0);
        const Drawn d = Draw();
        EXPECT_EQ(d.status, -1);
        EXPECT_EQ(d.surface, -1);
        // The failed player must be closed before the next video.
        Call("video_close");
        Frame();
        Frame();
        EXPECT_EQ(Log(), (std::vector<std::string>{"video_end"}));
    }
    // After all that a good file plays.
    Log().clear();
    Call("video_open", {Text(good)});
    Frame();
    EXPECT_EQ(Log(), (std::vector<std::string>{"video_start"}));
    ExpectFrame(0, spec);
}

TEST_F(VideoPlayerTest, LoopPauseSeekAndOneVideoAtATime) {
    videotest::ClipSpec spec;
    spec.frames = 3;
    const std::string path = Clip("loop.mkv", spec);
    Call("video_open", {Text(path)});
    // Paused before its first frame: the player's code, 0, and no surface yet.
    Call("video_pause");
    const Drawn paused = Draw();
    EXPECT_EQ(paused.status, 0);
    EXPECT_EQ(paused.surface, -1);
    Call("video_resume");
    Call("video_enable_loop", {Real(1)});
    EXPECT_EQ(Call("video_is_looping"), 1);
    // Without an audio track the volume reads 1.
    EXPECT_EQ(Call("video_get_volume"), 1);
    {
        ConsoleCapture console;
        Call("video_open", {Text(path)});
        EXPECT_TRUE(console.Has("Please close video player before attempting to play a new one\n"));
    }
    Frame();
    ExpectFrame(0, spec);

    // Paused, the clock stands and the surface stays.
    Call("video_pause");
    EXPECT_EQ(Call("video_get_status"), 3);
    Frame(kClipFrame);
    Frame(kClipFrame);
    ExpectFrame(0, spec);
    Call("video_resume");
    EXPECT_EQ(Call("video_get_status"), 2);
    Frame(kClipFrame);
    ExpectFrame(1, spec);

    // Seeking moves straight to the frame at that time; before the start is the start.
    Call("video_seek_to", {Real(250)});
    ExpectFrame(2, spec);
    EXPECT_EQ(Call("video_get_position"), 300);
    Call("video_seek_to", {Real(-500)});
    ExpectFrame(0, spec);
    Call("video_seek_to", {Real(250)});
    ExpectFrame(2, spec);

    // Looping: the draw that reads the end moves back to the start and reads
    // on there, showing the first frame. Nothing is posted.
    Frame(kClipFrame);
    ExpectFrame(0, spec);
    Frame(kClipFrame);
    ExpectFrame(1, spec);
    EXPECT_EQ(Log(), (std::vector<std::string>{"video_start"}));

    // Closing posts "video_end"; the next video may then open.
    Call("video_close");
    Frame();
    Frame();
    EXPECT_EQ(Log(), (std::vector<std::string>{"video_start", "video_end"}));
    Log().clear();
    Call("video_open", {Text(path)});
    Frame();
    EXPECT_EQ(Log(), (std::vector<std::string>{"video_start"}));
}

TEST_F(VideoPlayerTest, AudioAtARateTheQueueRefusesIsResampled) {
    videotest::ClipSpec spec;
    spec.audioRate = 96000;
    spec.audioBlock = 2400;
    Call("video_open", {Text(Clip("fine.mkv", spec))});
    Error_ClearLast();
    Frame();
    ExpectFrame(0, spec);
    ASSERT_NE(g_VideoAudioSink, nullptr);
    const VideoAudioSink& sink = *g_VideoAudioSink;
    EXPECT_GE(sink.queue, 0);
    EXPECT_STREQ(Error_LastText() != nullptr ? Error_LastText() : "", "");
}

// Names open as files (of the game's folder first, else as given) or as
// http(s) addresses; no other scheme is followed.
TEST_F(VideoPlayerTest, NamesOpenAsFilesOrWebAddressesOnly) {
    videotest::ClipSpec spec;
    const std::string inside = Clip("inside.mkv", spec);
    const std::string clip = ReadFile(inside);
    // The same clip in a folder beside the game's.
    const std::string outsideFolder = m_folder + "_outside";
    std::filesystem::create_directories(outsideFolder);
    const std::string outside = outsideFolder + "/outside.mkv";
    ASSERT_TRUE(videotest::WriteClip(outside, spec));
    LoopbackServer raw(clip);
    const std::string port = std::to_string(raw.Port());

    const std::string refused[] = {
        "../" + std::filesystem::path(outsideFolder).filename().string() + "/outside.mkv",
        "file:" + outside,
        "file:" + inside,
        "tcp://127.0.0.1:" + port,
        "TCP://127.0.0.1:" + port + "/x.mkv",
        "subfile,,start,0,end,0,,:" + inside,
    };
    for (const std::string& name : refused) {
        SCOPED_TRACE(name);
        Log().clear();
        {
            ConsoleCapture console;
            Call("video_open", {Text(name)});
            EXPECT_EQ(console.text.rfind("Failed to create media file source. Error: ", 0), 0u) << console.text;
        }
        Frame();
        EXPECT_TRUE(Log().empty());
        EXPECT_EQ(Call("video_get_status"), 0);
        Call("video_close");
        Frame();
        Frame();
    }
    EXPECT_EQ(raw.Connections(), 0);

    // A file outside the game's folder opens by the name given.
    Log().clear();
    Call("video_open", {Text(outside)});
    Frame();
    EXPECT_EQ(Log(), (std::vector<std::string>{"video_start"}));
    ExpectFrame(0, spec);
    Call("video_close");
    Frame();
    Frame();

    // A web address still plays, the connection under it included.
    LoopbackServer web("HTTP/1.0 200 OK\r\nContent-Type: video/x-matroska\r\nContent-Length: " +
                       std::to_string(clip.size()) + "\r\n\r\n" + clip);
    Log().clear();
    Call("video_open", {Text("http://127.0.0.1:" + std::to_string(web.Port()) + "/clip.mkv")});
    Frame();
    EXPECT_EQ(Log(), (std::vector<std::string>{"video_start"}));
    ExpectFrame(0, spec);
    EXPECT_GE(web.Connections(), 1);
    Call("video_close");
    Frame();
    Frame();
    VideoPlayer_Reset();
    std::error_code error;
    std::filesystem::remove_all(outsideFolder, error);
}

}  // namespace
