// The language row of the title's options played by the keyboard and the
// frame read back: on FRANÇAIS the row's name draws its Ç (the cedilla under
// the letter, where no other letter of the name reaches), and on the
// Japanese row the name's three characters each take their room and draw a
// glyph there; the languages that write with a dash, an ellipsis, a
// ghe with upturn, an N with tilde or a tatweel show it on the options page,
// in a glyph of the row's font; and in Arabic the moth hut panel's coin-slot
// prompt, shaped right to left, stands at the panel's edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "runner/font/Font.h"
#include "tests/game/rooms/DrawnFrames.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using drawtest::Shown;
using kwl::Val;

constexpr int kDown = 40;
constexpr int kLanguageRow = 220;
constexpr double kFrench = 2, kJapanese = 10, kArabic = 17;
constexpr int kMenuFrames = 60;

// A UTF-8 text's code points.
std::vector<uint32_t> CodePointsOf(const std::string& text) {
    std::vector<uint32_t> codes;
    for (size_t i = 0; i < text.size();) {
        const auto b = uint8_t(text[i]);
        const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        uint32_t c = extra == 0 ? b : b & (0x3Fu >> extra);
        for (int k = 1; k <= extra && i + size_t(k) < text.size(); ++k) c = (c << 6) | (uint8_t(text[i + size_t(k)]) & 0x3Fu);
        codes.push_back(c);
        i += size_t(extra) + 1;
    }
    return codes;
}

// Where a queued text lies on the GUI's text surface, and how it is drawn.
struct QueuedText {
    double x = 0, y = 0;
    int font = -1;
    uint32_t colour = 0;
};

class LanguageFontsPlay : public drawtest::DrawnFrames<gametest::OwnGamePlay> {
protected:
    std::string Where() { return PlayAt(m_errors); }
    bool Settle() {
        return Until([&] {
            return Exists(a::oMenu) && V(First(a::oMenu), menuActive) > 2 && V(First(a::oMenu), menuInputLockout) == 0;
        }, kMenuFrames);
    }
    bool StepTo(int key) {
        for (int n = 0; n < 24 && SelectedRow() != key; ++n) {
            Press(kDown);
            Settle();
        }
        return SelectedRow() == key;
    }
    // The title's options opened by the keyboard, the language row selected.
    void ToTheLanguageRow(const Files& files = {}) {
        Start(files);
        if (HasFatalFailure()) return;
        ASSERT_EQ(OntoTheLanguageRow(), "") << Where();
    }
    void StepRightTo(double language) { ASSERT_TRUE(RightToLanguage(language)) << Where(); }
    // The text queued this frame with these words, on the menu's queues or
    // the stage manager's: its surface point, its font and its colour.
    QueuedText Find(const std::string& words) {
        QueuedText found;
        for (int32_t holder : {a::oStage, a::oMenu, a::oGUI_Overworld}) {
            if (!Exists(holder) || !IsTrue(F().Call(fn::variable_instance_exists, First(holder), "list_Text"_s))) continue;
            FindIn(F().Of(First(holder))[list_Text], words, found);
        }
        return found;
    }
    void FindIn(Val lists, const std::string& words, QueuedText& found) {
        for (int q = 0; q < 4; ++q) {
            Val list = lists[q];
            const int size = int(ToReal(F().Call(fn::ds_list_size, list)));
            for (int k = 0; k + 9 < size; k += 10) {
                const Val text = F().Call(fn::ds_list_find_value, list, k + 2);
                if (!IsString(text) || Value_GetText(text.get()) != words) continue;
                found.x = ToReal(F().Call(fn::ds_list_find_value, list, k));
                found.y = ToReal(F().Call(fn::ds_list_find_value, list, k + 1));
                const Val row = F().Call(fn::ds_list_find_value, list, k + 3);
                found.font = int(ToReal(F().global[g::fontParameters][row][0]));
                found.colour = uint32_t(ToReal(F().Call(fn::ds_list_find_value, list, k + 4)));
            }
        }
    }
    // Every text queued this frame on the menu's queues or the stage
    // manager's, with the font it is drawn in.
    std::vector<std::pair<std::string, int>> AllQueued() {
        std::vector<std::pair<std::string, int>> texts;
        for (int32_t holder : {a::oStage, a::oMenu, a::oGUI_Overworld}) {
            if (!Exists(holder) || !IsTrue(F().Call(fn::variable_instance_exists, First(holder), "list_Text"_s))) continue;
            Val lists = F().Of(First(holder))[list_Text];
            for (int q = 0; q < 4; ++q) {
                Val list = lists[q];
                const int size = int(ToReal(F().Call(fn::ds_list_size, list)));
                for (int k = 0; k + 9 < size; k += 10) {
                    const Val text = F().Call(fn::ds_list_find_value, list, k + 2);
                    if (!IsString(text)) continue;
                    const Val row = F().Call(fn::ds_list_find_value, list, k + 3);
                    texts.emplace_back(Value_GetText(text.get()), int(ToReal(F().global[g::fontParameters][row][0])));
                }
            }
        }
        return texts;
    }
    // How many pixels of the surface box (x1, y1)-(x2, y2) (right and
    // bottom edges excluded) show the colour (0xBBGGRR, as the game gives
    // it; the frame reads bytes R, G, B from the low end).
    static int Count(const Shown& shown, uint32_t colour, double x1, double y1, double x2, double y2) {
        const double scale = double(shown.width) / 320;
        int n = 0;
        for (int py = int(y1 * scale); py < int(y2 * scale); ++py) {
            for (int px = int(x1 * scale); px < int(x2 * scale); ++px) {
                if (px < 0 || py < 0 || px >= shown.width || py >= shown.height) continue;
                n += (shown.pixels[size_t(py) * size_t(shown.width) + size_t(px)] & 0xFFFFFF) == colour ? 1 : 0;
            }
        }
        return n;
    }
    // The first surface row, within 20 of y, whose pixel at column x shows
    // the colour; -1 for none.
    static double TopOf(const Shown& shown, uint32_t colour, double x, double y) {
        for (double row = std::max(0.0, y - 20); row < y + 20; row += 1) {
            if (Count(shown, colour, x, row, x + 1, row + 1) > 0) return row;
        }
        return -1;
    }
    // The pen position after the first n characters (code points) of a text.
    static double Advance(int font, const std::u32string& text, size_t n) {
        double pen = 0;
        for (size_t i = 0; i < n && i < text.size(); ++i) pen += Font_Get(font)->GetAdvance(text[i]);
        return pen;
    }
};

