// What the io tests share: calling a registered built-in by name with a list
// of argument values, in-memory files standing in for the save area and the
// bundle folder, and reading values back as plain numbers and texts.
#pragma once

#include <gtest/gtest.h>
#include <string.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"
#include "tests/code/ValueFixtures.h"

namespace iot {

// Registers the buffer built-ins once for the whole program.
inline void EnsureBufferBuiltins() {
    int32_t id = -1;
    if (!Function_FindIdByName("buffer_create", &id)) Buffer_RegisterBuiltins();
}

// Calls the built-in named name; the result value is the caller's to free.
inline RValue Call(const char* name, std::vector<RValue> args) {
    int32_t id = -1;
    EXPECT_TRUE(Function_FindIdByName(name, &id)) << name;
    BuiltinRoutine routine = nullptr;
    Builtin_GetEntry(id, nullptr, &routine, nullptr);
    RValue result{};
    Value_InitUndefined(&result);
    const BuiltinEntry* saved = g_CurrentBuiltin;
    g_CurrentBuiltin = Builtin_Row(id);
    routine(&result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
    g_CurrentBuiltin = saved;
    for (RValue& a : args) Value_Free(&a);
    return result;
}

inline double Num(RValue v) {
    double d = Value_ToReal(&v);
    Value_Free(&v);
    return d;
}

inline std::string Str(RValue v) {
    std::string s = Value_Kind(&v) == VALUE_STRING && v.str && v.str->text ? v.str->text : "<not a string>";
    Value_Free(&v);
    return s;
}

// Files by name: the save area and the bundle folder.
inline std::map<std::string, std::string> g_saveFiles;
inline std::map<std::string, std::string> g_bundleFiles;
inline std::vector<std::string> g_lookups;  // every name a load asked for

inline uint8_t* LoadFrom(std::map<std::string, std::string>& files, const char* name, int32_t* size) {
    g_lookups.push_back(name);
    auto it = files.find(name);
    if (it == files.end()) return nullptr;
    uint8_t* block = static_cast<uint8_t*>(MEM_ALLOC(it->second.size() + 1));
    memcpy(block, it->second.data(), it->second.size());
    *size = static_cast<int32_t>(it->second.size());
    return block;
}

// Installs the in-memory files for the life of a test.
class MemoryFiles : public vt::ReportFixture {
protected:
    void SetUp() override {
        vt::ReportFixture::SetUp();
        EnsureBufferBuiltins();
        g_saveFiles.clear();
        g_bundleFiles.clear();
        g_lookups.clear();
        static const BufferFileAccess access{
            [](const char* name, int32_t* size) { return LoadFrom(g_saveFiles, name, size); },
            [](const char* name, int32_t* size) { return LoadFrom(g_bundleFiles, name, size); },
            [](const char* name, const void* bytes, int32_t length) {
                g_saveFiles[name].assign(static_cast<const char*>(bytes), static_cast<size_t>(length));
                return true;
            }};
        m_previousAccess = g_BufferFileAccess;
        Buffer_SetFileAccess(&access);
    }
    void TearDown() override {
        // What the runner's start-up installed stays for the suites after.
        Buffer_SetFileAccess(&m_previousAccess);
        Buffer_DeleteAll();
        vt::ReportFixture::TearDown();
    }

private:
    BufferFileAccess m_previousAccess{};
};

}  // namespace iot
