// The text form of the containers: a little-endian byte stream (version,
// counts, values) written as upper-case hexadecimal text, and the older
// versions and the colon form of maps that reading still accepts.
//
// Reading is all-or-nothing: every value is read into a scratch buffer first,
// and the container is changed only when the whole layout was read. A count
// that cannot fit in the bytes that remain, a read past the end, or arrays
// nested deeper than kMaxArrayDepth refuse the text (the reader answers false
// and the container stays as it was; a map has been cleared already).
#include <stdio.h>
#include <string.h>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_GC.h"
#include "runner/function/DsContainers.h"
#include "runner/io/ByteStream.h"

namespace {

// Arrays nested deeper than this are refused when read and written as empty:
// a deeper text is damaged or hostile, and the recursion must not run out of
// stack.
constexpr int32_t kMaxArrayDepth = 256;

constexpr int32_t kStackVersion = 100;
constexpr int32_t kQueueVersion = 200;
constexpr int32_t kListVersion = 300;
constexpr int32_t kMapVersion = 400;
constexpr int32_t kPriorityVersion = 500;
constexpr int32_t kGridVersion = 600;

enum ReadMode { kLegacy, kFirstVersion, kSecondVersion, kCurrent };

// ---- the byte stream ----

class ByteWriter {
public:
    ByteWriter() { ByteStream_Init(&m_stream, 0); }
    ~ByteWriter() { ByteStream_Free(&m_stream); }
    ByteWriter(const ByteWriter&) = delete;
    ByteWriter& operator=(const ByteWriter&) = delete;

    void I32(int32_t v) { m_stream.WriteInt32(v); }
    void I64(int64_t v) { m_stream.WriteInt64(v); }
    void F64(double v) { m_stream.WriteDouble(v); }
    void Text(const char* text) { m_stream.WriteString(text); }
    // The hexadecimal text of the stream, in a new engine-allocator block.
    // Every container text begins with its version, so there is one.
    char* ToHex() const { return m_stream.ToHex(); }

private:
    ByteStream m_stream;
};

// Reads refuse the whole text once a value runs past its end: the stream's
// own reads would give zeros for the missing bytes and carry on.
class ByteReader {
public:
    // Decodes pairs of hex digits from the start of the text up to the first
    // pair that is not two digits; a lone last digit is ignored.
    explicit ByteReader(const char* text) {
        ByteStream_Init(&m_stream, 0);
        m_stream.FromHex(text);
    }
    ~ByteReader() { ByteStream_Free(&m_stream); }
    ByteReader(const ByteReader&) = delete;
    ByteReader& operator=(const ByteReader&) = delete;

    int32_t I32() { return Have(4) ? ByteStream_ReadInt32(&m_stream) : 0; }
    int64_t I64() { return Have(8) ? ByteStream_ReadInt64(&m_stream) : 0; }
    double F64() { return Have(8) ? ByteStream_ReadDouble(&m_stream) : 0; }
    // A string into v (uninitialised); a length that does not fit fails. The
    // length is read first to be checked, then the text with it.
    void Text(RValue* v) {
        const int64_t start = m_stream.position;
        const int32_t n = I32();
        if (n < 0 || static_cast<size_t>(n) > Remaining()) m_failed = true;
        char* text = nullptr;
        if (!m_failed) {
            m_stream.Seek(start, 0);
            text = m_stream.ReadString();
        }
        Value_InitString(v, text != nullptr ? text : "");
        if (text != nullptr) Memory_Free(text, 0);
    }
    size_t Remaining() const {
        return m_failed ? 0 : static_cast<size_t>(m_stream.GetSize() - m_stream.position);
    }
    // Whether count items of at least minBytes each can still be read.
    bool Fits(int32_t count, size_t minBytes) {
        if (count < 0 || static_cast<uint64_t>(count) * minBytes > Remaining()) m_failed = true;
        return !m_failed;
    }
    bool Failed() const { return m_failed; }
    void Fail() { m_failed = true; }

private:
    // Whether n more bytes are there; a read past the end fails the text.
    bool Have(size_t n) {
        if (n > Remaining()) m_failed = true;
        return !m_failed;
    }

