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

struct TextureBlockInfo;
// The texels of a "RAW " block as they stand (info gets its size and
// format); null for another block or one too short for its texels.
const uint8_t* TextureBlock_RawTexels(const uint8_t* block, size_t size, TextureBlockInfo* info);

// Makes the slot's device texture from pixels (width x height RGBA8), or from
// its block when pixels is null. False when nothing could be made.
bool TextureSlot_Upload(TextureSlot* slot, const uint8_t* pixels, int width, int height);

// Gives the slot an image block (an engine block it now owns); size and
// format come from the block's header.
void TextureSlot_AdoptBlock(TextureSlot* slot, uint8_t* block, uint32_t size);

// A DDS block of 4x4-block compressed texels: its size, level count, format
// (TEXFMT_BC1, TEXFMT_BC2, TEXFMT_BC3 or TEXFMT_BC7) and the levels' blocks
// inside the block, level 0 first, each level right after the one before.
struct DdsImage {
  int width, height;
  int levels;  // at least 1
  int format;
  const uint8_t* data;
  size_t dataSize;  // all levels
};
// Reads the header of a "DDS " block whose fourCC is "DXT5", or whose
// "DX10" extension names BC1, BC2, BC3 or BC7 (the payload
// then starts at byte 148). False for other formats, a size the image
// decoders refuse, more levels than the size has, or levels that pass the
// block's end.
bool TextureBlock_ReadDds(const uint8_t* block, size_t size, DdsImage* image);
// Bytes of one level: 4x4 blocks of 8 bytes (BC1) or 16 (BC2, BC3, BC7).
size_t TextureBlock_LevelBytes(int format, int width, int height);
// Decodes one level of blocks to width x height RGBA8 pixels (free with
// TextureBlock_FreePixels); null for another format.
uint8_t* BC_DecodeToRGBA(int format, const uint8_t* blocks, int width, int height);
// Decodes one 16-byte BC7 block to its 4x4 texels (RGBA8, rows top first).
void BC7_DecodeBlock(const uint8_t* block, uint8_t out[16][4]);

// An ASTC texture file of 2D blocks: the footprint of its blocks, the image's
// size and the blocks inside the file (rows of blocks top first).
struct AstcImage {
  int blockWidth, blockHeight;
  int width, height;
  const uint8_t* data;
  size_t dataSize;
};
// Reads the 16-byte header of an ASTC file (magic 13 AB A1 5C). False for
// another magic, a 3D image or footprint, a footprint the format lacks, a size
// the image decoders refuse, or blocks that pass the file's end.
bool ASTC_ReadFile(const uint8_t* file, size_t size, AstcImage* image);
// Whether width x height is one of the format's 2D block footprints.
bool ASTC_FootprintValid(int width, int height);
// Decodes one 16-byte LDR block of a bw x bh footprint to its texels (RGBA8,
// rows top first, bw x bh x 4 bytes). Reserved encodings give opaque
// magenta, the format's error colour, and so do the texels of a partition
// with high-dynamic-range endpoints.
void ASTC_DecodeBlock(const uint8_t* block, int bw, int bh, uint8_t* out);
// Decodes the whole image to RGBA8 pixels (free with TextureBlock_FreePixels).
uint8_t* ASTC_DecodeToRGBA(const AstcImage& image);
// Whether block-compressed pages go to the device as they are when it offers
// the format, or are always decoded here first. The program always uploads
// them as they are; the tests of the software decoders turn it off.
extern bool g_TextureBlockCompressedUpload;
bool TextureBlock_CompressedUpload();

// ---- the load manager's side (Texture_Groups.cpp) ----

// Whether page and group loads run on job workers across frames, as the
// program always has them; the tests that want a load done at once clear it.
extern bool g_TextureLoadAsynchronous;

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
