/*
 * Tests points, rectangles, ellipses, lines and placed instances against the solid cells of a
 * tilemap. Each test has Prepare fetch the map through the registered lookup, narrows the shape to
 * a range of cells and skips cells that show tile 0. What remains is decided by the cell's box or,
 * for precise tilesets, by mapping the cell onto the tileset image and reading its mask. The
 * lookup must be set first, since without it each test answers false. The cell masks and the
 * lookup are the state shared between calls, and a hit adds the tilemap's id once to the optional
 * vector.
 */
#include "runner/object/Collision_Tilemap.h"

#include <math.h>
#include <string.h>

#include <algorithm>

#include "runner/code/Code_Error.h"
#include "runner/object/Instance.h"
#include "runner/object/Instance_BBox.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/SpriteMask.h"
#include "runner/sprite/TileMask.h"

// Combined with the map's own mask on each cell word read. The default clears bit 31, so the
// quarter-turn count taken from bits 30-31 is then 0 or 1.
uint32_t g_TileGlobalMask = 0x7FFFFFFFu;

namespace {

// Bits 0-18 of a cell word: the tile index (0 empty).
constexpr uint32_t kTileIndexMask = 0x7FFFF;
// Bits 28-30: mirror, flip, and the low bit of the quarter-turn count
// (bits 30-31).
constexpr uint32_t kTileMirror = 1u << 28;
constexpr uint32_t kTileFlip = 1u << 29;
constexpr uint32_t kTileTransformBits = 7u << 28;

// Null until Tilemap_SetLookup is called, and a plain pointer shared by all tests.
TilemapLookup g_lookup = nullptr;

// Everything one test needs, filled by Prepare and dropped when the test returns. The pointers are
// borrowed; nothing here frees them.
struct Prepared {
    TilemapView view;
    SpriteMaskInfo image;
    // The image's sprite-table record and its frame-0 mask; both null for a
    // sprite only the mask table knows, whose tiles count as solid pixels.
    const CSprite* tileset = nullptr;
    // Frame 0 is enough because tile animation picks another tile within the same image, not
    // another frame of the sprite.
    const uint8_t* mask = nullptr;
};

// The common preparation: false when there is nothing to test against;
// a missing tileset is reported under the test's name.
bool Prepare(int32_t tilemap, const char* missingTileset, Prepared* p) {
    if (g_lookup == nullptr) return false;
    const TilemapLookupResult r = g_lookup(tilemap, &p->view);
    if (r == TilemapLookupResult::NoTileset) {
        Error_ReportRuntime("%s", missingTileset);
        return false;
    }
    if (r != TilemapLookupResult::Found || p->view.cells == nullptr) return false;
    // Later code divides by both sizes, so a map without a positive tile size has to stop here.
    if (p->view.tileWidth <= 0 || p->view.tileHeight <= 0) return false;
    if (!SpriteMask_Get(p->view.imageSprite, &p->image) || p->image.maskCount <= 0) return false;
    p->tileset = Sprite_Get(p->view.imageSprite);
    if (p->tileset != nullptr) p->mask = p->tileset->GetMaskData(0);
    return true;
}

// A cell as the tests see it: its room rectangle, its word after the masks
// and the tile its tileset shows for it now.
struct Cell {
    float left, top, right, bottom;
    uint32_t word;
    int32_t shown;
};

// The shown tile of a cell, 0 when it shows nothing.
int32_t ShownTile(const TilemapView& v, int32_t column, int32_t row, uint32_t* wordOut) {
    // Cells are stored row by row. Column and row are not checked here: RangeOf and the point test
    // must keep them inside the map.
    const uint32_t word = v.cells[row * v.width + column] & v.mask & g_TileGlobalMask;
    *wordOut = word;
    const int64_t index = word & kTileIndexMask;
    if (index == 0) return 0;
    // The frame table holds framesPerTile entries per tile: with 4 frames, tile 5 at animation
    // frame 2 reads slot 22. The 64-bit product can't overflow, and a slot outside the table
    // counts as showing nothing.
    const int64_t slot = index * v.framesPerTile + static_cast<int64_t>(v.animationFrame);
    if (slot < 0 || slot >= v.frameTableCount) return 0;
    // The table lies in the package, where a word need not be aligned.
    int32_t shown;
    memcpy(&shown, reinterpret_cast<const uint8_t*>(v.frameTable) + slot * int64_t(sizeof shown), sizeof shown);
    return shown;
}

// The cell's corners in the room and the shown tile's corners in the
// tileset image (tiles row by row across the image), the image corners
// exchanged by the mirror and flip bits and turned by the quarter turns.
TileQuads BuildQuads(const Prepared& p, const Cell& c) {
    const int32_t tw = p.view.tileWidth, th = p.view.tileHeight;
    // The lower limit of 1 avoids a division by zero when the image is narrower than one tile.
    const int32_t perRow = std::max(1, p.image.width / tw);
    // In a 128-pixel-wide image of 32 by 32 tiles there are 4 per row, so tile 6 lies in column 2,
    // row 1, with its corner at (64, 32).
    const float l = float((c.shown % perRow) * tw), t = float((c.shown / perRow) * th);
    TileQuads q = {{c.left, c.right, c.right, c.left},
                   {c.top, c.top, c.bottom, c.bottom},
                   {l, l + float(tw), l + float(tw), l},
                   {t, t, t + float(th), t + float(th)}};
    auto swapCorners = [&q](int a, int b) {
        std::swap(q.u[a], q.u[b]);
        std::swap(q.v[a], q.v[b]);
    };
    if ((c.word & kTileMirror) != 0) swapCorners(0, 1), swapCorners(3, 2);
    if ((c.word & kTileFlip) != 0) swapCorners(0, 3), swapCorners(1, 2);
    if ((c.word & kTileTransformBits) != 0) {
        const int turns = int(c.word >> 30);
        // The turn is applied after mirror and flip, and needs the copy because it overwrites the
        // corners it reads. With one turn the top-right cell corner takes the image's top-left, a
        // clockwise turn; adding 4 keeps the index from going negative.
        const TileQuads old = q;
        for (int i = 0; i < 4; ++i) {
            q.u[i] = old.u[(i - turns + 4) % 4];
            q.v[i] = old.v[(i - turns + 4) % 4];
        }
    }
    return q;
}

struct CellRange {
    int32_t firstColumn, firstRow;
    // The upper ends stay floats on purpose. A shape ending half a tile left of the map gives
    // -0.5, and the loop from column 0 then runs zero times; truncated to an integer it would
    // become 0 and wrongly include the first column.
    float lastColumn, lastRow;
};

// With the origin at 0 and 32-pixel tiles, x from 40 to 100 gives 1.25 and 3.125, hence columns 1
// to 3. The clamping at both ends is what keeps ShownTile inside the cell array.
CellRange RangeOf(const TilemapView& v, float minX, float minY, float maxX, float maxY) {
    const float c0 = (minX - v.originX) / float(v.tileWidth);
    const float c1 = (maxX - v.originX) / float(v.tileWidth);
    const float r0 = (minY - v.originY) / float(v.tileHeight);
    const float r1 = (maxY - v.originY) / float(v.tileHeight);
    return {static_cast<int32_t>(std::max(c0, 0.0f)), static_cast<int32_t>(std::max(r0, 0.0f)),
            std::min(c1, float(v.width - 1)), std::min(r1, float(v.height - 1))};
}

// Calls hit(cell) for every solid cell of the range until it answers true.
template <typename Hit>
bool AnyCell(const TilemapView& v, const CellRange& range, Hit hit) {
    for (int32_t c = range.firstColumn; float(c) <= range.lastColumn; ++c) {
        for (int32_t r = range.firstRow; float(r) <= range.lastRow; ++r) {
            Cell cell;
            cell.shown = ShownTile(v, c, r, &cell.word);
            if (cell.shown == 0) continue;
            cell.left = v.originX + float(c * v.tileWidth);
            cell.top = v.originY + float(r * v.tileHeight);
            cell.right = cell.left + float(v.tileWidth);
            cell.bottom = cell.top + float(v.tileHeight);
            if (hit(cell)) return true;
        }
    }
    return false;
}

// A cell owns its left and top edges but not its right and bottom ones. For a cell from 32 to 64,
// a box ending at 32 overlaps and a box starting at 64 does not, so neighbours don't both claim an
// edge.
bool CellOverlaps(float left, float top, float right, float bottom, float minX, float minY, float maxX, float maxY) {
    return right > minX && left <= maxX && bottom > minY && top <= maxY;
}

// The cell's corner quad: top-left, top-right, bottom-right, bottom-left.
struct CellQuad {
    float corners[8];
    explicit CellQuad(const Cell& c) : corners{c.left, c.top, c.right, c.top, c.right, c.bottom, c.left, c.bottom} {}
};

// Returning true lets callers write "found && Hit(...)", which records the tilemap only after a
// hit.
bool Hit(int32_t tilemap, std::vector<int32_t>* hits) {
    if (hits != nullptr) hits->push_back(tilemap);
    return true;
}

}  // namespace

