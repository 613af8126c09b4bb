// The base of every sequence-side managed object (sequences, running
// sequences, tracks, keyframe stores, keyframes, channel keys, animation
// curves with their channels and points, evaluation nodes): the object kinds
// of the family and the change stamps that tell a cache when something below
// it changed.
//
// Change stamps: one process-wide change counter. A new object takes the
// counter as its change stamp and validation stamp and the counter grows by
// one; Touch does the same on an edit. IsNewerThan(s) first lets the object
// raise its stamp from its children (Refresh) once per counter value, then
// answers s < stamp. Stamps only grow.
//
// Main thread only.
#pragma once

#include <stdint.h>

#include "runner/code/Code_Object.h"

constexpr int32_t kObjectKindSequence = 8;
constexpr int32_t kObjectKindSequenceInstance = 9;
constexpr int32_t kObjectKindTrack = 10;
constexpr int32_t kObjectKindAnimCurve = 11;
constexpr int32_t kObjectKindCurveChannel = 12;
constexpr int32_t kObjectKindCurvePoint = 13;
constexpr int32_t kObjectKindKeyframeStore = 14;
constexpr int32_t kObjectKindKeyframe = 15;
constexpr int32_t kObjectKindTrackKey = 16;
constexpr int32_t kObjectKindEvalNode = 18;

// The change counter; the next stamp handed out.
extern int32_t g_SequenceChangeCounter;

class CSequenceBaseClass : public ZBObjectBase {
public:
    // Registers with the collector, takes a stamp; kind 0.
    CSequenceBaseClass();
    void Free(bool keepSmallMap) override;
    void FreeToList(bool keepSmallMap, DecrefList* list) override;

    // Raises the change stamp from children that changed; nothing here.
    virtual void Refresh() {}
    bool IsNewerThan(int32_t stamp);
    void Touch();

    int32_t changeStamp;      // counter value when the object last changed
    int32_t validationStamp;  // counter value when it last refreshed its stamp
};

// The object behind a value when it is of that kind, else null.
ZBObjectBase* Sequence_ObjectOfKind(const RValue* value, int32_t kind);

// Shared by every accessor of the family (getter: args[0] is the index;
// setter: args[0] the value, args[1] the index).
bool SeqAccessor_HasIndex(const RValue* indexValue);
int64_t SeqAccessor_Index(const RValue* indexValue);
// Reports "trying to index a property which is not an array" when an index is
// given; true when the access may go on.
bool SeqAccessor_NoIndex(const RValue* indexValue);
// result := a new array of the objects (nulls as -1).
void SeqAccessor_ObjectArray(RValue* result, ZBObjectBase* const* objects, int32_t count);
// result := object, or -1 for null.
void SeqAccessor_ObjectOrMinusOne(RValue* result, ZBObjectBase* object);
// A whole getter of an object list, or element index with the range error
// "trying to access index %d from an array with %d elements".
void SeqAccessor_GetList(RValue* result, const RValue* indexValue, ZBObjectBase* const* objects, int32_t count);
// A copy of the text, owned by the engine allocator; null for null.
char* Seq_CopyText(const char* text);
// Replaces *slot with a copy of the value's text form.
void Seq_SetTextFromValue(char** slot, const RValue* value);
// result := the text as a string ("" for null).
void Seq_ResultText(RValue* result, const char* text);

// Colour words hold red in bits 0-7, green 8-15, blue 16-23. argb := {alpha,
// red, green, blue}, each byte / 255.
void Seq_UnpackColour(uint32_t colour, float alpha, float argb[4]);
// The red, green and blue of argb (0-1, times 255, truncated) as bits 0-23.
uint32_t Seq_PackColourBytes(const float argb[4]);
