// Debug output (show_debug_message, show_debug_message_ext), the debug
// overlay's switches (show_debug_overlay, show_debug_log,
// is_debug_overlay_open) and debug_event, a small command interpreter that
// flips runtime switches and reports memory and resource counts.
//
// Main thread only.
#pragma once

#include <stdint.h>

// Bits of the overlay window sets.
constexpr uint32_t kOverlayShown = 1u << 30;  // the overlay itself
constexpr uint32_t kOverlayFps = 0x2;
constexpr uint32_t kOverlayLog = 0x4;
constexpr uint32_t kOverlayAudio = 0x10;
constexpr uint32_t kOverlayTextureGroups = 0x80;  // the texture groups' status view
constexpr uint32_t kOverlayDebugView = 0x100;
constexpr uint32_t kOverlayFlexPanel = 0x1000;

// The overlay's state; the overlay windows read it.
extern uint32_t DebugOverlay_OpenWindows;       // open windows
extern uint32_t DebugOverlay_CollapsedWindows;  // windows shown collapsed
extern float DebugOverlay_Scale;                // 0.5 to 4
extern float DebugOverlay_Alpha;                // background opacity, 0 to 1

// Switches debug_event sets; the interpreter and the error report read them.
// (The interpreter's bad-reference switch, VM_BadRefsIgnore, is its own:
// runner/code/VM_Exec.h; so is the error report's Debug_BreakOnError:
// runner/debug/Error_Report.h.)
extern bool Debug_VMTrace;       // interpreter tracing (also "-vmtrace")

// Writes one message to OutputConsole: a string's text as it is, any other
// value as its text form; texts over 1024 bytes go out in pieces of 1023.
void Debug_WriteMessage(const struct RValue* value);

struct RValue;
class ZBObjectBase;
#define DEBUG_ROUTINE(name) void name(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args)
DEBUG_ROUTINE(F_ShowDebugMessage);
DEBUG_ROUTINE(F_ShowDebugMessageExt);
DEBUG_ROUTINE(F_ShowDebugOverlay);
DEBUG_ROUTINE(F_IsDebugOverlayOpen);
DEBUG_ROUTINE(F_ShowDebugLog);
DEBUG_ROUTINE(F_DebugEvent);
#undef DEBUG_ROUTINE
