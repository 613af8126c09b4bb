/*
 * Keeps a table of on-screen rectangles and turns pointer presses inside them into key and mouse
 * button states of g_IOFrame. IO_VirtualKeysCreate must run first: without a table, adding,
 * updating and drawing do nothing. IO_VirtualKeyCopyPointers takes a snapshot of the pointers;
 * IO_UpdateVirtualKeys tests it against the rectangles and compares the result with g_hitMask to
 * find presses and releases. Game code comes in through the F_ handlers, which turn handles
 * counted from 1 into slots counted from 0.
 */
#include "runner/input/IO_VirtualKeys.h"

#include <string.h>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/input/IO_Internal.h"

namespace {

VirtualKey* g_keys = nullptr;
// The slots the table counts: all of them, unless a saved game's section
// that held fewer was loaded. Update, drawing, the search for a free slot
// and the saved section cover only these.
int32_t g_count = kVirtualKeyCount;
// Bit i: slot i was hit at the previous poll. The mask has 32 bits, so slots
// 32 and above never register a hit.
uint32_t g_hitMask = 0;
// A private copy, because the update sets the states it has used to 0 and must not do that in the
// window layer's own table.
PointerSlot g_touchCopy[kIOPointerSlotCount];

constexpr int32_t kMaskBits = 32;
// Two triangles per key.
constexpr int32_t kVerticesPerKey = 6;

bool SlotInRange(int32_t slot) { return slot >= 0 && slot < kVirtualKeyCount; }

// Writes one slot's result into the frame. With neither hit nor changed it writes nothing, so a
// real key with the same code keeps its state.
void ApplyKeyHit(const VirtualKey& key, bool hit, bool changed) {
    KeyboardState& f = g_IOFrame;
    if (key.key != 0) {
        if (key.key < 0 || key.key >= kIOKeyCount) return;
        if (hit) {
            f.keyHeld[key.key] = 1;
            if (changed) f.keyPressed[key.key] = 1;
        } else if (changed) {
            f.keyHeld[key.key] = 0;
            f.keyReleased[key.key] = 1;
        }
        return;
    }
    // Buttons count from 1. A key added with code 0 has button 0 and stops here without effect.
    if (key.button < 1 || key.button > kIOButtonCount) return;
    const int32_t i = IO_ButtonIndex(0, key.button);
    if (hit && changed) {
        f.buttonPressed[i] = 1;
    } else if (hit) {
        f.buttonHeld[i] = 1;
    } else if (changed) {
        f.buttonReleased[i] = 1;
    }
}

// A handle of game code (slot + 1) to its slot, or -1 after the report.
int32_t HandleSlot(const RValue* args) {
    // Handles 1 to 128 give slots 0 to 127; handle 0 or 129 is reported.
    const int32_t handle = Arg_GetInt32(args, 0);
    if (handle < 1 || handle > kVirtualKeyCount) {
        Error_ReportRuntime("Illegal virtual key handle");
        return -1;
    }
    return handle - 1;
}

void F_VirtualKeyAdd(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    const int32_t x = Arg_GetInt32(args, 0);
    const int32_t y = Arg_GetInt32(args, 1);
    const int32_t w = Arg_GetInt32(args, 2);
    const int32_t h = Arg_GetInt32(args, 3);
    const int32_t key = Arg_GetInt32(args, 4);
    Value_InitReal(result, IO_VirtualKeyAdd(x, y, w, h, key));
}

void F_VirtualKeyDelete(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    const int32_t slot = HandleSlot(args);
    if (slot >= 0) IO_VirtualKeyDelete(slot);
}

void F_VirtualKeyShow(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    const int32_t slot = HandleSlot(args);
    if (slot >= 0 && g_keys != nullptr) g_keys[slot].flags |= kVirtualKeyShown;
}

void F_VirtualKeyHide(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    const int32_t slot = HandleSlot(args);
    if (slot >= 0 && g_keys != nullptr) g_keys[slot].flags &= uint16_t(~kVirtualKeyShown);
}

}  // namespace

VirtualKey* IO_VirtualKeys() { return g_keys; }

