// Software decoder for BC7 blocks: 16 bytes encode 4x4 RGBA8 texels in one
// of eight modes. The lowest set bit of the first byte names the mode; the
// mode fixes how many subsets (1-3) share the block, how the block is split
// between them (one of 64 partition shapes), the endpoint precision and
// P-bits, the index widths and whether alpha is swapped into another channel.
//
// Fields are read from bit 0 upward in the order: mode, partition, rotation,
// index selector, endpoint channels (all reds, all greens, all blues, all
// alphas, endpoint pairs by subset), P-bits, colour indices, alpha indices.
// Each subset's anchor texel stores its index with one bit less (the top bit
// is implied zero).
#include <cstring>
#include <utility>

#include "runner/gfx/Texture_Internal.h"

namespace {

struct ModeInfo {
  int subsets;
  int partitionBits;
  int rotationBits;
  int selectorBits;   // mode 4's index selector
  int colourBits;     // per channel, before the P-bit
  int alphaBits;      // 0: alpha is opaque
  int endpointPBits;  // 1: one P-bit per endpoint
  int sharedPBits;    // 1: one P-bit per subset, shared by its two endpoints
  int indexBits;
  int secondIndexBits;  // modes 4 and 5: separate alpha indices
};

constexpr ModeInfo kModes[8] = {
    {3, 4, 0, 0, 4, 0, 1, 0, 3, 0}, {2, 6, 0, 0, 6, 0, 0, 1, 3, 0}, {3, 6, 0, 0, 5, 0, 0, 0, 2, 0},
    {2, 6, 0, 0, 7, 0, 1, 0, 2, 0}, {1, 0, 2, 1, 5, 6, 0, 0, 2, 3}, {1, 0, 2, 0, 7, 8, 0, 0, 2, 2},
    {1, 0, 0, 0, 7, 7, 1, 0, 4, 0}, {2, 6, 0, 0, 5, 5, 1, 0, 2, 0},
};

// Two-subset shapes: bit t set when texel t belongs to subset 1.
constexpr uint16_t kPartitions2[64] = {
    0xCCCC, 0x8888, 0xEEEE, 0xECC8, 0xC880, 0xFEEC, 0xFEC8, 0xEC80, 0xC800, 0xFFEC, 0xFE80, 0xE800, 0xFFE8,
    0xFF00, 0xFFF0, 0xF000, 0xF710, 0x008E, 0x7100, 0x08CE, 0x008C, 0x7310, 0x3100, 0x8CCE, 0x088C, 0x3110,
    0x6666, 0x366C, 0x17E8, 0x0FF0, 0x718E, 0x399C, 0xAAAA, 0xF0F0, 0x5A5A, 0x33CC, 0x3C3C, 0x55AA, 0x9696,
    0xA55A, 0x73CE, 0x13C8, 0x324C, 0x3BDC, 0x6996, 0xC33C, 0x9966, 0x0660, 0x0272, 0x04E4, 0x4E40, 0x2720,
    0xC936, 0x936C, 0x39C6, 0x639C, 0x9336, 0x9CC6, 0x817E, 0xE718, 0xCCF0, 0x0FCC, 0x7744, 0xEE22,
};

// Three-subset shapes: two bits per texel, texel 0 in the lowest bits.
constexpr uint32_t kPartitions3[64] = {
    0xAA685050, 0x6A5A5040, 0x5A5A4200, 0x5450A0A8, 0xA5A50000, 0xA0A05050, 0x5555A0A0, 0x5A5A5050,
    0xAA550000, 0xAA555500, 0xAAAA5500, 0x90909090, 0x94949494, 0xA4A4A4A4, 0xA9A59450, 0x2A0A4250,
    0xA5945040, 0x0A425054, 0xA5A5A500, 0x55A0A0A0, 0xA8A85454, 0x6A6A4040, 0xA4A45000, 0x1A1A0500,
    0x0050A4A4, 0xAAA59090, 0x14696914, 0x69691400, 0xA08585A0, 0xAA821414, 0x50A4A450, 0x6A5A0200,
    0xA9A58000, 0x5090A0A8, 0xA8A09050, 0x24242424, 0x00AA5500, 0x24924924, 0x24499224, 0x50A50A50,
    0x500AA550, 0xAAAA4444, 0x66660000, 0xA5A0A5A0, 0x50A050A0, 0x69286928, 0x44AAAA44, 0x66666600,
    0xAA444444, 0x54A854A8, 0x95809580, 0x96969600, 0xA85454A8, 0x80959580, 0xAA141414, 0x96960000,
    0xAAAA1414, 0xA05050A0, 0xA0A5A5A0, 0x96000000, 0x40804080, 0xA9A8A9A8, 0xAAAAAA44, 0x2A4A5254,
};

// Anchor texel of subset 1 in the two-subset shapes.
constexpr uint8_t kAnchor2[64] = {
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 2,  8, 2,  2, 8,
    8,  15, 2,  8,  2,  2,  8,  8,  2,  2,  15, 15, 6,  8,  2,  8,  15, 15, 2, 8,  2, 2,
    2,  15, 15, 6,  6,  2,  6,  8,  15, 15, 2,  2,  15, 15, 15, 15, 15, 2,  2, 15,
};

// Anchor texels of subsets 1 and 2 in the three-subset shapes.
constexpr uint8_t kAnchor3a[64] = {
    3, 3,  15, 15, 8, 3,  15, 15, 8,  8,  6,  6,  6,  5,  3,  3,  3,  3,  8,  15, 3,  3,
    6, 10, 5,  8,  8, 6,  8,  5,  15, 15, 8,  15, 3,  5,  6,  10, 8,  15, 15, 3,  15, 5,
    15, 15, 15, 15, 3, 15, 5,  5,  5,  8,  5,  10, 5,  10, 8,  13, 15, 12, 3,  3,
};
constexpr uint8_t kAnchor3b[64] = {
    15, 8,  8,  3,  15, 15, 3,  8,  15, 15, 15, 15, 15, 15, 15, 8,  15, 8,  15, 3, 15, 8,
    15, 8,  3,  15, 6,  10, 15, 15, 10, 8,  15, 3,  15, 10, 10, 8,  9,  10, 6, 15, 8,  15,
    3,  6,  6,  8,  15, 3,  15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 3,  15, 15, 8,
};

// Interpolation weights out of 64 for 2-, 3- and 4-bit indices.
constexpr uint8_t kWeights2[4] = {0, 21, 43, 64};
constexpr uint8_t kWeights3[8] = {0, 9, 18, 27, 37, 46, 55, 64};
constexpr uint8_t kWeights4[16] = {0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64};

// Reads the block's bits from the lowest upward.
struct BitReader {
  const uint8_t* data;
  int pos = 0;
  uint32_t Read(int count) {
    uint32_t v = 0;
    for (int i = 0; i < count; ++i, ++pos) v |= uint32_t((data[pos >> 3] >> (pos & 7)) & 1) << i;
    return v;
  }
};

int SubsetOf(const ModeInfo& m, int partition, int texel) {
  if (m.subsets == 2) return (kPartitions2[partition] >> texel) & 1;
  if (m.subsets == 3) return int((kPartitions3[partition] >> (2 * texel)) & 3);
  return 0;
}

bool IsAnchor(const ModeInfo& m, int partition, int texel) {
  if (texel == 0) return true;
  if (m.subsets == 2) return texel == kAnchor2[partition];
  if (m.subsets == 3) return texel == kAnchor3a[partition] || texel == kAnchor3b[partition];
  return false;
}

// Widens a bits-wide value to 8 bits by repeating its top bits below it.
uint8_t Widen(uint32_t v, int bits) { return uint8_t((v << (8 - bits)) | (v >> (2 * bits - 8))); }

uint8_t Interpolate(uint8_t e0, uint8_t e1, int index, int bits) {
  const uint32_t w = bits == 2 ? kWeights2[index] : bits == 3 ? kWeights3[index] : kWeights4[index];
  return uint8_t(((64 - w) * e0 + w * e1 + 32) >> 6);
}

}  // namespace

