// The drawing area's built-ins: colours and surfaces (the "Graphic.." group).
#pragma once

void Sprite_RegisterBuiltins();
