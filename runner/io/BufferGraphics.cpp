/*
 * Moves bytes between buffers and surfaces or vertex buffers through the function pointers in
 * g_Links, which Buffer_SetGraphicsLinks installs. A built-in first resolves its arguments to a
 * buffer and a live surface, or to a view of a vertex buffer, and returns early when that fails.
 * Surface work then passes through the public Buffer_ functions to AppendSurface, which writes at
 * the buffer's position, or UploadSurface, which reads from a byte offset. Vertex work ends in
 * Buffer_CopyRegion, after vertex counts have become byte counts in 64 bits.
 */
#include "runner/io/BufferGraphics.h"

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"

namespace {

// The largest alignment the vertex-buffer built-ins accept.
constexpr int32_t kMaxRequestedAlignment = 1024;

// All pointers start null, so the code below tests a link for null before calling it and treats a
// null link as a failed lookup.
BufferGraphicsLinks g_Links{};

// Bytes of the surface's colour or depth texture; false when it has none.
bool SurfaceBytes(int32_t surface, bool depth, int32_t* width, int32_t* height, int64_t* bytes) {
    // The cast on the first factor makes the whole product 64-bit: 32768 x 32768 pixels of 4 bytes
    // are 4294967296 bytes, which an int32_t cannot hold. Sizes of zero or less are refused, so
    // callers may divide by the height.
    int32_t bpp = 0;
    if (g_Links.surfaceSize == nullptr || !g_Links.surfaceSize(surface, depth, width, height, &bpp)) return false;
    if (*width <= 0 || *height <= 0 || bpp <= 0) return false;
    *bytes = static_cast<int64_t>(*width) * *height * bpp;
    return true;
}

// Gives true once the pixels were read back; what WriteRaw answers for a row does not change the
// result.
bool AppendSurface(IBuffer* buffer, int32_t surface, bool depth) {
    int32_t width = 0, height = 0;
    int64_t total = 0;
    if (!SurfaceBytes(surface, depth, &width, &height, &total) || g_Links.surfaceRead == nullptr) return false;
    uint8_t* pixels = g_Links.surfaceRead(surface, depth);
    if (pixels == nullptr) return false;
    // The division is exact because total is width * height * bytes per pixel: 640 x 480 at 4
    // bytes is 1228800 in total and 2560 a row.
    int64_t row = total / height;
    for (int32_t y = 0; y < height; ++y) buffer->WriteRaw(eBuffer_U8, pixels + y * row, static_cast<int32_t>(row));
    // The link hands over a new block, so it is freed here after the last row has been written.
    MEM_FREE(pixels);
    return true;
}

// Works from offset alone and leaves the buffer's position out of it. The link receives just a
// pointer and no length, so the size test before it is what keeps the upload inside the buffer.
bool UploadSurface(IBuffer* buffer, int32_t surface, int32_t offset, bool depth) {
    int32_t width = 0, height = 0;
    int64_t total = 0;
    if (offset < 0 || !SurfaceBytes(surface, depth, &width, &height, &total)) return false;
    // The sum is 64-bit because total is. It is compared with the allocated size, not the used
    // size: a 64 x 64 surface at 4 bytes from offset 16 needs a buffer of at least 16400 bytes.
    if (buffer->size < offset + total || g_Links.surfaceWrite == nullptr) return false;
    return g_Links.surfaceWrite(surface, depth, buffer->data + offset);
}

// Releases what result held before overwriting it with the new reference.
void SetRef(RValue* result, int32_t index) {
    Value_Free(result);
    Value_InitRefTyped(result, REF_BUFFER, index);
}

// The buffer of argument 0 and the live surface of argument 1; false after a
// report.
bool BufferAndSurface(RValue* args, IBuffer** buffer, int32_t* surface) {
    int32_t index = Arg_GetRef(args, 0, REF_BUFFER, Buffer_SlotCount(), nullptr, false, false);
    // Returns without a message of its own, as the reference conversion reports an index outside
    // the table.
    if (index < 0 || index >= Buffer_SlotCount()) return false;
    *buffer = Buffer_GetByIndex(index);
    // An index inside the table can still name an empty or reserved slot; both come back as null.
    if (*buffer == nullptr) {
        Error_ReportRuntime("Illegal Buffer Index %d", index);
        return false;
    }
    *surface = Arg_GetRefChecked(args, 1, REF_SURFACE, nullptr, true, false);
    if (g_Links.surfaceExists == nullptr || !g_Links.surfaceExists(*surface)) {
        Error_ReportRuntime("surface does not exist %d", *surface);
        return false;
    }
    return true;
}

// Gives the built-ins one common signature. The unnamed parameters are not used here, so bodies
// work with result and args alone.
#define BUILTIN(name) void name(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args)

BUILTIN(F_BufferGetSurface) {
    (void)result;
    IBuffer* buffer = nullptr;
    int32_t surface = -1;
    if (!BufferAndSurface(args, &buffer, &surface)) return;
    // The seek must come first, since the rows are written at the current position; argument 2 is
    // therefore the byte offset of the first row.
    buffer->Seek(eBufferSeek_Start, Arg_GetInt32(args, 2));
    Buffer_GetSurface(buffer, surface);
}

// The result is set to false before the checks, so an early return still leaves a proper value for
// the caller.
BUILTIN(F_BufferGetSurfaceDepth) {
    Value_Free(result);
    Value_InitBool(result, 0);
    IBuffer* buffer = nullptr;
    int32_t surface = -1;
    if (!BufferAndSurface(args, &buffer, &surface)) return;
    buffer->Seek(eBufferSeek_Start, Arg_GetInt32(args, 2));
    Value_InitBool(result, Buffer_GetSurfaceDepth(buffer, surface) ? 1 : 0);
}

BUILTIN(F_BufferSetSurface) {
    (void)result;
    IBuffer* buffer = nullptr;
    int32_t surface = -1;
    if (!BufferAndSurface(args, &buffer, &surface)) return;
    // The offset goes straight to the upload, so unlike the get forms this does not seek.
    Buffer_SetSurface(buffer, surface, Arg_GetInt32(args, 2));
}

BUILTIN(F_BufferSetSurfaceDepth) {
    Value_Free(result);
    Value_InitBool(result, 0);
    IBuffer* buffer = nullptr;
    int32_t surface = -1;
    if (!BufferAndSurface(args, &buffer, &surface)) return;
    Value_InitBool(result, Buffer_SetSurfaceDepth(buffer, surface, Arg_GetInt32(args, 2)) ? 1 : 0);
}

// The vertex buffer of argument 0 with the checks shared by the creators;
// false after a report. prefix names the built-in in the messages.
bool CreatorChecks(RValue* args, const char* prefix, BufferVertexView* view, int32_t* alignment) {
    int32_t id = Arg_GetRefChecked(args, 0, REF_VERTEX_BUFFER, nullptr, true, false);
    *view = BufferVertexView{};
    if (g_Links.vertexBuffer == nullptr || !g_Links.vertexBuffer(id, view)) {
        Error_ReportRuntime("%s: Specified vertex buffer doesn't exist.", prefix);
        return false;
    }
    // Tested before the empty case because a frozen vertex buffer gives no bytes and would
    // otherwise be reported as empty. The vertex size is left to the callers, which treat a
    // missing format differently.
    if (view->frozen) {
        Error_ReportRuntime("%s: Can't create buffer from frozen vertex buffer.", prefix);
        return false;
    }
    if (view->vertexCount <= 0 || view->bytes == nullptr) {
        Error_ReportRuntime("%s: Can't create buffer from empty vertex buffer.", prefix);
        return false;
    }
    *alignment = Arg_GetInt32(args, 2);
    if (*alignment < 1 || *alignment > kMaxRequestedAlignment) {
        Error_ReportRuntime("%s: Illegal alignment size", prefix);
        return false;
    }
    return true;
}

// A new buffer of count vertices from start; the invalid reference stays in
// result when it cannot be made.
void CreateFromVertices(RValue* result, const BufferVertexView& view, int32_t start, int32_t count, int32_t type,
                        int32_t alignment) {
    // With 100 vertices of 24 bytes, start 10 and count 20, bytes is 480, from is 240 and
    // sourceLength is 2400. Callers keep start and count inside the vertex buffer, so once
    // sourceLength passes the limit test the narrowing casts below fit as well.
    int64_t bytes = static_cast<int64_t>(count) * view.vertexSize;
    int64_t from = static_cast<int64_t>(start) * view.vertexSize;
    int64_t sourceLength = static_cast<int64_t>(view.vertexCount) * view.vertexSize;
    if (sourceLength > kBufferMaxSize) return;
    int32_t index = Buffer_Create(static_cast<int32_t>(bytes), type, alignment);
    IBuffer* buffer = Buffer_GetByIndex(index);
    if (buffer == nullptr) {
        // A negative index means Buffer_Create has already reported an unknown type, so a second
        // message is given just for a slot without a buffer.
        if (index >= 0) Error_ReportRuntime("buffer_create_from_vertex_buffer: Error occurred created buffer");
        return;
    }
    SetRef(result, index);
    // The source pointer is already advanced by from, so the source offset is 0 and the length is
    // what remains after it, 2160 in the example above. The new buffer was created with the size
    // of the copy, so neither growing nor wrapping is asked for.
    Buffer_CopyRegion(buffer, view.bytes + from, static_cast<int32_t>(sourceLength - from), 0, static_cast<int32_t>(bytes), 0,
                      false, false, false);
}

BUILTIN(F_BufferCreateFromVertexBuffer) {
    // Set before the checks so that each failing path returns the invalid reference.
    SetRef(result, kBufferInvalidIndex);
    BufferVertexView view;
    int32_t alignment = 1;
    const char* prefix = "buffer_create_from_vertex_buffer";
    if (!CreatorChecks(args, prefix, &view, &alignment)) return;
    if (view.vertexSize <= 0) return;  // no format: nothing is made
    CreateFromVertices(result, view, 0, view.vertexCount, Arg_GetInt32(args, 1), alignment);
}

BUILTIN(F_BufferCreateFromVertexBufferExt) {
    SetRef(result, kBufferInvalidIndex);
    BufferVertexView view;
    int32_t alignment = 1;
    const char* prefix = "buffer_create_from_vertex_buffer_ext";
    if (!CreatorChecks(args, prefix, &view, &alignment)) return;
    int32_t start = Arg_GetInt32(args, 3);
    int32_t count = Arg_GetInt32(args, 4);
    if (count <= 0) {
        Error_ReportRuntime("%s: Specified number of verts invalid.", prefix);
        return;
    }
    if (start < 0 || start >= view.vertexCount) {
        Error_ReportRuntime("%s: Specified start vertex out of range.", prefix);
        return;
    }
    // Cuts the range at the last vertex: start 90 and count 50 of 100 vertices leave 10.
    // Subtracting start avoids the overflow that start + count could have, and the range test
    // above keeps the result at 1 or more.
    if (count > view.vertexCount - start) count = view.vertexCount - start;
    if (view.vertexSize <= 0) {
        Error_ReportRuntime("%s: vertex format is invalid.", prefix);
        return;
    }
    CreateFromVertices(result, view, start, count, Arg_GetInt32(args, 1), alignment);
}

// Arguments are the vertex buffer, start vertex, vertex count, destination buffer and destination
// byte offset. The source is checked in full before the destination is looked up, so a bad source
// is the one reported when both are wrong.
BUILTIN(F_BufferCopyFromVertexBuffer) {
    (void)result;
    const char* prefix = "buffer_copy_from_vertex_buffer";
    int32_t id = Arg_GetRefChecked(args, 0, REF_VERTEX_BUFFER, nullptr, true, false);
    BufferVertexView view{};
    if (g_Links.vertexBuffer == nullptr || !g_Links.vertexBuffer(id, &view)) {
        Error_ReportRuntime("%s: Illegal Vertex Buffer Index", prefix);
        return;
    }
    if (view.frozen) {
        Error_ReportRuntime("%s: Can't copy from frozen vertex buffer.", prefix);
        return;
    }
    if (view.vertexCount <= 0 || view.bytes == nullptr) {
        Error_ReportRuntime("%s: Can't copy from empty vertex buffer.", prefix);
        return;
    }
    int32_t start = Arg_GetInt32(args, 1);
    int32_t count = Arg_GetInt32(args, 2);
    if (count <= 0) {
        Error_ReportRuntime("%s: Specified number of verts invalid.", prefix);
        return;
    }
    if (start < 0 || start >= view.vertexCount) {
        Error_ReportRuntime("%s: Specified start vertex out of range.", prefix);
        return;
    }
    if (count > view.vertexCount - start) count = view.vertexCount - start;
    if (view.vertexSize <= 0) {
        Error_ReportRuntime("%s: vertex format is invalid.", prefix);
        return;
    }
    // The reference conversion reports a destination outside the table.
    int32_t index = Arg_GetRef(args, 3, REF_BUFFER, Buffer_SlotCount(), nullptr, false, false);
    if (index < 0 || index >= Buffer_SlotCount()) return;
    IBuffer* destination = Buffer_GetByIndex(index);
    if (destination == nullptr) {
        Error_ReportRuntime("%s: Illegal Destination Buffer Index", prefix);
        return;
    }
    int64_t sourceLength = static_cast<int64_t>(view.vertexCount) * view.vertexSize;
    int64_t bytes = static_cast<int64_t>(count) * view.vertexSize;
    if (sourceLength > kBufferMaxSize) return;
    // The destination's type decides what happens at its end. A grow buffer is resized, a fixed
    // one takes what fits, and a wrap buffer continues at its start: 48 bytes at offset 80 of a
    // 100-byte wrap buffer put 20 at the end and 28 at the front.
    Buffer_CopyRegion(destination, view.bytes, static_cast<int32_t>(sourceLength),
                      static_cast<int32_t>(static_cast<int64_t>(start) * view.vertexSize), static_cast<int32_t>(bytes),
                      Arg_GetInt32(args, 4), destination->type == eBuffer_Grow || destination->size == 0,
                      destination->type == eBuffer_Wrap, false);
}

#undef BUILTIN

}  // namespace

