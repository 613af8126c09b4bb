/*
 * Serialises the string table of each language into one chunk, where text i of a language belongs
 * to entry id i.
 */
#include "tools/pack/Chunks_Language.h"

namespace pack {

Chunk WriteLanguages(Builder& builder, const std::vector<std::string>& entryIds,
                     const std::vector<LanguageInfo>& languages, uint32_t first) {
  Chunk c = builder.AddChunk("LANG");
  c.U32(first);
  c.U32(uint32_t(languages.size()));
  c.U32(uint32_t(entryIds.size()));
  for (const std::string& id : entryIds) c.Str(id);
  for (const LanguageInfo& l : languages) {
    // Texts are written without an id or count, so a wrong number would shift everything after
    // them.
    if (l.texts.size() != entryIds.size()) throw PackError("LANG: language " + l.name + " needs one text per entry");
    c.Str(l.name);
    c.Str(l.region);
    for (const std::optional<std::string>& t : l.texts) {
      if (t) {
        c.Str(*t);
      } else {
        c.Null();
      }
    }
  }
  return c;
}

}  // namespace pack
