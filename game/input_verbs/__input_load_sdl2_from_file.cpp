// __input_load_sdl2_from_file: the controller database file into the
// library's database; a UTF-8 byte-order mark at its start is passed over.
// A file that cannot be read is reported in a message box.
#include "game/names/Names.h"

namespace {

// Buffer value kinds: unsigned 32-bit, and text up to a zero byte.
constexpr int kU32 = 5;
constexpr int kText = 13;
// The UTF-8 byte-order mark, EF BB BF, read little-endian.
constexpr int kByteOrderMark = 0xBFBBEF;

}  // namespace

// function __input_load_sdl2_from_file(path)
KWL_ROUTINE(kwl_Script___input_load_sdl2_from_file, 1) {
    Val path = arg(0);
    Call(input_trace_, "Loading SDL2 database from \""_s, path, "\""_s);
    Val buffer = Call(fn::buffer_load, path);
    if (Lt(buffer, 0)) {
        Call(fn::show_message, "Could not load external SDL2 database \""_s + Call(fn::string, path) + "\""_s);
        Return(false);
        return;
    }
    if (Ge(Call(fn::buffer_get_size, buffer), 4) &&
        (ToInt(Call(fn::buffer_peek, buffer, 0, kU32)) & 0xFFFFFF) == kByteOrderMark) {
        Call(fn::buffer_seek, buffer, 0, 3);
    }
    Val text = Call(fn::buffer_read, buffer, kText);
    Call(fn::buffer_delete, buffer);
    Return(Call(input_load_sdl2_from_string_internal_, text));
}
