// Drawing a path: a line strip of points one every 4 pixels along it.
#include <math.h>

#include "runner/gfx/Graphics.h"
#include "runner/object/Path.h"
#include "runner/sprite/Draw.h"

namespace {

// Pixels of path length per drawn vertex.
constexpr float kPixelsPerVertex = 4;
constexpr float kAlphaScale = 255;

struct PathVertex {
    float x, y, z;
    uint32_t colour;
};
static_assert(sizeof(PathVertex) == kVertexFormatColour, "16-byte colour vertex");

}  // namespace

void CPath::Draw(float x, float y, bool absolute) const {
    int32_t n = static_cast<int32_t>(nearbyintf(m_length / kPixelsPerVertex));
    if (n == 0) return;
    if (m_closed) ++n;
    float dx = 0, dy = 0;
    if (!absolute) {
        dx = x - GetX(0);
        dy = y - GetY(0);
    }
    const uint32_t alpha = static_cast<uint32_t>(nearbyintf(Draw_GetAlpha() * kAlphaScale)) & 0xFF;
    const uint32_t colour = (Draw_GetColour() & 0xFFFFFF) | alpha << 24;
    const float depth = GR_GetDrawDepth();
    // Colour vertices with no texture: the stage the shader samples from
    // gets the white pixel when the batch is drawn.
    auto* v = static_cast<PathVertex*>(VertexBuilder_Alloc(PR_LINESTRIP, nullptr, kVertexFormatColour, n));
    if (v == nullptr) return;
    for (int32_t i = 0; i < n; ++i) {
        float px, py, speed;
        GetPosition(float(i) / float(n), &px, &py, &speed);
        v[i] = {px + dx, py + dy, depth, colour};
    }
}
