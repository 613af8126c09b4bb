// Array built-ins that change the shape or order of arrays (push, pop, shift,
// insert, delete, copy, sort, shuffle, reverse, unique) and those that combine
// or compare arrays (union, intersection, concat, equals).
//
// Sameness for unique, union and intersection is equality of Value_Hash keys
// and nothing more: a real and a bool holding 1 are the same, the real 1 and
// the int32 1 are not, two strings are the same when their CRC-32s are.
#include <math.h>
#include <string.h>

#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "runner/base/Scoped.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Operators.h"
#include "runner/code/Code_Value.h"
#include "runner/function/Function_Array.h"
#include "runner/function/Function_ArrayCall.h"
#include "runner/run/Random.h"

namespace {

void SetReal(RValue* result, double d) {
    Value_Free(result);
    result->flags = 0;
    Value_InitReal(result, d);
}

// Exchanges two elements as they are (references move with them).
inline void Swap(RValue* a, RValue* b) {
    RValue t = *a;
    *a = *b;
    *b = t;
}

// Fills a new array that only this call holds with counted copies of the
// values, in order.
void FillNew(ArrayData* out, const std::vector<const RValue*>& values) {
    Array_Resize(out, static_cast<int32_t>(values.size()));
    if (out->length != static_cast<int32_t>(values.size())) return;
    RootHold hold(out->holder);
    // The last element first, as the array would have grown.
    for (size_t i = values.size(); i-- > 0;) Value_Copy(&out->elements[i], values[i]);
}

// ---- sorting ----
//
// A quicksort that only ever exchanges elements, so the block is a permutation
// of what it was at every moment (an error raised by a comparison leaves every
// element in the array exactly once), and whose scans are bounded by the
// range, so a comparator that is not consistent (mixed kinds, a script
// function) changes the order it produces but never reads outside the block.

// Ranges this short are finished by insertion.
constexpr int32_t kSortInsertionLimit = 16;

template <typename Compare>
void InsertionSort(RValue* a, int32_t lo, int32_t hi, Compare& compare) {
    for (int32_t i = lo + 1; i <= hi; ++i) {
        for (int32_t j = i; j > lo && compare(&a[j], &a[j - 1]) < 0; --j) Swap(&a[j], &a[j - 1]);
    }
}

template <typename Compare>
void SiftDown(RValue* a, int32_t lo, int32_t root, int32_t count, Compare& compare) {
    for (;;) {
        int32_t child = 2 * root + 1;
        if (child >= count) return;
        if (child + 1 < count && compare(&a[lo + child], &a[lo + child + 1]) < 0) ++child;
        if (compare(&a[lo + root], &a[lo + child]) >= 0) return;
        Swap(&a[lo + root], &a[lo + child]);
        root = child;
    }
}

// The fallback when partitions keep coming out lopsided.
template <typename Compare>
void HeapSort(RValue* a, int32_t lo, int32_t hi, Compare& compare) {
    int32_t count = hi - lo + 1;
    for (int32_t i = count / 2 - 1; i >= 0; --i) SiftDown(a, lo, i, count, compare);
    for (int32_t end = count - 1; end > 0; --end) {
        Swap(&a[lo], &a[lo + end]);
        SiftDown(a, lo, 0, end, compare);
    }
}

template <typename Compare>
void QuickSort(RValue* a, int32_t lo, int32_t hi, int depth, Compare& compare) {
    while (hi - lo + 1 > kSortInsertionLimit) {
        if (depth-- == 0) {
            HeapSort(a, lo, hi, compare);
            return;
        }
        // Median of three to a[lo], the pivot, which stays there until the end.
        int32_t mid = lo + (hi - lo) / 2;
        if (compare(&a[mid], &a[lo]) < 0) Swap(&a[mid], &a[lo]);
        if (compare(&a[hi], &a[mid]) < 0) {
            Swap(&a[hi], &a[mid]);
            if (compare(&a[mid], &a[lo]) < 0) Swap(&a[mid], &a[lo]);
        }
        Swap(&a[lo], &a[mid]);
        int32_t i = lo + 1;
        int32_t j = hi;
        for (;;) {
            while (i <= j && compare(&a[i], &a[lo]) < 0) ++i;
            while (i <= j && compare(&a[lo], &a[j]) < 0) --j;
            if (i >= j) break;
            Swap(&a[i], &a[j]);
            ++i;
            --j;
        }
        if (j < lo) j = lo;
        Swap(&a[lo], &a[j]);
        // The smaller side by recursion, the larger by the loop.
        if (j - lo < hi - j) {
            QuickSort(a, lo, j - 1, depth, compare);
            lo = j + 1;
        } else {
            QuickSort(a, j + 1, hi, depth, compare);
            hi = j - 1;
        }
    }
    if (hi > lo) InsertionSort(a, lo, hi, compare);
}

template <typename Compare>
void SortValues(RValue* a, int32_t n, Compare& compare) {
    if (n < 2) return;
    int depth = 2;
    for (int32_t m = n; m > 1; m >>= 1) depth += 2;
    QuickSort(a, 0, n - 1, depth, compare);
}

struct AscendingOrder {
    int operator()(const RValue* a, const RValue* b) const { return Array_CompareAscending(a, b); }
};
struct DescendingOrder {
    int operator()(const RValue* a, const RValue* b) const { return Array_CompareDescending(a, b); }
};

// The order a script function gives: called with counted copies of the two
// elements, its answer read as an integer.
struct MethodOrder {
    Callback* callback;
    int operator()(const RValue* a, const RValue* b) const {
        RValue call[2];
        Value_CopyInto(&call[0], a);
        Value_CopyInto(&call[1], b);
        struct Release {
            RValue* v;
            ~Release() {
                Value_Free(&v[0]);
                Value_Free(&v[1]);
            }
        } release{call};
        TempValue answer;
        Callback_Call(callback, &answer.v, 2, call);
        return Value_ToInt32(&answer.v);
    }
};

// Counted copies of an array's elements, released unless handed back.
struct Snapshot {
    std::vector<RValue> values;
    explicit Snapshot(const ArrayData* array) : values(static_cast<size_t>(array->length)) {
        for (int32_t i = 0; i < array->length; ++i) Value_CopyInto(&values[i], &array->elements[i]);
    }
    ~Snapshot() {
        for (RValue& v : values) Value_Free(&v);
    }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;
};

// Sorting with a script function: the function may change the array while it
// runs, so the sort works on counted copies of the elements and writes the
// sorted values back over the elements the array still has afterwards.
void SortWithMethod(ArrayData* array, Callback* callback) {
    Snapshot snapshot(array);
    MethodOrder order{callback};
    SortValues(snapshot.values.data(), static_cast<int32_t>(snapshot.values.size()), order);
    const int32_t n = std::min(array->length, static_cast<int32_t>(snapshot.values.size()));
    for (int32_t i = 0; i < n; ++i) {
        Value_Free(&array->elements[i]);
        array->elements[i] = snapshot.values[i];
        snapshot.values[i].kind = VALUE_UNDEFINED;
    }
}

// The set of Value_Hash keys seen by one call.
using KeySet = std::unordered_set<uint64_t>;

}  // namespace

