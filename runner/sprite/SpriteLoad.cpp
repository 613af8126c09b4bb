// Sprite load requests and their state machine (see SpriteLoad.h).
//
// Invariants:
// - A request is in the list from its first asynchronous step until an update
//   finds it finished; the list is touched only under "TextureLoadMutex".
// - Until `delivered` is set the request owns its data, frames, page bytes
//   and skeleton; after it, the sprite does, and the request frees only its
//   own tables and the pages' decoded pixels.
// - Reads, decoders and jobs reach a request only by its id, under the lock;
//   one that finds no request (or a request no longer waiting for it) frees
//   what it carries.
// - While a decoder reads the request's data or the skeleton job builds from
//   its texts (`busy`), and while it waits for its page jobs (states 3 and 5),
//   nothing ends the request: the work moves it on first.
#include "runner/sprite/SpriteLoad.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "runner/base/Console.h"
#include "runner/base/JobManager.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/Mutex.h"
#include "runner/function/Ds.h"
#include "runner/gfx/Texture.h"
#include "runner/io/FilePath.h"
#include "runner/net/AsyncEvent.h"
#include "runner/run/Startup.h"
#include "runner/sprite/Image.h"
#include "runner/sprite/Sprite.h"

namespace {

struct List {
  SpriteLoadRequest* first = nullptr;
  SpriteLoadRequest* last = nullptr;
};
List g_list;
int32_t g_nextId = 0;
SpriteLoadApply g_apply = nullptr;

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
  ++g_SpriteLoadListed;
}

void Unlink(SpriteLoadRequest* r) {
  if (r->previous) r->previous->next = r->next;
  else g_list.first = r->next;
  if (r->next) r->next->previous = r->previous;
  else g_list.last = r->previous;
  r->next = r->previous = nullptr;
  --g_SpriteLoadListed;
}

bool SpriteExists(int32_t sprite) { return g_SpriteLoadExists ? g_SpriteLoadExists(sprite) : Sprite_Exists(sprite); }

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

// ---- atlas pages of skeleton sources ----
//
// Page reads and decodes name their page by the request id and the page
// index, packed into the callback's user word; a callback whose request has
// gone frees what it carries.

void* PageKey(int32_t id, int32_t page) {
  return reinterpret_cast<void*>(uintptr_t(uint32_t(id)) << 32 | uintptr_t(uint32_t(page)));
}
void PageOfKey(void* key, int32_t* id, int32_t* page) {
  const uintptr_t k = reinterpret_cast<uintptr_t>(key);
  *id = int32_t(uint32_t(k >> 32));
  *page = int32_t(uint32_t(k));
}

// The request's page entry a key names, looked up under the lock; null when
// the request or the page has gone.
SpriteLoadPage* FindPage(void* key, SpriteLoadRequest** request) {
  int32_t id, page;
  PageOfKey(key, &id, &page);
  SpriteLoadRequest* r = TextureLoadManager::FindRequest(id);
  if (r == nullptr || r->pages == nullptr || page < 0 || page >= r->pageCount) return nullptr;
  if (request) *request = r;
  return &r->pages[page];
}

void StorePageBytes(SpriteLoadPage* p, uint8_t* bytes, uint32_t length) {
  if (bytes != nullptr && length > 0) {
    p->bytes = bytes;
    p->length = length;
  } else if (bytes != nullptr) {
    Memory_Free(bytes);
  }
}

void OnPageRead(uint8_t* bytes, uint32_t length, void* key) {
  Locked l;
  SpriteLoadRequest* r = nullptr;
  SpriteLoadPage* p = FindPage(key, &r);
  if (p == nullptr) {
    if (bytes) Memory_Free(bytes);
    return;
  }
  StorePageBytes(p, bytes, length);
  r->pending.fetch_sub(1);
}

void OnPageDecoded(uint8_t* pixels, int width, int height, void* key) {
  Locked l;
  SpriteLoadPage* p = FindPage(key, nullptr);
  if (p == nullptr || pixels == nullptr) {
    if (pixels) Memory_Free(pixels);
    return;
  }
  p->pixels = pixels;
  p->width = width;
  p->height = height;
}
void OnPageJpegDecoded(uint8_t* pixels, int width, int height, void* key, bool) {
  OnPageDecoded(pixels, width, height, key);
}

// Pause of the job that waits for page reads before it looks again; short,
// since a read of a page file takes about as long.
constexpr auto kPageWaitPause = std::chrono::microseconds(200);

int32_t* NewId(int32_t id) { return new int32_t(id); }

