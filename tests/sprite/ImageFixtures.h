// Small image files made in memory with the image libraries, for the decoder
// and writer tests.
#pragma once

#include <gif_lib.h>
#include <png.h>
#include <stdio.h>

#include <jpeglib.h>

#include <cstring>
#include <vector>

namespace imgtest {

using Bytes = std::vector<uint8_t>;

inline void PngAppend(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
inline void PngNoFlush(png_structp) {}

// A PNG of the colour type and depth; rows hold the raw samples as the type
// has them. palette/trans are used for palette images (trans also for a
// tRNS chunk on other types when transColour is given).
struct PngSpec {
  int width = 1, height = 1, colourType = PNG_COLOR_TYPE_RGB_ALPHA, bitDepth = 8;
  std::vector<Bytes> rows;
  std::vector<png_color> palette;
  Bytes trans;
  bool transColour = false;
  png_color_16 transValue{};
};

inline Bytes MakePng(const PngSpec& spec) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, PngAppend, PngNoFlush);
  png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!spec.palette.empty()) png_set_PLTE(png, info, spec.palette.data(), int(spec.palette.size()));
  if (!spec.trans.empty()) png_set_tRNS(png, info, spec.trans.data(), int(spec.trans.size()), nullptr);
  if (spec.transColour) png_set_tRNS(png, info, nullptr, 0, const_cast<png_color_16*>(&spec.transValue));
  png_write_info(png, info);
  for (const Bytes& row : spec.rows) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// An RGBA PNG of the pixels (R, G, B, A bytes, rows top first).
inline Bytes MakeRgbaPng(int w, int h, const Bytes& rgba) {
  PngSpec s;
  s.width = w;
  s.height = h;
  for (int y = 0; y < h; ++y) s.rows.emplace_back(rgba.begin() + y * w * 4, rgba.begin() + (y + 1) * w * 4);
  return MakePng(s);
}

inline int GifAppend(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

// A one-frame GIF over a screen of w x h with the frame at (left, top) of
// fw x fh; graphicControl: the 4 bytes of a graphic-control extension, or
// empty for none. localMap puts the colours in the frame instead of the
// screen.
struct GifSpec {
  int width = 1, height = 1, left = 0, top = 0, frameWidth = -1, frameHeight = -1;
  std::vector<GifColorType> colours;
  Bytes indices;
  Bytes graphicControl;
  bool localMap = false;
};

inline Bytes MakeGif(const GifSpec& spec) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, GifAppend, &error);
  int count = 2;
  while (count < int(spec.colours.size())) count *= 2;
  std::vector<GifColorType> colours = spec.colours;
  colours.resize(size_t(count));
  ColorMapObject* map = GifMakeMapObject(count, colours.data());
  const int fw = spec.frameWidth < 0 ? spec.width : spec.frameWidth;
  const int fh = spec.frameHeight < 0 ? spec.height : spec.frameHeight;
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, spec.width, spec.height, 8, 0, spec.localMap ? nullptr : map);
  if (!spec.graphicControl.empty())
    EGifPutExtension(gif, 0xF9, int(spec.graphicControl.size()), spec.graphicControl.data());
  EGifPutImageDesc(gif, spec.left, spec.top, fw, fh, false, spec.localMap ? map : nullptr);
  Bytes line(static_cast<size_t>(fw), 0);
  for (int y = 0; y < fh; ++y) {
    std::memcpy(line.data(), spec.indices.data() + size_t(y) * fw, size_t(fw));
    EGifPutLine(gif, line.data(), fw);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

// A baseline JPEG of the samples (components 1 grey or 3 RGB) at quality 100.
inline Bytes MakeJpeg(int w, int h, int components, const Bytes& samples) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* mem = nullptr;
  unsigned long memSize = 0;
  jpeg_mem_dest(&cinfo, &mem, &memSize);
  cinfo.image_width = JDIMENSION(w);
  cinfo.image_height = JDIMENSION(h);
  cinfo.input_components = components;
  cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 100, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(samples.data() + size_t(cinfo.next_scanline) * w * components);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  Bytes out(mem, mem + memSize);
  jpeg_destroy_compress(&cinfo);
  free(mem);
  return out;
}

inline void PutU32(Bytes& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// A DDS file: header fields as given, then payload bytes.
inline Bytes MakeDds(uint32_t width, uint32_t height, uint32_t mips, const char* fourCC, uint32_t dxgi,
                     size_t payload) {
  const bool dx10 = std::strcmp(fourCC, "DX10") == 0;
  Bytes b((dx10 ? 148 : 128) + payload, 0);
  std::memcpy(b.data(), "DDS ", 4);
  PutU32(b, 4, 124);
  PutU32(b, 12, height);
  PutU32(b, 16, width);
  PutU32(b, 28, mips);
  PutU32(b, 76, 32);
  PutU32(b, 80, 4);
  std::memcpy(b.data() + 84, fourCC, 4);
  if (dx10) PutU32(b, 128, dxgi);
  for (size_t i = 0; i < payload; ++i) b[b.size() - payload + i] = uint8_t(i);
  return b;
}

}  // namespace imgtest
