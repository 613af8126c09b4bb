/*
 * Turns ini text into nested maps of sections and keys, edits them by name and turns them back
 * into text. IniFile_Parse drives the reading: LoadText fetches the file, then the readers move
 * the shared position and line fields through the text, while StartSection chooses where the keys
 * go. The maps sort by name, so counters hand out ids and indexes that let IniFile_Serialise
 * restore the creation order. The built-ins share g_IniCurrent: ini_open or ini_open_from_string
 * sets it, the read, write, exists and delete calls need it, and ini_close writes it when dirty
 * and drops it.
 */
#include "runner/io/IniFile.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/io/FilePath.h"

namespace {

// Counts the comment starters as blanks, so that SkipBlanks enters its loop on a comment.
bool IsBlank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '#' || c == ';'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Passes over blanks and comments; a comment runs to the next CR or LF, which
// is passed over with it.
void SkipBlanks(IniFile* ini) {
    const std::string& t = ini->text;
    while (ini->position < t.size() && IsBlank(t[ini->position])) {
        char c = t[ini->position];
        if (c == '#' || c == ';') {
            while (ini->position < t.size() && !IsLineEnd(t[ini->position])) ++ini->position;
            if (ini->position < t.size()) {
                ++ini->position;
                ++ini->line;
            }
        } else {
            if (c == '\n') ++ini->line;
            ++ini->position;
        }
    }
}

// Reads "[name]" from the next '['; false (position at the end) when there is
// no complete header.
bool ReadSectionHeader(IniFile* ini, std::string* name) {
    SkipBlanks(ini);
    const std::string& t = ini->text;
    // Text before the bracket is skipped, so pairs ahead of the first header are not kept. The
    // name is taken untrimmed: "[ a ]" gives " a ".
    size_t open = t.find('[', ini->position);
    if (open == std::string::npos) {
        ini->position = t.size();
        return false;
    }
    size_t close = t.find(']', open + 1);
    if (close == std::string::npos) {
        ini->position = t.size();
        return false;
    }
    *name = t.substr(open + 1, close - open - 1);
    ini->position = close + 1;
    return true;
}

// False means that no pair was read, not that the text is over: position may stand at a header, at
// the end, or at the next key after an empty value.
bool ReadKeyValue(IniFile* ini, std::string* key, std::string* value) {
    SkipBlanks(ini);
    const std::string& t = ini->text;
    if (ini->position >= t.size() || t[ini->position] == '[') return false;
    size_t equals = t.find('=', ini->position);
    if (equals == std::string::npos) {
        ini->position = t.size();
        return false;
    }
    // Trailing blanks of the key go, the comment starters among them.
    size_t end = equals;
    while (end > ini->position && IsBlank(t[end - 1])) --end;
    *key = t.substr(ini->position, end - ini->position);
    ini->position = equals + 1;
    // An empty value shows by the line count moving in SkipBlanks. For "a=" with "b=2" on the next
    // line, position is then already on b, so a is dropped and the next call reads b.
    int line = ini->line;
    SkipBlanks(ini);
    // Nothing on the rest of the line: an empty bare value is never kept.
    if (ini->line != line || ini->position >= t.size()) return false;
    char quote = t[ini->position];
    // A quote closes only with its own kind, so the other kind, '#' and ';' can stand inside.
    // Without a closing quote the value ends at the line end; text after a closing quote is
    // skipped. An empty quoted value is kept, unlike a bare one.
    if (quote == '"' || quote == '\'') {
        size_t start = ++ini->position;
        while (ini->position < t.size() && t[ini->position] != quote && !IsLineEnd(t[ini->position])) ++ini->position;
        *value = t.substr(start, ini->position - start);
        if (ini->position < t.size() && t[ini->position] == quote) {
            while (ini->position < t.size() && !IsLineEnd(t[ini->position])) ++ini->position;
        }
        return true;
    }
    size_t start = ini->position;
    while (ini->position < t.size() && !IsLineEnd(t[ini->position]) && t[ini->position] != '#' &&
           t[ini->position] != ';') {
        ++ini->position;
    }
    end = ini->position;
    while (end > start && (t[end - 1] == ' ' || t[end - 1] == '\t')) --end;
    *value = t.substr(start, end - start);
    return true;
}

// Makes the header's section current: a new one, or, for a repeated name, a
// discarded one (the first occurrence keeps its keys).
IniSection* StartSection(IniFile* ini, const std::string& name, IniSection* discarded) {
    // Taken for a repeated header too, which leaves a gap in the ids; only their order matters.
    int id = ini->nextSectionId++;
    if (ini->sections.count(name) != 0) {
        *discarded = IniSection();
        // Its keys are read as usual, which moves position past them, and vanish with the caller's
        // object.
        return discarded;
    }
    IniSection& section = ini->sections[name];
    section.name = name;
    section.id = id;
    return &section;
}

void LoadText(IniFile* ini) {
    if (ini->hasText || !ini->named) return;
    uint32_t size = 0;
    uint8_t* bytes = nullptr;
    const char* name = ini->name.c_str();
    if (ini->bundleOnly) {
        bytes = File_LoadFromBundle(name, &size);
    } else if (File_ExistsInSave(name)) {
        bytes = File_LoadFromSave(name, &size);
    } else {
        bytes = File_LoadFromBundle(name, &size);
    }
    if (bytes == nullptr) return;
    ini->text.assign(reinterpret_cast<const char*>(bytes), size);
    ini->hasText = true;
    Memory_Free(bytes);
}

}  // namespace

