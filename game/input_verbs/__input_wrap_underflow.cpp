// __input_wrap_underflow: the value modulo 2^32, keeping its sign.
#include "game/names/Names.h"

// function __input_wrap_underflow(value)
KWL_ROUTINE(kwl_Script___input_wrap_underflow, 1) {
    Return(Call(fn::real, arg(0)) % 4294967296.0);
}
