// Layer effects, in the form the effect built-ins need: a table of effect
// types (a name and its parameters with their first values) and effect
// instances, script-visible structs (object kind 22) whose members hold the
// parameter values. Shader filters, script effects and their drawing are not
// built, and no chunk of the data package fills the type table yet: types
// come from Effects_AddType.
//
// Main thread only.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"

constexpr int32_t kObjectKindEffect = 22;

// The parameter every instance has: whether it applies to one layer only.
constexpr const char* kEffectSingleLayerParameter = "kwAffectsSingleLayerOnly";

struct EffectParameter {
    std::string name;
    double firstValue = 0;
};

struct EffectType {
    std::string name;
    std::vector<EffectParameter> parameters;  // in declaration order
};

class EffectInstance : public ZBObjectBase {
public:
    explicit EffectInstance(const EffectType* type);

    // False when name is no parameter of the type (nothing stored).
    bool SetParameter(const char* name, const RValue* value);
    // Copies the members of a struct that name parameters of the type.
    void SetParameters(ZBObjectBase* parameters);
    // Stores count values of kind (1 float, 2 int, 3 bool, 4 sampler) as the
    // member name: one value as itself, more as an array.
    void SetParameterRaw(const char* name, int32_t kind, int32_t count, const void* data);
    // The member of that exact name, or null.
    RValue* FindMember(const char* name);
    bool IsParameter(const char* name) const;

    const EffectType* type;
    int32_t creation;  // order of creation
};

namespace EffectsManager {
// A new effect instance of the named type, or null when no type has the name.
EffectInstance* CreateInstance(const char* typeName);
}  // namespace EffectsManager

// Adds an effect type; its index.
int32_t Effects_AddType(const EffectType& type);
// Forgets every effect type (a new package, shutdown).
void Effects_Clear();

// Whether a value holds an effect instance.
bool Value_IsEffectStruct(const RValue* value);
