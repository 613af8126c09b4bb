// Saved games driven through the main loop: a save written during a frame,
// the state changed, a load queued, and the saved state back at the start of
// the next frame's update; the refusals of the queue; saves that are damaged
// or cut short.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Save.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Code_Text.h"
#include "runner/code/Code_Variable.h"
#include "runner/code/Kwl.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/gfx/Camera.h"
#include "runner/input/IO_Main.h"
#include "runner/input/IO_VirtualKeys.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"
#include "runner/io/BufferValue.h"
#include "runner/io/FilePath.h"
#include "runner/io/GameSave.h"
#include "runner/io/SaveArea.h"
#include "runner/object/Instance_Create.h"
#include "runner/room/Room_Layers.h"
#include "runner/room/Room_State.h"
#include "runner/run/DataPackage.h"
#include "runner/run/MainLoop.h"
#include "runner/run/RoomLife.h"
#include "tests/io/FileStateReset.h"
#include "tests/object/ObjectFixture.h"
#include "tests/support/InProcessRunner.h"

using objtest::Log;
using objtest::Obj;

namespace {

constexpr int32_t kMover = 0;    // logs its x in its step event
constexpr int32_t kStayer = 1;   // logs its clean-up event

// Bytes of the virtual-key section: mark and count, then 128 slots of two
// s16 and ten s32.
constexpr size_t kVirtualKeyBytes = 8 + 128 * (2 * 2 + 10 * 4);

int64_t g_now = 0;
int64_t FakeClock() { return g_now; }
void FakeSleep(int64_t micros) { g_now += micros; }

}  // namespace

KWL_EVENT(kwl_Object_oMover_Step_0) {
    Log().push_back("step x=" + std::to_string(int(static_cast<CInstance*>(selfObject())->x)));
}
KWL_EVENT(kwl_Object_oStayer_CleanUp_0) { Log().push_back("stayer clean-up"); }

namespace {

class GameSaveTest : public objtest::Game {
protected:
    void SetUp() override {
        Game::SetUp();
        // A save area of the test's own.
        char pattern[] = "/tmp/kw_gamesave_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        const char* old = getenv("XDG_DATA_HOME");
        m_hadData = old != nullptr;
        if (m_hadData) m_previousData = old;
        setenv("XDG_DATA_HOME", (m_root + "/data").c_str(), 1);
        std::filesystem::create_directories(m_root + "/game");
        iotest::ClearSaveArea();
        SaveArea_SetGameFile((m_root + "/game/data.win").c_str());
        iotest::SetSaveProject("SaveGame", false);

        g_now = 1000000;
        MainLoop_SetClock(FakeClock, FakeSleep);
        g_MainLoopTiming = MainLoopTiming();
        g_MainLoopTiming.method = 0;
        Obj stayer{"oStayer", -1, {{EVENT_CLEANUP, 0, "kwl_Object_oStayer_CleanUp_0"}}};
        ASSERT_TRUE(Load({{"oMover", -1, {{EVENT_STEP, 0, "kwl_Object_oMover_Step_0"}}}, stayer}, 2));
        CurrentRoom = nullptr;
        Room_Current = -1;
        Game_Prepare();
        GameSpeed_SetFPS(&g_GameSpeed, 60);
        // A fresh table of 128 free slots, as input start-up makes it.
        m_madeKeys = IO_VirtualKeys() == nullptr;
        IO_VirtualKeysCreate();
        Room_Get(0)->AddLayer(7, 300, "Actors");
        Run_Start();
        CLayer* actors = CurrentRoom->FindLayerByName("Actors");
        ASSERT_NE(actors, nullptr);
        m_actorsId = actors->id;
    }