void Tilemap_SetLookup(TilemapLookup lookup) { g_lookup = lookup; }

bool Tilemap_PointPlace(float x, float y, int32_t tilemap, std::vector<int32_t>* hits) {
    Prepared p;
    if (!Prepare(tilemap, "Tilemap_PointPlace() - could not find tileset for this map", &p)) return false;
    const TilemapView& v = p.view;
    const float c = (x - v.originX) / float(v.tileWidth);
    const float r = (y - v.originY) / float(v.tileHeight);
    // Must come before the integer casts, which would turn -0.5 into column 0.
    if (c < 0 || r < 0 || c >= float(v.width) || r >= float(v.height)) return false;
    Cell cell;
    cell.shown = ShownTile(v, int32_t(c), int32_t(r), &cell.word);
    if (cell.shown == 0) return false;
    if (p.image.collisionKind == kSpriteCollidePrecise && p.mask != nullptr) {
        // The point's image pixel through the tile's quad, kept inside the
        // shown tile's rectangle of the image.
        cell.left = v.originX + float(int32_t(c) * v.tileWidth);
        cell.top = v.originY + float(int32_t(r) * v.tileHeight);
        cell.right = cell.left + float(v.tileWidth);
        cell.bottom = cell.top + float(v.tileHeight);
        const TileQuads q = BuildQuads(p, cell);
        const float u = (x - cell.left) / float(v.tileWidth), w = (y - cell.top) / float(v.tileHeight);
        // Starts at the cell's first corner and walks along its two edges, so mirror, flip and
        // turns need no cases of their own. For image columns 64 to 96, a point 10.2 pixels into a
        // 32-pixel cell reads 74.2, or 85.8 when mirrored.
        const float ix = q.u[0] + (q.u[1] - q.u[0]) * u + (q.u[3] - q.u[0]) * w;
        const float iy = q.v[0] + (q.v[1] - q.v[0]) * u + (q.v[3] - q.v[0]) * w;
        const float l = std::min({q.u[0], q.u[1], q.u[2], q.u[3]}), t = std::min({q.v[0], q.v[1], q.v[2], q.v[3]});
        // Rounding can reach the neighbouring tile: 95.7 becomes 96 and is brought back to 95.
        const int32_t px = std::clamp(int32_t(nearbyintf(ix)), int32_t(l), int32_t(l) + v.tileWidth - 1);
        const int32_t py = std::clamp(int32_t(nearbyintf(iy)), int32_t(t), int32_t(t) + v.tileHeight - 1);
        if (!p.tileset->TestMaskPixel(px, py, p.mask)) return false;
    }
    return Hit(tilemap, hits);
}

