// The example game's names, defined once.
#include "tests/code/example/Names.h"

#define KWL_TABLE_DEFINE
#include "runner/code/KwlTable.h"
#include "tests/code/example/Names.def"
#include "runner/code/KwlTableEnd.h"
