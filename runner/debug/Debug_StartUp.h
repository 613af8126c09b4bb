// Start-up of the developer services: the console's log files and system
// debug output, and the runtime error reporter with its settings.
#pragma once

#include <stdint.h>

#include "runner/run/CommandLine.h"
#include "runner/run/Options.h"

// Applies "-output", "-debugoutput", "-outputdebugstring", "-noerrors" and
// "-headless" and installs the error reporter. optionFlags: the data
// package's option flags word, read whenever a report is shown.
void Debug_StartUp(const CommandLineOptions& options, const uint64_t* optionFlags);

// The program's own settings: g_CommandLine and the loaded package's options.
inline void Debug_StartUpFromCommandLine() { Debug_StartUp(g_CommandLine, &g_GameOptions.OptionFlags); }
