// The command line: options that adjust the runner, read once per start-up
// before any subsystem is initialised.
//
// Every option lands in one record, `CommandLineOptions`; the area that owns a
// setting reads it from there later. Options are matched exactly (case matters,
// whole token). An option that takes an argument consumes the next token as it
// is, even when it starts with '-'; at the end of the command line it takes an
// empty argument (and says so on the debug console). Tokens that are not options
// are ignored. Every token is also kept, in order, for `parameter_count` and
// `parameter_string`.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

// The window's monitor as "-monitor" chose it.
enum class CommandLineMonitor : uint8_t {
    Default,  // "-monitor" not given
    Span,     // "span": all monitors
    Main,     // "main": the main monitor
    Number,   // anything else: monitor `monitorNumber`
};

// Overlay flag value that "-debug" puts in both overlay flag words.
constexpr uint32_t kCommandLineDebugOverlay = 0x40000002;
// Bits "-audiodebug" adds to both overlay flag words (the overlay's audio view).
constexpr uint32_t kCommandLineAudioDebugOverlay = 0x40000010;

struct CommandLineOptions {
    // Every token of the command line in order, the executable's path first.
    std::vector<std::string> tokens;

    std::string gameFile;         // "-game"; empty: none known. Set beforehand to "data.win" beside the executable when it exists
    bool debug = false;           // "-debug", only when no game file was known at that point
    uint32_t debugOverlayFlags[2] = {0, 0};  // both overlay flag words ("-debug", "-audiodebug")
    bool trace = false;           // "-trace": the code runtime prints each script call and code block
    bool vmTrace = false;         // "-vmtrace": interpreter tracing
    bool noExtensions = false;    // "-ext": calls of extension functions return at once
    bool noErrors = false;        // "-noerrors": no runtime error dialog until the options chunk is read
    bool codeExecutorEnabled = true;  // cleared by "-oldexec": code blocks run through the executor do nothing
    bool noAudio = false;         // "-noaudio": the audio engine is never started
    bool inAWindow = false;       // "-inawindow": the start-full-screen flag of the header and options is cleared
    bool miniDump = false;        // "-minidump": crash handling, small dumps
    bool fullMiniDump = false;    // "-fullminidump": crash handling, full-memory dumps
    bool outputDebugString = false;  // "-outputdebugstring": console lines also go to the system's debug output
    std::string miniDumpDir;      // "-minidumpdir": folder for crash dumps
    std::string exitGame;         // "-exit": game file to restart with when this game ends
    std::string dir;              // "-dir": stored, read by nothing
    std::string zbDebugPath;      // "-zbdebugpath": stored, read by nothing
    std::string inputFile;        // "-record" / "-playback": the recording file both share
    bool record = false;          // "-record": input recording into `inputFile`
    bool playback = false;        // "-playback": input playback from `inputFile`
    bool steam = false;           // "-steam": no `external_define`, `external_call`, `external_free`
    bool software = false;        // "-software": stored, read by nothing
    bool intel = false;           // "-intel": stored, read by nothing
    bool networkDebug = false;    // "-networkdebug": received network data is printed
    bool vanillaGfx = false;      // "-vanillaGFX": stored, read by nothing
    std::string outputFile;       // "-output": output console lines are appended to it
    std::string debugOutputFile;  // "-debugoutput": debug console lines are appended to it
    bool headless = false;        // "-headless": no frame loop, no splash, no dialogs
    std::string profileDumpFile;  // "-profiledump" file ...
    int32_t profileDumpCount = 0; // ... and count
    int32_t sleepMargin = 0;      // "-sleepmargin" in milliseconds, meaningful when sleepMarginSet
    bool sleepMarginSet = false;  // options.ini does not change a margin given here
    bool vbMethodSet = false;     // "-multivb" or "-novb": options.ini does not change the method
    bool multiVb = false;         // "-multivb": several vertex buffers (single-buffer mode off)
    bool noVb = false;            // "-novb": no vertex buffers
    bool compressTextures = false;  // "-compresstextures": stored, read by nothing
    bool manualVSync = false;     // "-manualvsync": manual vertical-sync pacing
    bool noDirectInput = false;   // "-nodirectinput": gamepads without the DirectInput path
    bool runTest = false;         // "-runTest": stored, read by nothing
    bool wallpaper = false;       // "-wallpaper": live-wallpaper mode
    CommandLineMonitor monitor = CommandLineMonitor::Default;  // "-monitor"
    int32_t monitorNumber = 0;    // with CommandLineMonitor::Number
};

// The process's options, read by every area.
extern CommandLineOptions g_CommandLine;

// Reads the next token of `text` from `position`: separators (bytes 0x01 to
// 0x20) are skipped; bytes are copied until a separator outside double quotes
// or the end; a double quote toggles quoting and is not copied. Returns the
// position after the token, and whether a token was found (false when only
// separators remained).
size_t CommandLine_NextToken(const char* text, size_t position, std::string* token, bool* found);

// Parses a whole UTF-8 command line (the executable's path first). Resets the
// options every parse resets (code executor, overlay flags, debug, "-ext",
// "-record", "-playback", "-noaudio", "-inawindow", the token list) and keeps
// the others, the game file among them.
void CommandLine_Parse(const char* commandLine, CommandLineOptions* options = &g_CommandLine);

// The same over arguments the system has already split (argv[0] first): each
// argument is one token, taken as it is.
void CommandLine_ParseArgs(int argc, const char* const* argv, CommandLineOptions* options = &g_CommandLine);

// A whole number from the leading digits of `text`; 0 when there are none;
// INT32_MAX when the digits go past it.
int32_t CommandLine_Number(const char* text);
