// Flex-panel nodes through their built-ins: style structs in and out, the
// tree built-ins with their errors, element structs, and insertion into a
// UI layer's tree.
#include <gtest/gtest.h>

#include <math.h>

#include "runner/base/HashMap.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Variable.h"
#include "runner/room/Room_Layers.h"
#include "tests/code/ValueFixtures.h"
#include "tests/font/UILayerFixture.h"

using namespace uitest;
using namespace kw::uilayer;

namespace {

// The node's style struct; the caller frees it.
RValue StructOf(int32_t id) { return CallValue("flexpanel_node_get_struct", {Node(id)}); }

// Returns a copy of the first entry of a node struct's layerElements, or undefined when the member
// is missing, not an array or empty. The value passed in must hold an object, as its pointer is
// used unchecked. The caller frees the result apart from the struct.
RValue Element0(const RValue& s) {
    RValue out;
    Value_InitUndefined(&out);
    RValue* list = s.obj->FindVarByName("layerElements");
    if (list != nullptr && Value_Kind(list) == VALUE_ARRAY && list->arr->length > 0) {
        Value_Copy(&out, &list->arr->elements[0]);
    }
    return out;
}

// A layer named hud whose one panel holds three sprite elements. Tests use it when they need a
// layer's root node or a tree that already has numbered elements to insert beside.
pack::UILayerInfo HudWithPanel() {
    pack::UILayerInfo hud;
    hud.name = "hud";
    hud.space = 2;
    pack::UINodeInfo fill = pack::UIPanel("fill");
    // Lets the panel take the free space of the layer's root instead of shrinking to its sprites.
    fill.panel.flexGrow = 1;
    pack::UINodeInfo a = pack::UIElement(5, kWideSprite), b = pack::UIElement(5, kWideSprite);
    pack::UINodeInfo c = pack::UIElement(5, kWideSprite);
    // The children must be set before fill is put into the hud, which takes a copy: a later change
    // to fill would not reach it.
    fill.children = {a, b, c};  // orders 10, 20, 30
    hud.children = {fill};
    return hud;
}

TEST_F(UIGame, StyleStructsReadTextLengthsAndNamesAndWriteBackOnlyWhatDiffers) {
    ASSERT_TRUE(Load({}));
    const int32_t id = MakeNode(
        R"({"width":"50%","height":"50px","minWidth":"auto","maxWidth":"80","alignItems":"initial",)"
        R"("flexWrap":"no-wrap","margin":"12.5%","marginLeft":"50%","flexBasis":"auto","flexGrow":2,)"
        R"("positionType":"absolute","direction":"rtl","name":"top","nodes":[{"name":"kid","width":40}]})");
    ASSERT_GE(id, 0);
    EXPECT_EQ(Error_LastText(), std::string());
    // The text "initial" resets the style to its default, which for item alignment is stretch.
    EXPECT_EQ(Call("flexpanel_node_style_get_align_items", {Node(id)}), FLEX_ALIGN_STRETCH);
    RValue width = CallValue("flexpanel_node_style_get_width", {Node(id)});
    EXPECT_EQ(Member(width, "value"), "50");
    // Lengths come back as a number and a separate unit; 2 is what a percent text such as "50%"
    // gives.
    EXPECT_EQ(Member(width, "unit"), "2");
    Value_Free(&width);

    RValue s = StructOf(id);
    // Empty text marks a style that is left out on writing because it has its default, whether it
    // was spelled out ("no-wrap", "auto") or never given. Others come back normalised: "50px" as
    // 50, a minimum of "auto" as 0, and 12.5% with two decimals.
    const struct {
        const char* key;
        const char* text;
    } expected[] = {
        {"width", "50%"},      {"height", "50"},        {"minWidth", "0"},  {"maxWidth", "80"},
        {"alignItems", ""},    {"flexWrap", ""},        {"margin", "12.50%"}, {"marginLeft", "50%"},
        {"flexBasis", ""},     {"flexGrow", "2"},       {"positionType", "absolute"},
        {"direction", "rtl"},  {"name", "top"},         {"alignContent", ""}, {"flexShrink", ""},
    };
    for (const auto& e : expected) EXPECT_EQ(Member(s, e.key), e.text) << e.key;
    RValue* nodes = s.obj->FindVarByName("nodes");
    // Fatal checks here, since the next lines go through the pointer and the array.
    ASSERT_NE(nodes, nullptr);
    ASSERT_EQ(Value_Kind(nodes), VALUE_ARRAY);
    ASSERT_EQ(nodes->arr->length, 1);
    EXPECT_EQ(Member(nodes->arr->elements[0], "name"), "kid");
    EXPECT_EQ(Member(nodes->arr->elements[0], "width"), "40");

    // The struct read back gives the same struct.
    RValue copy = CallValue("flexpanel_create_node", {s});
    // Creating a node yields a reference value; its index is the node id that the fixture's
    // helpers work with.
    RValue again = StructOf(Value_RefIndex(&copy));
    for (const auto& e : expected) EXPECT_EQ(Member(again, e.key), e.text) << e.key;
    Value_Free(&copy);
    Value_Free(&again);
}

TEST_F(UIGame, UnknownStyleKeysAreReportedAfterTheRestIsBuilt) {
    ASSERT_TRUE(Load({}));
    // One unknown key on the outer node and one on its second child, so both the report and the
    // continued building are tried at two depths.
    const int32_t id = MakeNode(R"({"colour":1,"nodes":[{"name":"a"},{"name":"b","value":3}]})");
    ASSERT_GE(id, 0);
    // Only the latest report is kept here, and the child's bad key is met after the outer one. The
    // earlier report has to be looked up in the console text instead.
    EXPECT_EQ(Error_LastText(), std::string("unknown flexpanel style key value"));
    EXPECT_NE(console.text.find("unknown flexpanel style key colour\n"), std::string::npos);
    // Both children exist, including the one with the unknown key: such a key is skipped, not
    // fatal to its node.
    EXPECT_EQ(Call("flexpanel_node_get_num_children", {Node(id)}), 2);

    // Clears the old text so that the next check cannot pass on a leftover report.
    Error_ClearLast();
    MakeNode("{width");
    // Only the beginning is compared, because the rest depends on the parser. Searching backwards
    // from position 0 can match nowhere but at the start.
    EXPECT_EQ(std::string(Error_LastText()).rfind("json parsing error - ", 0), 0u);
    // A wrong type for data is reported, yet a node is still made, so the id is valid.
    EXPECT_GE(MakeNode(R"({"data":3})"), 0);
    EXPECT_EQ(Error_LastText(), std::string("flexpanel data must be a struct"));
    MakeNode(R"({"nodes":4})");
    EXPECT_EQ(Error_LastText(), std::string("'nodes' property in flexpanel data must be an array"));
    MakeNode(R"({"layerElements":{}})");
    EXPECT_EQ(Error_LastText(), std::string("'layerElements' property in flexpanel data must be an array"));
}

// One story told in order: build a small tree, try each forbidden edit, look nodes up, then delete
// the parent and use its stale id. Later steps depend on a and b still being children of parent,
// so a refused edit must leave the tree as it was.
TEST_F(UIGame, TreeBuiltinsKeepTheirRulesAndReportMisuse) {
    ASSERT_TRUE(Load({HudWithPanel()}));
    const int32_t parent = MakeNode(R"({"name":"p"})");
    const int32_t a = MakeNode(R"({"name":"a"})");
    const int32_t b = MakeNode(R"({"name":"b"})");
    Call("flexpanel_node_insert_child", {Node(parent), Node(a), Num(0)});
    Call("flexpanel_node_insert_child", {Node(parent), Node(b), Num(1)});  // at the count: appends
    EXPECT_EQ(Call("flexpanel_node_get_num_children", {Node(parent)}), 2);
    const int32_t c = MakeNode("{}");
    // Index 2 would append to the two children; 3 would leave a hole and is refused.
    Call("flexpanel_node_insert_child", {Node(parent), Node(c), Num(3)});
    EXPECT_EQ(Error_LastText(), std::string("cannot insert child at index 3, only 2 children in this node"));
    Call("flexpanel_node_insert_child", {Node(c), Node(a), Num(0)});
    EXPECT_EQ(Error_LastText(), std::string("cannot insert child that is already added to another flexpanel node"));
    // The parent has no parent itself, so the check for an already added child does not apply;
    // what stops this is that a lies below it and the tree would become a loop.
    Call("flexpanel_node_insert_child", {Node(a), Node(parent), Num(0)});
    EXPECT_EQ(Error_LastText(), std::string("cannot insert a flexpanel node into its own subtree"));
    // The node a does have a parent, just not c: removal demands the direct parent.
    Call("flexpanel_node_remove_child", {Node(c), Node(a)});
    EXPECT_EQ(Error_LastText(),
              std::string("flexpanel_node_remove_child() called with child which is not a direct child of root"));

    // Lookups: the node's own name, then its subtree; indexes; parents.
    EXPECT_EQ(Call("flexpanel_node_get_child", {Node(parent), Str("p")}), parent);
    EXPECT_EQ(Call("flexpanel_node_get_child", {Node(parent), Str("b")}), b);
    EXPECT_EQ(Call("flexpanel_node_get_child", {Node(parent), Num(0)}), a);
    // A lookup without a match answers -999, the same as asking for the parent of a node that has
    // none.
    EXPECT_EQ(Call("flexpanel_node_get_child", {Node(parent), Str("zz")}), -999);
    // The hash of a name must find the same child as the name itself.
    RValue hash = CallValue("variable_get_hash", {Str("b")});
    EXPECT_EQ(Call("flexpanel_node_get_child_hash", {Node(parent), hash}), b);
    EXPECT_EQ(Call("flexpanel_node_get_parent", {Node(a)}), parent);
    RValue name = CallValue("flexpanel_node_get_name", {Node(a)});
    EXPECT_EQ(std::string(Value_GetText(&name)), "a");
    Value_Free(&name);
    RValue d1 = CallValue("flexpanel_node_get_data", {Node(a)});
    RValue d2 = CallValue("flexpanel_node_get_data", {Node(a)});
    // Both calls return the same struct, not a new one each time, so what a game stores in it is
    // still there at the next call.
    EXPECT_EQ(d1.obj, d2.obj);
    Value_Free(&d1);
    Value_Free(&d2);

    // Deleting without the flag leaves the children parentless with their ids.
    Call("flexpanel_delete_node", {Node(parent)});
    EXPECT_EQ(Call("flexpanel_node_get_parent", {Node(a)}), -999);
    // The call itself is the point: a has no children anyway, but its id must still resolve after
    // its parent is gone.
    EXPECT_EQ(Call("flexpanel_node_get_num_children", {Node(a)}), 0);
    Error_ClearLast();
    // Deleting twice has a message of its own, while other built-ins given the same stale id
    // report it as invalid, as the next check shows.
    Call("flexpanel_delete_node", {Node(parent)});
    EXPECT_EQ(Error_LastText(), std::string("Flexpanel node has already been deleted"));
    Call("flexpanel_node_get_num_children", {Node(parent)});
    EXPECT_NE(std::string(Error_LastText()).find("invalid"), std::string::npos);
    // After the report the getters leave their result undefined.
    for (const char* getter : {"flexpanel_node_get_num_children", "flexpanel_node_style_get_align_items",
                               "flexpanel_node_style_get_flex_grow"}) {
        RValue got = CallValue(getter, {Node(parent)});
        EXPECT_EQ(Value_Kind(&got), uint32_t(VALUE_UNDEFINED)) << getter;
        Value_Free(&got);
    }
    // These two take an edge or gutter as a second argument, so they cannot share the loop above.
    for (const char* getter : {"flexpanel_node_style_get_gap", "flexpanel_node_style_get_border"}) {
        RValue got = CallValue(getter, {Node(parent), Num(0)});
        EXPECT_EQ(Value_Kind(&got), uint32_t(VALUE_UNDEFINED)) << getter;
        Value_Free(&got);
    }
    // The debugger's view of the table: unset outside it, undefined for a deleted node.
    RValue seen;
    Value_InitUndefined(&seen);
    // The next id lies just past the table, which is told apart from a slot whose node was
    // deleted: the first gives unset, the second undefined.
    FlexPanel_StructByIndex(FlexPanel_NextId(), &seen);
    EXPECT_EQ(Value_Kind(&seen), uint32_t(VALUE_UNSET));
    FlexPanel_StructByIndex(parent, &seen);
    EXPECT_EQ(Value_Kind(&seen), uint32_t(VALUE_UNDEFINED));
    // A surviving node still yields its full struct, and the same value can be filled again since
    // the earlier results held nothing to free.
    FlexPanel_StructByIndex(a, &seen);
    EXPECT_EQ(Member(seen, "name"), "a");
    Value_Free(&seen);
    RValue root = CallValue("layer_get_flexpanel_node", {Str("hud")});
    // A layer depends on its root node, so deletion is refused with a report.
    CallValue("flexpanel_delete_node", {root});
    EXPECT_EQ(Error_LastText(), std::string("The root node of a UI layer cannot be deleted"));
}

TEST_F(UIGame, StyleSettersTakeUnitsAsTabled) {
    ASSERT_TRUE(Load({}));
    // All cases work on this one node, so each starts from what the previous ones left.
    const int32_t n = MakeNode("{}");
    struct Case {
        const char* setter;
        const char* getter;
        double value, unit;
        const char* wantValue;
        const char* wantUnit;
    };
    // Rows build on each other: a row marked unchanged expects the state before it, so the order
    // matters. The minimum width keeps 25 percent when given unit 3, and the flex basis keeps its
    // initial auto when given unit 0. The setters' unit numbers are not the getters': 0 sets the
    // width to auto, which reads back as 3 with a value of nan.
    const Case cases[] = {
        {"flexpanel_node_style_set_width", "flexpanel_node_style_get_width", 30, 1, "30", "1"},
        {"flexpanel_node_style_set_width", "flexpanel_node_style_get_width", 30, 0, "nan", "3"},  // auto
        {"flexpanel_node_style_set_min_width", "flexpanel_node_style_get_min_width", 25, 2, "25", "2"},
        {"flexpanel_node_style_set_min_width", "flexpanel_node_style_get_min_width", 9, 3, "25", "2"},  // unchanged
        {"flexpanel_node_style_set_flex_basis", "flexpanel_node_style_get_flex_basis", 9, 0, "nan", "3"},  // unchanged
        {"flexpanel_node_style_set_flex_basis", "flexpanel_node_style_get_flex_basis", 15, 2, "15", "2"},
    };
    for (const Case& c : cases) {
        Call(c.setter, {Node(n), Num(c.value), Num(c.unit)});
        RValue v = CallValue(c.getter, {Node(n)});
        EXPECT_EQ(Member(v, "value"), c.wantValue) << c.setter << " " << c.unit;
        EXPECT_EQ(Member(v, "unit"), c.wantUnit) << c.setter << " " << c.unit;
        Value_Free(&v);
    }
    // Margin takes an edge first and then the value, and the getter needs the same edge to find it
    // again.
    Call("flexpanel_node_style_set_margin", {Node(n), Num(FLEX_EDGE_TOP), Num(7)});
    RValue m = CallValue("flexpanel_node_style_get_margin", {Node(n), Num(FLEX_EDGE_TOP)});
    EXPECT_EQ(Member(m, "value"), "7");
    Value_Free(&m);
    Call("flexpanel_node_style_set_margin", {Node(n), Num(99), Num(7)});  // no such edge: nothing
    Call("flexpanel_node_style_set_gap", {Node(n), Num(FLEX_GUTTER_ROW), Num(4)});
    EXPECT_EQ(Call("flexpanel_node_style_get_gap", {Node(n), Num(FLEX_GUTTER_ROW)}), 4);
    Call("flexpanel_node_style_set_flex_direction", {Node(n), Num(FLEX_DIRECTION_ROW)});
    EXPECT_EQ(Call("flexpanel_node_style_get_flex_direction", {Node(n)}), FLEX_DIRECTION_ROW);
    EXPECT_EQ(Call("flexpanel_node_style_get_flex_grow", {Node(n)}), 0);
    // An aspect ratio that was never set reads as NaN, which is unequal even to itself, so it
    // takes isnan and not a comparison. Grow, also unset, reads as 0.
    EXPECT_TRUE(isnan(Call("flexpanel_node_style_get_aspect_ratio", {Node(n)})));
}

TEST_F(UIGame, LayoutPositionsAreRelativeOrSummedOverAncestors) {
    ASSERT_TRUE(Load({}));
    const int32_t root = MakeNode(
        R"({"width":400,"height":400,"nodes":[{"name":"p","position":"absolute","left":100,"top":50,)"
        R"("width":200,"height":200,"nodes":[{"name":"c","position":"absolute","left":10,"top":20,)"
        R"("width":5,"height":5}]}]})");
    // Both available sizes are undefined, so the root's own 400 x 400 decides. The layout must run
    // before any position is read, since this tree belongs to no UI layer.
    Call("flexpanel_calculate_layout", {Node(root), Undefined(), Undefined(), Num(FLEX_DIR_LTR)});
    const double child = Call("flexpanel_node_get_child", {Node(root), Str("c")});
    // Without a second argument the position is relative to the parent.
    RValue rel = CallValue("flexpanel_node_layout_get_position", {Node(int32_t(child))});
    EXPECT_EQ(Member(rel, "left"), "10");
    EXPECT_EQ(Member(rel, "top"), "20");
    EXPECT_EQ(Member(rel, "width"), "5");
    // The distance from the parent's right edge: 200 - 10 - 5.
    EXPECT_EQ(Member(rel, "right"), "185");
    Value_Free(&rel);
    // Passing 0 as the second argument turns relative off, and the offsets of the ancestors are
    // added: 100 + 10 across and 50 + 20 down.
    RValue abs = CallValue("flexpanel_node_layout_get_position", {Node(int32_t(child)), Num(0)});
    EXPECT_EQ(Member(abs, "left"), "110");
    EXPECT_EQ(Member(abs, "top"), "70");
    Value_Free(&abs);
}

TEST_F(UIGame, ElementStructsAreCheckedKeyByKey) {
    ASSERT_TRUE(Load({}));
    // As written back: elementId and instanceId are accepted and ignored.
    const int32_t ok = MakeNode(
        R"({"clipContent":true,"layerElements":[{"type":"Sprite","spriteIndex":0,"elementId":3,)"
        R"("flexAnchor":"Custom","spriteScaleX":2}]})");
    EXPECT_EQ(Error_LastText(), std::string());
    RValue s = StructOf(ok);
    EXPECT_EQ(Member(s, "clipContent"), "1");
    RValue e = Element0(s);
    EXPECT_EQ(Member(e, "type"), "Sprite");
    EXPECT_EQ(Member(e, "flexAnchor"), "Custom");
    // Keys that were left out are still written, with their defaults: colour 0 and, below, a scale
    // of 1 for the axis not given.
    EXPECT_EQ(Member(e, "spriteColour"), "0");
    EXPECT_EQ(Member(e, "spriteScaleX"), "2");
    EXPECT_EQ(Member(e, "spriteScaleY"), "1");
    // The 3 given above is dropped: the node is in no layer, so its element has no id in a room
    // yet.
    EXPECT_EQ(Member(e, "elementId"), "-1");
    Value_Free(&e);
    Value_Free(&s);

    // Each entry breaks one rule: an unknown key, a missing required key, a missing or unknown
    // type, a bad enum name, and an entry that is no struct at all.
    const struct {
        const char* json;
        const char* error;
    } bad[] = {
        {R"({"layerElements":[{"type":"Sprite","spriteIndex":0,"bogus":1}]})",
         "Unknown property 'bogus' in flexpanel element data"},
        {R"({"layerElements":[{"type":"Text","textText":"hi"}]})",
         "Required key 'textFontIndex' missing in flexpanel struct"},
        {R"({"layerElements":[{"spriteIndex":0}]})", "Required key 'type' missing in flexpanel struct"},
        {R"({"layerElements":[{"type":"Box"}]})", "Unknown layer element type 'Box' in flexpanel element data"},
        {R"({"layerElements":[{"type":"Sprite","spriteIndex":0,"flexAnchor":"Middle"}]})",
         "Invalid enum constant 'Middle' in flexpanel struct"},
        {R"({"layerElements":[3]})", "flexpanel element data entry 0 is not a struct"},
    };
    for (const auto& b : bad) {
        // Without this a case that reports nothing could be judged by the text of the one before.
        Error_ClearLast();
        const int32_t id = MakeNode(b.json);
        EXPECT_EQ(Error_LastText(), std::string(b.error)) << b.json;
        // The node is still created when its element is refused, so its struct can be read to see
        // that the element list is absent.
        RValue st = StructOf(id);
        EXPECT_EQ(Member(st, "layerElements"), "") << b.json;  // nothing half-built stays
        Value_Free(&st);
    }
}

// Sprite references are bounded by the sprite table, deleted slots included:
// after a deletion the later sprites still name valid elements.
TEST_F(UIGame, SpriteElementsNameSpritesPastADeletedOne) {
    // Has to be set before Load, which builds the sprite table from it; the extra sprite gets
    // index 1.
    moreSprites = {WideSpriteInfo("sSecond")};
    ASSERT_TRUE(Load({}));
    // Leaves one live sprite at index 1. A bound taken from the number of live sprites would be 1
    // and would wrongly refuse that index.
    Call("sprite_delete", {vt::Ref(REF_SPRITE, 0)});
    Error_ClearLast();
    const int32_t id = MakeNode(R"({"layerElements":[{"type":"Sprite","spriteIndex":1}]})");
    EXPECT_EQ(Error_LastText(), std::string());
    RValue s = StructOf(id);
    RValue e = Element0(s);
    EXPECT_EQ(Member(e, "type"), "Sprite");
    Value_Free(&e);
    Value_Free(&s);
}

// An instance element's variables are copies of the given struct's members,
// each with the value and the property flags it had: a member the game
// wrote by id keeps flags that are not those of a literal's members.
TEST_F(UIGame, InstanceVariablesAreCopiedWithTheirPropertyFlags) {
    ASSERT_TRUE(Load({}));
    const int32_t made = MakeNode(
        R"({"layerElements":[{"type":"Instance","instanceObjectIndex":0,"instanceVariables":{"hp":3}}]})");
    EXPECT_EQ(Error_LastText(), std::string());
    RValue s = StructOf(made);
    RValue e = Element0(s);
    // Points into the struct held by e, so it is not freed on its own and must not be used after e
    // is.
    RValue* vars = e.obj->FindVarByName("instanceVariables");
    ASSERT_TRUE(vars != nullptr && Value_Kind(vars) == VALUE_OBJECT);
    RValue five{};
    Value_InitReal(&five, 5);
    // Changes the struct that s also refers to, since copying an object value shares the object.
    // That is how the new member reaches the node rebuilt from s below.
    vars->obj->SetVariable(Variable_GetMemberId(nullptr, "mp"), static_cast<int32_t>(0x80000000u), &five);
    const uint32_t written = vars->obj->FindVarByName("mp")->flags;
    // Keeps the test meaningful: if the flags equalled those of a literal's members, a copy that
    // simply gave every member the literal's flags would pass too.
    ASSERT_NE(written, kPropertyPut);
    RValue rebuilt = CallValue("flexpanel_create_node", {s});
    RValue again = StructOf(Value_RefIndex(&rebuilt));
    RValue e2 = Element0(again);
    RValue* copied = e2.obj->FindVarByName("instanceVariables");
    ASSERT_TRUE(copied != nullptr && Value_Kind(copied) == VALUE_OBJECT);
    EXPECT_EQ(Member(*copied, "hp"), "3");
    // The literal's own member is compared as well, so keeping the special flags of one member
    // must not disturb an ordinary one.
    EXPECT_EQ(copied->obj->FindVarByName("hp")->flags, vars->obj->FindVarByName("hp")->flags);
    ASSERT_NE(copied->obj->FindVarByName("mp"), nullptr);
    EXPECT_EQ(Member(*copied, "mp"), "5");
    EXPECT_EQ(copied->obj->FindVarByName("mp")->flags, written);
    for (RValue* v : {&e2, &again, &rebuilt, &e, &s}) Value_Free(v);
}

TEST_F(UIGame, ASequenceIndexIsBoundedByTheSequenceTable) {
    // A slot without a sequence. It takes index 0, so the table has two slots but only one real
    // sequence, and a count of present ones would give a different bound.
    pack::SequenceInfo absent;
    absent.present = false;
    pack::SequenceInfo sized;
    sized.name = "seqSized";
    sequences = {absent, sized};
    ASSERT_TRUE(Load({}));
    // An empty slot inside the table is a sequence index like any other.
    const int32_t empty = MakeNode(R"({"layerElements":[{"type":"Sequence","sequenceIndex":0}]})");
    EXPECT_EQ(Error_LastText(), std::string());
    const UILayerContainer* c = FlexPanel_GetContainer(FlexPanel_GetNode(empty));
    // Fatal, since the next line goes through the pointer.
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->elements.size(), 1u);
    // The first index past the table. The maximum named in the report is the number of slots, so
    // the highest accepted index is 1.
    MakeNode(R"({"layerElements":[{"type":"Sequence","sequenceIndex":2}]})");
    const std::string error = Error_LastText();
    EXPECT_NE(error.find("invalid reference to (sequence) - requested 2 max is 2"), std::string::npos) << error;
}

