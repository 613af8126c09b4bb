// The editing model, font and prompt layout of the text-entry dialog.
#include "runner/os/DialogText.h"

#include <string.h>

namespace os {

namespace {

// Bytes in the UTF-8 sequence that starts with byte b (1 for a stray byte).
size_t SequenceLength(unsigned char b) {
    if (b >= 0xF0 && b < 0xF8) return 4;
    // Past the first test b is either below 0xF0 or at least 0xF8; the latter starts no sequence
    // and counts as one stray byte.
    if (b >= 0xE0) return b < 0xF0 ? 3 : 1;
    if (b >= 0xC0) return 2;
    return 1;
}

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The length of the whole code point starting at text[i] (never past the end).
size_t CodePointAt(const std::string& text, size_t i) {
    // The lead byte tells only the length wanted. E2 82 at the end of the text gives 2, not 3, and
    // the result is at least 1, so loops that advance by it always end.
    size_t n = SequenceLength(static_cast<unsigned char>(text[i]));
    size_t k = 1;
    while (k < n && i + k < text.size() && IsContinuation(static_cast<unsigned char>(text[i + k]))) ++k;
    return k;
}

// Steps back over continuation bytes to a lead byte: in 61 E2 82 AC, offset 4 gives 1. Offset 0
// stays 0, so the caret cannot leave the text.
size_t PreviousBoundary(const std::string& text, size_t i) {
    if (i == 0) return 0;
    --i;
    while (i > 0 && IsContinuation(static_cast<unsigned char>(text[i]))) --i;
    return i;
}

}  // namespace

void DialogText_Fit(std::string* text, size_t maxBytes, size_t maxUnits) {
    size_t units = 0;
    for (size_t i = 0; i < text->size();) {
        const size_t n = CodePointAt(*text, i);
        // A four-byte sequence is a code point above U+FFFF: a surrogate pair.
        const size_t u = n == 4 ? 2 : 1;
        // Tested before i moves, so i is still a boundary and the cut splits nothing. With
        // maxUnits 1, a four-byte code point needs 2 units and is dropped. Nothing after the first
        // misfit is kept, even if it would fit.
        if (i + n > maxBytes || units + u > maxUnits) {
            text->resize(i);
            return;
        }
        units += u;
        i += n;
    }
}

void TextEntry_Set(TextEntry* entry, const char* utf8) {
    // Insert counts the bytes already held and writes at the caret, so both are reset first; null
    // then leaves an empty field.
    entry->text.clear();
    entry->caret = 0;
    if (utf8 != nullptr) TextEntry_Insert(entry, utf8);
}

void TextEntry_Insert(TextEntry* entry, const char* utf8) {
    if (utf8 == nullptr) return;
    const std::string in(utf8);
    std::string kept;
    for (size_t i = 0; i < in.size();) {
        const size_t n = CodePointAt(in, i);
        const unsigned char b = static_cast<unsigned char>(in[i]);
        const bool control = n == 1 && (b < 0x20 || b == 0x7F);
        if (!control) {
            // The budget covers the old text and what this call has gathered. With 8191 of 8193
            // bytes used, a three-byte code point ends the insertion, and shorter ones after it
            // are not tried.
            if (entry->text.size() + kept.size() + n > entry->maxBytes) break;
            kept.append(in, i, n);
        }
        i += n;
    }
    // The caret must not exceed the text's size, or insert throws. Only whole steps were gathered,
    // so moving by their byte count lands after the last one.
    entry->text.insert(entry->caret, kept);
    entry->caret += kept.size();
}

void TextEntry_Backspace(TextEntry* entry) {
    if (entry->caret == 0) return;
    const size_t start = PreviousBoundary(entry->text, entry->caret);
    entry->text.erase(start, entry->caret - start);
    entry->caret = start;
}

void TextEntry_Delete(TextEntry* entry) {
    if (entry->caret >= entry->text.size()) return;
    // The caret stays put, as the following text moves up to it.
    entry->text.erase(entry->caret, CodePointAt(entry->text, entry->caret));
}

void TextEntry_Left(TextEntry* entry) { entry->caret = PreviousBoundary(entry->text, entry->caret); }

void TextEntry_Right(TextEntry* entry) {
    if (entry->caret < entry->text.size()) entry->caret += CodePointAt(entry->text, entry->caret);
}

void TextEntry_Home(TextEntry* entry) { entry->caret = 0; }
void TextEntry_End(TextEntry* entry) { entry->caret = entry->text.size(); }

namespace {

// Glyph rows, top first: '#' ink, '.' none; three characters per row.
struct GlyphRows {
    char character;
    // One string of 15 characters without separators, so index i is row * 3 + column.
    const char* rows;
};

const GlyphRows kGlyphs[] = {
    {' ', "..............."}, {'!', ".#..#..#.....#."}, {'"', "#.##.#........."},
    {'#', "#.####.####.#.#"}, {'$', ".####..#..####."}, {'%', "#....#.#.#....#"},
    {'&', ".#.#.#.#.#.#.##"}, {'\'', ".#..#.........."}, {'(', "..#.#..#..#...#"},
    {')', "#...#..#..#.#.."}, {'*', "...#.#.#.#.#..."}, {'+', "....#.###.#...."},
    {',', ".........#.#..."}, {'-', "......###......"}, {'.', ".............#."},
    {'/', "..#..#.#.#..#.."}, {'0', "####.##.##.####"}, {'1', ".#.##..#..#.###"},
    {'2', "###..#####..###"}, {'3', "###..#.##..####"}, {'4', "#.##.####..#..#"},
    {'5', "####..###..####"}, {'6', "####..####.####"}, {'7', "###..#..#.#..#."},
    {'8', "####.#####.####"}, {'9', "####.####..####"}, {':', "....#.....#...."},
    {';', "....#.....##..."}, {'<', "..#.#.#...#...#"}, {'=', "...###...###..."},
    {'>', "#...#...#.#.#.."}, {'?', "###..#.##....#."}, {'@', "####.##.##..###"},
    {'A', ".#.#.#####.##.#"}, {'B', "##.#.###.#.###."}, {'C', ".###..#..#...##"},
    {'D', "##.#.##.##.###."}, {'E', "####..##.#..###"}, {'F', "####..##.#..#.."},
    {'G', ".###..#.##.#.##"}, {'H', "#.##.#####.##.#"}, {'I', "###.#..#..#.###"},
    {'J', "..#..#..##.#.#."}, {'K', "#.##.###.#.##.#"}, {'L', "#..#..#..#..###"},
    {'M', "#.########.##.#"}, {'N', "##.#.##.##.##.#"}, {'O', ".#.#.##.##.#.#."},
    {'P', "##.#.###.#..#.."}, {'Q', ".#.#.##.###..##"}, {'R', "##.#.###.#.##.#"},
    {'S', ".###...#...###."}, {'T', "###.#..#..#..#."}, {'U', "#.##.##.##.####"},
    {'V', "#.##.##.##.#.#."}, {'W', "#.##.########.#"}, {'X', "#.##.#.#.#.##.#"},
    {'Y', "#.##.#.#..#..#."}, {'Z', "###..#.#.#..###"}, {'[', "##.#..#..#..##."},
    {'\\', "#..#...#...#..#"}, {']', ".##..#..#..#.##"}, {'^', ".#.#.#........."},
    {'_', "............###"}, {'`', "#...#.........."}, {'{', "..#.#.##..#...#"},
    {'|', ".#..#..#..#..#."}, {'}', "#...#..##.#.#.."}, {'~', "....####......."},
};

// A filled box for characters the font lacks.
constexpr uint16_t kMissingGlyph = 0x7FFF;

// Character i becomes bit i: '-' has ink at 6, 7 and 8, giving 0x1C0. Fifteen cells leave the top
// bit of the 16 clear.
uint16_t Bits(const char* rows) {
    uint16_t bits = 0;
    for (int i = 0; i < kDialogFontWidth * kDialogFontHeight && rows[i] != '\0'; ++i) {
        if (rows[i] == '#') bits = uint16_t(bits | (1u << i));
    }
    return bits;
}

}  // namespace

uint16_t DialogFont_Glyph(uint32_t codePoint) {
    static uint16_t table[128];
    static bool built = false;
    if (!built) {
        // Every slot starts as the box, so a character absent from kGlyphs keeps it. The table is
        // filled on the first call, without a lock.
        for (uint16_t& g : table) g = kMissingGlyph;
        for (const GlyphRows& g : kGlyphs) table[static_cast<unsigned char>(g.character)] = Bits(g.rows);
        built = true;
    }
    // Must come before the lookup: kGlyphs has no lower-case letters, so their own slots hold the
    // box.
    if (codePoint >= 'a' && codePoint <= 'z') codePoint -= 'a' - 'A';
    // Also keeps the index inside the 128 entries, whatever the decoder passes on.
    if (codePoint < 0x20 || codePoint >= 0x7F) return kMissingGlyph;
    return table[codePoint];
}

std::vector<uint32_t> Utf8_Decode(const char* utf8) {
    std::vector<uint32_t> out;
    if (utf8 == nullptr) return out;
    const std::string text(utf8);
    for (size_t i = 0; i < text.size();) {
        const size_t n = CodePointAt(text, i);
        const unsigned char b = static_cast<unsigned char>(text[i]);
        const size_t want = SequenceLength(b);
        // Catches a sequence cut short, a lone continuation byte and a byte from 0xF8 up. Each
        // step gives exactly one entry, so DrawField can count the caret's column by decoding the
        // bytes before it.
        if (n != want || (n == 1 && b >= 0x80)) {
            out.push_back(0xFFFD);
        } else {
            // The mask strips the length bits from the lead byte, and each further byte adds six
            // bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            uint32_t c = n == 1 ? b : b & (0x7F >> n);
            for (size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            out.push_back(c);
        }
        i += n;
    }
    return out;
}

std::vector<std::vector<uint32_t>> DialogText_Wrap(const char* utf8, int columns) {
    std::vector<std::vector<uint32_t>> lines;
    // A width of 0 would cut nothing off a piece, and the wrapping loop would never end.
    if (columns < 1) columns = 1;
    const size_t width = size_t(columns);
    std::vector<uint32_t> line;
    auto flushWrapped = [&](std::vector<uint32_t> piece) {
        // Break a piece longer than a line at its last space that fits, or
        // inside the word when no space does.
        while (piece.size() > width) {
            size_t cut = width;
            // Starts at width itself, because a space there leaves exactly width characters before
            // it: "hello world" at 5 gives "hello" and "world". Stopping above 0 keeps the cut at
            // 1 or more, so each pass shortens the piece.
            for (size_t i = width; i > 0; --i) {
                if (piece[i] == ' ') {
                    cut = i;
                    break;
                }
            }
            lines.emplace_back(piece.begin(), piece.begin() + long(cut));
            // The spaces at the break are dropped, so they do not indent the next line.
            size_t next = cut;
            while (next < piece.size() && piece[next] == ' ') ++next;
            piece.erase(piece.begin(), piece.begin() + long(next));
        }
        // Pushed even when empty, so a blank line in the text keeps its row.
        lines.push_back(piece);
    };
    for (uint32_t c : Utf8_Decode(utf8)) {
        if (c == '\n') {
            flushWrapped(line);
            line.clear();
        } else if (c != '\r') {
            line.push_back(c);
        }
    }
    // The last line has no line break to flush it; empty or null text therefore gives one empty
    // line.
    flushWrapped(line);
    return lines;
}

}  // namespace os