// The job of state 3: queued again while page reads are pending, then the
// request moves to decoding (prefetch) or straight to the apply state.
void WaitForPageReads(void* data) {
  auto* id = static_cast<int32_t*>(data);
  {
    Locked l;
    SpriteLoadRequest* r = TextureLoadManager::FindRequest(*id);
    if (r == nullptr) {
      delete id;
      return;
    }
    if (r->pending.load() <= 0) {
      r->state.store(r->prefetch ? SPRITELOAD_DECODE_PAGES : SPRITELOAD_APPLY);
      delete id;
      return;
    }
  }
  std::this_thread::sleep_for(kPageWaitPause);
  if (Runner_Jobs()->Submit(WaitForPageReads, nullptr, id, -1, nullptr, 0, false) == -1) {
    Locked l;
    if (SpriteLoadRequest* r = TextureLoadManager::FindRequest(*id)) r->state.store(SPRITELOAD_FETCH_FAILED);
    delete id;
  }
}

// The job of state 5: runs once every page decoder has ended.
void PagesDecoded(void* data) {
  auto* id = static_cast<int32_t*>(data);
  Locked l;
  if (SpriteLoadRequest* r = TextureLoadManager::FindRequest(*id)) r->state.store(SPRITELOAD_APPLY);
  delete id;
}

// State 2: every atlas page file is read, the save area's copy at once, the
// game folder's in the background (at once when that cannot start); a
// missing or empty file leaves its entry empty. A job then waits for the
// reads.
void FetchPages(SpriteLoadRequest* r) {
  r->pages = static_cast<SpriteLoadPage*>(MEM_ALLOC_RAW(sizeof(SpriteLoadPage) * size_t(r->pageCount)));
  std::memset(r->pages, 0, sizeof(SpriteLoadPage) * size_t(r->pageCount));
  r->pending.store(r->pageCount);
  for (int32_t i = 0; i < r->pageCount; ++i) {
    const char* name = r->pageFiles[i];
    uint32_t length = 0;
    uint8_t* bytes = nullptr;
    if (name && File_ExistsInSave(name)) {
      bytes = File_LoadFromSave(name, &length);
    } else if (name && File_Exists(name)) {
      if (File_LoadFromBundleAsync(Runner_Jobs(), name, OnPageRead, PageKey(r->id, i))) continue;
      bytes = File_LoadFromBundle(name, &length);
    }
    StorePageBytes(&r->pages[i], bytes, length);
    r->pending.fetch_sub(1);
  }
  r->state.store(SPRITELOAD_READING_PAGES);
  int32_t* id = NewId(r->id);
  if (Runner_Jobs()->Submit(WaitForPageReads, nullptr, id, -1, nullptr, 0, false) == -1) {
    delete id;
    r->state.store(SPRITELOAD_FETCH_FAILED);
  }
}