    ByteStream m_stream;
    bool m_failed = false;
};

size_t MinValueBytes(ReadMode mode) { return mode == kLegacy ? 16 : 4; }

// ---- values ----

// Arrays being written, so that an array holding itself ends the recursion.
constexpr int32_t kMaxWriteStack = kMaxArrayDepth;

void WriteValue(ByteWriter& out, const RValue* v, const ArrayData** open, int32_t depth) {
    uint32_t kind = Value_Kind(v);
    out.I32(static_cast<int32_t>(kind));
    switch (kind) {
    case VALUE_REAL:
    case VALUE_BOOL: out.F64(v->real); break;
    case VALUE_STRING: out.Text(v->str != nullptr ? v->str->text : nullptr); break;
    case VALUE_ARRAY: {
        const ArrayData* array = v->arr;
        bool cycle = false;
        for (int32_t i = 0; i < depth; ++i) cycle = cycle || open[i] == array;
        if (array == nullptr || cycle || depth >= kMaxWriteStack) {
            out.I32(0);
            break;
        }
        open[depth] = array;
        out.I32(array->length);
        for (int32_t i = 0; i < array->length; ++i) WriteValue(out, &array->elements[i], open, depth + 1);
        break;
    }
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF: out.I64(v->i64); break;
    case VALUE_UNDEFINED: break;
    case VALUE_INT32: out.I32(v->i32); break;
    // The message names the whole kind word, marks and flags included.
    default: Console_Printf("Attempting to WriteValue for unsupported type %d\n", static_cast<int32_t>(v->kind)); break;
    }
}

void Write(ByteWriter& out, const RValue* v) {
    const ArrayData* open[kMaxWriteStack];
    WriteValue(out, v, open, 0);
}

bool ReadValue(RValue* v, ByteReader& in, ReadMode mode, int32_t depth);

// A new array of n elements read in the mode; v uninitialised.
void ReadArrayElements(RValue* v, ByteReader& in, ReadMode mode, int32_t n, int32_t depth) {
    ArrayData* array = Array_Create();
    v->kind = VALUE_ARRAY;
    v->arr = array;
    if (depth >= kMaxArrayDepth || !in.Fits(n, MinValueBytes(mode))) {
        in.Fail();
        return;
    }
    RootHold hold(array->holder);
    if (n > 0) {
        array->elements =
            static_cast<RValue*>(Memory_Alloc(sizeof(RValue) * static_cast<size_t>(n), __FILE__, __LINE__, true));
    }
    for (int32_t i = 0; i < n; ++i) {
        array->length = i + 1;
        if (!ReadValue(&array->elements[i], in, mode, depth + 1)) return;
    }
}

// Rows: an outer array of n arrays, each an int32 count and its elements.
void ReadRows(RValue* v, ByteReader& in, ReadMode mode, int32_t n, int32_t depth) {
    ReadArrayElements(v, in, mode, 0, depth);
    if (in.Failed() || !in.Fits(n, 4)) return;
    ArrayData* outer = v->arr;
    RootHold hold(outer->holder);
    if (n > 0) {
        outer->elements =
            static_cast<RValue*>(Memory_Alloc(sizeof(RValue) * static_cast<size_t>(n), __FILE__, __LINE__, true));
    }
    for (int32_t i = 0; i < n && !in.Failed(); ++i) {
        outer->length = i + 1;
        ReadArrayElements(&outer->elements[i], in, mode, in.I32(), depth + 1);
    }
}

// Reads one value into v (whose old contents it releases); false when the
// stream is damaged.
bool ReadValue(RValue* v, ByteReader& in, ReadMode mode, int32_t depth) {
    Value_Free(v);
    v->bits = 0;
    v->flags = 0;
    int32_t code = in.I32();
    v->kind = static_cast<uint32_t>(code);
    if (mode == kLegacy) {
        double number = in.F64();
        if (code == VALUE_STRING) {
            in.Text(v);
        } else {
            RValue ignored;
            in.Text(&ignored);
            Value_Free(&ignored);
            Value_InitReal(v, number);
        }
        return !in.Failed();
    }
    switch (code) {
    case VALUE_REAL: v->real = in.F64(); break;
    case VALUE_STRING:
        in.Text(v);
        break;
    case VALUE_ARRAY: {
        int32_t n = in.I32();
        if (mode == kCurrent) {
            ReadArrayElements(v, in, mode, n, depth);
        } else if (mode == kSecondVersion && n == 1) {
            ReadArrayElements(v, in, mode, in.I32(), depth);
        } else {
            ReadRows(v, in, mode, n, depth);
        }
        break;
    }
    default:
        if (mode == kFirstVersion) {
            // Kinds that need a record cannot be given a zero payload.
            bool plain = code == VALUE_PTR || code == VALUE_UNDEFINED || code == VALUE_INT32 ||
                         code == VALUE_INT64 || code == VALUE_NULL || code == VALUE_BOOL || code == VALUE_REF;
            if (!plain) v->kind = VALUE_UNDEFINED;
            break;
        }
        switch (code) {
        case VALUE_BOOL: v->real = in.F64(); break;
        case VALUE_PTR:
        case VALUE_INT64:
        case VALUE_REF: v->i64 = in.I64(); break;
        case VALUE_UNDEFINED: break;
        case VALUE_INT32: v->i64 = in.I32(); break;
        default:
            Console_Printf("Attempting to ReadValue for unsupported type %d\n", code);
            v->kind = VALUE_UNDEFINED;
            break;
        }
        break;
    }
    return !in.Failed();
}

// Values read ahead of the container's change; released when it goes.
class ValueBuffer {
public:
    ~ValueBuffer() {
        for (int32_t i = 0; i < m_count; ++i) Value_Free(&m_values[i]);
        Memory_Free(m_values, 0);
    }
    // Reads n values; false when the stream is damaged.
    bool Read(ByteReader& in, ReadMode mode, int32_t n) {
        if (!in.Fits(n, MinValueBytes(mode))) return false;
        m_values = static_cast<RValue*>(Memory_Alloc(sizeof(RValue) * static_cast<size_t>(n) + 1, __FILE__, __LINE__, true));
        for (int32_t i = 0; i < n; ++i) {
            m_count = i + 1;
            Value_InitUndefined(&m_values[i]);
            if (!ReadValue(&m_values[i], in, mode, 0)) return false;
        }
        return true;
    }
    const RValue* At(int32_t i) const { return &m_values[i]; }
    bool AnyCollectable() const {
        for (int32_t i = 0; i < m_count; ++i) {
            if (Ds_IsCollectable(&m_values[i])) return true;
        }
        return false;
    }

private:
    RValue* m_values = nullptr;
    int32_t m_count = 0;
};

// The mode for a version of the kind, or -1 when the version is not one of its three.
int32_t ModeFor(int32_t version, int32_t base, bool legacy) {
    const int64_t minor = int64_t(version) - base;  // any version, even INT32_MIN
    if (minor < 1 || minor > 3) return -1;
    if (legacy) return kLegacy;
    return minor == 1 ? kFirstVersion : (minor == 2 ? kSecondVersion : kCurrent);
}

// Copies n buffered values into fresh slots, the proxy made first when needed.
void StoreAll(DS_GCProxy** proxy, int32_t kind, void* container, RValue* slots, const ValueBuffer& values, int32_t n) {
    if (*proxy == nullptr && values.AnyCollectable()) Ds_EnsureProxy(proxy, kind, container);
    DsRootHold hold(*proxy);
    for (int32_t i = 0; i < n; ++i) Ds_StoreHeld(&slots[i], values.At(i));
}

RValue* NewSlots(int32_t n) {
    if (n <= 0) return nullptr;
    return static_cast<RValue*>(Memory_Alloc(sizeof(RValue) * static_cast<size_t>(n), __FILE__, __LINE__, true));
}

}  // namespace

