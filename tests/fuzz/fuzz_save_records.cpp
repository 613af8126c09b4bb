// The settings file and the save slots: the bytes as "Settings.config", read
// by the settings loader, then as "Save1.save", read by the slot reader in
// full and as a file-select preview. The game's package is loaded and booted
// once, so the readers meet the globals the game gives them; the option
// applications and the input library's state are left out of the boot.
#include "game/names/Names.h"
#include "runner/object/Instance.h"
#include "runner/room/Room.h"
#include "tests/fuzz/FuzzGame.h"
#include "tests/game/ScriptSwap.h"

KWL_ROUTINE_NAMED(fuzzsave_ApplySetting, "fuzzsave_ApplySetting", 3) {}
KWL_ROUTINE_NAMED(fuzzsave_InputGlobal, "fuzzsave_InputGlobal", 0) {
    kwl::Val state = Struct();
    state[on_steam_deck_] = false;
    Return(state);
}

namespace {

// What the boot leaves and the port controller and the text system would
// add, set again before each reader.
void Prepare(kwl::Frame& frame) {
    frame.global[g::_platform] = "PC"_s;
    frame.global[g::settingsLoaded] = 1;
    frame.global[g::saveFile] = 0;
    frame.global[g::isBonus] = 0;
    frame.global[g::steam_enabled] = 0;
    frame.global[g::gog_enabled] = 0;
    frame.global[g::fontParameters][1][1] = 8;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::LoadGame();
    // Made once, after the package's names are resolved, and kept.
    static gametest::ScriptSwap applySetting(menu_ApplySetting, fuzzsave_ApplySetting);
    static gametest::ScriptSwap inputGlobal(input_global_, fuzzsave_InputGlobal);
    ZBObjectBase* self = CurrentRoom != nullptr ? CurrentRoom->activeHead : nullptr;
    {
        kwl::Frame frame("fuzz_save_records", self, self);
        static bool booted = false;
        if (!booted) {
            frame.Call(boot);
            booted = true;
        }
        Prepare(frame);
        fuzz::WriteSaveFile("Settings.config", data, size);
        try {
            frame.Call(settings_Load, 1);
        } catch (ZBKWLException&) {
            // A runtime error is an answer to bad bytes.
        }
        Prepare(frame);
        fuzz::WriteSaveFile("Save1.save", data, size);
        try {
            frame.Call(game_Load, 0, 0);
        } catch (ZBKWLException&) {
        }
        try {
            frame.Call(game_Load, 0, 1);
        } catch (ZBKWLException&) {
        }
    }
    fuzz::FreeRunState();
    return 0;
}
