// The script file adjust_arabic_text: Arabic text made ready for a text
// drawer that draws one glyph per character from left to right. Lam and alef
// become one ligature, each letter takes the presentation form its
// neighbours call for, and the characters are put in visual order: the words
// from last to first, inside each word its runs of Arabic and of other
// characters from last to first, each Arabic run reversed and every other run
// in its own order. Results are kept per text for the rest of the run.
#include "game/names/Names.h"

namespace {

// Columns of the letter-form table `alphabet`.
constexpr int kIsolated = 1;  // the isolated presentation form; final, initial and medial follow it
constexpr int kHasFinal = 2;
constexpr int kHasInitial = 3;
constexpr int kHasMedial = 4;

// Code points the passes test for.
constexpr int kLam = 0x644;
constexpr int kAlefMadda = 0x622;
constexpr int kAlefHamzaAbove = 0x623;
constexpr int kAlefHamzaBelow = 0x625;
constexpr int kAlef = 0x627;
// The isolated lam-alef ligature of each alef.
constexpr int kLamAlefMadda = 0xFEF5;
constexpr int kLamAlefHamzaAbove = 0xFEF7;
constexpr int kLamAlefHamzaBelow = 0xFEF9;
constexpr int kLamAlef = 0xFEFB;

// The code points counted as Arabic when runs are reordered: the letters,
// the question mark and every presentation form of the ligature block.
struct CodeRange {
    int first;
    int last;
};
constexpr CodeRange kArabicRanges[] = {{0x61F, 0x63D}, {0x641, 0x64A}, {0xFE80, 0xFEFC}};

// The letter-form table: a letter, its isolated form, and whether it has a
// final, an initial and a medial form (at the isolated form plus 1, 2, 3).
struct LetterForms {
    int letter;
    int isolated;
    int final;
    int initial;
    int medial;
};
constexpr LetterForms kLetters[] = {
    {0x621, 0xFE80, 0, 0, 0},  // hamza joins neither way
    {0x622, 0xFE81, 1, 0, 0},  {0x623, 0xFE83, 1, 0, 0},  {0x624, 0xFE85, 1, 0, 0},
    {0x625, 0xFE87, 1, 0, 0},  {0x626, 0xFE89, 1, 1, 1},  {0x627, 0xFE8D, 1, 0, 0},
    {0x628, 0xFE8F, 1, 1, 1},  {0x629, 0xFE93, 1, 0, 0},  {0x62A, 0xFE95, 1, 1, 1},
    {0x62B, 0xFE99, 1, 1, 1},  {0x62C, 0xFE9D, 1, 1, 1},  {0x62D, 0xFEA1, 1, 1, 1},
    {0x62E, 0xFEA5, 1, 1, 1},  {0x62F, 0xFEA9, 1, 0, 0},  {0x630, 0xFEAB, 1, 0, 0},
    {0x631, 0xFEAD, 1, 0, 0},  {0x632, 0xFEAF, 1, 0, 0},  {0x633, 0xFEB1, 1, 1, 1},
    {0x634, 0xFEB5, 1, 1, 1},  {0x635, 0xFEB9, 1, 1, 1},  {0x636, 0xFEBD, 1, 1, 1},
    {0x637, 0xFEC1, 1, 1, 1},  {0x638, 0xFEC5, 1, 1, 1},  {0x639, 0xFEC9, 1, 1, 1},
    {0x63A, 0xFECD, 1, 1, 1},  {0x641, 0xFED1, 1, 1, 1},  {0x642, 0xFED5, 1, 1, 1},
    {0x643, 0xFED9, 1, 1, 1},  {0x644, 0xFEDD, 1, 1, 1},  {0x645, 0xFEE1, 1, 1, 1},
    {0x646, 0xFEE5, 1, 1, 1},  {0x647, 0xFEE9, 1, 1, 1},  {0x648, 0xFEED, 1, 0, 0},
    {0x649, 0xFEEF, 1, 0, 0},  // alef maksura: its initial and medial forms lie outside the block
    {0x64A, 0xFEF1, 1, 1, 1},
    // The lam-alef ligatures join only the letter before them.
    {0xFEF5, 0xFEF5, 1, 0, 0}, {0xFEF7, 0xFEF7, 1, 0, 0}, {0xFEF9, 0xFEF9, 1, 0, 0},
    {0xFEFB, 0xFEFB, 1, 0, 0},
};

}  // namespace

