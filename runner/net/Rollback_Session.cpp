// The rollback session: the program-wide session state, the listener the
// backends call back into (save, load, compare, log, compress and decompress
// states, blocks for states, whether the players are ready, session events),
// the rollback frame the main loop runs while a game exists, and
// the player objects.
#include <string.h>

#include <vector>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/Timing.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Object.h"
#include "runner/function/Function_Random.h"
#include "runner/input/IO_Main.h"
#include "runner/io/Buffer.h"
#include "runner/net/Rollback.h"
#include "runner/net/Rollback_State.h"
#include "runner/object/Collision.h"
#include "runner/object/Event_Dispatch.h"
#include "runner/object/Instance.h"
#include "runner/object/Instance_Create.h"
#include "runner/object/Object_Class.h"
#include "runner/room/Room.h"
#include "runner/run/MainLoop.h"
#include "runner/run/Random.h"
#include "runner/run/RoomLife.h"
#include "runner/sprite/Sprite.h"

// SaveState writes sizeof random while LoadState checks the size with the constant, and
// sessionRandom is copied with the struct's size. The two have to agree or these steps would
// disagree about where a state ends.
static_assert(sizeof(RandomState) == kRollbackRandomStateBytes, "the random state is 72 bytes in a state");

namespace {

// Sub-events of EVENT_OTHER: PostStartEvent performs the first, OnEvent the second.
constexpr int32_t kEventRollbackStart = 77;
constexpr int32_t kEventRollback = 78;
constexpr int32_t kBytesPerHexLine = 32;

RollbackSessionState& S() { return Rollback_State(); }

// The session holds one parameter struct at a time. Being in the object container keeps it from
// the collector, so the old one is taken out before the new one goes in; null just lets go of the
// old one.
void SetEventParam(ZBObjectBase* param) {
    RollbackSessionState& s = S();
    if (s.eventParam != nullptr) ObjectContainer_Remove(s.eventParam);
    s.eventParam = param;
    if (param != nullptr) ObjectContainer_Add(param);
}

// g_RoomRollbackFrame is a copy of currentFrame for code outside the session. It has to follow
// each change made while the game runs, since RollbackState_Restore compares destroy frames with
// it.
void SetRunnerFrame(int64_t frame) { g_RoomRollbackFrame = frame; }

// The game's random generator and the simulation's, swapped around the
// simulated step so that draws outside it do not change the simulation.
class RandomSwap {
public:
    // The game's generator is put aside first, then the session's is loaded over it. Two swaps
    // must not overlap: the inner one would start from a sessionRandom that the outer one has not
    // written back yet.
    RandomSwap() {
        Random_SaveState(&m_game);
        RandomState session;
        memcpy(&session, S().sessionRandom, sizeof session);
        Random_RestoreState(session);
        g_RandomSeedLocked = true;
    }
    // The reverse order: the advanced session generator is stored before the game's is restored
    // over it. As a destructor it also runs on an early return, such as the time sync wait in
    // Rollback_FrameCallback.
    ~RandomSwap() {
        g_RandomSeedLocked = false;
        RandomState session;
        Random_SaveState(&session);
        memcpy(S().sessionRandom, &session, sizeof session);
        Random_RestoreState(m_game);
    }
    RandomSwap(const RandomSwap&) = delete;
    RandomSwap& operator=(const RandomSwap&) = delete;

private:
    RandomState m_game;
};

// Guards nest: the counter says whether any is alive, and each puts back the reason it found. With
// two alive the count is 2 and the inner reason shows; after the inner one ends it is 1 with the
// outer reason. Rollback_CreatePlayerObject refuses to work while the count is above 0.
class ManagedGuard {
public:
    explicit ManagedGuard(const char* reason) : m_reason(g_ManagedObjectGuardReason) {
        ++g_ManagedObjectGuard;
        g_ManagedObjectGuardReason = reason;
    }
    ~ManagedGuard() {
        --g_ManagedObjectGuard;
        g_ManagedObjectGuardReason = m_reason;
    }
    ManagedGuard(const ManagedGuard&) = delete;
    ManagedGuard& operator=(const ManagedGuard&) = delete;

private:
    const char* m_reason;
};

// Performed once when the game starts and again after each room change made by a rollback frame,
// then with both flags false.
void PostStartEvent(bool firstStart, bool lateJoin) {
    RollbackSessionState& s = S();
    ZBObjectBase* param = Rollback_NewStruct();
    param->AddReal("num_players", s.players, kPropertyPut);
    param->AddReal("player_id", s.localPlayer, kPropertyPut);
    param->AddBool("first_start", firstStart, kPropertyPut);
    param->AddBool("late_join", lateJoin, kPropertyPut);
    // OnEvent stores the session event's code here; a start event has none and carries 0.
    s.eventId = 0;
    SetEventParam(param);
    Event_PerformAll(EVENT_OTHER, kEventRollbackStart);
}

// An event that ends the session: the next rollback frame resets the game.
void EndSession() {
    // Flags are all that changes. Backends reach this through OnEvent, so the backend may still be
    // on the call stack and must not be deleted here; ResetSession does that from the next frame
    // callback.
    S().resetRequested = true;
    S().running = false;
}

// A player without an info entry is skipped rather than added, so a status alone does not make
// PlayersReady or Rollback_CreatePlayerObject believe that the player's details are known.
void Rollback_SetPlayerStatus(int32_t player, const char* status) {
    auto found = S().playerInfos.find(player);
    if (found != S().playerInfos.end()) found->second.status = status;
}

// Null means no room or no layer of that name; both callers then report kNoLayer instead of
// creating anything. An unset name falls back to the layer "Instances".
CLayer* PlayerLayer() {
    if (CurrentRoom == nullptr) return nullptr;
    const std::string& name = S().playerLayerName;
    return CurrentRoom->FindLayerByName(name.empty() ? "Instances" : name.c_str());
}

constexpr char kNoLayer[] =
    "Could not get the layer to create players. You should pass layer name to the rollback_define_player function or "
    "create Instances layer.";

// Holds no data of its own: everything it works on is in Rollback_State(), so one shared object
// can serve whichever backend is in use.
class KWSessionListener final : public SessionListener {
public:
    // Layout of a state: frame, room, instance section, previous input block, random state.
    // LoadState and Rollback_PrintStateSummary read in this order, so a change here has to be made
    // in both.
    bool SaveState(std::vector<uint8_t>* state, std::vector<int32_t>* ids) override {
        RollbackSessionState& s = S();
        StateBytesOut out;
        out.U64(uint64_t(s.currentFrame));
        out.S32(Room_Current);
        const size_t sectionStart = out.Size();
        if (!RollbackState_Write(out, ids)) return false;
        // Counts the instance section alone: the frame and room lie before sectionStart, and the
        // inputs and random state are not written yet.
        s.lastStateBytes = int32_t(out.Size() - sectionStart);
        s.lastStateInstances = int32_t(ids->size());
        const std::vector<uint8_t>& previous = RollbackInput_PreviousBlock();
        // No length is written. A reader takes the size from its own previous block, so a state
        // fits only a session whose input block is as large.
        out.Raw(previous.data(), previous.size());
        RandomState random;
        // While a RandomSwap is alive this is the simulation's generator, not the game's own.
        Random_SaveState(&random);
        out.Raw(&random, sizeof random);
        *state = std::move(out.bytes);
        return true;
    }

