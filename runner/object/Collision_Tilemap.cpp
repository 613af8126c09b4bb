#include "runner/object/Collision_Tilemap.h"

#include <math.h>

#include <algorithm>

#include "runner/code/Code_Error.h"
#include "runner/object/Instance.h"
#include "runner/object/Instance_BBox.h"
#include "runner/sprite/SpriteMask.h"

uint32_t g_TileGlobalMask = 0x7FFFFFFFu;

namespace {

// Bits 0-18 of a cell word: the tile index (0 empty).
constexpr uint32_t kTileIndexMask = 0x7FFFF;

TilemapLookup g_lookup = nullptr;

struct Prepared {
    TilemapView view;
    SpriteMaskInfo image;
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
    if (p->view.tileWidth <= 0 || p->view.tileHeight <= 0) return false;
    return SpriteMask_Get(p->view.imageSprite, &p->image) && p->image.maskCount > 0;
}

bool Solid(const TilemapView& v, int32_t column, int32_t row) {
    const uint32_t word = v.cells[row * v.width + column] & v.mask & g_TileGlobalMask;
    const int64_t index = word & kTileIndexMask;
    if (index == 0) return false;
    const int64_t slot = index * v.framesPerTile + static_cast<int64_t>(v.animationFrame);
    return slot >= 0 && slot < v.frameTableCount && v.frameTable[slot] != 0;
}

struct CellRange {
    int32_t firstColumn, firstRow;
    float lastColumn, lastRow;
};

CellRange RangeOf(const TilemapView& v, float minX, float minY, float maxX, float maxY) {
    const float c0 = (minX - v.originX) / float(v.tileWidth);
    const float c1 = (maxX - v.originX) / float(v.tileWidth);
    const float r0 = (minY - v.originY) / float(v.tileHeight);
    const float r1 = (maxY - v.originY) / float(v.tileHeight);
    return {static_cast<int32_t>(std::max(c0, 0.0f)), static_cast<int32_t>(std::max(r0, 0.0f)),
            std::min(c1, float(v.width - 1)), std::min(r1, float(v.height - 1))};
}

// Calls hit(column, row, left, top, right, bottom) for every solid cell of
// the range until it answers true.
template <typename Hit>
bool AnyCell(const TilemapView& v, const CellRange& range, Hit hit) {
    for (int32_t c = range.firstColumn; float(c) <= range.lastColumn; ++c) {
        for (int32_t r = range.firstRow; float(r) <= range.lastRow; ++r) {
            if (!Solid(v, c, r)) continue;
            const float left = v.originX + float(c * v.tileWidth);
            const float top = v.originY + float(r * v.tileHeight);
            if (hit(left, top, left + float(v.tileWidth), top + float(v.tileHeight))) return true;
        }
    }
    return false;
}

bool CellOverlaps(float left, float top, float right, float bottom, float minX, float minY, float maxX, float maxY) {
    return right > minX && left <= maxX && bottom > minY && top <= maxY;
}

// A pixel centre of the overlap of the ellipse's rectangle and the cell lies
// in the ellipse inscribed in (x1, y1, x2, y2).
bool EllipseInRect(float left, float top, float right, float bottom, float x1, float y1, float x2, float y2) {
    const double cx = (double(x1) + x2) / 2;
    const double cy = (double(y1) + y2) / 2;
    const double rx = (double(x2) - x1) / 2;
    const double ry = (double(y2) - y1) / 2;
    if (rx <= 0 || ry <= 0) return false;
    for (double px = floor(std::max(x1, left)) + 0.5; px < ceil(std::min(x2, right)); px += 1.0) {
        for (double py = floor(std::max(y1, top)) + 0.5; py < ceil(std::min(y2, bottom)); py += 1.0) {
            const double dx = (px - cx) / rx;
            const double dy = (py - cy) / ry;
            if (dx * dx + dy * dy <= 1.0) return true;
        }
    }
    return false;
}

bool PointInCell(double px, double py, float left, float top, float right, float bottom) {
    return px >= left && px < right && py >= top && py < bottom;
}

// Steps one pixel at a time along the line's longer axis over the part within
// the cell's span on that axis.
bool LineInRect(float left, float top, float right, float bottom, float x1, float y1, float x2, float y2) {
    const double dx = double(x2) - x1;
    const double dy = double(y2) - y1;
    if (dx == 0 && dy == 0) return PointInCell(x1, y1, left, top, right, bottom);
    if (fabs(dx) >= fabs(dy)) {
        const double from = std::max(std::min(x1, x2), left);
        const double to = std::min(std::max(x1, x2), right);
        for (double x = from; x <= to; x += 1.0) {
            const double y = y1 + (x - x1) * dy / dx;
            if (y >= top && y <= bottom) return true;
        }
        return false;
    }
    const double from = std::max(std::min(y1, y2), top);
    const double to = std::min(std::max(y1, y2), bottom);
    for (double y = from; y <= to; y += 1.0) {
        const double x = x1 + (y - y1) * dx / dy;
        if (x >= left && x <= right) return true;
    }
    return false;
}

bool Hit(int32_t tilemap, std::vector<int32_t>* hits) {
    if (hits != nullptr) hits->push_back(tilemap);
    return true;
}

}  // namespace

void Tilemap_SetLookup(TilemapLookup lookup) { g_lookup = lookup; }

