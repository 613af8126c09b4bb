/*
 * Keeps the table of built-in variables and routes each read or write to the getter or setter of
 * its row. BuiltinVar_InitTable fills the table in a fixed order, and a row's index is the
 * variable's id, which Variable_FindIdByName looks up from the name. BuiltinVar_Get and
 * BuiltinVar_Set then work by id alone, so they take ids that belong to the current table. Higher
 * layers hand in routines through BuiltinVar_Provide, before or after the table is built; they are
 * remembered apart from the table and survive a rebuild. Simple values such as the score, captions
 * and flags are held here as globals and are not reset when the table is rebuilt.
 */
#include "runner/code/Variable_BuiltIn.h"

#include <math.h>
#include <string.h>

#include <initializer_list>

#include "runner/base/Console.h"
#include "runner/base/HashMap.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/Timing.h"
#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Instances.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Text.h"
#include "runner/code/Code_Value.h"

// Indexed by variable id. Rows from 0 to g_BuiltinVarCount - 1 are in use, and each owns its
// duplicated name.
BuiltinVarEntry g_BuiltinVars[kBuiltinVarMaxRows];
int32_t g_BuiltinVarCount = 0;
// Ids below this mark are per-instance rows, ids from it up to the count are global ones.
// BuiltinVar_Provide patches only the global range.
int32_t g_BuiltinVarInstanceMark = 0;

// ---- the table ----

