// The text-entry dialog's editing model, font and prompt layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/os/DialogText.h"

namespace {

using os::TextEntry;

// "é" is two bytes, "€" three.
const char kEAcute[] = "\xC3\xA9";
const char kEuro[] = "\xE2\x82\xAC";

TEST(TextEntry, EditsWholeCodePointsAroundTheCaret) {
    TextEntry e;
    os::TextEntry_Set(&e, "caf");
    os::TextEntry_Insert(&e, kEAcute);
    EXPECT_EQ(e.text, std::string("caf") + kEAcute);
    EXPECT_EQ(e.caret, 5u);
    os::TextEntry_Left(&e);
    EXPECT_EQ(e.caret, 3u);  // before the two-byte letter, not inside it
    os::TextEntry_Insert(&e, "\xE2\x82\xAC");
    EXPECT_EQ(e.text, std::string("caf") + kEuro + kEAcute);
    os::TextEntry_Backspace(&e);
    EXPECT_EQ(e.text, std::string("caf") + kEAcute);
    os::TextEntry_Delete(&e);
    EXPECT_EQ(e.text, "caf");
    os::TextEntry_Delete(&e);  // at the end: nothing
    os::TextEntry_Home(&e);
    os::TextEntry_Backspace(&e);  // at the start: nothing
    os::TextEntry_Right(&e);
    os::TextEntry_Insert(&e, "X");
    EXPECT_EQ(e.text, "cXaf");
    os::TextEntry_End(&e);
    EXPECT_EQ(e.caret, 4u);
}

TEST(TextEntry, KeepsOneLineWithinItsLimit) {
    TextEntry e;
    e.maxBytes = 6;
    // Line breaks and tabs of pasted text are left out.
    os::TextEntry_Set(&e, "ab\ncd\t");
    EXPECT_EQ(e.text, "abcd");
    // A code point that does not fit whole is dropped, and all after it.
    os::TextEntry_Insert(&e, std::string(kEAcute).append(kEuro).append("z").c_str());
    EXPECT_EQ(e.text, std::string("abcd") + kEAcute);
    os::TextEntry_Insert(&e, "z");
    EXPECT_EQ(e.text.size(), 6u);
    // The default text offered is cut the same way.
    os::TextEntry_Set(&e, "0123456789");
    EXPECT_EQ(e.text, "012345");
    EXPECT_EQ(e.caret, 6u);
}

// The text read back from the field is cut at 4096 UTF-16 units (a code
// point above U+FFFF takes two) and at the buffer's 8193 bytes.
TEST(DialogText, TheEnteredTextFitsTheBuffer) {
    const std::string face = "\xF0\x9F\x98\x80";  // U+1F600
    struct Case {
        std::string in;
        size_t bytes;
    };
    const Case cases[] = {
        {std::string(4097, 'a'), 4096},
        {std::string(4095, 'a') + face, 4095},
        {std::string(4094, 'a') + face, 4098},
        {std::string(3000, 'a') + std::string(2000, '\x7F'), 4096},
    };
    for (const Case& c : cases) {
        std::string text = c.in;
        os::DialogText_Fit(&text, os::kDialogTextBytes, os::kDialogFieldUnits);
        EXPECT_EQ(text.size(), c.bytes);
    }
    // Three-byte code points reach the byte limit first.
    std::string wide;
    for (int i = 0; i < 3000; ++i) wide += "\xE2\x82\xAC";
    os::DialogText_Fit(&wide, os::kDialogTextBytes, os::kDialogFieldUnits);
    EXPECT_EQ(wide.size(), 8193u / 3 * 3);
}

TEST(DialogFont, GlyphsCoverPrintableAsciiAndMarkTheRest) {
    const uint16_t box = os::DialogFont_Glyph(0x263A);
    EXPECT_EQ(box, 0x7FFF);
    EXPECT_EQ(os::DialogFont_Glyph(' '), 0);
    EXPECT_EQ(os::DialogFont_Glyph('a'), os::DialogFont_Glyph('A'));
    // Every printable character has a glyph of its own: no box, and no two
    // of digits and capitals alike.
    std::vector<uint16_t> seen;
    for (uint32_t c = '!'; c < 0x7F; ++c) {
        const uint16_t g = os::DialogFont_Glyph(c);
        EXPECT_NE(g, box) << char(c);
        EXPECT_NE(g, 0) << char(c);
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) {
            for (uint16_t s : seen) EXPECT_NE(g, s) << char(c);
            seen.push_back(g);
        }
    }
}

std::vector<std::string> Lines(const char* text, int columns) {
    std::vector<std::string> out;
    for (const std::vector<uint32_t>& line : os::DialogText_Wrap(text, columns)) {
        std::string s;
        for (uint32_t c : line) s += c < 0x80 ? char(c) : '?';
        out.push_back(s);
    }
    return out;
}

TEST(DialogText, PromptsBreakAtLineBreaksAndWrapAtSpaces) {
    EXPECT_EQ(Lines("Name?", 10), (std::vector<std::string>{"Name?"}));
    EXPECT_EQ(Lines("Enter your name\nplease", 10), (std::vector<std::string>{"Enter your", "name", "please"}));
    EXPECT_EQ(Lines("Type a name", 8), (std::vector<std::string>{"Type a", "name"}));
    EXPECT_EQ(Lines("abcdefghijkl", 5), (std::vector<std::string>{"abcde", "fghij", "kl"}));
    EXPECT_EQ(Lines("a\r\n\nb", 5), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(Lines("", 5), (std::vector<std::string>{""}));
    // A broken sequence shows as one replacement character.
    EXPECT_EQ(os::Utf8_Decode("a\xC3"), (std::vector<uint32_t>{'a', 0xFFFD}));
    EXPECT_EQ(os::Utf8_Decode(kEuro), (std::vector<uint32_t>{0x20AC}));
}

}  // namespace