// function get_unicode(character, column): the column of the table row whose
// letter is the character, or -1.
KWL_ROUTINE(kwl_Script_get_unicode, 2) {
    Val code = Call(fn::ord, arg(0));
    Val rows = global[g::alphabet];
    Val count = 0;
    if (IsTrue(Call(fn::is_array, rows))) count = Call(fn::array_length, rows);
    for (Val i = 0; Lt(i, count); i += 1) {
        if (Eq(code, rows[i][0])) {
            Return(rows[i][arg(1)]);
            return;
        }
    }
    Return(-1);
}

// function is_arabic_character(character): whether the character counts as
// Arabic when a word's runs are put in order.
KWL_ROUTINE(kwl_Script_is_arabic_character, 1) {
    Val code = Call(fn::ord, arg(0));
    bool arabic = false;
    for (const CodeRange& range : kArabicRanges) arabic = arabic || (Ge(code, range.first) && Le(code, range.last));
    Return(arabic);
}

// function adjust_foreign_text(text): a run that is not Arabic, in its own
// order, its inner spaces one space each and its leading and trailing spaces
// traded ends, one space each; a run of spaces only (or none) is one space.
KWL_ROUTINE(kwl_Script_adjust_foreign_text, 1) {
    Val text = arg(0);
    Val length = Call(fn::string_length, text);
    Val leading = 0;
    while (Lt(leading, length) && Eq(Call(fn::string_char_at, text, leading + 1), " "_s)) leading += 1;
    if (Eq(leading, length)) {
        Return(" "_s);
        return;
    }
    Val trailing = 0;
    while (Eq(Call(fn::string_char_at, text, length - trailing), " "_s)) trailing += 1;
    Val result = ""_s;
    if (Eq(Call(fn::string_char_at, text, length), " "_s)) result += " "_s;
    bool afterSpace = false;
    for (Val i = leading + 1; Le(i, length - trailing); i += 1) {
        Val character = Call(fn::string_char_at, text, i);
        bool space = Eq(character, " "_s);
        if (!space || !afterSpace) result += character;
        afterSpace = space;
    }
    if (Eq(Call(fn::string_char_at, text, 1), " "_s)) result += " "_s;
    Return(result);
}

// function adjust_substrings(text): the text's runs of Arabic and of other
// characters from last to first, each Arabic run reversed.
KWL_ROUTINE(kwl_Script_adjust_substrings, 1) {
    Val text = arg(0);
    Val length = Call(fn::string_length, text);
    Val pending = ""_s;
    Val output = ""_s;
    for (Val i = 0; Lt(i, length); i += 1) {
        Val character = Call(fn::string_char_at, text, i + 1);
        pending += character;
        bool arabic = IsTrue(Call(is_arabic_character, character));
        bool last = Eq(i, length - 1);
        bool ends = last;
        if (!last) ends = arabic != IsTrue(Call(is_arabic_character, Call(fn::string_char_at, text, i + 2)));
        if (!ends) continue;
        if (arabic) {
            Val reversed = ""_s;
            for (Val j = Call(fn::string_length, pending); Ge(j, 1); j -= 1) reversed += Call(fn::string_char_at, pending, j);
            output = reversed + output;
        } else {
            output = Call(adjust_foreign_text, pending) + output;
        }
        pending = ""_s;
    }
    Return(output);
}

