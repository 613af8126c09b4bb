// Math built-ins at their edges, through the registry, and their direct-call
// forms.
#include <gtest/gtest.h>
#include <math.h>

#include <limits>

#include "runner/code/Code_Operators.h"
#include "runner/run/CodeLoad.h"
#include "runner/run/Random.h"
#include "tests/function/MathTestSupport.h"

namespace {

using namespace corefn;
using vt::Real;

// Runs numeric built-ins by name through the registry, feeding them edge values and comparing
// results, result kinds and captured error reports. The registration test checks the table itself:
// row order, argument counts and shared routines. Later tests call some of the same operations
// directly and expect the registry's answers. The epsilon and the report list are shared global
// state, so the fixture restores the first and tests clear the second before counting new reports.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The epsilon is a process-wide global that sqrt and arccos tolerances are tested against. It is
// saved after the base setup and put back before the base teardown, so a test may change it
// without affecting a later one.
class MathTest : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        m_epsilon = g_RuntimeEpsilon;
    }
    void TearDown() override {
        g_RuntimeEpsilon = m_epsilon;
        CoreFixture::TearDown();
    }
    double m_epsilon = 0;
};

struct Case {
    const char* name;
    std::vector<double> args;
    double expected;
};

// Each test runs in a process of its own, so the registry starts empty here.
TEST(CoreRegistration, RowsLandInTheirGroupsOnce) {
    Builtins_RegisterAll();
    // The count after the first registration is the reference: a second call must add no rows.
    int32_t count = Builtin_Count();
    Builtins_RegisterAll();
    EXPECT_EQ(Builtin_Count(), count);
    // Math rows in the math group, the variable rows in the misc group, both
    // before the engine-internal rows that close the list.
    const char* order[] = {"is_bool", "method", "random", "abs", "angle_difference", "weak_ref_any_alive",
                           "variable_global_exists", "variable_clone", "static_set", "@@NewKWLObject@@"};
    // Ten names give nine neighbouring comparisons; the i + 1 bound keeps the last read inside the
    // array.
    for (size_t i = 0; i + 1 < sizeof order / sizeof order[0]; ++i) {
        EXPECT_LT(corefn::RowOf(order[i]), corefn::RowOf(order[i + 1])) << order[i];
    }
    struct Row {
        const char* name;
        int32_t argc;
        // Null when the row is checked for its argument count alone. Otherwise it names a second
        // spelling that must resolve to the same routine pointer.
        const char* sharesRoutineWith;
    };
    const Row rows[] = {{"min", -1, nullptr},          {"clamp", 3, nullptr},
                        {"randomise", 0, "randomize"}, {"dot_product_normalized", 4, "dot_product_normalised"},
                        {"method_call", -1, nullptr},  {"variable_struct_get", 2, "variable_instance_get"},
                        {"struct_remove", 2, "variable_struct_remove"}, {"variable_clone", -1, nullptr}};
    for (const Row& row : rows) {
        const char* name = nullptr;
        BuiltinRoutine routine = nullptr;
        // Starts at -2 because -1 is a real value here, used by rows such as min that take any
        // number of arguments. An entry that was not filled in therefore can't pass.
        int32_t argc = -2;
        Builtin_GetEntry(corefn::RowOf(row.name), &name, &routine, &argc);
        EXPECT_EQ(argc, row.argc) << row.name;
        if (row.sharesRoutineWith == nullptr) continue;
        BuiltinRoutine shared = nullptr;
        // Only the routine is wanted, so the name and count outputs are passed as null.
        Builtin_GetEntry(corefn::RowOf(row.sharesRoutineWith), nullptr, &shared, nullptr);
        EXPECT_EQ(routine, shared) << row.name;
    }
    // The general rows form one run of 178 in which the array and string rows
    // sit between the type, random and math rows.
    EXPECT_EQ(corefn::RowOf("weak_ref_any_alive") - corefn::RowOf("is_bool"), 177);
    const std::pair<const char*, const char*> neighbours[] = {
        {"is_instanceof", "array_length"}, {"@@array_set_owner@@", "random"}, {"lerp", "real"},
        {"bool", "string"},                {"handle_parse", "string_format"}, {"ord", "string_length"},
        {"string_foreach", "point_distance"}};
    for (const auto& [before, after] : neighbours) {
        // Each pair marks a seam between two groups, where the second name must take the very next
        // row.
        EXPECT_EQ(corefn::RowOf(before) + 1, corefn::RowOf(after)) << before;
    }
}