bool Tilemap_CollisionRect(float x1, float y1, float x2, float y2, int32_t tilemap, std::vector<int32_t>* hits,
                           bool precise) {
    Prepared p;
    if (!Prepare(tilemap, "Tilemap_CollisionRect() - could not find tileset for this map", &p)) return false;
    const float minX = std::min(x1, x2), maxX = std::max(x1, x2), minY = std::min(y1, y2), maxY = std::max(y1, y2);
    const bool maskTest = precise && p.image.collisionKind == kSpriteCollidePrecise;
    const bool found = AnyCell(p.view, RangeOf(p.view, minX, minY, maxX, maxY), [&](const Cell& c) {
        // Without the mask test, lying in the range already means the rectangle meets the cell.
        if (!maskTest) return true;
        if (!CellOverlaps(c.left, c.top, c.right, c.bottom, minX, minY, maxX, maxY)) return false;
        return Tile_MaskHitsRect(p.tileset, p.mask, BuildQuads(p, c), minX, minY, maxX, maxY);
    });
    return found && Hit(tilemap, hits);
}

bool Tilemap_CollisionEllipse(float x1, float y1, float x2, float y2, int32_t tilemap, std::vector<int32_t>* hits,
                              bool precise) {
    Prepared p;
    if (!Prepare(tilemap, "Tilemap_CollisionRect() - could not find tileset for this map", &p)) return false;
    const float minX = std::min(x1, x2), maxX = std::max(x1, x2), minY = std::min(y1, y2), maxY = std::max(y1, y2);
    const bool maskTest = precise && p.image.collisionKind == kSpriteCollidePrecise;
    const bool found = AnyCell(p.view, RangeOf(p.view, minX, minY, maxX, maxY), [&](const Cell& c) {
        // The range covers the ellipse's whole bounding box, so cells near its corners may lie
        // outside the curve and need this test even without masks.
        if (!maskTest) return Mask_EllipseHitsBox(CellQuad(c).corners, minX, minY, maxX, maxY);
        if (!CellOverlaps(c.left, c.top, c.right, c.bottom, minX, minY, maxX, maxY)) return false;
        return Tile_MaskHitsEllipse(p.tileset, p.mask, BuildQuads(p, c), minX, minY, maxX, maxY);
    });
    return found && Hit(tilemap, hits);
}

