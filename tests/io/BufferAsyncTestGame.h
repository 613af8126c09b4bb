// A running test game with a fresh file world: the save area
// "<root>/data/TestGame/" and the bundle folder "<root>/game/" (the current
// folder while the test runs). Asynchronous results reach the game's
// instances through the event channel; Dispatch runs one pass of it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <thread>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "runner/base/JobManager.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/function/Ds.h"
#include "runner/function/DsContainers.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferAsync.h"
#include "runner/io/BufferManager.h"
#include "runner/io/FilePath.h"
#include "runner/io/SaveArea.h"
#include "runner/net/AsyncEvent.h"
#include "runner/run/Startup.h"
#include "tests/io/FileStateReset.h"
#include "tests/object/ObjectFixture.h"

namespace asynctest {

// The value under key in the map `id` as text ("-" when absent).
inline std::string MapText(int32_t id, const char* key) {
    CDS_Map* map = DsMap_GetById(id);
    if (map == nullptr) return "-";
    TempValue k;
    Value_InitString(&k.v, key);
    DsMapEntry* e = map->Find(&k.v);
    if (e == nullptr) return "-";
    const RValue& v = e->value;
    if ((v.kind & kValueKindMask) == VALUE_STRING) return v.str != nullptr && v.str->text ? v.str->text : "";
    char text[32];
    snprintf(text, sizeof text, "%g", v.real);
    return text;
}

// A script value that frees what it holds.
struct Arg {
    RValue v{};
    Arg(double d) { Value_InitReal(&v, d); }
    Arg(int i) { Value_InitReal(&v, i); }
    Arg(const char* text) { Value_InitString(&v, text); }
    Arg(const std::string& text) { Value_InitString(&v, text.c_str()); }
    Arg(const Arg& other) { Value_CopyInto(&v, &other.v); }
    Arg& operator=(const Arg&) = delete;
    ~Arg() { Value_Free(&v); }
};

class Game : public objtest::Game {
protected:
    std::string root, save, bundle;

    void SetUpFiles() {
        char pattern[] = "/tmp/kw_async_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = std::filesystem::canonical(pattern).string();
        save = root + "/data/TestGame";
        bundle = root + "/game";
        std::filesystem::create_directories(save);
        std::filesystem::create_directories(bundle);
        Write(bundle + "/data.win", "FORM");
        const char* old = getenv("XDG_DATA_HOME");
        m_hadData = old != nullptr;
        if (m_hadData) m_previousData = old;
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        m_previousFolder = std::filesystem::current_path().string();
        std::filesystem::current_path(bundle);
        iotest::ClearSaveArea();
        SaveArea_SetGameFile((bundle + "/data.win").c_str());
        iotest::SetSaveProject("TestGame", false);
    }

    void TearDown() override {
        AsyncEvent_FreeAll();
        AsyncBuffer_Reset();
        Buffer_DeleteAll();
        std::filesystem::current_path(m_previousFolder);
        if (m_hadData) {
            setenv("XDG_DATA_HOME", m_previousData.c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
        iotest::ClearSaveArea();
        iotest::ClearAllowedPaths(&AllowedPaths_Save);
        std::error_code error;
        std::filesystem::remove_all(root, error);
        objtest::Game::TearDown();
    }

    // Runs event passes and main-thread jobs until the game logged an event
    // (at most about two seconds): background jobs post theirs later.
    static void WaitForEvent() {
        for (int i = 0; i < 2000 && objtest::Log().empty(); ++i) {
            Events_HttpResults();
            Runner_Jobs()->RunMainThreadJobs(1000000);
            if (objtest::Log().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    static void Write(const std::string& path, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Runs a registered built-in; the last runtime error is cleared first.
    static double Call(const char* name, std::initializer_list<Arg> arguments = {}) {
        int32_t id = -1;
        EXPECT_TRUE(Function_FindIdByName(name, &id)) << name;
        BuiltinRoutine routine = nullptr;
        Builtin_GetEntry(id, nullptr, &routine, nullptr);
        std::vector<RValue> args;
        for (const Arg& a : arguments) {
            RValue copy{};
            Value_CopyInto(&copy, &a.v);
            args.push_back(copy);
        }
        TempValue result;
        Error_ClearLast();
        routine(&result.v, nullptr, nullptr, int(args.size()), args.data());
        for (RValue& a : args) Value_Free(&a);
        // Built-ins that answer nothing leave undefined: read as NaN.
        return Value_Kind(&result.v) == VALUE_REAL ? result.v.real : std::nan("");
    }

    static std::string LastError() { return Error_LastText() != nullptr ? Error_LastText() : ""; }

    // A grow buffer holding the text's bytes.
    static int32_t BufferWith(const std::string& bytes) {
        int32_t index = Buffer_Create(0, 1, 1);
        if (!bytes.empty()) Buffer_GetByIndex(index)->WriteBytes(bytes.data(), 1, int32_t(bytes.size()));
        return index;
    }
    static std::string BufferText(int32_t index) {
        IBuffer* b = Buffer_GetByIndex(index);
        return b == nullptr ? "<none>" : std::string(reinterpret_cast<char*>(b->data), size_t(b->usedSize));
    }

private:
    std::string m_previousFolder, m_previousData;
    bool m_hadData = false;
};

}  // namespace asynctest
