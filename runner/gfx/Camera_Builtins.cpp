// The camera and view built-ins: making, changing, applying and destroying
// cameras of the camera table, and reading and writing the current room's
// eight views. A camera built-in whose id names no camera does nothing and
// gives its default (the real -1 unless said otherwise).
#include <math.h>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Builtin.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/gfx/Camera.h"
#include "runner/gfx/Graphics_BuiltinsCommon.h"
#include "runner/room/Room.h"
#include "runner/run/Window.h"

namespace {

// camera_create_view reads at most this many arguments.
constexpr int kCreateViewMaxArgs = 10;
// Rooms have views 0..7; other view numbers address view 0.
constexpr uint32_t kViewCount = 8;

// Gives every built-in the one signature that Builtin_Register takes. The two object parameters
// stay unnamed because no body here uses them, while result, argc and args are named so that
// one-line bodies can pass them straight to the shared helpers below.
#define CAMERA_BUILTIN(name) void name(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args)

// Called before any check in nearly every built-in, so that each early return leaves a defined
// answer behind; a body that succeeds then overwrites it.
void SetMinusOne(RValue* result) {
    Value_InitReal(result, -1);
    result->flags = 0;
}

// Reports "<name>() - wrong number of arguments" when argc is not wanted.
bool CountIs(int argc, int wanted, const char* name) {
    // The match is exact: a surplus argument fails just as a missing one does.
    if (argc == wanted) return true;
    Error_ReportRuntime("%s() - wrong number of arguments", name);
    return false;
}

// The camera of the first argument, after the count check; null when either fails.
CCamera* CameraArg(int argc, int wanted, const char* name, RValue* args) {
    // The count is checked before args[0] is read, so a call without arguments never touches the
    // array. A wrong count is reported here, but an id that names no camera gives null without a
    // message.
    if (!CountIs(argc, wanted, name)) return nullptr;
    return g_CameraManager.GetCamera(Arg_GetInt32(args, 0));
}

// Widens the floats to doubles for Builtin_ResultReals and keeps the storage order. MatrixArg
// reads in the same order, so an array given out here has the layout that the matrix setters
// expect.
void ResultMatrix(RValue* result, const float* m) {
    double d[16];
    for (int i = 0; i < 16; ++i) d[i] = m[i];
    Builtin_ResultReals(result, d, 16);
}

// Reads the 16 numbers of an array argument as floats, reporting what is wrong.
bool MatrixArg(const RValue* value, const char* name, float* m) {
    // Both checks come before the first write to m, so on false the caller's buffer is still unset
    // and must not be used.
    ArrayData* array = Builtin_ArrayOf(value);
    if (array == nullptr) {
        Error_ReportRuntime("%s() - array invalid (has it been created properly?)", name);
        return false;
    }
    // Longer arrays are refused too, not cut to their first 16 entries.
    if (array->length != 16) {
        Error_ReportRuntime("%s() - must be 16 entries in array", name);
        return false;
    }
    for (int i = 0; i < 16; ++i) m[i] = float(Value_ToReal(&array->elements[i]));
    return true;
}

// ---- making and destroying ----

CAMERA_BUILTIN(F_CameraCreate) {
    (void)args;
    SetMinusOne(result);
    if (argc != 0) {
        Error_ReportRuntime("camera_create() - doesn't take any arguments");
        return;
    }
    // The camera keeps the defaults of a new one; its id is also its slot in the table.
    Value_InitReal(result, g_CameraManager.CreateCamera()->id);
}

// The arguments are positional: x, y, width, height, then optionally angle, target, the two speeds
// and the two borders. With six arguments, for instance, the target is taken from args[5], both
// speeds become -1 (unlimited) and both borders 0.
CAMERA_BUILTIN(F_CameraCreateView) {
    SetMinusOne(result);
    if (argc < 4) {
        Error_ReportRuntime("camera_create_view() - must have at least 4 arguments");
        return;
    }
    CCamera* c = g_CameraManager.CreateCamera();
    Value_InitReal(result, c->id);
    // Caps the count, so a call with 12 arguments gives n = 10 and the last two are ignored. Each
    // n > k test below guards the read of args[k].
    const int n = argc < kCreateViewMaxArgs ? argc : kCreateViewMaxArgs;
    c->viewX = Arg_GetFloat(args, 0);
    c->viewY = Arg_GetFloat(args, 1);
    c->viewWidth = Arg_GetFloat(args, 2);
    c->viewHeight = Arg_GetFloat(args, 3);
    c->angle = n > 4 ? Arg_GetFloat(args, 4) : 0.0f;
    c->target = n > 5 ? Arg_GetInt32(args, 5) : -1;
    c->speedX = n > 6 ? Arg_GetFloat(args, 6) : -1.0f;
    c->speedY = n > 7 ? Arg_GetFloat(args, 7) : -1.0f;
    c->borderX = n > 8 ? Arg_GetFloat(args, 8) : 0.0f;
    c->borderY = n > 9 ? Arg_GetFloat(args, 9) : 0.0f;
    // The fields were written directly, without marking the camera dirty, so the matrices have to
    // be built here to match the rectangle.
    c->Rebuild();
}

CAMERA_BUILTIN(F_CameraDestroy) {
    SetMinusOne(result);
    CCamera* c = CameraArg(argc, 1, "camera_destroy", args);
    if (c == nullptr) return;
    // Cleared before the camera is destroyed, so that the manager's active pointer is not left
    // naming a freed camera.
    if (g_CameraManager.active == c) g_CameraManager.active = nullptr;
    g_CameraManager.DestroyCamera(c->id);
}

CAMERA_BUILTIN(F_CameraApply) {
    SetMinusOne(result);
    // No dirty test is needed here, because ApplyMatrices rebuilds a dirty camera before sending
    // it.
    if (CCamera* c = CameraArg(argc, 1, "camera_apply", args)) c->ApplyMatrices();
}

// The destination comes first and the source second. The rectangle, angle, follow speeds, borders
// and both matrices are copied; the target and the three scripts of the destination stay as they
// were.
CAMERA_BUILTIN(F_CameraCopyTransforms) {
    SetMinusOne(result);
    if (!CountIs(argc, 2, "camera_copy_transforms")) return;
    CCamera* to = g_CameraManager.GetCamera(Arg_GetInt32(args, 0));
    // Unlike the built-ins that go through CameraArg, this one reports an unknown id, and says
    // which of the two cameras is missing.
    if (to == nullptr) {
        Error_ReportRuntime("camera_copy_transforms() - camera to copy to doesn't exist");
        return;
    }
    CCamera* from = g_CameraManager.GetCamera(Arg_GetInt32(args, 1));
    if (from == nullptr) {
        Error_ReportRuntime("camera_copy_transforms() - camera to copy from doesn't exist");
        return;
    }
    if (from == to) {
        Error_ReportRuntime("camera_copy_transforms() - source and destination cameras are the same");
        return;
    }
    to->viewX = from->viewX;
    to->viewY = from->viewY;
    to->viewWidth = from->viewWidth;
    to->viewHeight = from->viewHeight;
    to->speedX = from->speedX;
    to->speedY = from->speedY;
    to->borderX = from->borderX;
    to->borderY = from->borderY;
    to->angle = from->angle;
    // The setters are used instead of a plain copy of the arrays because they also recompute the
    // inverses, the view-projection and plain2D, which would otherwise still belong to the
    // destination's old matrices.
    to->SetViewMatrix(from->view);
    to->SetProjMatrix(from->projection);
}

// ---- the active and default cameras ----

CAMERA_BUILTIN(F_CameraGetActive) {
    (void)args;
    SetMinusOne(result);
    if (!CountIs(argc, 0, "camera_get_active")) return;
    // With no active camera the result stays -1.
    if (g_CameraManager.active != nullptr) Value_InitReal(result, g_CameraManager.active->id);
}

CAMERA_BUILTIN(F_CameraGetDefault) {
    (void)args;
    SetMinusOne(result);
    if (!CountIs(argc, 0, "camera_get_default")) return;
    // The default id is looked up in the table instead of being returned as it stands, so an id
    // that no longer names a camera gives -1.
    if (CCamera* c = g_CameraManager.GetCamera(g_DefaultCameraId)) Value_InitReal(result, c->id);
}

// The one built-in here that writes nothing to result.
CAMERA_BUILTIN(F_CameraSetDefault) {
    (void)result;
    if (!CountIs(argc, 1, "camera_set_default")) return;
    const int32_t id = Arg_GetInt32(args, 0);
    // Only the id of an existing camera is accepted; any other leaves the default as it was.
    if (g_CameraManager.GetCamera(id) != nullptr) g_DefaultCameraId = id;
}

// ---- matrices ----

void SetMatrix(RValue* result, int argc, RValue* args, const char* name, bool viewMatrix) {
    SetMinusOne(result);
    CCamera* c = CameraArg(argc, 2, name, args);
    if (c == nullptr) return;
    float m[16];
    // The array is checked before the camera is touched, so a bad array changes neither its
    // matrices nor its dirty state.
    if (!MatrixArg(&args[1], name, m)) return;
    // A rectangle change still pending is worked in first. If camera_set_view_pos were followed by
    // camera_set_view_mat without this step, the rebuild at the next apply would replace the
    // matrix just stored. A rectangle change made after this call does replace it, since that
    // marks the camera dirty again.
    if (c->dirty) c->Rebuild();
    if (viewMatrix) c->SetViewMatrix(m);
    else c->SetProjMatrix(m);
}

CAMERA_BUILTIN(F_CameraSetViewMat) { SetMatrix(result, argc, args, "camera_set_view_mat", true); }
CAMERA_BUILTIN(F_CameraSetProjMat) { SetMatrix(result, argc, args, "camera_set_proj_mat", false); }

CAMERA_BUILTIN(F_CameraGetViewMat) {
    SetMinusOne(result);
    CCamera* c = CameraArg(argc, 1, "camera_get_view_mat", args);
    if (c == nullptr) return;
    // The rebuild brings in any rectangle change made since the last one, so a script that moves
    // the camera and then asks for the view gets the moved view.
    if (c->dirty) c->Rebuild();
    ResultMatrix(result, c->view);
}

CAMERA_BUILTIN(F_CameraGetProjMat) {
    SetMinusOne(result);
    CCamera* c = CameraArg(argc, 1, "camera_get_proj_mat", args);
    if (c == nullptr) return;
    if (c->dirty) c->Rebuild();
    // The projection as applying the camera sends it to the device (its y
    // column negated), not as camera_set_proj_mat stored it.
    float p[16];
    // Written to a local array; the camera's own projection stays unflipped.
    c->DeviceProjection(p);
    ResultMatrix(result, p);
}

// ---- scripts ----

enum ScriptField { kBegin, kEnd, kUpdate };

// Gives the address of the field itself, so the getter and the setter share one mapping. The
// default case serves kUpdate and lets every path return a field.
RValue* ScriptOf(CCamera* c, ScriptField field) {
    switch (field) {
    case kBegin: return &c->beginScript;
    case kEnd: return &c->endScript;
    default: return &c->updateScript;
    }
}

void SetScript(RValue* result, int argc, RValue* args, const char* name, ScriptField field) {
    SetMinusOne(result);
    CCamera* c = CameraArg(argc, 2, name, args);
    // The camera checks the value and reports a bad one under name. Its answer can be dropped, as
    // the result is -1 whether or not the script was stored.
    if (c != nullptr) c->SetScript(ScriptOf(c, field), &args[1], name);
}

void GetScript(RValue* result, int argc, RValue* args, const char* name, ScriptField field) {
    SetMinusOne(result);
    // A script that was never set holds the number -1, so the caller gets the same answer for no
    // script as for no camera.
    if (CCamera* c = CameraArg(argc, 1, name, args)) Value_Assign(result, ScriptOf(c, field));
}

// The name passed along is the one printed in error messages, so it has to stay the same as the
// name registered for the function at the end of the file.
CAMERA_BUILTIN(F_CameraSetUpdateScript) { SetScript(result, argc, args, "camera_set_update_script", kUpdate); }
CAMERA_BUILTIN(F_CameraSetBeginScript) { SetScript(result, argc, args, "camera_set_begin_script", kBegin); }
CAMERA_BUILTIN(F_CameraSetEndScript) { SetScript(result, argc, args, "camera_set_end_script", kEnd); }
CAMERA_BUILTIN(F_CameraGetUpdateScript) { GetScript(result, argc, args, "camera_get_update_script", kUpdate); }
CAMERA_BUILTIN(F_CameraGetBeginScript) { GetScript(result, argc, args, "camera_get_begin_script", kBegin); }
CAMERA_BUILTIN(F_CameraGetEndScript) { GetScript(result, argc, args, "camera_get_end_script", kEnd); }

// ---- the rectangle and the follow settings ----

// Stores two numbers into a and b; a rectangle change marks the camera dirty.
void SetPair(RValue* result, int argc, RValue* args, const char* name, float CCamera::*a, float CCamera::*b,
             bool marksDirty) {
    SetMinusOne(result);
    CCamera* c = CameraArg(argc, 3, name, args);
    if (c == nullptr) return;
    c->*a = Arg_GetFloat(args, 1);
    c->*b = Arg_GetFloat(args, 2);
    // Only marked, not rebuilt, so that setting position, size and angle in a row costs one
    // rebuild at the next use of the matrices.
    if (marksDirty) c->dirty = true;
}

CAMERA_BUILTIN(F_CameraSetViewPos) {
    SetPair(result, argc, args, "camera_set_view_pos", &CCamera::viewX, &CCamera::viewY, true);
}
CAMERA_BUILTIN(F_CameraSetViewSize) {
    SetPair(result, argc, args, "camera_set_view_size", &CCamera::viewWidth, &CCamera::viewHeight, true);
}
// Speed and border steer the follow step alone and do not enter the matrices, so these two setters
// pass false and cause no rebuild.
CAMERA_BUILTIN(F_CameraSetViewSpeed) {
    SetPair(result, argc, args, "camera_set_view_speed", &CCamera::speedX, &CCamera::speedY, false);
}
CAMERA_BUILTIN(F_CameraSetViewBorder) {
    SetPair(result, argc, args, "camera_set_view_border", &CCamera::borderX, &CCamera::borderY, false);
}

CAMERA_BUILTIN(F_CameraSetViewAngle) {
    SetMinusOne(result);
    CCamera* c = CameraArg(argc, 2, "camera_set_view_angle", args);
    if (c == nullptr) return;
    c->angle = Arg_GetFloat(args, 1);
    // The angle is part of what the view is built from, so it needs the same mark as a change of
    // position or size.
    c->dirty = true;
}

CAMERA_BUILTIN(F_CameraSetViewTarget) {
    SetMinusOne(result);
    // Nothing is marked dirty: choosing a target does not move the rectangle, which happens in a
    // later Update.
    if (CCamera* c = CameraArg(argc, 2, "camera_set_view_target", args)) c->target = Arg_GetInt32(args, 1);
}

void GetField(RValue* result, int argc, RValue* args, const char* name, float CCamera::*field) {
    SetMinusOne(result);
    // Read without a rebuild even when the camera is dirty, because the setters write these fields
    // at once and only the matrices lag behind. After camera_set_view_pos(c, 100, 50),
    // camera_get_view_x(c) gives 100 immediately.
    if (CCamera* c = CameraArg(argc, 1, name, args)) Value_InitReal(result, c->*field);
}

#define CAMERA_GETTER(fn, name, field) \
    CAMERA_BUILTIN(fn) { GetField(result, argc, args, name, &CCamera::field); }
CAMERA_GETTER(F_CameraGetViewX, "camera_get_view_x", viewX)
CAMERA_GETTER(F_CameraGetViewY, "camera_get_view_y", viewY)
CAMERA_GETTER(F_CameraGetViewWidth, "camera_get_view_width", viewWidth)
CAMERA_GETTER(F_CameraGetViewHeight, "camera_get_view_height", viewHeight)
CAMERA_GETTER(F_CameraGetViewSpeedX, "camera_get_view_speed_x", speedX)
CAMERA_GETTER(F_CameraGetViewSpeedY, "camera_get_view_speed_y", speedY)
CAMERA_GETTER(F_CameraGetViewBorderX, "camera_get_view_border_x", borderX)
CAMERA_GETTER(F_CameraGetViewBorderY, "camera_get_view_border_y", borderY)
CAMERA_GETTER(F_CameraGetViewAngle, "camera_get_view_angle", angle)
#undef CAMERA_GETTER

CAMERA_BUILTIN(F_CameraGetViewTarget) {
    SetMinusOne(result);
    CCamera* c = CameraArg(argc, 1, "camera_get_view_target", args);
    if (c == nullptr) return;
    // Negative targets, such as -1 for none, come back as plain numbers. Any other target becomes
    // an instance reference, an object index below 100000 included.
    if (c->target < 0) Value_InitReal(result, c->target);
    else Value_InitRefTyped(result, REF_INSTANCE, c->target);
}

// ---- views ----

// The view of the number argument (taken as unsigned; out of range: view 0)
// of the current room, after the count check; null when either fails.
CRoomView* ViewArg(int argc, int wanted, const char* name, RValue* args) {
    if (!CountIs(argc, wanted, name)) return nullptr;
    uint32_t v = Arg_GetUInt32(args, 0);
    // View 8 or above falls back to view 0 without a message, so a setter given such a number
    // changes view 0.
    if (v >= kViewCount) v = 0;
    // Without a current room there is no view to give, and callers leave their default result in
    // place.
    return CurrentRoom != nullptr ? CurrentRoom->views[v] : nullptr;
}

// Rounds halves away from zero: 2.4 gives 2, 2.5 gives 3 and -2.5 gives -3.
int32_t NearestInt(const RValue* args, int i) { return int32_t(lround(Arg_GetReal(args, i))); }

CAMERA_BUILTIN(F_ViewGetCamera) {
    SetMinusOne(result);
    // Counted here as well because ViewArg gives null both for a wrong count and for a missing
    // view. Returning early keeps -1 for the wrong count, while a missing view gives 0 below.
    if (!CountIs(argc, 1, "view_get_camera")) return;
    CRoomView* v = ViewArg(argc, 1, "view_get_camera", args);
    Value_InitReal(result, v != nullptr ? v->cameraId : 0);
}

CAMERA_BUILTIN(F_ViewSetCamera) {
    SetMinusOne(result);
    CRoomView* v = ViewArg(argc, 2, "view_set_camera", args);
    if (v == nullptr) return;
    v->cameraId = NearestInt(args, 1);
    // The manager keeps camera pointers for the room's views beside the ids, so they are refreshed
    // after the new id is stored; doing it earlier would pick up the old one.
    g_CameraManager.RebuildViewCameras();
}

CAMERA_BUILTIN(F_ViewGetVisible) {
    SetMinusOne(result);
    if (CRoomView* v = ViewArg(argc, 1, "view_get_visible", args)) Value_InitReal(result, v->visible ? 1 : 0);
}

CAMERA_BUILTIN(F_ViewSetVisible) {
    SetMinusOne(result);
    // The value is rounded before the comparison, so 0.5 becomes 1 and shows the view, while 0.4
    // and negative numbers hide it.
    if (CRoomView* v = ViewArg(argc, 2, "view_set_visible", args)) v->visible = NearestInt(args, 1) > 0.5;
}

void GetPort(RValue* result, int argc, RValue* args, const char* name, int32_t CRoomView::*field) {
    SetMinusOne(result);
    if (CRoomView* v = ViewArg(argc, 1, name, args)) Value_InitReal(result, v->*field);
}

void SetPort(RValue* result, int argc, RValue* args, const char* name, int32_t CRoomView::*field) {
    SetMinusOne(result);
    // The port is stored in the room's view, not in a camera, so no camera is marked dirty. A
    // fraction is rounded: 319.5 is stored as 320.
    if (CRoomView* v = ViewArg(argc, 2, name, args)) v->*field = NearestInt(args, 1);
}

// The field name is pasted into the function names, so the xport line defines F_ViewGet_xport and
// F_ViewSet_xport, which the registration below refers to. Renaming a field of CRoomView therefore
// changes those names too.
#define VIEW_PORT(getter, setter, field)                                                    \
    CAMERA_BUILTIN(F_ViewGet_##field) { GetPort(result, argc, args, getter, &CRoomView::field); } \
    CAMERA_BUILTIN(F_ViewSet_##field) { SetPort(result, argc, args, setter, &CRoomView::field); }
VIEW_PORT("view_get_xport", "view_set_xport", xport)
VIEW_PORT("view_get_yport", "view_set_yport", yport)
VIEW_PORT("view_get_wport", "view_set_wport", wport)
VIEW_PORT("view_get_hport", "view_set_hport", hport)
#undef VIEW_PORT

CAMERA_BUILTIN(F_ViewGetSurfaceId) {
    SetMinusOne(result);
    if (CRoomView* v = ViewArg(argc, 1, "view_get_surface_id", args)) {
        // A surface reference is given whatever the stored id, negative ones included, unlike
        // camera_get_view_target.
        Value_InitRefTyped(result, REF_SURFACE, v->surfaceId);
    }
}

CAMERA_BUILTIN(F_ViewSetSurfaceId) {
    SetMinusOne(result);
    CRoomView* v = ViewArg(argc, 2, "view_set_surface_id", args);
    if (v == nullptr) return;
    // A surface reference gives its index; a number, like every view setter's, its nearest integer.
    v->surfaceId = Value_Kind(&args[1]) == VALUE_REF ? Arg_GetInt32(args, 1) : NearestInt(args, 1);
}

}  // namespace

void Camera_RegisterBuiltins() {
    // Hands over a function pointer, so the window code can map points through a camera by id
    // without using the camera table itself.
    ViewPort_SetCameraSource(Camera_GetViewProjection);
    // The last number of each registration equals the count that the function itself insists on,
    // except for camera_create_view, where 4 is the minimum and up to ten are read. A change to
    // one of these counts has to be made in both places.
    Builtin_Register("camera_create", F_CameraCreate, 0);
    Builtin_Register("camera_create_view", F_CameraCreateView, 4);
    Builtin_Register("camera_destroy", F_CameraDestroy, 1);
    Builtin_Register("camera_apply", F_CameraApply, 1);
    Builtin_Register("camera_copy_transforms", F_CameraCopyTransforms, 2);
    Builtin_Register("camera_get_active", F_CameraGetActive, 0);
    Builtin_Register("camera_get_default", F_CameraGetDefault, 0);
    Builtin_Register("camera_set_default", F_CameraSetDefault, 1);
    Builtin_Register("camera_set_view_mat", F_CameraSetViewMat, 2);
    Builtin_Register("camera_set_proj_mat", F_CameraSetProjMat, 2);
    Builtin_Register("camera_set_update_script", F_CameraSetUpdateScript, 2);
    Builtin_Register("camera_set_begin_script", F_CameraSetBeginScript, 2);
    Builtin_Register("camera_set_end_script", F_CameraSetEndScript, 2);
    Builtin_Register("camera_set_view_pos", F_CameraSetViewPos, 3);
    Builtin_Register("camera_set_view_size", F_CameraSetViewSize, 3);
    Builtin_Register("camera_set_view_speed", F_CameraSetViewSpeed, 3);
    Builtin_Register("camera_set_view_border", F_CameraSetViewBorder, 3);
    Builtin_Register("camera_set_view_angle", F_CameraSetViewAngle, 2);
    Builtin_Register("camera_set_view_target", F_CameraSetViewTarget, 2);
    Builtin_Register("camera_get_view_mat", F_CameraGetViewMat, 1);
    Builtin_Register("camera_get_proj_mat", F_CameraGetProjMat, 1);
    Builtin_Register("camera_get_update_script", F_CameraGetUpdateScript, 1);
    Builtin_Register("camera_get_begin_script", F_CameraGetBeginScript, 1);
    Builtin_Register("camera_get_end_script", F_CameraGetEndScript, 1);
    Builtin_Register("camera_get_view_x", F_CameraGetViewX, 1);
    Builtin_Register("camera_get_view_y", F_CameraGetViewY, 1);
    Builtin_Register("camera_get_view_width", F_CameraGetViewWidth, 1);
    Builtin_Register("camera_get_view_height", F_CameraGetViewHeight, 1);
    Builtin_Register("camera_get_view_speed_x", F_CameraGetViewSpeedX, 1);
    Builtin_Register("camera_get_view_speed_y", F_CameraGetViewSpeedY, 1);
    Builtin_Register("camera_get_view_border_x", F_CameraGetViewBorderX, 1);
    Builtin_Register("camera_get_view_border_y", F_CameraGetViewBorderY, 1);
    Builtin_Register("camera_get_view_angle", F_CameraGetViewAngle, 1);
    Builtin_Register("camera_get_view_target", F_CameraGetViewTarget, 1);
    Builtin_Register("view_get_camera", F_ViewGetCamera, 1);
    Builtin_Register("view_set_camera", F_ViewSetCamera, 2);
    Builtin_Register("view_get_visible", F_ViewGetVisible, 1);
    Builtin_Register("view_set_visible", F_ViewSetVisible, 2);
    Builtin_Register("view_get_xport", F_ViewGet_xport, 1);
    Builtin_Register("view_get_yport", F_ViewGet_yport, 1);
    Builtin_Register("view_get_wport", F_ViewGet_wport, 1);
    Builtin_Register("view_get_hport", F_ViewGet_hport, 1);
    Builtin_Register("view_set_xport", F_ViewSet_xport, 2);
    Builtin_Register("view_set_yport", F_ViewSet_yport, 2);
    Builtin_Register("view_set_wport", F_ViewSet_wport, 2);
    Builtin_Register("view_set_hport", F_ViewSet_hport, 2);
    Builtin_Register("view_get_surface_id", F_ViewGetSurfaceId, 1);
    Builtin_Register("view_set_surface_id", F_ViewSetSurfaceId, 2);
}
