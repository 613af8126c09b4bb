// Skeleton sprites: loading the skeleton data and atlas from the data package
// or from files, the atlas pages' textures, page queries and name lists.
//
// Package texts are scrambled by the package writer; they are unscrambled
// into a copy, never in the package itself, so that a package read twice (a
// game restart over the same memory) reads the same both times.
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "runner/base/Console.h"
#include "runner/base/JobManager.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/Mutex.h"
#include "runner/code/Code_Value.h"
#include "runner/function/Ds.h"
#include "runner/function/DsContainers.h"
#include "runner/gfx/Texture.h"
#include "runner/io/FilePath.h"
#include "runner/run/Startup.h"
#include "runner/sequence/Skeleton.h"
#include "runner/sequence/SkeletonKit.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/SpriteLoad.h"

namespace {

// The page hand-over table: the package loader fills it right before it
// builds an atlas; the page-texture callback takes the pages in order.
struct PageHandOver {
  std::vector<CSkeletonSprite::PackagePage> pages;  // empty: the pages are files
  size_t cursor = 0;
};
PageHandOver g_HandOver;

// Raised by CSkeletonSprite::Free around the atlas release: only then do the
// pages give back their textures.
bool g_DisposingSprite = false;

std::string g_LastError;
// Skeleton blocks of the package that did not load, since the last reset.
int32_t g_LoadErrors = 0;

// Numbers the loads of skeleton sprites (0: never loaded).
uint32_t g_LoadSerial = 0;
uint32_t NextSerial() {
  if (++g_LoadSerial == 0) ++g_LoadSerial;
  return g_LoadSerial;
}

// The whole file, from the save area or else the game folder; empty when in
// neither.
bool ReadWholeFile(const std::string& name, std::string* out) {
  uint32_t size = 0;
  uint8_t* data = nullptr;
  if (File_ExistsInSave(name.c_str())) {
    data = File_LoadFromSave(name.c_str(), &size);
  } else if (File_Exists(name.c_str())) {
    data = File_LoadFromBundle(name.c_str(), &size);
  }
  if (data == nullptr) return false;
  out->assign(reinterpret_cast<const char*>(data), size);
  Memory_Free(data);
  return true;
}

void AddText(CDS_List* list, const std::string& text) {
  RValue v{};
  Value_InitString(&v, text.c_str());
  list->Add(&v);
  Value_Free(&v);
}

// Appends each name to the list under the data-structure lock.
template <typename List>
bool AppendNames(int32_t listId, const List& items) {
  DsMutexHold hold;
  CDS_List* list = DsList_GetById(listId);
  if (list == nullptr) return false;
  for (const auto& item : items) AddText(list, item->name);
  return true;
}

// The page image formats a file load takes: "RAW ", GIF, PNG, the two
// "fioq"/"2zoq" blocks, JPEG and a texture block.
bool IsPageImage(const uint8_t* b) {
  static const uint8_t kPng[4] = {0x89, 'P', 'N', 'G'};
  static const uint8_t kBlock[4] = {0x13, 0xAB, 0xA1, 0x5C};  // 0x5ca1ab13, little-endian
  return memcmp(b, "RAW ", 4) == 0 || memcmp(b, "GIF8", 4) == 0 || memcmp(b, kPng, 4) == 0 ||
         memcmp(b, "fioq", 4) == 0 || memcmp(b, "2zoq", 4) == 0 || (b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) ||
         memcmp(b, kBlock, 4) == 0;
}

}  // namespace

void Skeleton_Unscramble(uint8_t* text, size_t length) {
  uint8_t key = kSkeletonTextSeed;
  for (size_t i = 0; i < length; ++i) {
    text[i] = uint8_t(text[i] - key);
    key = uint8_t(key * uint8_t(key + 1));
  }
}

const char* Skeleton_LastError() { return g_LastError.c_str(); }
int32_t Skeleton_LoadErrorCount() { return g_LoadErrors; }
void Skeleton_ResetLoadErrors() { g_LoadErrors = 0; }

