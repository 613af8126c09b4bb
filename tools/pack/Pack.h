// Data package builder: writes "FORM" files of tagged chunks from C++ calls.
//
// A package is "FORM", a u32 size of the rest of the file, then chunks back to
// back, each a 4-character tag, a u32 body size and the body. Bodies refer to
// strings, records and data by absolute u32 file offsets. Those offsets are only
// known once every chunk is laid out, so a chunk writer never writes an offset
// itself: it writes a reference to a label (or to a pooled string) and binds the
// label where the target lands; Build() lays the file out and patches them all.
//
// Typical chunk writer:
//
//   pack::Chunk c = builder.AddChunk("OBJT");
//   std::vector<pack::Label> slots = c.OffsetList(count, "object");
//   for (uint32_t i = 0; i < count; ++i) {
//     c.Bind(slots[i]);       // record i starts here
//     c.Str(names[i]);        // offset of the name's text in the string pool
//     c.I32(depths[i]);
//   }
//
// Strings are pooled: each distinct text is stored once in the "STRG" chunk as
// {u32 byte length, UTF-8 bytes, NUL}, and a reference to it holds the absolute
// offset of the text (4 bytes after the length word).
//
// Misuse (a reference to a label that is never bound, a label bound twice, a bad
// chunk tag, a file over 4 GiB) throws PackError naming the label or tag: a test
// fixture must never come out as a silently wrong file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pack {

// Thrown on every misuse of the builder and on write failures.
class PackError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A position in the file that references point at; bound once, anywhere.
struct Label {
  uint32_t id = 0xFFFFFFFFu;  // index in its builder's label table; the default is no label
};

class Builder;

// Byte writer for one chunk's body. A small handle: copy it freely; it stays
// valid as long as its Builder lives. All values are written little-endian.
class Chunk {
 public:
  void U8(uint8_t v);
  void U16(uint16_t v);
  void U32(uint32_t v);
  void I32(int32_t v);
  void U64(uint64_t v);
  void F32(float v);
  void F64(double v);
  void Bytes(const void* data, size_t size);
  void Pad(size_t count);  // count zero bytes

  // Zero bytes up to the next multiple of `alignment` in the FILE (not in the
  // body), resolved when the file is laid out.
  void Align(uint32_t alignment);

  // u32 absolute offset of `label`, patched at layout.
  void Ref(Label label);
  // u32 0: "none".
  void Null();
  // u32 absolute offset of the text in the string pool (added to the pool on first use).
  void Str(std::string_view text);

  // Binds `label` to the current position of this chunk.
  void Bind(Label label);
  // Binds `label` to "none": references to it are written as 0.
  void BindNull(Label label);

  // The common "count, then offsets of records" form: writes u32 count and one
  // u32 reference per slot, and returns the slots' labels (named "<name>[i]").
  // Bind each label where its record starts, or BindNull it for an empty slot.
  std::vector<Label> OffsetList(uint32_t count, std::string_view name);

  const std::string& Tag() const;

 private:
  friend class Builder;
  Chunk(Builder* owner, uint32_t index) : owner_(owner), index_(index) {}
  Builder* owner_;
  uint32_t index_;
};

class Builder {
 public:
  Builder();
  ~Builder();
  Builder(const Builder&) = delete;
  Builder& operator=(const Builder&) = delete;

  // Appends a chunk with a 4-character printable ASCII tag. "STRG" is the
  // string pool's own chunk: place it with PlaceStrings().
  Chunk AddChunk(std::string_view tag);

  // Puts the string pool's "STRG" chunk here in the chunk order. When it is
  // never called, the pool is appended as the last chunk.
  void PlaceStrings();

  // A new unbound label; `name` appears in error messages.
  Label NewLabel(std::string_view name);

  // The index of `text` in the string pool (added on first use): what
  // bytecode names a string constant by.
  uint32_t StringIndex(std::string_view text);

  // Lays the whole file out and patches every reference.
  std::vector<uint8_t> Build() const;

  // Build() written to `path`; throws PackError naming the path and the reason.
  void WriteFile(const std::string& path) const;

 private:
  friend class Chunk;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pack
