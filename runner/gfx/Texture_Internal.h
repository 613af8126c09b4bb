// What the texture files share and nobody else reads.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct GpuTexture;
struct TextureSlot;

// Largest side SetupD3DTexture-style creation accepts from a decoded image.
constexpr int kTextureMaxDimension = 16384;

// Whether the first bytes name a block kind the texture layer knows.
bool TextureBlock_KnownKind(const uint8_t* block, size_t size);

// Makes the slot's device texture from pixels (width x height RGBA8), or from
// its block when pixels is null. False when nothing could be made.
bool TextureSlot_Upload(TextureSlot* slot, const uint8_t* pixels, int width, int height);

// Gives the slot an image block (an engine block it now owns); size and
// format come from the block's header.
void TextureSlot_AdoptBlock(TextureSlot* slot, uint8_t* block, uint32_t size);

// ---- the load manager's side (Texture_Groups.cpp) ----

// Whether the manager loads pages implicitly (the default).
bool TextureLoad_Implicit();
// Asks for the load of a page unless one is under way; a synchronous request
// runs to its end at once.
void TextureLoad_RequestPage(int id, bool synchronous);
// True when the slot's group is dynamic; *loaded gets the group's loaded flag.
bool TextureLoad_SlotInDynamicGroup(const TextureSlot* slot, bool* loaded);
// Asks for the load of the slot's whole group unless one is under way.
void TextureLoad_RequestGroupOf(const TextureSlot* slot, bool synchronous);
// The texture id of the default sprite's first frame, or -1.
int TextureLoad_DefaultSpriteTexture();
// The texture id of the fallback embedded image, or -1.
int TextureLoad_FallbackTexture();
// A slot of the group dropped its texture: the group is no longer loaded.
void TextureLoad_GroupUnloaded(int groupIndex);
// Recomputes the group's state (a texture of it was made or released).
void TextureLoad_RefreshGroup(int groupIndex);
// The group's name, or null for none.
const char* TextureLoad_GroupName(int groupIndex);
