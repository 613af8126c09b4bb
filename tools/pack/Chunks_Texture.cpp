/*
 * Encodes RGBA pixels to an in-memory PNG through libpng, and writes two chunks that link records
 * by labels. Both chunk writers emit the referring words first and bind their labels afterwards,
 * in the same order, so the index arithmetic of the two passes must agree. Offsets stay
 * placeholders until the builder lays the package out.
 */
#include "tools/pack/Chunks_Texture.h"

#include <png.h>

namespace pack {

namespace {

// libpng delivers the file in pieces; the I/O pointer is the output vector given to
// png_set_write_fn.
void Append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Passed explicitly because a null flush callback makes libpng use its default, which treats the
// I/O pointer as a FILE*.
void NoFlush(png_structp) {}

}  // namespace

std::vector<uint8_t> EncodePng(int width, int height, const uint8_t* rgba) {
  std::vector<uint8_t> out;
  if (width <= 0 || height <= 0 || rgba == nullptr) return out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    return out;
  }
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  // Rows are tightly packed, 4 bytes a pixel. The size_t arithmetic matters: 30000 x 30000 x 4 is
  // 3.6 billion, beyond a 32-bit int.
  for (int y = 0; y < height; ++y)
    rows[size_t(y)] = const_cast<png_bytep>(rgba + size_t(y) * size_t(width) * 4);
  // A libpng error in the calls below jumps back here. Returning a fresh vector drops the bytes
  // already appended to out, and rows is built before this point so that the jump does not skip
  // its construction or destruction.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, Append, NoFlush);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // No row filters and zlib's fastest level: the pages written here are flat
  // fills and glyph grids, which that packs nearly as small, where libpng's
  // default search over every filter for each row costs most of the
  // writing time (and the stand-in package is written for each test).
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 1);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

namespace {

void List(Chunk& c, Label label, const std::vector<uint32_t>& ids) {
  c.Bind(label);
  c.U32(uint32_t(ids.size()));
  for (uint32_t id : ids) c.U32(id);
}

}  // namespace

Chunk WriteTextureGroups(Builder& builder, const std::vector<TextureGroupSpec>& groups) {
  Chunk c = builder.AddChunk("TGIN");
  c.U32(1);
  std::vector<Label> slots = c.OffsetList(uint32_t(groups.size()), "texture group");
  std::vector<Label> lists;
  for (size_t i = 0; i < groups.size(); ++i) {
    const TextureGroupSpec& g = groups[i];
    c.Bind(slots[i]);
    c.Str(g.name);
    c.Str(g.directory);
    c.Str(g.extension);
    c.U32(g.loadType);
    // Four labels a group, so list k of group i is lists[4 * i + k]: the fonts of group 2 are
    // lists[10].
    for (int k = 0; k < 4; ++k) {
      lists.push_back(builder.NewLabel("texture group list"));
      c.Ref(lists.back());
    }
  }
  // An empty list still gets its label bound and a count of 0; Build() throws on a referenced
  // label left unbound.
  for (size_t i = 0; i < groups.size(); ++i) {
    const TextureGroupSpec& g = groups[i];
    List(c, lists[4 * i + 0], g.pages);
    List(c, lists[4 * i + 1], g.sprites);
    List(c, lists[4 * i + 2], g.fonts);
    List(c, lists[4 * i + 3], g.tilesets);
  }
  return c;
}

Chunk WriteEmbeddedImages(Builder& builder, const std::vector<EmbeddedImageSpec>& images) {
  Chunk c = builder.AddChunk("EMBI");
  c.U32(1);
  c.U32(uint32_t(images.size()));
  std::vector<Label> entries;
  for (const EmbeddedImageSpec& image : images) {
    c.Str(image.name);
    entries.push_back(builder.NewLabel("embedded image entry"));
    c.Ref(entries.back());
  }
  for (size_t i = 0; i < images.size(); ++i) {
    const TexturePageEntryInfo& e = images[i].entry;
    c.Bind(entries[i]);
    // Eleven 16-bit fields, 22 bytes an entry; a negative value keeps its two's complement bits,
    // so -1 is stored as 0xFFFF.
    for (int16_t v : {e.sourceX, e.sourceY, e.sourceWidth, e.sourceHeight, e.targetX, e.targetY, e.targetWidth,
                      e.targetHeight, e.boundingWidth, e.boundingHeight, e.texturePage})
      c.U16(uint16_t(v));
  }
  return c;
}

}  // namespace pack
