// The overlay's frame: GUI set-up, the per-frame begin and end the graphics
// back end calls, input fed to the GUI, the frame timeline, the log text and
// the renderer that draws the GUI's draw lists through the vertex batcher.
//
// While the overlay is hidden no GUI frame is rendered: the GUI frame begun
// once stays open, and nothing new is begun until the overlay is shown again.
#include "runner/debug/DebugOverlay.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include <stb/stb_truetype.h>

#include "runner/base/Console.h"
#include "runner/base/Mutex.h"
#include "runner/base/Timing.h"
#include "runner/debug/DebugOverlay_Internal.h"
#include "runner/function/Function_Debug.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Matrix.h"
#include "runner/gfx/Texture.h"
#include "runner/input/IO_Main.h"
#include "runner/os/Window.h"
#include "runner/run/DataPackage.h"
#include "runner/run/Options.h"

OverlayState g_Overlay;

namespace {

// The runner's own version, shown in the menu bar.
constexpr int kRunnerVersion[4] = {1, 0, 0, 0};
// The log keeps about this many characters, cut at line ends.
constexpr size_t kLogLimit = 10240;
// Colour of the "Total" section.
constexpr uint32_t kTotalColour = 0xff000080;

// "g_ImGuiTextMutex": the log text; printing may come from any thread.
Mutex& LogMutex() {
    static Mutex* m = new Mutex("g_ImGuiTextMutex");
    return *m;
}
std::string& LogString() {
    static std::string* s = new std::string();
    return *s;
}

bool Shown() { return (DebugOverlay_OpenWindows & kOverlayShown) != 0; }

// Virtual-key codes to the GUI's named keys (the GUI reads the keys it names
// through this map; every other key is looked up by its code).
void MapKeys(ImGuiIO& io) {
    io.KeyMap[ImGuiKey_Tab] = 9;
    io.KeyMap[ImGuiKey_LeftArrow] = 37;
    io.KeyMap[ImGuiKey_RightArrow] = 39;
    io.KeyMap[ImGuiKey_UpArrow] = 38;
    io.KeyMap[ImGuiKey_DownArrow] = 40;
    io.KeyMap[ImGuiKey_PageUp] = 33;
    io.KeyMap[ImGuiKey_PageDown] = 34;
    io.KeyMap[ImGuiKey_Home] = 36;
    io.KeyMap[ImGuiKey_End] = 35;
    io.KeyMap[ImGuiKey_Insert] = 45;
    io.KeyMap[ImGuiKey_Delete] = 46;
    io.KeyMap[ImGuiKey_Backspace] = 8;
    io.KeyMap[ImGuiKey_Space] = 32;
    io.KeyMap[ImGuiKey_Enter] = 13;
    io.KeyMap[ImGuiKey_Escape] = 27;
    io.KeyMap[ImGuiKey_KeyPadEnter] = 13;
    io.KeyMap[ImGuiKey_A] = 'A';
    io.KeyMap[ImGuiKey_C] = 'C';
    io.KeyMap[ImGuiKey_V] = 'V';
    io.KeyMap[ImGuiKey_X] = 'X';
    io.KeyMap[ImGuiKey_Y] = 'Y';
    io.KeyMap[ImGuiKey_Z] = 'Z';
}

void LogListener(const char* text) { DebugOverlay_LogAppend(text); }

// The GUI's copy and paste go through the system clipboard.
const char* GetClipboard(void*) {
    static std::string* text = new std::string();
    *text = os::Clipboard_GetText();
    return text->c_str();
}
void SetClipboard(void*, const char* text) { os::Clipboard_SetText(text); }

void SetUpLibrary() {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::StyleColorsDark();
    ImGuiIO& io = ImGui::GetIO();
    io.BackendPlatformName = "imgui_impl_KW";
    io.BackendRendererName = "imgui_impl_kw_gfx";
    io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors | ImGuiBackendFlags_RendererHasVtxOffset;
    io.GetClipboardTextFn = GetClipboard;
    io.SetClipboardTextFn = SetClipboard;
    MapKeys(io);
    g_Overlay.initialised = true;
    Console_SetLogListener(LogListener);
}

void CreateWindows() {
    KWDebugWindowBase* list[] = {
        new KWFPSWindow(),
        g_Overlay.logWindow = new KWLogWindow(),
        new KWAudioWindow(),
        new KWMemoryView(),
        new KWTextureView(),
        new KWFlexPanelView(),
        // Views made before the first frame are already in the host.
        g_Overlay.viewControl != nullptr ? g_Overlay.viewControl : (g_Overlay.viewControl = new KWDebugViewControl()),
    };
    for (int i = 6; i >= 0; --i) {
        list[i]->next = g_Overlay.windows;
        g_Overlay.windows = list[i];
    }
}

const ImWchar* GlyphRanges(ImFontAtlas* atlas, int32_t kind) {
    switch (kind) {
    case 0: {
        // The GUI library of this platform has no Greek table of its own:
        // Basic Latin and Latin-1, then Greek and Coptic.
        static const ImWchar greek[] = {0x0020, 0x00FF, 0x0370, 0x03FF, 0};
        return greek;
    }
    case 1: return atlas->GetGlyphRangesKorean();
    case 2: return atlas->GetGlyphRangesJapanese();
    case 3: return atlas->GetGlyphRangesChineseFull();
    case 4: return atlas->GetGlyphRangesChineseSimplifiedCommon();
    case 5: return atlas->GetGlyphRangesCyrillic();
    case 6: return atlas->GetGlyphRangesThai();
    case 7: return atlas->GetGlyphRangesVietnamese();
    default: return atlas->GetGlyphRangesDefault();
    }
}

void MakeFontTexture() {
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    if (g_Overlay.fontTexture) GpuTexture_Free(g_Overlay.fontTexture);
    g_Overlay.fontTexture = GpuTexture_Create(uint32_t(w), uint32_t(h), pixels, false);
    io.Fonts->SetTexID(static_cast<ImTextureID>(g_Overlay.fontTexture));
}

// Frees the font atlas's texture and the bitmap font's: whichever device
// made them, they are the overlay's last hold on it.
void FreeTextures() {
    if (g_Overlay.fontTexture != nullptr) {
        GpuTexture_Free(g_Overlay.fontTexture);
        g_Overlay.fontTexture = nullptr;
        if (g_Overlay.initialised) ImGui::GetIO().Fonts->SetTexID(ImTextureID{});
    }
    DebugText_FreeTexture();
}

// Whether a font file can go to the atlas: its tables lie within the file
// and stb_truetype, which the GUI library packs fonts with, opens it (the
// library stops the process on a file it cannot index).
bool FontFileUsable(const uint8_t* data, int32_t size) {
    uint32_t start = 0;
    if (!FontFile_TablesFit(data, size, &start)) return false;
    stbtt_fontinfo info;
    return stbtt_GetFontOffsetForIndex(data, 0) == int(start) && stbtt_InitFont(&info, data, int(start)) != 0;
}

// Merges the queued fonts, newest first, into the current font.
//
// Every build packs the atlas texture anew from the fonts the atlas still has
// the data of: a font whose data is gone keeps glyphs that point into the old
// texture and draws as blanks or as another glyph's pixels. So the atlas keeps
// its own copy of each merged font (and of the default font) for the rest of
// the run, and the request's own block is freed at once.
void MergeQueuedFonts() {
    ImGuiIO& io = ImGui::GetIO();
    while (FontGlyphRequest* r = g_Overlay.fontRequests) {
        g_Overlay.fontRequests = r->next;
        if (io.Fonts->Fonts.empty()) io.Fonts->AddFontDefault();
        void* copy = IM_ALLOC(size_t(r->size));
        memcpy(copy, r->data, size_t(r->size));
        ImFontConfig config;
        config.MergeMode = true;
        config.FontDataOwnedByAtlas = true;
        io.Fonts->AddFontFromMemoryTTF(copy, r->size, float(r->pixelSize), &config, GlyphRanges(io.Fonts, r->kind));
        io.Fonts->Build();
        MakeFontTexture();
        free(r->data);
        delete r;
    }
}

// One GUI frame's input: display size, time step, mouse and keys.
void PlatformNewFrame() {
    ImGuiIO& io = ImGui::GetIO();
    int w = 0, h = 0;
    GR_GetBackBufferSize(&w, &h);
    const float scale = DebugOverlay_Scale > 0 ? DebugOverlay_Scale : 1.0f;
    io.DisplaySize = ImVec2(float(w) / scale, float(h) / scale);
    const int64_t previous = g_Overlay.frameStart - g_Overlay.lastFrameStart;
    io.DeltaTime = previous > 0 && g_Overlay.lastFrameStart != 0 ? float(previous) / 1000000.0f : 1.0f / 60.0f;
    io.MousePos = ImVec2(float(Input_GetMouseWindowX()) / scale, float(Input_GetMouseWindowY()) / scale);
    io.MouseDown[0] = IO_MouseButtonDown(1, 0);
    io.MouseDown[1] = IO_MouseButtonDown(2, 0);
    io.MouseDown[2] = IO_MouseButtonDown(3, 0);
    // The wheel by the notches it turned this frame, not by its direction alone.
    io.MouseWheelH = IO_GetWheelAmountX(0);
    io.MouseWheel = IO_GetWheelAmountY(0);
    io.KeyCtrl = IO_KeyDown(17);
    io.KeyShift = IO_KeyDown(16);
    io.KeyAlt = IO_KeyDown(18);
    io.KeySuper = IO_KeyDown(91) || IO_KeyDown(92);
    for (int key = 0; key < 256; ++key) io.KeysDown[key] = IO_KeyDown(key);
}

// World identity, a pixel-space orthographic view (y down) over the window,
// and the states the GUI draws with.
void SetUpRenderState(int w, int h) {
    float world[16], view[16], projection[16];
    Matrix_Identity(world);
    Matrix_Identity(view);
    view[12] = -floorf(float(w) / 2) - 1.0f / float(w);
    view[13] = -floorf(float(h) / 2) + 1.0f / float(h);
    view[14] = 16000.0f;
    Matrix_BuildOrtho(projection, float(w), -float(h), 1.0f, 32000.0f);
    GR_SetMatrices(world, view, projection);
    RenderStateManager::SetState(RS_ZTESTENABLE, 0);
    RenderStateManager::SetState(RS_CULLMODE, 0);
    RenderStateManager::SetState(RS_LIGHTING, 0);
    RenderStateManager::SetState(RS_FOGENABLE, 0);
    RenderStateManager::SetState(RS_ALPHABLENDENABLE, 1);
}

struct SavedState {
    uint32_t ztest, cull, lighting, fog;
    float view[16], projection[16];
};

void SaveState(SavedState* s) {
    RenderStateManager::PushState();
    s->ztest = RenderStateManager::GetState(RS_ZTESTENABLE);
    s->cull = RenderStateManager::GetState(RS_CULLMODE);
    s->lighting = RenderStateManager::GetState(RS_LIGHTING);
    s->fog = RenderStateManager::GetState(RS_FOGENABLE);
    GR_GetMatrix(MATRIX_VIEW, s->view);
    GR_GetMatrix(MATRIX_PROJECTION, s->projection);
}

void RestoreState(const SavedState& s) {
    RenderStateManager::SetState(RS_CULLMODE, s.cull);
    RenderStateManager::SetState(RS_ZTESTENABLE, s.ztest);
    RenderStateManager::SetState(RS_LIGHTING, s.lighting);
    RenderStateManager::SetState(RS_FOGENABLE, s.fog);
    RenderStateManager::SetState(RS_ALPHABLENDENABLE, 1);
    GR_SetMatrix(MATRIX_VIEW, s.view);
    GR_SetMatrix(MATRIX_PROJECTION, s.projection);
    RenderStateManager::PopState(true);
}

struct TexturedVertex {
    float u, v;
    uint32_t colour;  // red in the low byte, as the GUI packs it
    float x, y, z;
};

// Draws the GUI's draw data: one batch per command, scissored to its clip.
void RenderDrawData(ImDrawData* data) {
    const float sx = data->FramebufferScale.x, sy = data->FramebufferScale.y;
    const int fbw = int(data->DisplaySize.x * sx), fbh = int(data->DisplaySize.y * sy);
    if (fbw <= 0 || fbh <= 0) return;
    int w = 0, h = 0;
    GR_GetBackBufferSize(&w, &h);
    SavedState saved;
    SaveState(&saved);
    SetUpRenderState(w, h);
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        for (int c = 0; c < list->CmdBuffer.Size; ++c) {
            const ImDrawCmd& cmd = list->CmdBuffer[c];
            if (cmd.UserCallback != nullptr) {
                if (cmd.UserCallback == ImDrawCallback_ResetRenderState) SetUpRenderState(w, h);
                else cmd.UserCallback(list, &cmd);
                continue;
            }
            const float x0 = (cmd.ClipRect.x - data->DisplayPos.x) * sx;
            const float y0 = (cmd.ClipRect.y - data->DisplayPos.y) * sy;
            const float x1 = (cmd.ClipRect.z - data->DisplayPos.x) * sx;
            const float y1 = (cmd.ClipRect.w - data->DisplayPos.y) * sy;
            if (x0 >= x1 || y0 >= y1 || cmd.ElemCount == 0) continue;
            VertexBuilder_Flush();
            GR_SetScissorRect(int(x0), int(y0), int(x1 - x0), int(y1 - y0));
            auto* out = static_cast<TexturedVertex*>(VertexBuilder_Alloc(
                PR_TRIANGLELIST, static_cast<GpuTexture*>(cmd.TextureId), kVertexFormatTextured, int(cmd.ElemCount)));
            if (out == nullptr) continue;
            for (unsigned k = 0; k < cmd.ElemCount; ++k) {
                const ImDrawVert& v = list->VtxBuffer[int(list->IdxBuffer[int(cmd.IdxOffset + k)] + cmd.VtxOffset)];
                out[k] = {v.uv.x, v.uv.y, v.col, v.pos.x * sx, v.pos.y * sy, 0.0f};
            }
        }
    }
    RestoreState(saved);
    VertexBuilder_Flush();
    GR_SetScissorRect(0, 0, w, h);
}

