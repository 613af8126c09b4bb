// Flex-panel nodes and their style structs.
//
// Style structs are matched by member id, not by text: the ids of the style
// keys are looked up once, when the first node is made. Enumerations travel
// as names (first table entry with the name or number wins), lengths as
// numbers (points) or texts ("50%", "50px", "auto").
#include "runner/font/FlexPanel.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "runner/base/Console.h"
#include "runner/base/HashMap.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Text.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Code_Variable.h"
#include "runner/font/UILayer.h"
#include "runner/font/UILayer_Internal.h"

using kw::uilayer::UILayerContainer;

namespace {

// ---- the node table ----

FlexNode** g_Nodes = nullptr;
// Allocated slots of g_Nodes. g_NextId never exceeds it, and the slots from g_NextId up are null,
// because growth clears what it adds.
int32_t g_Capacity = 0;
// Id of the next node, and so the number of slots used since the last reset, deleted nodes
// included. Deleting a node does not lower it, which is what keeps an id from being given out
// twice.
int32_t g_NextId = 0;
// Text of the latest unknown-key report. A later report overwrites it and a successful
// FlexPanel_ApplyStruct does not clear it, so it has meaning only right after a call that failed
// on a key.
char g_LastStyleError[512] = "";

// Smallest table the first growth makes.
constexpr int32_t kMinTableSlots = 10;

// ---- style keys ----

enum Key : int32_t {
    // The order matters beyond matching kKeyNames: FlexPanel_ApplyStruct tests the margin,
    // padding, border and inset keys as ranges and subtracts the first key of the group to index
    // kEdgeOfKey. Each group must stay contiguous, in the order left, right, top, bottom, start,
    // end, horizontal, vertical, with the all-edges key last where the range has one.
    // K_MARGIN_INLINE and K_BORDER_WIDTH therefore stand after their groups.
    K_ALIGN_CONTENT, K_ALIGN_ITEMS, K_ALIGN_SELF, K_ASPECT_RATIO, K_DISPLAY, K_FLEX, K_FLEX_GROW, K_FLEX_BASIS,
    K_FLEX_SHRINK, K_FLEX_DIRECTION, K_FLEX_WRAP, K_GAP_COLUMN, K_GAP_ROW, K_ROW_GAP, K_GAP, K_JUSTIFY_CONTENT,
    K_DIRECTION, K_MARGIN_LEFT, K_MARGIN_RIGHT, K_MARGIN_TOP, K_MARGIN_BOTTOM, K_MARGIN_START, K_MARGIN_END,
    K_MARGIN_HORIZONTAL, K_MARGIN_VERTICAL, K_MARGIN, K_MARGIN_INLINE, K_PADDING_LEFT, K_PADDING_RIGHT,
    K_PADDING_TOP, K_PADDING_BOTTOM, K_PADDING_START, K_PADDING_END, K_PADDING_HORIZONTAL, K_PADDING_VERTICAL,
    K_PADDING, K_BORDER_LEFT, K_BORDER_RIGHT, K_BORDER_TOP, K_BORDER_BOTTOM, K_BORDER_START, K_BORDER_END,
    K_BORDER_HORIZONTAL, K_BORDER_VERTICAL, K_BORDER, K_BORDER_WIDTH, K_LEFT, K_RIGHT, K_TOP, K_BOTTOM, K_START,
    K_END, K_HORIZONTAL, K_VERTICAL, K_POSITION, K_POSITION_TYPE, K_MIN_WIDTH, K_MAX_WIDTH, K_MIN_HEIGHT,
    K_MAX_HEIGHT, K_WIDTH, K_HEIGHT, K_NODES, K_NAME, K_DATA, K_HAD_OVERFLOW, K_VALUE, K_UNIT, K_LAYER_ELEMENTS,
    K_CLIP_CONTENT, K_COUNT,
};
// Indexed by Key, so a new key goes to the same place in both lists. The size is fixed by K_COUNT:
// a name too many does not compile, but a name too few leaves a null entry at the end.
const char* const kKeyNames[K_COUNT] = {
    "alignContent", "alignItems", "alignSelf", "aspectRatio", "display", "flex", "flexGrow", "flexBasis",
    "flexShrink", "flexDirection", "flexWrap", "gapColumn", "gapRow", "rowGap", "gap", "justifyContent",
    "direction", "marginLeft", "marginRight", "marginTop", "marginBottom", "marginStart", "marginEnd",
    "marginHorizontal", "marginVertical", "margin", "marginInline", "paddingLeft", "paddingRight", "paddingTop",
    "paddingBottom", "paddingStart", "paddingEnd", "paddingHorizontal", "paddingVertical", "padding",
    "borderLeft", "borderRight", "borderTop", "borderBottom", "borderStart", "borderEnd", "borderHorizontal",
    "borderVertical", "border", "borderWidth", "left", "right", "top", "bottom", "start", "end", "horizontal",
    "vertical", "position", "positionType", "minWidth", "maxWidth", "minHeight", "maxHeight", "width", "height",
    "nodes", "name", "data", "hadOverflow", "value", "unit", "layerElements", "clipContent",
};
// Member ids of the keys; the id of "nodes" stays -1 until they are looked up.
int32_t g_KeyIds[K_COUNT];
// Cleared by FlexPanel_Reset, so that the next node or style struct looks the ids up again.
bool g_KeyIdsReady = false;

// Called by both FlexPanel_CreateNode and FlexPanel_ApplyStruct; after the first call it returns
// at once. KeyOfId gives usable answers only once this has run.
void LookUpKeyIds() {
    if (g_KeyIdsReady) return;
    for (int i = 0; i < K_COUNT; ++i) g_KeyIds[i] = Variable_GetMemberId(nullptr, kKeyNames[i]);
    g_KeyIdsReady = true;
}

// Linear search over the looked-up ids. The -1 for a foreign id lies below each key range in
// FlexPanel_ApplyStruct and matches no case there, so it ends in the default branch that reports
// the key.
int32_t KeyOfId(int32_t id) {
    for (int i = 0; i < K_COUNT; ++i) {
        if (g_KeyIds[i] == id) return i;
    }
    return -1;
}

// ---- enumeration names ----

struct EnumName {
    const char* name;
    int32_t value;
};
// "stretch" and "initial" share the number 4. Both are accepted on reading, but EnumToName takes
// the first match, so 4 is written back as "stretch"; swapping the two entries would change the
// output.
const EnumName kAlignNames[] = {{"auto", 0},          {"stretch", 4},       {"center", 2},
                                {"flex-start", 1},    {"flex-end", 3},      {"space-between", 6},
                                {"space-around", 7},  {"space-evenly", 8},  {"initial", 4}};
const EnumName kDisplayNames[] = {{"flex", 0}, {"none", 1}};
const EnumName kFlexDirectionNames[] = {{"row", 2}, {"row-reverse", 3}, {"column", 0}, {"column-reverse", 1}};
const EnumName kFlexWrapNames[] = {{"initial", 0}, {"no-wrap", 0}, {"wrap", 1}, {"wrap-reverse", 2}};
const EnumName kJustifyNames[] = {{"flex-start", 0},    {"flex-end", 2},     {"center", 1},
                                  {"space-between", 3}, {"space-around", 4}, {"space-evenly", 5}};
const EnumName kDirectionNames[] = {{"ltr", 1}, {"rtl", 2}, {"inherit", 0}};
const EnumName kPositionTypeNames[] = {{"static", 0}, {"relative", 1}, {"absolute", 2}};

// Exact, case-sensitive match. Without one, *out keeps its old content and the caller learns of it
// only by the result.
template <size_t N>
bool EnumFromName(const EnumName (&table)[N], const char* name, int32_t* out) {
    for (const EnumName& e : table) {
        if (strcmp(e.name, name) == 0) {
            *out = e.value;
            return true;
        }
    }
    return false;
}
// Reverse lookup in table order, so where two names share a number the earlier one is the name
// that gets written.
template <size_t N>
const char* EnumToName(const EnumName (&table)[N], int32_t value) {
    for (const EnumName& e : table) {
        if (e.value == value) return e.name;
    }
    return "";
}

// ---- reading members ----

bool IsStruct(const RValue* v) {
    // The kind is tested before obj is touched, since the pointer has meaning only for an object
    // value. Objects that are not structs are refused as well.
    return Value_Kind(v) == VALUE_OBJECT && v->obj != nullptr && v->obj->kind == OBJECT_KIND_STRUCT;
}

double NumberOf(const RValue* v) { return Value_Kind(v) == VALUE_REAL ? v->real : Value_ToReal(v); }

// A length: text holds a number with an optional "%"; auto forms accept
// "auto"; other kinds are points.
FlexValue LengthOf(const RValue* v, bool autoForm) {
    if (Value_Kind(v) == VALUE_STRING) {
        const char* text = Value_GetText(v);
        if (text == nullptr) text = "";
        // Only the first four characters are compared. Where autoForm is false, "auto" is not
        // special: strtod finds no number in it and the length becomes 0 points.
        if (autoForm && strncmp(text, "auto", 4) == 0) return FlexValue{kFlexUndefined, FLEX_UNIT_AUTO};
        char* end = nullptr;
        const double d = strtod(text, &end);
        // strtod leaves end at the start when it could not read a number, so such text counts as 0
        // points and is not reported.
        if (end == text) return FlexValue{0, FLEX_UNIT_POINT};
        // Only the character right after the number decides the unit: "50%" stops at '%' and gives
        // 50 percent, "50px" stops at 'p' and gives 50 points, and "50 %" stops at the space and
        // gives points too.
        return FlexValue{float(d), *end == '%' ? FLEX_UNIT_PERCENT : FLEX_UNIT_POINT};
    }
    return FlexValue{float(NumberOf(v)), FLEX_UNIT_POINT};
}

void SetEdgeValue(FlexValue* edges, int32_t edge, FlexValue v) { Flex_SetValue(&edges[edge], v.value, v.unit); }

// Edges of the nine edge keys, in key order (left, right, top, bottom, start,
// end, horizontal, vertical, all).
constexpr int32_t kEdgeOfKey[9] = {FLEX_EDGE_LEFT,  FLEX_EDGE_RIGHT,      FLEX_EDGE_TOP,
                                   FLEX_EDGE_BOTTOM, FLEX_EDGE_START,     FLEX_EDGE_END,
                                   FLEX_EDGE_HORIZONTAL, FLEX_EDGE_VERTICAL, FLEX_EDGE_ALL};

// Keeps the message for FlexPanel_LastStyleError and prints it at once. With several unknown keys
// each one reaches the console, but only the last stays in the buffer. snprintf cuts a long name
// to fit.
void NoteUnknownKey(int32_t id) {
    snprintf(g_LastStyleError, sizeof g_LastStyleError, "unknown flexpanel style key %s", Variable_GetName(id));
    Console_Printf("%s\n", g_LastStyleError);
}

// ---- writing ----

void WriteEnum(ZBObjectBase* s, int32_t key, const char* name) { s->AddString(kKeyNames[key], name, kPropertyPut); }

void WriteReal(ZBObjectBase* s, int32_t key, double value) { s->AddReal(kKeyNames[key], value, kPropertyPut); }

}  // namespace

