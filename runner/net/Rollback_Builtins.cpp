// The rollback built-ins and built-in variables: definitions before a game,
// creating, starting and leaving one, each player's input and information,
// player preferences and the session settings.
#include <string.h>

#include <string>

#include "runner/base/Console.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Variable.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/function/Function_Random.h"
#include "runner/io/FileBuiltins.h"
#include "runner/net/Rollback.h"
#include "runner/net/Rollback_State.h"
#include "runner/object/Collision.h"
#include "runner/object/Instance.h"
#include "runner/object/Instance_Create.h"
#include "runner/object/Object_Class.h"
#include "runner/run/MainLoop.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/SpriteFile.h"

namespace {

// The online service's API host (a setting; the launch parameter "api_env"
// replaces it).
std::string g_apiHost;
std::string g_frontEndHost;

RollbackSessionState& S() { return Rollback_State(); }

#define ROLLBACK_BUILTIN(name) void name(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args)

// Only reports. Callers return its void result, which leaves the setting as it was.
void Refused(const char* builtin) {
    Error_ReportRuntime("%s must be called before rollback_create_game and rollback_join_game.", builtin);
}

// Looks for a "key=value" launch argument, skipping entry 0. Only the start of the argument is
// compared with the key, the first match wins, and the value is all that follows the first '=':
// "api_env=a=b" gives "a=b". An absent parameter and an empty value both give an empty string,
// which callers take as not set.
std::string LaunchParameter(const char* key) {
    const std::vector<std::string>& args = File_GetParameters();
    const size_t keyLength = strlen(key);
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.size() < keyLength || a.compare(0, keyLength, key) != 0) continue;
        const size_t equals = a.find('=');
        if (equals == std::string::npos) continue;
        return a.substr(equals + 1);
    }
    return std::string();
}

// Fills the player's entry, making it if needed and overwriting what an earlier game left there.
// Since the entry exists from game creation on, PlayerInfoStruct can answer for local players
// without any event from the backend.
void AddLocalPlayerInfo(int32_t player, bool guest) {
    RollbackPlayerInfo& info = S().playerInfos[player];
    info.name = "player " + std::to_string(player);
    info.avatarUrl.clear();
    info.userId.clear();
    info.status = "JOINED";
    info.guest = guest;
    // The placeholder circle a failed sprite download shows.
    info.avatarSprite = Sprite_CreateEmpty();
    Sprite_MakePlaceholder(info.avatarSprite);
}

// Writes into a local buffer first, so that a value that cannot be written leaves *out, such as
// earlier default preferences, as it was. The 800-byte limit is not checked here; the local
// backends refuse a larger block when it is handed to them.
bool SerializePrefs(const RValue* value, RollbackPrefs* out) {
    std::vector<uint8_t> bytes;
    if (!RollbackValue_Write(value, &bytes)) return false;
    out->present = true;
    out->bytes = std::move(bytes);
    return true;
}

void DeserializePrefs(const RollbackPrefs& prefs, RValue* result) {
    if (!RollbackValue_Read(prefs.bytes.data(), prefs.bytes.size(), result)) Value_InitUndefined(result);
}

// The flags common to creating and joining. From here on "created" makes the definition built-ins
// refuse, and "active" switches on the checks in RefusesManagedWrite. Both callers run it first,
// so the flags hold even when no session comes of the call.
void StartGame() {
    RollbackSessionState& s = S();
    s.active = true;
    Collision_SetRollbackActive(true);
    s.created = true;
    g_RandomSeedLocked = true;
}

// The player id of an input or info request: the argument, else the
// calling instance's player_id.
int32_t RequestedPlayer(ZBObjectBase* self, int argc, RValue* args, const char* builtin) {
    // The argument wins over the instance's own variable and is not range-checked here.
    if (argc >= 1) return Arg_GetInt32(args, 0);
    RValue* cell = self != nullptr ? self->FindVarByName("player_id") : nullptr;
    if (cell == nullptr || Value_Kind(cell) == VALUE_UNSET) {
        Error_ReportRuntime("Could not find player_id on this instance, you need to pass it in to %s().", builtin);
        // After the error the request goes on for player 0.
        return 0;
    }
    return int32_t(Value_ToReal(cell));
}

