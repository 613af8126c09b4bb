// Script-facing members of sequences, running sequences, tracks, keyframe
// stores and keyframes: each class's shared accessor prototype and the
// getters and setters behind it.
#include <math.h>

#include <algorithm>
#include <vector>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/input/IO_Builtins.h"
#include "runner/sequence/KeyframeStore.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/SequenceTrack.h"
#include "runner/sequence/Sequence_Internal.h"
#include "runner/sequence/TrackEvalNode.h"

namespace {

// Connects script member names to C++ fields through tables of name, getter and setter, which the
// SequenceProps_Setup functions bind to an object by its class or track type. A getter finds the
// script's array index in args[0]; a setter finds the new value in args[0] and the index in
// args[1]. Accessors that cast self by kind do nothing when the kind is wrong. List setters read
// and check the whole array before changing anything, so a refused array leaves the object as it
// was. The prototype pointers below are shared by all objects of a class until
// SequenceProps_ResetClasses clears them.
ZBObjectBase* g_sequencePrototype = nullptr;
ZBObjectBase* g_instancePrototype = nullptr;
ZBObjectBase* g_keyframePrototype = nullptr;
ZBObjectBase* g_trackPrototype = nullptr;
// The three parameter track classes use the same rows but have a slot each, because they are bound
// under different class names.
ZBObjectBase* g_realTrackPrototype = nullptr;
ZBObjectBase* g_colourTrackPrototype = nullptr;
ZBObjectBase* g_effectTrackPrototype = nullptr;
ZBObjectBase* g_clipMaskTrackPrototype = nullptr;

// Casts by the object's kind tag and gives null for a null object or another kind. T must be the
// type that kind stands for, as nothing else checks it; the wrappers below fix the pairs.
template <typename T>
T* As(ZBObjectBase* o, int32_t kind) {
    return o != nullptr && o->kind == kind ? static_cast<T*>(o) : nullptr;
}
CSequence* AsSequence(ZBObjectBase* o) { return As<CSequence>(o, kObjectKindSequence); }
CSequenceInstance* AsInstance(ZBObjectBase* o) { return As<CSequenceInstance>(o, kObjectKindSequenceInstance); }
CSequenceBaseTrack* AsTrack(ZBObjectBase* o) { return As<CSequenceBaseTrack>(o, kObjectKindTrack); }
Keyframe* AsKeyframe(ZBObjectBase* o) { return As<Keyframe>(o, kObjectKindKeyframe); }

// Frees what result held before overwriting it, so a string or array left there is not lost.
void Real(RValue* result, double d) {
    Value_Free(result);
    Value_InitReal(result, d);
}
// Gives script a 32-bit integer value instead of a real. The whole i64 field is written, so -1 is
// sign-extended and no old upper bits remain.
void Int(RValue* result, int32_t i) {
    Value_Free(result);
    result->kind = VALUE_INT32;
    result->flags = 0;
    result->i64 = i;
}

// ---- list setters ----

// The tracks of a whole array, or false when ignored or refused (reported).
bool ReadTrackArray(const RValue* value, const RValue* index, std::vector<CSequenceBaseTrack*>* out) {
    // Tracks can only be assigned as a whole array; writing one element is reported and changes
    // nothing.
    if (SeqAccessor_HasIndex(index)) {
        Error_ReportRuntime("Can't currently set an individual element of the tracks property");
        return false;
    }
    if (Value_Kind(value) != VALUE_ARRAY || value->arr == nullptr) return false;
    const ArrayData* arr = value->arr;
    // An empty array is valid and gives an empty list, which removes all tracks. Only a positive
    // length without elements is refused.
    if (arr->length > 0 && arr->elements == nullptr) {
        Error_ReportRuntime("Invalid array passed to tracks property");
        return false;
    }
    // One entry that is not a track refuses the whole array; the message counts entries from 0.
    // For a valid array, [a, b, a] gives a, b.
    for (int32_t i = 0; i < arr->length; ++i) {
        CSequenceBaseTrack* t = AsTrack(Sequence_ObjectOfKind(&arr->elements[i], kObjectKindTrack));
        if (t == nullptr) {
            Error_ReportRuntime("Entry %d in array passed to tracks property is not a track", i);
            return false;
        }
        // A track listed twice would link the list into a loop: it keeps its
        // first place.
        if (std::find(out->begin(), out->end(), t) == out->end()) out->push_back(t);
    }
    return true;
}

// Puts the new list in place of the old one. parent is null for a sequence's top-level tracks,
// while owner is the object that holds the list.
void ReplaceTracks(CSequenceBaseTrack** first, CSequenceBaseTrack** last, std::vector<CSequenceBaseTrack*> tracks,
                   CSequenceBaseTrack* parent, ZBObjectBase* owner) {
    // With the collector off, tracks that leave the list are deleted here, before the relinking
    // loses them. Going from a, b, c to c, d deletes a and b and keeps c.
    if (!g_GCEnabled) {
        for (CSequenceBaseTrack* old : TrackList_Collect(*last))
            if (std::find(tracks.begin(), tracks.end(), old) == tracks.end()) delete old;
    }
    TrackList_Replace(first, last, tracks, parent, owner);
}

// Walks back from the last track, so index 0 in the script's array is the end of the list, not its
// first track.
std::vector<ZBObjectBase*> TrackObjects(CSequenceBaseTrack* last) {
    std::vector<ZBObjectBase*> out;
    for (CSequenceBaseTrack* t = last; t != nullptr; t = t->prevSibling) out.push_back(t);
    return out;
}

// ---- sequence ----

KW_SEQ_ACCESSOR(GetSeqName) {
    // A plain member takes no index. When NoIndex refuses one, the getter returns without writing
    // result; the other plain getters follow the same pattern.
    if (!SeqAccessor_NoIndex(&args[0])) return;
    if (CSequence* s = AsSequence(self)) Seq_ResultText(result, s->name);
}
KW_SEQ_ACCESSOR(SetSeqName) {
    CSequence* s = AsSequence(self);
    if (s == nullptr || !SeqAccessor_NoIndex(&args[1])) return;
    // Any value is read as an argument's text: 0.5 names it "0.50", true "1".
    char* name = Seq_CopyText(Arg_GetString(args, 0));
    // Freed only after the new text has been copied, so the old name is still there while the
    // argument is read.
    Memory_Free(s->name);
    s->name = name;
}
KW_SEQ_ACCESSOR(GetSeqLoopMode) {
    if (!SeqAccessor_NoIndex(&args[0])) return;
    if (CSequence* s = AsSequence(self)) Real(result, s->playbackMode);
}
// Accepts modes 0, 1 and 2. Any other number is logged as given and the old mode stays.
KW_SEQ_ACCESSOR(SetSeqLoopMode) {
    CSequence* s = AsSequence(self);
    if (s == nullptr || !SeqAccessor_NoIndex(&args[1])) return;
    const int32_t mode = Value_ToInt32(&args[0]);
    if (mode < 0 || mode > 2) {
        Console_Printf("Trying to set loopmode property of sequence to out-of-bounds value %f\n", Value_ToReal(&args[0]));
        return;
    }
    s->playbackMode = mode;
}
KW_SEQ_ACCESSOR(GetSeqSpeed) {
    if (!SeqAccessor_NoIndex(&args[0])) return;
    if (CSequence* s = AsSequence(self)) Real(result, s->playbackSpeed);
}
// Takes any number without clamping, so a negative speed is stored as it is.
KW_SEQ_ACCESSOR(SetSeqSpeed) {
    CSequence* s = AsSequence(self);
    if (s != nullptr && SeqAccessor_NoIndex(&args[1])) s->playbackSpeed = float(Value_ToReal(&args[0]));
}
KW_SEQ_ACCESSOR(GetSeqSpeedType) {
    if (!SeqAccessor_NoIndex(&args[0])) return;
    if (CSequence* s = AsSequence(self)) Real(result, s->speedType);
}
// Accepts 0 and 1; anything else is logged and the old type stays.
KW_SEQ_ACCESSOR(SetSeqSpeedType) {
    CSequence* s = AsSequence(self);
    if (s == nullptr || !SeqAccessor_NoIndex(&args[1])) return;
    const int32_t type = Value_ToInt32(&args[0]);
    if (type < 0 || type > 1) {
        Console_Printf("Trying to set playbackSpeedType property of sequence to out-of-bounds value %f\n",
                       Value_ToReal(&args[0]));
        return;
    }
    s->speedType = type;
}

// Makes a getter and setter pair for a float field. With nonNegative set, values below zero become
// 0: setting -5 stores 0, while without it -5 is kept.
#define SEQ_FLOAT_MEMBER(Get, Set, field, nonNegative)                                        \
    KW_SEQ_ACCESSOR(Get) {                                                                    \
        if (!SeqAccessor_NoIndex(&args[0])) return;                                           \
        if (CSequence* s = AsSequence(self)) Real(result, s->field);                          \
    }                                                                                         \
    KW_SEQ_ACCESSOR(Set) {                                                                    \
        CSequence* s = AsSequence(self);                                                      \
        if (s == nullptr || !SeqAccessor_NoIndex(&args[1])) return;                           \
        float v = float(Value_ToReal(&args[0]));                                              \
        if ((nonNegative) && v < 0) v = 0;                                                    \
        s->field = v;                                                                         \
    }
// Length and volume stop at 0; the origins may be negative.
SEQ_FLOAT_MEMBER(GetSeqLength, SetSeqLength, length, true)
SEQ_FLOAT_MEMBER(GetSeqXOrigin, SetSeqXOrigin, xOrigin, false)
SEQ_FLOAT_MEMBER(GetSeqYOrigin, SetSeqYOrigin, yOrigin, false)
SEQ_FLOAT_MEMBER(GetSeqVolume, SetSeqVolume, volume, true)
#undef SEQ_FLOAT_MEMBER

KW_SEQ_ACCESSOR(GetSeqMessages) {
    // No index check here, unlike the plain members: the index is passed on, so script can read
    // one keyframe as well as the whole list.
    if (CSequence* s = AsSequence(self)) SequenceProps_GetKeyframes(result, &args[0], s->messageEvents);
}
KW_SEQ_ACCESSOR(SetSeqMessages) {
    // The text is what gets reported if the sequence has no store.
    if (CSequence* s = AsSequence(self)) SequenceProps_SetKeyframes(s->messageEvents, &args[0], &args[1], "Sequence data is corrupted");
}
KW_SEQ_ACCESSOR(GetSeqMoments) {
    if (CSequence* s = AsSequence(self)) SequenceProps_GetKeyframes(result, &args[0], s->moments);
}
KW_SEQ_ACCESSOR(SetSeqMoments) {
    if (CSequence* s = AsSequence(self)) SequenceProps_SetKeyframes(s->moments, &args[0], &args[1], "Sequence data is corrupted");
}
KW_SEQ_ACCESSOR(GetSeqTracks) {
    CSequence* s = AsSequence(self);
    if (s == nullptr) return;
    // Collected anew on each read, so it shows the list as it is now.
    const std::vector<ZBObjectBase*> list = TrackObjects(s->lastTrack);
    SeqAccessor_GetList(result, &args[0], list.data(), int32_t(list.size()));
}
KW_SEQ_ACCESSOR(SetSeqTracks) {
    CSequence* s = AsSequence(self);
    std::vector<CSequenceBaseTrack*> tracks;
    // ReadTrackArray has reported what needs reporting; a false here means the old tracks stay.
    if (s == nullptr || !ReadTrackArray(&args[0], &args[1], &tracks)) return;
    // These are top-level tracks, hence the null parent, and the sequence itself is the owner.
    ReplaceTracks(&s->firstTrack, &s->lastTrack, std::move(tracks), nullptr, s);
}

// Each row is the script name, the getter and the setter. Script names can differ from the fields:
// "loopmode" is playbackMode.
const ZBObjectBase::AccessorRow kSequenceRows[] = {
    {"name", GetSeqName, SetSeqName},
    {"loopmode", GetSeqLoopMode, SetSeqLoopMode},
    {"playbackSpeed", GetSeqSpeed, SetSeqSpeed},
    {"playbackSpeedType", GetSeqSpeedType, SetSeqSpeedType},
    {"length", GetSeqLength, SetSeqLength},
    {"xorigin", GetSeqXOrigin, SetSeqXOrigin},
    {"yorigin", GetSeqYOrigin, SetSeqYOrigin},
    {"volume", GetSeqVolume, SetSeqVolume},
    {"messageEventKeyframes", GetSeqMessages, SetSeqMessages},
    {"momentKeyframes", GetSeqMoments, SetSeqMoments},
    {"tracks", GetSeqTracks, SetSeqTracks},
};

// ---- running sequence ----

KW_SEQ_ACCESSOR(GetInstSequence) {
    CSequenceInstance* inst = AsInstance(self);
    if (inst == nullptr || !SeqAccessor_NoIndex(&args[0])) return;
    // The instance holds an index, not a pointer, so it is looked up on each read. When no
    // sequence has that index, script gets the bare number.
    if (CSequence* s = SequenceManager::GetSequence(inst->sequence)) {
        Value_Free(result);
        Value_InitObject(result, s);
    } else {
        Real(result, inst->sequence);
    }
}
// Takes a sequence object or an index. Both end as an index that must name an existing sequence;
// otherwise a line is logged and the instance keeps its old one.
KW_SEQ_ACCESSOR(SetInstSequence) {
    CSequenceInstance* inst = AsInstance(self);
    if (inst == nullptr || !SeqAccessor_NoIndex(&args[1])) return;
    const RValue* v = &args[0];
    int32_t index;
    if (Value_Kind(v) == VALUE_OBJECT) {
        if (v->obj == nullptr) {
            Console_Printf("sequence property - invalid sequence specified\n");
            return;
        }
        if (v->obj->kind != kObjectKindSequence) {
            Console_Printf("sequence property - specified object is not a sequence\n");
            return;
        }
        index = static_cast<CSequence*>(v->obj)->index;
    } else {
        index = Value_ToInt32(v);
    }
    // Looked up again even when an object was passed, so an object whose index leads to no
    // sequence is refused too.
    CSequence* s = SequenceManager::GetSequence(index);
    if (s == nullptr) {
        Console_Printf("sequence property - specified sequence does not exist\n");
        return;
    }
    inst->sequence = index;
    // The field is only a number, so the barrier is what tells the collector that the instance now
    // uses this sequence.
    GC_WriteBarrier(inst, s);
    Console_Printf("setting sequence ID %d!!!\n", index);
}
KW_SEQ_ACCESSOR(GetInstHead) {
    if (!SeqAccessor_NoIndex(&args[0])) return;
    if (CSequenceInstance* inst = AsInstance(self)) Real(result, inst->headPosition);
}
KW_SEQ_ACCESSOR(SetInstHead) {
    CSequenceInstance* inst = AsInstance(self);
    if (inst == nullptr || !SeqAccessor_NoIndex(&args[1])) return;
    float p = float(Value_ToReal(&args[0]));
    // Written as a negated test so that NaN also becomes 0, which p <= 0 would let through.
    if (!(p > 0)) p = 0;
    // With a length of 60, setting 75 gives 60. Without a sequence there is no upper limit.
    if (const CSequence* s = SequenceManager::GetSequence(inst->sequence)) p = std::min(p, s->length);
    // The previous head moves too, so the jump crosses no moment.
    inst->headPosition = p;
    inst->lastHeadPosition = p;
}
KW_SEQ_ACCESSOR(GetInstDirection) {
    if (!SeqAccessor_NoIndex(&args[0])) return;
    if (CSequenceInstance* inst = AsInstance(self)) Real(result, inst->headDirection);
}
// Keeps only the sign: -0.5 gives -1 and 3 gives 1. Zero and NaN match neither test and leave the
// direction alone.
KW_SEQ_ACCESSOR(SetInstDirection) {
    CSequenceInstance* inst = AsInstance(self);
    if (inst == nullptr || !SeqAccessor_NoIndex(&args[1])) return;
    const double d = Value_ToReal(&args[0]);
    if (d > 0) inst->headDirection = 1;
    if (d < 0) inst->headDirection = -1;
}
KW_SEQ_ACCESSOR(GetInstSpeed) {
    if (!SeqAccessor_NoIndex(&args[0])) return;
    if (CSequenceInstance* inst = AsInstance(self)) Real(result, inst->speedScale);
}
// Stored without limits, so zero and negative scales are kept.
KW_SEQ_ACCESSOR(SetInstSpeed) {
    CSequenceInstance* inst = AsInstance(self);
    if (inst != nullptr && SeqAccessor_NoIndex(&args[1])) inst->speedScale = float(Value_ToReal(&args[0]));
}
KW_SEQ_ACCESSOR(GetInstVolume) {
    if (!SeqAccessor_NoIndex(&args[0])) return;
    if (CSequenceInstance* inst = AsInstance(self)) Real(result, inst->volume);
}
KW_SEQ_ACCESSOR(SetInstVolume) {
    CSequenceInstance* inst = AsInstance(self);
    if (inst == nullptr || !SeqAccessor_NoIndex(&args[1])) return;
    // Negative volumes become 0. NaN does too, because std::max returns its first argument when
    // the comparison fails; swapping the arguments would change that.
    inst->volume = std::max(0.0f, float(Value_ToReal(&args[0])));
}
KW_SEQ_ACCESSOR(GetInstPaused) {
    if (!SeqAccessor_NoIndex(&args[0])) return;
    if (CSequenceInstance* inst = AsInstance(self)) Real(result, inst->paused ? 1 : 0);
}
KW_SEQ_ACCESSOR(GetInstFinished) {
    if (!SeqAccessor_NoIndex(&args[0])) return;
    if (CSequenceInstance* inst = AsInstance(self)) Real(result, inst->finished ? 1 : 0);
}
KW_SEQ_ACCESSOR(GetInstActiveTracks) {
    CSequenceInstance* inst = AsInstance(self);
    if (inst == nullptr) return;
    std::vector<ZBObjectBase*> nodes;
    // Lists only the top level of the evaluation tree, first to last, the opposite order to the
    // "tracks" members. With no root the list is empty.
    for (TrackEvalNode* n = inst->evalRoot; n != nullptr; n = n->nextSibling) nodes.push_back(n);
    SeqAccessor_GetList(result, &args[0], nodes.data(), int32_t(nodes.size()));
}
KW_SEQ_ACCESSOR(GetInstElementId) {
    if (!SeqAccessor_NoIndex(&args[0])) return;
    // The id is searched for on every read, not stored in the instance by this getter.
    if (CSequenceInstance* inst = AsInstance(self)) Real(result, SequenceInstance_FindElementId(inst));
}
KW_SEQ_ACCESSOR(GetInstAsyncLoad) {
    if (!SeqAccessor_NoIndex(&args[0])) return;
    // Does not look at self, so the answer is the same whichever instance is asked.
    Real(result, SequenceInstance_AsyncLoadMap());
}
// The map of the sequence message being broadcast; outside one, the map of
// the event being run that the built-in "event_data" names (an animation
// event's), else -1.
KW_SEQ_ACCESSOR(GetInstEventData) {
    if (!SeqAccessor_NoIndex(&args[0])) return;
    // The test is >= 0 because map 0 counts as a map; a negative value falls through to the other
    // one.
    Real(result, g_SequenceEventDataMap >= 0 ? g_SequenceEventDataMap : g_GestureEventData);
}

// A null setter marks a member that has no setter here: "paused" and "finished", for example, can
// only be read through these rows.
const ZBObjectBase::AccessorRow kInstanceRows[] = {
    {"sequence", GetInstSequence, SetInstSequence},
    {"headPosition", GetInstHead, SetInstHead},
    {"headDirection", GetInstDirection, SetInstDirection},
    {"speedScale", GetInstSpeed, SetInstSpeed},
    {"volume", GetInstVolume, SetInstVolume},
    {"paused", GetInstPaused, nullptr},
    {"finished", GetInstFinished, nullptr},
    {"activeTracks", GetInstActiveTracks, nullptr},
    {"elementID", GetInstElementId, nullptr},
    {"async_load", GetInstAsyncLoad, nullptr},
    {"event_data", GetInstEventData, nullptr},
};

// ---- tracks ----

KW_SEQ_ACCESSOR(GetTrackType) {
    if (!SeqAccessor_NoIndex(&args[0])) return;
    if (CSequenceBaseTrack* t = AsTrack(self)) Real(result, t->type);
}
KW_SEQ_ACCESSOR(GetTrackName) {
    if (!SeqAccessor_NoIndex(&args[0])) return;
    if (CSequenceBaseTrack* t = AsTrack(self)) Seq_ResultText(result, t->name);
}
// Renaming also works out the sub type again from the new name. Script has no setter for subType,
// so this is how it changes from script.
KW_SEQ_ACCESSOR(SetTrackName) {
    CSequenceBaseTrack* t = AsTrack(self);
    if (t == nullptr || !SeqAccessor_NoIndex(&args[1])) return;
    Seq_SetTextFromValue(&t->name, &args[0]);
    // Must come after the name is stored, since the sub type is derived from it.
    t->SetSubTypeFromName();
}
KW_SEQ_ACCESSOR(GetTrackSubType) {
    if (!SeqAccessor_NoIndex(&args[0])) return;
    if (CSequenceBaseTrack* t = AsTrack(self)) Real(result, t->subType);
}
KW_SEQ_ACCESSOR(GetTrackTraits) {
    if (!SeqAccessor_NoIndex(&args[0])) return;
    // Returned as an integer value, where type and subType are returned as reals.
    if (CSequenceBaseTrack* t = AsTrack(self)) Int(result, t->traits);
}
// Any 32-bit value is stored; no bits are checked or masked.
KW_SEQ_ACCESSOR(SetTrackTraits) {
    CSequenceBaseTrack* t = AsTrack(self);
    if (t != nullptr && SeqAccessor_NoIndex(&args[1])) t->traits = Value_ToInt32(&args[0]);
}
KW_SEQ_ACCESSOR(GetTrackTracks) {
    CSequenceBaseTrack* t = AsTrack(self);
    if (t == nullptr) return;
    // Direct children only, last child first. Deeper tracks are reached through each child's own
    // "tracks".
    const std::vector<ZBObjectBase*> list = TrackObjects(t->lastChild);
    SeqAccessor_GetList(result, &args[0], list.data(), int32_t(list.size()));
}
KW_SEQ_ACCESSOR(SetTrackTracks) {
    CSequenceBaseTrack* t = AsTrack(self);
    std::vector<CSequenceBaseTrack*> tracks;
    if (t == nullptr || !ReadTrackArray(&args[0], &args[1], &tracks)) return;
    // A track cannot hold itself or one of its parents: the tree would loop.
    for (size_t i = 0; i < tracks.size(); ++i) {
        // Climbs from this track to the root and compares each step with the entry. If p is the
        // parent of t, assigning [x, p] to t reports entry 1 and leaves the children alone.
        for (CSequenceBaseTrack* up = t; up != nullptr; up = up->parent) {
            if (up != tracks[i]) continue;
            Error_ReportRuntime("Entry %d in array passed to tracks property is not a track", int32_t(i));
            return;
        }
    }
    // The track is both the parent of the new children and the owner of the list.
    ReplaceTracks(&t->firstChild, &t->lastChild, std::move(tracks), t, t);
}

// The flag is the tag's presence: setting creates a tag, clearing passes null to SetTag. Meant for
// the invisible and disable kinds only, since any kind other than invisible would get a
// TagDisable.
void SetTagFlag(CSequenceBaseTrack* t, int32_t tagKind, bool present) {
    // Already in the wanted state, so no second tag is made.
    if ((t->tags[tagKind] != nullptr) == present) return;
    t->SetTag(tagKind, present ? (tagKind == kTrackTagInvisible ? static_cast<TrackTag*>(new TagInvisible())
                                                                 : static_cast<TrackTag*>(new TagDisable()))
                               : nullptr);
}
KW_SEQ_ACCESSOR(GetTrackVisible) {
    if (!SeqAccessor_NoIndex(&args[0])) return;
    if (CSequenceBaseTrack* t = AsTrack(self)) Real(result, t->IsVisible() ? 1 : 0);
}
KW_SEQ_ACCESSOR(SetTrackVisible) {
    CSequenceBaseTrack* t = AsTrack(self);
    // The tag says the opposite of the member: visible = false adds the invisible tag and true
    // removes it.
    if (t != nullptr && SeqAccessor_NoIndex(&args[1])) SetTagFlag(t, kTrackTagInvisible, !Value_ToBool(&args[0]));
}
KW_SEQ_ACCESSOR(GetTrackEnabled) {
    if (!SeqAccessor_NoIndex(&args[0])) return;
    if (CSequenceBaseTrack* t = AsTrack(self)) Real(result, t->IsEnabled() ? 1 : 0);
}
KW_SEQ_ACCESSOR(SetTrackEnabled) {
    CSequenceBaseTrack* t = AsTrack(self);
    // Inverted in the same way: enabled = true removes the disable tag.
    if (t != nullptr && SeqAccessor_NoIndex(&args[1])) SetTagFlag(t, kTrackTagDisable, !Value_ToBool(&args[0]));
}
KW_SEQ_ACCESSOR(GetTrackLinked) {
    if (!SeqAccessor_NoIndex(&args[0])) return;
    if (CSequenceBaseTrack* t = AsTrack(self)) Real(result, t->GetLinkedTrack() != nullptr ? 1 : 0);
}
KW_SEQ_ACCESSOR(GetTrackLinkedTrack) {
    if (!SeqAccessor_NoIndex(&args[0])) return;
    // An unlinked track gives -1 instead of an object, so script should compare before using it.
    if (CSequenceBaseTrack* t = AsTrack(self)) SeqAccessor_ObjectOrMinusOne(result, t->GetLinkedTrack());
}
KW_SEQ_ACCESSOR(GetTrackKeyframes) {
    // Reads through the link: a linked track shows the keyframes of the store it is linked to.
    if (CSequenceBaseTrack* t = AsTrack(self)) SequenceProps_GetKeyframes(result, &args[0], t->GetLinkedKeyframeStore());
}
// Writes through the link as well, so assigning keyframes to a linked track changes the store it
// shares with its target.
KW_SEQ_ACCESSOR(SetTrackKeyframes) {
    if (CSequenceBaseTrack* t = AsTrack(self))
        SequenceProps_SetKeyframes(t->GetLinkedKeyframeStore(), &args[0], &args[1], "Track data is corrupted");
}
KW_SEQ_ACCESSOR(GetTrackInterpolation) {
    if (!SeqAccessor_NoIndex(&args[0])) return;
    // The cast depends on the row table: "interpolation" is only in kParameterTrackRows, which
    // SequenceProps_SetupTrack binds to real, colour and audio effect tracks. Adding the row to
    // another table would break it.
    if (CSequenceBaseTrack* t = AsTrack(self)) Int(result, static_cast<CSequenceParameterTrack*>(t)->interpolation);
}
KW_SEQ_ACCESSOR(SetTrackInterpolation) {
    CSequenceBaseTrack* t = AsTrack(self);
    if (t == nullptr || !SeqAccessor_NoIndex(&args[1])) return;
    const int32_t v = Value_ToInt32(&args[0]);
    // Only 0 and 1 are accepted; other values are logged and the old setting stays.
    if (v != 0 && v != 1) {
        Console_Printf("Trying to set interpolation property of track to out-of-bounds value %f\n", Value_ToReal(&args[0]));
        return;
    }
    static_cast<CSequenceParameterTrack*>(t)->interpolation = v;
}

// Searches from the last child backwards, so of two children with the same type the later one is
// found. Gives null when there is none.
CSequenceBaseTrack* ChildOfType(CSequenceBaseTrack* t, int32_t type) {
    for (CSequenceBaseTrack* c = t->lastChild; c != nullptr; c = c->prevSibling)
        if (c->type == type) return c;
    return nullptr;
}
// Shared setter for "mask" and "subject". The value must be a track of exactly the given type; a
// wrong value and a refusal by SetChildOfType are both reported with the caller's text.
void SetClipChild(ZBObjectBase* self, const RValue* value, const RValue* index, int32_t type, const char* error) {
    CSequenceBaseTrack* t = AsTrack(self);
    if (t == nullptr || !SeqAccessor_NoIndex(index)) return;
    CSequenceBaseTrack* node = AsTrack(Sequence_ObjectOfKind(value, kObjectKindTrack));
    if (node == nullptr || node->type != type || !t->SetChildOfType(node, type)) {
        Error_ReportRuntime("%s", error);
        return;
    }
    // SetTrackTracks climbs these parent links to find loops, so a new child needs its link
    // upwards.
    node->parent = t;
}
KW_SEQ_ACCESSOR(GetTrackMask) {
    if (!SeqAccessor_NoIndex(&args[0])) return;
    // Without a mask child the member reads as -1.
    if (CSequenceBaseTrack* t = AsTrack(self)) SeqAccessor_ObjectOrMinusOne(result, ChildOfType(t, SEQ_TRACK_CLIP_MASK_MASK));
}
KW_SEQ_ACCESSOR(SetTrackMask) {
    SetClipChild(self, &args[0], &args[1], SEQ_TRACK_CLIP_MASK_MASK, "Attempting to set mask track to an invalid value");
}
KW_SEQ_ACCESSOR(GetTrackSubject) {
    if (!SeqAccessor_NoIndex(&args[0])) return;
    // Looks among the children on each read, and gives -1 when there is no subject.
    if (CSequenceBaseTrack* t = AsTrack(self)) SeqAccessor_ObjectOrMinusOne(result, ChildOfType(t, SEQ_TRACK_CLIP_MASK_SUBJECT));
}
KW_SEQ_ACCESSOR(SetTrackSubject) {
    SetClipChild(self, &args[0], &args[1], SEQ_TRACK_CLIP_MASK_SUBJECT, "Attempting to set subject track to an invalid value");
}

// The rows common to all tracks, repeated in the three tables below because an object is bound to
// a single table. A new member for all tracks belongs here.
#define TRACK_ROWS                                                  \
    {"type", GetTrackType, nullptr}, {"name", GetTrackName, SetTrackName},           \
        {"subType", GetTrackSubType, nullptr}, {"traits", GetTrackTraits, SetTrackTraits}, \
        {"tracks", GetTrackTracks, SetTrackTracks}, {"visible", GetTrackVisible, SetTrackVisible}, \
        {"enabled", GetTrackEnabled, SetTrackEnabled}, {"linked", GetTrackLinked, nullptr},     \
        {"linkedTrack", GetTrackLinkedTrack, nullptr}, {"keyframes", GetTrackKeyframes, SetTrackKeyframes}
const ZBObjectBase::AccessorRow kTrackRows[] = {TRACK_ROWS};
// Used for real, colour and audio effect tracks, whose class has the interpolation field.
const ZBObjectBase::AccessorRow kParameterTrackRows[] = {TRACK_ROWS,
                                                         {"interpolation", GetTrackInterpolation, SetTrackInterpolation}};
// Used for clip mask tracks alone, so mask and subject do not appear on other tracks.
const ZBObjectBase::AccessorRow kClipMaskTrackRows[] = {TRACK_ROWS,
                                                        {"mask", GetTrackMask, SetTrackMask},
                                                        {"subject", GetTrackSubject, SetTrackSubject}};
#undef TRACK_ROWS

// ---- keyframes ----

KW_SEQ_ACCESSOR(GetStoreKeyframes) { SequenceProps_GetKeyframes(result, &args[0], self); }
// self is passed on as the store without a kind check, which works because these two accessors are
// attached only by SequenceProps_SetupStore.
KW_SEQ_ACCESSOR(SetStoreKeyframes) { SequenceProps_SetKeyframes(self, &args[0], &args[1], "Track data is corrupted"); }

// Makes a getter and setter pair for a float field of a keyframe. Values are stored without range
// checks, and Touch() follows the write so that it sees the new value.
#define KEYFRAME_FLOAT(Get, Set, field)                                   \
    KW_SEQ_ACCESSOR(Get) {                                                \
        if (!SeqAccessor_NoIndex(&args[0])) return;                       \
        if (Keyframe* k = AsKeyframe(self)) Real(result, k->field);       \
    }                                                                     \
    KW_SEQ_ACCESSOR(Set) {                                                \
        Keyframe* k = AsKeyframe(self);                                   \
        if (k == nullptr || !SeqAccessor_NoIndex(&args[1])) return;       \
        k->field = float(Value_ToReal(&args[0]));                         \
        k->Touch();                                                       \
    }
// The bool counterpart: read as 1 or 0, set from whatever Value_ToBool takes as true, and also
// followed by Touch().
#define KEYFRAME_BOOL(Get, Set, field)                                    \
    KW_SEQ_ACCESSOR(Get) {                                                \
        if (!SeqAccessor_NoIndex(&args[0])) return;                       \
        if (Keyframe* k = AsKeyframe(self)) Real(result, k->field ? 1 : 0); \
    }                                                                     \
    KW_SEQ_ACCESSOR(Set) {                                                \
        Keyframe* k = AsKeyframe(self);                                   \
        if (k == nullptr || !SeqAccessor_NoIndex(&args[1])) return;       \
        k->field = Value_ToBool(&args[0]);                                \
        k->Touch();                                                       \
    }
// Script's "frame" is the field called time.
KEYFRAME_FLOAT(GetKeyframeFrame, SetKeyframeFrame, time)
KEYFRAME_FLOAT(GetKeyframeLength, SetKeyframeLength, length)
KEYFRAME_BOOL(GetKeyframeStretch, SetKeyframeStretch, stretch)
KEYFRAME_BOOL(GetKeyframeDisabled, SetKeyframeDisabled, disabled)
#undef KEYFRAME_FLOAT
#undef KEYFRAME_BOOL

KW_SEQ_ACCESSOR(GetKeyframeChannels) {
    Keyframe* k = AsKeyframe(self);
    if (k == nullptr) return;
    std::vector<ZBObjectBase*> keys;
    // Keys come in the map's own order, so an array position is not a channel number; the key's
    // channel field holds that.
    for (auto& e : k->channels) keys.push_back(e.second);
    SeqAccessor_GetList(result, &args[0], keys.data(), int32_t(keys.size()));
}
// Builds a complete new map before touching the keyframe, so a bad entry anywhere leaves the old
// channels in place.
KW_SEQ_ACCESSOR(SetKeyframeChannels) {
    Keyframe* k = AsKeyframe(self);
    if (k == nullptr) return;
    if (SeqAccessor_HasIndex(&args[1])) {
        Error_ReportRuntime("Can't currently set an individual element of the channels property");
        return;
    }
    const RValue* value = &args[0];
    if (Value_Kind(value) != VALUE_ARRAY || value->arr == nullptr) return;
    const ArrayData* arr = value->arr;
    if (arr->length > 0 && arr->elements == nullptr) {
        Error_ReportRuntime("Invalid array passed to channels property");
        return;
    }
    KeyChannelMap map;
    for (int32_t i = 0; i < arr->length; ++i) {
        auto* key = static_cast<CTrackKeyBase*>(Sequence_ObjectOfKind(&arr->elements[i], kObjectKindTrackKey));
        // A key of another type in this keyframe would be read as the wrong kind.
        if (key == nullptr || key->keyType != k->keyType) {
            Error_ReportRuntime("Entry %d in array passed to channels property is not an keyframe channel", i);
            return;
        }
        // Filed under the key's own channel, not its array position: a key with channel 3 at index
        // 0 lands in channel 3.
        KeyChannelMap_Put(&map, key->channel, key);
    }
    // With the collector off, old keys missing from the new map are deleted, compared by pointer.
    // Going from A, B to B, C deletes A. It must run before the assignment below, which discards
    // the old map.
    if (!g_GCEnabled) {
        for (auto& old : k->channels) {
            bool kept = false;
            for (auto& e : map) kept = kept || e.second == old.second;
            if (!kept) delete old.second;
        }
    }
    k->channels = std::move(map);
    // The keyframe now refers to these keys, so each one is reported to the collector.
    for (auto& e : k->channels) GC_WriteBarrier(k, e.second);
    k->Touch();
}

// The channels row replaces all keys at once; the other four set a single field.
const ZBObjectBase::AccessorRow kKeyframeRows[] = {
    {"frame", GetKeyframeFrame, SetKeyframeFrame},
    {"length", GetKeyframeLength, SetKeyframeLength},
    {"stretch", GetKeyframeStretch, SetKeyframeStretch},
    {"disabled", GetKeyframeDisabled, SetKeyframeDisabled},
    {"channels", GetKeyframeChannels, SetKeyframeChannels},
};

// Takes the row count from the array's type, so a table can grow without a separate number to keep
// in step. It works only with real arrays, not with pointers to rows.
template <size_t N>
void Bind(ZBObjectBase* o, ZBObjectBase** slot, const char* className, const char* prototypeName,
          const ZBObjectBase::AccessorRow (&rows)[N]) {
    o->SetupAccessorPrototype(slot, className, prototypeName, rows, int(N));
}

}  // namespace

