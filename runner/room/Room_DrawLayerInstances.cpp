// Instances on layers: activating and deactivating a layer's instances,
// moving an instance to a layer, asking what a layer holds, destroying a
// layer's instances; and the two built-ins that draw tiles straight from the
// layer model inside a draw event (draw_tile, draw_tilemap).
#include "runner/base/Console.h"
#include "runner/code/Code_Builtin.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/object/Instance.h"
#include "runner/object/Object_Class.h"
#include "runner/room/Background.h"
#include "runner/room/Function_Layer.h"
#include "runner/room/Room.h"
#include "runner/room/Room_Draw.h"
#include "runner/room/Tilemap.h"
#include "runner/run/RunServices.h"
#include "runner/gfx/Graphics.h"

namespace {

// Instance ids start here; smaller numbers given to layer_has_instance are
// object indices.
constexpr int32_t kFirstInstanceId = 100000;
// The instance reference of "no instance".
constexpr int32_t kNoInstance = -4;

bool CountIs(int argc, int wanted, const char* message) {
    if (argc == wanted) return true;
    Error_ReportRuntime("%s", message);
    return false;
}

CLayer* LayerArg(RValue* args, int i) { return Layer_FindArg(Layer_GetTargetRoom(), args, i); }

void F_InstanceActivateLayer(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, 0);
    if (!CountIs(argc, 1, "instance_activate_layer() - wrong number of arguments")) return;
    CLayer* layer = LayerArg(args, 0);
    if (layer == nullptr) return;
    // Deactivated instances end the list: walk back until an active one.
    for (CLayerElement* e = layer->elementsTail; e != nullptr; e = e->previous) {
        if (e->kind != LAYER_ELEMENT_INSTANCE || e->instance.instance == nullptr) continue;
        CInstance* inst = e->instance.instance;
        if ((inst->instanceFlags & kInstDeactivated) == 0) break;
        inst->SetDeactivatedFlag(false);
        g_PendingActivations.push_back(inst);
    }
}

void F_InstanceDeactivateLayer(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, 0);
    if (!CountIs(argc, 1, "instance_deactivate_layer() - wrong number of arguments")) return;
    CLayer* layer = LayerArg(args, 0);
    if (layer == nullptr) return;
    for (CLayerElement* e = layer->elementsHead; e != nullptr; e = e->next) {
        if (e->kind != LAYER_ELEMENT_INSTANCE || e->instance.instance == nullptr) continue;
        CInstance* inst = e->instance.instance;
        if ((inst->instanceFlags & kInstDeactivated) != 0) break;
        inst->SetDeactivatedFlag(true);
        g_PendingActivations.push_back(inst);
    }
}

// Puts an instance id on a layer of a room that is not the current one (a
// template, or a persistent room's running copy): the id's element there
// moves to the layer and is bound to its instance when the room is entered.
void AddInstanceIdToOtherRoom(CRoom* room, CLayer* layer, int32_t instanceId) {
    if (CLayerElement** found = room->instanceElementMap.FindValue(instanceId)) {
        CLayerElement* old = *found;
        // Already on that layer: taking it off could destroy an emptied
        // auto-created layer before the id is put back on it.
        if (old->layer == layer) return;
        // A persistent room's running copy keeps its instances bound while it
        // waits, and entering it again sets up no elements: the instance
        // itself moves, or it would stand on a layer that no longer holds it.
        CInstance* bound = old->instance.instance;
        if (bound != nullptr && (bound->instanceFlags & kInstOnLayer) != 0 && bound->layerId == old->layer->id) {
            room->RemoveInstanceFromLayer(bound);
            room->AddInstanceToLayer(layer, bound, 0);
            return;
        }
        CLayer* named = old->layer != nullptr ? room->GetLayer(old->layer->id) : nullptr;
        if (named != old->layer || named == nullptr) {
            Console_Printf("Layer system integrity compromised, instance %d not on layer %d\n", instanceId,
                           old->layer != nullptr ? old->layer->id : -1);
        } else {
            room->RemoveLayerElementById(old->id, true, false);
        }
    }
    CLayerElement* e = Layer_NewElement(LAYER_ELEMENT_INSTANCE);
    e->id = Layer_NextElementId();
    e->instance.instanceId = instanceId;
    room->LinkLayerElement(layer, e, false);
}

void F_LayerAddInstance(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, -1);
    if (!CountIs(argc, 2, "layer_add_instance() - wrong number of arguments")) return;
    CLayer* layer = LayerArg(args, 0);
    if (layer == nullptr) {
        Error_ReportRuntime("layer_add_instance() - could not find specified layer in current room");
        return;
    }
    CRoom* room = Layer_GetTargetRoom();
    const int32_t id = Arg_GetInt32(args, 1);
    if (room != CurrentRoom) {
        AddInstanceIdToOtherRoom(room, layer, id);
        return;
    }
    CInstance* inst = Instance_FindById(id);
    if (inst == nullptr) {
        Error_ReportRuntime("layer_add_instance() - could not find specified instance");
        return;
    }
    room->RemoveInstanceFromLayer(inst);
    room->AddInstanceToLayer(layer, inst, 0);
}