// function adjust_arabic_text(word): one word with its lam-alef ligatures,
// its letters' joined forms and its runs in visual order.
KWL_ROUTINE(kwl_Script_adjust_arabic_text, 1) {
    Val word = arg(0);
    Val length = Call(fn::string_length, word);
    if (Lt(length, 2)) {
        Return(word);
        return;
    }
    // Lam followed by an alef becomes the ligature, and the alef goes.
    Val joined = ""_s;
    for (Val i = 0; Lt(i, length); i += 1) {
        Val character = Call(fn::string_char_at, word, i + 1);
        Val code = Call(fn::ord, character);
        if (Eq(code, kLam) && Lt(i, length - 1)) {
            Val next = Call(fn::ord, Call(fn::string_char_at, word, i + 2));
            if (Eq(next, kAlefMadda)) {
                joined += Call(fn::chr, kLamAlefMadda);
            } else if (Eq(next, kAlefHamzaAbove)) {
                joined += Call(fn::chr, kLamAlefHamzaAbove);
            } else if (Eq(next, kAlefHamzaBelow)) {
                joined += Call(fn::chr, kLamAlefHamzaBelow);
            } else if (Eq(next, kAlef)) {
                joined += Call(fn::chr, kLamAlef);
            } else {
                joined += character;
            }
        } else if ((Eq(code, kAlefMadda) || Eq(code, kAlefHamzaAbove) || Eq(code, kAlefHamzaBelow) || Eq(code, kAlef)) &&
                   Gt(i, 0) && Eq(Call(fn::ord, Call(fn::string_char_at, word, i)), kLam)) {
            continue;
        } else {
            joined += character;
        }
    }
    // Each letter takes the form its neighbours call for.
    Val shaped = ""_s;
    Val count = Call(fn::string_length, joined);
    for (Val i = 1; Le(i, count); i += 1) {
        Val character = Call(fn::string_char_at, joined, i);
        Val isolated = Call(get_unicode, character, kIsolated);
        if (Eq(isolated, -1)) {
            shaped += character;
            continue;
        }
        Val before = ""_s;
        if (Gt(i, 1)) before = Call(fn::string_char_at, joined, i - 1);
        Val after = ""_s;
        if (Lt(i, count)) after = Call(fn::string_char_at, joined, i + 1);
        bool beforeJoins = IsTrue(Call(get_unicode, before, kHasInitial)) || IsTrue(Call(get_unicode, before, kHasMedial));
        bool afterJoins = IsTrue(Call(get_unicode, after, kHasFinal)) || IsTrue(Call(get_unicode, after, kHasMedial));
        Val form = isolated;
        if (Not(Call(get_unicode, character, kHasFinal))) {
            form = isolated;
        } else if (beforeJoins && afterJoins && IsTrue(Call(get_unicode, character, kHasMedial))) {
            form = isolated + 3;
        } else if (beforeJoins) {
            form = isolated + 1;
        } else if (afterJoins && IsTrue(Call(get_unicode, character, kHasInitial))) {
            form = isolated + 2;
        }
        shaped += Call(fn::chr, form);
    }
    Return(Call(adjust_substrings, shaped));
}

// function adjust_arabic_text_all(text): the whole text ready to draw: its
// words from last to first, each shaped, the spaces between them kept.
KWL_ROUTINE(kwl_Script_adjust_arabic_text_all, 1) {
    Val text = arg(0);
    if (!Has(g::arabic_dict)) global[g::arabic_dict] = Call(fn::ds_map_create);
    if (IsTrue(Call(fn::ds_map_exists, global[g::arabic_dict], text))) {
        Return(Call(fn::ds_map_find_value, global[g::arabic_dict], text));
        return;
    }
    Val words = Call(fn::string_split, text, " "_s);
    Val count = Call(fn::array_length, words);
    Val result = ""_s;
    for (Val i = 0; Lt(i, count); i += 1) {
        result += Call(adjust_arabic_text, words[count - 1 - i]);
        if (Lt(i + 1, count)) result += " "_s;
    }
    DsMap_AddById(global[g::arabic_dict], text, result);
    Return(result);
}

// ---- the file's top-level code ----

namespace {

struct Binding {
    const kwl::Global& name;
    KwlRoutine routine;
};
const Binding kBindings[] = {
    {g::adjust_arabic_text_all, kwl_Script_adjust_arabic_text_all},
    {g::adjust_arabic_text, kwl_Script_adjust_arabic_text},
    {g::is_arabic_character, kwl_Script_is_arabic_character},
    {g::get_unicode, kwl_Script_get_unicode},
    {g::adjust_substrings, kwl_Script_adjust_substrings},
    {g::adjust_foreign_text, kwl_Script_adjust_foreign_text},
};

}  // namespace

// The file's scripts bound as global methods, and the letter-form table.
KWL_ROUTINE(kwl_GlobalScript_adjust_arabic_text, 0) {
    for (const Binding& binding : kBindings) global[binding.name] = Method(binding.routine);
    // The first write makes all 40 rows' outer array at once.
    constexpr int kRows = sizeof(kLetters) / sizeof(kLetters[0]);
    global[g::alphabet][kRows - 1][kHasMedial] = 0;
    for (int row = 0; row < kRows; ++row) {
        const LetterForms& l = kLetters[row];
        const int columns[] = {l.letter, l.isolated, l.final, l.initial, l.medial};
        for (int column = 0; column < 5; ++column) global[g::alphabet][row][column] = columns[column];
    }
}
