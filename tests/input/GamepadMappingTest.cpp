// The gamepad mapping database: the line grammar and its bad lines, the
// database text, the text form, the read of a standard control through a
// mapping, and the precedence of the built-in text, the file and the
// environment variable.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "runner/input/GamepadMapping.h"
#include "tests/input/InputReset.h"
#include "tests/io/FileTestArea.h"
#include "tests/run/ConsoleCapture.h"

namespace {

// The text is the sixteen bytes of kGuidBytes in order, two lower-case hex digits each: 03 00 00
// 00 30 0f and so on. Change both together, because the database tests load lines under the text
// and look them up by the bytes.
constexpr const char* kGuid = "03000000300f00000a01000000000000";
const uint8_t kGuidBytes[16] = {0x03, 0, 0, 0, 0x30, 0x0f, 0, 0, 0x0a, 0x01, 0, 0, 0, 0, 0, 0};

// The binding slot of each mapping key, in slot order.
const char* const kSlotNames[kGamepadBindingCount] = {
    "a",       "b",      "x",       "y",       "leftshoulder", "rightshoulder", "lefttrigger", "righttrigger",
    "guide",   "start",  "leftstick", "rightstick", "dpup",    "dpdown",        "dpleft",      "dpright",
    "leftx",   "+leftx", "-leftx",  "lefty",   "+lefty",       "-lefty",        "rightx",      "+rightx",
    "-rightx", "righty", "+righty", "-righty", "back",         "misc1",         "misc2",       "misc3",
    "misc4",   "paddle1", "paddle2", "paddle3", "paddle4",     "touchpad",      "misc5",       "misc6"};

// Owns the mapping the parser returns and deletes it at the end of the scope. m is null when the
// line is no mapping, and operator[] does not check for that, so a test asserts m before it asks
// for a binding.
struct Parsed {
    GamepadMapping* m;
    explicit Parsed(const std::string& line) : m(GamepadMapping_Parse(line.c_str())) {}
    ~Parsed() { GamepadMapping_Delete(m); }
    // Finds the slot by its position in kSlotNames, which must therefore keep the order of
    // GamepadMapping::bindings. The comparison is case-sensitive. An unknown name records a test
    // failure and hands back slot 0, so that the reference is still valid.
    const GamepadBinding& operator[](const char* element) const {
        for (int32_t i = 0; i < kGamepadBindingCount; ++i) {
            if (std::strcmp(kSlotNames[i], element) == 0) return m->bindings[i];
        }
        ADD_FAILURE() << element;
        return m->bindings[0];
    }
};

// The database as at start-up, rebuilt after every test that changes it.
class MappingDatabase : public FileTestArea {
protected:
    // A variable set in the shell that runs the tests would add mappings of its own to every
    // Refill, so it is removed first.
    void SetUp() override {
        FileTestArea::SetUp();
        unsetenv("SDL_GAMECONTROLLERCONFIG");
    }
    // Refill comes last, with the variable already gone, so that a value set by a test does not
    // enter the database left for the next one.
    void TearDown() override {
        unsetenv("SDL_GAMECONTROLLERCONFIG");
        FileTestArea::TearDown();
        Refill();
    }
    // Frees the list before filling it, so that the result holds only what the fill reads now,
    // without lines a test added earlier.
    static void Refill() {
        inputtest::FreeAllMappings();
        GamepadMappings_Fill();
    }
    ConsoleCapture console;
};

TEST(GamepadMappingParse, FieldsFlagsAndPlatforms) {
    // One field for each form of the grammar: b, a and h name a button, an axis and a hat. A sign
    // before the key picks a half of the output, a sign before the value picks a half of the input
    // axis, and a ~ after the axis number inverts it.
    Parsed p(std::string(kGuid) + ",Pad,A:b2,+leftx:+a0,lefttrigger:-a3,rightx:a3~,righty:a12~,dpup:h0.1,"
                                   "leftshoulder:b11,platform:Linux,");
    ASSERT_NE(p.m, nullptr);
    EXPECT_STREQ(p.m->guid, kGuid);
    EXPECT_STREQ(p.m->name, "Pad");
    EXPECT_EQ(p.m->platform, kPlatformLinux);
    EXPECT_TRUE(p.m->bindings[0].type == kGamepadBindButton && p.m->bindings[0].index == 2);  // key case ignored
    // The sign on the key has already chosen a slot, +leftx being a different one from leftx. The
    // flag checked here comes from the sign on the value, +a0.
    EXPECT_EQ(p["+leftx"].flags, kGamepadBindPositiveHalf);
    EXPECT_EQ(p["lefttrigger"].flags, kGamepadBindNegativeHalf);
    EXPECT_EQ(p["rightx"].flags, kGamepadBindInverted);
    // The inversion mark is read only after a one-digit axis number.
    EXPECT_EQ(p["righty"].index, 12);
    EXPECT_EQ(p["righty"].flags, 0);
    // In h0.1 the digit before the dot is the hat number and the number after it is the direction
    // mask.
    EXPECT_TRUE(p["dpup"].type == kGamepadBindHat && p["dpup"].index == 0 && p["dpup"].hatMask == 1);
    EXPECT_EQ(p["leftshoulder"].index, 11);
    // A key that the line does not name leaves its slot at kGamepadBindNone.
    EXPECT_EQ(p["b"].type, kGamepadBindNone);

    struct Case {
        const char* platform;
        int32_t code;
    };
    // Platform names match in any case. A name that is not known, as iOS here, reads as Windows.
    for (const Case& c : {Case{"Windows", kPlatformWindows}, Case{"mac os x", kPlatformMacOs},
                          Case{"ANDROID", kPlatformAndroid}, Case{"iOS", kPlatformWindows}}) {
        Parsed q(std::string(kGuid) + ",Pad,platform:" + c.platform + ",");
        ASSERT_NE(q.m, nullptr);
        EXPECT_EQ(q.m->platform, c.code) << c.platform;
    }
}

TEST(GamepadMappingParse, LinesThatAreNoMapping) {
    ConsoleCapture console;
    // Only a line without two commas is no mapping.
    for (const char* line : {"03000000300f00000a01000000000000,Pad", ",", "", "Pad"}) {
        EXPECT_EQ(GamepadMapping_Parse(line), nullptr) << line;
    }
    // Any GUID text is taken: short, not hexadecimal, or empty.
    struct Case {
        const char* line;
        const char* guid;
        const char* name;
    };
    for (const Case& c : {Case{"0300,Pad,a:b0,", "0300", "Pad"}, Case{"zz000000300f00000a01000000000000,P,", "zz000000300f00000a01000000000000", "P"},
                          Case{",,,,", "", ""}}) {
        Parsed p(c.line);
        ASSERT_NE(p.m, nullptr) << c.line;
        EXPECT_STREQ(p.m->guid, c.guid);
        EXPECT_STREQ(p.m->name, c.name);
    }
    // The temporary Parsed lives until the end of the full expression, so the binding is still
    // there when its index is compared.
    EXPECT_EQ(Parsed("0300,Pad,a:b0,")["a"].index, 0);
    // With the comma after the name it is a mapping with nothing mapped.
    Parsed empty(std::string(kGuid) + ",Pad,");
    ASSERT_NE(empty.m, nullptr);
    for (const GamepadBinding& b : empty.m->bindings) EXPECT_EQ(b.type, kGamepadBindNone);
    // A GUID field need not be a number: the built-in text has a line under this same word.
    Parsed xinput("xinput,XInput Controller,a:b0,");
    EXPECT_NE(xinput.m, nullptr);
}

TEST(GamepadMappingParse, BadValuesAndFieldsAreSkipped) {
    ConsoleCapture console;
    // A bad value costs only its own field. z is no input letter, x:b has no number, y:h0 has no
    // mask, and h12.1 has a second digit where the dot must stand. An unknown key is passed over
    // too, so back and guide after it are still read.
    Parsed p(std::string(kGuid) + ",Pad,a:z3,b:,x:b,y:h0,start:h12.1,unknown:b4,back:b8,guide:b9,noColon,rightstick:b1");
    ASSERT_NE(p.m, nullptr);
    EXPECT_EQ(p["a"].type, kGamepadBindNone);
    // The message ends with the value itself, no line break of its own.
    EXPECT_TRUE(console.Has("Unable to parse gamepad mapping value - z3"
                            "Unable to parse gamepad mapping value - b"
                            "Unable to parse gamepad mapping value - h0"));
    // An empty value is skipped in silence: in the console text the message for z3 is followed
    // directly by the one for b, with nothing for this field in between.
    EXPECT_EQ(p["b"].type, kGamepadBindNone);
    EXPECT_EQ(p["y"].type, kGamepadBindNone);
    EXPECT_EQ(p["start"].type, kGamepadBindNone);  // a hat number has one digit
    EXPECT_EQ(p["back"].index, 8);
    EXPECT_EQ(p["guide"].index, 9);
    // Parsing stops at the first field without a colon.
    EXPECT_EQ(p["rightstick"].type, kGamepadBindNone);
}

TEST(GamepadMappingParse, ALineEndsTheMappingAndNothingReadsPastIt) {
    // A text that is not terminated: ASan sees any read past it.
    const std::string text = std::string(kGuid) + ",Pad,a:b1\r\nb:b2,x:b3";
    // The bytes are copied because a string keeps a terminating null behind its text, and that
    // null would hide a read one byte too far. The vector has no such byte.
    std::vector<char> exact(text.begin(), text.end());
    GamepadMapping* m = GamepadMapping_ParseLine(exact.data(), exact.size());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->bindings[0].index, 1);
    // The length passed in covers both lines, but the mapping ends at the \r, so b:b2 is not part
    // of it.
    EXPECT_EQ(m->bindings[1].type, kGamepadBindNone);
    GamepadMapping_Delete(m);

