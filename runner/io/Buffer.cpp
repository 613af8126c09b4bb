// Byte buffers: construction, single-value encoding, reads, writes, seeks,
// peeks and pokes, resizing. Region operations live in BufferRegion.cpp.
#include "runner/io/Buffer.h"

#include <stdint.h>
#include <string.h>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Text.h"

namespace {

// The first size a grow buffer of size 0 takes.
constexpr int64_t kGrowFirstSize = 4;

// Rounds an address up by adding alignment - 1 and clearing the low bits, which works only for a
// power of two, as Buffer_AlignmentFor gives. With alignment 8, 0x1003 becomes 0x100A and then
// 0x1008. The result lies at most alignment - 1 bytes past p, so a block of size + alignment bytes
// still holds size bytes after it.
uint8_t* AlignUp(uint8_t* p, int32_t alignment) {
    uintptr_t a = static_cast<uintptr_t>(alignment);
    return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + a - 1) & ~(a - 1));
}

// Non-negative remainder.
int64_t Mod(int64_t a, int64_t m) {
    // The remainder in C++ takes the sign of a, so -3 % 8 is -3 and needs the extra 8 to become 5.
    // m must be positive.
    int64_t r = a % m;
    return r < 0 ? r + m : r;
}

void SetInt32(RValue* v, int32_t i) {
    // The old contents go first, so v must already be an initialised value.
    Value_Free(v);
    v->kind = VALUE_INT32;
    v->i64 = i;
}

void SetNumber(RValue* v, double d) {
    Value_Free(v);
    Value_InitReal(v, d);
}

// A value encoded for a kind: number kinds in `bytes`, texts pointed at.
struct Encoded {
    uint8_t bytes[8];
    // Points into this object's own bytes, at the value's text or at the sink's text. An Encoded
    // must therefore stay where it was built, and the value must outlive it.
    const uint8_t* data = nullptr;
    int64_t length = 0;
    TextSink sink{};

    ~Encoded() {
        if (sink.start != nullptr) TextSink_Free(&sink);
    }

    // False for a kind outside 1 to 13 or a text kind with no text.
    bool From(int32_t kind, const RValue* value) {
        data = bytes;
        switch (kind) {
        case eBuffer_U8:
        // Signed and unsigned kinds share a case because just the low bytes are kept: -1 is stored
        // as FF, and 300 (0x12C) as 2C.
        case eBuffer_S8: Put(static_cast<uint64_t>(Value_ToInt64(value)), 1); return true;
        case eBuffer_U16:
        case eBuffer_S16: Put(static_cast<uint64_t>(Value_ToInt64(value)), 2); return true;
        case eBuffer_U32:
        case eBuffer_S32: Put(static_cast<uint64_t>(Value_ToInt64(value)), 4); return true;
        case eBuffer_U64: Put(static_cast<uint64_t>(Value_ToInt64(value)), 8); return true;
        case eBuffer_F16: Put(Half_FromFloat(Value_ToReal(value)), 2); return true;
        case eBuffer_F32: {
            float f = static_cast<float>(Value_ToReal(value));
            uint32_t b;
            memcpy(&b, &f, 4);
            Put(b, 4);
            return true;
        }
        case eBuffer_F64: {
            double d = Value_ToReal(value);
            uint64_t b;
            memcpy(&b, &d, 8);
            Put(b, 8);
            return true;
        }
        case eBuffer_Bool: Put(Value_ToBool(value) ? 1 : 0, 1); return true;
        case eBuffer_String:
        case eBuffer_Text: {
            const char* text = nullptr;
            if (Value_Kind(value) == VALUE_STRING) {
                text = value->str != nullptr ? value->str->text : nullptr;
            } else {
                // A value that is not a string is rendered as text into the sink, which the
                // destructor frees. The text has to last until the caller has copied it into the
                // buffer.
                TextSink_Init(&sink, kArgumentTextFirstBlock);
                Value_AppendAsText(&sink.position, &sink.start, &sink.capacity, value);
                text = sink.start;
            }
            if (text == nullptr) return false;
            data = reinterpret_cast<const uint8_t*>(text);
            // The terminator of kind 11 is the text's own zero byte.
            length = static_cast<int64_t>(strlen(text)) + (kind == eBuffer_String ? 1 : 0);
            return true;
        }
        default: return false;
        }
    }

