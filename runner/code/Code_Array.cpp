#include "runner/code/Code_Array.h"

#include <string.h>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Value.h"

bool g_ArrayCopyOnWrite = false;
ZBObjectBase* g_ArrayOwner = nullptr;
ZBObjectBase* g_VariableContainer = nullptr;
ZBObjectBase* g_ElementContainer = nullptr;
ArrayRangeState g_ArrayRange = {false, 0, 0};

namespace {

const char* const kImmutableText = "Unable to write to immutable array";
const char* const kOutOfBoundsFormat = "index out of bounds request %d maximum size is %d";

// A counted copy of a value, released on every exit.
struct ValueHold {
    RValue value;
    explicit ValueHold(const RValue* source) { Value_CopyInto(&value, source); }
    ~ValueHold() { Value_Free(&value); }
    ValueHold(const ValueHold&) = delete;
    ValueHold& operator=(const ValueHold&) = delete;
};

bool IsArray(const RValue* v) { return Value_Kind(v) == VALUE_ARRAY; }

// An object value (whole kind word 6) holding a property accessor object.
bool IsAccessorObject(const RValue* v) {
    return v->kind == VALUE_OBJECT && v->obj != nullptr && v->obj->kind == OBJECT_KIND_ACCESSOR;
}

// The barrier container of writes made while compiled code assigns into an
// object: the object on top of the root stack, else the global object.
ZBObjectBase* TopContainer() {
    ZBObjectBase* top = RootStack_Top();
    return top != nullptr ? top : g_GlobalObject;
}

void StampOwner(ArrayData* array) {
    if (array->owner == nullptr) array->owner = g_ArrayOwner;
}

// With copy-on-write on, a write under an owner other than the array's own
// must not be seen through the other values that share the record.
bool MustCopyBeforeWrite(const ArrayData* array) {
    return g_ArrayCopyOnWrite && array->owner != g_ArrayOwner && array->refCount != 1;
}

// Releases value's contents and makes it hold a new empty array; the barrier
// tells the collector that container now reaches the new holder.
void BecomeNewArray(RValue* value, ZBObjectBase* container) {
    Value_Free(value);
    value->kind = VALUE_ARRAY;
    value->arr = Array_Create();
    GC_WriteBarrier(container, value->arr->holder);
}

// Replaces the shared record in value by a private copy owned by the current
// array owner.
void CopyForWrite(RValue* value, ZBObjectBase* container) {
    value->arr = Array_CopyRange(value->arr, g_ArrayOwner, 0, kArrayWholeLength);
    GC_WriteBarrier(container, value->arr->holder);
}

// Grows array to newLength elements (more than it has); the new elements are
// the real 0. On an allocation failure (already reported by the allocator) the
// array is left as it was and false is given.
bool GrowTo(ArrayData* array, int64_t newLength) {
    size_t bytes = static_cast<size_t>(newLength) * sizeof(RValue);
    void* grown = Memory_Realloc(array->elements, bytes, __FILE__, __LINE__);
    if (grown == nullptr) return false;
    array->elements = static_cast<RValue*>(grown);
    // The allocator may hand back slack beyond the old length uncleared.
    memset(array->elements + array->length, 0, static_cast<size_t>(newLength - array->length) * sizeof(RValue));
    array->length = static_cast<int32_t>(newLength);
    return true;
}

// Makes element index exist for a write, reporting an index the array can
// never reach. False when the element is not there to write.
bool GrowForWrite(ArrayData* array, int32_t index) {
    if (index < array->length) return true;
    if (index >= kArrayMaxLength) {
        Error_ReportRuntime(kOutOfBoundsFormat, index, kArrayMaxLength);
        return false;
    }
    return GrowTo(array, static_cast<int64_t>(index) + 1);
}

// As GrowForWrite; a source that was an element of the array moves along with
// the storage to the same element of the new block.
bool GrowMovingSource(ArrayData* array, int32_t index, RValue** source) {
    if (index < array->length) return true;
    RValue* oldElements = array->elements;
    bool inside = *source >= oldElements && *source < oldElements + array->length;
    ptrdiff_t offset = inside ? *source - oldElements : 0;
    if (!GrowForWrite(array, index)) return false;
    if (inside) *source = array->elements + offset;
    return true;
}

// Assigns source into element index (0 <= index < length) with the holder on
// the root stack, so the barrier sees the holder as the container.
void WriteElement(ArrayData* array, RValue* source, ZBObjectBase* self, int32_t index) {
    RootHold hold(array->holder);
    Accessor_SetValue(&array->elements[index], source, self, index);
}

// Writes source into element index, growing the array to reach it. Writing to
// an immutable array is reported; a negative index only sets the out-of-range
// state.
void StoreElement(ArrayData* array, RValue* source, ZBObjectBase* self, int32_t index) {
    if ((array->flags & ARRAY_FLAG_IMMUTABLE) != 0) Error_ReportRuntime("%s", kImmutableText);
    if (index < 0) {
        ArrayRange_Set(index, array->length);
        return;
    }
    if (!GrowMovingSource(array, index, &source)) return;
    WriteElement(array, source, self, index);
}

void SetRealZero(RValue* result) {
    Value_Free(result);
    result->flags = 0;
    Value_InitReal(result, 0.0);
}

}  // namespace

