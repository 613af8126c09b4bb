// Colour words: channels, blends and the hue/saturation/value model.
#include "runner/sprite/Colour.h"

#include <cmath>

#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"

namespace {

float Clamp255(float v) { return v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v); }

// One channel of a blend: computed in single precision, rounded half to even
// through double, low 8 bits kept.
uint32_t BlendChannel(uint32_t a, uint32_t b, float t) {
  // The amount is not clamped, so values outside 0 to 1 extrapolate and the mask wraps the result:
  // 0 and 200 at 2.0 give 400, kept as 144. Halves go to the even neighbour: 0 and 5 at 0.5 give
  // 2.5, stored as 2, while 0 and 255 give 127.5, stored as 128.
  const float x = float(a) * (1.0f - t) + float(b) * t;
  return uint32_t(int64_t(std::nearbyint(double(x)))) & 0xFF;
}

}  // namespace

// Truncates instead of rounding, so 0.5 gives 127 and only 1.0 or more reaches 255.
uint32_t Alpha_ToByte(float alpha) {
  if (!(alpha > 0.0f)) alpha = 0.0f;  // NaN counts as 0
  if (alpha > 1.0f) alpha = 1.0f;
  return uint32_t(alpha * 255.0f);
}

// Blends the three channels independently and leaves the top byte 0, so any alpha in the inputs is
// dropped.
uint32_t Colour_Merge(uint32_t colour1, uint32_t colour2, float t) {
  return BlendChannel(Colour_GetRed(colour1), Colour_GetRed(colour2), t) |
         BlendChannel(Colour_GetGreen(colour1), Colour_GetGreen(colour2), t) << 8 |
         BlendChannel(Colour_GetBlue(colour1), Colour_GetBlue(colour2), t) << 16;
}

uint32_t Colour_Lerp(uint32_t colour1, uint32_t colour2, float t) { return Colour_Merge(colour1, colour2, t); }

// Treats 255 as one: a channel times 255 is unchanged, and 128 times 128 gives 16384 / 255 = 64,
// the fraction being dropped.
uint32_t Colour_Multiply(uint32_t colour1, uint32_t colour2) {
  const uint32_t r = Colour_GetRed(colour1) * Colour_GetRed(colour2) / 255;
  const uint32_t g = Colour_GetGreen(colour1) * Colour_GetGreen(colour2) / 255;
  const uint32_t b = Colour_GetBlue(colour1) * Colour_GetBlue(colour2) / 255;
  return uint32_t(Colour_MakeRGB(int32_t(r), int32_t(g), int32_t(b)));
}

// All three results use a 0 to 255 scale, hue included, and keep their fractions. Pure green has a
// hue of 120 degrees, stored as 120 * 255 / 360 = 85, with saturation and value 255.
ColourHSV Colour_ToHSV(uint32_t colour) {
  const float r = float(Colour_GetRed(colour)) / 255.0f;
  const float g = float(Colour_GetGreen(colour)) / 255.0f;
  const float b = float(Colour_GetBlue(colour)) / 255.0f;
  const float max = std::fmax(r, std::fmax(g, b));
  const float min = std::fmin(r, std::fmin(g, b));
  const float delta = max - min;
  float hue = 0.0f, saturation = 0.0f;
  // Black would divide by a zero max, and greys by a zero delta below; both keep hue 0 and
  // saturation 0.
  if (max != 0.0f) {
    saturation = delta / max;
    if (saturation != 0.0f) {
      // Ties go to red, then green.
      if (r == max) hue = (g - b) * 60.0f / delta;
      else if (g == max) hue = (b - r) * 60.0f / delta + 120.0f;
      else hue = (r - g) * 60.0f / delta + 240.0f;
      // A red with more blue than green comes out negative: red 255, green 0, blue 51 gives -12
      // degrees, which becomes 348.
      if (hue < 0.0f) hue += 360.0f;
    }
  }
  return ColourHSV{Clamp255(hue * 255.0f / 360.0f), Clamp255(saturation * 255.0f), Clamp255(max * 255.0f)};
}

// Hue is clamped like the others, not wrapped: 300 becomes 255, which converts back as the same
// red as 0.
ColourHSV ColourHSV_Set(float hue, float saturation, float value) {
  return ColourHSV{Clamp255(hue), Clamp255(saturation), Clamp255(value)};
}

