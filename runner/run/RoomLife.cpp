#include "runner/audio/AudioFrontEnd.h"
#include "runner/run/RoomLife.h"
#include "runner/debug/Profiler.h"
#include "runner/physics/Physics.h"
#include "runner/run/CommandLine.h"

#include <string.h>

#include <string>
#include <vector>

#include "runner/debug/Debug_NetworkInterface.h"
#include "runner/font/Font.h"
#include "runner/font/UILayer.h"
#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/PackageRead.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_Exception.h"
#include "runner/debug/Extension_Main.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Object.h"
#include "runner/gfx/Camera.h"
#include "runner/gfx/Effects.h"
#include "runner/input/Gamepad.h"
#include "runner/input/IO_VirtualKeys.h"
#include "runner/object/Collision.h"
#include "runner/object/Event_Dispatch.h"
#include "runner/object/Instance.h"
#include "runner/object/Instance_Create.h"
#include "runner/object/Object_Class.h"
#include "runner/object/TimeSource.h"
#include "runner/room/Room.h"
#include "runner/room/Room_Layers.h"
#include "runner/room/Room_Viewport.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/VertexFormat.h"
#include "runner/input/IO_Main.h"
#include "runner/io/GameSave.h"
#include "runner/run/Window.h"
#include "runner/run/DataPackage.h"
#include "runner/run/Run_Variables.h"
#include "runner/run/MainLoop.h"
#include "runner/run/RoomLife_Internal.h"
#include "runner/run/RunServices.h"
#include "runner/sequence/Particle.h"
#include "runner/sprite/Draw.h"

bool g_RoomJustStarted = false;
std::vector<CarriedInstance> g_CarriedInstances;

namespace {

// Generations the collection at game end takes in.
constexpr int32_t kGameEndCollectGenerations = 4;

std::vector<CarriedInstance>& g_carried = g_CarriedInstances;
// The saved game that a -300 change loads.
std::string g_loadName;

char* CopyText(const char* text) {
    if (text == nullptr) return nullptr;
    const size_t n = strlen(text) + 1;
    char* copy = static_cast<char*>(Memory_Alloc(n, __FILE__, __LINE__, false));
    memcpy(copy, text, n);
    return copy;
}

// Lets an instance go that no room holds any more: the collector frees a
// registered instance once nothing refers to it; one made while the
// collector was off is deleted here. It leaves its object first, so that
// freeing it later never reaches an object record of an ended game.
void LetGo(CInstance* inst) {
    InstanceMap_Remove(inst);
    inst->Unlink();
    ObjectContainer_Remove(inst);
    if (inst->slotIndex < 0) delete inst;
}

void ClearCarried(bool letGo) {
    for (CarriedInstance& c : g_carried) {
        Memory_Free(c.layerName, 0);
        if (letGo && c.inst != nullptr) LetGo(c.inst);
    }
    g_carried.clear();
    g_RoomTransitionInstances.clear();
}

void FlushAndRemove() {
    MainLoop_FlushPendingLists();
    if (CurrentRoom != nullptr) CurrentRoom->RemoveMarkedInstances();
}

// An object whose ancestor keeps its instances in the spatial trees does too.
void InheritSpatialMark(CInstance* inst) {
    CObject* record = inst->objectRecord;
    if (record == nullptr || (record->flags & kObjectSpatial) != 0) return;
    for (CObject* a = record->parent; a != nullptr; a = a->parent) {
        if ((a->flags & (kObjectInCollisionEvent | kObjectSpatial)) != 0) {
            record->SetSpatial();
            return;
        }
    }
}

// Instance flag: carried into the room by this room start (its creation
// events do not run again).
constexpr uint32_t kInstCarriedIn = 0x100;

// Brings the carried instances into the room that is starting.
void AdoptCarried(CRoom* room) {
    for (CarriedInstance& c : g_carried) {
        CInstance* inst = c.inst;
        c.inst = nullptr;
        if (inst == nullptr) continue;
        CLayer* layer = RoomModel_LayerForCarried(room, c.layerName, inst->depth);
        CInstance* stored = Instance_FindById(inst->id);
        if (stored != nullptr && stored != inst) {
            // The room kept its own record of this instance from an earlier
            // visit: the travelling instance, whose state is the newer one,
            // takes its place, so that no second instance with that id
            // appears. The stored record is let go rather than made a copy of
            // the traveller: the game's code holds the traveller itself (its
            // methods are bound to it, its structs and references name it),
            // and a copy would leave all of those on an instance that is gone.
            room->RemoveInstanceFromLayer(stored);
            RoomModel_Detach(room, stored);
            LetGo(stored);
        }
        if (inst->objectRecord != nullptr) inst->objectRecord->AddInstance(inst);
        // The trees it stood in went with the room it left: it is in none
        // until attaching puts it in this room's.
        inst->instanceFlags &= ~kInstInTree;
        inst->instanceFlags |= kInstBoxDirty;
        inst->MarkMoved();
        // Attaching gives it its element: on the layer it came on, or on one
        // of its depth.
        if ((inst->instanceFlags & kInstTreeOther) == 0) RoomModel_PlaceOnLayer(room, inst, layer);
        RoomModel_Attach(room, inst);
        // Its body went with the room it left: it gets one in this room's
        // world (none when the room has no world).
        Physics_RebuildInstanceBody(inst, room);
        inst->instanceFlags |= kInstCarriedIn;
        InheritSpatialMark(inst);
    }
    ClearCarried(false);
}

// Runs the creation events of the room's new instances in creation order.
void RunCreationOrder(const std::vector<int32_t>& order) {
    for (int32_t id : order) {
        CInstance* inst = Instance_FindById(id);
        if (inst == nullptr) continue;
        if ((inst->instanceFlags & kInstCarriedIn) != 0) {
            inst->instanceFlags &= ~kInstCarriedIn;
            continue;
        }
        if ((inst->instanceFlags & (kInstDestroyed | kInstDestroyPending)) != 0) continue;
        Event_PerformOnInstance(inst, inst, EVENT_PRECREATE, 0);
        if (inst->preCreationCode != nullptr) {
            TempValue result;
            CCode_RunWithArgs(inst, inst, inst->preCreationCode, &result.v, 0);
        }
        inst->instanceFlags |= kInstCleanupAllowed;
        Event_PerformOnInstance(inst, inst, EVENT_CREATE, 0);
        if (inst->creationCode != nullptr) {
            TempValue result;
            CCode_RunWithArgs(inst, inst, inst->creationCode, &result.v, 0);
        }
    }
}

// The view cameras of a persistent room outlive its end; the other rooms'
// copies go.
void EndViewCameras(CRoom* room) {
    for (int32_t v = 0; v < 8; ++v) {
        if (CCamera* c = Camera_Get(room->views[v]->cameraId)) c->kept = room->persistent;
    }
    g_CameraManager.RoomEnd();
}

void DeleteRunningRoom(int32_t index) {
    CRoom* room = Room_GetRunning(index);
    if (room == nullptr) return;
    Room_SetRunning(index, nullptr);
    RoomModel_DeleteRunningRoom(room);
}

}  // namespace