int Array_CompareAscending(const RValue* a, const RValue* b) { return Value_Compare(a, b, g_RuntimeEpsilon, false); }
int Array_CompareDescending(const RValue* a, const RValue* b) { return -Value_Compare(a, b, g_RuntimeEpsilon, false); }

// ---- the ends ----

void F_ArrayPush(RValue*, ZBObjectBase* self, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(1);
    ArrayData* array = Arg_GetArray(args, 0, true);
    if (array == nullptr) return;
    const int32_t length = array->length;
    ScopedAssign asOwner(g_ArrayOwner, array->owner);
    for (int v = argc - 2; v >= 0; --v) Value_SetArrayElement(&args[0], &args[v + 1], self, length + v);
}

void F_ArrayPop(RValue* result, ZBObjectBase* self, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(1);
    ArrayData* array = Arg_GetArray(args, 0, true);
    if (array == nullptr || array->length <= 0) return;
    Array_GetElement(result, &args[0], self, array->length - 1, false, false);
    Array_Resize(array, array->length - 1);
}

void F_ArrayShift(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(1);
    ArrayData* array = Arg_GetArray(args, 0, true);
    if (array == nullptr || array->length <= 0) return;
    const int32_t length = array->length;
    RValue* e = array->elements;
    Value_Free(result);
    Value_Copy(result, &e[0]);
    Value_Free(&e[0]);
    memmove(&e[0], &e[1], static_cast<size_t>(length - 1) * sizeof(RValue));
    memset(&e[length - 1], 0, sizeof(RValue));
    Array_Resize(array, length - 1);
}

