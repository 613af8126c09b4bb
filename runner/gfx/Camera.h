// Cameras and views. A camera turns a rectangle of the room (position, size,
// rotation) into a view and a projection matrix, keeps their product and the
// inverses at hand, can follow an instance, and can carry begin, end and
// update scripts. Cameras live in one table (the camera manager) and are
// addressed by integer ids equal to their slot; the eight room views name
// cameras by id, and the room draw makes a view's camera active around its
// draw.
//
// Invariants:
// - slots[i] is null or a camera whose id is i; capacity is the slot count.
// - viewCameras[0] is the default camera, [1..8] the cameras of the current
//   room's views 0..7; every entry is null or a camera in the table.
// - active and fallback are null or cameras in the table.
// - A camera's script values are numbers or method values; its proxy exists
//   once a method value was stored, and points back at the camera until the
//   camera is released.
//
// Main thread only.
#pragma once

#include <stdint.h>

#include "runner/code/Code_Value.h"

class CInstance;
class ValueBuffer;
class Camera_GCProxy;
struct CRoomView;

class CCamera {
public:
    CCamera();
    // Releases the scripts and lets the proxy go.
    ~CCamera();
    CCamera(const CCamera&) = delete;
    CCamera& operator=(const CCamera&) = delete;

    Camera_GCProxy* proxy = nullptr;  // null until a method value is stored as a script
    float projection[16];
    float view[16];
    float viewProjection[16];         // view x projection
    float invProjection[16];
    float invView[16];
    float invViewProjection[16];      // maps window points into the room
    float viewX = 0, viewY = 0;       // top-left of the rectangle seen, room units
    float viewWidth = 0, viewHeight = 0;
    float speedX = 0, speedY = 0;     // largest move per update while following; negative: unlimited
    float borderX = 0, borderY = 0;   // margin the followed instance keeps from the edges
    float angle = 0;                  // degrees
    int32_t target = -1;              // object index (< 100000), instance id, or -1
    int32_t id = -1;                  // slot in the table; -1 until placed
    RValue beginScript;               // method value, script id/reference, or the number -1
    RValue endScript;
    RValue updateScript;
    bool plain2D = true;              // no perspective terms in the projection and view
    bool dirty = false;               // matrices must be rebuilt from the rectangle
    bool madeForView = false;         // a per-room copy made for a room view
    bool kept = false;                // a per-room copy that survives its room's end

    // Each stores the matrix, its inverse, the view-projection and its inverse,
    // and recomputes plain2D.
    void SetViewMatrix(const float* m);
    void SetProjMatrix(const float* m);
    // Rebuilds around the rectangle's centre: perspective when the
    // projection has a perspective term (element 11), else orthographic.
    void Rebuild();
    void RebuildAround(float cx, float cy);
    // Sends the camera to the device (rebuilding first when dirty).
    void ApplyMatrices();
    // The projection as the device receives it (vertically flipped).
    void DeviceProjection(float* out) const;
    // The update script, else the follow step; then a rebuild when dirty,
    // unless the update script destroyed the camera.
    void Update();
    // Runs one script value on the manager's script instance; true when a
    // script was named.
    bool RunScript(const RValue* value);
    bool RunBeginScript() { return RunScript(&beginScript); }
    bool RunEndScript() { return RunScript(&endScript); }
    // The script setter: checks the value ("%s :: invalid script reference"
    // with routineName), then stores it in field (one of the three scripts).
    // False, nothing stored, for a value that is no script reference.
    bool SetScript(RValue* field, const RValue* value, const char* routineName);
    // Releases the scripts (they become -1) and detaches the proxy.
    void Release();
};

// Rooms carry eight views; entry 0 of the view cameras is the default camera.
constexpr int32_t kCameraViewEntries = 9;

