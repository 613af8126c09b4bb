// Sprite load requests and their state machine (see SpriteLoad.h).
//
// Invariants:
// - A request is in the list from its first asynchronous step until an update
//   finds it finished; the list is touched only under "TextureLoadMutex".
// - Until `delivered` is set the request owns its data, frames, page bytes
//   and skeleton; after it, the sprite does, and the request frees only its
//   own tables and the pages' decoded pixels.
#include "runner/sprite/SpriteLoad.h"

#include <cstring>

#include "runner/base/MemoryManager.h"
#include "runner/base/Mutex.h"
#include "runner/function/Ds.h"
#include "runner/gfx/Texture.h"
#include "runner/io/FilePath.h"
#include "runner/net/AsyncEvent.h"
#include "runner/sprite/Sprite.h"

namespace {

struct List {
  SpriteLoadRequest* first = nullptr;
  SpriteLoadRequest* last = nullptr;
  int count = 0;
};
List g_list;
int32_t g_nextId = 0;
SpriteLoadApply g_apply = nullptr;
SpriteLoadExists g_exists = nullptr;

struct Locked {
  Locked() { TextureLoadManager_Mutex().Lock(); }
  ~Locked() { TextureLoadManager_Mutex().Unlock(); }
};

void Append(SpriteLoadRequest* r) {
  r->previous = g_list.last;
  r->next = nullptr;
  if (g_list.last) g_list.last->next = r;
  else g_list.first = r;
  g_list.last = r;
  ++g_list.count;
}

void Unlink(SpriteLoadRequest* r) {
  if (r->previous) r->previous->next = r->next;
  else g_list.first = r->next;
  if (r->next) r->next->previous = r->previous;
  else g_list.last = r->previous;
  r->next = r->previous = nullptr;
  --g_list.count;
}

bool SpriteExists(int32_t sprite) { return g_exists ? g_exists(sprite) : Sprite_Exists(sprite); }

char* CopyText(const char* text) {
  const size_t n = std::strlen(text ? text : "");
  auto* copy = static_cast<char*>(MEM_ALLOC_RAW(n + 1));
  std::memcpy(copy, text ? text : "", n + 1);
  return copy;
}

void Post(const SpriteLoadRequest* r, int status) {
  const int32_t map = DsMap_CreateFromPairs(4, "filename", 0.0, r->fileName, "id", double(r->sprite), nullptr,
                                            "http_status", double(r->httpStatus), nullptr, "status", double(status),
                                            nullptr);
  AsyncEvent_Post(map, kImageLoadedEvent);
}

// The abandoned and cancelled checks that open the working states; true when
// one of them moved the request.
bool Checked(SpriteLoadRequest* r) {
  if (r->abandoned) {
    r->state.store(SPRITELOAD_ABANDONED);
    return true;
  }
  if (r->cancelled) {
    r->state.store(SPRITELOAD_CANCELLED);
    return true;
  }
  return false;
}

// Reads every atlas page file: the save area's copy first, else the game
// folder's; a missing or empty file leaves its entry empty.
void FetchPages(SpriteLoadRequest* r) {
  r->pages = static_cast<SpriteLoadPage*>(MEM_ALLOC_RAW(sizeof(SpriteLoadPage) * size_t(r->pageCount)));
  std::memset(r->pages, 0, sizeof(SpriteLoadPage) * size_t(r->pageCount));
  r->pending.store(r->pageCount);
  for (int32_t i = 0; i < r->pageCount; ++i) {
    const char* name = r->pageFiles[i];
    uint32_t length = 0;
    uint8_t* bytes = nullptr;
    if (name && File_ExistsInSave(name)) bytes = File_LoadFromSave(name, &length);
    else if (name && File_Exists(name)) bytes = File_LoadFromBundle(name, &length);
    if (bytes && length == 0) {
      Memory_Free(bytes);
      bytes = nullptr;
    }
    r->pages[i].bytes = bytes;
    r->pages[i].length = bytes ? length : 0;
    r->pending.fetch_sub(1);
  }
}

// Decodes every page that has bytes of a kind the texture layer knows.
void DecodePages(SpriteLoadRequest* r) {
  for (int32_t i = 0; i < r->pageCount; ++i) {
    SpriteLoadPage& p = r->pages[i];
    if (!p.bytes) continue;
    int w = 0, h = 0;
    p.pixels = TextureBlock_Decode(p.bytes, p.length, false, &w, &h);
    p.width = p.pixels ? w : 0;
    p.height = p.pixels ? h : 0;
  }
}

}  // namespace

void SpriteLoad_PostFailure(const char* source, int status) {
  const int32_t map = DsMap_CreateFromPairs(4, "filename", 0.0, source != nullptr ? source : "", "id", -1.0, nullptr,
                                            "http_status", 0.0, nullptr, "status", double(status), nullptr);
  AsyncEvent_Post(map, kImageLoadedEvent);
}

SpriteLoadRequest::SpriteLoadRequest(const char* source, int32_t spriteIndex, int32_t frames_, int32_t x, int32_t y,
                                     bool prefetch_)
    : sprite(spriteIndex),
      frameCount(frames_ < 0 ? 0 : frames_),
      xOrigin(x),
      yOrigin(y),
      prefetch(prefetch_),
      fileName(CopyText(source)),
      data(nullptr),
      dataSize(0),
      pixels(nullptr),
      width(0),
      height(0),
      httpStatus(200),
      frames(nullptr),
      frameEntryCount(0),
      bounds{0, 0, 0, 0},
      skeleton(nullptr),
      releaseSkeleton(nullptr),
      json(nullptr),
      atlas(nullptr),
      pageFiles(nullptr),
      pageCount(0),
      pages(nullptr),
      pending(0),
      state(SPRITELOAD_NEW),
      abandoned(false),
      cancelled(false),
      delivered(false),
      next(nullptr),
      previous(nullptr) {
  Locked l;
  id = g_nextId;
  g_nextId = g_nextId == INT32_MAX ? 0 : g_nextId + 1;
}

