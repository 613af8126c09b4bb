// The input library's saved players: the bytes as the JSON text of a player
// document, imported into player 0 (profiles of bindings, thresholds and the
// player's settings) and checked by the verify routine, as the document of
// one profile, as the saved form of one binding, and as a snapshot of the
// whole library (accessibility, mouse and every player). The game's
// package is loaded once, so the library is initialised as in the game.
#include <string>
#include <vector>

#include "tests/fuzz/FuzzGame.h"
#include "game/names/Names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::LoadGame();
    {
        kwl::Frame frame("fuzz_input_profile", nullptr, nullptr);
        RValue text;
        Value_InitString(&text, fuzz::Text(data, size).c_str());
        kwl::Val bytes(&text);
        Value_Free(&text);
        try {
            kwl::Val player = frame.Call(input_global_)[players_][0];
            frame.Of(player).Call(import_, bytes);
        } catch (ZBKWLException&) {
            // A runtime error is an answer to bad bytes.
        }
        try {
            frame.Call(input_player_verify, bytes, 1);
        } catch (ZBKWLException&) {
        }
        try {
            frame.Call(input_profile_import, bytes, "fuzz"_s, 1);
        } catch (ZBKWLException&) {
        }
        try {
            kwl::Val binding = frame.Call(input_binding_empty);
            frame.Of(binding).Call(import_, frame.Call(fn::json_parse, bytes));
        } catch (ZBKWLException&) {
        }
        try {
            frame.Call(input_system_import, bytes);
        } catch (ZBKWLException&) {
        }
    }
    fuzz::FreeRunState();
    return 0;
}