// ---- writers ----

char* CDS_List::WriteToString() {
    ByteWriter out;
    out.I32(kListVersion + 3);
    out.I32(count);
    for (int32_t i = 0; i < count; ++i) Write(out, &items[i]);
    return out.ToHex();
}

char* CDS_Stack::WriteToString() {
    ByteWriter out;
    out.I32(kStackVersion + 3);
    out.I32(count);
    for (int32_t i = 0; i < count; ++i) Write(out, &items[i]);
    return out.ToHex();
}

char* CDS_Queue::WriteToString() {
    ByteWriter out;
    out.I32(kQueueVersion + 3);
    out.I32(end);
    out.I32(head);
    out.I32(capacity);
    for (int32_t i = 0; i < capacity; ++i) Write(out, &items[i]);
    return out.ToHex();
}

char* CDS_Map::WriteToString() {
    ByteWriter out;
    out.I32(kMapVersion + 3);
    out.I32(table->count);
    for (DsHashNode* n = FirstNode(); n != nullptr; n = NextNode(n)) {
        Write(out, &n->entry->key);
        Write(out, &n->entry->value);
    }
    return out.ToHex();
}

char* CDS_Priority::WriteToString() {
    ByteWriter out;
    out.I32(kPriorityVersion + 3);
    out.I32(count);
    for (int32_t i = 0; i < count; ++i) Write(out, &priorities[i]);
    for (int32_t i = 0; i < count; ++i) Write(out, &values[i]);
    return out.ToHex();
}