IniFile* IniFile_Create(const char* name, bool load, bool bundleOnly) {
    IniFile* ini = new IniFile;
    ini->name = name != nullptr ? name : "";
    ini->named = name != nullptr;
    ini->bundleOnly = bundleOnly;
    if (load) IniFile_Parse(ini);
    return ini;
}

IniFile* IniFile_CreateEmpty() { return new IniFile; }

// Existing sections are not cleared, so parsing again adds only sections that are new by name. The
// text is dropped at the end, so a further call on a named document loads its file again.
bool IniFile_Parse(IniFile* ini) {
    LoadText(ini);
    if (!ini->hasText) return false;
    const std::string& t = ini->text;
    ini->position = 0;
    ini->line = 0;
    if (t.size() > 2 && uint8_t(t[0]) == 0xEF && uint8_t(t[1]) == 0xBB) ini->position = uint8_t(t[2]) == 0xBF ? 3 : 0;
    IniSection discarded;
    IniSection* current = nullptr;
    std::string name;
    // Without a complete header position is already at the end, so the loop does not run and
    // nothing is kept.
    if (ReadSectionHeader(ini, &name)) current = StartSection(ini, name, &discarded);
    std::string key;
    std::string value;
    while (ini->position < t.size()) {
        size_t before = ini->position;
        if (ReadKeyValue(ini, &key, &value)) {
            // The first value of a repeated key stays: "a=1" and then "a=2" in one section leaves
            // a at 1.
            if (current != nullptr && current->keys.count(key) == 0) {
                IniKey& entry = current->keys[key];
                entry.key = key;
                entry.value = value;
                entry.index = current->keyCount++;
            }
        } else if (ini->position < t.size() && t[ini->position] == '[') {
            if (ReadSectionHeader(ini, &name)) current = StartSection(ini, name, &discarded);
        } else if (ini->position == before) {
            break;
        }
    }
    ini->text.clear();
    ini->text.shrink_to_fit();
    ini->hasText = false;
    return true;
}

bool IniFile_ParseText(IniFile* ini, const char* text) {
    ini->text = text != nullptr ? text : "";
    ini->hasText = true;
    return IniFile_Parse(ini);
}

// The pointer leads into the document and holds until the section is deleted or the document
// destroyed; adding sections does not move it.
IniSection* IniFile_FindSection(IniFile* ini, const char* section) {
    if (ini == nullptr || section == nullptr) return nullptr;
    auto found = ini->sections.find(section);
    return found != ini->sections.end() ? &found->second : nullptr;
}

IniKey* IniFile_FindKey(IniFile* ini, const char* section, const char* key) {
    IniSection* s = IniFile_FindSection(ini, section);
    if (s == nullptr || key == nullptr) return nullptr;
    auto found = s->keys.find(key);
    return found != s->keys.end() ? &found->second : nullptr;
}