TEST_F(LanguageFontsPlay, FrenchDrawsItsCedilla) {
    ToTheLanguageRow();
    if (HasFatalFailure()) return;

    StepRightTo(kFrench);
    if (HasFatalFailure()) return;
    G().Frames(2);
    const Shown shown = DrawnFrame();
    ASSERT_FALSE(shown.pixels.empty()) << "no frame was read back";
    const QueuedText french = Find("FRANÇAIS");
    ASSERT_GE(french.font, 0) << "the language row queued no FRANÇAIS" << Where();
    const std::u32string name = U"FRANÇAIS";
    const double letterH = Font_Get(french.font)->FindGlyph('A', false)->h;
    const double cedillaX = french.x + Advance(french.font, name, 4);
    const double cedillaW = Advance(french.font, name, 5) - Advance(french.font, name, 4);
    ASSERT_GT(cedillaW, 0) << "the Ç takes no room in the row";
    // The letters' top: the first surface row the F's stem shows in.
    const double top = TopOf(shown, french.colour, french.x, french.y);
    ASSERT_GE(top, 0) << "the row's F is not drawn" << Where();
    // Under the letters' bottom: the cedilla shows in the Ç's column, and
    // nothing of the row in the R's.
    const double below = top + letterH, bottom = top + letterH * 1.6;
    EXPECT_GT(Count(shown, french.colour, cedillaX, below, cedillaX + cedillaW, bottom), 0)
        << "no cedilla drawn under the Ç at " << cedillaX << ", " << below;
    const double rX = french.x + Advance(french.font, name, 1);
    EXPECT_EQ(Count(shown, french.colour, rX, below, rX + cedillaW, bottom), 0) << "the R reaches below the row";
    EXPECT_GT(Count(shown, french.colour, cedillaX, top, cedillaX + cedillaW, below), 0) << "the Ç draws no letter";

    EXPECT_EQ(G().Errors(m_errors), "");
}