// ---- nodes ----

void FlexPanelNode::SetData(ZBObjectBase* object) {
    // Setting the same object again must not drop and retake its hold, hence the early return.
    // Null is allowed and just releases the present data.
    if (data == object) return;
    if (data != nullptr) ObjectContainer_Remove(data);
    data = object;
    if (data != nullptr) ObjectContainer_Add(data);
}

// Makes the layout node, gives it the next id and ties the two records together: node->context
// leads to the FlexPanelNode, and the table slot of its id leads back to the node.
FlexNode* FlexPanel_CreateNode(UILayerContainer* container) {
    LookUpKeyIds();
    FlexNode* node = Flex_NewNode();
    // Leaves before an id is taken, so a failed creation uses up no slot.
    if (node == nullptr) return nullptr;
    if (g_NextId >= g_Capacity) {
        // Grows by half, with kMinTableSlots as the floor: 0 becomes 10, 10 becomes 15, 15 becomes
        // 22. The floor also gets the growth started, since half of nothing would stay 0.
        const int32_t capacity = g_Capacity * 3 / 2 > kMinTableSlots ? g_Capacity * 3 / 2 : kMinTableSlots;
        g_Nodes = static_cast<FlexNode**>(
            Memory_Realloc(g_Nodes, sizeof(FlexNode*) * size_t(capacity), __FILE__, __LINE__));
        // The added slots must be null, because a null slot is how the rest of the code recognises
        // an id without a node. The reallocation may also have moved the table, so a pointer from
        // FlexPanel_Table must not be kept across a creation.
        for (int32_t i = g_Capacity; i < capacity; ++i) g_Nodes[i] = nullptr;
        g_Capacity = capacity;
    }
    auto* context = new FlexPanelNode();
    context->id = g_NextId++;
    context->container = container;
    node->context = context;
    g_Nodes[context->id] = node;
    return node;
}

// Accepts null, and returns null for a layout node that has no record. Nodes taken from the table
// do have one, since FlexPanel_CreateNode sets it before filling the slot.
FlexPanelNode* FlexPanel_Context(const FlexNode* node) {
    return node != nullptr ? static_cast<FlexPanelNode*>(node->context) : nullptr;
}

// Takes a node apart in a fixed order: subtree, layout node, table slot, container, data, name,
// record. The record is fetched before the layout node is freed, because the pointer to it is
// stored in that node.
void FlexPanel_DeleteNode(FlexNode* node, bool recursive) {
    if (node == nullptr) return;
    if (recursive) {
        const int32_t count = Flex_GetChildCount(node);
        // Child 0 is taken each time because a deleted child leaves the list and the next one
        // moves up. Counting the index upwards would skip every second child. The count is read
        // once, before the list starts to shrink.
        for (int32_t i = 0; i < count; ++i) FlexPanel_DeleteNode(Flex_GetChild(node, 0), true);
    }
    FlexPanelNode* context = FlexPanel_Context(node);
    Flex_FreeNode(node);
    if (context == nullptr) return;
    // Empties the slot but leaves g_NextId alone, so a lookup of this id gives null from now on.
    if (context->id >= 0 && context->id < g_Capacity) g_Nodes[context->id] = nullptr;
    // The container's elements leave their room layers as it goes.
    UILayerContainer* container = context->container;
    // The links between record and container are cut on both sides before the delete. The layout
    // node is already freed here, so a container still pointing at it would hold a dangling
    // pointer while its destructor runs.
    context->container = nullptr;
    if (container != nullptr) container->node = nullptr;
    delete container;
    // Goes through SetData instead of clearing the field, so that the object container lets go of
    // the struct.
    context->SetData(nullptr);
    Memory_Free(context->name, 0);
    delete context;
}

// Depth first, the node itself before its children, so with duplicate names the topmost, then the
// earliest branch wins.
FlexNode* FlexPanel_FindInSubtree(FlexNode* node, const char* name, int32_t hash) {
    if (node == nullptr) return nullptr;
    const FlexPanelNode* c = FlexPanel_Context(node);
    if (c != nullptr) {
        // The two ways of matching do not mix: with a name the hash is ignored. In a search by
        // hash, 0 matches the first node without a name, since nameHash starts as 0.
        if (name != nullptr ? (c->name != nullptr && strcmp(c->name, name) == 0) : c->nameHash == hash) return node;
    }
    for (FlexNode* child : node->children) {
        if (FlexNode* found = FlexPanel_FindInSubtree(child, name, hash)) return found;
    }
    return nullptr;
}

void FlexPanel_SetName(FlexNode* node, const char* text) {
    FlexPanelNode* c = FlexPanel_Context(node);
    if (c == nullptr) return;
    Memory_Free(c->name, 0);
    c->name = String_Duplicate(text != nullptr ? text : "");
    // The hash is the member id of the name, the same number script code gets for a member so
    // named. It must be renewed together with the name, or searches by name and by hash would
    // disagree.
    c->nameHash = Variable_GetMemberId(nullptr, c->name);
}

int32_t FlexPanel_GetNodeId(const FlexNode* node) {
    const FlexPanelNode* c = FlexPanel_Context(node);
    return c != nullptr ? c->id : -1;
}

UILayerContainer* FlexPanel_GetContainer(const FlexNode* node) {
    const FlexPanelNode* c = FlexPanel_Context(node);
    return c != nullptr ? c->container : nullptr;
}

// The bound is g_NextId, not the capacity. It also covers the table before the first node, when
// g_Nodes is null and g_NextId is 0.
FlexNode* FlexPanel_GetNode(int32_t id) { return id >= 0 && id < g_NextId ? g_Nodes[id] : nullptr; }
int32_t FlexPanel_NextId() { return g_NextId; }
void* const* FlexPanel_Table() { return reinterpret_cast<void* const*>(g_Nodes); }
const char* FlexPanel_LastStyleError() { return g_LastStyleError; }

// Tells two empty cases apart: an id that was not handed out gives unset, a deleted node gives
// undefined.
void FlexPanel_StructByIndex(int32_t id, RValue* result) {
    Value_Free(result);
    if (id < 0 || id >= g_NextId) {
        Value_InitUnset(result);
        return;
    }
    if (g_Nodes[id] == nullptr) {
        Value_InitUndefined(result);
        return;
    }
    FlexPanel_NodeToStruct(g_Nodes[id], result);
}

