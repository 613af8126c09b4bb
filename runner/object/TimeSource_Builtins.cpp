// The time-source built-ins, call_later and call_cancel, and the tempo
// conversions registered with them.
#include <math.h>
#include <stdint.h>

#include <vector>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/function/Function_Array.h"
#include "runner/object/TimeSource.h"

namespace {

// Signature shared by the built-ins here. The two object pointers stay unnamed because no function
// in this table uses them.
#define KW_BUILTIN(name) void name(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args)

// A time-source id: a time_source reference or a number.
int32_t IdOf(RValue* args, int i) {
    return static_cast<int32_t>(Arg_GetRefIndex(args, i, REF_TIME_SOURCE, false));
}

// A getter's answer: -1 (no such source, or not one it applies to) leaves
// the result undefined.
void Answer(RValue* result, double value) {
    // The compare is exact, so 0 is still passed on, for example when the parent is the global
    // root with id 0.
    if (value != -1) Value_SetReal(result, value);
}

// The shared tail of create and reconfigure: (period, units, callback,
// [args], [repetitions], [expiry]) from argument `first` on.
struct Config {
    double period;
    int32_t units;
    // Both pointers refer to the caller's argument slots, so a Config must not outlive the
    // built-in call that filled it.
    const RValue* callback;
    const RValue* arguments;
    int64_t repetitions;
    int32_t expiry;
};
// Reads the three required values unchecked, so the caller must already know that argc is at least
// first + 3. With first = 1 the period is args[1], the units args[2], the callback args[3], and
// the optional values are args[4] to args[6].
Config ReadConfig(RValue* args, int argc, int first) {
    Config c;
    c.period = Arg_GetReal(args, first);
    c.units = Arg_GetInt32(args, first + 1);
    c.callback = &args[first + 2];
    // Null means that no argument array was passed at all, which differs from passing an empty
    // one.
    c.arguments = argc > first + 3 ? &args[first + 3] : nullptr;
    // An omitted count means one run; -1 repeats forever.
    c.repetitions = argc > first + 4 ? Arg_GetInt64(args, first + 4) : 1;
    c.expiry = argc > first + 5 ? Arg_GetInt32(args, first + 5) : 1;
    return c;
}

KW_BUILTIN(F_TimeSourceCreate) {
    // Counts the parent, three required values and up to three optional ones. The test must come
    // before ReadConfig, which reads args[1] to args[3] without looking at argc.
    if (argc < 4 || argc > 7) {
        Error_ReportRuntime("time_source_create: 4-7 arguments are required");
        Value_SetReal(result, -1);
        return;
    }
    const int32_t parent = IdOf(args, 0);
    const Config c = ReadConfig(args, argc, 1);
    const int32_t id = TimeSource_Create(parent, c.period, c.units, c.callback, c.arguments, c.repetitions, c.expiry);
    // The id goes back as a typed reference, which IdOf accepts again in the other built-ins.
    Value_InitRefTyped(result, REF_TIME_SOURCE, id);
}

KW_BUILTIN(F_TimeSourceDestroy) {
    (void)result;
    const int32_t id = IdOf(args, 0);
    // The argument count is tested first because args[1] exists only when a second argument was
    // passed.
    if (argc >= 2 && Value_AsBool(&args[1])) {
        TimeSource_DestroyTree(id);
    } else {
        TimeSource_Destroy(id);
    }
}

// This group is registered with a count of 1, so args[0] is read without a look at argc.
KW_BUILTIN(F_TimeSourceStart) { (void)result, (void)argc; TimeSource_Start(IdOf(args, 0)); }
KW_BUILTIN(F_TimeSourceStop) { (void)result, (void)argc; TimeSource_Stop(IdOf(args, 0)); }
KW_BUILTIN(F_TimeSourcePause) { (void)result, (void)argc; TimeSource_Pause(IdOf(args, 0)); }
KW_BUILTIN(F_TimeSourceResume) { (void)result, (void)argc; TimeSource_Resume(IdOf(args, 0)); }
KW_BUILTIN(F_TimeSourceReset) { (void)result, (void)argc; TimeSource_Reset(IdOf(args, 0)); }

KW_BUILTIN(F_TimeSourceReconfigure) {
    (void)result;
    if (argc < 4 || argc > 7) {
        Error_ReportRuntime("time_source_reconfigure: 4-7 arguments are required");
        return;
    }
    const int32_t id = IdOf(args, 0);
    const Config c = ReadConfig(args, argc, 1);
    // The source keeps its id, but configuring makes it and its descendants inactive, so a running
    // source has to be started again.
    TimeSource_Reconfigure(id, c.period, c.units, c.callback, c.arguments, c.repetitions, c.expiry);
}

KW_BUILTIN(F_TimeSourceGetPeriod) { (void)argc; Answer(result, TimeSource_GetPeriod(IdOf(args, 0))); }
KW_BUILTIN(F_TimeSourceGetRepsCompleted) { (void)argc; Answer(result, TimeSource_GetRepsCompleted(IdOf(args, 0))); }
KW_BUILTIN(F_TimeSourceGetRepsRemaining) { (void)argc; Answer(result, TimeSource_GetRepsRemaining(IdOf(args, 0))); }
KW_BUILTIN(F_TimeSourceGetUnits) { (void)argc; Answer(result, TimeSource_GetUnits(IdOf(args, 0))); }
KW_BUILTIN(F_TimeSourceGetTimeRemaining) { (void)argc; Answer(result, TimeSource_GetTimeRemaining(IdOf(args, 0))); }
KW_BUILTIN(F_TimeSourceGetState) { (void)argc; Answer(result, TimeSource_GetState(IdOf(args, 0))); }
KW_BUILTIN(F_TimeSourceGetParent) { (void)argc; Answer(result, TimeSource_GetParent(IdOf(args, 0))); }

KW_BUILTIN(F_TimeSourceGetChildren) {
    (void)argc;
    std::vector<int32_t> ids;
    // An unknown id leaves the result untouched, while a source without children gives an empty
    // array.
    if (!TimeSource_GetChildren(IdOf(args, 0), &ids)) return;
    Array_NewResult(result);
    for (size_t i = 0; i < ids.size(); ++i) {
        RValue v;
        // The ids are stored as plain numbers, not references; IdOf takes both.
        Value_InitReal(&v, ids[i]);
        Value_SetArrayElement(result, &v, nullptr, static_cast<int32_t>(i));
    }
}

KW_BUILTIN(F_TimeSourceExists) { (void)argc; Value_SetBool(result, TimeSource_Exists(IdOf(args, 0)) ? 1 : 0); }

// 60 / x for x > 0, else positive infinity: beats per minute and seconds per
// beat convert the same way.
KW_BUILTIN(F_TempoConvert) {
    (void)argc;
    const double x = Arg_GetReal(args, 0);
    // 120 gives 0.5 and 0.5 gives 120. The test also fails for zero and NaN, so neither reaches
    // the division.
    Value_SetReal(result, x > 0 ? 60.0 / x : INFINITY);
}

KW_BUILTIN(F_CallLater) {
    // Only the lower bound is enforced; arguments after the fourth are ignored.
    if (argc < 3) {
        Error_ReportRuntime("call_later: 3-4 arguments are required");
        return;
    }
    const double period = Arg_GetReal(args, 0);
    const int32_t units = Arg_GetInt32(args, 1);
    // Without a fourth argument the call is not repeated.
    const bool loop = argc >= 4 && Arg_GetBool(args, 3);
    const int32_t id = TimeSource_CallLater(period, units, &args[2], loop);
    Value_InitRefTyped(result, REF_TIME_SOURCE, id);
}

// Sources of call_later are not in the id map, so they have their own cancel operation instead of
// going through TimeSource_Destroy.
KW_BUILTIN(F_CallCancel) { (void)result, (void)argc; TimeSource_CancelCall(IdOf(args, 0)); }

}  // namespace