void F_LayerHasInstance(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitBool(r, 0);
    if (!CountIs(argc, 2, "layer_has_instance() - wrong number of arguments")) return;
    CLayer* layer = LayerArg(args, 0);
    if (layer == nullptr) {
        Console_Printf("layer_has_instance() - could not find specified layer in current room\n");
        return;
    }
    const int32_t n = Arg_GetInt32(args, 1);
    if (n >= kFirstInstanceId) {
        CInstance* inst = Instance_FindById(n);
        if (inst == nullptr) {
            Console_Printf("layer_has_instance() - could not find specified instance\n");
            return;
        }
        Value_InitBool(r, (inst->instanceFlags & kInstOnLayer) != 0 && inst->layerId == layer->id ? 1 : 0);
        return;
    }
    for (CLayerElement* e = layer->elementsHead; e != nullptr; e = e->next) {
        if (e->kind != LAYER_ELEMENT_INSTANCE || e->instance.instance == nullptr) continue;
        const CInstance* inst = e->instance.instance;
        if (inst->objectIndex == n || (inst->objectRecord != nullptr && inst->objectRecord->IsDescendantOf(n))) {
            Value_InitBool(r, 1);
            return;
        }
    }
}

void F_LayerDestroyInstances(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, -1);
    if (!CountIs(argc, 1, "layer_destroy_instances() - takes one argument")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    CLayer* layer = LayerArg(args, 0);
    if (layer == nullptr) {
        Console_Printf("layer_destroy_instances() - can't find specified layer\n");
        return;
    }
    CLayerElement* e = layer->elementsHead;
    while (e != nullptr) {
        if (e->kind != LAYER_ELEMENT_INSTANCE) {
            e = e->next;
            continue;
        }
        // The destroy events may change the list: carry on from the element
        // before, which stays, or from the head when there was none.
        CLayerElement* before = e->previous;
        // Only a bound element has an instance of its own to destroy: the
        // elements of a room that is not running merely name an id, which a
        // live instance of the current room may share.
        room->RemoveLayerElementById(e->id, false, e->instance.instance != nullptr);
        CLayerElement* resume = before != nullptr ? before->next : layer->elementsHead;
        // An element that could not be removed is stepped over, not retried.
        e = resume == e ? e->next : resume;
    }
}

void F_LayerInstanceGetInstance(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitRefTyped(r, REF_INSTANCE, kNoInstance);
    if (!CountIs(argc, 1, "layer_instance_get_instance() - wrong number of arguments")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    CLayerElement* e = room->GetLayerElement(Arg_GetInt32(args, 0), nullptr);
    if (e != nullptr && e->kind == LAYER_ELEMENT_INSTANCE) Value_InitRefTyped(r, REF_INSTANCE, e->instance.instanceId);
}

// The depth of direct drawing: forced, or the current drawing depth.
float DirectDepth(float own) {
    return Depth_Clamp(g_RoomDraw.forceDepth ? g_RoomDraw.forcedDepth : own);
}

void F_DrawTile(RValue* r, ZBObjectBase* self, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, -1);
    if (!CountIs(argc, 5, "draw_tile() - wrong number of arguments")) return;
    CBackground* tileset = Background_Get(Arg_GetInt32(args, 0));
    if (tileset == nullptr) {
        Console_Printf("draw_tile() - couldn't find specified tilemap\n");
        return;
    }
    const uint32_t cell = uint32_t(Arg_GetInt32(args, 1));
    if (int64_t(cell & kTileIndexMask) >= int64_t(tileset->tileCount)) {
        Console_Printf("draw_tile() - tile index outside tile set count\n");
        return;
    }
    const CInstance* inst = Instance_From(self);
    const float depth = DirectDepth(inst != nullptr ? inst->depth : GR_GetDrawDepth());
    Draw_Tile(tileset, cell, Arg_GetInt32(args, 2), Arg_GetFloat(args, 3), Arg_GetFloat(args, 4), depth);
}

void F_DrawTilemap(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_InitReal(r, -1);
    if (!CountIs(argc, 3, "draw_tilemap() - wrong number of arguments")) return;
    CLayerElement* e = Tilemap_Find(Layer_GetTargetRoom(), Arg_GetInt32(args, 0), nullptr);
    if (e == nullptr) {
        Console_Printf("draw_tilemap() - couldn't find specified tilemap\n");
        return;
    }
    Tilemap_Expand(e);
    if (e->tilemap.cells == nullptr) {
        Error_ReportRuntime("draw_tilemap() - tilemap element corrupted");
        return;
    }
    // Culled against the view the graphics back end has applied now: a
    // surface set as the target brings a view over the surface, and the
    // room view's region would cull away every tile drawn at the surface's
    // coordinates.
    const GR_CullBounds cull = GR_GetCullBounds();
    const DrawRegion region{cull.left, cull.top, cull.right, cull.bottom};
    Draw_TilemapElement(region, nullptr, e, Arg_GetFloat(args, 1), Arg_GetFloat(args, 2),
                        DirectDepth(GR_GetDrawDepth()));
}

// Rows of the layer built-in table, in the order it registers them.
const BuiltinEntry kRows[] = {
    {"instance_activate_layer", F_InstanceActivateLayer, 1},
    {"instance_deactivate_layer", F_InstanceDeactivateLayer, 1},
    {"layer_add_instance", F_LayerAddInstance, 2},
    {"layer_has_instance", F_LayerHasInstance, 2},
    {"layer_destroy_instances", F_LayerDestroyInstances, 1},
    {"layer_instance_get_instance", F_LayerInstanceGetInstance, 1},
    {"draw_tile", F_DrawTile, 5},
    {"draw_tilemap", F_DrawTilemap, 3},
};

}  // namespace

LayerBuiltinRows LayerInstance_Rows() { return {kRows, int(sizeof kRows / sizeof kRows[0])}; }
