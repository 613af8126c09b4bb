// Line breaking, measuring and the layout of text elements, with the test
// font's advances: space 4, a 6, b 7, i 3, W 10; line height 12.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/base/Console.h"
#include "runner/font/Font.h"
#include "tests/font/FontFixture.h"

using fonttest::FontPackage;

namespace {

// Captures the output console.
class CaptureConsole : public tagIConsole {
 public:
  int VOutput(const char* format, va_list args) override {
    char buf[512];
    vsnprintf(buf, sizeof buf, format, args);
    text += buf;
    return 0;
  }
  std::string text;
};

std::string Utf8(const uint32_t* text) {
  std::string out;
  for (; *text != 0; ++text) out += *text < 0x80 ? char(*text) : '?';
  return out;
}

class TextLayout : public fonttest::FontTest {
 protected:
  void SetUp() override {
    FontTest::SetUp();
    pack::FontInfo boxed = fonttest::MeasureFont();
    boxed.glyphs.push_back(fonttest::Glyph(0x25AF, 5));
    ASSERT_TRUE(package_.Load(17, {fonttest::MeasureFont(), boxed}));
    Font_SetCurrent(0);
    saved_ = OutputConsole;
    OutputConsole = &console_;
  }
  void TearDown() override {
    OutputConsole = saved_;
    FontTest::TearDown();
  }
  std::vector<std::string> Lines(const char* text, int32_t wrap) {
    TextLineList list;
    Text_BreakLines(text, wrap, &list);
    std::vector<std::string> out;
    for (const TextLine& l : list.lines) out.push_back(Utf8(l.text));
    return out;
  }

