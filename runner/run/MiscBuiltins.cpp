// The runner's misc built-ins: application surface and GUI size, display and
// OS queries, URL opening, OS services this build does not have, the
// do-nothing console and platform rows, and the OS read-only variables.
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include "runner/base/Console.h"
#include "runner/base/Timing.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Builtin.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/function/Function_Array.h"
#include "runner/input/IO_Builtins.h"
#include "runner/io/FilePath.h"
#include "runner/net/AsyncEvent.h"
#include "runner/os/Os.h"
#include "runner/os/Window.h"
#include "runner/room/Room_Gui.h"
#include "runner/run/CommandLine.h"
#include "runner/run/DataPackage.h"
#include "runner/run/Misc.h"
#include "runner/run/MiscStubs.h"
#include "runner/run/OsInfo.h"
#include "runner/run/RunServices.h"
#include "runner/run/VideoBuiltins.h"
#include "runner/run/Window.h"

// Implements script-callable built-ins as small functions of one shared signature, plus getters
// for a few OS variables. None of them runs until Misc_RegisterBuiltins has bound it to its script
// name, either through the table there or through the stub lists it walks. A call reads its
// arguments from args, works on shared state such as g_AppSurface, g_Gui or g_ReleaseMode or asks
// the os layer, and answers through result. The GUI functions depend on each other through g_Gui:
// the setters write it and then announce the change, and the size queries derive their numbers
// from it. Names the build has no service for are bound to stubs that give a fixed answer.
bool g_ReleaseMode = false;

// Reads none of its parameters, not even argc, so it can stand behind rows of different argument
// counts, such as device_get_tilt_x with 0 and os_request_permission with 1.
void Misc_StubZero(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Value_SetReal(result, 0.0); }

