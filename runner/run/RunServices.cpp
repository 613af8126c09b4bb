#include "runner/run/RunServices.h"

#include <math.h>

#include "runner/function/Ds.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Matrix.h"
#include "runner/gfx/VertexFormat.h"
#include "runner/room/Room.h"

ProjectionState g_ProjectionState;

namespace {

// The eye of a 2D view stands this far in front of the drawing plane.
constexpr float kEyeDepth = -16000.0f;
constexpr float kOrthoNear = 1.0f;
constexpr float kOrthoFar = 32000.0f;
// The device's vertical flip factor: this device's render targets keep rows
// top first, like the back buffer, so nothing is flipped.
constexpr float kVerticalFlip = 1.0f;

}  // namespace

float Depth_Clamp(float depth) {
    if (depth < kDepthMin) return kDepthMin;
    if (depth > kDepthMax) return kDepthMax;
    return depth;
}

void Graphics_SetDrawDepth(float depth) { GR_SetDrawDepth(Depth_Clamp(depth)); }

void Graphics_SetOrtho2D(float x, float y, float w, float h, float angle) {
    const float cx = x + w * 0.5f;
    const float cy = y + h * 0.5f;
    const float eye[3] = {cx, cy, kEyeDepth};
    const float at[3] = {cx, cy, 0.0f};
    const float radians = -angle * float(M_PI) / 180.0f;
    const float up[3] = {sinf(radians), cosf(radians), 0.0f};
    float view[16];
    Matrix_BuildLookAt(view, eye, at, up);
    GR_SetMatrix(MATRIX_VIEW, view);
    g_ProjectionState.orthographic = true;
    g_ProjectionState.zNear = kOrthoNear;
    g_ProjectionState.zFar = kOrthoFar;
    float projection[16];
    Matrix_BuildOrtho(projection, w, -h * kVerticalFlip, kOrthoNear, kOrthoFar);
    GR_SetMatrix(MATRIX_PROJECTION, projection);
    g_ProjectionState.ortho2D = true;
}

void Run_SetReleaseMode(bool checked) {
    DsGrid_RebindBuiltins(checked);
    VertexBuffer_SetWriterMode(checked);
}

void Run_SetCurrentRoom(CRoom* room) { CurrentRoom = room; }
