// A fresh file world per test: a temporary root holding the data folder
// (XDG_DATA_HOME), the game's bundle folder with its game file, and the save
// area "<data>/TestGame/" below it. The process's current folder is the
// bundle folder while the test runs, as when the game is started from its
// folder; everything is put back and removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "runner/base/MemoryManager.h"
#include "runner/io/FilePath.h"
#include "runner/io/SaveArea.h"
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
        SaveArea_Clear();
        SaveArea_SetGameFile((bundle + "/data.win").c_str());
        SaveArea_SetProject("TestGame", false);
    }

    void TearDown() override {
        std::filesystem::current_path(previousFolder);
        if (hadData) {
            setenv("XDG_DATA_HOME", previousData.c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
        SaveArea_Clear();
        AllowedPaths_Clear(&AllowedPaths_Bundle);
        AllowedPaths_Clear(&AllowedPaths_Save);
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
