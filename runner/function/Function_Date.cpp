/*
 * Converts between a datetime, a double counting days, and calendar fields in a struct tm, and
 * builds the date built-ins on that. A typical call turns the argument into whole seconds since
 * 1970, breaks them down into fields, reads or edits those, and rebuilds a datetime.
 * Date_LocalZone is shared by both directions and decides whether fields mean local time or UTC,
 * so it must not change between a breakdown and its rebuild. Spans and two of the comparisons skip
 * the breakdown and work on the numbers themselves.
 */
#include "runner/function/Function_Date.h"

#include <limits.h>
#include <math.h>
#include <string.h>

#include "runner/code/Code_Error.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"

// True for local time, false for UTC. A datetime number carries no zone itself, so the same number
// can break down into other fields once this is switched.
bool Date_LocalZone = true;

namespace {

// Day 25569 of the datetime scale is 1970-01-01.
constexpr double kEpochDay = 25569.0;
constexpr double kSecondsPerDay = 86400.0;
// The last second that can be broken down: 3000-12-31 23:59:59 UTC.
constexpr int64_t kLastSecond = 32535215999LL;

constexpr int32_t kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Span factors: average lengths of the calendar units in days.
constexpr double kDaysPerYear = 365.25;
// One twelfth of 365.25, so twelve month spans make exactly one year span.
constexpr double kDaysPerMonth = 30.4375;
constexpr double kDaysPerWeek = 7.0;

// The text buffer strftime writes into.
constexpr size_t kDateTextSize = 1024;

// month0 counts from 0, so February is 1. A month outside 0 to 11 has 0 days.
int32_t DaysInMonth(int32_t year, int32_t month0) {
    if (month0 < 0 || month0 > 11) return 0;
    return month0 == 1 && Date_IsLeapYear(year) ? 29 : kMonthDays[month0];
}

void SetNumber(RValue* result, double d) { Value_SetReal(result, d); }

// Breaks down args[0] as a datetime.
bool BreakdownArg(RValue* args, struct tm* out) { return Date_Breakdown(Arg_GetReal(args, 0), out); }

// The seven stepping built-ins: one field plus the amount, then a rebuild.
enum class Step { Year, Month, Week, Day, Hour, Minute, Second };

// Adds to one field and leaves the carrying to Date_Rebuild. 31 January 2023 plus one month
// becomes 31 February, which normalises to 3 March; in 2024 it would be 2 March.
void Increment(RValue* result, RValue* args, Step step) {
    const double datetime = Arg_GetReal(args, 0);
    const int32_t amount = Arg_GetInt32(args, 1);
    struct tm t;
    if (!Date_Breakdown(datetime, &t)) {
        SetNumber(result, -1);
        return;
    }
    int* field = nullptr;
    // Held in 64 bits because seven times a large amount, or a field such as 59 plus 2147483647,
    // does not fit an int.
    int64_t change = amount;
    switch (step) {
        case Step::Year: field = &t.tm_year; break;
        case Step::Month: field = &t.tm_mon; break;
        case Step::Week: field = &t.tm_mday, change = 7 * int64_t(amount); break;
        case Step::Day: field = &t.tm_mday; break;
        case Step::Hour: field = &t.tm_hour; break;
        case Step::Minute: field = &t.tm_min; break;
        case Step::Second: field = &t.tm_sec; break;
    }
    // A field pushed past the range of int cannot be rebuilt: it converts as
    // a failed rebuild does.
    const int64_t value = *field + change;
    if (value < INT_MIN || value > INT_MAX) {
        // This gives a number half a second before day 25569, not the plain -1 returned above when
        // the breakdown itself fails.
        SetNumber(result, Date_FromSeconds(-1));
        return;
    }
    *field = int(value);
    SetNumber(result, Date_FromSeconds(Date_Rebuild(&t)));
}

// Seconds into the year with the day of month passed as it is or plus one.
int64_t SecondsIntoYearOf(const struct tm& t, int32_t dayOffset) {
    // struct tm counts years from 1900 and months from 0, while Date_SecondsIntoYear takes the
    // full year and months from 1.
    return Date_SecondsIntoYear(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday + dayOffset, t.tm_hour, t.tm_min, t.tm_sec);
}

void Span(RValue* result, RValue* args, double factor) {
    const double a = Arg_GetReal(args, 0);
    const double b = Arg_GetReal(args, 1);
    SetNumber(result, fabs(a - b) * factor);
}

// Exact comparison, so datetimes a fraction of a second apart differ. If either value is NaN both
// tests fail and the result is -1.
int Compare(double a, double b) {
    if (a == b) return 0;
    return a > b ? 1 : -1;
}

void Text(RValue* result, RValue* args, const char* format) {
    struct tm t;
    if (!BreakdownArg(args, &t)) {
        Value_AssignString(result, "invalid time");
        return;
    }
    char text[kDateTextSize];
    // strftime returns 0 when the text does not fit and leaves the buffer contents unspecified, so
    // it is emptied before use.
    if (strftime(text, sizeof text, format, &t) == 0) text[0] = '\0';
    Value_AssignString(result, text);
}

// Gives the built-ins their common signature. argc goes unused here, so the caller must supply as
// many arguments as the body reads.
#define KW_BUILTIN(name) void name(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args)
#define KW_UNUSED (void)self, (void)other, (void)argc

}  // namespace

