/*
 * Checks the metadata values that hold dates, times and GPS coordinates, each in its raw bytes and
 * its displayed text. Raw bytes go in through LoadRaw and come out through RawOf, text goes in
 * through SetText and out through TextOf, and the tests compare one form with the other. CopyTo is
 * how an edited value reaches the value already in an image; depending on the kind it shifts,
 * merges or replaces in place. A value can refuse to give its raw form although IsValid holds, so
 * the tests look at both.
 */
#include "core/TavVarDate.h"

#include "tests/DateTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TAVLib;

namespace {

using ExifDateTimeText = PinnedTimeLocale;
using IptcDateText = PinnedTimeLocale;
using IptcTimeText = PinnedTimeLocale;

// Turns a refusal by GetData into the text "<failed>", so that "cannot be written" can be compared
// like any other result. The buffer has exactly the size the value reports.
std::string RawOf(const CTavVar& value)
{
    std::string raw(static_cast<size_t>(value.GetSize()), '\0');
    if (!value.GetData(raw.data(), value.GetSize(), TavLittleEndian))
        return "<failed>";
    return raw;
}

std::string TextOf(const CTavVar& value)
{
    std::string text;
    return value.GetText(text, 0) ? text : "<failed>";
}

// The byte length and the element count are passed separately because a load may be refused for
// either. The count is the number of characters for Exif dates, 1 for IPTC values and the number
// of fractions for coordinates.
bool LoadRaw(CTavVar& value, std::string_view raw, int32_t count)
{
    return value.SetData(raw.data(), static_cast<int32_t>(raw.size()), count, TavLittleEndian);
}

CTavPtr<CTavVarExifDateTime> ExifDate(int year, int month, int day, int hour, int minute, int second)
{
    CTavPtr<CTavVarExifDateTime> value = MakeTav<CTavVarExifDateTime>();
    value->SetDateTime(CTavDateTime(year, month, day, hour, minute, second));
    return value;
}

CTavPtr<CTavVarIptcTime> LoadedIptcTime(std::string_view raw)
{
    CTavPtr<CTavVarIptcTime> value = MakeTav<CTavVarIptcTime>();
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failed load is recorded
    // and the value is returned all the same.
    EXPECT_TRUE(LoadRaw(*value, raw, 1));
    return value;
}

std::vector<TavRational> FractionsOf(const CTavVarExifGpsCoord& value)
{
    std::vector<TavRational> fractions;
    for (int32_t i = 0; i < value.GetCount(); ++i)
        fractions.push_back(value.GetRational(i));
    return fractions;
}

// Builds the bytes with the plain rational kind, so the expected raw form does not depend on the
// coordinate class under test. Each fraction takes 8 bytes, in the same little-endian order that
// LoadRaw reads.
std::string RawFractions(const std::vector<TavRational>& fractions)
{
    CTavVarRational raw;
    raw.SetElements(fractions);
    return RawOf(raw);
}

} // namespace

struct KindRecord {
    CTavVarPtr value;
    const char* className;
    uint16_t type;
    int32_t count;
    // In bytes, as written to the raw form.
    int32_t size;
};

TEST(DateKinds, HaveTheirClassNamesTypeCodesAndSizes)
{
    // The coordinate is built with a fill value because a default one is not valid; three
    // fractions of 8 bytes make its 24.
    const KindRecord kinds[] = {
        {MakeTav<CTavVarExifDateTime>(), "TAVLib::CTavVarExifDateTime", TavTypeAscii, 19, 19},
        {MakeTav<CTavVarSysDateTime>(), "TAVLib::CTavVarSysDateTime", TavTypeSysDateTime, 1, 8},
        {MakeTav<CTavVarIptcDate>(), "TAVLib::CTavVarIptcDate", TavTypeIptcDate, 1, 8},
        {MakeTav<CTavVarIptcTime>(), "TAVLib::CTavVarIptcTime", TavTypeIptcTime, 1, 11},
        {MakeTav<CTavVarExifGpsCoord>(TavRational{}), "TAVLib::CTavVarExifGpsCoord", TavTypeRational, 3, 24},
    };
    for (const KindRecord& kind : kinds) {
        EXPECT_STREQ(kind.value->GetClassInfo()->name, kind.className);
        EXPECT_TRUE(IsKindOf(kind.value.Get(), CTavVar::ClassInfo)) << kind.className;
        EXPECT_EQ(kind.value->GetType(), kind.type) << kind.className;
        EXPECT_EQ(kind.value->GetCount(), kind.count) << kind.className;
        EXPECT_EQ(kind.value->GetSize(), kind.size) << kind.className;
        int32_t element = 0;
        // Access to single elements as integers is refused by all these kinds, even by the
        // coordinate, which does have several elements.
        EXPECT_FALSE(kind.value->GetAt(element, 0)) << kind.className;
        EXPECT_FALSE(kind.value->SetAt(1, 0)) << kind.className;
    }
}

