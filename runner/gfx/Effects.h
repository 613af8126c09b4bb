// Layer effects: a table of effect types (a name, a kind, and parameters with
// their first values) and effect instances, script-visible objects (object
// kind 22) that hold the object doing the work, the host. The parameters
// live as members on the host, and the runner calls the host's "step",
// "layer_begin", "layer_end", "room_start" and "room_end" methods. An
// instance of a filter type whose shader exists holds a filter host, which
// runs the shader over the pixels around the drawing of its layer, either
// over everything drawn so far on the target surface or over the layer
// alone. An instance of a script effect type holds the struct its
// constructor script made.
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

// Parameter types (also the value kinds of a layer's stored parameters).
enum EffectParamType : int32_t {
    EFFECT_PARAM_OTHER = 0,
    EFFECT_PARAM_FLOAT = 1,
    EFFECT_PARAM_INT = 2,
    EFFECT_PARAM_BOOL = 3,
    EFFECT_PARAM_SAMPLER = 4,
};

// Effect kinds.
enum EffectKind : int32_t { EFFECT_KIND_NONE = 0, EFFECT_KIND_FILTER = 1, EFFECT_KIND_SCRIPT = 2 };

struct EffectParameter {
    std::string name;
    int32_t type = EFFECT_PARAM_FLOAT;
    // Positive: a float value v is sent as the phase sign(v) * fmod(t, P) / P
    // with P = timeModulation / |v| and t the filter's running seconds.
    float timeModulation = 0;
    std::string displayName;
    int32_t elements = 0;
    int32_t arraySize = 0;  // 0: not an array
    // Defaults: numbers for float, int and bool (0 or 1), sprite names for
    // samplers; one value is written as itself, more as an array.
    std::vector<double> defaults;
    std::vector<std::string> samplerDefaults;
    std::vector<double> minimum, maximum;  // float and int only
    bool repeat = false;  // sampler options
    bool filter = false;
};

struct EffectType {
    // The name the definition is found by (a package entry's name, or the
    // name asked for); empty: the definition's own name.
    std::string key;
    std::string name;
    std::vector<EffectParameter> parameters;  // in declaration order
    int32_t kind = EFFECT_KIND_FILTER;
    // The shader of a filter (empty: name + "_shader") or the constructor
    // script of a script effect.
    std::string programName;
    std::string displayName;
};

class CRoom;
struct CLayer;

class EffectInstance : public ZBObjectBase {
public:
    // host: the struct of a script effect or a filter's host (kept alive
    // through this instance); the parameters and the single-layer flag are
    // written onto it, or onto the instance itself once it has gone.
    EffectInstance(const EffectType* type, ZBObjectBase* host);

    // False when name is no parameter of the type (nothing stored).
    bool SetParameter(const char* name, const RValue* value);
    // Copies the members of a struct that name parameters of the type.
    void SetParameters(ZBObjectBase* parameters);
    // Stores count values of kind (1 float as f32, 2 int and 3 bool as int32,
    // 4 sampler as sprite names) as the member name: one value as itself, more
    // as an array. A sampler becomes the index of the sprite of that name.
    void SetParameterRaw(const char* name, int32_t kind, int32_t count, const void* data);
    // Writes the defaults of every parameter that has them onto the instance.
    void SetDefaults();
    // A new struct (class "EffectParameterObject", whose shared prototype
    // "[[EffectParameterObject]]" carries "toString") holding a copy of each
    // parameter's current value; null when the type has no parameters.
    ZBObjectBase* GetParameters();
    // count numbers as the member name, converted for the parameter type.
    void WriteValues(const char* name, int32_t kind, int32_t count, const double* values);
    // The member of that exact name on the host (or the instance), or null.
    RValue* FindMember(const char* name);
    // The member slot of a parameter of the type, made (undefined) when the
    // host has none yet; null for a name that is no parameter.
    RValue* GetParameter(const char* name);
    bool IsParameter(const char* name) const;
    // Calls the host's method of that name when it has one.
    void CallHost(const char* method);
    ZBObjectBase* Holder() { return host != nullptr ? host : this; }

