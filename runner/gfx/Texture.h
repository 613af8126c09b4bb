// The texture table and the textured quads.
//
// Every image the runner draws from has a texture id: an index into one table
// of `TextureSlot` records. Texture pages of the data package get their slots
// when "TXTR" is read and keep their ids for the run; textures made at run time
// (surfaces, fonts, bitmaps) take the lowest free id and give it back when
// freed. A slot keeps the logical size its texture coordinates are computed
// with and the device texture (`GpuTexture`) it draws with.
//
// A page's device texture is made from its encoded image block the first time
// the page is looked up, so loading a package decodes nothing. Pages that live
// in external files are loaded by their texture group.
//
// Texture handles held by game code are a texture id, or a pointer value
// holding a `TexturePageEntry` (a pointer value not above the slot count is a
// texture id).
//
// Main thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct GpuTexture;
struct RValue;
class CBitmap32;

// ---------------------------------------------------------------------------
// Texture page entries

// Where a sprite frame or background lies on a texture page: eleven
// little-endian 16-bit fields, used in place inside the package.
struct TexturePageEntry {
  int16_t sourceX, sourceY, sourceWidth, sourceHeight;  // the image's rectangle on its page
  int16_t targetX, targetY, targetWidth, targetHeight;  // where that rectangle sits in the untrimmed frame
  int16_t boundingWidth, boundingHeight;                // the untrimmed frame
  int16_t texturePage;  // the page's texture id once the pages are read
};
constexpr uint32_t kTexturePageEntrySize = 22;
// The page entry at offset in a package of size bytes, read in place; null
// when it does not lie inside the package or does not sit on the 2-byte
// boundary its fields need (only a damaged package has such an entry).
inline TexturePageEntry* TexturePageEntry_At(const uint8_t* data, size_t size, uint64_t offset) {
  if (offset > size || size - offset < kTexturePageEntrySize || offset % alignof(TexturePageEntry) != 0) return nullptr;
  return reinterpret_cast<TexturePageEntry*>(const_cast<uint8_t*>(data) + offset);
}

// ---------------------------------------------------------------------------
// Formats

// Texture format ids; the same ids serve surfaces (surface_get_format).
enum TextureFormat : int32_t {
  TEXFMT_BC1 = 1,
  TEXFMT_BC1_ALT = 2,
  TEXFMT_BC2 = 3,
  TEXFMT_BC2_ALT = 4,
  TEXFMT_BC3 = 5,
  TEXFMT_RGBA8 = 6,
  TEXFMT_DEPTH = 7,  // made as TEXFMT_DEPTH24S8
  TEXFMT_DEPTH24S8 = 8,
  TEXFMT_R16F = 9,
  TEXFMT_R32F = 10,
  TEXFMT_RGBA4 = 11,
  TEXFMT_R8 = 12,
  TEXFMT_RG8 = 13,
  TEXFMT_RGBA16F = 14,
  TEXFMT_RGBA32F = 15,
  TEXFMT_BC7 = 16,
};

// Bytes per pixel of raw data in the format (1 for the compressed formats
// and unknown ids).
int TextureFormat_BytesPerPixel(int format);
// "surface_rgba8unorm", ...; "surface_unknown" for ids without a script name.
const char* TextureFormat_Name(int format);

// ---------------------------------------------------------------------------
// The table

// One texture id.
struct TextureSlot {
  GpuTexture* texture;     // the device texture, or null while the page is not loaded
  int16_t width;           // logical size in pixels
  int16_t height;
  float texelWidth;        // 1 / width of the created texture
  float texelHeight;       // 1 / height of the created texture
  int16_t textureWidth;    // size of the created texture
  int16_t textureHeight;
  uint32_t mipRequest;     // extra mip levels the page record asks for (0 for run-time textures)
  int32_t pageIndex;       // index of the TXTR page; -1 for a texture made at run time
  uint32_t indexInGroup;   // the page's number inside its texture group; names its file
  int32_t groupIndex;      // texture group, -1 for none
  int32_t loadError;       // -1 after a failed load of the page, else 0
  uint8_t valid;           // the slot is in use
  uint8_t borrowed;        // texture is lent from another slot and not owned
  uint8_t builtinGroup;    // the slot's group name begins with "__ZB__"
  // The encoded image block the device texture is made from (inside the
  // package, or owned by the slot when ownsBlock), or null.
  const uint8_t* block;
  uint32_t blockSize;
  uint8_t ownsBlock;       // block was allocated for this slot (a loaded page file)
  uint8_t scalable;        // the global texture scale may shrink the decoded image
  int32_t format;          // TextureFormat of the block or the texture
  const void* device;      // the device texture was made on (a texture of an older device is remade)
  uint8_t unpacked;        // the device texture was made and logged as "unpacked"; cleared when released
};

