/*
 * Writes each timeline as a table of steps and event offsets, followed by the event records those
 * offsets point to. The two passes over the moments share the events vector, indexed by moment.
 */
#include "tools/pack/Chunks_Timeline.h"

namespace pack {

Chunk WriteTimelines(Builder& builder, const std::vector<TimelineInfo>& timelines) {
  constexpr uint32_t kActionWordsBeforeCode = 8;  // the code index sits at 0x20 of an action
  Chunk c = builder.AddChunk("TMLN");
  std::vector<Label> slots = c.OffsetList(uint32_t(timelines.size()), "timeline");
  for (size_t i = 0; i < timelines.size(); ++i) {
    const TimelineInfo& t = timelines[i];
    if (!t.present) {
      c.BindNull(slots[i]);
      continue;
    }
    c.Bind(slots[i]);
    if (t.name.empty()) {
      c.Null();
    } else {
      c.Str(t.name);
    }
    c.I32(int32_t(t.moments.size()));
    std::vector<Label> events;
    for (const TimelineMomentInfo& m : t.moments) {
      c.I32(m.step);
      // Made even for a moment without an event, to keep events[k] in step with moments[k]. Left
      // unbound it does no harm, since Build() only resolves labels that are referenced.
      Label event = builder.NewLabel("timeline[" + std::to_string(i) + "].moment");
      if (m.hasEvent) {
        c.Ref(event);
      } else {
        c.Null();
      }
      events.push_back(event);
    }
    for (size_t k = 0; k < t.moments.size(); ++k) {
      const TimelineMomentInfo& m = t.moments[k];
      if (!m.hasEvent) continue;
      c.Bind(events[k]);
      c.U32(m.countWord >= 0 ? uint32_t(m.countWord) : m.hasAction ? 1 : 0);
      if (!m.hasAction) {
        c.U32(0);
        continue;
      }
      // The action directly follows its own offset word, so that offset is the word's position
      // plus 4.
      Label action = builder.NewLabel("action");
      c.Ref(action);
      c.Bind(action);
      for (uint32_t w = 0; w < kActionWordsBeforeCode; ++w) c.U32(0);
      c.I32(m.codeIndex);
    }
  }
  return c;
}

}  // namespace pack