    void TearDown() override {
        if (m_madeKeys) IO_VirtualKeysFree();
        Runner_Finalise();
        MainLoop_SetClock(nullptr, nullptr);
        g_MainLoopTiming = MainLoopTiming();
        Game::TearDown();
        if (m_hadData) {
            setenv("XDG_DATA_HOME", m_previousData.c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
        iotest::ClearSaveArea();
        std::error_code error;
        std::filesystem::remove_all(m_root, error);
    }

    void Frame() { MainLoop_Frame(); }

    // ---- values ----

    static int32_t Id(const char* name) { return Variable_GetMemberId(nullptr, name); }
    static double Var(ZBObjectBase* object, const char* name) {
        RValue* cell = object->FindVarById(Id(name));
        return cell != nullptr ? Value_ToReal(cell) : -12345;
    }
    static void SetVar(ZBObjectBase* object, const char* name, double value) {
        RValue v;
        Value_InitReal(&v, value);
        Value_Assign(object->GetOrCreateVarSlot(Id(name)), &v);
    }
    static double BuiltinVar(const char* name) {
        TempValue v;
        BuiltinVar_Get(nullptr, Variable_FindIdByName(name), static_cast<int32_t>(kIndexWholeValue), &v.v);
        return Value_ToReal(&v.v);
    }
    static void SetBuiltinVar(const char* name, double value) {
        RValue v;
        Value_InitReal(&v, value);
        BuiltinVar_Set(nullptr, Variable_FindIdByName(name), static_cast<int32_t>(kIndexWholeValue), &v);
    }

    // Runs a built-in row by name with one argument.
    static void Call(const char* name, RValue arg) {
        int32_t id = -1;
        ASSERT_TRUE(Function_FindIdByName(name, &id)) << name;
        const char* rowName = nullptr;
        BuiltinRoutine routine = nullptr;
        int32_t argc = 0;
        Builtin_GetEntry(id, &rowName, &routine, &argc);
        TempValue result;
        routine(&result.v, nullptr, nullptr, 1, &arg);
        Value_Free(&arg);
    }
    // Runs a built-in row by name with numbers for arguments; gives its result.
    static double CallNumbers(const char* name, std::initializer_list<double> numbers) {
        int32_t id = -1;
        EXPECT_TRUE(Function_FindIdByName(name, &id)) << name;
        const char* rowName = nullptr;
        BuiltinRoutine routine = nullptr;
        int32_t argc = 0;
        Builtin_GetEntry(id, &rowName, &routine, &argc);
        std::vector<RValue> args(numbers.size());
        size_t i = 0;
        for (double n : numbers) Value_InitReal(&args[i++], n);
        TempValue result;
        routine(&result.v, nullptr, nullptr, int(args.size()), args.data());
        return Value_ToReal(&result.v);
    }
    static RValue Text(const char* text) {
        RValue v;
        Value_InitString(&v, text);
        return v;
    }
    static RValue BufferRef(int32_t index) {
        RValue v;
        Value_InitRefTyped(&v, REF_BUFFER, index);
        return v;
    }

    // The bytes of a save written now.
    std::vector<uint8_t> SaveBytes() {
        const int32_t index = Buffer_Create(64, eBuffer_Grow, 1);
        EXPECT_TRUE(GameSave_ToBuffer(index));
        IBuffer* b = Buffer_GetByIndex(index);
        std::vector<uint8_t> bytes(b->data, b->data + b->usedSize);
        Buffer_Delete(index);
        return bytes;
    }
    // A buffer holding these bytes, queued for the next frame.
    int32_t QueueBytes(const std::vector<uint8_t>& bytes) {
        // Exactly these bytes: a larger buffer would read on into its zero bytes.
        auto* copy = static_cast<uint8_t*>(Memory_Alloc(bytes.size() + 1, __FILE__, __LINE__, true));
        if (!bytes.empty()) memcpy(copy, bytes.data(), bytes.size());
        const int32_t index = Buffer_CreateFromMemory(copy, int32_t(bytes.size()), true, eBuffer_Grow, 1);
        EXPECT_TRUE(GameSave_QueueLoadBuffer(index));
        return index;
    }
    std::string SavePath(const char* name) const { return m_root + "/data/SaveGame/" + name; }

    // The state the tests save: a mover on the "Actors" layer with a
    // variable, a deactivated mover, a global, the score and a virtual key,
    // and a tilemap and a sprite element on the layer.
    void MakeState() {
        m_mover = Instance_CreateLayer(kMover, 10, 20, m_actorsId, nullptr, nullptr);
        ASSERT_NE(m_mover, nullptr);
        SetVar(m_mover, "gs_hp", 7);
        m_moverId = m_mover->id;
        CInstance* sleeper = Instance_CreateDepth(kMover, 50, 60, 0, nullptr, nullptr);
        m_sleeperId = sleeper->id;
        sleeper->Deactivate();
        CurrentRoom->SyncLists();
        SetVar(g_GlobalObject, "gs_coins", 3);
        // A global array holding a number, a text and a nested array.
        RValue* bag = g_GlobalObject->GetOrCreateVarSlot(Id("gs_bag"));
        Value_InitReal(Array_PrepareForWrite(bag, 0), 4);
        Value_InitString(Array_PrepareForWrite(bag, 1), "two");
        RValue* inner = Array_PrepareForWrite(bag, 2);
        Value_InitReal(Array_PrepareForWrite(inner, 1), 6);
        SetBuiltinVar("score", 120);
        ASSERT_EQ(IO_VirtualKeyAdd(4, 5, 30, 40, 65), 1);

        CLayerElement* tiles = Layer_NewElement(LAYER_ELEMENT_TILEMAP);
        Layer_ResizeTilemap(tiles, 3, 2);
        for (int32_t i = 0; i < 6; ++i) tiles->tilemap.cells[i] = uint32_t(i + 1) | (i == 5 ? 1u << 29 : 0);
        tiles->tilemap.tileset = 2;
        CurrentRoom->AddLayerElement(CurrentRoom->GetLayer(m_actorsId), tiles, false);
        CLayerElement* sprite = Layer_NewElement(LAYER_ELEMENT_SPRITE);
        sprite->sprite.x = 33;
        sprite->sprite.imageIndex = 3;  // mid-animation: saved without the frame
        CurrentRoom->AddLayerElement(CurrentRoom->GetLayer(m_actorsId), sprite, false);
        m_cameraId = Camera_Create();
        Camera_Get(m_cameraId)->viewX = 12;
        m_lastId = Instance_LastId;
    }

    // Changes everything MakeState made.
    void ChangeState() {
        m_mover->x = 99;
        SetVar(m_mover, "gs_hp", 1);
        m_extraId = Instance_CreateDepth(kMover, 1, 1, 0, nullptr, nullptr)->id;
        SetVar(g_GlobalObject, "gs_coins", 9);
        SetVar(g_GlobalObject, "gs_bag", 0);
        SetBuiltinVar("score", 5);
        IO_VirtualKeyDeleteAll();
        g_CameraManager.DestroyCamera(m_cameraId);
    }

    // What MakeState saved is what the game holds.
    void ExpectSavedState() {
        CInstance* mover = Instance_FindById(m_moverId);
        ASSERT_NE(mover, nullptr);
        EXPECT_FLOAT_EQ(mover->x, 10);
        EXPECT_FLOAT_EQ(mover->y, 20);
        EXPECT_EQ(Var(mover, "gs_hp"), 7);
        EXPECT_EQ(mover->layerId, m_actorsId);
        EXPECT_EQ(mover->objectIndex, kMover);
        EXPECT_EQ(Object_FindByIndex(kMover)->instances.count, 1);  // the active mover alone
        CInstance* sleeper = Instance_FindById(m_sleeperId);
        ASSERT_NE(sleeper, nullptr);
        EXPECT_TRUE((sleeper->instanceFlags & kInstDeactivated) != 0);
        EXPECT_EQ(CurrentRoom->deactivatedHead, sleeper);
        EXPECT_EQ(CurrentRoom->activeCount, 1);
        EXPECT_EQ(Instance_FindById(m_extraId), nullptr);
        EXPECT_EQ(Instance_LastId, m_lastId);
        EXPECT_EQ(Var(g_GlobalObject, "gs_coins"), 3);
        RValue* bag = g_GlobalObject->FindVarById(Id("gs_bag"));
        ASSERT_NE(bag, nullptr);
        ASSERT_EQ(Value_Kind(bag), VALUE_ARRAY);
        RValue* number = Value_ArrayElementOrNull(bag, 0);
        RValue* text = Value_ArrayElementOrNull(bag, 1);
        RValue* inner = Value_ArrayElementOrNull(bag, 2);
        ASSERT_TRUE(number != nullptr && text != nullptr && inner != nullptr);
        EXPECT_EQ(Value_ToReal(number), 4);
        ASSERT_EQ(Value_Kind(text), VALUE_STRING);
        EXPECT_STREQ(RefString_GetText(text->str), "two");
        RValue* six = Value_ArrayElementOrNull(inner, 1);
        ASSERT_NE(six, nullptr);
        EXPECT_EQ(Value_ToReal(six), 6);
        EXPECT_EQ(BuiltinVar("score"), 120);
        const VirtualKey& key = IO_VirtualKeys()[0];
        EXPECT_EQ(key.flags, kVirtualKeyInUse);
        EXPECT_EQ(key.x2, 34);
        EXPECT_EQ(key.y2, 45);
        EXPECT_EQ(key.key, 65);
        EXPECT_EQ(IO_VirtualKeys()[1].flags, 0);
        ASSERT_NE(Camera_Get(m_cameraId), nullptr);
        EXPECT_FLOAT_EQ(Camera_Get(m_cameraId)->viewX, 12);

        CLayer* actors = CurrentRoom->GetLayer(m_actorsId);
        ASSERT_NE(actors, nullptr);
        EXPECT_STREQ(actors->name, "Actors");
        EXPECT_EQ(actors->depth, 300);
        int32_t instances = 0;
        const CLayerElement* tiles = nullptr;
        const CLayerElement* sprite = nullptr;
        for (const CLayerElement* e = actors->elementsHead; e != nullptr; e = e->next) {
            if (e->kind == LAYER_ELEMENT_INSTANCE) {
                ++instances;
                EXPECT_EQ(e->instance.instance, mover);
            }
            if (e->kind == LAYER_ELEMENT_TILEMAP) tiles = e;
            if (e->kind == LAYER_ELEMENT_SPRITE) sprite = e;
        }
        EXPECT_EQ(instances, 1);
        ASSERT_NE(tiles, nullptr);
        ASSERT_EQ(tiles->tilemap.width, 3);
        ASSERT_EQ(tiles->tilemap.height, 2);
        EXPECT_EQ(tiles->tilemap.tileset, 2);
        EXPECT_EQ(tiles->tilemap.cells[0], 1u);
        EXPECT_EQ(tiles->tilemap.cells[5], 6u | 1u << 29);
        ASSERT_NE(sprite, nullptr);
        EXPECT_FLOAT_EQ(sprite->sprite.x, 33);
        EXPECT_FLOAT_EQ(sprite->sprite.imageIndex, 0);
    }

    std::string m_root;
    std::string m_previousData;
    bool m_hadData = false;
    bool m_madeKeys = false;
    int32_t m_actorsId = -1;  // the "Actors" layer, which keeps its id through a load
    CInstance* m_mover = nullptr;
    int32_t m_moverId = -1;
    int32_t m_sleeperId = -1;
    int32_t m_extraId = -1;
    int32_t m_lastId = 0;
    int32_t m_cameraId = -1;
};

TEST_F(GameSaveTest, ABufferLoadBringsTheSavedRoomBackAtTheNextFrame) {
    MakeState();
    const int32_t index = Buffer_Create(64, eBuffer_Grow, 1);
    Call("game_save_buffer", BufferRef(index));
    IBuffer* buffer = Buffer_GetByIndex(index);
    ASSERT_GT(buffer->usedSize, 0);
    ChangeState();

    Call("game_load_buffer", BufferRef(index));
    // Queued only: the frame that asked still runs with the changed state.
    EXPECT_FLOAT_EQ(m_mover->x, 99);
    EXPECT_TRUE(GameSave_LoadPending());
    Log().clear();
    Frame();
    EXPECT_FALSE(GameSave_LoadPending());
    ExpectSavedState();
    // The frame's step already saw the loaded mover.
    EXPECT_EQ(Log(), (std::vector<std::string>{"step x=10"}));
    // The game's buffer stays, read from its start to where the last section ended.
    ASSERT_EQ(Buffer_GetByIndex(index), buffer);
    EXPECT_EQ(buffer->position, buffer->usedSize);
    // Nothing is loaded twice.
    m_extraId = Instance_CreateDepth(kMover, 1, 1, 0, nullptr, nullptr)->id;
    EXPECT_FALSE(GameSave_ApplyQueued());
    EXPECT_NE(Instance_FindById(m_extraId), nullptr);
}

TEST_F(GameSaveTest, TheRunStateComesBackAndAPendingRoomChangeIsHandled) {
    SetBuiltinVar("show_lives", 1);
    TempValue caption;
    Value_InitString(&caption.v, "Points: ");
    BuiltinVar_Set(nullptr, Variable_FindIdByName("caption_score"), static_cast<int32_t>(kIndexWholeValue), &caption.v);
    g_FramesDrawn = 41;
    g_DrawEventsEnabled = false;
    const uint32_t tileId = g_GameHeader.lastTileId;
    g_GameHeader.lastTileId = 77;
    RoomChangeCode = 1;  // asked for during the frame that saved
    const uint32_t gameId = g_GameHeader.gameId;
    g_GameHeader.gameId = 4242;
    const std::vector<uint8_t> bytes = SaveBytes();
    g_GameHeader.gameId = 17;
    RoomChangeCode = kRoomChangeNone;
    g_GameHeader.lastTileId = 5;
    g_GameHeader.gameId = 12;
    SetBuiltinVar("show_lives", 0);
    SetBuiltinVar("caption_score", 0);
    g_FramesDrawn = 3;
    g_DrawEventsEnabled = true;

    QueueBytes(bytes);
    Frame();
    EXPECT_EQ(Room_Current, 1);  // the frame's room change handling took it up
    EXPECT_EQ(RoomChangeCode, kRoomChangeNone);
    EXPECT_EQ(BuiltinVar("show_lives"), 1);
    TempValue text;
    BuiltinVar_Get(nullptr, Variable_FindIdByName("caption_score"), static_cast<int32_t>(kIndexWholeValue), &text.v);
    ASSERT_EQ(Value_Kind(&text.v), VALUE_STRING);
    EXPECT_STREQ(RefString_GetText(text.v.str), "Points: ");
    EXPECT_EQ(g_FramesDrawn, 41);  // the frame changed room and drew nothing
    EXPECT_FALSE(g_DrawEventsEnabled);
    g_DrawEventsEnabled = true;
    // The id value the rooms' section keeps beside the last instance id.
    EXPECT_EQ(g_GameHeader.lastTileId, 77u);
    g_GameHeader.lastTileId = tileId;
    EXPECT_EQ(BuiltinVar("game_id"), 4242);
    g_GameHeader.gameId = gameId;
}

TEST_F(GameSaveTest, AFileSaveLoadsBackAndItsBufferIsReleased) {
    MakeState();
    Call("game_save", Text("slot1.sav"));
    ASSERT_TRUE(std::filesystem::exists(SavePath("slot1.sav")));
    ChangeState();
    const int32_t liveBefore = Buffer_CountLive(nullptr, nullptr);

    Call("game_load", Text("slot1.sav"));
    EXPECT_EQ(Buffer_CountLive(nullptr, nullptr), liveBefore + 1);
    Frame();
    ExpectSavedState();
    EXPECT_EQ(Buffer_CountLive(nullptr, nullptr), liveBefore);
    // The next request is accepted again.
    console.text.clear();
    Call("game_load", Text("slot1.sav"));
    EXPECT_TRUE(GameSave_LoadPending());
    EXPECT_EQ(console.text, "");
}

std::vector<FileWriteStep> g_saveSteps;
void RecordSaveStep(FileWriteStep step, const char*) { g_saveSteps.push_back(step); }

TEST_F(GameSaveTest, AFileSaveReachesTheDiskBeforeItReplacesTheOldOne) {
    std::filesystem::create_directories(m_root + "/data/SaveGame");
    std::ofstream(SavePath("slot1.sav")) << "old";
    g_saveSteps.clear();
    g_FileWriteObserver = &RecordSaveStep;
    Call("game_save", Text("slot1.sav"));
    g_FileWriteObserver = nullptr;
    EXPECT_EQ(g_saveSteps, (std::vector<FileWriteStep>{kFileWriteFlushed, kFileWriteRenamed, kFileWriteFolderFlushed}));
    EXPECT_GT(std::filesystem::file_size(SavePath("slot1.sav")), 3u);
}

TEST_F(GameSaveTest, RequestsThatCannotBeQueuedAreRefusedWithTheirWarnings) {
    struct Case {
        const char* what;
        void (*request)();
        const char* text;
    };
    const Case cases[] = {
        {"missing file", [] { Call("game_load", Text("nothere.sav")); },
         "WARNING: Game load failed,  not found\n"},  // no path: the file is in neither folder
        {"null name", [] { GameSave_QueueLoad(nullptr); }, "WARNING: Game load failed, null filename passed\n"},
        {"no such buffer", [] { Call("game_load_buffer", BufferRef(77)); }, "WARNING: No buffer available for 77\n"},
    };
    for (const Case& c : cases) {
        console.text.clear();
        c.request();
        EXPECT_TRUE(console.Has(c.text)) << c.what << ": " << console.text;
        EXPECT_FALSE(GameSave_LoadPending()) << c.what;
    }
}

TEST_F(GameSaveTest, AQueuedFileLoadRefusesFurtherRequestsUntilItIsApplied) {
    MakeState();
    Call("game_save", Text("a.sav"));
    ChangeState();
    Call("game_load", Text("a.sav"));
    const int32_t live = Buffer_CountLive(nullptr, nullptr);
    const int32_t other = Buffer_Create(16, eBuffer_Grow, 1);
    console.text.clear();
    Call("game_load", Text("a.sav"));
    EXPECT_FALSE(GameSave_QueueLoadBuffer(other));
    const std::string refused = "WARNING: Load game being ignored due to load game already queued\n";
    EXPECT_EQ(console.text, refused + refused);
    // The refused file's buffer went at once.
    EXPECT_EQ(Buffer_CountLive(nullptr, nullptr), live + 1);
    Frame();
    ExpectSavedState();
    EXPECT_TRUE(GameSave_QueueLoadBuffer(other));
}

TEST_F(GameSaveTest, OnlyTheLastQueuedBufferIsLoaded) {
    MakeState();
    const std::vector<uint8_t> first = SaveBytes();
    m_mover->x = 55;
    const std::vector<uint8_t> second = SaveBytes();
    m_mover->x = 0;
    QueueBytes(first);
    QueueBytes(second);
    Frame();
    EXPECT_FLOAT_EQ(Instance_FindById(m_moverId)->x, 55);
}

TEST_F(GameSaveTest, AWrongFormatNumberChangesNothingAndReleasesTheFile) {
    MakeState();
    std::vector<uint8_t> bytes = SaveBytes();
    bytes[0] = 0x55;  // 854 = 0x356: now 0x355
    std::filesystem::create_directories(m_root + "/data/SaveGame");
    std::ofstream(SavePath("old.sav"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                std::streamsize(bytes.size()));
    ChangeState();
    const int32_t live = Buffer_CountLive(nullptr, nullptr);
    GameSave_QueueLoad("old.sav");
    EXPECT_FALSE(GameSave_ApplyQueued());
    EXPECT_EQ(Buffer_CountLive(nullptr, nullptr), live);
    EXPECT_EQ(Instance_FindById(m_moverId), m_mover);
    EXPECT_FLOAT_EQ(m_mover->x, 99);
    EXPECT_NE(Instance_FindById(m_extraId), nullptr);
    EXPECT_EQ(BuiltinVar("score"), 5);
    console.text.clear();
    GameSave_QueueLoad("old.sav");
    EXPECT_TRUE(GameSave_LoadPending());
    EXPECT_EQ(console.text, "");
}

TEST_F(GameSaveTest, ADamagedVirtualKeySectionRefusesTheWholeSave) {
    MakeState();
    const std::vector<uint8_t> whole = SaveBytes();
    const size_t start = whole.size() - kVirtualKeyBytes;
    struct Case {
        const char* what;
        size_t at;
        uint8_t byte;
    };
    const Case cases[] = {
        {"more slots than the table's 128", start + 4, 129},
    };
    ChangeState();
    IO_VirtualKeyAdd(100, 100, 5, 5, 66);
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = whole;
        bytes[c.at] = c.byte;
        QueueBytes(bytes);
        EXPECT_FALSE(GameSave_ApplyQueued()) << c.what;
        // Nothing before the keys was applied either.
        EXPECT_NE(Instance_FindById(m_extraId), nullptr) << c.what;
        EXPECT_FLOAT_EQ(m_mover->x, 99) << c.what;
        EXPECT_EQ(BuiltinVar("score"), 5) << c.what;
        EXPECT_EQ(Var(g_GlobalObject, "gs_coins"), 9) << c.what;
        EXPECT_EQ(IO_VirtualKeys()[0].key, 66) << c.what;
    }
}

// A virtual-key section that does not start with 854 is refused on its own:
// the four sections before it stay restored and the keys keep their state.
TEST_F(GameSaveTest, AVirtualKeySectionWithoutItsMarkKeepsTheSectionsBeforeIt) {
    MakeState();
    std::vector<uint8_t> bytes = SaveBytes();
    bytes[bytes.size() - kVirtualKeyBytes] = 0;  // 854 = 0x356: now 0x300
    ChangeState();
    IO_VirtualKeyAdd(100, 100, 5, 5, 66);
    QueueBytes(bytes);
    EXPECT_FALSE(GameSave_ApplyQueued());
    EXPECT_EQ(Instance_FindById(m_extraId), nullptr);
    EXPECT_FLOAT_EQ(Instance_FindById(m_moverId)->x, 10);
    EXPECT_EQ(BuiltinVar("score"), 120);
    EXPECT_EQ(Var(g_GlobalObject, "gs_coins"), 3);
    EXPECT_EQ(IO_VirtualKeys()[0].key, 66);
}

// A section holding fewer slots than the table sets the table's count: the
// slots past it take no pointer and a later save holds only the counted ones;
// the slot numbers come back as stored.
TEST_F(GameSaveTest, AVirtualKeySectionOfFewerSlotsBecomesTheTablesCount) {
    constexpr size_t kSlotBytes = 2 * 2 + 10 * 4;
    MakeState();
    std::vector<uint8_t> bytes = SaveBytes();
    const size_t start = bytes.size() - kVirtualKeyBytes;
    bytes.resize(start + 8 + 2 * kSlotBytes);
    bytes[start + 4] = 2;                  // two slots
    bytes[start + 8 + kSlotBytes + 2] = 77;  // slot 1's stored number
    ChangeState();
    for (int32_t i = 0; i < 3; ++i) IO_VirtualKeyAdd(0, 0, 1, 1, 80 + i);
    ASSERT_EQ(IO_VirtualKeyAdd(200, 200, 10, 10, 70), 4);
    QueueBytes(bytes);
    ASSERT_TRUE(GameSave_ApplyQueued());
    EXPECT_EQ(IO_VirtualKeyCount(), 2);
    EXPECT_EQ(IO_VirtualKeys()[0].key, 65);
    EXPECT_EQ(IO_VirtualKeys()[1].slot, 77);

    // Slot 0 (x 4..34, y 5..45) reacts; slot 3, past the count, does not.
    PointerSlot* pointers = IO_PointerSlots();
    pointers[0] = PointerSlot{kPointerMoved, 10, 10, 0, 0};
    pointers[1] = PointerSlot{kPointerMoved, 205, 205, 0, 1};
    IO_VirtualKeyCopyPointers();
    pointers[0] = pointers[1] = PointerSlot{};
    IO_Poll();
    EXPECT_TRUE(IO_KeyDown(65));
    EXPECT_FALSE(IO_KeyDown(70));

    const std::vector<uint8_t> again = SaveBytes();
    ASSERT_GE(again.size(), 8 + 2 * kSlotBytes);
    const uint8_t* section = again.data() + again.size() - (8 + 2 * kSlotBytes);
    int32_t mark = 0, count = 0;
    int16_t slot = 0;
    memcpy(&mark, section, 4);
    memcpy(&count, section + 4, 4);
    memcpy(&slot, section + 8 + kSlotBytes + 2, 2);
    EXPECT_EQ(mark, kVirtualKeySaveMark);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(slot, 77);
}

TEST_F(GameSaveTest, RoomRecordsKeepTheirViewsLayersAndElements) {
    auto* room = new CRoom(1);
    room->views[2]->visible = true;
    room->views[2]->xview = 10.75f;
    room->views[2]->cameraId = 4;
    room->caption = String_Duplicate("Cave");
    CLayer* layer = room->AddLayer(900, 50, "Back");
    RValue script;
    Value_InitReal(&script, 3);
    Layer_SetBeginScript(layer, &script);
    for (int32_t i = 0; i < 2; ++i) {
        CLayerElement* tile = Layer_NewElement(LAYER_ELEMENT_TILE);
        tile->tile.x = float(16 * i);
        tile->tile.sprite = 7;
        room->AddLayerElement(layer, tile, false);
    }
    // Kinds a saved game does not carry.
    room->AddLayerElement(layer, Layer_NewElement(LAYER_ELEMENT_SEQUENCE), false);
    room->AddLayerElement(layer, Layer_NewElement(LAYER_ELEMENT_TEXT), false);
    Buffer_Standard bytes(64, eBuffer_Grow, 1);
    BufferValueStream stream(&bytes);
    Room_WriteState(room, &stream);
    Room_DiscardLoaded(room);

    stream.Seek(0);
    auto* back = new CRoom(1);
    ASSERT_TRUE(Room_ReadState(back, &stream, true));
    EXPECT_EQ(stream.Tell(), stream.Size());
    EXPECT_STREQ(back->caption, "Cave");
    EXPECT_TRUE(back->views[2]->visible);
    EXPECT_FLOAT_EQ(back->views[2]->xview, 10);  // saved as a whole number
    EXPECT_EQ(back->views[2]->cameraId, 4);
    CLayer* read = back->GetLayer(900);
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->name, "Back");
    EXPECT_EQ(read->depth, 50);
    EXPECT_EQ(Value_ToReal(&read->beginScript), 3);
    std::vector<int32_t> tileIds;
    for (const CLayerElement* e = read->elementsHead; e != nullptr; e = e->next) {
        EXPECT_EQ(e->kind, LAYER_ELEMENT_TILE);
        if (e->kind == LAYER_ELEMENT_TILE) tileIds.push_back(e->id);
    }
    ASSERT_EQ(tileIds.size(), 2u);
    EXPECT_NE(tileIds[0], tileIds[1]);
    Room_DiscardLoaded(back);
}

TEST_F(GameSaveTest, ARoomWithoutCaptionOrCodeTextIsStoredWithTheTextOfCode4) {
    auto* room = new CRoom(1);
    ASSERT_EQ(room->caption, nullptr);
    ASSERT_EQ(room->creationCodeText, nullptr);
    Buffer_Standard bytes(64, eBuffer_Grow, 1);
    BufferValueStream stream(&bytes);
    Room_WriteState(room, &stream);
    Room_DiscardLoaded(room);
    // The caption opens the record: code 4 and its terminator.
    EXPECT_EQ(bytes.data[0], 4);
    EXPECT_EQ(bytes.data[1], 0);

    stream.Seek(0);
    auto* back = new CRoom(1);
    ASSERT_TRUE(Room_ReadState(back, &stream, true));
    EXPECT_STREQ(back->caption, "\x04");
    EXPECT_STREQ(back->creationCodeText, "\x04");
    Room_DiscardLoaded(back);
}

TEST_F(GameSaveTest, ElementsComeBackWithTheirSettingsAndRunTimeStateStartsAgain) {
    auto* room = new CRoom(1);
    CLayer* layer = room->AddLayer(902, -20, "Mixed");
    layer->xOffset = 3.5f;
    layer->visible = 0;
    // A method as begin script and an object as effect are saved as -1.
    auto* method = new CScriptRef();
    RValue v;
    Value_InitObject(&v, method);
    Layer_SetBeginScript(layer, &v);
    Layer_SetEffect(layer, &v);
    // An undefined end script is saved as -1 as well, without an error.
    RValue none;
    Value_InitUndefined(&none);
    Layer_SetEndScript(layer, &none);
    CLayerElement* back = Layer_NewElement(LAYER_ELEMENT_BACKGROUND);
    back->background.settings = new CBackgroundSettings();
    back->background.settings->sprite = 6;
    back->background.settings->blendColour = 0x123456;
    room->AddLayerElement(layer, back, false);
    CLayerElement* map = Layer_NewElement(LAYER_ELEMENT_TILEMAP);
    Layer_ResizeTilemap(map, 2, 2);
    map->tilemap.cells[3] = 0x10000007;
    map->tilemap.mask = 0xFF;
    room->AddLayerElement(layer, map, false);
    CLayerElement* sprite = Layer_NewElement(LAYER_ELEMENT_SPRITE);
    sprite->sprite.sprite = 2;
    sprite->sprite.imageIndex = 3;  // mid-animation
    sprite->sprite.x = 40;
    sprite->sprite.blendColour = -1;
    room->AddLayerElement(layer, sprite, false);
    room->AddLayerElement(layer, Layer_NewElement(LAYER_ELEMENT_PARTICLE), false);
    Buffer_Standard bytes(64, eBuffer_Grow, 1);
    BufferValueStream stream(&bytes);
    Room_WriteState(room, &stream);
    Room_DiscardLoaded(room);

    stream.Seek(0);
    auto* read = new CRoom(1);
    ASSERT_TRUE(Room_ReadState(read, &stream, true));
    CLayer* l = read->GetLayer(902);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->depth, -20);
    EXPECT_FLOAT_EQ(l->xOffset, 3.5f);
    EXPECT_EQ(l->visible, 0);
    EXPECT_EQ(Value_ToReal(&l->beginScript), -1);
    EXPECT_EQ(Value_ToReal(&l->endScript), -1);
    EXPECT_NE(Value_Kind(&l->effect), VALUE_OBJECT);
    EXPECT_EQ(Value_ToReal(&l->effect), -1);
    std::vector<int32_t> kinds;
    for (const CLayerElement* e = l->elementsHead; e != nullptr; e = e->next) {
        kinds.push_back(e->kind);
        if (e->kind == LAYER_ELEMENT_BACKGROUND) {
            ASSERT_NE(e->background.settings, nullptr);
            EXPECT_EQ(e->background.settings->sprite, 6);
            EXPECT_EQ(e->background.settings->blendColour, 0x123456);
        } else if (e->kind == LAYER_ELEMENT_TILEMAP) {
            ASSERT_NE(e->tilemap.cells, nullptr);
            EXPECT_EQ(e->tilemap.cells[3], 0x10000007u);
            EXPECT_EQ(e->tilemap.mask, 0xFF);
        } else if (e->kind == LAYER_ELEMENT_SPRITE) {
            EXPECT_EQ(e->sprite.sprite, 2);
            EXPECT_EQ(e->sprite.imageIndex, 0);  // the frame shown is not saved
            EXPECT_EQ(e->sprite.x, 40);
            EXPECT_EQ(e->sprite.blendColour, -1);
        }
    }
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<int32_t>{LAYER_ELEMENT_BACKGROUND, LAYER_ELEMENT_SPRITE, LAYER_ELEMENT_TILEMAP}));
    Room_DiscardLoaded(read);
}