namespace {

// Gives each built-in the exact signature the registration table expects. The bodies rely on these
// parameter names, so renaming one here breaks them all.
#define KW_BUILTIN(name) void name(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args)
// Only silences unused-parameter warnings. A body that carries it may still use any of the
// parameters, and the caller supplies the closing semicolon.
#define KW_UNUSED (void)self, (void)other, (void)argc, (void)args

constexpr double kDefaultDpi = 96.0;
// The URL buffer of a file name opened as a URL.
constexpr size_t kUrlFileMax = 1024;

// Tests the kind without converting, so the number 5 is not accepted where a string is required.
bool IsString(const RValue* v) { return Value_Kind(v) == VALUE_STRING; }

KW_BUILTIN(F_StubMinusOne) { KW_UNUSED; Value_SetReal(result, -1.0); }
// The literal exists for the whole run of the program, so there is no buffer to free behind this
// result.
KW_BUILTIN(F_StubString) { KW_UNUSED; Value_InitStaticString(result, ""); }
// Prints its line on every call, not just the first, then answers 0. F_StubUwp works the same way
// with its own text.
KW_BUILTIN(F_StubWin8) {
    KW_UNUSED;
    Console_Printf("Windows8 functionality not supported\n");
    Value_SetReal(result, 0.0);
}
KW_BUILTIN(F_StubUwp) {
    KW_UNUSED;
    Console_Printf("Windows UWP functionality not supported\n");
    Value_SetReal(result, 0.0);
}

// ---- application surface and GUI ----

KW_BUILTIN(F_AppSurfaceEnable) {
    // Switching takes two steps in a fixed order: the current size is kept while the old flag can
    // still be read, then the flag changes. With a 1280x720 surface enabled, disabling keeps
    // 1280x720, and disabling again skips the copy, so the kept size is not overwritten while the
    // surface is off.
    KW_UNUSED;
    if (g_AppSurface.enabled) {
        g_AppSurface.keptWidth = g_AppSurface.width;
        g_AppSurface.keptHeight = g_AppSurface.height;
    }
    // The comparison is strict: 1 enables, while 0.5 and below disable.
    g_AppSurface.enabled = Arg_GetReal(args, 0) > 0.5;
}
KW_BUILTIN(F_AppSurfaceIsEnabled) { KW_UNUSED; Value_SetReal(result, g_AppSurface.enabled ? 1.0 : 0.0); }
KW_BUILTIN(F_AppSurfaceDrawEnable) { KW_UNUSED; g_AppSurface.autoDraw = Arg_GetReal(args, 0) > 0.5; }
// [x1, y1, x2, y2]: where the application surface is drawn in the window.
KW_BUILTIN(F_AppGetPosition) {
    KW_UNUSED;
    int32_t r[4];
    Window_GetAppSurfaceRect(&r[0], &r[1], &r[2], &r[3]);
    // The array has to exist in result before the loop, because each round stores its element into
    // it.
    Array_NewResult(result);
    for (int32_t i = 0; i < 4; ++i) {
        RValue number{};
        Value_InitReal(&number, r[i]);
        Value_SetArrayElement(result, &number, self, i);
    }
}

// Shared by both axis queries. When the display gives no answer, both axes report 96 and whatever
// is in x and y is ignored.
void Dpi(RValue* result, bool wantX) {
    float x = 0.0f, y = 0.0f;
    if (!os::Display_GetDpi(&x, &y)) {
        Value_SetReal(result, kDefaultDpi);
        return;
    }
    Value_SetReal(result, wantX ? x : y);
}
KW_BUILTIN(F_DpiX) { KW_UNUSED; Dpi(result, true); }
KW_BUILTIN(F_DpiY) { KW_UNUSED; Dpi(result, false); }

// Fixes an explicit GUI size and undoes an earlier maximise: offsets return to centred and scales
// to 1. A negative size is stored as given, and GuiSize then treats it as not set.
KW_BUILTIN(F_SetGuiSize) {
    KW_UNUSED;
    g_Gui.width = Arg_GetInt32(args, 0);
    g_Gui.height = Arg_GetInt32(args, 1);
    g_Gui.maximise = false;
    g_Gui.xOffset = g_Gui.yOffset = kGuiCentred;
    g_Gui.xScale = g_Gui.yScale = 1.0f;
    Value_SetReal(result, 0.0);
    // Comes after all the g_Gui writes, so whatever reacts to the change finds the new size,
    // offsets and scales together.
    Gui_SettingsChanged();
}

// Sets every field to its default first, then overwrites only those for which an argument was
// passed. One argument therefore changes the horizontal scale alone and leaves the vertical scale
// at 1 and both offsets centred.
KW_BUILTIN(F_SetGuiMaximise) {
    KW_UNUSED;
    g_Gui.maximise = true;
    g_Gui.xOffset = g_Gui.yOffset = kGuiCentred;
    g_Gui.xScale = g_Gui.yScale = 1.0f;
    // The value -1 marks the size as not set, which makes GuiSize take it from the window while
    // maximise is on.
    g_Gui.width = g_Gui.height = -1;
    // The pair (-1, -1) asks for the defaults set above. Without this early return both values
    // would be stored as scales of -1. It applies only to exactly two arguments.
    if (argc == 2 && Arg_GetReal(args, 0) == -1.0 && Arg_GetReal(args, 1) == -1.0) return Gui_SettingsChanged();
    if (argc > 0) g_Gui.xScale = Arg_GetFloat(args, 0);
    if (argc > 1) g_Gui.yScale = Arg_GetFloat(args, 1);
    if (argc > 2) g_Gui.xOffset = Arg_GetFloat(args, 2);
    if (argc > 3) g_Gui.yOffset = Arg_GetFloat(args, 3);
    Gui_SettingsChanged();
}

// Works out one GUI dimension in three steps: the explicit size, a fallback when that is negative,
// then division by the scale. An explicit size of 0 is not negative, so it gets no fallback and
// gives 0.
int32_t GuiSize(bool width) {
    double size = width ? g_Gui.width : g_Gui.height;
    if (size < 0.0) {
        // The client area is used when the GUI is maximised or there is no application surface to
        // measure; otherwise the surface sets the size.
        if (g_Gui.maximise || g_AppSurface.id == kNoSurface) {
            size = width ? Window_GetClientWidth() : Window_GetClientHeight();
        } else {
            size = width ? g_AppSurface.width : g_AppSurface.height;
        }
    }
    float scale = width ? g_Gui.xScale : g_Gui.yScale;
    // Guards the division below, so a scale of 0 counts as 1.
    if (scale == 0.0f) scale = 1.0f;
    // The fraction is cut off: a size of 1281 with a scale of 2 gives 640.5 and so 640.
    return int32_t(trunc(size / double(scale)));
}
KW_BUILTIN(F_GuiWidth) { KW_UNUSED; Value_SetReal(result, GuiSize(true)); }
KW_BUILTIN(F_GuiHeight) { KW_UNUSED; Value_SetReal(result, GuiSize(false)); }

KW_BUILTIN(F_MouseRawX) { KW_UNUSED; Value_SetReal(result, Window_GetDeviceWindowX(Arg_GetInt32(args, 0))); }
KW_BUILTIN(F_MouseRawY) { KW_UNUSED; Value_SetReal(result, Window_GetDeviceWindowY(Arg_GetInt32(args, 0))); }

// Both coordinates are converted together, because the window-to-GUI mapping takes and gives a
// pair; wantX only picks which one is answered.
void MouseToGui(RValue* result, RValue* args, bool wantX) {
    int32_t device = Arg_GetInt32(args, 0);
    // Devices 0 to 9 are accepted. For any other number the function returns without writing
    // result, so it keeps what the caller put there.
    if (device < 0 || device >= 10) return;
    float gx = 0.0f, gy = 0.0f;
    Display_WindowToGui(float(Window_GetDeviceWindowX(device)), float(Window_GetDeviceWindowY(device)), &gx, &gy);
    // Rounds towards minus infinity, not towards zero: 12.7 gives 12, and -0.5, just outside the
    // GUI's edge, gives -1.
    Value_SetReal(result, floor(wantX ? gx : gy));
}
KW_BUILTIN(F_MouseXToGui) { KW_UNUSED; MouseToGui(result, args, true); }
KW_BUILTIN(F_MouseYToGui) { KW_UNUSED; MouseToGui(result, args, false); }

// ---- runner and OS queries ----

KW_BUILTIN(F_HasFocus) { KW_UNUSED; Value_SetReal(result, Window_HasFocus() ? 1.0 : 0.0); }
KW_BUILTIN(F_OsIsPaused) { KW_UNUSED; Value_SetReal(result, Os_IsPaused() ? 1.0 : 0.0); }
// A double holds whole microseconds exactly up to 2^53, roughly 285 years, so the conversion loses
// nothing in practice.
KW_BUILTIN(F_GetTimer) { KW_UNUSED; Value_SetReal(result, double(Timing_Time())); }
KW_BUILTIN(F_CodeIsCompiled) { KW_UNUSED; Value_SetReal(result, 1.0); }
// True selects release mode: the grid and vertex writers that skip their checks.
KW_BUILTIN(F_ReleaseMode) {
    KW_UNUSED;
    // Written as a negated less-than, so 0.5 already selects release mode while 0.49 does not. The
    // flag must be stored before the next line, which derives its argument from the new value.
    g_ReleaseMode = !(Arg_GetReal(args, 0) < 0.5);
    Run_SetReleaseMode(!g_ReleaseMode);
}
KW_BUILTIN(F_OsGetConfig) {
    KW_UNUSED;
    // A null name and an empty one are treated alike, so scripts get "Default" instead of an empty
    // string.
    const char* name = g_GameHeader.configName;
    Value_AssignString(result, name != nullptr && name[0] != '\0' ? name : "Default");
}
// The returned string is a temporary that dies at the end of this statement, so its character
// pointer is good only during the call. Don't move it into a variable of its own. The same holds
// for the region below.
KW_BUILTIN(F_OsGetLanguage) { KW_UNUSED; Value_AssignString(result, os::Os_GetLanguage().c_str()); }
KW_BUILTIN(F_OsGetRegion) { KW_UNUSED; Value_AssignString(result, os::Os_GetRegion().c_str()); }

// ---- URLs ----

// A file name resolved into the save area when it is there, else into the
// game's folder when it is there; *found is false when it is in neither.
std::string FoundFile(const char* name, bool* found) {
    *found = true;
    if (File_ExistsInSave(name)) return Path_ResolveSave(name);
    if (File_Exists(name)) return Path_ResolveBundle(name);
    *found = false;
    // The empty path carries no meaning by itself; callers decide by the found flag.
    return std::string();
}

// Starts the browser on the URL: 0 when it started, 1 when it could not be
// started, which the debug console is told.
double OpenUrl(const std::string& url) {
    const int failed = os::Os_OpenUrl(url);
    if (failed != 0) Console_Printf("OpenURL: ShellExecute failed.");
    return failed;
}

void UrlOpen(RValue* result, int argc, RValue* args, const char* name) {
    if (g_CommandLine.wallpaper) Error_ReportRuntime("Error :: %s invalid in a Live Wallpaper\n", name);
    // Set before the checks so that the early returns below leave a number in result. Only an
    // attempt to start the browser replaces it.
    Value_SetReal(result, 0.0);
    if (argc != 1) {
        Error_ReportRuntime("Illegal argument count");
        return;
    }
    if (!IsString(&args[0])) {
        Error_ReportRuntime("Illegal argument type");
        return;
    }
    std::string text = Arg_GetString(args, 0);
    size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 1) {
        bool found = false;
        const std::string path = FoundFile(text.c_str(), &found);
        if (!found) {
            Error_ReportRuntime(
                "Protocol missing from URL. Should start with http, https, mailto etc or reference a saved or "
                "included file.");
            return;
        }
        if (!path.empty() && path.size() < kUrlFileMax) {
            // An absolute path already brings its own slash: "file:/" + "/x"
            // would name a host.
            std::string url = path[0] == '/' ? "file:" + path : "file:/" + path;
            Value_SetReal(result, OpenUrl(url));
            return;
        }
    } else if (strncasecmp(text.c_str(), "file:/", 6) == 0 || strncasecmp(text.c_str(), "javascript:", 11) == 0) {
        // The prefix comparison ignores case, so "JavaScript:" ends here just as "javascript:"
        // does, with result still 0. Other schemes such as "mailto:" go on to the browser
        // unchanged.
        Error_ReportRuntime("Requested URI protocol is not supported.");
        return;
    }
    Value_SetReal(result, OpenUrl(text));
}

