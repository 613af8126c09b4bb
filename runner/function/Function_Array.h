// Array built-ins: creating, measuring, reading and writing elements, resizing,
// calling a function per element, searching, editing, ordering, set
// operations and comparison of script arrays.
//
// Every built-in that changes an array changes the record its argument holds,
// in place: every variable sharing that record sees the change, and no
// copy-on-write copy is ever made. Built-ins that make a new array accept
// immutable inputs; those that change one refuse them.
//
// Offsets and counts follow one range rule (IndexRange_Resolve), shared with
// the string built-ins that take an offset and a count.
//
// Main thread only, like all game code.
#pragma once

#include <stdint.h>

struct RValue;
struct ArrayData;
class ZBObjectBase;

// ---- the range rule ----

// The elements an offset and a count select in a sequence of length items:
// count items from start, stepping by step (+1 forward, -1 backward).
struct IndexRange {
    int32_t start;  // first item visited; 0 when count is 0
    int32_t count;  // items visited, 0 .. length
    int32_t step;   // +1 or -1
    // The lowest index the range covers.
    int32_t Lowest() const { return step > 0 ? start : start - count + 1; }
};

// With length 0 nothing is selected. An offset that is not negative is clamped
// to at most length - 1; a negative one has length added and is clamped to at
// least 0; the result, truncated toward zero, is the start s. A count that is
// not negative selects trunc(min(count, length - s)) items forward from s; a
// negative one trunc(min(-count, s + 1)) items backward from s. A NaN offset
// counts as 0 and a NaN count selects nothing.
IndexRange IndexRange_Resolve(int32_t length, double offset, double count);

// The range from the optional offset args[i] and count args[i + 1] (read as
// reals when present; defaults 0 and length).
IndexRange IndexRange_FromArgs(int32_t length, int argc, RValue* args, int i);

// ---- shared services ----

// Arguments a built-in reads at fixed places: when fewer than n were passed
// (a call through a function value need not pass the registered count), args
// is pointed at storage holding the given ones followed by undefined values,
// so no reader looks past the caller's array.
RValue* Args_Pad(RValue* storage, int n, int argc, RValue* args);
#define KW_ARGS_AT_LEAST(n)                            \
    RValue kwPaddedArgs_[n];                           \
    if (argc < (n)) args = Args_Pad(kwPaddedArgs_, n, argc, args)

// Sets array's length to n (a negative n counts as 0): removed elements are
// released, new ones are the real 0.
void Array_Resize(ArrayData* array, int32_t n);

// result (released first) becomes a new empty array owned by the current
// array owner; gives its record.
ArrayData* Array_NewResult(RValue* result);

// The built-in orders of array_sort: Value_Compare with the runtime epsilon
// (ordering flag off), and its negation.
int Array_CompareAscending(const RValue* a, const RValue* b);
int Array_CompareDescending(const RValue* a, const RValue* b);

// ---- the built-ins (registry routines) ----

#define KW_ARRAY_BUILTIN(name) void name(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args)
KW_ARRAY_BUILTIN(F_ArrayCreate);
KW_ARRAY_BUILTIN(F_ArrayLength);
KW_ARRAY_BUILTIN(F_ArrayHeight2D);
KW_ARRAY_BUILTIN(F_ArrayLength2D);
KW_ARRAY_BUILTIN(F_ArrayGet);
KW_ARRAY_BUILTIN(F_ArraySet);
KW_ARRAY_BUILTIN(F_ArraySetPre);
KW_ARRAY_BUILTIN(F_ArraySetPost);
KW_ARRAY_BUILTIN(F_ArrayGet2D);
KW_ARRAY_BUILTIN(F_ArraySet2D);
KW_ARRAY_BUILTIN(F_ArraySet2DPre);
KW_ARRAY_BUILTIN(F_ArraySet2DPost);
KW_ARRAY_BUILTIN(F_ArrayFirst);
KW_ARRAY_BUILTIN(F_ArrayLast);
KW_ARRAY_BUILTIN(F_ArrayResize);
KW_ARRAY_BUILTIN(F_ArraySetOwner);

KW_ARRAY_BUILTIN(F_ArrayForeach);
KW_ARRAY_BUILTIN(F_ArrayMap);
KW_ARRAY_BUILTIN(F_ArrayMapExt);
KW_ARRAY_BUILTIN(F_ArrayFilter);
KW_ARRAY_BUILTIN(F_ArrayFilterExt);
KW_ARRAY_BUILTIN(F_ArrayReduce);
KW_ARRAY_BUILTIN(F_ArrayFindIndex);
KW_ARRAY_BUILTIN(F_ArrayAny);
KW_ARRAY_BUILTIN(F_ArrayAll);
KW_ARRAY_BUILTIN(F_ArrayCopyWhile);
KW_ARRAY_BUILTIN(F_ArrayCreateExt);
KW_ARRAY_BUILTIN(F_ArrayContains);
KW_ARRAY_BUILTIN(F_ArrayContainsExt);
KW_ARRAY_BUILTIN(F_ArrayGetIndex);

KW_ARRAY_BUILTIN(F_ArrayPush);
KW_ARRAY_BUILTIN(F_ArrayPop);
KW_ARRAY_BUILTIN(F_ArrayShift);
KW_ARRAY_BUILTIN(F_ArrayInsert);
KW_ARRAY_BUILTIN(F_ArrayDelete);
KW_ARRAY_BUILTIN(F_ArrayCopy);
KW_ARRAY_BUILTIN(F_ArraySort);
KW_ARRAY_BUILTIN(F_ArrayShuffle);
KW_ARRAY_BUILTIN(F_ArrayShuffleExt);
KW_ARRAY_BUILTIN(F_ArrayReverse);
KW_ARRAY_BUILTIN(F_ArrayReverseExt);
KW_ARRAY_BUILTIN(F_ArrayUnique);
KW_ARRAY_BUILTIN(F_ArrayUniqueExt);
KW_ARRAY_BUILTIN(F_ArrayUnion);
KW_ARRAY_BUILTIN(F_ArrayIntersection);
KW_ARRAY_BUILTIN(F_ArrayConcat);
KW_ARRAY_BUILTIN(F_ArrayEquals);
#undef KW_ARRAY_BUILTIN
