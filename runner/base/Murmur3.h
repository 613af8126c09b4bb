// MurmurHash3, x86 32-bit variant: the runtime's hash of names and texts.
#pragma once

#include <stddef.h>
#include <stdint.h>

uint32_t Hash_Murmur3(const void* bytes, size_t length, uint32_t seed);
// Hash_Murmur3 of the text's bytes without the terminator, seed 0.
uint32_t Hash_String(const char* text);
