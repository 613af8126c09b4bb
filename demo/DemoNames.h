// Every name of the demo game, declared once (the table is DemoNames.def).
#pragma once

#include "runner/code/Kwl.h"

#define KWL_TABLE_DECLARE
#include "runner/code/KwlTable.h"
#include "demo/DemoNames.def"
#include "runner/code/KwlTableEnd.h"

using namespace kwl;
using namespace names;
using namespace scripts;