bool Tilemap_PointPlace(float x, float y, int32_t tilemap, std::vector<int32_t>* hits) {
    Prepared p;
    if (!Prepare(tilemap, "Tilemap_PointPlace() - could not find tileset for this map", &p)) return false;
    const float c = (x - p.view.originX) / float(p.view.tileWidth);
    const float r = (y - p.view.originY) / float(p.view.tileHeight);
    if (c < 0 || r < 0 || c >= float(p.view.width) || r >= float(p.view.height)) return false;
    // A precise tileset asks its mask pixel, which counts as set without masks.
    if (!Solid(p.view, int32_t(c), int32_t(r))) return false;
    return Hit(tilemap, hits);
}

bool Tilemap_CollisionRect(float x1, float y1, float x2, float y2, int32_t tilemap, std::vector<int32_t>* hits,
                           bool precise) {
    Prepared p;
    if (!Prepare(tilemap, "Tilemap_CollisionRect() - could not find tileset for this map", &p)) return false;
    const float minX = std::min(x1, x2), maxX = std::max(x1, x2), minY = std::min(y1, y2), maxY = std::max(y1, y2);
    const bool maskTest = precise && p.image.collisionKind == kSpriteCollidePrecise;
    const bool found = AnyCell(p.view, RangeOf(p.view, minX, minY, maxX, maxY), [&](float l, float t, float r, float b) {
        return !maskTest || CellOverlaps(l, t, r, b, minX, minY, maxX, maxY);
    });
    return found && Hit(tilemap, hits);
}

bool Tilemap_CollisionEllipse(float x1, float y1, float x2, float y2, int32_t tilemap, std::vector<int32_t>* hits,
                              bool precise) {
    Prepared p;
    if (!Prepare(tilemap, "Tilemap_CollisionRect() - could not find tileset for this map", &p)) return false;
    const float minX = std::min(x1, x2), maxX = std::max(x1, x2), minY = std::min(y1, y2), maxY = std::max(y1, y2);
    const bool maskTest = precise && p.image.collisionKind == kSpriteCollidePrecise;
    const bool found = AnyCell(p.view, RangeOf(p.view, minX, minY, maxX, maxY), [&](float l, float t, float r, float b) {
        if (maskTest && !CellOverlaps(l, t, r, b, minX, minY, maxX, maxY)) return false;
        return EllipseInRect(l, t, r, b, minX, minY, maxX, maxY);
    });
    return found && Hit(tilemap, hits);
}

bool Tilemap_CollisionLine(float x1, float y1, float x2, float y2, int32_t tilemap, std::vector<int32_t>* hits,
                           bool precise) {
    Prepared p;
    if (!Prepare(tilemap, "Tilemap_CollisionLine() - could not find tileset for this map", &p)) return false;
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const float minY = std::min(y1, y2), maxY = std::max(y1, y2);
    const bool maskTest = precise && p.image.collisionKind == kSpriteCollidePrecise;
    const bool found = AnyCell(p.view, RangeOf(p.view, x1, minY, x2, maxY), [&](float l, float t, float r, float b) {
        if (!maskTest) return LineInRect(l, t, r, b, x1, y1, x2, y2);
        if (!CellOverlaps(l, t, r, b, x1, minY, x2, maxY)) return false;
        float ay = y1, by = y2, ax = x1, bx = x2;
        if (x1 != x2) {
            if (ax < l) {
                ay = y1 + (l - x1) * (y2 - y1) / (x2 - x1);
                ax = l;
            }
            if (bx > r) {
                by = y1 + (r - x1) * (y2 - y1) / (x2 - x1);
                bx = r;
            }
        }
        if ((ay < t && by < t) || (ay >= b && by >= b)) return false;
        return LineInRect(l, t, r, b, ax, ay, bx, by);
    });
    return found && Hit(tilemap, hits);
}

bool Tilemap_InstancePlace(CInstance* inst, float x, float y, int32_t tilemap, std::vector<int32_t>* hits,
                           bool precise) {
    Prepared p;
    if (!Prepare(tilemap, "Tilemap_InstancePlace() - could not find tileset for this map", &p)) return false;
    SpriteMaskInfo own;
    if (!Instance_CollisionSprite(inst, &own) || own.maskCount <= 0) return false;
    inst->RefreshBoundingBox(true);
    const float savedX = inst->x, savedY = inst->y;
    const float box[4] = {inst->bboxLeft, inst->bboxTop, inst->bboxRight, inst->bboxBottom};
    const uint32_t boxFlags = inst->instanceFlags & (kInstBoxDirty | kInstPrecise);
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
    bool found = false;
    if (l <= r && t <= b) {
        found = AnyCell(v, RangeOf(v, l, t, r, b), [&](float cl, float ct, float cr, float cb) {
            if (maskTest) return CellOverlaps(cl, ct, cr, cb, l, t, r, b);
            return floor(std::max(l, cl) + 0.49999) != floor(std::min(r, cr) + 0.5) &&
                   floor(std::max(t, ct) + 0.49999) != floor(std::min(b, cb) + 0.5);
        });
    }
    inst->x = savedX;
    inst->y = savedY;
    inst->bboxLeft = box[0];
    inst->bboxTop = box[1];
    inst->bboxRight = box[2];
    inst->bboxBottom = box[3];
    inst->instanceFlags = (inst->instanceFlags & ~(kInstBoxDirty | kInstPrecise)) | boxFlags;
    return found && Hit(tilemap, hits);
}

bool Tilemap_Position(int32_t tilemap, float* x, float* y) {
    TilemapView v;
    if (g_lookup == nullptr || g_lookup(tilemap, &v) == TilemapLookupResult::NoTilemap) return false;
    *x = v.elementX;
    *y = v.elementY;
    return true;
}
