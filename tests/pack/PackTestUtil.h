// Helpers shared by the package tests: walking a package into a list of chunks.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runner/run/DataPackage.h"

struct WalkedChunk {
  std::string tag;
  uint32_t tagValue;
  uint32_t bodyOffset;
  uint32_t bodySize;
  const uint8_t* body;
};

struct Walk {
  bool ok = false;
  std::vector<WalkedChunk> chunks;

  const WalkedChunk* Find(const std::string& tag) const {
    for (const WalkedChunk& c : chunks)
      if (c.tag == tag) return &c;
    return nullptr;
  }
};

inline Walk WalkPackage(const uint8_t* data, size_t size) {
  Walk w;
  w.ok = DataPackage_WalkChunks(
      data, size,
      [](const char* tag, uint32_t tagValue, const uint8_t* body, uint32_t bodySize, uint32_t bodyOffset,
         void* user) {
        static_cast<Walk*>(user)->chunks.push_back(WalkedChunk{tag, tagValue, bodyOffset, bodySize, body});
      },
      &w);
  return w;
}

inline Walk WalkPackage(const std::vector<uint8_t>& file) { return WalkPackage(file.data(), file.size()); }

// The u32 at an absolute offset; fails the test (and gives 0) when it is outside the file.
inline uint32_t U32At(const std::vector<uint8_t>& file, size_t offset) {
  uint32_t v = 0;
  EXPECT_TRUE(DataPackage_ReadU32(file.data(), file.size(), offset, &v)) << "offset " << offset;
  return v;
}

// A fresh folder under the system's temporary folder, removed with its content.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kw_pack_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};
