// __input_snap_to_json: the input library's own JSON writer. A parser made
// for one value writes it into a growing buffer, pretty-printed (four spaces
// per level, " : " between key and value) or compact, with each struct's
// keys sorted when asked. Struct members holding methods are left out;
// keys are written as they are, strings with their escapes.
#include "game/names/Names.h"

// Buffer value kinds and seek bases of the buffer built-ins.
constexpr int kBufferGrow = 1;
// Reading this kind stops at the first null byte, which ends the finished text when it is taken
// back out of the buffer.
constexpr int kBufferString = 11;
// Writing this kind adds no terminating null, so successive pieces join into one text. Pieces
// written as kBufferString would each end in a null, and the final read would stop after the
// first.
constexpr int kBufferText = 13;
constexpr int kSeekRelative = 1;

// function __input_snap_to_json(value, pretty = false, alphabetise = false)
KWL_ROUTINE(kwl_Script___input_snap_to_json, 3) {
    // The constructor does the whole conversion, so the result can be read as soon as New returns.
    Val parser = New(input_snap_to_json_parser_, arg(0), arg(1, false), arg(2, false));
    Return(parser[result]);
}

// parse_struct(struct)
KWL_METHOD(input_snap_parse_struct, "parse_struct", 1, "__input_snap_to_json_parser", 1) {
    // Keep the struct and its keys in locals: nested values re-enter this method through
    // write_value and overwrite the shared member value. The buffer and the indent are shared on
    // purpose, so nested output continues at the right place and depth.
    Val target = arg(0);
    Val keys = Call(fn::variable_struct_get_names, target);
    Val count = Call(fn::array_length, keys);
    Val i;
    Val written = false;
    if (IsTrue(self[alphabetise])) {
        // The sort goes through a temporary list, ascending, and is copied back over the same keys
        // array, so both loops below need no second path.
        Val list = Call(fn::ds_list_create);
        for (i = 0; Lt(i, count); i += 1) Call(fn::ds_list_add, list, keys[i]);
        Call(fn::ds_list_sort, list, true);
        for (i = 0; Lt(i, count); i += 1) keys[i] = Call(fn::ds_list_find_value, list, i);
        // Lists are not garbage collected, so this one has to be destroyed by hand.
        Call(fn::ds_list_destroy, list);
    }
    if (IsTrue(self[pretty])) {
        // The count includes members holding methods, so a struct made up only of methods does not
        // take this shortcut and gets its braces on two lines.
        if (Eq(count, 0)) {
            BufferWrite(self[buffer], kBufferText, "{}"_s);
            return;
        }
        BufferWrite(self[buffer], kBufferText, "{\n"_s);
        self[indent] += "    "_s;
        for (i = 0; Lt(i, count); i += 1) {
            self[value] = Call(fn::variable_struct_get, target, keys[i]);
            // Skipping must happen before the key is written, or a key without a value would stay
            // in the text.
            if (IsTrue(Call(fn::is_method, self[value]))) continue;
            BufferWrite(self[buffer], kBufferText, self[indent] + "\""_s + Call(fn::string, keys[i]) + "\" : "_s);
            Of(self).Call(write_value);
            BufferWrite(self[buffer], kBufferText, ",\n"_s);
            written = true;
        }
        // Drop the four spaces added above, so the closing brace lines up with the line that
        // opened the struct: eight spaces inside become four.
        self[indent] = Call(fn::string_copy, self[indent], 1, Call(fn::string_length, self[indent]) - 4);
        // Step back over the last comma and newline, two bytes. The closing write is at least a
        // newline and a brace, so it covers both even at the outermost level, where the indent is
        // empty. With nothing written, the step would eat into the opening brace's line.
        if (IsTrue(written)) Call(fn::buffer_seek, self[buffer], kSeekRelative, -2);
        BufferWrite(self[buffer], kBufferText, "\n"_s + self[indent] + "}"_s);
    } else {
        BufferWrite(self[buffer], kBufferText, "{"_s);
        for (i = 0; Lt(i, count); i += 1) {
            self[value] = Call(fn::variable_struct_get, target, keys[i]);
            if (IsTrue(Call(fn::is_method, self[value]))) continue;
            BufferWrite(self[buffer], kBufferText, "\""_s + Call(fn::string, keys[i]) + "\":"_s);
            Of(self).Call(write_value);
            BufferWrite(self[buffer], kBufferText, ","_s);
            written = true;
        }
        // The closing brace takes the place of the last comma: {"a":1, becomes {"a":1}. If every
        // member was skipped there is no comma, and stepping back would overwrite the opening
        // brace.
        if (IsTrue(written)) Call(fn::buffer_seek, self[buffer], kSeekRelative, -1);
        BufferWrite(self[buffer], kBufferText, "}"_s);
    }
}

