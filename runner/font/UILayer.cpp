// The UI-layer list: reading the "UILR" chunk, attaching the UI layers to
// the room at the first room start, and laying them out.
//
// The chunk comes from outside the program: every record, name and text
// position is checked against the package before it is read, every record is
// read at most once (a record named twice, or naming itself, is skipped), and
// a tree deeper than kMaxRecordDepth is cut off.
#include "runner/font/UILayer.h"

#include <string.h>

#include <unordered_set>
#include <vector>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/PackageRead.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_Text.h"
#include "runner/font/FlexPanel.h"
#include "runner/gfx/Camera.h"
#include "runner/io/Buffer.h"
#include "runner/room/Room.h"
#include "runner/room/Room_Draw.h"
#include "runner/room/Room_Gui.h"
#include "runner/run/DebugSymbols.h"
#include "runner/run/Window.h"
#include "runner/sprite/Surface.h"

using namespace kw::uilayer;

namespace {

std::vector<UILayer*> g_uiLayers;
bool g_attached = false;  // the first room start has attached them
// The chunk as loaded, for the debugger's listing; data is null without one.
DataPackage_Chunk g_chunk{};

// Record kinds of the chunk.
constexpr uint32_t kRecordUILayer = 0;
constexpr uint32_t kRecordPanel = 1;
constexpr uint32_t kRecordInstance = 3;
constexpr uint32_t kRecordSequence = 4;
constexpr uint32_t kRecordSprite = 5;
constexpr uint32_t kRecordText = 6;
// Elements of a UI layer are numbered from here in steps of this.
constexpr int32_t kElementOrderStep = 10;
// Deeper panel trees are refused: no UI needs them, and a record that names
// itself as its child would otherwise recurse without end.
constexpr int32_t kMaxRecordDepth = 64;

int32_t g_elementCounter = kElementOrderStep;

// Bounds-checked reads of the chunk's records.
struct Reader {
    const DataPackage_Chunk& chunk;
    std::unordered_set<uint32_t>* seen;  // records met so far in this chunk
    bool ok = true;

    // False, reported, for a record met before.
    bool FirstVisit(uint32_t record) {
        if (seen->insert(record).second) return true;
        Console_Printf("UILR chunk: the record at offset %u is named twice; skipped\n", record);
        return false;
    }