char* CDS_Grid::WriteToString() {
    ByteWriter out;
    out.I32(kGridVersion + 3);
    out.I32(width);
    out.I32(height);
    if (cells != nullptr) {
        for (int32_t x = 0; x < width; ++x) {
            for (int32_t y = 0; y < height; ++y) Write(out, Cell(x, y));
        }
    }
    return out.ToHex();
}

// ---- readers ----

bool CDS_List::ReadFromString(const char* text, bool legacy) {
    ByteReader in(text);
    int32_t mode = ModeFor(in.I32(), kListVersion, legacy);
    if (mode < 0) return false;
    int32_t n = in.I32();
    ValueBuffer values;
    if (!values.Read(in, static_cast<ReadMode>(mode), n)) return false;
    Clear();
    Memory_Free(items, 0);
    items = NewSlots(n);
    capacity = n;
    count = n;
    StoreAll(&proxy, DS_KIND_LIST, this, items, values, n);
    return true;
}

bool CDS_Stack::ReadFromString(const char* text, bool legacy) {
    ByteReader in(text);
    int32_t mode = ModeFor(in.I32(), kStackVersion, legacy);
    if (mode < 0) return false;
    int32_t n = in.I32();
    ValueBuffer values;
    if (!values.Read(in, static_cast<ReadMode>(mode), n)) return false;
    Clear();
    items = NewSlots(n);
    capacity = n;
    count = n;
    StoreAll(&proxy, DS_KIND_STACK, this, items, values, n);
    return true;
}

bool CDS_Queue::ReadFromString(const char* text, bool legacy) {
    ByteReader in(text);
    int32_t mode = ModeFor(in.I32(), kQueueVersion, legacy);
    if (mode < 0) return false;
    int32_t newEnd = in.I32();
    int32_t newHead = in.I32();
    int32_t newCapacity = in.I32();
    // The live range must lie inside the slots the text holds.
    if (in.Failed() || newHead < 0 || newHead > newEnd || newEnd > newCapacity) return false;
    ValueBuffer values;
    if (!values.Read(in, static_cast<ReadMode>(mode), newCapacity)) return false;
    Clear();
    Memory_Free(items, 0);
    items = NewSlots(newCapacity);
    end = newEnd;
    head = newHead;
    capacity = newCapacity;
    StoreAll(&proxy, DS_KIND_QUEUE, this, items, values, newCapacity);
    return true;
}

bool CDS_Priority::ReadFromString(const char* text, bool legacy) {
    ByteReader in(text);
    int32_t mode = ModeFor(in.I32(), kPriorityVersion, legacy);
    if (mode < 0) return false;
    int32_t n = in.I32();
    ValueBuffer readPriorities;
    ValueBuffer readValues;
    if (!readPriorities.Read(in, static_cast<ReadMode>(mode), n)) return false;
    if (!readValues.Read(in, static_cast<ReadMode>(mode), n)) return false;
    Clear();
    priorities = NewSlots(n);
    priorityCapacity = n;
    values = NewSlots(n);
    valueCapacity = n;
    count = n;
    StoreAll(&proxy, DS_KIND_PRIORITY, this, priorities, readPriorities, n);
    StoreAll(&proxy, DS_KIND_PRIORITY, this, values, readValues, n);
    return true;
}

