// UI-layer elements: each makes one room-layer element, measures its natural
// size for the layout, places its room-layer element in its panel's box
// (anchored, stretched, tiled or clipped) and writes itself back as a struct.
#include <math.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Operators.h"
#include "runner/code/Code_Text.h"
#include "runner/code/Code_Value.h"
#include "runner/font/FlexPanel.h"
#include "runner/font/Font.h"
#include "runner/font/UILayer.h"
#include "runner/font/UILayer_Internal.h"
#include "runner/object/Event_Dispatch.h"
#include "runner/object/Instance.h"
#include "runner/object/Instance_Copy.h"
#include "runner/object/Object_Class.h"
#include "runner/physics/Physics.h"
#include "runner/room/Room.h"
#include "runner/sequence/Sequence.h"
#include "runner/base/Console.h"
#include "runner/sprite/Sprite.h"

namespace kw::uilayer {

namespace {

const char* const kOriginNames[] = {"TopLeft",    "TopCentre",    "TopRight",    "MiddleLeft",  "MiddleCentre",
                                    "MiddleRight", "BottomLeft", "BottomCentre", "BottomRight", "Custom"};
constexpr int32_t kOriginCount = 10;
// The text of a text element's wrap width when it does not wrap.
constexpr int32_t kNoWrap = 0x7FFFFFFF;

struct Point {
    float x, y;
};

// The anchor point of a box with the offsets added; "Custom" and unknown
// anchors give the offsets alone.
float AnchorX(int32_t anchor, const UIRect& b) {
    switch (anchor) {
        case 1: case 4: case 7: return b.x0 + (b.x1 - b.x0 + 1) * 0.5f;
        case 2: case 5: case 8: return b.x1;
        case 0: case 3: case 6: return b.x0;
        default: return 0;
    }
}
float AnchorY(int32_t anchor, const UIRect& b) {
    switch (anchor) {
        case 3: case 4: case 5: return b.y0 + (b.y1 - b.y0 + 1) * 0.5f;
        case 6: case 7: case 8: return b.y1;
        case 0: case 1: case 2: return b.y0;
        default: return 0;
    }
}
Point AnchorPoint(int32_t anchor, const UIRect& b, float dx, float dy) {
    if (anchor < 0 || anchor > 8) return Point{dx, dy};
    return Point{AnchorX(anchor, b) + dx, AnchorY(anchor, b) + dy};
}

bool Stretches(const ElementFlexProperties& f) { return f.flexStretchWidth || f.flexStretchHeight; }

int32_t BlendOf(uint32_t colour) { return int32_t(colour & 0xFFFFFF); }
float AlphaOf(uint32_t colour) { return float(colour >> 24) / 255.0f; }

CLayerElement* FindElement(int32_t id) {
    if (CurrentRoom == nullptr || id < 0) return nullptr;
    return CurrentRoom->GetLayerElement(id);
}

void SetClip(CLayerElement* e, const UIRect& r) {
    if (e->clip == nullptr) e->clip = new float[4];
    e->clip[0] = r.x0;
    e->clip[1] = r.y0;
    e->clip[2] = r.x1;
    e->clip[3] = r.y1;
}

// Fits a natural size (w, h) into the box by the stretch flags: the sprite
// and sequence rule.
void StretchSize(const ElementFlexProperties& f, float w, float h, float W, float H, float* tw, float* th) {
    *tw = f.flexStretchWidth ? W : w;
    *th = f.flexStretchHeight ? H : h;
    // Without a natural width or height (an element scale of 0) there is no
    // aspect to keep: w / h would be 0 or infinite and the scales it gives
    // infinite or NaN, so the size is only stretched.
    if (!f.flexStretchKeepAspect || w == 0 || h == 0) return;
    const float aspect = w / h;
    if (f.flexStretchHeight) {
        const float fit = aspect * *th;
        if (!f.flexStretchWidth || *tw > fit) *tw = fit;
        else *th = *tw / aspect;
    } else {
        *th = *tw / aspect;
    }
}

void RemoveRoomElement(int32_t elementId) {
    if (elementId >= 0 && CurrentRoom != nullptr) CurrentRoom->RemoveLayerElementById(elementId, false, true);
}

void WriteFlex(ZBObjectBase* s, const ElementFlexProperties& f) {
    const uint32_t p = kPropertyPut;
    s->AddBool("flexVisible", f.flexVisible, p);
    s->AddString("flexAnchor", Origin_Name(f.flexAnchor), p);
    s->AddBool("flexStretchWidth", f.flexStretchWidth, p);
    s->AddBool("flexStretchHeight", f.flexStretchHeight, p);
    s->AddBool("flexTileHorizontal", f.flexTileHorizontal, p);
    s->AddBool("flexTileVertical", f.flexTileVertical, p);
    s->AddBool("flexStretchKeepAspect", f.flexStretchKeepAspect, p);
}

ZBObjectBase* StartStruct(RValue* result, const char* type, int32_t elementId, int32_t order,
                          const ElementFlexProperties& f) {
    ZBObjectBase* s = UILayer_NewStruct();
    Value_Free(result);
    Value_InitObject(result, s);
    s->AddString("type", type, kPropertyPut);
    s->AddInt("elementId", elementId, kPropertyPut);
    WriteFlex(s, f);
    s->AddInt("elementOrder", order, kPropertyPut);
    return s;
}

int64_t RefPayload(uint32_t type, int32_t index) { return (int64_t(type) << 32) | uint32_t(index); }

// The keys of a sprite or sequence struct: the kind's word, then the field.
void WriteGraphic(ZBObjectBase* s, const char* kind, uint32_t refType, const char* headKey,
                  const GraphicDescription& d) {
    const uint32_t p = kPropertyPut;
    auto key = [&](const char* field) { return std::string(kind) + field; };
    s->AddRef(key("Index").c_str(), RefPayload(refType, d.index), p);
    s->AddReal(key("OffsetX").c_str(), d.offsetX, p);
    s->AddReal(key("OffsetY").c_str(), d.offsetY, p);
    s->AddReal(key("ScaleX").c_str(), d.scaleX, p);
    s->AddReal(key("ScaleY").c_str(), d.scaleY, p);
    s->AddInt(key("Colour").c_str(), int32_t(d.colour), p);
    s->AddReal(key("ImageSpeed").c_str(), d.imageSpeed, p);
    s->AddInt(key("SpeedType").c_str(), d.speedType, p);
    s->AddReal(key(headKey).c_str(), d.headPosition, p);
    s->AddReal(key("Angle").c_str(), d.angle, p);
}

}  // namespace

const char* Origin_Name(int32_t origin) {
    return origin >= 0 && origin < kOriginCount ? kOriginNames[origin] : "";
}

int32_t Origin_FromName(const char* name) {
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < kOriginCount; ++i) {
        if (strcmp(kOriginNames[i], name) == 0) return i;
    }
    return -1;
}

