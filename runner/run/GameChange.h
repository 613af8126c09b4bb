// A game change: another game starts in a new runner process, which takes
// this runner's window over through the shared runner block, and this
// process ends. Main thread only.
#pragma once

// Starts the program (empty: this executable, its working folder then the
// current folder with the given text appended as it is, "Setting workingdir
// to %s" logged) with the parameters, split into arguments by the runner's
// command-line reader (never by a shell), in the working folder, with the
// window's state in the shared runner block and the block's handle in the
// environment.
//
// Does not return once the program has started: this runner's background
// work, sound, collector thread, data structures and files end, its window
// stays on screen until the new runner has shown its first frame (30
// seconds at most), and the process exits with 0, or with the new runner's
// exit code when that one ends before showing a frame. False when this
// executable's path cannot be found or the program cannot be started
// ("CreateProcess() failed with error code: 0x%x" logged, the environment
// variable removed again): the game goes on.
bool GameChange_Start(const char* program, const char* parameters, const char* workingFolder);