// ---- game start ----

bool Run_IsRunning() { return g_GameRunning; }

void Run_SetRunning(bool on) { g_GameRunning = on; }

void Game_Prepare() {
    Draw_SetColour(DefaultDrawColour);
    GameSpeed_SetFPS(&g_GameSpeed, g_GameHeader.frameRate);
    RunVariables_ResetCaptionValues();
    g_FramesDrawn = 0;
    // The window opened before the package's options were read: its cursor
    // is set again from the header's flag and the options' show-cursor.
    Window_ResetCursor();
    // Textures are filtered as the package's header asks, whatever ran since
    // the device started; the base of the GPU state stack, pushed after
    // this, keeps it for every start and restart.
    GR_SetInterpolation((g_GameHeader.optionFlags & kGameHeaderInterpolate) != 0);
    XInput_Init();
}

void Run_Start() {
    if (!Run_IsRunning()) {
        Run_SetRunning(true);
        // The first room's creation code and events run here, outside any
        // frame: what they throw and do not catch ends the game as in a frame.
        try {
            Game_Start(false);
        } catch (ZBKWLException& e) {
            Exception_HandleUnhandled(e);
        }
    }
    g_FrameHeld = false;
    MainLoop_ResetClock();
    (void)Win_ProcessMessages();
    OutputConsole->Output("**********************************.\n");
    OutputConsole->Output("Entering main loop.\n");
    OutputConsole->Output("**********************************.\n");
    // The profiler starts with the game, unless the package turned the
    // debugger off.
    if (g_GameHeader.debugDisabled == 0) {
        const std::string& dump = g_CommandLine.profileDumpFile;
        Profiler::Start(dump.empty() ? nullptr : dump.c_str(), g_CommandLine.profileDumpCount);
    }
    // A game still waiting for its debugger runs no frame until the debugger
    // lets it go; the main loop then enters the first room.
    if (Debug_IsWaitingForDebugger()) {
        g_FrameHeld = true;
        Debug_HoldForDebugger();
    }
    // Once per start-up, after the game has started: a restart starts the
    // game again without telling the audio status a second time.
    Audio_PostSystemStatusEvent();
}

bool Game_Start(bool restarting) {
    EffectsManager::Init();
    OutputConsole->Output("Done g_EffectsManager.Init()\n");
    // The states a game left pushed go: the base pushed at preparation is
    // restored and pushed again as the bottom of the stack.
    while (RenderStateManager::StackDepth() > 0) RenderStateManager::PopState(false);
    RenderStateManager::PushState();
    OutputConsole->Output("Done RenderStateManager\n");
    ObjectLists_Build();
    OutputConsole->Output("Done ObjectLists\n");
    // Its own line, "Done Extension_Initialize", follows only a success.
    if (!Extension_Initialize()) return false;
    // Running rooms past the rooms of the data (added at run time) go.
    for (int32_t i = Room_GetCount(); i < Room_RunningSlots(); ++i) DeleteRunningRoom(i);
    if (!g_carried.empty()) {
        OutputConsole->Output("Doing Persistent Instances\n");
        for (CarriedInstance& c : g_carried) {
            if (c.inst == nullptr) continue;
            if (!restarting || (c.inst->instanceFlags & kInstPersistent) != 0) {
                LetGo(c.inst);
                c.inst = nullptr;
            }
        }
        OutputConsole->Output("Done Persistent Instances\n");
    }
    if (!restarting) ClearCarried(false);
    // While the debugger is awaited the first room waits too.
    if (!Debug_IsWaitingForDebugger()) Game_EnterFirstRoom();
    Memory_ReportUsage(nullptr, nullptr, false);
    Memory_DumpStats(-1, "Current Memory Stats");
    // The memory report's own result (0 without a callback) would tell a
    // started game as failed: the start's result is whether it started.
    return true;
}

void Game_EnterFirstRoom() {
    int32_t code = RoomChangeCode;
    if (code == kRoomChangeEndAfterError || code == kRoomChangeEndGame) {
        Console_Printf("Game ended before loading first room\n");
        Run_SetRunning(false);
        return;
    }
    if (code == kRoomChangeRestart || code == kRoomChangeNone) code = Room_GetFirst();
    // A first room that does not exist (a package without rooms) cannot be
    // started: the game ends as if asked to before it.
    if (code < 0 || !Room_Exists(code)) {
        Console_Printf("Game ended before loading first room\n");
        Run_SetRunning(false);
        return;
    }
    OutputConsole->Output("About to startroom\n");
    Room_Start(code, true);
    if (RoomChangeCode >= 0) Room_Switch(RoomChangeCode);
}

// ---- rooms ----

void Room_Start(int32_t index, bool gameStart) {
    RoomChangeCode = kRoomChangeNone;
    // A game starts with no key held or pressed, no typed text and no mouse
    // button down.
    if (gameStart) IO_Clear();
    // The effect systems outlive rooms; their particles stay in the room they
    // were made in.
    ParticleEffects_Clear();
    CRoom* room = Room_GetRunning(index);
    std::vector<int32_t> creationOrder;
    const bool existing = room != nullptr;
    if (existing) {
        // A persistent room visited before: its instances come back into
        // their objects' lists and the id map.
        for (CInstance* inst = room->activeHead; inst != nullptr; inst = inst->roomNext) {
            if (inst->objectRecord != nullptr) inst->objectRecord->AddInstance(inst);
            InstanceMap_Insert(inst);
            inst->instanceFlags &= ~kInstInTree;
        }
        for (CInstance* inst = room->deactivatedHead; inst != nullptr; inst = inst->roomNext) {
            inst->instanceFlags &= ~kInstInTree;
        }
        // Its layers were put to rest when it was left.
        room->SetupLayerElements();
    } else {
        // The copy's views take clones of the package views' cameras.
        room = RoomModel_MakeRunningCopy(index, &creationOrder);
        Room_SetRunning(index, room);
    }
    Run_SetCurrentRoom(room);
    Room_Current = index;
    if (existing) {
        // The bodies of a persistent room's instances went when it was left:
        // its world gives them new ones.
        for (CInstance* inst = room->activeHead; inst != nullptr; inst = inst->roomNext) {
            if ((inst->instanceFlags & (kInstDestroyed | kInstDestroyPending)) == 0) Physics_RebuildInstanceBody(inst, room);
        }
    }
    // The spatial trees hold the new room's instances.
    Collision_RebuildTrees(true);
    g_CameraManager.RoomStart();
    Particles_RoomStart();
    Room_ApplyViewportSize();

    // Viewport and GUI layers of the room left behind travel on; the UI
    // layers get their room layers at the first room start.
    room->AdoptCarriedLayers();
    UILayers_AttachAll();
    AdoptCarried(room);
    if (!existing) RunCreationOrder(creationOrder);
    FlushAndRemove();

    if (gameStart) {
        Event_PerformAll(EVENT_OTHER, 2);
        FlushAndRemove();
    }
    if (!existing) RoomModel_RunCreationCode(room);
    Event_PerformAll(EVENT_OTHER, 4);
    EffectsManager::RoomStart(room);
    FlushAndRemove();
    g_RoomJustStarted = true;
}

