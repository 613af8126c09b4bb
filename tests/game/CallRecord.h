// A call a recorder heard, written as name(arguments): "u" for an undefined
// argument, "s" for a string, a number as printed by %g (asset references
// as their index).
#pragma once

#include <stdio.h>

#include <string>

#include "game/names/Names.h"

namespace gametest {

inline std::string DescribeCall(const char* name, kwl::Frame& f) {
    std::string call = std::string(name) + "(";
    for (int i = 0; i < f.argc(); ++i) {
        if (i > 0) call += ",";
        Val a = f.arg(i);
        if (IsUndefined(a)) {
            call += "u";
        } else if (IsString(a)) {
            call += "s";
        } else {
            double number = IsNumber(a) ? ToReal(a) : ToReal(f.Call(fn::real, a));
            char text[32];
            snprintf(text, sizeof text, "%g", number);
            call += text;
        }
    }
    return call + ")";
}

}  // namespace gametest
