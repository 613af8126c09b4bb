// Writer of the timeline chunk "TMLN", laid out as the runner reads it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pack/Pack.h"

namespace pack {

// One moment: its step and the code index its one action runs (-1: none).
// The moment's event record is {action count, offset of the first action}:
// without an action the count and the offset are 0; without an event record
// the moment's event offset is 0. countWord >= 0 writes that count in place
// of the true one.
struct TimelineMomentInfo {
  int32_t step = 0;
  int32_t codeIndex = -1;
  bool hasAction = true;
  bool hasEvent = true;
  int32_t countWord = -1;
};

struct TimelineInfo {
  bool present = true;  // false: the timeline's offset is 0 (no timeline at that index)
  std::string name;
  std::vector<TimelineMomentInfo> moments;  // in ascending step order
};

// "TMLN": a count and the records' offsets; each record is {name, moment
// count, {step, event offset} per moment}, then the moments' action lists
// {count, action offsets}; an action is 0x24 bytes with the code index at 0x20.
Chunk WriteTimelines(Builder& builder, const std::vector<TimelineInfo>& timelines);

}  // namespace pack
