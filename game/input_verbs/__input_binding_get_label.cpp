// __input_binding_get_label: the display label of an input. Least form:
// the labels of the gamepad's face buttons, which the icon tables need;
// the other inputs come with the bindings library.
#include "game/names/Names.h"

// function __input_binding_get_label(type, value, axis_negative)
KWL_ROUTINE(kwl_Script___input_binding_get_label, 3) {
    Val kind = arg(0);
    Val code = arg(1);
    if (Eq(kind, "gamepad button"_s) || Eq(kind, "gamepad axis"_s)) {
        if (Eq(code, 32769)) {
            Return("gamepad face south"_s);
        } else if (Eq(code, 32770)) {
            Return("gamepad face east"_s);
        } else if (Eq(code, 32771)) {
            Return("gamepad face west"_s);
        } else if (Eq(code, 32772)) {
            Return("gamepad face north"_s);
        } else {
            Return("gamepad input unknown"_s);
        }
    } else {
        Return("binding unknown"_s);
    }
}
