// The shared runner block: 136 bytes of shared memory holding the window
// state that a runner hands to a runner it starts. A runner started that way
// finds the block's handle (a file descriptor it inherited, in hexadecimal)
// in the environment variable "KILNWORKS_RUNNER_BLOCK_HANDLE"; any other
// runner makes a fresh block filled with the defaults. Main thread only; the
// ready counter is the one field another process polls.
#pragma once

#include <cstdint>

struct SharedRunnerBlock {
    int32_t requestedWidth;    // 0x00 the game's client size, possibly clamped
    int32_t requestedHeight;   // 0x04
    int32_t outerWidth;        // 0x08 window size with its frame, as created
    int32_t outerHeight;       // 0x0C
    int32_t windowX;           // 0x10 outer window position (client position at a hand-over)
    int32_t windowY;           // 0x14
    int32_t savedWidth;        // 0x18 windowed client size to return to after fullscreen; -1 none
    int32_t savedHeight;       // 0x1C
    int32_t createStyle;       // 0x20 style to create the window with (kBlockStyle* bits)
    int32_t currentStyle;      // 0x24 style in force
    int32_t borderlessStyle;   // 0x28
    int32_t windowedStyle;     // 0x2C
    int32_t minWidth;          // 0x30 user-resize limits; <= 0 none
    int32_t maxWidth;          // 0x34
    int32_t minHeight;         // 0x38
    int32_t maxHeight;         // 0x3C
    uint8_t hasFocus;          // 0x40 1 while the window has the keyboard focus
    uint8_t fullscreen;        // 0x41 1 while the game is in fullscreen
    uint8_t exclusiveFullscreen;   // 0x42 held by the display
    uint8_t borderlessFullscreen;  // 0x43 fullscreen done as a borderless window
    uint8_t unused44[4];       // 0x44
    uint64_t windowHandle;     // 0x48
    uint32_t ownerThreadId;    // 0x50 main thread of the runner owning the window
    uint8_t timingOverride;    // 0x54 set by a parent: the main loop does not pace on vertical blanks
    uint8_t unused55[3];       // 0x55
    int32_t readyCounter;      // 0x58 raised by the new runner after its first present
    uint8_t placement[44];     // 0x5C the parent window's placement record, its length first
};
static_assert(sizeof(SharedRunnerBlock) == 136, "the block's layout is shared with other processes");

// The style words' bit on this platform: the window has its border.
constexpr int32_t kBlockStyleBorder = 0x1;

// Part of the pre-load initialisation. With the environment variable set:
// maps the inherited block and removes the variable; a handle that cannot be
// mapped ends the process with code 1 after saying so. A block that a game
// change filled (it names the runner taking over) hands its window's place,
// size and style to the window this runner makes. Otherwise, unless the
// process has a block already (a later pass keeps its own), makes a new one
// with the defaults; when no shared memory can be had the runner goes on
// with a private copy of the defaults.
void SharedRunnerBlock_Open();

// The block in force (shared or the private copy); never null.
SharedRunnerBlock* SharedRunnerBlock_Get();


struct WindowHandOver;

// Before a runner is started for a game change: the window's hand-over goes
// into the block, marked as taken over by ownerPid (no window: the next
// runner opens its own), and, when the block is shared, its handle into the
// environment variable for the new process to inherit. False when the
// runner has only its private copy: nothing can reach the new process then.
bool SharedRunnerBlock_PassHandle(const WindowHandOver& handOver, uint32_t ownerPid);
// Removes the variable again (the new runner has it, or did not start).
void SharedRunnerBlock_ClearHandle();

// After a frame was presented: the first one of a runner that took over a
// window tells the runner that handed it over, which then ends.
void SharedRunnerBlock_NoteFirstPresent();
