// Giving the package's room layers their effects at game start.
#include <string.h>

#include <string>

#include "runner/base/Console.h"
#include "runner/gfx/Effects.h"
#include "runner/room/Room.h"
#include "runner/room/Room_Layers.h"

namespace {

bool g_initialised = false;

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

void EffectsManager::Init() {
    if (g_initialised) return;
    for (int32_t i = 0; i < Room_GetCount(); ++i) {
        CRoom* room = Room_Get(i);
        if (room == nullptr) continue;
        for (CLayer* layer = room->layersHead; layer != nullptr; layer = layer->next) {
            InstantiateLayerEffect(room, layer);
        }
    }
    g_initialised = true;
    Console_Printf("Done g_EffectsManager.Init()\n");
}

void EffectsManager::Shutdown() {
    FreeTempSurfaces();
    g_initialised = false;
}