    uint32_t U32(uint32_t pos) {
        uint32_t v = 0;
        if (!DataPackage_ReadU32(chunk.data, chunk.size, pos, &v)) Fail(pos);
        return v;
    }
    int32_t I32(uint32_t pos) { return int32_t(U32(pos)); }
    float F32(uint32_t pos) {
        const uint32_t bits = U32(pos);
        float f;
        memcpy(&f, &bits, sizeof f);
        return f;
    }
    bool Flag(uint32_t pos) { return U32(pos) != 0; }
    // A text at the position held at pos; null for 0 (and for a bad one, reported).
    const char* Text(uint32_t pos) {
        const uint32_t at = U32(pos);
        if (at == 0) return nullptr;
        const char* text = DataPackage_TextAt(chunk.data, chunk.size, at);
        if (text == nullptr) Fail(at);
        return text;
    }
    StoredValue Value(uint32_t pos) { return StoredValue{F32(pos), I32(pos + 4)}; }
    void Fail(uint32_t pos) {
        if (ok) Console_Printf("UILR chunk: a record reaches outside the package (offset %u)\n", pos);
        ok = false;
    }
};

ContainerFlexProperties ReadContainer(Reader& r, uint32_t at) {
    ContainerFlexProperties p;
    p.alignItems = r.I32(at);
    p.flexDirection = r.I32(at + 4);
    p.flexWrap = r.I32(at + 8);
    p.alignContent = r.I32(at + 12);
    p.rowGap = r.F32(at + 16);
    p.columnGap = r.F32(at + 20);
    p.paddingLeft = r.Value(at + 24);
    p.paddingRight = r.Value(at + 32);
    p.paddingTop = r.Value(at + 40);
    p.paddingBottom = r.Value(at + 48);
    p.justifyContent = r.I32(at + 56);
    p.direction = r.I32(at + 60);
    return p;
}

ElementFlexProperties ReadFlex(Reader& r, uint32_t at) {
    ElementFlexProperties f;
    f.flexVisible = r.Flag(at);
    f.flexAnchor = r.I32(at + 4);
    f.flexStretchWidth = r.Flag(at + 8);
    f.flexStretchHeight = r.Flag(at + 12);
    f.flexTileHorizontal = r.Flag(at + 16);
    f.flexTileVertical = r.Flag(at + 20);
    f.flexStretchKeepAspect = r.Flag(at + 24);
    return f;
}

// Registers an instance record's code id with the code table and writes the
// index back into the loaded package.
int32_t RegisterCode(Reader& r, uint32_t pos) {
    const int32_t id = r.I32(pos);
    if (!r.ok) return -1;
    // The layer's own entry runs what the package's entry of that id runs.
    const int32_t index = id == -1 ? Code_Add(-1, 0) : Code_AddSameAs(id);
    const uint32_t stored = uint32_t(index);
    memcpy(r.chunk.data + pos, &stored, sizeof stored);
    return index;
}

int32_t NextOrder() {
    const int32_t order = g_elementCounter;
    g_elementCounter += kElementOrderStep;
    return order;
}

UILayerElement* ReadElement(Reader& r, uint32_t kind, uint32_t at) {
    switch (kind) {
        case kRecordInstance: {
            InstanceDescription d;
            d.offsetX = float(r.I32(at + 12));
            d.offsetY = float(r.I32(at + 16));
            d.objectIndex = r.I32(at + 20);
            d.instanceId = r.I32(at + 24);
            d.creationCode = RegisterCode(r, at + 28);
            d.scaleX = r.F32(at + 32);
            d.scaleY = r.F32(at + 36);
            d.imageSpeed = r.F32(at + 40);
            d.imageIndex = float(r.I32(at + 44));
            d.colour = r.U32(at + 48);
            d.angle = r.F32(at + 52);
            d.preCreateCode = RegisterCode(r, at + 56);
            d.flex = ReadFlex(r, at + 60);
            if (!r.ok) return nullptr;
            d.elementOrder = NextOrder();
            return new UILayerInstance(d);
        }
        case kRecordSequence:
        case kRecordSprite: {
            GraphicDescription d;
            d.name = r.Text(at + 12);
            d.index = r.I32(at + 16);
            d.offsetX = float(r.I32(at + 20));
            d.offsetY = float(r.I32(at + 24));
            d.scaleX = r.F32(at + 28);
            d.scaleY = r.F32(at + 32);
            d.colour = r.U32(at + 36);
            d.imageSpeed = r.F32(at + 40);
            d.speedType = r.I32(at + 44);
            d.headPosition = r.F32(at + 48);
            d.angle = r.F32(at + 52);
            d.flex = ReadFlex(r, at + 56);
            if (!r.ok) return nullptr;
            d.elementOrder = NextOrder();
            if (kind == kRecordSprite) return new UILayerSpriteGraphic(d);
            return new UILayerSequenceGraphic(d);
        }
        default: {
            TextDescription d;
            d.name = r.Text(at + 12);
            d.offsetX = float(r.I32(at + 16));
            d.offsetY = float(r.I32(at + 20));
            d.font = r.I32(at + 24);
            d.scaleX = r.F32(at + 28);
            d.scaleY = r.F32(at + 32);
            d.angle = r.F32(at + 36);
            d.colour = r.U32(at + 40);
            d.originX = r.F32(at + 44);
            d.originY = r.F32(at + 48);
            const char* text = r.Text(at + 52);
            d.alignment = r.I32(at + 56);
            d.charSpacing = r.F32(at + 60);
            d.lineSpacing = r.F32(at + 64);
            d.frameWidth = r.F32(at + 68);
            d.frameHeight = r.F32(at + 72);
            d.wrap = r.Flag(at + 76);
            d.flex = ReadFlex(r, at + 80);
            if (!r.ok) return nullptr;
            d.text = const_cast<char*>(text != nullptr ? text : "");
            d.elementOrder = NextOrder();
            return new UILayerTextItem(d);  // copies the text
        }
    }
}

void ApplyStored(FlexValue* field, const StoredValue& v, bool autoForm) {
    if (v.unit == FLEX_UNIT_POINT || v.unit == FLEX_UNIT_PERCENT) Flex_SetValue(field, v.value, v.unit);
    else if (v.unit == FLEX_UNIT_AUTO && autoForm) Flex_SetValue(field, 0, FLEX_UNIT_AUTO);
}

void ReadChildren(Reader& r, UILayerContainer* container, uint32_t record, int32_t depth);

void ReadPanel(Reader& r, UILayerContainer* parent, uint32_t record, int32_t depth) {
    const uint32_t data = r.U32(record + 4);
    if (!r.ok) return;
    auto* panel = new UILayerFlexPanel();
    FlexNode* node = FlexPanel_CreateNode(panel);
    if (node == nullptr) {
        delete panel;
        return;
    }
    panel->node = node;
    Flex_InsertChild(parent->node, node, Flex_GetChildCount(parent->node));
    ReadChildren(r, panel, record, depth + 1);
    PanelStyle& s = panel->style;
    s.container = ReadContainer(r, data + 136);
    s.container.Apply(node);
    if (const char* name = r.Text(data)) FlexPanel_SetName(node, name);
    s.width = r.Value(data + 4);
    s.height = r.Value(data + 12);
    s.minWidth = r.Value(data + 20);
    s.minHeight = r.Value(data + 28);
    s.maxWidth = r.Value(data + 36);
    s.maxHeight = r.Value(data + 44);
    s.left = r.Value(data + 52);
    s.right = r.Value(data + 60);
    s.top = r.Value(data + 68);
    s.bottom = r.Value(data + 76);
    s.clipContent = r.Flag(data + 84);
    s.positionType = r.I32(data + 88);
    s.alignSelf = r.I32(data + 92);
    s.marginLeft = r.Value(data + 96);
    s.marginRight = r.Value(data + 104);
    s.marginTop = r.Value(data + 112);
    s.marginBottom = r.Value(data + 120);
    s.flexGrow = r.F32(data + 128);
    s.flexShrink = r.F32(data + 132);
    if (!r.ok) return;
    FlexStyle& st = node->style;
    ApplyStored(&st.width, s.width, true);
    ApplyStored(&st.height, s.height, true);
    ApplyStored(&st.minWidth, s.minWidth, false);
    ApplyStored(&st.minHeight, s.minHeight, false);
    ApplyStored(&st.maxWidth, s.maxWidth, false);
    ApplyStored(&st.maxHeight, s.maxHeight, false);
    ApplyStored(&st.position[FLEX_EDGE_LEFT], s.left, false);
    ApplyStored(&st.position[FLEX_EDGE_RIGHT], s.right, false);
    ApplyStored(&st.position[FLEX_EDGE_TOP], s.top, false);
    ApplyStored(&st.position[FLEX_EDGE_BOTTOM], s.bottom, false);
    panel->clipContent = s.clipContent;
    st.positionType = s.positionType;
    st.alignSelf = s.alignSelf;
    ApplyStored(&st.margin[FLEX_EDGE_LEFT], s.marginLeft, true);
    ApplyStored(&st.margin[FLEX_EDGE_RIGHT], s.marginRight, true);
    ApplyStored(&st.margin[FLEX_EDGE_TOP], s.marginTop, true);
    ApplyStored(&st.margin[FLEX_EDGE_BOTTOM], s.marginBottom, true);
    st.flexGrow = s.flexGrow;
    st.flexShrink = s.flexShrink;
    Flex_MarkDirty(node);
}

void ReadChildren(Reader& r, UILayerContainer* container, uint32_t record, int32_t depth) {
    if (depth > kMaxRecordDepth) {
        Console_Printf("UILR chunk: panels nested deeper than %d are skipped\n", kMaxRecordDepth);
        return;
    }
    const uint32_t count = r.U32(record + 8);
    for (uint32_t i = 0; r.ok && i < count; ++i) {
        const uint32_t child = r.U32(record + 12 + 4 * i);
        if (!r.ok) return;
        if (child == 0 || !r.FirstVisit(child)) continue;
        const uint32_t kind = r.U32(child);
        if (!r.ok) return;
        if (kind == kRecordPanel) {
            ReadPanel(r, container, child, depth);
        } else if (kind >= kRecordInstance && kind <= kRecordText) {
            if (UILayerElement* e = ReadElement(r, kind, child)) container->elements.push_back(e);
        } else {
            Console_Printf("Unexpected node type %d in UILR chunk\n", int32_t(kind));
        }
    }
}

UILayer* ReadUILayer(Reader& r, uint32_t record) {
    const uint32_t data = r.U32(record + 4);
    const char* name = r.Text(data);
    const int32_t space = r.I32(data + 4);
    const bool visible = r.Flag(data + 8);
    const ContainerFlexProperties props = ReadContainer(r, data + 12);
    if (!r.ok) return nullptr;
    if (name == nullptr) name = "";
    if (space == 0) {
        Console_Printf("UILR chunk: UI layer '%s' has no space; it is skipped\n", name);
        return nullptr;
    }
    auto* ui = new UILayer();
    ReadChildren(r, ui, record, 1);
    static_cast<ContainerFlexProperties&>(*ui) = props;
    props.Apply(ui->node);
    ui->name = String_Duplicate(name);
    FlexPanel_SetName(ui->node, name);
    ui->space = space;
    ui->visible = visible;
    return ui;
}

// Calls visit(reader, record) for each UI-layer record of the chunk, each
// read on its own so that a bad one does not stop the others.
template <typename Visit>
void ForEachLayerRecord(const DataPackage_Chunk& chunk, std::unordered_set<uint32_t>* seen, Visit visit) {
    Reader r{chunk, seen};
    const uint32_t count = r.U32(chunk.bodyOffset);
    for (uint32_t i = 0; r.ok && i < count; ++i) {
        const uint32_t record = r.U32(chunk.bodyOffset + 4 + 4 * i);
        if (!r.ok || record == 0) continue;
        Reader one{chunk, seen};
        if (!one.FirstVisit(record)) continue;
        const uint32_t kind = one.U32(record);
        if (one.ok && kind == kRecordUILayer) visit(one, record);
    }
}

void WriteU32(IBuffer* buffer, uint32_t v) {
    RValue value;
    Value_InitReal(&value, double(v));
    buffer->Write(eBuffer_U32, &value);
}

// A text as the debugger reads it: u32 length counting the terminating zero,
// then the bytes and the zero. A missing name is "<null>".
void WriteText(IBuffer* buffer, const char* text) {
    if (text == nullptr) text = "<null>";
    WriteU32(buffer, uint32_t(strlen(text) + 1));
    buffer->WriteString(text);
}

// One record of the listing: instance elements with an instance id and
// creation code; panels list their children. *count numbers the entries, so
// the entry's name is entry firstName + *count of the debug-symbol file's
// instance name table. The entries are those of the debugger's UICC section,
// which the debugger reads as it reads the room's placed instances: each names
// the instance by its instance id (not its object index), and a name the
// table lacks is the text "<null>".
void WriteNodeDebugData(Reader& r, uint32_t record, IBuffer* buffer, uint32_t* count, int32_t firstName,
                        int32_t depth) {
    const uint32_t kind = r.U32(record);
    if (!r.ok) return;
    if (kind == kRecordPanel) {
        if (depth > kMaxRecordDepth) return;
        const uint32_t children = r.U32(record + 8);
        for (uint32_t i = 0; r.ok && i < children; ++i) {
            const uint32_t child = r.U32(record + 12 + 4 * i);
            if (r.ok && child != 0 && r.FirstVisit(child)) {
                WriteNodeDebugData(r, child, buffer, count, firstName, depth + 1);
            }
        }
    } else if (kind == kRecordInstance) {
        const int32_t instanceId = r.I32(record + 24);
        const CCode* code = Code_GetByIndex(r.I32(record + 28));
        if (!r.ok || instanceId < 0 || code == nullptr || code->index == -1) return;
        WriteU32(buffer, uint32_t(code->index));
        // The address of the bytecode bytes; compiled code has none (0).
        RValue address;
        Value_InitInt64(&address, code->bytecode != nullptr
                                      ? int64_t(reinterpret_cast<uintptr_t>(code->bytecode->code))
                                      : 0);
        buffer->Write(eBuffer_U64, &address);
        const int64_t nameIndex = int64_t(firstName) + *count;
        WriteText(buffer, nameIndex >= 0 && nameIndex <= INT32_MAX ? DebugSymbols_InstanceName(uint32_t(nameIndex))
                                                                  : nullptr);
        WriteU32(buffer, uint32_t(instanceId));
        ++*count;
    } else {
        // The listing knows containers and instances only: every other node
        // (sequence, sprite and text elements too) is told and skipped.
        Console_Printf("WriteUILayerNodeDebugData: Unexpected node type %d\n", int32_t(kind));
    }
}

}  // namespace