KW_BUILTIN(F_UrlOpen) { KW_UNUSED; UrlOpen(result, argc, args, "url_open"); }
KW_BUILTIN(F_UrlOpenExt) {
    KW_UNUSED;
    if (g_CommandLine.wallpaper) Error_ReportRuntime("Error :: %s invalid in a Live Wallpaper\n", "url_open_ext");
    // UrlOpen insists on exactly one argument, so the extra ones are hidden by passing 1. A call
    // without arguments passes 0 and still gets the argument count error.
    UrlOpen(result, argc > 0 ? 1 : 0, args, "url_open");
}
KW_BUILTIN(F_UrlOpenFull) {
    KW_UNUSED;
    if (g_CommandLine.wallpaper) Error_ReportRuntime("Error :: %s invalid in a Live Wallpaper\n", "url_open_full");
    UrlOpen(result, argc > 0 ? 1 : 0, args, "url_open");
}
KW_BUILTIN(F_UrlGetDomain) { KW_UNUSED; Value_AssignString(result, "localhost"); }
KW_BUILTIN(F_ShopLeaveRating) {
    KW_UNUSED;
    // Bounded by argc as well as by 4, so arguments that were not passed are never read. The
    // strings are fetched and dropped.
    for (int i = 0; i < argc && i < 4; ++i) Arg_GetString(args, i);
}