// ---- instances ----

UILayerInstance::UILayerInstance(const InstanceDescription& d) : desc(d) {
    order = d.elementOrder;
    if (desc.variables != nullptr) ObjectContainer_Add(desc.variables);
}

UILayerInstance::~UILayerInstance() {
    RemoveRoomElement(elementId);
    if (desc.variables != nullptr) ObjectContainer_Remove(desc.variables);
}

void UILayerInstance::AddToLayer(CLayer* layer, bool runEvents) {
    if (elementId != -1 || layer == nullptr || CurrentRoom == nullptr) return;
    const int32_t id = desc.instanceId >= 0 ? desc.instanceId : Instance_LastId + 1;
    if (id > Instance_LastId) Instance_LastId = id;
    auto* inst = new CInstance(desc.offsetX, desc.offsetY, id, desc.objectIndex, true);
    inst->preCreationCode = Code_GetByIndex(desc.preCreateCode);
    inst->creationCode = Code_GetByIndex(desc.creationCode);
    inst->SetImageXScale(desc.scaleX);
    inst->SetImageYScale(desc.scaleY);
    inst->imageSpeed = desc.imageSpeed;
    inst->imageIndex = desc.imageIndex;
    inst->imageBlend = uint32_t(BlendOf(desc.colour));
    inst->imageAlpha = AlphaOf(desc.colour);
    inst->SetImageAngle(Stretches(desc.flex) ? 0.0f : desc.angle);
    // After the scales: a physics body's shape is scaled by them.
    Physics_CreateInstanceBody(inst, CurrentRoom);
    CurrentRoom->AddInstanceToLayer(layer, inst, order);
    if (CLayerElement** found = CurrentRoom->instanceElementMap.FindValue(inst->id)) elementId = (*found)->id;
    createdId = inst->id;
    CurrentRoom->AddInstance(inst);
    ZBObjectBase_CopyVarMap(inst, desc.variables, true);
    if (runEvents) {
        inst->PerformEvent(inst, inst->objectIndex, EVENT_PRECREATE, 0, false);
        inst->instanceFlags |= kInstCleanupAllowed;
        inst->PerformEvent(inst, inst->objectIndex, EVENT_CREATE, 0, false);
    }
    if (!layer->visible) inst->Deactivate();
}

