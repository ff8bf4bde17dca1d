/*
 * Converts between calendar fields, OLE dates, file times and texts, holding each moment as a
 * signed count of seconds from 1899-12-30. Calendar fields enter through SetDateTime, which
 * accepts real dates, while OLE dates and sums enter through SetFromSeconds, which checks the
 * range; both reset the count to 0 and mark the value invalid on failure. On the way out, ToTm
 * splits the count into fields and strftime writes them. The formats come from the locale or from
 * a fixed exchange table, and Parse tries both.
 */
#include "core/TavDateTime.h"

#include "core/TavTextUtil.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <ctime>
#include <langinfo.h>

namespace TAVLib {

namespace {

using namespace std::chrono;

constexpr int64_t kSecondsPerDay = CTavDateTimeSpan::kSecondsPerDay;
constexpr sys_days kEpoch{year{1899} / December / 30};
// Negative, since year 100 lies before the epoch.
constexpr int64_t kMinSeconds = (sys_days{year{100} / January / 1} - kEpoch).count() * kSecondsPerDay;
// Midnight of the last day plus 86,399, so that 9999-12-31 23:59:59 is still in range.
constexpr int64_t kMaxSeconds = (sys_days{year{9999} / December / 31} - kEpoch).count() * kSecondsPerDay + kSecondsPerDay - 1;
// Beyond any date or useful span; keeps second counts far from overflow.
constexpr double kMaxDayCount = 1e9;
// 1601-01-01 to 1970-01-01 in seconds, and file-time units per second.
constexpr int64_t kFileTimeToUnix = 11'644'473'600;
constexpr uint64_t kFileTimeUnitsPerSecond = 10'000'000;

// Rounds down where plain division rounds towards zero, so that moments before the epoch fall on
// the right day: -1 / 86400 is 0, but here it gives -1, which leaves second 86,399 of 1899-12-29.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

bool IsRealDateTime(int y, int mo, int d, int h, int mi, int s)
{
    // The ranges are checked first, so the casts to unsigned below see small positive numbers. The
    // calendar check then refuses days such as 1900-02-29. A leap second, 60, is refused too.
    if (y < 100 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
        return false;
    return year_month_day{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}}.ok();
}

// Splits a count into calendar fields without any time zone. For example, 90,061 is day 1 and
// second 3,661, which is 1899-12-31 01:01:01.
std::tm ToTm(int64_t seconds)
{
    const int64_t dayCount = FloorDiv(seconds, kSecondsPerDay);
    const int64_t secondOfDay = seconds - dayCount * kSecondsPerDay;
    const sys_days date = kEpoch + days{dayCount};
    const year_month_day ymd{date};
    std::tm tm{};
    tm.tm_year = static_cast<int>(ymd.year()) - 1900;
    tm.tm_mon = static_cast<int>(static_cast<unsigned>(ymd.month())) - 1;
    tm.tm_mday = static_cast<int>(static_cast<unsigned>(ymd.day()));
    tm.tm_hour = static_cast<int>(secondOfDay / 3600);
    tm.tm_min = static_cast<int>(secondOfDay / 60 % 60);
    tm.tm_sec = static_cast<int>(secondOfDay % 60);
    // The weekday and the day of the year are filled in because strftime takes them from the
    // struct for formats such as %a and %j, and does not work them out from the date.
    tm.tm_wday = static_cast<int>(weekday{date}.c_encoding());
    tm.tm_yday = static_cast<int>((date - sys_days{ymd.year() / January / 1}).count());
    return tm;
}

// Tries buffers of 64, 256, 1,024 and 4,096 bytes. A text that does not fit the last one,
// terminator included, comes back empty, just like a format that produces nothing.
std::string FormatTm(const char* format, const std::tm& tm)
{
    // strftime returns 0 both for an empty result and for a short buffer.
    for (size_t size = 64; size <= 4096; size *= 4) {
        std::string out(size, '\0');
        const size_t length = std::strftime(out.data(), size, format, &tm);
        if (length > 0) {
            out.resize(length);
            return out;
        }
    }
    return {};
}

// Two-digit years cannot travel between centuries, so the locale's %y is written as %Y.
std::string WidenYear(std::string_view format)
{
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        out += format[i];
        if (format[i] != '%' || i + 1 == format.size())
            continue;
        // The character after a percent sign is consumed together with it, so in "%%y" the second
        // percent sign does not start a new pair and the y stays literal.
        ++i;
        out += format[i] == 'y' ? 'Y' : format[i];
    }
    return out;
}

// Reads the process's current LC_TIME, so the result follows setlocale. In the C locale, whose
// date is %m/%d/%y, the full form becomes "%m/%d/%Y %H:%M:%S".
std::string LocaleFormat(TavDateForm form)
{
    const std::string_view date = nl_langinfo(D_FMT);
    const std::string_view time = nl_langinfo(T_FMT);
    const std::string dateFormat = WidenYear(date.empty() ? "%Y-%m-%d" : date);
    const std::string timeFormat = time.empty() ? "%H:%M:%S" : std::string(time);
    switch (form) {
    case TavDateForm::DateOnly:
        return dateFormat;
    case TavDateForm::TimeOnly:
        return timeFormat;
    case TavDateForm::DateTime:
        break;
    }
    return dateFormat + ' ' + timeFormat;
}

// Order matters in the table of these: Parse tries the entries from the top, and FormatForExchange
// writes the first one of the wanted form.
struct ExchangeFormat {
    TavDateForm form;
    const char* format;
};

// Forms accepted whatever the locale, so that exchange files travel between machines.
constexpr std::array<ExchangeFormat, 5> kExchangeFormats{{
    {TavDateForm::DateTime, "%Y:%m:%d %H:%M:%S"},
    {TavDateForm::DateTime, "%Y-%m-%d %H:%M:%S"},
    {TavDateForm::DateOnly, "%Y:%m:%d"},
    {TavDateForm::DateOnly, "%Y-%m-%d"},
    {TavDateForm::TimeOnly, "%H:%M:%S"},
}};

// The parts that one strptime format read from the whole text, or false.
bool ScanWhole(const std::string& text, const char* format, std::tm& tm)
{
    // strptime sets just the fields its format names, so the others must start from known values.
    tm = std::tm{};
    tm.tm_mday = 0; // a format without a day must not pass
    const char* rest = strptime(text.c_str(), format, &tm);
    // Text left over means failure: "2024-01-02 10:00:00" does not pass as "%Y-%m-%d".
    return rest && *rest == '\0';
}

} // namespace

