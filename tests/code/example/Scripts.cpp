// The example game's scripts.
#include "tests/code/example/Names.h"

// function player_Damage(target, amount = 1)
KWL_ROUTINE(kwl_Script_player_Damage, 2) {
    Val target = arg(0);
    Val amount = arg(1, 1);
    Of(target)[hp] -= amount;
    Return(Of(target)[hp]);
}

// function args_Seen(a, b, c): a call with fewer arguments sees undefined.
KWL_ROUTINE(kwl_Script_args_Seen, 3) {
    if (IsUndefined(arg(1)) && IsUndefined(arg(2))) Return(argc());
}

// Three scripts deep: level_Check throws its own value for a level that is
// no string, and otherwise fails with a runtime error (a string called as a
// method).
KWL_ROUTINE(kwl_Script_level_Load, 1) {
    Return(Call(level_Parse, arg(0)));
}

KWL_ROUTINE(kwl_Script_level_Parse, 1) {
    Return(Call(level_Check, arg(0)));
}

KWL_ROUTINE(kwl_Script_level_Check, 1) {
    if (Not(IsString(arg(0)))) Throw("not a level"_s);
    Return(CallMethod(arg(0)));
}

// function Hitbox(width, height = 16) constructor {
//     static made = 0;
//     static area = function() { return width * height; }
//     static grow = function(by) { width += by; height += by; }
//     made += 1;
//     self.width = width;
//     self.height = height;
// }
KWL_METHOD(Hitbox_area, "area", 1, "Hitbox", 0) {
    Return(self[width] * self[height]);
}

KWL_METHOD(Hitbox_grow, "grow", 2, "Hitbox", 1) {
    self[width] += arg(0);
    self[height] += arg(0);
}

KWL_CONSTRUCTOR(kwl_Script_Hitbox, 2) {
    if (StaticsFirst()) {
        Static(made) = 0;
        Static(area) = Unbound(Hitbox_area);
        Static(grow) = Unbound(Hitbox_grow);
    }
    Static(made) += 1;
    self[width] = arg(0);
    self[height] = arg(1, 16);
}
