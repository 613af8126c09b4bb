// Linked into test programs that use the graphics driver: the driver's own
// allocations (some in modules it unloads again) would otherwise be reported
// as leaks by the sanitizer build.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }
