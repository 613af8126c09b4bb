// What the value model's tests share: values of every kind made in one call,
// the capture of runtime error reports, and fixtures that free the arrays and
// structs a test makes (no collector runs in these tests).
//
// Every suite of tests/code is linked into one program, so the reports live in
// one list for all of them; each fixture clears it when a test starts.
#pragma once

#include <gtest/gtest.h>
#include <stdint.h>

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "tests/code/GCFixtures.h"

namespace vt {

// ---- reports ----

// The reports made since the running test began, oldest first.
inline std::vector<std::string> g_reports;

// A report handler that only records.
inline void CaptureReport(const char* text) { g_reports.push_back(text); }

// What ThrowReport throws: a reporter that unwinds the way a script error does.
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A report handler that records, then throws ScriptError.
inline void ThrowReport(const char* text) {
    g_reports.push_back(text);
    throw ScriptError(text);
}

// ---- values ----

inline RValue Real(double d) {
    RValue v{};
    Value_InitReal(&v, d);
    return v;
}

// The int32 payload is stored sign-extended over the whole 64 bits.
inline RValue Int32(int32_t i) {
    RValue v{};
    v.kind = VALUE_INT32;
    v.i64 = i;
    return v;
}

inline RValue Int64(int64_t i) {
    RValue v{};
    Value_InitInt64(&v, i);
    return v;
}

// Any double as the payload (2 or NaN as well as 0 and 1).
inline RValue Bool(double b) {
    RValue v{};
    v.kind = VALUE_BOOL;
    v.real = b;
    return v;
}

// A string value with its own counted record; the caller frees it.
inline RValue Text(const char* text) {
    RValue v{};
    Value_InitString(&v, text);
    return v;
}

inline RValue Undefined() {
    RValue v{};
    Value_InitUndefined(&v);
    return v;
}

inline RValue Unset() {
    RValue v{};
    Value_InitUnset(&v);
    return v;
}

inline RValue Pointer(void* p) {
    RValue v{};
    v.kind = VALUE_PTR;
    v.ptr = p;
    return v;
}

// A pointer value given by its bits (for addresses nothing lives at).
inline RValue PointerBits(uintptr_t bits) {
    RValue v{};
    v.kind = VALUE_PTR;
    v.bits = bits;
    return v;
}

inline RValue Ref(uint32_t type, int32_t index) {
    RValue v{};
    Value_InitRefTyped(&v, type, index);
    return v;
}

// An array value over the record; no count is taken.
inline RValue ArrayOf(ArrayData* array) {
    RValue v{};
    v.kind = VALUE_ARRAY;
    v.arr = array;
    return v;
}

inline RValue Object(ZBObjectBase* object) {
    RValue v{};
    Value_InitObject(&v, object);
    return v;
}

// A value of the kind with an all-zero payload.
inline RValue KindOnly(uint32_t kind) {
    RValue v{};
    v.kind = kind;
    return v;
}

// A plain struct, as struct literals make them; the caller frees it.
inline ZBObjectBase* NewPlainStruct() {
    ZBObjectBase* s = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Struct_SetupPlain(s);
    return s;
}

// ---- the collector's suites ----

// Every value-model suite runs in one program. The generations start afresh
// with the global object as the oldest generation's root, and objects other
// tests left in the object table are pinned in the object container in the
// oldest generation: they stay out of every collection but the full ones,
// where the container keeps them, so a test's collections free only what
// that test made.
inline void GC_StartAfresh() {
    GC_FlushAndReset();
    if (g_GlobalObject == nullptr || g_ObjectContainer == nullptr) {
        GC_CreateGlobals(0);
    } else {
        GC_Generation(kGCOldestGeneration)->Remember(g_GlobalObject);
    }
    // The reset emptied the generations' slot ranges: the objects that are
    // left join the oldest one's range, or no collection would ever look at
    // them again.
    for (int32_t i = 0; i < GC_ObjectTableCapacity(); ++i) {
        ZBObjectBase* object = GC_ObjectAt(i);
        if (object == nullptr) continue;
        GC_Generation(kGCOldestGeneration)->ExtendSlotRange(i);
        if (object == g_GlobalObject || object == g_ObjectContainer) continue;
        object->generation = kGCOldestGeneration;
        ObjectContainer_Add(object);
    }
}

// ---- fixtures ----

// The collector as at a new start: everything earlier tests left behind is
// freed and the global roots and shared prototypes are made again, so that a
// collector test sees only what it makes itself, whatever ran before it in
// the program (a table packed around other suites' leftovers made the
// collector's own tests fail in some orders).
inline void GC_StartAsNew() {
    GC_Shutdown();
    GC_CollectNow();
    GC_FlushAndReset();
    GC_CreateGlobals(0);
    GC_StartAfresh();
}

// Reports are captured for the length of each test.
class ReportFixture : public ::testing::Test {
protected:
    void SetUp() override {
        g_reports.clear();
        Error_SetReportHandler(CaptureReport);
    }
    void TearDown() override { Error_SetReportHandler(nullptr); }
};

// Reports captured; arrays and structs made through the fixture are freed when
// the test ends.
class ValueFixture : public ReportFixture {
protected:
    void TearDown() override {
        for (GCArrayThing* holder : m_holders) delete holder;
        for (ZBObjectBase* object : m_objects) GC_FreeObject(object, false);
        m_holders.clear();
        m_objects.clear();
        ReportFixture::TearDown();
    }

    // An empty array.
    ArrayData* NewArray() {
        ArrayData* array = Array_Create();
        m_holders.push_back(array->holder);
        return array;
    }
    // An array of the given values; it takes them over (their strings too).
    ArrayData* NewArray(std::initializer_list<RValue> elements) {
        ArrayData* array = NewArray();
        RValue value = ArrayOf(array);
        int32_t i = 0;
        for (RValue e : elements) {
            Value_SetArrayElement(&value, &e, nullptr, i++);
            Value_Free(&e);
        }
        return array;
    }
    ZBObjectBase* NewStruct() {
        ZBObjectBase* s = NewPlainStruct();
        m_objects.push_back(s);
        return s;
    }

    std::vector<GCArrayThing*> m_holders;
    std::vector<ZBObjectBase*> m_objects;
};

}  // namespace vt
