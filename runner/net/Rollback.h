// Rollback multiplayer: a deterministic game whose inputs are exchanged per
// frame and whose state is saved, restored and simulated again.
//
// Game code drives it through the rollback built-ins (Rollback_Builtins):
// it defines the inputs and the player object, creates a game and reads each
// player's input every frame. A session runs through one backend: the
// single-player backend passes the local input straight through; the
// sync-test backend simulates every frame twice, through a rollback, and
// reports a desynchronisation with the diff report of the two states. There
// is no networked backend: a multiplayer game is refused with a message. The
// listener still handles the events that only a networked backend sends.
//
// While a game exists the main loop hands each frame to Rollback_FrameCallback.
//
// Main thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <map>
#include <string>
#include <vector>

class ZBObjectBase;
struct CLayer;
struct RValue;

// ---- session results and events ----

enum SessionResult : int32_t {
    kSessionOk = 0,
    kSessionPlayerOutOfRange = 3,
    kSessionUnsupported = 5,
    kSessionNotRunning = 6,
    kSessionInvalid = 11,
    kSessionTooLarge = 14,
};

// Bytes of one player's input in one frame, at most.
constexpr int32_t kRollbackInputBytes = 30;
// Bytes of player preferences, at most.
constexpr int32_t kRollbackPrefsBytes = 800;
constexpr int32_t kRollbackChatBytes = 128;

// Event codes of a session (1000-1016).
enum SessionEventCode : int32_t {
    kEventConnected = 1000,
    kEventSynchronizing = 1001,
    kEventSynchronized = 1002,
    kEventRunning = 1003,
    kEventDisconnected = 1004,
    kEventTimeSync = 1005,
    kEventInterrupted = 1006,
    kEventResumed = 1007,
    kEventGameFull = 1008,
    kEventPlayerInfo = 1009,
    kEventClientVersion = 1010,
    kEventProtocolVersion = 1011,
    kEventGameEnded = 1012,
    kEventChat = 1013,
    kEventPrefs = 1014,
    kEventLatency = 1015,
    kEventPlayerJoined = 1016,
};

// One event from a backend to its listener; fields by code (the player, two
// numbers, a text, preference bytes). Lives for the call.
struct SessionEvent {
    int32_t code = 0;
    int32_t player = 0;
    int32_t a = 0;  // 1001 count, 1005 frames ahead, 1006 timeout, 1009 players, 1013 recipient
    int32_t b = 0;  // 1001 total, 1009 join frame (-1 not late)
    char text[kRollbackChatBytes] = {};
    uint32_t prefsSize = 0;
    uint8_t prefs[kRollbackPrefsBytes] = {};
};

// What a backend calls back into the runner for.
class SessionListener {
public:
    virtual ~SessionListener() = default;
    // The whole state of the current frame and its instance id list.
    virtual bool SaveState(std::vector<uint8_t>* state, std::vector<int32_t>* ids) = 0;
    // Brings a saved state back; ids null: every saved instance is made anew.
    virtual bool LoadState(const uint8_t* state, size_t size, const std::vector<int32_t>* ids) = 0;
    virtual void LogState(const char* label, const uint8_t* state, size_t size) = 0;
    virtual void CompareStates(const uint8_t* base, size_t baseSize, const uint8_t* other, size_t otherSize) = 0;
    // Runs the current frame again (sync test).
    virtual bool AdvanceFrame() = 0;
    virtual bool OnEvent(const SessionEvent& event) = 0;

    // The operations below have defaults for listeners that do not offer
    // them (no result, no block, every player ready).
    // Packs or unpacks a state block with zlib into a new block that Release
    // frees; false, with *out null, when there is no result or it is empty.
    virtual bool CompressState(const uint8_t*, size_t, uint8_t** out, size_t* outSize) {
        *out = nullptr;
        *outSize = 0;
        return false;
    }
    virtual bool DecompressState(const uint8_t*, size_t, uint8_t** out, size_t* outSize) {
        *out = nullptr;
        *outSize = 0;
        return false;
    }
    // A block of at least bytes that Release frees.
    virtual void* Allocate(size_t) { return nullptr; }
    // Frees a block made by Allocate or the compressors; null is ignored.
    virtual void Release(void*) {}
    // Whether every player can be shown (the game runs, or each player's
    // avatar has arrived).
    virtual bool PlayersReady() { return true; }
};

// A session backend. The defaults are what a backend answers for an
// operation it does not offer.
class Backend {
public:
    virtual ~Backend() = default;
    virtual int32_t Idle() { return kSessionOk; }
    // number: 1-based player number; handle: out.
    virtual int32_t RegisterPlayer(int32_t kind, int32_t number, int32_t* handle) = 0;
    virtual int32_t PushLocalInput(int32_t handle, const uint8_t* bytes, int32_t size) = 0;
    virtual int32_t FetchInputs(uint8_t* out, int32_t size, int32_t* disconnectFlags) = 0;
    virtual int32_t EndFrame() { return kSessionOk; }
    virtual int32_t SetInputDelay(int32_t) { return kSessionUnsupported; }
    virtual int32_t SetRandomInputs(bool) { return kSessionUnsupported; }
    virtual int32_t MarkSyncFrame(bool) { return kSessionUnsupported; }
    virtual int32_t RequestStart() { return kSessionUnsupported; }
    virtual int32_t SendChat(const char*, int32_t) { return kSessionUnsupported; }
    virtual int32_t SetPlayerPrefsFor(const uint8_t*, int32_t, int32_t) { return kSessionUnsupported; }
    virtual int32_t SetPlayerPrefs(const uint8_t*, int32_t) { return kSessionUnsupported; }
    virtual int32_t SetExtraLatency(int32_t) { return kSessionUnsupported; }
    virtual int32_t GetConfirmedFrame() { return -1; }
};

