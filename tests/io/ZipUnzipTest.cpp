// Extracting archives into the save area, at once and asynchronously; entries
// that would leave the target folder are refused.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "runner/base/JobManager.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Kwl.h"
#include "runner/io/Unzip.h"
#include "runner/run/Startup.h"
#include "tests/io/BufferAsyncTestGame.h"
#include "tests/io/ZipTestArchive.h"

KWL_EVENT(kwl_Object_oUnzip_Other_72) {
    
    objtest::Log().push_back("id=" + asynctest::MapText(AsyncLoadMapId, "id") +
                             " status=" + asynctest::MapText(AsyncLoadMapId, "status"));
}

namespace {

using objtest::Log;

constexpr uint32_t kOtherEvent = 7;

TEST(UnzipPaths, APathIsInsideOnlyBelowTheFolderAndWithoutParentComponents) {
    struct Case {
        const char* folder;
        const char* path;
        bool inside;
    } cases[] = {
        {"/save/out", "/save/out/a.txt", true},
        {"/save/out", "/SAVE/Out/a.txt", true},        // letter case is ignored
        {"/save/out", "/save/out\\sub\\a.txt", true},
        {"/save/out", "/save/out/a..b/c..", true},     // two dots inside a longer name
        {"/save/out", "/save/out/../a.txt", false},
        {"/save/out", "/save/out/sub/../../a.txt", false},
        {"/save/out", "/save/out\\sub\\..\\..\\a", false},
        {"/save/out", "/save/out/sub\\../x", false},   // mixed separators
        {"/save/out", "/save/out/..", false},
        {"/save/out", "/save/outside/a", false},
        {"/save/out", "/save/out", false},
        {"/save/out", "/other/a", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Unzip_IsPathInside(c.folder, c.path), c.inside) << c.path;
}

class Unzip : public asynctest::Game {
protected:
    void SetUp() override {
        asynctest::Game::SetUp();
        SetUpFiles();
        ASSERT_TRUE(Load({{"oUnzip", -1, {{kOtherEvent, 72, "kwl_Object_oUnzip_Other_72"}}}}));
        Create(0);
    }

    static std::string MixedArchive() {
        ziptest::Entry link{"link.txt", "/etc/passwd", false};
        link.madeBy = 0x0314;
        link.attributes = 0120777u << 16;
        return ziptest::Build({
            {"top.txt", "top"},
            {"sub/", "", false},
            {"sub/inner.txt", std::string(2000, 'i')},
            {"../escape.txt", "no"},
            {"sub/../../escape2.txt", "no"},
            {"sub\\..\\..\\escape3.txt", "no"},
            {"/absolute.txt", "slash"},
            {"\\backslash.txt", "backslash"},
            {"C:drive.txt", "drive"},
            {"a..b.txt", "dots"},
            link,
        });
    }

    // folder: where the files land; shown: the folder as the messages name it.
    void ExpectMixedResult(const std::string& folder, const std::string& shown) {
        EXPECT_EQ(Read(folder + "/top.txt"), "top");
        EXPECT_EQ(Read(folder + "/sub/inner.txt"), std::string(2000, 'i'));
        EXPECT_EQ(Read(folder + "/a..b.txt"), "dots");
        // Joined below the folder, names that start at a root or a drive stay
        // inside it; a link entry is a plain file holding the link text.
        EXPECT_EQ(Read(folder + "/absolute.txt"), "slash");
        EXPECT_EQ(Read(folder + "/backslash.txt"), "backslash");
        EXPECT_EQ(Read(folder + "/C:drive.txt"), "drive");
        EXPECT_FALSE(std::filesystem::is_symlink(folder + "/link.txt"));
        EXPECT_EQ(Read(folder + "/link.txt"), "/etc/passwd");
        EXPECT_FALSE(std::filesystem::exists(save + "/escape.txt"));
        EXPECT_FALSE(std::filesystem::exists(save + "/escape2.txt"));
        EXPECT_FALSE(std::filesystem::exists(save + "/escape3.txt"));
        EXPECT_FALSE(std::filesystem::exists(root + "/data/escape.txt"));
        for (const char* name : {"../escape.txt", "sub/../../escape2.txt", "sub\\..\\..\\escape3.txt"}) {
            EXPECT_TRUE(console.Has(std::string("UNZIP: Suspicious zip entry file will be ignored: ") + shown + "/" +
                                    name + "\n"))
                << name;
        }
        EXPECT_FALSE(console.Has("Suspicious zip entry file will be ignored: " + shown + "/link.txt")) << console.text;
        EXPECT_FALSE(console.Has("Suspicious zip entry file will be ignored: " + shown + "//absolute.txt"));
    }

    // The archive of a lying entry, whose headers claim `claimed` bytes for
    // its 50000, and an honest one.
    static std::string LyingArchive(uint32_t claimed) {
        ziptest::Entry liar{"liar.bin", std::string(50000, 'b')};
        liar.claimedSize = claimed;
        return ziptest::Build({liar, {"honest.txt", "fine"}});
    }
};

TEST_F(Unzip, SynchronousExtractionWritesTheSafeEntriesAndCountsThemAll) {
    Write(save + "/pack.zip", MixedArchive());
    EXPECT_EQ(Call("zip_unzip", {"pack.zip", "out"}), 11);
    ExpectMixedResult(save + "/out", save + "/out");
}

TEST_F(Unzip, ADestinationOutsideTheSaveAreaReceivesNothing) {
    Write(save + "/pack.zip", ziptest::Build({{"top.txt", "top"}}));
    const std::string outside = root + "/outside";
    for (const std::string& folder : {std::string("../../outside"), outside, std::string("sub/../../../outside")}) {
        Call("zip_unzip", {"pack.zip", folder});
        EXPECT_FALSE(std::filesystem::exists(outside + "/top.txt")) << folder;
        EXPECT_FALSE(std::filesystem::exists(root + "/data/outside/top.txt")) << folder;
    }
}

TEST_F(Unzip, TheArchiveIsLookedForInTheSaveAreaThenBesideTheGame) {
    Write(bundle + "/shipped.zip", ziptest::Build({{"b.txt", "bundle"}}));
    EXPECT_EQ(Call("zip_unzip", {"shipped.zip", "x"}), 1);
    EXPECT_EQ(Read(save + "/x/b.txt"), "bundle");
    Write(save + "/shipped.zip", ziptest::Build({{"b.txt", "save"}}));
    Call("zip_unzip", {"shipped.zip", "x"});
    EXPECT_EQ(Read(save + "/x/b.txt"), "save");
}

TEST_F(Unzip, NoArchiveGivesZeroAndItsMessage) {
    Write(save + "/text.zip", "not an archive at all");
    EXPECT_EQ(Call("zip_unzip", {"text.zip", "out"}), 0);
    EXPECT_TRUE(console.Has("Unable to open " + save + "/text.zip for decompression\n"));
    EXPECT_EQ(Call("zip_unzip", {"missing.zip", "out"}), 0);
}

TEST_F(Unzip, ADamagedEntryIsNotWritten) {
    ziptest::Entry bad{"bad.txt", "damaged", false};
    bad.wrongCrc = true;
    Write(save + "/bad.zip", ziptest::Build({bad, {"good.txt", "fine"}}));
    EXPECT_EQ(Call("zip_unzip", {"bad.zip", "out"}), 2);
    EXPECT_FALSE(std::filesystem::exists(save + "/out/bad.txt"));
    EXPECT_EQ(Read(save + "/out/good.txt"), "fine");
}

TEST_F(Unzip, EntriesWhoseSizesLieAreNotWritten) {
    // Claims of less (a stream that would inflate past it) or more than the
    // data: the read ends short. No entry is refused for its size alone, but a
    // claim past what the entry's hundred-odd deflated bytes can make takes no
    // block: the allocator's peak stays below a gigabyte.
    constexpr int64_t kGigabyte = int64_t(1) << 30;
    int64_t total = 0, freeBytes = 0, peak = 0;
    Memory_GetUsage(&total, &freeBytes, &peak);
    ASSERT_LT(peak, kGigabyte);
    for (uint32_t claimed : {100u, 60000u, uint32_t(kGigabyte) + 1, 0xFFFFFFFFu}) {
        const std::string folder = "out" + std::to_string(claimed);
        Write(save + "/liar.zip", LyingArchive(claimed));
        testing::internal::CaptureStdout();
        EXPECT_EQ(Call("zip_unzip", {"liar.zip", folder}), 2);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "read underflow detected\n") << claimed;
        EXPECT_FALSE(std::filesystem::exists(save + "/" + folder + "/liar.bin")) << claimed;
        EXPECT_EQ(Read(save + "/" + folder + "/honest.txt"), "fine") << claimed;
        Memory_GetUsage(&total, &freeBytes, &peak);
        EXPECT_LT(peak, kGigabyte) << claimed;
    }
}

TEST_F(Unzip, AnEntryNoBufferCanHoldFailsTheAsynchronousForm) {
    // Sizes past the buffer maximum: no block is taken for them.
    for (uint32_t claimed : {uint32_t(kBufferMaxSize) + 1, 0xFFFFFFFFu}) {
        Log().clear();
        const std::string folder = "big" + std::to_string(claimed);
        Write(save + "/liar.zip", LyingArchive(claimed));
        const double id = Call("zip_unzip_async", {"liar.zip", folder});
        ASSERT_GE(id, 0) << claimed;
        WaitForEvent();
        ASSERT_EQ(Log().size(), 1u) << claimed;
        EXPECT_EQ(Log()[0], "id=" + std::to_string(int(id)) + " status=-1") << claimed;
        EXPECT_TRUE(console.Has("Couldn't allocate buffer for file " + folder + "/liar.bin in zip liar.zip\n"))
            << console.text;
        EXPECT_FALSE(std::filesystem::exists(save + "/" + folder + "/liar.bin")) << claimed;
        EXPECT_EQ(Read(save + "/" + folder + "/honest.txt"), "fine") << claimed;
    }
    EXPECT_EQ(Buffer_CountLive(nullptr, nullptr), 0);
}

TEST_F(Unzip, AsynchronousExtractionPostsOneEventWhenEveryFileIsWritten) {
    Write(save + "/pack.zip", MixedArchive());
    double id = Call("zip_unzip_async", {"pack.zip", "async"});
    ASSERT_GE(id, 0);
    WaitForEvent();
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0], "id=" + std::to_string(int(id)) + " status=0");
    ExpectMixedResult(save + "/async", "async");
    // Every buffer the extraction made is gone again.
    int32_t last = -1, slots = 0;
    EXPECT_EQ(Buffer_CountLive(&last, &slots), 0);
}

