// The layer built-ins that act on a layer as a whole, the target room, the
// forced draw depth, the argument lookups every family shares, and the one
// registration table of every layer built-in.
//
// Every built-in sets its default result first, checks its own argument
// count, then finds the target room, the layer and the element; a layer or
// element that is not found leaves the default result and changes nothing
// (some say so on the console, as their row asks).
#include "runner/room/Function_Layer.h"

#include <stdio.h>
#include <string.h>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Builtin.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/font/UILayer.h"
#include "runner/function/Function_Array.h"
#include "runner/object/Instance.h"
#include "runner/room/Asset.h"
#include "runner/room/Room.h"
#include "runner/room/Room_Draw.h"
#include "runner/room/Tilemap.h"
#include "runner/run/RunServices.h"
#include "runner/sequence/Sequence.h"
#include "runner/sprite/SpriteDraw.h"

// Index of the room the layer built-ins work on, -1 standing for the current room. It is shared
// state: one layer_set_target_room call redirects each later built-in that finds its room through
// Layer_GetTargetRoom, until the value is changed again.
int32_t g_LayerTargetRoom = -1;

// Falls through three choices. A running room is taken only when it is persistent, so changes
// reach its live state; otherwise the room's template is used, and an index that names neither
// falls back to the current room. The result is null when that fallback is null, so callers must
// check it.
CRoom* Layer_GetTargetRoom() {
    if (g_LayerTargetRoom == -1) return CurrentRoom;
    CRoom* running = Room_GetRunning(g_LayerTargetRoom);
    if (running != nullptr && running->persistent) return running;
    if (CRoom* tmpl = Room_Get(g_LayerTargetRoom)) return tmpl;
    return CurrentRoom;
}

// The value's type decides the lookup. A string is matched as a layer name, so "3" looks for a
// layer named 3, while the number 3 or a layer reference looks for id 3. A null room gives null,
// which lets callers pass Layer_GetTargetRoom() straight in.
CLayer* Layer_FindArg(CRoom* room, const RValue* args, int i) {
    if (room == nullptr) return nullptr;
    if (Value_Kind(&args[i]) == VALUE_STRING) return room->FindLayerByName(Arg_GetString(args, i));
    return room->GetLayer(int32_t(Arg_GetRefIndex(args, i, REF_LAYER, false)));
}

// Kind 0 accepts an element of whatever kind. With another kind, a mismatch gives the same null as
// a missing id, so a caller that asked for a kind can read that kind's fields on a non-null
// result.
CLayerElement* Layer_FindElementArg(CRoom* room, const RValue* args, int i, int32_t kind) {
    if (room == nullptr) return nullptr;
    CLayerElement* e = room->GetLayerElement(Arg_GetInt32(args, i));
    if (e == nullptr || (kind != 0 && e->kind != kind)) return nullptr;
    return e;
}

// Searches this layer's own list and not the room, so an id that lives on another layer gives
// null. The layer itself must not be null.
CLayerElement* Layer_FindElementOnLayer(const CLayer* layer, int32_t id) {
    for (CLayerElement* e = layer->elementsHead; e != nullptr; e = e->next) {
        if (e->id == id) return e;
    }
    return nullptr;
}

// Letter case is ignored and unnamed elements are skipped. When several elements share a name, the
// first in list order wins.
CLayerElement* Layer_FindElementByName(const CLayer* layer, const char* text) {
    if (text == nullptr) return nullptr;
    for (CLayerElement* e = layer->elementsHead; e != nullptr; e = e->next) {
        if (e->name != nullptr && strcasecmp(e->name, text) == 0) return e;
    }
    return nullptr;
}

int32_t Layer_AddNewElement(CRoom* room, CLayer* layer, CLayerElement* element) {
    // The last argument tells the room whether it is the current one; a template or another room
    // chosen as target passes false.
    return room->AddLayerElement(layer, element, room == CurrentRoom);
}