CTavDateTimeSpan::CTavDateTimeSpan(double days)
{
    // Checked before rounding, because llround has no defined result for NaN or huge values. At
    // the limit of 1e9 days the count is 8.64e13, well within 64 bits.
    if (!std::isfinite(days) || std::abs(days) > kMaxDayCount) {
        m_status = TavDateStatus::Invalid;
        return;
    }
    m_seconds = std::llround(days * kSecondsPerDay);
}

// Each part is widened to 64 bits before it is multiplied, so no int32_t input can overflow. Mixed
// signs add up: 1 day and -1 hour is 82,800 seconds.
CTavDateTimeSpan::CTavDateTimeSpan(int32_t days, int32_t hours, int32_t minutes, int32_t seconds)
    : m_seconds(int64_t(days) * kSecondsPerDay + int64_t(hours) * 3600 + int64_t(minutes) * 60 + seconds)
{
}

// A span of 90,061 seconds with "%D %H:%M:%S" gives "1 01:01:01". In a negative span each nonzero
// part has its own minus sign.
std::string CTavDateTimeSpan::Format(std::string_view format) const
{
    if (m_status != TavDateStatus::Valid)
        return {};
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 == format.size()) {
            out += format[i];
            continue;
        }
        switch (format[++i]) {
        case 'D':
            AppendFormat(out, "%lld", static_cast<long long>(GetDays()));
            break;
        case 'H':
            AppendFormat(out, "%02d", GetHours());
            break;
        case 'M':
            AppendFormat(out, "%02d", GetMinutes());
            break;
        case 'S':
            AppendFormat(out, "%02d", GetSeconds());
            break;
        case '%':
            out += '%';
            break;
        // Unknown letters are kept with their percent sign, as is a lone percent sign at the end.
        default:
            out += '%';
            out += format[i];
        }
    }
    return out;
}