// State 4: each page with bytes of a kind the decoders know goes to its
// decoder under one task token; a final job that waits on the token moves
// the request to the apply state.
void DecodePages(SpriteLoadRequest* r) {
  JobManager* jobs = Runner_Jobs();
  const int32_t token = jobs->CreateTaskToken();
  for (int32_t i = 0; i < r->pageCount; ++i) {
    const SpriteLoadPage& p = r->pages[i];
    if (p.bytes == nullptr || p.length < 4) continue;
    const uint8_t* b = p.bytes;
    const uint32_t magic = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    void* key = PageKey(r->id, i);
    if (magic == 0x474E5089) {
      PNG_DecodeAsync(jobs, b, p.length, OnPageDecoded, key, token, false);
    } else if (magic == 0x716F6966 || magic == 0x716F7A32) {
      QOI_DecodeAsync(b, p.length, OnPageDecoded, key, token);
    } else if (magic == 0x38464947) {
      GIF_DecodeAsync(jobs, b, p.length, OnPageDecoded, key, token, true);
    } else if ((magic & 0xFFFFFF) == 0xFFD8FF) {
      JPEG_DecodeAsync(jobs, b, p.length, OnPageJpegDecoded, key, token, false);
    }
  }
  jobs->ReleaseTaskToken(token);
  r->state.store(SPRITELOAD_DECODING_PAGES);
  int32_t* id = NewId(r->id);
  if (jobs->Submit(PagesDecoded, nullptr, id, -1, &token, 1, false) == -1) {
    delete id;
    r->state.store(SPRITELOAD_DECODE_FAILED);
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
      folder(nullptr),
      json(nullptr),
      atlas(nullptr),
      jsonLength(0),
      atlasLength(0),
      pageFiles(nullptr),
      pageCount(0),
      pages(nullptr),
      pending(0),
      state(SPRITELOAD_NEW),
      busy(false),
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
  if (folder) Memory_Free(folder);
  if (json) Memory_Free(json);
  if (atlas) Memory_Free(atlas);
  if (pixels) Memory_Free(pixels);
  if (delivered) return;
  if (data) Memory_Free(data);
  if (frames) {
    for (int32_t i = 0; i < frameEntryCount; ++i) delete frames[i];
    delete[] frames;
  }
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
        // Waiting on a loader, which moves the request on whatever happened
        // to its sprite meanwhile: a cancelled request ends as cancelled at
        // the checks of the state the loader sets, and a load that fails
        // reports its failure.
        break;
      case SPRITELOAD_READING_PAGES:
      case SPRITELOAD_DECODING_PAGES:
        // A job holds the request by its id and moves it on.
        break;
      case SPRITELOAD_FETCH_PAGES:
        if (Checked(r)) break;
        if (r->skeleton == nullptr || r->pageCount <= 0 || r->pageFiles == nullptr) {
          r->state.store(SPRITELOAD_NOTHING);
          break;
        }
        FetchPages(r);
        break;
      case SPRITELOAD_DECODE_PAGES:
        if (Checked(r)) break;
        if (r->skeleton == nullptr || r->pages == nullptr) {
          r->state.store(SPRITELOAD_NOTHING);
          break;
        }
        DecodePages(r);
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
        // A request left over from a game that has ended reports nothing.
        if (r->abandoned) {
          r->state.store(SPRITELOAD_ABANDONED);
          break;
        }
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
SpriteLoadExists g_SpriteLoadExists = nullptr;

std::atomic<int> g_SpriteLoadListed{0};

namespace {

// Whether a job or a decoder still works on the request's own memory.
bool Busy(const SpriteLoadRequest* r) {
  const int32_t st = r->state.load();
  return r->busy.load() || st == SPRITELOAD_READING_PAGES || st == SPRITELOAD_DECODING_PAGES;
}

}  // namespace

void SpriteLoad_Reset() {
  Locked l;
  for (SpriteLoadRequest* r = g_list.first; r;) {
    SpriteLoadRequest* next = r->next;
    if (Busy(r)) {
      // Ends without an event once its job has moved it on.
      r->abandoned = true;
    } else {
      Unlink(r);
      delete r;
    }
    r = next;
  }
}

// ---------------------------------------------------------------------------
// Background reads and decodes of image sources

namespace {

constexpr uint32_t kMagicGif = 0x38464947;    // "GIF8"
constexpr uint32_t kMagicPng = 0x474E5089;    // 89 50 4E 47
constexpr uint32_t kMagicQoi = 0x716F6966;    // "fioq"
constexpr uint32_t kMagicQoiBz = 0x716F7A32;  // "2zoq"
constexpr uint32_t kJpegStart = 0xFFD8FF;     // FF D8 FF, the low 24 bits

void* UserOf(int32_t id) { return reinterpret_cast<void*>(intptr_t(id)); }
int32_t IdOf(void* user) { return int32_t(intptr_t(user)); }

void OnDecoded(uint8_t* pixels, int width, int height, void* user) {
  SpriteLoadRequest_OnPixels(pixels, width, height, IdOf(user));
}
void OnJpegDecoded(uint8_t* pixels, int width, int height, void* user, bool) {
  SpriteLoadRequest_OnPixels(pixels, width, height, IdOf(user));
}

// The smallest rectangle of pixels with non-zero alpha in columns
// [x0, x0 + w) of a width x height RGBA strip; false when there is none.
bool OpaqueRect(const uint8_t* px, int width, int height, int x0, int w, int* minX, int* minY, int* maxX,
                int* maxY) {
  *minX = *minY = INT32_MAX;
  *maxX = *maxY = -1;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = px + (size_t(y) * size_t(width) + size_t(x0)) * 4;
    for (int x = 0; x < w; ++x) {
      if (row[size_t(x) * 4 + 3] == 0) continue;
      *minX = std::min(*minX, x0 + x);
      *maxX = std::max(*maxX, x0 + x);
      *minY = std::min(*minY, y);
      *maxY = std::max(*maxY, y);
    }
  }
  return *maxX >= 0;
}

}  // namespace

void Sprite_FileLoadedAsync(uint8_t* bytes, uint32_t size, int32_t requestId) {
  Locked l;
  SpriteLoadRequest* r = TextureLoadManager::FindRequest(requestId);
  // Only a request still waiting for its bytes takes them.
  if (r == nullptr || r->state.load() != SPRITELOAD_QUEUED) {
    if (bytes) Memory_Free(bytes);
    return;
  }
  if (bytes != nullptr && size > 0) {
    r->data = bytes;
    r->dataSize = size;
    SpriteLoadRequest_Decode(r);
  } else {
    if (bytes) Memory_Free(bytes);
    r->state.store(SPRITELOAD_FETCH_FAILED);
  }
}

void SpriteLoadRequest_Decode(SpriteLoadRequest* r) {
  const uint8_t* d = r->data;
  const uint32_t n = r->dataSize;
  const uint32_t magic = d != nullptr && n >= 4 ? uint32_t(d[0]) | uint32_t(d[1]) << 8 | uint32_t(d[2]) << 16 |
                                                      uint32_t(d[3]) << 24
                                                : 0;
  JobManager* jobs = Runner_Jobs();
  void* user = UserOf(r->id);
  const char* kind = nullptr;
  bool started = false;
  // Set before the start: the decoder may finish before the start returns.
  r->busy.store(true);
  if (magic == kMagicGif) {
    kind = "GIF";
    started = GIF_DecodeAsync(jobs, d, n, OnDecoded, user, -1, true);
  } else if (magic == kMagicPng) {
    kind = "PNG";
    started = PNG_DecodeAsync(jobs, d, n, OnDecoded, user, -1, true);
  } else if (magic == kMagicQoi || magic == kMagicQoiBz) {
    kind = "QIOF";
    started = QOI_DecodeAsync(d, n, OnDecoded, user, -1);
  } else if ((magic & 0xFFFFFF) == kJpegStart) {
    kind = "JPEG";
    started = JPEG_DecodeAsync(jobs, d, n, OnJpegDecoded, user, -1, true);
  }
  if (started) return;
  r->busy.store(false);
  if (kind != nullptr) Console_Printf("sprite_add_ext() - couldn't decompress %s\n", kind);
  r->state.store(SPRITELOAD_DECODE_FAILED);
}

void SpriteLoadRequest_OnPixels(uint8_t* pixels, int width, int height, int32_t requestId) {
  int32_t frames = 1;
  {
    Locked l;
    SpriteLoadRequest* r = TextureLoadManager::FindRequest(requestId);
    if (r == nullptr) {
      if (pixels) Memory_Free(pixels);
      return;
    }
    r->busy.store(false);
    if (pixels == nullptr || width <= 0 || height <= 0) {
      if (pixels) Memory_Free(pixels);
      r->state.store(SPRITELOAD_DECODE_FAILED);
      return;
    }
    // No frame narrower than a pixel, as in the loads that finish at once:
    // a count beyond the strip's width would make empty frames by the
    // million.
    frames = std::clamp(r->frameCount, 1, width);
  }
  // The scan runs outside the lock.
  const int fw = width / frames;
  auto** entries = new TexturePageEntry*[size_t(frames)];
  float bounds[4] = {0, 0, 0, 0};  // left, right, top, bottom
  bool any = false;
  for (int i = 0; i < frames; ++i) {
    auto* e = new TexturePageEntry();
    std::memset(e, 0, sizeof(*e));
    e->boundingWidth = int16_t(fw);
    e->boundingHeight = int16_t(height);
    e->texturePage = -1;
    int minX, minY, maxX, maxY;
    if (OpaqueRect(pixels, width, height, i * fw, fw, &minX, &minY, &maxX, &maxY)) {
      e->sourceX = int16_t(minX);
      e->sourceY = int16_t(minY);
      e->sourceWidth = e->targetWidth = int16_t(maxX - minX + 1);
      e->sourceHeight = e->targetHeight = int16_t(maxY - minY + 1);
      e->targetX = int16_t(minX - i * fw);
      e->targetY = int16_t(minY);
      const float l = float(minX - i * fw), rt = float(maxX - i * fw);
      if (!any) {
        bounds[0] = l, bounds[1] = rt, bounds[2] = float(minY), bounds[3] = float(maxY);
        any = true;
      } else {
        bounds[0] = std::min(bounds[0], l);
        bounds[1] = std::max(bounds[1], rt);
        bounds[2] = std::min(bounds[2], float(minY));
        bounds[3] = std::max(bounds[3], float(maxY));
      }
    } else {
      // A frame without a visible pixel: an empty rectangle at its place.
      e->sourceX = int16_t(i * fw);
    }
    entries[i] = e;
  }
  Locked l;
  SpriteLoadRequest* r = TextureLoadManager::FindRequest(requestId);
  // Gone (the game ended) while the strip was scanned, or no longer waiting.
  if (r == nullptr || r->state.load() != SPRITELOAD_QUEUED) {
    Memory_Free(pixels);
    for (int i = 0; i < frames; ++i) delete entries[i];
    delete[] entries;
    return;
  }
  r->frames = entries;
  r->frameEntryCount = frames;
  r->frameCount = frames;
  std::memcpy(r->bounds, bounds, sizeof bounds);
  if (r->prefetch) {
    r->pixels = pixels;
  } else {
    Memory_Free(pixels);
  }
  r->width = width;
  r->height = height;
  r->state.store(SPRITELOAD_APPLY);
}
