// A byte buffer behind the value serialisation of saved games: the typed
// reads and writes of ValueBuffer (Code_Save.h) on an IBuffer, so that saved
// values and the saved-globals block go into and come out of buffers game code
// and the file layer share.
#pragma once

#include <stddef.h>

#include "runner/code/Code_Save.h"

class IBuffer;

class BufferValueStream final : public ValueBuffer {
public:
    // The buffer stays the caller's and must outlive the stream.
    explicit BufferValueStream(IBuffer* buffer) : m_buffer(buffer) {}

    void Write(int32_t type, const RValue* value) override;
    bool Read(int32_t type, RValue* out) override;
    void WriteString(const char* text) override;
    char* ReadString() override;
    size_t Tell() const override;
    // Clamped to the used size.
    void Seek(size_t position) override;
    // The buffer's used size.
    size_t Size() const override;

private:
    IBuffer* m_buffer;
};
