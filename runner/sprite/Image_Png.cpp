// PNG reading through libpng into RGBA pixels, the texture-scale halving,
// and the PNG writer.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <string>

#include "runner/base/Console.h"
#include "runner/base/JobManager.h"
#include "runner/base/MemoryManager.h"
#include "runner/io/FileBuffered.h"
#include "runner/io/FilePath.h"
#include "runner/sprite/Image.h"

namespace {

// ApplyGlobalScale divides this by two for each halving: 1 leaves images alone, 2 halves them
// once, 4 twice, and 3 once, because 3 / 2 is 1.
int g_TextureGlobalScale = 1;

constexpr size_t kPngSignatureBytes = 8;

// One PNG read over a block.
struct PngReadState {
  bool error;
  const uint8_t* data;
  size_t size;
  size_t cursor;  // next byte the library gets
  int width;
  int height;
  png_structp png;
  png_infop info;
  png_infop endInfo;
  uint8_t* pixels;        // width x height x 4 bytes
  bool ownsPixels;        // false when the caller supplied the block
  png_bytep* rows;        // one pointer per row, top row first
};

// The image held for PNG_DecodeToRGBA, with its pixels, from a successful decode until
// PNG_ReleaseReader.
PngReadState* g_SharedPng = nullptr;

void PngReadData(png_structp png, png_bytep out, png_size_t length) {
  auto* s = static_cast<PngReadState*>(png_get_io_ptr(png));
  // The cursor never passes size, so the subtraction cannot wrap. With 100 bytes and the cursor at
  // 90, a request for 20 exceeds the 10 left, and png_error jumps back into ReadPng.
  if (length > s->size - s->cursor) png_error(png, "read past the end of the data");
  std::memcpy(out, s->data + s->cursor, length);
  s->cursor += length;
}

// Errors leave through the long jump; the library prints nothing itself.
void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

// Clearing the pointers makes a second call do nothing, which matters because FreeState calls this
// again after ReadPng has already done so. Pixels and row pointers are left alone.
void DestroyLibraryRecords(PngReadState* s) {
  if (s->png) png_destroy_read_struct(&s->png, s->info ? &s->info : nullptr, s->endInfo ? &s->endInfo : nullptr);
  s->png = nullptr;
  s->info = nullptr;
  s->endInfo = nullptr;
}

void FreeState(PngReadState* s) {
  if (s == nullptr) return;
  DestroyLibraryRecords(s);
  // Pixels supplied from outside, as PngJob does, are not freed here; their supplier stays
  // responsible for them.
  if (s->ownsPixels) MEM_FREE(s->pixels);
  MEM_FREE(s->rows);
  delete s;
}

PngReadState* NewState(const void* data, size_t size) {
  auto* s = new PngReadState{};
  s->data = static_cast<const uint8_t*>(data);
  s->size = size;
  s->width = -1;
  s->height = -1;
  return s;
}

// Reads the header and sets up the transforms to 8-bit RGBA; with full, also
// the pixels into s->pixels (allocated unless the caller supplied a block of
// width x height x 4 bytes). False with the error flag set on any failure.
bool ReadPng(PngReadState* s, bool full) {
  // The tests run from left to right, so the signature is compared only when there are at least
  // eight bytes to read.
  if (s->data == nullptr || s->size < kPngSignatureBytes || png_sig_cmp(s->data, 0, kPngSignatureBytes) != 0) {
    Console_Printf("Not a PNG\n");
    s->error = true;
    Console_Printf("ReadPNG :: a PNG error occured\n");
    return false;
  }
  // Reading restarts just behind the signature, which lets PngJob run this function twice on one
  // state. The library is told below, through png_set_sig_bytes, that those eight bytes are
  // already consumed.
  s->cursor = kPngSignatureBytes;
  s->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (s->png) s->info = png_create_info_struct(s->png);
  if (s->info) s->endInfo = png_create_info_struct(s->png);
  // Each record is created only if the one before it exists, so this single test catches a failure
  // of any of the three.
  if (s->endInfo == nullptr) {
    s->error = true;
    Console_Printf("ReadPNG :: a PNG error occured\n");
    DestroyLibraryRecords(s);
    return false;
  }
  // Library errors from here on, and the png_error calls in this file, come back to this point.
  // Only s is needed then, and it is not reassigned after setjmp. Pixels and rows allocated by
  // then hang on s and are left for the caller to release.
  if (setjmp(png_jmpbuf(s->png))) {
    s->error = true;
    Console_Printf("ReadPNG :: a PNG error occured\n");
    DestroyLibraryRecords(s);
    return false;
  }
  png_set_read_fn(s->png, s, PngReadData);
  png_set_sig_bytes(s->png, int(kPngSignatureBytes));
  png_read_info(s->png, s->info);

  const int colourType = png_get_color_type(s->png, s->info);
  const bool hasTransparency = png_get_valid(s->png, s->info, PNG_INFO_tRNS) != 0;
  // The transforms bring each colour type to the same layout: grey is widened to three channels,
  // palette indices become colours, and an alpha byte is added where the image has none.
  if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(s->png);
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(s->png);
  if (hasTransparency) {
    // A transparency chunk becomes the alpha channel for every colour type,
    // so the rows always hold four bytes per pixel.
    png_set_tRNS_to_alpha(s->png);
  } else if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_RGB ||
             colourType == PNG_COLOR_TYPE_PALETTE) {
    // Without a transparency chunk these types have three bytes per pixel after the steps above.
    // The filler appends an opaque fourth. Types that already carry alpha must not get it.
    png_set_filler(s->png, 0xFF, PNG_FILLER_AFTER);
  }
  if (png_get_bit_depth(s->png, s->info) == 16) png_set_strip_16(s->png);
  png_set_interlace_handling(s->png);
  const png_uint_32 width = png_get_image_width(s->png, s->info);
  const png_uint_32 height = png_get_image_height(s->png, s->info);
  // This makes the requested transforms take effect in the reported row size, so it has to follow
  // all the png_set calls and precede the png_get_rowbytes check.
  png_read_update_info(s->png, s->info);
  // The row size check protects the pixel block: a 100-pixel row must come out as exactly 400
  // bytes, or png_read_image would not match the rows laid out below.
  if (!Image_SizeAcceptable(width, height) || png_get_rowbytes(s->png, s->info) != size_t(width) * 4)
    png_error(s->png, "unsupported size");
  s->width = int(width);
  s->height = int(height);
  if (!full) {
    DestroyLibraryRecords(s);
    return true;
  }