void MainMenuBar() {
    if (!ImGui::BeginMainMenuBar()) return;
    if (ImGui::BeginMenu("Debug")) {
        for (KWDebugWindowBase* w = g_Overlay.windows; w; w = w->next)
            if (ImGui::MenuItem(w->name, nullptr, w->open)) w->open = !w->open;
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Views")) {
        DebugView_MenuItems();
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("System")) {
        if (ImGui::BeginMenu("Scale")) {
            static const float kScales[] = {0.5f, 1, 2, 3, 4};
            static const char* const kLabels[] = {"x0.5", "x1", "x2", "x3", "x4"};
            for (int i = 0; i < 5; ++i) {
                const bool on = i == 0 ? DebugOverlay_Scale <= 0.5f : DebugOverlay_Scale == kScales[i];
                if (ImGui::MenuItem(kLabels[i], nullptr, on)) DebugOverlay_Scale = kScales[i];
            }
            ImGui::EndMenu();
        }
        if (ImGui::BeginMenu("Alpha")) {
            if (ImGui::MenuItem("0.5", nullptr, DebugOverlay_Alpha <= 0.5f)) DebugOverlay_Alpha = 0.5f;
            if (ImGui::MenuItem("0.8", nullptr, DebugOverlay_Alpha == 0.8f)) DebugOverlay_Alpha = 0.8f;
            if (ImGui::MenuItem("1.0", nullptr, DebugOverlay_Alpha == 1.0f)) DebugOverlay_Alpha = 1.0f;
            ImGui::EndMenu();
        }
        ImGui::EndMenu();
    }
    ImGui::SameLine(ImGui::GetWindowWidth() - 400);
    ImGui::Text("Kilnworks v%d.%d.%d.%d", kRunnerVersion[0], kRunnerVersion[1], kRunnerVersion[2], kRunnerVersion[3]);
    if (g_GameHeader.present) {
        ImGui::SameLine();
        ImGui::Text(" - v%d.%d.%d.%d %s", g_GameOptions.versionMajor, g_GameOptions.versionMinor,
                    g_GameOptions.versionRevision, g_GameOptions.versionBuild, g_GameHeader.gameName);
    }
    ImGui::EndMainMenuBar();
}