TEST(ExifDateTimeValue, LoadsRawTextWithTerminatorAndWritesNineteenCharacters)
{
    CTavVarExifDateTime value;
    // The length 20 keeps the terminating zero inside the string; the value accepts it on loading
    // but does not write it back.
    const std::string raw("2008:07:15 10:20:30\0", 20);
    ASSERT_TRUE(LoadRaw(value, raw, 20));
    EXPECT_EQ(RawOf(value), "2008:07:15 10:20:30");
    char shortBuffer[18];
    // One byte too few makes the call fail; the text is not cut to fit.
    EXPECT_FALSE(value.GetData(shortBuffer, sizeof shortBuffer, TavLittleEndian));
}

TEST(ExifDateTimeValue, RefusesShortBlankAndImpossibleRawDatesAndKeepsItsValue)
{
    CTavVarExifDateTime value;
    ASSERT_TRUE(LoadRaw(value, "2001:02:03 04:05:06", 19));
    // The first entry has enough bytes but too small a count. The others have the right count, but
    // a text that is blank, too short or no real date or time.
    const struct {
        std::string_view raw;
        int32_t count;
    } refused[] = {
        {"2008:07:15 10:20:30", 18}, {"2008:02:30 10:20:30", 19}, {"0000:00:00 00:00:00", 19},
        {"    :  :     :  :  ", 19}, {"2008:07:15 10:20", 19},   {"2008:07:15 25:20:30", 19},
    };
    for (const auto& c : refused)
        EXPECT_FALSE(LoadRaw(value, c.raw, c.count)) << c.raw;
    // Here the count promises 19 characters and the length offers 18, so reading by the count
    // alone would run past the end.
    EXPECT_FALSE(value.SetData("2008:07:15 10:20:30", 18, 19, TavLittleEndian));
    EXPECT_FALSE(value.SetData(nullptr, 19, 19, TavLittleEndian));
    // A refused load keeps the previous date, whereas a refused text leaves an invalid one.
    EXPECT_EQ(RawOf(value), "2001:02:03 04:05:06");
}

TEST(ExifDateTimeValue, WritesYearsBelowOneThousandWithFourDigits)
{
    EXPECT_EQ(RawOf(*ExifDate(100, 1, 2, 3, 4, 5)), "0100:01:02 03:04:05");
}

struct CopyCase {
    // '+' and '-' move the target's date by the shift; '=' replaces it with the edit's own date.
    char mode;
    CTavDateTimeSpan shift;
    CTavDateTime target;
    const char* expected;
};

class ExifDateTimeCopy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(ExifDateTimeCopy, ShiftsTheTargetsOwnDateInPlace)
{
    const CopyCase& c = GetParam();
    CTavVarExifDateTime edit;
    // For '+' and '-' this date must not show up in the result: only the shift may take effect.
    edit.SetDateTime(CTavDateTime(2001, 1, 1, 0, 0, 0));
    if (c.mode != '=')
        edit.SetShift(c.mode, c.shift);
    CTavPtr<CTavVarExifDateTime> image = MakeTav<CTavVarExifDateTime>();
    image->SetDateTime(c.target);
    CTavVarPtr handle = image;

    edit.CopyTo(handle);

    // The handle still points to the same object, so others that hold the image's value see the
    // new date too.
    EXPECT_EQ(handle.Get(), image.Get());
    // The shift is used up by the copy. If the mode travelled along, the image's value would
    // become a pending shift without a raw form.
    EXPECT_EQ(image->GetMode(), '=');
    EXPECT_EQ(RawOf(*image), c.expected);
}