namespace {

// Maps a name to its row index. Null until the first clear or registration creates it, so lookups
// have to test it.
VarNameMap* g_builtinNames = nullptr;
constexpr int32_t kNameMapFirstCapacity = 8;

const char kIllegalArgumentText[] = "illegal access of argument, argument is not provided to script";

// The number a setter takes: a number value's double, else the conversion.
double NumberOf(const RValue* v) { return Value_Kind(v) == VALUE_REAL ? v->real : Value_ToReal(v); }

// The nearest whole number, ties to even (the default rounding mode).
int32_t WholeOf(const RValue* v) { return Real_TruncateInt32(nearbyint(NumberOf(v))); }

// The truth of show_* and similar flags: the nearest whole number above 0.5.
bool RoundedTruthOf(const RValue* v) { return nearbyint(NumberOf(v)) > 0.5; }

// Ends a numeric getter in one statement: true tells the caller that the read succeeded.
bool Answer(RValue* out, double d) {
    Value_InitReal(out, d);
    return true;
}

// ---- the running routine's arguments ----

RValue* ArgumentSlot(int32_t i) {
    // The bound is g_ArgumentCount, the size of the frame, while argument_count reports
    // g_ArgumentGiven; the two are separate counters. Outside a call there is no frame and every
    // index gives null.
    if (g_ArgumentPointers == nullptr || i < 0 || i >= g_ArgumentCount) return nullptr;
    return g_ArgumentPointers[i];
}

// Backs argument[i]. A missing argument raises a runtime error here, whereas argument0 to
// argument15 read a missing one as undefined.
bool GetArgument(ZBObjectBase*, int32_t index, RValue* out) {
    RValue* argument = ArgumentSlot(index);
    if (argument == nullptr) {
        Error_ReportRuntime("%s", kIllegalArgumentText);
        return false;
    }
    Value_Copy(out, argument);
    return true;
}

// The frame holds exactly the call's arguments: a write past them has no slot
// to go to and is refused like a read past them.
bool SetArgument(ZBObjectBase*, int32_t index, RValue* value) {
    // An index outside 0 to 15 is redirected to slot 0 before the frame is checked. With three
    // arguments, index 2 writes the third, index 5 is refused, and index 20 writes the first.
    int32_t i = index >= 0 && index <= 15 ? index : 0;
    RValue* argument = ArgumentSlot(i);
    if (argument == nullptr) {
        Error_ReportRuntime("%s", kIllegalArgumentText);
        return false;
    }
    Value_Assign(argument, value);
    return true;
}

// One instantiation per argument name, because a row's routine has no parameter that could say
// which argument is meant. K picks the argument, which leaves index free to address an element
// when the argument holds an array.
template <int32_t K>
bool GetArgumentK(ZBObjectBase* inst, int32_t index, RValue* out) {
    RValue* argument = ArgumentSlot(K);
    if (argument == nullptr) {
        // Undefined is a successful read, so scripts can test for an optional argument without an
        // error.
        Value_InitUndefined(out);
        return true;
    }
    // Without a subscript the argument itself is copied out; any other index is looked up as an
    // element of it.
    if (index == kIndexWholeValue) {
        Value_Copy(out, argument);
        return true;
    }
    return Array_GetElement(out, argument, inst, index, false, false);
}

// Unlike the getter, a missing argument is an error here, as there is no slot to store into. There
// is also no branch for kIndexWholeValue: the index is passed on as it is.
template <int32_t K>
bool SetArgumentK(ZBObjectBase* inst, int32_t index, RValue* value) {
    RValue* argument = ArgumentSlot(K);
    if (argument == nullptr) {
        Error_ReportRuntime("%s", kIllegalArgumentText);
        return false;
    }
    Value_SetArrayElement(argument, value, inst, index);
    return true;
}

bool GetArgumentCount(ZBObjectBase*, int32_t, RValue* out) {
    // Outside a call the count is 0, whatever g_ArgumentGiven still holds from earlier.
    return Answer(out, g_ArgumentPointers != nullptr ? g_ArgumentGiven : 0);
}

// ---- constants ----

bool GetWebglEnabled(ZBObjectBase*, int32_t, RValue* out) { return Answer(out, 1.0); }

// All 64 bits set, so it differs from pointer_null, which has none set.
bool GetPointerInvalid(ZBObjectBase*, int32_t, RValue* out) {
    out->kind = VALUE_PTR;
    out->bits = ~0ull;
    return true;
}

bool GetPointerNull(ZBObjectBase*, int32_t, RValue* out) {
    out->kind = VALUE_PTR;
    out->bits = 0;
    return true;
}

bool GetUndefined(ZBObjectBase*, int32_t, RValue* out) {
    Value_InitUndefined(out);
    return true;
}

bool GetZero(ZBObjectBase*, int32_t, RValue* out) { return Answer(out, 0.0); }
bool GetNaN(ZBObjectBase*, int32_t, RValue* out) { return Answer(out, NAN); }
bool GetInfinity(ZBObjectBase*, int32_t, RValue* out) { return Answer(out, INFINITY); }

// ---- stored values ----

int32_t g_transitionKind = 0;
// Kept as a whole number: a write of 6.5 stores 6 and 7.5 stores 8, since ties go to the even
// neighbour.
int32_t g_score = 0;
bool g_showScore = false;
bool g_showLives = false;
bool g_showHealth = false;
bool g_errorOccurred = false;
// Held strings: a string value, or unset while nothing was stored.
RValue g_captionScore = {{0}, 0, VALUE_UNSET};
RValue g_captionLives = {{0}, 0, VALUE_UNSET};
RValue g_captionHealth = {{0}, 0, VALUE_UNSET};
RValue g_errorLast = {{0}, 0, VALUE_UNSET};

bool GetTransitionKind(ZBObjectBase*, int32_t, RValue* out) { return Answer(out, g_transitionKind); }

// Room transitions are not supported: whatever is written, 0 is kept.
bool SetTransitionKind(ZBObjectBase*, int32_t, RValue*) {
    Console_Printf("BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn SV_TransitionKind() .\n");
    g_transitionKind = 0;
    return true;
}

bool GetTransitionSteps(ZBObjectBase*, int32_t, RValue* out) { return Answer(out, 0.0); }
// Accepts the write and drops it. A null setter would instead make BuiltinVar_Set raise a runtime
// error.
bool SetTransitionSteps(ZBObjectBase*, int32_t, RValue*) { return true; }

bool GetScore(ZBObjectBase*, int32_t, RValue* out) { return Answer(out, g_score); }
bool SetScore(ZBObjectBase*, int32_t, RValue* value) {
    g_score = WholeOf(value);
    return true;
}

template <bool* Flag>
bool GetFlag(ZBObjectBase*, int32_t, RValue* out) {
    return Answer(out, *Flag ? 1.0 : 0.0);
}
// Rounds before it compares: 0.5 rounds to 0 and gives false, 0.6 rounds to 1 and gives true.
// Negative numbers give false.
template <bool* Flag>
bool SetRoundedFlag(ZBObjectBase*, int32_t, RValue* value) {
    *Flag = RoundedTruthOf(value);
    return true;
}

// Tells a show_score that was written from one still at its default. A write of false sets it too,
// and only BuiltinVar_SetShowScoreAssigned can clear it.
bool g_showScoreAssigned = false;

bool SetShowScore(ZBObjectBase* inst, int32_t index, RValue* value) {
    g_showScoreAssigned = true;
    return SetRoundedFlag<&g_showScore>(inst, index, value);
}

bool SetErrorOccurred(ZBObjectBase*, int32_t, RValue* value) {
    // Compares without rounding first, so exactly 0.5 counts as true here, though it counts as
    // false for the show_* flags.
    g_errorOccurred = NumberOf(value) >= 0.5;
    return true;
}

// A held string reads as "" until a string is stored.
template <RValue* Held>
bool GetHeldString(ZBObjectBase*, int32_t, RValue* out) {
    if (Value_Kind(Held) == VALUE_STRING) {
        Value_Copy(out, Held);
    } else {
        // The literal lives as long as the program, so the result can refer to it directly.
        Value_InitStaticString(out, "");
    }
    return true;
}
// Holds a shared reference to a string value; any other kind empties it.
template <RValue* Held>
bool SetHeldString(ZBObjectBase*, int32_t, RValue* value) {
    if (Value_Kind(value) == VALUE_STRING) {
        Value_Assign(Held, value);
    } else {
        // The old string has to be released before the value is marked unset, as marking it first
        // would lose the reference.
        Value_Free(Held);
        Value_InitUnset(Held);
    }
    return true;
}

// The starting edge of the glyph-cache texture, in pixels.
constexpr int64_t kDefaultFontPageSize = 1024;
int64_t g_fontTexturePageSize = kDefaultFontPageSize;

bool GetFontTexturePageSize(ZBObjectBase*, int32_t, RValue* out) {
    Value_InitInt64(out, g_fontTexturePageSize);
    return true;
}
// Stores a 32-bit integer: an integer value keeps its low 32 bits, any other
// value its nearest whole number (ties to even), taken to 32 bits the same way.
bool SetFontTexturePageSize(ZBObjectBase*, int32_t, RValue* value) {
    const uint32_t kind = Value_Kind(value);
    if (kind == VALUE_INT64 || kind == VALUE_INT32) {
        // The cast keeps the low 32 bits: 4294969344, which is 2 to the power 32 plus 2048, is
        // stored as 2048.
        g_fontTexturePageSize = static_cast<int32_t>(Value_ToInt64(value));
        return true;
    }
    // Goes through a temporary number value so that the conversion to an integer is done by the
    // same Value_ToInt64 as above; 2.5 becomes 2.
    RValue rounded;
    Value_InitReal(&rounded, nearbyint(NumberOf(value)));
    g_fontTexturePageSize = static_cast<int32_t>(Value_ToInt64(&rounded));
    return true;
}

// Not in a rollback session: frame 0, no confirmed frame, no event, not
// running, and no API host configured beyond the scheme.
bool GetInt64Zero(ZBObjectBase*, int32_t, RValue* out) {
    Value_InitInt64(out, 0);
    return true;
}
bool GetInt64MinusOne(ZBObjectBase*, int32_t, RValue* out) {
    Value_InitInt64(out, -1);
    return true;
}
bool GetFalse(ZBObjectBase*, int32_t, RValue* out) {
    Value_InitBool(out, 0);
    return true;
}
bool GetApiServer(ZBObjectBase*, int32_t, RValue* out) {
    Value_InitStaticString(out, "https://");
    return true;
}

// Not provided by the layer that owns the state (it is not linked or not yet
// set up): reads as undefined; without a setter the row refuses writes.
bool GetNotProvided(ZBObjectBase*, int32_t, RValue* out) {
    Value_InitUndefined(out);
    return true;
}

// Routines handed in by a higher layer, kept by name so that they can be applied whenever the
// table is built.
struct ProvidedRow {
    const char* name;  // the caller's literal
    BuiltinVarRoutine getter;
    BuiltinVarRoutine setter;
};
// Room for every global row whose state lives above this layer.
constexpr int32_t kMaxProvidedRows = 128;
// Entries are added but not removed: a withdrawn name keeps its slot and reuses it if it is
// provided again. The first g_providedCount entries are in use.
ProvidedRow g_provided[kMaxProvidedRows];
int32_t g_providedCount = 0;

// Linear search by text, so the caller need not pass the same pointer that was stored. Null when
// the name was never provided.
const ProvidedRow* FindProvided(const char* name) {
    for (int32_t i = 0; i < g_providedCount; ++i) {
        if (strcmp(g_provided[i].name, name) == 0) return &g_provided[i];
    }
    return nullptr;
}

// Registers a row at its place whose routines come from a higher layer.
void RegisterProvided(const char* name) {
    const ProvidedRow* row = FindProvided(name);
    if (row != nullptr) {
        BuiltinVar_Register(name, row->getter, row->setter);
    } else {
        BuiltinVar_Register(name, GetNotProvided, nullptr);
    }
}

// ---- the room's instances ----

bool CountVisitor(ZBObjectBase*, void* user) {
    ++*static_cast<int32_t*>(user);
    return true;
}

// Walks the room on each read, so the cost grows with the number of instances. Answers -1 when
// there is no current room or the instance layer has not set its hooks, which keeps that case
// apart from an empty room's 0.
bool GetInstanceCount(ZBObjectBase*, int32_t, RValue* out) {
    if (g_Instances.hasRoom == nullptr || !g_Instances.hasRoom() || g_Instances.forEachInRoom == nullptr) {
        return Answer(out, -1.0);
    }
    int32_t count = 0;
    g_Instances.forEachInRoom(CountVisitor, &count);
    return Answer(out, count);
}

// State of one walk: how many instances are still to be skipped, and the one it stopped at, null
// if the walk ended first.
struct NthSearch {
    int32_t remaining;
    ZBObjectBase* found;
};

bool NthVisitor(ZBObjectBase* inst, void* user) {
    auto* search = static_cast<NthSearch*>(user);
    // Tests the old count, then lowers it. For index 2 it sees 2 and 1 and goes on, then sees 0
    // and takes the third instance.
    if (search->remaining-- > 0) return true;
    search->found = inst;
    return false;
}

// Gives a reference to the instance at that position in the room's walk order. A negative index,
// one past the end, or no room gives a reference holding -4, not an error. The position is found
// by walking, so reading every entry in a loop takes quadratic time.
bool GetInstanceId(ZBObjectBase*, int32_t index, RValue* out) {
    constexpr int32_t kNoone = -4;
    int32_t id = kNoone;
    if (index >= 0 && g_Instances.hasRoom != nullptr && g_Instances.hasRoom() && g_Instances.forEachInRoom != nullptr &&
        g_Instances.instanceId != nullptr) {
        NthSearch search{index, nullptr};
        g_Instances.forEachInRoom(NthVisitor, &search);
        if (search.found != nullptr) id = g_Instances.instanceId(search.found);
    }
    Value_InitRefTyped(out, REF_INSTANCE, id);
    return true;
}

// ---- time ----

bool GetCurrentTime(ZBObjectBase*, int32_t, RValue* out) {
    return Answer(out, static_cast<double>(Timing_Time() / 1000));
}

// Nulls the pointer after freeing it, so a second pass over the same row does not free the name
// twice.
void FreeRowName(BuiltinVarEntry* row) {
    Memory_Free(row->name, 0);
    row->name = nullptr;
}

}  // namespace