bool IniFile_SetValue(IniFile* ini, const char* section, const char* key, const char* value) {
    // Set before the command test, because IniFile_Serialise writes only a dirty document: the
    // flush command thus writes even when no value changed. An unnamed document is still not
    // written.
    ini->dirty = true;
    if (section != nullptr && strcmp(section, "SYSTEM_COMMAND") == 0) {
        if (key != nullptr && strcmp(key, "INI_FILE_FLUSH") == 0 && value != nullptr && strcmp(value, "NOW") == 0) {
            IniFile_Serialise(ini);
        }
        return true;
    }
    if (section == nullptr || key == nullptr) return false;
    IniKey* entry = IniFile_FindKey(ini, section, key);
    if (entry == nullptr) {
        IniSection* s = IniFile_FindSection(ini, section);
        if (s == nullptr) {
            s = &ini->sections[section];
            s->name = section;
            s->id = ini->nextSectionId++;
        }
        entry = &s->keys[key];
        entry->key = key;
        // keyCount only grows, so a key deleted and set again goes to the end of its section. With
        // keys 0, 1 and 2, deleting 1 makes the next index 3.
        entry->index = s->keyCount++;
    }
    entry->value = value != nullptr ? value : "";
    return true;
}

bool IniFile_DeleteKey(IniFile* ini, const char* section, const char* key) {
    IniSection* s = IniFile_FindSection(ini, section);
    // A section that loses its last key stays, and its header is still written.
    if (s == nullptr || key == nullptr || s->keys.erase(key) == 0) return false;
    ini->dirty = true;
    return true;
}

bool IniFile_DeleteSection(IniFile* ini, const char* section) {
    if (ini == nullptr || section == nullptr || ini->sections.erase(section) == 0) return false;
    ini->dirty = true;
    return true;
}

// Builds the text from the maps alone, so comments of the file that was read do not come back, and
// values come out in double quotes however they were read.
std::string IniFile_Serialise(IniFile* ini) {
    std::vector<const IniSection*> order;
    for (const auto& entry : ini->sections) order.push_back(&entry.second);
    // The map walks by name. If "b" was made first and "a" second, it gives a, b; sorting by id
    // puts b first again.
    std::sort(order.begin(), order.end(), [](const IniSection* a, const IniSection* b) { return a->id < b->id; });
    std::string out;
    for (const IniSection* section : order) {
        out += "[" + section->name + "]\r\n";
        std::vector<const IniKey*> keys;
        for (const auto& entry : section->keys) keys.push_back(&entry.second);
        std::sort(keys.begin(), keys.end(), [](const IniKey* a, const IniKey* b) { return a->index < b->index; });
        for (const IniKey* key : keys) out += key->key + "=\"" + key->value + "\"\r\n";
    }
    if (ini->dirty && ini->named) {
        File_WriteToSave(ini->name.c_str(), out.data(), out.size());
        ini->dirty = false;
    }
    return out;
}

void IniFile_Destroy(IniFile* ini) { delete ini; }

// ---- built-ins ----

