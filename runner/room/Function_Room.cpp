// The room built-ins: room_add, room_duplicate, room_assign, the template
// setters and getters and room_get_info. They act on template rooms; a
// running copy changes only when its room is entered anew.
#include <vector>

#include "runner/code/Code_Builtin.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Object.h"
#include "runner/function/Function_Method.h"
#include "runner/gfx/Camera.h"
#include "runner/object/Instance.h"
#include "runner/object/Object_Class.h"
#include "runner/room/Room.h"
#include "runner/run/Misc.h"

namespace {

// The room argument, checked against the room table (reported when out of range).
CRoom* RoomArg(RValue* args, int i) {
    // An index without a room comes back as null, and each caller tests for that before touching
    // the room. Setters then simply do nothing.
    const int32_t index = Arg_GetRef(args, i, REF_ROOM, Room_GetCount(), nullptr, false, false);
    return Room_Get(index);
}

// The index of the new template is returned as a typed room reference, not as a bare number.
void F_RoomAdd(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
    Value_InitRefTyped(result, REF_ROOM, Room_Add());
}

void F_RoomDuplicate(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    const int32_t index = Arg_GetRef(args, 0, REF_ROOM, Room_GetCount(), nullptr, false, false);
    // The copy's index is looked up again through Room_Get, so if no room stands behind it the
    // camera pass is skipped and the index is returned as it came.
    const int32_t copy = Room_Duplicate(index);
    // The new template's view cameras are its own, not copies made for a
    // running room: the end of the current room must not take them.
    if (CRoom* room = Room_Get(copy)) {
        for (CRoomView* view : room->views) {
            if (CCamera* camera = Camera_Get(view->cameraId)) camera->madeForView = false;
        }
    }
    Value_InitRefTyped(result, REF_ROOM, copy);
}

void F_RoomAssign(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    const int32_t index = Arg_GetRef(args, 0, REF_ROOM, Room_GetCount(), nullptr, false, false);
    const int32_t source = Arg_GetRef(args, 1, REF_ROOM, Room_GetCount(), nullptr, false, false);
    // Both indexes go to Room_Assign, which decides whether they are usable; its false answer
    // becomes an error report, and no result is set in either case.
    if (!Room_Assign(index, source)) Error_ReportRuntime("Error assigning a room.");
}

void F_RoomExists(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    const int32_t index = Arg_GetRef(args, 0, REF_ROOM, Room_GetCount(), nullptr, true, false);
    // The index goes straight to Room_Exists without fetching the room, so an index that has no
    // room is an ordinary answer of 0 here.
    Value_InitReal(result, Room_Exists(index) ? 1 : 0);
}

void F_RoomGetName(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    const int32_t index = Arg_GetRef(args, 0, REF_ROOM, Room_GetCount(), nullptr, true, false);
    Value_InitString(result, Room_GetName(index));
}

void F_RoomSetWidth(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    // The new value is read only once the room has been found; with no room the second argument is
    // never looked at. The other one-value setters below work the same way.
    if (CRoom* room = RoomArg(args, 0)) room->width = Arg_GetInt32(args, 1);
}

void F_RoomSetHeight(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    if (CRoom* room = RoomArg(args, 0)) room->height = Arg_GetInt32(args, 1);
}

void F_RoomSetPersistent(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    if (CRoom* room = RoomArg(args, 0)) room->persistent = Arg_GetBool(args, 1);
}

void F_RoomSetViewEnabled(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    if (CRoom* room = RoomArg(args, 0)) room->viewsEnabled = Arg_GetBool(args, 1);
}

void F_RoomSetViewport(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    CRoom* room = RoomArg(args, 0);
    const int32_t view = Arg_GetInt32(args, 1);
    // A room has eight views, numbered 0 to 7. An index of -1 or 8 ends the call quietly, before
    // the remaining arguments are read and before anything is written.
    if (room == nullptr || view < 0 || view > 7) return;
    CRoomView* v = room->views[view];
    // Only visibility and the port rectangle change. The view's camera and its view rectangle keep
    // their values; the camera has its own setter in room_set_camera.
    v->visible = Arg_GetBool(args, 2);
    v->xport = Arg_GetInt32(args, 3);
    v->yport = Arg_GetInt32(args, 4);
    v->wport = Arg_GetInt32(args, 5);
    v->hport = Arg_GetInt32(args, 6);
}

// Passes no owner, because the array it fills is the function's result and not yet part of any
// object.
void SetArrayNumber(RValue* array, int32_t index, double value) {
    RValue v;
    Value_InitReal(&v, value);
    Value_SetArrayElement(array, &v, nullptr, index);
}

void F_RoomGetViewport(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    CRoom* room = RoomArg(args, 0);
    const int32_t view = Arg_GetInt32(args, 1);
    // The zeros are what the script receives for an unknown room or a view outside 0 to 7, so the
    // result is an array of five numbers in every case.
    double values[5] = {0, 0, 0, 0, 0};
    if (room != nullptr && view >= 0 && view <= 7) {
        const CRoomView* v = room->views[view];
        // The order is visible, x, y, width, height. A visible view with a 1280 by 720 port at the
        // origin gives [1, 0, 0, 1280, 720].
        values[0] = v->visible ? 1 : 0;
        values[1] = v->xport;
        values[2] = v->yport;
        values[3] = v->wport;
        values[4] = v->hport;
    }
    // The result starts as undefined, and the first element written to it makes it an array.
    Value_InitUndefined(result);
    for (int32_t i = 0; i < 5; ++i) SetArrayNumber(result, i, values[i]);
}

void F_RoomGetCamera(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    CRoom* room = RoomArg(args, 0);
    const int32_t view = Arg_GetInt32(args, 1);
    // The room and range tests come before the views table is indexed. A failed test gives -1 in
    // place of a camera id.
    Value_InitReal(result, room != nullptr && view >= 0 && view <= 7 ? room->views[view]->cameraId : -1);
}

void F_RoomSetCamera(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    CRoom* room = RoomArg(args, 0);
    const int32_t view = Arg_GetInt32(args, 1);
    // The camera id is read and stored only when both the room and the view index hold; otherwise
    // the call changes nothing.
    if (room != nullptr && view >= 0 && view <= 7) room->views[view]->cameraId = Arg_GetInt32(args, 2);
}

void F_RoomInstanceAdd(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    CRoom* room = RoomArg(args, 0);
    const float x = Arg_GetFloat(args, 1);
    const float y = Arg_GetFloat(args, 2);
    // The upper bound is the largest 32-bit integer and not the size of an object table, so this
    // range check does not limit the index to existing objects.
    const int32_t object = Arg_GetRef(args, 3, REF_OBJECT, 0x7FFFFFFF, nullptr, true, false);
    // All arguments have been read by now, even if the room is unknown. In that case the result is
    // still an instance reference, but with the index -1.
    Value_InitRefTyped(result, REF_INSTANCE, room != nullptr ? room->AddPlacedInstance(x, y, object) : -1);
}

void F_RoomInstanceClear(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    // Clears the template's list of placed instances, the same list that room_get_info walks for
    // its "instances" member.
    if (CRoom* room = RoomArg(args, 0)) room->ClearPlacedInstances();
}

// The rows this runner keeps only for their names: the result is 0.

// ---- room_get_info ----

// The value a list member starts as before its elements are set.
const RValue kUndefinedValue = [] {
    RValue v;
    Value_InitUndefined(&v);
    // Sets the flags explicitly, so that this shared start value has known flags whatever
    // Value_InitUndefined leaves in them.
    v.flags = 0;
    return v;
}();

// Every level of the room description, from the room down to a single effect parameter, starts
// from one of these empty structs and is then filled by its own code.
ZBObjectBase* NewStruct() {
    ZBObjectBase* s = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Struct_SetupPlain(s);
    return s;
}

// Appends a struct to an array value held by `owner`'s member.
void AppendStruct(RValue* array, int32_t index, ZBObjectBase* s) {
    // The caller supplies the index. Those below count up from 0 by one for each struct, so the
    // list has no gaps and keeps the order of its source.
    RValue v;
    Value_InitObject(&v, s);
    Value_SetArrayElement(array, &v, nullptr, index);
}

int64_t RefPayload(uint32_t typeCode, int32_t index) {
    // Packs the type into the upper 32 bits and the index into the lower 32. Type 1 with index 5
    // gives 0x100000005. The index is cast to unsigned first, since -1 would otherwise be
    // sign-extended and overwrite the type bits; as it is, -1 fills only the lower half with
    // 0xFFFFFFFF.
    return static_cast<int64_t>(uint64_t(typeCode) << 32 | uint32_t(index));
}

int32_t CodeIdOf(int32_t codeIndex) {
    const CCode* code = Code_GetByIndex(codeIndex);
    // Code ids are the code's index plus 100000, so index 12 is reported as 100012. An index with
    // no code behind it gives -1, which cannot be mistaken for an offset id.
    return code != nullptr ? code->index + 100000 : -1;
}

// A layer script as a function id: a method gives the function behind it;
// a script number that can run is given as it is, so that a layer set up with
// a script id reports that id rather than none; anything else is -1.
int32_t ScriptIdOf(const RValue* v) {
    // The usability test comes first, so the two conversions below see only values that
    // Layer_IsScriptUsable has accepted.
    if (!Layer_IsScriptUsable(v)) return -1;
    if (Value_Kind(v) == VALUE_OBJECT) return Method_GetFunctionId(v);
    // The argument reader takes a non-const value, so it is given a local copy and the layer's own
    // value stays const.
    RValue copy = *v;
    return Arg_GetInt32(&copy, 0);
}

// A layer effect as a function id: only a method names a function.
int32_t EffectIdOf(const RValue* v) {
    // The null test must stand before the object's kind is read. Unlike ScriptIdOf, a plain number
    // is not accepted here and gives -1.
    return Value_Kind(v) == VALUE_OBJECT && v->obj != nullptr && v->obj->kind == OBJECT_KIND_METHOD
               ? Method_GetFunctionId(v)
               : -1;
}

// Writes the members shared by all elements, then those of the element's kind. The caller creates
// the struct and keeps it rooted. tileData matters only for tilemaps, where it decides whether the
// cells are listed.
void DescribeElement(ZBObjectBase* s, const CLayerElement* e, bool tileData) {
    const uint32_t p = kPropertyPut;
    // An unnamed element has no "name" member at all, while an unnamed layer reports an empty
    // string.
    if (e->name != nullptr) s->AddString("name", e->name, p);
    s->AddInt("id", e->id, p);
    s->AddInt("type", e->kind, p);
    // The kind decides which part of the element is read; only the matching part is touched in
    // each case.
    switch (e->kind) {
        case LAYER_ELEMENT_BACKGROUND: {
            const CBackgroundSettings* b = e->background.settings;
            // A background without settings keeps just the shared members.
            if (b == nullptr) break;
            s->AddBool("visible", b->visible, p);
            s->AddRef("sprite_index", RefPayload(REF_SPRITE, b->sprite), p);
            s->AddBool("htiled", b->tileHorizontal, p);
            s->AddBool("vtiled", b->tileVertical, p);
            s->AddReal("xscale", b->xScale, p);
            s->AddReal("yscale", b->yScale, p);
            s->AddBool("stretch", b->stretch, p);
            s->AddInt("blendColour", b->blendColour, p);
            s->AddReal("blendAlpha", b->alpha, p);
            s->AddReal("image_index", b->imageIndex, p);
            s->AddReal("image_speed", b->imageSpeed, p);
            s->AddInt("speed_type", b->imageSpeedType, p);
            break;
        }
        case LAYER_ELEMENT_INSTANCE:
            // The instance is given as a reference only. Its position and other details are in the
            // room's "instances" list, under the same id.
            s->AddRef("inst_id", RefPayload(REF_INSTANCE, e->instance.instanceId), p);
            break;
        case LAYER_ELEMENT_SPRITE: {
            const auto& sp = e->sprite;
            s->AddRef("sprite_index", RefPayload(REF_SPRITE, sp.sprite), p);
            s->AddReal("image_index", sp.imageIndex, p);
            s->AddReal("image_speed", sp.imageSpeed, p);
            s->AddInt("speed_type", sp.speedType, p);
            s->AddReal("image_xscale", sp.xScale, p);
            s->AddReal("image_yscale", sp.yScale, p);
            s->AddReal("image_angle", sp.angle, p);
            s->AddInt("image_blend", sp.blendColour, p);
            s->AddReal("image_alpha", sp.alpha, p);
            s->AddReal("x", sp.x, p);
            s->AddReal("y", sp.y, p);
            break;
        }
        case LAYER_ELEMENT_TILEMAP: {
            const auto& t = e->tilemap;
            s->AddReal("x", t.x, p);
            s->AddReal("y", t.y, p);
            s->AddInt("width", t.width, p);
            s->AddInt("height", t.height, p);
            s->AddInt("data_mask", t.mask, p);
            s->AddRef("tileset_index", RefPayload(REF_TILESET, t.tileset), p);
            if (tileData) {
                const int32_t n = t.width * t.height;
                // Starts with one zero per cell, 12 for a map of 4 by 3. If the element has
                // neither plain nor encoded cells, the script gets these zeros, so the list still
                // matches width times height.
                std::vector<uint32_t> cells(size_t(n > 0 ? n : 0), 0);
                // Plain cells win over encoded ones. Encoded cells are unpacked into the local
                // vector, so describing a room does not change the element.
                if (t.cells != nullptr) {
                    cells.assign(t.cells, t.cells + n);
                } else if (t.encoded != nullptr && n > 0) {
                    Tilemap_DecodeCells(t.encoded, t.encodedEnd, cells.data(), n);
                }
                // Starts the member as undefined. A map without cells leaves it that way, because
                // nothing is written to it below.
                RValue* tiles = s->AddValue("tiles", &kUndefinedValue, p);
                if (tiles != nullptr) {
                    RootHold hold(s);
                    Value_InitUndefined(tiles);
                    // Full size first: the last element is written before the rest.
                    auto put = [&](int32_t i) {
                        RValue v;
                        // Cells are unsigned 32-bit numbers, so they are stored as 64-bit
                        // integers. A cell with its top bit set, 0x80000000, stays 2147483648 and
                        // does not turn negative.
                        Value_InitInt64(&v, cells[size_t(i)]);
                        Value_SetArrayElement(tiles, &v, s, i);
                    };
                    // With 12 cells this writes index 11 and the loop then fills 0 to 10. With a
                    // single cell it writes index 0 and the loop does nothing.
                    if (n > 0) put(n - 1);
                    for (int32_t i = 0; i < n - 1; ++i) put(i);
                }
            }
            break;
        }
        case LAYER_ELEMENT_PARTICLE: {
            const auto& ps = e->particle;
            s->AddReal("x", ps.x, p);
            s->AddReal("y", ps.y, p);
            // Refers to the particle system instance that the element holds; the position, scale
            // and colour around it are the element's own values.
            s->AddRef("ps", RefPayload(REF_PARTICLE_SYSTEM_INSTANCE, ps.systemInstance), p);
            s->AddReal("xscale", ps.xScale, p);
            s->AddReal("yscale", ps.yScale, p);
            s->AddReal("angle", ps.angle, p);
            s->AddInt("blend", ps.blendColour, p);
            s->AddReal("alpha", ps.alpha, p);
            break;
        }
        case LAYER_ELEMENT_TILE: {
            const auto& t = e->tile;
            s->AddBool("visible", t.visible, p);
            s->AddRef("sprite_index", RefPayload(REF_SPRITE, t.sprite), p);
            s->AddReal("x", t.x, p);
            s->AddReal("y", t.y, p);
            s->AddInt("width", t.width, p);
            s->AddInt("height", t.height, p);
            s->AddReal("image_xscale", t.xScale, p);
            s->AddReal("image_yscale", t.yScale, p);
            s->AddReal("image_angle", t.angle, p);
            s->AddInt("image_blend", t.blendColour, p);
            s->AddReal("image_alpha", t.alpha, p);
            s->AddInt("xo", t.left, p);
            s->AddInt("yo", t.top, p);
            break;
        }
        case LAYER_ELEMENT_SEQUENCE: {
            const auto& q = e->sequence;
            s->AddRef("seq_id", RefPayload(REF_SEQUENCE, q.sequence), p);
            s->AddReal("image_speed", q.speedScale, p);
            s->AddInt("speedType", q.speedType, p);
            s->AddReal("image_xscale", q.xScale, p);
            s->AddReal("image_yscale", q.yScale, p);
            s->AddReal("image_angle", q.angle, p);
            s->AddInt("image_blend", q.blendColour, p);
            s->AddReal("image_alpha", q.alpha, p);
            s->AddReal("x", q.x, p);
            s->AddReal("y", q.y, p);
            // The head position loses its fraction here: 12.75 is reported as 12. The other
            // measures of a sequence element stay reals.
            s->AddInt("head_position", static_cast<int32_t>(q.headPosition), p);
            break;
        }
        case LAYER_ELEMENT_TEXT: {
            const auto& t = e->text;
            s->AddReal("x", t.x, p);
            s->AddReal("y", t.y, p);
            s->AddRef("font_index", RefPayload(REF_FONT, t.font), p);
            s->AddReal("xscale", t.xScale, p);
            s->AddReal("yscale", t.yScale, p);
            s->AddReal("angle", t.angle, p);
            s->AddInt("blend", t.blendColour, p);
            s->AddReal("alpha", t.alpha, p);
            s->AddReal("xorigin", t.xOrigin, p);
            s->AddReal("yorigin", t.yOrigin, p);
            // A text element without text reports an empty string, so the member can be used as a
            // string without a check.
            s->AddString("text", t.text != nullptr ? t.text : "", p);
            s->AddInt("h_align", t.hAlign, p);
            s->AddInt("v_align", t.vAlign, p);
            s->AddReal("char_spacing", t.charSpacing, p);
            s->AddReal("line_spacing", t.lineSpacing, p);
            s->AddReal("frame_width", t.frameWidth, p);
            s->AddReal("frame_height", t.frameHeight, p);
            s->AddBool("wrap", t.wrap, p);
            break;
        }
        // A kind not listed above is described by its shared members alone.
        default: break;
    }
}

// Describes one layer into a struct made by the caller. tileData is not used here but handed on to
// DescribeElement, so it has no effect when elements is false.
void DescribeLayer(ZBObjectBase* s, const CLayer* l, bool elements, bool tileData) {
    const uint32_t p = kPropertyPut;
    s->AddInt("id", l->id, p);
    s->AddString("name", l->name != nullptr ? l->name : "", p);
    s->AddInt("depth", l->depth, p);
    s->AddReal("xoffset", l->xOffset, p);
    s->AddReal("yoffset", l->yOffset, p);
    s->AddReal("hspeed", l->hSpeed, p);
    s->AddReal("vspeed", l->vSpeed, p);
    s->AddBool("visible", l->visible, p);
    // Scripts and the effect are held as script values and reported as function ids, with -1 where
    // there is none. Scripts may be methods or numbers, the effect only a method.
    s->AddInt("beginScript", ScriptIdOf(&l->beginScript), p);
    s->AddInt("endScript", ScriptIdOf(&l->endScript), p);
    s->AddInt("effect", EffectIdOf(&l->effect), p);
    s->AddBool("effectEnabled", l->effectEnabled, p);
    s->AddBool("effectToBeEnabled", l->effectToBeEnabled, p);
    s->AddRef("shaderID", RefPayload(REF_SHADER, l->shader), p);
    // A layer without effect information has no "effectInfo" member, so a script must check that
    // it exists.
    if (l->effectInfo != nullptr) {
        ZBObjectBase* info = NewStruct();
        RootHold holdInfo(info);
        info->AddString("name", l->effectInfo->name != nullptr ? l->effectInfo->name : "", p);
        info->AddBool("singleLayerOnly", l->effectInfo->singleLayerOnly, p);
        // An effect with no parameters leaves this member undefined, as the loop never writes an
        // element. The same goes for "values" below when a parameter's count is 0.
        RValue* params = info->AddValue("effectParams", &kUndefinedValue, p);
        for (int32_t i = 0; i < l->effectInfo->paramCount; ++i) {
            const LayerEffectParam& param = l->effectInfo->params[i];
            ZBObjectBase* ps = NewStruct();
            RootHold holdParam(ps);
            ps->AddString("name", param.name != nullptr ? param.name : "", p);
            RValue* values = ps->AddValue("values", &kUndefinedValue, p);
            for (int32_t v = 0; v < param.count; ++v) {
                RValue value;
                // The parameter's kind tells how its untyped values pointer is to be read: kind 4
                // is an array of text pointers, all others are arrays of floats. A wrong choice
                // would read the memory as the wrong type.
                if (param.kind == 4) {
                    const char* text = static_cast<char**>(param.values)[v];
                    Value_InitString(&value, text != nullptr ? text : "");
                } else {
                    Value_InitReal(&value, static_cast<float*>(param.values)[v]);
                }
                Value_SetArrayElement(values, &value, ps, v);
                // The value may own a string, so it is released after being stored, before the
                // next pass declares a new one.
                Value_Free(&value);
            }
            AppendStruct(params, i, ps);
        }
        // The struct is attached only once all its parameters are in. Until then holdInfo is what
        // keeps it, as the layer struct does not refer to it yet.
        s->AddObject("effectInfo", info, p);
    }
    if (!elements) return;
    // Elements are listed in the order of the layer's linked list. A layer without any leaves the
    // member undefined, not an empty array.
    RValue* list = s->AddValue("elements", &kUndefinedValue, p);
    int32_t i = 0;
    for (const CLayerElement* e = l->elementsHead; e != nullptr; e = e->next) {
        ZBObjectBase* es = NewStruct();
        // Each element's struct is held while DescribeElement fills it, because the list gets it
        // only afterwards.
        RootHold hold(es);
        DescribeElement(es, e, tileData);
        AppendStruct(list, i++, es);
    }
}

void F_RoomGetInfo(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    CRoom* room = RoomArg(args, 0);
    // Each part is included unless the script says otherwise, so a call with the room alone
    // returns the full description.
    bool flags[5] = {true, true, true, true, true};
    // Argument i sets flag i - 1, since argument 0 is the room. With three arguments (room, true,
    // false), views are on, instances are off and the last three flags stay true. Arguments past
    // the fifth flag are ignored.
    for (int i = 1; i < argc && i <= 5; ++i) flags[i - 1] = Arg_GetBool(args, i);
    // An unknown room ends the call with the result as it was; the flags have been read by then.
    if (room == nullptr) return;
    const bool views = flags[0], instances = flags[1], layers = flags[2], elements = flags[3], tileData = flags[4];
    const uint32_t p = kPropertyPut;
    ZBObjectBase* s = NewStruct();
    // The result refers to the struct from the start and is filled through s afterwards, so each
    // member added below shows up in what the script receives.
    Value_InitObject(result, s);
    RootHold hold(s);
    s->AddInt("width", room->width, p);
    s->AddInt("height", room->height, p);
    s->AddBool("persistent", room->persistent, p);
    // Uses the same offset of 100000 as CodeIdOf, but the room holds the code itself and not an
    // index, so there is no lookup.
    s->AddInt("creationCode", room->creationCode != nullptr ? room->creationCode->index + 100000 : -1, p);
    s->AddBool("physicsWorld", room->physicsWorldEnabled, p);
    s->AddInt("physicsGravityX", room->physicsGravityX, p);
    s->AddInt("physicsGravityY", room->physicsGravityY, p);
    s->AddReal("physicsPixToMeters", room->physicsPixelsToMetres, p);
    s->AddBool("enableViews", room->viewsEnabled, p);
    s->AddBool("clearViewportBackground", room->clearViewBackground, p);
    if (views) {
        RValue* list = s->AddValue("views", &kUndefinedValue, p);
        // All eight views are listed, also those not visible and also when views are disabled for
        // the room, so an index in this list is the view number.
        for (int32_t i = 0; i < 8; ++i) {
            const CRoomView* v = room->views[i];
            ZBObjectBase* vs = NewStruct();
            RootHold holdView(vs);
            vs->AddBool("visible", v->visible, p);
            vs->AddReal("xview", v->xview, p);
            vs->AddReal("yview", v->yview, p);
            vs->AddReal("wview", v->wview, p);
            vs->AddReal("hview", v->hview, p);
            vs->AddInt("xport", v->xport, p);
            vs->AddInt("yport", v->yport, p);
            vs->AddInt("wport", v->wport, p);
            vs->AddInt("hport", v->hport, p);
            vs->AddInt("hborder", v->hborder, p);
            vs->AddInt("vborder", v->vborder, p);
            vs->AddInt("hspeed", v->hspeed, p);
            vs->AddInt("vspeed", v->vspeed, p);
            // The followed object is one number that may mean either thing: 100000 and above is
            // taken as an instance, anything lower as an object. So 100003 is packed as an
            // instance and 7 as an object; a -1 is packed with the object type.
            const uint32_t type = v->object >= 100000 ? REF_INSTANCE : REF_OBJECT;
            // The packed number is stored as a plain 64-bit integer here, whereas the other packed
            // references in the description go through AddRef.
            vs->AddInt64("object", RefPayload(type, v->object), p);
            vs->AddInt("cameraID", v->cameraId, p);
            AppendStruct(list, i, vs);
        }
    }
    // The elements and tileData flags take effect only inside this block. With layers off neither
    // changes anything, and tile cells need all three flags on.
    if (layers) {
        RValue* list = s->AddValue("layers", &kUndefinedValue, p);
        int32_t i = 0;
        // Layers appear in the order of the room's linked list, not sorted by their depth member.
        // A room without layers leaves "layers" undefined.
        for (const CLayer* l = room->layersHead; l != nullptr; l = l->next) {
            ZBObjectBase* ls = NewStruct();
            RootHold holdLayer(ls);
            DescribeLayer(ls, l, elements, tileData);
            AppendStruct(list, i++, ls);
        }
    }
    if (instances) {
        RValue* list = s->AddValue("instances", &kUndefinedValue, p);
        int32_t i = 0;
        // Lists the instances placed in the template, in stored order. A room with none leaves the
        // member undefined.
        for (const RoomPlacedInstance& r : room->placed) {
            ZBObjectBase* is = NewStruct();
            RootHold holdInstance(is);
            is->AddInt("x", r.x, p);
            is->AddInt("y", r.y, p);
            // The object is given by name, not by index, so a script has to look the name up to
            // get the asset.
            is->AddString("object_index", Object_GetName(r.objectIndex), p);
            is->AddInt("creation_code", CodeIdOf(r.creationCode), p);
            is->AddInt("pre_creation_code", CodeIdOf(r.preCreationCode), p);
            is->AddReal("xscale", r.xScale, p);
            is->AddReal("yscale", r.yScale, p);
            is->AddReal("image_speed", r.imageSpeed, p);
            is->AddInt("image_index", r.imageIndex, p);
            // The colour is stored as a signed number, so one with its top bit set reads as
            // negative: 0xFFFFFFFF becomes -1.
            is->AddInt("colour", static_cast<int32_t>(r.colour), p);
            is->AddReal("angle", r.angle, p);
            is->AddRef("id", RefPayload(REF_INSTANCE, r.id), p);
            AppendStruct(list, i++, is);
        }
    }
}

}  // namespace