namespace kw::uilayer {

void ContainerFlexProperties::Apply(FlexNode* node) const {
    if (node == nullptr) return;
    FlexStyle& s = node->style;
    s.alignItems = alignItems;
    s.flexDirection = flexDirection;
    s.flexWrap = flexWrap;
    s.alignContent = alignContent;
    s.gap[FLEX_GUTTER_ROW] = rowGap;
    s.gap[FLEX_GUTTER_COLUMN] = columnGap;
    ApplyStored(&s.padding[FLEX_EDGE_LEFT], paddingLeft, false);
    ApplyStored(&s.padding[FLEX_EDGE_RIGHT], paddingRight, false);
    ApplyStored(&s.padding[FLEX_EDGE_TOP], paddingTop, false);
    ApplyStored(&s.padding[FLEX_EDGE_BOTTOM], paddingBottom, false);
    s.justifyContent = justifyContent;
    s.direction = direction;
    Flex_MarkDirty(node);
}

UILayer::UILayer() { node = FlexPanel_CreateNode(this); }

UILayer::~UILayer() {
    // The node tree stays; its root no longer has this container.
    if (FlexPanelNode* c = FlexPanel_Context(node)) c->container = nullptr;
    Memory_Free(name, 0);
}

int32_t UILayer::GetRootPanelId() const { return FlexPanel_GetNodeId(node); }

void UILayer::AttachToRoom(int32_t depth) {
    if (CurrentRoom == nullptr) return;
    const int32_t flags = space == 1 ? LAYER_SPACE_GUI : space == 2 ? LAYER_SPACE_VIEWPORT : LAYER_SPACE_ROOM;
    layer = CurrentRoom->CreateLayer(depth, name, flags);
    if (layer == nullptr) return;
    layer->visible = visible ? 1 : 0;
    AttachElements(layer, false);
}

void UILayer::Relayout(const UIRect& rect, int32_t spaceFlag) {
    if (layer == nullptr || layer->visible == 0 || layer->space != spaceFlag || node == nullptr) return;
    PrepareMeasure();
    Flex_CalculateLayout(node, rect.x1 - rect.x0, rect.y1 - rect.y0, direction);
    const UIRect box{rect.x0 + x, rect.y0 + y, rect.x1 + x, rect.y1 + y};
    ApplyLayout(box, box, false);
    ++layoutCount;
}

}  // namespace kw::uilayer

