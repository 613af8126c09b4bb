// The save slots of script_globals: the slot writer and reader, the erase,
// a new file, the member check, and the totals the overworld and the stages
// count from the loaded slot.
//
// Slot n is "Save{n+1}.save" in the save area on the desktop, or the entry of
// that name in the save blob on the consoles. Its record is the compact JSON
// text of an array holding one struct of 29 text members; numbers are in the
// text form of `string`, lists are their entries joined by "|". Readers look
// members up by name. A slot is read whole before any global changes, so a
// damaged member never leaves the run half on one file and half on another:
// what is sound is applied, and what is damaged takes the blank slot's value.
#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/scripts/SaveRecord.h"

using game::assets::kPlayerOne;
using game::assets::kPlayerTwo;
using game::assets::oGUI_BehindTransition;
using game::assets::oMusic;
using game::assets::pPlayer;

namespace {

// The asset kind asset_get_type gives a room.
constexpr int kAssetKindRoom = 3;
// Bounds of the star coin total.
constexpr double kMaxCoins = 99999;
// Flags per moon coin and comet shard entry.
constexpr int kFlags = 5;
// The overworld maps, rooms w1 to w8.
constexpr int kMaps = 8;

// How a list entry is written and read.
enum class Entry {
    Number,   // one number, floored on reading
    Real,     // one number, fractions kept
    Flags,    // the five flags of a two-level entry, joined by "-"
    Column0,  // element 0 of a two-level entry
    Column1,  // element 1 of a two-level entry
};

// A list member of the slot: its global array, the form of its entries,
// the entry a blank slot holds, and the array whose length the writer
// counts its entries by. In the order the reader applies them.
struct ListMember {
    const kwl::Var& member;
    const kwl::Global& array;
    Entry entry;
    const kwl::Str& blank;
    const kwl::Global& counted;
};
const ListMember kLists[] = {
    {stage_Clears, g::array_StageClears, Entry::Number, "0"_s, g::array_StageClears},
    {stage_Clears_Pacifist, g::array_StageClears_Pacifist, Entry::Number, "1"_s, g::array_StageClears_Pacifist},
    {stage_Clears_Broke, g::array_StageClears_Broke, Entry::Number, "1"_s, g::array_StageClears_Pacifist},
    {stage_Times, g::array_SpeedrunTimes, Entry::Real, "0"_s, g::array_StageClears_Pacifist},
    {coins_Cloud, g::array_CloudCoins, Entry::Number, "0"_s, g::array_StageClears_Pacifist},
    {coins_Comet, g::array_CometCoins, Entry::Number, "0"_s, g::array_StageClears_Pacifist},
    {coins_Moon, g::array_MoonCoins, Entry::Flags, "0-0-0-0-0"_s, g::array_StageClears_Pacifist},
    {coins_CometShard, g::array_CometShards, Entry::Flags, "0-0-0-0-0"_s, g::array_StageClears_Pacifist},
    {arcade_Huts, g::array_MothHut, Entry::Column0, "0"_s, g::array_MothHut},
    {arcade_Minigames, g::array_Minigame, Entry::Column0, "0"_s, g::array_MothHut},
    {arcade_MinigameScores, g::array_Minigame, Entry::Column1, "0"_s, g::array_MothHut},
    {arcade_Scoreboard, g::array_Scoreboard, Entry::Number, "0"_s, g::array_Scoreboard},
    {arcade_Jukebox, g::array_Jukebox, Entry::Number, "0"_s, g::array_Jukebox},
    {arcade_ActionFigures, g::array_ActionFigures, Entry::Number, "0"_s, g::array_ActionFigures},
    {game_Events, g::array_Events, Entry::Number, "0"_s, g::array_Events},
};
constexpr int kListCount = sizeof kLists / sizeof kLists[0];
// The scoreboard's row, whose entries of 2 are achievements earned.
constexpr int kScoreboardList = 11;

// A single-number member and its global; the randomizer options.
struct NumberMember {
    const kwl::Var& member;
    const kwl::Global& global;
};
const NumberMember kRandomizerOptions[] = {
    {randomizer_Explorer, g::option_Randomizer_Explorer},
    {randomizer_Order_Bonuses, g::option_Randomizer_Order_Bonuses},
    {randomizer_Order_Stages, g::option_Randomizer_Order_Stages},
    {randomizer_Position_Collectibles, g::option_Randomizer_Position_Collectibles},
    {randomizer_Position_Enemies, g::option_Randomizer_Position_Enemies},
    {randomizer_Warps, g::option_Randomizer_Position_Warps},
    {randomizer_Music, g::option_Randomizer_Music},
};
constexpr int kRandomizerOptionCount = sizeof kRandomizerOptions / sizeof kRandomizerOptions[0];

// The preview arrays of the file-select cards: single numbers, then lists.
const NumberMember kPreviewNumbers[] = {
    {game_HardMode, g::preload_HardMode},
    {game_Time, g::preload_GameTime},
    {coins_Sun, g::preload_SunCoin},
};
const NumberMember kPreviewLists[] = {
    {stage_Clears, g::preload_StageClears},
    {stage_Players, g::preload_Players},
    {coins_Cloud, g::preload_CloudCoins},
    {coins_Comet, g::preload_CometCoins},
    {coins_Moon, g::preload_MoonCoins},
    {coins_CometShard, g::preload_CometShards},
    {arcade_ActionFigures, g::preload_ActionFigures},
    {arcade_Jukebox, g::preload_Records},
    {arcade_Scoreboard, g::preload_Scoreboard},
    {arcade_Minigames, g::preload_Minigames},
};

}  // namespace

