// The input library's controller database: the bytes as "sdl2.txt", read by
// the library's file loader (a byte-order mark passed over, lines without a
// controller name reported and skipped), and as the environment's text
// through the string loader; then every line the database took is mapped
// onto a gamepad record as its definition, entry by entry. The game's
// package is loaded once, so the library is initialised as in the game.
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "game/package/GamePackage.h"
#include "runner/run/Startup.h"
#include "tests/fuzz/FuzzSupport.h"
#include "game/names/Names.h"
#include "tests/support/InProcessRunner.h"

namespace {

void LoadGame() {
    static std::vector<uint8_t> package;  // stays loaded for the process
    if (!package.empty()) return;
    fuzz::Init();
    package = game::BuildPackage();
    if (!Runner_LoadPackage(package.data(), package.size())) {
        fprintf(stderr, "fuzz: the game's package does not load\n");
        abort();
    }
    Runner_StartGame();
    // The game goes before the process ends, so what it holds is not taken
    // for a leak.
    atexit([] { Runner_Reset(); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LoadGame();
    fuzz::WriteSaveFile("sdl2.txt", data, size);
    {
        kwl::Frame frame("fuzz_input_sdl2", nullptr, nullptr);
        try {
            kwl::Val state = frame.Call(input_global_);
            kwl::Val database = frame.Struct();
            database[by_guid] = frame.Struct();
            database[by_vendor_product] = frame.Struct();
            database[by_description] = frame.Struct();
            state[sdl2_database_] = database;
            frame.Call(input_load_sdl2_from_file_, "sdl2.txt"_s);
            RValue text = fuzz::String(fuzz::Text(data, size));
            kwl::Val bytes(&text);
            Value_Free(&text);
            frame.Call(input_load_sdl2_from_string_, bytes);

            // A record of an empty slot, given each line in turn.
            kwl::Val record = frame.New(input_class_gamepad_, 11);
            record[names::xinput] = false;
            kwl::Val guids = frame.Call(fn::variable_struct_get_names, database[by_guid]);
            for (kwl::Val i = 0; Lt(i, frame.Call(fn::array_length, guids)); i += 1) {
                record[sdl2_definition] = frame.Call(fn::variable_struct_get, database[by_guid], guids[i]);
                record[mapping_kw_to_raw] = frame.Struct();
                record[mapping_array] = frame.Call(fn::array_create, 0);
                for (auto r : frame.With(record)) frame.Call(input_gamepad_set_mapping_);
            }
        } catch (ZBKWLException&) {
            // A runtime error is an answer to bad bytes.
        }
    }
    fuzz::FreeRunState();
    return 0;
}
