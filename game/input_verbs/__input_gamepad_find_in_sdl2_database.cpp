// __input_gamepad_find_in_sdl2_database: the database line of a desktop,
// non-XInput gamepad: by its GUID, else the first line filed under the first
// 20 characters of its GUID, else the first under its vendor and product
// ids. A line found gives the gamepad its controller name as description.
// Runs with the record as self.
#include "game/names/Names.h"

// function __input_gamepad_find_in_sdl2_database()
KWL_ROUTINE(kwl_Script___input_gamepad_find_in_sdl2_database, 0) {
    Val state = Call(input_global_);
    if (Not(state[on_desktop_]) || IsTrue(self[names::xinput])) return;
    Val database = state[sdl2_database_];
    if (IsTrue(Call(fn::variable_struct_exists, database[by_guid], self[guid]))) {
        self[sdl2_definition] = Call(fn::variable_struct_get, database[by_guid], self[guid]);
        self[description] = self[sdl2_definition][1];
        return;
    }
    Val candidate = undefined;
    Val list = Call(fn::variable_struct_get, database[by_description], Call(fn::string_copy, self[guid], 1, 20));
    if (IsTrue(Call(fn::is_array, list))) {
        if (Gt(Call(fn::array_length, list), 0)) candidate = list[0];
    } else {
        list = Call(fn::variable_struct_get, database[by_vendor_product], self[vendor] + self[product]);
        if (IsTrue(Call(fn::is_array, list)) && Gt(Call(fn::array_length, list), 0)) candidate = list[0];
    }
    if (IsTrue(Call(fn::is_array, candidate))) {
        self[sdl2_definition] = candidate;
        self[description] = candidate[1];
    } else {
        Call(input_trace_, "Warning! No SDL definition found for "_s, self[guid], " (vendor="_s, self[vendor],
             ", product="_s, self[product], ")"_s);
        self[sdl2_definition] = undefined;
    }
}