CTavDateTimeSpan CTavDateTimeSpan::operator-() const
{
    // Copying first keeps the status, so subtracting an invalid or null span from a date still
    // yields an invalid or null result.
    CTavDateTimeSpan negated = *this;
    negated.m_seconds = -m_seconds;
    return negated;
}

CTavDateTime::CTavDateTime(int year, int month, int day, int hour, int minute, int second)
{
    SetDateTime(year, month, day, hour, minute, second);
}

// The fraction is added forwards even before the epoch: -1.25 is day -1 plus 21,600 seconds, so
// 1899-12-29 06:00:00.
CTavDateTime CTavDateTime::FromOleDate(double days)
{
    CTavDateTime result;
    const double whole = std::trunc(days);
    if (!std::isfinite(days) || std::abs(whole) > kMaxDayCount) {
        result.m_status = TavDateStatus::Invalid;
        return result;
    }
    // Rounding can reach 86,400, as for a fraction of 0.999999; the sum below then carries into
    // midnight of the next day.
    const int64_t secondOfDay = std::llround(std::abs(days - whole) * kSecondsPerDay);
    result.SetFromSeconds(static_cast<int64_t>(whole) * kSecondsPerDay + secondOfDay);
    return result;
}

CTavDateTime CTavDateTime::FromFileTime(uint64_t fileTime)
{
    CTavDateTime result;
    // Starts out invalid, so each early return reports failure.
    result.m_status = TavDateStatus::Invalid;
    if (fileTime == 0 || fileTime > uint64_t(INT64_MAX))
        return result;
    // The division drops fractions of a second. A file time of 116,444,736,000,000,000 gives Unix
    // time 0.
    const std::time_t unixTime = static_cast<int64_t>(fileTime / kFileTimeUnitsPerSecond) - kFileTimeToUnix;
    std::tm local{};
    if (!localtime_r(&unixTime, &local))
        return result;
    // Local years beyond 9999, which a file time can reach, are refused here.
    result.SetDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return result;
}

// Undoes FromOleDate: -64,800 seconds is day -1 with a quarter day, written as -1.25. The status
// is not consulted, so callers check it themselves.
double CTavDateTime::GetOleDate() const
{
    const int64_t dayCount = FloorDiv(m_seconds, kSecondsPerDay);
    const double timeOfDay = static_cast<double>(m_seconds - dayCount * kSecondsPerDay) / kSecondsPerDay;
    return dayCount >= 0 ? static_cast<double>(dayCount) + timeOfDay : static_cast<double>(dayCount) - timeOfDay;
}

bool CTavDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second)
{
    if (!IsRealDateTime(year, month, day, hour, minute, second)) {
        m_seconds = 0;
        m_status = TavDateStatus::Invalid;
        return false;
    }
    // The chrono names are written in full because the parameters year, month and day hide them.
    const sys_days date{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
                        std::chrono::day{static_cast<unsigned>(day)}};
    m_seconds = (date - kEpoch).count() * kSecondsPerDay + hour * 3600 + minute * 60 + second;
    m_status = TavDateStatus::Valid;
    return true;
}

bool CTavDateTime::SetFromSeconds(int64_t seconds)
{
    const bool inRange = seconds >= kMinSeconds && seconds <= kMaxSeconds;
    m_seconds = inRange ? seconds : 0;
    m_status = inRange ? TavDateStatus::Valid : TavDateStatus::Invalid;
    return inRange;
}

