// The flexpanel built-ins: building, styling, laying out and inspecting flex
// panels from game code. Nodes travel as "flexpanel" references.
//
// Edges (0 .. 8) and gutters (0 .. 2) outside their ranges are ignored by the
// setters and read as undefined by the getters; other enumeration numbers
// pass to the layout as given.
#include "runner/font/FlexPanel_Builtins.h"

#include <math.h>
#include <string.h>

#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/font/FlexPanel.h"
#include "runner/font/UILayer.h"
#include "runner/font/UILayer_Internal.h"
#include "runner/io/Json.h"
#include "runner/room/Room_Layers.h"

using kw::uilayer::UILayerContainer;

namespace {

// Gives every built-in the common signature. The result goes to r, the arguments are args[0] to
// args[argc - 1], and the two unnamed objects are not used by the functions below.
#define FLEX_BUILTIN(name) void name(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args)

// The node of argument i; null after a reported error.
FlexNode* NodeArg(RValue* args, int i) {
    // The id is checked against the live table, so the table pointer and the count are fetched
    // anew for each argument. A deleted node has a null slot and ends in the error below; callers
    // must stop on null.
    const int32_t id = Arg_GetRef(args, i, REF_FLEXPANEL, FlexPanel_NextId(), FlexPanel_Table(), false, false);
    FlexNode* node = FlexPanel_GetNode(id);
    if (node == nullptr) Error_ReportRuntime("invalid flexpanel node at argument %d", i);
    return node;
}

void SetNodeRef(RValue* r, const FlexNode* node) {
    // A missing node becomes undefined, so callers can pass a parent or a search result without
    // testing it first.
    if (node == nullptr) Value_InitUndefined(r);
    else Value_InitRefTyped(r, REF_FLEXPANEL, FlexPanel_GetNodeId(node));
}

// {value, unit} as a new struct.
void SetValueStruct(RValue* r, FlexValue v) {
    // Converted by Flex_ReportValue first, as in FlexPanel_NodeToStruct, so both ways of reading a
    // length agree.
    v = Flex_ReportValue(v);
    ZBObjectBase* s = UILayer_NewStruct();
    Value_InitObject(r, s);
    RootHold hold(s);
    s->AddReal("value", v.value, kPropertyPut);
    s->AddReal("unit", v.unit, kPropertyPut);
}

// Guards the direct array accesses below: the edge number comes from game code and indexes the
// style arrays as it is.
bool EdgeOk(int32_t edge) { return edge >= 0 && edge < kFlexEdgeCount; }
bool GutterOk(int32_t gutter) { return gutter >= 0 && gutter < 3; }

// The UI layer whose tree holds node, or null.
UILayer* UILayerAbove(FlexNode* node) {
    // Starts at the node itself, so the root of a UI layer finds its own layer. The cast relies on
    // IsRoot being true only for a container that is a UILayer. A tree built by game code alone
    // reaches the top and gives null.
    for (FlexNode* n = node; n != nullptr; n = n->parent) {
        UILayerContainer* c = FlexPanel_GetContainer(n);
        if (c != nullptr && c->IsRoot()) return static_cast<UILayer*>(c);
    }
    return nullptr;
}

void RelayoutBySpace(UILayer* ui) {
    // Null is accepted, so the result of UILayerAbove can be passed on directly. Layers whose
    // space is neither 1 nor 2 are left as they are.
    if (ui == nullptr) return;
    if (ui->space == 1) ui->Relayout(UILayer_GetGuiArea(), LAYER_SPACE_GUI);
    else if (ui->space == 2) ui->Relayout(UILayer_GetViewArea(), LAYER_SPACE_VIEWPORT);
}

// ---- tree ----

FLEX_BUILTIN(F_CreateNode) {
    FlexNode* node = FlexPanel_CreateNode(nullptr);
    // The result is set before any styling, so the caller gets the node even if the text cannot be
    // parsed or the struct names an unknown key.
    SetNodeRef(r, node);
    if (node == nullptr || argc < 1 || Value_Kind(&args[0]) == VALUE_UNDEFINED) return;
    // Remembers how many errors there were, so that the test at the end can tell whether applying
    // the struct has already reported one. Without it a wrong "data" member would be followed by a
    // second message about a key.
    const int mark = Error_ReportCount();
    bool ok;
    if (Value_Kind(&args[0]) == VALUE_OBJECT) {
        ok = FlexPanel_ApplyStruct(node, &args[0]);
    } else {
        // Must outlive the call of FlexPanel_ApplyStruct, which reads the parsed tree in place.
        // JSON that parses to something other than an object leaves the node with default style
        // and raises no error.
        TempValue parsed;
        if (!Json_ParseText(&parsed.v, Arg_GetString(args, 0))) {
            Error_ReportRuntime("json parsing error - %s", Json_LastError());
            return;
        }
        // Text and struct arguments meet here: from this point both follow the same path.
        ok = FlexPanel_ApplyStruct(node, &parsed.v);
    }
    // A runtime error already ended the application; else unknown keys are reported.
    if (!ok && !UILayer_ErrorSince(mark)) Error_ReportRuntime("%s", FlexPanel_LastStyleError());
}

FLEX_BUILTIN(F_DeleteNode) {
    const int64_t payload = Arg_GetRefIndex(args, 0, REF_FLEXPANEL, true);
    // Only the low 32 bits of the reference payload are the node id. The lookup is done here and
    // not through NodeArg, so that a node already gone gets its own message.
    FlexNode* node = FlexPanel_GetNode(int32_t(payload & 0xFFFFFFFF));
    if (node == nullptr) {
        Error_ReportRuntime("Flexpanel node has already been deleted");
        return;
    }
    const UILayerContainer* c = FlexPanel_GetContainer(node);
    // The container of such a root is the UI layer itself, and FlexPanel_DeleteNode deletes the
    // container, so the layer would vanish along with the node.
    if (c != nullptr && c->IsRoot()) {
        Error_ReportRuntime("The root node of a UI layer cannot be deleted");
        return;
    }
    // Without the second argument only this node goes; its children live on without a parent and
    // keep their ids.
    FlexPanel_DeleteNode(node, argc > 1 ? Arg_GetBool(args, 1) : false);
}

FLEX_BUILTIN(F_InsertChild) {
    FlexNode* parent = NodeArg(args, 0);
    if (parent == nullptr) return;
    FlexNode* child = NodeArg(args, 1);
    if (child == nullptr) return;
    const int32_t index = Arg_GetInt32(args, 2);
    // Moving a node takes two steps: remove it from its parent, then insert it. This holds even if
    // the parent is the same, for instance to change the position.
    if (child->parent != nullptr) {
        Error_ReportRuntime("cannot insert child that is already added to another flexpanel node");
        return;
    }
    const int32_t count = Flex_GetChildCount(parent);
    // index == count is allowed and appends. With two children 0, 1 and 2 are accepted, and 3 is
    // refused.
    if (index < 0 || index > count) {
        Error_ReportRuntime("cannot insert child at index %d, only %d children in this node", index, count);
        return;
    }
    // A node itself inside the child's subtree cannot take the child.
    for (FlexNode* n = parent; n != nullptr; n = n->parent) {
        // The child has no parent at this point, so it is the top of its tree. If the parent lies
        // anywhere in that tree, or is the child itself, the walk up ends at the child. A loop of
        // this kind would make the recursive functions and the parent walks run forever.
        if (n == child) {
            Error_ReportRuntime("cannot insert a flexpanel node into its own subtree");
            return;
        }
    }
    // The parent's measure function is cleared before it takes a child.
    // FlexPanel_RelayoutAfterInsert then lets the parent's container prepare its measuring again,
    // if both nodes have containers.
    Flex_SetMeasureFunc(parent, nullptr);
    Flex_InsertChild(parent, child, index);
    FlexPanel_RelayoutAfterInsert(parent, child);
}

FLEX_BUILTIN(F_RemoveChild) {
    FlexNode* parent = NodeArg(args, 0);
    if (parent == nullptr) return;
    FlexNode* child = NodeArg(args, 1);
    if (child == nullptr) return;
    // Only direct children can be taken out; a deeper descendant is refused. The removed node is
    // not deleted, keeps its id and can be inserted elsewhere.
    if (child->parent != parent) {
        Error_ReportRuntime("flexpanel_node_remove_child() called with child which is not a direct child of root");
        return;
    }
    Flex_RemoveChild(parent, child);
}

FLEX_BUILTIN(F_RemoveAllChildren) {
    if (FlexNode* node = NodeArg(args, 0)) Flex_RemoveAllChildren(node);
}

// A node argument that names no node leaves the result undefined.
FLEX_BUILTIN(F_GetNumChildren) {
    if (FlexNode* node = NodeArg(args, 0)) Value_InitReal(r, Flex_GetChildCount(node));
}

// Serves both child built-ins. Text searches by name in either of them; a number is a child index
// for F_GetChild and a name hash for F_GetChildHash. Without a match the result stays undefined.
void GetChild(RValue* r, RValue* args, bool byHash) {
    Value_InitUndefined(r);
    FlexNode* node = NodeArg(args, 0);
    if (node == nullptr) return;
    const bool text = Value_Kind(&args[1]) == VALUE_STRING;
    if (!text && !byHash) {
        // An index looks at direct children only, while the searches below go through the whole
        // subtree.
        SetNodeRef(r, Flex_GetChild(node, Arg_GetInt32(args, 1)));
        return;
    }
    const char* name = text ? Arg_GetString(args, 1) : nullptr;
    const int32_t hash = text ? 0 : Arg_GetInt32(args, 1);
    const FlexPanelNode* own = FlexPanel_Context(node);
    // The node itself is tested before its descendants, so a search for the node's own name
    // returns the node. The record is used without a null test because NodeArg delivers only nodes
    // from the table, which have one.
    const bool self = name != nullptr ? (own->name != nullptr && strcmp(own->name, name) == 0) : own->nameHash == hash;
    if (self) {
        SetNodeRef(r, node);
        return;
    }
    for (FlexNode* child : node->children) {
        if (FlexNode* found = FlexPanel_FindInSubtree(child, name, hash)) {
            SetNodeRef(r, found);
            return;
        }
    }
}
FLEX_BUILTIN(F_GetChild) { GetChild(r, args, false); }
FLEX_BUILTIN(F_GetChildHash) { GetChild(r, args, true); }

FLEX_BUILTIN(F_GetStruct) {
    Value_InitUndefined(r);
    if (FlexNode* node = NodeArg(args, 0)) FlexPanel_NodeToStruct(node, r);
}

FLEX_BUILTIN(F_GetParent) {
    Value_InitUndefined(r);
    // A node at the top of its tree gives undefined, through SetNodeRef.
    if (FlexNode* node = NodeArg(args, 0)) SetNodeRef(r, node->parent);
}

FLEX_BUILTIN(F_GetName) {
    Value_InitUndefined(r);
    FlexNode* node = NodeArg(args, 0);
    if (node == nullptr) return;
    const FlexPanelNode* c = FlexPanel_Context(node);
    if (c->name != nullptr) Value_InitString(r, c->name);
}

FLEX_BUILTIN(F_SetName) {
    if (FlexNode* node = NodeArg(args, 0)) FlexPanel_SetName(node, Arg_GetString(args, 1));
}

FLEX_BUILTIN(F_GetData) {
    Value_InitUndefined(r);
    FlexNode* node = NodeArg(args, 0);
    if (node == nullptr) return;
    FlexPanelNode* c = FlexPanel_Context(node);
    // The data struct is made on first reading, so game code can store members in the result right
    // away and finds them again later. From then on the node has data, and its style struct
    // includes a "data" member.
    if (c->data == nullptr) c->SetData(UILayer_NewStruct());
    Value_InitObject(r, c->data);
}

FLEX_BUILTIN(F_SetData) {
    FlexNode* node = NodeArg(args, 0);
    if (node == nullptr) return;
    const RValue* v = &args[1];
    // Values of other kinds are ignored without an error, whereas the "data" member of a style
    // struct reports one. The call can replace the struct but not clear it.
    if (Value_Kind(v) == VALUE_OBJECT && v->obj != nullptr && v->obj->kind == OBJECT_KIND_STRUCT) {
        FlexPanel_Context(node)->SetData(v->obj);
    }
}

FLEX_BUILTIN(F_CalculateLayout) {
    FlexNode* node = NodeArg(args, 0);
    if (node == nullptr) return;
    // An undefined width or height becomes kFlexUndefined, which leaves that dimension open for
    // the layout; 0 would be a real size of zero.
    const float w = Value_Kind(&args[1]) == VALUE_UNDEFINED ? kFlexUndefined : Arg_GetFloat(args, 1);
    const float h = Value_Kind(&args[2]) == VALUE_UNDEFINED ? kFlexUndefined : Arg_GetFloat(args, 2);
    Flex_CalculateLayout(node, w, h, Arg_GetInt32(args, 3));
}

FLEX_BUILTIN(F_LayoutGetPosition) {
    Value_InitUndefined(r);
    FlexNode* node = NodeArg(args, 0);
    if (node == nullptr) return;
    // A NaN width marks a node that has not been laid out yet. If it belongs to a UI layer, that
    // layer is laid out now, before any number is read. A node outside a UI layer needs
    // flexpanel_calculate_layout first, or the values read as NaN.
    if (isnan(node->layout.width)) RelayoutBySpace(UILayerAbove(node));
    // Relative to the parent unless the caller says otherwise. argc is tested first, so args[1] is
    // not read when it was not passed.
    const bool relative = argc < 2 || Value_Kind(&args[1]) == VALUE_UNDEFINED ? true : Arg_GetBool(args, 1);
    float sx = 0, sy = 0;
    if (!relative) {
        for (FlexNode* p = node->parent; p != nullptr; p = p->parent) {
            // Each position is relative to the parent, so the absolute one is the sum over all
            // ancestors. A node at left 10, in a parent at 20, in a root at 5, reports left 35.
            sx += p->layout.left;
            sy += p->layout.top;
        }
    }
    const FlexLayoutResult& l = node->layout;
    ZBObjectBase* s = UILayer_NewStruct();
    Value_InitObject(r, s);
    RootHold hold(s);
    const uint32_t p = kPropertyPut;
    s->AddReal("left", l.left + sx, p);
    s->AddReal("top", l.top + sy, p);
    s->AddReal("width", l.width, p);
    s->AddReal("height", l.height, p);
    s->AddReal("bottom", l.bottom + sy, p);
    s->AddReal("right", l.right + sx, p);
    s->AddBool("hadOverflow", l.hadOverflow, p);
    s->AddReal("direction", l.direction, p);
    // The layout arrays are ordered left, top, right, bottom, so "paddingRight" takes index 2 and
    // "paddingTop" index 1. The margins below follow the same order.
    s->AddReal("paddingLeft", l.padding[0], p);
    s->AddReal("paddingRight", l.padding[2], p);
    s->AddReal("paddingTop", l.padding[1], p);
    s->AddReal("paddingBottom", l.padding[3], p);
    s->AddReal("marginLeft", l.margin[0], p);
    s->AddReal("marginRight", l.margin[2], p);
    s->AddReal("marginTop", l.margin[1], p);
    s->AddReal("marginBottom", l.margin[3], p);
}

// ---- style getters and setters ----

// An enumeration field of the style.
template <int32_t FlexStyle::*Field>
FLEX_BUILTIN(F_GetEnum) {
    // The field is a template argument, so each row of the registration table that names another
    // field gets its own function, with no lookup at run time.
    if (FlexNode* node = NodeArg(args, 0)) Value_InitReal(r, node->style.*Field);
}
template <int32_t FlexStyle::*Field>
FLEX_BUILTIN(F_SetEnum) {
    FlexNode* node = NodeArg(args, 0);
    if (node == nullptr) return;
    // The number is stored without a check against the name tables. A style written directly must
    // be followed by Flex_MarkDirty, or the next layout may reuse old results; the same goes for
    // the setters below.
    node->style.*Field = Arg_GetInt32(args, 1);
    Flex_MarkDirty(node);
}

// A float field; grow and shrink read 0 while unset.
template <float FlexStyle::*Field, bool ZeroWhenUnset>
FLEX_BUILTIN(F_GetFloat) {
    FlexNode* node = NodeArg(args, 0);
    if (node == nullptr) return;
    const float v = node->style.*Field;
    // Grow and shrink are registered with ZeroWhenUnset and read 0. The aspect ratio and flex come
    // back as NaN while unset, so game code can tell unset from 0.
    Value_InitReal(r, ZeroWhenUnset && isnan(v) ? 0.0 : double(v));
}
template <float FlexStyle::*Field>
FLEX_BUILTIN(F_SetFloat) {
    FlexNode* node = NodeArg(args, 0);
    if (node == nullptr) return;
    node->style.*Field = Arg_GetFloat(args, 1);
    Flex_MarkDirty(node);
}

// A length field.
template <FlexValue FlexStyle::*Field>
FLEX_BUILTIN(F_GetValue) {
    Value_InitUndefined(r);
    if (FlexNode* node = NodeArg(args, 0)) SetValueStruct(r, node->style.*Field);
}
// Units 1 and 2 set points and percent; 3 sets auto where allowAuto; with
// otherAuto any other unit sets auto too (width and height).
template <FlexValue FlexStyle::*Field, bool AllowAuto, bool OtherAuto>
FLEX_BUILTIN(F_SetValue) {
    FlexNode* node = NodeArg(args, 0);
    if (node == nullptr) return;
    const float value = float(Arg_GetReal(args, 1));
    const int32_t unit = Arg_GetInt32(args, 2);
    FlexValue* field = &(node->style.*Field);
    // The row decides what is left for other units. Flex basis accepts auto (3) and ignores unit
    // 0; the minimum and maximum sizes ignore both; width and height turn either into auto. An
    // ignored unit returns before the node is marked dirty.
    if (unit == FLEX_UNIT_POINT || unit == FLEX_UNIT_PERCENT) Flex_SetValue(field, value, unit);
    else if ((unit == FLEX_UNIT_AUTO && AllowAuto) || OtherAuto) Flex_SetValue(field, 0, FLEX_UNIT_AUTO);
    else return;
    Flex_MarkDirty(node);
}

// An edge array: margins, padding and insets.
template <FlexValue (FlexStyle::*Field)[kFlexEdgeCount]>
FLEX_BUILTIN(F_GetEdge) {
    Value_InitUndefined(r);
    FlexNode* node = NodeArg(args, 0);
    if (node == nullptr) return;
    const int32_t edge = Arg_GetInt32(args, 1);
    // Reads exactly the slot asked for and does not fall back to a wider edge. After setting only
    // edge 8 (all) to 10, edge 0 (left) still reads as unset. An edge out of range gives a struct
    // too, not an undefined result.
    SetValueStruct(r, EdgeOk(edge) ? (node->style.*Field)[edge] : FlexValue{kFlexUndefined, FLEX_UNIT_UNDEFINED});
}
template <FlexValue (FlexStyle::*Field)[kFlexEdgeCount]>
FLEX_BUILTIN(F_SetEdgePoints) {
    FlexNode* node = NodeArg(args, 0);
    if (node == nullptr) return;
    const int32_t edge = Arg_GetInt32(args, 1);
    const float value = Arg_GetFloat(args, 2);
    if (!EdgeOk(edge)) return;
    // Margins and padding set here are in points. Percentages for them come in through a style
    // struct, with texts such as "50%".
    Flex_SetValue(&(node->style.*Field)[edge], value, FLEX_UNIT_POINT);
    Flex_MarkDirty(node);
}

FLEX_BUILTIN(F_SetPosition) {
    FlexNode* node = NodeArg(args, 0);
    if (node == nullptr) return;
    const int32_t edge = Arg_GetInt32(args, 1);
    const float value = float(Arg_GetReal(args, 2));
    const int32_t unit = Arg_GetInt32(args, 3);
    // Insets take a unit, but only points and percent. Auto is ignored like an edge out of range,
    // and the node is not marked dirty.
    if (!EdgeOk(edge) || (unit != FLEX_UNIT_POINT && unit != FLEX_UNIT_PERCENT)) return;
    Flex_SetValue(&node->style.position[edge], value, unit);
    Flex_MarkDirty(node);
}

FLEX_BUILTIN(F_GetBorder) {
    FlexNode* node = NodeArg(args, 0);
    if (node == nullptr) return;
    const int32_t edge = Arg_GetInt32(args, 1);
    // Borders are plain numbers without a unit, so the result is a real and not a struct. An edge
    // out of range reads the same as an unset one.
    Value_InitReal(r, EdgeOk(edge) ? double(node->style.border[edge]) : double(kFlexUndefined));
}
FLEX_BUILTIN(F_SetBorder) {
    FlexNode* node = NodeArg(args, 0);
    if (node == nullptr) return;
    const int32_t edge = Arg_GetInt32(args, 1);
    const float value = Arg_GetFloat(args, 2);
    if (!EdgeOk(edge)) return;
    node->style.border[edge] = value;
    Flex_MarkDirty(node);
}

FLEX_BUILTIN(F_GetGap) {
    FlexNode* node = NodeArg(args, 0);
    if (node == nullptr) return;
    const int32_t gutter = Arg_GetInt32(args, 1);
    // Gaps work like borders: plain numbers, one slot for each gutter, and no fallback from a
    // single gutter to the one for all.
    Value_InitReal(r, GutterOk(gutter) ? double(node->style.gap[gutter]) : double(kFlexUndefined));
}
FLEX_BUILTIN(F_SetGap) {
    FlexNode* node = NodeArg(args, 0);
    if (node == nullptr) return;
    const int32_t gutter = Arg_GetInt32(args, 1);
    const float value = Arg_GetFloat(args, 2);
    if (!GutterOk(gutter)) return;
    node->style.gap[gutter] = value;
    Flex_MarkDirty(node);
}

using S = FlexStyle;

}  // namespace