// Takes the bare built-in name and builds the message around it, whereas CountIs below takes the
// whole message. Both report the error and return false, and the caller then has to leave at once,
// before it reads arguments that may not be there.
bool Layer_CountIs(int argc, int wanted, const char* name) {
    if (argc == wanted) return true;
    Error_ReportRuntime("%s() - wrong number of arguments", name);
    return false;
}

namespace {

// Reports message on a wrong count.
bool CountIs(int argc, int wanted, const char* message) {
    if (argc == wanted) return true;
    // The message goes through "%s" so that a percent sign in it is printed as text and not read
    // as a format.
    Error_ReportRuntime("%s", message);
    return false;
}

// An id of -1 makes the reference that stands for no layer.
void SetLayerRef(RValue* r, int32_t id) { Value_InitRefTyped(r, REF_LAYER, id); }

// The layer of argument 0 in the target room.
CLayer* LayerOfArg0(RValue* args) { return Layer_FindArg(Layer_GetTargetRoom(), args, 0); }

// A new array of the references of the room's layers that are not
// auto-created, those at depth only when atDepth.
void LayerRefArray(RValue* r, CRoom* room, bool atDepth, int32_t depth) {
    // The array is made before the room is checked, so a null room gives an empty array and not an
    // unset result.
    Array_NewResult(r);
    if (room == nullptr) return;
    for (const CLayer* l = room->layersHead; l != nullptr; l = l->next) {
        // With layers at depths 100, 100 and 300, asking for depth 100 yields two references and
        // asking for 200 yields none. Without atDepth the depth argument is ignored, and only
        // auto-created layers are left out.
        if (l->autoCreated || (atDepth && l->depth != depth)) continue;
        RValue ref;
        SetLayerRef(&ref, l->id);
        Array_AppendValue(r, &ref);
    }
}

void F_LayerGetId(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    // The default is a layer reference of -1, not the plain number -1. The room is tested before
    // the argument count, so with no room a wrong count goes unreported.
    SetLayerRef(r, -1);
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    if (!CountIs(argc, 1, "layer_get_id() - takes a single argument")) return;
    if (CLayer* layer = room->FindLayerByName(Arg_GetString(args, 0))) SetLayerRef(r, layer->id);
}

void F_LayerGetIdAtDepth(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    if (!CountIs(argc, 1, "layer_get_id_at_depth() - takes a single argument")) return;
    const int32_t depth = Arg_GetInt32(args, 0);
    LayerRefArray(r, Layer_GetTargetRoom(), true, depth);
    // An empty array is not handed out: when no layer matches, the array gets one reference of -1,
    // so game code can read entry 0 without checking the length first.
    if (Array_LengthOf(r) > 0) return;
    RValue none;
    SetLayerRef(&none, -1);
    Array_AppendValue(r, &none);
}

void F_LayerGetDepth(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, -1);
    if (!CountIs(argc, 1, "layer_get_depth() - wrong number of arguments")) return;
    CLayer* layer = LayerOfArg0(args);
    if (layer == nullptr) {
        Console_Printf("layer_get_depth() - layer not found in current room\n");
        return;
    }
    Value_InitReal(r, layer->depth);
}

// A name holding "gui_gui_layer" makes a GUI-space layer, else one holding
// "gui_layer" a viewport-space layer.
int32_t SpaceForName(const char* name) {
    // The longer text must be tested first, because "gui_gui_layer" itself contains "gui_layer";
    // in the other order each GUI-space name would come out as viewport space. "my_gui_layer"
    // gives viewport space, "my_gui_gui_layer" GUI space.
    if (strstr(name, "gui_gui_layer") != nullptr) return LAYER_SPACE_GUI;
    if (strstr(name, "gui_layer") != nullptr) return LAYER_SPACE_VIEWPORT;
    return LAYER_SPACE_ROOM;
}

