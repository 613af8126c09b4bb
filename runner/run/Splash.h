// The splash screen: the game's "splash.png" (in the game's folder) drawn
// letterboxed over black for the first frames of the start-up.
#pragma once

#include <stdint.h>

namespace os {
struct Window;
}

// Milliseconds each splash frame after the first stays on screen (500: with
// five frames the splash shows for about two seconds).
extern int32_t g_SplashFrameDelayMs;

// Margins, as fractions of the back buffer, that fit a w x h image into a
// W x H back buffer with its aspect kept: *sides on the left and right, *top
// on the top and bottom; both 0 for equal aspects or a zero height.
void Splash_Margins(float W, float H, float w, float h, float* sides, float* top);

// frame >= 0: draws the splash into the current frame (loading "splash.png"
// and making its texture on first use); nothing when there is no readable
// splash. From the second drawing call of the process on, waits
// g_SplashFrameDelayMs before returning. frame < 0: releases the image.
void Splash_Draw(int32_t frame);

// The start-up's splash: when "splash.png" exists, five frames each cleared
// to opaque black, drawn, presented and followed by one pass of the window's
// messages (none without a window); then the image is released.
void Splash_Show(os::Window* window);