// 2008-12-31 23:00 plus 1 day and 2 hours crosses the year and gives 2009-01-02 01:00. The '-'
// cases hold a positive span; the direction comes from the mode alone.
INSTANTIATE_TEST_SUITE_P(Cases, ExifDateTimeCopy,
    ::testing::Values(
        CopyCase{'+', {1, 2, 0, 0}, {2008, 12, 31, 23, 0, 0}, "2009:01:02 01:00:00"},
        CopyCase{'-', CTavDateTimeSpan(1 + 30.0 / 1440), {2010, 5, 1, 12, 0, 0}, "2010:04:30 11:30:00"},
        CopyCase{'-', {0, 1, 0, 0}, {2000, 1, 1, 0, 30, 0}, "1999:12:31 23:30:00"},
        CopyCase{'=', {}, {2008, 12, 31, 23, 0, 0}, "2001:01:01 00:00:00"}));

TEST(ExifDateTimeValue, CopyWithUnknownModeChangesNothing)
{
    CTavVarExifDateTime edit;
    // SetShift takes any character. The mistake shows in IsValid, and CopyTo then leaves the
    // target as it was.
    edit.SetShift('?', CTavDateTimeSpan(1, 0, 0, 0));
    EXPECT_FALSE(edit.IsValid());
    CTavVarPtr image = ExifDate(2008, 1, 1, 0, 0, 0);
    edit.CopyTo(image);
    EXPECT_EQ(RawOf(*image), "2008:01:01 00:00:00");
}

TEST(ExifDateTimeValue, CopyIntoAnotherKindOrNothingGivesAClone)
{
    CTavVarExifDateTime edit;
    edit.SetShift('+', CTavDateTimeSpan(0, 1, 0, 0));
    CTavVarPtr empty;
    CTavVarPtr text = MakeTav<CTavVarAscii>("x", 0);
    // An empty handle and a value of another kind are treated alike: there is no date to shift, so
    // the handle receives a new object.
    for (CTavVarPtr* target : {&empty, &text}) {
        edit.CopyTo(*target);
        const auto* copy = TavCast<CTavVarExifDateTime>(target->Get());
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, &edit);
        // The clone keeps the mode and the span, so the shift is still pending and not applied to
        // some default date.
        EXPECT_EQ(copy->GetMode(), '+');
        EXPECT_EQ(copy->GetShift(), edit.GetShift());
    }
}

TEST(ExifDateTimeValue, ShiftHasNoRawFormOfItsOwn)
{
    CTavPtr<CTavVarExifDateTime> value = ExifDate(2008, 1, 1, 0, 0, 0);
    value->SetShift('+', CTavDateTimeSpan(1, 0, 0, 0));
    EXPECT_TRUE(value->IsValid());
    // A shift means something only together with a target's date. It is valid as an edit but has
    // nothing to write until CopyTo applies it.
    EXPECT_EQ(RawOf(*value), "<failed>");
}

struct ShiftTextCase {
    const char* text;
    bool accepted;
    char mode;
    // The size of the shift without its sign; "- 0 / 01:30:00" gives mode '-' and +5400 seconds.
    int64_t seconds;
};

class ExifDateTimeShiftText : public ::testing::TestWithParam<ShiftTextCase> {};

TEST_P(ExifDateTimeShiftText, ReadsSignDaysAndTimeOfTheSpan)
{
    const ShiftTextCase& c = GetParam();
    CTavPtr<CTavVarExifDateTime> value = ExifDate(2008, 1, 1, 0, 0, 0);
    EXPECT_EQ(value->SetText(c.text, 0), c.accepted) << c.text;
    // A refused text must leave the mode at '=' and the span at zero, not half of what was read.
    EXPECT_EQ(value->GetMode(), c.mode) << c.text;
    EXPECT_EQ(value->GetShift().GetTotalSeconds(), c.seconds) << c.text;
    EXPECT_EQ(value->GetDateTime().Compare(CTavDateTime(2008, 1, 1, 0, 0, 0)), 0);
}

// Blanks around the sign and the slash are optional, but the slash and all three time parts are
// required. Hours may exceed 23: 25:00:00 gives 90000 seconds. A day count of ten digits is
// refused.
INSTANTIATE_TEST_SUITE_P(Cases, ExifDateTimeShiftText,
    ::testing::Values(
        ShiftTextCase{"- 0 / 01:30:00", true, '-', 5400},
        ShiftTextCase{" + 0 / 01:30:00", true, '+', 5400},
        ShiftTextCase{"+3/04:05:06", true, '+', 3 * 86400 + 4 * 3600 + 5 * 60 + 6},
        ShiftTextCase{"+ 0 / 25:00:00", true, '+', 25 * 3600},
        ShiftTextCase{"+ 3 04:05:06", false, '=', 0},
        ShiftTextCase{"+ 3 / 04:05", false, '=', 0},
        ShiftTextCase{"x 3 / 04:05:06", false, '=', 0},
        ShiftTextCase{"", false, '=', 0},
        ShiftTextCase{"+ 1234567890 / 00:00:00", false, '=', 0}));

