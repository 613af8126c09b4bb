// Giving the package's room layers their effects at game start, calling the
// script effects of a room's layers, and taking the effects away at game end.
#include <string.h>

#include <string>

#include "runner/gfx/Effects.h"
#include "runner/gfx/Effects_Internal.h"
#include "runner/object/Instance.h"
#include "runner/object/Instance_Setup.h"
#include "runner/room/Room.h"
#include "runner/room/Room_Layers.h"

namespace {

bool g_initialised = false;
CInstance* g_constructorSelf = nullptr;

void ForgetConstructorSelf() { Instance_ForgetInternal(&g_constructorSelf); }

// Every layer in the room's effect-layer list loses its effect; the list empties.
void ClearRoomEffects(CRoom* room) {
    if (room == nullptr) return;
    RValue none;
    Value_InitUndefined(&none);
    for (int32_t id : room->effectLayerIds) {
        if (CLayer* layer = room->GetLayer(id)) Layer_SetEffect(layer, &none);
    }
    room->ClearEffectLayers();
}

void Attach(CRoom* room, CLayer* layer, EffectInstance* fx) {
    RValue v;
    Value_InitObject(&v, fx);
    Layer_SetEffect(layer, &v);
    Value_Free(&v);
    room->AddEffectLayer(layer->id);
}

void SetSingleLayer(EffectInstance* fx, bool on) {
    const int32_t flag = on ? 1 : 0;
    fx->SetParameterRaw(kEffectSingleLayerParameter, EFFECT_PARAM_INT, 1, &flag);
}

}  // namespace

void EffectsManager::InstantiateLayerEffect(CRoom* room, CLayer* layer) {
    if (room == nullptr || layer == nullptr) return;
    if (const LayerEffectInfo* info = layer->effectInfo) {
        EffectInstance* fx = CreateInstance(info->name);
        if (fx == nullptr) return;
        Attach(room, layer, fx);
        for (int32_t i = 0; i < info->paramCount; ++i) {
            const LayerEffectParam& p = info->params[i];
            if (p.name != nullptr) fx->SetParameterRaw(p.name, p.kind, p.count, p.values);
        }
        SetSingleLayer(fx, info->singleLayerOnly);
        return;
    }
    const char* name = layer->name;
    if (name == nullptr || Value_Kind(&layer->effect) != VALUE_UNDEFINED) return;
    if (strncmp(name, "effect_", 7) != 0 && strncmp(name, "filter_", 7) != 0) return;
    const std::string type = std::string("_") + name;
    if (EffectInstance* fx = CreateInstance(type.c_str())) {
        Attach(room, layer, fx);
        SetSingleLayer(fx, false);
    }
}

ZBObjectBase* Effects_ConstructorSelf() {
    // Made at game start; a script effect made after the effects shut down
    // (game code run between the end of a game and the next start) makes it.
    if (g_constructorSelf == nullptr) g_constructorSelf = Instance_MakeInternal();
    return g_constructorSelf;
}

void EffectsManager::CallOnLayers(const char* method, CRoom* room, bool visibleOnly) {
    if (room == nullptr) room = CurrentRoom;
    if (room == nullptr) return;
    // A method may change the list (layer_set_fx, layer_clear_fx): walk a copy.
    const std::vector<int32_t> ids = room->effectLayerIds;
    for (int32_t id : ids) {
        const CLayer* layer = room->GetLayer(id);
        if (layer == nullptr || (visibleOnly && !layer->visible) || !Value_IsEffectStruct(&layer->effect)) continue;
        static_cast<EffectInstance*>(layer->effect.obj)->CallHost(method);
    }
}

void EffectsManager::RoomStart(CRoom* room) { CallOnLayers("room_start", room, false); }

void EffectsManager::Init() {
    if (g_initialised) return;
    // The constructors' instance of an earlier start goes; the new one is
    // kept in the object container until the effects shut down.
    ForgetConstructorSelf();
    g_constructorSelf = Instance_MakeInternal();
    for (int32_t i = 0; i < Room_GetCount(); ++i) {
        CRoom* room = Room_Get(i);
        if (room == nullptr) continue;
        for (CLayer* layer = room->layersHead; layer != nullptr; layer = layer->next) {
            InstantiateLayerEffect(room, layer);
        }
    }
    g_initialised = true;
}

void EffectsManager::Shutdown() {
    for (int32_t i = 0; i < Room_GetCount(); ++i) ClearRoomEffects(Room_Get(i));
    for (int32_t i = 0; i < Room_RunningSlots(); ++i) ClearRoomEffects(Room_GetRunning(i));
    ForgetConstructorSelf();
    FreeTempSurfaces();
    g_initialised = false;
}