// Gives a new struct in every case, so that callers always have an object to return; after an
// error it is empty.
ZBObjectBase* PlayerInfoStruct(int32_t player) {
    RollbackSessionState& s = S();
    ZBObjectBase* info = Rollback_NewStruct();
    if (player < 0 || player >= s.players) {
        Error_ReportRuntime("Info player_id %d is out of range.", player);
        return info;
    }
    // Uses find, as operator[] would add an empty entry for a player who has none.
    auto found = s.playerInfos.find(player);
    if (found != s.playerInfos.end()) {
        info->AddString("player_name", found->second.name.c_str(), kPropertyPut);
        info->AddString("player_avatar_url", found->second.avatarUrl.c_str(), kPropertyPut);
        info->AddReal("player_avatar_sprite", found->second.avatarSprite, kPropertyPut);
        info->AddString("player_type", found->second.guest ? "Guest" : "User", kPropertyPut);
        info->AddString("player_user_id", found->second.userId.c_str(), kPropertyPut);
    } else if (s.players == 1 || s.sessionType == kSessionSyncTest) {
        info->AddString("player_name", ("local player " + std::to_string(player)).c_str(), kPropertyPut);
    } else {
        Error_ReportRuntime("Failed to get user info for player_id %d.", player);
    }
    return info;
}

ROLLBACK_BUILTIN(F_UseManualStart) {
    if (S().created) return Refused("rollback_use_manual_start");
    S().manualStart = true;
}

ROLLBACK_BUILTIN(F_UseLateJoin) {
    if (S().created) return Refused("rollback_use_late_join");
    S().lateJoinAllowed = true;
}

ROLLBACK_BUILTIN(F_Chat) {
    if (S().sessionType == kSessionMultiplayer && !S().connected) {
        Error_ReportRuntime(
            "Could not call rollback_chat before fully connected to the game. Try waiting for the rollback_game_info "
            "event.");
        return;
    }
    // No chat transport exists: the sessions here run every player in this
    // process. The arguments are read and nothing is sent, so no chat event
    // follows.
    if (argc >= 1) Arg_GetString(args, 0);
    if (argc >= 2) Arg_GetInt32(args, 1);
}

ROLLBACK_BUILTIN(F_UsePlayerPrefs) {
    if (S().created) return Refused("rollback_use_player_prefs");
    // Also changes how the game starts: a local backend made with this on no longer starts by
    // itself. It waits for rollback_start_game, which in turn has no effect until a block of
    // preferences was accepted.
    S().usePlayerPrefs = true;
    // Optional defaults, which F_CreateGame later hands to each local player.
    if (argc >= 1) SerializePrefs(&args[0], &S().defaultPrefs);
}

ROLLBACK_BUILTIN(F_SetPlayerPrefs) {
    RollbackSessionState& s = S();
    if (!s.usePlayerPrefs) Error_ReportRuntime("rollback_use_player_prefs must be called before rollback_set_player_prefs.");
    if (s.running) {
        Error_ReportRuntime("rollback_set_player_prefs has to be called before rollback_start_game.");
        return;
    }
    RollbackPrefs prefs;
    // A value that cannot be written ends the call without a message, and the earlier preferences
    // stay.
    if (argc < 1 || !SerializePrefs(&args[0], &prefs)) return;
    // With no backend to take them yet, the preferences are kept as the defaults, and F_CreateGame
    // passes them on once it has made one.
    if ((s.sessionType == kSessionMultiplayer && !s.connected) || s.backend == nullptr) {
        s.defaultPrefs = std::move(prefs);
        return;
    }
    // The local backends file these under player 0. They refuse them when preferences were off at
    // creation, when the session already runs or when the block is over 800 bytes.
    if (s.backend->SetPlayerPrefs(prefs.bytes.data(), int32_t(prefs.bytes.size())) != kSessionOk) {
        Error_ReportRuntime("rollback_set_player_prefs failed to set the preferences.");
    }
}