// One local player, no prediction, no rollback.
Backend* Backend_NewSinglePlayer(SessionListener* listener, bool manualStart, bool usePrefs);
// All players on this machine; every frame is simulated again through a
// rollback and its state checksum compared.
Backend* Backend_NewSyncTest(SessionListener* listener, int32_t players, int32_t inputSize, bool manualStart,
                             bool usePrefs);
// ---- the session state ----

struct RollbackPlayerInfo {
    std::string name;
    std::string avatarUrl;
    int32_t avatarSprite = -1;
    std::string status;  // "JOINED", "INTERRUPTED", "RESUMED", "DISCONNECTED"
    bool guest = false;
    std::string userId;
};

struct RollbackPrefs {
    bool present = false;
    std::vector<uint8_t> bytes;  // one value in the rollback value format, at most 800 bytes
};

enum RollbackSessionType : int32_t {
    kSessionSinglePlayer = 0,
    kSessionSyncTest = 1,
    kSessionMultiplayer = 2,
    kSessionNone = 3,
};

struct RollbackSessionState {
    bool active = false;                 // rollback mode (managed instances out of the trees)
    bool playersNeedCreation = true;
    bool startEventFired = false;
    bool created = false;                // a game was created or joined
    bool resetRequested = false;
    bool connected = false;
    bool running = false;
    bool lateJoin = false;
    int32_t players = 0;
    std::map<int32_t, int32_t> playerInstances;  // player id -> instance id (-1 not made yet)
    std::map<int32_t, RollbackPlayerInfo> playerInfos;
    int32_t localPlayer = -1;
    int32_t inputDelay = -1;
    int32_t extraLatency = 0;
    uint32_t sessionSeed = 0;
    int32_t playerObject = -1;
    std::string playerLayerName;
    int32_t sessionType = kSessionNone;
    bool displayEvents = true;
    bool randomInput = true;
    bool manualStart = false;
    bool lateJoinAllowed = false;
    bool usePlayerPrefs = false;
    RollbackPrefs defaultPrefs;
    std::map<int32_t, RollbackPrefs> playerPrefs;
    int64_t currentFrame = 0;
    int64_t eventId = 0;
    ZBObjectBase* eventParam = nullptr;  // kept alive by the object container
    uint8_t sessionRandom[72] = {};      // the simulation's random generator state
    Backend* backend = nullptr;          // owned
    int64_t timeSyncTarget = 0;          // frames are skipped until the clock reaches it
    int32_t lastStateBytes = 0;          // statistics of the last save
    int32_t lastStateInstances = 0;
};

RollbackSessionState& Rollback_State();
SessionListener* Rollback_GetSessionListener();

// ---- inputs ----

// Defines the inputs from a struct of label -> key (or array of keys).
void RollbackInput_Define(ZBObjectBase* definition);
void RollbackInput_DefineMock(int32_t player, ZBObjectBase* definition);
// The default keys (w a s d z x c space and the arrows) when none are defined.
void RollbackInput_SetDefaults();
void RollbackInput_SetupPlayers(int32_t players);
// Samples the local devices into the local block.
const std::vector<uint8_t>& RollbackInput_Poll();
// After the backend filled the current block: per-player slots, then the
// current block becomes the previous one.
void RollbackInput_ShiftBlocks();
// A new struct of the player's inputs (with _pressed and _released edges).
ZBObjectBase* RollbackInput_GetForPlayer(int32_t player, bool applyMock);
void RollbackInput_Clear();
std::vector<uint8_t>& RollbackInput_CurrentBlock();
std::vector<uint8_t>& RollbackInput_PreviousBlock();
int32_t RollbackInput_BytesPerPlayer();

// One defined input: its label in the player struct and its key code.
struct RollbackInputDefinition {
    std::string label;
    int32_t key;
};
// The definitions, the blocks of the frames and the per-player slots.
struct RollbackInputLayer {
    std::vector<RollbackInputDefinition> definitions;
    int32_t inputSize = 0;
    int32_t players = 0;
    std::vector<uint8_t> local;
    std::vector<uint8_t> current;
    std::vector<uint8_t> previous;
    std::vector<std::vector<uint8_t>> currentSlots;
    std::vector<std::vector<uint8_t>> previousSlots;
    std::map<int32_t, std::vector<RollbackInputDefinition>> mocks;
};
RollbackInputLayer& RollbackInput_Layer();

// ---- the frame ----

// Installed into the main loop while a game exists.
void Rollback_FrameCallback();
// One simulated frame; false when it was not completed.
bool Rollback_AdvanceFrame();
void Rollback_CreatePlayerObjects();
void Rollback_CreatePlayerObject(CLayer* layer, int32_t player);
void Rollback_ScanPersistentReferences();
void Rollback_RequestReset();
void Rollback_PrintStateSummary(const uint8_t* state, size_t size);
// A new plain struct (event parameters).
ZBObjectBase* Rollback_NewStruct();

// ---- built-ins ----

void Rollback_RegisterBuiltins();
