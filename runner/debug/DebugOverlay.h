// The debug overlay: developer windows drawn over each finished frame with the
// immediate-mode GUI library, through the runner's own vertex batcher.
//
// The graphics back end begins the overlay's frame when it begins a frame and
// ends it (drawing the windows into the screen target) before present. The
// overlay is shown while bit 30 of DebugOverlay_OpenWindows is set; each
// window has its own bit there (function/Function_Debug.h), and the same bits
// of DebugOverlay_CollapsedWindows show it collapsed.
//
// Main thread only, except DebugOverlay_LogAppend, which runs on whatever
// thread prints to a console (the log text has its own lock).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

struct RValue;

// Hooks the overlay into the graphics frame, the input event passes and the
// consoles. Safe to call again (a new device keeps the GUI and its windows).
// Shutdown frees the overlay's textures, before the graphics device goes.
void DebugOverlay_Init();
void DebugOverlay_Shutdown();
void DebugOverlay_BeginFrame();
void DebugOverlay_EndFrame();

// Frame timeline sections (colour: alpha in bits 24-31, then blue, green, red
// in bits 0-7). The label is kept, not copied: pass literals. Nothing is
// recorded before DebugOverlay_Init (runs without a graphics device).
void DebugOverlay_TimingBegin(uint32_t colour, const char* label);
void DebugOverlay_TimingEnd();
// Colours of the main loop's sections.
constexpr uint32_t kTimelineGC = 0xffff0000;
constexpr uint32_t kTimelineIO = 0xff00ff00;
constexpr uint32_t kTimelineUpdate = 0xff0000ff;
constexpr uint32_t kTimelineDraw = 0xff00ffff;

// The GUI wants the keyboard or mouse while the overlay is shown; the input
// event passes skip those events then.
bool DebugOverlay_WantsKeyboard();
bool DebugOverlay_WantsMouse();
void DebugOverlay_AddInputCharacter(uint32_t code);

// The log window's text: every console line is appended; trimmed from the
// front by whole lines to about 10240 characters.
void DebugOverlay_LogAppend(const char* text);
void DebugOverlay_LogClear();

// The real frame rate measured over the last frame's drawing.
float DebugOverlay_FpsReal();
// Frames ended since the start.
uint64_t DebugOverlay_RenderedFrameCount();

// One timeline section of the current frame (start and end in microseconds).
struct TimingSection {
    int64_t start;     // clock when the section began
    int64_t end;       // clock when it ended (stale until ended)
    uint32_t colour;   // alpha in bits 24-31, then blue, green, red
    const char* label; // the caller's label, not copied
};
int DebugOverlay_SectionCount();
const TimingSection* DebugOverlay_Sections();

// The text form of a value, as results are printed.
std::string Console_ValueText(const RValue* value);

// ---- the 2D pass and the debug-text printer ----

// A drawing pass in window pixels (y down) over the frame: the GPU state is
// pushed and set up for it, and popped again at the end.
void DebugOverlay_Begin2D();
void DebugOverlay_End2D();

// Lines in the overlay's bitmap font (characters 32 to 136; a tab moves to
// the next multiple of 64 pixels). Draw gives the pen's advance; Print draws
// the formatted text (2048 characters at most) over four copies offset one
// pixel diagonally in the outline colour and gives its width plus 2.
struct GpuTexture;
GpuTexture* DebugText_Texture();
void DebugText_FreeTexture();
int DebugText_LineHeight();
int DebugText_Width(const char* text, int maxChars);  // maxChars < 0: the whole text
int DebugText_Draw(float x, float y, float scaleX, float scaleY, uint32_t colour, const char* text, int maxChars);
int DebugText_Print(float x, float y, uint32_t outlineColour, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

// Queues a font (file bytes, copied) to be merged into the overlay's font at
// the next frame; kind chooses the glyph ranges (0 Greek ... 7 Vietnamese,
// anything else the default Latin ranges). A pixel size of 0 or less, or
// bytes that are no TrueType or OpenType font the atlas can read (or are cut
// short), queue nothing.
enum FontQueueResult { kFontQueued, kFontQueueBadSize, kFontQueueNotAFont };
FontQueueResult DebugView_QueueFontGlyphs(const void* data, int32_t size, int32_t pixelSize, int32_t kind);

// The debug-view built-ins (dbg_*, ref_create and the overlay queries).
void DebugView_RegisterBuiltins();