// Connects the script names to the functions above, each with its argument count. Both spellings
// of the background colour setter are bound to the shared stub, so scripts that call them still
// find a function.
void Room_RegisterBuiltins() {
    Builtin_Register("room_exists", F_RoomExists, 1);
    Builtin_Register("room_get_name", F_RoomGetName, 1);
    Builtin_Register("room_get_info", F_RoomGetInfo, 1);
    Builtin_Register("room_set_width", F_RoomSetWidth, 2);
    Builtin_Register("room_set_height", F_RoomSetHeight, 2);
    Builtin_Register("room_set_persistent", F_RoomSetPersistent, 2);
    Builtin_Register("room_set_background_color", Misc_StubZero, 3);
    Builtin_Register("room_set_background_colour", Misc_StubZero, 3);
    Builtin_Register("room_set_viewport", F_RoomSetViewport, 7);
    Builtin_Register("room_get_viewport", F_RoomGetViewport, 2);
    Builtin_Register("room_set_view_enabled", F_RoomSetViewEnabled, 2);
    Builtin_Register("room_add", F_RoomAdd, 0);
    Builtin_Register("room_duplicate", F_RoomDuplicate, 1);
    Builtin_Register("room_assign", F_RoomAssign, 2);
    Builtin_Register("room_instance_add", F_RoomInstanceAdd, 4);
    Builtin_Register("room_instance_clear", F_RoomInstanceClear, 1);
    Builtin_Register("room_get_camera", F_RoomGetCamera, 2);
    Builtin_Register("room_set_camera", F_RoomSetCamera, 3);
}