TEST_F(MathTest, ResultsOfNumbersMatchTheRules) {
    // Some expectations follow from the order of steps. clamp of 5 with bounds 10 and 0 gives 0,
    // because the upper bound is applied last: 5 rises to 10, then drops to 0. median of four
    // values takes the upper middle one, 3, rather than 2.5. angle_difference of 10 and 350 is
    // -340, wrapped to 20, and a half turn comes out as -180, not 180. Directions treat y as
    // growing downwards, so the point (0, 10) lies at 270 degrees.
    const Case cases[] = {
        // rounding: ties to even, infinities unchanged
        {"round", {0.5}, 0}, {"round", {1.5}, 2}, {"round", {2.5}, 2}, {"round", {-2.5}, -2},
        {"round", {-0.5}, 0}, {"round", {kInf}, kInf}, {"round", {-kInf}, -kInf}, {"round", {1e300}, 1e300},
        {"floor", {-1.5}, -2}, {"ceil", {-1.5}, -1}, {"frac", {-1.25}, -0.25}, {"frac", {3.75}, 0.75},
        {"sign", {kNaN}, -1}, {"sign", {-0.0}, 0}, {"sign", {-3}, -1}, {"sign", {0.001}, 1},
        {"abs", {-4}, 4}, {"sqr", {-3}, 9},
        // sqrt accepts negatives down to minus the epsilon
        {"sqrt", {-0.000001}, 0}, {"sqrt", {16}, 4},
        {"arccos", {1.000001}, 0}, {"darccos", {-1.000001}, 180}, {"darcsin", {1}, 90},
        {"log2", {8}, 3}, {"log10", {1000}, 3}, {"logn", {3, 81}, 4}, {"power", {2, 10}, 1024},
        {"degtorad", {180}, M_PI}, {"radtodeg", {M_PI}, 180}, {"dcos", {0}, 1}, {"darctan2", {1, 1}, 45},
        {"min", {}, 0}, {"max", {}, 0}, {"mean", {}, 0}, {"median", {}, 0},
        {"mean", {1, 2, 6}, 3}, {"median", {1, 2, 3, 4}, 3}, {"median", {5, 1, 3}, 3},
        {"min", {3, -1, 2}, -1}, {"max", {3, -1, 7}, 7},
        {"clamp", {5, 10, 0}, 0}, {"clamp", {-5, 0, 10}, 0}, {"clamp", {5, 0, 10}, 5},
        {"lerp", {10, 20, 0.25}, 12.5},
        // single precision: a 3-4-5 triangle is exactly 5
        {"point_distance", {1, 1, 4, 5}, 5}, {"point_distance_3d", {0, 0, 0, 2, 3, 6}, 7},
        {"point_direction", {0, 0, 0, 10}, 270}, {"point_direction", {0, 0, 0, -10}, 90},
        {"point_direction", {3, 3, 3, 3}, 0}, {"point_direction", {0, 0, -1, 0}, 180},
        {"point_direction", {0, 0, 1, 0}, 0}, {"point_direction", {0, 0, 1, -1}, 45},
        {"lengthdir_x", {10, 90}, 0}, {"lengthdir_y", {10, 90}, -10},
        {"lengthdir_x", {2, 60}, static_cast<double>(0.99999994f)},
        {"angle_difference", {10, 350}, 20}, {"angle_difference", {350, 10}, -20},
        {"angle_difference", {180, 0}, -180},
        {"dot_product", {1, 2, 3, 4}, 11}, {"dot_product_3d", {1, 2, 3, 4, 5, 6}, 32},
        {"dot_product_normalized", {2, 0, 0, 3}, 0}, {"dot_product_3d_normalised", {0, 0, 2, 0, 0, 5}, 1},
    };
    for (const Case& c : cases) {
        std::vector<RValue> args;
        for (double d : c.args) args.push_back(Real(d));
        Result r = CallWith(c.name, args);
        // real() reads the number field whatever the kind is, so the kind has to be settled first.
        ASSERT_EQ(r.kind(), VALUE_REAL) << c.name;
        // The comparison is exact, with no tolerance. Negative zero equals zero here, so round of
        // -0.5 passes with either sign. NaN equals nothing, which is why NaN results are tested
        // separately below.
        EXPECT_EQ(r.real(), c.expected) << c.name << " of " << (c.args.empty() ? 0 : c.args[0]);
    }
    EXPECT_TRUE(vt::g_reports.empty());
}