// Used for the keyframes of sequences, tracks and stores. Without a store, a plain read gives -1
// and an indexed one gives no value.
void SequenceProps_GetKeyframes(RValue* result, const RValue* index, ZBObjectBase* storeObject) {
    auto* store = static_cast<IKeyframeStore*>(storeObject);
    if (store == nullptr) {
        if (SeqAccessor_NoIndex(index)) Real(result, -1);
        return;
    }
    // Reads the Keyframe pointers as base pointers without converting them, so ZBObjectBase must
    // stay at the very start of Keyframe. Another base class placed before it would shift every
    // object.
    SeqAccessor_GetList(result, index, reinterpret_cast<ZBObjectBase* const*>(store->keyframes.data()),
                        store->GetKeyframeCount());
}

// Replaces all keyframes of a store from a script array. The list is completed first, so one wrong
// entry is reported and leaves the store unchanged.
void SequenceProps_SetKeyframes(ZBObjectBase* storeObject, const RValue* value, const RValue* index,
                                const char* corruptText) {
    if (SeqAccessor_HasIndex(index)) {
        Error_ReportRuntime("Can't currently set an individual element of the keyframes property");
        return;
    }
    auto* store = static_cast<IKeyframeStore*>(storeObject);
    // A missing store is reported with the caller's text, so that script learns whether the
    // sequence or the track is at fault.
    if (store == nullptr) {
        Error_ReportRuntime("%s", corruptText);
        return;
    }
    // A value that is not an array is ignored without a report. An empty array goes on and empties
    // the store.
    if (Value_Kind(value) != VALUE_ARRAY || value->arr == nullptr) return;
    const ArrayData* arr = value->arr;
    if (arr->length > 0 && arr->elements == nullptr) return;
    std::vector<Keyframe*> list;
    for (int32_t i = 0; i < arr->length; ++i) {
        Keyframe* k = AsKeyframe(Sequence_ObjectOfKind(&arr->elements[i], kObjectKindKeyframe));
        // A keyframe of another key type would hand its keys to readers of
        // the wrong kind.
        if (k == nullptr || k->keyType != store->keyType) {
            Error_ReportRuntime("Invalid value found in keyframe array passed to keyframes property");
            return;
        }
        list.push_back(k);
    }
    // The store is handed the finished list in array order; Touch() comes after, once the new
    // keyframes are in.
    store->SetKeyframes(std::move(list));
    store->Touch();
}

