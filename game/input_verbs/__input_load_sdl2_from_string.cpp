// __input_load_sdl2_from_string: SDL mapping lines (GUID, description, then
// name:control pairs) into the library's controller database, by GUID and
// by description. Empty lines and comments are skipped; a line without a
// description is malformed and raises the library's error.
#include "game/names/Names.h"

// function __input_load_sdl2_from_string(text)
KWL_ROUTINE(kwl_Script___input_load_sdl2_from_string, 1) {
    Val database = Call(input_global_)[sdl2_database_];
    Val lines = Call(fn::string_split, Call(fn::string_replace_all, arg(0), "\r"_s, ""_s), "\n"_s, true);
    Val cells;
    Val i;
    for (i = 0; Lt(i, Call(fn::array_length, lines)); i += 1) {
        if (Eq(Call(fn::string_char_at, lines[i], 1), "#"_s)) continue;
        cells = Call(fn::string_split, lines[i], ","_s, true);
        if (Lt(Call(fn::array_length, cells), 2)) {
            Call(input_error_, "SDL2 mapping line "_s, i + 1, " is malformed (\""_s, lines[i], "\")"_s);
            return;
        }
        database[by_guid][Member(cells[0])] = cells;
        database[by_description][Member(cells[1])] = cells;
    }
}