    // Without ids this is a full load: it may change rooms, clears the managed instances and
    // builds them anew. With ids the instances on that list are overwritten where they still
    // exist, and the room is left as it is.
    bool LoadState(const uint8_t* data, size_t size, const std::vector<int32_t>* ids) override {
        std::vector<uint8_t>& previous = RollbackInput_PreviousBlock();
        // A damaged state is refused before anything changes.
        if (!RollbackState_Check(data, size, previous.size() + kRollbackRandomStateBytes)) {
            Console_Printf("Rollback state of %d bytes is damaged; not loaded.\n", int32_t(size));
            return false;
        }
        RollbackSessionState& s = S();
        StateBytesIn in(data, size);
        const int64_t frame = int64_t(in.U64());
        const int32_t room = in.S32();
        // Tested before the frame number is touched, so a refused state leaves the session as it
        // was. With ids no room is entered, so none has to be looked up.
        if (ids == nullptr && room != Room_Current && Room_Get(room) == nullptr) {
            Console_Printf("Rollback state names room %d, which the game does not have; not loaded.\n", room);
            return false;
        }
        // Both frame numbers must be set before RollbackState_Restore, which decides by them which
        // pending destroys belong to the state.
        s.currentFrame = frame;
        SetRunnerFrame(frame);
        if (ids == nullptr) {
            if (room != Room_Current) Room_Switch(room);
            // Comes after the switch, so that it clears the room the instances are about to be
            // read into, including managed ones the room brought itself.
            if (CurrentRoom != nullptr) CurrentRoom->RemoveManagedInstances();
        }
        if (!RollbackState_Restore(in, ids)) return false;
        in.Raw(previous.data(), previous.size());
        RandomState random;
        in.Raw(&random, sizeof random);
        // Put back after the instances, so random draws made while they are destroyed or restored
        // do not shift the loaded generator.
        Random_RestoreState(random);
        return in.ok;
    }

