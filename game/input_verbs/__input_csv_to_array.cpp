// __input_csv_to_array: the text of a comma-separated file as rows of cells.
// Rows are the non-empty pieces between line feeds, cells the non-empty
// pieces between delimiters: empty lines give no row and empty cells no
// cell. Cells are kept as text, never unquoted, converted or trimmed.
#include "game/names/Names.h"

// function __input_csv_to_array(text, delimiter = ",")
KWL_ROUTINE(kwl_Script___input_csv_to_array, 2) {
    Val delimiter = arg(1, ","_s);
    Val rows = Call(fn::string_split, arg(0), "\n"_s, true);
    Val output = Call(fn::array_create, 0);
    Val i;
    for (i = 0; Lt(i, Call(fn::array_length, rows)); i += 1) {
        Call(fn::array_push, output, Call(fn::string_split, rows[i], delimiter, true));
    }
    Return(output);
}
