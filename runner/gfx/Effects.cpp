#include "runner/gfx/Effects.h"

#include <utility>
#include <stdint.h>
#include <string.h>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Internal.h"
#include "runner/code/Code_Property.h"
#include "runner/code/Code_Script.h"
#include "runner/function/Function_Array.h"
#include "runner/gfx/Effects_Internal.h"
#include "runner/gfx/Shader.h"
#include "runner/sprite/Sprite.h"

namespace {

// Types replaced or cleared are kept while any instance lives, as instances
// point at their type; once none lives they are deleted.
std::vector<EffectType*> g_types;
std::vector<EffectType*> g_retiredTypes;
// The serial of the last instance made: counted up before each creation,
// back to 0 after the largest int32, so the first instance is number 1.
int32_t g_serial = 0;
int32_t g_liveInstances = 0;

void FreeRetiredTypesWhenUnused() {
    if (g_liveInstances != 0) return;
    for (EffectType* t : g_retiredTypes) delete t;
    g_retiredTypes.clear();
}

}  // namespace

EffectInstance::EffectInstance(const EffectType* type_, ZBObjectBase* host_)
    : ZBObjectBase(0, VALUE_UNSET), type(type_), host(host_) {
    GC_RegisterObject(this);
    kind = kObjectKindEffect;
    Struct_SetupPlain(this);
    className = "EffectInstance";
    g_serial = g_serial == INT32_MAX ? 0 : g_serial + 1;
    creation = g_serial;
    ++g_liveInstances;
    if (host != nullptr) GC_WriteBarrier(this, host);
    SetDefaults();
    Holder()->AddInt(kEffectSingleLayerParameter, 0, kPropertyPut);
}

bool EffectInstance::Mark() {
    if (!ZBObjectBase::Mark()) return false;
    GC_QueueMark(host, false);
    return true;
}

// Lets go of the instance's count; once only. The count guards the retired
// types, the main thread's, so this runs there: from slot 8, which the
// collector runs on the main thread before it hands a dead instance to its
// thread, or from the destructor when slot 8 never ran.
void EffectInstance::Release() {
    if (type == nullptr) return;
    type = nullptr;
    --g_liveInstances;
    FreeRetiredTypesWhenUnused();
}

void EffectInstance::ClearWeakRefs() {
    host = nullptr;
    Release();
    ZBObjectBase::ClearWeakRefs();
}

void EffectInstance::Free(bool keepSmallMap) {
    ClearWeakRefs();
    ReleaseVars(keepSmallMap, nullptr);
    delete this;
}

void EffectInstance::FreeToList(bool keepSmallMap, DecrefList* list) {
    ReleaseVars(keepSmallMap, list);
    delete this;
}

void EffectInstance::CallHost(const char* method) {
    if (host == nullptr) return;
    RootHold keep(this);  // the method may take the effect off its last layer
    Struct_CallMethodByName(host, method);
}

EffectInstance::~EffectInstance() { Release(); }

bool EffectInstance::IsParameter(const char* name) const {
    if (name == nullptr) return false;
    for (const EffectParameter& p : type->parameters) {
        if (p.name == name) return true;
    }
    return false;
}

RValue* EffectInstance::FindMember(const char* name) {
    return name != nullptr ? Holder()->FindVarByName(name) : nullptr;
}

RValue* EffectInstance::GetParameter(const char* name) {
    return IsParameter(name) ? Holder()->GetOrCreateVarByName(name) : nullptr;
}

bool EffectInstance::SetParameter(const char* name, const RValue* value) {
    if (!IsParameter(name)) return false;
    ZBObjectBase* holder = Holder();
    RValue* slot = holder->GetOrCreateVarByName(name);
    if (slot == nullptr) return false;
    RootHold barrier(holder);  // what the value refers to is now reachable from the holder
    Value_Assign(slot, value);
    return true;
}

void EffectInstance::SetParameters(ZBObjectBase* parameters) {
    if (parameters == nullptr) return;
    for (const EffectParameter& p : type->parameters) {
        if (RValue* v = parameters->FindVarByName(p.name.c_str())) SetParameter(p.name.c_str(), v);
    }
}