TEST_F(MathTest, FloatingPointResultsWithoutReports) {
    // The first vector has zero length, so normalising divides zero by zero.
    EXPECT_TRUE(isnan(CallReals("dot_product_normalised", {0, 0, 1, 0}).real()));
    EXPECT_TRUE(isnan(CallReals("point_direction", {kNaN, 0, 1, 1}).real()));
    // The logarithm of zero is minus infinity; isinf accepts either sign.
    EXPECT_TRUE(isinf(CallReals("ln", {0}).real()));
    // 1.0 / 3 is not an integer, so a negative base has no real power and the result is NaN, not
    // -2.
    EXPECT_TRUE(isnan(CallReals("power", {-8, 1.0 / 3}).real()));
    EXPECT_TRUE(vt::g_reports.empty());
}

TEST_F(MathTest, OutOfRangeArgumentsReportAndLeaveTheResult) {
    struct Bad {
        const char* name;
        double x;
        const char* message;
        // CallReals starts from an undefined result, so VALUE_UNDEFINED here means the built-in
        // stored nothing before it reported.
        uint32_t kindAfter;  // arccos stores 0 before it checks
    };
    const Bad cases[] = {
        {"sqrt", -0.0001, "Cannot apply sqrt to negative number.", VALUE_UNDEFINED},
        {"sqrt", kNaN, "Cannot apply sqrt to NaN", VALUE_UNDEFINED},
        {"arccos", 1.1, "Error in function arccos().", VALUE_REAL},
        {"darccos", kNaN, "Error in function arccos().", VALUE_REAL},
        {"arcsin", -1.1, "Error in function arcsin().", VALUE_UNDEFINED},
        {"darcsin", 2, "Error in function arcsin().", VALUE_UNDEFINED},
    };
    for (const Bad& c : cases) {
        // Cleared for each row, so that exactly one report belongs to this call.
        vt::g_reports.clear();
        Result r = CallReals(c.name, {c.x});
        ASSERT_EQ(vt::g_reports.size(), 1u) << c.name;
        // The degree forms report under the radian names: darccos complains about arccos.
        EXPECT_EQ(vt::g_reports[0], c.message);
        EXPECT_EQ(r.kind(), c.kindAfter) << c.name;
    }
}

TEST_F(MathTest, EpsilonIsSetOnlyInsideZeroToOne) {
    // Zero is accepted, but the value read back is 1e-11 instead of 0.
    CallReals("math_set_epsilon", {0});
    EXPECT_EQ(CallReals("math_get_epsilon", {}).real(), 1e-11);
    CallReals("math_set_epsilon", {0.25});
    EXPECT_EQ(CallReals("math_get_epsilon", {}).real(), 0.25);
    // One itself is outside the range, as are negatives and NaN; each leaves the 0.25 set before.
    for (double ignored : {1.0, -0.5, kNaN}) CallReals("math_set_epsilon", {ignored});
    EXPECT_EQ(g_RuntimeEpsilon, 0.25);
    // The range rules follow it.
    EXPECT_EQ(CallReals("sqrt", {-0.2}).real(), 0.0);
    // The setter leaves its result undefined even when it accepts the value.
    EXPECT_EQ(CallReals("math_set_epsilon", {0.1}).kind(), VALUE_UNDEFINED);
    EXPECT_TRUE(vt::g_reports.empty());
}