bool Tilemap_CollisionLine(float x1, float y1, float x2, float y2, int32_t tilemap, std::vector<int32_t>* hits,
                           bool precise) {
    Prepared p;
    if (!Prepare(tilemap, "Tilemap_CollisionLine() - could not find tileset for this map", &p)) return false;
    // Both ends are exchanged together, keeping the line the same while making x1 the smaller x,
    // as the range and the clipping below rely on.
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const float minY = std::min(y1, y2), maxY = std::max(y1, y2);
    const bool maskTest = precise && p.image.collisionKind == kSpriteCollidePrecise;
    const bool found = AnyCell(p.view, RangeOf(p.view, x1, minY, x2, maxY), [&](const Cell& c) {
        if (!maskTest) return Mask_LineHitsBox(CellQuad(c).corners, x1, y1, x2, y2);
        if (!CellOverlaps(c.left, c.top, c.right, c.bottom, x1, minY, x2, maxY)) return false;
        float ay = y1, by = y2, ax = x1, bx = x2;
        // Clips the line to the cell's columns; a vertical line is skipped as its slope would
        // divide by zero. For (0, 0) to (100, 50) and a cell from 32 to 64, the clipped ends have
        // y 16 and 32.
        if (x1 != x2) {
            if (ax < c.left) {
                ay = y1 + (c.left - x1) * (y2 - y1) / (x2 - x1);
                ax = c.left;
            }
            if (bx > c.right) {
                by = y1 + (c.right - x1) * (y2 - y1) / (x2 - x1);
                bx = c.right;
            }
        }
        // With both clipped ends above the cell, or both at or below its bottom, the line passes
        // it by and the mask need not be read.
        if ((ay < c.top && by < c.top) || (ay >= c.bottom && by >= c.bottom)) return false;
        return Tile_MaskHitsLine(p.tileset, p.mask, BuildQuads(p, c), ax, ay, bx, by);
    });
    return found && Hit(tilemap, hits);
}

