// Sprites read from image files (sprite_add, sprite_replace, sprite_add_ext):
// a PNG, GIF or JPEG strip read whole from the save area or else the game
// folder, given as a base64 "data:" URI or downloaded from a URL, cut into
// frames of equal width side by side. Loads that finish at once also take ASTC
// texture files, which always make one frame.
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runner/base/Base64.h"
#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/Mutex.h"
#include "runner/function/Ds.h"
#include "runner/gfx/Texture.h"
#include "runner/io/FilePath.h"
#include "runner/net/Http.h"
#include "runner/room/Room.h"
#include "runner/run/Startup.h"
#include "runner/sequence/Skeleton.h"
#include "runner/sprite/Bitmap.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/Surface.h"
#include "runner/sprite/Image.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/SpriteFile.h"
#include "runner/sprite/SpriteLoad.h"

namespace {

// The decoded image as RGBA bytes; empty when the file is missing or is no
// image this runner decodes.
struct Image {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    // An ASTC file: one frame of the whole image with the file's own alpha.
    bool singleFrame = false;
};

bool StartsWith(const uint8_t* data, uint32_t size, const char* magic, uint32_t length) {
    return size >= length && memcmp(data, magic, length) == 0;
}

// The loads that finish at once: PNG, GIF, JPEG and ASTC texture files (the
// engine's QOI-style blocks load in the background only).
Image Decode(const uint8_t* data, uint32_t size) {
    Image image;
    uint8_t* px = nullptr;
    int w = 0, h = 0;
    if (StartsWith(data, size, "\x13\xAB\xA1\x5C", 4)) {
        px = TextureBlock_Decode(data, size, false, &w, &h);
        if (px != nullptr && w > 0 && h > 0) image.rgba.assign(px, px + size_t(w) * size_t(h) * 4);
        TextureBlock_FreePixels(px);
        image.singleFrame = true;
    } else if (StartsWith(data, size, "\x89PNG", 4)) {
        px = PNG_DecodeToRGBA(data, size, &w, &h, false);
        if (px != nullptr && w > 0 && h > 0) image.rgba.assign(px, px + size_t(w) * size_t(h) * 4);
        PNG_ReleaseReader();
    } else if (StartsWith(data, size, "GIF8", 4)) {
        px = ReadGIF(data, size, &w, &h, false);
        if (px != nullptr && w > 0 && h > 0) image.rgba.assign(px, px + size_t(w) * size_t(h) * 4);
        GIF_FreePixels(px);
    } else if (StartsWith(data, size, "\xFF\xD8\xFF", 3)) {
        px = JPEG_DecodeToRGBA(data, size, &w, &h);
        if (px != nullptr && w > 0 && h > 0) image.rgba.assign(px, px + size_t(w) * size_t(h) * 4);
        JPEG_FreePixels(px);
    }
    if (!image.rgba.empty()) {
        image.width = w;
        image.height = h;
    }
    return image;
}

// The whole file, from the save area or else the game folder (an engine
// block), or null when it is in neither or cannot be read.
uint8_t* ReadWhole(const char* file, uint32_t* size) {
    *size = 0;
    if (File_ExistsInSave(file)) return File_LoadFromSave(file, size);
    if (File_Exists(file)) return File_LoadFromBundle(file, size);
    return nullptr;
}

// The sprite is filled from the file or "data:" URI (sprite_add and
// sprite_replace); false, the sprite unchanged, when the source is missing or
// does not decode.
bool LoadFromSource(CSprite* sprite, const char* file, int32_t frames, bool precise, bool removeBackground,
                    bool smooth, int32_t ox, int32_t oy) {
    if (file == nullptr || file[0] == '\0') return false;
    if (strncmp(file, "data:", 5) == 0) {
        std::vector<uint8_t> bytes;
        if (!Sprite_DecodeDataUri(file, &bytes) || bytes.empty()) return false;
        return sprite->LoadFromMemory(bytes.data(), uint32_t(bytes.size()), frames, precise, removeBackground, smooth,
                                      ox, oy, !removeBackground);
    }
    uint32_t size = 0;
    uint8_t* data = ReadWhole(file, &size);
    if (data == nullptr) return false;
    const bool ok = sprite->LoadFromMemory(data, size, frames, precise, removeBackground, smooth, ox, oy,
                                           !removeBackground);
    Memory_Free(data);
    return ok;
}

// The apply step of a load request made by Sprite_AddAsync.
bool ApplyRequest(SpriteLoadRequest* r) {
    CSprite* sprite = Sprite_Get(r->sprite);
    return sprite != nullptr && sprite->FinishAsyncLoad(r);
}

}  // namespace

