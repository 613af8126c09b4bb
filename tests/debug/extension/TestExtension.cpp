// A small extension library for the extension tests: functions of every call
// shape, the initialise entry that keeps the runner interface, a callback
// registration and the pre-graphics entry. It knows the runner only through
// the table it is handed.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>

// Only the layout the built-in-signature function touches.
struct RValue {
    double real;
    uint32_t flags;
    uint32_t kind;
};
class CInstance;

namespace {

const void* const* g_table = nullptr;
void* g_tableCopy[100];
size_t g_tableSize = 0;
int g_initialised = 0;
int g_registered = 0;
int g_initCalls = 0;
std::string g_text;
std::string g_preGraphics;

const char* Keep(const std::string& text) {
    g_text = text;
    return g_text.c_str();
}

}  // namespace

extern "C" {

double ext_zero() { return 7; }
double ext_add(double a, double b) { return a + b; }
double ext_mixed(double a, const char* s, double b) { return s != nullptr ? a + double(strlen(s)) * b : -1; }
const char* ext_describe(const char* s, double d) {
    char text[64];
    snprintf(text, sizeof text, "%s=%g", s != nullptr ? s : "(null)", d);
    return Keep(text);
}
const char* ext_concat4(const char* a, const char* b, const char* c, const char* d) {
    return Keep(std::string(a) + "|" + b + "|" + c + "|" + d);
}
const char* ext_null_text() { return nullptr; }
// Weighted sums: each argument lands in its own place.
double ext_sum6(double a, double b, double c, double d, double e, double f) {
    return a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f;
}
double ext_sum16(double a1, double a2, double a3, double a4, double a5, double a6, double a7, double a8, double a9,
                 double a10, double a11, double a12, double a13, double a14, double a15, double a16) {
    const double a[] = {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16};
    double sum = 0;
    for (int i = 0; i < 16; ++i) sum += (i + 1) * a[i];
    return sum;
}

void ZBExtensionInitialise(const void* const* table, size_t size) {
    g_table = table;  // only valid during this call
    g_tableSize = size;
    memcpy(g_tableCopy, table, sizeof g_tableCopy);
    ++g_initialised;
    reinterpret_cast<void (*)(const char*, ...)>(g_tableCopy[0])("test extension %d%%\n", 42);
}
double ext_table_size() { return double(g_tableSize); }
double ext_initialised() { return g_initialised; }

// Runner interface entries 95, 96 and 99 through the kept copy.
const char* ext_option_text(const char* extension, const char* option) {
    return reinterpret_cast<const char* (*)(const char*, const char*)>(g_tableCopy[95])(extension, option);
}
double ext_option_real(const char* extension, const char* option) {
    return reinterpret_cast<double (*)(const char*, const char*)>(g_tableCopy[96])(extension, option);
}
const char* ext_version(const char* extension) {
    return reinterpret_cast<const char* (*)(const char*)>(g_tableCopy[99])(extension);
}

void ext_RegisterCallbacks(void*, void*, void*, void*) { ++g_registered; }
double ext_registered() { return g_registered; }

void PreGraphicsInitialisation(const char* argument) { g_preGraphics = argument; }
const char* ext_pregraphics() { return g_preGraphics.c_str(); }

double ext_init_fn() { return ++g_initCalls; }
double ext_init_calls() { return g_initCalls; }

}  // extern "C"

// The built-in signature: the result is 10 times the argument count plus the
// first argument.
void ext_builtin(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    result.real = argc * 10 + (argc > 0 ? args[0].real : 0);
    result.flags = 0;
    result.kind = 0;
}
