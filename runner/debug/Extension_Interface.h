// The runner interface handed to extension libraries: a table of 100
// pointer-sized entries (800 bytes), each a runner function with the C calling
// convention except entries 54 and 55, which point at runner variables. A
// fresh table is filled on the stack for each library and is valid only
// while its initialise entry runs.
#pragma once

#include <stddef.h>
#include <stdint.h>

constexpr int32_t kRunnerInterfaceEntries = 100;
constexpr size_t kRunnerInterfaceBytes = kRunnerInterfaceEntries * sizeof(void*);

// Fills table with the runner's entries.
void ExtensionInterface_Fill(void* table[kRunnerInterfaceEntries]);
// Calls a library's initialise entry, void (const void* table, size_t size),
// with a freshly filled table and its size.
void ExtensionInterface_Hand(void* entry);

// Entries 95, 96 and 99: an option's value as text or real and a package's
// version, by package and option name. The texts belong to the runner.
const char* Extension_GetOptionText(const char* extension, const char* option);
double Extension_GetOptionReal(const char* extension, const char* option);
const char* Extension_GetVersionText(const char* extension);
