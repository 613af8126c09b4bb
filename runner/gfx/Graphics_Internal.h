// What the graphics back end's own files share, and the state the tests of
// the back end look at or set.
#pragma once

#include <stdint.h>

struct GpuTexture;

// Size of the lit shader's lights block (ambient, 8 directional, 8 point lights).
constexpr uint32_t kLightsBlockBytes = 528;

// Binds the current colour and depth targets on the device context.
void GR_CommitRenderTargets();
// Called at start-up and on resize: the records of viewport, device viewport
// and scissor reset to the whole back buffer.
void GR_ResetViewState(int width, int height);
// A texture being freed stops being the open batch's texture.
void VertexBuilder_ForgetTexture(GpuTexture* texture);
// The back buffer as a colour target (null without a swap chain).
GpuTexture* GR_BackBuffer();
// The frustum planes were rebuilt from the current view and projection.
void GR_ClearViewProjectionStale();
// Records a view area and its cull bounds for the matrices in force (a
// camera's own), setting no matrix.
void GR_RecordViewArea(float x, float y, float w, float h, float angle);

// Presents the swap chain accepted since the device was made.
extern uint64_t g_PresentCount;
// Where the display mode's refresh rate is read (0: unknown); null, as the
// program leaves it: the main display's current mode.
typedef float (*GR_DisplayRateSource)();
extern GR_DisplayRateSource g_DisplayRateSource;
// The state manager's dirty-flag word: the parts of the description the next
// apply sends to the device (0x1 matrices, 0x2 blend, 0x4 depth-stencil, 0x8
// rasteriser, 0x10 << stage samplers, 0x1000 pixel material, 0x2000 vertex
// material, 0x4000 lights).
extern uint32_t g_StateManagerFlags;