// Number of slot records (valid or not).
int GR_Texture_Count();
// The first slot whose valid flag is clear (cleared, page and group -1), or a
// new one. The caller sets valid.
int GR_Texture_AllocSlot();

// A page slot for the TXTR reader. With a block (the page is inside the
// package) the slot takes its size from the block's header; without one the
// slot is 1x1 until the reader writes the record's size.
int GR_Texture_CreatePageSlot(const uint8_t* block, uint32_t blockSize, bool scalable);
// Raw pixels when size is exactly width x height x the format's bytes per
// pixel, else an encoded image block (copied). The slot keeps the requested
// size. -1 when no texture could be made.
int GR_Texture_CreateFromData(int width, int height, const void* data, uint32_t size, int format);
// A texture of the bitmap's pixels; -1 for a null or invalid bitmap.
int GR_Texture_CreateFromBitmap(const CBitmap32* bitmap);
// White pixels whose alpha is the coverage byte (font glyph pages).
int GR_Texture_CreateFromAlpha8(int width, int height, const uint8_t* coverage);
// A render-target texture (renderTarget) of a colour format (rgba8unorm and
// the float, r8, rg8 and rgba4 surface formats), or a depth-stencil texture
// for the depth formats 7 and 8 without renderTarget. Never clamped. -1 for a
// format the device cannot make.
int GR_Texture_CreateRenderTarget(int width, int height, bool renderTarget, int format);
// A texture of an encoded image block (the block is copied).
int GR_Texture_CreateFromImage(const uint8_t* block, uint32_t blockSize);

// Whether the id's own texture is present. pendingCounts: a requested load
// counts as present; force: request the load even when implicit loading is
// off; synchronous: load now; viaGroup: load the page's whole dynamic group.
bool GR_Texture_EnsureLoaded(int id, bool pendingCounts, bool force, bool synchronous, bool viaGroup);
// The slot, loading it as EnsureLoaded does; while the page is missing the
// slot may lend the default sprite's or the fallback texture. Null when there
// is nothing to draw with.
TextureSlot* GR_Texture_Get(int id, bool pendingCounts = false, bool force = false, bool synchronous = false,
                            bool viaGroup = true);
// Makes the slot's own device texture from its image block when it has the
// block but no texture yet (a lent texture is left as it is). False when the
// slot still has no texture of its own.
bool GR_Texture_EnsureCreated(TextureSlot* slot);
// Makes the id's device texture of width x height RGBA8 pixels (a texture
// made from an image block, whose pixels were decoded ahead). False when
// there is no such slot or nothing could be made.
bool GR_Texture_UploadPixels(int id, const uint8_t* pixels, int width, int height);
// The slot when the id is in range and valid; never loads.
TextureSlot* GR_Texture_Lookup(int id);
// The eight numbers that place entry on its page (left, top, right, bottom
// as fractions of the page, the target offset, and the target size over the
// untrimmed size); 0, 0, 1, 1, 0, 0, 1, 1 when there is no entry or no page.
// Loads the page on demand.
void GR_Texture_UVArray(const TexturePageEntry* entry, double out[8]);
// The slot's own device texture (null when missing or lent).
GpuTexture* GR_Texture_GetNative(int id);
// u and v extents of a whole texture (texture_get_width / height): the handle
// is a texture id or a pointer value holding a texture page entry; -1 and
// unknown ids give 1.0.
float GR_Texture_GetUVWidth(const RValue* handle);
float GR_Texture_GetUVHeight(const RValue* handle);
// The texture page entry a handle holds: a pointer value that is neither -1
// nor a texture id (at most the slot count); null otherwise.
const TexturePageEntry* GR_Texture_HandleEntry(const RValue* handle);
// The texture id a handle names (an entry's page for an entry pointer), or -1.
int GR_Texture_IdFromHandle(const RValue* handle);
// texture_preload and texture_set_priority.
void GR_Texture_Prefetch(int id);
void GR_Texture_SetPriority(int id);
bool GR_Texture_IsFormatSupported(int format);

