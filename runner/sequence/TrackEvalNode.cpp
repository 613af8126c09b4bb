/*
 * Implements the script-visible side of a sequence evaluation node: accessor functions that read
 * and write its transform, audio, colour, text and effect values, and the 4x4 matrix arithmetic
 * behind its transform. Script access goes through the table of names and function pairs, which
 * the node's constructor hands to a prototype shared by the nodes. A typical setter checks that
 * self is a node, converts the value, stores it, rebuilds the matrix if the value is part of the
 * transform, and sets a bit in the node's set mask. Refused input leaves that bit clear. Text
 * effects live in a separate block that is created on the first write, and getters answer with
 * fallback values while it is absent.
 */
#include "runner/sequence/TrackEvalNode.h"

#include <math.h>
#include <string.h>

#include <vector>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/SequenceTrack.h"
#include "runner/sequence/Sequence_Internal.h"
#include "runner/sequence/Sequence_Player.h"

namespace {

// Shared by the nodes: the constructor passes its address to the prototype setup, and
// SequenceProps_ResetNode sets it back to null.
ZBObjectBase* g_nodePrototype = nullptr;

// Parameter numbers a node's set mask holds (bit p: parameter p).
constexpr int32_t kParamGain = 5, kParamPitch = 6, kParamFalloff = 7, kParamRotation = 8, kParamColourAdd = 9,
                  kParamColourMultiply = 10, kParamPosition = 14, kParamScale = 15, kParamOrigin = 16,
                  kParamImageSpeed = 17, kParamImageIndex = 18, kParamFrameSize = 20, kParamCharSpacing = 21,
                  kParamLineSpacing = 22, kParamParagraphSpacing = 23, kParamThickness = 24, kParamCoreColour = 25,
                  kParamGlowStart = 26, kParamGlowEnd = 27, kParamGlowColour = 28, kParamOutlineDist = 29,
                  kParamOutlineColour = 30, kParamShadowSoftness = 31, kParamShadowOffset = 32,
                  kParamShadowColour = 33;

// Guards the accessors' casts. Self may be null or an object of another kind, and then this
// returns null and the accessor leaves without touching any node.
TrackEvalNode* AsNode(ZBObjectBase* o) {
    return o != nullptr && o->kind == kObjectKindEvalNode ? static_cast<TrackEvalNode*>(o) : nullptr;
}
// A node without a track reports -1, so the comparisons with track kinds below need no null check
// of their own.
int32_t TrackType(const TrackEvalNode* n) { return n->track != nullptr ? n->track->type : -1; }
bool IsText(const TrackEvalNode* n) { return TrackType(n) == SEQ_TRACK_TEXT; }
// The 64-bit one is needed because parameter numbers go up to 33, and shifting a 32-bit value that
// far is undefined. This helper records script writes; the member function Mark() serves the
// garbage collector and has nothing to do with it.
void Mark(TrackEvalNode* n, int32_t parameter) { n->setMask |= uint64_t(1) << parameter; }
// The result slot may already hold a value, so that is released before the number is put in its
// place.
void Real(RValue* result, double d) {
    Value_Free(result);
    Value_InitReal(result, d);
}

// Reads a whole colour value (array [a, r, g, b] of exactly 4 numbers, or a
// packed 0xAARRGGBB number) into argb; false when the array is refused.
bool ReadWholeColour(const RValue* v, float argb[4]) {
    // Elements are checked and stored in one pass, so a refusal at the third element leaves the
    // first two already written. Callers therefore pass a scratch array and use it only when this
    // returns true.
    if (Value_Kind(v) == VALUE_ARRAY) {
        const ArrayData* arr = v->arr;
        if (arr == nullptr || arr->length != 4 || arr->elements == nullptr) return false;
        for (int32_t i = 0; i < 4; ++i) {
            const uint32_t kind = Value_Kind(&arr->elements[i]);
            // Only numeric kinds and booleans are accepted as elements; a string, for example,
            // refuses the whole array.
            if (kind != VALUE_REAL && kind != VALUE_INT32 && kind != VALUE_INT64 && kind != VALUE_BOOL) return false;
            argb[i] = float(Value_ToReal(&arr->elements[i]));
        }
        return true;
    }
    // Anything that is not an array is converted to an integer and split into bytes, each scaled
    // to 0-1. For example 0xFF804020 gives alpha 255/255 = 1, red 128/255 = 0.502, green 64/255 =
    // 0.251 and blue 32/255 = 0.125. Array elements, in contrast, are taken as they are, without
    // scaling or clamping.
    const uint32_t c = uint32_t(Value_ToInt64(v));
    argb[0] = float((c >> 24) & 0xFF) / 255.0f;
    argb[1] = float((c >> 16) & 0xFF) / 255.0f;
    argb[2] = float((c >> 8) & 0xFF) / 255.0f;
    argb[3] = float(c & 0xFF) / 255.0f;
    return true;
}

// A colour setter: whole value or one element; false when nothing changed.
bool SetColourValue(const RValue* value, const RValue* index, float argb[4], const char* arrayError) {
    // The caller fills argb with the current colour first, so an indexed write replaces one
    // element and the other three survive. Index 0 is alpha and 1 to 3 are red, green and blue.
    if (SeqAccessor_HasIndex(index)) {
        const int64_t i = SeqAccessor_Index(index);
        if (i < 0 || i > 3) {
            Error_ReportRuntime("Trying to access index %d from an array with 4 elements", int32_t(i));
            return false;
        }
        argb[i] = float(Value_ToReal(value));
        return true;
    }
    // The whole value is read into a temporary so that a refused array cannot leave argb half
    // overwritten.
    float read[4];
    if (!ReadWholeColour(value, read)) {
        Error_ReportRuntime("%s", arrayError);
        return false;
    }
    memcpy(argb, read, sizeof read);
    return true;
}

// ---- transform and audio values ----

#define NODE_FLOAT(Get, Set, field, parameter, flag, rebuild)            \
    KW_SEQ_ACCESSOR(Get) {                                              \
        if (!SeqAccessor_NoIndex(&args[0])) return;                     \
        if (TrackEvalNode* n = AsNode(self)) Real(result, n->field);    \
    }                                                                   \
    KW_SEQ_ACCESSOR(Set) {                                              \
        TrackEvalNode* n = AsNode(self);                                \
        if (n == nullptr || !SeqAccessor_NoIndex(&args[1])) return;     \
        n->field = float(Value_ToReal(&args[0]));                       \
        n->flags |= (flag);                                             \
        if (rebuild) n->RebuildMatrix();                                \
        Mark(n, parameter);                                             \
    }
// Each line makes a getter and a setter. The last two arguments are the node flag that a write
// raises (0 for none) and whether the write rebuilds the matrix. Fields that share a parameter
// share its mask bit: writing posx alone marks the position as set for posy too. The origin halves
// also raise separate flags, so a write to one can be told from a write to the other. A transform
// write recomputes the matrix from the fields and so replaces elements stored earlier through the
// matrix property.
NODE_FLOAT(GetPosX, SetPosX, posx, kParamPosition, 0, true)
NODE_FLOAT(GetPosY, SetPosY, posy, kParamPosition, 0, true)
NODE_FLOAT(GetRotation, SetRotation, rotation, kParamRotation, 0, true)
NODE_FLOAT(GetScaleX, SetScaleX, scalex, kParamScale, 0, true)
NODE_FLOAT(GetScaleY, SetScaleY, scaley, kParamScale, 0, true)
NODE_FLOAT(GetXOrigin, SetXOrigin, xorigin, kParamOrigin, kNodeFlagOriginX, true)
NODE_FLOAT(GetYOrigin, SetYOrigin, yorigin, kParamOrigin, kNodeFlagOriginY, true)
NODE_FLOAT(GetGain, SetGain, gain, kParamGain, 0, false)
NODE_FLOAT(GetPitch, SetPitch, pitch, kParamPitch, 0, false)
NODE_FLOAT(GetFalloffRef, SetFalloffRef, falloffRef, kParamFalloff, 0, false)
NODE_FLOAT(GetFalloffMax, SetFalloffMax, falloffMax, kParamFalloff, 0, false)
NODE_FLOAT(GetFalloffFactor, SetFalloffFactor, falloffFactor, kParamFalloff, 0, false)
NODE_FLOAT(GetImageIndex, SetImageIndex, imageindex, kParamImageIndex, kNodeFlagImageIndex, false)
NODE_FLOAT(GetImageSpeed, SetImageSpeed, imagespeed, kParamImageSpeed, kNodeFlagImageSpeed, false)
#undef NODE_FLOAT

KW_SEQ_ACCESSOR(GetMatrix) {
    TrackEvalNode* n = AsNode(self);
    if (n == nullptr) return;
    // With an index, one element is returned as a number. An index outside 0-15 is reported and
    // the result is left as it was.
    if (SeqAccessor_HasIndex(&args[0])) {
        const int64_t i = SeqAccessor_Index(&args[0]);
        if (i < 0 || i > 15) {
            Error_ReportRuntime("trying to access index %d from an array with 16 elements", int32_t(i));
            return;
        }
        Real(result, n->matrix[i]);
        return;
    }
    // The result is made undefined first, so that the new array is built from an empty value and
    // not on top of whatever the slot held.
    Value_Free(result);
    Value_InitUndefined(result);
    // Filling runs from 15 down to 0, so the first write already calls for the full length of 16
    // and the later ones stay within it. If no slot can be had, filling stops there.
    for (int32_t i = 15; i >= 0; --i) {
        RValue* slot = Array_PrepareForWrite(result, i);
        if (slot == nullptr) return;
        Value_Free(slot);
        Value_InitReal(slot, n->matrix[i]);
    }
}
KW_SEQ_ACCESSOR(SetMatrix) {
    TrackEvalNode* n = AsNode(self);
    if (n == nullptr) return;
    // Either form writes the matrix only; posx, rotation, scalex and the other fields keep their
    // values. The stored elements last until something calls RebuildMatrix, for example a script
    // write to posx.
    if (SeqAccessor_HasIndex(&args[1])) {
        const int64_t i = SeqAccessor_Index(&args[1]);
        if (i < 0 || i > 15) {
            Error_ReportRuntime("Trying to access index %d from an array with 16 elements", int32_t(i));
            return;
        }
        n->matrix[i] = float(Value_ToReal(&args[0]));
    } else {
        const RValue* v = &args[0];
        const ArrayData* arr = Value_Kind(v) == VALUE_ARRAY ? v->arr : nullptr;
        // A whole matrix must be an array of exactly 16 elements. The test comes before the first
        // store, so a refused value changes neither the matrix nor the set mask.
        if (arr == nullptr || arr->length != 16 || arr->elements == nullptr) {
            Error_ReportRuntime("Invalid array passed to matrix property");
            return;
        }
        for (int32_t i = 0; i < 16; ++i) n->matrix[i] = float(Value_ToReal(&arr->elements[i]));
    }
    // A matrix carries rotation, position and scale together, so all three parameters are marked,
    // even when only one element was written.
    Mark(n, kParamRotation);
    Mark(n, kParamPosition);
    Mark(n, kParamScale);
}

// Node colours keep r, g, b, a; script values are [a, r, g, b].
void ToArgb(const float rgba[4], float argb[4]) {
    // Rotates the order by one place: a stored colour of {0.1, 0.2, 0.3, 1} becomes {1, 0.1, 0.2,
    // 0.3}. The two arrays must not overlap, since elements are written before all of them have
    // been read.
    argb[0] = rgba[3];
    argb[1] = rgba[0];
    argb[2] = rgba[1];
    argb[3] = rgba[2];
}
// The inverse of ToArgb, with the same need for separate arrays.
void FromArgb(const float argb[4], float rgba[4]) {
    rgba[0] = argb[1];
    rgba[1] = argb[2];
    rgba[2] = argb[3];
    rgba[3] = argb[0];
}
// The setter is a read, modify and write back: it takes the current colour in script order, lets
// SetColourValue change all or one element, and stores the result in node order. Writing 0.5 at
// index 2 thus changes only green, which is element 1 of the node's field. The field and the mask
// stay untouched if the value is refused.
#define NODE_COLOUR(Get, Set, field, parameter, arrayError)                          \
    KW_SEQ_ACCESSOR(Get) {                                                           \
        TrackEvalNode* n = AsNode(self);                                             \
        if (n == nullptr) return;                                                    \
        float argb[4];                                                               \
        ToArgb(n->field, argb);                                                      \
        SequenceProps_GetColour(result, &args[0], argb);                             \
    }                                                                                \
    KW_SEQ_ACCESSOR(Set) {                                                           \
        TrackEvalNode* n = AsNode(self);                                             \
        if (n == nullptr) return;                                                    \
        float argb[4];                                                               \
        ToArgb(n->field, argb);                                                      \
        if (!SetColourValue(&args[0], &args[1], argb, arrayError)) return;           \
        FromArgb(argb, n->field);                                                    \
        Mark(n, parameter);                                                          \
    }
// Both properties work on four floats in the node, and the message given here is reported when a
// whole array is refused. An index out of range has its own message in SetColourValue.
NODE_COLOUR(GetColourMultiply, SetColourMultiply, colourMultiply, kParamColourMultiply,
            "Invalid array passed to colorMultiply property")
NODE_COLOUR(GetColourAdd, SetColourAdd, colourAdd, kParamColourAdd, "Invalid array passed to colorAdd property")
#undef NODE_COLOUR

// ---- kind-bound values ----

#define NODE_KIND_INT(Get, kindType, field)                                              \
    KW_SEQ_ACCESSOR(Get) {                                                                \
        if (!SeqAccessor_NoIndex(&args[0])) return;                                       \
        if (TrackEvalNode* n = AsNode(self)) Real(result, TrackType(n) == (kindType) ? n->field : -1); \
    }
NODE_KIND_INT(GetSpriteIndex, SEQ_TRACK_GRAPHIC, spriteIndex)
NODE_KIND_INT(GetEmitterIndex, SEQ_TRACK_AUDIO, emitterIndex)
NODE_KIND_INT(GetSoundIndex, SEQ_TRACK_AUDIO, soundIndex)
NODE_KIND_INT(GetParticleSystemId, SEQ_TRACK_PARTICLE, particleSystemId)
NODE_KIND_INT(GetSequenceId, SEQ_TRACK_SEQUENCE, sequenceId)
#undef NODE_KIND_INT

KW_SEQ_ACCESSOR(GetInstanceId) {
    if (!SeqAccessor_NoIndex(&args[0])) return;
    TrackEvalNode* n = AsNode(self);
    if (n == nullptr) return;
    // The result is an instance reference in every case; a node whose track is not an instance
    // track gives one with the id -4.
    Value_Free(result);
    Value_InitRefTyped(result, REF_INSTANCE, TrackType(n) == SEQ_TRACK_INSTANCE ? n->instanceId : -4);
}
KW_SEQ_ACCESSOR(GetNestedSequence) {
    if (!SeqAccessor_NoIndex(&args[0])) return;
    TrackEvalNode* n = AsNode(self);
    // The nested sequence pointer is used only when the track is a sequence track, the same
    // condition under which Mark() keeps that sequence alive. The two conditions need to stay in
    // step, or a script could be handed an object that the node does not hold on to.
    if (n != nullptr) SeqAccessor_ObjectOrMinusOne(result, TrackType(n) == SEQ_TRACK_SEQUENCE ? n->nestedSequence : nullptr);
}

// These values have a meaning only on text tracks. On another track the getter answers -1 and the
// setter returns without storing or marking anything, and without an error.
#define NODE_TEXT_FLOAT(Get, Set, field, parameter)                        \
    KW_SEQ_ACCESSOR(Get) {                                                 \
        if (!SeqAccessor_NoIndex(&args[0])) return;                        \
        if (TrackEvalNode* n = AsNode(self)) Real(result, IsText(n) ? n->field : -1); \
    }                                                                      \
    KW_SEQ_ACCESSOR(Set) {                                                 \
        TrackEvalNode* n = AsNode(self);                                   \
        if (n == nullptr || !SeqAccessor_NoIndex(&args[1]) || !IsText(n)) return; \
        n->field = float(Value_ToReal(&args[0]));                          \
        Mark(n, parameter);                                                \
    }
// The two frame sizes share one mask bit, so writing either marks the pair; the three spacings
// have a bit each.
NODE_TEXT_FLOAT(GetFrameSizeX, SetFrameSizeX, frameSizeX, kParamFrameSize)
NODE_TEXT_FLOAT(GetFrameSizeY, SetFrameSizeY, frameSizeY, kParamFrameSize)
NODE_TEXT_FLOAT(GetCharSpacing, SetCharSpacing, characterSpacing, kParamCharSpacing)
NODE_TEXT_FLOAT(GetLineSpacing, SetLineSpacing, lineSpacing, kParamLineSpacing)
NODE_TEXT_FLOAT(GetParagraphSpacing, SetParagraphSpacing, paragraphSpacing, kParamParagraphSpacing)
#undef NODE_TEXT_FLOAT

// ---- text effects ----

#define NODE_EFFECT_FLOAT(Get, Set, field, parameter)                                     \
    KW_SEQ_ACCESSOR(Get) {                                                                \
        if (!SeqAccessor_NoIndex(&args[0])) return;                                       \
        TrackEvalNode* n = AsNode(self);                                                  \
        if (n != nullptr) Real(result, IsText(n) && n->textEffects ? n->textEffects->field : 0); \
    }                                                                                     \
    KW_SEQ_ACCESSOR(Set) {                                                                \
        TrackEvalNode* n = AsNode(self);                                                  \
        if (n == nullptr || !SeqAccessor_NoIndex(&args[1]) || !IsText(n)) return;         \
        n->Effects()->field = float(Value_ToReal(&args[0]));                              \
        Mark(n, parameter);                                                               \
    }
NODE_EFFECT_FLOAT(GetThickness, SetThickness, thickness, kParamThickness)
NODE_EFFECT_FLOAT(GetGlowStart, SetGlowStart, glowStart, kParamGlowStart)
NODE_EFFECT_FLOAT(GetGlowEnd, SetGlowEnd, glowEnd, kParamGlowEnd)
NODE_EFFECT_FLOAT(GetOutlineDist, SetOutlineDist, outlineDist, kParamOutlineDist)
NODE_EFFECT_FLOAT(GetShadowSoftness, SetShadowSoftness, shadowSoftness, kParamShadowSoftness)
NODE_EFFECT_FLOAT(GetShadowOffsetX, SetShadowOffsetX, shadowOffsetX, kParamShadowOffset)
NODE_EFFECT_FLOAT(GetShadowOffsetY, SetShadowOffsetY, shadowOffsetY, kParamShadowOffset)
#undef NODE_EFFECT_FLOAT

#define NODE_EFFECT_BOOL(Get, Set, field)                                                   \
    KW_SEQ_ACCESSOR(Get) {                                                                  \
        if (!SeqAccessor_NoIndex(&args[0])) return;                                         \
        TrackEvalNode* n = AsNode(self);                                                    \
        if (n != nullptr) Real(result, IsText(n) && n->textEffects && n->textEffects->field ? 1 : 0); \
    }                                                                                       \
    KW_SEQ_ACCESSOR(Set) {                                                                  \
        TrackEvalNode* n = AsNode(self);                                                    \
        if (n == nullptr || !SeqAccessor_NoIndex(&args[1]) || !IsText(n)) return;           \
        n->Effects()->field = Value_ToBool(&args[0]);                                       \
    }
NODE_EFFECT_BOOL(GetEffectsEnabled, SetEffectsEnabled, effectsEnabled)
NODE_EFFECT_BOOL(GetGlowEnabled, SetGlowEnabled, glowEnabled)
NODE_EFFECT_BOOL(GetOutlineEnabled, SetOutlineEnabled, outlineEnabled)
NODE_EFFECT_BOOL(GetDropShadowEnabled, SetDropShadowEnabled, dropShadowEnabled)
#undef NODE_EFFECT_BOOL

// Text colours keep r, g, b as bytes of the colour word and alpha apart.
void EffectArgb(uint32_t colour, float alpha, float argb[4]) { Seq_UnpackColour(colour, alpha, argb); }
// Alpha goes to its own float and only the low three bytes of the colour word are replaced. The
// top byte is kept as it was, because it is not where alpha is stored: a word of 0x12000000 still
// begins with 0x12 after any write.
void StoreEffectArgb(const float argb[4], uint32_t* colour, float* alpha) {
    *alpha = argb[0];
    *colour = (*colour & 0xFF000000u) | Seq_PackColourBytes(argb);
}
// The setter edits a copy of the colour taken from the current effects, or from a default block
// when there is none. It asks for the real block again only after the value has been accepted, and
// that call either returns the existing block or creates it.
#define NODE_EFFECT_COLOUR(Get, Set, colourField, alphaField, parameter, arrayError)             \
    KW_SEQ_ACCESSOR(Get) {                                                                      \
        TrackEvalNode* n = AsNode(self);                                                        \
        if (n == nullptr) return;                                                               \
        /* Without an effects block the colour reads as [0, 0, 0, 0]. */                        \
        float argb[4] = {0, 0, 0, 0};                                                           \
        if (IsText(n) && n->textEffects != nullptr)                                             \
            EffectArgb(n->textEffects->colourField, n->textEffects->alphaField, argb);          \
        SequenceProps_GetColour(result, &args[0], argb);                                        \
    }                                                                                           \
    /* An indexed write makes the effects block before its index is checked, */                 \
    /* so an index outside 0-3 still leaves the block with its defaults; a */                   \
    /* refused whole value leaves the node as it was, with no block made. */                    \
    KW_SEQ_ACCESSOR(Set) {                                                                      \
        TrackEvalNode* n = AsNode(self);                                                        \
        if (n == nullptr || !IsText(n)) return;                                                 \
        if (SeqAccessor_HasIndex(&args[1])) n->Effects();                                       \
        const TextEffects start = n->textEffects != nullptr ? *n->textEffects : TextEffects();  \
        float argb[4];                                                                          \
        EffectArgb(start.colourField, start.alphaField, argb);                                  \
        if (!SetColourValue(&args[0], &args[1], argb, arrayError)) return;                      \
        TextEffects* fx = n->Effects();                                                         \
        StoreEffectArgb(argb, &fx->colourField, &fx->alphaField);                               \
        Mark(n, parameter);                                                                     \
    }
// Each line ties a colour word to its separate alpha field. The two must belong together, since
// the getter combines them and the setter writes both.
NODE_EFFECT_COLOUR(GetCoreColour, SetCoreColour, coreColour, coreAlpha, kParamCoreColour,
                   "Invalid array passed to coreColor property")
NODE_EFFECT_COLOUR(GetGlowColour, SetGlowColour, glowColour, glowAlpha, kParamGlowColour,
                   "Invalid array passed to glowColor property")
NODE_EFFECT_COLOUR(GetOutlineColour, SetOutlineColour, outlineColour, outlineAlpha, kParamOutlineColour,
                   "Invalid array passed to outlineColor property")
NODE_EFFECT_COLOUR(GetShadowColour, SetShadowColour, shadowColour, shadowAlpha, kParamShadowColour,
                   "Invalid array passed to shadowColor property")
#undef NODE_EFFECT_COLOUR

// ---- links ----

KW_SEQ_ACCESSOR(GetTrack) {
    if (!SeqAccessor_NoIndex(&args[0])) return;
    if (TrackEvalNode* n = AsNode(self)) SeqAccessor_ObjectOrMinusOne(result, n->track);
}
KW_SEQ_ACCESSOR(GetParent) {
    if (!SeqAccessor_NoIndex(&args[0])) return;
    if (TrackEvalNode* n = AsNode(self)) SeqAccessor_ObjectOrMinusOne(result, n->parent);
}
KW_SEQ_ACCESSOR(GetActiveTracks) {
    TrackEvalNode* n = AsNode(self);
    if (n == nullptr) return;
    std::vector<ZBObjectBase*> children;
    // Children form a singly linked chain starting at firstChild, so the pointers are gathered
    // into a flat list first. A node without children yields a count of 0. The list is local to
    // this call, and changing it would not alter the chain.
    for (TrackEvalNode* c = n->firstChild; c != nullptr; c = c->nextSibling) children.push_back(c);
    SeqAccessor_GetList(result, &args[0], children.data(), int32_t(children.size()));
}

// Maps script names to accessors. A null setter means the entry provides no write function, as for
// the ids and the links to other objects. Color and colour spellings point to the same pair of
// functions, so a change to one name must be repeated for the other. The constructor derives the
// row count from the array's size, so a new row needs no further bookkeeping.
const ZBObjectBase::AccessorRow kNodeRows[] = {
    {"posx", GetPosX, SetPosX},
    {"posy", GetPosY, SetPosY},
    {"rotation", GetRotation, SetRotation},
    {"scalex", GetScaleX, SetScaleX},
    {"scaley", GetScaleY, SetScaleY},
    {"xorigin", GetXOrigin, SetXOrigin},
    {"yorigin", GetYOrigin, SetYOrigin},
    {"gain", GetGain, SetGain},
    {"pitch", GetPitch, SetPitch},
    {"falloffRef", GetFalloffRef, SetFalloffRef},
    {"falloffMax", GetFalloffMax, SetFalloffMax},
    {"falloffFactor", GetFalloffFactor, SetFalloffFactor},
    {"imageindex", GetImageIndex, SetImageIndex},
    {"imagespeed", GetImageSpeed, SetImageSpeed},
    {"matrix", GetMatrix, SetMatrix},
    {"colormultiply", GetColourMultiply, SetColourMultiply},
    {"colourmultiply", GetColourMultiply, SetColourMultiply},
    {"coloradd", GetColourAdd, SetColourAdd},
    {"colouradd", GetColourAdd, SetColourAdd},
    {"spriteIndex", GetSpriteIndex, nullptr},
    {"emitterIndex", GetEmitterIndex, nullptr},
    {"soundIndex", GetSoundIndex, nullptr},
    {"instanceID", GetInstanceId, nullptr},
    {"particleSystemID", GetParticleSystemId, nullptr},
    {"sequenceID", GetSequenceId, nullptr},
    {"sequence", GetNestedSequence, nullptr},
    {"frameSizeX", GetFrameSizeX, SetFrameSizeX},
    {"frameSizeY", GetFrameSizeY, SetFrameSizeY},
    {"characterSpacing", GetCharSpacing, SetCharSpacing},
    {"lineSpacing", GetLineSpacing, SetLineSpacing},
    {"paragraphSpacing", GetParagraphSpacing, SetParagraphSpacing},
    {"thickness", GetThickness, SetThickness},
    {"coreColor", GetCoreColour, SetCoreColour},
    {"coreColour", GetCoreColour, SetCoreColour},
    {"glowStart", GetGlowStart, SetGlowStart},
    {"glowEnd", GetGlowEnd, SetGlowEnd},
    {"glowColor", GetGlowColour, SetGlowColour},
    {"glowColour", GetGlowColour, SetGlowColour},
    {"outlineDist", GetOutlineDist, SetOutlineDist},
    {"outlineColor", GetOutlineColour, SetOutlineColour},
    {"outlineColour", GetOutlineColour, SetOutlineColour},
    {"shadowSoftness", GetShadowSoftness, SetShadowSoftness},
    {"shadowOffsetX", GetShadowOffsetX, SetShadowOffsetX},
    {"shadowOffsetY", GetShadowOffsetY, SetShadowOffsetY},
    {"shadowColor", GetShadowColour, SetShadowColour},
    {"shadowColour", GetShadowColour, SetShadowColour},
    {"effectsEnabled", GetEffectsEnabled, SetEffectsEnabled},
    {"glowEnabled", GetGlowEnabled, SetGlowEnabled},
    {"outlineEnabled", GetOutlineEnabled, SetOutlineEnabled},
    {"dropShadowEnabled", GetDropShadowEnabled, SetDropShadowEnabled},
    {"track", GetTrack, nullptr},
    {"parent", GetParent, nullptr},
    {"activeTracks", GetActiveTracks, nullptr},
};

}  // namespace

