// The script file script_language_runon: the second half of the translation
// table's builder and the file's top-level code.
#include <initializer_list>

#include "game/names/Names.h"
#include "game/scripts/Translation.h"

using namespace game::text;

// function restOfLanguages(): the nine languages the first half leaves, in
// their writing order; the table and its ENGLISH (UK) row are there already.
KWL_ROUTINE(kwl_Script_restOfLanguages, 0) {
    for (int language : {ES_ES, ES_419, TR, RU, UK, EU, PT_BR, PT_PT, AR}) WriteLanguage(*this, language);
}

KWL_ROUTINE(kwl_GlobalScript_script_language_runon, 0) {
    global[g::restOfLanguages] = Method(kwl_Script_restOfLanguages);
}