// Drops the id's texture (a lent one is only forgotten). A run-time id becomes
// free for reuse; a page id stays valid. Out-of-range ids are ignored.
void GR_Texture_Free(int id);
// Releases the device texture of a slot that can make it again from its
// image (texture_flush); the page stays loaded. False when there was nothing
// to release.
bool GR_Texture_ReleaseDeviceTexture(int id);
// The same for every slot (draw_texture_flush), after flushing the batch.
// Render targets keep their textures.
void GR_Texture_FlushAll();
// Frees every slot and releases the table (shutdown).
void GR_Texture_FreeAll();
// Forgets the table without touching device textures.
void GR_Texture_ClearTable();
// Deletes a device texture. A texture that is a colour target of the render-
// target stack (other than the screen target) is kept: the runtime error
// "Cannot free this surface - ..." is raised and the answer is false.
bool GR_Texture_Delete(GpuTexture* texture);

// The page-to-slot map the TXTR reader builds (page index -> texture id).
void GR_Texture_SetPageSlots(const int* ids, int count);
int GR_Texture_PageCount();
// The texture id of a page, or -1.
int GR_Texture_PageSlot(int page);
// Frees the package's page slots and forgets the map (a new package is read).
void GR_Texture_ReleasePages();

// Largest side of a plain texture; 2048 until a device exists.
int GR_GetMaxTextureSize();

// ---------------------------------------------------------------------------
// Encoded image blocks

// Size information of a block, read from its header.
struct TextureBlockInfo {
  int width, height;
  int bitsPerPixel;  // 32 for rgba8unorm, else 16
  int mipCount;      // DDS level count, else 0
  int format;
};

// Reads the block's header: false for a block of no known kind ("RAW ", PNG,
// "fioq", "2zoq", "GIF8", JPEG, "DDS ", an ASTC file) or a header that cannot
// be read.
bool TextureBlock_ReadInfo(const uint8_t* block, size_t size, TextureBlockInfo* info);
// Decodes a block to width x height RGBA8 pixels (free with
// TextureBlock_FreePixels); null on failure.
uint8_t* TextureBlock_Decode(const uint8_t* block, size_t size, bool scalable, int* width, int* height);
void TextureBlock_FreePixels(uint8_t* pixels);

// The QOI-style blocks: "fioq" and its bzip2-packed form "2zoq".
bool QOI_ReadHeader(const uint8_t* block, int* width, int* height);
// Null for another magic, a block shorter than 12 bytes, a zero side, a
// stream that ends before the image is complete or a bzip2 failure.
// The pixels are the engine allocator's (Memory_Free).
uint8_t* QOI_DecodeToRGBA(const uint8_t* block, size_t blockSize, int* width, int* height);

// ---------------------------------------------------------------------------
// Textured quads
//
// Angles are in radians. Colours are 0xBBGGRR words, alphas 0..1. Routines
// taking a texture id draw only when the id's own texture is present (the
// check requests its load); routines taking an entry may draw a lent texture.
// Each answers true when it drew or had nothing to draw after clipping.

bool GR_Texture_DrawExt(int id, float xorig, float yorig, float x, float y, float xscale, float yscale, float angle,
                        uint32_t colour, float alpha);
bool GR_TPE_Draw(TexturePageEntry* entry, float xorig, float yorig, float x, float y, float xscale, float yscale,
                 float angle, uint32_t colour, float alpha);
