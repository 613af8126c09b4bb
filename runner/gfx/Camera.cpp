#include "runner/gfx/Camera.h"

#include <math.h>

#include <vector>

#include "runner/gfx/Graphics.h"

namespace {

// Rectangles within this distance of a cached one reuse its state.
constexpr float kCacheEpsilon = 0.00001f;
// Camera states kept for reuse; the one used longest ago is replaced.
constexpr int kCacheSize = 16;

struct CacheEntry {
    CCamera state;
    int64_t stamp = -1;  // -1: empty
};

struct CameraState {
    std::vector<CCamera*> cameras;  // by id; null once freed
    CCamera* active = nullptr;
    CCamera* spare = nullptr;       // used when the default camera is gone
    int32_t defaultId = -1;
    CacheEntry cache[kCacheSize];
    int64_t clock = 0;              // stamps cache entries in use order
    int64_t builds = 0;
};
CameraState g_cam;

bool Near(float a, float b) { return fabsf(a - b) <= kCacheEpsilon; }

}  // namespace

void CCamera::ApplyMatrices() const { GR_SetViewArea(viewX, viewY, viewWidth, viewHeight, angle); }

int32_t Camera_Create() {
    auto* c = new CCamera();
    c->id = static_cast<int32_t>(g_cam.cameras.size());
    g_cam.cameras.push_back(c);
    return c->id;
}

CCamera* Camera_Get(int32_t id) {
    if (id < 0 || size_t(id) >= g_cam.cameras.size()) return nullptr;
    return g_cam.cameras[size_t(id)];
}

CCamera* Camera_GetActive() { return g_cam.active; }
void Camera_SetActive(CCamera* camera) { g_cam.active = camera; }

void Camera_SetView(float x, float y, float w, float h, float angle, CCamera* camera) {
    if (camera == nullptr) return;
    const int64_t now = ++g_cam.clock;
    for (CacheEntry& e : g_cam.cache) {
        if (e.stamp < 0) continue;
        const CCamera& s = e.state;
        if (Near(s.viewHeight, h) && Near(s.viewWidth, w) && Near(s.viewX, x) && Near(s.viewY, y) &&
            Near(s.angle, angle)) {
            e.stamp = now;
            const int32_t id = camera->id;
            *camera = s;
            camera->id = id;
            camera->ApplyMatrices();
            return;
        }
    }
    camera->viewX = x;
    camera->viewY = y;
    camera->viewWidth = w;
    camera->viewHeight = h;
    camera->angle = angle;
    ++g_cam.builds;
    camera->ApplyMatrices();
    CacheEntry* slot = &g_cam.cache[0];
    for (CacheEntry& e : g_cam.cache) {
        if (e.stamp < 0) {
            slot = &e;
            break;
        }
        if (e.stamp < slot->stamp) slot = &e;
    }
    slot->state = *camera;
    slot->stamp = now;
}

CCamera* Camera_SetDefaultView(float x, float y, float w, float h, float angle) {
    CCamera* previous = g_cam.active;
    CCamera* c = Camera_Get(g_cam.defaultId);
    if (c == nullptr) {
        if (g_cam.spare == nullptr) g_cam.spare = new CCamera();
        c = g_cam.spare;
    }
    Camera_SetView(x, y, w, h, angle, c);
    g_cam.active = c;
    return previous;
}

void Camera_CreateDefault() {
    if (Camera_Get(g_cam.defaultId) == nullptr) g_cam.defaultId = Camera_Create();
}

int32_t Camera_GetDefaultId() { return g_cam.defaultId; }
int64_t Camera_BuildCount() { return g_cam.builds; }

void Camera_FreeAll() {
    for (CCamera* c : g_cam.cameras) delete c;
    delete g_cam.spare;
    g_cam = CameraState();
}