namespace {

IniFile* g_IniCurrent = nullptr;  // the built-ins' document

// Writes the current document when it changed and drops it; its text.
std::string CloseCurrent() {
    if (g_IniCurrent == nullptr) return std::string();
    std::string text = IniFile_Serialise(g_IniCurrent);
    IniFile_Destroy(g_IniCurrent);
    g_IniCurrent = nullptr;
    return text;
}

void F_IniOpen(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    std::string name = Arg_GetString(args, 0);
    // An empty name leaves the current document open and unwritten.
    if (name.empty()) return;
    // Closing comes before the load, so that reopening the same file reads the changes just
    // written.
    CloseCurrent();
    IniFile* ini = IniFile_Create(name.c_str(), false, false);
    // The result is ignored: a missing file gives an empty document, which a later write and close
    // turn into a file.
    IniFile_Parse(ini);
    g_IniCurrent = ini;
}

void F_IniOpenFromString(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    std::string text = Arg_GetString(args, 0);
    CloseCurrent();
    // This document has no file name, so its changes come back as the text of ini_close and are
    // not written to a file.
    IniFile* ini = IniFile_CreateEmpty();
    IniFile_ParseText(ini, text.c_str());
    g_IniCurrent = ini;
}

void F_IniClose(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
    Value_AssignString(result, CloseCurrent().c_str());
}

bool RequireCurrent(const char* message) {
    if (g_IniCurrent != nullptr) return true;
    // Callers return at once after this and leave their result as it was passed in.
    Error_ReportRuntime("%s", message);
    return false;
}

constexpr const char* kReadError = "Trying to read from undefined INI file";
constexpr const char* kWriteError = "Trying to write to undefined INI file";
constexpr const char* kChangeError = "Trying to change undefined INI file";

void F_IniReadString(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    if (!RequireCurrent(kReadError)) return;
    std::string section = Arg_GetString(args, 0);
    std::string key = Arg_GetString(args, 1);
    IniKey* entry = IniFile_FindKey(g_IniCurrent, section.c_str(), key.c_str());
    if (entry != nullptr) {
        Value_AssignString(result, entry->value.c_str());
    } else {
        std::string fallback = Arg_GetString(args, 2);
        Value_AssignString(result, fallback.c_str());
    }
}

void F_IniReadReal(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    if (!RequireCurrent(kReadError)) return;
    std::string section = Arg_GetString(args, 0);
    std::string key = Arg_GetString(args, 1);
    IniKey* entry = IniFile_FindKey(g_IniCurrent, section.c_str(), key.c_str());
    if (entry != nullptr) {
        // strtod takes the leading number and gives 0 without one: "12px" reads as 12, "abc" as 0.
        // The fallback is used only for a missing key.
        Value_SetReal(result, strtod(entry->value.c_str(), nullptr));
    } else {
        Value_Assign(result, &args[2]);
    }
}

void F_IniWriteString(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    if (!RequireCurrent(kWriteError)) return;
    std::string section = Arg_GetString(args, 0);
    std::string key = Arg_GetString(args, 1);
    std::string value = Arg_GetString(args, 2);
    IniFile_SetValue(g_IniCurrent, section.c_str(), key.c_str(), value.c_str());
}

void F_IniWriteReal(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    if (!RequireCurrent(kWriteError)) return;
    std::string section = Arg_GetString(args, 0);
    std::string key = Arg_GetString(args, 1);
    // The largest double has 309 digits before the point, so with sign, point, six decimals and
    // the final zero "%f" needs 318 bytes. Digits past the sixth decimal are rounded away:
    // 0.1234567 is stored as "0.123457".
    char number[400];
    snprintf(number, sizeof number, "%f", Arg_GetReal(args, 2));
    IniFile_SetValue(g_IniCurrent, section.c_str(), key.c_str(), number);
}

void F_IniKeyExists(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    if (!RequireCurrent(kReadError)) return;
    std::string section = Arg_GetString(args, 0);
    std::string key = Arg_GetString(args, 1);
    Value_SetReal(result, IniFile_FindKey(g_IniCurrent, section.c_str(), key.c_str()) != nullptr ? 1.0 : 0.0);
}

void F_IniSectionExists(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    if (!RequireCurrent(kReadError)) return;
    std::string section = Arg_GetString(args, 0);
    Value_SetReal(result, IniFile_FindSection(g_IniCurrent, section.c_str()) != nullptr ? 1.0 : 0.0);
}

void F_IniKeyDelete(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    if (!RequireCurrent(kChangeError)) return;
    std::string section = Arg_GetString(args, 0);
    std::string key = Arg_GetString(args, 1);
    IniFile_DeleteKey(g_IniCurrent, section.c_str(), key.c_str());
}

void F_IniSectionDelete(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    if (!RequireCurrent(kChangeError)) return;
    std::string section = Arg_GetString(args, 0);
    IniFile_DeleteSection(g_IniCurrent, section.c_str());
}

}  // namespace

void Ini_DropCurrent() {
    // Unlike CloseCurrent this serialises nothing. Deleting null does nothing, so no document
    // needs to be open.
    IniFile_Destroy(g_IniCurrent);
    g_IniCurrent = nullptr;
}

void Ini_RegisterBuiltins() {
    // The numbers match the arguments the handlers index: ini_read_string uses args 0 to 2 and has
    // 3.
    Builtin_Register("ini_open_from_string", &F_IniOpenFromString, 1);
    Builtin_Register("ini_open", &F_IniOpen, 1);
    Builtin_Register("ini_close", &F_IniClose, 0);
    Builtin_Register("ini_read_string", &F_IniReadString, 3);
    Builtin_Register("ini_read_real", &F_IniReadReal, 3);
    Builtin_Register("ini_write_string", &F_IniWriteString, 3);
    Builtin_Register("ini_write_real", &F_IniWriteReal, 3);
    Builtin_Register("ini_key_exists", &F_IniKeyExists, 2);
    Builtin_Register("ini_section_exists", &F_IniSectionExists, 1);
    Builtin_Register("ini_key_delete", &F_IniKeyDelete, 2);
    Builtin_Register("ini_section_delete", &F_IniSectionDelete, 1);
}
