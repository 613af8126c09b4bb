// The render-target stack and the device's special textures.
//
// The stack has kRenderTargetLevels levels of four colour targets and one
// depth target. Level 0 holds what the frame binds (the screen target); each
// surface made current pushes a level above it, so eight surfaces can nest.
// Drawing goes to the current level's targets; a level with no colour target
// and no depth target draws into the back buffer.
//
// Main thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct GpuTexture;

constexpr int kRenderTargetLevels = 9;
constexpr int kRenderTargetSlots = 4;

// A new level above the current one with the same targets; false when the
// current level is already the top one (nothing changes).
bool GR_PushRenderTargets();
// Flushes the batch, goes down one level (never below 0) and binds that
// level's targets. Always true.
bool GR_PopRenderTargets();
// Flushes the batch and sets a slot of the current level: slot 0 sets colour
// target 0 to texture and the depth target to depthTexture, or to texture
// itself when depthTexture is null (a colour texture gives no depth buffer);
// slots 1..3 set that colour target only. Then binds the level. False for a
// slot outside 0..3.
bool GR_SetRenderTarget(int slot, GpuTexture* texture, GpuTexture* depthTexture);
// Binds the current level on the device: colour targets that are also bound
// at a sampler stage are taken off that stage first (the white texture takes
// their place).
void GR_ApplyRenderTargets();
// The current level, 0..kRenderTargetLevels - 1.
int GR_RenderTargetLevel();
// Whether the texture is a colour target of any level up to the current one.
bool GR_IsColourTargetInStack(const GpuTexture* texture);
// Removes the texture from every slot of every level (it is going away).
void GR_ForgetRenderTarget(const GpuTexture* texture);
// Empties the stack (device start and shutdown).
void GR_ResetRenderTargets();

// The white texture: 16 x 16 opaque white (smaller when the device's largest
// texture is smaller), bound wherever no texture is. Made again when called.
GpuTexture* GR_CreateWhiteTexture();

// CPU copies of level 0: textures made from data keep one (width x height
// texels of their format, rows top first), to be made again from on a new
// device. KeepPixels copies pixels (null: zeros) as the texture's copy.
void GR_Texture_KeepPixels(GpuTexture* texture, const void* pixels);
// The texture's CPU copy, or null when it keeps none.
uint8_t* GR_Texture_PixelBuffer(GpuTexture* texture);

namespace Graphics {
// Copies pixels (rows of width texels of the format, top first) into the
// top-left of the texture, duplicating the last column and row into the next
// column and row when the image is smaller, so filtering at its edge does not
// pick up stale texels. A null texture or a zero size copies nothing (true).
// False, logging why, when the format differs from the texture's or size is
// too small for the rows that fit the texture.
bool CopySurface(GpuTexture* texture, int width, int height, const void* pixels, size_t size, int format);
}  // namespace Graphics
