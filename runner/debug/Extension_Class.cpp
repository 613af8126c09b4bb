/*
 * Turns the nested offset lists of the "EXTN" chunk into owned records. Extension_LoadChunk walks
 * the package list, ReadPackage descends into files and options, and ReadFile into functions; each
 * Read function gets the absolute offset of one record. They share one ChunkReader, whose ok flag
 * drops at the first bad offset, count or text. From then on its reads answer 0 or null and the
 * loops stop, so the Read functions return no status and Extension_LoadChunk tests the flag once
 * at the end. The Find methods later search the finished records by name.
 */
#include "runner/debug/Extension_Class.h"

#include <stdio.h>
#include <string.h>

#include "runner/base/Console.h"
#include "runner/code/Code_Function.h"
#include "runner/run/Random.h"

std::vector<std::unique_ptr<CExtensionPackage>> Extension_Packages;

namespace {

// A cleared package's key is "temp" and a number below this.
constexpr int32_t kTempKeyBound = 999;

// Growing fills the list with blank records, so an index inside a file, function or option list
// never yields null. Records that stay keep their address, because only the pointers to them move.
// With 2 records and n = 5, the first 2 stay and 3 blank ones follow.
template <class T>
void Resize(std::vector<std::unique_ptr<T>>& list, int32_t n) {
    if (n < 0) n = 0;
    const size_t count = static_cast<size_t>(n);
    if (list.size() > count) list.resize(count);
    while (list.size() < count) list.push_back(std::make_unique<T>());
}

template <class T>
T* At(const std::vector<std::unique_ptr<T>>& list, int32_t i) {
    return i >= 0 && static_cast<size_t>(i) < list.size() ? list[static_cast<size_t>(i)].get() : nullptr;
}

// Null matches nothing, not even another null, so the nameless blank records behind a zero offset
// are never found by a lookup.
bool Same(const char* a, const char* b) { return a != nullptr && b != nullptr && strcmp(a, b) == 0; }

// Reads the chunk's numbers and texts at absolute offsets of the package,
// refusing anything that does not lie inside it.
struct ChunkReader {
    const uint8_t* data;
    size_t size;
    // Nothing sets this back to true, so a failure deep in a record still shows when
    // Extension_LoadChunk tests it.
    bool ok = true;

    uint32_t U32(uint64_t offset) {
        // The sum is made in 64 bits, so an offset near the 32-bit limit cannot wrap around to a
        // small one. With size 100, offset 96 is the last one accepted.
        if (!ok || offset + 4 > size) {
            ok = false;
            return 0;
        }
        // Puts the number together byte by byte, lowest first, so the offset needs no alignment
        // and the host's byte order does not matter: 34 12 00 00 reads as 0x1234.
        const uint8_t* p = data + offset;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }

    // The text at a text offset (0: no text); it must end inside the package.
    const char* Text(uint32_t offset) {
        if (!ok || offset == 0) return nullptr;
        // The search for the terminator stops at the end of the package, so the strlen in
        // ExtensionText::Set cannot run past it.
        if (offset >= size || memchr(data + offset, 0, size - offset) == nullptr) {
            ok = false;
            return nullptr;
        }
        return reinterpret_cast<const char*>(data + offset);
    }

    // A list's count at offset, checked against the bytes its entries need.
    int32_t Count(uint64_t offset, uint64_t entriesAt) {
        const uint32_t n = U32(offset);
        // Each entry takes 4 bytes, so a count can't exceed what the package has room for, which
        // also bounds what the lists allocate. With size 100 and entries at 80, 5 pass and 6 are
        // refused.
        if (!ok || n > INT32_MAX || entriesAt + uint64_t(n) * 4 > size) {
            ok = false;
            return 0;
        }
        return static_cast<int32_t>(n);
    }
};

void ReadFunction(ChunkReader& r, uint32_t at, CExtensionFunction* f) {
    f->SetName(r.Text(r.U32(at)));
    f->SetId(static_cast<int32_t>(r.U32(at + 4)));
    f->SetKind(static_cast<int32_t>(r.U32(at + 8)));
    f->SetReturnKind(static_cast<int32_t>(r.U32(at + 12)));
    f->SetExternalName(r.Text(r.U32(at + 16)));
    const int32_t count = r.Count(uint64_t(at) + 20, uint64_t(at) + 24);
    // Keeps the full count even past the kinds kept: a function with 20 arguments answers 20,
    // while its kinds 16 to 19 read as real.
    f->SetArgCount(count);
    // Kinds past the 16th are not kept, so they are not read either.
    for (int32_t k = 0; k < count && k < kExtensionMaxArgKinds && r.ok; ++k) {
        f->SetArgKind(k, static_cast<int32_t>(r.U32(uint64_t(at) + 24 + 4 * uint64_t(k))));
    }
}

void ReadFile(ChunkReader& r, uint32_t at, CExtensionFile* file) {
    file->SetFileName(r.Text(r.U32(at)));
    file->SetFinalFunction(r.Text(r.U32(at + 4)));
    file->SetInitFunction(r.Text(r.U32(at + 8)));
    file->SetKind(static_cast<int32_t>(r.U32(at + 12)));
    const int32_t count = r.Count(uint64_t(at) + 16, uint64_t(at) + 20);
    file->SetFunctionCount(count);
    for (int32_t k = 0; k < count && r.ok; ++k) {
        const uint32_t offset = r.U32(uint64_t(at) + 20 + 4 * uint64_t(k));
        // A zero offset leaves the blank record made by SetFunctionCount in place, so the
        // functions after it keep their index.
        if (offset != 0) ReadFunction(r, offset, file->GetFunction(k));
    }
}

void ReadPackage(ChunkReader& r, uint32_t at, CExtensionPackage* p) {
    p->SetKey(r.Text(r.U32(at)));
    p->SetName(r.Text(r.U32(at + 4)));
    p->SetVersion(r.Text(r.U32(at + 8)));
    p->SetExtra(r.Text(r.U32(at + 12)));
    // The file and option lists are reached through an offset of their own, where 0 means an empty
    // list; a file's function list instead follows directly in its record.
    const uint32_t files = r.U32(at + 16);
    const int32_t fileCount = files != 0 ? r.Count(files, uint64_t(files) + 4) : 0;
    p->SetFileCount(fileCount);
    for (int32_t j = 0; j < fileCount && r.ok; ++j) {
        const uint32_t offset = r.U32(uint64_t(files) + 4 + 4 * uint64_t(j));
        if (offset != 0) ReadFile(r, offset, p->GetFile(j));
    }
    const uint32_t options = r.U32(at + 20);
    const int32_t optionCount = options != 0 ? r.Count(options, uint64_t(options) + 4) : 0;
    p->SetOptionCount(optionCount);
    for (int32_t j = 0; j < optionCount && r.ok; ++j) {
        const uint32_t offset = r.U32(uint64_t(options) + 4 + 4 * uint64_t(j));
        if (offset == 0) continue;
        CExtensionOption* o = p->GetOption(j);
        o->SetName(r.Text(r.U32(offset)));
        o->SetValue(r.Text(r.U32(uint64_t(offset) + 4)));
        o->SetKind(static_cast<int32_t>(r.U32(uint64_t(offset) + 8)));
    }
}

}  // namespace