bool CSprite::LoadFromMemory(const uint8_t* block, uint32_t size, int32_t frames, bool precise,
                             bool removeBackground, bool smooth, int32_t ox, int32_t oy, bool keepAlpha) {
    Image image = Decode(block, size);
    if (image.rgba.empty()) return false;
    if (image.singleFrame) {
        frames = 1;
        removeBackground = smooth = false;
        keepAlpha = true;
    }
    // Decoded bytes are R, G, B, A; a sprite's bitmaps hold B, G, R, A (the
    // word 0xAARRGGBB), the order every reader of frame bitmaps takes: the
    // texture upload (GR_Texture_CreateFromBitmap), the masks and the sprite
    // built-ins' read-back. This is the one swap on the way in.
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) std::swap(image.rgba[i], image.rgba[i + 2]);
    return LoadFromPixels(image.rgba.data(), image.width, image.height, frames, precise, removeBackground, smooth,
                          ox, oy, keepAlpha);
}

bool CSprite::LoadFromPixels(const uint8_t* pixels, int32_t w, int32_t h, int32_t frames, bool precise,
                             bool removeBackground, bool isSmooth, int32_t ox, int32_t oy, bool keepAlpha) {
    IBitmapLoader* loader = BitmapLoader_Create(pixels, w, h);
    LoadStrip(loader, removeBackground, isSmooth, frames, keepAlpha);
    delete loader;
    bboxMode = kBBoxAutomatic;
    preload = true;
    collisionKind = precise ? kCollisionMask : kCollisionRectangle;
    originX = ox;
    originY = oy;
    CreateFrameTextures();
    BuildFramesFromBitmaps();
    ComputeBoundingBox();
    GenerateMasks();
    return true;
}

void CSprite::LoadStrip(IBitmapLoader* loader, bool removeBackground, bool isSmooth, int32_t frames, bool keepAlpha) {
    IBitmap* image = loader != nullptr && loader->GetImageCount() > 0 ? loader->CreateBitmap(0) : nullptr;
    const char* keepName = name;
    const int32_t keepIndex = index;
    Clear();
    name = keepName;
    index = keepIndex;
    transparent = removeBackground;
    smooth = isSmooth;
    frameCount = frames;
    if (image == nullptr) {
        Console_Printf("CSprite::LoadStrip :: Unable to load sprite data\n");
        // No frames: a count with no frame behind it would send frame
        // lookups past the (empty) frame lists.
        frameCount = 0;
        return;
    }
    // The background passes see the whole strip, so the key colour is the
    // strip's bottom-left pixel and bleeding and smoothing cross frame edges.
    CBitmap32 whole(image, removeBackground, isSmooth, keepAlpha);
    delete image;
    // At least one frame, and no frame narrower than a pixel (leftover
    // columns at the right are dropped).
    const int32_t count = std::clamp(frames, 1, std::max(whole.GetWidth(), 1));
    const int32_t frameWidth = whole.GetWidth() / count;
    width = frameWidth;
    height = whole.GetHeight();
    frameCount = count;
    bitmaps = new CBitmap32*[size_t(count)];
    for (int32_t i = 0; i < count; ++i) bitmaps[i] = new CBitmap32(whole, i * frameWidth, 0, frameWidth, height);
    bitmapCount = count;
}

bool Sprite_DecodeImage(const uint8_t* data, uint32_t size, std::vector<uint8_t>* rgba, int* width, int* height) {
    Image image = Decode(data, size);
    if (image.singleFrame) image = Image();  // sprite files only
    rgba->swap(image.rgba);
    *width = image.width;
    *height = image.height;
    return !rgba->empty();
}

bool Sprite_DecodeDataUri(const char* uri, std::vector<uint8_t>* out) {
    out->clear();
    const char* comma = uri != nullptr ? strchr(uri, ',') : nullptr;
    if (comma == nullptr) return false;
    out->resize(Base64_DecodedLength(comma + 1));
    out->resize(Base64_Decode(comma + 1, out->data(), out->size(), false));
    return true;
}