TEST_F(GameSaveTest, BackgroundsChangedAtRunTimeComeBackWithALoad) {
    const double made = CallNumbers("layer_background_create", {double(m_actorsId), 1});
    ASSERT_GE(made, 0);
    CallNumbers("layer_background_blend", {made, 0x00FF00});
    CallNumbers("layer_background_alpha", {made, 0.5});
    CallNumbers("layer_background_htiled", {made, 1});
    CallNumbers("layer_background_xscale", {made, 2});
    const std::vector<uint8_t> bytes = SaveBytes();
    CallNumbers("layer_background_sprite", {made, 0});
    CallNumbers("layer_background_blend", {made, 0xFF});
    CallNumbers("layer_background_alpha", {made, 1});
    CallNumbers("layer_background_htiled", {made, 0});
    CallNumbers("layer_background_xscale", {made, 1});

    QueueBytes(bytes);
    Frame();
    // The element comes back on its layer (with an element id of its own).
    double back = -1;
    for (const CLayerElement* e = CurrentRoom->GetLayer(m_actorsId)->elementsHead; e != nullptr; e = e->next) {
        if (e->kind == LAYER_ELEMENT_BACKGROUND) back = e->id;
    }
    ASSERT_GE(back, 0);
    EXPECT_EQ(CallNumbers("layer_background_get_sprite", {back}), 1);
    EXPECT_EQ(CallNumbers("layer_background_get_blend", {back}), 0x00FF00);
    EXPECT_EQ(CallNumbers("layer_background_get_alpha", {back}), 0.5);
    EXPECT_EQ(CallNumbers("layer_background_get_htiled", {back}), 1);
    EXPECT_EQ(CallNumbers("layer_background_get_xscale", {back}), 2);
}