class CCameraManager {
public:
    CCamera* active = nullptr;            // what camera_get_active reports and the draw applies
    CInstance* scriptInstance = nullptr;  // camera scripts run on it
    CCamera** slots = nullptr;            // capacity entries; null: free
    CCamera* viewCameras[kCameraViewEntries] = {};
    int32_t capacity = 0;
    int32_t firstFreeStart = 0;           // the free-slot search starts here
    int32_t lowestFree = 0;               // no slot below it is free: the search skips them
    int32_t cachedSlot = -1;              // slot of the last camera found or made
    CCamera* fallback = nullptr;          // stands in for a missing default camera

    // A camera with the defaults, placed in the first free slot from the
    // first-free start (the table doubles when none is free).
    CCamera* CreateCamera();
    // A camera for a data-package room view, built at once.
    CCamera* CreateFromView(const CRoomView& view);
    // A per-room copy of camera id, or null when none.
    CCamera* CloneForView(int32_t id);
    CCamera* GetCamera(int32_t id);
    int32_t FindSlot(int32_t id);
    CCamera* GetActiveCamera() { return active; }
    CCamera* GetFallbackCamera();
    void DestroyCamera(int32_t id);
    void RebuildViewCameras();
    // Places camera at id (-1: the first free slot), growing the table and
    // destroying a camera already there; an id below -1 stores nothing and
    // frees the camera. Gives whether it was stored.
    bool InsertAt(CCamera* camera, int32_t id);
    // Frees every camera and empties its slot; the active, fallback and view
    // cameras become null and the cached slot -1. The table keeps its size.
    void DestroyCameras();
    // DestroyCameras, and the script instance is forgotten.
    void DestroyAll();
    void RoomStart();
    void RoomEnd();
    // The camera table in the saved-game form.
    void WriteState(ValueBuffer* buffer);
    // Replaces the table by the one read. False, and the table unchanged,
    // when the bytes are cut short or do not hold a camera table.
    bool ReadState(ValueBuffer* buffer);
    // Reads the table as ReadState does, changing nothing: true with the
    // position after it, false with the position where it was.
    bool CheckState(ValueBuffer* buffer);
    // The script instance, made when missing and make is set.
    CInstance* ScriptInstance(bool make);

    // Grows the slot array to at least n entries.
    void Grow(int32_t n);
    // The first free slot from the first-free start, growing when none.
    int32_t FreeSlot();
    // Frees every camera and the slot array; back to the start-up state.
    void Reset();
};

extern CCameraManager g_CameraManager;
// The id of the default camera; -1 before one is made.
extern int32_t g_DefaultCameraId;

// ---- the room draw's camera calls ----

// A new camera; gives its id.
int32_t Camera_Create();
// The camera with that id, or null.
CCamera* Camera_Get(int32_t id);
CCamera* Camera_GetActive();
void Camera_SetActive(CCamera* camera);
// Points the camera at the rectangle and applies it; nothing without one.
// An orthographic camera takes the matrices of a rectangle seen recently (16
// kept, stamped with the frame they were last used in) from the cache; a
// perspective one is built each time.
void Camera_SetView(float x, float y, float w, float h, float angle, CCamera* camera);
// The default camera, or the fallback camera (made on first use) when the
// default id names none.
CCamera* Camera_GetDefault();
// Points the default camera (or the fallback camera when the default id names
// none) at the rectangle and makes it active; gives the camera active before.
CCamera* Camera_SetDefaultView(float x, float y, float w, float h, float angle);
// Makes a camera and makes its id the default camera id (start-up, once per
// game).
void Camera_CreateDefault();
// Forgets every camera and the default id (shutdown and tests).
void Camera_FreeAll();

// The view-projection matrix of camera id (inverse: its inverse, which maps
// port points in -1..1, y down, into the room; a dirty camera is rebuilt
// first for it, the forward matrix is given as it stands); false when no
// camera has that id. The window's point mapping reads it.
bool Camera_GetViewProjection(int32_t id, bool inverse, float out[16]);

// The camera and view built-ins; also hands the window's point mapping its
// camera matrices.
// Multiplies a projection by diag(1, -1, 1, 1), negating column 1: the
// vertical flip cameras add for the device, and (being its own inverse) the
// way to take it off again.
void Camera_FlipProjection(float m[16]);

void Camera_RegisterBuiltins();
