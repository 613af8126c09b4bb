// The demo game's assets by number: every object, sprite and room index the
// demo's code and its package use, with the sizes and colours they are drawn
// with. The package writer, the game routines and the tests all read this one
// table, so an index can never differ between them.
#pragma once

#include <stdint.h>

namespace demo {

// ---- objects ----
constexpr int32_t pSolid = 0;     // parent of everything the player cannot walk through
constexpr int32_t oWall = 1;      // the room's border, child of pSolid
constexpr int32_t oBlock = 2;     // blocks inside the room, child of pSolid
constexpr int32_t oGem = 3;       // picked up when the player touches it
constexpr int32_t oPlayer = 4;    // the character moved with the arrow keys
constexpr int32_t oDemo = 5;      // the play room's controller: the way to the benchmark
constexpr int32_t oBench = 6;     // the benchmark's controller
constexpr int32_t oBouncer = 7;   // one moving, bouncing benchmark sprite
constexpr int32_t kObjectCount = 8;

// ---- sprites (mask boxes start at the sprite's top-left corner) ----
constexpr int32_t sPlayer = 0;
constexpr int32_t sWall = 1;
constexpr int32_t sBlock = 2;
constexpr int32_t sGem = 3;
constexpr int32_t sBouncer = 4;
constexpr int32_t kSpriteCount = 5;

struct SpriteSize {
    int32_t width;
    int32_t height;
};
constexpr SpriteSize kSpriteSizes[kSpriteCount] = {{24, 24}, {32, 32}, {32, 32}, {16, 16}, {16, 16}};

// ---- tilesets ----
constexpr int32_t tsFloor = 0;  // the play room's floor
// Its tiles by index; tile 0 is the empty tile every tileset starts with.
constexpr uint32_t kFloorTileLight = 1;
constexpr uint32_t kFloorTileDark = 2;
constexpr int32_t kFloorTileCount = 3;

// ---- rooms ----
constexpr int32_t rmPlay = 0;   // the character, its floor, walls, blocks and gems
constexpr int32_t rmBench = 1;  // the sprite benchmark
constexpr int32_t kRoomCount = 2;

constexpr int32_t kRoomWidth = 640;
constexpr int32_t kRoomHeight = 480;
// The benchmark room is the size desktop games run at; the benchmark sizes
// the window and the application surface to it.
constexpr int32_t kBenchRoomWidth = 1280;
constexpr int32_t kBenchRoomHeight = 720;
constexpr int32_t kTile = 32;  // the floor's tile and the walls' grid

// Where the player starts, and the blocks and gems of the play room, in tiles.
constexpr int32_t kPlayerStartX = 64 + 4;
constexpr int32_t kPlayerStartY = 64 + 4;
struct TilePos {
    int32_t col;
    int32_t row;
};
constexpr TilePos kBlocks[] = {{5, 4}, {6, 4}, {7, 4}, {12, 8}, {12, 9}, {12, 10}, {4, 10}, {15, 4}};
constexpr TilePos kGems[] = {{9, 6}, {16, 11}, {3, 12}, {14, 2}};

// ---- colours (0xBBGGRR, as the draw colour takes them) ----
constexpr uint32_t kFloorLight = 0x6A8A4E;  // the centres of the floor's two tiles
constexpr uint32_t kFloorDark = 0x557541;
constexpr uint32_t kWallColour = 0x3C4A6E;
constexpr uint32_t kBlockColour = 0x2F78B8;
constexpr uint32_t kGemColour = 0xE8D040;
constexpr uint32_t kPlayerColour = 0x3030E0;
constexpr uint32_t kBouncerColour = 0x20C0F0;

// The player's speed in pixels per frame.
constexpr int32_t kPlayerSpeed = 4;

// ---- the benchmark ----
// The command-line option and the environment variable that give the number
// of benchmark instances; either one starts the benchmark room.
constexpr const char* kBenchOption = "-bench";
constexpr const char* kBenchEnvironment = "KW_DEMO_BENCH";
// Frames run before the measure starts (start-up, first uploads), then frames
// measured: enough to average out the scheduler's noise.
constexpr int32_t kBenchWarmupFrames = 10;
constexpr int32_t kBenchFrames = 200;

}  // namespace demo
