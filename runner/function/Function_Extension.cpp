#include "runner/function/Function_Extension.h"

#include <string.h>

#include "runner/code/Code_Error.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/debug/DLL_Functions.h"
#include "runner/debug/Extension_Main.h"
#include "runner/run/CommandLine.h"

namespace {

// external_define's arguments before the argument types.
constexpr int kDefineFixedArguments = 5;

// In wallpaper mode game code may not reach DLLs; the call goes on after the report.
void CheckWallpaper(const char* routine) {
    if (g_CommandLine.wallpaper) Error_ReportRuntime("Error :: %s invalid in a Live Wallpaper\n", routine);
}

// The index of the package named by the one argument (-1 when none),
// reporting a wrong argument count.
int32_t PackageArg(int argc, RValue* args, const char* routine) {
    if (argc != 1) {
        Error_ReportRuntime("%s() - requires one argument to be passed in", routine);
        return -1;
    }
    return Extension_FindPackage(Arg_GetString(args, 0));
}

#define KW_BUILTIN(name) void name(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args)

}  // namespace

void Extension_GetOptionValue(RValue* result, const char* package, const char* option) {
    Value_Free(result);
    Value_InitUndefined(result);
    if (package == nullptr || option == nullptr) return;
    Extension_ReadOption(Extension_FindPackage(package), option, result);
}

KW_BUILTIN(F_ExternalDefine) {
    (void)self, (void)other;
    Value_SetReal(result, -1);
    CheckWallpaper("external_define");
    if (argc < kDefineFixedArguments) {
        Error_ReportRuntime("Wrong number of arguments to external_define()");
        return;
    }
    const int32_t count = Arg_GetInt32(args, 4);
    if (argc != count + kDefineFixedArguments) {
        Error_ReportRuntime("Wrong number of arguments to external_define()");
        return;
    }
    if (count > kDllMaxArguments) {
        Error_ReportRuntime("DLL functions can have at most 16 arguments");
        return;
    }
    int32_t stringArguments[kDllMaxArguments] = {};
    for (int32_t i = 0; i < count; ++i) {
        const int32_t type = Arg_GetInt32(args, kDefineFixedArguments + i);
        if (count > kDllMaxMixedArguments && type != 0) {
            Error_ReportRuntime("DLL functions with more than 4 arguments cannot have string arguments");
            return;
        }
        stringArguments[i] = type == 1 ? 1 : 0;
    }
    const char* dll = Arg_GetString(args, 0);
    const char* name = Arg_GetString(args, 1);
    const int32_t convention = Arg_GetInt32(args, 2);
    const bool stringResult = Arg_GetInt32(args, 3) == 1;
    const int32_t id = DLL_DefineExternal(dll, name, convention, count, stringArguments, stringResult);
    if (id == -1) Error_ReportRuntime("Error defining an external function.");
    Value_SetReal(result, id);
}

KW_BUILTIN(F_ExternalCall) {
    CheckWallpaper("external_call");
    const int32_t id = argc > 0 ? Arg_GetInt32(args, 0) : -1;
    if (id < 0) {
        Value_SetReal(result, -1);
        return;
    }
    Extension_CallFunction(self, other, id, argc - 1, args + 1, result);
}

KW_BUILTIN(F_ExternalFree) {
    (void)result, (void)self, (void)other;
    CheckWallpaper("external_free");
    if (argc > 0) DLL_FreeExternal(Arg_GetString(args, 0));
}

KW_BUILTIN(F_ExtensionExists) {
    (void)self, (void)other;
    if (argc != 1) {
        Error_ReportRuntime("extension_exists() - requires one argument to be passed in");
        return;
    }
    Value_SetReal(result, Extension_FindPackage(Arg_GetString(args, 0)) >= 0 ? 1 : 0);
}

KW_BUILTIN(F_ExtensionGetVersion) {
    (void)self, (void)other;
    const int32_t package = PackageArg(argc, args, "extension_get_version");
    if (argc == 1) Extension_GetVersion(package, result);
}

KW_BUILTIN(F_ExtensionGetOptionCount) {
    (void)self, (void)other;
    const int32_t package = PackageArg(argc, args, "extension_get_option_count");
    if (argc == 1) Extension_GetOptionCount(package, result);
}

KW_BUILTIN(F_ExtensionGetOptionNames) {
    (void)self, (void)other;
    const int32_t package = PackageArg(argc, args, "extension_get_option_names");
    if (argc == 1) Extension_GetOptionNames(package, result);
}

KW_BUILTIN(F_ExtensionGetOptions) {
    (void)self, (void)other;
    const int32_t package = PackageArg(argc, args, "extension_get_options");
    if (argc == 1) Extension_GetOptions(package, result);
}

KW_BUILTIN(F_ExtensionGetOptionValue) {
    (void)self, (void)other;
    if (argc != 2) {
        Error_ReportRuntime("extension_get_option_value() - requires two arguments to be passed in");
        return;
    }
    const char* package = Arg_GetString(args, 0);
    const char* option = Arg_GetString(args, 1);
    Extension_GetOptionValue(result, package, option);
}
