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
#include "runner/code/Code_Value.h"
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

TEST(GCLoad, EverythingTheGameFileLoadMakesIsInTheOldestGeneration) {
    static bool initialised = false;
    if (!initialised) {
        Runner_InitSubsystems();
        initialised = true;
    }
    ConsoleCapture console;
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
    // An animation curve: the load makes it and its channel as managed objects.
    pack::CurveChannelInfo channel;
    channel.name = "x";
    channel.points = {{0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}};
    pack::WriteAnimCurves(b, {{true, "curve", {channel}}});
    std::vector<uint8_t> package = b.Build();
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

}  // namespace
