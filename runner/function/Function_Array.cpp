// Array creation, lengths, single-element reads and writes (one-level and
// two-level), resizing, the range rule and the registration of every array
// built-in.
#include "runner/function/Function_Array.h"

#include <math.h>
#include <string.h>

#include "runner/base/MemoryManager.h"
#include "runner/base/Scoped.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"

namespace {

// An array kind with a null record counts as no array, so callers may follow arr as soon as this
// has passed.
bool IsArray(const RValue* v) { return Value_Kind(v) == VALUE_ARRAY && v->arr != nullptr; }

// Argument 0 of the element built-ins may be a pointer to the caller's
// variable slot: the value it points at is the one worked on.
RValue* Dereference(RValue* v) {
    if (Value_Kind(v) == VALUE_PTR && v->ptr != nullptr) return static_cast<RValue*>(v->ptr);
    return v;
}

// The old contents are released before the number goes in, so result must already hold a valid
// value.
void SetReal(RValue* result, double d) {
    Value_Free(result);
    result->flags = 0;
    Value_InitReal(result, d);
}

// result := a counted copy of source.
void SetCopy(RValue* result, const RValue* source) {
    // The release comes first, so source must be neither result itself nor something that only
    // result keeps alive.
    Value_Free(result);
    Value_Copy(result, source);
}

// The text of the out-of-range report, with the state the failing access left.
void ReportRange(const char* format) { Error_ReportRuntime(format, ArrayRange_Index(), ArrayRange_Range()); }

// The names of one two-level write form in its messages.
struct Set2DNames {
    const char* takes;     // "... :: takes 4 arguments"
    const char* notArray;  // "... :: argument 0 is not an array"
    const char* notInner;  // "... :: first referenced entry is not an array"
    const char* range;     // "... :: variable Index [%d] out of range [%d]"
};

// Plain leaves result alone, Pre gives the value just written, and Post gives the value the slot
// held before the write.
enum class Set2DForm { Plain, Pre, Post };

// Works in two steps: it fetches the address of outer[i], then writes args[3] at j through that
// address, so the inner array is changed where it sits and not in a copy.
void ArraySet2D(RValue* result, ZBObjectBase* self, int argc, RValue* args, Set2DForm form, const Set2DNames& names) {
    RValue* outer = Dereference(&args[0]);
    if (argc != 4 || !IsArray(outer)) {
        // With both faults present the wrong type is the one reported; the argument count is named
        // only when argument 0 really is an array.
        if (IsArray(outer)) {
            Error_ReportRuntime("%s", names.takes);
        } else {
            Error_ReportRuntime("%s", names.notArray);
        }
        return;
    }
    const int32_t i = Arg_GetInt32(args, 1);
    const int32_t j = Arg_GetInt32(args, 2);
    // Cleared once for both accesses, so the single test at the end reports a bad i as well as a
    // bad j.
    ArrayRange_Clear();
    TempValue slot;
    {
        // The outer fetch runs as the outer array's owner, so it never copies it.
        ScopedAssign asOwner(g_ArrayOwner, outer->arr->owner);
        // The first true asks for a reference to the element, which arrives as a pointer value.
        // The owner swap ends with this block, so the inner write further down runs under the
        // caller's owner.
        Array_GetElement(&slot.v, outer, self, i, true, true);
    }
    RValue* inner = Value_Kind(&slot.v) == VALUE_PTR ? static_cast<RValue*>(slot.v.ptr) : nullptr;
    // The slot is a plain pointer: it must not be released as a value.
    slot.v.kind = VALUE_UNDEFINED;
    // Covers a fetch that gave no pointer as well as an entry of another type. Plain and Post go
    // on to the range test after this report, so an i out of range can be named there too; Pre
    // stops here.
    if (inner == nullptr || !IsArray(inner)) {
        Error_ReportRuntime("%s", names.notInner);
        if (form == Set2DForm::Pre) return;
    } else {
        // The old value must be read before the write below replaces it.
        if (form == Set2DForm::Post) Array_GetElement(result, inner, self, j, false, false);
        Array_EnsureSlot(inner, &args[3], self, j);
    }
    if (ArrayRange_Test()) {
        ReportRange(names.range);
        if (form == Set2DForm::Pre) return;
    } else if (form == Set2DForm::Pre) {
        // Set only after the range test has passed, so a refused write leaves result as it was.
        SetCopy(result, &args[3]);
    }
}

}  // namespace

// ---- the range rule ----