void F_LayerCreate(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    SetLayerRef(r, -1);
    if (argc <= 0) {
        Error_ReportRuntime("layer_create() - must have at least 1 argument");
        return;
    }
    const int32_t depth = Arg_GetInt32(args, 0);
    // A null name marks the one-argument call. It is tested again below, where a given name
    // selects the space and a missing one is replaced by a generated name.
    const char* name = argc >= 2 ? Arg_GetString(args, 1) : nullptr;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = nullptr;
    if (room != nullptr) {
        layer = room->CreateLayer(depth, name, LAYER_SPACE_ROOM);
    } else {
        // With no room the layer belongs to none; its reference is still given.
        layer = Layer_New();
        layer->id = Layer_NextId();
        layer->depth = depth;
        if (name != nullptr) {
            // The extra byte holds the terminating zero, which the copy below brings along with
            // the text.
            char* copy = static_cast<char*>(Memory_Alloc(strlen(name) + 1, __FILE__, __LINE__, true));
            memcpy(copy, name, strlen(name) + 1);
            layer->name = copy;
        }
    }
    if (name != nullptr) {
        // The space is decided after the layer took its place as a room-space layer.
        layer->space = SpaceForName(name);
    } else {
        char text[16];
        // The generated name ends in the layer's id in hexadecimal: id 26 gives "_layer_1a". The
        // longest case fits the buffer exactly, with 7 characters of prefix, 8 hex digits and the
        // terminating zero making 16. A longer prefix needs a larger buffer, or snprintf cuts the
        // id short.
        snprintf(text, sizeof text, "%s_%x", "_layer", unsigned(layer->id));
        char* copy = static_cast<char*>(Memory_Alloc(strlen(text) + 1, __FILE__, __LINE__, true));
        memcpy(copy, text, strlen(text) + 1);
        layer->name = copy;
    }
    SetLayerRef(r, layer->id);
}

void F_LayerDestroy(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, -1);
    if (!CountIs(argc, 1, "layer_destroy() - wrong number of arguments")) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = Layer_FindArg(room, args, 0);
    if (layer == nullptr) {
        Console_Printf("layer_destroy() - layer not found in current room\n");
        return;
    }
    // The layer pointer must not be used after this call. The result stays -1 on success too, so
    // it does not tell game code whether a layer was destroyed.
    room->DestroyLayer(layer->id);
}

// Activates or deactivates the instances of a layer that is not in room space.
void SetLayerInstancesActive(CLayer* layer, bool active) {
    for (CLayerElement* e = layer->elementsHead; e != nullptr; e = e->next) {
        // Elements of other kinds, and instance elements with no instance attached, are passed
        // over.
        if (e->kind != LAYER_ELEMENT_INSTANCE || e->instance.instance == nullptr) continue;
        if (active) {
            e->instance.instance->Activate();
        } else {
            e->instance.instance->Deactivate();
        }
    }
}

void F_LayerSetVisible(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, -1);
    if (!CountIs(argc, 2, "layer_set_visible() - wrong number of arguments")) return;
    CLayer* layer = LayerOfArg0(args);
    if (layer == nullptr) {
        Console_Printf("layer_set_visible() - could not find specified layer in current room\n");
        return;
    }
    const bool visible = Arg_GetBool(args, 1);
    layer->visible = visible ? 1 : 0;
    // For a room-space layer the flag is the whole effect; its instances are neither activated nor
    // deactivated.
    if (layer->space == LAYER_SPACE_ROOM) return;
    // Layout is redone only when the layer is being shown, and before its instances are activated
    // below. The UI layer is found by the layer's name, so an unnamed layer skips this step but
    // still has its instances switched.
    if (visible && layer->name != nullptr) {
        UILayer_RelayoutForLayer(UILayer_FindByName(layer->name));
    }
    SetLayerInstancesActive(layer, visible);
}

void F_LayerGetVisible(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, 0);
    if (!CountIs(argc, 1, "layer_get_visible() - wrong number of arguments")) return;
    CLayer* layer = LayerOfArg0(args);
    if (layer == nullptr) {
        Console_Printf("layer_get_visible() - could not find specified layer in current room\n");
        return;
    }
    // The stored flag is reduced to 0 or 1, whatever nonzero value it holds.
    Value_InitReal(r, layer->visible != 0 ? 1 : 0);
}

void F_LayerExists(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, 0);
    if (!CountIs(argc, 1, "layer_exists() - wrong number of arguments")) return;
    if (LayerOfArg0(args) != nullptr) Value_InitReal(r, 1);
}

