// Element containers: building them from element structs, attaching their
// elements to a room layer, measuring leaf panels by their elements and the
// placing pass that turns layout boxes into element positions and clips.
#include <float.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <string>

#include "runner/base/HashMap.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Code_Variable.h"
#include "runner/font/FlexPanel.h"
#include "runner/font/Font.h"
#include "runner/font/UILayer.h"
#include "runner/font/UILayer_Internal.h"
#include "runner/object/Instance_Copy.h"
#include "runner/object/Object_Class.h"
#include "runner/sequence/Sequence.h"
#include "runner/sprite/Sprite.h"

using namespace kw::uilayer;

// ---- shared helpers ----

ZBObjectBase* UILayer_NewStruct() {
    ZBObjectBase* s = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Struct_SetupPlain(s);
    return s;
}

std::vector<int32_t> UILayer_MemberIds(ZBObjectBase* object) {
    std::vector<int32_t> ids;
    VarHashMap* map = object != nullptr ? object->varMap : nullptr;
    if (map == nullptr) return ids;
    for (int32_t i = 0; i < map->capacity; ++i) {
        if (map->IsUsed(i)) ids.push_back(map->entries[i].key);
    }
    return ids;
}

bool UILayer_ErrorSince(int mark) { return Error_ReportCount() != mark; }

namespace {

// Reads the members of one element struct, noting every key it looks up.
class ElementReader {
public:
    explicit ElementReader(ZBObjectBase* object) : object_(object), mark_(Error_ReportCount()) {}

    RValue* Find(const char* key) {
        const int32_t id = Variable_FindMemberId(nullptr, key);
        RValue* v = id >= 0 ? object_->FindVarById(id) : nullptr;
        if (v != nullptr) known_.push_back(id);
        return v;
    }
    int32_t Int(const char* key, int32_t fallback) {
        RValue* v = Find(key);
        return v != nullptr ? Arg_GetInt32(v, 0) : fallback;
    }
    float Real(const char* key, float fallback) {
        RValue* v = Find(key);
        return v != nullptr ? float(Arg_GetReal(v, 0)) : fallback;
    }
    bool Bool(const char* key, bool fallback) {
        RValue* v = Find(key);
        return v != nullptr ? Arg_GetBool(v, 0) : fallback;
    }
    const char* Text(const char* key) {
        RValue* v = Find(key);
        if (v == nullptr) {
            Missing(key);
            return nullptr;
        }
        return Arg_GetString(v, 0);
    }
    int32_t Ref(const char* key, uint32_t type, int32_t limit) {
        RValue* v = Find(key);
        if (v == nullptr) {
            Missing(key);
            return -1;
        }
        return Arg_GetRef(v, 0, type, limit, nullptr, false, false);
    }
    int32_t RefChecked(const char* key, uint32_t type, RefValidator check) {
        RValue* v = Find(key);
        if (v == nullptr) {
            Missing(key);
            return -1;
        }
        return Arg_GetRefChecked(v, 0, type, check, false, false);
    }
    bool Failed() const { return failed_ || UILayer_ErrorSince(mark_); }
    // Every member no lookup asked for is an error.
    bool CheckAllKnown() {
        for (int32_t id : UILayer_MemberIds(object_)) {
            if (std::find(known_.begin(), known_.end(), id) != known_.end()) continue;
            Error_ReportRuntime("Unknown property '%s' in flexpanel element data", Variable_GetName(id));
            return false;
        }
        return true;
    }
    ElementFlexProperties Flex() {
        ElementFlexProperties f;
        f.flexVisible = Bool("flexVisible", true);
        if (RValue* v = Find("flexAnchor")) {
            const char* name = Arg_GetString(v, 0);
            f.flexAnchor = Origin_FromName(name);
            if (f.flexAnchor < 0) {
                Error_ReportRuntime("Invalid enum constant '%s' in flexpanel struct", name);
                failed_ = true;
                f.flexAnchor = 0;
            }
        }
        f.flexStretchWidth = Bool("flexStretchWidth", false);
        f.flexStretchHeight = Bool("flexStretchHeight", false);
        f.flexTileHorizontal = Bool("flexTileHorizontal", false);
        f.flexTileVertical = Bool("flexTileVertical", false);
        f.flexStretchKeepAspect = Bool("flexStretchKeepAspect", false);
        return f;
    }

private:
    void Missing(const char* key) {
        Error_ReportRuntime("Required key '%s' missing in flexpanel struct", key);
        failed_ = true;
    }