IndexRange IndexRange_Resolve(int32_t length, double offset, double count) {
    // The empty range, walking forward. It is the answer for an empty array, and a NaN count also
    // ends with count 0, though with start already resolved.
    IndexRange r = {0, 0, 1};
    if (length <= 0) return r;
    // All clamping is done in double, so huge or infinite arguments are cut to the array's bounds
    // before the casts to int32_t.
    const double L = length;
    double s = offset;
    if (isnan(s)) s = 0;
    if (s >= 0) {
        // An offset past the end means the last element, not an empty range: with length 5, offset
        // 9 gives start 4.
        s = fmin(s, L - 1);
    } else {
        // Negative offsets count from the end and stop at the first element: with length 5, -2
        // gives 3 and -9 gives 0.
        s = fmax(s + L, 0);
    }
    r.start = static_cast<int32_t>(s);
    if (isnan(count)) return r;
    if (count >= 0) {
        // Cut to what remains from start on: length 5, start 3 and count 10 give 2 elements, 3 and
        // 4.
        r.count = static_cast<int32_t>(fmin(count, L - r.start));
    } else {
        // A negative count walks backwards and includes start itself, hence the + 1: start 3 and
        // count -10 give 4 elements, 3 down to 0.
        r.count = static_cast<int32_t>(fmin(-count, static_cast<double>(r.start) + 1));
        r.step = -1;
    }
    return r;
}

// Argument i is the offset and i + 1 the count. The default count is the full length and relies on
// the later clamp: length 5 with only offset 2 given yields 3 elements.
IndexRange IndexRange_FromArgs(int32_t length, int argc, RValue* args, int i) {
    double offset = argc > i ? Arg_GetReal(args, i) : 0.0;
    double count = argc > i + 1 ? Arg_GetReal(args, i + 1) : static_cast<double>(length);
    return IndexRange_Resolve(length, offset, count);
}

// ---- shared services ----

RValue* Args_Pad(RValue* storage, int n, int argc, RValue* args) {
    // A negative argc is treated as no arguments. Arguments from n on are ignored.
    int given = argc > 0 ? argc : 0;
    for (int k = 0; k < n; ++k) {
        if (k < given) {
            // Assigned directly and not through the counted Value_Copy, so storage borrows what
            // args holds and must not outlive it.
            storage[k] = args[k];
        } else {
            // Missing arguments read as undefined, so the caller can look at all n entries without
            // checking argc again.
            storage[k].bits = 0;
            storage[k].flags = 0;
            storage[k].kind = VALUE_UNDEFINED;
        }
    }
    return storage;
}

// A negative size empties the array; a size above kArrayMaxLength is reported and changes nothing.
void Array_Resize(ArrayData* array, int32_t n) {
    if (n < 0) n = 0;
    const int32_t length = array->length;
    if (n == length) return;
    if (n > kArrayMaxLength) {
        Error_ReportRuntime("index out of bounds request %d maximum size is %d", n, kArrayMaxLength);
        return;
    }
    if (n < length) {
        for (int32_t i = n; i < length; ++i) {
            // Each dropped element is released while the block still contains it, then made
            // undefined so that no stale value stays within length until it is lowered.
            Value_Free(&array->elements[i]);
            Value_InitUndefined(&array->elements[i]);
        }
        array->elements = static_cast<RValue*>(
            Memory_Realloc(array->elements, static_cast<size_t>(n) * sizeof(RValue), __FILE__, __LINE__));
        array->length = n;
        return;
    }
    // Kept apart from array->elements until checked: when the block cannot grow, the array keeps
    // its old elements and length.
    void* grown = Memory_Realloc(array->elements, static_cast<size_t>(n) * sizeof(RValue), __FILE__, __LINE__);
    if (grown == nullptr) return;
    array->elements = static_cast<RValue*>(grown);
    // New slots get all-zero bytes, the same form as the zero value F_ArrayCreate writes. The
    // length is raised only once they are filled.
    memset(array->elements + length, 0, static_cast<size_t>(n - length) * sizeof(RValue));
    array->length = n;
}

// Releases what result held, then leaves a new empty array in it, stamped with the current
// g_ArrayOwner. The returned pointer is for filling it; result holds the reference.
ArrayData* Array_NewResult(RValue* result) {
    Value_Free(result);
    ArrayData* array = Array_Create();
    array->owner = g_ArrayOwner;
    result->flags = 0;
    result->kind = VALUE_ARRAY;
    result->arr = array;
    // The reference was stored field by field, so the collector has to be told about it here.
    GC_WriteBarrier(RootStack_Top(), array->holder);
    return array;
}

