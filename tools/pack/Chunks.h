// Writers of the runner's own chunks, laid out as the runner reads them.
//
//   pack::Builder b;
//   pack::GeneralInfo general;
//   general.displayName = "Test";
//   general.roomOrder = {0, 1};
//   pack::WriteGeneral(b, general);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pack/Pack.h"

namespace pack {

// The game header, chunk "GEN8". `formatVersion` picks which fields exist and
// where the room order lies: fields of later versions are not written for an
// earlier one. Empty texts are written as "none" (offset 0).
struct GeneralInfo {
  uint8_t debugDisabled = 0;
  uint8_t formatVersion = 14;
  std::string fileName;
  std::string configName;          // none: the runner takes "Default"
  uint32_t lastObjectId = 100000;  // highest instance id placed in the rooms
  uint32_t lastTileId = 10000000;  // highest tile id placed in the rooms
  uint32_t gameId = 0;
  uint8_t buildGuid[16] = {};
  std::string projectName;
  uint32_t version[4] = {1, 0, 0, 0};  // major, minor, release, build (version 8 on)
  uint32_t windowWidth = 640;          // version 8 on
  uint32_t windowHeight = 480;
  uint32_t optionFlags = 0;
  uint8_t reserved[20] = {};
  uint64_t timeStamp = 0;
  std::string displayName;             // version 10 on
  uint64_t platformMask = 0;           // version 11 on
  uint64_t featureMask = ~0ull;        // version 12 on
  int32_t storeAppId = 0;              // version 13 on
  uint32_t debuggerPort = 6502;        // version 14 on
  std::vector<uint32_t> roomOrder;     // room indices in play order
  float frameRate = 60.0f;             // version 14 on
};

// Appends a "GEN8" chunk; gives it back for tests that want to add bytes.
Chunk WriteGeneral(Builder& builder, const GeneralInfo& info);

}  // namespace pack
