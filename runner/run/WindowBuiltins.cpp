// The `window_` built-ins, the clipboard and the device mouse positions in
// the room: each converts its arguments and hands the work to the window
// operations (runner/run/Window.h).
#include <vector>

#include "runner/code/Code_Builtin.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Code_Array.h"
#include "runner/function/Function_Array.h"
#include "runner/gfx/Graphics.h"
#include "runner/input/IO_Main.h"
#include "runner/os/Window.h"
#include "runner/run/Window.h"

namespace {

// Gives each routine below the one signature that the row table in Window_RegisterBuiltins takes.
// A body reads its arguments from args by index and writes its answer into result. Routines
// expanded inside the unnamed namespace stay private to this source file; the ones after it have
// external linkage and must keep matching the WINDOW_ROUTINE declarations in the header.
#define KW_BUILTIN(name) void name(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args)
// One comma expression, so it needs the semicolon after it. The casts only silence
// unused-parameter warnings: a body may still use args or self afterwards, as F_GetVisibleRects
// does with both.
#define KW_UNUSED (void)self, (void)other, (void)argc, (void)args

// Stores one real at the index given. The array's length is not looked up, so the caller must
// count the index upwards itself.
void AppendNumber(RValue* array, ZBObjectBase* self, int32_t index, double value) {
    RValue number{};
    Value_InitReal(&number, value);
    Value_SetArrayElement(array, &number, self, index);
}

// Frees what result held before its fields are overwritten, since afterwards the old value could
// no longer be reached. The pointer is stored as it is, so a null one still gives a value of kind
// VALUE_PTR.
void SetPointer(RValue* result, void* pointer) {
    Value_Free(result);
    result->ptr = pointer;
    result->flags = 0;
    result->kind = VALUE_PTR;
}

// Flags are answered as the reals 1.0 and 0.0, not as bool values; F_MouseGetLocked is the
// exception.
KW_BUILTIN(F_GetFullscreen) { KW_UNUSED; Value_SetReal(result, Window_IsFullscreen() ? 1.0 : 0.0); }
// The setters write nothing to result, so it stays as the caller passed it in.
KW_BUILTIN(F_SetFullscreen) { KW_UNUSED; Window_SetFullscreen(Arg_GetBool(args, 0)); }
KW_BUILTIN(F_EnableBorderless) { KW_UNUSED; Window_EnableBorderlessFullscreen(Arg_GetBool(args, 0)); }
KW_BUILTIN(F_GetBorderless) { KW_UNUSED; Value_SetReal(result, Window_GetBorderlessFullscreen() ? 1.0 : 0.0); }
KW_BUILTIN(F_GetWidth) { KW_UNUSED; Value_SetReal(result, Window_GetClientWidth()); }
KW_BUILTIN(F_GetHeight) { KW_UNUSED; Value_SetReal(result, Window_GetClientHeight()); }
KW_BUILTIN(F_GetX) { KW_UNUSED; Value_SetReal(result, Window_GetScreenX()); }
KW_BUILTIN(F_GetY) { KW_UNUSED; Value_SetReal(result, Window_GetScreenY()); }
KW_BUILTIN(F_SetPosition) { KW_UNUSED; Window_SetPosition(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1)); }
KW_BUILTIN(F_SetSize) { KW_UNUSED; Window_SetSize(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1)); }
KW_BUILTIN(F_SetRectangle) {
    KW_UNUSED;
    Window_SetRectangle(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3));
}
KW_BUILTIN(F_Center) { KW_UNUSED; Window_Center(); }
KW_BUILTIN(F_SetShowBorder) { KW_UNUSED; Window_SetShowBorder(Arg_GetBool(args, 0)); }
KW_BUILTIN(F_GetShowBorder) { KW_UNUSED; Value_SetReal(result, Window_GetShowBorder() ? 1.0 : 0.0); }
KW_BUILTIN(F_SetMinWidth) { KW_UNUSED; Window_SetMinWidth(Arg_GetInt32(args, 0)); }
KW_BUILTIN(F_SetMaxWidth) { KW_UNUSED; Window_SetMaxWidth(Arg_GetInt32(args, 0)); }
KW_BUILTIN(F_SetMinHeight) { KW_UNUSED; Window_SetMinHeight(Arg_GetInt32(args, 0)); }
KW_BUILTIN(F_SetMaxHeight) { KW_UNUSED; Window_SetMaxHeight(Arg_GetInt32(args, 0)); }
KW_BUILTIN(F_SetCaption) { KW_UNUSED; Window_SetCaption(Arg_GetString(args, 0)); }
KW_BUILTIN(F_GetCaption) { KW_UNUSED; Value_AssignString(result, Window_GetCaption()); }
KW_BUILTIN(F_SetColour) { KW_UNUSED; Window_SetColour(Arg_GetUInt32(args, 0)); }
// A double holds every 32-bit unsigned number exactly, so a colour with its top bit set stays
// positive: 0xFF000000 reads as 4278190080.
KW_BUILTIN(F_GetColour) { KW_UNUSED; Value_SetReal(result, double(Window_GetColour())); }
KW_BUILTIN(F_SetCursor) { KW_UNUSED; Window_SetCursor(Arg_GetInt32(args, 0)); }
KW_BUILTIN(F_GetCursor) { KW_UNUSED; Value_SetReal(result, Window_GetCursor()); }
KW_BUILTIN(F_Minimise) { KW_UNUSED; Window_Minimise(); }
KW_BUILTIN(F_Restore) { KW_UNUSED; Window_Restore(); }
KW_BUILTIN(F_MouseSet) { KW_UNUSED; Window_SetMousePosition(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1)); }
KW_BUILTIN(F_MouseSetLocked) { KW_UNUSED; Window_SetMouseLocked(Arg_GetBool(args, 0)); }
KW_BUILTIN(F_MouseGetLocked) {
    KW_UNUSED;
    // Answers a real bool value, unlike the other flag getters here, and frees the old result
    // first as SetPointer does.
    Value_Free(result);
    Value_InitBool(result, Window_GetMouseLocked());
}
// The movement of the last frame that the input module keeps for locked-mouse play.
KW_BUILTIN(F_MouseGetDeltaX) { KW_UNUSED; Value_SetReal(result, IO_GetMouseDeltaX()); }
KW_BUILTIN(F_MouseGetDeltaY) { KW_UNUSED; Value_SetReal(result, IO_GetMouseDeltaY()); }
KW_BUILTIN(F_MouseGetX) { KW_UNUSED; Value_SetReal(result, Window_GetDeviceWindowX(0)); }
KW_BUILTIN(F_MouseGetY) { KW_UNUSED; Value_SetReal(result, Window_GetDeviceWindowY(0)); }