// Call it after the child is linked, as the search for the UI layer climbs through child->parent.
// It fits the elements of the child into the draw order, puts them on the room layer and lays the
// UI layer out again.
void FlexPanel_RelayoutAfterInsert(FlexNode* parent, FlexNode* child) {
    UILayerContainer* parentContainer = FlexPanel_GetContainer(parent);
    UILayerContainer* childContainer = FlexPanel_GetContainer(child);
    // Nodes made by flexpanel_create_node without "layerElements" have no container, so trees used
    // only for calculating end here.
    if (parentContainer == nullptr || childContainer == nullptr) return;
    // Only the child itself is known to have a container. The nodes below it get one before the
    // orders are read and the elements attached.
    FlexPanel_EnsureContainers(child);
    parentContainer->PrepareMeasure();
    // The child's own elements go just below the highest order above it.
    int32_t above = 0;
    // Takes the nearest ancestor that has a highest order other than 0, beginning with the parent.
    // 0 counts as nothing found, and the walk goes on.
    for (FlexNode* n = parent; n != nullptr && above == 0; n = n->parent) {
        if (const UILayerContainer* c = FlexPanel_GetContainer(n)) above = c->MaxElementOrder();
    }
    int32_t own = childContainer->MaxElementOrder();
    // Seeded with the child's own order because FlexPanel_MaxElementOrder skips the node it is
    // given; own then is the highest order in the whole subtree.
    FlexPanel_MaxElementOrder(child, &own);
    // Moves the highest order of the subtree to one below the ancestor's. With above 10 and own 4
    // the shift is 5, so 4 becomes 9. If no ancestor has an order, above is 0 and the highest one
    // ends at -1.
    childContainer->ShiftElementOrders(above - own - 1);
    UILayer* ui = UILayerAbove(child);
    // Elements are attached only while the UI layer has a room layer.
    if (ui != nullptr && ui->layer != nullptr) childContainer->AttachElements(ui->layer, true);
    // Comes last, so that the layout sees the shifted orders and the attached elements.
    RelayoutBySpace(UILayerAbove(parent));
}

