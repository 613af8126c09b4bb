/*
 * Looks for the option among the command line's tokens first and turns to the environment only
 * when no token matches. Both texts go through ParseCount, so both accept the same numbers.
 */
#include "demo/DemoOptions.h"

#include <errno.h>
#include <stdlib.h>

#include "demo/DemoAssets.h"

namespace demo {

namespace {

// A whole number from 1 to INT32_MAX, nothing else in the text.
bool ParseCount(const std::string& text, int32_t* count) {
    // strtoll itself would skip leading spaces and accept a sign, so " 5" and "+5" are turned away
    // here.
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    errno = 0;
    char* end = nullptr;
    const long long value = strtoll(text.c_str(), &end, 10);
    // "12x" stops at the x and fails, and a number too long for long long fails through errno.
    if (errno != 0 || *end != '\0' || value < 1 || value > INT32_MAX) return false;
    *count = int32_t(value);
    return true;
}

}  // namespace

bool ParseBenchCount(const std::vector<std::string>& tokens, const char* environment, int32_t* count,
                     std::string* error) {
    *count = 0;
    for (size_t i = 1; i < tokens.size(); ++i) {
        if (tokens[i] != kBenchOption) continue;
        // An option that is the last token gets an empty value, which ParseCount rejects, so
        // "-bench" alone is an error.
        const std::string value = i + 1 < tokens.size() ? tokens[i + 1] : std::string();
        if (ParseCount(value, count)) return true;
        *error = std::string(kBenchOption) + " needs a number of instances from 1 up, not \"" + value + "\"";
        return false;
    }
    // An unset or empty variable leaves the count at 0, a play run.
    if (environment == nullptr || environment[0] == '\0') return true;
    if (ParseCount(environment, count)) return true;
    *error = std::string(kBenchEnvironment) + " must be a number of instances from 1 up, not \"" + environment + "\"";
    return false;
}

}  // namespace demo