void Room_End(bool gameEnding) {
    CRoom* room = CurrentRoom;
    if (room == nullptr) return;
    EndViewCameras(room);
    FlushAndRemove();

    const int32_t savedCode = RoomChangeCode;
    RoomChangeCode = kRoomChangeNone;
    EffectsManager::RoomEnd(room);
    Event_PerformAll(EVENT_OTHER, 5);
    FlushAndRemove();
    if (gameEnding) {
        Event_PerformAll(EVENT_OTHER, 3);
        // Persistent instances get their clean-up event when the game ends.
        room->CleanUpPersistentInstances();
        FlushAndRemove();
    }
    RoomChangeCode = savedCode;
    Particles_RoomEnd();
    // Virtual keys belong to the room that made them.
    IO_VirtualKeyDeleteAll();

    if (!g_PendingActivations.empty()) room->SyncLists();
    g_PendingActivations.clear();
    ClearCarried(true);

    // The instances that travel on. Every body belongs to this room's world:
    // it goes with the room, for the instances that stay and those that go.
    for (CInstance* inst = room->activeHead; inst != nullptr; inst = inst->roomNext) {
        Physics_FreeInstanceBody(inst);
        const bool alive = (inst->instanceFlags & (kInstDestroyed | kInstDeactivated | kInstDestroyPending)) == 0;
        if ((inst->instanceFlags & kInstTreeOther) != 0 || (alive && (inst->instanceFlags & kInstPersistent) != 0)) {
            Room_CarryInstance(inst);
        }
    }
    for (CInstance* inst = room->deactivatedHead; inst != nullptr; inst = inst->roomNext) {
        Physics_FreeInstanceBody(inst);
        if ((inst->instanceFlags & kInstTreeOther) != 0) Room_CarryInstance(inst);
    }
    // Every room lets its carried instances go here, a persistent one and
    // one about to be deleted alike: putting the layers to rest below must
    // not reach them, as they keep their layer flags for the next room.
    for (const CarriedInstance& c : g_carried) room->DetachCarriedInstance(c.inst, false);
    FlushAndRemove();

    if (room->persistent) {
        // The room keeps its instances for the next visit; while it is not
        // running they stay out of their objects' lists and the id map.
        constexpr uint32_t kStays = kInstDestroyed | kInstDeactivated | kInstPersistent | kInstTreeOther |
                                    kInstDestroyPending;
        for (CInstance* inst = room->activeHead; inst != nullptr; inst = inst->roomNext) {
            if ((inst->instanceFlags & kStays) != 0) continue;
            InstanceMap_Remove(inst);
            Instance_RemoveFromPendingLists(inst);
            if (inst->objectRecord != nullptr) inst->objectRecord->RemoveInstance(inst);
        }
        // Its layers come to rest: no element stays linked to an instance
        // while the room is not running (they keep their layer for the next
        // visit), running sequences of its elements end, and the shared
        // layer-script instance is let go.
        room->ResetLayerElements();
    } else {
        room->ResetLayerElements();
        DeleteRunningRoom(room->index);
    }
    g_PendingActivations.clear();
    Collision_ResetTrees();
    CurrentRoom = nullptr;
    Room_Current = -1;
}

void Room_Switch(int32_t index) {
    if (g_GameHeader.debugDisabled == 0) {
        const std::string from = Room_GetName(CurrentRoom != nullptr ? CurrentRoom->index : -1);
        const std::string to = Room_GetName(index);
        Console_Printf("Room switch from %s to %s\n", from.c_str(), to.c_str());
        Debug_QueueMessage(kDebugMessageGameFlow, "Room switch from %s to %s", from.c_str(), to.c_str());
    }
    Room_End(false);
    Room_Start(index, false);
}

void Room_CarryInstance(CInstance* inst) {
    const char* name = CurrentRoom != nullptr ? RoomModel_CarriedLayerName(CurrentRoom, inst) : nullptr;
    g_carried.push_back({inst, CopyText(name)});
    // The copy of the next room makes no instance of its own for this id.
    g_RoomTransitionInstances.push_back(inst);
}

int32_t Room_CountExisting() {
    int32_t n = 0;
    for (int32_t i = 0; i < Room_RunningSlots(); ++i) n += Room_GetRunning(i) != nullptr ? 1 : 0;
    return n;
}

// ---- the room change, game end ----

bool MainLoop_HandleRoomChange() {
    const int32_t code = RoomChangeCode;
    if (code == kRoomChangeNone) return false;
    // The sounds play on into the room-end and game-end events; the game's
    // end stops them.
    if (code == kRoomChangeEndAfterError || code == kRoomChangeEndGame) {
        Run_SetRunning(false);
        return true;
    }
    if (code == kRoomChangeLoadGame) {
        RoomChangeCode = kRoomChangeNone;
        // Keys, typed text and buttons from before the load are not the
        // loaded game's.
        IO_Clear();
        GameSave_QueueLoad(g_loadName.c_str());
        return false;
    }
    if (code == kRoomChangeRestart) {
        Game_End();
        // The restarted game learns of the pads already present.
        Gamepad_PostDiscoveredAll();
        // Breakpoints the debugger's restart set aside hold again from the
        // first event of the restarted game on.
        Debug_OnRoomChange();
        Game_Start(true);
        return false;
    }
    if (code < 0 || !Room_Exists(code)) {
        // No such room: nothing to switch to. Switching would build the
        // running room from room data that does not exist and leave the game
        // without a current room, so the request is dropped with a message.
        Console_Printf("Unexisting room number: %d\n", code);
        RoomChangeCode = kRoomChangeNone;
        return false;
    }
    Room_Switch(code);
    return false;
}

void Game_End() {
    try {
        Room_End(true);
        for (int32_t i = 0; i < Room_RunningSlots(); ++i) DeleteRunningRoom(i);
        CurrentRoom = nullptr;
        Room_Current = -1;
        // A finalisation function that cannot run ends the clean-up here:
        // sounds, drawing state, layer effects and time sources stay.
        if (!Extension_Finalize()) return;
        Window_ResetCursor();
        Audio_SoundStopAll(true);
        Text_Reset();
        RenderStateManager::Init();
        Collision_ResetTrees();
        EffectsManager::Shutdown();
        // Every time source and pending delayed call belongs to the game
        // that ended; a restart begins without them.
        TimeSource_DestroyAll();
        // Vertex formats belong to the game that ended: a restarted game
        // builds its own, and a buffer kept from before reports its format
        // invalid. Buffers and GIF captures stay: game code of a restarted
        // game may still hold them. They go at the end of the run.
        VertexFormat_DeleteAll();
        GC_CollectStep(kGameEndCollectGenerations);
    } catch (ZBKWLException& e) {
        Exception_HandleUnhandled(e);
    }
}

void RoomLife_Shutdown() {
    for (int32_t i = 0; i < Room_RunningSlots(); ++i) DeleteRunningRoom(i);
    ClearCarried(true);
    // The layer-script instance belongs to the game that ends.
    Layer_ForgetScriptInstance();
    CurrentRoom = nullptr;
    Room_Current = -1;
    g_RoomJustStarted = false;
    g_loadName.clear();
}

// ---- the "KWEN" chunk ----

bool GameEnd_ReadChunk(const DataPackage_Chunk& chunk) {
    uint32_t count = 0;
    if (!DataPackage_ReadU32(chunk.data, chunk.size, chunk.bodyOffset, &count)) {
        Console_Printf("KWEN chunk is too short\n");
        return false;
    }
    if (uint64_t(count) * 4 > uint64_t(chunk.bodySize) - 4) {
        Console_Printf("KWEN chunk lists %u code ids but holds only %u bytes\n", count, chunk.bodySize);
        return false;
    }
    std::vector<int32_t> ids(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t id = 0;
        DataPackage_ReadU32(chunk.data, chunk.size, size_t(chunk.bodyOffset) + 4 + size_t(i) * 4, &id);
        ids[i] = int32_t(id);
    }
    Game_SetEndScripts(ids.data(), int32_t(count));
    return true;
}
