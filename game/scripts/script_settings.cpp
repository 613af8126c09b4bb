// The settings record of script_globals: the player's options, controller
// options, the last slot and the bindings, kept in "Settings.config" in the
// save area on the desktop and as an entry of the save blob on the consoles;
// the console controller font; and the guarded file reads and writes that the
// settings and the save slots share.
//
// A record is the compact JSON text of an array holding one struct; on the
// desktop the file holds that text and one zero byte. Readers look members up
// by name. A file is never half-written: the file layer writes a temporary
// file beside it and renames it over the old one once its bytes are flushed.
#include "game/names/Names.h"
#include "game/scripts/SaveRecord.h"
#include "game/scripts/Translation.h"

namespace {

// Buffer kinds of the buffer built-ins.
constexpr int kBufferFixed = 0;
constexpr int kBufferString = 11;
// The largest save file read. The settings record is under 3 KiB and a slot
// under 8 KiB; anything far larger is not a file the game wrote, and is not
// handed to the JSON reader.
constexpr double kMaxSaveFileBytes = 1 << 20;

// The values the option pages let each option take (a value read from the
// file is floored first): a switch is 0 or 1, a percent row 0 to 10 (the
// stick sensitivity never below 1), the window a scale of 1 to 6, the chaos
// slots 1 to 5 and their rotation 1 to 9, the controller font 0 to 3, the
// language one of the translation table's, the last slot -1 (none) or one of
// the 12. A plain reader would take any floored number; a value outside its
// option's range is refused here instead (the member counts as damaged and
// keeps its value), since the options index tables with it: a language past
// the translation table, a font past the fonts or a slot past the twelve
// raises an error where it is first read, which ends the game at every start.
struct Range {
    double low;
    double high;
};
constexpr Range kSwitch = {0, 1};
constexpr Range kPercent = {0, 10};
constexpr Range kSensitivity = {1, 10};
constexpr Range kScreenSize = {1, 6};
constexpr Range kCapacity = {1, 5};
constexpr Range kFrequency = {1, 9};
constexpr Range kFont = {0, 3};
constexpr Range kLanguage = {0, game::text::kLanguages - 1};
constexpr Range kLastSave = {-1, 11};

// One numeric member of the record: its key, its global, the option key
// that applies it after loading and the values it may hold. In the order the
// loader reads them: keys 3 to 19, then 21 to 36, then the language last.
struct OptionKey {
    const kwl::Var& key;
    const kwl::Global& global;
    int option;
    Range range;
};
const OptionKey kOptions[] = {
    {controls_ControllerStickSensitivity, g::option_Controls_ControllerStickSensitivity, 140, kSensitivity},
    {controls_ControllerRumble, g::option_Controls_ControllerRumble, 141, kPercent},
    {video_Fullscreen, g::option_Video_Fullscreen, 171, kSwitch},
    {video_VSync, g::option_Video_VSync, 172, kSwitch},
    {video_ScreenSize, g::option_Video_ScreenSize, 173, kScreenSize},
    {video_Flashing, g::option_Gameplay_Flashes, 198, kSwitch},
    {video_Weather, g::option_Gameplay_Weather, 195, kSwitch},
    {video_Shaders, g::option_Gameplay_Shaders, 196, kSwitch},
    {video_Particles, g::option_Gameplay_Particles, 197, kSwitch},
    {audio_Master, g::option_Audio_Master, 181, kPercent},
    {audio_Music, g::option_Audio_Music, 182, kPercent},
    {audio_Sound, g::option_Audio_Sound, 183, kPercent},
    {gameplay_Hasty, g::option_Gameplay_Hasty, 193, kSwitch},
    {gameplay_AutoRetry, g::option_Gameplay_AutoRetry, 194, kSwitch},
    {gameplay_Speedrun_Game, g::option_Gameplay_Speedrun_Game, 191, kSwitch},
    {gameplay_Speedrun_Stage, g::option_Gameplay_Speedrun_Stage, 192, kSwitch},
    {gameplay_Screenshake, g::option_Gameplay_Screenshake, 199, kPercent},
    {assist_GameSpeed, g::option_Assist_GameSpeed, 231, kPercent},
    {assist_Checkpoint_Create, g::option_Assist_Checkpoint_Create, 232, kSwitch},
    {assist_Heal_Create, g::option_Assist_Heal_Create, 233, kSwitch},
    {assist_StageSkip, g::option_Assist_StageSkip, 234, kSwitch},
    {assist_Infinite_Jump, g::option_Assist_Infinite_Jump, 235, kSwitch},
    {assist_Invincibility_Player, g::option_Assist_Invincibility_Player, 236, kSwitch},
    {assist_Checkpoint_Remove, g::option_Assist_Checkpoint_Remove, 237, kSwitch},
    {assist_Heal_Remove, g::option_Assist_Heal_Remove, 238, kSwitch},
    {assist_Retry_Remove, g::option_Assist_Retry_Remove, 239, kSwitch},
    {assist_SoulLink, g::option_Assist_SoulLink, 240, kSwitch},
    {assist_Death_Collectible, g::option_Assist_Death_Collectible, 241, kSwitch},
    {assist_Death_Enemy, g::option_Assist_Death_Enemy, 242, kSwitch},
    {chaos_Icons, g::option_Chaos_Icons, 251, kSwitch},
    {chaos_Alerts, g::option_Chaos_Alerts, 252, kSwitch},
    {chaos_Capacity, g::option_Chaos_Capacity, 253, kCapacity},
    {chaos_Frequency, g::option_Chaos_Frequency, 254, kFrequency},
    {language, g::option_Language, 220, kLanguage},
};
// The option key of the controller font, applied first.
constexpr int kControllerFontOption = 135;
constexpr int kOptionCount = sizeof kOptions / sizeof kOptions[0];

// The binding members: controls_X holds the four codes of binding_X.
struct BindingKey {
    const kwl::Var& key;
    const kwl::Global& global;
};
const BindingKey kBindings[] = {
    {controls_Left, g::binding_Left},
    {controls_Right, g::binding_Right},
    {controls_Up, g::binding_Up},
    {controls_Down, g::binding_Down},
    {controls_GroundPound, g::binding_GroundPound},
    {controls_Jump, g::binding_Jump},
    {controls_Attack, g::binding_Attack},
    {controls_Glide, g::binding_Glide},
    {controls_TagTeam, g::binding_TagTeam},
    {controls_Piggyback, g::binding_Piggyback},
    {controls_Pause, g::binding_Pause},
    {controls_Menu_Left, g::binding_Menu_Left},
    {controls_Menu_Right, g::binding_Menu_Right},
    {controls_Menu_Up, g::binding_Menu_Up},
    {controls_Menu_Down, g::binding_Menu_Down},
    {controls_Confirm, g::binding_Confirm},
    {controls_Cancel, g::binding_Cancel},
    {controls_Restart, g::binding_Restart},
    {controls_Checkpoint, g::binding_Checkpoint},
    {controls_Heal, g::binding_Heal},
};
constexpr int kBindingCount = sizeof kBindings / sizeof kBindings[0];
// Codes per binding: slots 0 and 1 hold keyboard keys, 2 and 3 gamepad
// inputs; -1 is an empty slot.
constexpr int kSlots = 4;
constexpr int kFirstGamepadSlot = 2;
constexpr double kEmptySlot = -1;
// Codes from this one up are gamepad inputs in the key table.
constexpr double kFirstGamepadCode = 32769;
// The gamepad axes, whose code plus 0.5 is the axis's positive side.
constexpr double kAxisCodes[] = {32785, 32786, 32787, 32788};

}  // namespace