// ---- the middle ----

void F_ArrayInsert(RValue*, ZBObjectBase* self, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(1);
    ArrayData* array = Arg_GetArray(args, 0, true);
    if (array == nullptr) return;
    if (argc < 3) {
        Error_ReportRuntime("array_insert :: takes at least 3 arguments.");
        return;
    }
    const int32_t length = array->length;
    int32_t index = Arg_GetInt32(args, 1);
    if (index < -length) index = -length;
    if (index < 0) index += length;
    const int32_t k = argc - 2;
    if (static_cast<int64_t>(length) + k > kArrayMaxLength) {
        Error_ReportRuntime("index out of bounds request %d maximum size is %d", length + k, kArrayMaxLength);
        return;
    }
    Array_Resize(array, length + k);
    if (array->length != length + k) return;
    if (index < length) {
        RValue* e = array->elements;
        memmove(&e[index + k], &e[index], static_cast<size_t>(length - index) * sizeof(RValue));
        memset(&e[index], 0, static_cast<size_t>(k) * sizeof(RValue));
    }
    ScopedAssign asOwner(g_ArrayOwner, array->owner);
    for (int32_t v = k - 1; v >= 0; --v) {
        int64_t at = static_cast<int64_t>(index) + v;
        Value_SetArrayElement(&args[0], &args[v + 2], self, at > INT32_MAX ? INT32_MAX : static_cast<int32_t>(at));
    }
}

void F_ArrayDelete(RValue*, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(1);
    ArrayData* array = Arg_GetArray(args, 0, true);
    if (array == nullptr) return;
    if (argc < 3) {
        Error_ReportRuntime("array_delete :: takes 3 arguments.");
        return;
    }
    const double index = Arg_GetReal(args, 1);
    const double number = Arg_GetReal(args, 2);
    const int32_t length = array->length;
    IndexRange range = IndexRange_Resolve(length, index, number);
    const int32_t n = range.count;
    if (n <= 0) return;
    const int32_t first = range.Lowest();
    RValue* e = array->elements;
    for (int32_t i = first; i < first + n; ++i) {
        Value_Free(&e[i]);
        Value_InitUndefined(&e[i]);
    }
    memmove(&e[first], &e[first + n], static_cast<size_t>(length - first - n) * sizeof(RValue));
    memset(&e[length - n], 0, static_cast<size_t>(n) * sizeof(RValue));
    Array_Resize(array, length - n);
}

void F_ArrayCopy(RValue*, ZBObjectBase* self, ZBObjectBase*, int argc, RValue* args) {
    if (argc != 5) {
        Error_ReportRuntime("array_copy :: takes 5 arguments");
        return;
    }
    ArrayData* destination = Arg_GetArray(args, 0, true);
    ArrayData* source = Arg_GetArray(args, 2, false);
    if (destination == nullptr || source == nullptr) return;
    IndexRange range = IndexRange_Resolve(source->length, Arg_GetReal(args, 3), Arg_GetReal(args, 4));
    if (range.count == 0) return;
    double d = Arg_GetReal(args, 1);
    if (d < 0) d += destination->length;
    if (!(d >= 0)) d = 0;
    // The last visited element first; each element is read as it is written,
    // so a copy within one array sees the writes made before it.
    for (int32_t m = range.count - 1; m >= 0; --m) {
        int32_t from = range.start + range.step * m;
        if (from < 0 || from >= source->length) continue;
        double to = trunc(d + m);
        int32_t at = to >= static_cast<double>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(to);
        Array_EnsureSlot(&args[0], &source->elements[from], self, at);
    }
}