ROLLBACK_BUILTIN(F_GetPlayerPrefs) {
    RollbackSessionState& s = S();
    // Set first, so that each path that finds no preferences returns undefined.
    Value_InitUndefined(result);
    if (!s.usePlayerPrefs) {
        Error_ReportRuntime("rollback_use_player_prefs must be called before rollback_get_player_prefs.");
    }
    const int32_t player = argc >= 1 ? Arg_GetInt32(args, 0) : s.localPlayer;
    // Before the connection is made the local player's preferences exist only as the defaults, so
    // they are read from there.
    if (s.sessionType == kSessionMultiplayer && !s.connected && player == s.localPlayer && s.defaultPrefs.present) {
        DeserializePrefs(s.defaultPrefs, result);
        return;
    }
    auto found = s.playerPrefs.find(player);
    if (found == s.playerPrefs.end() || !found->second.present) return;
    DeserializePrefs(found->second, result);
}

ROLLBACK_BUILTIN(F_DefinePlayer) {
    RollbackSessionState& s = S();
    const int32_t object = Arg_GetInt32(args, 0);
    // Once a game is created the player object is fixed, but a call naming the same object still
    // passes and can change the layer name.
    if (s.created && object != s.playerObject) return Refused("rollback_define_player");
    if (argc >= 2 && Value_Kind(&args[1]) == VALUE_STRING) s.playerLayerName = Value_GetText(&args[1]);
    s.playerObject = object;
}

ROLLBACK_BUILTIN(F_DefineInput) {
    if (S().created) return Refused("rollback_define_input");
    ZBObjectBase* definition = argc >= 1 ? Value_ToInstance(&args[0]) : nullptr;
    // An argument that is not a struct is ignored, and the inputs defined before stay.
    if (definition != nullptr) RollbackInput_Define(definition);
}

// Takes a player number and a struct of inputs. The mock is only applied in a sync test, as
// F_GetInput asks for it there alone.
ROLLBACK_BUILTIN(F_DefineMockInput) {
    if (S().created) return Refused("rollback_define_mock_input");
    ZBObjectBase* definition = argc >= 2 ? Value_ToInstance(&args[1]) : nullptr;
    if (definition != nullptr) RollbackInput_DefineMock(int32_t(Value_ToReal(&args[0])), definition);
}

ROLLBACK_BUILTIN(F_DefineInputFrameDelay) {
    S().inputDelay = Arg_GetInt32(args, 0);
    // Neither local backend offers an input delay; both answer kSessionUnsupported, which is
    // ignored, so the call is harmless in local games.
    if (S().backend != nullptr) S().backend->SetInputDelay(S().inputDelay);
}

ROLLBACK_BUILTIN(F_DefineExtraNetworkLatency) {
    S().extraLatency = Arg_GetInt32(args, 0);
    if (S().backend != nullptr) S().backend->SetExtraLatency(S().extraLatency);
}