// function getConsoleButtonFont(font): the controller font a platform shows:
// the chosen one on the desktop, the platform's own on a console.
KWL_ROUTINE(kwl_Script_getConsoleButtonFont, 1) {
    Val font = arg(0);
    Val platform = global[g::_platform];
    if (Eq(platform, "SWITCH"_s)) {
        font = 3;
    } else if (Eq(platform, "PS"_s)) {
        font = 2;
    } else if (Eq(platform, "XBOX"_s)) {
        font = 1;
    }
    Return(font);
}

// function save_WriteText(name, text): makes the file hold the text and one
// zero byte. The old file stays whole when the write fails; the file is read
// back to tell: true when it holds the new bytes, else false with a debug
// line.
KWL_ROUTINE(kwl_Script_save_WriteText, 2) {
    Val name = arg(0);
    Val text = arg(1);
    Val size = Call(fn::string_byte_length, text) + 1;
    Val buffer = Call(fn::buffer_create, size, kBufferFixed, 1);
    BufferWrite(buffer, kBufferString, text);
    Call(fn::buffer_save, buffer, name);
    bool written = false;
    if (IsTrue(Call(fn::file_exists, name))) {
        Val check = Call(fn::buffer_load, name);
        if (IsTrue(Call(fn::buffer_exists, check))) {
            written = Eq(Call(fn::buffer_get_size, check), size) &&
                      Eq(Call(fn::buffer_md5, check, 0, size), Call(fn::buffer_md5, buffer, 0, size));
            Call(fn::buffer_delete, check);
        }
    }
    Call(fn::buffer_delete, buffer);
    if (!written) Call(msgbox, "SAVE FAILED"_s, name);
    Return(written);
}