    void Put(uint64_t bits, int n) {
        // Shifting fixes the order to lowest byte first whatever the host's own order: 0x1234 with
        // n = 2 becomes 34 12.
        for (int i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
        length = n;
    }
};

uint64_t LoadLE(const uint8_t* p, int n) {
    uint64_t v = 0;
    // Each byte is widened to 64 bits before the shift, since a plain int could not be shifted by
    // up to 56.
    for (int i = 0; i < n; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
    return v;
}

// Decodes a number kind from its bytes into result.
void DecodeNumber(int32_t kind, const uint8_t* p, RValue* result) {
    switch (kind) {
    case eBuffer_U8:
    case eBuffer_Bool: SetInt32(result, p[0]); break;
    // The cast through the signed type restores the sign: byte FF gives -1 here and 255 for kind
    // 1.
    case eBuffer_S8: SetInt32(result, static_cast<int8_t>(p[0])); break;
    case eBuffer_U16: SetInt32(result, static_cast<uint16_t>(LoadLE(p, 2))); break;
    case eBuffer_S16: SetInt32(result, static_cast<int16_t>(LoadLE(p, 2))); break;
    case eBuffer_U32:
        Value_Free(result);
        // Values above 2147483647 do not fit an int32 value, so this kind is returned as a 64-bit
        // integer.
        Value_InitInt64(result, static_cast<int64_t>(LoadLE(p, 4)));
        break;
    case eBuffer_S32: SetInt32(result, static_cast<int32_t>(LoadLE(p, 4))); break;
    case eBuffer_F16: SetNumber(result, Half_ToFloat(static_cast<uint16_t>(LoadLE(p, 2)))); break;
    case eBuffer_F32: {
        uint32_t b = static_cast<uint32_t>(LoadLE(p, 4));
        float f;
        memcpy(&f, &b, 4);
        SetNumber(result, f);
        break;
    }
    case eBuffer_F64: {
        uint64_t b = LoadLE(p, 8);
        double d;
        memcpy(&d, &b, 8);
        SetNumber(result, d);
        break;
    }
    case eBuffer_U64:
        Value_Free(result);
        // The 64 bits are kept as they are, so a stored value of 2^63 or more comes back negative.
        Value_InitInt64(result, static_cast<int64_t>(LoadLE(p, 8)));
        break;
    default: SetNumber(result, 0.0); break;
    }
}

// result := the bytes from p up to the first zero byte, at most max of them.
void SetText(RValue* result, const uint8_t* p, int64_t max) {
    // The bytes may hold no zero at all, so the scan stops at max, and a terminated copy is built
    // for Value_InitString. A max of 0 or less gives an empty text without touching p.
    size_t n = max > 0 ? String_LengthBounded(reinterpret_cast<const char*>(p), static_cast<size_t>(max)) : 0;
    char* copy = static_cast<char*>(MEM_ALLOC_RAW(n + 1));
    if (n > 0) memcpy(copy, p, n);
    copy[n] = '\0';
    Value_Free(result);
    Value_InitString(result, copy);
    MEM_FREE(copy);
}

bool IsTextKind(int32_t kind) { return kind == eBuffer_String || kind == eBuffer_Text; }

}  // namespace

// ---- kinds, alignment, half precision ----

int32_t Buffer_KindSize(int32_t kind) {
    switch (kind) {
    case eBuffer_U8:
    case eBuffer_S8:
    case eBuffer_Bool: return 1;
    case eBuffer_U16:
    case eBuffer_S16:
    case eBuffer_F16: return 2;
    case eBuffer_U32:
    case eBuffer_S32:
    case eBuffer_F32: return 4;
    case eBuffer_F64:
    case eBuffer_U64: return 8;
    default: return 0;
    }
}

int32_t Buffer_AlignmentFor(int32_t requested) {
    // A multiple of 512 or a negative request leaves r at 0 or below, so the loop does not run and
    // the result is 1. A request of 5 gives 8, and 300 gives 512.
    int32_t r = requested % kBufferMaxAlignment;
    int32_t a = 1;
    while (a < r) a <<= 1;
    return a;
}

uint16_t Half_FromFloat(double value) {
    float f = static_cast<float>(value);
    uint32_t bits;
    memcpy(&bits, &f, 4);
    // Moves the sign from bit 31 of the float to bit 15 of the half.
    uint32_t sign = (bits >> 16) & 0x8000u;
    int32_t floatExp = static_cast<int32_t>((bits >> 23) & 0xFF);
    uint32_t mant = bits & 0x7FFFFFu;
    // Infinity keeps an empty mantissa. A NaN keeps its sign but its payload is replaced by a
    // single set bit, so it cannot turn into infinity.
    if (floatExp == 0xFF) return static_cast<uint16_t>(sign | 0x7C00u | (mant != 0 ? 0x200u : 0));
    // Exchanges the float's exponent bias of 127 for the half's 15. For 1.0 the stored exponent
    // 127 becomes 15, and the result is 0x3C00.
    int32_t e = floatExp - 127 + 15;
    if (e >= 31) return static_cast<uint16_t>(sign | 0x7C00u);
    if (e <= 0) {
        if (floatExp == 0) return static_cast<uint16_t>(sign);  // float subnormals are far below half's range
        // A subnormal half has no implied leading one, so the float's is made explicit and shifted
        // down with the mantissa. For 2^-24, e is -9 and the shift is 23, which leaves 1, the
        // smallest subnormal. Larger shifts leave nothing, and the test below also keeps the count
        // under the 32 bits that a shift allows.
        uint32_t m = mant | 0x800000u;
        int32_t shift = 14 - e;
        if (shift > 24) return static_cast<uint16_t>(sign);
        // Subnormal results are truncated, so a magnitude below the smallest
        // subnormal gives zero.
        return static_cast<uint16_t>(sign | (m >> shift));
    }
    uint32_t h = (static_cast<uint32_t>(e) << 10) | (mant >> 13);
    // Bit 12 is the highest of the 13 dropped bits, so testing it alone rounds halves away from
    // zero. 65520 first gives 0x7BFF, and the increment carries it to 0x7C00, which is infinity.
    if (mant & 0x1000u) ++h;  // a carry may reach the exponent, up to infinity
    return static_cast<uint16_t>(sign | h);
}

float Half_ToFloat(uint16_t h) {
    uint32_t sign = static_cast<uint32_t>(h & 0x8000u) << 16;
    uint32_t e = (h >> 10) & 0x1F;
    uint32_t m = h & 0x3FFu;
    uint32_t bits;
    if (e == 0x1F) {
        bits = sign | 0x7F800000u | (m << 13);
    } else if (e != 0) {
        bits = sign | ((e - 15 + 127) << 23) | (m << 13);
    } else if (m == 0) {
        bits = sign;
    } else {
        // A subnormal half is a normal float, so the mantissa is shifted until its leading one
        // reaches bit 10, lowering the exponent at each step. For 0x0001 that takes ten shifts and
        // ends at exponent -24, the value 2^-24.
        int32_t exp = -14;
        while ((m & 0x400u) == 0) {
            m <<= 1;
            --exp;
        }
        // The leading one is implied in a normal float and must not be stored.
        m &= 0x3FFu;
        bits = sign | (static_cast<uint32_t>(exp + 127) << 23) | (m << 13);
    }
    float f;
    memcpy(&f, &bits, 4);
    return f;
}

// ---- construction ----

IBuffer::IBuffer(int32_t size_, int32_t type_, int32_t requestedAlignment) {
    // The destructor frees scratch, so each constructor has to initialise it.
    Value_InitUndefined(&scratch);
    scratch.flags = 0;
    alignment = Buffer_AlignmentFor(requestedAlignment);
    type = type_;
    // A negative or too large size gives an empty buffer rather than a shortened one.
    size = size_ < 0 ? 0 : (size_ > kBufferMaxSize ? 0 : size_);
    blockSize = size + alignment;
    rawBlock = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(blockSize)));
    if (rawBlock == nullptr) {  // the allocator has reported the failure
        // With a size of 0 the bounds tests in the value operations see that there is no content
        // to reach.
        size = 0;
        blockSize = 0;
    }
    data = rawBlock != nullptr ? AlignUp(rawBlock, alignment) : nullptr;
    ownsMemory = true;
}

IBuffer::IBuffer(void* memory, int32_t size_, int32_t type_, int32_t requestedAlignment, bool owns) {
    Value_InitUndefined(&scratch);
    scratch.flags = 0;
    alignment = Buffer_AlignmentFor(requestedAlignment);
    type = type_;
    size = size_ < 0 ? 0 : size_;
    blockSize = size + alignment;
    rawBlock = static_cast<uint8_t*>(memory);
    // Adopted memory is used from its first byte without rounding, so alignment here applies to
    // offsets within the buffer and not to addresses.
    data = rawBlock;
    // With owns set, the destructor passes the memory to MEM_FREE, so it must come from that
    // allocator.
    ownsMemory = owns;
}

IBuffer::IBuffer() {
    Value_InitUndefined(&scratch);
    scratch.flags = 0;
}

IBuffer::~IBuffer() {
    // The block is freed through rawBlock because data may lie some bytes into it.
    if (ownsMemory && rawBlock != nullptr) MEM_FREE(rawBlock);
    Value_Free(&scratch);
    rawBlock = nullptr;
    data = nullptr;
    size = 0;
    blockSize = 0;
    usedSize = 0;
}

// ---- helpers ----

void IBuffer::NoteUsed(int64_t end) {
    // The used size is only raised here. The cut to size matters because the position may lie past
    // the end.
    if (end > usedSize) usedSize = static_cast<int32_t>(end < size ? end : size);
}