// Frames as the main loop runs them: the event pass, then the timing wait, in
// which the main-thread jobs run once the workers had the time to hand theirs
// over. The worker inflates every entry, one timing wait starts every save,
// and the next event pass completes them all: the event comes in the second
// frame, however many entries the archive holds, and until then every entry
// is held in a buffer of its own.
TEST_F(Unzip, AsynchronousExtractionWritesEveryEntryAtOnceAfterInflatingThemAll) {
    std::vector<ziptest::Entry> entries;
    for (char c : std::string("abcdef")) entries.push_back({std::string(1, c) + ".bin", std::string(200000, c)});
    Write(save + "/many.zip", ziptest::Build(entries));
    const double id = Call("zip_unzip_async", {"many.zip", "many"});
    ASSERT_GE(id, 0);
    int32_t frames = 0, mostLive = 0;
    while (frames < 20 && Log().empty()) {
        ++frames;
        Events_HttpResults();
        if (!Log().empty()) break;
        for (int i = 0; i < 5000 && Runner_Jobs()->MainThreadWorker()->queued.load() == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        mostLive = std::max(mostLive, Buffer_CountLive(nullptr, nullptr));
        Runner_Jobs()->RunMainThreadJobs(1000000);
    }
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0], "id=" + std::to_string(int(id)) + " status=0");
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(mostLive, 6);
    for (char c : std::string("abcdef")) EXPECT_EQ(Read(save + "/many/" + c + ".bin"), std::string(200000, c)) << c;
    EXPECT_EQ(Buffer_CountLive(nullptr, nullptr), 0);
}