    ZBObjectBase* object_;
    int mark_;
    bool failed_ = false;
    std::vector<int32_t> known_;
};

// One element from its struct; null after a reported error.
UILayerElement* ElementFromStruct(ZBObjectBase* object) {
    ElementReader r(object);
    const char* typeText = r.Text("type");
    if (typeText == nullptr || r.Failed()) return nullptr;
    std::string type = typeText;
    if (type != "Instance" && type != "Sequence" && type != "Sprite" && type != "Text") {
        Error_ReportRuntime("Unknown layer element type '%s' in flexpanel element data", type.c_str());
        return nullptr;
    }
    const ElementFlexProperties flex = r.Flex();
    const int32_t order = r.Int("elementOrder", 0);
    r.Find("elementId");
    UILayerElement* element = nullptr;
    if (type == "Instance") {
        InstanceDescription d;
        d.objectIndex = r.RefChecked("instanceObjectIndex", REF_OBJECT, Object_Exists);
        r.Find("instanceId");
        if (RValue* v = r.Find("instanceVariables")) {
            if (Value_Kind(v) == VALUE_OBJECT && v->obj != nullptr) {
                d.variables = UILayer_NewStruct();
                ZBObjectBase_CopyVarMap(d.variables, v->obj, true);
            }
        }
        d.offsetX = r.Real("instanceOffsetX", 0);
        d.offsetY = r.Real("instanceOffsetY", 0);
        d.scaleX = r.Real("instanceScaleX", 1);
        d.scaleY = r.Real("instanceScaleY", 1);
        d.imageSpeed = r.Real("instanceImageSpeed", 1);
        d.imageIndex = r.Real("instanceImageIndex", 1);
        d.colour = uint32_t(r.Int("instanceColour", 0));
        d.angle = r.Real("instanceAngle", 0);
        d.elementOrder = order;
        d.flex = flex;
        if (!r.Failed()) element = new UILayerInstance(d);
    } else if (type == "Text") {
        TextDescription d;
        d.font = r.RefChecked("textFontIndex", REF_FONT, Font_Exists);
        d.offsetX = r.Real("textOffsetX", 0);
        d.offsetY = r.Real("textOffsetY", 0);
        d.angle = r.Real("textAngle", 0);
        d.originX = r.Real("textOriginX", 0);
        d.originY = r.Real("textOriginY", 0);
        d.charSpacing = r.Real("textCharacterSpacing", 0);
        d.lineSpacing = r.Real("textLineSpacing", 0);
        d.frameWidth = r.Real("textFrameWidth", 0);
        d.frameHeight = r.Real("textFrameHeight", 0);
        d.scaleX = r.Real("textScaleX", 1);
        d.scaleY = r.Real("textScaleY", 1);
        d.colour = uint32_t(r.Int("textColour", 0));
        d.alignment = r.Int("textAlignment", 0);
        const char* text = r.Text("textText");
        d.wrap = r.Bool("textWrap", false);
        d.elementOrder = order;
        d.flex = flex;
        if (!r.Failed()) {
            d.text = const_cast<char*>(text);
            element = new UILayerTextItem(d);  // copies the text
        }
    } else {
        const bool sprite = type == "Sprite";
        const char* k = sprite ? "sprite" : "sequence";
        auto key = [&](const char* suffix) { return std::string(k) + suffix; };
        GraphicDescription d;
        d.index = sprite ? r.Ref("spriteIndex", REF_SPRITE, Sprite_TableSize())
                         : r.Ref("sequenceIndex", REF_SEQUENCE, SequenceManager::Capacity());
        d.offsetX = r.Real(key("OffsetX").c_str(), 0);
        d.offsetY = r.Real(key("OffsetY").c_str(), 0);
        d.headPosition = r.Real(sprite ? "spriteImageIndex" : "sequenceHeadPosition", 0);
        d.angle = r.Real(key("Angle").c_str(), 0);
        d.scaleX = r.Real(key("ScaleX").c_str(), 1);
        d.scaleY = r.Real(key("ScaleY").c_str(), 1);
        d.imageSpeed = r.Real(key("ImageSpeed").c_str(), 1);
        d.colour = uint32_t(r.Int(key("Colour").c_str(), 0));
        d.speedType = r.Int(key("SpeedType").c_str(), 0);
        d.elementOrder = order;
        d.flex = flex;
        if (!r.Failed()) {
            if (sprite) element = new UILayerSpriteGraphic(d);
            else element = new UILayerSequenceGraphic(d);
        }
    }
    if (element == nullptr) return nullptr;
    // The unknown-member report may throw: the element goes with it.
    std::unique_ptr<UILayerElement> built(element);
    if (!r.CheckAllKnown()) return nullptr;
    return built.release();
}

// The measure function of leaf panels: the largest natural size among the
// panel's elements, within the bounds the layout gives.
FlexSize FlexPanel_Measure(FlexNode* node, float w, int32_t wm, float h, int32_t hm) {
    const float passW = wm == FLEX_MEASURE_UNDEFINED ? kFlexUndefined : w;
    const float passH = hm == FLEX_MEASURE_UNDEFINED ? FLT_MAX : h;
    float rw = 0, rh = 0;
    if (UILayerContainer* c = FlexPanel_GetContainer(node)) {
        for (UILayerElement* e : c->elements) {
            const FlexSize s = e->Measure(node, passW, passH);
            rw = std::max(rw, s.width);
            rh = std::max(rh, s.height);
        }
    }
    if (wm == FLEX_MEASURE_EXACTLY) rw = w;
    else if (wm == FLEX_MEASURE_AT_MOST) rw = std::min(w, rw);
    if (hm == FLEX_MEASURE_EXACTLY) rh = h;
    else if (hm == FLEX_MEASURE_AT_MOST) rh = std::min(h, rh);
    return FlexSize{rw, rh};
}

}  // namespace

