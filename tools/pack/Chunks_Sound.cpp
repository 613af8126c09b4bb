/*
 * Writes sound descriptions, the audio data they point to and the group names, each as a slot
 * table with its entries. Data can go into the package through the builder or into a separate
 * group file, which is assembled by hand as a byte vector with the same count, table and block
 * layout.
 */
#include "tools/pack/Chunks_Sound.h"

#include <cstring>

namespace pack {

Chunk WriteSounds(Builder& builder, const std::vector<SoundInfo>& sounds) {
  Chunk c = builder.AddChunk("SOND");
  std::vector<Label> entries = c.OffsetList(uint32_t(sounds.size()), "sound");
  for (size_t i = 0; i < sounds.size(); ++i) {
    const SoundInfo& s = sounds[i];
    if (!s.present) {
      // The null entry keeps the indices of later sounds unchanged.
      c.BindNull(entries[i]);
      continue;
    }
    c.Bind(entries[i]);
    c.Str(s.name);
    c.I32(s.type);
    c.U32(0);
    if (s.fileName.empty()) c.Null();
    else c.Str(s.fileName);
    c.U32(0);
    c.F32(s.gain);
    c.U32(0);
    c.I32(s.group);
    c.I32(s.groupIndex);
    c.F32(s.duration);
  }
  return c;
}

Chunk WriteAudioData(Builder& builder, const std::vector<std::vector<uint8_t>>& images) {
  Chunk c = builder.AddChunk("AUDO");
  std::vector<Label> entries = c.OffsetList(uint32_t(images.size()), "audio data");
  for (size_t i = 0; i < images.size(); ++i) {
    if (images[i].empty()) {
      c.BindNull(entries[i]);
      continue;
    }
    // Aligning before binding makes the offset point at the byte count, past any padding.
    c.Align(4);
    c.Bind(entries[i]);
    c.U32(uint32_t(images[i].size()));
    c.Bytes(images[i].data(), images[i].size());
  }
  return c;
}

Chunk WriteAudioGroups(Builder& builder, const std::vector<std::string>& names) {
  Chunk c = builder.AddChunk("AGRP");
  std::vector<Label> entries = c.OffsetList(uint32_t(names.size()), "audio group");
  for (size_t i = 0; i < names.size(); ++i) {
    c.Bind(entries[i]);
    c.Str(names[i]);
  }
  return c;
}

std::vector<uint8_t> BuildAudioGroupFile(const std::vector<std::vector<uint8_t>>& images) {
  std::vector<uint8_t> out;
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  };
  auto set32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
  };
  out.insert(out.end(), {'F', 'O', 'R', 'M'});
  // Both sizes are placeholders, filled in at the end when the length is known.
  put32(0);
  out.insert(out.end(), {'A', 'U', 'D', 'O'});
  put32(0);
  put32(uint32_t(images.size()));
  // Kept as an index because the vector reallocates as it grows.
  const size_t table = out.size();
  out.resize(out.size() + images.size() * 4, 0);
  for (size_t i = 0; i < images.size(); ++i) {
    // The table was filled with zeros, so an empty image already has its offset 0.
    if (images[i].empty()) continue;
    while (out.size() % 4 != 0) out.push_back(0);
    set32(table + i * 4, uint32_t(out.size()));
    put32(uint32_t(images[i].size()));
    out.insert(out.end(), images[i].begin(), images[i].end());
  }
  // Each size counts only the bytes after its own field. One 3-byte image gives 24 bytes of header
  // and table and a 7-byte block, 31 in all, so 23 and 15 are stored.
  set32(4, uint32_t(out.size() - 8));
  set32(12, uint32_t(out.size() - 16));
  return out;
}

}  // namespace pack