TEST_F(GameSaveTest, ARoomRecordClaimingAHugeTilemapIsRefusedBeforeAnyCellIsMade) {
    auto* room = new CRoom(1);
    CLayer* layer = room->AddLayer(901, 0, "Tiles");
    CLayerElement* tiles = Layer_NewElement(LAYER_ELEMENT_TILEMAP);
    Layer_ResizeTilemap(tiles, 3, 2);
    tiles->tilemap.tileset = 0x5A5A1234;  // a marker to find the record by
    room->AddLayerElement(layer, tiles, false);
    Buffer_Standard bytes(64, eBuffer_Grow, 1);
    BufferValueStream stream(&bytes);
    Room_WriteState(room, &stream);
    Room_DiscardLoaded(room);

    const uint8_t marker[] = {0x34, 0x12, 0x5A, 0x5A};
    const uint8_t* end = bytes.data + bytes.usedSize;
    const uint8_t* at = std::search(static_cast<const uint8_t*>(bytes.data), end, marker, marker + 4);
    ASSERT_NE(at, end);
    // Tileset, the empty name, x and y come before the width.
    uint8_t* width = bytes.data + (at - bytes.data) + 4 + 1 + 4 + 4;
    ASSERT_EQ(width[0], 3);
    const std::vector<uint8_t> saved(bytes.data, bytes.data + bytes.usedSize);
    // A huge width; both sides huge (a cell count whose byte count passes
    // 64 bits); then no width and a huge height, which hold no cells but
    // would make a whole column of them.
    const struct {
        uint8_t width[4];
        uint8_t height[4];
    } cases[] = {{{0xFF, 0xFF, 0xFF, 0x7F}, {2, 0, 0, 0}},
                 {{0xFF, 0xFF, 0xFF, 0x7F}, {0xFF, 0xFF, 0xFF, 0x7F}},
                 {{0, 0, 0, 0}, {0x00, 0x00, 0x60, 0x40}}};
    for (const auto& c : cases) {
        std::copy(saved.begin(), saved.end(), bytes.data);
        std::copy(c.width, c.width + 4, width);
        std::copy(c.height, c.height + 4, width + 4);
        stream.Seek(0);
        auto* back = new CRoom(1);
        EXPECT_FALSE(Room_ReadState(back, &stream, true)) << int(c.width[0]);
        Room_DiscardLoaded(back);
    }
}

