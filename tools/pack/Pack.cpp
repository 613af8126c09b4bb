// Data package builder. Layout model:
//
// - A chunk body is a list of pieces. Align() starts a new piece that must begin
//   at a multiple of its alignment in the file; the padding is only known at
//   layout, so positions inside a body are kept as (chunk, piece, offset in piece).
// - A label is bound to such a position (or to "none"); every reference written
//   is a fixup (position of the u32, target label or pooled string).
// - Build() lays the chunks out in order, the string pool as the "STRG" chunk
//   where it was placed (or last), then writes every fixup's absolute offset.
#include "tools/pack/Pack.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace pack {

namespace {

const char kStringsTag[] = "STRG";

// Largest file whose every offset and the FORM size fit a u32.
const uint64_t kMaxFileSize = 0xFFFFFFFFull;

struct Place {
  uint32_t chunk;   // index in the builder's chunk list
  uint32_t piece;   // index in that chunk's pieces
  uint32_t offset;  // byte offset inside the piece
};

struct Piece {
  uint32_t alignment;          // the piece starts at a multiple of this in the file
  std::vector<uint8_t> bytes;  // written content
};

struct ChunkData {
  std::string tag;
  bool isStrings;             // the string pool's slot: its body is made at layout
  std::vector<Piece> pieces;  // never empty for a written chunk
};

enum class LabelState { Unbound, Bound, Null };

struct LabelData {
  std::string name;  // for error messages
  LabelState state;
  Place at;  // meaningful when Bound
};

enum class FixupKind { Label, String };

struct Fixup {
  Place at;         // where the u32 placeholder sits
  FixupKind kind;
  uint32_t target;  // label id or string id
};

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v >> 16));
  out.push_back(uint8_t(v >> 24));
}

void SetU32(std::vector<uint8_t>& out, size_t pos, uint32_t v) {
  out[pos] = uint8_t(v);
  out[pos + 1] = uint8_t(v >> 8);
  out[pos + 2] = uint8_t(v >> 16);
  out[pos + 3] = uint8_t(v >> 24);
}

void CheckTag(std::string_view tag) {
  bool ok = tag.size() == 4;
  for (char ch : tag) ok = ok && ch >= 0x20 && ch <= 0x7E;
  if (!ok) {
    throw PackError("chunk tag \"" + std::string(tag) + "\" is not 4 printable ASCII characters");
  }
}

}  // namespace

struct Builder::Impl {
  std::vector<ChunkData> chunks;
  bool stringsPlaced = false;
  std::vector<LabelData> labels;
  std::vector<std::string> strings;  // the pool, in order of first use
  std::unordered_map<std::string, uint32_t> stringIds;
  std::vector<Fixup> fixups;

  LabelData& LabelOf(Label label) {
    if (label.id >= labels.size()) throw PackError("reference to a label that this builder did not create");
    return labels[label.id];
  }

  uint32_t Intern(std::string_view text) {
    auto found = stringIds.find(std::string(text));
    if (found != stringIds.end()) return found->second;
    uint32_t id = uint32_t(strings.size());
    strings.emplace_back(text);
    stringIds.emplace(strings.back(), id);
    return id;
  }
};

// ---- Chunk ----

void Chunk::U8(uint8_t v) { Bytes(&v, 1); }

void Chunk::U16(uint16_t v) {
  uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
  Bytes(b, 2);
}

void Chunk::U32(uint32_t v) {
  uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  Bytes(b, 4);
}

void Chunk::I32(int32_t v) { U32(uint32_t(v)); }

void Chunk::U64(uint64_t v) {
  U32(uint32_t(v));
  U32(uint32_t(v >> 32));
}

void Chunk::F32(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  U32(bits);
}

void Chunk::F64(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  U64(bits);
}

