#include "runner/code/Code_Text.h"

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "runner/base/Console.h"
#include "runner/base/HashMap.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/Scoped.h"
#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Internal.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Code_Variable.h"

int32_t g_TextNestingLevel = 0;

namespace {

AssetNameSource g_assetNameSource = nullptr;
TextMethodCaller g_methodCaller = nullptr;

// Scratch for one formatted piece: integers, pointers and reference texts fit
// in 256 bytes; "%.2f" of the largest double takes 312, so reals get 512.
constexpr size_t kScratchBytes = 256;
constexpr size_t kRealScratchBytes = 512;

const char kRecursiveArrayText[] = "\"Warning: recursive array found\"";
const char kRecursiveStructText[] = "\"Warning: recursive struct found\"";

// ---- visited set: addresses in ascending order, equal ones in insertion order ----

// Room for ten levels of nesting at first: text forms rarely nest deeper, and
// growth by half again keeps deep ones cheap.
constexpr int32_t kVisitedFirstCapacity = 10;

struct VisitedSet {
    const void** items;
    int32_t count;
    int32_t capacity;
};
VisitedSet g_visited = {nullptr, 0, 0};

// First position whose address is not below address (above: not below or equal).
int32_t VisitedBound(const void* address, bool above) {
    uintptr_t key = reinterpret_cast<uintptr_t>(address);
    int32_t low = 0;
    int32_t high = g_visited.count;
    while (low < high) {
        int32_t mid = low + (high - low) / 2;
        uintptr_t item = reinterpret_cast<uintptr_t>(g_visited.items[mid]);
        if (item < key || (above && item == key)) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return low;
}

// ---- sink helpers ----

struct Sink {
    char** position;
    char** start;
    size_t* capacity;
    void Append(const char* text) const { TextSink_AppendText(position, start, capacity, text); }
};

void AppendFormatted(const Sink& sink, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AppendFormatted(const Sink& sink, const char* format, ...) {
    char scratch[kScratchBytes];
    va_list args;
    va_start(args, format);
    vsnprintf(scratch, sizeof scratch, format, args);
    va_end(args);
    sink.Append(scratch);
}

void AppendReal(const Sink& sink, double d) {
    if (isnan(d)) {
        sink.Append("NaN");
    } else if (isinf(d)) {
        sink.Append(d < 0 ? "-inf" : "inf");
    } else if (static_cast<double>(Real_TruncateInt64(d)) == d) {
        AppendFormatted(sink, "%lld", static_cast<long long>(Real_TruncateInt64(d)));
    } else {
        char scratch[kRealScratchBytes];
        snprintf(scratch, sizeof scratch, "%.2f", d);
        sink.Append(scratch);
    }
}

void AppendRef(const Sink& sink, const RValue* v) {
    uint32_t code = Value_RefType(v);
    int32_t index = Value_RefIndex(v);
    const char* typeName = RefType_GetName(code);
    bool isAsset = (code >> 24) == 0x01;
    const char* name = nullptr;
    if (isAsset && index >= 0 && g_assetNameSource != nullptr) {
        name = g_assetNameSource(static_cast<int32_t>(code & 0xFFFFFF), index);
    }
    if (name != nullptr) {
        AppendFormatted(sink, "ref %s %s", typeName, name);
    } else {
        AppendFormatted(sink, "ref %s %d", typeName, index);
    }
}

// ---- scope guards: undone on every exit, unwinding included ----

// One level of nesting and, once visited, the address in the visited set.
class NestScope {
public:
    NestScope() { ++g_TextNestingLevel; }
    ~NestScope() {
        if (m_visited != nullptr) VisitedSet_Remove(m_visited);
        --g_TextNestingLevel;
    }
    NestScope(const NestScope&) = delete;
    NestScope& operator=(const NestScope&) = delete;
    void Visit(const void* address) {
        VisitedSet_Insert(address);
        m_visited = address;
    }

private:
    const void* m_visited = nullptr;
};

// ---- arrays and structs ----

void AppendArray(const Sink& sink, const RValue* value) {
    ArrayData* array = value->arr;
    NestScope nest;
    if (array == nullptr || VisitedSet_Contains(array)) {
        sink.Append(kRecursiveArrayText);
        return;
    }
    nest.Visit(array);
    sink.Append("[ ");
    // Each element is read as any element read is (an array without owner
    // takes the current one, an accessor element gives its getter's result).
    // The length is read again on every step: a getter may change the array.
    for (int32_t i = 0; i < array->length; ++i) {
        if (i > 0) sink.Append(",");
        TempValue element;
        Array_GetElement(&element.v, const_cast<RValue*>(value), nullptr, i, false, false);
        Value_AppendAsText(sink.position, sink.start, sink.capacity, &element.v);
    }
    sink.Append(" ]");
}

// A struct prints what its "toString" method gives, nothing without one. The
// member is read as a variable is (own slots or map, then the prototype chain,
// an accessor through its getter), without making a cell.
void AppendStruct(const Sink& sink, ZBObjectBase* object) {
    bool insideAnother = g_TextNestingLevel > 0;
    NestScope nest;
    if (VisitedSet_Contains(object)) {
        sink.Append(kRecursiveStructText);
        return;
    }
    nest.Visit(object);
    if (g_methodCaller == nullptr) return;
    TempValue method;
    Variable_GetFromObject(object, Variable_FindNameId("toString"), kIndexWholeValue, &method.v, false, false);
    if (!JS_IsCallable(&method.v)) return;
    TempValue result;
    {
        ScopedAssign cleared(g_TextNestingLevel, 0);  // level 0 while a struct's own "toString" runs
        if (!g_methodCaller(&result.v, &method.v, object)) return;
    }
    if (Value_Kind(&result.v) != VALUE_STRING || result.v.str == nullptr || result.v.str->text == nullptr) return;
    if (insideAnother) sink.Append("\"");
    sink.Append(result.v.str->text);
    if (insideAnother) sink.Append("\"");
}

// ---- text buffers ----

// The growth rule of text buffers: room for n more bytes and the terminator.
// The new capacity is 3/2 of the old one (of n for an empty buffer), raised
// to 3/2 of what is needed when still short.
uint64_t GrownCapacity(const TextBuffer* buffer, uint64_t n) {
    uint64_t grown = (buffer->capacity != 0 ? buffer->capacity : n) * 3 / 2;
    uint64_t needed = static_cast<uint64_t>(buffer->length) + n;
    if (grown < needed) grown = needed * 3 / 2;
    if (grown < needed + 1) grown = needed + 1;  // the terminator always fits
    return grown;
}

bool NeedsGrowth(const TextBuffer* buffer, uint64_t n) {
    return static_cast<int64_t>(buffer->capacity) - static_cast<int64_t>(buffer->length) - 1 < static_cast<int64_t>(n);
}

// Moves buffer into a block of capacity bytes from allocate, releasing the old
// block with release.
template <typename Allocate, typename Release>
void MoveBuffer(TextBuffer* buffer, uint64_t capacity, Allocate allocate, Release release) {
    char* fresh = static_cast<char*>(allocate(static_cast<size_t>(capacity)));
    if (buffer->text != nullptr) memcpy(fresh, buffer->text, buffer->length);
    fresh[buffer->length] = '\0';
    release(buffer->text);
    buffer->text = fresh;
    buffer->capacity = static_cast<uint32_t>(capacity);
}

}  // namespace

// ---- text sinks ----

void TextSink_Init(TextSink* sink, size_t firstBlock) {
    sink->start = static_cast<char*>(Memory_Alloc(firstBlock, __FILE__, __LINE__, false));
    sink->start[0] = '\0';
    sink->position = sink->start;
    sink->capacity = firstBlock;
}

void TextSink_Free(TextSink* sink) {
    Memory_Free(sink->start, 0);
    sink->start = sink->position = nullptr;
    sink->capacity = 0;
}

void TextSink_AppendText(char** position, char** start, size_t* capacity, const char* text) {
    if (text == nullptr) return;
    size_t n = strlen(text);
    size_t used = *start != nullptr ? static_cast<size_t>(*position - *start) : 0;
    if (*capacity < used + n + 1) {
        size_t grown = *capacity * 2;
        if (grown < used + n + 2) grown = used + n + 2;
        *start = static_cast<char*>(Memory_Realloc(*start, grown, __FILE__, __LINE__));
        *capacity = grown;
        *position = *start + used;
    }
    memcpy(*position, text, n + 1);
    *position += n;
}

void Value_AppendAsText(char** position, char** start, size_t* capacity, const RValue* value) {
    Sink sink{position, start, capacity};
    switch (Value_Kind(value)) {
    case VALUE_REAL: AppendReal(sink, value->real); break;
    case VALUE_STRING: {
        if (value->str == nullptr || value->str->text == nullptr) break;
        bool quoted = g_TextNestingLevel > 0;
        if (quoted) sink.Append("\"");
        sink.Append(value->str->text);
        if (quoted) sink.Append("\"");
        break;
    }
    case VALUE_ARRAY: AppendArray(sink, value); break;
    case VALUE_PTR:
        if (value->ptr == nullptr) {
            sink.Append("null");
        } else {
            AppendFormatted(sink, "%p", value->ptr);
        }
        break;
    case VALUE_UNDEFINED: sink.Append("undefined"); break;
    case VALUE_OBJECT:
        if (value->obj == nullptr) {
            sink.Append("null");
        } else {
            AppendStruct(sink, value->obj);
        }
        break;
    case VALUE_INT32: AppendFormatted(sink, "%d", value->i32); break;
    case VALUE_INT64: AppendFormatted(sink, "%lld", static_cast<long long>(value->i64)); break;
    case VALUE_BOOL: sink.Append(value->real == 0.0 ? "0" : "1"); break;
    case VALUE_REF: AppendRef(sink, value); break;
    case VALUE_UNSET: Error_ReportRuntime("STRING argument is unset"); break;
    default: break;  // vectors, accessors, null, iterators: no text
    }
}

// ---- text buffers ----

char* TextBuffer_Reserve(TextBuffer* buffer, uint32_t n) {
    if (NeedsGrowth(buffer, n)) {
        MoveBuffer(buffer, GrownCapacity(buffer, n), Memory_AllocForCode, [](void* block) { Memory_Free(block, 0); });
    }
    return buffer->text + buffer->length;
}

void TextBuffer_Free(TextBuffer* buffer) {
    Memory_Free(buffer->text, 0);
    buffer->text = nullptr;
    buffer->capacity = 0;
    buffer->length = 0;
}

void TextBuffer_AppendValue(TextBuffer* buffer, const RValue* value) {
    ScopedTextSink sink(kMessageTextFirstBlock);
    Value_AppendAsText(&sink.position, &sink.start, &sink.capacity, value);
    uint32_t n = static_cast<uint32_t>(sink.position - sink.start);
    char* at = TextBuffer_Reserve(buffer, n + 1);
    memcpy(at, sink.start, n + 1);
    buffer->length += n;
}

void Value_RepeatString(RValue* target, const RValue* right) {
    int32_t times = Value_ToInt32(target);
    const char* text = "";
    uint32_t textLength = 0;
    if (Value_Kind(right) == VALUE_STRING && right->str != nullptr && right->str->text != nullptr) {
        text = right->str->text;
        textLength = static_cast<uint32_t>(strlen(text));
    }
    if (times > 0 && static_cast<uint64_t>(textLength) * static_cast<uint64_t>(times) > kStringMaxLength) {
        Error_ReportRuntime("unable to repeat string: %llu bytes is too long",
                            static_cast<unsigned long long>(textLength) * static_cast<unsigned long long>(times));
        return;
    }
    const size_t total = times > 0 ? static_cast<size_t>(textLength) * static_cast<size_t>(times) : 0;
    char* block = static_cast<char*>(Memory_Alloc(total + 1, __FILE__, __LINE__, false));
    Text_FillRepeated(block, text, textLength, total);
    block[total] = '\0';
    Value_Free(target);
    Value_AssignString(target, block);
    Memory_Free(block, 0);
}

void Text_FillRepeated(char* out, const char* text, size_t length, size_t total) {
    if (total == 0) return;
    memcpy(out, text, length);
    for (size_t done = length; done < total;) {
        const size_t n = done < total - done ? done : total - done;
        memcpy(out + done, out, n);
        done += n;
    }
}

// ---- visited set ----

int32_t VisitedSet_Insert(const void* address) {
    if (g_visited.count == g_visited.capacity) {
        int32_t grown = g_visited.capacity == 0 ? kVisitedFirstCapacity : g_visited.capacity * 3 / 2;
        g_visited.items = static_cast<const void**>(
            Memory_Realloc(g_visited.items, sizeof(void*) * static_cast<size_t>(grown), __FILE__, __LINE__));
        g_visited.capacity = grown;
    }
    int32_t at = VisitedBound(address, true);
    memmove(&g_visited.items[at + 1], &g_visited.items[at], sizeof(void*) * static_cast<size_t>(g_visited.count - at));
    g_visited.items[at] = address;
    ++g_visited.count;
    return at;
}

bool VisitedSet_Contains(const void* address) {
    int32_t at = VisitedBound(address, false);
    return at < g_visited.count && g_visited.items[at] == address;
}

void VisitedSet_Remove(const void* address) {
    int32_t at = VisitedBound(address, false);
    if (at >= g_visited.count || g_visited.items[at] != address) {
        Console_Printf("This should not happen\n");
        return;
    }
    memmove(&g_visited.items[at], &g_visited.items[at + 1], sizeof(void*) * static_cast<size_t>(g_visited.count - at - 1));
    --g_visited.count;
}

// ---- hooks ----

void Text_SetAssetNameSource(AssetNameSource source) { g_assetNameSource = source; }
void Text_SetMethodCaller(TextMethodCaller caller) { g_methodCaller = caller; }

// ---- text utilities ----

char* String_Duplicate(const char* text) {
    if (text == nullptr) return nullptr;
    size_t n = strlen(text);
    char* copy = static_cast<char*>(Memory_Alloc(n + 1, __FILE__, __LINE__, false));
    memcpy(copy, text, n + 1);
    return copy;
}

size_t String_LengthBounded(const char* text, size_t max) {
    const void* zero = memchr(text, 0, max);
    return zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - text) : max;
}

const char* Text_Empty() {
    static const char kEmpty[] = "";
    return kEmpty;
}
