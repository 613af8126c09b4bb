// Writers of the animation-curve chunk "ACRV" and the sequence chunk "SEQN",
// laid out as the runner reads them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/pack/Pack.h"

namespace pack {

struct CurvePointInfo {
  float posx = 0, value = 0;
  float inX = 0, inY = 0, outX = 0, outY = 0;
};

struct CurveChannelInfo {
  std::string name;  // empty: no name (offset 0)
  int32_t type = 0;  // 0 linear, 1 Catmull-Rom, 2 bezier
  int32_t iterations = 16;
  std::vector<CurvePointInfo> points;
};

struct CurveInfo {
  bool present = true;  // false: the curve's offset is 0
  std::string name;
  std::vector<CurveChannelInfo> channels;
};

// "ACRV": {word, count, offsets}; each curve {name, word, channel count,
// channel records {name, type, iterations, point count, 6 floats per point}}.
Chunk WriteAnimCurves(Builder& builder, const std::vector<CurveInfo>& curves);

// One 32-bit word of a channel record: a number, a float, a text (pooled) or 0.
struct SeqWord {
  enum Kind { kU32, kF32, kText, kNull } kind = kU32;
  uint32_t u = 0;
  float f = 0;
  std::string text;
  static SeqWord I(int32_t v) { SeqWord w; w.u = uint32_t(v); return w; }
  static SeqWord F(float v) { SeqWord w; w.kind = kF32; w.f = v; return w; }
  static SeqWord S(std::string v) { SeqWord w; w.kind = kText; w.text = std::move(v); return w; }
  static SeqWord Null() { SeqWord w; w.kind = kNull; return w; }
};

// A channel record: its words (the channel number first), then, when
// `curve` is set, an embedded curve {word, channel count, channel records}.
struct SeqKeyInfo {
  std::vector<SeqWord> words;
  bool hasCurve = false;
  std::vector<CurveChannelInfo> curve;
};

struct SeqKeyframeInfo {
  float time = 0, length = 1;
  bool stretch = false, disabled = false;
  std::vector<SeqKeyInfo> channels;
};

struct SeqResourceInfo {
  std::string type;  // "KWAnimCurve" is followed by an embedded curve; empty: offset 0
  std::vector<CurveChannelInfo> curve;
};

struct SeqTrackInfo {
  std::string typeName;  // with its two prefix characters, e.g. "GMGraphicTrack"
  std::string name;
  int32_t subType = 0, traits = 0;
  bool creation = false;
  std::vector<std::vector<uint32_t>> tags;  // each: kind, then its payload words
  std::vector<SeqResourceInfo> resources;
  std::vector<SeqTrackInfo> children;
  int32_t interpolation = 0;  // written for real, colour and audio-effect tracks
  std::vector<SeqKeyframeInfo> keyframes;
};

struct SequenceInfo {
  bool present = true;  // false: the sequence's offset is 0
  std::string name;
  int32_t playbackMode = 0;
  float playbackSpeed = 30;
  int32_t speedType = 0;
  float length = 60;
  int32_t xOrigin = 0, yOrigin = 0;
  float volume = 1;
  int32_t width = 0, height = 0;  // the sequence's own size
  std::vector<SeqKeyframeInfo> messages;  // channel words {channel, n, n texts}
  std::vector<SeqTrackInfo> tracks;
  std::vector<std::pair<int32_t, std::string>> eventMethods;  // event number, function name
  std::vector<SeqKeyframeInfo> moments;   // channel words {channel, n, text}
};

// "SEQN": {word, count, offsets}, then the sequence records, their track
// records with keyframe blocks aligned to 4 bytes in the file.
Chunk WriteSequences(Builder& builder, const std::vector<SequenceInfo>& sequences);
// One sequence record at the chunk's current position (a sprite's own
// sequence uses the same record).
void WriteSequenceRecord(Chunk& c, const SequenceInfo& s);

}  // namespace pack
