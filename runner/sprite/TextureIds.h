// Texture ids of the textures the runner makes at run time (surface colour
// and depth textures): numbered after the data package's page slots and
// reused once freed. A page slot's id is its slot number.
#pragma once

struct GpuTexture;

// A new id for the texture (the table does not own it).
int TextureId_Register(GpuTexture* texture);
// The device texture of an id, or null (a page slot, a freed id, -1).
GpuTexture* TextureId_Get(int id);
// Whether the id names a page slot or a live run-time texture.
bool TextureId_Exists(int id);
// The size of an id's texture or page; false when it has none.
bool TextureId_GetSize(int id, int* width, int* height);
// Forgets the id (the caller frees the texture).
void TextureId_Release(int id);