// ---- ordering ----

void F_ArraySort(RValue*, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(2);
    ArrayData* array = Arg_GetArray(args, 0, true);
    if (array == nullptr) return;
    if (args[1].kind == VALUE_BOOL) {
        if (Arg_GetBool(args, 1)) {
            AscendingOrder order;
            SortValues(array->elements, array->length, order);
        } else {
            DescendingOrder order;
            SortValues(array->elements, array->length, order);
        }
        return;
    }
    Callback callback;
    if (!Callback_Read(&callback, args, 1, self, other)) return;
    SortWithMethod(array, &callback);
}

void F_ArrayShuffle(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(1);
    ArrayData* array = Arg_GetArray(args, 0, false);
    if (array == nullptr) return;
    IndexRange range = IndexRange_FromArgs(array->length, argc, args, 1);
    const int32_t n = range.count;
    Value_Free(result);
    ArrayData* out = Array_CopyRange(array, g_ArrayOwner, n > 0 ? range.Lowest() : 0, n);
    // The copy takes the share of the caller's value; this call held none.
    if (g_ArrayCopyOnWrite) ++array->refCount;
    result->flags = 0;
    result->kind = VALUE_ARRAY;
    result->arr = out;
    GC_WriteBarrier(RootStack_Top(), out->holder);
    for (int64_t r = 0; r < 8 * static_cast<int64_t>(n); ++r) {
        int32_t i = static_cast<int32_t>(Random_IRandom(n));
        int32_t j = static_cast<int32_t>(Random_IRandom(n));
        Swap(&out->elements[i], &out->elements[j]);
    }
}

void F_ArrayShuffleExt(RValue*, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(1);
    ArrayData* array = Arg_GetArray(args, 0, true);
    if (array == nullptr) return;
    IndexRange range = IndexRange_FromArgs(array->length, argc, args, 1);
    const int32_t n = range.count;
    const int32_t first = range.Lowest();
    for (int64_t r = 0; r < 8 * static_cast<int64_t>(n); ++r) {
        int32_t i = static_cast<int32_t>(Random_IRandom(n));
        int32_t j = static_cast<int32_t>(Random_IRandom(n));
        Swap(&array->elements[first + j], &array->elements[first + i]);
    }
}

void F_ArrayReverse(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(1);
    ArrayData* out = Array_NewResult(result);
    ArrayData* array = Arg_GetArray(args, 0, false);
    if (array == nullptr) return;
    IndexRange range = IndexRange_FromArgs(array->length, argc, args, 1);
    std::vector<const RValue*> values(static_cast<size_t>(range.count));
    for (int32_t k = 0; k < range.count; ++k) {
        values[static_cast<size_t>(range.count - 1 - k)] = &array->elements[range.start + range.step * k];
    }
    FillNew(out, values);
}

void F_ArrayReverseExt(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(1);
    SetReal(result, 0);
    ArrayData* array = Arg_GetArray(args, 0, true);
    if (array == nullptr) return;
    IndexRange range = IndexRange_FromArgs(array->length, argc, args, 1);
    const int32_t n = range.count;
    for (int32_t k = 0; k < n / 2; ++k) {
        Swap(&array->elements[range.start + range.step * k], &array->elements[range.start + range.step * (n - 1 - k)]);
    }
    SetReal(result, n);
}

// ---- duplicates and sets ----

void F_ArrayUnique(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(1);
    ArrayData* out = Array_NewResult(result);
    ArrayData* array = Arg_GetArray(args, 0, false);
    if (array == nullptr) return;
    IndexRange range = IndexRange_FromArgs(array->length, argc, args, 1);
    KeySet seen;
    std::vector<const RValue*> kept;
    for (int32_t k = 0; k < range.count; ++k) {
        const RValue* element = &array->elements[range.start + range.step * k];
        if (seen.insert(Value_Hash(element)).second) kept.push_back(element);
    }
    FillNew(out, kept);
}

