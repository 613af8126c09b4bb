/*
 * Copies a sprite's collision fields into a caller-owned record, a snapshot that later changes to
 * the sprite do not reach; the sprite table is asked before g_SpriteMaskTable.
 */
#include "runner/sprite/SpriteMask.h"

#include <stddef.h>

#include <vector>

#include "runner/sprite/Sprite.h"

std::vector<SpriteMaskTableEntry> g_SpriteMaskTable;

namespace {

// The record of a sprite of the sprite table.
void FromSprite(const CSprite* s, SpriteMaskInfo* out) {
    out->frameCount = s->frameCount;
    out->width = s->width;
    out->height = s->height;
    out->originX = s->originX;
    out->originY = s->originY;
    out->collisionKind = s->collisionKind;
    // The count follows whichever array is present, masks before packageMasks, so a count whose
    // array is null is reported as 0.
    out->maskCount = s->masks != nullptr ? s->maskCount : (s->packageMasks != nullptr ? s->packageMaskCount : 0);
    out->maskLeft = s->bboxLeft;
    out->maskTop = s->bboxTop;
    out->maskRight = s->bboxRight;
    out->maskBottom = s->bboxBottom;
}

}  // namespace

bool SpriteMask_Get(int32_t sprite, SpriteMaskInfo* out) {
    if (sprite < 0) return false;
    if (const CSprite* s = Sprite_Get(sprite)) {
        FromSprite(s, out);
        return true;
    }
    // The size test must precede the indexing: with 3 entries, index 5 stops here and out keeps
    // its old contents.
    if (static_cast<size_t>(sprite) >= g_SpriteMaskTable.size() || !g_SpriteMaskTable[size_t(sprite)].present) return false;
    *out = g_SpriteMaskTable[size_t(sprite)].info;
    return true;
}

bool SpriteMask_NineSliceBox(int32_t sprite, float sx, float sy, float out[4]) {
    // Asks the sprite table alone, so an index found only in g_SpriteMaskTable gets false.
    const CSprite* s = sprite >= 0 ? Sprite_Get(sprite) : nullptr;
    if (s == nullptr || s->nineSlice == nullptr || !s->nineSlice->enabled) return false;
    s->GetScaledBBox(out, sx, sy);
    return true;
}

