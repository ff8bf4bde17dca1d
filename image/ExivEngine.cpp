#include "image/ExivEngine.h"

#include <atomic>
#include <mutex>

namespace TAVLib {

namespace {

std::atomic<bool> g_engineWarnings{false};

void ApplyLogLevel()
{
    Exiv2::LogMsg::setLevel(g_engineWarnings ? Exiv2::LogMsg::warn : Exiv2::LogMsg::mute);
}

} // namespace

void InitializeEngine()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The XMP toolkit's lazy set-up is not thread-safe.
        Exiv2::XmpParser::initialize();
        ApplyLogLevel();
    });
}

void SetEngineWarnings(bool enabled)
{
    g_engineWarnings = enabled;
    ApplyLogLevel();
}

} // namespace TAVLib