void Skeleton_CreatePageTexture(sk::AtlasPage* page, const char* path) {
  auto* record = new SkeletonPageTexture();
  page->rendererObject = record;
  if (page->atlas != nullptr && page->atlas->rendererObject != nullptr) {
    // A background load: the page image is fetched later.
    static_cast<std::vector<std::string>*>(page->atlas->rendererObject)->push_back(path);
    return;
  }
  if (!g_HandOver.pages.empty()) {
    // A package load: the pages take the sprite's entries in order; extra
    // page lines reuse the last. A package block without page records has
    // its pages read as files, as a file load does.
    const CSkeletonSprite::PackagePage& p = g_HandOver.pages[g_HandOver.cursor];
    record->entry = p.entry;
    page->width = p.width;
    page->height = p.height;
    // An early block carries its page image itself; the page owns the
    // texture made from it.
    if (p.bytes != nullptr) {
      record->textureId = GR_Texture_CreateFromImage(p.bytes, uint32_t(std::min<size_t>(p.length, UINT32_MAX)));
    }
    if (g_HandOver.cursor + 1 < g_HandOver.pages.size()) ++g_HandOver.cursor;
    return;
  }
  // A file load: the page image beside the atlas, in one of the formats
  // below (told by its first bytes); any other, and a file that cannot be
  // read, is dropped without a word: the page draws nothing.
  std::string bytes;
  if (!ReadWholeFile(path, &bytes) || bytes.size() < 4) return;
  if (!IsPageImage(reinterpret_cast<const uint8_t*>(bytes.data()))) return;
  const int id = GR_Texture_CreateFromImage(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()));
  if (id < 0) return;
  record->textureId = id;
  if (const TextureSlot* slot = GR_Texture_Lookup(id)) {
    page->width = slot->width;
    page->height = slot->height;
  }
}

void Skeleton_DisposePageTexture(sk::AtlasPage* page) {
  if (!g_DisposingSprite) return;
  auto* record = static_cast<SkeletonPageTexture*>(page->rendererObject);
  if (record == nullptr) return;
  if (record->textureId >= 0 && !record->borrowed) GR_Texture_Free(record->textureId);
  delete record;
  page->rendererObject = nullptr;
}

CSkeletonSprite::CSkeletonSprite() = default;

CSkeletonSprite::~CSkeletonSprite() { Free(); }

void CSkeletonSprite::Free() {
  serial = 0;
  delete data;
  data = nullptr;
  delete reader;
  reader = nullptr;
  delete clipper;
  clipper = nullptr;
  g_DisposingSprite = true;
  sk::Atlas_Dispose(atlas);
  g_DisposingSprite = false;
  atlas = nullptr;
}

bool CSkeletonSprite::LoadFromPackage(uint8_t* bytes, uint32_t jsonLength, uint32_t atlasLength,
                                      const std::vector<PackagePage>& pages) {
  Free();
  Skeleton_Unscramble(bytes, jsonLength);
  Skeleton_Unscramble(bytes + jsonLength, atlasLength);
  g_HandOver.pages = pages;
  g_HandOver.cursor = 0;
  atlas = sk::Atlas_Create(reinterpret_cast<const char*>(bytes + jsonLength), int32_t(atlasLength), "", nullptr);
  g_HandOver.pages.clear();
  if (atlas == nullptr) {
    g_LastError = "the atlas holds no page";
    return false;
  }
  reader = new sk::JsonReader();
  reader->atlas = atlas;
  data = reader->ReadSkeletonData(reinterpret_cast<const char*>(bytes), jsonLength);
  if (data == nullptr) {
    g_LastError = reader->error;
    Console_Printf("Error: %s\n", reader->error.c_str());
    return false;
  }
  serial = NextSerial();
  return true;
}

bool CSkeletonSprite::LoadFromFileNow(const char* path) { return LoadFromFileDeferred(path, nullptr); }