// Reads a colour as an array of four reals, or one of them when an index is given, in which case
// no array is built.
void SequenceProps_GetColour(RValue* result, const RValue* index, const float argb[4]) {
    if (!SeqAccessor_HasIndex(index)) {
        Value_Free(result);
        // The old value is freed and result made undefined first, so the array is built from
        // nothing and not inside whatever was there.
        Value_InitUndefined(result);
        // Runs from 3 down to 0, so the first write already asks for the highest index and the
        // other three fall below it.
        for (int32_t i = 3; i >= 0; --i) {
            RValue* slot = Array_PrepareForWrite(result, i);
            if (slot == nullptr) return;
            Value_Free(slot);
            Value_InitReal(slot, argb[i]);
        }
        return;
    }
    const int64_t i = SeqAccessor_Index(index);
    // Valid indexes are 0 to 3. Index 4 is reported, and result is left as it was.
    if (i < 0 || i > 3) {
        Error_ReportRuntime("trying to access index %d from an array with 4 elements", int32_t(i));
        return;
    }
    Real(result, argb[i]);
}

// The object must really be a sequence: Bind does not check, though the accessors later ignore an
// object of another kind.
void SequenceProps_SetupSequence(ZBObjectBase* o) { Bind(o, &g_sequencePrototype, "Sequence", "SequencePrototype", kSequenceRows); }
void SequenceProps_SetupInstance(ZBObjectBase* o) {
    Bind(o, &g_instancePrototype, "SequenceInstance", "SequenceInstancePrototype", kInstanceRows);
}
void SequenceProps_SetupKeyframe(ZBObjectBase* o) {
    Bind(o, &g_keyframePrototype, "SequenceKeyframe", "SequenceKeyframePrototype", kKeyframeRows);
}

