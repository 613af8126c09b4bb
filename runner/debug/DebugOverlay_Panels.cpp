// The overlay's inspection windows: the audio mixer and sources ("Audio"),
// allocator and collector figures ("Memory"), the texture pages
// ("Texture") and a flexbox layout playground ("FlexPanel").
#include <json-c/json.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "runner/audio/AudioFrontEnd.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Value.h"
#include "runner/debug/DebugOverlay_Internal.h"
#include "runner/font/FlexLayout.h"
#include "runner/font/FlexPanel.h"
#include "runner/function/Function_Debug.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Texture.h"
#include "runner/io/Json.h"

namespace {

// Histories keep at most this many values.
constexpr size_t kHistoryCapacity = 1000;

// Drops the oldest value before adding once 999 are held, so the length settles at 999. The values
// stay in order from oldest to newest, which lets the plots read them from index 0.
template <typename T>
void Push(std::vector<T>* history, T value) {
    if (history->size() >= kHistoryCapacity - 1) history->erase(history->begin());
    history->push_back(value);
}

// The vertical range that fits the values seen so far, as an auto-fitting
// axis shows them: from the smallest to the largest, a unit wide around a
// single value.
struct FitRange {
    // Collects the range over one or more series; Widen comes after the last Add.
    double bottom = 0;
    double top = 0;
    bool any = false;
    void Add(double v) {
        // The first value replaces the initial zeros. Without the any flag the range would include
        // 0 even when all values lie far from it: 5 and 7 give 5 to 7, not 0 to 7.
        bottom = any ? std::min(bottom, v) : v;
        top = any ? std::max(top, v) : v;
        any = true;
    }
    void Widen() {
        // A flat history would give an axis of no height. A single value 3 becomes 2.5 to 3.5;
        // with no values at all the range stays 0 to 0.
        if (any && bottom == top) {
            bottom -= 0.5;
            top += 0.5;
        }
    }
};

// A history as plot points at x = first + k; its values widen the range.
template <typename T>
std::vector<ImVec2> Points(const std::vector<T>& history, int first, FitRange* range) {
    // The range is only extended, not reset, so two histories passed through the same one share an
    // axis that fits both.
    std::vector<ImVec2> points;
    for (size_t k = 0; k < history.size(); ++k) {
        points.push_back(ImVec2(float(first + int(k)), float(history[k])));
        range->Add(double(history[k]));
    }
    return points;
}

// Needs a two-column layout to be active. The second NextColumn wraps to the first column of the
// next row, so calls can follow each other directly.
void TwoColumns(const char* label, const char* value) {
    ImGui::TextUnformatted(label);
    ImGui::NextColumn();
    ImGui::TextUnformatted(value);
    ImGui::NextColumn();
}

// ---- texture view draw-list callbacks: point sampling and the alpha view ----

uint32_t g_SavedFilters[2];
// The callbacks run when the draw list is rendered, long after Draw has queued them, so the saved
// state lives here and not in locals. There is room for one set: a save must be followed by its
// restore before the next save.
uint32_t g_SavedBlend[4];
constexpr int kBlendStates[4] = {RS_SRCBLEND, RS_SRCBLENDALPHA, RS_DESTBLEND, RS_DESTBLENDALPHA};

// Reads both filters of stage 0 before changing them, so that RestoreSampling can put back what
// the rest of the GUI is drawn with.
void PointSampling(const ImDrawList*, const ImDrawCmd*) {
    g_SavedFilters[0] = RenderStateManager::GetSamplerState(0, SS_MAGFILTER);
    g_SavedFilters[1] = RenderStateManager::GetSamplerState(0, SS_MINFILTER);
    RenderStateManager::SetSamplerState(0, SS_MAGFILTER, 0);
    RenderStateManager::SetSamplerState(0, SS_MINFILTER, 0);
}
void RestoreSampling(const ImDrawList*, const ImDrawCmd*) {
    RenderStateManager::SetSamplerState(0, SS_MAGFILTER, g_SavedFilters[0]);
    RenderStateManager::SetSamplerState(0, SS_MINFILTER, g_SavedFilters[1]);
}
void SaveBlend(const ImDrawList*, const ImDrawCmd*) {
    // Entry i belongs to kBlendStates[i]; RestoreBlend walks the same table, so the order there
    // can change without touching either function.
    for (int i = 0; i < 4; ++i) g_SavedBlend[i] = RenderStateManager::GetState(kBlendStates[i]);
}
void RestoreBlend(const ImDrawList*, const ImDrawCmd*) {
    for (int i = 0; i < 4; ++i) RenderStateManager::SetState(kBlendStates[i], g_SavedBlend[i]);
}
// The texture's alpha darkens the white beneath: source zero, destination
// source alpha (Direct3D blend numbers).
void AlphaBlend(const ImDrawList*, const ImDrawCmd*) {
    // With the source factor zero, only the white beneath counts, scaled by the texture's alpha:
    // an alpha of 0.25 shows as a quarter-bright grey, 1 as white and 0 as black.
    RenderStateManager::SetState(RS_SRCBLEND, 1);
    RenderStateManager::SetState(RS_SRCBLENDALPHA, 1);
    RenderStateManager::SetState(RS_DESTBLEND, 5);
    // The alpha channel has a destination factor of one and a source factor of zero, so the
    // target's own alpha stays as it was.
    RenderStateManager::SetState(RS_DESTBLENDALPHA, 2);
}

// Expects components from 0 to 1 and cuts the fraction off: 0.125 gives 31 and 0.5 gives 127. The
// result is opaque.
uint32_t Packed(const float c[3]) {
    return IM_COL32(int(c[0] * 255), int(c[1] * 255), int(c[2] * 255), 255);
}

// The texture (uv0 to uv1) at origin, size w x h, with the grid and the alpha view.
void TextureImage(ImDrawList* draw, GpuTexture* texture, ImVec2 origin, float w, float h, ImVec2 uv0, ImVec2 uv1,
                  const KWTextureView& view, float square) {
    // The commands render in the order they are queued here, so saving, drawing and restoring must
    // keep this sequence. The blend state is saved even without the alpha view, because
    // RestoreBlend is queued in either case.
    draw->AddCallback(PointSampling, nullptr);
    draw->AddCallback(SaveBlend, nullptr);
    if (view.grid) {
        for (int row = 0; float(row) * square < h; ++row)
            for (int col = 0; float(col) * square < w; ++col) {
                const ImVec2 a(origin.x + float(col) * square, origin.y + float(row) * square);
                // The last cell of a row or column is cut at the image's edge: with a width of 100
                // and squares of 32, the fourth column covers only 96 to 100.
                const ImVec2 b(std::min(a.x + square, origin.x + w), std::min(a.y + square, origin.y + h));
                draw->AddRectFilled(a, b, (row + col) % 2 == 0 ? Packed(view.light) : Packed(view.dark));
            }
    }
    if (view.alphaView) {
        // The white has to be queued before AlphaBlend, since it must be drawn with the normal
        // blending. It covers the grid, which is therefore not seen in the alpha view.
        draw->AddRectFilled(origin, ImVec2(origin.x + w, origin.y + h), 0xffffffffu);
        draw->AddCallback(AlphaBlend, nullptr);
    }
    draw->AddImage(static_cast<ImTextureID>(texture), origin, ImVec2(origin.x + w, origin.y + h), uv0, uv1, 0xffffffffu);
    // Restores in the reverse order of saving; without these two, the widgets drawn later would
    // inherit the point filter and, in the alpha view, its blending.
    draw->AddCallback(RestoreBlend, nullptr);
    draw->AddCallback(RestoreSampling, nullptr);
}

// The FlexPanel window's source: a root with a column of four nodes, two
// spaces of indent per level, CRLF line ends, each leaf node on one line.
const char kDefaultFlexSource[] =
    "{\r\n"
    "  \"width\" : 250,\r\n"
    "  \"height\" : 475,\r\n"
    "  \"padding\" : 10,\r\n"
    "  \"nodes\" : [\r\n"
    "    {\r\n"
    "      \"flex\" : 1,\r\n"
    "      \"rowGap\" : 10,\r\n"
    "      \"nodes\" : [\r\n"
    "        {\"height\" : 60},\r\n"
    "        {\"flex\" : 1, \"marginInline\" : 10},\r\n"
    "        {\"flex\" : 2, \"marginInline\" : 10},\r\n"
    "        {\r\n"
    "          \"position\" : \"absolute\",\r\n"
    "          \"width\" : \"100%\",\r\n"
    "          \"bottom\" : 0,\r\n"
    "          \"height\" : 64,\r\n"
    "          \"flexDirection\" : \"row\",\r\n"
    "          \"alignItems\" : \"center\",\r\n"
    "          \"justifyContent\" : \"space-around\",\r\n"
    "          \"nodes\" : [\r\n"
    "            {\"width\" : 40, \"height\" : 40},\r\n"
    "            {\"width\" : 40, \"height\" : 40},\r\n"
    "            {\"width\" : 40, \"height\" : 40},\r\n"
    "            {\"width\" : 40, \"height\" : 40}\r\n"
    "          ]\r\n"
    "        }\r\n"
    "      ]\r\n"
    "    }\r\n"
    "  ]\r\n"
    "}";

// FlexDraw picks from this table with a literal modulo of 14, so the number of entries and that
// literal have to change together.
constexpr uint32_t kFlexPalette[14] = {0xff808080, 0xff000080, 0xff008000, 0xff800000, 0xff008080,
                                       0xff808000, 0xff800080, 0xffc0c0c0, 0xff0000c0, 0xff00c000,
                                       0xffc00000, 0xff00c0c0, 0xffc0c000, 0xffc000c0};

// Finds the right and bottom edges of all descendants. A child's left and top are relative to its
// parent, so x and y carry the absolute position of node: at x 10, a child with left 5 and width
// 40 reaches 55. The node's own size does not count, so a node without children leaves the results
// untouched.
void FlexExtent(const FlexNode* node, float x, float y, int* maxX, int* maxY) {
    for (const FlexNode* child : node->children) {
        const float cx = x + child->layout.left, cy = y + child->layout.top;
        *maxX = std::max(*maxX, int(cx + child->layout.width));
        *maxY = std::max(*maxY, int(cy + child->layout.height));
        FlexExtent(child, cx, cy, maxX, maxY);
    }
}

// Draws the parent before its children, so they appear on top of it. The scaled corner a becomes
// the origin of the children, whose positions are relative to it.
void FlexDraw(ImDrawList* draw, const FlexNode* node, ImVec2 origin, float scale, int* counter) {
    const ImVec2 a(origin.x + node->layout.left * scale, origin.y + node->layout.top * scale);
    const ImVec2 b(a.x + node->layout.width * scale, a.y + node->layout.height * scale);
    // The counter runs over the whole tree in drawing order, so neighbours differ in colour. The
    // default source has ten nodes and uses the first ten colours; a fifteenth node would start
    // again at the first.
    draw->AddRectFilled(a, b, kFlexPalette[*counter % 14]);
    draw->AddRect(a, b, 0xff000000u, 0, 0, 1.0f);
    ++*counter;
    for (const FlexNode* child : node->children) FlexDraw(draw, child, a, scale, counter);
}

}  // namespace