// ---- creating and measuring ----

void F_ArrayCreate(RValue* result, ZBObjectBase* self, ZBObjectBase*, int argc, RValue* args) {
    // Made before any argument is looked at, so a missing, zero or negative size still gives an
    // empty array.
    ArrayData* array = Array_NewResult(result);
    if (argc <= 0) return;
    const int32_t size = Arg_GetInt32(args, 0);
    if (size <= 0) return;
    if (argc == 1) {
        RValue zero{};
        // Only the last element is written, which stretches the array to size; those below it stay
        // as Array_EnsureSlot leaves them.
        Array_EnsureSlot(result, &zero, self, size - 1);
        return;
    }
    // The last element first, so the element block is sized once.
    Array_EnsureSlot(result, &args[1], self, size - 1);
    // When the write was refused the array is shorter than size, and the loop below would run
    // outside its block.
    if (array->length != size) return;
    RootHold holder(array->holder);
    // Index size - 1 is already filled, so a size of 3 leaves 1 and 0. The copies go straight into
    // the new slots without a release first.
    for (int32_t i = size - 2; i >= 0; --i) Value_Copy(&array->elements[i], &args[1]);
}

void F_ArrayLength(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    // Anything that is not an array measures 0 and raises no error.
    double length = argc >= 1 && IsArray(&args[0]) ? args[0].arr->length : 0;
    SetReal(result, length);
}

void F_ArrayHeight2D(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    // Unlike array length above, extra arguments also give 0.
    double length = argc == 1 && IsArray(&args[0]) ? args[0].arr->length : 0;
    SetReal(result, length);
}

void F_ArrayLength2D(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(2);
    double length = 0;
    if (IsArray(&args[0])) {
        const int32_t index = Arg_GetInt32(args, 1);
        const ArrayData* array = args[0].arr;
        // The bounds are checked here without an element fetch, so a missing row, or a row that is
        // no array, gives 0 and no range report.
        if (index >= 0 && index < array->length && IsArray(&array->elements[index])) {
            length = array->elements[index].arr->length;
        }
    }
    SetReal(result, length);
}

// ---- one-level element access ----

void F_ArrayGet(RValue* result, ZBObjectBase* self, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(2);
    RValue* array = Dereference(&args[0]);
    if (!IsArray(array)) {
        // Prints the raw kind word, in decimal and in hex, of the value after following a pointer
        // argument.
        Error_ReportRuntime("array_get :: argument 0 is not an array %d(%08x)", array->kind, array->kind);
        return;
    }
    const bool reference = argc > 2 && Arg_GetBool(args, 2);
    const int32_t index = Arg_GetInt32(args, 1);
    // Drops the state of earlier accesses, which the test below would otherwise report as this
    // one's.
    ArrayRange_Clear();
    Array_GetElement(result, array, self, index, reference, false);
    if (ArrayRange_Test()) ReportRange("array_get :: Index [%d] out of range [%d]");
}

void F_ArraySet(RValue*, ZBObjectBase* self, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(1);
    RValue* array = Dereference(&args[0]);
    if (argc == 3 && IsArray(array)) {
        ArrayRange_Clear();
        Array_EnsureSlot(array, &args[2], self, Arg_GetInt32(args, 1));
        if (ArrayRange_Test()) ReportRange("array_set :: variable Index [%d] out of range [%d]");
        return;
    }
    if (IsArray(&args[0])) {
        Error_ReportRuntime("array_set :: takes 3 arguments");
    } else {
        Error_ReportRuntime("array_set :: argument 0 is not an array");
    }
}

void F_ArraySetPre(RValue* result, ZBObjectBase* self, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(1);
    RValue* array = Dereference(&args[0]);
    if (argc == 3 && IsArray(array)) {
        ArrayRange_Clear();
        Array_EnsureSlot(array, &args[2], self, Arg_GetInt32(args, 1));
        // A refused write returns before result is touched; otherwise result becomes a copy of the
        // value written.
        if (ArrayRange_Test()) {
            ReportRange("array_set_pre :: variable Index [%d] out of range [%d]");
            return;
        }
        SetCopy(result, &args[2]);
        return;
    }
    if (IsArray(array)) {
        Error_ReportRuntime("array_set_pre :: takes 3 arguments");
    } else {
        Error_ReportRuntime("array_set_pre :: argument 0 is not an array");
    }
}

