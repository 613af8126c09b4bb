// Writers of the sound chunks "SOND", "AUDO" and "AGRP" and of the audio group
// files beside the package, laid out as the runner reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pack/Pack.h"

namespace pack {

// One sound description. present false writes a null entry.
struct SoundInfo {
  bool present = true;
  std::string name;
  int32_t type = 101;      // 0/101 WAV, 1-99 and 100 streamed, 102 compressed, 103 decoded on load
  std::string fileName;    // read by the runner for type 100 only
  float gain = 1.0f;
  int32_t group = 0;
  int32_t groupIndex = 0;  // entry of the group's data
  float duration = 0.0f;
};

// "SOND": u32 N, N entry offsets; an entry is {name, i32 type, u32 0, file
// name, u32 0, f32 gain, u32 0, i32 group, i32 group index, f32 duration}.
Chunk WriteSounds(Builder& builder, const std::vector<SoundInfo>& sounds);

// "AUDO": u32 N, N entry offsets; an entry is u32 byte count and the bytes.
// An empty image writes a null entry.
Chunk WriteAudioData(Builder& builder, const std::vector<std::vector<uint8_t>>& images);

// "AGRP": u32 N, N entry offsets; an entry is the offset of the group's name.
Chunk WriteAudioGroups(Builder& builder, const std::vector<std::string>& names);

// The bytes of an audio group file: "FORM", u32 size, "AUDO", u32 chunk size,
// u32 N, N block offsets from the file's start (0 for an empty image), then
// each block as u32 byte count and the bytes.
std::vector<uint8_t> BuildAudioGroupFile(const std::vector<std::vector<uint8_t>>& images);

}  // namespace pack