SavedState g_2DSaved;

bool WantsKeyboardService() { return DebugOverlay_WantsKeyboard(); }
bool WantsMouseService() { return DebugOverlay_WantsMouse(); }
void AddCharService(int32_t ch) { DebugOverlay_AddInputCharacter(uint32_t(ch)); }

}  // namespace

// ---------------------------------------------------------------------------

void DebugOverlay_Init() {
    g_Overlay.budget = 66666.664f;
    g_Overlay.depth = 0;
    g_Overlay.frameOpen = false;
    // A new device has none of the old textures; the old ones go now, or
    // they would keep the old device's GL context alive.
    FreeTextures();
    g_Overlay.device = GR_D3D_Device();
    DebugText_Texture();
    g_Overlay.hooked = true;
    GR_SetOverlayHooks(DebugOverlay_BeginFrame, DebugOverlay_EndFrame);
    g_InputServices.overlayWantsKeyboard = WantsKeyboardService;
    g_InputServices.overlayWantsMouse = WantsMouseService;
    g_InputServices.overlayAddChar = AddCharService;
}

// The overlay's textures are the last device objects it holds; the graphics
// device can only go (and its GL context with it) once they have.
void DebugOverlay_Shutdown() { FreeTextures(); }

void DebugOverlay_Begin2D() {
    int w = 0, h = 0;
    GR_GetBackBufferSize(&w, &h);
    SaveState(&g_2DSaved);
    SetUpRenderState(w, h);
}