// Empties every row, not just those in use, and starts a fresh name map; ids and names obtained
// earlier are no longer valid. The provided routines are left alone, which lets
// BuiltinVar_InitTable apply them again.
void BuiltinVar_ClearTable() {
    for (int32_t i = 0; i < kBuiltinVarMaxRows; ++i) {
        // Has to come before the row is reset, since the reset would drop the only pointer to the
        // name.
        FreeRowName(&g_BuiltinVars[i]);
        g_BuiltinVars[i] = BuiltinVarEntry{};
    }
    g_BuiltinVarCount = 0;
    g_BuiltinVarInstanceMark = 0;
    delete g_builtinNames;
    g_builtinNames = new VarNameMap(kNameMapFirstCapacity);
}

namespace {

BuiltinVarNoticeFn g_notice = nullptr;

// Shared by the row table and the provided list when either is full. The text goes to the notice
// routine if one is set, otherwise to the console.
void TooManyVariables() {
    constexpr const char* kText = "INTERNAL ERROR: Adding too many variables";
    if (g_notice != nullptr) {
        g_notice(kText);
    } else {
        Console_Printf("%s\n", kText);
    }
}

}  // namespace

// Passing null sends the message back to the console.
void BuiltinVar_SetNotice(BuiltinVarNoticeFn notice) { g_notice = notice; }