bool GR_Texture_DrawPart(int id, float left, float top, float width, float height, float x, float y, float xscale,
                         float yscale, float angle, uint32_t colour, float alpha);
bool GR_TPE_DrawPart(const TexturePageEntry* entry, float left, float top, float width, float height, float x,
                     float y, float xscale, float yscale, float angle, uint32_t colour, float alpha);
bool GR_Texture_DrawGeneral(int id, float left, float top, float width, float height, float x, float y,
                            float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                            uint32_t c4, float alpha);
bool GR_TPE_DrawGeneral(const TexturePageEntry* entry, float left, float top, float width, float height, float x,
                        float y, float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                        uint32_t c4, float alpha);
bool GR_TPE_DrawPos(const TexturePageEntry* entry, float x1, float y1, float x2, float y2, float x3, float y3,
                    float x4, float y4, uint32_t colour, float alpha);
bool GR_Texture_DrawAt(int id, float x, float y);
bool GR_TPE_DrawAt(TexturePageEntry* entry, float x, float y);
bool GR_Texture_DrawTiled(int id, float xorig, float yorig, float x, float y, float xscale, float yscale, bool tileH,
                          bool tileV, float left, float top, float width, float height, uint32_t colour, float alpha);
bool GR_TPE_DrawTiled(TexturePageEntry* entry, float xorig, float yorig, float x, float y, float xscale,
                      float yscale, bool tileH, bool tileV, uint32_t colour, float alpha);
// One quad of six triangle-list vertices with the given corners (top-left,
// top-right, bottom-right, bottom-left), uv rectangle and corner colours
// (full colour words, alpha in the top byte).
void GR_EmitQuad(GpuTexture* texture, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                 float uLeft, float vTop, float uRight, float vBottom, uint32_t c1, uint32_t c2, uint32_t c3,
                 uint32_t c4);


// ---------------------------------------------------------------------------
// Texture groups and the texture load manager

struct DataPackage_Chunk;
struct PageLoadRequest;
struct GroupLoadRequest;
struct SpriteLoadRequest;
class Mutex;

// One texture group of the package ("TGIN").
struct TextureGroupInfo {
  const char* name;       // inside the package
  const char* directory;  // of its page files; may be empty
  const char* extension;  // appended to page file names as it is
  int32_t loadType;       // 0 default (pages in the package), 1 dynamic (pages in files)
  uint8_t loaded;         // every page owns its image
  uint8_t fetched;        // ... and every page's device texture is made
  uint8_t failed;         // a page failed to load
  uint32_t textureCount, spriteCount, fontCount, tilesetCount;
  int32_t* textures;        // texture ids (page indices until the pages are mapped); owned
  const uint8_t* sprites;   // u32 ids inside the package, or null
  const uint8_t* fonts;
  const uint8_t* tilesets;
};

// The "TGIN" reader: version (above 1 refused), count, then group entries
// {name, directory, extension, load type, texture list, sprite list, font
// list, tileset list}, each list a u32 count and that many u32 ids.
bool TextureGroups_Read(const DataPackage_Chunk& chunk);
// Links groups and pages once both are read: texture-list page indices become
// texture ids and every listed slot gets its group (and the built-in flag for
// names beginning "__ZB__").
void TextureGroups_MapPages();
// Forgets the groups, the embedded images and the requests (a new package).
void TextureGroups_Reset();
int TextureGroup_Count();
TextureGroupInfo* TextureGroup_Get(int index);
// The first group whose name equals name ignoring case; index out when given.
TextureGroupInfo* TextureGroup_Find(const char* name, int* index);
// Recomputes loaded, fetched and failed from the group's slots.
void TextureGroup_RefreshState(int index);
// -1 no such group, 3 fetched, 1 loading (a request pending), 2 loaded, 0 unloaded.
int TextureGroup_GetStatus(int index);

// The "EMBI" reader: version 1, count, then {name offset, texture page entry
// offset} pairs.
bool EmbeddedImages_Read(const DataPackage_Chunk& chunk);
// The entry of the first embedded image named name (or, when partial, whose
// name contains it); null when none.
TexturePageEntry* EmbeddedImage_Find(const char* name, bool partial);
// Chooses the fallback texture: the first embedded image whose name contains
// "fallbacktexture". Looked for on first need when not called.
void EmbeddedImages_FindFallback();