// Each language chosen on the language row, then the options row whose
// words hold one of the language's rarer characters (a mark, or a letter few
// of its words use): the page shows that character, in a glyph of the font
// the text is drawn in.
TEST_F(LanguageFontsPlay, TheOptionsPageShowsEachLanguagesOwnMarksInTheirGlyphs) {
    struct Case {
        double language;
        int row;         // the options row selected, so its description shows
        char32_t mark;
    };
    const Case cases[] = {
        {12, 190, U'\u2026'},  // TÜRKÇE: the ellipsis
        {13, 180, U'\u2013'},  // РУССКИЙ: the en dash
        {13, 190, U'\u2026'},  // and the ellipsis
        {14, 132, U'\u0490'},  // УКРАЇНСЬКА: the ghe with upturn
        {15, 190, U'\u00D1'},  // EUSKARA: the N with tilde
        {17, 190, U'\u0640'},  // Arabic: the tatweel
    };
    ToTheLanguageRow();
    if (HasFatalFailure()) return;
    for (const Case& c : cases) {
        SCOPED_TRACE("language " + std::to_string(int(c.language)) + ", row " + std::to_string(c.row));
        ASSERT_TRUE(StepTo(kLanguageRow)) << Where();
        StepRightTo(c.language);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(StepTo(c.row)) << "no row " << c.row << Where();
        G().Frames(2);
        bool shown = false;
        for (const auto& [words, font] : AllQueued()) {
            const std::vector<uint32_t> codes = CodePointsOf(words);
            if (std::find(codes.begin(), codes.end(), uint32_t(c.mark)) == codes.end()) continue;
            shown = true;
            ASSERT_NE(Font_Get(font), nullptr) << words;
            EXPECT_NE(Font_Get(font)->FindGlyph(c.mark, false), nullptr) << "no glyph for it in the font of " << words;
        }
        EXPECT_TRUE(shown) << "the page shows no U+" << std::hex << uint32_t(c.mark) << Where();
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Arabic chosen on the language row and the game started again, then the
// first moth hut's room on a file whose hut still wants a coin, and a walk
// onto the hut's zone: the panel shows the coin slot's prompt, and the
// prompt as shaped for its right-to-left drawing begins with its words at
// the panel's edge (a blank after the words would come before them).
TEST_F(LanguageFontsPlay, InArabicTheCoinSlotsPromptStandsAtThePanelsEdge) {
    constexpr int kEscape = 27, kCoinSlot = 408;
    const std::string progress = ProgressSave({61}, "0|-1", 1, 1);
    ASSERT_FALSE(progress.empty()) << "no save to start on";
    ToTheLanguageRow({{"Save1.save", WithEntries(progress, "arcade_Huts", {{0, "4"}})}});
    if (HasFatalFailure()) return;
    StepRightTo(kArabic);
    if (HasFatalFailure()) return;
    for (int n = 0; n < 6 && Exists(a::oMenu); ++n) {
        Press(kEscape);
        Until([&] { return !Exists(a::oMenu); }, kMenuFrames);
    }
    // The next start, on the save area as this one left it, speaks Arabic.
    ASSERT_EQ(RestartOnItsSaves(), "") << Where();
    ASSERT_EQ(ToReal(F().global[g::option_Language]), kArabic) << "the language was not kept";
    ASSERT_EQ(IntoTheFirstCard(), "") << Where();
    ASSERT_TRUE(InRoom(a::w1, 300)) << "file 0 did not resume on the first map" << Where();
    ASSERT_TRUE(G().Enter(a::m1)) << Where();
    G().Frames(60);
    const Val zone = F().Call(fn::instance_nearest, 176, 576, Obj(a::oStageType));
    ASSERT_TRUE(WalkOnto(zone)) << "no walk meets the hut's zone" << Where();
    const gametest::Drawing drawing;
    const Val slot = F().global[g::translation][kArabic][double(kCoinSlot)];
    ASSERT_TRUE(IsString(slot));
    const std::string words = Value_GetText(slot.get());
    const std::string prompt = words.substr(words.find(" || ") + 4);
    ASSERT_TRUE(Until([&] { return Find(prompt).font >= 0; }, 60))
        << "the panel shows no coin slot prompt \"" << prompt << "\"" << Where();
    Val key;
    Value_AssignString(key.get(), prompt.c_str());
    const Val drawn = F().Call(fn::ds_map_find_value, F().global[g::arabic_dict], key);
    ASSERT_TRUE(IsString(drawn)) << "the prompt was not shaped";
    const std::string shaped = Value_GetText(drawn.get());
    ASSERT_FALSE(shaped.empty());
    EXPECT_NE(shaped.front(), ' ') << "the shaped prompt \"" << shaped << "\" begins with a blank";
    EXPECT_EQ(G().Errors(m_errors), "");
}

TEST_F(LanguageFontsPlay, JapaneseDrawsEveryCharacterOfItsName) {
    ToTheLanguageRow();
    if (HasFatalFailure()) return;
    StepRightTo(kJapanese);
    if (HasFatalFailure()) return;
    G().Frames(2);
    const Shown shown = DrawnFrame();
    ASSERT_FALSE(shown.pixels.empty()) << "no frame was read back";
    const QueuedText japanese = Find("日本語");
    ASSERT_GE(japanese.font, 0) << "the language row queued no 日本語" << Where();
    const std::u32string kanji = U"日本語";
    for (size_t i = 0; i < kanji.size(); ++i) {
        const double left = japanese.x + Advance(japanese.font, kanji, i);
        const double right = japanese.x + Advance(japanese.font, kanji, i + 1);
        ASSERT_GT(right, left) << "character " << i << " takes no room in the row";
        EXPECT_GT(Count(shown, japanese.colour, left, japanese.y - 12, right, japanese.y + 12), 0)
            << "character " << i << " draws nothing";
    }
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace
