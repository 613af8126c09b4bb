// Byte blocks for the tests of the value form and the saved-globals block: a
// little-endian buffer in the engine allocator (a growable block to write, or a
// view of a test's bytes to read) behind the same typed reads and writes the
// game's byte buffers offer, and the flag count a saved-globals block carries.
#pragma once

#include <stdint.h>
#include <string.h>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Save.h"
#include "runner/code/Code_Value.h"

class ByteBuffer final : public ValueBuffer {
public:
    ByteBuffer() = default;
    // Reads bytes in place; they must outlive the buffer.
    ByteBuffer(const uint8_t* bytes, size_t size)
        : m_data(const_cast<uint8_t*>(bytes)), m_size(size), m_capacity(size), m_owned(false) {}
    ~ByteBuffer() override {
        if (m_owned) Memory_Free(m_data, 0);
    }
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    void Write(int32_t type, const RValue* value) override {
        size_t bytes = TypeBytes(type);
        if (bytes == 0) return;
        uint64_t bits;
        switch (type) {
        case kBufferU32: bits = static_cast<uint32_t>(static_cast<int64_t>(value->real)); break;
        case kBufferS32: bits = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int64_t>(value->real))); break;
        case kBufferF64: memcpy(&bits, &value->real, sizeof bits); break;
        default: bits = static_cast<uint64_t>(value->i64); break;
        }
        uint8_t out[8];
        for (size_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(bits >> (8 * i));
        WriteBytes(out, bytes);
    }
    bool Read(int32_t type, RValue* out) override {
        size_t bytes = TypeBytes(type);
        uint8_t in[8];
        if (bytes == 0 || !ReadBytes(in, bytes)) return false;
        uint64_t bits = 0;
        for (size_t i = 0; i < bytes; ++i) bits |= static_cast<uint64_t>(in[i]) << (8 * i);
        Value_Free(out);
        out->flags = 0;
        switch (type) {
        case kBufferU32: Value_InitReal(out, static_cast<double>(static_cast<uint32_t>(bits))); break;
        case kBufferS32: Value_InitReal(out, static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(bits)))); break;
        case kBufferF64: {
            double d;
            memcpy(&d, &bits, sizeof d);
            Value_InitReal(out, d);
            break;
        }
        default: Value_InitInt64(out, static_cast<int64_t>(bits)); break;
        }
        return true;
    }
    void WriteString(const char* text) override {
        if (text == nullptr) text = "";
        WriteBytes(text, strlen(text) + 1);
    }
    char* ReadString() override {
        const uint8_t* start = m_data + m_position;
        const void* end = memchr(start, 0, m_size - m_position);
        if (end == nullptr) return nullptr;
        size_t length = static_cast<size_t>(static_cast<const uint8_t*>(end) - start);
        char* copy = static_cast<char*>(Memory_Alloc(length + 1, __FILE__, __LINE__, false));
        memcpy(copy, start, length + 1);
        m_position += length + 1;
        return copy;
    }
    size_t Tell() const override { return m_position; }
    void Seek(size_t position) override { m_position = position <= m_size ? position : m_size; }
    size_t Size() const override { return m_size; }

    const uint8_t* Data() const { return m_data; }

private:
    static size_t TypeBytes(int32_t type) {
        switch (type) {
        case kBufferU32:
        case kBufferS32: return 4;
        case kBufferF64:
        case kBufferU64: return 8;
        default: return 0;
        }
    }
    void WriteBytes(const void* bytes, size_t count) {
        if (!m_owned) return;  // a view is read-only
        size_t end = m_position + count;
        if (end > m_capacity) {
            size_t grown = m_capacity ? m_capacity * 2 : 256;
            while (grown < end) grown *= 2;
            m_data = static_cast<uint8_t*>(Memory_Realloc(m_data, grown, __FILE__, __LINE__));
            m_capacity = grown;
        }
        memcpy(m_data + m_position, bytes, count);
        m_position = end;
        if (end > m_size) m_size = end;
    }
    bool ReadBytes(void* bytes, size_t count) {
        if (count > m_size - m_position) return false;
        memcpy(bytes, m_data + m_position, count);
        m_position += count;
        return true;
    }

    uint8_t* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
    size_t m_position = 0;
    bool m_owned = true;  // false: a view for reading, never written or freed
};

// The number of global-variable flags the running game has, as its game save
// writes them: the saved-globals block's count after the dense values.
inline int32_t SavedGlobalFlagCount() {
    ByteBuffer saved;
    if (!GlobalVars_Save(&saved)) return -1;
    // The dense values take as many bytes as they do written on their own.
    ByteBuffer dense;
    ZBObjectBase* global = g_GlobalObject;
    if (global != nullptr && global->slots != nullptr) {
        for (uint32_t i = 0; i < global->slotCount; ++i) Value_WriteToBuffer(&global->slots[i], &dense);
    }
    ByteBuffer block(saved.Data(), saved.Size());
    block.Seek(4 + dense.Size());
    RValue n;
    Value_InitReal(&n, 0);
    if (!block.Read(kBufferS32, &n)) return -1;
    return static_cast<int32_t>(n.real);
}
