// The runner's side of the audio library's platform callbacks: the library's
// memory is counted by the engine allocator, its files open from UTF-8 names,
// its messages reach the debug console, and its locks and threads are the
// runner's.
#pragma once

// Installs the runner's allocator, file, logging, mutex and thread tables into
// the audio library (in that order). Every table is complete, so each setter
// succeeds. The allocator must be in place before the library makes its
// first block, since a block goes back through the table current when it is
// freed: the package's sound and group chunks, read before the library
// starts, install the tables first, and installing them again changes nothing.
void Audio_InstallPlatformCallbacks();
