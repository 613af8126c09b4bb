// Colour words and the conversions around them.
//
// A colour word holds red in bits 0-7, green in 8-15 and blue in 16-23. Bits
// 24-31 carry an alpha byte wherever a colour goes to the device (the draw
// colour, vertex colours, clear colours); colours game code passes and gets
// back hold 0 there. The word maps byte for byte onto an RGBA8 vertex colour.
#pragma once

#include <stdint.h>

// Hue, saturation and value, each on the scale 0..255 (a hue of 255 is a
// full turn).
struct ColourHSV {
  float hue, saturation, value;
};

inline uint32_t Colour_GetRed(uint32_t c) { return c & 0xFF; }
inline uint32_t Colour_GetGreen(uint32_t c) { return (c >> 8) & 0xFF; }
inline uint32_t Colour_GetBlue(uint32_t c) { return (c >> 16) & 0xFF; }
// No masking or clamping: a channel outside 0..255 spills into its neighbour.
inline int32_t Colour_MakeRGB(int32_t red, int32_t green, int32_t blue) {
  return int32_t(uint32_t(red) + uint32_t(green) * 256u + uint32_t(blue) * 65536u);
}
inline uint32_t Colour_Pack(uint8_t red, uint8_t green, uint8_t blue) {
  return uint32_t(red) | uint32_t(green) << 8 | uint32_t(blue) << 16;
}
inline uint32_t Colour_WithAlphaByte(uint32_t colour, uint32_t alpha) {
  return (colour & 0xFFFFFF) | alpha << 24;
}

// alpha clamped to 0..1, times 255, truncated.
uint32_t Alpha_ToByte(float alpha);
// Per-channel blend colour1 * (1 - t) + colour2 * t, rounded half to even;
// alpha byte 0; t is not clamped.
uint32_t Colour_Merge(uint32_t colour1, uint32_t colour2, float t);
uint32_t Colour_Lerp(uint32_t colour1, uint32_t colour2, float t);
// Per channel trunc(c1 * c2 / 255).
uint32_t Colour_Multiply(uint32_t colour1, uint32_t colour2);
ColourHSV Colour_ToHSV(uint32_t colour);
ColourHSV ColourHSV_Set(float hue, float saturation, float value);
uint32_t ColourHSV_ToRGB(const ColourHSV& hsv);

// The colour built-ins, each under its "colour" and its "color" name.
void Colour_RegisterBuiltins();