// A count of -1 is given to the built-ins with optional arguments, which look at argc themselves;
// the others have a fixed count of 1.
void TimeSource_RegisterBuiltins() {
    Builtin_Register("time_source_create", F_TimeSourceCreate, -1);
    Builtin_Register("time_source_destroy", F_TimeSourceDestroy, -1);
    Builtin_Register("time_source_start", F_TimeSourceStart, 1);
    Builtin_Register("time_source_stop", F_TimeSourceStop, 1);
    Builtin_Register("time_source_pause", F_TimeSourcePause, 1);
    Builtin_Register("time_source_resume", F_TimeSourceResume, 1);
    Builtin_Register("time_source_reset", F_TimeSourceReset, 1);
    Builtin_Register("time_source_reconfigure", F_TimeSourceReconfigure, -1);
    Builtin_Register("time_source_get_period", F_TimeSourceGetPeriod, 1);
    Builtin_Register("time_source_get_reps_completed", F_TimeSourceGetRepsCompleted, 1);
    Builtin_Register("time_source_get_reps_remaining", F_TimeSourceGetRepsRemaining, 1);
    Builtin_Register("time_source_get_units", F_TimeSourceGetUnits, 1);
    Builtin_Register("time_source_get_time_remaining", F_TimeSourceGetTimeRemaining, 1);
    Builtin_Register("time_source_get_state", F_TimeSourceGetState, 1);
    Builtin_Register("time_source_get_parent", F_TimeSourceGetParent, 1);
    Builtin_Register("time_source_get_children", F_TimeSourceGetChildren, 1);
    Builtin_Register("time_source_exists", F_TimeSourceExists, 1);
    Builtin_Register("time_seconds_to_bpm", F_TempoConvert, 1);
    Builtin_Register("time_bpm_to_seconds", F_TempoConvert, 1);
    Builtin_Register("call_later", F_CallLater, -1);
    Builtin_Register("call_cancel", F_CallCancel, 1);
}
