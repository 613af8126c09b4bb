// The texture-group overlay: while the load manager's debug flag is on, the
// debug pass draws one row per group (groups named "__ZB__..." are the
// runner's own and left out) below the heading line at (10, 100): a swatch of
// the group's status, then one square per page of the group, white when the
// page has its device texture and dark grey when it has not.
#include <cstring>

#include "runner/gfx/Graphics.h"
#include "runner/gfx/Texture.h"

namespace {

constexpr float kLeft = 10;      // left edge of every row
constexpr float kTop = 100;      // the heading line
constexpr float kLine = 16;      // row height; the first group row is two lines down
constexpr float kSquare = 10;    // side of the swatch and of each page square
constexpr float kGap = 2;        // between page squares
constexpr float kPagesLeft = kLeft + kSquare + 3 * kGap;

// Opaque colour words (red in the low byte) of the statuses of
// TextureGroup_GetStatus: 0 unloaded, 1 loading, 2 loaded, 3 fetched.
constexpr uint32_t kStatusColours[4] = {0xFF0000C0u, 0xFF00C0C0u, 0xFFC08000u, 0xFF00C000u};
constexpr uint32_t kPagePresent = 0xFFFFFFFFu;
constexpr uint32_t kPageMissing = 0xFF404040u;

void Square(float x, float y, uint32_t colour) {
  GR_EmitQuad(WhitePixelTexture, x, y, x + kSquare, y, x + kSquare, y + kSquare, x, y + kSquare, 0, 0, 1, 1, colour,
              colour, colour, colour);
}

}  // namespace

void TextureGroup_DrawDebugInfo() {
  int row = 0;
  for (int i = 0; i < TextureGroup_Count(); ++i) {
    const TextureGroupInfo* g = TextureGroup_Get(i);
    if (g == nullptr || std::strncmp(g->name, "__ZB__", 6) == 0) continue;
    const float y = kTop + float(2 + row) * kLine;
    const int status = TextureGroup_GetStatus(i);
    if (status >= 0 && status <= 3) Square(kLeft, y, kStatusColours[status]);
    for (uint32_t p = 0; p < g->textureCount; ++p) {
      const TextureSlot* s = GR_Texture_Lookup(g->textures[p]);
      const bool present = s != nullptr && !s->borrowed && s->texture != nullptr;
      Square(kPagesLeft + float(p) * (kSquare + kGap), y, present ? kPagePresent : kPageMissing);
    }
    ++row;
  }
}
