/*
 * Supplies the getters and setters behind built-in variables such as room, the view_ family,
 * lives, health and the clock fields. RunVariables_Provide hands them over by name; from then on a
 * getter fills the value it is given and a setter reads the assigned one, the index mattering to
 * the view routines alone. Setters turn numbers into stored values through NumberOf, WholeOf and
 * TruthOf, so rounding is the same across them. Lives and health are stored here, the rest comes
 * from the running room, the package header and other subsystems. The two reset functions write
 * lives and health directly, past the setters that can start events.
 */
#include "runner/run/Run_Variables.h"

#include <math.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <limits.h>
#include <string>

#include "runner/code/Code_Error.h"
#include "runner/code/Code_Main.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Text.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/debug/DebugOverlay.h"
#include "runner/function/Function_Date.h"
#include "runner/input/IO_Main.h"
#include "runner/io/SaveArea.h"
#include "runner/object/Event_Dispatch.h"
#include "runner/object/Instance_Create.h"
#include "runner/object/Object_Class.h"
#include "runner/room/Room.h"
#include "runner/room/Room_Draw.h"
#include "runner/run/DataPackage.h"
#include "runner/run/MainLoop.h"
#include "runner/run/Window.h"

namespace {

// The type put on the references that view_surface_id and application_surface give out.
constexpr uint32_t kSurfaceRefType = 0x8000004;
// Bounds the index in ViewAt, so a room's views array must hold at least this many entries.
constexpr int32_t kViewCount = 8;
constexpr int32_t kPointerDevice = 0;
// The other events run when the counters run out.
constexpr int32_t kEventNoMoreLives = 6;
constexpr int32_t kEventNoMoreHealth = 9;
// The start values of lives and health.
constexpr int32_t kStartLives = -1;
// Health is kept as a double, so fractions survive between assignments; lives are whole numbers.
constexpr double kStartHealth = 100;

const char kDefaultGameName[] = "Made with Kilnworks";

// The number a setter takes: a number value's double, else the conversion.
double NumberOf(const RValue* v) { return Value_Kind(v) == VALUE_REAL ? v->real : Value_ToReal(v); }
// The nearest whole number, ties to even.
int32_t WholeOf(const RValue* v) { return Real_TruncateInt32(nearbyint(NumberOf(v))); }
// Rounding comes first, with ties to even: 0.5 becomes 0 and is false, 0.6 becomes 1 and is true.
// Negative numbers are false.
bool TruthOf(const RValue* v) { return nearbyint(NumberOf(v)) > 0.5; }

// Returns true so that a getter can store its number and report success in one expression.
bool Answer(RValue* out, double d) {
    Value_InitReal(out, d);
    return true;
}

bool AnswerText(RValue* out, const std::string& text) {
    Value_InitString(out, text.c_str());
    return true;
}

// A folder with a final separator: a backslash is added when the text ends
// with neither separator.
std::string WithSeparator(std::string folder) {
    // The empty test must come first, as back() needs at least one character. An empty folder
    // turns into a lone backslash.
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += '\\';
    return folder;
}

// ---- the package header ----

bool GetDebugMode(ZBObjectBase*, int32_t, RValue* out) { return Answer(out, (g_GameHeader.debugDisabled & 1) ? 0 : 1); }
bool GetGameId(ZBObjectBase*, int32_t, RValue* out) { return Answer(out, g_GameHeader.gameId); }
// Until a package header is present the default name stands in, so the header's text pointers are
// not read before then.
bool GetGameDisplayName(ZBObjectBase*, int32_t, RValue* out) {
    Value_InitString(out, g_GameHeader.present ? g_GameHeader.displayName : kDefaultGameName);
    return true;
}
bool GetGameProjectName(ZBObjectBase*, int32_t, RValue* out) {
    Value_InitString(out, g_GameHeader.present ? g_GameHeader.projectName : kDefaultGameName);
    return true;
}

// ---- folders ----

bool GetGameSaveId(ZBObjectBase*, int32_t, RValue* out) { return AnswerText(out, WithSeparator(Save_GetPrePend())); }

bool GetProgramDirectory(ZBObjectBase*, int32_t, RValue* out) {
    char path[PATH_MAX];
    // readlink writes no terminating zero, so the text is built from the returned length. A result
    // of 0 or less leaves the folder empty.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string folder;
    if (n > 0) {
        folder.assign(path, static_cast<size_t>(n));
        // Cuts after the last slash and keeps the slash: "/opt/game/runner" becomes "/opt/game/".
        // Without a slash, rfind gives npos, adding 1 wraps to 0 and the whole text goes.
        folder.erase(folder.rfind('/') + 1);
    }
    // A folder that was found already ends in a slash and passes through unchanged; a failed
    // lookup answers a lone backslash.
    return AnswerText(out, WithSeparator(folder));
}

// ---- rooms ----

bool GetRoom(ZBObjectBase*, int32_t, RValue* out) {
    // Answers with the index Room_Current, not through the CurrentRoom pointer, so no check for a
    // missing room is needed here.
    Value_InitRefTyped(out, REF_ROOM, Room_Current);
    return true;
}
bool SetRoom(ZBObjectBase*, int32_t, RValue* value) {
    // The number is rounded with ties to even before it names a room: 2.5 asks for room 2 and 3.5
    // for room 4.
    Room_Goto(WholeOf(value));
    return true;
}
bool GetRoomFirst(ZBObjectBase*, int32_t, RValue* out) {
    Value_InitRefTyped(out, REF_ROOM, Room_GetFirst());
    return true;
}
bool GetRoomLast(ZBObjectBase*, int32_t, RValue* out) {
    Value_InitRefTyped(out, REF_ROOM, Room_GetLast());
    return true;
}

bool GetRoomWidth(ZBObjectBase*, int32_t, RValue* out) { return Answer(out, CurrentRoom ? CurrentRoom->width : -1); }
bool SetRoomWidth(ZBObjectBase*, int32_t, RValue* value) {
    // Without a running room the assignment is dropped, yet the setter still reports success; the
    // other room setters that write to CurrentRoom do the same.
    if (CurrentRoom != nullptr) CurrentRoom->width = WholeOf(value);
    return true;
}
bool GetRoomHeight(ZBObjectBase*, int32_t, RValue* out) { return Answer(out, CurrentRoom ? CurrentRoom->height : -1); }
bool SetRoomHeight(ZBObjectBase*, int32_t, RValue* value) {
    if (CurrentRoom != nullptr) CurrentRoom->height = WholeOf(value);
    return true;
}

bool GetRoomCaption(ZBObjectBase*, int32_t, RValue* out) {
    Value_InitString(out, CurrentRoom != nullptr && CurrentRoom->caption != nullptr ? CurrentRoom->caption : "");
    return true;
}
// A string's text is copied; any other kind clears the caption.
bool SetRoomCaption(ZBObjectBase*, int32_t, RValue* value) {
    if (CurrentRoom == nullptr) return true;
    // The room owns its caption text, so the old one is freed before it is replaced. Clearing the
    // pointer right after keeps a value that is not a string from leaving it aimed at freed
    // memory.
    Memory_Free(CurrentRoom->caption, 0);
    CurrentRoom->caption = nullptr;
    if (Value_Kind(value) == VALUE_STRING && value->str != nullptr) {
        // The room gets a copy of its own, because the next assignment frees whatever the caption
        // points to.
        CurrentRoom->caption = String_Duplicate(RefString_GetText(value->str));
    }
    return true;
}

bool GetRoomSpeed(ZBObjectBase*, int32_t, RValue* out) { return Answer(out, GameSpeed_GetFPS(&g_GameSpeed)); }
// The value rounded to a whole number must be above 0; the rate set is the
// value itself (60.3 stays 60.3).
bool SetRoomSpeed(ZBObjectBase*, int32_t, RValue* value) {
    // The test uses the rounded number: 0.5 rounds to 0 and is refused, while 0.6 rounds to 1 and
    // is accepted, then set as 0.6.
    if (WholeOf(value) <= 0) {
        Error_ReportRuntime("Trying to set the room speed to a value <= 0.");
        // The one setter here that returns false; the speed in force stays as it was.
        return false;
    }
    GameSpeed_SetFPS(&g_GameSpeed, NumberOf(value));
    return true;
}

bool GetRoomPersistent(ZBObjectBase*, int32_t, RValue* out) {
    return Answer(out, CurrentRoom ? (CurrentRoom->persistent ? 1 : 0) : -1);
}
bool SetRoomPersistent(ZBObjectBase*, int32_t, RValue* value) {
    if (CurrentRoom != nullptr) CurrentRoom->persistent = TruthOf(value);
    return true;
}
bool GetViewEnabled(ZBObjectBase*, int32_t, RValue* out) {
    return Answer(out, CurrentRoom ? (CurrentRoom->viewsEnabled ? 1 : 0) : -1);
}
bool SetViewEnabled(ZBObjectBase*, int32_t, RValue* value) {
    if (CurrentRoom != nullptr) CurrentRoom->viewsEnabled = TruthOf(value);
    return true;
}
bool GetViewCurrent(ZBObjectBase*, int32_t, RValue* out) {
    return Answer(out, CurrentRoom ? g_RoomDraw.currentView : -1);
}

// ---- the views: index outside 0..7 reads and writes view 0 ----

CRoomView* ViewAt(int32_t index) {
    // On null the getters answer -1 (the camera 0) and the setters drop the value.
    if (CurrentRoom == nullptr) return nullptr;
    // Callers test this result too, so an empty entry is treated like a missing room.
    return CurrentRoom->views[index >= 0 && index < kViewCount ? index : 0];
}

// The field is a template argument, so each view variable gets a plain function of its own with
// the signature BuiltinVar_Provide takes, and no lookup at run time.
template <float CRoomView::*Field>
bool GetViewFloat(ZBObjectBase*, int32_t index, RValue* out) {
    CRoomView* view = ViewAt(index);
    return Answer(out, view ? view->*Field : -1);
}
template <float CRoomView::*Field>
bool SetViewFloat(ZBObjectBase*, int32_t index, RValue* value) {
    // The double is narrowed to float, so a value such as 0.1 reads back slightly changed.
    if (CRoomView* view = ViewAt(index)) view->*Field = static_cast<float>(NumberOf(value));
    return true;
}
template <int32_t CRoomView::*Field>
bool GetViewInt(ZBObjectBase*, int32_t index, RValue* out) {
    CRoomView* view = ViewAt(index);
    return Answer(out, view ? view->*Field : -1);
}
template <int32_t CRoomView::*Field>
bool SetViewInt(ZBObjectBase*, int32_t index, RValue* value) {
    // Whole-number fields round with ties to even: 10.5 is stored as 10 and 11.5 as 12.
    if (CRoomView* view = ViewAt(index)) view->*Field = WholeOf(value);
    return true;
}

bool GetViewVisible(ZBObjectBase*, int32_t index, RValue* out) {
    CRoomView* view = ViewAt(index);
    return Answer(out, view ? (view->visible ? 1 : 0) : -1);
}
bool SetViewVisible(ZBObjectBase*, int32_t index, RValue* value) {
    if (CRoomView* view = ViewAt(index)) view->visible = TruthOf(value);
    return true;
}
bool GetViewSurface(ZBObjectBase*, int32_t index, RValue* out) {
    CRoomView* view = ViewAt(index);
    // With no view the answer is the plain number -1, not a surface reference.
    if (view == nullptr) return Answer(out, -1);
    Value_InitRefTyped(out, kSurfaceRefType, view->surfaceId);
    return true;
}
bool SetViewSurface(ZBObjectBase*, int32_t index, RValue* value) {
    // The value is read as a surface reference: a reference of another type
    // (or undefined, or a struct) is reported, a number is taken as an id.
    if (CRoomView* view = ViewAt(index)) view->surfaceId = static_cast<int32_t>(Arg_GetRefIndex(value, 0, REF_SURFACE, false));
    return true;
}
// Without a room the camera reads 0.
bool GetViewCamera(ZBObjectBase*, int32_t index, RValue* out) {
    // Has its own getter for the sake of that 0, as GetViewInt would answer -1. Writing needs no
    // special case and goes through SetViewInt.
    CRoomView* view = ViewAt(index);
    return Answer(out, view ? view->cameraId : 0);
}

// ---- the pointer ----

bool GetMouseX(ZBObjectBase*, int32_t, RValue* out) { return Answer(out, trunc(Input_GetDeviceRoomX(kPointerDevice))); }
// trunc cuts toward zero, so left of or above the room's origin -3.7 reads as -3, not -4.
bool GetMouseY(ZBObjectBase*, int32_t, RValue* out) { return Answer(out, trunc(Input_GetDeviceRoomY(kPointerDevice))); }

// ---- lives and health ----

int32_t g_lives = kStartLives;
// These two belong to the run, not to a room: a room change here does not touch them, and they go
// back to their start values through the reset functions below.
double g_health = kStartHealth;

bool GetLives(ZBObjectBase*, int32_t, RValue* out) { return Answer(out, g_lives); }
// Running out (from above 0 to below 1) runs the no-more-lives event once.
bool SetLives(ZBObjectBase*, int32_t, RValue* value) {
    // The old value is needed to see the crossing: 1 to 0 runs the event, but 0 to -1 does not,
    // nor does 0 assigned over the start value -1.
    const int32_t before = g_lives;
    g_lives = WholeOf(value);
    // The new value is stored before the event runs, so the event's code reads it, and setting
    // lives lower still from there does not start the event again.
    if (before > 0 && g_lives < 1) Event_PerformAll(EVENT_OTHER, kEventNoMoreLives);
    return true;
}
bool GetHealth(ZBObjectBase*, int32_t, RValue* out) { return Answer(out, g_health); }
bool SetHealth(ZBObjectBase*, int32_t, RValue* value) {
    const double before = g_health;
    g_health = NumberOf(value);
    // Health is compared unrounded, unlike lives: going from 10 to 0.4 runs nothing, going on from
    // 0.4 to 0 runs the event.
    if (before > 0 && g_health <= 0) Event_PerformAll(EVENT_OTHER, kEventNoMoreHealth);
    return true;
}

// ---- frame counters and clocks ----

bool GetFps(ZBObjectBase*, int32_t, RValue* out) { return Answer(out, g_FramesLastSecond); }
bool GetFpsReal(ZBObjectBase*, int32_t, RValue* out) { return Answer(out, RunVariables_FpsReal()); }

// Calendar fields of the current time under the date time-zone setting.
template <int Field>
bool GetCurrentField(ZBObjectBase*, int32_t, RValue* out) {
    const struct tm now = Date_Now();
    // The order of this array is what the Field numbers 0 to 6 in RunVariables_Provide refer to,
    // so the two must change together. struct tm counts years from 1900 and months from 0: 124 and
    // 0 become 2024 and 1. The weekday stays as it is, with 0 for Sunday.
    const int values[] = {now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_wday,
                          now.tm_hour,        now.tm_min,     now.tm_sec};
    return Answer(out, values[Field]);
}

bool GetApplicationSurface(ZBObjectBase*, int32_t, RValue* out) {
    Value_InitRefTyped(out, kSurfaceRefType, g_AppSurface.id);
    return true;
}

}  // namespace

