// Tilemaps and single tiles drawn from their tileset's texture page.
//
// The batched way writes each tile's two triangles straight into reserved
// vertex memory, and is taken whenever the tileset's page is loaded and its
// entry is not trimmed: the tile's texture rectangle is then a fixed stride
// away from the first tile's. Otherwise each tile is a part draw of the
// page entry, which handles trimming and loads the page on demand.
#include <math.h>

#include "runner/gfx/Graphics.h"
#include "runner/gfx/Texture.h"
#include "runner/room/Background.h"
#include "runner/room/Room.h"
#include "runner/room/Room_Draw.h"
#include "runner/room/Tilemap.h"
#include "runner/sprite/Draw.h"

namespace {

// Vertices of one quad drawn as a triangle list.
constexpr int kQuadVertices = 6;
constexpr float kDegreesToRadians = 3.1415927f / 180.0f;

// EmitTile writes these straight into memory reserved with kVertexFormatTextured, so the order and
// size of the fields have to agree with that format.
struct TexturedVertex {
    float u, v;
    uint32_t colour;
    float x, y, z;
};

// Where the tiles of a tileset lie on its texture.
struct TileUV {
    GpuTexture* texture = nullptr;
    float uOffset = 0, vOffset = 0;  // top-left of tile 0
    float uSize = 0, vSize = 0;      // one tile
    float uStride = 0, vStride = 0;  // from one tile to the next
};

// The batched way's texture coordinates; false when the tiles must be drawn
// one by one (trimmed entry, page not loaded) or there is nothing to draw from.
bool BatchedUV(const CBackground* s, TileUV* out) {
    const TexturePageEntry* e = s->entry;
    if (e == nullptr || e->boundingWidth <= 0 || e->boundingHeight <= 0) return false;
    const bool trimmed = e->targetX != 0 || e->targetY != 0 || e->targetWidth != e->boundingWidth ||
                         e->targetHeight != e->boundingHeight;
    if (trimmed) return false;
    TextureSlot* slot = GR_Texture_Lookup(e->texturePage);
    if (slot == nullptr || slot->texture == nullptr) return false;
    // Scaling by the texel size turns page pixels into texture coordinates.
    const float tu = slot->texelWidth, tv = slot->texelHeight;
    // The page may hold the tileset at another size than its own; c and d convert tileset pixels
    // to page pixels. With a source width of 256 for a bounding width of 512, c is 0.5.
    const float c = float(e->sourceWidth) / float(e->boundingWidth);
    const float d = float(e->sourceHeight) / float(e->boundingHeight);
    out->texture = slot->texture;
    out->uOffset = float(e->sourceX) * tu + float(s->tileHSeparator) * tu * c;
    out->vOffset = float(e->sourceY) * tv + float(s->tileVSeparator) * tv * d;
    out->uSize = float(s->tileWidth) * tu * c;
    out->vSize = float(s->tileHeight) * tv * d;
    // Each tile has the separator on both sides, so neighbours are two separators plus one tile
    // apart. With tiles 32 wide, a separator of 2 and c at 0.5, tile 0 starts 1 page pixel into
    // the entry, is 16 wide, and tile 1 starts 18 further on.
    out->uStride = 2 * float(s->tileHSeparator) * tu * c + out->uSize;
    out->vStride = 2 * float(s->tileVSeparator) * tv * d + out->vSize;
    return true;
}

// The six vertices of a tile quad with the cell's mirror, flip and rotate.
void EmitTile(TexturedVertex* v, const TileUV& uv, const CBackground* s, uint32_t tile, uint32_t cell, float x0,
              float y0, float z, const uint32_t* colours) {
    // Tiles are numbered row by row: with 8 columns, tile 19 is column 3, row 2. The division
    // relies on TilesetUsable having refused a column count of 0.
    const int32_t column = int32_t(tile % uint32_t(s->tileColumns));
    const int32_t row = int32_t(tile / uint32_t(s->tileColumns));
    float l = float(column) * uv.uStride + uv.uOffset, r = l + uv.uSize;
    float t = float(row) * uv.vStride + uv.vOffset, b = t + uv.vSize;
    // Mirror and flip swap texture edges and leave the corner positions alone, so the triangles
    // keep their winding.
    if ((cell & kTileMirror) != 0) std::swap(l, r);
    if ((cell & kTileFlip) != 0) std::swap(t, b);
    const float x1 = x0 + float(s->tileWidth), y1 = y0 + float(s->tileHeight);
    // Corner texture coordinates: top-left, top-right, bottom-left, bottom-right.
    float cu[4] = {l, r, l, r}, cv[4] = {t, t, b, b};
    // A quarter turn clockwise: the top-left corner takes the tile's bottom-left and the top-right
    // takes its top-left. It works on the edges already swapped above, so mirror and flip act in
    // the tile's own axes before the turn.
    if ((cell & kTileRotate) != 0) {
        const float ru[4] = {l, l, r, r}, rv[4] = {b, t, b, t};
        for (int i = 0; i < 4; ++i) {
            cu[i] = ru[i];
            cv[i] = rv[i];
        }
    }
    // The colours run around the quad while cu and cv run row by row, hence colour 3 at the
    // bottom-left and colour 2 at the bottom-right.
    const TexturedVertex tl{cu[0], cv[0], colours[0], x0, y0, z};
    const TexturedVertex tr{cu[1], cv[1], colours[1], x1, y0, z};
    const TexturedVertex bl{cu[2], cv[2], colours[3], x0, y1, z};
    const TexturedVertex br{cu[3], cv[3], colours[2], x1, y1, z};
    v[0] = tl;
    v[1] = tr;
    v[2] = bl;
    v[3] = bl;
    v[4] = tr;
    v[5] = br;
}

// The per-tile way: one part draw of the entry for the tile.
void DrawTilePart(const CBackground* s, uint32_t tile, uint32_t cell, float x, float y, uint32_t colour, float alpha) {
    const TexturePageEntry* e = s->entry;
    if (e == nullptr) return;
    float c = 1, d = 1;
    TextureSlot* slot = GR_Texture_Lookup(e->texturePage);
    if (slot != nullptr && slot->texture != nullptr && e->boundingWidth > 0 && e->boundingHeight > 0) {
        c = float(e->sourceWidth) / float(e->boundingWidth);
        d = float(e->sourceHeight) / float(e->boundingHeight);
    }
    const int32_t column = int32_t(tile % uint32_t(s->tileColumns));
    const int32_t row = int32_t(tile / uint32_t(s->tileColumns));
    const float sx = (cell & kTileMirror) != 0 ? -1.0f : 1.0f;
    const float sy = (cell & kTileFlip) != 0 ? -1.0f : 1.0f;
    const float hw = float(s->tileWidth) / 2, hh = float(s->tileHeight) / 2;
    // The part is scaled and turned about its own top-left corner, so the offset moves the result
    // back over the cell. A mirrored tile 32 wide extends leftwards and starts at x + 32; a turned
    // one without flip starts at x plus the tile height.
    float ox = hw - sx * hw, oy = hh - sy * hh, angle = 0;
    if ((cell & kTileRotate) != 0) {
        ox = hh + sy * hh;
        oy = hw - sx * hw;
        angle = -90;
    }
    // Same layout as in BatchedUV, in page pixels from the entry's corner: column 3 with tiles 32
    // wide, a separator of 2 and c at 1 starts at 3 * 36 + 2 = 110.
    const float left = float(column) * (2 * float(s->tileHSeparator) * c + float(s->tileWidth) * c) +
                       float(s->tileHSeparator) * c;
    const float top = float(row) * (2 * float(s->tileVSeparator) * d + float(s->tileHeight) * d) +
                      float(s->tileVSeparator) * d;
    // The part is measured in page pixels, so dividing the scale by c and d brings it back to tile
    // size: 16 page pixels at c = 0.5 are drawn at scale 2, which is 32.
    GR_TPE_DrawPart(e, left, top, float(s->tileWidth) * c, float(s->tileHeight) * d, x + ox, y + oy, sx / c, sy / d,
                    angle * kDegreesToRadians, colour, alpha);
}

// Whether a tileset can place tiles at all.
bool TilesetUsable(const CBackground* s) {
    // Both public draws check this first, because the sizes, the column count and the frame count
    // are used as divisors later on.
    return s != nullptr && s->entry != nullptr && s->tileWidth > 0 && s->tileHeight > 0 && s->tileColumns > 0 &&
           s->framesPerTile > 0;
}

}  // namespace

