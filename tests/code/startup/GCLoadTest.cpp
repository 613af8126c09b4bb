// The collector through the runner's real load: what the game file's load
// makes goes into the oldest generation, and the game's own objects start
// young once the load is over.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "runner/code/Code_Error.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Value.h"
#include "runner/object/TimeSource.h"
#include "runner/run/Startup.h"
#include "tests/support/InProcessRunner.h"
#include "tests/run/ConsoleCapture.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Chunks_Sequence.h"
#include "tools/pack/Pack.h"

namespace {

constexpr uint32_t kConstructorBit = 0x80000000u;

std::set<ZBObjectBase*> TableObjects() {
    std::set<ZBObjectBase*> objects;
    for (int32_t i = 0; i < GC_ObjectTableCapacity(); ++i) {
        if (ZBObjectBase* object = GC_ObjectAt(i)) objects.insert(object);
    }
    return objects;
}

void InitialiseOnce() {
    static bool initialised = false;
    if (!initialised) {
        Runner_InitSubsystems();
        initialised = true;
    }
}

// The small game of the startup tests, its script file's top-level code
// keeping a method in a global, and an animation curve: the load makes it and
// its channel as managed objects.
std::vector<uint8_t> GamePackage() {
    pack::Builder b;
    pack::GeneralInfo general;
    general.roomOrder = {0};
    pack::WriteGeneral(b, general);
    pack::WriteCode(b, {"kwl_Script_add_Two", "kwl_Script_Counter", "kwl_Script_bump@anon@1@Counter@Counter",
                        "kwl_Object_oGame_Create_0", "kwl_GlobalScript_scripts"});
    pack::WriteScripts(b, {{"add_Two", 0}, {"Counter", 1 | kConstructorBit}});
    pack::WriteGlobalCode(b, {4});
    pack::ObjectInfo game;
    game.name = "oGame";
    pack::WriteObjects(b, {game});
    pack::CurveChannelInfo channel;
    channel.name = "x";
    channel.points = {{0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}};
    pack::WriteAnimCurves(b, {{true, "curve", {channel}}});
    return b.Build();
}

TEST(GCLoad, EverythingTheGameFileLoadMakesIsInTheOldestGeneration) {
    InitialiseOnce();
    ConsoleCapture console;
    std::vector<uint8_t> package = GamePackage();
    Runner_Reset();

    ASSERT_TRUE(Runner_LoadCode(package.data(), package.size())) << console.text;
    std::set<ZBObjectBase*> before = TableObjects();
    ASSERT_TRUE(Runner_LoadGameData(package.data(), package.size())) << console.text;
    int32_t made = 0;
    for (ZBObjectBase* object : TableObjects()) {
        if (before.count(object) != 0) continue;
        ++made;
        EXPECT_EQ(object->generation, kGCOldestGeneration) << "kind " << object->kind;
    }
    EXPECT_GT(made, 0);
    EXPECT_EQ(g_GlobalObject->generation, kGCOldestGeneration);
    EXPECT_EQ(GC_GetAllocGeneration(), 0);
    ZBObjectBase* after = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    EXPECT_EQ(after->generation, 0);
    GC_FreeObject(after, false);

    g_ErrorsThrow = false;
    Runner_Reset();
    Error_ClearLast();
}

// A reset lets go of everything the game made, as the end of a run does. A
// load makes a new global object: the one before it, left in place, would
// keep every struct, method and array of the earlier game in the object table
// for the rest of the program, and a time source of that game would still
// fire in the next one.
TEST(GCLoad, AResetLetsGoOfEverythingTheGameMade) {
    InitialiseOnce();
    ConsoleCapture console;
    std::vector<uint8_t> package = GamePackage();
    Runner_Reset();
    const size_t before = TableObjects().size();

    ASSERT_TRUE(Runner_LoadPackage(package.data(), package.size())) << console.text;
    ASSERT_NE(g_GlobalObject, nullptr);
    EXPECT_GT(TableObjects().size(), before);
    RValue callback;
    Value_InitReal(&callback, kFunctionIdScriptBase + 0);
    const int32_t source = TimeSource_Create(kTimeSourceGameId, 10, kTimeSourceFrames, &callback, nullptr, 1, 0);
    ASSERT_TRUE(TimeSource_Exists(source));

    Runner_Reset();
    EXPECT_EQ(g_GlobalObject, nullptr);
    EXPECT_LE(TableObjects().size(), before);
    EXPECT_FALSE(TimeSource_Exists(source));
    Error_ClearLast();
}

}  // namespace