TEST_F(GameSaveTest, DamagedOrCutShortSavesLeaveTheRoomsAsTheyWere) {
    MakeState();
    const std::vector<uint8_t> whole = SaveBytes();
    ChangeState();
    CRoom* room = CurrentRoom;
    auto expectRoomsUntouched = [&](const std::string& what) {
        EXPECT_EQ(CurrentRoom, room) << what;
        EXPECT_EQ(Room_Current, 0) << what;
        EXPECT_EQ(Instance_FindById(m_moverId), m_mover) << what;
        EXPECT_FLOAT_EQ(m_mover->x, 99) << what;
        EXPECT_NE(Instance_FindById(m_extraId), nullptr) << what;
        EXPECT_EQ(CurrentRoom->activeCount, 2) << what;
        // Nor the run state, the globals or the cameras.
        EXPECT_EQ(BuiltinVar("score"), 5) << what;
        EXPECT_EQ(Var(g_GlobalObject, "gs_coins"), 9) << what;
        EXPECT_EQ(Camera_Get(m_cameraId), nullptr) << what;
    };
    // Every cut, the virtual-key section included.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        const int32_t index = QueueBytes(std::vector<uint8_t>(whole.begin(), whole.begin() + long(cut)));
        EXPECT_FALSE(GameSave_ApplyQueued()) << cut;
        // A load leaves a game's own buffer alive: deleting each keeps the
        // buffer table at its first size for the cases after this one.
        Buffer_Delete(index);
        expectRoomsUntouched("cut at " + std::to_string(cut));
        if (HasFailure()) break;
    }
    // A header naming a room the save does not hold (the room index follows
    // the format number and the game id).
    std::vector<uint8_t> noRoom = whole;
    noRoom[8] = 1;  // room 1 was never entered
    QueueBytes(noRoom);
    EXPECT_FALSE(GameSave_ApplyQueued());
    expectRoomsUntouched("header names room 1");
    // The whole save still loads.
    QueueBytes(whole);
    EXPECT_TRUE(GameSave_ApplyQueued());
    ExpectSavedState();
}

