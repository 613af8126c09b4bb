// The script file script_language: text lookup by key and language, the
// stage and device names, the first half of the translation table's builder
// and the file's top-level code.
#include <initializer_list>

#include "game/names/Names.h"
#include "game/scripts/Translation.h"

using namespace game::text;

namespace {

// Keys of the names these scripts show.
constexpr int kKeyboardKey = 1;
constexpr int kGamepadKey = 2;
constexpr int kHiddenNameKey = 280;   // the name of a stage not cleared yet
constexpr int kAlternativeKey = 562;  // the hub's name for its five doors

// A stage number and the key of its name, in the order numbers are tried.
struct StageName {
    int number;
    int key;
};
struct StageNames {
    StageName rows[64];
    int count = 0;
    StageNames() {
        for (int s = 1; s <= 21; ++s) rows[count++] = {s, s + 480};
        rows[count++] = {215, 502};
        for (int s = 22; s <= 28; ++s) rows[count++] = {s, s + 481};
        rows[count++] = {285, 510};
        for (int s = 29; s <= 60; ++s) rows[count++] = {s, s + 482};
        rows[count++] = {61, 560};
        rows[count++] = {62, 563};
    }
};
const StageNames& TheStageNames() {
    static const StageNames names;
    return names;
}

// The stages the hub names by its own name while the overworld is in its
// alternative mode.
constexpr int kHubStages[] = {9, 19, 26, 35, 42};
// The stages that end in a boss; the exclusion flag leaves out the second.
constexpr int kBossStages[] = {8, 18, 25, 34, 41, 43};
constexpr int kExcludableBoss = 25;

}  // namespace

// function translate(key, language = option_Language, splitter = ""): the
// text at key in a language; with a splitter, the text's non-empty parts as
// lines, each line after the first counted in the caller's `breaks`.
KWL_ROUTINE(kwl_Script_translate, 3) {
    Val key = arg(0);
    Val language = arg(1);
    if (IsUndefined(language)) language = global[g::option_Language];
    Val splitter = arg(2, ""_s);
    if (Not(Call(fn::is_numeric, key))) {
        if (Eq(key, ""_s)) {
            key = -1;
        } else {
            key = Call(fn::real, key);
        }
    }
    if (Lt(key, 0)) {
        Return(""_s);
        return;
    }
    // The whole table first, then its row and element: an index outside
    // either is the runtime's index error.
    Val table = global[g::translation];
    if (Eq(splitter, ""_s)) {
        Return(table[language][key]);
        return;
    }
    Val parts = Call(fn::string_split, table[language][key], splitter);
    Val count = 0;
    if (IsTrue(Call(fn::is_array, parts))) count = Call(fn::array_length, parts);
    Val text = ""_s;
    for (Val i = 0; Lt(i, count); i += 1) {
        if (Eq(text, ""_s)) {
            text = parts[i];
        } else if (Ne(parts[i], ""_s)) {
            text = text + "\n"_s + parts[i];
            ++self[breaks];
        }
    }
    Return(text);
}

// function device_Name(device): the current language's word for the
// keyboard (0) or the gamepad (1).
KWL_ROUTINE(kwl_Script_device_Name, 1) {
    Val device = arg(0);
    if (Eq(device, 0)) {
        Return(Call(translate, kKeyboardKey));
    } else if (Eq(device, 1)) {
        Return(Call(translate, kGamepadKey));
    } else {
        Return("!DEVICE"_s);
    }
}

// function stage_Name(stage = HUD_StageNumber, lockCheck = 0): a stage's name;
// with the lock check, the hidden name while neither of its clear flags is set.
KWL_ROUTINE(kwl_Script_stage_Name, 2) {
    Val stage = arg(0);
    if (IsUndefined(stage)) stage = global[g::HUD_StageNumber];
    Val lockCheck = arg(1, 0);
    if (IsTrue(lockCheck)) {
        Val s = stage;
        if (Eq(s, 215) || Eq(s, 285)) s = Call(fn::floor, s * 0.1);
        if (Not(global[g::array_StageClears][s * 2 - 2]) && Not(global[g::array_StageClears][s * 2 - 1])) {
            Return(Call(translate, kHiddenNameKey));
            return;
        }
    }
    bool alternative = IsTrue(global[g::overworldMode][0]) && Not(global[g::mothMode][0]);
    const StageNames& names = TheStageNames();
    for (int i = 0; i < names.count; ++i) {
        if (Ne(stage, names.rows[i].number)) continue;
        int key = names.rows[i].key;
        for (int hub : kHubStages) {
            if (alternative && names.rows[i].number == hub) key = kAlternativeKey;
        }
        Return(Call(translate, key));
        return;
    }
    Return(Call(fn::string, "STAGE #{0}"_s, stage));
}

// function isBossStage(stage = HUD_StageNumber, exclude = 0, override = -4):
// 1 for the stages that end in a boss, else 0; with exclude, stage 25 does
// not count; an override other than -4 stands in for the stage.
KWL_ROUTINE(kwl_Script_isBossStage, 3) {
    Val stage = arg(0);
    if (IsUndefined(stage)) stage = global[g::HUD_StageNumber];
    Val exclude = arg(1, 0);
    Val override = arg(2, -4);
    if (Ne(override, -4)) stage = override;
    for (int boss : kBossStages) {
        if (Ne(stage, boss)) continue;
        Return(IsTrue(exclude) && Eq(stage, kExcludableBoss) ? 0 : 1);
        return;
    }
    Return(0);
}

// function language_Array(): the translation table afresh: the nine
// languages of this half, then the other nine and the console hook.
KWL_ROUTINE(kwl_Script_language_Array, 0) {
    global[g::translation] = -1;
    // Sizes the table: 19 rows, the last a filler of 601 elements.
    global[g::translation][18][600] = ""_s;
    for (int language : {EN_GB, EN_US, JA, KO, ZH_HANS, ZH_HANT, FR, IT, DE}) WriteLanguage(*this, language);
    Call(restOfLanguages);
    Call(ConsoleLangSwaps);
}

// ---- the file's top-level code ----

namespace {

// The file's scripts in the file's order, each bound to the instance that
// runs the top-level code (the global object).
struct Binding {
    const kwl::Global& name;
    KwlRoutine routine;
};
const Binding kBindings[] = {
    {g::device_Name, kwl_Script_device_Name},
    {g::stage_Name, kwl_Script_stage_Name},
    {g::isBossStage, kwl_Script_isBossStage},
    {g::language_Array, kwl_Script_language_Array},
    {g::translate, kwl_Script_translate},
};

}  // namespace

KWL_ROUTINE(kwl_GlobalScript_script_language, 0) {
    for (const Binding& binding : kBindings) global[binding.name] = Method(binding.routine);
}
