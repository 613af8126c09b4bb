#include "runner/code/Code_Variable.h"

#include <string.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace {
// Names in id order (index = id - 100000) and the reverse lookup.
std::vector<std::string>& Names() {
    static std::vector<std::string> names;
    return names;
}
std::unordered_map<std::string, int32_t>& Ids() {
    static std::unordered_map<std::string, int32_t> ids;
    return ids;
}
}  // namespace

int32_t Variable_FindOrAddName(const char* name) {
    if (name == nullptr) return -1;
    auto it = Ids().find(name);
    if (it != Ids().end()) return it->second;
    int32_t id = kFirstScriptVariableId + static_cast<int32_t>(Names().size());
    Names().emplace_back(name);
    Ids().emplace(name, id);
    return id;
}

int32_t Variable_FindIdByName(const char* name) {
    if (name == nullptr) return -1;
    auto it = Ids().find(name);
    return it == Ids().end() ? -1 : it->second;
}

const char* Variable_GetName(int32_t id) {
    size_t index = static_cast<size_t>(id - kFirstScriptVariableId);
    if (id < kFirstScriptVariableId || index >= Names().size()) return nullptr;
    return Names()[index].c_str();
}

// Instances arrive with the object layer; until then no value names one.
ZBObjectBase* Instance_FindForObject(int64_t) { return nullptr; }