// The half second keeps the round trip exact. Second 1 is stored as 1.5 seconds past the epoch day
// and truncates back to 1; stored as exactly 1, rounding in the division could bring it back just
// under 1 and lose a second.
double Date_FromSeconds(int64_t seconds) { return (double(seconds) + 0.5) / kSecondsPerDay + kEpochDay; }

// The fraction of a second is dropped: 25569.5 gives 43200, noon UTC on the first day.
int64_t Date_ToSeconds(double datetime) { return Real_TruncateInt64((datetime - kEpochDay) * kSecondsPerDay); }

bool Date_Breakdown(double datetime, struct tm* out) {
    const int64_t seconds = Date_ToSeconds(datetime);
    // Times before 1970 or after the last second are refused before out is written, and callers
    // then use their own fallback.
    if (seconds < 0 || seconds > kLastSecond) return false;
    const time_t t = static_cast<time_t>(seconds);
    if (Date_LocalZone) {
        // localtime_r need not look at TZ again; the zone may have changed.
        tzset();
        return localtime_r(&t, out) != nullptr;
    }
    return gmtime_r(&t, out) != nullptr;
}

// Fields may lie outside their usual ranges: 32 January becomes 1 February. The library writes the
// normalised values back into fields and ignores the incoming tm_wday and tm_yday.
int64_t Date_Rebuild(struct tm* fields) {
    time_t t;
    if (Date_LocalZone) {
        // Let the library decide whether daylight saving applies.
        fields->tm_isdst = -1;
        t = mktime(fields);
    } else {
        t = timegm(fields);
    }
    // One value, -1, stands for a library failure, a time before 1970 and a time past the last
    // second.
    if (t < 0 || int64_t(t) > kLastSecond) return -1;
    return int64_t(t);
}

// 2000 and 2024 are leap years, 1900 and 2100 are not.
bool Date_IsLeapYear(int32_t year) { return year % 4 == 0 && (year % 400 == 0 || year % 100 != 0); }

// Month and day count from 1. For 1 March 2024 at midnight the loop adds 31 and 29 days, the day
// adds 0, and 60 days give 5184000. It works on clock fields alone, so daylight saving shifts do
// not enter.
int64_t Date_SecondsIntoYear(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second) {
    if (year < 0) return 0;
    int64_t days = 0;
    for (int32_t m = 0; m < month - 1 && m < 12; ++m) days += DaysInMonth(year, m);
    days += day - 1;
    return days * 86400 + int64_t(hour) * 3600 + int64_t(minute) * 60 + second;
}

struct tm Date_Now() {
    struct tm t;
    memset(&t, 0, sizeof t);
    const time_t now = time(nullptr);
    if (Date_LocalZone) {
        tzset();
        localtime_r(&now, &t);
    } else {
        gmtime_r(&now, &t);
    }
    return t;
}

// ---- clock and setting ----

KW_BUILTIN(F_DateCurrentDatetime) {
    KW_UNUSED, (void)args;
    SetNumber(result, Date_FromSeconds(int64_t(time(nullptr))));
}

KW_BUILTIN(F_DateSetTimezone) {
    KW_UNUSED;
    // Zero selects local time and any other number UTC, so a setting of 5 reads back as 1.
    Date_LocalZone = Arg_GetInt32(args, 0) == 0;
    SetNumber(result, 0);
}

KW_BUILTIN(F_DateGetTimezone) {
    KW_UNUSED, (void)args;
    SetNumber(result, Date_LocalZone ? 0 : 1);
}

// ---- building and checking ----

KW_BUILTIN(F_DateCreateDatetime) {
    KW_UNUSED;
    struct tm t;
    memset(&t, 0, sizeof t);
    const int32_t year = Arg_GetInt32(args, 0);
    // Widened first, since subtracting 1900 from a very low year would overflow 32 bits. Years
    // before 1900 are then held at 1900.
    const int64_t years = int64_t(year) - 1900;
    t.tm_year = years < 0 ? 0 : int(years);
    // The parts are not range-checked, as the rebuild carries them over: month 13 becomes January
    // of the next year.
    t.tm_mon = Arg_GetInt32(args, 1) - 1;
    t.tm_mday = Arg_GetInt32(args, 2);
    t.tm_hour = Arg_GetInt32(args, 3);
    t.tm_min = Arg_GetInt32(args, 4);
    t.tm_sec = Arg_GetInt32(args, 5);
    const int64_t seconds = Date_Rebuild(&t);
    if (seconds == -1) {
        Error_ReportRuntime("invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect");
        // Failure gives 0 here, unlike the -1 of the built-ins that cannot break down their
        // argument.
        SetNumber(result, 0);
        return;
    }
    SetNumber(result, Date_FromSeconds(seconds));
}

KW_BUILTIN(F_DateValidDatetime) {
    KW_UNUSED;
    const int32_t year = Arg_GetInt32(args, 0);
    const int32_t month = Arg_GetInt32(args, 1);
    const int32_t day = Arg_GetInt32(args, 2);
    const int32_t hour = Arg_GetInt32(args, 3);
    const int32_t minute = Arg_GetInt32(args, 4);
    const int32_t second = Arg_GetInt32(args, 5);
    // The month is tested before DaysInMonth is asked, and the year decides February: 29 February
    // passes for 2024 and fails for 2023. Unlike creation, nothing is carried over, so second 60
    // is invalid.
    const bool valid = year >= 1970 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month - 1) &&
                       hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
    SetNumber(result, valid ? 1 : 0);
}

KW_BUILTIN(F_DateDateOf) {
    KW_UNUSED;
    struct tm t;
    if (!BreakdownArg(args, &t)) {
        SetNumber(result, -1);
        return;
    }
    // Midnight is taken under the zone setting. The result still has the half second of
    // Date_FromSeconds, so under UTC it lies slightly above a whole number.
    t.tm_hour = 0;
    t.tm_min = 0;
    t.tm_sec = 0;
    SetNumber(result, Date_FromSeconds(Date_Rebuild(&t)));
}

KW_BUILTIN(F_DateTimeOf) {
    KW_UNUSED;
    struct tm t;
    if (!BreakdownArg(args, &t)) {
        SetNumber(result, -1);
        return;
    }
    // Keeps the clock fields and moves them to 1 January 1970, a Thursday. Under UTC, noon on any
    // day becomes 25569.5 plus the half second.
    t.tm_year = 70;
    t.tm_mon = 0;
    t.tm_mday = 1;
    t.tm_wday = 4;
    t.tm_yday = 0;
    SetNumber(result, Date_FromSeconds(Date_Rebuild(&t)));
}

// ---- stepping ----

KW_BUILTIN(F_DateIncYear) { KW_UNUSED; Increment(result, args, Step::Year); }
KW_BUILTIN(F_DateIncMonth) { KW_UNUSED; Increment(result, args, Step::Month); }
KW_BUILTIN(F_DateIncWeek) { KW_UNUSED; Increment(result, args, Step::Week); }
KW_BUILTIN(F_DateIncDay) { KW_UNUSED; Increment(result, args, Step::Day); }
KW_BUILTIN(F_DateIncHour) { KW_UNUSED; Increment(result, args, Step::Hour); }
KW_BUILTIN(F_DateIncMinute) { KW_UNUSED; Increment(result, args, Step::Minute); }
KW_BUILTIN(F_DateIncSecond) { KW_UNUSED; Increment(result, args, Step::Second); }

// ---- reading fields ----

// A field of the breakdown, or the default when it fails.
#define DATE_FIELD(name, expression, fallback)            \
    KW_BUILTIN(name) {                                    \
        KW_UNUSED;                                        \
        struct tm t;                                      \
        if (!BreakdownArg(args, &t)) {                    \
            SetNumber(result, fallback);                  \
            return;                                       \
        }                                                 \
        SetNumber(result, double(expression));            \
    }