    void LogState(const char*, const uint8_t* data, size_t size) override {
        Console_Printf("--------------------------\n");
        Rollback_PrintStateSummary(data, size);
        Console_Printf("\n");
        for (size_t i = 0; i < size; ++i) {
            Console_Printf("%02x ", data[i]);
            // Ends a row after 32 bytes. A state of 70 bytes gives two full rows and one of 6,
            // which the line break before the closing rule ends.
            if ((i + 1) % kBytesPerHexLine == 0) Console_Printf("\n");
        }
        Console_Printf("\n--------------------------\n");
    }

    void CompareStates(const uint8_t* base, size_t baseSize, const uint8_t* other, size_t otherSize) override {
        RollbackStateDiff().Run(base, baseSize, other, otherSize);
    }

    bool AdvanceFrame() override { return Rollback_AdvanceFrame(); }

    bool OnEvent(const SessionEvent& e) override;

    bool CompressState(const uint8_t* data, size_t size, uint8_t** out, size_t* outSize) override {
        return Pack(data, size, true, out, outSize);
    }
    bool DecompressState(const uint8_t* data, size_t size, uint8_t** out, size_t* outSize) override {
        return Pack(data, size, false, out, outSize);
    }

    // Allocate and Release must stay on the same allocator. The blocks Pack hands out come from it
    // too, so Release can free them.
    void* Allocate(size_t bytes) override { return MEM_ALLOC_RAW(bytes); }
    void Release(void* block) override {
        if (block != nullptr) MEM_FREE(block);
    }

    // Once the game runs, the answer stays true whatever happens to the avatars. Before that a
    // player is ready when both an info entry and a usable avatar sprite are present; with no
    // players listed the answer is true.
    bool PlayersReady() override {
        RollbackSessionState& s = S();
        if (s.running) return true;
        // Every player is looked at, even after one is found not ready.
        bool ready = true;
        for (const auto& entry : s.playerInstances) {
            auto info = s.playerInfos.find(entry.first);
            if (info == s.playerInfos.end()) {
                ready = false;
                continue;
            }
            // A negative index leaves avatar null, so a player without a sprite holds the start
            // back.
            const CSprite* avatar = info->second.avatarSprite >= 0 ? Sprite_Get(info->second.avatarSprite) : nullptr;
            // A 1 x 1 sprite stands in for an avatar still being downloaded.
            if (avatar == nullptr || (avatar->width == 1 && avatar->height == 1)) ready = false;
        }
        return ready;
    }

private:
    // The event's own work and its parameters; false when it posts nothing.
    static bool HandleEvent(const SessionEvent& e, ZBObjectBase* param);

