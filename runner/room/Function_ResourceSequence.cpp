// The sequence_* and animcurve_* resource built-ins.
//
// This runner keeps no sequence or animation curve table: the package's
// "SEQN" and "ACRV" chunks are passed over and no sequence, track, keyframe
// or curve object can be made. So every lookup finds nothing and answers as
// the rows do for a missing sequence or curve, and the rows that would make a
// new one report that they could not.
#include <stdint.h>

#include <vector>

#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/room/Resource_Internal.h"

namespace {

// Object kinds of the script-visible sequence objects.
constexpr int32_t kObjectKindSequenceInstance = 9;
constexpr int32_t kObjectKindAnimCurve = 11;
constexpr int32_t kObjectKindAnimCurveChannel = 12;

constexpr int32_t kSequenceTableSize = 0;
constexpr int32_t kCurveTableSize = 0;

bool IsStructOfKind(const RValue* v, int32_t kind) {
    return Value_Kind(v) == VALUE_OBJECT && v->obj != nullptr && v->obj->kind == kind;
}

// Whether an argument names a sequence: a struct of the sequence kind, a
// name, or an index read strictly against the (empty) table.
bool SequenceArg(RValue* args, int i) {
    if (Value_Kind(&args[i]) == VALUE_OBJECT) return false;
    if (Value_Kind(&args[i]) == VALUE_STRING) return ResourceSequence_FindByName(Value_GetText(&args[i])) >= 0;
    Arg_GetRef(args, i, REF_SEQUENCE, kSequenceTableSize, nullptr, false, false);
    return false;
}

bool CurveArg(RValue* args, int i) {
    if (Value_Kind(&args[i]) == VALUE_OBJECT) return false;
    Arg_GetRef(args, i, REF_ANIMCURVE, kCurveTableSize, nullptr, false, false);
    return false;
}

// Type numbers the track, keyframe and keyframe-data constructors accept.
bool TrackTypeSupported(int32_t type) {
    return (type >= 1 && type <= 11) || type == 13 || type == 14 || (type >= 17 && type <= 19);
}
bool KeyTypeSupported(int32_t type) { return (type >= 1 && type <= 7) || (type >= 13 && type <= 18); }

void NotAvailable(const char* builtin) {
    Error_ReportRuntime("%s() - sequences and animation curves are not available in this runner", builtin);
}

KW_RESOURCE_BUILTIN(F_SequenceCreate) {
    Value_SetReal(result, -1);
    Error_ReportRuntime("sequence_create() - could not create new sequence");
}

KW_RESOURCE_BUILTIN(F_SequenceDestroy) {
    Value_SetReal(result, -1);
    if (argc != 1) {
        Error_ReportRuntime("sequence_destroy() - requires a sequence ID or object");
        return;
    }
    if (!SequenceArg(args, 0)) Error_ReportRuntime("sequence_destroy() - specified sequence not valid");
}

KW_RESOURCE_BUILTIN(F_SequenceExists) {
    Value_SetReal(result, -1);
    if (argc != 1) {
        Error_ReportRuntime("sequence_exists() - requires a sequence ID or struct");
        return;
    }
    if (Value_Kind(&args[0]) != VALUE_OBJECT) Arg_GetRef(args, 0, REF_SEQUENCE, kSequenceTableSize, nullptr, true, true);
    Value_SetReal(result, 0);
}

KW_RESOURCE_BUILTIN(F_SequenceGet) {
    Value_SetReal(result, -1);
    if (argc != 1) {
        Error_ReportRuntime("sequence_get() - requires a sequence ID");
        return;
    }
    if (!SequenceArg(args, 0)) Error_ReportRuntime("sequence_get() - specified sequence not valid");
}

KW_RESOURCE_BUILTIN(F_SequenceGetObjects) {
    Value_SetReal(result, -1);
    if (argc != 1) {
        Error_ReportRuntime("sequence_get_objects() - wrong number of arguments");
        return;
    }
    SequenceArg(args, 0);
}

KW_RESOURCE_BUILTIN(F_SequenceInstanceOverrideObject) {
    Value_SetReal(result, -1);
    if (argc != 3) {
        Error_ReportRuntime("sequence_instance_override_object() - wrong number of arguments");
        return;
    }
    if (!IsStructOfKind(&args[0], kObjectKindSequenceInstance)) {
        Error_ReportRuntime("sequence_instance_override_object() - specified sequence instance is not valid");
    }
}

KW_RESOURCE_BUILTIN(F_SequenceTrackNew) {
    Value_SetReal(result, -1);
    if (argc != 1) {
        Error_ReportRuntime("sequencetrack_new() - requires a type parameter");
        return;
    }
    if (!TrackTypeSupported(Arg_GetInt32(args, 0))) {
        Error_ReportRuntime("Unsupported track type");
        return;
    }
    NotAvailable("sequence_track_new");
}

KW_RESOURCE_BUILTIN(F_SequenceKeyframeNew) {
    Value_SetReal(result, -1);
    if (argc != 1) {
        Error_ReportRuntime("sequencekeyframe_new() - requires a type parameter");
        return;
    }
    if (!KeyTypeSupported(Arg_GetInt32(args, 0))) {
        Error_ReportRuntime("Unsupported keyframe type");
        return;
    }
    NotAvailable("sequence_keyframe_new");
}

KW_RESOURCE_BUILTIN(F_SequenceKeyframeDataNew) {
    Value_SetReal(result, -1);
    if (argc != 1) {
        Error_ReportRuntime("sequencekeyframedata_new() - requires a type parameter");
        return;
    }
    if (!KeyTypeSupported(Arg_GetInt32(args, 0))) {
        Error_ReportRuntime("Unsupported keyframe type");
        return;
    }
    NotAvailable("sequence_keyframedata_new");
}

KW_RESOURCE_BUILTIN(F_AnimCurveCreate) {
    Value_SetReal(result, -1);
    Error_ReportRuntime("animcurve_create() - could not create new curve");
}

KW_RESOURCE_BUILTIN(F_AnimCurveDestroy) {
    Value_SetReal(result, -1);
    if (argc != 1) {
        Error_ReportRuntime("animcurve_destroy() - requires a curve ID or object");
        return;
    }
    if (!CurveArg(args, 0)) Error_ReportRuntime("animcurve_destroy() - specified curve not valid");
}

KW_RESOURCE_BUILTIN(F_AnimCurveExists) {
    Value_SetReal(result, -1);
    if (argc != 1) {
        Error_ReportRuntime("animcurve_exists() - requires an animcurve ID or struct");
        return;
    }
    if (Value_Kind(&args[0]) != VALUE_OBJECT) Arg_GetRef(args, 0, REF_ANIMCURVE, kCurveTableSize, nullptr, true, true);
    Value_SetReal(result, 0);
}

KW_RESOURCE_BUILTIN(F_AnimCurveGet) {
    Value_SetReal(result, -1);
    if (argc != 1) {
        Error_ReportRuntime("animcurve_get() - requires a curve ID");
        return;
    }
    if (!CurveArg(args, 0)) Error_ReportRuntime("animcurve_get() - specified curve not valid");
}

KW_RESOURCE_BUILTIN(F_AnimCurveGetChannel) {
    Value_SetReal(result, -1);
    if (argc != 2) {
        Error_ReportRuntime("animcurve_get_channel() - wrong number of arguments");
        return;
    }
    // A curve index that names no curve leaves -1 without a report.
    if (Value_Kind(&args[0]) == VALUE_OBJECT && !IsStructOfKind(&args[0], kObjectKindAnimCurve)) {
        Error_ReportRuntime(
            "animcurve_get_channel() - invalid object specified as curve object (either null or wrong type)");
    }
}

KW_RESOURCE_BUILTIN(F_AnimCurveGetChannelIndex) {
    Value_SetReal(result, -1);
    if (argc != 2) {
        Error_ReportRuntime("animcurve_get_channel_index() - wrong number of arguments");
        return;
    }
    if (!CurveArg(args, 0)) Error_ReportRuntime("animcurve_get() - specified curve not valid");
}

KW_RESOURCE_BUILTIN(F_AnimCurveChannelEvaluate) {
    Value_SetReal(result, 0);
    if (argc != 2) {
        Error_ReportRuntime("animcurve_channel_evaluate() - wrong number of arguments");
        return;
    }
    if (!IsStructOfKind(&args[0], kObjectKindAnimCurveChannel)) {
        Error_ReportRuntime("animcurve_channel_evaluate() - first parameter is not valid animation curve channel");
    }
}

KW_RESOURCE_BUILTIN(F_AnimCurveChannelNew) {
    Value_SetReal(result, -1);
    NotAvailable("animcurve_channel_new");
}

KW_RESOURCE_BUILTIN(F_AnimCurvePointNew) {
    Value_SetReal(result, -1);
    NotAvailable("animcurve_point_new");
}

}  // namespace

