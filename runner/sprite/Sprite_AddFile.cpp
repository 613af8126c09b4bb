// Sprites read from image files (sprite_add, sprite_replace): a PNG, GIF or
// JPEG strip read whole from the save area or else the game folder, or given
// as a base64 "data:" URI, cut into frames of equal width side by side.
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runner/base/Base64.h"
#include "runner/base/MemoryManager.h"
#include "runner/gfx/Texture.h"
#include "runner/io/FilePath.h"
#include "runner/sequence/Skeleton.h"
#include "runner/sprite/Bitmap.h"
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
};

bool StartsWith(const uint8_t* data, uint32_t size, const char* magic, uint32_t length) {
    return size >= length && memcmp(data, magic, length) == 0;
}

Image Decode(const uint8_t* data, uint32_t size) {
    Image image;
    uint8_t* px = nullptr;
    int w = 0, h = 0;
    if (StartsWith(data, size, "\x89PNG", 4)) {
        px = PNG_DecodeToRGBA(data, size, &w, &h, false);
        if (px != nullptr && w > 0 && h > 0) image.rgba.assign(px, px + size_t(w) * size_t(h) * 4);
        PNG_ReleaseReader();
    } else if (StartsWith(data, size, "GIF8", 4)) {
        px = ReadGIF(data, size, &w, &h, false);
        if (px != nullptr && w > 0 && h > 0) image.rgba.assign(px, px + size_t(w) * size_t(h) * 4);
        GIF_FreePixels(px);
    } else if (StartsWith(data, size, "\xFF\xD8", 2)) {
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

// A "data:" URI: the base64 text after its first ',' is the image file.
Image LoadDataUri(const char* uri) {
    std::vector<uint8_t> bytes;
    if (!Sprite_DecodeDataUri(uri, &bytes) || bytes.empty()) return Image();
    return Decode(bytes.data(), uint32_t(bytes.size()));
}

// The whole file, from the save area or else the game folder (an engine
// block), or null when it is in neither or cannot be read.
uint8_t* ReadWhole(const char* file, uint32_t* size) {
    *size = 0;
    if (File_ExistsInSave(file)) return File_LoadFromSave(file, size);
    if (File_Exists(file)) return File_LoadFromBundle(file, size);
    return nullptr;
}

// sprite_add and sprite_replace also take data URIs.
Image Load(const char* file) {
    if (file == nullptr || file[0] == '\0') return Image();
    if (strncmp(file, "data:", 5) == 0) return LoadDataUri(file);
    uint32_t size = 0;
    uint8_t* data = ReadWhole(file, &size);
    if (data == nullptr) return Image();
    Image image = Decode(data, size);
    Memory_Free(data);
    return image;
}

// Frame f of the strip as a 32-bit bitmap (blue, green, red, alpha bytes).
TBitmap* Frame(const Image& image, int frameWidth, int f) {
    TBitmap* bitmap = TBitmap_Create();
    bitmap->SetFormat(BITMAP_32BPP);
    bitmap->SetWidth(frameWidth);
    bitmap->SetHeight(image.height);
    int pitch = 0;
    uint8_t* base = bitmap->Lock(0, nullptr, &pitch);
    for (int y = 0; base != nullptr && y < image.height; ++y) {
        const uint8_t* src = image.rgba.data() + (size_t(y) * size_t(image.width) + size_t(f) * size_t(frameWidth)) * 4;
        uint8_t* dst = base + size_t(y) * size_t(pitch);
        for (int x = 0; x < frameWidth; ++x, src += 4, dst += 4) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
            dst[3] = src[3];
        }
    }
    bitmap->Unlock(nullptr);
    return bitmap;
}

// Fills the sprite with the strip's frames.
void Fill(CSprite* sprite, const Image& image, int32_t frames, bool removeBackground, bool smooth, int32_t ox,
          int32_t oy) {
    // At least one frame, and no frame narrower than a pixel.
    const int count = std::clamp(frames, 1, image.width);
    const int frameWidth = image.width / count;
    for (int f = 0; f < count; ++f) {
        TBitmap* bitmap = Frame(image, frameWidth, f);
        if (f == 0) {
            sprite->SetFromBitmap(bitmap, kCollisionMask, removeBackground, smooth, true, ox, oy, true);
        } else {
            sprite->AddFrameFromBitmap(bitmap, removeBackground, smooth, true);
        }
        delete bitmap;
    }
}

// The apply step of a load request made by Sprite_AddAsync: the decoded strip
// becomes the sprite's frames (a skeleton's request takes its skeleton).
bool ApplyStrip(SpriteLoadRequest* r) {
    if (r->skeleton != nullptr) return Skeleton_ApplyLoad(r);
    CSprite* sprite = Sprite_Get(r->sprite);
    if (sprite == nullptr || r->pixels == nullptr || r->width <= 0 || r->height <= 0) return false;
    Image image;
    image.width = r->width;
    image.height = r->height;
    image.rgba.assign(r->pixels, r->pixels + size_t(r->width) * size_t(r->height) * 4);
    Fill(sprite, image, r->frameCount, false, false, r->xOrigin, r->yOrigin);
    return true;
}

}  // namespace