int32_t IO_VirtualKeyCount() { return g_count; }

void IO_VirtualKeySetCount(int32_t count) {
    // Clamped to the table's size, as the loops index g_keys up to this count: -5 gives 0 and 200
    // gives 128.
    g_count = count < 0 ? 0 : count > kVirtualKeyCount ? kVirtualKeyCount : count;
}

void IO_VirtualKeysCreate() {
    if (g_keys == nullptr) {
        g_keys = static_cast<VirtualKey*>(
            Memory_Alloc(sizeof(VirtualKey) * kVirtualKeyCount, __FILE__, __LINE__, true));
    }
    // Also clears a table that already exists, so calling this again drops every key but keeps the
    // memory.
    memset(g_keys, 0, sizeof(VirtualKey) * kVirtualKeyCount);
    for (int32_t i = 0; i < kVirtualKeyCount; ++i) g_keys[i].slot = uint16_t(i);
    g_count = kVirtualKeyCount;
    g_hitMask = 0;
}

void IO_VirtualKeysFree() {
    Memory_Free(g_keys);
    g_keys = nullptr;
    // Back to the full count even without a table: IO_SaveVirtualKeys then still writes 128 blank
    // slots.
    g_count = kVirtualKeyCount;
    g_hitMask = 0;
}

int32_t IO_VirtualKeyFindFree() {
    if (g_keys == nullptr) return -1;
    for (int32_t i = 0; i < g_count; ++i) {
        if ((g_keys[i].flags & kVirtualKeyInUse) == 0) return i;
    }
    return -1;
}

int32_t IO_VirtualKeyAdd(int32_t x, int32_t y, int32_t width, int32_t height, int32_t key) {
    const int32_t slot = IO_VirtualKeyFindFree();
    if (slot < 0) return -1;
    VirtualKey& k = g_keys[slot];
    // Assigned, not or-ed, so a mark left by virtual_key_show on the free slot is dropped and a
    // new key starts hidden.
    k.flags = kVirtualKeyInUse;
    k.x1 = x;
    k.y1 = y;
    // The far edges are exclusive: x 10 with width 50 gives x2 60, and the key covers 10 to 59.
    k.x2 = x + width;
    k.y2 = y + height;
    k.width = width;
    k.height = height;
    k.reserved[0] = k.reserved[1] = 0;
    k.key = key;
    k.button = 0;
    return slot + 1;
}

void IO_VirtualKeyDelete(int32_t slot) {
    // Clears the shown bit together with the in-use bit, so the key also stops being drawn.
    if (g_keys != nullptr && SlotInRange(slot)) g_keys[slot].flags = 0;
}

void IO_VirtualKeyDeleteAll() {
    if (g_keys == nullptr) return;
    // Runs over the whole table, not g_count, to reach slots beyond a loaded section's count as
    // well.
    for (int32_t i = 0; i < kVirtualKeyCount; ++i) g_keys[i].flags = 0;
}

void IO_VirtualKeyClearTouchCopy() { memset(g_touchCopy, 0, sizeof g_touchCopy); }

void IO_VirtualKeyCopyPointers() { memcpy(g_touchCopy, IO_PointerSlots(), sizeof g_touchCopy); }

void IO_UpdateVirtualKeys() {
    if (g_keys == nullptr) return;
    uint32_t mask = 0;
    for (PointerSlot& touch : g_touchCopy) {
        // Only pointers with a negative state count as pressing.
        if (touch.state >= 0) continue;
        for (int32_t i = 0; i < g_count; ++i) {
            const VirtualKey& k = g_keys[i];
            if ((k.flags & kVirtualKeyInUse) == 0) continue;
            float gx, gy;
            Input_WindowToGui(float(touch.x), float(touch.y), &gx, &gy);
            // The cast cuts toward zero: 59.9 becomes 59 and is still inside a key whose x2 is 60.
            const int32_t x = int32_t(gx);
            const int32_t y = int32_t(gy);
            if (i < kMaskBits && k.x1 <= x && x < k.x2 && k.y1 <= y && y < k.y2) mask |= 1u << i;
        }
        // Used up: this entry gives no further hit until the pointers are copied again.
        touch.state = 0;
    }
    // Runs after all pointers are tested, so two touches on one key make a single hit.
    for (int32_t i = 0; i < g_count; ++i) {
        const VirtualKey& k = g_keys[i];
        if ((k.flags & kVirtualKeyInUse) == 0) continue;
        const bool hit = i < kMaskBits && (mask >> i & 1u) != 0;
        // With slot 0 hit before and slot 1 hit now, the masks 01 and 10 differ in both bits: slot
        // 0 is released and slot 1 pressed. The bound on i comes first because shifting a 32-bit
        // value by 32 or more is undefined.
        const bool changed = i < kMaskBits && ((mask ^ g_hitMask) >> i & 1u) != 0;
        ApplyKeyHit(k, hit, changed);
    }
    g_hitMask = mask;
}