// A room-space layer's offset, else the position of the UI layer linked to it.
void LayerPosition(RValue* r, int argc, RValue* args, bool yAxis, const char* message) {
    Value_InitReal(r, 0);
    if (!CountIs(argc, 1, message)) return;
    CLayer* layer = LayerOfArg0(args);
    if (layer == nullptr) return;
    // The layer's space decides who owns the position: the layer itself in room space, the linked
    // UI layer elsewhere. A layer outside room space with no UI layer linked to it reports 0, the
    // same value as a layer that is not found.
    if (layer->space == LAYER_SPACE_ROOM) {
        Value_InitReal(r, yAxis ? layer->yOffset : layer->xOffset);
    } else if (const UILayer* ui = UILayer_FindByLayer(layer)) {
        Value_InitReal(r, yAxis ? ui->y : ui->x);
    }
}
void F_LayerGetX(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    LayerPosition(r, argc, args, false, "layer_get_x() - wrong number of arguments");
}
void F_LayerGetY(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    LayerPosition(r, argc, args, true, "layer_get_y() - wrong number of arguments");
}

// layer_x and layer_y: the offset of a room-space layer, else the position
// of the UI layer linked to it.
void SetLayerPosition(RValue* r, int argc, RValue* args, bool yAxis, const char* name) {
    Value_InitReal(r, -1);
    if (!Layer_CountIs(argc, 2, name)) return;
    CLayer* layer = LayerOfArg0(args);
    if (layer == nullptr) return;
    const float v = Arg_GetFloat(args, 1);
    // The conditional expression below yields the field itself and not a copy of it, so the
    // assignment writes straight into yOffset or xOffset. A layer outside room space with no
    // linked UI layer is left unchanged.
    if (layer->space == LAYER_SPACE_ROOM) {
        (yAxis ? layer->yOffset : layer->xOffset) = v;
    } else if (UILayer* ui = UILayer_FindByLayer(layer)) {
        (yAxis ? ui->y : ui->x) = v;
    }
}
void F_LayerX(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    SetLayerPosition(r, argc, args, false, "layer_x");
}
void F_LayerY(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    SetLayerPosition(r, argc, args, true, "layer_y");
}

void SetLayerSpeed(RValue* r, int argc, RValue* args, bool vertical, const char* name) {
    Value_InitReal(r, -1);
    if (!Layer_CountIs(argc, 2, name)) return;
    // As above, the conditional picks the field to be written. The speed argument is read only
    // once a layer has been found.
    if (CLayer* layer = LayerOfArg0(args)) (vertical ? layer->vSpeed : layer->hSpeed) = Arg_GetFloat(args, 1);
}
void F_LayerHSpeed(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    SetLayerSpeed(r, argc, args, false, "layer_hspeed");
}
void F_LayerVSpeed(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    SetLayerSpeed(r, argc, args, true, "layer_vspeed");
}

void GetLayerSpeed(RValue* r, int argc, RValue* args, bool vertical, const char* name) {
    Value_InitReal(r, 0);
    if (!Layer_CountIs(argc, 1, name)) return;
    if (CLayer* layer = LayerOfArg0(args)) Value_InitReal(r, vertical ? layer->vSpeed : layer->hSpeed);
}
void F_LayerGetHSpeed(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    GetLayerSpeed(r, argc, args, false, "layer_get_hspeed");
}
void F_LayerGetVSpeed(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    GetLayerSpeed(r, argc, args, true, "layer_get_vspeed");
}

// Unlike its neighbours this one does not use the target room: the argument is a UI layer's name
// and is looked up among the UI layers. A name that matches none gives undefined and not -1.
void F_LayerGetFlexpanelNode(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    if (!CountIs(argc, 1, "layer_get_flexpanel_node() - wrong number of arguments")) return;
    UILayer* ui = UILayer_FindByName(Arg_GetString(args, 0));
    if (ui == nullptr) {
        Value_InitUndefined(r);
        return;
    }
    Value_InitRefTyped(r, REF_FLEXPANEL, ui->GetRootPanelId());
}

