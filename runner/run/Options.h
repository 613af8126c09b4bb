// The game options chunk "OPTN": the option flags, the window colour and the
// option constants the game was built with, plus the two code-runtime
// switches the flags drive (array copy-on-write and lax number text).
//
// Layout of the body (little-endian):
//   0x00 i32  format marker: negative for the current format; an older format
//             carries nothing this runner reads
//   0x04 i32  format version, must be 2
//   0x08 u64  option flags (kOption* bits)
//   0x10 i32  unused
//   0x14 u32  window colour, 0xBBGGRR
//   0x18      9 unused u32
//   0x3C u32  number of constants
//   0x40      per constant {u32 name offset, u32 value offset}: texts
//
// "options.ini" beside the game file (read at start-up, before the window
// exists) adjusts a few runner settings:
//   [Windows] VertexBufferMethod  0 single, 1 several, 2 no vertex buffers
//                                 (unless "-multivb" or "-novb" was given)
//   [Windows] AlternateSyncMethod non-zero: manual vertical-sync pacing
//   [Windows] SleepMargin         milliseconds, negative taken as 0 (unless
//                                 "-sleepmargin" was given)
//   [DEFAULT] Debug               non-zero: debug flag and the overlay's open word
//   [DEFAULT] Trace               non-zero: script call tracing
// Numbers are whole numbers from the value's leading digits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DataPackage_Chunk;
class IniFile;

// Bits of GameOptions::OptionFlags.
constexpr uint64_t kOptionFullScreen = 1ull << 0;         // start full-screen (cleared by "-inawindow")
constexpr uint64_t kOptionInterpolate = 1ull << 1;        // interpolate pixels
constexpr uint64_t kOptionNoBorder = 1ull << 3;
constexpr uint64_t kOptionShowCursor = 1ull << 4;
constexpr uint64_t kOptionSizeable = 1ull << 5;
constexpr uint64_t kOptionAltEnterFullScreen = 1ull << 9;  // Alt+Enter toggles full-screen
constexpr uint64_t kOptionFreezeUnfocused = 1ull << 15;   // skip update and draw while another window is active
constexpr uint64_t kOptionAbortOnErrors = 1ull << 21;     // the runtime error dialog offers abort only
constexpr uint64_t kOptionLegacyCollision = 1ull << 27;
constexpr uint64_t kOptionNoSandbox = 1ull << 28;         // save-area sandbox off
constexpr uint64_t kOptionArrayCopyOnWrite = 1ull << 29;
constexpr uint64_t kOptionLaxJson = 1ull << 30;           // its inverse is a JSON reader option
constexpr uint64_t kOptionLaxNumberText = 1ull << 31;     // text after a number is ignored when parsing
constexpr uint64_t kOptionSelfBinding = 1ull << 32;       // its inverse picks the method-call self rule
constexpr uint64_t kOptionAudioOption = 1ull << 33;       // its inverse is an audio engine option

struct GameOptions {
  uint64_t OptionFlags = kOptionShowCursor | kOptionAltEnterFullScreen;
  uint32_t windowColour = 0xFFFFFF;  // 0xBBGGRR
  int sleepMargin = -1;              // "@@SleepMargin" in milliseconds; -1: not given
  bool drawColourSet = false;        // "@@DrawColour" was given
  uint32_t drawColour = 0;           // 0xBBGGRR
  int versionMajor = 0;              // "@@VersionMajor" .. "@@VersionRevision"
  int versionMinor = 0;
  int versionBuild = 0;
  int versionRevision = 0;
  // Every other constant, in chunk order: names[i] = values[i].
  std::vector<std::string> constantNames;
  std::vector<std::string> constantValues;
};

// The options of the loaded package.
extern GameOptions g_GameOptions;

// Puts the defaults back (every flag off but show-cursor and Alt+Enter, white
// window colour, no constants) and sets the runtime switches to match. The
// dispatcher calls it before the chunks are read.
void Options_Reset();

// Reads an "OPTN" body into g_GameOptions and applies the runtime switches.
// `data`/`dataSize` are the whole package, in which the constants' texts lie.
// An older format reads nothing and returns true. False when the version is
// not 2 (nothing read) or the chunk is broken: too short for its fields or
// its constant list, or a text outside the package (reported on the debug
// console; g_GameOptions left as it was).
bool Options_LoadChunk(const uint8_t* body, uint32_t size, const uint8_t* data, size_t dataSize);

// The dispatcher's reader. A version other than 2 is passed over (the load
// goes on); a broken chunk is refused.
bool Options_Read(const DataPackage_Chunk& chunk);

// Start-up, once the game file is known: hands the game file and the command
// line to the file layer, then reads "options.ini" beside the game file
// (logging "Checking if INIFile exists at %s" and, when it does,
// "INIFile %s Exists, loading....") and applies it with
// Options_ReadStartupIni, which runs even without the file. A game path
// without any folder separator looks for no "options.ini".
void Options_LoadStartupIni(const std::string& gameFile);
// The "options.ini" document kept for the run; null when there was none.
extern IniFile* g_StartupIni;
// The [Windows] settings of the table above; nothing without a document.
void Options_ReadIni(IniFile* ini);
// Options_ReadIni, then the [DEFAULT] settings.
void Options_ReadStartupIni(IniFile* ini);
