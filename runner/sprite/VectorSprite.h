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
  int32_t kind = 0;       // gradient kind or bitmap fill kind
  int32_t reference = -1; // gradient: prepared image entry; bitmap: item id
  float matrix[9] = {};
  std::vector<uint32_t> stops;  // ratio, colour pairs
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
};

struct VectorItem {
  int32_t type = 0, id = 0;  // 1 shape, 2 bitmap
  std::vector<VectorShape> subshapes;
};

struct VectorShapes {
  int32_t version = 4;
  std::vector<VectorItem> items;
  std::vector<VectorFrame> frames;
  float left = 0, right = 0, top = 0, bottom = 0;  // pixels
  int32_t maskWidth = 0, maskHeight = 0;
  std::vector<std::vector<uint8_t>> masks;
};

// Reads a kind-1 block; false as VectorData_Parse.
bool VectorShapes_Parse(const uint8_t* block, size_t size, VectorShapes* out);

// Reads a kind-3 vector block of `size` bytes. False, out left partly
// filled, for a block that runs short, counts beyond it, or a triangle or
// edge index outside its part's points.
bool VectorData_Parse(const uint8_t* block, size_t size, VectorData* out);
