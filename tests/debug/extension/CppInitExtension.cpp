// An extension library whose initialise entry is the C++ function
//   bool ZBExtensionInitialise(const ZBRunnerInterface*, size_t)
// (not extern "C"), as a library written against the runner interface's own
// declaration exports it. It knows the runner only through the table.
#include <stddef.h>

struct ZBRunnerInterface;

namespace {
size_t g_tableSize = 0;
int g_calls = 0;
}  // namespace

bool ZBExtensionInitialise(const ZBRunnerInterface*, size_t size) {
    g_tableSize = size;
    ++g_calls;
    return true;
}

extern "C" {
double cpp_table_size() { return double(g_tableSize); }
double cpp_initialised() { return g_calls; }
}
