/*
 * Flattens curves and sequences, which are nested trees in memory, into chunk records. Apart from
 * texts, which are offsets, nested items are stored in place, so a reader has to walk a record
 * from its start. Channels come out of one routine whether they belong to a standalone curve, a
 * keyframe or a track resource. Messages, moments and track contents likewise share one keyframe
 * routine, and tracks recurse into their children.
 */
#include "tools/pack/Chunks_Sequence.h"

namespace pack {

namespace {

void TextOrNull(Chunk& c, const std::string& text) {
  if (text.empty()) c.Null();
  else c.Str(text);
}

void WriteChannels(Chunk& c, const std::vector<CurveChannelInfo>& channels) {
  for (const CurveChannelInfo& ch : channels) {
    TextOrNull(c, ch.name);
    c.I32(ch.type);
    c.I32(ch.iterations);
    c.U32(uint32_t(ch.points.size()));
    for (const CurvePointInfo& p : ch.points) {
      c.F32(p.posx);
      c.F32(p.value);
      c.F32(p.inX);
      c.F32(p.inY);
      c.F32(p.outX);
      c.F32(p.outY);
    }
  }
}

// Matches a standalone curve record from its zero word on; only the name is left out.
void WriteEmbeddedCurve(Chunk& c, const std::vector<CurveChannelInfo>& channels) {
  c.U32(0);
  c.U32(uint32_t(channels.size()));
  WriteChannels(c, channels);
}

void WriteKeyframes(Chunk& c, const std::vector<SeqKeyframeInfo>& keyframes) {
  c.U32(uint32_t(keyframes.size()));
  for (const SeqKeyframeInfo& k : keyframes) {
    c.F32(k.time);
    c.F32(k.length);
    c.U32(k.stretch ? 1 : 0);
    c.U32(k.disabled ? 1 : 0);
    c.U32(uint32_t(k.channels.size()));
    for (const SeqKeyInfo& key : k.channels) {
      // Neither the number of words nor hasCurve is written, so the words themselves have to let a
      // reader find the end of the key.
      for (const SeqWord& w : key.words) {
        switch (w.kind) {
          case SeqWord::kU32: c.U32(w.u); break;
          case SeqWord::kF32: c.F32(w.f); break;
          case SeqWord::kText: c.Str(w.text); break;
          case SeqWord::kNull: c.Null(); break;
        }
      }
      if (key.hasCurve) WriteEmbeddedCurve(c, key.curve);
    }
  }
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Writes a track and, depth first, its subtree: the children stand between the track's resources
// and its own keyframes.
void WriteTrack(Chunk& c, const SeqTrackInfo& t) {
  TextOrNull(c, t.typeName);
  TextOrNull(c, t.name);
  c.I32(t.subType);
  c.I32(t.traits);
  c.U32(t.creation ? 1 : 0);
  // The three counts come before the first of the lists, which must then follow in this same
  // order.
  c.U32(uint32_t(t.tags.size()));
  c.U32(uint32_t(t.resources.size()));
  c.U32(uint32_t(t.children.size()));
  // The length of a tag is not stored, so its kind word has to imply how many payload words
  // follow.
  for (const std::vector<uint32_t>& tag : t.tags)
    for (uint32_t w : tag) c.U32(w);
  for (const SeqResourceInfo& r : t.resources) {
    TextOrNull(c, r.type);
    if (r.type == "KWAnimCurve") WriteEmbeddedCurve(c, r.curve);
  }
  for (const SeqTrackInfo& child : t.children) WriteTrack(c, child);
  // Comparing only the tail skips the prefix characters of the type name. These four types end
  // after their children, and any keyframes set on them are dropped.
  const bool noStore = EndsWith(t.typeName, "ClipMaskTrack") || EndsWith(t.typeName, "ClipMask_Mask") ||
                       EndsWith(t.typeName, "ClipMask_Subject") || EndsWith(t.typeName, "GroupTrack");
  if (noStore) return;
  c.Align(4);
  if (EndsWith(t.typeName, "RealTrack") || EndsWith(t.typeName, "ColourTrack") ||
      EndsWith(t.typeName, "AudioEffectTrack"))
    c.I32(t.interpolation);
  WriteKeyframes(c, t.keyframes);
}

}  // namespace

Chunk WriteAnimCurves(Builder& builder, const std::vector<CurveInfo>& curves) {
  Chunk c = builder.AddChunk("ACRV");
  c.U32(0);
  std::vector<Label> slots = c.OffsetList(uint32_t(curves.size()), "curve");
  for (size_t i = 0; i < curves.size(); ++i) {
    const CurveInfo& curve = curves[i];
    if (!curve.present) {
      c.BindNull(slots[i]);
      continue;
    }
    c.Bind(slots[i]);
    TextOrNull(c, curve.name);
    c.U32(0);
    c.U32(uint32_t(curve.channels.size()));
    WriteChannels(c, curve.channels);
  }
  return c;
}

Chunk WriteSequences(Builder& builder, const std::vector<SequenceInfo>& sequences) {
  Chunk c = builder.AddChunk("SEQN");
  c.U32(0);
  std::vector<Label> slots = c.OffsetList(uint32_t(sequences.size()), "sequence");
  for (size_t i = 0; i < sequences.size(); ++i) {
    const SequenceInfo& s = sequences[i];
    if (!s.present) {
      c.BindNull(slots[i]);
      continue;
    }
    // Padding goes in before the label is bound, so that the offset points at the record and not
    // at the padding.
    c.Align(4);
    c.Bind(slots[i]);
    WriteSequenceRecord(c, s);
  }
  return c;
}

void WriteSequenceRecord(Chunk& c, const SequenceInfo& s) {
    TextOrNull(c, s.name);
    c.I32(s.playbackMode);
    c.F32(s.playbackSpeed);
    c.I32(s.speedType);
    c.F32(s.length);
    c.I32(s.xOrigin);
    c.I32(s.yOrigin);
    c.F32(s.volume);
    c.I32(s.width);
    c.I32(s.height);
    WriteKeyframes(c, s.messages);
    c.U32(uint32_t(s.tracks.size()));
    for (const SeqTrackInfo& t : s.tracks) WriteTrack(c, t);
    c.U32(uint32_t(s.eventMethods.size()));
    for (const auto& e : s.eventMethods) {
      c.I32(e.first);
      TextOrNull(c, e.second);
    }
    WriteKeyframes(c, s.moments);
}

}  // namespace pack