// A view that cannot map the point answers the mouse's window position.
void ViewMouse(RValue* result, RValue* args, bool wantX) {
    // Both coordinates are read even when one is wanted, because the mapping takes the whole
    // point.
    int32_t x = Window_GetDeviceWindowX(0), y = Window_GetDeviceWindowY(0);
    // Window_ToViewCoords leaves its outputs untouched when it fails, so these starting values are
    // the fallback and its return value can be ignored. With the mouse at (120, 80) and a view
    // that cannot map it, the answers are 120 and 80.
    int32_t rx = x, ry = y;
    Window_ToViewCoords(Arg_GetInt32(args, 0), x, y, &rx, &ry);
    Value_SetReal(result, wantX ? rx : ry);
}
KW_BUILTIN(F_ViewMouseX) { KW_UNUSED; ViewMouse(result, args, true); }
KW_BUILTIN(F_ViewMouseY) { KW_UNUSED; ViewMouse(result, args, false); }
// Takes no view number: the room position comes from the device lookup, not from ViewMouse.
KW_BUILTIN(F_ViewsMouseX) { KW_UNUSED; Value_SetReal(result, Window_GetDeviceRoomX(0)); }
KW_BUILTIN(F_ViewsMouseY) { KW_UNUSED; Value_SetReal(result, Window_GetDeviceRoomY(0)); }

KW_BUILTIN(F_GetVisibleRects) {
    KW_UNUSED;
    std::vector<MonitorRecord> monitors;
    // The arguments are two corners (x1, y1, x2, y2), not a position and a size.
    Window_ListMonitors(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3),
                        &monitors);
    // Made before the loop, so a script gets an array even when no monitor was listed.
    Array_NewResult(result);
    // Runs on across monitors, giving one flat array of eight numbers each. Monitor i starts at 8
    // * i: for the second one, the visible part is at 8 to 11 and the monitor's own edges at 12 to
    // 15.
    int32_t at = 0;
    for (const MonitorRecord& m : monitors) {
        for (double v : m.visible) AppendNumber(result, self, at++, v);
        for (double v : m.monitor) AppendNumber(result, self, at++, v);
    }
}

}  // namespace

