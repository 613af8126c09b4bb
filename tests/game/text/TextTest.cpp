// Text lookup by key and language, splitting two-part texts into lines, the
// stage and device names, boss stages, the font rows of each language and
// the bindings the script files make at start-up, run on the booted stand-in
// game.
#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "game/scripts/Translation.h"
#include "runner/code/Code_Exception.h"
#include "runner/font/Font.h"
#include "tests/game/ScriptSwap.h"
#include "tests/game/text/TextFixture.h"

namespace texttest {

std::string Utf8(const std::vector<uint32_t>& codes) {
    std::string out;
    for (uint32_t c : codes) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::vector<uint32_t> CodePoints(const std::string& text) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        uint32_t c = extra == 0 ? b : b & (0x3F >> extra);
        for (int k = 1; k <= extra && i + size_t(k) < text.size(); ++k) c = (c << 6) | (text[i + size_t(k)] & 0x3F);
        out.push_back(c);
        i += size_t(extra) + 1;
    }
    return out;
}

std::string Booted::Text(const kwl::Val& v) {
    if (IsString(v)) return Value_GetText(v.get());
    if (IsNumber(v)) return "<number " + std::to_string(ToReal(v)) + ">";
    return "<other>";
}

}  // namespace texttest

using namespace texttest;
namespace a = game::assets;