FlexSize UILayerInstance::Measure(FlexNode*, float, float) {
    CInstance* inst = Instance_FindById(createdId);
    if (inst == nullptr) return FlexSize{0, 0};
    inst->ComputeBoundingBox(false);
    // The box is measured at the instance's own scale; a zero scale is read
    // as 1 (dividing by it would make the panel infinitely large).
    const float xs = inst->imageXScale != 0 ? inst->imageXScale : 1;
    const float ys = inst->imageYScale != 0 ? inst->imageYScale : 1;
    return FlexSize{(inst->bboxRight - inst->bboxLeft) / xs * desc.scaleX,
                    (inst->bboxBottom - inst->bboxTop) / ys * desc.scaleY};
}

void UILayerInstance::ApplyLayout(const UIRect& b, const UIRect& clip, bool clipping) {
    CLayerElement* e = FindElement(elementId);
    if (e == nullptr && CurrentRoom != nullptr) {
        // The instance's element was made again (it changed layers): follow it.
        if (CLayerElement** found = CurrentRoom->instanceElementMap.FindValue(createdId)) {
            e = *found;
            elementId = e->id;
        }
    }
    if (e == nullptr) return;
    CInstance* inst = e->instance.instance;
    if (inst == nullptr) return;
    const ElementFlexProperties& f = desc.flex;
    const float W = b.x1 - b.x0 + 1, H = b.y1 - b.y0 + 1;
    CSprite* sprite = Sprite_Get(inst->maskIndex >= 0 ? inst->maskIndex : inst->spriteIndex);
    Point p = AnchorPoint(f.flexAnchor, b, desc.offsetX, desc.offsetY);
    if (sprite != nullptr && Stretches(f)) {
        const float g = sprite->bboxRight - sprite->bboxLeft + 1;
        const float h = sprite->bboxBottom - sprite->bboxTop + 1;
        const float ox = float(sprite->originX), oy = float(sprite->originY);
        const bool keep = f.flexStretchKeepAspect;
        float xs = inst->imageXScale, ys = inst->imageYScale;
        if (f.flexStretchWidth && f.flexStretchHeight) {
            float tw = W, th = H;
            if (keep) {
                tw = std::min(W, H * g / h);
                th = tw * h / g;
            }
            xs = tw / g;
            ys = th / h;
            p.x = ox * xs - (keep ? (xs * g - W) * 0.5f : 0) + b.x0;
            p.y = oy * ys - (keep ? (ys * h - H) * 0.5f : 0) + b.y0;
        } else if (f.flexStretchWidth) {
            xs = W / g;
            p.x = ox * xs + b.x0;
            float y = desc.offsetY;
            if (keep) {
                ys = xs;
                y = oy * ys - (ys * h - H) * 0.5f;
            }
            p.y = (f.flexAnchor >= 0 && f.flexAnchor <= 8 ? AnchorY(f.flexAnchor, b) : 0) + y;
        } else {
            ys = H / h;
            p.y = oy * ys + b.y0;
            float x = desc.offsetX;
            if (keep) {
                xs = ys;
                x = ox * xs - (xs * g - W) * 0.5f;
            }
            p.x = (f.flexAnchor >= 0 && f.flexAnchor <= 8 ? AnchorX(f.flexAnchor, b) : 0) + x;
        }
        inst->SetImageXScale(xs);
        inst->SetImageYScale(ys);
    }
    inst->SetPosition(p.x, p.y);
    if (clipping) SetClip(e, clip);
}