// Matrices are stored row by row, and element (i, j) is at i * 4 + j. In the product a * b a row
// vector is transformed by a first and then by b.
void SeqMatrix_Multiply(const float a[16], const float b[16], float out[16]) {
    // The product is built in a local array, so out may be the same matrix as a or b.
    // Matrix_ComposeTransform depends on this when it multiplies m into itself.
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a[i * 4 + k] * b[k * 4 + j];
            r[i * 4 + j] = s;
        }
    memcpy(out, r, sizeof r);
}

// Zeroes all 16 floats, then sets the diagonal, which lies at every fifth element.
void SeqMatrix_Identity(float m[16]) {
    memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1;
}

TrackEvalNode::TrackEvalNode() {
    // AsNode recognises a node by this kind; without it every accessor would ignore the object.
    kind = kObjectKindEvalNode;
    SetupAccessorPrototype(&g_nodePrototype, "SequenceEvalNode", "SequenceEvalNodePrototype", kNodeRows,
                           int(sizeof kNodeRows / sizeof kNodeRows[0]));
}

// The effects block is the only thing the node deletes. Track, nested sequence, parent, child and
// sibling are plain links that Mark() reports to the collector. Deleting null is harmless, so a
// node that never had effects needs no test.
TrackEvalNode::~TrackEvalNode() { delete textEffects; }