void DebugOverlay_End2D() {
    VertexBuilder_Flush();
    RestoreState(g_2DSaved);
}

void DebugOverlay_BeginFrame() {
    g_Overlay.depth = 0;
    g_Overlay.frameOpen = true;
    g_Overlay.lastFrameStart = g_Overlay.frameStart;
    g_Overlay.frameStart = Timing_Time();
    g_Overlay.sectionCount = 0;
    // The graphics back end's per-frame counts shown in the FPS window's title.
    GR_ResetTextureSwapCount();
    VertexBuilder_ResetDrawCount();
    // Textures belong to the device that made them: a new device makes its own.
    if (static_cast<void*>(GR_D3D_Device()) != g_Overlay.device) {
        g_Overlay.device = GR_D3D_Device();
        FreeTextures();
    }
    if (g_Overlay.windows == nullptr) {
        if (!g_Overlay.initialised) SetUpLibrary();
        CreateWindows();
    }
    if (g_Overlay.initialised && g_Overlay.guiFrameOpen == 0 && GR_DeviceValid()) {
        MergeQueuedFonts();
        PlatformNewFrame();
        if (g_Overlay.fontTexture == nullptr) MakeFontTexture();
        ImGui::NewFrame();
        g_Overlay.guiFrameOpen += 1;
    }
    // A new device (display reset) needs the font texture made again, also
    // while a GUI frame begun on the old one is still open.
    if (g_Overlay.initialised && g_Overlay.fontTexture == nullptr && GR_DeviceValid()) MakeFontTexture();
    DebugOverlay_TimingBegin(kTotalColour, "Total");
}