void UILayerInstance::ToStruct(RValue* result) {
    ZBObjectBase* s = StartStruct(result, "Instance", elementId, desc.elementOrder, desc.flex);
    RootHold hold(s);
    const uint32_t p = kPropertyPut;
    s->AddRef("instanceObjectIndex", RefPayload(REF_OBJECT, desc.objectIndex), p);
    s->AddRef("instanceId", RefPayload(REF_INSTANCE, createdId), p);
    s->AddReal("instanceOffsetX", desc.offsetX, p);
    s->AddReal("instanceOffsetY", desc.offsetY, p);
    s->AddReal("instanceScaleX", desc.scaleX, p);
    s->AddReal("instanceScaleY", desc.scaleY, p);
    s->AddReal("instanceImageSpeed", desc.imageSpeed, p);
    s->AddReal("instanceImageIndex", desc.imageIndex, p);
    s->AddInt("instanceColour", int32_t(desc.colour), p);
    s->AddReal("instanceAngle", desc.angle, p);
    ZBObjectBase* vars = UILayer_NewStruct();
    RootHold holdVars(vars);
    if (desc.variables != nullptr) {
        ZBObjectBase_CopyVarMap(vars, desc.variables, true);
    } else if (CCode* code = Code_GetByIndex(desc.preCreateCode)) {
        TempValue ignored;
        CCode_RunWithArgs(vars, vars, code, &ignored.v, 0);
    }
    s->AddObject("instanceVariables", vars, p);
}

// ---- sprites ----

UILayerSpriteGraphic::UILayerSpriteGraphic(const GraphicDescription& d) : desc(d) { order = d.elementOrder; }
UILayerSpriteGraphic::~UILayerSpriteGraphic() { RemoveRoomElement(elementId); }

void UILayerSpriteGraphic::AddToLayer(CLayer* layer, bool) {
    if (elementId != -1 || layer == nullptr || CurrentRoom == nullptr) return;
    CLayerElement* e = Layer_NewElement(LAYER_ELEMENT_SPRITE);
    auto& s = e->sprite;
    s.sprite = desc.index;
    s.imageIndex = desc.headPosition;
    s.imageSpeed = desc.imageSpeed;
    s.speedType = desc.speedType;
    s.xScale = desc.scaleX;
    s.yScale = desc.scaleY;
    s.angle = Stretches(desc.flex) ? 0.0f : desc.angle;
    s.blendColour = BlendOf(desc.colour);
    s.alpha = AlphaOf(desc.colour);
    s.x = desc.offsetX;
    s.y = desc.offsetY;
    e->name = desc.name;
    s.tileHorizontal = desc.flex.flexTileHorizontal;
    s.tileVertical = desc.flex.flexTileVertical;
    e->order = order;
    elementId = CurrentRoom->AddLayerElement(layer, e, true);
    if (elementId == -1) Console_Printf("Attempting to add a sprite element with an index of -1\n");
}

FlexSize UILayerSpriteGraphic::Measure(FlexNode*, float, float) {
    const CSprite* sprite = Sprite_Get(desc.index);
    if (sprite == nullptr) return FlexSize{0, 0};
    const float w = float(sprite->width) * desc.scaleX, h = float(sprite->height) * desc.scaleY;
    if (fabs(desc.angle) <= g_RuntimeEpsilon) return FlexSize{w, h};
    // The extent of the box turned by -angle about the scaled origin.
    const float cx = float(sprite->originX) * desc.scaleX, cy = float(sprite->originY) * desc.scaleY;
    const double a = -double(desc.angle) * M_PI / 180.0;
    const float c = float(cos(a)), sn = float(sin(a));
    const float xs[4] = {0, w, w, 0}, ys[4] = {0, 0, h, h};
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (int i = 0; i < 4; ++i) {
        const float dx = xs[i] - cx, dy = ys[i] - cy;
        const float rx = cx + dx * c - dy * sn, ry = cy + dx * sn + dy * c;
        x0 = std::min(x0, rx);
        x1 = std::max(x1, rx);
        y0 = std::min(y0, ry);
        y1 = std::max(y1, ry);
    }
    return FlexSize{x1 - x0 + 1, y1 - y0 + 1};
}

void UILayerSpriteGraphic::ApplyLayout(const UIRect& b, const UIRect& clip, bool clipping) {
    CLayerElement* e = FindElement(elementId);
    if (e == nullptr) return;
    const ElementFlexProperties& f = desc.flex;
    const float W = b.x1 - b.x0 + 1, H = b.y1 - b.y0 + 1;
    const Point p = AnchorPoint(f.flexAnchor, b, desc.offsetX, desc.offsetY);
    auto& s = e->sprite;
    s.x = p.x;
    s.y = p.y;
    const CSprite* sprite = Sprite_Get(desc.index);
    // A sprite of no width or height cannot be stretched to the box (its
    // scales would be infinite): it keeps the description's scales.
    if (Stretches(f) && sprite != nullptr && sprite->width > 0 && sprite->height > 0) {
        float tw, th;
        StretchSize(f, float(sprite->width) * desc.scaleX, float(sprite->height) * desc.scaleY, W, H, &tw, &th);
        s.xScale = tw / float(sprite->width);
        s.yScale = th / float(sprite->height);
    }
    s.regionX = b.x0;
    s.regionY = b.y0;
    s.regionWidth = W;
    s.regionHeight = H;
    if (clipping) {
        UIRect r = clip;
        if (f.flexTileHorizontal) {
            r.x0 = std::max(clip.x0, b.x0);
            r.x1 = std::min(clip.x1, b.x1);
        }
        if (f.flexTileVertical) {
            r.y0 = std::max(clip.y0, b.y0);
            r.y1 = std::min(clip.y1, b.y1);
        }
        SetClip(e, r);
    } else if (f.flexTileHorizontal || f.flexTileVertical) {
        const UIRect r{f.flexTileHorizontal ? b.x0 : clip.x0, f.flexTileVertical ? b.y0 : clip.y0,
                       f.flexTileHorizontal ? b.x1 : clip.x1, f.flexTileVertical ? b.y1 : clip.y1};
        SetClip(e, r);
    }
}

void UILayerSpriteGraphic::ToStruct(RValue* result) {
    ZBObjectBase* s = StartStruct(result, "Sprite", elementId, desc.elementOrder, desc.flex);
    RootHold hold(s);
    WriteGraphic(s, "sprite", REF_SPRITE, "ImageIndex", desc);
}

// ---- sequences ----
//
// A sequence element's natural size is its sequence's own width and height;
// stretching scales it from that size (the element's scale is not part of it).

UILayerSequenceGraphic::UILayerSequenceGraphic(const GraphicDescription& d) : desc(d) { order = d.elementOrder; }
UILayerSequenceGraphic::~UILayerSequenceGraphic() { RemoveRoomElement(elementId); }

void UILayerSequenceGraphic::AddToLayer(CLayer* layer, bool) {
    if (elementId != -1 || layer == nullptr || CurrentRoom == nullptr) return;
    CLayerElement* e = Layer_NewElement(LAYER_ELEMENT_SEQUENCE);
    auto& s = e->sequence;
    s.sequence = desc.index;
    s.headPosition = desc.headPosition;
    s.speedType = desc.speedType;
    s.xScale = desc.scaleX;
    s.yScale = desc.scaleY;
    s.angle = Stretches(desc.flex) ? 0.0f : desc.angle;
    s.blendColour = BlendOf(desc.colour);
    s.alpha = AlphaOf(desc.colour);
    s.x = desc.offsetX;
    s.y = desc.offsetY;
    s.speedScale = desc.imageSpeed;
    e->name = desc.name;
    e->order = order;
    elementId = CurrentRoom->AddLayerElement(layer, e, true);
}

