// UI layers: named trees of flex panels (FlexPanel.h) whose elements (an
// instance, a sprite, a sequence or a text) are shown on a room layer of the
// UI layer's own. The data package's "UILR" chunk lists the UI layers; at the
// first room start each gets its room layer and is laid out, and every frame's
// draw lays them out again in its view and GUI passes, handing each element
// the box its panel was given.
//
// Boxes and clip rectangles handed to elements are inclusive: a box of width
// w starting at x0 ends at x0 + w - 1. Rectangles handed to Relayout are
// {x0, y0, x1, y1} with the layout size (x1 - x0, y1 - y0).
//
// Main thread only.
#pragma once

#include <stdint.h>

#include <vector>

#include "runner/font/FlexLayout.h"

struct CLayer;
struct RValue;
struct DataPackage_Chunk;
class ZBObjectBase;
class CCode;
class IBuffer;

namespace kw::uilayer {

struct UIRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Where an element is anchored in its box.
enum Origin : int32_t {
    ORIGIN_TOP_LEFT = 0, ORIGIN_TOP_CENTRE, ORIGIN_TOP_RIGHT, ORIGIN_MIDDLE_LEFT, ORIGIN_MIDDLE_CENTRE,
    ORIGIN_MIDDLE_RIGHT, ORIGIN_BOTTOM_LEFT, ORIGIN_BOTTOM_CENTRE, ORIGIN_BOTTOM_RIGHT, ORIGIN_CUSTOM,
};
const char* Origin_Name(int32_t origin);      // "" outside 0 .. 9
int32_t Origin_FromName(const char* name);    // -1 when no name matches

// How an element sits in its panel's box.
struct ElementFlexProperties {
    bool flexVisible = true;      // kept and written back; placing and drawing ignore it
    int32_t flexAnchor = ORIGIN_TOP_LEFT;
    bool flexStretchWidth = false, flexStretchHeight = false;
    bool flexTileHorizontal = false, flexTileVertical = false;
    bool flexStretchKeepAspect = false;
};

// Element descriptions: what the data package or a script struct says.
// Colours hold the blend colour in bits 0-23 (0xBBGGRR) and alpha in 24-31.
struct InstanceDescription {
    int32_t elementOrder = 0;
    int32_t objectIndex = -1;
    int32_t instanceId = -1;          // negative: a new id when the instance is made
    ZBObjectBase* variables = nullptr;  // copied into the instance; kept in the object container
    int32_t preCreateCode = -1;       // code-table indexes, -1 none
    int32_t creationCode = -1;
    float offsetX = 0, offsetY = 0, scaleX = 1, scaleY = 1, imageSpeed = 1, imageIndex = 0;
    uint32_t colour = 0;
    float angle = 0;
    ElementFlexProperties flex;
};
// A sprite or a sequence.
struct GraphicDescription {
    int32_t elementOrder = 0;
    const char* name = nullptr;       // in the data package, or null
    int32_t index = -1;               // sequence or sprite index
    float offsetX = 0, offsetY = 0, scaleX = 1, scaleY = 1;
    uint32_t colour = 0;
    float imageSpeed = 1;
    int32_t speedType = 0;
    float headPosition = 0;           // the sprite's image index
    float angle = 0;
    ElementFlexProperties flex;
};
struct TextDescription {
    int32_t elementOrder = 0;
    const char* name = nullptr;       // in the data package, or null
    float offsetX = 0, offsetY = 0;
    int32_t font = -1;
    float scaleX = 1, scaleY = 1, angle = 0;
    uint32_t colour = 0;
    float originX = 0, originY = 0;
    char* text = nullptr;             // owned
    int32_t alignment = 0;
    float charSpacing = 0, lineSpacing = 0, frameWidth = 0, frameHeight = 0;
    bool wrap = false;
    ElementFlexProperties flex;
};

class UILayerBase {
public:
    virtual ~UILayerBase() = default;
};

// One thing a panel shows; owns its room-layer element once attached.
class UILayerElement {
public:
    virtual ~UILayerElement() = default;
    // Makes the room-layer element on layer; nothing when it has one.
    virtual void AddToLayer(CLayer* layer, bool runEvents) = 0;
    // Natural size for the layout.
    virtual FlexSize Measure(FlexNode* node, float width, float height) = 0;
    // Places the room-layer element in box B, clipped to C when clipping.
    virtual void ApplyLayout(const UIRect& box, const UIRect& clip, bool clipping) = 0;
    // result (released first) := the element's struct.
    virtual void ToStruct(RValue* result) = 0;

