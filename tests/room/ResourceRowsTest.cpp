// Resource built-ins of objects, fonts, tilesets, sequences and animation
// curves, the strict path argument and the room rows kept only by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/room/Room_Layers.h"
#include "runner/room/Room.h"
#include "runner/code/Code_Function.h"
#include "runner/object/Object_Class.h"
#include "tests/room/AssetFixture.h"

using namespace assettest;

namespace {

// Calls the script built-ins for resources by name against a loaded game and checks what comes
// back: the kind and value of the result, and the text or number of the errors reported. SetUp
// loads the game before every test, so no test has to load it itself. Many tests are tables of
// rows whose results go through Check or are compared directly. Where an error text matters,
// Error_ClearLast goes ahead of the call, because LastError would otherwise still give an earlier
// text. The later tests read the struct built by room_get_info and the order in which the
// built-ins are registered.
class ResourceRows : public AssetGame {
protected:
    // The base class has to be set up before Load. A failed ASSERT here also keeps the test body
    // from running, so no test works on a game that did not load, and the console text says why.
    void SetUp() override {
        AssetGame::SetUp();
        ASSERT_TRUE(Load()) << console.text;
    }
    // Wraps an index as a typed object reference. The tests also pass plain numbers, such as
    // Arg(99.0), to the same built-ins.
    static Arg Object(int32_t i) { return Arg::Ref(REF_OBJECT, i); }
};

// A row's result: a number, or a reference of a type.
struct Expect {
    uint32_t refType;  // 0: a number
    // The number itself or the index inside the reference, where -1 is a reference to nothing.
    double value;
};
// Compares the kind as well as the value, so {0, -1} and {REF_OBJECT, -1} are different
// expectations: the first wants a plain real, the second a reference whose index is -1. The text
// in what names the built-in when a row fails.
void Check(const Arg& r, Expect e, const std::string& what) {
    if (e.refType == 0) {
        EXPECT_EQ(r.Kind(), VALUE_REAL) << what;
        EXPECT_EQ(r.Real(), e.value) << what;
    } else {
        EXPECT_EQ(r.RefType(), e.refType) << what;
        EXPECT_EQ(r.RefIndex(), e.value) << what;
    }
}

// Covers both answers of each flag getter, and the empty slot, which gets a fallback: a sprite
// reference of -1 from object_get_sprite and 0 from object_get_persistent.
TEST_F(ResourceRows, ObjectGetters) {
    const struct {
        const char* builtin;
        int32_t object;
        Expect result;
    } cases[] = {
        {"object_get_sprite", kBase, {REF_SPRITE, kPlayerSprite}},
        {"object_get_sprite", kEmptyObject, {REF_SPRITE, -1}},
        {"object_get_mask", kChild, {REF_SPRITE, kSharedSprite}},
        {"object_get_parent", kGrand, {REF_OBJECT, kChild}},
        {"object_get_parent", kBase, {REF_OBJECT, -1}},  // a reference, not the number -1
        {"object_get_solid", kBase, {0, 1}},
        {"object_get_solid", kChild, {0, 0}},
        {"object_get_visible", kGrand, {0, 0}},
        {"object_get_visible", kBase, {0, 1}},
        {"object_get_persistent", kChild, {0, 1}},
        {"object_get_persistent", kEmptyObject, {0, 0}},
        {"object_get_physics", kGrand, {0, 1}},
        {"object_get_physics", kBase, {0, 0}},
    };
    for (const auto& c : cases) Check(Call(c.builtin, {Object(c.object)}), c.result, c.builtin);
    EXPECT_EQ(Reports(), 0);  // an empty slot inside the table is no argument error

    // object_exists answers a bool, which Check would refuse since it wants VALUE_REAL for
    // numbers, so the kind is tested by hand.
    Arg exists = Call("object_exists", {Object(kGrand)});
    EXPECT_EQ(exists.Kind(), VALUE_BOOL);
    EXPECT_EQ(exists.Real(), 1);
    // A struct and an index beyond the table are both answered with "no" and not reported. The
    // count of reports a few lines down is still 0 after them.
    EXPECT_EQ(Call("object_exists", {Arg::Struct()}).Real(), 0);
    EXPECT_EQ(Call("object_exists", {Arg(99.0)}).Real(), 0);
    EXPECT_EQ(Call("object_get_name", {Object(kGrand)}).Text(), "oGrand");
    EXPECT_EQ(Call("object_get_name", {Arg(99.0)}).Text(), "<undefined>");
    EXPECT_EQ(Reports(), 0);

    // The getters are stricter than object_exists and object_get_name: the same 99 is now
    // reported. The text counts arguments from 1 and gives the size of the object table as the
    // maximum.
    Call("object_get_solid", {Arg(99.0)});
    EXPECT_EQ(LastError(), "object_get_solid argument 1 invalid reference to (object) - requested 99 max is " +
                               std::to_string(Object_Count()));
}

// The parents run from kGrand to kChild to kBase, so finding kBase from kGrand takes two steps up.
// The relation goes one way: kBase with kGrand gives 0.
TEST_F(ResourceRows, ObjectAncestryWalksTheParentChain) {
    const struct {
        int32_t object, ancestor;
        double result;
    } cases[] = {
        {kGrand, kChild, 1}, {kGrand, kBase, 1}, {kChild, kBase, 1}, {kBase, kGrand, 0},
        {kBase, kBase, 0},  // not its own ancestor
        {kEmptyObject, kBase, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Call("object_is_ancestor", {Object(c.object), Object(c.ancestor)}).Real(), c.result)
            << c.object << " " << c.ancestor;
    }
}

// Writes through the built-ins and then reads the CObject itself, so a getter that shared a
// mistake with its setter could not hide it.
TEST_F(ResourceRows, ObjectSetters) {
    Call("object_set_sprite", {Object(kChild), Arg(double(kOnlySprite))});
    Call("object_set_mask", {Object(kChild), Arg(-1.0)});
    Call("object_set_solid", {Object(kChild), Arg(1.0)});
    Call("object_set_visible", {Object(kChild), Arg(0.0)});
    Call("object_set_persistent", {Object(kChild), Arg(0.0)});
    const CObject* o = Object_FindByIndex(kChild);
    EXPECT_EQ(o->spriteIndex, kOnlySprite);
    EXPECT_EQ(o->maskIndex, -1);
    // kChild starts out persistent and not solid, as ObjectGetters shows, so one setter has to
    // turn a bit on and another has to turn one off. Comparing the three bits together shows that
    // no setter disturbs the bit of another.
    EXPECT_EQ(o->flags & (kObjectSolid | kObjectVisible | kObjectPersistent), kObjectSolid);
    Call("object_set_solid", {Object(kEmptyObject), Arg(1.0)});  // nothing to change
    EXPECT_EQ(Reports(), 0);
}

// Without a font table every font is missing.
TEST_F(ResourceRows, FontRowsAnswerForMissingFonts) {
    const struct {
        const char* builtin;
        Expect result;
    } cases[] = {
        {"font_exists", {0, 0}},     {"font_get_size", {0, 0}},  {"font_get_bold", {0, 0}},
        {"font_get_italic", {0, 0}}, {"font_get_first", {0, -1}}, {"font_get_last", {0, -1}},
    };
    // Every result here is a plain number. The -1 of font_get_first and font_get_last is no font
    // reference, unlike the one font_add gives below.
    for (const auto& c : cases) Check(Call(c.builtin, {Arg(0.0)}), c.result, c.builtin);
    // The two name queries differ for a missing font: one answers the placeholder text, the other
    // an empty string.
    EXPECT_EQ(Call("font_get_name", {Arg(0.0)}).Text(), "<undefined>");
    EXPECT_EQ(Call("font_get_fontname", {Arg(0.0)}).Text(), "");
    // Drops whatever the calls above left, so the text read next belongs to font_delete. The
    // checks after it need no clearing, as each expects a text different from the one before.
    Error_ClearLast();
    EXPECT_EQ(Call("font_delete", {Arg(0.0)}).Real(), 0);
    EXPECT_EQ(LastError(), "Trying to delete non-existing font.");
    Call("font_add_sprite", {Arg(double(kEmptySprite)), Arg(32.0), Arg(1.0), Arg(0.0)});
    EXPECT_EQ(LastError(), "Trying to create font from non-existing sprite.");
    // Font 0 is missing as well, but the text expected is the one about the sprite.
    EXPECT_EQ(Call("font_replace_sprite", {Arg(0.0), Arg(99.0), Arg(32.0), Arg(1.0), Arg(0.0)}).Real(), 0);
    EXPECT_EQ(LastError(), "Trying to replace font from non-existing sprite.");
    // The failed add is a font reference with index -1, so a script gets the same kind of value as
    // from an add that works.
    Check(Call("font_add", {Arg("nofont.ttf"), Arg(12.0), Arg(0.0), Arg(0.0), Arg(32.0), Arg(127.0)}),
          {REF_FONT, -1}, "font_add");
    // Switched off and then on, so the getter has to follow the setting whatever it held before
    // the test.
    Call("font_add_enable_aa", {Arg(0.0)});
    EXPECT_EQ(Call("font_add_get_enable_aa").Real(), 0);
    Call("font_add_enable_aa", {Arg(1.0)});
    EXPECT_EQ(Call("font_add_get_enable_aa").Real(), 1);
}

TEST_F(ResourceRows, TilesetInfoDescribesTilesAndAnimatedFrames) {
    Arg info = Call("tileset_get_info", {Arg(double(kTiles))});
    ASSERT_EQ(info.Kind(), VALUE_OBJECT);
    ZBObjectBase* s = info.v.obj;
    // Looks a member up by name in the returned struct and reads it as a number, so the lines
    // below can compare values directly.
    auto member = [&](const char* name) { return Value_AsReal(s->FindVarByName(name)); };
    EXPECT_EQ(member("tile_width"), 8);
    // The two separators have different values, so a mix-up of the horizontal and the vertical one
    // would show.
    EXPECT_EQ(member("tile_horizontal_separator"), 1);
    EXPECT_EQ(member("tile_vertical_separator"), 2);
    EXPECT_EQ(member("tile_columns"), 4);
    EXPECT_EQ(member("tile_count"), 4);
    // This is the figure for the whole tileset. The list of a single tile can be shorter: tile 2
    // has two entries below, tile 3 has all three.
    EXPECT_EQ(member("frame_count"), 3);
    EXPECT_EQ(member("frame_length_ms"), 250);
    RValue* frames = s->FindVarByName("frames");
    ASSERT_NE(frames, nullptr);
    ASSERT_EQ(Value_Kind(frames), VALUE_OBJECT);
    // Tile 0 starts with 0, tile 1 shows only itself: neither is animated.
    EXPECT_EQ(frames->obj->FindVarByName("0"), nullptr);
    EXPECT_EQ(frames->obj->FindVarByName("1"), nullptr);
    // The members of frames are named by the tile number in decimal, and each holds an array of
    // tile numbers. Tile 2 shows tile 3 at entry 1, and tile 3 shows tile 2 at entry 2.
    Arg tile2(*frames->obj->FindVarByName("2"));
    Arg tile3(*frames->obj->FindVarByName("3"));
    ASSERT_EQ(tile2.Length(), 2);
    EXPECT_EQ(tile2.At(1).Real(), 3);
    ASSERT_EQ(tile3.Length(), 3);
    EXPECT_EQ(tile3.At(2).Real(), 2);

    // Asking for the info or the name of a missing tileset is no error: the answers are undefined
    // and the placeholder text, and the report count below stays 0.
    EXPECT_EQ(Call("tileset_get_info", {Arg(5.0)}).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Call("tileset_get_name", {Arg(double(kTiles))}).Text(), "tsGround");
    EXPECT_EQ(Call("tileset_get_name", {Arg(5.0)}).Text(), "<undefined>");
    Arg uvs = Call("tileset_get_uvs", {Arg(double(kTiles))});
    EXPECT_EQ(uvs.Length(), 8);
    EXPECT_EQ(Call("tileset_get_texture", {Arg(double(kTiles))}).Kind(), VALUE_PTR);
    EXPECT_EQ(Reports(), 0);
    // These two rows do report a missing tileset, which is why they come after the report count.
    // Both give the same text, so without the clearing the second could pass on the text left by
    // the first.
    for (const char* row : {"tileset_get_uvs", "tileset_get_texture"}) {
        Error_ClearLast();
        Call(row, {Arg(5.0)});
        EXPECT_EQ(LastError(), "Trying to get texture from non-existing tileset.") << row;
    }
}

// A package without sequences or curves: every lookup misses, with the rows' texts.
TEST_F(ResourceRows, SequenceAndCurveRowsAnswerForMissingAssets) {
    // Misses that look alike are answered differently. sequence_exists gives 0 in silence for an
    // unknown id but -1 and an error without arguments, and animcurve_get_channel is silent about
    // the missing curve 4 but reports a struct that is no curve.
    const struct {
        const char* builtin;
        // May be empty, for the rows about a call without arguments.
        std::vector<Arg> args;
        double result;
        // The whole text expected from LastError, where an empty string means that nothing was
        // reported. The wording counts exactly: sequence_track_new speaks of itself as
        // sequencetrack_new().
        const char* error;
    } cases[] = {
        {"sequence_exists", {Arg(3.0)}, 0, ""},
        {"sequence_exists", {Arg::Struct()}, 0, ""},
        {"sequence_exists", {}, -1, "sequence_exists() - requires a sequence ID or struct"},
        {"sequence_get", {Arg("seqIntro")}, -1, "sequence_get() - specified sequence not valid"},
        {"sequence_destroy", {Arg::Struct()}, -1, "sequence_destroy() - specified sequence not valid"},
        {"sequence_get_objects", {Arg("seqIntro")}, -1, ""},
        {"sequence_instance_override_object", {Arg(1.0), Arg(2.0)}, -1,
         "sequence_instance_override_object() - wrong number of arguments"},
        {"sequence_instance_override_object", {Arg(1.0), Arg(2.0), Arg(3.0)}, -1,
         "sequence_instance_override_object() - specified sequence instance is not valid"},
        {"sequence_track_new", {Arg(12.0)}, -1, "Unsupported track type"},
        {"sequence_track_new", {Arg(20.0)}, -1, "Unsupported track type"},
        {"sequence_track_new", {}, -1, "sequencetrack_new() - requires a type parameter"},
        {"sequence_keyframe_new", {Arg(19.0)}, -1, "Unsupported keyframe type"},
        {"sequence_keyframedata_new", {Arg(8.0)}, -1, "Unsupported keyframe type"},
        {"animcurve_exists", {Arg::Struct()}, 0, ""},
        {"animcurve_get_channel", {Arg(4.0), Arg("x")}, -1, ""},
        {"animcurve_get_channel", {Arg::Struct(), Arg("x")}, -1,
         "animcurve_get_channel() - invalid object specified as curve object (either null or wrong type)"},
        {"animcurve_get_channel", {Arg(4.0)}, -1, "animcurve_get_channel() - wrong number of arguments"},
        {"animcurve_channel_evaluate", {Arg::Struct(), Arg(0.5)}, 0,
         "animcurve_channel_evaluate() - first parameter is not valid animation curve channel"},
        {"animcurve_destroy", {}, -1, "animcurve_destroy() - requires a curve ID or object"},
    };
    for (const auto& c : cases) {
        // Lets an empty text stand for silence; otherwise a silent row would see the error of the
        // row before it.
        Error_ClearLast();
        EXPECT_EQ(Call(c.builtin, c.args).Real(), c.result) << c.builtin;
        EXPECT_EQ(LastError(), c.error) << c.builtin;
    }
    // An index read strictly against the empty table is an invalid reference.
    Error_ClearLast();
    Call("animcurve_get", {Arg(4.0)});
    EXPECT_EQ(LastError(), "animcurve_get() - specified curve not valid");
}

TEST_F(ResourceRows, PathArgumentIsCheckedAgainstTheTable) {
    // Slot 1 is empty but inside the table: a missing path, no argument error.
    EXPECT_EQ(Call("path_get_length", {Arg::Ref(REF_PATH, 1)}).Real(), -1);
    EXPECT_EQ(Reports(), 0);
    // Slot 7 lies past the table, so this call is reported although it answers the same -1 as the
    // empty slot. The maximum in the text is the number of slots, 2, while the highest index is 1.
    EXPECT_EQ(Call("path_get_length", {Arg::Ref(REF_PATH, 7)}).Real(), -1);
    EXPECT_EQ(LastError(), "path_get_length argument 1 invalid reference to (path) - requested 7 max is 2");
}

// Both spellings are accepted and answer 0. RegistrationFamiliesInOrder checks that they share one
// routine.
TEST_F(ResourceRows, RoomBackgroundColourRowsAnswerZero) {
    EXPECT_EQ(Call("room_set_background_colour", {Arg(0.0), Arg(0.0), Arg(1.0)}).Real(), 0);
    EXPECT_EQ(Call("room_set_background_color", {Arg(0.0), Arg(0.0), Arg(1.0)}).Real(), 0);
}

}  // namespace