void EffectInstance::WriteValues(const char* name, int32_t valueKind, int32_t count, const double* values) {
    ZBObjectBase* holder = Holder();
    RValue* slot = holder->GetOrCreateVarByName(name);
    if (slot == nullptr || count <= 0) return;
    RootHold barrier(holder);
    auto one = [&](int32_t i, RValue* out) {
        switch (valueKind) {
            case EFFECT_PARAM_FLOAT: Value_InitReal(out, values[i]); break;
            case EFFECT_PARAM_BOOL: Value_InitFromInt(out, values[i] != 0 ? 1 : 0); break;
            default: Value_InitFromInt(out, int32_t(values[i])); break;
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

void EffectInstance::SetParameterRaw(const char* name, int32_t valueKind, int32_t count, const void* data) {
    if (count <= 0 || data == nullptr) return;
    std::vector<double> values(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        switch (valueKind) {
            case EFFECT_PARAM_FLOAT: values[size_t(i)] = static_cast<const float*>(data)[i]; break;
            case EFFECT_PARAM_SAMPLER: values[size_t(i)] = Sprite_Find(static_cast<const char* const*>(data)[i]); break;
            default: values[size_t(i)] = static_cast<const int32_t*>(data)[i]; break;
        }
    }
    WriteValues(name, valueKind, count, values.data());
}

void EffectInstance::SetDefaults() {
    // Only parameters that carry defaults are written: a parameter without
    // them has no member until the game or the layer gives it a value.
    for (const EffectParameter& p : type->parameters) {
        if (p.name.empty()) continue;
        if (p.type == EFFECT_PARAM_SAMPLER) {
            if (p.samplerDefaults.empty()) continue;
            std::vector<double> ids;
            for (const std::string& sprite : p.samplerDefaults) ids.push_back(Sprite_Find(sprite.c_str()));
            WriteValues(p.name.c_str(), p.type, int32_t(ids.size()), ids.data());
        } else if (!p.defaults.empty()) {
            WriteValues(p.name.c_str(), p.type, int32_t(p.defaults.size()), p.defaults.data());
        }
    }
}

namespace {

// The shared prototype of the structs fx_get_parameters answers: its
// "toString" prints the struct's members. Kept alive by the object
// container; made again once that container is a new one (a new run).
ZBObjectBase* g_parameterPrototype = nullptr;
const void* g_parameterPrototypeContainer = nullptr;

ZBObjectBase* ParameterObjectPrototype() {
    if (g_parameterPrototype != nullptr && g_parameterPrototypeContainer == g_ObjectContainer) {
        return g_parameterPrototype;
    }
    ZBObjectBase* prototype = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_PROTOTYPE, false);
    RootHold hold(prototype);
    prototype->flags |= kObjectFlagExtensible;
    prototype->className = "[[EffectParameterObject]]";
    prototype->getOwnProperty = Object_GetOwnProperty;
    prototype->prototype = Object_GetRootPrototype();
    GC_WriteBarrier(prototype, prototype->prototype);
    ObjectContainer_Add(prototype);
    ZBObjectBase* toString = FunctionObject_Create(Struct_ToTextRoutine, 0, false);
    RootHold holdFunction(toString);
    prototype->AddObject("toString", toString, kPropertyBuiltin);
    GC_WriteBarrier(prototype, toString);
    g_parameterPrototype = prototype;
    g_parameterPrototypeContainer = g_ObjectContainer;
    return prototype;
}

}  // namespace

ZBObjectBase* EffectInstance::GetParameters() {
    if (type->parameters.empty()) return nullptr;
    ZBObjectBase* prototype = ParameterObjectPrototype();
    ZBObjectBase* s = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Struct_SetupPlain(s);
    s->className = "EffectParameterObject";
    s->prototype = prototype;
    GC_WriteBarrier(s, prototype);
    RootHold hold(s);
    for (const EffectParameter& p : type->parameters) {
        if (RValue* v = FindMember(p.name.c_str())) s->AddValue(p.name.c_str(), v, kPropertyPut);
    }
    return s;
}

namespace {

// The shader of a filter type, or -1.
int FilterShader(const EffectType* t) {
    const std::string program = t->programName.empty() ? t->name + "_shader" : t->programName;
    return Shader_FindByName(program.c_str());
}

bool StartsWith(const char* text, const char* prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; }

// The host's "@@Dispose@@": the collector calls it once when it finds the
// host unreachable, and it runs the effect's "cleanup" method.
void DisposeHost(RValue* result, ZBObjectBase* self, ZBObjectBase*, int, RValue*) {
    Value_InitUndefined(result);
    Struct_CallMethodByName(self, "cleanup");
}

// A script effect: the struct the type's constructor script makes, wrapped in
// an instance; null when the game has no such script.
EffectInstance* CreateScriptEffect(const EffectType* t) {
    const int32_t script = Script_FindIdByName(t->programName.c_str());
    if (script < 0) return nullptr;
    RValue made;
    Value_InitUndefined(&made);
    RValue scriptId;
    Value_InitReal(&scriptId, script);
    Builtin_NewKWLObject(&made, Effects_ConstructorSelf(), nullptr, 1, &scriptId);
    if (Value_Kind(&made) != VALUE_OBJECT || made.obj == nullptr) {
        Value_Free(&made);
        return nullptr;
    }
    ZBObjectBase* host = made.obj;
    RootHold keep(host);
    RValue dispose;
    Value_InitObject(&dispose, FunctionObject_Create(DisposeHost, 0, false));
    host->AddValue("@@Dispose@@", &dispose, kPropertyPut);
    Value_Free(&dispose);
    EffectInstance* fx = new EffectInstance(t, host);
    Value_Free(&made);
    return fx;
}

}  // namespace

const EffectType* EffectsManager::GetDefinition(const char* name) {
    if (const EffectType* t = Effects_FindType(name)) return t;
    if (Effects_DefinitionFromGlobal(name)) {
        if (const EffectType* t = Effects_FindType(name)) return t;
    }
    // A name with no definition stands for a script effect made by the
    // constructor of that name ("effect_..." and "_effect_..."), else for a
    // filter of its own name. The definition stays whether or not the
    // constructor or the shader exists.
    EffectType made;
    made.name = name;
    made.displayName = name;
    if (StartsWith(name, "effect_") || StartsWith(name, "_effect_")) {
        made.kind = EFFECT_KIND_SCRIPT;
        made.programName = made.name;
    } else {
        made.programName = made.name + "_shader";
    }
    return g_types[size_t(Effects_AddType(made))];
}

EffectInstance* EffectsManager::CreateInstance(const char* typeName) {
    if (typeName == nullptr || typeName[0] == '\0') return nullptr;
    const EffectType* t = GetDefinition(typeName);
    if (t->kind == EFFECT_KIND_SCRIPT) return CreateScriptEffect(t);
    if (t->kind != EFFECT_KIND_FILTER) return nullptr;
    // A filter is its shader: without one there is nothing to run.
    const int shader = FilterShader(t);
    if (shader < 0) return nullptr;
    FilterHost* host = new FilterHost(shader, t);
    RootHold keep(host);
    return new EffectInstance(t, host);
}

int32_t Effects_AddType(const EffectType& type) {
    EffectType added = type;
    if (added.key.empty()) added.key = added.name;
    for (size_t i = 0; i < g_types.size(); ++i) {
        if (g_types[i]->key != added.key) continue;
        g_retiredTypes.push_back(g_types[i]);
        g_types[i] = new EffectType(std::move(added));
        FreeRetiredTypesWhenUnused();
        return int32_t(i);
    }
    g_types.push_back(new EffectType(std::move(added)));
    return int32_t(g_types.size() - 1);
}

const EffectType* Effects_FindType(const char* name) {
    if (name == nullptr) return nullptr;
    for (const EffectType* t : g_types) {
        if (t->key == name) return t;
    }
    return nullptr;
}

void Effects_Clear() {
    g_retiredTypes.insert(g_retiredTypes.end(), g_types.begin(), g_types.end());
    g_types.clear();
    FreeRetiredTypesWhenUnused();
}

void Struct_CallMethodByName(ZBObjectBase* object, const char* name) {
    if (object == nullptr) return;
    const RValue* member = object->FindVarByName(name);
    if (member == nullptr || Value_Kind(member) != VALUE_OBJECT || member->obj == nullptr ||
        member->obj->kind != OBJECT_KIND_METHOD) {
        return;
    }
    // The call may change the object's members: it runs on a copy.
    TempValue method;
    Value_Copy(&method.v, member);
    TempValue result;
    RootHold keep(object);
    Method_Invoke(object, &result.v, &method.v, 0, nullptr);
}

bool Value_IsEffectStruct(const RValue* value) {
    return Value_Kind(value) == VALUE_OBJECT && value->obj != nullptr && value->obj->kind == kObjectKindEffect;
}