bool Sprite_DecodeDataUri(const char* uri, std::vector<uint8_t>* out) {
    out->clear();
    const char* comma = uri != nullptr ? strchr(uri, ',') : nullptr;
    if (comma == nullptr) return false;
    out->resize(Base64_DecodedLength(comma + 1));
    out->resize(Base64_Decode(comma + 1, out->data(), out->size(), false));
    return true;
}

int32_t Sprite_AddAsync(const char* file, int32_t frames, int32_t ox, int32_t oy, bool prefetch) {
    if (file == nullptr) return -1;
    // A file in neither place makes no sprite; the event says so at once.
    if (!File_ExistsInSave(file) && !File_Exists(file)) {
        SpriteLoad_PostFailure(file, kSpriteLoadNothing);
        return -1;
    }
    const int32_t index = Sprite_CreateEmpty();
    auto* r = new SpriteLoadRequest(file, index, frames, ox, oy, prefetch);
    if (Skeleton_IsSpriteFile(file)) {
        // A skeleton: its texts now, its page images fetched by the manager.
        std::vector<std::string> pages;
        r->skeleton = Skeleton_LoadDeferred(file, &pages);
        r->releaseSkeleton = Skeleton_ReleaseLoad;
        r->pageCount = int32_t(pages.size());
        r->pageFiles = static_cast<char**>(MEM_ALLOC(sizeof(char*) * (pages.size() + 1)));
        for (size_t i = 0; i < pages.size(); ++i) {
            r->pageFiles[i] = static_cast<char*>(MEM_ALLOC_RAW(pages[i].size() + 1));
            memcpy(r->pageFiles[i], pages[i].c_str(), pages[i].size() + 1);
        }
        SpriteLoad_SetApply(ApplyStrip);
        TextureLoadManager::StepSpriteRequest(r, true);
        r->state.store(r->skeleton != nullptr ? SPRITELOAD_FETCH_PAGES : SPRITELOAD_FETCH_FAILED);
        return index;
    }
    // The file is read and decoded now; the texture load manager applies it
    // to the sprite and posts the image-loaded event in the frames after:
    // status -4 for a file that cannot be read, -5 for one that holds no
    // image this runner decodes.
    uint32_t size = 0;
    uint8_t* data = ReadWhole(file, &size);
    SpriteLoadState state = SPRITELOAD_FETCH_FAILED;
    if (data != nullptr && size > 0) {
        const Image image = Decode(data, size);
        state = image.rgba.empty() ? SPRITELOAD_DECODE_FAILED : SPRITELOAD_APPLY;
        if (!image.rgba.empty()) {
            r->pixels = static_cast<uint8_t*>(MEM_ALLOC_RAW(image.rgba.size()));
            memcpy(r->pixels, image.rgba.data(), image.rgba.size());
            r->width = image.width;
            r->height = image.height;
        }
    }
    if (data != nullptr) Memory_Free(data);
    SpriteLoad_SetApply(ApplyStrip);
    TextureLoadManager::StepSpriteRequest(r, true);  // listed, waiting for its loader
    r->state.store(state);
    return index;
}

namespace {

// Whether the file name ends in ".zbs", in any case.
bool IsVectorFile(const char* file) {
    const char* dot = strrchr(file, '.');
    return dot != nullptr && strcasecmp(dot, ".zbs") == 0;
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

int32_t Sprite_Add(const char* file, int32_t frames, bool removeBackground, bool smooth, int32_t ox, int32_t oy) {
    if (file != nullptr && strncmp(file, "data:", 5) != 0 && IsVectorFile(file)) return AddVectorFile(file, ox, oy);
    // A skeleton's ".json" that does not load is read as an image below.
    if (Skeleton_IsSpriteFile(file)) {
        if (CSkeletonSprite* skeleton = Skeleton_LoadSpriteFile(file)) {
            const int32_t index = Sprite_CreateEmpty();
            Skeleton_SetSprite(Sprite_Get(index), skeleton);
            return index;
        }
    }
    // The slot is made only for a file that decodes, so a failure leaves the
    // table as it was.
    const Image image = Load(file);
    if (image.rgba.empty()) return -1;
    const int32_t index = Sprite_CreateEmpty();
    Fill(Sprite_Get(index), image, frames, removeBackground, smooth, ox, oy);
    return index;
}

bool Sprite_Replace(int32_t index, const char* file, int32_t frames, bool removeBackground, bool smooth, int32_t ox,
                    int32_t oy) {
    CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) return false;
    if (Skeleton_IsSpriteFile(file)) {
        if (CSkeletonSprite* skeleton = Skeleton_LoadSpriteFile(file)) {
            Skeleton_SetSprite(sprite, skeleton);
            return true;
        }
    }
    const Image image = Load(file);
    if (image.rgba.empty()) return false;
    Fill(sprite, image, frames, removeBackground, smooth, ox, oy);
    return true;
}
