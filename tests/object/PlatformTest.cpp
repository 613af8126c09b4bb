// The platform code, the layer record defaults, the deep copy of a layer's
// effect description, the gamepad mapping record and the loading of a
// mapping database file.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Text.h"
#include "runner/object/Platform.h"
#include "runner/room/Room_Layers.h"
#include "tests/io/FileTestArea.h"

namespace {

TEST(Platform, PlatformCodeAndANewMappingReadsNoControl) {
    EXPECT_EQ(OS_GetType(), 0.0);
    GamepadMapping m;
    // Fills the record with a non-zero pattern, so a field that GamepadMapping_Init failed to
    // write would show.
    memset(&m, 0x5A, sizeof m);
    GamepadMapping_Init(&m, "03000000de280000ff11000001000000", "Pad");
    EXPECT_EQ(m.next, nullptr);
    EXPECT_STREQ(m.guid, "03000000de280000ff11000001000000");
    EXPECT_STREQ(m.name, "Pad");
    EXPECT_EQ(m.platform, kPlatformWindows);
    EXPECT_FALSE(m.inList);
    for (const GamepadBinding& b : m.bindings) {
        EXPECT_EQ(b.type, kGamepadBindNone);
        // An unused binding has -1 for index and hatMask, but 0 for flags. A record that was
        // merely zeroed would not pass.
        EXPECT_EQ(b.index, -1);
        EXPECT_EQ(b.hatMask, -1);
        EXPECT_EQ(b.flags, 0);
    }
    // Both strings belong to the record and are released here by hand, as the record itself is a
    // local.
    Memory_Free(m.guid);
    Memory_Free(m.name);
}

TEST(Platform, LayerResetWritesEveryDefault) {
    CLayer layer;
    layer.id = 9;
    layer.depth = 300;
    // Every field gets a value different from its default, so that the reset has to write it. The
    // sums further down rely on this: fields left at 4 would not add up to 0.
    layer.xOffset = layer.yOffset = layer.hSpeed = layer.vSpeed = 4;
    layer.visible = 0;
    layer.destroyGuard = layer.autoCreated = 1;
    layer.space = LAYER_SPACE_GUI;
    // A literal, so the reset may only drop the pointer and must not free it.
    layer.name = "kept elsewhere";
    Value_InitReal(&layer.beginScript, 3);
    Value_InitReal(&layer.endScript, 4);
    layer.beginScript.flags = 0x7;
    layer.effectEnabled = layer.effectToBeEnabled = 0;
    Value_InitReal(&layer.effect, 1);
    layer.shader = 2;
    layer.elementCount = 3;
    layer.next = layer.previous = &layer;
    // Returns the record it was given.
    EXPECT_EQ(CLayer_Reset(&layer), &layer);
    EXPECT_EQ(layer.id, -1);
    EXPECT_EQ(layer.depth, 0);
    EXPECT_EQ(layer.xOffset + layer.yOffset + layer.hSpeed + layer.vSpeed, 0.0f);
    EXPECT_EQ(layer.visible, 1);
    EXPECT_EQ(layer.destroyGuard + layer.autoCreated, 0);
    EXPECT_EQ(layer.space, LAYER_SPACE_ROOM);
    EXPECT_EQ(layer.name, nullptr);
    EXPECT_EQ(Value_Kind(&layer.beginScript), VALUE_REAL);
    // The scripts default to the real number -1, whereas the effect below becomes undefined.
    EXPECT_EQ(layer.beginScript.real, -1);
    EXPECT_EQ(layer.beginScript.flags, 0x7u);  // the flags word is not written
    EXPECT_EQ(layer.endScript.real, -1);
    EXPECT_EQ(layer.effectEnabled + layer.effectToBeEnabled, 2);
    EXPECT_EQ(Value_Kind(&layer.effect), VALUE_UNDEFINED);
    EXPECT_EQ(layer.effectInfo, nullptr);
    EXPECT_EQ(layer.shader, -1);
    EXPECT_EQ(layer.elementsHead, nullptr);
    EXPECT_EQ(layer.elementCount, 0);
    EXPECT_EQ(layer.next, nullptr);
    EXPECT_EQ(layer.previous, nullptr);
}

// A parameter of the source: values allocated as the room data would.
LayerEffectParam Param(const char* name, int32_t kind, int32_t count, size_t bytes) {
    // The name is a copy of its own, so FreeInfo can release it like any other.
    LayerEffectParam p{String_Duplicate(name), kind, count, nullptr};
    // With zero bytes the values stay null, which is how g_Odd is built.
    if (bytes > 0) p.values = Memory_Alloc(bytes, __FILE__, __LINE__, true);
    return p;
}

// Releases what a hand-built description points to, but not the params array or the description,
// which are locals of the test.
void FreeInfo(LayerEffectInfo* info) {
    for (int32_t i = 0; i < info->paramCount; ++i) {
        LayerEffectParam& p = info->params[i];
        // Only kind 4 holds pointers to strings, and these must go before the array that holds
        // them.
        if (p.kind == 4 && p.values != nullptr) {
            for (int32_t j = 0; j < p.count; ++j) Memory_Free(static_cast<char**>(p.values)[j]);
        }
        Memory_Free(p.values);
        Memory_Free(p.name);
    }
    Memory_Free(info->name);
}

TEST(Platform, EffectCopySharesNoMemoryWithItsSource) {
    // The sizes follow the kinds: two floats take 8 bytes, three single-byte values take 3 and one
    // string pointer takes 8.
    LayerEffectParam params[4] = {Param("g_Tint", 1, 2, 8), Param("g_Mode", 3, 3, 3), Param("g_Sprite", 4, 1, 8),
                                  Param("g_Odd", 9, 2, 0)};
    // Sets the last element, so a copy that stops short of the full count is noticed.
    static_cast<float*>(params[0].values)[1] = 0.5f;
    static_cast<uint8_t*>(params[1].values)[2] = 1;
    static_cast<char**>(params[2].values)[0] = String_Duplicate("sprNoise");
    LayerEffectInfo source;
    source.name = String_Duplicate("_filter_tint");
    source.paramCount = 4;
    source.params = params;
    // The opposite of the default, which the empty description below shows to be true, so the copy
    // can't pass by leaving the field alone.
    source.singleLayerOnly = false;

    // The copy a room copy makes of each layer's description.
    LayerEffectInfo* made = LayerEffectInfo_Copy(&source);
    ASSERT_NE(made, nullptr);
    LayerEffectInfo& copy = *made;
    // The source goes before the copy is read. A pointer shared between the two would now lead to
    // released memory, and clearing params exposes a shared array in the same way.
    FreeInfo(&source);
    memset(params, 0, sizeof params);

    EXPECT_STREQ(copy.name, "_filter_tint");
    EXPECT_FALSE(copy.singleLayerOnly);
    ASSERT_EQ(copy.paramCount, 4);
    EXPECT_STREQ(copy.params[0].name, "g_Tint");
    EXPECT_EQ(static_cast<float*>(copy.params[0].values)[1], 0.5f);
    EXPECT_EQ(static_cast<uint8_t*>(copy.params[1].values)[2], 1);
    EXPECT_STREQ(static_cast<char**>(copy.params[2].values)[0], "sprNoise");
    // A type outside 1-4 keeps its name, type and count and gets no values.
    EXPECT_STREQ(copy.params[3].name, "g_Odd");
    EXPECT_EQ(copy.params[3].kind, 9);
    EXPECT_EQ(copy.params[3].count, 2);
    EXPECT_EQ(copy.params[3].values, nullptr);
    // Releases the description itself along with its contents, unlike FreeInfo.
    LayerEffectInfo_Free(made);

    // With no parameters the copy is still a real record, but it has no array. Only a null source
    // gives a null copy.
    LayerEffectInfo empty;
    LayerEffectInfo* emptyCopy = LayerEffectInfo_Copy(&empty);
    EXPECT_EQ(emptyCopy->paramCount, 0);
    EXPECT_EQ(emptyCopy->params, nullptr);
    EXPECT_TRUE(emptyCopy->singleLayerOnly);
    LayerEffectInfo_Free(emptyCopy);
    EXPECT_EQ(LayerEffectInfo_Copy(nullptr), nullptr);
}

// A released layer goes back to the pool with the record's defaults; what
// lies outside them (the viewport and view saved while it drew) stays.
TEST(Platform, AReleasedLayerComesBackFromThePoolWithItsDefaults) {
    CLayer* layer = Layer_New();
    layer->id = 9;
    layer->depth = 300;
    layer->xOffset = layer->hSpeed = 4;
    layer->visible = 0;
    layer->autoCreated = 1;
    layer->space = LAYER_SPACE_GUI;
    layer->shader = 2;
    Value_InitReal(&layer->beginScript, 3);
    // These two lie outside the defaults and must still be there when the layer is handed out
    // again.
    layer->savedViewport[2] = 640;
    layer->savedView[3] = 480;
    Layer_Release(layer);
    CLayer* again = Layer_New();
    // The pool must give back the very layer just released. With a different one, the checks below
    // would say nothing about reuse.
    ASSERT_EQ(again, layer);
    EXPECT_EQ(again->id, -1);
    EXPECT_EQ(again->depth, 0);
    EXPECT_EQ(again->xOffset + again->hSpeed, 0.0f);
    EXPECT_EQ(again->visible, 1);
    EXPECT_EQ(again->autoCreated, 0);
    EXPECT_EQ(again->space, LAYER_SPACE_ROOM);
    EXPECT_EQ(again->shader, -1);
    EXPECT_EQ(Value_Kind(&again->beginScript), VALUE_REAL);
    EXPECT_EQ(again->beginScript.real, -1);
    EXPECT_EQ(again->savedViewport[2], 640);
    EXPECT_EQ(again->savedView[3], 480.0f);
    Layer_Release(again);
}

// The parser is a plain function with no context argument, so what it receives is kept in a
// global.
std::string g_parsed;
int32_t RecordParse(const char* text, size_t length) {
    // Takes exactly length characters and doesn't rely on a terminator.
    g_parsed.assign(text, length);
    // The value that GamepadMappings_LoadFile is expected to pass on in the test below.
    return 1;
}

class PlatformFiles : public FileTestArea {
protected:
    void SetUp() override {
        FileTestArea::SetUp();
        // The global outlives a test, so text from an earlier one is removed first.
        g_parsed.clear();
        GamepadMappings_SetParser(RecordParse);
    }
    void TearDown() override {
        // Takes the recorder out again, so that it doesn't stay installed for later tests.
        GamepadMappings_SetParser(nullptr);
        FileTestArea::TearDown();
    }
};

TEST_F(PlatformFiles, MappingFileInTheSaveAreaWinsAndAMissingOneAddsNothing) {
    WriteFile(bundle + "/pads.txt", "bundle line");
    EXPECT_EQ(GamepadMappings_LoadFile("pads.txt"), 1);
    EXPECT_EQ(g_parsed, "bundle line");
    // Both places now hold a file of this name, and the one in the save area must be chosen.
    WriteFile(save + "/pads.txt", "save line");
    EXPECT_EQ(GamepadMappings_LoadFile("pads.txt"), 1);
    EXPECT_EQ(g_parsed, "save line");
    // Without this, the text of the previous load would still be there and the last check would
    // fail.
    g_parsed.clear();
    EXPECT_EQ(GamepadMappings_LoadFile("missing.txt"), 0);
    EXPECT_TRUE(g_parsed.empty());
}

}  // namespace
