#include "runner/gfx/Effects.h"

#include <string.h>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_GC.h"
#include "runner/function/Function_Array.h"
#include "runner/gfx/Effects_Internal.h"
#include "runner/gfx/Shader.h"

namespace {

// Types are kept for the whole run, cleared ones too: instances point at them.
std::vector<EffectType*> g_types;
std::vector<EffectType*> g_retiredTypes;
int32_t g_created = 0;

}  // namespace

EffectInstance::EffectInstance(const EffectType* type_) : ZBObjectBase(0, VALUE_UNSET), type(type_) {
    GC_RegisterObject(this);
    kind = kObjectKindEffect;
    Struct_SetupPlain(this);
    className = "EffectInstance";
    creation = g_created++;
    for (const EffectParameter& p : type->parameters) AddReal(p.name.c_str(), p.firstValue, kPropertyPut);
    AddInt(kEffectSingleLayerParameter, 0, kPropertyPut);
}

EffectInstance::~EffectInstance() { delete filter; }

bool EffectInstance::IsParameter(const char* name) const {
    if (name == nullptr) return false;
    for (const EffectParameter& p : type->parameters) {
        if (p.name == name) return true;
    }
    return false;
}

RValue* EffectInstance::FindMember(const char* name) { return name != nullptr ? FindVarByName(name) : nullptr; }

bool EffectInstance::SetParameter(const char* name, const RValue* value) {
    if (!IsParameter(name)) return false;
    RValue* slot = GetOrCreateVarByName(name);
    if (slot == nullptr) return false;
    Value_Assign(slot, value);
    return true;
}

void EffectInstance::SetParameters(ZBObjectBase* parameters) {
    if (parameters == nullptr) return;
    for (const EffectParameter& p : type->parameters) {
        if (RValue* v = parameters->FindVarByName(p.name.c_str())) SetParameter(p.name.c_str(), v);
    }
}

void EffectInstance::SetParameterRaw(const char* name, int32_t valueKind, int32_t count, const void* data) {
    RValue* slot = GetOrCreateVarByName(name);
    if (slot == nullptr || count <= 0) return;
    auto one = [&](int32_t i, RValue* out) {
        switch (valueKind) {
            case 1: Value_InitReal(out, static_cast<const float*>(data)[i]); break;
            case 3: Value_InitFromInt(out, static_cast<const int32_t*>(data)[i] != 0 ? 1 : 0); break;
            default: Value_InitFromInt(out, static_cast<const int32_t*>(data)[i]); break;
        }
    };
    RValue v;
    if (count == 1) {
        one(0, &v);
        Value_Assign(slot, &v);
        return;
    }
    RValue array;
    Value_InitUndefined(&array);
    Array_NewResult(&array);
    for (int32_t i = 0; i < count; ++i) {
        one(i, &v);
        Value_SetArrayElement(&array, &v, nullptr, i);
    }
    Value_Assign(slot, &array);
    Value_Free(&array);
}

EffectInstance* EffectsManager::CreateInstance(const char* typeName) {
    if (typeName == nullptr) return nullptr;
    for (const EffectType* t : g_types) {
        if (t->name != typeName) continue;
        EffectInstance* fx = new EffectInstance(t);
        if (t->kind == EFFECT_KIND_FILTER) {
            const std::string program = t->programName.empty() ? t->name + "_shader" : t->programName;
            const int shader = Shader_FindByName(program.c_str());
            if (shader >= 0) fx->filter = new FilterHost(shader, t);
        }
        return fx;
    }
    return nullptr;
}

int32_t Effects_AddType(const EffectType& type) {
    g_types.push_back(new EffectType(type));
    return int32_t(g_types.size() - 1);
}

void Effects_Clear() {
    g_retiredTypes.insert(g_retiredTypes.end(), g_types.begin(), g_types.end());
    g_types.clear();
}

bool Value_IsEffectStruct(const RValue* value) {
    return Value_Kind(value) == VALUE_OBJECT && value->obj != nullptr && value->obj->kind == kObjectKindEffect;
}