namespace {

// ---- downloads ----

// Option bits of a download record made for an extension; bit 3 (preload)
// changes nothing here, since every sprite made from a download is loaded at once.
constexpr int32_t kDownloadPrecise = 0x1;
constexpr int32_t kDownloadRemoveBackground = 0x2;
constexpr int32_t kDownloadSmooth = 0x4;

// What a download of Sprite_Add or Sprite_Replace fills in when it finishes.
struct SpriteDownload {
    int32_t sprite, frames, ox, oy;
    bool precise, removeBackground, smooth;
};

// A download of Sprite_AddAsync: the load request it feeds.
struct AsyncDownload {
    int32_t request;
};

// Downloads go through the runner's HTTP client unless a getter is installed.
void ClientGet(const char* url, HttpResultFn onResult, HttpCleanupFn onCleanup, void* userData) {
    HttpRequestsMade = true;  // game code's request: a failure prints its error
    Http_Get(url, onResult, onCleanup, userData, HttpConnectTimeout);
}

void StartGet(const char* url, HttpResultFn onResult, HttpCleanupFn onCleanup, void* record) {
    (g_SpriteHttpGet != nullptr ? g_SpriteHttpGet : ClientGet)(url, onResult, onCleanup, record);
}

const uint8_t* Body(const HTTP_REQ_CONTEXT* c, uint32_t* size) {
    const int32_t n = c->m_data != nullptr ? std::min(c->m_downloaded.load(), c->m_capacity) : 0;
    *size = uint32_t(std::max(n, 0));
    return c->m_data;
}

void ReleaseDownload(HTTP_REQ_CONTEXT* c) { delete static_cast<SpriteDownload*>(c->m_userData); }
void ReleaseAsyncDownload(HTTP_REQ_CONTEXT* c) { delete static_cast<AsyncDownload*>(c->m_userData); }

// The image-loaded event's map and the sprite filled from a 200 body; a body
// that does not decode leaves the sprite as it was and is only logged.
int32_t HttpLoaded(HTTP_REQ_CONTEXT* c, void* record, int32_t* mapId) {
    const auto* d = static_cast<const SpriteDownload*>(record);
    uint32_t size = 0;
    const uint8_t* body = Body(c, &size);
    const int32_t status = c->m_httpStatus.load();
    *mapId = DsMap_CreateFromPairs(4, "filename", 0.0, c->m_url != nullptr ? c->m_url : "", "id", double(d->sprite),
                                   nullptr, "http_status", double(status), nullptr, "status", size == 0 ? -1.0 : 0.0,
                                   nullptr);
    CSprite* sprite = Sprite_Get(d->sprite);
    if (status == 200 && size > 0 && sprite != nullptr) {
        if (!sprite->LoadFromMemory(body, size, d->frames, d->precise, d->removeBackground, d->smooth, d->ox, d->oy,
                                    !d->removeBackground)) {
            // The sprite is as it was: its users have nothing to take again.
            Console_Printf("Failed to decode data in Sprite_Add %s\n", c->m_url != nullptr ? c->m_url : "");
        } else {
            Room_InvalidateSpriteUsers(d->sprite);
        }
    }
    return kImageLoadedEvent;
}

// A failed download shows the placeholder circle; its event has no map.
int32_t HttpLoadedOrPlaceholder(HTTP_REQ_CONTEXT* c, void* record, int32_t* mapId) {
    if (c->m_httpStatus.load() == 200) return HttpLoaded(c, record, mapId);
    Sprite_MakePlaceholder(static_cast<const SpriteDownload*>(record)->sprite);
    return kImageLoadedEvent;
}

// The download's bytes go to the load request, which reports in a later
// frame; a failed download reports "status" -4 with its status.
int32_t HttpLoadedAsync(HTTP_REQ_CONTEXT* c, void* record, int32_t* mapId) {
    *mapId = -1;
    Mutex& lock = TextureLoadManager_Mutex();
    MutexHold hold(lock);
    SpriteLoadRequest* r = TextureLoadManager::FindRequest(static_cast<const AsyncDownload*>(record)->request);
    // Gone (the game ended) while the download ran, or no longer waiting.
    if (r == nullptr || r->state.load() != SPRITELOAD_QUEUED) return -1;
    uint32_t size = 0;
    const uint8_t* body = Body(c, &size);
    const int32_t status = c->m_httpStatus.load();
    if (status == 200 && size > 0 && Sprite_Get(r->sprite) != nullptr) {
        r->data = static_cast<uint8_t*>(MEM_ALLOC_RAW(size));
        memcpy(r->data, body, size);
        r->dataSize = size;
        SpriteLoadRequest_Decode(r);
    } else {
        r->httpStatus = status;
        r->state.store(SPRITELOAD_FETCH_FAILED);
    }
    return -1;
}

void StartSpriteDownload(const char* url, int32_t sprite, int32_t frames, bool precise, bool removeBackground,
                         bool smooth, int32_t ox, int32_t oy, bool placeholder) {
    auto* d = new SpriteDownload{sprite, frames, ox, oy, precise, removeBackground, smooth};
    StartGet(url, placeholder ? HttpLoadedOrPlaceholder : HttpLoaded, ReleaseDownload, d);
}

}  // namespace

