// Machine-bound map files: the signature, saving and loading through a
// stand-in save area (a temporary folder) and a stand-in buffer, and the
// texts that must not load.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runner/base/Base64.h"
#include "runner/base/MemoryManager.h"
#include "runner/function/DsSecure.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"
#include "tests/function/DsTestFixtures.h"
#include "tests/io/FileTestArea.h"

namespace {

// The allocator's peak as the usage report gives it.
int64_t UsagePeak() {
    // The three figures come back together through out parameters; the first two are read and
    // dropped.
    int64_t total = 0, freeBytes = 0, peak = 0;
    Memory_GetUsage(&total, &freeBytes, &peak);
    return peak;
}

using namespace dst;

// The save area callbacks are plain functions without a context argument, so the folder and the
// buffer they work on have to be globals. SetUp gives them fresh values for each test.
std::string g_saveFolder;
std::string g_buffer;  // one stand-in buffer, id 3
// Reads and writes share this one position. It must not pass g_buffer.size(): replace would throw,
// and the unsigned subtraction in BufferRead would wrap.
size_t g_bufferPos = 0;
constexpr int32_t kBufferId = 3;

bool ResolveInFolder(const char* name, char* path, size_t size) {
    std::string n = name;
    // Refuses the empty name, absolute names and names with two dots in a row anywhere, so "a..b"
    // is refused as well as "../x".
    if (n.empty() || n[0] == '/' || n.find("..") != std::string::npos) return false;
    // snprintf returns the length the full path needs, so a result equal to size or larger means
    // the path was cut off, and the name is refused. With size 8, a path of 7 characters fits
    // beside its terminator and one of 8 does not.
    return snprintf(path, size, "%s/%s", g_saveFolder.c_str(), name) < static_cast<int>(size);
}

int32_t WriteText(int32_t buffer, const char* text) {
    if (buffer != kBufferId) return -1;
    // Replaces from the position to the end, so old text behind the position is dropped while text
    // before it stays. The terminating zero of the text is not stored.
    g_buffer.replace(g_bufferPos, std::string::npos, text);
    g_bufferPos += strlen(text);
    return 0;
}

// Gives the whole size, whatever the position; -1 stands for an id that names no buffer.
int64_t BufferSize(int32_t buffer) { return buffer == kBufferId ? static_cast<int64_t>(g_buffer.size()) : -1; }

int64_t BufferRead(int32_t buffer, void* out, int64_t n) {
    if (buffer != kBufferId) return 0;
    // A request for more than what is left is cut down to the rest, and the returned count tells
    // the caller how much arrived. At the end of the buffer that is 0.
    int64_t left = static_cast<int64_t>(g_buffer.size() - g_bufferPos);
    if (n > left) n = left;
    memcpy(out, g_buffer.data() + g_bufferPos, static_cast<size_t>(n));
    g_bufferPos += static_cast<size_t>(n);
    return n;
}

class DsSecure : public DsFixture {
protected:
    void SetUp() override {
        DsFixture::SetUp();
        // mkdtemp writes the final name over the six X characters, so this must be a writable
        // array and not a pointer to a literal.
        char folder[] = "/tmp/ds_secure_XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        g_saveFolder = folder;
        g_buffer.clear();
        g_bufferPos = 0;
        DsSecureIo io{ResolveInFolder, WriteText, BufferSize, BufferRead};
        DsMap_SetSecureIo(&io);
    }
    void TearDown() override {
        // The callbacks are taken out before the folder goes, so nothing that runs later can save
        // into a folder that is no longer there.
        DsMap_SetSecureIo(nullptr);
        // timeout ends a hanging rm after 30 seconds and kills it 5 seconds later if needed. The
        // status is then not 0 and the check below fails instead of the run blocking.
        std::string command = "timeout -k 5 30 rm -rf '" + g_saveFolder + "'";
        EXPECT_EQ(system(command.c_str()), 0);
        DsFixture::TearDown();
    }

