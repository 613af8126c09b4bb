// Command-line parsing: the text is cut into tokens first (the whole token list
// is kept for the parameter built-ins), then the tokens are matched against the
// option table in order. An option's arguments are the tokens that follow it.
#include "runner/run/CommandLine.h"

#include <string.h>

#include "runner/base/Console.h"

// Turns a command line into a token list and then into option fields. The two entry points clear
// the same group of fields and fill the token list, one by cutting raw text, the other by copying
// arguments that are already split. Both then share one pass that looks tokens up in a constant
// table and runs the matching row's handler. Handlers write straight into the record passed in, so
// a later option sees, and may override, what an earlier one set. Fields outside the reset carry
// over from one parse to the next.
CommandLineOptions g_CommandLine;

namespace {

// What an option does with its arguments (`args` holds `argCount` texts; an
// argument missing at the end of the command line is an empty text).
typedef void (*OptionApply)(CommandLineOptions& o, const std::string* args);

// Most arguments an option takes.
constexpr int kMaxOptionArgs = 2;

// `argCount` must not exceed `kMaxOptionArgs`, because ApplyTokens collects the arguments in a
// fixed array of that size.
struct Option {
    const char* name;
    int argCount;              // tokens it consumes after itself
    // Entries from `argCount` on are null; the message only indexes below `argCount`.
    const char* arguments[kMaxOptionArgs];  // what each argument is, for the missing-argument message
    OptionApply apply;
};

// Zero is not a separator because it ends the text. The bytes of multi-byte UTF-8 characters are
// 0x80 or higher, so such a character is never split.
bool IsSeparator(unsigned char c) { return c >= 0x01 && c <= 0x20; }

void ApplyMonitor(CommandLineOptions& o, const std::string& arg) {
    if (arg == "span") {
        o.monitor = CommandLineMonitor::Span;
    } else if (arg == "main") {
        o.monitor = CommandLineMonitor::Main;
    } else {
        o.monitor = CommandLineMonitor::Number;
        // Text without leading digits, including an empty argument or "Main" with a capital, ends
        // up here as monitor number 0.
        o.monitorNumber = CommandLine_Number(arg.c_str());
    }
}

// Handlers run where their option stands on the command line, so the order given by the user
// matters, not the order of the rows.
const Option kOptions[] = {
    {"-game", 1, {"file"}, [](CommandLineOptions& o, const std::string* a) { o.gameFile = a[0]; }},
    {"-debug", 0, {},
     [](CommandLineOptions& o, const std::string*) {
         // Debugging is for a game chosen here, not for one shipped beside the runner.
         if (!o.gameFile.empty()) return;
         // "-game a.win -debug" leaves this off, while "-debug -game a.win" turns it on.
         o.debug = true;
         // This assigns where "-audiodebug" ORs: "-debug -audiodebug" gives word 0 the value
         // 0x40000012, the reverse order leaves 0x40000002.
         o.debugOverlayFlags[0] = o.debugOverlayFlags[1] = kCommandLineDebugOverlay;
     }},
    {"-trace", 0, {}, [](CommandLineOptions& o, const std::string*) { o.trace = true; }},
    {"-vmtrace", 0, {}, [](CommandLineOptions& o, const std::string*) { o.vmTrace = true; }},
    {"-ext", 0, {}, [](CommandLineOptions& o, const std::string*) { o.noExtensions = true; }},
    {"-noerrors", 0, {}, [](CommandLineOptions& o, const std::string*) { o.noErrors = true; }},
    {"-oldexec", 0, {}, [](CommandLineOptions& o, const std::string*) { o.codeExecutorEnabled = false; }},
    {"-noaudio", 0, {}, [](CommandLineOptions& o, const std::string*) { o.noAudio = true; }},
    {"-inawindow", 0, {}, [](CommandLineOptions& o, const std::string*) { o.inAWindow = true; }},
    {"-minidump", 0, {}, [](CommandLineOptions& o, const std::string*) { o.miniDump = true; }},
    {"-fullminidump", 0, {}, [](CommandLineOptions& o, const std::string*) { o.fullMiniDump = true; }},
    {"-outputdebugstring", 0, {},
     [](CommandLineOptions& o, const std::string*) { o.outputDebugString = true; }},
    {"-minidumpdir", 1, {"folder"}, [](CommandLineOptions& o, const std::string* a) { o.miniDumpDir = a[0]; }},
    {"-exit", 1, {"file"}, [](CommandLineOptions& o, const std::string* a) { o.exitGame = a[0]; }},
    {"-dir", 1, {"folder"}, [](CommandLineOptions& o, const std::string* a) { o.dir = a[0]; }},
    {"-zbdebugpath", 1, {"path"}, [](CommandLineOptions& o, const std::string* a) { o.zbDebugPath = a[0]; }},
    {"-record", 1, {"file"},
     [](CommandLineOptions& o, const std::string* a) {
         o.record = true;
         // "-record" and "-playback" write the same field, so when both are given the later file
         // name stays and both flags are set.
         o.inputFile = a[0];
     }},
    {"-steam", 0, {}, [](CommandLineOptions& o, const std::string*) { o.steam = true; }},
    {"-software", 0, {}, [](CommandLineOptions& o, const std::string*) { o.software = true; }},
    {"-intel", 0, {}, [](CommandLineOptions& o, const std::string*) { o.intel = true; }},
    // The audio view opens expanded: only the open word takes it.
    {"-audiodebug", 0, {},
     [](CommandLineOptions& o, const std::string*) { o.debugOverlayFlags[0] |= kCommandLineAudioDebugOverlay; }},
    {"-networkdebug", 0, {}, [](CommandLineOptions& o, const std::string*) { o.networkDebug = true; }},
    {"-vanillaGFX", 0, {}, [](CommandLineOptions& o, const std::string*) { o.vanillaGfx = true; }},
    {"-playback", 1, {"file"},
     [](CommandLineOptions& o, const std::string* a) {
         o.playback = true;
         o.inputFile = a[0];
     }},
    {"-output", 1, {"file"}, [](CommandLineOptions& o, const std::string* a) { o.outputFile = a[0]; }},
    {"-debugoutput", 1, {"file"}, [](CommandLineOptions& o, const std::string* a) { o.debugOutputFile = a[0]; }},
    {"-headless", 0, {}, [](CommandLineOptions& o, const std::string*) { o.headless = true; }},
    {"-profiledump", 2, {"file", "count"},
     [](CommandLineOptions& o, const std::string* a) {
         o.profileDumpFile = a[0];
         o.profileDumpCount = CommandLine_Number(a[1].c_str());
     }},
    {"-sleepmargin", 1, {"milliseconds"},
     [](CommandLineOptions& o, const std::string* a) {
         o.sleepMargin = CommandLine_Number(a[0].c_str());
         // The flag tells an explicit "-sleepmargin 0" from an option that was not given.
         o.sleepMarginSet = true;
     }},
    {"-multivb", 0, {},
     [](CommandLineOptions& o, const std::string*) {
         o.vbMethodSet = true;
         o.multiVb = true;
     }},
    {"-novb", 0, {},
     [](CommandLineOptions& o, const std::string*) {
         o.vbMethodSet = true;
         o.noVb = true;
     }},
    {"-compresstextures", 0, {}, [](CommandLineOptions& o, const std::string*) { o.compressTextures = true; }},
    {"-manualvsync", 0, {}, [](CommandLineOptions& o, const std::string*) { o.manualVSync = true; }},
    {"-nodirectinput", 0, {}, [](CommandLineOptions& o, const std::string*) { o.noDirectInput = true; }},
    {"-runTest", 0, {}, [](CommandLineOptions& o, const std::string*) { o.runTest = true; }},
    {"-wallpaper", 0, {}, [](CommandLineOptions& o, const std::string*) { o.wallpaper = true; }},
    {"-monitor", 1, {"monitor (\"span\", \"main\" or a number)"},
     [](CommandLineOptions& o, const std::string* a) { ApplyMonitor(o, a[0]); }},
};

// Returns a pointer into the constant table, or null for a token that is no option.
const Option* FindOption(const std::string& token) {
    for (const Option& option : kOptions) {
        if (token == option.name) return &option;
    }
    return nullptr;
}

// The game file must survive this, since a caller may have set it beforehand and "-debug" tests
// it.
void ResetForParse(CommandLineOptions* o) {
    o->codeExecutorEnabled = true;
    o->debugOverlayFlags[0] = o->debugOverlayFlags[1] = 0;
    o->debug = false;
    o->noExtensions = false;
    o->record = false;
    o->playback = false;
    o->noAudio = false;
    o->inAWindow = false;
    o->tokens.clear();
}

// Applies the options of o->tokens in order.
void ApplyTokens(CommandLineOptions* o) {
    const std::vector<std::string>& tokens = o->tokens;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Option* option = FindOption(tokens[i]);
        if (option == nullptr) continue;
        // Made anew for each option, so an argument that is missing reads as empty and not as the
        // previous option's text.
        std::string args[kMaxOptionArgs];
        for (int a = 0; a < option->argCount; ++a) {
            if (i + 1 < tokens.size()) {
                // Advancing `i` here keeps the argument from being matched as an option itself:
                // "-game -debug" names a game file "-debug" and does not turn debugging on.
                args[a] = tokens[++i];
            } else {
                Console_Printf("Command line: %s is missing its %s; taken as empty\n", option->name,
                               option->arguments[a]);
                // One message is enough: with no tokens left, any further argument is missing too.
                break;
            }
        }
        // Runs even when arguments were missing, so a final "-game" replaces a preset game file
        // with an empty name.
        option->apply(*o, args);
    }
}

}  // namespace