// ---------------------------------------------------------------------------
// Audio

// The points keep the samples as they are: the plot's limits, not the
// points, follow the running range, so a point read before the minimum fell
// stays where its sample puts it.
std::vector<std::vector<ImVec2>> Overlay_MixLines(const float* samples, int32_t frames, int32_t channels,
                                                  float* minimum, float* maximum) {
    // A negative channel count would turn into a huge size; it is taken as 0 and gives no lines.
    std::vector<std::vector<ImVec2>> lines(size_t(std::max(channels, 0)));
    for (int32_t c = 0; c < channels; ++c)
        for (int32_t i = 0; i < frames; ++i) {
            // The channels are interleaved, so channel c of frame i sits at i * channels + c: with
            // two channels, frame 3 of channel 1 is sample 7.
            const float v = samples[i * channels + c];
            *minimum = std::min(*minimum, v);
            *maximum = std::max(*maximum, v);
            lines[size_t(c)].push_back(ImVec2(float(i), v));
        }
    return lines;
}

// Draws the mix plot and the table of sources. The window's minimum and maximum live on between
// frames and only widen, so the plot's scale does not shrink back after a loud passage.
void KWAudioWindow::Draw() {
    ImGui::SetNextWindowPos(ImVec2(20, 40), ImGuiCond_Once);
    ImGui::SetNextWindowSize(ImVec2(520, 400), ImGuiCond_Once);
    if (ImGui::Begin("Audio", &open)) {
        ImGui::BeginChild("##Audio");
        if (ImGui::CollapsingHeader("Main Mix", ImGuiTreeNodeFlags_DefaultOpen)) {
            const AudioDebugSignal signal = Audio_EngineAcquireDebugSignal();
            const int32_t frames = signal.frames;
            std::vector<std::vector<ImVec2>> lines;
            // The samples are held only while they are copied into lines, and released only when
            // some were handed out. Without samples the plot is drawn with no lines.
            if (signal.samples != nullptr) {
                lines = Overlay_MixLines(signal.samples, frames, signal.channels, &minimum, &maximum);
                Audio_EngineReleaseDebugSignal();
            }
            static const uint32_t kColours[] = {0xff4080ff, 0xff40ff80, 0xffff8040, 0xffffffff};
            // Sized in advance because series keeps the c_str pointers: growing the vector would
            // move short names and leave those pointers dangling. Both names and lines must live
            // until the plot call below.
            std::vector<std::string> names(lines.size());
            std::vector<PlotSeries> series;
            for (size_t c = 0; c < lines.size(); ++c) {
                char name[8];
                snprintf(name, sizeof name, "ch%d", int(c));
                names[c] = name;
                series.push_back({lines[c].data(), int(lines[c].size()), 0, kColours[c % 4], names[c].c_str()});
            }
            Overlay_PlotLines("##MainMix", 200, 0, float(frames), double(maximum), series.data(), int(series.size()),
                              nullptr, nullptr, double(minimum));
        }
        // EndTable may be called only when BeginTable returned true, whereas EndChild and End
        // below are needed whatever their begin calls returned.
        if (ImGui::BeginTable("Sources", 8)) {
            static const char* const kColumns[] = {"source", "buffer", "syncSource", "numQueued", "gain", "name", "pos"};
            static const float kWidths[] = {45, 45, 70, 65, 40, 100, 80};
            for (int i = 0; i < 7; ++i) ImGui::TableSetupColumn(kColumns[i], ImGuiTableColumnFlags_WidthFixed, kWidths[i]);
            ImGui::TableHeadersRow();
            const std::vector<AudioSourceDebugInfo> infos = Audio_EngineGetDebugInfo();
            static const ImVec4 kStateColours[] = {{1, 0, 1, 1}, {1, 1, 1, 1}, {1, 1, 0, 1}, {0, 1, 1, 1}, {1, 0, 0, 1}};
            for (const AudioSourceDebugInfo& s : infos) {
                // States outside 1 to 5 have no colour in the table, which is indexed with state -
                // 1. The skip comes before PushStyleColor, so each push still meets its pop.
                if (s.state < 1 || s.state > 5) continue;
                ImGui::PushStyleColor(ImGuiCol_Text, kStateColours[s.state - 1]);
                ImGui::TableNextRow();
                ImGui::TableNextColumn();
                ImGui::Text("%d", s.source);
                ImGui::TableNextColumn();
                ImGui::Text("%d", s.buffer);
                ImGui::TableNextColumn();
                ImGui::Text("%d", s.syncSource);
                ImGui::TableNextColumn();
                ImGui::Text("%d", s.numQueued);
                ImGui::TableNextColumn();
                ImGui::Text("%d", s.gain);
                ImGui::TableNextColumn();
                ImGui::Text("%-10s", s.bufferName != nullptr ? s.bufferName : "");
                ImGui::TableNextColumn();
                ImGui::Text("%08x", uint32_t(s.position));
                // Enters the eighth column, which has no heading and stays empty.
                ImGui::TableNextColumn();
                ImGui::PopStyleColor();
            }
            ImGui::EndTable();
        }
        ImGui::EndChild();
    }
    // Must come before End, while this window is still the current one.
    StoreCollapsedState();
    ImGui::End();
}

