// Texture groups ("TGIN"), embedded images ("EMBI") and the texture load
// manager.
//
// Default groups keep their pages inside the package; dynamic groups keep each
// page in a file of its own, read when the page or its group is needed. The
// manager turns that need into page and group requests that advance through
// their states: at once when synchronous, else one state per frame in
// TextureLoadManager::Update, with file reads and decodes on job workers.
//
// Invariants:
// - The request lists, their counts and every lookup by id are touched only
//   under "TextureLoadMutex". Worker callbacks only store their result and
//   move the request's state; slots and the device are touched on the main
//   thread.
// - A request waiting for a callback (states 2 and 4) stays in its list until
//   the callback arrived, so the callback always finds it by id; a callback
//   that finds no request frees what it carries.
// - A page counts as loaded when its slot owns a device texture or an image
//   block to make one from; it counts as fetched when the device texture is
//   made.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "runner/base/Console.h"
#include "runner/base/JobManager.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/Mutex.h"
#include "runner/base/PackageRead.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Texture.h"
#include "runner/gfx/Texture_Internal.h"
#include "runner/io/FilePath.h"
#include "runner/run/Startup.h"
#include "runner/sprite/Image.h"
#include "runner/sprite/SpriteLoad.h"

// One page on its way from its file to its slot. A synchronous request never enters the manager's
// list and its caller deletes it; an asynchronous one is appended in its first step and belongs to
// the list until Update sees PAGE_FINISHED and deletes it.
struct PageLoadRequest {
  // Worker callbacks get this id rather than a pointer to the request, so a callback that arrives
  // after the request was deleted finds nothing instead of touching freed memory.
  int32_t id = 0;
  int32_t textureId = -1;
  uint8_t fetch = 0;             // make the device texture once loaded
  std::string fileName;
  // Owned by the request until InstallPage hands it to the slot; FreeRequestData frees it in the
  // other cases. A running decode job reads from this block, so it must not be freed in
  // PAGE_DECODING.
  std::atomic<uint8_t*> bytes{nullptr};  // the file, an engine block
  std::atomic<uint32_t> length{0};
  std::atomic<uint8_t*> pixels{nullptr};  // decoded, an engine block
  std::atomic<int> width{0}, height{0};
  int decoder = -1;
  std::atomic<int> state{0};  // PageState
  // Only a mark: the request acts on it at its next step that checks it, and a request waiting for
  // a worker does so after the callback has moved its state.
  uint8_t cancelled = 0;
  // Looked up in the first step. TextureGroups_Reset sets it to null for requests that outlive the
  // groups, so steps after PAGE_NEW must expect null here.
  TextureSlot* slot = nullptr;
  PageLoadRequest* next = nullptr;
  PageLoadRequest* prev = nullptr;
};

// A request for a whole group. It spawns one page request per texture that has a slot, then only
// watches the group's flags; it holds no pointers to those page requests.
struct GroupLoadRequest {
  int32_t id = 0;
  int32_t group = -1;
  uint8_t fetch = 0;
  int state = 0;  // GroupState
  uint8_t cancelled = 0;
  GroupLoadRequest* next = nullptr;
  GroupLoadRequest* prev = nullptr;
};

// Default for loads the texture table asks for through TextureLoad_RequestPage and
// TextureLoad_RequestGroupOf, where a synchronous argument overrides it. LoadGroup takes the
// choice from its own parameter.
bool g_TextureLoadAsynchronous = true;

