// The room draw of one frame: a 1920 x 1080 view over a room whose tilemap
// covers it all (16 x 16 tiles), with 5,000 sprite instances inside the view,
// drawn on the headless device. The game is a package built with tools/pack
// and started as the runner starts one (load, game start, first room).
//
// The figure is the main thread's CPU time per frame (the "CPU" column).
// On Mesa's software rasteriser that thread also runs the driver's vertex
// stage (shading, clipping), the work a graphics card does, and the wall time
// ("Time") is the rasterising threads' and depends on how busy the machine
// is. Run it a second time on Mesa's no-op driver, which takes every call
// and draws nothing, to see the runner's own cost (with the GL calls):
//   build-release/bench/roomdrawbench
//   GALLIUM_NOOP=1 build-release/bench/roomdrawbench
// The aim is at most 4 ms of the runner's own CPU time a frame in the
// optimised build.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "runner/gfx/Graphics.h"
#include "runner/room/Room_Draw.h"
#include "runner/run/MainLoop.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Chunks_Background.h"
#include "tools/pack/Chunks_Sprite.h"
#include "tools/pack/Chunks_Texture.h"
#include "tools/pack/Pack.h"
#include "tests/support/InProcessRunner.h"

namespace {

constexpr int kViewWidth = 1920, kViewHeight = 1080;
constexpr int kRoomWidth = 2 * kViewWidth, kRoomHeight = 2 * kViewHeight;
constexpr int kTile = 16;
constexpr int kTileColumns = 4, kTileCount = 16;  // a 64 x 64 tileset page
constexpr int kInstances = 5000;
constexpr int kSprite = 16;
constexpr int kWarmUpFrames = 3;  // the first frames load the pages

// A w x h page whose 16 x 16 blocks each have a colour of their own.
std::vector<uint8_t> Page(int w, int h) {
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
            const int block = (y / kTile) * (w / kTile) + x / kTile;
            p[0] = uint8_t(40 + 13 * block);
            p[1] = uint8_t(200 - 11 * block);
            p[2] = uint8_t(90 + 7 * block);
            p[3] = 255;
        }
    }
    return pack::EncodePng(w, h, rgba.data());
}

// A small deterministic random source, so every run draws the same room.
struct Lcg {
    uint32_t state = 12345;
    uint32_t Next(uint32_t bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    }
};

std::vector<uint8_t> BuildPackage() {
    pack::Builder b;
    pack::GeneralInfo general;
    general.roomOrder = {0};
    general.windowWidth = kViewWidth;
    general.windowHeight = kViewHeight;
    pack::WriteGeneral(b, general);
    pack::WriteCode(b, {});

    pack::ObjectInfo thing;
    thing.name = "oThing";
    thing.sprite = 0;
    pack::WriteObjects(b, {thing});

    // Entry 0: the tileset's page; entry 1: the sprite's frame.
    std::vector<pack::TexturePageEntryInfo> entries(2);
    entries[0].sourceWidth = entries[0].targetWidth = entries[0].boundingWidth = kTile * kTileColumns;
    entries[0].sourceHeight = entries[0].targetHeight = entries[0].boundingHeight = kTile * kTileColumns;
    entries[0].texturePage = 0;
    entries[1].sourceWidth = entries[1].targetWidth = entries[1].boundingWidth = kSprite;
    entries[1].sourceHeight = entries[1].targetHeight = entries[1].boundingHeight = kSprite;
    entries[1].texturePage = 1;
    const std::vector<pack::Label> labels = pack::WriteTexturePageEntryList(b, entries);
    std::vector<pack::TexturePageInfo> pages(2);
    pages[0].width = pages[0].height = kTile * kTileColumns;
    pages[0].image = Page(kTile * kTileColumns, kTile * kTileColumns);
    pages[1].width = pages[1].height = kSprite;
    pages[1].image = Page(kSprite, kSprite);
    pack::WriteTexturePages(b, pages);

    pack::SpriteInfo sprite;
    sprite.name = "sThing";
    sprite.width = sprite.height = kSprite;
    sprite.bboxRight = sprite.bboxBottom = kSprite - 1;
    sprite.frames = {labels[1]};
    pack::WriteSprites(b, {sprite});

    pack::BackgroundInfo set = pack::SimpleTileset("tsGround", kTile, kTile, kTileColumns, kTileCount);
    set.pageEntry = 0;
    pack::WriteBackgrounds(b, {set}, labels);

    pack::RoomInfo room;
    room.name = "rmBench";
    room.width = kRoomWidth;
    room.height = kRoomHeight;
    room.viewsEnabled = true;
    pack::RoomViewInfo view;
    view.visible = true;
    view.x = kViewWidth / 2;
    view.y = kViewHeight / 2;
    view.width = view.portWidth = kViewWidth;
    view.height = view.portHeight = kViewHeight;
    room.views = {view};

    const int columns = kRoomWidth / kTile, rows = kRoomHeight / kTile;
    std::vector<uint32_t> cells(size_t(columns) * rows);
    Lcg rng;
    for (uint32_t& cell : cells) cell = 1 + rng.Next(kTileCount - 1);
    pack::RoomLayerInfo tiles;
    tiles.name = "Ground";
    tiles.id = 1;
    tiles.type = 4;
    tiles.depth = 100;
    tiles.tileset = 0;
    tiles.tilemapWidth = columns;
    tiles.tilemapHeight = rows;
    tiles.encodedCells = pack::EncodeTileCells(cells);

    pack::RoomLayerInfo things;
    things.name = "Things";
    things.id = 2;
    things.type = 2;
    things.depth = 0;
    for (int i = 0; i < kInstances; ++i) {
        pack::RoomInstanceInfo inst;
        inst.x = view.x + int32_t(rng.Next(kViewWidth - kSprite));
        inst.y = view.y + int32_t(rng.Next(kViewHeight - kSprite));
        inst.object = 0;
        inst.id = 100001 + i;
        inst.imageSpeed = 0;
        room.instances.push_back(inst);
        things.instanceIds.push_back(inst.id);
    }
    room.layers = {tiles, things};
    pack::WriteRooms(b, {room});
    return b.Build();
}

void Frame() {
    GR_BeginFrame();
    Draw_Room();
    GR_EndFrame(true);
}

void BM_RoomDraw(benchmark::State& state) {
    Runner_InitSubsystems();
    std::vector<uint8_t> package = BuildPackage();
    if (!GR_D3D_Init(nullptr, kViewWidth, kViewHeight, 0)) {
        state.SkipWithError("no headless device");
        return;
    }
    if (!Runner_LoadPackage(package.data(), package.size())) {
        state.SkipWithError("the package did not load");
        return;
    }
    Runner_StartGame();
    Game_Prepare();
    Run_Start();
    for (int i = 0; i < kWarmUpFrames; ++i) Frame();
    // A drawing driver must have put the tiles and instances on the screen.
    uint32_t centre = 0;
    if (getenv("GALLIUM_NOOP") == nullptr && (!GR_Screen_GetPixel(kViewWidth / 2, kViewHeight / 2, &centre) ||
                                              (centre & 0xFFFFFF) == 0)) {
        state.SkipWithError("the frame drew nothing");
        return;
    }
    for (auto _ : state) Frame();
    state.counters["instances"] = kInstances;
    state.counters["cells"] = double((kRoomWidth / kTile) * (kRoomHeight / kTile));
    Runner_Finalise();
    GR_Shutdown();
}
BENCHMARK(BM_RoomDraw)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