// Appends a row whose id is the current count. The name is duplicated, so the row does not depend
// on the caller's string. The getter must not be null, because BuiltinVar_Get calls it without a
// test; a null setter makes the variable read-only. When the table is full the row is dropped
// after the notice.
void BuiltinVar_Register(const char* name, BuiltinVarRoutine getter, BuiltinVarRoutine setter) {
    if (g_BuiltinVarCount >= kBuiltinVarMaxRows) {
        TooManyVariables();
        return;
    }
    if (g_builtinNames == nullptr) g_builtinNames = new VarNameMap(kNameMapFirstCapacity);
    BuiltinVarEntry* row = &g_BuiltinVars[g_BuiltinVarCount];
    FreeRowName(row);
    row->name = String_Duplicate(name);
    row->getter = getter;
    row->setter = setter;
    row->canSet = setter != nullptr;
    // Must run before the count goes up, so that the id stored under the name equals the row's
    // index.
    g_builtinNames->Insert(name, g_BuiltinVarCount);
    ++g_BuiltinVarCount;
}

// Call it after the last per-instance row and before the first global one: whatever is registered
// by then counts as per-instance.
void BuiltinVar_MarkInstanceRows() { g_BuiltinVarInstanceMark = g_BuiltinVarCount; }

// Rebuilds the table from nothing. Ids come purely from the order of the calls below, so
// inserting, removing or moving a row changes the id of each row behind it. Code holding ids from
// before has to look them up again.
void BuiltinVar_InitTable() {
    BuiltinVar_ClearTable();

    // Per-instance rows: the instance layer's, else the one that needs no instance.
    if (g_InstanceVarRows != nullptr) {
        g_InstanceVarRows();
    } else {
        BuiltinVar_Register("webgl_enabled", GetWebglEnabled, nullptr);
    }
    BuiltinVar_MarkInstanceRows();

    // Global rows, in their fixed order (their ids follow from it).
    // Game code is compiled: no action ever runs relative.
    BuiltinVar_Register("argument_relative", GetZero, nullptr);
    // With only the fallback row above, webgl_enabled has id 0 and the mark is 1;
    // argument_relative is then 1, argument is 2, argument0 is 3 and argument15 is 18.
    BuiltinVar_Register("argument", GetArgument, SetArgument);
    BuiltinVar_Register("argument0", GetArgumentK<0>, SetArgumentK<0>);
    BuiltinVar_Register("argument1", GetArgumentK<1>, SetArgumentK<1>);
    BuiltinVar_Register("argument2", GetArgumentK<2>, SetArgumentK<2>);
    BuiltinVar_Register("argument3", GetArgumentK<3>, SetArgumentK<3>);
    BuiltinVar_Register("argument4", GetArgumentK<4>, SetArgumentK<4>);
    BuiltinVar_Register("argument5", GetArgumentK<5>, SetArgumentK<5>);
    BuiltinVar_Register("argument6", GetArgumentK<6>, SetArgumentK<6>);
    BuiltinVar_Register("argument7", GetArgumentK<7>, SetArgumentK<7>);
    BuiltinVar_Register("argument8", GetArgumentK<8>, SetArgumentK<8>);
    BuiltinVar_Register("argument9", GetArgumentK<9>, SetArgumentK<9>);
    BuiltinVar_Register("argument10", GetArgumentK<10>, SetArgumentK<10>);
    BuiltinVar_Register("argument11", GetArgumentK<11>, SetArgumentK<11>);
    BuiltinVar_Register("argument12", GetArgumentK<12>, SetArgumentK<12>);
    BuiltinVar_Register("argument13", GetArgumentK<13>, SetArgumentK<13>);
    BuiltinVar_Register("argument14", GetArgumentK<14>, SetArgumentK<14>);
    BuiltinVar_Register("argument15", GetArgumentK<15>, SetArgumentK<15>);
    BuiltinVar_Register("argument_count", GetArgumentCount, nullptr);
    RegisterProvided("debug_mode");
    BuiltinVar_Register("pointer_invalid", GetPointerInvalid, nullptr);
    BuiltinVar_Register("pointer_null", GetPointerNull, nullptr);
    BuiltinVar_Register("undefined", GetUndefined, nullptr);
    BuiltinVar_Register("NaN", GetNaN, nullptr);
    BuiltinVar_Register("infinity", GetInfinity, nullptr);
    for (const char* name : {"room", "room_first", "room_last"}) RegisterProvided(name);
    BuiltinVar_Register("transition_kind", GetTransitionKind, SetTransitionKind);
    BuiltinVar_Register("transition_steps", GetTransitionSteps, SetTransitionSteps);
    BuiltinVar_Register("score", GetScore, SetScore);
    for (const char* name : {"lives", "health", "game_id", "game_display_name", "game_project_name", "game_save_id",
                             "working_directory", "temp_directory", "cache_directory", "program_directory"}) {
        RegisterProvided(name);
    }
    BuiltinVar_Register("instance_count", GetInstanceCount, nullptr);
    BuiltinVar_Register("instance_id", GetInstanceId, nullptr);
    for (const char* name :
         {"room_width", "room_height", "room_caption", "room_speed", "room_persistent", "view_enabled", "view_current",
          "view_visible", "view_xview", "view_yview", "view_wview", "view_hview", "view_xport", "view_yport",
          "view_wport", "view_hport", "view_angle", "view_hborder", "view_vborder", "view_hspeed", "view_vspeed",
          "view_object", "view_surface_id", "view_camera", "mouse_x", "mouse_y", "mouse_button", "mouse_lastbutton",
          "keyboard_key", "keyboard_lastkey", "keyboard_lastchar", "keyboard_string", "cursor_sprite"}) {
        RegisterProvided(name);
    }
    BuiltinVar_Register("show_score", GetFlag<&g_showScore>, SetShowScore);
    BuiltinVar_Register("show_lives", GetFlag<&g_showLives>, SetRoundedFlag<&g_showLives>);
    BuiltinVar_Register("show_health", GetFlag<&g_showHealth>, SetRoundedFlag<&g_showHealth>);
    BuiltinVar_Register("caption_score", GetHeldString<&g_captionScore>, SetHeldString<&g_captionScore>);
    BuiltinVar_Register("caption_lives", GetHeldString<&g_captionLives>, SetHeldString<&g_captionLives>);
    BuiltinVar_Register("caption_health", GetHeldString<&g_captionHealth>, SetHeldString<&g_captionHealth>);
    RegisterProvided("fps");
    RegisterProvided("fps_real");
    BuiltinVar_Register("current_time", GetCurrentTime, nullptr);
    for (const char* name : {"current_year", "current_month", "current_day", "current_weekday", "current_hour",
                             "current_minute", "current_second"}) {
        RegisterProvided(name);
    }
    if (g_EventVarRows != nullptr) {
        // The ids of all later rows depend on how many rows this call registers; the fallback
        // below registers four.
        g_EventVarRows();
    } else {
        for (const char* name : {"event_type", "event_number", "event_object", "event_action"}) RegisterProvided(name);
    }
    BuiltinVar_Register("error_occurred", GetFlag<&g_errorOccurred>, SetErrorOccurred);
    BuiltinVar_Register("error_last", GetHeldString<&g_errorLast>, SetHeldString<&g_errorLast>);
    RegisterProvided("application_surface");
    BuiltinVar_Register("font_texture_page_size", GetFontTexturePageSize, SetFontTexturePageSize);
    // The audio layer hands in the main bus; until then it reads as undefined.
    RegisterProvided("audio_bus_main");

    // The operating-system rows.
    for (const char* name : {"os_type", "os_device", "os_version", "os_browser", "browser_width", "browser_height"}) {
        RegisterProvided(name);
    }
    // The rollback rows, answering as outside a session.
    BuiltinVar_Register("rollback_current_frame", GetInt64Zero, nullptr);
    BuiltinVar_Register("rollback_confirmed_frame", GetInt64MinusOne, nullptr);
    BuiltinVar_Register("rollback_event_id", GetInt64Zero, nullptr);
    BuiltinVar_Register("rollback_event_param", GetUndefined, nullptr);
    BuiltinVar_Register("rollback_game_running", GetFalse, nullptr);
    BuiltinVar_Register("rollback_api_server", GetApiServer, nullptr);
    // The wallpaper rows: the live-wallpaper link provides them.
    RegisterProvided("wallpaper_config");
    RegisterProvided("wallpaper_subscription_data");
}

