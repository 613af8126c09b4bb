/*
 * Writes sprite records in a short or an extended form, chosen by the header version, and builds
 * the byte blocks a sprite can carry. Skeleton blocks and packed masks are prepared as plain bytes
 * that a caller can place in the sprite's description, and the sprite writer copies those fields
 * unchanged. Nine-slice and sequence data follow the record body and are reached through labels
 * referred to in the header.
 */
#include "tools/pack/Chunks_Sprite.h"

#include <cstring>

namespace pack {

namespace {

// A label still equal to a default one means there is no target and becomes offset 0.
void RefOrZero(Chunk& c, Label label) {
  if (label.id == Label().id) {
    c.Null();
  } else {
    c.Ref(label);
  }
}

void FrameList(Chunk& c, const std::vector<Label>& frames) {
  c.U32(uint32_t(frames.size()));
  for (Label l : frames) RefOrZero(c, l);
}

}  // namespace

std::vector<Label> WriteTexturePageEntryList(Builder& builder, const std::vector<TexturePageEntryInfo>& entries) {
  std::vector<Label> labels;
  WriteTexturePageEntries(builder, entries, &labels);
  return labels;
}

Chunk WriteSprites(Builder& builder, const std::vector<SpriteInfo>& sprites) {
  Chunk c = builder.AddChunk("SPRT");
  std::vector<Label> slots = c.OffsetList(uint32_t(sprites.size()), "sprite");
  for (size_t i = 0; i < sprites.size(); ++i) {
    const SpriteInfo& s = sprites[i];
    if (!s.present) {
      c.BindNull(slots[i]);
      continue;
    }
    Label nineSlice = builder.NewLabel("sprite nine-slice");
    Label sequence = builder.NewLabel("sprite sequence");
    c.Bind(slots[i]);
    c.Str(s.name);
    c.I32(s.width);
    c.I32(s.height);
    c.I32(s.bboxLeft);
    c.I32(s.bboxRight);
    c.I32(s.bboxBottom);
    c.I32(s.bboxTop);
    c.U32(s.transparent);
    c.U32(s.smooth);
    c.U32(s.preload);
    c.I32(s.bboxMode);
    c.I32(s.collisionKind);
    c.I32(s.originX);
    c.I32(s.originY);
    // A negative header version selects the short form, which has no kind, playback, sequence or
    // nine-slice fields.
    const bool extended = s.headerVersion >= 0;
    if (!extended) {
      if (s.countAfterZero) c.U32(0);
      FrameList(c, s.frames);
    } else {
      // This -1 stands where the short form has its frame count or the zero before it.
      c.I32(-1);
      c.I32(s.headerVersion);
      c.I32(s.kind);
      c.F32(s.playbackSpeed);
      c.I32(s.playbackSpeedType);
      if (s.headerVersion >= 2) RefOrZero(c, s.hasSequence ? sequence : Label());
      if (s.headerVersion >= 3) RefOrZero(c, s.hasNineSlice ? nineSlice : Label());
      if (s.kind == 1 || s.kind == 3) {
        c.I32(s.vectorVersion);
        // Kind 1 lists its frames from vector version 8 and kind 3 from version 1; below that the
        // frames are left out.
        if (s.vectorVersion >= (s.kind == 1 ? 8 : 1)) FrameList(c, s.frames);
        if (!s.kindData.empty()) c.Bytes(s.kindData.data(), s.kindData.size());
      } else {
        FrameList(c, s.frames);
        if (s.kind == 2 && !s.kindData.empty()) c.Bytes(s.kindData.data(), s.kindData.size());
      }
    }
    // Masks are written without their lengths, so each must have exactly the size the reader works
    // out. Extended sprites of a kind other than 0 get not even the count.
    if (!extended || s.kind == 0) {
      c.I32(int32_t(s.masks.size()));
      for (const std::vector<uint8_t>& m : s.masks) c.Bytes(m.data(), m.size());
    }
    // The same conditions decided the reference in the header; the two must stay in step, or a
    // referenced label would never be bound.
    if (extended && s.headerVersion >= 3 && s.hasNineSlice) {
      c.Bind(nineSlice);
      const NineSliceInfo& n = s.nineSlice;
      for (int32_t v : {n.left, n.top, n.right, n.bottom, int32_t(n.enabled), n.tileModes[0], n.tileModes[1],
                        n.tileModes[2], n.tileModes[3], n.tileModes[4]}) {
        c.I32(v);
      }
    }
    if (extended && s.headerVersion >= 2 && s.hasSequence) {
      c.Align(4);
      c.Bind(sequence);
      // This zero word comes ahead of the record and belongs to the sprite, as WriteSequenceRecord
      // starts with the name.
      c.U32(0);
      WriteSequenceRecord(c, s.sequence);
    }
  }
  return c;
}

// The running key of the skeleton texts: starts at this byte and becomes
// key * (key + 1) after every byte (the runner's skeleton loader undoes it).
constexpr uint8_t kSkeletonTextSeed = 0x5B;

std::vector<uint8_t> SkeletonBlock(const std::string& json, const std::string& atlas,
                                   const std::vector<SkeletonPageInfo>& pages) {
  std::vector<uint8_t> out;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  };
  auto text = [&](const std::string& t) {
    // The key restarts for each text and depends on position alone, so either text can be undone
    // by itself. It runs 0x5B, then 91 * 92 = 8372, of which the low byte 0xB4 is kept; a leading
    // '{' (0x7B) goes out as 0xD6.
    uint8_t key = kSkeletonTextSeed;
    for (char c : t) {
      out.push_back(uint8_t(uint8_t(c) + key));
      key = uint8_t(key * uint8_t(key + 1));
    }
  };
  u32(3);
  u32(0);
  u32(uint32_t(json.size()));
  u32(uint32_t(atlas.size()));
  u32(uint32_t(pages.size()));
  text(json);
  text(atlas);
  for (const SkeletonPageInfo& p : pages) {
    u32(uint32_t(p.width));
    u32(uint32_t(p.height));
    u32(uint32_t(p.third));
  }
  return out;
}

// Packs one bit per character, leftmost in the top bit, and pads each row to whole bytes. A
// 10-character row takes 2 bytes, and a '#' at x = 9 sets 0x40 in the second. Rows of unequal
// length get unequal strides.
std::vector<uint8_t> MaskFromRows(const std::vector<std::string>& rows) {
  std::vector<uint8_t> bytes;
  for (const std::string& row : rows) {
    const size_t rowBytes = (row.size() + 7) / 8;
    const size_t start = bytes.size();
    bytes.resize(start + rowBytes, 0);
    for (size_t x = 0; x < row.size(); ++x) {
      if (row[x] == '#') bytes[start + x / 8] |= uint8_t(0x80 >> (x % 8));
    }
  }
  return bytes;
}

}  // namespace pack