namespace {

// Folder (up to and including the last separator), name (up to the last
// '.'), extension dropped. A path without a folder loads from the current
// folder.
void SplitPath(const char* path, std::string* folder, std::string* name) {
  const std::string p = path != nullptr ? path : "";
  const size_t slash = p.find_last_of("/\\");
  const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = p.find_last_of('.');
  if (dot == std::string::npos || dot < nameAt) dot = p.size();
  *folder = p.substr(0, nameAt);
  *name = p.substr(nameAt, dot - nameAt);
}

// ---- the background load ----
//
// The request is the load's record: its folder, its two texts, its count of
// reads in flight (`pending`) and its state. Reads and the job find it by its
// id under "TextureLoadMutex"; while the job works it is marked busy, so it
// stays until the job has moved it on.

struct Locked {
  Locked() { TextureLoadManager_Mutex().Lock(); }
  ~Locked() { TextureLoadManager_Mutex().Unlock(); }
};

// Which text a read delivers: the request id and 0 for the atlas, 1 for the
// JSON, packed into the callback's user word.
void* TextKey(int32_t id, int which) { return reinterpret_cast<void*>(uintptr_t(uint32_t(id)) << 1 | uintptr_t(which)); }

void StoreText(SpriteLoadRequest* r, int which, uint8_t* bytes, uint32_t length) {
  if (bytes != nullptr && length > 0) {
    (which == 0 ? r->atlas : r->json) = reinterpret_cast<char*>(bytes);
    (which == 0 ? r->atlasLength : r->jsonLength) = length;
  } else if (bytes != nullptr) {
    Memory_Free(bytes);
  }
}

void OnTextRead(uint8_t* bytes, uint32_t length, void* key) {
  const uintptr_t k = reinterpret_cast<uintptr_t>(key);
  Locked l;
  SpriteLoadRequest* r = TextureLoadManager::FindRequest(int32_t(uint32_t(k >> 1)));
  if (r == nullptr) {
    if (bytes) Memory_Free(bytes);
    return;
  }
  StoreText(r, int(k & 1), bytes, length);
  r->pending.fetch_sub(1);
}

// Pause of the job while a text is still being read before it looks again.
constexpr auto kTextWaitPause = std::chrono::microseconds(200);

// The job: queued again while reads are in flight, then builds the skeleton
// from the texts outside the lock (the request is busy, so it stays).
void BuildSkeletonJob(void* data) {
  auto* id = static_cast<int32_t*>(data);
  SpriteLoadRequest* r = nullptr;
  {
    Locked l;
    r = TextureLoadManager::FindRequest(*id);
    if (r == nullptr) {
      delete id;
      return;
    }
    if (r->pending.load() > 0) r = nullptr;
  }
  if (r == nullptr) {
    std::this_thread::sleep_for(kTextWaitPause);
    if (Runner_Jobs()->Submit(BuildSkeletonJob, nullptr, id, -1, nullptr, 0, false) != -1) return;
    Locked l;
    if (SpriteLoadRequest* gone = TextureLoadManager::FindRequest(*id)) {
      gone->state.store(SPRITELOAD_FETCH_FAILED);
      gone->busy.store(false);
    }
    delete id;
    return;
  }
  auto* skeleton = static_cast<CSkeletonSprite*>(r->skeleton);
  int32_t state = SPRITELOAD_FETCH_PAGES;
  std::vector<std::string> pages;
  if (skeleton == nullptr) {
    state = SPRITELOAD_NOTHING;
  } else if (r->atlas == nullptr || r->json == nullptr) {
    state = SPRITELOAD_FETCH_FAILED;
  } else {
    // The page images are left to the request: the page-texture callback
    // only lists their paths while the atlas points at the list.
    skeleton->atlas = sk::Atlas_Create(r->atlas, int32_t(r->atlasLength), r->folder ? r->folder : "", &pages);
    if (skeleton->atlas != nullptr) skeleton->atlas->rendererObject = nullptr;
    skeleton->reader = new sk::JsonReader();
    skeleton->reader->atlas = skeleton->atlas;
    skeleton->data =
        skeleton->atlas != nullptr ? skeleton->reader->ReadSkeletonData(r->json, r->jsonLength) : nullptr;
    if (skeleton->data == nullptr) {
      Console_Printf("Error: %s\n", skeleton->atlas != nullptr ? skeleton->reader->error.c_str()
                                                               : "the atlas holds no page");
      state = SPRITELOAD_FETCH_FAILED;
    }
  }
  Locked l;
  if (state == SPRITELOAD_FETCH_PAGES) {
    r->pageCount = int32_t(pages.size());
    r->pageFiles = static_cast<char**>(MEM_ALLOC(sizeof(char*) * (pages.size() + 1)));
    for (size_t i = 0; i < pages.size(); ++i) {
      r->pageFiles[i] = static_cast<char*>(MEM_ALLOC_RAW(pages[i].size() + 1));
      memcpy(r->pageFiles[i], pages[i].c_str(), pages[i].size() + 1);
    }
  }
  r->state.store(state);
  r->busy.store(false);
  delete id;
}

}  // namespace

