// The icon category registered under a name in the library's icon registry;
// a new, empty one is made and registered when the name holds none.
#pragma once

#include "game/names/Names.h"

inline Val InputIconCategory(kwl::Frame& f, const Val& name) {
    Val icons = f.Call(input_global_)[icons_];
    Val category = f.Call(fn::variable_struct_get, icons, name);
    if (Not(f.Call(fn::is_struct, category))) {
        category = f.New(input_class_icon_category_, name);
        f.StructSet(icons, f.Call(fn::string, name), category);
    }
    return category;
}