TEST(ExifDateTimeValue, GivesBackTheShiftTextItRead)
{
    // These texts already have the spacing and the zero padding that the value writes; only then
    // can input and output be equal.
    const char* texts[] = {"- 0 / 01:30:00", "+ 3 / 04:05:06", "+ 365 / 23:59:59"};
    for (const char* text : texts) {
        CTavVarExifDateTime value;
        ASSERT_TRUE(value.SetText(text, 0));
        EXPECT_EQ(TextOf(value), text);
    }
}

TEST_F(ExifDateTimeText, ShowsAndReadsTheLocaleForm)
{
    CTavPtr<CTavVarExifDateTime> value = ExifDate(2008, 7, 15, 10, 20, 30);
    EXPECT_EQ(TextOf(*value), "07/15/2008 10:20:30");

    CTavVarExifDateTime parsed;
    // What is shown must be readable again. The form with colons, as stored in the image, is
    // accepted next to the locale form.
    ASSERT_TRUE(parsed.SetText(TextOf(*value), 0));
    EXPECT_EQ(RawOf(parsed), "2008:07:15 10:20:30");
    ASSERT_TRUE(parsed.SetText("2009:01:02 03:04:05", 0));
    EXPECT_EQ(RawOf(parsed), "2009:01:02 03:04:05");
}

TEST_F(ExifDateTimeText, DateLeavesTheModeAlone)
{
    CTavVarExifDateTime value;
    value.SetShift('+', CTavDateTimeSpan(1, 0, 0, 0));
    // A text without a sign sets the date only. The value still acts as a shift when copied,
    // because CopyTo goes by the mode.
    ASSERT_TRUE(value.SetText("2008-07-15 10:20:30", 0));
    EXPECT_EQ(value.GetMode(), '+');
    EXPECT_EQ(value.GetDateTime().Compare(CTavDateTime(2008, 7, 15, 10, 20, 30)), 0);
}

TEST_F(ExifDateTimeText, FailedDateLeavesAnInvalidDate)
{
    CTavPtr<CTavVarExifDateTime> value = ExifDate(2008, 7, 15, 10, 20, 30);
    // The old date is gone after a failed text: the value then shows "Invalid DateTime" and
    // refuses to be written, so a wrong entry cannot pass as the former date.
    EXPECT_FALSE(value->SetText("2008-02-30 10:20:30", 0));
    EXPECT_EQ(TextOf(*value), "Invalid DateTime");
    EXPECT_EQ(RawOf(*value), "<failed>");
    EXPECT_FALSE(value->SetText("July 2008", 0));
}

TEST(ExifDateTimeValue, ComparesDatesOfItsOwnKindOnly)
{
    EXPECT_EQ(ExifDate(2008, 1, 1, 0, 0, 0)->Compare(*ExifDate(2009, 1, 1, 0, 0, 0)), -1);
    EXPECT_EQ(ExifDate(2009, 1, 1, 0, 0, 0)->Compare(*ExifDate(2008, 1, 1, 0, 0, 0)), 1);
    // For another kind the result is 0, so 0 does not prove equality here.
    EXPECT_EQ(ExifDate(2008, 1, 1, 0, 0, 0)->Compare(CTavVarAscii("2009", 0)), 0);
}

TEST(SysDateTimeValue, ShowsTheFileTimeInLocalTime)
{
    const ScopedTimeZone zone("XYZ-1");
    // "XYZ-1" is one hour ahead of UTC, so 10:20:30 becomes 11:20:30. The day.month.year form is
    // fixed and does not follow the locale, unlike the Exif date.
    EXPECT_EQ(TextOf(CTavVarSysDateTime(kTestFileTime)), "15.07.2008 11:20:30");
}

