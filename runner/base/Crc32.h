// CRC-32 (the reflected 0xEDB88320 polynomial of zip and PNG).
#pragma once

#include <stddef.h>
#include <stdint.h>

uint32_t Crc32_Update(uint32_t crc, const void* data, size_t size);
uint32_t Crc32_Of(const void* data, size_t size);
// The engine CRC-32 of a zero-terminated text (no final inversion, so the
// complement of Crc32_Of over the same bytes); 0xFFFFFFFF for null.
uint32_t Crc32_OfString(const char* text);
