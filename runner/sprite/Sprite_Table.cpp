// The sprite table: every CSprite of the run by index, each slot's name, and
// a name-to-index map. Slots are never compacted and a deleted index is never
// handed out again.
#include <stdio.h>
#include <string.h>

#include <string>
#include <unordered_map>

#include "runner/sprite/Sprite.h"

#include <algorithm>

#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/gfx/Texture.h"
#include "runner/run/TexturePages.h"

namespace {

struct SpriteTable {
  std::vector<CSprite*> sprites;  // null: a deleted or empty slot
  std::vector<char*> names;       // owned texts; null with the sprite
  // Keyed by the name's text: a lookup never answers with another sprite
  // whose name merely hashes alike. A name entered again takes the later
  // index.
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
  // Each slot is emptied before its sprite goes, so a sprite being deleted
  // never sees one already deleted.
  for (CSprite*& slot : g_Sprites.sprites) {
    CSprite* s = slot;
    slot = nullptr;
    delete s;
  }
  for (char* n : g_Sprites.names) delete[] n;
  g_Sprites.sprites.clear();
  g_Sprites.names.clear();
  g_Sprites.byName.clear();
  NineSlice_ForgetPrototype();
}

int32_t Sprite_CreateEmpty() { return AppendSlot(); }

void Sprite_GiveUpSlot(int32_t index) {
  if (index < 0 || size_t(index) + 1 != g_Sprites.sprites.size()) return;
  Sprite_Delete(index);
  g_Sprites.sprites.pop_back();
  g_Sprites.names.pop_back();
}

CSprite* Sprite_GetOrCreate(int32_t index) {
  if (index < 0 || size_t(index) >= g_Sprites.sprites.size()) return nullptr;
  if (g_Sprites.sprites[size_t(index)] == nullptr) {
    char name[64];
    snprintf(name, sizeof(name), "__newsprite%d", index);
    Sprite_SetSlot(index, new CSprite(), name);
  }
  return g_Sprites.sprites[size_t(index)];
}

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
  // Loads still filling the sprite end as cancelled.
  TextureLoadManager::CancelSpriteRequests(index);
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

int32_t Sprite_Duplicate(int32_t source) {
  const CSprite* s = Sprite_Get(source);
  if (s == nullptr) return -1;
  const int32_t index = AppendSlot();
  CSprite* d = g_Sprites.sprites[size_t(index)];
  d->Assign(s);
  // A copy without frame bitmaps gets them read back from its texture pages,
  // and its frames become textures of its own made from them.
  if (d->bitmapCount == 0 && d->GenerateBitmaps()) {
    std::vector<TexturePageEntry> old;
    if (d->frames != nullptr && d->frameCount > 0) {
      for (int32_t i = 0; i < d->frameCount; ++i) {
        old.push_back(d->frames[i] != nullptr ? *d->frames[i] : TexturePageEntry{});
      }
    }
    if (d->frames != nullptr && !d->ownsFrames) {
      delete[] d->frames;
      d->frames = nullptr;
    }
    d->CreateFrameTextures();
    d->BuildFramesFromBitmaps();
    // A frame stored scaled on its page keeps its drawn size: the scale is
    // taken from the widths and applied to both axes.
    for (int32_t i = 0; i < d->frameCount && size_t(i) < old.size(); ++i) {
      TexturePageEntry* e = d->frames[i];
      if (e == nullptr || old[size_t(i)].sourceWidth == 0) continue;
      const int32_t k = int32_t(float(old[size_t(i)].targetWidth) / float(old[size_t(i)].sourceWidth));
      e->targetWidth = int16_t(k * e->targetWidth);
      e->targetHeight = int16_t(k * e->targetHeight);
      e->boundingWidth = e->targetWidth;
      e->boundingHeight = e->targetHeight;
    }
  }
  d->index = index;
  d->name = g_Sprites.names[size_t(index)];
  return index;
}

bool Sprite_Assign(int32_t destination, int32_t source) {
  const CSprite* s = Sprite_Get(source);
  if (s == nullptr || destination < 0 || size_t(destination) >= g_Sprites.sprites.size()) return false;
  // Assigning a sprite to itself leaves it as it is: the copy starts by
  // clearing the destination, which here would empty the source too.
  if (destination == source) return true;
  if (g_Sprites.sprites[size_t(destination)] == nullptr) {
    char name[256];
    snprintf(name, sizeof(name), "__newsprite%d", destination);
    Sprite_SetSlot(destination, new CSprite(), name);
  }
  CSprite* d = g_Sprites.sprites[size_t(destination)];
  d->Assign(s);
  d->index = destination;
  d->name = g_Sprites.names[size_t(destination)];
  return true;
}

int32_t Sprite_Count() {
  int32_t n = 0;
  for (CSprite* s : g_Sprites.sprites) n += s != nullptr ? 1 : 0;
  return n;
}

int32_t Sprite_TableSize() { return int32_t(g_Sprites.sprites.size()); }

CSprite* Sprite_GetStrictArg(const RValue* args, int i, int32_t* index) {
  const int32_t id = Arg_GetRef(args, i, REF_SPRITE, Sprite_TableSize(), nullptr, true, false);
  *index = id;
  CSprite* s = Sprite_Get(id);
  if (s == nullptr) {
    Error_ReportRuntime("%s argument %d invalid reference to (%s) - requested %d max is %d",
                        Builtin_GetName(g_CurrentBuiltin), i + 1, RefType_GetName(REF_SPRITE), id, Sprite_TableSize());
  }
  return s;
}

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
