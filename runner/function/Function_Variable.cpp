#include "runner/function/Function_Variable.h"

void Variable_RegisterBuiltins() {}
