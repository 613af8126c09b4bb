// Built-ins that parse or walk a text: the first byte picks one, the rest is
// the text.
#include "tests/fuzz/FuzzSupport.h"

namespace {

// Order matters: the entry point picks arguments by position, so 0 to 12 get the text alone and 13
// to 18 get extras. Inserting a name shifts the bounds tested there.
const char* const kOneText[] = {
    "real", "int64", "bool", "is_numeric", "string_digits", "string_letters", "string_lettersdigits",
    "string_upper", "string_lower", "string_length", "string_byte_length", "string_trim", "string_hash_to_newline",
    "string_split", "string_ord_at", "string_char_at", "string_byte_at", "string_format", "string_repeat",
};
constexpr unsigned kCount = sizeof kOneText / sizeof kOneText[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    const unsigned pick = fuzz::TakeSelector(&data, &size, kCount);
    const std::string text = fuzz::Text(data, size);
    const char* name = kOneText[pick];
    // Runs from -1 to 5; converting before subtracting keeps a remainder of 0 at -1 instead of
    // wrapping the unsigned size.
    const double second = double(size % 7) - 1;
    if (pick < 13) {
        fuzz::Call(name, {fuzz::String(text)});
    } else if (pick == 13) {
        // The delimiter is the text's own first 0 to 2 bytes, so a non-empty one always occurs in
        // it.
        fuzz::Call(name, {fuzz::String(text), fuzz::String(text.substr(0, size % 3))});
    } else if (pick < 17) {
        fuzz::Call(name, {fuzz::String(text), fuzz::Real(second)});
    } else if (pick == 17) {
        fuzz::Call(name, {fuzz::Real(1234.5678), fuzz::Real(second), fuzz::Real(double(size % 5))});
    } else {
        // At most 3 repeats, which bounds the result's length.
        fuzz::Call(name, {fuzz::String(text), fuzz::Real(double(size % 4))});
    }
    fuzz::FreeRunState();
    return 0;
}