    bool Mark() override;
    void ClearWeakRefs() override;
    // The collector frees an instance through these: it is deleted.
    void Free(bool keepSmallMap) override;
    void FreeToList(bool keepSmallMap, DecrefList* list) override;
    ~EffectInstance() override;
    // Lets go of the live count, once (slot 8 or the destructor).
    void Release();

    const EffectType* type;
    ZBObjectBase* host = nullptr;  // the script effect's struct or the filter's host
    int32_t creation;  // serial number: 1 for the first instance made
    int32_t lastStepFrame = -1;
};

namespace EffectsManager {
// The definition of that name: the registered one, else one parsed from the
// global variable name + "_info", else a default one made and registered
// (a script effect for "effect_..." and "_effect_...", a filter of the
// shader name + "_shader" otherwise). Never null; name must not be null.
const EffectType* GetDefinition(const char* name);
// A new effect instance of the named type; null when no type has the name,
// when a filter's shader is not in the package or a script effect's
// constructor is not in the game.
EffectInstance* CreateInstance(const char* typeName);

// Once per step, before the step event: each effect layer of the room takes
// its requested enabled flag; the instances of visible enabled layers step
// (once per frame however many layers share one); the temporary surfaces are
// swept and the frame counted. Null: only the sweep and the count.
void Step(CRoom* room);
// Before the room-end event: the hosts of the room's effect layers (visible
// or not) get "room_end"; a filter's frees its capture surface.
void RoomEnd(CRoom* room);
// After the room-start event: the hosts of the room's effect layers
// (visible or not) get "room_start".
void RoomStart(CRoom* room);
// Calls the host method of that name of every effect on the room's
// effect layers (the current room for null), in list order, optionally of
// visible layers only.
void CallOnLayers(const char* method, CRoom* room, bool visibleOnly);

// At game start, once: the instance the constructor scripts run on is made;
// every layer of every room with an effect description gets an instance of
// its type with the stored parameters and single-layer flag; a layer without
// one named "effect_..." or "filter_..." gets an instance of the type "_" +
// its name. The caller logs that it is done.
void Init();
void InstantiateLayerEffect(CRoom* room, CLayer* layer);
// At game end: every room's effect layers lose their effects and the rooms
// their effect-layer lists, the constructor scripts' instance goes and the
// temporary surfaces are freed; the next start initialises again.
void Shutdown();

// Pooled surfaces that filters draw through: a free one of that size, or a
// new one; marked in use. -1 when no surface can be made.
int32_t GetTempSurface(int width, int height);
void ReleaseTempSurface(int32_t id);
// Frees every pooled surface (shutdown, tests).
void FreeTempSurfaces();
}  // namespace EffectsManager

// Adds an effect type, replacing one of the same name; its index.
int32_t Effects_AddType(const EffectType& type);
// The type of that name, or null.
const EffectType* Effects_FindType(const char* name);

// Parses one effect definition from its JSON text into *out (reset first).
// Text that does not parse is reported as the runtime error "JSON parse
// error" and leaves *out empty (no name, kind 0), as does a value that is no
// object; false then.
bool Effects_ParseDefinition(const char* json, EffectType* out);

// A definition from the global variable name + "_info" (a JSON text), when
// the game has one: logged, parsed and registered under name. False when
// there is no such text.
bool Effects_DefinitionFromGlobal(const char* name);

struct DataPackage_Chunk;
// The package's filter and effect definitions: a count and offsets of
// entries {name offset, JSON text offset}, each registered under its name.
// Entries that lie outside the package are skipped; never refuses.
bool Effects_ReadChunk(const DataPackage_Chunk& chunk);
// Forgets every effect type (a new package, shutdown).
void Effects_Clear();

// Whether a value holds an effect instance.
bool Value_IsEffectStruct(const RValue* value);

// Calls the object's member of that name with no arguments, the object as
// self, when the member is a method; the result is dropped.
void Struct_CallMethodByName(ZBObjectBase* object, const char* name);
