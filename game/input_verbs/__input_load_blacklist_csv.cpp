// __input_load_blacklist_csv: the controller blocklist, rows of platform,
// test ("vid+pid", "description contains", ...) and value, into the
// library's blocklist dictionary by platform and test. A row with fewer than
// three cells is reported on the debug console and skipped.
#include "game/names/Names.h"

// function __input_load_blacklist_csv(path)
KWL_ROUTINE(kwl_Script___input_load_blacklist_csv, 1) {
    Val started = self[current_time];
    Val buffer = Call(fn::buffer_load, arg(0));
    if (Lt(buffer, 0)) return;
    Val text = Call(fn::buffer_read, buffer, 11);
    Call(fn::buffer_delete, buffer);
    Val rows = Call(input_csv_to_array_, text, ","_s, "\""_s);
    Val dictionary = Call(input_global_)[blacklist_dictionary_];
    Val row;
    Val count = 0;
    Val i;
    for (i = 0; Lt(i, Call(fn::array_length, rows)); i += 1) {
        row = rows[i];
        if (Lt(Call(fn::array_length, row), 3)) {
            Call(fn::show_debug_message, "Input: "_s + Call(fn::string, arg(0)) + " row "_s + Call(fn::string, i + 1) + " has too few cells, skipped"_s);
            continue;
        }
        if (Not(Call(fn::variable_struct_exists, dictionary, row[0]))) dictionary[Member(row[0])] = Struct();
        if (Not(Call(fn::variable_struct_exists, dictionary[Member(row[0])], row[1]))) dictionary[Member(row[0])][Member(row[1])] = Struct();
        dictionary[Member(row[0])][Member(row[1])][Member(row[2])] = true;
        count += 1;
    }
    Call(input_trace_, "Added "_s, count, " gamepads to the blocklist from \""_s, arg(0), "\" in "_s, self[current_time] - started, "ms"_s);
}
