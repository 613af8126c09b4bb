// The overlay's windows: the shared open and collapsed bookkeeping, the frame
// timeline and rate ("FPS"), the log with its console line ("Log") and the
// plain windows. The game-built views are in DebugView.cpp.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "runner/base/Console.h"
#include "runner/debug/DebugOverlay_Internal.h"
#include "runner/function/Function_Debug.h"
#include "runner/gfx/Graphics.h"

namespace {

char* CopyText(const char* text) {
    const size_t n = strlen(text) + 1;
    char* copy = new char[n];
    memcpy(copy, text, n);
    return copy;
}

}  // namespace

// ---------------------------------------------------------------------------
// Plots: line plots on the window's draw list (only lines: there is no
// area under them to fill).

void Overlay_PlotLines(const char* id, float height, float xMin, float xMax, double yMax, const PlotSeries* series,
                       int count, const char* xLabel, const char* yLabel, double yMin) {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    const float rowWidth = ImGui::GetContentRegionAvail().x;
    ImGui::InvisibleButton(id, ImVec2(rowWidth > 1 ? rowWidth : 1, height));
    // The axis labels take a strip of the row: the vertical axis's at the
    // left, beside the plot; the horizontal axis's under it, centred.
    const ImU32 labelColour = ImGui::GetColorU32(ImGuiCol_Text);
    const float lineHeight = ImGui::GetTextLineHeight();
    const float gutter = yLabel != nullptr ? ImGui::CalcTextSize(yLabel).x + 6 : 0;
    const float strip = xLabel != nullptr ? lineHeight + 2 : 0;
    const ImVec2 origin(cursor.x + gutter, cursor.y);
    const float width = rowWidth - gutter > 1 ? rowWidth - gutter : 1;
    height = height - strip > 1 ? height - strip : 1;
    const ImVec2 end(origin.x + width, origin.y + height);
    if (yLabel != nullptr) draw->AddText(ImVec2(cursor.x, origin.y + (height - lineHeight) / 2), labelColour, yLabel);
    if (xLabel != nullptr) {
        draw->AddText(ImVec2(origin.x + (width - ImGui::CalcTextSize(xLabel).x) / 2, end.y + 1), labelColour, xLabel);
    }
    draw->AddRectFilled(origin, end, ImGui::GetColorU32(ImVec4(0.2f, 0.2f, 0.2f, DebugOverlay_Alpha)));
    if (xMax <= xMin || yMax <= yMin) return;
    draw->PushClipRect(origin, end, true);
    // The vertical limits map to the plot's first and last rows of pixels: a
    // line on the lower edge itself would lie wholly outside the clip, and the
    // values at the lower limit would not show.
    const float rows = height - 1;
    for (int s = 0; s < count; ++s) {
        const PlotSeries& line = series[s];
        ImVec2 previous;
        for (int i = 0; i < line.count; ++i) {
            const ImVec2& p = line.points[(line.first + i) % line.count];
            const ImVec2 q(origin.x + (p.x - xMin) / (xMax - xMin) * width,
                           end.y - 1 - float((double(p.y) - yMin) / (yMax - yMin)) * rows);
            if (i > 0) draw->AddLine(previous, q, line.colour, 1.0f);
            previous = q;
        }
    }
    // The legend along the top right.
    float x = end.x - 4;
    for (int s = count - 1; s >= 0; --s) {
        const char* label = series[s].label != nullptr ? series[s].label : "";
        x -= ImGui::CalcTextSize(label).x + 8;
        draw->AddText(ImVec2(x, origin.y + 2), series[s].colour, label);
    }
    draw->PopClipRect();
}

// ---------------------------------------------------------------------------
// Base

KWDebugWindowBase::KWDebugWindowBase(const char* name, uint32_t bit) : name(CopyText(name)), bit(bit) {}

void KWDebugWindowBase::LoadOpenState() {
    if (bit == 0) return;
    open = (bit & DebugOverlay_OpenWindows & ~kOverlayShown) != 0;
}

