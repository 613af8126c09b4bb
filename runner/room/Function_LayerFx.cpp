// The effect built-ins (fx_*: make an effect instance by its type name, read
// and set its parameters and its single-layer marker) and the layer effect
// built-ins (attach an effect to a layer, read it, clear it, switch it).
//
// The result starts as -1 unless a row says otherwise; every refusal is
// reported as a runtime error and ends the built-in.
#include <string.h>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Builtin.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/function/Function_Array.h"
#include "runner/gfx/Effects.h"
#include "runner/room/Function_Layer.h"
#include "runner/room/Resource_Internal.h"
#include "runner/room/Room.h"

namespace {

// The two object parameters stay unnamed, so a routine here works from argc and args alone and
// cannot depend on the calling instance.
#define FX_BUILTIN(name) void name(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args)

bool CountIs(int argc, int wanted, const char* name) { return Layer_CountIs(argc, wanted, name); }

// The effect instance of argument i, or null after reporting message.
EffectInstance* EffectArg(RValue* args, int i, const char* message) {
    // This test has to come before the cast below, which checks nothing itself. On null the caller
    // simply returns, so its result keeps the default it set first.
    if (!Value_IsEffectStruct(&args[i])) {
        Error_ReportRuntime("%s", message);
        return nullptr;
    }
    return static_cast<EffectInstance*>(args[i].obj);
}

FX_BUILTIN(F_FxCreate) {
    Value_InitReal(r, -1);
    if (!CountIs(argc, 1, "fx_create")) return;
    // When CreateInstance gives null the result stays -1, and nothing is reported from here.
    if (EffectInstance* fx = EffectsManager::CreateInstance(Arg_GetString(args, 0))) Value_InitObject(r, fx);
}

FX_BUILTIN(F_FxGetName) {
    Value_InitReal(r, -1);
    if (!CountIs(argc, 1, "fx_get_name")) return;
    if (EffectInstance* fx = EffectArg(args, 0, "fx_get_name() - parameter should be an FX object")) {
        Value_InitString(r, fx->type->name.c_str());
    }
}

FX_BUILTIN(F_FxGetParameterNames) {
    Value_InitReal(r, -1);
    if (!CountIs(argc, 1, "fx_get_parameter_names")) return;
    EffectInstance* fx = EffectArg(args, 0, "fx_get_parameter_names() - parameter should be an FX object");
    // An effect type without parameters answers -1, not an empty array, so a caller has to test
    // the result before indexing it.
    if (fx == nullptr || fx->type->parameters.empty()) return;
    Array_NewResult(r);
    int32_t i = 0;
    for (const EffectParameter& p : fx->type->parameters) {
        RValue name;
        Value_InitString(&name, p.name.c_str());
        // Indexes start at 0 and follow the type's own parameter list, so parameters "a" and "b"
        // land at 0 and 1.
        Value_SetArrayElement(r, &name, nullptr, i++);
        // Each name is initialised and freed within one pass, so no string is carried over to the
        // next one.
        Value_Free(&name);
    }
}

FX_BUILTIN(F_FxGetParameter) {
    Value_InitReal(r, -1);
    if (!CountIs(argc, 2, "fx_get_parameter")) return;
    EffectInstance* fx = EffectArg(args, 0, "fx_get_parameter() - first parameter should be an FX object");
    if (fx == nullptr) return;
    // A parameter the host holds no value for yet answers undefined.
    if (RValue* v = fx->GetParameter(Arg_GetString(args, 1))) {
        // The unset marker is turned into undefined here so that it does not reach game code. A
        // null from GetParameter skips this block and leaves -1.
        if (Value_Kind(v) == VALUE_UNSET) Value_InitUndefined(r);
        else Value_Copy(r, v);
    }
}

FX_BUILTIN(F_FxGetParameters) {
    Value_InitReal(r, -1);
    if (!CountIs(argc, 1, "fx_get_parameters")) return;
    EffectInstance* fx = EffectArg(args, 0, "fx_get_parameters() - parameter should be an FX object");
    if (fx == nullptr) return;
    if (ZBObjectBase* s = fx->GetParameters()) Value_InitObject(r, s);
}

FX_BUILTIN(F_FxGetSingleLayer) {
    // The default is 0, not -1, so a refused call and an effect without the marker both read as
    // "not single layer".
    Value_InitReal(r, 0);
    if (!CountIs(argc, 1, "fx_get_single_layer")) return;
    EffectInstance* fx = EffectArg(args, 0, "fx_get_single_layer() - parameter should be an FX object");
    if (fx == nullptr) return;
    // The marker is looked up as a member of the effect and reduced to 0 or 1, whatever kind of
    // value it holds.
    if (RValue* v = fx->FindMember(kEffectSingleLayerParameter)) Value_InitReal(r, Value_ToBool(v) ? 1 : 0);
}

FX_BUILTIN(F_FxSetParameter) {
    Value_InitReal(r, -1);
    // This row takes a variable number of arguments, so it is registered with -1 and checks its
    // own minimum: the effect, a name and at least one value.
    if (argc < 3) {
        Error_ReportRuntime("fx_set_parameter() - wrong number of arguments");
        return;
    }
    EffectInstance* fx = EffectArg(args, 0, "fx_set_parameter() - first parameter should be an FX object");
    if (fx == nullptr) return;
    const char* name = Arg_GetString(args, 1);
    // A single value is stored as it is. With 5 as the only value the parameter gets 5, while 1,
    // 2, 3 give it an array of three.
    if (argc == 3) {
        fx->SetParameter(name, &args[2]);
        return;
    }
    // More values than one make an array, released once stored.
    RValue values;
    // The local needs a defined state before Array_NewResult works on it, just as r already holds
    // -1 in fx_get_parameter_names.
    Value_InitUndefined(&values);
    Array_NewResult(&values);
    // Values begin at argument index 2, so with argc 5 the indexes 2, 3 and 4 become elements 0, 1
    // and 2.
    for (int i = 2; i < argc; ++i) Value_SetArrayElement(&values, &args[i], nullptr, i - 2);
    fx->SetParameter(name, &values);
    Value_Free(&values);
}

FX_BUILTIN(F_FxSetParameters) {
    Value_InitReal(r, -1);
    if (!CountIs(argc, 2, "fx_set_parameters")) return;
    EffectInstance* fx = EffectArg(args, 0, "fx_set_parameters() - first parameter should be an FX object");
    if (fx == nullptr) return;
    // The order matters: obj is tested for null only once the value is known to be an object, and
    // its kind is read only once obj is not null.
    if (Value_Kind(&args[1]) != VALUE_OBJECT || args[1].obj == nullptr || args[1].obj->kind != OBJECT_KIND_STRUCT) {
        Error_ReportRuntime("fx_set_parameters() - second parameter should be a parameter struct");
        return;
    }
    fx->SetParameters(args[1].obj);
}

FX_BUILTIN(F_FxSetSingleLayer) {
    Value_InitReal(r, -1);
    if (!CountIs(argc, 2, "fx_set_single_layer")) return;
    EffectInstance* fx = EffectArg(args, 0, "fx_set_single_layer() - first parameter should be an FX object");
    if (fx == nullptr) return;
    // The flag is reduced to exactly 0 or 1 in an int32_t because SetParameterRaw is handed its
    // address, not a script value.
    const int32_t flag = Arg_GetBool(args, 1) ? 1 : 0;
    fx->SetParameterRaw(kEffectSingleLayerParameter, 3, 1, &flag);
}

FX_BUILTIN(F_LayerSetFx) {
    Value_InitReal(r, -1);
    if (!CountIs(argc, 2, "layer_set_fx")) return;
    // The effect is checked before the layer is looked up, so a wrong second argument leaves the
    // layer and the room's effect list as they were.
    if (!Value_IsEffectStruct(&args[1])) {
        Error_ReportRuntime("layer_set_fx() - second parameter should be an FX object");
        return;
    }
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = Layer_FindArg(room, args, 0);
    if (layer == nullptr) return;
    Layer_SetEffect(layer, &args[1]);
    // The layer's effect value and the room's list of effect layers are changed together.
    // layer_clear_fx undoes both, and changing one alone would let them disagree.
    room->AddEffectLayer(layer->id);
}

FX_BUILTIN(F_LayerGetFx) {
    Value_InitReal(r, -1);
    if (!CountIs(argc, 1, "layer_get_fx")) return;
    CLayer* layer = Layer_FindArg(Layer_GetTargetRoom(), args, 0);
    // A layer cleared by layer_clear_fx holds undefined, which fails this test, so it answers -1
    // like a layer that was not found.
    if (layer != nullptr && Value_IsEffectStruct(&layer->effect)) Value_Copy(r, &layer->effect);
}

FX_BUILTIN(F_LayerClearFx) {
    Value_InitReal(r, -1);
    if (!CountIs(argc, 1, "layer_clear_fx")) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = Layer_FindArg(room, args, 0);
    if (layer == nullptr) return;
    RValue none;
    Value_InitUndefined(&none);
    Layer_SetEffect(layer, &none);
    room->RemoveEffectLayer(layer->id);
}

FX_BUILTIN(F_LayerEnableFx) {
    Value_InitReal(r, -1);
    if (!CountIs(argc, 2, "layer_enable_fx")) return;
    // Only the flag changes, and the attached effect value stays in place. layer_fx_is_enabled
    // reads this same field, so it reports the new setting at once.
    if (CLayer* layer = Layer_FindArg(Layer_GetTargetRoom(), args, 0)) layer->effectToBeEnabled = Arg_GetBool(args, 1) ? 1 : 0;
}

FX_BUILTIN(F_LayerFxIsEnabled) {
    // The default is 1, so a layer that cannot be found counts as enabled.
    Value_InitReal(r, 1);
    if (!CountIs(argc, 1, "layer_fx_is_enabled")) return;
    if (CLayer* layer = Layer_FindArg(Layer_GetTargetRoom(), args, 0)) Value_InitReal(r, layer->effectToBeEnabled ? 1 : 0);
}

// The last column is the argument count and must agree with the CountIs call in the routine. The
// -1 row checks its count itself.
const BuiltinEntry kRows[] = {
    {"fx_create", F_FxCreate, 1},
    {"fx_get_name", F_FxGetName, 1},
    {"fx_get_parameter_names", F_FxGetParameterNames, 1},
    {"fx_get_parameter", F_FxGetParameter, 2},
    {"fx_get_parameters", F_FxGetParameters, 1},
    {"fx_get_single_layer", F_FxGetSingleLayer, 1},
    {"fx_set_parameter", F_FxSetParameter, -1},
    {"fx_set_parameters", F_FxSetParameters, 2},
    {"fx_set_single_layer", F_FxSetSingleLayer, 2},
    {"layer_set_fx", F_LayerSetFx, 2},
    {"layer_get_fx", F_LayerGetFx, 1},
    {"layer_clear_fx", F_LayerClearFx, 1},
    {"layer_enable_fx", F_LayerEnableFx, 2},
    {"layer_fx_is_enabled", F_LayerFxIsEnabled, 1},
};

}  // namespace

// The nine effect rows and the five layer effect rows belong to the resource
// area's registration, after the sequence and curve rows.
void LayerFx_RegisterBuiltins() {
    for (const BuiltinEntry& row : kRows) Builtin_Register(row.name, row.routine, row.argumentCount);
}
