// Loading a large package: a 200 MB file, nearly all of it texture pages,
// read into memory and loaded up to the game start, against reading the
// same file into memory alone. The package is read once and its records are
// used where they lie, so the load should cost little beyond the read.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "runner/run/Startup.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Pack.h"
#include "tests/support/InProcessRunner.h"

namespace {

constexpr int kPages = 50;
constexpr uint32_t kPageSide = 1024;  // 1024 x 1024 x 4 bytes = 4 MiB a page

const std::string& PackagePath() {
    static std::string path;
    if (path.empty()) {
        path = "/tmp/kw-loadbench-" + std::to_string(getpid()) + ".win";
        pack::Builder b;
        pack::WriteGeneral(b, pack::GeneralInfo());
        pack::WriteCode(b, {});
        std::vector<pack::TexturePageEntryInfo> entries(kPages);
        for (int i = 0; i < kPages; ++i) {
            entries[i].sourceWidth = entries[i].targetWidth = entries[i].boundingWidth = 64;
            entries[i].sourceHeight = entries[i].targetHeight = entries[i].boundingHeight = 64;
            entries[i].texturePage = int16_t(i);
        }
        pack::WriteTexturePageEntries(b, entries);
        std::vector<pack::TexturePageInfo> pages(kPages);
        for (int i = 0; i < kPages; ++i) {
            pages[i].width = pages[i].height = kPageSide;
            pages[i].image.assign(size_t(kPageSide) * kPageSide * 4, uint8_t(i));
        }
        pack::WriteTexturePages(b, pages);
        b.WriteFile(path);
    }
    return path;
}

std::vector<uint8_t> ReadWhole(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (f == nullptr) return bytes;
    fseek(f, 0, SEEK_END);
    long size = ftell(f);
    fseek(f, 0, SEEK_SET);
    bytes.resize(size_t(size));
    if (fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) bytes.clear();
    fclose(f);
    return bytes;
}

void BM_ReadFileOnly(benchmark::State& state) {
    const std::string& path = PackagePath();
    for (auto _ : state) {
        std::vector<uint8_t> bytes = ReadWhole(path);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(ReadWhole(path).size()));
}
BENCHMARK(BM_ReadFileOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ReadAndLoadToGameStart(benchmark::State& state) {
    const std::string& path = PackagePath();
    static bool initialised = false;
    if (!initialised) {
        Runner_InitSubsystems();
        initialised = true;
    }
    for (auto _ : state) {
        std::vector<uint8_t> bytes = ReadWhole(path);
        if (!Runner_LoadPackage(bytes.data(), bytes.size())) {
            state.SkipWithError("the package did not load");
            break;
        }
        Runner_StartGame();
        state.PauseTiming();
        Runner_Reset();
        bytes = std::vector<uint8_t>();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReadAndLoadToGameStart)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    unlink(PackagePath().c_str());
    return 0;
}