void IO_DrawVirtualKeys() {
    if (g_keys == nullptr || g_InputServices.drawWindowTriangles == nullptr) return;
    int32_t shown = 0;
    for (int32_t i = 0; i < g_count; ++i) {
        // Tests the same bit as the fill loop below; the two must agree, as this count sizes the
        // vertex array.
        if ((g_keys[i].flags & kVirtualKeyShown) != 0) ++shown;
    }
    if (shown == 0) return;

    const int32_t clientW = g_InputServices.clientWidth != nullptr ? g_InputServices.clientWidth() : 0;
    const int32_t clientH = g_InputServices.clientHeight != nullptr ? g_InputServices.clientHeight() : 0;
    const int32_t guiW = g_InputServices.guiWidth != nullptr ? g_InputServices.guiWidth() : -1;
    const int32_t guiH = g_InputServices.guiHeight != nullptr ? g_InputServices.guiHeight() : -1;
    // A GUI size below 0 means none is given, and the client size stands in.
    const float refW = float(guiW >= 0 ? guiW : clientW);
    const float refH = float(guiH >= 0 ? guiH : clientH);
    if (refW <= 0.0f || refH <= 0.0f) return;  // nothing to map the keys onto
    int32_t x0 = 0, y0 = 0, x1 = clientW, y1 = clientH;
    if (g_InputServices.appSurfaceRect != nullptr) g_InputServices.appSurfaceRect(&x0, &y0, &x1, &y1);
    // Takes the left margin off both sides. With a client width of 1280 and x0 160 the span is
    // 960, so x 320 in a 640 wide GUI lands at 320 / 640 * 960 + 160 = 640.
    const float spanW = float(clientW - 2 * x0);
    const float spanH = float(clientH - 2 * y0);

    float* xy = static_cast<float*>(
        Memory_Alloc(sizeof(float) * 2 * kVerticesPerKey * shown, __FILE__, __LINE__, false));
    float* v = xy;
    for (int32_t i = 0; i < g_count; ++i) {
        const VirtualKey& k = g_keys[i];
        if ((k.flags & kVirtualKeyShown) == 0) continue;
        const float ax = float(k.x1) / refW * spanW + float(x0);
        const float bx = float(k.x2) / refW * spanW + float(x0);
        const float ay = float(k.y1) / refH * spanH + float(y0);
        const float by = float(k.y2) / refH * spanH + float(y0);
        // Six x, y pairs: one triangle over the top right corner, one over the bottom left,
        // sharing the diagonal.
        const float quad[12] = {ax, ay, bx, ay, bx, by, bx, by, ax, by, ax, ay};
        memcpy(v, quad, sizeof quad);
        v += 12;
    }
    g_InputServices.drawWindowTriangles(xy, kVerticesPerKey * shown);
    Memory_Free(xy);
}

// The last number matches the arguments that the handler reads from args.
void VirtualKey_RegisterBuiltins() {
    Builtin_Register("virtual_key_add", F_VirtualKeyAdd, 5);
    Builtin_Register("virtual_key_delete", F_VirtualKeyDelete, 1);
    Builtin_Register("virtual_key_show", F_VirtualKeyShow, 1);
    Builtin_Register("virtual_key_hide", F_VirtualKeyHide, 1);
}