    // Runs the buffer compressor (or its inverse) over a copy of the bytes;
    // the result is an engine-allocator block.
    static bool Pack(const uint8_t* data, size_t size, bool compress, uint8_t** out, size_t* outSize) {
        *out = nullptr;
        *outSize = 0;
        // The upper limit also keeps the casts to int32_t below in range. On each refusal *out
        // stays null and *outSize 0.
        if (data == nullptr || size == 0 || size > size_t(kBufferMaxSize)) return false;
        IBuffer buffer(int32_t(size), eBuffer_Fixed, 1);
        buffer.WriteBytes(data, 1, int32_t(size));
        int32_t length = 0;
        uint8_t* result = compress ? buffer.Compress(0, int32_t(size), &length) : buffer.Decompress(&length);
        if (result == nullptr) return false;
        // A block without a usable length counts as failure and is freed here, since the caller
        // gets no pointer to free.
        if (length <= 0) {
            MEM_FREE(result);
            return false;
        }
        *out = result;
        *outSize = size_t(length);
        // The block now belongs to the caller.
        return true;
    }
};

// Builds the event's struct, lets HandleEvent act and fill it, then performs the rollback event if
// there is something to post. The result is true either way; whether an event was posted is not
// reported back.
bool KWSessionListener::OnEvent(const SessionEvent& e) {
    RollbackSessionState& s = S();
    ZBObjectBase* param = Rollback_NewStruct();
    bool post;
    {
        // Kept from the collector while game code may run, and let go on
        // every way out, a report thrown as a script exception included.
        struct ContainerHold {
            ZBObjectBase* object;
            ~ContainerHold() { ObjectContainer_Remove(object); }
        } hold{param};
        ObjectContainer_Add(param);
        post = HandleEvent(e, param);
    }
    if (!post) return true;
    // Set only after the handling, so game code run by HandleEvent, such as a Create event, still
    // sees the previous event's id and parameters.
    s.eventId = e.code;
    SetEventParam(param);
    Event_PerformAll(EVENT_OTHER, kEventRollback);
    return true;
}

// Two codes post nothing: kEventRunning, which the start event announces later, and
// kEventTimeSync. An unknown code is still posted, with an empty struct.
bool KWSessionListener::HandleEvent(const SessionEvent& e, ZBObjectBase* param) {
    RollbackSessionState& s = S();
    switch (e.code) {
        case kEventConnected:
            Console_Printf("Connected to player %d.\n", e.player);
            // -1 marks a known player without an object; Rollback_CreatePlayerObject replaces it
            // with the instance id.
            s.playerInstances[e.player] = -1;
            param->AddReal("player_id", e.player, kPropertyPut);
            break;
        // Progress is printed for the first step alone, as a whole percentage: a total of 5 gives
        // 100 / 5 = 20. Later steps still reach the game through count and total.
        case kEventSynchronizing:
            // A total of 0 would divide by zero: no progress line then.
            if (e.a == 1 && e.b != 0) Console_Printf("Synchronizing with player %d, progress: %d%%\n", e.player, 100 / e.b);
            param->AddReal("player_id", e.player, kPropertyPut);
            param->AddReal("count", e.a, kPropertyPut);
            param->AddReal("total", e.b, kPropertyPut);
            break;
        case kEventSynchronized:
            Console_Printf("Synchronized with player %d.\n", e.player);
            param->AddReal("player_id", e.player, kPropertyPut);
            break;
        case kEventRunning: {
            Console_Printf("Game is running! You are player %u.\n", uint32_t(s.localPlayer));
            if (!s.lateJoin) s.playerInstances[s.localPlayer] = -1;
            // A sync test plays all players on this machine, so each number from 0 to players - 1
            // gets an entry, not just the local one.
            if (s.sessionType == kSessionSyncTest) {
                for (int32_t p = 0; p < s.players; ++p) s.playerInstances[p] = -1;
            }
            if (s.sessionType == kSessionSinglePlayer || s.sessionType == kSessionSyncTest) {
                RollbackInput_SetupPlayers(s.players);
            }
            // From the next frame on, Rollback_FrameCallback advances simulated frames instead of
            // plain guarded steps.
            s.running = true;
            SetRunnerFrame(s.currentFrame);
            // A late joiner enters a game already under way, so neither the seed nor the
            // animations are put back to their starting values.
            if (s.lateJoin) return false;
            Random_SetSeed(s.sessionSeed);
            if (CurrentRoom != nullptr) {
                // Plain steps run while waiting for the start, and how many depends on the wait.
                // Animations of live managed instances go back to image 0 so that they do not
                // carry that difference into the simulation.
                for (CInstance* inst = CurrentRoom->activeHead; inst != nullptr; inst = inst->roomNext) {
                    if ((inst->instanceFlags & kInstManaged) != 0 && inst->IsLive()) inst->imageIndex = 0;
                }
            }
            return false;
        }
        case kEventDisconnected: {
            Console_Printf("Disconnected from player %u.\n", uint32_t(e.player));
            auto found = s.playerInstances.find(e.player);
            if (found != s.playerInstances.end()) {
                // No object was made yet for -1, and the lookup may find nothing if the instance
                // has gone already. The entry is erased in both cases, so later rooms create no
                // object for this player and PlayersReady stops asking about it.
                if (found->second != -1) {
                    CInstance* inst = Instance_FindById(found->second);
                    if (inst != nullptr) Instance_Destroy(inst, inst, inst->id, true, false);
                }
                s.playerInstances.erase(found);
            }
            param->AddReal("player_id", e.player, kPropertyPut);
            Rollback_SetPlayerStatus(e.player, "DISCONNECTED");
            break;
        }
        case kEventTimeSync: {
            // Turns a number of frames into a moment to wait for: 3 frames at 60 per second add 3
            // * 1000000 / 60 = 50000 microseconds to the present time. Rollback_FrameCallback does
            // the waiting.
            const double fps = GameSpeed_GetFPS(&g_GameSpeed);
            // Without a game speed there is no frame time to wait for (and
            // the division would give no number).
            if (fps > 0) s.timeSyncTarget = Timing_Time() + int64_t(double(e.a) * 1000000.0 / fps);
            return false;
        }
        case kEventInterrupted:
            Console_Printf("Connection to player %u interrupted, timeout: %d\n", uint32_t(e.player), e.a);
            param->AddReal("player_id", e.player, kPropertyPut);
            param->AddReal("timeout", e.a, kPropertyPut);
            Rollback_SetPlayerStatus(e.player, "INTERRUPTED");
            break;
        case kEventResumed:
            Console_Printf("Connection to player %u resumed.\n", uint32_t(e.player));
            param->AddReal("player_id", e.player, kPropertyPut);
            Rollback_SetPlayerStatus(e.player, "RESUMED");
            break;
        case kEventGameFull:
            Console_Printf("Game is full!\n");
            EndSession();
            break;
        case kEventPlayerInfo:
            Console_Printf("Server says you are player %d of total %d players.\n", e.player, e.a);
            Random_SetSeed(s.sessionSeed);
            param->AddReal("player_id", e.player, kPropertyPut);
            param->AddReal("num_players", e.a, kPropertyPut);
            // e.b is -1 for a game starting from the beginning and otherwise the frame to join at:
            // 240 sets currentFrame to 240 and marks a late join, which kEventRunning and the
            // first frames then treat differently.
            s.currentFrame = e.b != -1 ? e.b : 0;
            if (e.b != -1) s.lateJoin = true;
            s.localPlayer = e.player;
            s.players = e.a;
            s.connected = true;
            // These settings wait in the session until the player number is known and are handed
            // to the backend here. Preferences go along only if their use is switched on and some
            // were set.
            if (s.backend != nullptr) {
                s.backend->SetInputDelay(s.inputDelay);
                s.backend->SetExtraLatency(s.extraLatency);
                if (s.usePlayerPrefs && s.defaultPrefs.present) {
                    s.backend->SetPlayerPrefs(s.defaultPrefs.bytes.data(), int32_t(s.defaultPrefs.bytes.size()));
                }
            }
            // Needs the player count stored just above.
            RollbackInput_SetupPlayers(s.players);
            break;
        case kEventClientVersion:
            Console_Printf("Client version unsupported\n");
            EndSession();
            break;
        case kEventProtocolVersion:
            Console_Printf("Unsupported protocol version. Error: %s\n", e.text);
            EndSession();
            break;
        case kEventGameEnded:
            Console_Printf("The game has ended. Error: %s\n", e.text);
            // ResetSession carries active over into the fresh state, so it has to be cleared here;
            // the reset that follows would not do it.
            s.active = false;
            Collision_SetRollbackActive(false);
            EndSession();
            break;
        case kEventChat:
            param->AddString("message", e.text, kPropertyPut);
            param->AddReal("from", e.player, kPropertyPut);
            param->AddReal("to", e.a, kPropertyPut);
            // A receiver of -1 means everyone. The game gets the same -1 in "to".
            if (e.a == -1) {
                Console_Printf("Received chat message from player %d to everyone: \"%s\".\n", e.player, e.text);
            } else {
                Console_Printf("Received chat message from player %d to %d: \"%s\".\n", e.player, e.a, e.text);
            }
            break;
        case kEventPrefs: {
            Console_Printf("Preferences set for player %d.\n", e.player);
            RollbackPrefs prefs;
            prefs.present = true;
            // A count past the 800-byte field names bytes the event does not
            // hold: read as no bytes (the value reads as undefined).
            const uint32_t size = e.prefsSize <= uint32_t(kRollbackPrefsBytes) ? e.prefsSize : 0;
            prefs.bytes.assign(e.prefs, e.prefs + size);
            TempValue value;
            // Bytes that cannot be read give undefined, so the event has a "preferences" member
            // either way.
            if (!RollbackValue_Read(prefs.bytes.data(), prefs.bytes.size(), &value.v)) Value_InitUndefined(&value.v);
            param->AddValue("preferences", &value.v, kPropertyPut);
            param->AddReal("player_id", e.player, kPropertyPut);
            // Moved away last, since the value above is read from these bytes. They are kept in
            // raw form and read again when the player's object is created.
            s.playerPrefs[e.player] = std::move(prefs);
            break;
        }
        case kEventLatency:
            Console_Printf("Latency too high, not allowed to join game.\n");
            EndSession();
            break;
        case kEventPlayerJoined: {
            Console_Printf("Player %d joined the game.\n", e.player);
            // A player who joins gets an object at once, without waiting for the next room change.
            CLayer* layer = PlayerLayer();
            if (layer != nullptr) {
                Rollback_CreatePlayerObject(layer, e.player);
            } else {
                Error_ReportRuntime("%s", kNoLayer);
            }
            break;
        }
        default:
            break;
    }
    return true;
}

KWSessionListener g_listener;

}  // namespace