// Existing containers are kept, so it can run again over a tree that is partly filled. The new
// panel and the record are linked both ways, as FlexPanel_DeleteNode expects.
void FlexPanel_EnsureContainers(FlexNode* node) {
    if (node == nullptr) return;
    FlexPanelNode* c = FlexPanel_Context(node);
    if (c != nullptr && c->container == nullptr) {
        auto* panel = new kw::uilayer::UILayerFlexPanel();
        panel->node = node;
        c->container = panel;
    }
    for (FlexNode* child : node->children) FlexPanel_EnsureContainers(child);
}

// Leaves out the node's own container, and only ever raises *maximum. The caller therefore seeds
// it, as FlexPanel_RelayoutAfterInsert does with the child's own highest order.
void FlexPanel_MaxElementOrder(FlexNode* node, int32_t* maximum) {
    if (node == nullptr) return;
    for (FlexNode* child : node->children) {
        FlexPanel_MaxElementOrder(child, maximum);
        if (const UILayerContainer* c = FlexPanel_GetContainer(child)) {
            const int32_t m = c->MaxElementOrder();
            if (m > *maximum) *maximum = m;
        }
    }
}

void FlexPanel_Reset() {
    // Children first would be freed twice; detach everything, then free.
    for (int32_t i = 0; i < g_NextId; ++i) {
        if (g_Nodes[i] != nullptr) {
            g_Nodes[i]->parent = nullptr;
            g_Nodes[i]->children.clear();
        }
    }
    // The table must stay until this loop is done, since each deletion writes null into its slot.
    // With all links cut by the first loop, the non-recursive form reaches every node exactly
    // once.
    for (int32_t i = 0; i < g_NextId; ++i) {
        if (g_Nodes[i] != nullptr) FlexPanel_DeleteNode(g_Nodes[i], false);
    }
    Memory_Free(g_Nodes, 0);
    g_Nodes = nullptr;
    g_Capacity = 0;
    g_NextId = 0;
    g_LastStyleError[0] = '\0';
    // Makes the next node look the member ids up anew instead of using those from before the
    // reset.
    g_KeyIdsReady = false;
}

// ---- style structs in ----

