// The text state the drawing built-ins set, line breaking, measuring and the
// layout of text elements.
//
// Line breaking works on a decoded copy of the text (32-bit code points with
// a terminating 0) and ends each line by writing 0 into that copy, so every
// line is a zero-terminated run inside one buffer.
#include <algorithm>

#include "runner/base/Console.h"
#include "runner/font/Font.h"
#include "runner/font/Font_Internal.h"
#include "runner/function/Function_Utf8.h"
#include "runner/sprite/Draw.h"

namespace {

// A wrap width below 0 means no wrapping: this one stands in for it.
constexpr int32_t kNoWrap = 10000000;
constexpr uint32_t kCR = 13, kLF = 10, kSpace = 32;

struct TextState {
  int32_t currentFont = -1;
  int32_t hAlign = 0, vAlign = 0;
  CFontKW* builtin = nullptr;
};
TextState g_text;

CFontKW* BuiltinFont() {
  if (g_text.builtin == nullptr) {
    g_text.builtin = new CFontKW();
    g_text.builtin->InitBuiltin();
  }
  return g_text.builtin;
}

bool IsBreak(uint32_t c) { return c == kCR || c == kLF; }
// CR LF and LF CR count as one break.
bool IsPair(uint32_t c, uint32_t previous) {
  return (c == kLF && previous == kCR) || (c == kCR && previous == kLF);
}

}  // namespace

void Text_Decode(const char* text, std::vector<uint32_t>* out) {
  out->clear();
  if (text != nullptr) {
    const char* p = text;
    while (*p != 0) out->push_back(Utf8_Next(&p));
  }
  out->push_back(0);
}

bool Text_IsSpace(uint32_t c) {
  return c == 0 || (c >= 9 && c <= 13) || c == 32 || c == 0x85 || c == 0x1680 || c == 0x180E ||
         (c >= 0x2000 && c <= 0x2006) || (c >= 0x2008 && c <= 0x200D) || c == 0x2028 || c == 0x2029 ||
         c == 0x205F || c == 0x3000;
}

int32_t Text_Length32(const uint32_t* text) {
  int32_t n = 0;
  if (text != nullptr)
    while (text[n] != 0) ++n;
  return n;
}

// ---- state ----

void Font_SetCurrent(int32_t index) {
  if (Font_Exists(index)) {
    g_text.currentFont = index;
    return;
  }
  BuiltinFont();
  g_text.currentFont = -1;
}

int32_t Font_GetCurrent() { return g_text.currentFont; }
void Text_SetHAlign(int32_t value) { g_text.hAlign = value == 1 || value == 2 ? value : 0; }
void Text_SetVAlign(int32_t value) { g_text.vAlign = value == 1 || value == 2 ? value : 0; }
int32_t Text_GetHAlign() { return g_text.hAlign; }
int32_t Text_GetVAlign() { return g_text.vAlign; }

CFontKW* Text_ResolveFont() {
  CFontKW* f = Font_Get(g_text.currentFont);
  return f != nullptr ? f : BuiltinFont();
}

// Resolved again at each use: a font deleted since the last operation is
// never used.
CFontKW* Text_DrawingFont() { return Text_ResolveFont(); }

void Text_Reset() {
  g_text.currentFont = -1;
  g_text.hAlign = g_text.vAlign = 0;
  Draw_SetColour(DefaultDrawColour);
  Draw_SetAlpha(1.0f);
}

void Text_Finalise() {
  delete g_text.builtin;
  g_text.builtin = nullptr;
  Text_Reset();
}

// ---- line breaking ----

void Text_BreakLines(const char* text, int32_t wrapWidth, TextLineList* list) {
  if (text == nullptr) return;
  list->Clear();
  Text_Decode(text, &list->buffer);
  uint32_t* buf = list->buffer.data();
  const int32_t n = int32_t(list->buffer.size()) - 1;
  if (n == 0) return;
  CFontKW* font = Text_DrawingFont();
  const int32_t w = wrapWidth < 0 ? kNoWrap : wrapWidth;
  int32_t start = 0, i = 0;
  uint32_t ended = 0xFFFFFFFFu;  // the character at which the previous line ended
  while (start < n) {
    int32_t sum = 0;
    // Where the line's text ends. Lines that end at the end of the text
    // without wrapping, or at a CR or LF, keep their trailing whitespace, so
    // "ab " measures its space; only a line broken by wrapping loses it.
    int32_t end;
    if (w == kNoWrap) {
      while (i < n && !IsBreak(buf[i])) ++i;
      if (i == start && IsPair(buf[i], ended)) {
        ++start;
        ++i;
        continue;
      }
      end = i;
    } else {
      while (i < n && sum < w && buf[i] == kSpace) {
        sum += font->GetAdvance(kSpace);
        ++i;
      }
      while (i < n && sum < w) {
        if (IsBreak(buf[i])) break;
        sum += font->GetAdvance(buf[i]);
        ++i;
      }
      if (i == start && IsPair(buf[i], ended)) {
        ++start;
        ++i;
        continue;
      }
      if (sum > w) --i;
      end = i;
      if (!IsBreak(buf[i])) {
        if (i == start) {
          OutputConsole->Output("string \"%s\" with width %d - unable to fit\ncallstack - %s\n", text, w, "");
          return;
        }
        if (i < n && !Text_IsSpace(buf[i])) {
          int32_t j = i - 1;
          while (j > start && buf[j] != kSpace) --j;
          if (j > start) {
            i = j;
          } else {
            // The word alone is wider than the line: it stays whole.
            while (!Text_IsSpace(buf[i])) ++i;
          }
        }
        end = i;
        while (end > start && Text_IsSpace(buf[end - 1])) --end;
      }
    }
    ended = buf[i];
    buf[i] = 0;
    buf[end] = 0;
    TextLine line;
    line.text = &buf[start];
    list->lines.push_back(line);
    start = i = i + 1;
  }
}

int32_t Text_GetWidth(const char* text, int32_t, int32_t wrapWidth) {
  CFontKW* font = Text_ResolveFont();
  TextLineList list;
  Text_BreakLines(text, wrapWidth, &list);
  int32_t widest = 0;
  for (const TextLine& line : list.lines) widest = std::max(widest, font->MeasureText(line.text, 0));
  return widest;
}

int32_t Text_GetHeight(const char* text, int32_t separation, int32_t wrapWidth) {
  CFontKW* font = Text_ResolveFont();
  TextLineList list;
  Text_BreakLines(text, wrapWidth, &list);
  const int32_t lines = int32_t(list.lines.size());
  const int32_t h = font->GetLineHeight();
  if (separation < 0) separation = h;
  return lines > 0 ? h + separation * (lines - 1) : 0;
}

// ---- text elements ----

