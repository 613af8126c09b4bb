// zip_create, zip_add_file and zip_save in a running game: files loaded,
// the archive built on a worker and written into the save area, one
// save-and-load event; the argument and busy errors; saves that fail.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "runner/base/JobManager.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Kwl.h"
#include "runner/io/BufferManager.h"
#include "runner/io/Unzip.h"
#include "runner/io/Zip.h"
#include "runner/run/Startup.h"
#include "tests/io/BufferAsyncTestGame.h"
#include "tests/code/ValueFixtures.h"
#include "tests/io/ZipTestArchive.h"

KWL_EVENT(kwl_Object_oZipSave_Other_72) {
    objtest::Log().push_back("id=" + asynctest::MapText(AsyncLoadMapId, "id") +
                             " status=" + asynctest::MapText(AsyncLoadMapId, "status"));
}

namespace {

using asynctest::Arg;
using objtest::Log;

constexpr uint32_t kOtherEvent = 7;

class ZipSave : public asynctest::Game {
protected:
    void SetUp() override {
        asynctest::Game::SetUp();
        SetUpFiles();
        ASSERT_TRUE(Load({{"oZipSave", -1, {{kOtherEvent, 72, "kwl_Object_oZipSave_Other_72"}}}}));
        Create(0);
    }
    void TearDown() override {
        Value_Free(&m_zip);
        Value_InitUndefined(&m_zip);
        // The case's zip objects go while their game, and so their buffers,
        // still exist: the end of the game deletes every buffer, and a zip
        // collected in a later case would delete buffers of that case.
        GC_CollectNow();
        asynctest::Game::TearDown();
    }

    // A new zip object, kept in m_zip.
    const RValue& NewZip(std::initializer_list<Arg> arguments = {}) {
        int32_t id = -1;
        EXPECT_TRUE(Function_FindIdByName("zip_create", &id));
        BuiltinRoutine routine = nullptr;
        Builtin_GetEntry(id, nullptr, &routine, nullptr);
        std::vector<RValue> args;
        for (const Arg& a : arguments) args.push_back(a.v);
        Value_Free(&m_zip);
        Value_InitUndefined(&m_zip);
        routine(&m_zip, nullptr, nullptr, int(args.size()), args.data());
        return m_zip;
    }
    Arg Zip() const {
        Arg a(0);
        Value_CopyInto(&a.v, &m_zip);
        return a;
    }

    // The entries of the archive at path, as "name=data" lines.
    static std::string Entries(const std::string& path) {
        ZipArchive* archive = Zip_OpenFile(path.c_str(), nullptr);
        if (archive == nullptr) return "<no archive>";
        std::string out;
        for (int32_t i = 0; i < Zip_EntryCount(archive); ++i) {
            std::string data(Zip_EntrySize(archive, i), '\0');
            ZipEntryReader* reader = Zip_OpenEntry(archive, i, nullptr);
            const int64_t n = reader != nullptr ? Zip_ReadEntry(reader, &data[0], data.size()) : -1;
            if (reader != nullptr) Zip_CloseEntry(reader);
            out += std::string(Zip_EntryName(archive, i)) + "=" + (n == int64_t(data.size()) ? data : "<error>") + "\n";
        }
        Zip_Free(archive);
        return out;
    }