// Sets or replaces the routines behind a global variable. The entry is stored first, for future
// builds, then the live row is patched if the name is already in the table, so the call works on
// either side of BuiltinVar_InitTable. A null getter withdraws the name. The name pointer is
// stored without a copy and has to outlive the entry, as a literal does.
void BuiltinVar_Provide(const char* name, BuiltinVarRoutine getter, BuiltinVarRoutine setter) {
    if (getter == nullptr) {
        // Withdrawn: the row reads as not provided again.
        getter = GetNotProvided;
        // A setter passed along with a null getter is dropped, so a withdrawn row refuses writes
        // as well.
        setter = nullptr;
    }
    ProvidedRow* row = const_cast<ProvidedRow*>(FindProvided(name));
    if (row == nullptr) {
        if (g_providedCount >= kMaxProvidedRows) {
            TooManyVariables();
            // With the list full, nothing changes: the live row is not patched either.
            return;
        }
        row = &g_provided[g_providedCount++];
        row->name = name;
    }
    row->getter = getter;
    row->setter = setter;
    const int32_t id = Variable_FindIdByName(name);
    // Stops for a name not in the table and for per-instance rows, which belong to the instance
    // layer. Before the first build the lookup gives -1, which is below the mark even when that is
    // 0.
    if (id < g_BuiltinVarInstanceMark || id >= g_BuiltinVarCount) return;
    g_BuiltinVars[id].getter = getter;
    g_BuiltinVars[id].setter = setter;
    // Has to follow the setter, as in BuiltinVar_Register, or the flag and the routine would
    // disagree.
    g_BuiltinVars[id].canSet = setter != nullptr;
}

