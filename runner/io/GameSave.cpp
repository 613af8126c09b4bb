// The queue of saved games to load, the five-section save and load, and the
// header section with the run state.
#include "runner/io/GameSave.h"

#include <string>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Save.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/debug/Debug_NetworkInterface.h"
#include "runner/gfx/Camera.h"
#include "runner/input/IO_VirtualKeys.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"
#include "runner/io/BufferValue.h"
#include "runner/io/FilePath.h"
#include "runner/io/GameSave_Internal.h"
#include "runner/room/Room.h"
#include "runner/run/DataPackage.h"
#include "runner/run/MainLoop.h"

namespace {

// The pending load: the buffer and the slot it was in when queued. A buffer
// the game deleted since is no longer in its slot and is not read.
IBuffer* g_pendingLoad = nullptr;
int32_t g_pendingIndex = -1;
// The buffer game_load filled from the file, which the load releases; -1 when none.
int32_t g_queuedFileBuffer = -1;

const char kAlreadyQueued[] = "WARNING: Load game being ignored due to load game already queued\n";

// Tells a connected debugger that a game was saved or a load queued, unless
// the game's header turns the debugger's messages off.
void TellDebugger(const char* what) {
    if (g_GameHeader.debugDisabled == 0) Debug_QueueMessage(kDebugMessageGameFlow, "%s", what);
}

// Starting size of the buffer game_save writes into; it grows as needed.
constexpr int32_t kSaveBufferStart = 131072;

// Legacy values without a variable row of their own are saved with their
// starting values.
constexpr int32_t kDefaultLives = -1;
constexpr double kDefaultHealth = 100;
constexpr int32_t kDefaultCursorSprite = -1;

// A built-in variable of the run state by name; false when the runner has no
// such row.
bool GetVar(const char* name, RValue* out) {
    const int32_t id = Variable_FindIdByName(name);
    if (id < 0) return false;
    return BuiltinVar_Get(nullptr, id, static_cast<int32_t>(kIndexWholeValue), out);
}

double NumberVar(const char* name, double fallback) {
    TempValue v;
    if (!GetVar(name, &v.v)) return fallback;
    const int32_t kind = Value_Kind(&v.v);
    if (kind == VALUE_UNSET || kind == VALUE_UNDEFINED) return fallback;
    return Value_ToReal(&v.v);
}

// A caption the runner holds no text for is written as no text.
void PutTextVar(ValueBuffer* b, const char* name) {
    TempValue v;
    const bool found = GetVar(name, &v.v) && Value_Kind(&v.v) == VALUE_STRING && v.v.str != nullptr;
    b->WriteString(found ? RefString_GetText(v.v.str) : nullptr);
}

// Sets a run-state variable when its row exists and its value differs, so
// that setters with side effects only run for values that change.
void SetNumberVar(const char* name, double value) {
    const int32_t id = Variable_FindIdByName(name);
    if (id < 0) return;
    TempValue current;
    if (BuiltinVar_Get(nullptr, id, static_cast<int32_t>(kIndexWholeValue), &current.v) &&
        Value_Kind(&current.v) != VALUE_UNSET && Value_ToReal(&current.v) == value) {
        return;
    }
    RValue v;
    Value_InitReal(&v, value);
    BuiltinVar_Set(nullptr, id, static_cast<int32_t>(kIndexWholeValue), &v);
}

void SetTextVar(const char* name, const char* text) {
    const int32_t id = Variable_FindIdByName(name);
    if (id < 0) return;
    TempValue v;
    Value_InitString(&v.v, text);
    BuiltinVar_Set(nullptr, id, static_cast<int32_t>(kIndexWholeValue), &v.v);
}

using Reader = SaveFieldReader;

// The run state a header holds.
struct Header {
    int32_t gameId = 0;
    int32_t room = -1;
    int32_t roomChange = kRoomChangeNone;
    int32_t transitionKind = 0;
    int32_t score = 0;
    bool showScore = false;
    bool showScoreSet = false;
    char* captionScore = nullptr;
    int32_t lives = 0;
    bool showLives = false;
    char* captionLives = nullptr;
    double health = 0;
    bool showHealth = false;
    char* captionHealth = nullptr;
    int32_t cursorSprite = -1;
    int32_t frameCounter = 0;
    bool drawEvents = true;

    ~Header() {
        Memory_Free(captionScore, 0);
        Memory_Free(captionLives, 0);
        Memory_Free(captionHealth, 0);
    }
};

}  // namespace

// The room index the last header read named; GameSave_ReadRooms makes it current.
int32_t g_GameSaveLoadedRoom = -1;

// ---- the header ----

