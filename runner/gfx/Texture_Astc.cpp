// ASTC texture files and a software decoder for their 2D LDR blocks.
//
// A file is a 16-byte header (magic 13 AB A1 5C, the block footprint in
// texels across, down and deep, then width, height and depth as 24-bit
// little-endian numbers) followed by 16-byte blocks, rows of blocks top
// first. Every block covers one footprint of texels.
//
// A block is read from bit 0 upward: an 11-bit block mode (the weight grid's
// size, the weight range and whether there are two weight planes), the
// partition count, the partition seed and colour endpoint modes, then the
// endpoint values. The weights fill the block from bit 127 downward; just
// below them sit the extra endpoint-mode bits of a multi-partition block and
// then the second plane's channel selector. Endpoints and weights are stored
// in integer sequences that pack values of 3 or 5 levels (trits and quints)
// five or three at a time with their low bits.
//
// Anything the format reserves decodes to the error colour, opaque magenta;
// so do the texels of a partition with high-dynamic-range endpoints.
#include <cstring>

#include "runner/base/MemoryManager.h"
#include "runner/gfx/Texture_Internal.h"
#include "runner/sprite/Image.h"

namespace {

constexpr uint32_t kHeaderBytes = 16;
constexpr uint32_t kBlockBytes = 16;
constexpr uint32_t kMaxWeights = 64;
constexpr uint32_t kMinWeightBits = 24;
constexpr uint32_t kMaxWeightBits = 96;
constexpr int kMaxColourValues = 18;
// The void-extent block mode: the block is one colour.
constexpr uint32_t kVoidExtentMode = 0x1FC;
// An extent coordinate of all ones: the extent is not given.
constexpr uint32_t kNoExtent = 0x1FFF;

// The 2D footprints the format defines (width, height).
constexpr uint8_t kFootprints[][2] = {{4, 4},  {5, 4},  {5, 5},  {6, 5},   {6, 6},   {8, 5},   {8, 6},
                                      {8, 8},  {10, 5}, {10, 6}, {10, 8}, {10, 10}, {12, 10}, {12, 12}};

// A range of integer-sequence values: 3 (trit) or 5 (quint) or 1, times 2^bits.
struct Range {
  int trits, quints, bits;
  int Levels() const { return (trits ? 3 : quints ? 5 : 1) << bits; }
};

// Endpoint ranges from fewest levels to most; endpoints use the most levels
// that fit the bits the block leaves them, at least 6.
constexpr Range kColourRanges[] = {
    {0, 0, 1}, {1, 0, 0}, {0, 0, 2}, {0, 1, 0}, {1, 0, 1}, {0, 0, 3}, {0, 1, 1}, {1, 0, 2}, {0, 0, 4}, {0, 1, 2}, {1, 0, 3},
    {0, 0, 5}, {0, 1, 3}, {1, 0, 4}, {0, 0, 6}, {0, 1, 4}, {1, 0, 5}, {0, 0, 7}, {0, 1, 5}, {1, 0, 6}, {0, 0, 8},
};
constexpr int kFirstColourRange = 4;  // 6 levels

// Weight ranges by the block mode's precision bit and 3-bit range (2..7).
constexpr Range kWeightRanges[2][8] = {
    {{}, {}, {0, 0, 1}, {1, 0, 0}, {0, 0, 2}, {0, 1, 0}, {1, 0, 1}, {0, 0, 3}},
    {{}, {}, {0, 1, 1}, {1, 0, 2}, {0, 0, 4}, {0, 1, 2}, {1, 0, 3}, {0, 0, 5}},
};

uint32_t Le24(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16; }

// A window of bits of a 16-byte block, read from its lowest bit upward;
// bits past the window read as 0. Reversed windows count down from bit 127.
struct Bits {
  const uint8_t* block;
  int start, length;
  bool reversed = false;
  uint32_t Read(int pos, int count) const {
    uint32_t v = 0;
    for (int i = 0; i < count; ++i) {
      const int at = pos + i;
      if (at < 0 || at >= length) continue;
      const int bit = reversed ? 127 - (start + at) : start + at;
      v |= uint32_t((block[bit >> 3] >> (bit & 7)) & 1) << i;
    }
    return v;
  }
};

uint32_t BlockBits(const uint8_t* block, int start, int count) { return Bits{block, 0, 128}.Read(start, count); }

int SequenceBits(int count, const Range& r) {
  int bits = count * r.bits;
  if (r.trits) bits += (8 * count + 4) / 5;
  if (r.quints) bits += (7 * count + 2) / 3;
  return bits;
}

// Five trits from their packed 8 bits.
void UnpackTrits(uint32_t t, int out[5]) {
  uint32_t c;
  if (((t >> 2) & 7) == 7) {
    c = ((t >> 5) & 7) << 2 | (t & 3);
    out[4] = 2;
    out[3] = 2;
  } else {
    c = t & 0x1F;
    if (((t >> 5) & 3) == 3) {
      out[4] = 2;
      out[3] = int((t >> 7) & 1);
    } else {
      out[4] = int((t >> 7) & 1);
      out[3] = int((t >> 5) & 3);
    }
  }
  const uint32_t c0 = c & 1, c1 = (c >> 1) & 1, c2 = (c >> 2) & 1, c3 = (c >> 3) & 1, c4 = (c >> 4) & 1;
  if ((c & 3) == 3) {
    out[2] = 2;
    out[1] = int(c4);
    out[0] = int(c3 << 1 | (c2 & ~c3 & 1));
  } else if (((c >> 2) & 3) == 3) {
    out[2] = 2;
    out[1] = 2;
    out[0] = int(c & 3);
  } else {
    out[2] = int(c4);
    out[1] = int((c >> 2) & 3);
    out[0] = int(c1 << 1 | (c0 & ~c1 & 1));
  }
}

// Three quints from their packed 7 bits.
void UnpackQuints(uint32_t q, int out[3]) {
  const uint32_t q0 = q & 1, q3 = (q >> 3) & 1, q4 = (q >> 4) & 1;
  if (((q >> 1) & 3) == 3 && ((q >> 5) & 3) == 0) {
    out[2] = int(q0 << 2 | (q4 & ~q0 & 1) << 1 | (q3 & ~q0 & 1));
    out[1] = 4;
    out[0] = 4;
    return;
  }
  uint32_t c;
  if (((q >> 1) & 3) == 3) {
    out[2] = 4;
    c = ((q >> 3) & 3) << 3 | (~(q >> 5) & 3) << 1 | q0;
  } else {
    out[2] = int((q >> 5) & 3);
    c = q & 0x1F;
  }
  if ((c & 7) == 5) {
    out[1] = 4;
    out[0] = int((c >> 3) & 3);
  } else {
    out[1] = int((c >> 3) & 3);
    out[0] = int(c & 7);
  }
}

// One decoded sequence value: the trit or quint (0 without) and its low bits.
struct Value {
  int high;
  uint32_t low;
};

// Reads count values of range r from the window.
void ReadSequence(const Bits& in, int count, const Range& r, Value* out) {
  int pos = 0;
  if (r.trits) {
    // Five values at a time: bits of each value with the packed trits'
    // 2, 2, 1, 2 and 1 bits after them in turn.
    static constexpr int kTritBits[5] = {2, 2, 1, 2, 1};
    for (int i = 0; i < count; i += 5) {
      uint32_t low[5], packed = 0;
      int shift = 0;
      for (int j = 0; j < 5; ++j) {
        low[j] = in.Read(pos, r.bits);
        pos += r.bits;
        packed |= in.Read(pos, kTritBits[j]) << shift;
        pos += kTritBits[j];
        shift += kTritBits[j];
      }
      int trits[5];
      UnpackTrits(packed, trits);
      for (int j = 0; j < 5 && i + j < count; ++j) out[i + j] = {trits[j], low[j]};
    }
  } else if (r.quints) {
    static constexpr int kQuintBits[3] = {3, 2, 2};
    for (int i = 0; i < count; i += 3) {
      uint32_t low[3], packed = 0;
      int shift = 0;
      for (int j = 0; j < 3; ++j) {
        low[j] = in.Read(pos, r.bits);
        pos += r.bits;
        packed |= in.Read(pos, kQuintBits[j]) << shift;
        pos += kQuintBits[j];
        shift += kQuintBits[j];
      }
      int quints[3];
      UnpackQuints(packed, quints);
      for (int j = 0; j < 3 && i + j < count; ++j) out[i + j] = {quints[j], low[j]};
    }
  } else {
    for (int i = 0; i < count; ++i, pos += r.bits) out[i] = {0, in.Read(pos, r.bits)};
  }
}

// The bits-wide value repeated down to fill `to` bits.
uint32_t Replicate(uint32_t v, int bits, int to) {
  if (bits == 0) return 0;
  uint32_t out = 0;
  int shift = to;
  while (shift > 0) {
    shift -= bits;
    out |= shift >= 0 ? v << shift : v >> -shift;
  }
  return out & ((1u << to) - 1);
}

// An endpoint value scaled to 0..255. Ranges with trits or quints spread the
// value with the table's multiplier and a bit pattern made of its low bits.
int UnquantiseColour(const Value& v, const Range& r) {
  if (!r.trits && !r.quints) return int(Replicate(v.low, r.bits, 8));
  const uint32_t a = (v.low & 1) ? 0x1FF : 0;
  const uint32_t b1 = (v.low >> 1) & 1, b2 = (v.low >> 1) & 3, b3 = (v.low >> 1) & 7, b4 = (v.low >> 1) & 15,
                 b5 = (v.low >> 1) & 31;
  uint32_t b = 0, c = 0;
  if (r.trits) {
    switch (r.bits) {
      case 1: c = 204; break;
      case 2: b = b1 << 8 | b1 << 4 | b1 << 2 | b1 << 1; c = 93; break;
      case 3: b = b2 << 7 | b2 << 2 | b2; c = 44; break;
      case 4: b = b3 << 6 | b3; c = 22; break;
      case 5: b = b4 << 5 | b4 >> 2; c = 11; break;
      default: b = b5 << 4 | b5 >> 4; c = 5; break;
    }
  } else {
    switch (r.bits) {
      case 1: c = 113; break;
      case 2: b = b1 << 8 | b1 << 3 | b1 << 2; c = 54; break;
      case 3: b = b2 << 7 | b2 << 1 | b2 >> 1; c = 26; break;
      case 4: b = b3 << 6 | b3 >> 1; c = 13; break;
      default: b = b4 << 5 | b4 >> 3; c = 6; break;
    }
  }
  uint32_t t = uint32_t(v.high) * c + b;
  t ^= a;
  return int((a & 0x80) | (t >> 2));
}

// A weight scaled to 0..64.
int UnquantiseWeight(const Value& v, const Range& r) {
  int t;
  if (!r.trits && !r.quints) {
    t = int(Replicate(v.low, r.bits, 6));
  } else if (r.bits == 0) {
    // Already spread over 0..64.
    return r.trits ? v.high * 32 : v.high * 16;
  } else {
    const uint32_t a = (v.low & 1) ? 0x7F : 0;
    const uint32_t b1 = (v.low >> 1) & 1, b2 = (v.low >> 1) & 3;
    uint32_t b = 0, c = 0;
    if (r.trits) {
      if (r.bits == 1) c = 50;
      else if (r.bits == 2) b = b1 << 6 | b1 << 2 | b1, c = 23;
      else b = b2 << 5 | b2, c = 11;
    } else {
      if (r.bits == 1) c = 28;
      else b = b1 << 6 | b1 << 1, c = 13;
    }
    uint32_t u = uint32_t(v.high) * c + b;
    u ^= a;
    t = int((a & 0x20) | (u >> 2));
  }
  return t > 32 ? t + 1 : t;
}

struct BlockMode {
  int gridWidth, gridHeight;
  bool dualPlane;
  Range range;
};

// The 11-bit block mode; false for the reserved encodings.
bool ReadBlockMode(uint32_t m, BlockMode* out) {
  int r, a = int((m >> 5) & 3), gw, gh;
  bool precision = (m >> 9) & 1, dual = (m >> 10) & 1;
  if (m & 3) {
    r = int(((m >> 4) & 1) | (m & 3) << 1);
    const int b = int((m >> 7) & 3);
    switch ((m >> 2) & 3) {
      case 0: gw = b + 4, gh = a + 2; break;
      case 1: gw = b + 8, gh = a + 2; break;
      case 2: gw = a + 2, gh = b + 8; break;
      default:
        if ((m >> 8) & 1) gw = int((m >> 7) & 1) + 2, gh = a + 2;
        else gw = a + 2, gh = int((m >> 7) & 1) + 6;
        break;
    }
  } else {
    r = int(((m >> 4) & 1) | ((m >> 2) & 3) << 1);
    if ((m & 0xF) == 0) return false;
    switch ((m >> 7) & 3) {
      case 0: gw = 12, gh = a + 2; break;
      case 1: gw = a + 2, gh = 12; break;
      case 2:
        gw = a + 6, gh = int((m >> 9) & 3) + 6;
        precision = dual = false;
        break;
      default:
        if (a == 0) gw = 6, gh = 10;
        else if (a == 1) gw = 10, gh = 6;
        else return false;
        break;
    }
  }
  if (r < 2) return false;
  *out = {gw, gh, dual, kWeightRanges[precision][r]};
  return true;
}

// The partition (0..count-1) of texel (x, y) for the block's 10-bit seed.
int SelectPartition(int seed, int x, int y, int count, bool smallBlock) {
  if (count <= 1) return 0;
  if (smallBlock) {
    x <<= 1;
    y <<= 1;
  }
  seed += (count - 1) * 1024;
  uint32_t h = uint32_t(seed);
  h ^= h >> 15;
  h -= h << 17;
  h += h << 7;
  h += h << 4;
  h ^= h >> 5;
  h += h << 16;
  h ^= h >> 7;
  h ^= h >> 3;
  h ^= h << 6;
  h ^= h >> 17;
  uint32_t s[8];
  for (int i = 0; i < 8; ++i) {
    const uint32_t nibble = (h >> (4 * i)) & 0xF;
    s[i] = nibble * nibble;
  }
  int sh1, sh2;
  if (seed & 1) {
    sh1 = (seed & 2) ? 4 : 5;
    sh2 = count == 3 ? 6 : 5;
  } else {
    sh1 = count == 3 ? 6 : 5;
    sh2 = (seed & 2) ? 4 : 5;
  }
  for (int i = 0; i < 8; ++i) s[i] >>= (i & 1) ? sh2 : sh1;
  // A 2D block has z = 0, so the z seeds drop out.
  const int a = int((s[0] * uint32_t(x) + s[1] * uint32_t(y) + (h >> 14)) & 0x3F);
  const int b = int((s[2] * uint32_t(x) + s[3] * uint32_t(y) + (h >> 10)) & 0x3F);
  const int c = count < 3 ? 0 : int((s[4] * uint32_t(x) + s[5] * uint32_t(y) + (h >> 6)) & 0x3F);
  const int d = count < 4 ? 0 : int((s[6] * uint32_t(x) + s[7] * uint32_t(y) + (h >> 2)) & 0x3F);
  if (a >= b && a >= c && a >= d) return 0;
  if (b >= c && b >= d) return 1;
  if (c >= d) return 2;
  return 3;
}

int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Moves one bit of an offset's low half to its base: the offset becomes a
// signed 6-bit value.
void TransferBit(int* a, int* b) {
  *b = (*b >> 1) | (*a & 0x80);
  *a = (*a >> 1) & 0x3F;
  if (*a & 0x20) *a -= 0x40;
}

void BlueContract(int* e) {
  e[0] = (e[0] + e[2]) >> 1;
  e[1] = (e[1] + e[2]) >> 1;
}

// The two RGBA endpoints of an LDR endpoint mode from its values; false for
// the high-dynamic-range modes.
bool DecodeEndpoints(int mode, int* v, int e0[4], int e1[4]) {
  auto set = [](int* e, int r, int g, int b, int a) {
    e[0] = r;
    e[1] = g;
    e[2] = b;
    e[3] = a;
  };
  switch (mode) {
    case 0:
      set(e0, v[0], v[0], v[0], 255);
      set(e1, v[1], v[1], v[1], 255);
      return true;
    case 1: {
      const int l0 = (v[0] >> 2) | (v[1] & 0xC0);
      const int l1 = l0 + (v[1] & 0x3F) > 255 ? 255 : l0 + (v[1] & 0x3F);
      set(e0, l0, l0, l0, 255);
      set(e1, l1, l1, l1, 255);
      return true;
    }
    case 4:
      set(e0, v[0], v[0], v[0], v[2]);
      set(e1, v[1], v[1], v[1], v[3]);
      return true;
    case 5:
      TransferBit(&v[1], &v[0]);
      TransferBit(&v[3], &v[2]);
      set(e0, v[0], v[0], v[0], v[2]);
      set(e1, Clamp255(v[0] + v[1]), Clamp255(v[0] + v[1]), Clamp255(v[0] + v[1]), Clamp255(v[2] + v[3]));
      return true;
    case 6:
      set(e0, (v[0] * v[3]) >> 8, (v[1] * v[3]) >> 8, (v[2] * v[3]) >> 8, 255);
      set(e1, v[0], v[1], v[2], 255);
      return true;
    case 8:
    case 12: {
      const int a0 = mode == 12 ? v[6] : 255, a1 = mode == 12 ? v[7] : 255;
      if (v[1] + v[3] + v[5] >= v[0] + v[2] + v[4]) {
        set(e0, v[0], v[2], v[4], a0);
        set(e1, v[1], v[3], v[5], a1);
      } else {
        set(e0, v[1], v[3], v[5], a1);
        set(e1, v[0], v[2], v[4], a0);
        BlueContract(e0);
        BlueContract(e1);
      }
      return true;
    }
    case 9:
    case 13: {
      TransferBit(&v[1], &v[0]);
      TransferBit(&v[3], &v[2]);
      TransferBit(&v[5], &v[4]);
      if (mode == 13) TransferBit(&v[7], &v[6]);
      const int a0 = mode == 13 ? v[6] : 255, a1 = mode == 13 ? v[6] + v[7] : 255;
      if (v[1] + v[3] + v[5] >= 0) {
        set(e0, v[0], v[2], v[4], a0);
        set(e1, v[0] + v[1], v[2] + v[3], v[4] + v[5], a1);
      } else {
        set(e0, v[0] + v[1], v[2] + v[3], v[4] + v[5], a1);
        set(e1, v[0], v[2], v[4], a0);
        BlueContract(e0);
        BlueContract(e1);
      }
      for (int c = 0; c < 4; ++c) {
        e0[c] = Clamp255(e0[c]);
        e1[c] = Clamp255(e1[c]);
      }
      return true;
    }
    case 10:
      set(e0, (v[0] * v[3]) >> 8, (v[1] * v[3]) >> 8, (v[2] * v[3]) >> 8, v[4]);
      set(e1, v[0], v[1], v[2], v[5]);
      return true;
    default:
      return false;
  }
}

// A 16-bit channel value to 8 bits, rounded.
uint8_t To8(uint32_t v16) { return uint8_t((v16 * 255 + 32767) / 65535); }

void FillError(uint8_t* out, int texels) {
  for (int t = 0; t < texels; ++t) {
    out[4 * t] = 255;
    out[4 * t + 1] = 0;
    out[4 * t + 2] = 255;
    out[4 * t + 3] = 255;
  }
}

// A void-extent block: one 16-bit colour for every texel.
void DecodeVoidExtent(const uint8_t* block, int texels, uint8_t* out) {
  const bool hdr = BlockBits(block, 9, 1) != 0;
  const uint32_t sLow = BlockBits(block, 12, 13), sHigh = BlockBits(block, 25, 13);
  const uint32_t tLow = BlockBits(block, 38, 13), tHigh = BlockBits(block, 51, 13);
  const bool noExtent = sLow == kNoExtent && sHigh == kNoExtent && tLow == kNoExtent && tHigh == kNoExtent;
  if (hdr || (!noExtent && (sLow >= sHigh || tLow >= tHigh))) {
    FillError(out, texels);
    return;
  }
  uint8_t colour[4];
  for (int c = 0; c < 4; ++c) colour[c] = To8(BlockBits(block, 64 + 16 * c, 16));
  for (int t = 0; t < texels; ++t) std::memcpy(out + 4 * t, colour, 4);
}

}  // namespace