// Saves that fail each say so with the entry's path; the last one to
// complete posts the result.
TEST_F(Unzip, AsynchronousWritesThatFailEachSaySoAndTheEventComesAfterTheLast) {
    Write(save + "/pack.zip", ziptest::Build({{"a.txt", "a"}, {"b.txt", "b"}}));
    Write(save + "/blocked", "a file where the folder would go");
    const double id = Call("zip_unzip_async", {"pack.zip", "blocked"});
    ASSERT_GE(id, 0);
    WaitForEvent();
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0], "id=" + std::to_string(int(id)) + " status=-1");
    for (const char* name : {"a.txt", "b.txt"}) {
        EXPECT_TRUE(console.Has(std::string("Couldn't write file: blocked/") + name + "\n")) << console.text;
    }
    EXPECT_EQ(Buffer_CountLive(nullptr, nullptr), 0);
}

TEST_F(Unzip, AsynchronousFailuresPostStatusMinusOne) {
    struct Case {
        const char* name;
        std::string bytes;  // empty: no file
    } cases[] = {{"text.zip", "plain text"}, {"missing.zip", ""}};
    for (const Case& c : cases) {
        Log().clear();
        if (!c.bytes.empty()) Write(save + "/" + c.name, c.bytes);
        double id = Call("zip_unzip_async", {c.name, "out"});
        ASSERT_GE(id, 0) << c.name;
        WaitForEvent();
        ASSERT_EQ(Log().size(), 1u) << c.name;
        EXPECT_EQ(Log()[0], "id=" + std::to_string(int(id)) + " status=-1") << c.name;
    }
    // The messages name the archive as the game did.
    EXPECT_TRUE(console.Has("Unable to open text.zip for decompression\n")) << console.text;
    EXPECT_TRUE(console.Has("Couldn't load zip file: missing.zip\n")) << console.text;
    int32_t last = -1, slots = 0;
    EXPECT_EQ(Buffer_CountLive(&last, &slots), 0);
}

