// Colour words through the colour built-ins.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/sprite/Colour.h"
#include "tests/code/ValueFixtures.h"

namespace {

// Looks a built-in up by name and calls its routine directly, as the table of cases does for each
// row, while the other tests call the colour functions themselves. Colour words hold red in the
// low byte, then green, then blue. The built-ins are registered on the first call that cannot find
// merge_colour, so later calls do not register them again. An unknown name is reported as a
// failure.
double CallReal(const char* name, std::initializer_list<RValue> args) {
  int32_t id = -1;
  if (!Function_FindIdByName("merge_colour", &id)) Colour_RegisterBuiltins();
  EXPECT_TRUE(Function_FindIdByName(name, &id)) << name;
  BuiltinRoutine routine = nullptr;
  Builtin_GetEntry(id, nullptr, &routine, nullptr);
  std::vector<RValue> argv(args);
  RValue result = vt::Undefined();
  if (routine) routine(&result, nullptr, nullptr, int(argv.size()), argv.data());
  return Value_ToReal(&result);
}

TEST(Colour, BuiltinsGiveTheWordsOfTheirChannels) {
  using vt::Real;
  struct Case {
    const char* name;
    std::initializer_list<RValue> args;
    double expected;
  };
  const Case cases[] = {
      {"make_colour_rgb", {Real(255), Real(0), Real(0)}, 255},
      {"make_colour_rgb", {Real(0), Real(0), Real(255)}, 16711680},
      {"make_colour_rgb", {Real(256), Real(0), Real(0)}, 256},  // spills into green
      {"make_color_rgb", {Real(1), Real(2), Real(3)}, 0x030201},
      {"merge_colour", {Real(0), Real(16777215), Real(0.5)}, 0x808080},  // 127.5 rounds to even
      {"merge_color", {Real(0), Real(0xFF), Real(0.25)}, 64},             // 63.75
      {"colour_get_hue", {Real(65280)}, 85},
      {"colour_get_saturation", {Real(0x7F7F7F)}, 0},
      {"colour_get_value", {Real(16777215)}, 255},
      {"make_colour_hsv", {Real(255), Real(255), Real(255)}, 255},  // hue 255 wraps to red
      {"make_colour_hsv", {Real(85), Real(255), Real(255)}, 65280},
      {"make_colour_hsv", {Real(0), Real(0), Real(128)}, 0x808080},
      {"colour_get_blue", {Real(double(0x7F123456))}, 0x12},  // bits above 23 are dropped
      {"color_get_red", {Real(0x123456)}, 0x56},
      {"colour_get_green", {Real(0x123456)}, 0x34},
  };
  // The name is printed with a mismatch because all rows share this one check.
  for (const Case& c : cases) EXPECT_EQ(CallReal(c.name, c.args), c.expected) << c.name;
}

TEST(Colour, HsvRoundTripsThePrimaryAndSecondaryColours) {
  // These are the corners of the colour cube, compared exactly, so any rounding loss on the way to
  // HSV and back would show.
  for (uint32_t c : {0x0000FFu, 0x00FF00u, 0xFF0000u, 0x00FFFFu, 0xFF00FFu, 0xFFFF00u, 0xFFFFFFu, 0u}) {
    const ColourHSV hsv = Colour_ToHSV(c);
    EXPECT_EQ(ColourHSV_ToRGB(hsv), c) << std::hex << c;
  }
  // Components are limited to 0 .. 255: -5 becomes 0 and 300 becomes 255.
  const ColourHSV clamped = ColourHSV_Set(-5, 300, 128);
  EXPECT_EQ(clamped.hue, 0.0f);
  EXPECT_EQ(clamped.saturation, 255.0f);
}

TEST(Colour, AlphaBytesMultiplyAndPack) {
  // The product is cut, not rounded: 0.5 * 255 = 127.5 gives 127, whereas merge_colour turns the
  // same 127.5 into 128.
  EXPECT_EQ(Alpha_ToByte(0.5f), 127u);
  EXPECT_EQ(Alpha_ToByte(-1.0f), 0u);
  EXPECT_EQ(Alpha_ToByte(2.0f), 255u);
  EXPECT_EQ(Colour_WithAlphaByte(0xAB123456u, 0x80), 0x80123456u);
  // Channels multiply as fractions of 255, so 0xFF leaves the other factor unchanged: blue 0xFF by
  // 0x80 gives 0x80, and red 0x40 by 0xFF gives 0x40.
  EXPECT_EQ(Colour_Multiply(0xFF8040u, 0x80FFFFu), uint32_t(Colour_MakeRGB(0x40, 0x80, 0x80)));
  EXPECT_EQ(Colour_Pack(1, 2, 3), 0x030201u);
}

}  // namespace