// A local static is built on first use, so other static objects may call this during their own
// construction.
RollbackSessionState& Rollback_State() {
    static RollbackSessionState state;
    return state;
}

SessionListener* Rollback_GetSessionListener() { return &g_listener; }

// The struct comes back unheld: the caller must put it in the object container, directly or
// through SetEventParam, before code runs that could collect it.
ZBObjectBase* Rollback_NewStruct() {
    ZBObjectBase* s = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Struct_SetupPlain(s);
    return s;
}

static void ResetSession();
static void ResetGame();

// With a backend present this just leaves the request for the next Rollback_FrameCallback, so it
// may be called from game code in the middle of a simulated step.
void Rollback_RequestReset() {
    EndSession();
    // A game that made no session (a refused multiplayer game, or none at
    // all) has no rollback frame to reset it; left pending, the request
    // would end the next game created on its first frame. It is reset now.
    if (S().backend == nullptr) ResetGame();
}

// Back to the initial values, keeping the settings that outlive a session.
static void ResetSession() {
    RollbackSessionState& s = S();
    delete s.backend;
    s.backend = nullptr;
    // Must come before s is overwritten: afterwards the pointer to the old struct is lost and it
    // would stay in the object container.
    SetEventParam(nullptr);
    // Whatever is not copied below falls back to its initial value. A new setting that should
    // survive a session needs its own line here.
    RollbackSessionState fresh;
    fresh.inputDelay = s.inputDelay;
    fresh.extraLatency = s.extraLatency;
    fresh.displayEvents = s.displayEvents;
    fresh.randomInput = s.randomInput;
    fresh.manualStart = s.manualStart;
    fresh.lateJoinAllowed = s.lateJoinAllowed;
    fresh.playerObject = s.playerObject;
    fresh.playerLayerName = s.playerLayerName;
    memcpy(fresh.sessionRandom, s.sessionRandom, sizeof fresh.sessionRandom);
    fresh.timeSyncTarget = s.timeSyncTarget;
    fresh.active = s.active;
    s = fresh;
}