FlexSize UILayerSequenceGraphic::Measure(FlexNode*, float, float) {
    const CSequence* sequence = SequenceManager::GetSequence(desc.index);
    if (sequence == nullptr) return FlexSize{0, 0};
    return FlexSize{float(sequence->width), float(sequence->height)};
}

void UILayerSequenceGraphic::ApplyLayout(const UIRect& b, const UIRect& clip, bool clipping) {
    CLayerElement* e = FindElement(elementId);
    if (e == nullptr) return;
    const ElementFlexProperties& f = desc.flex;
    const Point p = AnchorPoint(f.flexAnchor, b, desc.offsetX, desc.offsetY);
    auto& s = e->sequence;
    s.x = p.x;
    s.y = p.y;
    const CSequence* sequence = SequenceManager::GetSequence(desc.index);
    // A sequence without a size cannot be scaled to a box.
    if (Stretches(f) && sequence != nullptr && sequence->width > 0 && sequence->height > 0) {
        const float w = float(sequence->width), h = float(sequence->height);
        float tw, th;
        StretchSize(f, w, h, b.x1 - b.x0 + 1, b.y1 - b.y0 + 1, &tw, &th);
        s.xScale = tw / w;
        s.yScale = th / h;
    }
    if (clipping) SetClip(e, clip);
}

void UILayerSequenceGraphic::ToStruct(RValue* result) {
    ZBObjectBase* s = StartStruct(result, "Sequence", elementId, desc.elementOrder, desc.flex);
    RootHold hold(s);
    WriteGraphic(s, "sequence", REF_SEQUENCE, "HeadPosition", desc);
}

// ---- texts ----

UILayerTextItem::UILayerTextItem(const TextDescription& d) : desc(d) {
    order = d.elementOrder;
    desc.text = String_Duplicate(d.text != nullptr ? d.text : "");
}

UILayerTextItem::~UILayerTextItem() {
    RemoveRoomElement(elementId);
    Memory_Free(desc.text, 0);
}

void UILayerTextItem::AddToLayer(CLayer* layer, bool) {
    if (elementId != -1 || layer == nullptr || CurrentRoom == nullptr) return;
    CLayerElement* e = Layer_NewElement(LAYER_ELEMENT_TEXT);
    auto& t = e->text;
    t.x = desc.offsetX;
    t.y = desc.offsetY;
    t.font = desc.font;
    t.xScale = desc.scaleX;
    t.yScale = desc.scaleY;
    t.angle = desc.angle;
    t.blendColour = BlendOf(desc.colour);
    t.alpha = AlphaOf(desc.colour);
    t.xOrigin = desc.originX;
    t.yOrigin = desc.originY;
    t.text = String_Duplicate(desc.text);
    t.ownsText = 1;
    t.hAlign = uint8_t(desc.alignment & 0xFF);
    t.vAlign = uint8_t((desc.alignment >> 8) & 0xFF);
    t.charSpacing = desc.charSpacing;
    t.lineSpacing = desc.lineSpacing;
    t.frameWidth = desc.frameWidth;
    t.frameHeight = desc.frameHeight;
    t.wrap = desc.wrap;
    e->name = desc.name;
    e->order = order;
    elementId = CurrentRoom->AddLayerElement(layer, e, true);
}

