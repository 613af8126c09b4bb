/*
 * Serialises paths in slot order, each present one as a record whose length depends on its points.
 */
#include "tools/pack/Chunks_Path.h"

namespace pack {

Chunk WritePaths(Builder& builder, const std::vector<PathInfo>& paths) {
  Chunk c = builder.AddChunk("PATH");
  std::vector<Label> slots = c.OffsetList(uint32_t(paths.size()), "path");
  for (size_t i = 0; i < paths.size(); ++i) {
    const PathInfo& p = paths[i];
    if (!p.present) {
      // An absent path still uses up its slot, so the numbers of later paths do not move.
      c.BindNull(slots[i]);
      continue;
    }
    c.Bind(slots[i]);
    if (p.name.empty()) {
      c.Null();
    } else {
      c.Str(p.name);
    }
    c.I32(p.kind);
    c.U32(p.closed ? 1 : 0);
    c.I32(p.precision);
    c.U32(uint32_t(p.points.size()));
    for (const PathPointInfo& pt : p.points) {
      c.F32(pt.x);
      c.F32(pt.y);
      c.F32(pt.speed);
    }
  }
  return c;
}

}  // namespace pack