TEST_F(GameSaveTest, ARefusedSaveLeavesTheLayerAndElementIdsAsTheyWere) {
    MakeState();
    std::vector<uint8_t> bytes = SaveBytes();
    // The "Actors" layer record starts with its id and its name: it claims the
    // largest id, and the save loses its last byte, so the check reads every
    // room before it refuses the save.
    std::vector<uint8_t> record(4);
    memcpy(record.data(), &m_actorsId, 4);
    record.insert(record.end(), {'A', 'c', 't', 'o', 'r', 's', 0});
    auto at = std::search(bytes.begin(), bytes.end(), record.begin(), record.end());
    ASSERT_NE(at, bytes.end());
    std::fill(at, at + 3, 0xFF);
    at[3] = 0x7F;
    bytes.pop_back();

    // Ids taken just before and just after the refused load follow each other.
    const int32_t layerBefore = CurrentRoom->CreateLayer(10, nullptr, LAYER_SPACE_ROOM)->id;
    CLayer* actors = CurrentRoom->GetLayer(m_actorsId);
    const int32_t elementBefore = CurrentRoom->AddLayerElement(actors, Layer_NewElement(LAYER_ELEMENT_SPRITE), false);
    QueueBytes(bytes);
    EXPECT_FALSE(GameSave_ApplyQueued());
    EXPECT_EQ(CurrentRoom->CreateLayer(11, nullptr, LAYER_SPACE_ROOM)->id, layerBefore + 1);
    EXPECT_EQ(CurrentRoom->AddLayerElement(actors, Layer_NewElement(LAYER_ELEMENT_SPRITE), false), elementBefore + 1);
}

