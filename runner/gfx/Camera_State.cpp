// The camera table in saved games.
//
// Form, in the buffer's value kinds (s32 and f32, little-endian):
//   s32 capacity of the table;
//   per slot in order: s32 1 and a camera record, or s32 0 for a free slot;
//   camera record: s32 id; the six matrices (projection, view,
//   view-projection, inverse projection, inverse view, inverse
//   view-projection), 16 f32 each in element order; f32 view x, view y,
//   width, height, speed x, speed y, border x, border y, angle; s32 target;
//   s32 begin, end and update script (the script id, or -1 for none and for
//   a method value, which a saved game cannot hold); s32 plain 2D; s32 dirty.
//
// Reading checks the whole table before it touches the live one, so a cut
// short or corrupt save leaves the cameras as they were.
#include <memory>
#include <vector>

#include "runner/code/Code_Main.h"
#include "runner/code/Code_Save.h"
#include "runner/gfx/Camera.h"

namespace {

// The buffer value kind of 32-bit floats.
constexpr int32_t kBufferF32 = 8;
// Bytes of the smallest slot entry (a free slot's s32 0).
constexpr size_t kFreeSlotBytes = 4;

bool IsMethodValue(const RValue* value) { return Value_Kind(value) == VALUE_OBJECT; }

void PutS32(ValueBuffer* b, double n) {
    RValue v;
    Value_InitReal(&v, n);
    v.flags = 0;
    b->Write(kBufferS32, &v);
}

void PutF32(ValueBuffer* b, float f) {
    RValue v;
    Value_InitReal(&v, f);
    v.flags = 0;
    b->Write(kBufferF32, &v);
}

bool GetNumber(ValueBuffer* b, int32_t type, double* out) {
    TempValue v;
    if (!b->Read(type, &v.v)) return false;
    *out = Value_ToReal(&v.v);
    return true;
}

bool GetS32(ValueBuffer* b, int32_t* out) {
    double d;
    if (!GetNumber(b, kBufferS32, &d)) return false;
    *out = int32_t(d);
    return true;
}

bool GetF32(ValueBuffer* b, float* out) {
    double d;
    if (!GetNumber(b, kBufferF32, &d)) return false;
    *out = float(d);
    return true;
}

void PutScript(ValueBuffer* b, const RValue* script) {
    if (IsMethodValue(script)) {
        PutS32(b, -1);
        return;
    }
    RValue copy = *script;
    PutS32(b, Arg_GetInt32(&copy, 0));
}

float* Matrices(CCamera* c, int i) {
    float* all[6] = {c->projection, c->view, c->viewProjection, c->invProjection, c->invView, c->invViewProjection};
    return all[i];
}

void WriteCamera(ValueBuffer* b, CCamera* c) {
    PutS32(b, c->id);
    for (int m = 0; m < 6; ++m) {
        const float* matrix = Matrices(c, m);
        for (int i = 0; i < 16; ++i) PutF32(b, matrix[i]);
    }
    for (float f : {c->viewX, c->viewY, c->viewWidth, c->viewHeight, c->speedX, c->speedY, c->borderX, c->borderY,
                    c->angle}) {
        PutF32(b, f);
    }
    PutS32(b, c->target);
    PutScript(b, &c->beginScript);
    PutScript(b, &c->endScript);
    PutScript(b, &c->updateScript);
    PutS32(b, c->plain2D ? 1 : 0);
    PutS32(b, c->dirty ? 1 : 0);
}

// A camera from a record; null when the bytes run out.
std::unique_ptr<CCamera> ReadCamera(ValueBuffer* b) {
    auto c = std::make_unique<CCamera>();
    if (!GetS32(b, &c->id)) return nullptr;
    for (int m = 0; m < 6; ++m) {
        float* matrix = Matrices(c.get(), m);
        for (int i = 0; i < 16; ++i) {
            if (!GetF32(b, &matrix[i])) return nullptr;
        }
    }
    for (float* f : {&c->viewX, &c->viewY, &c->viewWidth, &c->viewHeight, &c->speedX, &c->speedY, &c->borderX,
                     &c->borderY, &c->angle}) {
        if (!GetF32(b, f)) return nullptr;
    }
    if (!GetS32(b, &c->target)) return nullptr;
    for (RValue* script : {&c->beginScript, &c->endScript, &c->updateScript}) {
        int32_t id;
        if (!GetS32(b, &id)) return nullptr;
        Value_InitReal(script, id);
    }
    double flag;
    if (!GetNumber(b, kBufferS32, &flag)) return nullptr;
    c->plain2D = flag > 0.5;
    if (!GetNumber(b, kBufferS32, &flag)) return nullptr;
    c->dirty = flag > 0.5;
    return c;
}

}  // namespace

void CCameraManager::WriteState(ValueBuffer* buffer) {
    PutS32(buffer, capacity);
    for (int32_t i = 0; i < capacity; ++i) {
        CCamera* c = slots[i];
        PutS32(buffer, c != nullptr ? 1 : 0);
        if (c != nullptr) WriteCamera(buffer, c);
    }
}

namespace {

// The cameras of a saved table and its slot count. False, with the position
// where it was, when the bytes are cut short or hold no camera table.
bool ParseState(ValueBuffer* buffer, std::vector<std::unique_ptr<CCamera>>* read, int32_t* slots) {
    const size_t start = buffer->Tell();
    auto fail = [&] {
        buffer->Seek(start);
        return false;
    };
    int32_t count = 0;
    if (!GetS32(buffer, &count) || count < 0) return fail();
    // Every slot takes at least one s32, which bounds a count from corrupt bytes.
    if (size_t(count) > (buffer->Size() - buffer->Tell()) / kFreeSlotBytes) return fail();
    for (int32_t i = 0; i < count; ++i) {
        double present;
        if (!GetNumber(buffer, kBufferS32, &present)) return fail();
        if (present <= 0.5) continue;
        std::unique_ptr<CCamera> c = ReadCamera(buffer);
        // A saved camera's id is its slot, so no id lies past the table.
        if (c == nullptr || c->id >= count) return fail();
        read->push_back(std::move(c));
    }
    *slots = count;
    return true;
}

}  // namespace

bool CCameraManager::CheckState(ValueBuffer* buffer) {
    std::vector<std::unique_ptr<CCamera>> read;
    int32_t count = 0;
    return ParseState(buffer, &read, &count);
}

bool CCameraManager::ReadState(ValueBuffer* buffer) {
    std::vector<std::unique_ptr<CCamera>> read;
    int32_t count = 0;
    if (!ParseState(buffer, &read, &count)) return false;
    // The cameras go, but not the instance their scripts run on: the loaded
    // room goes on without a room start, which alone would make it again.
    // Each camera is placed at its id, the table growing only where an id
    // needs it, so the saved slot count is not taken over.
    DestroyCameras();
    for (std::unique_ptr<CCamera>& c : read) {
        const int32_t id = c->id;
        InsertAt(c.release(), id);
    }
    RebuildViewCameras();
    return true;
}
