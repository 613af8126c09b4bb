// The demo's sprites as the collision code sees them: one frame each, a box
// mask over the whole sprite, the origin at the top-left corner.
#pragma once

namespace demo {

// Puts the demo's sprites in the collision code's sprite table; run after the
// package is loaded, before the first room starts.
void DefineSpriteMasks();

}  // namespace demo