namespace {

const char* const kLanguageNames[18] = {
    "ENGLISH (UK)", "ENGLISH (US)", "FRANÇAIS", "ITALIANO", "DEUTSCH", "ESPAÑOL DE ESPAÑA",
    "ESPAÑOL DE LATINOAMÉRICA", "PORTUGUÊS BRASILEIRO", "简体中文", "繁體中文", "日本語", "한국어",
    "TÜRKÇE", "РУССКИЙ", "УКРАЇНСЬКА", "EUSKARA", "PORTUGUÊS EUROPEU", "العربية",
};

class TextLookup : public Booted {
protected:
    // A new string value holding text.
    static Val Str(const std::string& text) {
        Val v;
        Value_AssignString(v.get(), text.c_str());
        return v;
    }
    // The caller's line count before and after a lookup with a splitter.
    std::string Split(int key, int* added) {
        frame->self[breaks] = 1;
        Val text = frame->Call(translate, key, undefined, " || "_s);
        *added = int(ToReal(frame->self[breaks])) - 1;
        return Text(text);
    }
};

TEST_F(TextLookup, EachLanguageNamesItselfAndTheCurrentLanguageNamesTheDevices) {
    for (int language = 0; language < 18; ++language) {
        EXPECT_EQ(Text(frame->Call(translate, 0, language)), kLanguageNames[language]);
        global[g::option_Language] = language;
        std::string keyboard = Text(frame->Call(translate, 1));
        std::string gamepad = Text(frame->Call(translate, 2));
        EXPECT_EQ(keyboard, Text(global[g::translation][language][1])) << language;
        EXPECT_EQ(gamepad, Text(global[g::translation][language][2])) << language;
        EXPECT_NE(keyboard, gamepad) << language;
        EXPECT_EQ(Text(frame->Call(device_Name, 0)), keyboard) << language;
        EXPECT_EQ(Text(frame->Call(device_Name, 1)), gamepad) << language;
        EXPECT_EQ(Text(frame->Call(device_Name, 1.000001)), gamepad) << language;
    }
    for (const Val& device : {Val(2), Val(-1), Val(undefined)}) EXPECT_EQ(Text(frame->Call(device_Name, device)), "!DEVICE");
    EXPECT_EQ(Text(frame->Call(device_Name)), "!DEVICE");
    // An explicit language wins over the setting; the setting is read per call.
    global[g::option_Language] = 2;
    EXPECT_EQ(Text(frame->Call(translate, 80)), "OUI");
    EXPECT_EQ(Text(frame->Call(translate, 80, 4)), "JA");
    global[g::option_Language] = 13;
    EXPECT_EQ(Text(frame->Call(translate, 80)), "ДА");
    EXPECT_EQ(Errors(), 0) << LastError();
}

TEST_F(TextLookup, KeysAndLanguagesAreNormalisedBeforeTheTableIsRead) {
    struct Case {
        Val key;
        Val language;
        std::string text;
    };
    const Case cases[] = {
        {Val(90.9), Val(0), "PRESS ANY BUTTON"},          // truncated to key 90
        {Val("90"_s), Val(0), "PRESS ANY BUTTON"},        // the menus pass keys as text
        {Val(0), Val(2.7), "FRANÇAIS"},                   // language truncated to 2
        {Val(0), Val("4"_s), "DEUTSCH"},                  // a language given as text
        {Val(-1), Val(0), ""},                            // below 0: no text, no table read
        {Val(-0.5), Val(99), ""},                         // ... whatever the language
        {Val(""_s), Val(99), ""},                         // the empty key is no text
        {Val(63), Val(0), "<number 0.000000>"},           // a key with no text holds 0
        {Val(600), Val(18), ""},                          // the filler row's one text
        {Val(5), Val(18), "<number 0.000000>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text(frame->Call(translate, c.key, c.language)), c.text) << Text(c.key) << " " << Text(c.language);
    }
    EXPECT_EQ(Errors(), 0) << LastError();
}

TEST_F(TextLookup, IndicesOutsideTheTableAreReportedByTheRuntime) {
    struct Case {
        int key;
        int language;
        const char* message;
    };
    const Case cases[] = {
        {594, 0, "index out of bounds request 594 maximum size is 594"},
        {594, 17, "index out of bounds request 594 maximum size is 594"},
        {0, 19, "index out of bounds request 19 maximum size is 19"},
        {0, -1, "index out of bounds request -1 maximum size is 19"},
    };
    // Runtime errors raised as the game runs them: the lookup ends at the first.
    const bool throwing = g_ErrorsThrow;
    g_ErrorsThrow = true;
    for (const Case& c : cases) {
        std::string message = "<none>";
        try {
            frame->Call(translate, c.key, c.language);
        } catch (ZBKWLException& e) {
            RValue* text = e.GetValue()->obj->FindVarByName("message");
            message = text != nullptr && Value_Kind(text) == VALUE_STRING ? Value_GetText(text) : "<no message>";
        }
        EXPECT_NE(message.find(c.message), std::string::npos) << c.key << " " << c.language << ": " << message;
    }
    g_ErrorsThrow = throwing;
}

TEST_F(TextLookup, ASplitterTurnsTheNonEmptyPartsIntoLinesAndCountsThem) {
    struct Case {
        const char* stored;
        std::string text;
        int breaks;
    };
    const Case cases[] = {
        {"TITLE || NOTE", "TITLE\nNOTE", 1},
        {"TITLE || ", "TITLE", 0},
        {" || NOTE", "NOTE", 0},
        {"TITLE", "TITLE", 0},
        {"A ||  || C", "A\nC", 1},
        {"A || B || C", "A\nB\nC", 2},
    };
    // Free key 63 holds each stored text in turn.
    for (const Case& c : cases) {
        global[g::translation][0][63] = Str(c.stored);
        int added = -1;
        EXPECT_EQ(Split(63, &added), c.text) << c.stored;
        EXPECT_EQ(added, c.breaks) << c.stored;
    }
    // A number (a key with no text) is split as its text form.
    int added = -1;
    EXPECT_EQ(Split(64, &added), "0");
    EXPECT_EQ(added, 0);
    // English rows with an empty description give their title alone.
    EXPECT_EQ(Split(93, &added), "CREDITS");
    EXPECT_EQ(added, 0);
    // Lookups add up in the caller's count; without a splitter nothing moves.
    global[g::translation][0][63] = Str("A || B");
    frame->self[breaks] = 5;
    frame->Call(translate, 63, undefined, " || "_s);
    frame->Call(translate, 63, undefined, " || "_s);
    EXPECT_EQ(ToReal(frame->self[breaks]), 7);
    for (const Val& none : {Val(undefined), Val(""_s)}) {
        EXPECT_EQ(Text(frame->Call(translate, 63, 0, none)), "A || B");
        EXPECT_EQ(ToReal(frame->self[breaks]), 7);
    }
    EXPECT_EQ(Errors(), 0) << LastError();
}

// ---- stage and device names, boss stages ----

class StageNames : public TextLookup {
protected:
    void SetUp() override {
        TextLookup::SetUp();
        if (HasFatalFailure()) return;
        // Each name key of the current language holds its own number.
        for (int key = 480; key <= 563; ++key) global[g::translation][0][key] = Str("KEY " + std::to_string(key));
        global[g::translation][0][280] = Str("KEY 280");
        global[g::option_Language] = 0;
        global[g::overworldMode][0] = 0;
        global[g::mothMode][0] = 0;
    }
    std::string Name(const Val& stage, const Val& lockCheck = Val(undefined)) {
        return Text(frame->Call(stage_Name, stage, lockCheck));
    }
};

TEST_F(StageNames, EachStageNumberNamesItsKey) {
    struct Case {
        double stage;
        int key;
    };
    const Case cases[] = {{1, 481},   {9, 489},   {21, 501},  {215, 502}, {22, 503}, {28, 509},   {285, 510},
                          {29, 511},  {60, 542},  {61, 560},  {62, 563},  {21.000001, 501}};
    for (const Case& c : cases) EXPECT_EQ(Name(c.stage), "KEY " + std::to_string(c.key)) << c.stage;
    // Numbers outside the table: the same formatted text in every language.
    for (int language : {0, 10, 17}) {
        global[g::option_Language] = language;
        EXPECT_EQ(Name(0), "STAGE #0");
        EXPECT_EQ(Name(63), "STAGE #63");
        EXPECT_EQ(Name(100), "STAGE #100");
    }
    global[g::option_Language] = 0;
    // No stage given: the HUD's stage, without the lock check.
    global[g::HUD_StageNumber] = 5;
    EXPECT_EQ(Text(frame->Call(stage_Name)), "KEY 485");
    // The names follow the language at once.
    global[g::option_Language] = 2;
    global[g::translation][2][481] = Str("PREMIER");
    EXPECT_EQ(Name(1), "PREMIER");
    EXPECT_EQ(Errors(), 0) << LastError();
}

TEST_F(StageNames, TheHubNamesFiveStagesOnlyInTheAlternativeOverworld) {
    const int hubStages[] = {9, 19, 26, 35, 42};
    const int ownKeys[] = {489, 499, 507, 517, 524};
    struct Mode {
        int overworld;
        int moth;
        bool alternative;
    };
    for (Mode m : {Mode{1, 0, true}, Mode{1, 1, false}, Mode{0, 0, false}}) {
        global[g::overworldMode][0] = m.overworld;
        global[g::mothMode][0] = m.moth;
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(Name(hubStages[i]), "KEY " + std::to_string(m.alternative ? 562 : ownKeys[i])) << hubStages[i];
        }
        EXPECT_EQ(Name(10), "KEY 490");
    }
    EXPECT_EQ(Errors(), 0) << LastError();
}

TEST_F(StageNames, TheLockCheckHidesStagesWithNeitherClearFlag) {
    // Stage 5's flags are elements 8 and 9.
    EXPECT_EQ(Name(5, true), "KEY 280");
    global[g::array_StageClears][9] = 1;
    EXPECT_EQ(Name(5, true), "KEY 485");
    global[g::array_StageClears][9] = 0;
    global[g::array_StageClears][8] = 1;
    EXPECT_EQ(Name(5, true), "KEY 485");
    EXPECT_EQ(Name(6, 0.4), "KEY 486");  // 0.4 is not true: no lock check
    // 215 and 285 test stages 21 and 28, and keep their own names.
    EXPECT_EQ(Name(215, true), "KEY 280");
    EXPECT_EQ(Name(285, true), "KEY 280");
    global[g::array_StageClears][41] = 1;
    global[g::array_StageClears][54] = 1;
    EXPECT_EQ(Name(215, true), "KEY 502");
    EXPECT_EQ(Name(285, true), "KEY 510");
    // The lock comes before the hub's name.
    global[g::overworldMode][0] = 1;
    EXPECT_EQ(Name(9, true), "KEY 280");
    EXPECT_EQ(Errors(), 0) << LastError();
    // A stage whose flags lie outside the array cannot be checked.
    Error_ClearLast();
    Name(0, true);
    EXPECT_NE(LastError().find("out of range"), std::string::npos) << LastError();
}

TEST_F(StageNames, BossStages) {
    struct Case {
        Val stage;
        Val exclude;
        Val override;
        double boss;
    };
    const Case cases[] = {
        {Val(25), Val(undefined), Val(undefined), 1}, {Val(25), Val(true), Val(undefined), 0},
        {Val(43), Val(true), Val(undefined), 1},      {Val(9), Val(undefined), Val(undefined), 0},
        {Val(0), Val(false), Val(18), 1},             {Val(18), Val(false), Val(-4), 1},
        {Val(undefined), Val(true), Val(25), 0},      {Val(8.000001), Val(undefined), Val(undefined), 1},
    };
    for (const Case& c : cases) {
        Val result = frame->Call(isBossStage, c.stage, c.exclude, c.override);
        EXPECT_EQ(ToReal(result), c.boss) << Text(c.stage) << " " << Text(c.override);
        EXPECT_EQ(Value_Kind(result.get()), VALUE_REAL);  // a number, not a bool
    }
    global[g::HUD_StageNumber] = 34;
    EXPECT_EQ(ToReal(frame->Call(isBossStage)), 1);
    global[g::HUD_StageNumber] = 35;
    EXPECT_EQ(ToReal(frame->Call(isBossStage)), 0);
    EXPECT_EQ(Errors(), 0) << LastError();
}

// ---- font rows and line-break shifts ----

TEST_F(TextLookup, FontStylesFollowTheLanguageGroupAndLineBreaksShiftTwoRows) {
    struct Case {
        int style;
        bool fixed;
        int language;
        int row;
    };
    const Case cases[] = {
        {3, false, 0, 3},  {3, false, 1, 3},  {3, false, 13, 6}, {3, false, 10, 9}, {3, false, 17, 12},
        {2, false, 2, 5},  {4, false, 16, 7}, {2, false, 8, 8},  {4, false, 11, 10}, {2, false, 17, 11},
        {6, true, 17, 6},  {6, true, 0, 6},   {1, false, 17, 1}, {0, false, 10, 0}, {3, false, 18, 3},
    };
    for (const Case& c : cases) {
        global[g::option_Language] = c.language;
        EXPECT_EQ(ToReal(frame->Call(font_Set, c.style, c.fixed)), c.row) << c.style << " in " << c.language;
    }
    // Rows 5 and 11 shift a text that holds a line break, and only such a text.
    for (int row = 0; row < 14; ++row) {
        double shift = (row == 5 || row == 11) ? -1 : 0;
        EXPECT_EQ(ToReal(frame->Call(text_LineBreakShift, Str("TWO\nLINES"), row)), shift) << row;
        EXPECT_EQ(ToReal(frame->Call(text_LineBreakShift, Str("ONE LINE"), row)), 0) << row;
    }
    // The rows' width samples are the press-any-button texts of their group.
    EXPECT_EQ(Text(global[g::fontParameters][0][5]), Text(frame->Call(translate, 90, 0)));
    EXPECT_EQ(Text(global[g::fontParameters][9][5]), Text(frame->Call(translate, 90, 11)));
    EXPECT_EQ(Text(global[g::fontParameters][13][5]), Text(frame->Call(translate, 90, 17)));
    EXPECT_EQ(Length(global[g::fontParameters][13]), 7);
    EXPECT_EQ(Errors(), 0) << LastError();
}

// Every character of every text a language shows (its own words and the
// English ones it copies, the Arabic ones also as the shaping draws them)
// has a glyph of its own in the fonts of that language's styles 2-4: none
// falls back to the missing-character box, which the fonts draw as well.
TEST_F(TextLookup, EveryLanguagesFontsDrawEveryCharacterOfItsTexts) {
    for (int language = 0; language < game::text::kLanguages; ++language) {
        global[g::option_Language] = language;
        std::vector<int> fonts;
        for (int style = 2; style <= 4; ++style) {
            const Val row = frame->Call(font_Set, style, undefined);
            fonts.push_back(int(ToReal(global[g::fontParameters][row][0])));
        }
        std::string missing;
        for (int key = 0; key < game::text::kRowLength; ++key) {
            if (!game::text::IsUsedKey(key)) continue;
            const std::string text = Text(frame->Call(translate, key, language));
            std::vector<std::string> drawn{text};
            if (language == game::text::AR) drawn.push_back(Text(frame->Call(adjust_arabic_text_all, Str(text))));
            for (const std::string& t : drawn) {
                for (uint32_t c : CodePoints(t)) {
                    if (c < 32) continue;
                    for (int font : fonts) {
                        const FontGlyph* glyph = Font_Get(font)->FindGlyph(c, false);
                        if ((glyph == nullptr || glyph->ch != c) && missing.size() < 200) {
                            char code[16];
                            snprintf(code, sizeof code, " U+%04X", unsigned(c));
                            missing += code + (" (font " + std::to_string(font) + ", key " + std::to_string(key) + ")");
                        }
                    }
                }
            }
        }
        EXPECT_EQ(missing, "") << "language " << language;
    }
    for (int font = 0; font < Font_Count(); ++font) {
        if (!Font_Exists(font)) continue;
        const FontGlyph* box = Font_Get(font)->FindGlyph(0x25AF, false);
        ASSERT_NE(box, nullptr) << "font " << font;
        EXPECT_EQ(box->ch, 0x25AF);
        EXPECT_GT(box->w, 0);
    }
    EXPECT_EQ(Errors(), 0) << LastError();
}

// ---- the script files' bindings ----

TEST_F(TextLookup, TheScriptFilesBindTheirScriptsAsGlobalMethods) {
    const kwl::Global* bound[] = {&g::device_Name,       &g::stage_Name,         &g::isBossStage,
                                  &g::language_Array,    &g::translate,          &g::restOfLanguages,
                                  &g::ConsoleLangSwaps,  &g::adjust_arabic_text_all, &g::adjust_arabic_text,
                                  &g::is_arabic_character, &g::get_unicode,      &g::adjust_substrings,
                                  &g::adjust_foreign_text};
    for (const kwl::Global* name : bound) EXPECT_TRUE(IsMethod(global[*name])) << name->text;
    // Called through the variable, the same routine runs.
    EXPECT_EQ(Text(frame->CallMethod(global[g::translate], 0, 2)), "FRANÇAIS");
    EXPECT_EQ(Text(frame->CallMethod(global[g::device_Name], 0)), "KEYBOARD");
    EXPECT_EQ(ToReal(frame->CallMethod(global[g::isBossStage], 41)), 1);
    // The console hook does nothing, with or without arguments.
    Val before = global[g::translation][17][0];
    EXPECT_TRUE(IsUndefined(frame->CallMethod(global[g::ConsoleLangSwaps])));
    EXPECT_TRUE(IsUndefined(frame->CallMethod(global[g::ConsoleLangSwaps], 1, 2)));
    EXPECT_EQ(Text(global[g::translation][17][0]), Text(before));
    EXPECT_EQ(Errors(), 0) << LastError();
}

}  // namespace