TEST_F(MathTest, MinAndMaxCopyTheWinningValueItself) {
    // max of the string "3" and 2 gives the string; ties keep the first.
    RValue three = vt::Text("3");
    // The string is compared as the number 3 and beats 2, yet the result keeps its string kind.
    Result m = CallWith("max", {three, Real(2)});
    EXPECT_EQ(m.kind(), VALUE_STRING);
    EXPECT_EQ(m.text(), "3");
    // Both arguments equal 2, so only the kind shows which one was kept.
    Result first = CallWith("max", {vt::Int32(2), Real(2.0)});
    EXPECT_EQ(first.kind(), VALUE_INT32);
    // A NaN never replaces the winner, and a leading NaN is never replaced.
    EXPECT_EQ(CallReals("min", {4, kNaN, 1}).real(), 1.0);
    EXPECT_TRUE(isnan(CallReals("max", {kNaN, 5}).real()));
    // An argument the reader refuses is reported with its number.
    Result bad = CallWith("min", {Real(1), vt::Undefined()});
    ASSERT_EQ(vt::g_reports.size(), 1u);
    // The message counts arguments from one, so the undefined value at index 1 is argument 2.
    EXPECT_EQ(vt::g_reports[0], "min argument 2 incorrect type (undefined) expecting a Number (ZBGR)");
    Value_Free(&three);
}

TEST_F(MathTest, ReadersNameTheirTypeInErrors) {
    RValue arr = vt::ArrayOf(NewArray());
    struct Row {
        const char* name;
        int argc;
        const char* message;
    };
    const Row rows[] = {
        {"floor", 1, "floor argument 1 incorrect type (array) expecting a Number (ZBGR)"},
        {"point_distance", 4, "point_distance argument 1 incorrect type (array) expecting a Number (ZBGF)"},
        {"angle_difference", 2, "angle_difference argument 1 incorrect type (array) expecting a Number (ZBGF)"},
    };
    for (const Row& row : rows) {
        vt::g_reports.clear();
        // Every other argument is a valid 1, so the first report can only be about the array
        // placed at index 0.
        std::vector<RValue> args(static_cast<size_t>(row.argc), Real(1));
        args[0] = arr;
        Result r = CallWith(row.name, args);
        ASSERT_FALSE(vt::g_reports.empty()) << row.name;
        EXPECT_EQ(vt::g_reports[0], row.message);
    }
    // Text that starts with a digit is read as a number; "-" and a digit only
    // by the single-precision reader.
    RValue seven = vt::Text("7.5"), minus = vt::Text("-2");
    // Drops the reports left by the loop, since the next two calls must add none.
    vt::g_reports.clear();
    EXPECT_EQ(CallWith("floor", {seven}).real(), 7.0);
    // At angle 0 the cosine is 1, so the length -2 comes back unchanged if the text was read as a
    // number.
    EXPECT_EQ(CallWith("lengthdir_x", {minus, Real(0)}).real(), -2.0);
    EXPECT_TRUE(vt::g_reports.empty());
    // abs uses the other reader, which refuses the same "-2" that lengthdir_x took.
    CallWith("abs", {minus});
    EXPECT_EQ(vt::g_reports.size(), 1u);
    Value_Free(&seven);
    Value_Free(&minus);
}