// function save_ReadText(name): a save record's text: on the desktop the
// file's bytes up to its first zero byte, elsewhere the blob entry decoded.
// Undefined when there is none that can be read, or it is empty or larger
// than any record the game writes; a file is measured before it is read, so
// one of gigabytes is refused without being read.
KWL_ROUTINE(kwl_Script_save_ReadText, 1) {
    Val name = arg(0);
    if (Ne(global[g::_platform], "PC"_s)) {
        // Base64 takes four characters for three bytes.
        Val entry = Call(fn::struct_get, global[g::SAVE_DATA_BLOB], name);
        if (IsString(entry) && Le(Call(fn::string_byte_length, entry), kMaxSaveFileBytes * 4 / 3)) {
            Val text = Call(fn::base64_decode, entry);
            if (Ne(text, ""_s)) Return(text);
        }
        return;
    }
    Val file = Call(fn::file_bin_open, name, 0);
    if (Lt(file, 0)) return;
    Val bytes = Call(fn::file_bin_size, file);
    Call(fn::file_bin_close, file);
    if (Le(bytes, 0) || Gt(bytes, kMaxSaveFileBytes)) return;
    Val buffer = Call(fn::buffer_load, name);
    if (Not(Call(fn::buffer_exists, buffer))) return;
    Val size = Call(fn::buffer_get_size, buffer);
    if (Gt(size, 0) && Le(size, kMaxSaveFileBytes)) Return(Call(fn::buffer_read, buffer, kBufferString));
    Call(fn::buffer_delete, buffer);
}

// function save_ReadNumber(value, fallback): the finite number a record
// member holds: a number, a bool, or a number's text as the game writes it
// (an optional "-", digits and at most one "."); else fallback. Nothing else
// reaches real, so a damaged member raises no error.
KWL_ROUTINE(kwl_Script_save_ReadNumber, 2) {
    Val value = arg(0);
    Val number = arg(1);
    if (IsString(value)) {
        Val digits = value;
        if (Eq(Call(fn::string_char_at, digits, 1), "-"_s)) {
            digits = Call(fn::string_copy, digits, 2, Call(fn::string_length, digits));
        }
        if (Le(Call(fn::string_count, "."_s, digits), 1)) digits = Call(fn::string_replace, digits, "."_s, ""_s);
        if (Eq(digits, ""_s) || Ne(Call(fn::string_digits, digits), digits)) {
            Return(number);
            return;
        }
    } else if (!IsNumber(value)) {
        Return(number);
        return;
    }
    Val n = Call(fn::real, value);
    if (Not(Call(fn::is_nan, n)) && Not(Call(fn::is_infinity, n))) number = n;
    Return(number);
}

// function save_ParseText(text): the value of a record's JSON text;
// undefined when the text is no JSON (one cut short among them). The JSON
// reader's failure is a result the loaders handle: its report is held back
// while it reads, so it neither throws nor, with the game's error reporter,
// ends the game.
KWL_ROUTINE(kwl_Script_save_ParseText, 1) {
    Val text = arg(0);
    Val parsed;
    const bool pending = g_ErrorPending;
    {
        ErrorSuppressScope quiet;
        parsed = Call(fn::json_parse, text);
    }
    g_ErrorPending = pending;
    Return(parsed);
}

