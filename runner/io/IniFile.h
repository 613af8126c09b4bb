// Ini documents: named sections of key and value texts, parsed from a file
// or a text, changed in memory and written back whole (into the save area).
// The ini built-ins work on one current document; start-up reads
// "options.ini" with the same parser into a document of its own.
//
// Text form read: "[section]" headers, "key = value" pairs (values bare, or
// in double or single quotes), comments from '#' or ';' to the line end, LF
// or CR LF line ends, an optional UTF-8 byte-order mark. The first of a
// repeated section or key wins. Written form: "[section]" and key="value"
// lines, CR LF after each, sections and keys in creation order.
//
// Main thread only.
#pragma once

#include <map>
#include <string>

struct IniKey {
    std::string key;
    std::string value;
    int index = 0;  // order in which the key joined its section
};

struct IniSection {
    std::string name;
    int id = 0;        // order in which the section was made
    int keyCount = 0;  // index of the next key
    std::map<std::string, IniKey> keys;  // byte-wise, case-sensitive
};

class IniFile {
public:
    std::string name;        // file name as given
    bool named = false;      // false: parsed from a text, never written
    bool bundleOnly = false; // loads from the bundle only
    bool dirty = false;      // changed since read or written
    int nextSectionId = 0;
    std::map<std::string, IniSection> sections;  // byte-wise, case-sensitive

    // Parse state.
    std::string text;
    bool hasText = false;
    size_t position = 0;
    int line = 0;  // line feeds passed
};

// A document for the file name; with load the file is read and parsed at once
// (from the bundle when bundleOnly, else the save area when the file is there,
// else the bundle). A file found nowhere gives an empty document.
IniFile* IniFile_Create(const char* name, bool load, bool bundleOnly);
IniFile* IniFile_CreateEmpty();
// Loads the document's file when it has no text yet, then parses; false when
// there was nothing to parse.
bool IniFile_Parse(IniFile* ini);
// Parses a copy of text into the document.
bool IniFile_ParseText(IniFile* ini, const char* text);

IniSection* IniFile_FindSection(IniFile* ini, const char* section);
IniKey* IniFile_FindKey(IniFile* ini, const char* section, const char* key);
// Sets a value (null: empty), making the section and key as needed. Section
// "SYSTEM_COMMAND" with key "INI_FILE_FLUSH" and value "NOW" writes the
// document at once instead. False only for a null section or key.
bool IniFile_SetValue(IniFile* ini, const char* section, const char* key, const char* value);
bool IniFile_DeleteKey(IniFile* ini, const char* section, const char* key);
bool IniFile_DeleteSection(IniFile* ini, const char* section);
// The whole document as text; a dirty named document is also written to its
// file in the save area (and is clean afterwards).
std::string IniFile_Serialise(IniFile* ini);
void IniFile_Destroy(IniFile* ini);

// The ini built-ins' rows, in registration order.
void Ini_RegisterBuiltins();
// The end of a game: the built-ins' current document is dropped unwritten,
// so that a next game in this process starts with none.
void Ini_DropCurrent();
