/*
 * Sets up a process in which fuzz targets can run the runner's code again and again on raw bytes.
 * Init comes first: it silences output, moves the save area and the game folder into a temporary
 * folder, and registers the built-ins that Call looks up by name. StartSmallGame builds on it and
 * leaves a tiny game running, whose state SaveGameBytes and LoadGameBytes turn into bytes and
 * back. What targets create stays in global tables until FreeRunState empties them.
 */
#include "tests/fuzz/FuzzSupport.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "runner/base/Console.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/base/MemoryManager.h"
#include "runner/function/Ds.h"
#include "runner/input/IO_VirtualKeys.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"
#include "runner/io/GameSave.h"
#include "runner/io/SaveArea.h"
#include "runner/object/Instance_Create.h"
#include "runner/room/Room.h"
#include "tests/io/FileStateReset.h"
#include "tests/support/TestRooms.h"
#include "runner/run/CodeLoad.h"
#include "runner/run/Startup.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Pack.h"
#include "tests/support/ConsoleSink.h"
#include "tests/support/InProcessRunner.h"

namespace fuzz {
namespace {

bool g_verbose = false;
std::string g_root;  // the process's temporary folder, removed at exit

void Quiet(void*, const char*) {}
// Returns to its caller, so a script error does not end the process and the run goes on.
void IgnoreReport(const char* text) {
    if (g_verbose) fprintf(stderr, "report: %s\n", text);
}

// Turns a request to exit into an exception that carries the exit code, so the process can live on
// when a caller catches it.
[[noreturn]] void EndGame(int code) { throw GameEnded{code}; }

// Runs at exit, where an escaping exception would terminate the process; hence the overload that
// fills an error code.
void RemoveRoot() {
    std::error_code ignored;
    if (!g_root.empty()) std::filesystem::remove_all(g_root, ignored);
}

}  // namespace

void Init() {
    static bool done = false;
    if (done) return;
    done = true;
    g_verbose = getenv("KW_FUZZ_VERBOSE") != nullptr;
    if (!g_verbose) Console_SetSink(Quiet, nullptr);
    Error_SetReportHandler(IgnoreReport);
    Error_SetShowHandler(IgnoreReport);

    // The save area and the game's folder live in a folder of this process.
    char pattern[] = "/tmp/kw_fuzz_XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        perror("mkdtemp");
        abort();
    }
    g_root = pattern;
    // Exit handlers run in reverse order of registration. Registered this early, the folder is
    // removed after the handlers added later, such as the one that shuts the small game down.
    atexit(RemoveRoot);
    std::filesystem::create_directories(g_root + "/game");
    std::filesystem::create_directories(g_root + "/data/Fuzz");
    // Set before the subsystems start, so that a lookup of the user's data or config folder ends
    // up in the temporary one.
    setenv("XDG_DATA_HOME", (g_root + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (g_root + "/config").c_str(), 1);
    if (chdir((g_root + "/game").c_str()) != 0) perror("chdir");
    iotest::ClearSaveArea();
    SaveArea_SetGameFile((g_root + "/game/data.win").c_str());
    iotest::SetSaveProject("Fuzz", false);

    Runner_InitSubsystems();
    Builtins_RegisterAll();
    // The running program reads outside bytes only with a game loaded, whose
    // globals hold what the readers make.
    CodeLoad_CreateGlobals();
    Exception_SetProcessExit(EndGame);
}

const std::string& RootFolder() { return g_root; }

// Cuts the input at its first zero byte, as a C string would end: the bytes 61 62 00 63 give "ab".
std::string Text(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text.resize(strnlen(text.c_str(), size));
    return text;
}

RValue Real(double value) {
    RValue v{};
    Value_InitReal(&v, value);
    return v;
}

RValue String(const std::string& text) {
    RValue v{};
    Value_InitString(&v, text.c_str());
    return v;
}

// Takes over the arguments: they are freed before it returns, so a value passed in must not be
// used again. The answer comes back as a number, and a kind that has none, such as a string, gives
// 0.
double Call(const char* name, std::initializer_list<RValue> args) {
    std::vector<RValue> values(args);
    std::vector<RValue*> pointers;
    // The pointers are taken once the vector is complete, since growing it would move the values
    // they point to.
    for (RValue& v : values) pointers.push_back(&v);
    int32_t id = -1;
    if (!Function_FindIdByName(name, &id)) {
        fprintf(stderr, "fuzz: no built-in %s\n", name);
        // An unknown name is a mistake in the target and has nothing to do with the input, so it
        // stops the process at once.
        abort();
    }
    RValue result{};
    Value_InitUndefined(&result);
    Builtin_CallByIndex(nullptr, nullptr, &result, static_cast<int>(values.size()), id, pointers.data());
    double number = (result.kind == VALUE_REAL || result.kind == VALUE_BOOL) ? result.real : 0;
    if (result.kind == VALUE_INT32 || result.kind == VALUE_INT64) number = double(result.i64);
    if (result.kind == VALUE_REF) number = Value_RefIndex(&result);
    Value_Free(&result);
    for (RValue& v : values) Value_Free(&v);
    return number;
}

std::string WriteSaveFile(const char* name, const uint8_t* data, size_t size) {
    std::string path = Save_GetPrePend() + name;
    // The name may contain folders of its own, which fopen would not create.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    FILE* f = fopen(path.c_str(), "wb");
    // Empty input skips the write and leaves an empty file.
    if (f == nullptr || (size > 0 && fwrite(data, 1, size, f) != size)) {
        perror(path.c_str());
        abort();
    }
    fclose(f);
    return path;
}

void FreeRunState() {
    DataStructures_FreeAll();
    Buffer_DeleteAll();
    // Comes last, so that objects held only by the structures and buffers just freed can go in the
    // same collection.
    GC_CollectNow();
}

void StartSmallGame() {
    static std::vector<uint8_t> package;  // the running game's package stays loaded
    if (!package.empty()) return;
    Init();
    pack::Builder b;
    pack::GeneralInfo general;
    // The order lists room 0 alone, which is the room defined and made current further down.
    general.roomOrder = {0};
    pack::WriteGeneral(b, general);
    pack::WriteCode(b, {});
    pack::ObjectInfo first, second;
    first.name = "oFirst";
    second.name = "oSecond";
    second.persistent = true;
    pack::WriteObjects(b, {first, second});
    package = b.Build();
    if (!Runner_LoadPackage(package.data(), package.size())) {
        fprintf(stderr, "fuzz: the small game does not load\n");
        abort();
    }
    Runner_StartGame();
    testrooms::Define(0);
    testrooms::Instantiate(0);
    testrooms::SetCurrent(0);
    // One instance of each object, at different places and depths, so a save has both a persistent
    // and an ordinary instance to record.
    Instance_CreateDepth(0, 10, 20, 0, nullptr, nullptr);
    Instance_CreateDepth(1, 30, 40, -5, nullptr, nullptr);
    if (IO_VirtualKeys() == nullptr) IO_VirtualKeysCreate();
    // The game's own save loaded once, so that the first input meets the
    // game as every later one does: just after a load.
    const std::vector<uint8_t> own = SaveGameBytes();
    if (!LoadGameBytes(own.data(), own.size())) {
        fprintf(stderr, "fuzz: the small game's own save does not load\n");
        abort();
    }
    // The game goes before the tables holding it are destroyed at exit.
    atexit([] {
        Runner_Finalise();
        Runner_Reset();
        Room_Free();
        IO_VirtualKeysFree();
    });
}

std::vector<uint8_t> SaveGameBytes() {
    const int32_t index = Buffer_Create(64, eBuffer_Grow, 1);
    GameSave_ToBuffer(index);
    IBuffer* buffer = Buffer_GetByIndex(index);
    // Copies only the part written, not the buffer's whole capacity, and does so before the buffer
    // is deleted.
    std::vector<uint8_t> bytes(buffer->data, buffer->data + buffer->usedSize);
    Buffer_Delete(index);
    return bytes;
}

int32_t NewBuffer(const uint8_t* data, size_t size, int32_t type) {
    // The extra byte means that even empty input gets a real block.
    auto* copy = static_cast<uint8_t*>(Memory_Alloc(size + 1, __FILE__, __LINE__, true));
    if (size > 0) memcpy(copy, data, size);
    const int32_t index = Buffer_CreateFromMemory(copy, int32_t(size), true, type, 1);
    if (type == eBuffer_Fast) Memory_Free(copy);  // a fast buffer holds a copy
    return index;
}

// Gives false both when the save is refused and when loading is cut short by an error; raised,
// which may be null, tells the two apart.
bool LoadGameBytes(const uint8_t* data, size_t size, bool* raised) {
    const int32_t index = NewBuffer(data, size, eBuffer_Grow);
    bool loaded = false;
    // Applying is tried only if queueing succeeded. If the lambda is left early, loaded keeps its
    // false.
    const bool answered = Answered([&] { loaded = GameSave_QueueLoadBuffer(index) && GameSave_ApplyQueued(); });
    if (raised != nullptr) *raised = !answered;
    Buffer_Delete(index);
    return loaded;
}

// Uses up the first input byte to choose among count cases: byte 7 with count 3 gives 1. Empty
// input gives 0 and moves nothing. The count must not be 0, and one above 256 has cases no byte
// can reach.
unsigned TakeSelector(const uint8_t** data, size_t* size, unsigned count) {
    if (*size == 0) return 0;
    unsigned pick = (*data)[0] % count;
    ++*data;
    --*size;
    return pick;
}

}  // namespace fuzz