bool IBuffer::AlignPosition() {
    const int64_t a = alignment;
    // Rounding is done on the logical offset, position + wrapPhase, and the phase is then taken
    // off again. For types other than wrap the phase is 0, and the result may pass the size, which
    // the callers test.
    int64_t p = ((static_cast<int64_t>(position) + wrapPhase + a - 1) & ~(a - 1)) - wrapPhase;
    if (type == eBuffer_Wrap) {
        if (size <= 0) {
            position = static_cast<int32_t>(p < INT32_MAX ? p : INT32_MAX);
            return false;
        }
        if (p >= size) {
            int64_t turns = p / size;
            // Example with size 10, alignment 4, phase 0 and position 9: p is rounded to 12, one
            // turn makes the phase 10 mod 4 = 2, and the position becomes 2. The logical offset 2
            // + 2 is again a multiple of 4.
            wrapPhase = static_cast<int32_t>(Mod(wrapPhase + turns * size, a));
            p -= turns * size;
        }
    }
    position = static_cast<int32_t>(p < INT32_MAX ? p : INT32_MAX);
    return true;
}

// ---- values ----

int32_t IBuffer::Write(int32_t kind, const RValue* value) {
    // The position is rounded before anything is refused, so a failed write can still move it:
    // with alignment 4, from 5 to 8.
    bool wrapOk = AlignPosition();
    if (type == eBuffer_Wrap && !wrapOk) return eBufferStatus_NoRoom;
    if (position >= size && type != eBuffer_Wrap && type != eBuffer_Grow) return eBufferStatus_NoRoom;
    if (kind < 1 || kind > 13) return eBufferStatus_BadKind;
    Encoded e;
    // Encoding comes before the room test because the length of a text is known only afterwards.
    if (!e.From(kind, value)) return eBufferStatus_BadKind;
    int64_t end = static_cast<int64_t>(position) + e.length;
    if (end > size) {
        if (type == eBuffer_Grow) {
            if (end > kBufferMaxSize) return eBufferStatus_NoRoom;
            // Doubling keeps the number of reallocations low for many small writes. A 10-byte
            // value written at 0 into an empty buffer goes through 4 and 8 to 16. The 64-bit count
            // lets the doubling pass the limit before it is cut back, and end has already been
            // checked against that limit.
            int64_t n = size == 0 ? kGrowFirstSize : size;
            while (n < end) n *= 2;
            if (n > kBufferMaxSize) n = kBufferMaxSize;
            // For a value with at least one byte n is greater than the position, so the reset at
            // the end of Resize does not apply.
            Resize(static_cast<int32_t>(n));
        } else if (type != eBuffer_Wrap) {
            return eBufferStatus_NoRoom;
        }
    }
    if (type == eBuffer_Wrap) {
        // The used size follows the position where the write ends, as for
        // every type: a write that runs to the end and wraps to 0 adds nothing
        // to it.
        for (int64_t i = 0; i < e.length; ++i) {
            data[position] = e.data[i];
            ++position;
            if (position >= size) {
                position = 0;
                // After a wrap, byte 0 stands for a logical offset that is size bytes further on,
                // and AlignPosition needs that offset modulo the alignment. A value longer than
                // the buffer goes round more than once and overwrites its own first bytes.
                wrapPhase = (wrapPhase + size) % alignment;
            }
        }
    } else {
        memcpy(data + position, e.data, static_cast<size_t>(e.length));
        position += static_cast<int32_t>(e.length);
    }
    NoteUsed(position);
    return eBufferStatus_Done;
}