bool CSkeletonSprite::LoadFromFileAsync(const char* path, int32_t requestId) {
  std::string folder, name;
  SplitPath(path, &folder, &name);
  const std::string files[2] = {folder + name + ".atlas", folder + name + ".json"};
  {
    Locked l;
    SpriteLoadRequest* r = TextureLoadManager::FindRequest(requestId);
    if (r == nullptr) return false;
    Free();
    r->folder = static_cast<char*>(MEM_ALLOC_RAW(folder.size() + 1));
    memcpy(r->folder, folder.c_str(), folder.size() + 1);
    r->pending.store(2);
    r->busy.store(true);
  }
  for (int which = 0; which < 2; ++which) {
    const char* file = files[which].c_str();
    uint32_t length = 0;
    uint8_t* bytes = nullptr;
    if (File_ExistsInSave(file)) {
      bytes = File_LoadFromSave(file, &length);
    } else if (File_Exists(file)) {
      if (File_LoadFromBundleAsync(Runner_Jobs(), file, OnTextRead, TextKey(requestId, which))) continue;
      bytes = File_LoadFromBundle(file, &length);
    }
    // Read at once, or found nowhere (no bytes).
    OnTextRead(bytes, length, TextKey(requestId, which));
  }
  auto* id = new int32_t(requestId);
  if (Runner_Jobs()->Submit(BuildSkeletonJob, nullptr, id, -1, nullptr, 0, false) == -1) {
    delete id;
    Locked l;
    if (SpriteLoadRequest* r = TextureLoadManager::FindRequest(requestId)) {
      r->state.store(SPRITELOAD_FETCH_FAILED);
      r->busy.store(false);
    }
  }
  return true;
}

bool CSkeletonSprite::LoadFromFileDeferred(const char* path, std::vector<std::string>* deferredPages) {
  Free();
  std::string folder, name;
  SplitPath(path, &folder, &name);
  std::string atlasText, jsonText;
  if (!ReadWholeFile(folder + name + ".atlas", &atlasText) || !ReadWholeFile(folder + name + ".json", &jsonText)) {
    g_LastError = "skeleton files not found";
    return false;
  }
  atlas = sk::Atlas_Create(atlasText.data(), int32_t(atlasText.size()), folder.c_str(), deferredPages);
  if (atlas == nullptr) {
    g_LastError = "the atlas holds no page";
    return false;
  }
  atlas->rendererObject = nullptr;
  for (sk::AtlasRegion* r = atlas->regions; r != nullptr; r = r->next) {
    Console_Printf("First region name: %s, x: %d, y: %d\n", r->name.c_str(), r->x, r->y);
    break;
  }
  Console_Printf("First page name: %s, size: %d, %d\n", atlas->pages->name.c_str(), atlas->pages->width,
                 atlas->pages->height);
  reader = new sk::JsonReader();
  reader->atlas = atlas;
  data = reader->ReadSkeletonData(jsonText.data(), jsonText.size());
  if (data == nullptr) {
    g_LastError = reader->error;
    Console_Printf("Error: %s\n", reader->error.c_str());
    return false;
  }
  Console_Printf("Default skin name: %s\n", data->defaultSkin != nullptr ? data->defaultSkin->name.c_str() : "");
  serial = NextSerial();
  return true;
}

int32_t CSkeletonSprite::GetAtlasPageCount() const { return sk::Atlas_PageCount(atlas); }

