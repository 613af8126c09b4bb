// Internals shared by the overlay's files: the window classes, the overlay's
// frame state and the console state. Includes the GUI library's header, so
// only the overlay's own files include this.
#pragma once

#include <imgui/imgui.h>

#include <stdint.h>

#include <string>
#include <vector>

#include "runner/debug/DebugOverlay.h"
#include "runner/debug/DebugView.h"

struct GpuTexture;
struct json_object;
class DBGControl;
class DBGView;

// ---------------------------------------------------------------------------
// Debug-view controls bound to a reference

// A control bound to one reference, drawn as label | widget.
class BoundControl : public DBGControl {
public:
    BoundControl(const char* label, int32_t ref);
    ~BoundControl() override;
    void Draw() override;
    virtual void Widget(const char* id, RValue* value, bool ok) = 0;
    void CopyValue(json_object* object) override { CopyRef(object, ref); }
    void PasteValue(const char* key, json_object* value) override { PasteRef(key, value, ref); }

    static void CopyRef(json_object* object, int32_t ref);
    static void PasteRef(const char* key, json_object* node, int32_t ref);

    char* label;  // owned
    int32_t ref;
};

// Drop-downs: a item text or a list of values, count entries with their labels.
class DBGDropDown : public BoundControl {
public:
    DBGDropDown(const char* label, int32_t ref) : BoundControl(label, ref) {}
    ~DBGDropDown() override;
    void Widget(const char* id, RValue* value, bool ok) override;

    int32_t count = 0;
    char** labels = nullptr;
    RValue* values = nullptr;    // value form
    int64_t* numbers = nullptr;  // spec-text form
};

// ---------------------------------------------------------------------------
// Windows

// One window of the overlay. The windows live until the process ends.
class KWDebugWindowBase {
public:
    KWDebugWindowBase(const char* name, uint32_t bit);
    virtual ~KWDebugWindowBase() { delete[] name; }
    // open = the window's bit is set in the open word (bit 30 ignored).
    virtual void LoadOpenState();
    // The next window's collapsed state and background alpha.
    virtual void BeforeDraw();
    virtual void Draw() = 0;
    virtual void AfterDraw() {}
    // Called by Draw inside its GUI window: the collapsed word follows it.
    void StoreCollapsedState();
    // The open word follows the open flag (the close button writes it).
    void StoreOpenState();

    KWDebugWindowBase* next = nullptr;  // next window of the overlay's list
    char* name;                         // label in the "Debug" menu (owned)
    bool open = false;                  // drawn this frame
    uint32_t bit;                       // bit in the open and collapsed words
};

// A series of the frame-time plot: a ring of at most capacity points.
struct PlotRingBuffer {
    int32_t capacity = 2000;
    int32_t offset = 0;  // next point to overwrite once full
    std::vector<ImVec2> points;
    PlotRingBuffer() { points.reserve(2000); }
    void Add(float x, float y);
};

class KWFPSWindow : public KWDebugWindowBase {
public:
    KWFPSWindow() : KWDebugWindowBase("FPS", 0x2) {}
    void Draw() override;

    std::vector<PlotRingBuffer> buffers;
    double plotMax = 0;
    float elapsed = 0;
    float history = 10;
    bool stacked = false;
    int32_t skipCountdown = 5;  // the first five frames draw nothing
    int32_t bufferCount = 0;
    int32_t colourMap = -1;     // made once: the section colours
    std::vector<uint32_t> mapColours;
};

// An executed console line, kept in the history.
struct LogText {
    LogText* next = nullptr;
    LogText* previous = nullptr;
    char* text;  // owned
};

class KWLogWindow : public KWDebugWindowBase {
public:
    KWLogWindow() : KWDebugWindowBase("Log", 0x4) {}
    void Draw() override;

    bool scrollToEnd = true;
    bool reclaimFocus = true;
    char input[1024] = {};
    bool scrollToHighlighted = false;
    bool candidatesOpen = false;
    int32_t chosen = -1;
    int32_t highlighted = -1;
    int32_t lastCompletionLength = -1;
    std::vector<const char*> candidates;  // not owned
    LogText* historyFirst = nullptr;
    LogText* historyLast = nullptr;
    LogText* historyCursor = nullptr;
    ImVec2 inputMin, inputMax;  // the input line's rectangle
};

class KWAudioWindow : public KWDebugWindowBase {
public:
    KWAudioWindow() : KWDebugWindowBase("Audio", 0x10) {}
    void Draw() override;
    float minimum = 0, maximum = 0;  // running range of the mix signal
};

class KWMemoryView : public KWDebugWindowBase {
public:
    KWMemoryView() : KWDebugWindowBase("Memory", 0x200) {}
    void Draw() override;
    std::vector<double> allocated, freeMb;
    std::vector<int32_t> touched, collected;
    int32_t frameCount = 0;
};

