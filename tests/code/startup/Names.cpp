// The start-up test game's names, defined once.
#include "tests/code/startup/Names.h"

#define KWL_TABLE_DEFINE
#include "runner/code/KwlTable.h"
#include "tests/code/startup/Names.def"
#include "runner/code/KwlTableEnd.h"