void DebugOverlay_EndFrame() {
    if (!g_Overlay.frameOpen) DebugOverlay_BeginFrame();
    if (g_Overlay.depth > 0) {
        g_Overlay.sections[g_Overlay.stack[--g_Overlay.depth]].end = Timing_Time();
    }
    g_Overlay.depth = 0;
    const TimingSection& total = g_Overlay.sections[0];
    const int64_t span = total.end - total.start;
    const float fps = span > 0 ? 1000000.0f / float(span) : 0.0f;
    g_Overlay.renderedFrames += 1;
    if (g_Overlay.initialised && Shown() && g_Overlay.guiFrameOpen > 0) {
        ImGui::GetIO().DisplayFramebufferScale = ImVec2(DebugOverlay_Scale, DebugOverlay_Scale);
        for (KWDebugWindowBase* w = g_Overlay.windows; w; w = w->next) w->LoadOpenState();
        MainMenuBar();
        for (KWDebugWindowBase* w = g_Overlay.windows; w; w = w->next) {
            if (!w->open) continue;
            w->BeforeDraw();
            w->Draw();
            w->AfterDraw();
        }
        ImGui::Render();
        RenderDrawData(ImGui::GetDrawData());
        g_Overlay.guiFrameOpen = 0;
        for (KWDebugWindowBase* w = g_Overlay.windows; w; w = w->next) w->StoreOpenState();
    }
    g_Overlay.fpsReal = fps;
    // The 2D pass in window pixels.
    if (GR_DeviceValid()) {
        DebugOverlay_Begin2D();
        // texturegroup_set_mode's debug switch sets the bit; closing the view clears it.
        if (DebugOverlay_OpenWindows & kOverlayTextureGroups) TextureGroup_DrawDebugInfo();
        DebugOverlay_End2D();
    }
    g_Overlay.frameOpen = false;
}

