// Runtime errors: the one reporter every runtime error goes through.
// The reporter formats the text (at most 1024 characters). Once the game file
// is loaded it raises the error as a script exception; before that the text is
// kept as the last error and shown, and the reporter returns to its caller,
// which carries on as each routine says.
#pragma once

void Error_ReportRuntime(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Error_ReportText(const char* text);

// The handler that takes over a formatted report (the exception machinery, or
// a test that captures reports). Null restores the default.
typedef void (*ErrorReportHandler)(const char* text);
void Error_SetReportHandler(ErrorReportHandler handler);

// The handler that shows a fatal report made outside the exception path (the
// report of an uncaught exception, Error_ShowFatal). Null restores the default:
// the text is printed on the console.
typedef void (*ErrorShowHandler)(const char* text);
void Error_SetShowHandler(ErrorShowHandler handler);

// The text of the last report and the number of reports made so far.
const char* Error_LastText();
int Error_ReportCount();
void Error_ClearLast();