namespace {

// These constants are the first four file bytes as U32 reads them, lowest byte first, so the
// characters appear reversed: a file starting 89 50 4E 47 gives 0x474E5089.
constexpr uint32_t kMagicPng = 0x474E5089;
constexpr uint32_t kMagicQoi = 0x716F6966;    // "fioq"
constexpr uint32_t kMagicQoiBz = 0x716F7A32;  // "2zoq"
constexpr uint32_t kMagicGif = 0x38464947;    // "GIF8"
// Blocks the page loader creates without decoding them in the background.
constexpr uint32_t kMagicNoAsyncDecode = 0x5CA1AB13;
// Without the terminator; PageFileName's buffer is one larger, 260 bytes, and snprintf cuts a
// longer name to fit.
constexpr size_t kMaxPageFileName = 259;

// A fetching request read from the bundle goes LOCATE, READING, DECODE, DECODING, DECODED, DONE,
// FINISHED. Without fetch it goes from READING to CREATE and DONE, leaving only the block in the
// slot. When no background decode can be started, DECODE leads to CREATE and then FETCH, which
// makes the device texture on the main thread.
enum PageState {
  PAGE_NEW = 0,
  PAGE_LOCATE = 1,
  PAGE_READING = 2,
  PAGE_DECODE = 3,
  PAGE_DECODING = 4,
  PAGE_CREATE = 5,
  PAGE_DECODED = 6,
  PAGE_FETCH = 7,
  PAGE_DONE = 8,
  PAGE_CANCELLED = 9,
  PAGE_FINISHED = 10,
  PAGE_INVALID = 11,
  PAGE_READ_FAILED = 12,
  PAGE_DECODE_FAILED = 13,
};

// The usual path is NEW, WAITING, LOADED, FINISHED. Cancelled, invalid and failed requests take
// one more step to FINISHED as well, the one state in which Update deletes them.
enum GroupState {
  GROUP_NEW = 0,
  GROUP_WAITING = 1,
  GROUP_LOADED = 2,
  GROUP_CANCELLED = 3,
  GROUP_FINISHED = 4,
  GROUP_INVALID = 5,
  GROUP_FAILED = 6,
};

// A doubly linked list threaded through the next and prev members of T, so a request can be in one
// list only. The list does not delete anything: whoever unlinks a request frees it.
template <typename T>
struct RequestList {
  T* first = nullptr;
  T* last = nullptr;
  int count = 0;
  void Append(T* r) {
    r->prev = last;
    r->next = nullptr;
    (last ? last->next : first) = r;
    last = r;
    ++count;
  }
  // Precondition: r is in this list. Its links are cleared here, so a loop that unlinks while
  // walking must have read r->next beforehand, as Update does.
  void Unlink(T* r) {
    (r->prev ? r->prev->next : first) = r->next;
    (r->next ? r->next->prev : last) = r->prev;
    r->next = r->prev = nullptr;
    --count;
  }
};

struct Manager {
  RequestList<PageLoadRequest> pages;
  RequestList<GroupLoadRequest> groups;
  bool implicit = true;
  bool debug = false;
  int32_t defaultSprite = -1;
  Mutex* lock = nullptr;
  bool initialised = false;
  int32_t nextPageId = 0;
  int32_t nextGroupId = 0;
};
Manager g_M;

struct EmbeddedImage {
  const char* name;
  TexturePageEntry* entry;
};

// The sprite, font and tileset lists in the table point into the package data, which must
// therefore outlive them; the texture id arrays are the table's own, because MapPages rewrites
// them.
struct Groups {
  std::vector<TextureGroupInfo> table;
  std::vector<EmbeddedImage> embedded;
  bool mapped = false;  // the texture lists hold texture ids
  bool embeddedMapped = false;  // the embedded images' entries name texture ids
  int fallback = -2;    // index into embedded; -1 none, -2 not looked for yet
  Groups() = default;
  // The destructor deletes the texture arrays, so a copy would delete them a second time.
  Groups(const Groups&) = delete;
  Groups& operator=(const Groups&) = delete;
  ~Groups() {
    for (TextureGroupInfo& g : table) delete[] g.textures;
  }
};
Groups g_G;

int g_DebugLevel = 0;
SpriteTextureResolver g_SpriteResolver = nullptr;

// The first call creates the mutex and is itself unguarded, so it has to happen before a second
// thread can come here; TextureLoadManager::Init makes that call.
Mutex& Lock() {
  if (g_M.lock == nullptr) g_M.lock = new Mutex("TextureLoadMutex");
  return *g_M.lock;
}

struct Locked {
  Locked() { Lock().Lock(); }
  ~Locked() { Lock().Unlock(); }
};

// Call with the lock held. The counter wraps from INT32_MAX to 0, so ids are never negative and -1
// stays free as the "no request" answer of FindGroupRequest.
int32_t NextId(int32_t* counter) {
  const int32_t id = *counter;
  *counter = id == INT32_MAX ? 0 : id + 1;
  return id;
}

uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Each group owns its texture id array; emptying the table frees them.
void ClearGroupTable() {
  for (TextureGroupInfo& g : g_G.table) delete[] g.textures;
  g_G.table.clear();
}

TextureGroupInfo* Group(int index) {
  return (index >= 0 && size_t(index) < g_G.table.size()) ? &g_G.table[size_t(index)] : nullptr;
}

// Loaded: the slot owns a device texture or the block to make one from.
bool SlotOwnsImage(const TextureSlot* s) { return !s->borrowed && (s->texture != nullptr || s->block != nullptr); }

// The exchange leaves null behind, so a second call, or one after the block went to a slot, frees
// nothing twice.
void FreeRequestData(PageLoadRequest* r) {
  if (uint8_t* b = r->bytes.exchange(nullptr)) Memory_Free(b);
  if (uint8_t* p = r->pixels.exchange(nullptr)) Memory_Free(p);
}

// The caller must hold the lock, and keep it for as long as it uses the result, since Update may
// delete the request once the lock is free.
PageLoadRequest* FindPage(int32_t id) {
  for (PageLoadRequest* r = g_M.pages.first; r; r = r->next)
    if (r->id == id) return r;
  return nullptr;
}

// With no group, page 3 gives "texture_3.zbtex". A group "level" with directory "dyn" and
// extension ".tex" gives "dyn/level_0.tex" for its first page, indexInGroup 0; without a directory
// it is "level_0.tex". The extension must bring its own dot, as none is added.
std::string PageFileName(const TextureSlot* s) {
  char name[kMaxPageFileName + 1];
  const TextureGroupInfo* g = Group(s->groupIndex);
  if (g == nullptr) {
    std::snprintf(name, sizeof name, "texture_%d.zbtex", s->pageIndex);
  } else if (g->directory != nullptr && g->directory[0] != '\0') {
    std::snprintf(name, sizeof name, "%s/%s_%u%s", g->directory, g->name, s->indexInGroup,
                  g->extension ? g->extension : "");
  } else {
    std::snprintf(name, sizeof name, "%s_%u%s", g->name, s->indexInGroup, g->extension ? g->extension : "");
  }
  return name;
}

void OnPageFileRead(uint8_t* data, uint32_t size, void* user) {
  Locked l;
  PageLoadRequest* r = FindPage(int32_t(intptr_t(user)));
  if (r == nullptr) {
    if (data) Memory_Free(data);
    return;
  }
  r->length.store(size);
  r->bytes.store(data);
  // Stored last, after the data it announces. Only a fetching request needs pixels and goes on to
  // decode; the others go straight to PAGE_CREATE, which stores the undecoded block.
  r->state.store(data == nullptr ? PAGE_READ_FAILED : (r->fetch ? PAGE_DECODE : PAGE_CREATE));
}

void OnPageDecoded(uint8_t* pixels, int width, int height, void* user) {
  Locked l;
  PageLoadRequest* r = FindPage(int32_t(intptr_t(user)));
  if (r == nullptr) {
    if (pixels) Memory_Free(pixels);
    return;
  }
  r->width.store(width);
  r->height.store(height);
  r->pixels.store(pixels);
  r->state.store(pixels == nullptr ? PAGE_DECODE_FAILED : PAGE_DECODED);
}

void OnJpegDecoded(uint8_t* pixels, int width, int height, void* user, bool) {
  OnPageDecoded(pixels, width, height, user);
}

struct QoiJob {
  const uint8_t* block;
  size_t size;
  ImageDecodeDone done;
  void* user;
};

// The callback takes ownership of the pixels. On a failed decode it still runs, with null pixels
// and -1 for both sizes, so the waiting request leaves PAGE_DECODING.
void RunQoiJob(void* data) {
  auto* job = static_cast<QoiJob*>(data);
  int w = -1, h = -1;
  uint8_t* px = QOI_DecodeToRGBA(job->block, job->size, &w, &h);
  job->done(px, px ? w : -1, px ? h : -1, job->user);
  delete job;
}

// Gives the slot the loaded file as its image block (a borrowed texture is
// dropped); the device texture is made from pixels when given.
void InstallPage(PageLoadRequest* r, const uint8_t* pixels, int width, int height) {
  TextureSlot* s = r->slot;
  if (g_DebugLevel > 0) {
    const uint32_t n = r->length.load();
    Console_Printf("Loaded texture - %s - %d(%08x)\n", r->fileName.c_str(), int(n), n);
  }
  // The borrowed texture is not freed here, only forgotten. The flag must be cleared too:
  // SlotOwnsImage is false for a borrowed slot, so the page would otherwise never count as loaded.
  if (s->borrowed) {
    s->texture = nullptr;
    s->borrowed = 0;
  }
  // The exchange passes the block to the slot and empties the request, so that FreeRequestData
  // cannot free memory the slot now owns.
  TextureSlot_AdoptBlock(s, r->bytes.exchange(nullptr), r->length.load());
  if (pixels != nullptr) TextureSlot_Upload(s, pixels, width, height);
}

// The group's flags are recomputed before the request counts as finished, so they already reflect
// this page when the request is removed. True needs both a good end and a slot; a request detached
// by a reset reports false.
int FinishPage(PageLoadRequest* r, bool ok) {
  if (r->slot) TextureGroup_RefreshState(r->slot->groupIndex);
  r->state.store(PAGE_FINISHED);
  return ok && r->slot != nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Groups

bool TextureGroups_Read(const DataPackage_Chunk& chunk) {
  // The body holds a version, a count and then one offset per group. An offset counts from the
  // start of the file, not of the chunk, and leads to eight u32: name, directory, extension, load
  // type and the offsets of four lists (textures, sprites, fonts, tilesets).
  const uint8_t* data = chunk.data;
  const size_t size = chunk.size;
  auto fail = [&](const char* what) {
    Console_Printf("The texture group chunk (%s) is corrupt: %s\n", chunk.tag, what);
    ClearGroupTable();
    return false;
  };
  // A chunk too short for a header holds no groups.
  if (chunk.bodySize < 8) {
    ClearGroupTable();
    return true;
  }
  const int32_t version = int32_t(U32(chunk.body));
  if (version > 1) {
    Console_Printf("The texture group chunk (%s) has version %d; only 1 is known\n", chunk.tag, version);
    return false;
  }
  const uint32_t count = U32(chunk.body + 4);
  // Widened to 64 bits because a count of 0x40000000 times 4 would wrap to 0 in 32 bits and pass.
  // A body of 20 bytes has room for (20 - 8) / 4 = 3 groups.
  if (uint64_t(count) * 4 > chunk.bodySize - 8) return fail("its groups do not fit");
  ClearGroupTable();
  g_G.mapped = false;
  g_G.table.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t at = U32(chunk.body + 8 + 4 * i);
    uint32_t f[8];
    for (uint32_t k = 0; k < 8; ++k)
      if (!DataPackage_ReadU32(data, size, size_t(at) + 4 * k, &f[k])) return fail("a group lies outside the file");
    TextureGroupInfo g{};
    g.name = DataPackage_TextAt(data, size, f[0]);
    g.directory = f[1] ? DataPackage_TextAt(data, size, f[1]) : "";
    g.extension = f[2] ? DataPackage_TextAt(data, size, f[2]) : "";
    if (g.name == nullptr || g.directory == nullptr || g.extension == nullptr) return fail("a group name");
    g.loadType = int32_t(f[3]);
    // Each list: u32 count, then that many u32 ids.
    const uint8_t* lists[4] = {};
    uint32_t counts[4] = {};
    for (int k = 0; k < 4; ++k) {
      const uint32_t listAt = f[4 + k];
      // Offset 0 stands for an absent list: its count stays 0 and its pointer null.
      if (listAt == 0) continue;
      uint32_t n = 0;
      // The read has to come first: the subtraction presumes that listAt + 4 lies within size, and
      // as unsigned arithmetic it would wrap to a huge number otherwise.
      if (!DataPackage_ReadU32(data, size, listAt, &n) || uint64_t(n) * 4 > size - listAt - 4)
        return fail("a group list lies outside the file");
      counts[k] = n;
      lists[k] = data + listAt + 4;
    }
    g.textureCount = counts[0];
    g.spriteCount = counts[1];
    g.fontCount = counts[2];
    g.tilesetCount = counts[3];
    // Allocated after the last check that can fail for this group, so a corrupt entry leaves no
    // array the table does not know of. The values are still page indices here; MapPages turns
    // them into texture ids.
    g.textures = new int32_t[counts[0] ? counts[0] : 1];
    for (uint32_t t = 0; t < counts[0]; ++t) g.textures[t] = int32_t(U32(lists[0] + 4 * t));
    g.sprites = lists[1];
    g.fonts = lists[2];
    g.tilesets = lists[3];
    g.loaded = g.loadType == 0;
    g_G.table.push_back(g);
  }
  // A package may place its pages before its groups.
  if (GR_Texture_PageCount() > 0) TextureGroups_MapPages();
  return true;
}

namespace {

// The embedded images' entries lie in their own chunk, which the page reader
// does not relocate: their page field is a page index until it is mapped
// here to that page's texture id (ids and page indices differ, as start-up
// takes ids before the pages do).
void MapEmbeddedPages() {
  const int pages = GR_Texture_PageCount();
  // With no pages yet the flag stays unset, so a later call can still do the mapping. After that
  // it must not run again: if page 2 became texture id 5, a second pass would take 5 for a page
  // index and map it once more.
  if (g_G.embeddedMapped || pages == 0) return;
  g_G.embeddedMapped = true;
  for (EmbeddedImage& e : g_G.embedded) {
    const int page = e.entry->texturePage;
    if (page >= 0 && page < pages) e.entry->texturePage = int16_t(GR_Texture_PageSlot(page));
  }
}

}  // namespace

// Call it once the pages are in the texture table: the first call marks the lists as mapped
// whatever it found, and later calls leave them alone until the groups are read again or reset.
void TextureGroups_MapPages() {
  MapEmbeddedPages();
  if (g_G.mapped) return;
  g_G.mapped = true;
  const int pages = GR_Texture_PageCount();
  for (TextureGroupInfo& g : g_G.table)
    for (uint32_t t = 0; t < g.textureCount; ++t)
      if (g.textures[t] >= 0 && g.textures[t] < pages) g.textures[t] = GR_Texture_PageSlot(g.textures[t]);
  // A second pass, because the slots can be looked up only by the ids the first one produced. A
  // texture listed in two groups ends up with the later group's index.
  for (size_t i = 0; i < g_G.table.size(); ++i) {
    const TextureGroupInfo& g = g_G.table[i];
    const bool builtin = std::strncmp(g.name, "__ZB__", 6) == 0;
    for (uint32_t t = 0; t < g.textureCount; ++t) {
      if (TextureSlot* s = GR_Texture_Lookup(g.textures[t])) {
        s->groupIndex = int32_t(i);
        s->builtinGroup = builtin;
      }
    }
  }
}

int TextureGroup_Count() { return int(g_G.table.size()); }
TextureGroupInfo* TextureGroup_Get(int index) { return Group(index); }

// Ignores case and returns the first match in table order. When nothing matches, *index is left as
// it was.
TextureGroupInfo* TextureGroup_Find(const char* name, int* index) {
  if (name == nullptr) return nullptr;
  for (size_t i = 0; i < g_G.table.size(); ++i) {
    if (strcasecmp(g_G.table[i].name, name) == 0) {
      if (index) *index = int(i);
      return &g_G.table[i];
    }
  }
  return nullptr;
}


// Recomputes the three flags from the slots. A texture with a load error sets failed but does not
// clear loaded, so both can be set. If one page has a device texture and another only its block,
// the group is loaded but not fetched. An empty group counts as both.
void TextureGroup_RefreshState(int index) {
  TextureGroupInfo* g = Group(index);
  if (g == nullptr) return;
  g->loaded = g->fetched = 1;
  g->failed = 0;
  for (uint32_t t = 0; t < g->textureCount; ++t) {
    const TextureSlot* s = GR_Texture_Lookup(g->textures[t]);
    if (s == nullptr) {
      g->loaded = g->fetched = 0;
      // One texture that is neither loaded nor in error settles the answer, so the rest are not
      // looked at; failed then tells only of the textures before it.
      return;
    }
    if (s->loadError) {
      g->failed = 1;
      continue;
    }
    if (!SlotOwnsImage(s)) {
      g->loaded = g->fetched = 0;
      return;
    }
    if (s->texture == nullptr) g->fetched = 0;
  }
}

// Reads the flags as last refreshed. The pending request is tested before loaded, so a loaded
// group whose textures are being fetched reports 1, not 2. An unknown index gives -1.
int TextureGroup_GetStatus(int index) {
  const TextureGroupInfo* g = Group(index);
  if (g == nullptr) return -1;
  if (g->fetched) return 3;
  if (TextureLoadManager::FindGroupRequest(index, false) >= 0) return 1;
  return g->loaded ? 2 : 0;
}

void TextureGroups_Reset() {
  {
    Locked l;
    while (PageLoadRequest* r = g_M.pages.first) {
      // A request still waiting for a worker stays, so its callback finds it.
      const int st = r->state.load();
      // The sweep stops at the first request that waits for a worker, and the ones behind it stay
      // as well, whatever their state.
      if (st == PAGE_READING || st == PAGE_DECODING) break;
      g_M.pages.Unlink(r);
      FreeRequestData(r);
      delete r;
    }
    // The requests left are cancelled and cut off from their slots; later Update calls step them
    // to their end and free them. The id counters are not reset, so their late callbacks do not
    // hit a new request by mistake.
    for (PageLoadRequest* r = g_M.pages.first; r; r = r->next) {
      r->cancelled = 1;
      r->slot = nullptr;
    }
    while (GroupLoadRequest* r = g_M.groups.first) {
      g_M.groups.Unlink(r);
      delete r;
    }
  }
  SpriteLoad_Reset();
  ClearGroupTable();
  g_G.embedded.clear();
  g_G.mapped = false;
  g_G.embeddedMapped = false;
  g_G.fallback = -2;
}

// ---------------------------------------------------------------------------
// Embedded images

bool EmbeddedImages_Read(const DataPackage_Chunk& chunk) {
  // The old images go first, so a return through one of the failures below leaves an empty list.
  // The fallback index is reset with them because it points into this list.
  g_G.embedded.clear();
  g_G.embeddedMapped = false;
  g_G.fallback = -2;
  // A chunk too short for a header holds no images.
  if (chunk.bodySize < 8) return true;
  const uint32_t version = U32(chunk.body);
  if (version != 1) {
    Console_Printf("The embedded image chunk (%s) has version %u; only 1 is known\n", chunk.tag, version);
    return false;
  }
  const uint32_t count = U32(chunk.body + 4);
  if (uint64_t(count) * 8 > chunk.bodySize - 8) {
    Console_Printf("The embedded image chunk (%s) is too short for its %u images\n", chunk.tag, count);
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    // After the version and count come pairs of file offsets, name then entry, 8 bytes each: image
    // 0 has them at 8 and 12 in the body, image 1 at 16 and 20.
    const char* name = DataPackage_TextAt(chunk.data, chunk.size, U32(chunk.body + 8 + 8 * i));
    const uint32_t entryAt = U32(chunk.body + 12 + 8 * i);
    TexturePageEntry* entry = entryAt != 0 ? TexturePageEntry_At(chunk.data, chunk.size, entryAt) : nullptr;
    if (name == nullptr || entry == nullptr) {
      Console_Printf("The embedded image chunk (%s) is corrupt: image %u lies outside the file\n", chunk.tag, i);
      g_G.embedded.clear();
      return false;
    }
    g_G.embedded.push_back({name, entry});
  }
  // A package may place its pages before its embedded images.
  MapEmbeddedPages();
  return true;
}

// Case matters, and the first match in chunk order wins. With partial set, name may occur anywhere
// in the image's name, so an empty name matches the first image.
TexturePageEntry* EmbeddedImage_Find(const char* name, bool partial) {
  if (name == nullptr) return nullptr;
  for (const EmbeddedImage& e : g_G.embedded)
    if (partial ? std::strstr(e.name, name) != nullptr : std::strcmp(e.name, name) == 0) return e.entry;
  return nullptr;
}

void EmbeddedImages_FindFallback() {
  // Set before the search, so that a search without a hit is remembered and
  // TextureLoad_FallbackTexture does not repeat it on later calls.
  g_G.fallback = -1;
  for (size_t i = 0; i < g_G.embedded.size(); ++i) {
    if (std::strstr(g_G.embedded[i].name, "fallbacktexture") != nullptr) {
      g_G.fallback = int(i);
      return;
    }
  }
}

// ---------------------------------------------------------------------------
// The manager

void TextureLoadManager::Init() {
  Lock();
  g_M.initialised = true;
}

// The resolver must be set before a default sprite is chosen, as without one any index but -1 is
// rejected. A resolver answer of -1 is accepted: the sprite is kept, and
// TextureLoad_DefaultSpriteTexture gives -1 for as long as that answer holds.
void TextureLoadManager::SetMode(bool explicitOnly, bool debug, int32_t defaultSprite) {
  g_M.implicit = !explicitOnly;
  g_M.debug = debug;
  g_M.defaultSprite = defaultSprite;
  // -1 is "none"; any other index, negative ones too, must name a sprite.
  if (defaultSprite != -1 && (defaultSprite < 0 || g_SpriteResolver == nullptr || g_SpriteResolver(defaultSprite) < -1)) {
    Console_Printf("texturegroup_mode: Specified sprite %d does not exist, switching back to default\n",
                   defaultSprite);
    g_M.defaultSprite = -1;
  }
}

bool TextureLoadManager::Asynchronous() { return g_TextureLoadAsynchronous; }
bool TextureLoadManager::Implicit() { return g_M.implicit; }
bool TextureLoadManager::Debug() { return g_M.debug; }
int32_t TextureLoadManager::DefaultSprite() { return g_M.defaultSprite; }

// Asynchronously it makes one transition and returns; synchronously it loops until the request is
// finished. Later asynchronous steps run under the lock Update holds, while the first step takes
// the lock itself to append the request. A synchronous request is never in the list.
bool TextureLoadManager::StepPageRequest(PageLoadRequest* r, bool asynchronous) {
  for (;;) {
    const int state = r->state.load();
    TextureSlot* s = r->slot;
    // Worked out afresh at each step, because another request or a direct load may have filled the
    // slot while this one was waiting; the data read here is then dropped.
    const bool owns = s != nullptr && SlotOwnsImage(s);
    switch (state) {
      case PAGE_NEW:
        r->slot = GR_Texture_Lookup(r->textureId);
        r->state.store(r->slot ? PAGE_LOCATE : PAGE_INVALID);
        if (asynchronous) {
          Locked l;
          g_M.pages.Append(r);
        }
        break;
      case PAGE_LOCATE: {
        if (r->cancelled) { r->state.store(PAGE_CANCELLED); break; }
        if (s == nullptr) { r->state.store(PAGE_INVALID); break; }
        if (owns) { r->state.store(r->fetch ? PAGE_FETCH : PAGE_DONE); break; }
        r->fileName = PageFileName(s);
        uint8_t* bytes = nullptr;
        uint32_t length = 0;
        // A file in the save area wins over the one in the bundle, and it is read at once even for
        // an asynchronous request.
        if (File_ExistsInSave(r->fileName.c_str())) {
          bytes = File_LoadFromSave(r->fileName.c_str(), &length);
        } else if (asynchronous) {
          // The waiting state is set before the read starts, so that whatever the callback stores
          // comes later and is not overwritten.
          r->state.store(PAGE_READING);
          if (!File_LoadFromBundleAsync(Runner_Jobs(), r->fileName.c_str(), OnPageFileRead,
                                        reinterpret_cast<void*>(intptr_t(r->id)))) {
            s->loadError = -1;
            r->state.store(PAGE_READ_FAILED);
          }
          break;
        } else {
          bytes = File_LoadFromBundle(r->fileName.c_str(), &length);
        }
        if (bytes == nullptr) {
          s->loadError = -1;
          r->state.store(PAGE_READ_FAILED);
          break;
        }
        r->length.store(length);
        r->bytes.store(bytes);
        // PAGE_DECODE hands the work to a worker, which the synchronous loop does not wait for, so
        // a synchronous request goes to PAGE_CREATE and lets PAGE_FETCH make the texture from the
        // block.
        r->state.store(asynchronous && r->fetch ? PAGE_DECODE : PAGE_CREATE);
        break;
      }
      case PAGE_READING:
      case PAGE_DECODING:
        return true;  // a worker moves the state
      case PAGE_DECODE: {
        if (r->cancelled) { FreeRequestData(r); r->state.store(PAGE_CANCELLED); break; }
        if (s == nullptr) { r->state.store(PAGE_INVALID); break; }
        if (owns) { FreeRequestData(r); r->state.store(r->fetch ? PAGE_FETCH : PAGE_DONE); break; }
        const uint8_t* bytes = r->bytes.load();
        const uint32_t n = r->length.load();
        if (bytes == nullptr) { s->loadError = -1; r->state.store(PAGE_READ_FAILED); break; }
        // Files shorter than four bytes get 0, which matches none of the constants. JPEG is tested
        // by its first three bytes instead, as the fourth differs between files.
        const uint32_t magic = n >= 4 ? U32(bytes) : 0;
        void* user = reinterpret_cast<void*>(intptr_t(r->id));
        const bool scalable = s->scalable != 0;
        JobManager* jobs = Runner_Jobs();
        bool started = false;
        r->state.store(PAGE_DECODING);
        if (magic == kMagicPng) {
          r->decoder = 1;
          started = PNG_DecodeAsync(jobs, bytes, n, OnPageDecoded, user, -1, scalable);
        } else if (magic == kMagicQoi || magic == kMagicQoiBz) {
          r->decoder = 2;
          started = QOI_DecodeAsync(bytes, n, OnPageDecoded, user, -1);
        } else if (magic == kMagicGif) {
          r->decoder = 3;
          started = GIF_DecodeAsync(jobs, bytes, n, OnPageDecoded, user, -1, true);
        } else if (n >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
          r->decoder = 4;
          started = JPEG_DecodeAsync(jobs, bytes, n, OnJpegDecoded, user, -1, false);
        } else if (magic == kMagicNoAsyncDecode) {
          r->decoder = 5;
        }
        // Reached for unknown formats as well as for jobs that would not start: the block is
        // installed undecoded.
        if (!started) r->state.store(PAGE_CREATE);
        break;
      }
      case PAGE_CREATE:
      case PAGE_DECODED: {
        if (r->cancelled) { FreeRequestData(r); r->state.store(PAGE_CANCELLED); break; }
        if (s == nullptr) { FreeRequestData(r); r->state.store(PAGE_INVALID); break; }
        if (owns) {
          FreeRequestData(r);
          r->state.store(state == PAGE_DECODED || !r->fetch ? PAGE_DONE : PAGE_FETCH);
          break;
        }
        if (r->bytes.load() == nullptr) { s->loadError = -1; r->state.store(PAGE_READ_FAILED); break; }
        // Taken out of the request so it is freed once, right after the upload; the slot keeps the
        // file block, not the pixels.
        uint8_t* pixels = r->pixels.exchange(nullptr);
        InstallPage(r, pixels, r->width.load(), r->height.load());
        if (pixels) Memory_Free(pixels);
        // Decoded pixels were already uploaded by InstallPage, so only the undecoded path with
        // fetch still needs PAGE_FETCH.
        r->state.store(state == PAGE_DECODED || !r->fetch ? PAGE_DONE : PAGE_FETCH);
        break;
      }
      case PAGE_FETCH:
        if (r->cancelled) { r->state.store(PAGE_CANCELLED); break; }
        if (s != nullptr) GR_Texture_EnsureCreated(s);
        r->state.store(PAGE_DONE);
        break;
      case PAGE_DONE:
      case PAGE_CANCELLED:
        return FinishPage(r, true);
      case PAGE_INVALID:
      case PAGE_READ_FAILED:
      case PAGE_DECODE_FAILED:
        if (s != nullptr && state != PAGE_INVALID) s->loadError = -1;
        return FinishPage(r, false);
      default:
        return false;  // finished
    }
    if (asynchronous) return true;
  }
}

// Steps like StepPageRequest: one transition per call when asynchronous, else to the end. The
// group must exist when an asynchronous request starts, since only then is the request appended to
// the list that later frees it.
bool TextureLoadManager::StepGroupRequest(GroupLoadRequest* r, bool asynchronous) {
  for (;;) {
    TextureGroupInfo* g = Group(r->group);
    switch (r->state) {
      case GROUP_NEW:
        if (g == nullptr) { r->state = GROUP_INVALID; break; }
        for (uint32_t t = 0; t < g->textureCount; ++t) {
          if (GR_Texture_Lookup(g->textures[t]) == nullptr) continue;
          auto* page = new PageLoadRequest;
          {
            Locked l;
            page->id = NextId(&g_M.nextPageId);
          }
          page->textureId = g->textures[t];
          page->fetch = r->fetch;
          // Synchronously the page has ended when this returns and is deleted below;
          // asynchronously it now belongs to the page list.
          StepPageRequest(page, asynchronous);
          if (!asynchronous) {
            FreeRequestData(page);
            delete page;
          }
        }
        r->state = GROUP_WAITING;
        if (asynchronous) {
          Locked l;
          g_M.groups.Append(r);
        }
        break;
      case GROUP_WAITING:
        if (r->cancelled) { r->state = GROUP_CANCELLED; break; }
        if (g == nullptr) { r->state = GROUP_INVALID; break; }
        // The flags are refreshed here rather than trusted, and failed is tested before loaded
        // because both may be set.
        TextureGroup_RefreshState(r->group);
        if (g->failed) { r->state = GROUP_FAILED; break; }
        if (g->loaded && (!r->fetch || g->fetched)) { r->state = GROUP_LOADED; break; }
        // Run synchronously, every page request has ended: a group that is
        // neither loaded nor failed now never will be.
        if (!asynchronous) { r->state = GROUP_FAILED; break; }
        return true;
      case GROUP_LOADED:
      case GROUP_CANCELLED:
        r->state = GROUP_FINISHED;
        return true;
      case GROUP_INVALID:
      case GROUP_FAILED:
        r->state = GROUP_FINISHED;
        return false;
      default:
        return false;
    }
    if (asynchronous) return true;
  }
}

// With fetchOnly, a request that merely loads does not count, so a fetch can be started beside it.
// A cancelled request still counts until Update has finished it.
int32_t TextureLoadManager::FindGroupRequest(int group, bool fetchOnly) {
  Locked l;
  for (GroupLoadRequest* r = g_M.groups.first; r; r = r->next)
    if (r->group == group && (!fetchOnly || r->fetch) && r->state != GROUP_FINISHED) return r->id;
  return -1;
}

// Requests without fetch are ignored, since they end without a device texture.
bool TextureLoadManager::PageRequestPending(int textureId) {
  Locked l;
  for (PageLoadRequest* r = g_M.pages.first; r; r = r->next)
    if (r->textureId == textureId && r->fetch && r->state.load() != PAGE_FINISHED) return true;
  return false;
}

// Asynchronously, true means the request was queued, not that the group is loaded, and false that
// one is already under way. Synchronously the result tells whether the group is loaded, and
// fetched if that was asked for.
bool TextureLoadManager::LoadGroup(int index, bool fetch, bool asynchronous) {
  TextureGroupInfo* g = Group(index);
  if (g == nullptr) {
    Console_Printf("TextureLoadManager::LoadGroup(): Texture group with index %d not found\n", index);
    return false;
  }
  if (g->loadType == 0) {
    Console_Printf("TextureLoadManager::LoadGroup(): Only dynamic groups can be loaded with texturegroup_load() - "
                   "\"%s\" is of type Default\n", g->name);
    return true;
  }
  if (g->loaded && (!fetch || g->fetched)) return true;
  if (FindGroupRequest(index, fetch) >= 0) return false;
  auto* r = new GroupLoadRequest;
  {
    Locked l;
    r->id = NextId(&g_M.nextGroupId);
  }
  r->group = index;
  r->fetch = fetch;
  if (asynchronous) return StepGroupRequest(r, true);
  StepGroupRequest(r, false);
  delete r;
  return g->loaded && (!fetch || g->fetched);
}

bool TextureLoadManager::UnloadGroup(int index) {
  TextureGroupInfo* g = Group(index);
  if (g == nullptr) {
    Console_Printf("TextureLoadManager::UnloadGroup(): Texture group with index %d not found\n", index);
    return false;
  }
  if (g->loadType == 0) {
    Console_Printf("TextureLoadManager::UnloadGroup(): Texture group %s is in WAD and can't be unloaded\n", g->name);
    return false;
  }
  // Cancelled before the slots are freed, or a page request still under way would fill its slot
  // again afterwards.
  CancelGroup(index, true);
  // Vertices already batched may still use these textures, so they are flushed before the textures
  // go.
  VertexBuilder_Flush();
  for (uint32_t t = 0; t < g->textureCount; ++t) {
    const TextureSlot* s = GR_Texture_Lookup(g->textures[t]);
    if (s == nullptr) continue;
    const int id = s->pageIndex >= 0 ? GR_Texture_PageSlot(s->pageIndex) : g->textures[t];
    GR_Texture_Free(id);
  }
  TextureGroup_RefreshState(index);
  return true;
}

// Marks requests only; Update brings them to their end and frees them, as a worker may still be
// busy with one. With withGroup, the requests of the texture's group are marked too.
void TextureLoadManager::CancelTexture(int textureId, bool withGroup) {
  Locked l;
  for (PageLoadRequest* r = g_M.pages.first; r; r = r->next)
    if (r->textureId == textureId) r->cancelled = 1;
  if (!withGroup) return;
  const TextureSlot* s = GR_Texture_Lookup(textureId);
  if (s == nullptr || s->groupIndex < 0) return;
  for (GroupLoadRequest* r = g_M.groups.first; r; r = r->next)
    if (r->group == s->groupIndex) r->cancelled = 1;
}

void TextureLoadManager::CancelGroup(int index, bool withPages) {
  Locked l;
  for (GroupLoadRequest* r = g_M.groups.first; r; r = r->next)
    if (r->group == index) r->cancelled = 1;
  const TextureGroupInfo* g = Group(index);
  if (!withPages || g == nullptr) return;
  // Page requests do not know which group request started them, so they are matched by texture id;
  // one started for a single page is cancelled too.
  for (PageLoadRequest* r = g_M.pages.first; r; r = r->next)
    for (uint32_t t = 0; t < g->textureCount; ++t)
      if (r->textureId == g->textures[t]) r->cancelled = 1;
}

// The lock is held for the whole pass, so worker callbacks wait until it ends. A fetched page from
// the bundle needs at least four calls: start the read, start the decode, install the pixels,
// finish.
void TextureLoadManager::Update() {
  Locked l;
  for (PageLoadRequest* r = g_M.pages.first; r;) {
    PageLoadRequest* next = r->next;
    StepPageRequest(r, true);
    if (r->state.load() == PAGE_FINISHED) {
      g_M.pages.Unlink(r);
      FreeRequestData(r);
      delete r;
    }
    r = next;
  }
  // Sprite requests step between pages and groups.
  UpdateSpriteRequests();
  // Groups step after the pages, so a group sees a page installed in this same call.
  for (GroupLoadRequest* r = g_M.groups.first; r;) {
    GroupLoadRequest* next = r->next;
    StepGroupRequest(r, true);
    if (r->state == GROUP_FINISHED) {
      g_M.groups.Unlink(r);
      delete r;
    }
    r = next;
  }
}

Mutex& TextureLoadManager_Mutex() { return Lock(); }

void TextureLoadManager_SetSpriteResolver(SpriteTextureResolver resolver) { g_SpriteResolver = resolver; }

void GR_Texture_SetDebugLevel(int level) { g_DebugLevel = level; }
int GR_Texture_GetDebugLevel() { return g_DebugLevel; }

// The block is not copied and must live until done has run. Once submitted, the job is deleted by
// RunQoiJob; if submitting fails it is deleted here, done is never called and the caller keeps
// control.
bool QOI_DecodeAsync(const uint8_t* block, size_t blockSize, ImageDecodeDone done, void* user, int32_t taskToken) {
  if (block == nullptr || blockSize == 0 || done == nullptr) return false;
  auto* job = new QoiJob{block, blockSize, done, user};
  if (Runner_Jobs()->Submit(RunQoiJob, nullptr, job, taskToken, nullptr, 0, false) == -1) {
    delete job;
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// What the texture table asks of the manager

bool GR_Texture_UploadPixels(int id, const uint8_t* pixels, int width, int height) {
  TextureSlot* s = GR_Texture_Lookup(id);
  if (s == nullptr || s->borrowed || pixels == nullptr || width <= 0 || height <= 0) return false;
  return TextureSlot_Upload(s, pixels, width, height);
}

// With null pixels the upload works from the slot's own block. Borrowed slots are refused, since
// their texture is not theirs to make.
bool GR_Texture_EnsureCreated(TextureSlot* s) {
  if (s == nullptr || s->borrowed) return false;
  if (s->texture != nullptr) return true;
  return s->block != nullptr && TextureSlot_Upload(s, nullptr, 0, 0);
}

bool TextureLoad_Implicit() { return g_M.implicit; }

// If a fetching request for this texture is already pending, nothing new is started, for a
// synchronous call too.
void TextureLoad_RequestPage(int id, bool synchronous) {
  if (TextureLoadManager::PageRequestPending(id)) return;
  auto* r = new PageLoadRequest;
  {
    Locked l;
    r->id = NextId(&g_M.nextPageId);
  }
  r->textureId = id;
  r->fetch = 1;
  const bool async = !synchronous && g_TextureLoadAsynchronous;
  TextureLoadManager::StepPageRequest(r, async);
  if (!async) {
    FreeRequestData(r);
    delete r;
  }
}

// *loaded is written only when the result is true, so callers must not read it otherwise.
bool TextureLoad_SlotInDynamicGroup(const TextureSlot* slot, bool* loaded) {
  const TextureGroupInfo* g = Group(slot->groupIndex);
  if (g == nullptr || g->loadType != 1) return false;
  *loaded = g->loaded != 0;
  return true;
}

// The slot must belong to a known group. Unlike LoadGroup, this does not look at the group's load
// type or flags first.
void TextureLoad_RequestGroupOf(const TextureSlot* slot, bool synchronous) {
  const int group = slot->groupIndex;
  if (TextureLoadManager::FindGroupRequest(group, true) >= 0) return;
  auto* r = new GroupLoadRequest;
  {
    Locked l;
    r->id = NextId(&g_M.nextGroupId);
  }
  r->group = group;
  r->fetch = 1;
  const bool async = !synchronous && g_TextureLoadAsynchronous;
  TextureLoadManager::StepGroupRequest(r, async);
  if (!async) delete r;
}

int TextureLoad_DefaultSpriteTexture() {
  if (g_M.defaultSprite < 0 || g_SpriteResolver == nullptr) return -1;
  const int id = g_SpriteResolver(g_M.defaultSprite);
  return id >= 0 ? id : -1;
}

// The search runs once, on first use. The result is a texture id only after MapEmbeddedPages has
// run; before that the entry still holds a page index.
int TextureLoad_FallbackTexture() {
  if (g_G.fallback == -2) EmbeddedImages_FindFallback();
  if (g_G.fallback < 0) return -1;
  return g_G.embedded[size_t(g_G.fallback)].entry->texturePage;
}

void TextureLoad_GroupUnloaded(int groupIndex) {
  if (TextureGroupInfo* g = Group(groupIndex)) g->loaded = 0;
}

void TextureLoad_RefreshGroup(int groupIndex) { TextureGroup_RefreshState(groupIndex); }

const char* TextureLoad_GroupName(int groupIndex) {
  const TextureGroupInfo* g = Group(groupIndex);
  return g ? g->name : nullptr;
}
