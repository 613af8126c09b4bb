// Image decoders (PNG, GIF first frame, JPEG, the DDS header) and the PNG
// writer.
//
// Decoded pixels: width x height 32-bit pixels, rows top first, no gap between
// rows, bytes R, G, B, A in memory, straight alpha. A failed decode gives no
// pixels and, where sizes are reported, -1 for both.
//
// Decoders refuse images above kImageMaxDimension on a side or kImageMaxPixels
// in all, and never read outside the block they are given.
#pragma once

#include <stddef.h>
#include <stdint.h>

class JobManager;

// Largest side and largest pixel count a decoder accepts: beyond the largest
// texture the device makes, and a bound on the block one decode allocates
// (1 GiB of pixels).
constexpr int kImageMaxDimension = 32768;
constexpr int64_t kImageMaxPixels = int64_t(1) << 28;

// Whether width x height is a size the decoders accept.
bool Image_SizeAcceptable(int64_t width, int64_t height);

// The texture global scale (texture_global_scale; 1 at start): decodes asked
// to scale halve their image while the remaining factor is at least 2.
void Image_SetTextureGlobalScale(int scale);

// ---- PNG ----

// The pixels of one shared read state, or null with -1 sizes. While the state
// exists a further call returns the same image: call PNG_ReleaseReader once
// the pixels are copied. Main thread only.
uint8_t* PNG_DecodeToRGBA(const void* data, size_t size, int* width, int* height, bool scale);
void PNG_ReleaseReader();
bool PNG_GetSize(const void* data, size_t size, int* width, int* height);

// Completion of an asynchronous PNG or GIF decode: called on the worker; the
// receiver owns pixels (an engine-allocator block; null with -1 sizes on
// failure).
typedef void (*ImageDecodeDone)(uint8_t* pixels, int width, int height, void* user);
// The JPEG form also receives the option flag.
typedef void (*JpegDecodeDone)(uint8_t* pixels, int width, int height, void* user, bool option);

// The asynchronous decodes run as jobs of jobs under the task token (-1 none).
// The requester keeps data alive until the completion arrives. False, with
// the caller keeping its data, for missing data, size or completion, or when
// the job manager refuses.
bool PNG_DecodeAsync(JobManager* jobs, const void* data, size_t size, ImageDecodeDone done, void* user,
                     int32_t token, bool scale);
bool GIF_DecodeAsync(JobManager* jobs, const void* data, size_t size, ImageDecodeDone done, void* user,
                     int32_t token, bool option);
bool JPEG_DecodeAsync(JobManager* jobs, const void* data, size_t size, JpegDecodeDone done, void* user,
                      int32_t token, bool option);

// ---- GIF ----

// The first frame over the logical screen; bleed colours transparent pixels
// from their opaque neighbours. Free with GIF_FreePixels.
uint8_t* ReadGIF(const void* data, size_t size, int* width, int* height, bool bleed);
bool GIF_GetSize(const void* data, size_t size, int* width, int* height);
void GIF_FreePixels(uint8_t* pixels);

// ---- JPEG ----

// Free with JPEG_FreePixels. A broken image raises the runtime error report
// with the library's message.
uint8_t* JPEG_DecodeToRGBA(const void* data, size_t size, int* width, int* height);
bool JPEG_GetSize(const void* data, size_t size, int* width, int* height);
void JPEG_FreePixels(uint8_t* pixels);

// ---- DDS ----

// Texture format numbers a DDS header gives.
constexpr int kDdsFormatDXT5 = 5;
constexpr int kDdsFormatBC7 = 16;
constexpr int kDdsFormatCustom = 17;

// True when the header is accepted. format is written only for the codes the
// runner knows ("DX10" with another DXGI format leaves it as the caller set
// it); the reserved words are written for the custom code.
bool DDS_ParseHeader(const void* data, size_t size, int* width, int* height, int* mipCount, int* format,
                     uint32_t* reserved1 = nullptr, uint32_t* reserved2 = nullptr);
// A new block holding the payload after the header; null when there is none.
// *payloadSize (optional) receives its byte count.
uint8_t* DDS_CopyPayload(const void* data, size_t size, size_t* payloadSize = nullptr);
void DDS_FreePayload(uint8_t* payload);

// ---- shared ----

// Fills the destination with 2 x 2 block averages stepped through the source
// in 16.16 fixed point; the destination may be the source block when halving.
void Pixels_Downscale(int dstWidth, int dstHeight, uint8_t* dst, int srcWidth, int srcHeight, const uint8_t* src);

// Writes width x height pixels as an RGBA PNG file in the save area, creating
// its folder. True when the file was written.
bool write_png_file(const char* fileName, const uint8_t* pixels, int width, int height);