void GameSave_WriteHeader(ValueBuffer* b) {
    SaveField_Put(b, kBufferS32, kGameSaveFormat);
    SaveField_Put(b, kBufferS32, static_cast<double>(g_GameHeader.gameId));
    SaveField_Put(b, kBufferS32, Room_Current);
    SaveField_Put(b, kBufferS32, RoomChangeCode);
    SaveField_Put(b, kBufferS32, NumberVar("transition_kind", 0));
    SaveField_Put(b, kBufferS32, NumberVar("score", 0));
    SaveField_Put(b, kBufferS32, NumberVar("show_score", 0));
    SaveField_Put(b, kBufferS32, BuiltinVar_ShowScoreAssigned() ? 1 : 0);
    PutTextVar(b, "caption_score");
    SaveField_Put(b, kBufferS32, NumberVar("lives", kDefaultLives));
    SaveField_Put(b, kBufferS32, NumberVar("show_lives", 0));
    PutTextVar(b, "caption_lives");
    SaveField_Put(b, kBufferF64, NumberVar("health", kDefaultHealth));
    SaveField_Put(b, kBufferS32, NumberVar("show_health", 0));
    PutTextVar(b, "caption_health");
    SaveField_Put(b, kBufferS32, NumberVar("cursor_sprite", kDefaultCursorSprite));
    SaveField_Put(b, kBufferS32, static_cast<double>(static_cast<int32_t>(g_FramesDrawn)));
    SaveField_Put(b, kBufferS32, g_DrawEventsEnabled ? 1 : 0);
}

namespace {

// The run state of a header; false when it is not a save of this format or
// is cut short.
bool ParseHeader(ValueBuffer* b, Header* h) {
    Reader r{b};
    if (r.S32() != kGameSaveFormat || !r.ok) return false;
    h->gameId = r.S32();
    h->room = r.S32();
    h->roomChange = r.S32();
    h->transitionKind = r.S32();
    h->score = r.S32();
    h->showScore = r.Flag();
    h->showScoreSet = r.Flag();
    h->captionScore = r.Text();
    h->lives = r.S32();
    h->showLives = r.Flag();
    h->captionLives = r.Text();
    h->health = r.F64();
    h->showHealth = r.Flag();
    h->captionHealth = r.Text();
    h->cursorSprite = r.S32();
    h->frameCounter = r.S32();
    h->drawEvents = r.Flag();
    return r.ok;
}

}  // namespace

bool GameSave_ReadHeader(ValueBuffer* b) {
    Header h;
    if (!ParseHeader(b, &h)) return false;

    g_GameHeader.gameId = static_cast<uint32_t>(h.gameId);
    g_GameSaveLoadedRoom = h.room;
    RoomChangeCode = h.roomChange;
    SetNumberVar("transition_kind", h.transitionKind);
    SetNumberVar("score", h.score);
    SetNumberVar("show_score", h.showScore ? 1 : 0);
    BuiltinVar_SetShowScoreAssigned(h.showScoreSet);
    SetTextVar("caption_score", h.captionScore);
    SetNumberVar("lives", h.lives);
    SetNumberVar("show_lives", h.showLives ? 1 : 0);
    SetTextVar("caption_lives", h.captionLives);
    SetNumberVar("health", h.health);
    SetNumberVar("show_health", h.showHealth ? 1 : 0);
    SetTextVar("caption_health", h.captionHealth);
    SetNumberVar("cursor_sprite", h.cursorSprite);
    g_FramesDrawn = h.frameCounter;
    g_DrawEventsEnabled = h.drawEvents;
    return true;
}

// ---- the whole save ----

bool GameSave_Write(ValueBuffer* b) {
    GameSave_WriteHeader(b);
    if (!GlobalVars_Save(b)) return false;
    GameSave_WriteCameras(b);
    GameSave_WriteRooms(b);
    IO_SaveVirtualKeys(b);
    return true;
}

bool GameSave_ToFile(const char* fileName) {
    if (fileName == nullptr) return false;
    Buffer_Standard buffer(kSaveBufferStart, eBuffer_Grow, 1);
    BufferValueStream stream(&buffer);
    if (!GameSave_Write(&stream)) return false;
    // game_save gives game code no result, so a save that did not reach the
    // disk would otherwise go unnoticed: the console says so. The debugger is
    // told of a save only once the file holds it, so it never shows a save
    // that is not there.
    if (!File_WriteToSave(fileName, buffer.data, static_cast<size_t>(buffer.usedSize))) {
        Console_Printf("WARNING: Game save failed, %s could not be written\n", fileName);
        return false;
    }
    TellDebugger("Save game");
    return true;
}

