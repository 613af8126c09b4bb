// The growing byte buffer the string built-ins build their results in: an
// engine-allocator block that doubles as needed and is handed over to the
// result string without a further copy.
#pragma once

#include <stddef.h>
#include <string.h>

struct RValue;

class StringBuilder {
public:
    explicit StringBuilder(size_t firstBlock = 256);
    ~StringBuilder();
    StringBuilder(const StringBuilder&) = delete;
    StringBuilder& operator=(const StringBuilder&) = delete;

    void Append(const char* bytes, size_t n) {
        if (n == 0) return;
        if (m_length + n + 1 > m_capacity) Grow(n);
        memcpy(m_data + m_length, bytes, n);
        m_length += n;
    }
    void Append(const char* text) { Append(text, strlen(text)); }
    void AppendByte(char b) { Append(&b, 1); }
    // Takes back the last n bytes appended.
    void Drop(size_t n) { m_length = n < m_length ? m_length - n : 0; }
    size_t Length() const { return m_length; }

    // result (released first) becomes a string holding the bytes built; the
    // block goes with it. Too long for a string: reported, result undefined.
    void Finish(RValue* result);

private:
    void Grow(size_t n);

    char* m_data = nullptr;  // engine-allocator block
    size_t m_length = 0;     // bytes built
    size_t m_capacity = 0;   // bytes of the block
};