// ---------------------------------------------------------------------------
// Memory

void KWMemoryView::Draw() {
    // The figures are taken before Begin, so the histories go on growing while the window is
    // collapsed and its contents are not drawn.
    int64_t used = 0, freeBytes = 0, peak = 0;
    Memory_GetUsage(&used, &freeBytes, &peak);
    Push(&allocated, double(used) / 1048576.0);
    Push(&freeMb, double(freeBytes) / 1048576.0);
    GCStats stats{};
    GC_GetStats(&stats);
    // Figures that are not valid, or whose generation lies outside 0 to 4, enter the histories as
    // 0, so both series still gain one point per frame and stay equally long.
    const bool haveStats = stats.valid && stats.generationCollected >= 0 && stats.generationCollected <= 4;
    Push(&touched, haveStats ? stats.touched : 0);
    Push(&collected, haveStats ? stats.collected : 0);

    ImGui::SetNextWindowSize(ImVec2(500, 400), ImGuiCond_Once);
    if (ImGui::Begin("Memory", &open)) {
        ImGui::Columns(1);
        // The axis starts at 0 until 1000 frames have been drawn and then moves on by one per
        // frame: at a frameCount of 1500 it spans 500 to 1500.
        const int first = std::max(frameCount - int(kHistoryCapacity), 0);
        if (ImGui::CollapsingHeader("Memory##header", ImGuiTreeNodeFlags_DefaultOpen)) {
            char text[128];
            ImGui::Columns(2);
            snprintf(text, sizeof text, "%lld (0x%08llx) bytes %.2fMB", (long long)used, (long long)used,
                     double(used) / 1048576.0);
            TwoColumns("Allocated memory", text);
            snprintf(text, sizeof text, "%lld (0x%08llx) bytes %.2fMB", (long long)freeBytes, (long long)freeBytes,
                     double(freeBytes) / 1048576.0);
            TwoColumns("Free memory", text);
            ImGui::Columns(1);
            // Both series go through one range, so they are drawn to the same scale. The point
            // vectors must outlive the plot call, as PlotSeries holds only pointers into them.
            FitRange range;
            const std::vector<ImVec2> a = Points(allocated, first, &range), f = Points(freeMb, first, &range);
            range.Widen();
            const PlotSeries lines[] = {{a.data(), int(a.size()), 0, 0xff4080ffu, "alloc"},
                                        {f.data(), int(f.size()), 0, 0xff40ff80u, "free"}};
            Overlay_PlotLines("Memory Graph", 200, float(first), float(first + int(kHistoryCapacity)), range.top,
                              lines, 2, "frames", "MB", range.bottom);
        }
        if (ImGui::CollapsingHeader("Garbage Collector##header", ImGuiTreeNodeFlags_DefaultOpen)) {
            if (ImGui::Button("Force Collection")) GC_RequestCollect();
            ImGui::SameLine();
            // Pressing the button flips the current setting, whichever way it was last changed.
            if (ImGui::Button("Toggle GC")) GC_SetAutomatic(!GC_IsAutomatic());
            char text[64];
            ImGui::Columns(2);
            TwoColumns("GC Enabled", GC_IsAutomatic() ? "true" : "false");
            snprintf(text, sizeof text, "%d", haveStats ? stats.touched : 0);
            TwoColumns("Objects Touched", text);
            snprintf(text, sizeof text, "%d", haveStats ? stats.collected : 0);
            TwoColumns("Objects Collected", text);
            snprintf(text, sizeof text, "%lld", (long long)(haveStats ? stats.traversalTime : 0));
            TwoColumns("Traversal Time", text);
            snprintf(text, sizeof text, "%d", int(stats.collectionTime));
            TwoColumns("Collection Time", text);
            snprintf(text, sizeof text, "%d", int(stats.frame));
            TwoColumns("GC Frame", text);
            snprintf(text, sizeof text, "%d", stats.generationCollected);
            TwoColumns("Generation Collected", text);
            for (int g = 0; g < kGCGenerationCount; ++g) {
                char label[32];
                snprintf(label, sizeof label, "Generation %d", g);
                snprintf(text, sizeof text, "%d", stats.objectsInGeneration[g]);
                TwoColumns(label, text);
            }
            ImGui::Columns(1);
            FitRange range;
            const std::vector<ImVec2> t = Points(touched, first, &range), c = Points(collected, first, &range);
            // Matters most while there are no figures: both histories are then all 0, and the axis
            // becomes -0.5 to 0.5.
            range.Widen();
            const PlotSeries lines[] = {{t.data(), int(t.size()), 0, 0xff4080ffu, "touched"},
                                        {c.data(), int(c.size()), 0, 0xff40ff80u, "collected"}};
            Overlay_PlotLines("GC graph", 200, float(first), float(first + int(kHistoryCapacity)), range.top, lines,
                              2, "frames", "num objects", range.bottom);
        }
    }
    StoreCollapsedState();
    ImGui::End();
    // Counted after the plots have used it, so the first frame is drawn with 0.
    frameCount += 1;
}