SpriteHttpGet g_SpriteHttpGet = nullptr;

void* Sprite_CreateForAsyncLoad(int32_t* index, int32_t ox, int32_t oy, int32_t frames, int32_t flags) {
    const int32_t sprite = Sprite_CreateEmpty();
    if (index != nullptr) *index = sprite;
    return new SpriteDownload{sprite, frames, ox, oy, (flags & kDownloadPrecise) != 0,
                              (flags & kDownloadRemoveBackground) != 0, (flags & kDownloadSmooth) != 0};
}

int32_t Sprite_AsyncLoadProcess(HTTP_REQ_CONTEXT* context, void* record, int32_t* mapId) {
    return HttpLoaded(context, record, mapId);
}

void Sprite_AsyncLoadCleanup(HTTP_REQ_CONTEXT* context) { ReleaseDownload(context); }

bool Sprite_IsUrl(const char* source) {
    return source != nullptr && (strncmp(source, "http://", 7) == 0 || strncmp(source, "https://", 8) == 0);
}

int32_t Sprite_MakePlaceholder(int32_t index) {
    const int32_t surface = Surface_Create(64, 64, -1, SURFACE_RGBA8UNORM);
    if (surface < 0) return -1;
    if (!Surface_SetTarget(surface, -1)) {
        Surface_Free(surface, false);
        return -1;
    }
    Draw_Circle(32, 32, 32, false);
    TBitmap* bitmap = Surface_SpriteBitmapPart(surface, 0, 0, 64, 64);
    CSprite* sprite = Sprite_Get(index);
    if (bitmap != nullptr && sprite != nullptr) sprite->SetFromBitmap(bitmap, kCollisionMask, false, false, true, 0, 0, true);
    delete bitmap;
    Surface_ResetTarget();
    Surface_Free(surface, false);
    // -1 also when no sprite took the circle (an empty slot, or a surface that
    // did not read back): the index is returned only for a sprite that shows it.
    return sprite != nullptr && bitmap != nullptr ? index : -1;
}

namespace {

// Whether the file name ends in ".zbs", in any case.
bool IsVectorFile(const char* file) {
    const char* dot = strrchr(file, '.');
    return dot != nullptr && strcasecmp(dot, ".zbs") == 0;
}

// The sprite becomes the vector-shape sprite of the file; false, the sprite
// unchanged, when the file is missing or does not read.
bool LoadVectorFileInto(CSprite* sprite, const char* file, int32_t ox, int32_t oy) {
    uint32_t size = 0;
    uint8_t* data = ReadWhole(file, &size);
    if (data == nullptr) return false;
    const bool ok = sprite->LoadVectorShapes(data, size, ox, oy);
    if (ok) sprite->kind = kSpriteKindVectorShapes;
    Memory_Free(data);
    return ok;
}

// A new vector-shape sprite of the file; -1 (no sprite made) when the file
// is missing or does not read.
int32_t AddVectorFile(const char* file, int32_t ox, int32_t oy) {
    uint32_t size = 0;
    uint8_t* data = ReadWhole(file, &size);
    if (data == nullptr) return -1;
    // Read once to check, so that a file that does not read makes no slot.
    CSprite check;
    int32_t index = -1;
    if (check.LoadVectorShapes(data, size, ox, oy)) {
        index = Sprite_CreateEmpty();
        CSprite* s = Sprite_Get(index);
        s->kind = kSpriteKindVectorShapes;
        s->LoadVectorShapes(data, size, ox, oy);
    }
    Memory_Free(data);
    return index;
}

}  // namespace