bool UILayer_ReadChunk(const DataPackage_Chunk& chunk) {
    g_chunk = chunk;
    std::unordered_set<uint32_t> seen;
    ForEachLayerRecord(chunk, &seen, [](Reader& r, uint32_t record) {
        if (UILayer* ui = ReadUILayer(r, record)) g_uiLayers.push_back(ui);
        g_elementCounter = kElementOrderStep;
    });
    g_elementCounter = kElementOrderStep;
    return true;
}

void UILayer_WriteDebugData(IBuffer* buffer, int32_t firstName) {
    if (buffer == nullptr) return;
    const int32_t at = buffer->position;
    WriteU32(buffer, 0);
    if (g_chunk.data == nullptr) return;
    uint32_t count = 0;
    std::unordered_set<uint32_t> seen;
    ForEachLayerRecord(g_chunk, &seen, [&](Reader& r, uint32_t record) {
        const uint32_t children = r.U32(record + 8);
        for (uint32_t c = 0; r.ok && c < children; ++c) {
            const uint32_t child = r.U32(record + 12 + 4 * c);
            if (r.ok && child != 0 && r.FirstVisit(child)) WriteNodeDebugData(r, child, buffer, &count, firstName, 1);
        }
    });
    const int32_t end = buffer->position;
    buffer->position = at;
    WriteU32(buffer, count);
    buffer->position = end;
}

