// The run-time texture ids.
#include "runner/sprite/TextureIds.h"

#include <vector>

#include "runner/gfx/Graphics.h"
#include "runner/run/TexturePages.h"

namespace {

std::vector<GpuTexture*> g_RuntimeTextures;  // index = id - page slot count; null = free

// Read afresh on each call, so ids already handed out keep their meaning only while the page slot
// count stays the same. With 10 page slots, index 2 is id 12.
int FirstRuntimeId() { return int(g_TexturePages.slots.size()); }

}  // namespace

// Takes the lowest free index before growing the table. The texture must not be null, since null
// marks an index as free.
int TextureId_Register(GpuTexture* texture) {
  for (size_t i = 0; i < g_RuntimeTextures.size(); ++i) {
    if (g_RuntimeTextures[i] == nullptr) {
      g_RuntimeTextures[i] = texture;
      return FirstRuntimeId() + int(i);
    }
  }
  g_RuntimeTextures.push_back(texture);
  return FirstRuntimeId() + int(g_RuntimeTextures.size()) - 1;
}

GpuTexture* TextureId_Get(int id) {
  const int i = id - FirstRuntimeId();
  if (id < 0 || i < 0 || size_t(i) >= g_RuntimeTextures.size()) return nullptr;
  return g_RuntimeTextures[size_t(i)];
}

bool TextureId_Exists(int id) {
  // A page slot counts as existing by its number alone.
  return (id >= 0 && id < FirstRuntimeId()) || TextureId_Get(id) != nullptr;
}

bool TextureId_GetSize(int id, int* width, int* height) {
  if (GpuTexture* t = TextureId_Get(id)) {
    *width = int(t->width);
    *height = int(t->height);
    return true;
  }
  if (id >= 0 && id < FirstRuntimeId()) {
    *width = g_TexturePages.slots[size_t(id)].width;
    *height = g_TexturePages.slots[size_t(id)].height;
    return true;
  }
  // Neither output is written when the id has no size.
  return false;
}

void TextureId_Release(int id) {
  const int i = id - FirstRuntimeId();
  // The entry is cleared rather than erased, so later ids do not shift. Page slots and
  // out-of-range ids are ignored.
  if (id >= 0 && i >= 0 && size_t(i) < g_RuntimeTextures.size()) g_RuntimeTextures[size_t(i)] = nullptr;
}