void Draw_TilemapElement(const DrawRegion& region, CLayer* layer, CLayerElement* e, float x, float y, float z) {
    const CBackground* s = Background_Get(e->tilemap.tileset);
    if (!TilesetUsable(s) || e->tilemap.cells == nullptr) return;
    // With a layer, the position comes from the layer and the element and the depth from the
    // current draw depth; the x, y and z passed in count only without one.
    if (layer != nullptr) {
        x = layer->xOffset + e->tilemap.x;
        y = layer->yOffset + e->tilemap.y;
        z = GR_GetDrawDepth();
    }
    // A cell bit survives only if both masks keep it. This covers the mirror, flip and rotate bits
    // as well as the index, and an index masked to 0 counts as an empty cell.
    const uint32_t mask = uint32_t(e->tilemap.mask) & Tilemap_GetGlobalMask();
    const int32_t width = e->tilemap.width, height = e->tilemap.height;
    const int64_t frame = int64_t(e->tilemap.animationFrame);
    TileUV uv;
    // This path walks the whole map; the visible range below is worked out for the batched path
    // alone.
    if (!BatchedUV(s, &uv)) {
        if (height < 1) return;
        for (int32_t row = 0; row < height; ++row) {
            for (int32_t column = 0; column < width; ++column) {
                const uint32_t cell = e->tilemap.cells[size_t(row) * size_t(width) + size_t(column)] & mask;
                const uint32_t index = cell & kTileIndexMask;
                if (index == 0) continue;
                const uint32_t t = s->FrameTile(index, frame);
                if (t == 0) continue;
                DrawTilePart(s, t, cell, float(column * s->tileWidth) + x, float(row * s->tileHeight) + y, 0xFFFFFF,
                             1.0f);
            }
        }
        return;
    }
    int32_t firstColumn = 0, lastColumn = width, firstRow = 0, lastRow = height;
    if (GR_GetSpriteCull()) {
        const int32_t xi = int32_t(x), yi = int32_t(y);
        // The last column and row are exclusive. With the map at 0, tiles 32 wide and a region
        // from 100 to 420, the first column is 3 and the last 14, so column 13, covering 416 to
        // 448, is still drawn.
        firstColumn = int32_t((region.x0 - float(xi)) / float(s->tileWidth));
        lastColumn = int32_t((region.x1 - float(xi) + float(s->tileWidth)) / float(s->tileWidth));
        firstRow = int32_t((region.y0 - float(yi)) / float(s->tileHeight));
        lastRow = int32_t((region.y1 - float(yi) + float(s->tileHeight)) / float(s->tileHeight));
        // The clamps keep the loops inside the cell array. A map wholly outside the region ends up
        // with an empty range and leaves at the check below.
        if (firstColumn < 0) firstColumn = 0;
        if (firstRow < 0) firstRow = 0;
        if (lastColumn > width) lastColumn = width;
        if (lastRow > height) lastRow = height;
    }
    if (firstRow >= lastRow || firstColumn >= lastColumn) return;
    const uint32_t* quadColours = Draw_GetQuadColours(0xFFFFFF, 1.0f);
    const uint32_t colours[4] = {quadColours[0], quadColours[1], quadColours[2], quadColours[3]};
    // Rounded down to whole quads, so a tile's six vertices never straddle two reservations.
    const int32_t maxQuads = VertexBuilder_MaxVertices() / kQuadVertices;
    // Cells still to visit, empty ones included: the upper bound for the quads still needed. The
    // loop header lowers it on skipped cells too.
    int64_t remaining = int64_t(lastRow - firstRow) * int64_t(lastColumn - firstColumn);
    TexturedVertex* v = nullptr;
    int32_t left = 0;  // quads still free in the current reservation
    for (int32_t row = firstRow; row < lastRow; ++row) {
        for (int32_t column = firstColumn; column < lastColumn; ++column, --remaining) {
            const uint32_t cell = e->tilemap.cells[size_t(row) * size_t(width) + size_t(column)] & mask;
            const uint32_t index = cell & kTileIndexMask;
            if (index == 0) continue;
            const uint32_t t = s->FrameTile(index, frame);
            if (t == 0) continue;
            // Memory is reserved only when a tile needs it, so an area of empty cells reserves
            // nothing. For 1200 cells and a limit of 1000 quads, the first tile of a full map
            // reserves 1000 and the 1001st reserves the remaining 200.
            if (left == 0) {
                const int32_t n = int32_t(remaining < maxQuads ? remaining : maxQuads);
                v = static_cast<TexturedVertex*>(
                    VertexBuilder_Alloc(PR_TRIANGLELIST, uv.texture, kVertexFormatTextured, n * kQuadVertices));
                // Earlier reservations are completely filled at this point, so there is nothing to
                // give back.
                if (v == nullptr) return;
                left = n;
            }
            EmitTile(v, uv, s, t, cell, float(column * s->tileWidth) + x, float(row * s->tileHeight) + y, z, colours);
            v += kQuadVertices;
            --left;
        }
    }
    // Skipped cells leave the end of the last reservation unwritten; it is given back so that no
    // stale vertices are drawn. With 1200 quads reserved and 900 written, 1800 vertices go back.
    if (left > 0) VertexBuilder_Unreserve(left * kQuadVertices);
}

