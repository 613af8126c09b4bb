#include "runner/gfx/Camera.h"

#include <math.h>
#include <string.h>

#include "runner/code/Code_Call.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Script.h"
#include "runner/gfx/Camera_Internal.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Graphics_Internal.h"
#include "runner/gfx/Matrix.h"
#include "runner/object/Event_Dispatch.h"
#include "runner/object/Instance.h"
#include "runner/object/Instance_Setup.h"
#include "runner/object/Object_Class.h"
#include "runner/room/Room.h"
#include "runner/run/MainLoop.h"
#include "runner/sprite/Surface.h"

CCameraManager g_CameraManager;
int32_t g_DefaultCameraId = -1;

namespace {

// The eye sits this far in front of the room plane; the depth range covers
// every layer depth (-16000..16000) seen from there.
constexpr float kEyeZ = -16000.0f;
constexpr float kNear = 0.0f;
constexpr float kFar = 32000.0f;
// Perspective cameras look from a unit-wide near plane.
constexpr float kPerspectiveNear = 1.0f;
// Targets from this value up are instance ids; below it, object indices.
constexpr int32_t kFirstInstanceId = 100000;
// Script indices below this become script ids by adding it.
constexpr int32_t kScriptIdBase = 100000;
// Instances a camera never follows: destroyed, deactivated or pending destruction.
constexpr uint32_t kNotFollowed = kInstDestroyed | kInstDeactivated | kInstDestroyPending;

// Rectangles within this distance of a cached one reuse its matrices.
constexpr float kCacheEpsilon = 0.00001f;
// Matrix sets kept for reuse; the one used longest ago is replaced.
constexpr int kCacheSize = 16;

struct CacheEntry {
    float matrices[6][16];  // projection, view, view-projection, and their inverses
    float x, y, w, h, angle;
    bool plain2D;
    int64_t stamp = -1;     // the frame it was last used in; -1: empty
};

struct CameraCache {
    CacheEntry entries[kCacheSize];
};
CameraCache g_cache;

bool Near(float a, float b) { return fabsf(a - b) <= kCacheEpsilon; }

void Invert(float* out, const float* m) {
    memcpy(out, m, 16 * sizeof(float));
    // A singular matrix stays as it is.
    Matrix_Invert(out);
}

// The collector frees an unreachable proxy; one made while the collector was
// off has no slot and is deleted by its owner.
void DropProxy(Camera_GCProxy* proxy) {
    if (proxy == nullptr) return;
    proxy->camera = nullptr;
    ObjectContainer_Remove(proxy);
    if (proxy->slotIndex < 0) delete proxy;
}

void ForgetScriptInstance(CCameraManager* m) { Instance_ForgetInternal(&m->scriptInstance); }


bool IsMethod(const RValue* value) {
    return Value_Kind(value) == VALUE_OBJECT && value->obj != nullptr && value->obj->kind == OBJECT_KIND_METHOD;
}

// The instance a target names, or null: an instance id, or the first live
// instance of an object.
CInstance* FollowedInstance(int32_t target) {
    if (target >= kFirstInstanceId) {
        CInstance* inst = Instance_FindById(target);
        if (inst == nullptr || (inst->instanceFlags & kNotFollowed) != 0) return nullptr;
        return inst;
    }
    CObject* object = Object_FindByIndex(target);
    if (object == nullptr) return nullptr;
    for (SLinkedListNode* n = object->instances.head; n != nullptr; n = n->next) {
        if (n->instance != nullptr && (n->instance->instanceFlags & kNotFollowed) == 0) return n->instance;
    }
    return nullptr;
}

// One axis of the follow step: the new start of a span of length size that
// keeps position at least border away from its edges, clamped to the room
// and limited to speed per update.
float FollowAxis(float start, float size, float position, float border, float speed, bool hasRoom, float roomSize) {
    float next = start;
    if (2 * border >= size) next = position - size / 2;
    else if (start > position - border) next = position - border;
    else if (position + border > start + size) next = position + border - size;
    next = fmaxf(0.0f, next);
    if (hasRoom && next + size > roomSize) next = roomSize - size;
    if (speed >= 0) {
        if (start - next > speed) next = start - speed;
        if (next - start > speed) next = start + speed;
    }
    return next;
}

}  // namespace