TEST(SysDateTimeValue, FailedConversionShowsInvalidAndNullShowsNothing)
{
    // The explicit type selects the constructor that takes a file time; zero counts as no time and
    // converts to an invalid date.
    EXPECT_EQ(TextOf(CTavVarSysDateTime(uint64_t{0})), "Invalid DateTime");
    CTavDateTime null;
    null.SetStatus(TavDateStatus::Null);
    EXPECT_EQ(TextOf(CTavVarSysDateTime(null)), "");
}

TEST(SysDateTimeValue, IsShownOnlyNeverWrittenOrParsed)
{
    CTavVarSysDateTime value(CTavDateTime(2008, 7, 15, 10, 20, 30));
    EXPECT_TRUE(value.IsValid());
    EXPECT_FALSE(value.SetText("15.07.2008 10:20:30", 0));
    // Eight bytes are exactly the size this kind reports, so the refusal is not a matter of
    // length.
    EXPECT_FALSE(LoadRaw(value, "20080715", 1));
    EXPECT_EQ(RawOf(value), "<failed>");
    EXPECT_EQ(value.Compare(CTavVarSysDateTime(CTavDateTime(2009, 1, 1, 0, 0, 0))), -1);
    // Against another kind this gives 1, while the Exif date gives 0.
    EXPECT_EQ(value.Compare(CTavVarIptcDate()), 1);
}

TEST(IptcDateValue, LoadsEightDigitsAndWritesThemBack)
{
    CTavVarIptcDate value;
    ASSERT_TRUE(LoadRaw(value, "20081224", 1));
    EXPECT_EQ(RawOf(value), "20081224");
    // One digit too few, one too many, and a February 30; each must leave the loaded date in
    // place, as the last check shows.
    EXPECT_FALSE(LoadRaw(value, "2008122", 1));
    EXPECT_FALSE(LoadRaw(value, "200812245", 1));
    EXPECT_FALSE(LoadRaw(value, "20080230", 1));
    EXPECT_EQ(RawOf(value), "20081224");
}

TEST_F(IptcDateText, ShowsAndReadsTheLocaleDate)
{
    CTavVarIptcDate value;
    ASSERT_TRUE(LoadRaw(value, "20081224", 1));
    // The text follows the pinned locale, while the raw form stays eight digits without
    // separators.
    EXPECT_EQ(TextOf(value), "12/24/2008");
    CTavVarIptcDate parsed;
    ASSERT_TRUE(parsed.SetText(TextOf(value), 0));
    EXPECT_EQ(RawOf(parsed), "20081224");
    ASSERT_TRUE(parsed.SetText("2009-01-31", 0));
    EXPECT_EQ(RawOf(parsed), "20090131");
    EXPECT_EQ(parsed.Compare(value), 1);
}

TEST_F(IptcDateText, ThatFailedToParseIsNotWritten)
{
    CTavVarIptcDate value;
    EXPECT_FALSE(value.SetText("2009-02-29", 0));
    // IsValid does not cover the date inside. Whether the value can be written shows only when
    // GetData is called.
    EXPECT_TRUE(value.IsValid());
    EXPECT_EQ(RawOf(value), "<failed>");
}

TEST(IptcTimeValue, LoadsTimeAndZoneAndWritesThemBack)
{
    // The raw form is hours, minutes and seconds, then the sign and the zone's hours and minutes:
    // 10:20:30, one hour ahead of UTC.
    CTavPtr<CTavVarIptcTime> value = LoadedIptcTime("102030+0100");
    EXPECT_EQ(value->GetZoneSign(), '+');
    EXPECT_EQ(value->GetZoneOffset().Format("%H:%M"), "01:00");
    EXPECT_TRUE(value->IsValid());
    EXPECT_EQ(RawOf(*value), "102030+0100");
    EXPECT_EQ(RawOf(*LoadedIptcTime("000000-0530")), "000000-0530");
}

TEST(IptcTimeValue, RefusesMalformedRawTimes)
{
    CTavPtr<CTavVarIptcTime> value = LoadedIptcTime("102030+0100");
    // Covers wrong lengths, hour 25, minute 60, and zone parts of 60 minutes or 24 hours. The last
    // one has the right 11 characters, but its sign stands too early.
    const char* refused[] = {
        "102030", "102030+01000", "250000+0000", "106000+0000", "102030+0160", "102030+2400", "1020+0100  "};
    for (const char* raw : refused)
        EXPECT_FALSE(LoadRaw(*value, raw, 1)) << raw;
    EXPECT_EQ(RawOf(*value), "102030+0100");
}

