// A texture page kept in a file of its own: the bytes are the page file of a
// dynamic texture group, loaded synchronously and then through the per-frame
// update (the file's kind picks the decoder run on the job workers), and the
// group unloaded again. Without a device no texture is made; the page's
// header, size and decode still run.
#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "runner/gfx/Texture.h"
#include "runner/run/DataPackage.h"
#include "runner/run/TexturePages.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Chunks_Texture.h"
#include "tools/pack/Pack.h"

namespace {

// Frames the asynchronous load may take before the input is given up on.
constexpr int kMaxFrames = 2000;
constexpr int kGroup = 1;

// A package whose group "Level" keeps page 1 in "tex/Level_0.png"; loaded
// once for the process.
void LoadPackage() {
    static std::unique_ptr<uint8_t[]> package;
    if (package) return;
    std::vector<pack::TexturePageInfo> pages(2);
    const std::vector<uint32_t> red(4, 0xFF0000FFu);
    pages[0] = {0, 0, 2, 2, 0, pack::EncodePng(2, 2, reinterpret_cast<const uint8_t*>(red.data()))};
    pages[1] = {0, 0, 2, 2, 0, {}};
    pack::TextureGroupSpec def{"Default", "", "", 0, {0}, {}, {}, {}};
    pack::TextureGroupSpec level{"Level", "tex", ".png", 1, {1}, {}, {}, {}};
    pack::TexturePageEntryInfo e;
    e.sourceWidth = e.sourceHeight = e.targetWidth = e.targetHeight = e.boundingWidth = e.boundingHeight = 2;
    pack::Builder b;
    pack::WriteGeneral(b, pack::GeneralInfo());
    pack::WriteTextureGroups(b, {def, level});
    pack::WriteTexturePageEntries(b, {e});
    pack::WriteTexturePages(b, pages);
    const std::vector<uint8_t> file = b.Build();
    package.reset(new uint8_t[file.size()]);
    std::memcpy(package.get(), file.data(), file.size());
    if (!DataPackage_ProcessChunks(package.get(), file.size()) || TextureGroup_Count() != 2) {
        fprintf(stderr, "fuzz: the texture group package does not load\n");
        abort();
    }
    // The pages and groups go before the tables holding them are destroyed
    // at exit, so that they are not taken for a leak.
    atexit([] {
        TexturePages_Reset();
        GR_Texture_FreeAll();
    });
}

// Whether a page of the group still waits on its load.
bool PagePending(int group) {
    const TextureGroupInfo* g = TextureGroup_Get(group);
    for (uint32_t i = 0; g != nullptr && i < g->textureCount; ++i)
        if (TextureLoadManager::PageRequestPending(g->textures[i])) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    LoadPackage();
    fuzz::WriteSaveFile("tex/Level_0.png", data, size);

    TextureLoadManager::LoadGroup(kGroup, true, false);
    TextureLoadManager::UnloadGroup(kGroup);

    TextureLoadManager::LoadGroup(kGroup, true, true);
    for (int i = 0; i < kMaxFrames; ++i) {
        TextureLoadManager::Update();
        if (TextureGroup_GetStatus(kGroup) != 1 && !PagePending(kGroup)) break;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    TextureLoadManager::UnloadGroup(kGroup);
    fuzz::FreeRunState();
    return 0;
}
