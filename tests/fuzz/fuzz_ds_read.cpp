// The text forms of the data structures: the first byte picks the structure
// and whether the legacy form is asked for, the rest is the text.
#include "tests/fuzz/FuzzSupport.h"

namespace {

struct Kind {
    const char* create;
    const char* read;
};
const Kind kKinds[] = {
    {"ds_map_create", "ds_map_read"},         {"ds_list_create", "ds_list_read"},
    {"ds_grid_create", "ds_grid_read"},       {"ds_queue_create", "ds_queue_read"},
    {"ds_stack_create", "ds_stack_read"},     {"ds_priority_create", "ds_priority_read"},
};
constexpr unsigned kKindCount = sizeof kKinds / sizeof kKinds[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    const unsigned pick = fuzz::TakeSelector(&data, &size, kKindCount * 2);
    const Kind& kind = kKinds[pick % kKindCount];
    const bool legacy = pick >= kKindCount;
    const bool grid = pick % kKindCount == 2;  // made with a size
    const std::string text = fuzz::Text(data, size);
    const double id = grid ? fuzz::Call(kind.create, {fuzz::Real(1), fuzz::Real(1)}) : fuzz::Call(kind.create, {});
    fuzz::Call(kind.read, {fuzz::Real(id), fuzz::String(text), fuzz::Real(legacy)});
    fuzz::FreeRunState();
    return 0;
}