// ---- the proxy ----

Camera_GCProxy::Camera_GCProxy(CCamera* owner) : ZBObjectBase(0, VALUE_UNSET), camera(owner) {
    GC_RegisterObject(this);
    kind = OBJECT_KIND_CONTAINER;
    ObjectContainer_Add(this);
}

Camera_GCProxy::~Camera_GCProxy() {
    if (camera != nullptr && camera->proxy == this) camera->proxy = nullptr;
}

bool Camera_GCProxy::Mark() {
    if (!ZBObjectBase::Mark()) return false;
    if (camera != nullptr) {
        GC_MarkValue(&camera->beginScript);
        GC_MarkValue(&camera->endScript);
        GC_MarkValue(&camera->updateScript);
    }
    return true;
}

void Camera_GCProxy::Free(bool keepSmallMap) {
    ZBObjectBase::Free(keepSmallMap);
    delete this;
}

void Camera_GCProxy::FreeToList(bool keepSmallMap, DecrefList* list) {
    ZBObjectBase::FreeToList(keepSmallMap, list);
    delete this;
}

// ---- CCamera ----

CCamera::CCamera() {
    for (float* m : {projection, view, viewProjection, invProjection, invView, invViewProjection}) Matrix_Identity(m);
    Value_InitReal(&beginScript, -1);
    Value_InitReal(&endScript, -1);
    Value_InitReal(&updateScript, -1);
    beginScript.flags = endScript.flags = updateScript.flags = 0;
}

CCamera::~CCamera() { Release(); }

void CCamera::Release() {
    DropProxy(proxy);
    proxy = nullptr;
    Value_Free(&beginScript);
    Value_Free(&endScript);
    Value_Free(&updateScript);
    Value_InitReal(&beginScript, -1);
    Value_InitReal(&endScript, -1);
    Value_InitReal(&updateScript, -1);
}

namespace {

bool IsPlain2D(const float* projection, const float* view) {
    for (int i : {1, 2, 4, 6, 8, 9, 11}) {
        if (projection[i] != 0) return false;
    }
    return view[2] == 0 && view[6] == 0;
}

void DeriveProducts(CCamera* c) {
    Matrix_Multiply(c->viewProjection, c->view, c->projection);
    Invert(c->invViewProjection, c->viewProjection);
    c->plain2D = IsPlain2D(c->projection, c->view);
}

}  // namespace

void CCamera::SetViewMatrix(const float* m) {
    memmove(view, m, sizeof view);
    Invert(invView, view);
    DeriveProducts(this);
}

void CCamera::SetProjMatrix(const float* m) {
    memmove(projection, m, sizeof projection);
    Invert(invProjection, projection);
    DeriveProducts(this);
}

namespace {

// What a rebuild around a centre starts from, and the matrices it made: the
// cameras of a package's room views mostly look at the same rectangle, and
// one made like the last one takes its matrices instead of inverting three.
struct RebuildInput {
    float cx, cy, width, height, angle;
    bool perspective;
};
struct RebuildMemo {
    RebuildInput input;
    float projection[16], view[16], viewProjection[16];
    float invProjection[16], invView[16], invViewProjection[16];
    bool plain2D;
    bool valid = false;
};
RebuildMemo g_lastRebuild;

// Bit for bit, so that a negative zero or a NaN is never taken for another
// input that would build other matrices.
bool SameInput(const RebuildInput& a, const RebuildInput& b) {
    return memcmp(&a.cx, &b.cx, 5 * sizeof(float)) == 0 && a.perspective == b.perspective;
}

}  // namespace

