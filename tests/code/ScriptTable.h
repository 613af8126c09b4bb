// The script table a test makes in code: each script goes in through the
// package's own reader of the script chunk (a chunk whose earlier slots are
// left out keeps the scripts already there), then is bound to the code entry
// the test gives (an entry of the code table or one the test made).
#pragma once

#include <stdint.h>
#include <string.h>

#include <vector>

#include "runner/code/Code_Script.h"

namespace scripttable {

// Appends a script bound to `code`; `name` is kept, not copied, and must live
// for the run. Gives the script's index, or -1.
inline int32_t Add(const char* name, CCode* code, int32_t codeIndexWord) {
    if (name == nullptr) name = "";
    // The chunk: count, record offsets (0 for the slots already there), the
    // new script's record {name offset, code word}, its name.
    const uint32_t n = static_cast<uint32_t>(Script_Count()) + 1;
    const size_t record = 4 + 4 * size_t(n);
    std::vector<uint8_t> data(record + 8);
    auto put = [&data](size_t at, uint32_t v) { memcpy(data.data() + at, &v, 4); };
    put(0, n);
    put(4 + 4 * size_t(n - 1), static_cast<uint32_t>(record));
    put(record, static_cast<uint32_t>(data.size()));
    put(record + 4, static_cast<uint32_t>(codeIndexWord));
    data.insert(data.end(), name, name + strlen(name) + 1);
    if (!Script_LoadChunk(data.data(), static_cast<uint32_t>(record), data.data(), data.size())) return -1;
    CScript* script = Script_Get(static_cast<int32_t>(n - 1));
    script->name = name;  // the chunk's copy goes with this call
    script->code = code;
    return static_cast<int32_t>(n - 1);
}

// Empties the table, as a new load does.
inline void Clear() { Script_Init(); }

}  // namespace scripttable