// Runs one simulated frame: fetch inputs, step, change rooms if asked, count the frame, tell the
// backend. False means that the frame did not finish, and EndFrame is then not called.
bool Rollback_AdvanceFrame() {
    RollbackSessionState& s = S();
    if (s.backend == nullptr) return false;
    std::vector<uint8_t>& current = RollbackInput_CurrentBlock();
    int32_t disconnect = 0;
    if (s.backend->FetchInputs(current.data(), int32_t(current.size()), &disconnect) != kSessionOk) return false;
    // Done once the fetch has succeeded, so a failed one does not push the last good inputs out of
    // the previous block.
    RollbackInput_ShiftBlocks();
    DoAStep();
    // The step's own code may have ended the session; the frame is then left uncounted for the
    // reset to come.
    if (s.resetRequested) return false;
    if (RoomChangeCode != kRoomChangeNone) {
        // A room change has to be accepted by the backend first. If it is not, the request is
        // dropped and the frame number stays, so the same frame is run again; if it is, the change
        // itself waits until the frame has been counted.
        if (s.backend->MarkSyncFrame(true) != kSessionOk) {
            Console_Printf("Failed sync_on_frame: %ld, skip changing rooms to %d and rerun the frame.\n",
                           long(s.currentFrame), RoomChangeCode);
            RoomChangeCode = kRoomChangeNone;
            return false;
        }
        Console_Printf("Success sync_on_frame: %ld, change room to %d.\n", long(s.currentFrame), RoomChangeCode);
    }
    ++s.currentFrame;
    SetRunnerFrame(s.currentFrame);
    g_RoomRollbackBaseFrame = s.backend->GetConfirmedFrame();
    if (RoomChangeCode != kRoomChangeNone) {
        // True from the main loop ends the work here, before the new room's player objects and
        // start event.
        if (MainLoop_HandleRoomChange()) return false;
        // The new room is in place now, so persistent instances that came along may refer to
        // instances left behind. The scan comes before the player objects exist, and the start
        // event comes after, so its code can find them.
        Rollback_ScanPersistentReferences();
        Rollback_CreatePlayerObjects();
        PostStartEvent(false, false);
    }
    // Last, so the backend sees the finished frame: after stepping frame 10, currentFrame is
    // already 11 and any new room is set up.
    s.backend->EndFrame();
    return true;
}

// The whole rollback state back to its start; the main loop runs its own
// frames again.
static void ResetGame() {
    Console_Printf("Resetting the game state\n");
    ResetSession();
    MainLoop_SetFrameCallback(nullptr);
    g_RollbackDeferDestroy = false;
    RollbackInput_Clear();
}

