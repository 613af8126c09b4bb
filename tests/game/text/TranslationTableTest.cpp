// The translation table as the boot builds it: its shape, the order its two
// builders fill it in, the copies of the ENGLISH (UK) texts, and a check of
// every text against the table's form rules (separators, line breaks,
// capitals, characters, blanks, placeholders and lengths).
#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/scripts/Translation.h"
#include "tests/game/ScriptSwap.h"
#include "tests/game/text/TextFixture.h"

using namespace texttest;
using game::text::IsCopyKey;
using game::text::IsUsedKey;

namespace {

constexpr int kLanguages = 18;
constexpr int kRowLength = 594;
const std::string kSeparator = " || ";

// ---- the form rules ----

struct KeyRange {
    int first;
    int last;
};
bool InRanges(const std::vector<KeyRange>& ranges, int key) {
    return std::any_of(ranges.begin(), ranges.end(), [key](const KeyRange& r) { return key >= r.first && key <= r.last; });
}

// Two-part in ENGLISH (UK), and of those the ones with an empty description.
const std::vector<KeyRange> kEnglishTwoPart = {
    {93, 94},   {101, 105}, {110, 119}, {131, 135}, {140, 141}, {164, 164}, {170, 173}, {180, 183},
    {190, 199}, {210, 215}, {220, 220}, {230, 242}, {250, 254}, {260, 264}, {340, 347}, {360, 395},
    {400, 409}, {420, 427}, {570, 593}};
const std::vector<KeyRange> kEnglishEmptyDescription = {
    {93, 94}, {101, 105}, {131, 131}, {250, 250}, {260, 264}, {571, 577}, {579, 582}, {584, 586}, {589, 589}, {591, 591}};
// Two-part in every other language's own texts (Arabic adds key 250).
const std::vector<KeyRange> kOtherTwoPart = {
    {110, 119}, {132, 135}, {140, 141}, {164, 164}, {170, 173}, {180, 183}, {190, 199}, {210, 215}, {220, 220},
    {230, 242}, {251, 254}, {340, 347}, {360, 395}, {400, 409}, {420, 427}, {590, 590}};

using Cell = std::pair<int, int>;  // language, key
// Own texts whose first part is empty (they begin with the separator).
const std::set<Cell> kEmptyTitle = {{7, 427}, {12, 427}, {13, 427}, {15, 427}, {16, 427},
                                    {15, 420}, {15, 421}, {15, 423}, {15, 426}};
// Texts that begin or end with a blank that belongs to them.
const std::set<Cell> kLeadingBlank = {{12, 60}, {17, 16}, {17, 17}};
bool TrailingBlankAllowed(int language, int key) {
    if (key == 271) return language != 15;
    // Arabic's coin-slot prompt, shaped right to left, would show a blank
    // after its words before them.
    if (key == 408) return language != 17;
    static const std::set<Cell> others = {{13, 237}, {13, 394}, {15, 371}, {17, 32}, {17, 508}};
    return others.count({language, key}) != 0;
}
// The languages whose texts may break a line, and where.
bool LineBreakAllowed(int language, int key) {
    if (language == 14) return key == 113 || key == 116 || key == 172;
    return language == 2 || language == 4;
}
// The longest text of a language, in characters, where the table fixes it.
int LongestText(int language, int key) {
    const int whole[kLanguages] = {0, 0, 0, 0, 0, 179, 179, 86, 0, 0, 0, 0, 75, 101, 92, 87, 86, 64};
    const int firstRange[kLanguages] = {28, 28, 42, 31, 35, 0, 0, 0, 11, 9, 19, 16, 0, 0, 0, 0, 0, 0};
    if (key <= 62 && firstRange[language] > 0) return firstRange[language];
    return whole[language] > 0 ? whole[language] : 1 << 30;
}

bool IsLowercaseLetter(uint32_t c) {
    if (c >= 'a' && c <= 'z') return true;
    if (c >= 0xDF && c <= 0xFF) return c != 0xF7;
    if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return true;
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c % 2 == 1;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c % 2 == 0;
    if (c >= 0x430 && c <= 0x45F) return true;
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF)) return c % 2 == 1;
    return false;
}
bool InEnglishRepertoire(uint32_t c) {
    static const std::string marks = " !'()+,-./?|";
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '5') || (c < 0x80 && marks.find(char(c)) != std::string::npos);
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// What is wrong with the own text of a language at a key (empty when it keeps
// every rule). English rules also hold ENGLISH (US)'s own texts.
std::vector<std::string> FormFaults(int language, int key, const std::string& text) {
    std::vector<std::string> faults;
    auto fault = [&](const std::string& what) { faults.push_back(what); };
    const bool english = language <= 1;
    if (text.empty()) fault("an empty text");
    const size_t separators = Count(text, kSeparator);
    if (separators > 1) fault("more than one separator");
    const size_t at = text.find(kSeparator);
    const std::string title = at == std::string::npos ? text : text.substr(0, at);
    const std::string description = at == std::string::npos ? "" : text.substr(at + kSeparator.size());
    bool twoPart = english ? InRanges(kEnglishTwoPart, key) : InRanges(kOtherTwoPart, key) || (language == 17 && key == 250);
    if (twoPart != (separators == 1)) fault(twoPart ? "one part where two belong" : "two parts where one belongs");
    if (separators == 1) {
        bool emptyDescription = english && InRanges(kEnglishEmptyDescription, key);
        if (emptyDescription != description.empty()) fault(emptyDescription ? "a description where none belongs" : "an empty description");
        if (title.empty() && (english || kEmptyTitle.count({language, key}) == 0)) fault("an empty title");
    }
    // A bar stands only in the separator, and once more inside key 212's description.
    std::string bars = text;
    if (at != std::string::npos) bars.erase(at, kSeparator.size());
    size_t looseBars = Count(bars, "|");
    if (looseBars > (key == 212 ? 1u : 0u)) fault("a bar outside the separator");
    if (key == 212 && looseBars == 1) {
        // Simplified Chinese sets the bar between the player labels without blanks.
        const size_t bar = description.find('|');
        const bool blanks = bar != std::string::npos && bar > 0 && description[bar - 1] == ' ' && bar + 1 < description.size() && description[bar + 1] == ' ';
        const bool bare = bar != std::string::npos && (bar == 0 || description[bar - 1] != ' ') && (bar + 1 == description.size() || description[bar + 1] != ' ');
        if (language == 8 ? !bare : !blanks) fault(language == 8 ? "key 212's bar is not bare in its description" : "key 212's bar is not \" | \" in its description");
    }
    if (text.find("{0}") != std::string::npos) fault("a {0} placeholder");
    if (language >= 5 && language != 8 && language != 9 && language != 10 && language != 11 &&
        (text.find('#') != std::string::npos || text.find('%') != std::string::npos)) {
        fault("a # or %");
    }
    if (!text.empty() && text.front() == ' ' && text.compare(0, kSeparator.size(), kSeparator) != 0 &&
        kLeadingBlank.count({language, key}) == 0) {
        fault("a leading blank");
    }
    const bool endsWithSeparator = text.size() >= kSeparator.size() && text.compare(text.size() - kSeparator.size(), kSeparator.size(), kSeparator) == 0;
    if (!text.empty() && text.back() == ' ' && !endsWithSeparator && !TrailingBlankAllowed(language, key)) fault("a trailing blank");
    const std::vector<uint32_t> codes = CodePoints(text);
    if (int(codes.size()) > LongestText(language, key)) fault("longer than the language's longest text");
    for (uint32_t c : codes) {
        if (c == '\n') {
            if (english || !LineBreakAllowed(language, key)) fault("a line break");
        } else if (c < 0x20 || c == 0x7F) {
            fault("a control character");
        }
        if (IsLowercaseLetter(c) && !(language == 14 && key == 383)) fault("a small letter");
        if (english && c != '\n' && !InEnglishRepertoire(c)) fault("a character English does not use");
        if (language == 17 && ((c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF))) fault("an Arabic presentation form");
    }
    if (english) {
        const bool scoreRow = key >= 343 && key <= 347;
        if (scoreRow != (description.size() >= 3 && description.compare(description.size() - 3, 3, "XXX") == 0)) {
            fault(scoreRow ? "no XXX score placeholder" : "an XXX placeholder");
        } else if (!scoreRow && text.find("XXX") != std::string::npos) {
            fault("an XXX placeholder");
        }
        if (key == 280 || key == 480) {
            if (text != "???") fault("not the ??? placeholder");
        } else if (key == 342) {
            if (title != "???" || description != "???") fault("not the ??? placeholder in both parts");
        } else if (text.find("???") != std::string::npos) {
            fault("a ??? placeholder");
        }
    }
    if (key <= 62 && separators != 0) fault("two parts in the first key range");
    // Action-figure names fit the gallery's title card.
    if (key >= 281 && key <= 335) {
        const int longest[kLanguages] = {16, 16, 19, 21, 16, 22, 22, 22, 6, 6, 12, 6, 22, 22, 22, 22, 22, 22};
        if (int(codes.size()) > longest[language] || (english && codes.size() < 3)) fault("a figure name of the wrong length");
    }
    // The hidden-name marker, in each language's own question marks.
    if (key == 280 && !english) {
        const char* marker = language == 8 || language == 9 ? "\xEF\xBC\x9F\xEF\xBC\x9F\xEF\xBC\x9F"
                             : language == 5 || language == 6 ? "\xC2\xBF?"
                             : language == 17 ? "\xD8\x9F\xD8\x9F\xD8\x9F"
                                              : "???";
        if (text != marker) fault("not the language's hidden-name marker");
    }
    // The menus' rows break a line only inside a description, and once at most.
    const size_t breaks = Count(text, "\n");
    if (breaks > 1) fault("more than one line break");
    if (key >= 110 && key <= 275 && separators == 1 && title.find('\n') != std::string::npos) fault("a line break in a title");
    return faults;
}