// function validateSaveData(value, fallback = "0"): the value, or the
// fallback when the record lacks it.
KWL_ROUTINE(kwl_Script_validateSaveData, 2) {
    Val value = arg(0);
    Val fallback = arg(1, "0"_s);
    Return(IsUndefined(value) ? fallback : value);
}

// ---- the writer ----

// The slot writer: builds the record from the run's globals and stores it.
struct SlotSave : kwl::Frame {
    Val erasing;
    Val keepBackup;
    Val forceSave;
    void Run();
    Val PlayersText();
    Val ListText(const ListMember& list);
};

// function game_Save(erasing = 0, keepBackup = 1, forceSave = 0): writes
// the current slot (the blank record when erasing), then the settings unless
// erasing. Nothing is written without a slot, nor in a bonus room unless
// forced.
KWL_ROUTINE_FRAME(kwl_Script_game_Save, SlotSave, 3);

void SlotSave::Run() {
    erasing = arg(0, 0);
    keepBackup = arg(1, 1);
    forceSave = arg(2, 0);
    if (Eq(global[g::saveFile], -1)) return;
    if (IsTrue(global[g::isBonus]) && Not(forceSave)) return;
    for (int i : {0, 2, 8}) {
        if (Eq(global[g::array_Scoreboard][i], 0)) global[g::array_Scoreboard][i] = 1;
    }
    global[g::array_Jukebox][0] = 2;
    Val players = IsTrue(erasing) ? Val("0|-1|1|1"_s) : PlayersText();
    // The checkpoint's room goes by name ("ref room <name>"), which is how the
    // reader finds it again; no checkpoint is the boot value -4.
    Val stage = global[g::player_Checkpoint_Stage];
    Val room = stage[0];
    if (Ne(room, -4) && IsTrue(Call(fn::room_exists, room))) {
        room = "ref room "_s + Call(fn::room_get_name, room);
    }
    Val checkpoint = Call(fn::string, "{0}|{1}|{2}|{3}|{4}|{5}|{6}|{7}|{8}|{9}|{10}|{11}|{12}|{13}|{14}|{15}|{16}"_s,
                          room, stage[1], stage[2], stage[3], stage[4], stage[5], stage[6], stage[7], stage[8],
                          stage[9], stage[10], stage[11], stage[12], stage[13], stage[14], stage[15], stage[16]);
    Val record = Struct();
    for (const ListMember& list : kLists) record[list.member] = ListText(list);
    if (IsTrue(erasing)) {
        global[g::mode_Solo] = -1;
        global[g::timer_Full] = 0;
        global[g::collected_SunCoin] = 0;
    }
    record[coins_Star] = Call(fn::string, global[g::coins]);
    record[game_HardMode] = Call(fn::string, global[g::mode_Solo]);
    record[game_Time] = Call(fn::string, global[g::timer_Full]);
    record[game_Seed] = Call(fn::string, global[g::fileSeed]);
    record[stage_Players] = players;
    record[coins_Sun] = Call(fn::string, global[g::collected_SunCoin]);
    for (const NumberMember& o : kRandomizerOptions) record[o.member] = Call(fn::string, global[o.global]);
    record[stage_Checkpoint] = checkpoint;
    Val records = Call(fn::array_create, 0);
    Call(fn::array_push, records, record);
    Val text = Call(fn::json_stringify, records);
    Val name = Call(fn::string, "Save{0}.save"_s, global[g::saveFile] + 1);
    if (Eq(global[g::_platform], "PC"_s)) {
        if (IsTrue(keepBackup) &&
            (Eq(global[g::targetPlatform], 0) || IsTrue(Call(input_global_)[on_steam_deck_]))) {
            Val backup = Call(fn::string, IsTrue(erasing) ? Val("Save{0}.lastDeleted"_s) : Val("Save{0}.lastSaved"_s),
                              global[g::saveFile] + 1);
            if (IsTrue(Call(file_try_exists, name))) Call(fn::file_copy, name, backup);
        }
        Call(save_WriteText, name, text);
        if (Not(erasing)) Call(settings_Save, undefined);
        return;
    }
    StructSet(global[g::SAVE_DATA_BLOB], name, Call(fn::base64_encode, text));
    if (Not(erasing)) Call(settings_Save, true);
    Call(portSave);
}

