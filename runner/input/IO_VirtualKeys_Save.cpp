// The virtual-key section of saved games: the whole slot table, read back
// into a copy first so that a damaged section leaves the table as it was.
#include <string.h>

#include <initializer_list>

#include "runner/code/Code_Save.h"
#include "runner/code/Code_Value.h"
#include "runner/input/IO_VirtualKeys.h"

namespace {

using Reader = SaveFieldReader;

}  // namespace

void IO_SaveVirtualKeys(ValueBuffer* b) {
    SaveField_Put(b, kBufferS32, kVirtualKeySaveMark);
    const int32_t count = IO_VirtualKeyCount();
    SaveField_Put(b, kBufferS32, count);
    const VirtualKey* keys = IO_VirtualKeys();
    for (int32_t i = 0; i < count; ++i) {
        VirtualKey k{};
        if (keys != nullptr) {
            k = keys[i];
        } else {
            k.slot = static_cast<uint16_t>(i);
        }
        SaveField_Put(b, kBufferS16, static_cast<int16_t>(k.flags));
        SaveField_Put(b, kBufferS16, static_cast<int16_t>(k.slot));
        for (int32_t v : {k.x1, k.y1, k.x2, k.y2, k.width, k.height, k.reserved[0], k.reserved[1], k.key, k.button}) {
            SaveField_Put(b, kBufferS32, v);
        }
    }
}

namespace {

// Reads the section over a copy of the table (zeros without one).
// Gives the section's slot count.
bool ParseKeys(ValueBuffer* b, VirtualKey (&loaded)[kVirtualKeyCount], int32_t* count) {
    Reader r{b};
    if (r.S32() != kVirtualKeySaveMark || !r.ok) return false;
    *count = r.S32();
    if (!r.ok || *count > kVirtualKeyCount) return false;
    const VirtualKey* keys = IO_VirtualKeys();
    if (keys != nullptr) {
        memcpy(loaded, keys, sizeof loaded);
    } else {
        memset(loaded, 0, sizeof loaded);
    }
    for (int32_t i = 0; i < *count; ++i) {
        VirtualKey& k = loaded[i];
        k.flags = static_cast<uint16_t>(r.S16());
        k.slot = static_cast<uint16_t>(r.S16());
        for (int32_t* v : {&k.x1, &k.y1, &k.x2, &k.y2, &k.width, &k.height, &k.reserved[0], &k.reserved[1], &k.key,
                           &k.button}) {
            *v = r.S32();
        }
    }
    return r.ok;
}

}  // namespace

bool IO_LoadVirtualKeys(ValueBuffer* b) {
    VirtualKey loaded[kVirtualKeyCount];
    int32_t count = 0;
    if (!ParseKeys(b, loaded, &count)) return false;
    if (VirtualKey* keys = IO_VirtualKeys()) {
        memcpy(keys, loaded, sizeof loaded);
        IO_VirtualKeySetCount(count);
    }
    return true;
}

bool IO_CheckVirtualKeys(ValueBuffer* b) {
    // A section that does not start with the mark is refused by the load
    // itself, after the sections before it were restored; any other damage
    // (a cut, more slots than the table holds) refuses the whole save.
    const size_t start = b->Tell();
    Reader r{b};
    const int32_t mark = r.S32();
    if (r.ok && mark != kVirtualKeySaveMark) return true;
    b->Seek(start);
    VirtualKey loaded[kVirtualKeyCount];
    int32_t count = 0;
    return ParseKeys(b, loaded, &count);
}
