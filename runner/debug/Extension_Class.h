// Extension package records: what the data package's "EXTN" chunk says about
// the game's extensions. A package holds files (native libraries or
// script-side files), each file offers functions that game code calls by id,
// and the package carries named options whose values were fixed when the game
// was built (stored Base64-encoded).
//
// The records are made by Extension_LoadChunk during the first pass over the
// data package and live until the program ends; nothing edits them afterwards.
// Main thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <vector>

// Kinds of an extension function's arguments and result.
constexpr int32_t kExtensionValueString = 1;
constexpr int32_t kExtensionValueReal = 2;

// Kinds of an option's value.
constexpr int32_t kExtensionOptionBool = 0;
constexpr int32_t kExtensionOptionReal = 1;
constexpr int32_t kExtensionOptionString = 2;

// The argument kinds a function record keeps; later ones read as real.
constexpr int32_t kExtensionMaxArgKinds = 16;

// A text the record owns; null stands for "no text".
class ExtensionText {
public:
    void Set(const char* text);
    const char* Get() const { return m_text.get(); }

private:
    std::unique_ptr<char[]> m_text;
};

class CExtensionFunction {
public:
    CExtensionFunction();
    virtual ~CExtensionFunction() = default;

    const char* GetName() const { return m_name.Get(); }
    void SetName(const char* name) { m_name.Set(name); }
    const char* GetExternalName() const { return m_externalName.Get(); }
    void SetExternalName(const char* name) { m_externalName.Set(name); }
    int32_t GetKind() const { return m_kind; }
    void SetKind(int32_t kind) { m_kind = kind; }
    int32_t GetId() const { return m_id; }
    void SetId(int32_t id) { m_id = id; }
    int32_t GetArgCount() const { return m_argCount; }
    void SetArgCount(int32_t count) { m_argCount = count; }
    // Kind of argument i; real for i outside 0-15 (the setter ignores those).
    int32_t GetArgKind(int32_t i) const;
    void SetArgKind(int32_t i, int32_t kind);
    int32_t GetReturnKind() const { return m_returnKind; }
    void SetReturnKind(int32_t kind) { m_returnKind = kind; }

private:
    ExtensionText m_name;          // what game code knows the function by
    ExtensionText m_externalName;  // what the library exports it under
    int32_t m_kind = 0;            // kept, binding does not depend on it
    int32_t m_id = 0;              // game code calls it as id + 500000
    int32_t m_argCount = -1;       // -1 in a new function
    int32_t m_argKinds[kExtensionMaxArgKinds];
    int32_t m_returnKind = kExtensionValueReal;
};

class CExtensionFile {
public:
    CExtensionFile() = default;
    virtual ~CExtensionFile() = default;

    const char* GetFileName() const { return m_fileName.Get(); }
    void SetFileName(const char* name) { m_fileName.Set(name); }
    void SetKind(int32_t kind) { m_kind = kind; }
    const char* GetInitFunction() const { return m_initFunction.Get(); }
    void SetInitFunction(const char* name) { m_initFunction.Set(name); }
    const char* GetFinalFunction() const { return m_finalFunction.Get(); }
    void SetFinalFunction(const char* name) { m_finalFunction.Set(name); }

    int32_t GetFunctionCount() const { return static_cast<int32_t>(m_functions.size()); }
    // Null for an index outside the list.
    CExtensionFunction* GetFunction(int32_t i) const;
    // Deletes the functions from n on, appends new ones up to n (n < 0 is 0).
    void SetFunctionCount(int32_t n);

private:
    ExtensionText m_fileName;       // with its extension
    int32_t m_kind = 0;             // kept, read by nothing
    ExtensionText m_initFunction;   // run at game start; null or empty: none
    ExtensionText m_finalFunction;  // run at game end; null or empty: none
    std::vector<std::unique_ptr<CExtensionFunction>> m_functions;
};

class CExtensionOption {
public:
    CExtensionOption() = default;
    virtual ~CExtensionOption() = default;

    const char* GetName() const { return m_name.Get(); }
    void SetName(const char* name) { m_name.Set(name); }
    const char* GetValue() const { return m_value.Get(); }
    void SetValue(const char* value) { m_value.Set(value); }
    int32_t GetKind() const { return m_kind; }
    void SetKind(int32_t kind) { m_kind = kind; }

private:
    ExtensionText m_name;
    ExtensionText m_value;  // still Base64-encoded; decoded on each query
    int32_t m_kind = kExtensionOptionBool;
};

class CExtensionPackage {
public:
    CExtensionPackage();
    virtual ~CExtensionPackage() = default;

    // No texts but a key "temp%d" from the runner's generator; no files or options.
    void Clear();

    const char* GetName() const { return m_name.Get(); }
    void SetName(const char* name) { m_name.Set(name); }
    const char* GetVersion() const { return m_version.Get(); }
    void SetVersion(const char* version) { m_version.Set(version); }
    const char* GetKey() const { return m_key.Get(); }
    void SetKey(const char* key) { m_key.Set(key); }
    void SetExtra(const char* extra) { m_extra.Set(extra); }

    int32_t GetFileCount() const { return static_cast<int32_t>(m_files.size()); }
    CExtensionFile* GetFile(int32_t i) const;
    void SetFileCount(int32_t n);
    int32_t GetOptionCount() const { return static_cast<int32_t>(m_options.size()); }
    CExtensionOption* GetOption(int32_t i) const;
    void SetOptionCount(int32_t n);

    // The first function (files in order, functions in order) or option of
    // that exact name; null when none.
    CExtensionFunction* FindFunction(const char* name) const;
    CExtensionOption* FindOption(const char* name) const;

private:
    ExtensionText m_name;     // what game code looks the package up by
    ExtensionText m_version;
    ExtensionText m_key;      // the engine maker's own package has a known key
    ExtensionText m_extra;    // kept, read by nothing
    std::vector<std::unique_ptr<CExtensionFile>> m_files;
    std::vector<std::unique_ptr<CExtensionOption>> m_options;
};

// The package table in chunk order; an entry is null where the chunk's offset was 0.
extern std::vector<std::unique_ptr<CExtensionPackage>> Extension_Packages;

// Builds Extension_Packages from the "EXTN" chunk. Offsets are absolute in
// the package (data, size); every count, offset and text is checked against
// it. A broken chunk is refused with a line on the debug console and leaves
// the table empty.
bool Extension_LoadChunk(const uint8_t* data, size_t size, const uint8_t* body, uint32_t bodySize);
