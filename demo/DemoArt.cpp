#include "demo/DemoArt.h"

#include <stdlib.h>

namespace demo {

namespace {

// The page: every image fits one row of it.
constexpr int32_t kPageWidth = 256;
constexpr int32_t kPageHeight = 64;
constexpr int32_t kTransparent = -1;

class Canvas {
public:
    Canvas(ArtPage& page, ArtRect rect) : m_page(page), m_rect(rect) {}
    // colour 0xBBGGRR, or kTransparent.
    void Set(int32_t x, int32_t y, int64_t colour) {
        if (x < 0 || y < 0 || x >= m_rect.width || y >= m_rect.height) return;
        uint8_t* p = &m_page.rgba[(size_t(m_rect.y + y) * size_t(m_page.width) + size_t(m_rect.x + x)) * 4];
        if (colour == kTransparent) {
            p[0] = p[1] = p[2] = p[3] = 0;
            return;
        }
        p[0] = uint8_t(colour & 0xFF);
        p[1] = uint8_t((colour >> 8) & 0xFF);
        p[2] = uint8_t((colour >> 16) & 0xFF);
        p[3] = 0xFF;
    }
    void Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int64_t colour) {
        for (int32_t y = y0; y <= y1; ++y) {
            for (int32_t x = x0; x <= x1; ++x) Set(x, y, colour);
        }
    }
    int32_t width() const { return m_rect.width; }
    int32_t height() const { return m_rect.height; }

private:
    ArtPage& m_page;
    ArtRect m_rect;
};

// A red character with a dark outline and two eyes.
void DrawPlayer(Canvas c) {
    const int32_t w = c.width(), h = c.height();
    c.Fill(0, 0, w - 1, h - 1, Shade(kPlayerColour, 0.45f));
    c.Fill(2, 2, w - 3, h - 3, kPlayerColour);
    c.Fill(2, 2, w - 3, 3, Shade(kPlayerColour, 1.3f));
    for (int32_t eye : {6, 14}) {
        c.Fill(eye, 6, eye + 3, 9, 0xFFFFFF);
        c.Fill(eye + 2, 7, eye + 3, 9, 0x202020);
    }
}

// Bricks of 16 x 8 pixels, each row shifted by half a brick, with mortar lines.
void DrawWall(Canvas c) {
    const uint32_t mortar = Shade(kWallColour, 0.55f);
    for (int32_t y = 0; y < c.height(); ++y) {
        for (int32_t x = 0; x < c.width(); ++x) {
            const int32_t row = y / 8;
            const int32_t shifted = x + (row % 2 == 1 ? 8 : 0);
            const bool line = y % 8 == 7 || shifted % 16 == 15;
            c.Set(x, y, line ? mortar : (y % 8 == 0 ? Shade(kWallColour, 1.2f) : kWallColour));
        }
    }
}

// A crate: a dark frame and two plank seams.
void DrawBlock(Canvas c) {
    const int32_t w = c.width(), h = c.height();
    c.Fill(0, 0, w - 1, h - 1, Shade(kBlockColour, 0.5f));
    c.Fill(3, 3, w - 4, h - 4, kBlockColour);
    c.Fill(3, 10, w - 4, 10, Shade(kBlockColour, 0.7f));
    c.Fill(3, 21, w - 4, 21, Shade(kBlockColour, 0.7f));
}

// A diamond with a light upper-left facet; the corners are transparent.
void DrawGem(Canvas c) {
    const int32_t half = c.width() / 2;
    for (int32_t y = 0; y < c.height(); ++y) {
        for (int32_t x = 0; x < c.width(); ++x) {
            const int32_t d = abs(x - half) + abs(y - half);
            if (d > half) c.Set(x, y, kTransparent);
            else if (d == half) c.Set(x, y, Shade(kGemColour, 0.55f));
            else if (x < half - 1 && y < half - 1 && d > half - 4) c.Set(x, y, Shade(kGemColour, 1.5f));
            else c.Set(x, y, kGemColour);
        }
    }
}

// A ball with a highlight; transparent outside the circle.
void DrawBouncer(Canvas c) {
    const float r = float(c.width()) / 2;
    for (int32_t y = 0; y < c.height(); ++y) {
        for (int32_t x = 0; x < c.width(); ++x) {
            const float dx = float(x) + 0.5f - r, dy = float(y) + 0.5f - r;
            const float d2 = dx * dx + dy * dy;
            if (d2 > r * r) c.Set(x, y, kTransparent);
            else if (d2 > (r - 1.5f) * (r - 1.5f)) c.Set(x, y, Shade(kBouncerColour, 0.6f));
            else if (dx < -2 && dy < -2 && d2 < (r - 3) * (r - 3) && d2 > (r - 5.5f) * (r - 5.5f)) c.Set(x, y, 0xFFFFFF);
            else c.Set(x, y, kBouncerColour);
        }
    }
}

// One floor tile: its flat colour with a lighter top and left edge and a
// darker bottom and right edge, so the grid of tiles shows.
void DrawFloorTile(Canvas c, uint32_t colour) {
    const int32_t w = c.width(), h = c.height();
    c.Fill(0, 0, w - 1, h - 1, colour);
    c.Fill(0, 0, w - 1, 0, Shade(colour, kTileEdgeLight));
    c.Fill(0, 0, 0, h - 1, Shade(colour, kTileEdgeLight));
    c.Fill(0, h - 1, w - 1, h - 1, Shade(colour, kTileEdgeDark));
    c.Fill(w - 1, 0, w - 1, h - 1, Shade(colour, kTileEdgeDark));
}

}  // namespace

ArtPage DrawArt() {
    ArtPage page;
    page.width = kPageWidth;
    page.height = kPageHeight;
    page.rgba.assign(size_t(kPageWidth) * kPageHeight * 4, 0);
    // One row, left to right, a pixel apart so sampling never bleeds.
    int32_t x = 0;
    for (int32_t s = 0; s < kSpriteCount; ++s) {
        page.sprites[s] = {x, 0, kSpriteSizes[s].width, kSpriteSizes[s].height};
        x += kSpriteSizes[s].width + 1;
    }
    // The tileset after the sprites: the empty tile stays transparent.
    page.floorTiles = {x, 0, kTile * kFloorTileCount, kTile};
    DrawPlayer(Canvas(page, page.sprites[sPlayer]));
    DrawWall(Canvas(page, page.sprites[sWall]));
    DrawBlock(Canvas(page, page.sprites[sBlock]));
    DrawGem(Canvas(page, page.sprites[sGem]));
    DrawBouncer(Canvas(page, page.sprites[sBouncer]));
    const ArtRect& tiles = page.floorTiles;
    DrawFloorTile(Canvas(page, {tiles.x + int32_t(kFloorTileLight) * kTile, tiles.y, kTile, kTile}), kFloorLight);
    DrawFloorTile(Canvas(page, {tiles.x + int32_t(kFloorTileDark) * kTile, tiles.y, kTile, kTile}), kFloorDark);
    return page;
}

}  // namespace demo
