// Debugger packets: reply writer, bounded request reader, header check.
#include "runner/debug/Debug_Packet.h"

#include <string.h>

void DebugWriter::Raw(const void* bytes, size_t size) {
    if (size == 0) return;
    if (m_position + size > m_bytes.size()) m_bytes.resize(m_position + size);
    memcpy(m_bytes.data() + m_position, bytes, size);
    m_position += size;
}

void DebugWriter::Text(const char* text) {
    if (text == nullptr) text = "<null>";
    size_t length = strlen(text);
    U32(static_cast<uint32_t>(length + 1));
    Raw(text, length + 1);
}

void DebugWriter::Patch(size_t at, uint32_t n) {
    size_t end = m_position;
    m_position = at;
    U32(n);
    m_position = end;
}

void DebugWriter::BeginReply(uint32_t command, bool withCommand) {
    Clear();
    U32(kDebugMagic);
    U32(0);
    if (withCommand) U32(command);
}

void DebugWriter::FinishReply() {
    m_position = m_bytes.size();
    Patch(4, static_cast<uint32_t>(m_bytes.size()));
}

bool DebugReader::Take(void* out, size_t count) {
    if (m_failed || count > m_size - m_position) {
        m_failed = true;
        memset(out, 0, count);
        return false;
    }
    memcpy(out, m_data + m_position, count);
    m_position += count;
    return true;
}

std::string DebugReader::Text() {
    uint32_t length = U32();
    if (m_failed || length > Remaining()) {
        m_failed = true;
        return std::string();
    }
    const char* at = reinterpret_cast<const char*>(m_data + m_position);
    m_position += length;
    // Stored as read, up to the first zero byte.
    return std::string(at, strnlen(at, length));
}

bool DebugReader::Bytes(size_t count, std::vector<uint8_t>* out) {
    if (m_failed || count > Remaining()) {
        m_failed = true;
        out->clear();
        return false;
    }
    out->assign(m_data + m_position, m_data + m_position + count);
    m_position += count;
    return true;
}

namespace {

uint32_t Word(const uint8_t* data, size_t offset) {
    uint32_t v;
    memcpy(&v, data + offset, 4);
    return v;
}

bool KnownCommand(uint32_t command) { return command >= kDebugFrameStatus && command <= kDebugSendSymbols && command != 5; }

}  // namespace

DebugPacketCheck DebugPacket_CheckHeader(const uint8_t* data, size_t size, DebugPacketHeader* header) {
    if (size < kDebugRequestHeader) return DebugPacketCheck::Short;
    if (Word(data, 0) != kDebugMagic) return DebugPacketCheck::BadMagic;
    if (Word(data, 4) != kDebugHeaderWord) return DebugPacketCheck::BadHeaderWord;
    uint32_t total = Word(data, 8);
    if (total < kDebugRequestHeader || total > kDebugMaxPacket) return DebugPacketCheck::BadSize;
    header->size = total;
    header->command = Word(data, 12);
    return KnownCommand(header->command) ? DebugPacketCheck::Ok : DebugPacketCheck::UnknownCommand;
}

const char* DebugPacket_CheckName(DebugPacketCheck check) {
    switch (check) {
    case DebugPacketCheck::Ok: return "ok";
    case DebugPacketCheck::Short: return "short header";
    case DebugPacketCheck::BadMagic: return "bad magic";
    case DebugPacketCheck::BadHeaderWord: return "bad header word";
    case DebugPacketCheck::BadSize: return "bad size";
    case DebugPacketCheck::UnknownCommand: return "unknown command";
    }
    return "?";
}