void CCamera::RebuildAround(float cx, float cy) {
    const bool perspective = projection[11] != 0;
    const RebuildInput input{cx, cy, viewWidth, viewHeight, angle, perspective};
    RebuildMemo& memo = g_lastRebuild;
    if (memo.valid && SameInput(memo.input, input)) {
        memcpy(projection, memo.projection, sizeof projection);
        memcpy(view, memo.view, sizeof view);
        memcpy(viewProjection, memo.viewProjection, sizeof viewProjection);
        memcpy(invProjection, memo.invProjection, sizeof invProjection);
        memcpy(invView, memo.invView, sizeof invView);
        memcpy(invViewProjection, memo.invViewProjection, sizeof invViewProjection);
        plain2D = memo.plain2D;
        dirty = false;
        return;
    }
    const float a = angle * kDegToRad;
    const float eye[3] = {cx, cy, perspective ? -viewWidth : kEyeZ};
    const float at[3] = {cx, cy, 0};
    const float up[3] = {sinf(-a), cosf(-a), 0};
    Matrix_BuildLookAt(view, eye, at, up);
    if (perspective) {
        const float h = viewWidth != 0 ? -(viewHeight / viewWidth) : 0.0f;
        Matrix_BuildPerspective(projection, 1.0f, h, kPerspectiveNear, kFar);
    } else {
        Matrix_BuildOrtho(projection, viewWidth, viewHeight, kNear, kFar);
    }
    // As SetViewMatrix then SetProjMatrix leave them, with the products
    // derived once, from the final pair.
    Invert(invView, view);
    Invert(invProjection, projection);
    DeriveProducts(this);
    dirty = false;
    memo.input = input;
    memcpy(memo.projection, projection, sizeof projection);
    memcpy(memo.view, view, sizeof view);
    memcpy(memo.viewProjection, viewProjection, sizeof viewProjection);
    memcpy(memo.invProjection, invProjection, sizeof invProjection);
    memcpy(memo.invView, invView, sizeof invView);
    memcpy(memo.invViewProjection, invViewProjection, sizeof invViewProjection);
    memo.plain2D = plain2D;
    memo.valid = true;
}

void CCamera::Rebuild() { RebuildAround(viewX + viewWidth / 2, viewY + viewHeight / 2); }

void CCamera::DeviceProjection(float* out) const {
    // The back end never turns the vertical flip off, so the device always
    // receives the flipped projection: projection x diag(1, -1, 1, 1), which
    // negates column 1 (the clip-space y of every term, a translation in
    // element 13 included).
    memcpy(out, projection, sizeof projection);
    Camera_FlipProjection(out);
}

void Camera_FlipProjection(float m[16]) {
    for (int r = 0; r < 4; ++r) m[4 * r + 1] = -m[4 * r + 1];
}

void CCamera::ApplyMatrices() {
    if (dirty) Rebuild();
    GR_ViewAreaFromMatrices(view, projection, invView, invViewProjection);
    float p[16];
    DeviceProjection(p);
    GR_SetMatrices(nullptr, view, p);
}

bool CCamera::SetScript(RValue* field, const RValue* value, const char* routineName) {
    if (!Value_IsScriptKind(value)) {
        Error_ReportRuntime("%s :: invalid script reference", routineName);
        return false;
    }
    if (IsMethod(value) && proxy == nullptr) proxy = new Camera_GCProxy(this);
    // The proxy is the container the write barrier records a method under.
    if (proxy != nullptr) {
        RootHold keep(proxy);
        Value_Assign(field, value);
    } else {
        Value_Assign(field, value);
    }
    return true;
}

bool CCamera::RunScript(const RValue* value) {
    RValue copy = *value;
    if (!IsMethod(value) && Arg_GetInt32(&copy, 0) == -1) return false;
    // Scripts run on the room's script instance, which exists from a room's
    // start to its end; outside a room nothing runs.
    CInstance* self = g_CameraManager.ScriptInstance(false);
    if (self == nullptr) return true;
    const int32_t savedObject = g_EventObject;
    g_EventObject = id;
    struct Restore {
        int32_t object;
        ~Restore() { g_EventObject = object; }
    } restore{savedObject};
    TempValue result;
    if (IsMethod(value)) {
        Method_Invoke(self, &result.v, &copy, 0, nullptr);
        return true;
    }
    int32_t script = Arg_GetInt32(&copy, 0);
    if (script < kScriptIdBase) script += kScriptIdBase;
    Script_Perform(script, self, self, 0, &result.v, nullptr);
    return true;
}

