// Vertex formats the game builds element by element, and vertex buffers
// that hold vertices in such a format and draw them through the batcher or,
// frozen, straight from a device buffer.
#pragma once

#include <stdint.h>

// Custom format ids carry this bit.
constexpr int kVertexFormatCustomBit = 0x1000000;

// Element types as the game names them: 1..4 floats, 5 colour (four bytes read
// normalised), 6 four unsigned bytes read as integers.
constexpr int kVertexTypeFloat1 = 1;
constexpr int kVertexTypeFloat4 = 4;
constexpr int kVertexTypeColour = 5;
constexpr int kVertexTypeUByte4 = 6;
// Bytes of an element type; 0 for an unknown type.
int VertexType_Size(int type);

struct VertexElement {
  int offset;         // bytes from the start of the vertex
  int type;           // kVertexType*
  int usage;          // VertexUsage code
  uint32_t bit;       // 1 for the first element, 2 for the second, ...
  int semanticIndex;  // earlier elements with the same usage
};

struct VertexFormat {
  int id;              // kVertexFormatCustomBit | sequence number
  int elementCount;    // at most 32
  VertexElement elements[32];
  uint32_t bitsMask;   // every element's bit: a complete vertex
  int stride;          // bytes of one vertex
  uint32_t usageMask;  // 1 << usage of every element
};

// The format of the id, or null.
const VertexFormat* VertexFormat_Find(int id);
// One past the highest id a format has been given (ids only grow).
int32_t VertexFormat_TableSize();
bool VertexFormat_SameLayout(const VertexFormat* a, const VertexFormat* b);
// Flushes the batch and removes every format (game restart, tests).
void VertexFormat_DeleteAll();

// Vertex buffers: frees every buffer and frozen device buffer (shutdown, tests).
void VertexBuffer_DeleteAll();
// The live vertex buffers, with the highest live id (-1 when none) and the
// table's size in entries.
int32_t VertexBuffer_GetStats(int32_t* highest, int32_t* size);
// What the buffer built-ins read of vertex buffer id: its vertex bytes, the
// whole vertices it holds and their size; false when no buffer has the id.
struct BufferVertexView;
bool VertexBuffer_View(int32_t id, BufferVertexView* out);

// Binds the vertex writers, vertex_submit, vertex_submit_ext and
// vertex_freeze to their validating or their fast (unchecked) forms.
void VertexBuffer_SetWriterMode(bool validating);

// The vertex format and vertex buffer built-ins.
void VertexFormat_RegisterBuiltins();
void VertexBuffer_RegisterBuiltins();
