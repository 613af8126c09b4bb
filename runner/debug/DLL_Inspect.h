// Inspection of an extension library's file: whether it is a shared library
// this program can load (ELF, 64-bit, little-endian, x86-64, shared object),
// and if not, one sentence saying why. The loader refuses a file with a
// diagnosis before it is handed to the dynamic linker, and appends the
// sentence to its failure line.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

// The running program's own machine (x86-64).
constexpr uint16_t kExtensionGameMachine = 62;

// The name of an ELF machine number ("Unknown" for one not in the table).
const char* DLL_MachineName(uint16_t machine);

// The diagnosis of the file at path; empty when it is a shared library for
// this machine.
std::string DLL_InspectFile(const char* path);

// The diagnosis of a file's first bytes (header, at most headerSize bytes
// read) given its whole size: what DLL_InspectFile says once the file opened.
std::string DLL_InspectHeader(const uint8_t* header, size_t headerSize, uint64_t fileSize);