TEST_F(Unzip, TheAsynchronousFormLooksForTheArchiveAsTheSynchronousOneDoes) {
    // A "default" folder beside the archive is no group folder: it is not
    // looked in first.
    struct Case {
        std::string folder;  // where pack.zip and default/pack.zip lie
        const char* text;
    } cases[] = {{save, "save"}, {bundle, "bundle"}};
    for (const Case& c : cases) {
        Log().clear();
        Write(c.folder + "/pack.zip", ziptest::Build({{"b.txt", c.text}}));
        Write(c.folder + "/default/pack.zip", ziptest::Build({{"b.txt", "group folder"}}));
        const double id = Call("zip_unzip_async", {"pack.zip", c.text});
        ASSERT_GE(id, 0) << c.text;
        WaitForEvent();
        ASSERT_EQ(Log().size(), 1u) << c.text;
        EXPECT_EQ(Log()[0], "id=" + std::to_string(int(id)) + " status=0") << c.text;
        EXPECT_EQ(Read(save + "/" + c.text + "/b.txt"), c.text);
        std::filesystem::remove(c.folder + "/pack.zip");
        std::filesystem::remove_all(c.folder + "/default");
    }
}

TEST_F(Unzip, AnArchiveWithNothingToWriteStillAnswers) {
    Write(save + "/folders.zip", ziptest::Build({{"only/", "", false}, {"../x", "refused"}}));
    double id = Call("zip_unzip_async", {"folders.zip", "out"});
    WaitForEvent();
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0], "id=" + std::to_string(int(id)) + " status=0");
}

TEST_F(Unzip, AsynchronousExtractionIsRefusedInsideABufferGroup) {
    Call("buffer_async_group_begin", {"g"});
    EXPECT_EQ(Call("zip_unzip_async", {"pack.zip", "out"}), -1);
    EXPECT_EQ(LastError(),
              "zip_unzip_async() not supported within buffer_async_group_begin()/buffer_async_group_end() block");
}

}  // namespace