// Makes the session in a fixed order: flags, hosts, session type, input layout, then backend,
// frame callback and players. Errors are reported without undoing the steps already taken.
ROLLBACK_BUILTIN(F_CreateGame) {
    RollbackSessionState& s = S();
    StartGame();
    CInstance* caller = Instance_From(self);
    // Only a warning; the game is created all the same.
    if (caller != nullptr && (caller->instanceFlags & kInstManaged) == 0) {
        Console_Printf("Warning: Function rollback_create_game is called from an unmanaged instance.\n");
    }
    const std::string api = LaunchParameter("api_env");
    const std::string frontEnd = LaunchParameter("frontend_env");
    if (!api.empty()) g_apiHost = api;
    if (!frontEnd.empty()) g_frontEndHost = frontEnd;
    const int32_t players = Arg_GetInt32(args, 0);
    if (players < 1 || players > 4) {
        Error_ReportRuntime("rollback_create_game, number of players set to %d but must be in the range 1 to 4.",
                            players);
    }
    // The sync test is the default and wins over the player count: (2) is a two-player sync test,
    // (1, false) single player and (2, false) multiplayer. The type is chosen from the count as
    // given, before it is limited, so (0, false) also counts as multiplayer.
    const bool syncTest = argc < 2 || Arg_GetBool(args, 1);
    s.sessionType = syncTest ? kSessionSyncTest : (players == 1 ? kSessionSinglePlayer : kSessionMultiplayer);
    // The game goes on past the range error; its session is made for the
    // nearest count a session holds (1 to 4), so that a count such as -1 or
    // 2^31 cannot make the per-player tables without bound. The third
    // argument is not used.
    s.players = players < 1 ? 1 : (players > 4 ? 4 : players);
    // Must come before the backend is made: the sync test takes its input size from
    // RollbackInput_BytesPerPlayer, which depends on the defined inputs.
    RollbackInput_SetDefaults();
    if (s.sessionType == kSessionMultiplayer) {
        // There is no networked backend: the game is refused, and nothing
        // else happens (the game stays created and active, the seed locked).
        Error_ReportRuntime("Multiplayer rollback is only supported in the velqrv target.");
        return;
    }
    // The state owns its backend, so creating a second local game ends the first one here. The
    // pointer is cleared at once so that it does not refer to the deleted object while the new one
    // is built.
    delete s.backend;
    s.backend = nullptr;
    if (s.sessionType == kSessionSyncTest) {
        Console_Printf("Starting in local synctest mode, all events will fire twice.\n");
        s.backend = Backend_NewSyncTest(Rollback_GetSessionListener(), s.players, RollbackInput_BytesPerPlayer(),
                                        s.manualStart, s.usePlayerPrefs);
        // Passes on a choice made by rollback_use_random_input before there was a backend to take
        // it.
        s.backend->SetRandomInputs(s.randomInput);
        MainLoop_SetFrameCallback(Rollback_FrameCallback);
        g_RollbackDeferDestroy = true;
        s.localPlayer = 0;
        for (int32_t i = 0; i < s.players; ++i) {
            AddLocalPlayerInfo(i, i != 0);
            int32_t handle = 0;
            // Player numbers are 1-based here while ids and handles are 0-based: id 1 registers as
            // number 2 and gets handle 1. The handle therefore equals i and is not kept.
            s.backend->RegisterPlayer(i == 0 ? 0 : 1, i + 1, &handle);
            // Each accepted block raises a preferences event at once, before the session runs, and
            // satisfies the backend's condition for starting.
            if (s.defaultPrefs.present &&
                s.backend->SetPlayerPrefsFor(s.defaultPrefs.bytes.data(), int32_t(s.defaultPrefs.bytes.size()), i) !=
                    kSessionOk) {
                Error_ReportRuntime("rollback_create_game failed to set the default player preferences.");
            }
        }
        return;
    }
    Console_Printf("Starting in single player mode.\n");
    s.backend = Backend_NewSinglePlayer(Rollback_GetSessionListener(), s.manualStart, s.usePlayerPrefs);
    MainLoop_SetFrameCallback(Rollback_FrameCallback);
    s.localPlayer = 0;
    AddLocalPlayerInfo(0, false);
    int32_t handle = 0;
    s.backend->RegisterPlayer(0, 1, &handle);
    // The single-player backend has no per-player call, so the defaults go through SetPlayerPrefs,
    // which files them under player 0.
    if (s.defaultPrefs.present &&
        s.backend->SetPlayerPrefs(s.defaultPrefs.bytes.data(), int32_t(s.defaultPrefs.bytes.size())) != kSessionOk) {
        Error_ReportRuntime("rollback_create_game failed to set the default player preferences.");
    }
}