// "first|second|room|overworld": the players' character indices (-1 for no
// second player), the overworld room's number and the second overworld
// value. Always exactly two player fields, so the file reads back: a first
// field of 0 when no player instance exists, a second of -1 when only one
// field was written.
Val SlotSave::PlayersText() {
    Val fields = Call(fn::array_create, 0);
    Val count = Call(fn::array_length, global[g::array_Characters]);
    Val value = 0;
    for (int32_t object : {kPlayerOne, kPlayerTwo}) {
        for (auto inst : With(AssetRef(REF_OBJECT, object))) {
            if (IsTrue(global[g::player_isDead][self[player]])) {
                value = 0;
            } else {
                for (Val j = 0; Lt(j, count); j += 1) {
                    if (Eq(self[player_Character], global[g::array_Characters][j])) value = j + 1;
                }
            }
            Call(fn::array_push, fields, Call(fn::string, value - 1));
            if (IsTrue(global[g::mode_Solo])) {
                if (Lt(global[g::mode_Solo], 3)) break;
                if (Eq(global[g::mode_Solo], 4)) {
                    fields = Call(fn::array_create, 0);
                    Call(fn::array_push, fields, "0"_s);
                    Call(fn::array_push, fields, "1"_s);
                    break;
                }
            }
        }
    }
    Val first = Gt(Call(fn::array_length, fields), 0) ? fields[0] : Val("0"_s);
    Val second = Gt(Call(fn::array_length, fields), 1) ? fields[1] : Val("-1"_s);
    Val roomName = Call(fn::string_replace, Call(fn::room_get_name, global[g::overworldMode][1]), "w"_s, ""_s);
    return Call(fn::string, "{0}|{1}|{2}|{3}"_s, first, second, roomName, global[g::overworldMode][2]);
}

// A list member's text: one entry per element of the counted array, the
// blank entry when erasing.
Val SlotSave::ListText(const ListMember& list) {
    Val text = ""_s;
    Val source = global[list.array];
    Val n = Call(fn::array_length, global[list.counted]);
    for (Val i = 0; Lt(i, n); i += 1) {
        Val entry;
        if (IsTrue(erasing)) {
            entry = list.blank;
        } else if (list.entry == Entry::Flags) {
            entry = Call(fn::string, "{0}-{1}-{2}-{3}-{4}"_s, source[i][0], source[i][1], source[i][2], source[i][3],
                         source[i][4]);
        } else if (list.entry == Entry::Column0) {
            entry = Call(fn::string, source[i][0]);
        } else if (list.entry == Entry::Column1) {
            entry = Call(fn::string, source[i][1]);
        } else {
            entry = Call(fn::string, source[i]);
        }
        text += Gt(i, 0) ? "|"_s + entry : entry;
    }
    return text;
}

// ---- the reader ----

// The slot reader. A full load reads the record whole into the staged values
// below, then applies them to the run in one go; a preview fills only the
// file-select arrays of the slot.
struct SlotLoad : kwl::Frame {
    Val slot;
    Val preview;
    Val file;                          // the file read: the slot, or its last whole copy
    const kwl::Name* field = nullptr;  // the member being read, for the debug lines
    int damaged = 0;                   // members or entries that could not be read
    int writerForms = 0;               // of those, forms the game's own writer writes
    // The staged record.
    Val sunCoin;
    Val coins;
    Val mode;
    Val time;
    Val seed;
    Val players[2];  // the two character fields, as numbers
    Val overworldRoom;
    Val overworldValue;
    Val lists[kListCount];  // per list member, its converted entries
    Val options[kRandomizerOptionCount];
    Val checkpoint;  // the checkpoint room (or -1), then its numbers
    // The staged preview: its single numbers, then its lists.
    Val previewNumbers[3];
    Val previewLists[10];

    void Run();
    int Read(const Val& name, Val* why);
    void Damage(const Val& what);
    Val Text(const Val& element, const kwl::Var& member);
    Val Number(const Val& text, const Val& fallback);
    Val Real(const Val& text, const Val& fallback);
    Val RoomNamed(const Val& name);
    void Preview(const Val& element);
    void PreviewWrite();
    Val PreviewEntry(const Val& entry, const ListMember* list);
    bool PlayerInRange(const Val& index);
    Val MapRoom(const Val& field);
    void Stage(const Val& element);
    void StageList(int k, const Val& text);
    void Apply();
    void ApplyPlayers();
    void ApplyRandomizer();
};

// function game_Load(slot, preview): reads slot "Save{slot+1}.save" into
// the run (or, previewing, into the file-select arrays). Undefined without a
// current slot unless previewing; 0 when the slot does not exist; 1 after a
// load; 2 when the text did not parse (nothing applied) or members were
// damaged (the sound ones applied, the damaged ones blank).
KWL_ROUTINE_FRAME(kwl_Script_game_Load, SlotLoad, 2);