void FlexPanel_RegisterBuiltins() {
    // Name, function and argument count of each built-in. -1 marks the functions with optional
    // arguments, which test argc themselves. The others read their arguments without a test, so
    // the count must cover the highest index used: F_SetPosition reads up to args[3] and is
    // registered with 4.
    static const BuiltinRowSpec kRows[] = {
        {"flexpanel_create_node", F_CreateNode, -1},
        {"flexpanel_delete_node", F_DeleteNode, -1},
        {"flexpanel_node_insert_child", F_InsertChild, 3},
        {"flexpanel_node_remove_child", F_RemoveChild, 2},
        {"flexpanel_node_remove_all_children", F_RemoveAllChildren, 1},
        {"flexpanel_node_get_num_children", F_GetNumChildren, 1},
        {"flexpanel_node_get_child", F_GetChild, 2},
        {"flexpanel_node_get_child_hash", F_GetChildHash, 2},
        {"flexpanel_node_get_struct", F_GetStruct, 1},
        {"flexpanel_node_get_parent", F_GetParent, 1},
        {"flexpanel_node_get_name", F_GetName, 1},
        {"flexpanel_node_set_name", F_SetName, 2},
        {"flexpanel_node_get_data", F_GetData, 1},
        {"flexpanel_node_set_data", F_SetData, 2},
        {"flexpanel_calculate_layout", F_CalculateLayout, 4},
        {"flexpanel_node_layout_get_position", F_LayoutGetPosition, -1},
        {"flexpanel_node_style_get_align_content", F_GetEnum<&S::alignContent>, 1},
        {"flexpanel_node_style_get_align_items", F_GetEnum<&S::alignItems>, 1},
        {"flexpanel_node_style_get_align_self", F_GetEnum<&S::alignSelf>, 1},
        {"flexpanel_node_style_get_aspect_ratio", F_GetFloat<&S::aspectRatio, false>, 1},
        {"flexpanel_node_style_get_display", F_GetEnum<&S::display>, 1},
        {"flexpanel_node_style_get_flex", F_GetFloat<&S::flex, false>, 1},
        {"flexpanel_node_style_get_flex_grow", F_GetFloat<&S::flexGrow, true>, 1},
        {"flexpanel_node_style_get_flex_shrink", F_GetFloat<&S::flexShrink, true>, 1},
        {"flexpanel_node_style_get_flex_basis", F_GetValue<&S::flexBasis>, 1},
        {"flexpanel_node_style_get_flex_direction", F_GetEnum<&S::flexDirection>, 1},
        {"flexpanel_node_style_get_flex_wrap", F_GetEnum<&S::flexWrap>, 1},
        {"flexpanel_node_style_get_gap", F_GetGap, 2},
        {"flexpanel_node_style_get_position", F_GetEdge<&S::position>, 2},
        {"flexpanel_node_style_get_justify_content", F_GetEnum<&S::justifyContent>, 1},
        {"flexpanel_node_style_get_direction", F_GetEnum<&S::direction>, 1},
        {"flexpanel_node_style_get_margin", F_GetEdge<&S::margin>, 2},
        {"flexpanel_node_style_get_padding", F_GetEdge<&S::padding>, 2},
        {"flexpanel_node_style_get_border", F_GetBorder, 2},
        {"flexpanel_node_style_get_position_type", F_GetEnum<&S::positionType>, 1},
        {"flexpanel_node_style_get_min_width", F_GetValue<&S::minWidth>, 1},
        {"flexpanel_node_style_get_max_width", F_GetValue<&S::maxWidth>, 1},
        {"flexpanel_node_style_get_min_height", F_GetValue<&S::minHeight>, 1},
        {"flexpanel_node_style_get_max_height", F_GetValue<&S::maxHeight>, 1},
        {"flexpanel_node_style_get_width", F_GetValue<&S::width>, 1},
        {"flexpanel_node_style_get_height", F_GetValue<&S::height>, 1},
        {"flexpanel_node_style_set_align_content", F_SetEnum<&S::alignContent>, 2},
        {"flexpanel_node_style_set_align_items", F_SetEnum<&S::alignItems>, 2},
        {"flexpanel_node_style_set_align_self", F_SetEnum<&S::alignSelf>, 2},
        {"flexpanel_node_style_set_aspect_ratio", F_SetFloat<&S::aspectRatio>, 2},
        {"flexpanel_node_style_set_display", F_SetEnum<&S::display>, 2},
        {"flexpanel_node_style_set_flex", F_SetFloat<&S::flex>, 2},
        {"flexpanel_node_style_set_flex_grow", F_SetFloat<&S::flexGrow>, 2},
        {"flexpanel_node_style_set_flex_shrink", F_SetFloat<&S::flexShrink>, 2},
        {"flexpanel_node_style_set_flex_basis", F_SetValue<&S::flexBasis, true, false>, 3},
        {"flexpanel_node_style_set_flex_direction", F_SetEnum<&S::flexDirection>, 2},
        {"flexpanel_node_style_set_flex_wrap", F_SetEnum<&S::flexWrap>, 2},
        {"flexpanel_node_style_set_gap", F_SetGap, 3},
        {"flexpanel_node_style_set_position", F_SetPosition, 4},
        {"flexpanel_node_style_set_justify_content", F_SetEnum<&S::justifyContent>, 2},
        {"flexpanel_node_style_set_direction", F_SetEnum<&S::direction>, 2},
        {"flexpanel_node_style_set_margin", F_SetEdgePoints<&S::margin>, 3},
        {"flexpanel_node_style_set_padding", F_SetEdgePoints<&S::padding>, 3},
        {"flexpanel_node_style_set_border", F_SetBorder, 3},
        {"flexpanel_node_style_set_position_type", F_SetEnum<&S::positionType>, 2},
        {"flexpanel_node_style_set_min_width", F_SetValue<&S::minWidth, false, false>, 3},
        {"flexpanel_node_style_set_max_width", F_SetValue<&S::maxWidth, false, false>, 3},
        {"flexpanel_node_style_set_min_height", F_SetValue<&S::minHeight, false, false>, 3},
        {"flexpanel_node_style_set_max_height", F_SetValue<&S::maxHeight, false, false>, 3},
        {"flexpanel_node_style_set_width", F_SetValue<&S::width, true, true>, 3},
        {"flexpanel_node_style_set_height", F_SetValue<&S::height, true, true>, 3},
    };
    Builtin_RegisterRows(kRows);
}