bool ASTC_FootprintValid(int width, int height) {
  for (const auto& f : kFootprints)
    if (f[0] == width && f[1] == height) return true;
  return false;
}

void ASTC_DecodeBlock(const uint8_t* block, int bw, int bh, uint8_t* out) {
  const int texels = bw * bh;
  const uint32_t modeBits = BlockBits(block, 0, 11);
  if ((modeBits & 0x1FF) == kVoidExtentMode) {
    DecodeVoidExtent(block, texels, out);
    return;
  }
  BlockMode mode;
  if (!ReadBlockMode(modeBits, &mode) || mode.gridWidth > bw || mode.gridHeight > bh) {
    FillError(out, texels);
    return;
  }
  const int planes = mode.dualPlane ? 2 : 1;
  const int weightCount = mode.gridWidth * mode.gridHeight * planes;
  const int weightBits = SequenceBits(weightCount, mode.range);
  const int partitions = int(BlockBits(block, 11, 2)) + 1;
  if (weightCount > int(kMaxWeights) || weightBits < int(kMinWeightBits) || weightBits > int(kMaxWeightBits) ||
      (mode.dualPlane && partitions == 4)) {
    FillError(out, texels);
    return;
  }

  // Endpoint modes, and where the endpoint values start and end.
  int endpointModes[4] = {};
  int seed = 0, colourStart = 17, belowWeights = 128 - weightBits;
  if (partitions == 1) {
    endpointModes[0] = int(BlockBits(block, 13, 4));
  } else {
    seed = int(BlockBits(block, 13, 10));
    colourStart = 29;
    uint32_t modes = BlockBits(block, 23, 6);
    if ((modes & 3) == 0) {
      for (int p = 0; p < partitions; ++p) endpointModes[p] = int(modes >> 2);
    } else {
      // A base class and, per partition, one bit above it and a 2-bit mode;
      // what does not fit the 6 bits sits just below the weights.
      const int extra = 3 * partitions - 4;
      belowWeights -= extra;
      modes |= BlockBits(block, belowWeights, extra) << 6;
      const int base = int(modes & 3) - 1;
      for (int p = 0; p < partitions; ++p) {
        const int above = int((modes >> (2 + p)) & 1);
        const int low = int((modes >> (2 + partitions + 2 * p)) & 3);
        endpointModes[p] = (base + above) << 2 | low;
      }
    }
  }
  int secondPlaneChannel = -1;
  if (mode.dualPlane) {
    belowWeights -= 2;
    secondPlaneChannel = int(BlockBits(block, belowWeights, 2));
  }

  int valueCount = 0;
  for (int p = 0; p < partitions; ++p) valueCount += ((endpointModes[p] >> 2) + 1) * 2;
  const int colourBits = belowWeights - colourStart;
  int rangeIndex = -1;
  for (int i = int(sizeof kColourRanges / sizeof kColourRanges[0]) - 1; i >= kFirstColourRange; --i) {
    if (SequenceBits(valueCount, kColourRanges[i]) <= colourBits) {
      rangeIndex = i;
      break;
    }
  }
  if (valueCount > kMaxColourValues || rangeIndex < 0) {
    FillError(out, texels);
    return;
  }
  Value values[kMaxColourValues];
  // Values the sequence leaves out read as 0, not as the bits after it.
  ReadSequence(Bits{block, colourStart, SequenceBits(valueCount, kColourRanges[rangeIndex])}, valueCount,
               kColourRanges[rangeIndex], values);
  int endpoints[4][2][4];
  for (int p = 0, at = 0; p < partitions; ++p) {
    int v[8];
    const int n = ((endpointModes[p] >> 2) + 1) * 2;
    for (int i = 0; i < n; ++i) v[i] = UnquantiseColour(values[at + i], kColourRanges[rangeIndex]);
    at += n;
    if (!DecodeEndpoints(endpointModes[p], v, endpoints[p][0], endpoints[p][1])) {
      // High-dynamic-range endpoints: the partition's texels take the error
      // colour; the block's other partitions decode as usual.
      for (int (&e)[4] : endpoints[p]) {
        e[0] = 255;
        e[1] = 0;
        e[2] = 255;
        e[3] = 255;
      }
    }
  }

  // Weights on their grid, then spread over the block's texels.
  Value stored[kMaxWeights];
  Bits weightStream{block, 0, weightBits, true};
  ReadSequence(weightStream, weightCount, mode.range, stored);
  int grid[kMaxWeights];
  for (int i = 0; i < weightCount; ++i) grid[i] = UnquantiseWeight(stored[i], mode.range);

  const int gw = mode.gridWidth, gh = mode.gridHeight;
  const int ds = (1024 + bw / 2) / (bw - 1), dt = (1024 + bh / 2) / (bh - 1);
  const bool smallBlock = texels < 31;
  for (int y = 0; y < bh; ++y) {
    for (int x = 0; x < bw; ++x) {
      const int gs = (ds * x * (gw - 1) + 32) >> 6, gt = (dt * y * (gh - 1) + 32) >> 6;
      const int js = gs >> 4, fs = gs & 0xF, jt = gt >> 4, ft = gt & 0xF;
      const int w11 = (fs * ft + 8) >> 4, w10 = ft - w11, w01 = fs - w11, w00 = 16 - fs - ft + w11;
      int weight[2];
      for (int plane = 0; plane < planes; ++plane) {
        // A neighbour past the grid's edge always has factor 0.
        auto at = [&](int gx, int gy) {
          return gx < gw && gy < gh ? grid[(gy * gw + gx) * planes + plane] : 0;
        };
        weight[plane] = (at(js, jt) * w00 + at(js + 1, jt) * w01 + at(js, jt + 1) * w10 +
                         at(js + 1, jt + 1) * w11 + 8) >> 4;
      }
      const int p = SelectPartition(seed, x, y, partitions, smallBlock);
      uint8_t* px = out + 4 * (y * bw + x);
      for (int c = 0; c < 4; ++c) {
        const uint32_t w = uint32_t(c == secondPlaneChannel ? weight[1] : weight[0]);
        const uint32_t c0 = uint32_t(endpoints[p][0][c]) * 257, c1 = uint32_t(endpoints[p][1][c]) * 257;
        px[c] = To8((c0 * (64 - w) + c1 * w + 32) >> 6);
      }
    }
  }
}

