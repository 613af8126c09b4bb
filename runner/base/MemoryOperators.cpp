// The allocation operators as a library of their own (runner_new): see
// MemoryOperators.inc.
#include <string.h>

#include <new>

#include "runner/base/MemoryManager.h"

#include "runner/base/MemoryOperators.inc"