// The result is -1 whether or not a script was set. The argument value itself is passed on, not an
// index taken from it, so the setter sees what type of value it was.
void SetLayerScript(RValue* r, int argc, RValue* args, bool end, const char* name) {
    Value_InitReal(r, -1);
    if (!Layer_CountIs(argc, 2, name)) return;
    CLayer* layer = LayerOfArg0(args);
    if (layer == nullptr) return;
    // The setter checks the value, reports one that names no script and
    // stores it all the same; it makes the shared layer-script instance when
    // the value names something to run.
    if (end) {
        Layer_SetEndScript(layer, &args[1]);
    } else {
        Layer_SetBeginScript(layer, &args[1]);
    }
}
void F_LayerScriptBegin(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    SetLayerScript(r, argc, args, false, "layer_script_begin");
}
void F_LayerScriptEnd(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    SetLayerScript(r, argc, args, true, "layer_script_end");
}

void GetLayerScript(RValue* r, int argc, RValue* args, bool end, const char* name) {
    // This script reference of -1 is what game code receives for a wrong count or a layer that is
    // not found.
    Value_InitRefTyped(r, REF_SCRIPT, -1);
    if (!Layer_CountIs(argc, 1, name)) return;
    CLayer* layer = LayerOfArg0(args);
    if (layer == nullptr) return;
    // The default reference is released first, since the copy then takes over the same result
    // value.
    Value_Free(r);
    Value_CopyInto(r, end ? &layer->endScript : &layer->beginScript);
}
void F_LayerGetScriptBegin(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    GetLayerScript(r, argc, args, false, "layer_get_script_begin");
}
void F_LayerGetScriptEnd(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    GetLayerScript(r, argc, args, true, "layer_get_script_end");
}

void F_LayerShader(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, -1);
    if (!Layer_CountIs(argc, 2, "layer_shader")) return;
    // The index is stored as given, with no check here that such a shader exists.
    if (CLayer* layer = LayerOfArg0(args)) layer->shader = Arg_GetInt32(args, 1);
}

void F_LayerGetShader(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitRefTyped(r, REF_SHADER, -1);
    if (!Layer_CountIs(argc, 1, "layer_get_shader")) return;
    if (CLayer* layer = LayerOfArg0(args)) Value_InitRefTyped(r, REF_SHADER, layer->shader);
}

// These three check no argument count; without an argument the setter does nothing.
void F_LayerSetTargetRoom(RValue*, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    if (argc < 1) return;
    // The index is not checked here. Layer_GetTargetRoom resolves it on each later use, so an
    // index that names no room acts as the current room.
    g_LayerTargetRoom = Arg_GetInt32(args, 0);
}

void F_LayerGetTargetRoom(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
    // Gives the stored value, so -1 comes back when no target is set, not the index of the current
    // room.
    Value_InitReal(r, double(g_LayerTargetRoom));
}

void F_LayerResetTargetRoom(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue*) { g_LayerTargetRoom = -1; }

void F_LayerGetAll(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue*) {
    Value_InitReal(r, -1);
    if (!CountIs(argc, 0, "layer_get_all() - doesn't take any arguments")) return;
    CRoom* room = Layer_GetTargetRoom();
    // With no room the result stays the number -1, while a room without listed layers gives an
    // empty array.
    if (room == nullptr) return;
    LayerRefArray(r, room, false, 0);
}

