// The input library's controller files: the bytes as "controllertypes.csv"
// and "controllerblacklist.csv", read by the library's loaders through its
// CSV reader (rows of too few cells are skipped), and handed to
// the CSV reader as text with another delimiter. The game's package is
// loaded once, so the library is initialised as in the game.
#include <string>
#include <vector>

#include "tests/fuzz/FuzzGame.h"
#include "game/names/Names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::LoadGame();
    fuzz::WriteSaveFile("controllertypes.csv", data, size);
    fuzz::WriteSaveFile("controllerblacklist.csv", data, size);
    {
        kwl::Frame frame("fuzz_input_csv", nullptr, nullptr);
        try {
            kwl::Val state = frame.Call(input_global_);
            state[raw_type_dictionary_] = frame.Struct();
            state[blacklist_dictionary_] = frame.Struct();
            frame.Call(input_load_type_csv_, "controllertypes.csv"_s);
            frame.Call(input_load_blacklist_csv_, "controllerblacklist.csv"_s);
            RValue text;
            Value_InitString(&text, fuzz::Text(data, size).c_str());
            kwl::Val bytes(&text);
            Value_Free(&text);
            frame.Call(input_csv_to_array_, bytes, ";"_s);
        } catch (ZBKWLException&) {
            // A runtime error is an answer to bad bytes.
        }
    }
    fuzz::FreeRunState();
    return 0;
}