TEST(IptcTimeValue, CloneCarriesTheTimeOnlyAndIsNotValid)
{
    CTavPtr<CTavVarIptcTime> value = LoadedIptcTime("102030+0100");
    const CTavVarPtr clone = value->Clone();
    const auto* copy = TavCast<CTavVarIptcTime>(clone.Get());
    ASSERT_NE(copy, nullptr);
    // The clone has no zone, and a time without one is neither valid nor writable. The zone has to
    // come from a time loaded from an image.
    EXPECT_FALSE(copy->IsValid());
    EXPECT_EQ(copy->GetZoneSign(), 0);
    EXPECT_EQ(copy->GetZoneOffset().GetTotalSeconds(), 0);
    EXPECT_EQ(copy->GetTime().Compare(value->GetTime()), 0);
    EXPECT_EQ(RawOf(*copy), "<failed>");
}

TEST_F(IptcTimeText, MergedIntoALoadedTimeKeepsItsZone)
{
    CTavPtr<CTavVarIptcTime> image = LoadedIptcTime("102030+0100");
    CTavVarIptcTime edit;
    ASSERT_TRUE(edit.SetText("11:22:33", 0));
    // Typed text gives a time but no zone, so the edit is incomplete by itself and is meant to be
    // merged.
    EXPECT_FALSE(edit.IsValid());
    CTavVarPtr handle = image;
    edit.CopyTo(handle);
    EXPECT_EQ(handle.Get(), image.Get());
    // CopyTo takes over the time alone: 11:22:33 is new and +0100 is what the image already had.
    EXPECT_EQ(RawOf(*image), "112233+0100");
}

TEST_F(IptcTimeText, ReadsTheTextItShows)
{
    CTavPtr<CTavVarIptcTime> value = LoadedIptcTime("102030-0530");
    EXPECT_EQ(TextOf(*value), "10:20:30 - 05:30");
    CTavPtr<CTavVarIptcTime> image = LoadedIptcTime("000000+0100");
    CTavVarIptcTime parsed;
    // The shown text includes the zone and must be accepted with it, although the merge below
    // keeps the image's +0100 and does not take over -0530.
    ASSERT_TRUE(parsed.SetText(TextOf(*value), 0));
    CTavVarPtr handle = image;
    parsed.CopyTo(handle);
    EXPECT_EQ(RawOf(*image), "102030+0100");
    // A zone that is present but malformed refuses the whole text.
    EXPECT_FALSE(parsed.SetText("10:20:30 + 1", 0));
    EXPECT_FALSE(parsed.SetText("26:00:00", 0));
}

TEST(IptcTimeValue, ComparesTimesOfItsOwnKindOnly)
{
    EXPECT_EQ(LoadedIptcTime("102030+0100")->Compare(*LoadedIptcTime("112030+0000")), -1);
    EXPECT_EQ(LoadedIptcTime("102030+0100")->Compare(CTavVarIptcDate()), 1);
}

// For a refused text, the fractions and the shown text are not used.
struct GpsTextCase {
    const char* text;
    bool accepted;
    std::vector<TavRational> fractions;
    const char* shown;
};

class GpsCoordText : public ::testing::TestWithParam<GpsTextCase> {};

