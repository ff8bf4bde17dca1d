/*
 * Checks date-times and time spans: construction, the day-number form, arithmetic, comparison,
 * formatting, parsing and conversion from file times. Results are mostly turned into text by Iso,
 * so that a mismatch reads as a date. Many checks are tables run through parameterised tests,
 * where a null expected text means that the result must be invalid. Tests whose texts depend on
 * the locale run in a fixture that pins LC_TIME, and the conversions to local time set their own
 * time zone.
 */
#include "core/TavDateTime.h"
#include "core/TavTextUtil.h"

#include "tests/DateTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace TAVLib;

namespace {

// Zero-padded years, which strftime's %Y does not give below 1000.
std::string Iso(const CTavDateTime& date)
{
    TavDateTimeParts p;
    // A date that is not Valid has no parts. Format then gives "Invalid DateTime" or, for Null, an
    // empty text, so a failed comparison shows the status.
    if (!date.GetParts(p))
        return date.Format("%Y");
    return FormatText("%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute, p.second);
}

using DateTimeLocale = PinnedTimeLocale;

} // namespace

TEST(DateTime, DefaultIsTheValidEpoch)
{
    const CTavDateTime date;
    EXPECT_EQ(date.GetStatus(), TavDateStatus::Valid);
    EXPECT_EQ(date.GetOleDate(), 0.0);
    // Day 0 of the day-number form is 1899-12-30, and a date set from a time alone falls on this
    // day as well.
    EXPECT_EQ(Iso(date), "1899-12-30 00:00:00");
}

// The parts are passed on unchecked, so a case may hold values no calendar has.
struct CalendarCase {
    int year, month, day, hour, minute, second;
    bool exists;
};

class DateTimeCalendar : public ::testing::TestWithParam<CalendarCase> {};

TEST_P(DateTimeCalendar, AcceptsOnlyDateTimesThatExist)
{
    const CalendarCase& c = GetParam();
    CTavDateTime date;
    // The return value, the status and GetParts must agree; a caller may rely on any of the three.
    EXPECT_EQ(date.SetDateTime(c.year, c.month, c.day, c.hour, c.minute, c.second), c.exists);
    EXPECT_EQ(date.GetStatus(), c.exists ? TavDateStatus::Valid : TavDateStatus::Invalid);
    TavDateTimeParts parts;
    // Stops here on a mismatch, because the parts are meaningful only when GetParts succeeded.
    ASSERT_EQ(date.GetParts(parts), c.exists);
    if (c.exists) {
        EXPECT_EQ(parts.year, c.year);
        EXPECT_EQ(parts.month, c.month);
        EXPECT_EQ(parts.day, c.day);
        EXPECT_EQ(parts.hour, c.hour);
        EXPECT_EQ(parts.minute, c.minute);
        EXPECT_EQ(parts.second, c.second);
    }
}

// Years run from 100 to 9999. 2000 is a leap year because 400 divides it, 1900 is not. Parts out
// of range are refused and not carried over: April 31 does not become May 1, and second 60 does
// not become the next minute.
INSTANTIATE_TEST_SUITE_P(Cases, DateTimeCalendar,
    ::testing::Values(
        CalendarCase{2008, 2, 29, 0, 0, 0, true},
        CalendarCase{2000, 2, 29, 12, 0, 0, true},
        CalendarCase{100, 1, 1, 0, 0, 0, true},
        CalendarCase{9999, 12, 31, 23, 59, 59, true},
        CalendarCase{1850, 6, 1, 6, 30, 0, true},
        CalendarCase{2008, 2, 30, 0, 0, 0, false},
        CalendarCase{1900, 2, 29, 0, 0, 0, false},
        CalendarCase{99, 12, 31, 0, 0, 0, false},
        CalendarCase{10000, 1, 1, 0, 0, 0, false},
        CalendarCase{2008, 13, 1, 0, 0, 0, false},
        CalendarCase{2008, 0, 1, 0, 0, 0, false},
        CalendarCase{2008, 4, 31, 0, 0, 0, false},
        CalendarCase{0, 0, 0, 0, 0, 0, false},
        CalendarCase{2008, 1, 1, 24, 0, 0, false},
        CalendarCase{2008, 1, 1, 0, 60, 0, false},
        CalendarCase{2008, 1, 1, 0, 0, 60, false},
        CalendarCase{2008, 1, 1, -1, 0, 0, false}));

struct OleCase {
    // The whole part counts days from 1899-12-30. The size of the fraction is the time of day,
    // also when the number is negative.
    double days;
    const char* expected; // nullptr: out of range
};

class DateTimeOleDate : public ::testing::TestWithParam<OleCase> {};

TEST_P(DateTimeOleDate, ReadsTheFractionAsTimeOfDayOnBothSidesOfTheEpoch)
{
    const OleCase& c = GetParam();
    const CTavDateTime date = CTavDateTime::FromOleDate(c.days);
    if (!c.expected) {
        EXPECT_EQ(date.GetStatus(), TavDateStatus::Invalid);
        return;
    }
    ASSERT_EQ(date.GetStatus(), TavDateStatus::Valid);
    EXPECT_EQ(Iso(date), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DateTimeOleDate,
    ::testing::Values(
        OleCase{0.0, "1899-12-30 00:00:00"},
        OleCase{1.5, "1899-12-31 12:00:00"},
        OleCase{-1.25, "1899-12-29 06:00:00"},
        OleCase{-1.75, "1899-12-29 18:00:00"},
        OleCase{-0.5, "1899-12-30 12:00:00"},
        OleCase{-2.0, "1899-12-28 00:00:00"},
        OleCase{-657434.0, "0100-01-01 00:00:00"},
        OleCase{2958465.0 + 86399.0 / 86400, "9999-12-31 23:59:59"},
        OleCase{-657435.0, nullptr},
        OleCase{2958466.0, nullptr},
        OleCase{std::numeric_limits<double>::quiet_NaN(), nullptr},
        OleCase{1e300, nullptr}));

TEST(DateTime, WritesDaysBeforeTheEpochWithTheTimeOfDayAsPositiveFraction)
{
    EXPECT_EQ(CTavDateTime(1899, 12, 29, 6, 0, 0).GetOleDate(), -1.25);
    EXPECT_EQ(CTavDateTime(1899, 12, 29, 18, 0, 0).GetOleDate(), -1.75);
    EXPECT_EQ(CTavDateTime(1899, 12, 31, 12, 0, 0).GetOleDate(), 1.5);
    // 10:20:30 is 37230/86400 of a day, which a double cannot hold exactly, so reading it back has
    // to round to the second.
    const CTavDateTime date(2008, 7, 15, 10, 20, 30);
    EXPECT_EQ(Iso(CTavDateTime::FromOleDate(date.GetOleDate())), "2008-07-15 10:20:30");
}

// The start is given as year, month, day, hour, minute, second; the span as days, hours, minutes,
// seconds, or as a number of days.
struct ShiftCase {
    CTavDateTime start;
    CTavDateTimeSpan span;
    const char* expected; // nullptr: the result is out of range
};

class DateTimeArithmetic : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(DateTimeArithmetic, AddsSpansOnTheContinuousTimeLine)
{
    const ShiftCase& c = GetParam();
    const CTavDateTime later = c.start + c.span;
    if (!c.expected) {
        EXPECT_EQ(later.GetStatus(), TavDateStatus::Invalid);
        return;
    }
    EXPECT_EQ(Iso(later), c.expected);
    // Subtracting the span has to lead back to the start, also across the epoch.
    EXPECT_EQ(Iso(later - c.span), Iso(c.start));
}

// Day numbers cannot simply be added before the epoch. 1899-12-29 06:00 is -1.25; adding 0.5 gives
// -0.75, which would read as 1899-12-30 18:00. The right answer is 1899-12-29 18:00, which is
// -1.75. The last two cases leave the range by one second at either end.
INSTANTIATE_TEST_SUITE_P(Cases, DateTimeArithmetic,
    ::testing::Values(
        ShiftCase{{2008, 12, 31, 23, 0, 0}, {1, 2, 0, 0}, "2009-01-02 01:00:00"},
        ShiftCase{{2010, 5, 1, 12, 0, 0}, CTavDateTimeSpan(-(1 + 30.0 / 1440)), "2010-04-30 11:30:00"},
        ShiftCase{{2008, 2, 28, 23, 59, 59}, {0, 0, 0, 1}, "2008-02-29 00:00:00"},
        ShiftCase{{1900, 3, 1, 0, 0, 0}, {-1, 0, 0, 0}, "1900-02-28 00:00:00"},
        ShiftCase{{1899, 12, 30, 1, 0, 0}, {0, -2, 0, 0}, "1899-12-29 23:00:00"},
        ShiftCase{{1899, 12, 29, 6, 0, 0}, {0, 12, 0, 0}, "1899-12-29 18:00:00"},
        ShiftCase{{1899, 12, 29, 18, 0, 0}, {0, 12, 0, 0}, "1899-12-30 06:00:00"},
        ShiftCase{{1850, 1, 1, 6, 0, 0}, {-1, -12, 0, 0}, "1849-12-30 18:00:00"},
        ShiftCase{{9999, 12, 31, 23, 59, 59}, {0, 0, 0, 1}, nullptr},
        ShiftCase{{100, 1, 1, 0, 0, 0}, {0, 0, 0, -1}, nullptr}));

TEST(DateTime, ArithmeticKeepsInvalidOverNullOverValid)
{
    CTavDateTime null;
    null.SetStatus(TavDateStatus::Null);
    // February 30 makes the constructor leave an Invalid date.
    const CTavDateTime invalid(2008, 2, 30, 0, 0, 0);
    CTavDateTimeSpan badSpan(std::nan(""));
    CTavDateTimeSpan nullSpan;
    nullSpan.SetStatus(TavDateStatus::Null);

    EXPECT_EQ((null + CTavDateTimeSpan(1.0)).GetStatus(), TavDateStatus::Null);
    EXPECT_EQ((invalid + CTavDateTimeSpan(1.0)).GetStatus(), TavDateStatus::Invalid);
    EXPECT_EQ((CTavDateTime() + badSpan).GetStatus(), TavDateStatus::Invalid);
    EXPECT_EQ((CTavDateTime() + nullSpan).GetStatus(), TavDateStatus::Null);
    // The worse status wins whichever operand it comes from: here the span's Invalid beats the
    // date's Null.
    EXPECT_EQ((null + badSpan).GetStatus(), TavDateStatus::Invalid);
}

TEST(DateTime, ComparesByTimeAndCallsAnythingNotValidEqual)
{
    const CTavDateTime early(2008, 1, 1, 0, 0, 0);
    const CTavDateTime late(2008, 1, 1, 0, 0, 1);
    EXPECT_EQ(early.Compare(late), -1);
    EXPECT_EQ(late.Compare(early), 1);
    EXPECT_EQ(late.Compare(late), 0);
    // A result of 0 therefore does not prove that two dates are equal; the status has to be
    // checked too.
    EXPECT_EQ(early.Compare(CTavDateTime(2008, 2, 30, 0, 0, 0)), 0);
}

TEST(DateTimeSpan, SplitsIntoDaysAndTwoDigitParts)
{
    const CTavDateTimeSpan span(3, 4, 5, 6);
    EXPECT_EQ(span.Format("+ %D / %H:%M:%S"), "+ 3 / 04:05:06");
    // "%%" gives a single percent sign, and an unknown letter is copied together with its percent
    // sign.
    EXPECT_EQ(span.Format("100%% %X"), "100% %X");
    // Excess parts carry upwards: 25 hours and 61 minutes are 1561 minutes, that is 1 day and 121
    // minutes, shown as "1 02:01".
    EXPECT_EQ(CTavDateTimeSpan(0, 25, 61, 0).Format("%D %H:%M"), "1 02:01");
    EXPECT_EQ(CTavDateTimeSpan(123, 0, 0, 0).Format("%D"), "123");
}

TEST(DateTimeSpan, RoundsDaysToTheNearestSecond)
{
    EXPECT_EQ(CTavDateTimeSpan(1 + 30.0 / 1440).GetTotalSeconds(), 86400 + 1800);
    // 0.4 of a second rounds down to 0, and 0.6 rounds up to 1.
    EXPECT_EQ(CTavDateTimeSpan(0.4 / 86400).GetTotalSeconds(), 0);
    EXPECT_EQ(CTavDateTimeSpan(0.6 / 86400).GetTotalSeconds(), 1);
    // Parts of a negative span are cut towards zero and all carry the sign: -1.5 days is -1 day
    // and -12 hours, not -2 days and +12 hours.
    EXPECT_EQ(CTavDateTimeSpan(-1.5).GetDays(), -1);
    EXPECT_EQ(CTavDateTimeSpan(-1.5).GetHours(), -12);
    EXPECT_DOUBLE_EQ(CTavDateTimeSpan(0, 6, 0, 0).GetTotalDays(), 0.25);
}

TEST(DateTimeSpan, NotFiniteIsInvalidAndFormatsEmpty)
{
    const CTavDateTimeSpan span(std::numeric_limits<double>::infinity());
    EXPECT_EQ(span.GetStatus(), TavDateStatus::Invalid);
    // An invalid span formats as an empty text, unlike an invalid date, which says so in words.
    EXPECT_EQ(span.Format("%D"), "");
}

TEST_F(DateTimeLocale, FormatsStrftimeFormatsAcrossTheEpoch)
{
    // %a and %A print names from LC_TIME, which is why these checks need the pinned locale. July
    // 15 is day 197 because 2008 has a February 29: 182 days up to the end of June, plus 15.
    EXPECT_EQ(CTavDateTime(2008, 7, 15, 10, 20, 30).Format("%a %j %d.%m.%Y"), "Tue 197 15.07.2008");
    EXPECT_EQ(CTavDateTime(1850, 6, 1, 6, 30, 0).Format("%A %d.%m.%Y %H:%M"), "Saturday 01.06.1850 06:30");
}

TEST_F(DateTimeLocale, FormatsInvalidAndNullSpecially)
{
    CTavDateTime date(2008, 2, 30, 0, 0, 0);
    EXPECT_EQ(date.Format("%Y"), "Invalid DateTime");
    EXPECT_EQ(date.Format(TavDateForm::DateTime), "Invalid DateTime");
    // Setting the status alone is enough to change what Format gives.
    date.SetStatus(TavDateStatus::Null);
    EXPECT_EQ(date.Format("%Y"), "");
}

TEST_F(DateTimeLocale, LocaleFormsCarryFourDigitYears)
{
    // The "C" locale's own date form has a two-digit year, which would turn 1950 into "50" and
    // lose the century when parsed back.
    const CTavDateTime date(1950, 7, 15, 10, 20, 30);
    EXPECT_EQ(date.Format(TavDateForm::DateTime), "07/15/1950 10:20:30");
    EXPECT_EQ(date.Format(TavDateForm::DateOnly), "07/15/1950");
    EXPECT_EQ(date.Format(TavDateForm::TimeOnly), "10:20:30");
}

struct ParseCase {
    TavDateForm form;
    const char* text;
    const char* expected; // nullptr: the text is refused
};

// The locale fixture already derives from testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would add a second Test base.
class DateTimeParse : public DateTimeLocale, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(DateTimeParse, AcceptsLocaleExifAndIsoFormsOfRealDates)
{
    const ParseCase& c = GetParam();
    // Starts from a valid date so that a refused text is seen to set Invalid and not just to leave
    // the old value.
    CTavDateTime date(2001, 1, 1, 1, 1, 1);
    EXPECT_EQ(date.Parse(c.text, c.form), c.expected != nullptr) << c.text;
    if (c.expected)
        EXPECT_EQ(Iso(date), c.expected) << c.text;
    else
        EXPECT_EQ(date.GetStatus(), TavDateStatus::Invalid) << c.text;
}

constexpr auto kFull = TavDateForm::DateTime;
constexpr auto kDate = TavDateForm::DateOnly;
constexpr auto kTime = TavDateForm::TimeOnly;

// The text must match its form completely: a missing time, a time after a date-only text or a
// trailing "x" is refused, while blanks and line ends around the text are accepted. A date alone
// means midnight, and a time alone falls on 1899-12-30.
INSTANTIATE_TEST_SUITE_P(Cases, DateTimeParse,
    ::testing::Values(
        ParseCase{kFull, "07/15/2008 10:20:30", "2008-07-15 10:20:30"},
        ParseCase{kFull, "2008:07:15 10:20:30", "2008-07-15 10:20:30"},
        ParseCase{kFull, "2008-07-15 10:20:30", "2008-07-15 10:20:30"},
        ParseCase{kFull, " 2008-07-15 10:20:30 \n", "2008-07-15 10:20:30"},
        ParseCase{kFull, "01/01/0100 00:00:00", "0100-01-01 00:00:00"},
        ParseCase{kFull, "2008:02:30 10:20:30", nullptr},
        ParseCase{kFull, "02/30/2008 10:20:30", nullptr},
        ParseCase{kFull, "2008-07-15 24:00:00", nullptr},
        ParseCase{kFull, "2008-07-15 10:20:60", nullptr},
        ParseCase{kFull, "2008-07-15", nullptr},
        ParseCase{kFull, "2008-07-15 10:20:30 x", nullptr},
        ParseCase{kFull, "", nullptr},
        ParseCase{kDate, "07/15/2008", "2008-07-15 00:00:00"},
        ParseCase{kDate, "2008:07:15", "2008-07-15 00:00:00"},
        ParseCase{kDate, "2008-07-15", "2008-07-15 00:00:00"},
        ParseCase{kDate, "2007-02-29", nullptr},
        ParseCase{kDate, "2008-07-15 10:20:30", nullptr},
        ParseCase{kTime, "10:20:30", "1899-12-30 10:20:30"},
        ParseCase{kTime, "25:00:00", nullptr},
        ParseCase{kTime, "10:20", nullptr},
        ParseCase{kTime, "2008-07-15", nullptr}));

TEST_F(DateTimeLocale, ParsesWhatItFormats)
{
    const CTavDateTime dates[] = {
        {2008, 7, 15, 10, 20, 30}, {1850, 6, 1, 23, 59, 59}, {100, 1, 1, 0, 0, 0}, {9999, 12, 31, 12, 0, 1}};
    for (const CTavDateTime& date : dates) {
        CTavDateTime parsed;
        // Must hold before the comparison below, since Compare also gives 0 for a date that failed
        // to parse.
        ASSERT_TRUE(parsed.Parse(date.Format(TavDateForm::DateTime), TavDateForm::DateTime)) << Iso(date);
        EXPECT_EQ(parsed.Compare(date), 0) << Iso(date);
        ASSERT_TRUE(parsed.Parse(date.Format(TavDateForm::DateOnly), TavDateForm::DateOnly));
        // The first ten characters of the Iso text are the date, so the time is expected to be
        // midnight.
        EXPECT_EQ(Iso(parsed), Iso(date).substr(0, 10) + " 00:00:00");
    }
}

TEST(DateTimeFileTime, ConvertsUtcToLocalTime)
{
    {
        // The inner block restores the previous zone before the next one is set.
        const ScopedTimeZone zone("UTC0");
        EXPECT_EQ(Iso(CTavDateTime::FromFileTime(kTestFileTime)), "2008-07-15 10:20:30");
    }
    // POSIX zone values count hours west of UTC, so "XYZ-2" lies two hours ahead and 10:20:30
    // becomes 12:20:30.
    const ScopedTimeZone zone("XYZ-2");
    EXPECT_EQ(Iso(CTavDateTime::FromFileTime(kTestFileTime)), "2008-07-15 12:20:30");
}

TEST(DateTimeFileTime, ZeroAndOverlargeTimesAreInvalid)
{
    EXPECT_EQ(CTavDateTime::FromFileTime(0).GetStatus(), TavDateStatus::Invalid);
    // The largest 64-bit file time lies tens of thousands of years ahead, far beyond the year
    // 9999.
    EXPECT_EQ(CTavDateTime::FromFileTime(~0ull).GetStatus(), TavDateStatus::Invalid);
}