class KWTextureView : public KWDebugWindowBase {
public:
    KWTextureView() : KWDebugWindowBase("Texture", 0x400) {}
    void Draw() override;
    int32_t textureIndex = 0;
    bool grid = true;
    bool alphaView = false;
    bool zoomTooltip = true;
    float dark[3] = {0.125f, 0.125f, 0.125f};
    float light[3] = {0.5f, 0.5f, 0.5f};
    int32_t zoom = 1;
};

struct FlexNode;
class KWFlexPanelView : public KWDebugWindowBase {
public:
    KWFlexPanelView();
    void Draw() override;
    char* source;  // 16384 bytes
    int32_t sourceSize = 16384;
    FlexNode* root = nullptr;
    std::string error;  // empty: "ok"
    bool parseNeeded = true;
};

class KWDebugViewControl : public KWDebugWindowBase {
public:
    KWDebugViewControl() : KWDebugWindowBase("DebugView", 0x100) {}
    void Draw() override;
    // Puts a new control at the end of the current section (a "Default" view
    // and section are made when there is none).
    void AddControl(DBGControl* control);

    DBGView* first = nullptr;
    DBGView* last = nullptr;
};

// A line of a plot: count points read as a ring from first.
struct PlotSeries {
    const ImVec2* points;
    int count;
    int first;
    uint32_t colour;
    const char* label;
};
// A line plot over [xMin, xMax] x [yMin, yMax] filling the row, with a legend;
// an axis with a label shows it beside (vertical) or under (horizontal) the
// plot, within the row's height.
void Overlay_PlotLines(const char* id, float height, float xMin, float xMax, double yMax, const PlotSeries* series,
                       int count, const char* xLabel = nullptr, const char* yLabel = nullptr, double yMin = 0);

// The main mix's lines, one per channel of the interleaved samples: point i
// is (i, sample i). Every sample read lowers *minimum or raises *maximum when
// it lies outside them.
std::vector<std::vector<ImVec2>> Overlay_MixLines(const float* samples, int32_t frames, int32_t channels,
                                                  float* minimum, float* maximum);

// ---------------------------------------------------------------------------
// Frame state

constexpr int kMaxTimingSections = 1024;

struct FontGlyphRequest {
    FontGlyphRequest* next;
    void* data;  // owned
    int32_t size;
    int32_t pixelSize;
    int32_t kind;
};

struct OverlayState {
    bool hooked = false;       // DebugOverlay_Init ran: the graphics frame calls in
    bool initialised = false;  // the GUI context exists
    bool frameOpen = false;
    int guiFrameOpen = 0;
    int64_t frameStart = 0;
    int64_t lastFrameStart = 0;
    float budget = 66666.664f;  // microseconds the timeline bar spans
    TimingSection sections[kMaxTimingSections];
    int32_t sectionCount = 0;
    int32_t stack[kMaxTimingSections];
    int32_t depth = 0;
    float fpsReal = 0;
    uint64_t renderedFrames = 0;
    void* device = nullptr;            // the device the textures below belong to
    GpuTexture* fontTexture = nullptr;
    KWDebugWindowBase* windows = nullptr;  // list order = menu and draw order
    KWDebugViewControl* viewControl = nullptr;
    KWLogWindow* logWindow = nullptr;
    FontGlyphRequest* fontRequests = nullptr;
};
extern OverlayState g_Overlay;

// Whether a font file's table directory, the tables it lists and those a
// font's set-up reads lie within its size bytes (*fontStart: where the font
// starts, past a collection's header).
bool FontFile_TablesFit(const uint8_t* data, int32_t size, uint32_t* fontStart);

// The log text under its lock.
void DebugOverlay_LockLog();
void DebugOverlay_UnlockLog();
const char* DebugOverlay_LogText();

// ---------------------------------------------------------------------------
// Console

// Splits the line in place into words (double quotes keep blanks inside a
// word and stay part of it). *words is allocated only with at least one word;
// the caller frees it with delete[].
void Console_SplitWords(char* line, int32_t* count, char*** words);
// Runs one line of the console language from its words: a built-in, script
// or built-in variable with literal arguments on the global object. Prints the
// result or the error on DebugConsole unless quiet (an unknown first word
// always is).
void Console_Execute(int32_t count, char** words, bool quiet);
int ConsoleInput_Callback(ImGuiInputTextCallbackData* data);
void Console_FindCandidates(std::vector<const char*>* list, const char* search);
void ConsoleHistory_Append(LogText* entry, LogText** first, LogText** last);
// The console window's handling of an entered line (history, echo, run).
void Console_Enter(KWLogWindow* window);
// The "Views" menu: one item per debug view, toggling its visibility.
void DebugView_MenuItems();
