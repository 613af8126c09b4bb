// The texts of the minigames, challenges, hub stands, move hints, places,
// credits and stage names, as the boot builds them, held to the rules their
// readers rely on in every language: the markers the scoreboard and the coin
// slot complete, where a line may break, short one-line names, and the
// credits headings the roll splits into lines.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/game/text/TextFixture.h"

using namespace texttest;

namespace {

constexpr int kLanguages = 18;
constexpr int kFrench = 2;
constexpr int kGerman = 4;
constexpr int kArabic = 17;
const std::string kSeparator = " || ";

class TranslationPlaces : public Booted {
protected:
    // The text of a cell, or null when it holds no text.
    bool Cell(int language, int key, std::string* text) {
        Val cell = global[g::translation][language][key];
        if (!IsString(cell)) return false;
        *text = Value_GetText(cell.get());
        return true;
    }
    std::string At(int language, int key) {
        std::string text;
        EXPECT_TRUE(Cell(language, key, &text)) << language << "/" << key << " holds no text";
        return text;
    }
    // The caller's added line count of a lookup with the credits' splitter.
    std::string Lines(int language, int key, int* added) {
        frame->self[breaks] = 0;
        Val text = frame->Call(translate, key, language, " || "_s);
        *added = int(ToReal(frame->self[breaks]));
        return Text(text);
    }
};

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}
std::string Description(const std::string& text) {
    size_t at = text.find(kSeparator);
    return at == std::string::npos ? "" : text.substr(at + kSeparator.size());
}

// The hidden-name marker each language writes.
std::string HiddenMarker(int language) {
    switch (language) {
    case 5:
    case 6: return "\xC2\xBF?";  // an inverted and a plain question mark
    case 8:
    case 9: return "\xEF\xBC\x9F\xEF\xBC\x9F\xEF\xBC\x9F";  // three full-width question marks
    case kArabic: return "\xD8\x9F\xD8\x9F\xD8\x9F";  // three Arabic question marks
    default: return "???";
    }
}

TEST_F(TranslationPlaces, ScoreRowsHiddenNamesAndTheCoinSlotKeepTheirMarkers) {
    for (int language = 0; language < kLanguages; ++language) {
        // The scoreboard replaces the first XXX of a minigame's score line.
        for (int key = 343; key <= 347; ++key) {
            const std::string text = At(language, key);
            EXPECT_EQ(Count(text, "XXX"), 1u) << language << "/" << key << ": " << text;
            const std::string score = Description(text);
            EXPECT_TRUE(score.size() > 6 && score.compare(score.size() - 6, 6, " - XXX") == 0) << language << "/" << key << ": " << text;
        }
        // A minigame not found yet, a hidden stage and a hidden figure show one marker.
        const std::string marker = HiddenMarker(language);
        EXPECT_EQ(At(language, 480), marker) << language;
        EXPECT_EQ(At(language, 342), marker + kSeparator + marker) << language;
        std::string figure;
        if (Cell(language, 280, &figure)) {
            EXPECT_EQ(figure, marker) << language;
        }
        // The coins still to pay are drawn right after the coin slot's
        // prompt, whose one trailing blank is the gap before them; Arabic's
        // prompt ends with its words, as a blank after them would come
        // before them once the prompt is shaped right to left.
        const std::string prompt = Description(At(language, 408));
        ASSERT_FALSE(prompt.empty()) << language;
        const bool gap = prompt.back() == ' ' && (prompt.size() < 2 || prompt[prompt.size() - 2] != ' ');
        EXPECT_EQ(gap, language != kArabic) << language << ": \"" << prompt << "\"";
    }
    EXPECT_EQ(Errors(), 0) << LastError();
}

