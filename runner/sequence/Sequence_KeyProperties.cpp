// Script-facing members of channel keys (keyframe data): "channel" on every
// key type, then each type's own members.
#include <math.h>

#include <vector>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/sequence/AnimCurve.h"
#include "runner/sequence/KeyframeStore.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/Sequence_Internal.h"

namespace {

// Gives scripts their view of channel keys: a table maps each listed key type to a class name, a
// prototype and rows of getter and setter pairs, and SequenceProps_SetupKey binds the row set that
// matches a key. An accessor first narrows self through Key, AnyKey or CurveKey; when that gives
// null it leaves both the key and the result as they were. A getter finds the optional array index
// in args[0], while a setter finds the new value in args[0] and the index in args[1]. Setters
// check their input, write the field and then call Touch on the key. SequenceProps_ResetKeys drops
// the shared prototypes but keeps the table, so later keys can be bound again.
template <typename T>
T* Key(ZBObjectBase* o) {
    // The object kind has to be tested before the cast, since keyType exists in track keys and not
    // in other script objects.
    if (o == nullptr || o->kind != kObjectKindTrackKey) return nullptr;
    auto* key = static_cast<CTrackKeyBase*>(o);
    // The exact key type decides the downcast, so a colour key asked for as CRealTrackKey gives
    // null although both can carry a curve.
    return key->keyType == T::kType ? static_cast<T*>(key) : nullptr;
}
// Accepts a track key of whatever type; used by the channel member, which stands in each row set
// of the table.
CTrackKeyBase* AnyKey(ZBObjectBase* o) {
    return o != nullptr && o->kind == kObjectKindTrackKey ? static_cast<CTrackKeyBase*>(o) : nullptr;
}
// Narrows to the part shared by the three curve-carrying key types: real, colour and audio effect.
// A new key type with a curve has to be added to this test as well as to the table, or its curve
// accessors will do nothing.
CCurveTrackKey* CurveKey(ZBObjectBase* o) {
    CTrackKeyBase* k = AnyKey(o);
    if (k == nullptr) return nullptr;
    const bool curved = k->keyType == SEQ_KEY_REAL || k->keyType == SEQ_KEY_COLOUR || k->keyType == SEQ_KEY_AUDIO_EFFECT;
    return curved ? static_cast<CCurveTrackKey*>(k) : nullptr;
}

// Frees what the result slot held before overwriting it, so a slot that arrives with a value in it
// does not lose a reference.
void Real(RValue* result, double d) {
    Value_Free(result);
    Value_InitReal(result, d);
}
// Builds the int32 value by hand. The number is widened into the 64-bit field with its sign, so -1
// fills the whole field and reads as -1 at either width.
void Int(RValue* result, int32_t i) {
    Value_Free(result);
    result->kind = VALUE_INT32;
    result->flags = 0;
    result->i64 = i;
}

KW_SEQ_ACCESSOR(GetChannel) {
    // The channel is a plain number, so an access with an array index is turned away before the
    // result is touched.
    if (!SeqAccessor_NoIndex(&args[0])) return;
    if (CTrackKeyBase* k = AnyKey(self)) Real(result, k->channel);
}
// Shows the order most setters here follow: narrow self, refuse an index, convert and store, then
// Touch. Touch comes after the store because it announces a change that must already be in place.
KW_SEQ_ACCESSOR(SetChannel) {
    CTrackKeyBase* k = AnyKey(self);
    if (k == nullptr || !SeqAccessor_NoIndex(&args[1])) return;
    k->channel = Value_ToInt32(&args[0]);
    k->Touch();
}

// Out is Real or Int: the kind the getter hands back.
#define KEY_INT_MEMBER(Get, Set, Type, field, Out)                         \
    KW_SEQ_ACCESSOR(Get) {                                                 \
        if (!SeqAccessor_NoIndex(&args[0])) return;                        \
        if (Type* k = Key<Type>(self)) Out(result, k->field);              \
    }                                                                      \
    KW_SEQ_ACCESSOR(Set) {                                                 \
        Type* k = Key<Type>(self);                                         \
        if (k == nullptr || !SeqAccessor_NoIndex(&args[1])) return;        \
        k->field = Value_ToInt32(&args[0]);                                \
        k->Touch();                                                        \
    }
// The last macro argument fixes the kind scripts see: a sprite index of 5 reads back as the real
// 5.0, a sound index of 5 as the int32 5. Writing converts to int32 in both cases, and the number
// is stored without a check that it names an existing asset.
KEY_INT_MEMBER(GetSpriteIndex, SetSpriteIndex, CGraphicTrackKey, spriteIndex, Real)
KEY_INT_MEMBER(GetObjectIndex, SetObjectIndex, CInstanceTrackKey, objectIndex, Real)
KEY_INT_MEMBER(GetParticleIndex, SetParticleIndex, CParticleTrackKey, particleSystemIndex, Real)
KEY_INT_MEMBER(GetImageIndex, SetImageIndex, CSpriteFramesTrackKey, imageIndex, Real)
KEY_INT_MEMBER(GetSoundIndex, SetSoundIndex, CAudioTrackKey, soundIndex, Int)
KEY_INT_MEMBER(GetEmitterIndex, SetEmitterIndex, CAudioTrackKey, emitterIndex, Int)
KEY_INT_MEMBER(GetPlaybackMode, SetPlaybackMode, CAudioTrackKey, playbackMode, Int)
KEY_INT_MEMBER(GetFontIndex, SetFontIndex, CTextTrackKey, fontIndex, Real)
#undef KEY_INT_MEMBER

KW_SEQ_ACCESSOR(GetKeySequence) {
    if (!SeqAccessor_NoIndex(&args[0])) return;
    // The key holds the sequence's id, not a pointer, so the object is looked up again on each
    // read and the result follows what the manager holds at that moment.
    if (CSequenceTrackKey* k = Key<CSequenceTrackKey>(self))
        SeqAccessor_ObjectOrMinusOne(result, SequenceManager::GetSequence(k->sequenceId));
}
KW_SEQ_ACCESSOR(SetKeySequence) {
    CSequenceTrackKey* k = Key<CSequenceTrackKey>(self);
    if (k == nullptr || !SeqAccessor_NoIndex(&args[1])) return;
    // Stays null until one of the two accepted forms, a sequence object or a number, yields a
    // sequence.
    CSequence* s = nullptr;
    // An object of another kind falls through both branches: it is not converted to a number, so
    // it ends in the error below and cannot pick a sequence by accident.
    if (ZBObjectBase* o = Sequence_ObjectOfKind(&args[0], kObjectKindSequence)) s = static_cast<CSequence*>(o);
    else if (Value_Kind(&args[0]) != VALUE_OBJECT) s = SequenceManager::GetSequence(Value_ToInt32(&args[0]));
    // Reported before anything is written, so a refused value leaves the key on its former
    // sequence.
    if (s == nullptr) {
        Error_ReportRuntime("Invalid sequence passed to sequence property of keyframe channel");
        return;
    }
    k->sequenceId = s->index;
    GC_WriteBarrier(k, s);
    k->Touch();
}

KW_SEQ_ACCESSOR(GetBoolValue) {
    if (!SeqAccessor_NoIndex(&args[0])) return;
    // Booleans go out as the reals 1 and 0, not as a boolean value.
    if (CBoolTrackKey* k = Key<CBoolTrackKey>(self)) Real(result, k->value ? 1 : 0);
}
KW_SEQ_ACCESSOR(SetBoolValue) {
    CBoolTrackKey* k = Key<CBoolTrackKey>(self);
    if (k == nullptr || !SeqAccessor_NoIndex(&args[1])) return;
    k->value = Value_ToBool(&args[0]);
    k->Touch();
}
KW_SEQ_ACCESSOR(GetStringValue) {
    if (!SeqAccessor_NoIndex(&args[0])) return;
    if (CStringTrackKey* k = Key<CStringTrackKey>(self)) Seq_ResultText(result, k->value);
}
KW_SEQ_ACCESSOR(SetStringValue) {
    CStringTrackKey* k = Key<CStringTrackKey>(self);
    if (k == nullptr || !SeqAccessor_NoIndex(&args[1])) return;
    // The address of the field is passed because the helper replaces the key's text pointer
    // itself.
    Seq_SetTextFromValue(&k->value, &args[0]);
    k->Touch();
}

KW_SEQ_ACCESSOR(GetText) {
    if (!SeqAccessor_NoIndex(&args[0])) return;
    if (CTextTrackKey* k = Key<CTextTrackKey>(self)) Seq_ResultText(result, k->text);
}
KW_SEQ_ACCESSOR(SetText) {
    CTextTrackKey* k = Key<CTextTrackKey>(self);
    if (k == nullptr || !SeqAccessor_NoIndex(&args[1])) return;
    Seq_SetTextFromValue(&k->text, &args[0]);
    k->Touch();
}
KW_SEQ_ACCESSOR(GetWrap) {
    if (!SeqAccessor_NoIndex(&args[0])) return;
    if (CTextTrackKey* k = Key<CTextTrackKey>(self)) Real(result, k->wrap ? 1 : 0);
}
KW_SEQ_ACCESSOR(SetWrap) {
    CTextTrackKey* k = Key<CTextTrackKey>(self);
    if (k == nullptr || !SeqAccessor_NoIndex(&args[1])) return;
    k->wrap = Value_ToBool(&args[0]);
    k->Touch();
}
KW_SEQ_ACCESSOR(GetAlignH) {
    // Both alignments share one integer, horizontal in the low byte and vertical above it: 0x0201
    // reads as horizontal 1 and vertical 2.
    if (!SeqAccessor_NoIndex(&args[0])) return;
    if (CTextTrackKey* k = Key<CTextTrackKey>(self)) Int(result, k->alignment & 0xFF);
}
KW_SEQ_ACCESSOR(SetAlignH) {
    CTextTrackKey* k = Key<CTextTrackKey>(self);
    if (k == nullptr || !SeqAccessor_NoIndex(&args[1])) return;
    // Clears and refills the low byte alone, so the vertical part survives: writing 3 into 0x0201
    // gives 0x0203.
    k->alignment = (k->alignment & ~0xFF) | (Value_ToInt32(&args[0]) & 0xFF);
    k->Touch();
}
KW_SEQ_ACCESSOR(GetAlignV) {
    if (!SeqAccessor_NoIndex(&args[0])) return;
    if (CTextTrackKey* k = Key<CTextTrackKey>(self)) Int(result, k->alignment >> 8);
}
KW_SEQ_ACCESSOR(SetAlignV) {
    CTextTrackKey* k = Key<CTextTrackKey>(self);
    if (k == nullptr || !SeqAccessor_NoIndex(&args[1])) return;
    // The mirror of the horizontal setter: the value is cut to one byte before the shift, and the
    // low byte is kept. Writing 1 into 0x0201 gives 0x0101.
    k->alignment = (k->alignment & 0xFF) | ((Value_ToInt32(&args[0]) & 0xFF) << 8);
    k->Touch();
}

// Real and audio-effect values; writing the value drops the key's curve.
KW_SEQ_ACCESSOR(GetCurveValue) {
    if (!SeqAccessor_NoIndex(&args[0])) return;
    if (CRealTrackKey* k = Key<CRealTrackKey>(self)) Real(result, k->value);
    else if (CAudioEffectTrackKey* e = Key<CAudioEffectTrackKey>(self)) Real(result, e->value);
}
KW_SEQ_ACCESSOR(SetCurveValue) {
    if (!SeqAccessor_NoIndex(&args[1])) return;
    // Keys store single precision, so a script that writes 0.1 reads back the nearest float, about
    // 0.1000000015.
    const float v = float(Value_ToReal(&args[0]));
    if (CRealTrackKey* k = Key<CRealTrackKey>(self)) k->value = v;
    else if (CAudioEffectTrackKey* e = Key<CAudioEffectTrackKey>(self)) e->value = v;
    else return;
    // Cannot be null here: the branches above let through real and audio-effect keys, and CurveKey
    // accepts both.
    CCurveTrackKey* k = CurveKey(self);
    k->ClearCurve();
    k->Touch();
}

KW_SEQ_ACCESSOR(GetKeyCurve) {
    if (!SeqAccessor_NoIndex(&args[0])) return;
    // Goes through GetCurve instead of reading the index, because a curve embedded in the key
    // takes precedence over the table.
    if (CCurveTrackKey* k = CurveKey(self)) SeqAccessor_ObjectOrMinusOne(result, k->GetCurve());
}
KW_SEQ_ACCESSOR(SetKeyCurve) {
    CCurveTrackKey* k = CurveKey(self);
    if (k == nullptr || !SeqAccessor_NoIndex(&args[1])) return;
    // A curve can arrive as a curve object or as a table index. Undefined, strings, arrays and
    // objects of other kinds are kept away from the numeric conversion, so they leave this null.
    CAnimCurve* curve = nullptr;
    if (ZBObjectBase* o = Sequence_ObjectOfKind(&args[0], kObjectKindAnimCurve)) curve = static_cast<CAnimCurve*>(o);
    else if (Value_Kind(&args[0]) != VALUE_OBJECT && Value_Kind(&args[0]) != VALUE_STRING &&
             Value_Kind(&args[0]) != VALUE_ARRAY && Value_Kind(&args[0]) != VALUE_UNDEFINED)
        curve = AnimCurveManager::Get(Value_ToInt32(&args[0]));
    // What happens now depends on the key type and on the curve it already follows. A colour key
    // on live table curve 3 that is given undefined stays on curve 3 without an error; a real key
    // in the same state reports one.
    if (curve == nullptr) {
        // A colour or audio-effect key keeps a live table curve it already
        // follows; a real key refuses every value that names no curve.
        if (k->keyType != SEQ_KEY_REAL && AnimCurveManager::Get(k->curveIndex) != nullptr) {
            if (k->keyType == SEQ_KEY_AUDIO_EFFECT) k->embedded = nullptr;
            return;
        }
        Error_ReportRuntime("Invalid curve passed to curve property of keyframe channel");
        return;
    }
    // A negative table index marks a curve that is not in the curve table, so no number could find
    // it again; the key has to hold the object itself.
    if (curve->tableIndex < 0) {
        k->embedded = curve;
        k->embeddedFlag = 1;
    } else {
        // The key's private curve goes too, for every key kind: it wins over
        // the index wherever the key is read or sampled, so a real key that
        // kept it would go on reading and playing the old curve.
        k->curveIndex = curve->tableIndex;
        // Embedded pointer and flag change together in both branches, which keeps them in
        // agreement.
        k->embedded = nullptr;
        k->embeddedFlag = 0;
    }
    // Tells the collector that the key now refers to this curve; without it an embedded curve
    // could be missed while a collection is under way.
    GC_WriteBarrier(k, curve);
    k->Touch();
}

// Key colours hold alpha in bits 24-31 beside red, green and blue.
void Unpack(uint32_t c, float argb[4]) { Seq_UnpackColour(c, float((c >> 24) & 0xFF) / 255.0f, argb); }
// Scales alpha to a byte by truncation, not rounding: 0.5 becomes 127.5, then 127 (0x7F) in the
// top byte, and reads back as about 0.498. The array order is alpha first, then red, green and
// blue.
uint32_t Pack(const float argb[4]) {
    return ((uint32_t(int32_t(argb[0] * 255.0f)) & 0xFF) << 24) | Seq_PackColourBytes(argb);
}

KW_SEQ_ACCESSOR(GetColour) {
    CColorTrackKey* k = Key<CColorTrackKey>(self);
    if (k == nullptr) return;
    float argb[4];
    Unpack(k->value, argb);
    // Unlike the plain members, this getter passes the index on, so a script may read the whole
    // array or one component of it.
    SequenceProps_GetColour(result, &args[0], argb);
}
// Accepts a four-element array or one packed number; replacing a single component by index is
// refused.
KW_SEQ_ACCESSOR(SetColour) {
    CColorTrackKey* k = Key<CColorTrackKey>(self);
    if (k == nullptr || !SeqAccessor_NoIndex(&args[1])) return;
    const RValue* v = &args[0];
    if (Value_Kind(v) == VALUE_ARRAY) {
        const ArrayData* arr = v->arr;
        float argb[4];
        // Length and storage are checked before the loop, so a short, long or empty array fails
        // without an element being read.
        bool ok = arr != nullptr && arr->length == 4 && arr->elements != nullptr;
        for (int32_t i = 0; ok && i < 4; ++i) {
            const uint32_t kind = Value_Kind(&arr->elements[i]);
            // Restricts components to numbers and booleans; a string is refused here and not
            // converted.
            ok = kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
            // Components gather in a local array, so a bad third element leaves the key's colour
            // as it was even though two were already read.
            if (ok) argb[i] = float(Value_ToReal(&arr->elements[i]));
        }
        if (!ok) {
            Error_ReportRuntime("Invalid array passed to color property");
            return;
        }
        k->value = Pack(argb);
    } else {
        // A number is taken as the packed bits, alpha included: 255 has an alpha byte of 0, while
        // -16777216 is 0xFF000000, with alpha 255 and the other bytes 0.
        k->value = uint32_t(Value_ToInt32(v));
    }
    // Reached by both forms, array and number, so a newly written colour replaces the curve just
    // as a newly written value does on real keys.
    k->ClearCurve();
    k->Touch();
}

KW_SEQ_ACCESSOR(GetEvents) {
    CMessageEventKey* k = Key<CMessageEventKey>(self);
    if (k == nullptr) return;
    const int32_t n = int32_t(k->messages.size());
    if (SeqAccessor_HasIndex(&args[0])) {
        const int64_t i = SeqAccessor_Index(&args[0]);
        // With three messages the valid indices are 0 to 2; 3 is reported as an error and the
        // result is left untouched.
        if (i < 0 || i >= n) {
            Error_ReportRuntime("Trying to access entry %d in an array with %d elements", int32_t(i), n);
            return;
        }
        Seq_ResultText(result, k->messages[size_t(i)]);
        return;
    }
    // The old content is released and the slot made undefined before the array is built in it, so
    // elements are not written into whatever the caller's slot held.
    Value_Free(result);
    Value_InitUndefined(result);
    // The loop below would not run for a key without messages and would leave undefined; scripts
    // get an empty array instead.
    if (n == 0) {
        result->kind = VALUE_ARRAY;
        result->arr = Array_Create();
        return;
    }
    // Runs from the last index down, so the first write already asks for the full length and later
    // ones fall inside it.
    for (int32_t i = n - 1; i >= 0; --i) {
        RValue* slot = Array_PrepareForWrite(result, i);
        if (slot == nullptr) return;
        Value_Free(slot);
        // A message without text is shown as an empty string, so each element of the array is a
        // string.
        Value_InitString(slot, k->messages[size_t(i)] != nullptr ? k->messages[size_t(i)] : "");
    }
}
KW_SEQ_ACCESSOR(SetEvents) {
    CMessageEventKey* k = Key<CMessageEventKey>(self);
    if (k == nullptr) return;
    // Has its own check, not the shared one, so that the script is told that single elements
    // cannot be assigned.
    if (SeqAccessor_HasIndex(&args[1])) {
        Error_ReportRuntime("Can't currently set an individual element of the events property");
        return;
    }
    const RValue* v = &args[0];
    // A value that is no array is ignored without an error, and the messages stay.
    if (Value_Kind(v) != VALUE_ARRAY || v->arr == nullptr) return;
    const ArrayData* arr = v->arr;
    // An empty array may come without element storage; that is valid and goes on to replace the
    // messages with an empty list.
    if (arr->length > 0 && arr->elements == nullptr) {
        Error_ReportRuntime("Invalid array passed to events property");
        return;
    }
    // All entries are checked before one is copied, so a bad entry neither changes the key nor
    // leaves copied texts without an owner.
    for (int32_t i = 0; i < arr->length; ++i) {
        if (Value_Kind(&arr->elements[i]) != VALUE_STRING) {
            Error_ReportRuntime("Entry %d in array passed to events property is not a string", i);
            return;
        }
    }
    std::vector<char*> texts;
    for (int32_t i = 0; i < arr->length; ++i) texts.push_back(Seq_CopyText(Value_GetText(&arr->elements[i])));
    // Hands the list and its copied texts over to the key; the local vector must not be used for
    // them afterwards.
    k->SetMessages(std::move(texts));
    k->Touch();
}

// One line of the table: the accessors of a key type together with the slot for the prototype its
// keys share. The slot is null until a key of the type is set up.
struct KeyClass {
    int32_t keyType;
    const char* className;
    const char* prototypeName;
    std::vector<ZBObjectBase::AccessorRow> rows;
    ZBObjectBase* prototype;
};

// Built on first use and not resized afterwards, so the addresses of the prototype slots and row
// arrays handed out by SequenceProps_SetupKey stay valid.
std::vector<KeyClass>& KeyClasses() {
    static std::vector<KeyClass> classes = [] {
        // These three rows are copied into the types that share them. The value row serves real
        // and audio-effect keys; bool and string keys use the same member name with accessors of
        // their own.
        const ZBObjectBase::AccessorRow channel = {"channel", GetChannel, SetChannel};
        const ZBObjectBase::AccessorRow curve = {"curve", GetKeyCurve, SetKeyCurve};
        const ZBObjectBase::AccessorRow value = {"value", GetCurveValue, SetCurveValue};
        std::vector<KeyClass> c = {
            {SEQ_KEY_MOMENT, "SequenceKeyframeData", "SequenceKeyframeDataPrototype", {channel}, nullptr},
            {SEQ_KEY_GRAPHIC, "SequenceGraphicKeyframeData", "SequenceGraphicKeyframeDataPrototype",
             {channel, {"spriteIndex", GetSpriteIndex, SetSpriteIndex}}, nullptr},
            {SEQ_KEY_INSTANCE, "SequenceInstanceKeyframeData", "SequenceInstanceKeyframeDataPrototype",
             {channel, {"objectIndex", GetObjectIndex, SetObjectIndex}}, nullptr},
            {SEQ_KEY_PARTICLE, "SequenceParticleKeyframeData", "SequenceParticleKeyframeDataPrototype",
             {channel, {"particleSystemIndex", GetParticleIndex, SetParticleIndex}}, nullptr},
            {SEQ_KEY_SEQUENCE, "SequenceSequenceKeyframeData", "SequenceSequenceKeyframeDataPrototype",
             {channel, {"sequence", GetKeySequence, SetKeySequence}}, nullptr},
            {SEQ_KEY_SPRITE_FRAMES, "SequenceSpriteFramesKeyframeData", "SequenceSpriteFramesKeyframeDataPrototype",
             {channel, {"imageIndex", GetImageIndex, SetImageIndex}}, nullptr},
            {SEQ_KEY_BOOL, "SequenceBoolKeyframeData", "SequenceBoolKeyframeDataPrototype",
             {channel, {"value", GetBoolValue, SetBoolValue}}, nullptr},
            {SEQ_KEY_STRING, "SequenceStringKeyframeData", "SequenceStringKeyframeDataPrototype",
             {channel, {"value", GetStringValue, SetStringValue}}, nullptr},
            {SEQ_KEY_REAL, "SequenceRealKeyframeData", "SequenceRealKeyframeDataPrototype", {channel, value, curve},
             nullptr},
            {SEQ_KEY_AUDIO_EFFECT, "SequenceAudioEffectKeyframeData", "SequenceAudioEffectKeyframeDataPrototype",
             {channel, value, curve}, nullptr},
            {SEQ_KEY_COLOUR, "SequenceColourKeyframeData", "SequenceColourKeyframeDataPrototype",
             {channel, {"color", GetColour, SetColour}, {"colour", GetColour, SetColour}, curve}, nullptr},
            {SEQ_KEY_AUDIO, "SequenceAudioKeyframeData", "SequenceAudioKeyframeDataPrototype",
             {channel,
              {"soundIndex", GetSoundIndex, SetSoundIndex},
              {"emitterIndex", GetEmitterIndex, SetEmitterIndex},
              {"playbackMode", GetPlaybackMode, SetPlaybackMode}},
             nullptr},
            {SEQ_KEY_TEXT, "SequenceTextKeyframeData", "SequenceTextKeyframeDataPrototype",
             {channel,
              {"text", GetText, SetText},
              {"wrap", GetWrap, SetWrap},
              {"alignmentV", GetAlignV, SetAlignV},
              {"alignmentH", GetAlignH, SetAlignH},
              {"fontIndex", GetFontIndex, SetFontIndex}},
             nullptr},
            {SEQ_KEY_MESSAGE, "SequenceMessageEventKeyframeData", "SequenceMessageEventKeyframeDataPrototype",
             {channel, {"events", GetEvents, SetEvents}}, nullptr},
        };
        return c;
    }();
    return classes;
}

}  // namespace

void SequenceProps_SetupKey(CTrackKeyBase* key) {
    for (KeyClass& c : KeyClasses()) {
        // The types are distinct, so the first match is the one wanted. A key whose type is not in
        // the table passes through the loop and gets no prototype.
        if (c.keyType != key->keyType) continue;
        // The slot is passed by address so that the prototype can be kept there and shared by
        // later keys of the same type.
        key->SetupAccessorPrototype(&c.prototype, c.className, c.prototypeName, c.rows.data(), int(c.rows.size()));
        return;
    }
}

void SequenceProps_ResetKeys() {
    // Clears the pointers without deleting the prototypes; names and rows stay, ready for the next
    // key that is set up.
    for (KeyClass& c : KeyClasses()) c.prototype = nullptr;
}
