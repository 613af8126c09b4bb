// Vector sprites of kind 3: one frame of triangulated shapes in pixel
// coordinates, read from the sprite's vector block and drawn as triangles
// through the vertex batcher.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

struct VectorFill {
  int32_t type = 0;       // 1 solid, 2 gradient, 3 bitmap, else no fill
  uint32_t colour = 0;    // solid: 0xAABBGGRR
  int32_t kind = 0;       // gradient kind (0 linear, 1 radial) or bitmap fill kind
  int32_t reference = -1; // gradient: prepared image entry; bitmap: item id
  // Shape point to fill space: x' = m0 x + m1 y + m2, y' = m3 x + m4 y + m5.
  float matrix[9] = {};
  std::vector<uint32_t> stops;  // ratio, colour pairs
  int32_t texture = -1;   // kind 1 gradient without a prepared image: made from the stops (owned)
  int32_t item = -1;      // bitmap fill: index of the earlier bitmap item with its id, or -1
};

struct VectorPart {
  int32_t fillStyle = -1, lineStyle = -1;
  std::vector<float> points;       // x, y pairs
  std::vector<uint32_t> colours;   // per-vertex colours, or empty
  std::vector<uint16_t> triangles;
  std::vector<float> linePoints;
  std::vector<uint16_t> lineTriangles;
  std::vector<uint16_t> fringeEdges, lineFringeEdges;
  std::vector<float> fringeOffsets, lineFringeOffsets;
};

struct VectorShape {
  std::vector<VectorFill> fills;
  std::vector<uint32_t> lineColours;
  std::vector<VectorPart> parts;
};

struct VectorData {
  std::vector<VectorShape> shapes;
  float minX = 0, maxX = 0, minY = 0, maxY = 0;
  int32_t maskWidth = 0, maskHeight = 0;
  std::vector<std::vector<uint8_t>> masks;  // run-length coded
};

// Kind 1: an item table of shapes (in twentieths of a pixel) and frames
// made of display lists; entries with a clip depth are masking layers over
// the entries up to that depth.
struct VectorDisplayEntry {
  int32_t draw = 0, item = 0, depth = 0, clipDepth = 0;
  int32_t multiply[4] = {256, 256, 256, 256};  // red, green, blue, alpha; 256 unchanged
  int32_t add[4] = {};
  float matrix[6] = {1, 0, 0, 0, 1, 0};        // x' = m0 x + m1 y + m2, y' = m3 x + m4 y + m5
};

struct VectorFrame {
  std::vector<VectorDisplayEntry> entries;
  float left = 0, right = 0, top = 0, bottom = 0;  // pixels
};

struct VectorItem {
  int32_t type = 0, id = 0;  // 1 shape, 2 bitmap
  std::vector<VectorShape> subshapes;
  // Bitmap items: the image's form (VectorFill_DecodeBitmap), size, and
  // either a frame entry index (format 8 on) or the embedded data, decoded
  // into an owned texture when the sprite is loaded.
  int32_t bitmapKind = 0, width = 0, height = 0;
  int32_t entry = -1;
  std::vector<uint8_t> data, alpha, palette;
  int32_t texture = -1;
  int32_t textureWidth = 0, textureHeight = 0;
};

struct VectorShapes {
  int32_t version = 4;
  std::vector<uint8_t> table;  // shared JPEG tables that images of bitmap kind 0 are joined to
  std::vector<VectorItem> items;
  std::vector<VectorFrame> frames;
  float left = 0, right = 0, top = 0, bottom = 0;  // pixels
  int32_t maskWidth = 0, maskHeight = 0;
  std::vector<std::vector<uint8_t>> masks;
};

// The colour of a gradient at position t (0..255): the stops' colours
// blended in integer steps of 1/256; 0 without stops.
uint32_t VectorGradient_ColourAt(const VectorFill& gradient, int32_t t);

// An embedded image of a bitmap item as RGBA bytes (empty when it does not
// decode): kind 0 JPEG with its tables apart (joined to `table`), 1 JPEG,
// 2 JPEG with a zlib-packed alpha stream, 3 PNG, 4 GIF, 5 and 8 8-bit indices
// (rows padded to 4 bytes) into 4-byte palette entries, 6, 7 and 9 raw 32-bit
// pixels; palette and raw pixels have their bytes 0 and 2 swapped. Kinds
// above 9 give nothing.
std::vector<uint8_t> VectorFill_DecodeBitmap(int32_t kind, int32_t width, int32_t height,
                                             const std::vector<uint8_t>& data, const std::vector<uint8_t>& alpha,
                                             const std::vector<uint8_t>& palette, const std::vector<uint8_t>& table,
                                             int* outWidth, int* outHeight);

// Reads a kind-1 block; false as VectorData_Parse.
bool VectorShapes_Parse(const uint8_t* block, size_t size, VectorShapes* out);

// Reads a kind-3 vector block of `size` bytes. False, out left partly
// filled, for a block that runs short, counts beyond it, or a triangle or
// edge index outside its part's points.
bool VectorData_Parse(const uint8_t* block, size_t size, VectorData* out);