// ---------------------------------------------------------------------------
// Texture

void KWTextureView::Draw() {
    ImGui::SetNextWindowSize(ImVec2(500, 400), ImGuiCond_Once);
    if (ImGui::Begin("Textures", &open)) {
        ImGui::Columns(2);
        // The slot is fetched before the slider is drawn, so a new index takes effect on the next
        // frame. With no textures the slot is null and the branch at the end reports it.
        TextureSlot* slot = GR_Texture_Count() > 0 ? GR_Texture_Get(textureIndex) : nullptr;
        ImGui::TextUnformatted("Texture Index");
        ImGui::NextColumn();
        // The upper limit is held at 0 when there are no textures, where the count less one would
        // be -1.
        ImGui::SliderInt("##1", &textureIndex, 0, std::max(GR_Texture_Count() - 1, 0), "%d");
        ImGui::NextColumn();
        if (slot != nullptr && slot->texture != nullptr) {
            // A negative group index means no lookup, and the group is then shown as <unknown>.
            const TextureGroupInfo* group = slot->groupIndex >= 0 ? TextureGroup_Get(slot->groupIndex) : nullptr;
            char text[64];
            snprintf(text, sizeof text, "%d", slot->width);
            TwoColumns("width", text);
            snprintf(text, sizeof text, "%d", slot->height);
            TwoColumns("height", text);
            TwoColumns("group", group != nullptr && group->name != nullptr ? group->name : "<unknown>");
            snprintf(text, sizeof text, "%d", int(slot->indexInGroup));
            TwoColumns("index in group", text);
            snprintf(text, sizeof text, "%d", int(slot->mipRequest));
            TwoColumns("num mips", text);
            ImGui::Columns(1);
            ImGui::Checkbox("Grid Enable", &grid);
            ImGui::SameLine();
            ImGui::ColorEdit3("dark", dark, ImGuiColorEditFlags_NoInputs);
            ImGui::SameLine();
            ImGui::ColorEdit3("light", light, ImGuiColorEditFlags_NoInputs);
            ImGui::SameLine();
            ImGui::Checkbox("Draw Alpha Enable", &alphaView);
            ImGui::SameLine();
            ImGui::Checkbox("Tooltip Zoom Enable", &zoomTooltip);
            ImGui::TextUnformatted("zoom");
            ImGui::SameLine();
            ImGui::SliderInt("##2", &zoom, 1, 5, "%d");
            // The largest power of two below the content width.
            int pow2 = 1;
            while (pow2 < int(ImGui::GetContentRegionAvail().x)) pow2 *= 2;
            // The loop stops at the first power of two not below the width, so half of it is the
            // one wanted: a width of 500 stops at 512 and gives 256. A width of 1 or less gives 0,
            // which the tooltip test has to exclude.
            const float d = float(pow2 / 2);
            // Keeps the proportions: a 2048 x 1024 texture shown 256 wide becomes 128 high. A
            // width of 0 gives a height of 0 in place of a division by zero.
            const float f = slot->width > 0 ? float(slot->height) * d / float(slot->width) : 0;
            const ImVec2 origin = ImGui::GetCursorScreenPos();
            ImDrawList* draw = ImGui::GetWindowDrawList();
            TextureImage(draw, slot->texture, origin, d, f, ImVec2(0, 0), ImVec2(1, 1), *this, 32);
            // Drawing through the draw list does not move the layout cursor; the dummy item
            // reserves the image's area so that the window can account for it.
            ImGui::Dummy(ImVec2(d, f));
            const ImVec2 mouse = ImGui::GetIO().MousePos;
            // Mouse and origin are both in screen coordinates. The tests of d and f guard the
            // divisions by them below.
            if (zoomTooltip && mouse.x >= origin.x && mouse.y >= origin.y && mouse.x <= origin.x + d &&
                mouse.y <= origin.y + f && d > 0 && f > 0) {
                const float m = float(1 << zoom);
                // The side of the magnified area, in pixels of the shown image. Zoom 1 gives m =
                // 2, an area of 64 and a tooltip of 128, so twofold; zoom 2 gives m = 4, an area
                // of 32 and a tooltip of 256, so eightfold. From there on the tooltip stays at 256
                // and only the area shrinks.
                const float a = 128.0f / m;
                // Centres the area on the mouse but keeps it inside the image. With d = 256 and a
                // = 32, a mouse 100 from the left gives 84, and one at 250 gives 224 instead of
                // 234. The inner max keeps the upper limit from falling below 0, which std::clamp
                // does not allow.
                const float cx = std::clamp(mouse.x - origin.x - a / 2, 0.0f, std::max(d - a, 0.0f));
                const float cy = std::clamp(mouse.y - origin.y - a / 2, 0.0f, std::max(f - a, 0.0f));
                ImGui::BeginTooltip();
                const float side = std::min(64.0f * m, 256.0f);
                const ImVec2 at = ImGui::GetCursorScreenPos();
                // Dividing by the shown size turns the area into texture coordinates: 84 to 116 of
                // 256 becomes about 0.33 to 0.45.
                TextureImage(ImGui::GetWindowDrawList(), slot->texture, at, side, side, ImVec2(cx / d, cy / f),
                             ImVec2((cx + a) / d, (cy + a) / f), *this, 16);
                ImGui::Dummy(ImVec2(side, side));
                ImGui::EndTooltip();
            }
        } else {
            // The two-column layout is still active on this path and has to be ended here as well.
            ImGui::Columns(1);
            ImGui::TextUnformatted("texture is NULL");
        }
    }
    StoreCollapsedState();
    ImGui::End();
}

