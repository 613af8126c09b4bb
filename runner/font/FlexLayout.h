// The flexbox layout of the UI layers' flex panels: a tree of layout nodes,
// each with a box style (sizes, margins, padding, borders, insets, flex
// factors, alignment) and, after a layout, its box relative to its parent.
//
// The numbers of every enumeration are the ones game code passes to the
// flexpanel built-ins and reads back from them, so they are part of the
// runner's interface and never change.
//
// What it lays out: row and column directions and their reverses, left-to-
// right and right-to-left, wrapping (and reverse wrapping) with align-content,
// justify-content, align-items and align-self, grow, shrink and basis, gaps,
// margins (auto margins take free space), padding and borders, minimum and
// maximum sizes, aspect ratio, relative and absolute insets, display none,
// and leaves measured by a measure function. Results are rounded to whole
// pixels, as the UI draws them.
//
// Main thread only.
#pragma once

#include <stdint.h>

#include <vector>

enum FlexUnit : int32_t { FLEX_UNIT_UNDEFINED = 0, FLEX_UNIT_POINT = 1, FLEX_UNIT_PERCENT = 2, FLEX_UNIT_AUTO = 3 };
enum FlexEdge : int32_t {
    FLEX_EDGE_LEFT = 0, FLEX_EDGE_TOP = 1, FLEX_EDGE_RIGHT = 2, FLEX_EDGE_BOTTOM = 3, FLEX_EDGE_START = 4,
    FLEX_EDGE_END = 5, FLEX_EDGE_HORIZONTAL = 6, FLEX_EDGE_VERTICAL = 7, FLEX_EDGE_ALL = 8,
};
constexpr int32_t kFlexEdgeCount = 9;
enum FlexGutter : int32_t { FLEX_GUTTER_COLUMN = 0, FLEX_GUTTER_ROW = 1, FLEX_GUTTER_ALL = 2 };
enum FlexAlign : int32_t {
    FLEX_ALIGN_AUTO = 0, FLEX_ALIGN_FLEX_START = 1, FLEX_ALIGN_CENTER = 2, FLEX_ALIGN_FLEX_END = 3,
    FLEX_ALIGN_STRETCH = 4, FLEX_ALIGN_BASELINE = 5, FLEX_ALIGN_SPACE_BETWEEN = 6, FLEX_ALIGN_SPACE_AROUND = 7,
    FLEX_ALIGN_SPACE_EVENLY = 8,
};
enum FlexDirection : int32_t {
    FLEX_DIRECTION_COLUMN = 0, FLEX_DIRECTION_COLUMN_REVERSE = 1, FLEX_DIRECTION_ROW = 2,
    FLEX_DIRECTION_ROW_REVERSE = 3,
};
enum FlexJustify : int32_t {
    FLEX_JUSTIFY_FLEX_START = 0, FLEX_JUSTIFY_CENTER = 1, FLEX_JUSTIFY_FLEX_END = 2, FLEX_JUSTIFY_SPACE_BETWEEN = 3,
    FLEX_JUSTIFY_SPACE_AROUND = 4, FLEX_JUSTIFY_SPACE_EVENLY = 5,
};
enum FlexWrap : int32_t { FLEX_WRAP_NO_WRAP = 0, FLEX_WRAP_WRAP = 1, FLEX_WRAP_REVERSE = 2 };
enum FlexTextDirection : int32_t { FLEX_DIR_INHERIT = 0, FLEX_DIR_LTR = 1, FLEX_DIR_RTL = 2 };
enum FlexPositionType : int32_t { FLEX_POSITION_STATIC = 0, FLEX_POSITION_RELATIVE = 1, FLEX_POSITION_ABSOLUTE = 2 };
enum FlexDisplay : int32_t { FLEX_DISPLAY_FLEX = 0, FLEX_DISPLAY_NONE = 1 };
// How a measured side is bounded: free, exactly the size, or at most the size.
enum FlexMeasureMode : int32_t { FLEX_MEASURE_UNDEFINED = 0, FLEX_MEASURE_EXACTLY = 1, FLEX_MEASURE_AT_MOST = 2 };

// Unset numbers and sides without a bound.
constexpr float kFlexUndefined = __builtin_nanf("");

// A style length: value with its unit. Auto and undefined carry NaN.
struct FlexValue {
    float value;
    int32_t unit;
};

struct FlexSize {
    float width, height;
};

struct FlexNode;
// Natural size of a leaf's content for the given bounds (content box).
typedef FlexSize (*FlexMeasureFunc)(FlexNode* node, float width, int32_t widthMode, float height,
                                    int32_t heightMode);