bool GameSave_ToBuffer(int32_t index) {
    IBuffer* buffer = Buffer_GetByIndex(index);
    if (buffer == nullptr) return false;
    BufferValueStream stream(buffer);
    if (!GameSave_Write(&stream)) return false;
    TellDebugger("Save game");
    return true;
}

// ---- the queue ----

void GameSave_QueueLoad(const char* fileName) {
    if (fileName == nullptr) {
        Console_Printf("WARNING: Game load failed, null filename passed\n");
        return;
    }
    // The file in the save area, else the one beside the game; the warning
    // names the path that was tried (empty when the file is in neither).
    std::string path;
    if (File_ExistsInSave(fileName)) path = Path_ResolveSave(fileName);
    else if (File_Exists(fileName)) path = Path_ResolveBundle(fileName);
    uint32_t size = 0;
    uint8_t* bytes = path.empty() ? nullptr : File_ReadWhole(path.c_str(), &size);
    if (bytes != nullptr && size > static_cast<uint32_t>(kBufferMaxSize)) {
        Memory_Free(bytes, 0);
        bytes = nullptr;
    }
    if (bytes == nullptr) {
        Console_Printf("WARNING: Game load failed, %s not found\n", path.c_str());
        return;
    }
    const int32_t index = Buffer_CreateFromMemory(bytes, static_cast<int32_t>(size), true, eBuffer_Grow, 1);
    if (g_queuedFileBuffer != -1) {
        Console_Printf("%s", kAlreadyQueued);
        Buffer_Delete(index);
        return;
    }
    g_pendingLoad = Buffer_GetByIndex(index);
    g_pendingIndex = index;
    g_queuedFileBuffer = index;
    TellDebugger("Load game");
}

bool GameSave_QueueLoadBuffer(int32_t index) {
    if (g_queuedFileBuffer != -1) {
        Console_Printf("%s", kAlreadyQueued);
        return false;
    }
    IBuffer* buffer = Buffer_GetByIndex(index);
    if (buffer == nullptr) {
        Console_Printf("WARNING: No buffer available for %d\n", index);
        return false;
    }
    g_pendingLoad = buffer;
    g_pendingIndex = index;
    TellDebugger("Load game");
    return true;
}

bool GameSave_LoadPending() { return g_pendingLoad != nullptr; }

bool GameSave_ApplyQueued() {
    if (g_pendingLoad == nullptr) return false;
    IBuffer* buffer = g_pendingLoad;
    const int32_t index = g_pendingIndex;
    g_pendingLoad = nullptr;
    g_pendingIndex = -1;
    // The buffer game_load made goes whatever the outcome, also when a reader
    // raises an error that unwinds through here: the queue then accepts the
    // next load.
    struct FileBufferRelease {
        ~FileBufferRelease() {
            if (g_queuedFileBuffer == -1) return;
            Buffer_Delete(g_queuedFileBuffer);
            g_queuedFileBuffer = -1;
        }
    } release;

    // The load runs at the start of a frame, outside any game code, so no
    // try block of the game could catch a runtime error its readers raise:
    // thrown, it would end the game over a damaged save, and unwind through
    // readers written to report and refuse (half-read rooms and instances
    // left behind). Here the reports return: a damaged save is refused with
    // its report and the game goes on.
    struct ReportsReturn {
        bool saved = g_ErrorsThrow;
        ReportsReturn() { g_ErrorsThrow = false; }
        ~ReportsReturn() { g_ErrorsThrow = saved; }
    } reportsReturn;

    bool ok = false;
    if (Buffer_GetByIndex(index) != buffer) {
        Console_Printf("WARNING: Game load failed, buffer %d was deleted\n", index);
    } else {
        // The whole save is read once without changing anything, so that a
        // damaged or cut save is refused before any section is applied.
        BufferValueStream stream(buffer);
        stream.Seek(0);
        if (GameSave_Check(&stream)) {
            stream.Seek(0);
            ok = GameSave_ReadHeader(&stream) && GlobalVars_Load(&stream) && GameSave_ReadCameras(&stream) &&
                 GameSave_ReadRooms(&stream) && IO_LoadVirtualKeys(&stream);
        }
    }
    return ok;
}

bool GameSave_Check(ValueBuffer* b) {
    Header h;
    return ParseHeader(b, &h) && GlobalVars_Check(b) && g_CameraManager.CheckState(b) &&
           GameSave_CheckRooms(b, h.room) && IO_CheckVirtualKeys(b);
}

void GameSave_Reset() {
    g_pendingLoad = nullptr;
    g_pendingIndex = -1;
    g_queuedFileBuffer = -1;
    g_GameSaveLoadedRoom = -1;
}