// Weekdays run from 0 for Sunday. The day of the year counts from 1, because the offset of 1
// cancels the day - 1 in Date_SecondsIntoYear, while hours, minutes and seconds of the year count
// from 0. The week is that day number divided by 7, so 1 to 6 January are week 0 and 7 January
// starts week 1.
DATE_FIELD(F_DateGetYear, t.tm_year + 1900, -1)
DATE_FIELD(F_DateGetMonth, t.tm_mon + 1, -1)
DATE_FIELD(F_DateGetDay, t.tm_mday, -1)
DATE_FIELD(F_DateGetWeekday, t.tm_wday, -1)
DATE_FIELD(F_DateGetHour, t.tm_hour, -1)
DATE_FIELD(F_DateGetMinute, t.tm_min, -1)
DATE_FIELD(F_DateGetSecond, t.tm_sec, -1)
DATE_FIELD(F_DateGetDayOfYear, SecondsIntoYearOf(t, 1) / 86400, 0)
DATE_FIELD(F_DateGetHourOfYear, SecondsIntoYearOf(t, 0) / 3600, 0)
DATE_FIELD(F_DateGetMinuteOfYear, SecondsIntoYearOf(t, 0) / 60, 0)
DATE_FIELD(F_DateGetSecondOfYear, SecondsIntoYearOf(t, 0), 0)
DATE_FIELD(F_DateGetWeek, (SecondsIntoYearOf(t, 1) / 86400) / 7, -1)
DATE_FIELD(F_DateDaysInMonth, DaysInMonth(t.tm_year + 1900, t.tm_mon), 0)
DATE_FIELD(F_DateDaysInYear, Date_IsLeapYear(t.tm_year + 1900) ? 366 : 365, 365)
DATE_FIELD(F_DateLeapYear, Date_IsLeapYear(t.tm_year + 1900) ? 1 : 0, 0)

#undef DATE_FIELD

KW_BUILTIN(F_DateIsToday) {
    KW_UNUSED;
    struct tm t;
    if (!BreakdownArg(args, &t)) {
        SetNumber(result, 0);
        return;
    }
    const struct tm now = Date_Now();
    // Year and day of the year settle the date, with both sides broken down under the same
    // setting.
    const bool today = t.tm_year == now.tm_year && t.tm_mon == now.tm_mon && t.tm_yday == now.tm_yday;
    SetNumber(result, today ? 1 : 0);
}

// ---- spans and comparisons ----

KW_BUILTIN(F_DateYearSpan) { KW_UNUSED; Span(result, args, 1.0 / kDaysPerYear); }
KW_BUILTIN(F_DateMonthSpan) { KW_UNUSED; Span(result, args, 1.0 / kDaysPerMonth); }
KW_BUILTIN(F_DateWeekSpan) { KW_UNUSED; Span(result, args, 1.0 / kDaysPerWeek); }
KW_BUILTIN(F_DateDaySpan) { KW_UNUSED; Span(result, args, 1.0); }
KW_BUILTIN(F_DateHourSpan) { KW_UNUSED; Span(result, args, 24.0); }
KW_BUILTIN(F_DateMinuteSpan) { KW_UNUSED; Span(result, args, 1440.0); }
KW_BUILTIN(F_DateSecondSpan) { KW_UNUSED; Span(result, args, kSecondsPerDay); }

KW_BUILTIN(F_DateCompareDatetime) {
    KW_UNUSED;
    const double a = Arg_GetReal(args, 0);
    const double b = Arg_GetReal(args, 1);
    SetNumber(result, Compare(a, b));
}

// Whole UTC days, whatever the setting.
KW_BUILTIN(F_DateCompareDate) {
    KW_UNUSED;
    const int32_t a = Arg_GetInt32(args, 0);
    const int32_t b = Arg_GetInt32(args, 1);
    SetNumber(result, Compare(a, b));
}

// The seconds of the day under the setting; a datetime that cannot be broken
// down counts as midnight.
KW_BUILTIN(F_DateCompareTime) {
    KW_UNUSED;
    const double a = Arg_GetReal(args, 0);
    const double b = Arg_GetReal(args, 1);
    // Both breakdowns share t, so the first sum must be finished before the second call overwrites
    // it. 01:02:03 counts as 3723.
    struct tm t;
    const int32_t secondsA = Date_Breakdown(a, &t) ? t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec : 0;
    const int32_t secondsB = Date_Breakdown(b, &t) ? t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec : 0;
    SetNumber(result, Compare(secondsA, secondsB));
}

// ---- text ----

KW_BUILTIN(F_DateDatetimeString) { KW_UNUSED; Text(result, args, "%c"); }
KW_BUILTIN(F_DateDateString) { KW_UNUSED; Text(result, args, "%x"); }
KW_BUILTIN(F_DateTimeString) { KW_UNUSED; Text(result, args, "%X"); }