struct FlexStyle {
    int32_t direction = FLEX_DIR_INHERIT;
    int32_t flexDirection = FLEX_DIRECTION_COLUMN;
    int32_t justifyContent = FLEX_JUSTIFY_FLEX_START;
    int32_t alignContent = FLEX_ALIGN_FLEX_START;
    int32_t alignItems = FLEX_ALIGN_STRETCH;
    int32_t alignSelf = FLEX_ALIGN_AUTO;
    int32_t positionType = FLEX_POSITION_RELATIVE;
    int32_t flexWrap = FLEX_WRAP_NO_WRAP;
    int32_t display = FLEX_DISPLAY_FLEX;
    float flex;                          // NaN: unset
    float flexGrow;                      // NaN: unset (reads as 0)
    float flexShrink;                    // NaN: unset (reads as 0)
    float aspectRatio;                   // NaN: unset
    FlexValue flexBasis;                 // auto at start
    FlexValue margin[kFlexEdgeCount];    // undefined at start; may be auto
    FlexValue position[kFlexEdgeCount];  // insets
    FlexValue padding[kFlexEdgeCount];
    float border[kFlexEdgeCount];        // NaN: unset
    float gap[3];                        // by gutter; NaN: unset
    FlexValue width, height;             // auto at start
    FlexValue minWidth, minHeight, maxWidth, maxHeight;  // undefined at start

    FlexStyle();
};

// A layout's result for one node; positions are relative to the parent's
// border box, right and bottom the distances to the parent's right and
// bottom sides.
struct FlexLayoutResult {
    float left = 0, top = 0, right = 0, bottom = 0;
    float width = kFlexUndefined, height = kFlexUndefined;
    int32_t direction = FLEX_DIR_INHERIT;
    bool hadOverflow = false;
    float margin[4] = {0, 0, 0, 0};   // physical edges left, top, right, bottom
    float padding[4] = {0, 0, 0, 0};
    float border[4] = {0, 0, 0, 0};
};

// One measurement a layout pass made of a node: its bounds and the size
// they gave. A pass asks for the same measurement many times over in a deep
// tree; the cache answers the repeats.
struct FlexMeasureCacheEntry {
    float availW, availH, ownerW, ownerH;
    int32_t wMode, hMode, direction;
    float width, height;
    bool hadOverflow;
};
constexpr int32_t kFlexMeasureCacheSize = 8;

struct FlexNode {
    FlexStyle style;
    FlexLayoutResult layout;          // width and height NaN until the first layout
    FlexNode* parent = nullptr;       // owner in the tree, or null
    std::vector<FlexNode*> children;  // not owned: freeing a node leaves them parentless
    void* context = nullptr;          // the owner's record for this node
    FlexMeasureFunc measure = nullptr;  // only on nodes without children
    bool dirty = true;                // set by style and tree changes
    uint32_t cachePass = 0;           // layout pass the cache entries belong to
    int32_t cacheCount = 0;           // entries made in that pass (the ring wraps)
    FlexMeasureCacheEntry cache[kFlexMeasureCacheSize];
};

// ---- life and tree ----
FlexNode* Flex_NewNode();
// Detaches the node from its parent and its children from it, then frees it.
void Flex_FreeNode(FlexNode* node);
// Inserts child (which has no parent) at index 0 .. child count.
void Flex_InsertChild(FlexNode* parent, FlexNode* child, int32_t index);
void Flex_RemoveChild(FlexNode* parent, FlexNode* child);
void Flex_RemoveAllChildren(FlexNode* parent);
FlexNode* Flex_GetChild(const FlexNode* node, int32_t index);  // null out of range
int32_t Flex_GetChildCount(const FlexNode* node);
void Flex_SetMeasureFunc(FlexNode* node, FlexMeasureFunc measure);
void Flex_MarkDirty(FlexNode* node);

// ---- style edits (each marks the node dirty) ----
// Width, height, basis, margins: unit 3 is auto. Others take points and percent.
void Flex_SetValue(FlexValue* field, float value, int32_t unit);

// ---- resolved style values the getters report ----
float Flex_GetFlexGrow(const FlexNode* node);    // 0 when unset
float Flex_GetFlexShrink(const FlexNode* node);  // 0 when unset
// A style value as game code reads it: NaN value for auto and undefined.
FlexValue Flex_ReportValue(const FlexValue& v);

// Lays the tree of node out in the available width and height (NaN: no bound)
// with the direction given for a root that inherits its own.
void Flex_CalculateLayout(FlexNode* node, float width, float height, int32_t direction);