    // The text stops right after the axis letter, so the parser has to check the remaining length
    // before it looks for a digit.
    const std::string cut = std::string(kGuid) + ",Pad,leftx:a";
    std::vector<char> cutBytes(cut.begin(), cut.end());
    ConsoleCapture console;
    m = GamepadMapping_ParseLine(cutBytes.data(), cutBytes.size());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->bindings[kPadElementLeftX].type, kGamepadBindNone);
    GamepadMapping_Delete(m);
}

TEST(GamepadMappingText, TextFormWritesEverySignBeforeTheLetter) {
    Parsed p(std::string(kGuid) + ",Pad,rightx:a3~,-leftx:-a0,+lefty:+a1,dpup:h0.4,a:b5,platform:Mac OS X");
    // The fields come out in slot order, not in the order they were read: a is slot 0, dpup 12,
    // -leftx 18, +lefty 20 and rightx 22. The platform goes before all of them, and every field
    // ends with a comma.
    EXPECT_EQ(GamepadMapping_ToString(p.m), std::string(kGuid) +
                                                ",Pad,platform:Mac OS X,a:b5,dpup:h0.4,-leftx:-a0,+lefty:+a1,"
                                                "rightx:~a3,");
    Parsed linux(std::string(kGuid) + ",L,platform:linux");
    EXPECT_EQ(GamepadMapping_ToString(linux.m), std::string(kGuid) + ",L,platform:linux,");
    Parsed other(std::string(kGuid) + ",W,platform:android");
    EXPECT_EQ(GamepadMapping_ToString(other.m), std::string(kGuid) + ",W,platform:android,");
}