uint32_t ColourHSV_ToRGB(const ColourHSV& hsv) {
  float h = hsv.hue * 360.0f / 255.0f;
  // A full turn must fold to 0. Otherwise the sector would be 6, and the default case would give
  // magenta instead of red.
  if (h == 360.0f) h = 0.0f;
  const float s = hsv.saturation / 255.0f;
  const float v = hsv.value / 255.0f;
  float r, g, b;
  if (s == 0.0f) {
    r = g = b = v;
  } else {
    h /= 60.0f;
    // Splits the hue into a 60 degree sector and the fraction f within it. p is the lowest
    // channel, q falls and t rises as f grows. Hue 85 at full saturation and value gives sector 2
    // with f 0, so p and t are 0 and only green is lit.
    const int i = int(h);
    const float f = h - float(i);
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - f * s);
    const float t = v * (1.0f - (1.0f - f) * s);
    switch (i) {
      case 0: r = v, g = t, b = p; break;
      case 1: r = q, g = v, b = p; break;
      case 2: r = p, g = v, b = t; break;
      case 3: r = p, g = q, b = v; break;
      case 4: r = t, g = p, b = v; break;
      default: r = v, g = p, b = q; break;
    }
  }
  // Rounds to nearest, then limits to 0 to 255 so that an out-of-range channel cannot spill into
  // its neighbours' bits when they are combined.
  auto channel = [](float x) -> uint32_t {
    int32_t c = int32_t(x * 255.0f + 0.5f);
    if (c > 254) c = 255;
    if (c < 0) c = 0;
    return uint32_t(c);
  };
  return channel(r) | channel(g) << 8 | channel(b) << 16;
}

// ---------------------------------------------------------------------------
// Built-ins

namespace {

void F_ColourGetRed(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
  Value_InitReal(result, Colour_GetRed(uint32_t(Arg_GetInt32(args, 0))));
}
void F_ColourGetGreen(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
  Value_InitReal(result, Colour_GetGreen(uint32_t(Arg_GetInt32(args, 0))));
}
void F_ColourGetBlue(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
  Value_InitReal(result, Colour_GetBlue(uint32_t(Arg_GetInt32(args, 0))));
}
void F_ColourGetHue(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
  // The script receives the unrounded hue, so it may have a fraction.
  Value_InitReal(result, Colour_ToHSV(uint32_t(Arg_GetInt32(args, 0))).hue);
}
void F_ColourGetSaturation(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
  Value_InitReal(result, Colour_ToHSV(uint32_t(Arg_GetInt32(args, 0))).saturation);
}
void F_ColourGetValue(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
  Value_InitReal(result, Colour_ToHSV(uint32_t(Arg_GetInt32(args, 0))).value);
}
void F_MakeColourRGB(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
  Value_InitReal(result, Colour_MakeRGB(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)));
}
void F_MakeColourHSV(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
  // Script values pass through the clamp first, since the conversion itself takes its input as it
  // is.
  const ColourHSV hsv = ColourHSV_Set(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetFloat(args, 2));
  Value_InitReal(result, ColourHSV_ToRGB(hsv));
}
void F_MergeColour(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
  Value_InitReal(result, Colour_Merge(uint32_t(Arg_GetInt32(args, 0)), uint32_t(Arg_GetInt32(args, 1)),
                                      Arg_GetFloat(args, 2)));
}

}  // namespace

void Colour_RegisterBuiltins() {
  // One routine under two spellings. The routines ignore the count they are passed, so argc has to
  // cover the highest argument index each one reads.
  struct Row {
    const char* colour;
    const char* color;
    BuiltinRoutine routine;
    int32_t argc;
  };
  static const Row kRows[] = {
      {"colour_get_red", "color_get_red", F_ColourGetRed, 1},
      {"colour_get_green", "color_get_green", F_ColourGetGreen, 1},
      {"colour_get_blue", "color_get_blue", F_ColourGetBlue, 1},
      {"colour_get_hue", "color_get_hue", F_ColourGetHue, 1},
      {"colour_get_saturation", "color_get_saturation", F_ColourGetSaturation, 1},
      {"colour_get_value", "color_get_value", F_ColourGetValue, 1},
      {"make_colour_rgb", "make_color_rgb", F_MakeColourRGB, 3},
      {"make_colour_hsv", "make_color_hsv", F_MakeColourHSV, 3},
      {"merge_colour", "merge_color", F_MergeColour, 3},
  };
  for (const Row& row : kRows) {
    Builtin_Register(row.colour, row.routine, row.argc);
    Builtin_Register(row.color, row.routine, row.argc);
  }
}
