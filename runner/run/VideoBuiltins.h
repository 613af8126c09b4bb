// The video built-ins: they drive the video player and keep the surface and
// the pixel buffer that video_draw hands out.
#pragma once

void Video_RegisterBuiltins();
// Lets the player, the video surface and the buffer go (game end, restart).
void Video_Reset();
