// The virtual-key section of saved games: the whole slot table, read back
// into a copy first so that a damaged section leaves the table as it was.
#include <string.h>

#include <initializer_list>

#include "runner/code/Code_Save.h"
#include "runner/code/Code_Value.h"
#include "runner/input/IO_VirtualKeys.h"

namespace {

// Buffer value types of the section (the byte buffers' numbering).
constexpr int32_t kTypeS16 = 4;
constexpr int32_t kTypeS32 = 6;

void Put(ValueBuffer* b, int32_t type, double v) {
    RValue value;
    Value_InitReal(&value, v);
    b->Write(type, &value);
}

// Reads one number; ok turns false for good when the buffer runs out.
struct Reader {
    ValueBuffer* b;
    bool ok = true;
    double Next(int32_t type) {
        RValue v;
        Value_InitReal(&v, 0);
        if (ok && !b->Read(type, &v)) ok = false;
        return ok ? v.real : 0;
    }
    int32_t S32() { return static_cast<int32_t>(Next(kTypeS32)); }
    int16_t S16() { return static_cast<int16_t>(Next(kTypeS16)); }
};

}  // namespace

void IO_SaveVirtualKeys(ValueBuffer* b) {
    Put(b, kTypeS32, kVirtualKeySaveMark);
    Put(b, kTypeS32, kVirtualKeyCount);
    const VirtualKey* keys = IO_VirtualKeys();
    for (int32_t i = 0; i < kVirtualKeyCount; ++i) {
        VirtualKey k{};
        if (keys != nullptr) {
            k = keys[i];
        } else {
            k.slot = static_cast<uint16_t>(i);
        }
        Put(b, kTypeS16, static_cast<int16_t>(k.flags));
        Put(b, kTypeS16, static_cast<int16_t>(k.slot));
        for (int32_t v : {k.x1, k.y1, k.x2, k.y2, k.width, k.height, k.reserved[0], k.reserved[1], k.key, k.button}) {
            Put(b, kTypeS32, v);
        }
    }
}

bool IO_LoadVirtualKeys(ValueBuffer* b) {
    Reader r{b};
    if (r.S32() != kVirtualKeySaveMark || !r.ok) return false;
    const int32_t count = r.S32();
    if (!r.ok || count > kVirtualKeyCount) return false;
    VirtualKey loaded[kVirtualKeyCount];
    VirtualKey* keys = IO_VirtualKeys();
    if (keys != nullptr) {
        memcpy(loaded, keys, sizeof loaded);
    } else {
        memset(loaded, 0, sizeof loaded);
    }
    for (int32_t i = 0; i < count; ++i) {
        VirtualKey& k = loaded[i];
        k.flags = static_cast<uint16_t>(r.S16());
        r.S16();  // the slot number: always the record's own index
        k.slot = static_cast<uint16_t>(i);
        for (int32_t* v : {&k.x1, &k.y1, &k.x2, &k.y2, &k.width, &k.height, &k.reserved[0], &k.reserved[1], &k.key,
                           &k.button}) {
            *v = r.S32();
        }
    }
    if (!r.ok) return false;
    if (keys != nullptr) memcpy(keys, loaded, sizeof loaded);
    return true;
}