// ---- holder ----

GCArrayThing::GCArrayThing() : ZBObjectBase(0, VALUE_UNSET) {
    data = static_cast<ArrayData*>(Memory_Alloc(sizeof(ArrayData), __FILE__, __LINE__, true));
    GC_RegisterObject(this);
    kind = OBJECT_KIND_ARRAY_HOLDER;
    data->holder = this;
}

GCArrayThing::~GCArrayThing() {
    if (data == nullptr) return;
    for (int32_t i = 0; i < data->length; ++i) {
        Value_Free(&data->elements[i]);
        data->elements[i].kind = VALUE_UNDEFINED;
    }
    Memory_Free(data->elements);
    Memory_Free(data);
    data = nullptr;
}

void GCArrayThing::Free(bool keepSmallMap) {
    ReleaseVars(keepSmallMap, nullptr);
    delete this;
}

void GCArrayThing::FreeToList(bool keepSmallMap, DecrefList* list) {
    ReleaseVars(keepSmallMap, list);
    if (list == nullptr) {
        delete this;
        return;
    }
    // The element block stays until the holder is deleted, after the main
    // thread has released the pending elements in place.
    for (int32_t i = 0; i < data->length; ++i) {
        RValue* element = &data->elements[i];
        uint32_t kind = Value_Kind(element);
        if (kind == VALUE_STRING || kind == VALUE_ARRAY) {
            DecrefList_AddPending(list, element, false);
        } else {
            Value_Free(element);
            element->kind = VALUE_UNDEFINED;
        }
    }
    data->length = 0;
    DecrefList_AddHolder(list, this);
}

// ---- creating and copying ----

ArrayData* Array_Create() {
    GCArrayThing* holder = new GCArrayThing();
    ArrayData* array = holder->data;
    if (g_ArrayCopyOnWrite) array->refCount = 1;
    return array;
}

ArrayData* Array_CopyRange(ArrayData* source, ZBObjectBase* owner, int32_t start, int32_t count) {
    if (start < 0) start = 0;
    if (start > source->length) start = source->length;
    int32_t available = source->length - start;
    if (count == kArrayWholeLength || count > available) count = available;
    if (count < 0) count = 0;

    ArrayData* copy = Array_Create();
    copy->owner = owner;
    RootHold hold(copy->holder);
    if (count > 0 && GrowTo(copy, count)) {
        for (int32_t i = 0; i < count; ++i) Value_CopyInto(&copy->elements[i], &source->elements[start + i]);
    }
    if (g_ArrayCopyOnWrite) {
        copy->refCount = 1;
        --source->refCount;
    }
    return copy;
}

// ---- writing ----

void Array_ResetToEmpty(RValue* value, ZBObjectBase* container) {
    Value_Free(value);
    value->flags = 0;
    value->bits = 0;
    value->kind = VALUE_ARRAY;
    value->arr = Array_Create();
    value->arr->owner = g_ArrayOwner;
    GC_WriteBarrier(container, value->arr->holder);
}

RValue* Array_PrepareForWrite(RValue* value, int32_t index) {
    if (!IsArray(value) || value->arr == nullptr) {
        Array_ResetToEmpty(value, TopContainer());
    } else if (MustCopyBeforeWrite(value->arr)) {
        CopyForWrite(value, TopContainer());
    }
    ArrayData* array = value->arr;
    if ((array->flags & ARRAY_FLAG_IMMUTABLE) != 0) Error_ReportRuntime("%s", kImmutableText);
    if (index < 0) {
        ArrayRange_Set(index, array->length);
        return nullptr;
    }
    if (!GrowForWrite(array, index)) return nullptr;
    return &array->elements[index];
}