  const size_t rowBytes = size_t(width) * 4;
  // A block supplied by the caller is used as it is and must hold the whole image. Otherwise one
  // is allocated here and marked as owned, so that FreeState releases it.
  if (s->pixels == nullptr) {
    s->pixels = static_cast<uint8_t*>(MEM_ALLOC(rowBytes * height));
    s->ownsPixels = true;
  }
  if (s->rows == nullptr) s->rows = static_cast<png_bytep*>(MEM_ALLOC(sizeof(png_bytep) * height));
  for (png_uint_32 i = 0; i < height; ++i) s->rows[i] = s->pixels + rowBytes * i;
  png_read_image(s->png, s->rows);
  // The rest of the stream is read as well, so an error behind the pixel data still fails the
  // whole decode.
  png_read_end(s->png, s->endInfo);
  DestroyLibraryRecords(s);
  return true;
}

// Halves the image in place while the remaining global scale is at least 2
// and both sizes are at least 2.
void ApplyGlobalScale(uint8_t* pixels, int* width, int* height) {
  int factor = g_TextureGlobalScale;
  while (factor >= 2 && *width >= 2 && *height >= 2) {
    // Source and destination are the same block. That works because the output position never gets
    // ahead of the pixels still to be read. With a scale of 4, 100 x 60 becomes 50 x 30 and then
    // 25 x 15; odd sizes round down, and the allocation keeps its original size.
    Pixels_Downscale(*width / 2, *height / 2, pixels, *width, *height, pixels);
    *width /= 2;
    *height /= 2;
    factor /= 2;
  }
}

struct DecodeJob {
  const void* data;
  uint32_t size;
  bool option;
  ImageDecodeDone done;
  void* user;
};