bool CSprite::LoadFromFileAsync(const char* source, int32_t frames, int32_t ox, int32_t oy, bool prefetch,
                                bool fromBundle) {
    SpriteLoad_SetApply(ApplyRequest);
    auto* r = new SpriteLoadRequest(source, index, frames, ox, oy, prefetch);
    TextureLoadManager::StepSpriteRequest(r, true);  // listed, waiting for its loader
    const int32_t id = r->id;
    if (Skeleton_IsSpriteFile(source)) {
        // A skeleton: its texts are read and parsed in the background, then
        // the manager fetches its page images.
        auto* skeleton = new CSkeletonSprite();
        Mutex& lock = TextureLoadManager_Mutex();
        lock.Lock();
        r->skeleton = skeleton;
        r->releaseSkeleton = Skeleton_ReleaseLoad;
        lock.Unlock();
        if (skeleton->LoadFromFileAsync(source, id)) return true;
        lock.Lock();
        r->state.store(SPRITELOAD_ABANDONED);
        lock.Unlock();
        return false;
    }
    if (fromBundle) {
        if (!File_LoadFromBundleAsync(Runner_Jobs(), source, [](uint8_t* data, uint32_t size, void* user) {
                Sprite_FileLoadedAsync(data, size, int32_t(intptr_t(user)));
            }, reinterpret_cast<void*>(intptr_t(id)))) {
            Sprite_FileLoadedAsync(nullptr, 0, id);
        }
    } else {
        uint32_t size = 0;
        uint8_t* data = File_LoadFromSave(source, &size);
        Sprite_FileLoadedAsync(data, size, id);
    }
    return true;
}

bool CSprite::FinishAsyncLoad(SpriteLoadRequest* r) {
    if (r->skeleton != nullptr) return Skeleton_ApplyLoad(r);
    if (r->data == nullptr || r->frames == nullptr || r->width <= 0 || r->height <= 0) return false;
    const char* keepName = name;
    const int32_t keepIndex = index;
    Clear();
    name = keepName;
    index = keepIndex;
    const int32_t count = std::max(r->frameEntryCount, 1);
    transparent = false;
    smooth = false;
    frameCount = count;
    width = r->width / count;
    height = r->height;
    bboxMode = kBBoxAutomatic;
    preload = true;
    collisionKind = kCollisionRectangle;
    originX = r->xOrigin;
    originY = r->yOrigin;
    // One texture of the whole strip, made from the encoded image (a copy);
    // decoded pixels kept ahead go up at once.
    const int id = GR_Texture_CreateFromImage(r->data, r->dataSize);
    if (id < 0) return false;
    Memory_Free(r->data);
    r->data = nullptr;
    r->dataSize = 0;
    if (r->pixels != nullptr) {
        GR_Texture_UploadPixels(id, r->pixels, r->width, r->height);
        Memory_Free(r->pixels);
        r->pixels = nullptr;
    }
    textureCount = 1;
    textures = new int32_t[1]{id};
    frames = r->frames;
    ownsFrames = true;
    ownedFrameCount = r->frameEntryCount;
    for (int32_t i = 0; i < ownedFrameCount; ++i) frames[i]->texturePage = int16_t(id);
    r->frames = nullptr;
    r->frameEntryCount = 0;
    ComputeBoundingRadius();
    bboxLeft = r->bounds[0];
    bboxRight = r->bounds[1];
    bboxTop = r->bounds[2];
    bboxBottom = r->bounds[3];
    Room_InvalidateSpriteUsers(index);
    return true;
}

