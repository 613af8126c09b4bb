// Writes "EXTN" chunk bodies for the extension tests and the fuzz seeds:
// packages with their files, functions and options, every offset absolute
// in the package that will hold the body.
#pragma once

#include <stdint.h>
#include <string.h>

#include <vector>

namespace extchunk {

struct Function {
    const char* name;
    uint32_t id;
    uint32_t resultKind;       // 1 string, 2 real
    const char* exportedName;
    std::vector<uint32_t> argKinds;
    uint32_t kind = 11;
};

struct File {
    const char* name;
    const char* init = nullptr;
    const char* final = nullptr;
    std::vector<Function> functions;
};

struct Option {
    const char* name;
    const char* value;  // Base64
    uint32_t kind;      // 0 bool, 1 real, 2 string
};

struct Package {
    explicit Package(const char* packageName) : name(packageName) {}
    const char* name;
    const char* version = "1.0.0";
    const char* key = "pkg";
    std::vector<File> files;
    std::vector<Option> options;
    bool absent = false;  // its offset in the package table is 0
};

class Writer {
public:
    std::vector<uint8_t> bytes;
    uint32_t base = 0;  // where the body will lie in the package

    uint32_t Here() const { return base + static_cast<uint32_t>(bytes.size()); }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
    }
    // at: a position in the body.
    void Patch(uint32_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (8 * i));
    }
    uint32_t Text(const char* text) {
        if (text == nullptr) return 0;
        const uint32_t at = Here();
        bytes.insert(bytes.end(), text, text + strlen(text) + 1);
        return at;
    }
    uint32_t List(const std::vector<uint32_t>& offsets) {
        const uint32_t at = Here();
        U32(uint32_t(offsets.size()));
        for (uint32_t o : offsets) U32(o);
        return at;
    }

    uint32_t Write(const Function& f) {
        const uint32_t name = Text(f.name), exported = Text(f.exportedName);
        const uint32_t at = Here();
        U32(name);
        U32(f.id);
        U32(f.kind);
        U32(f.resultKind);
        U32(exported);
        U32(uint32_t(f.argKinds.size()));
        for (uint32_t k : f.argKinds) U32(k);
        return at;
    }
    uint32_t Write(const File& file) {
        std::vector<uint32_t> functions;
        for (const Function& f : file.functions) functions.push_back(Write(f));
        const uint32_t name = Text(file.name), final = Text(file.final), init = Text(file.init);
        const uint32_t at = Here();
        U32(name);
        U32(final);
        U32(init);
        U32(0);
        U32(uint32_t(functions.size()));
        for (uint32_t o : functions) U32(o);
        return at;
    }
    uint32_t Write(const Option& o) {
        const uint32_t name = Text(o.name), value = Text(o.value);
        const uint32_t at = Here();
        U32(name);
        U32(value);
        U32(o.kind);
        return at;
    }
    uint32_t Write(const Package& p) {
        std::vector<uint32_t> files, options;
        for (const File& f : p.files) files.push_back(Write(f));
        for (const Option& o : p.options) options.push_back(Write(o));
        const uint32_t fileList = List(files), optionList = List(options);
        const uint32_t key = Text(p.key), name = Text(p.name), version = Text(p.version), extra = Text("extra");
        const uint32_t at = Here();
        U32(key);
        U32(name);
        U32(version);
        U32(extra);
        U32(fileList);
        U32(optionList);
        return at;
    }
};

// The body of a chunk whose body starts at base in the package.
inline std::vector<uint8_t> Chunk(const std::vector<Package>& packages, uint32_t base = 0) {
    Writer w;
    w.base = base;
    w.U32(uint32_t(packages.size()));
    for (size_t i = 0; i < packages.size(); ++i) w.U32(0);
    for (size_t i = 0; i < packages.size(); ++i) {
        if (!packages[i].absent) w.Patch(uint32_t(4 + 4 * i), w.Write(packages[i]));
    }
    return w.bytes;
}

}  // namespace extchunk