ROLLBACK_BUILTIN(F_JoinGame) {
    Value_InitBool(result, 0);
    // Joining makes no backend and returns false, yet the flags are set as for a created game, so
    // later definitions are refused.
    StartGame();
    Console_Printf("Warning: You can only join multiplayer games in the velqrv target.\n");
}

ROLLBACK_BUILTIN(F_StartGame) {
    // Only records the request; the running event comes from the backend's next Idle. A refusal,
    // as when preferences are still missing, is not reported to the game.
    if (S().backend != nullptr && !S().running) S().backend->RequestStart();
}

ROLLBACK_BUILTIN(F_LeaveGame) {
    // Managed handling stops at once, while the rest is left to the requested reset; the backend
    // is not deleted here, as game code may be calling from inside one of its frames.
    S().active = false;
    Collision_SetRollbackActive(false);
    Rollback_RequestReset();
}

ROLLBACK_BUILTIN(F_GetInput) {
    RollbackSessionState& s = S();
    // Set first, so that the error path returns a null struct.
    Value_InitObject(result, nullptr);
    if (!s.running) {
        Error_ReportRuntime("Do not read player input before the game has started. Call to rollback_get_input().");
        return;
    }
    const int32_t player = RequestedPlayer(self, argc, args, "rollback_get_input");
    Value_InitObject(result, RollbackInput_GetForPlayer(player, s.sessionType == kSessionSyncTest));
}

ROLLBACK_BUILTIN(F_GetInfo) {
    Value_InitObject(result, nullptr);
    if (!S().running) {
        Error_ReportRuntime("Do not read player info before the game has started. Call to rollback_get_info().");
        return;
    }
    const int32_t player = RequestedPlayer(self, argc, args, "rollback_get_info");
    Value_InitObject(result, PlayerInfoStruct(player));
}

ROLLBACK_BUILTIN(F_UseRandomInput) {
    S().randomInput = Arg_GetBool(args, 0);
    // The sync test takes the change from its next first pass on; the single-player backend
    // answers kSessionUnsupported, which is ignored.
    if (S().backend != nullptr) S().backend->SetRandomInputs(S().randomInput);
}

// Without an argument the display is turned on.
ROLLBACK_BUILTIN(F_DisplayEvents) { S().displayEvents = argc >= 1 ? Arg_GetBool(args, 0) : true; }

ROLLBACK_BUILTIN(F_SyncOnFrame) {
    // In a sync test this exempts the current frame and the next from the replay check. False
    // means that there is no backend.
    Value_InitBool(result, S().backend != nullptr && S().backend->MarkSyncFrame(false) == kSessionOk);
}

// ---- the variables ----

bool GetCurrentFrame(ZBObjectBase*, int32_t, RValue* out) {
    Value_InitInt64(out, S().currentFrame);
    return true;
}
bool GetConfirmedFrame(ZBObjectBase*, int32_t, RValue* out) {
    // -1 without a backend, and also in single player until the first frame has ended; the sync
    // test never gives less than 0.
    Value_InitInt64(out, S().backend != nullptr ? S().backend->GetConfirmedFrame() : -1);
    return true;
}
bool GetEventId(ZBObjectBase*, int32_t, RValue* out) {
    Value_InitInt64(out, S().eventId);
    return true;
}
// A null struct while no event is being dispatched.
bool GetEventParam(ZBObjectBase*, int32_t, RValue* out) {
    Value_InitObject(out, S().eventParam);
    return true;
}
bool GetGameRunning(ZBObjectBase*, int32_t, RValue* out) {
    Value_InitBool(out, S().running);
    return true;
}
bool GetApiServer(ZBObjectBase*, int32_t, RValue* out) {
    // The launch parameter is read on each access, so it already counts before
    // rollback_create_game has copied it to g_apiHost.
    const std::string api = LaunchParameter("api_env");
    Value_InitString(out, ("https://" + (api.empty() ? g_apiHost : api)).c_str());
    return true;
}