void Value_SetArrayElement(RValue* target, RValue* source, ZBObjectBase* self, int32_t index) {
    if ((!IsArray(target) && index == kIndexWholeValue) || IsAccessorObject(target)) {
        Accessor_SetValue(target, source, self, index);
        return;
    }
    if (IsArray(target) && index == kIndexWholeValue) {
        Value_Assign(target, source);
        return;
    }
    // Writing a value into an element of itself: the value is taken as it was
    // before the write turned it into an array.
    if (source == target) {
        ValueHold held(source);
        Value_SetArrayElement(target, &held.value, self, index);
        return;
    }
    if (!IsArray(target) || target->arr == nullptr) {
        BecomeNewArray(target, TopContainer());
    } else if (MustCopyBeforeWrite(target->arr)) {
        CopyForWrite(target, TopContainer());
    }
    ArrayData* array = target->arr;
    StampOwner(array);
    StoreElement(array, source, self, index);
}

void Array_EnsureSlot(RValue* arrayValue, RValue* source, ZBObjectBase* self, int32_t index) {
    if (!IsArray(arrayValue) || arrayValue->arr == nullptr) return;
    StoreElement(arrayValue->arr, source, self, index);
}

// ---- reading ----

RValue* Value_ArrayElementForRead(RValue* value, int32_t index) {
    if (!IsArray(value) || value->arr == nullptr) {
        Error_ReportRuntime("trying to index variable that is not an array");
        return value;
    }
    ArrayData* array = value->arr;
    StampOwner(array);
    if (index >= 0 && index < array->length) return &array->elements[index];
    Error_ReportRuntime(kOutOfBoundsFormat, index, array->length);
    return nullptr;
}

RValue* Value_ArrayElementOrNull(RValue* value, int32_t index) {
    uint32_t kind = Value_Kind(value);
    if (kind == VALUE_ARRAY) {
        ArrayData* array = value->arr;
        if (array == nullptr || index < 0 || index >= array->length) return nullptr;
        return &array->elements[index];
    }
    if (kind == VALUE_UNSET) Error_ReportRuntime("ARRAY argument is unset");
    return nullptr;
}

namespace {

// Array_GetElement with the whole-value index.
bool GetWholeValue(RValue* result, RValue* value, ZBObjectBase* self, int32_t index) {
    if (IsAccessorObject(value)) {
        Accessor_GetValue(result, value, self, index);
        return true;
    }
    if (g_ArrayCopyOnWrite && value->kind == VALUE_ARRAY && value->arr != nullptr) StampOwner(value->arr);
    if (result != value) {
        Value_Free(result);
        Value_Copy(result, value);
    }
    return true;
}

// Hands out element index in write mode: the element becomes an array when it
// is none, so that a further index can be written into it.
void HandOutSlot(RValue* result, ArrayData* array, int32_t index) {
    RValue* element = &array->elements[index];
    if (!IsArray(element)) BecomeNewArray(element, array->holder);
    Value_Free(result);
    result->flags = 0;
    result->kind = VALUE_PTR;
    result->ptr = element;
    g_ElementContainer = array->holder;
}

}  // namespace

ArrayData* Array_ReachElement(RValue* arrayValue, int32_t index) {
    if (!IsArray(arrayValue) || arrayValue->arr == nullptr) return nullptr;
    ArrayData* array = arrayValue->arr;
    StampOwner(array);
    if (index < 0) {
        ArrayRange_Set(index, array->length);
        return nullptr;
    }
    if (!GrowForWrite(array, index)) return nullptr;
    RValue* element = &array->elements[index];
    if (!IsArray(element)) BecomeNewArray(element, array->holder);
    return array;
}

bool Array_GetElement(RValue* result, RValue* value, ZBObjectBase* self, int32_t index, bool writeMode, bool grow) {
    if (index == kIndexWholeValue) return GetWholeValue(result, value, self, index);
    if (!IsArray(value)) {
        if (!writeMode) {
            if (!IsAccessorObject(value)) Error_ReportRuntime("trying to index a variable which is not an array");
            Accessor_GetValue(result, value, self, index);
            return true;
        }
        BecomeNewArray(value, Array_VariableContainer());
    }
    ArrayData* array = value->arr;
    if (array != nullptr) StampOwner(array);
    if (index >= 0 && array != nullptr) {
        if (writeMode && grow) {
            if (g_ArrayCopyOnWrite && array->owner != g_ArrayOwner) {
                CopyForWrite(value, Array_VariableContainer());
                array = value->arr;
            }
            if (index >= array->length && index < kArrayMaxLength) GrowTo(array, static_cast<int64_t>(index) + 1);
        }
        if (index < array->length) {
            if (writeMode) {
                HandOutSlot(result, array, index);
            } else {
                Accessor_GetValue(result, &array->elements[index], self, index);
                g_ElementContainer = nullptr;
            }
            return true;
        }
    }
    ArrayRange_Set(index, array != nullptr ? array->length : 0);
    SetRealZero(result);
    return false;
}