    int32_t order = 0;        // place in the room layer's element list
    int32_t elementId = -1;   // its room-layer element, -1 while none
};

class UILayerInstance : public UILayerElement {
public:
    explicit UILayerInstance(const InstanceDescription& d);
    ~UILayerInstance() override;
    void AddToLayer(CLayer* layer, bool runEvents) override;
    FlexSize Measure(FlexNode* node, float width, float height) override;
    void ApplyLayout(const UIRect& box, const UIRect& clip, bool clipping) override;
    void ToStruct(RValue* result) override;

    InstanceDescription desc;
    int32_t createdId = -1;   // the instance it made, -1 before
};

class UILayerSpriteGraphic : public UILayerElement {
public:
    explicit UILayerSpriteGraphic(const GraphicDescription& d);
    ~UILayerSpriteGraphic() override;
    void AddToLayer(CLayer* layer, bool runEvents) override;
    FlexSize Measure(FlexNode* node, float width, float height) override;
    void ApplyLayout(const UIRect& box, const UIRect& clip, bool clipping) override;
    void ToStruct(RValue* result) override;

    GraphicDescription desc;
};

class UILayerSequenceGraphic : public UILayerElement {
public:
    explicit UILayerSequenceGraphic(const GraphicDescription& d);
    ~UILayerSequenceGraphic() override;
    void AddToLayer(CLayer* layer, bool runEvents) override;
    FlexSize Measure(FlexNode* node, float width, float height) override;
    void ApplyLayout(const UIRect& box, const UIRect& clip, bool clipping) override;
    void ToStruct(RValue* result) override;

    GraphicDescription desc;
};

class UILayerTextItem : public UILayerElement {
public:
    explicit UILayerTextItem(const TextDescription& d);  // copies the text
    ~UILayerTextItem() override;
    void AddToLayer(CLayer* layer, bool runEvents) override;
    FlexSize Measure(FlexNode* node, float width, float height) override;
    void ApplyLayout(const UIRect& box, const UIRect& clip, bool clipping) override;
    void ToStruct(RValue* result) override;

    TextDescription desc;
};

// The elements of one node; destroying it destroys them.
class UILayerContainer : public UILayerBase {
public:
    ~UILayerContainer() override;
    virtual bool IsRoot() const = 0;

    // Element structs -> a new panel container over node; null after a
    // reported error (the elements built so far are destroyed).
    static UILayerContainer* BuildFromStructs(FlexNode* node, RValue* array, bool clipContent);
    // Children's containers first (index order), then the own elements.
    void AttachElements(CLayer* layer, bool runEvents);
    int32_t MaxElementOrder() const;     // highest own order, at least 0
    void ShiftElementOrders(int32_t delta);
    void ElementsToArray(RValue* result);
    // Leaf panels (no child with a container) are measured by their elements.
    void PrepareMeasure();
    // Places this node's box and everything under it.
    void ApplyLayout(const UIRect& parentBox, const UIRect& clip, bool clipping);