int32_t ResourceSequence_FindByName(const char*) { return -1; }
const char* ResourceSequence_GetName(int32_t) { return nullptr; }
void ResourceSequence_CollectIds(std::vector<int32_t>*) {}
int32_t ResourceCurve_FindByName(const char*) { return -1; }
const char* ResourceCurve_GetName(int32_t) { return nullptr; }
void ResourceCurve_CollectIds(std::vector<int32_t>*) {}

void ResourceSequence_RegisterBuiltins() {
    Builtin_Register("animcurve_create", F_AnimCurveCreate, 0);
    Builtin_Register("animcurve_destroy", F_AnimCurveDestroy, 1);
    Builtin_Register("animcurve_exists", F_AnimCurveExists, 1);
    Builtin_Register("animcurve_get", F_AnimCurveGet, 1);
    Builtin_Register("animcurve_get_channel", F_AnimCurveGetChannel, 2);
    Builtin_Register("animcurve_get_channel_index", F_AnimCurveGetChannelIndex, 2);
    Builtin_Register("animcurve_channel_evaluate", F_AnimCurveChannelEvaluate, 2);
    Builtin_Register("animcurve_channel_new", F_AnimCurveChannelNew, 0);
    Builtin_Register("animcurve_point_new", F_AnimCurvePointNew, 0);
    Builtin_Register("sequence_create", F_SequenceCreate, 0);
    Builtin_Register("sequence_destroy", F_SequenceDestroy, 1);
    Builtin_Register("sequence_exists", F_SequenceExists, 1);
    Builtin_Register("sequence_get", F_SequenceGet, 1);
    Builtin_Register("sequence_get_objects", F_SequenceGetObjects, 1);
    Builtin_Register("sequence_instance_override_object", F_SequenceInstanceOverrideObject, 3);
    Builtin_Register("sequence_track_new", F_SequenceTrackNew, 1);
    Builtin_Register("sequence_keyframe_new", F_SequenceKeyframeNew, 1);
    Builtin_Register("sequence_keyframedata_new", F_SequenceKeyframeDataNew, 1);
}