int32_t Sprite_AddAsync(const char* file, int32_t frames, int32_t ox, int32_t oy, bool prefetch) {
    if (file == nullptr) return -1;
    if (Sprite_IsUrl(file)) {
        const int32_t index = Sprite_CreateEmpty();
        SpriteLoad_SetApply(ApplyRequest);
        auto* r = new SpriteLoadRequest(file, index, frames, ox, oy, prefetch);
        TextureLoadManager::StepSpriteRequest(r, true);
        // The download's bytes reach the request when it finishes.
        StartGet(file, HttpLoadedAsync, ReleaseAsyncDownload, new AsyncDownload{r->id});
        return index;
    }
    if (strncmp(file, "data:", 5) == 0) {
        // A data URI carries its file: decoded in the background as a read
        // file would be. Sent down the file path, it would name no file and
        // post "not found" (-3) for a source that holds a whole image, which
        // sprite_add of the same text loads.
        const int32_t index = Sprite_CreateEmpty();
        SpriteLoad_SetApply(ApplyRequest);
        auto* r = new SpriteLoadRequest(file, index, frames, ox, oy, prefetch);
        TextureLoadManager::StepSpriteRequest(r, true);
        std::vector<uint8_t> bytes;
        Sprite_DecodeDataUri(file, &bytes);
        uint8_t* block = nullptr;
        if (!bytes.empty()) {
            block = static_cast<uint8_t*>(MEM_ALLOC_RAW(bytes.size()));
            memcpy(block, bytes.data(), bytes.size());
        }
        Sprite_FileLoadedAsync(block, uint32_t(bytes.size()), r->id);
        return index;
    }
    // A file in neither place makes no sprite; the event says so at once.
    const bool inSave = File_ExistsInSave(file);
    if (!inSave && !File_Exists(file)) {
        SpriteLoad_PostFailure(file, kSpriteLoadNothing);
        return -1;
    }
    const std::string resolved = inSave ? Path_ResolveSave(file) : Path_ResolveBundle(file);
    const int32_t index = Sprite_CreateEmpty();
    bool ok;
    if (IsVectorFile(resolved.c_str())) {
        ok = LoadVectorFileInto(Sprite_Get(index), file, ox, oy);
    } else {
        ok = Sprite_Get(index)->LoadFromFileAsync(file, frames, ox, oy, prefetch, !inSave);
    }
    if (!ok) {
        SpriteLoad_PostFailure(file, kSpriteLoadFetchFailed);
        Sprite_GiveUpSlot(index);
        return -1;
    }
    return index;
}

int32_t Sprite_Add(const char* file, int32_t frames, bool removeBackground, bool smooth, int32_t ox, int32_t oy,
                   bool placeholder) {
    if (Sprite_IsUrl(file)) {
        const int32_t index = Sprite_CreateEmpty();
        StartSpriteDownload(file, index, frames, false, removeBackground, smooth, ox, oy, placeholder);
        return index;
    }
    if (file != nullptr && strncmp(file, "data:", 5) != 0 && IsVectorFile(file)) return AddVectorFile(file, ox, oy);
    // A skeleton's ".json" that does not load is read as an image below.
    if (Skeleton_IsSpriteFile(file)) {
        if (CSkeletonSprite* skeleton = Skeleton_LoadSpriteFile(file)) {
            const int32_t index = Sprite_CreateEmpty();
            Skeleton_SetSprite(Sprite_Get(index), skeleton);
            return index;
        }
    }
    // A source that is missing or does not decode gives its slot up again.
    const int32_t index = Sprite_CreateEmpty();
    if (!LoadFromSource(Sprite_Get(index), file, frames, false, removeBackground, smooth, ox, oy)) {
        Sprite_GiveUpSlot(index);
        return -1;
    }
    return index;
}

bool Sprite_Replace(int32_t index, const char* file, int32_t frames, bool removeBackground, bool smooth, int32_t ox,
                    int32_t oy) {
    if (index < 0 || index >= Sprite_TableSize()) return false;
    if (Sprite_IsUrl(file)) {
        // An empty slot gets a sprite for the download to fill.
        Sprite_GetOrCreate(index);
        StartSpriteDownload(file, index, frames, true, removeBackground, smooth, ox, oy, false);
        return false;
    }
    // A file in neither place leaves the slot as it was.
    if (file == nullptr || (strncmp(file, "data:", 5) != 0 && !File_ExistsInSave(file) && !File_Exists(file)))
        return false;
    CSprite* sprite = Sprite_GetOrCreate(index);
    if (Skeleton_IsSpriteFile(file)) {
        if (CSkeletonSprite* skeleton = Skeleton_LoadSpriteFile(file)) {
            Skeleton_SetSprite(sprite, skeleton);
            Room_InvalidateSpriteUsers(index);
            return true;
        }
    }
    if (!LoadFromSource(sprite, file, frames, true, removeBackground, smooth, ox, oy)) return false;
    Room_InvalidateSpriteUsers(index);
    return true;
}
