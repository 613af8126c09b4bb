#include "runner/sprite/SpriteMask.h"

#include <stddef.h>

#include <vector>

namespace {

struct TableEntry {
    SpriteMaskInfo info;
    bool present = false;
};

SpriteMaskSource g_source = nullptr;
std::vector<TableEntry> g_table;  // by sprite index

}  // namespace

void SpriteMask_SetSource(SpriteMaskSource source) { g_source = source; }

bool SpriteMask_Get(int32_t sprite, SpriteMaskInfo* out) {
    if (sprite < 0) return false;
    if (g_source != nullptr) return g_source(sprite, out);
    if (static_cast<size_t>(sprite) >= g_table.size() || !g_table[size_t(sprite)].present) return false;
    *out = g_table[size_t(sprite)].info;
    return true;
}

void SpriteMask_Define(int32_t sprite, const SpriteMaskInfo& info) {
    if (sprite < 0) return;
    if (static_cast<size_t>(sprite) >= g_table.size()) g_table.resize(size_t(sprite) + 1);
    g_table[size_t(sprite)].info = info;
    g_table[size_t(sprite)].present = true;
}

void SpriteMask_ClearTable() { g_table.clear(); }