bool Tilemap_InstancePlace(CInstance* inst, float x, float y, int32_t tilemap, std::vector<int32_t>* hits,
                           bool precise) {
    Prepared p;
    if (!Prepare(tilemap, "Tilemap_InstancePlace() - could not find tileset for this map", &p)) return false;
    SpriteMaskInfo own;
    if (!Instance_CollisionSprite(inst, &own) || own.maskCount <= 0) return false;
    // The refresh comes before the save, so the box put back at the end is the refreshed one.
    inst->RefreshBoundingBox(true);
    const float savedX = inst->x, savedY = inst->y;
    const float box[4] = {inst->bboxLeft, inst->bboxTop, inst->bboxRight, inst->bboxBottom};
    const uint32_t boxFlags = inst->instanceFlags & (kInstBoxDirty | kInstPrecise);
    // From here the instance really stands at the tested place until the restore below. Any return
    // added in between would leave it moved.
    inst->x = x;
    inst->y = y;
    inst->ComputeBoundingBox(false);
    const TilemapView& v = p.view;
    const float l = std::max(inst->bboxLeft, v.originX);
    const float t = std::max(inst->bboxTop, v.originY);
    const float r = std::min(inst->bboxRight, v.originX + float(v.tileWidth * v.width));
    const float b = std::min(inst->bboxBottom, v.originY + float(v.tileHeight * v.height));
    const bool maskTest =
        precise && (p.image.collisionKind == kSpriteCollidePrecise || own.collisionKind == kSpriteCollidePrecise);
    // The instance's own mask as the tile tests read it; a sprite only the
    // mask table knows has none, and its box stands for it.
    const CSprite* sprite = Sprite_Get(inst->maskIndex >= 0 ? inst->maskIndex : inst->spriteIndex);
    // The tile tests sample pixel centres below the box's right and bottom
    // edges; the integer mode's box counts those edges as inside, so its
    // last column and row are handed over as well.
    const float edge = Collision_LegacyMode() ? 1.0f : 0.0f;
    const float placedBox[4] = {inst->bboxLeft, inst->bboxTop, inst->bboxRight + edge, inst->bboxBottom + edge};
    bool found = false;
    if (l <= r && t <= b) {
        found = AnyCell(v, RangeOf(v, l, t, r, b), [&](const Cell& c) {
            if (maskTest) {
                if (sprite == nullptr) return CellOverlaps(c.left, c.top, c.right, c.bottom, l, t, r, b);
                return Tile_MaskHitsInstance(sprite, int32_t(inst->GetImageIndex()), placedBox, x, y,
                                             inst->imageXScale, inst->imageYScale, inst->imageAngle,
                                             BuildQuads(p, c), p.mask, p.tileset);
            }
            // Compares rounded pixel edges, so slight contact doesn't count. Against a cell
            // starting at 32, a box ending at 32.3 rounds to 32 on both sides and misses, while
            // one ending at 32.6 gives 33 and hits.
            return floor(std::max(l, c.left) + 0.49999) != floor(std::min(r, c.right) + 0.5) &&
                   floor(std::max(t, c.top) + 0.49999) != floor(std::min(b, c.bottom) + 0.5);
        });
    }
    inst->x = savedX;
    inst->y = savedY;
    inst->bboxLeft = box[0];
    inst->bboxTop = box[1];
    inst->bboxRight = box[2];
    inst->bboxBottom = box[3];
    // Puts back just the two box flags and keeps the other bits as they are now.
    inst->instanceFlags = (inst->instanceFlags & ~(kInstBoxDirty | kInstPrecise)) | boxFlags;
    return found && Hit(tilemap, hits);
}

bool Tilemap_Position(int32_t tilemap, float* x, float* y) {
    TilemapView v;
    // Only a missing tilemap fails: a map without a tileset still has a position. On failure x and
    // y are left unwritten.
    if (g_lookup == nullptr || g_lookup(tilemap, &v) == TilemapLookupResult::NoTilemap) return false;
    *x = v.elementX;
    *y = v.elementY;
    return true;
}
