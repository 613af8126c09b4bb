// __input_load_blacklist_csv: the controller blocklist file into the
// library's blocklist dictionary, by operating system and list kind (both
// lower-cased). "description contains" lists keep their substrings in file
// order; every other kind is a set of the values given. Values are taken as
// written. A row without a list kind is reported on the debug console and
// skipped.
#include "game/names/Names.h"

namespace {

constexpr int kText = 13;  // buffer value kind: text up to a zero byte

}  // namespace

// function __input_load_blacklist_csv(path)
KWL_ROUTINE(kwl_Script___input_load_blacklist_csv, 1) {
    Val started = Call(fn::get_timer);
    Val path = arg(0);
    Call(input_trace_, "Loading controller blacklist CSV from \""_s, path, "\""_s);
    Val buffer = Call(fn::buffer_load, path);
    if (Lt(buffer, 0)) {
        Return(true);
        return;
    }
    Val text = Call(fn::buffer_read, buffer, kText);
    Call(fn::buffer_delete, buffer);
    Val rows = Call(input_csv_to_array_, text, ","_s);
    Val dictionary = Call(input_global_)[blacklist_dictionary_];
    Val count = 0;
    for (Val i = 0; Lt(i, Call(fn::array_length, rows)); i += 1) {
        Val row = rows[i];
        if (Lt(Call(fn::array_length, row), 2)) {
            Call(fn::show_debug_message, "Input: "_s + Call(fn::string, path) + " row "_s + Call(fn::string, i + 1) + " has too few cells, skipped"_s);
            continue;
        }
        Val os = Call(fn::string_lower, row[0]);
        Val kind = Call(fn::string_lower, row[1]);
        Val lists = Call(fn::variable_struct_get, dictionary, os);
        if (Not(Call(fn::is_struct, lists))) {
            lists = Struct();
            dictionary[Member(os)] = lists;
        }
        Val list = Call(fn::variable_struct_get, lists, kind);
        if (Eq(kind, "description contains"_s)) {
            if (Not(Call(fn::is_array, list))) {
                list = Call(fn::array_create, 0);
                lists[Member(kind)] = list;
            }
            for (Val c = 2; Lt(c, Call(fn::array_length, row)); c += 1) {
                Call(fn::array_push, list, row[c]);
                count += 1;
            }
        } else {
            if (Not(Call(fn::is_struct, list))) {
                list = Struct();
                lists[Member(kind)] = list;
            }
            for (Val c = 2; Lt(c, Call(fn::array_length, row)); c += 1) {
                list[Member(row[c])] = true;
                count += 1;
            }
        }
    }
    Call(input_trace_, count, " controller blacklist definitions found"_s);
    Call(input_trace_, "Loaded in "_s, (Call(fn::get_timer) - started) / 1000, "ms"_s);
    Return(true);
}
