// Dates: a datetime is one double counting days since 1899-12-30 00:00 UTC
// (25569 is 1970-01-01 00:00:00 UTC), the fraction being the time of day in
// UTC. A process-wide setting picks whether datetimes are broken down into
// calendar fields, and fields rebuilt into datetimes, in the local zone or in
// UTC. Instants before 1970-01-01 00:00:00 UTC or after the end of the year
// 3000 cannot be broken down.
//
// Main thread only.
#pragma once

#include <stdint.h>
#include <time.h>

// True: the local zone (the start value); false: UTC.
extern bool Date_LocalZone;

// Whole seconds since the epoch to a datetime, kept half a second inside its second.
double Date_FromSeconds(int64_t seconds);
// A datetime to whole seconds since the epoch, truncated toward zero.
int64_t Date_ToSeconds(double datetime);
// Breaks a datetime down under the setting; false outside the range.
bool Date_Breakdown(double datetime, struct tm* out);
// Seconds since the epoch of the fields under the setting (normalising fields
// out of range as the C library does); -1 outside the range.
int64_t Date_Rebuild(struct tm* fields);
// Seconds from the start of the year (month 1-12); 0 for a negative year.
int64_t Date_SecondsIntoYear(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second);
bool Date_IsLeapYear(int32_t year);
// The current time broken down under the setting.
struct tm Date_Now();

// The date_* routines, in the misc registration's order.
struct RValue;
class ZBObjectBase;
#define DATE_ROUTINE(name) void name(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args)
DATE_ROUTINE(F_DateCurrentDatetime);
DATE_ROUTINE(F_DateCreateDatetime);
DATE_ROUTINE(F_DateValidDatetime);
DATE_ROUTINE(F_DateIncYear);
DATE_ROUTINE(F_DateIncMonth);
DATE_ROUTINE(F_DateIncWeek);
DATE_ROUTINE(F_DateIncDay);
DATE_ROUTINE(F_DateIncHour);
DATE_ROUTINE(F_DateIncMinute);
DATE_ROUTINE(F_DateIncSecond);
DATE_ROUTINE(F_DateGetYear);
DATE_ROUTINE(F_DateGetMonth);
DATE_ROUTINE(F_DateGetWeek);
DATE_ROUTINE(F_DateGetDay);
DATE_ROUTINE(F_DateGetHour);
DATE_ROUTINE(F_DateGetMinute);
DATE_ROUTINE(F_DateGetSecond);
DATE_ROUTINE(F_DateGetWeekday);
DATE_ROUTINE(F_DateGetDayOfYear);
DATE_ROUTINE(F_DateGetHourOfYear);
DATE_ROUTINE(F_DateGetMinuteOfYear);
DATE_ROUTINE(F_DateGetSecondOfYear);
DATE_ROUTINE(F_DateYearSpan);
DATE_ROUTINE(F_DateMonthSpan);
DATE_ROUTINE(F_DateWeekSpan);
DATE_ROUTINE(F_DateDaySpan);
DATE_ROUTINE(F_DateHourSpan);
DATE_ROUTINE(F_DateMinuteSpan);
DATE_ROUTINE(F_DateSecondSpan);
DATE_ROUTINE(F_DateCompareDatetime);
DATE_ROUTINE(F_DateCompareDate);
DATE_ROUTINE(F_DateCompareTime);
DATE_ROUTINE(F_DateDateOf);
DATE_ROUTINE(F_DateTimeOf);
DATE_ROUTINE(F_DateDatetimeString);
DATE_ROUTINE(F_DateDateString);
DATE_ROUTINE(F_DateTimeString);
DATE_ROUTINE(F_DateDaysInMonth);
DATE_ROUTINE(F_DateDaysInYear);
DATE_ROUTINE(F_DateLeapYear);
DATE_ROUTINE(F_DateIsToday);
DATE_ROUTINE(F_DateSetTimezone);
DATE_ROUTINE(F_DateGetTimezone);
#undef DATE_ROUTINE