bool FlexPanel_ApplyStruct(FlexNode* node, const RValue* value) {
    // A value that is not a struct counts as nothing to apply, not as a failure. An entry of that
    // kind in "nodes" still yields a child, with default style.
    if (node == nullptr || !IsStruct(value)) return true;
    LookUpKeyIds();
    ZBObjectBase* object = value->obj;
    // Keeps the struct rooted for the whole call. The pointers elements and nodes refer to values
    // inside it and are used after the loop, when other objects have been created.
    RootHold hold(object);
    FlexStyle& s = node->style;
    bool ok = true;
    // Elements, children and clip are only noted in the loop and handled after it, so their result
    // does not depend on where they stand among the members.
    const RValue* elements = nullptr;
    const RValue* nodes = nullptr;
    bool clip = false;
    // Members are applied in the order of the id list. Where two keys write the same field, such
    // as "gapRow" and "rowGap" or "marginInline" and "marginLeft", the later one wins.
    for (int32_t id : UILayer_MemberIds(object)) {
        RValue* v = object->FindVarById(id);
        if (v == nullptr) continue;
        const int32_t key = KeyOfId(id);
        int32_t e = 0;
        // Arg_GetString takes an argument array and an index, so a single value is passed as an
        // array of one. An unknown enumeration name leaves the field as it was and, unlike an
        // unknown key, is not reported.
        auto enumOf = [&](const auto& table, int32_t* field) {
            if (EnumFromName(table, Arg_GetString(v, 0), &e)) *field = e;
        };
        // The distance from the first key of the group picks the edge: "marginTop" is two after
        // "marginLeft", and kEdgeOfKey[2] is FLEX_EDGE_TOP.
        if (key >= K_MARGIN_LEFT && key <= K_MARGIN) {
            SetEdgeValue(s.margin, kEdgeOfKey[key - K_MARGIN_LEFT], LengthOf(v, false));
            continue;
        }
        if (key >= K_PADDING_LEFT && key <= K_PADDING) {
            SetEdgeValue(s.padding, kEdgeOfKey[key - K_PADDING_LEFT], LengthOf(v, false));
            continue;
        }
        if (key >= K_BORDER_LEFT && key <= K_BORDER) {
            s.border[kEdgeOfKey[key - K_BORDER_LEFT]] = float(NumberOf(v));
            continue;
        }
        // The range ends at K_VERTICAL, one short of the other groups: insets have no all-edges
        // key here, as "position" is read as the position type further down.
        if (key >= K_LEFT && key <= K_VERTICAL) {
            SetEdgeValue(s.position, kEdgeOfKey[key - K_LEFT], LengthOf(v, false));
            continue;
        }
        switch (key) {
            case K_ALIGN_CONTENT: enumOf(kAlignNames, &s.alignContent); break;
            case K_ALIGN_ITEMS: enumOf(kAlignNames, &s.alignItems); break;
            case K_ALIGN_SELF: enumOf(kAlignNames, &s.alignSelf); break;
            case K_ASPECT_RATIO: s.aspectRatio = float(NumberOf(v)); break;
            case K_DISPLAY: enumOf(kDisplayNames, &s.display); break;
            case K_FLEX: s.flex = float(NumberOf(v)); break;
            case K_FLEX_GROW: s.flexGrow = float(NumberOf(v)); break;
            case K_FLEX_SHRINK: s.flexShrink = float(NumberOf(v)); break;
            case K_FLEX_BASIS: {
                const FlexValue l = LengthOf(v, true);
                Flex_SetValue(&s.flexBasis, l.value, l.unit);
                break;
            }
            case K_FLEX_DIRECTION: enumOf(kFlexDirectionNames, &s.flexDirection); break;
            case K_FLEX_WRAP: enumOf(kFlexWrapNames, &s.flexWrap); break;
            case K_GAP_COLUMN: s.gap[FLEX_GUTTER_COLUMN] = float(NumberOf(v)); break;
            case K_GAP_ROW:
            case K_ROW_GAP: s.gap[FLEX_GUTTER_ROW] = float(NumberOf(v)); break;
            case K_GAP: s.gap[FLEX_GUTTER_ALL] = float(NumberOf(v)); break;
            case K_JUSTIFY_CONTENT: enumOf(kJustifyNames, &s.justifyContent); break;
            case K_DIRECTION: enumOf(kDirectionNames, &s.direction); break;
            case K_MARGIN_INLINE: {
                const FlexValue l = LengthOf(v, false);
                SetEdgeValue(s.margin, FLEX_EDGE_LEFT, l);
                SetEdgeValue(s.margin, FLEX_EDGE_RIGHT, l);
                break;
            }
            case K_BORDER_WIDTH: s.border[FLEX_EDGE_ALL] = float(NumberOf(v)); break;
            case K_POSITION:
            case K_POSITION_TYPE: enumOf(kPositionTypeNames, &s.positionType); break;
            case K_MIN_WIDTH:
            case K_MAX_WIDTH:
            case K_MIN_HEIGHT:
            case K_MAX_HEIGHT: {
                FlexValue* field = key == K_MIN_WIDTH ? &s.minWidth
                                   : key == K_MAX_WIDTH ? &s.maxWidth
                                   : key == K_MIN_HEIGHT ? &s.minHeight
                                                         : &s.maxHeight;
                const FlexValue l = LengthOf(v, false);
                Flex_SetValue(field, l.value, l.unit);
                break;
            }
            case K_WIDTH:
            case K_HEIGHT: {
                const FlexValue l = LengthOf(v, true);
                Flex_SetValue(key == K_WIDTH ? &s.width : &s.height, l.value, l.unit);
                break;
            }
            case K_NAME: FlexPanel_SetName(node, Arg_GetString(v, 0)); break;
            // Unlike the styles, wrong data stops this node at once: members not yet visited and
            // the "nodes" and "layerElements" steps are left out.
            case K_DATA:
                if (!IsStruct(v)) {
                    Error_ReportRuntime("flexpanel data must be a struct");
                    return false;
                }
                FlexPanel_Context(node)->SetData(v->obj);
                break;
            case K_LAYER_ELEMENTS: elements = v; break;
            case K_NODES: nodes = v; break;
            case K_CLIP_CONTENT: clip = Arg_GetBool(v, 0); break;
            default:
                // An unknown key makes the result false but does not stop the loop, so the
                // remaining members still take effect.
                NoteUnknownKey(id);
                ok = false;
                break;
        }
    }
    // The fields above are written straight into the style, which the layout cannot notice by
    // itself. One mark after the loop covers them all.
    Flex_MarkDirty(node);
    if (elements != nullptr) {
        if (Value_Kind(elements) != VALUE_ARRAY) {
            Error_ReportRuntime("'layerElements' property in flexpanel data must be an array");
            return false;
        }
        // The clip flag is used only in this call, so "clipContent" has an effect only when
        // "layerElements" is given too.
        UILayerContainer* built = UILayerContainer::BuildFromStructs(node, const_cast<RValue*>(elements), clip);
        if (built == nullptr) return false;
        FlexPanelNode* context = FlexPanel_Context(node);
        // A panel's old container goes; a UI layer stays its root's container.
        if (context->container != nullptr && !context->container->IsRoot()) delete context->container;
        context->container = built;
    }
    if (nodes != nullptr) {
        if (Value_Kind(nodes) != VALUE_ARRAY) {
            Error_ReportRuntime("'nodes' property in flexpanel data must be an array");
            return false;
        }
        // The list replaces the present children instead of adding to them. Without a "nodes"
        // member this block is skipped and the children stay.
        Flex_RemoveAllChildren(node);
        ArrayData* list = nodes->arr;
        const int32_t count = list != nullptr ? list->length : 0;
        for (int32_t i = 0; i < count; ++i) {
            FlexNode* child = FlexPanel_CreateNode(nullptr);
            if (child == nullptr) continue;
            Flex_InsertChild(node, child, i);
            // Recurses with the child already linked under its parent. A failure below marks the
            // whole result false, but the siblings are still built.
            if (!FlexPanel_ApplyStruct(child, &nodes->arr->elements[i])) ok = false;
        }
    }
    return ok;
}

