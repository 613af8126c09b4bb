// Copies between buffers and the graphics layer: vertex buffers into buffers,
// surface pixels and depth values into and out of buffers. The graphics
// layer installs the links at start-up; until then no vertex buffer or
// surface exists for the buffer built-ins.
#pragma once

#include <stdint.h>

class IBuffer;

// What the buffer built-ins read of a vertex buffer.
struct BufferVertexView {
    const uint8_t* bytes;  // the vertex buffer's memory copy of its vertices
    int32_t vertexCount;   // vertices in bytes
    int32_t vertexSize;    // bytes of one vertex; 0 when the vertex format cannot be found
    bool frozen;           // frozen vertex buffers give no bytes
};

struct BufferGraphicsLinks {
    // False when no vertex buffer has the id.
    bool (*vertexBuffer)(int32_t id, BufferVertexView* out);
    bool (*surfaceExists)(int32_t id);
    // The size of the surface's colour (depth false) or depth texture and the
    // bytes of one of its pixels; false when it has no such texture.
    bool (*surfaceSize)(int32_t id, bool depth, int32_t* width, int32_t* height, int32_t* bytesPerPixel);
    // A new engine-allocator block of width x height pixels, top row first;
    // null when the read-back failed.
    uint8_t* (*surfaceRead)(int32_t id, bool depth);
    // Uploads width x height pixels; false when the upload failed.
    bool (*surfaceWrite)(int32_t id, bool depth, const uint8_t* bytes);
};
void Buffer_SetGraphicsLinks(const BufferGraphicsLinks* links);

// Appends the surface's pixels (or depth values) at the buffer's position,
// row by row: rows that do not fit a buffer that cannot grow are refused.
// The depth form gives false when the surface has no depth texture or the
// read-back failed.
void Buffer_GetSurface(IBuffer* buffer, int32_t surface);
bool Buffer_GetSurfaceDepth(IBuffer* buffer, int32_t surface);
// Uploads the buffer's bytes from offset when they hold the whole surface.
void Buffer_SetSurface(IBuffer* buffer, int32_t surface, int32_t offset);
bool Buffer_SetSurfaceDepth(IBuffer* buffer, int32_t surface, int32_t offset);

// Register the surface built-ins and the vertex-buffer copies
// (Buffer_RegisterBuiltins calls them among the other buffer built-ins, the
// used-size rows between them).
void Buffer_RegisterGraphicsBuiltins();
void Buffer_RegisterVertexCopyBuiltins();