bool BuiltinVar_ShowScoreAssigned() { return g_showScoreAssigned; }
void BuiltinVar_SetShowScoreAssigned(bool assigned) { g_showScoreAssigned = assigned; }

int32_t Variable_FindIdByName(const char* name) { return g_builtinNames ? g_builtinNames->FindId(name) : -1; }

// The result belongs to the table and lasts until the next clear; an id out of range gives a fixed
// text instead of null.
const char* BuiltinVar_GetName(int32_t id) {
    if (id < 0 || id >= g_BuiltinVarCount) return "<unknown built-in variable>";
    return g_BuiltinVars[id].name;
}

// The result value must be initialised on entry, since its old content is released first. It is
// then unset, so an unknown id returns false with an unset value and not a stale one. A getter may
// also return false, as argument does for a missing argument.
bool BuiltinVar_Get(ZBObjectBase* self, int32_t id, int32_t arrayIndex, RValue* out) {
    Value_Free(out);
    out->flags = 0;
    Value_InitUnset(out);
    if (id < 0 || id >= g_BuiltinVarCount) return false;
    return g_BuiltinVars[id].getter(self, arrayIndex, out);
}

// An unknown id fails silently, while a read-only variable also raises a runtime error with its
// name. The decision rests on the setter pointer and not on canSet.
bool BuiltinVar_Set(ZBObjectBase* inst, int32_t id, int32_t arrayIndex, RValue* value) {
    if (id < 0 || id >= g_BuiltinVarCount) return false;
    const BuiltinVarEntry& row = g_BuiltinVars[id];
    if (row.setter == nullptr) {
        Error_ReportRuntime("unable to set built in variable %s\n", row.name);
        return false;
    }
    return row.setter(inst, arrayIndex, value);
}