// parse_array(array)
KWL_METHOD(input_snap_parse_array, "parse_array", 2, "__input_snap_to_json_parser", 1) {
    // Works like parse_struct, with the same shared buffer, indent and member value, but every
    // element is written, so no flag is needed to know whether a comma was.
    Val target = arg(0);
    Val count = Call(fn::array_length, target);
    Val i;
    if (IsTrue(self[pretty])) {
        if (Eq(count, 0)) {
            BufferWrite(self[buffer], kBufferText, "[]"_s);
            return;
        }
        BufferWrite(self[buffer], kBufferText, "[\n"_s);
        self[indent] += "    "_s;
        for (i = 0; Lt(i, count); i += 1) {
            self[value] = target[i];
            BufferWrite(self[buffer], kBufferText, self[indent]);
            Of(self).Call(write_value);
            BufferWrite(self[buffer], kBufferText, ",\n"_s);
        }
        self[indent] = Call(fn::string_copy, self[indent], 1, Call(fn::string_length, self[indent]) - 4);
        // Needs no guard: the empty array has returned already, so a comma and newline are always
        // there to step over.
        Call(fn::buffer_seek, self[buffer], kSeekRelative, -2);
        BufferWrite(self[buffer], kBufferText, "\n"_s + self[indent] + "]"_s);
    } else {
        BufferWrite(self[buffer], kBufferText, "["_s);
        for (i = 0; Lt(i, count); i += 1) {
            self[value] = target[i];
            Of(self).Call(write_value);
            BufferWrite(self[buffer], kBufferText, ","_s);
        }
        // An empty array has no comma to replace; stepping back would overwrite the opening
        // bracket.
        if (Gt(count, 0)) Call(fn::buffer_seek, self[buffer], kSeekRelative, -1);
        BufferWrite(self[buffer], kBufferText, "]"_s);
    }
}

// write_value(): writes the member value.
KWL_METHOD(input_snap_write_value, "write_value", 3, "__input_snap_to_json_parser", 0) {
    // Take a copy of the reference first, since parsing a nested struct or array reassigns the
    // member.
    Val v = self[value];
    Val text;
    // Methods first: the runtime counts a method as a struct too.
    if (IsTrue(Call(fn::is_method, v))) {
        // Reached for array elements, where leaving the method out would shift the later
        // positions; parse_struct skips its own methods before calling here.
        BufferWrite(self[buffer], kBufferText, "null"_s);
    } else if (IsTrue(Call(fn::is_struct, v))) {
        Of(self).Call(parse_struct, v);
    } else if (IsTrue(Call(fn::is_array, v))) {
        Of(self).Call(parse_array, v);
    } else if (IsTrue(Call(fn::is_string, v))) {
        // Backslashes must be doubled before the other escapes are added. Done later, this step
        // would also double the backslash of a fresh \n and turn a line break into a literal
        // backslash and n.
        text = Call(fn::string_replace_all, v, "\\"_s, "\\\\"_s);
        text = Call(fn::string_replace_all, text, "\n"_s, "\\n"_s);
        text = Call(fn::string_replace_all, text, "\r"_s, "\\r"_s);
        text = Call(fn::string_replace_all, text, "\t"_s, "\\t"_s);
        text = Call(fn::string_replace_all, text, "\""_s, "\\\""_s);
        BufferWrite(self[buffer], kBufferText, "\""_s + text + "\""_s);
    } else if (IsTrue(Call(fn::is_undefined, v))) {
        BufferWrite(self[buffer], kBufferText, "null"_s);
    } else if (IsTrue(Call(fn::is_bool, v))) {
        BufferWrite(self[buffer], kBufferText, IsTrue(v) ? "true"_s : "false"_s);
    } else if (IsTrue(Call(fn::is_real, v))) {
        // Ten decimals, then the trailing zeros and a bare point dropped.
        text = Call(fn::string_format, v, 0, 10);
        // For 2.5 the text is 2.5000000000, so n is 12, k stops at 3 and nine characters go,
        // leaving 2.5. For 100 the walk stops at the point, which is dropped too, so the zeros of
        // the whole part survive.
        Val n = Call(fn::string_length, text);
        Val k = n;
        while (Gt(k, 0) && Eq(Call(fn::string_char_at, text, k), "0"_s)) k -= 1;
        if (Eq(Call(fn::string_char_at, text, k), "."_s)) k -= 1;
        text = Call(fn::string_delete, text, k + 1, n - k);
        BufferWrite(self[buffer], kBufferText, text);
    } else {
        BufferWrite(self[buffer], kBufferText, Call(fn::string, v));
    }
}

// function __input_snap_to_json_parser(root, pretty, alphabetise) constructor
KWL_CONSTRUCTOR(kwl_Script___input_snap_to_json_parser, 3) {
    // The methods must be in place before the root is parsed further down, because that happens
    // inside this constructor.
    if (StaticsFirst()) {
        Static(parse_struct) = Unbound(input_snap_parse_struct);
        Static(parse_array) = Unbound(input_snap_parse_array);
        Static(write_value) = Unbound(input_snap_write_value);
    }
    self[root] = arg(0);
    self[pretty] = arg(1);
    self[alphabetise] = arg(2);
    self[result] = ""_s;
    // Starts at 1024 bytes and grows as needed. The alignment of 1 keeps pieces free of padding,
    // which the steps back by one or two bytes rely on.
    self[buffer] = Call(fn::buffer_create, 1024, kBufferGrow, 1);
    self[indent] = ""_s;
    if (IsTrue(Call(fn::is_struct, self[root]))) {
        Of(self).Call(parse_struct, self[root]);
    } else if (IsTrue(Call(fn::is_array, self[root]))) {
        Of(self).Call(parse_array, self[root]);
    } else {
        // The false makes the error non-fatal, so the code carries on, reads back the unwritten
        // buffer and still deletes it.
        Call(fn::show_error, "Value not struct or array. Returning empty string\n "_s, false);
    }
    // Writing left the position at the end of the text; the read has to begin at the start.
    Call(fn::buffer_seek, self[buffer], 0, 0);
    self[result] = Call(fn::buffer_read, self[buffer], kBufferString);
    // Buffers are not garbage collected, so it is freed here, once the text has been taken out.
    Call(fn::buffer_delete, self[buffer]);
}