// Decodes in two passes over one state: the first reads only the header to learn the size, the
// second fills a block allocated here. That block outlives the state, because the callback
// receives it.
void PngJob(void* raw) {
  auto* job = static_cast<DecodeJob*>(raw);
  PngReadState* s = NewState(job->data, job->size);
  uint8_t* pixels = nullptr;
  int width = -1, height = -1;
  if (ReadPng(s, false)) {
    const int w = s->width, h = s->height;
    s->pixels = static_cast<uint8_t*>(MEM_ALLOC(size_t(w) * size_t(h) * 4));
    // Marking the block as not owned keeps FreeState from releasing pixels that are about to be
    // handed to the callback. In return, the failure branch below has to free them itself.
    s->ownsPixels = false;
    if (ReadPng(s, true)) {
      pixels = s->pixels;
      width = w;
      height = h;
      if (job->option) ApplyGlobalScale(pixels, &width, &height);
    } else {
      MEM_FREE(s->pixels);
    }
    s->pixels = nullptr;
  }
  FreeState(s);
  // Called on success and on failure alike; a failed decode passes null and -1 for both sizes.
  job->done(pixels, width, height, job->user);
  delete job;
}

}  // namespace

bool Image_SizeAcceptable(int64_t width, int64_t height) {
  // Each side is checked against its limit before the product is formed, so the multiplication
  // only ever sees bounded values.
  return width > 0 && height > 0 && width <= kImageMaxDimension && height <= kImageMaxDimension &&
         width * height <= kImageMaxPixels;
}

void Image_SetTextureGlobalScale(int scale) { g_TextureGlobalScale = scale; }

// The returned pixels belong to the shared reader, so the caller must not free them, and they are
// valid only until PNG_ReleaseReader. While a reader is held, further calls return the same image
// and ignore data, size and scale; release it before decoding another.
uint8_t* PNG_DecodeToRGBA(const void* data, size_t size, int* width, int* height, bool scale) {
  if (g_SharedPng == nullptr) {
    g_SharedPng = NewState(data, size);
    if (!ReadPng(g_SharedPng, true)) {
      FreeState(g_SharedPng);
      g_SharedPng = nullptr;
      *width = -1;
      *height = -1;
      return nullptr;
    }
    // Scaling happens once, when the reader is filled, and updates the stored size, so repeated
    // calls report the dimensions of the scaled pixels.
    if (scale) ApplyGlobalScale(g_SharedPng->pixels, &g_SharedPng->width, &g_SharedPng->height);
  }
  *width = g_SharedPng->width;
  *height = g_SharedPng->height;
  return g_SharedPng->pixels;
}

void PNG_ReleaseReader() {
  FreeState(g_SharedPng);
  g_SharedPng = nullptr;
}

bool PNG_GetSize(const void* data, size_t size, int* width, int* height) {
  PngReadState* s = NewState(data, size);
  // Only the header is read, and the global scale is not applied: the result can be larger than
  // what a scaled decode returns.
  const bool ok = ReadPng(s, false);
  *width = ok ? s->width : -1;
  *height = ok ? s->height : -1;
  FreeState(s);
  return ok;
}

bool PNG_DecodeAsync(JobManager* jobs, const void* data, size_t size, ImageDecodeDone done, void* user,
                     int32_t token, bool scale) {
  if (jobs == nullptr || data == nullptr || size == 0 || done == nullptr || size > UINT32_MAX) return false;
  auto* job = new DecodeJob{data, uint32_t(size), scale, done, user};
  // The encoded data is not copied and must outlive the job. If the submission is refused, the job
  // is deleted here and the callback does not run.
  if (jobs->Submit(PngJob, nullptr, job, token, nullptr, 0, false) == -1) {
    delete job;
    return false;
  }
  return true;
}