void F_ArraySetPost(RValue* result, ZBObjectBase* self, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(3);
    RValue* array = Dereference(&args[0]);
    const int32_t index = Arg_GetInt32(args, 1);
    ArrayRange_Clear();
    // The read reports a value that is no array itself.
    Array_GetElement(result, array, self, index, false, false);
    if (!IsArray(array)) return;
    // An index the read rejects is never written, so this form does not stretch the array as
    // array_set can.
    if (ArrayRange_Test()) {
        ReportRange("array_set_post :: variable Index [%d] out of range [%d]");
        return;
    }
    Array_EnsureSlot(array, &args[2], self, index);
}

// ---- two-level element access ----

void F_ArrayGet2D(RValue* result, ZBObjectBase* self, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(1);
    RValue* outer = Dereference(&args[0]);
    if (argc != 3 || !IsArray(outer)) {
        if (IsArray(outer)) {
            Error_ReportRuntime("array_get_2D :: takes 3 arguments");
        } else {
            Error_ReportRuntime("array_get_2D :: argument 0 is not an array");
        }
        return;
    }
    const int32_t i = Arg_GetInt32(args, 1);
    const int32_t j = Arg_GetInt32(args, 2);
    ArrayRange_Clear();
    TempValue entry;
    {
        ScopedAssign asOwner(g_ArrayOwner, outer->arr->owner);
        // Fetches the row as a value, not as a slot address as the writing forms do, because
        // nothing is stored through it.
        Array_GetElement(&entry.v, outer, self, i, false, false);
    }
    RValue* inner = Dereference(&entry.v);
    if (IsArray(inner)) {
        Array_GetElement(result, inner, self, j, false, false);
    } else {
        Error_ReportRuntime("array_get_2D :: first referenced entry is not an array");
    }
    // One test serves both fetches, so the index reported may be i or j.
    if (ArrayRange_Test()) ReportRange("array_get_2d :: variable Index [%d] out of range [%d]");
}

void F_ArraySet2D(RValue* result, ZBObjectBase* self, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(1);
    static const Set2DNames names = {"array_set_2d :: takes 4 arguments", "array_set_2d :: argument 0 is not an array",
                                     "array_set_2D :: first referenced entry is not an array",
                                     "array_set_2d :: variable Index [%d] out of range [%d]"};
    ArraySet2D(result, self, argc, args, Set2DForm::Plain, names);
}

void F_ArraySet2DPre(RValue* result, ZBObjectBase* self, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(1);
    static const Set2DNames names = {"array_set_2d_pre :: takes 4 arguments",
                                     "array_set_2d_pre :: argument 0 is not an array",
                                     "array_set_2D_pre :: first referenced entry is not an array",
                                     "array_set_2d_pre :: variable Index [%d] out of range [%d]"};
    ArraySet2D(result, self, argc, args, Set2DForm::Pre, names);
}

void F_ArraySet2DPost(RValue* result, ZBObjectBase* self, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(1);
    static const Set2DNames names = {"array_set_2d_post :: takes 4 arguments",
                                     "array_set_2d_post :: argument 0 is not an array",
                                     "array_set_2D_post :: first referenced entry is not an array",
                                     "array_set_2d_post :: variable Index [%d] out of range [%d]"};
    ArraySet2D(result, self, argc, args, Set2DForm::Post, names);
}

// ---- ends, resizing and the owner ----

void F_ArrayFirst(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(1);
    ArrayData* array = Arg_GetArray(args, 0, false);
    // An empty array leaves result untouched and raises no error.
    if (array == nullptr || array->length <= 0) return;
    SetCopy(result, &array->elements[0]);
}

void F_ArrayLast(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(1);
    ArrayData* array = Arg_GetArray(args, 0, false);
    if (array == nullptr || array->length <= 0) return;
    SetCopy(result, &array->elements[array->length - 1]);
}

void F_ArrayResize(RValue*, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(2);
    // The last argument is true here and false in the two readers above, since this built-in
    // changes the array.
    ArrayData* array = Arg_GetArray(args, 0, true);
    if (array == nullptr) return;
    Array_Resize(array, Arg_GetInt32(args, 1));
}

void F_ArraySetOwner(RValue*, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(1);
    // The number is kept as a pointer-sized identity and is not followed here. It stays in force
    // for later calls: Array_NewResult stamps it on new arrays, and the two-level built-ins
    // replace it only during their outer fetch.
    g_ArrayOwner = reinterpret_cast<ZBObjectBase*>(static_cast<intptr_t>(Arg_GetInt64(args, 0)));
}