int32_t CSkeletonSprite::GetAtlasPageTexture(int32_t n) const {
  if (atlas == nullptr || atlas->pages == nullptr) return -1;
  sk::AtlasPage* page = atlas->pages;
  for (int32_t i = 0; i < n && page->next != nullptr; ++i) page = page->next;
  if (n > 0 && n >= GetAtlasPageCount()) page = atlas->pages;
  const auto* record = static_cast<const SkeletonPageTexture*>(page->rendererObject);
  if (record == nullptr) return -1;
  return record->entry != nullptr ? record->entry->texturePage : record->textureId;
}

std::vector<std::string> CSkeletonSprite::GetSlotAttachmentNames(const char* slot) const {
  std::vector<std::string> names;
  if (data == nullptr || slot == nullptr) return names;
  const sk::SlotData* s = data->FindSlot(slot);
  if (s == nullptr) return names;
  for (const auto& skin : data->skins)
    for (const auto& e : skin->entries)
      if (e.first.first == s->index) names.push_back(e.first.second);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

bool CSkeletonSprite::ListAnimations(int32_t list) const { return data != nullptr && AppendNames(list, data->animations); }
bool CSkeletonSprite::ListBones(int32_t list) const { return data != nullptr && AppendNames(list, data->bones); }
bool CSkeletonSprite::ListSkins(int32_t list) const { return data != nullptr && AppendNames(list, data->skins); }
bool CSkeletonSprite::ListSlots(int32_t list) const { return data != nullptr && AppendNames(list, data->slots); }

bool CSkeletonSprite::ListSlotData(int32_t list) const {
  if (data == nullptr) return false;
  DsMutexHold hold;
  if (DsList_GetById(list) == nullptr) return false;
  for (const auto& s : data->slots) {
    const char* attachment = s->attachmentName.empty() ? "(none)" : s->attachmentName.c_str();
    const int32_t map = DsMap_CreateFromPairs(3, "name", 0.0, s->name.c_str(), "bone", 0.0, s->bone->name.c_str(),
                                              "attachment", 0.0, attachment);
    DsList_AddMapById(list, map);
  }
  return true;
}

// ---- the sprite area's hooks ----

bool Skeleton_LoadPackageBlock(CSprite* sprite, const uint8_t* data, size_t size, size_t at, const char* name) {
  auto u32 = [&](size_t p) {
    uint32_t v;
    memcpy(&v, data + p, 4);
    return v;
  };
  auto inside = [&](size_t p, size_t n) { return p <= size && n <= size - p; };
  if (!inside(at, 16)) return false;
  const int32_t version = int32_t(u32(at));
  const uint32_t jsonLength = u32(at + 8), atlasLength = u32(at + 12);
  std::vector<CSkeletonSprite::PackagePage> pages;
  size_t textAt;
  if (version <= 1) {
    if (!inside(at + 16, 12)) return false;
    CSkeletonSprite::PackagePage p;
    p.third = int32_t(u32(at + 16)), p.width = int32_t(u32(at + 20)), p.height = int32_t(u32(at + 24));
    textAt = at + 28;
    if (!inside(textAt, size_t(jsonLength) + atlasLength)) return false;
    // The single page's image is the bytes after the two texts.
    const size_t imageAt = textAt + jsonLength + atlasLength;
    p.bytes = data + imageAt;
    p.length = size - imageAt;
    pages.push_back(p);
  } else {
    if (!inside(at + 16, 4)) return false;
    const uint32_t pageCount = u32(at + 16);
    textAt = at + 20;
    if (!inside(textAt, size_t(jsonLength) + atlasLength)) return false;
    const size_t recordsAt = textAt + jsonLength + atlasLength;
    if (!inside(recordsAt, size_t(pageCount) * 12)) return false;
    for (uint32_t i = 0; i < pageCount; ++i) {
      CSkeletonSprite::PackagePage p;
      p.width = int32_t(u32(recordsAt + i * 12)), p.height = int32_t(u32(recordsAt + i * 12 + 4));
      p.third = int32_t(u32(recordsAt + i * 12 + 8));
      p.entry = int32_t(i) < sprite->frameCount && sprite->frames != nullptr ? sprite->frames[i] : nullptr;
      pages.push_back(p);
    }
  }
  bool loaded = false;
  if (version <= 3) {
    auto* skeleton = new CSkeletonSprite();
    sprite->skeleton = skeleton;
    std::vector<uint8_t> text(data + textAt, data + textAt + jsonLength + atlasLength);
    loaded = skeleton->LoadFromPackage(text.data(), jsonLength, atlasLength, pages);
  } else {
    // A block of a later version is not read: the sprite keeps no skeleton.
    sprite->skeleton = nullptr;
    g_LastError = "unknown skeleton block version";
  }
  if (!loaded) {
    ++g_LoadErrors;
    const std::string bang(77, '!');
    g_LastError = std::string("Spine Error Detected: ") + (name != nullptr ? name : "") + " - " + g_LastError;
    Console_Printf("%s\n%s\n%s\n%s\n%s\n", bang.c_str(), bang.c_str(), g_LastError.c_str(), bang.c_str(),
                   bang.c_str());
  }
  return true;
}

bool Skeleton_IsSpriteFile(const char* path) {
  const size_t n = path != nullptr ? strlen(path) : 0;
  return n >= 5 && strcasecmp(path + n - 5, ".json") == 0;
}

CSkeletonSprite* Skeleton_LoadSpriteFile(const char* path) {
  auto* skeleton = new CSkeletonSprite();
  if (!skeleton->LoadFromFileNow(path) || !skeleton->IsLoaded()) {
    delete skeleton;
    return nullptr;
  }
  return skeleton;
}

void Skeleton_SetSprite(CSprite* sprite, CSkeletonSprite* skeleton) {
  // The table's name and index stay.
  const char* name = sprite->name;
  const int32_t index = sprite->index;
  sprite->Clear();
  sprite->name = name;
  sprite->index = index;
  sprite->skeleton = skeleton;
  sprite->kind = kSpriteKindSkeleton;
  sprite->frameCount = 0x7FFFFFFF;
  sprite->bboxMode = kBBoxFullImage;
  sprite->collisionKind = kCollisionRectangle;
  // The setup pose's size; the box is the setup pose's extent. A skeleton
  // whose setup pose shows nothing in any skin keeps the cleared sprite's
  // 1 x 1.
  int32_t w = 0, h = 0;
  if (Skeleton_GetSetupSize(sprite, &w, &h)) {
    sprite->width = w;
    sprite->height = h;
  }
  sprite->ComputeBoundingBox();
}

void Skeleton_ReleaseLoad(void* skeleton) { delete static_cast<CSkeletonSprite*>(skeleton); }

bool Skeleton_ApplyLoad(SpriteLoadRequest* r) {
  CSprite* sprite = Sprite_Get(r->sprite);
  auto* skeleton = static_cast<CSkeletonSprite*>(r->skeleton);
  if (sprite == nullptr || skeleton == nullptr || !skeleton->IsLoaded()) return false;
  skeleton->serial = NextSerial();
  int32_t i = 0;
  for (sk::AtlasPage* page = skeleton->atlas->pages; page != nullptr && i < r->pageCount; page = page->next, ++i) {
    auto* record = static_cast<SkeletonPageTexture*>(page->rendererObject);
    if (record == nullptr || r->pages == nullptr || r->pages[i].bytes == nullptr) continue;
    SpriteLoadPage& loaded = r->pages[i];
    // The texture keeps a copy of the page image; pixels decoded ahead
    // (prefetch) go up at once.
    // An image that cannot be made into a texture is dropped: the page
    // draws nothing.
    const int id = GR_Texture_CreateFromImage(loaded.bytes, loaded.length);
    if (id >= 0 && loaded.pixels != nullptr) GR_Texture_UploadPixels(id, loaded.pixels, loaded.width, loaded.height);
    Memory_Free(loaded.bytes);
    loaded.bytes = nullptr;
    loaded.length = 0;
    record->textureId = id;
  }
  Skeleton_SetSprite(sprite, skeleton);
  return true;
}

void Skeleton_FreeSprite(CSprite* sprite) {
  delete static_cast<CSkeletonSprite*>(sprite->skeleton);
  sprite->skeleton = nullptr;
}