void F_LayerGetAllElements(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, -1);
    if (!CountIs(argc, 1, "layer_get_all_elements() - takes one argument")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    CLayer* layer = Layer_FindArg(room, args, 0);
    if (layer == nullptr) {
        Console_Printf("layer_get_all_elements() - can't find specified layer\n");
        return;
    }
    Array_NewResult(r);
    // The walk stops at the end of the list or after elementCount steps, whichever comes first. A
    // skipped element uses up a step as well, because continue still runs the --left of the loop
    // header.
    int32_t left = layer->elementCount;
    for (CLayerElement* e = layer->elementsHead; e != nullptr && left > 0; e = e->next, --left) {
        // A destroyed instance, or one whose destruction is pending, can still be linked to the
        // layer; it is left out so that game code does not get its id.
        if (e->kind == LAYER_ELEMENT_INSTANCE && e->instance.instance != nullptr &&
            (e->instance.instance->instanceFlags & (kInstDestroyed | kInstDestroyPending)) != 0) {
            continue;
        }
        // Game code may read the cells next: packed cells are expanded first.
        if (e->kind == LAYER_ELEMENT_TILEMAP) Tilemap_Expand(e);
        RValue id;
        // Elements are given as plain number ids, unlike the layer references that layer_get_all
        // returns.
        Value_InitReal(&id, e->id);
        Array_AppendValue(r, &id);
    }
}

void F_LayerGetName(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, -1);
    if (!CountIs(argc, 1, "layer_get_name() - takes a layer name or ID")) return;
    // A layer without a name gives an empty string, which sets it apart from the -1 of a layer
    // that is not found.
    if (CLayer* layer = LayerOfArg0(args)) Value_InitString(r, layer->name != nullptr ? layer->name : "");
}

void F_LayerGetType(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, -1);
    // Only a missing argument is refused, and without a message; extra arguments are ignored.
    if (argc < 1) return;
    if (CLayer* layer = LayerOfArg0(args)) Value_InitReal(r, layer->space);
}

void F_LayerDepth(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, -1);
    if (!CountIs(argc, 2, "layer_depth() - wrong number of parameters")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    CLayer* layer = Layer_FindArg(room, args, 0);
    if (layer == nullptr) {
        Console_Printf("layer_depth() - can't find specified layer\n");
        return;
    }
    const int32_t depth = Arg_GetInt32(args, 1);
    // Leaves before the instances are touched, so setting a layer to the depth it already has
    // queues nothing in g_DepthChanges.
    if (depth == layer->depth) return;
    room->SetLayerDepth(layer, depth, false);
    // The layer's instances take its depth; the pending pass finds each one
    // already on the layer of that depth.
    for (CLayerElement* e = layer->elementsHead; e != nullptr; e = e->next) {
        if (e->kind != LAYER_ELEMENT_INSTANCE || e->instance.instance == nullptr) continue;
        CInstance* inst = e->instance.instance;
        inst->depth = float(depth);
        bool listed = false;
        // Keeps an instance from being queued twice. If the list holds A and the layer holds A and
        // B, both get the new depth but only B is added. The scan covers the whole list for each
        // instance, so its cost grows with the product of the two.
        for (CInstance* c : g_DepthChanges) listed = listed || c == inst;
        if (!listed) g_DepthChanges.push_back(inst);
    }
}

// The element of argument 0 for the element queries, with their console lines.
CLayerElement* QueriedElement(RValue* args, const char* name) {
    // A null result covers both a missing room and a missing element, each already reported on the
    // console under the caller's name, so callers return without a message of their own.
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) {
        Console_Printf("%s() - room is invalid\n", name);
        return nullptr;
    }
    CLayerElement* e = Layer_FindElementArg(room, args, 0, 0);
    if (e == nullptr) Console_Printf("%s() - can't find specified element\n", name);
    return e;
}

void F_LayerGetElementLayer(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, -1);
    if (!CountIs(argc, 1, "layer_get_element_layer() - takes a single parameter")) return;
    CLayerElement* e = QueriedElement(args, "layer_get_element_layer");
    if (e == nullptr) return;
    // An element can be known to the room and still have no layer, so this has to be tested before
    // its id is read.
    if (e->layer == nullptr) {
        Console_Printf("layer_get_element_layer() - element is not on a valid layer\n");
        return;
    }
    Value_InitReal(r, e->layer->id);
}

void F_LayerGetElementType(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, -1);
    if (!CountIs(argc, 1, "layer_get_element_type() - takes a single parameter")) return;
    if (CLayerElement* e = QueriedElement(args, "layer_get_element_type")) Value_InitReal(r, e->kind);
}

