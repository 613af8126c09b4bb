// JSON text of a map and a map from JSON text, as the machine-bound map files
// store them: values marked as nested lists and maps become arrays and
// objects, and read back as marked nested structures.
#pragma once

#include <stdint.h>

// The JSON text of the map with that slot (an engine-allocator block the caller
// frees), or null when the slot holds no map. Takes DsMutex.
char* DsJson_MapToText(int32_t mapSlot);
// A new map (with its nested lists and maps) from the text of a JSON object;
// gives the new map's id, or -1 when the text is not a JSON object. Takes
// DsMutex; nothing is left behind on failure.
int32_t DsJson_MapFromText(const char* text);
