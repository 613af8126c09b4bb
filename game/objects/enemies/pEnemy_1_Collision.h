// The enemy controller, one of the behaviour methods the enemy parent binds to
// every enemy in its Create; it has a file of its own.
#pragma once

#include "runner/code/Kwl.h"

RValue* enemy_Controller(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);
