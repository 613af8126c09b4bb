// The texture-group overlay: while the load manager's debug flag is on, the
// debug pass writes the heading "Texture Group Info" at (10, 100), a "Name:"
// and "Status:" header two lines down, then one line per group (groups named
// "__ZB__..." are the runner's own and left out): its name, and its status in
// a column to the right of the widest name. All of it in the debug font,
// white with a one-pixel black outline.
#include <algorithm>
#include <cstring>

#include "runner/debug/DebugOverlay.h"
#include "runner/gfx/Texture.h"

namespace {

constexpr float kLeft = 10;
constexpr float kTop = 100;
constexpr uint32_t kOutline = 0xFF000000u;
constexpr uint32_t kText = 0xFFFFFFFFu;

bool Listed(const TextureGroupInfo* g) { return g != nullptr && std::strncmp(g->name, "__ZB__", 6) != 0; }

const char* StatusText(int status) {
  switch (status) {
    case 3: return "Fetched";
    case 2: return "Loaded";
    case 1: return "Loading";
    case 0: return "Unloaded";
    default: return "Unknown";
  }
}

}  // namespace

void TextureGroup_DrawDebugInfo() {
  const float line = float(DebugText_LineHeight());
  int widest = 0;
  for (int i = 0; i < TextureGroup_Count(); ++i) {
    const TextureGroupInfo* g = TextureGroup_Get(i);
    if (Listed(g)) widest = std::max(widest, DebugText_Width(g->name, -1));
  }
  const float statusX = float(std::max(200, widest + 20) + 10);
  DebugText_Print(kLeft, kTop, kOutline, kText, "Texture Group Info");
  float y = kTop + 2 * line;
  DebugText_Print(kLeft, y, kOutline, kText, "Name:");
  DebugText_Print(statusX, y, kOutline, kText, "Status:");
  for (int i = 0; i < TextureGroup_Count(); ++i) {
    const TextureGroupInfo* g = TextureGroup_Get(i);
    if (!Listed(g)) continue;
    y += line;
    DebugText_Print(kLeft, y, kOutline, kText, "%s", g->name);
    DebugText_Print(statusX, y, kOutline, kText, "%s", StatusText(TextureGroup_GetStatus(i)));
  }
}