// Takes a copy, terminator included, so the record does not depend on the package bytes staying
// loaded. An empty text is kept as a text of length 0 and is distinct from null.
void ExtensionText::Set(const char* text) {
    if (text == nullptr) {
        m_text.reset();
        return;
    }
    const size_t length = strlen(text);
    m_text = std::make_unique<char[]>(length + 1);
    memcpy(m_text.get(), text, length + 1);
}

CExtensionFunction::CExtensionFunction() {
    for (int32_t& kind : m_argKinds) kind = kExtensionValueReal;
}

int32_t CExtensionFunction::GetArgKind(int32_t i) const {
    return i >= 0 && i < kExtensionMaxArgKinds ? m_argKinds[i] : kExtensionValueReal;
}

void CExtensionFunction::SetArgKind(int32_t i, int32_t kind) {
    if (i >= 0 && i < kExtensionMaxArgKinds) m_argKinds[i] = kind;
}

CExtensionFunction* CExtensionFile::GetFunction(int32_t i) const { return At(m_functions, i); }
void CExtensionFile::SetFunctionCount(int32_t n) { Resize(m_functions, n); }

CExtensionPackage::CExtensionPackage() { Clear(); }

void CExtensionPackage::Clear() {
    m_name.Set(nullptr);
    m_version.Set(nullptr);
    m_extra.Set(nullptr);
    char key[32];
    snprintf(key, sizeof key, "temp%d", static_cast<int>(Random_IRandom(kTempKeyBound)));
    m_key.Set(key);
    m_files.clear();
    m_options.clear();
}

CExtensionFile* CExtensionPackage::GetFile(int32_t i) const { return At(m_files, i); }
void CExtensionPackage::SetFileCount(int32_t n) { Resize(m_files, n); }
CExtensionOption* CExtensionPackage::GetOption(int32_t i) const { return At(m_options, i); }
void CExtensionPackage::SetOptionCount(int32_t n) { Resize(m_options, n); }

CExtensionFunction* CExtensionPackage::FindFunction(const char* name) const {
    for (const auto& file : m_files) {
        for (int32_t i = 0; i < file->GetFunctionCount(); ++i) {
            CExtensionFunction* f = file->GetFunction(i);
            if (Same(f->GetName(), name)) return f;
        }
    }
    return nullptr;
}

CExtensionOption* CExtensionPackage::FindOption(const char* name) const {
    for (const auto& option : m_options) {
        if (Same(option->GetName(), name)) return option.get();
    }
    return nullptr;
}

bool Extension_LoadChunk(const uint8_t* data, size_t size, const uint8_t* body, uint32_t bodySize) {
    // Names looked up before resolve afresh (Function_FindIdByName reads the packages).
    Function_NamesChanged();
    Extension_Packages.clear();
    ChunkReader r{data, size};
    // A body that is null or lies before data becomes the offset size, where the count cannot be
    // read, so the chunk is refused.
    const uint64_t at = body != nullptr && body >= data ? uint64_t(body - data) : uint64_t(size);
    const int32_t count = bodySize >= 4 ? r.Count(at, at + 4) : 0;
    // The entries must also fit in the chunk itself, not only in the package: a body of 12 bytes
    // has room for 2. A body under 4 bytes reads no count and passes as an empty chunk.
    if (r.ok && uint64_t(count) * 4 > bodySize - 4) r.ok = false;
    Extension_Packages.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count && r.ok; ++i) {
        const uint32_t offset = r.U32(at + 4 + 4 * uint64_t(i));
        if (offset == 0) continue;
        // Made only for a nonzero offset, unlike the blank files and functions, so code that walks
        // the table has to test each entry for null.
        Extension_Packages[size_t(i)] = std::make_unique<CExtensionPackage>();
        ReadPackage(r, offset, Extension_Packages[size_t(i)].get());
    }
    if (!r.ok) {
        Console_Printf("EXTN: a record or text lies outside the game file (%zu bytes)\n", size);
        // Drops the packages read before the failure too, so no half-read record can be looked up.
        Extension_Packages.clear();
        return false;
    }
    // Repeated now that the packages are in place: a name resolved since the first call would have
    // been looked up in an empty or partly filled table.
    Function_NamesChanged();
    return true;
}
