// The sequence_* and animcurve_* resource built-ins: the package's sequences
// and curves looked up, tested and destroyed, and empty sequences, curves,
// tracks, keyframes, keyframe data, channels and points made for game code to
// fill through their members.
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/object/Object_Class.h"
#include "runner/room/Resource_Internal.h"
#include "runner/sequence/AnimCurve.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/SequenceTrack.h"

namespace {

// Replaces whatever result holds, which in most handlers here is the -1 they store on entry as the
// failure answer.
void ResultObject(RValue* result, ZBObjectBase* object) {
    Value_Free(result);
    Value_InitObject(result, object);
}

// A sequence struct, a sequence name, or an index read strictly against the table.
CSequence* SequenceArg(RValue* args, int i) {
    // A struct of another kind gives null without a report from here, and callers decide whether
    // that is an error. The kind check must come before the static_cast, which checks nothing
    // itself.
    if (Value_Kind(&args[i]) == VALUE_OBJECT) {
        ZBObjectBase* o = Sequence_ObjectOfKind(&args[i], kObjectKindSequence);
        return o != nullptr ? static_cast<CSequence*>(o) : nullptr;
    }
    if (Value_Kind(&args[i]) == VALUE_STRING) return SequenceManager::GetSequence(Sequence_FindByName(Value_GetText(&args[i])));
    return SequenceManager::GetSequence(
        Arg_GetRef(args, i, REF_SEQUENCE, SequenceManager::Capacity(), nullptr, false, false));
}

// Works like SequenceArg but has no branch for names: a string argument goes to the strict index
// read along with the other non-struct values.
CAnimCurve* CurveArg(RValue* args, int i) {
    if (Value_Kind(&args[i]) == VALUE_OBJECT) {
        ZBObjectBase* o = Sequence_ObjectOfKind(&args[i], kObjectKindAnimCurve);
        return o != nullptr ? static_cast<CAnimCurve*>(o) : nullptr;
    }
    return AnimCurveManager::Get(Arg_GetRef(args, i, REF_ANIMCURVE, AnimCurveManager::Capacity(), nullptr, false, false));
}

// Type numbers the track, keyframe and keyframe-data constructors accept.
bool TrackTypeSupported(int32_t type) {
    // The gaps are deliberate parts of the test: 0, 12, 15, 16 and anything from 20 up are
    // refused, while 13 and 14 pass.
    return (type >= 1 && type <= 11) || type == 13 || type == 14 || (type >= 17 && type <= 19);
}
// A different set from the track types, so the two tests can't be swapped. Type 8 is accepted for
// a track but not for a keyframe, and type 15 the other way round.
bool KeyTypeSupported(int32_t type) { return (type >= 1 && type <= 7) || (type >= 13 && type <= 18); }

KW_RESOURCE_BUILTIN(F_SequenceCreate) {
    // Stored first so that each early return below leaves -1 as the answer. The other handlers use
    // the same opening, apart from animcurve_channel_evaluate, which starts from 0, and the two
    // constructors without arguments.
    Value_SetReal(result, -1);
    CSequence* s = SequenceManager::CreateSequence();
    if (s == nullptr) {
        Error_ReportRuntime("sequence_create() - could not create new sequence");
        return;
    }
    ResultObject(result, s);
}

// The checks run from cheap to specific: argument count, a resolvable sequence, membership in the
// manager, then origin. result stays -1 after a successful destroy as well, so it can't be used to
// tell success from failure.
KW_RESOURCE_BUILTIN(F_SequenceDestroy) {
    Value_SetReal(result, -1);
    if (argc != 1) {
        Error_ReportRuntime("sequence_destroy() - requires a sequence ID or object");
        return;
    }
    CSequence* s = SequenceArg(args, 0);
    // A struct argument is resolved by its kind alone, so it may be a sequence the manager doesn't
    // list. Contains stops such a struct from being passed to DestroySequence.
    if (s == nullptr || !SequenceManager::Contains(s)) {
        Error_ReportRuntime("sequence_destroy() - specified sequence not valid");
        return;
    }
    // Sequences loaded with the package are refused; only those made at run time can be destroyed.
    if (s->fromPackage) {
        Error_ReportRuntime("sequence_destroy() - can't delete a sequence created in the IDE");
        return;
    }
    SequenceManager::DestroySequence(s);
}

KW_RESOURCE_BUILTIN(F_SequenceExists) {
    Value_SetReal(result, -1);
    if (argc != 1) {
        Error_ReportRuntime("sequence_exists() - requires a sequence ID or struct");
        return;
    }
    // A struct is tested by membership alone, so one of another kind simply isn't found and gives
    // 0. A wrong argument count, by contrast, leaves -1.
    if (Value_Kind(&args[0]) == VALUE_OBJECT) {
        Value_SetReal(result, SequenceManager::Contains(args[0].obj) ? 1 : 0);
        return;
    }
    // Both flags are true, as in object_exists, because a bad index is an ordinary question here.
    // A sequence name is not looked up, although SequenceArg accepts one.
    const int32_t i = Arg_GetRef(args, 0, REF_SEQUENCE, SequenceManager::Capacity(), nullptr, true, true);
    Value_SetReal(result, Sequence_Exists(i) ? 1 : 0);
}

// Accepts whatever SequenceArg does, so a sequence struct passed in comes back as itself and a
// name gives the struct found under it.
KW_RESOURCE_BUILTIN(F_SequenceGet) {
    Value_SetReal(result, -1);
    if (argc != 1) {
        Error_ReportRuntime("sequence_get() - requires a sequence ID");
        return;
    }
    CSequence* s = SequenceArg(args, 0);
    if (s == nullptr) {
        Error_ReportRuntime("sequence_get() - specified sequence not valid");
        return;
    }
    ResultObject(result, s);
}

KW_RESOURCE_BUILTIN(F_SequenceGetObjects) {
    Value_SetReal(result, -1);
    if (argc != 1) {
        Error_ReportRuntime("sequence_get_objects() - wrong number of arguments");
        return;
    }
    CSequence* s = SequenceArg(args, 0);
    // Leaves with -1 and no report of its own, unlike sequence_get.
    if (s == nullptr) return;
    const std::vector<int32_t> objects = SequenceGetObjects(s);
    Value_Free(result);
    // result has to be a valid array before the loop, since Array_PrepareForWrite works on it. A
    // sequence without objects gives an empty array and not -1.
    result->kind = VALUE_ARRAY;
    result->flags = 0;
    result->arr = Array_Create();
    // Runs from the highest index down, so the first write already needs the full length. For
    // objects 4 and 9, slot 1 receives 9 and then slot 0 receives 4.
    for (int32_t i = int32_t(objects.size()) - 1; i >= 0; --i) {
        RValue* slot = Array_PrepareForWrite(result, i);
        if (slot == nullptr) return;
        // The slot may already hold a value, so it is released before the reference is written
        // over it.
        Value_Free(slot);
        Value_InitRefTyped(slot, REF_OBJECT, objects[size_t(i)]);
    }
}

KW_RESOURCE_BUILTIN(F_SequenceInstanceOverrideObject) {
    Value_SetReal(result, -1);
    if (argc != 3) {
        Error_ReportRuntime("sequence_instance_override_object() - wrong number of arguments");
        return;
    }
    ZBObjectBase* o = Sequence_ObjectOfKind(&args[0], kObjectKindSequenceInstance);
    if (o == nullptr) {
        Error_ReportRuntime("sequence_instance_override_object() - specified sequence instance is not valid");
        return;
    }
    auto* inst = static_cast<CSequenceInstance*>(o);
    // The instance stores its sequence as an index, which may no longer resolve. In that case
    // nothing is overridden and no error is raised.
    if (SequenceManager::GetSequence(inst->sequence) == nullptr) return;
    // The object index is read strictly against the object table, while the third argument is
    // passed on as a plain integer. result remains -1 on success too.
    const int32_t object = Arg_GetRef(args, 1, REF_OBJECT, Object_Count(), nullptr, false, false);
    SequenceInstance_OverrideObject(inst, object, Arg_GetInt32(args, 2));
}

KW_RESOURCE_BUILTIN(F_SequenceTrackNew) {
    Value_SetReal(result, -1);
    if (argc != 1) {
        Error_ReportRuntime("sequencetrack_new() - requires a type parameter");
        return;
    }
    const int32_t type = Arg_GetInt32(args, 0);
    // An unsupported type never reaches SequenceTrack_Create. Both a refused type and a failed
    // creation end as null and share the one report below.
    CSequenceBaseTrack* track = TrackTypeSupported(type) ? SequenceTrack_Create(type) : nullptr;
    if (track == nullptr) {
        Error_ReportRuntime("Unsupported track type");
        return;
    }
    ResultObject(result, track);
}

KW_RESOURCE_BUILTIN(F_SequenceKeyframeNew) {
    Value_SetReal(result, -1);
    if (argc != 1) {
        Error_ReportRuntime("sequencekeyframe_new() - requires a type parameter");
        return;
    }
    const int32_t type = Arg_GetInt32(args, 0);
    // Tested apart from the creation because the keyframe is made with new, which doesn't answer
    // an unsupported type with null.
    if (!KeyTypeSupported(type)) {
        Error_ReportRuntime("Unsupported keyframe type");
        return;
    }
    ResultObject(result, new Keyframe(type));
}

KW_RESOURCE_BUILTIN(F_SequenceKeyframeDataNew) {
    Value_SetReal(result, -1);
    if (argc != 1) {
        Error_ReportRuntime("sequencekeyframedata_new() - requires a type parameter");
        return;
    }
    const int32_t type = Arg_GetInt32(args, 0);
    // Uses the same type test as sequence_keyframe_new, so a type accepted for a keyframe is also
    // let through to TrackKey_Create for its data.
    CTrackKeyBase* key = KeyTypeSupported(type) ? TrackKey_Create(type) : nullptr;
    if (key == nullptr) {
        Error_ReportRuntime("Unsupported keyframe type");
        return;
    }
    ResultObject(result, key);
}

// The new curve comes from the manager, so animcurve_destroy can later find it there. Channels and
// points, in contrast, are made directly with new.
KW_RESOURCE_BUILTIN(F_AnimCurveCreate) {
    Value_SetReal(result, -1);
    CAnimCurve* c = AnimCurveManager::Create();
    if (c == nullptr) {
        Error_ReportRuntime("animcurve_create() - could not create new curve");
        return;
    }
    ResultObject(result, c);
}

KW_RESOURCE_BUILTIN(F_AnimCurveDestroy) {
    Value_SetReal(result, -1);
    if (argc != 1) {
        Error_ReportRuntime("animcurve_destroy() - requires a curve ID or object");
        return;
    }
    CAnimCurve* c = CurveArg(args, 0);
    // Same guard as for sequences: a curve struct passes CurveArg on its kind alone, so membership
    // is checked before Destroy.
    if (c == nullptr || !AnimCurveManager::Contains(c)) {
        Error_ReportRuntime("animcurve_destroy() - specified curve not valid");
        return;
    }
    if (c->fromPackage) {
        Error_ReportRuntime("animcurve_destroy() - can't delete a curve created in the IDE");
        return;
    }
    AnimCurveManager::Destroy(c);
}

KW_RESOURCE_BUILTIN(F_AnimCurveExists) {
    Value_SetReal(result, -1);
    if (argc != 1) {
        Error_ReportRuntime("animcurve_exists() - requires an animcurve ID or struct");
        return;
    }
    if (Value_Kind(&args[0]) == VALUE_OBJECT) {
        // The kind is checked first because the pointer is cast to CAnimCurve for Contains. A
        // struct of another kind therefore gives 0, not -1.
        ZBObjectBase* o = Sequence_ObjectOfKind(&args[0], kObjectKindAnimCurve);
        Value_SetReal(result, o != nullptr && AnimCurveManager::Contains(static_cast<CAnimCurve*>(o)) ? 1 : 0);
        return;
    }
    const int32_t i = Arg_GetRef(args, 0, REF_ANIMCURVE, AnimCurveManager::Capacity(), nullptr, true, true);
    Value_SetReal(result, AnimCurve_Exists(i) ? 1 : 0);
}

// Given a curve struct, this returns the same struct; given an index, the curve in that slot.
KW_RESOURCE_BUILTIN(F_AnimCurveGet) {
    Value_SetReal(result, -1);
    if (argc != 1) {
        Error_ReportRuntime("animcurve_get() - requires a curve ID");
        return;
    }
    CAnimCurve* c = CurveArg(args, 0);
    if (c == nullptr) {
        Error_ReportRuntime("animcurve_get() - specified curve not valid");
        return;
    }
    ResultObject(result, c);
}

// The first channel with exactly that name, or -1.
int32_t ChannelIndexByName(const CAnimCurve* c, const char* name) {
    // Empty channel slots and channels without a name are skipped, so a result of 0 or more always
    // points at a usable channel. The comparison is case-sensitive, and with names x, y, y a
    // search for y gives 1.
    for (size_t i = 0; i < c->channels.size(); ++i) {
        const CAnimCurveChannel* ch = c->channels[i];
        if (ch != nullptr && ch->name != nullptr && strcmp(ch->name, name) == 0) return int32_t(i);
    }
    return -1;
}

KW_RESOURCE_BUILTIN(F_AnimCurveGetChannel) {
    Value_SetReal(result, -1);
    if (argc != 2) {
        Error_ReportRuntime("animcurve_get_channel() - wrong number of arguments");
        return;
    }
    CAnimCurve* c;
    if (Value_Kind(&args[0]) == VALUE_OBJECT) {
        ZBObjectBase* o = Sequence_ObjectOfKind(&args[0], kObjectKindAnimCurve);
        if (o == nullptr) {
            Error_ReportRuntime(
                "animcurve_get_channel() - invalid object specified as curve object (either null or wrong type)");
            return;
        }
        c = static_cast<CAnimCurve*>(o);
    } else {
        // Reads a plain integer instead of going through CurveArg, so there is no strict range
        // check at this point. An index without a curve ends at the null test below, leaving -1.
        c = AnimCurveManager::Get(Arg_GetInt32(args, 0));
    }
    if (c == nullptr) return;
    if (Value_Kind(&args[1]) == VALUE_STRING) {
        const int32_t i = ChannelIndexByName(c, Value_GetText(&args[1]));
        // No null test is needed on the channel, since ChannelIndexByName passes over empty slots.
        // An unknown name leaves -1 without a report, while a bad index is reported.
        if (i >= 0) ResultObject(result, c->channels[size_t(i)]);
        return;
    }
    const int32_t i = Arg_GetInt32(args, 1);
    // The sign is tested before the conversion to size_t. With two channels, 0 and 1 pass, and -1
    // and 2 are reported.
    if (i < 0 || size_t(i) >= c->channels.size()) {
        Error_ReportRuntime("animcurve_get_channel() - specified channel index out of range");
        return;
    }
    if (c->channels[size_t(i)] == nullptr) {
        Error_ReportRuntime("animcurve_get_channel() - specified channel is invalid");
        return;
    }
    ResultObject(result, c->channels[size_t(i)]);
}

KW_RESOURCE_BUILTIN(F_AnimCurveGetChannelIndex) {
    Value_SetReal(result, -1);
    if (argc != 2) {
        Error_ReportRuntime("animcurve_get_channel_index() - wrong number of arguments");
        return;
    }
    CAnimCurve* c = CurveArg(args, 0);
    if (c == nullptr) {
        Error_ReportRuntime("animcurve_get() - specified curve not valid");
        return;
    }
    // Only a name is accepted here, whereas animcurve_get_channel also takes an index.
    if (Value_Kind(&args[1]) != VALUE_STRING) {
        Error_ReportRuntime("animcurve_get_channel() - second parameter must be channel name");
        return;
    }
    // A name that isn't found gives -1, the same value as the failures above, but with no report.
    Value_SetReal(result, ChannelIndexByName(c, Value_GetText(&args[1])));
}

KW_RESOURCE_BUILTIN(F_AnimCurveChannelEvaluate) {
    // Starts from 0 where the neighbouring handlers start from -1, so a failed evaluation reads as
    // the number 0.
    Value_SetReal(result, 0);
    if (argc != 2) {
        Error_ReportRuntime("animcurve_channel_evaluate() - wrong number of arguments");
        return;
    }
    ZBObjectBase* o = Sequence_ObjectOfKind(&args[0], kObjectKindCurveChannel);
    if (o == nullptr) {
        Error_ReportRuntime("animcurve_channel_evaluate() - first parameter is not valid animation curve channel");
        return;
    }
    // The position is passed on as a float exactly as read; any limiting of its range is left to
    // Evaluate.
    Value_SetReal(result, static_cast<CAnimCurveChannel*>(o)->Evaluate(Arg_GetFloat(args, 1)));
}

// Makes a channel that belongs to no curve yet; result is what carries it to game code. The point
// constructor below works the same way.
KW_RESOURCE_BUILTIN(F_AnimCurveChannelNew) { ResultObject(result, new CAnimCurveChannel()); }

KW_RESOURCE_BUILTIN(F_AnimCurvePointNew) { ResultObject(result, new CCurvePoint()); }

}  // namespace

// These six functions only forward to the sequence and curve modules, adding no checks or state of
// their own.
int32_t ResourceSequence_FindByName(const char* name) { return Sequence_FindByName(name); }
const char* ResourceSequence_GetName(int32_t index) { return Sequence_GetName(index); }
void ResourceSequence_CollectIds(std::vector<int32_t>* out) { Sequence_ListIds(out); }
int32_t ResourceCurve_FindByName(const char* name) { return AnimCurve_Find(name); }
const char* ResourceCurve_GetName(int32_t index) { return AnimCurve_GetName(index); }
void ResourceCurve_CollectIds(std::vector<int32_t>* out) { AnimCurve_ListIds(out); }

// Where a handler tests argc, the count given here must equal the number it tests for, so the two
// have to be changed together. The test still matters, because script_execute passes on however
// many values the game supplied.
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