namespace game::save {

kwl::Val FirstRecord(kwl::Frame& f, kwl::Val parsed, int* stray, int* laterRecords) {
    kwl::Val record;
    *stray = 0;
    if (laterRecords != nullptr) *laterRecords = 0;
    if (!kwl::IsTrue(f.Call(fn::is_array, parsed))) return record;
    kwl::Val length = f.Call(fn::array_length, parsed);
    for (kwl::Val i = 0; kwl::Lt(i, length); i += 1) {
        kwl::Val element = parsed[i];
        if (kwl::IsUndefined(record) && kwl::IsStruct(element)) {
            record = element;
        } else if (laterRecords != nullptr && kwl::IsStruct(element)) {
            *laterRecords += 1;
        } else {
            *stray += 1;
        }
    }
    return record;
}

void KeepDamaged(kwl::Frame& f, const kwl::Val& name, const kwl::Val& kept) {
    if (kwl::Ne(f.global[g::_platform], "PC"_s)) return;
    kwl::Val file = f.Call(fn::file_bin_open, name, 0);
    if (kwl::Lt(file, 0)) return;
    kwl::Val bytes = f.Call(fn::file_bin_size, file);
    f.Call(fn::file_bin_close, file);
    if (kwl::Le(bytes, kMaxSaveFileBytes)) {
        f.Call(fn::file_copy, name, kept);
        return;
    }
    if (kwl::IsTrue(f.Call(fn::file_exists, kept))) f.Call(fn::file_delete, kept);
    f.Call(fn::file_rename, name, kept);
}

kwl::Val NameText(const kwl::Name& name) {
    kwl::Val text;
    Value_InitString(&text.v, name.text);
    return text;
}

}  // namespace game::save

// function settings_Save(deferBlobWrite = false): the record built from the
// current globals, stored whole.
KWL_ROUTINE(kwl_Script_settings_Save, 1) {
    Val deferBlobWrite = arg(0, false);
    Val record = Struct();
    record[game_LastSave] = Call(fn::floor, global[g::saveFile]);
    record[controls_ControllerFont] =
        Call(fn::floor, Call(getConsoleButtonFont, global[g::option_Controls_ControllerFont]));
    for (const OptionKey& o : kOptions) record[o.key] = Call(fn::floor, global[o.global]);
    // Each binding as its four codes joined by "|".
    for (const BindingKey& b : kBindings) {
        Val codes = Call(fn::string, "{0}"_s, global[b.global][0]);
        for (int i = 1; i < kSlots; ++i) codes += Call(fn::string, "|{0}"_s, global[b.global][i]);
        record[b.key] = codes;
    }
    Val records = Call(fn::array_create, 0);
    Call(fn::array_push, records, record);
    if (Eq(global[g::_platform], "PC"_s)) {
        Call(save_WriteText, "Settings.config"_s, Call(fn::json_stringify, records));
        return;
    }
    StructSet(global[g::SAVE_DATA_BLOB], "Settings.config"_s,
         Call(fn::base64_encode, Call(fn::json_stringify, records)));
    if (Not(deferBlobWrite)) Call(portSave);
}

