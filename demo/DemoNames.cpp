// The demo game's names, defined once.
#include "demo/DemoNames.h"

#define KWL_TABLE_DEFINE
#include "runner/code/KwlTable.h"
#include "demo/DemoNames.def"
#include "runner/code/KwlTableEnd.h"
