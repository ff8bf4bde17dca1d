// The date, time and GPS coordinate value kinds.
#pragma once

#include "core/TavDateTime.h"
#include "core/TavVarPlain.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TAVLib {

// An EXIF date-time "YYYY:MM:DD HH:MM:SS", or a shift forward ('+') or back ('-') by a span
// that CopyTo applies to the target's own date-time.
class CTavVarExifDateTime final : public CTavVarCopyable<CTavVarExifDateTime> {
    TAV_DECLARE_CLASS(CTavVarExifDateTime, CTavVar)
public:
    CTavVarExifDateTime() : CTavVarCopyable(TavTypeAscii) {}

    bool IsValid() const override;
    void CopyTo(CTavPtr<CTavVar>& target) const override;
    int32_t GetCount() const override { return kRawLength; }
    int Compare(const CTavVar& other) const override;
    bool SetData(const void* data, int32_t dataSize, int32_t count, int byteOrder) override;
    bool GetData(void* buffer, int32_t bufferSize, int byteOrder) const override;
    bool GetText(std::string& out, int32_t maxItems) const override;
    bool GetExchangeText(std::string& out) const override;
    bool SetText(std::string_view text, int32_t maxItems) override;

    const CTavDateTime& GetDateTime() const { return m_dateTime; }
    const CTavDateTimeSpan& GetShift() const { return m_shift; }
    char GetMode() const { return m_mode; }
    void SetDateTime(const CTavDateTime& dateTime);
    // The date-time stays as it is.
    void SetShift(char mode, const CTavDateTimeSpan& shift);

    static constexpr int32_t kRawLength = 19;

private:
    bool SetShiftText(std::string_view text);
    bool WriteText(std::string& out, bool forExchange) const;

    CTavDateTime m_dateTime;
    char m_mode = '=';
    CTavDateTimeSpan m_shift;
};

// A file-system date of the image file; shown only, never written or parsed.
class CTavVarSysDateTime final : public CTavVarCopyable<CTavVarSysDateTime> {
    TAV_DECLARE_CLASS(CTavVarSysDateTime, CTavVar)
public:
    CTavVarSysDateTime() : CTavVarCopyable(TavTypeSysDateTime) {}
    explicit CTavVarSysDateTime(const CTavDateTime& dateTime) : CTavVarCopyable(TavTypeSysDateTime), m_dateTime(dateTime) {}
    // A file time (UTC, 100-ns units since 1601-01-01), shown in local time.
    explicit CTavVarSysDateTime(uint64_t fileTime);

    bool IsValid() const override { return true; }
    int32_t GetCount() const override { return 1; }
    int Compare(const CTavVar& other) const override;
    bool SetData(const void*, int32_t, int32_t, int) override { return false; }
    bool GetData(void*, int32_t, int) const override { return false; }
    bool GetText(std::string& out, int32_t maxItems) const override;
    bool SetText(std::string_view, int32_t) override { return false; }

    const CTavDateTime& GetDateTime() const { return m_dateTime; }

private:
    CTavDateTime m_dateTime;
};

// An IPTC date "CCYYMMDD"; the time of day is always 00:00:00.
class CTavVarIptcDate final : public CTavVarCopyable<CTavVarIptcDate> {
    TAV_DECLARE_CLASS(CTavVarIptcDate, CTavVar)
public:
    CTavVarIptcDate() : CTavVarCopyable(TavTypeIptcDate) {}

    bool IsValid() const override { return true; }
    int32_t GetCount() const override { return 1; }
    int Compare(const CTavVar& other) const override;
    bool SetData(const void* data, int32_t dataSize, int32_t count, int byteOrder) override;
    bool GetData(void* buffer, int32_t bufferSize, int byteOrder) const override;
    bool GetText(std::string& out, int32_t maxItems) const override;
    bool GetExchangeText(std::string& out) const override;
    bool SetText(std::string_view text, int32_t maxItems) override;

    const CTavDateTime& GetDate() const { return m_date; }

private:
    CTavDateTime m_date;
};

// An IPTC time "HHMMSS+HHMM". Copies carry the time of day only, so an edited time merged
// into an image keeps the image's zone; a value without a zone sign is not valid.
class CTavVarIptcTime final : public CTavVar {
    TAV_DECLARE_CLASS(CTavVarIptcTime, CTavVar)
public:
    CTavVarIptcTime() : CTavVar(TavTypeIptcTime) {}

    bool IsValid() const override;
    CTavPtr<CTavVar> Clone() const override;
    void CopyTo(CTavPtr<CTavVar>& target) const override;
    int32_t GetCount() const override { return 1; }
    int Compare(const CTavVar& other) const override;
    bool SetData(const void* data, int32_t dataSize, int32_t count, int byteOrder) override;
    bool GetData(void* buffer, int32_t bufferSize, int byteOrder) const override;
    bool GetText(std::string& out, int32_t maxItems) const override;
    bool GetExchangeText(std::string& out) const override;
    bool SetText(std::string_view text, int32_t maxItems) override;

    const CTavDateTime& GetTime() const { return m_time; }
    char GetZoneSign() const { return m_zoneSign; }
    const CTavDateTimeSpan& GetZoneOffset() const { return m_zoneOffset; }

    static constexpr int32_t kRawLength = 11;

private:
    // " + HH:MM" or " - HH:MM", as the texts end.
    std::string ZoneText() const;
    CTavDateTime m_time;
    char m_zoneSign = 0;
    CTavDateTimeSpan m_zoneOffset;
};

// A GPS latitude or longitude as degrees, minutes and seconds; the hemisphere is a tag of its own.
class CTavVarExifGpsCoord final : public CTavVarCopyable<CTavVarExifGpsCoord> {
    TAV_DECLARE_CLASS(CTavVarExifGpsCoord, CTavVar)
public:
    CTavVarExifGpsCoord() : CTavVarCopyable(TavTypeRational) {}
    // Three copies of the fraction.
    explicit CTavVarExifGpsCoord(TavRational fraction);

    bool IsValid() const override;
    int32_t GetCount() const override { return static_cast<int32_t>(m_fractions.size()); }
    int Compare(const CTavVar& other) const override;
    bool SetData(const void* data, int32_t dataSize, int32_t count, int byteOrder) override;
    bool GetData(void* buffer, int32_t bufferSize, int byteOrder) const override;
    bool GetText(std::string& out, int32_t maxItems) const override;
    bool SetText(std::string_view text, int32_t maxItems) override;

    TavRational GetRational(int32_t index) const { return m_fractions.at(static_cast<size_t>(index)); }
    bool SetDegMinSec(int32_t degrees, int32_t minutes, double seconds);
    bool SetDegMin(int32_t degrees, double minutes);
    bool SetDegrees(double degrees);
    double ToDegrees() const;

private:
    std::vector<TavRational> m_fractions;
};

} // namespace TAVLib
