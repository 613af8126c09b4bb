// The script file script_language: the translation table. Here so far: its
// builder in its least form.
#include "game/names/Names.h"

namespace {

// Languages and text keys of the translation table.
constexpr int kLanguages = 18;
constexpr int kKeys = 600;

}  // namespace

// function language_Array(): the table of every language's texts, each key
// an empty text until the languages are filled in.
KWL_ROUTINE(kwl_Script_language_Array, 0) {
    global[g::translation] = -1;
    for (int language = kLanguages - 1; language >= 0; --language) {
        for (int key = kKeys - 1; key >= 0; --key) global[g::translation][language][key] = ""_s;
    }
}

// function translate(key, ...): the text of a key in the game's language; the
// key itself until the language tables are filled in.
KWL_ROUTINE(kwl_Script_translate, 3) { Return(arg(0)); }
