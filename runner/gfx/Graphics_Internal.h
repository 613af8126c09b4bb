// What the graphics back end's own files share and nobody else reads.
#pragma once

#include <stdint.h>

struct GpuTexture;

// Size of the lit shader's lights block (ambient, 8 directional, 8 point lights).
constexpr uint32_t kLightsBlockBytes = 528;

// Binds the current colour and depth targets on the device context.
void GR_CommitRenderTargets();
// The device viewport last set (x, y, w, h), for code that must restore it.
void GR_ApplyDeviceViewport();
// Called by GR_D3D_Init and device loss: the view module's record of device
// viewport and scissor resets to the whole back buffer.
void GR_ResetViewState(int width, int height);
// A texture being freed stops being the open batch's texture.
void VertexBuilder_ForgetTexture(GpuTexture* texture);
// The back buffer as a colour target (null without a swap chain).
GpuTexture* GR_BackBuffer();
void GR_ClearViewProjectionStale();
