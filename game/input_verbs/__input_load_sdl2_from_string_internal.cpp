// __input_load_sdl2_from_string_internal: adds the lines of a controller
// database text to the library's database. A line is a GUID, a controller
// name and mapping entries, comma-separated; blank lines and "#" comments are
// skipped. A line is taken when its last platform entry names this program's
// platform (the Windows lines the database is written for, and Linux lines,
// since device GUIDs here are Linux ones) or when it has none. Each taken
// line is filed by GUID (a later line replaces an earlier one) and by its
// vendor-and-product ids, or by the first 20 characters of a GUID without
// ids (there the first line loaded stays first). A line without a controller
// name is reported on the debug console and skipped.
#include "game/names/Names.h"

namespace {

// Platform codes of the database's platform entries.
constexpr int kWindows = 0;
constexpr int kLinux = 6;

}  // namespace

// function __input_load_sdl2_from_string_internal(text)
KWL_ROUTINE(kwl_Script___input_load_sdl2_from_string_internal, 1) {
    Val started = Call(fn::get_timer);
    Call(input_trace_, "Unpacking SDL2 string..."_s);
    Val lines = Call(fn::string_split, arg(0), "\n"_s, true);
    Val definitions = 0;
    Val active = 0;
    Val database = Call(input_global_)[sdl2_database_];
    Val byGuid = database[by_guid];
    Val byVendorProduct = database[by_vendor_product];
    Val byDescription = database[by_description];
    for (Val i = 0; Lt(i, Call(fn::array_length, lines)); i += 1) {
        Val line = Call(fn::string_trim, lines[i]);
        if (Eq(Call(fn::string_length, line), 0)) continue;
        if (Eq(Call(fn::string_char_at, line, 1), "#"_s)) continue;
        definitions += 1;
        Val fields = Call(fn::string_split, line, ","_s, true);
        if (Lt(Call(fn::array_length, fields), 2)) {
            Call(fn::show_debug_message, "Input: SDL2 database line "_s + Call(fn::string, i + 1) + " has no controller name, skipped"_s);
            continue;
        }
        Val guid = fields[0];
        Val ids = Call(input_gamepad_guid_parse_, guid, false, true);
        Val vendorProduct = ids[vendor] + ids[product];
        Val descriptionKey = ids[description];

        // The last platform entry decides.
        Val platform = undefined;
        for (Val f = Call(fn::array_length, fields) - 1; Ge(f, 0); f -= 1) {
            Val field = Call(fn::string_lower, fields[f]);
            if (Eq(field, "platform:windows"_s)) {
                platform = kWindows;
            } else if (Eq(field, "platform:mac"_s) || Eq(field, "platform:macos"_s) || Eq(field, "platform:macosx"_s) ||
                       Eq(field, "platform:mac os"_s) || Eq(field, "platform:mac os x"_s)) {
                platform = 1;
            } else if (Eq(field, "platform:linux"_s)) {
                platform = kLinux;
            } else if (Eq(field, "platform:android"_s)) {
                platform = 4;
            } else if (Eq(field, "platform:ios"_s)) {
                platform = 3;
            }
            if (!IsUndefined(platform)) break;
        }
        if (IsUndefined(platform)) {
            Call(input_trace_, "Warning! Platform not found for "_s, fields);
        } else if (Ne(platform, kWindows) && Ne(platform, kLinux)) {
            continue;
        }
        active += 1;

        if (Ne(descriptionKey, ""_s)) {
            Val list = Call(fn::variable_struct_get, byDescription, descriptionKey);
            if (IsTrue(Call(fn::is_array, list))) {
                Call(fn::array_push, list, fields);
            } else {
                byDescription[Member(descriptionKey)] = Call(fn::array_create, 1, fields);
            }
        } else if (Ne(vendorProduct, ""_s)) {
            Val list = Call(fn::variable_struct_get, byVendorProduct, vendorProduct);
            if (IsTrue(Call(fn::is_array, list))) {
                Call(fn::array_push, list, fields);
            } else {
                byVendorProduct[Member(vendorProduct)] = Call(fn::array_create, 1, fields);
            }
        }
        if (IsTrue(Call(fn::variable_struct_exists, byGuid, guid))) {
            Call(input_trace_, "Warning! Overwriting GUID \""_s, guid, "\" with "_s, fields, " (old="_s,
                 Call(fn::variable_struct_get, byGuid, guid), ")"_s);
        }
        byGuid[Member(guid)] = fields;
    }
    Call(input_trace_, definitions, " controller definitions found, of which "_s, active, " are active for this platform"_s);
    Call(input_trace_, "Loaded in "_s, (Call(fn::get_timer) - started) / 1000, "ms"_s);
    Return(true);
}