SpriteLoadRequest::~SpriteLoadRequest() {
  Memory_Free(fileName);
  for (int32_t i = 0; pages && i < pageCount; ++i) {
    if (pages[i].pixels) Memory_Free(pages[i].pixels);
    if (!delivered && pages[i].bytes) Memory_Free(pages[i].bytes);
  }
  if (pages) Memory_Free(pages);
  for (int32_t i = 0; pageFiles && i < pageCount; ++i)
    if (pageFiles[i]) Memory_Free(pageFiles[i]);
  if (pageFiles) Memory_Free(pageFiles);
  if (json) Memory_Free(json);
  if (atlas) Memory_Free(atlas);
  if (pixels) Memory_Free(pixels);
  if (delivered) return;
  if (data) Memory_Free(data);
  if (frames) Memory_Free(frames);
  if (skeleton && releaseSkeleton) releaseSkeleton(skeleton);
}

bool TextureLoadManager::StepSpriteRequest(SpriteLoadRequest* r, bool asynchronous) {
  Locked l;
  for (;;) {
    const int32_t before = r->state.load();
    switch (before) {
      case SPRITELOAD_NEW:
        r->state.store(SPRITELOAD_QUEUED);
        if (asynchronous) Append(r);
        break;
      case SPRITELOAD_QUEUED:
      case SPRITELOAD_READING_PAGES:
      case SPRITELOAD_DECODING_PAGES:
        // Waiting on a loader; checks still end a cancelled request.
        Checked(r);
        break;
      case SPRITELOAD_FETCH_PAGES:
        if (Checked(r)) break;
        if (r->skeleton == nullptr || r->pageCount <= 0 || r->pageFiles == nullptr) {
          r->state.store(SPRITELOAD_NOTHING);
          break;
        }
        FetchPages(r);
        r->state.store(r->prefetch ? SPRITELOAD_DECODE_PAGES : SPRITELOAD_APPLY);
        break;
      case SPRITELOAD_DECODE_PAGES:
        if (Checked(r)) break;
        if (r->skeleton == nullptr || r->pages == nullptr) {
          r->state.store(SPRITELOAD_NOTHING);
          break;
        }
        DecodePages(r);
        r->state.store(SPRITELOAD_APPLY);
        break;
      case SPRITELOAD_APPLY:
        if (Checked(r)) break;
        if (!SpriteExists(r->sprite)) {
          r->state.store(SPRITELOAD_NOTHING);
          break;
        }
        r->state.store(g_apply && g_apply(r) ? SPRITELOAD_APPLIED : SPRITELOAD_APPLY_FAILED);
        break;
      case SPRITELOAD_APPLIED:
        Post(r, kSpriteLoadOk);
        r->delivered = true;
        r->state.store(SPRITELOAD_FINISHED);
        return true;
      case SPRITELOAD_CANCELLED:
        Post(r, kSpriteLoadCancelled);
        r->state.store(SPRITELOAD_FINISHED);
        return true;
      case SPRITELOAD_ABANDONED:
        r->state.store(SPRITELOAD_FINISHED);
        return true;
      case SPRITELOAD_REPORTED:
        r->state.store(SPRITELOAD_FINISHED);
        break;
      case SPRITELOAD_NOTHING:
      case SPRITELOAD_FETCH_FAILED:
      case SPRITELOAD_DECODE_FAILED:
      case SPRITELOAD_APPLY_FAILED:
        Post(r, before == SPRITELOAD_NOTHING        ? kSpriteLoadNothing
                : before == SPRITELOAD_FETCH_FAILED ? kSpriteLoadFetchFailed
                : before == SPRITELOAD_DECODE_FAILED ? kSpriteLoadDecodeFailed
                                                     : kSpriteLoadApplyFailed);
        r->state.store(SPRITELOAD_REPORTED);
        break;
      default:
        return true;
    }
    const int32_t after = r->state.load();
    if (after == SPRITELOAD_FINISHED) return true;
    // One state a call when asynchronous; otherwise on until the request
    // finishes or waits on a loader.
    if (asynchronous || after == before) return false;
  }
}

SpriteLoadRequest* TextureLoadManager::FindRequest(int32_t id) {
  Locked l;
  for (SpriteLoadRequest* r = g_list.first; r; r = r->next)
    if (r->id == id) return r;
  return nullptr;
}

void TextureLoadManager::CancelSpriteRequests(int32_t sprite) {
  Locked l;
  for (SpriteLoadRequest* r = g_list.first; r; r = r->next)
    if (r->sprite == sprite) r->cancelled = true;
}

void TextureLoadManager::UpdateSpriteRequests() {
  Locked l;
  for (SpriteLoadRequest* r = g_list.first; r;) {
    SpriteLoadRequest* next = r->next;
    if (r->state.load() == SPRITELOAD_FINISHED) {
      Unlink(r);
      delete r;
    } else {
      StepSpriteRequest(r, true);
    }
    r = next;
  }
}

void SpriteLoad_SetApply(SpriteLoadApply apply) { g_apply = apply; }
void SpriteLoad_SetExists(SpriteLoadExists exists) { g_exists = exists; }

int SpriteLoad_PendingCount() {
  Locked l;
  return g_list.count;
}

void SpriteLoad_Reset() {
  Locked l;
  while (SpriteLoadRequest* r = g_list.first) {
    Unlink(r);
    delete r;
  }
}