int32_t IBuffer::Read(int32_t kind, RValue* result) {
    // An unknown kind leaves this 0 in result, while a read outside the buffer replaces it with
    // -3.
    SetNumber(result, 0.0);
    bool wrapOk = AlignPosition();
    if (!wrapOk || position >= size) {
        SetNumber(result, -3.0);
        return eBufferStatus_BadKind;
    }
    if (IsTextKind(kind)) {
        // Texts do not wrap, not even in a wrap buffer: they end at the first zero byte or at the
        // end of the buffer. Both text kinds are read alike.
        int64_t left = static_cast<int64_t>(size) - position;
        size_t n = String_LengthBounded(reinterpret_cast<const char*>(data + position), static_cast<size_t>(left));
        SetText(result, data + position, left);
        // Steps over the terminator, and does so even when the text ran to the end without one.
        // Reading "hello" from a 5-byte buffer leaves the position at 6, past the size.
        int64_t p = static_cast<int64_t>(position) + static_cast<int64_t>(n) + 1;
        position = static_cast<int32_t>(p < INT32_MAX ? p : INT32_MAX);
        return eBufferStatus_Done;
    }
    int32_t n = Buffer_KindSize(kind);
    if (n == 0) return eBufferStatus_BadKind;
    if (static_cast<int64_t>(position) + n > size && type != eBuffer_Wrap) {
        SetNumber(result, -3.0);
        return eBufferStatus_BadKind;
    }
    uint8_t bytes[8];
    if (type == eBuffer_Wrap) {
        for (int32_t i = 0; i < n; ++i) {
            bytes[i] = data[position];
            if (++position >= size) {
                position = 0;
                wrapPhase = (wrapPhase + size) % alignment;
            }
        }
    } else {
        memcpy(bytes, data + position, static_cast<size_t>(n));
        position += n;
    }
    DecodeNumber(kind, bytes, result);
    return eBufferStatus_Done;
}

int32_t IBuffer::Seek(int32_t base, int32_t offset) {
    switch (base) {
    case eBufferSeek_Start:
        // The offset is not cut to the size: a grow buffer can be written there later, and a wrap
        // buffer folds it back at its next aligned access.
        position = offset > 0 ? offset : 0;
        wrapPhase = 0;
        break;
    case eBufferSeek_Relative: {
        int64_t p = static_cast<int64_t>(position) + offset;
        if (type == eBuffer_Wrap) {
            if (size <= 0) {
                p = 0;
            } else if (p < 0 || p >= size) {
                // Division rounds towards zero, so the negative case is rounded down by hand to
                // bring p into the buffer. With size 10, p = -1 gives -1 turn and position 9, and
                // p = -11 gives -2 turns and also 9.
                int64_t turns = p >= 0 ? p / size : -((-p + size - 1) / size);
                // Reducing size first does not change the result modulo the alignment and keeps
                // the product small.
                wrapPhase = static_cast<int32_t>(Mod(wrapPhase + turns * (size % alignment), alignment));
                p -= turns * size;
            }
        } else if (p < 0) {
            p = 0;
        }
        position = static_cast<int32_t>(p < INT32_MAX ? p : INT32_MAX);
        break;
    }
    case eBufferSeek_End: {
        // The offset counts backwards from the end, so 4 in a 10-byte buffer gives position 6.
        // Values outside 0 to size are cut to that range.
        int32_t back = offset < 0 ? 0 : (offset > size ? size : offset);
        position = size - back;
        wrapPhase = 0;
        break;
    }
    default: break;
    }
    // An unknown base changes nothing, and the current position is returned.
    return position;
}

void IBuffer::Peek(int32_t offset, int32_t kind, RValue* result) {
    if (offset < 0) return;
    int64_t at = offset;
    if (type == eBuffer_Wrap) {
        if (size <= 0) return;
        at = at % size;
    }
    int32_t n = Buffer_KindSize(kind);
    // n is 0 for the texts, so an offset equal to the size passes this test and gives an empty
    // text. The offset is used as given, without alignment, and the position does not move.
    if (type != eBuffer_Wrap && at > static_cast<int64_t>(size) - n) return;
    if (IsTextKind(kind)) {
        SetText(result, data + at, static_cast<int64_t>(size) - at);
        return;
    }
    if (n == 0) {
        SetNumber(result, 0.0);
        return;
    }
    uint8_t bytes[8];
    if (type == eBuffer_Wrap) {
        for (int32_t i = 0; i < n; ++i) bytes[i] = data[(at + i) % size];
    } else {
        memcpy(bytes, data + at, static_cast<size_t>(n));
    }
    DecodeNumber(kind, bytes, result);
}

void IBuffer::Poke(int32_t offset, int32_t kind, const RValue* value) {
    if (offset < 0 || kind < 1 || kind > 13) return;
    Encoded e;
    // The value is encoded first because the bounds test below needs its length.
    if (!e.From(kind, value)) return;
    int64_t at = offset;
    if (type == eBuffer_Wrap) {
        if (size <= 0) return;
        at = at % size;
        for (int64_t i = 0; i < e.length; ++i) data[(at + i) % size] = e.data[i];
    } else {
        // A poke does not grow the buffer, not even a grow buffer: a value that would cross the
        // end is dropped whole.
        if (at > static_cast<int64_t>(size) - e.length) return;
        memcpy(data + at, e.data, static_cast<size_t>(e.length));
    }
    // In a wrap buffer the end may pass the size, and NoteUsed cuts it: 4 bytes poked at 8 of 10
    // give a used size of 10.
    NoteUsed(at + e.length);
}

int32_t IBuffer::WriteRaw(int32_t kind, const void* bytes, int32_t count) {
    if (kind != eBuffer_U8) return eBufferStatus_RawKind;
    if (count < 0 || (count > 0 && bytes == nullptr)) return eBufferStatus_BadKind;
    // Raw bytes go to the exact position, with no alignment and no wrapping, so a wrap buffer
    // refuses bytes that would cross its end.
    int64_t end = static_cast<int64_t>(position) + count;
    if (end > size) {
        if (type != eBuffer_Grow || end > kBufferMaxSize) return eBufferStatus_NoRoom;
        int64_t n = static_cast<int64_t>(size) * 2;
        // Doubling may not be enough for a large block, and leaves an empty buffer at 0, so end is
        // the least size taken.
        if (n < end) n = end;
        if (n > kBufferMaxSize) n = kBufferMaxSize;
        Resize(static_cast<int32_t>(n));
    }
    if (count > 0) memcpy(data + position, bytes, static_cast<size_t>(count));
    position += count;
    NoteUsed(position);
    return eBufferStatus_Done;
}

