// What the array and string built-in tests share: calling a built-in by name
// the way compiled code does (through the registry, so messages name it),
// values made in one call, their text forms for compact expectations, a few
// native functions to pass where a script function is expected, and the
// release of everything a test made (no collector runs in these tests).
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <string>
#include <unordered_set>
#include <vector>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Internal.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Text.h"
#include "runner/code/Code_Value.h"
#include "runner/function/Function_Array.h"
#include "runner/function/Function_Method.h"
#include "runner/function/Function_String.h"
#include "runner/run/CodeLoad.h"

namespace ft {

// ---- native functions passed as callbacks ----

// The arguments of every call to f_record, as text forms, one line per call.
inline std::vector<std::string> g_calls;
// The array f_shrink pops from on each call.
inline RValue g_shrinkTarget{};

inline std::string TextOf(const RValue* v) {
    ScopedTextSink sink(kMessageTextFirstBlock);
    Value_AppendAsText(&sink.position, &sink.start, &sink.capacity, v);
    return std::string(sink.start, static_cast<size_t>(sink.position - sink.start));
}

inline void SetNumber(RValue* result, double d) {
    Value_Free(result);
    Value_InitReal(result, d);
}

// Records its arguments; answers undefined.
inline void FRecord(RValue*, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    std::string line;
    for (int i = 0; i < argc; ++i) line += (i ? "," : "") + TextOf(&args[i]);
    g_calls.push_back(line);
}
inline void FDouble(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    SetNumber(result, Value_ToReal(&args[0]) * 2);
}
inline void FSquare(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    double x = Value_ToReal(&args[0]);
    SetNumber(result, x * x);
}
inline void FIsEven(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    SetNumber(result, static_cast<int64_t>(Value_ToReal(&args[0])) % 2 == 0 ? 1 : 0);
}
inline void FBelow3(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    SetNumber(result, Value_ToReal(&args[0]) < 3 ? 1 : 0);
}
// (accumulator, element, index) -> accumulator + element; recorded.
inline void FAdd(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args) {
    FRecord(nullptr, self, other, argc, args);
    SetNumber(result, Value_ToReal(&args[0]) + Value_ToReal(&args[1]));
}
// (a, b) -> b - a: a descending order.
inline void FDescending(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    SetNumber(result, Value_ToReal(&args[1]) - Value_ToReal(&args[0]));
}
// Pops the last element of g_shrinkTarget, then answers true.
inline void FShrink(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args) {
    FRecord(nullptr, self, other, argc, args);
    ArrayData* array = g_shrinkTarget.arr;
    if (array != nullptr && array->length > 0) Array_Resize(array, array->length - 1);
    SetNumber(result, 1);
}

// The only counted reference to a string; f_drop_text releases it.
inline RValue g_droppedText{};
inline void FDropText(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args) {
    FRecord(nullptr, self, other, argc, args);
    Value_Free(&g_droppedText);
    Value_InitUndefined(&g_droppedText);
    SetNumber(result, 0);
}

// ---- the fixture ----

class BuiltinFixture : public ::testing::Test {
protected:
    static inline std::vector<std::string> s_reports;
    static void Capture(const char* text) { s_reports.push_back(text); }

    void SetUp() override {
        int32_t id = -1;
        if (!Function_FindIdByName("f_record", &id)) {
            Builtins_RegisterAll();
            Builtin_Register("f_record", FRecord, -1);
            Builtin_Register("f_double", FDouble, 2);
            Builtin_Register("f_square", FSquare, 1);
            Builtin_Register("f_is_even", FIsEven, 2);
            Builtin_Register("f_below3", FBelow3, 2);
            Builtin_Register("f_add", FAdd, 3);
            Builtin_Register("f_descending", FDescending, 2);
            Builtin_Register("f_shrink", FShrink, 2);
            Builtin_Register("f_drop_text", FDropText, 2);
        }
        s_reports.clear();
        g_calls.clear();
        Error_SetReportHandler(Capture);
        g_ArrayCopyOnWrite = false;
        g_ArrayOwner = nullptr;
        // The runtime's function prototype, made on first use by the methods
        // `method` makes for function ids, outlives every test: it is made
        // before the objects are counted, so no test frees it as its own.
        FunctionPrototype_Get();
        for (int32_t i = 0; i < GC_ObjectTableCapacity(); ++i) {
            if (ZBObjectBase* o = GC_ObjectAt(i)) m_before.insert(o);
        }
    }