bool CTavDateTime::GetParts(TavDateTimeParts& parts) const
{
    if (m_status != TavDateStatus::Valid)
        return false;
    const std::tm tm = ToTm(m_seconds);
    parts = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
    return true;
}

std::string CTavDateTime::Format(const char* format) const
{
    // Tested before the format, so an invalid value gives this text even when the format is null
    // or empty.
    if (m_status == TavDateStatus::Invalid)
        return "Invalid DateTime";
    if (m_status == TavDateStatus::Null || !format || !*format)
        return {};
    return FormatTm(format, ToTm(m_seconds));
}

std::string CTavDateTime::Format(TavDateForm form) const { return Format(LocaleFormat(form).c_str()); }

std::string CTavDateTime::FormatForExchange(TavDateForm form) const
{
    // The first exchange format of each form; digits only, so no locale enters.
    const auto entry = std::find_if(kExchangeFormats.begin(), kExchangeFormats.end(),
                                    [form](const ExchangeFormat& e) { return e.form == form; });
    // An entry is found because each TavDateForm has one in the table; a new form needs its own,
    // or entry would be the end iterator. Invalid and null values give what Format gives for them.
    return Format(entry->format);
}

bool CTavDateTime::Parse(std::string_view text, TavDateForm form)
{
    const std::string trimmed(TrimSpace(text));
    // Tries one format and stores the result on success. The setters check the calendar, so a text
    // that scans but names no real date also counts as a failure and the next format is tried.
    const auto accept = [&](const char* format) {
        std::tm tm;
        if (!ScanWhole(trimmed, format, tm))
            return false;
        if (form == TavDateForm::TimeOnly)
            return SetTime(tm.tm_hour, tm.tm_min, tm.tm_sec);
        if (form == TavDateForm::DateOnly)
            return SetDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
        return SetDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    };
    // The locale's form goes first, so it decides how a text that several formats could read is
    // understood.
    if (accept(LocaleFormat(form).c_str()))
        return true;
    for (const ExchangeFormat& entry : kExchangeFormats) {
        if (entry.form == form && accept(entry.format))
            return true;
    }
    // A format that does not scan leaves the value alone, so without this reset a failed parse
    // could keep the previous date.
    m_seconds = 0;
    m_status = TavDateStatus::Invalid;
    return false;
}

int CTavDateTime::Compare(const CTavDateTime& other) const
{
    // A result of 0 is therefore no proof of equality; check both statuses before relying on it.
    if (m_status != TavDateStatus::Valid || other.m_status != TavDateStatus::Valid || m_seconds == other.m_seconds)
        return 0;
    return m_seconds < other.m_seconds ? -1 : 1;
}

namespace {

// Invalid wins over null, null over valid.
TavDateStatus CombinedStatus(TavDateStatus a, TavDateStatus b)
{
    if (a == TavDateStatus::Invalid || b == TavDateStatus::Invalid)
        return TavDateStatus::Invalid;
    return a == TavDateStatus::Null || b == TavDateStatus::Null ? TavDateStatus::Null : TavDateStatus::Valid;
}

} // namespace

CTavDateTime operator+(const CTavDateTime& date, const CTavDateTimeSpan& span)
{
    CTavDateTime result;
    const TavDateStatus status = CombinedStatus(date.m_status, span.GetStatus());
    // The sum cannot overflow, given the limits on both operands, but it can leave the supported
    // years: 9999-12-31 plus one day becomes invalid.
    if (status == TavDateStatus::Valid)
        result.SetFromSeconds(date.m_seconds + span.GetTotalSeconds());
    else
        result.m_status = status;
    return result;
}

CTavDateTime operator-(const CTavDateTime& date, const CTavDateTimeSpan& span) { return date + -span; }

} // namespace TAVLib
