// The routines graphics built-ins build their array results with.
#include <gtest/gtest.h>

#include <string>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Main.h"
#include "runner/sprite/SpriteDraw.h"
#include "tests/code/ValueFixtures.h"

namespace {

// Exercises the array builders in turn: one list of reals, one list of number-or-text pairs, then
// appends that take values from a separate string and from the other array. Elements are read
// straight from the array record, and Text gives "?" for a non-string so that a wrong kind fails
// the comparison.
std::string Text(const RValue& v) { return Value_Kind(&v) == VALUE_STRING ? std::string(v.str->text) : "?"; }

TEST(ArrayResults, ArraysFromRealsAndPairsAndAppendedValues) {
  RValue reals = vt::Real(7);
  const double values[3] = {1.5, -2, 8};
  // The result starts as the real 7, so the builder has to replace an existing value.
  Array_CreateFromReals(&reals, 3, values);
  ASSERT_EQ(Array_LengthOf(&reals), 3);
  EXPECT_EQ(reals.arr->elements[0].real, 1.5);
  EXPECT_EQ(reals.arr->elements[2].real, 8);

  char name[] = "sprite";
  // A non-null text wins over the number, even when empty: {-1, ""} becomes "", not -1.
  const ArrayPair pairs[3] = {{4, nullptr}, {0, name}, {-1, ""}};
  RValue mixed = vt::Undefined();
  Array_CreateFromPairs(&mixed, 3, pairs);
  name[0] = 'S';  // the array holds its own copy
  ASSERT_EQ(Array_LengthOf(&mixed), 3);
  EXPECT_EQ(mixed.arr->elements[0].real, 4);
  EXPECT_EQ(Text(mixed.arr->elements[1]), "sprite");
  EXPECT_EQ(Text(mixed.arr->elements[2]), "");

  RValue text = vt::Text("appended");
  Array_AppendValue(&reals, &text);
  Array_AppendValue(&reals, &mixed.arr->elements[0]);
  ASSERT_EQ(Array_LengthOf(&reals), 5);
  EXPECT_EQ(Text(reals.arr->elements[3]), "appended");
  EXPECT_EQ(reals.arr->elements[4].real, 4);
  Value_Free(&text);
  EXPECT_EQ(Text(reals.arr->elements[3]), "appended");  // counted, not borrowed

  // Anything but an array with a record is left alone.
  RValue number = vt::Real(3);
  Array_AppendValue(&number, &text);
  EXPECT_EQ(number.real, 3);
  EXPECT_EQ(Array_LengthOf(&number), -1);

  delete reals.arr->holder;
  delete mixed.arr->holder;
}

}  // namespace