namespace kw::uilayer {

UILayerContainer::~UILayerContainer() {
    for (UILayerElement* e : elements) delete e;
    elements.clear();
}

// A report during play throws out of the build: the unfinished panel, and
// with it every element built so far, is owned here until it is returned.
UILayerContainer* UILayerContainer::BuildFromStructs(FlexNode* node, RValue* array, bool clipContent) {
    std::unique_ptr<UILayerFlexPanel> panel(new UILayerFlexPanel());
    panel->node = node;
    panel->clipContent = clipContent;
    ArrayData* list = Value_Kind(array) == VALUE_ARRAY ? array->arr : nullptr;
    const int32_t count = list != nullptr ? list->length : 0;
    for (int32_t i = 0; i < count; ++i) {
        const RValue* entry = &array->arr->elements[i];
        if (Value_Kind(entry) != VALUE_OBJECT || entry->obj == nullptr || entry->obj->kind != OBJECT_KIND_STRUCT) {
            Error_ReportRuntime("flexpanel element data entry %d is not a struct", i);
            return nullptr;
        }
        ZBObjectBase* object = entry->obj;
        RootHold hold(object);
        UILayerElement* element = ElementFromStruct(object);
        if (element == nullptr) return nullptr;
        panel->elements.push_back(element);
    }
    return panel.release();
}

void UILayerContainer::AttachElements(CLayer* layer, bool runEvents) {
    if (node != nullptr) {
        for (FlexNode* child : node->children) {
            if (UILayerContainer* c = FlexPanel_GetContainer(child)) c->AttachElements(layer, runEvents);
        }
    }
    for (UILayerElement* e : elements) e->AddToLayer(layer, runEvents);
}

int32_t UILayerContainer::MaxElementOrder() const {
    int32_t m = 0;
    for (const UILayerElement* e : elements) m = std::max(m, e->order);
    return m;
}

void UILayerContainer::ShiftElementOrders(int32_t delta) {
    for (UILayerElement* e : elements) e->order += delta;
}

void UILayerContainer::ElementsToArray(RValue* result) {
    Value_Free(result);
    result->flags = 0;
    result->kind = VALUE_ARRAY;
    result->arr = Array_Create();
    RootHold hold(result->arr->holder);
    for (size_t i = 0; i < elements.size(); ++i) {
        RValue item;
        Value_InitUndefined(&item);
        elements[i]->ToStruct(&item);
        Value_SetArrayElement(result, &item, nullptr, int32_t(i));
        Value_Free(&item);
    }
}

void UILayerContainer::PrepareMeasure() {
    if (node == nullptr) return;
    bool childPanels = false;
    for (FlexNode* child : node->children) {
        if (UILayerContainer* c = FlexPanel_GetContainer(child)) {
            c->PrepareMeasure();
            childPanels = true;
        }
    }
    if (!childPanels) {
        Flex_SetMeasureFunc(node, FlexPanel_Measure);
        Flex_MarkDirty(node);
    } else {
        Flex_SetMeasureFunc(node, nullptr);
    }
}

void UILayerContainer::ApplyLayout(const UIRect& p, const UIRect& clip, bool clipping) {
    if (node == nullptr) return;
    const FlexLayoutResult& l = node->layout;
    const UIRect b{p.x0 + l.left, p.y0 + l.top, p.x0 + l.left + l.width - 1, p.y0 + l.top + l.height - 1};
    UIRect c = clip;
    if (clipContent) {
        c = UIRect{std::max(b.x0, clip.x0), std::max(b.y0, clip.y0), std::min(b.x1, clip.x1), std::min(b.y1, clip.y1)};
        clipping = true;
    }
    for (FlexNode* child : node->children) {
        if (UILayerContainer* cc = FlexPanel_GetContainer(child)) cc->ApplyLayout(b, c, clipping);
    }
    for (UILayerElement* e : elements) e->ApplyLayout(b, c, clipping);
}

}  // namespace kw::uilayer