void KWDebugWindowBase::BeforeDraw() {
    ImGui::SetNextWindowCollapsed((bit & DebugOverlay_CollapsedWindows & ~kOverlayShown) != 0, ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(DebugOverlay_Alpha);
}

void KWDebugWindowBase::StoreCollapsedState() {
    if (ImGui::IsWindowCollapsed()) DebugOverlay_CollapsedWindows |= bit;
    else DebugOverlay_CollapsedWindows &= ~(bit & ~kOverlayShown);
}

void KWDebugWindowBase::StoreOpenState() {
    if (bit == 0) return;
    if (open) DebugOverlay_OpenWindows |= bit;
    else DebugOverlay_OpenWindows &= ~(bit & ~kOverlayShown);
}

void PlotRingBuffer::Add(float x, float y) {
    if (int32_t(points.size()) < capacity) {
        points.push_back(ImVec2(x, y));
    } else {
        points[size_t(offset)] = ImVec2(x, y);
        offset = (offset + 1) % capacity;
    }
}

// ---------------------------------------------------------------------------
// FPS: the timeline of the frame's sections on the title bar and a plot of
// their cumulative durations.

void KWFPSWindow::Draw() {
    if (skipCountdown > 0) {
        --skipCountdown;
        return;
    }
    const int count = DebugOverlay_SectionCount();
    const TimingSection* sections = DebugOverlay_Sections();
    if (buffers.empty() || bufferCount != count) {
        buffers.assign(size_t(count), PlotRingBuffer());
        bufferCount = count;
        if (colourMap < 0) {
            mapColours.assign(1024, 0xffffffffu);
            for (int k = 1; k < count - 1; ++k) mapColours[size_t(k)] = sections[k].colour;
            colourMap = 0;
        }
    }
    elapsed += ImGui::GetIO().DeltaTime;
    double sum = 0;
    if (count > 0) buffers[0].Add(elapsed, float(double(sections[0].end - sections[0].start) / 1e6));
    for (int k = 1; k < count; ++k) {
        sum += double(sections[k].end - sections[k].start) / 1e6;
        buffers[size_t(k)].Add(elapsed, float(sum));
    }
    if (sum < 1.0 / 30.0 && sum > 0) {
        const double top = pow(10.0, ceil(log10(sum)));
        if (top > plotMax) plotMax = top;
    }
    // Four fifths of the width the GUI sees: at an overlay scale above 1 the
    // window's own width in pixels would put the window past the screen's edge.
    ImGui::SetNextWindowSize(ImVec2(0.8f * ImGui::GetIO().DisplaySize.x, -1), ImGuiCond_FirstUseEver);
    char title[256];
    snprintf(title, sizeof title, "FPS - tswaps=%d, vbatches=%d, %dfps###%s", GR_TextureSwapCount(), VertexBuilder_DrawCount(),
             int(DebugOverlay_FpsReal()), name);
    ImGui::Begin(title, &open);
    // The timeline bar stands on the title bar, also while collapsed.
    {
        ImDrawList* draw = ImGui::GetWindowDrawList();
        const ImVec2 pos = ImGui::GetWindowPos();
        const ImVec2 size = ImGui::GetWindowSize();
        const ImVec2 text = ImGui::CalcTextSize(title);
        const int rounded = ((int(text.x) + 75) / 75) * 75;
        const float left = pos.x + float(rounded);
        const int barWidth = int(size.x - 75 - float(rounded));
        const float top = pos.y + ImGui::GetStyle().FramePadding.y;
        const float height = float(int(text.y));
        draw->PushClipRect(pos, ImVec2(pos.x + size.x, pos.y + size.y), false);
        if (barWidth > 0) {
            const int64_t start = sections[0].start;
            for (int k = 1; k < count; ++k) {
                const float x0 = left + float(sections[k].start - start) / g_Overlay.budget * float(barWidth);
                const float x1 = left + float(sections[k].end - start) / g_Overlay.budget * float(barWidth);
                draw->AddRectFilled(ImVec2(x0, top), ImVec2(x1, top + height), sections[k].colour);
            }
            for (int i = 0; i <= 4; ++i) {
                const float x = left + float(i * (barWidth / 4));
                draw->AddLine(ImVec2(x, top), ImVec2(x, top + height), 0xffffffffu, 1.0f);
            }
        }
        draw->PopClipRect();
    }
    if (!ImGui::IsWindowCollapsed()) {
        ImGui::BeginGroup();
        ImGui::Checkbox("Stacked", &stacked);
        ImGui::SameLine();
        ImGui::TextUnformatted("       ");
        ImGui::SameLine();
        ImGui::SliderFloat("History", &history, 1, 30, "%.1f s");
        ImGui::EndGroup();
        std::vector<PlotSeries> series;
        auto ring = [](const PlotRingBuffer& b, uint32_t colour, const char* label) {
            const int n = int(b.points.size());
            return PlotSeries{b.points.data(), n, n < b.capacity ? 0 : b.offset, colour, label};
        };
        if (stacked)
            for (int k = 0; k + 1 < count; ++k)
                series.push_back(ring(buffers[size_t(k)], mapColours[size_t(k)], sections[k].label));
        if (count > 0) series.push_back(ring(buffers[0], 0xffffffffu, "FrameTime"));
        Overlay_PlotLines("##Scrolling", 200, elapsed - history, elapsed, plotMax, series.data(), int(series.size()));
    }
    StoreCollapsedState();
    ImGui::End();
}

// ---------------------------------------------------------------------------
// Log: the log text and the console line.

void KWLogWindow::Draw() {
    ImGui::SetNextWindowSize(ImVec2(500, 400), ImGuiCond_FirstUseEver);
    const bool visible = ImGui::Begin("console", &open);
    bool collapsed = !visible;
    if (visible) {
        DebugOverlay_LockLog();
        const ImGuiStyle& style = ImGui::GetStyle();
        const float footer = style.ItemSpacing.y + ImGui::GetFrameHeightWithSpacing();
        ImGui::BeginChild("scrolling", ImVec2(0, -footer), false);
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 1));
        ImGui::TextUnformatted(DebugOverlay_LogText());
        if (scrollToEnd) ImGui::SetScrollHereY(1.0f);
        ImGui::PopStyleVar();
        ImGui::EndChild();
        ImGui::Separator();
        if (ImGui::IsWindowAppearing() || reclaimFocus) ImGui::SetKeyboardFocusHere();
        reclaimFocus = false;
        ImGui::PushItemWidth(-(style.ItemSpacing.x * 12));
        ImGuiInputTextFlags flags = ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CallbackCompletion |
                                    ImGuiInputTextFlags_CallbackHistory | ImGuiInputTextFlags_CallbackAlways;
        if (candidatesOpen) flags |= ImGuiInputTextFlags_AlwaysOverwrite;
        if (ImGui::InputText("##Console", input, sizeof input, flags, ConsoleInput_Callback, this)) {
            if (candidatesOpen) chosen = highlighted;
            else Console_Enter(this);
        }
        if (chosen != -1) ImGui::SetKeyboardFocusHere(-1);
        inputMin = ImGui::GetItemRectMin();
        inputMax = ImGui::GetItemRectMax();
        if (ImGui::IsWindowHovered(ImGuiHoveredFlags_RootAndChildWindows) && !ImGui::IsAnyItemActive() &&
            !ImGui::IsMouseClicked(0)) {
            if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), true)) {
                candidatesOpen = false;
                chosen = highlighted = -1;
                input[0] = '\0';
            }
            ImGui::SetKeyboardFocusHere(-1);
        }
        ImGui::PopItemWidth();
        ImGui::SameLine();
        if (ImGui::Button("Clear")) DebugOverlay_LogClear();
        ImGui::SameLine();
        if (ImGui::Button("Copy")) ImGui::LogToClipboard(-1);
        DebugOverlay_UnlockLog();
        collapsed = false;
    }
    StoreCollapsedState();
    const bool windowHovered = ImGui::IsWindowHovered(ImGuiHoveredFlags_RootWindow);
    ImGui::End();
    if (candidatesOpen && !collapsed) {
        ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
        ImGui::SetNextWindowPos(ImVec2(inputMin.x, inputMax.y));
        ImGui::SetNextWindowSize(ImVec2(inputMax.x - inputMin.x - 60, 4 * ImGui::GetFrameHeightWithSpacing()));
        ImGui::Begin("input_popup", nullptr,
                     ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_HorizontalScrollbar |
                         ImGuiWindowFlags_NoNavInputs | ImGuiWindowFlags_NoNavFocus);
        ImGui::PushAllowKeyboardFocus(false);
        for (int i = 0; i < int(candidates.size()); ++i) {
            const bool isHighlighted = i == highlighted;
            if (isHighlighted) ImGui::PushStyleColor(ImGuiCol_Border, ImVec4(1, 0, 0, 1));
            ImGui::PushID(i);
            if (ImGui::Selectable(candidates[size_t(i)], isHighlighted)) chosen = i;
            ImGui::PopID();
            if (isHighlighted) {
                if (scrollToHighlighted) {
                    ImGui::SetScrollHereY(0.5f);
                    scrollToHighlighted = false;
                }
                ImGui::PopStyleColor();
            }
        }
        ImGui::PopAllowKeyboardFocus();
        const bool popupHovered = ImGui::IsWindowHovered(ImGuiHoveredFlags_RootWindow);
        ImGui::End();
        ImGui::PopStyleVar();
        if (!windowHovered && !popupHovered) candidatesOpen = false;
    }
}
