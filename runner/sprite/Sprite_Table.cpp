// The sprite table: every CSprite of the run by index, each slot's name, and
// a name-to-index map. Slots are never compacted and a deleted index is never
// handed out again.
#include <stdio.h>
#include <string.h>

#include <string>
#include <unordered_map>

#include "runner/sprite/Sprite.h"

#include <algorithm>

#include "runner/run/TexturePages.h"

namespace {

struct SpriteTable {
  std::vector<CSprite*> sprites;  // null: a deleted or empty slot
  std::vector<char*> names;       // owned texts; null with the sprite
  std::unordered_map<std::string, int32_t> byName;
};

SpriteTable g_Sprites;

char* CopyText(const char* text) {
  const size_t n = strlen(text) + 1;
  char* copy = new char[n];
  memcpy(copy, text, n);
  return copy;
}

// Appends a slot named "__newsprite<index>" holding a new empty sprite.
int32_t AppendSlot() {
  const int32_t index = int32_t(g_Sprites.sprites.size());
  char name[256];
  snprintf(name, sizeof(name), "__newsprite%d", index);
  g_Sprites.names.push_back(CopyText(name));
  g_Sprites.byName[name] = index;
  CSprite* s = new CSprite();
  s->index = index;
  s->name = g_Sprites.names.back();
  g_Sprites.sprites.push_back(s);
  return index;
}

}  // namespace

// Used by the chunk reader: sizes the table and fills one slot.
void Sprite_ResizeTable(int32_t count) {
  Sprite_InitTable();
  g_Sprites.sprites.assign(size_t(count), nullptr);
  g_Sprites.names.assign(size_t(count), nullptr);
}

void Sprite_SetSlot(int32_t index, CSprite* sprite, const char* name) {
  if (index < 0 || size_t(index) >= g_Sprites.sprites.size()) return;
  delete g_Sprites.sprites[size_t(index)];
  delete[] g_Sprites.names[size_t(index)];
  g_Sprites.sprites[size_t(index)] = sprite;
  g_Sprites.names[size_t(index)] = nullptr;
  if (sprite == nullptr) return;
  char* copy = CopyText(name != nullptr ? name : "");
  g_Sprites.names[size_t(index)] = copy;
  g_Sprites.byName[copy] = index;
  sprite->index = index;
  sprite->name = copy;
}

void Sprite_InitTable() {
  for (CSprite* s : g_Sprites.sprites) delete s;
  for (char* n : g_Sprites.names) delete[] n;
  g_Sprites.sprites.clear();
  g_Sprites.names.clear();
  g_Sprites.byName.clear();
}

int32_t Sprite_CreateEmpty() { return AppendSlot(); }

CSprite* Sprite_Get(int32_t index) {
  if (index < 0 || size_t(index) >= g_Sprites.sprites.size()) return nullptr;
  return g_Sprites.sprites[size_t(index)];
}

bool Sprite_Exists(int32_t index) { return Sprite_Get(index) != nullptr; }

int32_t Sprite_Find(const char* name) {
  if (name == nullptr) return -1;
  auto it = g_Sprites.byName.find(name);
  return it == g_Sprites.byName.end() ? -1 : it->second;
}

const char* Sprite_GetName(int32_t index) {
  if (!Sprite_Exists(index)) return "<undefined>";
  return g_Sprites.names[size_t(index)];
}

bool Sprite_Delete(int32_t index) {
  CSprite* s = Sprite_Get(index);
  if (s == nullptr) return false;
  delete s;
  g_Sprites.sprites[size_t(index)] = nullptr;
  char* name = g_Sprites.names[size_t(index)];
  if (name != nullptr) {
    auto it = g_Sprites.byName.find(name);
    if (it != g_Sprites.byName.end() && it->second == index) g_Sprites.byName.erase(it);
    delete[] name;
    g_Sprites.names[size_t(index)] = nullptr;
  }
  return true;
}