int32_t IBuffer::WriteBytes(const void* bytes, int32_t elementSize, int32_t count) {
    // The product is formed in 64 bits, since two 32-bit factors can exceed an int32.
    int64_t n = static_cast<int64_t>(elementSize) * count;
    if (n <= 0 || bytes == nullptr) {
        // Writing nothing still raises the used size to the current position, for instance after a
        // seek forward.
        NoteUsed(position);
        return 0;
    }
    const uint8_t* src = static_cast<const uint8_t*>(bytes);
    if (type == eBuffer_Grow) {
        if (position < 0) position = 0;
        int64_t end = static_cast<int64_t>(position) + n;
        if (end > kBufferMaxSize) return 0;
        // Grows to exactly the bytes needed, without the spare room that Write and WriteRaw add by
        // doubling.
        if (end > size) Resize(static_cast<int32_t>(end));
        memcpy(data + position, src, static_cast<size_t>(n));
        position += static_cast<int32_t>(n);
    } else if (type == eBuffer_Wrap) {
        if (size <= 0) return 0;
        int64_t p = Mod(position, size);
        // The highest end reached is kept because p returns to 0 at the end of the buffer. With
        // size 8, position 6 and 4 bytes, the pieces are 2 and 2, the position ends at 2, and the
        // used size becomes 8.
        int64_t highest = 0;
        for (int64_t done = 0; done < n;) {
            int64_t piece = n - done;
            if (piece > size - p) piece = size - p;
            memcpy(data + p, src + done, static_cast<size_t>(piece));
            done += piece;
            p += piece;
            if (p > highest) highest = p;
            if (p >= size) p = 0;
        }
        position = static_cast<int32_t>(p);
        NoteUsed(highest);
    } else {
        if (size <= 0 || position >= size) return 0;
        if (position < 0) position = 0;
        // A fixed buffer takes the part that fits: 5 bytes at position 7 of 10 store 3, and 3 is
        // returned.
        if (n > size - position) n = size - position;
        memcpy(data + position, src, static_cast<size_t>(n));
        position += static_cast<int32_t>(n);
    }
    NoteUsed(position);
    return static_cast<int32_t>(n);
}

int32_t IBuffer::ReadBytes(void* destination, int32_t elementSize, int32_t count) {
    int64_t n = static_cast<int64_t>(elementSize) * count;
    if (n <= 0 || destination == nullptr || size <= 0) return 0;
    uint8_t* dst = static_cast<uint8_t*>(destination);
    if (type == eBuffer_Wrap) {
        int64_t p = Mod(position, size);
        // A request longer than the buffer goes round again and repeats its contents, so a wrap
        // buffer delivers the full count.
        for (int64_t done = 0; done < n;) {
            int64_t piece = n - done;
            if (piece > size - p) piece = size - p;
            memcpy(dst + done, data + p, static_cast<size_t>(piece));
            done += piece;
            p += piece;
            if (p >= size) p = 0;
        }
        position = static_cast<int32_t>(p);
        return static_cast<int32_t>(n);
    }
    if (position < 0) position = 0;
    if (position >= size) return 0;
    // The limit is the size and not the used size, so bytes that were not written yet are read as
    // well.
    if (n > size - position) n = size - position;
    memcpy(dst, data + position, static_cast<size_t>(n));
    position += static_cast<int32_t>(n);
    return static_cast<int32_t>(n);
}

int32_t IBuffer::WriteString(const char* text) {
    Value_Free(&scratch);
    Value_InitString(&scratch, text);
    // Write is virtual, so a fast buffer refuses this text with eBufferStatus_RawKind.
    int32_t status = Write(eBuffer_String, &scratch);
    Value_Free(&scratch);
    // scratch goes back to undefined so that the next use and the destructor find an initialised
    // value.
    Value_InitUndefined(&scratch);
    return status;
}