void Text_LayoutItem(const char* text, TextLineList* list, int32_t frameWidth, int32_t frameHeight,
                     uint32_t alignment, bool wrap, float charSpacing, float lineSpacing, float paragraphSpacing,
                     float* widestOut, float* blockHeightOut) {
  list->Clear();
  Text_Decode(text, &list->buffer);
  std::vector<uint32_t>& buf = list->buffer;
  CFontKW* font = Text_ResolveFont();
  const float lineHeight = float(font->lineHeight);
  const float wordGap = float(font->GetAdvance(kSpace)) * font->xScale + charSpacing;
  float y = 0, widest = 0;

  // Paragraph bounds: [begin, end) runs between breaks; a pair counts once.
  struct Paragraph {
    int32_t begin, end;
  };
  std::vector<Paragraph> paragraphs;
  const int32_t n = int32_t(buf.size()) - 1;
  int32_t begin = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (!IsBreak(buf[i])) continue;
    paragraphs.push_back({begin, i});
    if (i + 1 < n && IsPair(buf[i + 1], buf[i])) ++i;
    begin = i + 1;
  }
  if (begin < n) paragraphs.push_back({begin, n});
  for (const Paragraph& p : paragraphs) buf[size_t(p.end)] = 0;

  auto addLine = [&](const uint32_t* t, float width, int32_t words) {
    TextLine line;
    line.text = t;
    line.y = y;
    line.width = width;
    line.wordCount = words;
    list->lines.push_back(line);
    y += lineHeight + lineSpacing;
  };

  for (size_t pi = 0; pi < paragraphs.size(); ++pi) {
    uint32_t* para = &buf[size_t(paragraphs[pi].begin)];
    int32_t len = paragraphs[pi].end - paragraphs[pi].begin;
    const size_t before = list->lines.size();
    if (!wrap) {
      const float width = float(font->MeasureText(para, charSpacing));
      widest = std::max(widest, width);
      addLine(para, width, 0);
    } else {
      int32_t at = 0;
      while (at < len && para[at] == kSpace) ++at;
      if (at >= len) {
        y += lineHeight + lineSpacing + paragraphSpacing;
        continue;
      }
      int32_t lineStart = at;
      float lineWidth = 0;
      int32_t words = 0;
      while (at < len) {
        int32_t wordEnd = at;
        while (wordEnd < len && para[wordEnd] != kSpace) ++wordEnd;
        const float w = font->MeasureRun(para + at, wordEnd - at, charSpacing);
        const float gap = words > 0 ? wordGap : 0;
        if (lineWidth + gap + w <= float(frameWidth)) {
          lineWidth += gap + w;
          ++words;
        } else if (words == 0) {
          // The word alone is wider than the frame: a line of its own.
          if (wordEnd < len) para[wordEnd] = 0;
          widest = std::max(widest, w);
          addLine(para + lineStart, w, 1);
          lineStart = wordEnd + 1;
          lineWidth = 0;
          words = 0;
          at = wordEnd + 1;
          while (at < len && para[at] == kSpace) ++at;
          lineStart = at;
          continue;
        } else {
          para[at - 1] = 0;  // the space before the word
          widest = std::max(widest, lineWidth);
          addLine(para + lineStart, lineWidth, words);
          lineStart = at;
          lineWidth = w;
          words = 1;
        }
        // The spaces after the word collapse to one.
        int32_t spaces = wordEnd;
        while (spaces < len && para[spaces] == kSpace) ++spaces;
        if (spaces - wordEnd > 1) {
          std::copy(para + spaces, para + len + 1, para + wordEnd + 1);
          len -= spaces - wordEnd - 1;
        }
        at = wordEnd < len ? wordEnd + 1 : len;
      }
      if (lineStart < len && words > 0) {
        const float width = font->MeasureRun(para + lineStart, Text_Length32(para + lineStart), charSpacing);
        widest = std::max(widest, width);
        addLine(para + lineStart, width, words);
      }
    }
    if (list->lines.size() > before && (wrap || pi + 1 == paragraphs.size())) {
      list->lines.back().paragraphEnd = true;
      y += paragraphSpacing;
    }
  }
  const float blockHeight = y - lineSpacing - paragraphSpacing;
  const int32_t hAlign = int32_t(alignment & 0xFF), vAlign = int32_t(alignment >> 8);
  if (wrap && vAlign != 0) {
    const float dy = vAlign == 1 ? (float(frameHeight) - blockHeight) * 0.5f : float(frameHeight) - blockHeight;
    for (TextLine& line : list->lines) line.y += dy;
  }
  if (hAlign != 0) {
    const float reference = wrap ? float(frameWidth) : widest;
    for (TextLine& line : list->lines) {
      if (hAlign == 1) line.x = (reference - line.width) * 0.5f;
      else if (hAlign == 2) line.x = reference - line.width;
      else if (hAlign == 3 && !line.paragraphEnd && line.wordCount > 1)
        line.justifyGap = (reference - line.width) / float(line.wordCount - 1);
    }
  }
  if (widestOut != nullptr) *widestOut = widest;
  if (blockHeightOut != nullptr) *blockHeightOut = blockHeight;
}