FlexSize UILayerTextItem::Measure(FlexNode* node, float width, float height) {
    const int32_t kept = Font_GetCurrent();
    Font_SetCurrent(desc.font);
    const CFontKW* font = Font_Get(desc.font);
    const int32_t separation = int32_t(font != nullptr ? float(font->GetLineHeight()) + desc.lineSpacing : -1.0f);
    FlexSize size;
    if (desc.wrap) {
        const int32_t wrapWidth = int32_t(desc.frameWidth);
        size = FlexSize{float(Text_GetWidth(desc.text, separation, wrapWidth)),
                        float(Text_GetHeight(desc.text, separation, wrapWidth))};
    } else {
        size = FlexSize{float(Text_GetWidth(desc.text, separation, kNoWrap)) * desc.scaleX,
                        float(Text_GetHeight(desc.text, separation, kNoWrap)) * desc.scaleY};
    }
    Font_SetCurrent(kept);
    const ElementFlexProperties& f = desc.flex;
    if (!desc.wrap && f.flexStretchKeepAspect && Stretches(f) && node != nullptr && size.height != 0) {
        const float r = size.width / size.height;
        const bool autoW = node->style.width.unit == FLEX_UNIT_AUTO;
        const bool autoH = node->style.height.unit == FLEX_UNIT_AUTO;
        if (autoW && !autoH) {
            size.width = fabsf(r * height);
        } else if (!autoW && r != 0) {
            size.height = fabsf(width / r);
        }
    }
    return size;
}

void UILayerTextItem::ApplyLayout(const UIRect& b, const UIRect& clip, bool clipping) {
    CLayerElement* e = FindElement(elementId);
    if (e == nullptr) return;
    const ElementFlexProperties& f = desc.flex;
    const float W = b.x1 - b.x0 + 1, H = b.y1 - b.y0 + 1;
    auto& t = e->text;
    float xs = desc.scaleX, ys = desc.scaleY;
    if (!desc.wrap && Stretches(f)) {
        const FlexSize natural = Measure(nullptr, 0, 0);
        const float m = natural.width, n = natural.height;
        float tw = f.flexStretchWidth ? W : m;
        float th = f.flexStretchHeight ? H : n;
        // A text of no size (empty, or at scale 0) cannot be stretched to
        // the box: it keeps the description's scales.
        if (m != 0 && n != 0) {
            const float aspect = m / n;
            if (f.flexStretchKeepAspect) {
                if (f.flexStretchHeight) {
                    if (!f.flexStretchWidth || tw > aspect * th) {
                        xs = (aspect * th) / m;
                    } else {
                        xs = tw / m;
                        th = tw / aspect;
                    }
                } else {
                    xs = tw / m;
                    th = tw / aspect;
                }
            } else if (f.flexStretchWidth) {
                xs = tw / m;
            }
            if (f.flexStretchHeight || f.flexStretchKeepAspect) ys = th * desc.scaleY / n;
        }
    }
    t.xScale = xs;
    t.yScale = ys;
    const Point p = AnchorPoint(f.flexAnchor, b, desc.offsetX, desc.offsetY);
    t.x = p.x;
    t.y = p.y;
    // At scale 0 the box has no size in the text's own units: the frame
    // stays the description's.
    t.frameWidth = f.flexStretchWidth && xs != 0 ? W / xs : desc.frameWidth;
    t.frameHeight = f.flexStretchHeight && ys != 0 ? H / ys : desc.frameHeight;
    if (clipping) SetClip(e, clip);
}

void UILayerTextItem::ToStruct(RValue* result) {
    ZBObjectBase* s = StartStruct(result, "Text", elementId, desc.elementOrder, desc.flex);
    RootHold hold(s);
    const uint32_t p = kPropertyPut;
    s->AddRef("textFontIndex", RefPayload(REF_FONT, desc.font), p);
    s->AddReal("textOffsetX", desc.offsetX, p);
    s->AddReal("textOffsetY", desc.offsetY, p);
    s->AddReal("textScaleX", desc.scaleX, p);
    s->AddReal("textScaleY", desc.scaleY, p);
    s->AddReal("textAngle", desc.angle, p);
    s->AddInt("textColour", int32_t(desc.colour), p);
    s->AddReal("textOriginX", desc.originX, p);
    s->AddReal("textOriginY", desc.originY, p);
    s->AddString("textText", desc.text, p);
    s->AddInt("textAlignment", desc.alignment, p);
    s->AddReal("textCharacterSpacing", desc.charSpacing, p);
    s->AddReal("textLineSpacing", desc.lineSpacing, p);
    s->AddReal("textFrameWidth", desc.frameWidth, p);
    s->AddReal("textFrameHeight", desc.frameHeight, p);
    s->AddBool("textWrap", desc.wrap, p);
}

}  // namespace kw::uilayer