void Chunk::Bytes(const void* data, size_t size) {
  if (size == 0) return;
  std::vector<uint8_t>& bytes = owner_->impl_->chunks[index_].pieces.back().bytes;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  bytes.insert(bytes.end(), p, p + size);
}

void Chunk::Pad(size_t count) {
  std::vector<uint8_t>& bytes = owner_->impl_->chunks[index_].pieces.back().bytes;
  bytes.resize(bytes.size() + count, 0);
}

void Chunk::Align(uint32_t alignment) {
  if (alignment == 0) throw PackError("chunk \"" + Tag() + "\": alignment 0");
  if (alignment == 1) return;
  owner_->impl_->chunks[index_].pieces.push_back(Piece{alignment, {}});
}

namespace {

Place Here(std::vector<ChunkData>& chunks, uint32_t index) {
  const std::vector<Piece>& pieces = chunks[index].pieces;
  size_t offset = pieces.back().bytes.size();
  if (offset > kMaxFileSize) throw PackError("chunk \"" + chunks[index].tag + "\" is larger than 4 GiB");
  return Place{index, uint32_t(pieces.size() - 1), uint32_t(offset)};
}

}  // namespace

void Chunk::Ref(Label label) {
  Builder::Impl& b = *owner_->impl_;
  b.LabelOf(label);
  b.fixups.push_back(Fixup{Here(b.chunks, index_), FixupKind::Label, label.id});
  U32(0);
}

void Chunk::Null() { U32(0); }

void Chunk::Str(std::string_view text) {
  Builder::Impl& b = *owner_->impl_;
  uint32_t id = b.Intern(text);
  b.fixups.push_back(Fixup{Here(b.chunks, index_), FixupKind::String, id});
  U32(0);
}

void Chunk::Bind(Label label) {
  Builder::Impl& b = *owner_->impl_;
  LabelData& l = b.LabelOf(label);
  if (l.state != LabelState::Unbound) throw PackError("label \"" + l.name + "\" is bound twice");
  l.state = LabelState::Bound;
  l.at = Here(b.chunks, index_);
}

void Chunk::BindNull(Label label) {
  LabelData& l = owner_->impl_->LabelOf(label);
  if (l.state != LabelState::Unbound) throw PackError("label \"" + l.name + "\" is bound twice");
  l.state = LabelState::Null;
}

std::vector<Label> Chunk::OffsetList(uint32_t count, std::string_view name) {
  U32(count);
  std::vector<Label> slots;
  slots.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    Label slot = owner_->NewLabel(std::string(name) + "[" + std::to_string(i) + "]");
    Ref(slot);
    slots.push_back(slot);
  }
  return slots;
}

const std::string& Chunk::Tag() const { return owner_->impl_->chunks[index_].tag; }

// ---- Builder ----

Builder::Builder() : impl_(std::make_unique<Impl>()) {}
Builder::~Builder() = default;

Chunk Builder::AddChunk(std::string_view tag) {
  CheckTag(tag);
  if (tag == kStringsTag) throw PackError("chunk tag \"STRG\" is the string pool's: use PlaceStrings()");
  impl_->chunks.push_back(ChunkData{std::string(tag), false, {Piece{1, {}}}});
  return Chunk(this, uint32_t(impl_->chunks.size() - 1));
}

void Builder::PlaceStrings() {
  if (impl_->stringsPlaced) throw PackError("the \"STRG\" chunk is placed twice");
  impl_->stringsPlaced = true;
  impl_->chunks.push_back(ChunkData{kStringsTag, true, {}});
}

Label Builder::NewLabel(std::string_view name) {
  impl_->labels.push_back(LabelData{std::string(name), LabelState::Unbound, Place{0, 0, 0}});
  return Label{uint32_t(impl_->labels.size() - 1)};
}