namespace {

// Copies what a sprite made at run time can share: sizes, bounds, settings,
// frame entries (copied, owned), bitmaps (copied) and nine-slice settings.
void CopySprite(CSprite* d, const CSprite* s) {
  const int32_t keepIndex = d->index;
  const char* keepName = d->name;
  d->Clear();
  d->index = keepIndex;
  d->name = keepName;
  d->kind = s->kind;
  d->width = s->width;
  d->height = s->height;
  d->originX = s->originX;
  d->originY = s->originY;
  d->bboxMode = s->bboxMode;
  d->bboxLeft = s->bboxLeft;
  d->bboxTop = s->bboxTop;
  d->bboxRight = s->bboxRight;
  d->bboxBottom = s->bboxBottom;
  d->transparent = s->transparent;
  d->smooth = s->smooth;
  d->preload = s->preload;
  d->collisionKind = s->collisionKind;
  d->separateMasks = s->separateMasks;
  d->playbackSpeed = s->playbackSpeed;
  d->playbackSpeedType = s->playbackSpeedType;
  d->boundingRadius = s->boundingRadius;
  d->frameCount = s->frameCount;
  if (s->frames != nullptr && s->frameCount > 0) {
    d->frames = new TexturePageEntry*[size_t(s->frameCount)];
    for (int32_t i = 0; i < s->frameCount; ++i) {
      d->frames[i] = nullptr;
      if (s->frames[i] != nullptr) d->frames[i] = new TexturePageEntry(*s->frames[i]);
    }
    d->ownsFrames = true;
    d->ownedFrameCount = s->frameCount;
  }
  // Masks: a copy of whichever masks the source uses, owned.
  const int32_t maskTotal = s->masks != nullptr ? s->maskCount : (s->packageMasks != nullptr ? s->packageMaskCount : 0);
  if (maskTotal > 0) {
    const int32_t size = s->MaskRows() * s->MaskRowBytes();
    d->masks = new CollisionMask[size_t(maskTotal)];
    d->maskCount = maskTotal;
    d->ownsMasks = true;
    for (int32_t i = 0; i < maskTotal; ++i) {
      const uint8_t* src = s->masks != nullptr ? s->masks[i].bits : s->packageMasks + size_t(i) * size_t(size);
      const int32_t n = s->masks != nullptr ? s->masks[i].size : size;
      d->masks[i].size = n;
      d->masks[i].bits = new uint8_t[size_t(std::max(n, 1))];
      memcpy(d->masks[i].bits, src, size_t(n));
    }
  }
  if (s->nineSlice != nullptr) {
    CNineSliceData* n = new CNineSliceData();
    n->left = s->nineSlice->left;
    n->top = s->nineSlice->top;
    n->right = s->nineSlice->right;
    n->bottom = s->nineSlice->bottom;
    n->enabled = s->nineSlice->enabled;
    memcpy(n->tileMode, s->nineSlice->tileMode, sizeof(n->tileMode));
    d->SetNineSlice(n);
  }
}

}  // namespace

int32_t Sprite_Duplicate(int32_t source) {
  const CSprite* s = Sprite_Get(source);
  if (s == nullptr) return -1;
  const int32_t index = AppendSlot();
  CopySprite(g_Sprites.sprites[size_t(index)], s);
  return index;
}

bool Sprite_Assign(int32_t destination, int32_t source) {
  const CSprite* s = Sprite_Get(source);
  if (s == nullptr || destination < 0 || size_t(destination) >= g_Sprites.sprites.size()) return false;
  if (destination == source) return true;
  if (g_Sprites.sprites[size_t(destination)] == nullptr) {
    char name[256];
    snprintf(name, sizeof(name), "__newsprite%d", destination);
    Sprite_SetSlot(destination, new CSprite(), name);
  }
  CopySprite(g_Sprites.sprites[size_t(destination)], s);
  return true;
}

int32_t Sprite_Count() {
  int32_t n = 0;
  for (CSprite* s : g_Sprites.sprites) n += s != nullptr ? 1 : 0;
  return n;
}

int32_t Sprite_TableSize() { return int32_t(g_Sprites.sprites.size()); }

void Sprite_CollectIds(std::vector<int32_t>* out) {
  for (size_t i = 0; i < g_Sprites.sprites.size(); ++i) {
    if (g_Sprites.sprites[i] != nullptr) out->push_back(int32_t(i));
  }
}

void Sprite_PrepareTextures() {
  for (CSprite* s : g_Sprites.sprites) {
    if (s == nullptr || s->bitmapCount <= 0 || (s->frames != nullptr && !s->ownsFrames)) continue;
    s->CreateFrameTextures();
    s->BuildFramesFromBitmaps();
  }
}

void Sprite_FreeAll() {
  for (CSprite* s : g_Sprites.sprites) {
    if (s != nullptr) s->FreeTextures();
  }
  Sprite_InitTable();
}
