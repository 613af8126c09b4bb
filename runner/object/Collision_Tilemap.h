// The seam through which collision queries test tilemap targets. The room
// layer owns tilemaps and installs these tests; until it does, a tilemap
// target touches nothing.
//
// Main thread only.
#pragma once

#include <stdint.h>

class CInstance;

struct TilemapCollisionTests {
    // Each: true when the shape touches a non-empty tile of the tilemap whose
    // layer-element id is given.
    bool (*pointPlace)(float x, float y, int32_t tilemap);
    bool (*rectangle)(float x1, float y1, float x2, float y2, int32_t tilemap, bool precise);
    bool (*ellipse)(float x1, float y1, float x2, float y2, int32_t tilemap, bool precise);
    bool (*line)(float x1, float y1, float x2, float y2, int32_t tilemap, bool precise);
    bool (*instancePlace)(CInstance* inst, float x, float y, int32_t tilemap, bool precise);
    // The tilemap element's position, for ordered result lists; false when
    // the element cannot be found.
    bool (*position)(int32_t tilemap, float* x, float* y);
};

// Installs the tests; null removes them.
void Collision_SetTilemapTests(const TilemapCollisionTests* tests);
const TilemapCollisionTests* Collision_GetTilemapTests();
