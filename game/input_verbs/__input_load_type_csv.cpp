// __input_load_type_csv: the controller type file, rows of vendor-and-product
// id and raw controller type, into the library's raw type dictionary. A row
// with fewer than two cells is reported on the debug console and skipped.
#include "game/names/Names.h"

// function __input_load_type_csv(path)
KWL_ROUTINE(kwl_Script___input_load_type_csv, 1) {
    Val started = self[current_time];
    Val buffer = Call(fn::buffer_load, arg(0));
    if (Lt(buffer, 0)) return;
    Val text = Call(fn::buffer_read, buffer, 11);
    Call(fn::buffer_delete, buffer);
    Val rows = Call(input_csv_to_array_, text, ","_s, "\""_s);
    Val dictionary = Call(input_global_)[raw_type_dictionary_];
    Val count = 0;
    Val i;
    for (i = 0; Lt(i, Call(fn::array_length, rows)); i += 1) {
        if (Lt(Call(fn::array_length, rows[i]), 2)) {
            Call(fn::show_debug_message, "Input: "_s + Call(fn::string, arg(0)) + " row "_s + Call(fn::string, i + 1) + " has too few cells, skipped"_s);
            continue;
        }
        dictionary[Member(rows[i][0])] = rows[i][1];
        count += 1;
    }
    Call(input_trace_, "Added "_s, count, " gamepad types from \""_s, arg(0), "\" in "_s, self[current_time] - started, "ms"_s);
}