// "TextureLoadMutex" (re-entrant): guards the manager's request lists.
Mutex& TextureLoadManager_Mutex();

// The sprite layer tells the manager a sprite's first frame texture id (-1:
// the sprite has none; below -1: no such sprite), for the default sprite.
typedef int (*SpriteTextureResolver)(int sprite);
void TextureLoadManager_SetSpriteResolver(SpriteTextureResolver resolver);

// Loads pages and groups: synchronously at once, or one state per frame in
// Update with file reads and decodes on job workers. Pages in no group are
// read from "texture_%d.zbtex" (page index); pages of a group from
// "<directory>/<group>_<index in group><extension>" (no directory: without
// the folder part); the save area's copy is preferred to the game folder's.
class TextureLoadManager {
 public:
  static void Init();
  // Once per frame: advances every request by one state, drops finished ones.
  static void Update();
  // texturegroup_load: dynamic groups only (a default group logs and answers
  // true); false while a load of the group is pending.
  static bool LoadGroup(int index, bool fetch, bool asynchronous);
  // texturegroup_unload: cancels the group's requests and frees its pages.
  static bool UnloadGroup(int index);
  static bool StepPageRequest(PageLoadRequest* request, bool asynchronous);
  static bool StepGroupRequest(GroupLoadRequest* request, bool asynchronous);
  // Sprite requests (runner/sprite/SpriteLoad.h): one state per call when
  // asynchronous, else until the request finishes or waits on a loader; true
  // once it is finished. A new request in asynchronous mode joins the list.
  static bool StepSpriteRequest(SpriteLoadRequest* request, bool asynchronous);
  // The listed request with that id, or null (loader callbacks use it).
  static SpriteLoadRequest* FindRequest(int32_t id);
  // Marks every listed request for the sprite cancelled (the sprite is deleted).
  static void CancelSpriteRequests(int32_t sprite);
  // Advances every listed sprite request by one state and destroys the
  // finished ones (part of Update).
  static void UpdateSpriteRequests();
  // The id of the first pending request for the group (fetchOnly: one that
  // fetches), or -1.
  static int32_t FindGroupRequest(int group, bool fetchOnly);
  static bool PageRequestPending(int textureId);
  static void CancelTexture(int textureId, bool withGroup);
  static void CancelGroup(int index, bool withPages);
  // texturegroup_set_mode: explicit turns implicit loading off; a default
  // sprite that does not exist is logged and dropped.
  static void SetMode(bool explicitOnly, bool debug, int32_t defaultSprite);
  static bool Asynchronous();
  static bool Implicit();
  static bool Debug();
  static int32_t DefaultSprite();
};

// The group overlay the debug pass draws while the overlay's texture-group
// view is open (its bit of the open windows): per group a status swatch and a
// square per page, present or not. Names and status texts need the debug text, which
// this does not draw.
void TextureGroup_DrawDebugInfo();

// texture_is_ready ... texture_debug_messages (the "Resource.." group).
void Texture_RegisterBuiltins();
// draw_texture_flush, a row of the gpu built-ins: registered after draw_flush.
void DrawTextureFlush_RegisterBuiltin();

// Texture debugging (texture_debug_messages): from 1, textures of a group log
// when they are made on the device ("unpacked") and released ("flushed");
// from 2 also textures in no group.
void GR_Texture_SetDebugLevel(int level);
int GR_Texture_GetDebugLevel();

// Decodes a QOI-style block on a job worker, then calls done(pixels, width,
// height, user) there (pixels: an engine block, or null with -1 sizes). The
// caller keeps the block alive until then. False when the block, its size or
// done is missing or the job is refused.
typedef void (*ImageDecodeDone)(uint8_t* pixels, int width, int height, void* user);
bool QOI_DecodeAsync(const uint8_t* block, size_t blockSize, ImageDecodeDone done, void* user, int32_t taskToken);
