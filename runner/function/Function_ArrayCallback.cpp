// Array built-ins that call a script function per element (foreach, map,
// filter, reduce, the searches by predicate, copy-while, create-ext) and those
// that search for a value (contains, contains-ext, get-index).
//
// The number of elements to visit is fixed before the first call, but the
// function may change the array while it runs: the element storage is looked
// up again for every element, and an index the array no longer has is passed
// over, so no read ever leaves the array.
#include <math.h>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Operators.h"
#include "runner/code/Code_Value.h"
#include "runner/function/Function_Array.h"
#include "runner/function/Function_ArrayCall.h"
#include "runner/function/Function_Variable.h"

namespace {

// Stores a counted copy of value into element i of a new array that only this
// call holds (the slot holds the real 0 or a value to replace).
void StoreNew(ArrayData* array, int32_t i, const RValue* value) {
    if (i < 0 || i >= array->length) return;
    RootHold hold(array->holder);
    Value_Free(&array->elements[i]);
    Value_Copy(&array->elements[i], value);
}

// What every per-element built-in shares: the array, the function and the
// range, read in that order; ok is false when an argument was refused.
struct ElementWalk {
    // Stays null when args[0] was refused, so callers must test ok before they use any other
    // member.
    ArrayData* array = nullptr;
    Callback callback;
    IndexRange range = {0, 0, 1};
    bool ok = false;

    // rangeArg is the position of the optional offset, with the count right after it: 2 for most
    // built-ins, 3 for array_reduce, whose args[2] is the initial value. The range is resolved
    // against the length at this moment and is not resolved again if the function resizes the
    // array.
    ElementWalk(ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args, bool refuseImmutable,
                int rangeArg) {
        array = Arg_GetArray(args, 0, refuseImmutable);
        if (array == nullptr) return;
        if (!Callback_Read(&callback, args, 1, self, other)) return;
        range = IndexRange_FromArgs(array->length, argc, args, rangeArg);
        ok = true;
    }

    // The array index of the k-th visited element, or -1 when the array has
    // become too short to hold it.
    int32_t IndexAt(int32_t k) const {
        // With length 5, offset -1 and count -3 the range is start 4, count 3, step -1, so k = 0,
        // 1, 2 gives 4, 3, 2. If the function cuts the array to 3 elements during the first call,
        // k = 1 gives -1 and k = 2 still gives 2. That is why callers continue after -1 instead of
        // stopping.
        int32_t index = range.start + range.step * k;
        return index >= 0 && index < array->length ? index : -1;
    }

    // Calls the function with (a counted copy of element index, index) into
    // answer.
    void Call(RValue* answer, int32_t index) {
        RValue call[2];
        // The copy keeps the value alive for the whole call even if the function overwrites or
        // removes that element. index must come from IndexAt with no script call in between, as it
        // is not checked here.
        Value_CopyInto(&call[0], &array->elements[index]);
        Value_InitReal(&call[1], index);
        call[1].flags = 0;
        // A destructor releases the copy so that it also happens when the call is left by an
        // exception. The index is a plain real and needs no release.
        struct Release {
            RValue* v;
            ~Release() { Value_Free(v); }
        } release{&call[0]};
        Callback_Call(&callback, answer, 2, call);
    }

    // Calls the function on element index and reads its answer as a truth value.
    bool Test(int32_t index) {
        TempValue answer;
        Call(&answer.v, index);
        return Value_ToBool(&answer.v);
    }
};

// The predicate searches: stop at the first element whose answer is `until`.
// Gives the index found, or -1.
int32_t FindFirst(ElementWalk& walk, bool until) {
    for (int32_t k = 0; k < walk.range.count; ++k) {
        int32_t index = walk.IndexAt(k);
        if (index < 0) continue;
        if (walk.Test(index) == until) return index;
    }
    return -1;
}

// Equality here is a comparison under the runtime epsilon, unlike array_unique and the set
// built-ins, which compare hash keys.
bool Equal(const RValue* a, const RValue* b) { return Value_Compare(a, b, g_RuntimeEpsilon, false) == 0; }

// The value searches: the index of the first visited element equal to value,
// or -1.
int32_t FindValue(ArrayData* array, const IndexRange& range, const RValue* value) {
    // The direction of the range decides which duplicate is found. In [3, 7, 3] a search for 3
    // gives 0 by default, but offset -1 with count -3 visits 2, 1, 0 and gives 2.
    for (int32_t k = 0; k < range.count; ++k) {
        int32_t index = range.start + range.step * k;
        if (index < 0 || index >= array->length) continue;
        if (Equal(&array->elements[index], value)) return index;
    }
    return -1;
}

}  // namespace

