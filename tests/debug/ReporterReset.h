// Takes the error reporter that start-up installs out again and forgets the
// aborting state a report left, so that the next case starts as a fresh
// runner does.
#pragma once

#include "runner/code/Code_Error.h"
#include "runner/code/Code_Exception.h"
#include "runner/debug/Error_Report.h"

namespace errtest {

inline void UninstallReporter() {
    Error_SetReportHandler(nullptr);
    Error_SetShowHandler(nullptr);
    Exception_SetHeadingSource(nullptr);
    g_ErrorAborting = false;
}

}  // namespace errtest