char* IBuffer::ReadString() {
    Read(eBuffer_String, &scratch);
    char* copy = nullptr;
    // After a failed read scratch holds a number, which is how the null result comes about. The
    // text is duplicated because scratch is released below.
    if (Value_Kind(&scratch) == VALUE_STRING && scratch.str != nullptr && scratch.str->text != nullptr) {
        copy = String_Duplicate(scratch.str->text);
    }
    Value_Free(&scratch);
    Value_InitUndefined(&scratch);
    return copy;
}

int32_t IBuffer::Resize(int32_t newSize) {
    // A refused size or a failed allocation leaves the buffer as it was and also returns the used
    // size, so only the size field shows whether the change took place.
    if (newSize < 0 || newSize > kBufferMaxSize) return usedSize;
    int32_t newBlockSize = newSize + alignment;
    uint8_t* block = static_cast<uint8_t*>(MEM_ALLOC_RAW(static_cast<size_t>(newBlockSize)));
    if (block == nullptr) return usedSize;  // the allocator has reported the failure
    uint8_t* newData = AlignUp(block, alignment);
    int32_t keep = size < newSize ? size : newSize;
    if (keep > 0 && data != nullptr) memcpy(newData, data, static_cast<size_t>(keep));
    // The block comes from the raw allocation, so the part past the kept bytes is cleared here.
    memset(newData + keep, 0, static_cast<size_t>(newSize - keep));
    // The old block is released only after its bytes are copied. Adopted memory that the buffer
    // does not own stays with its owner, and from here on the buffer owns its new block.
    if (ownsMemory && rawBlock != nullptr) MEM_FREE(rawBlock);
    rawBlock = block;
    data = newData;
    size = newSize;
    blockSize = newBlockSize;
    ownsMemory = true;
    // A position at or past the new end restarts at 0 instead of staying at the end: resizing to 8
    // with the position at 8 gives 0.
    if (position >= size) {
        position = 0;
        wrapPhase = 0;
    }
    if (usedSize > size) usedSize = size;
    // A position that still lies inside the buffer counts as used, even if nothing was written up
    // to it.
    NoteUsed(position);
    return usedSize;
}

// ---- fast buffers ----

int32_t Buffer_Fast::Write(int32_t kind, const RValue* value) {
    if (kind != eBuffer_U8) return eBufferStatus_RawKind;
    if (position >= size) return eBufferStatus_NoRoom;
    // The low byte is stored, so 256 becomes 0. The position is used as it stands, without the
    // alignment step of IBuffer::Write.
    data[position] = static_cast<uint8_t>(Value_ToInt64(value));
    if (position >= usedSize) usedSize = position + 1;
    ++position;
    return eBufferStatus_Done;
}

int32_t Buffer_Fast::Read(int32_t kind, RValue* result) {
    // Failures leave 0 in result, not the -3 that IBuffer::Read gives past the end, so a caller
    // tells them apart by the status.
    SetNumber(result, 0.0);
    if (kind != eBuffer_U8) return eBufferStatus_RawKind;
    if (position >= size) return eBufferStatus_NoRoom;
    SetNumber(result, data[position]);
    ++position;
    return eBufferStatus_Done;
}

void Buffer_Fast::Peek(int32_t offset, int32_t kind, RValue* result) {
    // Clears result even when the offset or kind is refused, where IBuffer::Peek leaves it alone
    // for a bad offset.
    SetNumber(result, 0.0);
    if (kind == eBuffer_U8 && offset >= 0 && offset < size) SetNumber(result, data[offset]);
}

void Buffer_Fast::Poke(int32_t offset, int32_t kind, const RValue* value) {
    if (kind != eBuffer_U8 || offset < 0 || offset >= size) return;
    data[offset] = static_cast<uint8_t>(Value_ToInt64(value));
    // Offsets count from 0, so a poke at offset 4 makes the used size at least 5. The position is
    // not changed.
    if (offset >= usedSize) usedSize = offset + 1;
}
