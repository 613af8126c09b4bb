// The layer built-ins run on a small room: the registration table, the
// layer-level built-ins (create, find, list, depth, visibility, scripts,
// moves), and the background, sprite, tile, text and sequence element
// built-ins with their defaults and reports for missing layers, missing
// elements and elements of another kind.
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Object.h"
#include "runner/gfx/Effects.h"
#include "runner/gfx/Shader.h"
#include "runner/run/DataPackage.h"
#include "tools/pack/Chunks_Shader.h"
#include "runner/object/Instance.h"
#include "runner/room/Function_Layer.h"
#include "runner/room/Room_Draw.h"
#include "runner/sequence/Sequence.h"
#include "runner/sprite/SpriteDraw.h"
#include "tests/room/TileFixture.h"
#include "tests/support/BuiltinCall.h"

using namespace tiletest;

namespace {

using testcall::CallValue;

// Runs a built-in and copies its text into a std::string before the value is freed, so the result
// stays usable after Value_Free. A result of another kind gives a marker text, so a comparison
// fails with a readable message instead of reading text out of a number or reference.
std::string CallText(const char* name, std::vector<RValue> args) {
    RValue v = CallValue(name, std::move(args));
    std::string text = Value_Kind(&v) == VALUE_STRING ? Value_GetText(&v) : "<not a string>";
    Value_Free(&v);
    return text;
}

// The numbers of an array result; {-999} when the result is no array.
std::vector<double> CallArray(const char* name, std::vector<RValue> args) {
    RValue v = CallValue(name, std::move(args));
    std::vector<double> out;
    if (Value_Kind(&v) != VALUE_ARRAY) {
        Value_Free(&v);
        return {-999};
    }
    // Reference elements give their index and other elements their number, so a list of layer
    // references compares directly with plain layer ids. An empty array gives an empty vector,
    // which stays distinct from the {-999} of a result that is no array.
    for (int32_t i = 0; i < Array_LengthOf(&v); ++i) {
        RValue* e = Value_ArrayElementOrNull(&v, i);
        out.push_back(Value_Kind(e) == VALUE_REF ? double(Value_RefIndex(e)) : Value_ToReal(e));
    }
    Value_Free(&v);
    return out;
}

// Builds a layer argument of the kind layer_create hands back: a reference tagged REF_LAYER around
// the id. Nothing here checks that such a layer exists. Tests use it when the id is known and Str
// when the lookup by name is what matters.
RValue LayerRef(int32_t id) {
    RValue v;
    Value_InitRefTyped(&v, REF_LAYER, id);
    return v;
}

// An explicit undefined value, for calls where the argument is present but names nothing;
// layer_sequence_exists has to answer 0 for it.
RValue Undefined() {
    RValue v;
    Value_InitUndefined(&v);
    return v;
}

// Sprite 0 has four frames and any other sprite none. The wrapped indices in the background test
// (5 to 1, -1 to 3) come from this four.
int32_t FourFrames(int32_t sprite) { return sprite == 0 ? 4 : 0; }
// Makes font indices 0 and 1 the valid ones: the text test creates with font 1 without an error
// and gets a report for -1.
int32_t TwoFonts() { return 2; }

// The ids of the first room's layers. The instance layer has the largest of the three, which is
// why the creation test uses it as the floor of the layer id counters; a layer added here with a
// higher id means changing that floor too.
constexpr int32_t kBackLayer = 10;
constexpr int32_t kAssetLayer = 11;
constexpr int32_t kInstanceLayer = 12;

// Loads a package of two rooms and enters the first, which has a background layer, an asset layer
// with one sprite and one text, and an instance layer. The second room is loaded but not entered,
// so tests that set a target room have a template to work on that differs from the running room.
// Tests find the room data through CurrentRoom and the ids above.
class LayerBuiltins : public TileGame {
protected:
    void SetUp() override {
        TileGame::SetUp();
        pack::RoomLayerInfo back;
        back.name = "Background";
        back.id = kBackLayer;
        back.type = 1;
        // The depths 100, 50 and 0 are all different, so the order of a layer list can be checked:
        // by rising depth it is instances, assets, background, the reverse of the order in which
        // the layers are written to the room.
        back.depth = 100;
        back.background.sprite = 0;
        pack::RoomLayerInfo assets;
        assets.name = "Assets";
        assets.id = kAssetLayer;
        assets.type = 3;
        assets.depth = 50;
        pack::RoomSpriteInfo sprite;
        sprite.name = "spr_a";
        sprite.sprite = 0;
        assets.sprites = {sprite};
        pack::RoomTextInfo text;
        text.name = "txt_a";
        text.text = "hello";
        assets.texts = {text};
        pack::RoomLayerInfo instances;
        instances.name = "Instances";
        instances.id = kInstanceLayer;
        instances.type = 2;
        instances.depth = 0;
        // The layer refers to its instance by id, so this number has to match the one in the
        // room's instance list below; tests look the instance up by the same id.
        instances.instanceIds = {100001};
        pack::RoomInfo first;
        first.name = "rmFirst";
        first.instances = {{0, 0, roomtest::kThing, 100001}};
        first.layers = {back, assets, instances};
        pack::RoomLayerInfo other;
        other.name = "Other";
        other.id = 20;
        other.type = 3;
        pack::RoomInfo second;
        second.name = "rmSecond";
        second.layers = {other};
        // A failed ASSERT in SetUp makes the framework skip the test body, so the tests can use
        // CurrentRoom without checking it for null.
        ASSERT_TRUE(LoadWith({first, second}, {}));
        ASSERT_NE(Enter(0), nullptr);
        // The element built-ins ask these hooks how many frames a sprite has and how many fonts
        // there are. The index wrap of backgrounds and the range report of layer_text_font depend
        // on the answers.
        g_LayerAssetHooks.spriteFrameCount = FourFrames;
        g_LayerAssetHooks.fontCount = TwoFonts;
        // Loading and entering the room may leave an error or console text behind. Both start
        // empty because the tests compare the whole text, not just a part of it.
        Error_ClearLast();
        console.text.clear();
    }
    void TearDown() override {
        // The target room and the forced draw depth are program-wide and are changed by tests
        // here. Left set, they would make the next test's built-ins look in the wrong room or
        // report a forced depth.
        g_LayerTargetRoom = -1;
        g_RoomDraw.forceDepth = false;
        g_RoomDraw.forcedDepth = 0;
        TileGame::TearDown();
    }
    // The id of the first element of kind on a layer of the current room.
    int32_t ElementOf(int32_t layerId, int32_t kind) {
        // The layer must exist, as its pointer is used unchecked. The walk follows the layer's own
        // element list from its head, so when several elements share a kind, the one nearest the
        // head is the answer.
        for (const CLayerElement* e = CurrentRoom->GetLayer(layerId)->elementsHead; e != nullptr; e = e->next) {
            if (e->kind == kind) return e->id;
        }
        // No element of that kind on the layer.
        return -1;
    }
};

// Every row of the layer table, in registration order, with its count.
struct Row {
    const char* name;
    // The count stored in the registration table, which is not always the number a call must pass:
    // layer_create is listed with 2 and layer_tile_exists with 2, yet both are also called here
    // with one argument.
    int32_t count;
};
// The order is part of the test: ids must rise by one from row to row, so a new built-in has to be
// entered here at the same place as in the registration. The fx_ built-ins and layer_set_fx, which
// later tests call, are not in this table.
const Row kTable[] = {
    {"layer_get_id", 1}, {"layer_get_id_at_depth", 1}, {"layer_get_depth", 1}, {"layer_create", 2},
    {"layer_destroy", 1}, {"layer_set_visible", 2}, {"layer_get_visible", 1}, {"layer_exists", 1},
    {"layer_get_x", 1}, {"layer_get_y", 1}, {"layer_hspeed", 2}, {"layer_get_hspeed", 1}, {"layer_get_vspeed", 1},
    {"layer_get_flexpanel_node", 1}, {"layer_script_begin", 2}, {"layer_script_end", 2}, {"layer_shader", 2},
    {"layer_get_script_begin", 1}, {"layer_get_script_end", 1}, {"layer_get_shader", 1},
    {"layer_set_target_room", 1}, {"layer_get_target_room", 0}, {"layer_reset_target_room", 0},
    {"layer_get_all", 0}, {"layer_get_all_elements", 1}, {"layer_get_name", 1}, {"layer_depth", 2},
    {"layer_get_element_layer", 1}, {"layer_get_element_type", 1}, {"layer_element_move", 2},
    {"layer_force_draw_depth", 2}, {"layer_is_draw_depth_forced", 0}, {"layer_get_forced_depth", 0},
    {"layer_get_type", 1}, {"layer_x", 2}, {"layer_y", 2}, {"layer_vspeed", 2}, {"sequence_instance_exists", 1},
    // backgrounds
    {"layer_background_create", 2}, {"layer_background_destroy", 1}, {"layer_background_exists", 2},
    {"layer_background_get_id", 1}, {"layer_background_visible", 2}, {"layer_background_get_visible", 1},
    {"layer_background_htiled", 2}, {"layer_background_get_htiled", 1}, {"layer_background_vtiled", 2},
    {"layer_background_get_vtiled", 1}, {"layer_background_stretch", 2}, {"layer_background_get_stretch", 1},
    {"layer_background_xscale", 2}, {"layer_background_get_xscale", 1}, {"layer_background_yscale", 2},
    {"layer_background_get_yscale", 1}, {"layer_background_blend", 2}, {"layer_background_get_blend", 1},
    {"layer_background_alpha", 2}, {"layer_background_get_alpha", 1}, {"layer_background_index", 2},
    {"layer_background_get_index", 1}, {"layer_background_speed", 2}, {"layer_background_get_speed", 1},
    {"layer_background_sprite", 2}, {"layer_background_change", 2}, {"layer_background_get_sprite", 1},
    // sequences
    {"layer_sequence_create", 4}, {"layer_sequence_destroy", 1}, {"layer_sequence_exists", 2},
    {"layer_sequence_x", 2}, {"layer_sequence_y", 2}, {"layer_sequence_angle", 2}, {"layer_sequence_xscale", 2},
    {"layer_sequence_yscale", 2}, {"layer_sequence_get_x", 1}, {"layer_sequence_get_y", 1},
    {"layer_sequence_get_angle", 1}, {"layer_sequence_get_xscale", 1}, {"layer_sequence_get_yscale", 1},
    {"layer_sequence_headpos", 2}, {"layer_sequence_headdir", 2}, {"layer_sequence_pause", 1},
    {"layer_sequence_play", 1}, {"layer_sequence_speedscale", 2}, {"layer_sequence_get_headpos", 1},
    {"layer_sequence_get_headdir", 1}, {"layer_sequence_get_speedscale", 1}, {"layer_sequence_is_paused", 1},
    {"layer_sequence_is_finished", 1}, {"layer_sequence_get_instance", 1}, {"layer_sequence_get_sequence", 1},
    {"layer_sequence_get_length", 1},
    // instances and layers
    {"instance_activate_layer", 1}, {"instance_deactivate_layer", 1}, {"layer_add_instance", 2},
    {"layer_has_instance", 2}, {"layer_destroy_instances", 1}, {"layer_instance_get_instance", 1},
    {"draw_tile", 5}, {"draw_tilemap", 3},
    // sprites
    {"layer_sprite_create", 4}, {"layer_sprite_destroy", 1}, {"layer_sprite_exists", 2}, {"layer_sprite_get_id", 2},
    {"layer_sprite_change", 2}, {"layer_sprite_index", 2}, {"layer_sprite_speed", 2}, {"layer_sprite_x", 2},
    {"layer_sprite_y", 2}, {"layer_sprite_xscale", 2}, {"layer_sprite_yscale", 2}, {"layer_sprite_angle", 2},
    {"layer_sprite_blend", 2}, {"layer_sprite_alpha", 2}, {"layer_sprite_get_sprite", 1},
    {"layer_sprite_get_index", 1}, {"layer_sprite_get_speed", 1}, {"layer_sprite_get_x", 1},
    {"layer_sprite_get_y", 1}, {"layer_sprite_get_xscale", 1}, {"layer_sprite_get_yscale", 1},
    {"layer_sprite_get_angle", 1}, {"layer_sprite_get_blend", 1}, {"layer_sprite_get_alpha", 1},
    // texts
    {"layer_text_create", 5}, {"layer_text_destroy", 1}, {"layer_text_exists", 2}, {"layer_text_get_id", 2},
    {"layer_text_text", 2}, {"layer_text_font", 2}, {"layer_text_halign", 2}, {"layer_text_valign", 2},
    {"layer_text_wrap", 2}, {"layer_text_blend", 2}, {"layer_text_x", 2}, {"layer_text_y", 2},
    {"layer_text_xscale", 2}, {"layer_text_yscale", 2}, {"layer_text_angle", 2}, {"layer_text_alpha", 2},
    {"layer_text_xorigin", 2}, {"layer_text_yorigin", 2}, {"layer_text_charspacing", 2},
    {"layer_text_linespacing", 2}, {"layer_text_framew", 2}, {"layer_text_frameh", 2},
    {"layer_text_get_text", 1}, {"layer_text_get_font", 1}, {"layer_text_get_halign", 1},
    {"layer_text_get_valign", 1}, {"layer_text_get_wrap", 1}, {"layer_text_get_blend", 1},
    {"layer_text_get_x", 1}, {"layer_text_get_y", 1}, {"layer_text_get_xscale", 1}, {"layer_text_get_yscale", 1},
    {"layer_text_get_angle", 1}, {"layer_text_get_alpha", 1}, {"layer_text_get_xorigin", 1},
    {"layer_text_get_yorigin", 1}, {"layer_text_get_charspacing", 1}, {"layer_text_get_linespacing", 1},
    {"layer_text_get_framew", 1}, {"layer_text_get_frameh", 1},
    // tiles
    {"layer_tile_create", 8}, {"layer_tile_destroy", 1}, {"layer_tile_exists", 2}, {"layer_tile_region", 5},
    {"layer_tile_get_region", 1}, {"layer_tile_change", 2}, {"layer_tile_get_sprite", 1},
    {"layer_tile_visible", 2}, {"layer_tile_get_visible", 1}, {"layer_tile_x", 2}, {"layer_tile_y", 2},
    {"layer_tile_get_x", 1}, {"layer_tile_get_y", 1}, {"layer_tile_xscale", 2}, {"layer_tile_yscale", 2},
    {"layer_tile_get_xscale", 1}, {"layer_tile_get_yscale", 1}, {"layer_tile_blend", 2},
    {"layer_tile_get_blend", 1}, {"layer_tile_alpha", 2}, {"layer_tile_get_alpha", 1},
    // tilemaps and cells
    {"layer_tilemap_create", 6}, {"layer_tilemap_destroy", 1}, {"layer_tilemap_exists", 2},
    {"layer_tilemap_get_id", 1},
};

TEST_F(LayerBuiltins, EveryRowIsRegisteredInOrderWithItsCount) {
    int32_t previous = -1;
    for (const Row& row : kTable) {
        int32_t id = -1;
        // Stops at the first unknown name, since the ids of later rows are judged against the row
        // before them.
        ASSERT_TRUE(Function_FindIdByName(row.name, &id)) << row.name;
        // The first row has nothing to follow and just sets the start. If layer_get_id had id 200,
        // layer_get_id_at_depth would have to be 201 and layer_destroy, the fifth row, 204.
        if (previous >= 0) EXPECT_EQ(id, previous + 1) << row.name << " does not follow the row before it";
        // Starts at -2, which no row of the table expects, so an entry that leaves the output
        // unwritten shows up as a wrong count.
        int32_t count = -2;
        Builtin_GetEntry(id, nullptr, nullptr, &count);
        EXPECT_EQ(count, row.count) << row.name;
        previous = id;
    }
    // One routine under two names.
    int32_t sprite = -1, change = -1;
    Function_FindIdByName("layer_background_sprite", &sprite);
    Function_FindIdByName("layer_background_change", &change);
    // Comparing the routine pointers proves the two names share one implementation, which equal
    // results for a few arguments could not.
    EXPECT_EQ(Builtin_Row(sprite)->routine, Builtin_Row(change)->routine);
}

// ---- the reports of missing layers and wrong counts ----

TEST_F(LayerBuiltins, AMissingLayerGivesTheDefaultAndItsConsoleLineOrNothing) {
    struct Case {
        const char* name;
        int extra;  // numbers after the layer argument
        double result;
        const char* console;  // "" for silence
    };
    // The defaults differ from one built-in to the next, so they can't be folded into a single
    // rule: getters of offsets and speeds give 0, layer_get_depth gives -1, and
    // layer_fx_is_enabled gives 1 even though there is no layer. The console lines differ in
    // wording as well, and silence is checked as strictly as text.
    const Case cases[] = {
        {"layer_get_depth", 0, -1, "layer_get_depth() - layer not found in current room\n"},
        {"layer_destroy", 0, -1, "layer_destroy() - layer not found in current room\n"},
        {"layer_exists", 0, 0, ""},
        {"layer_set_visible", 1, -1, "layer_set_visible() - could not find specified layer in current room\n"},
        {"layer_get_visible", 0, 0, "layer_get_visible() - could not find specified layer in current room\n"},
        {"layer_get_x", 0, 0, ""},
        {"layer_get_hspeed", 0, 0, ""},
        {"layer_get_vspeed", 0, 0, ""},
        {"layer_hspeed", 1, -1, ""},
        {"layer_shader", 1, -1, ""},
        {"layer_get_name", 0, -1, ""},
        {"layer_get_type", 0, -1, ""},
        {"layer_depth", 1, -1, "layer_depth() - can't find specified layer\n"},
        {"layer_get_all_elements", 0, -1, "layer_get_all_elements() - can't find specified layer\n"},
        {"layer_x", 1, -1, ""},
        {"layer_vspeed", 1, -1, ""},
        {"layer_background_exists", 1, 0, ""},
        {"layer_background_get_id", 0, -1, ""},
        {"layer_sprite_exists", 1, 0, ""},
        {"layer_text_exists", 1, 0, ""},
        {"layer_tile_exists", 1, 0, ""},
        {"layer_sequence_exists", 1, 0, ""},
        {"layer_fx_is_enabled", 0, 1, ""},
        {"layer_get_fx", 0, -1, ""},
    };
    for (const Case& c : cases) {
        console.text.clear();
        std::vector<RValue> args = {Str("nope")};
        // Fills the call up to its proper count, so that it gets past the argument check and
        // reaches the layer lookup. With extra = 1, layer_x is called as ("nope", 1).
        for (int i = 0; i < c.extra; ++i) args.push_back(Num(1));
        EXPECT_EQ(Call(c.name, args), c.result) << c.name;
        EXPECT_EQ(console.text, c.console) << c.name;
        // A missing layer is at most a console line for these built-ins; the runtime error stays
        // empty, unlike for the creators below.
        EXPECT_EQ(LastError(), "") << c.name;
    }
    // The creators report a missing layer as a runtime error.
    const std::pair<const char*, std::vector<RValue>> creators[] = {
        {"layer_background_create", {Str("nope"), Num(0)}},
        {"layer_sprite_create", {Str("nope"), Num(0), Num(0), Num(0)}},
        {"layer_tile_create", {Str("nope"), Num(0), Num(0), Num(0), Num(0), Num(0), Num(8), Num(8)}},
        {"layer_text_create", {Str("nope"), Num(0), Num(0), Num(0), Str("x")}},
        {"layer_sequence_create", {Str("nope"), Num(0), Num(0), Num(0)}},
    };
    // Pairs with creators by index, so the two arrays have to grow together, along with the 5 in
    // the loop. The first and last texts have no newline while the middle three do, and
    // layer_text_create reports itself as layer_textitem_create.
    const char* texts[] = {
        "layer_background_create() - could not find specified layer in current room",
        "layer_sprite_create() - could not find specified layer in current room\n",
        "layer_tile_create() - could not find specified layer in current room\n",
        "layer_textitem_create() - could not find specified layer in current room\n",
        "layer_sequence_create() - could not find specified layer in current room",
    };
    // The element count of a layer that does exist, taken before the failing calls, so that a
    // creator that fell back to this layer would be noticed afterwards.
    const size_t before = roomtest::ElementIds(CurrentRoom->GetLayer(kAssetLayer)).size();
    for (size_t i = 0; i < 5; ++i) {
        // Cleared for each creator, or one that reports nothing could be judged by the text of the
        // one before.
        Error_ClearLast();
        EXPECT_EQ(Call(creators[i].first, creators[i].second), -1) << creators[i].first;
        EXPECT_EQ(LastError(), texts[i]);
    }
    EXPECT_EQ(roomtest::ElementIds(CurrentRoom->GetLayer(kAssetLayer)).size(), before);
}

TEST_F(LayerBuiltins, AWrongCountReportsTheRowsTextAndKeepsTheDefault) {
    struct Case {
        const char* name;
        int argc;
        double result;
        const char* text;
    };
    // The result column is the value a script sees after the report, and it follows the built-in's
    // usual default rather than a common error value: layer_sprite_index gives 0 where
    // layer_sprite_x gives -1, and layer_text_get_blend gives 16777215. Two of the tile texts
    // carry quotation marks around the name, which belong to the expected text.
    const Case cases[] = {
        {"layer_get_id", 2, -1, "layer_get_id() - takes a single argument"},
        {"layer_get_depth", 0, -1, "layer_get_depth() - wrong number of arguments"},
        {"layer_create", 0, -1, "layer_create() - must have at least 1 argument"},
        {"layer_get_all", 1, -1, "layer_get_all() - doesn't take any arguments"},
        {"layer_get_all_elements", 2, -1, "layer_get_all_elements() - takes one argument"},
        {"layer_get_name", 0, -1, "layer_get_name() - takes a layer name or ID"},
        {"layer_depth", 1, -1, "layer_depth() - wrong number of parameters"},
        {"layer_get_element_layer", 0, -1, "layer_get_element_layer() - takes a single parameter"},
        {"layer_element_move", 1, -1, "layer_element_move() - takes two parameters"},
        {"layer_x", 1, -1, "layer_x() - wrong number of arguments"},
        {"layer_background_alpha", 3, -1, "layer_background_alpha() - wrong number of arguments"},
        {"layer_background_get_visible", 0, -1, "layer_background_get_visible() - wrong number of arguments"},
        {"layer_sprite_x", 1, -1, "layer_sprite_x() - wrong number of arguments"},
        {"layer_sprite_index", 1, 0, "layer_sprite_index() - wrong number of arguments"},
        {"layer_text_create", 4, -1, "layer_textitem_create() - wrong number of arguments"},
        {"layer_text_get_blend", 0, 16777215, "layer_text_get_blend() - wrong number of arguments"},
        {"layer_tile_region", 4, -1, "layer_tile_region() - wrong number of arguments"},
        {"layer_tile_exists", 3, 0, "layer_tile_exists() - takes one or two parameters"},
        {"layer_tile_alpha", 3, -1, "\"layer_tile_alpha\"() - wrong number of arguments"},
        {"layer_tile_get_visible", 2, 0, "\"layer_tile_get_visible\"() - wrong number of arguments"},
        {"layer_sequence_play", 2, -1, "layer_sequence_play() - wrong number of arguments"},
        {"fx_create", 0, -1, "fx_create() - wrong number of arguments"},
    };
    for (const Case& c : cases) {
        Error_ClearLast();
        // Builds argc copies of the same number, an empty list for 0. The number is the id of an
        // existing layer, so the count is what the call is reported for and not a missing layer.
        EXPECT_EQ(Call(c.name, std::vector<RValue>(size_t(c.argc), Num(kAssetLayer))), c.result) << c.name;
        EXPECT_EQ(LastError(), c.text) << c.name;
    }
}

// ---- layers ----

TEST_F(LayerBuiltins, CreateNamesLayersAndGivesSpacesByName) {
    // The counters as a fresh program has them after this room's build: no
    // run-time layer made yet, the floor at the room's largest layer id
    // (whatever an earlier case left in these program-wide counters).
    LayerIdCounters counters = Layer_GetIdCounters();
    // Only these two fields are changed in the copy just read, so any other counter goes back as
    // it was.
    counters.lastLayer = 0;
    counters.layerFloor = kInstanceLayer;
    Layer_SetIdCounters(counters);
    RValue ref = CallValue("layer_create", {Num(100)});
    ASSERT_EQ(Value_Kind(&ref), VALUE_REF);
    EXPECT_EQ(Value_RefType(&ref), REF_LAYER);
    const int32_t id = Value_RefIndex(&ref);
    CLayer* layer = CurrentRoom->GetLayer(id);
    ASSERT_NE(layer, nullptr);
    // Exactly large enough: seven characters of prefix, up to eight hexadecimal digits for a
    // 32-bit id and the closing zero make 16.
    char expected[16];
    // The name of an unnamed layer carries its id in lower-case hexadecimal, so id 26 gives
    // _layer_1a.
    snprintf(expected, sizeof expected, "_layer_%x", unsigned(id));
    EXPECT_STREQ(layer->name, expected);
    EXPECT_EQ(layer->depth, 100);
    RValue next = CallValue("layer_create", {Num(100)});
    EXPECT_EQ(Value_RefIndex(&next), id + 1);  // ids only rise

    struct Case {
        const char* name;
        int32_t space;
    };
    // The space comes from the name given at creation. The second name also ends in _gui_layer, so
    // the longer _gui_gui_layer has to win over the shorter ending. The upper-case name stays in
    // room space: unlike the lookup by name further down, this match depends on case.
    for (const Case& c : {Case{"my_gui_layer", LAYER_SPACE_VIEWPORT}, Case{"hud_gui_gui_layer", LAYER_SPACE_GUI},
                          Case{"GUI_LAYER", LAYER_SPACE_ROOM}}) {
        RValue made = CallValue("layer_create", {Num(0), Str(c.name)});
        CLayer* l = CurrentRoom->GetLayer(Value_RefIndex(&made));
        ASSERT_NE(l, nullptr) << c.name;
        EXPECT_EQ(l->space, c.space) << c.name;
        // layer_get_type answers with the layer's space, not with the type number that room data
        // stores for a layer.
        EXPECT_EQ(Call("layer_get_type", {LayerRef(l->id)}), c.space) << c.name;
    }
    // Found by name without regard to case; a number is the id.
    RValue found = CallValue("layer_get_id", {Str("background")});
    EXPECT_EQ(Value_RefIndex(&found), kBackLayer);
    RValue byNumber = CallValue("layer_get_id", {Num(kBackLayer)});
    EXPECT_EQ(Value_RefIndex(&byNumber), -1);  // no layer is named "10"
    EXPECT_EQ(CallText("layer_get_name", {Num(kBackLayer)}), "Background");
}

TEST_F(LayerBuiltins, ListsLeaveOutAutoCreatedLayers) {
    // Adds a layer the program makes by itself for a depth. At -300 it would stand first in the
    // list below if it were not filtered out.
    CurrentRoom->CreateDepthLayer(-300);
    // Also fixes the order of the list: rising depth, here 0, 50 and 100.
    EXPECT_EQ(CallArray("layer_get_all", {}), (std::vector<double>{kInstanceLayer, kAssetLayer, kBackLayer}));
    EXPECT_EQ(CallArray("layer_get_id_at_depth", {Num(50)}), (std::vector<double>{kAssetLayer}));
    // The hidden layer is the one at this depth, so the search finds nothing. The result is then
    // an array holding -1, neither an empty array nor the bare number, for which CallArray would
    // give -999.
    EXPECT_EQ(CallArray("layer_get_id_at_depth", {Num(-300)}), (std::vector<double>{-1}));
    // Destroyed instances are passed over.
    CInstance* inst = Instance_FindById(100001);
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(CallArray("layer_get_all_elements", {LayerRef(kInstanceLayer)}).size(), 1u);
    // Sets the flag by hand instead of destroying the instance, so the element stays linked to the
    // layer and the list has something to pass over. The flag is taken off again below, so the
    // room is torn down with a normal instance.
    inst->instanceFlags |= kInstDestroyPending;
    EXPECT_EQ(CallArray("layer_get_all_elements", {LayerRef(kInstanceLayer)}), std::vector<double>{});
    inst->instanceFlags &= ~kInstDestroyPending;
}

TEST_F(LayerBuiltins, DepthMovesTheLayerAndQueuesItsInstances) {
    // The queue is program-wide, so changes left from entering the room are dropped before entries
    // are counted.
    g_DepthChanges.clear();
    Call("layer_depth", {LayerRef(kInstanceLayer), Num(0)});
    EXPECT_TRUE(g_DepthChanges.empty());  // its own depth: nothing
    Call("layer_depth", {LayerRef(kInstanceLayer), Num(500)});
    EXPECT_EQ(Call("layer_get_depth", {LayerRef(kInstanceLayer)}), 500);
    // The layer is moved within the room's list and not just renumbered: the depths were 0, 50,
    // 100, and the layer that was first is now last.
    EXPECT_EQ(roomtest::LayerDepths(CurrentRoom), (std::vector<int32_t>{50, 100, 500}));
    CInstance* inst = Instance_FindById(100001);
    // The instance takes the new depth at once, while the queue entry checked next still waits to
    // be handled.
    EXPECT_FLOAT_EQ(inst->depth, 500);
    ASSERT_EQ(g_DepthChanges.size(), 1u);
    EXPECT_EQ(g_DepthChanges[0], inst);
    // The queue holds plain instance pointers, so the entry is removed before the room and its
    // instance go away.
    g_DepthChanges.clear();
}

TEST_F(LayerBuiltins, OffsetsSpeedsShaderAndUiLayerPositions) {
    // Setters and getters are checked together with no room step in between, so the speeds set
    // below have not moved the offset yet and 12.5 reads back exactly.
    Call("layer_x", {Str("Assets"), Num(12.5)});
    Call("layer_y", {Str("Assets"), Num(-3)});
    Call("layer_hspeed", {Str("Assets"), Num(2)});
    Call("layer_vspeed", {Str("Assets"), Num(-1)});
    Call("layer_shader", {Str("Assets"), Num(4)});
    EXPECT_EQ(Call("layer_get_x", {Str("Assets")}), 12.5);
    EXPECT_EQ(Call("layer_get_y", {Str("Assets")}), -3);
    EXPECT_EQ(Call("layer_get_hspeed", {Str("Assets")}), 2);
    EXPECT_EQ(Call("layer_get_vspeed", {Str("Assets")}), -1);
    RValue shader = CallValue("layer_get_shader", {Str("Assets")});
    // The shader was set as a plain number but comes back as a typed reference, so the type is
    // checked as well as the index.
    EXPECT_EQ(Value_RefType(&shader), REF_SHADER);
    EXPECT_EQ(Value_RefIndex(&shader), 4);

    // A layer no UI layer is linked to moves by its own offset.
    RValue made = CallValue("layer_create", {Num(0), Str("hud_gui_layer")});
    CLayer* hud = CurrentRoom->GetLayer(Value_RefIndex(&made));
    // The name puts this layer in viewport space, and no UI layer is linked to it. The 7 then
    // reaches neither the layer's own offset nor the getter, which both stay at 0.
    Call("layer_x", {LayerRef(hud->id), Num(7)});
    EXPECT_EQ(hud->xOffset, 0);
    EXPECT_EQ(Call("layer_get_x", {LayerRef(hud->id)}), 0);
}

TEST_F(LayerBuiltins, ScriptsAreStoredAndMakeTheScriptInstanceOnlyWhenUsable) {
    // An earlier test may have made the shared script instance. Forgetting it first lets the
    // checks below show which call creates it.
    Layer_ForgetScriptInstance();
    Call("layer_script_begin", {Str("Assets"), Num(-1)});
    // Passing false looks the instance up without making it; -1 names no script, so storing it did
    // not need one.
    EXPECT_EQ(Layer_GetScriptInstance(false), nullptr);
    EXPECT_EQ(Call("layer_get_script_begin", {Str("Assets")}), -1);
    Call("layer_script_end", {Str("Assets"), Num(0)});
    // Index 0 is a usable script, so this call made the instance, although nothing has run the
    // script yet.
    EXPECT_NE(Layer_GetScriptInstance(false), nullptr);
    EXPECT_EQ(Call("layer_get_script_end", {Str("Assets")}), 0);
    // Text is no script: reported and stored all the same.
    Call("layer_script_begin", {Str("Assets"), Str("go")});
    EXPECT_EQ(LastError(), "layer_script_begin :: invalid script reference");
    EXPECT_EQ(CallText("layer_get_script_begin", {Str("Assets")}), "go");
    RValue missing = CallValue("layer_get_script_begin", {Str("nope")});
    // For a missing layer the default is a script reference with index -1 rather than a plain -1,
    // so code that expects a script gets the right kind of value.
    EXPECT_EQ(Value_RefType(&missing), REF_SCRIPT);
    EXPECT_EQ(Value_RefIndex(&missing), -1);
}

TEST_F(LayerBuiltins, ElementQueriesAndMovesBetweenSpaces) {
    const int32_t sprite = ElementOf(kAssetLayer, LAYER_ELEMENT_SPRITE);
    EXPECT_EQ(Call("layer_get_element_layer", {Num(sprite)}), kAssetLayer);
    EXPECT_EQ(Call("layer_get_element_type", {Num(sprite)}), LAYER_ELEMENT_SPRITE);
    EXPECT_EQ(Call("layer_get_element_type", {Num(99999)}), -1);
    // Whole-text comparison: the two successful queries before it must have printed nothing.
    EXPECT_EQ(console.text, "layer_get_element_type() - can't find specified element\n");

    // An instance element moved to a GUI-space layer and back.
    RValue made = CallValue("layer_create", {Num(0), Str("x_gui_gui_layer")});
    const int32_t gui = Value_RefIndex(&made);
    CInstance* inst = Instance_FindById(100001);
    // The id is read once and used for all the moves below: an element keeps its id when it
    // changes layers.
    const int32_t element = ElementOf(kInstanceLayer, LAYER_ELEMENT_INSTANCE);
    Call("layer_element_move", {Num(element), LayerRef(gui)});
    EXPECT_EQ(inst->layerId, gui);
    // An instance outside room space carries both flags, one for being in another tree and one for
    // that tree being the GUI one. Checking the masked pair catches a move that sets just one of
    // them; the move back has to clear both.
    EXPECT_EQ(inst->instanceFlags & (kInstTreeOther | kInstTreeGui), kInstTreeOther | kInstTreeGui);
    EXPECT_NE(CurrentRoom->GetLayer(kInstanceLayer), nullptr);  // the emptied layer stays
    EXPECT_EQ(Call("layer_get_element_layer", {Num(element)}), gui);
    // Hiding a layer outside room space deactivates its instances; showing
    // it activates them again.
    Call("layer_set_visible", {LayerRef(gui), Num(0)});
    // Tested while the instance is on the GUI layer, because the same call on the room-space layer
    // further down must leave the flag alone.
    EXPECT_NE(inst->instanceFlags & kInstDeactivated, 0u);
    Call("layer_set_visible", {LayerRef(gui), Num(1)});
    EXPECT_EQ(inst->instanceFlags & kInstDeactivated, 0u);
    Call("layer_element_move", {Num(element), LayerRef(kInstanceLayer)});
    EXPECT_EQ(inst->layerId, kInstanceLayer);
    EXPECT_EQ(inst->instanceFlags & (kInstTreeOther | kInstTreeGui), 0u);
    Call("layer_set_visible", {LayerRef(kInstanceLayer), Num(0)});
    EXPECT_EQ(inst->instanceFlags & kInstDeactivated, 0u);  // room space: instances stay
    console.text.clear();
    Call("layer_element_move", {Num(element), Str("nope")});
    EXPECT_EQ(console.text, "layer_element_move() - can't find target layer\n");
}

TEST_F(LayerBuiltins, ForcedDrawDepthIsClamped) {
    // The depth is limited when it is set: 20000 becomes 16000, and the getter reports the limited
    // value. TearDown takes the forced depth off again.
    Call("layer_force_draw_depth", {Num(1), Num(20000)});
    EXPECT_EQ(Call("layer_is_draw_depth_forced", {}), 1);
    EXPECT_EQ(Call("layer_get_forced_depth", {}), 16000);
}

TEST_F(LayerBuiltins, TheTargetRoomsTemplateTakesNewLayersAndElements) {
    // From here until the reset, the layer built-ins work on the stored second room instead of the
    // running one, so "Other" can be found although that room has not been entered.
    Call("layer_set_target_room", {Num(1)});
    RValue made = CallValue("layer_create", {Num(10), Str("Extra")});
    EXPECT_NE(Room_Get(1)->GetLayer(Value_RefIndex(&made)), nullptr);
    EXPECT_EQ(CurrentRoom->GetLayer(Value_RefIndex(&made)), nullptr);
    const double sprite = Call("layer_sprite_create", {Str("Other"), Num(1), Num(2), Num(0)});
    EXPECT_GE(sprite, 0);
    // Read while the target is still set. The same id gives the default 0 after the reset, which
    // shows that the element lookup follows the target room too.
    EXPECT_EQ(Call("layer_sprite_get_y", {Num(sprite)}), 2);
    const double text = Call("layer_text_create", {Str("Other"), Num(0), Num(0), Num(0), Str("kept")});
    // A script value that names nothing is reported where it is set, and
    // again when the room's copy takes it from the template.
    Call("layer_script_end", {Str("Other"), Str("go")});
    EXPECT_EQ(LastError(), "layer_script_end :: invalid script reference");
    // Without this the check after Enter would pass on the report made just above, and would prove
    // nothing about the copy.
    Error_ClearLast();
    Call("layer_reset_target_room", {});
    EXPECT_EQ(Call("layer_sprite_get_y", {Num(sprite)}), 0);  // not in the current room
    EXPECT_EQ(Call("layer_exists", {Str("Extra")}), 0);

    // Entering the room copies the template; the copy's text is its own.
    ASSERT_NE(Enter(1), nullptr);
    EXPECT_EQ(LastError(), "layer_script_end :: invalid script reference");
    EXPECT_EQ(CallText("layer_get_script_end", {Str("Other")}), "go");
    // The copy keeps the template's element ids, so an id obtained while editing the template is
    // still good in the running room.
    EXPECT_EQ(Call("layer_sprite_get_y", {Num(sprite)}), 2);
    EXPECT_EQ(CallText("layer_text_get_text", {Num(text)}), "kept");
    // Changes the text in the running room and then destroys its element. If copy and template
    // shared the text, the last check would find "changed" or freed memory instead of "kept".
    Call("layer_text_text", {Num(text), Str("changed")});
    Call("layer_text_destroy", {Num(text)});
    Call("layer_set_target_room", {Num(1)});
    EXPECT_EQ(CallText("layer_text_get_text", {Num(text)}), "kept");
}

// ---- elements ----

TEST_F(LayerBuiltins, MissingAndForeignElementsGiveTheGettersDefaults) {
    const int32_t textId = ElementOf(kAssetLayer, LAYER_ELEMENT_TEXT);
    struct Case {
        const char* name;
        double result;
    };
    // Each getter has to give the same default for an id that doesn't exist and for an element of
    // another kind, so it must check the kind before it reads any value. The defaults suit the
    // property: scales give 1, ids and indices -1.
    const Case cases[] = {
        {"layer_background_get_visible", 1}, {"layer_background_get_xscale", 1}, {"layer_background_get_yscale", 1},
        {"layer_background_get_htiled", -1}, {"layer_background_get_blend", -1}, {"layer_background_get_sprite", -1},
        {"layer_sprite_get_sprite", -1},     {"layer_sprite_get_index", -1},     {"layer_sprite_get_speed", 0},
        {"layer_sprite_get_x", 0},           {"layer_sprite_get_xscale", 1},     {"layer_sprite_get_blend", 0},
        {"layer_sprite_get_alpha", 0},       {"layer_tile_get_sprite", -1},      {"layer_tile_get_visible", 0},
        {"layer_tile_get_xscale", 1},        {"layer_tile_get_alpha", 0},        {"layer_tile_get_region", -1},
        {"layer_sequence_get_x", -1},        {"layer_sequence_get_headdir", 1},  {"layer_sequence_get_headpos", -1},
        {"layer_sequence_get_instance", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Call(c.name, {Num(99999)}), c.result) << c.name << " on a missing element";
        EXPECT_EQ(Call(c.name, {Num(textId)}), c.result) << c.name << " on a text element";
    }
    const Case textCases[] = {
        {"layer_text_get_blend", 16777215}, {"layer_text_get_alpha", 1}, {"layer_text_get_xscale", 1},
        {"layer_text_get_framew", -1},      {"layer_text_get_frameh", -1}, {"layer_text_get_text", 0},
        {"layer_text_get_x", 0},
    };
    // The text getters need an element that is not a text, so the sprite takes the role the text
    // element had above.
    const int32_t spriteId = ElementOf(kAssetLayer, LAYER_ELEMENT_SPRITE);
    for (const Case& c : textCases) {
        RValue v = CallValue(c.name, {Num(spriteId)});
        EXPECT_EQ(Value_Kind(&v), VALUE_REAL) << c.name;  // a number, never a string
        EXPECT_EQ(Value_ToReal(&v), c.result) << c.name;
    }
    // Setters change nothing and say nothing.
    EXPECT_EQ(Call("layer_sprite_x", {Num(textId), Num(5)}), -1);
    EXPECT_EQ(Call("layer_sprite_index", {Num(textId), Num(5)}), 0);
    // Reads the field directly: a setter that ignored the element's kind could have written its 5
    // here.
    EXPECT_EQ(CurrentRoom->GetLayerElement(textId)->text.x, 0);
    EXPECT_EQ(console.text, "");
    EXPECT_EQ(LastError(), "");
}

TEST_F(LayerBuiltins, BackgroundsFromRoomDataAndMadeByGameCode) {
    const double fromRoom = Call("layer_background_get_id", {Str("Background")});
    EXPECT_EQ(fromRoom, ElementOf(kBackLayer, LAYER_ELEMENT_BACKGROUND));
    Call("layer_background_blend", {Num(fromRoom), Num(-1)});
    // The colour is kept as an unsigned 32-bit number, so -1 reads back as 0xFFFFFFFF, which is
    // 4294967295.
    EXPECT_EQ(Call("layer_background_get_blend", {Num(fromRoom)}), 4294967295.0);
    // The index wraps into the sprite's four images.
    for (auto [in, out] : {std::pair{5.0, 1.0}, {-1.0, 3.0}, {2.5, 2.5}}) {
        // With four frames, 5 becomes 5 - 4 = 1 and -1 becomes -1 + 4 = 3. The fraction of 2.5
        // survives, so the index is wrapped but not rounded.
        Call("layer_background_index", {Num(fromRoom), Num(in)});
        EXPECT_EQ(Call("layer_background_get_index", {Num(fromRoom)}), out) << in;
    }
    const double made = Call("layer_background_create", {Str("Assets"), Num(3)});
    ASSERT_GE(made, 0);
    EXPECT_EQ(Call("layer_background_get_sprite", {Num(made)}), 3);
    EXPECT_EQ(Call("layer_background_get_visible", {Num(made)}), 1);
    // A background made by game code starts with the same full value that -1 gives, not with the
    // 16777215 that texts start with.
    EXPECT_EQ(Call("layer_background_get_blend", {Num(made)}), 4294967295.0);
    Call("layer_background_change", {Num(made), Num(0)});
    Call("layer_background_htiled", {Num(made), Num(1)});
    EXPECT_EQ(Call("layer_background_get_sprite", {Num(made)}), 0);
    EXPECT_EQ(Call("layer_background_get_htiled", {Num(made)}), 1);
    EXPECT_EQ(Call("layer_background_exists", {Str("Assets"), Num(made)}), 1);
    // Existence is asked per layer: the element is real, but it sits on another layer, so the
    // answer is 0.
    EXPECT_EQ(Call("layer_background_exists", {Str("Background"), Num(made)}), 0);
    EXPECT_EQ(Call("layer_background_get_id", {Str("Assets")}), -1);  // made elements have no name
    // Destroy removes whatever element has the id.
    const int32_t spriteId = ElementOf(kAssetLayer, LAYER_ELEMENT_SPRITE);
    Call("layer_background_destroy", {Num(spriteId)});
    EXPECT_EQ(CurrentRoom->GetLayerElement(spriteId), nullptr);
}

TEST_F(LayerBuiltins, SpriteElements) {
    const int32_t fromRoom = ElementOf(kAssetLayer, LAYER_ELEMENT_SPRITE);
    const double id = Call("layer_sprite_create", {Str("Assets"), Num(3), Num(4), Num(0)});
    ASSERT_GE(id, 0);
    EXPECT_EQ(Call("layer_sprite_get_x", {Num(id)}), 3);
    EXPECT_EQ(Call("layer_sprite_get_y", {Num(id)}), 4);
    EXPECT_EQ(Call("layer_sprite_get_blend", {Num(id)}), 4294967295.0);
    // Sprite elements store the index as given. Sprite 0 has four frames here, yet 5.5 is not
    // wrapped as it would be for a background.
    Call("layer_sprite_index", {Num(id), Num(5.5)});
    Call("layer_sprite_change", {Num(id), Num(7)});
    EXPECT_EQ(Call("layer_sprite_get_index", {Num(id)}), 5.5);  // kept across a change
    EXPECT_EQ(Call("layer_sprite_get_sprite", {Num(id)}), 7);
    Call("layer_sprite_alpha", {Num(id), Num(0.25)});
    Call("layer_sprite_angle", {Num(id), Num(90)});
    EXPECT_EQ(Call("layer_sprite_get_alpha", {Num(id)}), 0.25);
    EXPECT_EQ(Call("layer_sprite_get_angle", {Num(id)}), 90);
    EXPECT_EQ(Call("layer_sprite_exists", {Str("Assets"), Num(id)}), 1);
    EXPECT_EQ(Call("layer_sprite_exists", {Str("Background"), Num(id)}), 0);
    // By name: the first element of that name decides.
    EXPECT_EQ(Call("layer_sprite_get_id", {Str("Assets"), Str("SPR_A")}), fromRoom);
    // The name does exist on the layer but belongs to the text element. The search finds it and
    // then rejects its kind.
    EXPECT_EQ(Call("layer_sprite_get_id", {Str("Assets"), Str("txt_a")}), -1);
    Call("layer_sprite_destroy", {Num(id)});
    EXPECT_EQ(Call("layer_sprite_exists", {Str("Assets"), Num(id)}), 0);
}

TEST_F(LayerBuiltins, TileElements) {
    const double id =
        Call("layer_tile_create", {Str("Assets"), Num(1), Num(2), Num(0), Num(4), Num(5), Num(16), Num(8)});
    ASSERT_GE(id, 0);
    EXPECT_EQ(Call("layer_tile_get_visible", {Num(id)}), 1);
    // The region comes back in the order in which it was passed to the creator: left and top 4, 5,
    // then width and height 16, 8.
    EXPECT_EQ(CallArray("layer_tile_get_region", {Num(id)}), (std::vector<double>{4, 5, 16, 8}));
    Call("layer_tile_visible", {Num(id), Num(0)});
    EXPECT_EQ(Call("layer_tile_get_visible", {Num(id)}), 0);
    // A quarter counts as visible, so the test is for not zero. Text wrapping further down uses a
    // different rule, where 0.5 still means off.
    Call("layer_tile_visible", {Num(id), Num(0.25)});
    EXPECT_EQ(Call("layer_tile_get_visible", {Num(id)}), 1);
    Call("layer_tile_region", {Num(id), Num(1), Num(2), Num(3), Num(4)});
    Call("layer_tile_change", {Num(id), Num(9)});
    // Changing the sprite leaves the region alone, even though the region was chosen for the old
    // image.
    EXPECT_EQ(CallArray("layer_tile_get_region", {Num(id)}), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(Call("layer_tile_get_sprite", {Num(id)}), 9);
    Call("layer_tile_blend", {Num(id), Num(-1)});
    EXPECT_EQ(Call("layer_tile_get_blend", {Num(id)}), 4294967295.0);
    // One argument: any element; two: a tile on that layer.
    const int32_t spriteId = ElementOf(kAssetLayer, LAYER_ELEMENT_SPRITE);
    EXPECT_EQ(Call("layer_tile_exists", {Num(spriteId)}), 1);
    EXPECT_EQ(Call("layer_tile_exists", {Str("Assets"), Num(spriteId)}), 0);
    EXPECT_EQ(Call("layer_tile_exists", {Str("Assets"), Num(id)}), 1);
}

TEST_F(LayerBuiltins, TextElements) {
    const int32_t fromRoom = ElementOf(kAssetLayer, LAYER_ELEMENT_TEXT);
    Error_ClearLast();
    // The text argument is the number 42, which is turned into the string "42" on creation. Font 1
    // lies inside the table of two, so no error is expected.
    const double id = Call("layer_text_create", {Str("Assets"), Num(1), Num(2), Num(1), Num(42)});
    ASSERT_GE(id, 0);
    EXPECT_EQ(LastError(), "");
    EXPECT_EQ(CallText("layer_text_get_text", {Num(id)}), "42");
    Call("layer_text_text", {Num(id), Str("new words")});
    EXPECT_EQ(CallText("layer_text_get_text", {Num(id)}), "new words");
    // Only the low byte is kept: 258 is 256 + 2, so 2 comes back. The vertical alignment is set
    // before the horizontal one is read, which shows that the two don't overwrite each other.
    Call("layer_text_halign", {Num(id), Num(258)});
    Call("layer_text_valign", {Num(id), Num(1)});
    RValue h = CallValue("layer_text_get_halign", {Num(id)});
    EXPECT_EQ(Value_Kind(&h), VALUE_INT32);
    EXPECT_EQ(Value_ToReal(&h), 2);
    EXPECT_EQ(Call("layer_text_get_valign", {Num(id)}), 1);
    // Exactly one half is still off and 0.6 is on, so the switch is above 0.5, not at it.
    Call("layer_text_wrap", {Num(id), Num(0.5)});
    EXPECT_EQ(Call("layer_text_get_wrap", {Num(id)}), 0);
    Call("layer_text_wrap", {Num(id), Num(0.6)});
    EXPECT_EQ(Call("layer_text_get_wrap", {Num(id)}), 1);
    EXPECT_EQ(Call("layer_text_get_blend", {Num(id)}), 16777215);
    Call("layer_text_framew", {Num(id), Num(120)});
    EXPECT_EQ(Call("layer_text_get_framew", {Num(id)}), 120);
    // -1 is the value of a frame size that has not been set; giving the width leaves the height
    // unset.
    EXPECT_EQ(Call("layer_text_get_frameh", {Num(id)}), -1);
    // A font outside the table is reported and stored all the same.
    Call("layer_text_font", {Num(id), Num(-1)});
    EXPECT_NE(LastError(), "");
    RValue font = CallValue("layer_text_get_font", {Num(id)});
    EXPECT_EQ(Value_RefType(&font), REF_FONT);
    EXPECT_EQ(Value_RefIndex(&font), -1);
    EXPECT_EQ(Call("layer_text_get_id", {Str("Assets"), Str("TXT_A")}), fromRoom);
    EXPECT_EQ(Call("layer_text_exists", {Str("Assets"), Num(id)}), 1);
    // The room's own text element still has its text after all the changes to the created one.
    EXPECT_EQ(CallText("layer_text_get_text", {Num(fromRoom)}), "hello");
    Call("layer_text_destroy", {Num(id)});
    EXPECT_EQ(Call("layer_text_exists", {Str("Assets"), Num(id)}), 0);
}

// ---- sequences ----

TEST_F(LayerBuiltins, SequenceElementsPlayThroughTheirRunningSequence) {
    // Made directly in the manager, without package data, with a length of 10 that the head
    // position checks below build on.
    const int32_t seq = SequenceManager::CreateSequence("seqWalk", 10)->index;
    // Asks by sequence, not by element: the answer turns to 1 when an element starts playing this
    // sequence and back to 0 when that element is destroyed.
    EXPECT_EQ(Call("sequence_instance_exists", {Num(seq)}), 0);
    Error_ClearLast();
    // A text argument is looked up as a sequence name, so an unknown one fails with a runtime
    // error and creates no element.
    EXPECT_EQ(Call("layer_sequence_create", {Str("Assets"), Num(1), Num(2), Str("nothing")}), -1);
    EXPECT_EQ(LastError(), "layer_sequence_create() - couldn't find specified sequence\n");
    const double id = Call("layer_sequence_create", {Str("Assets"), Num(1), Num(2), Str("seqWalk")});
    ASSERT_GE(id, 0);
    EXPECT_EQ(Call("sequence_instance_exists", {Num(seq)}), 1);
    RValue inst = CallValue("layer_sequence_get_instance", {Num(id)});
    ASSERT_EQ(Value_Kind(&inst), VALUE_OBJECT);
    EXPECT_EQ(Call("layer_sequence_get_length", {Num(id)}), 10);

    // Points into the room's element, so it is valid until the element is destroyed at the end of
    // the test.
    CLayerElement* e = CurrentRoom->GetLayerElement(int32_t(id));
    // The position is limited before it is compared: -5 becomes 0, which is where the head already
    // stands, so the element is not marked as overridden.
    Call("layer_sequence_headpos", {Num(id), Num(-5)});
    EXPECT_EQ(Call("layer_sequence_get_headpos", {Num(id)}), 0);
    EXPECT_EQ(e->sequence.overrides, 0u);  // already there: nothing moved
    Call("layer_sequence_headpos", {Num(id), Num(50)});
    // The upper limit is the length itself, 10, not the last position 9 that a backward restart
    // uses.
    EXPECT_EQ(Call("layer_sequence_get_headpos", {Num(id)}), 10);
    // Bit 48 of the element's overrides records that the head position was set by hand.
    EXPECT_NE(e->sequence.overrides & 0x1000000000000ull, 0u);

    // The sign decides the direction and zero keeps the current one, so the order of these steps
    // matters: 0 gives 1 at first, but -1 once -0.01 has turned the direction round. Magnitude is
    // dropped, so 0.5 gives 1.
    for (auto [in, out] : {std::pair{0.0, 1.0}, {-0.01, -1.0}, {0.0, -1.0}, {0.5, 1.0}}) {
        Call("layer_sequence_headdir", {Num(id), Num(in)});
        EXPECT_EQ(Call("layer_sequence_get_headdir", {Num(id)}), out) << in;
    }
    // A finished sequence restarts at its start, or at length - 1 backwards.
    CSequenceInstance* running = SequenceManager::GetInstance(e->sequence.sequenceInstance);
    // Finishing is faked by setting the flag, which leaves the head wherever it was; play must
    // both move the head and clear the flag.
    running->finished = true;
    Call("layer_sequence_play", {Num(id)});
    EXPECT_EQ(running->headPosition, 0);
    running->finished = true;
    running->headDirection = -1;
    Call("layer_sequence_play", {Num(id)});
    // Playing backwards from a finished state starts at 10 - 1 = 9.
    EXPECT_EQ(running->headPosition, 9);
    EXPECT_EQ(Call("layer_sequence_is_finished", {Num(id)}), 0);
    Call("layer_sequence_pause", {Num(id)});
    EXPECT_EQ(Call("layer_sequence_is_paused", {Num(id)}), 1);
    running->headPosition = 4;
    Call("layer_sequence_play", {Num(id)});  // only paused: resumes where it is
    EXPECT_EQ(Call("layer_sequence_is_paused", {Num(id)}), 0);
    EXPECT_EQ(running->headPosition, 4);

    console.text.clear();
    Call("layer_sequence_x", {Num(99999), Num(1)});
    // This message has no newline at its end, and the setter reports the missing element where the
    // getter below stays silent.
    EXPECT_EQ(console.text, "layer_sequence_x() - invalid sequence element specified");
    console.text.clear();
    EXPECT_EQ(Call("layer_sequence_get_x", {Num(99999)}), -1);
    EXPECT_EQ(console.text, "");
    Call("layer_sequence_xscale", {Num(id), Num(2)});
    EXPECT_EQ(Call("layer_sequence_get_xscale", {Num(id)}), 2);
    // Scaling sets its own override bit, separate from the head position bit tested above.
    EXPECT_EQ(e->sequence.overrides & 0x8000, 0x8000u);
    EXPECT_EQ(Call("layer_sequence_exists", {Str("Assets"), Undefined()}), 0);
    EXPECT_EQ(Call("layer_sequence_exists", {Str("Assets"), Num(id)}), 1);

    Call("layer_sequence_destroy", {Num(id)});
    EXPECT_EQ(Call("sequence_instance_exists", {Num(seq)}), 0);
}

TEST_F(LayerBuiltins, ASequenceInARoomThatDoesNotRunHasNoRunningSequenceYet) {
    const int32_t seq = SequenceManager::CreateSequence("seqIdle", 5)->index;
    Call("layer_set_target_room", {Num(1)});
    // Here the sequence is given by index instead of by name; the creator accepts both.
    const double id = Call("layer_sequence_create", {Str("Other"), Num(8), Num(0), Num(seq)});
    ASSERT_GE(id, 0);
    EXPECT_EQ(Call("layer_sequence_get_instance", {Num(id)}), -1);
    // With no running sequence to ask, the position comes from the element itself, which kept the
    // 8 it was created with.
    EXPECT_EQ(Call("layer_sequence_get_x", {Num(id)}), 8);
    EXPECT_EQ(Call("sequence_instance_exists", {Num(seq)}), 0);
}

// ---- effects ----

// The package's shaders chunk holding shaders of these names (records only:
// no device compiles them here).
std::vector<uint8_t> LoadShaderRecords(const std::vector<std::string>& names) {
    std::vector<pack::ShaderInfo> shaders;
    for (const std::string& name : names) {
        pack::ShaderInfo info;
        info.name = name;
        shaders.push_back(info);
    }
    pack::Builder b;
    pack::WriteShaders(b, shaders);
    // Returned to the caller because the chunk handed to the shader loader points into this
    // buffer. The test holds it until after the shaders are freed.
    std::vector<uint8_t> file = b.Build();
    // The walker's callback captures nothing, so the file's address and size travel through the
    // user pointer, and the chunk it finds comes back the same way.
    struct Find {
        DataPackage_Chunk chunk;
        uint8_t* data;
        size_t size;
    } find{{}, file.data(), file.size()};
    DataPackage_WalkChunks(
        file.data(), file.size(),
        [](const char* tag, uint32_t, const uint8_t* body, uint32_t bodySize, uint32_t bodyOffset, void* user) {
            Find& f = *static_cast<Find*>(user);
            // Other tags are skipped. The offset and size come from the walker, while the data
            // pointer and file size are those of the whole file.
            if (strcmp(tag, "SHDR") == 0) f.chunk = {f.data, f.size, body, bodyOffset, bodySize, "SHDR"};
        },
        &find);
    EXPECT_TRUE(Shader_LoadChunk(find.chunk));
    return file;
}

TEST_F(LayerBuiltins, EffectsAreMadeByTypeAndAttachedToLayers) {
    // A type's shader is found under the type's name with _shader added, so these two records
    // serve _filter_blur and _filter_plain. _filter_lost is left out on purpose and fails for that
    // reason further down.
    const std::vector<uint8_t> shaders = LoadShaderRecords({"_filter_blur_shader", "_filter_plain_shader"});
    EffectType blur;
    blur.name = "_filter_blur";
    EffectParameter radius;
    radius.name = "g_Radius";
    radius.defaults = {2};
    blur.parameters = {radius};
    Effects_AddType(blur);
    EffectType plain;
    plain.name = "_filter_plain";
    Effects_AddType(plain);
    EXPECT_EQ(Call("fx_create", {Str("_filter_none")}), -1);
    RValue fx = CallValue("fx_create", {Str("_filter_blur")});
    ASSERT_TRUE(Value_IsEffectStruct(&fx));
    RValue copy;
    auto arg = [&]() {
        // Each use passes a newly made copy of the effect value, while fx keeps its own until it
        // is freed at the end. The changes made through one copy are seen through the next, so the
        // copies refer to the same effect.
        Value_CopyInto(&copy, &fx);
        return copy;
    };
    EXPECT_EQ(CallText("fx_get_name", {arg()}), "_filter_blur");
    EXPECT_EQ(Call("fx_get_parameter", {arg(), Str("g_Radius")}), 2);
    Call("fx_set_parameter", {arg(), Str("g_Radius"), Num(5)});
    EXPECT_EQ(Call("fx_get_parameter", {arg(), Str("g_Radius")}), 5);
    Call("fx_set_parameter", {arg(), Str("g_Other"), Num(5)});
    // Setting a parameter the type doesn't declare is ignored and does not add it, so reading it
    // gives the -1 of an unknown name.
    EXPECT_EQ(Call("fx_get_parameter", {arg(), Str("g_Other")}), -1);
    // Several numbers after the name are stored as one array value; a single number, as above,
    // reads back as a plain number.
    Call("fx_set_parameter", {arg(), Str("g_Radius"), Num(1), Num(2), Num(3)});
    RValue values = CallValue("fx_get_parameter", {arg(), Str("g_Radius")});
    EXPECT_EQ(Array_LengthOf(&values), 3);
    Value_Free(&values);
    EXPECT_EQ(Call("fx_get_single_layer", {arg()}), 0);
    Call("fx_set_single_layer", {arg(), Num(1)});
    EXPECT_EQ(Call("fx_get_single_layer", {arg()}), 1);
    // The parameters as a struct on its own printing prototype.
    RValue params = CallValue("fx_get_parameters", {arg()});
    ASSERT_EQ(Value_Kind(&params), VALUE_OBJECT);
    EXPECT_STREQ(params.obj->className, "EffectParameterObject");
    ASSERT_NE(params.obj->prototype, nullptr);
    EXPECT_STREQ(params.obj->prototype->className, "[[EffectParameterObject]]");
    // The method sits on the prototype and not on the struct, so the struct's own variables are
    // the parameters.
    EXPECT_NE(params.obj->prototype->FindVarByName("toString"), nullptr);
    RValue* radiusCopy = params.obj->FindVarByName("g_Radius");
    ASSERT_NE(radiusCopy, nullptr);
    EXPECT_EQ(Array_LengthOf(radiusCopy), 3);
    Value_Free(&params);
    // A type whose shader the package lacks makes no effect.
    EffectType lost;
    lost.name = "_filter_lost";
    Effects_AddType(lost);
    EXPECT_EQ(Call("fx_create", {Str("_filter_lost")}), -1);
    RValue plainFx = CallValue("fx_create", {Str("_filter_plain")});
    // The plain type declares no parameters, which makes this the case of an empty list.
    EXPECT_EQ(Call("fx_get_parameter_names", {plainFx}), -1);  // not an empty array
    Error_ClearLast();
    Call("fx_get_name", {Num(3)});
    EXPECT_EQ(LastError(), "fx_get_name() - parameter should be an FX object");

    Call("layer_set_fx", {Str("Assets"), arg()});
    Call("layer_set_fx", {Str("Assets"), arg()});
    // The effect was set twice on the same layer, but the room lists each layer with an effect
    // once. Clearing the effect has to take the id out again.
    EXPECT_EQ(CurrentRoom->effectLayerIds, std::vector<int32_t>{kAssetLayer});
    RValue got = CallValue("layer_get_fx", {Str("Assets")});
    EXPECT_TRUE(Value_IsEffectStruct(&got));
    Value_Free(&got);
    Call("layer_enable_fx", {Str("Assets"), Num(0)});
    // Disabling keeps the effect attached: layer_get_fx turns to -1 only after layer_clear_fx.
    EXPECT_EQ(Call("layer_fx_is_enabled", {Str("Assets")}), 0);
    Call("layer_clear_fx", {Str("Assets")});
    EXPECT_EQ(Call("layer_get_fx", {Str("Assets")}), -1);
    EXPECT_TRUE(CurrentRoom->effectLayerIds.empty());
    // The effect is released before the shaders it was made with, and the shader table is emptied
    // so that the next test doesn't find these records.
    Value_Free(&fx);
    Shader_FreeAll();
}

// A room's sequence element naming no sequence starts a running sequence at
// its own speed scale, not the element's.
class RoomSequenceElements : public TileGame {};

TEST_F(RoomSequenceElements, AMissingSequenceKeepsTheRunningSequencesOwnSpeedScale) {
    pack::RoomLayerInfo assets;
    assets.name = "Assets";
    assets.id = kAssetLayer;
    assets.type = 3;
    pack::RoomSequenceInfo missing;
    // No sequence with index 7 is created in this test, so the lookup fails when the room is
    // built.
    missing.sequence = 7;
    missing.imageSpeed = 2;
    assets.sequences = {missing};
    pack::RoomInfo room;
    room.name = "rmSeq";
    room.layers = {assets};
    // This test loads its own single room, which is why it has a fixture without the two rooms of
    // the tests above.
    ASSERT_TRUE(LoadWith({room}, {}));
    ASSERT_NE(Enter(0), nullptr);
    const int32_t id = FirstElement(CurrentRoom, kAssetLayer);
    ASSERT_GE(id, 0);
    // The two reads differ on purpose: the element keeps the 2 from the room data, while the
    // built-in asks the running sequence, which stays at 1 because the element's speed was not
    // passed on.
    EXPECT_EQ(CurrentRoom->GetLayerElement(id)->sequence.speedScale, 2.0f);
    EXPECT_EQ(Call("layer_sequence_get_speedscale", {Num(id)}), 1);
}

}  // namespace