void F_LayerElementMove(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, -1);
    if (!CountIs(argc, 2, "layer_element_move() - takes two parameters")) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayerElement* e = QueriedElement(args, "layer_element_move");
    if (e == nullptr) return;
    // The room needs no check of its own here: QueriedElement resolved the same target room and
    // would have returned null without one.
    CLayer* target = Layer_FindArg(room, args, 1);
    if (target == nullptr) {
        Console_Printf("layer_element_move() - can't find target layer\n");
        return;
    }
    CLayer* old = e->layer;
    // Moving an element to the layer it is already on changes nothing, so it keeps its place in
    // that layer's list.
    if (target == old) return;
    // Off the old layer's list only: the old layer stays, even when it is
    // auto-created and now empty.
    if (old != nullptr) {
        // Unlinks from a doubly linked list whose ends are the layer's head and tail. From A, B,
        // C, taking out B joins A and C; taking out A makes B the head with no previous element;
        // taking out a sole element leaves both ends null.
        if (e->previous != nullptr) {
            e->previous->next = e->next;
        } else {
            old->elementsHead = e->next;
        }
        if (e->next != nullptr) {
            e->next->previous = e->previous;
        } else {
            old->elementsTail = e->previous;
        }
        // The element's own links are cleared so that it carries no pointers into the old list
        // when it is linked to the target. The count has to drop with it, since
        // layer_get_all_elements limits its walk by elementCount.
        e->next = e->previous = nullptr;
        --old->elementCount;
    }
    CInstance* inst = e->kind == LAYER_ELEMENT_INSTANCE ? e->instance.instance : nullptr;
    if (inst != nullptr) {
        inst->layerId = target->id;
        inst->instanceFlags |= kInstOnLayer;
        // The two tree flags together encode the target's space: room space clears both, viewport
        // space sets only kInstTreeOther, and GUI space sets both. Each branch sets or clears its
        // flag outright, so nothing of the old layer's space remains.
        if (target->space == LAYER_SPACE_ROOM) {
            inst->instanceFlags &= ~kInstTreeOther;
        } else {
            inst->instanceFlags |= kInstTreeOther;
        }
        if (target->space == LAYER_SPACE_GUI) {
            inst->instanceFlags |= kInstTreeGui;
        } else {
            inst->instanceFlags &= ~kInstTreeGui;
        }
    }
    room->LinkLayerElement(target, e, false);
    // Runs last, once the instance has its new layer id and flags and the element is linked to the
    // target. It applies only to instances moved to a room-space layer.
    if (inst != nullptr && target->space == LAYER_SPACE_ROOM) room->RepositionInstanceElement(inst);
}

void F_LayerForceDrawDepth(RValue*, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    if (!CountIs(argc, 2, "layer_force_draw_depth() - takes two parameters")) return;
    g_RoomDraw.forceDepth = Arg_GetBool(args, 0);
    // The depth passes through a 32-bit integer, so a fraction is lost before clamping. It is
    // stored even when argument 0 switches forcing off, and layer_get_forced_depth returns it
    // regardless of the switch.
    g_RoomDraw.forcedDepth = Depth_Clamp(float(Arg_GetInt32(args, 1)));
}

void F_LayerIsDrawDepthForced(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
    Value_InitReal(r, g_RoomDraw.forceDepth ? 1 : 0);
}

void F_LayerGetForcedDepth(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
    Value_InitReal(r, g_RoomDraw.forcedDepth);
}

// Whether a sequence element set up in the target room plays the sequence.
void F_SequenceInstanceExists(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitBool(r, 0);
    if (!Layer_CountIs(argc, 1, "sequence_instance_exists")) return;
    const int32_t sequence = Arg_GetInt32(args, 0);
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    // The argument is a sequence index, not an element id: two elements playing sequence 4 both
    // answer for 4, and the first match ends the search. An id in this list may have no element
    // behind it, hence the null test.
    for (int32_t id : room->sequenceElementIds) {
        CLayerElement* e = room->GetLayerElement(id);
        if (e != nullptr && e->kind == LAYER_ELEMENT_SEQUENCE && e->sequence.sequence == sequence) {
            Value_InitBool(r, 1);
            return;
        }
    }
}