bool TrackEvalNode::Mark() {
    // When the base class answers false, the links are not queued. This matters because links run
    // in both directions: a child leads to its parent and the parent back to its first child.
    if (!ZBObjectBase::Mark()) return false;
    if (track != nullptr) GC_QueueMark(track, false);
    // The nested sequence is queued only for a sequence track, so the track has to be still
    // attached for the pointer to count.
    if (track != nullptr && track->type == SEQ_TRACK_SEQUENCE && nestedSequence != nullptr) GC_QueueMark(nestedSequence, false);
    // Each node queues its next sibling, and a parent queues only its first child; the rest of the
    // children are reached along the chain.
    if (nextSibling != nullptr) GC_QueueMark(nextSibling, false);
    if (parent != nullptr) GC_QueueMark(parent, false);
    if (firstChild != nullptr) GC_QueueMark(firstChild, false);
    return true;
}

// Creates the block with its default values on first use and returns the same one afterwards. Only
// setters call this; getters test textEffects directly, so that reading a property does not create
// a block.
TextEffects* TrackEvalNode::Effects() {
    if (textEffects == nullptr) textEffects = new TextEffects();
    return textEffects;
}

// Recomputes the whole matrix from the seven transform fields, so any field has to be stored
// before this is called. Nothing of the previous matrix is kept.
void TrackEvalNode::RebuildMatrix() {
    SeqMatrix_Identity(matrix);
    Matrix_ComposeTransform(matrix, posx, posy, rotation, scalex, scaley, xorigin, yorigin);
}