// What reading a slot's file gave.
enum SlotRead {
    kNoFile,      // there is none
    kUnreadable,  // its text is no JSON, or its record could not be staged
    kRead,        // read, with damaged counting what was not sound
};

// A slot that does not read, or whose record is damaged, is never written
// over before it is kept: its bytes are copied to "Save{n}.damaged" first
// (the title room saves the loaded slot again at once, and a new game in a
// slot writes the blank record). Its last whole copy, "Save{n}.lastSaved",
// is loaded in its place when that reads without damage; else what is
// sound of the slot is loaded.
void SlotLoad::Run() {
    slot = arg(0);
    preview = arg(1);
    if (Not(global[g::settingsLoaded])) Call(settings_Load, preview);
    if (Eq(global[g::saveFile], -1) && Not(preview)) return;
    const bool desktop = Eq(global[g::_platform], "PC"_s);
    Val name = Call(fn::string, "Save{0}.save"_s, slot + 1);
    Val why;
    int read = Read(name, &why);
    if (read == kNoFile) {
        Return(0);
        return;
    }
    if (read == kUnreadable || damaged > writerForms) {
        Val kept = Call(fn::string, "Save{0}.damaged"_s, slot + 1);
        game::save::KeepDamaged(*this, name, kept);
        Val what = read == kUnreadable ? why : Call(fn::string, "{0} damaged members or entries"_s, damaged);
        Val backup = Call(fn::string, "Save{0}.lastSaved"_s, slot + 1);
        Val backupWhy;
        damaged = 0;
        if (desktop && Read(backup, &backupWhy) == kRead && damaged == 0) {
            Call(fn::show_debug_message,
                 Call(fn::string, "game_Load: {0} does not read whole ({1}): its last whole copy {2} is loaded, and "
                                  "it is kept as {3}"_s,
                      name, what, backup, kept));
            read = kRead;
            // Loaded into the run, the copy becomes the slot again (the
            // damaged bytes are kept), so that the next save's backup of the
            // slot copies a whole record, not the damaged one, over it.
            if (Not(preview)) Call(fn::file_copy, backup, name);
        } else {
            // No whole copy: the slot itself again, as far as it is sound
            // (none when it was too large to copy and went aside whole).
            damaged = 0;
            Val firstWhy = why;
            read = Read(name, &why);
            if (read == kNoFile) {
                read = kUnreadable;
                why = firstWhy;
            }
        }
    }
    if (read == kUnreadable) {
        Call(msgbox, "ERROR PARSING THE JSON!"_s, why);
        // The card of a slot that does not read shows a blank slot.
        if (IsTrue(preview)) {
            const int before = damaged;
            Preview(Struct());
            damaged = before;
            PreviewWrite();
        }
        Return(2);
        return;
    }
    KWL_TRY {
        if (IsTrue(preview)) {
            PreviewWrite();
        } else if (!IsUndefined(checkpoint)) {
            Apply();
        }
    } KWL_CATCH(e) {
        Call(msgbox, "INVALID JSON STRUCTURE"_s, e);
        Return(2);
        return;
    }
    if (Not(preview)) Call(collectibles_Count, undefined, undefined, undefined, undefined, undefined);
    if (damaged > 0) {
        Call(msgbox, "INVALID JSON STRUCTURE"_s, Call(fn::string, "{0} damaged members or entries"_s, damaged));
        Return(2);
        return;
    }
    Return(1);
}

// Reads and parses a file and stages its record (previewing, the card's
// values): nothing of the run changes here. A preview with no record stages
// a blank slot; a full load with none stages nothing (checkpoint stays
// undefined).
int SlotLoad::Read(const Val& name, Val* why) {
    file = name;
    field = nullptr;
    writerForms = 0;
    checkpoint = undefined;
    if (Not(Call(file_try_exists, name))) return kNoFile;
    Val parsed;
    KWL_TRY {
        Val text = Call(save_ReadText, name);
        if (IsUndefined(text)) Throw("the record is empty, unreadable or too large"_s);
        // The slot's blob entry, decoded, goes to the debug console on every
        // platform: elsewhere it is the text read; on the desktop, whatever
        // the blob holds under the slot's name (a blob not yet made holds
        // nothing to look up).
        if (Ne(global[g::_platform], "PC"_s)) {
            Call(fn::show_debug_message, text);
        } else if (IsStruct(global[g::SAVE_DATA_BLOB])) {
            Call(fn::show_debug_message,
                 Call(fn::base64_decode, Call(fn::struct_get, global[g::SAVE_DATA_BLOB], name)));
        }
        parsed = Call(save_ParseText, text);
        if (IsUndefined(parsed) && Ne(text, "null"_s)) Throw("the text is no JSON"_s);
    } KWL_CATCH(e) {
        *why = e;
        return kUnreadable;
    }
    // The record is applied once. The structs after it are sound but take
    // no effect (applied from the last to the first, the first one's values
    // would win); any other element is stray and counts as damaged.
    int stray = 0;
    int laterRecords = 0;
    Val record = game::save::FirstRecord(*this, parsed, &stray, &laterRecords);
    for (int k = 0; k < stray; ++k) Damage("an element besides the record"_s);
    KWL_TRY {
        if (IsTrue(preview)) {
            const int before = damaged;
            Preview(IsUndefined(record) ? Val(Struct()) : record);
            if (IsUndefined(record)) damaged = before;
        } else if (!IsUndefined(record)) {
            Stage(record);
        }
    } KWL_CATCH(e) {
        *why = e;
        return kUnreadable;
    }
    return kRead;
}

