// Every name of the example game, declared once (the table is Names.def).
#pragma once

#include "runner/code/Kwl.h"

#define KWL_TABLE_DECLARE
#include "runner/code/KwlTable.h"
#include "tests/code/example/Names.def"
#include "runner/code/KwlTableEnd.h"

using namespace kwl;
using namespace names;
using namespace scripts;

// Object indexes of the example's package (a game takes them from its asset
// table).
constexpr int32_t oPlayer = 0;
constexpr int32_t pEnemy = 1;
constexpr int32_t oBat = 2;  // a child of pEnemy
constexpr int32_t oShot = 3;