TEST_F(MathTest, DirectCallFormsMatchTheBuiltins) {
    EXPECT_EQ(Math_Sign(kNaN), -1.0);
    EXPECT_EQ(Math_Clamp(5, 10, 0), 0.0);
    EXPECT_EQ(Math_PointDirection(0, 0, 0, 10), 270.0f);
    EXPECT_EQ(Math_LengthDirX(10, 90), 0.0f);
    EXPECT_EQ(Math_LengthDirY(10, 90), -10.0f);
    EXPECT_EQ(Math_LengthDirX(2, 60), 0.99999994f);
    EXPECT_EQ(Math_Abs(-2.5), 2.5);

    // max and min hand back the winning value itself, 0 with none.
    RValue three = vt::Text("3"), two = Real(2), nan = Real(kNaN);
    RValue* values[] = {&three, &two, &nan};
    Result out;
    // The return value is the result pointer that was passed in, not a pointer to the winning
    // argument.
    EXPECT_EQ(Math_Max(&out.v, 3, values), &out.v);
    EXPECT_EQ(out.text(), "3");
    // Walks 3, 2, NaN: 2 replaces 3, and the NaN then fails to replace 2.
    Math_Min(&out.v, 3, values);
    EXPECT_EQ(out.kind(), VALUE_REAL);
    EXPECT_EQ(out.real(), 2.0);
    Math_Max(&out.v, 0, values);
    EXPECT_EQ(out.real(), 0.0);
    Value_Free(&three);

    // irandom and irandom_range: from one seed, the built-ins' results and
    // draws, so a seeded game replays the same whichever way it calls them.
    auto sequence = [](bool direct) {
        // Reseeding on every run makes both sequences start from the same generator state.
        Random_SetSeed(4321);
        std::vector<double> out;
        // The single bound runs from -10 to 9, covering negative, zero and positive. The range
        // runs from 5 to a value between 0 and -19, so its ends are always given in descending
        // order.
        for (int i = 0; i < 20; ++i) {
            out.push_back(direct ? Math_IRandom(i - 10) : CallReals("irandom", {double(i - 10)}).real());
            out.push_back(direct ? Math_IRandomRange(5, -i) : CallReals("irandom_range", {5, double(-i)}).real());
        }
        // One further raw draw shows that both ways consumed the same number of draws, even if an
        // earlier result happened not to reveal a difference.
        out.push_back(Random_Next());
        return out;
    };
    EXPECT_EQ(sequence(true), sequence(false));
}

TEST_F(MathTest, CheckedArrayAccessReportsOutOfRange) {
    // The raw pointer is kept to inspect the length and elements after the built-ins have worked
    // through the value.
    ArrayData* array = NewArray({Real(1), Real(2)});
    RValue value = vt::ArrayOf(array);
    EXPECT_EQ(CallWith("array_get", {value, Real(1)}).real(), 2.0);
    CallWith("array_get", {value, Real(5)});
    ASSERT_EQ(vt::g_reports.size(), 1u);
    // The second number is the array's length, so the valid indices are 0 and 1.
    EXPECT_EQ(vt::g_reports[0], "array_get :: Index [5] out of range [2]");
    EXPECT_EQ(CallWith("array_get", {Real(3), Real(0)}).kind(), VALUE_UNDEFINED);

    // Also drops whatever the read from a non-array may have reported, which isn't checked.
    vt::g_reports.clear();
    // Writing past the end grows the array in place: index 3 in a two-element array gives length
    // 4.
    CallWith("array_set", {value, Real(3), Real(9)});
    EXPECT_EQ(array->length, 4);
    EXPECT_EQ(array->elements[3].real, 9.0);
    CallWith("array_set", {value, Real(-1), Real(9)});
    CallWith("array_set", {Real(3), Real(0), Real(9)});
    ASSERT_EQ(vt::g_reports.size(), 2u);
    // The range is 4 because the earlier write has already grown the array.
    EXPECT_EQ(vt::g_reports[0], "array_set :: variable Index [-1] out of range [4]");
    EXPECT_EQ(vt::g_reports[1], "array_set :: argument 0 is not an array");
}

}  // namespace
