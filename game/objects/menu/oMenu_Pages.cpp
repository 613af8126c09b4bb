// The animation steps the jukebox, scoreboard and action figures pages share.
#include "game/objects/menu/oMenu.h"

using kwl::Val;

// The sign flips on each call while the size shrinks, so 3 by 0.5 runs -2.5, 2, -1.5, 1, -0.5, 0.
// The start must be a multiple of by to land on zero.
void MenuPage_Decay(kwl::Frame& f, const kwl::Var& jiggle, double by) {
    Val j = f.self[jiggle];
    if (Ne(j, 0)) f.self[jiggle] = -(j - Sign(j) * by);
}

void MenuPage_Wrap(kwl::Frame& f, const kwl::Var& offset, const kwl::Var& distance) {
    Val o = f.self[offset];
    // Takes off one distance at most, so a step must stay shorter than that.
    if (Gt(Abs(o), f.self[distance])) f.self[offset] = o - Sign(o) * f.self[distance];
}

bool MenuPage_Unsquish(kwl::Frame& f, const kwl::Var& countdown, const kwl::Var& squishX, const kwl::Var& squishY,
                       double stepX, double stepY) {
    auto& self = f.self;
    if (Ne(self[countdown], 0)) {
        self[countdown] -= 1;
        return false;
    }
    if (Lt(self[squishX], 1)) self[squishX] += stepX;
    if (Gt(self[squishY], 1)) {
        // Steps of 0.075 pass 1 at 1.05; the following call sets it back.
        self[squishY] = 1;
    } else if (Lt(self[squishY], 1)) {
        self[squishY] += stepY;
    }
    return true;
}