// Each output pixel averages a 2 x 2 block whose corner is found by stepping through the source in
// 16.16 fixed point. Going from 5 columns to 2, the step is 163840, or 2.5, so the blocks start at
// columns 0 and 2 and column 4 is not read.
void Pixels_Downscale(int dstWidth, int dstHeight, uint8_t* dst, int srcWidth, int srcHeight, const uint8_t* src) {
  if (dstWidth <= 0 || dstHeight <= 0 || srcWidth <= 0 || srcHeight <= 0) return;
  // The size is widened to 64 bits before the shift, since 32768 << 16 no longer fits in a signed
  // 32-bit integer.
  const uint32_t stepX = uint32_t((int64_t(srcWidth) << 16) / dstWidth);
  const uint32_t stepY = uint32_t((int64_t(srcHeight) << 16) / dstHeight);
  uint8_t* out = dst;
  uint64_t y = 0;
  for (int i = 0; i < dstHeight; ++i, y += stepY) {
    const int sy = int(y >> 16);
    // At the last row the neighbour is the row itself, so a source one pixel high is averaged with
    // itself instead of being read past its end. Columns are treated the same way.
    const int sy1 = sy + 1 < srcHeight ? sy + 1 : sy;
    uint64_t x = 0;
    for (int j = 0; j < dstWidth; ++j, x += stepX) {
      const int sx = int(x >> 16);
      const int sx1 = sx + 1 < srcWidth ? sx + 1 : sx;
      const uint8_t* p00 = src + (size_t(sy) * srcWidth + sx) * 4;
      const uint8_t* p01 = src + (size_t(sy) * srcWidth + sx1) * 4;
      const uint8_t* p10 = src + (size_t(sy1) * srcWidth + sx) * 4;
      const uint8_t* p11 = src + (size_t(sy1) * srcWidth + sx1) * 4;
      // The average is complete before anything is written, because the destination pixel may be
      // one of the four sources when scaling in place. The division truncates: 10, 11, 11, 11
      // gives 43 / 4 = 10.
      uint8_t avg[4];
      for (int c = 0; c < 4; ++c) avg[c] = uint8_t((p00[c] + p01[c] + p10[c] + p11[c]) / 4);
      std::memcpy(out, avg, 4);
      out += 4;
    }
  }
}

// ---------------------------------------------------------------------------
// Writer

namespace {

void PngWriteData(png_structp png, png_bytep bytes, png_size_t length) {
  BufferedFile_Write(static_cast<BufferedFile*>(png_get_io_ptr(png)), bytes, 1, length);
}
void PngFlush(png_structp) {}

// One stage of the writer under the library's long jump; false after an
// error (the stage's text printed).
template <class F>
bool PngStage(png_structp png, const char* failure, F&& stage) {
  // Each stage arms the jump anew, because the target set by the previous stage lies in a call
  // that has already returned.
  if (setjmp(png_jmpbuf(png))) {
    Console_Printf("%s", failure);
    return false;
  }
  stage();
  return true;
}

}  // namespace

bool write_png_file(const char* fileName, const uint8_t* pixels, int width, int height) {
  char path[2048];
  // The resolved path serves only to reject unusable names and to create the parent directory; the
  // open below is given the original name.
  if (fileName == nullptr || Path_ResolveSave(path, sizeof path, fileName) != 0 || path[0] == '\0') return false;
  File_CreateParentDir(path);
  BufferedFile* file = BufferedFile_Open(fileName, "wb");
  if (file == nullptr) return false;

  bool ok = false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  png_infop info = nullptr;
  png_bytep* rows = nullptr;
  if (png == nullptr) {
    Console_Printf("[write_png_file] png_create_write_struct failed\n");
  } else if ((info = png_create_info_struct(png)) == nullptr) {
    Console_Printf("[write_png_file] png_create_info_struct failed\n");
  } else if (pixels != nullptr && width > 0 && height > 0) {
    // Rows are taken as tightly packed, width x 4 bytes each, top row first. The table holds
    // pointers into the caller's pixels, so nothing is copied.
    rows = static_cast<png_bytep*>(MEM_ALLOC(sizeof(png_bytep) * size_t(height)));
    for (int i = 0; i < height; ++i) rows[i] = const_cast<png_bytep>(pixels + size_t(i) * size_t(width) * 4);
    // The && chain stops at the first failed stage, and the order is fixed: output function,
    // header, rows, end.
    ok = PngStage(png, "[write_png_file] Error during init_io\n",
                  [&] { png_set_write_fn(png, file, PngWriteData, PngFlush); }) &&
         PngStage(png, "[write_png_file] Error during writing header\n",
                  [&] {
                    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
                    png_write_info(png, info);
                  }) &&
         PngStage(png, "[write_png_file] Error during writing bytes", [&] { png_write_image(png, rows); }) &&
         PngStage(png, "[write_png_file] Error during end of write", [&] { png_write_end(png, nullptr); });
  } else {
    // Reached for null pixels or a size that is not positive; ok stays false, so the file is given
    // up below.
    Console_Printf("[write_png_file] Error during writing header\n");
  }
  MEM_FREE(rows);
  if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  // The file reaches the disk only when every stage succeeded.
  if (!ok) file->named = false;
  // The file is closed on success and failure alike, and a failed close also makes the function
  // return false.
  const bool written = BufferedFile_Close(file);
  return ok && written;
}