TEST_P(GpsCoordText, ParsesDegreesMinutesAndSecondsIntoRoundedFractions)
{
    const GpsTextCase& c = GetParam();
    // Filled with 7/1 so that a refused text can be seen to leave all three fractions untouched.
    CTavVarExifGpsCoord value(TavRational{7, 1});
    EXPECT_EQ(value.SetText(c.text, 0), c.accepted) << c.text;
    if (!c.accepted) {
        EXPECT_EQ(FractionsOf(value), std::vector<TavRational>(3, TavRational{7, 1})) << c.text;
        return;
    }
    EXPECT_EQ(FractionsOf(value), c.fractions) << c.text;
    EXPECT_EQ(TextOf(value), c.shown) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Cases, GpsCoordText,
    ::testing::Values(
        GpsTextCase{"46 30 15.5", true, {{46, 1}, {30, 1}, {15500, 1000}}, "46\u00B0 30' 15.500000\""},
        GpsTextCase{"46.5", true, {{46, 1}, {30000, 1000}, {0, 1}}, "46\u00B0 30.000000'"},
        GpsTextCase{"10 60", true, {{10, 1}, {60000, 1000}, {0, 1}}, "10\u00B0 60.000000'"},
        GpsTextCase{"46\u00B0 30' 15.5\"", true, {{46, 1}, {30, 1}, {15500, 1000}}, "46\u00B0 30' 15.500000\""},
        GpsTextCase{"46\xB0 30'15.5\"", true, {{46, 1}, {30, 1}, {15500, 1000}}, "46\u00B0 30' 15.500000\""},
        GpsTextCase{"46.9 30.9 15.5", true, {{46, 1}, {30, 1}, {15500, 1000}}, "46\u00B0 30' 15.500000\""},
        GpsTextCase{"12 34.5678", true, {{12, 1}, {34568, 1000}, {0, 1}}, "12\u00B0 34.568000'"},
        // A token that is not wholly a number, or a fourth number, refuses the whole text.
        GpsTextCase{"46,5", false, {}, nullptr},
        GpsTextCase{"46.9 30.9 15.5 99", false, {}, nullptr},
        GpsTextCase{"12 34.5678 north", false, {}, nullptr},
        GpsTextCase{"0 0 0", true, {{0, 1}, {0, 1}, {0, 1000}}, "0\u00B0 0.000000'"},
        GpsTextCase{"180", true, {{180, 1}, {0, 1000}, {0, 1}}, "180\u00B0 0.000000'"},
        GpsTextCase{"181", false, {}, nullptr},
        GpsTextCase{"10 20 -5", false, {}, nullptr},
        GpsTextCase{"10 61", false, {}, nullptr},
        GpsTextCase{"10 20 60.5", false, {}, nullptr},
        GpsTextCase{"-10 20 5", false, {}, nullptr},
        GpsTextCase{"-0.5", false, {}, nullptr},
        GpsTextCase{"nan", false, {}, nullptr},
        GpsTextCase{"1e12 0", false, {}, nullptr},
        GpsTextCase{"north", false, {}, nullptr},
        GpsTextCase{"", false, {}, nullptr}));

TEST(GpsCoordinate, RoundsToThreeDecimalsWithExactHalvesDown)
{
    CTavVarExifGpsCoord value;
    // 10.0625 is exact in binary, so it is a true half, 10062.5 thousandths, and goes down to
    // 10062. 10.0627 is past the half and goes up to 10063.
    ASSERT_TRUE(value.SetDegMinSec(1, 2, 10.0625));
    EXPECT_EQ(value.GetRational(2), (TavRational{10062, 1000}));
    ASSERT_TRUE(value.SetDegMinSec(1, 2, 10.0627));
    EXPECT_EQ(value.GetRational(2), (TavRational{10063, 1000}));
    ASSERT_TRUE(value.SetDegrees(10.1));
    // 0.1 degrees is 6 minutes only up to a tiny binary error, which the rounding to thousandths
    // removes.
    EXPECT_EQ(value.GetRational(1), (TavRational{6000, 1000}));
}

TEST(GpsCoordinate, ReducesRawFractionsAsItLoadsThem)
{
    CTavVarExifGpsCoord value;
    // 3455/100 is divided by 5 to 691/20, and zero with any other denominator becomes 0/1. The raw
    // form written afterwards holds the reduced numbers and not the bytes that were loaded.
    const std::string raw = RawFractions({{4600, 100}, {3455, 100}, {0, 7}});
    ASSERT_TRUE(LoadRaw(value, raw, 3));
    EXPECT_EQ(FractionsOf(value), (std::vector<TavRational>{{46, 1}, {691, 20}, {0, 1}}));
    EXPECT_EQ(TextOf(value), "46\u00B0 34.550000'");
    EXPECT_EQ(RawOf(value), RawFractions({{46, 1}, {691, 20}, {0, 1}}));
    // Three fractions need 24 bytes, one more than is offered.
    EXPECT_FALSE(value.SetData(raw.data(), 23, 3, TavLittleEndian));
}