// ---- OS information and services ----

// A new map of the adapter's and the machine's information.
KW_BUILTIN(F_OsGetInfo) { KW_UNUSED; OsInfo_Get(result); }

KW_BUILTIN(F_OsIsNetworkConnected) {
    KW_UNUSED;
    // A missing argument counts as 1. The value is only checked against the range 0 to 3; it is
    // not handed to the query below and does not change its answer.
    int32_t attempt = argc > 0 ? Arg_GetInt32(args, 0) : 1;
    if (attempt < 0 || attempt > 3) {
        Error_ReportRuntime("os_is_network_connected called with unsupported attempt_connection parameter (%d)\n",
                            attempt);
        Value_SetBool(result, 0);
        return;
    }
    Value_SetBool(result, os::Os_IsNetworkConnected() ? 1 : 0);
}
KW_BUILTIN(F_OsPowersave) { KW_UNUSED; if (argc > 0) Arg_GetBool(args, 0); }
KW_BUILTIN(F_OsSetOrientationLock) {
    KW_UNUSED;
    for (int i = 0; i < argc && i < 2; ++i) Arg_GetBool(args, i);
    Value_SetReal(result, 0.0);
}
KW_BUILTIN(F_AnalyticsEvent) { KW_UNUSED; if (argc > 0) Arg_GetString(args, 0); }
KW_BUILTIN(F_AnalyticsEventExt) {
    KW_UNUSED;
    if (argc > 0) Arg_GetString(args, 0);
    // Arguments after the event name come in pairs. With argc 5 there are two, at indexes 1 and 2,
    // then 3 and 4. With argc 4 the division gives one pair and the last argument is not looked
    // at. With argc 0, -1 / 2 truncates to 0 and the loop does not run.
    for (int pair = 0; pair < (argc - 1) / 2; ++pair) {
        const RValue* key = &args[1 + 2 * pair];
        const RValue* value = &args[2 + 2 * pair];
        if (!IsString(key) || Value_Kind(value) != VALUE_REAL) {
            // Checking stops at the first malformed pair, so one call reports at most one error.
            Error_ReportRuntime("malformed analytics parameter must be string, number pair");
            return;
        }
    }
}

