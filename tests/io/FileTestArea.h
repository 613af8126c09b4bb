// A fresh file world per test: a temporary root holding the data folder
// (XDG_DATA_HOME), the game's bundle folder with its game file, and the save
// area "<data>/TestGame/" below it. The process's current folder is the
// bundle folder while the test runs, as when the game is started from its
// folder; everything is put back and removed afterwards. Below it: a value
// holder and a caller for the file module's built-ins.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/io/FileBuiltins.h"
#include "runner/io/FilePath.h"
#include "runner/io/SaveArea.h"
#include "tests/io/FileStateReset.h"
#include "tests/run/ConsoleCapture.h"

class FileTestArea : public ::testing::Test {
 protected:
    std::string root;     // temporary root, no final '/'
    std::string data;     // XDG_DATA_HOME
    std::string bundle;   // game folder, no final '/'
    std::string save;     // save area, no final '/'
    std::string previousFolder;
    std::string previousData;
    bool hadData = false;

    void SetUp() override {
        char pattern[] = "/tmp/kw_files_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = std::filesystem::canonical(pattern).string();
        data = root + "/data";
        bundle = root + "/game";
        save = data + "/TestGame";
        std::filesystem::create_directories(bundle);
        std::filesystem::create_directories(save);
        WriteFile(bundle + "/data.win", "FORM");
        const char* old = getenv("XDG_DATA_HOME");
        hadData = old != nullptr;
        if (hadData) previousData = old;
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        previousFolder = std::filesystem::current_path().string();
        std::filesystem::current_path(bundle);
        iotest::ClearSaveArea();
        SaveArea_SetGameFile((bundle + "/data.win").c_str());
        iotest::SetSaveProject("TestGame", false);
    }

    void TearDown() override {
        std::filesystem::current_path(previousFolder);
        if (hadData) {
            setenv("XDG_DATA_HOME", previousData.c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
        iotest::ClearSaveArea();
        iotest::ClearAllowedPaths(&AllowedPaths_Bundle);
        iotest::ClearAllowedPaths(&AllowedPaths_Save);
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }

    static void WriteFile(const std::string& path, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static bool Exists(const std::string& path) {
        std::error_code error;
        return std::filesystem::exists(std::filesystem::symlink_status(path, error));
    }
};

// ---- calling built-ins ----

// A script value that frees what it holds.
struct Val {
    RValue v{};
    Val() { Value_InitUndefined(&v); }
    Val(double d) { Value_InitReal(&v, d); }
    Val(const char* text) { Value_InitString(&v, text); }
    Val(const std::string& text) { Value_InitString(&v, text.c_str()); }
    Val(const Val& other) { Value_CopyInto(&v, &other.v); }
    Val& operator=(const Val&) = delete;
    ~Val() { Value_Free(&v); }
    double Real() const { return Value_ToReal(&v); }
    std::string Text() const {
        return Value_Kind(&v) == VALUE_STRING && v.str != nullptr ? RefString_GetText(v.str) : std::string("<not a string>");
    }
};

// Runs a file-module built-in by name; the file module's rows are registered
// on first use. Runtime errors are kept by the default reporter
// (Error_LastText); each call clears the last one first.
inline Val CallBuiltin(const char* name, std::initializer_list<Val> arguments = {}) {
    int32_t id = -1;
    if (!Function_FindIdByName("file_text_open_read", &id)) File_RegisterBuiltins();
    EXPECT_TRUE(Function_FindIdByName(name, &id)) << name;
    BuiltinRoutine routine = nullptr;
    Builtin_GetEntry(id, nullptr, &routine, nullptr);
    std::vector<RValue> args;
    for (const Val& a : arguments) {
        RValue copy{};
        Value_CopyInto(&copy, &a.v);
        args.push_back(copy);
    }
    Val result;
    Error_ClearLast();
    routine(&result.v, nullptr, nullptr, int(args.size()), args.data());
    for (RValue& a : args) Value_Free(&a);
    return result;
}

inline std::string LastError() { return Error_LastText() != nullptr ? Error_LastText() : ""; }
