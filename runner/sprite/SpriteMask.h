// What the collision code needs of a sprite: its frame count, origin, mask
// box and collision kind, and the per-pixel tests of its masks.
//
// A sprite of the sprite table (Sprite.h) answers from its own record and
// masks. A sprite index the table does not hold falls back to a small table
// of records the tests fill (g_SpriteMaskTable), whose sprites carry no pixel
// masks: a sprite without a mask for a frame counts as full, so the per-pixel
// tests answer by the shape's overlap with the mask box alone.
//
// Main thread only.
#pragma once

#include <stdint.h>

#include <vector>

// Collision kinds of a sprite's mask.
constexpr int32_t kSpriteCollideBox = 0;
constexpr int32_t kSpriteCollidePrecise = 1;
constexpr int32_t kSpriteCollideRotated = 2;
constexpr int32_t kSpriteCollideSkeleton = 3;

struct SpriteMaskInfo {
    int32_t frameCount = 0;       // 0: the sprite cannot collide
    int32_t width = 0;
    int32_t height = 0;
    int32_t originX = 0;          // origin in sprite pixels
    int32_t originY = 0;
    int32_t collisionKind = kSpriteCollideBox;
    int32_t maskCount = 0;        // collision masks the sprite carries
    float maskLeft = 0;           // sprite-space mask box, inclusive pixels
    float maskTop = 0;
    float maskRight = 0;
    float maskBottom = 0;
};

// The record of a sprite; false when the index names no sprite.
bool SpriteMask_Get(int32_t sprite, SpriteMaskInfo* out);

// A nine-slice sprite's collision box at scales (sx, sy): left, top, right,
// bottom relative to the instance's position, laid out through the slices
// so that the borders keep their size (right and bottom one less in the
// legacy collision mode). False, with out untouched, for a sprite without
// nine-slice scaling enabled.
bool SpriteMask_NineSliceBox(int32_t sprite, float sx, float sy, float out[4]);

// Records of indices the sprite table does not hold, by sprite index. The
// program never fills it; the tests of the collision code do, to collide
// shapes without sprites of their own.
struct SpriteMaskTableEntry {
    SpriteMaskInfo info;
    bool present = false;
};
extern std::vector<SpriteMaskTableEntry> g_SpriteMaskTable;
