// The script file script_language: the translation table. Here so far: its
// builder in its least form.
#include <initializer_list>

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

// function isBossStage(stage = HUD_StageNumber, exclude = 0, override = -4):
// the stages that end in a boss; with exclude, stage 25 does not count.
KWL_ROUTINE(kwl_Script_isBossStage, 3) {
    Val stage = arg(0, global[g::HUD_StageNumber]);
    Val exclude = arg(1, 0);
    Val override = arg(2, -4);
    if (Ne(override, -4)) stage = override;
    bool boss = false;
    for (int bossStage : {8, 18, 25, 34, 41, 43}) boss = boss || Eq(stage, bossStage);
    if (Eq(stage, 25) && IsTrue(exclude)) boss = false;
    Return(boss);
}