void UILayers_AttachAll() {
    if (g_attached || CurrentRoom == nullptr) return;
    g_attached = true;
    const UILayerArea gui = UILayer_GetGuiArea();
    const UILayerArea view = UILayer_GetViewArea();
    int32_t depth = 1;
    for (UILayer* ui : g_uiLayers) {
        ui->AttachToRoom(depth++);
        if (ui->space == 1) ui->Relayout(gui, LAYER_SPACE_GUI);
        else if (ui->space == 2) ui->Relayout(view, LAYER_SPACE_VIEWPORT);
    }
}

void UILayers_RelayoutAll(const UILayerArea& rect, int32_t spaceFlag) {
    for (UILayer* ui : g_uiLayers) ui->Relayout(rect, spaceFlag);
}

UILayer* UILayer_FindByLayer(const CLayer* layer) {
    if (layer == nullptr) return nullptr;
    for (UILayer* ui : g_uiLayers) {
        if (ui->layer == layer) return ui;
    }
    return nullptr;
}

UILayer* UILayer_FindByName(const char* name) {
    if (name == nullptr) return nullptr;
    for (UILayer* ui : g_uiLayers) {
        if (strcmp(ui->name, name) == 0) return ui;
    }
    return nullptr;
}

UILayerArea UILayer_GetViewArea() {
    UILayerArea a;
    CRoom* room = CurrentRoom;
    if (room == nullptr) return a;
    a.x1 = float(room->width);
    a.y1 = float(room->height);
    if (!room->viewsEnabled) return a;
    for (const CRoomView* v : room->views) {
        if (!v->visible) continue;
        if (const CCamera* cam = Camera_Get(v->cameraId)) {
            a.x1 = cam->viewWidth;
            a.y1 = cam->viewHeight;
        } else if (v->surfaceId != -1 && Surface_Exists(v->surfaceId)) {
            a.x1 = float(Surface_GetWidth(v->surfaceId));
            a.y1 = float(Surface_GetHeight(v->surfaceId));
        } else {
            a.x1 = float(v->wport);
            a.y1 = float(v->hport);
        }
        break;
    }
    return a;
}

UILayerArea UILayer_GetGuiArea() {
    const int32_t w = Window_GetClientWidth();
    const int32_t h = Window_GetClientHeight();
    const DrawRegion r = Gui_VisibleRegion(Gui_ComputeTransform(w, h), w, h);
    return UILayerArea{r.x0, r.y0, r.x1, r.y1};
}

void UILayer_RelayoutForLayer(UILayer* ui) {
    if (ui == nullptr || ui->layer == nullptr) return;
    if (ui->layer->space == LAYER_SPACE_GUI) ui->Relayout(UILayer_GetGuiArea(), LAYER_SPACE_GUI);
    else ui->Relayout(UILayer_GetViewArea(), LAYER_SPACE_VIEWPORT);
}

void UILayer_Clear() {
    for (UILayer* ui : g_uiLayers) delete ui;
    g_uiLayers.clear();
    g_attached = false;
    g_elementCounter = kElementOrderStep;
    g_chunk = DataPackage_Chunk{};
    FlexPanel_Reset();
}
