// Every name of the game, declared once (the table is Names.def); a game file
// includes this and nothing else of the layer. Variables and scripts are used
// by their plain names, globals as g::name, built-ins as fn::name.
#pragma once

#include "runner/code/Kwl.h"

#define KWL_TABLE_DECLARE
#include "runner/code/KwlTable.h"
#include "game/names/Names.def"
#include "runner/code/KwlTableEnd.h"

using namespace kwl;
using namespace names;
using namespace scripts;