// One member or entry that is not sound: counted, and named in a debug line
// with its file.
void SlotLoad::Damage(const Val& what) {
    damaged += 1;
    Val member = field != nullptr ? game::save::NameText(*field) : Val("the record"_s);
    Call(fn::show_debug_message,
         Call(fn::string, "game_Load: {0}: {1}: {2}, the blank slot's value stands"_s, file, member, what));
}

// A member's text: missing (or null) it reads as "0"; a number is taken as
// its text; anything else is damaged and reads as "0" too.
Val SlotLoad::Text(const Val& element, const kwl::Var& member) {
    field = &member;
    Val value = Call(validateSaveData, Has(element, member) ? Val(element[member]) : Val(undefined), undefined);
    if (IsString(value)) return value;
    if (IsNumber(value)) return Call(fn::string, value);
    Damage("it holds no text"_s);
    return "0"_s;
}

// A text's number, floored; the fallback (counted damaged) when it holds none.
Val SlotLoad::Number(const Val& text, const Val& fallback) {
    Val n = Real(text, fallback);
    return Call(fn::floor, n);
}

// A text's number with its fractions.
Val SlotLoad::Real(const Val& text, const Val& fallback) {
    Val n = Call(save_ReadNumber, text, undefined);
    if (!IsUndefined(n)) return n;
    Damage(Call(fn::string, "\"{0}\" is no number"_s, text));
    return fallback;
}

// The room of that name, or -1 when no asset of that name is a room. A
// name that belongs to another kind of asset (a sprite, a sound) is no room
// either: its index taken as a room would send the players into whatever
// room has that number, so it reads as no room, as an unknown name does.
Val SlotLoad::RoomNamed(const Val& name) {
    if (Ne(Call(fn::asset_get_type, name), kAssetKindRoom)) return -1;
    return Call(fn::asset_get_index, name);
}

// The run's list of a preview list member; null for the players, which
// have none.
const ListMember* RunList(const kwl::Var& member) {
    for (const ListMember& list : kLists) {
        if (&list.member == &member) return &list;
    }
    return nullptr;
}

// The file-select cards read every preview list as far as the run's list
// goes and take each entry's number, so a preview entry that holds none is
// the blank slot's, and a list cut short is filled up with blank entries.
// A list longer than the run's is cut to it. The players' first two entries
// are given characters the card can draw, and their third must name a map,
// as a full load reads it.
void SlotLoad::Preview(const Val& element) {
    constexpr size_t kPreviewListCount = sizeof kPreviewLists / sizeof kPreviewLists[0];
    static_assert(kPreviewListCount == sizeof previewLists / sizeof previewLists[0]);
    for (size_t k = 0; k < 3; ++k) previewNumbers[k] = Number(Text(element, kPreviewNumbers[k].member), 0);
    for (size_t k = 0; k < kPreviewListCount; ++k) {
        const ListMember* run = RunList(kPreviewLists[k].member);
        Val text = Text(element, kPreviewLists[k].member);
        if (run == nullptr) text += "|-1"_s;
        Val entries = Call(fn::string_split, text, "|"_s);
        Val count = Call(fn::array_length, entries);
        if (run != nullptr) {
            Val length = Call(fn::array_length, global[run->array]);
            // Entries past the run's are left out, as a full load leaves
            // them.
            if (Gt(count, length)) {
                Call(fn::array_resize, entries, length);
                count = length;
            }
        }
        for (Val i = 0; Lt(i, count); i += 1) entries[i] = PreviewEntry(entries[i], run);
        if (run == nullptr) {
            // "first|second|map|value": the characters and the map. A
            // player field that names no character is a slot without a
            // player, no damage; the card is given a character it can draw
            // for the first and none for the second.
            for (int i = 0; i < 2; ++i) {
                if (!PlayerInRange(Call(fn::floor, Call(fn::real, entries[i])))) {
                    entries[i] = i == 0 ? Val("0"_s) : Val("-1"_s);
                }
            }
            if (Gt(count, 3) && Ne(entries[2], "<undefined>"_s)) MapRoom(entries[2]);
        } else {
            Val length = Call(fn::array_length, global[run->array]);
            if (Lt(count, length)) Damage("fewer entries than the run keeps"_s);
            for (Val i = count; Lt(i, length); i += 1) Call(fn::array_push, entries, run->blank);
        }
        previewLists[k] = entries;
    }
}