namespace {

// The records of the settings file, read whole before any global changes:
// each member that holds a sound value is staged; the others keep the
// globals' current values, which at start-up are the options' defaults.
//
// A plain loader would assign the members one by one and stop at the first
// damaged one, leaving the bindings and the option applications undone and
// then writing the record again from the globals as they stood: one damaged
// member would throw away every value read after it and every binding of the
// file. Staging keeps what the file holds soundly: only a damaged member
// keeps its value.
struct SettingsRecord {
    Val lastSave;
    Val font;
    Val options[kOptionCount];
    Val bindings[kBindingCount][kSlots];
    bool hasBinding[kBindingCount] = {};
};

// The number value converts to as `real` converts it (a number, a bool or
// a number's text, any form the number reader takes); undefined when it
// converts to none, or to no finite one. The conversion's report is held
// back, so a damaged member raises no error.
Val ReadReal(kwl::Frame& f, const Val& value) {
    Val n;
    const bool pending = g_ErrorPending;
    g_ErrorPending = false;
    {
        ErrorSuppressScope quiet;
        if (kwl::IsNumber(value) || kwl::IsString(value)) n = f.Call(fn::real, value);
    }
    const bool failed = g_ErrorPending;
    g_ErrorPending = pending;
    if (failed || kwl::IsUndefined(n) || kwl::IsTrue(f.Call(fn::is_nan, n)) ||
        kwl::IsTrue(f.Call(fn::is_infinity, n))) {
        return Val();
    }
    return n;
}

// Whether code is one a binding's slot can hold: -1, or a key of the key
// table of the slot's device (a gamepad axis also as its positive side).
// A code the key table lacks is refused rather than bound: the binding
// pages and the prompts look its name and glyph up by code, and a code they
// lack raises an error there.
bool SoundCode(kwl::Frame& f, const Val& code, int slot) {
    if (kwl::Eq(code, kEmptySlot)) return true;
    Val whole = f.Call(fn::floor, code);
    const bool gamepad = slot >= kFirstGamepadSlot;
    if (gamepad != kwl::Ge(whole, kFirstGamepadCode)) return false;
    if (kwl::Ne(whole, code)) {
        bool axis = false;
        for (double a : kAxisCodes) axis = axis || kwl::Eq(whole, a);
        if (!axis || kwl::Ne(code - whole, 0.5)) return false;
    }
    return kwl::IsTrue(f.Call(inputs_ValidBinding, whole));
}

}  // namespace

// The settings loader: reads and parses the record, then stages and applies
// its structs.
struct SettingsLoad : kwl::Frame {
    Val restoreLastSave;
    int damaged = 0;  // members that could not be read, and elements that are no record
    void Run();
    void Damaged(const kwl::Name& key);
    Val Number(const Val& element, const kwl::Var& key, const Range& range);
    void Stage(const Val& element, SettingsRecord* r);
    void Apply(SettingsRecord* r);
};

// function settings_Load(restoreLastSave): 1 when a record was read (also
// one with nothing to apply: an empty array, or a text that holds no array),
// 0 when there was none (a fresh one is written), 2 when it did not parse or
// was damaged (its sound members are applied, and the record is written
// again whole from the globals).
KWL_ROUTINE_FRAME(kwl_Script_settings_Load, SettingsLoad, 1);

void SettingsLoad::Run() {
    restoreLastSave = arg(0);
    global[g::settingsLoaded] = 1;
    if (IsTrue(Call(file_try_exists, "Settings.save"_s)) && Not(Call(file_try_exists, "Settings.config"_s))) {
        Call(fn::file_rename, "Settings.save"_s, "Settings.config"_s);
    }
    if (Not(Call(file_try_exists, "Settings.config"_s))) {
        Call(settings_Save);
        Return(0);
        return;
    }
    Val parsed;
    KWL_TRY {
        Val text = Call(save_ReadText, "Settings.config"_s);
        if (IsUndefined(text)) Throw("the record is empty, unreadable or too large"_s);
        parsed = Call(save_ParseText, text);
        if (IsUndefined(parsed) && Ne(text, "null"_s)) Throw("the text is no JSON"_s);
    } KWL_CATCH(e) {
        Call(msgbox, "ERROR PARSING THE JSON!"_s, e);
        Call(settings_Save);
        Return(2);
        return;
    }
    // A value that is no array holds no record: nothing is applied and the
    // file stays as it is.
    if (Not(Call(fn::is_array, parsed))) {
        Return(1);
        return;
    }
    KWL_TRY {
        // Every record is applied, the last one first, so the first one's
        // values are those in force. Their sound members are staged in that
        // order, each over the one before, and applied once: the globals end
        // as the records applied one after another leave them.
        SettingsRecord r;
        bool any = false;
        int stray = 0;
        for (Val i = Call(fn::array_length, parsed) - 1; Ge(i, 0); i -= 1) {
            Val element = parsed[i];
            if (IsStruct(element)) {
                Stage(element, &r);
                any = true;
            } else {
                stray += 1;
            }
        }
        if (stray > 0) {
            damaged += 1;
            Call(fn::show_debug_message,
                 Call(fn::string, "settings_Load: {0} elements that are no record skipped"_s, stray));
        }
        if (any) Apply(&r);
    } KWL_CATCH(e) {
        Call(msgbox, "INVALID JSON STRUCTURE"_s, e);
        Call(settings_Save);
        Return(2);
        return;
    }
    if (damaged > 0) {
        Call(msgbox, "INVALID JSON STRUCTURE"_s, Call(fn::string, "{0} damaged members"_s, damaged));
        Call(settings_Save);
        Return(2);
        return;
    }
    Return(1);
}

