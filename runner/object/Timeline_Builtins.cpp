// The timeline built-ins: asset queries on the timeline table and the
// editing of a timeline's moments from game code.
#include <stdint.h>

#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Internal.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/function/Function_Method.h"
#include "runner/object/Timeline.h"

namespace {

#define KW_BUILTIN(name) void name(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args)

// Argument checks of a timeline argument: strict reports an index outside the
// table; lenient does not; silent also takes values of another kind as -1.
int32_t Strict(RValue* args, int i) { return Arg_GetRef(args, i, REF_TIMELINE, TimeLine_Count(), nullptr, false, false); }
int32_t Lenient(RValue* args, int i) { return Arg_GetRef(args, i, REF_TIMELINE, TimeLine_Count(), nullptr, true, false); }
int32_t Silent(RValue* args, int i) { return Arg_GetRef(args, i, REF_TIMELINE, TimeLine_Count(), nullptr, true, true); }

KW_BUILTIN(F_TimelineExists) { Value_SetReal(result, TimeLine_Exists(Silent(args, 0)) ? 1.0 : 0.0); }

KW_BUILTIN(F_TimelineGetName) { Value_InitString(result, TimeLine_GetName(Lenient(args, 0))); }

KW_BUILTIN(F_TimelineAdd) { Value_InitRefTyped(result, REF_TIMELINE, TimeLine_Add()); }

KW_BUILTIN(F_TimelineDelete) {
    const int32_t index = Strict(args, 0);
    if (!TimeLine_Exists(index)) {
        Error_ReportRuntime("Trying to delete non-existing timeline.");
        Value_SetReal(result, 0.0);
        return;
    }
    Value_SetReal(result, TimeLine_Delete(index) ? 1.0 : 0.0);
}

KW_BUILTIN(F_TimelineClear) {
    CTimeLine* t = TimeLine_Get(Strict(args, 0));
    if (t != nullptr) t->Clear();
}

KW_BUILTIN(F_TimelineMomentClear) {
    CTimeLine* t = TimeLine_Get(Lenient(args, 0));
    const int32_t step = Arg_GetInt32(args, 1);
    if (t != nullptr) t->ClearMoment(step);
}

KW_BUILTIN(F_TimelineMomentAddScript) {
    CTimeLine* t = TimeLine_Get(Lenient(args, 0));
    const int32_t step = Arg_GetInt32(args, 1);
    const int32_t script = JS_IsCallable(&args[2]) ? Method_GetFunctionId(&args[2]) : Arg_GetInt32(args, 2);
    if (t == nullptr) return;
    if (t->FindMoment(step) < 0) {
        t->AddScriptMoment(step, script);
    } else {
        t->SetMomentScript(step, script);
    }
}

KW_BUILTIN(F_TimelineSize) {
    const CTimeLine* t = TimeLine_Get(Lenient(args, 0));
    Value_SetReal(result, t != nullptr ? t->GetMomentCount() : -1.0);
}

KW_BUILTIN(F_TimelineMaxMoment) {
    const CTimeLine* t = TimeLine_Get(Lenient(args, 0));
    Value_SetReal(result, t != nullptr ? t->GetMomentTime(t->GetMomentCount() - 1) : -1.0);
}

}  // namespace

void Timeline_RegisterBuiltins() {
    Builtin_Register("timeline_exists", F_TimelineExists, 1);
    Builtin_Register("timeline_get_name", F_TimelineGetName, 1);
    Builtin_Register("timeline_add", F_TimelineAdd, 0);
    Builtin_Register("timeline_delete", F_TimelineDelete, 1);
    Builtin_Register("timeline_clear", F_TimelineClear, 1);
    Builtin_Register("timeline_moment_clear", F_TimelineMomentClear, 2);
    Builtin_Register("timeline_moment_add_script", F_TimelineMomentAddScript, 3);
    Builtin_Register("timeline_size", F_TimelineSize, 1);
    Builtin_Register("timeline_max_moment", F_TimelineMaxMoment, 1);
}