// Composes, in this order, the shift of the origin to zero, scaling, rotation and the move to x,
// y. Take the point (10, 0) with origin (2, 0), scale 2, rotation 90 and position (100, 50): it
// goes to (8, 0), then (16, 0), then (0, -16), and ends at (100, 34).
void Matrix_ComposeTransform(float m[16], float x, float y, float rotation, float sx, float sy, float ox, float oy) {
    float t[16], s[16], r[16], u[16];
    SeqMatrix_Identity(t);
    // Points are row vectors here, so translation sits in the fourth row, elements 12 and 13. The
    // z row and column stay as in the identity.
    t[12] = -ox;
    t[13] = -oy;
    SeqMatrix_Identity(s);
    s[0] = sx;
    s[5] = sy;
    SeqMatrix_Identity(r);
    // Converts degrees to radians; the factor is pi / 180.
    const float a = rotation * 0.017453292f;
    r[0] = cosf(a);
    // With row vectors, these signs turn the point (1, 0) by 90 degrees to (0, -1), so a positive
    // angle moves it towards negative y.
    r[1] = -sinf(a);
    r[4] = sinf(a);
    r[5] = cosf(a);
    SeqMatrix_Identity(u);
    u[12] = x;
    u[13] = y;
    // The first product overwrites m, so its earlier content has no effect on the result. The
    // order of the three products matters: rotating before scaling would skew the result when sx
    // and sy differ, and adding the position earlier would scale and rotate it too.
    SeqMatrix_Multiply(t, s, m);
    SeqMatrix_Multiply(m, r, m);
    SeqMatrix_Multiply(m, u, m);
}

// Only forgets the pointer and frees nothing. The next node constructed then passes a null
// prototype slot to the setup again.
void SequenceProps_ResetNode() { g_nodePrototype = nullptr; }