// While a rollback game is active, variables of instances of managed objects
// are not written while the session holds them read-only (draw events, before
// the game has started), nor given references to unmanaged instances, which a
// rollback could not restore.
bool RefusesManagedWrite(ZBObjectBase* object, int32_t id, const RValue* value) {
    if (!Rollback_State().active) return false;
    CInstance* inst = Instance_From(object);
    if (inst == nullptr || inst->objectRecord == nullptr || (inst->objectRecord->flags & kObjectManaged) == 0) {
        return false;
    }
    // Checked before the value is looked at, so while the guard is above 0 plain numbers are
    // refused as well as references.
    if (g_ManagedObjectGuard > 0) {
        Error_ReportRuntime("Writing to variable '%s' in managed object '%s' which is read-only. %s", Variable_GetName(id),
                            Object_GetName(inst->objectIndex), g_ManagedObjectGuardReason);
        return true;
    }
    // Only a value that is itself a reference is examined; its low 32 bits are the instance id. An
    // id that matches no instance passes.
    if (value->kind == VALUE_REF) {
        CInstance* target = Instance_FindById(static_cast<int32_t>(value->bits & 0xFFFFFFFFu));
        if (target != nullptr && (target->instanceFlags & kInstManaged) == 0) {
            Error_ReportRuntime("Writing reference to unmanaged object '%s' to variable '%s' in managed object '%s'.",
                                Object_GetName(target->objectIndex), Variable_GetName(id),
                                Object_GetName(inst->objectIndex));
            return true;
        }
    }
    return false;
}

}  // namespace

void Rollback_RegisterBuiltins() {
    // Installed once for the whole run; outside an active game the guard lets each write through
    // at its first test.
    g_VariableWriteGuard = RefusesManagedWrite;
    Builtin_Register("rollback_use_manual_start", F_UseManualStart, 0);
    Builtin_Register("rollback_use_late_join", F_UseLateJoin, 0);
    Builtin_Register("rollback_chat", F_Chat, 2);
    Builtin_Register("rollback_use_player_prefs", F_UsePlayerPrefs, 1);
    Builtin_Register("rollback_set_player_prefs", F_SetPlayerPrefs, 1);
    Builtin_Register("rollback_get_player_prefs", F_GetPlayerPrefs, 1);
    Builtin_Register("rollback_define_player", F_DefinePlayer, 1);
    Builtin_Register("rollback_define_input", F_DefineInput, 1);
    Builtin_Register("rollback_define_mock_input", F_DefineMockInput, 1);
    Builtin_Register("rollback_define_input_frame_delay", F_DefineInputFrameDelay, 1);
    Builtin_Register("rollback_define_extra_network_latency", F_DefineExtraNetworkLatency, 1);
    Builtin_Register("rollback_create_game", F_CreateGame, 1);
    Builtin_Register("rollback_join_game", F_JoinGame, 1);
    Builtin_Register("rollback_start_game", F_StartGame, 1);
    Builtin_Register("rollback_leave_game", F_LeaveGame, 1);
    Builtin_Register("rollback_get_input", F_GetInput, 1);
    Builtin_Register("rollback_get_info", F_GetInfo, 1);
    Builtin_Register("rollback_use_random_input", F_UseRandomInput, 1);
    Builtin_Register("rollback_display_events", F_DisplayEvents, 1);
    Builtin_Register("rollback_sync_on_frame", F_SyncOnFrame, 1);
    BuiltinVar_Provide("rollback_current_frame", GetCurrentFrame, nullptr);
    BuiltinVar_Provide("rollback_confirmed_frame", GetConfirmedFrame, nullptr);
    BuiltinVar_Provide("rollback_event_id", GetEventId, nullptr);
    BuiltinVar_Provide("rollback_event_param", GetEventParam, nullptr);
    BuiltinVar_Provide("rollback_game_running", GetGameRunning, nullptr);
    BuiltinVar_Provide("rollback_api_server", GetApiServer, nullptr);
}
