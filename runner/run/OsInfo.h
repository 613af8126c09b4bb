// The operating-system information map of os_get_info.
#pragma once

#include <stdint.h>

struct RValue;

// A new ds_map describing the graphics adapter: its description and ids (not
// reported by the OpenGL device layer: empty and 0), its memory sizes (0) and
// the device, context and swap chain as pointer values (the swap chain is
// the window's and has no object of its own: null). Gives the map id.
int32_t Os_FillAdapterInfo();

// os_get_info: the adapter map with "udid" (the machine identifier, at most
// 2047 characters) and "is64bit" (1) added; result becomes the map reference.
void OsInfo_Get(RValue* result);
