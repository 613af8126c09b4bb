// GIF reading through giflib: the first frame over the logical screen.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "runner/base/Console.h"
#include "runner/base/JobManager.h"
#include "runner/base/MemoryManager.h"
#include "runner/sprite/Image.h"

namespace {

// Graphic-control extension: function code and the transparency bit.
constexpr int kGraphicControlCode = 0xF9;
constexpr int kGraphicControlBytes = 4;

struct GifCursor {
  const uint8_t* data;
  size_t size;
  size_t at;
};

// A read that would pass the end of the block returns no bytes.
int GifRead(GifFileType* gif, GifByteType* out, int length) {
  auto* c = static_cast<GifCursor*>(gif->UserData);
  if (length < 0 || size_t(length) > c->size - c->at) return 0;
  std::memcpy(out, c->data + c->at, size_t(length));
  c->at += size_t(length);
  return length;
}

GifFileType* OpenGif(GifCursor* cursor) {
  int error = 0;
  return DGifOpen(cursor, GifRead, &error);
}

void CloseGif(GifFileType* gif) {
  int error = 0;
  DGifCloseFile(gif, &error);
}

// Transparent pixels take the average colour of the opaque pixels in their
// 3 x 3 neighbourhood. Only opaque pixels are read, so the order is free.
// Opaque pixels lie only inside the frame (d), so only the frame and the ring
// of pixels around it can change: the walk stays there, and a small frame on
// a huge screen costs no more than the frame.
void Bleed(uint8_t* px, int width, int height, const GifImageDesc& d) {
  const int left = std::max(0, d.Left - 1), right = std::min(width, d.Left + d.Width + 1);
  const int top = std::max(0, d.Top - 1), bottom = std::min(height, d.Top + d.Height + 1);
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      uint8_t* p = px + (size_t(y) * width + x) * 4;
      if (p[3] != 0) continue;
      int r = 0, g = 0, b = 0, n = 0;
      for (int yy = y - 1; yy <= y + 1; ++yy) {
        if (yy < 0 || yy >= height) continue;
        for (int xx = x - 1; xx <= x + 1; ++xx) {
          if (xx < 0 || xx >= width) continue;
          const uint8_t* q = px + (size_t(yy) * width + xx) * 4;
          if (q[3] == 0) continue;
          r += q[0], g += q[1], b += q[2], ++n;
        }
      }
      if (n > 0) {
        p[0] = uint8_t(r / n);
        p[1] = uint8_t(g / n);
        p[2] = uint8_t(b / n);
      }
    }
  }
}

uint8_t* DecodeGif(const void* data, size_t size, int* width, int* height, bool bleed) {
  *width = -1;
  *height = -1;
  if (data == nullptr) return nullptr;
  GifCursor cursor{static_cast<const uint8_t*>(data), size, 0};
  GifFileType* gif = OpenGif(&cursor);
  if (gif == nullptr) return nullptr;
  // The screen size is checked before the frames are read, so a huge screen
  // is refused before anything is allocated for it.
  if (!Image_SizeAcceptable(gif->SWidth, gif->SHeight) || DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) {
    CloseGif(gif);
    Console_Printf("ReadGIF :: a GIF error occured\n");
    return nullptr;
  }
  const SavedImage& frame = gif->SavedImages[0];
  int transparent = -1;
  for (int i = 0; i < frame.ExtensionBlockCount; ++i) {
    const ExtensionBlock& e = frame.ExtensionBlocks[i];
    if (e.Function == kGraphicControlCode && e.ByteCount == kGraphicControlBytes && (e.Bytes[0] & 1))
      transparent = e.Bytes[3];
  }
  const int w = gif->SWidth, h = gif->SHeight;
  auto* px = static_cast<uint8_t*>(MEM_ALLOC(size_t(w) * size_t(h) * 4));
  const ColorMapObject* map = gif->SColorMap ? gif->SColorMap : frame.ImageDesc.ColorMap;
  if (map != nullptr && frame.RasterBits != nullptr) {
    // The frame lies at its own position on the screen, clipped to it; the
    // screen outside the frame stays transparent black.
    const GifImageDesc& d = frame.ImageDesc;
    for (int fy = 0; fy < d.Height; ++fy) {
      const int y = d.Top + fy;
      if (y < 0 || y >= h) continue;
      for (int fx = 0; fx < d.Width; ++fx) {
        const int x = d.Left + fx;
        if (x < 0 || x >= w) continue;
        const int index = frame.RasterBits[size_t(fy) * d.Width + fx];
        if (index >= map->ColorCount) continue;
        uint8_t* p = px + (size_t(y) * w + x) * 4;
        p[0] = map->Colors[index].Red;
        p[1] = map->Colors[index].Green;
        p[2] = map->Colors[index].Blue;
        p[3] = index == transparent ? 0 : 0xFF;
      }
    }
    if (bleed) Bleed(px, w, h, d);
  }
  CloseGif(gif);
  *width = w;
  *height = h;
  return px;
}

struct GifJob {
  const void* data;
  uint32_t size;
  bool option;
  ImageDecodeDone done;
  void* user;
};

void GifJobRun(void* raw) {
  auto* job = static_cast<GifJob*>(raw);
  int width = -1, height = -1;
  // The asynchronous decode always bleeds (texture pages).
  uint8_t* pixels = DecodeGif(job->data, job->size, &width, &height, true);
  job->done(pixels, width, height, job->user);
  delete job;
}

}  // namespace

uint8_t* ReadGIF(const void* data, size_t size, int* width, int* height, bool bleed) {
  return DecodeGif(data, size, width, height, bleed);
}

bool GIF_GetSize(const void* data, size_t size, int* width, int* height) {
  if (data == nullptr) return false;
  GifCursor cursor{static_cast<const uint8_t*>(data), size, 0};
  GifFileType* gif = OpenGif(&cursor);
  if (gif == nullptr) return false;
  *width = gif->SWidth;
  *height = gif->SHeight;
  CloseGif(gif);
  return true;
}

void GIF_FreePixels(uint8_t* pixels) { MEM_FREE(pixels); }

bool GIF_DecodeAsync(JobManager* jobs, const void* data, size_t size, ImageDecodeDone done, void* user,
                     int32_t token, bool option) {
  if (jobs == nullptr || data == nullptr || size == 0 || done == nullptr || size > UINT32_MAX) return false;
  auto* job = new GifJob{data, uint32_t(size), option, done, user};
  if (jobs->Submit(GifJobRun, nullptr, job, token, nullptr, 0, false) == -1) {
    delete job;
    return false;
  }
  return true;
}
