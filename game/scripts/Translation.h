// The translation table's texts as data: which keys hold a text, which keys
// a language copies from ENGLISH (UK), the order the two builders write the
// keys in, and each language's own texts (TranslationTexts.def and
// TranslationTexts_Menus.def). The
// builders of script_language and script_language_runon write the table from
// here; the table's checks read the same rows.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace kwl {
class Frame;
class Str;
}

namespace game::text {

// The languages, by their index in the table (each language's own name is
// its text at key 0).
enum Language : int8_t {
    EN_GB = 0,   // ENGLISH (UK)
    EN_US = 1,   // ENGLISH (US)
    FR = 2,      // FRANÇAIS
    IT = 3,      // ITALIANO
    DE = 4,      // DEUTSCH
    ES_ES = 5,   // ESPAÑOL DE ESPAÑA
    ES_419 = 6,  // ESPAÑOL DE LATINOAMÉRICA
    PT_BR = 7,   // PORTUGUÊS BRASILEIRO
    ZH_HANS = 8, // 简体中文
    ZH_HANT = 9, // 繁體中文
    JA = 10,     // 日本語
    KO = 11,     // 한국어
    TR = 12,     // TÜRKÇE
    RU = 13,     // РУССКИЙ
    UK = 14,     // УКРАЇНСЬКА
    EU = 15,     // EUSKARA
    PT_PT = 16,  // PORTUGUÊS EUROPEU
    AR = 17,     // العربية
};

constexpr int kLanguages = 18;
// Keys 0-593 exist in every language's row; 414 of them hold a text.
constexpr int kRowLength = 594;
constexpr int kUsedKeys = 414;

// Whether key holds a text in every language (the others hold the number 0).
bool IsUsedKey(int key);
// Whether language holds the ENGLISH (UK) text at key rather than its own:
// ENGLISH (US) copies every key but six, the other languages the debug
// labels, five action-figure names, the extra-life label and the credits
// headings.
bool IsCopyKey(int language, int key);
// The used keys in the order every language block writes them.
const int16_t* KeyOrder();

// One own text: a language's words for a key.
struct Text {
    int16_t key;
    int8_t language;
    const kwl::Str* text;
};
const Text* Texts();
size_t TextCount();

// A language's own text at key; null when none is written yet (the builder
// then copies the ENGLISH (UK) text).
const kwl::Str* OwnText(int language, int key);

// Writes one language's block of the table, in the key order: its own texts,
// and the ENGLISH (UK) text wherever it copies or has no words yet; ENGLISH
// (UK) itself writes the number 0 where it has none. The table and row 0 must
// already be arrays (a copy reads row 0). Runs as frame, on the global object's
// `translation`.
void WriteLanguage(kwl::Frame& frame, int language);

}  // namespace game::text
