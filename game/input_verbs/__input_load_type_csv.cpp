// __input_load_type_csv: the controller type file into the library's raw
// type dictionary. Each row is a raw controller type followed by the
// vendor-and-product keys of that type; a later row's type for a key wins.
// Cells are taken as written (no trimming, no quoting). A row without keys
// (a lone raw type, or a line of nothing but commas) adds nothing and is
// skipped without a message.
#include "game/names/Names.h"

namespace {

constexpr int kText = 13;  // buffer value kind: text up to a zero byte

}  // namespace

// function __input_load_type_csv(path)
KWL_ROUTINE(kwl_Script___input_load_type_csv, 1) {
    Val started = Call(fn::get_timer);
    Val path = arg(0);
    Call(input_trace_, "Loading controller type CSV from \""_s, path, "\""_s);
    Val buffer = Call(fn::buffer_load, path);
    if (Lt(buffer, 0)) {
        Return(true);
        return;
    }
    Val text = Call(fn::buffer_read, buffer, kText);
    Call(fn::buffer_delete, buffer);
    Val rows = Call(input_csv_to_array_, text, ","_s, "\""_s);
    Val dictionary = Call(input_global_)[raw_type_dictionary_];
    Val count = 0;
    for (Val i = 0; Lt(i, Call(fn::array_length, rows)); i += 1) {
        Val row = rows[i];
        if (Lt(Call(fn::array_length, row), 2)) continue;
        Val rawType = row[0];
        for (Val c = 1; Lt(c, Call(fn::array_length, row)); c += 1) {
            dictionary[Member(row[c])] = rawType;
            count += 1;
        }
    }
    Call(input_trace_, count, " controller type definitions found"_s);
    Call(input_trace_, "Loaded in "_s, (Call(fn::get_timer) - started) / 1000, "ms"_s);
    Return(true);
}
