// The command-line parser: tokens, option matching, arguments and the settings
// reset by every parse.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runner/run/CommandLine.h"
#include "tests/run/ConsoleCapture.h"

namespace {

using Check = std::function<void(const CommandLineOptions&)>;

// One row of the table. The check runs after the parse, on options that were new for this row, so
// a row doesn't depend on the one before it.
struct Case {
    const char* what;
    // Handed over through c_str(), so the parser sees a zero-terminated text and a row can't test
    // a zero byte inside the line.
    std::string text;
    Check check;
    const char* presetGame = "";  // game file known before parsing ("data.win" beside the runner)
};

TEST(CommandLine, TableOfCommandLines) {
    const Case cases[] = {
        {"quoted path with a space is one token without its quotes",
         "runner -game \"/home/me/My Games/data.win\" -headless",
         [](const CommandLineOptions& o) {
             EXPECT_EQ(o.gameFile, "/home/me/My Games/data.win");
             EXPECT_TRUE(o.headless);
             // The program name is kept as token 0, and an option's argument stays in the list
             // too: tokens are the whole line, not what is left after matching.
             EXPECT_EQ(o.tokens, (std::vector<std::string>{"runner", "-game", "/home/me/My Games/data.win",
                                                           "-headless"}));
         }},
        {"quotes toggle anywhere in a token", "runner a\"b c\"d \"\" e",
         [](const CommandLineOptions& o) {
             // In a"b c"d the first quote starts keeping spaces and the second stops it, giving
             // "ab cd". The pair "" with nothing inside still makes a token, an empty one, so four
             // tokens come out.
             EXPECT_EQ(o.tokens, (std::vector<std::string>{"runner", "ab cd", "", "e"}));
         }},
        {"separators are every byte from 0x01 to 0x20", "\t runner\r\n-trace\x01\x1f-noaudio   ",
         [](const CommandLineOptions& o) {
             // A run of separators counts as one: the tab and space in front, \r\n, \x01\x1f and
             // the three spaces at the end add no empty tokens. The limit has to be tested on
             // unsigned bytes, because where char is signed the 0xC3 of the next row is negative
             // and would also pass as "up to 0x20".
             EXPECT_EQ(o.tokens, (std::vector<std::string>{"runner", "-trace", "-noaudio"}));
             EXPECT_TRUE(o.trace);
             EXPECT_TRUE(o.noAudio);
         }},
        {"unquoted non-ASCII path stays one token", "runner -game /tmp/sp\xC3\xA9l\xE2\x9C\x93/d\xC3\xA4ta.win",
         [](const CommandLineOptions& o) { EXPECT_EQ(o.gameFile, "/tmp/sp\xC3\xA9l\xE2\x9C\x93/d\xC3\xA4ta.win"); }},
        {"-debug before -game with no game known turns debugging on", "runner -debug -game x.win",
         [](const CommandLineOptions& o) {
             // Options act from left to right. When -debug is reached here the game file is still
             // empty, which is the condition for it to count; the -game after it changes nothing
             // about that.
             EXPECT_TRUE(o.debug);
             EXPECT_EQ(o.debugOverlayFlags[0], kCommandLineDebugOverlay);
             EXPECT_EQ(o.debugOverlayFlags[1], kCommandLineDebugOverlay);
         }},
        {"-debug after -game does not", "runner -game x.win -debug",
         [](const CommandLineOptions& o) {
             // The same two options in the other order: the game file is already "x.win" when
             // -debug is read, so both the flag and the overlay words stay as they were.
             EXPECT_FALSE(o.debug);
             EXPECT_EQ(o.debugOverlayFlags[0], 0u);
         }},
        {"-debug with data.win beside the runner does not", "runner -debug",
         [](const CommandLineOptions& o) {
             // The parse doesn't empty gameFile before it starts, so the preset path counts as a
             // known game just as an earlier -game would.
             EXPECT_FALSE(o.debug);
             EXPECT_EQ(o.gameFile, "/opt/game/data.win");
         },
         "/opt/game/data.win"},
        {"options are case-sensitive whole tokens", "runner -Debug -debugx -headless2 -HEADLESS",
         [](const CommandLineOptions& o) {
             EXPECT_FALSE(o.debug);
             EXPECT_FALSE(o.headless);
             // Unmatched options are skipped without an error but remain in the token list: the
             // program name and four options make five.
             EXPECT_EQ(o.tokens.size(), 5u);
         }},
        {"an argument is taken as it is, even one starting with '-'", "runner -game -debug",
         [](const CommandLineOptions& o) {
             // The token after -game is consumed without a look at its contents, so "-debug" is
             // never matched as an option.
             EXPECT_EQ(o.gameFile, "-debug");
             EXPECT_FALSE(o.debug);
         }},
        {"-audiodebug adds the audio view to the open word only", "runner -debug -audiodebug",
         [](const CommandLineOptions& o) {
             // -debug puts 0x40000002 in both words, and -audiodebug then adds 0x10 to word 0
             // alone: 0x40000012 against an unchanged 0x40000002.
             EXPECT_EQ(o.debugOverlayFlags[0], 0x40000012u);
             EXPECT_EQ(o.debugOverlayFlags[1], 0x40000002u);
         }},
        {"-sleepmargin reads a whole number and marks it set", "runner -sleepmargin 3",
         [](const CommandLineOptions& o) {
             EXPECT_EQ(o.sleepMargin, 3);
             EXPECT_TRUE(o.sleepMarginSet);
         }},
        {"numbers come from the leading digits only", "runner -sleepmargin 12ms -monitor x2",
         [](const CommandLineOptions& o) {
             // Reading stops at the first character that is no digit: "12ms" gives 12, and "x2"
             // has none in front, so it gives 0.
             EXPECT_EQ(o.sleepMargin, 12);
             // Any argument other than the words seen below is read as a number, so "x2" still
             // switches to Number, with monitor 0.
             EXPECT_EQ(o.monitor, CommandLineMonitor::Number);
             EXPECT_EQ(o.monitorNumber, 0);
         }},
        {"a number too large for 32 bits stops at the largest", "runner -sleepmargin 99999999999999999999",
         [](const CommandLineOptions& o) { EXPECT_EQ(o.sleepMargin, INT32_MAX); }},
        {"-monitor 2 chooses monitor 2", "runner -monitor 2",
         [](const CommandLineOptions& o) {
             EXPECT_EQ(o.monitor, CommandLineMonitor::Number);
             EXPECT_EQ(o.monitorNumber, 2);
         }},
        {"-monitor span and main", "runner -monitor span",
         [](const CommandLineOptions& o) { EXPECT_EQ(o.monitor, CommandLineMonitor::Span); }},
        {"-monitor main", "runner -monitor main",
         [](const CommandLineOptions& o) { EXPECT_EQ(o.monitor, CommandLineMonitor::Main); }},
        {"-monitor at the end chooses monitor 0", "runner -monitor",
         [](const CommandLineOptions& o) {
             // A missing argument is read as an empty text, which has no digits and therefore
             // gives 0, the same way "x2" does.
             EXPECT_EQ(o.monitor, CommandLineMonitor::Number);
             EXPECT_EQ(o.monitorNumber, 0);
         }},
        {"-record and -playback share the file", "runner -record in.rec -playback out.rec",
         [](const CommandLineOptions& o) {
             EXPECT_TRUE(o.record);
             EXPECT_TRUE(o.playback);
             // Both options write inputFile, so "in.rec" is replaced by "out.rec" while both flags
             // stay set.
             EXPECT_EQ(o.inputFile, "out.rec");
         }},
        {"-profiledump takes a file and a count", "runner -profiledump prof.txt 250",
         [](const CommandLineOptions& o) {
             EXPECT_EQ(o.profileDumpFile, "prof.txt");
             EXPECT_EQ(o.profileDumpCount, 250);
         }},
        {"-profiledump missing its count", "runner -profiledump prof.txt",
         [](const CommandLineOptions& o) {
             EXPECT_EQ(o.profileDumpFile, "prof.txt");
             // Each of the two arguments can be missing by itself: the file name is kept and the
             // count reads as 0.
             EXPECT_EQ(o.profileDumpCount, 0);
         }},
        {"a text option given twice keeps the last", "runner -output a.log -output b.log -game 1 -game 2",
         [](const CommandLineOptions& o) {
             EXPECT_EQ(o.outputFile, "b.log");
             EXPECT_EQ(o.gameFile, "2");
         }},
        {"texts of every text option", "runner -minidumpdir d -exit e.win -dir f -zbdebugpath g -debugoutput h",
         [](const CommandLineOptions& o) {
             EXPECT_EQ(o.miniDumpDir, "d");
             EXPECT_EQ(o.exitGame, "e.win");
             EXPECT_EQ(o.dir, "f");
             EXPECT_EQ(o.zbDebugPath, "g");
             EXPECT_EQ(o.debugOutputFile, "h");
         }},
        {"-multivb and -novb choose the vertex buffer method", "runner -novb",
         [](const CommandLineOptions& o) {
             // Set beside the flag of the method itself, so a caller can tell a chosen method from
             // the default.
             EXPECT_TRUE(o.vbMethodSet);
             EXPECT_TRUE(o.noVb);
             EXPECT_FALSE(o.multiVb);
         }},
        {"-oldexec disables the code executor", "runner -oldexec",
         [](const CommandLineOptions& o) { EXPECT_FALSE(o.codeExecutorEnabled); }},
        {"an empty command line", "",
         [](const CommandLineOptions& o) {
             EXPECT_TRUE(o.tokens.empty());
             EXPECT_TRUE(o.codeExecutorEnabled);
         }},
        {"separators only", " \t ", [](const CommandLineOptions& o) { EXPECT_TRUE(o.tokens.empty()); }},
        {"an unclosed quote runs to the end", "runner -game \"/a b/c -headless",
         [](const CommandLineOptions& o) {
             // The end of the text closes the token. Everything after the quote, spaces and
             // "-headless" included, has become part of the path, so no option is left to match.
             EXPECT_EQ(o.gameFile, "/a b/c -headless");
             EXPECT_FALSE(o.headless);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommandLineOptions options;
        // Must come before the parse, since -debug looks at the game file while the line is being
        // read.
        options.gameFile = c.presetGame;
        CommandLine_Parse(c.text.c_str(), &options);
        c.check(options);
    }
}

// Each option without an argument sets exactly its own setting.
TEST(CommandLine, EveryFlagOption) {
    struct Flag {
        const char* option;
        // A pointer to member lets one loop read whichever setting a row names. Only settings that
        // start false fit: the one -oldexec clears starts true and would fail the checks on the
        // other rows.
        bool CommandLineOptions::*member;
    };
    const Flag flags[] = {
        {"-trace", &CommandLineOptions::trace},
        {"-vmtrace", &CommandLineOptions::vmTrace},
        {"-ext", &CommandLineOptions::noExtensions},
        {"-noerrors", &CommandLineOptions::noErrors},
        {"-noaudio", &CommandLineOptions::noAudio},
        {"-inawindow", &CommandLineOptions::inAWindow},
        {"-minidump", &CommandLineOptions::miniDump},
        {"-fullminidump", &CommandLineOptions::fullMiniDump},
        {"-outputdebugstring", &CommandLineOptions::outputDebugString},
        {"-steam", &CommandLineOptions::steam},
        {"-software", &CommandLineOptions::software},
        {"-intel", &CommandLineOptions::intel},
        {"-networkdebug", &CommandLineOptions::networkDebug},
        {"-vanillaGFX", &CommandLineOptions::vanillaGfx},
        {"-headless", &CommandLineOptions::headless},
        {"-multivb", &CommandLineOptions::multiVb},
        {"-novb", &CommandLineOptions::noVb},
        {"-compresstextures", &CommandLineOptions::compressTextures},
        {"-manualvsync", &CommandLineOptions::manualVSync},
        {"-nodirectinput", &CommandLineOptions::noDirectInput},
        {"-runTest", &CommandLineOptions::runTest},
        {"-wallpaper", &CommandLineOptions::wallpaper},
    };
    for (const Flag& f : flags) {
        SCOPED_TRACE(f.option);
        // New for each option, because some settings, such as trace, survive a parse and would
        // still be true in the next round.
        CommandLineOptions options;
        CommandLine_Parse((std::string("runner ") + f.option).c_str(), &options);
        // With 22 rows, each option is checked against the 21 settings it must leave alone. That
        // catches an option matched by its beginning, or two options wired to one setting.
        for (const Flag& other : flags) {
            if (other.member == f.member) continue;
            // -multivb and -novb also mark the method as chosen; nothing else moves.
            EXPECT_FALSE(options.*other.member) << other.option;
        }
        EXPECT_TRUE(options.*f.member);
    }
}

// Some settings are reset by every parse, the others survive it.
TEST(CommandLine, ResetAtEveryParse) {
    // The same object goes through both parses; a second one would hide what is reset and what
    // survives.
    CommandLineOptions options;
    // -debug has to stand before -game here, or it would be ignored and the assertion below would
    // fail.
    CommandLine_Parse("runner -trace -noaudio -inawindow -ext -record r -oldexec -debug -game g", &options);
    // Stops the test if the first parse set nothing, because the checks after the second parse
    // would then pass without proving a reset.
    ASSERT_TRUE(options.noAudio && options.record && options.debug && !options.codeExecutorEnabled);
    CommandLine_Parse("runner", &options);
    EXPECT_FALSE(options.noAudio);
    EXPECT_FALSE(options.inAWindow);
    EXPECT_FALSE(options.noExtensions);
    EXPECT_FALSE(options.record);
    EXPECT_FALSE(options.debug);
    EXPECT_EQ(options.debugOverlayFlags[0], 0u);
    // This one is reset to true, not false: the executor is on unless the current line has
    // -oldexec.
    EXPECT_TRUE(options.codeExecutorEnabled);
    EXPECT_EQ(options.tokens, (std::vector<std::string>{"runner"}));
    EXPECT_TRUE(options.trace) << "not in the reset list";
    // The kept game file also affects later lines: had the second one been "runner -debug",
    // debugging would have stayed off because "g" is known.
    EXPECT_EQ(options.gameFile, "g");
    // The record flag is gone but its file name stays, so a filled inputFile alone doesn't mean
    // that recording was asked for.
    EXPECT_EQ(options.inputFile, "r");
}

// An option missing its argument takes an empty one and says so; nothing
// else on the line is lost.
TEST(CommandLine, MissingArgumentIsEmptyAndReported) {
    const char* const options[] = {"-game", "-minidumpdir", "-exit", "-dir", "-zbdebugpath", "-record",
                                   "-playback", "-output", "-debugoutput", "-profiledump", "-sleepmargin",
                                   "-monitor"};
    for (const char* option : options) {
        SCOPED_TRACE(option);
        // Made before the parse so that it receives the messages, and destroyed at the end of each
        // round, so one option's message can't satisfy the check for the next.
        ConsoleCapture console;
        CommandLineOptions o;
        // Filled in beforehand so that an empty result proves the option wrote it; an option that
        // was skipped would leave the preset.
        o.gameFile = "preset.win";
        o.exitGame = o.outputFile = "preset";
        // The tested option has to be last. With -headless behind it, "-headless" would be taken
        // as its argument and nothing would be missing.
        CommandLine_Parse((std::string("runner -headless ") + option).c_str(), &o);
        EXPECT_TRUE(o.headless);
        // Only the part common to the options is searched for, since the word after "its" depends
        // on the kind of argument.
        EXPECT_NE(console.text.find(std::string("Command line: ") + option + " is missing its"), std::string::npos)
            << console.text;
        if (std::string(option) == "-game") {
            EXPECT_EQ(o.gameFile, "");
        }
        if (std::string(option) == "-exit") {
            EXPECT_EQ(o.exitGame, "");
        }
        if (std::string(option) == "-output") {
            EXPECT_EQ(o.outputFile, "");
        }
    }
    ConsoleCapture console;
    CommandLineOptions o;
    CommandLine_Parse("runner -game x -headless -unknown -monitor 1", &o);
    // -monitor has its argument as the very last token, so this also catches a check for missing
    // arguments that is off by one.
    EXPECT_EQ(console.text, "") << "unknown options and complete ones print nothing";
}

// Arguments the system already split are taken whole: spaces and quotes stay.
TEST(CommandLine, ParseArgsTakesEachArgumentAsOneToken) {
    // Split as a text line, the third entry would fall into /tmp/a, b and c.win; here it must
    // arrive unchanged, quotes included.
    const char* argv[] = {"/usr/bin/runner", "-game", "/tmp/a \"b\" c.win", "-sleepmargin", "4", "-headless",
                          "-exit"};
    ConsoleCapture console;
    CommandLineOptions o;
    o.exitGame = "old";
    // The array has seven entries and no null after them, so the count is the only limit the
    // parser can use.
    CommandLine_ParseArgs(7, argv, &o);
    EXPECT_EQ(o.gameFile, "/tmp/a \"b\" c.win");
    EXPECT_EQ(o.sleepMargin, 4);
    EXPECT_TRUE(o.headless);
    // The missing argument is handled as in a text line: the old value is replaced by an empty one
    // and a message is printed.
    EXPECT_EQ(o.exitGame, "");
    EXPECT_EQ(o.tokens.size(), 7u);
    EXPECT_EQ(o.tokens[0], "/usr/bin/runner");
    EXPECT_NE(console.text.find("-exit is missing its file"), std::string::npos);
}

// No fixed token table or token buffer: long and many tokens are all kept.
TEST(CommandLine, LongAndManyTokensAreKept) {
    std::string longPath(5000, 'p');
    std::string text = "runner -game " + longPath;
    // The space in front separates the tokens, t0 to t149.
    for (int i = 0; i < 150; ++i) text += " t" + std::to_string(i);
    text += " -headless";
    CommandLineOptions o;
    CommandLine_Parse(text.c_str(), &o);
    EXPECT_EQ(o.gameFile, longPath);
    // The program name, -game and the path make 3, the numbered tokens 150 and -headless 1,
    // together 154.
    EXPECT_EQ(o.tokens.size(), 154u);
    EXPECT_TRUE(o.headless);
}

// A null text acts like an empty line: the tokens and the settings of the reset list are cleared
// although there is nothing to read.
TEST(CommandLine, NullTextParsesNothing) {
    CommandLineOptions o;
    o.tokens = {"stale"};
    o.noAudio = true;
    CommandLine_Parse(nullptr, &o);
    EXPECT_TRUE(o.tokens.empty());
    EXPECT_FALSE(o.noAudio);
}

}  // namespace