namespace {

// room_get_info builds its lists into members it adds first.
TEST_F(ResourceRows, RoomInfoHoldsItsLists) {
    Arg info = Call("room_get_info", {Arg::Ref(REF_ROOM, kFirstRoom)});
    // The object pointer is read straight from the value below, so the kind has to be settled
    // first.
    ASSERT_EQ(info.Kind(), VALUE_OBJECT);
    Arg views(*info.v.obj->FindVarByName("views"));
    EXPECT_EQ(views.Length(), 8);
    EXPECT_NE(info.v.obj->FindVarByName("layers"), nullptr);
    EXPECT_NE(info.v.obj->FindVarByName("instances"), nullptr);
}


// A layer's scripts are given as function ids: a method by the function
// behind it, a script number as it is; an effect that names no function is -1.
TEST_F(ResourceRows, RoomInfoGivesTheFunctionIdsOfALayersScripts) {
    CRoom* room = Room_Get(kFirstRoom);
    ASSERT_NE(room, nullptr);
    // Any layer will do, so the first is taken, and one with id 77 is made if the room has none.
    // The result is searched by the layer's id, which works in both cases.
    CLayer* layer = room->layersHead != nullptr ? room->layersHead : room->AddLayer(77, 0, "Scripts");
    // The built-in under test also serves as the function behind the method: its routine goes into
    // the method, and its row number is the id expected back as beginScript.
    const int32_t row = Builtin_FindByName("room_get_info");
    ASSERT_GE(row, 0);
    auto* method = new CScriptRef();
    method->nativeRoutine = Builtin_Row(row)->routine;
    RValue value;
    Value_InitObject(&value, method);
    Layer_SetBeginScript(layer, &value);
    // The same variable is filled again for the end script, so the begin script has to be set
    // before this line.
    Value_InitReal(&value, 3);
    Layer_SetEndScript(layer, &value);
    Arg info = Call("room_get_info", {Arg::Ref(REF_ROOM, kFirstRoom)});
    ASSERT_EQ(info.Kind(), VALUE_OBJECT);
    const RValue* layers = info.v.obj->FindVarByName("layers");
    ASSERT_NE(layers, nullptr);
    ASSERT_EQ(Value_Kind(layers), VALUE_ARRAY);
    ZBObjectBase* found = nullptr;
    // The layer is looked up by id because the test does not fix its place in the list.
    for (int32_t i = 0; i < layers->arr->length; ++i) {
        ZBObjectBase* l = layers->arr->elements[i].obj;
        if (Value_ToReal(l->FindVarByName("id")) == layer->id) found = l;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(Value_ToReal(found->FindVarByName("beginScript")), row);
    EXPECT_EQ(Value_ToReal(found->FindVarByName("endScript")), 3);
    EXPECT_EQ(Value_ToReal(found->FindVarByName("effect")), -1);
}
}  // namespace

namespace {

// An unknown name is recorded as a failure and the test goes on, so one missing built-in does not
// hide the state of the other families.
int32_t IdOf(const char* name) {
    int32_t id = -1;
    EXPECT_TRUE(Function_FindIdByName(name, &id)) << name;
    return id;
}

// The resource area's 192 rows come family by family, each family's rows
// together; the effect rows sit between the sequence and tag rows, and the
// sprite and texture queries and draw_texture_flush belong to other groups.
TEST_F(ResourceRows, RegistrationFamiliesInOrder) {
    const struct {
        const char* first;
        const char* last;
        // Counts the first and the last row too. The twelve numbers add up to the 192 checked
        // after the loop.
        int32_t rows;
    } families[] = {
        {"sprite_exists", "sprite_nineslice_create", 42},
        {"texture_is_ready", "texture_debug_messages", 13},
        {"font_exists", "font_delete", 16},
        {"script_exists", "script_execute_ext", 4},
        {"path_exists", "path_shift", 32},
        {"timeline_exists", "timeline_max_moment", 9},
        {"object_exists", "object_set_persistent", 15},
        {"room_exists", "room_set_camera", 18},
        {"asset_get_index", "asset_get_ids", 3},
        {"animcurve_create", "sequence_keyframedata_new", 18},
        {"fx_create", "layer_fx_is_enabled", 14},
        {"tag_get_asset_ids", "asset_clear_tags", 8},
    };
    // Starts at the first family, so that family's own order check holds by itself. After that,
    // next is the id right behind the previous family, and an extra row or a swapped family makes
    // the comparison fail.
    int32_t next = IdOf("sprite_exists");
    for (const auto& f : families) {
        EXPECT_EQ(IdOf(f.first), next) << f.first << " does not follow the family before it";
        // Ids are consecutive, so the distance plus one is the number of rows: if sprite_exists
        // had id 100, the last of its 42 rows would have id 141.
        EXPECT_EQ(IdOf(f.last) - IdOf(f.first) + 1, f.rows) << f.first;
        next = IdOf(f.last) + 1;
    }
    EXPECT_EQ(IdOf("asset_clear_tags") - IdOf("sprite_exists") + 1, 192);

    // The layer table ends with the tileset queries.
    EXPECT_EQ(IdOf("tileset_get_info") - IdOf("layer_get_id") + 1, 226);
    // The queries follow the graphics module's rows, before the window rows;
    // draw_texture_flush follows draw_flush.
    EXPECT_EQ(IdOf("texture_global_scale") - IdOf("sprite_get_info"), 9);
    // The distance of 9 above makes ten query rows with both ends counted, and the window rows
    // have to start right after the last of them.
    EXPECT_EQ(IdOf("window_get_fullscreen"), IdOf("texture_global_scale") + 1);
    EXPECT_EQ(IdOf("draw_texture_flush"), IdOf("draw_flush") + 1);
    // Starts at a value other than the expected -1, so the check cannot pass if the call leaves it
    // alone.
    int32_t count = -2;
    Builtin_GetEntry(IdOf("fx_set_parameter"), nullptr, nullptr, &count);
    EXPECT_EQ(count, -1);  // any count: the row takes its values after the name

    // Both background colour rows are the shared do-nothing routine.
    EXPECT_EQ(Builtin_Row(IdOf("room_set_background_color"))->routine, Builtin_Row(IdOf("device_get_tilt_x"))->routine);
    // Equal routine pointers prove that the rows are shared; equal answers of 0 would not.
    EXPECT_EQ(Builtin_Row(IdOf("room_set_background_colour"))->routine, Builtin_Row(IdOf("device_get_tilt_x"))->routine);
}

}  // namespace
