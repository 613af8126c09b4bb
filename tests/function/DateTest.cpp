// The date built-ins in UTC and in local zones set through TZ: building,
// stepping across month and year ends and daylight-saving changes, fields,
// spans, comparisons and texts.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <string>

#include "runner/function/Function_Date.h"
#include "tests/function/MathTestSupport.h"

namespace {

using namespace corefn;

// A zone three hours east of UTC, and central Europe with its summer time.
const char* const kEastZone = "UTC-3";
// POSIX counts the offset as what must be added to local time to reach UTC, so -1 is one hour
// ahead of it. M3.5.0 is the last Sunday of March, at the default 02:00, and M10.5.0/3 the last
// Sunday of October at 03:00.
const char* const kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

// TZ and the built-ins' zone setting belong to the whole process, so the fixture saves the zone,
// starts tests in UTC and puts the zone back. Without that, a test that calls UseLocal would
// change the results of tests run after it.
class Dates : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        const char* tz = getenv("TZ");
        m_hadZone = tz != nullptr;
        // The text is copied because a later setenv may invalidate the pointer getenv returned.
        if (m_hadZone) m_zone = tz;
        UseUtc();
    }
    void TearDown() override {
        if (m_hadZone) {
            setenv("TZ", m_zone.c_str(), 1);
        } else {
            // An unset TZ means the system's default zone and an empty one does not, so the
            // variable has to be removed here rather than set to nothing.
            unsetenv("TZ");
        }
        // The C library works from its own parsed copy of TZ; tzset makes it read the restored
        // value.
        tzset();
        Date_LocalZone = true;
        CoreFixture::TearDown();
    }
    void UseUtc() { CallReals("date_set_timezone", {1}); }
    // Leaves the built-ins in local time, setting 0, where UseUtc selects 1. The zone is in place
    // before the switch, so nothing is computed in local time under the old one.
    void UseLocal(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
        CallReals("date_set_timezone", {0});
    }
    // The result counts days, with the time of day as fraction: 1 January 1970 is day 25569. The
    // fields are taken in the zone in force at the call, so the same arguments give another number
    // after UseLocal.
    double Create(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
        return CallReals("date_create_datetime", {double(y), double(mo), double(d), double(h), double(mi), double(s)})
            .real();
    }
    double Get(const char* name, double datetime) { return CallReals(name, {datetime}).real(); }
    // Argument order matters: the stepping built-ins take the datetime first and the amount
    // second, and the comparisons give 1 when the first is the later one.
    double Two(const char* name, double a, double b) { return CallReals(name, {a, b}).real(); }
    // "YYYY-MM-DD hh:mm:ss" of the datetime under the setting.
    std::string Fields(double d) {
        char text[32];
        // The fields come from six separate getters and follow the current setting, so one text
        // comparison checks them together and the same datetime reads differently after a change
        // of zone.
        snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", int(Get("date_get_year", d)),
                 int(Get("date_get_month", d)), int(Get("date_get_day", d)), int(Get("date_get_hour", d)),
                 int(Get("date_get_minute", d)), int(Get("date_get_second", d)));
        return text;
    }
    // False stands for a TZ that was not set, which an empty m_zone alone could not tell from a TZ
    // set to nothing.
    bool m_hadZone = false;
    std::string m_zone;
};

TEST_F(Dates, TheEpochInUtc) {
    EXPECT_EQ(CallReals("date_get_timezone", {}).real(), 1);
    const double epoch = Create(1970, 1, 1);
    // A built datetime lies half a second past the exact moment, 0.5 / 86400 of a day. That leaves
    // room for rounding on both sides before a field could slip to a neighbouring second.
    EXPECT_DOUBLE_EQ(epoch, 25569 + 0.5 / 86400);
    EXPECT_EQ(Get("date_get_year", epoch), 1970);
    // Weekdays count from Sunday as 0, and 1 January 1970 was a Thursday.
    EXPECT_EQ(Get("date_get_weekday", epoch), 4);
    EXPECT_EQ(Fields(Create(2024, 2, 29, 23, 59, 59)), "2024-02-29 23:59:59");
    const double now = CallReals("date_current_datetime", {}).real();
    // Two seconds of tolerance cover the half second on top and a clock tick between the two
    // readings.
    EXPECT_NEAR(now, double(time(nullptr)) / 86400 + 25569, 2.0 / 86400);
    EXPECT_EQ(Get("date_is_today", now), 1);
    EXPECT_EQ(Get("date_is_today", epoch), 0);
}