// The staged preview becomes the slot's card.
void SlotLoad::PreviewWrite() {
    constexpr size_t kPreviewListCount = sizeof kPreviewLists / sizeof kPreviewLists[0];
    for (size_t k = 0; k < 3; ++k) global[kPreviewNumbers[k].global][slot] = previewNumbers[k];
    for (size_t k = 0; k < kPreviewListCount; ++k) global[kPreviewLists[k].global][slot] = previewLists[k];
}

// Whether a player field's number names a character, or is -1 for none.
bool SlotLoad::PlayerInRange(const Val& index) {
    return Ge(index, -1) && Lt(index, Call(fn::array_length, global[g::array_Characters]));
}

// The map room a players' map field names: "1" to "8" for w1 to w8, as the
// writer writes them; anything else is damage, and w1 stands.
Val SlotLoad::MapRoom(const Val& field) {
    for (int k = 1; k <= kMaps; ++k) {
        if (Eq(field, Call(fn::string, k))) return RoomNamed("w"_s + field);
    }
    Damage(Call(fn::string, "the map field \"{0}\" names no map: w1"_s, field));
    return RoomNamed("w1"_s);
}

// A preview entry when it holds what its list's entries hold (the five flags
// of a two-level entry, else a number), else the blank entry (-1, no
// player, for the players).
Val SlotLoad::PreviewEntry(const Val& entry, const ListMember* list) {
    bool sound = IsString(entry);
    if (sound && list != nullptr && list->entry == Entry::Flags) {
        Val pieces = Call(fn::string_split, entry, "-"_s);
        sound = Ge(Call(fn::array_length, pieces), kFlags);
        for (int j = 0; sound && j < kFlags; ++j) sound = !IsUndefined(Call(save_ReadNumber, pieces[j], undefined));
    } else if (sound) {
        sound = !IsUndefined(Call(save_ReadNumber, entry, undefined));
    }
    if (sound) return entry;
    Damage(Call(fn::string, "the entry \"{0}\" holds no number"_s, entry));
    return list != nullptr ? Val(list->blank) : Val("-1"_s);
}

// Reads every member of the record; nothing of the run changes here.
void SlotLoad::Stage(const Val& element) {
    Val fields = Call(fn::string_split, Text(element, stage_Players) + "|-1"_s, "|"_s);
    Val n = Call(fn::array_length, fields);
    // A field other than 0 or 1 is a slot without a player, which the
    // player slots resolve.
    players[0] = Number(fields[0], 0);
    players[1] = Number(fields[1], -1);
    // The writer's "<undefined>" stands for w1; a text without its map field
    // (a missing member among them) is damaged, and w1 stands.
    if (Le(n, 3)) Damage("the players text holds no map field: w1"_s);
    Val roomField = Gt(n, 3) ? Val(fields[2]) : Val("1"_s);
    if (Eq(roomField, "<undefined>"_s)) roomField = "1"_s;
    overworldRoom = MapRoom(roomField);
    overworldValue = Gt(n, 3) ? Number(fields[3], -1) : Val(-1);
    for (int k = 0; k < kListCount; ++k) StageList(k, Text(element, kLists[k].member));
    sunCoin = Number(Text(element, coins_Sun), 0);
    coins = Clamp(Number(Text(element, coins_Star), 0), 0, kMaxCoins);
    mode = Number(Text(element, game_HardMode), -1);
    time = Real(Text(element, game_Time), 0);
    // The seed chooses every randomizer order: one that is no number (a text
    // the run's seed was set to) is named, and the blank slot's 0 stands.
    const int damagedBefore = damaged;
    Val seedText = Text(element, game_Seed);
    seed = Real(seedText, 0);
    if (damaged > damagedBefore) {
        // The run's seed may have been set to a text, which the writer then
        // wrote: no damage of the file, so it neither is kept nor makes way
        // for the slot's older copy.
        writerForms += damaged - damagedBefore;
        Call(msgbox, "INVALID JSON STRUCTURE"_s,
             Call(fn::string, "the randomizer seed \"{0}\" is not a number: seed 0 is used"_s, seedText));
    }
    for (int k = 0; k < kRandomizerOptionCount; ++k) options[k] = Number(Text(element, kRandomizerOptions[k].member), 0);
    // "ref room <name>|n1|...|n16": the checkpoint's room, or any other text
    // (the writer's -4) for none.
    Val parts = Call(fn::string_split, Text(element, stage_Checkpoint), "|"_s);
    Val count = Call(fn::array_length, parts);
    Val length = Call(fn::array_length, global[g::player_Checkpoint_Stage]);
    checkpoint = Call(fn::array_create, 0);
    Call(fn::array_push, checkpoint, RoomNamed(Call(fn::string_replace, parts[0], "ref room "_s, ""_s)));
    for (Val i = 1; Lt(i, length); i += 1) {
        if (Lt(i, count)) {
            Call(fn::array_push, checkpoint, Number(parts[i], 0));
        } else {
            Damage("fewer numbers than the checkpoint keeps"_s);
            Call(fn::array_push, checkpoint, 0);
        }
    }
}