void CCamera::Update() {
    const int32_t ownId = id;
    if (RunScript(&updateScript)) {
        // Game code may destroy the camera in its update script, which frees
        // it: the camera is looked up by its id again, and one destroyed is
        // not rebuilt (its freed record is never read).
        if (CCamera* self = g_CameraManager.GetCamera(ownId)) {
            if (self->dirty) self->Rebuild();
        }
        return;
    }
    if (target >= 0) {
        if (CInstance* inst = FollowedInstance(target)) {
            if ((inst->instanceFlags & kInstBoxDirty) != 0) inst->ComputeBoundingBox(true);
            const float tx = floorf(inst->x), ty = floorf(inst->y);
            const CRoom* room = CurrentRoom;
            const float x = FollowAxis(viewX, viewWidth, tx, borderX, speedX, room != nullptr,
                                       room != nullptr ? float(room->width) : 0.0f);
            const float y = FollowAxis(viewY, viewHeight, ty, borderY, speedY, room != nullptr,
                                       room != nullptr ? float(room->height) : 0.0f);
            viewX = x;
            viewY = y;
            Rebuild();
        }
    }
    if (dirty) Rebuild();
}

// ---- CCameraManager ----

void CCameraManager::Grow(int32_t n) {
    if (n <= capacity) return;
    CCamera** grown = new CCamera*[size_t(n)]();
    for (int32_t i = 0; i < capacity; ++i) grown[i] = slots[i];
    delete[] slots;
    slots = grown;
    capacity = n;
}

int32_t CCameraManager::FreeSlot() {
    if (capacity == 0) Grow(1);
    // Every slot below the lowest free one is taken: the search starts there
    // when that lies past the first-free start (a package's thousands of view
    // cameras are placed one after another, and each search from the start
    // of the table made their load quadratic).
    const int32_t start = firstFreeStart < 0 ? 0 : firstFreeStart;
    const bool fromLowest = lowestFree >= start;
    for (int32_t i = fromLowest ? lowestFree : start; i < capacity; ++i) {
        if (slots[i] == nullptr) {
            if (fromLowest) lowestFree = i;
            return i;
        }
    }
    const int32_t at = capacity;
    if (fromLowest) lowestFree = at;
    Grow(capacity * 2 > at ? capacity * 2 : at + 1);
    return at;
}

CCamera* CCameraManager::CreateCamera() {
    auto* c = new CCamera();
    const int32_t at = FreeSlot();
    slots[at] = c;
    c->id = at;
    cachedSlot = at;
    return c;
}

CCamera* CCameraManager::CreateFromView(const CRoomView& v) {
    CCamera* c = CreateCamera();
    c->viewX = v.xview;
    c->viewY = v.yview;
    c->viewWidth = v.wview;
    c->viewHeight = v.hview;
    c->speedX = float(v.hspeed);
    c->speedY = float(v.vspeed);
    c->borderX = float(v.hborder);
    c->borderY = float(v.vborder);
    c->target = v.object;
    c->angle = 0;
    c->Rebuild();
    return c;
}

CCamera* CCameraManager::CloneForView(int32_t id) {
    CCamera* source = GetCamera(id);
    if (source == nullptr) return nullptr;
    CCamera* c = CreateCamera();
    c->viewX = source->viewX;
    c->viewY = source->viewY;
    c->viewWidth = source->viewWidth;
    c->viewHeight = source->viewHeight;
    c->speedX = source->speedX;
    c->speedY = source->speedY;
    c->borderX = source->borderX;
    c->borderY = source->borderY;
    c->angle = source->angle;
    c->target = source->target;
    c->SetScript(&c->beginScript, &source->beginScript, "camera_set_begin_script");
    c->SetScript(&c->endScript, &source->endScript, "camera_set_end_script");
    c->SetScript(&c->updateScript, &source->updateScript, "camera_set_update_script");
    c->SetViewMatrix(source->view);
    c->SetProjMatrix(source->projection);
    c->madeForView = true;
    c->kept = source->kept;
    return c;
}

CCamera* CCameraManager::GetCamera(int32_t id) {
    if (cachedSlot >= 0 && cachedSlot < capacity && slots[cachedSlot] != nullptr && slots[cachedSlot]->id == id) {
        return slots[cachedSlot];
    }
    for (CCamera* c : viewCameras) {
        if (c != nullptr && c->id == id) return c;
    }
    const int32_t at = FindSlot(id);
    if (at < 0) return nullptr;
    cachedSlot = at;
    return slots[at];
}

int32_t CCameraManager::FindSlot(int32_t id) {
    if (id < 0 || id >= capacity) return -1;
    // A camera's id is its slot.
    return slots[id] != nullptr ? id : -1;
}

CCamera* CCameraManager::GetFallbackCamera() {
    if (fallback == nullptr) fallback = CreateCamera();
    return fallback;
}

void CCameraManager::DestroyCamera(int32_t id) {
    const int32_t at = FindSlot(id);
    if (at < 0) return;
    CCamera* c = slots[at];
    if (active == c) active = nullptr;
    if (fallback == c) fallback = nullptr;
    SurfaceStack_ForgetCamera(id);
    delete c;
    slots[at] = nullptr;
    if (at < lowestFree) lowestFree = at;
    if (cachedSlot == at) cachedSlot = -1;
    for (CCamera*& v : viewCameras) {
        if (v == c) v = nullptr;
    }
    RebuildViewCameras();
}

void CCameraManager::RebuildViewCameras() {
    const CRoom* room = CurrentRoom;
    if (room == nullptr) return;
    const int32_t at = FindSlot(g_DefaultCameraId);
    viewCameras[0] = at >= 0 ? slots[at] : nullptr;
    for (int32_t v = 0; v < kCameraViewEntries - 1; ++v) {
        const int32_t s = FindSlot(room->views[v]->cameraId);
        viewCameras[v + 1] = s >= 0 ? slots[s] : nullptr;
    }
}

bool CCameraManager::InsertAt(CCamera* camera, int32_t id) {
    if (id < -1) {
        delete camera;
        return false;
    }
    if (id == -1) {
        id = FreeSlot();
    } else if (id >= capacity) {
        int32_t n = capacity * 2;
        if (n <= id) n = id + 16;
        Grow(n);
    }
    if (slots[id] != nullptr) DestroyCamera(id);
    slots[id] = camera;
    camera->id = id;
    cachedSlot = id;
    return true;
}

void CCameraManager::DestroyCameras() {
    for (int32_t i = 0; i < capacity; ++i) {
        delete slots[i];
        slots[i] = nullptr;
    }
    for (CCamera*& v : viewCameras) v = nullptr;
    active = nullptr;
    fallback = nullptr;
    cachedSlot = -1;
    lowestFree = 0;
}

void CCameraManager::DestroyAll() {
    DestroyCameras();
    ForgetScriptInstance(this);
}

CInstance* CCameraManager::ScriptInstance(bool make) {
    if (scriptInstance == nullptr && make) scriptInstance = Instance_MakeInternal();
    return scriptInstance;
}

void CCameraManager::RoomStart() {
    ScriptInstance(true);
    RebuildViewCameras();
}

void CCameraManager::RoomEnd() {
    ForgetScriptInstance(this);
    for (int32_t i = firstFreeStart < 0 ? 0 : firstFreeStart; i < capacity; ++i) {
        CCamera* c = slots[i];
        if (c != nullptr && c->madeForView && !c->kept) DestroyCamera(i);
    }
    for (CCamera*& v : viewCameras) v = nullptr;
}

void CCameraManager::Reset() {
    DestroyAll();
    delete[] slots;
    slots = nullptr;
    capacity = 0;
    firstFreeStart = 0;
    lowestFree = 0;
}

// ---- the room draw's camera calls ----

int32_t Camera_Create() { return g_CameraManager.CreateCamera()->id; }
CCamera* Camera_Get(int32_t id) { return g_CameraManager.GetCamera(id); }
CCamera* Camera_GetActive() { return g_CameraManager.active; }
void Camera_SetActive(CCamera* camera) { g_CameraManager.active = camera; }

void Camera_SetView(float x, float y, float w, float h, float angle, CCamera* camera) {
    if (camera == nullptr) return;
    camera->viewX = x;
    camera->viewY = y;
    camera->viewWidth = w;
    camera->viewHeight = h;
    camera->angle = angle;
    // A camera that is not plain 2D is set up with a perspective projection
    // that frames the rectangle at depth 0; it is built each time. Applying
    // it gives the whole room as the view area, so the rectangle is recorded
    // afterwards as the view area and what the layers are culled against.
    if (!camera->plain2D) {
        camera->projection[11] = 1;
        camera->Rebuild();
        camera->ApplyMatrices();
        GR_RecordViewArea(x, y, w, h, angle);
        return;
    }
    const int64_t now = g_FrameTotal;
    for (CacheEntry& e : g_cache.entries) {
        if (e.stamp < 0) continue;
        if (Near(e.h, h) && Near(e.w, w) && Near(e.x, x) && Near(e.y, y) && Near(e.angle, angle)) {
            e.stamp = now;
            memcpy(camera->projection, e.matrices[0], sizeof camera->projection);
            memcpy(camera->view, e.matrices[1], sizeof camera->view);
            memcpy(camera->viewProjection, e.matrices[2], sizeof camera->viewProjection);
            memcpy(camera->invProjection, e.matrices[3], sizeof camera->invProjection);
            memcpy(camera->invView, e.matrices[4], sizeof camera->invView);
            memcpy(camera->invViewProjection, e.matrices[5], sizeof camera->invViewProjection);
            camera->viewX = e.x;
            camera->viewY = e.y;
            camera->viewWidth = e.w;
            camera->viewHeight = e.h;
            camera->angle = e.angle;
            camera->plain2D = e.plain2D;
            camera->dirty = false;
            camera->ApplyMatrices();
            return;
        }
    }
    camera->projection[11] = 0;
    camera->Rebuild();
    camera->ApplyMatrices();
    // The first empty entry, else the first of those used longest ago.
    CacheEntry* slot = &g_cache.entries[0];
    for (CacheEntry& e : g_cache.entries) {
        if (e.stamp < 0) {
            slot = &e;
            break;
        }
        if (e.stamp < slot->stamp) slot = &e;
    }
    memcpy(slot->matrices[0], camera->projection, sizeof slot->matrices[0]);
    memcpy(slot->matrices[1], camera->view, sizeof slot->matrices[1]);
    memcpy(slot->matrices[2], camera->viewProjection, sizeof slot->matrices[2]);
    memcpy(slot->matrices[3], camera->invProjection, sizeof slot->matrices[3]);
    memcpy(slot->matrices[4], camera->invView, sizeof slot->matrices[4]);
    memcpy(slot->matrices[5], camera->invViewProjection, sizeof slot->matrices[5]);
    slot->x = x;
    slot->y = y;
    slot->w = w;
    slot->h = h;
    slot->angle = angle;
    slot->plain2D = camera->plain2D;
    slot->stamp = now;
}

CCamera* Camera_GetDefault() {
    CCamera* c = g_CameraManager.GetCamera(g_DefaultCameraId);
    return c != nullptr ? c : g_CameraManager.GetFallbackCamera();
}

CCamera* Camera_SetDefaultView(float x, float y, float w, float h, float angle) {
    CCamera* previous = g_CameraManager.active;
    CCamera* c = Camera_GetDefault();
    Camera_SetView(x, y, w, h, angle, c);
    g_CameraManager.active = c;
    return previous;
}

void Camera_CreateDefault() { g_DefaultCameraId = Camera_Create(); }

bool Camera_GetViewProjection(int32_t id, bool inverse, float out[16]) {
    CCamera* c = g_CameraManager.GetCamera(id);
    if (c == nullptr) return false;
    // Window points reach the room through the camera as it now stands, so a
    // dirty camera is rebuilt first; room points go to the port through the
    // matrix the view was drawn with, which a change since does not touch.
    if (inverse && c->dirty) c->Rebuild();
    memcpy(out, inverse ? c->invViewProjection : c->viewProjection, 16 * sizeof(float));
    return true;
}


void Camera_FreeAll() {
    g_CameraManager.Reset();
    g_DefaultCameraId = -1;
    for (CacheEntry& e : g_cache.entries) e.stamp = -1;
}