void RunVariables_ResetCaptionValues() {
    // Straight into the stores: a game being prepared runs no
    // no-more-lives event.
    g_lives = kStartLives;
    // The score has no store in this code, so it is reached by name through the variable table; a
    // negative id means the name is not there and the step is skipped.
    const int32_t score = Variable_FindIdByName("score");
    if (score >= 0) {
        RValue zero;
        Value_InitReal(&zero, 0.0);
        BuiltinVar_Set(nullptr, score, 0, &zero);
    }
}

void RunVariables_ResetLegacyValues() {
    // Straight into the stores: nothing of a game runs yet.
    g_health = kStartHealth;
    // Runs before the assigned mark is cleared below, so the mark ends false whatever these writes
    // do to it.
    for (const char* flag : {"show_score", "show_lives", "show_health"}) {
        const int32_t id = Variable_FindIdByName(flag);
        // A flag that the table lacks is passed over, and the remaining ones are still reset.
        if (id < 0) continue;
        RValue off;
        Value_InitReal(&off, 0.0);
        BuiltinVar_Set(nullptr, id, 0, &off);
    }
    // A show_score of the last game no longer counts as set by its code.
    BuiltinVar_SetShowScoreAssigned(false);
}

// Ties each name to its getter and setter. A null setter marks a variable for which no write
// routine is supplied, such as room_first or fps.
void RunVariables_Provide() {
    BuiltinVar_Provide("debug_mode", GetDebugMode, nullptr);
    BuiltinVar_Provide("room", GetRoom, SetRoom);
    BuiltinVar_Provide("room_first", GetRoomFirst, nullptr);
    BuiltinVar_Provide("room_last", GetRoomLast, nullptr);
    BuiltinVar_Provide("lives", GetLives, SetLives);
    BuiltinVar_Provide("health", GetHealth, SetHealth);
    BuiltinVar_Provide("game_id", GetGameId, nullptr);
    BuiltinVar_Provide("game_display_name", GetGameDisplayName, nullptr);
    BuiltinVar_Provide("game_project_name", GetGameProjectName, nullptr);
    BuiltinVar_Provide("game_save_id", GetGameSaveId, nullptr);
    BuiltinVar_Provide("program_directory", GetProgramDirectory, nullptr);
    BuiltinVar_Provide("room_width", GetRoomWidth, SetRoomWidth);
    BuiltinVar_Provide("room_height", GetRoomHeight, SetRoomHeight);
    BuiltinVar_Provide("room_caption", GetRoomCaption, SetRoomCaption);
    BuiltinVar_Provide("room_speed", GetRoomSpeed, SetRoomSpeed);
    BuiltinVar_Provide("room_persistent", GetRoomPersistent, SetRoomPersistent);
    BuiltinVar_Provide("view_enabled", GetViewEnabled, SetViewEnabled);
    BuiltinVar_Provide("view_current", GetViewCurrent, nullptr);
    BuiltinVar_Provide("view_visible", GetViewVisible, SetViewVisible);
    BuiltinVar_Provide("view_xview", GetViewFloat<&CRoomView::xview>, SetViewFloat<&CRoomView::xview>);
    BuiltinVar_Provide("view_yview", GetViewFloat<&CRoomView::yview>, SetViewFloat<&CRoomView::yview>);
    BuiltinVar_Provide("view_wview", GetViewFloat<&CRoomView::wview>, SetViewFloat<&CRoomView::wview>);
    BuiltinVar_Provide("view_hview", GetViewFloat<&CRoomView::hview>, SetViewFloat<&CRoomView::hview>);
    BuiltinVar_Provide("view_xport", GetViewInt<&CRoomView::xport>, SetViewInt<&CRoomView::xport>);
    BuiltinVar_Provide("view_yport", GetViewInt<&CRoomView::yport>, SetViewInt<&CRoomView::yport>);
    BuiltinVar_Provide("view_wport", GetViewInt<&CRoomView::wport>, SetViewInt<&CRoomView::wport>);
    BuiltinVar_Provide("view_hport", GetViewInt<&CRoomView::hport>, SetViewInt<&CRoomView::hport>);
    BuiltinVar_Provide("view_angle", GetViewFloat<&CRoomView::angle>, SetViewFloat<&CRoomView::angle>);
    BuiltinVar_Provide("view_hborder", GetViewInt<&CRoomView::hborder>, SetViewInt<&CRoomView::hborder>);
    BuiltinVar_Provide("view_vborder", GetViewInt<&CRoomView::vborder>, SetViewInt<&CRoomView::vborder>);
    BuiltinVar_Provide("view_hspeed", GetViewInt<&CRoomView::hspeed>, SetViewInt<&CRoomView::hspeed>);
    BuiltinVar_Provide("view_vspeed", GetViewInt<&CRoomView::vspeed>, SetViewInt<&CRoomView::vspeed>);
    BuiltinVar_Provide("view_object", GetViewInt<&CRoomView::object>, SetViewInt<&CRoomView::object>);
    BuiltinVar_Provide("view_surface_id", GetViewSurface, SetViewSurface);
    BuiltinVar_Provide("view_camera", GetViewCamera, SetViewInt<&CRoomView::cameraId>);
    BuiltinVar_Provide("mouse_x", GetMouseX, nullptr);
    BuiltinVar_Provide("mouse_y", GetMouseY, nullptr);
    BuiltinVar_Provide("fps", GetFps, nullptr);
    BuiltinVar_Provide("fps_real", GetFpsReal, nullptr);
    // The template number picks the place in GetCurrentField's array: 0 is the year, 3 the
    // weekday, 6 the second.
    BuiltinVar_Provide("current_year", GetCurrentField<0>, nullptr);
    BuiltinVar_Provide("current_month", GetCurrentField<1>, nullptr);
    BuiltinVar_Provide("current_day", GetCurrentField<2>, nullptr);
    BuiltinVar_Provide("current_weekday", GetCurrentField<3>, nullptr);
    BuiltinVar_Provide("current_hour", GetCurrentField<4>, nullptr);
    BuiltinVar_Provide("current_minute", GetCurrentField<5>, nullptr);
    BuiltinVar_Provide("current_second", GetCurrentField<6>, nullptr);
    BuiltinVar_Provide("application_surface", GetApplicationSurface, nullptr);
}

double RunVariables_FpsReal() {
    // Once frames are drawn, the debug overlay measures each frame's drawing.
    if (DebugOverlay_RenderedFrameCount() > 0) return double(DebugOverlay_FpsReal());
    // Fallback while the overlay has counted no frame: the rate comes from the last frame
    // duration, read once so that the test and the division use the same number.
    const int64_t duration = g_GameSpeed.lastDuration.load();
    // The duration counts in microseconds: 4000 gives 250 frames per second. A duration of 0
    // answers 0 instead of dividing by it.
    return duration > 0 ? 1000000.0 / static_cast<double>(duration) : 0.0;
}
