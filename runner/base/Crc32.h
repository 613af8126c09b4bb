// The engine's CRC-32: the reflected CRC with the polynomial 0xEDB88320,
// started at 0xFFFFFFFF and left without the final inversion, so it is the
// bitwise complement of the standard CRC-32 (the one zlib and ZIP use) of the
// same bytes.
#pragma once

#include <stddef.h>
#include <stdint.h>

// The engine CRC-32 of the bytes; 0xFFFFFFFF for no bytes.
uint32_t Crc32_Update(const void* bytes, size_t count);

// Goes on from running, an engine value so far (0xFFFFFFFF to begin): a range
// made of several pieces gives the value of the whole range.
uint32_t Crc32_Continue(uint32_t running, const void* bytes, size_t count);

// The engine CRC-32 of a zero-terminated text, without its terminator;
// 0xFFFFFFFF for null.
uint32_t Crc32_OfString(const char* text);