    void TearDown() override {
        // The unbound methods made for function ids are kept by `method`'s
        // cache; they are freed below with everything else the test made.
        Method_ClearCache();
        for (RValue& v : m_values) Value_Free(&v);
        std::vector<ZBObjectBase*> made;
        for (int32_t i = 0; i < GC_ObjectTableCapacity(); ++i) {
            ZBObjectBase* o = GC_ObjectAt(i);
            if (o != nullptr && m_before.count(o) == 0) made.push_back(o);
        }
        for (ZBObjectBase* o : made) GC_FreeObject(o, false);
        g_shrinkTarget = RValue{};
        Error_SetReportHandler(nullptr);
    }

    // A value the fixture releases after the test.
    RValue& Keep(RValue v) {
        m_values.push_back(v);
        return m_values.back();
    }

    RValue N(double d) {
        RValue v{};
        Value_InitReal(&v, d);
        return v;
    }
    RValue B(bool b) {
        RValue v{};
        Value_InitBool(&v, b ? 1 : 0);
        return v;
    }
    RValue S(const char* text) {
        RValue v{};
        Value_InitString(&v, text);
        return Keep(v);
    }
    RValue U() {
        RValue v{};
        Value_InitUndefined(&v);
        return v;
    }
    // A function value for a registered native routine.
    RValue F(const char* name) {
        int32_t id = -1;
        EXPECT_TRUE(Function_FindIdByName(name, &id)) << name;
        return N(id);
    }
    // A new array of counted copies of the values.
    RValue A(std::initializer_list<RValue> elements) {
        ArrayData* array = Array_Create();
        int32_t i = 0;
        for (const RValue& e : elements) {
            RValue copy = e;
            Array_Resize(array, i + 1);
            Value_Copy(&array->elements[i++], &copy);
        }
        RValue v{};
        v.kind = VALUE_ARRAY;
        v.arr = array;
        return v;
    }
    RValue Nums(std::initializer_list<double> numbers) {
        ArrayData* array = Array_Create();
        Array_Resize(array, static_cast<int32_t>(numbers.size()));
        int32_t i = 0;
        for (double d : numbers) Value_InitReal(&array->elements[i++], d);
        RValue v{};
        v.kind = VALUE_ARRAY;
        v.arr = array;
        return v;
    }

    // Calls the built-in through the registry with plain copies of the
    // arguments, as compiled code does; the result is released after the test.
    RValue& Call(const char* name, std::initializer_list<RValue> args) {
        int32_t id = -1;
        EXPECT_TRUE(Function_FindIdByName(name, &id)) << name;
        std::vector<RValue> values(args);
        std::vector<RValue*> pointers;
        for (RValue& v : values) pointers.push_back(&v);
        RValue& result = Keep(U());
        Builtin_CallByIndex(nullptr, nullptr, &result, static_cast<int>(values.size()), id, pointers.data());
        return result;
    }
    // The text form of a call's result.
    std::string Show(const char* name, std::initializer_list<RValue> args) { return TextOf(&Call(name, args)); }

    const std::vector<std::string>& Reports() const { return s_reports; }
    std::string LastReport() const { return s_reports.empty() ? std::string() : s_reports.back(); }

private:
    std::unordered_set<ZBObjectBase*> m_before;
    std::deque<RValue> m_values;
};

}  // namespace ft