bool CDS_Grid::ReadFromString(const char* text, bool legacy) {
    ByteReader in(text);
    int32_t mode = ModeFor(in.I32(), kGridVersion, legacy);
    if (mode < 0) return false;
    int32_t w = in.I32();
    int32_t h = in.I32();
    int64_t cellCount = w > 0 && h > 0 ? static_cast<int64_t>(w) * h : 0;
    if (in.Failed() || cellCount > kDsMaxSlots) return false;
    ValueBuffer values;
    if (!values.Read(in, static_cast<ReadMode>(mode), static_cast<int32_t>(cellCount))) return false;
    SetSize(w, h);
    if (cells == nullptr) return true;
    if (proxy == nullptr && values.AnyCollectable()) Ds_EnsureProxy(&proxy, DS_KIND_GRID, this);
    DsRootHold hold(proxy);
    int32_t i = 0;
    for (int32_t x = 0; x < width; ++x) {
        for (int32_t y = 0; y < height; ++y) Ds_StoreHeld(Cell(x, y), values.At(i++));
    }
    return true;
}

// ---- maps ----

namespace {

// A colon-form field ends at a comma, a colon or the end of the text.
bool FieldEnd(char c) { return c == '\0' || c == ',' || c == ':'; }

// The form's own digit reading. The writer of this form used upper-case
// digits; lower-case ones decode to the same values (the low four bits of
// 'a'..'f' after the offset match 'A'..'F'), so a text someone lower-cased
// still loads as it was written instead of loading wrong numbers.
int ColonDigit(char c) { return (c >= 'A' ? c - 'A' + 10 : c - '0') & 15; }

const char* ReadColonNumber(const char* p, RValue* v) {
    uint64_t bits = 0;
    for (int i = 0; i < 16 && !FieldEnd(*p); ++i, ++p) bits = bits << 4 | static_cast<uint64_t>(ColonDigit(*p));
    while (!FieldEnd(*p)) ++p;
    v->kind = VALUE_REAL;
    v->flags = 0;
    v->bits = bits;
    return p;
}

const char* ReadColonString(const char* p, RValue* v) {
    const char* start = p;
    while (!FieldEnd(*p)) ++p;
    size_t digits = static_cast<size_t>(p - start);
    char* text = static_cast<char*>(Memory_Alloc(digits / 2 + 1, __FILE__, __LINE__, false));
    size_t n = 0;
    for (size_t i = 0; i + 1 < digits; i += 2) {
        text[n++] = static_cast<char>(ColonDigit(start[i]) << 4 | ColonDigit(start[i + 1]));
    }
    text[n] = '\0';
    v->flags = 0;
    Value_InitString(v, text);
    Memory_Free(text, 0);
    return p;
}

}  // namespace

bool CDS_Map::ReadFromString(const char* text) {
    Clear();
    if (text == nullptr || text[0] == '\0' || text[1] == '\0') return false;
    if (text[1] == ':') {
        const char* p = text;
        while (*p >= '0' && *p <= '3' && p[1] == ':') {
            int flags = *p - '0';
            RValue key;
            RValue value;
            p = (flags & 1) != 0 ? ReadColonString(p + 2, &key) : ReadColonNumber(p + 2, &key);
            if (*p == ':') ++p;
            p = (flags & 2) != 0 ? ReadColonString(p, &value) : ReadColonNumber(p, &value);
            AppendEntry(&key, &value);
            Value_Free(&key);
            Value_Free(&value);
            if (*p != ',') break;
            ++p;
        }
        return true;
    }
    ByteReader in(text);
    int32_t mode = ModeFor(in.I32(), kMapVersion, false);
    if (mode < 0) return false;
    int32_t n = in.I32();
    ValueBuffer pairs;
    if (n > INT32_MAX / 2 || !pairs.Read(in, static_cast<ReadMode>(mode), n < 0 ? -1 : n * 2)) return false;
    for (int32_t i = 0; i < n; ++i) Add(pairs.At(2 * i), pairs.At(2 * i + 1));
    return true;
}