void BC7_DecodeBlock(const uint8_t* block, uint8_t out[16][4]) {
  int mode = 0;
  while (mode < 8 && !(block[0] & (1 << mode))) ++mode;
  if (mode == 8) {
    // No mode bit: a reserved block, which decodes to transparent black.
    std::memset(out, 0, 16 * 4);
    return;
  }
  const ModeInfo& m = kModes[mode];
  BitReader bits{block, mode + 1};
  const int partition = int(bits.Read(m.partitionBits));
  const int rotation = int(bits.Read(m.rotationBits));
  const int selector = int(bits.Read(m.selectorBits));

  // endpoints[subset * 2 + end][channel], first at their stored precision.
  uint32_t endpoints[6][4] = {};
  const int ends = m.subsets * 2;
  for (int c = 0; c < 3; ++c)
    for (int e = 0; e < ends; ++e) endpoints[e][c] = bits.Read(m.colourBits);
  for (int e = 0; e < ends; ++e) endpoints[e][3] = m.alphaBits > 0 ? bits.Read(m.alphaBits) : 0;

  int colourBits = m.colourBits, alphaBits = m.alphaBits;
  if (m.endpointPBits || m.sharedPBits) {
    uint32_t pbits[6] = {};
    if (m.endpointPBits) {
      for (int e = 0; e < ends; ++e) pbits[e] = bits.Read(1);
    } else {
      for (int s = 0; s < m.subsets; ++s) pbits[2 * s] = pbits[2 * s + 1] = bits.Read(1);
    }
    for (int e = 0; e < ends; ++e)
      for (int c = 0; c < 4; ++c) endpoints[e][c] = endpoints[e][c] << 1 | pbits[e];
    ++colourBits;
    if (alphaBits > 0) ++alphaBits;
  }
  uint8_t colour[6][4];
  for (int e = 0; e < ends; ++e) {
    for (int c = 0; c < 3; ++c) colour[e][c] = Widen(endpoints[e][c], colourBits);
    colour[e][3] = alphaBits > 0 ? Widen(endpoints[e][3], alphaBits) : 255;
  }

  int index[16], secondIndex[16] = {};
  for (int t = 0; t < 16; ++t) index[t] = int(bits.Read(m.indexBits - (IsAnchor(m, partition, t) ? 1 : 0)));
  if (m.secondIndexBits > 0)
    for (int t = 0; t < 16; ++t) secondIndex[t] = int(bits.Read(m.secondIndexBits - (t == 0 ? 1 : 0)));

  for (int t = 0; t < 16; ++t) {
    const int s = SubsetOf(m, partition, t);
    const uint8_t* e0 = colour[2 * s];
    const uint8_t* e1 = colour[2 * s + 1];
    // Colour and alpha take their own indices in modes 4 and 5; mode 4's
    // selector swaps which set each uses.
    int ci = index[t], cb = m.indexBits, ai = index[t], ab = m.indexBits;
    if (m.secondIndexBits > 0) {
      ai = secondIndex[t];
      ab = m.secondIndexBits;
      if (selector) {
        std::swap(ci, ai);
        std::swap(cb, ab);
      }
    }
    uint8_t* px = out[t];
    for (int c = 0; c < 3; ++c) px[c] = Interpolate(e0[c], e1[c], ci, cb);
    px[3] = Interpolate(e0[3], e1[3], ai, ab);
    if (rotation > 0) std::swap(px[3], px[rotation - 1]);
  }
}