// One pass of the main loop during a rollback game: a simulated part on the session's generator,
// drawing on the game's own, then a collector step on the session's again. A pending reset is
// carried out first, before a swap or the backend is in use.
void Rollback_FrameCallback() {
    RollbackSessionState& s = S();
    if (s.resetRequested) {
        ResetGame();
        return;
    }
    if (s.backend == nullptr) return;
    {
        RandomSwap swap;
        // A queued game load waits until the main loop's own update runs
        // again: a rollback frame leaves it pending.
        MainLoop_ResetFrameState();
        // The swap has to be alive already: the backend may raise events in here, and their code
        // should draw from the simulation's generator.
        s.backend->Idle();
        if (s.timeSyncTarget > 0) {
            // While ahead of the other players the whole frame is skipped, drawing included; just
            // the collector gets its step. Once the time is reached the target goes back to 0,
            // which means no wait.
            if (Timing_Time() < s.timeSyncTarget) {
                if (RoomChangeCode == kRoomChangeNone) GC_CollectStep(-1);
                return;
            }
            s.timeSyncTarget = 0;
        }
        IO_Poll();
        if (!s.running) {
            // Before the start, ordinary steps keep the game alive, but managed objects made now
            // would not be part of a common beginning.
            ManagedGuard guard("Managed object can't be changed before the game has started");
            DoAStep();
        } else {
            bool go = true;
            if (!s.startEventFired) {
                // Set before the event is performed, so the event cannot be posted a second time
                // even if its code does not return normally.
                s.startEventFired = true;
                PostStartEvent(true, s.lateJoin);
                // A start event that asks for another room stops the rest of this frame's
                // simulation. playersNeedCreation stays set, so the objects are made in a later
                // frame.
                go = RoomChangeCode == kRoomChangeNone;
            }
            if (go && s.playersNeedCreation) {
                s.playersNeedCreation = false;
                Rollback_ScanPersistentReferences();
                if (!s.lateJoin) Rollback_CreatePlayerObjects();
            }
            if (go) {
                // With no local player there is no input to send, and the frame is advanced on the
                // others' alone. A frame that fails is simply tried again in a later callback.
                if (s.localPlayer == -1) {
                    Rollback_AdvanceFrame();
                } else {
                    const std::vector<uint8_t>& local = RollbackInput_Poll();
                    // The backend is tested again because game code has run since the check at the
                    // top. If it does not take the input, nothing is advanced, but drawing goes
                    // on.
                    if (s.backend != nullptr &&
                        s.backend->PushLocalInput(s.localPlayer, local.data(), int32_t(local.size())) == kSessionOk) {
                        Rollback_AdvanceFrame();
                    }
                }
            }
        }
    }
    {
        // The first swap has ended, so random draws made while drawing use the game's own
        // generator and leave the simulation alone.
        ManagedGuard guard("Managed object can't be changed during the draw event");
        if (RoomChangeCode == kRoomChangeNone) {
            MainLoop_Draw();
            ++g_FramesDrawn;
        }
    }
    RandomSwap swap;
    if (RoomChangeCode == kRoomChangeNone) GC_CollectStep(-1);
}

// ---- player objects ----

void Rollback_CreatePlayerObjects() {
    RollbackSessionState& s = S();
    Console_Printf("Creating %d player objects in room.\n", int32_t(s.playerInstances.size()));
    CLayer* layer = PlayerLayer();
    if (layer == nullptr) {
        Error_ReportRuntime("%s", kNoLayer);
        return;
    }
    std::vector<int32_t> players;
    // The player numbers are copied first, because creating an object writes to playerInstances
    // and runs game code that could change it during the loop.
    for (const auto& entry : s.playerInstances) players.push_back(entry.first);
    for (int32_t player : players) Rollback_CreatePlayerObject(layer, player);
}

