// Every name of the throwing test's game, declared once (Names.def).
#pragma once

#include "runner/code/Kwl.h"

#define KWL_TABLE_DECLARE
#include "runner/code/KwlTable.h"
#include "tests/code/throwing/Names.def"
#include "runner/code/KwlTableEnd.h"

using namespace kwl;
using namespace names;
using namespace scripts;
