#include "runner/debug/Debug_StartUp.h"

#include "runner/base/Console.h"
#include "runner/debug/Error_Report.h"

void Debug_StartUp(const CommandLineOptions& options, const uint64_t* optionFlags) {
    Console_SetLogFiles(options.outputFile.c_str(), options.debugOutputFile.c_str());
    Console_SetSystemDebugOutput(options.outputDebugString);
    Error_Configure(!options.noErrors, options.headless, optionFlags);
    Error_InstallReporter();
}