TEST_F(UIGame, AReportThatThrowsOutOfAnElementBuildLeavesNothingBehind) {
    ASSERT_TRUE(Load({}));
    // Reports now leave through an exception in the middle of a build, so whatever was made up to
    // that point has to be released on the way out.
    g_ErrorsThrow = true;  // as throughout play
    // True only when the report really threw. Other exception types are not caught and would fail
    // the test.
    auto throws = [](const char* json) {
        try {
            MakeNode(json);
        } catch (const ZBKWLException&) {
            return true;
        }
        return false;
    };
    // The first report makes the error structs' shared prototype, which stays.
    EXPECT_TRUE(throws(R"({"layerElements":[{"type":"Box"}]})"));
    // Taken after the first throw, so the shared prototype is already counted and any later
    // difference comes from the second build alone.
    const int32_t held = g_ObjectContainer->map->count;
    // The instance element is built, holding its variables struct, before
    // the unknown member is reported.
    EXPECT_TRUE(throws(R"({"layerElements":[{"type":"Sprite","spriteIndex":0},)"
                       R"({"type":"Instance","instanceObjectIndex":0,"instanceVariables":{"hp":3},"bogus":1}]})"));
    // An equal count means that the variables struct is gone along with the elements built before
    // the bad key: the finished sprite and the half-checked instance.
    EXPECT_EQ(g_ObjectContainer->map->count, held);
}

TEST_F(UIGame, InsertingIntoAUILayerNumbersAttachesAndLaysOutTheNewElements) {
    ASSERT_TRUE(Load({HudWithPanel()}));
    RValue root = CallValue("layer_get_flexpanel_node", {Str("hud")});
    const double fill = Call("flexpanel_node_get_child", {root, Str("fill")});
    // A failed lookup gives -999, which would otherwise be passed on as a node id.
    ASSERT_GE(fill, 0);
    // The width is fixed but the height is left open, so it has to come from the sprites. The two
    // elements differ in anchor so that placement can be checked apart from the default.
    const int32_t panel = MakeNode(
        R"({"width":60,"layerElements":[{"type":"Sprite","spriteIndex":0,"elementOrder":10},)"
        R"({"type":"Sprite","spriteIndex":0,"elementOrder":20,"flexAnchor":"BottomRight"}]})");
    // Index 0 puts the panel ahead of the three elements already in fill.
    Call("flexpanel_node_insert_child", {Node(int32_t(fill)), Node(panel), Num(0)});
    const UILayerContainer* c = FlexPanel_GetContainer(FlexPanel_GetNode(panel));
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->elements.size(), 2u);
    // The given orders 10 and 20 both move up by 9, so the new elements keep their sequence and
    // the distance of 10 between them.
    EXPECT_EQ(c->elements[0]->order, 19);
    EXPECT_EQ(c->elements[1]->order, 29);
    // Attached to the hud's room layer and placed: the panel is 60 across and
    // as tall as its 25-high sprites, at (0, 0).
    CLayerElement* e = CurrentRoom->GetLayerElement(c->elements[1]->elementId);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->layer, UILayer_FindByName("hud")->layer);
    // Anchored to the bottom right, the sprite is placed on the panel's last unit each way: 60 - 1
    // = 59 and 25 - 1 = 24.
    EXPECT_FLOAT_EQ(e->sprite.x, 59);
    EXPECT_FLOAT_EQ(e->sprite.y, 24);
    // A turned sprite measures its turned extent.
    const int32_t turned = MakeNode(R"({"layerElements":[{"type":"Sprite","spriteIndex":0,"spriteAngle":90}]})");
    Call("flexpanel_node_insert_child", {Node(int32_t(fill)), Node(turned), Num(1)});
    // No layout call is needed in between: inserting into a layer's tree already lays it out,
    // unlike the loose tree in the position test.
    RValue box = CallValue("flexpanel_node_layout_get_position", {Node(turned)});
    EXPECT_EQ(Member(box, "height"), "51");
    Value_Free(&box);
    // Deleting the panel takes its elements off the room layer.
    const int32_t elementId = c->elements[0]->elementId;
    // The element id was read before this call because the container goes with its node and must
    // not be used afterwards. The flag of 1 extends the deletion to the children.
    Call("flexpanel_delete_node", {Node(panel), Num(1)});
    EXPECT_EQ(CurrentRoom->GetLayerElement(elementId), nullptr);
}

}  // namespace
