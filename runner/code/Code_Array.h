// Script arrays: growable vectors of values with value semantics built on
// sharing. Copying an array value shares its record; with copy-on-write on, the
// first write through a value whose current array owner is not the record's
// owner copies the record first.
//
// Invariants:
// - every array value (kind 2) holds an ArrayData record or null;
// - a record and its holder are made together and point at each other; the
//   holder keeps the record alive for the collector;
// - the element block holds exactly length values (no spare capacity) and is
//   null when the length is 0; new elements are the real 0 (zero bytes);
// - the owner stamp is set once, when null, and replaced only by copying;
// - the length only grows through these routines.
#pragma once

#include <stdint.h>

#include "runner/code/Code_Object.h"

struct RValue;
class GCArrayThing;

struct ArrayData {
    GCArrayThing* holder;  // the managed object that makes the array collectable
    RValue* elements;      // length values, or null when empty
    ZBObjectBase* owner;   // owner under which it was made or last copied; null: not stamped
    int32_t refCount;      // values sharing the record (kept only with copy-on-write on)
    uint32_t flags;        // ARRAY_FLAG_* bits
    int32_t length;        // number of elements
};

constexpr uint32_t ARRAY_FLAG_IMMUTABLE = 0x1;  // writes report an error

// Holder of an array record (object kind 5). Constructing one makes its zeroed
// record and enters it in the collector's table; deleting it releases every
// element and frees the element block and the record.
class GCArrayThing : public ZBObjectBase {
public:
    GCArrayThing();
    ~GCArrayThing() override;
    // Releases the variables and deletes the holder.
    void Free(bool keepSmallMap) override;
    // The collector thread's form: strings and arrays among the elements wait
    // in list for the main thread, and so does the holder itself (deleted with
    // the list's next batch); without a list the holder is deleted at once.
    void FreeToList(bool keepSmallMap, DecrefList* list) override;

    ArrayData* data;  // never null while the holder lives
};

// On when the data package's option flags ask for array copy-on-write.
extern bool g_ArrayCopyOnWrite;
// The current array owner: every compiled routine sets it to its self while it runs.
extern ZBObjectBase* g_ArrayOwner;

// Containers for the collector's write barrier while variables and elements are
// accessed: the object whose variable is being read or written (null: the global
// object), and the holder of the array whose element slot a write-mode read
// handed out last.
extern ZBObjectBase* g_VariableContainer;
extern ZBObjectBase* g_ElementContainer;
inline ZBObjectBase* Array_VariableContainer() {
    return g_VariableContainer != nullptr ? g_VariableContainer : g_GlobalObject;
}

// The longest array: an element block must stay below 4 GiB, because the engine
// allocator records a heap block's size in 32 bits and growth copies the block
// by that size.
constexpr int32_t kArrayMaxLength = 0x0FFFFFFF;

// Out-of-range state: set by element accesses with a negative index or one past
// the end. The caller clears the flag before an access and tests it after, then
// reports with the index and the valid range (the length, 0 for no array).
struct ArrayRangeState {
    bool outOfRange;
    int32_t index;
    int32_t range;
};
extern ArrayRangeState g_ArrayRange;
inline void ArrayRange_Clear() { g_ArrayRange.outOfRange = false; }
inline bool ArrayRange_Test() { return g_ArrayRange.outOfRange; }
inline int32_t ArrayRange_Index() { return g_ArrayRange.index; }
inline int32_t ArrayRange_Range() { return g_ArrayRange.range; }
inline void ArrayRange_Set(int32_t index, int32_t range) {
    g_ArrayRange.outOfRange = true;
    g_ArrayRange.index = index;
    g_ArrayRange.range = range;
}

// Index arguments are 32-bit; kIndexWholeValue (Code_Accessor.h) as an index
// stands for the whole value rather than an element.

// A new empty record with its holder. With copy-on-write on its count is 1.
// The caller stores it in a value and applies the write barrier.
ArrayData* Array_Create();

// Makes value a writable array with at least index + 1 elements (converting,
// copying a shared array and growing as needed) and gives the element slot;
// null for a negative index or a length that cannot be had (nothing to write).
RValue* Array_PrepareForWrite(RValue* value, int32_t index);

// Frees what value held and makes it a new empty array owned by the current
// owner, its holder recorded as written into container.
void Array_ResetToEmpty(RValue* value, ZBObjectBase* container);

// The element to read in place. Out of range: reports and gives null; a value
// that is no array: reports and gives the value itself.
RValue* Value_ArrayElementForRead(RValue* value, int32_t index);

// The element, or null when value is no array or index is out of range; an
// unset value reports.
RValue* Value_ArrayElementOrNull(RValue* value, int32_t index);

// Reads value[index] into result (read mode), or hands out the element slot as a
// pointer value in result (write mode; grow lets the array grow and copy).
// False when index is out of range: the out-of-range state is set and result
// holds the real 0.
bool Array_GetElement(RValue* result, RValue* value, ZBObjectBase* self, int32_t index, bool writeMode, bool grow);

// target[index] = source, creating, copying and growing target as needed.
void Value_SetArrayElement(RValue* target, RValue* source, ZBObjectBase* self, int32_t index);

// Writes source into element index of an array value that holds a record,
// growing it when needed; never copies the array.
void Array_EnsureSlot(RValue* arrayValue, RValue* source, ZBObjectBase* self, int32_t index);

// Readies element index of the array that arrayValue holds to be reached
// through a reference: the record takes the current array owner when it has
// none, grows to index + 1 elements when shorter (it is never copied), and an
// element that is no array becomes a new empty one. Gives the record; null
// when arrayValue holds no record, for a negative index (the out-of-range
// state set) or when the array cannot grow.
ArrayData* Array_ReachElement(RValue* arrayValue, int32_t index);

// A new record of count elements copied (with references) from source starting
// at start, owned by owner; count 0x7FFFFFFF means the whole source. A range
// that leaves the source is cut to the part inside it. With copy-on-write on the
// new count is 1 and the source's count drops by one (the copy replaces the
// caller's share).
constexpr int32_t kArrayWholeLength = 0x7FFFFFFF;
ArrayData* Array_CopyRange(ArrayData* source, ZBObjectBase* owner, int32_t start, int32_t count);
