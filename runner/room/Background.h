// Backgrounds and tilesets: the table of background records that the "BGND"
// chunk fills, indexed by the tileset's asset index. A tileset is an image on
// a texture page cut into equal tiles, each tile optionally animated through
// a table of frames.
//
// Records are made when the package is read and live until the table is
// freed; their package data (page entries, frame tables) is used in place and
// never freed. Main thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

class CBitmap32;
struct DataPackage_Chunk;
struct TexturePageEntry;

class CBackground {
public:
    CBackground() = default;
    ~CBackground();
    CBackground(const CBackground&) = delete;
    CBackground& operator=(const CBackground&) = delete;

    // Reads a BGND record at the absolute offset; false when the record (or
    // its frame table) does not lie inside the package.
    bool LoadFromChunk(const uint8_t* data, size_t size, uint32_t recordOffset);
    // Back to an empty record: bitmap, owned entry and texture freed.
    void Reset();
    void FreeTexture();

    int32_t GetWidth() const { return width; }
    int32_t GetHeight() const { return height; }
    // The tile id frame f of tile t shows (0: nothing); 0 outside the table.
    uint32_t FrameTile(int64_t tile, int64_t frame) const;

    int32_t width = 0;                 // bounding width of the page entry
    int32_t height = 0;
    bool transparent = false;
    bool smooth = false;
    bool preload = false;
    int32_t texture = -1;              // texture made from the bitmap; -1 none
    CBitmap32* bitmap = nullptr;       // owned; pixels of a run-time image
    const TexturePageEntry* entry = nullptr;  // in the package, or owned
    bool ownsEntry = false;
    int32_t tileWidth = 0;
    int32_t tileHeight = 0;
    int32_t tileHSeparator = 0;        // border pixels on each side of a tile
    int32_t tileVSeparator = 0;
    int32_t tileColumns = 0;           // tiles per image row
    int32_t framesPerTile = 0;
    int32_t tileCount = 0;
    int32_t collisionSprite = -1;      // sprite whose image gives the tiles' shapes
    int64_t frameLength = 0;           // microseconds per animation frame
    const uint32_t* frames = nullptr;  // tileCount * framesPerTile ids, in the package
};

// Empties the table (names released); runs before a package is read.
void Background_Clear();
// The "BGND" chunk reader.
bool Background_LoadChunk(const DataPackage_Chunk& chunk);
CBackground* Background_Get(int32_t index);
bool Background_Exists(int32_t index);
int32_t Background_FindByName(const char* name);
const char* Background_GetName(int32_t index);  // "<undefined>" when missing
void Background_CollectIds(std::vector<int32_t>* out);
// Shutdown: names, textures, records and the table.
void Background_FreeAll();
