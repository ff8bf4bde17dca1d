// Fixtures that pin the locale and the time zone that date texts depend on.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

// Pins LC_TIME to a locale ("C" unless named) for its lifetime and restores the previous one.
class ScopedTimeLocale {
public:
    explicit ScopedTimeLocale(const char* locale = "C")
        : m_saved(std::setlocale(LC_TIME, nullptr)), m_taken(std::setlocale(LC_TIME, locale) != nullptr)
    {
    }
    ~ScopedTimeLocale() { std::setlocale(LC_TIME, m_saved.c_str()); }
    // False when the system lacks the locale.
    bool Taken() const { return m_taken; }
    ScopedTimeLocale(const ScopedTimeLocale&) = delete;
    ScopedTimeLocale& operator=(const ScopedTimeLocale&) = delete;

private:
    std::string m_saved;
    bool m_taken;
};

class PinnedTimeLocale : public ::testing::Test {
private:
    ScopedTimeLocale m_locale;
};

// Sets the time zone (a POSIX TZ value) for its lifetime.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            m_saved = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_saved)
            setenv("TZ", m_saved->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> m_saved;
};

// 2008-07-15 10:20:30 UTC as a file time (100-ns units since 1601-01-01).
inline constexpr uint64_t kTestFileTime = (1216117230ull + 11644473600ull) * 10000000ull;