    RValue m_zip{};
};

TEST_F(ZipSave, FilesFromTheSaveAreaAndBesideTheGameAreWrittenIntoOneArchive) {
    Write(save + "/notes.txt", "saved notes");
    Write(bundle + "/shipped.txt", std::string(3000, 's'));
    const RValue& zip = NewZip();
    ASSERT_EQ(Value_Kind(&zip), VALUE_OBJECT);
    EXPECT_EQ(zip.obj->kind, kObjectKindZipFile);
    EXPECT_EQ(Call("zip_add_file", {Zip(), "a/notes.txt", "notes.txt"}), 0);
    EXPECT_EQ(Call("zip_add_file", {Zip(), "shipped.txt", "shipped.txt"}), 0);
    // A name used twice keeps the first file.
    EXPECT_EQ(Call("zip_add_file", {Zip(), "a/notes.txt", "shipped.txt"}), 0);
    const double id = Call("zip_save", {Zip(), "out/pack.zip"});
    ASSERT_GE(id, 0);
    // Busy until the event: the object cannot change or be saved again.
    EXPECT_EQ(Call("zip_add_file", {Zip(), "late.txt", "notes.txt"}), -1);
    EXPECT_EQ(LastError(), "zip_add_file() - can't add new file as specified zip file is currently being saved");
    EXPECT_EQ(Call("zip_save", {Zip(), "other.zip"}), -1);
    EXPECT_EQ(LastError(),
              "zip_save() - can't trigger save as a save of the specified zip file is currently in progress");

    WaitForEvent();
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0], "id=" + std::to_string(int(id)) + " status=0");
    EXPECT_EQ(Entries(save + "/out/pack.zip"), "a/notes.txt=saved notes\nshipped.txt=" + std::string(3000, 's') + "\n");
    EXPECT_FALSE(std::filesystem::exists(save + "/other.zip"));
    if (ziptest::HaveUnzipTool()) {
        std::string output;
        EXPECT_TRUE(ziptest::UnzipToolAccepts(save + "/out/pack.zip", &output)) << output;
    } else {
        printf("Skipped the unzip tool's check: it is not installed (Debian package unzip)\n");
    }

    // Saving again reloads the same files into the same buffers; the object
    // is free again.
    int32_t last = 0, slots = 0;
    const int32_t live = Buffer_CountLive(&last, &slots);
    Write(save + "/notes.txt", "changed");
    Log().clear();
    const double again = Call("zip_save", {Zip(), "out/pack.zip"});
    ASSERT_GE(again, 0);
    EXPECT_NE(again, id);
    WaitForEvent();
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0], "id=" + std::to_string(int(again)) + " status=0");
    EXPECT_EQ(Entries(save + "/out/pack.zip"), "a/notes.txt=changed\nshipped.txt=" + std::string(3000, 's') + "\n");
    EXPECT_EQ(Buffer_CountLive(&last, &slots), live);
}

TEST_F(ZipSave, AMissingSourceFailsTheSaveAndWritesNoArchive) {
    Write(save + "/here.txt", "here");
    NewZip();
    Call("zip_add_file", {Zip(), "here.txt", "here.txt"});
    Call("zip_add_file", {Zip(), "gone.txt", "gone.txt"});
    const double id = Call("zip_save", {Zip(), "broken.zip"});
    ASSERT_GE(id, 0);
    WaitForEvent();
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0], "id=" + std::to_string(int(id)) + " status=-1");
    EXPECT_TRUE(console.Has("Couldn't load file: gone.txt to add to zip: broken.zip\n")) << console.text;
    EXPECT_FALSE(std::filesystem::exists(save + "/broken.zip"));
    // The object is free again and every pin is gone.
    EXPECT_EQ(Call("zip_add_file", {Zip(), "more.txt", "here.txt"}), 0);
    for (int32_t i = 0; i < Buffer_SlotCount(); ++i) {
        if (IBuffer* b = Buffer_GetByIndex(i)) EXPECT_EQ(b->refCount, 0) << i;
    }
}