// ---- style structs out ----

void FlexPanel_WriteStyleValue(ZBObjectBase* object, const char* key, FlexValue value) {
    switch (value.unit) {
        case FLEX_UNIT_POINT: object->AddReal(key, value.value, kPropertyPut); break;
        case FLEX_UNIT_PERCENT: {
            char text[64];
            // Whole percentages are written without decimals: 50 gives "50%", while 12.5 gives
            // "12.50%" and 33.3333 gives "33.33%". The limit of 1e9 keeps the value inside the
            // range of int32_t, where the conversion is defined; larger ones take the decimal
            // form, which fits 64 characters for every finite float.
            if (value.value == truncf(value.value) && fabsf(value.value) < 1e9f) {
                snprintf(text, sizeof text, "%d%%", int32_t(value.value));
            } else {
                snprintf(text, sizeof text, "%.2f%%", double(value.value));
            }
            object->AddString(key, text, kPropertyPut);
            break;
        }
        case FLEX_UNIT_AUTO: object->AddString(key, "auto", kPropertyPut); break;
        default: break;
    }
}

// Writes the node and, by recursion, its subtree. Only fields that differ from the values tested
// below appear, so applying the struct to a node that already has other settings does not put the
// omitted ones back.
void FlexPanel_NodeToStruct(FlexNode* node, RValue* result) {
    Value_Free(result);
    Value_InitUndefined(result);
    if (node == nullptr) return;
    ZBObjectBase* o = UILayer_NewStruct();
    Value_InitObject(result, o);
    // The new struct is held while its members and the structs of the children are created.
    RootHold hold(o);
    const FlexStyle& s = node->style;
    const FlexPanelNode* c = FlexPanel_Context(node);
    if (c != nullptr && c->name != nullptr) o->AddString("name", c->name, kPropertyPut);
    if (c != nullptr && c->data != nullptr) o->AddObject("data", c->data, kPropertyPut);
    // The number decides, not the unit: a reported value that is NaN writes no member at all.
    auto style = [&](int32_t key, const FlexValue& v) {
        const FlexValue r = Flex_ReportValue(v);
        if (!isnan(r.value)) FlexPanel_WriteStyleValue(o, kKeyNames[key], r);
    };
    if (s.alignContent != FLEX_ALIGN_FLEX_START) WriteEnum(o, K_ALIGN_CONTENT, EnumToName(kAlignNames, s.alignContent));
    if (s.alignItems != FLEX_ALIGN_STRETCH) WriteEnum(o, K_ALIGN_ITEMS, EnumToName(kAlignNames, s.alignItems));
    if (s.alignSelf != FLEX_ALIGN_AUTO) WriteEnum(o, K_ALIGN_SELF, EnumToName(kAlignNames, s.alignSelf));
    if (!isnan(s.aspectRatio)) WriteReal(o, K_ASPECT_RATIO, s.aspectRatio);
    if (s.display != 0) WriteEnum(o, K_DISPLAY, EnumToName(kDisplayNames, s.display));
    if (!isnan(s.flex)) WriteReal(o, K_FLEX, s.flex);
    // Compares the getter's result instead of the raw field. An unset field is NaN, and NaN != 0
    // is true, so the raw test would write a member for a field nobody set.
    if (Flex_GetFlexGrow(node) != 0) WriteReal(o, K_FLEX_GROW, Flex_GetFlexGrow(node));
    if (Flex_GetFlexShrink(node) != 0) WriteReal(o, K_FLEX_SHRINK, Flex_GetFlexShrink(node));
    style(K_FLEX_BASIS, s.flexBasis);
    if (s.flexDirection != 0) WriteEnum(o, K_FLEX_DIRECTION, EnumToName(kFlexDirectionNames, s.flexDirection));
    if (s.flexWrap != 0) WriteEnum(o, K_FLEX_WRAP, EnumToName(kFlexWrapNames, s.flexWrap));
    // Indexed by gutter in the order column, row, all. The row gap is written as "gapRow",
    // although "rowGap" is read as well.
    const int32_t gapKeys[3] = {K_GAP_COLUMN, K_GAP_ROW, K_GAP};
    for (int g = 0; g < 3; ++g) {
        if (!isnan(s.gap[g])) WriteReal(o, gapKeys[g], s.gap[g]);
    }
    if (s.justifyContent != 0) WriteEnum(o, K_JUSTIFY_CONTENT, EnumToName(kJustifyNames, s.justifyContent));
    if (s.direction != 0) WriteEnum(o, K_DIRECTION, EnumToName(kDirectionNames, s.direction));
    // Edges in the written order: left, right, bottom, top, start, end,
    // horizontal, vertical, all.
    const int32_t edgeOrder[9] = {0, 2, 3, 1, 4, 5, 6, 7, 8};
    // Edge numbers run left, top, right, bottom, while the keys run left, right, top, bottom, so
    // the middle two must be swapped. Edge 1 (top) gives offset 2, and K_MARGIN_LEFT + 2 is
    // K_MARGIN_TOP; from edge 4 on both orders agree.
    const int32_t keyOfEdge[9] = {0, 2, 1, 3, 4, 5, 6, 7, 8};  // edge -> offset in a key group
    for (int32_t edge : edgeOrder) style(K_MARGIN_LEFT + keyOfEdge[edge] , s.margin[edge]);
    for (int32_t edge : edgeOrder) style(K_PADDING_LEFT + keyOfEdge[edge], s.padding[edge]);
    for (int32_t edge : edgeOrder) {
        style(edge == FLEX_EDGE_ALL ? K_POSITION : K_LEFT + keyOfEdge[edge], s.position[edge]);
    }
    for (int32_t edge : edgeOrder) {
        if (!isnan(s.border[edge])) WriteReal(o, K_BORDER_LEFT + keyOfEdge[edge], s.border[edge]);
    }
    if (s.positionType != FLEX_POSITION_RELATIVE) {
        WriteEnum(o, K_POSITION_TYPE, EnumToName(kPositionTypeNames, s.positionType));
    }
    style(K_MIN_WIDTH, s.minWidth);
    style(K_MAX_WIDTH, s.maxWidth);
    style(K_MIN_HEIGHT, s.minHeight);
    style(K_MAX_HEIGHT, s.maxHeight);
    style(K_WIDTH, s.width);
    style(K_HEIGHT, s.height);
    // A node without children gets no "nodes" member, so applying its struct leaves the children
    // of the target alone.
    if (!node->children.empty()) {
        RValue undefined;
        Value_InitUndefined(&undefined);
        // The member is added first and then filled through the returned pointer, one child at a
        // time, in layout order.
        RValue* list = o->AddValue("nodes", &undefined, kPropertyPut);
        for (size_t i = 0; i < node->children.size(); ++i) {
            RValue child;
            Value_InitUndefined(&child);
            FlexPanel_NodeToStruct(node->children[i], &child);
            Value_SetArrayElement(list, &child, o, int32_t(i));
            Value_Free(&child);
        }
    }
    // Both members are written together, and also for a container that holds no elements.
    // "layerElements" has to be there for "clipContent" to be honoured on reading.
    if (c != nullptr && c->container != nullptr) {
        RValue array;
        Value_InitUndefined(&array);
        c->container->ElementsToArray(&array);
        o->AddValue("layerElements", &array, kPropertyPut);
        Value_Free(&array);
        o->AddBool("clipContent", c->container->clipContent ? 1 : 0, kPropertyPut);
    }
}