TEST(GamepadMappingRead, StandardControlsFromRawInputs) {
    // element is a slot number in the order of kSlotNames, so 6 is lefttrigger and 12 is dpup.
    // Each case gives the state of one axis, one button and one hat.
    struct Case {
        const char* mapping;
        int32_t element;
        float axis0, button0;
        int32_t hat0;
        float expected;
    };
    // The input range is stretched onto the output range. For leftx:-a0 the input [-1, 0] becomes
    // [-1, 1], so -0.25 gives 2 * -0.25 + 1 = 0.5. A trigger takes [-1, 1] to [0, 1], so -1 gives
    // 0. In the two-field case +a0 is passed over at -0.4, and the released button then reads as
    // the low end of [-1, 0], which is -1. A hat matches when the mask bit is set: 3 and 9 contain
    // bit 1, 4 does not.
    const Case cases[] = {
        {"leftx:a0", kPadElementLeftX, -0.5f, 0, 0, -0.5f},
        // The negative half of axis 0 is passed over at 0.3: leftx stays 0.
        {"leftx:-a0", kPadElementLeftX, 0.3f, 0, 0, 0.0f},
        {"leftx:-a0", kPadElementLeftX, -0.25f, 0, 0, 0.5f},
        // -leftx over the whole axis reads [-1, 0].
        {"-leftx:a0", kPadElementLeftX, -1.0f, 0, 0, -1.0f},
        {"-leftx:a0", kPadElementLeftX, 1.0f, 0, 0, 0.0f},
        // A passed-over candidate lets the next one read.
        {"+leftx:+a0,-leftx:b0", kPadElementLeftX, -0.4f, 0, 0, -1.0f},
        {"lefttrigger:a0", 6, -1.0f, 0, 0, 0.0f},
        {"lefttrigger:a0", 6, 1.0f, 0, 0, 1.0f},
        {"lefttrigger:a5", 6, 1.0f, 0, 0, 0.0f},  // beyond the axis count
        {"dpup:h0.1", 12, 0, 0, 1, 1.0f},
        {"dpup:h0.1", 12, 0, 0, 3, 1.0f},
        {"dpup:h0.1", 12, 0, 0, 9, 1.0f},
        {"dpup:h0.1", 12, 0, 0, 4, 0.0f},
        {"a:b0", 0, 0, 1, 0, 1.0f},
        {"a:b3", 0, 0, 1, 0, 0.0f},
        {"b:b0", 0, 0, 1, 0, 0.0f},  // a not mapped
    };
    for (const Case& c : cases) {
        Parsed p(std::string(kGuid) + ",Pad," + c.mapping);
        ASSERT_NE(p.m, nullptr);
        const float axes[1] = {c.axis0};
        const float buttons[1] = {c.button0};
        const int32_t hats[1] = {c.hat0};
        // The counts of 1 bound what may be read. A mapping that names a5 or b3 must give 0 and
        // leave memory behind these arrays alone.
        EXPECT_FLOAT_EQ(getMappedPadValueForMappingInput(p.m, c.element, axes, 1, buttons, 1, hats, 1), c.expected)
            << c.mapping << " axis " << c.axis0;
    }
}