std::string Joined(const std::vector<std::string>& faults) {
    std::string out;
    for (const std::string& f : faults) out += (out.empty() ? "" : "; ") + f;
    return out;
}

TEST(TranslationFormRules, EachRuleCatchesTheTextsThatBreakIt) {
    struct Case {
        int language;
        int key;
        std::string text;
        const char* fault;  // null: the text keeps every rule
    };
    const Case cases[] = {
        {0, 90, "PRESS ANY BUTTON", nullptr},
        {0, 93, "CREDITS || ", nullptr},
        {2, 93, "CRÉDITS", nullptr},
        {2, 93, "CRÉDITS || ", "two parts where one belongs"},
        {0, 93, "CREDITS", "one part where two belong"},
        {0, 110, "SEED || ", "an empty description"},
        {0, 110, " || THE RUN'S SEED", "an empty title"},
        {15, 420, " || HINT", nullptr},
        {3, 110, "SEME || IL SEME || DELLA PARTITA", "more than one separator"},
        {0, 212, "ORDER || P1 | P2", nullptr},
        {0, 211, "ORDER || P1 | P2", "a bar outside the separator"},
        {8, 212, "顺序 || 角色：1P|2P", nullptr},
        {8, 212, "顺序 || 角色：1P | 2P", "key 212's bar is not bare in its description"},
        {2, 212, "ORDRE || J1|J2", "key 212's bar is not \" | \" in its description"},
        {0, 80, "Yes", "a small letter"},
        {13, 80, "да", "a small letter"},
        {14, 383, "НАЗВА || умова", nullptr},
        {12, 80, "EVET", nullptr},
        {12, 81, "hayır", "a small letter"},
        {0, 80, "YES!\n", "a line break"},
        {2, 111, "ALÉATOIRE || UNE LIGNE\nPUIS UNE AUTRE", nullptr},
        {3, 111, "CASUALE || UNA RIGA\nE UN'ALTRA", "a line break"},
        {2, 111, "MODE\nALÉATOIRE || UNE LIGNE", "a line break in a title"},
        {2, 111, "ALÉATOIRE || UNE\nLIGNE\nDE TROP", "more than one line break"},
        {0, 80, "YES\t", "a control character"},
        {0, 80, "YE$", "a character English does not use"},
        {0, 80, "LEVEL 9", "a character English does not use"},
        {17, 80, "\xEF\xBB\xB7", "an Arabic presentation form"},
        {0, 80, "", "an empty text"},
        {0, 80, " YES", "a leading blank"},
        {0, 80, "YES ", "a trailing blank"},
        {0, 271, "SHOP ", nullptr},
        {0, 80, "{0} YES", "a {0} placeholder"},
        {5, 80, "100%", "a # or %"},
        {0, 343, "BEST || SCORE XXX", nullptr},
        {0, 343, "BEST || SCORE", "no XXX score placeholder"},
        {0, 280, "NAME", "not the ??? placeholder"},
        {0, 10, "NO ATTACK AND NO JUMPING ALLOWED", "longer than the language's longest text"},
        {17, 90, std::string(65, 'A'), "longer than the language's longest text"},
        {0, 300, "FOX", nullptr},
        {0, 300, "OX", "a figure name of the wrong length"},
        {8, 300, "火焰狐狸小精灵", "a figure name of the wrong length"},
        {3, 300, "VOLPE DI FUOCO ARDENTE", "a figure name of the wrong length"},
        {9, 280, "\xEF\xBC\x9F\xEF\xBC\x9F\xEF\xBC\x9F", nullptr},
        {9, 280, "???", "not the language's hidden-name marker"},
        {5, 280, "\xC2\xBF?", nullptr},
        {17, 280, "???", "not the language's hidden-name marker"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> faults = FormFaults(c.language, c.key, c.text);
        if (c.fault == nullptr) {
            EXPECT_TRUE(faults.empty()) << c.language << "/" << c.key << " \"" << c.text << "\": " << Joined(faults);
        } else {
            EXPECT_NE(std::find(faults.begin(), faults.end(), c.fault), faults.end())
                << c.language << "/" << c.key << " \"" << c.text << "\" should show " << c.fault << ": " << Joined(faults);
        }
    }
}

// ---- the table the boot builds ----

class TranslationTable : public Booted {
protected:
    // Each cell's text, or null for a number.
    std::vector<std::vector<const char*>> Cells() {
        std::vector<std::vector<const char*>> cells(kLanguages, std::vector<const char*>(kRowLength, nullptr));
        m_texts.clear();
        m_texts.reserve(size_t(kLanguages * kRowLength));
        for (int language = 0; language < kLanguages; ++language) {
            Val row = global[g::translation][language];
            for (int key = 0; key < kRowLength; ++key) {
                Val cell = row[key];
                if (!IsString(cell)) {
                    EXPECT_TRUE(IsNumber(cell) && ToReal(cell) == 0) << language << "/" << key;
                    continue;
                }
                m_texts.push_back(Value_GetText(cell.get()));
                cells[size_t(language)][size_t(key)] = m_texts.back().c_str();
            }
        }
        return cells;
    }
    std::vector<std::string> m_texts;
};

TEST_F(TranslationTable, HasEighteenLanguageRowsOfTheSameLengthAndAFillerRow) {
    ASSERT_EQ(Length(global[g::translation]), 19);
    for (int language = 0; language < kLanguages; ++language) EXPECT_EQ(Length(global[g::translation][language]), kRowLength);
    Val filler = global[g::translation][18];
    ASSERT_EQ(Length(filler), 601);
    for (int i = 0; i < 600; ++i) ASSERT_TRUE(IsNumber(filler[i]) && ToReal(filler[i]) == 0) << i;
    EXPECT_EQ(Text(filler[600]), "");
    EXPECT_EQ(Errors(), 0) << LastError();
}

// The rows the first half fills are arrays before the second half runs, and
// the second half's rows are still the number 0; the console hook comes last.
std::vector<std::string>* g_calls = nullptr;
std::vector<std::string>* g_rowsSeen = nullptr;
KWL_ROUTINE_NAMED(texttest_RestOfLanguages, "texttest_RestOfLanguages", 0) {
    g_calls->push_back("restOfLanguages " + std::to_string(argc()));
    for (int language = 0; language < 18; ++language) {
        g_rowsSeen->push_back(IsTrue(Call(fn::is_array, global[g::translation][language])) ? "array" : "0");
    }
}
KWL_ROUTINE_NAMED(texttest_ConsoleLangSwaps, "texttest_ConsoleLangSwaps", 0) {
    g_calls->push_back("ConsoleLangSwaps " + std::to_string(argc()));
}

TEST_F(TranslationTable, TheFirstHalfFillsItsNineLanguagesThenHandsOver) {
    std::vector<std::string> calls, rows;
    g_calls = &calls;
    g_rowsSeen = &rows;
    {
        gametest::ScriptSwap rest(restOfLanguages, texttest_RestOfLanguages);
        gametest::ScriptSwap swaps(ConsoleLangSwaps, texttest_ConsoleLangSwaps);
        EXPECT_TRUE(IsUndefined(frame->Call(language_Array)));
    }
    g_calls = nullptr;
    g_rowsSeen = nullptr;
    EXPECT_EQ(calls, (std::vector<std::string>{"restOfLanguages 0", "ConsoleLangSwaps 0"}));
    const std::vector<std::string> expected = {"array", "array", "array", "array", "array", "0",     "0",     "0",     "array",
                                               "array", "array", "array", "0",     "0",     "0",     "0",     "0",     "0"};
    EXPECT_EQ(rows, expected);
}

TEST_F(TranslationTable, EveryLanguageHoldsTheSameKeysAndTheCopiesOfTheEnglishTexts) {
    const auto cells = Cells();
    for (int key = 0; key < kRowLength; ++key) {
        const bool english = cells[0][size_t(key)] != nullptr;
        for (int language = 0; language < kLanguages; ++language) {
            const char* text = cells[size_t(language)][size_t(key)];
            if (!IsUsedKey(key)) {
                EXPECT_EQ(text, nullptr) << "free key " << key << " has a text in " << language;
                continue;
            }
            // Every used key holds a text in every language.
            EXPECT_TRUE(english) << "key " << key << " has no ENGLISH (UK) text";
            EXPECT_NE(text, nullptr) << language << "/" << key;
            if (text == nullptr) continue;
            if (IsCopyKey(language, key)) {
                EXPECT_STREQ(text, cells[0][size_t(key)]) << language << "/" << key << " copies ENGLISH (UK)";
            } else {
                // Every other key holds the language's own words: the builder
                // would fill a missing one with the English text unnoticed.
                const kwl::Str* own = game::text::OwnText(language, key);
                EXPECT_NE(own, nullptr) << language << "/" << key << " has no own text";
                if (own != nullptr) EXPECT_STREQ(text, Value_GetText(own->get())) << language << "/" << key;
            }
        }
    }
    for (int language = 0; language < kLanguages; ++language) {
        // The two pause headings read alike.
        EXPECT_STREQ(cells[size_t(language)][71], cells[size_t(language)][72]) << language;
        // The last boss's stage bears the boss's name (Arabic words them apart).
        if (language != 17 && cells[size_t(language)][525] != nullptr) {
            EXPECT_STREQ(cells[size_t(language)][525], cells[size_t(language)][325]) << language;
        }
        // The cost label keeps the blank the price follows, wherever the
        // language's order allows one.
        if (language != 15) EXPECT_EQ(std::string(cells[size_t(language)][271]).back(), ' ') << language;
        // The button-icon values are the console makers' names in every language.
        for (int key = 137; key <= 139; ++key) EXPECT_STREQ(cells[size_t(language)][size_t(key)], cells[0][size_t(key)]) << language << "/" << key;
    }
}

// The regional variants share all but a few own texts, and each language
// keeps to one spelling and one form of address.
TEST_F(TranslationTable, TheVariantsDifferInTheirOwnWordsAndEachLanguageKeepsOneUsage) {
    const auto cells = Cells();
    auto differing = [&](int a, int b) {
        std::vector<int> keys;
        for (int key = 0; key < kRowLength; ++key) {
            const char* x = cells[size_t(a)][size_t(key)];
            const char* y = cells[size_t(b)][size_t(key)];
            if (x != nullptr && y != nullptr && std::string(x) != y) keys.push_back(key);
        }
        return keys;
    };
    // The name, the device word and the regional words of each variant.
    EXPECT_EQ(differing(5, 6), (std::vector<int>{0, 2, 170, 171, 442}));
    EXPECT_EQ(differing(7, 16), (std::vector<int>{0, 2, 92, 105, 171, 264}));

    auto words = [](const std::string& text) {
        std::vector<std::string> out;
        std::string word;
        for (char c : text + " ") {
            if ((c >= 'A' && c <= 'Z') || (c & 0x80) != 0) {
                word += c;
            } else if (!word.empty()) {
                out.push_back(word);
                word.clear();
            }
        }
        return out;
    };
    // Both Portuguese variants write the word for bonus with a circumflex.
    for (int language : {7, 16}) {
        for (int key = 0; key < kRowLength; ++key) {
            const char* text = cells[size_t(language)][size_t(key)];
            if (text == nullptr || IsCopyKey(language, key)) continue;
            for (const std::string& w : words(text)) EXPECT_NE(w, "B\xC3\x93NUS") << language << "/" << key << " \"" << text << "\"";
        }
    }
    // French speaks to the player as "tu": no "vous", "votre" or "vos", and
    // no imperative or present of the second person plural.
    int tuForms = 0;
    for (int key = 0; key < kRowLength; ++key) {
        const char* text = cells[2][size_t(key)];
        if (text == nullptr || IsCopyKey(2, key)) continue;
        for (const std::string& w : words(text)) {
            const bool plural = w == "VOUS" || w == "VOTRE" || w == "VOS" ||
                                (w.size() > 3 && w.compare(w.size() - 2, 2, "EZ") == 0 && w != "CHEZ" && w != "ASSEZ");
            EXPECT_FALSE(plural) << "2/" << key << " \"" << text << "\"";
            if (w == "TU" || w == "TE" || w == "TON" || w == "TA" || w == "TES") ++tuForms;
        }
    }
    EXPECT_GT(tuForms, 10);
}

// The characters outside ASCII that each language of the table's second half
// writes its own texts in: a few named ones, and for the Cyrillic and Arabic
// languages a count of the letters of their block (among them the named
// ones), and how many own texts use any (where the other rules leave the
// count open: not where the platform names and the figure's Latin initials
// stay in English letters). No language writes any other.
TEST_F(TranslationTable, TheSecondHalfsLanguagesWriteInTheirOwnCharactersOnly) {
    struct Repertoire {
        int language;
        const char* named;   // each used, and outside the block the only ones
        uint32_t blockFirst, blockLast;
        size_t inBlock;      // distinct characters of the block used
        int texts;           // own texts with a character outside ASCII; -1: not fixed
    };
    const Repertoire repertoires[] = {
        {5, "¡¿ÁÉÍÑÓÚÜ", 0, 0, 0, 145},
        {6, "¡¿ÁÉÍÑÓÚÜ", 0, 0, 0, 145},
        {12, "ÇÖÜĞİŞ…", 0, 0, 0, 288},
        {13, "–…", 0x400, 0x4FF, 32, -1},
        {14, "ЄІЇҐ", 0x400, 0x4FF, 34, -1},
        {15, "Ñ‘’", 0, 0, 0, 4},
        {7, "ÀÁÃÇÉÊÍÓÔÕÚ", 0, 0, 0, 154},
        {16, "ÀÁÃÇÉÊÍÓÔÕÚ", 0, 0, 0, 155},
        {17, "،؟ـ–", 0x600, 0x6FF, 50, -1},
    };
    const auto cells = Cells();
    for (const Repertoire& r : repertoires) {
        SCOPED_TRACE("language " + std::to_string(r.language));
        const std::vector<uint32_t> namedList = CodePoints(r.named);
        const std::set<uint32_t> named(namedList.begin(), namedList.end());
        std::set<uint32_t> used, block;
        int texts = 0;
        for (int key = 0; key < kRowLength; ++key) {
            const char* text = cells[size_t(r.language)][size_t(key)];
            if (text == nullptr || IsCopyKey(r.language, key)) continue;
            const std::vector<uint32_t> codes = CodePoints(text);
            if (std::any_of(codes.begin(), codes.end(), [](uint32_t c) { return c >= 0x80; })) ++texts;
            for (uint32_t c : codes) {
                if (c < 0x80) continue;
                used.insert(c);
                const bool inBlock = c >= r.blockFirst && c <= r.blockLast && r.inBlock > 0;
                if (inBlock) block.insert(c);
                EXPECT_TRUE(inBlock || named.count(c) != 0) << "U+" << std::hex << c << " in key " << std::dec << key << ": " << text;
            }
        }
        for (uint32_t c : named) EXPECT_EQ(used.count(c), 1u) << "U+" << std::hex << c << " is never used";
        EXPECT_EQ(block.size(), r.inBlock);
        if (r.texts >= 0) EXPECT_EQ(texts, r.texts);
    }
}

TEST_F(TranslationTable, EveryTextKeepsTheFormRules) {
    const auto cells = Cells();
    for (int language = 0; language < kLanguages; ++language) {
        for (int key = 0; key < kRowLength; ++key) {
            const char* text = cells[size_t(language)][size_t(key)];
            if (text == nullptr) continue;
            // A copy keeps the English forms; it is checked as English.
            const int as = IsCopyKey(language, key) ? 0 : language;
            std::vector<std::string> faults = FormFaults(as, key, text);
            EXPECT_TRUE(faults.empty()) << language << "/" << key << " \"" << text << "\": " << Joined(faults);
        }
    }
}

// The forms the rules let a few texts take are the forms those texts hold:
// the empty titles, the blanks at an edge or doubled, the one small letter
// and each language's longest text where the table names its key.
TEST_F(TranslationTable, TheListedTextsHoldTheirOwnForms) {
    const auto cells = Cells();
    auto text = [&](int language, int key) {
        const char* t = cells[size_t(language)][size_t(key)];
        return std::string(t == nullptr ? "" : t);
    };
    for (const Cell& c : kEmptyTitle) {
        EXPECT_EQ(text(c.first, c.second).compare(0, kSeparator.size(), kSeparator), 0)
            << c.first << "/" << c.second << " \"" << text(c.first, c.second) << "\"";
    }
    for (const Cell& c : kLeadingBlank) {
        const std::string t = text(c.first, c.second);
        EXPECT_TRUE(t.size() > 1 && t[0] == ' ' && t[1] != ' ') << c.first << "/" << c.second << " \"" << t << "\"";
    }
    const Cell trailing[] = {{13, 237}, {13, 394}, {15, 371}, {17, 32}, {17, 508}};
    for (const Cell& c : trailing) {
        const std::string t = text(c.first, c.second);
        EXPECT_TRUE(t.size() > 1 && t.back() == ' ' && t[t.size() - 2] != ' ')
            << c.first << "/" << c.second << " \"" << t << "\"";
    }
    // Two blanks in a row: in key 182's title in RUSSIAN, in key 365's
    // description in ARABIC.
    struct Doubled {
        int language;
        int key;
        bool inTitle;
    };
    for (const Doubled& d : {Doubled{13, 182, true}, Doubled{17, 365, false}}) {
        const std::string t = text(d.language, d.key);
        const size_t separator = t.find(kSeparator);
        ASSERT_NE(separator, std::string::npos) << d.language << "/" << d.key;
        const std::string part = d.inTitle ? t.substr(0, separator) : t.substr(separator + kSeparator.size());
        EXPECT_EQ(Count(part, "  "), 1u) << d.language << "/" << d.key << " \"" << t << "\"";
    }
    int small = 0;
    for (uint32_t c : CodePoints(text(14, 383))) small += IsLowercaseLetter(c) ? 1 : 0;
    EXPECT_EQ(small, 1) << text(14, 383);
    // Each language's longest own text, at the key the table names: its
    // characters, and its bytes where the table gives them (0: not given).
    // TURKISH's text of most bytes is another: key 251, 90 bytes.
    struct Longest {
        int language;
        int key;
        size_t characters;
        size_t bytes;
    };
    const Longest longest[] = {{5, 140, 179, 0},  {6, 140, 179, 0},  {12, 590, 75, 0},
                               {13, 590, 101, 180}, {14, 590, 92, 164}, {15, 590, 87, 0},
                               {7, 590, 86, 87},   {16, 590, 86, 87},  {17, 194, 64, 116}};
    for (const Longest& l : longest) {
        const std::string t = text(l.language, l.key);
        EXPECT_EQ(CodePoints(t).size(), l.characters) << l.language << "/" << l.key << " \"" << t << "\"";
        if (l.bytes != 0) EXPECT_EQ(t.size(), l.bytes) << l.language << "/" << l.key << " \"" << t << "\"";
        size_t most = 0;
        size_t mostBytes = 0;
        for (int key = 0; key < kRowLength; ++key) {
            if (IsCopyKey(l.language, key)) continue;
            most = std::max(most, CodePoints(text(l.language, key)).size());
            mostBytes = std::max(mostBytes, text(l.language, key).size());
        }
        EXPECT_EQ(most, l.characters) << l.language;
        if (l.language == 12) {
            EXPECT_EQ(text(12, 251).size(), 90u) << text(12, 251);
            EXPECT_EQ(mostBytes, 90u);
        }
    }
}

TEST_F(TranslationTable, TheDataHoldsOneOwnTextPerLanguageAndKey) {
    std::set<Cell> seen;
    for (size_t i = 0; i < game::text::TextCount(); ++i) {
        const game::text::Text& t = game::text::Texts()[i];
        EXPECT_TRUE(IsUsedKey(t.key)) << "key " << t.key << " holds no text";
        EXPECT_FALSE(IsCopyKey(t.language, t.key)) << t.language << "/" << t.key << " copies ENGLISH (UK)";
        EXPECT_TRUE(seen.insert({t.language, t.key}).second) << t.language << "/" << t.key << " twice";
    }
}

TEST_F(TranslationTable, BuildingAgainGivesTheSameTable) {
    const auto first = Cells();
    std::vector<std::string> firstTexts = m_texts;
    frame->Call(language_Array);
    const auto second = Cells();
    EXPECT_EQ(m_texts, firstTexts);
    for (int language = 0; language < kLanguages; ++language) {
        for (int key = 0; key < kRowLength; ++key) {
            EXPECT_EQ(first[size_t(language)][size_t(key)] == nullptr, second[size_t(language)][size_t(key)] == nullptr);
        }
    }
    EXPECT_EQ(Length(global[g::translation]), 19);
    EXPECT_EQ(Errors(), 0) << LastError();
}

}  // namespace
