// State behind the misc built-ins that other parts of the runner read.
#pragma once

#include <stdint.h>

// Release mode: the unchecked variants of the grid and vertex built-ins.
extern bool g_ReleaseMode;