TEST(GamepadMappingRead, MarksTheRawInputsAMappingUses) {
    Parsed p(std::string(kGuid) + ",Pad,a:b1,b:b3,x:b40,leftx:a2,dpup:h0.1");
    // Left uninitialised on purpose of the check: the marking functions have to write false as
    // well as true. Button 40 lies beyond the four entries and must not be written.
    bool flags[4];
    GamepadMapping_MarkButtons(p.m, flags, 4);
    EXPECT_EQ(std::vector<bool>(flags, flags + 4), (std::vector<bool>{false, true, false, true}));
    // The same array is used again, so the marks of buttons 1 and 3 must be gone. The hat binding
    // marks neither a button nor an axis.
    GamepadMapping_MarkAxes(p.m, flags, 4);
    EXPECT_EQ(std::vector<bool>(flags, flags + 4), (std::vector<bool>{false, false, true, false}));
}

TEST_F(MappingDatabase, TextLinesCommentsAndBadLines) {
    inputtest::FreeAllMappings();
    // The text mixes \r\n, \n and \r as line ends, and its last line has none. The three mappings
    // counted are First, the one with the empty GUID, and Second. The comment and the blank line
    // are passed over without a message.
    const std::string text = "# comment\r\n\r\n" + std::string(kGuid) + ",First,a:b0,\n,,,\nnot a mapping\r" +
                             std::string(kGuid) + ",Second,a:b1,platform:Windows";
    EXPECT_EQ(GamepadMappings_ParseText(text.data(), text.size()), 3) << "\",,,\" is a mapping of an empty GUID";
    EXPECT_FALSE(console.Has("Unable to parse mapping string - ,,,"));
    EXPECT_TRUE(console.Has("Unable to parse mapping string - not a mapping\n"));
    EXPECT_FALSE(console.Has("comment"));
    // Within one text the later line wins.
    GamepadMapping* found = GamepadMappings_FindByGUID(kGuidBytes);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->name, "Second");
    EXPECT_TRUE(found->inList);
    // Each line read goes to the front of the list, so the text lists them in reverse. A lookup
    // meets Second before First for the same reason. A mapping without a platform field is written
    // as Windows.
    EXPECT_EQ(GamepadMappings_AllText(), std::string(kGuid) + ",Second,platform:Windows,a:b1,\n,,platform:Windows,\n" +
                                             kGuid + ",First,platform:Windows,a:b0,\n");
}

TEST_F(MappingDatabase, LookupTakesWindowsAndLinuxLinesOnly) {
    inputtest::FreeAllMappings();
    // The Mac line is read last and so stands in front of the Linux one. The lookup has to step
    // over it to find Linux.
    const std::string text = std::string(kGuid) + ",Linux,platform:linux,\n" + kGuid + ",Mac,platform:Mac OS X,\n";
    GamepadMappings_ParseText(text.data(), text.size());
    GamepadMapping* found = GamepadMappings_FindByGUID(kGuidBytes);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->name, "Linux");
    // Differs from kGuidBytes only in the tenth byte, 0x02 for 0x01. The six bytes not given are
    // zero.
    const uint8_t upper[16] = {0x03, 0, 0, 0, 0x30, 0x0f, 0, 0, 0x0a, 0x02};
    EXPECT_EQ(GamepadMappings_FindByGUID(upper), nullptr);
}