// `position` must not lie past the terminating zero, as the scan stops only there.
size_t CommandLine_NextToken(const char* text, size_t position, std::string* token, bool* found) {
    token->clear();
    *found = false;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (p[position] != 0 && IsSeparator(p[position])) ++position;
    if (p[position] == 0) return position;
    *found = true;
    // A token counts as found before any byte is copied, so a pair of quotes with nothing inside
    // yields an empty token.
    bool quoted = false;
    for (; p[position] != 0; ++position) {
        unsigned char c = p[position];
        if (c == '"') {
            // Quotes may open and close inside a token: a"b c"d becomes ab cd. An unclosed quote
            // runs to the end of the text.
            quoted = !quoted;
        } else if (!quoted && IsSeparator(c)) {
            break;
        } else {
            token->push_back(char(c));
        }
    }
    return position;
}

void CommandLine_Parse(const char* commandLine, CommandLineOptions* options) {
    ResetForParse(options);
    if (commandLine == nullptr || commandLine[0] == '\0') return;
    size_t position = 0;
    std::string token;
    bool found = false;
    while (commandLine[position] != '\0') {
        position = CommandLine_NextToken(commandLine, position, &token, &found);
        // Trailing separators make the last call find nothing; without this test they would add an
        // empty token.
        if (found) options->tokens.push_back(token);
    }
    ApplyTokens(options);
}

void CommandLine_ParseArgs(int argc, const char* const* argv, CommandLineOptions* options) {
    ResetForParse(options);
    // A null argument becomes an empty token, so token indices stay equal to `argv` indices.
    for (int i = 0; i < argc; ++i) options->tokens.emplace_back(argv[i] != nullptr ? argv[i] : "");
    ApplyTokens(options);
}

int32_t CommandLine_Number(const char* text) {
    int64_t value = 0;
    for (const char* p = text; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Tested after each digit, so the 64-bit value cannot overflow however long the text is.
        // "2147483648" returns 2147483647, "12ms" returns 12 and "-5" returns 0.
        if (value > INT32_MAX) return INT32_MAX;
    }
    return int32_t(value);
}
