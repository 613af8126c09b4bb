#include "runner/function/Function_Extension.h"

#include <stdlib.h>
#include <string.h>

#include <vector>

#include "runner/base/Base64.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/function/Function_Array.h"
#include "runner/run/CommandLine.h"

namespace {

const ExtensionPackage* g_packages = nullptr;
int32_t g_packageCount = 0;

// DLL functions take at most this many arguments, and only up to
// kMaxStringArgumentCount of them may be strings.
constexpr int32_t kMaxDllArguments = 16;
constexpr int32_t kMaxStringArgumentCount = 4;
// external_define's arguments before the argument types.
constexpr int kDefineFixedArguments = 5;

const ExtensionPackage* FindPackage(const char* name) {
    for (int32_t i = 0; i < g_packageCount; ++i) {
        if (g_packages[i].name != nullptr && strcmp(g_packages[i].name, name) == 0) return &g_packages[i];
    }
    return nullptr;
}

const ExtensionOption* FindOption(const ExtensionPackage* package, const char* name) {
    for (int32_t i = 0; i < package->optionCount; ++i) {
        if (package->options[i].name != nullptr && strcmp(package->options[i].name, name) == 0) {
            return &package->options[i];
        }
    }
    return nullptr;
}

// The option's stored text decoded and typed into result (released first).
void TypedValue(RValue* result, const ExtensionOption& option) {
    Value_Free(result);
    Value_InitUndefined(result);
    if (option.value == nullptr) return;
    std::vector<uint8_t> decoded(strlen(option.value) * 3 / 4 + 4);
    Base64_Decode(option.value, decoded.data(), decoded.size(), true);
    const char* text = reinterpret_cast<const char*>(decoded.data());
    switch (option.type) {
        case kExtensionOptionBool: Value_SetBool(result, strcmp(text, "True") == 0 ? 1 : 0); break;
        case kExtensionOptionNumber: Value_SetReal(result, strtod(text, nullptr)); break;
        case kExtensionOptionString: Value_AssignString(result, text); break;
        default: break;
    }
}

// In wallpaper mode game code may not reach DLLs; the call goes on after the report.
void CheckWallpaper(const char* routine) {
    if (g_CommandLine.wallpaper) Error_ReportRuntime("Error :: %s invalid in a Live Wallpaper\n", routine);
}

// The package named by the one argument, reporting a wrong argument count.
const ExtensionPackage* PackageArg(int argc, RValue* args, const char* routine) {
    if (argc != 1) {
        Error_ReportRuntime("%s() - requires one argument to be passed in", routine);
        return nullptr;
    }
    return FindPackage(Arg_GetString(args, 0));
}

// No library is loaded for game code, so no DLL function can be defined.
int32_t DefineDllFunction(const char* /*dll*/, const char* /*name*/, int32_t /*convention*/, int32_t /*count*/,
                          const bool* /*stringArguments*/, bool /*stringResult*/) {
    return -1;
}

#define KW_BUILTIN(name) void name(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args)

}  // namespace

void Extension_SetPackages(const ExtensionPackage* packages, int32_t count) {
    g_packages = count > 0 ? packages : nullptr;
    g_packageCount = g_packages != nullptr ? count : 0;
}

void Extension_GetOptionValue(RValue* result, const char* package, const char* option) {
    Value_Free(result);
    Value_InitUndefined(result);
    const ExtensionPackage* p = package != nullptr ? FindPackage(package) : nullptr;
    const ExtensionOption* o = p != nullptr && option != nullptr ? FindOption(p, option) : nullptr;
    if (o != nullptr) TypedValue(result, *o);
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
    if (count > kMaxDllArguments) {
        Error_ReportRuntime("DLL functions can have at most 16 arguments");
        return;
    }
    bool stringArguments[kMaxDllArguments] = {};
    for (int32_t i = 0; i < count; ++i) {
        const int32_t type = Arg_GetInt32(args, kDefineFixedArguments + i);
        if (count > kMaxStringArgumentCount && type != 0) {
            Error_ReportRuntime("DLL functions with more than 4 arguments cannot have string arguments");
            return;
        }
        stringArguments[i] = type == 1;
    }
    const char* dll = Arg_GetString(args, 0);
    const char* name = Arg_GetString(args, 1);
    const int32_t convention = Arg_GetInt32(args, 2);
    const bool stringResult = Arg_GetInt32(args, 3) == 1;
    const int32_t id = DefineDllFunction(dll, name, convention, count, stringArguments, stringResult);
    if (id == -1) Error_ReportRuntime("Error defining an external function.");
    Value_SetReal(result, id);
}

// No DLL function is ever defined, so every id answers -1.
KW_BUILTIN(F_ExternalCall) {
    (void)self, (void)other, (void)argc, (void)args;
    CheckWallpaper("external_call");
    Value_SetReal(result, -1);
}

KW_BUILTIN(F_ExternalFree) {
    (void)result, (void)self, (void)other, (void)argc, (void)args;
    CheckWallpaper("external_free");
}

KW_BUILTIN(F_ExtensionExists) {
    (void)self, (void)other;
    if (argc != 1) {
        Error_ReportRuntime("extension_exists() - requires one argument to be passed in");
        return;
    }
    Value_SetReal(result, FindPackage(Arg_GetString(args, 0)) != nullptr ? 1 : 0);
}

KW_BUILTIN(F_ExtensionGetVersion) {
    (void)self, (void)other;
    const ExtensionPackage* package = PackageArg(argc, args, "extension_get_version");
    if (package != nullptr) Value_AssignString(result, package->version != nullptr ? package->version : "");
}

KW_BUILTIN(F_ExtensionGetOptionCount) {
    (void)self, (void)other;
    const ExtensionPackage* package = PackageArg(argc, args, "extension_get_option_count");
    if (package != nullptr) Value_SetReal(result, package->optionCount);
}

KW_BUILTIN(F_ExtensionGetOptionNames) {
    (void)self, (void)other;
    const ExtensionPackage* package = PackageArg(argc, args, "extension_get_option_names");
    if (package == nullptr) return;
    Array_NewResult(result);
    for (int32_t i = package->optionCount - 1; i >= 0; --i) {
        RValue name;
        Value_InitString(&name, package->options[i].name != nullptr ? package->options[i].name : "");
        Value_SetArrayElement(result, &name, nullptr, i);
        Value_Free(&name);
    }
}

KW_BUILTIN(F_ExtensionGetOptions) {
    (void)self, (void)other;
    const ExtensionPackage* package = PackageArg(argc, args, "extension_get_options");
    if (package == nullptr) return;
    Value_MakeStruct(result);
    for (int32_t i = 0; i < package->optionCount; ++i) {
        const ExtensionOption& option = package->options[i];
        if (option.name == nullptr) continue;
        RValue value;
        Value_InitUndefined(&value);
        TypedValue(&value, option);
        result->obj->AddValue(option.name, &value, 0);
        Value_Free(&value);
    }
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
