// Font files installed on the system, for fonts that game code adds from a
// font file by name.
//
// A name is looked up in the system font folders ($XDG_DATA_HOME/fonts,
// ~/.local/share/fonts, /usr/local/share/fonts, /usr/share/fonts), each with
// its sub-folders, first as given and then with ".ttf" appended. A name that
// is absolute or holds a ".." part is refused: it would reach files outside
// the font folders.
#pragma once

#include <stdint.h>

#include <string>

// The path of the font file, or empty when there is none (or the name is refused).
std::string Font_FindSystemFile(const char* name);
bool Font_SystemFileExists(const char* name);
// The whole file (engine allocator; the caller frees it) and its size; null
// when the font cannot be found or read.
uint8_t* Font_LoadSystemFile(const char* name, uint32_t* size);