// Makes the player's instance, records its id, fills in the player's properties and then runs its
// creation events. layer must belong to the current room, which is used without a test; callers
// get it from PlayerLayer, which gives null when there is no room.
void Rollback_CreatePlayerObject(CLayer* layer, int32_t player) {
    RollbackSessionState& s = S();
    Console_Printf("Creating player object for player %d.\n", player);
    // -1 means that no player object was defined and the game makes its own.
    if (s.playerObject == -1) {
        Console_Printf(
            "If player objects are created manually, make sure they are managed or multiplayer may not work "
            "correctly.\n");
        return;
    }
    if (!Object_Exists(s.playerObject)) {
        Console_Printf("Could not find the provided player object: %d.\n", s.playerObject);
        return;
    }
    if (g_ManagedObjectGuard > 0) {
        Error_ReportRuntime("Unable to create managed object during draw or destroy event and before the rollback "
                            "start event. %s",
                            g_ManagedObjectGuardReason);
        return;
    }
    CInstance* inst = CurrentRoom->CreateInstanceOnLayer(0, 0, layer, s.playerObject);
    if (inst == nullptr) return;
    if ((inst->instanceFlags & kInstManaged) == 0) {
        Error_ReportRuntime("Player objects must be managed when running multiplayer games.");
    }
    // Recorded before the events below, so their code already finds this player's instance.
    s.playerInstances[player] = inst->id;

    RollbackPlayerInfo info;
    auto found = s.playerInfos.find(player);
    bool named = true;
    if (found != s.playerInfos.end()) {
        info = found->second;
    } else if (s.players == 1 || s.sessionType == kSessionSyncTest) {
        info.name = "local player " + std::to_string(player);
    } else {
        Error_ReportRuntime("Failed to get user info for player_id %d.", player);
        // With no info the instance still gets the other properties from the defaults of
        // RollbackPlayerInfo; only player_name is left out.
        named = false;
    }
    if (named) inst->AddString("player_name", info.name.c_str(), kPropertyPut);
    inst->AddReal("player_id", player, kPropertyPut);
    inst->AddBool("player_local", player == s.localPlayer, kPropertyPut);
    inst->AddString("player_avatar_url", info.avatarUrl.c_str(), kPropertyPut);
    inst->AddReal("player_avatar_sprite", info.avatarSprite, kPropertyPut);
    inst->AddString("player_type", info.guest ? "Guest" : "User", kPropertyPut);
    inst->AddString("player_user_id", info.userId.c_str(), kPropertyPut);
    TempValue prefs;
    auto p = s.playerPrefs.find(player);
    // Preferences that are missing or cannot be read give undefined, so player_prefs exists in
    // either case.
    if (p != s.playerPrefs.end() && p->second.present &&
        RollbackValue_Read(p->second.bytes.data(), p->second.bytes.size(), &prefs.v)) {
        inst->AddValue("player_prefs", &prefs.v, kPropertyPut);
    } else {
        TempValue undefined;
        inst->AddValue("player_prefs", &undefined.v, kPropertyPut);
    }
    // The properties are set by now, so both events can read them. Pre-create must come before
    // create, and the cleanup flag is set between the two.
    Event_PerformOnInstance(inst, inst, EVENT_PRECREATE, 0);
    inst->instanceFlags |= kInstCleanupAllowed;
    Event_PerformOnInstance(inst, inst, EVENT_CREATE, 0);
}

// Collects the live managed instances as valid targets, then looks through the persistent ones. A
// reference to an unmanaged instance, or to one being destroyed, therefore warns as well. Nothing
// is replaced here; the scan just reports.
void Rollback_ScanPersistentReferences() {
    if (CurrentRoom == nullptr) return;
    std::vector<CInstance*> managed;
    for (CInstance* inst = CurrentRoom->activeHead; inst != nullptr; inst = inst->roomNext) {
        if ((inst->instanceFlags & kInstManaged) != 0 &&
            (inst->instanceFlags & (kInstDestroyed | kInstDestroyPending)) == 0) {
            managed.push_back(inst);
        }
    }
    DanglingReferenceScan scan(managed);
    for (CInstance* inst : managed) {
        if ((inst->instanceFlags & kInstPersistent) != 0) scan.ScanInstance(inst);
    }
}

// Reads the parts in the order SaveState wrote them, without touching the room or the session.
void Rollback_PrintStateSummary(const uint8_t* data, size_t size) {
    StateBytesIn in(data, size);
    const uint64_t frame = in.U64();
    const int32_t room = in.S32();
    Console_Printf("** state summary **\n");
    Console_Printf("current frame: %d, current room: %d\n", int32_t(frame), room);
    Console_Printf("size: %d bytes\n\n", int32_t(size));
    std::vector<CInstance*> instances;
    // Besides filling the list, this moves the reader past the instance section to the inputs. The
    // list holds what was read even if the reading stopped early.
    RollbackState_ReadDetached(in, &instances);
    Console_Printf("number of instances: %d\n", int32_t(instances.size()));
    for (CInstance* inst : instances) {
        Console_Printf("- %s, x: %4f, y: %4f\n", Object_GetName(inst->objectIndex), inst->x, inst->y);
    }
    Console_Printf("\n");
    RollbackState_FreeDetached(&instances);
    Console_Printf("\ninput data:\n");
    // The byte count is that of the present input block, as the state does not say how long its
    // own is.
    for (size_t i = 0; i < RollbackInput_PreviousBlock().size(); ++i) Console_Printf("%02x ", in.U8());
    Console_Printf("\n");
    RandomState random;
    in.Raw(&random, sizeof random);
    Console_Printf("random state:\n");
    Console_Printf("seed: %d\n", int32_t(random.seed));
    Console_Printf("index: %d\n", int32_t(random.index));
    Console_Printf("state: ");
    for (uint32_t word : random.words) Console_Printf("%04x ", word);
    Console_Printf("\n");
}