void DebugOverlay_TimingBegin(uint32_t colour, const char* label) {
    if (!g_Overlay.hooked) return;
    if (!g_Overlay.frameOpen) DebugOverlay_BeginFrame();
    if (g_Overlay.sectionCount >= kMaxTimingSections) return;
    TimingSection& s = g_Overlay.sections[g_Overlay.sectionCount];
    s.start = Timing_Time();
    s.end = s.start;
    s.colour = colour;
    s.label = label;
    g_Overlay.stack[g_Overlay.depth++] = g_Overlay.sectionCount++;
}

void DebugOverlay_TimingEnd() {
    if (g_Overlay.depth <= 0) return;
    g_Overlay.sections[g_Overlay.stack[--g_Overlay.depth]].end = Timing_Time();
}

int DebugOverlay_SectionCount() { return g_Overlay.sectionCount; }
const TimingSection* DebugOverlay_Sections() { return g_Overlay.sections; }

bool DebugOverlay_WantsKeyboard() {
    return g_Overlay.initialised && Shown() && ImGui::GetIO().WantCaptureKeyboard;
}

bool DebugOverlay_WantsMouse() { return g_Overlay.initialised && Shown() && ImGui::GetIO().WantCaptureMouse; }

void DebugOverlay_AddInputCharacter(uint32_t code) {
    if (g_Overlay.initialised) ImGui::GetIO().AddInputCharacter(code);
}

float DebugOverlay_FpsReal() { return g_Overlay.fpsReal; }
uint64_t DebugOverlay_RenderedFrameCount() { return g_Overlay.renderedFrames; }

// ---------------------------------------------------------------------------
// Log text

void DebugOverlay_LogAppend(const char* text) {
    if (text == nullptr) return;
    MutexHold hold(LogMutex());
    std::string& log = LogString();
    log += text;
    if (log.size() <= kLogLimit) return;
    // Cut just after the first line end that ends beyond the excess.
    const size_t excess = log.size() - kLogLimit;
    for (size_t i = 0; i < log.size(); ++i) {
        const char c = log[i];
        if (c != '\n' && c != '\r') continue;
        size_t end = i + 1;
        if (end < log.size() && (log[end] == '\n' || log[end] == '\r') && log[end] != c) ++end;
        if (end > excess) {
            log.erase(0, end);
            return;
        }
        i = end - 1;
    }
}

