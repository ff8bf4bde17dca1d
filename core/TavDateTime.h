// Calendar date-times and spans with one-second resolution and a validity status.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace TAVLib {

enum class TavDateStatus : uint8_t { Valid, Invalid, Null };

// Which part of a date-time a locale text carries.
enum class TavDateForm : uint8_t { DateTime, DateOnly, TimeOnly };

struct TavDateTimeParts {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

class CTavDateTimeSpan {
public:
    CTavDateTimeSpan() = default;
    // Rounded to the nearest second; not finite or beyond a billion days is invalid.
    explicit CTavDateTimeSpan(double days);
    // The parts are not range checked: 0 days 25 hours is 1 day 1 hour.
    CTavDateTimeSpan(int32_t days, int32_t hours, int32_t minutes, int32_t seconds);

    TavDateStatus GetStatus() const { return m_status; }
    void SetStatus(TavDateStatus status) { m_status = status; }

    double GetTotalDays() const { return static_cast<double>(m_seconds) / kSecondsPerDay; }
    int64_t GetTotalSeconds() const { return m_seconds; }
    // Components carry the span's sign; hours, minutes and seconds are within a day.
    int64_t GetDays() const { return m_seconds / kSecondsPerDay; }
    int GetHours() const { return static_cast<int>(m_seconds / 3600 % 24); }
    int GetMinutes() const { return static_cast<int>(m_seconds / 60 % 60); }
    int GetSeconds() const { return static_cast<int>(m_seconds % 60); }

    // %D total days, %H %M %S two-digit parts, %% a percent sign; empty when not valid.
    std::string Format(std::string_view format) const;

    CTavDateTimeSpan operator-() const;
    friend bool operator==(const CTavDateTimeSpan&, const CTavDateTimeSpan&) = default;

    static constexpr int64_t kSecondsPerDay = 86400;

private:
    int64_t m_seconds = 0;
    TavDateStatus m_status = TavDateStatus::Valid;
};

// A point on the continuous time line, counted from 1899-12-30 00:00:00; the default is that
// moment, valid. Only years 100 to 9999 can be held.
class CTavDateTime {
public:
    CTavDateTime() = default;
    // Invalid when no such calendar date-time exists.
    CTavDateTime(int year, int month, int day, int hour, int minute, int second);

    // The OLE automation date: days since the epoch with the time of day as the fraction;
    // before the epoch the whole part counts days backwards and the fraction is still the time of day.
    static CTavDateTime FromOleDate(double days);
    // A file time (UTC, 100-ns units since 1601-01-01) in local time; 0 means no time and is invalid.
    static CTavDateTime FromFileTime(uint64_t fileTime);

    TavDateStatus GetStatus() const { return m_status; }
    void SetStatus(TavDateStatus status) { m_status = status; }
    bool IsValidDate() const { return m_status == TavDateStatus::Valid; }

    double GetOleDate() const;
    // Each setter makes the value valid when the calendar has that moment, else invalid.
    bool SetDateTime(int year, int month, int day, int hour, int minute, int second);
    bool SetDate(int year, int month, int day) { return SetDateTime(year, month, day, 0, 0, 0); }
    // The time of day on 1899-12-30.
    bool SetTime(int hour, int minute, int second) { return SetDateTime(1899, 12, 30, hour, minute, second); }
    // False, parts untouched, when not valid.
    bool GetParts(TavDateTimeParts& parts) const;

    // strftime formats in the current LC_TIME locale; "Invalid DateTime" when invalid, empty when null.
    std::string Format(const char* format) const;
    // The locale's own form: date and time, date only or time only.
    std::string Format(TavDateForm form) const;
    // The EXIF form "YYYY:MM:DD HH:MM:SS" (or its date or time half), whatever the locale.
    std::string FormatForExchange(TavDateForm form) const;
    // Accepts the locale form that Format writes, the EXIF form "YYYY:MM:DD HH:MM:SS" and
    // ISO 8601 "YYYY-MM-DD HH:MM:SS" (or their date or time halves). On failure the value is invalid.
    bool Parse(std::string_view text, TavDateForm form);

    // -1, 0 or 1 by time; 0 when either is not valid.
    int Compare(const CTavDateTime& other) const;

    friend CTavDateTime operator+(const CTavDateTime& date, const CTavDateTimeSpan& span);
    friend CTavDateTime operator-(const CTavDateTime& date, const CTavDateTimeSpan& span);

private:
    bool SetFromSeconds(int64_t seconds);

    int64_t m_seconds = 0;
    TavDateStatus m_status = TavDateStatus::Valid;
};

} // namespace TAVLib