bool ASTC_ReadFile(const uint8_t* file, size_t size, AstcImage* image) {
  *image = AstcImage{};
  if (file == nullptr || size < kHeaderBytes || file[0] != 0x13 || file[1] != 0xAB || file[2] != 0xA1 ||
      file[3] != 0x5C)
    return false;
  const int bw = file[4], bh = file[5], bd = file[6];
  const uint32_t w = Le24(file + 7), h = Le24(file + 10), d = Le24(file + 13);
  // Only flat images in the format's 2D footprints.
  if (bd != 1 || d != 1 || !ASTC_FootprintValid(bw, bh) || !Image_SizeAcceptable(int(w), int(h))) return false;
  const size_t blocks = size_t((w + uint32_t(bw) - 1) / uint32_t(bw)) * size_t((h + uint32_t(bh) - 1) / uint32_t(bh));
  if (blocks * kBlockBytes > size - kHeaderBytes) return false;
  *image = AstcImage{bw, bh, int(w), int(h), file + kHeaderBytes, blocks * kBlockBytes};
  return true;
}

uint8_t* ASTC_DecodeToRGBA(const AstcImage& image) {
  if (image.data == nullptr || image.width <= 0 || image.height <= 0) return nullptr;
  const int bw = image.blockWidth, bh = image.blockHeight;
  const int across = (image.width + bw - 1) / bw, down = (image.height + bh - 1) / bh;
  auto* out = static_cast<uint8_t*>(MEM_ALLOC_RAW(size_t(image.width) * size_t(image.height) * 4));
  uint8_t texels[12 * 12 * 4];
  for (int by = 0; by < down; ++by) {
    for (int bx = 0; bx < across; ++bx) {
      ASTC_DecodeBlock(image.data + (size_t(by) * size_t(across) + size_t(bx)) * kBlockBytes, bw, bh, texels);
      for (int y = 0; y < bh && by * bh + y < image.height; ++y) {
        const int x0 = bx * bw;
        const int n = x0 + bw <= image.width ? bw : image.width - x0;
        std::memcpy(out + (size_t(by * bh + y) * size_t(image.width) + size_t(x0)) * 4, texels + 4 * y * bw,
                    size_t(n) * 4);
      }
    }
  }
  return out;
}