    // A missing file gives the empty string rather than a failure, and the test without a save
    // area relies on that.
    std::string FileText(const char* name) {
        std::ifstream in(g_saveFolder + "/" + name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void WriteFile(const char* name, const std::string& text) {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the next line loads it.
        std::ofstream(g_saveFolder + "/" + name, std::ios::binary) << text;
    }
    // A refused load still returns a reference of map type, but with index -1. Tests for refusal
    // therefore compare the index and not the kind.
    int32_t LoadId(const char* name) {
        Owned r = Call("ds_map_secure_load", {Text(name)});
        EXPECT_EQ(Value_RefType(&r.v), REF_DS_MAP);
        return Value_RefIndex(&r.v);
    }

    // A map {"name": "Zumbel", "lives": 3, "items": [1, "key"] (a marked list)}.
    Owned SampleMap() {
        Owned map = Call("ds_map_create");
        Owned items = Call("ds_list_create");
        Call("ds_list_add", {R(items), Real(1), Text("key")});
        // The quotes and the line break force the value through JSON escaping and back.
        Call("ds_map_add", {R(map), Text("name"), Text("Zumbel \"the\" hero\n")});
        Call("ds_map_add", {R(map), Text("lives"), Real(3)});
        Call("ds_map_add_list", {R(map), Text("items"), R(items)});
        return map;
    }

    void ExpectSample(int32_t id) {
        // A failed ASSERT leaves this helper only, not the test that called it.
        ASSERT_GE(id, 0);
        RValue map = Ref(REF_DS_MAP, id);
        EXPECT_EQ(Call("ds_map_find_value", {map, Text("name")}).Str(), "Zumbel \"the\" hero\n");
        EXPECT_EQ(Call("ds_map_find_value", {map, Text("lives")}).Real(), 3);
        EXPECT_TRUE(Call("ds_map_is_list", {map, Text("items")}).Real());
        Owned items = Call("ds_map_find_value", {map, Text("items")});
        EXPECT_EQ(Call("ds_list_size", {items.v}).Real(), 2);
        EXPECT_EQ(Call("ds_list_find_value", {items.v, Real(1)}).Str(), "key");
    }
};

TEST_F(DsSecure, SignatureOfAMachineIdentifier) {
    // The result depends on the identifier passed in, not on the machine running the test, so a
    // fixed text can be expected. The caller owns the returned text and releases it with
    // Memory_Free.
    char* s = DsSecure_SignatureFor("0123456789abcdef");
    EXPECT_STREQ(s, "eb760efcec005c59acb7d3cf1f6a306fe62bf85ebc96b63bfe9ae387032b532a2afdb43e4ae2fc23");
    Memory_Free(s, 0);
    char* other = DsSecure_SignatureFor("fedcba9876543210");
    char* mine = DsMap_BuildSecureSignature();
    // The length matters beyond this test: the first 80 characters of a saved file are the
    // signature and the body starts right after them.
    EXPECT_EQ(strlen(mine), 80u);
    EXPECT_STRNE(other, mine);
    EXPECT_TRUE(DsMap_CheckSecureSignature(mine));
    EXPECT_FALSE(DsMap_CheckSecureSignature(other));
    Memory_Free(other, 0);
    Memory_Free(mine, 0);
    char* odd = DsSecure_SignatureFor("\xff\xfe\xfd\xfc");  // characters that read negative
    EXPECT_EQ(strlen(odd), 80u);
    Memory_Free(odd, 0);
}

TEST_F(DsSecure, SaveAndLoadOnTheSameMachine) {
    Owned map = SampleMap();
    // The folder starts empty and ResolveInFolder merely builds a path, so the save itself has to
    // create "saves".
    EXPECT_EQ(Call("ds_map_secure_save", {R(map), Text("saves/slot1.dat")}).Real(), 0);
    std::string text = FileText("saves/slot1.dat");
    // Asserted first so that the file is known to hold more than the signature before its parts
    // are compared.
    ASSERT_GT(text.size(), 80u);
    char* signature = DsMap_BuildSecureSignature();
    EXPECT_EQ(text.substr(0, 80), signature);
    Memory_Free(signature, 0);

    int32_t id = LoadId("saves/slot1.dat");
    // Loading builds a new map. The saved one is still alive in its slot, so the two ids must
    // differ.
    EXPECT_NE(id, Value_RefIndex(&map.v));
    ExpectSample(id);
}

TEST_F(DsSecure, TextsThatMustNotLoad) {
    Owned map = SampleMap();
    Call("ds_map_secure_save", {R(map), Text("good.dat")});
    std::string good = FileText("good.dat");

    char* foreign = DsSecure_SignatureFor("a-machine-that-is-not-this-one");
    // The body is the good one, so the signature alone causes the refusal.
    WriteFile("foreign.dat", std::string(foreign) + good.substr(80));
    Memory_Free(foreign, 0);
    std::string flipped = good;
    // Picking 'b' when the character is already 'a' makes sure that the signature really changes.
    flipped[5] = flipped[5] == 'a' ? 'b' : 'a';
    WriteFile("flipped.dat", flipped);
    // 60 characters end inside the 80 of the signature.
    WriteFile("short.dat", good.substr(0, 60));
    // Here the signature is right and the body is not JSON. json_decode would wrap such text under
    // "default"; the load refuses it.
    WriteFile("garbage.dat", good.substr(0, 80) + "bm90IGpzb24AAA==");  // "not json"

    for (const char* name : {"foreign.dat", "flipped.dat", "short.dat", "garbage.dat", "missing.dat", "../escape.dat"}) {
        EXPECT_EQ(LoadId(name), -1) << name;
    }
    // The one map left is the sample. Its items are a list and are not counted here.
    EXPECT_EQ(DsMap_GetStats(nullptr, nullptr), 1);  // nothing half-built was left behind
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(DsSecure, BufferFormsRoundTrip) {
    Owned map = SampleMap();
    g_buffer = "HDR";
    g_bufferPos = 3;
    // Writing starts at position 3, behind "HDR", which has to survive.
    EXPECT_EQ(Call("ds_map_secure_save_buffer", {R(map), Real(kBufferId)}).Real(), 0);
    // WriteText answers -1 for an unknown id, and the buffer form passes the failure on to its
    // caller.
    EXPECT_EQ(Call("ds_map_secure_save_buffer", {R(map), Real(9)}).Real(), -1);
    g_buffer = g_buffer.substr(3);  // the stand-in loads from its start
    g_bufferPos = 0;
    Owned loaded = Call("ds_map_secure_load_buffer", {Real(kBufferId)});
    ExpectSample(Value_RefIndex(&loaded.v));
}

TEST_F(DsSecure, WithoutTheSaveAreaNothingIsWrittenOrLoaded) {
    DsMap_SetSecureIo(nullptr);
    Owned map = SampleMap();
    // The file form returns 0 although nothing was written, so its result does not tell whether a
    // file exists. The next line has to look at the folder itself.
    EXPECT_EQ(Call("ds_map_secure_save", {R(map), Text("x.dat")}).Real(), 0);
    EXPECT_TRUE(FileText("x.dat").empty());
    EXPECT_EQ(LoadId("x.dat"), -1);
}

TEST_F(DsSecure, NestedMapsAndSelfMarkedMapsSave) {
    Owned map = Call("ds_map_create");
    Owned inner = Call("ds_map_create");
    Call("ds_map_add", {R(inner), Text("deep"), Bool(1)});
    Call("ds_map_add_map", {R(map), Text("inner"), R(inner)});
    Call("ds_map_add_map", {R(map), Text("self"), R(map)});  // a cycle: the way back is written as null
    Call("ds_map_secure_save", {R(map), Text("nested.dat")});
    int32_t id = LoadId("nested.dat");
    ASSERT_GE(id, 0);
    Owned back = Call("ds_map_find_value", {Ref(REF_DS_MAP, id), Text("inner")});
    EXPECT_TRUE(Call("ds_map_is_map", {Ref(REF_DS_MAP, id), Text("inner")}).Real());
    // A bool comes back as a real, as json_decode reads it.
    Owned deep = Call("ds_map_find_value", {back.v, Text("deep")});
    EXPECT_EQ(deep.Kind(), VALUE_REAL);
    EXPECT_EQ(deep.Real(), 1);
    // The null written for the way back is read as undefined, so the cycle does not come back.
    EXPECT_EQ(Call("ds_map_find_value", {Ref(REF_DS_MAP, id), Text("self")}).Kind(), VALUE_UNDEFINED);
}

TEST_F(DsSecure, AFailedSaveKeepsThePreviousFile) {
    Owned map = SampleMap();
    Call("ds_map_secure_save", {R(map), Text("slot.dat")});
    const std::string previous = FileText("slot.dat");
    ASSERT_GT(previous.size(), 80u);
    // A bigger map whose write stops short: files may grow no further than
    // the previous save's size while it is written.
    Call("ds_map_add", {R(map), Text("more"), Text(std::string(4000, 'm').c_str())});
    // RLIMIT_FSIZE holds for the whole process. A write past it raises SIGXFSZ, whose default
    // action ends the process; with the signal ignored, the write fails with an error that the
    // save has to handle.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Lowers the soft limit alone. The hard limit stays, so the old value can be put back without
    // special rights.
    small.rlim_cur = previous.size();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_EQ(Call("ds_map_secure_save", {R(map), Text("slot.dat")}).Real(), 0);
    // Put back at once, before anything else in the process needs to write a larger file.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(FileText("slot.dat"), previous);
    ExpectSample(LoadId("slot.dat"));
    // Nothing is left beside it.
    std::string command = "test $(timeout -k 5 30 ls -A '" + g_saveFolder + "' | wc -l) -eq 1";
    // ls -A also counts hidden names, so a leftover temporary file beside slot.dat would make the
    // count 2.
    EXPECT_EQ(system(command.c_str()), 0);

    // A map nested deeper than its JSON text reads back is not saved at all.
    std::vector<Owned> chain;
    for (int i = 0; i < 300; ++i) chain.push_back(Call("ds_map_create"));
    // chain[0] ends up as the outermost of 300 levels, well over the 128 that can be read back.
    for (int i = 299; i > 0; --i) Call("ds_map_add_map", {R(chain[i - 1]), Text("in"), R(chain[i])});
    g_reports.clear();
    Call("ds_map_secure_save", {R(chain[0]), Text("slot.dat")});
    EXPECT_EQ(g_reports, std::vector<std::string>{"ds_map_secure_save : value nested deeper than 128 levels"});
    EXPECT_EQ(FileText("slot.dat"), previous);
    // The buffer form signals the refusal with -1. The buffer is still as empty as SetUp left it,
    // so the depth is checked before the first write.
    EXPECT_EQ(Call("ds_map_secure_save_buffer", {R(chain[0]), Real(kBufferId)}).Real(), -1);
    EXPECT_TRUE(g_buffer.empty());
}

TEST_F(DsSecure, FilesLargerThanAnyMapTextAreNotRead) {
    // A signed file of 300 MiB (sparse: it costs no disk) is refused before
    // any of it is read into memory.
    char* signature = DsMap_BuildSecureSignature();
    // The file starts with a valid signature, so the refusal below cannot come from a wrong one.
    WriteFile("huge.dat", signature);
    Memory_Free(signature, 0);
    // truncate extends the file here: 300 << 20 is 314572800 bytes, and the part behind the
    // signature reads as zeros.
    ASSERT_EQ(truncate((g_saveFolder + "/huge.dat").c_str(), off_t(300) << 20), 0);
    const int64_t peakBefore = UsagePeak();
    EXPECT_EQ(LoadId("huge.dat"), -1);
    // The load may raise the allocator's peak by less than 1 MiB, far below the size of the file.
    EXPECT_LT(UsagePeak() - peakBefore, int64_t(1) << 20);
    // Something other than a plain file neither.
    ASSERT_EQ(mkdir((g_saveFolder + "/folder.dat").c_str(), 0755), 0);
    // The name resolves and something exists there, so the refusal must come from its being a
    // folder.
    EXPECT_EQ(LoadId("folder.dat"), -1);
}

// The runner's own save area and buffer table behind the secure map files.
struct SaveAreaHolder : FileTestArea {
    // The base is itself a test fixture with a pure virtual TestBody. The empty override makes it
    // possible to create one as a local, and the using lines make its members callable from a test
    // that has another fixture.
    void TestBody() override {}
    using FileTestArea::SetUp;
    using FileTestArea::TearDown;
    using FileTestArea::save;
    using FileTestArea::root;
    using FileTestArea::ReadFile;
    using FileTestArea::Exists;
};

TEST_F(DsSecure, RunnerSaveAreaAndBuffersRoundTrip) {
    SaveAreaHolder area;
    // The framework runs SetUp for the test's own fixture alone, so this one is called by hand and
    // needs the matching TearDown at the end.
    area.SetUp();
    DsSecure_InstallRunnerIo();
    Owned map = SampleMap();

    EXPECT_EQ(Call("ds_map_secure_save", {R(map), Text("saves/slot1.dat")}).Real(), 0);
    std::string text = SaveAreaHolder::ReadFile(area.save + "/saves/slot1.dat");
    ASSERT_GT(text.size(), 80u);
    ExpectSample(LoadId("saves/slot1.dat"));
    // Names that leave the save area neither write nor load.
    Call("ds_map_secure_save", {R(map), Text("../../outside.dat")});
    EXPECT_FALSE(SaveAreaHolder::Exists(area.root + "/outside.dat"));
    EXPECT_EQ(LoadId("../../outside.dat"), -1);
    EXPECT_EQ(LoadId("missing.dat"), -1);

    // 16 bytes cannot hold even the signature, so the save depends on the buffer growing.
    int32_t buffer = Buffer_Create(16, eBuffer_Grow, 1);
    ASSERT_GE(buffer, 0);
    EXPECT_EQ(Call("ds_map_secure_save_buffer", {R(map), Real(buffer)}).Real(), 0);
    EXPECT_EQ(Call("ds_map_secure_save_buffer", {R(map), Real(buffer + 7)}).Real(), -1);
    // The save leaves the position behind the text it wrote. Loading reads from the position, so
    // it has to go back to the start.
    Buffer_GetByIndex(buffer)->position = 0;
    Owned loaded = Call("ds_map_secure_load_buffer", {Real(buffer)});
    ExpectSample(Value_RefIndex(&loaded.v));
    Buffer_Delete(buffer);

    area.TearDown();
}

// The map's JSON text is read as json_decode reads it: booleans become reals
// and text after the object is not looked at.
TEST_F(DsSecure, TheMapTextIsReadAsJsonDecodeReadsIt) {
    const std::string json = "{\"on\":true,\"off\":false} and more";
    char body[256];
    // size() + 1 encodes the terminating zero along with the text: 33 bytes become 44 characters,
    // which fit easily in body.
    ASSERT_GT(Base64_Encode(reinterpret_cast<const uint8_t*>(json.c_str()), json.size() + 1, body, sizeof body), 0);
    char* signature = DsMap_BuildSecureSignature();
    WriteFile("trailing.dat", std::string(signature) + body);
    Memory_Free(signature, 0);
    const int32_t id = LoadId("trailing.dat");
    ASSERT_GE(id, 0);
    for (const auto& [key, value] : {std::pair<const char*, double>{"on", 1}, {"off", 0}}) {
        Owned v = Call("ds_map_find_value", {Ref(REF_DS_MAP, id), Text(key)});
        EXPECT_EQ(v.Kind(), VALUE_REAL) << key;
        EXPECT_EQ(v.Real(), value) << key;
    }
}

}  // namespace