// With a loaded game's errors thrown, a queued load's report still returns:
// the load runs at a frame's start, where no game code could catch it.
TEST_F(GameSaveTest, AFileLoadWhoseErrorIsReportedFreesTheQueueAndChangesNothing) {
    MakeState();
    std::vector<uint8_t> bytes = SaveBytes();
    // The saved globals' slot count follows the header: one the game does not
    // have raises "Save game format has changed".
    Buffer_Standard header(64, eBuffer_Grow, 1);
    BufferValueStream stream(&header);
    GameSave_WriteHeader(&stream);
    bytes[size_t(header.usedSize)] ^= 0x40;
    std::filesystem::create_directories(m_root + "/data/SaveGame");
    std::ofstream(SavePath("other.sav"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ChangeState();
    const int32_t live = Buffer_CountLive(nullptr, nullptr);
    GameSave_QueueLoad("other.sav");
    g_ErrorsThrow = true;
    bool thrown = false;
    bool loaded = true;
    try {
        loaded = GameSave_ApplyQueued();
    } catch (...) {
        thrown = true;
    }
    EXPECT_TRUE(g_ErrorsThrow);
    g_ErrorsThrow = false;
    EXPECT_FALSE(thrown);
    EXPECT_FALSE(loaded);
    EXPECT_STREQ(Error_LastText(), "Save game format has changed");
    EXPECT_EQ(Buffer_CountLive(nullptr, nullptr), live);
    EXPECT_FLOAT_EQ(m_mover->x, 99);
    EXPECT_EQ(BuiltinVar("score"), 5);
    // The queue takes the next load.
    console.text.clear();
    GameSave_QueueLoad("other.sav");
    EXPECT_TRUE(GameSave_LoadPending());
    EXPECT_EQ(console.text, "");
}

TEST_F(GameSaveTest, ABufferDeletedBeforeTheFrameIsNotRead) {
    MakeState();
    const std::vector<uint8_t> bytes = SaveBytes();
    ChangeState();
    const int32_t index = QueueBytes(bytes);
    Buffer_Delete(index);
    EXPECT_FALSE(GameSave_ApplyQueued());
    EXPECT_FLOAT_EQ(m_mover->x, 99);
}

TEST_F(GameSaveTest, StoredPersistentRoomsComeBackWithTheirInstances) {
    Room_Get(0)->persistent = true;
    CurrentRoom->persistent = true;
    const int32_t stayerId = Instance_CreateLayer(kStayer, 5, 6, m_actorsId, nullptr, nullptr)->id;
    Room_Goto(1);
    Frame();
    ASSERT_EQ(Room_Current, 1);
    const std::vector<uint8_t> bytes = SaveBytes();
    QueueBytes(bytes);
    Log().clear();
    EXPECT_TRUE(GameSave_ApplyQueued());
    // The stored room that was replaced lets its instance go with its clean-up event.
    EXPECT_EQ(Log(), (std::vector<std::string>{"stayer clean-up"}));
    EXPECT_EQ(Room_Current, 1);
    ASSERT_NE(Room_GetRunning(0), nullptr);
    EXPECT_EQ(Instance_FindById(stayerId), nullptr);  // resting with its room
    // While its room rests, no element of the room holds the stored instance.
    EXPECT_EQ(Room_GetRunning(0)->instanceElementMap.FindValue(stayerId), nullptr);

    Room_Goto(0);
    Frame();
    CInstance* stayer = Instance_FindById(stayerId);
    ASSERT_NE(stayer, nullptr);
    EXPECT_FLOAT_EQ(stayer->x, 5);
    // Back on its layer, not on one made for its depth.
    EXPECT_EQ(stayer->layerId, m_actorsId);
    CLayerElement** element = CurrentRoom->instanceElementMap.FindValue(stayerId);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ((*element)->instance.instance, stayer);
    EXPECT_EQ((*element)->layer, CurrentRoom->GetLayer(m_actorsId));
}

}  // namespace