KW_BUILTIN(F_WindowHandle) { KW_UNUSED; SetPointer(result, os::Window_Native(Window_Get())); }
KW_BUILTIN(F_WindowDevice) { KW_UNUSED; SetPointer(result, GR_D3D_Device()); }

KW_BUILTIN(F_ClipboardHasText) { KW_UNUSED; Value_SetReal(result, os::Clipboard_HasText() ? 1.0 : 0.0); }
// The pointer from c_str() is used within the same expression, so even a string returned by value
// lives until the call is done. No length goes with it, so the text ends at its first zero byte.
KW_BUILTIN(F_ClipboardGetText) { KW_UNUSED; Value_AssignString(result, os::Clipboard_GetText().c_str()); }
KW_BUILTIN(F_ClipboardSetText) { KW_UNUSED; os::Clipboard_SetText(Arg_GetString(args, 0)); }

// Registers the rows below and then the display built-ins. The handle, device and clipboard
// routines have no row here, as the misc registration adds them.
void Window_RegisterBuiltins() {
    // The last number in a row is the argument count. The routines ignore argc, so it must cover
    // the highest index the body reads: F_SetRectangle reads args 0 to 3 and has 4. Spelling
    // variants such as colour and color share one routine.
    static const BuiltinRowSpec kRows[] = {
        {"window_get_fullscreen", F_GetFullscreen, 0},
        {"window_set_fullscreen", F_SetFullscreen, 1},
        {"window_enable_borderless_fullscreen", F_EnableBorderless, 1},
        {"window_get_borderless_fullscreen", F_GetBorderless, 0},
        {"window_get_width", F_GetWidth, 0},
        {"window_get_height", F_GetHeight, 0},
        {"window_get_x", F_GetX, 0},
        {"window_get_y", F_GetY, 0},
        {"window_set_position", F_SetPosition, 2},
        {"window_set_size", F_SetSize, 2},
        {"window_set_rectangle", F_SetRectangle, 4},
        {"window_center", F_Center, 0},
        {"window_set_showborder", F_SetShowBorder, 1},
        {"window_get_showborder", F_GetShowBorder, 0},
        {"window_set_min_width", F_SetMinWidth, 1},
        {"window_set_max_width", F_SetMaxWidth, 1},
        {"window_set_min_height", F_SetMinHeight, 1},
        {"window_set_max_height", F_SetMaxHeight, 1},
        {"window_set_caption", F_SetCaption, 1},
        {"window_get_caption", F_GetCaption, 0},
        {"window_set_colour", F_SetColour, 1},
        {"window_set_color", F_SetColour, 1},
        {"window_get_colour", F_GetColour, 0},
        {"window_get_color", F_GetColour, 0},
        {"window_set_cursor", F_SetCursor, 1},
        {"window_get_cursor", F_GetCursor, 0},
        {"window_minimise", F_Minimise, 0},
        {"window_minimize", F_Minimise, 0},
        {"window_restore", F_Restore, 0},
        {"window_mouse_set", F_MouseSet, 2},
        {"window_mouse_set_locked", F_MouseSetLocked, 1},
        {"window_mouse_get_locked", F_MouseGetLocked, 0},
        {"window_mouse_get_delta_x", F_MouseGetDeltaX, 0},
        {"window_mouse_get_delta_y", F_MouseGetDeltaY, 0},
        {"window_mouse_get_x", F_MouseGetX, 0},
        {"window_mouse_get_y", F_MouseGetY, 0},
        {"window_view_mouse_get_x", F_ViewMouseX, 1},
        {"window_view_mouse_get_y", F_ViewMouseY, 1},
        {"window_views_mouse_get_x", F_ViewsMouseX, 0},
        {"window_views_mouse_get_y", F_ViewsMouseY, 0},
        {"window_get_visible_rects", F_GetVisibleRects, 4},
    };
    Builtin_RegisterRows(kRows);
    Display_RegisterBuiltins();
}