TEST(GpsCoordinate, LoadsBigEndianFractionsAndKeepsZeroDenominators)
{
    // The bytes hold 90/2, 5/0 and 0/0. The first is reduced to 45/1 and the last becomes 0/1, but
    // 5/0 has no value and is kept as loaded.
    const unsigned char raw[] = {0, 0, 0, 90, 0, 0, 0, 2, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    CTavVarExifGpsCoord value;
    ASSERT_TRUE(value.SetData(raw, sizeof raw, 3, TavBigEndian));
    EXPECT_EQ(FractionsOf(value), (std::vector<TavRational>{{45, 1}, {5, 0}, {0, 1}}));
    // No angle can be computed with a zero denominator, so there is no text either.
    EXPECT_EQ(TextOf(value), "<failed>");
}

TEST(GpsCoordinate, ShowsFractionalDegreesAndMinutesAsMinutes)
{
    CTavVarExifGpsCoord value;
    ASSERT_TRUE(LoadRaw(value, RawFractions({{4650, 100}, {0, 1}, {0, 1}}), 3));
    EXPECT_EQ(TextOf(value), "46\u00B0 30.000000'");
    // 30.5 minutes and 30 seconds add up to 31 minutes. Once a higher part has a fraction,
    // everything below the whole degrees is shown as minutes.
    ASSERT_TRUE(LoadRaw(value, RawFractions({{46, 1}, {61, 2}, {30, 1}}), 3));
    EXPECT_EQ(TextOf(value), "46\u00B0 31.000000'");
}

TEST(GpsCoordinate, ShownTextParsesBackToTheSameAngle)
{
    // None of these needs more than three decimals. Parsing rounds to thousandths, and half a
    // thousandth of a minute is already about 8e-6 degrees, more than the tolerance below.
    const std::vector<TavRational> cases[] = {
        {{46, 1}, {30, 1}, {15500, 1000}},
        {{46, 1}, {3455, 100}, {0, 1}},
        {{4650, 100}, {0, 1}, {0, 1}},
        {{0, 1}, {0, 1}, {1, 1}},
    };
    for (const auto& fractions : cases) {
        CTavVarExifGpsCoord value;
        ASSERT_TRUE(LoadRaw(value, RawFractions(fractions), 3));
        CTavVarExifGpsCoord parsed;
        ASSERT_TRUE(parsed.SetText(TextOf(value), 0)) << TextOf(value);
        EXPECT_NEAR(parsed.ToDegrees(), value.ToDegrees(), 1e-6) << TextOf(value);
    }
}

TEST(GpsCoordinate, ConvertsToDecimalDegreesAndComparesByThem)
{
    CTavVarExifGpsCoord north;
    ASSERT_TRUE(north.SetDegMinSec(46, 30, 36));
    // 46 + 30/60 + 36/3600 = 46.51.
    EXPECT_DOUBLE_EQ(north.ToDegrees(), 46.51);
    CTavVarExifGpsCoord south;
    ASSERT_TRUE(south.SetDegrees(46.5));
    EXPECT_EQ(south.Compare(north), -1);
    EXPECT_EQ(north.Compare(south), 1);
    EXPECT_EQ(north.Compare(north), 0);
    // A plain rational with three fractions is still another kind, and the comparison gives 1
    // without regard to the angle.
    EXPECT_EQ(north.Compare(CTavVarRational(3, TavRational{46, 1})), 1);
}

TEST(GpsCoordinate, IsValidOnlyWithExactlyThreeFractions)
{
    CTavVarExifGpsCoord value;
    EXPECT_FALSE(value.IsValid());
    // Two fractions load without error. Only IsValid and the missing text show that the coordinate
    // is incomplete.
    ASSERT_TRUE(LoadRaw(value, RawFractions({{46, 1}, {30, 1}}), 2));
    EXPECT_FALSE(value.IsValid());
    EXPECT_EQ(TextOf(value), "<failed>");
    EXPECT_TRUE(CTavVarExifGpsCoord(TavRational{1, 1}).IsValid());
}

TEST(GpsCoordinate, CopyToReplacesTheFractionsInPlace)
{
    CTavVarExifGpsCoord edit;
    ASSERT_TRUE(edit.SetDegrees(12.25));
    CTavPtr<CTavVarExifGpsCoord> image = MakeTav<CTavVarExifGpsCoord>(TavRational{1, 1});
    CTavVarPtr handle = image;
    edit.CopyTo(handle);
    // As with the dates, the image's object stays and only its content changes; 12.25 degrees
    // replaces the fill value in all three fractions.
    EXPECT_EQ(handle.Get(), image.Get());
    EXPECT_EQ(FractionsOf(*image), FractionsOf(edit));
}