// ---------------------------------------------------------------------------
// FlexPanel

KWFlexPanelView::KWFlexPanelView() : KWDebugWindowBase("FlexPanel", 0x1000) {
    // The member initialiser of sourceSize has run before this body, so the size is valid here.
    // The buffer starts zeroed.
    source = new char[size_t(sourceSize)]();
    // The size of the array includes its terminator, so the copy is a complete string.
    memcpy(source, kDefaultFlexSource, sizeof kDefaultFlexSource);
}

void KWFlexPanelView::Draw() {
    ImGui::SetNextWindowSize(ImVec2(500, 400), ImGuiCond_Once);
    if (ImGui::Begin("FlexPanel", &open)) {
        ImGui::Columns(2);
        ImGui::BeginGroup();
        ImVec2 available = ImGui::GetContentRegionAvail();
        // The editor is left out of the first frame, in which the default source is parsed. Later
        // an edit sets the flag and is parsed further down in the same frame, so the message and
        // the layout match the text just typed.
        if (!parseNeeded) {
            if (ImGui::InputTextMultiline("##flexpanelsource", source, size_t(sourceSize),
                                          ImVec2(-1, available.y - ImGui::GetTextLineHeight()),
                                          ImGuiInputTextFlags_AllowTabInput))
                parseNeeded = true;
        }
        if (parseNeeded) {
            // The root is made once and then reused. A text that does not parse leaves it alone,
            // so the last layout stays visible while the user is typing.
            if (root == nullptr) root = FlexPanel_CreateNode(nullptr);
            error.clear();
            json_tokener* tokener = json_tokener_new();
            json_object* json = json_tokener_parse_ex(tokener, source, int(strlen(source)));
            // The error code belongs to the tokener and has to be read before it is freed.
            const json_tokener_error code = json_tokener_get_error(tokener);
            json_tokener_free(tokener);
            if (json != nullptr && code == json_tokener_success) {
                RValue value;
                Value_InitUndefined(&value);
                value.flags = 0;
                Json_DecodeValue(&value, "", json);
                // The decoded value replaces the JSON tree from here on, so the reference to the
                // tree is dropped.
                json_object_put(json);
                if (root != nullptr && !FlexPanel_ApplyStruct(root, &value)) {
                    const char* message = FlexPanel_LastStyleError();
                    // Stored as a copy in error, so it does not depend on the message's buffer
                    // afterwards. An empty or missing message is replaced, since an empty error
                    // would be shown as ok.
                    error = message != nullptr && message[0] != '\0' ? message : "invalid flex panel";
                }
                Value_Free(&value);
            } else {
                if (json != nullptr) json_object_put(json);
                // A text that stops inside a value ends unexpectedly.
                const bool ended = code == json_tokener_success || code == json_tokener_continue;
                error = json_tokener_error_desc(ended ? json_tokener_error_parse_eof : code);
            }
            parseNeeded = false;
        }
        // The message is passed as an argument and not as the format, so a percent sign in it does
        // no harm.
        ImGui::Text("%s", error.empty() ? "ok" : error.c_str());
        ImGui::EndGroup();
        ImGui::NextColumn();
        if (root != nullptr) {
            available = ImGui::GetContentRegionAvail();
            // Recalculated in each drawn frame, against a fixed area of 1920 x 1080 and not the
            // window's size; the window only affects the scale below.
            Flex_CalculateLayout(root, 1920, 1080, FLEX_DIR_LTR);
            // Starting at -1 marks a root without children: both tests below then fail and the
            // scale stays 1.
            int maxX = -1, maxY = -1;
            FlexExtent(root, root->layout.left, root->layout.top, &maxX, &maxY);
            float scale = 1;
            // Only shrinks: a tree that fits is drawn at its own size, and an extent of 400 in a
            // width of 200 gives 0.5.
            if (float(maxX) > available.x && maxX > 0) scale = available.x / float(maxX);
            if (float(maxY) > available.y && maxY > 0) scale = scale * available.y / float(maxY);
            // Starts from 0 in each frame, so a node keeps its colour as long as the tree keeps
            // its shape.
            int counter = 0;
            FlexDraw(ImGui::GetWindowDrawList(), root, ImGui::GetCursorScreenPos(), scale, &counter);
        }
        ImGui::Columns(1);
    }
    StoreCollapsedState();
    ImGui::End();
}