    std::vector<UILayerElement*> elements;  // owned, in build order
    FlexNode* node = nullptr;
    bool clipContent = false;
};

class UILayerChild : public UILayerBase {};

class UILayerRoot : public UILayerBase {
public:
    virtual void AttachToRoom(int32_t depth) = 0;
    virtual void Relayout(const UIRect& rect, int32_t spaceFlag) = 0;
};

// A style value as stored in the data package.
struct StoredValue {
    float value;
    int32_t unit;
};

// The container style of a node (64 bytes in the data package).
class ContainerFlexProperties {
public:
    void Apply(FlexNode* node) const;

    int32_t alignItems = 0, flexDirection = 0, flexWrap = 0, alignContent = 0;
    float rowGap = 0, columnGap = 0;
    StoredValue paddingLeft{0, 0}, paddingRight{0, 0}, paddingTop{0, 0}, paddingBottom{0, 0};
    int32_t justifyContent = 0, direction = 0;
};

// The panel style of a flex-panel record.
struct PanelStyle {
    StoredValue width{0, 0}, height{0, 0}, minWidth{0, 0}, minHeight{0, 0}, maxWidth{0, 0}, maxHeight{0, 0};
    StoredValue left{0, 0}, right{0, 0}, top{0, 0}, bottom{0, 0};
    bool clipContent = false;
    int32_t positionType = 0, alignSelf = 0;
    StoredValue marginLeft{0, 0}, marginRight{0, 0}, marginTop{0, 0}, marginBottom{0, 0};
    float flexGrow = 0, flexShrink = 0;
    ContainerFlexProperties container;
};

class UILayerFlexPanel : public UILayerChild, public UILayerContainer {
public:
    bool IsRoot() const override { return false; }
    PanelStyle style;  // as read from the package; zero for panels built from structs
};

class UILayer : public UILayerRoot, public UILayerContainer, public ContainerFlexProperties {
public:
    UILayer();
    ~UILayer() override;
    bool IsRoot() const override { return true; }
    void AttachToRoom(int32_t depth) override;
    // Lays the tree out in rect when the room layer is visible and of that
    // space, and places every element.
    void Relayout(const UIRect& rect, int32_t spaceFlag) override;
    int32_t GetRootPanelId() const;

    char* name = nullptr;       // owned
    int32_t space = 1;          // 1 GUI, 2 view, other: room
    bool visible = true;
    CLayer* layer = nullptr;    // its room layer; null until attached
    float x = 0, y = 0;         // offsets, set by layer_x and layer_y
    int32_t layoutCount = 0;    // layouts done, for diagnostics
};

}  // namespace kw::uilayer

using kw::uilayer::UILayer;
using UILayerArea = kw::uilayer::UIRect;

// ---- the UI-layer list ----

// The "UILR" chunk reader; false only for a chunk that does not hold
// together (records or strings outside it), reported on the console.
bool UILayer_ReadChunk(const DataPackage_Chunk& chunk);
// Attaches every UI layer to the current room and lays it out; once per run.
void UILayers_AttachAll();
void UILayers_RelayoutAll(const UILayerArea& rect, int32_t spaceFlag);
UILayer* UILayer_FindByLayer(const CLayer* layer);
UILayer* UILayer_FindByName(const char* name);
// {0, 0, w, h} of view space: the first visible view, else the room.
UILayerArea UILayer_GetViewArea();
// The visible GUI rectangle: the window's extent in GUI coordinates.
UILayerArea UILayer_GetGuiArea();
// Lays out the UI layer of a room layer as its space asks.
void UILayer_RelayoutForLayer(UILayer* ui);
// The debugger's listing of the creation codes of the chunk's instance
// elements: a u32 count, then per instance element with an instance id and
// creation code: u32 code index, u64 bytecode address (0 for compiled code),
// its name as a text (u32 length with the zero, the bytes, the zero) from
// entry firstName + n of the debug-symbol file's instance name table
// ("<null>" without one) and u32 instance id. Without a chunk: a single u32 0.
void UILayer_WriteDebugData(IBuffer* buffer, int32_t firstNumber);
// Shutdown and a new package: every UI layer and flex-panel node goes.
void UILayer_Clear();