// Days of the year count from 1, but hours, minutes and seconds from 0: 01:00 on 1 February is
// hour 31 * 24 + 1 = 745. The week changes between day 6 and day 7, since 6 / 7 truncates to 0 and
// 7 / 7 gives 1.
TEST_F(Dates, FieldsOfTheYear) {
    // The century rows pin the leap rule: 2000 divides by 400 and has 366 days, 2100 does not and
    // has 365.
    const struct {
        const char* name;
        double datetime;
        // For a datetime before 1970 the default depends on the built-in: -1, 0 or 365. A caller
        // cannot test for one common failure value.
        double expected;
    } cases[] = {
        {"date_get_day_of_year", Create(2023, 1, 1), 1},
        {"date_get_day_of_year", Create(2024, 12, 31), 366},
        {"date_get_day_of_year", Create(2023, 12, 31), 365},
        {"date_get_hour_of_year", Create(2023, 1, 1, 5), 5},
        {"date_get_hour_of_year", Create(2023, 2, 1, 1), 31 * 24 + 1},
        {"date_get_minute_of_year", Create(2023, 1, 2, 0, 3), 1440 + 3},
        {"date_get_second_of_year", Create(2023, 1, 1, 0, 1, 2), 62},
        {"date_get_week", Create(2023, 1, 6), 0},
        {"date_get_week", Create(2023, 1, 7), 1},
        {"date_days_in_month", Create(2000, 2, 10), 29},
        {"date_days_in_month", Create(2100, 2, 10), 28},
        {"date_days_in_month", Create(2023, 4, 30), 30},
        {"date_days_in_year", Create(2000, 6, 1), 366},
        {"date_days_in_year", Create(2100, 6, 1), 365},
        {"date_leap_year", Create(2024, 1, 1), 1},
        {"date_leap_year", Create(1900 + 200, 1, 1), 0},
        // Datetime 0 lies before 1970: every field gives its default.
        {"date_get_year", 0, -1},
        {"date_get_week", 0, -1},
        {"date_get_day_of_year", 0, 0},
        {"date_days_in_month", 0, 0},
        {"date_days_in_year", 0, 365},
        {"date_is_today", 0, 0},
        {"date_date_of", 0, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(Get(c.name, c.datetime), c.expected) << c.name << " " << c.datetime;
}

// Each refused row breaks a single limit: the year before 1970, 29 February outside a leap year,
// month 13, 31 April, hour 24, minute 60 or second 60. The first accepted day is 1 January 1970.
TEST_F(Dates, ValidityOfFields) {
    const struct {
        int y, mo, d, h, mi, s;
        double expected;
    } cases[] = {
        {1969, 12, 31, 0, 0, 0, 0}, {1970, 1, 1, 0, 0, 0, 1},  {2024, 2, 29, 0, 0, 0, 1},
        {2023, 2, 29, 0, 0, 0, 0},  {2023, 13, 1, 0, 0, 0, 0}, {2023, 4, 31, 0, 0, 0, 0},
        {2023, 1, 1, 24, 0, 0, 0},  {2023, 1, 1, 23, 60, 0, 0}, {2023, 1, 1, 23, 59, 60, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CallReals("date_valid_datetime",
                            {double(c.y), double(c.mo), double(c.d), double(c.h), double(c.mi), double(c.s)})
                      .real(),
                  c.expected)
            << c.y << "-" << c.mo << "-" << c.d;
    }
}

// A field pushed past its end is carried over, not clamped. 31 January plus one month is 31
// February, three days past the 28th, hence 3 March; 28 December plus a week is day 35, hence 4
// January.
TEST_F(Dates, SteppingCarriesAcrossMonthAndYearEnds) {
    const struct {
        const char* name;
        double from;
        double amount;
        const char* expected;
    } cases[] = {
        {"date_inc_day", Create(2024, 3, 1, 10), -1, "2024-02-29 10:00:00"},
        {"date_inc_day", Create(2023, 3, 1, 10), -1, "2023-02-28 10:00:00"},
        {"date_inc_day", Create(2023, 3, 1, 10), 0.9, "2023-03-01 10:00:00"},  // truncated to 0
        {"date_inc_month", Create(2023, 1, 31), 1, "2023-03-03 00:00:00"},
        {"date_inc_month", Create(2023, 11, 15), 3, "2024-02-15 00:00:00"},
        {"date_inc_year", Create(2024, 2, 29), 1, "2025-03-01 00:00:00"},
        {"date_inc_week", Create(2023, 12, 28), 1, "2024-01-04 00:00:00"},
        {"date_inc_hour", Create(2023, 12, 31, 23), 1, "2024-01-01 00:00:00"},
        {"date_inc_minute", Create(2023, 1, 31, 23, 59), 2, "2023-02-01 00:01:00"},
        {"date_inc_second", Create(2023, 6, 30, 23, 59, 59), 1, "2023-07-01 00:00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(Fields(Two(c.name, c.from, c.amount)), c.expected) << c.name;
    // A start before 1970 is not stepped at all; the answer is -1.
    EXPECT_EQ(Two("date_inc_day", 0, 1), -1);
    // Steps beyond the representable range give the failed rebuild's datetime.
    const double failed = 25569 - 0.5 / 86400;
    // The failed rebuild counts as second -1, and the usual half second on top makes it -0.5, just
    // below day 25569.
    EXPECT_DOUBLE_EQ(Two("date_inc_year", Create(2023, 1, 1), 5000), failed);
    // Seven times this amount no longer fits in 32 bits, so the week step is also tried where its
    // day count is far out of range.
    EXPECT_DOUBLE_EQ(Two("date_inc_week", Create(2023, 1, 1), 2147483647), failed);
}

TEST_F(Dates, SpansAndComparisons) {
    const double a = Create(2023, 1, 1);
    // Month and year spans use average lengths, not the calendar: 365.25 days a year and a twelfth
    // of that, 30.4375, a month. Spans are unsigned, so swapping the arguments changes nothing.
    EXPECT_DOUBLE_EQ(Two("date_month_span", a, a + 30.4375), 1);
    EXPECT_DOUBLE_EQ(Two("date_year_span", a + 365.25, a), 1);
    EXPECT_DOUBLE_EQ(Two("date_week_span", a, a + 14), 2);
    EXPECT_DOUBLE_EQ(Two("date_day_span", a, a + 1.5), Two("date_day_span", a + 1.5, a));
    EXPECT_DOUBLE_EQ(Two("date_hour_span", a, a + 0.5), 12);
    EXPECT_DOUBLE_EQ(Two("date_minute_span", a, a + 1), 1440);
    EXPECT_DOUBLE_EQ(Two("date_second_span", a, a + 1), 86400);

    EXPECT_EQ(Two("date_compare_datetime", a + 1, a), 1);
    EXPECT_EQ(Two("date_compare_datetime", a, a + 1), -1);
    EXPECT_EQ(Two("date_compare_datetime", a, a), 0);
    EXPECT_EQ(Two("date_compare_date", 25569.9, 25569.1), 0);
    EXPECT_EQ(Two("date_compare_date", 25570.1, 25569.9), 1);
    // The day is ignored here: 10:00 in 2020 ranks after 09:00 in 2023.
    EXPECT_EQ(Two("date_compare_time", Create(2020, 5, 5, 10), Create(2023, 1, 1, 9)), 1);
    EXPECT_EQ(Two("date_compare_time", Create(2020, 5, 5, 10), Create(2023, 1, 1, 10)), 0);

    EXPECT_EQ(Fields(Get("date_date_of", Create(2023, 8, 9, 17, 30, 5))), "2023-08-09 00:00:00");
    // The time is put on 1 January 1970, the first day whose fields can be read; a bare fraction
    // of a day would lie before it and give the defaults.
    EXPECT_EQ(Fields(Get("date_time_of", Create(2023, 8, 9, 17, 30, 5))), "1970-01-01 17:30:05");
}

TEST_F(Dates, TextsUseTheLocaleFormats) {
    const double d = Create(2023, 8, 9, 17, 30, 5);
    // These are the forms of the C locale, which a program has until it calls setlocale. The day
    // is padded to two places, hence the double space.
    EXPECT_EQ(CallReals("date_datetime_string", {d}).text(), "Wed Aug  9 17:30:05 2023");
    EXPECT_EQ(CallReals("date_date_string", {d}).text(), "08/09/23");
    EXPECT_EQ(CallReals("date_time_string", {d}).text(), "17:30:05");
    // A datetime out of range still gives a string, so game code can join the result to other
    // text.
    Result invalid = CallReals("date_date_string", {0});
    EXPECT_EQ(invalid.kind(), VALUE_STRING);
    EXPECT_EQ(invalid.text(), "invalid time");
}

TEST_F(Dates, LocalZonesBreakDownAndRebuildInLocalTime) {
    UseLocal(kEastZone);
    EXPECT_EQ(CallReals("date_get_timezone", {}).real(), 0);
    // Local midnight of 1 January 1970 lies before the UTC epoch.
    EXPECT_EQ(Create(1970, 1, 1), 0);
    // Midnight three hours east is 21:00 UTC on 31 December 1969, so Create gives 0 and one
    // report. The count is asserted first because the next line reads element 0.
    ASSERT_EQ(vt::g_reports.size(), 1u);
    EXPECT_EQ(vt::g_reports[0], "invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect");

    const double noon = Create(2024, 6, 1, 12);
    EXPECT_EQ(Fields(noon), "2024-06-01 12:00:00");
    EXPECT_EQ(Fields(Get("date_date_of", noon)), "2024-06-01 00:00:00");
    UseUtc();
    // The number stands for a moment, not for a wall clock: 12:00 in the eastern zone is read as
    // 09:00 once the setting is UTC.
    EXPECT_EQ(Fields(noon), "2024-06-01 09:00:00");
    // Whole UTC days, whatever the zone: 02:00 local on 2 June is still 1 June in UTC.
    UseLocal(kEastZone);
    const double early = Create(2024, 6, 2, 2);
    EXPECT_EQ(Two("date_compare_date", early, noon), 0);
    // Times compare by the local clock, unlike dates: 02:00 comes before 12:00. In UTC they would
    // be 23:00 and 09:00 and the sign would turn round.
    EXPECT_EQ(Two("date_compare_time", early, noon), -1);
}

TEST_F(Dates, SteppingAcrossSummerTimeKeepsTheWallClock) {
    UseLocal(kCentralEurope);
    const double before = Create(2024, 3, 30, 12);
    const double after = Two("date_inc_day", before, 1);
    EXPECT_EQ(Fields(after), "2024-03-31 12:00:00");
    // The clock jumps from 02:00 to 03:00 on 31 March 2024, so noon to noon is only 23 hours long.
    EXPECT_NEAR(Two("date_hour_span", before, after), 23, 1e-6);
    // Summer time ends on 27 October, a day of 25 hours. The 24 is added to the hour field, so the
    // result is again 01:00 although 25 hours have passed.
    const double autumn = Two("date_inc_hour", Create(2024, 10, 27, 1), 24);
    EXPECT_EQ(Fields(autumn), "2024-10-28 01:00:00");
}

TEST_F(Dates, WrongArgumentKindsAreReported) {
    // One text value serves both calls and may be freed only after the second.
    RValue text = vt::Text("soon");
    Result year = CallWith("date_get_year", {text});
    Result step = CallWith("date_inc_day", {vt::Real(25569.5), text});
    Value_Free(&text);
    EXPECT_EQ(year.real(), -1);
    ASSERT_EQ(vt::g_reports.size(), 2u);
    EXPECT_EQ(vt::g_reports[0], "date_get_year argument 1 incorrect type (string) expecting a Number (ZBGR)");
    // Arguments are numbered from 1, and the tag at the end differs between a datetime and a step
    // amount.
    EXPECT_EQ(vt::g_reports[1], "date_inc_day argument 2 incorrect type (string) expecting a Number (ZBGI32)");
}

}  // namespace
