// Debugger packets: the reply writer, the bounded request reader and the
// check every packet from the debugger passes before its body is read.
//
// All words are little-endian. A text is a u32 length counting the
// terminating zero byte, then the bytes and the zero byte.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

// Magic word that starts every packet, in both directions.
constexpr uint32_t kDebugMagic = 0xBE11C0DEu;
// The second word of a packet from the debugger.
constexpr uint32_t kDebugHeaderWord = 44;
// Bytes of the request header: magic, header word, size, command.
constexpr size_t kDebugRequestHeader = 16;
// Bytes of a reply header: magic, size, command.
constexpr size_t kDebugReplyHeader = 12;
// The largest packet the link takes from the debugger. The biggest requests
// (breakpoint and watch lists with their compiled expressions) stay far below.
constexpr uint32_t kDebugMaxPacket = 4u << 20;

// Debugger command words.
enum DebugCommand : uint32_t {
    kDebugFrameStatus = 1,
    kDebugGameData = 2,
    kDebugPause = 3,
    kDebugResume = 4,
    kDebugStep = 6,
    kDebugGetInstances = 7,
    kDebugGetStructs = 8,
    kDebugSetBreakpoints = 9,
    kDebugEvaluateWatches = 10,
    kDebugGetStatus = 11,
    kDebugGetArrays = 12,
    kDebugGetContainers = 13,
    kDebugRestart = 14,
    kDebugGetPickedInstance = 15,
    kDebugGetBuffers = 16,
    kDebugSetContainerElement = 17,
    kDebugGetTexturePixels = 18,
    kDebugBatch = 19,
    kDebugQuit = 20,
    kDebugSendSymbols = 21,
    kDebugGetFlexPanelNodes = 22,
};

// Growable reply bytes with a write position (alignment 1).
class DebugWriter {
public:
    void U8(uint8_t v) { Raw(&v, 1); }
    void U16(uint16_t v) { Raw(&v, 2); }
    void U32(uint32_t v) { Raw(&v, 4); }
    void S32(int32_t v) { Raw(&v, 4); }
    void U64(uint64_t v) { Raw(&v, 8); }
    void F32(float v) { Raw(&v, 4); }
    void F64(double v) { Raw(&v, 8); }
    // A text; null is written as "<null>".
    void Text(const char* text);
    void Raw(const void* bytes, size_t size);

    size_t Tell() const { return m_position; }
    void Seek(size_t position) { m_position = position; }
    // Bytes written up to the furthest position.
    size_t Size() const { return m_bytes.size(); }
    const uint8_t* Data() const { return m_bytes.data(); }
    void Clear() {
        m_bytes.clear();
        m_position = 0;
    }

    // A block whose count is known at its end: Count writes a placeholder 0
    // and gives its place; Patch writes n there and moves back to the end.
    size_t Count() {
        size_t at = m_position;
        U32(0);
        return at;
    }
    void Patch(size_t at, uint32_t n);
    // The reply header for command (no command word when withCommand is false).
    void BeginReply(uint32_t command, bool withCommand = true);
    // Writes the end position into the size word.
    void FinishReply();

private:
    std::vector<uint8_t> m_bytes;
    size_t m_position = 0;
};

// Reads a request's words without ever going past its end: a read beyond it
// gives 0 (an empty text) and marks the reader failed.
class DebugReader {
public:
    DebugReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint8_t U8() { return Word<uint8_t>(); }
    uint16_t U16() { return Word<uint16_t>(); }
    uint32_t U32() { return Word<uint32_t>(); }
    int32_t S32() { return Word<int32_t>(); }
    uint64_t U64() { return Word<uint64_t>(); }
    float F32() { return Word<float>(); }
    double F64() { return Word<double>(); }
    // A text: its length word, then that many bytes (the last a zero byte).
    std::string Text();
    // count bytes into out; false (and the reader failed) when fewer remain.
    bool Bytes(size_t count, std::vector<uint8_t>* out);
    bool Failed() const { return m_failed; }
    size_t Remaining() const { return m_size - m_position; }
    size_t Tell() const { return m_position; }
    void Seek(size_t position) { m_position = position <= m_size ? position : m_size; }

private:
    bool Take(void* out, size_t count);
    template <typename T>
    T Word() {
        T v;
        Take(&v, sizeof v);
        return v;
    }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
    bool m_failed = false;
};

// Why a packet was refused.
enum class DebugPacketCheck : uint8_t {
    Ok,
    Short,           // fewer than the 16 header bytes
    BadMagic,        // the first word is not kDebugMagic
    BadHeaderWord,   // the second word is not 44
    BadSize,         // the size word is below 16 or above kDebugMaxPacket
    UnknownCommand,  // no command has that number
};

// The header fields of a packet that passed the check.
struct DebugPacketHeader {
    uint32_t size;     // bytes of the whole packet, header included
    uint32_t command;
};

// Checks the header of the bytes received so far. Ok with *header filled when
// the header is sound (the packet may not be complete yet: header->size says
// how many bytes it takes). UnknownCommand also fills *header, so that the
// packet can be skipped whole. Only the 16 header bytes are read.
DebugPacketCheck DebugPacket_CheckHeader(const uint8_t* data, size_t size, DebugPacketHeader* header);
// A text naming the check's result ("ok", "bad magic", ...).
const char* DebugPacket_CheckName(DebugPacketCheck check);
