// Virtual keys: on-screen rectangles in GUI coordinates that act as a key, or
// as a mouse button of device 0 when their key code is 0, while a pointer (the
// mouse's left button or a touch) presses them. Game code makes them with the
// virtual_key_* built-ins; the input poll tests the pointers against them and
// the frame end draws the shown ones.
//
// Main thread only.
#pragma once

#include <stdint.h>

#include "runner/input/IO_Main.h"

constexpr int32_t kVirtualKeyCount = 128;
constexpr uint16_t kVirtualKeyInUse = 0x1;
constexpr uint16_t kVirtualKeyShown = 0x2;

struct VirtualKey {
    uint16_t flags;        // kVirtualKeyInUse, kVirtualKeyShown
    uint16_t slot;         // its own slot number; the handle is slot + 1
    int32_t x1, y1, x2, y2;  // left and top edges inside, right and bottom outside
    int32_t width, height;
    int32_t reserved[2];
    int32_t key;           // 0: a mouse button of device 0
    int32_t button;        // the mouse button when key is 0 (0 as created)
};

// The slot table: allocated by IO_Init (null before and after the run).
VirtualKey* IO_VirtualKeys();
// The slots the table counts (128 from IO_VirtualKeysCreate on); a loaded
// save section sets it to the slots it held.
int32_t IO_VirtualKeyCount();
void IO_VirtualKeySetCount(int32_t count);
void IO_VirtualKeysCreate();
void IO_VirtualKeysFree();
// The first slot not in use, or -1. A freed slot that virtual_key_show marked
// shown afterwards is free all the same.
int32_t IO_VirtualKeyFindFree();
// Takes the first free slot; gives slot + 1, or -1 when all are used.
int32_t IO_VirtualKeyAdd(int32_t x, int32_t y, int32_t width, int32_t height, int32_t key);
void IO_VirtualKeyDelete(int32_t slot);
void IO_VirtualKeyDeleteAll();
// The touch copy: the window layer's pointer table, copied before each frame.
void IO_VirtualKeyClearTouchCopy();
// Copies the window layer's pointer table into the touch copy.
void IO_VirtualKeyCopyPointers();
void IO_UpdateVirtualKeys();
void IO_DrawVirtualKeys();
void VirtualKey_RegisterBuiltins();

// ---- the virtual-key section of saved games (IO_VirtualKeys_Save.cpp) ----
// The section: s32 854, s32 slot count (the table's count), then per slot
// flags and slot number (s16 each), x1, y1, x2, y2, width, height, the two
// reserved words, key code and mouse button (s32 each).

class ValueBuffer;

constexpr int32_t kVirtualKeySaveMark = 854;

void IO_SaveVirtualKeys(ValueBuffer* buffer);
// Reads the section into the table from slot 0 on, slot numbers as stored,
// and makes its slot count the table's count (0 for a negative count). False,
// the table untouched, when the section does not start with 854, holds more
// slots than the table, or is cut short. Without a table (input not started)
// the section is read and dropped.
bool IO_LoadVirtualKeys(ValueBuffer* buffer);
// Reads the section as IO_LoadVirtualKeys does, changing nothing. A section
// that does not start with the mark passes: the load refuses it on its own.
bool IO_CheckVirtualKeys(ValueBuffer* buffer);
