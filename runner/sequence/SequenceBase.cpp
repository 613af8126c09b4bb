/*
 * Gives the sequence objects their change stamps and their release, and holds the helpers that the
 * accessors share for indexes, object lists, texts and colours. Construction and Touch both draw
 * from one global counter, so a stamp taken later is larger, and IsNewerThan compares such a stamp
 * after letting the object refresh itself. The accessor helpers write into a caller's RValue and
 * free what it held before they store the new value. The list getter builds on the whole-array
 * helper and the single-object helper.
 */
#include "runner/sequence/SequenceBase.h"

#include <string.h>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_ObjectConversions.h"
#include "runner/code/Code_Text.h"
#include "runner/code/Code_Value.h"

int32_t g_SequenceChangeCounter = 0;

CSequenceBaseClass::CSequenceBaseClass() : ZBObjectBase(0, VALUE_UNSET) {
    GC_RegisterObject(this);
    changeStamp = g_SequenceChangeCounter;
    validationStamp = g_SequenceChangeCounter;
    ++g_SequenceChangeCounter;
    kind = 0;
}

void CSequenceBaseClass::Free(bool keepSmallMap) {
    ClearWeakRefs();
    ReleaseVars(keepSmallMap, nullptr);
    delete this;
}

void CSequenceBaseClass::FreeToList(bool keepSmallMap, DecrefList* list) {
    ReleaseVars(keepSmallMap, list);
    delete this;
}

// Refresh runs at most once per counter value: with validationStamp 7 and the counter at 9 the
// first call refreshes and stores 9, and later calls skip it until something is created or
// touched.
bool CSequenceBaseClass::IsNewerThan(int32_t stamp) {
    if (validationStamp < g_SequenceChangeCounter) {
        Refresh();
        validationStamp = g_SequenceChangeCounter;
    }
    return stamp < changeStamp;
}

// The post-increment matters: with the counter at 9 the object takes 9 and the counter becomes 10,
// so an object validated at 9 counts as stale and refreshes on its next query.
void CSequenceBaseClass::Touch() { changeStamp = g_SequenceChangeCounter++; }

ZBObjectBase* Sequence_ObjectOfKind(const RValue* value, int32_t kind) {
    if (Value_Kind(value) != VALUE_OBJECT || value->obj == nullptr) return nullptr;
    return value->obj->kind == kind ? value->obj : nullptr;
}

int64_t SeqAccessor_Index(const RValue* indexValue) { return Value_ToInt64(indexValue); }

bool SeqAccessor_HasIndex(const RValue* indexValue) { return SeqAccessor_Index(indexValue) != kIndexWholeValue; }

bool SeqAccessor_NoIndex(const RValue* indexValue) {
    if (!SeqAccessor_HasIndex(indexValue)) return true;
    Error_ReportRuntime("trying to index a property which is not an array");
    return false;
}

void SeqAccessor_ObjectOrMinusOne(RValue* result, ZBObjectBase* object) {
    Value_Free(result);
    if (object != nullptr) Value_InitObject(result, object);
    else Value_InitReal(result, -1);
}

void SeqAccessor_ObjectArray(RValue* result, ZBObjectBase* const* objects, int32_t count) {
    Value_Free(result);
    Value_InitUndefined(result);
    // An empty list still has to read as an array, so one is created here in place of the
    // undefined value set above.
    if (count <= 0) {
        result->kind = VALUE_ARRAY;
        result->arr = Array_Create();
        return;
    }
    for (int32_t i = count - 1; i >= 0; --i) {
        RValue* slot = Array_PrepareForWrite(result, i);
        if (slot == nullptr) return;
        Value_Free(slot);
        if (objects[i] != nullptr) {
            Value_InitObject(slot, objects[i]);
            GC_WriteBarrier(result->arr->holder, objects[i]);
        } else {
            Value_InitReal(slot, -1);
        }
    }
}

void SeqAccessor_GetList(RValue* result, const RValue* indexValue, ZBObjectBase* const* objects, int32_t count) {
    if (!SeqAccessor_HasIndex(indexValue)) {
        SeqAccessor_ObjectArray(result, objects, count);
        return;
    }
    const int64_t index = SeqAccessor_Index(indexValue);
    // The bound is checked on the 64-bit index, before the narrowing to int32_t that the error
    // text uses. On a bad index the result stays as the caller passed it.
    if (index < 0 || index >= count) {
        Error_ReportRuntime("trying to access index %d from an array with %d elements", int32_t(index), count);
        return;
    }
    SeqAccessor_ObjectOrMinusOne(result, objects[index]);
}

char* Seq_CopyText(const char* text) { return text != nullptr ? String_Duplicate(text) : nullptr; }

void Seq_SetTextFromValue(char** slot, const RValue* value) {
    RValue text;
    Value_InitUndefined(&text);
    Value_ToStringJS(&text, value);
    // A value without text stores a copy of the empty string. The copy is taken while the
    // temporary still owns its characters.
    char* copy = String_Duplicate(Value_GetText(&text) != nullptr ? Value_GetText(&text) : "");
    Value_Free(&text);
    Memory_Free(*slot);
    *slot = copy;
}

void Seq_ResultText(RValue* result, const char* text) {
    Value_Free(result);
    Value_InitString(result, text != nullptr ? text : "");
}

void Seq_UnpackColour(uint32_t colour, float alpha, float argb[4]) {
    argb[0] = alpha;
    argb[1] = float(colour & 0xFF) / 255.0f;
    argb[2] = float((colour >> 8) & 0xFF) / 255.0f;
    argb[3] = float((colour >> 16) & 0xFF) / 255.0f;
}

uint32_t Seq_PackColourBytes(const float argb[4]) {
    // Truncates, so 1.0 gives 255 and 0.5 gives 127. Inputs are expected in 0-1: the mask keeps
    // the low eight bits and does not clamp.
    auto byte = [](float v) { return uint32_t(int32_t(v * 255.0f)) & 0xFF; };
    return byte(argb[1]) | (byte(argb[2]) << 8) | (byte(argb[3]) << 16);
}