// A zip object the game dropped after its save: the collection that finds it
// dead deletes its buffers (the buffer table is the main thread's) before the
// collector's thread deletes the object.
TEST_F(ZipSave, ADeadZipsBuffersGoInTheCollectionThatFindsItDead) {
    ASSERT_TRUE(GC_ThreadInUse());
    // The game keeps some data alive, so its collections are not cheap and
    // the collector moves on to the older generations as it runs: the zip,
    // entered in a remembered set while the object container held it, dies
    // in one of those.
    RValue ballast = vt::ArrayOf(Array_Create());
    for (int32_t i = 0; i < 600; ++i) {
        RValue element = vt::Object(vt::NewPlainStruct());
        Value_SetArrayElement(&ballast, &element, nullptr, i);
    }
    g_GlobalObject->AddValue("zip_ballast", &ballast, kPropertyPut);
    Write(save + "/here.txt", "here");
    int32_t last = 0, slots = 0;
    const int32_t before = Buffer_CountLive(&last, &slots);
    NewZip();
    Call("zip_add_file", {Zip(), "here.txt", "here.txt"});
    ASSERT_GE(Call("zip_save", {Zip(), "kept.zip"}), 0);
    WaitForEvent();
    ASSERT_GT(Buffer_CountLive(&last, &slots), before);  // the archive, its scratch buffer, the file
    // The game holds only a weak reference to it now.
    int32_t id = -1;
    ASSERT_TRUE(Function_FindIdByName("weak_ref_create", &id));
    BuiltinRoutine routine = nullptr;
    Builtin_GetEntry(id, nullptr, &routine, nullptr);
    RValue weak;
    Value_InitUndefined(&weak);
    routine(&weak, nullptr, nullptr, 1, &m_zip);
    ASSERT_EQ(Value_Kind(&weak), VALUE_OBJECT);
    g_GlobalObject->AddValue("zip_weak", &weak, kPropertyPut);
    auto* ref = static_cast<CWeakRef*>(weak.obj);
    Value_Free(&weak);
    Value_Free(&m_zip);
    Value_InitUndefined(&m_zip);
    // Its weak reference reads nothing from the start of the sweep that frees
    // it; once that sweep is over, the zip has been handed to the thread. The
    // steps come a little apart, as frames do: a collection cannot end while
    // the thread still works on an earlier batch.
    for (int i = 0; i < 20000 && (ref->target != nullptr || GC_GetState() == kGCSweeping); ++i) {
        GC_CollectStep(-1);
        if (ref->target != nullptr || GC_GetState() == kGCSweeping) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_EQ(ref->target, nullptr);
    EXPECT_EQ(Buffer_CountLive(&last, &slots), before);
    GC_WaitForThread();
    EXPECT_EQ(Buffer_CountLive(&last, &slots), before);
    RValue undefined;
    Value_InitUndefined(&undefined);
    g_GlobalObject->AddValue("zip_weak", &undefined, kPropertyPut);
    g_GlobalObject->AddValue("zip_ballast", &undefined, kPropertyPut);
}

TEST_F(ZipSave, CreateLevelsAndTheRefusalsOfTheBuiltIns) {
    NewZip({12});
    EXPECT_EQ(Value_Kind(&m_zip), VALUE_OBJECT);
    EXPECT_TRUE(console.Has(
        "zip_create() - compression level must be between 0 and 9 but specified value was 12 - reverting to default\n"));
    // No files: nothing to save and no event.
    EXPECT_EQ(Call("zip_save", {Zip(), "empty.zip"}), -1);

    struct Case {
        double (*call)(const Arg& zip);
        const char* error;
    };
    const Case cases[] = {
        {[](const Arg& z) { return Call("zip_add_file", {z, "a"}); },
         "zip_add_file() - wrong number of arguments passed to function"},
        {[](const Arg&) { return Call("zip_add_file", {1, "a", "b"}); },
         "zip_add_file() - first argument should be zip file object"},
        {[](const Arg& z) { return Call("zip_add_file", {z, 3, "b"}); },
         "zip_add_file() - second argument should be path to destination location in zip file"},
        {[](const Arg& z) { return Call("zip_add_file", {z, "a", 4}); },
         "zip_add_file() - third argument should be path to source file"},
        {[](const Arg& z) { return Call("zip_save", {z}); }, "zip_save() - wrong number of arguments passed to function"},
        {[](const Arg&) { return Call("zip_save", {"x", "y"}); }, "zip_save() - first argument should be zip file object"},
        {[](const Arg& z) { return Call("zip_save", {z, 5}); }, "zip_save() - second argument should be output path"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(Zip()), -1) << c.error;
        EXPECT_EQ(LastError(), c.error);
    }
    Call("buffer_async_group_begin", {"g"});
    EXPECT_EQ(Call("zip_save", {Zip(), "x.zip"}), -1);
    EXPECT_EQ(LastError(), "zip_save() not supported within buffer_async_group_begin()/buffer_async_group_end() block");
    Call("buffer_async_group_end");

    for (int i = 0; i < 5; ++i) {
        Events_HttpResults();
        Runner_Jobs()->RunMainThreadJobs(1000000);
    }
    EXPECT_TRUE(Log().empty());
}

}  // namespace