namespace {

// Lays the string pool out as a "STRG" body starting at out.size():
// u32 count, count u32 offsets of the entries, then the entries
// {u32 length, bytes, NUL}. Records where each text landed.
void LayoutStrings(const std::vector<std::string>& strings, std::vector<uint8_t>& out,
                   std::vector<uint64_t>& textOffset) {
  uint64_t entry = out.size() + 4 + 4 * uint64_t(strings.size());
  if (entry > kMaxFileSize) throw PackError("the package is larger than 4 GiB");
  PutU32(out, uint32_t(strings.size()));
  for (size_t i = 0; i < strings.size(); ++i) {
    if (entry > kMaxFileSize) throw PackError("the package is larger than 4 GiB");
    PutU32(out, uint32_t(entry));
    textOffset[i] = entry + 4;
    entry += 4 + strings[i].size() + 1;
  }
  for (const std::string& s : strings) {
    if (s.size() > kMaxFileSize) throw PackError("the package is larger than 4 GiB");
    PutU32(out, uint32_t(s.size()));
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
  }
}

}  // namespace

uint32_t Builder::StringIndex(std::string_view text) { return impl_->Intern(text); }

std::vector<uint8_t> Builder::Build() const {
  const Impl& b = *impl_;
  std::vector<uint8_t> out = {'F', 'O', 'R', 'M', 0, 0, 0, 0};
  std::vector<std::vector<uint64_t>> pieceStart(b.chunks.size());
  std::vector<uint64_t> textOffset(b.strings.size());

  auto layoutChunk = [&](const std::string& tag, auto&& writeBody) {
    out.insert(out.end(), tag.begin(), tag.end());
    size_t sizePos = out.size();
    PutU32(out, 0);
    size_t bodyStart = out.size();
    writeBody();
    uint64_t bodySize = out.size() - bodyStart;
    if (out.size() > kMaxFileSize) throw PackError("the package is larger than 4 GiB");
    SetU32(out, sizePos, uint32_t(bodySize));
  };

  for (size_t c = 0; c < b.chunks.size(); ++c) {
    const ChunkData& chunk = b.chunks[c];
    if (chunk.isStrings) {
      layoutChunk(chunk.tag, [&] { LayoutStrings(b.strings, out, textOffset); });
      continue;
    }
    layoutChunk(chunk.tag, [&] {
      for (const Piece& piece : chunk.pieces) {
        size_t misalign = out.size() % piece.alignment;
        if (misalign != 0) out.resize(out.size() + (piece.alignment - misalign), 0);
        pieceStart[c].push_back(out.size());
        out.insert(out.end(), piece.bytes.begin(), piece.bytes.end());
      }
    });
  }
  if (!b.stringsPlaced) {
    layoutChunk(kStringsTag, [&] { LayoutStrings(b.strings, out, textOffset); });
  }

  auto labelOffset = [&](uint32_t id) -> uint64_t {
    const LabelData& l = b.labels[id];
    switch (l.state) {
      case LabelState::Unbound:
        throw PackError("label \"" + l.name + "\" is referenced but never bound");
      case LabelState::Null:
        return 0;
      case LabelState::Bound:
        break;
    }
    return pieceStart[l.at.chunk][l.at.piece] + l.at.offset;
  };

  for (const Fixup& f : b.fixups) {
    uint64_t value = f.kind == FixupKind::Label ? labelOffset(f.target) : textOffset[f.target];
    SetU32(out, size_t(pieceStart[f.at.chunk][f.at.piece] + f.at.offset), uint32_t(value));
  }
  SetU32(out, 4, uint32_t(out.size() - 8));
  return out;
}

void Builder::WriteFile(const std::string& path) const {
  std::vector<uint8_t> bytes = Build();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw PackError("cannot write \"" + path + "\": " + std::strerror(errno));
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  int err = ok ? 0 : errno;
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    err = errno;
  }
  // A short file is still refused by the reader: its FORM size does not match.
  if (!ok) throw PackError("cannot write \"" + path + "\": " + std::strerror(err != 0 ? err : EIO));
}

}  // namespace pack
