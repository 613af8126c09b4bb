#include "runner/io/BufferValue.h"

#include <string.h>

#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/io/Buffer.h"

void BufferValueStream::Write(int32_t type, const RValue* value) { m_buffer->Write(type, value); }

bool BufferValueStream::Read(int32_t type, RValue* out) {
    int32_t before = m_buffer->position;
    TempValue read;
    if (m_buffer->Read(type, &read.v) != eBufferStatus_Done) {
        m_buffer->position = before;
        return false;
    }
    // The serialisation reads 32-bit kinds as reals and 64-bit ones as int64.
    Value_Free(out);
    out->flags = 0;
    if (type == eBuffer_U64) Value_InitInt64(out, Value_ToInt64(&read.v));
    else Value_InitReal(out, Value_ToReal(&read.v));
    return true;
}

// A saved game marks a text that is not there (a room without a caption) with
// the one-character text of code 4, and reads it back as that text.
void BufferValueStream::WriteString(const char* text) { m_buffer->WriteString(text != nullptr ? text : "\x04"); }

char* BufferValueStream::ReadString() {
    int32_t at = m_buffer->position;
    if (at < 0 || at >= m_buffer->size) return nullptr;
    // Only a string whose terminator lies inside the buffer is a whole one.
    if (memchr(m_buffer->data + at, 0, static_cast<size_t>(m_buffer->size - at)) == nullptr) return nullptr;
    return m_buffer->ReadString();
}

size_t BufferValueStream::Tell() const { return static_cast<size_t>(m_buffer->position); }

void BufferValueStream::Seek(size_t position) {
    size_t used = Size();
    m_buffer->Seek(eBufferSeek_Start, static_cast<int32_t>(position <= used ? position : used));
}

size_t BufferValueStream::Size() const { return static_cast<size_t>(m_buffer->usedSize); }