  FontPackage package_;
  CaptureConsole console_;
  tagIConsole* saved_ = nullptr;
};

TEST_F(TextLayout, BreaksAndMeasuresLines) {
  struct Case {
    const char* text;
    int32_t separation, wrap;
    std::vector<std::string> lines;
    int32_t width, height;
  };
  const Case cases[] = {
      {"", -1, -1, {}, 0, 0},
      {"a", -1, -1, {"a"}, 6, 12},
      {"a\n", -1, -1, {"a"}, 6, 12},
      {"a\n\n", -1, -1, {"a", ""}, 6, 24},
      {"ab\nbab", -1, -1, {"ab", "bab"}, 20, 24},  // kerning never counts
      {"a\r\nb", -1, -1, {"a", "b"}, 7, 24},
      {"a\n\rb", -1, -1, {"a", "b"}, 7, 24},
      {"a\r\rb", -1, -1, {"a", "", "b"}, 7, 36},
      {"a\r\n\r\nb", 20, -1, {"a", "", "b"}, 7, 52},
      {"ab", 20, -1, {"ab"}, 13, 12},
      {"a\nb", 20, -1, {"a", "b"}, 7, 32},
      {"a\nb", 0, -1, {"a", "b"}, 7, 12},
      // Trailing spaces stay on lines that end at the text's end without
      // wrapping or at a line break, and count in the width.
      {"ab ", -1, -1, {"ab "}, 17, 12},
      {"a \nb", -1, -1, {"a ", "b"}, 10, 24},
      {"a \nb", -1, 100, {"a ", "b"}, 10, 24},
      // Wrapping breaks at the last space that fits and drops it.
      {"aa aa", -1, 20, {"aa", "aa"}, 12, 24},
      {"a b", -1, 10, {"a", "b"}, 7, 24},
      {"a b", -1, 11, {"a", "b"}, 7, 24},
      {"aa   aa", -1, 20, {"aa", "aa"}, 12, 24},
      {"ab ", -1, 100, {"ab"}, 13, 12},
      // Leading spaces stay and count.
      {"  a", -1, 100, {"  a"}, 14, 12},
      // A word wider than the line stays whole on a line of its own.
      {"aaaaa b", -1, 20, {"aaaaa", "b"}, 30, 24},
      {"W\nW", -1, 10, {"W", "W"}, 10, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\" wrap " + std::to_string(c.wrap));
    EXPECT_EQ(Lines(c.text, c.wrap), c.lines);
    EXPECT_EQ(Text_GetWidth(c.text, c.separation, c.wrap), c.width);
    EXPECT_EQ(Text_GetHeight(c.text, c.separation, c.wrap), c.height);
  }
  EXPECT_EQ(console_.text, "");
}

TEST_F(TextLayout, TextThatCannotFitKeepsTheLinesMadeBeforeIt) {
  EXPECT_EQ(Lines("ab", 3), std::vector<std::string>{});
  EXPECT_EQ(console_.text, "string \"ab\" with width 3 - unable to fit\ncallstack - \n");
  console_.text.clear();
  // "ab" stays whole (no space to break at); "W" alone is wider than 8.
  EXPECT_EQ(Lines("ab\nW", 8), std::vector<std::string>{"ab"});
  EXPECT_EQ(Text_GetWidth("ab\nW", -1, 8), 13);
  EXPECT_EQ(Text_GetHeight("ab\nW", -1, 8), 12);
  EXPECT_NE(console_.text.find("string \"ab\nW\" with width 8 - unable to fit"), std::string::npos);
}

TEST_F(TextLayout, MissingCharactersMeasureAsTheMissingGlyphOrNothing) {
  EXPECT_EQ(Text_GetWidth("a\xE2\x82\xAC", -1, -1), 6);
  EXPECT_EQ(Text_GetWidth("a\xF0\x9F\x98\x80", -1, -1), 6);
  Font_SetCurrent(1);
  EXPECT_EQ(Text_GetWidth("a\xE2\x82\xAC", -1, -1), 11);
  EXPECT_EQ(Text_GetWidth("a\xF0\x9F\x98\x80", -1, -1), 11);
}

TEST_F(TextLayout, AFontIndexThatNamesNoFontSelectsTheBuiltInFont) {
  Font_SetCurrent(9);
  EXPECT_EQ(Font_GetCurrent(), -1);
  // The built-in font is monospaced: every character of 32..127 advances alike.
  const int32_t one = Text_GetWidth("M", -1, -1);
  EXPECT_GT(one, 0);
  EXPECT_EQ(Text_GetWidth("Mi.", -1, -1), 3 * one);
  EXPECT_GT(Text_GetHeight("M", -1, -1), 0);
}

TEST_F(TextLayout, ADeletedCurrentFontIsNeverUsed) {
  EXPECT_EQ(Lines("ab ab", 30), (std::vector<std::string>{"ab ab"}));
  ASSERT_TRUE(Font_Delete(0));
  // The built-in font (8 per character) breaks the same text in two.
  EXPECT_EQ(Lines("ab ab", 30), (std::vector<std::string>{"ab", "ab"}));
}

TEST_F(TextLayout, AlignmentsKeepOnlyKnownValues) {
  Text_SetHAlign(2);
  Text_SetVAlign(1);
  EXPECT_EQ(Text_GetHAlign(), 2);
  EXPECT_EQ(Text_GetVAlign(), 1);
  Text_SetHAlign(3);
  Text_SetVAlign(-1);
  EXPECT_EQ(Text_GetHAlign(), 0);
  EXPECT_EQ(Text_GetVAlign(), 0);
}

struct ItemLine {
  std::string text;
  float x, y, gap, width;
  bool paragraphEnd;
  int32_t words;
  bool operator==(const ItemLine& o) const {
    return text == o.text && x == o.x && y == o.y && gap == o.gap && width == o.width &&
           paragraphEnd == o.paragraphEnd && words == o.words;
  }
};
std::ostream& operator<<(std::ostream& os, const ItemLine& l) {
  return os << "{\"" << l.text << "\" x " << l.x << " y " << l.y << " gap " << l.gap << " w " << l.width
            << (l.paragraphEnd ? " end" : "") << " words " << l.words << "}";
}

std::vector<ItemLine> Layout(const char* text, int32_t fw, int32_t fh, uint32_t align, bool wrap, float cs,
                             float ls, float ps, float* widest, float* height) {
  TextLineList list;
  Text_LayoutItem(text, &list, fw, fh, align, wrap, cs, ls, ps, widest, height);
  std::vector<ItemLine> out;
  for (const TextLine& l : list.lines)
    out.push_back({Utf8(l.text), l.x, l.y, l.justifyGap, l.width, l.paragraphEnd, l.wordCount});
  return out;
}

TEST_F(TextLayout, TextElementsJustifyAllButTheLastLineOfEachParagraph) {
  float widest = 0, height = 0;
  // Words of 12 with gaps of 4 (the space's advance): two words fit in 40.
  EXPECT_EQ(Layout("aa aa   aa aa\naa i aaa", 40, 60, 3, true, 0, 2, 5, &widest, &height),
            (std::vector<ItemLine>{{"aa aa", 0, 0, 12, 28, false, 2},
                                   {"aa aa", 0, 14, 0, 28, true, 2},
                                   {"aa i", 0, 33, 21, 19, false, 2},
                                   {"aaa", 0, 47, 0, 18, true, 1}}));
  EXPECT_EQ(widest, 28);
  EXPECT_EQ(height, 59);  // 4 lines of 12 + 3 line spacings + 1 paragraph spacing
  // Right-aligned and at the bottom of the frame.
  EXPECT_EQ(Layout("aa aa aa", 40, 60, 2 | 2 << 8, true, 0, 0, 0, &widest, &height),
            (std::vector<ItemLine>{{"aa aa", 12, 36, 0, 28, false, 2}, {"aa", 28, 48, 0, 12, true, 1}}));
  // Character spacing widens words and the gap between them.
  EXPECT_EQ(Layout("ab ab", 100, 0, 0, true, 1, 0, 0, &widest, &height),
            (std::vector<ItemLine>{{"ab ab", 0, 0, 0, 34, true, 2}}));
}

TEST_F(TextLayout, TextElementsWithoutWrapIgnoreTheFrame) {
  float widest = 0, height = 0;
  // One line per paragraph, centred on the widest line; the vertical
  // alignment and the paragraph spacing between paragraphs are not used.
  EXPECT_EQ(Layout("aa\nbbb", 5, 100, 1 | 2 << 8, false, 0, 1, 7, &widest, &height),
            (std::vector<ItemLine>{{"aa", 4.5f, 0, 0, 12, false, 0}, {"bbb", 0, 13, 0, 21, true, 0}}));
  EXPECT_EQ(widest, 21);
  EXPECT_EQ(height, 25);
  // Empty paragraphs between breaks count; a word wider than the frame is a line of its own.
  EXPECT_EQ(Layout("aaaaaaaa aa\n\naa", 40, 0, 0, true, 0, 0, 0, &widest, &height),
            (std::vector<ItemLine>{{"aaaaaaaa", 0, 0, 0, 48, false, 1},
                                   {"aa", 0, 12, 0, 12, true, 1},
                                   {"aa", 0, 36, 0, 12, true, 1}}));
}

}  // namespace
