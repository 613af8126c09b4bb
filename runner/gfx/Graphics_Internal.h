// What the graphics back end's own files share and nobody else reads.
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