// ---- cloud saving: the service does nothing on this build ----

// The cloud service makes no request here: each call answers the id the next
// asynchronous request of any kind will receive, as the service would.
double AsyncRequestCounter() { return double(RequestIdCounter); }

KW_BUILTIN(F_CloudFileSave) {
    KW_UNUSED;
    // Every failure below returns with this 0 in place; only a file that could be opened replaces
    // it with a request id.
    Value_SetReal(result, 0.0);
    if (argc != 2) {
        Error_ReportRuntime("Illegal argument count");
        return;
    }
    if (!IsString(&args[0]) && !IsString(&args[1])) {
        Error_ReportRuntime("Illegal argument type");
        return;
    }
    const char* name = Arg_GetString(args, 0);
    bool found = false;
    const std::string path = FoundFile(name, &found);
    if (!found) {
        // Names the file as the script gave it, since no path was resolved. The later message with
        // the same wording prints the resolved path, which tells the two failures apart.
        Console_Printf("ERROR!!! :: Failed to open file: %s\n", name);
        return;
    }
    // The service of this build takes no data, so the file is only opened to
    // see that it can be read.
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr) {
        Console_Printf("ERROR!!! :: Failed to open file: %s\n", path.c_str());
        return;
    }
    fclose(file);
    Value_SetReal(result, AsyncRequestCounter());
}
KW_BUILTIN(F_CloudStringSave) {
    KW_UNUSED;
    Value_SetReal(result, 0.0);
    if (argc != 2) {
        Error_ReportRuntime("Illegal argument count");
        return;
    }
    if (!IsString(&args[0]) && !IsString(&args[1])) {
        Error_ReportRuntime("Illegal argument type");
        return;
    }
    // The counter is read, not advanced, so two calls with no real request between them answer the
    // same id.
    Value_SetReal(result, AsyncRequestCounter());
}
KW_BUILTIN(F_CloudSynchronise) { KW_UNUSED; Value_SetReal(result, AsyncRequestCounter()); }

// ---- OS read-only variables ----

bool GetOsType(ZBObjectBase*, int32_t, RValue* out) { Value_SetReal(out, 0.0); return true; }
bool GetMinusOne(ZBObjectBase*, int32_t, RValue* out) { Value_SetReal(out, -1.0); return true; }
bool GetOsVersion(ZBObjectBase*, int32_t, RValue* out) { Value_SetReal(out, os::Os_GetVersion()); return true; }
// The browser size is answered with the display size. The size call fills both dimensions at once,
// so this getter and the next each ask for the pair and use one half.
bool GetBrowserWidth(ZBObjectBase*, int32_t, RValue* out) {
    int32_t w = 0, h = 0;
    Display_GetSize(&w, &h);
    Value_SetReal(out, w);
    return true;
}
bool GetBrowserHeight(ZBObjectBase*, int32_t, RValue* out) {
    int32_t w = 0, h = 0;
    Display_GetSize(&w, &h);
    Value_SetReal(out, h);
    return true;
}

// These variables have a getter only, so null is passed in the place after it.
void RegisterVariable(const char* name, BuiltinVarRoutine getter) { BuiltinVar_Provide(name, getter, nullptr); }

}  // namespace

