#include "runner/debug/DLL_Inspect.h"

#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iterator>

namespace {

// A file this short cannot hold an ELF header and anything after it.
constexpr uint64_t kMinimumSize = 64;
// ELF identification and header fields read (64-bit layout).
constexpr size_t kIdentClass = 4;     // 1: 32-bit, 2: 64-bit
constexpr size_t kIdentData = 5;      // 1: little-endian, 2: big-endian
constexpr size_t kTypeOffset = 16;    // u16 e_type
constexpr size_t kMachineOffset = 18; // u16 e_machine
constexpr size_t kHeaderRead = 20;
constexpr uint8_t kClass64 = 2;
constexpr uint8_t kDataLittle = 1;
constexpr uint16_t kTypeShared = 3;  // ET_DYN

struct Machine {
    uint16_t value;
    const char* name;
};
const Machine kMachines[] = {
    {2, "SPARC"},     {3, "x86/I386"},  {8, "MIPS"},       {20, "POWERPC"}, {21, "POWERPC64"},
    {22, "S390"},     {40, "ARM"},      {42, "SH"},        {43, "SPARCV9"}, {50, "IA64"},
    {62, "x64/AMD64"}, {183, "ARM64"},  {243, "RISCV"},    {258, "LOONGARCH"},
};

// Machines a library for a desktop game is plausibly built for: a mismatch
// with one of these is certain, with any other only possible (the header
// may be damaged).
bool WellKnown(uint16_t machine) { return machine == 3 || machine == 50 || machine == 62 || machine == 183; }

uint16_t U16(const uint8_t* p, bool little) {
    return little ? uint16_t(p[0] | p[1] << 8) : uint16_t(p[0] << 8 | p[1]);
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

}  // namespace

const char* DLL_MachineName(uint16_t machine) {
    for (const Machine& m : kMachines) {
        if (m.value == machine) return m.name;
    }
    return "Unknown";
}

std::string DLL_InspectHeader(const uint8_t* h, size_t n, uint64_t fileSize) {
    if (fileSize == 0) return "The file is empty.";
    if (fileSize <= kMinimumSize) return "The file is too small to be a valid shared library.";
    if (n < 4) return "Couldn't check the ELF signature for the file.";
    if (!(h[0] == 0x7F && h[1] == 'E' && h[2] == 'L' && h[3] == 'F')) {
        const char* hint = "";
        if (h[0] == 'M' && h[1] == 'Z') {
            hint = " Looks like a Windows binary (DLL).";
        } else if ((h[0] == 0xCE || h[0] == 0xCF) && h[1] == 0xFA && h[2] == 0xED && h[3] == 0xFE) {
            hint = " Looks like a Mac binary (DyLib).";
        } else if (h[0] == 0xCA && h[1] == 0xFE && h[2] == 0xBA && h[3] == 0xBE) {
            hint = " Looks like a Mac binary (DyLib).";
        }
        return Format("The file is not a valid shared library (expected the ELF signature 0x7f454c46, got 0x%02x%02x%02x%02x).%s",
                      h[0], h[1], h[2], h[3], hint);
    }
    if (n < kHeaderRead) return "Couldn't read the ELF header from the file.";
    const bool little = h[kIdentData] == kDataLittle;
    const uint16_t type = U16(h + kTypeOffset, little);
    const uint16_t machine = U16(h + kMachineOffset, little);
    if (machine != kExtensionGameMachine) {
        return Format("%s mismatch - library is type %u (%s), game is type %u (%s).",
                      WellKnown(machine) ? "Machine type" : "Possible machine type", unsigned(machine),
                      DLL_MachineName(machine), unsigned(kExtensionGameMachine), DLL_MachineName(kExtensionGameMachine));
    }
    if (h[kIdentClass] != kClass64) {
        return Format("The library is not a 64-bit ELF file (class %u, expected %u).", unsigned(h[kIdentClass]),
                      unsigned(kClass64));
    }
    if (!little) {
        return Format("The library is not a little-endian ELF file (data encoding %u, expected %u).",
                      unsigned(h[kIdentData]), unsigned(kDataLittle));
    }
    if (type != kTypeShared) {
        return Format("The file is not a shared library (ELF type %u, expected %u).", unsigned(type),
                      unsigned(kTypeShared));
    }
    return std::string();
}

std::string DLL_InspectFile(const char* path) {
    struct stat info;
    if (path == nullptr || stat(path, &info) != 0) return "File doesn't exist.";
    if (S_ISDIR(info.st_mode)) return "Path points to a directory, not a file.";
    // Non-blocking: a pipe standing where the library should be must not hang the load.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return "Couldn't open the file for inspection.";
    struct stat opened;
    uint8_t header[kHeaderRead] = {};
    ssize_t got = -1;
    if (fstat(fd, &opened) == 0) got = pread(fd, header, sizeof header, 0);
    close(fd);
    if (got < 0) return "Couldn't check the ELF signature for the file.";
    return DLL_InspectHeader(header, size_t(got), uint64_t(opened.st_size));
}
