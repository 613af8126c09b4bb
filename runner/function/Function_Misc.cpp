/*
 * Registers the misc group of built-ins and holds the small routines for game speed, collector
 * control and the ignored window message. A routine reads its arguments from args through the Arg_
 * helpers and leaves its answer in result; the setters here do not touch result. The speed pair
 * shares g_GameSpeed, while the gc_ routines pass straight through to the collector, which keeps
 * their state. MiscFunctions_RegisterBuiltins walks kRows from top to bottom, so the table's order
 * is the order of registration.
 */
#include "runner/function/Function_Misc.h"

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/function/Function_Array.h"
#include "runner/function/Function_Clone.h"
#include "runner/function/Function_Date.h"
#include "runner/function/Function_Debug.h"
#include "runner/function/Function_Extension.h"
#include "runner/function/Function_Variable.h"
#include "runner/font/FlexPanel_Builtins.h"
#include "runner/function/Gif.h"
#include "runner/object/Event_Builtins.h"
#include "runner/run/DataPackage.h"
#include "runner/run/CommandLine.h"
#include "runner/run/MainLoop.h"
#include "runner/run/Window.h"

namespace {

// Gives the routines below the parameter list that MiscRow::routine expects, so their addresses
// can stand in kRows. The (void) casts in the bodies mark the parameters a routine does not use.
#define KW_BUILTIN(name) void name(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args)

// The game header's option bit that leaves the external_* rows out ("-steam"
// does the same).
constexpr uint32_t kNoExternalFunctions = 0x1000;

// Speed types of game_set_speed and game_get_speed.
constexpr int32_t kSpeedFramesPerSecond = 0;
// A time per frame, so it runs opposite to the rate: the longer the frame, the lower the rate.
constexpr int32_t kSpeedMicrosecondsPerFrame = 1;
// Serves both directions, since the same division turns a rate into a frame time and back: 1000000
// / 50 = 20000 and 1000000 / 20000 = 50.
constexpr double kMicrosecondsPerSecond = 1000000.0;

// window_post_message: accepted and ignored.
KW_BUILTIN(F_WindowPostMessage) { (void)result, (void)self, (void)other, (void)argc, (void)args; }

// Passes the rate on in frames per second whatever unit the caller used, so only one form is
// stored and game_get_speed converts on the way out. A type other than the two known ones changes
// nothing, except that a speed of 0 is acted on before the type is looked at.
KW_BUILTIN(F_GameSetSpeed) {
    (void)result, (void)self, (void)other, (void)argc;
    const double speed = Arg_GetReal(args, 0);
    const int32_t type = Arg_GetInt32(args, 1);
    // If the report comes back, the return leaves the earlier rate in force.
    if (speed < 0) {
        Error_ReportRuntime("game_set_speed() - game time can't run backwards");
        return;
    }
    // Zero has to be caught ahead of the units, because as a frame time it would become the
    // divisor below. It stands for no fixed rate in either unit.
    if (speed == 0) {
        GameSpeed_SetFPS(&g_GameSpeed, 0);
    } else if (type == kSpeedFramesPerSecond) {
        GameSpeed_SetFPS(&g_GameSpeed, speed);
    } else if (type == kSpeedMicrosecondsPerFrame) {
        // 16000 microseconds per frame is passed on as 62.5 frames per second.
        GameSpeed_SetFPS(&g_GameSpeed, kMicrosecondsPerSecond / speed);
    }
}

// Reads the stored rate: with no fixed rate the answer is 0 in both units.
KW_BUILTIN(F_GameGetSpeed) {
    (void)self, (void)other, (void)argc;
    const int32_t type = Arg_GetInt32(args, 0);
    // Loaded once into a local, so the test and the division below work on the same value.
    const double fps = g_GameSpeed.framesPerSecond.load();
    // The negated test also catches a NaN, along with 0 and negatives, so the division below has a
    // positive divisor.
    if (!(fps > 0)) {
        Value_SetReal(result, 0);
        return;
    }
    // Type 0 gives frames per second and every other type the frame time. With 62.5 stored, the
    // answers are 62.5 and 16000.
    Value_SetReal(result, type == kSpeedFramesPerSecond ? fps : kMicrosecondsPerSecond / fps);
}

// The next collector step collects generations 0 to 3, even while the
// collector is switched off.
KW_BUILTIN(F_GcCollect) {
    (void)result, (void)self, (void)other, (void)argc, (void)args;
    GC_RequestCollect();
}

// Sets the switch that gc_is_enabled reads back. It is separate from gc_collect, which makes a
// request of its own.
KW_BUILTIN(F_GcEnable) {
    (void)result, (void)self, (void)other, (void)argc;
    GC_SetAutomatic(Arg_GetBool(args, 0));
}

// Answers with the real 1 or 0, not with a value of a bool kind.
KW_BUILTIN(F_GcIsEnabled) {
    (void)self, (void)other, (void)argc, (void)args;
    Value_SetReal(result, GC_IsAutomatic() ? 1 : 0);
}

// The number is handed over with no conversion, so a script gives it in the collector's own unit.
KW_BUILTIN(F_GcTargetFrameTime) {
    (void)result, (void)self, (void)other, (void)argc;
    GC_SetTargetFrameTime(Arg_GetInt64(args, 0));
}

// Answers with a 64-bit integer, the form the setter reads, so the number does not pass through a
// double.
KW_BUILTIN(F_GcGetTargetFrameTime) {
    (void)self, (void)other, (void)argc, (void)args;
    Value_SetInt64(result, GC_GetTargetFrameTime());
}

// Lays a snapshot of the collector's counters out as a new struct. The same members are added
// whether or not the snapshot is valid, so a script can read them without checking first.
KW_BUILTIN(F_GcGetStats) {
    (void)self, (void)other, (void)argc, (void)args;
    // Zeroed first, so a field that GC_GetStats leaves alone reads as 0, and valid as false.
    GCStats stats{};
    GC_GetStats(&stats);
    Value_MakeStruct(result);
    // Can be read only after Value_MakeStruct, which puts the new struct into result.
    ZBObjectBase* s = result->obj;
    // The figures of a collection count only if the flag is set and the generation lies in 0 to
    // kGCGenerationCount - 1. A generation of -1, for example, makes objects_touched,
    // objects_collected and traversal_time 0.
    const bool valid = stats.valid && stats.generationCollected >= 0 && stats.generationCollected < kGCGenerationCount;
    s->AddReal("objects_touched", valid ? stats.touched : 0, 0);
    s->AddReal("objects_collected", valid ? stats.collected : 0, 0);
    s->AddReal("traversal_time", valid ? double(stats.traversalTime) : 0, 0);
    // This value and the ones after it are passed on even when valid is false, so
    // generation_collected can show the very number that failed the range test, such as -1.
    s->AddReal("collection_time", double(stats.collectionTime), 0);
    s->AddReal("gc_frame", double(stats.frame), 0);
    s->AddReal("generation_collected", stats.generationCollected, 0);
    s->AddReal("num_generations", kGCGenerationCount, 0);
    RValue counts;
    Value_InitUndefined(&counts);
    Array_NewResult(&counts);
    // Runs from the last generation down to 0, so the first store already reaches the array's full
    // length and the later ones fill the slots below it. The array index is the generation number.
    for (int32_t g = kGCGenerationCount - 1; g >= 0; --g) {
        RValue n;
        Value_InitReal(&n, stats.objectsInGeneration[g]);
        Value_SetArrayElement(&counts, &n, nullptr, g);
    }
    s->AddValue("num_objects_in_generation", &counts, 0);
    // Has to come after AddValue, which still reads counts; the local's own hold on the array ends
    // here.
    Value_Free(&counts);
}

#undef KW_BUILTIN

// Several names may share one routine: variable_instance_get, variable_struct_get and struct_get
// all lead to F_StructGet, so a change there shows under each of them. Inserting or moving a row
// shifts the registry places of the rows after it.
const MiscRow kRows[] = {
    {"event_inherited", F_EventInherited, 0, false},
    {"event_perform", F_EventPerform, 2, false},
    {"event_perform_async", F_EventPerformAsync, 2, false},
    {"event_user", F_EventUser, 1, false},
    {"event_perform_object", F_EventPerformObject, 3, false},
    {"external_define", F_ExternalDefine, -1, true},
    {"external_call", F_ExternalCall, -1, true},
    {"external_free", F_ExternalFree, 1, true},
    {"window_handle", F_WindowHandle, 0, false},
    {"window_device", F_WindowDevice, 0, false},
    {"window_post_message", F_WindowPostMessage, 1, false},
    {"show_debug_message", F_ShowDebugMessage, -1, false},
    {"show_debug_message_ext", F_ShowDebugMessageExt, 2, false},
    {"show_debug_overlay", F_ShowDebugOverlay, -1, false},
    {"is_debug_overlay_open", F_IsDebugOverlayOpen, 0, false},
    {"show_debug_log", F_ShowDebugLog, 1, false},
    {"debug_event", F_DebugEvent, -1, false},
    {"debug_get_callstack", F_DebugGetCallstack, 0, false},
    {"gif_add_surface", F_GifAddSurface, 3, false},
    {"gif_save", F_GifSave, 2, false},
    {"gif_save_buffer", F_GifSaveBuffer, 1, false},
    {"gif_open", F_GifOpen, -1, false},
    {"alarm_set", F_AlarmSet, 2, false},
    {"alarm_get", F_AlarmGet, 1, false},
    {"variable_global_exists", F_VariableGlobalExists, 1, false},
    {"variable_global_get", F_VariableGlobalGet, 1, false},
    {"variable_global_set", F_VariableGlobalSet, 2, false},
    {"variable_instance_exists", F_StructExists, 2, false},
    {"variable_instance_get", F_StructGet, 2, false},
    {"variable_instance_set", F_StructSet, 3, false},
    {"variable_instance_get_names", F_StructGetNames, 1, false},
    {"variable_instance_names_count", F_StructNamesCount, 1, false},
    {"variable_struct_exists", F_StructExists, 2, false},
    {"variable_struct_get", F_StructGet, 2, false},
    {"variable_struct_set", F_StructSet, 3, false},
    {"variable_struct_set_pre", F_StructSetPre, 3, false},
    {"variable_struct_set_post", F_StructSetPost, 3, false},
    {"variable_struct_get_names", F_StructGetNames, 1, false},
    {"variable_struct_names_count", F_StructNamesCount, 1, false},
    {"variable_struct_remove", F_StructRemove, 2, false},
    {"variable_clone", F_VariableClone, -1, false},
    {"variable_get_hash", F_VariableGetHash, 1, false},
    {"struct_exists", F_StructExists, 2, false},
    {"struct_exists_from_hash", F_StructExistsFromHash, 2, false},
    {"struct_get", F_StructGet, 2, false},
    {"struct_get_from_hash", F_StructGetFromHash, 2, false},
    {"struct_set", F_StructSet, 3, false},
    {"struct_set_from_hash", F_StructSetFromHash, 3, false},
    {"struct_get_names", F_StructGetNames, 1, false},
    {"struct_names_count", F_StructNamesCount, 1, false},
    {"struct_remove", F_StructRemove, 2, false},
    {"struct_remove_from_hash", F_StructRemoveFromHash, 2, false},
    {"struct_foreach", F_StructForeach, 2, false},
    {"static_get", F_StaticGet, 1, false},
    {"static_set", F_StaticSet, 2, false},
    {"gc_collect", F_GcCollect, 0, false},
    {"gc_enable", F_GcEnable, 1, false},
    {"gc_is_enabled", F_GcIsEnabled, 0, false},
    {"gc_get_stats", F_GcGetStats, 0, false},
    {"gc_target_frame_time", F_GcTargetFrameTime, 1, false},
    {"gc_get_target_frame_time", F_GcGetTargetFrameTime, 1, false},
    {"clipboard_has_text", F_ClipboardHasText, 0, false},
    {"clipboard_set_text", F_ClipboardSetText, 1, false},
    {"clipboard_get_text", F_ClipboardGetText, 0, false},
    {"date_current_datetime", F_DateCurrentDatetime, 0, false},
    {"date_create_datetime", F_DateCreateDatetime, 6, false},
    {"date_valid_datetime", F_DateValidDatetime, 6, false},
    {"date_inc_year", F_DateIncYear, 2, false},
    {"date_inc_month", F_DateIncMonth, 2, false},
    {"date_inc_week", F_DateIncWeek, 2, false},
    {"date_inc_day", F_DateIncDay, 2, false},
    {"date_inc_hour", F_DateIncHour, 2, false},
    {"date_inc_minute", F_DateIncMinute, 2, false},
    {"date_inc_second", F_DateIncSecond, 2, false},
    {"date_get_year", F_DateGetYear, 1, false},
    {"date_get_month", F_DateGetMonth, 1, false},
    {"date_get_week", F_DateGetWeek, 1, false},
    {"date_get_day", F_DateGetDay, 1, false},
    {"date_get_hour", F_DateGetHour, 1, false},
    {"date_get_minute", F_DateGetMinute, 1, false},
    {"date_get_second", F_DateGetSecond, 1, false},
    {"date_get_weekday", F_DateGetWeekday, 1, false},
    {"date_get_day_of_year", F_DateGetDayOfYear, 1, false},
    {"date_get_hour_of_year", F_DateGetHourOfYear, 1, false},
    {"date_get_minute_of_year", F_DateGetMinuteOfYear, 1, false},
    {"date_get_second_of_year", F_DateGetSecondOfYear, 1, false},
    {"date_year_span", F_DateYearSpan, 2, false},
    {"date_month_span", F_DateMonthSpan, 2, false},
    {"date_week_span", F_DateWeekSpan, 2, false},
    {"date_day_span", F_DateDaySpan, 2, false},
    {"date_hour_span", F_DateHourSpan, 2, false},
    {"date_minute_span", F_DateMinuteSpan, 2, false},
    {"date_second_span", F_DateSecondSpan, 2, false},
    {"date_compare_datetime", F_DateCompareDatetime, 2, false},
    {"date_compare_date", F_DateCompareDate, 2, false},
    {"date_compare_time", F_DateCompareTime, 2, false},
    {"date_date_of", F_DateDateOf, 1, false},
    {"date_time_of", F_DateTimeOf, 1, false},
    {"date_datetime_string", F_DateDatetimeString, 1, false},
    {"date_date_string", F_DateDateString, 1, false},
    {"date_time_string", F_DateTimeString, 1, false},
    {"date_days_in_month", F_DateDaysInMonth, 1, false},
    {"date_days_in_year", F_DateDaysInYear, 1, false},
    {"date_leap_year", F_DateLeapYear, 1, false},
    {"date_is_today", F_DateIsToday, 1, false},
    {"date_set_timezone", F_DateSetTimezone, 1, false},
    {"date_get_timezone", F_DateGetTimezone, 0, false},
    {"game_set_speed", F_GameSetSpeed, 2, false},
    {"game_get_speed", F_GameGetSpeed, 2, false},
    {"extension_exists", F_ExtensionExists, 1, false},
    {"extension_get_version", F_ExtensionGetVersion, 1, false},
    {"extension_get_options", F_ExtensionGetOptions, 1, false},
    {"extension_get_option_count", F_ExtensionGetOptionCount, 1, false},
    {"extension_get_option_names", F_ExtensionGetOptionNames, 1, false},
    {"extension_get_option_value", F_ExtensionGetOptionValue, 2, false},
};

}  // namespace

void MiscFunctions_RegisterBuiltins() {
    // The flex-panel rows come just before this module's own.
    FlexPanel_RegisterBuiltins();
    // Either source is enough. Worked out once before the loop, so the three external_* rows are
    // kept or dropped together.
    const bool noExternals = (g_GameHeader.optionFlags & kNoExternalFunctions) != 0 || g_CommandLine.steam;
    for (const MiscRow& row : kRows) {
        // A skipped row leaves no gap: without the three external_* rows, window_handle is
        // registered right after event_perform_object, and every later row comes three places
        // earlier.
        if (row.external && noExternals) continue;
        // The names are string literals, so the pointers passed on stay valid for the whole run.
        Builtin_Register(row.name, row.routine, row.argumentCount);
    }
}