void Misc_RegisterBuiltins() {
    // Each row holds the script name, the function and an argument count. Several names may share
    // one function, as the two spellings of maximise do. The count is -1 for analytics_event_ext,
    // whose function works out its pairs from argc.
    static const BuiltinRowSpec kRows[] = {
        {"application_surface_enable", F_AppSurfaceEnable, 1},
        {"application_surface_is_enabled", F_AppSurfaceIsEnabled, 0},
        {"application_surface_draw_enable", F_AppSurfaceDrawEnable, 1},
        {"application_get_position", F_AppGetPosition, 0},
        {"display_get_dpi_x", F_DpiX, 0},
        {"display_get_dpi_y", F_DpiY, 0},
        {"display_set_gui_size", F_SetGuiSize, 2},
        {"display_get_gui_width", F_GuiWidth, 0},
        {"display_get_gui_height", F_GuiHeight, 0},
        {"display_set_gui_maximise", F_SetGuiMaximise, 2},
        {"display_set_gui_maximize", F_SetGuiMaximise, 2},
        {"device_mouse_raw_x", F_MouseRawX, 1},
        {"device_mouse_raw_y", F_MouseRawY, 1},
        {"device_mouse_x_to_gui", F_MouseXToGui, 1},
        {"device_mouse_y_to_gui", F_MouseYToGui, 1},
        {"device_get_tilt_x", Misc_StubZero, 0},
        {"device_get_tilt_y", Misc_StubZero, 0},
        {"device_get_tilt_z", Misc_StubZero, 0},
        {"device_is_keypad_open", Misc_StubZero, 0},
        {"Zumbel_IsKeypadOpen", Misc_StubZero, 0},
        {"window_has_focus", F_HasFocus, 0},
        {"os_is_paused", F_OsIsPaused, 0},
        {"get_timer", F_GetTimer, 0},
        {"code_is_compiled", F_CodeIsCompiled, 0},
        {"kwl_release_mode", F_ReleaseMode, 1},
        {"os_get_config", F_OsGetConfig, 0},
        {"os_get_language", F_OsGetLanguage, 0},
        {"os_get_region", F_OsGetRegion, 0},
        {"url_open", F_UrlOpen, 1},
        {"url_open_ext", F_UrlOpenExt, 2},
        {"url_open_full", F_UrlOpenFull, 3},
        {"url_get_domain", F_UrlGetDomain, 1},
        {"shop_leave_rating", F_ShopLeaveRating, 4},
        {"os_get_info", F_OsGetInfo, 0},
        {"os_is_network_connected", F_OsIsNetworkConnected, 0},
        {"os_powersave_enable", F_OsPowersave, 1},
        {"os_lock_orientation", Misc_StubZero, 1},
        {"os_set_orientation_lock", F_OsSetOrientationLock, 2},
        {"os_request_permission", Misc_StubZero, 1},
        {"os_check_permission", Misc_StubZero, 1},
        {"cloud_file_save", F_CloudFileSave, 2},
        {"cloud_string_save", F_CloudStringSave, 2},
        {"cloud_synchronise", F_CloudSynchronise, 0},
        {"analytics_event", F_AnalyticsEvent, 1},
        {"analytics_event_ext", F_AnalyticsEventExt, -1},
        {"extension_stubfunc_string", F_StubString, 0},
    };
    Builtin_RegisterRows(kRows);
    Input_RegisterRunnerBuiltins();
    Video_RegisterBuiltins();
    // One count serves all four stub lists. Each MiscStubs call overwrites it, so a list must be
    // registered completely before the next one is fetched.
    int count = 0;
    const StubRow* rows = MiscStubs_MinusOne(&count);
    for (int i = 0; i < count; ++i) Builtin_Register(rows[i].name, F_StubMinusOne, rows[i].argumentCount);
    rows = MiscStubs_Zero(&count);
    for (int i = 0; i < count; ++i) Builtin_Register(rows[i].name, Misc_StubZero, rows[i].argumentCount);
    rows = MiscStubs_Win8(&count);
    for (int i = 0; i < count; ++i) Builtin_Register(rows[i].name, F_StubWin8, rows[i].argumentCount);
    rows = MiscStubs_UwpStore(&count);
    for (int i = 0; i < count; ++i) Builtin_Register(rows[i].name, F_StubUwp, rows[i].argumentCount);

    RegisterVariable("os_type", GetOsType);
    RegisterVariable("os_device", GetMinusOne);
    RegisterVariable("os_version", GetOsVersion);
    RegisterVariable("os_browser", GetMinusOne);
    RegisterVariable("browser_width", GetBrowserWidth);
    RegisterVariable("browser_height", GetBrowserHeight);
}