TEST_F(TranslationPlaces, ALineBreaksOnlyInsideADescription) {
    const int ranges[][2] = {{340, 409}, {420, 472}, {480, 593}};
    // The texts of these keys that break a line: French and German only.
    const std::map<int, std::set<int>> expected = {
        {kFrench, {340, 381, 384, 385, 386, 388, 389, 391, 393, 406, 422, 423, 427}}, {kGerman, {387}}};
    std::map<int, std::set<int>> breaking;
    for (int language = 0; language < kLanguages; ++language) {
        for (const auto& range : ranges) {
            for (int key = range[0]; key <= range[1]; ++key) {
                std::string text;
                if (!Cell(language, key, &text) || text.find('\n') == std::string::npos) continue;
                breaking[language].insert(key);
                const size_t at = text.find(kSeparator);
                const size_t lf = text.find('\n');
                EXPECT_EQ(Count(text, "\n"), 1u) << language << "/" << key;
                EXPECT_TRUE(at != std::string::npos && lf > at + kSeparator.size()) << language << "/" << key << " breaks outside its description";
                EXPECT_TRUE(lf + 1 < text.size() && text[lf - 1] != ' ' && text[lf + 1] != ' ') << language << "/" << key << " breaks at a blank or the end";
            }
        }
    }
    EXPECT_EQ(breaking, expected);
}

TEST_F(TranslationPlaces, StageAndPlaceNamesAreShortSingleLines) {
    std::vector<int> keys;
    for (int key = 480; key <= 542; ++key) keys.push_back(key);
    for (int key = 560; key <= 563; ++key) keys.push_back(key);
    for (int language = 0; language < kLanguages; ++language) {
        for (int key : keys) {
            const std::string text = At(language, key);
            EXPECT_EQ(text.find('|'), std::string::npos) << language << "/" << key << ": " << text;
            EXPECT_EQ(text.find('\n'), std::string::npos) << language << "/" << key;
            const size_t longest = language <= 1 ? 24 : 35;
            EXPECT_LE(CodePoints(text).size(), longest) << language << "/" << key << ": " << text;
        }
        // The second parts of stages 21 and 28 name their stage first, where
        // the language joins the words that way.
        if (language != 13 && language != 14 && language != kArabic) {
            EXPECT_EQ(At(language, 502).rfind(At(language, 501) + " - ", 0), 0u) << language;
        }
        if (language != 13 && language != kArabic) {
            EXPECT_EQ(At(language, 510).rfind(At(language, 509) + " - ", 0), 0u) << language;
        }
        EXPECT_NE(At(language, 542).find(At(language, 541)), std::string::npos) << language;
        EXPECT_NE(At(language, 542), At(language, 541)) << language;
        // The credits stage and the title menu's credits row read alike.
        std::string row;
        if (Cell(language, 93, &row)) {
            EXPECT_EQ(At(language, 563), row.substr(0, row.find(kSeparator))) << language;
        }
        // The last boss's stage is named after the boss.
        std::string boss;
        if (language != kArabic && Cell(language, 325, &boss)) {
            EXPECT_EQ(At(language, 525), boss) << language;
        }
    }
    EXPECT_EQ(Errors(), 0) << LastError();
}

TEST_F(TranslationPlaces, TheCreditsHeadingsSplitIntoTheirLines) {
    struct Case {
        int language;
        int key;
        int lines;
    };
    const Case cases[] = {
        {0, 570, 2}, {0, 576, 1}, {0, 578, 2}, {0, 591, 1}, {0, 588, 2}, {0, 593, 2},
        {1, 582, 1}, {1, 583, 2}, {2, 570, 2}, {2, 576, 1}, {11, 589, 1}, {17, 592, 2},
    };
    for (const Case& c : cases) {
        int added = -1;
        const std::string text = Lines(c.language, c.key, &added);
        EXPECT_EQ(added, c.lines - 1) << c.language << "/" << c.key << ": " << text;
        EXPECT_EQ(Count(text, "\n"), size_t(c.lines - 1)) << c.language << "/" << c.key << ": " << text;
    }
    int added = 0;
    // The special thanks keep the blank that ends their first line, and the
    // American coordination line begins with one.
    EXPECT_NE(Lines(0, 588, &added).find(" \n"), std::string::npos);
    EXPECT_NE(Lines(1, 583, &added).find("\n "), std::string::npos);
    EXPECT_EQ(Lines(0, 583, &added).find("\n "), std::string::npos);
    // The closing line is two lines in every language, in its own words but
    // in the two English ones.
    for (int language = 0; language < kLanguages; ++language) {
        EXPECT_EQ(Count(Lines(language, 590, &added), "\n"), 1u) << language;
        EXPECT_EQ(added, 1) << language;
        if (language >= 2) {
            EXPECT_NE(At(language, 590), At(0, 590)) << language;
        }
    }
    EXPECT_EQ(Errors(), 0) << LastError();
}

}  // namespace