void F_ArrayForeach(RValue*, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(2);
    ElementWalk walk(self, other, argc, args, false, 2);
    if (!walk.ok) return;
    for (int32_t k = 0; k < walk.range.count; ++k) {
        int32_t index = walk.IndexAt(k);
        if (index < 0) continue;
        // The answer is released after each call and never read, so the function cannot end the
        // walk early.
        TempValue answer;
        walk.Call(&answer.v, index);
    }
}

void F_ArrayMap(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args) {
    // Made before the arguments are checked, so every early return below leaves an empty array as
    // the result.
    ArrayData* out = Array_NewResult(result);
    if (argc < 2) {
        Error_ReportRuntime("array_map : requires at least 2 arguments");
        return;
    }
    ElementWalk walk(self, other, argc, args, false, 2);
    if (!walk.ok) return;
    // Full size from the start: a position whose element has vanished keeps the real 0 instead of
    // moving later answers down.
    Array_Resize(out, walk.range.count);
    for (int32_t k = 0; k < walk.range.count; ++k) {
        int32_t index = walk.IndexAt(k);
        if (index < 0) continue;
        TempValue answer;
        walk.Call(&answer.v, index);
        // Stored at k, not at index, so a backward range gives its answers in visiting order:
        // doubling [1, 2, 3] with offset -1 and count -3 gives [6, 4, 2].
        StoreNew(out, k, &answer.v);
    }
}

void F_ArrayMapExt(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(2);
    Result_SetReal(result, 0);
    ElementWalk walk(self, other, argc, args, true, 2);
    if (!walk.ok) return;
    for (int32_t k = 0; k < walk.range.count; ++k) {
        int32_t index = walk.IndexAt(k);
        if (index < 0) continue;
        TempValue answer;
        walk.Call(&answer.v, index);
        // Checked again because the call just made may have shortened the array; the answer is
        // then dropped.
        if (walk.IndexAt(k) < 0) continue;
        Array_EnsureSlot(&args[0], &answer.v, self, index);
    }
    // Reports the size of the range, which also counts positions that were passed over.
    Result_SetReal(result, walk.range.count);
}

void F_ArrayFilter(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(2);
    ArrayData* out = Array_NewResult(result);
    ElementWalk walk(self, other, argc, args, false, 2);
    if (!walk.ok) return;
    // Sized for the case where everything is kept, so StoreNew has a slot for each kept element;
    // the final resize trims the rest.
    Array_Resize(out, walk.range.count);
    int32_t kept = 0;
    for (int32_t k = 0; k < walk.range.count; ++k) {
        int32_t index = walk.IndexAt(k);
        if (index < 0) continue;
        // The element is read after the test, so if the function replaced it, the new value is the
        // one kept.
        if (walk.Test(index) && walk.IndexAt(k) >= 0) StoreNew(out, kept++, &walk.array->elements[index]);
    }
    Array_Resize(out, kept);
}

void F_ArrayFilterExt(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(2);
    Result_SetReal(result, 0);
    ElementWalk walk(self, other, argc, args, true, 2);
    if (!walk.ok) return;
    // Kept elements are packed from the start of the range in its direction, and the array is not
    // shortened. Keeping values above 2 in [5, 1, 7, 2] leaves 5 in place and copies 7 to index 1,
    // giving [5, 7, 7, 2] and the result 2; the caller uses that count to find the valid part.
    int32_t write = walk.range.start;
    int32_t kept = 0;
    for (int32_t k = 0; k < walk.range.count; ++k) {
        int32_t index = walk.IndexAt(k);
        if (index < 0) continue;
        if (!walk.Test(index) || walk.IndexAt(k) < 0) continue;
        if (write != index && write >= 0) {
            // The source lies in the array being written, so a counted copy is passed instead of a
            // pointer into its storage.
            TempValue element;
            Value_Copy(&element.v, &walk.array->elements[index]);
            Array_EnsureSlot(&args[0], &element.v, self, write);
        }
        write += walk.range.step;
        ++kept;
    }
    Result_SetReal(result, kept);
}

void F_ArrayReduce(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(2);
    ElementWalk walk(self, other, argc, args, false, 3);
    if (!walk.ok) return;
    TempValue accumulator;
    int32_t k = 0;
    // Decided by the argument count, so an undefined passed explicitly is still an initial value.
    if (argc >= 3) {
        Value_Copy(&accumulator.v, &args[2]);
    } else {
        if (walk.range.count == 0) {
            Error_ReportRuntime("array_reduce :: called with both empty array and no initial value");
            return;
        }
        Value_Free(&accumulator.v);
        Value_Copy(&accumulator.v, &walk.array->elements[walk.range.start]);
        // The first element serves as the accumulator and is not visited. Summing [1, 2, 3] calls
        // the function with (1, 2, 1), then (3, 3, 2), and gives 6.
        k = 1;
    }
    for (; k < walk.range.count; ++k) {
        int32_t index = walk.IndexAt(k);
        if (index < 0) continue;
        RValue call[3];
        Value_CopyInto(&call[0], &accumulator.v);
        Value_CopyInto(&call[1], &walk.array->elements[index]);
        Value_InitReal(&call[2], index);
        call[2].flags = 0;
        struct Release {
            RValue* v;
            ~Release() {
                Value_Free(&v[0]);
                Value_Free(&v[1]);
            }
        } release{call};
        TempValue answer;
        Callback_Call(&walk.callback, &answer.v, 3, call);
        Value_Free(&accumulator.v);
        Value_Copy(&accumulator.v, &answer.v);
    }
    // Written only at the end, so the error returns above leave result untouched.
    Value_Free(result);
    Value_Copy(result, &accumulator.v);
}

void F_ArrayFindIndex(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(2);
    // Set first so that a refused argument also answers -1.
    Result_SetReal(result, -1);
    ElementWalk walk(self, other, argc, args, false, 2);
    if (!walk.ok) return;
    Result_SetReal(result, FindFirst(walk, true));
}

void F_ArrayAny(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(2);
    Result_SetBool(result, false);
    ElementWalk walk(self, other, argc, args, false, 2);
    if (!walk.ok) return;
    Result_SetBool(result, FindFirst(walk, true) >= 0);
}

void F_ArrayAll(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(2);
    Result_SetBool(result, true);
    ElementWalk walk(self, other, argc, args, false, 2);
    if (!walk.ok) return;
    // True when no element fails the test, hence also for an empty range.
    Result_SetBool(result, FindFirst(walk, false) < 0);
}

void F_ArrayCopyWhile(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(2);
    ArrayData* out = Array_NewResult(result);
    ElementWalk walk(self, other, argc, args, false, 2);
    if (!walk.ok) return;
    Array_Resize(out, walk.range.count);
    int32_t kept = 0;
    for (int32_t k = 0; k < walk.range.count; ++k) {
        int32_t index = walk.IndexAt(k);
        if (index < 0) continue;
        // The first failing element ends the copy and is left out: testing [2, 4, 5, 6] for even
        // numbers gives [2, 4], where array_filter would give [2, 4, 6].
        if (!walk.Test(index)) break;
        if (walk.IndexAt(k) >= 0) StoreNew(out, kept++, &walk.array->elements[index]);
    }
    Array_Resize(out, kept);
}

void F_ArrayCreateExt(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args) {
    ArrayData* out = Array_NewResult(result);
    if (argc <= 0) return;
    KW_ARGS_AT_LEAST(2);
    Callback callback;
    if (!Callback_Read(&callback, args, 1, self, other)) return;
    const int32_t size = Arg_GetInt32(args, 0);
    // The function has been read by now, so a bad callable is reported even for size 0.
    if (size <= 0) return;
    Array_Resize(out, size);
    // Bounded by the length the resize actually produced, not by the size asked for.
    for (int32_t i = 0; i < out->length; ++i) {
        RValue index;
        Value_InitReal(&index, i);
        index.flags = 0;
        TempValue answer;
        Callback_Call(&callback, &answer.v, 1, &index);
        StoreNew(out, i, &answer.v);
    }
}

void F_ArrayContains(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(2);
    Result_SetBool(result, false);
    ArrayData* array = Arg_GetArray(args, 0, false);
    if (array == nullptr) return;
    IndexRange range = IndexRange_FromArgs(array->length, argc, args, 2);
    Result_SetBool(result, FindValue(array, range, &args[1]) >= 0);
}

void F_ArrayGetIndex(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(2);
    Result_SetReal(result, -1);
    ArrayData* array = Arg_GetArray(args, 0, false);
    if (array == nullptr) return;
    IndexRange range = IndexRange_FromArgs(array->length, argc, args, 2);
    Result_SetReal(result, FindValue(array, range, &args[1]));
}

void F_ArrayContainsExt(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(2);
    Result_SetBool(result, false);
    ArrayData* array = Arg_GetArray(args, 0, false);
    if (array == nullptr) return;
    ArrayData* values = Arg_GetArray(args, 1, false);
    if (values == nullptr) return;
    // An empty list of values is contained in any array, even an empty one, and whichever mode was
    // asked for.
    if (values->length == 0) {
        Result_SetBool(result, true);
        return;
    }
    const bool all = argc >= 3 && Arg_GetBool(args, 2);
    IndexRange range = IndexRange_FromArgs(array->length, argc, args, 3);
    int32_t matched = 0;
    for (int32_t k = 0; k < range.count; ++k) {
        const RValue* element = &array->elements[range.start + range.step * k];
        for (int32_t v = 0; v < values->length; ++v) {
            if (!Equal(element, &values->elements[v])) continue;
            // Without the all flag, one element equal to one of the values settles the answer.
            if (!all) {
                Result_SetBool(result, true);
                return;
            }
            ++matched;
            break;
        }
    }
    Result_SetBool(result, all && matched == values->length);
}
