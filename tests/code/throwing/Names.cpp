// The throwing test game's names, defined once.
#include "tests/code/throwing/Names.h"

#define KWL_TABLE_DEFINE
#include "runner/code/KwlTable.h"
#include "tests/code/throwing/Names.def"
#include "runner/code/KwlTableEnd.h"
