// ds_exists, ds_set_precision, the registration of every ds_* built-in and the
// switch between the checked and release-mode grid accessors.
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/function/Ds.h"
#include "runner/function/DsBuiltins.h"
#include "runner/function/DsTables.h"

namespace {

DS_BUILTIN(F_DsSetPrecision) { DsCompareEpsilon_Set(Arg_GetReal(args, 0)); }

DS_BUILTIN(F_DsExists) {
    Ds_ReturnBool(result, false);
    if (Value_Kind(&args[0]) == VALUE_UNDEFINED) return;
    Ds_ReturnBool(result, Ds_Exists(&args[0], Arg_GetInt32(args, 1)));
}

}  // namespace

void DataStructures_RegisterBuiltins() {
    Builtin_Register("ds_set_precision", F_DsSetPrecision, 1);
    Builtin_Register("ds_exists", F_DsExists, 2);
    DsStack_RegisterBuiltins();
    DsQueue_RegisterBuiltins();
    DsList_RegisterBuiltins();
    DsMap_RegisterBuiltins();
    DsPriority_RegisterBuiltins();
    DsGrid_RegisterBuiltins();
}