// Each row gives the name game code calls, the routine and the argument count handed to
// Builtin_Register. Most of the routines also check argc themselves, so a change to the accepted
// count has to be made in both places.
const BuiltinEntry kLayerRows[] = {
    {"layer_get_id", F_LayerGetId, 1},
    {"layer_get_id_at_depth", F_LayerGetIdAtDepth, 1},
    {"layer_get_depth", F_LayerGetDepth, 1},
    {"layer_create", F_LayerCreate, 2},
    {"layer_destroy", F_LayerDestroy, 1},
    {"layer_set_visible", F_LayerSetVisible, 2},
    {"layer_get_visible", F_LayerGetVisible, 1},
    {"layer_exists", F_LayerExists, 1},
    {"layer_get_x", F_LayerGetX, 1},
    {"layer_get_y", F_LayerGetY, 1},
    {"layer_hspeed", F_LayerHSpeed, 2},
    {"layer_get_hspeed", F_LayerGetHSpeed, 1},
    {"layer_get_vspeed", F_LayerGetVSpeed, 1},
    {"layer_get_flexpanel_node", F_LayerGetFlexpanelNode, 1},
    {"layer_script_begin", F_LayerScriptBegin, 2},
    {"layer_script_end", F_LayerScriptEnd, 2},
    {"layer_shader", F_LayerShader, 2},
    {"layer_get_script_begin", F_LayerGetScriptBegin, 1},
    {"layer_get_script_end", F_LayerGetScriptEnd, 1},
    {"layer_get_shader", F_LayerGetShader, 1},
    {"layer_set_target_room", F_LayerSetTargetRoom, 1},
    {"layer_get_target_room", F_LayerGetTargetRoom, 0},
    {"layer_reset_target_room", F_LayerResetTargetRoom, 0},
    {"layer_get_all", F_LayerGetAll, 0},
    {"layer_get_all_elements", F_LayerGetAllElements, 1},
    {"layer_get_name", F_LayerGetName, 1},
    {"layer_depth", F_LayerDepth, 2},
    {"layer_get_element_layer", F_LayerGetElementLayer, 1},
    {"layer_get_element_type", F_LayerGetElementType, 1},
    {"layer_element_move", F_LayerElementMove, 2},
    {"layer_force_draw_depth", F_LayerForceDrawDepth, 2},
    {"layer_is_draw_depth_forced", F_LayerIsDrawDepthForced, 0},
    {"layer_get_forced_depth", F_LayerGetForcedDepth, 0},
    {"layer_get_type", F_LayerGetType, 1},
    {"layer_x", F_LayerX, 2},
    {"layer_y", F_LayerY, 2},
    {"layer_vspeed", F_LayerVSpeed, 2},
    {"sequence_instance_exists", F_SequenceInstanceExists, 1},
};

void RegisterRows(LayerBuiltinRows rows) {
    // Rows are registered in table order, so a row's position in its table carries over to the
    // order of registration.
    for (int i = 0; i < rows.count; ++i) Builtin_Register(rows.rows[i].name, rows.rows[i].routine, rows.rows[i].argumentCount);
}

}  // namespace

void Layer_RegisterBuiltins() {
    // The count comes from the array's size, so a row added to kLayerRows is registered without
    // further change. The other families hand over their own row tables and counts.
    RegisterRows({kLayerRows, int(sizeof kLayerRows / sizeof kLayerRows[0])});
    RegisterRows(LayerBackground_Rows());
    RegisterRows(LayerSequence_Rows());
    RegisterRows(LayerInstance_Rows());
    RegisterRows(LayerSprite_Rows());
    RegisterRows(LayerText_Rows());
    RegisterRows(LayerTile_Rows());
    RegisterRows(Tilemap_LayerRows());
    RegisterRows(Tilemap_Rows());
    RegisterRows(TileCell_Rows());
    // The tileset queries of the resource area close the layer table.
    Tileset_RegisterBuiltins();
}