void F_ArrayUniqueExt(RValue* result, ZBObjectBase* self, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(1);
    SetReal(result, 0);
    ArrayData* array = Arg_GetArray(args, 0, true);
    if (array == nullptr) return;
    IndexRange range = IndexRange_FromArgs(array->length, argc, args, 1);
    KeySet seen;
    // Counted copies: writing the first kept values may overwrite later ones.
    struct Kept {
        std::vector<RValue> values;
        ~Kept() {
            for (RValue& v : values) Value_Free(&v);
        }
    } kept;
    for (int32_t k = 0; k < range.count; ++k) {
        const RValue* element = &array->elements[range.start + range.step * k];
        if (!seen.insert(Value_Hash(element)).second) continue;
        kept.values.emplace_back();
        Value_CopyInto(&kept.values.back(), element);
    }
    int32_t at = range.start;
    for (RValue& v : kept.values) {
        Array_EnsureSlot(&args[0], &v, self, at);
        at += range.step;
    }
    SetReal(result, static_cast<double>(kept.values.size()));
}

void F_ArrayUnion(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    if (argc < 2) {
        Error_ReportRuntime("array_union :: needs at least 2 arguments to operate on");
        return;
    }
    ArrayData* out = Array_NewResult(result);
    KeySet seen;
    std::vector<const RValue*> kept;
    for (int i = 0; i < argc; ++i) {
        ArrayData* array = Arg_GetArray(args, i, false);
        if (array == nullptr) return;
        for (int32_t k = 0; k < array->length; ++k) {
            if (seen.insert(Value_Hash(&array->elements[k])).second) kept.push_back(&array->elements[k]);
        }
    }
    FillNew(out, kept);
}

void F_ArrayIntersection(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    if (argc < 2) {
        Error_ReportRuntime("array_intersection :: needs at least 2 arguments to operate on");
        return;
    }
    ArrayData* out = Array_NewResult(result);
    // Per key the last argument (from 1 on) that held it while every earlier
    // one did too; -1 once the key has been taken into the result.
    std::unordered_map<uint64_t, int32_t> counts;
    for (int i = 1; i < argc; ++i) {
        ArrayData* array = Arg_GetArray(args, i, false);
        if (array == nullptr) return;
        for (int32_t k = 0; k < array->length; ++k) {
            int32_t& count = counts[Value_Hash(&array->elements[k])];
            if (i == 1 || count == i - 1) count = i;
        }
    }
    ArrayData* first = Arg_GetArray(args, 0, false);
    if (first == nullptr) return;
    std::vector<const RValue*> kept;
    for (int32_t k = 0; k < first->length; ++k) {
        auto found = counts.find(Value_Hash(&first->elements[k]));
        if (found == counts.end() || found->second != argc - 1) continue;
        kept.push_back(&first->elements[k]);
        found->second = -1;
    }
    FillNew(out, kept);
}

void F_ArrayConcat(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    if (argc < 2) {
        Error_ReportRuntime("array_concat :: needs at least 2 arguments to operate on");
        return;
    }
    ArrayData* out = Array_NewResult(result);
    std::vector<const RValue*> all;
    int64_t total = 0;
    for (int i = 0; i < argc; ++i) {
        ArrayData* array = Arg_GetArray(args, i, false);
        if (array == nullptr) return;
        total += array->length;
    }
    if (total > kArrayMaxLength) {
        Error_ReportRuntime("index out of bounds request %lld maximum size is %d", static_cast<long long>(total),
                            kArrayMaxLength);
        return;
    }
    all.reserve(static_cast<size_t>(total));
    for (int i = 0; i < argc; ++i) {
        const ArrayData* array = args[i].arr;
        for (int32_t k = 0; k < array->length; ++k) all.push_back(&array->elements[k]);
    }
    FillNew(out, all);
}

void F_ArrayEquals(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_Free(result);
    Value_InitBool(result, 0);
    result->flags = 0;
    if (argc != 2) {
        Error_ReportRuntime("array_equals :: takes 2 arguments");
        return;
    }
    ArrayData* a = Arg_GetArray(args, 0, false);
    ArrayData* b = Arg_GetArray(args, 1, false);
    if (a == nullptr || b == nullptr) return;
    if (Value_ArraysEqualDeep(a, b) == 0) Value_InitBool(result, 1);
}