// One list member's entries, as many as the run's array holds; an absent or
// unreadable entry is the blank slot's.
void SlotLoad::StageList(int k, const Val& text) {
    const ListMember& list = kLists[k];
    Val entries = Call(fn::string_split, text, "|"_s);
    Val count = Call(fn::array_length, entries);
    Val length = Call(fn::array_length, global[list.array]);
    Val blank = list.entry == Entry::Flags ? Val(0) : Call(fn::real, list.blank);
    lists[k] = Call(fn::array_create, 0);
    if (Lt(count, length)) Damage("fewer entries than the run keeps"_s);
    for (Val i = 0; Lt(i, length); i += 1) {
        Val entry = Lt(i, count) ? Val(entries[i]) : Val(list.blank);
        if (list.entry == Entry::Flags) {
            Val pieces = Call(fn::string_split, entry, "-"_s);
            Val flags = Call(fn::array_create, 0);
            for (int j = 0; j < kFlags; ++j) {
                if (Lt(j, Call(fn::array_length, pieces))) {
                    Call(fn::array_push, flags, Number(pieces[j], 0));
                } else {
                    Damage("an entry with fewer than five flags"_s);
                    Call(fn::array_push, flags, 0);
                }
            }
            Call(fn::array_push, lists[k], flags);
        } else if (list.entry == Entry::Real) {
            Call(fn::array_push, lists[k], Real(entry, blank));
        } else {
            Call(fn::array_push, lists[k], Number(entry, blank));
        }
    }
}

// The staged record becomes the run's, in the order the game derives it.
void SlotLoad::Apply() {
    global[g::collected_SunCoin] = sunCoin;
    global[g::coins] = coins;
    global[g::mode_Solo] = mode;
    for (auto inst : With(AssetRef(REF_OBJECT, oGUI_BehindTransition))) {
        global[g::timer_Full] = time;
        global[g::timer_Full] = Call(timer_Format, 0, 0, undefined);
    }
    ApplyPlayers();
    global[g::overworldMode][1] = overworldRoom;
    global[g::overworldMode][2] = overworldValue;
    Call(player_CancelRespawn);
    Call(player_TeamOrder);
    for (int k = 0; k < kListCount; ++k) {
        const ListMember& list = kLists[k];
        Val length = Call(fn::array_length, lists[k]);
        for (Val i = 0; Lt(i, length); i += 1) {
            if (list.entry == Entry::Flags) {
                for (int j = 0; j < kFlags; ++j) global[list.array][i][j] = lists[k][i][j];
            } else if (list.entry == Entry::Column0) {
                global[list.array][i][0] = lists[k][i];
            } else if (list.entry == Entry::Column1) {
                global[list.array][i][1] = lists[k][i];
            } else {
                global[list.array][i] = lists[k][i];
            }
            // A scoreboard entry of 2 is an achievement earned: granted again.
            if (k == kScoreboardList && Ge(global[g::array_Scoreboard][i], 2)) Call(achievement_Update, i + 1, 0);
        }
    }
    Call(randomizer_SetSeed, seed);
    for (int k = 0; k < kRandomizerOptionCount; ++k) global[kRandomizerOptions[k].global] = options[k];
    if (IsTrue(global[g::mode_Randomizer])) ApplyRandomizer();
    global[g::player_Checkpoint_Stage][0] = checkpoint[0];
    Val length = Call(fn::array_length, checkpoint);
    for (Val i = 1; Lt(i, length); i += 1) global[g::player_Checkpoint_Stage][i] = checkpoint[i];
}

// The two player slots from the character fields: 0 and 1 are characters,
// anything else an absent player; two players never share a character.
void SlotLoad::ApplyPlayers() {
    int i = 0;
    while (i < 2) {
        Val c = 0;
        if (Eq(players[i], 0) || Eq(players[i], 1)) {
            global[g::player_isDead][i] = 0;
            c = players[i];
            if (i != 0 && Eq(c, players[i - 1])) c = Eq(c, 0) ? 1 : 0;
        } else if (i == 1) {
            global[g::player_isDead][1] = 1;
            for (auto inst : With(AssetRef(REF_OBJECT, kPlayerTwo))) self[isDead] = 1;
            if (Lt(global[g::mode_Solo], 3)) {
                c = Eq(global[g::player_Character][0], global[g::array_Characters][0]) ? 1 : 0;
            } else {
                global[g::player_Character][1] = -1;
                players[1] = -1;
            }
        } else {
            // No first player of its own: it takes the second's character and
            // the second counts as absent.
            Val second = players[1];
            if (Eq(second, 0) || Eq(second, 1)) {
                players[0] = second;
                c = second;
                global[g::player_isDead][0] = 0;
            } else {
                players[0] = 0;
                c = 0;
            }
            players[1] = -1;
        }
        if (Lt(global[g::mode_Solo], 3)) {
            global[g::player_Character][i] = global[g::array_Characters][c];
            for (auto inst : With(AssetRef(REF_OBJECT, pPlayer))) {
                self[player_Character] = global[g::player_Character][self[player]];
            }
        }
        i += 1;
        // The solo modes have no second player.
        if (i == 1 && Gt(global[g::mode_Solo], 0.5) && Lt(global[g::mode_Solo], 3)) {
            global[g::player_Character][1] = -1;
            players[1] = -1;
            global[g::player_isDead][1] = 1;
            i = 2;
        }
    }
}

