// Builds small ZIP archives in memory for the archive tests: stored or
// deflated entries, with the header variations the reader must cope with.
#pragma once

#include <stdint.h>
#include <stdio.h>
#include <unistd.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace ziptest {

// Where the system's unzip tool is looked for (Debian package unzip).
constexpr const char* kUnzipTool = "/usr/bin/unzip";
inline bool HaveUnzipTool() { return access(kUnzipTool, X_OK) == 0; }

// Runs "unzip -tq" on the archive: true when it reports no errors; what it
// printed goes to *output.
inline bool UnzipToolAccepts(const std::string& path, std::string* output) {
    // Bounded, as every process a test starts.
    const std::string command = "timeout -k 5 30 " + std::string(kUnzipTool) + " -tq '" + path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    char line[256];
    while (fgets(line, sizeof line, pipe) != nullptr) *output += line;
    return pclose(pipe) == 0 && output->find("No errors detected") != std::string::npos;
}

struct Entry {
    std::string name;
    std::string data;
    bool deflate = true;
    uint16_t madeBy = 0;           // host in the high byte (3: Unix)
    uint32_t attributes = 0;       // external attributes
    std::string localExtra;        // extra field of the local header only
    bool dataDescriptor = false;   // sizes and CRC after the data, zero in the local header
    bool wrongCrc = false;         // the directory's CRC is off by one
    int64_t claimedSize = -1;      // the uncompressed size both headers give, when not the data's
};

inline void Put16(std::string* out, uint32_t v) {
    out->push_back(char(v & 0xFF));
    out->push_back(char((v >> 8) & 0xFF));
}
inline void Put32(std::string* out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

inline std::string RawDeflate(const std::string& data) {
    z_stream s{};
    deflateInit2(&s, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&s, uLong(data.size())) + 16, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    s.avail_in = uInt(data.size());
    s.next_out = reinterpret_cast<Bytef*>(&out[0]);
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// The archive's bytes; `prefix` goes before the first local header (offsets
// stay relative to the file start), `comment` after the end record.
inline std::string Build(const std::vector<Entry>& entries, const std::string& comment = "") {
    std::string out, central;
    for (const Entry& e : entries) {
        const uint32_t offset = uint32_t(out.size());
        const std::string body = e.deflate ? RawDeflate(e.data) : e.data;
        uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), uInt(e.data.size())));
        if (e.wrongCrc) crc += 1;
        const uint16_t method = e.deflate ? 8 : 0;
        const uint16_t flags = e.dataDescriptor ? 8 : 0;
        const uint32_t size = e.claimedSize >= 0 ? uint32_t(e.claimedSize) : uint32_t(e.data.size());
        Put32(&out, 0x04034B50);
        Put16(&out, 20);
        Put16(&out, flags);
        Put16(&out, method);
        Put16(&out, 0);       // time
        Put16(&out, 0x21);    // date: 1980-01-01
        Put32(&out, e.dataDescriptor ? 0 : crc);
        Put32(&out, e.dataDescriptor ? 0 : uint32_t(body.size()));
        Put32(&out, e.dataDescriptor ? 0 : size);
        Put16(&out, uint32_t(e.name.size()));
        Put16(&out, uint32_t(e.localExtra.size()));
        out += e.name;
        out += e.localExtra;
        out += body;
        if (e.dataDescriptor) {
            Put32(&out, 0x08074B50);
            Put32(&out, crc);
            Put32(&out, uint32_t(body.size()));
            Put32(&out, size);
        }
        Put32(&central, 0x02014B50);
        Put16(&central, e.madeBy);
        Put16(&central, 20);
        Put16(&central, flags);
        Put16(&central, method);
        Put16(&central, 0);
        Put16(&central, 0x21);
        Put32(&central, crc);
        Put32(&central, uint32_t(body.size()));
        Put32(&central, size);
        Put16(&central, uint32_t(e.name.size()));
        Put16(&central, 0);  // extra
        Put16(&central, 0);  // comment
        Put16(&central, 0);  // disk
        Put16(&central, 0);  // internal attributes
        Put32(&central, e.attributes);
        Put32(&central, offset);
        central += e.name;
    }
    const uint32_t dirOffset = uint32_t(out.size());
    out += central;
    Put32(&out, 0x06054B50);
    Put16(&out, 0);
    Put16(&out, 0);
    Put16(&out, uint32_t(entries.size()));
    Put16(&out, uint32_t(entries.size()));
    Put32(&out, uint32_t(central.size()));
    Put32(&out, dirOffset);
    Put16(&out, uint32_t(comment.size()));
    out += comment;
    return out;
}

}  // namespace ziptest
