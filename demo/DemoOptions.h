// What a run of the demo was asked for: the play room, or the sprite
// benchmark with a number of instances ("-bench N" on the command line, else
// the KW_DEMO_BENCH environment variable).
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace demo {

// The benchmark's instance count from the command line's tokens (the program
// first) and the environment variable's value (null when unset): 0 for a play
// run. False, with *error saying why, when either gives something that is not
// a whole number from 1 up; the command line wins over the environment.
bool ParseBenchCount(const std::vector<std::string>& tokens, const char* environment, int32_t* count,
                     std::string* error);

}  // namespace demo