// The shuffled stage, bonus, explorer and music orders, shuffled again from
// the file's seed so the same seed always gives the same orders.
void SlotLoad::ApplyRandomizer() {
    Call(randomizer_StageArray);
    Call(randomizer_BonusArray);
    Call(randomizer_ExplorerArray, undefined);
    Call(fn::random_set_seed, global[g::fileSeed]);
    if (IsTrue(global[g::option_Randomizer_Explorer])) {
        Call(fn::array_shuffle_ext, global[g::array_ExplorerID_Shuffled]);
        Call(fn::array_shuffle_ext, global[g::array_StageID_Shuffled]);
        Call(fn::array_shuffle_ext, global[g::array_BonusID_Shuffled]);
        global[g::option_Randomizer_Order_Stages] = 0;
        global[g::option_Randomizer_Order_Bonuses] = 0;
    } else {
        if (IsTrue(global[g::option_Randomizer_Order_Stages])) {
            Call(fn::array_shuffle_ext, global[g::array_StageID_Shuffled]);
        }
        if (IsTrue(global[g::option_Randomizer_Order_Bonuses])) {
            Call(fn::array_shuffle_ext, global[g::array_BonusID_Shuffled]);
        }
    }
    if (IsTrue(global[g::option_Randomizer_Music]) && Ge(global[g::stageType], 1)) {
        for (auto inst : With(AssetRef(REF_OBJECT, oMusic))) Call(fn::array_shuffle_ext, self[musicArray]);
    }
}

// ---- erase and new ----

// function game_Erase(leaveSlot = 1): blanks the current slot: writes the
// blank record, loads it back so every progress global is blank, then
// removes the slot (on the desktop its last content stays as
// "Save{n}.lastDeleted"). With leaveSlot the run leaves the slot and the
// settings remember none.
KWL_ROUTINE(kwl_Script_game_Erase, 1) {
    Val leaveSlot = arg(0, 1);
    Call(overworld_Clear);
    global[g::coins] = 0;
    // Written even in a bonus room: the load below must read the blank
    // record, not the progress the slot held.
    Call(game_Save, 1, 1, 1);
    Call(game_Load, global[g::saveFile], 0);
    Val name = Call(fn::string, "Save{0}.save"_s, global[g::saveFile] + 1);
    if (IsTrue(Call(file_try_exists, name))) Call(file_try_delete, name);
    if (IsTrue(leaveSlot)) {
        global[g::saveFile] = -1;
        Call(settings_Save, undefined);
    }
}

// function game_New(): tells the console's activity service that the main
// game begins anew; nothing on the desktop.
KWL_ROUTINE(kwl_Script_game_New, 0) {
    if (Eq(global[g::_platform], "PS"_s) && IsTrue(global[g::_enablePS5])) Call(uds_start_first);
}

// ---- totals ----

namespace {

constexpr int kStages = 100;

}  // namespace

// function game_Totals(skip = 0): the caller's totals over the stages, from
// the loaded slot's arrays: stages cleared (either exit), fully cleared
// (an entry of 2), and the cloud, comet and moon coins collected (a
// positive entry counts one, a negative one takes one away). With skip true
// every total stays 0.
KWL_ROUTINE(kwl_Script_game_Totals, 1) {
    Val skip = arg(0, 0);
    self[total_Clears] = 0;
    self[total_FullClears] = 0;
    self[total_CloudCoins] = 0;
    self[total_CometCoins] = 0;
    self[total_MoonCoins] = 0;
    if (Not(skip)) {
        Val i = kStages;
        Val j = i * 2;
        for (int r = 0; r < kStages; ++r) {
            i -= 1;
            j -= 1;
            if (Ne(Sign(global[g::array_StageClears][j]), 0) ||
                Ne(Sign(global[g::array_StageClears][j - 1]), 0)) {
                self[total_Clears] += 1;
            }
            if (Eq(global[g::array_StageClears][j], 2) || Eq(global[g::array_StageClears][j - 1], 2)) {
                self[total_FullClears] += 1;
            }
            self[total_CloudCoins] += Sign(global[g::array_CloudCoins][i]);
            self[total_CometCoins] += Sign(global[g::array_CometCoins][i]);
            for (int k = 0; k < kFlags; ++k) self[total_MoonCoins] += Sign(global[g::array_MoonCoins][i][k]);
            j -= 1;
        }
    }
    self[remaining_MoonCoins] = 0;
}
