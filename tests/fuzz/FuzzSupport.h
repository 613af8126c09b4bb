// What every fuzz target shares: the runner state a target starts from (made
// once per process), calls of built-ins by name, files in a save area of the
// process's own, and the release of what an input made, so that every input
// starts from the same state.
//
// A target is one file: LLVMFuzzerTestOneInput hands the bytes to one reader
// of outside bytes and puts back everything the reader may have made.
// Runtime errors the readers report are the expected answer to bad bytes:
// they are kept off the console. Once a game is loaded they are thrown, as
// in the running program, and a target catches them where the program's
// frame would (Answered below); a report nothing catches ends the game,
// which here throws GameEnded back to the target instead of ending the
// process. Set KW_FUZZ_VERBOSE=1 to see the
// console and the reports while reproducing a finding.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "runner/code/Code_Exception.h"
#include "runner/code/Code_Value.h"

namespace fuzz {

// Quiet console and reports, built-ins registered, the subsystems started,
// the globals a load makes (the object container among them, which holds the
// shared prototypes) and a fresh save area (removed when the process ends).
// Safe to call again.
void Init();

// What a game ending by an uncaught exception throws in a fuzz process: the
// exit code it would have ended with.
struct GameEnded {
    int code;
};

// Runs the reader; a runtime error it raises unwinds to here, as it unwinds
// to the frame in the running game. True when it ran to its end.
template <class Reader>
bool Answered(Reader&& reader) {
    try {
        reader();
        return true;
    } catch (ZBKWLException&) {
        return false;
    }
}

// The process's temporary folder: the game's folder "game/" and the save area
// "data/Fuzz/" lie below it, and nothing a target does may reach outside it.
const std::string& RootFolder();

// The bytes as a text (cut at the first NUL, as the runner's C texts are).
std::string Text(const uint8_t* data, size_t size);

// Values handed to Call, which takes them over.
RValue Real(double value);
RValue String(const std::string& text);

// Calls the built-in `name` with the arguments, frees them and the result.
// Gives the result's number (0 when it is not a number).
double Call(const char* name, std::initializer_list<RValue> args);

// Writes the bytes as the file `name` of the save area and gives the full
// path; the file layer finds it by `name` alone.
std::string WriteSaveFile(const char* name, const uint8_t* data, size_t size);

// A new buffer of the type holding exactly these bytes (a larger one would
// read on into its spare bytes); gives its index.
int32_t NewBuffer(const uint8_t* data, size_t size, int32_t type);

// Frees what built-ins made during an input: data structures, buffers and
// whatever the collector can reclaim.
void FreeRunState();

// A started game made with tools/pack: two objects, room 0 current with an
// instance of each, and the virtual keys. Made on the first call; it stays
// for the process.
void StartSmallGame();

// The bytes of a game save of the running game (game_save_buffer).
std::vector<uint8_t> SaveGameBytes();

// Queues the bytes as a saved game and applies it as the next frame would.
// True when the whole save was read; *raised (when given) tells whether a
// runtime error ended the load.
bool LoadGameBytes(const uint8_t* data, size_t size, bool* raised = nullptr);

// The first byte picks one of `count` cases (0 for empty input); *data and
// *size are moved past it.
unsigned TakeSelector(const uint8_t** data, size_t* size, unsigned count);

}  // namespace fuzz