// Picks the class by t->type, so the type must be set before this is called. A real track gets the
// interpolation row, a clip mask track gets mask and subject.
void SequenceProps_SetupTrack(CSequenceBaseTrack* t) {
    switch (t->type) {
        case SEQ_TRACK_REAL:
            Bind(t, &g_realTrackPrototype, "SequenceRealTrack", "SequenceRealTrackPrototype", kParameterTrackRows);
            break;
        case SEQ_TRACK_COLOUR:
            Bind(t, &g_colourTrackPrototype, "SequenceColourTrack", "SequenceColourPrototype", kParameterTrackRows);
            break;
        case SEQ_TRACK_AUDIO_EFFECT:
            Bind(t, &g_effectTrackPrototype, "SequenceAudioEffectTrack", "SequenceAudioEffectTrackPrototype",
                 kParameterTrackRows);
            break;
        case SEQ_TRACK_CLIP_MASK:
            Bind(t, &g_clipMaskTrackPrototype, "SequenceClipMaskTrack", "SequenceClipMaskTrackPrototype",
                 kClipMaskTrackRows);
            break;
        // All remaining track types share one class and the common rows.
        default: Bind(t, &g_trackPrototype, "SequenceTrack", "SequenceTrackPrototype", kTrackRows); break;
    }
}

// Stores have no row table or prototype slot here: each store gets its own accessor object for its
// single member.
void SequenceProps_SetupStore(ZBObjectBase* store) {
    store->AddObject("keyframes", Accessor_Create(store, GetStoreKeyframes, SetStoreKeyframes), kPropertyBuiltin);
}

// Only forgets the prototypes and deletes nothing. Call it when the objects behind the pointers
// are going away, or later objects would be set up from stale ones.
void SequenceProps_ResetClasses() {
    for (ZBObjectBase** slot : {&g_sequencePrototype, &g_instancePrototype, &g_keyframePrototype, &g_trackPrototype,
                                &g_realTrackPrototype, &g_colourTrackPrototype, &g_effectTrackPrototype,
                                &g_clipMaskTrackPrototype})
        *slot = nullptr;
}

// Clears the classes held here and then calls the matching resets for keys and evaluation nodes,
// so one call covers all three.
void SequenceProps_Reset() {
    SequenceProps_ResetClasses();
    SequenceProps_ResetKeys();
    SequenceProps_ResetNode();
}