// A member that is missing or holds no value its option can take: counted,
// and named in a debug line.
void SettingsLoad::Damaged(const kwl::Name& key) {
    damaged += 1;
    Call(fn::show_debug_message,
         Call(fn::string, "settings_Load: {0} is missing or out of range, the default stays"_s, game::save::NameText(key)));
}

// The member's number, floored; undefined (and counted damaged) when the
// element lacks it, it holds no finite number or one outside the range.
Val SettingsLoad::Number(const Val& element, const kwl::Var& key, const Range& range) {
    Val n;
    if (Has(element, key)) n = ReadReal(*this, element[key]);
    if (!IsUndefined(n)) n = Call(fn::floor, n);
    if (IsUndefined(n) || Lt(n, range.low) || Gt(n, range.high)) {
        Damaged(key);
        return undefined;
    }
    return n;
}

// Stages the element's sound members over those staged before.
void SettingsLoad::Stage(const Val& element, SettingsRecord* r) {
    auto stage = [](Val* into, const Val& n) {
        if (!IsUndefined(n)) *into = n;
    };
    if (IsTrue(restoreLastSave)) stage(&r->lastSave, Number(element, game_LastSave, kLastSave));
    Val font = Number(element, controls_ControllerFont, kFont);
    if (!IsUndefined(font)) r->font = Call(fn::floor, Call(getConsoleButtonFont, font));
    for (int k = 0; k < kOptionCount; ++k) stage(&r->options[k], Number(element, kOptions[k].key, kOptions[k].range));
    // A binding is "a|b|c|d": four codes; codes past the fourth are ignored
    // and codes are not floored. One code its slot cannot hold damages the
    // whole binding.
    for (int b = 0; b < kBindingCount; ++b) {
        Val text;
        if (Has(element, kBindings[b].key)) text = element[kBindings[b].key];
        bool sound = IsString(text);
        Val codes[kSlots];
        if (sound) {
            Val parts = Call(fn::string_split, text + "|"_s, "|"_s);
            sound = Ge(Call(fn::array_length, parts), kSlots);
            for (int i = 0; sound && i < kSlots; ++i) {
                codes[i] = ReadReal(*this, parts[i]);
                sound = !IsUndefined(codes[i]) && SoundCode(*this, codes[i], i);
            }
        }
        if (!sound) {
            Damaged(kBindings[b].key);
            continue;
        }
        r->hasBinding[b] = true;
        for (int i = 0; i < kSlots; ++i) r->bindings[b][i] = codes[i];
    }
}

// The staged values become the globals, the players take up the bindings
// and every option is applied (a damaged member's option with the value it
// kept).
void SettingsLoad::Apply(SettingsRecord* r) {
    if (IsTrue(restoreLastSave) && !IsUndefined(r->lastSave)) global[g::saveFile] = r->lastSave;
    if (!IsUndefined(r->font)) global[g::option_Controls_ControllerFont] = r->font;
    for (int k = 0; k < kOptionCount; ++k) {
        if (!IsUndefined(r->options[k])) global[kOptions[k].global] = r->options[k];
    }
    for (int b = 0; b < kBindingCount; ++b) {
        if (!r->hasBinding[b]) continue;
        for (int i = 0; i < kSlots; ++i) global[kBindings[b].global][i] = r->bindings[b][i];
    }
    Call(player_GetBindings);
    Call(menu_ApplySetting, kControllerFontOption, global[g::option_Controls_ControllerFont], undefined);
    for (const OptionKey& o : kOptions) Call(menu_ApplySetting, o.option, global[o.global], undefined);
}
