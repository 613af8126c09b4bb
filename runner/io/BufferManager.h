// The buffer table: game code holds buffer references (type code 0x8000001,
// the slot index in the low 32 bits); the table maps them to IBuffer objects.
// A slot is empty (null), reserved (a placeholder no lookup ever returns) or
// live. The lowest empty slot is always taken first; the table grows to 32
// slots, then doubles.
//
// Slot reservation and release hold the "Buffer_Alloc" lock so that threads
// outside the main loop never hand out or free one slot twice; lookups take no
// lock. The main loop holds "g_pBufferMutex" for each frame's update and
// draw, and extension threads take it around their reads and writes.
#pragma once

#include <stdint.h>

#include "runner/code/Code_DirectCalls.h"

class IBuffer;
class Mutex;

// The invalid reference's index.
constexpr int32_t kBufferInvalidIndex = -1;

// The lowest empty slot, now reserved.
int32_t Buffer_AllocSlot();
// A new zero-filled buffer in a new slot; -1 (and the runtime error
// "Unknown buffer type, ...") for a type outside 0 to 4.
int32_t Buffer_Create(int32_t size, int32_t type, int32_t alignment);
// A buffer over bytes in a new slot: a fast buffer copies them (its position
// ends at their end); other types adopt them, freeing them when owns is set.
// The used size is the whole size.
int32_t Buffer_CreateFromMemory(void* bytes, int32_t size, bool owns, int32_t type, int32_t alignment);
// Gives a slot to a buffer made elsewhere.
int32_t Buffer_Adopt(IBuffer* buffer);
// The live buffer in the slot, or null.
IBuffer* Buffer_GetByIndex(int32_t index);
// Buffer_WriteById, the write of one value that compiled game code calls
// for buffer_write, is declared with the other direct calls
// (runner/code/Code_DirectCalls.h).
int32_t Buffer_WriteRawById(int32_t index, const void* bytes, int32_t count);
// Destroys the slot's buffer, if any, and empties the slot.
void Buffer_Delete(int32_t index);
// Destroys every buffer (game end, restart, game change).
void Buffer_DeleteAll();
// Live slots; the highest live index (-1 when none) and the slot count.
int32_t Buffer_CountLive(int32_t* lastIndex, int32_t* slotCount);
int32_t Buffer_SlotCount();

// "g_pBufferMutex".
Mutex& Buffer_FrameMutex();

// Registers the buffer built-ins (the "Buffers.." group).
void Buffer_RegisterBuiltins();