void Draw_Tile(CBackground* s, uint32_t cell, int32_t frame, float x, float y, float z) {
    if (!TilesetUsable(s)) return;
    // The remainder takes the sign of the frame, so a negative one is shifted up: with 4 frames
    // per tile, frame -1 becomes 3 and frame 5 becomes 1.
    frame %= s->framesPerTile;
    if (frame < 0) frame += s->framesPerTile;
    cell &= Tilemap_GetGlobalMask();
    const uint32_t index = cell & kTileIndexMask;
    if (index == 0) return;
    const uint32_t t = s->FrameTile(index, frame);
    if (t == 0) return;
    TileUV uv;
    // Unlike a tilemap, a single tile takes the current draw colour and alpha on both paths. The
    // depth z reaches only the batched quad.
    if (!BatchedUV(s, &uv)) {
        DrawTilePart(s, t, cell, x, y, Draw_GetColour(), Draw_GetAlpha());
        return;
    }
    const uint32_t* quadColours = Draw_GetQuadColours(Draw_GetColour(), Draw_GetAlpha());
    const uint32_t colours[4] = {quadColours[0], quadColours[1], quadColours[2], quadColours[3]};
    auto* v = static_cast<TexturedVertex*>(
        VertexBuilder_Alloc(PR_TRIANGLELIST, uv.texture, kVertexFormatTextured, kQuadVertices));
    if (v != nullptr) EmitTile(v, uv, s, t, cell, x, y, z, colours);
}