// The struct is copied, so the caller's need not outlive the call. Passing null clears the links,
// and surface and vertex buffer lookups fail again.
void Buffer_SetGraphicsLinks(const BufferGraphicsLinks* links) { g_Links = links != nullptr ? *links : BufferGraphicsLinks{}; }

void Buffer_GetSurface(IBuffer* buffer, int32_t surface) { AppendSurface(buffer, surface, false); }
bool Buffer_GetSurfaceDepth(IBuffer* buffer, int32_t surface) { return AppendSurface(buffer, surface, true); }
void Buffer_SetSurface(IBuffer* buffer, int32_t surface, int32_t offset) { UploadSurface(buffer, surface, offset, false); }
bool Buffer_SetSurfaceDepth(IBuffer* buffer, int32_t surface, int32_t offset) {
    return UploadSurface(buffer, surface, offset, true);
}

// The counts match the bodies, which read arguments 0 to 2.
void Buffer_RegisterGraphicsBuiltins() {
    Builtin_Register("buffer_get_surface", F_BufferGetSurface, 3);
    Builtin_Register("buffer_get_surface_depth", F_BufferGetSurfaceDepth, 3);
    Builtin_Register("buffer_set_surface", F_BufferSetSurface, 3);
    Builtin_Register("buffer_set_surface_depth", F_BufferSetSurfaceDepth, 3);
}

void Buffer_RegisterVertexCopyBuiltins() {
    Builtin_Register("buffer_create_from_vertex_buffer", F_BufferCreateFromVertexBuffer, 3);
    // Five arguments, because the body reads the start vertex and count from arguments 3 and 4.
    Builtin_Register("buffer_create_from_vertex_buffer_ext", F_BufferCreateFromVertexBufferExt, 5);
    Builtin_Register("buffer_copy_from_vertex_buffer", F_BufferCopyFromVertexBuffer, 5);
}
