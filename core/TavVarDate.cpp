/*
 * Implements the date, time and GPS coordinate values, converting each between raw bytes, display
 * text and, for the date and time kinds of EXIF and IPTC, exchange text. The SetData methods parse
 * into locals and store the result once it has passed the checks, so a refused input leaves the
 * old value. An EXIF date-time is either a date (mode '=') or a shift ('+' or '-') that CopyTo
 * applies to its target. An IPTC time keeps its zone apart from the time of day, and a coordinate
 * is a list of fractions, valid when there are three.
 */
#include "core/TavVarDate.h"

#include "core/TavTextUtil.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>

namespace TAVLib {

namespace {

constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

bool IsSign(char c) { return c == '+' || c == '-'; }

// Copies exactly text.size() bytes, the caller having checked the buffer.
void CopyRaw(void* buffer, const std::string& text) { std::memcpy(buffer, text.data(), text.size()); }

} // namespace

bool CTavVarExifDateTime::IsValid() const { return CTavVar::IsValid() && (m_mode == '=' || IsSign(m_mode)); }

// Applies this value to the target instead of just duplicating it. A date replaces the target's
// date; a shift moves it, so "+" one hour turns 10:00 into 11:00. SetDateTime also puts the target
// in mode '='. A target that is empty or of another class receives a clone, shift included.
void CTavVarExifDateTime::CopyTo(CTavPtr<CTavVar>& target) const
{
    if (!IsClass(target.Get(), ClassInfo)) {
        target = Clone();
        return;
    }
    auto& theirs = static_cast<CTavVarExifDateTime&>(*target);
    if (m_mode == '=')
        theirs.SetDateTime(m_dateTime);
    else if (m_mode == '+')
        theirs.SetDateTime(theirs.m_dateTime + m_shift);
    else if (m_mode == '-')
        theirs.SetDateTime(theirs.m_dateTime - m_shift);
}

int CTavVarExifDateTime::Compare(const CTavVar& other) const
{
    const auto* theirs = TavCast<CTavVarExifDateTime>(&other);
    return theirs ? m_dateTime.Compare(theirs->m_dateTime) : 0;
}

bool CTavVarExifDateTime::SetData(const void* data, int32_t dataSize, int32_t count, int)
{
    if (!data || count < kRawLength || dataSize < count)
        return false;
    // The copy supplies the NUL that sscanf needs, since raw data may come without one. The field
    // widths keep each number small enough for an int.
    const std::string text(static_cast<const char*>(data), static_cast<size_t>(count));
    int year, month, day, hour, minute, second;
    if (std::sscanf(text.c_str(), "%4d:%2d:%2d %2d:%2d:%2d", &year, &month, &day, &hour, &minute, &second) != 6)
        return false;
    // Blank and all-zero dates are common in files and are not loaded.
    const CTavDateTime dateTime(year, month, day, hour, minute, second);
    if (!dateTime.IsValidDate())
        return false;
    m_dateTime = dateTime;
    return true;
}

bool CTavVarExifDateTime::GetData(void* buffer, int32_t bufferSize, int) const
{
    // A shift has no date of its own to write.
    TavDateTimeParts parts;
    if (!buffer || bufferSize < kRawLength || m_mode != '=' || !m_dateTime.GetParts(parts))
        return false;
    // A four-digit year makes 19 characters, written without a NUL, so kRawLength must cover at
    // least these.
    CopyRaw(buffer, FormatText("%04d:%02d:%02d %02d:%02d:%02d", parts.year, parts.month, parts.day, parts.hour,
                               parts.minute, parts.second));
    return true;
}

bool CTavVarExifDateTime::GetText(std::string& out, int32_t) const { return WriteText(out, false); }

bool CTavVarExifDateTime::GetExchangeText(std::string& out) const { return WriteText(out, true); }

// A shift reads the same in display and exchange text; forExchange matters for dates alone. A
// shift whose span is not valid has no text.
bool CTavVarExifDateTime::WriteText(std::string& out, bool forExchange) const
{
    if (m_mode == '=') {
        out = forExchange ? m_dateTime.FormatForExchange(TavDateForm::DateTime) : m_dateTime.Format(TavDateForm::DateTime);
        return true;
    }
    if (!IsSign(m_mode) || m_shift.GetStatus() != TavDateStatus::Valid)
        return false;
    out = m_mode + m_shift.Format(" %D / %H:%M:%S");
    return true;
}

// The first character after white space decides: a sign starts a shift, a digit a date, and
// anything else is refused.
bool CTavVarExifDateTime::SetText(std::string_view text, int32_t)
{
    const size_t start = text.find_first_not_of(kWhiteSpace);
    if (start == std::string_view::npos)
        return false;
    text.remove_prefix(start);
    if (IsSign(text.front()))
        return SetShiftText(text);
    if (text.front() >= '0' && text.front() <= '9')
        return m_dateTime.Parse(text, TavDateForm::DateTime);
    return false;
}

// Takes text such as "+ 2 / 03:00:00": sign '+', 2 days, 3 hours, 0 minutes, 0 seconds. The %c
// would accept any character, so the caller must have checked the sign, as SetText does.
bool CTavVarExifDateTime::SetShiftText(std::string_view text)
{
    char sign;
    int days, hours, minutes, seconds;
    // The day count is limited to nine digits so that scanning cannot overflow.
    if (std::sscanf(std::string(text).c_str(), "%c%9d /%2d:%2d:%2d", &sign, &days, &hours, &minutes, &seconds) != 5)
        return false;
    SetShift(sign, CTavDateTimeSpan(days, hours, minutes, seconds));
    return true;
}

// Date and mode change together. An earlier shift stays in m_shift but has no effect while the
// mode is '='.
void CTavVarExifDateTime::SetDateTime(const CTavDateTime& dateTime)
{
    m_dateTime = dateTime;
    m_mode = '=';
}

// Stores the mode unchecked; IsValid reports anything other than '=', '+' or '-' as invalid.
void CTavVarExifDateTime::SetShift(char mode, const CTavDateTimeSpan& shift)
{
    m_mode = mode;
    m_shift = shift;
}

CTavVarSysDateTime::CTavVarSysDateTime(uint64_t fileTime)
    : CTavVarCopyable(TavTypeSysDateTime), m_dateTime(CTavDateTime::FromFileTime(fileTime))
{
}

int CTavVarSysDateTime::Compare(const CTavVar& other) const
{
    const auto* theirs = other.GetType() == TavTypeSysDateTime ? TavCast<CTavVarSysDateTime>(&other) : nullptr;
    return theirs ? m_dateTime.Compare(theirs->m_dateTime) : 1;
}

bool CTavVarSysDateTime::GetText(std::string& out, int32_t) const
{
    out = m_dateTime.Format("%d.%m.%Y %H:%M:%S");
    return true;
}

namespace {

constexpr int32_t kIptcDateLength = 8;

} // namespace

// For a value of another type, 1 means "different", not "greater": comparing an IPTC date with an
// IPTC time gives 1 in both directions.
int CTavVarIptcDate::Compare(const CTavVar& other) const
{
    const auto* theirs = other.GetType() == TavTypeIptcDate ? TavCast<CTavVarIptcDate>(&other) : nullptr;
    return theirs ? m_date.Compare(theirs->m_date) : 1;
}

bool CTavVarIptcDate::SetData(const void* data, int32_t dataSize, int32_t, int)
{
    if (!data || dataSize != kIptcDateLength)
        return false;
    const std::string text(static_cast<const char*>(data), kIptcDateLength);
    int year, month, day;
    CTavDateTime date;
    // The raw form has no separators, so the widths alone split it: "20240131" gives 2024, 1 and
    // 31. SetDate then has to accept the numbers.
    if (std::sscanf(text.c_str(), "%4d%2d%2d", &year, &month, &day) != 3 || !date.SetDate(year, month, day))
        return false;
    m_date = date;
    return true;
}

bool CTavVarIptcDate::GetData(void* buffer, int32_t bufferSize, int) const
{
    TavDateTimeParts parts;
    if (!buffer || bufferSize < kIptcDateLength || !m_date.GetParts(parts))
        return false;
    CopyRaw(buffer, FormatText("%04d%02d%02d", parts.year, parts.month, parts.day));
    return true;
}

bool CTavVarIptcDate::GetText(std::string& out, int32_t) const
{
    out = m_date.Format(TavDateForm::DateOnly);
    return true;
}

bool CTavVarIptcDate::GetExchangeText(std::string& out) const
{
    out = m_date.FormatForExchange(TavDateForm::DateOnly);
    return true;
}

bool CTavVarIptcDate::SetText(std::string_view text, int32_t) { return m_date.Parse(text, TavDateForm::DateOnly); }

namespace {

// GetText appends the zone as " + HH:MM"; the text is read without it.
std::string_view WithoutZone(std::string_view text)
{
    // The zone comes last, so the last sign is the one that can start it.
    const size_t sign = text.find_last_of("+-");
    if (sign == std::string_view::npos)
        return text;
    const std::string zone(text.substr(sign + 1));
    int hours, minutes, used = 0;
    // %n stores how many characters were read and does not add to the returned count. Requiring
    // used to equal the length means nothing may follow the zone but white space. In "10:20:30 +
    // 02:00" the zone " 02:00" uses 6 of 6 characters and is cut off; in "2024-01-31" the rest
    // "31" yields one number, so the text stays whole.
    if (std::sscanf(zone.c_str(), "%2d:%2d %n", &hours, &minutes, &used) == 2 && used == static_cast<int>(zone.size()))
        return text.substr(0, sign);
    return text;
}

} // namespace

// Without a '+' or '-' the zone cannot be written, so GetData refuses such a value too.
bool CTavVarIptcTime::IsValid() const { return CTavVar::IsValid() && IsSign(m_zoneSign); }

CTavPtr<CTavVar> CTavVarIptcTime::Clone() const
{
    CTavPtr<CTavVarIptcTime> copy = MakeTav<CTavVarIptcTime>();
    copy->m_time = m_time;
    return copy;
}

void CTavVarIptcTime::CopyTo(CTavPtr<CTavVar>& target) const
{
    if (IsClass(target.Get(), ClassInfo))
        static_cast<CTavVarIptcTime&>(*target).m_time = m_time;
    else
        target = Clone();
}

int CTavVarIptcTime::Compare(const CTavVar& other) const
{
    const auto* theirs = other.GetType() == TavTypeIptcTime ? TavCast<CTavVarIptcTime>(&other) : nullptr;
    return theirs ? m_time.Compare(theirs->m_time) : 1;
}

bool CTavVarIptcTime::SetData(const void* data, int32_t dataSize, int32_t, int)
{
    if (!data || dataSize != kRawLength)
        return false;
    const std::string text(static_cast<const char*>(data), kRawLength);
    int hour, minute, second, zoneHours, zoneMinutes;
    char sign;
    // "102030+0200" gives 10, 20, 30, '+', 2 and 0. The sign is stored as read and judged later by
    // IsValid.
    if (std::sscanf(text.c_str(), "%2d%2d%2d%1c%2d%2d", &hour, &minute, &second, &sign, &zoneHours, &zoneMinutes) != 6)
        return false;
    // An offset the raw form could not carry back unchanged is malformed.
    if (zoneHours < 0 || zoneHours > 23 || zoneMinutes < 0 || zoneMinutes > 59)
        return false;
    CTavDateTime time;
    if (!time.SetTime(hour, minute, second))
        return false;
    m_time = time;
    m_zoneSign = sign;
    // The offset is a magnitude; its direction lives in m_zoneSign, so a zone of -0030 keeps its
    // minus although its hours are 0.
    m_zoneOffset = CTavDateTimeSpan(0, zoneHours, zoneMinutes, 0);
    return true;
}

bool CTavVarIptcTime::GetData(void* buffer, int32_t bufferSize, int) const
{
    TavDateTimeParts parts;
    if (!buffer || bufferSize < kRawLength || !IsValid() || !m_time.GetParts(parts))
        return false;
    CopyRaw(buffer, FormatText("%02d%02d%02d%c%02d%02d", parts.hour, parts.minute, parts.second, m_zoneSign,
                               m_zoneOffset.GetHours(), m_zoneOffset.GetMinutes()));
    return true;
}

bool CTavVarIptcTime::GetText(std::string& out, int32_t) const
{
    out = m_time.Format(TavDateForm::TimeOnly) + ZoneText();
    return true;
}

bool CTavVarIptcTime::GetExchangeText(std::string& out) const
{
    out = m_time.FormatForExchange(TavDateForm::TimeOnly) + ZoneText();
    return true;
}

// Shared by both text forms. The layout must stay readable for WithoutZone, which strips it again
// in SetText.
std::string CTavVarIptcTime::ZoneText() const
{
    return (m_zoneSign == '+' ? " + " : " - ") + m_zoneOffset.Format("%H:%M");
}

// A zone in the text is dropped, so editing the text changes the time of day and leaves the stored
// zone alone.
bool CTavVarIptcTime::SetText(std::string_view text, int32_t) { return m_time.Parse(WithoutZone(text), TavDateForm::TimeOnly); }

namespace {

constexpr std::string_view kUtf8DegreeSign = "\u00B0";
// Space, apostrophe, double quote and a degree sign left over as a lone Latin-1 byte.
constexpr std::string_view kCoordSeparators = " '\"\xB0";

// Lowest terms: 50/100 has divisor 50 and becomes 1/2. The numerator is tested first, so 0/0
// becomes 0/1 and counts as zero. A nonzero numerator over 0 is kept as it is, and GetText refuses
// it.
TavRational Reduced(TavRational f)
{
    if (f.numerator == 0)
        return {0, 1};
    if (f.denominator == 0)
        return f;
    const uint32_t divisor = std::gcd(f.numerator, f.denominator);
    return {f.numerator / divisor, f.denominator / divisor};
}

// This and Whole divide integers, so the denominator must not be 0; GetText checks that before
// calling them.
bool IsWhole(const TavRational& f) { return f.numerator % f.denominator == 0; }
uint32_t Whole(const TavRational& f) { return f.numerator / f.denominator; }

// Exactly .5 rounds down.
TavRational RoundToThousandths(double x)
{
    // 12.3456 scales to 12345.6; the remainder 0.6 is above 0.5, so the result is 12346/1000.
    // Callers pass 0 to 60, which keeps the cast to uint32_t in range.
    const double scaled = x * 1000;
    const double whole = std::floor(scaled);
    return {static_cast<uint32_t>(whole) + (scaled - whole > 0.5 ? 1u : 0u), 1000};
}

// Truncates toward zero; what no angle can be becomes -1, which every setter refuses.
int32_t WholeAngle(double x) { return std::abs(x) < 1000 ? static_cast<int32_t>(x) : -1; }

// Has to run before the text is split, because separators match single bytes: taking just 0xB0 out
// of the pair 0xC2 0xB0 would leave 0xC2 attached to the number and strtod would stop short of the
// token's end.
std::string WithoutUtf8DegreeSigns(std::string_view text)
{
    std::string out;
    size_t start = 0;
    for (size_t pos = text.find(kUtf8DegreeSign); pos != std::string_view::npos; pos = text.find(kUtf8DegreeSign, start)) {
        out.append(text.substr(start, pos - start)).append(" ");
        start = pos + kUtf8DegreeSign.size();
    }
    return out.append(text.substr(start));
}

} // namespace

CTavVarExifGpsCoord::CTavVarExifGpsCoord(TavRational fraction) : CTavVarExifGpsCoord()
{
    m_fractions.assign(3, fraction);
}

// Stricter than the base class, which accepts any count above zero.
bool CTavVarExifGpsCoord::IsValid() const { return m_fractions.size() == 3 && IsKnownType(GetType()); }

int CTavVarExifGpsCoord::Compare(const CTavVar& other) const
{
    const auto* theirs = TavCast<CTavVarExifGpsCoord>(&other);
    if (!theirs)
        return 1;
    const double mine = ToDegrees();
    const double others = theirs->ToDegrees();
    return mine == others ? 0 : (mine < others ? -1 : 1);
}

// CTavVarRational does the decoding and byte order. Fractions are stored reduced, so GetData
// writes 1/2 for a 50/100 that was read.
bool CTavVarExifGpsCoord::SetData(const void* data, int32_t dataSize, int32_t count, int byteOrder)
{
    CTavVarRational raw;
    if (!raw.SetData(data, dataSize, count, byteOrder))
        return false;
    m_fractions = raw.Elements();
    for (TavRational& fraction : m_fractions)
        fraction = Reduced(fraction);
    return true;
}

bool CTavVarExifGpsCoord::GetData(void* buffer, int32_t bufferSize, int byteOrder) const
{
    CTavVarRational raw;
    raw.SetElements(m_fractions);
    return raw.GetData(buffer, bufferSize, byteOrder);
}

bool CTavVarExifGpsCoord::GetText(std::string& out, int32_t) const
{
    if (!IsValid())
        return false;
    const TavRational& degrees = m_fractions[0];
    const TavRational& minutes = m_fractions[1];
    const TavRational& seconds = m_fractions[2];
    if (degrees.denominator == 0 || minutes.denominator == 0 || seconds.denominator == 0)
        return false;
    // With 93/2, 0/1, 0/1 the angle is 46.5, shown as 46 degrees and 30.000000 minutes. The
    // branches below need whole degrees: 46, 30, 15 shows all three parts, while 46, 61/2, 0 shows
    // 30.500000 minutes, with any seconds folded into the minutes.
    if (!IsWhole(degrees)) {
        // Some devices store decimal degrees in the first fraction.
        const double angle = ToDegrees();
        const double whole = std::floor(angle);
        out = FormatText("%u\u00B0 %lf'", static_cast<uint32_t>(whole), (angle - whole) * 60);
    } else if (seconds.numerator != 0 && IsWhole(minutes)) {
        out = FormatText("%u\u00B0 %u' %lf\"", Whole(degrees), Whole(minutes), RationalToDouble(seconds));
    } else {
        out = FormatText("%u\u00B0 %lf'", Whole(degrees), RationalToDouble(minutes) + RationalToDouble(seconds) / 60);
    }
    return true;
}

bool CTavVarExifGpsCoord::SetText(std::string_view text, int32_t)
{
    // Every token must be a whole number: "46,5" is not 46 degrees.
    std::vector<double> numbers;
    const bool parsed = ForEachToken(WithoutUtf8DegreeSigns(text), kCoordSeparators, [&](const std::string& token) {
        char* end = nullptr;
        const double number = std::strtod(token.c_str(), &end);
        // Refuses a fourth token and any token strtod does not use up completely. Like the %lf in
        // GetText, strtod follows the C locale's decimal point.
        if (numbers.size() == 3 || end != token.c_str() + token.size())
            return false;
        numbers.push_back(number);
        return true;
    });
    if (!parsed)
        return false;
    // One number is decimal degrees, two are degrees and decimal minutes, three add seconds. Text
    // of nothing but separators parses with no numbers and ends in the default.
    switch (numbers.size()) {
    case 1:
        return SetDegrees(numbers[0]);
    case 2:
        return SetDegMin(WholeAngle(numbers[0]), numbers[1]);
    case 3:
        return SetDegMinSec(WholeAngle(numbers[0]), WholeAngle(numbers[1]), numbers[2]);
    default:
        return false;
    }
}

bool CTavVarExifGpsCoord::SetDegMinSec(int32_t degrees, int32_t minutes, double seconds)
{
    // The negated range also refuses NaN, which fails both comparisons. 60 is allowed because
    // GetText prints six decimals, so a value just below it can read "60.000000".
    if (degrees < 0 || degrees > 180 || minutes < 0 || minutes > 60 || !(seconds >= 0 && seconds <= 60))
        return false;
    m_fractions = {{static_cast<uint32_t>(degrees), 1}, {static_cast<uint32_t>(minutes), 1}, RoundToThousandths(seconds)};
    return true;
}

bool CTavVarExifGpsCoord::SetDegMin(int32_t degrees, double minutes)
{
    if (degrees < 0 || degrees > 180 || !(minutes >= 0 && minutes <= 60))
        return false;
    // Zero seconds make GetText choose the decimal minutes form: 46 and 30.5 are stored as 46/1,
    // 30500/1000, 0/1.
    m_fractions = {{static_cast<uint32_t>(degrees), 1}, RoundToThousandths(minutes), {0, 1}};
    return true;
}

bool CTavVarExifGpsCoord::SetDegrees(double degrees)
{
    if (!(degrees >= 0 && degrees <= 180))
        return false;
    // Converted after the range check. 46.5 splits into 46 and 0.5 * 60 = 30 minutes, stored as
    // 30000/1000.
    const auto whole = static_cast<int32_t>(degrees);
    return SetDegMin(whole, (degrees - whole) * 60);
}

// A missing fraction counts as 0, so this works for a coordinate that IsValid rejects. For 46, 30,
// 36: 36/60 = 0.6, 30.6/60 = 0.51, result 46.51.
double CTavVarExifGpsCoord::ToDegrees() const
{
    const auto part = [&](size_t index) { return index < m_fractions.size() ? RationalToDouble(m_fractions[index]) : 0.0; };
    return part(0) + (part(1) + part(2) / 60) / 60;
}

} // namespace TAVLib
