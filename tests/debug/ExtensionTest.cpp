// Extensions: the ELF inspection that refuses what is not a shared library
// for this machine, the package records read from the "EXTN" chunk, library
// functions of every call shape defined and called through the external_*
// built-ins, and packages whose libraries load, receive the runner interface
// and answer option queries. The library is the test's own
// (tests/debug/extension), copied into the game's folder of a fresh file area.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "runner/code/Code_Call.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Script.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/debug/DLL_Functions.h"
#include "runner/debug/DLL_Inspect.h"
#include "runner/debug/Extension_Class.h"
#include "runner/debug/Extension_Interface.h"
#include "runner/debug/Extension_Main.h"
#include "runner/function/Ds.h"
#include "runner/function/DsContainers.h"
#include "runner/function/Function_Extension.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"
#include "runner/io/IniFile.h"
#include "runner/object/Instance.h"
#include "runner/object/Object_Class.h"
#include "runner/run/CodeLoad.h"
#include "runner/run/Options.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"
#include "tests/debug/ExtensionChunk.h"
#include "tests/io/FileTestArea.h"
#include "tests/run/FirstPass.h"
#include "tests/support/InProcessRunner.h"
#include "tests/support/ReportsReturn.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Pack.h"

namespace {

// ---- file inspection ----

// A 64-bit ELF header (20 bytes read) with the given fields.
std::vector<uint8_t> ElfHeader(uint8_t elfClass, uint8_t data, uint16_t type, uint16_t machine) {
    // The sixteen identification bytes: the four-byte signature, then the class at position 4 and
    // the data encoding at position 5, then a version of 1 and zeros up to position 16. A case
    // varies only the two it passes in.
    std::vector<uint8_t> h = {0x7F, 'E', 'L', 'F', elfClass, data, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const bool little = data == 1;
    // Appends a 16-bit field in the byte order the header itself declares. Machine 62 is 0x003E,
    // so it goes in as 3E 00 when data is 1 and as 00 3E otherwise.
    auto u16 = [&](uint16_t v) {
        h.push_back(uint8_t(little ? v : v >> 8));
        h.push_back(uint8_t(little ? v >> 8 : v));
    };
    // The type must go first: it belongs at position 16 and the machine at 18. The two fields
    // bring the header to its 20 bytes.
    u16(type);
    u16(machine);
    return h;
}

TEST(ExtensionInspection, HeadersThatAreNotSharedLibrariesForThisMachineAreExplained) {
    const std::vector<uint8_t> pe = {'M', 'Z', 0x90, 0};
    const std::vector<uint8_t> macho = {0xCF, 0xFA, 0xED, 0xFE};
    const std::vector<uint8_t> text = {'h', 'e', 'l', 'l'};
    // The size is the length claimed for the whole file and is independent of the header bytes
    // handed over. That lets the rows at 64 and 65 pin the size limit with the same 20 bytes. A
    // header wrong in two ways also fixes the order of the checks: class 1 with machine 3 must be
    // reported as a machine mismatch, so the class text appears only once the machine is right.
    const struct {
        std::vector<uint8_t> header;
        uint64_t size;
        const char* text;
    } cases[] = {
        {{}, 0, "The file is empty."},
        {ElfHeader(2, 1, 3, 62), 64, "The file is too small to be a valid shared library."},
        {ElfHeader(2, 1, 3, 62), 65, ""},
        {pe, 4096,
         "The file is not a valid shared library (expected the ELF signature 0x7f454c46, got 0x4d5a9000). Looks like a "
         "Windows binary (DLL)."},
        {macho, 4096,
         "The file is not a valid shared library (expected the ELF signature 0x7f454c46, got 0xcffaedfe). Looks like a "
         "Mac binary (DyLib)."},
        {text, 4096, "The file is not a valid shared library (expected the ELF signature 0x7f454c46, got 0x68656c6c)."},
        {ElfHeader(1, 1, 3, 3), 4096,
         "Machine type mismatch - library is type 3 (x86/I386), game is type 62 (x64/AMD64)."},
        {ElfHeader(2, 1, 3, 40), 4096,
         "Possible machine type mismatch - library is type 40 (ARM), game is type 62 (x64/AMD64)."},
        {ElfHeader(2, 1, 3, 999), 4096,
         "Possible machine type mismatch - library is type 999 (Unknown), game is type 62 (x64/AMD64)."},
        {ElfHeader(1, 1, 3, 62), 4096, "The library is not a 64-bit ELF file (class 1, expected 2)."},
        {ElfHeader(2, 2, 3, 62), 4096, "The library is not a little-endian ELF file (data encoding 2, expected 1)."},
        {ElfHeader(2, 1, 2, 62), 4096, "The file is not a shared library (ELF type 2, expected 3)."},
        {ElfHeader(2, 1, 1, 62), 4096, "The file is not a shared library (ELF type 1, expected 3)."},
    };
    // The expected text doubles as the label of a failing row. An accepted header has the empty
    // text, so a failure without a label points at the row with size 65. The big-endian row
    // carries its machine as 00 3E, which read little-endian would be 15872; the expected answer
    // still names the encoding and not the machine.
    for (const auto& c : cases) {
        EXPECT_EQ(DLL_InspectHeader(c.header.data(), c.header.size(), c.size), c.text) << c.text;
    }
}

TEST(ExtensionInspection, FilesOnDiskAreInspectedInPlace) {
    // The answer is the explanation itself, so the empty string in the last check means that the
    // file was accepted.
    EXPECT_EQ(DLL_InspectFile("/nonexistent/lib.so"), "File doesn't exist.");
    EXPECT_EQ(DLL_InspectFile("/tmp"), "Path points to a directory, not a file.");
    EXPECT_EQ(DLL_InspectFile(KW_TEST_EXTENSION), "");
}

// ---- the runner interface ----

class RunnerInterface : public ::testing::Test {
protected:
    // Starts as nulls, so an entry the fill leaves out is still null when the first test walks the
    // table.
    void* table[kRunnerInterfaceEntries] = {};
    void SetUp() override {
        BuiltinVar_InitTable();
        // The global object is shared by the whole process and may exist from an earlier test, so
        // it is created only when there is none.
        if (g_GlobalObject == nullptr) GC_CreateGlobals(0);
        // The table is filled afresh for each test, after the built-in variables and the global
        // object exist.
        ExtensionInterface_Fill(table);
        Error_ClearLast();
    }
    // Buffers and data structures live in global tables and outlast the fixture. Tests here leave
    // their ids undeleted and rely on this clean-up.
    void TearDown() override {
        Buffer_DeleteAll();
        DataStructures_FreeAll();
    }
    template <class F>
    F Entry(int i) const {
        // Nothing checks F against the function stored at that index. A signature that differs
        // from the real one compiles and then fails in the call, so each use has to spell out
        // parameters and result exactly.
        return reinterpret_cast<F>(table[i]);
    }
};

TEST_F(RunnerInterface, EntriesConvertValuesAsExtensionsExpect) {
    for (void* entry : table) EXPECT_NE(entry, nullptr);
    EXPECT_EQ(table[31], reinterpret_cast<void*>(&Script_Perform));
    // Extensions hash values with the runtime's own 32-bit hash.
    EXPECT_EQ(table[22], reinterpret_cast<void*>(&Value_Hash32));
    EXPECT_EQ(table[99], reinterpret_cast<void*>(&Extension_GetVersionText));

    // A text is read as hexadecimal digits, so "ff" gives 255, while a 32-bit integer keeps its
    // sign.
    auto toPointer = Entry<int64_t (*)(const RValue*)>(19);
    RValue hex;
    Value_InitString(&hex, "ff");
    EXPECT_EQ(toPointer(&hex), 255);
    Value_Free(&hex);
    RValue minusOne{};
    minusOne.kind = VALUE_INT32;
    // The wide field is cleared before the narrow one is set, so a conversion that took i64 for
    // this kind would not answer -1. The order matters wherever the two fields share storage,
    // since clearing last would wipe the value.
    minusOne.i64 = 0;
    minusOne.i32 = -1;
    EXPECT_EQ(toPointer(&minusOne), -1);
    RValue undefined;
    Value_InitUndefined(&undefined);
    EXPECT_EQ(Entry<uint32_t (*)(const RValue*)>(22)(&undefined), 1u);
    EXPECT_EQ(Entry<int32_t (*)(const RValue*)>(98)(&undefined), -1);

    // Three bytes encode to four characters and a closing zero, five bytes in all, yet a room of 7
    // is refused and 8 is taken. The limit is therefore not the exact encoded length, and a caller
    // has to leave some spare room. A refusal leaves the text empty.
    auto encode = Entry<bool (*)(const uint8_t*, int32_t, char*, int32_t)>(65);
    char text[8] = {};
    EXPECT_FALSE(encode(reinterpret_cast<const uint8_t*>("abc"), 3, text, 7));
    EXPECT_STREQ(text, "");
    EXPECT_TRUE(encode(reinterpret_cast<const uint8_t*>("abc"), 3, text, 8));
    EXPECT_STREQ(text, "YWJj");
}

TEST_F(RunnerInterface, BufferAndMapEntriesCheckTheIdsTheyAreGiven) {
    auto content = Entry<bool (*)(int32_t, void**, int32_t*)>(51);
    auto write = Entry<int32_t (*)(int32_t, int32_t, const void*, int32_t, bool, bool)>(52);
    // Both outputs start with values the entry would not give for an empty buffer, so the null and
    // the 0 checked below must have been written by the call.
    void* block = reinterpret_cast<void*>(1);
    int32_t size = -1;
    EXPECT_FALSE(content(12345, &block, &size));
    EXPECT_EQ(write(12345, 0, "abcd", 4, false, false), -1);
    // The 16 is capacity, not content: a buffer nothing has been written to answers a null block
    // and size 0, and still counts as a success.
    const int32_t id = Buffer_Create(16, eBuffer_Grow, 1);
    ASSERT_TRUE(content(id, &block, &size));
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(size, 0);
    // Four bytes written at offset 2 make the content end at 2 + 4 = 6, which is the size expected
    // next. The text is then looked for 2 bytes into the block.
    EXPECT_EQ(write(id, 2, "abcd", 4, true, false), 4);
    ASSERT_TRUE(content(id, &block, &size));
    ASSERT_EQ(size, 6);
    EXPECT_EQ(std::string(static_cast<char*>(block) + 2, 4), "abcd");
    // The block obtained from the content entry is handed back through entry 6 once it has been
    // read.
    Entry<void (*)(void*)>(6)(block);
    // A fixed buffer takes what fits and says how much that was.
    const int32_t fixed = Buffer_Create(4, eBuffer_Fixed, 1);
    // Four bytes of room less the offset of 1 leaves 3, so 3 of the 6 bytes are taken. The unknown
    // buffer above answers -1 instead, which keeps failure apart from a short write.
    EXPECT_EQ(write(fixed, 1, "abcdef", 6, false, false), 3);

    // Maps an extension names by a wrong id are left alone, never written.
    EXPECT_FALSE(Entry<bool (*)(int32_t, const char*, const char*)>(49)(777, "k", "v"));
    EXPECT_FALSE(Entry<bool (*)(int32_t, const char*, int64_t)>(50)(777, "k", 5));
    EXPECT_FALSE(Entry<bool (*)(int32_t, const char*, double)>(48)(777, "k", 5));
    // From here the same entries get the id of a real map, so the refusals above are shown to come
    // from the id and not from the arguments.
    const int32_t map = DsMap_CreateFromPairs(0);
    EXPECT_TRUE(Entry<bool (*)(int32_t, const char*, const char*)>(49)(map, "k", "v"));
    // The adds answer whether the entry was added: a key already there keeps
    // its value and answers false.
    auto addReal = Entry<bool (*)(int32_t, const char*, double)>(48);
    EXPECT_TRUE(addReal(map, "n", 1));
    EXPECT_FALSE(addReal(map, "n", 2));
    EXPECT_FALSE(Entry<bool (*)(int32_t, const char*, const char*)>(49)(map, "k", "w"));
    CDS_Map* m = DsMap_GetById(map);
    ASSERT_NE(m, nullptr);
    RValue key;
    Value_InitString(&key, "n");
    // The entry found belongs to the map and not to the key used for the search, so the key can be
    // freed before the entry is read.
    const DsMapEntry* entry = m->Find(&key);
    Value_Free(&key);
    ASSERT_NE(entry, nullptr);
    // The second add asked for 2, so a 1 here proves that the refused add changed nothing.
    EXPECT_EQ(entry->value.real, 1);

    // The add-list and clear entries report a map id that names no map.
    const int32_t list = DsList_CreateId();
    int32_t highest = 0, slots = 0;
    // The message quotes the current number of map slots, which depends on what earlier tests
    // created. It is read from the runtime so that the expected text holds in any test order.
    DsMap_GetStats(&highest, &slots);
    const std::string bad =
        "Unknown Function argument 1 invalid reference to (ds_map) - requested 777 max is " + std::to_string(slots);
    Error_ClearLast();
    Entry<void (*)(int32_t, const char*, int32_t)>(57)(777, "l", list);
    EXPECT_EQ(Error_LastText(), bad);
    // Both entries report the very same text. Without clearing in between, the second check would
    // pass on the first entry's report.
    Error_ClearLast();
    Entry<void (*)(int32_t)>(59)(777);
    EXPECT_EQ(Error_LastText(), bad);
    // With a valid id the list is added under "l" and the map is then cleared. Clearing empties
    // the map without destroying it, so the pointer taken earlier can still be asked for its size.
    Entry<void (*)(int32_t, const char*, int32_t)>(57)(map, "l", list);
    Entry<void (*)(int32_t)>(59)(map);
    EXPECT_EQ(m->Size(), 0);
}

TEST_F(RunnerInterface, StructMemberNamesFillAtMostTheRoomGiven) {
    RValue s;
    Value_InitUndefined(&s);
    // Entry 75 turns the undefined value into an empty struct in place, and entry 77 adds a real
    // member to it.
    Entry<void (*)(RValue*)>(75)(&s);
    ASSERT_EQ(Value_Kind(&s), uint32_t(VALUE_OBJECT));
    for (const char* name : {"a", "b", "c", "d", "e"}) Entry<RValue* (*)(RValue*, const char*, double)>(77)(&s, name, 1);
    const char* names[5] = {};
    // The count goes in as the room available and comes out as the number of names written. With
    // room for 2 of 5 members the return value is still 5, so a caller can learn the size it
    // needs. The array has five places so that a write past the second one would show as a
    // non-null name.
    int32_t count = 2;
    EXPECT_EQ(Entry<int32_t (*)(RValue*, const char**, int32_t*)>(92)(&s, names, &count), 5);
    EXPECT_EQ(count, 2);
    EXPECT_NE(names[1], nullptr);
    EXPECT_EQ(names[2], nullptr);
    EXPECT_EQ(Value_ToReal(Entry<RValue* (*)(RValue*, const char*)>(91)(&s, "c")), 1);
    // A member the struct lacks is answered with a null pointer rather than an undefined value, so
    // callers must test the pointer before reading through it.
    EXPECT_EQ(Entry<RValue* (*)(RValue*, const char*)>(91)(&s, "z"), nullptr);
    Value_Free(&s);
}

TEST_F(RunnerInterface, ArgStructAnswersTheArgumentValueOrReportsTheKind) {
    // One value of each sort: a number, a struct made in place, and a text. Only the middle one is
    // acceptable to entry 93.
    RValue args[3];
    Value_InitReal(&args[0], 4);
    Value_InitUndefined(&args[1]);
    Entry<void (*)(RValue*)>(75)(&args[1]);
    Entry<RValue* (*)(RValue*, const char*, double)>(77)(&args[1], "hp", 7);
    Value_InitString(&args[2], "text");
    auto argStruct = Entry<const RValue* (*)(const RValue*, int)>(93);

    // The extension reads the value it is given: a struct value whose member
    // it can look up with entry 91.
    const int reports = Error_ReportCount();
    const RValue* value = argStruct(args, 1);
    // The answer is the address of the caller's own argument, not of a copy, so it is valid only
    // as long as the argument array is.
    ASSERT_EQ(value, &args[1]);
    EXPECT_EQ(Value_Kind(value), uint32_t(VALUE_OBJECT));
    EXPECT_EQ(Value_ToReal(Entry<RValue* (*)(const RValue*, const char*)>(91)(value, "hp")), 7);
    EXPECT_EQ(Error_ReportCount(), reports);

    // The index counts from 0 while the message counts from 1, so index 2 is reported as argument
    // 3.
    const struct {
        int index;
        const char* text;
    } refused[] = {
        {0, "Unknown Function argument 1 incorrect type (number) expecting a struct (object)"},
        {2, "Unknown Function argument 3 incorrect type (string) expecting a struct (object)"},
    };
    for (const auto& c : refused) {
        // The last error is cleared for each row, so that a text left by the row before cannot
        // satisfy the check.
        Error_ClearLast();
        EXPECT_EQ(argStruct(args, c.index), nullptr);
        EXPECT_STREQ(Error_LastText(), c.text);
    }
    for (RValue& v : args) Value_Free(&v);
}

// ---- package records ----

class ExtensionRecords : public ::testing::Test {
protected:
    // The package records are global, so they are dropped after each test to keep ids and names
    // from reaching the next one.
    void TearDown() override { Extension_Reset(); }

    static bool Load(const std::vector<uint8_t>& chunk) {
        // The same bytes serve as the chunk and as the package around it. This works because the
        // chunks here are built with base 0, where an absolute offset equals the position in the
        // body.
        return Extension_LoadChunk(chunk.data(), chunk.size(), chunk.data(), uint32_t(chunk.size()));
    }
};

TEST_F(ExtensionRecords, AnEmptyChunkGivesNoPackages) {
    // With no packages the chunk is just the four bytes of a zero count, and loading it succeeds.
    ASSERT_TRUE(Load(extchunk::Chunk({})));
    EXPECT_TRUE(Extension_Packages.empty());
    EXPECT_EQ(Extension_FindPackage("Services"), -1);
    EXPECT_EQ(Extension_FindFunctionId("add"), -1);
    RValue value;
    // The value starts as a real so that finding it undefined afterwards proves the query wrote
    // its answer even with no package to ask.
    Value_InitReal(&value, 5);
    Extension_GetOptionValue(&value, "Services", "key");
    EXPECT_EQ(Value_Kind(&value), uint32_t(VALUE_UNDEFINED));
}

TEST_F(ExtensionRecords, RecordsKeepWhatTheChunkSays) {
    // Twenty arguments go beyond the sixteen whose kinds a function record keeps. The checks below
    // expect the full count of 20, the stored kind at index 15, and the real kind as the answer
    // from index 16 on.
    std::vector<uint32_t> twenty(20, 1);
    extchunk::Package first{"Services"};
    // "shared" is declared three times, with id 4 here, id 9 in the next file and id 12 in a later
    // package. The id a lookup returns therefore tells which declaration won.
    first.files = {{"a.so", "start", "stop", {{"shared", 4, 2, "a_shared", {}}, {"wide", 5, 1, "a_wide", twenty}}},
                   {"b.so", nullptr, nullptr, {{"shared", 9, 2, "b_shared", {2}}, {"Case", 6, 2, "b_case", {}}}}};
    // "token" appears twice with different values to show that the first one is found. "on" and
    // "lower" differ only in the case of the decoded word, which decides between 1 and 0.
    first.options = {{"token", "YWJj", 2},  {"token", "ZGVm", 2},     {"tenth", "MC4x", 1},
                     {"big", "MTY3NzcyMTc=", 1}, {"answer", "NDI=", 1}, {"on", "VHJ1ZQ==", 0},
                     {"lower", "dHJ1ZQ==", 0}};
    extchunk::Package absent{"Gone"};
    // Its place in the offset table stays but holds 0. The loaded list must keep a null there, so
    // that the packages after it keep their index.
    absent.absent = true;
    extchunk::Package second{"Services"};
    second.version = "2.0.0";
    second.files = {{"c.so", nullptr, nullptr, {{"shared", 12, 2, "c_shared", {}}}}};
    // The vector handed over is a temporary that is gone when this statement ends. The reads below
    // are valid only as long as the records do not point into the chunk.
    ASSERT_TRUE(Load(extchunk::Chunk({first, absent, second})));

    ASSERT_EQ(Extension_Packages.size(), 3u);
    EXPECT_EQ(Extension_Packages[1], nullptr);
    const CExtensionPackage* p = Extension_Packages[0].get();
    EXPECT_STREQ(p->GetKey(), "pkg");
    ASSERT_EQ(p->GetFileCount(), 2);
    EXPECT_STREQ(p->GetFile(0)->GetInitFunction(), "start");
    EXPECT_STREQ(p->GetFile(0)->GetFinalFunction(), "stop");
    EXPECT_EQ(p->GetFile(1)->GetInitFunction(), nullptr);
    const CExtensionFunction* wide = p->GetFile(0)->GetFunction(1);
    EXPECT_EQ(wide->GetArgCount(), 20);
    EXPECT_EQ(wide->GetArgKind(15), 1);
    EXPECT_EQ(wide->GetArgKind(16), kExtensionValueReal);
    EXPECT_EQ(wide->GetReturnKind(), kExtensionValueString);
    EXPECT_STREQ(wide->GetExternalName(), "a_wide");
    // The earlier file, the earlier package, the exact name.
    EXPECT_EQ(p->FindFunction("shared")->GetId(), 4);
    EXPECT_EQ(Extension_FindFunctionId("shared"), 4);
    EXPECT_EQ(Extension_FindFunctionId("case"), -1);
    EXPECT_EQ(Extension_FindFunctionId("Case"), 6);
    EXPECT_EQ(Extension_FindPackage("Services"), 0);
    EXPECT_EQ(Extension_FindPackage("services"), -1);
    EXPECT_EQ(Extension_FindPackage("Gone"), -1);
    EXPECT_STREQ(p->FindOption("token")->GetValue(), "YWJj");
    EXPECT_STREQ(Extension_GetVersionText("Services"), "1.0.0");
    // Answered texts stay valid for the run, kept once however often asked.
    EXPECT_EQ(Extension_GetVersionText("Services"), Extension_GetVersionText("Services"));
    EXPECT_STREQ(Extension_GetOptionText("Services", "token"), "abc");
    // Reals read as 32-bit floats and widened, with the runtime's text form;
    // booleans only for "True"; names compared with their case.
    struct Case {
        // Each option is asked for both as a real and as a text. For a missing option the two
        // differ: the real is 0 and the text is "undefined", so only the text tells a missing
        // option from one whose value is 0.
        const char* option;
        double real;
        const char* text;
    };
    // "big" holds 16777217, which is 2^24 + 1 and the first whole number a 32-bit float cannot
    // hold; it rounds to 16777216. "tenth" is compared with 0.1f widened, because the double 0.1
    // is a different number. "Token" fails only by its capital letter.
    const Case cases[] = {{"tenth", double(0.1f), "0.10"}, {"big", 16777216, "16777216"}, {"answer", 42, "42"},
                          {"on", 1, "1"},                  {"lower", 0, "0"},           {"Token", 0, "undefined"},
                          {"none", 0, "undefined"}};
    for (const Case& c : cases) {
        EXPECT_EQ(Extension_GetOptionReal("Services", c.option), c.real) << c.option;
        EXPECT_STREQ(Extension_GetOptionText("Services", c.option), c.text) << c.option;
    }
    EXPECT_STREQ(Extension_GetVersionText("services"), "undefined");
}

TEST_F(ExtensionRecords, ChunksThatPointOutsideThePackageAreRefused) {
    extchunk::Package p{"Services"};
    p.files = {{"a.so", nullptr, nullptr, {{"f", 1, 2, "f", {2, 2}}}}};
    p.options = {{"o", "YQ==", 2}};
    const std::vector<uint8_t> good = extchunk::Chunk({p});
    // The untouched chunk is loaded first, so the refusals that follow can only come from the
    // bytes changed.
    ASSERT_TRUE(Load(good));
    struct Breakage {
        const char* what;
        size_t at;       // byte position to overwrite (from the end when negative is asked)
        uint32_t value;
    };
    const uint32_t size = uint32_t(good.size());
    // Reads a value back in the order Writer::U32 wrote it, lowest byte first.
    auto u32 = [&](size_t at) {
        return uint32_t(good[at]) | uint32_t(good[at + 1]) << 8 | uint32_t(good[at + 2]) << 16 |
               uint32_t(good[at + 3]) << 24;
    };
    // Position 0 of the body is the package count, so position 4 holds the offset of the first
    // package record. In that record the key is at +0, the file list at +16 and the option list at
    // +20.
    const uint32_t package = u32(4);
    // The bounds are probed at different distances. The key offset equal to the size is the first
    // byte outside. The option list at size - 2 starts inside, but its four-byte count would run
    // two bytes over the end.
    const Breakage cases[] = {
        {"package count beyond the chunk", 0, 1000},
        {"package offset beyond the package", 4, size + 100},
        {"key text beyond the package", package, size},
        {"file list beyond the package", package + 16, 0xFFFFFFF0u},
        {"option list beyond the package", package + 20, size - 2},
    };
    for (const Breakage& c : cases) {
        std::vector<uint8_t> broken = good;
        for (int i = 0; i < 4; ++i) broken[c.at + i] = uint8_t(c.value >> (8 * i));
        EXPECT_FALSE(Load(broken)) << c.what;
        // The good chunk was loaded before the first row, so an empty list here also shows that a
        // refused load drops the packages that were there before.
        EXPECT_TRUE(Extension_Packages.empty()) << c.what;
    }
    // A text without its terminating zero at the end of the package.
    std::vector<uint8_t> unterminated = good;
    unterminated.back() = 'x';
    const uint32_t lastText = size - 2;
    for (int i = 0; i < 4; ++i) unterminated[package + 4 + i] = uint8_t(lastText >> (8 * i));
    EXPECT_FALSE(Load(unterminated));
}

// ---- libraries ----

// A routine's result, freed with the holder.
struct Result {
    // Starts undefined so that a routine can replace it at once and the destructor can free it
    // even if no routine ever ran.
    RValue v;
    Result() { Value_InitUndefined(&v); }
    // Copying is ruled out because the destructor frees the value; two holders of one text would
    // both release it.
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    ~Result() { Value_Free(&v); }
    double Real() const { return Value_ToReal(&v); }
    bool IsText() const { return Value_Kind(&v) == VALUE_STRING; }
    // A result of the wrong kind becomes a recognisable text instead of being read as a string, so
    // a failed comparison shows what went wrong.
    std::string Text() const { return IsText() ? Value_GetText(&v) : "<not a string>"; }
};

// The shape of a built-in routine: the result, two object pointers that are null in these tests,
// the number of arguments, and the arguments as one array.
typedef void (*Routine)(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue*);

void RunRoutine(Routine routine, const std::vector<Val>& args, Result* result) {
    std::vector<RValue> values;
    for (const Val& a : args) {
        // The routine wants plain values side by side, so each argument is copied into an array of
        // its own. The copies are freed after the call, and the caller's values stay usable.
        values.push_back(RValue{});
        Value_CopyInto(&values.back(), &a.v);
    }
    routine(&result->v, nullptr, nullptr, int(values.size()), values.data());
    for (RValue& v : values) Value_Free(&v);
}

// external_define(dll, name, 0, result kind, count, kinds...): the slot.
double Define(const char* dll, const char* name, int resultKind, const std::vector<int>& kinds) {
    // The kinds follow their own count. A function taking two numbers and giving one is sent as
    // the library, the name, 0, 0, 2, 0, 0: seven values.
    std::vector<Val> args = {Val(dll), Val(name), Val(0.0), Val(double(resultKind)), Val(double(kinds.size()))};
    for (int k : kinds) args.push_back(Val(double(k)));
    // The slot comes back as a real because the built-in answers a script value. A failed
    // definition gives -1, which the tests check with a comparison against 0 or -1.
    Result slot;
    RunRoutine(F_ExternalDefine, args, &slot);
    return slot.Real();
}

// external_call(slot, args...).
void CallSlot(double slot, const std::vector<Val>& args, Result* result) {
    std::vector<Val> all;
    // The slot goes in front of the arguments, hence one more place than the caller passed.
    all.reserve(args.size() + 1);
    all.emplace_back(slot);
    for (const Val& a : args) all.push_back(a);
    RunRoutine(F_ExternalCall, all, result);
}

class ExtensionLibraries : public FileTestArea {
protected:
    std::unique_ptr<ConsoleCapture> console;
    std::string library;  // the copy in the game's folder

    void SetUp() override {
        FileTestArea::SetUp();
        // The copy keeps a plain file name, so tests can define functions by "test_extension.so"
        // and have it found in the game's folder.
        library = bundle + "/test_extension.so";
        std::filesystem::copy_file(KW_TEST_EXTENSION, library);
        console = std::make_unique<ConsoleCapture>();
        Error_ClearLast();
    }
    // Undoes state that is global to the process. The flag that turns calls off would otherwise
    // silence the libraries of later tests, and the name lookup and the dispatcher would go on
    // serving packages that have been reset.
    void TearDown() override {
        console.reset();
        DLL_CallsDisabled = false;
        Extension_Reset();
        Function_SetExtensionLookup(nullptr);
        Extension_SetDispatcher(nullptr);
        FileTestArea::TearDown();
    }

    double RealOf(const char* name, const std::vector<int>& kinds, const std::vector<Val>& args) {
        // Defines the function on every use, with a real result. For a function already known this
        // returns its existing slot, but it is not without effect for one that is called when
        // defined.
        const double slot = Define("test_extension.so", name, 0, kinds);
        Result r;
        CallSlot(slot, args, &r);
        return r.Real();
    }
};

TEST_F(ExtensionLibraries, FunctionsOfEveryCallShapeTakeNumbersAndTexts) {
    // Kinds here are those of external_define, 0 for a number and 1 for a text. The package
    // records further down use 2 for a number and 1 for a text, so the lists cannot be exchanged.
    // The sums fit weighting by position: 1+2+3+4+5+2*6 is 27 and 1 to 16 add up to 136, so
    // arguments passed in the wrong order or left out would change the result.
    const struct {
        const char* name;
        int resultKind;
        std::vector<int> kinds;
        std::vector<Val> args;
        double real;       // for a real result
        const char* text;  // for a text result
    } cases[] = {
        {"ext_zero", 0, {}, {}, 7, nullptr},
        {"ext_add", 0, {0, 0}, {Val(2.5), Val(4.0)}, 6.5, nullptr},
        {"ext_mixed", 0, {0, 1, 0}, {Val(1.0), Val("four"), Val(10.0)}, 41, nullptr},
        {"ext_describe", 1, {1, 0}, {Val("x"), Val(1.5)}, 0, "x=1.5"},
        {"ext_concat4", 1, {1, 1, 1, 1}, {Val("a"), Val("b"), Val("c"), Val("d")}, 0, "a|b|c|d"},
        {"ext_null_text", 1, {}, {}, 0, ""},
        {"ext_sum6", 0, {0, 0, 0, 0, 0, 0}, {Val(1.0), Val(1.0), Val(1.0), Val(1.0), Val(1.0), Val(2.0)}, 27, nullptr},
        {"ext_sum16", 0, std::vector<int>(16, 0), std::vector<Val>(16, Val(1.0)), 136, nullptr},
        // A number where a text is expected arrives as a null pointer; a text
        // where a number is expected as 0.
        {"ext_mixed", 0, {0, 1, 0}, {Val(1.0), Val(3.0), Val(10.0)}, -1, nullptr},
        {"ext_add", 0, {0, 0}, {Val("12"), Val(4.0)}, 4, nullptr},
    };
    for (const auto& c : cases) {
        const double slot = Define("test_extension.so", c.name, c.resultKind, c.kinds);
        // A failed definition ends the test here with the captured console, since calling slot -1
        // would only hide the reason.
        ASSERT_GE(slot, 0) << c.name << console->text;
        Result r;
        CallSlot(slot, c.args, &r);
        if (c.text != nullptr) {
            ASSERT_TRUE(r.IsText()) << c.name;
            EXPECT_EQ(r.Text(), c.text) << c.name;
        } else {
            EXPECT_EQ(r.Real(), c.real) << c.name;
        }
    }
    // Covers all rows together: neither the null text result nor the two arguments of the wrong
    // kind may report an error.
    EXPECT_EQ(LastError(), "");
}

TEST_F(ExtensionLibraries, DefinitionsAreReusedAndCallsMustMatchThem) {
    const double first = Define("test_extension.so", "ext_add", 0, {0, 0});
    const double again = Define("test_extension.so", "ext_add", 1, {0, 0});
    // The library and the function decide the slot; the different result kind does not make a new
    // one.
    EXPECT_EQ(first, again);
    // The result kind is the latest definition's: a text function first
    // defined as giving a number gives its text once defined again.
    const double describe = Define("test_extension.so", "ext_describe", 0, {1, 0});
    EXPECT_EQ(Define("test_extension.so", "ext_describe", 1, {1, 0}), describe);
    Result described;
    CallSlot(describe, {Val("y"), Val(2.0)}, &described);
    ASSERT_TRUE(described.IsText());
    EXPECT_EQ(described.Text(), "y=2");
    // The second definition above left ext_add marked as giving a text. It is set back to a number
    // before its slot is called again.
    Define("test_extension.so", "ext_add", 0, {0, 0});
    Result fewer;
    // One argument for a function defined with two: the call answers 0. A slot of -1 answers -1
    // instead, so the two refusals can be told apart.
    CallSlot(first, {Val(1.0)}, &fewer);
    EXPECT_EQ(fewer.Real(), 0);
    Result negative;
    CallSlot(-1, {}, &negative);
    EXPECT_EQ(negative.Real(), -1);

    // A text the result held before the call is released, not lost.
    RValue kept;
    // Two values share one string, so its count is 2. The call must let go of the one in the
    // result before writing its number there, which brings the count back to 1. Passing no
    // arguments to the two-argument function is enough, because even a refused call has to release
    // the old result.
    Value_InitString(&kept, "held");
    RValue result;
    Value_CopyInto(&result, &kept);
    ASSERT_EQ(kept.str->refCount, 2);
    Extension_CallFunction(nullptr, nullptr, int32_t(first), 0, nullptr, &result);
    EXPECT_EQ(Value_Kind(&result), uint32_t(VALUE_REAL));
    EXPECT_EQ(kept.str->refCount, 1);
    Value_Free(&kept);

    // A "RegisterCallbacks" function is called each time it is defined.
    Define("test_extension.so", "ext_RegisterCallbacks", 0, {});
    // Both definitions share one slot, so the count of 2 read below can come only from the
    // definitions themselves; the test never calls the slot.
    Define("test_extension.so", "ext_RegisterCallbacks", 0, {});
    EXPECT_EQ(RealOf("ext_registered", {}, {}), 2);
}

TEST_F(ExtensionLibraries, BuiltinSignatureFunctionsGetTheValuesAndRunUnderExt) {
    // Defined with no arguments, yet called with three below. A function of this signature gets
    // the values and their count directly, so the declared count does not limit it.
    const double builtin = Define("test_extension.so", "ext_builtin", 0, {});
    ASSERT_GE(builtin, 0) << console->text;
    Result r;
    CallSlot(builtin, {Val(5.0), Val(1.0), Val(1.0)}, &r);
    // The results fit ten times the number of arguments plus the first one: 3 * 10 + 5 is 35 here,
    // and 1 * 10 + 2 is 12 further down.
    EXPECT_EQ(r.Real(), 35);

    DLL_CallsDisabled = true;  // "-ext"
    // Outside this mode ext_zero gives 7, so the 0 shows that the function was not called although
    // its definition still goes through.
    EXPECT_EQ(RealOf("ext_zero", {}, {}), 0);
    Result still;
    CallSlot(builtin, {Val(2.0)}, &still);
    EXPECT_EQ(still.Real(), 12);
}

TEST_F(ExtensionLibraries, AFreedLibraryAnswersZero) {
    const double slot = Define("test_extension.so", "ext_zero", 0, {});
    // The definition inside RealOf leads to the slot above, and the 7 proves that it worked before
    // the library was freed.
    EXPECT_EQ(RealOf("ext_zero", {}, {}), 7);
    Result none;
    RunRoutine(F_ExternalFree, {Val("test_extension.so")}, &none);
    Result after;
    CallSlot(slot, {}, &after);
    EXPECT_EQ(after.Real(), 0);
    // The definition finds its old slot again but does not bring the function back: the call below
    // still answers 0. Freeing a library is final for the slots that were bound to it.
    EXPECT_EQ(Define("test_extension.so", "ext_zero", 0, {}), slot);
    Result redefined;
    CallSlot(slot, {}, &redefined);
    EXPECT_EQ(redefined.Real(), 0);
}

TEST_F(ExtensionLibraries, MissingLibrariesAndFunctionsAreReported) {
    // A file that is not found is named in the message as the script wrote it. One that is found
    // but refused is named by its full path, as the Windows library in the next test shows.
    EXPECT_EQ(Define("missing.so", "ext_zero", 0, {}), -1);
    EXPECT_TRUE(console->Has("LoadLibraryW(\"missing.so\") failed with error code")) << console->text;
    EXPECT_TRUE(console->Has(". File doesn't exist.\n")) << console->text;
    EXPECT_EQ(LastError(), "Error defining an external function.");

    // The same error text is expected once more, so the first one has to go before the second
    // failure.
    Error_ClearLast();
    EXPECT_EQ(Define("test_extension.so", "ext_nothing", 0, {0, 1}), -1);
    EXPECT_TRUE(console->Has("Could not find function \"ext_nothing\" in \"" + library +
                             "\" with argument types [0, 1].\n"))
        << console->text;
    EXPECT_EQ(LastError(), "Error defining an external function.");
}

TEST_F(ExtensionLibraries, FilesThatAreNotSharedLibrariesForThisMachineAreRefusedBeforeLoading) {
    // A Windows library, and a copy of the test library marked for ARM.
    WriteFile(bundle + "/windows.dll", std::string("MZ") + std::string(200, '\0'));
    // Positions 18 and 19 are the machine field, stored lowest byte first. Writing 40 and 0
    // changes the machine and leaves the rest of the library intact, so the refusal can only be
    // about that field.
    std::string arm = ReadFile(library);
    arm[18] = 40;
    arm[19] = 0;
    WriteFile(bundle + "/arm.so", arm);
    EXPECT_EQ(Define("windows.dll", "ext_zero", 0, {}), -1);
    // The file is 202 bytes long, above the size limit, so the inspection gets as far as the
    // signature. Its first four bytes are 4D 5A 00 00, the value quoted in the message.
    EXPECT_TRUE(console->Has("LoadLibraryW(\"" + bundle + "/windows.dll\") failed with error code 8 (\"Exec format error\")"
                             ". The file is not a valid shared library (expected the ELF signature 0x7f454c46, "
                             "got 0x4d5a0000). Looks like a Windows binary (DLL).\n"))
        << console->text;
    EXPECT_EQ(Define("arm.so", "ext_zero", 0, {}), -1);
    EXPECT_TRUE(console->Has("(\"Exec format error\"). Possible machine type mismatch - library is type 40 (ARM), "
                             "game is type 62 (x64/AMD64).\n"))
        << console->text;
}

TEST_F(ExtensionLibraries, ASecondFailedLoadOfTheSamePathReusesTheFirstInspection) {
    const std::string path = bundle + "/plugin.so";
    const std::string windows = std::string("MZ") + std::string(200, '\0');
    const std::string windowsText = "Looks like a Windows binary (DLL).\n";
    WriteFile(path, windows);
    EXPECT_EQ(Define("plugin.so", "ext_zero", 0, {}), -1);
    ASSERT_TRUE(console->Has(windowsText)) << console->text;

    // The same file, its bytes changed in place behind the loader's back (its
    // size and modification time kept): the second failure is explained from
    // the first inspection, without reading the file again.
    struct stat before {};
    // The times are taken before the rewrite so that they can be put back afterwards.
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    {
        // Opening for both reading and writing keeps the content, so the file stays 202 bytes
        // long. Opening for writing alone would cut it to nothing.
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        // The literal is split because E is a hexadecimal digit: in one piece, the escape would
        // swallow it. With this signature a fresh inspection could no longer speak of a Windows
        // binary.
        f.write("\x7f" "ELF", 4);
    }
    // The stream is closed by the end of its block before the times are restored; bytes written
    // out later would move the modification time again.
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    // The first failure printed the same text, so the console is emptied to make the next check
    // see only the second one.
    console->text.clear();
    EXPECT_EQ(Define("plugin.so", "ext_zero", 0, {}), -1);
    EXPECT_TRUE(console->Has(windowsText)) << console->text;

    // A library put in its place is a new file: it is inspected and loads.
    std::filesystem::remove(path);
    // The old file had to be removed first, because this form of copy_file fails when the target
    // exists.
    std::filesystem::copy_file(KW_TEST_EXTENSION, path);
    console->text.clear();
    const double slot = Define("plugin.so", "ext_zero", 0, {});
    EXPECT_GE(slot, 0) << console->text;
    Result r;
    CallSlot(slot, {}, &r);
    EXPECT_EQ(r.Real(), 7);
}

TEST_F(ExtensionLibraries, PathsOutsideTheGamesFoldersAreNotLoaded) {
    const std::string outside = root + "/outside";
    std::filesystem::create_directories(outside);
    // The file outside is a working library, so it is refused for where it lies and not for what
    // it holds. Both an absolute path and one climbing out of the game's folder are tried.
    std::filesystem::copy_file(KW_TEST_EXTENSION, outside + "/test_extension.so");
    EXPECT_EQ(Define((outside + "/test_extension.so").c_str(), "ext_zero", 0, {}), -1);
    EXPECT_EQ(Define("../outside/test_extension.so", "ext_zero", 0, {}), -1);
    EXPECT_TRUE(console->Has("the path lies outside the game's folders")) << console->text;
    // A library in the save area is found there first.
    std::filesystem::copy_file(KW_TEST_EXTENSION, save + "/saved.so");
    const double slot = Define("saved.so", "ext_zero", 0, {});
    ASSERT_GE(slot, 0) << console->text;
    Result r;
    CallSlot(slot, {}, &r);
    EXPECT_EQ(r.Real(), 7);
    // The slot is bound under the save area's path: freeing that library
    // unbinds it.
    DLL_FreeExternal((save + "/saved.so").c_str());
    // The same slot answered 7 just before. Freeing by the full path in the save area works
    // because that is the path it was bound under, not the short name given to the definition.
    CallSlot(slot, {}, &r);
    EXPECT_EQ(r.Real(), 0);
}

// ---- packages ----

// Base64 texts of the option values.
const char* const kB64True = "VHJ1ZQ==";    // True
const char* const kB64LowerTrue = "dHJ1ZQ==";  // true
const char* const kB64Tenth = "MC4x";       // 0.1
const char* const kB64Big = "MTY3NzcyMTc=";  // 16777217
const char* const kB64FortyTwo = "NDI=";    // 42
const char* const kB64Hello = "aGVsbG8=";   // hello

extchunk::Package ServicesPackage() {
    // A package that touches each way a record can turn out. The ids run from 3 to 11, so 1 and 2
    // belong to no function and 11 is the largest.
    extchunk::Package p{"Services"};
    p.version = "3.1.4";
    // The initialisation function is given by its script name, "init_fn", which is also declared
    // below with the export "ext_init_fn". "absent" names an export the library does not have.
    // None of the three audio files exists, so any attempt to load one would print a failure.
    p.files = {{"test_extension.so",
                "init_fn",
                nullptr,
                {{"add", 3, 2, "ext_add", {2, 2}},
                 {"describe", 4, 1, "ext_describe", {1, 2}},
                 {"init_fn", 5, 2, "ext_init_fn", {}},
                 {"init_calls", 6, 2, "ext_init_calls", {}},
                 {"table_size", 7, 2, "ext_table_size", {}},
                 {"option_text", 8, 1, "ext_option_text", {1, 1}},
                 {"option_real", 9, 2, "ext_option_real", {1, 1}},
                 {"version", 10, 1, "ext_version", {1}},
                 {"absent", 11, 2, "ext_absent", {}}}},
               {"audio.kwl", nullptr, nullptr, {}},
               {"audio.kwlx", nullptr, nullptr, {}},
               {"audio", nullptr, nullptr, {}}};
    // Seven options, with each of the three kinds present. "odd" carries kind 9, which is none of
    // them: it reads as "undefined" but still counts as an option.
    p.options = {{"upper", kB64True, 0}, {"lower", kB64LowerTrue, 0}, {"tenth", kB64Tenth, 1},
                 {"big", kB64Big, 1},    {"whole", kB64FortyTwo, 1}, {"text", kB64Hello, 2}, {"odd", kB64Hello, 9}};
    return p;
}

class ExtensionPackages : public ExtensionLibraries {
protected:
    // A member and not a local, so that the bytes the packages were read from stay alive after
    // LoadPackages returns.
    std::vector<uint8_t> chunk;

    void LoadPackages(const std::vector<extchunk::Package>& packages) {
        chunk = extchunk::Chunk(packages);
        // The records have to be in place before the libraries can be loaded from them. A failed
        // assertion leaves only this helper and not the calling test, so the test goes on with
        // whatever state is left.
        ASSERT_TRUE(Extension_LoadChunk(chunk.data(), chunk.size(), chunk.data(), uint32_t(chunk.size())));
        Extension_LoadDLLs();
    }

    // Calls extension function id through the runtime, as compiled code does.
    void CallId(int32_t id, std::vector<Val> args, Result* result) {
        // Compiled code passes an array of pointers to values, not the values side by side that
        // the built-in routines take. The pointers lead into args, which is this call's own copy
        // and lives until the call is over.
        std::vector<RValue*> pointers;
        for (Val& a : args) pointers.push_back(&a.v);
        // Extension functions share one number range with other runtime functions, starting at the
        // base: id 3 is called as base + 3.
        Extension_CallFromCode(nullptr, nullptr, &result->v, int(args.size()), kFunctionIdExtensionBase + id,
                               pointers.data());
    }
    double RealOfId(int32_t id, std::vector<Val> args = {}) {
        Result r;
        CallId(id, std::move(args), &r);
        return r.Real();
    }
    std::string TextOfId(int32_t id, std::vector<Val> args) {
        Result r;
        CallId(id, std::move(args), &r);
        return r.Text();
    }
};

TEST_F(ExtensionPackages, LibrariesLoadBindTheirFunctionsAndReceiveTheRunnerInterface) {
    LoadPackages({ServicesPackage()});
    EXPECT_EQ(Extension_MaxId, 11);
    EXPECT_EQ(RealOfId(3, {Val(1.0), Val(2.0)}), 3);
    EXPECT_EQ(TextOfId(4, {Val("n"), Val(2.0)}), "n=2");
    // The library reports the size it was given. 800 bytes are 100 pointers of 8 bytes, so the
    // highest entry used in the interface tests, 99, is just inside.
    EXPECT_EQ(RealOfId(7), double(kRunnerInterfaceBytes));
    EXPECT_EQ(kRunnerInterfaceBytes, 800u);
    EXPECT_TRUE(console->Has("test extension 42%\n")) << console->text;
    // Script-side files are not loaded: the only load failure line is none.
    EXPECT_FALSE(console->Has("failed with error code")) << console->text;

    // An export the library lacks: bound with no function, the call gives 0.
    EXPECT_EQ(Extension_KindOfId[11], 0);
    // The missing export leaves the id known but without a slot. That is why the call below is
    // accepted and gives 0, whereas ids 2 and 12 are turned away.
    EXPECT_EQ(Extension_SlotOfId[11], -1);
    Result r;
    EXPECT_TRUE(Extension_CallByIndex(nullptr, nullptr, 11, 0, nullptr, &r.v));
    EXPECT_EQ(r.Real(), 0);
    EXPECT_FALSE(Extension_CallByIndex(nullptr, nullptr, 2, 0, nullptr, &r.v));   // no function has id 2
    EXPECT_FALSE(Extension_CallByIndex(nullptr, nullptr, 12, 0, nullptr, &r.v));  // above the largest id

    int32_t id = -1;
    // The name lookup answers the full function id, base included, which is the number CallId
    // builds for itself.
    ASSERT_TRUE(Function_FindIdByName("describe", &id));
    EXPECT_EQ(id, kFunctionIdExtensionBase + 4);
}

TEST_F(ExtensionPackages, NegativeIdFunctionsAndTheInitialiseEntryAreBoundToSlotsOfTheirOwn) {
    extchunk::Package p = ServicesPackage();
    // Bound first, under an export no other function of the file uses before "describe".
    p.files[0].functions.insert(p.files[0].functions.begin(), {"hidden", uint32_t(-1), 1, "ext_describe", {1, 2}});
    // Counting from the first slot n: "hidden" takes n, "add" n + 1, "describe" goes back to n,
    // and the functions with ids 5 to 10 take n + 2 to n + 7. "absent" gets none, which leaves n +
    // 8 for the initialise entry. The checks compare differences, so n itself may be any number.
    LoadPackages({p});
    // "hidden" took the first slot; "describe" reuses it and "add" comes after.
    EXPECT_EQ(Extension_SlotOfId[4], Extension_SlotOfId[3] - 1);
    // The shared slot must work under the id of "describe", since a negative id gives "hidden" no
    // number to be called by.
    EXPECT_EQ(TextOfId(4, {Val("n"), Val(2.0)}), "n=2");
    // The initialise entry was bound after the file's last function: defining
    // it again under the same path finds that slot.
    EXPECT_EQ(Define("test_extension.so", "ZBExtensionInitialise", 0, {}), Extension_SlotOfId[10] + 1);
    EXPECT_TRUE(console->Has("test extension 42%\n")) << console->text;
}

TEST_F(ExtensionPackages, OptionsReadThroughTheBuiltinsAndTheRunnerInterface) {
    LoadPackages({ServicesPackage()});
    // These helpers call ids 8 and 9, functions inside the test library. The answer travels from
    // the runtime through the library's copy of the interface and back, so they test that path and
    // not only the option lookup.
    auto text = [&](const char* ext, const char* option) {
        return TextOfId(8, {Val(ext), Val(option)});
    };
    auto real = [&](const char* ext, const char* option) { return RealOfId(9, {Val(ext), Val(option)}); };
    EXPECT_EQ(real("Services", "upper"), 1);
    EXPECT_EQ(text("Services", "upper"), "1");
    EXPECT_EQ(real("Services", "lower"), 0);
    EXPECT_EQ(text("Services", "lower"), "0");
    EXPECT_EQ(real("Services", "tenth"), double(0.1f));
    EXPECT_EQ(text("Services", "tenth"), "0.10");
    EXPECT_EQ(real("Services", "big"), 16777216);
    EXPECT_EQ(text("Services", "big"), "16777216");
    EXPECT_EQ(text("Services", "whole"), "42");
    EXPECT_EQ(text("Services", "text"), "hello");
    EXPECT_EQ(text("Services", "odd"), "undefined");
    EXPECT_EQ(text("services", "text"), "undefined");
    // The option is "text"; the capital letter makes it a different name, and a missing option
    // reads as 0.
    EXPECT_EQ(real("Services", "Text"), 0);
    EXPECT_EQ(TextOfId(10, {Val("Services")}), "3.1.4");
    EXPECT_EQ(TextOfId(10, {Val("SERVICES")}), "undefined");

    Result exists;
    // From here the built-ins are called directly, without the library, and must agree with the
    // answers above.
    RunRoutine(F_ExtensionExists, {Val("Services")}, &exists);
    EXPECT_EQ(exists.Real(), 1);
    Result tenth;
    RunRoutine(F_ExtensionGetOptionValue, {Val("Services"), Val("tenth")}, &tenth);
    EXPECT_EQ(tenth.Real(), double(0.1f));
    Result count;
    RunRoutine(F_ExtensionGetOptionCount, {Val("Services")}, &count);
    // All seven options count, including "odd", whose value cannot be read.
    EXPECT_EQ(count.Real(), 7);
    Result version;
    RunRoutine(F_ExtensionGetVersion, {Val("Services")}, &version);
    EXPECT_EQ(version.Text(), "3.1.4");
}

TEST_F(ExtensionPackages, TheMakersPackageLoadsNothingButItsInitialisationRuns) {
    extchunk::Package maker = ServicesPackage();
    // With this key and name, the otherwise unchanged package gets no function bound. The largest
    // id therefore stays 0 and a call to id 3 is refused.
    maker.key = "ZumbelGames";
    maker.name = "Maker";
    LoadPackages({maker});
    EXPECT_EQ(Extension_MaxId, 0);
    Result r;
    // Two arguments are announced with a null array, so the id has to be turned down before any
    // argument is read.
    EXPECT_FALSE(Extension_CallByIndex(nullptr, nullptr, 3, 2, nullptr, &r.v));
    EXPECT_FALSE(console->Has("test extension 42%")) << console->text;
    // Its initialisation function names an extension function that is not
    // bound: it is found and passed over.
    EXPECT_TRUE(Extension_Initialize());
    EXPECT_TRUE(console->Has("Done Extension_Initialize\n"));
}

TEST_F(ExtensionPackages, InitialisationAndFinalisationFunctionsRunOrStopTheRun) {
    extchunk::Package p = ServicesPackage();
    LoadPackages({p});
    EXPECT_TRUE(Extension_Initialize());
    // The library counts the runs of its initialisation function; exactly one is expected after
    // Extension_Initialize.
    EXPECT_EQ(RealOfId(6), 1);
    EXPECT_TRUE(Extension_Finalize());  // no finalisation function

    // No function of the file has this name. Unlike a file without a finalisation function, which
    // succeeds, a name that cannot be found makes the step fail.
    p.files[0].final = "nowhere";
    LoadPackages({p});
    Error_ClearLast();
    EXPECT_FALSE(Extension_Finalize());
    EXPECT_EQ(LastError(), "Could not locate finalization function nowhere");
}

// The initialisation and finalisation functions of a script-side file, run
// by the game's start and end: each on a throw-away instance, of the
// internal object at the start and of object 0 at the end, the first with a
// result that starts as the real 0, the second with one that starts
// undefined.
struct SeenCall {
    int32_t objectIndex;
    int32_t id;
    int resultKind;
    // Lets the whole list be compared in one check, which also fixes the number and order of the
    // calls.
    bool operator==(const SeenCall& o) const {
        return objectIndex == o.objectIndex && id == o.id && resultKind == o.resultKind;
    }
};
// A global, because the compiled function has a fixed signature and no other way to reach the
// test.
std::vector<SeenCall> g_seenCalls;

RValue* kwl_Script_ext_seen(ZBObjectBase* self, ZBObjectBase*, RValue* result, int, RValue**) {
    const CInstance* inst = static_cast<const CInstance*>(self);
    // The kind is recorded before anything is written to the result, so it shows what the runtime
    // put there before the call.
    g_seenCalls.push_back({inst->objectIndex, inst->id, int(result->kind)});
    return result;
}
// Registers the function under its name before any test runs. The code chunk built below uses the
// same name, and that is what links the loaded game to this function.
const CompiledCodeRegistrar g_seenRow("kwl_Script_ext_seen", kwl_Script_ext_seen);

TEST_F(ExtensionPackages, GameStartAndEndRunAScriptFilesFunctionsOnInstancesOfTheirOwn) {
    // The subsystems are set up once per process, even if the test is repeated.
    static bool initialised = false;
    if (!initialised) {
        Runner_InitSubsystems();
        initialised = true;
    }
    // The smallest game that can start: one room in the order, one script bound to one code entry,
    // and one object.
    pack::Builder b;
    pack::GeneralInfo general;
    general.roomOrder = {0};
    pack::WriteGeneral(b, general);
    pack::WriteCode(b, {"kwl_Script_ext_seen"});
    pack::WriteScripts(b, {{"kwl_Script_ext_seen", 0}});
    pack::WriteObjects(b, {pack::ObjectInfo{}});
    pack::RoomInfo room;
    room.name = "rFirst";
    pack::WriteRooms(b, {room});
    std::vector<uint8_t> game = b.Build();
    Runner_Reset();
    ASSERT_TRUE(LoadPackageReportsReturn(game.data(), game.size())) << console->text;
    // The game has a single object, index 0, so the internal one follows it at 1. The expected
    // calls rely on that: object 1 at the start and object 0 at the end.
    ASSERT_EQ(Object_InternalIndex(), 1);
    extchunk::Package p{"Seen"};
    // The file declares no functions of its own; "ext_seen" is reached through the script of the
    // loaded game. Both roles use it, so the recorded values have to tell the two calls apart.
    p.files = {{"seen.kwl", "ext_seen", "ext_seen", {}}};
    LoadPackages({p});
    // Emptied just before the start, so that only calls made by this start and end are compared.
    g_seenCalls.clear();
    // A game an earlier case started may still count as running.
    Run_SetRunning(false);
    Run_Start();
    EXPECT_TRUE(console->Has("Done Extension_Initialize\n")) << console->text;
    Game_End();
    Runner_Finalise();
    EXPECT_EQ(g_seenCalls, (std::vector<SeenCall>{{1, 0, VALUE_REAL}, {0, 0, VALUE_UNDEFINED}}));
    // The finalised game's code table is gone while its script table stays
    // until a next load or the process end empties it: empty it here, as
    // they would, so that no later case reads scripts bound to freed code.
    Script_Init();
    Runner_Reset();
}

// The first pass over a game file holding only an "EXTN" chunk.
std::vector<uint8_t> GameFile(const std::vector<extchunk::Package>& packages) {
    constexpr uint32_t kBodyAt = 16;  // FORM header, chunk header
    // The body is built for its final position, 8 bytes of FORM header plus 8 of chunk header.
    // Building it with base 0 would make every offset 16 too small.
    const std::vector<uint8_t> body = extchunk::Chunk(packages, kBodyAt);
    extchunk::Writer w;
    w.bytes = {'F', 'O', 'R', 'M'};
    // A size counts what follows it: the outer one covers the 8-byte chunk header and the body,
    // the inner one only the body.
    w.U32(uint32_t(8 + body.size()));
    w.bytes.insert(w.bytes.end(), {'E', 'X', 'T', 'N'});
    w.U32(uint32_t(body.size()));
    w.bytes.insert(w.bytes.end(), body.begin(), body.end());
    return w.bytes;
}

TEST_F(ExtensionPackages, TheFirstPassOverTheGameFileLoadsTheExtensions) {
    std::vector<uint8_t> file = GameFile({ServicesPackage()});
    // Unlike LoadPackages, nothing is loaded by hand here: the pass itself must read the records
    // and load the libraries, or the call to id 3 below could not give 42.
    ASSERT_TRUE(FirstPass(file.data(), file.size())) << console->text;
    EXPECT_EQ(Extension_FindPackage("Services"), 0);
    EXPECT_EQ(RealOfId(3, {Val(20.0), Val(22.0)}), 42);

    // A chunk that points past the game file stops the load.
    std::vector<uint8_t> broken = GameFile({ServicesPackage()});
    // The body starts at 16 and its first four bytes are the package count, so position 20 is the
    // lowest byte of the first package's offset.
    broken[16 + 4] = 0xF0;
    EXPECT_FALSE(FirstPass(broken.data(), broken.size()));
    EXPECT_TRUE(console->Has("EXTN: a record or text lies outside the game file")) << console->text;
    // The intact file loaded just before had this package at index 0, so -1 shows that the failed
    // load left nothing of it behind.
    EXPECT_EQ(Extension_FindPackage("Services"), -1);
}

TEST_F(ExtensionPackages, AnInitialiseEntryDeclaredAsTheCppFunctionReceivesTheRunnerInterface) {
    std::filesystem::copy_file(KW_TEST_CPP_EXTENSION, bundle + "/test_cpp_extension.so");
    extchunk::Package p{"CppInit"};
    // A library of its own next to the usual one. Its functions report whether the initialise
    // entry ran and how large a table it was given.
    p.files = {{"test_cpp_extension.so",
                nullptr,
                nullptr,
                {{"cpp_table_size", 1, 2, "cpp_table_size", {}}, {"cpp_initialised", 2, 2, "cpp_initialised", {}}}}};
    std::vector<uint8_t> file = GameFile({p});
    ASSERT_TRUE(FirstPass(file.data(), file.size())) << console->text;
    EXPECT_EQ(RealOfId(2), 1);
    EXPECT_EQ(RealOfId(1), double(kRunnerInterfaceBytes));
}

TEST_F(ExtensionPackages, APreGraphicsListLoadsItsFirstExistingLibrary) {
    // Names are separated by bars. The empty pieces and the missing file are passed over, and the
    // library that exists gets the text as its argument.
    Extension_PreGraphicsInit("|missing.so||test_extension.so|", "PreGraphicsInitialisation", "hello");
    Result argument;
    CallSlot(Define("test_extension.so", "ext_pregraphics", 1, {}), {}, &argument);
    EXPECT_EQ(argument.Text(), "hello");
    Extension_PreGraphicsInit("", "PreGraphicsInitialisation", "");
    // An empty list counts as a failure too, and the message then has nothing between the colon
    // and the full stop.
    EXPECT_TRUE(console->Has("Failed to initialized extension, tried files: .\n")) << console->text;

    // options.ini asks for it, one section at a time in the file's order.
    WriteFile(bundle + "/options.ini",
              "[First]\nPreGraphicsInitFile=none.so\n[Second]\nPreGraphicsInitFile=test_extension.so\n"
              "PreGraphicsInitArg=from ini\n");
    IniFile* ini = IniFile_Create((bundle + "/options.ini").c_str(), true, true);
    Options_ReadStartupIni(ini);
    IniFile_Destroy(ini);
    // The first section's failure is reported and does not keep the second section from being
    // tried.
    EXPECT_TRUE(console->Has("Failed to initialized extension, tried files: none.so.\n")) << console->text;
    Result fromIni;
    CallSlot(Define("test_extension.so", "ext_pregraphics", 1, {}), {}, &fromIni);
    // The library still held "hello" from the first part of the test, so the new text proves that
    // this call reached it.
    EXPECT_EQ(fromIni.Text(), "from ini");
}

// The start-up reads options.ini beside the game file and hands its texts on
// as the UTF-8 the file holds: a library named, and an argument written, with
// characters above U+00FF reach the library whole.
TEST_F(ExtensionPackages, OptionsIniNamesALibraryAndItsArgumentInUtf8) {
    // The escapes mix characters of two and three bytes in UTF-8, so a conversion through a
    // narrower character set would damage the name or the argument.
    const std::string name = "\u0431\u0438\u0431\u043b\u2605.so";
    const std::string argument = "\u043f\u0440\u0438\u0432\u0435\u0442 \u2605 \u00e9";
    std::filesystem::copy_file(library, bundle + "/" + name);
    WriteFile(bundle + "/options.ini",
              "[Library]\nPreGraphicsInitFile=" + name + "\nPreGraphicsInitArg=" + argument + "\n");
    // The test writes no data.win. The path only tells the start-up which folder to look in for
    // options.ini.
    Options_LoadStartupIni(bundle + "/data.win");
    EXPECT_FALSE(console->Has("Failed to initialized extension")) << console->text;
    Result given;
    // The definition has to find the library by the same bytes the ini file used, so the name is
    // checked as well as the argument.
    CallSlot(Define(name.c_str(), "ext_pregraphics", 1, {}), {}, &given);
    EXPECT_EQ(given.Text(), argument);
    // The start-up keeps its ini file open in a global. It is destroyed and the pointer cleared,
    // so that later code does not meet this test's settings or a dangling pointer.
    IniFile_Destroy(g_StartupIni);
    g_StartupIni = nullptr;
}

}  // namespace
