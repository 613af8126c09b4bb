// The modal dialogs game code opens (a question, an input query) and the
// crash handler of "-minidump"/"-fullminidump".
#pragma once

#include <string>

// The modal question with the window caption as title; true for Yes. Prints
// "Finished dialog - IDOK\n" or "Finished dialog - IDCANCEL\n".
bool Question_Show(const char* title, const char* text);
// The modal input query; true and the text on OK, false and "" on Cancel.
bool InputQuery_Show(const char* title, const char* prompt, const char* defaultText, std::string* result);

// Installs the crash handler when the command line asks for dumps: files go to
// the "-minidumpdir" folder, else the save area; each dump ends with the
// script call stack.
void CrashDump_InstallFromCommandLine();