void DebugOverlay_LogClear() {
    MutexHold hold(LogMutex());
    LogString().clear();
    LogString().shrink_to_fit();
}

void DebugOverlay_LockLog() { LogMutex().Lock(); }
void DebugOverlay_UnlockLog() { LogMutex().Unlock(); }
const char* DebugOverlay_LogText() { return LogString().c_str(); }

namespace {

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t Be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
constexpr uint32_t Tag(const char t[5]) {
    return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8 | uint8_t(t[3]);
}

// Fewest bytes of the tables whose fields a font's set-up reads: the
// location format at 50 of "head", the metrics up to 36 of "hhea", the glyph
// count at 4 of "maxp".
constexpr uint64_t kHeadBytes = 54, kHheaBytes = 36, kMaxpBytes = 6;

}  // namespace

// stb_truetype reads a font's tables where the file says they are without
// checking the file's size. This checks what its set-up reads before it
// trusts the file: a TrueType or OpenType font (of a collection, the first),
// whose table directory and every table it lists lie within the file, with
// the tables the set-up needs, long enough, and a character map whose
// directory and subtables start within it. A file that is no font or is cut
// short fails; the glyph outlines are taken as they are.
bool FontFile_TablesFit(const uint8_t* data, int32_t size, uint32_t* fontStart) {
    if (data == nullptr || size < 12) return false;
    const uint64_t end = uint64_t(size);
    uint32_t offset = 0;
    if (Be32(data) == Tag("ttcf")) {
        if (size < 16 || Be32(data + 8) == 0) return false;
        offset = Be32(data + 12);
        if (uint64_t(offset) + 12 > end) return false;
    }
    const uint32_t version = Be32(data + offset);
    if (version != 0x00010000u && version != Tag("true") && version != Tag("OTTO")) return false;
    const uint32_t tables = Be16(data + offset + 4);
    if (uint64_t(offset) + 12 + 16ull * tables > end) return false;
    bool cmap = false, head = false, hhea = false, hmtx = false, glyf = false, loca = false, cff = false;
    for (uint32_t i = 0; i < tables; ++i) {
        const uint8_t* record = data + offset + 12 + 16 * i;
        const uint32_t tag = Be32(record);
        const uint64_t start = Be32(record + 8), length = Be32(record + 12);
        if (start + length > end) return false;
        if (tag == Tag("head")) head = length >= kHeadBytes;
        else if (tag == Tag("hhea")) hhea = length >= kHheaBytes;
        else if (tag == Tag("hmtx")) hmtx = true;
        else if (tag == Tag("glyf")) glyf = true;
        else if (tag == Tag("loca")) loca = true;
        else if (tag == Tag("CFF ")) cff = true;
        else if (tag == Tag("maxp") && length < kMaxpBytes) return false;
        else if (tag == Tag("cmap")) {
            if (length < 4) return false;
            const uint8_t* map = data + start;
            const uint64_t maps = Be16(map + 2);
            if (4 + 8 * maps > length) return false;
            for (uint64_t m = 0; m < maps; ++m)
                if (uint64_t(Be32(map + 4 + 8 * m + 4)) + 4 > length) return false;
            cmap = true;
        }
    }
    if (!cmap || !head || !hhea || !hmtx || !(glyf ? loca : cff)) return false;
    if (fontStart != nullptr) *fontStart = offset;
    return true;
}

FontQueueResult DebugView_QueueFontGlyphs(const void* data, int32_t size, int32_t pixelSize, int32_t kind) {
    if (pixelSize <= 0) return kFontQueueBadSize;
    if (data == nullptr || !FontFileUsable(static_cast<const uint8_t*>(data), size)) return kFontQueueNotAFont;
    auto* r = new FontGlyphRequest{g_Overlay.fontRequests, malloc(size_t(size)), size, pixelSize, kind};
    memcpy(r->data, data, size_t(size));
    g_Overlay.fontRequests = r;
    return kFontQueued;
}