// The built-in Windows lines are the controller database's: every line reads
// without a complaint and names a GUID of its own.
TEST_F(MappingDatabase, BuiltInWindowsLinesReadCleanAndNameEachGuidOnce) {
    // The captures must exist before the fill, or its messages would be missed. That is why the
    // database is filled again here.
    OutputConsoleCapture output;
    Refill();
    EXPECT_FALSE(console.Has("Unable to parse")) << console.text;
    EXPECT_FALSE(output.Has("Unable to parse")) << output.text;
    std::vector<std::string> guids;
    const std::string all = GamepadMappings_AllText();
    // The walk relies on every line of the text ending with a newline, the last one too, so that
    // end is found each time and at finally reaches all.size().
    for (size_t at = 0; at < all.size();) {
        const size_t end = all.find('\n', at);
        const std::string line = all.substr(at, end - at);
        at = end + 1;
        if (line.find(",platform:Windows,") == std::string::npos) continue;
        guids.push_back(line.substr(0, line.find(',')));
    }
    // An exact count, which has to follow any line added to or taken from the built-in Windows
    // text.
    EXPECT_EQ(guids.size(), 298u);
    std::vector<std::string> sorted = guids;
    std::sort(sorted.begin(), sorted.end());
    // Sorting brings equal GUIDs next to each other, so comparing neighbours finds every repeat.
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a GUID occurs twice";
    EXPECT_NE(std::find(guids.begin(), guids.end(), "xinput"), guids.end());

    struct Case {
        uint8_t guid[16];
        const char* name;
    };
    const Case cases[] = {
        {{0x03, 0, 0, 0, 0x4c, 0x05, 0, 0, 0xc4, 0x05, 0, 0, 0, 0, 0, 0}, "PS4 Controller"},
        {{0x03, 0, 0, 0, 0x6d, 0x04, 0, 0, 0x16, 0xc2, 0, 0, 0, 0, 0, 0}, "Logitech Dual Action"},
        {{0x03, 0, 0, 0, 0x49, 0x19, 0, 0, 0x19, 0x04, 0, 0, 0, 0, 0x77, 0}, "Amazon Luna Controller"},
    };
    for (const Case& c : cases) {
        const GamepadMapping* m = GamepadMappings_FindByGUID(c.guid);
        ASSERT_NE(m, nullptr) << c.name;
        EXPECT_STREQ(m->name, c.name);
        EXPECT_EQ(m->platform, kPlatformWindows);
    }
}

TEST_F(MappingDatabase, EmbeddedThenFileThenEnvironmentVariable) {
    // Built-in text only: its last line comes first.
    Refill();
    const std::string all = GamepadMappings_AllText();
    // rfind with position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(all.rfind("03000000790000000600000010010000,Generic USB Gamepad,platform:linux,", 0), 0u) << all;
    EXPECT_STREQ(GamepadMappings_FindByGUID(kGuidBytes)->name, "3 In 1 Conversion Box");

    // The file is read after the built-in text, which puts its line in front of the built-in one
    // with the same GUID.
    WriteFile(bundle + "/gamecontrollerdb.txt", std::string(kGuid) + ",From File,a:b0,platform:Windows,\n");
    Refill();
    EXPECT_STREQ(GamepadMappings_FindByGUID(kGuidBytes)->name, "From File");

    setenv("SDL_GAMECONTROLLERCONFIG", (std::string(kGuid) + ",From Variable,a:b1,\n" + kGuid + ",Second,").c_str(),
           1);
    Refill();
    // Of the two lines in the variable the first is found, unlike in a text given to
    // GamepadMappings_ParseText, where the later line wins.
    EXPECT_STREQ(GamepadMappings_FindByGUID(kGuidBytes)->name, "From Variable");

    // A mapping the game adds later beats them all.
    GamepadMappings_AddFront(GamepadMapping_Parse((std::string(kGuid) + ",From Game,").c_str()));
    // The added mapping is not held in a Parsed, which would delete it while the database still
    // lists it.
    EXPECT_STREQ(GamepadMappings_FindByGUID(kGuidBytes)->name, "From Game");
}

}  // namespace
